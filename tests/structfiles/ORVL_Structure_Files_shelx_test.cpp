// SHELX structures: real files against cctbx's reading, the coded values, riding U, continuations, the end of
// the atom list and the messages of bad files.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace CM = ORVL_Cell_Metrics;
using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Atom_Record;

const std::string Dir = std::string(VX_TEST_DATA_DIR) + "/structfiles/shelx/";

// Text_Lines counts from 1 and the vector from 0, hence the shift by one. The line numbers in the
// reader's messages are therefore the 1-based places of the strings in the vector.
SF::Text_Lines Lines(const std::vector<std::string>& v) {
  SF::Text_Lines t(static_cast<int>(v.size()));
  for (int i = 1; i <= t.size(); ++i) t(i) = v[static_cast<std::size_t>(i - 1)];
  return t;
}

struct Read_Result {
  CM::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  Atom_List atoms;
};

// Reads lines as the entry hands them to the reader.
Read_Result Read(const std::vector<std::string>& v) {
  // The error flag and message belong to the module and not to the result, so they are cleared
  // before the read. Otherwise a failure left by an earlier case would be taken for this one's.
  // Tests look at SF::Format_Error right after the call, since the next read clears it again.
  Read_Result r;
  SF::Init_Format_Error();
  const SF::Text_Lines t = Lines(v);
  SF::Read_SHELX_Structure(t, t.size(), r.cell, r.group, r.atoms);
  return r;
}

// Goes through the general entry with the format code "shx", so it also covers opening the file
// and the message that names it. Nothing is cleared here: a test that expects no error after an
// earlier failure relies on the entry resetting the flag.
Read_Result Read_File(const std::string& name) {
  Read_Result r;
  SF::Read_Structure_File(Dir + name, r.cell, r.group, r.atoms, "shx");
  return r;
}

std::string Upper(std::string s) {
  // std::toupper is undefined for negative values, which a plain char may hold, so each character
  // passes through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The head of every small text below: cell 5 6 7, P -1, SFAC C H O, FVAR 1 0.6 0.3.
std::vector<std::string> Head(std::vector<std::string> atoms) {
  std::vector<std::string> v = {"TITL test", "CELL 0.71073 5.0 6.0 7.0 90 90 90", "LATT 1", "SFAC C H O", "UNIT 1 1 1",
                                "FVAR 1.0 0.6 0.3"};
  v.insert(v.end(), atoms.begin(), atoms.end());
  v.emplace_back("HKLF 4");
  v.emplace_back("END");
  return v;
}

// ---- Real files against cctbx ----

struct Golden_Atom {
  // One atom line of a golden file. The six tensor values are filled for the kind "aniso" and stay
  // zero for any other kind.
  std::string label, kind;
  float x[3]{}, occupancy = 0, u = 0;
  int multiplicity = 0;
  float uij[6]{};
};

struct Golden {
  float cell[6]{};
  int number = 0, order = 0;
  std::vector<Golden_Atom> atoms;
};

// Each line starts with a key that says how the rest is read, and lines with another key are
// passed over. A path that does not open gives a Golden of zeros without an error here, and the
// comparison of the cell lengths then fails.
Golden Read_Golden(const std::string& path) {
  Golden g;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // banner
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "cell") {
      for (float& c : g.cell) s >> c;
    } else if (key == "group") {
      s >> g.number >> g.order;
    } else if (key == "atom") {
      Golden_Atom a;
      // The order of the fields is fixed by the golden files. The multiplicity comes before the
      // tensor, so the six values can be read last and only where the kind asks for them.
      s >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.occupancy >> a.kind >> a.u >> a.multiplicity;
      if (a.kind == "aniso")
        for (float& u : a.uij) s >> u;
      g.atoms.push_back(a);
    }
  }
  return g;
}

class Real_Shelx_Files : public ::testing::TestWithParam<const char*> {};

