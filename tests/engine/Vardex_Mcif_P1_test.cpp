/*
 * Checks how a magnetic structure with propagation vectors is written out as explicit atoms in an
 * enlarged cell. iron() supplies a one-atom phase for a given vector, and the tests vary the
 * vector, the operators and the atoms before asking Mcif_P1_Lines for the text. Multipliers,
 * tested directly, gives the cell's repeats along each axis.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "final/Vardex_Mcif_P1.hpp"
#include "support/cif_check_support.hpp"
#include "support/listing_support.hpp"

namespace {

namespace MP = Vardex_Mcif_P1;
using Lines = std::vector<std::string>;

MP::Operator identity() {
  MP::Operator o;
  o.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  return o;
}

// Fe at the origin of a primitive cubic cell of 4 A, moment 3 along c.
MP::Phase iron(MP::V3 k) {
  MP::Phase p;
  p.Job_Code = "fe_af";
  p.Number = 1;
  p.Name = "Fe antiferro";
  p.Symbol = "P 1";
  p.Date_Line = "#   Date: 27/12/2026  Time: 12:00:00";
  p.Operators = {identity()};
  p.Cell = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  p.Vectors = {k};
  MP::Atom a;
  a.Label = "Fe1";
  a.Typ = "MFE3";
  a.Moments = {MP::Operator_Moment{{0, 0, 3}, {0, 0, 0}, 0.0f}};
  p.Atoms = {a};
  return p;
}

TEST(Mcif_P1, Doubled_Cell_Golden) {
  const Lines l = MP::Mcif_P1_Lines(iron({0.5f, 0.0f, 0.0f}));
  EXPECT_TRUE(vxtest::CifProblems(l).empty());
  vxtest::ExpectSameLines(l, vxtest::Fixture("engine/final", "fe_k_half.mcif"), "fe_k_half.mcif");
  EXPECT_EQ(MP::File_Name("fe_af", 1), "fe_af1.mcif");
  EXPECT_EQ(MP::File_Name("my run", 12), "my run12.mcif");
}

TEST(Mcif_P1, Incommensurate_Vector_Writes_Nothing) {
  // 0.1234 is 617/5000, which closes exactly only after 5000 cells; the result is then no lines at
  // all, not a partial file.
  EXPECT_TRUE(MP::Mcif_P1_Lines(iron({0.1234f, 0.0f, 0.0f})).empty());
  // Shared by all cases, so the last one, without vectors, also shows that the 2, 2, 1 left by the
  // case before is overwritten with ones.
  std::array<int, 3> n{};
  struct Case {
    std::vector<MP::V3> k;
    std::array<int, 3> n;
  };
  for (const Case& c : {Case{{{0.5f, 0.0f, 0.5f}}, {2, 1, 2}}, Case{{{1.0f / 3, 1.0f / 3, 0.0f}}, {3, 3, 1}},
                        Case{{{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}}, {2, 2, 1}}, Case{{}, {1, 1, 1}}}) {
    ASSERT_TRUE(MP::Multipliers(c.k, n));
    EXPECT_EQ(n, c.n);
  }
}

// Sites equal modulo a lattice translation are one; labels keep their counters whole; centring and
// inversion copies; species names.
TEST(Mcif_P1, Duplicates_Labels_Centring) {
  MP::Phase p = iron({0.0f, 0.0f, 0.0f});
  p.Vectors.clear();
  p.Symbol = "I m -3 m";
  MP::Operator minus = identity();
  minus.R = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  p.Operators = {identity(), minus};
  p.Atoms[0].Label = "Fe_long_label";
  // Inversion takes 0.99999 to 0.00001 modulo 1, so the two copies merge only if the comparison
  // wraps round the cell edge.
  p.Atoms[0].X = {0.99999f, 0.0f, 0.0f};
  p.Atoms[0].Moments.push_back(p.Atoms[0].Moments[0]);
  MP::Atom ni;
  ni.Label = "Ni";
  // Differs from the label on purpose: the site line must show Co, taken from Typ.
  ni.Typ = "JCO2";
  ni.X = {0.25f, 0.1f, 0.0f};
  p.Atoms.push_back(ni);
  const Lines l = MP::Mcif_P1_Lines(p);
  EXPECT_TRUE(vxtest::CifProblems(l).empty());
  std::vector<std::string> sites;
  for (const std::string& s : l)
    if (s.rfind("Fe_long", 0) == 0 || s.rfind("Ni_", 0) == 0) sites.push_back(s);
  // Fe: the origin and the body centre (the inverted copies coincide); Ni: 2 operators x 2 translations.
  ASSERT_EQ(sites.size(), 2u * (2 + 4));
  // Each site begins two lines, hence twelve; the first six are Fe 1 to 2, then Ni 1 to 4.
  EXPECT_EQ(sites[0].substr(0, 22), "Fe_long_label_1     Fe");
  EXPECT_EQ(sites[1].substr(0, 22), "Fe_long_label_2     Fe");
  EXPECT_NE(sites[2].find("Co"), std::string::npos);
  EXPECT_EQ(sites[5].substr(0, 4), "Ni_4");
  EXPECT_NE(sites[1].find("0.49999       0.50000       0.50000"), std::string::npos);
}

}  // namespace
