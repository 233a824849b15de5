// The reflection-file reader: each of the seven kinds read from its fixture against the cctbx references, the
// SHELX-format copies, the RAW division lines, the end of a SHELX file, bad and truncated input, the import.cif
// readers and the names of the copies.
#include "reflections/Tabrix_Reflection_Reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Import_CIF_Readers.hpp"
#include "rt/units.hpp"
#include "tabrix_reflection_support.hpp"

namespace RR = Tabrix_Reflection_Reader;
namespace DS = Tabrix_Data_Stores;
namespace fs = std::filesystem;
using tabrix_reflections::expected_values;
using tabrix_reflections::ReflectionTest;

namespace {

// The tests put a reflection file in a working folder, copied from a fixture or written line by
// line, and pass its name to read(). That helper sets the request's name and kind flags, opens a
// unit and runs READ_DATA_FILE while the screen output is captured. The checks then compare the
// captured lines, the global stores and the SHELX-format copy left in the folder. Since the stores
// outlive a single read, loops that need a fresh start reset the state and allocate the arrays
// again before the next file.
class TabrixReflectionReader : public ReflectionTest {
 protected:
  TabrixReflectionReader() : ReflectionTest("tabrix_reader_", 5000) {}
  // Reads the file of the working folder as the FILE keyword names it; the screen lines.
  vxtest::Lines read(const std::string& name, std::string_view mode = "out") {
    // The request is changed in place, so a setting not touched here, such as free_format, stays
    // as the test left it.
    auto& f = Tabrix_Request_Keywords::Test_Writes::requests.hkl_file;
    f.name = name;
    f.kind = {};
    // The position in this list is the index of the kind flag: p21c.M95 gives "M95" and sets
    // kind[4]. Reordering the names would make the reader take one layout for another.
    static const std::array<std::string, 7> kinds = {"HKL", "CIF", "RAW", "M91", "M95", "INT", "COL"};
    // The name needs at least three characters, as size() - 3 is unsigned and would wrap, making
    // substr throw. Upper case lets p21c.hkl and p21c.RAW go through the same comparison.
    const std::string last = vx::rt::upper(name.substr(name.size() - 3));
    for (std::size_t k = 0; k < kinds.size(); ++k) f.kind[k] = last == kinds[k];
    f.reflection_file_read = false;
    return Capture(6, [&] {
      // The unit is kept in the member before reading starts, so a test can still close it when
      // the reader stops instead of returning.
      unit_ = vx::rt::free_unit();
      // ASSERT_TRUE leaves only this lambda. After a failed open the test goes on, and ok_ still
      // holds the result of the previous read.
      ASSERT_TRUE(vx::rt::open(unit_, name, {.status = "old", .action = "read"}).ok());
      ok_ = RR::READ_DATA_FILE(mode, unit_);
    });
  }
  void copy_fixture(const std::string& name) { fs::copy_file(tabrix_reflections::fixture(name), dir_ / name); }
  // The data lines of a SHELX fixture up to its end line, cut to n characters.
  static vxtest::Lines shelx_lines(const std::string& name, std::size_t n) {
    vxtest::Lines v;
    for (std::string l : vxtest::ReadLines(tabrix_reflections::fixture(name).string())) {
      // The twelve characters are three zero indices in I4 fields. The line itself is left out,
      // because the copies are compared without an end line.
      if (l.rfind("   0   0   0", 0) == 0) break;
      // Useful widths follow from the format (3I4,2F8.2,I4,6F8.5): 12 + 16 = 28 characters reach
      // sig_F2, 32 include the code and 80 include the six cosines.
      v.push_back(vx::rt::trim(l.substr(0, n)));
    }
    return v;
  }
  bool ok_ = false;
  int unit_ = 0;  // closed by the reader, or here after a stop
};

// The nine files are held to one set of expected values, so a layout that loses, repeats or
// misreads a reflection shows up in the counts, the sum or the maximum. Where a copy is made, it
// is also compared as text with a SHELX fixture, over the columns that the input kind can supply.
TEST_F(TabrixReflectionReader, EachKindGivesTheReferenceDataAndItsCopy) {
  const std::string ref = "p21c_expected.txt";
  struct Row {
    std::string file;
    float scale;           // the layout's intensities over those of p21c.hkl
    std::string copy;      // "" for the SHELX kind
    std::string same_as;   // the fixture whose data lines the copy repeats
    std::size_t columns;   // of those lines
    bool codes;
  } rows[] = {
      {"p21c.hkl", 1.f, "", "", 0, true},
      {"p21c_cos.hkl", 1.f, "", "", 0, true},
      {"p21c_import.cif", 1.f, "import.hkl", "p21c.hkl", 32, true},
      {"p21c_import_cos.cif", 1.f, "import_cos.hkl", "p21c_cos.hkl", 80, true},
      {"p21c.RAW", 1.f, "p21c_raw.hkl", "p21c_cos.hkl", 80, true},  // divided once by ten
      {"p21c.M91", 10.f, "p21c_91.hkl", "p21c.hkl", 28, false},
      {"p21c.M95", 10.f, "p21c_m95.hkl", "", 28, false},  // E15.6 keeps six digits: no line-for-line copy
      {"p21c.INT", 1.f, "p21c_int.hkl", "p21c.hkl", 28, true},
      {"p21c.COL", 1.f, "p21c_col.hkl", "p21c.hkl", 28, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    // The order matters: the state is cleared first, then the limit is set, then the arrays are
    // allocated by a call that takes no size of its own. The cell comes before the read because
    // the resolution ranges checked below depend on it.
    tabrix_reflections::reset_reflection_state();
    Tabrix_Test_Access::settings.Max_ref = 5000;
    DS::allocate_HKL_arrays();
    tabrix_reflections::set_p21c_cell(true);
    copy_fixture(r.file);
    const vxtest::Lines out = read(r.file);
    EXPECT_TRUE(ok_);
    // The expected values are read as numbers from the text file, hence the casts; index 0 takes
    // the first value under the name.
    EXPECT_EQ(DS::Test_Writes::n_ref, static_cast<int>(expected_values(ref, "n_ref")[0]));
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_2sig, static_cast<int>(expected_values(ref, "n_2sig")[0]));
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_3sig, static_cast<int>(expected_values(ref, "n_3sig")[0]));
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_neg, static_cast<int>(expected_values(ref, "n_neg")[0]));
    EXPECT_TRUE(has(out, "                             . h_min, h_max:   -4     4"));
    EXPECT_TRUE(has(out, "                             . l_min, l_max:   -7     7"));
    // Comparing two booleans checks both directions: kinds without a code column (M91, M95, COL)
    // must not print a number of scans.
    EXPECT_EQ(has(out, "                             . number of scans:   4"), r.codes);
    // This range and the d range below are linked by STL = 1 / (2d): 0.5 / 6.048 gives 0.083 and
    // 0.5 / 0.802 gives 0.623.
    EXPECT_TRUE(has(out, "                             . STL_min, STL_max (A-1)     :   0.083   0.623"));
    EXPECT_TRUE(has(out, "                             . d_min, d_max (A)           :   0.802   6.048"));
    // The maximum starts far below any intensity in the fixtures, so a negative first value still
    // replaces it. The sum is kept in double to avoid losing digits over hundreds of float
    // additions.
    double sum = 0.0, top = -1e30;
    for (int i = 1; i <= DS::Test_Writes::n_ref; ++i) {
      sum += static_cast<double>(DS::Test_Writes::HKL_arrays.F2(i));
      top = std::max(top, static_cast<double>(DS::Test_Writes::HKL_arrays.F2(i)));
    }
    const double scale = static_cast<double>(r.scale);
    // For a scale of 10 the stored maximum is divided by ten and the tolerance widens from 0.01 to
    // 0.1. The mean below keeps 0.01 for both scales.
    EXPECT_NEAR(top / scale, expected_values(ref, "F2_max")[0], 0.01 * scale);
    // With n_ref at 0 this would be 0 / 0, a NaN, which EXPECT_NEAR reports as a failure rather
    // than letting an empty store pass.
    EXPECT_NEAR(sum / DS::Test_Writes::n_ref / scale, expected_values(ref, "mean_F2")[0], 0.01);
    if (!r.copy.empty()) {
      EXPECT_TRUE(has(out, "     ==> " + r.copy + " FILE has been created (SHELX format)"));
      EXPECT_EQ(DS::Test_Writes::HKL_file_state.out_name, r.copy);
      const vxtest::Lines copy = vxtest::ReadLines((dir_ / r.copy).string());
      // For p21c.M95, which has no same_as, this count is the one check made on the content of the
      // copy.
      EXPECT_EQ(copy.size(), 908u);
      if (!r.same_as.empty()) {
        EXPECT_EQ(copy, shelx_lines(r.same_as, r.columns));
      }
    } else {
      // A file already in SHELX format needs no copy, so the output name stays that of the input.
      EXPECT_EQ(DS::Test_Writes::HKL_file_state.out_name, r.file);
    }
    EXPECT_EQ(has(out, "   >> F2 and sigmas have been divided by 10** 1"), r.file == "p21c.RAW");
    // The flag follows the input layout and not the copy: p21c.RAW is expected to leave it false,
    // although its copy is compared over the 80 columns that include the cosines.
    EXPECT_EQ(DS::Test_Writes::HKL_file_state.dir_cos, r.file.find("cos") != std::string::npos);
  }
}