// The .golden file beside each structure holds the reference reading. The atom count is asserted
// before the loop because the loop indexes both lists with the same j.
TEST_P(Real_Shelx_Files, ReadAsCctbxReadsThem) {
  const std::string name = GetParam();
  const Golden g = Read_Golden(Dir + name + ".golden");
  Read_Result r = Read_File(name);
  ASSERT_FALSE(SF::Format_Error) << name << ": " << SF::Format_Error_Message.trimmed();
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(r.cell.Lengths(k), g.cell[k - 1], 1e-4f) << name;
    // The golden cell is one row of six, lengths first: for k = 1 the length is at index 0 and the
    // angle at index 3.
    EXPECT_NEAR(r.cell.Angles(k), g.cell[k + 2], 1e-4f) << name;
  }
  EXPECT_EQ(r.group.Multiplicity, g.order) << name;
  // The group number is compared only where the reader has set one; 0 stands for a group without a
  // number. The operator count above is compared in both cases.
  if (r.group.Number != 0) {
    EXPECT_EQ(r.group.Number, g.number) << name;
  }
  ASSERT_EQ(r.atoms.Atom_Count, static_cast<int>(g.atoms.size())) << name;
  for (int j = 1; j <= r.atoms.Atom_Count; ++j) {
    const Atom_Record& a = r.atoms.Atoms(j);
    const Golden_Atom& e = g.atoms[static_cast<std::size_t>(j - 1)];
    const std::string where = name + " atom " + e.label;
    // The golden labels are in upper case while the reader keeps the case of the file, so its
    // label is raised before comparing.
    EXPECT_EQ(Upper(a.Label.trimmed()), e.label) << where;
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(a.Position(k), e.x[k - 1], 1e-5f) << where;
    EXPECT_NEAR(a.Occupancy, e.occupancy, 1e-5f) << where;
    EXPECT_NEAR(a.U_Equiv, e.u, 2e-6f) << where;
    // B is 8 pi squared times U, and 8 pi squared is 78.95683. The tolerance of U scales with it:
    // 79 x 2e-6 is about 1.6e-4, just inside the 2e-4 allowed here.
    EXPECT_NEAR(a.B_Iso, 78.95683f * e.u, 2e-4f) << where;
    EXPECT_EQ(a.Multiplicity, e.multiplicity) << where;
    EXPECT_EQ(a.Thermal_Kind.trimmed(), e.kind == "aniso" ? "aniso" : "isotr") << where;
    if (e.kind == "aniso") {
      // Reading a whole structure leaves the tensor as beta, which depends on the cell. It is
      // turned back into U with the cell that was just read, so an error in either shows up here.
      EXPECT_EQ(a.Displacement_Kind.trimmed(), "beta") << where;
      const CM::Tensor6 u = CM::Convert_Beta_To_U(a.Displacement_Tensor, r.cell);
      for (int k = 1; k <= 6; ++k) EXPECT_NEAR(u(k), e.uij[k - 1], 1e-6f) << where << " U" << k;
    }
  }
}

// Each name stands for two files in the data folder, the structure itself and the same name with
// .golden added. A new entry needs both.
INSTANTIATE_TEST_SUITE_P(Shelx, Real_Shelx_Files,
                         ::testing::Values("thpp.ins", "sucrose_p1.res", "shelx.ins", "q_peak_after_end.res"));

TEST(Shelx_Structure, QPeakAfterEndIsNotAnAtom) {
  Read_Result r = Read_File("q_peak_after_end.res");
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  // Asserted and not merely expected, because the lines below index atoms 2 and 3. A fourth atom
  // would be the peak that stands after END.
  ASSERT_EQ(r.atoms.Atom_Count, 3);
  EXPECT_EQ(r.atoms.Atoms(3).Label.trimmed(), "H1");
  EXPECT_EQ(r.atoms.Atoms(3).Chemical_Symbol.trimmed(), "H");
  EXPECT_NEAR(r.atoms.Atoms(2).Occupancy, 0.6f, 1e-6f);
  EXPECT_NEAR(r.atoms.Atoms(3).Occupancy, 0.4f, 1e-6f);
  EXPECT_NEAR(r.atoms.Atoms(3).U_Equiv, 0.0242292f, 1e-7f);
  // ZERR's deviations reach the cell.
  EXPECT_FLOAT_EQ(r.cell.Length_Sigmas(3), 0.003f);
}

