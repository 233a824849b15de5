#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

// One general atom in each of the 230 groups, in a small cell of the group's system: the neighbours within
// 4 A that the table holds are those gemmi's neighbour search counts (tests/data/geometry/
// neighbour_counts_230.txt). The oblique cells need translations well beyond dmax/a.
TEST(NeighbourSweep, EveryGroupFindsWhatGemmiFinds) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/geometry/neighbour_counts_230.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);  // banner
  int groups = 0;
  while (std::getline(in, line)) {
    // The Hall symbol stands in columns 6-21.
    const int number = std::stoi(line.substr(0, 3));
    const std::string hall = vx::rt::trim(line.substr(5, 16));
    std::istringstream rest(line.substr(21));
    V3<float> lengths{}, angles{};
    int expected = -1;
    rest >> lengths(1) >> lengths(2) >> lengths(3) >> angles(1) >> angles(2) >> angles(3) >> expected;
    ASSERT_FALSE(rest.fail()) << line;

    ORVL_Cell_Metrics::Cell_Type cell;
    ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, angles, cell);
    CS::Space_Group group;
    CS::Set_SpaceGroup(hall, group, "HALL");
    ASSERT_FALSE(CS::Symmetry_Error) << number << " " << hall << ": " << CS::Symmetry_Error_Message.trimmed();
    ASSERT_GT(group.Multiplicity, 0) << number << " " << hall;

    ORVL_Atoms::Atom_List atoms;
    ORVL_Atoms::Allocate_Atom_List(1, atoms);
    atoms.Atoms(1).Label = "X1";
    atoms.Atoms(1).Position = V3<float>{0.1234f, 0.2345f, 0.3456f};
    int room = 0;
    GC::Allocate_Coordination_Table(atoms, group.Multiplicity, 4.0f, room);
    ASSERT_GT(room, 0);
    GC::Fill_Coordination_Table(room, 4.0f, cell, group, atoms);
    EXPECT_FALSE(GC::Err_Geom_Calc) << number;
    EXPECT_EQ(GC::Coordination_Table.Coordination(1), expected) << "group " << number << " " << hall;
    GC::Release_Coordination_Table();
    ++groups;
  }
  EXPECT_EQ(groups, 230);
}

}  // namespace
