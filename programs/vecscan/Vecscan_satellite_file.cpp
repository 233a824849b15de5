// The satellite file: keywords, the list of observed positions turned into d* windows, and the echo.
#include <array>
#include <cmath>
#include <fstream>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "Cell_Input.hpp"
#include "Vecscan.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace Vecscan {

namespace {

constexpr float Deg_To_Rad = 0.017453292f;
constexpr float Half_Deg_To_Rad = 0.008726646f;
constexpr float Two_Pi = 6.2831855f;

void screen(const std::string& s) { vx::rt::write_line(6, s); }
void result(const std::string& s) { vx::rt::write_line(Result_Unit, s); }

const char* const List_Names[] = {"", "2THETA_LIST", "D*_LIST", "Q_LIST", "D_LIST", "TOF_LIST"};

// The first word (at most 15 characters kept) and what follows the first blank.
void first_word(const std::string& line, std::string& word, std::string& rest) {
  std::size_t b = line.find(' ');
  word = line.substr(0, b);
  if (word.size() > 15) word.resize(15);
  rest = b == std::string::npos ? std::string() : line.substr(b + 1);
}

constexpr std::size_t Max_Line = 132;

// The largest d* a satellite may have (1/angstrom): a spacing of a hundredth of an angstrom, far below any that
// diffraction reaches.
constexpr float Max_Dstar = 100.0f;

// The file's lines one at a time, each cut at Max_Line characters as it is read: neither a file without line ends
// nor a file of countless lines is ever held whole.
class Line_Reader {
 public:
  explicit Line_Reader(std::istream& in) : in_(*in.rdbuf()) {}

  bool next(std::string& line) {
    ++number_;
    line.clear();
    std::size_t length = 0;
    int last = 0;
    for (int c = in_.sbumpc(); c != std::char_traits<char>::eof(); c = in_.sbumpc()) {
      if (c == '\n') return finish(line, length, last);
      // One character beyond the cut is kept, so that a carriage return just after it still reads as the line end.
      if (line.size() <= Max_Line) line.push_back(static_cast<char>(c));
      ++length;
      last = c;
    }
    return length > 0 && finish(line, length, last);
  }

  // The number of the line next gave last, from 1.
  int number() const { return number_; }

