// The anisotropic shift, size and strain lines of a phase in one pattern's group of lines.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "reader/Vardex_Control_Reader_internal.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"

namespace Vardex_Control_Reader::detail {

namespace {

namespace slot = Vardex_Run_Data::slot;

constexpr int Max_Shift_Conditions = 10;
constexpr int Max_Size_Conditions = 9;

// n reals (1 to 6) of one data line.
bool read_reals(int n, float* x) {
  const std::string d(static_cast<size_t>(n), 'f');
  switch (n) {
    case 1: return read_data_line(d, x[0]);
    case 2: return read_data_line(d, x[0], x[1]);
    case 3: return read_data_line(d, x[0], x[1], x[2]);
    case 4: return read_data_line(d, x[0], x[1], x[2], x[3]);
    case 5: return read_data_line(d, x[0], x[1], x[2], x[3], x[4]);
    default: return read_data_line(d, x[0], x[1], x[2], x[3], x[4], x[5]);
  }
}

// A value line of n items into the slots from `first` on, then its code line.
bool read_slot_pair(RD::Phase_Pattern_Record& pp, int first, int n) {
  float v[6] = {}, c[6] = {};
  if (!read_reals(n, v) || !read_reals(n, c)) return false;
  for (int i = 0; i < n; ++i) {
    pp.Val(first + i) = v[i];
    pp.Code(first + i) = c[i];
  }
  return true;
}

// Consecutive value and code line pairs of the given item counts from slot `first` on.
bool read_slot_groups(RD::Phase_Pattern_Record& pp, int first, std::initializer_list<int> counts) {
  int at = first;
  for (int n : counts) {
    if (!read_slot_pair(pp, at, n)) return false;
    at += n;
  }
  return true;
}

bool read_axis(vx::rt::FVec<float, 4>& axis) { return read_data_line("fff", axis(1), axis(2), axis(3)); }

bool laue_shift_model(int mods) { return (mods >= 101 && mods <= 114) || mods == -102; }

// The Laue-class shift parameters: the quadratic line, then the quartic lines.
bool read_laue_shift_lines(RD::Phase_Pattern_Record& pp, int mods) {
  const int d2 = slot::Shift_Model_First, d4 = slot::Shift_Model_First + 6;
  switch (mods) {
    case 101: return read_slot_pair(pp, d2, 6) && read_slot_groups(pp, d4, {5, 5, 5});
    case 102:
    case -102: return read_slot_pair(pp, d2, 4) && read_slot_groups(pp, d4, {5, 4});
    case 103: return read_slot_pair(pp, d2, 3) && read_slot_groups(pp, d4, {6});
    case 104:
    case 105:
    case 106:
    case 107: return read_slot_pair(pp, d2, 2) && read_slot_groups(pp, d4, {4});
    case 113:
    case 114: return read_slot_pair(pp, d2, 1) && read_slot_groups(pp, d4, {2});
    default: return read_slot_pair(pp, d2, 2) && read_slot_groups(pp, d4, {3});  // 108 to 112
  }
}

bool read_shift_lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  if (!read_data_line("fffi", v(slot::Shift1), v(slot::Shift2), v(slot::Shift3), phase.ModS)) return false;
  if (!read_data_line("fff", c(slot::Shift1), c(slot::Shift2), c(slot::Shift3))) return false;
  const int mods = phase.ModS;
  if (mods == 1 || mods == -1) return read_axis(phase.Shift_Axis);
  if (laue_shift_model(mods)) return read_laue_shift_lines(pp, mods);
  if (mods <= -2 && mods >= -Max_Shift_Conditions) {
    for (int n = 1; n <= -mods; ++n) {
      int k[5] = {};
      if (!read_data_line("iiiiiff", k[0], k[1], k[2], k[3], k[4], v(slot::Shift_Model_First - 1 + n),
                          c(slot::Shift_Model_First - 1 + n)))
        return false;
      for (int j = 1; j <= 5; ++j) phase.Shift_Cond(j, n) = k[j - 1];
    }
    return true;
  }
  if (mods < -Max_Shift_Conditions) {
    set_error(100, {" Too many shift conditions! "});
    return false;
  }
  // The shift models are the axial ones, FHASEN (2) and the Laue-class forms: any other value above 10 would
  // select no model while the file says one is meant.
  if (mods > Max_Shift_Conditions) {
    set_error(100, {" Unknown hkl-dependent shift model: ModS = " + i0(mods)});
    return false;
  }
  return true;
}

bool read_size_lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  const int model = phase.Size_Model;
  if (model == 1 || model == -1) return read_axis(phase.Platelet);
  if (model <= -2 && model >= -Max_Size_Conditions) {
    phase.Size_Cond_Zero = 0;
    for (int n = 1; n <= -model; ++n) {
      int s[3] = {};
      float r[5] = {};
      if (!read_data_line("iiifffffff", s[0], s[1], s[2], r[0], r[1], r[2], r[3], r[4],
                          pp.Val(slot::Size_First - 1 + n), pp.Code(slot::Size_First - 1 + n)))
        return false;
      for (int j = 1; j <= 3; ++j) phase.Size_Cond_Signs(j, n) = s[j - 1];
      for (int j = 1; j <= 5; ++j) phase.Size_Cond(j, n) = r[j - 1];
      if (r[0] == 0.0f && r[1] == 0.0f && r[2] == 0.0f) ++phase.Size_Cond_Zero;
    }
    return true;
  }
  const int m = std::abs(model);
  if (m >= 15 && model != 30) {
    if (!read_slot_pair(pp, slot::Size_First, 6)) return false;
    // The second line holds the model's remaining coefficients, as many as the rewritten file gives.
    if (m == 15) return read_slot_pair(pp, slot::Size_First + 6, 3);
    if (m == 16) return read_slot_pair(pp, slot::Size_First + 6, 1);
    if (m == 21) return read_slot_pair(pp, slot::Size_First + 6, 2);
  }
  return true;
}

