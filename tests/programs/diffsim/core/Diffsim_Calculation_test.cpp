// The powder-pattern calculation: pattern file and listing, windows, the supercell, structure factors against cctbx, refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/Diffsim_Calculation.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/system.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace fs = std::filesystem;
namespace DC = Diffsim_Calculation;
namespace RU = ORVL_Reflection_Utilities;

// An atom of the asymmetric unit as the job receives it. The values are single precision because
// load copies them straight into the atom records. occ already includes the site's share of the
// general multiplicity: Sr on a site of multiplicity 1 in P m -3 m has 1/48 = 0.0208.
struct Ref_Atom {
  std::string label, symbol;
  float x, y, z, occ, biso;
};
// One position of the fully expanded cell, tied to its parent Ref_Atom by label alone. Its occ is
// on a different scale from Ref_Atom::occ: it is compared with the occupancy after expansion,
// where a fully occupied site has 1.
struct Ref_Site {
  std::string label;
  double x, y, z, occ;
};
// Input and expected results of one crystal. atoms and group feed the calculation; sites and f are
// only compared with what comes out. smax is the sin(theta)/lambda limit to be used whenever the
// reflections are looked up in f.
struct Ref_Structure {
  std::string name, group;
  float cell[6];
  float lambda = 0, smax = 0;
  std::vector<Ref_Atom> atoms;
  std::vector<Ref_Site> sites;
  std::map<std::tuple<std::string, int, int, int>, double> f;  // (radiation, h, k, l) -> |F|
};

// Parses the reference file on the first call and hands out the same map afterwards. The first
// word of a line selects what is read, and lines with other first words are skipped. A structure
// line has to precede its data, since cur is null until then; cur stays valid while more
// structures are added because std::map does not move its elements.
const std::map<std::string, Ref_Structure>& references() {
  static const std::map<std::string, Ref_Structure> m = [] {
    std::map<std::string, Ref_Structure> out;
    std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/diffsim/pattern_reference.txt");
    Ref_Structure* cur = nullptr;
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "structure") {
        std::string name;
        s >> name;
        cur = &out[name];
        cur->name = name;
      } else if (key == "group") {
        // Takes the rest of the line, as symbols such as P m -3 m contain blanks that a plain
        // extraction would stop at.
        std::getline(s >> std::ws, cur->group);
      } else if (key == "cell") {
        for (float& v : cur->cell) s >> v;
      } else if (key == "lambda") {
        s >> cur->lambda;
      } else if (key == "smax") {
        s >> cur->smax;
      } else if (key == "atom") {
        Ref_Atom a;
        s >> a.label >> a.symbol >> a.x >> a.y >> a.z >> a.occ >> a.biso;
        cur->atoms.push_back(a);
      } else if (key == "site") {
        Ref_Site a;
        s >> a.label >> a.x >> a.y >> a.z >> a.occ;
        cur->sites.push_back(a);
      } else if (key == "f") {
        std::string rad;
        int h, k, l;
        double v;
        s >> rad >> h >> k >> l >> v;
        cur->f[{rad, h, k, l}] = v;
      }
    }
    return out;
  }();
  return m;
}

// Returns the bytes unchanged, and an empty string when the file cannot be opened. Tests that care
// whether a file exists therefore ask fs::exists separately.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file that cannot be opened gives an empty vector, so callers check the number of lines before
// they index into it or use at().
std::vector<std::string> file_lines(const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(name);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The session the cases share, owned here as the window owns it.
DC::Simulation sim;

// Runs a test in an empty folder of its own. The calculation writes to relative file names, so
// changing the current directory is what keeps its output apart; the process id and test name in
// the folder name prevent clashes between tests run in parallel. The current directory and sim are
// shared by the whole process, so both are set up anew for each test.
class Diffsim : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::path(vx::rt::temp_folder()) / ("vx_diffsim_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    reset_job();
  }
  // Puts sim back to a valid SrTiO3 job with known file names. It is separate from SetUp so that a
  // test looping over cases can start each case from the same state without changing folders.
  static void reset_job() {
    sim = DC::Simulation{};
    sim.job = DC::Pattern_Job{};
    sim.supercell = DC::Supercell_Settings{};
    sim.save_reflection_list = false;
    sim.program_state = 0;
    sim.names.job_name = "srtio3";
    sim.names.output_data_file = "srtio3_dfsm.dat";
    // The fixed seed is not part of sim, so assigning a new Simulation does not clear it. Without
    // this call a seed set by one test would carry over into the next.
    DC::use_fixed_seed(std::nullopt);
    load("SrTiO3");
  }
  void TearDown() override {
    DC::use_fixed_seed(std::nullopt);
    // The test folder has to stop being the current directory before it is removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // The job's structure from the reference file.
  static void load(const std::string& name) {
    const Ref_Structure& r = references().at(name);
    ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{r.cell[0], r.cell[1], r.cell[2]},
                                        vx::rt::V3<float>{r.cell[3], r.cell[4], r.cell[5]}, sim.job_cell);
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup(r.group, sim.job_group);
    // Allocating gives fresh records, so whatever is not filled in below keeps the allocation's
    // defaults, the multiplicity and the information text among them. Atom lists count from 1, the
    // reference vector from 0.
    ORVL_Atoms::Allocate_Atom_List(static_cast<int>(r.atoms.size()), sim.job_atoms);
    for (size_t i = 0; i < r.atoms.size(); ++i) {
      ORVL_Atoms::Atom_Record& a = sim.job_atoms.Atoms(static_cast<int>(i) + 1);
      a.Label = r.atoms[i].label;
      a.Chemical_Symbol = r.atoms[i].symbol;
      a.Scattering_Symbol = r.atoms[i].symbol;
      a.Position = vx::rt::V3<float>{r.atoms[i].x, r.atoms[i].y, r.atoms[i].z};
      a.Occupancy = r.atoms[i].occ;
      a.B_Iso = r.atoms[i].biso;
    }
  }
  // Sets the angles and derives the reflection limit from them, which overwrites any earlier
  // sinthlmax; a test that needs its own limit sets it after this call. The limit reaches beyond
  // Thmax: with lambda 1.56 and Thmax 40 the listing shows 0.27091, which is sin(25)/1.56 and so
  // belongs to 2theta = 50.
  static void range(float tmin, float step, float tmax) {
    sim.job.Thmin = tmin;
    sim.job.step = step;
    sim.job.Thmax = tmax;
    sim.job.sinthlmax = DC::derived_sinthlmax(sim.job);
  }
  fs::path old_, dir_;
};

