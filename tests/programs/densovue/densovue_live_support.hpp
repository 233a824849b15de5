// The viewer started as a user starts it, on the virtual X server, for the tests that drive it from outside.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace densovue_live {

// Starts the viewer program in folder (its screen output to viewer.txt there) on job, or on nothing when job is
// null; returns the child's process id (negative when it could not be made).
inline pid_t start_viewer(const char* program, const std::string& folder, const char* job) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    (void)!::chdir(folder.c_str());
    std::freopen("viewer.txt", "w", stdout);
    std::freopen("viewer.txt", "a", stderr);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (job != nullptr)
      ::execl(program, "densovue", job, static_cast<char*>(nullptr));
    else
      ::execl(program, "densovue", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

}  // namespace densovue_live
