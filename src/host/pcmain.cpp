// The KV-20 simulator: the instrument in its window.
#include <cstdio>
#include <exception>
#include <new>

#include "host/application.h"

int main(int argc, char** argv) {
    // Whatever escapes ends the program with a line that says what happened, rather than an
    // abort with no word; the window's own event handlers catch theirs before this.
    try {
        return kv20::host::run_application(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("kv20: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kv20: %s\n", e.what());
    } catch (...) {
        std::fputs("kv20: an unknown error ended the program\n", stderr);
    }
    return 2;
}
