// The structure CIF writer: the template blocks as transcribed, the forms of every mode against golden files, the
// data lines (block code, Ueq, occupancies, multiplicities), the files that cannot be written, and a structure read
// back from what mode 2 wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_cif_writer_internal.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace fs = std::filesystem;
using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Atom_Record;

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/structfiles/";

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Whole_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- The template ----

std::vector<std::string> Template_Lines() {
  std::vector<std::string> all;
  for (int k = 1; k <= SF::detail::CIF_Template_Block_Count; ++k)
    for (std::string_view line : SF::detail::CIF_Template_Block(k)) all.emplace_back(line);
  return all;
}

TEST(CIF_Template, TranscribedByteForByte) {
  const std::vector<std::string> lines = Template_Lines();
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\n");
  EXPECT_EQ(lines.size(), 455u);
  EXPECT_EQ(Crc32(text), 0xdd7e1ddbu);

  // The data file holds the same lines; a line that differs shows its length.
  const vxtest::Lines expected = vxtest::Fixture("structfiles", "cif_template/template_blocks.txt");
  ASSERT_EQ(expected.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), expected[i].size()) << "line " << i + 1 << " [" << lines[i] << "]";
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }

  const std::vector<std::size_t> per_block = {8, 3, 111, 27, 5, 14, 33, 16, 13, 15, 6, 26, 14, 8, 15, 4, 21, 39, 77};
  for (int k = 1; k <= 19; ++k)
    EXPECT_EQ(SF::detail::CIF_Template_Block(k).size(), per_block[static_cast<std::size_t>(k - 1)]) << "block " << k;
  EXPECT_TRUE(SF::detail::CIF_Template_Block(0).empty());
  EXPECT_TRUE(SF::detail::CIF_Template_Block(20).empty());
}

// Where the distinctive lines stand: block, line of the block, text.
struct Template_Line_Case {
  int block, line;
  std::string text;
};

TEST(CIF_Template, DistinctiveLines) {
  const std::string long_rule = "#==============================================================================";
  ASSERT_EQ(long_rule.size(), 79u);
  const std::vector<Template_Line_Case> cases = {
      {3, 51, "_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO"},
      {3, 52, long_rule},
      {3, 54, "# 3. TITLE AND AUTHOR LIST"},
      {3, 59, "_publ_section_title_footnote"},
      {3, 60, ";"},  // two ";" lines, no "?" between them
      {3, 61, ";"},
      {3, 80, "_publ_section_synopsis"},
      {3, 81, ";  ?"},
      {3, 83, "_publ_section_abstract"},
      {3, 84, "; ?"},
      {3, 85, ";          "},
      {11, 4, "_pd_meas_special_details"},
      {11, 5, ";  ?"},
      {4, 27, "    ?    ?    ?    ?    ?      ?    "},
      {19, 18, "    ?   ?   ?   ?   ?   ?"},
      {19, 30, "_geom_angle_atom_site_label_1 "},
      {19, 77, "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "},
  };
  for (const Template_Line_Case& c : cases) {
    const auto block = SF::detail::CIF_Template_Block(c.block);
    ASSERT_LE(static_cast<std::size_t>(c.line), block.size()) << "block " << c.block;
    EXPECT_EQ(std::string(block[static_cast<std::size_t>(c.line - 1)]), c.text)
        << "block " << c.block << " line " << c.line;
  }
  // One long rule only; every other rule is 78 characters.
  int long_rules = 0, rules = 0;
  for (const std::string& l : Template_Lines()) {
    if (l == long_rule) ++long_rules;
    if (l == long_rule.substr(0, 78)) ++rules;
    EXPECT_LE(l.size(), 79u) << l;
  }
  EXPECT_EQ(long_rules, 1);
  EXPECT_EQ(rules, 13);
  EXPECT_EQ(std::string(SF::detail::CIF_Template_Block(19).back()).size(), 35u);
}

// ---- Structures ----

struct Structure {
  CM::Cell_Type cell;
  CS::Space_Group group;
  Atom_List atoms;
  ~Structure() { ORVL_Atoms::Release_Atom_List(atoms); }
};