// Two Jana layouts carry text that later output needs: M95 keeps its heading as report lines and
// part of each record, M91 keeps the tail of each line.
TEST_F(TabrixReflectionReader, JanaKindsKeepTheirLinesAndReport) {
  copy_fixture("p21c.M95");
  read("p21c.M95");
  EXPECT_EQ(DS::Test_Writes::HKL_file_state.report_count, 9);
  // report_lines counts from 0, so this is the eighth of the nine lines, whereas HKL_line,
  // HKL_flag and cos_dir count from 1.
  EXPECT_EQ(DS::Test_Writes::HKL_file_state.report_lines[7], "import_report_end");
  EXPECT_EQ(DS::Test_Writes::HKL_arrays.HKL_line(1), "     0.6017 -0.0480  0.2256   0   1");
  EXPECT_EQ(DS::Test_Writes::HKL_arrays.HKL_flag(2, 1), 2);  // the running number P
  // A direction cosine cannot be 6, so for this kind cos_dir holds other columns of the record and
  // must not be read as cosines.
  EXPECT_FLOAT_EQ(DS::Test_Writes::HKL_arrays.cos_dir(1, 5), 6.f);
  write_file("X.M91", {"   1   2   3    100.0     10.0 rest of it", " 999   0   0      0.0      0.0",
                       "   4   5   6    100.0     10.0"});
  const vxtest::Lines out = read("X.M91");
  EXPECT_EQ(DS::Test_Writes::n_ref, 1);  // the line of h = 999 ends the list
  // The indices take 12 columns and the two values 9 each, 30 in total; the blank that follows
  // belongs to the kept text.
  EXPECT_EQ(DS::Test_Writes::HKL_arrays.HKL_line(1), " rest of it");  // what follows column 30
  // The copy is written at a tenth of the M91 values, 100.0 becoming 10.00 and its sigma 10.0
  // becoming 1.00. The suffix for this kind is _91, while M95 uses _m95.
  EXPECT_EQ(vxtest::ReadLines((dir_ / "X_91.hkl").string()), (vxtest::Lines{"   1   2   3   10.00    1.00"}));
}

