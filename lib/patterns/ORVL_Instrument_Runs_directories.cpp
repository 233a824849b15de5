// The data tree: its folders, the backward search through the reactor cycles, and the unpacking of compressed runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "patterns/ORVL_Instrument_Runs.hpp"
#include "patterns/ORVL_Instrument_Runs_internal.hpp"
#include "rt/system.hpp"

namespace ORVL_Instrument_Runs {

using detail::fail;

namespace {

constexpr char Sep = vx::rt::PATH_SEPARATOR;

// The path without trailing blanks, with the separator at its end; a Windows separator counts as one.
std::string with_separator(std::string_view path) {
  // Blank input comes back empty, so a caller can still tell "no folder" from the root. "/data"
  // becomes "/data/", while "/data/" stays as it is.
  std::string s = vx::rt::trim(path);
  if (!s.empty() && s.back() != '/' && s.back() != '\\') s.push_back(Sep);
  return s;
}

int calendar_year() {
  // Calendar_Year_Source, when set, takes the place of the clock, so the year from which the cycle
  // searches start can be fixed from outside.
  if (Calendar_Year_Source) return Calendar_Year_Source();
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900: a value of 124 gives 2024.
  return tm.tm_year + 1900;
}

// Year in four digits and the cycle in one, of which the last three characters.
std::string cycle_folder(int year, int cycle) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%1d", year, cycle);
  const std::string s = buf;
  // Year 2023 with cycle 4 prints "20234" and gives "234"; year 23 prints "00234" and gives the
  // same folder, so two-digit and four-digit years can both be passed.
  return s.size() >= 3 ? s.substr(s.size() - 3) : s;
}

// Before cycle 1 comes cycle 7 of the previous year, and year 0 wraps to 99: (24, 1) goes to (23,
// 7) and (0, 1) to (99, 7).
void step_back() {
  if (Cycle_Number == 1) {
    Cycle_Number = 7;
    Cycle_Year = Cycle_Year == 0 ? 99 : Cycle_Year - 1;
  } else {
    --Cycle_Number;
  }
}

// The unpacker's program from PATH, absolute folders only, so that nothing in the working folder is started.
std::string resolve_program(const std::string& word) {
  // A word that holds a slash is not looked up in PATH: an absolute one is taken as it stands, a
  // relative one gives an empty result, on which unpack gives up.
  if (word.find('/') != std::string::npos) return word.front() == '/' ? word : std::string();
  const std::string path = vx::rt::get_environment_variable("PATH");
  size_t start = 0;
  // The last entry has no colon after it, so end becomes the length of PATH and start then passes
  // it, which ends the loop. An empty entry is skipped below.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    if (!dir.empty() && dir.front() == '/') {
      const std::string cand = dir + "/" + word;
      struct stat st {};
      // The regular-file test is needed besides X_OK, because a folder can carry execute
      // permission too.
      if (::stat(cand.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(cand.c_str(), X_OK) == 0) return cand;
    }
    start = end + 1;
  }
  return std::string();
}

// A folder of this user's alone inside the temporary folder, made when missing; empty when it cannot be had.
std::string private_folder() {
  const std::string folder = vx::rt::trim(Temp_Directory.view()) + "ostralab_runs_" + std::to_string(::geteuid());
  // A folder left by an earlier call is accepted here; the checks below decide whether it can be
  // used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link is not taken for the folder. The owner
  // must be the effective user, and the mask 077 refuses rights for group or others: mode 0700
  // passes, 0755 does not.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    return std::string();
  return folder + Sep;
}