TEST(Shelx_Structure, ThppDisorderedPairOnFreeVariableThree) {
  Read_Result r = Read_File("thpp.ins");
  ASSERT_FALSE(SF::Format_Error);
  // Counts the atoms that were checked. Without it the loop would pass if neither label were
  // found.
  int seen = 0;
  for (int j = 1; j <= r.atoms.Atom_Count; ++j) {
    const Atom_Record& a = r.atoms.Atoms(j);
    // N3 at 31 and C3 at -31 with free variable 3 = 0.5.
    if (a.Label.trimmed() == "N3" || a.Label.trimmed() == "C3") {
      // The code 31 is 3 x 10 + 1 and means 1 x 0.5. The code -31 means 1 x (1 - 0.5). The two
      // occupancies of such a pair add up to one whatever the variable's value.
      EXPECT_FLOAT_EQ(a.Occupancy, 0.5f) << a.Label.trimmed();
      ++seen;
    }
  }
  EXPECT_EQ(seen, 2);
}

// ---- Coded values, continuations, riding U ----

TEST(Shelx_Atoms, CodedOccupanciesAndCoordinates) {
  // A code is ten times the number of a free variable plus a factor. With variable 1 the factor
  // itself is held fixed: 10.5 gives 0.5. 20.5 gives 0.5 x 0.6 = 0.3, and a negative code takes
  // the complement, so -21 gives 1 - 0.6 = 0.4 and -31 gives 1 - 0.3 = 0.7. 0.75 is below 10 and
  // is taken as it stands.
  struct Case {
    const char* occupancy;
    float expected;
  } cases[] = {
      {"11.0", 1.0f}, {"10.5", 0.5f}, {"21.0", 0.6f},  {"-21.0", 0.4f}, {"20.5", 0.3f},
      {"31.0", 0.3f}, {"-31.0", 0.7f}, {"0.75", 0.75f},
  };
  for (const Case& c : cases) {
    Read_Result r = Read(Head({std::string("C1 1 0.1 0.2 0.3 ") + c.occupancy + " 0.02"}));
    ASSERT_FALSE(SF::Format_Error) << c.occupancy << ": " << SF::Format_Error_Message.trimmed();
    ASSERT_EQ(r.atoms.Atom_Count, 1) << c.occupancy;
    EXPECT_NEAR(r.atoms.Atoms(1).Occupancy, c.expected, 1e-6f) << "occupancy " << c.occupancy;
  }
  // An occupancy below 0, given or coded, is no site's: the atom is refused at its line.
  for (const char* occupancy : {"-0.5", "-1e-3"}) {
    // Both values are smaller than 10 in size, so they point to no free variable and are plain
    // negative numbers, unlike -21 above, which is a valid complement.
    Read_Result bad = Read(Head({std::string("C1 1 0.1 0.2 0.3 ") + occupancy + " 0.02"}));
    ASSERT_TRUE(SF::Format_Error) << occupancy;
    EXPECT_NE(SF::Format_Error_Message.trimmed().find("Negative occupancy"), std::string::npos) << occupancy;
    EXPECT_EQ(bad.atoms.Atom_Count, 0);
  }
  // A fixed coordinate loses 10; one below 10 is a plain value.
  Read_Result r = Read(Head({"C1 1 10.25 9.99 0.3 11.0 0.02"}));
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  EXPECT_FLOAT_EQ(r.atoms.Atoms(1).Position(1), 0.25f);
  EXPECT_FLOAT_EQ(r.atoms.Atoms(1).Position(2), 9.99f);
}

TEST(Shelx_Atoms, InstructionsAreNeverAtomsAndTheListEndsAtHklfOrEnd) {
  // Every instruction line below has the word count and numbers of an atom line.
  Read_Result r = Read({"TITL 1 0.1 0.2 0.3 11.0 0.02", "CELL 0.71073 5.0 6.0 7.0 90 90 90",
                        "ZERR 4 0.001 0.001 0.001 0 0 0", "LATT 1", "SFAC C H O", "UNIT 1 2 3 4 5",
                        "FVAR 1.0 0.6 0.3 0.2", "SUMP 1 0.001 1 2", "EXYZ 1 2 3 4", "HFIX 43 1 2 3", "AFIX 147 1 2 3",
                        "PART 1 21 2 3", "DFIX 1.5 0.02 1 2 3", "WGHT 0.1 0.2 0.3 0.4 0.5", "L.S. 4 0 0 0",
                        "C1 1 0.1 0.2 0.3 11.0 0.02", "REM 1 0.1 0.2 0.3 11.0 0.02", "HKLF 4",
                        "C2 1 0.1 0.2 0.3 11.0 0.02", "END"});
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  // C2 stands after HKLF 4, so it would be counted if the list ran past that line. Any other
  // surplus atom would be an instruction word taken for a label.
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  EXPECT_EQ(r.atoms.Atoms(1).Label.trimmed(), "C1");

  // Without HKLF, END ends the list.
  r = Read({"CELL 0.71073 5.0 6.0 7.0 90 90 90", "LATT 1", "SFAC C", "C1 1 0.1 0.2 0.3 11.0 0.02", "end",
            "Q1 1 0.5 0.5 0.5 11.0 0.05 1.2"});
  // The keyword is in lower case here, so this also checks that it is recognised whatever its
  // case.
  ASSERT_FALSE(SF::Format_Error);
  EXPECT_EQ(r.atoms.Atom_Count, 1);
}

