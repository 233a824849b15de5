// The 2-D detector viewer's runs: the detector of an instrument, the pixel axes, the read of a range of runs, the
// strongest count, the run's information in the numor panel and the typed UB matrix.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;
namespace M = ORVL_GUI_Messages;
namespace IR = ORVL_Instrument_Runs;
namespace SG = ORVL_SXtal_Geometry;
namespace W = vanex_shared_state;

namespace {

// The comparison is exact and case-sensitive once outer blanks are gone, which is why callers list
// each accepted spelling.
bool named(std::string_view name, std::initializer_list<std::string_view> list) {
  const std::string t = vx::rt::trim(name);
  return std::find(list.begin(), list.end(), t) != list.end();
}

// Changes only the panel record. The window shows it when Put_Panel next copies the record to the
// dialog, so code using put and enable need not select a dialog first.
void put(int field, std::string text) { Mode2D_Access::Values().Panel.text[field] = std::move(text); }
void enable(std::initializer_list<int> fields, bool on) {
  for (int f : fields) Mode2D_Access::Values().Panel.enabled[f] = on;
}

// The nearest integer of a value read from a run file, kept within what the panel's fields show.
int nearest(float v) { return std::isfinite(v) ? vx::rt::nint(std::clamp(v, -999.0f, 9999.0f)) : 0; }

// The module's error shown once and cleared, as the viewer does with every message of the run library.
void show_run_error() {
  // The flag is cleared after the message, so the next test of Instrm_Error speaks only for the
  // call made after this one.
  M::Show_Info_Message(IR::Instrm_Error_Message.trimmed());
  IR::Reset_Instrm_Error();
}

}  // namespace

// Gives the detector constants that Show_Run_Information hands to the geometry module when no
// instrument file is in use. Names other than the two listed get the default values of
// Detector_Row.
Detector_Row Detector_Geometry_Row(std::string_view instrument) {
  if (named(instrument, {"t4new", "T4NEW", "T4new"})) return Detector_Row{488.0f, 1.0f, 1.0f, 128, 128, 2};
  if (named(instrument, {"m84", "M84"})) return Detector_Row{760.0f, 2.5f, 1.56f, 640, 256, 3};
  return Detector_Row{};
}

std::string Reader_Instrument(std::string_view instrument) {
  // The reader is chosen by the name's first four letters, which "T4new" would make an unknown instrument.
  if (named(instrument, {"t4new", "T4NEW", "T4new"})) return "T4";
  return vx::rt::trim(instrument);
}

// Sizes the axes and the image from the current pixel counts. It must run after each change of
// instrument, since the readers and drawing code rely on Pixels_Per_Frame and on arrays of
// matching size.
void Setup_Pixel_Axes() {
  Mode2D_State& s = Mode2D_Access::Values();
  // The loaded instrument file wins over whatever was chosen from the list, including the name and
  // the known flag.
  if (s.Use_Instrument_File) {
    s.Npix_X = IR::Current_Instrm.horiz_pixels;
    s.Npix_Y = IR::Current_Instrm.vert_pixels;
    s.Instrument_Name = IR::Current_Instrm.name;
    s.Instrument_Known = true;
  }
  // Zero if either count is missing, which makes Read_Runs refuse to read and makes this function
  // return before allocating anything.
  s.Pixels_Per_Frame = s.Npix_X > 0 && s.Npix_Y > 0 ? s.Npix_X * s.Npix_Y : 0;
  s.Image_Limits = {1.0f, static_cast<float>(s.Npix_X), 1.0f, static_cast<float>(s.Npix_Y)};
  if (s.Pixels_Per_Frame <= 0) return;
  s.Pixel_X.allocate(s.Npix_X);
  s.Pixel_Y.allocate(s.Npix_Y);
  // Axis values are the pixel numbers themselves, counted from 1 like the indices: the last value
  // on a 640-pixel axis is 640.
  for (int i = 1; i <= s.Npix_X; ++i) s.Pixel_X(i) = static_cast<float>(i);
  for (int j = 1; j <= s.Npix_Y; ++j) s.Pixel_Y(j) = static_cast<float>(j);
  s.Frame_Image.allocate(s.Npix_X, s.Npix_Y);
}

