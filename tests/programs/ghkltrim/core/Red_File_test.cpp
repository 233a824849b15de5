// The data-reduction job file without a window: round trips, the hand-written layout, the writer's formats, the reader's errors and bad input.
#include "core/Red_File.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/ghkltrim/ghkltrim_test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace RF = Red_File;
using ghkltrim_test::expect_same_job;
using ghkltrim_test::file_text;
using ghkltrim_test::Folder;
using ghkltrim_test::write_file;

RF::Row_Matrix rows(std::initializer_list<float> v) {
  RF::Row_Matrix m{};
  int i = 1;
  for (float x : v) m(i++) = x;
  return m;
}

// A job that sets every keyword, with a twin law of type 2 and three domains.
RF::Red_Job full_job() {
  RF::Red_Job j;
  j.code = "full";
  j.file_name = "full.red";
  j.title = "Every keyword of the job file";
  j.input_file = "crystal data.hkl";
  j.output_name = "other";
  j.space_group = "P 21/c";
  j.cell_lengths = {5.123456f, 6.5f, 7.25f};
  j.cell_angles = {90.0f, 101.2500f, 90.0f};
  j.cell_given = true;
  j.wavelength = 0.84f;
  j.wavelength_given = true;
  j.hkl_type = 4;
  j.transformation = rows({0, 1, 0, -1, 0, 0, 0, 0, 1});
  j.transformation_given = true;
  j.friedel = false;
  j.scale = 0.0125f;
  j.scale_given = true;
  j.epsilon = 0.25f;
  j.epsilon_given = true;
  j.kvec = {0.5f, 0.0f, -0.3333f};
  j.kvec_given = true;
  j.average_domains = true;
  j.powder = true;
  j.twin = true;
  j.twin_name = "Three domains";
  j.twin_type = 2;
  j.domain_count = 3;
  j.domains(1) = rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  j.domains(2) = rows({0, 1, 0, -1, 0, 0, 0, 0, 1});
  j.domains(3) = rows({0.5f, 0, 0, 0, 2, 0, 0, 0, -1});
  j.twin_transformation = rows({1, 2, 3, 4, 5, 6, 7, 8, 9});
  j.twin_transformation_given = true;
  j.ub_matrix = rows({0.1f, 0.2f, 0.3f, -0.2f, 0.1f, 0, 0, 0, 0.0886f});
  j.ub_given = true;
  j.diffractometer = "D9";
  j.twin_space_group = "P 2/m";
  j.twin_space_group_given = true;
  return j;
}

// The job as the editor reads a file: its code from the name unless given.
RF::Red_Job read(const std::string& name, const std::string& code = "") {
  RF::Red_Job j;
  j.file_name = name;
  j.code = code.empty() ? RF::code_of(name) : code;
  RF::read_red_file(j);
  return j;
}

TEST(RedFile, AJobWithEveryKeywordAndATwinLawReadsBackAsWritten) {
  Folder here;
  RF::Red_Job j = full_job();
  RF::write_red_file(j);
  ASSERT_EQ(j.status, 0);
  EXPECT_TRUE(j.messages.empty());
  // The file names the job's own output name as OUTFIL, and the record looks for the results of that name.
  EXPECT_EQ(j.output_name.trimmed(), "other");
  const RF::Red_Job back = read("full.red");
  EXPECT_EQ(back.status, 0);
  expect_same_job(back, j);
  EXPECT_EQ(back.output_name.trimmed(), "other");
  // Rows stay rows: the second domain's first row is 0 1 0.
  EXPECT_FLOAT_EQ(back.domains(2)(2), 1.0f);
  EXPECT_FLOAT_EQ(back.domains(2)(4), -1.0f);
}

