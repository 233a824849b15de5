// The supercell input file: positional lines of free-format numbers, the d* windows and the head of the result file.
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Cell_Input.hpp"
#include "Supercell.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace supercell_var {

void out(const std::string& s) { vx::rt::write_line(Result_Unit, s); }
void both(const std::string& s) {
  window_module::mess(s);
  out(s);
}

namespace {

using window_module::mess;

bool fail(const char* message) {
  mess(message);
  return false;
}

std::string number_text(float x) { return Cell_Input::Number_Text(x); }

// Item n of a line as the file writes it: what a refusal names.
std::string item(std::string_view text, int n) { return Cell_Input::List_Item(text, n); }

// Reads the items from the line; empty when they read, otherwise why not: the first value, named as written, that is
// not one of its item's kind, or (when every item is needed) the count the line lacks. Items a shorter line does not
// give keep their start values.
template <typename... Items>
std::string unread(std::string_view text, bool all_needed, Items&... items) {
  const vx::rt::IoStatus st = vx::rt::read_list_from(text, items...);
  if (st.ok()) return {};
  const std::vector<std::string> words = Cell_Input::List_Items(text);
  std::string why;
  std::size_t i = 0;
  const auto check = [&](const auto& x) {
    using T = std::remove_cvref_t<decltype(x)>;
    if (!why.empty() || ++i > words.size()) return;
    T probe{};
    if (!vx::rt::read_list_from(words[i - 1], probe).ok())
      why = words[i - 1] + (std::is_integral_v<T> ? " is not a whole number" : " is not a number");
  };
  (check(items), ...);
  if (!why.empty() || (st.end_of_file() && !all_needed)) return why;
  if (st.end_of_file())
    return std::to_string(words.size()) + (words.size() == 1 ? " value where " : " values where ") +
           std::to_string(sizeof...(Items)) + " are needed";
  return st.message;
}

}  // namespace

void get_texte(int unit, vx::rt::Text<120>& text, int& ier, int* lines) {
  ier = 0;
  for (;;) {
    std::string line;
    if (!vx::rt::read_line(unit, line).ok()) {
      ier = 1;
      text = "";
      return;
    }
    if (lines) ++*lines;
    std::string a = vx::rt::adjustl(line);
    if (!a.empty() && a[0] == '!') continue;
    text = a;
    return;
  }
}

bool Supercell_Job::input_data() {
  if (!read_input()) return false;
  write_head();
  return true;
}

