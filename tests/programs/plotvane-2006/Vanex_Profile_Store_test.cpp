// The profile store: capacity, sorting, copies and exchanges that share nothing, clearing, trimming, the PRF state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_test_support.hpp"
#include "vanex_window_calls.hpp"

namespace {

using namespace vanex_test;

// Profiles named by their keys, in store order.
void load_named(const std::vector<std::string>& names) {
  // The profiles hold the same two points and differ only in file name, so an assertion on order
  // can rest on the name alone.
  for (const std::string& n : names) add_profile("2theta", {1.0f, 2.0f}, 1.54f, 0.0f, n);
}
// Reads slots 1 to nperfiles through the public accessor. Slots above the count may still hold the
// name of an earlier profile, so the bound matters.
std::vector<std::string> names() {
  std::vector<std::string> v;
  for (int i = 1; i <= P::Store().nperfiles; ++i) v.push_back(P::Info(i).file_name.trimmed());
  return v;
}
std::vector<float> values(const vx::rt::Vec<float>& v) { return {v.begin(), v.end()}; }
// The elements are from + 1 up to from + n: ramp(4, 0) is 1, 2, 3, 4 and ramp(3000, 100) runs from
// 101 to 3100. Giving each array its own offset shows up a mix-up between arrays.
vx::rt::Vec<float> ramp(int n, float from) {
  vx::rt::Vec<float> v(n);
  for (int i = 1; i <= n; ++i) v(i) = from + static_cast<float>(i);
  return v;
}

struct Store_Case {
  std::string name;
  std::function<void()> run;
};

TEST(VanexProfileStore, EdgeCases) {
  const std::vector<Store_Case> cases = {
      {"the 2001st profile is refused, the box left to the loader",
       [] {
         // Only the count is raised, which spares loading 1999 profiles. No real data stands
         // behind these slots, so the case sets the count back to 0 at its end.
         Vanex_Test_Access::store().nperfiles = 1999;
         EXPECT_TRUE(P::Add_Profile_Slot());
         EXPECT_EQ(P::Store().nperfiles, 2000);
         // The number of boxes is taken just before the refused call. If Add_Profile_Slot raised a
         // message itself, the user would get it twice, once from here and once from the loader.
         const std::size_t boxes = K::test::boxes().size();
         EXPECT_FALSE(P::Add_Profile_Slot());
         EXPECT_EQ(P::Store().nperfiles, 2000);
         EXPECT_EQ(K::test::boxes().size(), boxes);
         // Undoes the one add that succeeded, 2000 to 1999. The refused add took no slot, so there
         // is nothing to give back for it.
         P::Drop_Profile_Slot();
         EXPECT_EQ(P::Store().nperfiles, 1999);
         Vanex_Test_Access::store().nperfiles = 0;
       }},
      {"sort modes 1, 2, 0 and 3 with the keys 3, 1, 2",
       [] {
         // The keys are both input and output: the sort must carry them along with the profiles.
         // Each name repeats its key (k3 has 3), so comparing both lists proves that no profile
         // was parted from its key.
         struct Sort {
           int mode;
           std::vector<std::string> order;
           std::vector<float> keys;
         };
         // Mode 1 is ascending and mode 2 descending. With 0 and 3 the store and the keys stay in
         // the loaded order 3, 1, 2, so a mode outside 1 and 2 is no error but a sort that does
         // nothing.
         for (const Sort& s : {Sort{1, {"k1", "k2", "k3"}, {1, 2, 3}}, Sort{2, {"k3", "k2", "k1"}, {3, 2, 1}},
                               Sort{0, {"k3", "k1", "k2"}, {3, 1, 2}}, Sort{3, {"k3", "k1", "k2"}, {3, 1, 2}}}) {
           // Sorting rearranges the store in place and load_named appends, so without a new start
           // the second mode would meet six profiles instead of three.
           fresh_window();
           load_named({"k3", "k1", "k2"});
           vx::rt::Vec<float> keys{3.0f, 1.0f, 2.0f};
           P::Sort_Profiles_By_Key(s.mode, keys);
           EXPECT_EQ(names(), s.order) << s.mode;
           EXPECT_EQ(values(keys), s.keys) << s.mode;
         }
       }},
      {"equal keys keep their order",
       [] {
         load_named({"a", "b", "c", "d"});
         // The keys belong to a, b, c, d in turn. Ascending brings the two 1s, b and d, ahead of
         // the two 2s, a and c, and each pair keeps its loaded order.
         vx::rt::Vec<float> keys{2.0f, 1.0f, 2.0f, 1.0f};
         P::Sort_Profiles_By_Key(1, keys);
         EXPECT_EQ(names(), (std::vector<std::string>{"b", "d", "a", "c"}));
         // This sort starts from b, d, a, c with the keys 1, 1, 2, 2 left by the first call.
         // Descending must give a, c, b, d; simply reversing the ascending result would give c, a,
         // d, b and break the order of equal keys.
         P::Sort_Profiles_By_Key(2, keys);
         EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "b", "d"}));
       }},
      {"an empty store and a store of one profile do not move",
       [] {
         // There are more keys than profiles here, two against none and then two against one. The
         // number of profiles decides whether anything moves; a sort going by the length of the
         // keys would turn them into 1, 2.
         vx::rt::Vec<float> keys{2.0f, 1.0f};
         P::Sort_Profiles_By_Key(1, keys);
         EXPECT_EQ(values(keys), (std::vector<float>{2.0f, 1.0f}));
         load_named({"only"});
         P::Sort_Profiles_By_Key(1, keys);
         EXPECT_EQ(names(), (std::vector<std::string>{"only"}));
         EXPECT_EQ(values(keys), (std::vector<float>{2.0f, 1.0f}));
       }},
      {"a copy without a calculated profile leaves the destination without one",
       [] {
         P::Diffraction_Pattern src, dst;
         P::Profile_Info si, di;
         fill_profile(src, si, "2theta", {1.0f, 2.0f, 3.0f}, 1.54f);
         fill_profile(dst, di, "TOF", {5.0f}, 1000.0f);
         // The destination starts with a calculated profile and the source has none, so the copy
         // has to release an array and not just skip a missing one. The flag is a field of its own
         // and must follow the array.
         dst.ycalc = ramp(1, 0.0f);
         dst.ycalc_allocated = true;
         P::Copy_Pattern(src, dst);
         EXPECT_FALSE(dst.ycalc.allocated());
         EXPECT_FALSE(dst.ycalc_allocated);
         EXPECT_EQ(dst.npts, 3);
         EXPECT_EQ(values(dst.x), values(src.x));
         EXPECT_EQ(dst.scat_var.trimmed(), "2theta");
         // Deep: nothing is shared, a change of the source leaves the copy alone.
         EXPECT_NE(dst.x.data(), src.x.data());
         // Writing to the source after the copy is the stronger check: distinct addresses alone
         // show separate storage for x at this moment, while this shows that a later edit does not
         // reach the copy.
         src.x(1) = 99.0f;
         EXPECT_EQ(dst.x(1), 1.0f);
       }},
      {"a profile of 500 points and one of 2000 exchange everything",
       [] {
         P::Diffraction_Pattern a, b;
         P::Profile_Info ai, bi;
         fill_profile(a, ai, "2theta", std::vector<float>(500, 1.0f), 1.54f, 0.0f, "five_hundred");
         fill_profile(b, bi, "TOF", std::vector<float>(2000, 2.0f), 1000.0f, 0.0f, "two_thousand");
         // Address of the 2000-point array before the exchange. Afterwards b has 500 points and
         // must not sit on that storage, which would mean both patterns use one array.
         const float* b_x = b.x.data();
         P::Swap_Patterns(a, b);
         // A profile is split over a pattern and an info record, and each has its own exchange.
         // Calling one without the other would leave the data of one file under the name of the
         // other.
         P::Swap_Profile_Info(ai, bi);
         EXPECT_EQ(a.npts, 2000);
         EXPECT_EQ(a.x.size(), 2000);
         EXPECT_EQ(a.y.size(), 2000);
         EXPECT_EQ(a.scat_var.trimmed(), "TOF");
         EXPECT_EQ(b.npts, 500);
         EXPECT_EQ(b.sigma.size(), 500);
         EXPECT_EQ(b.x(500), 1.0f);
         EXPECT_EQ(ai.file_name.trimmed(), "two_thousand");
         EXPECT_EQ(bi.file_name.trimmed(), "five_hundred");
         EXPECT_NE(b.x.data(), b_x) << "no array is shared after the exchange";
       }},
      {"clearing a record of 30 reflections releases its arrays; its copy has none",
       [] {
         P::Profile_Info info, copy;
         info.file_name = "phases.prf";
         info.kind = "PRF";
         info.format_word = "Vardex";
         info.n_phases = 2;
         info.n_refl = 30;
         // The fields checked after the clearing are first given non-blank, non-zero or allocated
         // contents, since otherwise the checks would pass on a record that was never cleared.
         info.phase_nvk = vx::rt::Vec<int>{1, 2};
         info.prop_vectors.allocate(3, 2, 2);
         for (auto* v : {&info.refl_code, &info.refl_vk_index, &info.refl_phase}) v->allocate(30, 1);
         info.refl_pos.allocate(30, 10.0f);
         info.refl_label.allocate(30, vx::rt::Text<80>{"(1 1 1)"});
         info.n_excl = 2;
         // Only the second range is filled. Checking entry 2 afterwards shows that the limits
         // themselves are zeroed, and not merely hidden by setting n_excl to 0.
         info.excl_min(2) = 5.0f;
         info.excl_max(2) = 6.0f;
         // Made while the record is still full, so that the copy owns arrays of 30 entries when
         // the cleared record is copied over it further down.
         P::Copy_Profile_Info(info, copy);
         EXPECT_EQ(copy.refl_label(30).trimmed(), "(1 1 1)");
         EXPECT_NE(copy.refl_pos.data(), info.refl_pos.data());
         P::Clear_Profile_Info(info);
         EXPECT_EQ(info.n_refl, 0);
         EXPECT_EQ(info.n_phases, 0);
         EXPECT_EQ(info.n_excl, 0);
         EXPECT_EQ(info.excl_max(2), 0.0f);
         EXPECT_TRUE(info.file_name.trimmed().empty() && info.kind.trimmed().empty());
         EXPECT_TRUE(info.format_word.trimmed().empty());
         for (bool a : {info.phase_nvk.allocated(), info.prop_vectors.allocated(), info.refl_code.allocated(),
                        info.refl_vk_index.allocated(), info.refl_phase.allocated(), info.refl_pos.allocated(),
                        info.refl_label.allocated()}) {
           EXPECT_FALSE(a);
         }
         // Copying an empty record onto a full one must release what the destination held. Left in
         // place, the old reflections would stand beside a count of 0.
         P::Copy_Profile_Info(info, copy);
         EXPECT_FALSE(copy.refl_pos.allocated());
         EXPECT_FALSE(copy.refl_label.allocated());
         EXPECT_FALSE(copy.prop_vectors.allocated());
         EXPECT_EQ(copy.n_refl, 0);
       }},
      {"trimming 10000 entries to 3000 points",
       [] {
         P::Diffraction_Pattern pat;
         // The four arrays get offsets 0, 100, 200 and 300, so after the trim x must run from 1 to
         // 3000 and y from 101 to 3100. Keeping the wrong end, or another array's values, would be
         // noticed.
         pat.x = ramp(10000, 0.0f);
         pat.y = ramp(10000, 100.0f);
         pat.ycalc = ramp(10000, 200.0f);
         pat.sigma = ramp(10000, 300.0f);
         pat.npts = 3000;
         P::Trim_Pattern_Arrays(pat);
         EXPECT_EQ(values(pat.x), values(ramp(3000, 0.0f)));
         EXPECT_EQ(values(pat.y), values(ramp(3000, 100.0f)));
         EXPECT_EQ(values(pat.ycalc), values(ramp(3000, 200.0f)));
         // After a trim sigma can be longer than npts, here 10000 against 3000. Loops over the
         // variances therefore have to be bounded by npts and not by the array's size.
         EXPECT_EQ(pat.sigma.size(), 10000) << "the variances are not trimmed";
         // More points than entries: never read beyond the arrays; absent arrays stay absent.
         P::Diffraction_Pattern short_one;
         short_one.x = ramp(4, 0.0f);
         // The count claims 9 points but x holds 4. The trim keeps the smaller of the two, so all
         // 4 values survive and no length of 9 is made up.
         short_one.npts = 9;
         P::Trim_Pattern_Arrays(short_one);
         EXPECT_EQ(values(short_one.x), values(ramp(4, 0.0f)));
         EXPECT_FALSE(short_one.y.allocated());
         // A negative count ends as length 0. Used directly as a size, it would be an invalid
         // length.
         short_one.npts = -3;
         P::Trim_Pattern_Arrays(short_one);
         EXPECT_EQ(short_one.x.size(), 0);
       }},
      {"clearing a pattern keeps the fields it does not name",
       [] {
         P::Diffraction_Pattern pat;
         P::Profile_Info info;
         fill_profile(pat, info, "2theta", {1.0f, 2.0f}, 1.54f, 0.5f);
         pat.title = "title";
         pat.kind = "neutron";
         pat.instrument = "D1B";
         pat.step = 0.05f;
         pat.monitor = 1.0e6f;
         pat.x_label = "2Theta";
         pat.contributions.allocate(2, 7);
         P::Clear_Pattern(pat);
         EXPECT_TRUE(pat.title.trimmed().empty() && pat.scat_var.trimmed().empty());
         EXPECT_EQ(pat.npts, 0);
         EXPECT_EQ(pat.x_conversion(1), 0.0f);
         EXPECT_EQ(pat.x_conversion(2), 0.0f);
         EXPECT_EQ(pat.xmax, 0.0f);
         // The arrays and their _allocated flags are separate state, so both are checked; a flag
         // left true after its array is gone would send a reader to an array that does not exist.
         for (bool a : {pat.x.allocated(), pat.y.allocated(), pat.sigma.allocated(), pat.ycalc.allocated(),
                        pat.bgr.allocated(), pat.x_allocated, pat.status_allocated, pat.bgr_allocated}) {
           EXPECT_FALSE(a);
         }
         // The status array keeps its 2 entries while status_allocated is false. Whether the
         // status is in use must therefore be read from the flag, not from the array.
         EXPECT_EQ(pat.status.size(), 2) << "the status array stays";
         EXPECT_EQ(pat.contributions(2), 7);
         // Kind, instrument, step, monitor, x label and contributions outlive the clearing. Code
         // that fills the same pattern again has to set them itself or it inherits the values of
         // the previous profile.
         EXPECT_EQ(pat.kind.trimmed(), "neutron");
         EXPECT_EQ(pat.instrument.trimmed(), "D1B");
         EXPECT_EQ(pat.step, 0.05f);
         EXPECT_EQ(pat.monitor, 1.0e6f);
         EXPECT_EQ(pat.x_label.trimmed(), "2Theta");
       }},
  };
  for (const Store_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins from a new window and store, so a case may be moved, added or removed
    // without touching the others.
    fresh_window();
    c.run();
    EXPECT_EQ(K::test::unanswered(), 0);
  }
}

