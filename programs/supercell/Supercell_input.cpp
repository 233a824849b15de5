// The supercell input file: positional lines of free-format numbers, the d* windows and the head of the result file.
#include <cmath>
#include <string>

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
  // The next data line, or false at the end of the file.
  auto next = [this](vx::rt::Text<120>& text) {
    int ier = 0;
    get_texte(Input_Unit, text, ier, &Line);
    return ier == 0;
  };
  // A number no search can take: one line naming the file, the line and why, then the closing wait.
  auto refuse = [this](const std::string& why) {
    mess(" => " + File + ", line " + std::to_string(Line) + ": " + why + " ... press <enter> to close");
    return false;
  };
  auto count_in = [&](const char* what, int n, int lo, int hi) {
    return (n >= lo && n <= hi) ||
           refuse(std::string(what) + " " + std::to_string(n) + " is not from " + std::to_string(lo) + " to " +
                  std::to_string(hi));
  };
  auto finite = [&](const char* what, float x) {
    return std::isfinite(x) || refuse(std::string(what) + " " + number_text(x) + " is not a finite number");
  };
  Line = 0;
  std::string first;
  if (!vx::rt::read_line(Input_Unit, first).ok()) return fail(" => The input file is empty ... press <enter> to close");
  ++Line;
  Title = first;

  vx::rt::Text<120> line;
  if (!next(line)) return fail(" => Error reading NOBS, Nsol, Idat, Ind & Kvt ... press <enter> to close");
  // Values missing at the end of a line, or after one that does not decode, keep their start values.
  (void)vx::rt::read_list_from(line.view(), NOBS, Tol, Nsol, Idat, Ind, Kvt);
  if (NOBS > Max_Obs) {
    mess(vx::rt::sformat("(a,i2,a)", " => Too many lines!, the maximum is: ", Max_Obs, "   ... press <enter> to close"));
    return false;
  }
  if (NOBS < 1) return fail(" => The number of observations must be from 1 to 40 ... press <enter> to close");
  // The observations are 2theta or d*: any other kind leaves them zero, and every window empty.
  if (Idat != 1 && Idat != 2) return refuse("the kind of data Idat " + std::to_string(Idat) + " is not 1 (2theta) or 2 (d*)");
  // A window of 2theta of half width 180 degrees or more holds every position.
  if (!std::isfinite(Tol) || !(Tol > 0.0f) || (Idat == 1 && !(Tol < 180.0f)))
    return refuse("the tolerance " + number_text(Tol) +
                  (Idat == 1 ? " is not an angle between 0 and 180 degrees" : " is not a positive number"));
  if (Kvt == 1 && !count_in("the number of solutions", Nsol, 1, Max_Records)) return false;
  if (!next(line)) return fail(" => Error reading cell parameters & Wavelength... press <enter> to close");
  (void)vx::rt::read_list_from(line.view(), Cell(1), Cell(2), Cell(3), Cell(4), Cell(5), Cell(6), Lambda);
  if (const std::string fault = Cell_Input::Cell_Fault(Cell); !fault.empty()) return refuse(fault);
  if (!std::isfinite(Lambda) || !(Lambda > 0.0f))
    return refuse("the wavelength " + number_text(Lambda) + " is not a positive number");

  using orvl_math_general::asind;
  using orvl_math_general::cosd;
  using orvl_math_general::sind;
  for (int i = 1; i <= NOBS; ++i) {
    if (!next(line)) return fail(" => Error reading list of input data (2theta/ d*)... press <enter> to close");
    float v = 0.0f;
    (void)vx::rt::read_list_from(line.view(), v);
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
      return refuse("the observation " + number_text(v) +
                    (Idat == 1 ? " is not an angle 2theta between 0 and 180 degrees"
                               : " is not a d* between 0 and 2/lambda = " + number_text(2.0f / Lambda)));
  }

  if (Kvt == 0) {
    if (!next(line)) return fail(" => IaMax, IbMax & IcMax... press <enter> to close");
    (void)vx::rt::read_list_from(line.view(), IaMax, IbMax, IcMax);
    if (!count_in("IaMax", IaMax, 0, Max_Multiple) || !count_in("IbMax", IbMax, 0, Max_Multiple) ||
        !count_in("IcMax", IcMax, 0, Max_Multiple))
      return false;
    int nc = 0, is = 0;
    bool counts = next(line) && vx::rt::read_list_from(line.view(), nc, is).ok();
    if (counts) {
      if (!count_in("the number of basic cells Ncell", nc, 0, Max_Cells)) return false;
      Ncell = nc;
      Isys = is;
    } else {
      Ncell = 1;
    }
    vx::rt::FVec<float, 6> dc{};
    if (next(line) && vx::rt::read_list_from(line.view(), dc).ok()) {
      for (int j = 1; j <= 6; ++j) {
        if (!finite("the half-width", dc(j))) return false;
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
    } else {
      Ncell = 1;
    }
  } else if (Kvt == 1) {
    if (!next(line) || !vx::rt::read_list_from(line.view(), Latt, Harm).ok())
      return fail(" => Error reading lattice and harmonic index... press <enter> to close");
    if (!count_in("the harmonic order", Harm, 0, Max_Harmonic)) return false;
    if (!next(line) || !vx::rt::read_list_from(line.view(), Kpar, Kxy, Kz0, Kyz, Kx0, Kxz, Ky0, Krange).ok())
      return fail(" => Error reading conditions on k-vector search... press <enter> to close");
    if (Krange != 0) {
      if (!next(line) || !vx::rt::read_list_from(line.view(), Kxmin, Kxmax, Kymin, Kymax, Kzmin, Kzmax).ok())
        return fail(" => Error reading k-vector ranges... press <enter> to close");
      for (float k : {Kxmin, Kxmax, Kymin, Kymax, Kzmin, Kzmax})
        if (!finite("the k-vector range value", k)) return false;
      if (!next(line) || !vx::rt::read_list_from(line.view(), Ndiv(1), Ndiv(2), Ndiv(3)).ok())
        return fail(" => Error reading number of divisions of k-vector ranges... press <enter> to close");
      for (int j = 1; j <= 3; ++j)
        if (!count_in("the number of divisions", Ndiv(j), 0, Max_Divisions)) return false;
      // A range that is not a single value is walked in steps.
      const float width[3] = {Kxmax - Kxmin, Kymax - Kymin, Kzmax - Kzmin};
      for (int j = 1; j <= 3; ++j)
        if (Ndiv(j) == 0 && width[j - 1] >= 1.0e-6f)
          return fail(" => The number of divisions of a non-zero k-vector range must be positive ... press <enter> to close");
    }
    if (!next(line) || !vx::rt::read_list_from(line.view(), Rmax).ok())
      return fail(" => Error reading R-max to output solutions... press <enter> to close");
    if (!finite("R-max", Rmax)) return false;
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
  out(vx::rt::sformat("(a,i5)", " => NO. of observations:", NOBS));
  if (Idat == 1)
    out(vx::rt::sformat("(a,f8.4)", " => Angular tolerance (degrees 2theta):", Tol));
  else
    out(vx::rt::sformat("(a,f8.6)", " => Tolerance in 1/d=2sin(theta)/Lambda (1/angstroms):", Serr(1)));
  out(" => Cell parameters & Lambda:");
  out(vx::rt::sformat("(a,f10.4,a,f10.4,a,f10.4)", "              a=", Cell(1), "    b=", Cell(2), "      c=", Cell(3)));
  out(vx::rt::sformat("(a,f10.4,a,f10.4,a,f10.4)", "          alpha=", Cell(4), " beta=", Cell(5), "  gamma=", Cell(6)));
  out(vx::rt::sformat("(a,f8.5)", "     Wavelength=", Lambda));
  out("");
  out("");
  out(vx::rt::sformat("(a,i2)", " => Number of solutions to be retained: ", Nsol));
  out(" => Input superstructure reflections:");
  out("");
  out("    2*Theta      Dstar      Error");
  for (int i = 1; i <= NOBS; ++i)
    out(vx::rt::sformat("(5x,f6.2,5x,f6.4,5x,f6.4,i5)", Tth(i), Sobs(i), Serr(i), i));
  out("");
  out(" => The R_factor used below is defined as:");
  out("    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  out(vx::rt::sformat("(a,i3,a)", "    (where the sum is extended to", NOBS, " terms)"));
  const std::string rexp = vx::rt::sformat("(a,f6.4)", " => The expected maximum R-factor for a solution is: ", Rexp);
  out(rexp);
  mess("");
  mess(rexp);
  if (Kvt == 0) {
    out("");
    out(vx::rt::sformat("(a,i2,a,i2,a,i2,a)", " => Maximum cell:", IaMax, "a x", IbMax, "b x", IcMax, "c"));
    out("");
    out(" => The Figure of Merit is defined as:  ");
    out("    F.O.M.  = 100/(R_factor x NRef)");
    out("    (where NRef is the total number of generated reflections)");
    out("");
  } else if (Kvt == 1) {
    out("");
    out(vx::rt::sformat("(a,i2,a,i2)", " => Lattice = ", Latt, " => Harmonic index = ", Harm));
    static const char* const Lattice_Lines[] = {" => Primitive lattice", " => Rhombohedral lattice on hexagonal indices",
                                                " => F-Centered lattice", " => I-Centered lattice",
                                                " => C-Centered lattice"};
    if (Latt >= 1 && Latt <= 5) out(Lattice_Lines[Latt - 1]);
    if (Krange != 0) {
      out("");
      out(" => Propagation vector to be searched between:");
      out(vx::rt::sformat("(a,2f8.4,a)", "     (Kxmin, Kxmax) =  (", Kxmin, Kxmax, ")"));
      out(vx::rt::sformat("(a,2f8.4,a)", "     (Kymin, Kymax) =  (", Kymin, Kymax, ")"));
      out(vx::rt::sformat("(a,2f8.4,a)", "     (Kzmin, Kzmax) =  (", Kzmin, Kzmax, ")"));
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
