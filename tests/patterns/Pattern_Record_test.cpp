#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"

namespace DP = ORVL_Diffraction_Patterns;

namespace {

TEST(PatternRecord, NewRecordHasVariancesAndNoPoints) {
  DP::Diffraction_Pattern p;
  EXPECT_TRUE(p.sigma_is_variance);
  EXPECT_EQ(p.npts, 0);
  EXPECT_FALSE(p.x_allocated || p.y_allocated || p.sigma_allocated || p.status_allocated || p.ycalc_allocated ||
               p.bgr_allocated);
  EXPECT_TRUE(p.title.blank());
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.x_conversion(i), 0.0f);
}

TEST(PatternRecord, AllocateZeroKeepsOldArraysAndSetsMessage) {
  DP::Diffraction_Pattern p;
  DP::reset_err_pattern();
  DP::Allocate_Pattern(p, 3);
  ASSERT_FALSE(DP::pattern_error);
  p.y(2) = 7.0f;
  DP::Allocate_Pattern(p, 0);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(DP::pattern_error_text.str(),
            vx::rt::fit(" Attempt to allocate Diffraction_Pattern with 0-dimension ", 150));
  EXPECT_EQ(p.npts, 0);
  ASSERT_EQ(p.y.size(), 3);
  EXPECT_EQ(p.y(2), 7.0f);
  // A count beyond what any pattern holds, as a damaged header gives it, is refused the same way.
  DP::reset_err_pattern();
  DP::Allocate_Pattern(p, DP::Max_Pattern_Points + 1);
  EXPECT_TRUE(DP::pattern_error);
  EXPECT_EQ(DP::pattern_error_text.trimmed(), " Attempt to allocate Diffraction_Pattern with too many points");
  EXPECT_EQ(p.y.size(), 3);
  DP::reset_err_pattern();
  EXPECT_FALSE(DP::pattern_error);
  EXPECT_TRUE(DP::pattern_error_text.blank());
}

TEST(PatternRecord, AllocateWithoutCountUsesNptsAndReplacesOtherLengths) {
  DP::Diffraction_Pattern p;
  p.title = "kept";
  p.sigma_is_variance = false;
  DP::Allocate_Pattern(p, 9);
  p.x(1) = 3.0f;
  p.npts = 5;
  DP::reset_err_pattern();
  DP::Allocate_Pattern(p);
  EXPECT_FALSE(DP::pattern_error);
  for (const auto* v : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.bgr}) {
    ASSERT_EQ(v->size(), 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ((*v)(i), 0.0f);
  }
  ASSERT_EQ(p.status.size(), 5);
  ASSERT_EQ(p.contributions.size(), 5);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(p.status(i), 1);
    EXPECT_EQ(p.contributions(i), 0);
  }
  EXPECT_TRUE(p.x_allocated && p.y_allocated && p.sigma_allocated && p.status_allocated && p.ycalc_allocated &&
              p.bgr_allocated);
  EXPECT_EQ(p.title.trimmed(), "kept");
  EXPECT_FALSE(p.sigma_is_variance);
}

TEST(PatternRecord, PurgeByUseWord) {
  struct Row {
    std::string_view word;
    bool x, y, sigma, status, ycalc, bgr;
  };
  const Row rows[] = {
      {"DATA", true, true, false, false, false, false},  {"data", true, true, false, false, false, false},
      {"DATAS", true, true, true, false, false, false},  {"RIETV", true, true, true, false, true, true},
      {"GRAPH", true, true, true, true, false, false},   {"DAT", true, true, true, true, true, true},
      {"rietv   ", true, true, true, false, true, true},
  };
  for (const Row& r : rows) {
    DP::Diffraction_Pattern p;
    DP::Allocate_Pattern(p, 4);
    DP::reset_err_pattern();
    DP::Purge_Pattern(p, r.word);
    SCOPED_TRACE(std::string(r.word));
    EXPECT_FALSE(DP::pattern_error);
    EXPECT_EQ(p.x_allocated, r.x);
    EXPECT_EQ(p.y_allocated, r.y);
    EXPECT_EQ(p.sigma_allocated, r.sigma);
    EXPECT_EQ(p.status_allocated, r.status);
    EXPECT_EQ(p.ycalc_allocated, r.ycalc);
    EXPECT_EQ(p.bgr_allocated, r.bgr);
    EXPECT_EQ(p.sigma.allocated(), r.sigma);
    EXPECT_EQ(p.status.allocated(), r.status);
    EXPECT_EQ(p.ycalc.allocated(), r.ycalc);
    EXPECT_EQ(p.bgr.allocated(), r.bgr);
    EXPECT_EQ(p.contributions.size(), 4);
    EXPECT_EQ(p.npts, 4);
    // A purged record gets all seven arrays back.
    DP::Allocate_Pattern(p);
    EXPECT_TRUE(p.status_allocated && p.sigma_allocated && p.ycalc_allocated && p.bgr_allocated);
    EXPECT_EQ(p.status(4), 1);
  }
}

TEST(LineSource, LinesPushBackRewindAndBounds) {
  DP::detail::Line_Source src(std::string("first\r\n\nthird line\nlast"));
  ASSERT_EQ(src.Count(), 4u);
  std::string_view line;
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(src.Next(line, 5));
  EXPECT_EQ(line, "third");
  src.Back();
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "third line");
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(src.Next(line));
  EXPECT_TRUE(src.At_End());
  src.Back(10);
  EXPECT_EQ(src.Position(), 0u);
  src.Rewind();
  ASSERT_TRUE(src.Next(line));
  EXPECT_EQ(line, "first");
  EXPECT_EQ(src.Line(3), "third line");
  EXPECT_EQ(src.Line(0), "");
  EXPECT_EQ(src.Line(5), "");
  EXPECT_EQ(DP::detail::Line_Source(std::string()).Count(), 0u);
  EXPECT_EQ(DP::detail::Line_Source(std::string("a\n")).Count(), 1u);
}

}  // namespace
