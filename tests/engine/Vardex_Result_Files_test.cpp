// The reflection files of the end of a NaCl run: .hkl for every layout, the powder .fou and the .sav lines,
// against golden files under tests/data/engine/result_files/ (checked by hand once against the line formats),
// and the file that cannot be put under its name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "support/listing_compare_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::file_lines;
using engine_test::has_line;
using engine_test::Main_Result;
using engine_test::run_main_program;

const std::string Golden = engine_test::Data_Dir + "result_files/";

// The job of the file with one control line replaced (the head line names it, the next line is the one replaced).
std::string text_with(std::string text, const std::string& head, const std::string& values) {
  const size_t at = text.find(head + "\n");
  EXPECT_NE(at, std::string::npos) << head;
  if (at == std::string::npos) return text;
  const size_t line = at + head.size() + 1;
  text.replace(line, text.find('\n', line) - line, values);
  return text;
}

std::string job_with(const std::string& file, const std::string& head, const std::string& values) {
  return text_with(engine_test::read_text(engine_test::Data_Dir + file), head, values);
}

const std::string Flags = "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana";
const std::string Run_Flags = "!Mat Pcr NLI Rpa Sym Sho";

std::string flags(int hkl, int fou) {
  return "   0   0   1   0   0   0   1   0" + vx::rt::sformat("(2I4)", hkl, fou) + "   0";
}

Main_Result run_job(const std::string& text) {
  engine_test::write_file("nacl_n.pcr", text);
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  return run_main_program({"nacl_n"});
}

// With VX_GOLDEN_OUT set, the file is also copied there under the golden's name (to renew the golden files after
// a change that is meant; each renewal is read through by hand before it is committed).
void expect_golden(const std::string& file, const std::string& golden) {
  ASSERT_TRUE(fs::exists(file)) << file;
  if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
    fs::copy_file(file, std::string(dir) + "/" + golden, fs::copy_options::overwrite_existing);
  vxtest::ExpectSameListingText(engine_test::read_text(file), engine_test::read_text(Golden + golden), golden);
  EXPECT_FALSE(fs::exists(file + ".tmp"));
}

// Every layout of the .hkl file of the refinement, each with its own column head.
TEST(Result_Files, HklLayoutsOfTheRefinement) {
  struct Case {
    int hkl;
    const char* golden;
    const char* column_head;
  };
  const Case cases[] = {
      {1, "nacl_n_hkl1.hkl", " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic"},
      {2, "nacl_n_hkl2.hkl", "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"},
      {-2, "nacl_n_hkl-2.hkl", ">  h   k   l          Fwhm         F2 "},
      {3, "nacl_n_hkl3.hkl", "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"},
      {-3, "nacl_n_hkl3.hkl", "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"},
      {4, "nacl_n_hkl4.hkl", "(3i4,2f12.4,i4,3f8.4)"},
      {5, "nacl_n_hkl5.hkl",
       "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:       233.7673"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hkl);
    engine_test::Scratch_Folder folder("result_files_hkl");
    const Main_Result r = run_job(job_with("nacl_n.pcr", Flags, flags(c.hkl, 0)));
    EXPECT_EQ(r.code, 0);
    expect_golden("nacl_n.hkl", c.golden);
    const std::vector<std::string> lines = file_lines("nacl_n.hkl");
    EXPECT_TRUE(has_line(lines, c.column_head));
    // Only Hkl -2 goes without the phase head.
    EXPECT_EQ(lines.front().rfind(">Phase no.:   1 NaCl", 0) == 0, c.hkl != -2);
    EXPECT_EQ(lines.back() == "        ", c.hkl == 1);
  }
}

