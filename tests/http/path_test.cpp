/*
 * Checks http::CleanPath against a table of raw and expected paths, and http::checkRequestAuth
 * against every http::UriFilter entry, a dot-file and two ordinary paths.
 */
#include <gtest/gtest.h>

#include "http/clean_path.h"
#include "http/filter.h"

TEST(CleanPath, Table) {
  // The table shows that ".." never climbs above the root, that empty or relative input gains a
  // leading slash, and that a trailing slash or "?" is kept.
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"/", "/"},           {"", "/"},          {"a/b", "/a/b"},         {"//a///b", "/a/b"},
      {"/a/./b", "/a/b"},   {"/a/../b", "/b"},  {"/../a", "/a"},         {"/a/b/", "/a/b/"},
      {"/a/..", "/"},       {"/js/", "/js/"},   {"/batch/x?", "/batch/x?"},
  };
  for (const auto& c : cases) EXPECT_EQ(http::CleanPath(c.in), c.want) << c.in;
}

TEST(Filter, RefusesEveryForbiddenSequence) {
  for (std::string_view bad : http::UriFilter) {
    // Each forbidden sequence is placed between "/x" and "y", so it must be refused even in the
    // middle of a path.
    EXPECT_FALSE(http::checkRequestAuth("/x" + std::string(bad) + "y")) << bad;
  }
  EXPECT_FALSE(http::checkRequestAuth("/.hidden"));
  EXPECT_TRUE(http::checkRequestAuth("/js/client.js"));
  EXPECT_TRUE(http::checkRequestAuth("/batch/get_script_list"));
}
