// Control-file reader: the mode blocks of a symmetry-mode phase (Jbt 6, -6): polarisation vectors, amplitudes with
// their selection list and Max_Amplitude lines.
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/listio.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"

struct Vardex_Symmetry_Modes::Mode_Phases_Access {
  static constexpr Mode_Phases_Variables& Values = Mode_Phases_Store::Values;
};

void Vardex_Symmetry_Modes::Reset_Mode_Phases() {
  for (Mode_Phase& p : Mode_Phases_Access::Values.Phases) p = Mode_Phase{};
  Clear_Mode_Tables();
}

namespace Vardex_Control_Reader::detail {

namespace SM = Vardex_Symmetry_Modes;
using vx::rt::Text;

namespace {

std::string i6(int n) { return vx::rt::sformat("(i6)", n); }

// The count line of a block ("V_MODES  12"): its keyword is not compared.
bool read_count_line(int& count) {
  Text<8> word;
  return read_data_line("8i", word, count);
}

bool mode_number_fits(int nm, int k, const char* kind) {
  if (nm >= 1 && nm <= SM::Max_Mode_Number) return true;
  set_error(100, {std::string(" Mode number") + i6(nm) + " of " + kind + i6(k) + " outside 1 to " +
                  i0(SM::Max_Mode_Number)});
  return false;
}

// The vector lines of a block into recs; `what` names the vectors in the line added after a failing one.
bool read_mode_lines(std::vector<SM::Mode_Record>& recs, int n, const char* question, const char* kind) {
  recs.assign(static_cast<size_t>(n), SM::Mode_Record{});
  for (int k = 1; k <= n; ++k) {
    SM::Mode_Record& r = recs[static_cast<size_t>(k - 1)];
    if (!read_data_line("i6cffff", r.Nm, r.Atm, r.Irrep, r.V(1), r.V(2), r.V(3), r.Coeff)) {
      if (TT::Input_Error_Lines.count < 5)
        TT::Input_Error_Lines.lines(++TT::Input_Error_Lines.count) = std::string(question) + i6(k);
      return false;
    }
    if (!mode_number_fits(r.Nm, k, kind)) return false;
  }
  return true;
}

// A later phase holds no more modes than the one before it (the table is laid out by the first phase).
bool mode_count_fits(int ph, int n, int before) {
  if (ph == 1 || n <= before) return true;
  set_error(100, {" Allocation problem: The first phase must have the highest number of modes! ",
                  " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "});
  return false;
}

// The optional line after A_MODES or MA_MODES: read raw and taken when it holds "max_amplitude", else given back.
void read_max_amplitude(float& value, bool& given) {
  std::string record;
  given = false;
  if (!read_raw(record)) return;
  Text<80> raw = record;
  TT::Lower_Case_In_Place(raw);
  const std::string low = raw.trimmed();
  const int at = vx::rt::index(low, "max_amplitude");
  if (at == 0) {
    push_back_line();
    return;
  }
  given = true;
  TT::Advance_Line_Counter(1);
  value = 2.0f;
  const std::string rest = low.substr(static_cast<size_t>(at - 1 + 13));
  float v = 0.0f;
  if (vx::rt::read_list_from(rest, v).ok()) value = v;
}

// The integers of the A_MODES line after its keyword and count, up to `wanted` of them (the missing ones 0);
// false with error 100 on a value that is no integer.
bool selection_values(const Line& line, int wanted, std::vector<int>& c) {
  c.assign(static_cast<size_t>(wanted), 0);
  const std::string_view t = line.view();
  size_t at = 0;
  int field = 0, stored = 0;
  while (at < t.size() && stored < wanted) {
    while (at < t.size() && (t[at] == ' ' || t[at] == ',' || t[at] == '\t')) ++at;
    if (at >= t.size() || t[at] == '!' || t[at] == '#') break;
    size_t end = at;
    while (end < t.size() && t[end] != ' ' && t[end] != ',' && t[end] != '\t') ++end;
    const std::string_view tok = t.substr(at, end - at);
    at = end;
    if (++field <= 2) continue;
    int v = 0;
    std::string_view digits = tok;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) {
      set_error(100, {" Selection value of A_MODES that is no integer: " + std::string(tok)});
      return false;
    }
    c[static_cast<size_t>(stored++)] = v;
  }
  return true;
}

// The selection flags from the values of the A_MODES line (first value v).
bool apply_selection(SM::Mode_Phase& mp, int na, const std::vector<int>& c) {
  auto& f = mp.Selection;
  if (na <= 0) return true;  // no amplitude: no flag to convert
  f.fill(0);
  const int listed = std::min(na, 100);
  bool any = false;
  for (int i = 1; i <= listed && i <= f.size(); ++i) {
    f(i) = c[static_cast<size_t>(i - 1)];
    any |= f(i) != 0;
  }
  if (!any) f(1) = -3;
  const int v = f(1);
  const int top = std::min(na, f.size());
  if (std::abs(v) <= 2) return true;
  if (v == na) {
    for (int i = 1; i <= top; ++i) f(i) = 1;
  } else if (v == -na) {
    for (int i = 1; i <= top; ++i) f(i) = 0;
  } else if (v == -3) {
    for (int i = 1; i <= top; ++i) f(i) = -1;
  } else {
    // A list "v h1 .. hv" switches single amplitudes on (h > 0) or off (h < 0); it must fit the amplitudes.
    if (v >= 3) {
      bool ok = v + 1 <= listed;
      for (int i = 2; ok && i <= v + 1; ++i) ok = std::abs(c[static_cast<size_t>(i - 1)]) >= 1 &&
                                                  std::abs(c[static_cast<size_t>(i - 1)]) <= na;
      if (!ok) {
        set_error(100, {" Selection list of A_MODES: " + i0(v) + " amplitude numbers in 1 to " + i0(na) +
                        " must follow its first value"});
        return false;
      }
    }
    for (int i = 1; i <= top; ++i) f(i) = -1;
    for (int i = 2; v >= 3 && i <= v + 1; ++i) {
      const int h = c[static_cast<size_t>(i - 1)];
      f(std::abs(h)) = h > 0 ? 1 : 0;
    }
  }
  return true;
}

// Amplitude lines first .. first + n - 1 into slots 97 + k of the first pattern, with their names.
bool read_amplitudes(int ph, int first, int n, const char* question) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
  const int last = std::min(first + n - 1, SM::Max_Amplitudes);
  if (last >= 1 && (!phase.Slot_Names.allocated() || phase.Slot_Names.ubound() < last)) {
    vx::rt::Vec<Text<14>> names;
    names.allocate(last);
    if (phase.Slot_Names.allocated())
      for (int k = 1; k <= phase.Slot_Names.ubound() && k <= last; ++k) names(k) = phase.Slot_Names(k);
    phase.Slot_Names = names;
  }
  for (int i = 1; i <= n; ++i) {
    const int k = first + i - 1;
    if (RD::slot::Last_Fixed + k > Vardex_Dimensions::MPAR) {
      set_error(100, {" Too many amplitudes ! Maximum number: " + i6(SM::Max_Amplitudes)});
      return false;
    }
    Text<14> name;
    const int s = RD::slot::Last_Fixed + k;
    if (!read_data_line("eff", name, pp.Val(s), pp.Code(s))) {
      if (TT::Input_Error_Lines.count < 5)
        TT::Input_Error_Lines.lines(++TT::Input_Error_Lines.count) = std::string(question) + i6(i);
      return false;
    }
    phase.Slot_Names(k) = name.view();
  }
  return true;
}

}  // namespace

