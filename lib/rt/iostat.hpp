// Status of one input/output statement: 0 success, -1 end of file, -2 end of record, >0 run-time error number.
#pragma once

#include <string>

namespace vx::rt {

struct IoStatus {
  int code = 0;
  std::string message;  // one clear line for a positive code, empty otherwise

  bool ok() const { return code == 0; }
  bool end_of_file() const { return code == -1; }
  bool end_of_record() const { return code == -2; }
  bool error() const { return code > 0; }
};

// Error numbers of the run time (the numbering of the gfortran library, which files and tests compare with).
inline constexpr int IOSTAT_END = -1;
inline constexpr int IOSTAT_EOR = -2;
inline constexpr int IOERR_OS = 5000;            // the operating system refused (open, close, remove)
inline constexpr int IOERR_BAD_UNIT = 5005;      // unit not connected, or out of range
inline constexpr int IOERR_FORMAT = 5006;        // a format text that cannot be parsed
inline constexpr int IOERR_BAD_VALUE = 5010;     // bad integer, real or logical in a read
inline constexpr int IOERR_OVERFLOW = 5011;      // value out of range of its type in a read
inline constexpr int IOERR_SHORT_RECORD = 5016;  // unformatted read past the end of a record

}  // namespace vx::rt
