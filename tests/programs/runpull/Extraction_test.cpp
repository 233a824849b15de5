// runpull end to end on P8T runs in a scratch folder: the files of a selection, the log, the list file, unpacked runs,
// labels, temperature groups, the information file and the failures that must not look like success.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "rt/io.hpp"
#include "support/program_run_support.hpp"

namespace fs = std::filesystem;
namespace IR = ORVL_Instrument_Runs;
namespace DP = ORVL_Diffraction_Patterns;

namespace {

using vxtest::program::Has;
using vxtest::program::Read;
using vxtest::program::Write;

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/programs/runpull/";

// The P8T run of the instrument-run fixtures, with its own number and sample temperature.
std::string P8T_Run(int numor, double tsample = 11.0) {
  std::string t = Read(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/p8t_layout_c.dat");
  t = std::regex_replace(t, std::regex("  123456       0       0"), vx::rt::sformat("(i8,a)", numor, "       0       0"));
  t = std::regex_replace(t, std::regex("        11.00000         2.00000"),
                         vx::rt::sformat("(f16.5,a)", static_cast<float>(tsample), "         2.00000"));
  return t;
}

struct Case_Folder {
  fs::path root, work, data;
  explicit Case_Folder(const std::string& name) {
    root = vxtest::program::Work("runpull_extract", name);
    work = root / "work";
    data = root / "data";
    fs::create_directories(work);
    fs::create_directories(data);
  }
  // A fake 7z on the program's PATH: "e -y archive" copies the archive, less its ".Z", into the working folder.
  std::string Archiver(bool fails = false) const {
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    Write(bin / "7z", fails ? "#!/bin/sh\nexit 2\n"
                            : "#!/bin/sh\n[ \"$1\" = e ] && [ \"$2\" = -y ] || exit 4\n"
                              "cp \"$3\" \"$(basename \"$3\" .Z)\"\n");
    fs::permissions(bin / "7z", fs::perms::owner_all);
    return "PATH='" + bin.string() + ":/usr/bin:/bin' ";
  }
  vxtest::program::Outcome Run(const std::string& line, const std::string& env = "") const {
    return vxtest::program::Start(VX_PROGRAM_PATH, work, line, "", env);
  }
};

// What runpull must write for one run: the run as Numors_To_Pattern gives it, through Write_XYSigma_Pattern.
std::string Expected_Xys(const fs::path& run, const fs::path& scratch, const std::string& name) {
  IR::Vec<IR::Powder_Numor> list;
  IR::Allocate_Powder_Numors(1, 0, 0, 0, list);
  IR::Read_Powder_Numor(run.string(), "P8T", list(1));
  EXPECT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  const bool active[1] = {true};
  DP::Diffraction_Pattern pat;
  IR::Numors_To_Pattern(list, 1, std::span<const bool>(active, 1), pat);
  IR::Vec<int> excluded(6400);
  fs::create_directories(scratch);
  const fs::path old = fs::current_path();
  fs::current_path(scratch);
  DP::Write_XYSigma_Pattern(name, pat, &excluded, pat.x(1), pat.x(pat.npts));
  fs::current_path(old);
  return Read(scratch / name);
}

// The log with its CPU times and the case's folder masked.
std::string Masked_Log(const Case_Folder& f) {
  std::string log = Read(f.work / "runpull.log");
  log = std::regex_replace(log, std::regex("seconds:? +[0-9.]+ seconds|: +[0-9.]+ seconds"), ": <time> seconds");
  size_t at;
  while ((at = log.find(f.root.string())) != std::string::npos) log.replace(at, f.root.string().size(), "<root>");
  return log;
}

std::vector<std::string> Names(const fs::path& dir, const std::string& ext) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ext) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(RunpullExtraction, SelectionWritesOneFilePerRunWithLogAndList) {
  const Case_Folder f("p8t");
  for (int r = 100; r <= 110; ++r)
    if (r != 104) Write(f.data / vx::rt::sformat("(i6.6)", r), P8T_Run(r));
  // Run 104 is there only compressed; a user's own file of the same number stays.
  Write(f.data / "000104.Z", P8T_Run(104));
  Write(f.work / "000104.dat", "the user's own\n");
  const auto out = f.Run("-ins P8T -num 100 110 2 -dir " + f.data.string() + " -cod p8", f.Archiver());
  EXPECT_EQ(out.status, 0) << out.screen;
  const std::vector<std::string> files = {"p8_000100.xys", "p8_000102.xys", "p8_000104.xys",
                                          "p8_000106.xys", "p8_000108.xys", "p8_000110.xys"};
  EXPECT_EQ(Names(f.work, ".xys"), files);
  for (const std::string& name : files) {
    const std::string number = name.substr(3, 6);
    fs::path run = f.data / number;
    if (number == "000104") Write(run = f.root / number, P8T_Run(104));
    EXPECT_EQ(Read(f.work / name), Expected_Xys(run, f.root / "expected", name)) << name;
  }
  EXPECT_EQ(Read(f.work / "p8.buf"), "p8_000100.xys\np8_000102.xys\np8_000104.xys\np8_000106.xys\np8_000108.xys\n"
                                     "p8_000110.xys\n");
  EXPECT_FALSE(fs::exists(f.work / "000104"));
  EXPECT_EQ(Read(f.work / "000104.dat"), "the user's own\n");
  EXPECT_EQ(Masked_Log(f), Read(Data + "p8t_selection.log"));
  EXPECT_TRUE(Has(out.screen, " => Program Runpull finished normally, look at the file: runpull.log for details"));

  // Five files make no list file.
  const Case_Folder five("p8t_five");
  for (int r = 100; r <= 108; r += 2) Write(five.data / vx::rt::sformat("(i6.6)", r), P8T_Run(r));
  EXPECT_EQ(five.Run("-ins P8T -num 100 108 2 -dir " + five.data.string() + " -cod p8").status, 0);
  EXPECT_EQ(Names(five.work, ".xys").size(), 5u);
  EXPECT_FALSE(fs::exists(five.work / "p8.buf"));
}

TEST(RunpullExtraction, LabelsGroupsAndFormats) {
  const Case_Folder f("labels");
  // Two files holding the same run at the same temperature: the second name gets its "_".
  Write(f.data / "000010", P8T_Run(12345, 300.0));
  Write(f.data / "000011", P8T_Run(12345, 300.0));
  auto out = f.Run("-ins P8T -num 10 11 -dir " + f.data.string() + " -cod ymn2 -lab T");
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(Names(f.work, ".xys"), (std::vector<std::string>{"ymn2_012345_300p0K.xys", "ymn2_012345_300p0K_.xys"}));

  // A format of no writer names the file and writes nothing.
  out = f.Run("-ins P8T -num 10 -dir " + f.data.string() + " -cod f3 -fmt 3");
  EXPECT_EQ(out.status, 0);
  EXPECT_TRUE(Has(out.screen, " => Writing file: f3_012345\n")) << out.screen;
  EXPECT_FALSE(fs::exists(f.work / "f3_012345"));

  const Case_Folder t("temperatures");
  const double temps[] = {10.0, 11.0, 13.5, 14.0, 12.0};
  for (int i = 0; i < 5; ++i) Write(t.data / vx::rt::sformat("(i6.6)", 21 + i), P8T_Run(21 + i, temps[i]));
  out = t.Run("-ins P8T -num 21 24 -dir " + t.data.string() + " -cod tg -add T 2");
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(Names(t.work, ".xys"), (std::vector<std::string>{"tg_0001.xys", "tg_0002.xys"}));
  EXPECT_TRUE(Has(Read(t.work / "tg_0001.xys"), "Numors added from      21 to      22")) << Read(t.work / "tg_0001.xys");
  const std::string log = Read(t.work / "runpull.log");
  EXPECT_TRUE(Has(log, "      Numor: 000023  Interval:     2 Temperature(K):   13.500\n")) << log;

  // The run at 12 K falls between the windows: the warning list, no file, status 1.
  fs::remove(t.work / "tg_0001.xys");
  fs::remove(t.work / "tg_0002.xys");
  out = t.Run("-ins P8T -num 21 25 -dir " + t.data.string() + " -cod tg -add T 2");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(Has(out.screen, " => Message Error: Some Numors weren't selected to be added in a particular range\n"));
  EXPECT_TRUE(Has(out.screen, "    Numor: 000025  Interval:     0\n")) << out.screen;
  EXPECT_TRUE(Names(t.work, ".xys").empty());

  // -add N 2 over five runs: two files, and the run left out is told.
  out = t.Run("-ins P8T -num 21 25 -dir " + t.data.string() + " -cod tn -add N 2");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(Names(t.work, ".xys"), (std::vector<std::string>{"tn_0001.xys", "tn_0002.xys"}));
  EXPECT_TRUE(Has(out.screen, " => WARNING!      1 Numors of an incomplete last group have not been added")) << out.screen;
}

TEST(RunpullExtraction, InformationFile) {
  const Case_Folder f("info");
  Write(f.data / "000100", P8T_Run(100));
  Write(f.data / "000102", P8T_Run(102, 295.5));
  Write(f.data / "000101", "not a run\n");
  const auto out = f.Run("-ins P8T -num 100 102 -dir " + f.data.string() + " -inf");
  EXPECT_EQ(out.status, 0) << out.screen;
  EXPECT_EQ(Read(f.work / "info_data_P8T.inf"), Read(Data + "info_data_P8T.inf"));
  EXPECT_TRUE(Has(out.screen, " => The information about read Numors are in file: info_data_P8T.inf"));
  EXPECT_TRUE(Names(f.work, ".xys").empty());
  // A valid year and cycle go into the heading, six digits each.
  EXPECT_EQ(f.Run("-ins P8T -num 100 102 -dir " + f.data.string() + " -inf -yc 2014 3").status, 0);
  const std::vector<std::string> lines = vxtest::program::Lines(Read(f.work / "info_data_P8T.inf"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "  INFORMATION ABOUT NUMORS 000100 TO 000102 OF CYCLE000003 AND YEAR 002014 FROM P8T");
  EXPECT_EQ(lines[1], "  " + std::string(67, '='));
}

TEST(RunpullExtraction, FailuresEndWithErrorsAndStatusOne) {
  const Case_Folder f("failures");
  Write(f.data / "000100", P8T_Run(100));
  Write(f.data / "000101", P8T_Run(101));
  Write(f.data / "000102.Z", P8T_Run(102));
  // A file that cannot be written: its group is reported, the next one still written.
  fs::create_directories(f.work / "p8_000100.xys");
  auto out = f.Run("-ins P8T -num 100 102 -dir " + f.data.string() + " -cod p8", f.Archiver(true));
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(Has(out.screen, "Error opening the file: p8_000100.xys")) << out.screen;
  EXPECT_TRUE(Has(out.screen, " => The Numor " + (f.data / "000102.Z").string() + " could not be unpacked"));
  EXPECT_TRUE(Has(out.screen, " => Program Runpull finished with errors, look at the file: runpull.log for details"));
  EXPECT_TRUE(fs::exists(f.work / "p8_000101.xys"));
  EXPECT_FALSE(fs::exists(f.work / "p8_000102.xys"));
  EXPECT_TRUE(Has(Read(f.work / "runpull.log"), " => Program Runpull finished with errors\n"));

  // Folders with "&" and quotes are passed literally to the archiver.
  for (const std::string folder : {"x & calc &", "say \"hi\""}) {
    const fs::path data = f.root / folder;
    fs::create_directories(data);
    Write(data / "000077.Z", P8T_Run(77));
    out = f.Run("-ins P8T -num 77 -dir \"" + data.string() + "\" -cod lit", f.Archiver());
    EXPECT_EQ(out.status, 0) << folder << out.screen;
    EXPECT_TRUE(fs::exists(f.work / "lit_000077.xys")) << folder;
    EXPECT_FALSE(fs::exists(f.work / "000077")) << folder;
    fs::remove(f.work / "lit_000077.xys");
  }
}

// A selection whose runs are all missing has extracted nothing: status 1 and an end that says so. A missing run
// beside one that is read is skipped, as gaps in a numbering are.
TEST(RunpullExtraction, NothingExtractedBecauseTheRunsAreMissingEndsWithStatusOne) {
  const Case_Folder f("missing");
  Write(f.data / "001235", P8T_Run(1235));
  struct Case {
    std::string selection;
    int status;
  } cases[] = {{"-num 1234", 1}, {"-num 1230 1234", 1}, {"-num 1234 -inf", 1}, {"-num 1234 1235", 0}};
  for (const Case& c : cases) {
    const auto out = f.Run("-ins P8T -dir " + f.data.string() + " " + c.selection + " -cod m");
    EXPECT_EQ(out.status, c.status) << c.selection << "\n" << out.screen;
    EXPECT_TRUE(Has(out.screen, " => Message Error: The Numor " + (f.data / "001234").string() + " doesn't exist\n"))
        << c.selection << "\n" << out.screen;
    const bool failed = c.status == 1;
    EXPECT_EQ(Has(out.screen, " => Message Error: No Numor of the selection could be read: nothing extracted\n"),
              failed)
        << c.selection;
    EXPECT_EQ(Has(out.screen, " => Program Runpull finished normally"), !failed && !Has(c.selection, "-inf"))
        << c.selection;
    if (!Has(c.selection, "-inf")) {
      EXPECT_EQ(Has(out.screen, " => Program Runpull finished with errors"), failed) << c.selection;
      EXPECT_EQ(Has(Read(f.work / "runpull.log"), " => Program Runpull finished with errors\n"), failed)
          << c.selection;
    }
    EXPECT_EQ(Names(f.work, ".xys"), failed ? std::vector<std::string>{} : std::vector<std::string>{"m_001235.xys"})
        << c.selection;
  }
}

// A selection of two thousand million run numbers holds only the runs its folder has and reads just those, under
// a memory bound far below one list entry per number; the screen says so, and the runs give their files as ever.
TEST(RunpullExtraction, HugeRangeReadsTheRunsThatExist) {
  const Case_Folder f("huge_range");
  Write(f.data / "001234", P8T_Run(1234));
  Write(f.data / "001236.Z", P8T_Run(1236));
  Write(f.data / "00123x", "not a run\n");
  fs::create_directories(f.data / "001240");
#if defined(__SANITIZE_ADDRESS__)
  const std::string bound = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=400\" ";
#else
  const std::string bound = "ulimit -v 1000000 && ";
#endif
  const auto out = f.Run("-ins P8T -dir " + f.data.string() + " -num 100 2147483647 -cod m", bound + f.Archiver());
  EXPECT_EQ(out.status, 0) << out.screen.substr(0, 2000);
  std::string screen = std::regex_replace(out.screen, std::regex(" +[0-9.]+ seconds"), " <time> seconds");
  EXPECT_EQ(screen,
            "\n => PROGRAM  Runpull running ... \n\n"
            " => The selection visits 2147483548 Numors: only the 2 found in the data directory are read\n"
            " => CPU-time for copying-reading data: <time> seconds\n"
            " => Writing file: m_001234.xys\n"
            " => Writing file: m_001236.xys\n\n"
            " => Program Runpull finished normally, look at the file: runpull.log for details\n"
            " => Total CPU-time: <time> seconds\n\n => Press <enter> to finish \n");
  EXPECT_EQ(Names(f.work, ".xys"), (std::vector<std::string>{"m_001234.xys", "m_001236.xys"}));
  EXPECT_FALSE(fs::exists(f.work / "001236"));

  // Every thousand runs of a long selection the screen tells how far it is (these runs are all refused).
  const Case_Folder many("huge_range_many");
  for (int r = 500001; r <= 501500; ++r) Write(many.data / vx::rt::sformat("(i6.6)", r), "not a run\n");
  const auto long_out = many.Run("-ins P8T -dir " + many.data.string() + " -num 1 2147483647 -cod m", bound);
  EXPECT_EQ(long_out.status, 1);
  EXPECT_TRUE(Has(long_out.screen, " => The selection visits 2147483647 Numors: only the 1500 found in the data "
                                   "directory are read\n"));
  EXPECT_TRUE(Has(long_out.screen, "\n => Numors visited: 1000 of 1500, the last one 501000\n"))
      << long_out.screen.substr(0, 2000);
  EXPECT_FALSE(Has(long_out.screen, " => Numors visited: 2000"));
}

TEST(RunpullExtraction, SingleCrystalRunsGoToTheHklGrid) {
  const Case_Folder f("t4");
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/patterns/runs/t4_omega.dat", f.data / "000046");
  // The run's own UB is singular: reported, no grid, and the end says so.
  auto out = f.Run("-ins T4 -num 46 -dir " + f.data.string());
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(Has(out.screen, " => Now we have to construct I(qh,qk,ql)\n")) << out.screen;
  EXPECT_TRUE(Has(out.screen, " => Message Error: Singular UB or Setting Matrix")) << out.screen;
  // The UB of a -mat file; the dialogue ends with the input, before any grid is asked for.
  Write(f.work / "ub.raf", "1 0 0\n0 1 0\n0 0 1\n1.0\n");
  out = f.Run("-ins T4 -num 46 -dir " + f.data.string() + " -mat ub.raf");
  EXPECT_EQ(out.status, 1);
  EXPECT_TRUE(Has(out.screen, " => Cell parameters:     1.0000    1.0000    1.0000   90.00   90.00   90.00\n"))
      << out.screen;
  EXPECT_TRUE(Has(out.screen, " => Enter (h,k,l)min: ")) << out.screen;
  EXPECT_TRUE(Has(out.screen, " => Program Runpull finished with errors")) << out.screen;
  EXPECT_TRUE(Names(f.work, ".bin").empty());
}
