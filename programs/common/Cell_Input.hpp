// The check of a unit cell a program reads: six finite numbers, positive lengths, angles of a cell, and a cell they close.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"

namespace Cell_Input {

// The names of the six constants, a to gamma, as every refusal of a cell gives them.
inline constexpr std::array<const char*, 6> Constant_Names = {"a", "b", "c", "alpha", "beta", "gamma"};

// The longest edge a cell may have, in angstrom: no crystal comes near it, and a search over the parents of a longer
// cell would walk indices without end.
inline constexpr float Max_Length = 1.0e5f;

// Empty when a, b, c, alpha, beta, gamma (angstrom, degrees) are a cell a crystal can have; otherwise what is wrong,
// naming the constant and its value as the file wrote it ("alpha 0 is not an angle of a cell: it lies between 0 and
// 180 degrees"), as the unit cell's one check (ORVL_Cell_Metrics::Cell_Parameter_Fault) judges them, with lengths
// up to Max_Length. written(i) is the text the file gave for constant i; one left empty (a cell the program formed
// itself) is named by Number_Text.
std::string Cell_Fault(const vx::rt::FVec<float, 6>& cell, const std::array<std::string, 6>& written = {});

// A number as a refusal names it when the file did not write it (a value the program formed): the shortest text
// that reads back to the same float.
std::string Number_Text(float x);

// The values of a list-directed line as written: the items between blanks, tabs and commas, up to a slash that ends
// the list. A refusal names the item it refuses by it.
std::vector<std::string> List_Items(std::string_view line);

// Item n (from 1) of List_Items, empty when the line has fewer.
std::string List_Item(std::string_view line, int n);

}  // namespace Cell_Input