void Set_Cell(Structure& s, vx::rt::V3<float> lengths, vx::rt::V3<float> angles, vx::rt::V3<float> length_sigmas,
              vx::rt::V3<float> angle_sigmas) {
  CM::Set_Cell_Metrics(lengths, angles, s.cell, "A", length_sigmas, angle_sigmas);
}

Atom_Record Atom(const std::string& label, const std::string& symbol, vx::rt::V3<float> x, vx::rt::V3<float> sx,
                 float occupancy, int multiplicity) {
  Atom_Record a;
  ORVL_Atoms::Init_Atom(a);
  a.Label = label;
  a.Chemical_Symbol = symbol.substr(0, 2);
  a.Scattering_Symbol = symbol;
  a.Position = x;
  a.Position_Sigma = sx;
  a.Occupancy = occupancy;
  a.Multiplicity = multiplicity;
  return a;
}

void Set_Atoms(Structure& s, const std::vector<Atom_Record>& atoms) {
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), s.atoms);
  for (std::size_t i = 0; i < atoms.size(); ++i) s.atoms.Atoms(static_cast<int>(i) + 1) = atoms[i];
}

// The structure of fe1_p21c_aniso.cif as the CIF reader gives it: P 1 21/c 1; Fe1 anisotropic (betas), O1 at the
// origin (multiplicity 2 of 4) with the occupancy 0.5 of its site.
void Fe1_P21c_Aniso(Structure& s) {
  SF::Read_Structure_File(Data + "cif/fe1_p21c_aniso.cif", s.cell, s.group, s.atoms, "cif");
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  ASSERT_EQ(s.atoms.Atom_Count, 2);
  ASSERT_EQ(s.atoms.Atoms(1).Thermal_Kind.trimmed(), "aniso");
  ASSERT_EQ(s.atoms.Atoms(1).Displacement_Kind.trimmed(), "beta");
  ASSERT_FLOAT_EQ(s.atoms.Atoms(2).Occupancy, 0.25f);
}

// A monoclinic cell (5, 6, 7; beta 100) in C 1 2/c 1: Mn1 anisotropic with a U tensor on the two-fold
// (multiplicity 4 of 8), O1 in a general position with a negative coordinate, O2 without its multiplicity.
void Monoclinic_Aniso(Structure& s) {
  Set_Cell(s, {5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, {0.001f, 0.001f, 0.002f}, {0.0f, 0.01f, 0.0f});
  CS::Set_SpaceGroup("C 1 2/c 1", s.group);
  Atom_Record mn = Atom("Mn1", "Mn2+", {0.0f, 0.3012f, 0.25f}, {0.0f, 0.0005f, 0.0f}, 0.5f, 4);
  mn.Thermal_Kind = "aniso";
  mn.Displacement_Kind = "u_ij";
  mn.Displacement_Tensor = {0.01f, 0.02f, 0.03f, 0.0f, 0.005f, 0.0f};
  mn.Displacement_Tensor_Sigma = {0.001f, 0.001f, 0.002f, 0.0f, 0.0005f, 0.0f};
  Atom_Record o1 = Atom("O1", "O2-", {-0.1234f, 0.2f, 0.3f}, {0.0012f, 0.0f, 0.0f}, 1.0f, 8);
  o1.B_Iso = 1.0f;
  o1.B_Iso_Sigma = 0.1f;
  Atom_Record o2 = Atom("O2", "O2-", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, 0);
  o2.B_Iso = 0.5f;
  Set_Atoms(s, {mn, o1, o2});
}

class CIF_Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx_cif_writer_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  vxtest::Lines Write(const std::string& name, int mode, const std::string& code, const Structure& s) {
    const std::string path = (dir_ / name).string();
    SF::Write_Structure_Cif(path, mode, code, s.cell, s.group, s.atoms);
    EXPECT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
    return vxtest::ReadLines(path);
  }

  fs::path dir_;
};

// ---- Golden files ----

struct Golden_Case {
  const char* golden;
  void (*structure)(Structure&);
  const char* code;
  int mode;
};

