// Control-file reader: the per-pattern lines of a phase (scale, widths, cell, orientation) and the values derived from them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "reader/Vardex_Cell_Constraints.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader {

using namespace detail;

namespace {

// 1/d^2 of the direction x with the coefficients A..F of slots 6 to 11.
float inverse_d2(const RD::Phase_Pattern_Record& pp, float x1, float x2, float x3) {
  const auto& v = pp.Val;
  return v(RD::slot::Metric_A) * x1 * x1 + v(RD::slot::Metric_B) * x2 * x2 + v(RD::slot::Metric_C) * x3 * x3 +
         v(RD::slot::Metric_D) * x2 * x3 + v(RD::slot::Metric_E) * x1 * x3 + v(RD::slot::Metric_F) * x1 * x2;
}

template <typename V4>
void set_fourth_component(V4& vec, const RD::Phase_Pattern_Record& pp) {
  vec(4) = 0.0f;
  vec(4) = inverse_d2(pp, vec(1), vec(2), vec(3));
}

// The scale line and its code line.
bool read_scale_lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  const int npr = pp.Npr;
  if (!read_data_line("ffffffi", v(RD::slot::Scale), v(RD::slot::Shape1), v(RD::slot::Bov), v(RD::slot::Str1),
                      v(RD::slot::Str2), v(RD::slot::Str3), phase.Strain_Model))
    return false;
  if (npr < 4 || npr == 7) {
    for (int k = RD::slot::Shape1; k <= RD::slot::Str3; ++k) c(k) = 0.0f;
    v(RD::slot::Shape1) = 0.0f;
  } else if (npr == 5) {
    if (v(RD::slot::Shape1) < 1.0e-5f) v(RD::slot::Shape1) = 1.0e-5f;
  }
  if (!read_data_line("ffffff", c(RD::slot::Scale), c(RD::slot::Shape1), c(RD::slot::Bov), c(RD::slot::Str1),
                      c(RD::slot::Str2), c(RD::slot::Str3)))
    return false;
  if (npr < 4)
    for (int k = RD::slot::Shape1; k <= RD::slot::Str3; ++k) c(k) = 0.0f;
  return true;
}

// The width line and its code line; zero widths need a resolution file.
bool read_width_lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  if (!read_data_line("fffffffi", v(RD::slot::U), v(RD::slot::V), v(RD::slot::W), v(RD::slot::X), v(RD::slot::Y),
                      v(RD::slot::GauSiz), v(RD::slot::LorSiz), phase.Size_Model))
    return false;
  const float sum = std::fabs(v(RD::slot::U)) + std::fabs(v(RD::slot::V)) + std::fabs(v(RD::slot::W)) +
                    std::fabs(v(RD::slot::X)) + std::fabs(v(RD::slot::Y)) + std::fabs(v(RD::slot::GauSiz)) +
                    std::fabs(v(RD::slot::LorSiz));
  if (sum < 1.0e-6f && RD::Pattern(pat).Res == 0) {
    set_error(100, {" Zero half-width parameters for phase" + i3(ph) + " and NO resolution-file provided! ",
                    " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y .."});
    return false;
  }
  return read_data_line("fffffff", c(RD::slot::U), c(RD::slot::V), c(RD::slot::W), c(RD::slot::X), c(RD::slot::Y),
                        c(RD::slot::GauSiz), c(RD::slot::LorSiz));
}

