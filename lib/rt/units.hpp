// The unit table: numbered connections to files and the standard streams, read and written record by record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rt/iostat.hpp"

namespace vx::rt {

// Further error numbers of the run time used by the unit table.
inline constexpr int IOERR_BAD_OPTION = 5002;    // an open or close specifier with an unknown value
inline constexpr int IOERR_ALREADY_OPEN = 5004;  // the file is already connected to another unit
inline constexpr int IOERR_BAD_ACTION = 5007;    // reading a write-only unit or writing a read-only one

// Specifiers of an open, with the run time's words (case is not significant):
//   status   "old" (must exist), "new" (must not exist), "replace" (emptied or made),
//            "unknown" (opened if present, made otherwise), "scratch" (a nameless file removed at close);
//   action   "read", "write", "readwrite"; empty tries readwrite, then read, then write;
//   position "asis" (at the start for a file just opened), "rewind", "append";
//   form     "formatted" (records of text) or "unformatted" (a byte stream, see rt/binary.hpp).
struct OpenOptions {
  std::string status = "unknown";
  std::string action;
  std::string position = "asis";
  std::string form = "formatted";
};

// Connects unit (>= 0) to file. A unit already open is closed first; units 0, 5 and 6 may be
// sent to a file, and closing them later gives back the standard stream.
IoStatus open(int unit, std::string_view file, const OpenOptions& options = {});
// status "keep" or "delete"; a scratch file is always removed. Closing a unit not open is no error.
// Units 0, 5 and 6 connected to the standard streams are flushed and stay connected.
// The unit is closed in every case; the status is the unit's output failure (see unit_failure), or the
// failure of the flush and close now: the file did not receive all that was written to it.
IoStatus close(int unit, std::string_view status = "keep");
bool is_open(int unit);
// The file name given at open; empty for a unit not open, a scratch unit or a standard stream.
std::string unit_file(int unit);
// Lowest unit from 1 to 499 not open, never 0, 5 or 6; -1 when all are taken.
int free_unit();

IoStatus rewind(int unit);
// Back to the start of the previous record; right after end of file, back before the end of file
// (the next read gives end of file again and a write appends).
IoStatus backspace(int unit);

// One record without its newline (and without the CR of a CRLF ending); -1 at end of file.
// A read from unit 5 flushes unit 6 first.
IoStatus read_line(int unit, std::string& record);
// Every record from where the unit stands to its end appended to text, each as read_line gives it and ended by a
// newline; the unit is left at its end. A unit already at its end adds nothing and succeeds (read_line would report
// the end); it fails, text unchanged, only on a unit that cannot be read.
IoStatus read_records(int unit, std::string& text);
// Ends the record: a pending part from write_partial is completed first.
// Output is buffered: a failure of the system to take it may show only at a later write, flush or close.
IoStatus write_line(int unit, std::string_view record);
// Non-advancing write: the record stays open for more text.
IoStatus write_partial(int unit, std::string_view text);
// The unit's output failure after the flush (success for a unit not open).
IoStatus flush(int unit);
void flush_all();
// The first write, flush or close of the unit that failed ("Error writing file 'x.out' (unit 7): No space
// left on device"), success if none did. It stays with the unit until the unit is closed, and meanwhile
// every write to the unit gives it back and writes nothing: the file ends where the failure met it.
IoStatus unit_failure(int unit);
// Flushes and closes every unit (the standard streams are only flushed); called at the end of a run.
// The failures of the units whose output was not all written, in unit order.
std::vector<IoStatus> close_all_units();

// Unformatted stream access used by rt/binary.hpp: bytes as they are, at the current position.
IoStatus write_bytes(int unit, const void* data, std::size_t n);
// Reads exactly n bytes; fewer left in the file is end of file (-1) and data is left unchanged.
IoStatus read_bytes(int unit, void* data, std::size_t n);

}  // namespace vx::rt
