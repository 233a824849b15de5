// The peak list saved as a free list and as the inputs of DICVOL06, ITO15, TREOR-90 and the propagation-vector search,
// through the kit's scripted dialogs, against golden files written by tools/plotvane_fixtures/make_peak_goldens.py.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_peak_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/vanex_prf_fixtures.hpp"
#include "support/program_run_support.hpp"
#include "vanex_satellite_file.hpp"
#include "vanex_test_support.hpp"

namespace {

using namespace vanex_test;
using namespace vanex_prf_fixtures;
namespace PF = vanex_peak_files;
namespace S = vanex_satellite_file;
namespace T = vx::kit::test;

void answer_file(const std::string& path) { T::answer({T::Answer_Kind::File, 1, {path}, 1, 0}); }

std::string golden(const std::string& name) {
  return read_file(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/peak_files/" + name);
}

// The generator's peaks: position 10 + 1.25 i, intensity 500 + 37.75 i, background 120 + 0.5 i.
void set_peaks(int n) {
  Vanex_Test_Access::shared().Peak_List = {};
  Vanex_Test_Access::shared().Peak_List.n = n;
  for (int i = 1; i <= n; ++i) {
    Vanex_Test_Access::shared().Peak_List.pos(i) = 10.0f + 1.25f * static_cast<float>(i);
    Vanex_Test_Access::shared().Peak_List.intensity(i) = 500.0f + 37.75f * static_cast<float>(i);
    Vanex_Test_Access::shared().Peak_List.background(i) = 120.0f + 0.5f * static_cast<float>(i);
  }
}

// The generator's first profile: /data/nio/nio_2k.dat, XYSIGMA, wavelength 2.4.
void fresh(int n_peaks, std::string_view title = "", std::string_view scat_var = "2theta", int peak_type = 1) {
  fresh_window();
  add_profile(scat_var, {10.0f, 20.0f, 30.0f}, 2.4f, 0.0f, "nio_2k.dat");
  Vanex_Test_Access::info(1).folder = "/data/nio";
  Vanex_Test_Access::pattern(1).instrument = "XYSIGMA";
  Vanex_Test_Access::pattern(1).title = title;
  Vanex_Test_Access::store().xspace = scat_var;
  Vanex_Test_Access::shared().Peak_Type = peak_type;
  set_peaks(n_peaks);
}

// The written file with its creation date (which must have the stamp's shape) replaced by the generator's STAMP.
std::string stamped(const std::string& path) {
  std::string text = read_file(path);
  static const std::regex stamp(R"(Plotvane-2006:[ \d]\d/[ \d]\d/\d{4} at [ \d]\d:[ \d]\d:[ \d]\d\n)");
  std::smatch m;
  if (std::regex_search(text, m, stamp)) text.replace(static_cast<size_t>(m.position(0)), m.length(0),
                                                      "Plotvane-2006:STAMP\n");
  return text;
}

struct Saved {
  bool failed = false;
  std::string message, file_out;
};
Saved save(std::string_view format) {
  Saved s;
  std::string message(500, ' '), file_out(1024, 'x');
  PF::Save_Peaks_File(format, s.failed, message, file_out);
  s.message = vx::rt::trim(message);
  s.file_out = vx::rt::trim(file_out);
  return s;
}

// Runs fill once the dialog is shown, then presses its button.
void answer_dialog(int dialog, std::function<void()> fill, int button = K::IDOK) {
  when_shown(dialog, [=]() {
    K::WDialogSelect(dialog);
    if (fill) fill();
    T::click_button(dialog, button);
  });
}

TEST(VanexPeakFiles, RefusedBeforeAnyDialog) {
  fresh(0);
  Saved s = save("DicvolFormat");
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.message, "No peaks has been selected");
  EXPECT_EQ(s.file_out, "");
  set_peaks(3);
  for (const char* word : {"dicvolFormat", "Free Format", "", "vecscan"}) {
    s = save(word);
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.message, "File format unknow!") << word;
  }
  EXPECT_EQ(T::unanswered(), 0);
}

struct Golden_Case {
  std::string file, word;
  int peaks, peak_type;
  std::string xspace, title;
  int dialog;
  std::function<void()> fill;
};

