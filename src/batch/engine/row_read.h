#pragma once
// Reading columns of the engine's own tables, which the service only ever fills
// with integers and text: a missing column reads as null, and the lenient core
// readers turn anything else into 0 or empty text.

#include <cstdint>
#include <string>

#include "core/value.h"

namespace batch::engine {

inline const core::Value& ColumnOf(const core::Row& row, const char* name) {
  static const core::Value none;
  auto it = row.find(name);
  return it == row.end() ? none : it->second;
}

inline int64_t IntOf(const core::Row& row, const char* name) { return core::AsInt(ColumnOf(row, name)); }
inline std::string TextOf(const core::Row& row, const char* name) { return core::AsText(ColumnOf(row, name)); }

}  // namespace batch::engine
