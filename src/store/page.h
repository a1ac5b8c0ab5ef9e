#pragma once
// The pager of the list actions: clamped page numbers, the offset and end of the
// page, and a small HTML fragment of navigation links with fixed Chinese texts.
//
// Page sizes below 1 are taken as 1, just as page numbers below 1 are taken as 1:
// the size is a divisor here and becomes the LIMIT of the caller's select, where a
// negative number would mean "no limit". The result reports the size used.

#include <cstdint>
#include <string>

#include "core/value.h"

namespace store {

struct PageResult {
  std::string Page;
  int64_t TotalLine = 0;
  int64_t TotalPage = 0;
  int64_t CurrentPage = 0;
  int64_t PageSize = 0;
  int64_t StartLine = 0;
  int64_t EndLine = 0;
};

class Page {
 public:
  std::string PrevLabel = "上一页";
  std::string NextLabel = "下一页";
  std::string FirstLabel = "首页";
  std::string LastLabel = "尾页";
  std::string CountPrefix = "共";
  std::string CountSuffix = "条";
  std::string LinePrefix = "从";
  std::string LineSuffix = "条";
  int64_t TotalPage = 0;
  int64_t TotalLine = 0;
  int64_t CurrentPage = 0;
  int64_t PageSize = 0;
  int64_t StartLine = 0;
  int64_t EndLine = 0;
  std::string LinkBase;
  std::string Layout = "1,2,3,4,5,6,7,8";
  int64_t SideLinks = 4;

  // Computes every number and returns the whole fragment.
  std::string GetPage();
  std::string GetStart() const;
  std::string GetPrev() const;
  std::string GetPages() const;
  std::string GetNext() const;
  std::string GetEnd() const;
  std::string GetUri() const;

 private:
  std::string link(const char* cssClass, int64_t page, const std::string& label) const;
};

Page NewPage(int64_t total, int64_t page, int64_t size);
PageResult GetPage(int64_t total, int64_t page, int64_t size);

// {"page":…,"total_line":…,"total_page":…,"current_page":…,"page_size":…,"start_line":…,"end_line":…}
core::Json ToJson(const PageResult& page);

}  // namespace store