TEST(VanexPeakFiles, LayoutsMatchTheirGoldenFiles) {
  const std::string long_title = "NiO at 2 K, magnetic satellites of run 123456";
  const std::vector<Golden_Case> cases = {
      {"free_3_peaks.aps", "FreeFormat", 3, 1, "2theta", "", 0, nullptr},
      // 40 peaks, 20 lines used: N 20 and every peak written; the title cut to 30; Co doublets.
      {"dicvol_40_peaks_n20_type4_long_title.dic", "DicvolFormat", 40, 4, "2theta", long_title, PF::Dialog_Dicvol,
       [] {
         EXPECT_EQ(vx::kit::test::field_widget(PF::Dialog_Dicvol, PF::Field_Dicvol_Theta)->isEnabled(), false);
         K::WDialogPutInteger(PF::Field_Dicvol_Lines, 20);
       }},
      // 60 lines used of 40 peaks: N 40; a blank title; d-spacing preselected from the x-space.
      {"dicvol_40_peaks_n60_blank_title_dspace.dic", "DicvolFormat", 40, 1, "d-space", "", PF::Dialog_Dicvol,
       [] {
         K::WDialogPutInteger(PF::Field_Dicvol_Lines, 60);
         K::WDialogPutCheckBox(PF::Field_Dicvol_Cubic + 4, 1);
         K::WDialogPutInteger(PF::Field_Dicvol_Impurities, -3);
         K::WDialogPutCheckBox(PF::Field_Dicvol_Zero_Search, 1);
         K::WDialogPutCheckBox(PF::Field_Dicvol_06, 1);
       }},
      {"ito_type4.ito", "ItoFormat", 5, 4, "2theta", "NiO ITO", PF::Dialog_Ito, nullptr},
      {"ito_wave_0005_blank_title.ito", "ItoFormat", 5, 4, "2theta", "", PF::Dialog_Ito,
       [] {
         K::WDialogPutReal(PF::Field_Ito_Wave, 0.0005f);
         K::WDialogPutReal(PF::Field_Ito_Zero, 0.02f);
       }},
      {"treor_type4.inp", "TreorFormat", 5, 4, "2theta", "NiO TREOR", PF::Dialog_Treor, nullptr},
      {"treor_no_mono_cem0_no_merit.inp", "TreorFormat", 5, 1, "2theta", "", PF::Dialog_Treor,
       [] {
         K::WDialogPutRadioButton(PF::Field_Treor_D);
         K::WDialogPutReal(PF::Field_Treor_Cem, 0.0f);
         K::WDialogPutReal(PF::Field_Treor_Vol, 800.0f);
         K::WDialogPutReal(PF::Field_Treor_Mono, 0.0f);
         K::WDialogPutReal(PF::Field_Treor_Merit, 0.0f);
       }},
      {"vecscan_2theta_5_peaks.sat", "vecscanFormat", 5, 1, "2theta",
       "NiO 2K  CELL: 4.1770 4.1770 4.1770 90 90 90 SPGR: F m -3 m", S::Dialog_Satellite, nullptr},
  };
  const std::string dir = scratch_folder("peak_goldens");
  const std::filesystem::path here = std::filesystem::current_path();
  for (const Golden_Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::current_path(here);
    fresh(c.peaks, c.title, c.xspace, c.peak_type);
    // The profile itself stays in 2theta: the wavelength lines do not depend on the window's x-space.
    Vanex_Test_Access::pattern(1).scat_var = "2theta";
    if (c.dialog != 0) answer_dialog(c.dialog, c.fill);
    const std::string path = dir + "/" + c.file;
    answer_file(path);
    const Saved s = save(c.word);
    EXPECT_FALSE(s.failed) << s.message;
    EXPECT_EQ(s.message, path);
    EXPECT_EQ(s.file_out, c.word == "FreeFormat" ? "" : path);
    EXPECT_EQ(stamped(path), golden(c.file));
    EXPECT_EQ(T::unanswered(), 0);
    // The save dialogs of ITO15 and TREOR-90 leave the current folder; the others make the file's folder current.
    const bool stays = c.word == "ItoFormat" || c.word == "TreorFormat";
    EXPECT_EQ(std::filesystem::current_path(), stays ? here : std::filesystem::path(dir));
  }
  std::filesystem::current_path(here);
}