class CIF_Writer_Golden : public CIF_Writer, public ::testing::WithParamInterface<Golden_Case> {};

// The file written is the golden file without its banner, byte for byte. With VX_GOLDEN_OUT set the files are
// also written there, to be read through before they replace the golden ones.
TEST_P(CIF_Writer_Golden, ByteForByte) {
  const Golden_Case& c = GetParam();
  Structure s;
  c.structure(s);
  const fs::path path = dir_ / c.golden;
  SF::Write_Structure_Cif(path.string(), c.mode, c.code, s.cell, s.group, s.atoms);
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  const std::string got = Whole_File(path);
  // A comment line: the golden file is itself a CIF that outside readers take.
  const std::string banner =
      "# ORVL_Structure_Files_cif_writer_test.cpp: Write_Structure_Cif, mode " + std::to_string(c.mode) + "\n";
  if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
    std::ofstream(fs::path(out) / c.golden, std::ios::binary) << banner << got;
  }
  const std::string golden = Whole_File(Data + "golden/" + c.golden);
  ASSERT_FALSE(golden.empty()) << c.golden;
  EXPECT_EQ(golden.substr(0, golden.find('\n') + 1), banner) << c.golden;
  // Byte for byte; where they differ, the lines below show how.
  EXPECT_TRUE(got == golden.substr(golden.find('\n') + 1)) << c.golden;
  vxtest::ExpectSameLines(vxtest::ReadLines(path.string()), vxtest::Fixture("structfiles", std::string("golden/") + c.golden),
                          c.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CIF_Writer_Golden,
    ::testing::Values(Golden_Case{"fe1_p21c_aniso_mode0.cif", Fe1_P21c_Aniso, "phase1", 0},
                      Golden_Case{"fe1_p21c_aniso_mode1.cif", Fe1_P21c_Aniso, "phase1", 1},
                      Golden_Case{"fe1_p21c_aniso_mode2.cif", Fe1_P21c_Aniso, "phase1", 2},
                      Golden_Case{"fe1_p21c_aniso_mode-1.cif", Fe1_P21c_Aniso, "phase1", -1},
                      Golden_Case{"monoclinic_aniso_mode0.cif", Monoclinic_Aniso, "mono", 0},
                      Golden_Case{"monoclinic_aniso_mode1.cif", Monoclinic_Aniso, "mono", 1},
                      Golden_Case{"monoclinic_aniso_mode2.cif", Monoclinic_Aniso, "mono", 2},
                      Golden_Case{"monoclinic_aniso_mode-1.cif", Monoclinic_Aniso, "mono", -1}),
    [](const ::testing::TestParamInfo<Golden_Case>& info) {
      std::string name = info.param.golden;
      name = name.substr(0, name.find('.'));
      for (char& ch : name)
        if (ch == '-') ch = 'm';
      return name;
    });

// ---- The forms ----

