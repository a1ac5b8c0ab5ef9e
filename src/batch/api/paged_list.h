#pragma once
// The list actions' common road: count the rows under the request's condition,
// page with the pager, select that page newest first.

#include <string>
#include <string_view>
#include <vector>

#include "batch/api/form.h"
#include "core/error.h"
#include "core/value.h"
#include "store/page.h"
#include "store/params.h"
#include "store/sqlite.h"

namespace batch::api {

// Equality and LIKE conditions joined by " AND ", each with its bound value.
class Condition {
 public:
  void Add(std::string clause, core::Value value);
  std::string Text() const;
  const store::Params& Params() const { return params_; }

 private:
  std::vector<std::string> clauses_;
  store::Params params_;
};

struct PagedRows {
  core::Rows rows;
  store::PageResult page;
};

// A failing count pages as 0 rows; a failing select is the error.
core::Result<PagedRows> SelectPage(store::Sqlite& db, const Condition& where, std::string_view newestFirstBy,
                                   PageParams paging);

// The search condition value: the text anywhere in the column; "%" and "_" inside
// it keep their pattern meaning.
std::string Containing(std::string_view search);

// A list that is null when it holds no row.
core::Json RowsOrNull(const core::Rows& rows);
core::Json PagedJson(const core::Json& list, const store::PageResult& page);

}  // namespace batch::api