TEST(VanexPeakFiles, DefaultNamesAndSaveDialogs) {
  struct Case {
    std::string word, file_name;
    int dialog;
    std::string name, title;
    std::vector<std::string> filters;
  };
  const std::vector<Case> cases = {
      {"FreeFormat", "nio_2k.dat", 0, "peak.aps", "Save Peaks Data File", T::qt_filters("Peaks data file (*.*)|*.*|")},
      {"DicvolFormat", "nio_2k.dat", PF::Dialog_Dicvol, "nio_2k.dic", "DicVol06 Data File",
       T::qt_filters("DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|")},
      {"ItoFormat", "run.2k.xy", PF::Dialog_Ito, "run.2k.ito", "Ito15 Data File",
       T::qt_filters("Ito 15 data file (*.ito)|*.ito|")},
      {"TreorFormat", "noextension", PF::Dialog_Treor, "noextension.inp", "Treor90 Data File",
       T::qt_filters("Treor90 data file (*.inp)|*.inp|")},
      {"vecscanFormat", "nio_2k.dat", S::Dialog_Satellite, "vecscan.sat", "Save Satellites Data File",
       T::qt_filters("vecscan data file (*.sat)|*.sat|")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    fresh(3);
    Vanex_Test_Access::info(1).file_name = c.file_name;
    if (c.dialog != 0) answer_dialog(c.dialog, nullptr);
    const Saved s = save(c.word);  // the file dialog is not answered: cancelled
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.message, "Cancelled");
    EXPECT_EQ(s.file_out, "");
    EXPECT_EQ(T::last_file_dialog().name, c.name);
    EXPECT_EQ(T::last_file_dialog().title, c.title);
    EXPECT_EQ(T::last_file_dialog().filters, c.filters);
    EXPECT_TRUE(T::last_file_dialog().save);
  }
  EXPECT_EQ(PF::Replace_Extension("a.b.c", ".dic"), "a.b.dic");
  EXPECT_EQ(PF::Replace_Extension("plain", ".ito"), "plain.ito");
}