// Looks a numor up and, when it is found, also moves the viewer to frame 1 of that run and sets
// the frame limits. A caller that wants another frame must set it after this call. When nothing
// matches it returns 0 and changes nothing.
int Find_Run_Index(int numor) {
  Mode2D_State& s = Mode2D_Access::Values();
  // After a read that broke off, Numor_Count is smaller than the allocated list. The smaller of
  // the two keeps the search to the runs read whole.
  const int n = std::min(s.Numor_Count, s.Run_List.size());
  for (int i = 1; i <= n; ++i) {
    if (s.Run_List(i).numor != numor) continue;
    s.Panel.frame_min = 1;
    s.Panel.frame_max = s.Run_List(i).nb_frames;
    s.Current_Frame = 1;
    s.Frame_Count = s.Run_List(i).nb_frames;
    return i;
  }
  return 0;
}

// Finds the highest count over all frames; pixel is the position within the frame's single row of
// counts. A run without counts gives frame 1 and pixel 1.
void Strongest_Count(const IR::SXtal_Numor& run, int& frame, int& pixel) {
  frame = 1;
  pixel = 1;
  // Starting below every finite number lets the first finite count win even if it is zero or
  // negative. The strict comparison keeps the earliest frame and pixel among equal counts: with 5,
  // 9, 9 the second is returned.
  float best = -std::numeric_limits<float>::infinity();
  // Takes the smaller of the declared and the stored number of frames, so a run that declares more
  // than it holds is not read past its end.
  const int frames = std::min(run.nb_frames, run.counts.allocated() ? run.counts.extent(2) : 0);
  const int pixels = run.counts.allocated() ? run.counts.extent(1) : 0;
  for (int f = 1; f <= frames; ++f)
    for (int p = 1; p <= pixels; ++p)
      if (run.counts(p, f) > best) {
        best = run.counts(p, f);
        frame = f;
        pixel = p;
      }
}

// Brings the frame buttons, number and angles in line with Current_Frame. On frame 1 of 30 the
// backward pair is off and the forward pair on. For the scan curve and the projection it leaves
// the controls as their own code set them.
void Show_Frame_Controls() {
  const Mode2D_State& s = State();
  if (s.Plot_Mode == 1 || s.Projection_Mode) return;
  const bool back = s.Current_Frame > 1, forward = s.Current_Frame < s.Frame_Count;
  enable({Button_First_Frame, Button_Previous_Frame}, back);
  enable({Button_Next_Frame, Button_Last_Frame}, forward);
  put(Field_Frame, std::to_string(s.Current_Frame));
  // A grid plane in reciprocal space is no measured frame and has no angles of its own, so the
  // line is written only in detector space.
  if (!s.Reciprocal_Mode && s.Current_Index >= 1 && s.Current_Index <= s.Run_List.size())
    put(Field_Angles, Angles_Line(s.Run_List(s.Current_Index), s.Current_Frame));
}

std::string Angles_Line(const IR::SXtal_Numor& run, int frame) {
  float phi = 0.0f, chi = 0.0f, omega = 0.0f, gamma = 0.0f;
  // The geometry call returns phi, chi, omega, gamma, but the line prints gamma, omega, chi, phi.
  // Each takes 12 columns with four decimals.
  ORVL_SXtal_Geometry::Frame_Angles(run, frame, phi, chi, omega, gamma);
  return vx::rt::sformat("(4f12.4)", gamma, omega, chi, phi);
}

