#include "dimensions/Vardex_Dimensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Memory_Report.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "test_access.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

const std::string W1 = "=>       WARNING: error reading MaxPOINT in file vardex.dim";
const std::string S1 = " =>                   Standard value MaxPOINT = 70000 adopted";
const std::string W2 = "=>       WARNING: error reading MaxREFLX  in file vardex.dim";
const std::string S2 = " =>                   Standard value MaxREFLX = 20000 adopted";
const std::string W3 = "=>       WARNING: error reading MaxPARAM  in file vardex.dim";
const std::string S3 = " =>                   Standard value MaxPARAM = 500 adopted";
const std::string W4 = "=>       WARNING: error reading MaxOVERL  in file vardex.dim";
const std::string S4 = " =>                   Standard value MaxOVERL = 2024 adopted";

struct Dim_Case {
  const char* what;
  const char* file;  // nullptr: no dimension file at all
  int point, reflx, param, overl;
  std::vector<std::string> screen;
};

void set_dims(int a, int b, int c, int d) {
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = a;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = b;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = c;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = d;
}

}  // namespace

TEST(Read_Dim_File, FileContentsGiveDimensionsAndWarnings) {
  const std::string pad79(79, ' ');
  const std::string beyond80 = "MaxOVERL = 3000" + std::string(70, ' ') + "! comment\n";
  const std::vector<Dim_Case> cases = {
      {"no file", nullptr, 70000, 20000, 500, 2024, {}},
      {"all valid", "MaxPOINT = 1000 ! points\nMaxREFLX = 200 ! r\nMaxPARAM = 50 ! p\nMaxOVERL = 30 ! o\nextra\n", 1000,
       200, 50, 30, {}},
      {"zero and negative", "a=0!\nb=-5!\nc= 7 !\nd=  -1 !x\n", 0, -5, 7, -1, {}},
      {"no bang", "MaxPOINT = 1000\nMaxREFLX = 200 !\nMaxPARAM = 50 !\nMaxOVERL = 30 !\n", 70000, 200, 50, 30, {W1, S1}},
      {"bang without equals reads from column 1", "1234 ! only a number\nMaxREFLX 200 ! key\nc=9!\nd=8!\n", 1234, 20000,
       9, 8, {W2, S2}},
      {"bang before equals", "x=1\n! = 5\nMaxPARAM ! = 5\nd=8!\n", 70000, 20000, 500, 8, {W1, S1, W2, S2, W3, S3}},
      {"bang beyond column 80", "a=1!\nb=2!\nc=3!\n", 1, 2, 3, 2024, {W4, S4}},
      {"bad values", "a=abc!\nb=!\nc=   !\nd=12x!\n", 70000, 20000, 500, 2024, {W1, S1, W2, S2, W3, S3, W4, S4}},
      {"short file", "a=11!\nb=22!\n", 11, 22, 500, 2024, {W3, S3, W4, S4}},
      {"empty file", "", 70000, 20000, 500, 2024, {W1, S1, W2, S2, W3, S3, W4, S4}},
      {"second item ignored", "a= 5 6 !\nb=1,2!\nc=3!\nd=4!\n", 5, 1, 3, 4, {}},
  };
  ::unsetenv("VARDEX");
  for (const Dim_Case& c : cases) {
    Scratch_Folder folder("dim");
    std::string content = c.file ? c.file : "";
    if (std::string(c.what) == "bang beyond column 80") content += beyond80;
    if (c.file) write_file("vardex.dim", content);
    set_dims(-99, -99, -99, -99);
    std::vector<std::string> screen;
    {
      Screen_Capture cap;
      D::Read_Dim_File();
      screen = cap.lines();
    }
    EXPECT_EQ(D::MaxPOINT, c.point) << c.what;
    EXPECT_EQ(D::MaxREFLX, c.reflx) << c.what;
    EXPECT_EQ(D::MaxPARAM, c.param) << c.what;
    EXPECT_EQ(D::MaxOVERL, c.overl) << c.what;
    EXPECT_EQ(screen, c.screen) << c.what;
    EXPECT_FALSE(vx::rt::is_open(99)) << c.what;
  }
}

