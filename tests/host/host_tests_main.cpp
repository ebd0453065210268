// Runs every suite of the window's tests in one Application, the one the program itself uses.
#include "host/application.h"
#include "host_tests.h"

// A failing suite does not stop the later ones, as the failure counts are added up in separate
// statements. Application has to exist first, because the suites build widgets. The sum becomes 0
// or 1 since a POSIX exit status keeps eight bits, where 256 would read as success.
int main(int argc, char** argv) {
    kv20::host::Application app(argc, argv);
    int failed = 0;
    failed += kv20::host::test::run_jpeg_image_tests(argc, argv);
    failed += kv20::host::test::run_group_frame_tests(argc, argv);
    failed += kv20::host::test::run_lcd_view_tests(argc, argv);
    failed += kv20::host::test::run_main_window_tests(argc, argv);
    failed += kv20::host::test::run_application_tests(argc, argv);
    failed += kv20::host::test::run_window_rest_tests(argc, argv);
    failed += kv20::host::test::run_window_links_tests(argc, argv);
    failed += kv20::host::test::run_scenario_window_tests(argc, argv);
    failed += kv20::host::test::run_lesson_window_tests(argc, argv);
    failed += kv20::host::test::run_every_host_tests(argc, argv);
    return failed == 0 ? 0 : 1;
}
