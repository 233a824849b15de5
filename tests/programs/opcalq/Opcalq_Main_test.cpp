// The space-group calculator's window: groups from symbols and generators, settings, the operator grid and the listings.
#include "Opcalq_Main.hpp"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "Listing_Text.hpp"
#include "core/Opcalq_Listings.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit/kit_test_support.hpp"
#include "opcalq_test_support.hpp"
#include "programs/common/text_fit_support.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "support/listing_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace OM = Opcalq_Main;

namespace {

// The run the window would own, renewed where a case starts one.
Opcalq_Session::Session session;

using opcalq_test::Field;
using opcalq_test::Integer;
// The dialog is selected first because the call that sets the field names no dialog.
void Put(int field, const std::string& text) {
  K::WDialogSelect(OM::Main_Dialog);
  K::WDialogPutString(field, text);
}
std::vector<std::string> Lines() { return vxtest::SplitCrLf(Listing_Text::shown()); }

// Looked up at each call and not kept, since every test resets the kit and opens the window anew.
// The cast gives null if the field is no table.
QTableWidget* Grid() { return qobject_cast<QTableWidget*>(T::field_widget(OM::Main_Dialog, 1034)); }

// One row of the operator grid as the user sees it; editable tells a row with an operator from a
// blank filler row.
struct Row {
  std::string label, text;
  bool editable;
};
// A row without a header or a cell item reads as empty and not editable. The label keeps its
// leading blanks, so the first operator is labelled "  1".
std::vector<Row> Grid_Rows() {
  std::vector<Row> rows;
  QTableWidget* g = Grid();
  for (int r = 0; r < g->rowCount(); ++r) {
    QTableWidgetItem* h = g->verticalHeaderItem(r);
    QTableWidgetItem* c = g->item(r, 0);
    std::string text = c ? c->text().toStdString() : "";
    // Cuts the trailing blanks. For a text of blanks alone find_last_not_of gives npos, and npos +
    // 1 wraps to 0, so the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back({h ? h->text().toStdString() : "", text, c && (c->flags() & Qt::ItemIsEditable)});
  }
  return rows;
}
// Taken from the session and not from the grid, and as a set, so the order of the operators does
// not matter. A duplicate among the first d makes the set smaller and fails the comparison.
std::set<std::string> Operator_Set(int d) {
  std::set<std::string> s;
  for (int i = 1; i <= d; ++i) s.insert(session.group.Operator_Texts(i).trimmed());
  return s;
}

// Does what typing a symbol and pressing the button would, but calls the dispatch directly, so no
// event loop has to run.
void Go(const std::string& group) {
  Put(1008, group);
  OM::symmetry_tab_dispatch(session, 1009);
}

class OpcalqMainTest : public ::testing::Test {
 protected:
  // The session outlives the tests of this file, so its group is emptied here along with the
  // listing; otherwise a test would start from the group of the one before.
  void SetUp() override {
    T::reset();
    session.group = {};
    Listing_Text::start("");
    OM::open_main_window();
  }
  void TearDown() override { T::reset(); }
};

TEST_F(OpcalqMainTest, TheDialogStartsWithItsInitialTextsAndTheRadioChoiceBeforeAnyGroup) {
  EXPECT_EQ(Field(1043), "a,b,c ;  0,0,0");
  EXPECT_EQ(Field(1042), "Enter coordinates in this field");
  // Before any group: six blank read-only rows and the setting alone.
  K::WDialogPutRadioButton(1046);
  OM::show_space_group(session);
  const std::vector<Row> rows = Grid_Rows();
  ASSERT_EQ(rows.size(), 6u);
  for (const Row& r : rows) {
    EXPECT_EQ(r.label, "");
    EXPECT_EQ(r.text, "");
    EXPECT_FALSE(r.editable);
  }
  // With no group the heading is all there is; its exact text shows that no centring vectors are
  // listed.
  EXPECT_EQ(Listing_Text::shown(), "Setting: \r\n\r\n");
  // The listings of the empty group are empty; the orbit refuses the prompt text.
  OM::symmetry_tab_dispatch(session, 1002);
  EXPECT_EQ(Field(1036), "");
  OM::symmetry_tab_dispatch(session, 1006);
  EXPECT_EQ(Field(1036), "");
  OM::symmetry_tab_dispatch(session, 1040);
  EXPECT_EQ(T::last_box().text, "The coordinates in (x,y,z)-field are not correct!");
}

// Every label, button and one-line field shows its whole text at the window's size, whichever of the three
// centrosymmetry texts (the longest a field takes) the group has.
TEST_F(OpcalqMainTest, EveryTextOfTheWindowIsShownWhole) {
  QWidget* dialog = T::dialog_widget(OM::Main_Dialog);
  ASSERT_NE(dialog, nullptr);
  // Pending layout work is let through before the texts are measured, here and after each group.
  T::settle();
  EXPECT_EQ(text_fit::cut_texts(dialog), "") << "before a group";
  // One group for each kind: an inversion centre at the origin, a centre away from it (origin
  // choice 1 of F d -3 m), and no centre.
  for (const char* group : {"P 63/m m c", "F d -3 m:1", "P 21 21 21"}) {
    SCOPED_TRACE(group);
    Go(group);
    T::settle();
    EXPECT_EQ(text_fit::cut_texts(dialog), "") << Field(1028);
  }
}

TEST_F(OpcalqMainTest, GoShowsTheGroupAndTheSettingOfTheStandardText) {
  Go("P 21/c");
  EXPECT_EQ(T::boxes().size(), 0u);
  EXPECT_EQ(Integer(1023), 14);
  EXPECT_EQ(Field(1026), "P 21/c");
  EXPECT_EQ(Field(1027), "-P 2ybc");
  EXPECT_EQ(Field(1005), "Monoclinic");
  EXPECT_EQ(Field(1029), "2/m");
  EXPECT_EQ(Field(1031), "P");
  EXPECT_EQ(Integer(1024), 2);
  EXPECT_EQ(Integer(1025), 4);
  const std::vector<Row> rows = Grid_Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].label, "  1");
  EXPECT_EQ(rows[0].text, "x,y,z");
  // The four operators fill four rows and the grid is padded to six, so row four can be edited and
  // row five cannot.
  EXPECT_TRUE(rows[3].editable);
  EXPECT_FALSE(rows[4].editable);
  EXPECT_EQ(rows[4].label, "");
  EXPECT_EQ(Listing_Text::shown().substr(0, 9), "Setting: ");
  // A blank setting field is refilled with the standard text.
  Put(1043, "");
  // A number serves as well as a symbol; 225 must give F m -3 m.
  Go("225");
  EXPECT_EQ(Field(1043), "a,b,c;0,0,0");
  EXPECT_EQ(Field(1026), "F m -3 m");
  const std::vector<std::string> lines = Lines();
  // Two lines come before the three centring vectors of an F lattice.
  ASSERT_EQ(lines.size(), 5u);
  // The vector starts at column 35, after the numbered heading checked below. A set is used
  // because the order of the vectors is not part of the rule.
  const std::set<std::string> vectors{lines[2].substr(35), lines[3].substr(35), lines[4].substr(35)};
  EXPECT_EQ(vectors, (std::set<std::string>{"(0,1/2,1/2)", "(1/2,0,1/2)", "(1/2,1/2,0)"}));
  EXPECT_EQ(lines[2].substr(0, 35), "   Lattice centring vector #   1   ");
}