// Hkl 4: the second line carries the wavelength, and every reflection line reads back with the format of the head.
TEST(Result_Files, Hkl4ReadsBackWithItsOwnFormat) {
  engine_test::Scratch_Folder folder("result_files_hkl4");
  ASSERT_EQ(run_job(job_with("nacl_n.pcr", Flags, flags(4, 0))).code, 0);
  const std::vector<std::string> lines = file_lines("nacl_n.hkl");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "(3i4,2f12.4,i4,3f8.4)");
  EXPECT_EQ(lines[3], "  1.5400   0   0");
  for (size_t i = 4; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    ASSERT_EQ(l.size(), 40u) << l;
    EXPECT_EQ(l.substr(36), "   1");
    EXPECT_GT(std::stof(l.substr(12, 12)), 0.0f) << l;
  }
}

// A pattern calculation lists its main reflections with intensity and structure factor, no observed values.
TEST(Result_Files, Hkl1OfAPatternCalculation) {
  engine_test::Scratch_Folder folder("result_files_calc");
  engine_test::write_file("nacl_n_calc.pcr", job_with("nacl_n_calc.pcr", Flags, flags(1, 0)));
  engine_test::write_file("nacl_n.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n.dat"));
  const Main_Result r = run_main_program({"nacl_n_calc"});
  EXPECT_EQ(r.code, 0);
  expect_golden("nacl_n_calc.hkl", "nacl_n_calc_hkl1.hkl");
  EXPECT_TRUE(has_line(file_lines("nacl_n_calc.hkl"),
                       "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )"));
}

// Fou 1 and -1: the phase head, then one line per main reflection.
TEST(Result_Files, PowderFourierFiles) {
  for (int fou : {1, -1}) {
    SCOPED_TRACE(fou);
    engine_test::Scratch_Folder folder("result_files_fou");
    EXPECT_EQ(run_job(job_with("nacl_n.pcr", Flags, flags(0, fou))).code, 0);
    expect_golden("nacl_n.fou", fou == 1 ? "nacl_n_fou1.fou" : "nacl_n_fou-1.fou");
    EXPECT_EQ(file_lines("nacl_n.fou").front(), " Phase no.:   1 NaCl                          ");
    EXPECT_FALSE(fs::exists("nacl_n.hkl"));
  }
}

// Rpa 2 with a profile-matching phase: a block per run on the job's .sav, the later run's after the earlier's.
TEST(Result_Files, SavLinesOfProfileMatchingAddUpOverRuns) {
  engine_test::Scratch_Folder folder("result_files_sav");
  const std::string text = job_with("nacl_n_match.pcr", Run_Flags, "   0   0   0   2   0   0");
  ASSERT_EQ(run_job(text).code, 0);
  expect_golden("nacl_n.sav", "nacl_n_match.sav");
  const std::vector<std::string> once = file_lines("nacl_n.sav");
  ASSERT_GE(once.size(), 3u);
  EXPECT_EQ(once[1], "       1       0    0.00");
  EXPECT_EQ(once.back(), "-100");
  ASSERT_EQ(run_job(text).code, 0);
  const std::vector<std::string> twice = file_lines("nacl_n.sav");
  ASSERT_EQ(twice.size(), 2 * once.size());
  EXPECT_EQ(std::vector<std::string>(twice.begin(), twice.begin() + static_cast<long>(once.size())), once);
}

