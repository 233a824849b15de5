// The scene file read and written without a display: the format's cases as tiny files, the reset of a read, files
// that cannot be opened or do not hold what they should, the writer's lines byte for byte and round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "programs/strucvue/core/scene_lists_support.hpp"
#include "rt/units.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Magnetic_Moments.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "scene/Scene_Reader.hpp"
#include "scene/Scene_Writer.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene.
Scene_Model::Scene scene;
}  // namespace

namespace {

namespace BX = Scene_Box;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SG = Scene_Polyhedra_Groups;
namespace SM = Scene_Model;
namespace SR = Scene_Reader;
namespace SW = Scene_Writer;
using Q = Strucvue_Orientation::Quaternion;
using V3 = vx::rt::V3<float>;

std::string fixture(const std::string& name) { return VX_TEST_DATA_DIR "/programs/strucvue/scene/" + name; }

const SM::Scene_Atom& atom(int n) {
  const SM::Scene_Atom* a = scene.atoms.head;
  for (int k = 1; k < n; ++k) a = a->next;
  return *a;
}
const SM::Bond_Group& bond(int n) {
  const SM::Bond_Group* g = scene.bonds.head;
  for (int k = 1; k < n; ++k) g = g->next;
  return *g;
}
std::string group_symbol() { return scene.space_group->HM_Symbol.trimmed(); }
void expect_box(const SM::Box& want) {
  ASSERT_TRUE(scene.box);
  for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ((*scene.box)(k), want(k)) << k;
}
void expect_quaternion(const Q& q, const Q& want) {
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(q(k), want(k), 1e-4) << k;
}

std::string model_summary_of_box() {
  std::ostringstream s;
  for (int k = 1; k <= 6; ++k) s << (*scene.box)(k) << ' ';
  return s.str();
}
std::size_t sphere_count() {
  std::vector<V3> out;
  std::size_t n = 0;
  for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    SA::sphere_placements(scene, *a, out);
    n += out.size();
  }
  return n;
}
std::size_t arrow_count() {
  std::size_t n = 0;
  for (const SM::Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) {
    n += Scene_Moments::arrow_placements(scene, *a).size();
  }
  return n;
}

class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The magnetic atoms and symmetry a case read would be written into the next case's file.
    SR::reset_after_open(scene, true);
    scene_lists_test::clear_scene(scene);
    scene.write_error = false;
    dir_ = std::filesystem::temp_directory_path() /
           ("strucvue_scene_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    scene_lists_test::clear_scene(scene);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string write_text(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  static std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

TEST_F(SceneFile, EmptyFileGivesNoListsP1AndTheDefaultBoxButKeepsTheCell) {
  SR::read_scene_file(scene, fixture("cell_multiple.svz"));
  SR::read_scene_file(scene, fixture("atom_colour_radius_hidden.svz"));
  SR::read_scene_file(scene, fixture("empty.svz"));
  EXPECT_EQ(scene.atoms.head, nullptr);
  EXPECT_EQ(scene.bonds.head, nullptr);
  EXPECT_EQ(scene.polyhedra.head, nullptr);
  EXPECT_EQ(group_symbol(), "P 1");
  expect_box(SM::Default_Box);
  ASSERT_TRUE(scene.cell);
  EXPECT_FLOAT_EQ(scene.cell->lengths(1), 5.0f);
  EXPECT_TRUE(scene.cell->multiple);
}

TEST_F(SceneFile, GeneralInputFileGivesItsCellGroupAndAtom) {
  SR::read_scene_file(scene, fixture("silicon_input.qvl"));
  ASSERT_TRUE(scene.cell);
  EXPECT_FLOAT_EQ(scene.cell->lengths(3), 5.4f);
  EXPECT_EQ(group_symbol(), "F m -3 m");
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).label.trimmed(), "Si1");
  EXPECT_EQ(atom(1).symbol.view(), "Si");
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(atom(1).position(k), 0.125f);
  EXPECT_FLOAT_EQ(atom(1).reserved, 0.5f);
}

TEST_F(SceneFile, AtomLines) {
  SR::read_scene_file(scene, fixture("parentheses_in_coordinates.svz"));
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_NEAR(atom(1).position(1), 0.2512f, 1e-6);
  EXPECT_NEAR(atom(1).position(2), 0.1f, 1e-6);
  EXPECT_FLOAT_EQ(atom(1).position(3), 0.75f);

  SR::read_scene_file(scene, fixture("atom_colour_radius_hidden.svz"));
  ASSERT_EQ(SA::atom_count(scene), 2);
  EXPECT_TRUE(atom(1).hidden);
  EXPECT_FALSE(atom(1).colour_from_table);
  EXPECT_FLOAT_EQ(atom(1).radius, 1.2f);
  EXPECT_EQ(atom(1).colour, (SM::Colour{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(atom(2).hidden);
  EXPECT_TRUE(atom(2).colour_from_table);
  EXPECT_FLOAT_EQ(atom(2).radius, Element_Defaults::element_radius("Fe"));
  EXPECT_EQ(atom(2).colour, Element_Defaults::element_colour("Fe"));

  SR::read_scene_file(scene, fixture("comments_and_trailing_nodisplay.svz"));
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).label.trimmed(), "Fe3");
  EXPECT_TRUE(atom(1).hidden);

  SR::read_scene_file(scene, fixture("matom_outside_block.svz"));
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).label.trimmed(), "Mn1");

  // Inside the magnetic block an ATOM line is no atom; after it, it is again.
  SR::read_scene_file(scene, fixture("atom_inside_magnetic_block.svz"));
  ASSERT_EQ(SA::atom_count(scene), 2);
  EXPECT_EQ(atom(2).label.trimmed(), "Fe3");

  // ATOM standing further on in a line (a title, a remark) names no atom, and the line is passed over.
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("titled.svz", "TITLE Atoms of rutile\nATOM Ti1 Ti 0 0 0\n"
                                                                   "CELL 4.6 4.6 3 90 90 90 ! ATOMS below\n")).read);
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).label.trimmed(), "Ti1");
}