std::size_t Find(const vxtest::Lines& lines, const std::string& line, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

bool Has_Block_Lines(const vxtest::Lines& lines, int k) {
  const auto block = SF::detail::CIF_Template_Block(k);
  for (std::size_t i = 0; i + block.size() <= lines.size(); ++i) {
    std::size_t j = 0;
    while (j < block.size() && lines[i + j] == block[j]) ++j;
    if (j == block.size()) return true;
  }
  return false;
}

// Which blocks every mode writes, and that no item stands before the first data_ line.
TEST_F(CIF_Writer, ModesWriteTheirBlocksAndEveryItemInADataBlock) {
  struct Case {
    int mode;
    std::vector<int> blocks;
    std::string heading;
  };
  const std::vector<Case> cases = {
      {0, {1, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 19}, "# 6. CRYSTAL DATA"},
      {1, {3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 17, 18, 19}, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"},
      {-1, {3, 4, 5, 8, 10, 14, 18, 19}, ""},
      {-7, {3, 4, 5, 8, 10, 14, 18, 19}, ""},
      {2, {2}, "# 6. CRYSTAL DATA"},
      {3, {2}, ""},
  };
  Structure s;
  Fe1_P21c_Aniso(s);
  for (const Case& c : cases) {
    const vxtest::Lines lines = Write("m.cif", c.mode, "phase1", s);
    for (int k = 1; k <= 19; ++k) {
      const bool wanted = std::find(c.blocks.begin(), c.blocks.end(), k) != c.blocks.end();
      // Block 2's three lines stand nowhere else; the others are told apart by their whole text.
      EXPECT_EQ(Has_Block_Lines(lines, k), wanted) << "mode " << c.mode << " block " << k;
    }
    const std::size_t data = Find(lines, "data_phase1");
    ASSERT_LT(data, lines.size()) << "mode " << c.mode;
    // The heading between the rule's blank lines, or the two blank lines alone.
    const std::size_t sym = Find(lines, "_symmetry_cell_setting               ?", data);
    ASSERT_LT(sym, lines.size()) << "mode " << c.mode;
    ASSERT_GT(sym, data + 4) << "mode " << c.mode;
    const std::string rule = std::string("#").append(77, '=');
    EXPECT_EQ(lines[sym - 1], " ") << "mode " << c.mode;
    if (c.heading.empty()) {
      EXPECT_EQ(lines[sym - 2], " ") << "mode " << c.mode;
      EXPECT_EQ(lines[sym - 3], rule) << "mode " << c.mode;
    } else {
      EXPECT_EQ(lines[sym - 2], c.heading) << "mode " << c.mode;
      EXPECT_EQ(lines[sym - 3], " ") << "mode " << c.mode;
      EXPECT_EQ(lines[sym - 4], rule) << "mode " << c.mode;
    }
    // Before the first data_ line stand comments and blank lines only.
    const std::size_t first_data = c.mode < 2 ? Find(lines, "data_global") : data;
    ASSERT_LT(first_data, lines.size()) << "mode " << c.mode;
    for (std::size_t i = 0; i < first_data; ++i)
      EXPECT_TRUE(lines[i] == " " || lines[i][0] == '#') << "mode " << c.mode << " line " << i + 1 << ": " << lines[i];
    if (c.mode == 1 || c.mode < 0) {
      EXPECT_EQ(lines[0], std::string("#").append(77, '=')) << "mode " << c.mode;
      EXPECT_EQ(lines[1], "data_global");
      EXPECT_EQ(lines[4], "# PROCESSING SUMMARY (IUCr Office Use Only)");
    }
  }
}

TEST_F(CIF_Writer, DataBlockCodes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"phase1", "data_phase1"}, {"  x", "data_x"}, {" my phase 2  ", "data_my_phase_2"}, {"", "data_?"}, {"   ", "data_?"}};
  Structure s;
  Fe1_P21c_Aniso(s);
  for (const auto& [code, line] : cases) {
    const vxtest::Lines lines = Write("code.cif", 2, code, s);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[4], line) << "[" << code << "]";
  }
}

// The row of the atom with the label, split into its words.
std::vector<std::string> Row_Words(const vxtest::Lines& lines, const std::string& label, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(" " + label + " ", 0) == 0) {
      std::istringstream s(lines[i]);
      std::vector<std::string> w;
      for (std::string x; s >> x;) w.push_back(x);
      return w;
    }
  return {};
}

