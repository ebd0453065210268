// What an operation that can fail gives back: its value, or an error with a text a person can
// read. Readers, writers, loaders and link openers all answer this way.
//
//   Result<Script> script = load_script(path, files);
//   if (!script) return failure(script.error());
//   play(std::move(*script));
//
// Status is the same for an operation with nothing to give back but success.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kv20 {

struct Error {
    std::string text;
    // The one kind a caller acts on: a file that is not there (where else it was looked for is
    // then worth saying). Every other error is told by its text alone.
    bool missing = false;
};

// An error with its text, to return where a Result is expected.
inline Error failure(std::string text) {
    return Error{std::move(text)};
}

// A file that is not there.
inline Error missing_file(std::string text) {
    return Error{std::move(text), true};
}

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : held_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return held_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(held_); }
    const T& value() const& { return std::get<0>(held_); }
    T&& value() && { return std::get<0>(std::move(held_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok().
    const std::string& error() const { return std::get<1>(held_).text; }
    bool missing() const { return std::get<1>(held_).missing; }

  private:
    std::variant<T, Error> held_;
};

class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : error_(std::move(error.text)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

  private:
    std::string error_;
    bool failed_ = false;
};

}  // namespace kv20