// The power of ten is the smallest that makes the largest F2 fit eight characters with two
// decimals. 123456.70 needs nine, so one division gives 12345.67; 5000000.00 needs two divisions
// to reach 50000.00; 99999.99 fits as it is.
TEST_F(TabrixReflectionReader, RawDivisionLines) {
  struct Row {
    const char* F2;
    const char* line;  // "" when nothing is divided
    float stored;
  } rows[] = {{"123456.7", "   >> F2 and sigmas have been divided by 10** 1", 12345.67f},
              {"5000000.", "   >> F2 and sigmas have been divided by 10** 2", 50000.f},
              {"99999.99", "", 99999.99f}};
  for (const Row& r : rows) {
    // F2 is set flush right in an eight-column field. A text longer than eight characters would
    // wrap the unsigned difference, so new rows must stay within that width.
    write_file("DATA.RAW", {std::string("   1   0   0").append(std::string(8 - std::strlen(r.F2), ' ')).append(r.F2).append("    10.0   1"),
                            "   2   0   0     5.0     1.0   1"});
    const vxtest::Lines out = read("DATA.RAW");
    SCOPED_TRACE(r.F2);
    EXPECT_NEAR(DS::Test_Writes::HKL_arrays.F2(1), r.stored, 0.01f);
    EXPECT_FLOAT_EQ(DS::Test_Writes::HKL_arrays.I_(1), DS::Test_Writes::HKL_arrays.F2(1));  // rescaled with F2
    EXPECT_TRUE(has(out, "     ==> DATA_raw.hkl FILE has been created (SHELX format)"));
    // The search is for the wording without its exponent, so the undivided row proves that no
    // division line of whatever power was printed.
    const bool divided = std::any_of(out.begin(), out.end(), [](const std::string& l) {
      return l.find("divided by 10**") != std::string::npos;
    });
    // The first character of an empty C string is its terminator, so the comparison with 0 asks
    // whether a line is expected.
    EXPECT_EQ(divided, *r.line != 0);
    if (*r.line != 0) {
      EXPECT_TRUE(has(out, r.line));
    }
  }
}

