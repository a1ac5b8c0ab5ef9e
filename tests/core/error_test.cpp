/*
 * Checks that a sentinel keeps its identity through TRY_WRAP and Error::Wrap, that each wrap
 * prefixes "label: ", and that a new error with equal text is not the sentinel.
 */
#include "core/error.h"

#include <gtest/gtest.h>

namespace {

const core::Error ErrSample = core::Error::Sentinel("sample");

core::Result<int> failing() { return core::Fail(ErrSample); }

core::Result<int> wrapped() {
  int v = TRY_WRAP(failing(), "outer");
  return v + 1;
}

TEST(Error, SentinelIdentitySurvivesWraps) {
  auto r = wrapped();
  ASSERT_FALSE(r);
  core::Error e = core::Error::Wrap("top", r.error());
  EXPECT_EQ(e.Text(), "top: outer: sample");
  EXPECT_TRUE(e.Is(ErrSample));
  // Same text, other identity.
  EXPECT_FALSE(core::Error::New("sample").Is(ErrSample));
  EXPECT_TRUE(e.Root().Is(ErrSample));
}

}  // namespace
