// The unit table over C streams (POSIX for the file modes and truncation).
#include "rt/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace vx::rt {

namespace {

struct Unit {
  std::FILE* fp = nullptr;
  bool owned = false;      // false for the standard streams
  bool scratch = false;
  bool can_read = false;
  bool can_write = false;
  bool seekable = false;
  bool pending = false;    // a non-advancing write left the record open
  bool at_eof = false;     // the last read met the end of file
  bool writing = false;    // last transfer was a write (a seek is needed before reading)
  bool wrote = false;      // written since last positioned: the file ends at the current position
  bool regular = false;    // a plain file (devices and pipes cannot be truncated)
  std::string file;
  // The first write, flush or close that failed; from then on the unit takes no more output, so that
  // a file cut short by a full disk never goes on with a gap in it, and close reports it.
  IoStatus failure;
};

struct Table {
  std::mutex mu;
  std::map<int, Unit> units;
  Table() { connect_standard(); }
  void connect_standard() {
    units[0] = standard(stderr, false, true);
    units[5] = standard(stdin, true, false);
    units[6] = standard(stdout, false, true);
  }
  static Unit standard(std::FILE* fp, bool r, bool w) {
    Unit u;
    u.fp = fp;
    u.can_read = r;
    u.can_write = w;
    return u;
  }
  static Unit standard_for(int unit) {
    if (unit == 0) return standard(stderr, false, true);
    if (unit == 5) return standard(stdin, true, false);
    return standard(stdout, false, true);
  }
};

Table& table() {
  static Table t;
  return t;
}

bool is_standard_number(int unit) { return unit == 0 || unit == 5 || unit == 6; }

IoStatus fail(int code, std::string msg) { return IoStatus{code, std::move(msg)}; }

std::string lower_word(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  std::string r(s.substr(b, e - b));
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string trimmed_name(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

Unit* find(int unit) {
  auto& t = table();
  auto it = t.units.find(unit);
  return it == t.units.end() ? nullptr : &it->second;
}

std::string unit_name(int unit, const Unit& u) {
  const std::string number = " (unit " + std::to_string(unit) + ")";
  if (!u.owned)
    return std::string(u.fp == stderr ? "standard error" : u.fp == stdin ? "standard input" : "standard output") + number;
  if (u.scratch) return "scratch file" + number;
  return "file '" + u.file + "'" + number;
}

// Keeps the first failure of an output operation; err is the errno the failing call left.
const IoStatus& record_failure(int unit, Unit& u, int err) {
  if (u.failure.ok()) {
    if (err == 0) err = EIO;
    u.failure = IoStatus{IOERR_OS, "Error writing " + unit_name(unit, u) + ": " + std::strerror(err)};
  }
  std::clearerr(u.fp);
  return u.failure;
}

// fflush, keeping its failure on the unit.
void flush_unit(int unit, Unit& u) {
  errno = 0;
  if (std::fflush(u.fp) != 0) record_failure(unit, u, errno);
}

IoStatus not_open(int unit) {
  return fail(IOERR_BAD_UNIT, "Unit " + std::to_string(unit) + " is not connected");
}

// Before a read or a positioning: a write leaves the file ending where it stopped.
void end_writing(int unit, Unit& u) {
  if (u.pending) {
    errno = 0;
    if (u.failure.ok() && std::fputc('\n', u.fp) == EOF) record_failure(unit, u, errno);
    u.pending = false;
  }
  if (u.writing) {
    flush_unit(unit, u);
    if (u.seekable && u.wrote && u.regular && u.failure.ok()) {
      long pos = std::ftell(u.fp);
      errno = 0;
      if (pos >= 0 && ftruncate(fileno(u.fp), pos) != 0) record_failure(unit, u, errno);
    }
    if (u.seekable) std::fseek(u.fp, 0, SEEK_CUR);
    u.writing = false;
  }
  u.wrote = false;
}

void begin_writing(Unit& u) {
  if (!u.writing) {
    if (u.seekable) std::fseek(u.fp, 0, SEEK_CUR);
    u.writing = true;
  }
  u.at_eof = false;
}

IoStatus check_write(int unit, Unit*& u) {
  u = find(unit);
  if (!u) return fail(IOERR_BAD_UNIT, "Write to unit " + std::to_string(unit) + " which is not connected");
  if (!u->can_write) return fail(IOERR_BAD_ACTION, "Cannot write to unit " + std::to_string(unit) + ": opened for reading only");
  return {};
}

IoStatus check_read(int unit, Unit*& u) {
  u = find(unit);
  if (!u) return fail(IOERR_BAD_UNIT, "Read from unit " + std::to_string(unit) + " which is not connected");
  if (!u->can_read) return fail(IOERR_BAD_ACTION, "Cannot read from unit " + std::to_string(unit) + ": opened for writing only");
  return {};
}

void flush_for_read(int unit) {
  if (unit != 5) return;
  if (Unit* o = find(6)) flush_unit(6, *o);
  if (Unit* e = find(0)) flush_unit(0, *e);
}

// The unit's failure, if any: a failed write before, or the flush and close of the file now.
IoStatus close_unit(int unit, Unit& u, bool remove_file) {
  if (u.can_write) end_writing(unit, u);
  if (u.owned) {
    errno = 0;
    const bool closed = std::fclose(u.fp) == 0;
    const int err = errno;
    // Output still in the buffers goes out at the close: a failure there lost some of it.
    if (!closed && u.failure.ok())
      u.failure = IoStatus{IOERR_OS, std::string(u.can_write ? "Error writing " : "Error closing ") + unit_name(unit, u) +
                                         ": " + std::strerror(err ? err : EIO)};
    if (remove_file && !u.scratch && !u.file.empty()) std::remove(u.file.c_str());
  } else if (u.can_write) {
    flush_unit(unit, u);
  } else {
    std::fflush(u.fp);
  }
  IoStatus result = u.failure;
  auto& t = table();
  if (u.owned && is_standard_number(unit)) {
    t.units[unit] = Table::standard_for(unit);
  } else if (u.owned) {
    t.units.erase(unit);
  } else {
    // A standard stream stays connected: the failure is told once, and later output is tried again.
    u.failure = IoStatus{};
  }
  return result;
}

}  // namespace

IoStatus open(int unit, std::string_view file, const OpenOptions& options) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  if (unit < 0) return fail(IOERR_BAD_UNIT, "Bad unit number " + std::to_string(unit) + " in OPEN");
  std::string status = lower_word(options.status);
  std::string action = lower_word(options.action);
  std::string position = lower_word(options.position);
  std::string form = lower_word(options.form);
  if (status.empty()) status = "unknown";
  if (position.empty()) position = "asis";
  if (form.empty()) form = "formatted";
  if (status != "old" && status != "new" && status != "replace" && status != "unknown" && status != "scratch")
    return fail(IOERR_BAD_OPTION, "Bad STATUS parameter '" + status + "' in OPEN");
  if (!action.empty() && action != "read" && action != "write" && action != "readwrite")
    return fail(IOERR_BAD_OPTION, "Bad ACTION parameter '" + action + "' in OPEN");
  if (position != "asis" && position != "rewind" && position != "append")
    return fail(IOERR_BAD_OPTION, "Bad POSITION parameter '" + position + "' in OPEN");
  if (form != "formatted" && form != "unformatted")
    return fail(IOERR_BAD_OPTION, "Bad FORM parameter '" + form + "' in OPEN");

  std::string name = trimmed_name(file);
  if (status != "scratch" && name.empty()) return fail(IOERR_BAD_OPTION, "No file name given in OPEN of unit " + std::to_string(unit));
  if (status == "scratch") name.clear();

  if (!name.empty()) {
    struct stat sb{};
    if (::stat(name.c_str(), &sb) == 0) {
      for (auto& [n, u] : t.units) {
        if (n == unit || !u.owned || u.file.empty()) continue;
        struct stat so{};
        if (::stat(u.file.c_str(), &so) == 0 && so.st_dev == sb.st_dev && so.st_ino == sb.st_ino)
          return fail(IOERR_ALREADY_OPEN, "File '" + name + "' already opened in another unit");
      }
    }
  }

  // Reconnecting a unit is no check of the file it leaves: a caller that cares closes it first.
  if (Unit* old = find(unit)) (void)close_unit(unit, *old, false);

  Unit u;
  u.file = name;
  u.owned = true;
  if (status == "scratch") {
    u.fp = std::tmpfile();
    if (!u.fp) return fail(IOERR_OS, std::string("Cannot open scratch file: ") + std::strerror(errno));
    u.scratch = true;
    u.can_read = u.can_write = true;
  } else {
    int base = 0;
    if (status == "new") base = O_CREAT | O_EXCL;
    else if (status == "replace") base = O_CREAT | O_TRUNC;
    else if (status == "unknown") base = O_CREAT;
    std::vector<int> modes;
    if (action == "read") modes = {O_RDONLY};
    else if (action == "write") modes = {O_WRONLY};
    else if (action == "readwrite") modes = {O_RDWR};
    else modes = {O_RDWR, O_RDONLY, O_WRONLY};
    int fd = -1;
    int err = 0;
    int mode = 0;
    for (int m : modes) {
      int flags = m | base;
      if (m == O_RDONLY) flags &= ~(O_CREAT | O_TRUNC | O_EXCL);
      if (m == O_RDONLY && (status == "new" || status == "replace")) continue;
      fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
      if (fd >= 0) { mode = m; break; }
      err = errno;
      if (err != EACCES && err != EROFS && err != EISDIR) break;
    }
    if (fd < 0) {
      if (err == 0) err = EACCES;
      return fail(IOERR_OS, "Cannot open file '" + name + "': " + std::strerror(err));
    }
    struct stat sb{};
    if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
      ::close(fd);
      return fail(IOERR_OS, "Cannot open file '" + name + "': Is a directory");
    }
    const char* fm = mode == O_RDONLY ? "rb" : mode == O_WRONLY ? "wb" : "r+b";
    u.fp = ::fdopen(fd, fm);
    if (!u.fp) {
      int e = errno;
      ::close(fd);
      return fail(IOERR_OS, "Cannot open file '" + name + "': " + std::strerror(e));
    }
    u.can_read = mode != O_WRONLY;
    u.can_write = mode != O_RDONLY;
    u.regular = S_ISREG(sb.st_mode);
  }
  u.seekable = std::fseek(u.fp, 0, SEEK_SET) == 0;
  if (position == "append") std::fseek(u.fp, 0, SEEK_END);
  t.units[unit] = u;
  return {};
}