TEST(VanexPeakFiles, CancelOverwriteAndWriteFailures) {
  const std::string dir = scratch_folder("peak_refusals");
  const std::string file = dir + "/old.dic";
  write_lines(file, {"kept"});
  for (const int dialog : {PF::Dialog_Dicvol, PF::Dialog_Ito, PF::Dialog_Treor, S::Dialog_Satellite}) {
    fresh(3);
    answer_dialog(dialog, nullptr, K::IDCANCEL);
    const std::string word = dialog == PF::Dialog_Dicvol ? "DicvolFormat"
                             : dialog == PF::Dialog_Ito  ? "ItoFormat"
                             : dialog == PF::Dialog_Treor ? "TreorFormat"
                                                          : "vecscanFormat";
    answer_file(file);  // never reached: the file dialog does not come
    Saved s = save(word);
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.message, "Cancelled") << word;
    EXPECT_EQ(T::unanswered(), 0);
    T::reset();
  }
  // No to the overwrite question: the old file as it was.
  fresh(3);
  answer_dialog(PF::Dialog_Dicvol, nullptr);
  answer_file(file);
  T::answer_box(2);
  Saved s = save("DicvolFormat");
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.message, "Cancelled");
  EXPECT_EQ(read_file(file), "kept\n");
  EXPECT_EQ(T::last_box().title, "Over Write this file?");
  EXPECT_EQ(T::last_box().text, "The file exist,\nDo you want overwrite it?");
  EXPECT_EQ(T::last_box().icon, K::QuestionIcon);
  EXPECT_EQ(T::last_box().default_button, "No");

  // A folder that does not exist, and a disk that is full once the file is open (the satellite dialog would give
  // the device name an extension).
  for (const std::string& target : {dir + "/no/such/p.aps", std::string("/dev/full")}) {
    for (const char* word : {"FreeFormat", "vecscanFormat"}) {
      if (target == "/dev/full" && std::string(word) != "FreeFormat") continue;
      fresh(3);
      if (std::string(word) == "vecscanFormat") answer_dialog(S::Dialog_Satellite, nullptr);
      answer_file(target);
      if (target == "/dev/full") T::answer_box(1);
      s = save(word);
      EXPECT_TRUE(s.failed);
      EXPECT_EQ(s.message, std::string(word) == "FreeFormat" ? "Unable to write peaks data file!"
                                                             : "Unable to write Satellites data file!")
          << target;
      EXPECT_EQ(s.file_out, "");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/no"));
}

// Peak type 4: the dialogs open with the Co wavelengths (1.78892 for DICVOL06 and TREOR-90, 1.79278 for ITO15).
TEST(VanexPeakFiles, DialogsOpenWithThePeakTypesWavelength) {
  const std::string dir = scratch_folder("peak_waves");
  const std::pair<std::string, std::pair<int, int>> cases[] = {
      {"DicvolFormat", {PF::Dialog_Dicvol, PF::Field_Dicvol_Wave}},
      {"ItoFormat", {PF::Dialog_Ito, PF::Field_Ito_Wave}},
      {"TreorFormat", {PF::Dialog_Treor, PF::Field_Treor_Wave}}};
  for (const auto& [word, where] : cases) {
    fresh(2, "", "2theta", 4);
    float shown = 0.0f;
    const auto [dialog, field] = where;
    answer_dialog(dialog, [&shown, field = field] { K::WDialogGetReal(field, shown); }, K::IDCANCEL);
    save(word);
    EXPECT_EQ(shown, word == "ItoFormat" ? 1.79278f : 1.78892f) << word;
  }
}

// ---- the satellite file ----

// The dialog shows the pre-filled texts and gives back what the user changed, output choice and check box included.
TEST(VanexSatelliteFile, DialogTextsGoIntoTheFile) {
  fresh(2, "Ho2Ti2O7 CELL: 10.1 10.1 10.1 90 90 90 SPGR: F d -3 m", "2theta");
  std::string shown_cell, shown_lattice;
  answer_dialog(S::Dialog_Satellite, [&] {
    vx::rt::Text<80> t;
    K::WDialogGetString(S::Field_Sat_Cell, t);
    shown_cell = t.trimmed();
    K::WDialogGetString(S::Field_Sat_Lattice, t);
    shown_lattice = t.trimmed();
    K::WDialogPutString(S::Field_Sat_K_Div, "50 50 50");
    K::WDialogPutString(S::Field_Sat_Tolerance, "0.5");
    K::WDialogPutRadioButton(S::Field_Sat_None);
    K::WDialogPutCheckBox(S::Field_Sat_Commensurate, 1);
  });
  const std::string dir = scratch_folder("sat_dialog");
  answer_file(dir + "/ho.sat");
  const Saved s = save("vecscanFormat");
  ASSERT_FALSE(s.failed) << s.message;
  EXPECT_EQ(shown_cell, " 10.1 10.1 10.1 90 90 90");
  EXPECT_EQ(shown_lattice, " F d -3 m");
  const std::string text = stamped(dir + "/ho.sat");
  EXPECT_NE(text.find("\nTITLE Ho2Ti2O7\nSPGR     F d -3 m\nCELL     10.1 10.1 10.1 90 90 90\nNO-OUTPUT\n"
                      "K_COMMENSURATE\nCWTOL        2.40000  0.5\nK_RANGE    0.0  0.5    0.0  0.5    0.0  0.5\n"
                      "K_DIV   50 50 50\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(T::last_file_dialog().name, "vecscan.sat");
}

#ifdef VX_VECSCAN_PATH
// NiO's satellites (k = 1/2 1/2 1/2 from cctbx's metric, lambda 2.4), saved with the dialog as it opens, are read by
// the propagation-vector search, which finds that k.
TEST(VanexSatelliteFile, TheSearchFindsNickelOxidesVector) {
  fresh(0, "NiO 2K CELL: 4.175 4.175 4.175 90 90 90 SPGR: F", "2theta");
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/peak_files/nio_satellites_2k4.txt");
  float x = 0.0f, y = 0.0f, b = 0.0f;
  while (in >> x >> y >> b) {
    ++Vanex_Test_Access::shared().Peak_List.n;
    Vanex_Test_Access::shared().Peak_List.pos(Vanex_Test_Access::shared().Peak_List.n) = x;
    Vanex_Test_Access::shared().Peak_List.intensity(Vanex_Test_Access::shared().Peak_List.n) = y;
    Vanex_Test_Access::shared().Peak_List.background(Vanex_Test_Access::shared().Peak_List.n) = b;
  }
  ASSERT_EQ(W::State().Peak_List.n, 5);
  answer_dialog(S::Dialog_Satellite, nullptr);
  // The save makes the file's folder the current one: the case goes back before the folder is removed.
  const std::filesystem::path here = std::filesystem::current_path();
  const std::filesystem::path dir = vxtest::program::Work("vanex_sat", "nio");
  answer_file((dir / "nio.sat").string());
  const Saved s = save("vecscanFormat");
  ASSERT_FALSE(s.failed) << s.message;
  const vxtest::program::Outcome r = vxtest::program::Start(VX_VECSCAN_PATH, dir, "nio.sat", "\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(vxtest::program::Has(r.screen, "special kvector ks =(  0.5000  0.5000  0.5000)")) << r.screen;
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