TEST_F(OpcalqMainTest, ARefusedGroupKeepsTheFormerOneWhole) {
  Go("P 21/c");
  const std::set<std::string> before = Operator_Set(4);
  const std::string listing = Field(1036);
  // An unknown symbol, a number past the last group 230, a text far longer than a symbol, and
  // nothing at all. The empty one must stay last, as its message is checked after the loop.
  for (const std::string& bad : {std::string("Q 99 zz"), std::string("231"), std::string(40, 'P'), std::string("")}) {
    const size_t boxes = T::boxes().size();
    Go(bad);
    // One box for each refusal, counted from the state before it, as the boxes add up over the
    // test.
    EXPECT_EQ(T::boxes().size(), boxes + 1) << bad;
    EXPECT_EQ(session.group.Number, 14) << bad;
    EXPECT_EQ(Operator_Set(4), before) << bad;
    EXPECT_EQ(Field(1036), listing) << bad;
  }
  EXPECT_EQ(T::last_box().text, "The symbol or the number of a group must be given");
}

TEST_F(OpcalqMainTest, RadioChoicesSelectTheOperatorRows) {
  // The grid has d operator rows, but never fewer than six rows in these cases: P m m m with its
  // reduced set has d = 4 and shows 6. Choice 1047 adds the inversion but not the centring, giving
  // 4 x 2 = 8 here and 24 x 2 = 48 for F m -3 m; 1032 gives all 192.
  struct Case {
    std::string group;
    int radio, rows, d;
  };
  // P m m m: reduced set 4, centric; P 2 2 2: reduced set 4, acentric; F m -3 m: 192 operators, 24 reduced.
  for (const Case& c : {Case{"P m m m", 1046, 6, 4}, Case{"P m m m", 1047, 8, 8}, Case{"P 2 2 2", 1047, 6, 4},
                        Case{"F m -3 m", 1032, 192, 192}, Case{"F m -3 m", 1047, 48, 48}}) {
    // Set before Go, because the grid is filled while the group is taken in.
    K::WDialogPutRadioButton(c.radio);
    Go(c.group);
    const std::vector<Row> rows = Grid_Rows();
    ASSERT_EQ(static_cast<int>(rows.size()), c.rows) << c.group << " " << c.radio;
    for (int i = 0; i < c.rows; ++i) {
      EXPECT_EQ(rows[i].editable, i < c.d) << c.group << " row " << i + 1;
      EXPECT_EQ(rows[i].label.empty(), i >= c.d) << c.group << " row " << i + 1;
    }
  }
  // Symbol Operators with the reduced set: d lines numbered from 1, no heading, no line end after the last.
  K::WDialogPutRadioButton(1046);
  Go("P m m m");
  OM::symmetry_tab_dispatch(session, 1006);
  const std::string s = Listing_Text::shown();
  EXPECT_NE(s.substr(s.size() - 2), "\r\n");
  const std::vector<std::string> lines = vxtest::SplitCrLf(s);
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // Six letters, a number four wide and the colon make the eleven characters compared.
    EXPECT_EQ(lines[i].substr(0, 11), vx::rt::sformat("(a,i4,a)", "SymmOp", i + 1, ":"));
    EXPECT_EQ(lines[i].substr(44, 8), "Symbol: ");
  }
  EXPECT_EQ(lines[0].substr(13, 5), "x,y,z");
}

