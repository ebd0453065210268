// Long random-input soak of the whole instrument:
//   kv20_soak [--seed N] [--passes N]
// Prints the figures, or the seed and the first broken invariant; exits 1 on a failure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/soak.h"

// Reads an optional seed and pass count, runs the whole soak in one call and times it, then prints
// the figures. The seed sets up the byte source that feeds the run and is printed with the result,
// so a failure can be run again with the same input. Exit codes are 0 for a clean run, 1 for a
// broken invariant and 2 for an unknown option.
int main(int argc, char** argv) {
    unsigned long long seed = 1;
    unsigned long long passes = 100000000ull;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            // Base 0 takes decimal, 0x hex or leading-zero octal, so 010 means 8.
            seed = std::strtoull(argv[i + 1], nullptr, 0);
        } else if (std::strcmp(argv[i], "--passes") == 0) {
            passes = std::strtoull(argv[i + 1], nullptr, 0);
        } else {
            std::fprintf(stderr, "usage: %s [--seed N] [--passes N]\n", argv[0]);
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    kv20::test::SeededBytes bytes(seed);
    const kv20::test::SoakResult r = kv20::test::run_soak(bytes, passes);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seed %llu: %llu passes, %llu power cycles, %llu sessions, %llu lines in %.1f s\n",
                seed, static_cast<unsigned long long>(r.passes),
                static_cast<unsigned long long>(r.power_cycles),
                static_cast<unsigned long long>(r.sessions),
                static_cast<unsigned long long>(r.lines), took);
    if (!r.failure.empty()) {
        std::printf("FAILED with seed %llu: %s\n", seed, r.failure.c_str());
        return 1;
    }
    return 0;
}
