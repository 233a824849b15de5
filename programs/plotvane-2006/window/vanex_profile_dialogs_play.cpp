#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_profile_dialogs.hpp"

namespace vanex_dialogs {

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace WC = vanex_window_calls;
namespace VP = vanex_preferences;
using FK = K::Field_Kind;
using vx::rt::trim;

constexpr int Button_Face = 0xF0F0F0;  // r + 256 g + 65536 b: a light grey
constexpr int Picture_Ink = 0x202020;

struct Player {
  int current = 1;
  int interval = 1000;
  bool playing = false;
  bool repeat = true;
  bool reverse = false;
  bool keep = false;
};

void hide_all() {
  W::Set_All_Profiles_Shown(false);
}

void show_current(const Player& p, bool opening) {
  const int c = p.current;
  K::WDialogSelect(Dialog_Play);
  K::WDialogPutProgressBar(Progress_Play, c);
  K::WDialogPutString(Text_Play_File, trim(P::Info(c).file_name.view()));
  K::WDialogPutString(Text_Play_Title, trim(P::Pattern(c).title.view()));
  const float t = P::Pattern(c).tsample;
  // A profile without a temperature leaves the former text: the last known temperature stays in view.
  if (t > 0.0001f) {
    const std::string text = vx::rt::sformat("(F8.2)", t) + (opening ? " K   " : " K    ") +
                             vx::rt::sformat("(F8.2)", t - 273.16f) + " C";
    K::WDialogPutString(Text_Play_Temperature, text.substr(0, 40));
  }
  WC::Plot_Current_Mode();
}

void set_playing(Player& p, bool on) {
  K::WDialogSelect(Dialog_Play);
  K::WDialogFieldState(Button_Play, on ? K::FieldDisabled : K::FieldEnabled);
  K::WDialogFieldState(Button_Step, on ? K::FieldDisabled : K::FieldEnabled);
  K::WMessageTimer(on ? p.interval : 0, Play_Timer);
  p.playing = on;
}

// One step forward or back; by_timer: the end of the list without repeat ends playing.
void advance(Player& p, bool by_timer) {
  const int n = P::Store().nperfiles;
  const int last = p.reverse ? 1 : n;
  if (p.current != last) {
    p.current += p.reverse ? -1 : 1;
  } else if (p.repeat) {
    hide_all();
    p.current = p.reverse ? n : 1;
  } else if (by_timer) {
    set_playing(p, false);
  }
  if (!p.keep) hide_all();
  W::Set_Profile_Shown(p.current, true);
  show_current(p, false);
}

// The five buttons' pictures, drawn into bitmaps and put on the buttons of the loaded dialog: a right-pointing
// triangle (play), two vertical bars (pause), a square (stop), footprints (one step) and the word "Exit".
void put_button_pictures() {
  const auto draw = [](int button, int width, int height, const auto& figure) {
    int bitmap = 0;
    K::WBitmapCreate(bitmap, width, height);
    if (bitmap == 0) return;
    K::IGrSelect(K::TargetBitmap, bitmap);
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrBackground(Button_Face);
    K::IGrAreaClear();
    K::IGrFillPattern(K::FillSolid);
    K::IGrColourN(Picture_Ink);
    figure();
    K::WDialogSelect(Dialog_Play);
    K::WDialogPutImage(button, bitmap);
    K::WBitmapDestroy(bitmap);  // the button keeps its own copy
  };
  draw(Button_Play, 24, 24, [] { K::IGrTriangle(0.3, 0.2, 0.3, 0.8, 0.8, 0.5); });
  draw(Button_Pause, 24, 24, [] {
    K::IGrRectangle(0.25, 0.2, 0.42, 0.8);
    K::IGrRectangle(0.58, 0.2, 0.75, 0.8);
  });
  draw(Button_Stop, 24, 24, [] { K::IGrRectangle(0.25, 0.25, 0.75, 0.75); });
  draw(Button_Step, 24, 24, [] {
    // Two soles, one a step ahead of the other, each with its toes.
    for (const auto& [x, y] : {std::pair{0.32, 0.33}, std::pair{0.68, 0.6}}) {
      K::IGrEllipse(x, y, 0.1, 1.6);
      for (int t = -1; t <= 1; ++t) K::IGrCircle(x + 0.07 * t, y + 0.25, 0.04);
    }
  });
  draw(Button_Play_Exit, 40, 20, [] {
    K::WGrTextFont(K::FontSans, K::TextBold, 0.2, 0.6);
    K::IGrCharJustify("C");
    K::WGrTextString(0.5, 0.2, "Exit");
  });
  K::IGrSelect(K::TargetWindow, 0);
}

}  // namespace