TEST_F(Diffsim, PatternFileHoldsTitleRangeAndEightValuesPerLine) {
  range(10.0f, 0.5f, 20.0f);
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0) << sim.error_message;
  // (20 - 10) / 0.5 + 1 = 21 points, both ends included. In the file they fill lines of 8, 8 and 5
  // values after the two header lines.
  ASSERT_EQ(sim.pattern.npts, 21);
  for (int i = 1; i <= 21; ++i) EXPECT_FLOAT_EQ(sim.pattern.x(i), 10.0f + 0.5f * static_cast<float>(i - 1));
  const std::vector<std::string> lines = file_lines("srtio3_dfsm.dat");
  ASSERT_EQ(lines.size(), 2u + 3u);
  EXPECT_EQ(lines[0], "Default Powder Pattern (neutrons)  => lambda,Ls,Gs:  1.5600 4900.0 4900.0!");
  EXPECT_EQ(lines[1], "   10.0000    0.5000   20.0000");
  EXPECT_EQ(lines[2].size(), 8u * 16u);
  EXPECT_EQ(lines[3].size(), 8u * 16u);
  EXPECT_EQ(lines[4].size(), 5u * 16u);
  for (int i = 1; i <= 21; ++i) {
    const std::string& l = lines[2 + static_cast<size_t>((i - 1) / 8)];
    const double v = std::stod(l.substr(static_cast<size_t>((i - 1) % 8) * 16, 16));
    // The file holds the profile plus the background of 20, while sim.pattern.y holds the profile
    // alone. Four printed decimals allow a rounding error of 5e-5; the relative term covers single
    // precision in large values.
    EXPECT_NEAR(v, sim.pattern.y(i) + 20.0f, 6e-5 + 1e-7 * v) << i;
  }
  // The (100) reflection at 23.1 degrees lies beyond the range: only its tail reaches the points.
  EXPECT_GT(sim.pattern.y(21), sim.pattern.y(1));
  EXPECT_EQ(lines[0].find("(neutrons)  => lambda"), 23u);
}

TEST_F(Diffsim, PatternTitleKeepsItsNumbersApartWhateverTheirSize) {
  struct Case {
    float lambda, ls, gs;
    const char* tail;
  };
  const Case cases[] = {
      {1.5406f, 10000.0f, 90000.0f, " => lambda,Ls,Gs:  1.5406 10000.0 90000.0!"},
      {123.4567f, 4900.0f, 12345678.0f, " => lambda,Ls,Gs:  123.4567 4900.0 12345678.0!"},
  };
  range(10.0f, 0.5f, 20.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    sim.job.lambda = c.lambda;
    sim.job.Ls = c.ls;
    sim.job.Gs = c.gs;
    // Set after range, which derived a limit from the wavelength of that moment. 0.05 lies below
    // the first reflection of the cell, so only the title's formatting is at stake whatever the
    // wavelength.
    sim.job.sinthlmax = 0.05f;
    DC::calculate_powder_pattern(sim);
    ASSERT_EQ(sim.program_state, 0) << sim.error_message;
    EXPECT_EQ(file_lines("srtio3_dfsm.dat").at(0), std::string("Default Powder Pattern (neutrons) ") + c.tail);
  }
}

// An empty reflection list is a valid job and not an error: the state stays 0 and the file is
// written in full, with the background at each point.
TEST_F(Diffsim, JobWithoutReflectionsGivesTheBackgroundAlone) {
  range(10.0f, 0.5f, 20.0f);
  sim.job.sinthlmax = 0.05f;  // below the first reflection, sin(theta)/lambda = 0.128
  sim.job.bkg = 37.5f;
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0);
  EXPECT_EQ(sim.reflections.NRef, 0);
  const std::vector<std::string> lines = file_lines("srtio3_dfsm.dat");
  ASSERT_EQ(lines.size(), 5u);
  // Comparing text and not numbers also pins the width of 16 and the four decimals that other
  // tests rely on when they cut the lines up.
  for (size_t l = 2; l < lines.size(); ++l)
    for (size_t c = 0; c < lines[l].size(); c += 16) EXPECT_EQ(lines[l].substr(c, 16), "         37.5000");
}

// The factor is the number of peak widths over which a profile is calculated on either side. eta
// is rounded to one decimal with halves going up, so the pairs sit on both sides of the steps:
// 0.24 becomes 0.2 and gives 25, 0.25 becomes 0.3 and gives 45.
TEST(Diffsim_Profile, WindowFactorsFollowTheNearestTenthOfEta) {
  const std::vector<std::pair<float, int>> cases = {{0.0f, 25}, {0.24f, 25}, {0.25f, 45}, {0.54f, 45},
                                                    {0.55f, 60}, {0.74f, 60}, {0.75f, 90}, {1.0f, 90}};
  for (const auto& [eta, f] : cases) EXPECT_EQ(DC::window_factor(eta), f) << eta;
}