// A reflection file made for another cell states its own on its second line ("CELL:" and six values): the
// fixed intensities of a variable-scale phase belong to that cell, so a control-file cell far from it gives way.
template <typename Cell>
void cell_from_reflection_file(const std::string& name, Cell& cell) {
  if (name.empty()) return;
  constexpr int Hkl_Unit = 15;
  vx::rt::OpenOptions in;
  in.status = "old";
  in.action = "read";
  in.position = "rewind";
  if (!vx::rt::open(Hkl_Unit, name, in).ok())
    FE::Fatal_Stop(" => Error opening the file " + name + " when checking cell parameters", 1);
  std::string title, line;
  const bool two = vx::rt::read_line(Hkl_Unit, title).ok() && vx::rt::read_line(Hkl_Unit, line).ok();
  vx::rt::close(Hkl_Unit);
  const size_t at = two ? line.find("CELL:") : std::string::npos;
  if (at == std::string::npos) return;
  float c[6] = {};
  const std::string file = "Reflection file " + name;
  const std::string values = line.substr(at + 5);
  // A value that is no number or no finite one stops the run at the line: passed over, the intensities would be
  // taken with the control file's cell. A cell no crystal has (a length not positive, an angle outside 0 to 180)
  // is a cell the file does not state: the control file's cell stays.
  const vx::rt::IoStatus st = vx::rt::read_list_from(values, c[0], c[1], c[2], c[3], c[4], c[5]);
  if (st.code == vx::rt::IOERR_BAD_VALUE) Vardex_Pattern_Data::Refuse_Item(file, " line 2", "cell value", values);
  if (!st.ok()) return;
  for (float v : c)
    if (!std::isfinite(v)) Vardex_Pattern_Data::Refuse_Value(file, " line 2", "cell value", v);
  for (int j = 0; j < 6; ++j)
    if (j < 3 ? !(c[j] > 0.0f) : !(c[j] > 0.0f && c[j] < 180.0f)) return;
  float diff = 0.0f;
  for (int j = 1; j <= 6; ++j) diff += std::fabs(c[j - 1] - cell(j));
  if (diff > 4.0f)
    for (int j = 1; j <= 6; ++j) cell(j) = c[j - 1];
}

// The cell of the phase in the pattern as read, before its crystal system constrains it.
void set_cell_as_read(int ph, int pat, const vx::rt::FVec<float, 6>& cell) {
  RD::Cell_Setting setting;
  setting.Constants = cell;
  RD::Set_Cell(ph, pat, setting);
}

// The cell line (with the cell information text of pattern 1) and its code line.
bool read_cell_lines(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  vx::rt::FVec<float, 6> cell = pp.Cell;
  auto& c = pp.Code;
  Line line;
  // The cell is kept as given (constrained below); its slots hold the metric coefficients refined in its place.
  const bool read = read_data_line_kept(line, "ffffff", cell(1), cell(2), cell(3), cell(4), cell(5), cell(6));
  set_cell_as_read(ph, pat, cell);
  if (!read) return false;
  if (pat == 1) {
    const int hash = vx::rt::index(line.view(), "#");
    if (hash > 0) phase.Cell_Info = line.sub(hash, line.size());
  }
  if (std::abs(phase.Jbt) == 3) {
    cell_from_reflection_file(RD::Phase_Pattern_Hkl_File(ph, pat).trimmed(), cell);
    set_cell_as_read(ph, pat, cell);
  }
  return read_data_line("ffffff", c(RD::slot::Cell_A), c(RD::slot::Cell_B), c(RD::slot::Cell_C),
                        c(RD::slot::Cell_Alpha), c(RD::slot::Cell_Beta), c(RD::slot::Cell_Gamma));
}

// The orientation and asymmetry line and its code line.
bool read_orientation_lines(int ph, int pat) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  if (pp.Npr != 7) {
    if (!read_data_line("ffffff", v(RD::slot::Pref1), v(RD::slot::Pref2), v(RD::slot::Asy1), v(RD::slot::Asy2),
                        v(RD::slot::Asy3), v(RD::slot::Asy4)))
      return false;
    return read_data_line("ffffff", c(RD::slot::Pref1), c(RD::slot::Pref2), c(RD::slot::Asy1), c(RD::slot::Asy2),
                          c(RD::slot::Asy3), c(RD::slot::Asy4));
  }
  if (!read_data_line("ffffffff", v(RD::slot::Pref1), v(RD::slot::Pref2), v(RD::slot::Asy1), v(RD::slot::Asy2),
                      v(RD::slot::Asy3), v(RD::slot::Asy4), v(RD::slot::S_L), v(RD::slot::D_L)))
    return false;
  if (!read_data_line("ffffffff", c(RD::slot::Pref1), c(RD::slot::Pref2), c(RD::slot::Asy1), c(RD::slot::Asy2),
                      c(RD::slot::Asy3), c(RD::slot::Asy4), c(RD::slot::S_L), c(RD::slot::D_L)))
    return false;
  if (RD::Pattern(pat).Uni == 1)
    for (int k : {RD::slot::Asy1, RD::slot::Asy2, RD::slot::Asy3, RD::slot::Asy4, RD::slot::S_L, RD::slot::D_L})
      v(k) = c(k) = 0.0f;
  return true;
}