TEST_F(OpcalqMainTest, SgFromGeneratorsBuildsTheGroupAndKeepsTheFormerAfterARefusal) {
  Put(1037, "");
  // Called directly here, as the dispatch used further on does not hand back the result to check.
  EXPECT_FALSE(OM::group_from_generators(session));
  EXPECT_EQ(T::last_box().text, "You need introduce generators separed by \";\" !");
  // The second text ends in a semicolon, which must not count as a further, empty generator.
  for (const std::string& text : {std::string("-x,-y,-z; x,-y,z+1/2"), std::string("-x,-y,-z; x,-y,z+1/2;")}) {
    // Emptied so that the second text cannot pass on the group left by the first.
    session.group = {};
    Put(1037, text);
    OM::symmetry_tab_dispatch(session, 1004);
    EXPECT_EQ(Integer(1023), 13) << text;
    EXPECT_EQ(Integer(1025), 4) << text;
    // The fourth operator is not given but must be generated: x,-y,z+1/2 followed by the inversion
    // is -x,y,-z-1/2, which brought back into the cell is -x,y,-z+1/2.
    EXPECT_EQ(Operator_Set(4), (std::set<std::string>{"x,y,z", "-x,y,-z+1/2", "-x,-y,-z", "x,-y,z+1/2"})) << text;
  }
  const std::set<std::string> before = Operator_Set(4);
  const size_t boxes = T::boxes().size();
  // The first generator is valid and the second lacks a component; the whole entry is refused, not
  // just that part.
  Put(1037, "x,y,z;x,y");
  OM::symmetry_tab_dispatch(session, 1004);
  EXPECT_EQ(T::boxes().size(), boxes + 1);
  EXPECT_EQ(Operator_Set(4), before);
  // A twofold axis along c is still group number 3, though the usual setting has the axis along b.
  Put(1037, "-x,-y,z");
  OM::symmetry_tab_dispatch(session, 1004);
  EXPECT_EQ(Integer(1023), 3);
  EXPECT_EQ(Integer(1025), 2);
}

