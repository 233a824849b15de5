// Step 2 of the Fourier program: the atom file, the reflection file in any column layout, the range and the grid.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "Fourier_Run.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "utilities/ORVL_Console_Messages.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Fourier_Program {

namespace CM = ORVL_Console_Messages;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;
namespace TT = ORVL_Text_Tools;

namespace {

bool fail(Fourier_Run& run, std::string_view message) {
  report_fourier_failure(run, message);
  return false;
}

void close_unit(int& unit) {
  if (unit > 0 && vx::rt::is_open(unit)) vx::rt::close(unit);
  unit = 0;
}

struct Numbers {
  vx::rt::Vec<float> v = vx::rt::Vec<float>(64);
  vx::rt::Vec<int> iv = vx::rt::Vec<int>(64);
  int count = 0;
  float real(int column) const { return column >= 1 && column <= count ? v(column) : 0.0f; }
  int integer(int column) const { return column >= 1 && column <= count ? iv(column) : 0; }
};

Numbers numbers(std::string_view text) {
  Numbers n;
  fourier_numbers(text, n.v, n.iv, n.count);
  return n;
}

// The n-th blank-separated word of text (from 1), empty when there is none.
std::string_view nth_word(std::string_view text, int n) {
  for (int i = 1;; ++i) {
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string_view::npos) return {};
    text.remove_prefix(from);
    const std::string_view word = text.substr(0, text.find(' '));
    if (i == n) return word;
    text.remove_prefix(word.size());
  }
}

// Coordinates beyond the range of a real (1e39, inf, nan) are no position: the refusal of an atom line, empty when
// its numbers are finite. The occupancy is judged as the coordinates are.
std::string atom_number_fault(std::string_view text, const vx::rt::Vec<float>& values, int count) {
  if (const std::string word = non_finite_word(text, values, count, 4); !word.empty())
    return word + " is not a finite number";
  return {};
}

std::string cut_line(std::string record) {
  if (record.size() > static_cast<size_t>(Max_Line)) record.resize(static_cast<size_t>(Max_Line));
  return record;
}

bool read_atom_file(Fourier_Run& run) {
  run.atoms.Atom_Count = 0;
  int line_number = 0;
  for (;;) {
    std::string record;
    const vx::rt::IoStatus st = vx::rt::read_line(run.atm_unit, record);
    if (st.end_of_file()) break;
    ++line_number;
    if (st.error()) {
      close_unit(run.atm_unit);
      return fail(run, "Reading the Atom File...");
    }
    const std::string line = vx::rt::trim(vx::rt::adjustl(cut_line(record)));
    const size_t blank = line.find(' ');
    std::string label = line.substr(0, blank);
    if (label.size() > 10) label.resize(10);
    if (numbers(label).count >= 1) {
      close_unit(run.atm_unit);
      return fail(run, "Name of the atom not found");
    }
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank);
    const Numbers n = numbers(rest);
    if (const std::string fault = atom_number_fault(rest, n.v, n.count); !fault.empty()) {
      close_unit(run.atm_unit);
      return fail(run, "In coordinates of the atom " + label + " in the Atom File " + run.atm_file + ", line " +
                           std::to_string(line_number) + ": " + fault);
    }
    if (n.count < 3) {
      close_unit(run.atm_unit);
      return fail(run, "In coordinates of the atom");
    }
    if (run.atoms.Atom_Count >= Max_Atoms) {
      CM::Print_Info_Line("You have exceeded the maximum number of atoms", run.out_unit);
      continue;
    }
    append_fourier_atom(run, label, n.v, n.count);
  }
  close_unit(run.atm_unit);
  return true;
}