// A TITLE line is text, however its words read: the title that speaks of polyhedra, a box and a cell asks for none of
// them, a second TITLE line neither, and a scene saved, opened and saved again is the same file, its title and all.
TEST_F(SceneFile, NoWordOfATitleLineIsACommand) {
  const std::string file = write_text("titled.svz", "TITLE FeO with a polyhedra rule, BOX 0 2 and CELL 9 9 9 90 90 90\n"
                                                    "CELL 4.3 4.3 4.3 90 90 90\nSPGR F m -3 m\n"
                                                    "TITLE ATOM X1 Fe 0.1 0.1 0.1 COLOR 1 0 0 1\n"
                                                    "ATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0.5 0.5\n");
  ASSERT_TRUE(SR::read_scene_file(scene, file).read);
  EXPECT_EQ(scene.title, "FeO with a polyhedra rule, BOX 0 2 and CELL 9 9 9 90 90 90");
  EXPECT_EQ(scene.polyhedra.head, nullptr) << "a POLY rule from the title";
  EXPECT_EQ(SA::atom_count(scene), 2);
  expect_box(SM::Default_Box);
  ASSERT_TRUE(scene.cell.has_value());
  EXPECT_FLOAT_EQ(scene.cell->lengths(1), 4.3f);
  SW::write_scene_file(scene, path("first.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(SR::read_scene_file(scene, path("first.svz")).read);
  SW::write_scene_file(scene, path("second.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(SR::read_scene_file(scene, path("second.svz")).read);
  SW::write_scene_file(scene, path("third.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  const std::string first = slurp(path("first.svz"));
  EXPECT_EQ(first.find("\nPOLY"), std::string::npos) << first;
  EXPECT_NE(first.find("\nTITLE FeO with a polyhedra rule, BOX 0 2 and CELL 9 9 9 90 90 90\n"), std::string::npos)
      << first;
  EXPECT_EQ(slurp(path("second.svz")), first);
  EXPECT_EQ(slurp(path("third.svz")), first);
}

// A file that is no scene is not shown as an empty one without a word: the read names the file, the first line that
// shows it and what is wrong there, in the form of a file that cannot be opened, and leaves the scene as an empty
// file does (no atoms, P 1), whatever scene was shown before.
TEST_F(SceneFile, FileThatIsNoSceneNamesItsLineAndWhy) {
  std::string random;
  std::mt19937 bytes(175);
  for (int k = 0; k < 3000; ++k) random += static_cast<char>(bytes() & 0xff);
  struct Case {
    std::string text, why;
  };
  const std::vector<Case> cases = {
      {random, "line 1 holds bytes that are no text"},
      {"TITLE text\n\nATOM O1 O 0 0 0\nATOM O2 O 0.5 0.5" + std::string(1, '\0') + " 0.5\n",
       "line 4 holds bytes that are no text"},
      {"TITLE not a scene\nCELL 4 4 4 90 90 90\nSPACEG Q 9/z\nATOM Fe1 Fe 0.1 x 0.3\n",
       "line 3, the space group \"Q 9/z\" is not known"},
      {"! a scene with a typing fault\nSPGR P m -3 m\nATOM Ti1 Ti 0.5 0.5 0.5\natom O1 O 0.5 0.5 O.0\n",
       "line 4, the coordinate \"O.0\" of atom O1 is not a number"},
      {"ATOM Fe1 Fe 0.1 0.2\n", "line 1, atom Fe1 has fewer than three coordinates"},
      {"CELL 4 4 4 90 90 90\n  ATOM\n", "line 2, an ATOM line names no atom"},
      {"GENR x,y,z\nGENR -x,q,z\nATOM Fe1 Fe 0 0 0\n", "line 1, its generators give no space group"},
      {"SYMM x,y,z\nSYMM x,y\n", "line 1, its operators give no space group"},
      // Numbers that read but are no value of their item: a cell no crystal has, a radius, a colour or a
      // distance beyond a float or out of its range, a view that is no turn.
      {"TITLE big\nCELL 1e39 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n",
       "line 2, the cell \"1e39 5 5 90 90 90\" is no cell: a 1e39 is not a length of a cell: it is a positive number"},
      {"CELL 5 0 5 90 90 90\n",
       "line 1, the cell \"5 0 5 90 90 90\" is no cell: b 0 is not a length of a cell: it is a positive number"},
      {"CELL 5 5 -4.3 90 90 90\n",
       "line 1, the cell \"5 5 -4.3 90 90 90\" is no cell: c -4.3 is not a length of a cell: it is a positive number"},
      {"CELL 5 5 5 NaN 90 90\n", "line 1, the cell \"5 5 5 NaN 90 90\" is no cell: alpha NaN is not an angle of a cell: it "
                                 "lies between 0 and 180 degrees"},
      {"CELL 5 5 5 90 2.0E2 90\n", "line 1, the cell \"5 5 5 90 2.0E2 90\" is no cell: beta 2.0E2 is not an angle of a "
                                   "cell: it lies between 0 and 180 degrees"},
      {"CELL 5 5 5 150 150 150\n", "line 1, the cell \"5 5 5 150 150 150\" is no cell: the cell 5 5 5 150 150 150 is no "
                                   "cell a crystal can have: its angles close no cell of finite volume"},
      {"ATOM Fe1 Fe 0 0 0 RADIUS 1e39\n", "line 1, the radius \"1e39\" is not a finite value of 0 or more"},
      {"ATOM Fe1 Fe 0 0 0 RADIUS -1\n", "line 1, the radius \"-1\" is not a finite value of 0 or more"},
      {"ATOM Fe1 Fe 0 0 0 COLOR 1 0 1e39 1\n", "line 1, the colour \"1 0 1e39 1\" is not four values from 0 to 1"},
      {"ATOM Fe1 Fe 0 0 0\nCONN Fe Fe 0 1e39\n",
       "line 2, the distances \"Fe Fe 0 1e39\" of CONN are not finite lengths of 0 or more"},
      {"ATOM Fe1 Fe 0 0 0\nBOND Fe1 Fe1 nan 2\n",
       "line 2, the distances \"Fe1 Fe1 nan 2\" of BOND are not finite lengths of 0 or more"},
      {"ATOM Fe1 Fe 0 0 0\nPOLY Fe1 EDGECOL 0 2 0\n", "line 2, the edge colour \"0 2 0\" is not three values from 0 to 1"},
      {"ROTAX 1e39 0 0 1\n", "line 1, the view ROTAX \"1e39 0 0 1\" holds a value that is not finite"},
      {"ATOM Fe1 Fe 0 0 0\nBOX 0 1e39 0 1 0 1\n", "line 2, the box \"0 1e39 0 1 0 1\" holds a value that is not finite"},
      {"BOX 0 1 nan 1 0 1\n", "line 1, the box \"0 1 nan 1 0 1\" holds a value that is not finite"},
      {"MATOM Fe1 Fe 0 x 0\n", "line 1, the coordinate \"x\" of atom Fe1 is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(SR::read_scene_file(scene, fixture("genr_block_then_atom.svz")).read);
    ASSERT_EQ(SA::atom_count(scene), 1);
    const std::string file = write_text("no_scene.svz", c.text);
    const SR::Read_Outcome outcome = SR::read_scene_file(scene, file);
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.message, "The scene file " + file + " cannot be read: " + c.why);
    EXPECT_EQ(SA::atom_count(scene), 0);
    EXPECT_EQ(SB::group_count(scene), 0);
    EXPECT_EQ(group_symbol(), "P 1");
    EXPECT_FALSE(ORVL_Crystallographic_Symmetry::Symmetry_Error) << "the library's error state is left clear";
  }
  // The fixture's first line gives a y that is no number.
  const SR::Read_Outcome unread = SR::read_scene_file(scene, fixture("atom_values_unread.svz"));
  EXPECT_EQ(unread.message, "The scene file " + fixture("atom_values_unread.svz") +
                                " cannot be read: line 1, the coordinate \"x\" of atom Fe1 is not a number");
  // Text files of other systems read: carriage returns, tabs and the old end-of-file mark.
  EXPECT_TRUE(SR::read_scene_file(scene, write_text("dos.svz", "SPGR P 1\r\nATOM\tFe1\tFe\t0\t0\t0\r\n\x1a")).read);
  EXPECT_EQ(SA::atom_count(scene), 1);
}

// Every number of the magnetic block is a value of its item, or the file is no scene, named by its line and the
// values as written: nothing of it is shown, the magnetic atoms and the symmetry stored for them included.
TEST_F(SceneFile, MagneticBlockValueThatIsNoValueMakesTheFileNoScene) {
  const std::string head = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n";
  const std::string term = "SKP 1 1 1 0 0 0 0 0 0\n";
  struct Case {
    std::string text, why;
  };
  const std::vector<Case> cases = {
      {head + "MATOM Fe1 Fe 0 0 0 SCALE 1e39\n" + term + "}\n",
       "line 7, the scale \"1e39\" is not a finite value of 0 or more"},
      {head + "MATOM Fe1 Fe 0 0 0 SCALE -2\n" + term + "}\n",
       "line 7, the scale \"-2\" is not a finite value of 0 or more"},
      {head + "SCALE nan\nMATOM Fe1 Fe 0 0 0\n" + term + "}\n", "line 7, the scale \"nan\" is not a finite value of 0 or more"},
      {"{\nK 0 nan 0\n", "line 2, the propagation vector of K \"0 nan 0\" is not three finite values"},
      {"{\nK 0 0 x\nK 0 0 0\n", "line 2, the propagation vector of K \"0 0 x\" is not three finite values"},
      {"{\nK 0 0 0\nK 0 1e39 0\n", "line 3, the propagation vector of K \"0 1e39 0\" is not three finite values"},
      {"{\nKVECT 1e39 0 0\n", "line 2, the propagation vector of KVECT \"1e39 0 0\" is not three finite values"},
      {head + "MATOM Fe1 Fe 0 1e39 0\n" + term, "line 7, the coordinate \"1e39\" of atom Fe1 is not a number"},
      {head + "MATOM Fe1 Fe 0 y 0\n" + term, "line 7, the coordinate \"y\" of atom Fe1 is not a number"},
      {head + "MATOM Fe1 Fe 0 0\n" + term, "line 7, atom Fe1 has fewer than three coordinates"},
      {head + "MATOM Fe1 Fe 0 0 0\nSKP 1 1 nan 0 0 0 0 0 0\n",
       "line 8, the term of SKP \"1 1 nan 0 0 0 0 0 0\" is not two indices and seven finite values"},
      {head + "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 q 0 0 0\n",
       "line 8, the term of SKP \"1 1 1 0 0 q 0 0 0\" is not two indices and seven finite values"},
      {head + "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0\n", "line 8, the term of SKP \"1 1 1 0 0\" is not two indices and seven finite values"},
      {head + "MATOM Fe1 Fe 0 0 0\nSKP 1e39 1 1 0 0 0 0 0 0\n",
       "line 8, the term of SKP \"1e39 1 1 0 0 0 0 0 0\" is not two indices and seven finite values"},
      {head + "MATOM Fe1 Fe 0 0 0\n" + term + "SKP 1 1 0 1 0 0 0 0 1e39\n}\n",
       "line 9, the term of SKP \"1 1 0 1 0 0 0 0 1e39\" is not two indices and seven finite values"},
      {head + "MATOM Fe1 Fe 0 0 0\n" + term + "SKP 1 1 0 1 0 0 0 0 0 COLOR 0 2 0 1\n}\n",
       "line 9, the colour \"0 2 0 1\" is not four values from 0 to 1"},
      {head + "MATOM Fe1 Fe 0 0 0 EDGE EDGECOL 0 nan 0\n" + term, "line 7, the edge colour \"0 nan 0\" is not three values from 0 to 1"},
      {head + "MATOM Fe1 Fe 0 0 0 ENVELOP ENVELOPCOL 0.1 0.2 1.5 1\n" + term,
       "line 7, the envelope colour \"0.1 0.2 1.5 1\" is not four values from 0 to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(SR::read_scene_file(scene, fixture("lattice_minus_p_doubles_operators.svz")).read);
    ASSERT_EQ(Scene_Magnetic::magnetic_atom_count(scene), 1);
    const std::string file = write_text("bad_block.svz", c.text);
    const SR::Read_Outcome outcome = SR::read_scene_file(scene, file);
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.message, "The scene file " + file + " cannot be read: " + c.why);
    EXPECT_EQ(SA::atom_count(scene), 0);
    EXPECT_EQ(Scene_Magnetic::magnetic_atom_count(scene), 0);
    EXPECT_TRUE(scene.magnetic_symmetry.mag_symm_texts.empty());
  }
  // The bounds themselves are values: a scale of 0 and colours of 0 and 1 read.
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("edge_values.svz",
                                                    head + "MATOM Fe1 Fe 0 0 0 SCALE 0 ENVELOP ENVELOPCOL 0 0 1 1 EDGE "
                                                           "EDGECOL 1 1 1\n" + term + "}\n")).read);
  EXPECT_EQ(Scene_Magnetic::magnetic_atom_count(scene), 1);
}

TEST_F(SceneFile, CellLines) {
  // "Title Unit cell of quartz" holds CELL as a word of its text: no cell.
  SR::read_scene_file(scene, fixture("title_holds_cell.svz"));
  EXPECT_FALSE(scene.cell);
  EXPECT_EQ(SA::atom_count(scene), 1);
  SR::read_scene_file(scene, fixture("title_then_cell.svz"));
  EXPECT_EQ(scene.cell->lengths, (V3{4.9f, 4.9f, 5.4f}));
  EXPECT_FLOAT_EQ(scene.cell->angles(3), 120.0f);
  EXPECT_FLOAT_EQ(scene.reader_cell.Lengths(1), 4.9f);
  SR::read_scene_file(scene, fixture("cell_multiple.svz"));
  EXPECT_TRUE(scene.cell->multiple);
  EXPECT_FALSE(scene.cell->hidden);
  SR::read_scene_file(scene, fixture("cell_values_unread.svz"));
  EXPECT_EQ(scene.cell->lengths, (V3{10.0f, 10.0f, 10.0f}));
}

TEST_F(SceneFile, BoxLines) {
  SR::read_scene_file(scene, fixture("box_set.svz"));
  expect_box(SM::Box{0.0f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f});
  SR::read_scene_file(scene, fixture("box_short_resets.svz"));
  expect_box(SM::Default_Box);
}

// Every copy of the scene is placed cell by cell: a box of more cells than the bound is refused before anything is
// placed in it, naming the file and the count; the scene is left empty, as after an empty file.
TEST_F(SceneFile, BoxOfTooManyCellsIsRefusedWithItsCount) {
  struct Case {
    const char* text;
    const char* count;
  };
  const Case cases[] = {
      {"CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\nBOX 0 1000 0 1000 0 1000\nATOM O1 O 0.5 0 0\n", "1.003e+09"},
      {"BOX -1e30 1e30 0 1 0 1\nATOM Fe1 Fe 0 0 0\n", "8e+30"},
      {"BOX 0 1 0 1 -5e4 5e4\n", "400004"},
      {"MOLECULE\nATOM C1 C 0 0 0\nATOM C2 C 1e7 1e7 1e7\n", "1e+21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = write_text("large.svz", c.text);
    const SR::Read_Outcome outcome = SR::read_scene_file(scene, file);
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.message,
              "The scene file " + file + " asks for a box of " + c.count + " cells, more than 100000: not read");
    EXPECT_EQ(SA::atom_count(scene), 0);
    expect_box(SM::Default_Box);
  }
  // The largest box allowed reads.
  EXPECT_TRUE(SR::read_scene_file(scene, write_text("edge.svz", "BOX 0 99.5 0 99 0 9\nATOM Fe1 Fe 0 0 0\n")).read);
  EXPECT_EQ(SA::atom_count(scene), 1);
}

// Limits in reverse order mean the range between them: the scene reads as with the pair the right way round.
TEST_F(SceneFile, ReversedBoxReadsAsTheRangeItSpans) {
  const std::string magnetic = "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n{\nK 0 0 0\n1 x,y,z,+1 mx,my,mz\n"
                               "MATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("forward.svz", "BOX 0 1 0 2 0 1\n" + magnetic)).read);
  const std::string forward = model_summary_of_box();
  const std::size_t spheres = sphere_count(), arrows = arrow_count();
  EXPECT_GT(arrows, 0u);
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("reversed.svz", "BOX 1 0 2 0 1 0\n" + magnetic)).read);
  expect_box(SM::Box{0.0f, 1.0f, 0.0f, 2.0f, 0.0f, 1.0f});
  EXPECT_EQ(model_summary_of_box(), forward);
  EXPECT_EQ(sphere_count(), spheres);
  EXPECT_EQ(arrow_count(), arrows);
  // A box typed in reverse (the dialog keeps it as typed) places nothing and never stops the program.
  BX::set_scene_box(scene, 1.0f, 0.0f, 2.0f, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(arrow_count(), 0u);
  EXPECT_EQ(sphere_count(), 0u);
}

// A box typed far larger than a file may give still places a bounded number of spheres per atom.
TEST_F(SceneFile, SpherePlacementsStopAtTheirBound) {
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("one.svz", "SPGR F m -3 m\nATOM Fe1 Fe 0 0 0\n")).read);
  BX::set_scene_box(scene, -100.0f, 100.0f, -100.0f, 100.0f, -100.0f, 100.0f);
  std::vector<V3> out;
  SA::sphere_placements(scene, atom(1), out);
  EXPECT_EQ(static_cast<long>(out.size()), SA::Max_Sphere_Placements);
}

TEST_F(SceneFile, BondAndPolyhedraLines) {
  SR::read_scene_file(scene, fixture("bond_radius_factors.svz"));
  ASSERT_EQ(SB::group_count(scene), 2);
  EXPECT_FLOAT_EQ(bond(1).radius, 1.0f);
  EXPECT_FLOAT_EQ(bond(2).radius, 0.5f);
  EXPECT_FALSE(bond(1).by_species);
  EXPECT_FLOAT_EQ(scene.largest_bond_distance, 1.9f);

  SR::read_scene_file(scene, fixture("poly_edge_width_in_force.svz"));
  ASSERT_EQ(SG::group_count(scene), 1);
  EXPECT_FLOAT_EQ(scene.polyhedra.head->polyhedra(1).edge_width, 1.2f);
  EXPECT_FALSE(scene.polyhedra.head->polyhedra(1).edges);

  SR::read_scene_file(scene, fixture("conn_raises_largest_distance.svz"));
  EXPECT_FLOAT_EQ(scene.largest_bond_distance, 2.4f);
  ASSERT_EQ(SB::group_count(scene), 2);
  EXPECT_TRUE(bond(1).by_species);
  EXPECT_EQ(bond(1).first_name.trimmed(), "Fe");
  SR::read_scene_file(scene, fixture("bond_keeps_largest_distance.svz"));
  EXPECT_FLOAT_EQ(scene.largest_bond_distance, 1.9f);
}

TEST_F(SceneFile, SymmetryLines) {
  SR::read_scene_file(scene, fixture("spaceg_before_genr.svz"));
  EXPECT_EQ(group_symbol(), "P 21/c");
  SR::read_scene_file(scene, fixture("genr_before_spaceg.svz"));
  EXPECT_EQ(group_symbol(), "P 21/c");
  // The generator block ends at the first line without GENR, which is read as its own item.
  SR::read_scene_file(scene, fixture("genr_block_then_atom.svz"));
  EXPECT_EQ(scene.space_group->Multiplicity, 4);
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).multiplicity, 4);
  SR::read_scene_file(scene, fixture("crystal_symm_block.svz"));
  EXPECT_EQ(scene.space_group->Multiplicity, 2);
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).multiplicity, 2);
}

