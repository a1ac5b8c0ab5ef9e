#pragma once
// The texts of the builder's statements, made only from table names, column names
// and condition texts held by the calling code; values always travel as "?" marks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace store {

// "INSERT INTO t (a,b) VALUES (?,?)"
std::string InsertSql(std::string_view table, const std::vector<std::string>& columns);
// "UPDATE t SET a=?,b=?" followed by the condition clause
std::string UpdateSql(std::string_view table, const std::vector<std::string>& columns, std::string_view where);

// The placeholder check: the "?" marks of `sql` must match the number of parameters.
core::Status checkParam(std::string_view sql, size_t paramCount);

}  // namespace store
