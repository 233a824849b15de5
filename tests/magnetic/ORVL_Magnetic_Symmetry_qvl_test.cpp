// Magnetic structure blocks of .qvl text: lattice and operators, k-vectors with magnetic sets and
// basis functions, atoms and their coefficient sets, domains, applied field, and full lists refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace ms = ORVL_Magnetic_Symmetry;
namespace SF = ORVL_Structure_Files;

namespace {

// Moves the 0-based vector into 1-based lines, so an index in File_Lines is the line number in the
// text.
SF::File_Lines from_lines(const std::vector<std::string>& v) {
  SF::File_Lines f;
  f.Count = static_cast<int>(v.size());
  f.Lines.allocate(f.Count);
  for (int i = 1; i <= f.Count; ++i) f.Lines(i) = v[static_cast<size_t>(i - 1)];
  return f;
}

// A missing file is reported without ending the test, as a fatal assertion cannot be used in a
// function that returns a value; the caller then goes on with an empty text.
SF::File_Lines fixture(const std::string& name) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/magnetic/qvl/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> v;
  for (std::string s; std::getline(in, s);) v.push_back(s);
  return from_lines(v);
}

// Holds what one call of the reader fills in. The tests take a new one for each text, so nothing
// carries over between reads. The bounds come back as the line numbers of the block.
struct Read {
  ms::Magnetic_Kvector_Symmetry kv;
  ORVL_Atoms::Magnetic_Atom_List atoms;
  ms::Magnetic_Domain domains;
  int first = 0, last = 0;
};

// Domains and the primed group are optional outputs, and a null pointer means that they are not
// asked for. Passing primed makes a group compulsory: a block without one ends in an error. The
// environment variable is set before the reader runs, replacing a value from the user's shell.
void read(const SF::File_Lines& f, Read& r, bool with_domains = false, ms::Primed_Space_Group* primed = nullptr) {
  r.first = r.last = 0;
  ::setenv("VARDEX", VX_SHARE_DIR, 1);
  ms::Read_Magnetic_Structure(f, r.first, r.last, r.kv, r.atoms, primed, with_domains ? &r.domains : nullptr);
}

}  // namespace

// The multiplicity is 4 operators * 2 lattice vectors * 2 for the inversion = 16. The operator
// list holds 8, since the inversion partners are stored and the centred copies are not.
TEST(MagneticStructureBlock, CentredLatticeWithInversionDoublesTheOperators) {
  Read r;
  read(fixture("lattice_minus_i.qvl"), r);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(r.first, 2);
  EXPECT_EQ(r.last, 15);
  EXPECT_EQ(r.kv.Centring_Code, 2);
  EXPECT_EQ(r.kv.Lattice_Letter.view(), "I");
  EXPECT_EQ(r.kv.Lattice_Vector_Count, 2);
  EXPECT_FLOAT_EQ(r.kv.Lattice_Vectors(3, 2), 0.5f);
  EXPECT_EQ(r.kv.Operator_Count, 4);
  EXPECT_EQ(r.kv.Multiplicity, 16);
  // Fatal, because the loop below indexes up to entry 8.
  ASSERT_EQ(r.kv.Operators.size(), 8);
  for (int o = 1; o <= 4; ++o)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        // The partner of operator o is stored at o + Operator_Count, here o + 4.
        EXPECT_EQ(r.kv.Operators(o + 4).Rotation(i, j), -r.kv.Operators(o).Rotation(i, j));
        // The inversion reverses the moments unless MAGCENT says otherwise.
        EXPECT_EQ(r.kv.Magnetic_Operators(o + 4, 1).Moment_Rotation(i, j),
                  -r.kv.Magnetic_Operators(o, 1).Moment_Rotation(i, j));
      }
  // Entry 6 is the partner of operator 2, so its text is that of "-x,-y,z" with the signs turned
  // round.
  EXPECT_EQ(r.kv.Operator_Texts(6).trimmed(), "x,y,-z");
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  EXPECT_EQ(r.atoms.Atoms(1).Label.trimmed(), "Fe1");
  EXPECT_GT(r.atoms.Atoms(1).Index_Slots(1), 0);  // MFE3 is a key of the form-factor table
  EXPECT_FLOAT_EQ(r.atoms.Atoms(1).Fourier_Real(3, 1), 4.0f);
}