TEST_F(OpcalqMainTest, ASettingMovesTheGroupAndAnUnreadableOneKeepsItsBuiltSetting) {
  // The new axes give x' = z, y' = x and z' = y. So the screw operator -x,y+1/2,-z+1/2 of the
  // standard setting turns into -x'+1/2,-y',z'+1/2, as the expected set has it.
  Put(1043, "c,a,b;0,0,0");
  Go("P 21/c");
  EXPECT_EQ(T::boxes().size(), 0u);
  // a' = c, b' = a, c' = b: the screw axis along c', the glide's translation along a'.
  EXPECT_EQ(Operator_Set(4), (std::set<std::string>{"x,y,z", "-x+1/2,-y,z+1/2", "-x,-y,-z", "x+1/2,y,-z+1/2"}));
  EXPECT_NE(Listing_Text::shown().find("Setting: a'=c, b'=a, c'=b"), std::string::npos) << Listing_Text::shown();
  // One text names two axes instead of three, the other has a zero denominator in its origin
  // shift. Either brings one box, and the group is still built, in its own setting.
  for (const std::string& bad : {std::string("a,b;0,0,0"), std::string("2a,b,c;1/0,0,0")}) {
    const size_t boxes = T::boxes().size();
    Put(1043, bad);
    Go("P 21/c");
    EXPECT_EQ(T::boxes().size(), boxes + 1) << bad;
    EXPECT_EQ(Operator_Set(4), (std::set<std::string>{"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}))
        << bad;
  }
}

TEST_F(OpcalqMainTest, WyckoffPositionsRunFromTheLastLetterDownToA) {
  Go("P m m m");
  OM::symmetry_tab_dispatch(session, 1002);
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Special Wyckoff Positions for P m m m");
  EXPECT_EQ(lines[1], "    Multp    Site           Representative Coordinates (centring translations excluded)");
  // P m m m: 26 positions, from z (multiplicity 4, not special... listed from the last stored) down to a.
  std::string letters;
  // The letter stands at index 14. Continuation lines are blank there and are passed over, so each
  // position adds one letter.
  for (size_t i = 2; i < lines.size(); ++i)
    if (lines[i].size() > 14 && lines[i][14] != ' ') letters += lines[i][14];
  std::string expected;
  // Built from the last position down: with 26 of them k = 26 gives 'z' and k = 1 gives 'a'.
  for (int k = session.group.Wyckoff.Orbit_Count; k >= 1; --k) expected += static_cast<char>('a' + k - 1);
  EXPECT_EQ(letters, expected);
  EXPECT_EQ(lines.back().substr(0, 8), "      1 ");
  EXPECT_EQ(lines.back().substr(14, 1), "a");
  EXPECT_EQ(lines.back().substr(29), "0,0,0");
  // A position of four texts: two lines, the second without multiplicity and letter, its text at column 30.
  Go("P 4/m m m");
  OM::symmetry_tab_dispatch(session, 1002);
  const std::vector<std::string> tetragonal = Lines();
  // The test needs just one such pair of lines somewhere in the listing, so it does not depend on
  // which position has it.
  bool two_lines = false;
  for (size_t i = 2; i + 1 < tetragonal.size(); ++i)
    if (tetragonal[i].substr(4, 3) == "  4" && tetragonal[i + 1].substr(0, 29) == std::string(29, ' ') &&
        tetragonal[i + 1].size() > 29 && tetragonal[i].size() > 69)
      two_lines = true;
  EXPECT_TRUE(two_lines);
}

TEST_F(OpcalqMainTest, TheOrbitTakesTheFirstThreeNumbers) {
  Go("P 21/c");
  Put(1042, "0.1 0.2");
  // The first entry has two numbers and is refused; the next has four, and the fourth is ignored.
  const size_t boxes = T::boxes().size();
  OM::symmetry_tab_dispatch(session, 1040);
  EXPECT_EQ(T::boxes().size(), boxes + 1);
  EXPECT_EQ(T::last_box().text, "The coordinates in (x,y,z)-field are not correct!");
  Put(1042, "0.1 0.2 0.3 7");
  OM::symmetry_tab_dispatch(session, 1040);
  const std::vector<std::string> lines = Lines();
  // Three heading lines and then one for each of the four equivalent positions.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "  Equivalent positions of the atom provided in Orbit of an Atom");
  EXPECT_EQ(lines[1], "  " + std::string(61, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "  1:   0.100000  0.200000  0.300000");
  // The special position 0,0,0 has two.
  Put(1042, "0 0 0");
  OM::symmetry_tab_dispatch(session, 1040);
  // The origin lies on an inversion centre, which halves the four positions: three heading lines
  // and two more.
  EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(OpcalqMainTest, ExtinctionsListTheLibrarysLines) {
  Go("P 21/c");
  OM::symmetry_tab_dispatch(session, 1039);
  const std::string s = Listing_Text::shown();
  EXPECT_FALSE(s.empty());
  // The glide c and the screw 21 along b, with no centring condition.
  EXPECT_NE(s.find("(  h  0  l)     l=2n"), std::string::npos) << s;
  EXPECT_NE(s.find("(0 k 0)      k=2n"), std::string::npos) << s;
  EXPECT_NE(s.find("no general reflection condition"), std::string::npos) << s;
}

TEST_F(OpcalqMainTest, MetricsDataReportsABlankCellAndListsAGivenOne) {
  // Angles without lengths are not enough: a blank length field is refused, and the listing stays
  // empty.
  Put(1045, "");
  Put(1048, "90 90 90");
  OM::symmetry_tab_dispatch(session, 1051);
  EXPECT_EQ(T::last_box().text, "The unit cell parameters must be given");
  EXPECT_EQ(Field(1036), "");
  Put(1045, "5 6 7");
  // Counted, because last_box would still return the box of the refusal above.
  const size_t boxes = T::boxes().size();
  OM::symmetry_tab_dispatch(session, 1051);
  EXPECT_EQ(T::boxes().size(), boxes);
  EXPECT_NE(Listing_Text::shown().find("210"), std::string::npos) << Listing_Text::shown();  // the volume
}

// A message as the window would send it. Buttons need the first value alone; a change of field
// carries two, which agree when the choice was made in that field.
K::Win_Message Dialog_Message(int value1, int value2 = 0) {
  K::Win_Message m;
  m.win = OM::Main_Dialog;
  m.dialog = true;
  m.value1 = value1;
  m.value2 = value2;
  return m;
}

// Runs the window's real loop, where the tests above call the dispatch themselves.
TEST(OpcalqLoop, ButtonsGoToTheDispatchAndARadioChangeRefreshesTheGrid) {
  T::reset();
  // Filled by the steps while the loop runs and checked after it has returned. The -1 is no group
  // number, so a step that was skipped shows.
  struct Seen {
    int number = -1;
    size_t rows_full = 0, rows_after_other = 0, rows_reduced = 0;
  } seen;
  // Each step looks once the loop has handled the former ones.
  kit_test::steps_when_idle({[] {
                               Put(1008, "P m m m");
                               // The message is handled after this step has ended, so its effect
                               // is read at the start of the next one.
                               T::inject(K::PushButton, Dialog_Message(1009));
                             },
                             [&seen] {
                               seen.number = Integer(1023);
                               seen.rows_full = Grid_Rows().size();
                               // A change of another field, or one whose two fields differ, is no radio choice.
                               K::WDialogPutRadioButton(1046);
                               T::inject(K::FieldChanged, Dialog_Message(1008, 1008));
                               // The radio button already stands at 1046, yet neither message may
                               // refill the grid: it must keep the 8 rows of the former choice.
                               T::inject(K::FieldChanged, Dialog_Message(1046, 1047));
                             },
                             [&seen] {
                               seen.rows_after_other = Grid_Rows().size();
                               // Now both values name the radio field, so the grid is refilled
                               // with the reduced set of 4, padded to 6 rows.
                               T::inject(K::FieldChanged, Dialog_Message(1046, 1046));
                             },
                             [&seen] {
                               seen.rows_reduced = Grid_Rows().size();
                               // Ends the loop; without it opcalq_main would not return to the
                               // checks.
                               T::inject(K::CloseRequest, K::Win_Message{});
                             }});
  // It takes no session, so the steps read their results from the window's fields and not from
  // this file's session.
  OM::opcalq_main();
  EXPECT_EQ(seen.number, 47);
  EXPECT_EQ(seen.rows_full, 8u);
  EXPECT_EQ(seen.rows_after_other, 8u);
  EXPECT_EQ(seen.rows_reduced, 6u);
  T::reset();
}

}  // namespace
