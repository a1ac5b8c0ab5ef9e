/*
 * Looks a column up by name and converts the found value, or a default Value when the column is
 * absent, with core::AsText or core::AsInt.
 */
#include "batch/api/row_fields.h"

namespace batch::api {

core::Value ValueOf(const core::Row& row, std::string_view column) {
  auto it = row.find(std::string(column));
  return it == row.end() ? core::Value() : it->second;
}

std::string TextOf(const core::Row& row, std::string_view column) { return core::AsText(ValueOf(row, column)); }

int64_t IntOf(const core::Row& row, std::string_view column) { return core::AsInt(ValueOf(row, column)); }

}  // namespace batch::api
