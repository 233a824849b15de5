/*
 * Converts refinement codes between two forms held in the same fields: a code word, sign times (10
 * * number + multiplier), and a decoded pair, where the Code field keeps the multiplier and a
 * separate cell the number. Assign_Parameter_Numbers decodes and, with Aut, numbers entries
 * itself; Rebuild_Code_Words folds the pairs back; Codes_Decoded tells which form the tables hold.
 * Apply_Symmetry_Constraints and Largest_Code_Number work on code words and belong before
 * decoding, while Mark_Fixed_Structure_Phases reads numbers and belongs after it. Start values go
 * to VALX by parameter number, and failures go to the error code and lines of ORVL_Text_Tools.
 */
#include "codes/Vardex_Refinement_Codes.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "codes/Vardex_Symmetry_Constraints.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Refinement_Codes {

namespace {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace TT = ORVL_Text_Tools;
namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;

// ---------------------------------------------------------------- code words

struct Code_Split {
  bool ok = false;  // false when the number part does not fit an integer (or is not a number)
  int n = 0;
  float m = 0.0f;
};

// The sign belongs to the multiplier and the number is never negative: -215.0 gives q = 21.5, n =
// 21 and m = -5.0, while 0.5 gives n = 0 and m = 0.5, a multiplier without a number.
Code_Split split_code(float c) {
  Code_Split r;
  const float a = std::fabs(c);
  const float q = a / 10.0f;
  // 2147483520 is the largest float below 2^31, so the cast to int stays in range. The test is
  // written as a negation because a comparison with NaN is false.
  if (!(q < 2147483520.0f)) return r;  // also NaN
  r.ok = true;
  r.n = static_cast<int>(q);
  const float s = c < 0.0f ? -1.0f : 1.0f;
  r.m = (a - static_cast<float>(r.n) * 10.0f) * s;
  return r;
}

// Number part of a code word for the largest-number scans. Far beyond any MaxPARAM a word only has to count as
// large; the cap keeps the counter that new numbers advance clear of integer overflow.
int number_part(float c) {
  constexpr int cap = 100000000;
  const Code_Split s = split_code(c);
  return s.ok ? std::min(s.n, cap) : cap;
}

// Inverse of split_code when ten_n is 10 * n: ten_n = 210 with m = -0.5 gives -210.5. The size of
// m has to stay below 10, or it spills into the number part.
float code_word(float ten_n, float m) {
  const float c = ten_n + std::fabs(m);
  return m < 0.0f ? -c : c;
}

// ---------------------------------------------------------------- run-data bounds


// Atom rows of phase p: first row - 1 and count, cut to the atom table.
void atom_rows(int p, int& offset, int& count) {
  // Both cuts work together: with the offset held at NATS the count clamps to 0, so a phase whose
  // rows would start past the table gives an empty loop.
  offset = std::min(RD::Atom_Offset(p), D::NATS);
  count = std::clamp(RD::Phase(p).Nat, 0, D::NATS - offset);
}

int n_vectors(int p) { return std::clamp(RD::Phase(p).Nvk, 0, D::N_EQ); }

// The magnetic-domain set of phase p, or null; a set named by several phases belongs to the first of them, so
// that its codes are decoded and rebuilt once.
RD::Magnetic_Domain_Set* domain_set(int p) {
  const int s = RD::Phase(p).Domain_Set;
  if (s < 1 || s > RD::N_DOMAIN_SETS) return nullptr;
  for (int q = 1; q < p; ++q)
    if (RD::Phase(q).Domain_Set == s) return nullptr;
  return &RD::Run.Domain_Sets(s);
}
int n_domains(const RD::Magnetic_Domain_Set& s) { return std::clamp(s.N_Domains, 0, 24); }

// Start-value cell of parameter n. A number outside VALX, or a VALX not yet allocated, yields a
// scratch cell zeroed on each such call, so callers read and write without a bounds test and what
// they write there is lost.
float& valx(int n) {
  static float sink = 0.0f;
  if (!D::VALX.allocated() || n < D::VALX.lbound() || n > D::VALX.ubound()) {
    sink = 0.0f;
    return sink;
  }
  return D::VALX(n);
}

// A parameter-number cell: integer in most tables, real beside the domain populations.
struct Num_Ref {
  // Callers set exactly one of the two pointers; i is tested first, and r holds the number as a
  // whole-valued float.
  int* i = nullptr;
  float* r = nullptr;
  int get() const { return i ? *i : static_cast<int>(*r); }
  void set(int n) const {
    if (i) *i = n;
    else *r = static_cast<float>(n);
  }
};

// ---------------------------------------------------------------- errors

void set_code_error(float code) {
  // All five lines are blanked before the two in use are written, so no text of an earlier error
  // survives behind them.
  TT::Input_Error_Code = 100;
  TT::Input_Error_Lines.count = 2;
  for (int i = 1; i <= 5; ++i) TT::Input_Error_Lines.lines(i) = "";
  TT::Input_Error_Lines.lines(1) = vx::rt::sformat("(a,f12.2)", "                        Error in a code: ", code);
  TT::Input_Error_Lines.lines(2) =
      vx::rt::sformat("(a,i4)", "    The maximum number of parameters is: ", D::MaxPARAM);
}

// Decodes one entry: the number goes to num, the multiplier replaces the code word. False (error set) when the
// number exceeds MaxPARAM; the entry then keeps its code word.
bool decode(float& code, float value, Num_Ref num, int& largest) {
  const Code_Split s = split_code(code);
  if (!s.ok || s.n > D::MaxPARAM) {
    set_code_error(code);
    return false;
  }
  // Entries without a number pass through here too: code 1.0 leaves number 0 and multiplier 1.0,
  // which is the combination number_automatically looks for.
  num.set(s.n);
  code = s.m;
  float& start = valx(s.n);
  // Among entries sharing a number, the first with a positive multiplier and a value away from
  // zero sets the start value, so decoding order matters. A start value already present in VALX is
  // kept, since nothing here clears the table.
  if (std::fabs(start) <= 1.0e-6f && s.m > 0.0f) start = value;
  largest = std::max(largest, s.n);
  return true;
}

// ---------------------------------------------------------------- decoding steps

// Imaginary moment part held perpendicular to the real part. Where the geometry has no finite answer the
// value is left as it was (the component is fixed all the same).
void moment_constraint(RD::Control_Atom_Record& a, int jbt, float ca, float cb, float cg) {
  auto& v = a.Val;
  // Components along the cell axes: the dot product of the two parts, written with the cosines of
  // the cell angles, is set to 0 and solved for Iz. With all cosines 0, R = (1, 0, 2) and Ix = 4
  // give den = 2 and Iz = -4 / 2 = -2.
  if (jbt == 1 && a.Num(RD::atom::Rz) != 0) {
    const float rx = v(RD::atom::Rx), ry = v(RD::atom::Ry), rz = v(RD::atom::Rz), ix = v(RD::atom::Ix),
                iy = v(RD::atom::Iy);
    const float den = rx * cb + rz + ry * ca;
    const float iz = -(ix * rx + iy * ry + (iy * rx + ix * ry) * cg + (ix * cb + iy * ca) * rz) / den;
    if (den != 0.0f && std::isfinite(iz)) v(RD::atom::Iz) = iz;
    // Iz now follows from the other components, so it gives up its multiplier and number. decode
    // has already counted that number in largest, which can leave a gap in the numbering.
    a.Code(RD::atom::Iz) = 0.0f;
    a.Num(RD::atom::Iz) = 0;
  } else if (jbt == -1 && a.Num(RD::atom::Rphi) != 0) {
    const float rphi = v(RD::atom::Rphi), rtheta = v(RD::atom::Rtheta), itheta = v(RD::atom::Itheta);
    // Angles in degrees. With polar angles more than 90 apart no azimuth makes the two parts
    // perpendicular, so Itheta itself moves to 90 from Rtheta and the azimuths are made equal.
    if (std::fabs(rtheta - itheta) > 90.0f) {
      v(RD::atom::Itheta) = rtheta + 90.0f;
      v(RD::atom::Iphi) = rphi;
    } else {
      const float tr = MG::tand(rtheta), ti = MG::tand(itheta);
      // A zero dot product means cos(Iphi - Rphi) = -1 / (tan Rtheta * tan Itheta). For Rtheta =
      // 45 and Itheta = 60 the argument is -0.577, and Iphi ends up about 125.3 degrees beyond
      // Rphi.
      float arg = -(1.0f / tr) * (1.0f / ti);
      // Rounding of the tangents may put an exact +-1 just outside the arc cosine's range.
      if (std::fabs(arg) > 1.0f && std::fabs(arg) <= 1.0f + 1.0e-5f) arg = arg < 0.0f ? -1.0f : 1.0f;
      if (tr != 0.0f && ti != 0.0f && std::isfinite(arg) && arg >= -1.0f && arg <= 1.0f)
        v(RD::atom::Iphi) = rphi + MG::acosd(arg);
    }
    a.Code(RD::atom::Iphi) = 0.0f;
    a.Num(RD::atom::Iphi) = 0;
  }
}

// Step a of the phase loop. Returns false when an atom code was bad (the lines name it); level is what the
// phase's atoms raised the extra-line level to.
bool decode_atoms(int p, int nat, int offset, int& largest, bool excluded, int& level) {
  const RD::Phase_Record& ph = RD::Phase(p);
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  if (ph.Hel == 1) {
    // The angles come from the first pattern's record, whichever patterns the phase contributes
    // to.
    const auto& cell = RD::Phase_Pattern(p, 1).Cell;
    ca = MG::cosd(cell(4));
    cb = MG::cosd(cell(5));
    cg = MG::cosd(cell(6));
  }
  level = 0;
  // Cut to the table at both ends, because Decode_Phase_Atom_Codes passes its caller's offset and
  // count straight through.
  const int last = std::min(offset + std::max(nat, 0), D::NATS);
  for (int row = std::max(offset, 0) + 1; row <= last; ++row) {
    RD::Control_Atom_Record& a = RD::Atoms(row);
    if (a.N_t == 2 || a.N_t == 3) level = std::max(level, 1);
    if (a.N_t == 4 || a.N_t == 5) level = std::max(level, 3);
    for (int k = 1; k <= D::NAT_P; ++k) {
      // Zeroing the code and still decoding it, rather than skipping the entry, also resets its
      // number to 0, so an excluded phase neither keeps an old number nor raises largest.
      if (excluded) a.Code(k) = 0.0f;
      // Stopping at the first bad code leaves a mixed table: entries before it are decoded, while
      // it and the later ones still hold code words.
      if (!decode(a.Code(k), a.Val(k), Num_Ref{&a.Num(k), nullptr}, largest)) return false;
      // Those slots of a rigid-body phase, of either sign, hold internal coordinates, not imaginary moments.
      if (k >= RD::atom::Ix && k <= RD::atom::Iz && std::fabs(a.Val(k)) >= 1.0e-9f && std::abs(ph.Jbt) != 4)
        level = std::max(level, 2);
    }
    // Has to follow the decoding of the whole atom: it tests the numbers of the real part and
    // overwrites what was decoded for the imaginary part.
    if (ph.Hel == 1) moment_constraint(a, ph.Jbt, ca, cb, cg);
  }
  if (std::abs(ph.Jbt) == 4) level = std::max(level, 1);
  return true;
}

bool decode_vectors(int p, int& largest, bool excluded) {
  for (int i = 1; i <= n_vectors(p); ++i) {
    RD::Propagation_Vector& kv = RD::Restraints(p).Kvec(i);
    for (int c = 1; c <= 3; ++c) {
      if (excluded) kv.Code(c) = 0.0f;
      if (!decode(kv.Code(c), kv.K(c), Num_Ref{&kv.Num(c), nullptr}, largest)) return false;
    }
  }
  return true;
}

bool decode_domains(int p, int& largest) {
  RD::Magnetic_Domain_Set* s = domain_set(p);
  if (!s) return true;
  const int n = n_domains(*s);
  if (n == 0) return true;
  // The last domain loses one code in either mode: the second of its pair, or its only one. With
  // three domains and no pairs, just Code(1,1) and Code(1,2) can bring in a number.
  const bool pairs = RD::is_true(s->Phase_Flag);
  if (pairs) {
    if (s->Code(2, n) != 0.0f) s->Code(2, n) = 0.0f;
  } else {
    for (int j = 1; j <= n; ++j) s->Code(2, j) = 0.0f;
    if (s->Code(1, n) != 0.0f) s->Code(1, n) = 0.0f;
  }
  const int comps = pairs ? 2 : 1;
  for (int j = 1; j <= n; ++j)
    for (int c = 1; c <= comps; ++c)
      if (!decode(s->Code(c, j), s->Population(c, j), Num_Ref{nullptr, &s->Param(c, j)}, largest)) return false;
  return true;
}

void mark_excluded_phases() {
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    // With 0/1 flags the sum 2 means that the phase contributes to a pattern and that pattern is
    // refined; one such pattern keeps the phase active. With no patterns every phase ends up
    // excluded.
    bool excluded = true;
    for (int k = 1; k <= RD::Pattern_Count(); ++k)
      if (RD::Phase_Pattern(p, k).Contributes + RD::Run.Refine_Pattern(k) == 2) excluded = false;
    RD::Phase(p).Excluded = excluded ? RD::L_True : RD::L_False;
  }
}