// Two operators without inversion or centring give a multiplicity of 2. The magnetic lists are
// indexed by operator and then by magnetic set, so (2, 2) is the second MSYM line under the second
// SYMM line.
TEST(MagneticStructureBlock, HalfKWithMagneticSetsBasisFunctionsAndCoefficients) {
  Read r;
  read(fixture("half_k.qvl"), r);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  const auto& kv = r.kv;
  EXPECT_EQ(kv.Model_Name.trimmed(), "HalfK");
  ASSERT_EQ(kv.Kvector_Count, 1);
  EXPECT_FLOAT_EQ(kv.Kvectors(1, 1), 0.5f);
  EXPECT_EQ(kv.Operator_Count, 2);
  EXPECT_EQ(kv.Magnetic_Set_Count, 2);  // the comment line inside the MSYM group is passed over
  EXPECT_EQ(kv.Multiplicity, 2);
  EXPECT_EQ(vx::rt::trim(kv.Magnetic_Operator_Texts(2, 2).view()), " u,-v,w,0.5");
  // In these blocks the field carries the phase, the fourth item of the MSYM text, and not a sign
  // of +1 or -1 as in a magnetic space group.
  EXPECT_FLOAT_EQ(kv.Magnetic_Operators(2, 2).Time_Reversal, 0.5f);
  EXPECT_EQ(kv.Magnetic_Operators(2, 2).Moment_Rotation(2, 2), -1);
  EXPECT_EQ(kv.Irrep_Count, 2);
  // The negative count is kept as read. It goes with complex basis functions: a count of -1 with a
  // BASR line but no BASI line is refused in the last test.
  EXPECT_EQ(kv.Basis_Count(2), -1);
  EXPECT_EQ(kv.Coefficient_Indicators(1, 2), 1);
  EXPECT_EQ(kv.Basis_Functions(2, 2, 2, 1), std::complex<float>(1.0f, 0.0f));
  EXPECT_EQ(kv.Basis_Functions(3, 1, 2, 2), std::complex<float>(1.0f, 0.5f));
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  const auto& a1 = r.atoms.Atoms(1);
  // Both kinds of line share one numbering: slot 1 holds the Fourier coefficients and slot 2 the
  // basis coefficients, each with its own phase.
  EXPECT_EQ(a1.Set_Count, 2);  // SKP and BFCOEF count together
  EXPECT_FLOAT_EQ(a1.Fourier_Real(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(a1.Phase(1), 0.25f);
  EXPECT_EQ(a1.Matrix_Index(2), 1);
  EXPECT_FLOAT_EQ(a1.Basis_Coefficients(2, 2), -0.5f);
  EXPECT_FLOAT_EQ(a1.Phase(2), 0.125f);
  EXPECT_FLOAT_EQ(a1.B_Iso, 0.4f);
  EXPECT_EQ(r.atoms.Atoms(2).Matrix_Index(1), 2);
  EXPECT_EQ(r.atoms.Atoms(2).Index_Slots(1), a1.Index_Slots(1));  // the key is matched in upper case
}

// Populations and labels are indexed by member of the chiral pair and then by domain. Labels are
// numbered straight through the members: domain 2 takes 02 and 03, so domain 3 starts at 04.
TEST(MagneticStructureBlock, DomainsWithChiralPairs) {
  Read r;
  read(fixture("domains.qvl"), r, true);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  const auto& d = r.domains;
  ASSERT_EQ(d.Domain_Count, 3);
  EXPECT_FLOAT_EQ(d.Populations(1, 1), 0.6f);
  EXPECT_FLOAT_EQ(d.Populations(2, 2), 0.1f);
  EXPECT_EQ(d.Domain_Matrices(2)(1, 1), -1);
  EXPECT_EQ(d.Domain_Labels(1, 2).trimmed(), "magdom02");
  EXPECT_EQ(d.Domain_Labels(2, 2).trimmed(), "magdom03");
  EXPECT_EQ(d.Domain_Labels(1, 3).trimmed(), "magdom04");
  EXPECT_FALSE(d.Chirality);  // the last line decides, and 0.001 is not above the threshold
}

// The kind of susceptibility is held by the atom and not by the list, so both kinds can stand in
// one block. The second atom has a non-zero fourth value and is "aniso".
TEST(MagneticStructureBlock, AppliedFieldWithLocalSusceptibilities) {
  Read r;
  read(fixture("applied_field.qvl"), r);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_TRUE(r.atoms.Susceptibility);
  EXPECT_FLOAT_EQ(r.atoms.Applied_Field, 2.0f);
  EXPECT_EQ(r.atoms.Atoms(1).Chi_Kind.trimmed(), "isotr");
  EXPECT_EQ(r.atoms.Atoms(2).Chi_Kind.trimmed(), "aniso");
  EXPECT_FLOAT_EQ(r.atoms.Atoms(2).Chi(4), 0.1f);
}

// The primed symbol gives the group; the record is set afresh but keeps its propagation vector, and the
// operator lines after the symbol are passed over.
TEST(MagneticStructureBlock, ShubnikovLineGivesThePrimedGroup) {
  Read r;
  ms::Primed_Space_Group p;
  // An impossible sign, put in to show that the reader overwrites what the record held before.
  p.Time_Inversion(1) = -7;
  read(fixture("shubnikov.qvl"), r, false, &p);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(p.Symbol.trimmed(), "P n' m a'");
  EXPECT_EQ(p.Group.Number, 62);
  std::vector<int> signs;
  for (int i = 1; i <= p.Group.Multiplicity; ++i) signs.push_back(p.Time_Inversion(i));
  EXPECT_EQ(signs, (std::vector<int>{1, -1, 1, -1, 1, -1, 1, -1}));
  EXPECT_EQ(r.kv.Model_Name.trimmed(), "Unnamed Model");  // lines before the symbol are lost
  ASSERT_EQ(r.kv.Kvector_Count, 1);
  EXPECT_FLOAT_EQ(r.kv.Kvectors(3, 1), 0.5f);
  EXPECT_EQ(r.kv.Operator_Count, 0);
  EXPECT_EQ(r.kv.Magnetic_Set_Count, 0);
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  EXPECT_FLOAT_EQ(r.atoms.Atoms(1).Fourier_Real(3, 1), 3.0f);

  // Asked for, a group the block does not give is an error once the rest has been read.
  Read h;
  // The record still holds the group of the first read. It must come back with multiplicity 0, so
  // that a caller cannot take the old group for that of this block; both atoms are still read.
  read(fixture("half_k.qvl"), h, false, &p);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(ms::Magnetic_Symmetry_Error_Text.trimmed(), " Shubnikov Group has not been provided");
  EXPECT_EQ(h.atoms.Atom_Count, 2);
  EXPECT_EQ(p.Group.Multiplicity, 0);
}

// The operators of a structure in an applied field come from the space-group line, with one magnetic set
// of the rotations; a group centred at the origin adds its inversion half.
TEST(MagneticStructureBlock, AppliedFieldTakesTheSpaceGroupLine) {
  // The multiplicity is 4 stored operators * 2 for the centre at the origin = 8, on a primitive
  // lattice.
  Read r;
  read(fixture("applied_field_tetragonal.qvl"), r);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  const auto& kv = r.kv;
  EXPECT_EQ(kv.Operator_Count, 4);
  EXPECT_EQ(kv.Centring_Code, 2);
  EXPECT_EQ(kv.Magnetic_Centring_Code, 1);
  EXPECT_EQ(kv.Magnetic_Set_Count, 1);
  EXPECT_EQ(kv.Kvector_Count, 1);
  EXPECT_EQ(kv.Multiplicity, 8);
  EXPECT_EQ(kv.Lattice_Letter.view(), "P");
  EXPECT_EQ(kv.Operator_Texts(2).trimmed(), "-y,x,z");
  EXPECT_EQ(kv.Magnetic_Operator_Texts(2, 1).trimmed(), "-v,u,w, 0.0");
  // For this proper rotation the moments turn as the positions do: "-y,x,z" gives "-v,u,w", so row
  // 1 has -1 in column 2. Entry 6 is its inversion partner, 2 + 4, and carries the opposite sign.
  EXPECT_EQ(kv.Magnetic_Operators(2, 1).Moment_Rotation(1, 2), -1);
  EXPECT_EQ(kv.Magnetic_Operators(6, 1).Moment_Rotation(1, 2), 1);  // the inversion reverses the moment
  EXPECT_EQ(kv.Operator_Texts(7).trimmed(), "x,y,-z");

  // A centre away from the origin cannot be added afterwards: its partners come with the group.
  auto lines = fixture("applied_field_tetragonal.qvl");
  // Replaces the space-group line alone; field and atoms stay the same. The order is again 8, now
  // as 8 stored operators with centre code 1 instead of 4 doubled by code 2.
  lines.Lines(2) = "Spgr  P 4/n:1";
  Read c;
  read(lines, c);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_EQ(c.kv.Operator_Count, 8);
  EXPECT_EQ(c.kv.Centring_Code, 1);
  EXPECT_EQ(c.kv.Multiplicity, 8);
  int inversions = 0;
  // Rotation entries are -1, 0 or 1 here, so the first two diagonal terms add up to -2 only when
  // both are -1. With -1 in the third place as well, the operator is the inversion. Exactly one
  // may be found: a second would mean that partners were added to a group that already had them.
  for (int o = 1; o <= 8; ++o) inversions += c.kv.Operators(o).Rotation(1, 1) + c.kv.Operators(o).Rotation(2, 2) == -2 &&
                                               c.kv.Operators(o).Rotation(3, 3) == -1;
  EXPECT_EQ(inversions, 1);

  // With the field too weak to count, the space-group line is not looked at.
  lines.Lines(4) = "MAG_FIELD 0.00005 1.0 1.0 0.0";
  // The changed space-group line is still in the text, so an operator count of 0 shows that it was
  // passed over and not that it was missing.
  Read w;
  read(lines, w);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << ms::Magnetic_Symmetry_Error_Text.trimmed();
  EXPECT_FALSE(w.atoms.Susceptibility);
  EXPECT_EQ(w.kv.Operator_Count, 0);
}

TEST(MagneticStructureBlock, BrokenBlocksAndFullListsAreRefused) {
  // Used to give a list one line more than it may hold, such as 49 SYMM lines against a maximum of
  // 48.
  auto repeat = [](const std::string& line, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(line);
    return v;
  };
  // Puts the opening and closing keywords around the body. The "no END_MAG" case writes its lines
  // out without this helper, since an unclosed block must count as no block at all.
  auto block = [](std::vector<std::string> body) {
    body.insert(body.begin(), "MAG_STRUCTURE");
    body.push_back("END_MAG");
    return body;
  };
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> atom{"MATOM Fe1 MFE3 0 0 0 0.5 1"};
  // An empty message means that the error flag alone is checked.
  struct Case {
    const char* what;
    std::vector<std::string> text;
    std::string message;
  };
  // The overfull cases go one past the limit, so a limit that is raised needs its case changed
  // too. The order of lines matters in others: MSYM needs a SYMM line above it and CHI needs a
  // MATOM. In the applied-field case the space-group line is joined on after END_MAG, so it stands
  // outside the block.
  const std::vector<Case> cases{
      {"no END_MAG", {"MAG_STRUCTURE", "KVECT 0 0 0"}, " No magnetic phase found in file!"},
      {"13 k-vectors", block(repeat("KVECT 0 0 0.5", 13)), " Too many propagation vectors, the maximum allowed is 12!"},
      {"bad k-vector", block({"KVECT 0 x 0.5"}), " Error reading propagation vectors"},
      {"5 irreps", block({"IRREPS 5 1 1 1 1 1"}), " Too many irreducible representations, the maximum allowed is 4!"},
      {"13 basis functions", block({"IRREPS 1 13"}),
       " Too many basis functions of an irreducible representation, the maximum allowed is 12!"},
      {"49 operators", block(repeat("SYMM x,y,z", 49)), " Too many symmetry operators (SYMM), the maximum allowed is 48!"},
      {"9 magnetic sets", block(join({"SYMM x,y,z"}, repeat("MSYM u,v,w,0.0", 9))),
       " Too many magnetic operators (MSYM) for a symmetry operator, the maximum allowed is 8!"},
      {"MSYM before SYMM", block({"MSYM u,v,w,0.0", "SYMM x,y,z"}),
       " Magnetic operators (MSYM) given before any symmetry operator (SYMM)"},
      {"CHI before MATOM", block({"CHI 1 1 1 0 0 0"}),
       " Local Susceptibility Coefficients (CHI) given before any magnetic atom (MATOM)"},
      {"13 SKP", block(join(atom, repeat("SKP 1 1 0 0 1 0 0 0 0", 13))),
       " Too many Fourier Coefficients, the maximum allowed is 12! "},
      {"SKP index 13", block(join(atom, {"SKP 13 1 0 0 1 0 0 0 0"})), " Error reading Fourier Coefficient #  1"},
      {"BFCOEF irrep 5", block(join({"IRREPS 1 1"}, join(atom, {"BFCOEF 1 5 1.0 0.0"}))),
       " Error reading Coefficient of Basis Functions #  1"},
      {"bad atom", block({"MATOM Fe1 MFE3 0 0 zero 0.5 1"}), " Error reading magnetic atom #   1"},
      {"SHUBNIKOV symbol that is no group", block({"SHUBNIKOV P 2' 2' 2'"}), ""},
      {"space group of an applied field unreadable",
       join(block(join({"MAG_FIELD 2.0 0.0 0.0 1.0"}, join(atom, {"CHI 1 1 1 0 0 0"}))), {"Spgr  Q 9/z"}), ""},
      {"missing BASI", block({"IRREPS 1 -1", "SYMM x,y,z", "BASR 1 0 0"}),
       " Lacking BASI keyword of irrep   1 for symmetry operator #   1"},
      {"25 domains", block(repeat("MAGDOM u,v,w,0.0 : 0.04", 25)), " Too many magnetic domains, the maximum allowed is 24!"},
      {"bad operator", block({"SYMM x,y,q", "MSYM u,v,w,0.0"}), ""},
  };
  for (const auto& c : cases) {
    Read r;
    // Domains are asked for in every case, which the MAGDOM case needs for its 25th line to be
    // refused.
    read(from_lines(c.text), r, true);
    EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << c.what;
    if (!c.message.empty()) {
      // The expected text is trimmed too, because the message for too many Fourier coefficients
      // ends in a blank.
      EXPECT_EQ(std::string(ms::Magnetic_Symmetry_Error_Text.trimmed()), vx::rt::trim(c.message)) << c.what;
    }
  }
}
