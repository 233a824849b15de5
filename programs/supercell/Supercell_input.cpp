// The supercell input file: positional lines of free-format numbers, the d* windows and the head of the result file.
#include <cmath>
#include <string>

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

// The next data line, or false at the end of the file.
bool next(vx::rt::Text<120>& line) {
  int ier = 0;
  get_texte(Input_Unit, line, ier);
  return ier == 0;
}

bool fail(const char* message) {
  mess(message);
  return false;
}

}  // namespace

void get_texte(int unit, vx::rt::Text<120>& text, int& ier) {
  ier = 0;
  for (;;) {
    std::string line;
    if (!vx::rt::read_line(unit, line).ok()) {
      ier = 1;
      text = "";
      return;
    }
    std::string a = vx::rt::adjustl(line);
    if (!a.empty() && a[0] == '!') continue;
    text = a;
    return;
  }
}

bool Supercell_Job::input_data() {
  std::string first;
  if (!vx::rt::read_line(Input_Unit, first).ok()) return fail(" => The input file is empty ... press <enter> to close");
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
  if (!next(line)) return fail(" => Error reading cell parameters & Wavelength... press <enter> to close");
  (void)vx::rt::read_list_from(line.view(), Cell(1), Cell(2), Cell(3), Cell(4), Cell(5), Cell(6), Lambda);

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
  }

  if (Kvt == 0) {
    if (!next(line)) return fail(" => IaMax, IbMax & IcMax... press <enter> to close");
    (void)vx::rt::read_list_from(line.view(), IaMax, IbMax, IcMax);
    int nc = 0, is = 0;
    bool counts = next(line) && vx::rt::read_list_from(line.view(), nc, is).ok();
    if (counts) {
      Ncell = nc;
      Isys = is;
    } else {
      Ncell = 1;
    }
    vx::rt::FVec<float, 6> dc{};
    if (next(line) && vx::rt::read_list_from(line.view(), dc).ok()) {
      for (int j = 1; j <= 6; ++j) {
        Cell_Low(j) = Cell(j) - dc(j);
        Cell_High(j) = Cell(j) + dc(j);
      }
    } else {
      Ncell = 1;
    }
  } else if (Kvt == 1) {
    if (!next(line) || !vx::rt::read_list_from(line.view(), Latt, Harm).ok())
      return fail(" => Error reading lattice and harmonic index... press <enter> to close");
    if (!next(line) || !vx::rt::read_list_from(line.view(), Kpar, Kxy, Kz0, Kyz, Kx0, Kxz, Ky0, Krange).ok())
      return fail(" => Error reading conditions on k-vector search... press <enter> to close");
    if (Krange != 0) {
      if (!next(line) || !vx::rt::read_list_from(line.view(), Kxmin, Kxmax, Kymin, Kymax, Kzmin, Kzmax).ok())
        return fail(" => Error reading k-vector ranges... press <enter> to close");
      if (!next(line) || !vx::rt::read_list_from(line.view(), Ndiv(1), Ndiv(2), Ndiv(3)).ok())
        return fail(" => Error reading number of divisions of k-vector ranges... press <enter> to close");
    }
    if (!next(line) || !vx::rt::read_list_from(line.view(), Rmax).ok())
      return fail(" => Error reading R-max to output solutions... press <enter> to close");
  }

  float sum = 0.0f;
  Smax = 0.0f;
  for (int i = 1; i <= NOBS; ++i) {
    sum += Serr(i) / Sobs(i);
    const float s = Sobs(i) + 10.0f * Serr(i);
    if (s > Smax) Smax = s;
  }
  Rexp = 100.0f * sum;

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
  return true;
}

}  // namespace supercell_var