// A profile-matching phase writes its own reflection file, named with the phase number: the head with the
// wavelength and cell, then one line per main reflection with the intensity and its deviation.
TEST(Result_Files, ProfileMatchingReflectionFile) {
  engine_test::Scratch_Folder folder("result_files_matching");
  ASSERT_EQ(run_job(job_with("nacl_n_match.pcr", Flags, flags(0, 0))).code, 0);
  expect_golden("nacl_n1.hkl", "nacl_n_match1.hkl");
  const std::vector<std::string> lines = file_lines("nacl_n1.hkl");
  ASSERT_GE(lines.size(), 4u);
  const std::string head = " Pattern#  1 Phase No:   1 NaCl                 Lambda:  1.540000 CELL: ";
  EXPECT_EQ(lines[0].substr(0, head.size()), head);
  EXPECT_EQ(lines[0].size(), head.size() + 60u);
  EXPECT_EQ(lines[1].substr(24), "  SPGr: F m -3 m  <-- The number of effective reflections may be lower");
  const int count = std::stoi(lines[1].substr(0, 8));
  EXPECT_GE(count, static_cast<int>(lines.size()) - 2);
  for (size_t i = 2; i < lines.size(); ++i) {
    int h = 0, k = 0, l = 0, m = 0;
    float q = 0.0f, sq = 0.0f, y = 0.0f, fwhm = 0.0f;
    ASSERT_TRUE(vx::rt::read_from(lines[i], "(3I4,I5,2F15.3,2(1X,F12.4))", h, k, l, m, q, sq, y, fwhm).ok()) << lines[i];
    EXPECT_GT(m, 0) << lines[i];
    EXPECT_GE(q, 0.001f) << lines[i];
    EXPECT_GE(sq, 0.002f) << lines[i];
    EXPECT_GT(fwhm, 0.0f) << lines[i];
  }
  // The pattern's own reflection file is another one, and only written when Hkl asks for it.
  EXPECT_FALSE(fs::exists("nacl_n.hkl"));
}

// The anglesite job (X-rays, two wavelengths, 636 reflections of P n m a) with Ipr 2, Prf 1 and Hkl 1: its profile
// file, its reflection file and its phase's contribution file; then with Prf 7 its Grace project.
TEST(Result_Files, FilesOfTheAnglesiteJob) {
  engine_test::Scratch_Folder folder("result_files_anglesite");
  engine_test::write_file("anglesite_x.pcr", job_with("anglesite_x.pcr",
                                                      "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
                                                      "   2   0   1   0   1   0   0   0   0   1   0   0   0   1   0   0   0"));
  engine_test::write_file("anglesite_x.dat", engine_test::read_text(engine_test::Data_Dir + "anglesite_x.dat"));
  ASSERT_EQ(run_main_program({"anglesite_x"}).code, 0);
  expect_golden("anglesite_x.prf", "anglesite_x_prf1.prf");
  expect_golden("anglesite_x.hkl", "anglesite_x_hkl1.hkl");
  expect_golden("anglesite_x1.sub", "anglesite_x_ipr2.sub");
  const std::vector<std::string> prf = file_lines("anglesite_x.prf");
  ASSERT_GE(prf.size(), 4u);
  EXPECT_EQ(prf[0].substr(0, 56), "PbSO4 anglesite, X-rays Cu Ka1/Ka2, P n m a    CELL:    ");
  EXPECT_EQ(prf[2], " 130.000  10.000 0.02000       8       0");
  // Both wavelengths and the zero on the line of the pattern.
  EXPECT_EQ(prf[3].substr(0, 30), "  1   6001   1.54056   1.54439");
  const std::vector<std::string> hkl = file_lines("anglesite_x.hkl");
  ASSERT_GE(hkl.size(), 4u);
  EXPECT_EQ(hkl[0].substr(0, 50), ">Phase no.:   1 PbSO4 anglesite    636 reflections");
  EXPECT_EQ(hkl[2], " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic");
  EXPECT_EQ(hkl.back(), "        ");
  const std::vector<std::string> sub = file_lines("anglesite_x1.sub");
  ASSERT_FALSE(sub.empty());
  EXPECT_EQ(sub[0].substr(30), "   ! Phase No:   1 PbSO4 anglesite               ");
  EXPECT_EQ(sub.size(), 1u + (6001u + 9u) / 10u);

  // Prf 7: the Grace project in place of the profile file.
  fs::remove("anglesite_x.prf");
  engine_test::write_file("anglesite_x.pcr", job_with("anglesite_x.pcr",
                                                      "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
                                                      "   0   0   1   0   1   0   0   0   0   7   0   0   0   0   0   0   0"));
  ASSERT_EQ(run_main_program({"anglesite_x"}).code, 0);
  EXPECT_FALSE(fs::exists("anglesite_x.prf"));
  expect_golden("anglesite_x.agr", "anglesite_x_prf7.agr");
  const std::vector<std::string> agr = file_lines("anglesite_x.agr");
  ASSERT_GE(agr.size(), 2u);
  EXPECT_EQ(agr[0], "# Grace project file");
  EXPECT_TRUE(has_line(agr, "@version 50110"));
}

