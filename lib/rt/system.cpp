/*
 * Keeps the command-line arguments, starts programs and shell commands, handles files and folders,
 * and carries out a few Windows command lines without a shell. Process starts first write out
 * buffered output, and those that go through posix_spawn also collect background children that
 * have ended. File functions pass their paths through native, so callers may give backslashes and
 * trailing blanks. run_dos_command has parse_dos split a line into a Dos_Line, then runs the verb
 * with those same file functions. The argument list and the list of background children are
 * process-wide and have no lock, so calls that touch them must not overlap.
 */
#include "rt/system.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rt/units.hpp"

extern char** environ;

namespace vx::rt {

namespace fs = std::filesystem;

namespace {

// Element 0 is the program name and the arguments proper start at 1; the list stays empty until
// set_command_arguments has run.
std::vector<std::string> program_args;

std::string_view trim_right(std::string_view s) { return s.substr(0, static_cast<size_t>(len_trim(s))); }

bool is_blank(std::string_view s) { return len_trim(s) == 0; }

// Exit code from a wait status, as a shell reports it.
int exit_code_of(int status) {
  // An exit gives its own code, 0 to 255; a program killed by signal 9 gives 128 + 9 = 137.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Programs started without waiting are reaped later so that they do not stay as zombies.
std::vector<pid_t> background;

// Asks for each recorded child by its own pid, never for any child at all, so it cannot take the
// status another caller is waiting for. A child still running gives 0 and stays in the list;
// ECHILD means there is nothing left to collect, so the entry goes.
void reap_background() {
  std::erase_if(background, [](pid_t pid) {
    int st = 0;
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

// A signal handled during the wait ends waitpid with EINTR; without the retry a running child
// would be taken for a lost one. On any other error the result is negative and status must not be
// used.
pid_t wait_for(pid_t pid, int& status) {
  for (;;) {
    pid_t r = ::waitpid(pid, &status, 0);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Output of ours still in buffers comes before the output of a command we start.
void flush_before_start() {
  // Two sets of buffers are written out: those of the run time's units and those of every C output
  // stream. Before a fork this also keeps the copy from inheriting pending text that could then
  // come out twice.
  flush_all();
  std::fflush(nullptr);
}

}  // namespace

// ---- command line ---------------------------------------------------------------------------------

void set_command_arguments(int argc, char** argv) {
  program_args.clear();
  // A null entry becomes an empty string so that the later arguments keep their positions; a null
  // argv gives an empty list.
  for (int i = 0; i < argc && argv != nullptr; ++i) program_args.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

void set_command_arguments(const std::vector<std::string>& args) { program_args = args; }

// The program name is not counted; the test for an empty list keeps the result from being -1.
int command_argument_count() { return program_args.empty() ? 0 : static_cast<int>(program_args.size()) - 1; }

std::string get_command_argument(int n) {
  if (n < 0 || n >= static_cast<int>(program_args.size())) return {};
  return program_args[static_cast<size_t>(n)];
}

void get_command_argument(int n, TextRef value, int& length, int& status) {
  if (n < 0 || n >= static_cast<int>(program_args.size())) {
    value = "";
    length = 0;
    status = 1;
    return;
  }
  const std::string& a = program_args[static_cast<size_t>(n)];
  value = a;
  length = static_cast<int>(a.size());
  // length is always the full length of the argument, so a caller can see how much room it needs:
  // 12 characters for a value of 8 give length 12 and status -1.
  status = static_cast<int>(a.size()) > value.len() ? -1 : 0;
}

std::string get_command() {
  std::string line;
  for (size_t i = 0; i < program_args.size(); ++i) {
    if (i > 0) line += ' ';
    line += program_args[i];
  }
  return line;
}

Text<256> engine_command_line() {
  std::string line;  // the 256-character line without its trailing blanks
  for (size_t i = 1; i < program_args.size(); ++i) {
    // Each argument passes through a buffer of 512 characters.
    std::string arg = trim(fit(program_args[i], 512));
    // Quotes go on after the cut to 512 characters and the trim, so trailing blanks alone do not
    // bring them.
    if (arg.find(' ') != std::string::npos) arg = "\"" + arg + "\"";
    // The first argument is joined to an empty line, which leaves a blank in front; adjustl
    // removes it. The arguments a and b c give: a "b c".
    line = adjustl(trim(line) + " " + arg);
    // The cut is made after each argument, not once at the end, so a long line can lose its last
    // closing quote as well as later arguments.
    line = trim(fit(line, 256));
  }
  return Text<256>(line);
}

// ---- environment ----------------------------------------------------------------------------------

std::string get_environment_variable(std::string_view name, int& status) {
  std::string n(trim_right(name));
  // An empty name or one holding "=" cannot name a variable and counts as not set. A variable that
  // is set but empty gives status 0, which is the only way to tell it from a missing one.
  const char* v = n.empty() || n.find('=') != std::string::npos ? nullptr : std::getenv(n.c_str());
  if (v == nullptr) {
    status = 1;
    return {};
  }
  status = 0;
  return v;
}

std::string get_environment_variable(std::string_view name) {
  int status = 0;
  return get_environment_variable(name, status);
}

// ---- commands and programs ------------------------------------------------------------------------

int system(std::string_view command) {
  reap_background();
  flush_before_start();
  // The copy gives the shell a writable, null-terminated string, which argv needs and a
  // string_view does not promise.
  std::string cmd(command);
  char arg0[] = "sh";
  char arg1[] = "-c";
  char* argv[] = {arg0, arg1, cmd.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns its error number. A command the shell cannot find is no failure here: the
  // shell starts, and its own exit code, by convention 127, is returned.
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (wait_for(pid, status) < 0) return -1;
  return exit_code_of(status);
}

int start_program(const std::string& program, const std::vector<std::string>& args, const Start_Options& opt) {
  reap_background();
  if (program.empty()) return -1;
  flush_before_start();

  // argv points into these strings, so they must all be in place before the first pointer is
  // taken: a short string keeps its characters inside the object, and a later reallocation would
  // leave the pointers dangling.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(program);
  for (const auto& a : args) storage.push_back(a);
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attr);
  if (opt.hide) {
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // The actions run in the order they were added, so with hide set as well this replaces /dev/null
  // for standard output while standard error stays discarded.
  if (opt.stdout_fd >= 0) ::posix_spawn_file_actions_adddup2(&actions, opt.stdout_fd, 1);
  // A time-out counts only for a start that waits; in the background it is ignored.
  const bool timed = opt.wait && opt.timeout_seconds > 0.0;
  if (timed) {
    // Its own process group, so that the kill at the time-out reaches the programs it started too.
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = 0;
  // A name with a slash is used as a path; a bare name is looked up in PATH.
  int rc = program.find('/') != std::string::npos
               ? ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
               : ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  if (rc != 0) return -1;

  if (!opt.wait) {
    // The 0 returned here says only that the program started. Its own exit code is dropped when a
    // later start reaps it.
    background.push_back(pid);
    return 0;
  }
  int status = 0;
  if (!timed) {
    if (wait_for(pid, status) < 0) return -1;
    return exit_code_of(status);
  }
  // The steady clock keeps the limit right when the wall time is changed during the run.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(opt.timeout_seconds);
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    // The end of the child is tested before the deadline, so a program that finished during the
    // last sleep still gives its own code.
    if (r == pid) return exit_code_of(status);
    if (r < 0 && errno != EINTR) return -1;
    // The negative pid addresses the whole process group, the plain one the child itself. The wait
    // afterwards collects the killed child; its status is not used.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      wait_for(pid, status);
      return START_TIMED_OUT;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs work in a forked copy of the process, so whatever it does to memory is lost with the copy.
// Only its code and its text come back, the text through a pipe. The fork carries over the calling
// thread alone: a lock held by another thread at that moment stays locked in the copy.
int run_in_copy(const std::function<int(std::string&)>& work, std::string& message) {
  message.clear();
  flush_before_start();
  int channel[2];
  if (::pipe(channel) != 0) {
    message = std::string("no pipe to a copy of the process: ") + std::strerror(errno);
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    message = std::string("no copy of the process: ") + std::strerror(errno);
    ::close(channel[0]);
    ::close(channel[1]);
    return -1;
  }
  // The copy must never return into the caller's code, or two processes would go on with the same
  // run. It leaves by _exit, which skips the exit handlers and static destructors that belong to
  // the parent.
  if (pid == 0) {
    ::close(channel[0]);
    int code = 255;
    std::string text;
    try {
      // 255 is kept for an exception, so results are held to 0..254: 300 becomes 254 and a
      // negative one 0.
      code = std::clamp(work(text), 0, 254);
    } catch (...) {
      code = 255;
    }
    for (size_t at = 0; at < text.size();) {
      // write may take only part of the text, so the loop goes on from where it stopped. If the
      // pipe fails, the rest is dropped but the code is still delivered.
      const ssize_t n = ::write(channel[1], text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::close(channel[1]);
    ::_exit(code);
  }
  ::close(channel[1]);
  // The parent has closed its own writing end, without which read would never see the end of the
  // text. It reads everything before it waits: a text larger than the pipe holds would otherwise
  // block the copy in write and the parent in waitpid.
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    message.append(buffer, static_cast<size_t>(n));
  }
  ::close(channel[0]);
  int status = 0;
  if (wait_for(pid, status) < 0) {
    message = std::string("the copy of the process was lost: ") + std::strerror(errno);
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Text that arrived before the copy died is kept, with the signal added after it.
  message += (message.empty() ? "" : "; ") + std::string("the copy of the process ended by signal ") +
             std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return -1;
}

// ---- files and folders ----------------------------------------------------------------------------

std::string native(std::string_view path) {
  std::string p(trim_right(path));
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool file_exists(std::string_view path) {
  std::string p = native(path);
  if (p.empty()) return false;
  std::error_code ec;
  // Links are followed, so a link to nothing does not exist. Devices and pipes count as files;
  // only directories are left out.
  auto st = fs::status(p, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool directory_exists(std::string_view path) {
  std::string p = native(path);
  if (p.empty()) return false;
  // With the separator appended the question is about a directory only; "/" stays the root.
  if (p.back() != '/') p += '/';
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool make_directory(std::string_view path) {
  std::string p = native(path);
  if (p.empty()) return false;
  std::error_code ec;
  fs::create_directories(p, ec);
  // Success is judged by the folder being there afterwards, so one that existed already counts
  // too.
  return fs::is_directory(p, ec);
}

bool wildcard_match(std::string_view name, std::string_view pattern) {
  // Iterative matching with one back-track point for the last "*": linear in practice, no recursion.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  // Name abcb against a*b: the star first takes nothing and b matches the first b, but the pattern
  // is then used up with cb left. The star takes b, then c as well, and the pattern's b meets the
  // last character.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and tries the rest of the pattern again from
      // there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so what is left of the pattern may only have been stars.
  return p == pattern.size();
}

std::vector<std::string> list_folder(std::string_view folder, std::string_view pattern, bool include_directories) {
  std::vector<std::string> names;
  std::string dir = native(folder);
  if (dir.empty()) dir = '.';
  std::string pat(trim_right(pattern));
  if (pat.empty()) pat = '*';
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  // A folder that is missing or cannot be read gives the same empty list as one without a match.
  if (ec) return names;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code e2;
    bool is_dir = it->is_directory(e2);
    if (is_dir && !include_directories) continue;
    std::string name = it->path().filename().string();
    if (wildcard_match(name, pat)) names.push_back(std::move(name));
  }
  // The file system gives entries in no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool copy_file(std::string_view from, std::string_view to) {
  std::string f = native(from), t = native(to);
  if (f.empty() || t.empty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(f, ec)) return false;
  fs::path target(t);
  // A target that is a folder takes the file under its old name.
  if (fs::is_directory(target, ec)) target /= fs::path(f).filename();
  // Copying a file onto itself counts as done. For a target that does not exist yet the comparison
  // reports an error, which is not a failure of the copy, so ec is cleared.
  if (fs::equivalent(f, target, ec)) return true;
  ec.clear();
  return fs::copy_file(f, target, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool remove_file(std::string_view path) {
  std::string p = native(path);
  if (p.empty()) return false;
  std::error_code ec;
  // The link itself is looked at, not what it points to: a link to a folder, or to nothing, can be
  // removed and its target stays.
  auto st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st) || fs::is_directory(st)) return false;
  return fs::remove(p, ec) && !ec;
}

bool rename_file(std::string_view from, std::string_view to) {
  std::string f = native(from), t = native(to);
  if (f.empty() || t.empty()) return false;
  std::error_code ec;
  // An existing target file is replaced. A rename cannot cross file systems; that fails and gives
  // false.
  fs::rename(f, t, ec);
  return !ec;
}

std::string temp_folder() {
  int status = 0;
  std::string t = get_environment_variable("TMPDIR", status);
  if (status != 0 || is_blank(t)) return "/tmp";
  return t;
}

std::string home_folder() {
  int status = 0;
  std::string h = get_environment_variable("HOME", status);
  if (status == 0 && !is_blank(h)) return h;
  struct passwd pw {};
  struct passwd* res = nullptr;
  // The entry's strings, pw_dir among them, lie in this buffer, so the result is copied into a
  // string before it goes.
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res != nullptr && res->pw_dir != nullptr)
    return res->pw_dir;
  return {};
}

std::string current_folder() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

bool set_current_folder(std::string_view path) {
  std::string p = native(path);
  if (p.empty()) return false;
  std::error_code ec;
  // The current folder belongs to the whole process: relative paths everywhere, and programs
  // started later, follow it.
  fs::current_path(p, ec);
  return !ec;
}

// ---- Windows command lines ------------------------------------------------------------------------

namespace {

// quoted is set when any part of the word stood in quotes. Such a word is never read as a switch,
// and as the verb it makes the line invalid.
struct Dos_Word {
  std::string text;
  bool quoted = false;
};

struct Dos_Line {
  std::string verb;               // lower case
  std::vector<Dos_Word> words;    // after the verb, options and redirection excluded
  std::vector<std::string> opts;  // lower case, without the "/"
  std::string out_file;           // target of ">" or ">>"; empty when none
  bool append = false;
  // Once false the whole line is refused; parsing may go on, but nothing is carried out.
  bool ok = true;
};

// Splits a command line into words: blanks separate, double quotes group (and may join a word's parts),
// ">" and ">>" start a redirection.
Dos_Line parse_dos(std::string_view line) {
  Dos_Line d;
  std::vector<Dos_Word> words;
  bool redirect_next = false;
  size_t i = 0;
  const size_t n = line.size();
  // Takes each finished word: the first one after ">" becomes the redirection target, the others
  // go to the list. A second target makes the line invalid.
  auto push = [&](Dos_Word w) {
    if (redirect_next) {
      if (!d.out_file.empty()) d.ok = false;
      d.out_file = w.text;
      redirect_next = false;
    } else {
      words.push_back(std::move(w));
    }
  };
  while (i < n) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '>') {
      if (redirect_next) d.ok = false;
      redirect_next = true;
      d.append = i + 1 < n && line[i + 1] == '>';
      i += d.append ? 2 : 1;
      continue;
    }
    Dos_Word w;
    // A ">" outside quotes ends a word even without a blank, so dir>list.txt gives the word dir
    // and the target list.txt.
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '>') {
      if (line[i] == '"') {
        w.quoted = true;
        size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) {
          d.ok = false;  // a quote without its partner
          close = n;
        }
        // Quoted text joins the word it touches: a"b c"d becomes the one word ab cd. Without a
        // closing quote the rest of the line is taken.
        w.text.append(line.substr(i + 1, close - i - 1));
        i = close < n ? close + 1 : n;
      } else {
        w.text += line[i++];
      }
    }
    push(std::move(w));
  }
  if (redirect_next) d.ok = false;
  if (words.empty()) {
    d.ok = false;
    return d;
  }
  d.verb = lower(words.front().text);
  if (words.front().quoted) d.ok = false;
  for (size_t k = 1; k < words.size(); ++k) {
    const Dos_Word& w = words[k];
    // A switch is a short "/" and letters; an existing Unix path such as "/opt" is a name, not a switch.
    bool is_switch = !w.quoted && w.text.size() >= 2 && w.text.size() <= 4 && w.text[0] == '/' &&
                     std::all_of(w.text.begin() + 1, w.text.end(), [](char ch) {
                       return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '-' || ch == ':';
                     });
    if (is_switch) {
      // The disk decides doubtful cases: /tmp has the shape of a switch but is a name where it
      // exists. A joined /s/q does not have the shape, because of its second slash, and stays a
      // word.
      std::error_code ec;
      is_switch = !fs::exists(w.text, ec);
    }
    if (is_switch)
      d.opts.push_back(lower(std::string_view(w.text).substr(1)));
    else
      d.words.push_back(w);
  }
  return d;
}

bool is_nul(std::string_view f) { return same(lower(f), "nul"); }

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Folder and name parts of a native path; the folder is "." for a bare name.
void split_path(const std::string& p, std::string& folder, std::string& name) {
  size_t cut = p.rfind('/');
  if (cut == std::string::npos) {
    folder = '.';
    name = p;
  } else {
    // For /x the cut is at 0 and the folder must stay "/", not become empty. A path ending in a
    // slash gives an empty name.
    folder = cut == 0 ? "/" : p.substr(0, cut);
    name = p.substr(cut + 1);
  }
}

// Files a del or copy names: the file itself, or the files matching its wildcards.
std::vector<std::string> expand(const std::string& word) {
  std::string p = native(word);
  std::vector<std::string> files;
  if (!has_wildcard(p)) {
    // Without wildcards the name is passed on unchecked; a missing file shows up when the delete
    // or copy fails.
    files.push_back(p);
    return files;
  }
  std::string folder, name;
  split_path(p, folder, name);
  // Wildcards are allowed in the last part only; elsewhere the word names no files.
  if (has_wildcard(folder)) return files;
  for (const auto& f : list_folder(folder, name)) files.push_back(folder == "." ? f : (fs::path(folder) / f).string());
  return files;
}

bool allowed_switches(const Dos_Line& d, std::initializer_list<std::string_view> allowed) {
  for (const auto& o : d.opts)
    if (std::find(allowed.begin(), allowed.end(), o) == allowed.end()) return false;
  return true;
}

bool has_switch(const Dos_Line& d, std::string_view s) { return std::find(d.opts.begin(), d.opts.end(), s) != d.opts.end(); }

// Writes the lines to the redirection target (or the screen); true on success.
bool emit(const Dos_Line& d, const std::vector<std::string>& lines) {
  // The target nul discards the lines and creates no file.
  if (!d.out_file.empty() && is_nul(d.out_file)) return true;
  if (d.out_file.empty()) {
    for (const auto& l : lines) write_line(6, l);
    return true;
  }
  // The file is opened even when there are no lines, so del with a redirection still creates or
  // empties its target.
  std::ofstream out(native(d.out_file), d.append ? std::ios::app : std::ios::trunc);
  if (!out) return false;
  for (const auto& l : lines) out << l << '\n';
  return static_cast<bool>(out);
}

int dos_del(const Dos_Line& d) {
  // The codes are the same for all the commands here: -1 for a form not handled, given before
  // anything is changed, 1 for a command that failed at least in part, 0 for success.
  if (d.words.empty() || !allowed_switches(d, {"f", "q", "p", "s"})) return -1;
  bool all = true;
  for (const auto& w : d.words) {
    auto files = expand(w.text);
    // A pattern without a match is a failure, but the remaining words are still worked through.
    if (files.empty()) all = false;
    for (const auto& f : files)
      if (!remove_file(f)) all = false;
  }
  if (!emit(d, {})) all = false;
  return all ? 0 : 1;
}

int dos_copy(const Dos_Line& d) {
  if (d.words.size() != 2 || !allowed_switches(d, {"y", "b", "a", "v", "-y"})) return -1;
  auto sources = expand(d.words[0].text);
  std::string target = native(d.words[1].text);
  bool ok = !sources.empty();
  // Several files need a folder as their target; into a single file each would overwrite the one
  // before.
  if (sources.size() > 1 && !directory_exists(target)) ok = false;
  if (ok)
    for (const auto& s : sources)
      if (!copy_file(s, target)) ok = false;
  if (!emit(d, {})) ok = false;
  return ok ? 0 : 1;
}

int dos_dir(const Dos_Line& d) {
  if (d.words.size() > 1) return -1;
  for (const auto& o : d.opts)
    if (o != "b" && o != "on" && o != "o" && o != "o:n" && o != "a" && o != "a-d" && o != "-p" && o != "p") return -1;
  std::string folder = ".", name = "*";
  if (!d.words.empty()) {
    std::string p = native(d.words[0].text);
    if (!has_wildcard(p) && directory_exists(p)) {
      folder = p;
    } else {
      // What is not a folder is split into folder and pattern: src\*.cpp lists src with *.cpp. A
      // plain file name serves as a pattern that matches itself.
      split_path(p, folder, name);
      if (has_wildcard(folder)) return 1;
    }
  }
  bool bare = has_switch(d, "b");
  bool files_only = has_switch(d, "a-d");
  std::vector<std::string> names = list_folder(folder, name, !files_only);
  std::vector<std::string> lines;
  if (!bare) {
    std::error_code ec;
    fs::path shown = fs::absolute(folder, ec).lexically_normal();
    std::string where = shown.string();
    // Drops the closing slash of the folder shown, but keeps the root as "/".
    if (where.size() > 1 && where.back() == '/') where.pop_back();
    lines.push_back(" Volume in drive is local");
    lines.push_back(" Volume Serial Number is 0000-0000");
    lines.push_back("");
    lines.push_back(" Directory of " + where);
    lines.push_back("");
  }
  for (const auto& nm : names) lines.push_back(bare ? nm : "               " + nm);
  bool ok = emit(d, lines);
  if (!ok) return 1;
  // No match gives 1 even though the heading, unless /b was given, has been written.
  return names.empty() ? 1 : 0;
}

}  // namespace

// A result of -1 means the line was not understood and nothing was done; 0 and 1 mean it was
// carried out, with or without success.
int run_dos_command(std::string_view line) {
  Dos_Line d = parse_dos(line);
  if (!d.ok) return -1;
  const std::string& v = d.verb;
  if (v == "del" || v == "erase") return dos_del(d);
  if (v == "copy") return dos_copy(d);
  if (v == "dir") return dos_dir(d);
  if (v == "md" || v == "mkdir") {
    if (d.words.size() != 1 || !d.opts.empty()) return -1;
    bool ok = make_directory(d.words[0].text);
    // emit stands first so that the redirection target is made even when the command itself
    // failed.
    return emit(d, {}) && ok ? 0 : 1;
  }
  if (v == "rd" || v == "rmdir") {
    if (d.words.size() != 1 || !allowed_switches(d, {"q"})) return -1;
    std::error_code ec;
    std::string p = native(d.words[0].text);
    // Only an empty folder, as without /s.
    bool ok = directory_exists(p) && fs::remove(p, ec) && !ec;
    return emit(d, {}) && ok ? 0 : 1;
  }
  if (v == "ren" || v == "rename" || v == "move") {
    if (d.words.size() != 2 || !allowed_switches(d, {"y"})) return -1;
    std::string from = native(d.words[0].text), to = native(d.words[1].text);
    if (v != "move" && to.find('/') == std::string::npos) {
      // ren keeps the folder of the file and takes a new name only.
      std::string folder, name;
      split_path(from, folder, name);
      // ren dir\a.txt b.txt gives dir/b.txt, where a plain rename would move the file into the
      // current folder.
      if (folder != ".") to = (fs::path(folder) / to).string();
    } else if (directory_exists(to)) {
      // An existing folder as the target takes the file or folder under its old name.
      to = (fs::path(to) / fs::path(from).filename()).string();
    }
    bool ok = rename_file(from, to);
    return emit(d, {}) && ok ? 0 : 1;
  }
  if (v == "cd" || v == "chdir") {
    if (d.words.size() != 1 || !d.opts.empty()) return -1;
    // Changes the folder of this process, not of a child shell, so it lasts after the call; a
    // relative redirection target is then opened in the new folder.
    bool ok = set_current_folder(d.words[0].text);
    return emit(d, {}) && ok ? 0 : 1;
  }
  return -1;
}

}  // namespace vx::rt
