/*
 * Checks how run_main turns each way of leaving a routine into an exit code and text on standard
 * error: a return, a stop request from any depth, or an exception. stop works by throwing
 * Stop_Request, which run_main catches. The last tests look at the units, which must be flushed
 * and closed by then, and whose lost output can turn success into failure.
 */
#include "rt/stop.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "rt/system.hpp"
#include "rt/units.hpp"

using namespace vx::rt;

namespace {

// Stands in for the argv of main: ptrs points into the strings of store and ends with a null
// pointer that argc leaves out. Don't change store or copy the object afterwards, since the
// pointers would still refer to the old characters.
struct Args {
  std::vector<std::string> store;
  std::vector<char*> ptrs;
  explicit Args(std::vector<std::string> a) : store(std::move(a)) {
    for (auto& s : store) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(store.size()); }
  char** argv() { return ptrs.data(); }
};

// Standard error is captured for the whole process, so calls can't be nested.
int run(std::function<int()> body, std::string* err = nullptr) {
  Args a({"prog"});
  testing::internal::CaptureStderr();
  int code = run_main(a.argc(), a.argv(), body);
  std::string e = testing::internal::GetCapturedStderr();
  if (err) *err = e;
  return code;
}

// The bodies name int as return type because a lambda that only stops or throws would deduce void
// and not fit std::function<int()>. In the deep call, return 1 must never be reached.
TEST(Stop, ExitCodesThroughRunMain) {
  struct Case {
    const char* what;
    std::function<int()> body;
    int code;
    const char* err;  // standard error holds this (empty: nothing at all)
  } cases[] = {
      {"normal end", [] { return 0; }, 0, ""},
      {"routine's own code", [] { return 5; }, 5, ""},
      {"stop with a code", []() -> int { stop(3); }, 3, ""},
      {"stop without code", []() -> int { stop(); }, 0, ""},
      {"stop deep in a call chain", []() -> int { [] { [] { stop(42); }(); }(); return 1; }, 42, ""},
      {"stop with a message", []() -> int { stop(" => Program ended"); }, 0, " => Program ended\n"},
      {"uncaught exception", []() -> int { throw std::runtime_error("bad thing"); }, 2, "Run-time error: bad thing\n"},
      {"out of memory", []() -> int { throw std::bad_alloc(); }, 2, "Run-time error: out of memory\n"},
      {"something not an exception", []() -> int { throw 17; }, 2, "Run-time error: unknown failure\n"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.body, &err), c.code) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
}

// The address sanitizer stops the process on an impossible allocation instead of throwing.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Stop, RealAllocationFailureIsReportedNotACrash) {
  std::string err;
  int code = run(
      []() -> int {
        std::vector<char> huge;
        // About half the address range can't be had. The library may throw bad_alloc or
        // length_error, so the check below looks only for the common prefix.
        huge.reserve(static_cast<size_t>(-1) / 2);
        return 0;
      },
      &err);
  EXPECT_EQ(code, 2);
  EXPECT_NE(err.find("Run-time error"), std::string::npos);
}
#endif

TEST(Stop, VoidRoutineAndRecordedArguments) {
  Args a({"vardexc", "job one", "data.dat"});
  int count = -1;
  std::string second;
  // A routine that returns nothing ends with code 0. The program name isn't counted, so three
  // entries give 2 and argument 1 is "job one", blank included.
  int code = run_main(a.argc(), a.argv(), [&] {
    count = command_argument_count();
    second = get_command_argument(1);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(second, "job one");
}

TEST(Stop, StopRequestCarriesItsCodeOutsideRunMain) {
  try {
    stop(7);
    FAIL() << "stop returned";
  } catch (const Stop_Request& s) {
    EXPECT_EQ(s.code(), 7);
  }
}

TEST(Stop, UnitsAreFlushedAndClosedAtTheEnd) {
  std::string path = temp_folder() + "/vx_stop_test_" + std::to_string(::getpid()) + ".txt";
  Args a({"prog"});
  int unit = 0;
  // The routine never closes the unit, so the line can only reach the file through the clean-up in
  // run_main. Code 9 tells a failed open from the stop's 4.
  int code = run_main(a.argc(), a.argv(), [&]() -> int {
    unit = free_unit();
    if (!open(unit, path, {"replace", "write", "asis", "formatted"}).ok()) return 9;
    write_line(unit, "last line before the stop");
    stop(4);
  });
  EXPECT_EQ(code, 4);
  EXPECT_FALSE(is_open(unit));
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "last line before the stop");
  std::remove(path.c_str());
}

// A routine that ends in success while a unit lost its output does not end the program in success.
TEST(Stop, LostOutputOfAUnitStillOpenIsARunTimeFailure) {
  // /dev/full opens normally but refuses written data with "No space left on device". The short
  // line stays buffered, so the loss shows only when run_main closes the unit: code 0 becomes 2
  // with a message, while a routine's own 1 stands and nothing is printed.
  if (!std::ifstream("/dev/full").good()) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* what;
    int routine_code;
    int code;
    const char* err;
  } cases[] = {
      {"successful routine", 0, 2, "Run-time error: Error writing file '/dev/full' (unit 62): No space left on device\n"},
      {"failed routine keeps its code and message", 1, 1, ""},
  };
  for (const Case& c : cases) {
    std::string err;
    const int code = run(
        [&]() -> int {
          if (!open(62, "/dev/full", {"replace", "write", "asis", "formatted"}).ok()) return 9;
          write_line(62, "buffered until the close");
          return c.routine_code;
        },
        &err);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
    EXPECT_FALSE(is_open(62)) << c.what;
  }
}

}  // namespace