TEST_F(SceneFile, ViewItemsOnlyWithAnOrientation) {
  struct Case {
    const char* file;
    Q want;
  };
  const float h = std::sqrt(0.5f);
  const std::vector<Case> cases = {
      {"view_along_z.svz", Q{1.0f, 0.0f, 0.0f, 0.0f}},     {"view_along_x.svz", Q{h, 0.0f, h, 0.0f}},
      {"rotax_about_z.svz", Q{h, 0.0f, 0.0f, h}},           {"rotxyz_about_z.svz", Q{h, 0.0f, 0.0f, h}},
      {"spherical_holds_spher.svz", Q{h, 0.0f, 0.0f, h}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Q q{0.5f, 0.5f, 0.5f, 0.5f};
    SR::read_scene_file(scene, fixture(c.file), &q);
    expect_quaternion(q, c.want);
    Q kept{0.5f, 0.5f, 0.5f, 0.5f};
    SR::read_scene_file(scene, fixture(c.file), nullptr);
    SR::read_scene_file(scene, fixture(c.file), nullptr, true);
    expect_quaternion(kept, Q{0.5f, 0.5f, 0.5f, 0.5f});
  }
  // Looking along -z is a half turn, never a quaternion of length 0.
  Q q{1.0f, 0.0f, 0.0f, 0.0f};
  SR::read_scene_file(scene, write_text("down.svz", "VIEW 0 0 -1\n"), &q);
  expect_quaternion(q, Q{0.0f, 1.0f, 0.0f, 0.0f});
}

TEST_F(SceneFile, MoleculeSetsTheBoxFromTheAtoms) {
  SR::read_scene_file(scene, fixture("molecule_three_atoms.svz"));
  EXPECT_TRUE(scene.molecule_mode);
  expect_box(SM::Box{0.0f, 1.5f, 0.0f, 2.0f, 0.0f, 0.0f});
  SR::read_scene_file(scene, fixture("molecule_no_atoms.svz"));
  expect_box(SM::Box{2.0f, -2.0f, 2.0f, -2.0f, 2.0f, -2.0f});
  SR::read_scene_file(scene, fixture("empty.svz"));
  EXPECT_FALSE(scene.molecule_mode);
}

TEST_F(SceneFile, ArrowDisplacementAlsoFromAComment) {
  scene.arrow_start = SM::Arrow_Centred;
  SR::read_scene_file(scene, fixture("arrow_disp_in_comment.svz"));
  EXPECT_FLOAT_EQ(scene.arrow_start, SM::Arrow_From_Atom);
  SR::read_scene_file(scene, fixture("empty.svz"));
  EXPECT_FLOAT_EQ(scene.arrow_start, SM::Arrow_Centred);
}

TEST_F(SceneFile, FileThatCannotBeOpenedLeavesTheWholeScene) {
  SR::read_scene_file(scene, fixture("genr_block_then_atom.svz"));
  scene.arrow_start = SM::Arrow_From_Atom;
  scene.largest_bond_distance = 2.5f;
  scene.molecule_mode = true;
  Q q{0.5f, 0.5f, 0.5f, 0.5f};
  for (bool continuous : {false, true}) {
    const SR::Read_Outcome missing = SR::read_scene_file(scene, path("not there.svz"), &q, continuous);
    EXPECT_FALSE(missing.read);
    EXPECT_EQ(missing.message, "The scene file " + path("not there.svz") + " cannot be read: no such file");
    const SR::Read_Outcome folder = SR::read_scene_file(scene, dir_.string(), &q, continuous);
    EXPECT_FALSE(folder.read);
    EXPECT_EQ(folder.message, "The scene file " + dir_.string() + " cannot be read: it is a folder");
  }
  const std::string closed = write_text("closed.svz", "ATOM O1 O 0 0 0\n");
  std::filesystem::permissions(closed, std::filesystem::perms::none);
  if (!std::ifstream(closed)) {  // root reads anything
    const SR::Read_Outcome unreadable = SR::read_scene_file(scene, closed, &q);
    EXPECT_FALSE(unreadable.read);
    EXPECT_EQ(unreadable.message.rfind("The scene file " + closed + " cannot be read: ", 0), 0u) << unreadable.message;
    EXPECT_GT(unreadable.message.size(), ("The scene file " + closed + " cannot be read: ").size());
  }
  std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
  EXPECT_EQ(scene.space_group->Multiplicity, 4);
  EXPECT_EQ(SA::atom_count(scene), 1);
  EXPECT_FLOAT_EQ(scene.arrow_start, SM::Arrow_From_Atom);
  EXPECT_FLOAT_EQ(scene.largest_bond_distance, 2.5f);
  EXPECT_TRUE(scene.molecule_mode);
  expect_quaternion(q, Q{0.5f, 0.5f, 0.5f, 0.5f});
}

TEST_F(SceneFile, BadInputReadsWithoutHarm) {
  std::string binary;
  for (int k = 0; k < 4096; ++k) binary += static_cast<char>((k * 37 + 11) % 256);
  std::string long_line = "ATOM Fe1 Fe 0 0 0 " + std::string(1 << 20, 'x') + " NODISPLAY\n";
  std::string many;
  for (int k = 0; k < 100000; ++k) many += "ATOM C" + std::to_string(k % 1000) + " C 0.1 0.2 0.3\n";
  std::string genr;
  for (int k = 0; k < 500; ++k) genr += "GENR -x,-y,-z\n";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"binary.svz", binary},
      {"long_line.svz", long_line},
      {"unknown.svz", "FROB 1 2 3\nWIDGET\n"},
      {"missing_values.svz", "BOX\nCELL\nATOM\nBOND\nPOLY\nCONN\nCOLOR\nRADIUS\nVIEW\nROTAX\nSPACEG\n"},
      {"block_not_closed.svz", "{\nSYMM x,y,z\nK 0 0 0\n"},
      {"genr_run.svz", genr},
      {"blank_parentheses_reversed.svz", "ATOM Fe1 Fe 0.1) 0.2(3 0.3\nCELL )5 5 5 90 90 90\n"},
  };
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    SR::read_scene_file(scene, write_text(name, text));
  }
  // The 1 MB line is cut at 256 characters: the atom stays, its NODISPLAY beyond the cut does not count.
  SR::read_scene_file(scene, path("long_line.svz"));
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_FALSE(atom(1).hidden);
  SR::read_scene_file(scene, path("missing_values.svz"));
  EXPECT_EQ(SA::atom_count(scene), 0);
  expect_box(SM::Default_Box);
  EXPECT_EQ(scene.cell->lengths, (V3{10.0f, 10.0f, 10.0f}));
  SR::read_scene_file(scene, write_text("many.svz", many));
  EXPECT_EQ(SA::atom_count(scene), 100000);
  // The atoms scene list is compiled once for the whole file, with every atom.
  EXPECT_EQ(scene.atoms.compiled.scene_list_atoms.size(), 100000u);
}