TEST(Diffsim_Profile, PeaksOutsideTheRangeReachTheEndsAndBackScatteringGivesNothing) {
  DC::Pattern_Job j;
  j.Thmin = 10.0f;
  j.step = 0.05f;
  j.Thmax = 20.0f;
  j.scalef = 1.0f;
  RU::Reflection_List refl;
  // One peak just below the range, one just above it, and one close to back scattering. At 179.95
  // tan(theta) is about 2292, and the width formula with the default parameters gives a peak over
  // 300 degrees wide, which would spread across the whole range if it were not left out.
  const std::vector<float> tth = {9.8f, 20.2f, 179.95f};
  RU::Allocate_Reflection_List(refl, static_cast<int>(tth.size()));
  refl.NRef = static_cast<int>(tth.size());
  for (size_t i = 0; i < tth.size(); ++i) {
    RU::Reflection_Record& r = refl.Ref(static_cast<int>(i) + 1);
    r.Mult = 1;
    r.Fc = 1.0f;
    // The profile takes its angle from S = sin(theta)/lambda, so the wanted 2theta is turned into
    // S with the job's own wavelength.
    r.S = orvl_math_general::sind_sp(0.5f * tth[i]) / j.lambda;
  }
  ORVL_Diffraction_Patterns::Diffraction_Pattern pat;
  // Calculates a pattern from the k-th reflection alone, so a nonzero point can be traced to one
  // peak. pat is reused on purpose: the zeros expected after the second and third call hold only
  // if each call clears the previous profile.
  auto one = [&](int k) {
    RU::Reflection_List r1;
    RU::Allocate_Reflection_List(r1, 1);
    r1.NRef = 1;
    r1.Ref(1) = refl.Ref(k);
    DC::compute_pattern_profile(j, r1, pat);
  };
  one(1);
  const int n = pat.npts;
  // (20 - 10) / 0.05 + 1 = 201 points.
  ASSERT_EQ(n, 201);
  EXPECT_GT(pat.y(1), pat.y(2));
  EXPECT_GT(pat.y(1), 0.0f);
  EXPECT_EQ(pat.y(n), 0.0f);  // beyond the window of 25 widths
  one(2);
  EXPECT_GT(pat.y(n), pat.y(n - 1));
  EXPECT_EQ(pat.y(1), 0.0f);
  one(3);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(pat.y(i), 0.0f);
  EXPECT_EQ(pat.title.trimmed(), "Default Powder Pattern (neutrons)  => lambda,Ls,Gs:  1.5600 4900.0 4900.0");
  EXPECT_EQ(pat.scat_var.trimmed(), "2-Theta");
  EXPECT_EQ(pat.instrument.str(), "Calculated Pattern  ");
  EXPECT_TRUE(pat.constant_step);
  EXPECT_FLOAT_EQ(pat.tsample, 300.0f);
  EXPECT_FLOAT_EQ(pat.x_conversion(1), 1.56f);
  EXPECT_FLOAT_EQ(pat.x_conversion(2), 1.56f);
  // A blank title leaves the text from column 2.
  j.title = "";
  // Here the three reflections go in together, which shows that the one near 180 degrees does not
  // bring an infinity or a NaN into the sum either.
  DC::compute_pattern_profile(j, refl, pat);
  EXPECT_EQ(pat.title.str().substr(0, 5), "  => ");
  for (int i = 1; i <= n; ++i) EXPECT_TRUE(std::isfinite(pat.y(i)));
}

// One reflection's profile from the formulas in double precision: widths, Thompson-Cox-Hastings mixing, the
// integrated intensity with its Lorentz factor, the window, and the unit-area pseudo-Voigt at every point.
TEST(Diffsim_Profile, OneReflectionFollowsTheWidthIntensityAndShapeFormulas) {
  const double pi = 3.14159265358979323846, r2d = 180.0 / pi;
  DC::Pattern_Job j;
  j.Thmin = 20.0f;
  j.step = 0.01f;
  j.Thmax = 80.0f;
  j.scalef = 0.01f;
  // Widths and sizes are chosen so that the Gaussian and Lorentzian parts both count. For the peak
  // at 35 degrees hg is about 0.243 and hl 0.375, which gives h = 0.500 and eta = 0.80, hence a
  // window factor of 90 and a reach of 45 degrees on either side.
  j.U = 0.3f;
  j.V = -0.1f;
  j.W = 0.05f;
  j.X = 0.2f;
  j.Ls = 300.0f;
  j.Gs = 900.0f;
  for (const float tth : {35.0f, 62.5f}) {
    RU::Reflection_List refl;
    RU::Allocate_Reflection_List(refl, 1);
    refl.NRef = 1;
    refl.Ref(1).Mult = 6;
    refl.Ref(1).Fc = 3.0f;
    refl.Ref(1).S = orvl_math_general::sind_sp(0.5f * tth) / j.lambda;
    ORVL_Diffraction_Patterns::Diffraction_Pattern pat;
    DC::compute_pattern_profile(j, refl, pat);
    const double U = j.U, V = j.V, W = j.W, X = j.X, lam = j.lambda, Ls = j.Ls, Gs = j.Gs, step = j.step;
    // Theta is recovered from the stored single-precision S and not from tth, so the expected peak
    // position carries the same rounding as the one under test.
    const double st = static_cast<double>(refl.Ref(1).S) * lam, ct = std::sqrt(1.0 - st * st), tt = st / ct;
    const double t2 = 2.0 * std::asin(st) * r2d;
    // hg and hl are the full widths at half maximum of the two parts in degrees of 2theta. The
    // size terms lam * r2d / Gs and lam * r2d / Ls grow with 1/cos(theta); the Gaussian one is
    // added as a square, the Lorentzian one linearly.
    const double hg = std::sqrt(U * tt * tt + V * tt + W + std::pow(lam * r2d / Gs, 2) / (ct * ct));
    const double hl = X * tt + lam * r2d / Ls / ct;
    const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                  4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                              0.2);
    const double q = hl / h, eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    // Multiplicity 6, scale 0.01 and Fc squared = 9, times the Lorentz factor 0.5 / (cos(theta)
    // sin²(theta)). There is no polarisation term, as the default radiation is neutrons.
    const double ih = 6 * 0.01 * 9.0 * 0.5 / (ct * st * st);
    const double f = eta < 0.25 ? 25 : eta < 0.55 ? 45 : eta < 0.75 ? 60 : 90;
    // Keeps the parameters honest: with a smaller eta the peak would be nearly Gaussian and the
    // Lorentzian part hardly tested.
    ASSERT_GT(eta, 0.25);
    double top = 0.0;
    for (int i = 1; i <= pat.npts; ++i) {
      const double x = static_cast<double>(pat.x(i)) - t2;
      // The window is widened by one step, so a point just past f * h may still carry intensity.
      const double want = std::abs(x) > f * h + step
                              ? 0.0
                              : ih * ((1 - eta) * 2 * std::sqrt(std::log(2.0) / pi) / h * std::exp(-4 * std::log(2.0) * x * x / (h * h)) +
                                      eta * 2 / (pi * h) / (1 + 4 * x * x / (h * h)));
      top = std::max(top, want);
      // Points within two steps of the window's edge are not compared, because rounding decides
      // there whether a point falls inside or is zero. Elsewhere the tolerance is relative, with a
      // small floor taken from the largest value met so far.
      if (std::abs(std::abs(x) - f * h) > 2 * step) {
        EXPECT_NEAR(pat.y(i), want, 2e-5 * want + 1e-7 * top) << tth << " " << pat.x(i);
      }
    }
    EXPECT_GT(top, 0.0);
  }
}