bool Supercell_Job::read_input() {
  // A number no search can take, or a line that does not read: one line naming the file, the line and why, then the
  // closing wait.
  auto refuse = [this](const std::string& why) {
    mess(" => " + File + ", line " + std::to_string(Line) + ": " + why + " ... press <enter> to close");
    return false;
  };
  // The next data line, or false at the end of the file, refused as what was to be read.
  vx::rt::Text<120> line;
  auto next = [&](const char* what) {
    int ier = 0;
    get_texte(Input_Unit, line, ier, &Line);
    return ier == 0 || refuse(std::string(what) + ": the file ends before it");
  };
  // The items of the line just read, or its refusal as what was to be read.
  auto values = [&](const char* what, bool all_needed, auto&... items) {
    const std::string why = unread(line.view(), all_needed, items...);
    return why.empty() || refuse(std::string(what) + ": " + why);
  };
  auto count_in = [&](const char* what, int n, int lo, int hi) {
    return (n >= lo && n <= hi) ||
           refuse(std::string(what) + " " + std::to_string(n) + " is not from " + std::to_string(lo) + " to " +
                  std::to_string(hi));
  };
  // Value x, item n of the line, named as written.
  auto finite = [&](const char* what, float x, int n) {
    return std::isfinite(x) || refuse(std::string(what) + " " + item(line.view(), n) + " is not a finite number");
  };
  Line = 0;
  std::string first;
  if (!vx::rt::read_line(Input_Unit, first).ok()) return fail(" => The input file is empty ... press <enter> to close");
  ++Line;
  Title = first;

  // Values missing at the end of the line keep their start values.
  const char* const Control = "Error reading NOBS, Nsol, Idat, Ind & Kvt";
  if (!next(Control) || !values(Control, false, NOBS, Tol, Nsol, Idat, Ind, Kvt)) return false;
  if (NOBS > Max_Obs) {
    mess(vx::rt::sformat_fitted("(a,i2,a)", " => Too many lines!, the maximum is: ", Max_Obs, "   ... press <enter> to close"));
    return false;
  }
  if (NOBS < 1) return fail(" => The number of observations must be from 1 to 40 ... press <enter> to close");
  // The observations are 2theta or d*: any other kind leaves them zero, and every window empty.
  if (Idat != 1 && Idat != 2) return refuse("the kind of data Idat " + std::to_string(Idat) + " is not 1 (2theta) or 2 (d*)");
  // A window of 2theta of half width 180 degrees or more holds every position.
  if (!std::isfinite(Tol) || !(Tol > 0.0f) || (Idat == 1 && !(Tol < 180.0f)))
    return refuse("the tolerance " + item(line.view(), 2) +
                  (Idat == 1 ? " is not an angle between 0 and 180 degrees" : " is not a positive number"));
  if (Kvt == 1 && !count_in("the number of solutions", Nsol, 1, Max_Records)) return false;
  const char* const Cell_Line = "Error reading cell parameters & Wavelength";
  if (!next(Cell_Line) ||
      !values(Cell_Line, true, Cell(1), Cell(2), Cell(3), Cell(4), Cell(5), Cell(6), Lambda))
    return false;
  std::array<std::string, 6> cell_words;
  for (int j = 1; j <= 6; ++j) cell_words[static_cast<std::size_t>(j - 1)] = item(line.view(), j);
  if (const std::string fault = Cell_Input::Cell_Fault(Cell, cell_words); !fault.empty()) return refuse(fault);
  if (!std::isfinite(Lambda) || !(Lambda > 0.0f))
    return refuse("the wavelength " + item(line.view(), 7) + " is not a positive number");

  using orvl_math_general::asind;
  using orvl_math_general::cosd;
  using orvl_math_general::sind;
  for (int i = 1; i <= NOBS; ++i) {
    const char* const Observation = "Error reading list of input data (2theta/ d*)";
    float v = 0.0f;
    if (!next(Observation) || !values(Observation, true, v)) return false;
    if (Idat == 1) {
      Tth(i) = v;
      Sobs(i) = 2.0f * sind(0.5f * v) / Lambda;
      Serr(i) = Tol * 0.017453292f * cosd(0.5f * v) / Lambda;
    } else if (Idat == 2) {
      Sobs(i) = v;
      Serr(i) = Tol;
      Tth(i) = 2.0f * std::asin(Lambda * v / 2.0f) * 57.29578f;
    }
    // A position is an angle 2theta below 180 degrees, or a d* the wavelength reaches (2/lambda at most).
    if (!std::isfinite(v) || !(v > 0.0f) || !std::isfinite(Tth(i)) || !(Sobs(i) > 0.0f) || !std::isfinite(Sobs(i)) ||
        !std::isfinite(Serr(i)) || (Idat == 1 && !(v < 180.0f)))
      return refuse("the observation " + item(line.view(), 1) +
                    (Idat == 1 ? " is not an angle 2theta between 0 and 180 degrees"
                               : " is not a d* between 0 and 2/lambda = " + number_text(2.0f / Lambda)));
  }

  if (Kvt == 0) {
    const char* const Limits = "Error reading IaMax, IbMax & IcMax";
    if (!next(Limits) || !values(Limits, true, IaMax, IbMax, IcMax)) return false;
    if (!count_in("IaMax", IaMax, 0, Max_Multiple) || !count_in("IbMax", IbMax, 0, Max_Multiple) ||
        !count_in("IcMax", IcMax, 0, Max_Multiple))
      return false;
    // The count of basic cells and the half-widths of their draw may be left out, with the lines that follow; a
    // line given is read whole.
    const auto basic_cells = [&] {
      Ncell = 1;
      int ier = 0;
      get_texte(Input_Unit, line, ier, &Line);
      if (ier != 0) return true;
      int nc = 0, is = 0;
      if (!values("Error reading Ncell & Isys", true, nc, is)) return false;
      if (!count_in("the number of basic cells Ncell", nc, 0, Max_Cells)) return false;
      get_texte(Input_Unit, line, ier, &Line);
      if (ier != 0) return true;
      Ncell = nc;
      Isys = is;
      vx::rt::FVec<float, 6> dc{};
      if (!values("Error reading the half-widths of the basic cells", true, dc(1), dc(2), dc(3), dc(4), dc(5), dc(6)))
        return false;
      for (int j = 1; j <= 6; ++j) {
        if (!finite("the half-width", dc(j), j)) return false;
        Cell_Low(j) = Cell(j) - dc(j);
        Cell_High(j) = Cell(j) + dc(j);
      }
      // The cells drawn lie between the limits: each limit is a length or an angle a cell can have.
      if (Ncell > 1)
        for (const vx::rt::FVec<float, 6>* limit : {&Cell_Low, &Cell_High}) {
          vx::rt::FVec<float, 6> c = *limit;
          for (int j = 4; j <= 6; ++j) c(j) = 90.0f;  // the angles alone, each against a right-angled cell
          for (int j = 4; j <= 6; ++j) {
            vx::rt::FVec<float, 6> one = c;
            one(j) = (*limit)(j);
            if (const std::string fault = Cell_Input::Cell_Fault(one); !fault.empty())
              return refuse("the limits of the basic cells: " + fault);
          }
        }
      return true;
    };
    if (!basic_cells()) return false;
  } else if (Kvt == 1) {
    const char* const Lattice = "Error reading lattice and harmonic index";
    if (!next(Lattice) || !values(Lattice, true, Latt, Harm)) return false;
    if (!count_in("the harmonic order", Harm, 0, Max_Harmonic)) return false;
    const char* const Conditions = "Error reading conditions on k-vector search";
    if (!next(Conditions) || !values(Conditions, true, Kpar, Kxy, Kz0, Kyz, Kx0, Kxz, Ky0, Krange)) return false;
    if (Krange != 0) {
      const char* const Ranges = "Error reading k-vector ranges";
      if (!next(Ranges) || !values(Ranges, true, Kxmin, Kxmax, Kymin, Kymax, Kzmin, Kzmax)) return false;
      const float range[6] = {Kxmin, Kxmax, Kymin, Kymax, Kzmin, Kzmax};
      for (int j = 1; j <= 6; ++j)
        if (!finite("the k-vector range value", range[j - 1], j)) return false;
      const char* const Divisions = "Error reading number of divisions of k-vector ranges";
      if (!next(Divisions) || !values(Divisions, true, Ndiv(1), Ndiv(2), Ndiv(3))) return false;
      for (int j = 1; j <= 3; ++j)
        if (!count_in("the number of divisions", Ndiv(j), 0, Max_Divisions)) return false;
      // A range that is not a single value is walked in steps.
      const float width[3] = {Kxmax - Kxmin, Kymax - Kymin, Kzmax - Kzmin};
      for (int j = 1; j <= 3; ++j)
        if (Ndiv(j) == 0 && width[j - 1] >= 1.0e-6f)
          return fail(" => The number of divisions of a non-zero k-vector range must be positive ... press <enter> to close");
    }
    const char* const R_Max = "Error reading R-max to output solutions";
    if (!next(R_Max) || !values(R_Max, true, Rmax)) return false;
    if (!finite("R-max", Rmax, 1)) return false;
  }

  float sum = 0.0f;
  Smax = 0.0f;
  for (int i = 1; i <= NOBS; ++i) {
    sum += Serr(i) / Sobs(i);
    const float s = Sobs(i) + 10.0f * Serr(i);
    if (s > Smax) Smax = s;
  }
  Rexp = 100.0f * sum;
  return true;
}

