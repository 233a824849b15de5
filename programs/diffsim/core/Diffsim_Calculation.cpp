// The simulator's powder-pattern calculation: reflections, structure factors, the profile, the pattern file and the listing.
#include "core/Diffsim_Calculation.hpp"

#include <charconv>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

#include "Staged_Output.hpp"
#include "math/orvl_math_general.hpp"
#include "patterns/ORVL_Peak_Shapes.hpp"
#include "rt/io.hpp"
#include "rt/random.hpp"
#include "rt/units.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Diffsim_Calculation {

namespace {

namespace AT = ORVL_Atoms;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace DP = ORVL_Diffraction_Patterns;
namespace MG = orvl_math_general;
namespace RU = ORVL_Reflection_Utilities;
namespace SF = ORVL_Structure_Factors;

// The degree conversion is applied in double precision.
constexpr double Deg_Per_Rad = 57.29577951308232;
// A reflection this close to back-scattering has no finite width or Lorentz factor.
constexpr float Min_Cos_Theta = 1.0e-3f;
// The expansion of the job atoms compares positions with this tolerance.
constexpr float Expansion_Tolerance = 0.0011f;
// The longest number that a saved job writes in its fixed form.
constexpr size_t Longest_Fixed_Real = 16;
// The exponent below which a single-precision exponential is no longer a normal number.
constexpr float Gauss_Underflow = 87.0f;

// Kept outside Simulation, so a seed put here by use_fixed_seed holds for the supercells of every
// later run, whichever session asks, until it is replaced.
std::optional<std::pair<int, int>> fixed_seed;

// Being void, it lets the void stages write `return fail(...)`. It changes nothing but the message
// and the state: whatever the run has computed so far stays in sim.
void fail(Simulation& sim, std::string_view message) {
  sim.error_message = vx::rt::trim(message);
  sim.program_state = 1;
}

bool finite_all(std::initializer_list<float> v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// The 1.02 counts the end point and leaves 0.02 of a step for rounding: the default job gives (140
// - 1) / 0.05 + 1.02 = 2781.02, hence 2781 points. compute_pattern_profile repeats this formula,
// so the two must change together.
long long job_points(const Pattern_Job& j) {
  const double n = static_cast<double>((j.Thmax - j.Thmin) / j.step + 1.02f);
  // Written as a negation so that NaN lands here too. Converting a value beyond the range of long
  // long is undefined, so such a job reports the largest count, which job_refusal turns down.
  if (!(n < 9.0e18)) return std::numeric_limits<long long>::max();
  return static_cast<long long>(n);
}

// The total width and mixing of the Thompson-Cox-Hastings pseudo-Voigt, as the calculation writes them.
void tch(float hg, float hl, float& h, float& eta) {
  const float hg2 = hg * hg, hl2 = hl * hl;
  const float s = hg2 * hg2 * hg + 2.69269f * hg2 * hg2 * hl + 2.42843f * hg2 * hg * hl2 + 4.47163f * hg2 * hl2 * hl +
                  0.07842f * hg * hl2 * hl2 + hl2 * hl2 * hl;
  // The terms are fifth powers of widths, hence the fifth root: with hl = 0 the result is hg
  // itself. With both widths zero h is 0 and the ratio below is NaN; the caller drops that
  // reflection by testing h.
  h = std::pow(s, 0.2f);
  const float q = hl / h;
  // A ratio of 0.5 gives 0.6830 - 0.1193 + 0.0139 = 0.5776, and a pure Lorentzian (ratio 1) gives
  // 1. The floor keeps the mixing above zero for a pure Gaussian.
  eta = std::max(q * (1.36603f - 0.47719f * q + 0.11116f * q * q), 1.0e-6f);
}

// The information text an atom record is made with says nothing of the atom: the listing leaves it out.
void clear_placeholder_information(AT::Atom_Record& a) {
  // Taken from a default record once, at the first call, so the comparison follows whatever text
  // the record type starts with.
  static const auto placeholder = AT::Atom_Record{}.Information;
  if (a.Information.view() == placeholder.view()) a.Information = "";
}

// Wide enough for the largest single with every decimal spaced_real tries.
std::string fixed_text(float x, int decimals) {
  return vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(f100." + std::to_string(decimals) + ")", x)));
}

bool reads_back(const std::string& t, float x) {
  // The whole text must be consumed, so a stray character counts as a failure. NaN compares
  // unequal to itself and therefore does not read back.
  float y = 0.0f;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), y);
  return ec == std::errc() && end == t.data() + t.size() && y == x;
}