TEST_F(Diffsim, StructureFactorsEqualCctbx) {
  for (const std::string name : {"SrTiO3", "P21c8"}) {
    const Ref_Structure& r = references().at(name);
    // Radiation 1 is neutrons and 0 is X-rays; they correspond to the tags NUC and XRA in the
    // reference file.
    for (int rad : {1, 0}) {
      load(name);
      sim.job.radiation = rad;
      sim.job.lambda = r.lambda;
      range(5.0f, 0.1f, 60.0f);
      // Replaces the limit that range has just derived by the one of the reference, so that the
      // generated reflections stay within those listed there.
      sim.job.sinthlmax = r.smax;
      DC::calculate_powder_pattern(sim);
      ASSERT_EQ(sim.program_state, 0) << sim.error_message;
      ASSERT_GT(sim.reflections.NRef, 10);
      const std::string tag = rad == 1 ? "NUC" : "XRA";
      double fmax = 0.0;
      // The strongest |F| of this radiation sets the absolute part of the tolerance. A purely
      // relative one would be too strict for reflections that nearly cancel.
      for (const auto& [k, v] : r.f)
        if (std::get<0>(k) == tag) fmax = std::max(fmax, v);
      for (int i = 1; i <= sim.reflections.NRef; ++i) {
        const RU::Reflection_Record& h = sim.reflections.Ref(i);
        auto it = r.f.find({tag, h.H(1), h.H(2), h.H(3)});
        // The generator and the reference may choose opposite members of the pair hkl and -h-k-l
        // as representative, and |F| is taken as equal for both.
        if (it == r.f.end()) it = r.f.find({tag, -h.H(1), -h.H(2), -h.H(3)});
        ASSERT_NE(it, r.f.end()) << name << " " << h.H(1) << " " << h.H(2) << " " << h.H(3);
        EXPECT_NEAR(h.Fc, it->second, 1e-4 * it->second + 1e-6 * fmax)
            << name << " " << tag << " " << h.H(1) << " " << h.H(2) << " " << h.H(3);
        // Fc has to be the modulus of the parts A and B stored in the same record.
        EXPECT_NEAR(std::hypot(h.A, h.B), h.Fc, 1e-5f * h.Fc + 1e-6f);
      }
    }
  }
}

// The relative integrated intensities of the neutron pattern's peaks, read back from the pattern file less its
// background, against ObjCryst's pattern of the same crystal (Lorentz factor alike, no polarisation for neutrons).
TEST_F(Diffsim, NeutronPeakIntensitiesEqualObjCryst) {
  sim.job.lambda = 1.56f;
  sim.job.U = 0.0f;
  sim.job.V = 0.0f;
  // With U, V and X at 0 and sizes of 1e8, the width is sqrt(0.01) = 0.1 degrees at any angle and
  // practically free of size broadening. Peaks this narrow can be summed between fixed limits
  // without picking up their neighbours.
  sim.job.W = 0.01f;
  sim.job.X = 0.0f;
  sim.job.Ls = 1.0e8f;
  sim.job.Gs = 1.0e8f;
  range(10.0f, 0.01f, 130.0f);
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0) << sim.error_message;
  std::vector<double> y;
  const std::vector<std::string> lines = file_lines("srtio3_dfsm.dat");
  for (size_t l = 2; l < lines.size(); ++l)
    for (size_t c = 0; c + 16 <= lines[l].size(); c += 16) y.push_back(std::stod(lines[l].substr(c, 16)) - 20.0);
  ASSERT_EQ(static_cast<int>(y.size()), sim.pattern.npts);
  struct Peak {
    double low, high, ref, sum = 0.0;
  };
  std::vector<Peak> peaks;
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/diffsim/objcryst_neutron_srtio3.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n;
    double tth;
    Peak p{};
    // n and tth are read only to get past their columns; the integration uses the limits low and
    // high.
    s >> n >> tth >> p.low >> p.high >> p.ref;
    peaks.push_back(p);
  }
  ASSERT_EQ(peaks.size(), 18u);
  double strongest = 0.0;
  for (Peak& p : peaks) {
    for (size_t i = 0; i < y.size(); ++i) {
      // The angle is rebuilt from the index in double precision, which keeps points at a window's
      // limit from shifting through single-precision rounding.
      const double x = 10.0 + 0.01 * static_cast<double>(i);
      if (x >= p.low && x <= p.high) p.sum += y[i];
    }
    strongest = std::max(strongest, p.sum);
  }
  // Dividing by the strongest sum cancels the scale factor and the constant step, so plain sums
  // can stand in for integrals. The reference column is relative to its strongest peak in the same
  // way.
  for (const Peak& p : peaks) EXPECT_NEAR(p.sum / strongest, p.ref, 0.01 * p.ref) << p.low;
}