// Phases, then patterns. Returns false when some code was bad; a bad atom code only ends its phase's atoms.
bool decode_groups(int& largest) {
  bool ok = true;
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    RD::Phase_Record& ph = RD::Phase(p);
    const bool excluded = RD::is_true(ph.Excluded);
    if (std::abs(ph.Jbt) != 2 && std::abs(ph.Jbt) != 3) {
      int offset = 0, count = 0, level = 0;
      atom_rows(p, offset, count);
      // A bad atom code is remembered and the loop goes on, so a later error replaces its message
      // lines; a bad code in the other groups returns at once.
      if (!decode_atoms(p, count, offset, largest, excluded, level)) ok = false;
      ph.Atom_Line_Level = level;
    }
    if (!decode_vectors(p, largest, excluded)) return false;
    if (!decode_domains(p, largest)) return false;
  }
  for (int k = 1; k <= RD::Pattern_Count(); ++k) {
    // Zeroing the codes of a pattern that isn't refined can leave holes in the numbering.
    // Assign_Parameter_Numbers turns Aut on in that case, so that number_automatically closes
    // them.
    const bool clear = RD::Run.Refine_Pattern(k) == 0;
    for (int p = 1; p <= RD::Phase_Count(); ++p) {
      RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, k);
      for (int s = 1; s <= D::MPAR; ++s) {
        if (clear) pp.Code(s) = 0.0f;
        if (!decode(pp.Code(s), pp.Val(s), Num_Ref{&pp.Num(s), nullptr}, largest)) return false;
      }
    }
    RD::Pattern_Record& pat = RD::Pattern(k);
    for (int s = 1; s <= D::NGL; ++s) {
      if (clear) pat.Glb_Code(s) = 0.0f;
      if (!decode(pat.Glb_Code(s), pat.Glb(s), Num_Ref{&pat.Glb_Num(s), nullptr}, largest)) return false;
    }
  }
  return ok;
}

