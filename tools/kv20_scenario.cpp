// Runs scenario files headless: kv20_scenario FILE [--gif OUT.gif]. The same runner as
// `kv20 --run FILE --headless`, without the window's toolkit, for CI and for the examples' tests.
#include <iostream>
#include <string>

#include "session/headless.h"

int main(int argc, char** argv) {
    kv20::session::HeadlessOptions options;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--gif" && i + 1 < argc) {
            options.gif_path = argv[++i];
        } else if (file.empty() && !arg.starts_with("-")) {
            file = arg;
        } else {
            std::cerr << "kv20_scenario: unexpected argument \"" << arg << "\"\n";
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        std::cerr << "usage: kv20_scenario FILE [--gif OUT.gif]\n";
        return kv20::session::EXIT_BAD_FILE;
    }
    return kv20::session::run_headless(file, options, std::cout, std::cerr);
}
