/*
 * Checks how M84 runs are read into a record: which frames end up in it, when the header is parsed
 * again and what the refusals say. Read hands a list of frames, or none, to Read_SXtal_Numor, and
 * ExpectFrame then compares one column with values computed from the frame number. The record
 * remembers its file between calls, and the outcome of a call is left in the shared Instrm_Error
 * and its message, so the order of the calls inside a test matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "support/listing_support.hpp"

namespace IR = ORVL_Instrument_Runs;

namespace {

std::string run_file(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/patterns/runs/" + name; }

class M84Runs : public vxtest::UnitListingTest {
 protected:
  M84Runs() : UnitListingTest("vx_m84_runs_") {}
  // With header false, a null frames pointer asks for the whole run, while an empty vector becomes
  // an allocated list of size 0, which is refused. The list handed over counts from 1, hence the
  // shift in the copy.
  void Read(IR::SXtal_Numor& n, const std::vector<int>* frames, bool header = false,
            const std::string& file = run_file("m84_10frames.dat")) {
    vx::rt::Vec<int> f;
    if (frames) {
      f.allocate(static_cast<int>(frames->size()));
      for (size_t i = 0; i < frames->size(); ++i) f(static_cast<int>(i) + 1) = (*frames)[i];
    }
    IR::Read_SXtal_Numor(file, "M84", n, header, frames ? &f : nullptr);
  }
  // Column c of the record holds frame s: time s, monitor 500+s, angles s and s+1, counts 10s+p.
  static void ExpectFrame(const IR::SXtal_Numor& n, int c, int s) {
    EXPECT_EQ(n.selected_frames(c), s);
    EXPECT_FLOAT_EQ(n.frame_values(1, c), static_cast<float>(s)) << c;
    EXPECT_FLOAT_EQ(n.frame_values(2, c), 500.0f + static_cast<float>(s)) << c;
    EXPECT_FLOAT_EQ(n.frame_values(3, c), 40.0f + static_cast<float>(s)) << c;
    EXPECT_FLOAT_EQ(n.frame_values(5, c), static_cast<float>(s + 1)) << c;
    EXPECT_EQ(n.counts(4, c), static_cast<float>(10 * s + 4)) << c;
  }
};

TEST_F(M84Runs, SelectedFrames) {
  IR::SXtal_Numor n;
  // Frames 0 and 99 lie outside 1 to 10 and are dropped without an error because a valid one
  // remains, so the arrays get a single column, for frame 3.
  const std::vector<int> some = {0, 3, 99};
  Read(n, &some);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  EXPECT_EQ(n.file_name.trimmed(), run_file("m84_10frames.dat"));
  EXPECT_EQ(n.numor, 12345);
  EXPECT_EQ(n.nb_frames, 10);
  EXPECT_EQ(n.scan_type.trimmed(), "omega");
  EXPECT_EQ(n.frame_lines, 8);
  ASSERT_EQ(n.selected_frames.size(), 1);
  ASSERT_EQ(n.counts.extent(2), 1);
  ASSERT_EQ(n.frame_values.extent(1), 5);
  ExpectFrame(n, 1, 3);
  // Forward, back and forward again, and a repeated frame.
  const std::vector<int> again = {5, 2, 5};
  Read(n, &again);
  ASSERT_FALSE(IR::Instrm_Error) << IR::Instrm_Error_Message.trimmed();
  ASSERT_EQ(n.counts.extent(2), 3);
  // Columns follow the order of the request, not of the file: {5, 2, 5} puts frame 5 in columns 1
  // and 3.
  ExpectFrame(n, 1, 5);
  ExpectFrame(n, 2, 2);
  ExpectFrame(n, 3, 5);
  Read(n, nullptr);
  ASSERT_FALSE(IR::Instrm_Error);
  ASSERT_EQ(n.counts.extent(2), 10);
  for (int c = 1; c <= 10; ++c) ExpectFrame(n, c, c);
  // After the last frame the file is read again from the frame asked for.
  const std::vector<int> first = {1};
  Read(n, &first);
  ASSERT_FALSE(IR::Instrm_Error);
  ExpectFrame(n, 1, 1);
  // Once 0 and 11 are dropped nothing is left, which is refused just like a list that was empty
  // from the start.
  for (const std::vector<int>& bad : {std::vector<int>{0, 11}, std::vector<int>{}}) {
    Read(n, &bad);
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " Invalid frames selection.");
  }
}

TEST_F(M84Runs, HeaderOnceAndHeaderOnly) {
  IR::SXtal_Numor n, other;
  Read(n, nullptr, true);
  ASSERT_FALSE(IR::Instrm_Error);
  EXPECT_EQ(n.nb_pixels, 4);
  EXPECT_FALSE(n.counts.allocated() || n.frame_values.allocated());
  const std::vector<int> two = {2};
  Read(n, &two);
  ExpectFrame(n, 1, 2);
  // The same file into the same record, header only: nothing changes.
  n.numor = 99;
  Read(n, nullptr, true);
  // The 99 survives because the header is not parsed again; parsing would have put 12345 back.
  EXPECT_EQ(n.numor, 99);
  EXPECT_EQ(n.counts.extent(2), 1);
  // Another record reads the header itself.
  Read(other, &two);
  EXPECT_EQ(other.numor, 12345);
  // A reset record reads it again.
  IR::Init_SXtal_Numor(n);
  Read(n, &two);
  EXPECT_EQ(n.numor, 12345);
}

TEST_F(M84Runs, Refused) {
  IR::SXtal_Numor n;
  Read(n, nullptr, false, run_file("m84_frame4_short.dat"));
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(),
            "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 4, Numor:012345");
  // Frames read before the failure stay in the record, and the first count of the broken frame 4
  // is still zero.
  ExpectFrame(n, 3, 3);
  EXPECT_EQ(n.counts(1, 4), 0.0f);
  // A run of another instrument leaves the record without a file, so the header is read again.
  for (int k = 0; k < 2; ++k) {
    Read(n, nullptr, false, run_file("t4_omega.dat"));
    EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), "This numor does not match with M84 Format");
    EXPECT_TRUE(n.file_name.blank());
  }
  const std::string no_header = (dir_ / "no_header.dat").string(), no_frame = (dir_ / "no_frame.dat").string();
  // The line of 80 S opens a frame: here nothing stands before it, in the next file nothing
  // follows it. Each temporary stream closes at the end of its statement, so the text is on disk
  // before Read opens it.
  std::ofstream(no_header) << std::string(80, 'S') << "\n1\n";
  std::ofstream(no_frame) << "header line\n" << std::string(80, 'S') << "\n";
  Read(n, nullptr, false, no_header);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " " + no_header + " has no header.");
  Read(n, nullptr, false, no_frame);
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " " + no_frame + " has no frame.");
  Read(n, nullptr, false, (dir_ / "absent.dat").string());
  EXPECT_EQ(IR::Instrm_Error_Message.trimmed(), " The file " + (dir_ / "absent.dat").string() + " does not exist.");
}

}  // namespace
