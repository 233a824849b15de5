// The viewer's reset to the no-file state and its start-up frame: the settings file and the command line.
#include "recivue_init.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.hpp"
#include "recivue_param.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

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

// The settings file's place, or blank when there is none to use: on Unix without HOME the file would land in a
// folder at the root, so no settings are kept at all.
std::string settings_path(bool make_folder) {
  const std::string sep = P::Dir_Sep.trimmed();
  if (vx::rt::same(P::OS_Tag, "WIND")) {
    const std::string dir = vx::rt::trim(vx::rt::adjustl(std::string(P::Viduv_Dir.trimmed())));
    return dir.empty() ? std::string("rcvu.set") : dir + sep + "rcvu.set";
  }
  std::string home(512, ' ');
  vx::kit::IOsVariable("HOME", home);
  home = vx::rt::trim(vx::rt::adjustl(home));
  if (home.empty()) return "";
  const std::string folder = home + sep + ".vxsu";
  if (make_folder && !vx::kit::IOsDirExists(folder)) vx::kit::IOsDirMake(folder);
  return folder + sep + "rcvu.set";
}

std::string current_folder() {
  std::string dir(512, ' ');
  vx::kit::IOsDirName(dir);
  return vx::rt::trim(dir);
}

// A folder change to a folder that is not there changes nothing.
void change_folder(const std::string& dir) {
  if (!dir.empty() && vx::kit::IOsDirExists(dir)) vx::kit::IOsDirChange(dir);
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

void LOAD_SETTINGS_RCVU() {
  std::string value(150, ' ');
  vx::kit::IOsVariable("VARDEX", value);
  P::Viduv_Dir = value;
  P::OS_Tag = vx::kit::WInfoOpSystem(1) == vx::kit::OsWindows ? "WIND" : "UNIX";
  P::Dir_Sep = std::string(1, vx::kit::IOsSeparator());
  const std::string path = settings_path(false);
  P::Start_Dir = current_folder();
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Apply_Settings_Line(line);
  }
}

bool SAVE_SETTINGS_RCVU() {
  const std::string path = settings_path(true);
  P::Last_Dir = current_folder();
  bool written = true;
  if (!path.empty()) {
    // The old file stays whole until the new one is complete: written under a work name beside it, then renamed.
    const std::string work = path + ".new";
    {
      std::ofstream out(work, std::ios::binary | std::ios::trunc);
      out << "! Last Working Directory \n"
          << "  LastDirectory = " << P::Last_Dir.trimmed() << "\n"
          << "   \n";
      out.close();
      written = static_cast<bool>(out);
    }
    std::error_code ec;
    if (written) std::filesystem::rename(work, path, ec);
    if (!written || ec) {
      written = false;
      if (std::filesystem::is_regular_file(work, ec)) std::filesystem::remove(work, ec);
      vx::rt::write_line(6, std::string(" => WARNING: settings file not written: ").append(path));
    }
  }
  change_folder(vx::rt::trim(P::Start_Dir.trimmed()));
  return written;
}

void LINE_ARGUMENTS() {
  if (vx::rt::command_argument_count() < 1) return;
  const std::string arg = vx::rt::fit(vx::rt::get_command_argument(1), 512);
  const int last = vx::rt::index(arg, P::Dir_Sep.trimmed(), true);
  if (last <= 1) return;
  change_folder(vx::rt::trim(arg.substr(0, static_cast<std::size_t>(last - 1))));
}

}  // namespace RCVU_INIT
