// The phase reader of control files, through the structure-file entry (kind "pcr") and directly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
using ORVL_Atoms::Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;

std::string Data(const std::string& path) { return std::string(VX_TEST_DATA_DIR) + "/" + path; }

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  EXPECT_FALSE(lines.empty()) << path;
  return lines;
}

SF::File_Lines Held(const std::vector<std::string>& lines) {
  SF::File_Lines text;
  text.Count = static_cast<int>(lines.size());
  text.Lines.allocate(text.Count);
  for (int i = 1; i <= text.Count; ++i) text.Lines(i) = lines[static_cast<size_t>(i - 1)];
  return text;
}

// The lines of a fixture with the lines that begin with `from` replaced by `to`; the fixture as it is when from
// is empty.
std::vector<std::string> Variant(const std::string& fixture, const std::string& from, const std::string& to) {
  std::vector<std::string> lines = FileLines(Data(fixture));
  if (from.empty()) return lines;
  int replaced = 0;
  for (std::string& l : lines)
    if (l.rfind(from, 0) == 0) {
      l = to;
      ++replaced;
    }
  EXPECT_GT(replaced, 0) << fixture << ": no line begins with [" << from << "]";
  return lines;
}

struct Read_Result {
  Cell_Type cell;
  Space_Group group;
  Atom_List atoms;
};

void Read(const std::string& name, std::optional<int> phase, Read_Result& r, SF::File_Lines* lines = nullptr,
          std::optional<std::string_view> frame = std::nullopt) {
  SF::Read_Structure_File(name, r.cell, r.group, r.atoms, "pcr", phase, nullptr, lines, frame);
}

struct Expected_Atom {
  const char* label;
  const char* symbol;
  float x, y, z, biso, occ;
  int multiplicity;
  const char* thermal;
};

struct Phase_Case {
  const char* file;
  std::optional<int> phase;
  float a, b, c, alpha, beta, gamma;
  int group_number;
  std::vector<Expected_Atom> atoms;
};