TEST(Read_Dim_File, FolderOfVardexAndItsSeparator) {
  Scratch_Folder folder("dimenv");
  std::filesystem::create_directories("suite");
  write_file("suite/vardex.dim", "a=1!\nb=2!\nc=3!\nd=4!\n");
  const std::string suite = folder.path() + "/suite";
  struct Env_Case {
    std::string value;
    std::string tag;
    int point;
  };
  const std::vector<Env_Case> cases = {
      {suite, "LIN", 1},          // separator added
      {suite + "/", "LIN", 1},    // no second separator
      {suite + "//", "MAC", 1},   // a doubled one is kept as it is
      {suite, "XYZ", 70000},      // unknown tag: nothing appended, so no file
      {suite + "/", "WIN", 1},    // "\" is appended after the "/", which this system reads as one more separator
      {"", "LIN", 70000},         // blank: not found
  };
  vx::rt::Text<3> saved = FE::OS_Tag;
  for (const Env_Case& c : cases) {
    ::setenv("VARDEX", c.value.c_str(), 1);
    Vardex_Test_Access::values<FE::Front_End_Store>().OS_Tag = c.tag;
    set_dims(-1, -1, -1, -1);
    Screen_Capture cap;
    D::Read_Dim_File();
    EXPECT_EQ(D::MaxPOINT, c.point) << c.value << " " << c.tag;
    std::vector<std::string> lines = cap.lines();
    EXPECT_TRUE(lines.empty()) << c.value << " " << c.tag << ": " << (lines.empty() ? "" : lines[0]);
  }
  // The working folder wins over the folder of VARDEX.
  ::setenv("VARDEX", suite.c_str(), 1);
  Vardex_Test_Access::values<FE::Front_End_Store>().OS_Tag = "LIN";
  write_file("vardex.dim", "a=9!\nb=2!\nc=3!\nd=4!\n");
  D::Read_Dim_File();
  EXPECT_EQ(D::MaxPOINT, 9);
  ::unsetenv("VARDEX");
  Vardex_Test_Access::values<FE::Front_End_Store>().OS_Tag = saved;
}

namespace {

std::int64_t figures(std::int64_t pt, std::int64_t rf, std::int64_t pa, std::int64_t ov, std::int64_t p) {
  std::int64_t f = 20 * pa + 4 * pa * 7 + pa + 4 * pa * 5 + 4 * pa * pa;  // parameter arrays 1 to 15
  f += 3 * 4 * ov + 4 * ov * pa + 40 * pa;                             // 16 to 20
  f += rf * p + 4 * rf * p + 60 * rf * p + 25 * p + 3 * 4 * rf * p + 80 * rf;
  f += 16 * 4 * rf * p + 24 * rf * p + 12 * rf;
  f += 4 * pt * p * 6 + 4 * pt * std::max<std::int64_t>(p, 2);
  return f;
}

}  // namespace

TEST(Allocate_Arrays, ShapesWeightsAndByteCount) {
  struct Alloc_Case {
    int pt, rf, pa, ov, p;
  };
  const std::vector<Alloc_Case> cases = {{100, 50, 10, 7, 1}, {30, 20, 0, 5, 3}, {-4, 6, 2, 0, 2}};
  Scratch_Folder folder("shapes");
  for (const Alloc_Case& c : cases) {
    set_dims(c.pt, c.rf, c.pa, c.ov);
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = c.p;
    D::Deallocate_Arrays();
    const std::int64_t before = D::Allocated_Bytes;
    D::Allocate_Arrays();
    EXPECT_EQ(D::Allocated_Bytes - before, figures(c.pt, c.rf, c.pa, c.ov, c.p)) << c.pt;
    EXPECT_EQ(D::VAR.cols(), std::max(c.p, 2));
    EXPECT_EQ(D::Y.cols(), c.p);
    EXPECT_EQ(D::Y.rows(), std::max(c.pt + 1, 0));  // one spare row after the last point
    EXPECT_EQ(D::VALX.lbound(), 0);
    EXPECT_EQ(D::VALX.ubound(), std::max(c.pa, 0));
    EXPECT_EQ(D::Code_ph.cols(), 80);
    EXPECT_EQ(D::REFS.extent(2), 6);
    EXPECT_EQ(D::Mhv.rows(), 3);
    ASSERT_EQ(D::WGHT.size(), c.p);
    for (int i = 1; i <= c.p; ++i) {
      EXPECT_FALSE(D::WGHT(i).refine);
      EXPECT_EQ(D::WGHT(i).a, 0.2f);
      EXPECT_EQ(D::WGHT(i).e, 0.0f);
      EXPECT_EQ(D::WGHT(i).f, 0.33333334f);
    }
    // The annealing profile has two columns whatever the pattern count, the others keep theirs.
    D::Allocate_Simann_Array();
    EXPECT_EQ(D::Y.cols(), 2);
    EXPECT_EQ(D::Y.rows(), std::max(c.pt + 1, 0));
    EXPECT_EQ(D::TXV.cols(), c.p);
    EXPECT_EQ(D::Allocated_Bytes - before,
              figures(c.pt, c.rf, c.pa, c.ov, c.p) - 4LL * c.pt * c.p + 8LL * c.pt);
    Screen_Capture cap;
    D::Deallocate_Arrays();
    EXPECT_EQ(D::Allocated_Bytes, before);
    EXPECT_FALSE(D::NAMPAR.allocated());
    D::Deallocate_Arrays();
    EXPECT_EQ(D::Allocated_Bytes, before);
    EXPECT_TRUE(cap.lines().empty());
  }
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
}

