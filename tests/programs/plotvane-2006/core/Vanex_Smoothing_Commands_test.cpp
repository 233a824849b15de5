// The smoothing commands as the core carries them out on the profiles given: the kinds each passes over with their
// box texts, the smoothed copy it hands back, and a store without room for the copy.
#include "core/vanex_smoothing_filters.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vanex_profile_test_support.hpp"
#include "vanex_smoothing_test_support.hpp"

namespace {

using namespace vanex_test;
namespace S = vanex_smoothing;

// Profiles p1.dat ... of the given kinds, y the noisy pattern.
struct Profiles {
  // The entries of both vectors at index k describe one profile, p(k+1).dat: the filters change
  // its y, and the commands decide by its kind.
  std::vector<P::Diffraction_Pattern> pats;
  std::vector<P::Profile_Info> infos;
  explicit Profiles(const std::vector<std::string>& kinds) : pats(kinds.size()), infos(kinds.size()) {
    std::vector<float> x;
    for (int i = 0; i < 40; ++i) x.push_back(10.0f + 0.1f * static_cast<float>(i));
    const vx::rt::Vec<float> y = vanex_smoothing_test::pattern(40);
    for (size_t k = 0; k < kinds.size(); ++k) {
      // The kind and the y values are written after this call, so they stand whatever it puts
      // there. The files are named from 1, so index 1 gives the p2.dat seen in the box texts.
      fill_profile(pats[k], infos[k], "2theta", x, 1.54f, 0.0f, "p" + std::to_string(k + 1) + ".dat");
      infos[k].kind = kinds[k];
      for (int i = 1; i <= 40; ++i) pats[k].y(i) = y(i);
    }
  }
  // An exact comparison of one point stands for the whole profile. Point 10 of 40 lies well
  // inside, away from the end points the five-point kernel keeps.
  bool changed(size_t k) const { return pats[k].y(10) != vanex_smoothing_test::pattern(40)(10); }
};

TEST(VanexSmoothingCommands, KindsPassedOverWithTheirBoxes) {
  Profiles p({"DATA", "PRF", "SMOO", "MONO"});
  std::vector<std::string> boxes;
  std::optional<S::Smoothed_Copy> copy;
  S::Smoothing_Choice all;
  all.all = true;
  S::Smooth_Polynomial(p.pats, p.infos, all, boxes, copy);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Profile p2.dat\ris of PRF type. It will be ignored",
                                             "Profile p4.dat\ris of PRF type. It will be ignored"}));
  // SMOO is smoothed like DATA, so a profile can be smoothed again. A kind passed over gets a box
  // but does not stop the run, as the third profile shows.
  EXPECT_TRUE(p.changed(0) && !p.changed(1) && p.changed(2) && !p.changed(3));
  EXPECT_FALSE(copy);

  Profiles f({"DATA", "PRF", "SMOO", "RAW"});
  // The texts are appended by the commands, so the list is emptied to compare this command's boxes
  // alone.
  boxes.clear();
  // The number of points for the Fourier filter. The polynomial run above has none set, its kernel
  // being fixed at five points.
  all.parameter = 5;
  S::Smooth_Fourier(f.pats, f.infos, all, true, boxes, copy);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Profile p2.dat\ris not of DATA type. It will be ignored",
                                             "Profile p4.dat\ris not of DATA type. It will be ignored"}));
  EXPECT_TRUE(f.changed(0) && !f.changed(1) && f.changed(2) && !f.changed(3));

  Profiles first({"MONO"});
  boxes.clear();
  // A default choice leaves all unset, so just the first profile is taken; its refusal is worded
  // differently and names no file.
  S::Smooth_Polynomial(first.pats, first.infos, S::Smoothing_Choice{}, boxes, copy);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Operation not permitted over this profile type"}));
  EXPECT_FALSE(first.changed(0));
}

TEST(VanexSmoothingCommands, CopyOfTheFirstProfile) {
  S::Smoothing_Choice c;
  c.parameter = 5;
  // With this set the smoothed values go to the copy and the source profile keeps its own.
  c.new_profile = true;
  for (bool fourier : {false, true}) {
    SCOPED_TRACE(fourier);
    Profiles p({"DATA", "DATA"});
    std::vector<std::string> boxes;
    std::optional<S::Smoothed_Copy> copy;
    if (fourier) S::Smooth_Fourier(p.pats, p.infos, c, true, boxes, copy);
    else S::Smooth_Polynomial(p.pats, p.infos, c, boxes, copy);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(p.changed(0)) << "the profile itself stays";
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->pattern.y(10), p.pats[0].y(10));
    EXPECT_EQ(copy->pattern.x(10), p.pats[0].x(10));
    EXPECT_EQ(copy->info.kind.trimmed(), "SMOO");
    EXPECT_EQ(copy->info.file_name.trimmed(), "<smoothing>");
    EXPECT_EQ(copy->pattern.title.trimmed(), "Smoothing Fourier of p1.dat");
  }
  // No room in the store: the store's message, no copy made.
  Profiles p({"DATA"});
  std::vector<std::string> boxes;
  std::optional<S::Smoothed_Copy> copy;
  S::Smooth_Fourier(p.pats, p.infos, c, false, boxes, copy);
  EXPECT_EQ(boxes, (std::vector<std::string>{std::string(P::Max_Profiles_Message)}));
  EXPECT_FALSE(copy);
  // Nothing loaded: nothing happens.
  S::Smooth_Polynomial({}, {}, c, boxes, copy);
  // The one text is still the store's message from the call before, as the list was not cleared:
  // the empty call added none.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(copy);
}

}  // namespace
