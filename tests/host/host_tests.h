// The window's test suites, each run by host_tests_main.cpp in one Application.
#pragma once

namespace kv20::host::test {

int run_jpeg_image_tests(int argc, char** argv);
int run_group_frame_tests(int argc, char** argv);
int run_lcd_view_tests(int argc, char** argv);
int run_main_window_tests(int argc, char** argv);
int run_application_tests(int argc, char** argv);
int run_window_rest_tests(int argc, char** argv);
int run_window_links_tests(int argc, char** argv);
int run_scenario_window_tests(int argc, char** argv);
int run_lesson_window_tests(int argc, char** argv);
int run_every_host_tests(int argc, char** argv);

}  // namespace kv20::host::test
