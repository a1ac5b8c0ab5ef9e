/*
 * Builds statement text by joining caller-given names with fmt::join, and checks a text's
 * placeholder count against its parameters.
 */
#include "store/statement_text.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace store {
namespace {

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  return fmt::format("{}", fmt::join(items, separator));
}

}  // namespace

std::string InsertSql(std::string_view table, const std::vector<std::string>& columns) {
  std::vector<std::string> marks(columns.size(), "?");
  return fmt::format("INSERT INTO {} ({}) VALUES ({})", table, joined(columns, ","), joined(marks, ","));
}

std::string UpdateSql(std::string_view table, const std::vector<std::string>& columns, std::string_view where) {
  // Joining with "=?," and appending one more "=?" gives each column its own mark: {a,b} becomes
  // a=?,b=?.
  return fmt::format("UPDATE {} SET {}=?{}", table, joined(columns, "=?,"), where);
}

core::Status checkParam(std::string_view sql, size_t paramCount) {
  // Every "?" byte counts, including one inside a quoted literal, so "x=? AND y='?'" needs two
  // parameters.
  auto marks = static_cast<size_t>(std::count(sql.begin(), sql.end(), '?'));
  if (marks != paramCount) {
    return core::Fail(fmt::format("参数数量不匹配，要求绑定{}个参数，实际绑定{}个参数", marks, paramCount));
  }
  return core::Ok();
}

}  // namespace store