TEST(Allocate_Arrays, OversizedArrayStopsWithTheReport) {
  Scratch_Folder folder("alloc");
  D::Deallocate_Arrays();
  // 50000 parameters make a normal matrix past what an array can index: the failure path, not a crash.
  set_dims(10, 10, 50000, 10);
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  const std::int64_t before = D::Allocated_Bytes;
  std::vector<std::string> screen;
  int code = -1;
  {
    Screen_Capture cap;
    try {
      D::Allocate_Arrays();
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
    screen = cap.lines();
  }
  EXPECT_EQ(code, 1);
  const std::int64_t counted = before + 20 * 50000 + 4 * 50000 * 7 + 50000 + 4 * 50000 * 5;
  const std::vector<std::string> expected = {
      " => Error allocating RJAC",
      " =>     Already allocated memory: " + vx::rt::sformat("(i10)", counted) + " bytes",
      " =>     Deallocation of memory and stop proceeds"};
  EXPECT_EQ(screen, expected);
  EXPECT_EQ(D::Allocated_Bytes, before);
  EXPECT_FALSE(D::NAMPAR.allocated());
}

TEST(Allocate_Arrays, FirstArrayFailureInAFreshCount) {
  Scratch_Folder folder("alloc1");
  D::Deallocate_Arrays();
  const std::int64_t saved = D::Allocated_Bytes;
  Vardex_Test_Access::values<D::Dimensions_Store>().Allocated_Bytes = D::Fixed_Array_Bytes;
  std::vector<std::string> screen;
  {
    Screen_Capture cap;
    EXPECT_THROW(D::Report_Allocation_Error("NAMPAR", D::Allocated_Bytes), vx::rt::Stop_Request);
    screen = cap.lines();
  }
  const std::vector<std::string> expected = {" => Error allocating NAMPAR",
                                             " =>     Already allocated memory:   97726916 bytes",
                                             " =>     Deallocation of memory and stop proceeds"};
  EXPECT_EQ(screen, expected);
  Vardex_Test_Access::values<D::Dimensions_Store>().Allocated_Bytes = saved;
}

TEST(Write_Memory_Report, DefaultDimensionsGolden) {
  Scratch_Folder folder("memrep");
  set_dims(70000, 20000, 500, 2024);
  const std::int64_t saved = D::Allocated_Bytes;
  Vardex_Test_Access::values<D::Dimensions_Store>().Allocated_Bytes = D::Fixed_Array_Bytes;
  vx::rt::OpenOptions o;
  o.status = "replace";
  vx::rt::open(7, "report.out", o);
  Vardex_Memory_Report::Write_Memory_Report(7);
  vx::rt::close(7);
  EXPECT_EQ(file_lines("report.out"), file_lines(std::string(VX_TEST_DATA_DIR) + "/engine/memory_report_default.txt"));

  // Fields keep their widths: a count past I9 and a dimension past I8 print asterisks.
  Vardex_Test_Access::values<D::Dimensions_Store>().Allocated_Bytes = 1000000000;
  set_dims(100000000, 20000, 500, 2024);
  vx::rt::open(7, "report.out", o);
  Vardex_Memory_Report::Write_Memory_Report(7);
  vx::rt::close(7);
  std::vector<std::string> lines = file_lines("report.out");
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[6], " => Total approximate array memory (dynamic + static): ********* bytes");
  EXPECT_EQ(lines[8].substr(0, 22), "    MaxPOINT= ********");
  Vardex_Test_Access::values<D::Dimensions_Store>().Allocated_Bytes = saved;
}

