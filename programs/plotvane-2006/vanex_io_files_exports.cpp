// The pattern exports (.dat free format, .xys) and the background points file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "vanex_io_files.hpp"

namespace vanex_io_files {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

namespace {

// The lowest profile marked as shown; profile 1 when none is; 0 for an empty store.
int Exported_Profile() {
  if (P::Store().nperfiles < 1) return 0;
  for (int i = 1; i <= std::min(P::Store().nperfiles, P::Max_Profiles); ++i)
    if (W::State().Profile_Shown(i)) return i;
  return 1;
}

// The save dialog; false when cancelled. The chosen name gets ext when it holds no "." at all.
bool Ask_Save_Name(std::string_view filter, int flags, std::string_view title, std::string_view ext,
                   std::string& file) {
  vx::rt::Text<255> chosen;
  K::WSelectFile(filter, flags, chosen, title);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) return false;
  file = chosen.trimmed();
  if (!ext.empty() && file.find('.') == std::string::npos) file.append(ext);
  return true;
}

// true when the file does not exist or the user agrees to replace it.
bool May_Overwrite(const std::string& file, std::string_view title) {
  if (!vx::rt::file_exists(file)) return true;
  K::WMessageBox(K::YesNo, K::StopIcon, 2, "The file exist,\rDo you want overwrite it?", title);
  return K::WInfoDialog(K::ExitButtonCommon) == 1;
}

void Register_Export_Dialog() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  K::WDialogRegister(Dialog_Export_Xys, [](K::Dialog_Spec& d) {
    d.caption = "Export Data as *.xys";
    d.default_button = K::IDOK;
    d.add(18311, K::Field_Kind::Label, "Xmin =");
    d.add(Field_Xys_Xmin, K::Field_Kind::Real, "", "(F12.4)");
    d.add(18312, K::Field_Kind::Label, "Xmax =");
    d.add(Field_Xys_Xmax, K::Field_Kind::Real, "", "(F12.4)");
    d.add(18313, K::Field_Kind::Label, "Backg=  A  *  X  +  B");
    d.add(Field_Xys_A, K::Field_Kind::Real, "A", "(F12.4)");
    d.add(Field_Xys_B, K::Field_Kind::Real, "B", "(F12.4)");
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
  });
}

}  // namespace

void Export_Dat_File() {
  const int ip = Exported_Profile();
  if (ip == 0) {
    ORVL_GUI_Messages::Show_Error_Message("No profile to export");
    return;
  }
  std::string file;
  if (!Ask_Save_Name("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", K::SaveDialog | K::DirChange,
                     "Export Pattern File", ".dat", file))
    return;
  if (!May_Overwrite(file, "Overwrite DAT file?")) return;
  const P::Diffraction_Pattern& pat = P::Pattern(ip);
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  if (n < 2) {
    ORVL_GUI_Messages::Show_Error_Message("Number of Points to Save was Wrong!");
    return;
  }
  // The spline needs strictly increasing abscissae: equal or falling x would divide by zero.
  for (int i = 2; i <= n; ++i)
    if (!(pat.x(i) > pat.x(i - 1))) {
      ORVL_GUI_Messages::Show_Error_Message("X values must increase to save as free format");
      return;
    }
  const float step = (pat.xmax - pat.xmin) / static_cast<float>(n - 1);
  vx::rt::Vec<float> x(n), y(n), y2(n);
  for (int i = 1; i <= n; ++i) {
    x(i) = pat.x(i);
    y(i) = pat.y(i);
  }
  // Both end slopes above 1.0e30: the natural spline, zero curvature at the ends.
  orvl_math_general::spline(x, y, n, 1.0e31f, 1.0e31f, y2);
  std::vector<float> v(static_cast<std::size_t>(n));
  float vmax = -std::numeric_limits<float>::max();
  for (int l = 1; l <= n; ++l) {
    float value = 0.0f;
    const float at = pat.xmin + static_cast<float>(l - 1) * step;
    // A profile on an even grid already (every free-format file opened) keeps its own values: the grid's positions
    // differ from its points only by rounding, and the spline's slope beside a sharp peak would turn that into a
    // change of the count at every save.
    if (std::fabs(x(l) - at) <= 1.0e-3f * std::fabs(step)) value = y(l);
    else orvl_math_general::splint(x, y, y2, n, at, value);
    v[static_cast<std::size_t>(l - 1)] = value;
    vmax = std::max(vmax, value);
  }
  const double m = std::round(static_cast<double>(vmax));
  const int d = m >= 0.0 && m < 100.0 ? 4 : m >= 100.0 && m < 1000.0 ? 3 : m >= 1000.0 && m < 10000.0 ? 2 : 1;
  std::vector<std::string> lines;
  // The two blanks of the layout stand before the title: a reader gives back the title with one of them, which
  // is not written again.
  lines.push_back(
      vx::rt::sformat("(3f14.6,2x,a)", pat.xmin, step, pat.xmax, vx::rt::trim(vx::rt::adjustl(pat.title.trimmed()))));
  // A full line of ten in one edit: the format is read once a line, not once a value.
  const std::string one = "(f8." + std::to_string(d) + ")", ten = "(10f8." + std::to_string(d) + ")";
  int l = 0;
  for (; l + 10 <= n; l += 10) {
    const float* w = &v[static_cast<std::size_t>(l)];
    lines.push_back(vx::rt::sformat(ten, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]));
  }
  if (l < n) {
    std::string line;
    for (; l < n; ++l) line += vx::rt::sformat(one, v[static_cast<std::size_t>(l)]);
    lines.push_back(line);
  }
  if (!Staged_Output::Write_Lines(file, lines).ok())
    ORVL_GUI_Messages::Show_Error_Message("Unable to write Free Format Pattern File!");
}