// Three ways a SHELX file can finish or fail: a line of zero indices, which hides the reflection 3
// 0 0 after it, the plain end of the file, and a free-format line with too few columns.
TEST_F(TabrixReflectionReader, ShelxFileEndsAtZeroIndicesAndRefusesShortFreeLines) {
  write_file("a.hkl", {"   1   0   0   10.00    1.00", "   2   0   0   20.00    2.00", "   0   0   0    0.00    0.00",
                       "   3   0   0   30.00    3.00"});
  read("a.hkl");
  EXPECT_EQ(DS::Test_Writes::n_ref, 2);
  write_file("b.hkl", {"   1   0   0   10.00    1.00", "   2   0   0   20.00    2.00"});
  read("b.hkl");
  EXPECT_EQ(DS::Test_Writes::n_ref, 2);
  EXPECT_FALSE(DS::Test_Writes::HKL_file_state.dir_cos);
  // The flag stays set for both remaining files, since read() does not clear it.
  Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.free_format = true;
  write_file("c.hkl", {"1 0 0 10.0", "2 0 0 20.0 2.0"});
  const vxtest::Lines out = read("c.hkl");
  EXPECT_FALSE(ok_);
  // The second line has its five columns, yet nothing is stored: the short first line refuses the
  // whole file.
  EXPECT_EQ(DS::Test_Writes::n_ref, 0);
  EXPECT_TRUE(has(out, "   > Problem reading HKL file in free format : at least 5 columns have to be present !"));
  // Commas and blanks both separate values in free format, and a sixth column is accepted.
  write_file("d.hkl", {"1, 0, 0, 10.0, 1.0", "2 0 0 20.0 2.0 9"});
  read("d.hkl");
  EXPECT_EQ(DS::Test_Writes::n_ref, 2);
  EXPECT_FLOAT_EQ(DS::Test_Writes::HKL_arrays.sig_F2(2), 2.f);
}