// Ueq is that of the tensor; occupancies are those of the site (occupancy N/m), a multiplicity of 0 is the
// group's; the row's values stand after one blank, two before a value that is not negative.
TEST_F(CIF_Writer, AtomRows) {
  Structure s;
  Monoclinic_Aniso(s);
  const vxtest::Lines lines = Write("mono.cif", 2, "mono", s);
  const std::vector<std::string> mn = Row_Words(lines, "Mn1");
  ASSERT_EQ(mn.size(), 8u);
  EXPECT_EQ(mn[4].substr(0, mn[4].find('(')), "0.0198");  // not (U11 + U22 + U33) / 3 = 0.02
  EXPECT_NEAR(std::stof(mn[4]), 0.0198177f, 5e-5f);
  EXPECT_NEAR(CM::Equivalent_Uiso(s.cell, s.atoms.Atoms(1).Displacement_Tensor), 0.0198177f, 1e-6f);
  EXPECT_EQ(mn[5], "1.00000");  // 0.5 x 8 / 4
  EXPECT_EQ(mn[6], "Uani");
  EXPECT_EQ(mn[7], "Mn2+");
  const std::vector<std::string> o2 = Row_Words(lines, "O2");
  ASSERT_EQ(o2.size(), 8u);
  EXPECT_EQ(o2[5], "1.00000");  // multiplicity 4 of the inversion centre, from the group
  const std::size_t o1 = Find(lines, " O1 -0.1234(12)  0.20000  0.30000  0.0127(13)  1.00000 Uiso O2- ");
  EXPECT_LT(o1, lines.size()) << "B 1.0(1) gives U 0.01267(127)";
  // The anisotropic loop: label, the six U, two blanks and the four characters of the symbol.
  EXPECT_LT(Find(lines, " Mn1  0.0100(10)  0.0200(10)  0.030(2)  0.00000  0.0050(5)  0.00000  Mn2+"), lines.size());
}

// A cell whose volume is wider than its field (edges of a virus crystal and the longest a cell reader takes): the
// field widens to the volume's digits, and the file reads back with its cell.
TEST_F(CIF_Writer, AVolumeWiderThanItsFieldWidens) {
  for (const float edge : {2200.0f, 100000.0f}) {
    Structure s;
    Set_Cell(s, {edge, edge, edge}, {90.0f, 90.0f, 90.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    CS::Set_SpaceGroup("P 1", s.group);
    Set_Atoms(s, {Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}, 1.0f, 1)});
    const vxtest::Lines lines = Write("big.cif", 2, "big", s);
    bool found = false;
    for (const std::string& l : lines) {
      EXPECT_EQ(l.find('*'), std::string::npos) << l;
      if (l.rfind("_cell_volume", 0) != 0) continue;
      found = true;
      const double v = std::stod(l.substr(12));
      const double e = static_cast<double>(edge);
      EXPECT_NEAR(v / (e * e * e), 1.0, 1e-6) << l;
    }
    EXPECT_TRUE(found);
    Structure again;
    SF::Read_Structure_File((dir_ / "big.cif").string(), again.cell, again.group, again.atoms, "cif");
    ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(again.cell.Lengths(k), edge);
  }
}

// A group without operators (multiplicity 0) and an empty atom list write their headers only; an atom's
// occupancy is then written as it is, never divided by the missing multiplicities.
TEST_F(CIF_Writer, EmptyGroupAndAtomList) {
  Structure s;
  Fe1_P21c_Aniso(s);
  CS::Reset_Space_Group(s.group);
  Atom_Record x = Atom("X1", "Fe", {0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}, 0.75f, 0);
  Set_Atoms(s, {x});
  vxtest::Lines lines = Write("empty.cif", 2, "e", s);
  EXPECT_LT(Find(lines, "_symmetry_space_group_name_H-M       ''"), lines.size());
  EXPECT_LT(Find(lines, "_symmetry_space_group_name_Hall      ''"), lines.size());
  const std::size_t loop = Find(lines, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  ASSERT_LT(loop + 2, lines.size());
  EXPECT_EQ(lines[loop + 1], " ");
  EXPECT_EQ(lines[loop + 2], "_cell_length_a                       5.4321(3)");
  const std::vector<std::string> row = Row_Words(lines, "X1");
  ASSERT_EQ(row.size(), 8u);
  EXPECT_EQ(row[5], "0.75000");

  ORVL_Atoms::Release_Atom_List(s.atoms);
  s.atoms.Atom_Count = 0;
  lines = Write("empty.cif", 2, "e", s);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "    _atom_site_type_symbol");
  EXPECT_EQ(Find(lines, "loop_", Find(lines, "    _atom_site_type_symbol")), lines.size());
}

// Labels and symbols that would break a row into more or fewer values.
TEST_F(CIF_Writer, LabelsAndSymbolsStayOneValueEach) {
  Structure s;
  Fe1_P21c_Aniso(s);
  Atom_Record a = Atom("Fe 2", "", {0.1f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}, 1.0f, 4);
  Set_Atoms(s, {a});
  const vxtest::Lines lines = Write("words.cif", 2, "w", s);
  const std::vector<std::string> row = Row_Words(lines, "Fe_2");
  ASSERT_EQ(row.size(), 8u);
  EXPECT_EQ(row[7], "?");
}

