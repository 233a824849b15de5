// Takes the experiment's values from EvalCCD's result file, so the user need not copy them by hand.
#include "readers/Tabrix_Final_Y.hpp"

#include <cmath>

#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

struct Tabrix_Final_Y::Final_Y_Access {
  static constexpr Final_Y_Variables& Values = Final_Y_Store::Values;
};

namespace {
auto& V = Tabrix_Final_Y::Final_Y_Access::Values;
}  // namespace

namespace Tabrix_Final_Y {

namespace {

using Tabrix_Screen::write_info;

// next_line drops what lies beyond this width, so an attribute there is not found.
constexpr std::size_t Line_Width = 256;
constexpr std::string_view Dimensions_Key = "<DIMENSIONS TYPE=\"standard\"";
constexpr std::string_view QVEC_Key = "<QVEC TYPE=\"MODULATED\"";

void message(std::string_view text) {
  write_info("");
  write_info(text);
  write_info("");
}

[[noreturn]] void stop_with(std::string_view text) {
  message(text);
  Tabrix_Screen::end_program(1);
  vx::rt::stop(1);  // end_program stops already
}

// Code -1 is the end of the file and any other nonzero code an error. They are kept apart because
// a missing item and a failed read stop with different messages, and read_final_y_QVEC accepts the
// end.
enum class Read { Line, End, Error };
Read next_line(int unit, std::string& line) {
  const vx::rt::IoStatus st = vx::rt::read_line(unit, line);
  if (st.code == -1) return Read::End;
  if (st.code != 0) return Read::Error;
  if (line.size() > Line_Width) line.resize(Line_Width);
  return Read::Line;
}

bool begins(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The text after an element key, left-aligned: the first attribute comes first.
std::string after_key(std::string_view line, std::string_view key) {
  // The min keeps substr from throwing when the line is shorter than the key.
  return vx::rt::trim(vx::rt::adjustl(std::string(line.substr(std::min(key.size(), line.size())))));
}

// The value is read as a real and refused unless whole: "2.5" gives false. Up to 1.0e6 a float
// holds every integer exactly, so the cast loses nothing.
bool integer_attribute(std::string_view name, int& value, std::string& text) {
  float v = 0.f;
  if (!read_final_y_attribute(name, v, text) || std::fabs(v) > 1.0e6f || v != std::round(v)) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

// Takes one attribute and shortens text to what follows it: asking for H in H="1" K="2" leaves
// K="2". Attributes must therefore be asked for in the order they stand in the line. A missing
// attribute leaves text as it was; an unreadable value is still cut off, but value is not changed.
bool read_final_y_attribute(std::string_view name, float& value, std::string& text) {
  const std::string N = std::string(name).append("=\"");
  // The attribute is looked for as a whole word, so that an attribute of another name never gives its value.
  std::size_t at = std::string::npos;
  // Asked for A, the search passes over GAMMA="90", where A=" follows an M and not a blank.
  for (std::size_t p = text.find(N); p != std::string::npos; p = text.find(N, p + 1)) {
    if (p == 0 || text[p - 1] == ' ') {
      at = p;
      break;
    }
  }
  if (at == std::string::npos) return false;
  const std::size_t start = at + N.size();
  const std::size_t close = text.find('"', start);
  if (close == std::string::npos) return false;
  // Starting from NaN refuses a read that reports success without storing a number.
  float v = std::nanf("");
  const bool ok = vx::rt::read_list_from(text.substr(start, close - start), v).ok() && std::isfinite(v);
  text = vx::rt::trim(vx::rt::adjustl(text.substr(close + 1)));
  if (!ok) return false;
  value = v;
  return true;
}

// Reads on from where the unit stands, and either sets the wavelength or ends the program.
void read_final_y_wavelength(int unit, float& wavelength) {
  Tabrix_Debug::trace_routine("read_final_y_wavelength");
  std::string line;
  for (;;) {
    const Read r = next_line(unit, line);
    if (r == Read::End) stop_with(" ... No wavelength  in the final.y file !!");
    if (r == Read::Error) stop_with(" ... Problem reading wavelength value in final.y file !!");
    // The line is left-adjusted for this test only; the other elements must begin in the first
    // column.
    if (begins(vx::rt::adjustl(line), "<SOURCE TYPE=")) break;
  }
  for (const char* symbol : {"Ag", "Mo", "Cu", "Ni", "Co", "Fe", "Cr"}) {
    // The file's target is sought in capitals, while the table's symbol is compared as spelled in
    // the list: TARGET="MO" gives the Ka1 of the row "Mo".
    const std::string target = std::string("TARGET=\"").append(vx::rt::upper(symbol)).append("\"");
    if (line.find(target) == std::string::npos) continue;
    for (const Tabrix_Settings::Anode_Row& row : Tabrix_Settings::X_anode_table) {
      if (vx::rt::trim(row.symbol) == symbol) {
        wavelength = row.Ka1;
        return;
      }
    }
  }
  stop_with(" ... No available wavelength  in the final.y file !!");
}

void read_final_y_cell(int unit, std::array<float, 6>& cell) {
  Tabrix_Debug::trace_routine("read_final_y_cell");
  std::string line;
  for (;;) {
    const Read r = next_line(unit, line);
    if (r == Read::End) stop_with(" ... No cell parameters in the final.y file !!");
    if (r == Read::Error) stop_with(" ... Problem reading final.y file !!");
    if (begins(line, Dimensions_Key)) break;
  }
  std::string t = after_key(line, Dimensions_Key);
  std::array<float, 6> v{};
  std::size_t k = 0;
  for (const char* name : {"A", "B", "C", "ALPHA", "BETA", "GAMMA"}) {
    // The six attributes must stand in this order, since each read drops the text before it. They
    // are gathered in v, so cell is set only when all six were read.
    if (!read_final_y_attribute(name, v[k++], t)) stop_with(" ... Problem reading final.y file !!");
  }
  cell = v;
}

// Reads on to the end of the cell element. Reaching the end of the file first is no error, and
// without vectors count stays 0 and modulated false.
void read_final_y_QVEC(int unit, bool& modulated, int& count) {
  Tabrix_Debug::trace_routine("read_final_y_QVEC");
  count = 0;
  modulated = false;
  bool full = false;
  std::string line;
  for (;;) {
    const Read r = next_line(unit, line);
    if (r == Read::Error) stop_with(" ... Problem reading final.y file !!");
    if (r == Read::End || begins(line, "</CELL>")) break;
    if (!begins(line, QVEC_Key)) continue;
    // Further vectors are only noted for the message at the end; they are not parsed, and the
    // store is never written past its size.
    if (count == Max_Modulation_Vectors) {
      full = true;
      continue;
    }
    std::string t = after_key(line, QVEC_Key);
    std::array<float, 3> q{};
    bool ok = true;
    for (std::size_t i = 0; i < 3; ++i) ok = read_final_y_attribute(i == 0 ? "DH" : i == 1 ? "DK" : "DL", q[i], t) && ok;
    if (!ok) stop_with(" ... Problem reading final.y file !!");
    V.modulation_vectors[static_cast<std::size_t>(count++)] = q;
    modulated = true;
  }
  write_info("");
  for (int i = 1; i <= count; ++i) {
    const std::array<float, 3>& q = V.modulation_vectors[static_cast<std::size_t>(i - 1)];
    write_info(vx::rt::sformat("(a,i1,a,3f8.4)", " . Modulation vector #", i, "   : ", q[0], q[1], q[2]));
  }
  write_info("");
  if (full) message(" ... More than 3 modulation vectors in the final.y file: the first 3 are taken !!");
}

namespace {

// The INDEX and INTENSITY lines of the next reflection, with its satellite index from M1 to Mcount when count is
// above 0. A reflection whose indices or intensity cannot be read is passed over.
void read_indexed_intensity(int unit, int count, int& h, int& k, int& l, int& m, float& I, float& sigma, bool& found) {
  std::string line;
  bool indexed = false;
  for (;;) {
    if (next_line(unit, line) != Read::Line) {
      // The end and a read error look the same to the caller. An index line may already have set
      // h, k, l and m, so they count only when found is true.
      found = false;
      return;
    }
    if (begins(line, "<INDEX")) {
      std::string t = after_key(line, "<INDEX");
      int hh = 0, kk = 0, ll = 0;
      // Each index line replaces this flag, so an intensity is paired with the latest index line,
      // and only if that one could be read.
      indexed = integer_attribute("H", hh, t) && integer_attribute("K", kk, t) && integer_attribute("L", ll, t);
      int mm = 0;
      for (int i = 1; indexed && i <= count && i <= 9; ++i) {
        int v = 0;
        indexed = integer_attribute(std::string("M").append(std::to_string(i)), v, t);
        // The satellite index joins vector number and order: M1="0" and M2="-1" give -2. When
        // several are nonzero the last one counts, and with count 0 the index stays 0.
        if (v != 0) mm = i * v;
      }
      if (indexed) {
        h = hh;
        k = kk;
        l = ll;
        m = mm;
      }
    } else if (begins(line, "<INTENSITY")) {
      std::string t = after_key(line, "<INTENSITY");
      float i = 0.f, s = 0.f;
      if (!indexed || !read_final_y_attribute("I", i, t) || !read_final_y_attribute("SIGMA", s, t)) {
        // After a failed intensity a new index line is needed, so its indices are not paired with
        // a later intensity.
        indexed = false;
        continue;
      }
      I = i;
      sigma = s;
      found = true;
      return;
    }
  }
}

}  // namespace

void read_final_y_reflection(int unit, int& h, int& k, int& l, float& I, float& sigma, bool& found) {
  int m = 0;
  read_indexed_intensity(unit, 0, h, k, l, m, I, sigma, found);
}

// Moves to the next reflection element before looking for its index and intensity, which
// read_final_y_reflection does not do. The count is the number of vectors, as read_final_y_QVEC
// gives it.
void read_final_y_reflection_mod(int unit, int& h, int& k, int& l, int& m, float& I, float& sigma, int count,
                                 bool& found) {
  std::string line;
  for (;;) {
    if (next_line(unit, line) != Read::Line) {
      found = false;
      return;
    }
    if (begins(line, "<REFLECTION")) break;
  }
  read_indexed_intensity(unit, count, h, k, l, m, I, sigma, found);
}

}  // namespace Tabrix_Final_Y
