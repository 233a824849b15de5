// Free-format line reader: data lines checked against item descriptors, with caret reports.
#include <string>

#include "rt/io.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Text_Tools {

using vx::rt::len_trim;

const Vec<Text<48>> Line_Reader_Messages = [] {
  Vec<Text<48>> m(-2, 12, Text<48>());
  m(-2) = "FindFMT: data line FORTRAN read error nber:";
  m(-1) = "FindFMT: End of file !";
  m(0) = "FindFMT: no error";
  m(1) = "FindFMT: empty format descriptor (0 field) !";
  m(2) = "FindFMT: data string, read error !";
  m(3) = "FindFMT: integer field found real !";
  m(4) = "FindFMT: begged dot, sign or 'e' character !";
  m(5) = "FindFMT: invalid character in an integer field !";
  m(6) = "FindFMT: invalid field in format descriptor !";
  m(7) = "FindFMT: invalid character in a numeric field !";
  m(8) = "FindFMT: 0 character in current field !";
  m(9) = "FindFMT: format string length exceeded !";
  m(10) = "FindFMT: separator missing !";
  m(11) = "FindFMT: incomplete E or D format !";
  m(12) = "FindFMT: incomplete number !";
  return m;
}();

namespace {

constexpr int kInteger = -1;
constexpr int kReal = -2;

bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Adds one line to the report; five lines is the capacity.
void add_report_line(std::string_view text) {
  if (Input_Error_Lines.count >= 5) return;
  ++Input_Error_Lines.count;
  Input_Error_Lines.lines(Input_Error_Lines.count) = text;
}

}  // namespace

void Report_Decoding_Error(std::string_view line, int position) {
  FindFMT(line, position);
  add_report_line(" => Please check your input file at line: " + vx::rt::sformat("(i6)", Input_Line_Number) + " !");
}

void Start_FindFMT(std::optional<int> first_line) {
  Input_Line_Number = first_line.value_or(0);
  Input_Error_Lines.count = 0;
  for (int i = 1; i <= 5; ++i) Input_Error_Lines.lines(i) = "";
}

void Advance_Line_Counter(int n) { Input_Line_Number += n; }

void Next_Descriptor_Item(int& kind, std::string_view descriptor, int& descriptor_position,
                          int last_descriptor_position) {
  ++descriptor_position;
  kind = 0;
  if (descriptor_position > last_descriptor_position) return;
  char c = descriptor_position <= static_cast<int>(descriptor.size())
               ? descriptor[static_cast<size_t>(descriptor_position - 1)]
               : ' ';
  if (c == 'I') {
    kind = kInteger;
  } else if (c == 'F') {
    kind = kReal;
  } else if (c >= '1' && c <= '9') {
    kind = c;
  } else if (c >= 'A' && c <= 'E') {
    kind = 58 + (c - 'A');
  } else {
    Input_Error_Code = 6;
  }
}

void Scan_Numeric_Field(int kind, TextRef line, int last_position, int& position, int& width) {
  const int start = position;  // last column of the previous item
  int n = 0;
  bool sign = false, point = false;
  auto ch = [&](int p) { return line(p); };
  auto fail = [&](int code) {
    Input_Error_Code = code;
    width = n;
  };

  // Leading part: separators and a sign.
  bool only_separators = true;
  char c = ' ';
  for (;;) {
    if (position + 1 > last_position) {
      width = n;
      if (n == 0) fail(8);
      return;
    }
    ++position;
    ++n;
    c = ch(position);
    if (c == '\t') {
      // A tab among the separators in front of a number is one more separator; it becomes a
      // blank so that the built format reads the item whole.
      if (only_separators && !sign && position != 1) {
        line(position) = ' ';
        continue;
      }
      if (sign) return fail(12);
      --position;
      --n;
      width = n;
      if (n == 0) fail(8);
      return;
    }
    if (is_sign(c)) {
      sign = true;
      only_separators = false;
      continue;
    }
    if (c == ' ') {
      if (sign) return fail(12);
      continue;
    }
    break;
  }

  // First character of the number.
  if (n == 1 && start >= 2) return fail(10);
  if (c == '.') {
    if (kind == kInteger) return fail(3);
    point = true;
  } else if (is_exponent_letter(c)) {
    return fail(kind == kInteger ? 5 : 11);
  } else if (!is_digit(c)) {
    return fail(7);
  }

  // Body.
  for (;;) {
    if (position + 1 > last_position) break;
    char prev = ch(position);
    ++position;
    ++n;
    c = ch(position);
    if (c == '.') {
      if (point) return fail(4);
      if (kind == kInteger) return fail(3);
      point = true;
    } else if (c == ' ' || c == '\t') {
      if (is_sign(prev)) return fail(12);
      --position;
      --n;
      break;
    } else if (is_sign(c)) {
      if (is_sign(prev)) return fail(4);
      if (kind == kReal && is_exponent_letter(prev)) continue;
      --position;
      --n;
      break;
    } else if (is_exponent_letter(c)) {
      if (is_sign(prev)) return fail(11);
      if (prev == c) return fail(4);
    } else if (!is_digit(c)) {
      return fail(7);
    }
  }
  width = n;
  if (n == 0) fail(8);
}