// A phase code reads back as any value of its byte that was stored, the clear value 1 and 0 (no phase) included.
TEST(Phase_Code, ReadsBackEveryStoredValue) {
  EXPECT_EQ(static_cast<int>(D::Phase_Code{}), 1);
  for (int v : {-128, -1, 0, 1, 2, 16, 127}) {
    const D::Phase_Code c(static_cast<std::int8_t>(v));
    EXPECT_EQ(static_cast<int>(c), v);
  }
}

// A point counter reads back as any int that was stored, the clear value 1 (all bits zero) and the extremes included.
TEST(Point_Counter, ReadsBackEveryStoredValue) {
  EXPECT_EQ(static_cast<int>(D::Point_Counter{}), 1);
  EXPECT_TRUE(D::Point_Counter{}.one());
  for (int v : {INT_MIN, -1, 0, 1, 2, 70000, INT_MAX}) {
    const D::Point_Counter c(v);
    EXPECT_EQ(static_cast<int>(c), v);
    EXPECT_EQ(c.one(), v == 1) << v;
  }
}

// Every row written since the block was mapped is among the rows a pass has to read, whatever was written (a zero
// too), and rows in pages nothing touched are left out where the system can tell.
TEST(Rows_Possibly_Written, CoverEveryWrittenRow) {
  constexpr int Rows = 1 << 20;
  struct Case {
    std::vector<int> written;  // rows 1..Rows set
    bool zero;                 // written as zeros
  };
  const Case cases[] = {{{}, false}, {{1}, false}, {{5000}, true}, {{3, 700000}, false}, {{Rows}, true}};
  for (const Case& c : cases) {
#if defined(__linux__)
    // A mapping of its own, as the run arrays' blocks are (the allocator of a test may hand back heap memory).
    void* block = mmap(nullptr, Rows * sizeof(float), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
#else
    void* block = std::calloc(Rows, sizeof(float));
    ASSERT_NE(block, nullptr);
#endif
    auto* column = static_cast<float*>(block);
    int last = 0;
    for (int r : c.written) {
      volatile float* row = column + (r - 1);
      *row = c.zero ? 0.0f : 2.5f;
      last = std::max(last, r);
    }
    const int held = D::Rows_Possibly_Written(column, Rows, sizeof(float));
    EXPECT_GE(held, last) << last;
    EXPECT_LE(held, Rows) << last;
#if defined(__linux__)
    if (last < Rows - 4096) {
      EXPECT_LT(held, Rows) << last;
    }
#endif
#if defined(__linux__)
    munmap(block, Rows * sizeof(float));
#else
    std::free(block);
#endif
  }
  EXPECT_EQ(D::Rows_Possibly_Written(nullptr, 0, 4), 0);
}

// The phase codes and the single-crystal texts come as their clear values (1, blank), also when a release and an
// allocation of the same shape hand their blocks back after a job wrote them; another shape gets its own.
TEST(Allocate_Arrays, PhaseCodesAndTextsComeAsTheirClearValues) {
  auto holds_clear_values = [] {
    for (std::int8_t c : D::Code_ph)
      if (c != 1) return false;
    for (const auto& t : D::extraSXinfo)
      if (!t.blank()) return false;
    return true;
  };
  const D::Dimensions_Variables saved = D::Dimensions_Store::View;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 2;
  for (int reflections : {20, 20, 25}) {
    set_dims(30, reflections, 5, 5);
    D::Deallocate_Arrays();
    D::Allocate_Arrays();
    EXPECT_EQ(D::Code_ph.rows(), reflections);
    EXPECT_EQ(D::extraSXinfo.cols(), 2);
    EXPECT_TRUE(holds_clear_values()) << reflections;
    D::Code_ph(4, 80) = 3;
    D::extraSXinfo(reflections, 2) = "left by the job";
  }
  D::Deallocate_Arrays();
  set_dims(saved.MaxPOINT, saved.MaxREFLX, saved.MaxPARAM, saved.MaxOVERL);
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = saved.N_PATT;
}