// The decimals of the shortest fixed form that reads back as x.
int shortest_decimals(float x) {
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that restore x: 0.1f becomes "0.1" and
  // yields 1, 1.5e-7f becomes "0.00000015" and yields 8. A whole number has no point and yields 0.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (ec != std::errc()) return 0;
  const std::string_view t(buf, static_cast<size_t>(end - buf));
  const size_t point = t.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(t.size() - point - 1);
}

// The shortest exponent form that reads back as x, without a plus sign, which not every reader of numbers takes.
std::string exponent_text(float x) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string t;
  // Turns "1e+20" into "1E20"; the minus sign of a negative exponent stays.
  for (const char* c = buf; ec == std::errc() && c != end; ++c)
    if (*c != '+') t += *c == 'e' ? 'E' : *c;
  return t;
}

// Used for subcell indices, which run from 0 to at most 98 because job_refusal limits each repeat
// to 99, so two digits hold them.
std::string two_digits(int i) { return vx::rt::sformat("(i2.2)", i); }

// Fills sim.reflections from zero up to the job's sinthlmax. On success message is left as it
// came, and the callers take an empty message for success, so it must be empty on entry.
void build_reflections(Simulation& sim, const CM::Cell_Type& cell, const CS::Space_Group& group, int mult,
                       std::string& message) {
  RU::Init_Err_Refl();
  const int maxn = RU::Max_Reflections(sim.job.sinthlmax, cell.Volume, std::nullopt, mult);
  if (RU::Err_Refl) {
    message = RU::Err_Refl_Mess.trimmed();
    return;
  }
  // The estimate is a volume's: a small sphere can hold more reflections than it says, and a full list would
  // lose them. A list that fills its room is made again with more.
  int room = std::max(maxn, 1);
  // A list that exactly fills its room counts as cut short, since the two cannot be told apart. A
  // full list of 10 is made again with 64, a full list of 100 with 200. Past half the range of int
  // the room can no longer be doubled, and the list is taken as it is.
  for (;;) {
    RU::Sorted_Reflection_List(cell, group, true, 0.0f, sim.job.sinthlmax, "s", room, sim.reflections);
    if (sim.reflections.NRef < room || room > std::numeric_limits<int>::max() / 2) break;
    room = std::max(2 * room, 64);
  }
}

}  // namespace

// The width is a minimum, not a fixed column: 1.56 with width 7 and 4 decimals gives " 1.5600",
// while a longer text extends the line. With `exact`, 0.123456 at 4 decimals first gives "0.1235",
// fails to read back and becomes "0.123456".
std::string spaced_real(float x, int width, int decimals, bool exact) {
  std::string t = fixed_text(x, decimals);
  if (exact && std::isfinite(x)) {
    // More decimals than the smallest subnormal has are never needed.
    if (!reads_back(t, x))
      for (int d = std::max(shortest_decimals(x), decimals + 1); d <= 50; ++d)
        if (reads_back(t = fixed_text(x, d), x)) break;
    // A very large or very small number keeps a job's line within the 80 columns its reader takes.
    if (t.size() > Longest_Fixed_Real) t = exponent_text(x);
  }
  // A negative width acts as zero, which sends the text through the branch that puts one blank in
  // front.
  const int w = std::max(width, 0);
  if (static_cast<int>(t.size()) >= w) return std::string(" ").append(t);
  return vx::rt::adjustr(vx::rt::fit(t, w));
}