IoStatus close(int unit, std::string_view status) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  std::string s = lower_word(status);
  if (s.empty()) s = "keep";
  if (s != "keep" && s != "delete") return fail(IOERR_BAD_OPTION, "Bad STATUS parameter '" + s + "' in CLOSE");
  Unit* u = find(unit);
  if (!u) return {};
  return close_unit(unit, *u, s == "delete");
}

bool is_open(int unit) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  return find(unit) != nullptr;
}

std::string unit_file(int unit) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = find(unit);
  return u ? u->file : std::string();
}

int free_unit() {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  for (int n = 1; n <= 499; ++n) {
    if (is_standard_number(n)) continue;
    if (!find(n)) return n;
  }
  return -1;
}

IoStatus rewind(int unit) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = find(unit);
  if (!u) return not_open(unit);
  if (u->can_write) end_writing(unit, *u);
  u->at_eof = false;
  if (!u->seekable) {
    if (u->owned) return fail(IOERR_OS, "Cannot rewind unit " + std::to_string(unit) + ": not a file");
    return {};  // a terminal or pipe: nothing to do, as the run time does
  }
  std::clearerr(u->fp);
  std::fseek(u->fp, 0, SEEK_SET);
  return {};
}

IoStatus backspace(int unit) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = find(unit);
  if (!u) return not_open(unit);
  if (!u->seekable) return fail(IOERR_OS, "Cannot backspace unit " + std::to_string(unit) + ": not a file");
  if (u->can_write) end_writing(unit, *u);
  std::clearerr(u->fp);
  if (u->at_eof) {
    // Back before the end of file: the position is already at the end of the data.
    u->at_eof = false;
    std::fseek(u->fp, 0, SEEK_END);
    return {};
  }
  long pos = std::ftell(u->fp);
  if (pos <= 0) return {};
  // Step over the newline ending the previous record, then back to the one before it.
  long q = pos;
  auto at = [&](long p) {
    std::fseek(u->fp, p, SEEK_SET);
    return std::fgetc(u->fp);
  };
  if (at(q - 1) == '\n') --q;
  constexpr long kChunk = 4096;
  bool found = false;
  while (q > 0 && !found) {
    long start = q > kChunk ? q - kChunk : 0;
    std::vector<char> buf(static_cast<size_t>(q - start));
    std::fseek(u->fp, start, SEEK_SET);
    size_t got = std::fread(buf.data(), 1, buf.size(), u->fp);
    if (got != buf.size()) break;
    for (long i = q - start; i > 0; --i) {
      if (buf[static_cast<size_t>(i - 1)] == '\n') {
        q = start + i;
        found = true;
        break;
      }
    }
    if (!found) q = start;
  }
  std::clearerr(u->fp);
  std::fseek(u->fp, q, SEEK_SET);
  return {};
}