// Real control files of the engine and fixtures cut from them, in both layouts.
TEST(ReadPCRStructure, ReadsThePhaseAskedForInBothLayouts) {
  const std::vector<Phase_Case> cases = {
      {"engine/nacl_n.pcr", std::nullopt, 5.635f, 5.635f, 5.635f, 90, 90, 90, 225,
       {{"Na", "Na", 0, 0, 0, 1.0f, 0.0208333f, 4, "isotr"},
        {"Cl", "Cl", 0.5f, 0.5f, 0.5f, 1.0f, 0.0208333f, 4, "isotr"}}},
      // Standard layout: the phase count is the third number of the job line; "#" comments end the cell and
      // atom lines.
      {"engine/pbso4_pnma.pcr", 1, 8.48f, 5.40f, 6.96f, 90, 90, 90, 62,
       {{"Pb", "Pb", 0.1879f, 0.25f, 0.167f, 1.2f, 0.5f, 4, "isotr"},
        {"S", "S", 0.0633f, 0.25f, 0.6842f, 0.6f, 0.5f, 4, "isotr"},
        {"O1", "O", 0.9079f, 0.25f, 0.5953f, 1.1f, 0.5f, 4, "isotr"},
        {"O2", "O", 0.1934f, 0.25f, 0.5427f, 1.3f, 0.5f, 4, "isotr"},
        {"O3", "O", 0.0811f, 0.0272f, 0.8086f, 1.2f, 1.0f, 8, "isotr"}}},
      {"structfiles/pcr/silicon_two_atoms.pcr", std::nullopt, 5.4307f, 5.4307f, 5.4307f, 90, 90, 90, 227,
       {{"Si", "Si", 0.125f, 0.125f, 0.125f, 0.5f, 0.0416667f, 8, "isotr"},
        {"O1", "O", 0, 0, 0, 0, 0.0833333f, 16, "aniso"}}},
      {"structfiles/pcr/two_phases.pcr", 1, 5.635f, 5.635f, 5.635f, 90, 90, 90, 225,
       {{"Na", "Na", 0, 0, 0, 1.0f, 0.0208333f, 4, "isotr"},
        {"Cl", "Cl", 0.5f, 0.5f, 0.5f, 1.0f, 0.0208333f, 4, "isotr"}}},
      {"structfiles/pcr/two_phases.pcr", 2, 5.4307f, 5.4307f, 5.4307f, 90, 90, 90, 227,
       {{"Si", "Si", 0.125f, 0.125f, 0.125f, 0.5f, 0.0416667f, 8, "isotr"},
        {"O1", "O", 0, 0, 0, 0, 0.0833333f, 16, "aniso"}}},
      {"structfiles/pcr/two_phases_standard.pcr", 2, 5.4307f, 5.4307f, 5.4307f, 90, 90, 90, 227,
       {{"Si", "Si", 0.125f, 0.125f, 0.125f, 0.5f, 0.0416667f, 8, "isotr"}}},
      {"structfiles/pcr/two_phases_standard.pcr", 1, 8.48f, 5.40f, 6.96f, 90, 90, 90, 62,
       {{"Pb", "Pb", 0.1879f, 0.25f, 0.167f, 1.2f, 0.5f, 4, "isotr"},
        {"S", "S", 0.0633f, 0.25f, 0.6842f, 0.6f, 0.5f, 4, "isotr"},
        {"O1", "O", 0.9079f, 0.25f, 0.5953f, 1.1f, 0.5f, 4, "isotr"},
        {"O2", "O", 0.1934f, 0.25f, 0.5427f, 1.3f, 0.5f, 4, "isotr"},
        {"O3", "O", 0.0811f, 0.0272f, 0.8086f, 1.2f, 1.0f, 8, "isotr"}}},
  };
  for (const Phase_Case& c : cases) {
    const std::string what = std::string(c.file) + " phase " + (c.phase ? std::to_string(*c.phase) : "absent");
    Read_Result r;
    Read(Data(c.file), c.phase, r);
    ASSERT_FALSE(SF::Format_Error) << what << ": " << SF::Format_Error_Message.trimmed();
    const float cell[6] = {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    for (int k = 1; k <= 3; ++k) {
      EXPECT_FLOAT_EQ(r.cell.Lengths(k), cell[k - 1]) << what << " length " << k;
      EXPECT_FLOAT_EQ(r.cell.Angles(k), cell[k + 2]) << what << " angle " << k;
    }
    EXPECT_EQ(r.group.Number, c.group_number) << what;
    ASSERT_EQ(r.atoms.Atom_Count, static_cast<int>(c.atoms.size())) << what;
    for (int i = 1; i <= r.atoms.Atom_Count; ++i) {
      const ORVL_Atoms::Atom_Record& a = r.atoms.Atoms(i);
      const Expected_Atom& e = c.atoms[static_cast<size_t>(i - 1)];
      const std::string at = what + " atom " + e.label;
      EXPECT_EQ(a.Label.trimmed(), e.label) << at;
      EXPECT_EQ(a.Chemical_Symbol.trimmed(), e.symbol) << at;
      EXPECT_EQ(a.Scattering_Symbol.trimmed(), "") << at;
      EXPECT_FLOAT_EQ(a.Position(1), e.x) << at;
      EXPECT_FLOAT_EQ(a.Position(2), e.y) << at;
      EXPECT_FLOAT_EQ(a.Position(3), e.z) << at;
      EXPECT_FLOAT_EQ(a.B_Iso, e.biso) << at;
      EXPECT_FLOAT_EQ(a.Occupancy, e.occ) << at;
      EXPECT_EQ(a.Multiplicity, e.multiplicity) << at;
      EXPECT_EQ(a.Thermal_Kind.trimmed(), e.thermal) << at;
      EXPECT_EQ(a.Displacement_Kind.trimmed(), "beta") << at;
    }
  }
}

TEST(ReadPCRStructure, AnisotropicAtomTakesItsBetasAndTheFrameReachesTheCell) {
  Read_Result r;
  Read(Data("structfiles/pcr/silicon_two_atoms.pcr"), std::nullopt, r, nullptr, "A");
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  const float betas[6] = {0.001f, 0.001f, 0.001f, 0.0002f, 0.0002f, 0.0002f};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_FLOAT_EQ(r.atoms.Atoms(2).Displacement_Tensor(k), betas[k - 1]) << "beta " << k;
    EXPECT_EQ(r.atoms.Atoms(1).Displacement_Tensor(k), 0.0f) << "isotropic Si, beta " << k;
  }
  EXPECT_EQ(r.cell.Frame_Code.view(), "A");
  Read(Data("structfiles/pcr/silicon_two_atoms.pcr"), std::nullopt, r);
  EXPECT_EQ(r.cell.Frame_Code.view(), "C");
}