// The scene files the engine writes after its test jobs (their magnetic blocks: Scene_Magnetic_Block_test).
TEST_F(SceneFile, FilesOfTheEngine) {
  struct Case {
    const char* file;
    const char* group;
    float a;
    int atoms;
    const char* first_label;
    bool multiple;
  };
  const std::vector<Case> cases = {
      {"model_files/nacl_n1.svz", "F m -3 m", 5.6402f, 2, "Na", true},
      {"model_files/mnf2_m1.svz", "P 42/m n m", 4.8734f, 2, "Mn", true},
      // Its CELL line carries the title after the six values.
      {"model_files/anglesite_x1.svz", "P n m a", 8.479948f, 5, nullptr, false},
      {"golden/anglesite_simann.svz", "P n m a", 8.48f, 5, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SR::read_scene_file(scene, VX_TEST_DATA_DIR "/engine/" + std::string(c.file));
    EXPECT_EQ(group_symbol(), c.group);
    ASSERT_TRUE(scene.cell);
    if (c.a > 0.0f) {
      EXPECT_FLOAT_EQ(scene.cell->lengths(1), c.a);
    }
    EXPECT_EQ(scene.cell->multiple, c.multiple);
    expect_box(SM::Default_Box);
    ASSERT_EQ(SA::atom_count(scene), c.atoms);
    if (c.first_label) {
      EXPECT_EQ(atom(1).label.trimmed(), c.first_label);
    }
  }
  SR::read_scene_file(scene, VX_TEST_DATA_DIR "/engine/model_files/nacl_n1.svz");
  EXPECT_EQ(atom(2).symbol.view(), "Cl");
  EXPECT_FLOAT_EQ(atom(2).position(1), 0.5f);
}

// General input files made from CIFs read with gemmi: every atom spread over the images gemmi's operations give.
TEST_F(SceneFile, GeneralInputFilesFromCifsMatchGemmisImages) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/qvl_images_gemmi.txt");
  ASSERT_TRUE(in);
  auto periodic = [](const V3& a, const V3& b) {
    float d = 0.0f;
    for (int k = 1; k <= 3; ++k) {
      const float e = std::fabs(a(k) - b(k)) - std::floor(std::fabs(a(k) - b(k)));
      d += std::min(e, 1.0f - e);
    }
    return d;
  };
  std::string line;
  const SM::Scene_Atom* current = nullptr;
  int files = 0, atoms = 0;
  std::vector<V3> want;
  auto compare = [&] {
    if (!current) return;
    SCOPED_TRACE(current->label.trimmed());
    std::vector<V3> ours;
    for (int j = 1; j <= current->multiplicity; ++j) {
      ours.push_back(V3{current->equivalent_positions(1, j), current->equivalent_positions(2, j),
                        current->equivalent_positions(3, j)});
    }
    for (const V3& w : want) {
      EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](const V3& o) { return periodic(o, w) < 1e-3f; }))
          << w(1) << " " << w(2) << " " << w(3);
    }
    for (const V3& o : ours) {
      EXPECT_TRUE(std::any_of(want.begin(), want.end(), [&](const V3& w) { return periodic(o, w) < 1e-3f; }))
          << o(1) << " " << o(2) << " " << o(3);
    }
    ++atoms;
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "FILE") {
      compare();
      current = nullptr;
      std::string name;
      words >> name;
      SR::read_scene_file(scene, fixture(name));
      ++files;
    } else if (key == "ATOM") {
      compare();
      current = current ? current->next : scene.atoms.head;
      ASSERT_NE(current, nullptr);
      std::string label;
      words >> label;
      EXPECT_EQ(current->label.trimmed(), label);
      want.clear();
    } else {
      V3 p;
      std::istringstream(line) >> p(1) >> p(2) >> p(3);
      want.push_back(p);
    }
  }
  compare();
  EXPECT_EQ(files, 2);
  EXPECT_EQ(atoms, 4);
}