// The S_hkl lines of the quartic form (Str 1) and the harmonic lines (Str 4) by Strain-Model: each line holds as
// many values as the model has parameters on it, as the rewritten file writes them.
bool read_strain_model_lines(RD::Phase_Pattern_Record& pp, int str, int model) {
  const int f = slot::Strain_First;
  if (str == 4) {
    switch (model) {
      case 1: return read_slot_groups(pp, f, {5, 1});
      case 2:
      case -2: return read_slot_groups(pp, f, {5, 4});
      case 3: return read_slot_groups(pp, f, {6});
      case 4: return read_slot_groups(pp, f, {4, 4});
      case 5:
      case 11: return read_slot_groups(pp, f, {4, 2});
      case 6:
      case 8:
      case 12: return read_slot_groups(pp, f, {4, 1});
      case 7:
      case 9:
      case 10: return read_slot_groups(pp, f, {4, 3});
      case 13: return read_slot_groups(pp, f, {5});
      case 14: return read_slot_groups(pp, f, {4});
      default: return true;
    }
  }
  switch (model) {
    case 1: return read_slot_groups(pp, f, {5, 5, 5});
    case 2:
    case -2: return read_slot_groups(pp, f, {5, 4});
    case 3: return read_slot_groups(pp, f, {6});
    case 13:
    case 14: return read_slot_groups(pp, f, {2});
    default:
      if (model >= 4 && model <= 7) return read_slot_groups(pp, f, {4});
      if (model >= 8 && model <= 12) return read_slot_groups(pp, f, {3});
      return true;
  }
}

}  // namespace