 private:
  static bool finish(std::string& line, std::size_t length, int last) {
    if (last == '\r' && line.size() == length) line.pop_back();
    if (line.size() > Max_Line) line.resize(Max_Line);
    return true;
  }
  std::streambuf& in_;
  int number_ = 0;
};

// A number the file gives that no satellite search can take: the one line that names the file, the line and why.
bool refuse(const std::string& file, int line, const std::string& why) {
  screen(" => " + file + ", line " + std::to_string(line) + ": " + why);
  return false;
}

std::string number_text(float x) { return Cell_Input::Number_Text(x); }

// Why the values of a line do not read as count numbers (whole ones with integers): the first item that is not
// one, named as written, or the count the line lacks.
std::string unread(const std::string& text, int count, bool integers) {
  const std::vector<std::string> items = Cell_Input::List_Items(text);
  for (int i = 1; i <= count && i <= static_cast<int>(items.size()); ++i) {
    const std::string& w = items[static_cast<std::size_t>(i - 1)];
    int n = 0;
    float x = 0.0f;
    if (!(integers ? vx::rt::read_list_from(w, n).ok() : vx::rt::read_list_from(w, x).ok()))
      return w + (integers ? " is not a whole number" : " is not a number");
  }
  return std::to_string(items.size()) + (items.size() == 1 ? " value where " : " values where ") +
         std::to_string(count) + " are needed";
}

// Item n of a line as the file writes it.
std::string item(const std::string& text, int n) { return Cell_Input::List_Item(text, n); }

// Reads the list whose count is rest from the lines that follow; returns false with the message written.
// The wavelength or dtt1 and the tolerance as the file wrote them, for a list's refusal to name.
struct Written_Instrument {
  std::string a = "1", tol = "0.3";
};

bool read_list(Satellite_Input& S, Line_Reader& lines, const std::string& file, int kind, const std::string& rest,
               const Written_Instrument& given) {
  const std::string name = List_Names[kind];
  const std::string count_mess = "Error reading the number of observation in " + name;
  int n = 0;
  if (!vx::rt::read_list_from(rest, n).ok())
    return refuse(file, lines.number(), count_mess + ": " + unread(rest, 1, true));
  if (n < 1 || n > Max_Obs)
    return refuse(file, lines.number(),
                  "the number of observations in " + name + " must be from 1 to " + std::to_string(Max_Obs) +
                      ", not " + item(rest, 1));
  vx::rt::FVec<float, Max_Obs> v{};
  vx::rt::FVec<int, Max_Obs> at{};  // the line of each value
  std::vector<std::string> written(static_cast<std::size_t>(Max_Obs) + 1);  // each value as the file gives it
  std::string line;
  for (int j = 1; j <= n; ++j) {
    if (!lines.next(line)) {
      screen(" => The file " + file + " ends before the " + std::to_string(n) + " values of " + name);
      return false;
    }
    float val = 0.0f;
    if (!vx::rt::read_list_from(line, val).ok())
      return refuse(file, lines.number(), "Error reading the values of " + name + ": " + unread(line, 1, false));
    // Every position of a list is a finite positive number, and a scattering angle lies below 180 degrees.
    if (!std::isfinite(val) || !(val > 0.0f) || (kind == 1 && !(val < 180.0f)))
      return refuse(file, lines.number(),
                    "the value " + item(line, 1) + " of " + name +
                        (kind == 1 ? " is not an angle 2theta between 0 and 180 degrees" : " is not a positive number"));
    v(j) = val;
    at(j) = lines.number();
    written[static_cast<std::size_t>(j)] = item(line, 1);
  }
  const bool grows_with_value = kind <= 3;
  if ((grows_with_value && v(1) > v(n)) || (!grows_with_value && v(1) < v(n)))
    for (int j = 1, k = n; j < k; ++j, --k) {
      std::swap(v(j), v(k));
      std::swap(at(j), at(k));
      std::swap(written[static_cast<std::size_t>(j)], written[static_cast<std::size_t>(k)]);
    }

  const float t = S.tol, lam = S.lambda, dtt1 = S.dtt1;
  for (int j = 1; j <= n; ++j) {
    const float val = v(j);
    float x = 0.0f, ds = 0.0f, er = 0.0f;
    switch (kind) {
      case 1: {
        const float theta = 0.5f * val;
        x = val;
        ds = 2.0f * orvl_math_general::sind(theta) / lam;
        er = t * Deg_To_Rad * orvl_math_general::cosd(theta) / lam;
        break;
      }
      case 2:
      case 3:
      case 4:
        ds = kind == 2 ? val : (kind == 3 ? val / Two_Pi : 1.0f / val);
        if (S.cw) {
          x = 2.0f * orvl_math_general::asind(lam * ds / 2.0f);
          er = t * Half_Deg_To_Rad * std::sqrt(4.0f - (lam * ds) * (lam * ds)) / lam;
        } else if (kind == 4) {
          x = dtt1 * val;
          er = t / (dtt1 * val * val);
        } else {
          x = dtt1 / ds;
          er = t * ds * ds / dtt1;
        }
        break;
      default:
        x = val;
        ds = dtt1 / val;
        er = t * dtt1 / (val * val);
        break;
    }
    // A d* that the wavelength cannot reach (lambda d*/2 above 1) has no angle, and its window no width; one beyond
    // Max_Dstar is no reflection of a crystal, and its parents would fill the table from indices without end.
    if (!std::isfinite(x) || !std::isfinite(ds) || !std::isfinite(er) || !(ds > 0.0f) || !(er > 0.0f) ||
        !(ds <= Max_Dstar))
      return refuse(file, at(j),
                    "the value " + written[static_cast<std::size_t>(j)] + " of " + name + " gives no satellite position (d* " +
                        number_text(ds) + ", window " + number_text(er) + ") with " +
                        (S.cw ? "the wavelength " : "dtt1 ") + given.a + " and the tolerance " + given.tol);
    S.raw(j) = val;
    S.x(j) = x;
    S.ds(j) = ds;
    S.err(j) = er;
  }
  S.nobs = n;
  S.list_kind = kind;
  return true;
}

// A range with divisions to walk: a zero count on a non-zero range cannot be walked.
bool divisions_ok(float lo, float hi, int n) { return n > 0 || (n == 0 && hi - lo < 1.0e-6f); }

}  // namespace

