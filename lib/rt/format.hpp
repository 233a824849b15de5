// The format engine: edit formats parsed once and cached, and the formatted conversions of values to and from records.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/iostat.hpp"

namespace vx::rt::fmt {

enum class Op : unsigned char {
  I, F, E, EN, ES, D, G, A, L,                  // data edit descriptors
  X, T, TL, TR, Slash, Lit, Colon,              // positioning and literal text
  P, SP, SS, S, BN, BZ,                          // modes
  LParen, RParen, End
};

// One step of a parsed format. w, d, e are -1 when absent; rep is the repeat count (for X, T,
// TL, TR the count of positions; for P the scale factor). A parenthesis holds the index of its partner.
struct Node {
  Op op = Op::End;
  int rep = 1;
  int w = -1;
  int d = -1;
  int e = -1;
  int partner = -1;
  std::string lit;
};

struct Format {
  std::vector<Node> ops;     // ops[0] is the outer '(' and the last one End
  int revert = 0;            // where reversion starts: the last top-level group, or the outer '('
  bool has_data = false;     // at least one data edit descriptor
};

// The parsed form of text, from the cache when it was seen before. Null with st = IOERR_FORMAT
// when the text is not a valid format. The pointer stays valid for the life of the program.
const Format* parse_format(std::string_view text, IoStatus& st);

// A value of an output list, reduced to what the conversions need.
enum class VKind : unsigned char { Int, F32, F64, Bool, Str };
struct OutVal {
  VKind k = VKind::Int;
  bool b = false;
  long long i = 0;
  double x = 0.0;
  std::string_view s;
};

// Where an input item goes: I32 int*, I64 long long*, F32 float*, F64 double*, Bool bool*,
// Str std::string* (takes the whole field), Text a char buffer of len characters.
enum class IKind : unsigned char { I32, I64, F32, F64, Bool, Str, Text };
struct InSlot {
  IKind k = IKind::I32;
  void* p = nullptr;
  int len = 0;
};

// Formats vals into records. Each finished record goes to emit(record, last): last is true for the
// final one. A status other than 0 from emit stops the write and is returned. With fit, every number
// stays readable: a value too wide for its I, F, E, D or G field widens the field to the value's width
// instead of filling it with asterisks, and a number that would touch the number just before it gets one
// blank in front; a value that fits its field and stands apart is written as without fit. With keep (which implies
// fit), a REAL of no more significant digits than its type holds for certain, which its F field would turn into
// another number (off by more than a thousandth of itself), gets the fewest more decimals that come nearest to it, as
// far as the field's width holds (0.001 in F5.2 is "0.001", 0.0015 is ".0015"): the readers honour a written point,
// so such a value reads back as it was. A value for which as_read (when given) holds is one the file gave and the
// run left as it was: it gets those decimals whenever its F field would turn it into another number, however
// little, so that a file written again and read again holds the same job.
IoStatus write_records(const Format& f, const OutVal* vals, size_t n,
                       const std::function<IoStatus(std::string_view, bool)>& emit, bool fit = false,
                       bool keep = false, const std::function<bool(double)>* as_read = nullptr);

// Reads items through the format; next(record) gives the next record (status -1 at the end).
IoStatus read_records(const Format& f, const InSlot* slots, size_t n, const std::function<IoStatus(std::string&)>& next);

// Single conversions (also used by the tests): the field an output edit descriptor gives.
// scale is the P factor, plus the SP mode, single tells a REAL value (G chooses its form in that precision).
std::string edit_real(const Node& d, double x, int scale = 0, bool plus = false, bool single = false);
std::string edit_int(const Node& d, long long v, bool plus = false);

// The field of an F edit descriptor without a scale factor for a finite value, written to out (d.w characters,
// asterisks where the value does not fit): the field edit_real gives, without making a text of it. False, with
// nothing written, for any other descriptor, a field wider than Max_Plain_Width or a value that is not finite.
inline constexpr int Max_Plain_Width = 64;
bool edit_f_plain(const Node& d, double x, bool plus, char* out);

}  // namespace vx::rt::fmt