TEST(Shelx_Atoms, AnisotropicLinesOnOneLineOrContinued) {
  // U11 U22 U33 U23 U13 U12 written in three ways; the record holds 11 22 33 12 13 23.
  const std::vector<std::vector<std::string>> forms = {
      {"O1 3 0.1 0.2 0.3 11.0 0.020 0.022 0.018 0.001 -0.002 0.003"},
      {"O1 3 0.1 0.2 0.3 11.0 0.020 0.022 0.018 =", "  0.001 -0.002 0.003"},
      {"O1 3 0.1 0.2 0.3 =  ! split early", "  11.0 0.020 0.022 =", "  0.018 0.001 -0.002 0.003"},
  };
  for (std::size_t f = 0; f < forms.size(); ++f) {
    const SF::Text_Lines t = Lines(forms[f]);
    Atom_List atoms;
    SF::Init_Format_Error();
    // The occupancy code 11.0 refers to variable 1 alone, so a list of one value is enough when
    // the atom reader is called directly.
    vx::rt::Vec<float> fv(1, 1.0f);
    SF::SHELX_Symbols symbols{};
    // The atom lines carry the SFAC number 3, so the symbol has to stand in the third place of the
    // table; the first two are not used.
    symbols(3) = "O";
    CM::Cell_Type cell;
    CM::Set_Cell_Metrics({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, cell, "A");
    SF::Read_SHELX_Atoms(t, 1, t.size(), 1, fv, symbols, cell, atoms);
    ASSERT_FALSE(SF::Format_Error) << "form " << f << ": " << SF::Format_Error_Message.trimmed();
    ASSERT_EQ(atoms.Atom_Count, 1) << "form " << f;
    const Atom_Record& a = atoms.Atoms(1);
    EXPECT_EQ(a.Thermal_Kind.trimmed(), "aniso");
    // The atom reader called by itself leaves the values as U. The reading of a whole structure,
    // tested against the golden files above, ends with beta instead.
    EXPECT_EQ(a.Displacement_Kind.trimmed(), "u_ij");
    // The file gives U23 U13 U12 last and the record holds them in the reverse order: the file's
    // sixth value, 0.003, moves to place 4 and its fourth, 0.001, to place 6.
    const float expected[6] = {0.020f, 0.022f, 0.018f, 0.003f, -0.002f, 0.001f};
    for (int k = 1; k <= 6; ++k) EXPECT_FLOAT_EQ(a.Displacement_Tensor(k), expected[k - 1]) << "form " << f << " " << k;
    // With right angles the equivalent U is the mean of the diagonal: (0.020 + 0.022 + 0.018) / 3
    // = 0.020.
    EXPECT_NEAR(a.U_Equiv, 0.02f, 1e-7f);
  }
  // A continued line whose continuation gives too few values is no atom: it is refused at its first line, and the
  // continuation is no line of its own.
  Read_Result r = Read(Head({"O1 3 0.1 0.2 0.3 11.0 0.020 0.022 =", "  0.018 0.001 -0.002"}));
  // The nine values are three coordinates, the occupancy and five U components; the SFAC number is
  // not counted. An anisotropic atom has ten, and an isotropic one has a single U after the
  // occupancy.
  ASSERT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed().substr(0, 71),
            "Atom O1 with 9 values, neither an isotropic nor an anisotropic atom (li");
  EXPECT_EQ(r.atoms.Atom_Count, 0);
}