void write_satellite_echo(const Satellite_Input& S) {
  result("");
  result("");
  result("   " + std::string(45, '*'));
  std::string box = "   *            PROGRAM VECSCAN";
  box.resize(47, ' ');
  result(box + "*");
  result("   " + std::string(45, '*'));
  result("      (Version: December 2026)");
  result("");
  result(std::string(" => Title: ").append(S.title.view()));
  write_result("(a,i5)", " => NO. of observations:", S.nobs);
  if (S.cw)
    write_result("(a,f8.4)", " => Angular tolerance (degrees 2theta):", S.tol);
  else
    write_result("(a,f12.4)", " => TOF tolerance (micro-seconds):", S.tol);
  result(" => Cell parameters");
  write_result("(a,f10.4,a,f10.4,a,f10.4)", "              a=", S.cell(1), "    b=", S.cell(2),
                "      c=", S.cell(3));
  write_result("(a,f10.4,a,f10.4,a,f10.4)", "          alpha=", S.cell(4), " beta=", S.cell(5),
                "  gamma=", S.cell(6));
  if (S.cw)
    write_result("(a,f8.5)", "     Wavelength=", S.lambda);
  else
    write_result("(a,f12.3)", "     TOF = dtt1 * d,  dtt1=", S.dtt1);
  result("");
  write_result("(a,i2)", " => Number of solutions to be retained: ", S.nsol);
  result(" => Input superstructure reflections:");
  result("");
  if (S.cw) {
    result("     2*Theta      Dstar      Error(Dstar)");
    for (int i = 1; i <= S.nobs; ++i)
      write_result("(5x,f7.3,4x,f7.4,4x,f7.4,i5)", S.x(i), S.ds(i), S.err(i), i);
  } else {
    result("             TOF       Dstar      Error(Dstar)");
    for (int i = 1; i <= S.nobs; ++i)
      write_result("(5x,f12.3,4x,f7.4,4x,f7.4,i5)", S.x(i), S.ds(i), S.err(i), i);
  }
  result("");
  result(" => The R_factor used below is defined as:");
  result("    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  write_result("(a,i3,a)", "    (where the sum is extended to", S.nobs, " terms)");
  const std::string expected = vx::rt::sformat_fitted("(a,f10.4)", " => The expected maximum R-factor for a solution is: ",
                                               S.expected_r);
  result(expected);
  screen(expected);
  result("");
  write_result("(a,i2,a,i2)", " => Lattice = ", S.lattice, " => Harmonic index = ", S.harmonic);
  static const char* const Lattice_Lines[] = {"",
                                              " => Primitive lattice",
                                              " => Rhombohedral lattice on hexagonal indices",
                                              " => F-Centered lattice",
                                              " => I-Centered lattice",
                                              " => C-Centered lattice",
                                              " => A-Centered lattice",
                                              " => B-Centered lattice"};
  result(Lattice_Lines[S.lattice]);
  if (!S.commensurate) {
    result("");
    result(" => Propagation vector to be searched between:");
    write_result("(a,2f8.4,a)", "     (Kxmin, Kxmax) =  (", S.kxmin, S.kxmax, ")");
    write_result("(a,2f8.4,a)", "     (Kymin, Kymax) =  (", S.kymin, S.kymax, ")");
    write_result("(a,2f8.4,a)", "     (Kzmin, Kzmax) =  (", S.kzmin, S.kzmax, ")");
    result("");
  }
  result("");
  result(" => Writing partial results ...");
  result("");
  screen("");
  screen(" => Writing partial results ...");
  screen("");
}

void read_satellite_file(const std::string& name, Satellite_Input& S, bool& error) {
  error = true;
  std::ifstream in(name);
  if (!in) {
    screen(" => Warning! ... File: " + name + ", not found! ");
    return;
  }
  Line_Reader lines(in);
  std::string raw;
  if (!lines.next(raw)) {
    screen(" => The file " + name + " contains nothing");
    return;
  }
  S.title = "";
  S.list_kind = 1;
  S.lattice = 1;
  S.nsol = 10;
  S.lambda = 1.0f;
  S.cw = true;
  S.tof = false;
  S.tol = 0.3f;
  S.harmonic = 0;
  S.nobs = 0;
  bool have_cell = false, have_list = false;
  int nsol_line = 0;
  Written_Instrument instrument;

  // A list reads its values from the lines after its own; the loop goes on after them.
  do {
    std::string line = vx::rt::adjustl(vx::rt::upper(raw));
    std::string word, rest, as_written;
    first_word(line, word, rest);
    // The values as the file writes them, for a refusal to name: the line is read in capitals.
    {
      std::string same_word;
      first_word(vx::rt::adjustl(raw), same_word, as_written);
    }
    const auto refused = [&](const std::string& why) { return (void)refuse(name, lines.number(), why); };
    if (word == "TITLE") {
      S.title = rest;
    } else if (word == "SPGR") {
      // The lattice is the symbol's first letter; a symbol of none of the lattices gives no parents to search.
      const std::string r = vx::rt::trim(vx::rt::adjustl(rest));
      static const std::string Letters = "PRFICAB";
      if (r.empty()) return refused("SPGR gives no lattice symbol (P, R, F, I, C, A or B)");
      const std::size_t p = Letters.find(r[0]);
      if (p == std::string::npos)
        return refused("the lattice symbol " + vx::rt::trim(vx::rt::adjustl(as_written)) +
                       " is not one of P, R, F, I, C, A or B");
      S.lattice = static_cast<int>(p) + 1;
    } else if (word == "CELL") {
      vx::rt::FVec<float, 6> c{};
      if (!vx::rt::read_list_from(rest, c).ok())
        return refused("Error reading the cell parameters: " + unread(as_written, 6, false));
      std::array<std::string, 6> cell_words;
      for (int i = 1; i <= 6; ++i) cell_words[static_cast<std::size_t>(i - 1)] = item(as_written, i);
      if (const std::string fault = Cell_Input::Cell_Fault(c, cell_words); !fault.empty()) return refused(fault);
      S.cell = c;
      have_cell = true;
    } else if (word == "CWTOL" || word == "TOFTOL") {
      const bool cw = word == "CWTOL";
      float a = 0.0f, t = 0.0f;
      if (!vx::rt::read_list_from(rest, a, t).ok()) {
        t = cw ? 0.3f : 20.0f;
        if (!vx::rt::read_list_from(rest, a).ok() || !item(as_written, 2).empty())
          return refused(std::string(cw ? "Error reading the wavelength in CWTOL: " : "Error reading the dtt1 value in TOFTOL: ") +
                         unread(as_written, 2, false));
      }
      const std::string a_text = item(as_written, 1), t_text = item(as_written, 2).empty() ? number_text(t) : item(as_written, 2);
      if (!std::isfinite(a) || !(a > 0.0f))
        return refused((cw ? "the wavelength " : "dtt1 ") + a_text + " is not a positive number");
      // A 2theta window of half width 180 degrees or more holds every position.
      if (!std::isfinite(t) || !(t > 0.0f) || (cw && !(t < 180.0f)))
        return refused("the tolerance " + t_text +
                       (cw ? " is not an angle between 0 and 180 degrees" : " is not a positive number"));
      instrument = {a_text, t_text};
      if (cw) S.lambda = a; else S.dtt1 = a;
      S.tol = t;
      S.cw = cw;
      S.tof = !cw;
    } else if (word == "NSOL") {
      int n = 10;
      if (!vx::rt::read_list_from(rest, n).ok())
        return refused("Error reading the NSOL value: " + unread(as_written, 1, true));
      S.nsol = n;
      nsol_line = lines.number();
    } else if (word == "HARMONIC") {
      int n = 0;
      if (!vx::rt::read_list_from(rest, n).ok())
        return refused("Error reading the HARMONIC value: " + unread(as_written, 1, true));
      if (n < 0 || n > Max_Harmonic)
        return refused("the harmonic order " + item(as_written, 1) + " is not from 0 to " + std::to_string(Max_Harmonic));
      S.harmonic = n;
    } else if (word == "K_COMMENSURATE") {
      S.commensurate = true;
    } else if (word == "K_RANGE") {
      vx::rt::FVec<float, 6> r{};
      if (!vx::rt::read_list_from(rest, r).ok())
        return refused("Error reading the k-vectors range values: " + unread(as_written, 6, false));
      for (int i = 1; i <= 6; ++i)
        if (!std::isfinite(r(i)))
          return refused("the k-vector range value " + item(as_written, i) + " is not a finite number");
      S.kxmin = r(1); S.kxmax = r(2); S.kymin = r(3); S.kymax = r(4); S.kzmin = r(5); S.kzmax = r(6);
    } else if (word == "K_DIV") {
      int a = 0, b = 0, c = 0;
      if (!vx::rt::read_list_from(rest, a, b, c).ok())
        return refused("Error reading number of divisions of k-vector ranges: " + unread(as_written, 3, true));
      const int divisions[3] = {a, b, c};
      for (int i = 1; i <= 3; ++i)
        if (divisions[i - 1] < 0 || divisions[i - 1] > Max_Divisions)
          return refused("the number of divisions " + item(as_written, i) + " is not from 0 to " +
                         std::to_string(Max_Divisions));
      S.nx = a; S.ny = b; S.nz = c;
    } else if (word == "LONG-OUTPUT") {
      S.long_out = true; S.short_out = false;
    } else if (word == "SHORT-OUTPUT") {
      S.long_out = false; S.short_out = true;
    } else if (word == "NO-OUTPUT") {
      S.long_out = false; S.short_out = false;
    } else {
      for (int kind = 1; kind <= 5; ++kind) {
        if (word != List_Names[kind]) continue;
        if (!read_list(S, lines, name, kind, as_written, instrument)) return;
        have_list = true;
      }
    }
  } while (lines.next(raw));
  if (!have_cell) {
    screen(" => No unit cell parameters have been provided!");
    return;
  }
  if (!have_list) {
    screen(" => No list of satellite peak positions has been provided!");
    return;
  }
  if (S.nsol < 1 || S.nsol > Max_Sol) {
    screen(" => The number of solutions (NSOL) must be from 1 to 6000, not " + std::to_string(S.nsol) + " (file " +
           name + ", line " + std::to_string(nsol_line) + ")");
    return;
  }
  if (!S.commensurate && !(divisions_ok(S.kxmin, S.kxmax, S.nx) && divisions_ok(S.kymin, S.kymax, S.ny) &&
                           divisions_ok(S.kzmin, S.kzmax, S.nz))) {
    screen(" => The number of divisions of a non-zero k-vector range must be positive");
    return;
  }
  float sum = 0.0f;
  for (int i = 1; i <= S.nobs; ++i) sum += S.err(i) / S.ds(i);
  S.expected_r = 100.0f * sum;
  S.accept_r = 2.0f * S.expected_r;
  error = false;
}

}  // namespace Vecscan