// The number of values on the first line selects the format: six give indices, F2, sigma and code,
// twelve add the six cosines. The reader overwrites the setting, which is why the test sets it
// again before each file that needs a known start.
TEST_F(TabrixReflectionReader, FirstLineCountSetsTheFormat) {
  Tabrix_Test_Access::settings.hkl_format = "(3I4,2F8.2)";
  write_file("six.hkl", {"   1   0   0   10.00    1.00   7"});
  read("six.hkl");
  // F8.4 still reads 10.00 as 10, because in Fortran formatted input a decimal point in the field
  // overrides the decimals of the format.
  EXPECT_EQ(Tabrix_Settings::settings.hkl_format, "(3I4,2F8.4,I4)");  // kept for the run
  EXPECT_EQ(DS::Test_Writes::HKL_arrays.code(1), 7);
  Tabrix_Test_Access::settings.hkl_format = "(3I4,2F8.2)";
  write_file("twelve.hkl", {"   1   0   0   10.00    1.00   7 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000"});
  read("twelve.hkl");
  EXPECT_EQ(Tabrix_Settings::settings.hkl_format, "(3I4,2F8.2,I4,6F8.5)");
  EXPECT_FLOAT_EQ(DS::Test_Writes::HKL_arrays.cos_dir(1, 6), 0.6f);
  EXPECT_TRUE(DS::Test_Writes::HKL_file_state.dir_cos);
  Tabrix_Test_Access::settings.hkl_format = "(3I4,2F8.2,I4,6F8.5";  // typed without its bracket
  // The same file was read without trouble just before, so the refusal can come only from the
  // format.
  const vxtest::Lines out = read("twelve.hkl");
  EXPECT_FALSE(ok_);
  EXPECT_EQ(DS::Test_Writes::n_ref, 0);
  EXPECT_TRUE(has(out, "   > Wrong format for the reflection file: (3I4,2F8.2,I4,6F8.5 !"));
}

TEST_F(TabrixReflectionReader, LinesThatDoNotConvertAreSkippedAndCounted) {
  // The length is given explicitly: five bytes, nine for " garbage " with its blanks, and one more
  // make 15. The blank after \x80 also ends the hex escape, which would otherwise take in further
  // hex digits.
  const std::string binary("\x01\x02\xff\xfe\x80 garbage \x7f", 15);
  write_file("bad.hkl", {"   1   0   0   10.00    1.00   1", std::string(10000, '7'), binary,
                         "   2   0   0    x.xx    2.00   1", "   3   0   0   30.00    3.00   1"});
  const vxtest::Lines out = read("bad.hkl");
  EXPECT_TRUE(ok_);
  // The long line reads as numbers from its first 256 characters; the binary and the bad number are skipped.
  EXPECT_EQ(DS::Test_Writes::HKL_file_state.n_skipped, 2);
  // The numbers count lines of the file and not stored reflections; the line of 10000 characters
  // counts as one.
  EXPECT_TRUE(has(out, "    !! bad.hkl, line 3: cannot be read, line skipped"));
  EXPECT_TRUE(has(out, "    !! bad.hkl, line 4: cannot be read, line skipped"));
  EXPECT_TRUE(has(out, "    >> Number of unreadable lines skipped  :        2"));
  // The last stored reflection is the one after the bad lines, which shows that skipping does not
  // end the reading.
  EXPECT_EQ(DS::Test_Writes::HKL_arrays.h(DS::Test_Writes::n_ref), 3);
  EXPECT_FLOAT_EQ(DS::Test_Writes::HKL_arrays.F2(DS::Test_Writes::n_ref), 30.f);
}

