// Program stop and the main-program wrapper: a stop request ends the program through run_main, which also tidies up.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vx::rt {

// Thrown by stop(); caught only by run_main (or by a test that wants to observe the stop).
class Stop_Request : public std::exception {
 public:
  explicit Stop_Request(int code, std::string message = {}) : code_(code), message_(std::move(message)) {}
  int code() const noexcept { return code_; }
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.empty() ? "stop" : message_.c_str(); }

 private:
  int code_;
  std::string message_;
};

// Ends the program with the exit code given.
[[noreturn]] void stop(int code = 0);
// Ends the program with exit code 0; run_main writes the message on standard error after closing the units.
[[noreturn]] void stop(std::string_view message);

// Exit code of a run that failed at run time (uncaught exception, out of memory).
inline constexpr int RUNTIME_FAILURE_EXIT = 2;

// The body of run_main for a routine returning its exit code.
int run_main_routine(int argc, char** argv, const std::function<int()>& main_routine);

// Records the arguments, fixes the operating-system tag, runs the routine, closes every unit and returns
// the exit code: the routine's result (0 for a routine returning nothing), the code of a stop, or 2 for a
// run-time failure, reported in one line on standard error. Output lost by a unit still open at the end
// (see unit_failure) is such a failure when the run would otherwise have succeeded.
template <typename F>
int run_main(int argc, char** argv, F&& main_routine) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    return run_main_routine(argc, argv, [&]() -> int {
      main_routine();
      return 0;
    });
  } else {
    return run_main_routine(argc, argv, [&]() -> int { return static_cast<int>(main_routine()); });
  }
}

}  // namespace vx::rt
