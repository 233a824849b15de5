#include <gtest/gtest.h>

#include "geometry/ORVL_Geometry_Calculations.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;

TEST(PointList, AllocateClearsAndKeepsArraysAlreadyThere) {
  GC::Point_List points;
  int status = -1;
  GC::Allocate_Point_List(0, points, status);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(points.Names.allocated());

  GC::Allocate_Point_List(3, points, status);
  ASSERT_EQ(status, 0);
  points.Count = 2;
  points.Names(3) = "Fe1";
  points.Codes(1) = 4;
  points.Coordinates(2, 3) = 0.5f;

  // A second allocation without a release keeps the three slots and clears them.
  GC::Allocate_Point_List(5, points, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(points.Names.size(), 3);
  EXPECT_EQ(points.Coordinates.size(), 9);
  EXPECT_EQ(points.Count, 0);
  EXPECT_TRUE(points.Names(3).blank());
  EXPECT_EQ(points.Codes(1), 0);
  EXPECT_EQ(points.Coordinates(2, 3), 0.0f);

  GC::Release_Point_List(points);
  EXPECT_FALSE(points.Names.allocated());
  EXPECT_FALSE(points.Codes.allocated());
  EXPECT_FALSE(points.Coordinates.allocated());
}

}  // namespace
