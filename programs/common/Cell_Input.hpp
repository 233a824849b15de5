// The check of a unit cell a program reads: six finite numbers, positive lengths, angles of a cell, and a cell they close.
#pragma once

#include <string>

#include "rt/array.hpp"

namespace Cell_Input {

// Empty when a, b, c, alpha, beta, gamma (angstrom, degrees) are a cell a crystal can have; otherwise what is wrong,
// naming the parameter and its value ("alpha 0 is not an angle of a cell: it lies between 0 and 180 degrees"), as the
// unit cell's one check (ORVL_Cell_Metrics::Cell_Parameter_Fault) judges them.
std::string Cell_Fault(const vx::rt::FVec<float, 6>& cell);

// A number as a refusal names it: the shortest text that reads back to the same float ("1e+39" is "inf").
std::string Number_Text(float x);

}  // namespace Cell_Input
