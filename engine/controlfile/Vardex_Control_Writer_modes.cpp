// Control-file writer: the mode blocks of a symmetry-mode phase (Jbt 6, -6) after its atom lines, as the reader
// takes them back.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "run_data/Vardex_Symmetry_Modes.hpp"

namespace Vardex_Control_Writer::detail {

namespace SM = Vardex_Symmetry_Modes;

namespace {

void vector_lines(Writer_State& w, const std::vector<SM::Mode_Record>& recs) {
  for (const SM::Mode_Record& r : recs)
    w.out.put("(i4,2x,a,2x,a,2x,3f10.6,f12.6)", r.Nm, r.Atm, r.Irrep, r.V(1), r.V(2), r.V(3), r.Coeff);
}

}  // namespace

std::string Selection_Text(const vx::rt::FVec<int, Vardex_Dimensions::NATS>& f, int na) {
  const int n = std::clamp(na, 0, f.size());
  int c1 = 0, c0 = 0;
  for (int i = 1; i <= n; ++i) {
    c1 += f(i) == 1;
    c0 += f(i) == 0;
  }
  if (std::abs(f(1)) == 2) return vx::rt::sformat("(i2)", f(1));
  if (c1 == n) return vx::rt::sformat("(i5)", n);
  if (c0 == n) return vx::rt::sformat("(i5)", -n);
  // The reader takes at most 100 values from the line: past that the full form would not read back, while the
  // list form (the count of amplitudes switched on, then their numbers) names each flag once.
  if (c1 + c0 == n && n <= 100) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += vx::rt::sformat("(i2)", f(i));
    return s;
  }
  if (c1 + c0 == 0) return vx::rt::sformat("(i2)", -3);
  // Some amplitudes undecided (-1): a list of the others, switched on (i) or off (-i), after its length. The
  // reader takes such a list only when its length is 3 or more and it fits the line; otherwise every flag is
  // written, which the reader keeps as it stands when the first lies within -2 to 2.
  std::vector<int> list;
  for (int i = 1; i <= n; ++i)
    if (f(i) == 0 || f(i) == 1) list.push_back(f(i) == 0 ? -i : i);
  const int l = static_cast<int>(list.size());
  if (l >= 3 && l + 1 <= std::min(n, 100)) {
    std::string s = vx::rt::sformat("(i5)", l);
    for (const int v : list) s += vx::rt::sformat("(i5)", v);
    return s;
  }
  std::string s;
  for (int i = 1; i <= std::min(n, 100); ++i) s += vx::rt::sformat("(i3)", f(i));
  return s;
}

void Write_Symmetry_Mode_Blocks(Writer_State& w, int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  if (std::abs(phase.Jbt) != 6) return;
  const SM::Mode_Phase& mp = SM::Phases(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
  const bool magnetic = phase.Jbt == -6;
  w.out.line("! Polarisation Vectors of Symmetry Modes for each atom ");
  w.out.put("(a,i4)", "V_MODES ", mp.N_Vector);
  w.out.line("! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
  vector_lines(w, mp.Vector_Modes);
  if (magnetic) {
    w.out.line("! Basis Vectors of Magnetic Symmetry Modes for each atom ");
    w.out.put("(a,i4)", "M_MODES ", mp.N_Magnetic);
    w.out.line("! Nm  Atm     Irrep               Mx        My        Mz         Coeff");
    vector_lines(w, mp.Magnetic_Modes);
  }
  auto amplitude_lines = [&](int first, int n) {
    for (int k = first; k < first + n && RD::slot::Last_Fixed + k <= D::MPAR; ++k) {
      const int s = RD::slot::Last_Fixed + k;
      const bool named = phase.Slot_Names.allocated() && k >= phase.Slot_Names.lbound() && k <= phase.Slot_Names.ubound();
      const vx::rt::Text<14> name = named ? phase.Slot_Names(k) : vx::rt::Text<14>();
      w.out.put("(6x,a,2f14.6)", name, pp.Val(s), pp.Code(s));
    }
  };
  w.out.line("! Amplitudes of Symmetry Modes  ");
  w.out.line(vx::rt::sformat("(a,i4)", "A_MODES ", mp.N_Amplitudes) + std::string(4, ' ') +
             Selection_Text(mp.Selection, mp.N_Amplitudes));
  if (RD::is_true(phase.Max_Amplitude_Given)) w.out.put("(a,f9.4)", "Max_Amplitude ", phase.Max_Amplitude);
  amplitude_lines(1, mp.N_Amplitudes);
  if (magnetic) {
    w.out.line("! Amplitudes of Magnetic Symmetry Modes  ");
    w.out.put("(a,i4)", "MA_MODES ", mp.N_Mag_Amplitudes);
    if (mp.Mag_Max_Amplitude_Given) w.out.put("(a,f9.4)", "Max_Amplitude ", mp.Mag_Max_Amplitude);
    amplitude_lines(mp.N_Amplitudes + 1, mp.N_Mag_Amplitudes);
  }
}

}  // namespace Vardex_Control_Writer::detail