// Runs the unpacker on the compressed file with its output into a fresh file; the file's path, or empty.
std::string unpack(const std::string& compressed, const std::string& run_text) {
  // The first word is the program and the rest are its arguments, with the compressed file added
  // last: "7z e -y -so" runs 7z with e, -y, -so and the path.
  const std::vector<std::string> words = detail::free_items(Unpack_Command.view());
  if (words.empty()) return std::string();
  const std::string program = resolve_program(words.front());
  const std::string folder = private_folder();
  if (program.empty() || folder.empty()) return std::string();
  const std::string target = folder + run_text;
  ::unlink(target.c_str());
  // O_EXCL makes the open fail if the name exists, hence the unlink just before it; a copy of the
  // same run unpacked earlier is thereby replaced.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::string();
  std::vector<std::string> args(words.begin() + 1, words.end());
  args.push_back(compressed);
  vx::rt::Start_Options opt;
  opt.stdout_fd = fd;
  const int rc = vx::rt::start_program(program, args, opt);
  struct stat st {};
  // The size is taken while the descriptor is open. Empty output counts as a failure even when the
  // program returns 0.
  const bool written = ::fstat(fd, &st) == 0 && st.st_size > 0;
  // Closing comes before the test of the results, so the descriptor is released on success and
  // failure alike, and an error reported by close also rejects the file.
  const bool closed = ::close(fd) == 0;
  if (rc != 0 || !written || !closed) {
    ::unlink(target.c_str());
    return std::string();
  }
  // On success the unpacked file stays on disk for the caller to read; only a failure removes it
  // here.
  return target;
}

}  // namespace

void Init_Data_Directory() {
  std::string d = vx::rt::trim(vx::rt::get_environment_variable("OSTRALABDATA"));
  if (d.empty()) d = std::string(Default_Data_Folder);
  d = with_separator(d);
  Data_Directory = d;
  Data_Directory_Exists = vx::rt::directory_exists(d);
}

void Init_Temp_Directory() {
  std::string d;
  // The first variable that is not blank wins, even if its folder does not exist; the later ones
  // are not tried then.
  for (const char* var : {"TEMP", "TMP", "USERPROFILE"}) {
    d = vx::rt::trim(vx::rt::get_environment_variable(var));
    if (!d.empty()) break;
  }
#ifndef _WIN32
  if (d.empty()) d = vx::rt::temp_folder();
#endif
  // Without any temporary folder the name stays blank, with no separator that would make it the root.
  Temp_Directory = d.empty() ? std::string() : with_separator(d);
  Temp_Directory_Exists = !d.empty() && vx::rt::directory_exists(Temp_Directory.view());
}

void Init_Data_Directories() {
  Init_Data_Directory();
  Init_Temp_Directory();
}

void Set_Data_Directory(std::string_view path) {
  Reset_Instrm_Error();
  if (vx::rt::len_trim(path) == 0) {
    // A blank path is a valid choice: names are then built relative to the working folder, and the
    // flag is set without a look at the disk.
    Data_Directory = "";
    Data_Directory_Exists = true;
    return;
  }
  Data_Directory = with_separator(path);
  if (!vx::rt::directory_exists(Data_Directory.view())) {
    fail("The Ostralab directory: '" + Data_Directory.trimmed() + "' doesn't exist");
    Data_Directory_Exists = false;
    return;
  }
  Data_Directory_Exists = true;
}

// A working directory takes precedence over the instrument name, and year and cycle count only
// when both are given.
void Set_Instrument_Directory(std::optional<std::string_view> working_directory, std::optional<std::string_view> instrument,
                              std::optional<int> year, std::optional<int> cycle) {
  Reset_Instrm_Error();
  if (working_directory) {
    if (vx::rt::len_trim(*working_directory) == 0) {
      Instrument_Directory = "";
      fail("Provided working directory string is empty");
      return;
    }
    Instrument_Directory = with_separator(*working_directory);
  } else {
    if (!instrument) {
      fail("A working directory or an instrument name must be at least provided.");
      return;
    }
    if (vx::rt::len_trim(*instrument) == 0) {
      fail("An instrument name must be at least provided");
      return;
    }
    // Year 2023, cycle 4 and instrument "v35" give the data folder followed by "234/v35/"; without
    // both numbers it is "data/v35/".
    const std::string folder = year && cycle ? cycle_folder(*year, *cycle) : std::string("data");
    Instrument_Directory = Data_Directory.trimmed() + folder + Sep + vx::rt::trim(*instrument) + Sep;
  }
  Instrument_Directory_Exists = vx::rt::directory_exists(Instrument_Directory.view());
  if (!Instrument_Directory_Exists) {
    fail("The INSTRM directory: '" + Instrument_Directory.trimmed() + "' doesn't exist");
    Instrument_Directory = "";
  }
}

