// Leaving work not yet saved: asked only when there is some, and left only on a save that happened or a discard.
#include <gtest/gtest.h>

#include "Unsaved_Work.hpp"

namespace {

TEST(UnsavedWork, AskedOnlyWhenUnsavedAndLeftOnlyOnASaveThatHappenedOrADiscard) {
  struct Case {
    bool unsaved;
    int answer;
    bool save_works;
    bool asked, saved, leaves;
  };
  namespace U = Unsaved_Work;
  const Case cases[] = {
      {false, U::Stay, true, false, false, true},     // nothing unsaved ends as before
      {true, U::Save, true, true, true, true},        // Yes: saved, then left
      {true, U::Save, false, true, true, false},      // Yes, but the save was cancelled or failed: kept
      {true, U::Discard, true, true, false, true},    // No: left unsaved
      {true, U::Stay, true, true, false, false},      // Cancel, Escape, the box's close
      {true, 7, true, true, false, false},            // an answer the box does not give keeps the work
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "unsaved " << c.unsaved << " answer " << c.answer << " save " << c.save_works);
    bool asked = false, saved = false;
    const bool leaves = U::may_leave(
        c.unsaved, [&] { asked = true; return c.answer; }, [&] { saved = true; return c.save_works; });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(saved, c.saved);
    EXPECT_EQ(leaves, c.leaves);
  }
}

}  // namespace
