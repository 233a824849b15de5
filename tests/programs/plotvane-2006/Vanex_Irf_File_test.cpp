// The resolution-file reader: the title's ireso, every keyword with its columns and flags, the number lines, limits,
// malformed lines and the two failures.
#include "core/vanex_irf_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "vanex_files_test_support.hpp"

namespace {

using namespace vanex_files_test;
namespace I = vanex_irf_file;

// The text goes to inst.irf in the scratch folder, and the result code comes back; the record
// itself is then read through I::IRF(). err starts at -1, so a reader that never set it could not
// pass for a success. The message is dropped here, so a test that checks it calls the reader
// directly.
int read(const Scratch& s, const std::string& text) {
  int err = -1;
  std::string message;
  I::Read_IRF_File(s.put("inst.irf", text), err, message);
  return err;
}

// One file carries each keyword but TOFRG, then number lines of several lengths. Most vectors are
// checked at one telling column, often the last, which shows that the whole line was taken in.
TEST(VanexIrfFile, KeywordsColumnsAndFlags) {
  fresh_window();
  Scratch s;
  // The first line is the title and also carries ireso. It has to come first because ireso decides
  // how many values D2TOF needs: with 6 both are read, with 5 only the first.
  const std::string text =
      "D2B instrument ireso 6\n"
      "! comment\n"
      "# comment\n"
      "\n"
      "JOBT neutrons\n"
      "PROF 7 0.1 0.2 0.3\n"
      "THRG 10.0 0.05 150.0\n"
      "WAVE 1.594 1.594 0.0\n"
      "GEOM SYNC 0.23\n"
      "CTHM 0.91\n"
      "RKK 0.5\n"
      "ASYM 0.01 0.02\n"
      "D2TOF 7500.0 -2.1\n"
      "TWOTH 145.0\n"
      "SIGMA 1.0 2.0 3.0\n"
      "GAMMA 4.0 5.0 6.0\n"
      "D2TOT 1 2 3 4\n"
      "ALFBE 5 6 7 8\n"
      "ALFBT 9 10 11 12\n"
      "2.0 0.01 0.02\n"
      "1 2 3 4 5 6\n"
      "1 2 3 4 5\n"
      "1 2\n"
      "1 2 3 4\n"
      "1 2 3 4 5 6 7\n"
      "17\n";
  EXPECT_EQ(read(s, text), 0);
  const I::IRF_Record& r = I::IRF();
  EXPECT_EQ(r.title.trimmed(), "D2B instrument ireso 6");
  EXPECT_EQ(r.ireso, 6);
  // The word after JOBT becomes a code: neutrons gives 3 here, and the table in EdgeCases covers
  // XR as 1, XRC as 2, TOF as 5 and TOFC as 6.
  EXPECT_EQ(r.job, 3);
  EXPECT_EQ(r.profile, 7);
  EXPECT_FLOAT_EQ(r.prof(3), 0.3f);
  EXPECT_FLOAT_EQ(r.range(3), 150.0f);
  EXPECT_FLOAT_EQ(r.wave(1), 1.594f);
  // SYNC is code 3; Bragg-Brentano, FLAT and PSD give 1, 2 and 4 in the rows of EdgeCases. The
  // number after the word is kept apart, in geometry_value.
  EXPECT_EQ(r.geometry, 3);
  EXPECT_FLOAT_EQ(r.geometry_value, 0.23f);
  EXPECT_FLOAT_EQ(r.cthm, 0.91f);
  EXPECT_FLOAT_EQ(r.rkk, 0.5f);
  EXPECT_FLOAT_EQ(r.asym(2), 0.02f);
  EXPECT_FLOAT_EQ(r.d2tof(1), 7500.0f);
  EXPECT_FLOAT_EQ(r.d2tof(2), -2.1f);
  EXPECT_FLOAT_EQ(r.twoth, 145.0f);
  EXPECT_FLOAT_EQ(r.sigma(3), 3.0f);
  EXPECT_FLOAT_EQ(r.gamma(1), 4.0f);
  EXPECT_FLOAT_EQ(r.d2tot(4), 4.0f);
  EXPECT_FLOAT_EQ(r.alfbe(1), 5.0f);
  EXPECT_FLOAT_EQ(r.alfbt(4), 12.0f);
  // The first index is the line and the second the column, both counted from 1, so 2.0 0.01 0.02
  // fills three(1, 1) to three(1, 3).
  EXPECT_FLOAT_EQ(r.three(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(r.three(1, 3), 0.02f);
  EXPECT_FLOAT_EQ(r.three(2, 1), 0.0f);  // the lines of 2, 4, 5 and 7 numbers add nothing
  // Only the line of exactly six numbers counts here; the lines of five and seven beside it do not
  // raise n_six.
  EXPECT_EQ(r.n_six, 1);
  EXPECT_FLOAT_EQ(r.six(1, 6), 6.0f);
  EXPECT_EQ(r.single, 17);
  for (int f : {r.jobt_flag, r.prof_flag, r.geom_flag, r.thrg_flag, r.six_flag, r.wave_flag, r.cthm_flag, r.rkk_flag,
                r.asym_flag, r.sigma_flag, r.d2tot_flag, r.alfbe_flag, r.alfbt_flag, r.twoth_flag, r.d2tof_flag,
                r.gamma_flag})
    EXPECT_EQ(f, 1);
  // THRG and TOFRG fill the same range but have a flag each. This file has a THRG line and no
  // TOFRG line, so range is set while this flag stays 0.
  EXPECT_EQ(r.tofrg_flag, 0);

  // A second read starts from the defaults.
  EXPECT_EQ(read(s, "title only\n"), 0);
  // The file just read has nothing but a title, so a job of 3 or a set flag could only be left
  // over from the first file.
  EXPECT_EQ(I::IRF().job, 0);
  EXPECT_EQ(I::IRF().prof_flag, 0);
  EXPECT_FLOAT_EQ(I::IRF().three(1, 1), 0.0f);
}

// One file per row: what one line (or the title) does to the record.
TEST(VanexIrfFile, EdgeCases) {
  fresh_window();
  Scratch s;
  // A row is a whole file, title line included, with the condition its record must meet. Each row
  // is read on its own, so the order of the rows does not matter as long as a read starts from the
  // defaults.
  struct Case {
    const char* what;
    std::string text;
    // The condition gets the record as an argument after the read, so it sees the values of its
    // own row and nothing from the time the table was built.
    std::function<bool(const I::IRF_Record&)> holds;
  };
  // A short line can leave values behind without setting its flag: PROF 7 0.1 0.2 stores profile 7
  // but prof_flag stays 0, and WAVE with two numbers fills wave(1) and wave(2) with wave_flag 0.
  // The flag, not the value, therefore tells whether a line was complete. GEOM differs: a known
  // word sets its flag even when the value is no number, and the value is then 0.
  const std::vector<Case> cases = {
      {"ireso 5 reads one D2TOF value", "t ireso 5\nD2TOF 7500.0 -2.1\n",
       [](const I::IRF_Record& r) { return r.ireso == 5 && r.d2tof(1) == 7500.0f && r.d2tof(2) == 0.0f && r.d2tof_flag == 1; }},
      {"ireso 6 with one D2TOF value sets no flag", "t ireso 6\nD2TOF 7500.0\n",
       [](const I::IRF_Record& r) { return r.d2tof_flag == 0 && r.d2tof(1) == 7500.0f; }},
      {"IRESO in capitals is not seen", "t IRESO 6\n", [](const I::IRF_Record& r) { return r.ireso == 0; }},
      {"ireso with two numbers", "t ireso 6 7\n", [](const I::IRF_Record& r) { return r.ireso == 0; }},
      {"JOBT Xrays matches nothing", "t\njobt Xrays\n",
       [](const I::IRF_Record& r) { return r.job == 0 && r.jobt_flag == 0; }},
      {"JOBT TOF and TOFC", "t\nJOBT TOF\n", [](const I::IRF_Record& r) { return r.job == 5 && r.jobt_flag == 1; }},
      {"JOBT TOFC", "t\nJOBT tofc\n", [](const I::IRF_Record& r) { return r.job == 6; }},
      {"JOBT XR and XRC", "t\nJOBT XR\n", [](const I::IRF_Record& r) { return r.job == 1; }},
      {"JOBT XRC", "t\nJOBT XRC\n", [](const I::IRF_Record& r) { return r.job == 2; }},
      {"JOBT TOFx is no TOF", "t\nJOBT TOFx\n", [](const I::IRF_Record& r) { return r.job == 0; }},
      {"JOBT without a word", "t\nJOBT\n", [](const I::IRF_Record& r) { return r.jobt_flag == 0; }},
      {"GEOM Bragg-Brentano", "t\nGEOM Bragg-Brentano\n",
       [](const I::IRF_Record& r) { return r.geometry == 1 && r.geom_flag == 1; }},
      {"GEOM PSD value from column 10", "t\nGEOM PSD 12.5\n",
       [](const I::IRF_Record& r) { return r.geometry == 4 && r.geometry_value == 12.5f; }},
      {"GEOM SYNC with letters for its value", "t\nGEOM SYNC abc\n",
       [](const I::IRF_Record& r) { return r.geometry == 3 && r.geom_flag == 1 && r.geometry_value == 0.0f; }},
      {"GEOM unknown word keeps the code", "t\nGEOM DEBY\nGEOM FLAT\n",
       [](const I::IRF_Record& r) { return r.geometry == 2 && r.geom_flag == 1; }},
      {"WAVE with two numbers", "t\nWAVE 1.54056 1.54439\n",
       [](const I::IRF_Record& r) { return r.wave_flag == 0 && r.wave(1) == 1.54056f && r.wave(2) == 1.54439f; }},
      {"PROF with letters", "t\nPROF x 0.1 0.2 0.3\n", [](const I::IRF_Record& r) { return r.prof_flag == 0; }},
      {"PROF short", "t\nPROF 7 0.1 0.2\n",
       [](const I::IRF_Record& r) { return r.prof_flag == 0 && r.profile == 7; }},
      {"THRG short", "t\nTHRG 10 0.05\n", [](const I::IRF_Record& r) { return r.thrg_flag == 0; }},
      {"TOFRG after THRG takes the range", "t\nTHRG 1 2 3\nTOFRG 4 5 6\n",
       [](const I::IRF_Record& r) { return r.range(1) == 4.0f && r.thrg_flag == 1 && r.tofrg_flag == 1; }},
      {"CTHM with letters", "t\nCTHM x\n", [](const I::IRF_Record& r) { return r.cthm_flag == 0; }},
      {"RKK empty", "t\nRKK\n", [](const I::IRF_Record& r) { return r.rkk_flag == 0; }},
      {"ASYM short", "t\nASYM 0.1\n", [](const I::IRF_Record& r) { return r.asym_flag == 0; }},
      {"SIGMA short", "t\nSIGMA 1 2\n", [](const I::IRF_Record& r) { return r.sigma_flag == 0; }},
      {"GAMMA short", "t\nGAMMA 1 2\n", [](const I::IRF_Record& r) { return r.gamma_flag == 0; }},
      {"D2TOT short", "t\nD2TOT 1 2 3\n", [](const I::IRF_Record& r) { return r.d2tot_flag == 0; }},
      {"ALFBE short", "t\nALFBE 1 2 3\n", [](const I::IRF_Record& r) { return r.alfbe_flag == 0; }},
      {"ALFBT with letters", "t\nALFBT 1 2 x 4\n", [](const I::IRF_Record& r) { return r.alfbt_flag == 0; }},
      {"TWOTH with letters", "t\nTWOTH x\n", [](const I::IRF_Record& r) { return r.twoth_flag == 0; }},
      {"a keyword twice takes the later line", "t\nCTHM 1\nCTHM 2\n",
       [](const I::IRF_Record& r) { return r.cthm == 2.0f; }},
      {"a blank first line is the title", "\nCTHM 1\n",
       [](const I::IRF_Record& r) { return r.title.trimmed().empty() && r.cthm_flag == 1; }},
      {"three six-number lines keep two, the flag set", "t\n1 2 3 4 5 6\n7 8 9 10 11 12\n13 14 15 16 17 18\n",
       [](const I::IRF_Record& r) { return r.n_six == 2 && r.six(2, 1) == 7.0f && r.six_flag == 1; }},
      {"61 three-number lines keep 60", [] {
         std::string t = "t\n";
         for (int i = 1; i <= 61; ++i) t += std::to_string(i) + " 0 0\n";
         return t;
       }(),
       [](const I::IRF_Record& r) { return r.three(60, 1) == 60.0f; }},
      {"a Windows line end", "t ireso 6\r\nCTHM 0.5\r\n",
       [](const I::IRF_Record& r) { return r.ireso == 6 && r.cthm == 0.5f; }},
  };
  for (const Case& c : cases) {
    // The rows share one file name and one record, so the trace is what tells which row failed.
    SCOPED_TRACE(c.what);
    // A malformed or surplus line is not a failure of the read: these rows too expect 0, and only
    // the flags and values show what was taken.
    EXPECT_EQ(read(s, c.text), 0);
    EXPECT_TRUE(c.holds(I::IRF()));
  }
}

TEST(VanexIrfFile, NamesAndFailures) {
  fresh_window();
  Scratch s;
  int err = -1;
  // The message starts with text in it, so the check for an empty one proves that a successful
  // read clears it.
  std::string message = "left over";
  s.put("inst.irf", "by name without extension\n");
  // The path has no extension, yet the file on disk is inst.irf; the title compared below shows
  // that this very file was found.
  I::Read_IRF_File(s.path("inst"), err, message);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(message, "");
  EXPECT_EQ(I::IRF().title.trimmed(), "by name without extension");
  // The reader hands its reason back and shows nothing; the dialogs that read a file show it.
  const std::size_t boxes = K::test::boxes().size();
  // err is 0 from the read before, so the 1 must come from this call. The path is again given
  // without extension, and the message names it with .irf added.
  I::Read_IRF_File(s.path("absent"), err, message);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(message, "Error when openning the IRF File: " + s.path("absent.irf"));
  // This file exists but has no line for a title. err is already 1 from the call before, so it is
  // the different message that shows which of the two failures was reported.
  I::Read_IRF_File(s.put("empty.irf", ""), err, message);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(message, "Error reading IRF File: " + s.path("empty.irf"));
  // The count was taken before both failing reads, so one comparison covers the two of them.
  EXPECT_EQ(K::test::boxes().size(), boxes);
  // The title of the earlier good read is gone: after a failure the record does not keep showing
  // the former file.
  EXPECT_TRUE(I::IRF().title.trimmed().empty());
}

}  // namespace
