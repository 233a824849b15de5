// The magnetic block of the scene file without a display: the block's cases as tiny files, the operator-list forms,
// spherical moments in a cubic and a monoclinic cell, the capacities and bad blocks, the writer's MATOM and SKP
// lines byte for byte, round trips of every variant, and the engine's magnetic scene files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "draw/Strucvue_View.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "rt/units.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Magnetic_Block.hpp"
#include "scene/Scene_Reader.hpp"
#include "scene/Scene_Writer.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
}  // namespace

namespace {

namespace MB = Scene_Magnetic_Block;
namespace SA = Scene_Atoms;
namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;
namespace SR = Scene_Reader;
namespace SW = Scene_Writer;
using Q = Strucvue_Orientation::Quaternion;
using V3 = vx::rt::V3<float>;

std::string fixture(const std::string& name) { return VX_TEST_DATA_DIR "/programs/strucvue/scene/" + name; }

const SM::Scene_Magnetic_Atom& magnetic_atom(int n) {
  const SM::Scene_Magnetic_Atom* a = scene.magnetic_atoms.head;
  for (int k = 1; k < n; ++k) a = a->next;
  return *a;
}
const SM::Scene_Atom& atom(int n) {
  const SM::Scene_Atom* a = scene.atoms.head;
  for (int k = 1; k < n; ++k) a = a->next;
  return *a;
}
std::string symm(int i) { return scene.magnetic_symmetry.mag_symm_texts[static_cast<std::size_t>(i)].trimmed(); }
std::string msym(int i, int set = 0) {
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  return m.mag_msym_texts[static_cast<std::size_t>(i * m.sets + set)].trimmed();
}
void expect_real(const SM::Complex3& c, const V3& re, float tol = 1e-5f) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[static_cast<std::size_t>(k)].real(), re(k + 1), tol) << k;
}

class SceneMagneticBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    clear();
    dir_ = std::filesystem::temp_directory_path() /
           ("strucvue_magnetic_block_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    clear();
    std::filesystem::remove_all(dir_);
  }
  static void clear() {
    SG::delete_all_magnetic_atoms(scene);
    SG::free_magnetic_symmetry(scene);
    scene_lists_test::clear_scene(scene);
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

TEST_F(SceneMagneticBlock, CentrosymmetricLatticeDoublesTheOperators) {
  SR::read_scene_file(scene, fixture("lattice_minus_p_doubles_operators.svz"));
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  EXPECT_EQ(m.mag_lattice, 'P');
  ASSERT_EQ(m.mag_k_vectors.size(), 1u);
  EXPECT_EQ(m.mag_k_vectors[0], (V3{0.5f, 0.0f, 0.0f}));
  ASSERT_EQ(m.mag_symm_texts.size(), 2u);
  EXPECT_EQ(symm(0), "x,y,z");
  EXPECT_EQ(symm(1), "-x,-y,-z");
  ASSERT_EQ(m.sets, 1);
  EXPECT_EQ(msym(0), "u,v,w,0.0");
  EXPECT_EQ(msym(1), "u,v,w,0.0");
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  const SM::Scene_Magnetic_Atom& a = magnetic_atom(1);
  EXPECT_EQ(a.label.trimmed(), "Fe1");
  ASSERT_EQ(a.components.size(), 1u);
  expect_real(a.components[0].coefficient, V3{3.0f, 0.0f, 0.0f});
  EXPECT_EQ(a.components[0].k_index, 1);
  EXPECT_EQ(a.site_positions.size(), 2u);
  // The file has no ATOM line: the magnetic atom is an atom of the scene too.
  ASSERT_EQ(SA::atom_count(scene), 1);
  EXPECT_EQ(atom(1).symbol.view(), "FE");
}

TEST_F(SceneMagneticBlock, SecondMsymRunOfAnOperatorIsIgnored) {
  SR::read_scene_file(scene, fixture("second_msym_run_ignored.svz"));
  ASSERT_EQ(scene.magnetic_symmetry.sets, 2);
  EXPECT_EQ(msym(0, 0), "u,v,w,0.0");
  EXPECT_EQ(msym(0, 1), "-u,-v,-w,0.0");
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  EXPECT_EQ(magnetic_atom(1).components[0].set_index, 2);
}

TEST_F(SceneMagneticBlock, MatomWithoutSkpAddsOnlyTheAtom) {
  SR::read_scene_file(scene, fixture("matom_without_skp.svz"));
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  EXPECT_EQ(magnetic_atom(1).label.trimmed(), "Fe2");
  // The hidden MATOM line hides its atom, never its magnetic atom; the radius in force is the magnetic atom's edge.
  ASSERT_EQ(SA::atom_count(scene), 2);
  EXPECT_TRUE(atom(1).hidden);
  EXPECT_FLOAT_EQ(atom(1).radius, Element_Defaults::element_radius("Fe"));
  EXPECT_FALSE(atom(2).hidden);
  EXPECT_FLOAT_EQ(atom(2).radius, 1.4f);
  EXPECT_FALSE(magnetic_atom(1).hidden);
}

TEST_F(SceneMagneticBlock, SphericalTermsInACubicCell) {
  SR::read_scene_file(scene, fixture("spherical_cubic.svz"));
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  const SM::Scene_Magnetic_Atom& a = magnetic_atom(1);
  ASSERT_EQ(a.components.size(), 2u);
  expect_real(a.components[0].coefficient, V3{2.0f, 0.0f, 0.0f});
  expect_real(a.components[1].coefficient, V3{0.0f, 0.0f, 2.0f});
}

// The reader's cell is the library's default frame: c along z, b in the y-z plane. The test builds that frame from
// the six values and takes the components along a, b, c as L_i times the fractional coordinates of the moment.
TEST_F(SceneMagneticBlock, SphericalTermsInAMonoclinicCellGoThroughTheReadersFrame) {
  const double a = 5.0, b = 6.0, c = 7.0, al = 90.0, be = 110.0, ga = 90.0, d = 3.14159265358979323846 / 180.0;
  const double az = a * std::cos(be * d);
  const double ay = a * (std::cos(ga * d) - std::cos(be * d) * std::cos(al * d)) / std::sin(al * d);
  const double ax = std::sqrt(a * a - ay * ay - az * az);
  // Columns a, b, c of the frame.
  const double m[3][3] = {{ax, 0.0, 0.0}, {ay, b * std::sin(al * d), 0.0}, {az, b * std::cos(al * d), c}};
  auto components = [&](double r, double phi, double theta) {
    const double x = r * std::sin(theta * d) * std::cos(phi * d), y = r * std::sin(theta * d) * std::sin(phi * d),
                 z = r * std::cos(theta * d);
    // m is lower triangular: solve for the fractional coordinates from the top row down.
    const double f1 = x / m[0][0];
    const double f2 = (y - m[1][0] * f1) / m[1][1];
    const double f3 = (z - m[2][0] * f1 - m[2][1] * f2) / m[2][2];
    return V3{static_cast<float>(a * f1), static_cast<float>(b * f2), static_cast<float>(c * f3)};
  };
  struct Case {
    float r, phi, theta;
  };
  for (const Case& k : {Case{2.0f, 30.0f, 60.0f}, Case{1.5f, 200.0f, 135.0f}, Case{3.0f, 0.0f, 90.0f},
                        Case{2.5f, 45.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << k.r << " " << k.phi << " " << k.theta);
    std::ostringstream file;
    file << "CELL 5 6 7 90 110 90\nSPACEG P 1\nSPHERICAL\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
         << "MATOM Fe1 Fe 0 0 0\nSKP 1 1 " << k.r << ' ' << k.phi << ' ' << k.theta << " 0 0 0 0\n}\n";
    SR::read_scene_file(scene, write_text("mono.svz", file.str()));
    ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
    expect_real(magnetic_atom(1).components[0].coefficient, components(k.r, k.phi, k.theta), 2e-5f);
  }
  // A polar angle of 0 is a moment along c.
  expect_real(magnetic_atom(1).components[0].coefficient, V3{0.0f, 0.0f, 2.5f}, 2e-5f);
  // Without a cell of this read there is nothing to convert with: the three values are taken as they are.
  SR::read_scene_file(scene, write_text("no_cell.svz", "SPHERICAL\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                                "MATOM Fe1 Fe 0 0 0\nSKP 1 1 2 30 60 0 0 0 0\n}\n"));
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  expect_real(magnetic_atom(1).components[0].coefficient, V3{2.0f, 30.0f, 60.0f});
}

TEST_F(SceneMagneticBlock, OperatorListForms) {
  struct Case {
    const char* operator_text;
    const char* w;
    bool derived;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"x,y,z,+1", "u,v,w", false, "u,v,w,0.0"},
      {"-x,-y,z,+1", "-u,-v,w", false, "-u,-v,w,0.0"},
      {"x,y,z", "mx,my,mz", false, "u,v,w,0.0"},
      {"x,y,z", "-Mx,mY,-mz", false, "-u,v,-w,0.0"},
      {"-x,y,-z", "-1", true, "u,-v,w,0.0"},
      {"-x,-y,-z", "+1", true, "u,v,w,0.0"},  // det(R) R of the inversion is the identity
      {"y,-x,z", "1", true, "v,-u,w,0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MB::list_magnetic_text(c.operator_text, c.w, c.derived), c.want) << c.operator_text << " " << c.w;
  }

  SR::read_scene_file(scene, fixture("operator_list_u_form.svz"));
  ASSERT_EQ(scene.magnetic_symmetry.mag_symm_texts.size(), 2u);
  EXPECT_EQ(symm(0), "x,y,z,+1");
  EXPECT_EQ(msym(0), "u,v,w,0.0");
  EXPECT_EQ(msym(1), "-u,-v,w,0.0");
  // No ATOM line: the list's operators are the scene's group.
  EXPECT_EQ(scene.space_group->Multiplicity, 2);
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  ASSERT_EQ(magnetic_atom(1).site_positions.size(), 2u);
  // The operator's time-reversal part does not change where it takes the atom.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(magnetic_atom(1).site_positions[1](k), (V3{0.9f, 0.8f, 0.3f})(k), 1e-5f) << k;
  }

  SR::read_scene_file(scene, fixture("operator_list_mx_and_time_reversal.svz"));
  ASSERT_EQ(scene.magnetic_symmetry.mag_symm_texts.size(), 3u);
  EXPECT_EQ(msym(0), "u,v,w,0.0");
  EXPECT_EQ(msym(1), "u,-v,w,0.0");
  EXPECT_EQ(msym(2), "-u,v,-w,0.0");
}

TEST_F(SceneMagneticBlock, MatomHoldingKIsAVectorAndTermsTakeTheColourInForce) {
  SR::read_scene_file(scene, fixture("matom_k_and_term_colours.svz"));
  ASSERT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 2u);
  EXPECT_EQ(scene.magnetic_symmetry.mag_k_vectors[1], (V3{0.0f, 0.0f, 0.0f}));
  ASSERT_EQ(SG::magnetic_atom_count(scene), 2);
  const SM::Scene_Magnetic_Atom& fe = magnetic_atom(1);
  ASSERT_EQ(fe.components.size(), 3u);
  EXPECT_EQ(fe.components[0].colour, (SM::Colour{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(fe.components[1].colour, (SM::Colour{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(fe.components[2].colour, (SM::Colour{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(magnetic_atom(2).components[0].colour, Element_Defaults::element_colour("Co"));
  EXPECT_EQ(SA::atom_count(scene), 2);  // the K line is no atom
}

TEST_F(SceneMagneticBlock, ScaleGroupEnvelopeAndEdgeItems) {
  SR::read_scene_file(scene, write_text(
      "items.svz",
      "ATOM Fe1 Fe 0 0 0\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
      "MATOM Fe1 Fe 0 0 0 SCALE 2.5 GROUP ENVELOP ENVELOPCOL 0.1 0.2 0.3 0.4 EDGE EDGECOL 0.5 0.6 0.7 RADIUS 3\n"
      "SKP 1 1 1 0 0 0 0 0 0\nMATOM Fe2 Fe 0.5 0 0 ENVELOP\nSKP 1 1 1 0 0 0 0 0 0 COLOR 0.2 0.4 0.6 1\n}\n"));
  ASSERT_EQ(SG::magnetic_atom_count(scene), 2);
  const SM::Scene_Magnetic_Atom& a = magnetic_atom(1);
  EXPECT_FLOAT_EQ(a.scale, 2.5f);
  EXPECT_TRUE(a.group && a.envelope && a.edge);
  EXPECT_EQ(a.envelope_colour, (SM::Colour{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(a.edge_colour, (SM::Colour{0.5f, 0.6f, 0.7f, 1.0f}));
  EXPECT_FLOAT_EQ(a.edge_width, 3.0f);
  // Scale, group and envelope colour are the next atom's only when its own line gives them.
  const SM::Scene_Magnetic_Atom& b = magnetic_atom(2);
  EXPECT_FLOAT_EQ(b.scale, 1.0f);
  EXPECT_FALSE(b.group || b.edge);
  EXPECT_EQ(b.envelope_colour, (SM::Colour{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(SA::atom_count(scene), 1);  // the file has an ATOM line: MATOM lines add no atom
}

TEST_F(SceneMagneticBlock, BadBlocksReadWithoutHarm) {
  std::string k_lines = "{\n", symm_lines = "{\nK 0 0 0\n", skp_lines = "{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n";
  for (int j = 0; j < 30; ++j) k_lines += "K " + std::to_string(j) + " 0 0\n";
  k_lines += "SYMM x,y,z\nMSYM u,v,w,0.0\n";
  for (int j = 0; j < 30; ++j) k_lines += "MSYM u,v,w,0.0\n";
  for (int j = 0; j < 500; ++j) symm_lines += "SYMM x,y,z\nMSYM u,v,w,0.0\n";
  skp_lines += "MATOM Fe1 Fe 0 0 0\n";
  for (int j = 0; j < 30; ++j) skp_lines += "SKP 1 1 1 0 0 0 0 0 0\n";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"k_lines.svz", k_lines + "MATOM Fe1 Fe 0 0 0\nSKP 30 1 1 0 0 0 0 0 0\n}\n"},
      {"symm_lines.svz", symm_lines + "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n"},
      {"skp_lines.svz", skp_lines},
      {"not_closed.svz", "{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0"},
      {"list_without_matom.svz", "{\nK 0 0 0\n1 x,y,z,+1 u,v,w\n2 -x,-y,-z,+1 u,v,w\n"},
      {"list_closed.svz", "ATOM O1 O 0 0 0\n{\nK 0 0 0\n1 x,y,z,+1 u,v,w\n_loop\n}\nMATOM Fe1 Fe 0.5 0 0\n"},
      {"holds_k_further_on.svz", "{\nK 0 0 0\nMATOM K1 K 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe2 Fe 0 0 0\n"
                                 "SKP 1 1 2 0 0 0 0 0 0\n}\n"},
      {"msym_first.svz", "{\nK 0 0 0\nMSYM u,v,w,0.0\nSYMM x,y,z\nMSYM -u,-v,-w,0.0\nMATOM Fe1 Fe 0 0 0\n"
                         "SKP 1 1 1 0 0 0 0 0 0\n}\n"},
  };
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    SR::read_scene_file(scene, write_text(name, text));
  }
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  SR::read_scene_file(scene, path("k_lines.svz"));
  EXPECT_EQ(m.mag_k_vectors.size(), 24u);
  EXPECT_EQ(m.sets, 24);
  // The term names the 30th vector, which was not kept: the atom is there, its term is skipped at every use.
  EXPECT_EQ(SG::magnetic_atom_count(scene), 1);
  SR::read_scene_file(scene, path("symm_lines.svz"));
  EXPECT_EQ(m.mag_symm_texts.size(), 384u);
  EXPECT_EQ(magnetic_atom(1).site_positions.size(), 384u);
  SR::read_scene_file(scene, path("skp_lines.svz"));
  EXPECT_EQ(magnetic_atom(1).components.size(), 24u);
  SR::read_scene_file(scene, path("not_closed.svz"));
  EXPECT_EQ(SG::magnetic_atom_count(scene), 1);
  SR::read_scene_file(scene, path("list_without_matom.svz"));
  EXPECT_EQ(SG::magnetic_atom_count(scene), 0);
  EXPECT_EQ(scene.space_group->Multiplicity, 2);
  // A list line without its three words gives no operator; the block's end ends the list, and the MATOM line
  // after it is an atom again.
  SR::read_scene_file(scene, path("list_closed.svz"));
  EXPECT_EQ(SA::atom_count(scene), 2);
  EXPECT_EQ(SG::magnetic_atom_count(scene), 0);
  EXPECT_EQ(scene.space_group->HM_Symbol.trimmed(), "P 1");
  // A line of a K run that only holds K further on, its values not read, is no vector and no fault (lines that
  // begin with K, MATOM or SKP without their values are refused: the scene-file tests hold those).
  ASSERT_TRUE(SR::read_scene_file(scene, path("holds_k_further_on.svz")).read);
  EXPECT_EQ(m.mag_k_vectors.size(), 1u);
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  EXPECT_EQ(magnetic_atom(1).label.trimmed(), "Fe2");
  ASSERT_EQ(magnetic_atom(1).components.size(), 1u);
  expect_real(magnetic_atom(1).components[0].coefficient, V3{2.0f, 0.0f, 0.0f});
  EXPECT_EQ(SA::atom_count(scene), 1);
  // An MSYM line before the block's first SYMM line belongs to no operator.
  SR::read_scene_file(scene, path("msym_first.svz"));
  ASSERT_EQ(m.mag_symm_texts.size(), 1u);
  EXPECT_EQ(msym(0), "-u,-v,-w,0.0");
}

TEST_F(SceneMagneticBlock, SecondBlockUsesTheSymmetryStoredForTheFirst) {
  SR::read_scene_file(scene, write_text("two_blocks.svz",
                                 "{\nLATTICE C\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n"
                                 "SKP 1 1 1 0 0 0 0 0 0\n}\n{\nK 0.5 0 0\nSYMM -x,-y,-z\nMSYM u,v,w,0.0\n"
                                 "MATOM Fe2 Fe 0.1 0 0\nSKP 1 1 0 1 0 0 0 0 0\n}\n"));
  ASSERT_EQ(SG::magnetic_atom_count(scene), 2);
  EXPECT_EQ(scene.magnetic_symmetry.mag_symm_texts.size(), 1u);
  EXPECT_EQ(scene.magnetic_symmetry.mag_k_vectors[0], (V3{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(magnetic_atom(2).site_positions.size(), 2u);
}

// ---- the writer ---------------------------------------------------------------------------------------------------

TEST_F(SceneMagneticBlock, WriterBlockLines) {
  SR::read_scene_file(scene, write_text(
      "three.svz",
      "ATOM Fe1 Fe 0 0 0\n{\nLATTICE -C\nK 0.5 0 0.25\nSYMM x,y,z\nMSYM u,v,w,0.0\nMSYM -u,-v,-w,0.5\n"
      "MATOM Fe1 Fe 0.25 0.5 0 SCALE 1.5 GROUP\nSKP 1 2 1.5 0 -2 0 0.25 0 0.125 COLOR 1 0 0 1\n"
      "MATOM Iron123456 Fe 0 0 0 ENVELOP ENVELOPCOL 0.1 0.2 0.3 0.4 NODISPLAY\nSKP 1 1 1 0 0 0 0 0 0\n"
      "MATOM Fe3 Fe 0 0 0.5 ENVELOP ENVELOPCOL 0.1 0.2 0.3 0.4 EDGE EDGECOL 0 0.5 1 RADIUS 2\n"
      "SKP 1 1 1 0 0 0 0 0 0\n}\n"));
  SG::set_magnetic_atoms_hidden(scene, false);
  const_cast<SM::Scene_Magnetic_Atom&>(magnetic_atom(2)).hidden = true;
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  ASSERT_TRUE(vx::rt::open(unit, path("block.svz"), o).ok());
  SW::write_magnetic_scene_block(scene, unit);
  vx::rt::close(unit);
  const std::string pad(75, ' ');
  EXPECT_EQ(slurp(path("block.svz")),
            "{\n"
            "LATTICE C\n"
            "K   0.5000  0.0000  0.2500\n"
            "SYMM x,y,z" + pad + "\n"
            "MSYM u,v,w,0.0" + std::string(71, ' ') + "\n"
            "MSYM -u,-v,-w,0.5" + std::string(68, ' ') + "\n"
            "SYMM -x,-y,-z" + std::string(72, ' ') + "\n"
            "MSYM u,v,w,0.0" + std::string(71, ' ') + "\n"
            "MSYM -u,-v,-w,0.5" + std::string(68, ' ') + "\n"
            "MATOM Fe1       Fe  0.25000  0.50000  0.00000 SCALE  1.50 GROUP          \n"
            "SKP   1  2    1.500    0.000   -2.000    0.000    0.250    0.000    0.125 COLOR  1.000 0.000 0.000 1.000\n"
            "MATOM Iron123456 Fe  0.00000  0.00000  0.00000 SCALE  1.00       ENVELOP ENVELOPCOL  0.10 0.20 0.30 0.40"
            " NODISPLAY\n"
            "SKP   1  1    1.000    0.000    0.000    0.000    0.000    0.000    0.000 COLOR  0.620 0.310 0.010 1.000\n"
            "MATOM Fe3       Fe  0.00000  0.00000  0.50000 SCALE  1.00       ENVELOP ENVELOPCOL  0.10 0.20 0.30 0.40"
            " EDGE EDGECOL  0.00 0.50 1.00 1.00 RADIUS  2.00          \n"
            "SKP   1  1    1.000    0.000    0.000    0.000    0.000    0.000    0.000 COLOR  0.620 0.310 0.010 1.000\n"
            "}\n");
}

// A turn multiplied step by step drifts off unit length; written as it is, a w above 1 would give no angle at all.
TEST_F(SceneMagneticBlock, DriftedOrientationIsWrittenAsItsUnitTurn) {
  const std::vector<std::pair<Q, std::string>> cases = {
      {Q{1.0001f, 0.0f, 0.0f, 0.0f}, "ROTAX     0.000  0.00000  0.00000  0.00000\n"},
      {Q{0.7072f, 0.0f, 0.0f, 0.7072f}, "ROTAX    90.000  0.00000  0.00000  1.00000\n"},
  };
  for (const auto& [q, want] : cases) {
    SW::write_scene_file(scene, path("drift.svz"), q);
    const std::string text = slurp(path("drift.svz"));
    EXPECT_NE(text.find("\n" + want), std::string::npos) << text;
  }
}

// ---- round trips --------------------------------------------------------------------------------------------------

std::string magnetic_summary() {
  std::ostringstream s;
  s.precision(6);
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  s << "lattice '" << m.mag_lattice << "' sets " << m.sets << '\n';
  for (const V3& k : m.mag_k_vectors) s << "k " << k(1) << ' ' << k(2) << ' ' << k(3) << '\n';
  for (const auto& t : m.mag_symm_texts) s << "symm " << t.trimmed() << '\n';
  for (const auto& t : m.mag_msym_texts) s << "msym " << t.trimmed() << '\n';
  for (const SM::Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) {
    s << "matom " << a->label.view() << a->species.view() << ' ' << a->scale << ' ' << a->group << a->envelope
      << a->edge << a->hidden << ' ' << a->site_positions.size();
    for (int k = 1; k <= 3; ++k) s << ' ' << a->position(k);
    if (a->envelope) {
      for (int k = 1; k <= 4; ++k) s << ' ' << a->envelope_colour(k);
    }
    if (a->edge) {
      for (int k = 1; k <= 4; ++k) s << ' ' << a->edge_colour(k);
      s << ' ' << a->edge_width;
    }
    s << '\n';
    for (const SM::Moment_Component& c : a->components) {
      s << "  skp " << c.k_index << ' ' << c.set_index << ' ' << c.phase;
      for (const auto& v : c.coefficient) s << ' ' << v.real() << ' ' << v.imag();
      for (int k = 1; k <= 4; ++k) s << ' ' << c.colour(k);
      s << '\n';
    }
  }
  for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) {
    s << "atom " << a->label.view() << a->symbol.view() << ' ' << a->radius << ' ' << a->hidden
      << a->colour_from_table << ' ' << a->multiplicity << '\n';
  }
  s << "group " << scene.space_group->HM_Symbol.trimmed() << ' ' << scene.space_group->Multiplicity << '\n';
  return s.str();
}

TEST_F(SceneMagneticBlock, RoundTripsKeepTheMagneticStructure) {
  const std::vector<std::pair<std::string, std::string>> scenes = {
      {"centrosymmetric.svz", fixture("lattice_minus_p_doubles_operators.svz")},
      {"variants.svz",
       "CELL 5 5 6 90 90 120\nSPACEG P 1\n{\nLATTICE R\nK 0 0 0.5\nK 0.25 0.25 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
       "MSYM -u,-v,-w,0.25\nSYMM -y,x-y,z+1/3\nMSYM -v,u-v,w,0.0\nMSYM v,-u+v,-w,0.5\n"
       "MATOM Mn1 Mn 1.25 0.5 0 SCALE 0.75 GROUP COLOR 0.2 0.3 0.4 1\nSKP 1 1 1.5 0 0 0 1.5 0 0.1\n"
       "SKP 2 2 0 0 1 0 0 0 0.25 COLOR 1 0 1 1\n"
       "MATOM Mn2 Mn 0.5 0.5 0.5 ENVELOP ENVELOPCOL 0.25 0.5 0.75 0.5\nSKP 1 1 1 1 1 0 0 0 0\n"
       "MATOM Mn3 Mn 0 0 0.5 ENVELOP ENVELOPCOL 0.25 0.5 0.75 0.5 EDGE EDGECOL 0 0 1 RADIUS 1.5\n"
       "SKP 1 1 0 2 0 0 0 0 0\nMATOM Mn4 Mn 0.2 0.2 0.2 ENVELOP\nSKP 1 1 0 2 0 0 0 0 0\n}\n"},
      // The group is named, so that the list's operators are the magnetic atoms' alone.
      {"operator_list.svz",
       "CELL 4 5 6 90 100 90\nSPACEG P 1 2/m 1\nATOM Fe1 Fe 0.1 0.2 0.3\n{\nK 0 0 0\n1 x,y,z mx,my,mz\n"
       "2 -x,y,-z -1\n3 -x,-y,-z +1\n4 x,-y,z -1\nMATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 0 0 2 0 0 0 0\n}\n"},
  };
  // The orientation the main window leaves after a drag of the trackball in two steps.
  Q dragged{1.0f, 0.0f, 0.0f, 0.0f};
  for (const auto& [from, to] : {std::pair{std::array{120, 200}, std::array{310, 140}},
                                 std::pair{std::array{310, 140}, std::array{380, 330}}}) {
    V3 p0, p1;
    Q step;
    Strucvue_View::trackball_point(from[0], from[1], 600, 480, p0);
    Strucvue_View::trackball_point(to[0], to[1], 600, 480, p1);
    Strucvue_View::trackball_rotation(p0, p1, step);
    dragged = Strucvue_Orientation::quaternion_product(step, dragged);
  }
  for (const auto& [name, source] : scenes) {
    SCOPED_TRACE(name);
    const std::string file = source.find('\n') == std::string::npos ? source : write_text(name, source);
    Q q{1.0f, 0.0f, 0.0f, 0.0f};
    SR::read_scene_file(scene, file, &q);
    q = dragged;
    ASSERT_GT(SG::magnetic_atom_count(scene), 0);
    const std::string first = magnetic_summary();
    SW::write_scene_file(scene, path("1_" + name), q);
    Q back{1.0f, 0.0f, 0.0f, 0.0f};
    SR::read_scene_file(scene, path("1_" + name), &back);
    EXPECT_EQ(magnetic_summary(), first);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(back(k), q(k), 1e-4f) << k;
    q = back;
    SW::write_scene_file(scene, path("2_" + name), q);
    // The ROTAX line of a turn that is no round angle may move in its last figure: its axis, written to five
    // decimals, is made a unit vector again when it is read. Every other line is written again byte for byte.
    std::string one = slurp(path("1_" + name)), two = slurp(path("2_" + name));
    auto rotax = [](std::string& text) {
      const std::size_t at = text.find("ROTAX ");
      const std::size_t end = text.find('\n', at);
      std::array<float, 4> v{};
      std::istringstream(text.substr(at + 6, end - at - 6)) >> v[0] >> v[1] >> v[2] >> v[3];
      text.erase(at, end - at);
      return v;
    };
    const std::array<float, 4> r1 = rotax(one), r2 = rotax(two);
    EXPECT_EQ(two, one);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r1[static_cast<std::size_t>(k)], r2[static_cast<std::size_t>(k)], 2e-5f);
  }
}

// The operator lists of two magnetic CIF files, their rows copied into scene files, against pymatgen's magnetic
// operations of the same files: the same rotations, and magnetic texts that are det(R) s R of pymatgen's time
// reversal s.
TEST_F(SceneMagneticBlock, OperatorListsOfMagneticCifsMatchPymatgen) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/mcif_operators_pymatgen.txt");
  ASSERT_TRUE(in);
  using Op = std::array<int, 10>;  // rotation row by row, time reversal
  std::vector<std::pair<std::string, std::vector<Op>>> files;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (line.rfind("FILE ", 0) == 0) {
      std::string key, name;
      words >> key >> name;
      files.push_back({name, {}});
      continue;
    }
    Op op{};
    for (int& v : op) words >> v;
    files.back().second.push_back(op);
  }
  ASSERT_EQ(files.size(), 2u);
  for (const auto& [name, want] : files) {
    SCOPED_TRACE(name);
    SR::read_scene_file(scene, fixture("../mcif/" + name.substr(0, name.rfind('.')) + ".svz"));
    const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
    ASSERT_EQ(m.mag_symm_texts.size(), want.size());
    std::vector<Op> ours;
    for (std::size_t i = 0; i < m.mag_symm_texts.size(); ++i) {
      vx::rt::M3<int> r{};
      vx::rt::V3<float> t{};
      ORVL_Crystallographic_Symmetry::Read_Operator_Text(symm(static_cast<int>(i)), 1, r, t);
      const vx::rt::M3<int> mm = SG::read_magnetic_operator(msym(static_cast<int>(i))).matrix;
      const int det = ORVL_Vector_Geometry::Determinant_I3(r);
      Op op{};
      int reversal = 0;
      for (int s : {1, -1}) {
        bool all = true;
        for (int row = 1; row <= 3; ++row) {
          for (int col = 1; col <= 3; ++col) all = all && mm(row, col) == det * s * r(row, col);
        }
        if (all) reversal = s;
      }
      for (int row = 1; row <= 3; ++row) {
        for (int col = 1; col <= 3; ++col) op[static_cast<std::size_t>(3 * (row - 1) + col - 1)] = r(row, col);
      }
      op[9] = reversal;
      EXPECT_NE(reversal, 0) << symm(static_cast<int>(i)) << " " << msym(static_cast<int>(i));
      ours.push_back(op);
    }
    std::vector<Op> sorted_want = want;
    std::sort(ours.begin(), ours.end());
    std::sort(sorted_want.begin(), sorted_want.end());
    EXPECT_EQ(ours, sorted_want);
    EXPECT_EQ(SG::magnetic_atom_count(scene), 1);
  }
}

// ---- files of the engine ------------------------------------------------------------------------------------------

TEST_F(SceneMagneticBlock, MagneticFilesOfTheEngine) {
  SR::read_scene_file(scene, VX_TEST_DATA_DIR "/engine/model_files/mnf2_m1.svz");
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  EXPECT_EQ(m.mag_lattice, 'P');
  EXPECT_EQ(m.mag_symm_texts.size(), 16u);
  EXPECT_EQ(msym(1), "v,-u,-w,0.0");
  EXPECT_EQ(SA::atom_count(scene), 2);
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  const SM::Scene_Magnetic_Atom& mn = magnetic_atom(1);
  EXPECT_TRUE(mn.group);
  ASSERT_EQ(mn.components.size(), 1u);
  expect_real(mn.components[0].coefficient, V3{0.0f, 0.0f, 4.6f});
  // Mn at the origin and at the body centre, antiparallel along c.
  EXPECT_EQ(mn.site_positions.size(), 16u);

  SR::read_scene_file(scene, VX_TEST_DATA_DIR "/engine/model_files/cone_m2.svz");
  ASSERT_EQ(SG::magnetic_atom_count(scene), 1);
  EXPECT_EQ(m.mag_k_vectors.size(), 2u);
  ASSERT_EQ(magnetic_atom(1).components.size(), 2u);
  EXPECT_EQ(magnetic_atom(1).components[1].k_index, 2);
  EXPECT_NEAR(magnetic_atom(1).components[1].coefficient[1].imag(), 1.92836f, 1e-5f);
  EXPECT_EQ(SA::atom_count(scene), 1);

  // The displacements of a mode as moments: four atoms with their own ATOM lines, arrows starting at the atoms.
  SR::read_scene_file(scene, VX_TEST_DATA_DIR "/engine/model_files/perovskite_modes_calc_1_Irrep_GM4-.svz");
  EXPECT_FLOAT_EQ(scene.arrow_start, SM::Arrow_From_Atom);
  EXPECT_EQ(SA::atom_count(scene), 4);
  EXPECT_EQ(m.mag_symm_texts.size(), 8u);
  ASSERT_EQ(SG::magnetic_atom_count(scene), 4);
  EXPECT_EQ(magnetic_atom(2).label.trimmed(), "Ti");
  EXPECT_FLOAT_EQ(magnetic_atom(2).scale, 1.4888f);
  expect_real(magnetic_atom(2).components[0].coefficient, V3{0.0f, 0.0f, 0.806f});
  expect_real(magnetic_atom(4).components[0].coefficient, V3{0.0f, 0.0f, -0.6448f});
}

}  // namespace