// A phase in [0, 360), for any phase the file may hold.
float reduce_phase(float phase) {
  const float t = phase >= -3600.0f ? phase + 3600.0f : std::fmod(phase, 360.0f) + 360.0f;
  float r = std::fmod(t, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

// The number of the file's last line when it lacks its end of line (a file cut while it was written or copied), 0 when
// the file ends with one.
int unended_last_line(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  int lines = 0;
  char last = '\n';
  for (char c; in.get(c);) {
    if (c == '\n') ++lines;
    last = c;
  }
  return last == '\n' ? 0 : lines + 1;
}

// Reads the reflection lines; false after a reading error (the limits are fixed all the same).
bool read_reflection_lines(Fourier_Run& run) {
  if (!run.refl.allocated()) run.refl.allocate(Max_Reflections);
  const int unended_line = unended_last_line(run.fou_file);
  const bool unended = unended_line > 0;
  const int last_column = std::max({run.col_h, run.col_k, run.col_l, run.col_fo, run.col_fc, run.col_si, run.col_ph,
                                    run.col_a, run.col_b});
  int counted = 0, bad = 0, line_number = 0;
  // Whether the last line read was short of what a whole line holds: a bad line, or fewer numbers than the data line
  // before it. Only the last line of a file without its end of line is judged by it.
  bool last_short = false;
  int numbers_before = 0;
  const auto done = [&] {
    close_unit(run.fou_unit);
    if (unended && last_short)
      return fail(run, "The Reflections File " + run.fou_file + " ends in the middle of line " +
                           std::to_string(line_number));
    if (run.n_refl == 0) return fail(run, "The Reflections File " + run.fou_file + " holds no reflection");
    return true;
  };
  for (;;) {
    std::string record;
    const vx::rt::IoStatus st = vx::rt::read_line(run.fou_unit, record);
    if (st.end_of_file()) return done();
    if (st.error()) {
      close_unit(run.fou_unit);
      return fail(run, "In the Reflections File");
    }
    ++line_number;
    last_short = false;
    const std::string line = cut_line(record);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    ++counted;
    // The engine's files hold one block per phase: only the first is read.
    if (counted >= 6 && line.find("Phase") != std::string::npos) return done();
    const Numbers n = numbers(line);
    if (const std::string word = non_finite_word(line, n.v, n.count, last_column); !word.empty()) {
      close_unit(run.fou_unit);
      return fail(run, "In the Reflections File " + run.fou_file + ", line " + std::to_string(line_number) + ": " +
                           word + " is not a finite number");
    }
    // A word followed by the numbers of a whole row is a reflection whose first value does not read, never a head
    // line (whose words are not a row's numbers): passed over, it would drop a reflection in silence.
    if (n.count == 0) {
      const std::string_view first = nth_word(line, 1);
      const std::string_view rest = std::string_view(line).substr(line.find(first) + first.size());
      const Numbers after = numbers(rest);
      if (after.count >= 5 && nth_word(rest, after.count + 1).empty()) {
        close_unit(run.fou_unit);
        return fail(run, "In the Reflections File " + run.fou_file + ", line " + std::to_string(line_number) + ": " +
                             std::string(first) + " is not a number");
      }
    }
    last_short = !vx::rt::trim(line).empty() && (n.count < 5 || n.count < numbers_before);
    // A line that starts with numbers is a reflection: one whose numbers stop, at a word that is not a number or at
    // its end, before its five or before a column the layout reads is refused at its line, never passed over (it
    // may hold the strongest reflections). A line without a number at its start is a head line.
    const std::string_view stop = nth_word(line, n.count + 1);
    // The line that ends the list may hold its zero indices alone.
    if (n.count >= std::max({run.col_h, run.col_k, run.col_l}) && n.integer(run.col_h) == 0 &&
        n.integer(run.col_k) == 0 && n.integer(run.col_l) == 0 && stop.empty()) {
      last_short = false;
      return done();
    }
    if (n.count >= 1 && (n.count < 5 || (n.count < last_column && !stop.empty()))) {
      close_unit(run.fou_unit);
      const std::string at = "In the Reflections File " + run.fou_file + ", line " + std::to_string(line_number) + ": ";
      if (line_number == unended_line && n.count < 5 && stop.empty())
        return fail(run, "The Reflections File " + run.fou_file + " ends in the middle of line " +
                             std::to_string(line_number));
      return fail(run, at + (stop.empty() ? std::to_string(n.count) + " numbers, a reflection needs 5"
                                          : std::string(stop) + " is not a number"));
    }
    if (n.count < 5) {
      if (++bad > 3) {
        close_unit(run.fou_unit);
        return fail(run, "In the Reflections File...");
      }
      continue;
    }
    numbers_before = n.count;
    const vx::rt::V3<int> h{n.integer(run.col_h), n.integer(run.col_k), n.integer(run.col_l)};
    for (int a = 1; a <= 3; ++a)
      if (h(a) > Max_Index || h(a) < -Max_Index) {
        close_unit(run.fou_unit);
        return fail(run, "In the Reflections File " + run.fou_file + ", line " + std::to_string(line_number) +
                             ": the index " + std::to_string(h(a)) + " is beyond " + std::to_string(Max_Index) +
                             ", the largest a map's grid holds");
      }
    if (h(1) == 0 && h(2) == 0 && h(3) == 0) {
      // The line that ends the list: what follows it is not read, so only an empty list is a fault.
      last_short = false;
      return done();
    }
    float fo = n.real(run.col_fo), fc = n.real(run.col_fc), phase = n.real(run.col_ph);
    const float sfo = n.real(run.col_si), a = n.real(run.col_a), b = n.real(run.col_b);
    if (run.msf) {
      fo = std::abs(fo);
      fc = fo;
      phase = n.real(run.col_fo) < 0.0f ? 180.0f : 0.0f;
    } else {
      if (run.col_fc == 0 && (a != 0.0f || b != 0.0f)) fc = std::sqrt(a * a + b * b);
      if (run.col_ph == 0 && std::abs(a) > 0.0f) phase = orvl_math_general::atan2d_sp(b, a);
    }
    if (run.n_refl >= Max_Reflections) {
      CM::Print_Info_Line("You have more than " + std::to_string(Max_Reflections) + " reflections", run.out_unit);
      close_unit(run.fou_unit);
      return true;
    }
    RU::Reflection_Record& r = run.refl(++run.n_refl);
    r.H = h;
    r.Mult = RU::Reflection_Multiplicity(h, run.spg, false);
    r.Fo = fo;
    r.Fc = fc;
    r.SFo = sfo;
    r.S = RU::Sin_Theta_Over_Lambda(h, run.cell);
    r.W = 1.0f;
    r.Phase = reduce_phase(phase);
    r.A = a;
    r.B = b;
    r.AA = r.BB = 0.0f;
  }
}

// The range of indices and of sin(theta)/lambda, and the grid, from the reflections held.
bool fix_limits_and_grid(Fourier_Run& run) {
  constexpr int big = std::numeric_limits<int>::max();
  run.hkl_min = {big, big, big};
  run.hkl_max = {-big - 1, -big - 1, -big - 1};
  float smin = std::numeric_limits<float>::max(), smax = -std::numeric_limits<float>::max();
  // Largest |index| of each axis over every symmetry equivalent: no equivalent may fold onto another
  // coefficient of the grid.
  vx::rt::V3<int> hmax{0, 0, 0};
  const int nops = std::clamp(run.spg.Multiplicity, 0, run.spg.Operators.size());
  for (int i = 1; i <= run.n_refl; ++i) {
    const RU::Reflection_Record& r = run.refl(i);
    for (int a = 1; a <= 3; ++a) {
      run.hkl_min(a) = std::min(run.hkl_min(a), r.H(a));
      run.hkl_max(a) = std::max(run.hkl_max(a), r.H(a));
      hmax(a) = static_cast<int>(std::min<long long>(std::max<long long>(hmax(a), std::llabs(r.H(a))), Max_Grid));
    }
    smin = std::min(smin, r.S);
    smax = std::max(smax, r.S);
    for (int n = 1; n <= nops; ++n) {
      const vx::rt::M3<int>& rot = run.spg.Operators(n).Rotation;
      for (int a = 1; a <= 3; ++a) {
        const long long k = static_cast<long long>(r.H(1)) * rot(1, a) + static_cast<long long>(r.H(2)) * rot(2, a) +
                            static_cast<long long>(r.H(3)) * rot(3, a);
        hmax(a) = static_cast<int>(std::min<long long>(std::max<long long>(hmax(a), std::llabs(k)), Max_Grid));
      }
    }
  }
  if (run.refl_given == 0) {
    run.s_min = smin;
    run.s_max = smax;
  } else {
    run.s_min = std::max(run.smin_given ? run.s_min : 0.0f, smin);
    run.s_max = run.smax_given ? std::min(run.s_max, smax) : smax;
  }

  bool automatic = run.grid_given == 0;
  if (!automatic) {
    for (int a = 1; a <= 3 && !automatic; ++a) {
      if (run.grid(a) <= 2 * hmax(a)) {
        CM::Print_Info_Line("Modifying your Grid dimensions: Grid > 2 H max", run.out_unit);
        automatic = true;
      }
    }
  }
  for (int a = 1; a <= 3; ++a) {
    int n = run.grid(a);
    if (automatic) {
      // Counted in double so that an absurd cell or index gives a refused grid, not an overflow.
      double m = std::floor(4.0 * static_cast<double>(run.cell.Lengths(a)) + 0.5);
      m = std::max(m, 2.0 * static_cast<double>(hmax(a)) + 1.0);
      n = m > static_cast<double>(Max_Grid) ? Max_Grid + 1 : static_cast<int>(m);
    }
    run.grid(a) = grid_power_of_two(n);
  }
  if (!run.error_flag && (run.grid(1) > Max_Grid || run.grid(2) > Max_Grid || run.grid(3) > Max_Grid)) {
    fail(run, "Grid dimensions above 1048576 points along an axis: check the cell and the indices");
    return false;
  }
  if (const std::string fault = grid_size_fault(run.grid(1), run.grid(2), run.grid(3));
      !run.error_flag && !fault.empty()) {
    fail(run, fault + " (check the cell and the indices)");
    return false;
  }
  return true;
}

}  // namespace

std::string non_finite_word(std::string_view text, const vx::rt::Vec<float>& values, int count, int last_column) {
  for (int i = 1; i <= last_column && i <= count + 1; ++i) {
    const std::string_view word = nth_word(text, i);
    if (word.empty()) return {};
    if (i <= count) {
      if (i <= values.size() && !std::isfinite(values(i))) return std::string(word);
      continue;
    }
    // The word that stopped GETNUM: a number only when it spells one that no float holds.
    std::string_view w = word;
    if (!w.empty() && (w[0] == '+' || w[0] == '-')) w.remove_prefix(1);
    const std::string up = vx::rt::upper(w);
    if (up == "NAN" || up == "INF" || up == "INFINITY" || up.rfind("NAN(", 0) == 0) return std::string(word);
  }
  return {};
}

std::string number_word_fault(std::string_view text, const vx::rt::Vec<float>& values, int count, int last_column) {
  if (const std::string word = non_finite_word(text, values, count, last_column); !word.empty())
    return word + " is not a finite number";
  if (count < last_column)
    if (const std::string_view word = nth_word(text, count + 1); !word.empty()) return std::string(word) + " is not a number";
  return {};
}

void fourier_numbers(std::string_view text, vx::rt::Vec<float>& values, vx::rt::Vec<int>& ivalues, int& count) {
  // GETNUM reads digits, ".", "-" and "E": a plus sign that leads a number or its exponent says nothing and is
  // dropped, so that "+5" and "1.5e+03" read as 5 and 1500. A plus anywhere else stays and stops the numbers.
  std::string t(text);
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '+' && i + 1 < t.size()) {
      const char next = t[i + 1];
      const bool digit_next = (next >= '0' && next <= '9') || next == '.';
      const bool leads_word = i == 0 || t[i - 1] == ' ';
      const bool after_exponent = i > 0 && (t[i - 1] == 'e' || t[i - 1] == 'E') && i >= 2 &&
                                  ((t[i - 2] >= '0' && t[i - 2] <= '9') || t[i - 2] == '.');
      if (digit_next && (leads_word || after_exponent)) continue;
    }
    out.push_back(c);
  }
  TT::GETNUM(out, values, ivalues, count);
}