// ---------------------------------------------------------------- visiting all entries

// Calls f(multiplier, value, number) for every entry in the order of the automatic numbering: global slots
// pattern by pattern, then phase by phase its slots, vectors, domain entries and atoms. f returns false to stop.
template <typename F>
bool visit_numbering_order(F&& f) {
  // This order decides which entry gets the lower number, so changing it renumbers automatic
  // refinements. decode_groups goes another way: atoms before vectors within a phase, and the
  // patterns last.
  for (int k = 1; k <= RD::Pattern_Count(); ++k) {
    RD::Pattern_Record& pat = RD::Pattern(k);
    for (int s = 1; s <= D::NGL; ++s)
      if (!f(pat.Glb_Code(s), pat.Glb(s), Num_Ref{&pat.Glb_Num(s), nullptr})) return false;
  }
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    for (int k = 1; k <= RD::Pattern_Count(); ++k) {
      RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, k);
      for (int s = 1; s <= D::MPAR; ++s)
        if (!f(pp.Code(s), pp.Val(s), Num_Ref{&pp.Num(s), nullptr})) return false;
    }
    for (int i = 1; i <= n_vectors(p); ++i) {
      RD::Propagation_Vector& kv = RD::Restraints(p).Kvec(i);
      for (int c = 1; c <= 3; ++c)
        if (!f(kv.Code(c), kv.K(c), Num_Ref{&kv.Num(c), nullptr})) return false;
    }
    if (RD::Magnetic_Domain_Set* s = domain_set(p)) {
      for (int j = 1; j <= n_domains(*s); ++j)
        for (int c = 1; c <= 2; ++c)
          if (!f(s->Code(c, j), s->Population(c, j), Num_Ref{nullptr, &s->Param(c, j)})) return false;
    }
    int offset = 0, count = 0;
    atom_rows(p, offset, count);
    for (int row = offset + 1; row <= offset + count; ++row) {
      RD::Control_Atom_Record& a = RD::Atoms(row);
      for (int s = 1; s <= D::NAT_P; ++s)
        if (!f(a.Code(s), a.Val(s), Num_Ref{&a.Num(s), nullptr})) return false;
    }
  }
  return true;
}