TEST_F(Diffsim, ExpandedPositionsEqualCctbxOrbitByOrbit) {
  for (const std::string name : {"SrTiO3", "P21c8"}) {
    const Ref_Structure& r = references().at(name);
    load(name);
    sim.supercell.active = true;
    // Without displacements the generator yields the ideal positions, which can be compared one to
    // one with the reference sites.
    sim.supercell.D = 0.0f;
    range(10.0f, 0.5f, 20.0f);
    std::string message;
    ASSERT_TRUE(DC::generate_random_supercell(sim, message)) << message;
    // epsg is a tolerance shared by the whole program. Whatever the expansion does with it, it has
    // to be back at 1e-5 afterwards, or later symmetry comparisons would use another value.
    EXPECT_EQ(orvl_math_general::epsg, 1.0e-5f);
    ASSERT_EQ(sim.work_atoms.Atom_Count, static_cast<int>(r.sites.size())) << name;
    // k runs on through the whole expanded list, so the test demands that the positions of one
    // parent atom stand together and that the parents keep their order. Within an orbit the order
    // is free, which is why a position is searched for among the sites.
    int k = 0;
    for (const Ref_Atom& a : r.atoms) {
      std::vector<Ref_Site> orbit;
      for (const Ref_Site& s : r.sites)
        if (s.label == a.label) orbit.push_back(s);
      for (size_t p = 0; p < orbit.size(); ++p) {
        const ORVL_Atoms::Atom_Record& at = sim.work_atoms.Atoms(++k);
        EXPECT_EQ(at.Chemical_Symbol.trimmed(), a.symbol);
        bool found = false;
        for (const Ref_Site& s : orbit) {
          double d = 0.0;
          for (int c = 0; c < 3; ++c) {
            const double ref = c == 0 ? s.x : c == 1 ? s.y : s.z;
            double e = static_cast<double>(at.Position(c + 1)) - ref;
            // Removes whole cell translations: 0.999999 against 0 differs by -0.000001 after
            // rounding, not by almost 1.
            e -= std::round(e);
            d = std::max(d, std::abs(e));
          }
          if (d < 1e-5 && std::abs(static_cast<double>(at.Occupancy) - s.occ) < 1e-5) found = true;
        }
        EXPECT_TRUE(found) << name << " " << a.label << " " << at.Position(1) << " " << at.Position(2) << " "
                           << at.Position(3) << " occ " << at.Occupancy;
      }
    }
  }
}