void Set_Geometry_Directory(std::optional<std::string_view> path) {
  // A blank path is taken as none: the current folder.
  if (!path || vx::rt::len_trim(*path) == 0) {
    Geometry_Directory = "";
    Geometry_Directory_Exists = true;
    return;
  }
  Geometry_Directory = with_separator(*path);
  Reset_Instrm_Error();
  Geometry_Directory_Exists = vx::rt::directory_exists(Geometry_Directory.view());
  if (!Geometry_Directory_Exists) {
    fail("The INSTRM Geometry directory doesn't exist, current directory assumed");
    Geometry_Directory = "";
  }
}

void Set_Unpack_Command(std::string_view command) { Unpack_Command = command; }

// With restart true the position goes to cycle 7 of the current year, with false it stays, and
// without the argument it moves one cycle back. Year 72 marks the end and gives an empty name.
void Next_Cycle_Name(TextRef name, std::optional<bool> restart) {
  if (restart) {
    if (*restart) {
      Cycle_Year = calendar_year() % 100;
      Cycle_Number = 7;
    }
  } else {
    step_back();
  }
  name = Cycle_Year == 72 ? std::string() : cycle_folder(Cycle_Year, Cycle_Number);
}

void Locate_Numor_File(int numor, std::string_view instrument, TextRef path, std::optional<int> year,
                       std::optional<int> cycle, std::optional<TextRef> found) {
  path = "";
  if (found) *found = "";
  // The flag is also false after Set_Data_Directory was given a missing folder, so the search then
  // goes on in the folder from the environment or the default one.
  if (!Data_Directory_Exists) Init_Data_Directories();
  if (!Data_Directory_Exists || !Temp_Directory_Exists) return;
  if (Unpack_Command.blank()) Unpack_Command = "7z e -y -so";
  // Run numbers have six digits in the tree.
  if (numor < 0 || numor > 999999) return;
  const std::string run = detail::numor_text(numor);
  const std::string folder = vx::rt::lower(vx::rt::trim(vx::rt::fit(vx::rt::adjustl(instrument), 8)));
  std::string sub;
  for (const char* with_sub : {"p8t", "v35", "t4", "w27", "m84", "b58"})
    if (folder == with_sub) sub = folder + "_" + run.substr(1, 1) + Sep;
  const std::string root = Data_Directory.trimmed();
  auto candidate = [&](const std::string& top) { return root + top + Sep + folder + Sep + sub + run; };
  // Whether the plain form (or, when asked, the compressed form) settles the search.
  auto settles = [&](const std::string& plain, bool compressed_too) {
    // Each name tried is noted before it is tested, so on a hit found holds the name that ended
    // the search.
    if (found) *found = plain;
    if (vx::rt::file_exists(plain)) {
      path = plain;
      return true;
    }
    if (!compressed_too) return false;
    const std::string z = plain + ".Z";
    if (!vx::rt::file_exists(z)) return false;
    if (found) *found = z;
    // A compressed file ends the search even if unpacking fails: path is then empty while found
    // names the ".Z" file, which tells this case from a run that is nowhere.
    path = unpack(z, run);
    return true;
  };
  if (year && cycle && settles(candidate(cycle_folder(*year, *cycle)), true)) return;
  if (settles(candidate("data"), false)) return;
  if (settles(candidate("data-1"), false)) return;
  Cycle_Year = calendar_year() % 100;
  Cycle_Number = 7;
  // The search moves the same position that Next_Cycle_Name uses. Starting in year 24 it covers
  // years 24 to 0 and 99 to 73, which is 52 years or 364 folders.
  for (; Cycle_Year != 72; step_back())
    if (settles(candidate(cycle_folder(Cycle_Year, Cycle_Number)), true)) return;
  path = "";
  if (found) *found = "";
}

}  // namespace ORVL_Instrument_Runs
