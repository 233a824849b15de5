/*
 * Runs the instrument readers on small run files and compares the filled record, the shared error
 * flag and its message with known values. Each test hands a file path and an instrument name to a
 * read call, then looks at the record and at the error state, which lives in the module and not in
 * the record. Several tests reuse one record for consecutive reads, so the order of the reads
 * matters: values left from the earlier file would show up as failures. Damaged files are made by
 * editing a fixture's text and writing it to the temporary folder.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

// The name is only joined to the folder, with no check that the file exists, so absent.dat still
// gives a full path that the expected messages can quote.
std::string run_file(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/runs/" + name; }

TEST(RunRecords, ListsAndResets) {
  vx::rt::Vec<IR::Powder_Numor> list;
  IR::Allocate_Powder_Numors(2, 25, 2, 3, list);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list(2).counts.extent(1), 25);
  EXPECT_EQ(list(2).counts.extent(2), 3);
  EXPECT_EQ(list(2).frame_values.extent(1), 2);
  // These marks differ from the values of a new record, so a second allocation that kept the old
  // element would be noticed.
  list(1).counts(1, 1) = 5.0f;
  list(1).title = "old";
  // A second allocation leaves nothing of the old list.
  IR::Allocate_Powder_Numors(1, 25, 2, 3, list);
  EXPECT_EQ(list(1).counts(1, 1), 0.0f);
  EXPECT_TRUE(list(1).title.blank());
  // A count of zero is a valid request and empties a list that had elements.
  IR::Allocate_Powder_Numors(0, 25, 2, 3, list);
  EXPECT_EQ(list.size(), 0);

  vx::rt::Vec<IR::SXtal_Numor> sx;
  // With zero frames neither array is made, even though 10 pixels and 4 angles are given. The next
  // call has 2 frames but zero pixels, so only the frame values exist.
  IR::Allocate_SXtal_Numors(1, 10, 4, 0, sx);
  EXPECT_FALSE(sx(1).counts.allocated() || sx(1).frame_values.allocated());
  IR::Allocate_SXtal_Numors(1, 0, 4, 2, sx);
  EXPECT_FALSE(sx(1).counts.allocated());
  EXPECT_EQ(sx(1).frame_values.extent(2), 2);

  IR::SXtal_Numor s;
  // Allocated beforehand so that the check below proves initialisation releases this array too,
  // while the two sizes passed in are stored without making any array.
  s.selected_frames.allocate(3);
  IR::Init_SXtal_Numor(s, 4, 10);
  EXPECT_EQ(s.nb_angles, 4);
  EXPECT_EQ(s.nb_pixels, 10);
  EXPECT_FALSE(s.counts.allocated() || s.frame_values.allocated() || s.selected_frames.allocated());
  IR::Powder_Numor p;
  p.numor = 4;
  p.counts.allocate(2, 2);
  IR::Init_Powder_Numor(p);
  EXPECT_EQ(p.numor, 0);
  EXPECT_EQ(p.nb_pixels + p.nb_frames + p.nb_angles, 0);
  EXPECT_FALSE(p.counts.allocated());
}

TEST(PowderRuns, K3MThreeFrames) {
  IR::Powder_Numor n;
  // The leading blank and the lower case are deliberate: the instrument name is matched without
  // regard to either.
  IR::Read_Powder_Numor(run_file("k3m_3frames.dat"), " k3m", n);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.numor, 1234);
  EXPECT_EQ(n.instrument.trimmed(), "K3M");
  EXPECT_EQ(n.header.trimmed(), "EXPKAPPA01   27-Dec-26 08:00:00");
  EXPECT_EQ(n.title.trimmed(), "Silicon standard K3M");
  EXPECT_EQ(n.scan_type.trimmed(), "2theta");
  EXPECT_EQ(n.principal_angle, 1);
  EXPECT_EQ(n.nb_frames, 3);
  EXPECT_EQ(n.nb_pixels, 25);
  EXPECT_EQ(n.nb_angles, 2);
  EXPECT_EQ(n.wavelength, 2.52f);
  EXPECT_EQ(n.conditions(4), 1.25f);
  EXPECT_EQ(n.conditions(5), 0.5f);
  // The record's monitor is the mean over the frames, (10100 + 10200 + 10300) / 3 = 10200, while
  // its time is the sum, 61 + 62 + 63 = 186. The loop below checks the values of the single
  // frames.
  EXPECT_EQ(n.monitor, 10200.0f);
  EXPECT_FLOAT_EQ(n.time, 186.0f);
  // There are four rows although the run has two angles: row 1 matches the time and row 2 the
  // monitor of the frame, and the rest follow.
  ASSERT_EQ(n.frame_values.extent(1), 4);
  ASSERT_EQ(n.counts.extent(2), 3);
  for (int f = 1; f <= 3; ++f) {
    EXPECT_FLOAT_EQ(n.frame_values(1, f), 60.0f + static_cast<float>(f)) << f;
    EXPECT_EQ(n.frame_values(2, f), 10000.0f + 100.0f * static_cast<float>(f)) << f;
    EXPECT_FLOAT_EQ(n.frame_values(3, f), 10.0f + 0.1f * static_cast<float>(f - 1)) << f;
    EXPECT_EQ(n.frame_values(4, f), 0.0f);
    // Each cell has its own value, from 101 for pixel 1 of frame 1 to 325 for pixel 25 of frame 3,
    // so a swapped or shifted index cannot pass.
    for (int k = 1; k <= 25; ++k) EXPECT_EQ(n.counts(k, f), static_cast<float>(100 * f + k)) << k << "," << f;
  }
  // The record still holds the full read above. A header-only read keeps the pixel count but must
  // drop the counts and set the monitor back to zero.
  IR::Read_Powder_Numor(run_file("k3m_3frames.dat"), "K3M", n, true);
  EXPECT_FALSE(IR::Instrm_Error);
  // The module's own flag must be false after a call that asked for the header only, so that the
  // request does not carry over to the next read.
  EXPECT_FALSE(IR::header_only);
  EXPECT_EQ(n.nb_pixels, 25);
  EXPECT_FALSE(n.counts.allocated());
  EXPECT_EQ(n.monitor, 0.0f);
}

TEST(PowderRuns, P8TLayouts) {
  // One record goes through all the layouts, so each read has to replace what the previous layout
  // left in it.
  IR::Powder_Numor n;
  IR::Read_Powder_Numor(run_file("p8t_layout_c.dat"), "P8T", n);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.numor, 123456);
  EXPECT_EQ(n.scans(1), 10.0f);
  EXPECT_EQ(n.scans(2), 0.1f);
  EXPECT_EQ(n.nb_pixels, 3);
  EXPECT_EQ(n.calc_angle_type, 2);
  EXPECT_EQ(n.control_codes(7), 7);
  EXPECT_FLOAT_EQ(n.time, 120.0f);
  EXPECT_EQ(n.monitor, 1000.0f);
  ASSERT_EQ(n.frame_values.extent(1), 5);
  EXPECT_EQ(n.frame_values(3, 1), 3.5f);
  EXPECT_EQ(n.frame_values(4, 1), 10.0f);
  ASSERT_EQ(n.counts.extent(1), 3);
  EXPECT_EQ(n.counts(3, 1), 20.0f);
  EXPECT_EQ(n.conditions(3), 11.0f);
  // Header only: layout C still reads its second real block, not the counts.
  IR::Read_Powder_Numor(run_file("p8t_layout_c.dat"), "P8T", n, true);
  EXPECT_FALSE(IR::Instrm_Error);
  // The time survives a header-only read here because it comes from a real block that is still
  // read.
  EXPECT_FLOAT_EQ(n.time, 120.0f);
  EXPECT_FALSE(n.counts.allocated());

  IR::Read_Powder_Numor(run_file("p8t_layout_a.dat"), "P8T", n);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.numor, 102576);
  EXPECT_EQ(n.scans(2), 0.2f);
  EXPECT_EQ(n.scans(1), 10.0f);
  EXPECT_EQ(n.nb_pixels, 3);
  EXPECT_EQ(n.monitor, 500.0f);
  EXPECT_FLOAT_EQ(n.time, 30.0f);
  EXPECT_EQ(n.control_codes(1), 77);
  EXPECT_EQ(n.conditions(2), 20.5f);
  // This layout gives no frame values, so callers must test for the array before indexing it, even
  // when the read succeeds.
  EXPECT_FALSE(n.frame_values.allocated());
  EXPECT_EQ(n.counts(1, 1), 5.0f);
  // A run with no cells is accepted: there is no error, the pixel count is zero and the counts
  // array is not made.
  IR::Read_Powder_Numor(run_file("p8t_a_no_cells.dat"), "P8T", n);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(n.nb_pixels, 0);
  EXPECT_FALSE(n.counts.allocated());

  IR::Read_Powder_Numor(run_file("p8t_layout_b.dat"), "P8T", n);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.numor, 102577);
  EXPECT_EQ(n.scans(2), 0.1f);
  EXPECT_EQ(n.scans(1), 12.5f);
  EXPECT_EQ(n.nb_pixels, 7);
  EXPECT_EQ(n.monitor, 800.0f);
  EXPECT_EQ(n.time, 45.0f);
  EXPECT_EQ(n.conditions(1), 4.0f);
  EXPECT_EQ(n.control_codes(1), 55);
  EXPECT_EQ(n.counts(7, 1), 13.0f);
}

TEST(PowderRuns, H6RFrames) {
  IR::Powder_Numor n;
  // Both files must give the same record, which shows that lower-case text in the file is accepted
  // as well as upper case.
  for (const char* file : {"h6r_2frames.dat", "h6r_lower_case.dat"}) {
    IR::Read_Powder_Numor(run_file(file), "H6R", n);
    ASSERT_FALSE(IR::Instrm_Error) << file << IR::Instrm_Error_Message.trimmed();
    EXPECT_EQ(n.numor, 4321);
    EXPECT_EQ(n.nb_frames, 2);
    EXPECT_EQ(n.calc_angle_type, 3);
    EXPECT_EQ(n.control_codes(7), 70);
    EXPECT_EQ(n.scans(3), 160.0f);
    EXPECT_EQ(n.scan_type.trimmed(), "2theta");
    EXPECT_EQ(n.title.trimmed(), "Nickel H6R");
    EXPECT_FLOAT_EQ(n.time, 103.0f);
    EXPECT_EQ(n.monitor, 3000.0f);
    ASSERT_EQ(n.frame_values.extent(1), 4);
    EXPECT_EQ(n.frame_values(3, 2), 302.0f);
    EXPECT_FLOAT_EQ(n.frame_values(4, 2), 20.02f);
    ASSERT_EQ(n.counts.extent(1), 10);
    EXPECT_EQ(n.counts(10, 2), 30.0f);
  }
  // The record still holds the second file of the loop. The instrument text is kept as that file
  // writes it, in lower case, so code that compares it must allow for case.
  EXPECT_EQ(n.instrument.trimmed(), "xh6r");
  IR::Read_Powder_Numor(run_file("h6r_2frames.dat"), "H6R", n, true);
  EXPECT_FALSE(IR::Instrm_Error);
  EXPECT_FLOAT_EQ(n.time, 51.0f);
  EXPECT_EQ(n.monitor, 2000.0f);
  // Unlike the K3M and P8T header-only reads, this one makes the counts array and leaves it at
  // zero. An allocated array is therefore no proof that counts were read.
  EXPECT_EQ(n.counts.extent(2), 2);
  EXPECT_EQ(n.counts(1, 1), 0.0f);
  IR::Read_Powder_Numor(run_file("h6r_frame3_five.dat"), "H6R", n);
  // The error names the frame that failed and pads the numor to six digits, so 4321 appears as
  // 004321. What was read before the failure stays in the record, as the two checks below show
  // with the monitor and a count of frame 2.
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(),
            "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 3 Numor:004321");
  EXPECT_EQ(n.monitor, 6000.0f);
  EXPECT_EQ(n.counts(1, 2), 21.0f);
}

TEST(PowderRuns, N7AndV35) {
  IR::Powder_Numor n;
  IR::Read_Powder_Numor(run_file("n7_9detectors.dat"), "N7", n);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.instrument.trimmed(), "N7");
  // The leading blank belongs to the expected title: trimmed() takes blanks off the end only.
  EXPECT_EQ(n.title.trimmed(), " Sample");
  EXPECT_EQ(n.scan_type.trimmed(), "2Theta");
  EXPECT_EQ(n.monitor, 5000.0f);
  EXPECT_EQ(n.wavelength, 2.41f);
  EXPECT_EQ(n.frame_values(3, 1), 20.0f);
  EXPECT_EQ(n.conditions(1), 2.0f);
  EXPECT_EQ(n.conditions(3), 1.8f);
  // The second index is the detector here, not a frame: cell 64 of detector 9 holds 100 * 9 + 64 =
  // 964.
  EXPECT_EQ(n.counts(64, 9), 964.0f);
  IR::Read_Powder_Numor(run_file("n7_8detectors.dat"), "N7", n);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "Problem reading Counts for Detector 9 for N7 Instrument");
  // Detector 9 is missing, yet the eight detectors read before the error remain in the record.
  EXPECT_EQ(n.counts(64, 8), 864.0f);

  IR::Read_Powder_Numor(run_file("v35_1600.dat"), "V35", n);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.numor, 55555);
  EXPECT_EQ(n.nb_pixels, 1600);
  EXPECT_EQ(n.scans(2), 0.1f);
  EXPECT_EQ(n.scans(1), 2.5f);
  EXPECT_EQ(n.title.trimmed(), " Y2O3-- Vanadium can");
  EXPECT_EQ(n.wavelength, 1.3f);
  EXPECT_EQ(n.monitor, 90000.0f);
  EXPECT_EQ(n.time, 600.0f);
  EXPECT_EQ(n.conditions(3), 5.0f);
  EXPECT_FALSE(n.frame_values.allocated());
  // The expected count is the remainder of the pixel number by 97. For the last pixel, 1600 - 16 *
  // 97 = 48.
  EXPECT_EQ(n.counts(1600, 1), static_cast<float>(1600 % 97));
  IR::Read_Powder_Numor(run_file("v35_1600.dat"), "V35", n, true);
  // A header-only read of this instrument reports no pixels at all, whereas K3M still reports its
  // 25.
  EXPECT_EQ(n.nb_pixels, 0);
  EXPECT_FALSE(n.counts.allocated());
}

// A header asking for more values than its file's lines can hold is damaged: it is refused before its arrays are
// made, so that a small file never makes a large one (900000 frames of a three-frame run: 26 million values).
TEST(PowderRuns, AHeaderBeyondWhatItsFileHoldsIsRefusedBeforeItsArrays) {
  std::ifstream in(run_file("k3m_3frames.dat"));
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  const std::string header = "       0       0       0       1       2       0       3       0       0       0";
  const size_t at = text.find(header);
  // Must stop the test when the line is absent, because replace() throws for a position past the
  // end of the text.
  ASSERT_NE(at, std::string::npos);
  // Only the seventh field changes, from 3 to 900000, and it stays eight characters wide so that
  // the other columns do not move.
  text.replace(at, header.size(), "       0       0       0       1       2       0  900000       0       0       0");
  const std::string damaged = (std::filesystem::temp_directory_path() / "k3m_900000_frames.dat").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(damaged) << text;
  IR::Powder_Numor n;
  IR::Read_Powder_Numor(damaged, "K3M", n);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "Counts problems in Numor format for K3M Instrument");
  // At 25 counts and 4 frame values a frame, 900000 frames would need 29 * 900000 = 26.1 million
  // values. Neither array may exist after the refusal.
  EXPECT_FALSE(n.counts.allocated());
  EXPECT_FALSE(n.frame_values.allocated());
  std::filesystem::remove(damaged);
}

TEST(PowderRuns, RefusedRunsAndNames) {
  struct Row {
    std::string file;
    std::string instrument;
    std::string message;
  };
  // Messages are compared whole, including a leading blank and the choice between "with" and "to",
  // which differs by instrument. The K3MX and K3 rows show that an instrument name has to match in
  // full, not by its beginning.
  const std::vector<Row> rows = {
      {"k3m_86_values.dat", "K3M", "Counts problems in Numor format for K3M Instrument"},
      {"k3m_other_instrument.dat", "K3M", "This numor does not correspond with K3M Format"},
      {"k3m_missing_block.dat", "K3M", "This numor does not correspond with K3M Format"},
      {"k3m_missing_block.dat", "P8T", "This numor does not correspond with P8T Format"},
      {"p8t_c_no_f2_values.dat", "P8T", "Problem reading Time, Monitor, Counts, Angles parameters in Numor:123456"},
      {"p8t_c_short_counts.dat", "P8T", "Problem reading Counts in Numor:123456"},
      {"absent.dat", "K3M", " Problems trying to read the Numor for K3M Instrument in file " + run_file("absent.dat")},
      {"k3m_3frames.dat", "K3MX", " Not Implemented for the Powder Instrument name: K3MX"},
      {"k3m_3frames.dat", "K3", " Not Implemented for the Powder Instrument name: K3"},
      {"k3m_3frames.dat", "H6R", "This numor does not correspond to H6R Format"},
      {"h6r_no_a_block.dat", "H6R", "This numor does not correspond to H6R Format"},
      {"k3m_3frames.dat", "N7", "This numor does not correspond with N7 Format"},
      {"v35_seven_f.dat", "V35", "This numor: " + run_file("v35_seven_f.dat") + " does not correspond with V35 Format"},
      {"absent.dat", "V35", " Problems trying to read the numor for V35 Instrument in file " + run_file("absent.dat")},
      {"run.Z", "K3M", " Numor file is compressed. Please uncompress the numor before to use this routine"},
  };
  for (const Row& r : rows) {
    // A new record for each row keeps one refused file from influencing the next.
    IR::Powder_Numor n;
    IR::Read_Powder_Numor(run_file(r.file), r.instrument, n);
    EXPECT_TRUE(IR::Instrm_Error) << r.file << " " << r.instrument;
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), r.message) << r.file << " " << r.instrument;
  }
  IR::Powder_Numor n;
  IR::Read_Powder_Numor(run_file("k3m_other_instrument.dat"), "K3M", n);
  // Refusal comes after the header fields are stored: the numor and the file's own instrument name
  // can be read from the record even though the error is set.
  EXPECT_EQ(n.numor, 1234);
  EXPECT_EQ(n.instrument.trimmed(), "P8T");
  // Blank names return at once; the compressed test is case-sensitive and looks at the name only.
  IR::Read_Powder_Numor("", "K3M", n);
  // The read before the blank name ended in an error, so a false flag here means that the early
  // return still clears the error state.
  EXPECT_FALSE(IR::Instrm_Error);
  IR::Read_Powder_Numor(run_file("k3m_3frames.dat"), "  ", n);
  EXPECT_FALSE(IR::Instrm_Error);
  // The 1234 from the refused file is gone, so blank names also leave an emptied record.
  EXPECT_EQ(n.numor, 0);
  // Neither the lower-case .z ending nor the .Z inside the folder name counts as compressed, so
  // the reader goes on and reports a file it cannot open.
  IR::Read_Powder_Numor("/no/such/Data.Zn/run.z", "K3M", n);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(),
            " Problems trying to read the Numor for K3M Instrument in file /no/such/Data.Zn/run.z");
  // Backslashes become forward slashes before the file is opened, and the message quotes the
  // converted path.
  IR::Read_Powder_Numor("no\\such\\run.dat", "P8T", n);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Problems trying to read the Numor for P8T Instrument in file no/such/run.dat");
}

// Every fixture cut at every line, and with every count line's first field altered, reads without a fault:
// either a record or the module's error, under the sanitizers.
TEST(PowderRuns, TruncationSweep) {
  // The process number keeps test processes that run at the same time from overwriting each
  // other's cut file.
  const std::string dir = std::filesystem::temp_directory_path().string() + "/vx_powder_sweep_" +
                          std::to_string(getpid());
  std::filesystem::create_directories(dir);
  // Each pair gives a file and the name that selects its reader below. "generic" is a word of this
  // test only and leads to the generic reader; T4, B58 and M84 lead to the single-crystal record,
  // the others to the powder record.
  const std::vector<std::pair<std::string, std::string>> fixtures = {
      {"k3m_3frames.dat", "K3M"}, {"p8t_layout_a.dat", "P8T"}, {"p8t_layout_b.dat", "P8T"}, {"p8t_layout_c.dat", "P8T"},
      {"h6r_2frames.dat", "H6R"}, {"n7_9detectors.dat", "N7"},   {"v35_1600.dat", "V35"},
      {"t4_qscan.dat", "T4"},     {"b58_area_five.dat", "B58"}, {"m84_10frames.dat", "M84"},
      {"v35_generic.dat", "generic"}};
  const std::string cut = dir + "/cut.dat";
  for (const auto& [file, inst] : fixtures) {
    std::ifstream in(run_file(file));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Opening the stream discards the previous content, and leaving the lambda closes it, so each
    // read sees exactly the lines passed in.
    auto write = [&](const std::vector<std::string>& v) {
      std::ofstream out(cut);
      for (const auto& l : v) out << l << '\n';
    };
    // The bound is inclusive: n = 0 writes an empty file and n = lines.size() the complete one.
    for (size_t n = 0; n <= lines.size(); ++n) {
      write(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(n)));
      if (inst == "generic") {
        IR::Generic_Numor g;
        IR::Read_Generic_Numor_V35(cut, g);
        // The stored count must agree with the number of values even when the file ends early,
        // since callers may loop by either.
        EXPECT_EQ(g.counts_information.values.size(), g.counts_information.count) << file << " cut " << n;
        continue;
      }
      for (bool h : {false, true}) {
        if (inst == "T4" || inst == "B58" || inst == "M84") {
          IR::SXtal_Numor s;
          IR::Read_SXtal_Numor(cut, inst, s, h);
          // Success and error are both acceptable for a cut file, so the flag is not checked. The
          // rule tested is that an array that exists has as many rows as the record has pixels.
          if (s.counts.allocated()) {
            EXPECT_EQ(s.counts.extent(1), s.nb_pixels) << file << " cut " << n;
          }
          continue;
        }
        IR::Powder_Numor r;
        IR::Read_Powder_Numor(cut, inst, r, h);
        if (r.counts.allocated()) {
          EXPECT_EQ(r.counts.extent(1), r.nb_pixels) << file << " cut " << n;
        }
      }
    }
    for (size_t i = 1; i < lines.size(); ++i) {
      // Picks the lines that follow a block marker, meaning a line that begins with ten copies of
      // one capital letter. The length is tested first because the first character and the
      // ten-character compare rely on it.
      if (lines[i - 1].size() < 10 || !std::isupper(static_cast<unsigned char>(lines[i - 1][0])) || lines[i - 1].compare(0, 10, std::string(10, lines[i - 1][0])) != 0) continue;
      // Each replacement is eight characters wide, one field: a negative number, a huge one, text,
      // zero and a plausible but different value.
      for (const char* field : {"      -1", "99999999", "     abc", "       0", "    1000"}) {
        auto v = lines;
        // The length test is needed because substr() throws when it starts past the end. A line of
        // eight characters or fewer is replaced as a whole.
        v[i] = std::string(field) + (v[i].size() > 8 ? v[i].substr(8) : "");
        write(v);
        if (inst == "generic") {
          IR::Generic_Numor g;
          IR::Read_Generic_Numor_V35(cut, g);
          continue;
        }
        if (inst == "T4" || inst == "B58" || inst == "M84") {
          IR::SXtal_Numor s;
          IR::Read_SXtal_Numor(cut, inst, s);
          continue;
        }
        IR::Powder_Numor r;
        IR::Read_Powder_Numor(cut, inst, r);
        if (r.counts.allocated()) {
          EXPECT_EQ(r.counts.extent(1), r.nb_pixels) << file << " line " << i;
        }
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