// Returns false (error lines set) when a new number would exceed MaxPARAM.
bool number_automatically(int largest) {
  // Passes over the same entries mark the numbers in use, then number the entries that lack one,
  // then move the highest numbers down into holes still open. For L = 5 with 1, 2 and 5 in use,
  // three new entries get 3, 4 and 6.
  const int L = std::max(largest, 0);
  std::vector<char> used(static_cast<size_t>(L) + 1, 0);
  visit_numbering_order([&](float&, float, Num_Ref num) {
    const int n = num.get();
    if (n >= 1 && n <= L) used[static_cast<size_t>(n)] = 1;
    return true;
  });
  std::vector<int> free_numbers;
  int in_use = 0;
  for (int n = 1; n <= L; ++n) {
    if (used[static_cast<size_t>(n)]) ++in_use;
    else free_numbers.push_back(n);
  }

  size_t next_free = 0;
  int above = L;
  int new_count = 0;
  bool ok = visit_numbering_order([&](float& m, float v, Num_Ref num) {
    if (!(std::fabs(m) > 0.001f) || num.get() != 0) return true;
    float mult = m;
    // A multiplier above 1 in size is lowered by 1 and keeps its sign: 1.5 becomes 0.5 and -3.0
    // becomes -2.0, while 1.0 stays. The margin of 0.001 keeps a slightly rounded 1.0 from
    // dropping to nearly 0.
    if (std::fabs(mult) > 1.001f) mult = mult < 0.0f ? -(std::fabs(mult) - 1.0f) : std::fabs(mult) - 1.0f;
    const int n = next_free < free_numbers.size() ? free_numbers[next_free] : above + 1;
    // Stopping here leaves the entries numbered so far as they are and N_Refined untouched. The
    // error line shows the code word the entry would have had.
    if (n > D::MaxPARAM) {
      set_code_error(code_word(static_cast<float>(n) * 10.0f, mult));
      return false;
    }
    if (next_free < free_numbers.size()) ++next_free;
    else above = n;
    m = mult;
    num.set(n);
    // A new number has a single carrier, so its value replaces the start value without the tests
    // decode makes.
    valx(n) = v;
    ++new_count;
    return true;
  });
  if (!ok) return false;

  // No hole is left, so the numbers run from 1 to above.
  if (next_free >= free_numbers.size()) {
    RD::Run.N_Refined = above;
    return true;
  }
  RD::Run.N_Refined = in_use + new_count;
  // Holes remain, so nothing above L was given out. The highest numbers move into the lowest holes
  // until none exceeds N_Refined: with 1, 4 and 6 in use and one new entry at 2, N_Refined is 4
  // and 6 becomes 3.
  for (int t = L; t > RD::Run.N_Refined && next_free < free_numbers.size(); --t) {
    const int f = free_numbers[next_free];
    bool carried = false;
    visit_numbering_order([&](float& m, float v, Num_Ref num) {
      if (num.get() != t) return true;
      carried = true;
      num.set(f);
      // Every carrier of t moves to f; the last one visited with a positive multiplier sets the
      // start value there.
      if (m > 0.0f) valx(f) = v;
      return true;
    });
    // A t without carriers is itself a hole, and f is then kept for the next t.
    if (carried) ++next_free;
  }
  return true;
}