// A .sav file whose lines cannot be read back is not replaced: the run says so and fails.
TEST(Result_Files, AnUnreadableSavFileIsNotReplaced) {
  engine_test::Scratch_Folder folder("result_files_sav_unreadable");
  fs::create_directory("nacl_n.sav");
  const Main_Result r = run_job(job_with("nacl_n_match.pcr", Run_Flags, "   0   0   0   2   0   0"));
  EXPECT_EQ(r.code, 1);
  const bool said = has_line(r.console, " => Error reading file: nacl_n.sav (not replaced, the lines of this run not added)") ||
                    has_line(r.console, " => Error writing file: nacl_n.sav.tmp (nacl_n.sav not written)");
  EXPECT_TRUE(said);
  EXPECT_TRUE(fs::is_directory("nacl_n.sav"));
  EXPECT_FALSE(fs::exists("nacl_n.sav.tmp"));
}

// A file that cannot take the name (a folder stands there) is reported, the run fails and nothing is left over.
TEST(Result_Files, AFileThatCannotBePutInPlaceFailsTheRun) {
  engine_test::Scratch_Folder folder("result_files_blocked");
  fs::create_directory("nacl_n.hkl");
  const Main_Result r = run_job(job_with("nacl_n.pcr", Flags, flags(2, 0)));
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has_line(r.console, " => Error writing file: nacl_n.hkl.tmp (nacl_n.hkl not written)"));
  EXPECT_TRUE(fs::is_directory("nacl_n.hkl"));
  EXPECT_FALSE(fs::exists("nacl_n.hkl.tmp"));

  // So does the reflection file of a profile-matching phase.
  fs::create_directory("nacl_n1.hkl");
  const Main_Result m = run_job(job_with("nacl_n_match.pcr", Flags, flags(0, 0)));
  EXPECT_EQ(m.code, 1);
  EXPECT_TRUE(has_line(m.console, " => Error writing file: nacl_n1.hkl.tmp (nacl_n1.hkl not written)"));
  EXPECT_FALSE(fs::exists("nacl_n1.hkl.tmp"));
}

// Ppl 2, 3 and 4 on the job's .bac file: the background and the difference in the constant-step layout, and the
// XY file of the difference plus background with its six head lines.
TEST(Result_Files, DifferenceFiles) {
  for (int ppl : {2, 3, 4}) {
    SCOPED_TRACE(ppl);
    engine_test::Scratch_Folder folder("result_files_ppl");
    EXPECT_EQ(run_job(job_with("nacl_n.pcr", Flags, "   0" + vx::rt::sformat("(I4)", ppl) +
                                                         "   1   0   0   0   1   0   0   0   0")).code, 0);
    expect_golden("nacl_n.bac", "nacl_n_ppl" + std::to_string(ppl) + ".bac");
    const std::vector<std::string> bac = file_lines("nacl_n.bac");
    ASSERT_GE(bac.size(), 7u);
    if (ppl == 2) {
      // The range is corrected by the refined zero (a refined value, compared as the listings are); the data file is
      // named without its extension.
      vxtest::ExpectSameListingText(bac[0].substr(0, 72), "        9.979998        0.050000      144.979996  Background of: nacl_n ");
      EXPECT_EQ(bac[0].size(), 48u + 17u + 512u);
      EXPECT_EQ(bac.size(), 1u + (2701u + 9u) / 10u);
      EXPECT_EQ(bac[1].size(), 80u);
    } else if (ppl == 3) {
      EXPECT_EQ(bac[0].substr(48, 24), "  Difference of: nacl_n ");
      EXPECT_EQ(bac[0].size(), 48u + 17u + 512u);
      EXPECT_EQ(bac.size(), 1u + (2701u + 9u) / 10u);
    } else {
      EXPECT_EQ(bac[0], "XYDATA");
      EXPECT_EQ(bac[1].substr(0, 57), "Zero-corrected difference pattern + background of:nacl_n ");
      EXPECT_EQ(bac[2], "INTER   1.0  1.0  0      0.050000");
      EXPECT_EQ(bac[3], "TEMP        0.0000");
      EXPECT_EQ(bac[4], "2Theta/TOF/E(KeV)     Intensity         Sigma");
      EXPECT_EQ(bac.size(), 6u + 2701u);
      EXPECT_EQ(bac[6].size(), 45u);
    }
  }
}