void Scan_Word_Field(int& kind, std::string_view line, int last_position, int& position, int& skip) {
  skip = 0;
  if (position >= last_position) return;
  auto ch = [&](int p) { return p <= static_cast<int>(line.size()) ? line[static_cast<size_t>(p - 1)] : ' '; };
  const int max_len = kind - 48;
  if (position >= 2) {
    char c = ch(position + 1);
    if (c != ' ' && c != '\t') {
      ++position;
      Input_Error_Code = 10;
      return;
    }
    ++position;
    ++skip;
  }
  while (position + 1 <= last_position && ch(position + 1) == ' ') {
    ++position;
    ++skip;
  }
  int taken = 0;
  while (taken < max_len && position + 1 <= last_position && ch(position + 1) != ' ' && ch(position + 1) != '\t') {
    ++position;
    ++taken;
  }
  if (taken == 0) {
    ++position;
    Input_Error_Code = 8;
    return;
  }
  kind = 48 + taken;
}

void Append_Field_Descriptor(int kind, int width, int& format_position, TextRef format) {
  std::string d;
  if (kind == kInteger) {
    d = std::string("i").append(std::to_string(width)).append(",");
  } else if (kind == kReal) {
    d = std::string("f").append(std::to_string(width)).append(".0,");
  } else if (width == 0) {
    d = std::string("a").append(std::to_string(kind - 48)).append(",");
  } else {
    d = "tr" + std::to_string(width) + ",a" + std::to_string(kind - 48) + ",";
  }
  for (char c : d) {
    if (format_position + 1 > format.size()) {
      Input_Error_Code = 9;
      return;
    }
    ++format_position;
    format(format_position) = c;
  }
}

void FindFMT(std::string_view line, int position) {
  if (Input_Error_Code == 0 || Input_Error_Code == -1) return;
  Input_Error_Lines.count = 0;
  if (Input_Error_Code < -1) {
    add_report_line(" FindFMT: data line FORTRAN read error nber:" + vx::rt::sformat("(i4)", -(Input_Error_Code + 100)));
  } else if (Input_Error_Code > 12) {
    add_report_line(" FMT decode error number:" + vx::rt::sformat("(i2)", Input_Error_Code));
  } else {
    add_report_line(std::string(" ").append(Line_Reader_Messages(Input_Error_Code).trimmed()));
  }
  int L = len_trim(line);
  if (L < 1) L = 1;
  std::string shown = vx::rt::fit(line, L);
  if (L <= 129) {
    add_report_line(" '" + shown + "'");
  } else {
    add_report_line(" " + shown);
  }
  if (position >= 1) {
    if (L <= 129) {
      add_report_line(position == 1 ? std::string("   ^----")
                                    : std::string(" ").append(static_cast<size_t>(position), '-').append("^"));
    } else {
      add_report_line(std::string(" ").append(static_cast<size_t>(position - 1), '-').append("^"));
    }
  }
}

void Read_Next_Data_Line(int unit, TextRef line, std::string_view descriptor, TextRef format,
                         std::optional<int> echo_unit) {
  format = "()";
  int fpos = 1;
  int pos = 0;
  Input_Error_Code = 0;
  ++Input_Line_Number;

  if (len_trim(descriptor) == 0) {
    Input_Error_Code = 1;
    Report_Decoding_Error(line, 0);
    return;
  }
  const std::string desc = Upper_Case_Copy(descriptor);
  const int dlast = len_trim(desc);

  if (unit > 0) {
    std::string record;
    for (;;) {
      vx::rt::IoStatus st = vx::rt::read_line(unit, record);
      if (st.code == -1) {
        Input_Error_Code = -1;
        add_report_line(" => Non FATAL End of file !,  logical unit: " + vx::rt::sformat("(i4)", unit));
        return;
      }
      if (st.code > 0) {
        Input_Error_Code = -100 - st.code;
        Report_Decoding_Error(line, 0);
        return;
      }
      // The record cut to the line's room, then its leading blanks moved to the end.
      const std::string_view r = std::string_view(record).substr(0, static_cast<size_t>(line.size()));
      size_t lead = 0;
      while (lead < r.size() && r[lead] == ' ') ++lead;
      line = r.substr(lead);
      if (echo_unit && *echo_unit > 0) vx::rt::write_line(*echo_unit, vx::rt::trim(line.view()));
      char first = line.size() > 0 ? line(1) : ' ';
      if (first == '!' || first == '#' || line.len_trim() == 0) {
        ++Input_Line_Number;
        continue;
      }
      break;
    }
  }

  const int last = line.len_trim();
  int dpos = 0;
  bool trailing = false;
  for (;;) {
    int kind = 0;
    Next_Descriptor_Item(kind, desc, dpos, dlast);
    if (Input_Error_Code != 0) return Report_Decoding_Error(line, pos);
    if (kind == 0) break;
    if (trailing) {
      // Items past the end of the line read one blank column (a word: one skipped, then blank).
      Append_Field_Descriptor(kind, 1, fpos, format);
    } else if (kind == kInteger || kind == kReal) {
      int width = 0;
      Scan_Numeric_Field(kind, line, last, pos, width);
      if (Input_Error_Code != 0) return Report_Decoding_Error(line, pos);
      Append_Field_Descriptor(kind, width, fpos, format);
    } else {
      int skip = 0;
      Scan_Word_Field(kind, line, last, pos, skip);
      if (Input_Error_Code != 0) return Report_Decoding_Error(line, pos);
      Append_Field_Descriptor(kind, skip, fpos, format);
    }
    if (Input_Error_Code != 0) return Report_Decoding_Error(line, pos);
    if (pos >= last) trailing = true;
  }
  // The last comma closes the format.
  const std::string_view built = format.view().substr(0, static_cast<size_t>(format.len_trim()));
  if (const size_t comma = built.rfind(','); comma != std::string_view::npos) format(static_cast<int>(comma) + 1) = ')';
}

}  // namespace ORVL_Text_Tools