// Each fixture is cut after 0, 1, 2 lines and so on up to six lines past its heading, so the end
// of the file falls on each heading line and on the first reflections. A cut must lead either to a
// normal return or to a stop with code 1.
TEST_F(TabrixReflectionReader, EveryKindCutAtEveryLineEndsCleanly) {
  for (const std::string name : {"p21c_cos.hkl", "p21c_import_cos.cif", "p21c.RAW", "p21c.M91", "p21c.M95", "p21c.INT",
                                 "p21c.COL"}) {
    const vxtest::Lines all = vxtest::ReadLines(tabrix_reflections::fixture(name).string());
    std::size_t head = 0;  // the lines before the reflections
    if (name.find(".cif") != std::string::npos) head = 56;
    if (name == "p21c.M95") head = 9;
    if (name == "p21c.INT") head = 3;
    // For p21c.M95, with nine heading lines, the cuts run from 0 to 15.
    for (std::size_t cut = 0; cut <= head + 6; ++cut) {
      SCOPED_TRACE(name + " cut at " + std::to_string(cut));
      tabrix_reflections::reset_reflection_state();
      Tabrix_Test_Access::settings.Max_ref = 5000;
      DS::allocate_HKL_arrays();
      // The minimum keeps the end iterator inside the vector should a fixture have fewer lines
      // than the cut.
      write_file(name, vxtest::Lines(all.begin(), all.begin() + static_cast<long>(std::min(cut, all.size()))));
      // A copy left by an earlier, longer-lived cut would make the check for a missing copy fail,
      // so it is removed first.
      fs::remove(dir_ / "import_cos.hkl");
      // A value of 0 or more is taken as a stop; -1 therefore cannot be mistaken for one.
      int code = -1;
      Capture(6, [&] { code = tabrix_reflections::stop_code([&] { read(name); }); });
      vx::rt::close(unit_);
      if (code >= 0) {
        EXPECT_EQ(code, 1);  // an import.cif without its cell stops, before any copy is made
        EXPECT_FALSE(fs::exists(dir_ / "import_cos.hkl"));
        continue;
      }
      // A line gives at most one reflection, so the count cannot exceed the lines kept; an empty
      // file must give 0.
      EXPECT_LE(DS::Test_Writes::n_ref, static_cast<int>(cut));
    }
  }
}

TEST_F(TabrixReflectionReader, UnknownKindAndEmptyFile) {
  write_file("x.abc", {"   1   0   0   10.00    1.00"});
  vxtest::Lines out = read("x.abc");
  EXPECT_FALSE(ok_);
  EXPECT_TRUE(has(out, "    >>>> Unknown data file format <<<<"));
  write_file("e.hkl", {});
  out = read("e.hkl");
  EXPECT_FALSE(ok_);
  EXPECT_TRUE(has(out, "   > Problem reading HKL file in free format !"));
  write_file("z.COL", {"garbage"});
  out = read("z.COL");
  EXPECT_FALSE(ok_);  // nothing stored: the summary stops at its total
  EXPECT_TRUE(has(out, "    >> Total number of reflections:                 0"));
  // The same file now returns true, so the earlier false came from the printed summary and not
  // from reading the line.
  out = read("z.COL", "no_out");
  EXPECT_TRUE(ok_);
}

// ---- the import.cif readers ----------------------------------------------------------------------------------

class TabrixImportCIF : public TabrixReflectionReader {};

// An item name must end at a blank or at the end of the line. A plain prefix search would take the
// 1 of _diffrn_radiation_wavelength_id for a wavelength.
TEST_F(TabrixImportCIF, ItemsAreWholeTokens) {
  namespace R = Tabrix_Import_CIF_Readers;
  EXPECT_TRUE(R::item_at("_diffrn_radiation_wavelength 0.7", "_diffrn_radiation_wavelength"));
  EXPECT_TRUE(R::item_at("_diffrn_radiation_wavelength", "_diffrn_radiation_wavelength"));
  EXPECT_FALSE(R::item_at("_diffrn_radiation_wavelength_id 1", "_diffrn_radiation_wavelength"));
  struct Row {
    // The rows cover an _id item ahead of the real one, a zero wavelength passed over for
    // _cell_measurement_wavelength, a loop whose value stands on the line after the names, and a
    // file without a wavelength.
    std::vector<std::string> lines;
    float expected;
  } rows[] = {
      {{"_diffrn_radiation_wavelength_id    1", "_diffrn_radiation_wavelength  0.71073"}, 0.71073f},
      {{"_diffrn_radiation_wavelength  0.0", "_cell_measurement_wavelength 1.5418"}, 1.5418f},
      {{"loop_", "_diffrn_radiation_wavelength", "_diffrn_radiation_wavelength_id", " 0.56087 1"}, 0.56087f},
      {{"data_x"}, 9.f},  // none: unchanged
  };
  for (const Row& r : rows) {
    write_file("w.cif", r.lines);
    // 9 is no value of the rows with a wavelength, so it shows whether the argument was written or
    // left alone.
    float w = 9.f;
    const int unit = vx::rt::free_unit();
    ASSERT_TRUE(vx::rt::open(unit, "w.cif", {.status = "old", .action = "read"}).ok());
    Capture(6, [&] { R::GET_WAVELENGTH_FROM_CIF_FILE(unit, w); });
    vx::rt::close(unit);
    EXPECT_FLOAT_EQ(w, r.expected) << r.lines.front();
  }
}

