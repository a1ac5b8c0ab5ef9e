#include "store/page.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>

#include <fmt/format.h>

namespace store {
namespace {

int64_t saturatingProduct(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return std::numeric_limits<int64_t>::max();
  return out;
}

}  // namespace

Page NewPage(int64_t total, int64_t page, int64_t size) {
  Page p;
  p.TotalLine = total;
  p.CurrentPage = page;
  p.PageSize = size;
  return p;
}

std::string Page::GetUri() const { return "/?"; }

std::string Page::link(const char* cssClass, int64_t page, const std::string& label) const {
  return fmt::format("<a class='{}' href='{}p={}'>{}</a>", cssClass, LinkBase, page, label);
}

std::string Page::GetStart() const { return CurrentPage != 1 ? link("Pstart", 1, FirstLabel) : ""; }

std::string Page::GetPrev() const { return CurrentPage == 1 ? "" : link("Pprev", CurrentPage - 1, PrevLabel); }

std::string Page::GetNext() const { return CurrentPage == TotalPage ? "" : link("Pnext", CurrentPage + 1, NextLabel); }

std::string Page::GetEnd() const { return CurrentPage >= TotalPage ? "" : link("Pend", TotalPage, LastLabel); }

std::string Page::GetPages() const {
  const int64_t k = SideLinks;
  const int64_t c = CurrentPage;
  std::string out;
  // Up to page 2k the k pages below; from there on every page below.
  int64_t before = k < c - k ? c : k;
  for (int64_t i = 0; i < before; ++i) {
    int64_t p = c - before + i;
    if (p > 0) out += link("Pnum", p, std::to_string(p));
  }
  out += fmt::format("<span class='Pcurrent'>{}</span>", c);
  int64_t after = k < c ? k : 2 * k - c + 1;
  for (int64_t i = 1; i < after; ++i) {
    if (i > TotalPage - c) break;  // past the last page (written so as not to overflow)
    out += link("Pnum", c + i, std::to_string(c + i));
  }
  return out;
}

std::string Page::GetPage() {
  if (PageSize < 1) PageSize = 1;
  TotalPage = TotalLine / PageSize + (TotalLine % PageSize > 0 ? 1 : 0);
  LinkBase = GetUri();
  if (TotalPage < CurrentPage) CurrentPage = TotalPage;
  if (CurrentPage <= 0) CurrentPage = 1;
  StartLine = (CurrentPage - 1) * PageSize;
  EndLine = std::min(saturatingProduct(CurrentPage, PageSize), TotalLine);

  const std::map<std::string, std::string, std::less<>> parts{
      {"1", GetStart()},
      {"2", GetPrev()},
      {"3", GetPages()},
      {"4", GetNext()},
      {"5", GetEnd()},
      {"6", fmt::format("<span class='Pnumber'>{}/{}</span>", CurrentPage, TotalPage)},
      {"7", fmt::format("<span class='Pline'>{}{}-{}{}</span>", LinePrefix, StartLine, EndLine, LineSuffix)},
      {"8", fmt::format("<span class='Pcount'>{}{}{}</span>", CountPrefix, TotalLine, CountSuffix)},
  };
  std::string out = "<div>";
  std::string_view layout = Layout;
  for (size_t start = 0;;) {
    size_t comma = layout.find(',', start);
    std::string_view key = layout.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (auto it = parts.find(key); it != parts.end()) out += it->second;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out + "</div>";
}

PageResult GetPage(int64_t total, int64_t page, int64_t size) {
  Page p = NewPage(total, page, size);
  std::string fragment = p.GetPage();
  return PageResult{std::move(fragment), p.TotalLine, p.TotalPage, p.CurrentPage, p.PageSize, p.StartLine, p.EndLine};
}

core::Json ToJson(const PageResult& page) {
  return core::Json{{"page", page.Page},           {"total_line", page.TotalLine}, {"total_page", page.TotalPage},
                    {"current_page", page.CurrentPage}, {"page_size", page.PageSize}, {"start_line", page.StartLine},
                    {"end_line", page.EndLine}};
}

}  // namespace store