void Export_Xys_File() {
  const int ip = Exported_Profile();
  if (ip == 0) {
    ORVL_GUI_Messages::Show_Error_Message("No profile to export");
    return;
  }
  const P::Diffraction_Pattern& pat = P::Pattern(ip);
  Register_Export_Dialog();
  K::WDialogLoad(Dialog_Export_Xys);
  K::WDialogPutReal(Field_Xys_Xmin, pat.xmin);
  K::WDialogPutReal(Field_Xys_Xmax, pat.xmax);
  K::WDialogPutReal(Field_Xys_A, 0.0f);
  K::WDialogPutReal(Field_Xys_B, 0.0f);
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    K::WDialogUnload(Dialog_Export_Xys);
    return;
  }
  float xlo = pat.xmin, xhi = pat.xmax, a = 0.0f, b = 0.0f;
  K::WDialogGetReal(Field_Xys_Xmin, xlo);
  K::WDialogGetReal(Field_Xys_Xmax, xhi);
  K::WDialogGetReal(Field_Xys_A, a);
  K::WDialogGetReal(Field_Xys_B, b);
  K::WInfoError();
  K::WDialogUnload(Dialog_Export_Xys);

  std::string file;
  if (!Ask_Save_Name("XY Pattern File Format (*.xys)|*.xys|", K::SaveDialog | K::DirChange, "Export Pattern File",
                     ".xys", file))
    return;
  if (!May_Overwrite(file, "Overwrite XY file?")) return;
  const std::string var = pat.scat_var.trimmed();
  std::vector<std::string> lines = {"XYDATA",
                                    vx::rt::trim("TITLE: " + pat.title.trimmed()),
                                    "! File saved from Plotvane-2006",
                                    vx::rt::trim("! File name: " + file),
                                    vx::rt::trim("! Scattering variable: " + var),
                                    "! " + var + "     Intensity"};
  const int n = std::min({pat.npts, pat.x.size(), pat.y.size()});
  const bool variances = pat.sigma_allocated && pat.sigma.size() >= n;
  for (int i = 1; i <= n; ++i) {
    const float x = pat.x(i);
    if (!(x >= xlo && x <= xhi)) continue;
    // Profile files carry no variances: the counting estimate stands in for them.
    const float variance = variances ? pat.sigma(i) : std::max(pat.y(i), 1.0f);
    const float sigma = variance > 0.0f ? std::sqrt(variance) : 0.0f;
    lines.push_back(vx::rt::sformat("(f14.4,2x,2f16.4)", x, pat.y(i) - (a * x + b), sigma));
  }
  if (!Staged_Output::Write_Lines(file, lines).ok())
    ORVL_GUI_Messages::Show_Error_Message("Unable to write XY Pattern File!");
}

void Save_Background_File(bool& failed, vx::rt::TextRef message) {
  failed = true;
  const auto& bg = W::State().Background_Points;
  if (bg.n <= 0) {
    message = "No background points has been selected";
    return;
  }
  vx::rt::Text<200> chosen{"background.bgr"};
  K::WSelectFile("Background points data file (*.bgr)|*.bgr|", K::SaveDialog | K::AppendExt, chosen,
                 "Save Background Points Data File");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1 || chosen.trimmed().empty()) {
    message = "Cancelled";
    return;
  }
  const std::string file = chosen.trimmed();
  if (vx::rt::file_exists(file)) {
    K::WMessageBox(K::YesNo, K::StopIcon, 2, "The file exist,\rDo you want overwrite it?", "Over Write this file?");
    if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
      message = "Cancelled";
      return;
    }
  }
  std::vector<std::string> lines;
  std::string path, format;
  if (P::Store().nperfiles >= 1) {
    path = vx::rt::trim(P::Info(1).folder.view());
    path.append(1, W::State().PathSep).append(vx::rt::trim(P::Info(1).file_name.view()));
    format = P::Pattern(1).instrument.trimmed();
  }
  lines.push_back("! Data file : " + path);
  lines.push_back("! Format    : " + format);
  lines.push_back("! Position      Background_value");
  for (int i = 1; i <= std::min(bg.n, W::Max_List_Points); ++i)
    lines.push_back(vx::rt::sformat("(2f15.5)", bg.x(i), bg.y(i)));
  if (!Staged_Output::Write_Lines(file, lines).ok()) {
    message = "Unable to write background points data file!";
    return;
  }
  failed = false;
  message = file;
}

}  // namespace vanex_io_files