// Preferred orientation by the pattern's model.
bool read_preferred_orientation(int ph, int pat) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;
  const int nor = RD::Pattern(pat).Nor;
  if (nor == 1) {
    if (v(RD::slot::Pref1) < 1.0e-5f) v(RD::slot::Pref1) = 1.0f;
    return true;
  }
  if (nor != 2 && nor != 3) return true;
  if (!read_data_line("ii", pp.naxes, pp.N_Int_steps)) return false;
  if (pp.N_Int_steps == 0 && nor == 3) pp.N_Int_steps = 20;
  if (pp.naxes >= 6) {
    set_error(-2, {"  Maximum 5 preferred orientation directions"});
    return false;
  }
  // A negative number of axes is refused: it names no axis, and the code clearing below would
  // address a slot in front of the axis slots.
  if (pp.naxes < 0) {
    set_error(-2, {"  Negative number of preferred orientation directions:" + i3(pp.naxes)});
    return false;
  }
  for (int n = 1; n <= pp.naxes; ++n) {
    const int md = RD::slot::PO_MDol(n);
    if (!read_data_line("fffffff", pp.Pref(1, n), pp.Pref(2, n), pp.Pref(3, n), v(md), c(md), v(md + 1),
                        c(md + 1)))
      return false;
    if (v(md) < 1.0e-5f) v(md) = 1.0f;
  }
  if (pp.naxes > 0) c(RD::slot::PO_Frac(pp.naxes)) = 0.0f;
  return true;
}

// The cell constrained by the crystal system, its reciprocal metric and the 1/d^2 of the axes.
bool derive_cell_values(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  auto& v = pp.Val;
  vx::rt::FVec<float, 6> cell = pp.Cell;
  vx::rt::FMat<float, 3, 3> q{};
  Vardex_Cell_Constraints::Cell_Constraints_By_System(ph, pat, cell, q);
  if (ORVL_Cell_Metrics::Cell_Error) {
    set_error(100, {vx::rt::trim(ORVL_Cell_Metrics::Cell_Error_Message.view()) + "  -> Phase#" + i3(ph) +
                    " Pattern#" + i3(pat)});
    return false;
  }

  const int jbt = std::abs(phase.Jbt);
  if ((jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15) && (phase.Laue < 8 || phase.Laue > 12)) {
    if (std::fabs(cell(4) - 90.0f) + std::fabs(cell(5) - 90.0f) + std::fabs(cell(6) - 120.0f) < 0.001f &&
        std::fabs(pp.Code(RD::slot::Cell_Gamma)) > 0.5f)
      phase.Laue = 10;
  }

  v(RD::slot::Metric_A) = q(1, 1);
  v(RD::slot::Metric_B) = q(2, 2);
  v(RD::slot::Metric_C) = q(3, 3);
  v(RD::slot::Metric_D) = q(2, 3);
  v(RD::slot::Metric_E) = q(1, 3);
  v(RD::slot::Metric_F) = q(1, 2);

  set_fourth_component(phase.Strain_Axis, pp);
  set_fourth_component(phase.Platelet, pp);
  set_fourth_component(phase.Shift_Axis, pp);
  const int nor = RD::Pattern(pat).Nor;
  const int naxes = (nor == 2 || nor == 3) ? pp.naxes : 1;
  for (int n = 1; n <= std::max(1, std::min(naxes, RD::N_PRO)); ++n)
    pp.Pref(4, n) = inverse_d2(pp, pp.Pref(1, n), pp.Pref(2, n), pp.Pref(3, n));
  return true;
}

