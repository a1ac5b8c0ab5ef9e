#pragma once
// Errors as values. An Error is an immutable chain of texts; sentinel errors are
// created once and recognised by identity through any number of wraps.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/expected.h"

namespace core {

class Error {
 public:
  // A plain error with its own text.
  static Error New(std::string text);
  // A value created once and compared by identity (Is), never by text.
  static Error Sentinel(std::string text);
  // "context: inner", keeping the inner error's identity for Is.
  static Error Wrap(std::string_view context, const Error& inner);
  // A wrap whose whole text is given by the caller (for texts that do not follow
  // the "context: inner" shape); the inner error's identity is kept all the same.
  static Error WrapText(std::string text, const Error& inner);

  const std::string& Text() const;
  // True when this error or any error it wraps is `target`.
  bool Is(const Error& target) const;
  // The innermost error of the chain.
  Error Root() const;

 private:
  struct Node {
    std::string text;
    std::shared_ptr<const Node> inner;
  };
  explicit Error(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  std::shared_ptr<const Node> node_;
};

template <class T>
using Result = core::expected<T, Error>;
using Status = Result<void>;

inline core::unexpected<Error> Fail(Error e) { return core::unexpected<Error>(std::move(e)); }
inline core::unexpected<Error> Fail(std::string text) {
  return core::unexpected<Error>(Error::New(std::move(text)));
}
inline Status Ok() { return {}; }

}  // namespace core

// Passes an error upward and otherwise yields the value (GNU statement expression).
#define TRY(expr)                                                     \
  ({                                                                  \
    auto&& try_result_ = (expr);                                      \
    if (!try_result_) return ::core::Fail(std::move(try_result_).error()); \
    std::move(try_result_).value();                                   \
  })

// For results without a value.
#define TRY_VOID(expr)                                                \
  do {                                                                \
    auto&& try_result_ = (expr);                                      \
    if (!try_result_) return ::core::Fail(std::move(try_result_).error()); \
  } while (0)

// Wraps the error with a context text on the way up.
#define TRY_WRAP(expr, context)                                       \
  ({                                                                  \
    auto&& try_result_ = (expr);                                      \
    if (!try_result_) return ::core::Fail(::core::Error::Wrap((context), try_result_.error())); \
    std::move(try_result_).value();                                   \
  })
