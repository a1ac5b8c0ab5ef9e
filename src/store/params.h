/*
 * Turns C++ arguments into core::Value statement parameters. ToValue picks a conversion at compile
 * time from the argument's decayed type. GetSqlParams applies it to each argument in order, so the
 * list lines up with the "?" marks.
 */
#pragma once
// Statement parameters: dynamically typed values bound to the "?" marks in order.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/value.h"

namespace store {

using Params = std::vector<core::Value>;

template <class T>
core::Value ToValue(T&& v) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, core::Value>) {
    return std::forward<T>(v);
  } else if constexpr (std::is_same_v<D, bool>) {
    // bool is tested before the integral branch because std::is_integral_v also holds for bool; it
    // keeps its own Value constructor instead of becoming an int64_t.
    return core::Value(v);
  } else if constexpr (std::is_integral_v<D>) {
    return core::Value(static_cast<int64_t>(v));
  } else if constexpr (std::is_floating_point_v<D>) {
    return core::Value(static_cast<double>(v));
  } else if constexpr (std::is_same_v<D, core::Null> || std::is_same_v<D, std::nullptr_t>) {
    return core::Value();
  } else {
    static_assert(std::is_convertible_v<T, std::string_view>, "not a statement parameter type");
    return core::Value(std::string(std::string_view(v)));
  }
}

// The values as a parameter list, for Where.
template <class... Args>
Params GetSqlParams(Args&&... args) {
  Params params;
  params.reserve(sizeof...(args));
  (params.push_back(ToValue(std::forward<Args>(args))), ...);
  return params;
}

}  // namespace store
