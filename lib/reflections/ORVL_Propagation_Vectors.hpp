// Propagation vectors: equivalence of k-vectors, the little group of k, its star and coset decomposition, and their report.
#pragma once

#include <optional>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Propagation_Vectors {

using ORVL_Crystallographic_Symmetry::Space_Group;
using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::V3;

struct Kvector_Group {
  Space_Group Group;
  int Num_Gk_Ops = 0;
  bool Minus_K_Equivalent = false;
  FVec<int, 192> Gk_Ops{};
  FMat<int, 48, 48> Coset_Ops{};
  int Num_Arms = 0;
  FMat<float, 3, 48> Star{};
};

bool Equivalent_K_Vectors(const V3<float>& a, const V3<float>& b, std::string_view lattice);
bool Is_K_Equivalent_To_Minus_K(const V3<float>& k, std::string_view lattice);
// extend: its presence alone asks for the extended little group.
void Set_Kvector_Group(const V3<float>& k, const Space_Group& group, Kvector_Group& kgroup,
                       std::optional<bool> extend = std::nullopt);
bool Equal_Reflections_Gk(const V3<float>& h1, const V3<float>& h2, const Kvector_Group& kgroup,
                          std::optional<bool> friedel = std::nullopt);
void Space_Group_From_Kvector_Group(const Kvector_Group& kgroup, Space_Group& group_out,
                                    std::optional<bool> extend = std::nullopt);
void Write_Kvector_Group(const Kvector_Group& kgroup, std::optional<int> unit = std::nullopt);

}  // namespace ORVL_Propagation_Vectors