// A background of exactly 100.5 counts at every point is written as 101: halves go away from zero.
TEST(Result_Files, BackgroundHalvesRoundAwayFromZero) {
  engine_test::Scratch_Folder folder("result_files_ppl2_half");
  std::string text = job_with("nacl_n.pcr", Flags, "   0   2   1   0   0   0   1   0   0   0   0");
  text = text_with(text, "!   Background coefficients/codes  for Pattern#  1",
                  "   100.50      0.000      0.000      0.000      0.000      0.000");
  text = text_with(text, "   100.50      0.000      0.000      0.000      0.000      0.000",
                  "     0.00       0.00       0.00       0.00       0.00       0.00");
  // The two background codes freed, the codes after them move down.
  const std::pair<std::string, std::string> codes[] = {
      {"   11    !Number", "    9    !Number"},
      {"    41.00      0.00\n", "    21.00      0.00\n"},
      {"    51.00      0.00\n", "    31.00      0.00\n"},
      {"     61.000      0.000", "     41.000      0.000"},
      {"     71.000     81.000     91.000      0.000    101.000", "     51.000     61.000     71.000      0.000     81.000"},
      {"    111.000      0.000", "     91.000      0.000"},
  };
  for (const auto& [from, to] : codes) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  ASSERT_EQ(run_job(text).code, 0);
  const std::vector<std::string> bac = file_lines("nacl_n.bac");
  ASSERT_EQ(bac.size(), 1u + (2701u + 9u) / 10u);
  for (size_t i = 1; i + 1 < bac.size(); ++i)
    ASSERT_EQ(bac[i], "     101     101     101     101     101     101     101     101     101     101") << i;
  EXPECT_EQ(bac.back(), "     101");
}

// The run that read its background from the job's .bac file keeps that file as .bac.bak before replacing it.
TEST(Result_Files, TheBackgroundFileReadIsKept) {
  engine_test::Scratch_Folder folder("result_files_bak");
  engine_test::write_file("nacl_n_file.pcr", job_with("nacl_n_file.pcr", Flags, "   0   3   1   0   0   0   1   0   0   0   0"));
  engine_test::write_file("nacl_n_file.dat", engine_test::read_text(engine_test::Data_Dir + "nacl_n_file.dat"));
  const std::string read = engine_test::read_text(engine_test::Data_Dir + "nacl_n_file.bac");
  engine_test::write_file("nacl_n_file.bac", read);
  const Main_Result r = run_main_program({"nacl_n_file"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(has_line(r.console, " => The background file read, nacl_n_file.bac, is kept as nacl_n_file.bac.bak"));
  EXPECT_EQ(engine_test::read_text("nacl_n_file.bac.bak"), read);
  EXPECT_NE(file_lines("nacl_n_file.bac").front().find("  Difference of: nacl_n_file"), std::string::npos);
}

}  // namespace
