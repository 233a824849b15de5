// Site-symmetry constraints: the position and displacement-tensor codes that the site stabilizer of an atom allows.
#pragma once

#include "rt/array.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Site_Constraints {

using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::V3;
using vx::rt::Vec;

// The operators of a space group that map a site onto itself: entry 1 the identity, then the operator numbers
// with their lattice translations (columns of Translations).
struct Stabilizer {
  int N = 1;
  Vec<int> Operators;
  Mat<float> Translations;
};

// The stabilizer of the position reduced into [0, 1).
Stabilizer Site_Stabilizer_Of(const V3<float>& x, const ORVL_Crystallographic_Symmetry::Space_Group& g);

// Rewrites the x, y, z codes so that the site's fixed coordinates get code 0 and tied ones share a parameter
// number with the relation's multiplier; codes with a multiplier but no number get numbers above max_lcode.
// Without a stabilizer the routine computes the one of the reduced position.
void Get_atompos_ctr(const V3<float>& x, const ORVL_Crystallographic_Symmetry::Space_Group& g, int& max_lcode,
                     V3<float>& codes, const Stabilizer* stabilizer = nullptr);

// The same for the six beta values and codes (b11, b22, b33, b12, b13, b23): the values follow the site's
// relations too. Codes that sum below 0.01 leave values and codes as they are.
void get_atombet_ctr(const V3<float>& x, FVec<float, 6>& betas, const ORVL_Crystallographic_Symmetry::Space_Group& g,
                     int& max_lcode, FVec<float, 6>& codes, const Stabilizer* stabilizer = nullptr);

// How one component relates to the others on a site: fixed at zero, free (its own parameter), or a multiple
// of another component.
struct Relation {
  int Parent = 0;  // 0: fixed at zero; the component's own index: free; else the index it follows
  float Factor = 0.0f;
};

// The relations the site-symmetry rules give before any exact correction, and the exact ones of the site's
// invariant subspace (free components the earliest ones). Exposed for the whole-table checks.
void Position_Relations_By_Element_Texts(const V3<float>& x, const ORVL_Crystallographic_Symmetry::Space_Group& g,
                                         const Stabilizer& s, FVec<Relation, 3>& rel);
void Beta_Relations_By_Test_Tensor(const ORVL_Crystallographic_Symmetry::Space_Group& g, const Stabilizer& s,
                                   FVec<Relation, 6>& rel);
// False when a dependent component needs more than one free one (no single code word can express it).
bool Exact_Position_Relations(const ORVL_Crystallographic_Symmetry::Space_Group& g, const Stabilizer& s,
                              FVec<Relation, 3>& rel);
bool Exact_Beta_Relations(const ORVL_Crystallographic_Symmetry::Space_Group& g, const Stabilizer& s,
                          FVec<Relation, 6>& rel);
// True when the relations describe the site's invariant subspace (same rank, every basis tensor invariant).
bool Position_Relations_Hold(const ORVL_Crystallographic_Symmetry::Space_Group& g, const Stabilizer& s,
                             const FVec<Relation, 3>& rel);
bool Beta_Relations_Hold(const ORVL_Crystallographic_Symmetry::Space_Group& g, const Stabilizer& s,
                         const FVec<Relation, 6>& rel);

}  // namespace Vardex_Site_Constraints