// The extra 10 degrees of 2theta take in reflections just past the end of the range, whose tails
// still reach into it. From Thmax = 170 on, the half angle stays at 90 degrees and the limit is
// 1/lambda.
float derived_sinthlmax(const Pattern_Job& j) {
  const float half = std::min((j.Thmax + 10.0f) / 2.0f, 90.0f);
  return MG::sind_sp(half) / j.lambda;
}

// The comparisons are written as negations because NaN fails each of them and is refused as well.
// The order matters: the point count comes last, when the step is known to be positive and the
// range finite.
std::string job_refusal(const Pattern_Job& j, const Supercell_Settings& s) {
  if (!(j.step > 0.0f) || !(j.Thmax > j.Thmin) || !std::isfinite(j.Thmin) || !std::isfinite(j.Thmax))
    return "Problem reading Thmin, Step, Thmax parameters!";
  if (!(j.lambda > 0.0f) || !std::isfinite(j.lambda)) return "Problem reading wavelength value!";
  if (!(j.Ls > 0.0f) || !(j.Gs > 0.0f) || !std::isfinite(j.Ls) || !std::isfinite(j.Gs))
    return "Problem reading Lorentzian/Gaussian size parameter!";
  if (!finite_all({j.U, j.V, j.W, j.X})) return "Problem reading U,V,W,X parameters!";
  if (!std::isfinite(j.bkg)) return "Problem reading background value!";
  // Supercell values count only while the supercell is switched on, so leftover settings cannot
  // block an ordinary job.
  if (s.active) {
    for (int n : {s.N1, s.N2, s.N3})
      if (n < 1 || n > 99) return "Problem reading the SuperCell dimensions!";
    // A zero box is accepted: it gives a supercell with the atoms on their ideal positions.
    if (!(s.D >= 0.0f) || !std::isfinite(s.D)) return "Problem reading Random distortion parameter!";
  }
  if (job_points(j) > Max_Job_Points)
    return "Too many points in the pattern: at most " + std::to_string(Max_Job_Points) + " are calculated!";
  return {};
}

// Lorentzian tails fall off far more slowly than Gaussian ones, so the window widens with the
// mixing: 0.2 gives 25, 0.4 gives 45, 0.6 gives 60 and 0.8 gives 90.
int window_factor(float eta) {
  const long k = std::lround(10.0f * eta);
  if (k < 3) return 25;
  if (k <= 5) return 45;
  if (k <= 7) return 60;
  return 90;
}

void use_fixed_seed(std::optional<std::pair<int, int>> seed) { fixed_seed = seed; }