void clear_error_state() {
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;
  for (int i = 1; i <= 5; ++i) TT::Input_Error_Lines.lines(i) = "";
}

// ---------------------------------------------------------------- phase-name items

void apply_name_dlims(int phase) {
  const vx::rt::Text<164>& name = RD::Phase(phase).Name;
  constexpr int N = 164;
  // index counts from 1 while pos + 4 serves as a 0-based start, so the item text begins after
  // DLIM and one separator: in a name starting with "DLIM 3", pos is 1 and the text starts at the
  // 3.
  int pos = vx::rt::index(name.view(), "DLIM");
  while (pos > 0) {
    Vardex_Symmetry_Constraints::detail::Apply_Dlim(phase, pos + 5 <= N ? std::string_view(name.view()).substr(static_cast<size_t>(pos + 4)) : "");
    if (pos + 5 > N) break;
    const int next = vx::rt::index(std::string_view(name.view()).substr(static_cast<size_t>(pos + 4)), "DLIM");
    // next counts from 1 within the remainder, so this sum is the position in the whole name.
    pos = next > 0 ? pos + 4 + next : 0;
  }
}

// k and -k refined as one parameter with opposite signs.
void add_opposite_vectors(int phase) {
  RD::Phase_Record& ph = RD::Phase(phase);
  if (!(ph.Nvk_Sign == "Y")) return;
  const int n = std::max(ph.Nvk, 0);
  if (n == 0) return;
  // The copies go to rows n + 1 to 2n, so the doubled set has to fit; otherwise the phase is left
  // as it was.
  if (2 * n > D::N_EQ) {
    FE::Write_Line(" => W A R N I N G: no room for the -k vectors, Nvk kept!");
    return;
  }
  const bool aut = RD::is_true(RD::Run.Aut);
  auto& kv = RD::Restraints(phase).Kvec;
  for (int i = 1; i <= n; ++i) {
    for (int c = 1; c <= 3; ++c) {
      float& code = kv(i).Code(c);
      // The two vectors share a parameter only through a common number, so a code without one gets
      // it here: with Maximum_Lcode = 12, code 1.0 becomes 131.0 and the -k code becomes -131.0.
      if (std::fabs(code) < 10.0f && std::fabs(code) > 1.0e-4f && aut) {
        const float ten = 10.0f * static_cast<float>(RD::Run.Maximum_Lcode + 1);
        code = vx::rt::sign(std::fabs(code) + ten, code);
        ++RD::Run.Maximum_Lcode;
      }
      kv(n + i).K(c) = -kv(i).K(c);
      kv(n + i).Code(c) = -code;
    }
  }
  // Nvk counts both halves from here on, so this must run once for a set of vectors; a second call
  // would double it again.
  ph.Nvk = 2 * n;
}

}  // namespace