void Supercell_Job::write_head() {
  out("");
  out("");
  out("   *********************************************");
  out("   *            PROGRAM SUPERCELL              *");
  out("   *********************************************");
  out("      Superlattice and propagation-vector search");
  out("      (Version: December 2026)");
  out("");
  out(" => Title: ");
  out("");
  out("");
  out(std::string(Title.view()));
  out("");
  out(vx::rt::sformat_fitted("(a,i5)", " => NO. of observations:", NOBS));
  if (Idat == 1)
    out(vx::rt::sformat_fitted("(a,f8.4)", " => Angular tolerance (degrees 2theta):", Tol));
  else
    out(vx::rt::sformat_fitted("(a,f8.6)", " => Tolerance in 1/d=2sin(theta)/Lambda (1/angstroms):", Serr(1)));
  out(" => Cell parameters & Lambda:");
  out(vx::rt::sformat_fitted("(a,f10.4,a,f10.4,a,f10.4)", "              a=", Cell(1), "    b=", Cell(2), "      c=", Cell(3)));
  out(vx::rt::sformat_fitted("(a,f10.4,a,f10.4,a,f10.4)", "          alpha=", Cell(4), " beta=", Cell(5), "  gamma=", Cell(6)));
  out(vx::rt::sformat_fitted("(a,f8.5)", "     Wavelength=", Lambda));
  out("");
  out("");
  out(vx::rt::sformat_fitted("(a,i2)", " => Number of solutions to be retained: ", Nsol));
  out(" => Input superstructure reflections:");
  out("");
  out("    2*Theta      Dstar      Error");
  for (int i = 1; i <= NOBS; ++i)
    out(vx::rt::sformat_fitted("(5x,f6.2,5x,f6.4,5x,f6.4,i5)", Tth(i), Sobs(i), Serr(i), i));
  out("");
  out(" => The R_factor used below is defined as:");
  out("    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  out(vx::rt::sformat_fitted("(a,i3,a)", "    (where the sum is extended to", NOBS, " terms)"));
  const std::string rexp = vx::rt::sformat_fitted("(a,f6.4)", " => The expected maximum R-factor for a solution is: ", Rexp);
  out(rexp);
  mess("");
  mess(rexp);
  if (Kvt == 0) {
    out("");
    out(vx::rt::sformat_fitted("(a,i2,a,i2,a,i2,a)", " => Maximum cell:", IaMax, "a x", IbMax, "b x", IcMax, "c"));
    out("");
    out(" => The Figure of Merit is defined as:  ");
    out("    F.O.M.  = 100/(R_factor x NRef)");
    out("    (where NRef is the total number of generated reflections)");
    out("");
  } else if (Kvt == 1) {
    out("");
    out(vx::rt::sformat_fitted("(a,i2,a,i2)", " => Lattice = ", Latt, " => Harmonic index = ", Harm));
    static const char* const Lattice_Lines[] = {" => Primitive lattice", " => Rhombohedral lattice on hexagonal indices",
                                                " => F-Centered lattice", " => I-Centered lattice",
                                                " => C-Centered lattice"};
    if (Latt >= 1 && Latt <= 5) out(Lattice_Lines[Latt - 1]);
    if (Krange != 0) {
      out("");
      out(" => Propagation vector to be searched between:");
      out(vx::rt::sformat_fitted("(a,2f8.4,a)", "     (Kxmin, Kxmax) =  (", Kxmin, Kxmax, ")"));
      out(vx::rt::sformat_fitted("(a,2f8.4,a)", "     (Kymin, Kymax) =  (", Kymin, Kymax, ")"));
      out(vx::rt::sformat_fitted("(a,2f8.4,a)", "     (Kzmin, Kzmax) =  (", Kzmin, Kzmax, ")"));
      out("");
    }
    struct Condition {
      bool on;
      const char* text;
    } conditions[] = {{Kpar == 1, " => Propagation vector : // A*"},
                      {Kpar == 2, " => Propagation vector : // B*"},
                      {Kpar == 3, " => Propagation vector : // C*"},
                      {Kxy == 1, " => Propagation vector : Components X & Y equal"},
                      {Kyz == 1, " => Propagation vector : Components Y & Z equal"},
                      {Kxz == 1, " => Propagation vector : Components X & Z equal"},
                      {Kx0 == 1, " => Propagation vector : Component X zero "},
                      {Ky0 == 1, " => Propagation vector : Component Y zero "},
                      {Kz0 == 1, " => Propagation vector : Component Z zero "}};
    for (const Condition& c : conditions)
      if (c.on) {
        out("");
        out(c.text);
      }
  }
  out("");
  out(" => Writing partial results ...");
  out("");
  mess("");
  mess(" => Writing partial results ...");
  mess("");
}

}  // namespace supercell_var