// ---- Files ----

TEST_F(CIF_Writer, FileAlreadyOpenIsRewrittenOnItsUnit) {
  Structure s;
  Fe1_P21c_Aniso(s);
  const std::string path = (dir_ / "open.cif").string();
  ASSERT_TRUE(vx::rt::open(47, path, {.status = "replace", .action = "write"}).ok());
  ASSERT_TRUE(vx::rt::write_line(47, "old text that goes").ok());
  SF::Write_Structure_Cif(path, 2, "phase1", s.cell, s.group, s.atoms);
  EXPECT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  EXPECT_FALSE(vx::rt::is_open(47));
  EXPECT_FALSE(vx::rt::is_open(61));
  const vxtest::Lines lines = vxtest::ReadLines(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], std::string(66, '#'));
  // Written again, the file holds the second writing only.
  SF::Write_Structure_Cif(path, 2, "again", s.cell, s.group, s.atoms);
  const vxtest::Lines again = vxtest::ReadLines(path);
  ASSERT_EQ(again.size(), lines.size());
  EXPECT_EQ(again[4], "data_again");
}

TEST_F(CIF_Writer, FilesThatCannotBeWritten) {
  Structure s;
  Fe1_P21c_Aniso(s);
  // A folder that does not exist: the file cannot be created.
  const std::string missing = (dir_ / "no_such_folder" / "x.cif").string();
  SF::Format_Error = false;
  SF::Write_Structure_Cif(missing, 0, "phase1", s.cell, s.group, s.atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "Error opening the file: " + missing);
  EXPECT_FALSE(vx::rt::is_open(61));

  // A full disk: the file that lost its lines is not left behind.
  const fs::path full = dir_ / "full.cif";
  fs::create_symlink("/dev/full", full);
  SF::Write_Structure_Cif(full.string(), 0, "phase1", s.cell, s.group, s.atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "Error writing the file: " + full.string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(full)));
  EXPECT_FALSE(vx::rt::is_open(61));

  // The next call that succeeds clears the state.
  Write("ok.cif", 2, "phase1", s);
}

// Values that are not finite numbers are refused before anything is written: the file keeps what it held.
TEST_F(CIF_Writer, NonFiniteValuesRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    void (*spoil)(Structure&, float);
    float value;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cell length", [](Structure& s, float v) { s.cell.Lengths(2) = v; }, nan, "Not a finite number in the cell"},
      {"angle sigma", [](Structure& s, float v) { s.cell.Angle_Sigmas(2) = v; }, inf, "Not a finite number in the cell"},
      {"volume", [](Structure& s, float v) { s.cell.Volume = v; }, -inf, "Not a finite number in the cell"},
      {"x", [](Structure& s, float v) { s.atoms.Atoms(2).Position(1) = v; }, nan, "Not a finite number in the atom O1"},
      {"sigma y", [](Structure& s, float v) { s.atoms.Atoms(1).Position_Sigma(2) = v; }, inf,
       "Not a finite number in the atom Fe1"},
      {"occupancy", [](Structure& s, float v) { s.atoms.Atoms(2).Occupancy = v; }, nan,
       "Not a finite number in the atom O1"},
      {"B", [](Structure& s, float v) { s.atoms.Atoms(2).B_Iso = v; }, inf, "Not a finite number in the atom O1"},
      {"beta 13", [](Structure& s, float v) { s.atoms.Atoms(1).Displacement_Tensor(5) = v; }, nan,
       "Not a finite number in the atom Fe1"},
      {"beta sigma 33", [](Structure& s, float v) { s.atoms.Atoms(1).Displacement_Tensor_Sigma(3) = v; }, inf,
       "Not a finite number in the atom Fe1"},
  };
  const std::string path = (dir_ / "kept.cif").string();
  for (const Case& c : cases) {
    std::ofstream(path) << "kept\n";
    Structure s;
    Fe1_P21c_Aniso(s);
    c.spoil(s, c.value);
    SF::Write_Structure_Cif(path, 0, "phase1", s.cell, s.group, s.atoms);
    EXPECT_TRUE(SF::Format_Error) << c.what;
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), c.message + "; nothing written to " + path) << c.what;
    EXPECT_EQ(Whole_File(path), "kept\n") << c.what;
  }
}

