// The texture factor that the preferred-orientation routines of the reflection lists share.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Vardex_Resolution_File {
struct Resolution_Entry;
}

namespace Vardex_Reflections::detail {

using vx::rt::M3;
using vx::rt::V3;

// The scattering vectors a list of satellites holds already: a vector and its opposite are one entry, and with
// effective moments only the opposite counts, to a finer tolerance.
class Placed_Vectors {
 public:
  explicit Placed_Vectors(bool effective) : effective_(effective) {}
  bool Holds(const V3<float>& x) const;
  void Add(const V3<float>& x) { placed_.push_back(x); }

 private:
  bool effective_;
  std::vector<V3<float>> placed_;
};

// P of a reflection and what its derivatives need; the multi-axial work tables stay with the module until the next
// call.
struct Texture_Result {
  float P = 1.0f;
  float alpha2 = 0.0f, expo = 1.0f;  // Nor 0
  float md = 1.0f, dmd = 0.0f;       // Nor 1
  float pref2 = 0.0f;
  int naxes = 0;  // Nor 2 and 3
  int nor = 0;
  bool texture = false;
};

// tof: the time-of-flight rules (the full symmetry average; Nor 3 refused).
Texture_Result Texture_Factor(int pattern, int phase, float q2, const V3<float>& h, const M3<float>& metric,
                              float sin2_theta, bool slope, bool tof);
// The texture of an energy-dispersive reflection: no symmetry average, Nor 2 and beyond refused.
Texture_Result Texture_Factor_Energy(int pattern, int phase, float q2, const V3<float>& h, const M3<float>& metric);
// Adds the derivatives of the texture parameters, without_p being the corrected value without P.
void Add_Texture_Derivatives(int pattern, int phase, const Texture_Result& t, float without_p);
// Adds d at parameter num, with the multiplier of its code, when num is a refined parameter.
void Add_Derivative(int num, float code, float d);
// Keeps the reflection's correction factor, multiplies value by it and, when derivatives are asked for, the
// derivatives gathered so far. Returns whether the caller goes on to add the derivatives of the factor's own
// parameters.
bool Apply_Correction_Factor(int pattern, int reflection, float factor, float& value, int deriv_flag);

// The reflection code of an entry, the stop of a full list and the rows the lists hold, shared by the generators.
int Reflection_Code(int phase, int component, int h, int k, int l);
// The walk of a generated list: first the satellites of the origin (each non-zero propagation vector of the phase
// alone), then each entry gen(1..count) whose indices fit the reflection code's 8 bits each and that in_layer keeps,
// with its main reflection unless keep_main is false (Irf -1) and then its satellites +-h + k of each vector.
// place(x, h, k, l, mult, kind, alone) puts one reflection; kind is the entry's Shubnikov kind for a main
// reflection of a magnetic-group phase (shubnikov), the vector's number for a satellite.
template <typename Generated, typename Layer, typename Place>
void Walk_Generated(int phase, int nvk, int count, const Generated& gen, bool keep_main, bool shubnikov,
                    const Layer& in_layer, const Place& place) {
  const auto vector = [&](int j) {
    const Vardex_Run_Data::Propagation_Vector& kv = Vardex_Run_Data::Restraints(phase).Kvec(j);
    return V3<float>{kv.K(1), kv.K(2), kv.K(3)};
  };
  for (int j = 1; j <= nvk; ++j) {
    const V3<float> k = vector(j);
    if (std::fabs(k(1)) + std::fabs(k(2)) + std::fabs(k(3)) < 1.0e-5f) continue;
    place(k, 0, 0, 0, 0, j, true);
  }
  for (int ir = 1; ir <= count; ++ir) {
    const auto& e = gen(ir);
    const int hh = e.H(1), kk = e.H(2), ll = e.H(3);
    // Each index has 8 bits in the reflection code: anything outside -128..127 would spill into its neighbour.
    if (hh < -128 || hh > 127 || kk < -128 || kk > 127 || ll < -128 || ll > 127) continue;
    const V3<float> h{static_cast<float>(hh), static_cast<float>(kk), static_cast<float>(ll)};
    // A layered phase keeps of the stacking row only the orders of its supercell.
    if (!in_layer(h)) continue;
    if (keep_main) place(h, hh, kk, ll, e.Mult, shubnikov ? e.Reflection_Kind : 0, false);
    for (int sign : {1, -1})
      for (int j = 1; j <= nvk; ++j) {
        const V3<float> k = vector(j);
        const V3<float> x{sign * h(1) + k(1), sign * h(2) + k(2), sign * h(3) + k(3)};
        place(x, sign * hh, sign * kk, sign * ll, e.Mult, j, false);
      }
  }
}

[[noreturn]] void Too_Many_Reflections(int max_reflections, bool with_listing);
int Reflection_Rows();
// |observed - background| at the point of the pattern's npts points nearest abscissa x (0 without counts), from
// which profile-matching phases take their starting intensities.
float Net_Count_At(int pattern, float x, int npts);
// A layered phase's factor of the reflection (h, k, l): its multiplicity for the supercell's orders of the stacking
// row, else 1; and whether the reflection is kept (of the stacking row only the supercell's orders).
float Layer_Factor(int phase, float h, float k, float l);
bool In_Layer_Row(int phase, float h, float k, float l);
// The listing lines after a phase's generation: the range in s and d, the count, the largest abscissa and, for a
// phase given by operators without a reflection file, the note of the new reflection file.
void List_Generated_Range(int pattern, int phase, float s_min, float s_max, float dmax, float dmin, std::size_t count,
                          float xmax);
// The widths of entry n of phase K in a 2theta pattern (wavelength component wc, at the position xw, which
// chooses the split profile's halves) and in an energy-dispersive one (at the energy E): the phase's values,
// the instrument's, the entry's own instrumental terms and the strain eps and size beta of the phase's models (0
// without them); the generations and the reflection files share them.
void Cw_Widths(int pattern, int phase, int n, int wc, float cos_t, float tan_t, float xw, float eps, float beta,
               float layer_size = 0.0f);
void Energy_Widths(int pattern, int phase, int n, float E, float eps, float beta);
// The symmetry that generates the reflections of phase K for pattern P, with its listing lines: the magnetic group of
// a phase given by one (then true), the lattice and Laue class of a crystal-and-magnetic or modulated phase with a
// magnetic symbol, the symbol's group (a triclinic magnetic symbol made centrosymmetric in the phase's data) or the
// phase's group.
bool Generation_Group(int pattern, int phase, ORVL_Crystallographic_Symmetry::Space_Group& group);
// The listing line that names the symmetry generating phase K's reflections for pattern P: its magnetic group
// (shubnikov) or the Laue class of group.
void List_Generation_Group(int pattern, int phase, bool shubnikov,
                           const ORVL_Crystallographic_Symmetry::Space_Group& group);
// The windows of a bank and of a pattern in Q or 1/d, as a list generated now would take them, and the window of a
// list read from a file, as a reading now would take it.
Generation_Window Bank_Generation_Window(int pattern, int phase);
Generation_Window Q_List_Window(int pattern, int phase);
Generation_Window File_List_Window(int pattern, int phase);
// The window w of the phase's list widened by the pattern's reach in d at each end (w itself without one): s and the
// positions of a bank or a pattern in Q or 1/d by the fraction, 2theta through its sine; the user's limit in d still
// bounds s, except in Q and 1/d where none applies.
Generation_Window Beyond_Window(Generation_Window w, int pattern, int phase);
// The margin (degrees) about the angle two_theta within which a 2theta list takes the phase's reflections: twice the
// window of a peak there (its wider half), six times with propagation vectors.
float Cw_Generation_Margin(int pattern, int phase, float two_theta);
// The FWHM of an energy peak of the phase at the energy E, from the pattern's widths and the phase's size term.
float Energy_Fwhm_Estimate(int pattern, int phase, float E);
// The margin (keV) beyond the end at E within which an energy list takes the phase's reflections: twice the window
// of a peak there, at most the span of the range.
float Energy_Generation_Margin(int pattern, int phase, float E);
// Whether the window of entry n of the pattern, set up in full, reaches the points the window w holds it for.
bool Window_Reaches(int pattern, int n, const Generation_Window& w);
// Clears the marks a special reflection left on entry n of the pattern when the entry is given up.
void Forget_Entry(int pattern, int n);
// The main reflections whose components a phase's list walks, into gen (count of them): those of the magnetic group,
// or the unique set of the group in the s range of w. With propagation vectors the range widens by the largest s of a
// vector, since a satellite h + k inside the window may belong to a main reflection h beyond it; each component is
// then held to the window by its own s.
void Main_Reflections(int phase, bool shubnikov, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                      const Generation_Window& w, int& count, vx::rt::Vec<ORVL_Reflection_Utilities::Reflection_Entry>& gen);
// Reflection generation of a time-of-flight (Uni 1) or energy-dispersive (Uni 2) pattern.
void Generate_Bank_Reflections(int pattern, int max_reflections, int phase);
// Reflection generation of a pattern in Q (Uni 3) or in 1/d (Uni 4), and the widths of its entry n of phase K at
// 1/d = sq, which the generation and the reflection files share.
void Generate_Q_Reflections(int pattern, int max_reflections, int phase);
void Q_Entry_Widths(int pattern, int phase, int n, float sq);
// The decay constants of an entry of the epithermal-thermal crossover (profile 10), which replace the bank's.
struct Crossover_Decay {
  float alpha = 0.0f, beta = 0.0f;
};
// The crossover entry of phase K at d in pattern P: its whole position (the zeros included) and decay constants.
struct Crossover_Entry {
  float t = 0.0f;
  Crossover_Decay decay;
};
Crossover_Entry Crossover_At(int pattern, int phase, float d);
// The widths and decay coefficients of the time-of-flight entry n of phase K at d: the phase's values, the
// instrument's (its decay terms with Npr 8 and above), the entry's own instrumental terms and the strain eps and
// size beta of the phase's models (0 without them).
void Bank_Widths(int pattern, int phase, int n, float d, const Vardex_Resolution_File::Resolution_Entry& irf, float eps,
                 float beta, const Crossover_Decay* crossover);
}  // namespace Vardex_Reflections::detail