TEST(Shelx_Atoms, RidingUFromThePivot) {
  // A negative U of moderate size is a factor on the U of the last atom before it that is no
  // hydrogen. In the third case H2 takes 1.5 x 0.025 = 0.0375 from C1 and not 1.5 x 0.04 from H1.
  // Where there is no pivot, or the value lies beyond -5, the number stays as read.
  struct Case {
    const char* what;
    std::vector<std::string> atoms;
    float expected;  // U of the last atom
  } cases[] = {
      {"anisotropic pivot, its Ueq", {"C1 1 0.1 0.2 0.3 11.0 0.020 0.022 0.018 0.001 -0.002 0.003", "H1 2 0.2 0.2 0.3 11.0 -1.2"},
       1.2f * 0.02f},
      {"isotropic pivot, its U", {"C1 1 0.1 0.2 0.3 11.0 0.025", "H1 2 0.2 0.2 0.3 11.0 -1.5"}, 1.5f * 0.025f},
      {"hydrogens between are passed over",
       {"C1 1 0.1 0.2 0.3 11.0 0.025", "H1 2 0.2 0.2 0.3 11.0 0.04", "H2 2 0.3 0.2 0.3 11.0 -1.5"}, 1.5f * 0.025f},
      {"first atom keeps its value", {"H1 2 0.2 0.2 0.3 11.0 -1.2"}, -1.2f},
      {"beyond 5 is no riding factor", {"C1 1 0.1 0.2 0.3 11.0 0.025", "H1 2 0.2 0.2 0.3 11.0 -5.5"}, -5.5f},
  };
  for (const Case& c : cases) {
    Read_Result r = Read(Head(c.atoms));
    ASSERT_FALSE(SF::Format_Error) << c.what << ": " << SF::Format_Error_Message.trimmed();
    ASSERT_EQ(r.atoms.Atom_Count, static_cast<int>(c.atoms.size())) << c.what;
    const Atom_Record& h = r.atoms.Atoms(r.atoms.Atom_Count);
    EXPECT_NEAR(h.U_Equiv, c.expected, 1e-7f) << c.what;
    // B has to follow the final U, after the riding factor is resolved. It follows a kept negative
    // value too: -1.2 gives about -94.7.
    EXPECT_NEAR(h.B_Iso, 78.95683f * c.expected, 1e-5f) << c.what;
  }
}

TEST(Shelx_Atoms, SevenWordLineFieldByField) {
  // The second line stops at the occupancy, so it also checks that an atom line without a U is
  // accepted.
  Read_Result r = Read(Head({"C1 1 0.12345 0.25000 0.56789 11.00000 0.02500", "Fe12A 0 0.5 0.5 0.5 10.5"}));
  ASSERT_FALSE(SF::Format_Error);
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  const Atom_Record& c = r.atoms.Atoms(1);
  EXPECT_EQ(c.Label.trimmed(), "C1");
  EXPECT_EQ(c.Chemical_Symbol.trimmed(), "C");
  EXPECT_FLOAT_EQ(c.Occupancy, 1.0f);
  EXPECT_FLOAT_EQ(c.U_Equiv, 0.025f);
  EXPECT_NEAR(c.B_Iso, 1.9739f, 1e-4f);
  // C1 lies on a general position of P -1, which has two operators. Fe12 at 1/2 1/2 1/2 lies on an
  // inversion centre, which maps it onto itself, so its multiplicity is 1.
  EXPECT_EQ(c.Multiplicity, 2);
  // Four characters of the name; number 0, as files without scattering factors give it, leaves the symbol blank.
  const Atom_Record& fe = r.atoms.Atoms(2);
  EXPECT_EQ(fe.Label.trimmed(), "Fe12");
  EXPECT_EQ(fe.Chemical_Symbol.trimmed(), "");
  EXPECT_FLOAT_EQ(fe.Occupancy, 0.5f);
  EXPECT_EQ(fe.Multiplicity, 1);
}

// ---- Cell and symmetry ----