TEST_F(Diffsim, SupercellLabelsPositionsAndTheWholeOccupancy) {
  // One Sr at the origin of a cubic cell in P 1, two cells along a.
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 1", sim.job_group);
  ORVL_Atoms::Allocate_Atom_List(1, sim.job_atoms);
  ORVL_Atoms::Atom_Record& sr = sim.job_atoms.Atoms(1);
  sr.Label = "Sr";
  sr.Chemical_Symbol = "Sr";
  sr.Scattering_Symbol = "Sr";
  sr.Occupancy = 0.7f;
  sim.supercell = {true, 2, 1, 1, 0.0f, false};
  std::string message;
  ASSERT_TRUE(DC::generate_random_supercell(sim, message));
  ASSERT_EQ(sim.work_atoms.Atom_Count, 2);
  // The label is extended by two digits for each cell index along a, b and c, counted from 0, so
  // 010000 is the second cell along a. Positions are fractions of the supercell: the origin of
  // that cell lies at 1/2.
  EXPECT_EQ(sim.work_atoms.Atoms(1).Label.trimmed(), "Sr_000000");
  EXPECT_EQ(sim.work_atoms.Atoms(2).Label.trimmed(), "Sr_010000");
  EXPECT_EQ(sim.work_atoms.Atoms(1).Position, (vx::rt::V3<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(sim.work_atoms.Atoms(2).Position, (vx::rt::V3<float>{0.5f, 0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(sim.work_atoms.Atoms(2).Occupancy, 0.7f);
  EXPECT_EQ(sim.work_atoms.Atoms(2).Scattering_Symbol.trimmed(), "Sr");
  EXPECT_EQ(sim.group_p1.HM_Symbol.trimmed(), "P 1");
  // A site of multiplicity 1 in P m -3 m with occupancy 1/48 is one whole atom.
  load("SrTiO3");
  sim.supercell = {true, 1, 1, 1, 0.0f, false};
  ASSERT_TRUE(DC::generate_random_supercell(sim, message));
  // Expansion rescales the occupancy by general over site multiplicity: 1/48 * 48/1 = 1.
  EXPECT_FLOAT_EQ(sim.work_atoms.Atoms(1).Occupancy, 1.0f);
  EXPECT_FLOAT_EQ(sim.work_atoms.Atoms(2).Occupancy, 1.0f);
}

TEST_F(Diffsim, DisplacementsStayInTheirBoxAndEachCalculationDrawsAfresh) {
  sim.supercell = {true, 2, 2, 2, 0.3f, false};
  range(10.0f, 0.5f, 30.0f);
  // A fixed seed makes the draws repeatable, which the comparison of atom 7 below depends on.
  DC::use_fixed_seed(std::make_pair(1234, 5678));
  std::string message;
  ASSERT_TRUE(DC::generate_random_supercell(sim, message));
  // 2 x 2 x 2 cells with the five atoms of SrTiO3, one Sr, one Ti and three O.
  ASSERT_EQ(sim.work_atoms.Atom_Count, 8 * 5);
  const ORVL_Atoms::Atom_List first = sim.work_atoms;
  // The ideal positions are those of the expansion without displacements, in the same order.
  sim.supercell.D = 0.0f;
  ASSERT_TRUE(DC::generate_random_supercell(sim, message));
  const ORVL_Atoms::Atom_List ideal = sim.work_atoms;
  float largest = 0.0f;
  for (int i = 1; i <= first.Atom_Count; ++i)
    for (int c = 1; c <= 3; ++c) {
      // Fractions of the supercell become angstroms through two cells of 3.9 each. The box side of
      // 0.3 allows 0.15 to either side. A coordinate folded back into the cell would appear here
      // as a difference near 7.8, so the check also requires displaced atoms to stay unfolded.
      const float d = std::abs(first.Atoms(i).Position(c) - ideal.Atoms(i).Position(c)) * 2.0f * 3.9f;
      EXPECT_LE(d, 0.15f + 1e-5f) << i;
      largest = std::max(largest, d);
    }
  // Guards against displacements that are zero or far too small, which the upper bound alone would
  // accept.
  EXPECT_GT(largest, 0.1f);
  sim.supercell.D = 0.3f;
  ASSERT_TRUE(DC::generate_random_supercell(sim, message));
  // The same seed gives the same position although another generation ran in between: the random
  // sequence restarts with each call.
  EXPECT_EQ(sim.work_atoms.Atoms(7).Position, first.Atoms(7).Position);
  DC::use_fixed_seed(std::nullopt);
  DC::calculate_powder_pattern(sim);
  const ORVL_Atoms::Atom_List clock1 = sim.work_atoms;
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0);
  int differ = 0;
  for (int i = 1; i <= clock1.Atom_Count; ++i) differ += clock1.Atoms(i).Position != sim.work_atoms.Atoms(i).Position;
  // Of 40 atoms more than 30 must have moved between two runs without a fixed seed; the margin
  // leaves room for chance coincidences.
  EXPECT_GT(differ, 30);
}

TEST_F(Diffsim, SupercellWithoutDisplacementsGivesFourTimesTheCellPattern) {
  range(10.0f, 0.05f, 100.0f);
  // The background is not multiplied by the number of cells, so it is set to 0 to compare the
  // diffracted intensity alone.
  sim.job.bkg = 0.0f;
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0);
  // A copy, since the next calculation overwrites sim.pattern.
  const ORVL_Diffraction_Patterns::Diffraction_Pattern cell = sim.pattern;
  sim.supercell = {true, 2, 2, 1, 0.0f, false};
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0);
  ASSERT_EQ(sim.pattern.npts, cell.npts);
  float ymax = 0.0f;
  for (int i = 1; i <= cell.npts; ++i) ymax = std::max(ymax, cell.y(i));
  int compared = 0;
  for (int i = 1; i <= cell.npts; ++i)
    if (cell.y(i) > 0.01f * ymax) {
      // Two by two by one cells give the factor 4. The allowance of 4e-3 of the cell's value is
      // 0.1 % of the expected one. Points below 1 % of the maximum are left out, as weak tails
      // would need a looser bound.
      EXPECT_NEAR(sim.pattern.y(i), 4.0f * cell.y(i), 4e-3f * cell.y(i)) << sim.pattern.x(i);
      ++compared;
    }
  // Makes sure that the threshold did not filter out nearly everything and leave the loop with
  // nothing to compare.
  EXPECT_GT(compared, 100);
}

TEST_F(Diffsim, ListingHoldsTheBannerTheJobAndOnRequestTheReflections) {
  range(10.0f, 0.5f, 40.0f);
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0);
  std::vector<std::string> l = file_lines("srtio3.powder");
  ASSERT_GT(l.size(), 20u);
  const std::vector<std::string> banner = {
      "", "", "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------",
      "                     ---- Version 0.1 April-2009----",
      "    ***********************************************************************",
      "    * Calculates powder diffraction patterns from a *.QVL or a *.CIF file *",
      "    ***********************************************************************"};
  for (size_t i = 0; i < banner.size(); ++i) EXPECT_EQ(l[i], banner[i]) << i + 1;
  EXPECT_EQ(l[8], "");
  // Without a reflection list the job's summary ends the file, so it is matched from the last line
  // backwards. This avoids depending on the length of the cell, symmetry and atom sections before
  // it.
  const std::vector<std::string> tail = {
      " ", " ", "", " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN",
      " => Resolution parameters UVWX:    0.02000  -0.02000   0.12000   0.00150",
      " => Lambda:    1.56000", " => Background level:   20.00000 counts",
      " => Lorentzian and Gaussian sizes:    4900.00   4900.00",
      " => 2Theta range and step:   10.00000   0.50000  40.00000",
      " => Maximum sin(Theta)/Lambda (for generating reflections):    0.27091"};
  // Sizes are unsigned: with fewer lines than the tail has, the subtraction below would wrap round
  // to a huge index.
  ASSERT_GE(l.size(), tail.size());
  for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(l[l.size() - tail.size() + i], tail[i]) << i;
  const std::string text = read_file("srtio3.powder");
  EXPECT_EQ(text.find("SUPERCELL"), std::string::npos);
  EXPECT_EQ(text.find("LIST OF REFLECTIONS"), std::string::npos);
  EXPECT_NE(text.find("Information on Space Group"), std::string::npos);

  sim.save_reflection_list = true;
  sim.job.radiation = 0;
  DC::calculate_powder_pattern(sim);
  l = file_lines("srtio3.powder");
  auto at = std::find(l.begin(), l.end(), " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
  ASSERT_NE(at, l.end());
  // Cutting the text at the summary's last entry proves that the reflections are listed after it
  // and not merely somewhere in the file.
  const std::string rest = read_file("srtio3.powder").substr(read_file("srtio3.powder").find("Maximum sin(Theta)"));
  EXPECT_NE(rest.find("LIST OF REFLECTIONS AND STRUCTURE FACTORS"), std::string::npos);
  EXPECT_NE(rest.find("(X-RAYS)"), std::string::npos);

  sim.save_reflection_list = false;
  sim.job.radiation = 1;
  sim.supercell = {true, 2, 1, 3, 0.25f, false};
  DC::calculate_powder_pattern(sim);
  l = file_lines("srtio3.powder");
  auto s = std::find(l.begin(), l.end(), " -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
  ASSERT_NE(s, l.end());
  ASSERT_TRUE(s != l.begin() && (s - 1)->empty());
  EXPECT_EQ(*(s + 1), " -- The Effective Space Group after atom ramdomization is 'P 1' ");
  EXPECT_EQ(*(s + 2), " -- Box side for atom generation in angstroms:   0.2500");
  EXPECT_EQ(*(s + 3), "    SuperCell :   2 x   1 x   3");
  // These are half the box side as fractions of one cell, not of the supercell: 0.125 / 3.9 =
  // 0.03205 in the three directions, although the supercell is 2 x 1 x 3.
  EXPECT_EQ(*(s + 4), "    Fractional (Subcell) Box Values for atom generation:   0.03205  0.03205  0.03205");
  EXPECT_NE(std::find(s, l.end(), "    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... "), l.end());
  // The Sr of the last cell, with indices 1, 0 and 2.
  EXPECT_NE(read_file("srtio3.powder").find("Sr_010002"), std::string::npos);
}

// The atom lines of a listing, from the line after the table's rule to the first blank one.
std::vector<std::string> listed_atoms(const std::string& listing) {
  // A listing without the table's rule yields an empty vector. Both an empty line and one holding
  // a single blank end the table, as the listing contains both kinds.
  const std::vector<std::string> l = file_lines(listing);
  auto at = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("    ====", 0) == 0; });
  std::vector<std::string> out;
  if (at != l.end())
    for (++at; at != l.end() && !at->empty() && *at != " "; ++at) out.push_back(*at);
  return out;
}

TEST_F(Diffsim, ListingGivesEachAtomItsSiteMultiplicityAndNoPlaceholder) {
  // The fixture's atoms are made as the dialog makes them: no multiplicity, the allocation's information.
  range(10.0f, 0.5f, 40.0f);
  sim.job_atoms.Atoms(2).Information = "from the job file";
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0) << sim.error_message;
  // The columns are label, symbol, position, B, occupancy and multiplicity, followed by the
  // information text if one was given. The multiplicities agree with the occupancies: 1/48 =
  // 0.0208 for 1 and 3/48 = 0.0625 for 3.
  const std::vector<std::string> cell{
      "    Sr         Sr       0.5000    0.5000    0.5000    0.4400    0.0208        1",
      "    Ti         Ti       0.0000    0.0000    0.0000    0.3400    0.0208        1  from the job file",
      "    O          O        0.5000    0.0000    0.0000    0.5300    0.0625        3"};
  EXPECT_EQ(listed_atoms("srtio3.powder"), cell);

  sim.supercell = {true, 2, 1, 1, 0.0f, false};
  DC::calculate_powder_pattern(sim);
  ASSERT_EQ(sim.program_state, 0) << sim.error_message;
  const std::vector<std::string> atoms = listed_atoms("srtio3.powder");
  ASSERT_EQ(atoms.size(), 2u * 5u);
  // Along the doubled axis x = 0.5 becomes 0.25, and the occupancy is that of a whole atom.
  EXPECT_EQ(atoms[0], "    Sr_000000  Sr       0.2500    0.5000    0.5000    0.4400    1.0000        1");
  // In P 1 a site has multiplicity 1. Finding it in the last nine characters also shows that no
  // text follows it.
  for (const std::string& a : atoms) EXPECT_EQ(a.substr(a.size() - 9), "        1") << a;
}