// Works in stages: the enlarged cell, the full contents of one ideal subcell, the P 1 group, then
// a displaced copy of those contents for each subcell, and last the reflections of the enlarged
// cell. job_atoms is only read. The result is judged by message, which must be empty on entry.
bool generate_random_supercell(Simulation& sim, std::string& message) {
  const vx::rt::V3<float>& len = sim.job_cell.Lengths;
  // Half the box side as a fraction of each subcell edge: D = 0.5 on an edge of 3.9 gives 0.0641,
  // so a coordinate moves by at most that much either way.
  const vx::rt::V3<float> box{sim.supercell.D / (2.0f * len(1)), sim.supercell.D / (2.0f * len(2)), sim.supercell.D / (2.0f * len(3))};
  CM::Set_Cell_Metrics(vx::rt::V3<float>{static_cast<float>(sim.supercell.N1) * len(1), static_cast<float>(sim.supercell.N2) * len(2),
                                         static_cast<float>(sim.supercell.N3) * len(3)},
                       sim.job_cell.Angles, sim.super_cell);
  const int M = std::max(sim.job_group.Multiplicity, 1);
  // One atom of the ideal subcell in subcell fractions, expanded once so that the symmetry work is
  // not repeated for each subcell.
  struct Site {
    vx::rt::V3<float> x;
    vx::rt::Text<4> symbol;
    float biso, occ;
  };
  std::vector<Site> sites;
  sites.reserve(static_cast<size_t>(std::max(sim.job_atoms.Atom_Count, 0)) * static_cast<size_t>(M));
  vx::rt::Mat<float> orbit;
  const int na = std::min(sim.job_atoms.Atom_Count, sim.job_atoms.Atoms.size());
  for (int a = 1; a <= na; ++a) {
    const AT::Atom_Record& at = sim.job_atoms.Atoms(a);
    // The multiplicity puts the default tolerance back: every orbit is built with the expansion's own.
    MG::set_epsg(Expansion_Tolerance);
    int n = 0;
    CS::Equivalent_Positions(at.Position, sim.job_group, n, orbit);
    MG::set_epsg(Expansion_Tolerance);
    const int m = CS::Position_Multiplicity(at.Position, sim.job_group);
    // The job's occupancy stands for the whole orbit, while in P 1 each position is an atom of its
    // own. With M = 48, a site of multiplicity 3 and occupancy 0.0625 gets 0.0625 * 48 / 3 = 1 at
    // each position.
    const float occ = at.Occupancy * static_cast<float>(M) / static_cast<float>(std::max(m, 1));
    // The two counts come from separate calls; the smaller one keeps the reading within the
    // columns that were filled.
    for (int p = 1; p <= std::min(m, n); ++p)
      sites.push_back({vx::rt::V3<float>{orbit(1, p), orbit(2, p), orbit(3, p)}, vx::rt::Text<4>(at.Chemical_Symbol.view()),
                       at.B_Iso, occ});
  }
  MG::set_epsg_default();
  CS::Set_SpaceGroup("P 1", sim.group_p1);
  // Multiplied as long long because an int can overflow: 99 * 99 * 99 subcells of 2500 sites are
  // 2425747500 atoms, more than an int holds. Such a count is treated as a failed allocation
  // without trying it.
  const long long count = static_cast<long long>(sim.supercell.N1) * sim.supercell.N2 * sim.supercell.N3 *
                          static_cast<long long>(sites.size());
  int error = 0;
  if (count > std::numeric_limits<int>::max()) error = -1;
  else AT::Allocate_Atom_List(static_cast<int>(count), sim.work_atoms, error);
  if (error != 0) {
    AT::Release_Atom_List(sim.work_atoms);
    message = "Error allocating the atom list";
    return false;
  }
  // Seeded once per supercell, before the first draw. Seeding inside the loops could give many
  // atoms the same displacement.
  if (fixed_seed) vx::rt::random_seed_put(fixed_seed->first, fixed_seed->second);
  else vx::rt::random_seed_clock();
  int k_atom = 0;
  for (int i = 0; i < sim.supercell.N1; ++i)
    for (int j = 0; j < sim.supercell.N2; ++j)
      for (int k = 0; k < sim.supercell.N3; ++k)
        for (const Site& e : sites) {
          // The draws are taken in the order subcell, site, then x, y, z. With a fixed seed,
          // another loop order or an added draw would change the atoms' positions.
          float u1 = 0.0f, u2 = 0.0f, u3 = 0.0f;
          vx::rt::random_number(u1);
          vx::rt::random_number(u2);
          vx::rt::random_number(u3);
          const float dx = (2.0f * u1 - 1.0f) * box(1);
          const float dy = (2.0f * u2 - 1.0f) * box(2);
          const float dz = (2.0f * u3 - 1.0f) * box(3);
          AT::Atom_Record& at = sim.work_atoms.Atoms(++k_atom);
          std::string symbol;
          for (char c : e.symbol.view())
            if (c != ' ') symbol += c;
          // The label tells the subcell: Sr in subcell 0, 1, 2 becomes "Sr_000102".
          at.Label = symbol + "_" + two_digits(i) + two_digits(j) + two_digits(k);
          at.Chemical_Symbol = e.symbol.view();
          at.Scattering_Symbol = e.symbol.view();
          // From subcell to supercell fractions: with N1 = 2, i = 1, x = 0.5 and dx = 0.05 the
          // result is 1.55 / 2 = 0.775. A displacement may carry an atom slightly outside 0 to 1;
          // it is not folded back, and a lattice translation does not alter a structure factor.
          at.Position = vx::rt::V3<float>{(static_cast<float>(i) + dx + e.x(1)) / static_cast<float>(sim.supercell.N1),
                                          (static_cast<float>(j) + dy + e.x(2)) / static_cast<float>(sim.supercell.N2),
                                          (static_cast<float>(k) + dz + e.x(3)) / static_cast<float>(sim.supercell.N3)};
          at.Occupancy = e.occ;
          at.B_Iso = e.biso;
          at.Multiplicity = 1;  // every site of P 1 is a general one
          clear_placeholder_information(at);
        }
  sim.work_atoms.Atom_Count = k_atom;
  build_reflections(sim, sim.super_cell, sim.group_p1, 1, message);
  MG::set_epsg_default();
  return message.empty();
}