// ---------------------------------------------------------------- public routines

void Assign_Parameter_Numbers() {
  RD::Run_Record& run = RD::Run;
  clear_error_state();
  // Taken before Aut can be forced on below, so that a run that refines nothing gets its settings
  // back at the end.
  const bool refines_nothing = !RD::is_true(run.Aut) && run.N_Refined == 0;
  int flags = 0;
  for (int k = 1; k <= RD::Pattern_Count(); ++k) flags += run.Refine_Pattern(k);
  if (flags < RD::Pattern_Count()) run.Aut = RD::L_True;
  mark_excluded_phases();
  int largest = 0;
  const bool ok = decode_groups(largest);
  // Set before the failure test, so the tables count as decoded after a bad code as well.
  run.Codes_Decoded = RD::L_True;
  if (!ok) return;
  if (RD::is_true(run.Aut) && !number_automatically(largest)) return;
  // This is the largest number read from the codes; the outcome of automatic numbering is in
  // N_Refined.
  run.Maximum_Lcode = largest;
  if (refines_nothing) {
    run.N_Refined = 0;
    run.Aut = RD::L_False;
  }
}

// Codes_Decoded isn't set here, so a later Rebuild_Code_Words acts according to the flag's earlier
// state. A failure shows only in the error code and lines.
void Decode_All_Codes(int& largest) {
  clear_error_state();
  mark_excluded_phases();
  largest = 0;
  (void)decode_groups(largest);
}