TEST_F(Diffsim, RefusedJobsWriteNothing) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and reach sim as a
    // global.
    void (*change)();
    const char* message;
  };
  // One broken value per case, so the message identifies the check that refused it. NaN is tried
  // because it fails every ordered comparison, and a test of the form lambda <= 0 would let it
  // pass. A cell count of 100 is refused, while 99 gets past this check in the next test.
  const std::vector<Case> cases = {
      {"step 0", [] { sim.job.step = 0.0f; }, "Problem reading Thmin, Step, Thmax parameters!"},
      {"negative step", [] { sim.job.step = -0.1f; }, "Problem reading Thmin, Step, Thmax parameters!"},
      {"max below min", [] { sim.job.Thmax = 0.5f; }, "Problem reading Thmin, Step, Thmax parameters!"},
      {"lambda 0", [] { sim.job.lambda = 0.0f; }, "Problem reading wavelength value!"},
      {"lambda NaN", [] { sim.job.lambda = std::nanf(""); }, "Problem reading wavelength value!"},
      {"Ls 0", [] { sim.job.Ls = 0.0f; }, "Problem reading Lorentzian/Gaussian size parameter!"},
      {"Gs negative", [] { sim.job.Gs = -5.0f; }, "Problem reading Lorentzian/Gaussian size parameter!"},
      {"N1 0", [] { sim.supercell = {true, 0, 1, 1, 0.1f, false}; }, "Problem reading the SuperCell dimensions!"},
      {"N3 100", [] { sim.supercell = {true, 1, 1, 100, 0.1f, false}; }, "Problem reading the SuperCell dimensions!"},
      {"D negative", [] { sim.supercell = {true, 1, 1, 1, -0.1f, false}; },
       "Problem reading Random distortion parameter!"},
      {"too many points", [] { sim.job.step = 1.0e-6f; },
       "Too many points in the pattern: at most 20000000 are calculated!"},
  };
  for (const Case& c : cases) {
    // Undoes the previous case's change and its error state, so that faults do not add up and hide
    // which check responded.
    reset_job();
    // A listing left by an earlier case would otherwise be blamed on this one. The old pattern
    // file, in contrast, is put there on purpose: its unchanged text shows that a refused job does
    // not even open it for writing.
    fs::remove("srtio3.powder");
    { std::ofstream("srtio3_dfsm.dat") << "old pattern\n"; }
    c.change();
    DC::calculate_powder_pattern(sim);
    EXPECT_EQ(sim.program_state, 1) << c.what;
    EXPECT_EQ(sim.error_message, c.message) << c.what;
    EXPECT_EQ(read_file("srtio3_dfsm.dat"), "old pattern\n") << c.what;
    EXPECT_FALSE(fs::exists("srtio3.powder")) << c.what;
  }
}

