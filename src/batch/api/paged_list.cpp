/*
 * Builds a parameterised WHERE text from clause and value pairs, counts and fetches one page of
 * rows newest first, and wraps the rows and pager state as JSON for the list actions. A Condition
 * is filled with Add. SelectPage then reads its Text and Params twice, once for the count and once
 * for the select, so each clause must be added together with its value, in the same order.
 */
#include "batch/api/paged_list.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace batch::api {

void Condition::Add(std::string clause, core::Value value) {
  clauses_.push_back(std::move(clause));
  params_.push_back(std::move(value));
}

// Clauses are joined in the order they were added, which is the order of Params. With no clause
// the text is empty.
std::string Condition::Text() const { return fmt::format("{}", fmt::join(clauses_, " AND ")); }

core::Result<PagedRows> SelectPage(store::Sqlite& db, const Condition& where, std::string_view newestFirstBy,
                                   PageParams paging) {
  int64_t total = db.Where(where.Text(), where.Params()).Count().value_or(0);
  store::PageResult page = store::GetPage(total, paging.page, paging.rows);
  // Count cleared the condition, so it is set again.
  core::Rows rows = TRY(db.Where(where.Text(), where.Params())
                            .Order(newestFirstBy, "DESC")
                            .Limit(page.StartLine, page.PageSize)
                            .Select());
  return PagedRows{std::move(rows), std::move(page)};
}

// For "ab" the bound value is "%ab%".
std::string Containing(std::string_view search) { return fmt::format("%{}%", search); }

core::Json RowsOrNull(const core::Rows& rows) { return rows.empty() ? core::Json(nullptr) : core::ToJson(rows); }

core::Json PagedJson(const core::Json& list, const store::PageResult& page) {
  core::Json data = core::Json::object();
  data["list"] = list;
  data["page"] = store::ToJson(page);
  return data;
}

}  // namespace batch::api