TEST(Shelx_Structure, LatticeAndSymmetry) {
  // The multiplicity counts every operator, centring and inversion included: C 2/c has 2 x 2 x 2 =
  // 8. The F 2 2 2 case names only two of the three axes. The third follows from their product, so
  // 16 = 4 x 4 shows that the reader completes the group.
  struct Case {
    const char* what;
    std::vector<std::string> symmetry;
    int multiplicity, centring;
    bool centric;
  } cases[] = {
      {"LATT 1 alone is P -1", {"LATT 1"}, 2, 1, true},
      {"LATT -1 alone is P 1", {"LATT -1"}, 1, 1, false},
      {"F 2 2 2: the SYMM lines and the F translations, no inversion",
       {"LATT -4", "SYMM -X,-Y,Z", "SYMM -X,Y,-Z"}, 16, 4, false},
      {"C 2/c", {"LATT 7", "SYMM -X,Y,1/2-Z"}, 8, 2, true},
      {"P 21/n with decimal translations", {"LATT 1", "SYMM 0.5-X,0.5+Y,0.5-Z"}, 4, 1, true},
  };
  for (const Case& c : cases) {
    // One cell with beta 100 serves all the cases, the orthorhombic one too: the symmetry is taken
    // from the LATT and SYMM lines, not from the cell.
    std::vector<std::string> v = {"CELL 0.71073 5.0 6.0 7.0 90 100 90"};
    v.insert(v.end(), c.symmetry.begin(), c.symmetry.end());
    v.insert(v.end(), {"SFAC C", "C1 1 0.1 0.2 0.3 11.0 0.02", "END"});
    Read_Result r = Read(v);
    ASSERT_FALSE(SF::Format_Error) << c.what << ": " << SF::Format_Error_Message.trimmed();
    EXPECT_EQ(r.group.Multiplicity, c.multiplicity) << c.what;
    EXPECT_EQ(r.group.Centring_Count, c.centring) << c.what;
    // Code 1 means no inversion centre. The comparison is with 1 because more than one other code
    // stands for a centric group, 0 being that of a centre off the origin.
    EXPECT_EQ(r.group.Centrosymmetry_Code != 1, c.centric) << c.what;
    ASSERT_EQ(r.atoms.Atom_Count, 1) << c.what;
    EXPECT_EQ(r.atoms.Atoms(1).Multiplicity, c.multiplicity) << c.what;
  }
}

TEST(Shelx_Structure, CellWithAndWithoutZerrAndTheFrame) {
  Read_Result r = Read(Head({}));
  ASSERT_FALSE(SF::Format_Error);
  EXPECT_FLOAT_EQ(r.cell.Lengths(2), 6.0f);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(r.cell.Length_Sigmas(k), 0.0f);
    EXPECT_EQ(r.cell.Angle_Sigmas(k), 0.0f);
  }
  EXPECT_EQ(r.cell.Frame_Code.view(), "A");

  SF::Init_Format_Error();
  // The first number of ZERR is the count of formula units and is no deviation. The six after it
  // belong to a, b, c and the angles, so 0.003 goes to c and 0.04 to beta.
  const SF::Text_Lines t = Lines({"CELL 0.71 5.0 6.0 7.0 90 100 90", "ZERR 2 0.001 0.002 0.003 0 0.04 0", "LATT 1",
                                  "SFAC C", "END"});
  // The last argument replaces the default frame "A" seen above. The same result objects are used
  // again, so the empty atom list is checked on objects that were filled before.
  SF::Read_SHELX_Structure(t, t.size(), r.cell, r.group, r.atoms, "C");
  ASSERT_FALSE(SF::Format_Error);
  EXPECT_FLOAT_EQ(r.cell.Length_Sigmas(3), 0.003f);
  EXPECT_FLOAT_EQ(r.cell.Angle_Sigmas(2), 0.04f);
  EXPECT_EQ(r.cell.Frame_Code.view(), "C");
  EXPECT_EQ(r.atoms.Atom_Count, 0);
}

TEST(Shelx_Structure, SeveralSfacAndFvarLines) {
  // One symbol per SFAC line (the long form, with coefficients), and a second FVAR line going on with the first.
  Read_Result r = Read({"CELL 0.71073 5.0 6.0 7.0 90 90 90", "LATT 1", "SFAC C", "SFAC FE 11.7695 4.7611 7.3573 0.3072 =",
                        "   3.5222 15.3535 2.3045 76.8805 1.0369 0.3463 0.8444 53.03 55.85", "FVAR 1.0 0.6",
                        "FVAR 0.25", "C1 1 0.1 0.2 0.3 11.0 0.02", "FE1 2 0.2 0.2 0.3 31.0 0.02", "END"});
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  // The coefficients on the long SFAC line and its continuation are not symbols, so iron is number
  // 2. FE is stored as Fe.
  EXPECT_EQ(r.atoms.Atoms(2).Chemical_Symbol.view(), "Fe");
  // The second FVAR line continues the numbering: 1.0 and 0.6 are variables 1 and 2, and 0.25 is
  // variable 3, to which the code 31 refers.
  EXPECT_FLOAT_EQ(r.atoms.Atoms(2).Occupancy, 0.25f);
}

