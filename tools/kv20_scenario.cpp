// Runs scenario files headless: kv20_scenario FILE [--student FILE]... [--gif OUT.gif]
// [--gif-scale N] [--lines FILE] [--report FILE], each --student for the FILE just before it.
// The same runner as `kv20 --run FILE --headless`, without the window's toolkit, for CI and for
// the examples' tests.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "native/headless.h"

namespace {

int run(int argc, char** argv) {
    kv20::session::HeadlessOptions options;
    std::vector<std::string> files;
    bool bad = false;
    for (int i = 1; i < argc && !bad; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--gif" && has_value) {
            options.gif_path = argv[++i];
        } else if (arg == "--gif-scale" && has_value) {
            const std::string n = argv[++i];
            options.gif_scale = n.size() == 1 && n[0] >= '1' && n[0] <= '8' ? n[0] - '0' : 0;
            bad = options.gif_scale == 0;
            if (bad) std::cerr << "kv20_scenario: --gif-scale takes 1 to 8, not \"" << n << "\"\n";
        } else if (arg == "--student" && has_value) {
            // A student goes with the lesson just before it: a course pairs each with its own.
            const std::string student = argv[++i];
            if (files.empty()) {
                std::cerr << "kv20_scenario: --student \"" << student
                          << "\" has no FILE before it: write it after its lesson\n";
                bad = true;
            } else if (!options.student_paths.at(files.size() - 1).empty()) {
                std::cerr << "kv20_scenario: \"" << files.back() << "\" has two students, \""
                          << options.student_paths.back() << "\" and \"" << student
                          << "\": each --student goes with the FILE just before it\n";
                bad = true;
            } else if (student.empty()) {
                std::cerr << "kv20_scenario: --student needs a file name\n";
                bad = true;
            } else {
                options.student_paths.back() = student;
            }
        } else if (arg == "--lines" && has_value) {
            options.lines_path = argv[++i];
        } else if (arg == "--report" && has_value) {
            options.report_path = argv[++i];
        } else if (!arg.starts_with("-")) {
            files.push_back(arg);
            options.student_paths.emplace_back();
        } else {
            std::cerr << "kv20_scenario: unexpected argument \"" << arg << "\"\n";
            bad = true;
        }
    }
    if (!bad && files.size() > 1 && !options.gif_path.empty()) {
        std::cerr << "kv20_scenario: --gif goes with one FILE\n";
        bad = true;
    }
    if (bad || files.empty()) {
        std::cerr
            << "usage: kv20_scenario FILE [--student FILE]... [--gif OUT.gif] [--gif-scale N] "
               "[--lines FILE] [--report FILE]\n";
        return kv20::session::EXIT_BAD_FILE;
    }
    return kv20::session::run_headless(files, options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // A file too big for the memory at hand ends the run with a word, not an abort.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "kv20_scenario: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "kv20_scenario: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "kv20_scenario: an unknown error ended the run\n";
    }
    return kv20::session::EXIT_BAD_FILE;
}
