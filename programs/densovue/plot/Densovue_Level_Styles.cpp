// What OK read is kept even when the dialog is then cancelled: OK stores one level and leaves the dialog open for
// the next, so a later Cancel gives up only what was not read yet.
#include "Densovue_Level_Styles.hpp"

#include <array>

#include "Densovue_State.hpp"
#include "kit/kit.hpp"

namespace Densovue_Level_Styles {

namespace K = vx::kit;
namespace DS = Densovue_State;

void register_dialogs() {
  K::WDialogRegister(Styles_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "Levels Type";
    K::Field_Spec& level = d.add(Level_Field, K::Field_Kind::IntSpinner, "Level");
    level.min = 1;
    level.max = 20;
    K::Field_Spec& width = d.add(Width_Field, K::Field_Kind::IntSpinner, "Width");
    width.min = 1;
    width.max = 5;
    d.add(Solid_Radio, K::Field_Kind::Radio, "Solid");
    d.add(Dots_Radio, K::Field_Kind::Radio, "Dots").radio_group = Solid_Radio;
    d.add(Dashes_Radio, K::Field_Kind::Radio, "Dashes").radio_group = Solid_Radio;
    d.add(Dot_Dash_Radio, K::Field_Kind::Radio, "Dot/Dash").radio_group = Solid_Radio;
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.add(K::IDCANCEL, K::Field_Kind::PushButton, "Cancel");
    d.add(Finish_Button, K::Field_Kind::PushButton, "Finish");
    d.default_button = K::IDOK;
  });
}

int kit_line_type(int type) { return type >= 2 && type <= 4 ? type - 1 : K::LineSolid; }

void choose_level_styles() {
  struct Pending {
    int width = 0, type = 0;
  };
  std::array<Pending, DS::Level_Count> pending{};
  register_dialogs();
  K::WDialogLoad(Styles_Dialog);
  K::WDialogRangeInteger(Level_Field, 1, 20);
  K::WDialogRangeInteger(Width_Field, 1, 5);
  K::WDialogPutInteger(Level_Field, 1);
  K::WDialogPutInteger(Width_Field, 1);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  auto read_level = [&pending] {
    int level = 1, width = 1, type = 1;
    K::WDialogSelect(Styles_Dialog);
    K::WDialogGetInteger(Level_Field, level);
    K::WDialogGetInteger(Width_Field, width);
    K::WDialogGetRadioButton(Solid_Radio, type);
    if (level >= 1 && level <= DS::Level_Count) pending[static_cast<size_t>(level - 1)] = {width, type};
  };
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog || m.win != Styles_Dialog) continue;
    if (itype == K::CloseRequest) break;
    if (itype != K::PushButton) continue;
    if (m.value1 == K::IDOK) {
      read_level();
    } else if (m.value1 == Finish_Button) {
      read_level();
      break;
    } else if (m.value1 == K::IDCANCEL) {
      break;
    }
  }
  K::WDialogUnload(Styles_Dialog);
  for (size_t i = 0; i < pending.size(); ++i) {
    DS::Level_Style& s = DS::Settings.levels[i];
    if (pending[i].width > 0 && pending[i].width != s.line_width) {
      s.line_width = pending[i].width;
      DS::State.settings_changed = true;
    }
    if (pending[i].type > 0 && pending[i].type != s.line_type) {
      s.line_type = pending[i].type;
      DS::State.settings_changed = true;
    }
  }
}

}  // namespace Densovue_Level_Styles