// One pattern's group of lines of the phase.
bool read_pattern_group(int ph, int pat) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, pat);
  RD::Pattern_Record& p = RD::Pattern(pat);

  const bool tof = p.Uni == 1;
  const bool sx = Sxtal_Layout(ph, pat);
  auto& v = pp.Val;
  auto& c = pp.Code;

  // scale (single crystals: scale factors or domain fractions, with their further lines)
  if (!(sx ? Read_Sxtal_Scale_Lines(ph, pat) : read_scale_lines(ph, pat))) return false;
  if (std::abs(phase.Jbt) == 2 && tof) v(RD::slot::Shape1) = c(RD::slot::Shape1) = 0.0f;
  // widths (single crystals: extinction)
  if (!(sx ? Read_Sxtal_Extinction_Lines(ph, pat) : read_width_lines(ph, pat))) return false;
  // second widths: the Lorentzian widths of a bank (Gam-2, Gam-1, Gam-0, LStr, LSiz), or the right side of the
  // split pseudo-Voigt
  if (std::abs(pp.Irf) != 4 && (tof || pp.Npr == 11)) {
    using namespace RD::slot;
    if (!read_data_line("fffff", v(Ur), v(Vr), v(Wr), v(Etar0), v(Xr))) return false;
    if (!read_data_line("fffff", c(Ur), c(Vr), c(Wr), c(Etar0), c(Xr))) return false;
  }
  // cell (a single crystal's cell is not refined from its intensities)
  if (!read_cell_lines(ph, pat)) return false;
  if (sx)
    for (int k = RD::slot::Cell_First; k <= RD::slot::Cell_Last; ++k) c(k) = 0.0f;
  // orientation and asymmetry (single crystals: x-Lambda/2)
  if (!(sx ? Read_Sxtal_Lambda_Half_Lines(ph, pat) : read_orientation_lines(ph, pat))) return false;
  // thermal decay coefficients of the crossover profile; up to two further numbers on the line are not kept
  if (!sx && tof && pp.Npr == 10) {
    using namespace RD::slot;
    float unused[4] = {};
    if (!read_data_line("ffffff", v(Alph0t), v(Beta0t), v(Alph1t), v(Beta1t), unused[0], unused[1])) return false;
    if (!read_data_line("ffffff", c(Alph0t), c(Beta0t), c(Alph1t), c(Beta1t), unused[2], unused[3])) return false;
  }
  // phase shift
  if (!sx && pp.Ph_Shift != 0) {
    if (!read_data_line("fff", v(RD::slot::Zero_Ph), v(RD::slot::SyCos_Ph), v(RD::slot::SySin_Ph))) return false;
    if (!read_data_line("fff", c(RD::slot::Zero_Ph), c(RD::slot::SyCos_Ph), c(RD::slot::SySin_Ph))) return false;
  }
  // preferred orientation
  if (!sx && !read_preferred_orientation(ph, pat)) return false;
  // second-wavelength widths
  if (p.Negative_Ratio == 1) {
    if (!read_data_line("fff", v(RD::slot::U2), v(RD::slot::V2), v(RD::slot::W2))) return false;
    if (!read_data_line("fff", c(RD::slot::U2), c(RD::slot::V2), c(RD::slot::W2))) return false;
  }
  // additional shape
  // (the Shp1/Shp2 line of a bank's profiles 9, 10 and 13 takes the same slots)
  if (pp.Npr == 4 || pp.Npr > 7) {
    if (!read_data_line("ffff", v(RD::slot::S_L), c(RD::slot::S_L), v(RD::slot::D_L), c(RD::slot::D_L))) return false;
  }
  // shift, size, strain and Lorentzian strain lines
  if (!Check_Microstructure_Selectors(ph) || !Read_Microstructure_Lines(ph, pat)) return false;
  // TLS lines of a rigid-body phase; the mode amplitudes that share the count were read with the atoms, and on
  // other phase types the count asks for no line
  if (phase.Furth != 0 && std::abs(phase.Jbt) == 4 && !Read_Tls_Lines(ph, pat)) return false;
  // derived cell and axis values
  if (!derive_cell_values(ph, pat)) return false;
  // special reflections
  Read_Special_Reflections(ph, pat);
  return !failed();
}

}  // namespace

void Read_Phase_Pattern_Lines(int phase) {
  for (int pat = 1; pat <= RD::Run.NPATT; ++pat) {
    if (RD::Phase_Pattern(phase, pat).Contributes == 0) continue;
    if (!read_pattern_group(phase, pat)) return;
  }
  if (RD::Phase(phase).Nvk != 0) Read_Propagation_Vectors(phase);
}

}  // namespace Vardex_Control_Reader
