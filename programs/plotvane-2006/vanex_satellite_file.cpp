// The satellite file's dialog and lines; the common steps of saving it are vanex_peak_files::Save_Peaks_File's.
#include "vanex_satellite_file.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"

namespace vanex_satellite_file {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

Satellite_Input Prefill(std::string_view title, std::string_view scat_var, float first_constant) {
  Satellite_Input in;
  const vx::rt::Text<200> t(title);
  const int s = vx::rt::index(t.view(), "SPGR:");
  const int c = vx::rt::index(t.view(), "CELL:");
  in.lattice = s > 0 ? vx::rt::trim(t.view().substr(static_cast<std::size_t>(s + 4))) : std::string(" P");
  int title_end = c;
  if (c > 0) {
    // Without "SPGR:" the cell is the 60 characters after "CELL:", or what the text still holds of them.
    const int e = std::min(s > 0 ? s : c + 65, 201);
    in.cell = e - 1 >= c + 5 ? t.view().substr(static_cast<std::size_t>(c + 4), static_cast<std::size_t>(e - c - 5))
                             : std::string_view{};
  } else {
    in.cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
    title_end = vx::rt::len_trim(t.view()) + 1;
  }
  in.title = t.view().substr(0, static_cast<std::size_t>(title_end - 1));
  const std::string var = vx::rt::trim(scat_var);
  in.tolerance = var == "2theta" ? "  0.300 " : var == "TOF" ? " 2000.00 " : "";
  in.k_range = "   0.0  0.5    0.0  0.5    0.0  0.5 ";
  in.k_div = "      100         100         100 ";
  in.wavelength = vx::rt::trim(vx::rt::sformat("(f14.5)", first_constant));
  return in;
}

bool Ask_Satellite_Parameters(Satellite_Input& in) {
  Register_Satellite_Dialog();
  K::WDialogLoad(Dialog_Satellite);
  const std::pair<int, vx::rt::Text<80>*> texts[] = {
      {Field_Sat_Title, &in.title},         {Field_Sat_Lattice, &in.lattice}, {Field_Sat_Cell, &in.cell},
      {Field_Sat_Tolerance, &in.tolerance}, {Field_Sat_K_Range, &in.k_range}, {Field_Sat_K_Div, &in.k_div},
      {Field_Sat_Wave, &in.wavelength}};
  for (const auto& [field, text] : texts) K::WDialogPutString(field, vx::rt::trim(text->view()));
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  if (K::WInfoDialog(K::ExitButton) != K::IDOK) {
    K::WDialogUnload(Dialog_Satellite);
    return false;
  }
  for (const auto& [field, text] : texts) K::WDialogGetString(field, *text);
  K::WDialogGetRadioButton(Field_Sat_Short, in.output);
  int state = 0;
  K::WDialogGetCheckBox(Field_Sat_Commensurate, state);
  in.commensurate = state != 0;
  K::WInfoError();
  K::WDialogUnload(Dialog_Satellite);
  return true;
}

std::vector<std::string> Satellite_Lines(const Satellite_Input& in, std::string_view stamp) {
  std::string path, var;
  if (P::Store().nperfiles >= 1) {
    path = vx::rt::trim(P::Info(1).folder.view());
    path.append(1, W::State().PathSep).append(vx::rt::trim(P::Info(1).file_name.view()));
    var = P::Pattern(1).scat_var.trimmed();
  } else {
    path.assign(1, W::State().PathSep);
  }
  std::vector<std::string> lines;
  lines.push_back("! Input file for VECSCAN");
  lines.push_back("! created by Plotvane-2006:" + vx::rt::trim(stamp));
  lines.push_back("! Data file : " + path);
  lines.push_back("TITLE " + in.title.trimmed());
  lines.push_back("SPGR    " + in.lattice.trimmed());
  lines.push_back("CELL    " + in.cell.trimmed());
  if (in.output >= 1 && in.output <= 3)
    lines.push_back(in.output == 1 ? "SHORT-OUTPUT" : in.output == 2 ? "LONG-OUTPUT" : "NO-OUTPUT");
  if (in.commensurate) lines.push_back("K_COMMENSURATE");
  if (var == "2theta") lines.push_back("CWTOL " + in.wavelength.trimmed() + "  " + in.tolerance.trimmed());
  else if (var == "TOF") lines.push_back("TOFTOL " + in.wavelength.trimmed() + "  " + in.tolerance.trimmed());
  lines.push_back("K_RANGE " + in.k_range.trimmed());
  lines.push_back("K_DIV   " + in.k_div.trimmed());
  lines.push_back("! peak_position  peak_intensity  peak_background");
  const auto& pk = W::State().Peak_List;
  const int n = std::min(pk.n, W::Max_List_Points);
  const std::string xs = P::Store().xspace.trimmed();
  const char* keyword = xs == "2theta" || xs == "----" ? "2THETA_LIST  "
                        : xs == "TOF"                  ? "TOF_LIST  "
                        : xs == "d-space"              ? "D_LIST  "
                        : xs == "q-space"              ? "Q_LIST  "
                        : xs == "s-space"              ? "D*_LIST  "
                                                       : nullptr;
  if (keyword) lines.push_back(keyword + vx::rt::sformat("(i5)", n));
  for (int i = 1; i <= n; ++i)
    lines.push_back(vx::rt::sformat("(3f15.5)", pk.pos(i), pk.intensity(i), pk.background(i)));
  return lines;
}

void Register_Satellite_Dialog() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Satellite, [](K::Dialog_Spec& d) {
    d.caption = "Input parameters for VECSCAN";
    d.add(Field_Sat_Title, FK::Text, "Title");
    d.add(Field_Sat_Lattice, FK::Text, "Lattice Type");
    d.add(Field_Sat_Cell, FK::Text, "Cell Parameters");
    d.add(Field_Sat_Tolerance, FK::Text, "Tolerance (TOF/2theta)");
    d.add(Field_Sat_K_Range, FK::Text, "K range (kxmin,kxmax, ...)");
    d.add(Field_Sat_K_Div, FK::Text, "Number of Points (Na* Nb* Nc*)");
    d.add(Field_Sat_Wave, FK::Text, "Wavelength (CW) / Dtt1(TOF)");
    d.add(Field_Sat_Short, FK::Radio, "Short Output");
    d.add(Field_Sat_Long, FK::Radio, "Long Output").radio_group = Field_Sat_Short;
    d.add(Field_Sat_None, FK::Radio, "No output of intermediate calculations").radio_group = Field_Sat_Short;
    d.add(Field_Sat_Commensurate, FK::CheckBox, "Search only special k-vectors");
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

}  // namespace vanex_satellite_file
