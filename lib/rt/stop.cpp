#include "rt/stop.hpp"

#include <cstdio>
#include <new>

#include "rt/system.hpp"
#include "rt/units.hpp"

namespace vx::rt {

void stop(int code) { throw Stop_Request(code); }

void stop(std::string_view message) { throw Stop_Request(0, std::string(message)); }

namespace {

// Closing the units must not turn a finished run into a crash; a failure there is a run-time failure too.
// So is output a successful run lost (a full disk, a device error): the run does not end in success. A run
// that failed already has said why, and a file it could not finish is no news.
int finish(int code) {
  try {
    const bool succeeded = code == 0;
    for (const IoStatus& lost : close_all_units()) {
      if (!succeeded) break;
      std::fprintf(stderr, "Run-time error: %s\n", lost.message.c_str());
      code = RUNTIME_FAILURE_EXIT;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Run-time error while closing files: %s\n", e.what());
    code = RUNTIME_FAILURE_EXIT;
  } catch (...) {
    std::fprintf(stderr, "Run-time error while closing files\n");
    code = RUNTIME_FAILURE_EXIT;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}

}  // namespace

int run_main_routine(int argc, char** argv, const std::function<int()>& main_routine) {
  int code = 0;
  try {
    set_command_arguments(argc, argv);
    code = main_routine();
  } catch (const Stop_Request& s) {
    code = finish(s.code());
    if (!s.message().empty()) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(s.message().size()), s.message().data());
      std::fflush(stderr);
    }
    return code;
  } catch (const std::bad_alloc&) {
    finish(0);
    std::fprintf(stderr, "Run-time error: out of memory\n");
    std::fflush(stderr);
    return RUNTIME_FAILURE_EXIT;
  } catch (const std::exception& e) {
    finish(0);
    std::fprintf(stderr, "Run-time error: %s\n", e.what());
    std::fflush(stderr);
    return RUNTIME_FAILURE_EXIT;
  } catch (...) {
    finish(0);
    std::fprintf(stderr, "Run-time error: unknown failure\n");
    std::fflush(stderr);
    return RUNTIME_FAILURE_EXIT;
  }
  return finish(code);
}

}  // namespace vx::rt