TEST_F(SceneFile, BlankParentheses) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1.2345(6)", "1.2345   "},
      {"0.25(1) 0.5(12) 1", "0.25    0.5     1"},
      {"a) b(c) d", "a) b    d"},
      {"x(open", "x(open"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) {
    std::string t = in;
    SR::blank_parentheses(t);
    EXPECT_EQ(t, want) << in;
  }
}

// ---- the writer ---------------------------------------------------------------------------------------------------

TEST_F(SceneFile, EmptySceneWritesBackgroundOrientationAndTheBlock) {
  scene.write_error = false;
  SW::write_scene_file(scene, path("empty.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(scene.write_error);
  EXPECT_EQ(slurp(path("empty.svz")),
            "BKG  0.900  0.900  0.900  1.000\n"
            "ROTAX     0.000  0.00000  0.00000  0.00000\n"
            "{\n"
            "}\n");
}

TEST_F(SceneFile, WriterLines) {
  Scene_Drawing::set_scene_cell(scene, V3{5.4f, 5.4f, 5.4f}, V3{90.0f, 90.0f, 90.0f});
  scene.cell->colour = SM::Colour{0.5f, 0.5f, 0.5f, 1.0f};
  BX::set_scene_p1(scene);
  SA::add_scene_atom(scene, "Fe1", "Fe", V3{0.25f, 0.5f, 0.0f}, 0.5f, 1.2f, false);
  SA::add_scene_atom(scene, "Oxygen1234", "O", V3{0.0f, 0.0f, 0.5f}, 0.5f, 1.0f, true,
                     SM::Colour{1.0f, 0.0f, 0.0f, 1.0f});
  SW::write_scene_file(scene, path("lines.svz"), Q{std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)});
  EXPECT_EQ(slurp(path("lines.svz")),
            "BKG  0.900  0.900  0.900  1.000\n"
            "CELL     5.4000    5.4000    5.4000   90.0000   90.0000   90.0000 COLOR  0.500  0.500  0.500  1.000"
            "                   \n"
            "BOX  -0.150   1.150  -0.150   1.150  -0.150   1.150\n"
            "ROTAX    90.000  0.00000  0.00000  1.00000\n"
            "SPACEG P 1                 \n"
            "ATOM Fe1       Fe  0.25000  0.50000  0.00000 RADIUS 1.200          \n"
            "ATOM Oxygen1234 O   0.00000  0.00000  0.50000 COLOR 1.000 0.000 0.000 1.000 RADIUS 1.000 NODISPLAY\n"
            "{\n"
            "}\n");
}

// Open, save and open again: the title comes back, and so does a polyhedra rule that found no polyhedron in the cell
// of the file (Ti-O is 3 angstrom there, outside the rule's 1.8 to 2.1) and draws the octahedron once the cell is
// edited to bring the oxygens in, in the scene edited and in its save read again.
TEST_F(SceneFile, ASaveKeepsTheTitleAndAPolyhedraRuleThatBuiltNothingYet) {
  const std::string file = write_text("stretched.svz", "TITLE SrTiO3 stretched\nCELL 6 6 6 90 90 90\nSPGR P m -3 m\n"
                                                       "BOX 0 1 0 1 0 1\nATOM Ti1 Ti 0.5 0.5 0.5\nATOM O1 O 0.5 0.5 0\n"
                                                       "CONN Ti O 1.8 2.1 NODISPLAY\nPOLY Ti1 COLOR 0.8 0 0.8 1\n");
  ASSERT_TRUE(SR::read_scene_file(scene, file).read);
  EXPECT_EQ(scene.title, "SrTiO3 stretched");
  ASSERT_EQ(SG::group_count(scene), 1) << "the rule that found nothing stays";
  EXPECT_EQ(scene.polyhedra.head->polyhedra.size(), 0);
  SW::write_scene_file(scene, path("saved.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  const std::string saved = slurp(path("saved.svz"));
  EXPECT_EQ(saved.substr(0, saved.find('\n', saved.find('\n') + 1) + 1),
            "BKG  0.900  0.900  0.900  1.000\nTITLE SrTiO3 stretched\n");
  EXPECT_NE(saved.find("\nPOLY Ti1        COLOR 0.800 0.000 0.800 1.000 RADIUS 1.000          \n"), std::string::npos)
      << saved;

  ASSERT_TRUE(SR::read_scene_file(scene, path("saved.svz")).read);
  EXPECT_EQ(scene.title, "SrTiO3 stretched");
  ASSERT_EQ(SG::group_count(scene), 1);
  SG::change_scene_cell(scene, V3{3.905f, 3.905f, 3.905f}, V3{90.0f, 90.0f, 90.0f});
  ASSERT_EQ(scene.polyhedra.head->polyhedra.size(), 1) << "the cell edit searched the rule again";
  EXPECT_EQ(scene.polyhedra.head->polyhedra(1).ligand_count, 6);
  SW::write_scene_file(scene, path("edited.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(SR::read_scene_file(scene, path("edited.svz")).read);
  ASSERT_EQ(scene.polyhedra.head->polyhedra.size(), 1);
  EXPECT_EQ(scene.polyhedra.head->polyhedra(1).ligand_count, 6);
  EXPECT_EQ(scene.title, "SrTiO3 stretched");
}

TEST_F(SceneFile, GroupFromGeneratorsWritesEveryOperator) {
  // Operators the library names no group for; a generated group it names is written as SPACEG.
  SR::read_scene_file(scene, fixture("crystal_symm_block.svz"));
  ASSERT_EQ(group_symbol(), "unknown");
  SW::write_scene_file(scene, path("genr.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  const std::string text = slurp(path("genr.svz"));
  int n = 0;
  for (std::size_t at = text.find("\nGENR "); at != std::string::npos; at = text.find("\nGENR ", at + 1)) ++n;
  EXPECT_EQ(n, 2);
  EXPECT_NE(text.find("\nGENR -x,-y,-z\n"), std::string::npos);
  EXPECT_EQ(text.find("SPACEG"), std::string::npos);
}

TEST_F(SceneFile, WriterFailures) {
  const std::string own = path("open.svz");
  write_text("open.svz", "ATOM Fe1 Fe 0 0 0\n");
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  ASSERT_TRUE(vx::rt::open(unit, own, o).ok());
  scene.write_error = false;
  SW::write_scene_file(scene, own, Q{1.0f, 0.0f, 0.0f, 0.0f});
  vx::rt::close(unit);
  EXPECT_TRUE(scene.write_error);
  EXPECT_EQ(scene.write_message, " The file is being edited! Please close the file before saving!");
  EXPECT_EQ(slurp(own), "ATOM Fe1 Fe 0 0 0\n");

  const std::string locked = path("locked");
  std::filesystem::create_directories(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const std::string target = locked + "/scene.svz";
  scene.write_error = false;
  SW::write_scene_file(scene, target, Q{1.0f, 0.0f, 0.0f, 0.0f});
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  if (!std::filesystem::exists(target)) {  // root writes anywhere
    EXPECT_TRUE(scene.write_error);
    EXPECT_EQ(scene.write_message, " Error opening the file " + target);
  }
}

// A save that cannot be finished leaves the scene saved before byte for byte: on a disk that fills up during the
// write (a small tmpfs, where the test may mount one) and where the write fails outright (the work file beside the
// target taken by a link to /dev/full).
TEST_F(SceneFile, FailedSaveKeepsTheOldFileByteForByte) {
  std::string old_scene = "CELL 4 4 4 90 90 90\n";
  for (int k = 0; k < 200; ++k) old_scene += "ATOM O" + std::to_string(k) + " O 0." + std::to_string(k % 10) + " 0 0\n";
  std::string many;
  for (int k = 0; k < 2000; ++k) many += "ATOM C" + std::to_string(k) + " C 0.1 0.2 0." + std::to_string(k % 10) + "\n";
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("many.svz", many)).read);

  const std::string linked = write_text("linked.svz", old_scene);
  std::filesystem::create_symlink("/dev/full", linked + ".part");
  scene.write_error = false;
  SW::write_scene_file(scene, linked, Q{1.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_TRUE(scene.write_error);
  EXPECT_EQ(scene.write_message, (" Error writing the file " + linked).substr(0, 80));
  EXPECT_EQ(slurp(linked), old_scene);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(linked + ".part")));

  const std::filesystem::path small = dir_ / "small";
  std::filesystem::create_directories(small);
  if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + small.string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: the full disk is shown by the link above alone";
  }
  const std::string target = (small / "scene.svz").string();
  std::ofstream(target, std::ios::binary) << old_scene;
  // The rest of the disk filled but a few kilobytes, fewer than the new scene needs.
  {
    std::ofstream filler(small / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    for (int k = 0; k < 64 && filler; ++k) filler << block << std::flush;
  }
  std::filesystem::resize_file(small / "filler", std::filesystem::file_size(small / "filler") - 8192);
  scene.write_error = false;
  SW::write_scene_file(scene, target, Q{1.0f, 0.0f, 0.0f, 0.0f});
  const bool failed = scene.write_error;
  const std::string after = slurp(target);
  const bool part_left = std::filesystem::exists(target + ".part");
  std::system(("umount '" + small.string() + "'").c_str());
  EXPECT_TRUE(failed);
  EXPECT_EQ(after, old_scene);
  EXPECT_FALSE(part_left);
}

// ---- round trips --------------------------------------------------------------------------------------------------

// What a read gives of the model, for comparing two reads.
std::string model_summary() {
  std::ostringstream s;
  s.precision(6);
  s << "group " << scene.space_group->HM_Symbol.trimmed() << ' ' << scene.space_group->Multiplicity << '\n';
  if (scene.cell) {
    s << "cell";
    for (int k = 1; k <= 3; ++k) s << ' ' << scene.cell->lengths(k) << ' ' << scene.cell->angles(k);
    s << ' ' << scene.cell->multiple << scene.cell->hidden << '\n';
  }
  for (int k = 1; k <= 6; ++k) s << (*scene.box)(k) << ' ';
  s << '\n' << scene.largest_bond_distance << '\n';
  for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    s << "atom " << a->label.view() << a->symbol.view() << ' ' << a->radius << ' ' << a->hidden << a->colour_from_table;
    for (int k = 1; k <= 3; ++k) s << ' ' << a->position(k);
    for (int k = 1; k <= 4; ++k) s << ' ' << a->colour(k);
    s << ' ' << a->multiplicity << '\n';
  }
  for (const SM::Bond_Group* g = scene.bonds.head; g; g = g->next) {
    s << "bond " << g->first_name.view() << g->second_name.view() << ' ' << g->minimum_distance << ' '
      << g->maximum_distance << ' ' << g->radius << ' ' << g->by_species << g->own_colour << g->hidden << ' '
      << g->pairs.size();
    if (g->pairs.size() > 0) {
      for (int k = 1; k <= 4; ++k) s << ' ' << g->pairs(g->pairs.lbound()).first_colour(k);
    }
    s << '\n';
  }
  for (const SM::Polyhedra_Group* g = scene.polyhedra.head; g; g = g->next) {
    s << "poly " << g->centre_label.view() << ' ' << g->hidden << ' ' << g->polyhedra.size();
    for (int r = 1; r <= g->polyhedra.size(); ++r) {
      const SM::Polyhedra_Record& p = g->polyhedra(r);
      // Without edges the width draws nothing and is not saved.
      s << " [" << p.edges << ' ' << (p.edges ? p.edge_width : 0.0f);
      for (int k = 1; k <= 4; ++k) s << ' ' << p.face_colour(k);
      for (int k = 1; k <= 3; ++k) s << ' ' << p.edge_colour(k);
      s << ']';
    }
    s << '\n';
  }
  return s.str();
}

TEST_F(SceneFile, RoundTripsKeepTheScene) {
  const std::vector<std::pair<std::string, std::string>> scenes = {
      {"every_item.svz",
       "CELL 5.1 5.2 5.3 90 100 90 COLOR 0.1 0.2 0.3 1 MULTIPLE NODISPLAY\n"
       "BOX -0.2 1.2 -0.1 1.1 0 1\n"
       "ROTAX 30 1 1 0\n"
       "SPACEG P 21/c\n"
       "ATOM Fe1 Fe 0.1 0.2 0.3 COLOR 1 0 0 1 RADIUS 0.8\n"
       "ATOM O1 O 0.3 0.2 0.1 NODISPLAY\n"
       "ATOM Oxygen1234 O 0.2 0.4 0.1\n"
       "BOND Fe1 O1 1.0 2.5 RADIUS 0.5 COLOR 0 1 0 1\n"
       "BOND Fe1 Oxygen1234 1.0 2.5 NODISPLAY\n"
       "CONN Fe O 1.2 2.6 COLOR 0 0 1 1\n"
       "CONN O O 2.0 3.0 RADIUS 0.3\n"},
      {"poly_label_of_two_atoms.svz",
       "CELL 4 4 4 90 90 90\n"
       "ATOM Si1 Si 0 0 0\nATOM Si1 Si 0.5 0.5 0.5\n"
       "ATOM O1 O 0.4 0 0\nATOM O1 O 0 0.4 0\nATOM O1 O 0 0 0.4\nATOM O1 O 0.9 0.5 0.5\n"
       "BOND Si1 O1 1.0 2.0\n"
       "POLY Si1 COLOR 0.2 0.4 0.6 0.5 EDGECOL 1 0 0 RADIUS 2.0\n"
       "ATOM Ge1 Ge 0.25 0.25 0.25\nBOND Ge1 O1 1.0 2.5\nPOLY Ge1 NODISPLAY\n"},
      {"group_from_generators.svz", "CELL 6 6 6 90 90 90\nGENR -x,-y,-z\nGENR x+1/2,y+1/2,z\nATOM Fe1 Fe 0.1 0.2 0.3\n"},
      {"molecule.svz", "MOLECULE\nATOM C1 C 0 0 0\nATOM C2 C 1.5 0 0\nATOM C3 C 0 2 0\n"},
      {"awkward_figures.svz",
       "BKG 0.123 0.457 0.789 1\n"
       "CELL 3.7640 5.7340 11.2860 90 90 90 COLOR 0.333 0.667 0.111 1\n"
       "BOX -0.123 1.123 -0.3 1.3 -0.05 1.05\n"
       "ROTAX 37.123 0.3 0.7 0.1\n"
       "SPACEG I m m m\n"
       "ATOM Ho1 Ho 0.0 0.0 0.20251 COLOR 0.173 0.829 0.301 1 RADIUS 1.173\n"
       "ATOM O1 O 0.5 0.23871 0.87663\n"
       "BOND Ho1 O1 1.1 2.634 RADIUS 0.123 COLOR 0.7 0.1 0.3 1\n"},
  };
  for (const auto& [name, text] : scenes) {
    SCOPED_TRACE(name);
    Q q{1.0f, 0.0f, 0.0f, 0.0f};
    SR::read_scene_file(scene, write_text(name, text), &q);
    const std::string first = model_summary();
    SW::write_scene_file(scene, path("1_" + name), q);
    Q back{1.0f, 0.0f, 0.0f, 0.0f};
    SR::read_scene_file(scene, path("1_" + name), &back);
    EXPECT_EQ(model_summary(), first);
    expect_quaternion(back, q);
    // Read and saved again and again, the scene keeps the file of its first save byte for byte.
    for (int cycle = 1; cycle <= 10; ++cycle) {
      SW::write_scene_file(scene, path("2_" + name), back);
      ASSERT_EQ(slurp(path("2_" + name)), slurp(path("1_" + name))) << "after cycle " << cycle;
      SR::read_scene_file(scene, path("2_" + name), &back);
    }
  }
}

}  // namespace

namespace {

// What the scene draws of its bonds and polyhedra: every bond's length through the cell, every polyhedron's corners,
// each group's in its own order.
std::string drawn_summary() {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(3);
  for (const SM::Bond_Group* g = scene.bonds.head; g; g = g->next) {
    std::vector<float> lengths;
    for (int k = 1; k <= g->pairs.size(); ++k) {
      const vx::rt::Mat<float>& m = g->pairs(k).segments;
      for (int j = 1; j <= m.cols(); ++j) {
        V3 c1, c2;
        BX::frac_to_cart(scene, c1, V3{m(1, j), m(2, j), m(3, j)});
        BX::frac_to_cart(scene, c2, V3{m(4, j), m(5, j), m(6, j)});
        const float d = std::hypot(c1(1) - c2(1), c1(2) - c2(2), c1(3) - c2(3));
        if (d > 0.0f) lengths.push_back(d);
      }
    }
    std::sort(lengths.begin(), lengths.end());
    s << "bonds " << g->first_name.trimmed() << '-' << g->second_name.trimmed() << ':';
    for (float d : lengths) s << ' ' << d;
    s << '\n';
  }
  for (const SM::Polyhedra_Group* g = scene.polyhedra.head; g; g = g->next) {
    for (int r = 1; r <= g->polyhedra.size(); ++r) {
      const SM::Polyhedra_Record& p = g->polyhedra(r);
      for (int l = 1; l <= p.ligand_points.size(); ++l) {
        s << "polyhedron " << g->centre_label.trimmed() << ' ' << r << ' ' << l << ':';
        for (int k = 1; k <= p.ligand_points(l).cols(); ++k) {
          s << " (" << p.ligand_points(l)(1, k) << ' ' << p.ligand_points(l)(2, k) << ' ' << p.ligand_points(l)(3, k)
            << ')';
        }
        s << '\n';
      }
    }
  }
  return s.str();
}

int ligands_of_first_centre() { return scene.polyhedra.head->polyhedra(1).ligand_counts(1); }

// After the user's cell edit the scene draws what its saved file, read again, draws: the bond pairs and the polyhedra
// are found again from the file's rules through the new cell. With a stretched to 6 angstrom the two oxygens along a
// stand 3 angstrom from titanium, outside the Ti-O rule of 1.8 to 2.1: the octahedron becomes the TiO4 square.
TEST_F(SceneFile, ACellEditDrawsWhatTheSavedSceneDrawsReadAgain) {
  const std::string perovskite = "TITLE SrTiO3\nCELL 3.905 3.905 3.905 90 90 90\nSPGR P m -3 m\n"
                                 "ATOM Sr1 Sr 0 0 0\nATOM Ti1 Ti 0.5 0.5 0.5\nATOM O1 O 0.5 0.5 0\n"
                                 "CONN Ti O 1.8 2.1 COLOR 0.2 0.4 0.6 1\nBOND Sr1 O1 2.5 2.9\nPOLY Ti1 EDGE\n";
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("srtio3.svz", perovskite)).read);
  ASSERT_EQ(SG::group_count(scene), 1);
  EXPECT_EQ(ligands_of_first_centre(), 6);
  const std::string at_start = model_summary() + drawn_summary();

  SG::change_scene_cell(scene, V3{6.0f, 3.905f, 3.905f}, V3{90.0f, 90.0f, 90.0f});
  EXPECT_EQ(ligands_of_first_centre(), 4) << "the two oxygens along a are no ligands at 3 angstrom";
  ASSERT_GE(SB::group_count(scene), 1);
  const std::string edited = model_summary() + drawn_summary();
  scene.write_error = false;  // as the program clears it before a save
  SW::write_scene_file(scene, path("saved.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_FALSE(scene.write_error) << scene.write_message;
  ASSERT_TRUE(SR::read_scene_file(scene, path("saved.svz")).read);
  EXPECT_EQ(model_summary() + drawn_summary(), edited);

  // The cell set back brings back the octahedron and the bonds of the first read, the rule's colour with them.
  SG::change_scene_cell(scene, V3{3.905f, 3.905f, 3.905f}, V3{90.0f, 90.0f, 90.0f});
  EXPECT_EQ(model_summary() + drawn_summary(), at_start);
  // A cell the setter refuses changes nothing.
  SG::change_scene_cell(scene, V3{-1.0f, 3.905f, 3.905f}, V3{90.0f, 90.0f, 90.0f});
  EXPECT_EQ(model_summary() + drawn_summary(), at_start);
}

}  // namespace

namespace {

// One frame's steps of the model, in the frame's order: the atoms expanded again, then the bonds, then the polyhedra.
void frame() {
  SA::draw_atoms(scene);
  SB::draw_bonds(scene);
  SG::draw_polyhedra(scene);
  scene.box_changed = scene.cell_changed = scene.symmetry_changed = scene.rules_stale = false;
}

// What is drawn, without the lines of groups that draw nothing: a rule that selects no atom any more keeps its group
// with no pair, a file read again has none.
std::string drawn_lines() {
  std::istringstream all(drawn_summary());
  std::string line, kept;
  while (std::getline(all, line)) {
    if (!line.empty() && line.back() != ':') kept.append(line).append(1, '\n');
  }
  return kept;
}

const std::string Perovskite = "TITLE SrTiO3\nCELL 3.905 3.905 3.905 90 90 90\nSPGR P m -3 m\n"
                               "ATOM Sr1 Sr 0 0 0\nATOM Ti1 Ti 0.5 0.5 0.5\nATOM O1 O 0.5 0.5 0\n"
                               "CONN Ti O 1.8 2.1\nBOND Sr1 O1 2.5 2.9\nPOLY Ti1 EDGE\n";

// A file whose rules come after its group and its atoms has its pairs and polyhedra from the read: the first frame
// searches nothing again. One whose group or an atom comes after what the rules were built from has them built again
// at that frame, and then draws what the file in order draws.
TEST_F(SceneFile, TheFirstFrameAfterAReadBuildsTheRulesAgainOnlyWhenTheFileLeftThemStale) {
  const std::string in_order = "CELL 3.905 3.905 3.905 90 90 90\nSPGR P m -3 m\nATOM Sr1 Sr 0 0 0\n"
                               "ATOM Ti1 Ti 0.5 0.5 0.5\nATOM O1 O 0.5 0.5 0\nATOM O2 O 0.5 0.5 0.97\n"
                               "CONN Ti O 1.8 2.1\nBOND Sr1 O1 2.5 2.9\nPOLY Ti1 EDGE\n";
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("in_order.svz", in_order)).read);
  frame();
  const std::string expected = drawn_lines();
  ASSERT_NE(expected.find("polyhedron Ti1"), std::string::npos);
  const struct {
    const char* what;
    std::string text;
    bool built_again;
  } files[] = {
      {"the rules after the group and the atoms", in_order, false},
      {"the group after the atoms",
       "CELL 3.905 3.905 3.905 90 90 90\nATOM Sr1 Sr 0 0 0\nATOM Ti1 Ti 0.5 0.5 0.5\nATOM O1 O 0.5 0.5 0\n"
       "ATOM O2 O 0.5 0.5 0.97\nSPGR P m -3 m\nCONN Ti O 1.8 2.1\nBOND Sr1 O1 2.5 2.9\nPOLY Ti1 EDGE\n",
       true},
      {"an atom after the rules",
       "CELL 3.905 3.905 3.905 90 90 90\nSPGR P m -3 m\nATOM Sr1 Sr 0 0 0\nATOM Ti1 Ti 0.5 0.5 0.5\n"
       "ATOM O1 O 0.5 0.5 0\nCONN Ti O 1.8 2.1\nBOND Sr1 O1 2.5 2.9\nPOLY Ti1 EDGE\nATOM O2 O 0.5 0.5 0.97\n",
       true},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    ASSERT_TRUE(SR::read_scene_file(scene, write_text("x.svz", f.text)).read);
    const long bonds = scene.bonds.compiled.scene_lists, polyhedra = scene.polyhedra.compiled.scene_lists;
    frame();
    EXPECT_EQ(scene.bonds.compiled.scene_lists - bonds, f.built_again ? 1 : 0);
    EXPECT_EQ(scene.polyhedra.compiled.scene_lists - polyhedra, f.built_again ? 1 : 0);
    EXPECT_EQ(drawn_lines(), expected);
  }
}

// Every edit of the symmetry or the atoms draws, from the next frame on, the bonds and the polyhedron corners that its
// saved file draws once read again: the pairs and the polyhedra are found again from their rules among the atoms as
// the frame expands them.
TEST_F(SceneFile, SymmetryAndAtomEditsDrawWhatTheSavedSceneDrawsReadAgain) {
  struct Edit {
    const char* what;
    std::function<void()> apply;
  };
  const auto change_atom = [](int n, const SA::Atom_Changes& c) { SA::set_scene_atom(scene, n, c); };
  const Edit edits[] = {
      {"the group set to P 1", [] { BX::set_scene_space_group(scene, "P 1"); }},
      {"an oxygen added 1.84 angstrom from titanium",
       [] { SA::add_scene_atom(scene, "O2", "O", V3{0.5f, 0.5f, 0.97f}, 0.5f, 1.0f, false); }},
      {"the oxygen moved to 1.84 angstrom from titanium",
       [&] {
         SA::Atom_Changes c;
         c.position = V3{0.5f, 0.5f, 0.03f};
         change_atom(3, c);
       }},
      {"the oxygen renamed", [&] {
         SA::Atom_Changes c;
         c.label = "O7";
         change_atom(3, c);
       }},
      {"the oxygen made fluorine", [&] {
         SA::Atom_Changes c;
         c.symbol = "F";
         change_atom(3, c);
       }},
      {"the strontium deleted", [] { SA::delete_scene_atom(scene, 1); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    ASSERT_TRUE(SR::read_scene_file(scene, write_text("srtio3.svz", Perovskite)).read);
    frame();
    const std::string at_start = drawn_lines();
    e.apply();
    frame();
    const std::string edited = drawn_lines();
    EXPECT_NE(edited, at_start) << "the edit changes the bonds or the polyhedron";
    scene.write_error = false;  // as the program clears it before a save
    SW::write_scene_file(scene, path("saved.svz"), Q{1.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_FALSE(scene.write_error) << scene.write_message;
    ASSERT_TRUE(SR::read_scene_file(scene, path("saved.svz")).read);
    EXPECT_EQ(drawn_lines(), edited);
    // A frame of the scene read again changes nothing of it.
    frame();
    EXPECT_EQ(drawn_lines(), edited);
  }
}

// The colours the bonds without their own and the polyhedron faces take from their atoms, as they are drawn.
std::string drawn_colours() {
  std::ostringstream s;
  const auto put = [&](const SM::Colour& c) { s << ' ' << c(1) << ' ' << c(2) << ' ' << c(3) << ' ' << c(4); };
  for (const SM::Bond_Group* g = scene.bonds.head; g; g = g->next) {
    for (int k = 1; k <= g->pairs.size(); ++k) {
      s << "bonds " << g->first_name.trimmed() << '-' << g->second_name.trimmed() << ':';
      put(g->pairs(k).first_colour);
      put(g->pairs(k).second_colour);
      s << '\n';
    }
  }
  for (const SM::Polyhedra_Group* g = scene.polyhedra.head; g; g = g->next) {
    for (int r = 1; r <= g->polyhedra.size(); ++r) {
      s << "faces " << g->centre_label.trimmed() << ':';
      put(g->polyhedra(r).face_colour);
      s << '\n';
    }
  }
  return s.str();
}

// An atom's colour edit colours, from the next frame on, its bonds and the faces of its polyhedra, so that the scene
// shows what its saved file shows once read again; the colour of the table taken back brings back the first colours.
TEST_F(SceneFile, AColourEditColoursTheBondsAndFacesAsTheSavedSceneReadAgain) {
  ASSERT_TRUE(SR::read_scene_file(scene, write_text("srtio3.svz", Perovskite)).read);
  frame();
  const std::string at_start = drawn_colours();
  SA::Atom_Changes blue, table;
  blue.colour = SM::Colour{0.1f, 0.2f, 0.9f, 1.0f};
  table.colour_from_table = true;
  const std::string saved = path("saved.svz");
  // Titanium's colour is on the octahedron's faces and the Ti-O bonds, oxygen's on every bond.
  SA::set_scene_atom(scene, 2, blue);
  SA::set_scene_atom(scene, 3, blue);
  frame();
  const std::string edited = drawn_colours();
  EXPECT_NE(edited, at_start);
  SA::set_scene_atom(scene, 2, table);
  SA::set_scene_atom(scene, 3, table);
  frame();
  EXPECT_EQ(drawn_colours(), at_start);
  SA::set_scene_atom(scene, 2, blue);
  SA::set_scene_atom(scene, 3, blue);
  frame();
  scene.write_error = false;
  SW::write_scene_file(scene, saved, Q{1.0f, 0.0f, 0.0f, 0.0f});
  ASSERT_FALSE(scene.write_error) << scene.write_message;
  ASSERT_TRUE(SR::read_scene_file(scene, saved).read);
  EXPECT_EQ(drawn_colours(), edited);
}

// The continuous re-read of a file that turns into no scene keeps the scene shown, and hands back the line an open
// gives once for each change of the file, not at every poll; a file that reads again is shown again.
TEST_F(SceneFile, ARefusedReReadKeepsTheSceneAndSaysSoOncePerChange) {
  const std::string file = write_text("x.svz", Perovskite);
  SR::Reread_Watch watch;
  ASSERT_TRUE(SR::reread_scene_file(scene, file, watch).read);
  const std::string shown = model_summary() + drawn_summary();
  const auto expect_kept = [&](const std::string& message) {
    const SR::Read_Outcome r = SR::reread_scene_file(scene, file, watch);
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.message, message);
    EXPECT_EQ(model_summary() + drawn_summary(), shown) << "the scene shown stays";
  };
  const std::string cannot = "The scene file " + file + " cannot be read: ";
  write_text("x.svz", "ATOM Fe1 Fe x 0 0\n");
  expect_kept(cannot + "line 1, the coordinate \"x\" of atom Fe1 is not a number");
  expect_kept("");
  expect_kept("");
  write_text("x.svz", "ATOM Fe1 Fe 0 0 y\n");
  expect_kept(cannot + "line 1, the coordinate \"y\" of atom Fe1 is not a number");
  expect_kept("");
  std::filesystem::remove(file);
  expect_kept(cannot + "no such file");
  expect_kept("");
  write_text("x.svz", Perovskite);
  ASSERT_TRUE(SR::reread_scene_file(scene, file, watch).read);
  write_text("x.svz", "ATOM Fe1 Fe x 0 0\n");
  expect_kept(cannot + "line 1, the coordinate \"x\" of atom Fe1 is not a number");
  // A file that reads is shown: the file's own scene.
  write_text("x.svz", "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n");
  ASSERT_TRUE(SR::reread_scene_file(scene, file, watch).read);
  EXPECT_EQ(SA::atom_count(scene), 1);
}

// A file refused once its change is old is not read again while its stamp stays: another text of the same size put in
// its place with the same time of change is not seen, the time moved is. A file that reads is read at every poll.
TEST_F(SceneFile, AReReadPassesOverARefusedFileWhoseStampStays) {
  const std::string file = write_text("x.svz", Perovskite);
  SR::Reread_Watch watch;
  ASSERT_TRUE(SR::reread_scene_file(scene, file, watch).read);
  const std::string shown = model_summary() + drawn_summary();
  const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  const auto rewrite = [&](const std::string& text, std::filesystem::file_time_type time) {
    write_text("x.svz", text);
    std::filesystem::last_write_time(file, time);
  };
  const std::string cannot = "The scene file " + file + " cannot be read: line 1, the coordinate ";
  rewrite("ATOM Fe1 Fe x 0 0\n", hour_ago);
  EXPECT_EQ(SR::reread_scene_file(scene, file, watch).message, cannot + "\"x\" of atom Fe1 is not a number");
  rewrite("ATOM Fe1 Fe 0 0 y\n", hour_ago);
  const SR::Read_Outcome unchanged = SR::reread_scene_file(scene, file, watch);
  EXPECT_FALSE(unchanged.read);
  EXPECT_EQ(unchanged.message, "");
  EXPECT_EQ(model_summary() + drawn_summary(), shown);
  std::filesystem::last_write_time(file, hour_ago + std::chrono::seconds(1));
  EXPECT_EQ(SR::reread_scene_file(scene, file, watch).message, cannot + "\"y\" of atom Fe1 is not a number");
  rewrite(Perovskite, hour_ago);
  for (int poll = 1; poll <= 2; ++poll) {
    const long reads = scene.reads_done;
    ASSERT_TRUE(SR::reread_scene_file(scene, file, watch).read);
    EXPECT_EQ(scene.reads_done, reads + 1);
    EXPECT_EQ(model_summary() + drawn_summary(), shown);
  }
}

}  // namespace
