/*
 * Uses std::expected when the library provides it. Otherwise it defines a variant-based `expected`
 * and an `unexpected` wrapper covering only the members this code calls: construction from a value
 * or an `unexpected`, testing, value and error access, and value_or.
 */
#pragma once
// std::expected where the standard library offers it. clang 14 (used for the
// fuzzers) cannot see libstdc++'s <expected>, so a small stand-in with the same
// interface is used there.

#include <version>
#if defined(__cpp_lib_expected)
#include <expected>
namespace core {
using std::expected;
using std::unexpected;
}  // namespace core
#else
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace core {

template <class E>
class unexpected {
 public:
  explicit unexpected(E e) : e_(std::move(e)) {}
  const E& error() const& { return e_; }
  // The rvalue overload lets a converting constructor move the error out instead of copying it.
  E&& error() && { return std::move(e_); }

 private:
  E e_;
};

template <class T, class E>
class expected {
 public:
  using value_type = T;
  using error_type = E;
  // Index 0 is the value, so a default-built expected holds a value-initialised T.
  expected() requires std::is_default_constructible_v<T> : v_(std::in_place_index<0>) {}
  // The constraints keep copies of `expected` and any `unexpected<E>` away from this constructor,
  // so they reach the copy or error constructors instead.
  template <class U = T>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, expected>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, unexpected<E>>)
  expected(U&& v) : v_(std::in_place_index<0>, std::forward<U>(v)) {}
  // Puts the error at index 1. G only has to convert to E, which is how Fail's `unexpected<Error>`
  // becomes any `Result<T>`.
  template <class G>
  expected(unexpected<G> u) : v_(std::in_place_index<1>, std::move(u).error()) {}

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  // std::get throws std::bad_variant_access when an error is held, whereas std::expected's value()
  // throws std::bad_expected_access.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }
  T&& operator*() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  E& error() & { return std::get<1>(v_); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }
  template <class U>
  T value_or(U&& u) const& { return has_value() ? value() : static_cast<T>(std::forward<U>(u)); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;
  expected() = default;
  template <class G>
  expected(unexpected<G> u) : e_(std::move(u).error()) {}
  bool has_value() const { return !e_.has_value(); }
  explicit operator bool() const { return has_value(); }
  void value() const {}
  void operator*() const {}
  // Only valid after a failure: on success, this dereferences an empty optional.
  E& error() & { return *e_; }
  const E& error() const& { return *e_; }
  E&& error() && { return std::move(*e_); }

 private:
  std::optional<E> e_;
};

}  // namespace core
#endif