// ---- Bad files: one message each, naming the file (and the line where there is one) ----

TEST(Shelx_Structure, BadFilesEndWithTheirMessage) {
  // The line in a message is the one where the trouble is found, and for a broken continuation the
  // line that ends in "=". 1e39 reads as a number but is beyond the largest float, about 3.4e38,
  // so it is refused and not stored as infinity.
  struct Case {
    const char* file;
    const char* message;  // before " in <file>"
  } cases[] = {
      {"broken/no_cell.ins", "No CELL instruction"},
      {"broken/no_latt.ins", "No LATT instruction"},
      {"broken/cell_without_wavelength.ins", "The CELL instruction needs the wavelength and six cell parameters (line 2)"},
      {"broken/sfac_index_out_of_range.ins", "SFAC number 3 out of range (line 7)"},
      {"broken/cut_inside_continuation.ins", "Continuation line missing after \"=\" (line 6)"},
      {"broken/continuation_cut_by_hklf.ins", "Continuation line missing after \"=\" (line 6)"},
      {"broken/fvar_more_than_ten.ins", "More than 10 free variables (line 5)"},
      {"broken/free_variable_not_given.ins", "Free variable 3 is not given by FVAR (line 6)"},
      {"broken/occupancy_code_overflows.ins", "Bad number 1e39 of atom C1 (line 6)"},
      {"broken/cell_rejected.ins", "Bad cell parameters: the angles close no cell (line 2)"},
      // The symmetry module's own words, with the SYMM line that does not read.
      {"broken/symm_rejected.ins", "SYMM X,Q,Z: Invalid character... Q in operator string (line 4)"},
      {"missing.ins", "The file " /* + name + */},
  };
  for (const Case& c : cases) {
    const std::string path = Dir + c.file;
    Read_Result r = Read_File(c.file);
    ASSERT_TRUE(SF::Format_Error) << c.file;
    // A file that is not there has a message of its own with the path in the middle, so it cannot
    // be built by adding " in " and the path.
    const std::string expected = std::string(c.file) == "missing.ins"
                                     ? "The file " + path + " contains nothing"
                                     : std::string(c.message) + " in " + path;
    // The expected text is cut at 150 characters because the path depends on where the data lies
    // and may make the message longer than that.
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), expected.substr(0, 150)) << c.file;
    EXPECT_EQ(r.atoms.Atom_Count, 0) << c.file;
  }
}

TEST(Shelx_Structure, OperatorTableIsACap) {
  // 192 SYMM lines fill the table; the inversion of LATT 1 would be the 193rd operator.
  std::vector<std::string> v = {"CELL 0.71073 5.0 6.0 7.0 90 90 90", "LATT 1"};
  // The lines are all the same on purpose: the table counts SYMM lines without merging equal ones.
  for (int k = 0; k < 192; ++k) v.emplace_back("SYMM X,Y,Z");
  v.emplace_back("SFAC C");
  Read(v);
  ASSERT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "More than 192 symmetry operators (line 2)");
  v.insert(v.begin() + 2, "SYMM X,Y,Z");
  Read(v);
  ASSERT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "More than 192 symmetry operators (line 195)");

  std::vector<std::string> s = {"CELL 0.71073 5.0 6.0 7.0 90 90 90", "LATT 1",
                                "SFAC C H N O F P S CL BR I NA K CA MG FE", "SFAC ZN"};
  Read(s);
  ASSERT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "More than 15 SFAC symbols (line 4)");
}

TEST(Shelx_Structure, ReadingAgainReplacesTheAtoms) {
  Read_Result r = Read_File("thpp.ins");
  ASSERT_FALSE(SF::Format_Error);
  // The same cell, group and list are handed in again, so a count of 3 shows that atoms are not
  // added to the earlier ones. The format code is in upper case here and is accepted like "shx".
  SF::Read_Structure_File(Dir + "q_peak_after_end.res", r.cell, r.group, r.atoms, "SHX");
  ASSERT_FALSE(SF::Format_Error);
  EXPECT_EQ(r.atoms.Atom_Count, 3);
  EXPECT_FLOAT_EQ(r.cell.Lengths(1), 5.0f);
}

}  // namespace