// The redraw's data part: the first PRF or MONO slot, and whether some profile has another scattering variable.
TEST(VanexProfileStore, PrfStateAndDifferentVariables) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> profiles;  // kind, scattering variable
    int active;
    bool different;
  };
  // In the third case slot 2 wins over slot 3 because the first match counts, and in the fourth a
  // MONO in slot 1 beats the PRF behind it. PRFX gives 0: the kind is compared as a whole, not by
  // its first letters.
  const std::vector<Case> cases = {
      {{}, 0, false},
      {{{"DATA", "2theta"}, {"DATA", "2theta"}}, 0, false},
      {{{"DATA", "2theta"}, {"PRF", "2theta"}, {"MONO", "2theta"}}, 2, false},
      {{{"MONO", "mono"}, {"PRF", "2theta"}}, 1, true},
      {{{"PRFX", "TOF"}, {"DATA", "TOF"}}, 0, false},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    fresh_window();
    for (const auto& [kind, var] : cases[k].profiles) {
      const int i = add_profile(var, {1.0f});
      Vanex_Test_Access::info(i).kind = kind;
    }
    // Wrong values are planted on purpose. The cases that expect 0 and false then prove that the
    // redraw also writes the negative result, instead of only setting the state when it finds a
    // PRF.
    Vanex_Test_Access::store().ProfilePRFactive = 7;
    Vanex_Test_Access::store().ProfilePRFpresent = true;
    // The main window's redraw (here the recorder) takes the state from the store.
    vanex_window_calls::Plot_ReMake();
    EXPECT_EQ(P::Store().ProfilePRFactive, cases[k].active) << k;
    EXPECT_EQ(P::Store().ProfilePRFpresent, cases[k].active > 0) << k;
    EXPECT_EQ(W::State().Different_Scat_Var, cases[k].different) << k;
    EXPECT_EQ(vanex_window_record::count("Plot_ReMake"), 1);
  }
}