// ---- Read back ----

// Mode 2 of a structure read from a CIF reads back, through the entry, to the same structure: the same cell and
// group, and the same atoms within the figures the file gives them (half a unit of the last digit written).
TEST_F(CIF_Writer, Mode2ReadsBackToTheSameStructure) {
  Structure first, again;
  SF::Read_Structure_File(Data + "cif/fe1_p21c_aniso.cif", first.cell, first.group, first.atoms, "cif");
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  ASSERT_EQ(first.atoms.Atom_Count, 2);
  const std::string path = (dir_ / "phase1.cif").string();
  SF::Write_Structure_Cif(path, 2, "phase1", first.cell, first.group, first.atoms);
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  SF::Read_Structure_File(path, again.cell, again.group, again.atoms, "cif");
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();

  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(again.cell.Lengths(k), first.cell.Lengths(k)) << "length " << k;
    EXPECT_FLOAT_EQ(again.cell.Angles(k), first.cell.Angles(k)) << "angle " << k;
    EXPECT_FLOAT_EQ(again.cell.Length_Sigmas(k), first.cell.Length_Sigmas(k)) << "length su " << k;
    EXPECT_FLOAT_EQ(again.cell.Angle_Sigmas(k), first.cell.Angle_Sigmas(k)) << "angle su " << k;
  }
  EXPECT_EQ(again.group.Hall_Symbol.trimmed(), first.group.Hall_Symbol.trimmed());
  EXPECT_EQ(again.group.HM_Symbol.trimmed(), first.group.HM_Symbol.trimmed());
  EXPECT_EQ(again.group.Multiplicity, first.group.Multiplicity);
  ASSERT_EQ(again.atoms.Atom_Count, first.atoms.Atom_Count);
  for (int i = 1; i <= first.atoms.Atom_Count; ++i) {
    const Atom_Record& a = first.atoms.Atoms(i);
    const Atom_Record& b = again.atoms.Atoms(i);
    const std::string where = a.Label.trimmed();
    EXPECT_EQ(b.Label.trimmed(), a.Label.trimmed());
    EXPECT_EQ(b.Scattering_Symbol.trimmed(), a.Scattering_Symbol.trimmed()) << where;
    EXPECT_EQ(b.Multiplicity, a.Multiplicity) << where;
    EXPECT_EQ(b.Thermal_Kind.trimmed(), a.Thermal_Kind.trimmed()) << where;
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(b.Position(k), a.Position(k), 0.5f * a.Position_Sigma(k) + 5e-6f) << where << " x" << k;
      EXPECT_FLOAT_EQ(b.Position_Sigma(k), a.Position_Sigma(k)) << where << " su x" << k;
    }
    EXPECT_NEAR(b.Occupancy, a.Occupancy, 0.5f * a.Occupancy_Sigma + 5e-6f) << where;
    if (a.Thermal_Kind.trimmed() == "aniso") {
      const CM::Tensor6 ua = CM::Convert_Beta_To_U(a.Displacement_Tensor, first.cell);
      const CM::Tensor6 ub = CM::Convert_Beta_To_U(b.Displacement_Tensor, again.cell);
      const CM::Tensor6 su = CM::Convert_Beta_To_U(a.Displacement_Tensor_Sigma, first.cell);
      for (int k = 1; k <= 6; ++k) EXPECT_NEAR(ub(k), ua(k), 0.5f * su(k) + 5e-6f) << where << " U" << k;
    } else {
      EXPECT_NEAR(b.B_Iso, a.B_Iso, 0.5f * a.B_Iso_Sigma + 5e-4f) << where;
    }
  }
}

}  // namespace
