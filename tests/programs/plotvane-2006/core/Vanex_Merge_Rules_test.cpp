// The merge of a new profile into the window's x-space, and the axis titles with the x-space menu states of each
// space.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_xspace_conversions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "vanex_profile_test_support.hpp"

namespace {

using namespace vanex_test;

// The messages compared here hold their two lines in one text, parted by a carriage return with no
// line feed, so a "\n" in its place would fail the byte comparison.
std::string lines(const std::string& a, const std::string& b) { return a + "\r" + b; }

// One row: the window's x-space, the scattering variable of the profile coming in, and the message
// and error flag wanted. There are three outcomes: "noerror" for a profile taken as it is, an
// empty msg for one whose points are converted, and a text with err true for a refusal.
struct Merge_Case {
  std::string space, var, msg;  // msg empty: converted (err false, msg of no meaning)
  bool err;
};

// The merge with a dialog that is only counted: these profiles have usable constants.
int dialogs_asked = 0;
// Stands in for the question about conversion constants. It leaves the pattern alone and returns
// false, so a merge that did ask would show up in the count and not in altered constants. The
// count is shared by the whole file, so a test that reads it has to zero it first.
bool counted_dialog(bool, P::Diffraction_Pattern&, const P::Profile_Info&) {
  ++dialogs_asked;
  return false;
}
// Gives the tests a shorter call. labels_set starts false at each call and its result is dropped,
// so nothing about the titles is carried from one merge to the next through this flag; what does
// carry over is the state in the store.
void merge(P::Diffraction_Pattern& pat, P::Profile_Info& info, bool& err, vx::rt::TextRef msg) {
  bool labels_set = false;
  X::Merge_Profile_Xspace(pat, info, counted_dialog, labels_set, err, msg);
}

// Every row of the merge table, the general-abscissa windows and the unknown texts, byte for byte.
TEST(VanexMerge, DecisionTable) {
  // These three endings are shared by many rows, but the wording around them is not uniform:
  // "space" and "Space", a colon after "file type" or none, a blank before the comma or at the
  // end. The rows keep those differences because the texts are compared exactly.
  const std::string diff_var = "It is not possible to merge different scattering variables";
  const std::string diff_x = "It is not possible to merge different x-spaces";
  const std::string not_permitted = "conversion of xspace is not permitted";
  const std::vector<Merge_Case> cases = {
      {"2theta", "2theta", "noerror", false},
      {"2theta", "TOF", lines("Present space: 2theta, file in TOF,", diff_var + " "), true},
      {"2theta", "mono", lines("Present Space: 2theta, file type Integrated Intensity,", not_permitted), true},
      {"2theta", "Energy", lines("Present Space: 2theta, file type: General Abcisa,", diff_x), true},
      {"TOF", "2theta", lines("Present space: TOF, file in 2theta,", diff_var), true},
      {"TOF", "TOF", "noerror", false},
      {"TOF", "mono", lines("Present space: TOF, file type Integrated Intensity,", not_permitted), true},
      {"TOF", "Time", lines("Present Space: TOF, file type: General Abcisa,", diff_x), true},
      {"mono", "2theta", lines("Present space: Integrated Intensity, file in 2theta,", not_permitted), true},
      {"mono", "TOF", lines("Present space: Integrated Intensity, file in TOF,", not_permitted), true},
      {"mono", "mono",
       lines("Present space: Integrated Intensity, file type Integrated Intensity,",
             "only one profile of type Integrated Intensity can be plotted at same time"),
       true},
      {"mono", "r.l.u.", lines("Present Space: Integrated Intensity, file type: General Abcisa,", diff_x), true},
      {"d-space", "2theta", "", false},
      {"d-space", "TOF", "", false},
      {"d-space", "mono",
       lines("Present space: d-spacing, file type Integrated Intensity,",
             "only a single Integrated Intensity type is allowed at the same time"),
       true},
      {"d-space", "Lambda", lines("Present Space: d-spacing, file type: General Abcisa,", diff_x), true},
      {"q-space", "2theta", "", false},
      {"q-space", "TOF", "", false},
      {"q-space", "mono",
       lines("Present Space: q-space, file type Integrated Intensity ,",
             "only one profile of type Integrated Intensity is allowed at same time"),
       true},
      {"q-space", "Frequency", lines("Present Space: q-space, file type: General Abcisa,", diff_x), true},
      {"s-space", "2theta", "", false},
      {"s-space", "TOF", "", false},
      {"s-space", "mono",
       lines("Present Space: s-space, file type Integrated Intensity,",
             "only one Integrated Intensity pattern is allowed at the same time"),
       true},
      {"s-space", "Distance", lines("Present Space: s-space, file type: General Abcisa,", diff_x), true},
      // General-abscissa windows.
      {"Energy", "Energy", "noerror", false},
      {"Energy", "Temperature", lines("Present Space: Energy, file type General Abcisa ", diff_x), true},
      {"Temperature", "TOF", lines("Present space: Temperature, file in TOF,", diff_x), true},
      {"Lambda", "2theta", lines("Present space: Lambda, file in 2Theta,", diff_x), true},
      {"Time", "mono", lines("Present Space: Time, file type Integrated Intensity ", diff_x), true},
      // Unknown texts: the comparisons are exact.
      {"2theta", "d-space", "Unknown scattering variable: d-space", true},
      {"q-space", "2Theta", "Unknown scattering variable: 2Theta", true},
      {"Energy", "energy", "Unknown scattering variable: energy", true},
      {"----", "Q", "Unknown scattering variable: Q", true},
      {"Velocity", "2theta", "Plotvane in unknown X-space ", true},
  };
  // Each row starts from a fresh store, so a window space or title set by one row cannot decide
  // the next.
  for (const Merge_Case& c : cases) {
    SCOPED_TRACE(c.space + " <- " + c.var);
    fresh_store();
    dialogs_asked = 0;
    // The x-space is written straight into the store, so the merge meets a window that already has
    // a space although no profile was put in it first.
    Vanex_Test_Access::store().xspace = c.space;
    P::Diffraction_Pattern pat;
    P::Profile_Info info;
    // The constant fits the variable: 1000 as the first TOF constant, 1.5 as a wavelength
    // otherwise. With it, 2theta 30 and 60 give d 2.898 and 1.5, and TOF 30 and 60 give d 0.03 and
    // 0.06, so the converted points have usable values.
    fill_profile(pat, info, c.var, {30.0f, 60.0f}, c.var == "TOF" ? 1000.0f : 1.5f, 0.0f, "new.dat");
    const std::string before_x = std::to_string(pat.x(1)) + " " + std::to_string(pat.x(2));
    // Starts as the opposite of the wanted flag, so a merge that returned without setting err
    // would fail the row.
    bool err = !c.err;
    vx::rt::Text<500> msg;
    merge(pat, info, err, msg);
    EXPECT_EQ(err, c.err);
    // A converted profile leaves the message without meaning, so it is compared just for the rows
    // that name one.
    if (!c.msg.empty()) {
      EXPECT_EQ(msg.trimmed(), vx::rt::trim(c.msg));
      // The trimmed comparison above cannot see a lost blank at the end, as in "Plotvane in
      // unknown X-space ". This one takes as many characters as the wanted text has, its blanks
      // included.
      EXPECT_EQ(msg.view().substr(0, c.msg.size()), c.msg) << "the trailing blanks too";
    }
    EXPECT_EQ(P::Store().xspace.trimmed(), c.space) << "a merge into a window keeps its x-space";
    const std::string after_x = std::to_string(pat.x(1)) + " " + std::to_string(pat.x(2));
    // An empty msg marks the conversion rows. Both checks are needed: the untouched 30 and 60 are
    // already in increasing order, so the order alone would not prove a conversion.
    if (c.msg.empty()) {
      EXPECT_NE(after_x, before_x);
      EXPECT_LT(pat.x(1), pat.x(2)) << "converted points in increasing x";
    } else {
      // Both a profile taken as it is and a refused one must keep their points, so a refusal has
      // to come before any x is rewritten.
      EXPECT_EQ(after_x, before_x);
    }
    EXPECT_EQ(dialogs_asked, 0) << "no dialog for a usable constant";
  }
}

// Into a d-space window: 2theta 60 with lambda 1.5 is d 1.5; TOF 2040 with dtt1 1000 and dtt2 10 is d 2; into a
// q-space window 2 pi / 1.5.
TEST(VanexMerge, ConvertsIntoTheWindow) {
  fresh_store();
  Vanex_Test_Access::store().xspace = "d-space";
  P::Diffraction_Pattern pat;
  P::Profile_Info info;
  bool err = true;
  vx::rt::Text<200> msg;
  fill_profile(pat, info, "2theta", {30.0f, 60.0f}, 1.5f);
  merge(pat, info, err, msg);
  EXPECT_FALSE(err);
  // d = lambda / (2 sin(theta)), with theta half of 2theta: 1.5 / (2 sin 30) = 1.5. The point at
  // 30 degrees gives about 2.898, so the larger angle has the smaller d and the order must be
  // turned round.
  EXPECT_FLOAT_EQ(pat.x(1), 1.5f);
  EXPECT_EQ(pat.y(1), 20.0f) << "the point of 60 degrees comes first after the reversal, with its values";
  EXPECT_EQ(pat.sigma(1), 30.0f);
  EXPECT_EQ(pat.bgr(1), 2.0f);
  // TOF = dtt1 d + dtt2 d^2, and d = 2 gives 2000 + 40 = 2040. With the quadratic term left out
  // the result would be 2.04, so this point shows that the second constant is used.
  fill_profile(pat, info, "TOF", {2040.0f}, 1000.0f, 10.0f);
  merge(pat, info, err, msg);
  EXPECT_FALSE(err);
  EXPECT_FLOAT_EQ(pat.x(1), 2.0f);
  Vanex_Test_Access::store().xspace = "q-space";
  fill_profile(pat, info, "2theta", {60.0f}, 1.5f);
  merge(pat, info, err, msg);
  EXPECT_FALSE(err);
  // The quotient is formed in double and then narrowed, about 4.18879. The comparison allows a few
  // units in the last place for arithmetic done in another order.
  EXPECT_FLOAT_EQ(pat.x(1), static_cast<float>(6.283185307179586 / 1.5));
  EXPECT_EQ(pat.scat_var.trimmed(), "2theta") << "the scattering variable stays";
  // The points are now in q, but the variable and the wavelength still describe the data as
  // measured; code reading them must not take them for the units of x.
  EXPECT_EQ(pat.x_conversion(1), 1.5f);
}

// Points without a value in the window are refused with the profile's name; nothing is changed.
TEST(VanexMerge, PointsWithoutAValueAreRefused) {
  fresh_store();
  struct Case {
    std::string space, var;
    std::vector<float> x;
    float c2;
  };
  const float nan = std::nanf("");
  // Angle 0 makes sin(theta) zero and d infinite, and -2 makes d negative. TOF 30000 with
  // constants 1000 and -10 has no real d, as the curve peaks at 1000^2 / 40 = 25000. TOF -1000
  // gives d = -1. In the last three cases the other point could be converted, so one bad point
  // refuses the whole profile.
  for (const Case& c : {Case{"d-space", "2theta", {0.0f, -2.0f}, 0.0f}, Case{"q-space", "2theta", {nan, 20.0f}, 0.0f},
                        Case{"s-space", "TOF", {1000.0f, 30000.0f}, -10.0f},
                        Case{"q-space", "TOF", {-1000.0f, 2000.0f}, 0.0f}}) {
    Vanex_Test_Access::store().xspace = c.space;
    const int i = add_profile(c.var, c.x, c.var == "TOF" ? 1000.0f : 1.5f, c.c2, "edge.dat");
    // Taken before the merge, which works on the stored profile itself and not on a copy;
    // comparing it afterwards shows a half-converted profile.
    const std::string before = fingerprint(i);
    bool err = false;
    vx::rt::Text<200> msg;
    merge(Vanex_Test_Access::pattern(i), Vanex_Test_Access::info(i), err, msg);
    EXPECT_TRUE(err) << c.space << " " << c.var;
    EXPECT_EQ(msg.trimmed(), "Value outside the conversion range in edge.dat");
    EXPECT_EQ(fingerprint(i), before);
  }
}

// The empty window takes the first profile's x-space and titles.
TEST(VanexMerge, FirstProfileSetsTheXspace) {
  struct Case {
    std::string var, xlabel, ylabel, space, xtitle, ytitle;
  };
  // TOF and mono have fixed titles, and mono ignores the labels "x" and "y". For Energy the
  // profile's x label is used when there is one, but its y label counts just when the x label is
  // there too: "S(Q,w)" alone falls back to "F(Energy).".
  for (const Case& c : {Case{"TOF", "", "", "TOF", "TOF (\xC2\xB5sec)", "Intensity (arb. units)"},
                        Case{"mono", "x", "y", "mono", "sin(theta)/lambda", "Fcalc. - Fobs."},
                        Case{"Energy", "E (meV)", "S(Q,w)", "Energy", "E (meV)", "S(Q,w)"},
                        Case{"Energy", "E (meV)", "", "Energy", "E (meV)", "F(Energy)."},
                        Case{"Energy", "", "S(Q,w)", "Energy", "Energy", "F(Energy)."}}) {
    fresh_store();
    P::Diffraction_Pattern pat;
    P::Profile_Info info;
    fill_profile(pat, info, c.var, {1.0f, 2.0f});
    pat.x_label = c.xlabel;
    pat.y_label = c.ylabel;
    bool err = true;
    vx::rt::Text<200> msg;
    merge(pat, info, err, msg);
    EXPECT_FALSE(err);
    EXPECT_EQ(msg.trimmed(), "noerror");
    EXPECT_EQ(P::Store().xspace.trimmed(), c.space);
    EXPECT_EQ(W::State().X_Axis_Title.trimmed(), c.xtitle) << c.var << " " << c.xlabel;
    EXPECT_EQ(W::State().Y_Axis_Title.trimmed(), c.ytitle) << c.var << " " << c.ylabel;
  }
  // Then a 2theta profile into the TOF window is refused with the two lines of the TOF row.
  fresh_store();
  P::Diffraction_Pattern a, b;
  P::Profile_Info ai, bi;
  fill_profile(a, ai, "TOF", {1000.0f}, 1000.0f);
  fill_profile(b, bi, "2theta", {10.0f}, 1.54f);
  bool err = true;
  vx::rt::Text<200> msg;
  // The order matters: the first merge puts TOF into the store's x-space, and that alone makes the
  // second one a refusal. Neither profile is added to a slot.
  merge(a, ai, err, msg);
  merge(b, bi, err, msg);
  EXPECT_TRUE(err);
  EXPECT_EQ(msg.trimmed(),
            "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables");
}

// The wanted marks for the seven commands, counted from 0 here while the menu counts from 1, hence
// the k - 1 in the checks.
struct Menu_Want {
  bool checked[7];
  bool enabled[7];  // entries 1 and 2 ("2theta", "Time (TOF)") are the main window's
};

// An optional left empty means the argument is not passed at all, which differs from passing an
// empty text.
struct Label_Case {
  std::string space;
  std::optional<std::string> source, xtext, ytext;
  std::string xtitle, ytitle;
  Menu_Want menu;
};

// The commands in the record's order: 2theta, TOF, d-space, Q-space, s-space, Change wavelength, Change dtt.
TEST(VanexAxisLabels, TableOfSpaces) {
  const std::string intensity = "Intensity (arb. units)";
  const Menu_Want none{{false, false, false, false, false, false, false}, {true, true, false, false, false, false, false}};
  // A given x text replaces the built-in title where a row has one, but the y text depends on the
  // space: Lambda and r.l.u. use it, q-space and Distance do not. "Q-space" with a capital matches
  // no space, so both titles stay and the menu is still reset.
  const std::vector<Label_Case> cases = {
      {"2theta", {}, {}, {}, "2theta (deg)", intensity,
       {{true, false, false, false, false, false, false}, {true, true, true, true, true, true, false}}},
      {"TOF", {}, {}, {}, "TOF (\xC2\xB5sec)", intensity,
       {{false, true, false, false, false, false, false}, {true, true, true, true, true, false, true}}},
      {"mono", {}, {}, {}, "sin(theta)/lambda", "Fcalc. - Fobs.", none},
      {"d-space", {}, {}, {}, "d-spacing (\xC3\x85)", intensity,
       {{false, false, true, false, false, false, false}, {true, true, true, true, true, false, false}}},
      {"q-space", {}, std::string("Q given"), std::string("ignored"), "Q given", intensity,
       {{false, false, false, true, false, false, false}, {true, true, true, true, true, false, false}}},
      {"s-space", {}, {}, {}, "s (\xC3\x85-1)", intensity,
       {{false, false, false, false, true, false, false}, {true, true, true, true, true, false, false}}},
      {"Lambda", {}, {}, {}, "Lambda", "F(Lambda)", none},
      {"Lambda", {}, {}, std::string("I(l)"), "Lambda", "I(l)", none},
      {"Energy", {}, {}, {}, "Energy", "F(Energy).", none},
      {"Frequency", {}, {}, {}, "Frequency", "F(Frequency)", none},
      {"Temperature", {}, std::string("T (K)"), {}, "T (K)", "F(Temperature)", none},
      {"Time", {}, {}, {}, "Time", "F(time)", none},
      {"r.l.u.", {}, {}, {}, "r.l.u.", intensity, none},
      {"r.l.u.", {}, {}, std::string("counts"), "r.l.u.", "counts", none},
      {"Distance", std::string("PRF"), {}, std::string("not used"), "Distance(R) (Angstroms)", "G(R) x 1000", none},
      {"Distance", {}, {}, {}, "Distance(R) (Angstroms)", "G(R)", none},
      {"----", {}, {}, {}, "kept x", "kept y", none},
      {"Q-space", {}, {}, {}, "kept x", "kept y", none},
  };
  for (const Label_Case& c : cases) {
    SCOPED_TRACE(c.space);
    fresh_store();
    // A menu state left from before: everything set, to see the reset.
    for (int k = 1; k <= 7; ++k) X::Xspace_Menu()(k).checked = X::Xspace_Menu()(k).enabled = true;
    // Recognisable titles, so that the rows for unmatched spaces can tell a title left alone from
    // one that was blanked.
    Vanex_Test_Access::shared().X_Axis_Title = "kept x";
    Vanex_Test_Access::shared().Y_Axis_Title = "kept y";
    std::optional<std::string_view> source, xtext, ytext;
    // The views point into the row's own strings, which outlive the call because the table lives
    // to the end of the test.
    if (c.source) source = *c.source;
    if (c.xtext) xtext = *c.xtext;
    if (c.ytext) ytext = *c.ytext;
    X::Set_Axis_Label_State(c.space, source, xtext, ytext);
    // The space is stored even when it matches none of the known ones, as the "----" and "Q-space"
    // rows show.
    EXPECT_EQ(P::Store().xspace.trimmed(), c.space);
    EXPECT_EQ(W::State().X_Axis_Title.trimmed(), c.xtitle);
    EXPECT_EQ(W::State().Y_Axis_Title.trimmed(), c.ytitle);
    for (int k = 1; k <= 7; ++k) {
      if (k <= 5) {  // the change commands have no check mark here
        EXPECT_EQ(X::Xspace_Menu()(k).checked, c.menu.checked[k - 1]) << "command " << X::Xspace_Menu()(k).command;
      }
      if (k > 2) {
        EXPECT_EQ(X::Xspace_Menu()(k).enabled, c.menu.enabled[k - 1]) << "command " << X::Xspace_Menu()(k).command;
      }
    }
  }
}

}  // namespace