std::string grid_size_fault(int nx, int ny, int nz) {
  const long long points = static_cast<long long>(nx) * ny * nz;
  if (points <= Max_Grid_Points) return {};
  return vx::rt::trim(vx::rt::sformat("(a,i0,a,i0,a,i0,a,i0,a,i0)", "Grid ", nx, " x ", ny, " x ", nz, " of ", points,
                                      " points: a map has at most ", Max_Grid_Points));
}

int grid_power_of_two(int n) {
  if (n <= 8) return 8;
  for (int m = 4; m <= 20; ++m) {
    if ((1 << m) >= n) return 1 << m;
  }
  return n;
}

void append_fourier_atom(Fourier_Run& run, const std::string& label, const vx::rt::Vec<float>& values, int count) {
  ORVL_Atoms::Atom_Record& a = run.atoms.Atoms(++run.atoms.Atom_Count);
  a.Label = label;
  ORVL_Chemical_Tables::Symbol_From_Label(label, a.Chemical_Symbol);
  a.Active = true;
  a.Position = {values(1), values(2), values(3)};
  a.Occupancy = count == 4 ? values(4) : 0.0f;
}

void read_fourier_reflections(Fourier_Run& run) {
  run.error_flag = false;
  if (run.cell_given == 0) {
    fail(run, "You must provide cell parameters");
    return;
  }
  if (run.spgr_given == 0) {
    fail(run, "You must provide the symbol of the Space Group");
    return;
  }
  if (run.file_state == 2 || run.file_state == 3) {
    if (run.atm_unit > 0) {
      if (!read_atom_file(run)) return;
    } else {
      run.atoms.Atom_Count = 0;  // an atom file without a name holds no atoms
    }
    run.atom_given = 1;
  }
  if (run.atom_given == 1) {
    for (int i = 1; i <= run.atoms.Atom_Count; ++i) {
      ORVL_Atoms::Atom_Record& a = run.atoms.Atoms(i);
      a.Occupancy = CS::Site_Occupancy_Factor(a.Position, run.spg);
    }
  }
  if (run.four_given == 0) {
    fail(run, "You need give the type of Fourier synthesis");
    return;
  }
  if (run.mem) return;
  if (run.file_state != 1 && run.file_state != 3) {
    fail(run, "You must provide a Reflections File");
    return;
  }
  run.n_refl = 0;
  if (run.columns_given == 0) {
    run.col_h = 1, run.col_k = 2, run.col_l = 3, run.col_fo = 4, run.col_fc = 5, run.col_ph = 6;
    run.col_si = run.col_a = run.col_b = 0;
  }
  if (run.col_h == 0 || run.col_k == 0 || run.col_l == 0) {
    close_unit(run.fou_unit);
    fail(run, "No defined HKL-index");
    return;
  }
  read_reflection_lines(run);
  fix_limits_and_grid(run);
}

}  // namespace Fourier_Program