// Meaningful on code words only: in decoded tables the fields hold bare multipliers, and one below
// 10 reads as number 0. Atoms are scanned in every phase, also where decode_groups skips them.
void Largest_Code_Number(int& largest) {
  largest = 0;
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    int offset = 0, count = 0;
    atom_rows(p, offset, count);
    for (int row = offset + 1; row <= offset + count; ++row)
      for (int s = 1; s <= D::NAT_P; ++s) largest = std::max(largest, number_part(RD::Atoms(row).Code(s)));
    for (int i = 1; i <= n_vectors(p); ++i)
      for (int c = 1; c <= 3; ++c) largest = std::max(largest, number_part(RD::Restraints(p).Kvec(i).Code(c)));
    if (const RD::Magnetic_Domain_Set* s = domain_set(p))
      for (int j = 1; j <= n_domains(*s); ++j)
        for (int c = 1; c <= 2; ++c) largest = std::max(largest, number_part(s->Code(c, j)));
  }
  for (int k = 1; k <= RD::Pattern_Count(); ++k) {
    for (int p = 1; p <= RD::Phase_Count(); ++p)
      for (int s = 1; s <= D::MPAR; ++s) largest = std::max(largest, number_part(RD::Phase_Pattern(p, k).Code(s)));
    for (int s = 1; s <= D::NGL; ++s) largest = std::max(largest, number_part(RD::Pattern(k).Glb_Code(s)));
  }
}

// The error state isn't cleared first. The line level is stored only when every code decoded,
// whereas decode_groups stores it in both cases.
void Decode_Phase_Atom_Codes(int phase, int nat, int offset, int& largest, bool excluded) {
  if (phase < 1 || phase > D::NPHT) return;
  RD::Phase_Record& ph = RD::Phase(phase);
  if (std::abs(ph.Jbt) == 2 || std::abs(ph.Jbt) == 3) return;
  int level = 0;
  if (decode_atoms(phase, nat, offset, largest, excluded, level)) ph.Atom_Line_Level = level;
}

// The result is dropped, so callers learn of a failure from the error code.
void Number_Codes_Automatically(int largest) { (void)number_automatically(largest); }