TEST(RedFile, TheWriterLaysOutItsLinesInOrderAndInTheirFormats) {
  RF::Red_Job j;
  j.code = "five";
  j.cell_lengths = {5, 5, 5};
  j.cell_angles = {90, 90, 90};
  j.cell_given = true;
  j.hkl_type = 1;
  const std::vector<std::string> expected = {
      "TITLE", "INPFIL", "OUTFIL five", "CELL     5.000000    5.000000    5.000000     90.0000     90.0000     90.0000",
      "HKL_T    1"};
  EXPECT_EQ(RF::red_file_lines(j), expected);
  // Friedel's law holds after a reset: no NFRDL line.
  RF::reset_red_job(j);
  EXPECT_TRUE(j.friedel);
  for (const std::string& l : RF::red_file_lines(j)) EXPECT_NE(l, "NFRDL");

  const std::vector<std::string> full = RF::red_file_lines(full_job());
  const std::vector<std::string> expected_full = {
      "TITLE Every keyword of the job file",
      "INPFIL crystal data.hkl",
      "OUTFIL other",
      "CELL     5.123456    6.500000    7.250000     90.0000    101.2500     90.0000",
      "SPGR P 21/c",
      "WAVE      0.84000",
      "HKL_T    4",
      "TRANSF       0.0000      1.0000      0.0000     -1.0000      0.0000      0.0000      0.0000      0.0000      1.0000",
      "NFRDL",
      "SCALE   0.1250E-01",
      "POWDER",
      "EPSIL       0.2500",
      "KVEC       0.5000      0.0000     -0.3333",
      "DOMAIN",
      "TWIN",
      "TWIN_nam Three domains",
      "TWIN_typ    2",
      "TWIN_trf       1.0000      2.0000      3.0000      4.0000      5.0000      6.0000      7.0000      8.0000      9.0000",
      "TWIN_mat       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      0.0000      1.0000",
      "TWIN_mat       0.0000      1.0000      0.0000     -1.0000      0.0000      0.0000      0.0000      0.0000      1.0000",
      "TWIN_mat       0.5000      0.0000      0.0000      0.0000      2.0000      0.0000      0.0000      0.0000     -1.0000",
      "TWIN_ubm       0.1000      0.2000      0.3000     -0.2000      0.1000      0.0000      0.0000      0.0000      0.0886",
      "TWIN_mac D9",
      "TWIN_spg P 2/m",
      "TWIN_end"};
  EXPECT_EQ(full, expected_full);
}

