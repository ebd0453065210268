// Random-input soak: a stream of bytes becomes window inputs (keys, valid or not, slider, switches,
// ticks, OFF, ON while off, starting or running, close) that drive the instrument pass by pass,
// and every pass is checked against the instrument's invariants. A seeded generator or a fuzzer
// supplies the bytes; the same bytes always replay the same run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv20::test {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Next input byte; false when the stream has ended.
    virtual bool next(std::uint8_t& byte) = 0;
};

// splitmix64: small, fast and the same on every machine.
class SeededBytes : public ByteSource {
  public:
    explicit SeededBytes(std::uint64_t seed) : state_(seed) {}
    bool next(std::uint8_t& byte) override;

  private:
    std::uint64_t state_;
    std::uint64_t word_ = 0;
    int left_ = 0;
};

class BufferBytes : public ByteSource {
  public:
    BufferBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool next(std::uint8_t& byte) override;

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A telemetry line as the instrument writes it: "FF 5 1 80 S 0 S", S the speed in upper-case hex
// without leading zeros, 0 or 16 to 250.
bool telemetry_line_ok(const char* line);

struct SoakResult {
    std::uint64_t passes = 0;
    std::uint64_t power_cycles = 0;
    std::uint64_t sessions = 0;  // program runs, ended by a close
    std::uint64_t lines = 0;
    std::string failure;  // empty when every check held
};

// Runs until max_passes passes have run or the bytes end.
SoakResult run_soak(ByteSource& bytes, std::uint64_t max_passes);

}  // namespace kv20::test