void Register_Play_Dialog() {
  K::WDialogRegister(Dialog_Play, [](K::Dialog_Spec& d) {
    d.caption = "Playing control";
    d.default_button = Button_Step;
    d.add(1001, FK::Group, "Controls");
    d.add(Button_Play, FK::PushButton, "Play");
    d.add(Button_Pause, FK::PushButton, "Pause");
    d.add(Button_Stop, FK::PushButton, "Stop");
    d.add(Button_Step, FK::PushButton, "Step");
    d.add(1014, FK::Label, "Speed");
    d.add(1011, FK::Label, "0.2 files/s");
    K::Field_Spec& t = d.add(Trackbar_Speed, FK::Trackbar);
    t.min = 2;
    t.max = 100;
    d.add(1012, FK::Label, "10 files/s");
    d.add(Check_Auto_Repeat, FK::CheckBox, "Auto repeat");
    d.add(Check_Reverse, FK::CheckBox, "Reverse");
    d.add(Check_Keep, FK::CheckBox, "Keep");
    K::Field_Spec& b = d.add(Progress_Play, FK::ProgressBar);
    b.min = 1;
    b.max = 2;
    d.add(1031, FK::Label, "Profile :").font(8, true);
    d.add(Text_Play_File, FK::Label, "");
    d.add(1010, FK::Label, "Title :").font(8, true);
    d.add(Text_Play_Title, FK::Label, "");
    d.add(1013, FK::Label, "Temperature :").font(8, true);
    d.add(Text_Play_Temperature, FK::Label, "").font(8, true);
    d.add(Button_Play_Exit, FK::PushButton, "Exit");
  });
}

void Play_Profiles() {
  if (P::Store().nperfiles < 1) return;
  const auto shown_before = W::State().Profile_Shown;
  const auto styles_before = VP::Preferences().profile_styles;
  auto styles = styles_before;
  for (int r = 2; r <= 12; ++r) styles(r) = styles(1);
  VP::Set_Profile_Styles(styles);
  K::WInfoError();
  K::WDialogLoad(Dialog_Play);
  if (K::WInfoError() != K::ErrNone) {
    VP::Set_Profile_Styles(styles_before);
    return;
  }
  put_button_pictures();
  K::WDialogRangeProgressBar(Progress_Play, 1, std::max(P::Store().nperfiles, 2));
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  K::WMessageEnable(K::FieldChanged, 1);
  Player p;
  hide_all();
  W::Set_Profile_Shown(1, true);
  K::WDialogPutTrackbar(Trackbar_Speed, 10);
  K::WDialogPutCheckBox(Check_Auto_Repeat, 1);
  K::WDialogPutCheckBox(Check_Reverse, 0);
  K::WDialogPutCheckBox(Check_Keep, 0);
  show_current(p, true);
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessage(kind, m);
    if (kind == K::TimerExpired) {
      if (m.value1 == Play_Timer && p.playing) advance(p, true);
      continue;
    }
    if (kind == K::Expose && !m.dialog && m.win == 0) {
      if (W::State().Main_Window_Bitmap != 0) {
        K::IGrSelect(K::TargetWindow, 0);
        K::WBitmapPut(W::State().Main_Window_Bitmap);
      }
      continue;
    }
    if (!m.dialog || m.win != Dialog_Play) continue;
    K::WDialogSelect(Dialog_Play);
    if (kind == K::FieldChanged) {
      int state = 0;
      switch (m.value1) {
        case Trackbar_Speed: {
          int speed = 10;
          K::WDialogGetTrackbar(Trackbar_Speed, speed);
          speed = std::clamp(speed, 2, 100);
          p.interval = 10000 / speed;
          if (p.playing) K::WMessageTimer(p.interval, Play_Timer);
          break;
        }
        case Check_Auto_Repeat: K::WDialogGetCheckBox(Check_Auto_Repeat, state); p.repeat = state != 0; break;
        case Check_Reverse: K::WDialogGetCheckBox(Check_Reverse, state); p.reverse = state != 0; break;
        case Check_Keep: K::WDialogGetCheckBox(Check_Keep, state); p.keep = state != 0; break;
        default: break;
      }
      continue;
    }
    const int button = kind == K::CloseRequest ? K::IDCANCEL : kind == K::PushButton ? m.value1 : 0;
    if (button == Button_Play_Exit || button == K::IDCANCEL) break;
    switch (button) {
      case Button_Play: set_playing(p, true); break;
      case Button_Pause: set_playing(p, false); break;
      case Button_Stop:
        set_playing(p, false);
        p.current = 1;
        if (!p.keep) hide_all();
        W::Set_Profile_Shown(1, true);
        show_current(p, false);
        break;
      case Button_Step: advance(p, false); break;
      default: break;
    }
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WMessageTimer(0, Play_Timer);
  K::WDialogUnload(Dialog_Play);
  W::Take_Profile_Shown(shown_before);
  VP::Set_Profile_Styles(styles_before);
}

}  // namespace vanex_dialogs