// Starts from an empty pattern and adds one peak after another to y. A failed allocation is told
// only through DP::pattern_error, so the caller must reset that flag before and test it after. The
// background is not included.
void compute_pattern_profile(const Pattern_Job& j, const RU::Reflection_List& refl, DP::Diffraction_Pattern& pat) {
  pat = DP::Diffraction_Pattern{};
  // The conversion to int relies on job_refusal having limited the count to Max_Job_Points; a
  // direct caller must see to that itself.
  const int n = static_cast<int>((j.Thmax - j.Thmin) / j.step + 1.02f);
  DP::Allocate_Pattern(pat, n);
  if (DP::pattern_error) return;
  std::string title = vx::rt::trim(vx::rt::adjustl(j.title.view()));
  title.append(" ").append(" => lambda,Ls,Gs: ").append(spaced_real(j.lambda, 7, 4));
  title.append(spaced_real(j.Ls, 7, 1)).append(spaced_real(j.Gs, 7, 1));
  pat.title = title;
  pat.scat_var = "2-Theta";
  pat.instrument = "Calculated Pattern";
  pat.xmin = j.Thmin;
  pat.xmax = j.Thmax;
  pat.ymin = 0.0f;
  pat.ymax = 0.0f;
  pat.monitor = 0.0f;
  pat.step = j.step;
  pat.tsample = 300.0f;
  pat.tsetting = 300.0f;
  pat.npts = n;
  pat.constant_step = true;
  pat.x_conversion = {j.lambda, j.lambda, 0.0f, 0.0f};
  // Computed from the index rather than by adding the step repeatedly, so rounding errors do not
  // pile up along the pattern.
  for (int i = 1; i <= n; ++i) pat.x(i) = j.Thmin + static_cast<float>(i - 1) * j.step;
  const int nref = std::min(refl.NRef, refl.Ref.size());
  for (int r = 1; r <= nref; ++r) {
    const RU::Reflection_Record& h = refl.Ref(r);
    // Bragg's law, with S = sin(theta)/lambda: S = 0.3205 at 1.56 angstrom gives sin(theta) = 0.5,
    // hence theta = 30 and a peak at 60 degrees.
    const float sin_t = h.S * j.lambda;
    const float theta = MG::asind_sp(sin_t);
    const float tth = 2.0f * theta;
    // The absolute value keeps the root real when sin_t rounds to slightly more than 1.
    const float cos2 = std::fabs(1.0f - sin_t * sin_t);
    const float cos_t = std::sqrt(cos2);
    // Both cases would divide by zero or nearly so further down, in the tangent, the size widths
    // and the intensity.
    if (cos_t < Min_Cos_Theta || !(sin_t > 0.0f)) continue;
    const float tan_t = sin_t / cos_t;
    // Size broadening is lambda/size, turned into degrees because the pattern's axis is in
    // degrees: 1.56 * 57.296 / 4900 = 0.0182. The division by cos(theta) follows below, squared
    // for the Gaussian part.
    const float gsize = static_cast<float>(static_cast<double>(j.lambda) * Deg_Per_Rad / static_cast<double>(j.Gs));
    const float lsize = static_cast<float>(static_cast<double>(j.lambda) * Deg_Per_Rad / static_cast<double>(j.Ls));
    // Width coefficients that make the Gaussian variance negative leave the Gaussian part out.
    const float hg2 = j.U * tan_t * tan_t + j.V * tan_t + j.W + gsize * gsize / cos2;
    const float hg = std::sqrt(std::max(hg2, 0.0f));
    // For the default job at theta = 45 the Gaussian width is sqrt(0.02 - 0.02 + 0.12 + 0.0007) =
    // 0.347 and the Lorentzian one 0.0015 + 0.0182 / 0.7071 = 0.027 degrees.
    const float hl = j.X * tan_t + lsize / cos_t;
    float hw = 0.0f, eta = 0.0f;
    tch(hg, hl, hw, eta);
    // Multiplicity, scale and squared modulus times the Lorentz factor 1 / (2 cos sin^2), which is
    // 2.31 at theta = 30. The scale must be set before the call: with its initial zero every peak
    // vanishes.
    const float ih = static_cast<float>(h.Mult) * j.scalef * h.Fc * h.Fc * 0.5f / (cos_t * sin_t * sin_t);
    // The negated test also catches a NaN width. Let through, one such reflection could spoil the
    // sums of many points.
    if (!(hw > 0.0f) || !std::isfinite(hw) || !std::isfinite(eta) || !std::isfinite(ih)) continue;
    const float f = static_cast<float>(window_factor(eta));
    // The window is clamped to the pattern, so a peak centred outside the range still adds the
    // part of its tail that reaches inside.
    const int i1 = std::max(MG::locate_r(pat.x, n, tth - f * hw), 1);
    const int i2 = std::min(MG::locate_r(pat.x, n, tth + f * hw), n);
    // Beyond |x| = xg the Gaussian term is below the smallest normal single (its exponent past -87): there the
    // pseudo-Voigt is its Lorentzian share alone, which is all of the window's wide tails and needs no exponential.
    const float cl = 4.0f / (hw * hw);
    const float lnorm = eta * (ORVL_Peak_Shapes::Lorentz_Norm_F / hw);
    // This comes to about 5.6 total widths, well inside even the narrowest window of 25.
    const float xg = std::sqrt(Gauss_Underflow / ORVL_Peak_Shapes::Four_Ln2_F) * hw;
    // Shifted by one so that x[1] and y[1] are the first point, matching the 1-based i1 and i2.
    const float* x = &pat.x(1) - 1;
    float* y = &pat.y(1) - 1;
    auto tail = [&](int from, int to) {
      for (int i = from; i <= to; ++i) {
        const float d = x[i] - tth;
        y[i] += ih * (lnorm / (1.0f + cl * d * d));
      }
    };
    // c1 to c2 becomes the core that needs the full pseudo-Voigt. The two tails and the core
    // together cover i1 to i2 once, even when no point lies in the core or the window is empty:
    // the loops concerned then do not run.
    int c1 = i1, c2 = i2;
    while (c1 <= i2 && x[c1] - tth < -xg) ++c1;
    while (c2 >= c1 && x[c2] - tth > xg) --c2;
    tail(i1, c1 - 1);
    const ORVL_Peak_Shapes::Pv_Terms pv(hw, eta);
    for (int i = c1; i <= c2; ++i) y[i] += ih * pv(x[i] - tth);
    tail(c2 + 1, i2);
  }
}