// Fills the panel's run fields, then sets orientation and detector geometry for the current run.
// It has to run again whenever the run or the UB matrix changes, because later hkl values rest on
// what is set here.
void Show_Run_Information() {
  const Mode2D_State& s = State();
  if (s.Current_Index < 1 || s.Current_Index > s.Run_List.size()) return;
  const IR::SXtal_Numor& run = s.Run_List(s.Current_Index);
  put(Field_Header, run.header.trimmed());
  put(Field_Title, run.title.trimmed());
  // A Q-scan shows its start and end with one decimal, since they may lie between reflections.
  // Other scans show one hkl rounded to whole numbers.
  if (run.scan_type.trimmed() == "q-scan") {
    put(Field_Reflection, vx::rt::sformat("(a,3f5.1,a,3f5.1,a)", " => Q-scan: (", run.hmin(1), run.hmin(2), run.hmin(3),
                                          ") --> (", run.hmax(1), run.hmax(2), run.hmax(3), ")"));
  } else {
    put(Field_Reflection, vx::rt::sformat("(a,3i4,a)", " ===> hkl: (", nearest(run.hmin(1)), nearest(run.hmin(2)),
                                          nearest(run.hmin(3)), ")"));
  }
  if (s.Reciprocal_Mode) {
    // Here the field holds the number of grid planes instead of the frames of the run.
    put(Field_Frames, std::to_string(s.Frame_Count));
  } else {
    put(Field_Angles, Angles_Line(run, s.Current_Frame));
    put(Field_Frames, std::to_string(run.nb_frames));
    put(Field_Wavelength, vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(f10.5)", run.wavelength))));
    put(Field_Scan_Type, run.scan_type.trimmed());
  }
  // Without a known instrument the orientation and geometry set earlier are left untouched.
  if (!s.Instrument_Known) return;
  // A matrix typed by the user takes precedence over the one stored in the run, and does so for
  // each run shown afterwards.
  IR::Update_Instrument_UB(run.wavelength, s.User_UB_Set ? s.User_UB : run.ub);
  // A singular matrix leaves the former orientation in place; the user is told so that no hkl is trusted blindly.
  if (IR::Instrm_Error) show_run_error();
  if (s.Use_Instrument_File) {
    SG::Set_Detector_Geometry();
  } else {
    const Detector_Row g = Detector_Geometry_Row(s.Instrument_Name.view());
    SG::Set_Detector_Geometry(g.distance, g.pitch_h, g.pitch_v, g.pixels_h, g.pixels_v, g.type);
  }
}

// Reads the files of the folder whose numors lie in the chosen range, stops at the first broken
// one, then shows the first run at its strongest frame. Scan_Data_Directory must have filled the
// file lists before.
void Read_Runs() {
  Mode2D_State& s = Mode2D_Access::Values();
  K::WCursorShape(K::CursorBusy);
  // Lowered before any reading and raised again near the end only when no file failed.
  W::Set_Detector_Data_Loaded(false);
  // A refused read changes nothing: the runs of an earlier read, their count and the panel stay as they were.
  const char* refusal = s.Numor_Last < s.Numor_First           ? "No Numors for allocating are present!!!"
                        : s.Pixels_Per_Frame < 1               ? "Pixels by Frame is zero!!!"
                        : s.Instrument_Name.trimmed() == "H6R" ? "H6R runs cannot be shown in the 2-D viewer"
                                                               : nullptr;
  if (refusal) {
    M::Show_Info_Message(refusal);
    K::WCursorShape(K::CursorArrow);
    return;
  }
  // The list holds the runs the folder has in the range, never more: a range of two thousand million numbers asks
  // for as many records only when as many files are there.
  const int files = std::min({s.Dir_File_Count, s.Dir_Files.size(), s.Dir_Numors.size()});
  // The test for a positive numor shuts out the -1 that marks file names which are no number.
  const auto in_range = [&s](int numor) { return numor > 0 && numor >= s.Numor_First && numor <= s.Numor_Last; };
  int found = 0;
  for (int j = 1; j <= files; ++j)
    if (in_range(s.Dir_Numors(j))) ++found;
  // The width of the range is worked out in 64 bits because 0 to 2147483647 spans one more than an
  // int can hold. A range of 100 to 199 with 7 matching files allocates 7 records; with none it
  // still allocates one.
  s.Numor_Count = static_cast<int>(
      std::min<long long>(static_cast<long long>(s.Numor_Last) - s.Numor_First + 1, std::max(found, 1)));
  IR::Allocate_SXtal_Numors(s.Numor_Count, 0, 0, 0, s.Run_List);
  s.Panel.progress_max = s.Numor_Count;
  s.Panel.progress = 0;
  Register_Mode2D_Dialogs();
  K::WDialogLoad(Dialog_Read_Progress);
  K::WDialogRangeProgressBar(Field_Read_Progress, 1, std::max(s.Numor_Count, 1));
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  const std::string folder = IR::Instrument_Directory.trimmed();
  const std::string reader = Reader_Instrument(s.Instrument_Name.view());
  int k = 0;
  bool failed = false;
  // Runs are stored in the order of the folder listing, not sorted by numor. The limit on k stops
  // the loop once the allocated records are used up.
  for (int j = 1; j <= files && k < s.Numor_Count; ++j) {
    const int numor = s.Dir_Numors(j);
    if (!in_range(numor)) continue;
    ++k;
    IR::SXtal_Numor& run = s.Run_List(k);
    // Folder and file name are joined as they are, so the folder text has to end with its own
    // separator.
    IR::Read_SXtal_Numor(folder + s.Dir_Files(j).trimmed(), reader, run);
    s.Panel.progress = k;
    K::WDialogSelect(Dialog_Read_Progress);
    K::WDialogPutProgressBar(Field_Read_Progress, k);
    if (!IR::Instrm_Error) {
      // Every image and grid reads Pixels_Per_Frame counts of each frame: a run that holds fewer is refused here.
      const bool whole = run.counts.allocated() && run.nb_frames >= 1 && run.counts.extent(1) >= s.Pixels_Per_Frame &&
                         run.counts.extent(2) >= run.nb_frames;
      // A short run is turned into an ordinary library error, so it takes the same path below as a
      // file that could not be read.
      if (!whole) {
        IR::Instrm_Error = true;
        IR::Instrm_Error_Message = "Numor " + std::to_string(numor) + " holds fewer counts than frames x pixels";
      }
    }
    if (IR::Instrm_Error) {
      show_run_error();
      failed = true;
      break;
    }
  }
  K::WDialogUnload(Dialog_Read_Progress);
  // The panel is the current dialog again when the window has it loaded.
  K::WDialogSelect(Dialog_Numor_Panel);
  K::WInfoError();
  // The runs read whole stay; a broken one is never shown.
  s.Numor_Count = failed ? k - 1 : k;
  if (!failed) s.Runs_Loaded = true;
  // With no file in the range this becomes 0, the lookup below also gives 0, and the function ends
  // without drawing.
  s.Current_Numor = s.Numor_Count >= 1 ? s.Run_List(1).numor : 0;
  s.Panel.numor_min = s.Numor_First;
  s.Panel.numor_max = s.Numor_Last;
  if (!failed) W::Set_Detector_Data_Loaded(true);
  K::WCursorShape(K::CursorArrow);
  if (failed) return;
  s.Panel.indicator = Indicator_Green;
  enable(
      {Button_First_Numor, Button_Previous_Numor, Button_Next_Numor, Button_Last_Numor, Field_Numor, Button_First_Frame,
       Button_Previous_Frame, Button_Next_Frame, Button_Last_Frame, Button_Strongest_Frame, Field_Frame, Field_Header,
       Field_Title, Field_Reflection, Field_Angles, Field_Frames, Field_Wavelength, Field_Scan_Type},
      true);
  s.Current_Index = Find_Run_Index(s.Current_Numor);
  if (s.Current_Index == 0) return;
  // Only a request: Put_Panel attaches the toolbar when it next copies the record to the window.
  s.Panel.toolbar_attached = true;
  int pixel = 1;
  // Must follow Find_Run_Index, which has just put Current_Frame back to 1; this call replaces
  // that with the strongest frame.
  Strongest_Count(s.Run_List(s.Current_Index), s.Current_Frame, pixel);
  put(Field_Numor, std::to_string(s.Current_Numor));
  enable({Button_First_Numor, Button_Previous_Numor}, false);
  put(Field_Frame, std::to_string(s.Current_Frame));
  enable({Button_First_Frame, Button_Previous_Frame}, false);
  enable({List_Space, Button_Projection, Button_Read_UB}, true);
  for (int t : {Tool_Contour, Tool_Linear, Tool_Rectangle}) s.Panel.tool_on[t] = true;
  for (int t : Tools_Off_After_Read) s.Panel.tool_on[t] = false;
  // Comes before the redraw because it also sets the orientation and detector geometry of the run
  // about to be drawn.
  Show_Run_Information();
  Redraw_2D_Views();
}

// Splits the text at its first and last separator and reads three numbers from each part. In "1 0
// 0\n0 1 0\n0 0 1" the breaks are at 5 and 11, so the middle row is the five characters from 6.
// Text after the last separator is the third row, so a separator at the very end would leave that
// row empty.
bool Parse_UB_Text(std::string_view text, std::string_view separator, vx::rt::M3<float>& ub) {
  const size_t first = text.find(separator), last = text.rfind(separator);
  if (first == std::string_view::npos) return false;
  const std::string_view rows[3] = {
      text.substr(0, first),
      first == last ? std::string_view{} : text.substr(first + separator.size(), last - first - separator.size()),
      text.substr(last + separator.size())};
  // Rows go into a copy, and ub is replaced only once all three have been read. A mistake in the
  // third row leaves the caller's matrix whole.
  vx::rt::M3<float> m = ub;
  for (int i = 1; i <= 3; ++i) {
    float a = 0, b = 0, c = 0;
    // A row is read as one record: three numbers, and none left for the next row to lose.
    if (vx::rt::read_list_from(rows[i - 1], a, b, c).code != 0) return false;
    m(i, 1) = a;
    m(i, 2) = b;
    m(i, 3) = c;
  }
  ub = m;
  return true;
}

void Register_Mode2D_Dialogs() {
  using FK = K::Field_Kind;
  // Called before each use of these dialogs as well as at start-up, so the registration has to
  // bear being repeated.
  K::WDialogRegister(Dialog_Read_Progress, [](K::Dialog_Spec& d) {
    d.caption = "Reading Numors...";
    d.add(Field_Read_Progress, FK::ProgressBar, "");
    d.add(1001, FK::Label, "0%");
    d.add(1002, FK::Label, "50%");
    d.add(1003, FK::Label, "100%");
  });
  K::WDialogRegister(Dialog_Read_UB, [](K::Dialog_Spec& d) {
    d.caption = "Reading UB-Matrix";
    d.add(1001, FK::Label, "Busing-Levy UB-matrix (you may paste the matrix from an editor)");
    d.add(1002, FK::Label,
          "The components of a*, b* and c* with respect to Cartesian axes are the columns of the matrix");
    K::Field_Spec& t = d.add(Field_UB_Text, FK::MultiText, "");
    t.font_points = 12;
    t.bold = true;
    // Equal character widths keep the three columns of the matrix lined up.
    t.fixed_pitch = true;
    d.add(K::IDOK, FK::PushButton, "OK");
    d.add(K::IDCANCEL, FK::PushButton, "Cancel");
    d.default_button = K::IDOK;
  });
}

// Shows the matrix in use for editing and waits in a message loop of its own until OK, Cancel or
// the close box. An accepted matrix is picked up when Show_Run_Information next runs.
void Read_UB_Dialog() {
  Mode2D_State& s = Mode2D_Access::Values();
  // The same line break must serve for writing the text and for splitting it again in
  // Parse_UB_Text, or the rows would not be found.
  const std::string sep = vanex_configuration::State().OS_Tag.trimmed() == "WIND" ? "\r\n" : "\n";
  Register_Mode2D_Dialogs();
  K::WDialogLoad(Dialog_Read_UB);
  const bool have_run = s.Runs_Loaded && s.Current_Index >= 1 && s.Current_Index <= s.Run_List.size();
  if (s.User_UB_Set || have_run) {
    // The matrix the user gave earlier is offered again in preference to that of the current run.
    const vx::rt::M3<float>& m = s.User_UB_Set ? s.User_UB : s.Run_List(s.Current_Index).ub;
    std::string text;
    for (int i = 1; i <= 3; ++i) {
      if (i > 1) text += sep;
      // Each row is three columns of 10 characters, so the whole text with its breaks is below 100
      // characters and well within the 256 read back.
      text += vx::rt::sformat("(3f10.6)", m(i, 1), m(i, 2), m(i, 3));
    }
    K::WDialogPutString(Field_UB_Text, text);
  }
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  bool ok = false;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    // Messages for other windows are taken from the queue and dropped while this dialog is open.
    if (!m.dialog || m.win != Dialog_Read_UB) continue;
    if (itype == K::CloseRequest || (itype == K::PushButton && m.value1 == K::IDCANCEL)) break;
    if (itype == K::PushButton && m.value1 == K::IDOK) {
      ok = true;
      break;
    }
  }
  if (ok) {
    K::WDialogSelect(Dialog_Read_UB);
    vx::rt::Text<256> text;
    K::WDialogGetString(Field_UB_Text, text);
    // On failure User_UB and User_UB_Set keep their former values, so an earlier typed matrix
    // stays in force.
    if (Parse_UB_Text(text.trimmed(), sep, s.User_UB))
      s.User_UB_Set = true;
    else
      M::Show_Info_Message(" Error reading the UB-Matrix");
  }
  // The dialog is unloaded only after its text has been fetched.
  K::WDialogUnload(Dialog_Read_UB);
  // The panel is the current dialog again when the window has it loaded.
  K::WDialogSelect(Dialog_Numor_Panel);
  K::WInfoError();
}

}  // namespace vanex_mode2d
