// Geometry module: distances, angles and torsions with their standard deviations, rotations and Euler angles, neighbour tables, the restraints file, and labelled point lists.
#pragma once

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Geometry_Calculations {

// Labelled points: a name, an integer mark (an orbit or group number of the caller) and fractional
// coordinates, one column per point. Count is the number in use.
struct Point_List {
  int Count = 0;
  vx::rt::Vec<vx::rt::Text<12>> Names;
  vx::rt::Vec<int> Codes;
  vx::rt::Mat<float> Coordinates;
};

// Room for n points, cleared (blank names, zero marks and coordinates, count 0). Status is 1 for n below 1
// (nothing done), else 0. Arrays already allocated keep their size and are cleared.
void Allocate_Point_List(int n, Point_List& points, int& status);
void Release_Point_List(Point_List& points);

// ---- Geometry primitives ----

// ---- Euler angles and orientation ----

// ---- Torsion angles with standard deviations ----

// ---- Atom and point lists in a new setting ----

// ---- Distance and angle tables ----

// ---- Restraints file ----

// ---- Distance lists and connectivity ----

}  // namespace ORVL_Geometry_Calculations