// A title line, then start, step and end, then the intensities eight to a line: 2781 points make
// 347 full lines and one of five values.
std::vector<std::string> pattern_file_lines(const Pattern_Job& j, const DP::Diffraction_Pattern& pat) {
  std::vector<std::string> lines;
  lines.push_back(pat.title.trimmed() + "!");
  lines.push_back(vx::rt::sformat("(3f10.4)", j.Thmin, j.step, j.Thmax));
  const int n = std::min(pat.npts, pat.y.size());
  std::vector<float> v(static_cast<size_t>(std::max(n, 0)));
  // The background goes into a copy, so the pattern kept in the session stays without it and these
  // lines can be made again without adding it twice.
  for (int i = 1; i <= n; ++i) v[static_cast<size_t>(i - 1)] = pat.y(i) + j.bkg;
  for (size_t first = 0; first < v.size(); first += 8) {
    const size_t last = std::min(first + 8, v.size());
    std::string line;
    line.reserve(128);
    for (size_t i = first; i < last; ++i) line += vx::rt::sformat("(f16.4)", v[i]);
    lines.push_back(line);
  }
  return lines;
}

void write_powder_listing(const Simulation& sim, int unit) {
  auto line = [unit](std::string_view s) { vx::rt::write_line(unit, s); };
  const std::string stars = "    ***********************************************************************";
  const std::string credit = "Vardex Viduv suite: diffsim";
  // The star row without its indent of 4, used to centre the credit below. The credit must be
  // shorter than the row, because the subtraction is unsigned.
  const size_t inner = stars.size() - 4;
  line("");
  line("");
  line("              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
  line("                     ---- Version 0.1 April-2009----");
  line(stars);
  line("    * Calculates powder diffraction patterns from a *.QVL or a *.CIF file *");
  line(stars);
  line(std::string(4 + (inner - credit.size()) / 2, ' ') + credit);
  line("");
  CM::Write_Crystal_Cell(sim.job_cell, unit);
  CS::Write_Space_Group_Info(sim.job_group, unit);
  if (sim.supercell.active) {
    line("");
    line(" -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    line(" -- The Effective Space Group after atom ramdomization is 'P 1' ");
    line(vx::rt::sformat("(a,f8.4)", " -- Box side for atom generation in angstroms: ", sim.supercell.D));
    line(vx::rt::sformat("(a,i3,a,i3,a,i3)", "    SuperCell : ", sim.supercell.N1, " x ", sim.supercell.N2, " x ", sim.supercell.N3));
    // Repeats the half box of generate_random_supercell, since the generator does not keep it; a
    // change of the formula there has to be made here too.
    const vx::rt::V3<float>& len = sim.job_cell.Lengths;
    line(vx::rt::sformat("(a,3f9.5)", "    Fractional (Subcell) Box Values for atom generation: ",
                         sim.supercell.D / (2.0f * len(1)), sim.supercell.D / (2.0f * len(2)), sim.supercell.D / (2.0f * len(3))));
    CM::Write_Crystal_Cell(sim.super_cell, unit);
    line("");
    line("    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  // Lists the atoms that entered the structure factors: with a supercell the displaced ones, in
  // fractions of the large cell.
  AT::Write_Atom_List(sim.work_atoms, std::nullopt, unit);
  line(" ");
  line(" ");
  line("");
  line(sim.job.radiation == 1 ? " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"
                          : " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
  line(vx::rt::sformat("(a,4f10.5)", " => Resolution parameters UVWX: ", sim.job.U, sim.job.V, sim.job.W, sim.job.X));
  line(vx::rt::sformat("(a,f10.5)", " => Lambda: ", sim.job.lambda));
  line(vx::rt::sformat("(a,f10.5,a)", " => Background level: ", sim.job.bkg, " counts"));
  line(vx::rt::sformat("(a,2f10.2)", " => Lorentzian and Gaussian sizes: ", sim.job.Ls, sim.job.Gs));
  line(vx::rt::sformat("(a,3f10.5)", " => 2Theta range and step: ", sim.job.Thmin, sim.job.step, sim.job.Thmax));
  line(vx::rt::sformat("(a,f10.5)", " => Maximum sin(Theta)/Lambda (for generating reflections): ", sim.job.sinthlmax));
  if (sim.save_reflection_list) SF::Write_Structure_Factors(unit, sim.reflections, sim.job.radiation == 1 ? "NUC" : "XRA");
}

// Each stage leaves its result in sim for the next: atoms, reflections, structure factors, scale,
// profile, then the files. The first failure ends the run through fail, with the earlier results
// of this run still in sim. A successful run does not touch program_state.
void calculate_powder_pattern(Simulation& sim) {
  sim.error_message.clear();
  const std::string refusal = job_refusal(sim.job, sim.supercell);
  if (!refusal.empty()) return fail(sim, refusal);
  std::string message;
  const CS::Space_Group* group = &sim.job_group;
  if (!sim.supercell.active) {
    int error = 0;
    const int na = std::min(std::max(sim.job_atoms.Atom_Count, 0), sim.job_atoms.Atoms.size());
    AT::Allocate_Atom_List(na, sim.work_atoms, error);
    if (error != 0) return fail(sim, "Error allocating the atom list");
    for (int i = 1; i <= na; ++i) {
      AT::Atom_Record& a = sim.work_atoms.Atoms(i);
      // The record is copied, so the multiplicity and the text changed below do not reach the
      // job's own atoms.
      a = sim.job_atoms.Atoms(i);
      // Atoms typed into the dialog have no site multiplicity yet; the listing shows it.
      a.Multiplicity = CS::Position_Multiplicity(a.Position, sim.job_group);
      clear_placeholder_information(a);
    }
    build_reflections(sim, sim.job_cell, sim.job_group, 2 * sim.job_group.Reduced_Operator_Count, message);
  } else {
    // The returned flag is not needed: the message says the same and is tested after both
    // branches.
    generate_random_supercell(sim, message);
    MG::set_epsg_default();
    // Displaced atoms no longer obey the job's symmetry, so the structure factors must be summed
    // in P 1.
    group = &sim.group_p1;
  }
  if (!message.empty()) return fail(sim, message);
  // The error flag belongs to the library and outlives a run; without the reset an old error would
  // stop this one. The scattering tables must then be set up before the first reflection.
  SF::Reset_SF_Error();
  if (sim.job.radiation == 1) SF::Init_SF_Single(sim.work_atoms, "NUC");
  else SF::Init_SF_Single(sim.work_atoms, "XRA", sim.job.lambda);
  if (SF::SF_Error) return fail(sim, SF::SF_Error_Message.trimmed());
  const std::string_view rad = sim.job.radiation == 1 ? "N" : "X";
  for (int r = 1; r <= sim.reflections.NRef; ++r) {
    RU::Reflection_Record& h = sim.reflections.Ref(r);
    float f2 = 0.0f;
    std::complex<float> fc{};
    SF::Structure_Factor_Hkl("P", rad, h.H, h.S * h.S, sim.work_atoms, *group, f2, nullptr, &fc);
    // The modulus is the one result of this loop that the profile uses. The floor at zero keeps
    // the root from giving NaN should the square come out slightly negative.
    h.Fc = std::sqrt(std::max(f2, 0.0f));
    h.A = fc.real();
    h.B = fc.imag();
    h.Phase = MG::atan2d_sp(h.B, h.A);
  }
  // Tested once after the loop, so an error at one reflection does not stop the others from being
  // computed but still ends the run before the profile.
  if (SF::SF_Error) return fail(sim, SF::SF_Error_Message.trimmed());
  // Must precede the profile, which multiplies each intensity by it. With a supercell the
  // structure factors sum over all its atoms, so the volume has to be that of the large cell.
  sim.job.scalef = 1.0f / (sim.supercell.active ? sim.super_cell.Volume : sim.job_cell.Volume);
  DP::reset_err_pattern();
  compute_pattern_profile(sim.job, sim.reflections, sim.pattern);
  if (DP::pattern_error) return fail(sim, DP::pattern_error_text.trimmed());
  const std::string data_file = sim.names.output_data_file.trimmed();
  const std::string listing = sim.names.job_name.trimmed() + ".powder";
  vx::rt::IoStatus st = Staged_Output::Write_Lines(data_file, pattern_file_lines(sim.job, sim.pattern));
  if (!st.ok()) return fail(sim, "Error writing the file " + data_file);
  const int unit = vx::rt::free_unit();
  st = Staged_Output::Open(unit, listing);
  if (!st.ok()) return fail(sim, "Error writing the file " + listing);
  write_powder_listing(sim, unit);
  // Writing the listing returns no status, so this is the last check before the run counts as
  // done.
  st = Staged_Output::Commit(unit, listing);
  if (!st.ok()) return fail(sim, "Error writing the file " + listing);
}

}  // namespace Diffsim_Calculation
