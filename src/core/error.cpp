/*
 * Each Error is a shared pointer to an immutable node that links to the error it wraps. Wrapping
 * adds a node and never copies the inner chain. Is compares node addresses, so a sentinel stays
 * recognisable through any number of wraps.
 */
#include "core/error.h"

namespace core {

Error Error::New(std::string text) {
  return Error(std::make_shared<const Node>(Node{std::move(text), nullptr}));
}

// A sentinel differs from New only in use: its identity comes from keeping and comparing this one
// returned value.
Error Error::Sentinel(std::string text) { return New(std::move(text)); }

Error Error::Wrap(std::string_view context, const Error& inner) {
  std::string text(context);
  text += ": ";
  text += inner.Text();
  return WrapText(std::move(text), inner);
}

Error Error::WrapText(std::string text, const Error& inner) {
  return Error(std::make_shared<const Node>(Node{std::move(text), inner.node_}));
}

const std::string& Error::Text() const { return node_->text; }

bool Error::Is(const Error& target) const {
  for (const Node* n = node_.get(); n != nullptr; n = n->inner.get()) {
    // This is an address comparison, so two errors with equal text still differ.
    if (n == target.node_.get()) return true;
  }
  return false;
}

Error Error::Root() const {
  std::shared_ptr<const Node> n = node_;
  while (n->inner) n = n->inner;
  return Error(n);
}

}  // namespace core
