// Running a benchmark's Python peer script: /usr/bin/python3 started from an argument list (no shell), its output
// read back whole.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace vx_bench {

inline const std::string Peer_Python = "/usr/bin/python3";

enum class Peer_Run { Ran, No_Pipe, Not_Started };

// Runs script with args under Peer_Python and waits for it; what it printed goes to text and its wait status to
// status. The pipe is drained before the wait, so a talkative script cannot block on a full pipe.
inline Peer_Run run_peer_script(const std::string& script, const std::vector<std::string>& args, std::string& text,
                                int& status) {
  std::vector<std::string> words = {Peer_Python, script};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int link[2];
  if (pipe(link) != 0) return Peer_Run::No_Pipe;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, link[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, link[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, Peer_Python.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(link[1]);
  text.clear();
  char buffer[512];
  for (ssize_t n; (n = read(link[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(link[0]);
  status = 0;
  if (spawned != 0) return Peer_Run::Not_Started;
  waitpid(child, &status, 0);
  return Peer_Run::Ran;
}

// Runs a peer that prints one word and its time in milliseconds first. True with peer_ms set when it ran and
// exited 0 with that line; otherwise false with the first line it printed in text, for the benchmark's label.
inline bool run_peer_ms(const std::string& script, const std::vector<std::string>& args, double& peer_ms,
                        std::string& text) {
  int status = 0;
  const Peer_Run ran = run_peer_script(script, args, text, status);
  std::istringstream in(text);
  std::string word;
  peer_ms = 0.0;
  if (ran == Peer_Run::Ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 && (in >> word >> peer_ms)) return true;
  text = text.substr(0, text.find('\n'));
  return false;
}

}  // namespace vx_bench