IoStatus read_line(int unit, std::string& record) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = nullptr;
  if (IoStatus s = check_read(unit, u); !s.ok()) return s;
  flush_for_read(unit);
  if (u->can_write) end_writing(unit, *u);
  // The record up to its newline in one call, which searches the stream's buffer instead of taking a character at a
  // time; the line's buffer is kept for the next record (the table's lock guards it). A record may hold any byte.
  static char* line = nullptr;
  static std::size_t capacity = 0;
  const ssize_t got = ::getdelim(&line, &capacity, '\n', u->fp);
  if (got <= 0) {
    std::clearerr(u->fp);
    u->at_eof = true;
    return fail(IOSTAT_END, "");
  }
  std::size_t n = static_cast<std::size_t>(got);
  if (line[n - 1] == '\n') --n;
  else std::clearerr(u->fp);  // the last record of a file without its newline
  if (n > 0 && line[n - 1] == '\r') --n;
  record.assign(line, n);
  if (capacity > 65536) {  // a very long record's buffer is not kept
    std::free(line);
    line = nullptr;
    capacity = 0;
  }
  return {};
}

IoStatus read_records(int unit, std::string& text) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = nullptr;
  if (IoStatus s = check_read(unit, u); !s.ok()) return s;
  flush_for_read(unit);
  if (u->can_write) end_writing(unit, *u);
  // The rest of the stream in large blocks, then the records cut in place: no copy and no allocation per record.
  const std::size_t from = text.size();
  std::size_t got = from;
  for (;;) {
    const std::size_t block = std::max<std::size_t>(65536, got - from);
    text.resize(got + block);
    const std::size_t n = std::fread(text.data() + got, 1, block, u->fp);
    got += n;
    if (n < block) break;
  }
  text.resize(got);
  std::clearerr(u->fp);
  u->at_eof = true;
  std::size_t r = from, w = from;
  while (r < got) {
    const char* nl = static_cast<const char*>(std::memchr(text.data() + r, '\n', got - r));
    const std::size_t end = nl != nullptr ? static_cast<std::size_t>(nl - text.data()) : got;
    std::size_t len = end - r;
    if (len > 0 && text[r + len - 1] == '\r') --len;
    if (w != r) std::memmove(text.data() + w, text.data() + r, len);
    w += len;
    // A last record without its newline is one character short of room for it.
    if (w == text.size()) text.push_back('\n');
    else text[w] = '\n';
    ++w;
    r = end + 1;
  }
  text.resize(w);
  return {};
}