// The digits in brackets apply to the last decimals of the value: 10.1234(5) gives 0.0005,
// 5.43(12) gives 0.12 and 90(1) gives 1.
TEST_F(TabrixImportCIF, CellParametersWithTheirStandardDeviations) {
  struct Row {
    const char* text;
    float value, esd;
  } rows[] = {{"10.1234(5)", 10.1234f, 0.0005f}, {"90(1)", 90.f, 1.f}, {"90", 90.f, 7.f}, {"5.43(12)", 5.43f, 0.12f}};
  for (const Row& r : rows) {
    // The deviation starts at 7 so that the plain "90" can show that a value without brackets
    // leaves it unchanged.
    float v = 0.f, e = 7.f;
    EXPECT_TRUE(Tabrix_Import_CIF_Readers::GET_CELL_PARAM(r.text, v, e));
    EXPECT_FLOAT_EQ(v, r.value) << r.text;
    EXPECT_NEAR(e, r.esd, 1e-7f) << r.text;
  }
  // Without _cell_angle_gamma the reading stops with its line.
  vxtest::Lines head = vxtest::ReadLines(tabrix_reflections::fixture("p21c_import.cif").string());
  // rfind with position 0 matches only at the start of a line, so just the lines beginning with
  // this item go.
  head.erase(std::remove_if(head.begin(), head.end(), [](const std::string& l) { return l.rfind("_cell_angle_gamma", 0) == 0; }),
             head.end());
  write_file("nogamma.cif", head);
  int code = -1;
  const vxtest::Lines out = Capture(6, [&] { code = tabrix_reflections::stop_code([&] { read("nogamma.cif"); }); });
  vx::rt::close(unit_);
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(has(out, "   ... No cell parameters in the import.cif file !!"));
  // The stop comes before the copy is created, so a file without a full cell leaves no partial
  // result behind.
  EXPECT_FALSE(fs::exists(dir_ / "import.hkl"));
}

TEST_F(TabrixImportCIF, TheExperimentOfTheFile) {
  copy_fixture("p21c_import.cif");
  read("p21c_import.cif");
  EXPECT_FLOAT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength, 0.71073f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.a, 3.9f);
  // The deviation is calculated from the bracketed digits, so it is compared with a small absolute
  // tolerance instead of bit by bit.
  EXPECT_NEAR(Tabrix_Cell::current_cell.sig_a, 0.0005f, 1e-7f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.beta, 97.5f);
  EXPECT_TRUE(Tabrix_Cell::UB_matrix_known);
  // Indices are row, then column, counted from 1; crystal_size below counts from 0.
  EXPECT_FLOAT_EQ(Tabrix_Cell::UB_matrix(2, 1), -0.0456f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::UB_matrix(3, 3), 0.1545f);
  EXPECT_EQ(Tabrix_Import_CIF_Readers::space_group_HM_text, "P 21/c");
  EXPECT_FLOAT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.crystal_size[0], 0.10f);
  EXPECT_TRUE(Tabrix_Crystal_Data::Test_Writes::crystal_data.size_defined);
  EXPECT_EQ(Tabrix_Settings::device.cell_measurement_reflns_used, 1234);
  // The temperature is kept as text, brackets included, unlike the cell parameters, which are
  // split into value and deviation.
  EXPECT_EQ(Tabrix_Settings::device.cell_measurement_temperature, "293(2)");
}

}  // namespace