bool Read_Symmetry_Mode_Blocks(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Run.Mode_Phase_Present = RD::L_True;
  if (ph == 1) SM::Reset_Mode_Phases();
  SM::Mode_Phase& mp = SM::Mode_Phases_Access::Values.Phases(ph);
  const SM::Mode_Phase* before = ph > 1 ? &SM::Phases(ph - 1) : nullptr;

  int nv = 0;
  if (!read_count_line(nv)) return false;
  if (nv < 1) {
    set_error(100, {" Number of vector modes equal to ZERO ! "});
    return false;
  }
  if (!mode_count_fits(ph, nv, before ? before->N_Vector : 0)) return false;
  mp.N_Vector = nv;
  if (!read_mode_lines(mp.Vector_Modes, nv,
                       " Is the number of given polarisation vectors correct? Reading pol.vec. # ", "vector"))
    return false;

  const bool magnetic = phase.Jbt == -6;
  if (magnetic) {
    int nm = 0;
    if (!read_count_line(nm)) return false;
    if (!mode_count_fits(ph, nm, before ? before->N_Magnetic : 0)) return false;
    mp.N_Magnetic = std::max(nm, 0);
    if (!read_mode_lines(mp.Magnetic_Modes, mp.N_Magnetic,
                         " Is the number of given magnetic polarisation vectors correct? Reading mag.vec. # ",
                         "magnetic vector"))
      return false;
  }

  Line line;
  Text<8> word;
  int na = 0;
  if (!read_data_line_kept(line, "8i", word, na)) return false;
  std::vector<int> c;
  if (!selection_values(line, std::clamp(na, 0, 100), c)) return false;
  if (!apply_selection(mp, na, c)) return false;
  mp.N_Amplitudes = std::max(na, 0);
  phase.Furth = mp.N_Amplitudes;
  bool given = false;
  read_max_amplitude(phase.Max_Amplitude, given);
  phase.Max_Amplitude_Given = given ? RD::L_True : RD::L_False;
  if (!read_amplitudes(ph, 1, mp.N_Amplitudes, " Is the number of given amplitudes correct? Reading amplitude # "))
    return false;
  phase.Last_Fixed_Slot = RD::slot::Last_Fixed + mp.N_Amplitudes;

  if (magnetic) {
    int nma = 0;
    if (!read_count_line(nma)) return false;
    mp.N_Mag_Amplitudes = std::max(nma, 0);
    phase.Furth = mp.N_Amplitudes + mp.N_Mag_Amplitudes;
    read_max_amplitude(mp.Mag_Max_Amplitude, mp.Mag_Max_Amplitude_Given);
    if (!read_amplitudes(ph, mp.N_Amplitudes + 1, mp.N_Mag_Amplitudes,
                         " Is the number of given magnetic amplitudes correct? Reading amplitude # "))
      return false;
    phase.Last_Fixed_Slot = RD::slot::Last_Fixed + phase.Furth;
  }
  return true;
}

}  // namespace Vardex_Control_Reader::detail