TEST_F(Diffsim, FailuresOfTablesMemoryAndFilesLeaveTheOldFiles) {
  range(10.0f, 0.5f, 20.0f);
  { std::ofstream("srtio3_dfsm.dat") << "old pattern\n"; }
  // A species without scattering tables.
  sim.job_atoms.Atoms(3).Chemical_Symbol = "Xx";
  sim.job_atoms.Atoms(3).Scattering_Symbol = "Xx";
  // X-rays, so that the unknown species is looked up in the X-ray scattering tables. The failure
  // arises while structure factors are prepared, after the job's own values have been accepted,
  // and its message is handed on unchanged.
  sim.job.radiation = 0;
  DC::calculate_powder_pattern(sim);
  EXPECT_EQ(sim.program_state, 1);
  EXPECT_FALSE(sim.error_message.empty());
  EXPECT_EQ(sim.error_message, ORVL_Structure_Factors::SF_Error_Message.trimmed());
  EXPECT_EQ(read_file("srtio3_dfsm.dat"), "old pattern\n");
  EXPECT_FALSE(fs::exists("srtio3.powder"));
  // A supercell whose atoms no list can number.
  load("SrTiO3");
  // 47 atoms in general positions of P m -3 m make 47 * 48 * 99³ = 2,188,994,544 atoms, more than
  // the 2,147,483,647 a 32-bit int can count; 46 atoms would still fit. The coordinates below
  // avoid the symmetry elements, so no orbit is shorter than 48.
  ORVL_Atoms::Allocate_Atom_List(47, sim.job_atoms);
  for (int i = 1; i <= 47; ++i) {
    ORVL_Atoms::Atom_Record& a = sim.job_atoms.Atoms(i);
    a.Chemical_Symbol = "O";
    a.Scattering_Symbol = "O";
    a.Position = vx::rt::V3<float>{0.011f * static_cast<float>(i), 0.13f + 0.003f * static_cast<float>(i), 0.37f};
    a.Occupancy = 1.0f;
  }
  // Cleared by hand, so that the 1 expected next can only come from the next calculation.
  sim.program_state = 0;
  sim.supercell = {true, 99, 99, 99, 0.1f, false};
  DC::calculate_powder_pattern(sim);
  EXPECT_EQ(sim.program_state, 1);
  EXPECT_EQ(sim.error_message, "Error allocating the atom list");
  // The shared tolerance must be restored on this failing path as well.
  EXPECT_EQ(orvl_math_general::epsg, 1.0e-5f);
  EXPECT_EQ(read_file("srtio3_dfsm.dat"), "old pattern\n");
  // Files that cannot be written.
  load("SrTiO3");
  sim.supercell = DC::Supercell_Settings{};
  sim.program_state = 0;
  // The folder does not exist, so opening the pattern file fails. No listing may be left behind in
  // that case.
  sim.names.output_data_file = "no_such_folder/srtio3_dfsm.dat";
  DC::calculate_powder_pattern(sim);
  EXPECT_EQ(sim.program_state, 1);
  EXPECT_EQ(sim.error_message, "Error writing the file no_such_folder/srtio3_dfsm.dat");
  EXPECT_FALSE(fs::exists("srtio3.powder"));
  sim.program_state = 0;
  sim.names.output_data_file = "srtio3_dfsm.dat";
  // On Linux /dev/full can be opened but refuses each write for lack of space. The error is
  // therefore only found by checking the stream after writing or closing, not by checking that it
  // opened.
  fs::create_symlink("/dev/full", "srtio3.powder");
  DC::calculate_powder_pattern(sim);
  EXPECT_EQ(sim.program_state, 1);
  EXPECT_EQ(sim.error_message, "Error writing the file srtio3.powder");
}

}  // namespace