void Rebuild_Code_Words() {
  RD::Run_Record& run = RD::Run;
  // Tables that already hold code words would be corrupted by a second rebuild.
  if (!RD::is_true(run.Codes_Decoded)) return;
  const bool aut = RD::is_true(run.Aut);
  // code arrives as a multiplier. Without Aut, one that lacks a number becomes 0; with Aut it
  // stays, since 1.0 with n = 0 gives the word 1.0, which the next decoding can number.
  auto rebuild = [aut](float& code, int n) {
    code = (!aut && n == 0) ? 0.0f : code_word(static_cast<float>(10 * n), code);
  };
  // The atoms of all phases are treated as one block from row 1, so each row is rebuilt once.
  int total_atoms = 0;
  for (int p = 1; p <= RD::Phase_Count(); ++p) total_atoms += std::max(RD::Phase(p).Nat, 0);
  total_atoms = std::min(total_atoms, D::NATS);
  for (int row = 1; row <= total_atoms; ++row) {
    RD::Control_Atom_Record& a = RD::Atoms(row);
    for (int s = 1; s <= D::NAT_P; ++s) rebuild(a.Code(s), a.Num(s));
  }
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    for (int k = 1; k <= RD::Pattern_Count(); ++k) {
      RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, k);
      for (int s = 1; s <= D::MPAR; ++s) rebuild(pp.Code(s), pp.Num(s));
    }
    for (int i = 1; i <= n_vectors(p); ++i) {
      RD::Propagation_Vector& kv = RD::Restraints(p).Kvec(i);
      for (int c = 1; c <= 3; ++c) rebuild(kv.Code(c), kv.Num(c));
    }
    if (RD::Magnetic_Domain_Set* s = domain_set(p)) {
      for (int j = 1; j <= n_domains(*s); ++j)
        for (int c = 1; c <= 2; ++c) {
          float& code = s->Code(c, j);
          const float num = s->Param(c, j);
          code = (!aut && static_cast<int>(num) == 0) ? 0.0f : code_word(num * 10.0f, code);
        }
    }
  }
  for (int k = 1; k <= RD::Pattern_Count(); ++k) {
    RD::Pattern_Record& pat = RD::Pattern(k);
    for (int s = 1; s <= D::NGL; ++s) rebuild(pat.Glb_Code(s), pat.Glb_Num(s));
  }
  run.Codes_Decoded = RD::L_False;
}

// Reads decoded numbers. A phase without atoms is marked too, unless its extra slots carry a
// number; an existing mark is never removed here.
void Mark_Fixed_Structure_Phases() {
  int offset = 0;
  for (int p = 1; p <= RD::Phase_Count(); ++p) {
    RD::Phase_Record& ph = RD::Phase(p);
    const int first = std::min(offset, D::NATS);
    const int last = std::min(offset + std::max(ph.Nat, 0), D::NATS);
    offset += std::max(ph.Nat, 0);
    bool refined = false;
    for (int row = first + 1; row <= last && !refined; ++row)
      for (int s = 1; s <= D::NAT_P; ++s)
        if (RD::Atoms(row).Num(s) != 0) refined = true;
    // For these phases the Furth slots after Last_Fixed count as structure as well; they are
    // looked up in the first pattern's record.
    if ((std::abs(ph.Jbt) == 4 || std::abs(ph.Jbt) == 6) && ph.Furth > 0) {
      const int top = std::min(RD::slot::Last_Fixed + ph.Furth, D::MPAR);
      for (int s = RD::slot::Last_Fixed + 1; s <= top; ++s)
        if (RD::Phase_Pattern(p, 1).Num(s) != 0) refined = true;
    }
    if (!refined) ph.Fixed_Structure = RD::L_True;
  }
}

void Apply_Symmetry_Constraints() {
  // Has to come first, because add_opposite_vectors draws its new numbers from this counter.
  Largest_Code_Number(RD::Run.Maximum_Lcode);
  // Sites are compared within 0.001 while the constraints run; the default comes back on every way out.
  struct Site_Tolerance {
    Site_Tolerance() { MG::set_epsg(0.001f); }
    ~Site_Tolerance() { MG::set_epsg_default(); }
    Site_Tolerance(const Site_Tolerance&) = delete;
    Site_Tolerance& operator=(const Site_Tolerance&) = delete;
  } tolerance;
  for (int w = 1; w <= RD::Phase_Count(); ++w) {
    add_opposite_vectors(w);
    apply_name_dlims(w);
    if (!RD::is_true(RD::Run.Aut) || RD::Run.Cry == 3) continue;
    Vardex_Symmetry_Constraints::Constrain_Phase_Codes(w);
  }
}

}  // namespace Vardex_Refinement_Codes
