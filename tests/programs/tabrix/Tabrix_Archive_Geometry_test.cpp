// The values of the archive's bond and angle rows: the calculator's value(su) of the row named by its labels and
// site-symmetry codes (an atom met twice counted once), and every row the calculator cannot stand for left as read.
// Expected texts from the propagation worked out by hand (central differences for the angle).
#include "cif_writers/Tabrix_Archive_Geometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cif_writers/Tabrix_Archive_Loops.hpp"

namespace AG = Tabrix_Archive_Geometry;
namespace CS = ORVL_Crystallographic_Symmetry;
using Names = std::vector<std::string>;

namespace {

const Names Bond_Items = {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
                          "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"};
const Names Angle_Items = {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                           "_geom_angle_atom_site_label_3", "_geom_angle",
                           "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"};

// A 5 x 6 x 7 orthorhombic cell without su and the operators x,y,z and -x,-y,-z; A has su 0.001 in each
// coordinate, B and the two fixed atoms F1, F2 none.
AG::Structure structure() {
  AG::Structure s;
  ORVL_Cell_Metrics::Set_Cell_Metrics({5.f, 6.f, 7.f}, {90.f, 90.f, 90.f}, s.cell);
  struct Site {
    const char* label;
    vx::rt::V3<float> x, su;
  };
  const std::vector<Site> sites = {{"A", {0.1f, 0.2f, 0.3f}, {0.001f, 0.001f, 0.001f}},
                                   {"B", {0.3f, 0.2f, 0.3f}, {}},
                                   {"F1", {0.f, 0.f, 0.f}, {}},
                                   {"F2", {0.5f, 0.f, 0.f}, {}}};
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(sites.size()), s.atoms);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    ORVL_Atoms::Atom_Record& r = s.atoms.Atoms(static_cast<int>(i) + 1);
    r.Label = sites[i].label;
    r.Position = sites[i].x;
    r.Position_Sigma = sites[i].su;
    s.labels.emplace_back(sites[i].label);
  }
  for (const char* text : {"x,y,z", "-x,-y,-z"}) {
    CS::Symmetry_Operator op;
    CS::Read_Operator_Text(text, 1, op.Rotation, op.Translation);
    s.operators.push_back(op);
  }
  s.usable = true;
  return s;
}

struct Row_Case {
  const char* row;
  const char* expected;  // the value field after
  const char* why;
};

TEST(TabrixArchiveGeometry, RowsTakeTheValueAndSuOfTheCalculator) {
  const AG::Structure s = structure();
  const std::vector<Row_Case> bonds = {
      {"A B 1.0000 . ?", "1.000(5)", "a bond within the asymmetric unit"},
      {"a b 1.0000 1_555 ?", "1.000(5)", "labels in another case, the identity as a code"},
      {"A A 4.9396 2_555 ?", "4.940(13)", "A to its own image: one atom, its su counted once, not 4.940(9)"},
      {"A A 4.9396 2 ?", "4.940(13)", "an operator without translation digits"},
      {"F1 F2 2.5000 . ?", "2.5000", "fixed atoms in a cell without su: the listing gives no su, the row none"},
      {"A X 1.0000 . ?", "1.0000", "a label the structure does not have"},
      {"A B 1.0000 ? ?", "1.0000", "no code"},
      {"A B 1.0000 3_555 ?", "1.0000", "an operator the structure does not have"},
      {"A B 1.0000 2_55 ?", "1.0000", "a code that does not read"},
      {"A B 3.0000 2_555 ?", "3.0000", "a value far from the one of that row: another row, not this one"},
      {"A B ? . ?", "?", "a value the file does not give"},
  };
  for (const Row_Case& c : bonds) {
    Names f = Tabrix_Archive_Loops::split_loop_row(c.row);
    AG::take_row_values(s, Bond_Items, f);
    EXPECT_EQ(f[2], c.expected) << c.row << " (" << c.why << ")";
  }
  const std::vector<Row_Case> angles = {
      {"F2 F1 A 78.32 . . ?", "78.32(12)", "at a fixed atom, the su of the moving one"},
      {"A F1 F2 78.3 . . ?", "78.32(12)", "the same angle from the other side"},
      {"F2 F1 A 101.68 . 2_555 ?", "101.68(12)", "towards an image"},
      {"F2 F1 A 90.0 . . ?", "90.0", "a value far from the structure's"},
  };
  for (const Row_Case& c : angles) {
    Names f = Tabrix_Archive_Loops::split_loop_row(c.row);
    AG::take_row_values(s, Angle_Items, f);
    EXPECT_EQ(f[3], c.expected) << c.row << " (" << c.why << ")";
  }
}

TEST(TabrixArchiveGeometry, RowsAsWrittenChangeOnlyTheirValue) {
  const AG::Structure s = structure();
  // The layout with both sites' codes, as a converted file writes it: spacing and other fields stay.
  const Names items = {"_geom_bond_atom_site_label_1", "_geom_bond_site_symmetry_1", "_geom_bond_atom_site_label_2",
                       "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"};
  EXPECT_EQ(AG::row_with_values(s, items, "  A  .   B  .    1.0000   yes"), "  A  .   B  .    1.000(5)   yes");
  EXPECT_EQ(AG::row_with_values(s, items, "B 2_555 A 2_555 1.0000 no"), "B 2_555 A 2_555 1.000(5) no");
  // A row of another length, or a loop of no distance or angle, stands.
  EXPECT_EQ(AG::row_with_values(s, items, "A . B . 1.0000"), "A . B . 1.0000");
  EXPECT_EQ(AG::row_with_values(s, {"_atom_site_label", "_atom_site_fract_x"}, "A 0.1000"), "A 0.1000");
  // Without a structure nothing is computed.
  EXPECT_EQ(AG::row_with_values(AG::Structure{}, items, "A . B . 1.0000 yes"), "A . B . 1.0000 yes");
}

}  // namespace
