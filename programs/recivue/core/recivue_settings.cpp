// The viewer's session reset to the no-file state and the reading of its settings file (the last folder).
#include "core/recivue_settings.hpp"

#include <fstream>
#include <string>

#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"

namespace RCVU_INIT {

namespace P = RCVU_PARAM;

void Reset_Data() {
  const vx::rt::M3<float> identity{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  // 1. Texts and counts; the lists keep their arrays.
  P::D().Title = "";
  P::D().Laue = "";
  P::D().Radiation = "";
  P::D().Atoms.Atom_Count = 0;
  P::D().Ref_Calc.NRef = 0;
  P::D().Ref_Obs.NRef = 0;
  P::D().NCells = 0;
  // 2.
  P::D().RecCell_Vec.fill_zero();
  P::D().RecCell_View.fill_zero();
  // 3.
  P::D().Geometry = -1;
  P::D().Lambda = 0.0f;
  P::D().Det_Dist = 0.0f;
  P::D().Dmin = 1.0f;
  P::D().Dmax = 50.0f;
  // 4.
  if (P::D().Ref_XY.allocated()) P::D().Ref_XY.deallocate();
  if (P::D().Spot_XYZ.allocated()) P::D().Spot_XYZ.deallocate();
  if (P::D().Spot_HKL.allocated()) P::D().Spot_HKL.deallocate();
  if (P::D().Spot_Selected.allocated()) P::D().Spot_Selected.deallocate();
  // 5.
  P::D().XYZ_Lim.fill(0.0f);
  P::D().NData = 0;
  P::D().NSpots = 0;
  // 6. The side arrays go with their own counts.
  if (P::D().Ref_Points.allocated()) P::D().Ref_Points.deallocate();
  P::D().N_Ref_Points = 0;
  if (P::D().Ang_Data.allocated()) P::D().Ang_Data.deallocate();
  P::D().N_Ang_Data = 0;
  // 7.
  // 8.
  P::D().ED_Loaded = false;
  P::D().Ang_Loaded = false;
  // 9.
  P::D().Layer.fill(0);
  P::D().Layer_Lim.fill(0);
  // 10.
  P::D().Mark_Size = 0.0f;
  // 11.
  P::D().Cart_To_HKL = identity;
  // 12.
}

namespace {

// A folder change to a folder that is not there changes nothing.
void change_folder(const std::string& dir) {
  if (!dir.empty() && vx::rt::directory_exists(dir)) vx::rt::set_current_folder(dir);
}

}  // namespace

void Apply_Settings_Line(std::string_view line) {
  const std::string text = vx::rt::trim(vx::rt::adjustl(std::string(line.substr(0, Settings_Line_Length))));
  if (text.empty() || text[0] == '!') return;
  if (vx::rt::lower(text.substr(0, 5)) != "lastd") return;
  const std::size_t eq = text.find('=');
  const std::string value = vx::rt::trim(vx::rt::adjustl(eq == std::string::npos ? text : text.substr(eq + 1)));
  P::D().Last_Dir = value;
  change_folder(P::D().Last_Dir.trimmed());
}

void Read_Settings_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  // Only the start of each line counts: the rest of a long line is passed over, never held, so that a file of one
  // endless line costs no more than a short one.
  std::string line;
  bool any = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Apply_Settings_Line(line);
      line.clear();
      any = false;
    } else if (line.size() <= Settings_Line_Length) {
      line.push_back(static_cast<char>(c));
    }
  }
  if (any) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Apply_Settings_Line(line);
  }
}

}  // namespace RCVU_INIT