// What a plot is given: the loaded profiles only, the PRF state and the x-space as the store holds them, and the
// store's operations are the one way to change them.
TEST(VanexProfileStore, LoadedProfilesAreWhatTheStoreHolds) {
  fresh_window();
  EXPECT_EQ(P::Loaded().count(), 0);
  EXPECT_TRUE(P::Loaded().infos.empty());
  for (const char* n : {"a.dat", "b.prf", "c.dat"}) add_profile("2theta", {1.0f, 2.0f}, 1.54f, 0.0f, n);
  // Writing the kind directly does not touch the PRF state, so the recomputation has to follow
  // before a view is taken.
  Vanex_Test_Access::info(2).kind = "PRF";
  P::Recompute_PRF_State();
  P::Set_Xspace("2theta");
  const P::Loaded_Profiles loaded = P::Loaded();
  ASSERT_EQ(loaded.count(), 3);
  ASSERT_EQ(loaded.infos.size(), 3u);
  // Equal addresses mean that the view refers to the store's own records and is no copy of them.
  // Slots are counted from 1, here as in P::Pattern.
  EXPECT_EQ(&loaded.pattern(1), &P::Pattern(1));
  EXPECT_EQ(&loaded.info(3), &P::Info(3));
  EXPECT_EQ(loaded.info(2).file_name.trimmed(), "b.prf");
  EXPECT_EQ(loaded.prf_active, 2);
  EXPECT_TRUE(loaded.prf_present);
  EXPECT_EQ(vx::rt::trim(loaded.xspace), "2theta");

  // A loader that gives its slots back: the next view holds fewer profiles; the flag alone leaves the slot.
  P::Set_Profile_Count(1);
  P::Set_PRF_Present(false);
  EXPECT_EQ(P::Loaded().count(), 1);
  EXPECT_FALSE(P::Loaded().prf_present);
  // The slot number stays 2 although only one profile is left and the flag is off. The count, the
  // flag and the number are set independently, so a reader must look at prf_present before using
  // prf_active as an index.
  EXPECT_EQ(P::Loaded().prf_active, 2);
  P::Set_PRF_Active(1);
  P::Set_PRF_Present(true);
  EXPECT_EQ(P::Loaded().prf_active, 1);

  P::Reset_Store();
  EXPECT_EQ(P::Store().nperfiles, 0);
  EXPECT_EQ(P::Store().ProfilePRFactive, 0);
  EXPECT_FALSE(P::Store().ProfilePRFpresent);
  EXPECT_EQ(P::Store().xspace.trimmed(), "----");
  // The tables keep what they hold: a reset only says that none is in use.
  EXPECT_EQ(P::Info(1).file_name.trimmed(), "a.dat");
}

}  // namespace
