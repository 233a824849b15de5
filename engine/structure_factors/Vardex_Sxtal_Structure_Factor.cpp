#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"

#include <algorithm>

#include "rt/io.hpp"

namespace Vardex_Sxtal_Structure_Factor {

float Magnetic_Evaluation(const Magnetic_Kernel& kernel, const Domain_Set& set, const Chirality_Switch& chir,
                          bool population_derivatives, vx::rt::Vec<float>& deriv, int npar,
                          vx::rt::FVec<float, 24>* f_out, vx::rt::FVec<float, 24>* g_out) {
  const auto add = [&](int p, float v) {
    if (p >= 1 && p <= npar && p <= deriv.ubound()) deriv(p) += v;
  };
  const int n = std::clamp(set.N, 0, 24);
  if (n == 0) {
    if (!chir.On) return kernel(0, false);
    const float fp = kernel(0, false), fm = kernel(0, true);
    // Refined, the fraction takes its derivative even at 0, where F_m is F+ alone.
    add(chir.Num, fm - fp);
    return (1.0f - chir.Fraction) * fp + chir.Fraction * fm;
  }
  vx::rt::FVec<float, 24> f{}, g{};
  float fm = 0.0f;
  for (int d = 1; d <= n; ++d) {
    f(d) = kernel(d, false);
    fm += set.P(d) * f(d);
    if (set.Chirality) {
      g(d) = kernel(d, true);
      fm += set.Q(d) * g(d);
    }
  }
  if (population_derivatives) {
    if (!set.Chirality) {
      // The last population is the dependent one: one domain alone has no derivative.
      for (int d = 1; d < n; ++d) add(set.P_Num(d), f(d) - f(n));
    } else {
      const float r = g(n);
      for (int d = 1; d <= n; ++d) {
        add(set.P_Num(d), f(d) - r);
        add(set.Q_Num(d), g(d) - r);
      }
    }
  }
  if (f_out != nullptr) *f_out = f;
  if (g_out != nullptr) *g_out = g;
  return fm;
}

std::vector<std::string> Domain_File_Head(int phase, const Domain_File_Set& set) {
  namespace rt = vx::rt;
  std::vector<std::string> out;
  out.push_back(rt::sformat("(a,i2)", " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:", phase));
  out.push_back(" => Calculations displayed only for the first cycle");
  std::string header;
  if (set.Chirality) {
    out.push_back("  => Chirality domains are included for this phase");
    header = "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =";
  } else {
    header = "  = h      k      l      F2mag                  F2-for each domain                    =";
  }
  const auto at = [](const std::vector<float>& v, int d) {
    return d >= 1 && d <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(d - 1)] : 0.0f;
  };
  for (int d = 1; d <= set.N; ++d) {
    if (set.Chirality)
      out.push_back(rt::sformat("(a,i2,a,2f12.4,a,2f12.4)", "      Matrix of Magnetic Domain #:", d, " -> Populations: ",
                                at(set.P, d), at(set.Q, d), "  Codes:", at(set.P_Code, d), at(set.Q_Code, d)));
    else
      out.push_back(rt::sformat("(a,i2,a,f12.4,a,f12.4)", "      Matrix of Magnetic Domain #:", d, " -> Population: ",
                                at(set.P, d), "  Code:", at(set.P_Code, d)));
    const bool has = d <= static_cast<int>(set.Matrix.size());
    for (int i = 1; i <= 3; ++i) {
      const int m1 = has ? set.Matrix[static_cast<std::size_t>(d - 1)](i, 1) : 0;
      const int m2 = has ? set.Matrix[static_cast<std::size_t>(d - 1)](i, 2) : 0;
      const int m3 = has ? set.Matrix[static_cast<std::size_t>(d - 1)](i, 3) : 0;
      if (set.Translation) {
        const float t = d <= static_cast<int>(set.Shift.size()) ? set.Shift[static_cast<std::size_t>(d - 1)](i) : 0.0f;
        out.push_back(rt::sformat("(20x,3i4,f8.4)", m1, m2, m3, t));
      } else {
        out.push_back(rt::sformat("(20x,3i4)", m1, m2, m3));
      }
    }
  }
  const std::string rule = "  " + std::string(85, '=');
  out.push_back("   ");
  out.push_back(rule);
  out.push_back(rt::trim(header));
  out.push_back(rule);
  std::string label(31, ' ');
  for (int d = 1; d <= set.N; ++d) label.append(rt::sformat("(a,i2)", "      D:", d));
  if (set.Chirality)
    for (int d = 1; d <= set.N; ++d) label.append(rt::sformat("(a,i2)", "     Ch:", d));
  out.push_back(rt::trim(label.substr(0, 132)));
  return out;
}

std::string Domain_File_Line(const vx::rt::V3<float>& hr, float fm, const std::vector<float>& f,
                             const std::vector<float>& g) {
  std::string line = vx::rt::sformat("(3f7.2)", hr(1), hr(2), hr(3));
  std::vector<float> v{fm};
  v.insert(v.end(), f.begin(), f.end());
  v.insert(v.end(), g.begin(), g.end());
  if (v.size() > 48) v.resize(48);
  for (float x : v) line.append(vx::rt::sformat("(f10.4)", x));
  return line;
}

}  // namespace Vardex_Sxtal_Structure_Factor