bool Read_Microstructure_Lines(int ph, int pat) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  // shift lines: only Sol 1 has them, and a rewritten file could not give another value its lines back
  if (phase.Sol != 0 && phase.Sol != 1) {
    set_error(100, {" Unknown peak-shift flag: Sol = " + i0(phase.Sol) + " for phase " + i0(ph) + " (0 or 1)"});
    return false;
  }
  if (phase.Sol == 1 && !read_shift_lines(ph, pat)) return false;
  const int str = phase.Str, sm = phase.Strain_Model;
  // size lines, and the strain axis or the additional strain parameters of the phase-kind models
  if ((str < 2 || str == 4) && !read_size_lines(ph, pat)) return false;
  if (str == 0) {
    if (sm == 7 && !read_axis(RD::Phase(ph).Strain_Axis)) return false;
    if (sm >= 9 && !read_slot_pair(pp, slot::Strain_First + 3, 5)) return false;
  }
  // generalised size
  if ((str == 2 || phase.Size_Model == 30) && !read_slot_pair(pp, slot::Size_First, 6)) return false;
  // strain lines
  if (str == 1 || str == -1 || str == 4) {
    if (sm == 0) {
      if (!read_slot_groups(pp, slot::Strain_First + 3, {6, 6})) return false;
    } else {
      // Str -1 gives the generalised size before the S_hkl lines of its Laue class.
      if (str == -1 && !read_slot_pair(pp, slot::Size_First, 6)) return false;
      if (!read_strain_model_lines(pp, str, sm)) return false;
    }
  } else if (str == 3) {
    if (!read_slot_pair(pp, slot::Size_First, 6)) return false;
    if (!read_slot_groups(pp, slot::Strain_First + 3, {6, 6})) return false;
  }
  // Lorentzian strain
  if (Lorentzian_Strain_Line(str, sm, pp.Npr) &&
      !read_data_line("ff", pp.Val(slot::Lor_Strain), pp.Code(slot::Lor_Strain)))
    return false;
  return true;
}

bool Check_Microstructure_Selectors(int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  // The strain models are named by the Laue class of their number: a number outside the classes names none.
  if (std::abs(phase.Strain_Model) > 14) {
    set_error(100, {" Unknown strain model: Strain-Model = " + i0(phase.Strain_Model) + " for phase " + i0(ph)});
    return false;
  }
  return true;
}

}  // namespace Vardex_Control_Reader::detail

namespace Vardex_Control_Reader {

using namespace detail;

void Read_Special_Reflections(int phase, int pattern) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const int n = pp.Nsp_Ref;
  if (n <= 0) return;
  // The five corrections of each reflection follow the phase's fixed slots, behind those of the earlier phases.
  int earlier = 0;
  for (int p = 1; p < phase; ++p) earlier += std::max(0, RD::Phase_Pattern(p, pattern).Nsp_Ref);
  const int s0 = RD::Phase(phase).Last_Fixed_Slot + 5 * earlier;
  if (s0 + 5 * static_cast<long long>(n) > D::MPAR || n > pp.Special_Reflections.cols()) {
    set_error(100, {" Too many special reflections: Nsp_Ref = " + i0(n) + " for phase " + i0(phase) + " and pattern " +
                    i0(pattern) + " takes slots beyond " + i0(D::MPAR)});
    return;
  }
  for (int r = 1; r <= n; ++r) {
    int h = 0, k = 0, l = 0, iv = 0;
    const int s = s0 + 5 * (r - 1);
    auto& v = pp.Val;
    auto& c = pp.Code;
    if (!read_data_line("iiiiffffffffff", h, k, l, iv, v(s + 1), c(s + 1), v(s + 2), c(s + 2), v(s + 3), c(s + 3),
                        v(s + 4), c(s + 4), v(s + 5), c(s + 5)))
      return;
    pp.Special_Reflections(1, r) = h;
    pp.Special_Reflections(2, r) = k;
    pp.Special_Reflections(3, r) = l;
    pp.Special_Reflections(4, r) = iv;
  }
}

}  // namespace Vardex_Control_Reader