// The standard layout stays standard when NPATT stands only in a comment, and its phase count comes from the
// first line of four numbers or more: a line of three before the job line is passed over.
TEST(ReadPCRStructure, StandardLayoutCountsFromTheJobLine) {
  std::vector<std::string> lines = Variant("structfiles/pcr/two_phases_standard.pcr", "!Job Npr Nph", "   5   5   5");
  for (std::string& l : lines)
    if (l.rfind("!Ipr Ppl", 0) == 0) l = "! NPATT   1 stands in a comment here";
  SF::File_Lines text = Held(lines);
  Read_Result r;
  Read("variant.pcr", 2, r, &text);
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  EXPECT_EQ(r.atoms.Atoms(1).Label.trimmed(), "Si");
  Read("variant.pcr", 3, r, &text);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), " => No phase 3 in this PCR file: it holds 2 phases in variant.pcr");
}

// The chemical symbol follows the rule of the module's other readers: a digit or a charge sign after the first
// letter is no part of it.
TEST(ReadPCRStructure, ChemicalSymbolOfTheAtomType) {
  const struct {
    const char* type;
    const char* symbol;
  } cases[] = {{"O2-", "O"}, {"FE3+", "Fe"}, {"CL1-", "Cl"}, {"O", "O"}, {"si", "Si"}, {"Mn", "Mn"}};
  for (const auto& c : cases) {
    std::string line = "O1     " + std::string(c.type);
    line.resize(14, ' ');
    line += "0.00000  0.00000  0.00000  0.00000  0.0833333   0   0   2    0";
    SF::File_Lines text = Held(Variant("structfiles/pcr/silicon_two_atoms.pcr", "O1     O", line));
    Read_Result r;
    Read("variant.pcr", std::nullopt, r, &text);
    ASSERT_FALSE(SF::Format_Error) << c.type << ": " << SF::Format_Error_Message.trimmed();
    ASSERT_EQ(r.atoms.Atom_Count, 2) << c.type;
    EXPECT_EQ(r.atoms.Atoms(2).Chemical_Symbol.trimmed(), c.symbol) << c.type;
  }
}

// Two atoms declared as three: the two are read and kept, and the shortfall is an error naming the count's line,
// not a third atom read from the profile lines that follow.
TEST(ReadPCRStructure, FewerAtomLinesThanDeclaredIsAnError) {
  Read_Result r;
  const std::string file = Data("structfiles/pcr/fewer_atom_lines.pcr");
  Read(file, std::nullopt, r);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(),
            " => Only 2 of the 3 atoms declared were found on PCR file (line 33) in " + file);
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  EXPECT_EQ(r.atoms.Atoms.size(), 2);
  EXPECT_EQ(r.atoms.Atoms(1).Label.trimmed(), "Na");
  EXPECT_EQ(r.atoms.Atoms(2).Label.trimmed(), "Cl");
  EXPECT_EQ(r.group.Number, 225);
}

struct Fault_Case {
  const char* what;
  const char* fixture;
  const char* from;  // the lines that begin with this text
  const char* to;    // are replaced by this line
  std::optional<int> phase;
  const char* message;  // before " in variant.pcr"
  int atoms;            // the atoms left in the list
  int group;            // the number of the group left, 0 for the default
};

