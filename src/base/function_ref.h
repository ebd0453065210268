// A callable handed to a function that calls it before it returns (each line read, each piece of
// the inputs kept, each input read back): a reference to the caller's callable rather than a copy
// of it, as std::function makes. It costs two pointers and one call, and the page's module carries
// no copying, destroying or type-erasing code for each callable passed.
//
//   Status read_lines(std::string_view text, FunctionRef<Status(std::string_view line)> each);
//   read_lines(text, [&](std::string_view line) { return take(line); });
//
// It refers to the callable, so it is only ever a parameter: the callable must outlive the call.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kv20 {

template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
  public:
    // Any callable taking Args and giving R; another FunctionRef is copied instead.
    template <typename F,
              typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
                                          std::is_invocable_r_v<R, F&, Args...>>>
    FunctionRef(F&& callable)
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* c, Args... args) -> R {
              return std::invoke(*static_cast<std::remove_reference_t<F>*>(c),
                                 std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

  private:
    void* callable_;
    R (*call_)(void*, Args...);
};

}  // namespace kv20
