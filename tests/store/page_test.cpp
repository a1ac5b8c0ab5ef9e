/*
 * Pins GetPage, which turns a row count, a requested page and a page size into clamped page
 * numbers, the row range of that page, and an HTML fragment of ?p= navigation links. The numeric
 * table covers clamping the page into range, sizes below 1 and the largest possible size. The
 * fragment tests compare whole strings or pull the numbered links out with a regex. ToJson is
 * checked for its key order.
 */
#include "store/page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// The first three fields are GetPage's inputs; the rest are its expected outputs.
struct Case {
  int64_t total, page, size;
  int64_t totalPage, currentPage, pageSize, startLine, endLine;
};

TEST(GetPage, NumbersAndClamping) {
  // In these cases StartLine is (page - 1) * size and EndLine is page * size capped at the total,
  // so 25 rows on page 3 of size 10 give 20 and 25. TotalPage rounds up, so 95 / 10 gives 10. With
  // no rows TotalPage is 0, but the current page stays 1.
  const Case cases[] = {
      {0, 1, 10, 0, 1, 10, 0, 0},
      {25, 3, 10, 3, 3, 10, 20, 25},
      {25, 9, 10, 3, 3, 10, 20, 25},    // past the end: the last page
      {25, -4, 10, 3, 1, 10, 0, 10},    // below 1: the first page
      {95, 2, 10, 10, 2, 10, 10, 20},
      {10, 1, 10, 1, 1, 10, 0, 10},     // exact multiple: no extra page
      {7, 1, 0, 7, 1, 1, 0, 1},         // size 0 is taken as 1
      {7, 3, -5, 7, 3, 1, 2, 3},        // so is a negative size
      {7, 1, INT64_MAX, 1, 1, INT64_MAX, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " rows, page " << c.page << ", size " << c.size);
    store::PageResult r = store::GetPage(c.total, c.page, c.size);
    EXPECT_EQ(r.TotalLine, c.total);
    EXPECT_EQ(r.TotalPage, c.totalPage);
    EXPECT_EQ(r.CurrentPage, c.currentPage);
    EXPECT_EQ(r.PageSize, c.pageSize);
    EXPECT_EQ(r.StartLine, c.startLine);
    EXPECT_EQ(r.EndLine, c.endLine);
  }
}

TEST(GetPage, FragmentOfAnEmptyList) {
  // On an empty list the first page still gets a next link to page 2, and the counter reads 1/0.
  EXPECT_EQ(store::GetPage(0, 1, 10).Page,
            "<div><span class='Pcurrent'>1</span><a class='Pnext' href='/?p=2'>下一页</a>"
            "<span class='Pnumber'>1/0</span><span class='Pline'>从0-0条</span><span class='Pcount'>共0条</span></div>");
}

TEST(GetPage, FragmentOfAMiddlePage) {
  EXPECT_EQ(store::GetPage(95, 2, 10).Page,
            "<div><a class='Pstart' href='/?p=1'>首页</a><a class='Pprev' href='/?p=1'>上一页</a>"
            "<a class='Pnum' href='/?p=1'>1</a><span class='Pcurrent'>2</span>"
            "<a class='Pnum' href='/?p=3'>3</a><a class='Pnum' href='/?p=4'>4</a><a class='Pnum' href='/?p=5'>5</a>"
            "<a class='Pnum' href='/?p=6'>6</a><a class='Pnum' href='/?p=7'>7</a><a class='Pnum' href='/?p=8'>8</a>"
            "<a class='Pnext' href='/?p=3'>下一页</a><a class='Pend' href='/?p=10'>尾页</a>"
            "<span class='Pnumber'>2/10</span><span class='Pline'>从10-20条</span><span class='Pcount'>共95条</span></div>");
}

// On the last page the next and last links are left out, while the first-page link stays.
TEST(GetPage, LastPageHasNoNextOrLastLink) {
  std::string page = store::GetPage(25, 3, 10).Page;
  EXPECT_EQ(page.find("Pnext"), std::string::npos);
  EXPECT_EQ(page.find("Pend"), std::string::npos);
  EXPECT_NE(page.find("<a class='Pstart' href='/?p=1'>首页</a>"), std::string::npos);
}

std::vector<int64_t> numberedPages(const std::string& fragment) {
  // Captures the digits of each Pnum link and of the Pcurrent span, in document order.
  std::regex number("class='P(?:num|current)'[^>]*>(\\d+)<");
  std::vector<int64_t> out;
  for (std::sregex_iterator it(fragment.begin(), fragment.end(), number), end; it != end; ++it) {
    out.push_back(std::stoll((*it)[1]));
  }
  return out;
}

std::vector<int64_t> range(int64_t from, int64_t to) {
  std::vector<int64_t> out;
  for (int64_t i = from; i <= to; ++i) out.push_back(i);
  return out;
}

TEST(GetPage, NumberedLinksAroundTheCurrentPage) {
  // 200 rows of 10 make 20 pages. The windows are pinned as produced: pages 1 and 5 show 1 to 8,
  // page 8 shows 4 to 11, page 9 shows 1 to 12, and page 20 shows all twenty.
  const std::pair<int64_t, std::vector<int64_t>> cases[] = {
      {1, range(1, 8)}, {5, range(1, 8)}, {8, range(4, 11)}, {9, range(1, 12)}, {20, range(1, 20)},
  };
  for (const auto& [current, pages] : cases) {
    EXPECT_EQ(numberedPages(store::GetPage(200, current, 10).Page), pages) << "page " << current;
  }
}

TEST(GetPage, JsonKeepsFieldOrder) {
  // Keys come out in the order the fields are written, not sorted.
  EXPECT_EQ(store::ToJson(store::PageResult{"x", 1, 2, 3, 4, 5, 6}).dump(),
            R"({"page":"x","total_line":1,"total_page":2,"current_page":3,"page_size":4,"start_line":5,"end_line":6})");
}

}  // namespace
