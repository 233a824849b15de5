// Control-file reader: a magnetic (Shubnikov) group given as text lines after the space-group line of a combined
// phase (Jbt 10 with Isy 2), and the phase's space group taken from it.
#include <algorithm>
#include <string>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader::detail {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MS = ORVL_Magnetic_Symmetry;

constexpr int Max_Group_Lines = 7680;

}  // namespace

void Space_Group_From_Magnetic_Group(const MS::Magnetic_Space_Group_Type& mg, CS::Space_Group& sg) {
  CS::Reset_Space_Group(sg);
  sg.Number = mg.Parent_Group_Number;
  sg.HM_Symbol = mg.Parent_Group_Symbol.view();
  sg.Hall_Symbol = "";
  sg.Generalized_Hall_Symbol = "";
  sg.Crystal_System = mg.Crystal_System.view();
  sg.Lattice_Symbol = vx::rt::fit(mg.BNS_Symbol_Text.view(), 2);
  sg.Setting_Text = vx::rt::trim(mg.Transform_From_Parent.view());
  // The anti-translations move the atoms as the translations do: both are centrings of the positions.
  const int nc = std::max(mg.Centring_Count, 0), na = std::max(mg.Anti_Translation_Count, 0);
  sg.Centring_Count = nc + na;
  sg.Centring_Vectors.allocate(3, std::max(nc + na, 1), 0.0f);
  for (int c = 1; c <= nc && c <= mg.Centring_Vectors.ubound(2); ++c)
    for (int i = 1; i <= 3; ++i) sg.Centring_Vectors(i, c) = mg.Centring_Vectors(i, c);
  for (int a = 1; a <= na && a <= mg.Anti_Translations.ubound(2); ++a)
    for (int i = 1; i <= 3; ++i) sg.Centring_Vectors(i, nc + a) = mg.Anti_Translations(i, a);
  sg.Centring_Text = mg.BNS_Symbol_Text.view();
  sg.Centrosymmetry_Text = mg.Centrosymmetry_Text.view();
  sg.Centrosymmetry_Code = mg.Centre_Code;
  sg.Inversion_Centre = mg.Centre_Coordinates;
  sg.Reduced_Operator_Count = mg.Reduced_Operator_Count;
  sg.Multiplicity = mg.Multiplicity;
  const int n = mg.Operators.allocated() ? std::min(mg.Multiplicity, mg.Operators.ubound()) : 0;
  sg.Operators.allocate(std::max(n, 1));
  sg.Operator_Texts.allocate(std::max(n, 1));
  for (int k = 1; k <= n; ++k) {
    sg.Operators(k) = mg.Operators(k);
    if (mg.Operator_Texts.allocated() && k <= mg.Operator_Texts.ubound())
      sg.Operator_Texts(k) = mg.Operator_Texts(k).view();
  }
}

bool Read_Magnetic_Group_Text(int ph, const std::string& symbol_line) {
  RD::Phase_Record& phase = RD::Phase(ph);
  if (!phase.Symmetry_Lines.allocated()) phase.Symmetry_Lines.allocate(Max_Group_Lines);
  phase.N_Mag_Lines = 1;
  phase.Symmetry_Lines(1) = vx::rt::fit(symbol_line, 256);
  std::string record;
  for (;;) {
    if (!read_raw(record)) {
      set_error(100, {"Error trying to read Shubnikov Group information "});
      return false;
    }
    TT::Advance_Line_Counter(1);
    echo(record);
    if (record.find("Atom") != std::string::npos) break;
    // The table holds 7680 lines a phase: a text that never reaches the atom line is refused, not cut.
    if (phase.N_Mag_Lines >= Max_Group_Lines) {
      set_error(100, {" Too many lines in the magnetic group of phase " + i2(ph)});
      return false;
    }
    phase.Symmetry_Lines(++phase.N_Mag_Lines) = vx::rt::fit(record, 256);
  }

  MS::Reset_Magnetic_Space_Group(phase.MGp);
  MS::Reset_Magnetic_Symmetry_Error();
  MS::Magnetic_Group_From_Text(phase.Symmetry_Lines, 1, phase.N_Mag_Lines, phase.MGp, "pcr", "uvw");
  if (MS::Magnetic_Symmetry_Error) {
    set_error(100, {std::string(MS::Magnetic_Symmetry_Error_Text.view())});
    MS::Reset_Magnetic_Symmetry_Error();
    return false;
  }
  // The transformation from the parent is kept as text, for the listing and the magnetic CIF: one that does not read
  // as a setting (a number in it that is no finite one) is refused here rather than written out.
  if (std::string tp = vx::rt::trim(phase.MGp.Transform_From_Parent.view()); !tp.empty()) {
    if (const size_t note = tp.find("<--"); note != std::string::npos) tp = vx::rt::trim(tp.substr(0, note));
    vx::rt::M3<float> matrix{};
    vx::rt::FVec<float, 3> origin{};
    TT::reset_err_text();
    TT::Read_Transformation_Symbol(tp, matrix, origin);
    if (TT::Text_Error_Flag) {
      set_error(100, {" Error in the transformation from the parent group: " + tp, TT::Text_Error_Message.trimmed()});
      TT::reset_err_text();
      return false;
    }
  }
  // Each operator of the group carries its one moment matrix, as with the time-inversion operators of Isy 2.
  phase.MagMat = 1;
  phase.Cen = std::max(phase.MGp.Centre_Code, 1);
  const int t = phase.MGp.Centring_Count + phase.MGp.Anti_Translation_Count;
  const int m = phase.Cen * t;
  phase.Multiplicity_R = static_cast<float>(m);
  phase.Multiplicity = m * m;
  RD::Run.Magnetic_Translations = t;
  Space_Group_From_Magnetic_Group(phase.MGp, phase.SpG);
  return true;
}

}  // namespace Vardex_Control_Reader::detail
