// Every byte string is a sequence of window inputs; any broken invariant or memory error aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/soak.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kv20::test::BufferBytes bytes(data, size);
    const kv20::test::SoakResult r = kv20::test::run_soak(bytes, 5000);
    if (!r.failure.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", r.failure.c_str());
        std::abort();
    }
    return 0;
}