namespace {

// One write on a unit: the text, and the end of the record unless the record stays open.
IoStatus write_text(int unit, std::string_view text, bool end_record) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = nullptr;
  if (IoStatus s = check_write(unit, u); !s.ok()) return s;
  if (!u->failure.ok()) return u->failure;
  begin_writing(*u);
  u->pending = !end_record;
  u->wrote = true;
  errno = 0;
  // The text and its newline under one hold of the stream.
  flockfile(u->fp);
  const bool written = fwrite_unlocked(text.data(), 1, text.size(), u->fp) == text.size() &&
                       (!end_record || putc_unlocked('\n', u->fp) != EOF);
  funlockfile(u->fp);
  if (!written) return record_failure(unit, *u, errno);
  if (end_record && !u->owned && unit == 0) flush_unit(unit, *u);
  return u->failure;
}

}  // namespace

IoStatus write_line(int unit, std::string_view rec) { return write_text(unit, rec, true); }

IoStatus write_partial(int unit, std::string_view text) { return write_text(unit, text, false); }

IoStatus flush(int unit) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = find(unit);
  if (!u) return {};
  if (u->can_write && u->failure.ok()) flush_unit(unit, *u);
  return u->failure;
}

void flush_all() {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  for (auto& [n, u] : t.units)
    if (u.can_write && u.failure.ok()) flush_unit(n, u);
}

IoStatus unit_failure(int unit) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = find(unit);
  return u ? u->failure : IoStatus{};
}

std::vector<IoStatus> close_all_units() {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  std::vector<int> numbers;
  for (auto& [n, u] : t.units) numbers.push_back(n);
  std::vector<IoStatus> failures;
  for (int n : numbers)
    if (Unit* u = find(n))
      if (IoStatus s = close_unit(n, *u, false); !s.ok()) failures.push_back(std::move(s));
  return failures;
}

IoStatus write_bytes(int unit, const void* data, std::size_t n) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = nullptr;
  if (IoStatus s = check_write(unit, u); !s.ok()) return s;
  if (!u->failure.ok()) return u->failure;
  begin_writing(*u);
  u->wrote = true;
  errno = 0;
  if (n > 0 && std::fwrite(data, 1, n, u->fp) != n) return record_failure(unit, *u, errno);
  return {};
}

IoStatus read_bytes(int unit, void* data, std::size_t n) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Unit* u = nullptr;
  if (IoStatus s = check_read(unit, u); !s.ok()) return s;
  flush_for_read(unit);
  if (u->can_write) end_writing(unit, *u);
  if (n == 0) return {};
  std::vector<unsigned char> buf(n);
  size_t got = std::fread(buf.data(), 1, n, u->fp);
  if (got != n) {
    std::clearerr(u->fp);
    u->at_eof = true;
    return fail(IOSTAT_END, "");
  }
  std::memcpy(data, buf.data(), n);
  return {};
}

}  // namespace vx::rt
