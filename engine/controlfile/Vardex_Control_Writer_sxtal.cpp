// Control-file writer: the integrated-intensity form of a phase-by-pattern section (scale factors or domain
// fractions, extinction, cell and x-Lambda/2).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"

namespace Vardex_Control_Writer::detail {

namespace {

namespace slot = Vardex_Run_Data::slot;

void scale_factor_block(Writer_State& w, const RD::Phase_Pattern_Record& pp) {
  const int s = pp.Num_ScaleFact;
  const auto group = [&](int first) {
    std::vector<float> v;
    for (int k = first; k < first + 6; ++k) v.push_back(pp.Val(slot::Sc(k)));
    for (int k = first; k < first + 6; ++k) v.push_back(pp.Code(slot::Sc(k)));
    return v;
  };
  w.out.line("!  Scale Factors ");
  if (s == 0) {
    w.out.line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    w.out.put("(6G12.4,/,6F12.2)", group(1));
  } else {
    w.out.line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
    const std::vector<float> g = group(1);
    const std::vector<float> values(g.begin(), g.begin() + 6), codes(g.begin() + 6, g.end());
    w.out.put("(6G12.4,I6,/,6F12.2)", values, s, codes);
  }
  if (s >= 7) {
    w.out.line("!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ");
    w.out.put("(6G12.4,/,6F12.2)", group(7));
  }
  if (s >= 13) {
    w.out.line("!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ");
    w.out.put("(6G12.4,/,6F12.2)", group(13));
  }
  if (s >= 19) {
    w.out.line("!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
    w.out.put("(6G12.4,/,6F12.2)", group(19));
  }
}

// Domains first..last of a later group's header ("!" and "       Dom" with the number in I2 for each).
std::string later_header(int first, int last) {
  std::string h = "!";
  for (int d = first; d <= last; ++d) h.append("       Dom").append(vx::rt::sformat("(I2)", d));
  return vx::rt::trim(h);
}

void domain_fraction_block(Writer_State& w, const RD::Phase_Pattern_Record& pp, int n) {
  w.out.line("!  Scale Factor + Domain Fractions ");
  // Fraction k sits where scale factor k + 1 would; the last one is what the others leave as the file shows them,
  // in the decimals of its field, so that the file read again gives the same line.
  std::vector<float> f(25, 0.0f), c(25, 0.0f);
  for (int k = 1; k <= 23; ++k) f[static_cast<std::size_t>(k)] = pp.Val(slot::Sc(k + 1)), c[static_cast<std::size_t>(k)] = pp.Code(slot::Sc(k + 1));
  double shown = 0.0;
  for (int k = 1; k < n; ++k) shown += std::strtod(w.out.text("(F12.6)", f[static_cast<std::size_t>(k)]).c_str(), nullptr);
  const std::string last = vx::rt::sformat("(F12.6)", 1.0 - shown);
  const auto range = [&](const std::vector<float>& t, int a, int b) {
    return std::vector<float>(t.begin() + a, t.begin() + b + 1);
  };
  // Fractions a .. n - 1 after the line's lead, then the last one.
  const auto to_last = [&](int a) { return std::to_string(n - a) + "F12.6,A)"; };
  const float scale = pp.Val(slot::Scale), scale_code = pp.Code(slot::Scale);
  std::string head = "!    Scale   ";
  const int first_last = n <= 6 ? n : 5;
  for (int d = 1; d <= first_last; ++d) head.append("        Dom").append(vx::rt::sformat("(I1)", d));
  w.out.line(vx::rt::trim(head));
  if (n <= 6) {
    if (n == 1) w.out.put("(1X,G12.4,A)", scale, last);
    else w.out.put("(1X,G12.4," + to_last(1), scale, range(f, 1, n - 1), last);
    std::vector<float> codes{scale_code};
    for (int k = 1; k < n; ++k) codes.push_back(c[static_cast<std::size_t>(k)]);
    w.out.put("(1X,6F12.2)", codes);
    return;
  }
  std::vector<float> codes{scale_code};
  for (int k = 1; k <= 5; ++k) codes.push_back(c[static_cast<std::size_t>(k)]);
  w.out.put("(1X,G12.4,5F12.6,/,1X,6F12.2)", scale, range(f, 1, 5), codes);
  // Later groups start at Dom6, Dom12 and Dom18; the last one runs to DomN (seven at most, the computed one
  // without a code), the fourth always with six codes.
  for (int first = 6; first <= n; first += 6) {
    if (n > first + 6) {
      w.out.line(later_header(first, first + 5));
      w.out.put("(1X,6F12.6,/,1X,6F12.2)", range(f, first, first + 5), range(c, first, first + 5));
      continue;
    }
    w.out.line(later_header(first, n));
    w.out.put("(1X," + to_last(first), range(f, first, n - 1), last);
    const int code_last = first == 18 ? 23 : n - 1;
    w.out.put("(1X,6F12.2)", range(c, first, code_last));
    break;
  }
}

}  // namespace

void Write_Sxtal_Head(Writer_State& w, int ph, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  w.out.put("(A,I3)", "!-------> Scale, Extinction and  Cell Parameters for Pattern #", n);
  const int nd = std::clamp(phase.N_Domains, 0, 24);
  if (nd != 0) domain_fraction_block(w, pp, nd);
  else scale_factor_block(w, pp);
  w.out.line("!  Extinction Parameters ");
  w.out.put("(A,A)", "! Ext1       Ext2       Ext3       Ext4", "       Ext5       Ext6       Ext7   Ext-Model");
  std::vector<float> v, c;
  for (int k = slot::Ext_First; k <= slot::Ext_Last; ++k) v.push_back(pp.Val(k)), c.push_back(pp.Code(k));
  w.out.put("(7G11.4,I4,/,7F11.2)", v, phase.Ext_Model, c);
}

void Write_Sxtal_Cell_Block(Writer_State& w, int ph, int n) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  w.out.put("(A,A)", "!     a          b         c        alpha", "      beta       gamma      #Cell Info");
  std::vector<float> cell, codes;
  for (int k = 1; k <= 6; ++k) cell.push_back(pp.Cell(k)), codes.push_back(pp.Code(slot::Cell(k)));
  w.out.put("(6F11.6,3X,A,/,6F11.5)", cell, vx::rt::trim(phase.Cell_Info.view()), codes);
  w.out.line("! x-Lambda/2  +          Not yet used parameters");
  std::vector<float> l;
  for (int k = 35; k <= 39; ++k) l.push_back(pp.Val(k));
  for (int k = 35; k <= 39; ++k) l.push_back(pp.Code(k));
  w.out.put("(5F12.5,/,5F12.2)", l);
}

}  // namespace Vardex_Control_Writer::detail