TEST(RedFile, TheHandWrittenLayoutReadsWritesAndReadsAgainToTheSameRecordAndFile) {
  Folder here;
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/ghkltrim/hand_written_twin.red", "ho2banio5.red");
  RF::Red_Job first = read("ho2banio5.red");
  ASSERT_EQ(first.status, 0);
  EXPECT_TRUE(first.messages.empty());
  // Lower-case and long keywords by their first five letters, values cut at "!", the block's items exactly.
  EXPECT_EQ(first.title.trimmed(), "Ho2BaNiO5 at 1.5 K, twinned crystal");
  EXPECT_EQ(first.input_file.trimmed(), "ho2banio5_d10.hkl");
  EXPECT_EQ(first.output_name.trimmed(), "ho2banio5");
  EXPECT_EQ(first.space_group.trimmed(), "I m m m");
  EXPECT_TRUE(first.cell_given);
  EXPECT_FLOAT_EQ(first.cell_lengths(3), 11.286f);
  EXPECT_FLOAT_EQ(first.wavelength, 1.26f);
  EXPECT_EQ(first.hkl_type, 3);
  EXPECT_TRUE(first.transformation_given);
  EXPECT_FALSE(first.friedel);
  EXPECT_FLOAT_EQ(first.scale, 2.5e-3f);
  EXPECT_TRUE(first.powder);
  EXPECT_FLOAT_EQ(first.epsilon, 0.005f);
  EXPECT_FLOAT_EQ(first.kvec(3), 0.5f);
  EXPECT_TRUE(first.average_domains);
  EXPECT_FLOAT_EQ(first.warning, 12.5f);
  EXPECT_TRUE(first.twin);
  EXPECT_EQ(first.twin_name.trimmed(), "Pseudo-tetragonal twin ! by 90 degrees");  // the name is not cut
  EXPECT_EQ(first.twin_type, 2);
  EXPECT_EQ(first.domain_count, 3);
  EXPECT_FLOAT_EQ(first.domains(3)(2), -1.0f);
  EXPECT_TRUE(first.ub_given);
  EXPECT_EQ(first.diffractometer.trimmed(), "D10");
  EXPECT_EQ(first.twin_space_group.trimmed(), "I m m m");

  first.file_name = "first.red";
  RF::write_red_file(first);
  ASSERT_EQ(first.status, 0);
  RF::Red_Job second = read("first.red", "ho2banio5");
  ASSERT_EQ(second.status, 0);
  expect_same_job(second, first);
  second.file_name = "second.red";
  RF::write_red_file(second);
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(file_text("second.red"), file_text("first.red"));
  // Every line the writer does not write itself comes back as it was read: the comments, the blank line, WARN, and
  // in the twin block its comment and the lower-case item; the lines it writes are each written once.
  const std::string saved = file_text("first.red");
  for (const char* line : {"! A hand-written job for the data-reduction engine, in the layout its users write\n\n",
                           "\nwarn 12.5\n", "\nTWIN\n# the twin law\ntwin_nam ignored, lower case\nTWIN_nam ",
                           "\nTWIN_end\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  EXPECT_EQ(saved.find("TITLE"), saved.rfind("TITLE"));
  EXPECT_EQ(saved.find("inpfil"), std::string::npos);
  // A second reading into the same record holds each kept line once, as the first did.
  RF::read_red_file(second);
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(RF::red_file_lines(second), RF::red_file_lines(first));
}

// Open, save, open: the file's own OUTFIL, the comments after the values, and every digit the numbers were written
// with come back, and a second save is the first byte for byte.
TEST(RedFile, ASaveKeepsTheOutfilTheCommentsAndTheDigitsOfTheFile) {
  Folder here;
  write_file("fine.red",
             "TITLE fine digits\nINPFIL fine.hkl ! from the diffractometer\nOUTFIL fine_results\n"
             "CELL 5.12345 6.5 7.25 90 101.125 90\nWAVE 0.832456 ! monochromator\nHKL_T 1\n"
             "SCALE 2.34567\nEPSIL 0.0000123\nNFRDL ! magnetic\nTWIN ! two domains\nTWIN_nam t\nTWIN_typ 1\n"
             "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0.33333 0 0 0 1 0 0 0 -1 ! the second domain, whose comment is long\n"
             "TWIN_ubm 0.0123456 -0.0234567 0.1 0 0.0456789 0 0 0 0.0886\nTWIN_end\n");
  RF::Red_Job job = read("fine.red");
  ASSERT_EQ(job.status, 0);
  job.file_name = "saved.red";
  RF::write_red_file(job);
  ASSERT_EQ(job.status, 0);
  const std::string saved = file_text("saved.red");
  for (const char* text : {"INPFIL fine.hkl ! from the diffractometer\n", "OUTFIL fine_results\n",
                           "    5.123450", "    101.1250", "     0.832456 ! monochromator\n",
                           "SCALE      2.34567\n", "EPSIL    0.0000123\n", "NFRDL ! magnetic\n", "TWIN ! two domains\n", "0.33333",
                           "! the second domain, whose comment is long\n", "   0.0123456  -0.0234567",
                           "   0.0456789"})
    EXPECT_NE(saved.find(text), std::string::npos) << text << "\n" << saved;
  RF::Red_Job back = read("saved.red", "fine");
  ASSERT_EQ(back.status, 0);
  expect_same_job(back, job);
  EXPECT_FLOAT_EQ(back.epsilon, 0.0000123f);
  EXPECT_FLOAT_EQ(back.scale, 2.34567f);
  EXPECT_EQ(back.output_name.trimmed(), "fine_results");
  back.file_name = "again.red";
  RF::write_red_file(back);
  EXPECT_EQ(file_text("again.red"), saved);
}

// Each unreadable value stops the reading with its box; what was read before stays in the record.
TEST(RedFile, ReadingErrorsStopWithTheirMessageAndKeepWhatWasRead) {
  struct Case {
    std::string name, text, message;
  };
  const std::string head = "TITLE before the error\n";
  const std::string twin = "TWIN\nTWIN_nam t\n";
  auto nine_minus_one = [](const char* item) { return std::string(item) + " 1 0 0 0 1 0 0 0\n"; };
  const std::vector<Case> cases = {
      {"kvec_two", head + "KVEC 0.5 0.5\n", "Error reading the propagation vector!"},
      {"kvec_word", head + "KVEC 0.5 x 0.5\n", "Error reading the propagation vector!"},
      {"cell_five", head + "CELL 5 5 5 90 90\n", "Error reading the CELL value!"},
      {"cell_word", head + "CELL 5 5 5 90 90 ninety\n", "Error reading the CELL value!"},
      {"wave_word", head + "WAVE lambda\n", "Error reading the WAVE value!"},
      {"wave_huge", head + "WAVE 1e99\n", "Error reading the WAVE value!"},
      {"wave_zero", head + "WAVE 0\n", "Error reading the WAVE value!"},
      // The one check of a cell, naming the constant as written.
      {"cell_zero", head + "CELL 0 5 5 90 90 90\n",
       "Error reading the CELL value: a 0 is not a length of a cell: it is a positive number"},
      {"cell_negative", head + "CELL 5 -4.3 5 90 90 90\n",
       "Error reading the CELL value: b -4.3 is not a length of a cell: it is a positive number"},
      {"cell_flat", head + "CELL 5 5 5 90 1.8E2 90\n",
       "Error reading the CELL value: beta 1.8E2 is not an angle of a cell: it lies between 0 and 180 degrees"},
      {"cell_nan", head + "CELL 5 5 nan 90 90 90\n", "Error reading the CELL value!"},
      {"scale_negative", head + "SCALE -2\n", "Error reading the SCALE value!"},
      {"scale_huge", head + "SCALE 1e39\n", "Error reading the SCALE value!"},
      {"twin_ubm_inf", head + twin + "TWIN_ubm 1 0 0 0 1 0 0 0 inf\n", "Error reading the TWIN law file, item: TWIN_ubm"},
      {"hkl_word", head + "HKL_T three\n", "Error reading the HKL_T value!"},
      {"hkl_range", head + "HKL_T 12\n", "Error reading the HKL_T value!"},
      {"hkl_negative", head + "HKL_T -1\n", "Error reading the HKL_T value!"},
      {"transf_eight", head + nine_minus_one("TRANSF"), "Error reading the TRANSF value!"},
      {"scale_blank", head + "SCALE\n", "Error reading the SCALE value!"},
      {"epsil_word", head + "EPSIL e\n", "Error reading the EPSIL value!"},
      {"twin_typ_word", head + twin + "TWIN_typ two\n", "Error reading the TWIN law file, item: TWIN_typ"},
      {"twin_typ_4", head + twin + "TWIN_typ 4\n", "Illegal TWIN_typ: It should be 1,2 or 3!"},
      {"twin_typ_7", head + twin + "TWIN_typ 7\n", "Illegal TWIN_typ: It should be 1,2 or 3!"},
      {"twin_trf_eight", head + twin + nine_minus_one("TWIN_trf"), "Error reading the TWIN law file, item: TWIN_trf"},
      {"twin_mat_eight", head + twin + nine_minus_one("TWIN_mat"), "Error reading the TWIN law file, item: TWIN_mat"},
      {"twin_ubm_word", head + twin + "TWIN_ubm 1 0 0 0 1 0 0 0 one\n", "Error reading the TWIN law file, item: TWIN_ubm"},
  };
  Folder here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(c.name + ".red", c.text + "SPGR P 1\n");
    const RF::Red_Job j = read(c.name + ".red");
    EXPECT_EQ(j.status, -1);
    ASSERT_EQ(j.messages.size(), 1u);
    EXPECT_EQ(j.messages[0].box, RF::Box::Error);
    // The message, then the file, the line and its text.
    const std::string& said = j.messages[0].text;
    EXPECT_EQ(said.substr(0, said.find('\n')), c.message);
    const std::string& last = c.text.substr(c.text.rfind('\n', c.text.size() - 2) + 1);
    EXPECT_EQ(said.substr(said.find('\n') + 1),
              c.name + ".red, line " + std::to_string(std::count(c.text.begin(), c.text.end(), '\n')) + ": " +
                  last.substr(0, last.size() - 1));
    EXPECT_EQ(j.title.trimmed(), "before the error");
    EXPECT_EQ(j.space_group.trimmed(), "") << "reading went on past the error";
    EXPECT_FALSE(j.twin);
    EXPECT_FALSE(j.kvec_given);
    EXPECT_FALSE(j.cell_given);
  }

  const RF::Red_Job missing = read("missing.red");
  EXPECT_EQ(missing.status, -1);
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_EQ(missing.messages[0].text, "Cannot Found the Input Hkltrim File!");
  // A folder of that name cannot be opened as a file; neither can anything but a regular file.
  fs::create_directory("folder.red");
  const RF::Red_Job folder = read("folder.red");
  EXPECT_EQ(folder.status, -1);
  ASSERT_EQ(folder.messages.size(), 1u);
  EXPECT_EQ(folder.messages[0].text, "Open procedure was impossible for the Input Hkltrim File!");
  // A file far beyond any job is refused by its size, before it is read into memory.
  write_file("huge.red", "TITLE big\n" + std::string(RF::Max_File_Bytes, '!'));
  const RF::Red_Job huge = read("huge.red");
  EXPECT_EQ(huge.status, -1);
  ASSERT_EQ(huge.messages.size(), 1u);
  EXPECT_EQ(huge.messages[0].text, "The Input Hkltrim File huge.red holds " + std::to_string(RF::Max_File_Bytes + 10) +
                                       " bytes, more than the 1048576 a job file may hold!");
  EXPECT_TRUE(huge.title.trimmed().empty());
}

TEST(RedFile, MoreThanTwentyFourDomainMatricesKeepTheFirstWithOneBox) {
  Folder here;
  std::string text = "TWIN\nTWIN_typ 1\n";
  for (int d = 1; d <= 25; ++d) text += "TWIN_mat " + std::to_string(d) + " 0 0 0 1 0 0 0 1\n";
  text += "TWIN_mac D19\nTWIN_end\nWAVE 1.5\n";
  write_file("many.red", text);
  const RF::Red_Job j = read("many.red");
  EXPECT_EQ(j.status, 0);
  EXPECT_EQ(j.domain_count, 24);
  EXPECT_FLOAT_EQ(j.domains(24)(1), 24.0f);
  ASSERT_EQ(j.messages.size(), 1u);
  EXPECT_EQ(j.messages[0].box, RF::Box::Info);
  EXPECT_EQ(j.messages[0].text, "Only 24 domain matrices are kept; the others were ignored");
  // The reading went on: the block's end and the line after it.
  EXPECT_EQ(j.diffractometer.trimmed(), "D19");
  EXPECT_TRUE(j.twin);
  EXPECT_FLOAT_EQ(j.wavelength, 1.5f);
}

TEST(RedFile, OddFilesReadWithoutCrashOrHang) {
  Folder here;
  // A block without TWIN_end runs to the end of the file and still sets the twin flag.
  write_file("open.red", "TWIN\nTWIN_typ 3\ntwin_nam x\nTWIN_mat 1 0 0 0 1 0 0 0 1\n");
  RF::Red_Job j = read("open.red");
  EXPECT_EQ(j.status, 0);
  EXPECT_TRUE(j.twin);
  EXPECT_EQ(j.twin_type, 3);
  EXPECT_EQ(j.domain_count, 1);
  EXPECT_EQ(j.twin_name.trimmed(), "") << "a lower-case item is not the name";

  // A block without its type is saved without one, so that the saved job opens again as it was read.
  write_file("untyped.red", "TITLE t\nTWIN\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n");
  j = read("untyped.red");
  ASSERT_EQ(j.status, 0);
  EXPECT_EQ(j.twin_type, 0);
  j.file_name = "untyped_saved.red";
  RF::write_red_file(j);
  ASSERT_EQ(j.status, 0);
  const RF::Red_Job saved = read("untyped_saved.red", "untyped");
  EXPECT_EQ(saved.status, 0);
  EXPECT_EQ(RF::red_file_lines(saved), RF::red_file_lines(j));

  // A value that fills its line under a short keyword does not fit under the one the writer uses: the save is
  // refused and the file is not touched.
  write_file("wide.red", "INPFI " + std::string(126, 'f') + "\n");
  write_file("wide_saved.red", "TITLE old\n");
  j = read("wide.red");
  ASSERT_EQ(j.status, 0);
  ASSERT_EQ(j.input_file.trimmed(), std::string(126, 'f'));
  j.file_name = "wide_saved.red";
  RF::write_red_file(j);
  EXPECT_EQ(j.status, -1);
  ASSERT_EQ(j.messages.size(), 1u);
  EXPECT_EQ(j.messages[0].text,
            "The item INPFIL of the Input Hkltrim File is longer than the 132 characters a line may hold!");
  EXPECT_EQ(file_text("wide_saved.red"), "TITLE old\n");

  // Lines of 10,000 characters: the format's 132 are looked at.
  write_file("long.red", "TITLE " + std::string(10000, 'x') + "\nCELL 5 5 5 90 90 90" + std::string(9000, ' ') + "7\n");
  j = read("long.red");
  EXPECT_EQ(j.status, 0);
  EXPECT_EQ(j.title.trimmed(), std::string(80, 'x'));
  EXPECT_TRUE(j.cell_given);

  // Binary content: no keyword, or a value that is no number.
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 37) % 256));
  write_file("binary.red", binary);
  j = read("binary.red");
  EXPECT_NE(j.status, 1);
  write_file("binary_cell.red", std::string("CELL \0\1\2 5 5", 13) + "\n");
  j = read("binary_cell.red");
  EXPECT_EQ(j.status, -1);
  EXPECT_FALSE(j.cell_given);

  // CR LF line ends, comments and keywords given again (the last one counts).
  write_file("crlf.red", "! comment\r\n\r\n  wave 1.0\r\nWAVE 2.0\r\n");
  j = read("crlf.red");
  EXPECT_EQ(j.status, 0);
  EXPECT_FLOAT_EQ(j.wavelength, 2.0f);
  // A carriage return inside a line is a blank, as it reads once the line is written back: a title of a lone one is
  // no title, and a kept line keeps a blank in its place.
  write_file("cr_title.red", "title\r\r");
  j = read("cr_title.red");
  ASSERT_EQ(j.status, 0);
  EXPECT_EQ(j.title.trimmed(), "");
  write_file("cr_kept.red", "TITLE a\rb\r\r\n! x\ry\r\r\n");
  j = read("cr_kept.red");
  ASSERT_EQ(j.status, 0);
  EXPECT_EQ(j.title.trimmed(), "a b");
  j.file_name = "cr_saved.red";
  RF::write_red_file(j);
  ASSERT_EQ(j.status, 0);
  EXPECT_EQ(file_text("cr_saved.red"), "TITLE a b\nINPFIL\nOUTFIL cr_kept\nHKL_T    0\n! x y \n");
  EXPECT_EQ(RF::red_file_lines(read("cr_saved.red", "cr_kept")), RF::red_file_lines(j));
  // WARN that cannot be read is ignored.
  write_file("warn.red", "WARN many\nWAVE 3.0\n");
  j = read("warn.red");
  EXPECT_EQ(j.status, 0);
  EXPECT_FLOAT_EQ(j.wavelength, 3.0f);
}

TEST(RedFile, AWriteThatFailsLeavesTheFileThatWasThere) {
  Folder here;
  write_file("kept.red", "TITLE the old job\n");
  // The work file beside it cannot be made: a folder stands under its name.
  fs::create_directory("kept.red.part");
  RF::Red_Job j = full_job();
  j.file_name = "kept.red";
  RF::write_red_file(j);
  EXPECT_EQ(j.status, -1);
  ASSERT_EQ(j.messages.size(), 1u);
  EXPECT_EQ(j.messages[0].text, "Save procedure was impossible for the Input Hkltrim File!");
  EXPECT_EQ(file_text("kept.red"), "TITLE the old job\n");
  EXPECT_EQ(j.output_name.trimmed(), "other") << "nothing was written under the code";
  // A folder that does not exist.
  j.file_name = "no/such/folder/x.red";
  RF::write_red_file(j);
  EXPECT_EQ(j.status, -1);
}

}  // namespace