// Each fault of a control file, made in a fixture the engine reads, gives its message with the line it belongs to.
TEST(ReadPCRStructure, FaultsGiveTheirMessages) {
  const char* si = "structfiles/pcr/silicon_two_atoms.pcr";
  const char* two = "structfiles/pcr/two_phases.pcr";
  const Fault_Case cases[] = {
      {"five cell numbers", si, "   5.430700   5.430700", "   5.430700   5.430700   5.430700  90.000000  90.000000",
       std::nullopt, " => Problems reading Cell Parameters on PCR file (line 57)", 0, 0},
      {"cell refused by the cell module", si, "   5.430700   5.430700",
       "   5.430700   5.430700   0.000000  90.000000  90.000000  90.000000", std::nullopt,
       " Bad cell parameters (line 57)", 0, 0},
      // An angle of 0 is no right angle: the cell module sees it as given.
      {"zero angle", si, "   5.430700   5.430700",
       "   5.430700   5.430700   5.430700   0.000000  90.000000  90.000000", std::nullopt,
       " Bad cell parameters (line 57)", 0, 0},
      {"coordinate beyond a real", si, "Si     SI     0.12500", "Si     SI     1e39", std::nullopt,
       " => Problems reading the atom line on PCR file (line 43)", 0, 227},
      {"negative occupancy", si, "Si     SI     0.12500  0.12500  0.12500  0.50000  0.0416667",
       "Si     SI     0.12500  0.12500  0.12500  0.50000  -0.04", std::nullopt,
       " => Bad x, y, z, B or occupancy of atom Si on PCR file (line 43)", 0, 227},
      {"beta beyond a real", si, "    0.00100", "    1e39", std::nullopt,
       " => Problems reading the betas of atom O1 on PCR file (line 47)", 1, 227},
      {"blank symbol", si, "F d -3 m", "                         <--Space group symbol", std::nullopt,
       " => Problems reading Space group on PCR file (line 41)", 0, 0},
      {"symbol refused by the symmetry module", si, "F d -3 m", "Q 9 9 9                  <--Space group symbol",
       std::nullopt, "@symmetry (line 41)", 0, 0},
      {"atom line with three numbers", si, "Si     SI", "Si     SI     0.12500  0.12500  0.12500", std::nullopt,
       " => Problems reading the atom line on PCR file (line 43)", 0, 227},
      {"beta line with five numbers", si, "    0.00100", "    0.00100  0.00100  0.00100  0.00020  0.00020",
       std::nullopt, " => Problems reading the betas of atom O1 on PCR file (line 47)", 1, 227},
      {"no phase count", si, "   1   0   1   0   0   0   0", "   0   0   1   0   0   0   0", std::nullopt,
       " No Phase information was found in this PCR file. Please, check it!", 0, 0},
      {"more phases declared than located", si, "   1   0   1   0   0   0   0", "  20   0   1   0   0   0   0",
       std::nullopt, " Locating Phases failed in this PCR. Please, check it!", 0, 0},
      {"more phases than the start table holds", si, "   1   0   1   0   0   0   0",
       "  21   0   1   0   0   0   0", std::nullopt,
       " => Too many phases in this PCR file: 21 declared, at most 20 are read (line 5)", 0, 0},
      {"phase above the count", two, "", "", 3,
       " => No phase 3 in this PCR file: it holds 2 phases", 0, 0},
      {"phase below 1", si, "", "", 0, " => No phase 0 in this PCR file: it holds 1 phase", 0, 0},
  };
  for (const Fault_Case& c : cases) {
    SF::File_Lines text = Held(Variant(c.fixture, c.from, c.to));
    Read_Result r;
    Read("variant.pcr", c.phase, r, &text);
    EXPECT_TRUE(SF::Format_Error) << c.what;
    std::string expected = c.message;
    // The symmetry module's own words for the symbol it refuses.
    if (expected.rfind("@symmetry", 0) == 0) {
      EXPECT_TRUE(ORVL_Crystallographic_Symmetry::Symmetry_Error) << c.what;
      EXPECT_NE(ORVL_Crystallographic_Symmetry::Symmetry_Error_Message.trimmed(), "") << c.what;
      expected = ORVL_Crystallographic_Symmetry::Symmetry_Error_Message.trimmed() + expected.substr(9);
    }
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), expected + " in variant.pcr") << c.what;
    EXPECT_EQ(r.atoms.Atom_Count, c.atoms) << c.what;
    EXPECT_EQ(r.group.Number, c.group) << c.what;
  }
}

// The reader is also called on lines a caller holds: none, or a count larger than the lines given.
TEST(ReadPCRStructure, DirectCallOnTheCallersLines) {
  Cell_Type cell;
  Space_Group group;
  Atom_List atoms;
  SF::Text_Lines none;
  SF::Init_Format_Error();
  SF::Read_PCR_Structure(none, 5, cell, group, atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), " No Phase information was found in this PCR file. Please, check it!");

  const std::vector<std::string> file = FileLines(Data("structfiles/pcr/silicon_two_atoms.pcr"));
  SF::Text_Lines lines(static_cast<int>(file.size()));
  for (int i = 1; i <= lines.size(); ++i) lines(i) = file[static_cast<size_t>(i - 1)];
  SF::Init_Format_Error();
  SF::Read_PCR_Structure(lines, lines.size() + 10, cell, group, atoms, std::nullopt, 1);
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  EXPECT_EQ(atoms.Atom_Count, 2);
  EXPECT_EQ(atoms.Atoms(1).Multiplicity, 8);
}

}  // namespace
