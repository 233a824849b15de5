// The viewer's session reset to the no-file state and the reading of its settings file (the last folder).
#include "core/recivue_settings.hpp"

#include <fstream>
#include <string>

#include "core/recivue_param.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"

namespace RCVU_INIT {

namespace P = RCVU_PARAM;

void INIT_GLOBAL_PARAMETERS() {
  const vx::rt::M3<float> identity{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  // 1. Texts and counts; the lists keep their arrays.
  P::Title = "";
  P::Laue = "";
  P::Radiation = "";
  P::Atoms.Atom_Count = 0;
  P::Ref_Calc.NRef = 0;
  P::Ref_Obs.NRef = 0;
  P::NCells = 0;
  // 2.
  P::RecCell_Vec.fill_zero();
  P::RecCell_View.fill_zero();
  // 3.
  P::Geometry = -1;
  P::Lambda = 0.0f;
  P::Det_Dist = 0.0f;
  P::Dmin = 1.0f;
  P::Dmax = 50.0f;
  P::Zoom_3D = 1.0f;
  // 4.
  if (P::Ref_XY.allocated()) P::Ref_XY.deallocate();
  if (P::Spot_XYZ.allocated()) P::Spot_XYZ.deallocate();
  if (P::Spot_HKL.allocated()) P::Spot_HKL.deallocate();
  if (P::Spot_Selected.allocated()) P::Spot_Selected.deallocate();
  // 5.
  P::XYZ_Lim.fill(0.0f);
  P::NData = 0;
  P::NSpots = 0;
  // 6. The side arrays go with their own counts.
  if (P::Ref_Points.allocated()) P::Ref_Points.deallocate();
  P::N_Ref_Points = 0;
  if (P::Ang_Data.allocated()) P::Ang_Data.deallocate();
  P::N_Ang_Data = 0;
  // 7.
  P::Plane_Vec.fill(0.0f);
  // 8.
  P::Mode_2D = false;
  P::Mode_3D = false;
  P::ED_Loaded = false;
  P::Ang_Loaded = false;
  P::ED_Dialog_Open = false;
  P::RecCell_Dialog_Open = false;
  P::Show_Absences = false;
  P::Show_Obs = false;
  P::Plot_Cell.fill(false);
  P::Mouse_Down = false;
  P::Rot_XY_Mode = false;
  P::Rot_Z_Mode = false;
  P::Shift_Mode = false;
  P::Zoom_Mode = false;
  P::Plot_RecCell = false;
  P::Move_Cell.fill(true);
  // 9.
  P::Grid_Colour = P::Packed_Colour(255, 0, 0);
  P::Node_Colour = P::Packed_Colour(255, 255, 255);
  P::Absence_Colour = P::Packed_Colour(255, 0, 255);
  P::View_Mode = 0;
  P::Layer.fill(0);
  P::Layer_Lim.fill(0);
  // 10.
  P::Shift_X = 0.0f;
  P::Shift_Y = 0.0f;
  P::Scale = 1.0f;
  P::Mark_Size = 0.0f;
  // 11.
  P::Rot_Mat = identity;
  P::Cart_To_HKL = identity;
  P::Cell_Rot = identity;
  // 12.
  P::Show_Res_Circles = false;
  P::NRes_Circles = 0;
  for (int i = 1; i <= P::Max_Res_Circles; ++i) P::Res_Circle(i) = {P::Default_Res_Colour(i), -1.0f};
  // 13. The bitmap's handle is only forgotten: File > Close has released the bitmap before.
  P::Int_Colour = P::Default_Int_Colour;
  P::Int_Kind = 0;
  P::Surf_Elev = 22.5f;
  P::Surf_Azim = 0.0f;
  P::Bitmap_3D = 0;
  P::Axis_Colour = P::Default_Axis_Colour;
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
  P::Last_Dir = value;
  change_folder(P::Last_Dir.trimmed());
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
