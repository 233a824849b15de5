// The phase loop of the run set-up: the NaCl and anglesite jobs read from their control files, then the
// phase step; reflections against independent lists, occupancies, cell content, species, symmetry values,
// working profile values, the starting-value guards, the ranges, the atom masses and the gated paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "codes/Vardex_Refinement_Codes.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "engine_test_support.hpp"
#include "form_factors/Vardex_Radial_Integrals.hpp"
#include "reader_test_support.hpp"
#include "math/orvl_math_general.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "setup/Vardex_Setup.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace CT = ORVL_Chemical_Tables;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace SD = Vardex_Scattering_Data;
namespace SU = Vardex_Setup::detail;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;

// One job in a scratch folder: its control file read, the tables loaded, the codes numbered, the listing
// and summary open, as the set-up has them when its phase loop starts.
class Job {
 public:
  explicit Job(const std::string& code) : folder_("setup_phases_" + code) {
    for (const char* f : {"nacl_n.pcr", "nacl_n.dat", "pbso4_pnma.pcr"})
      std::filesystem::copy_file(Data_Dir + f, f, std::filesystem::copy_options::overwrite_existing);
    // The single-pattern layout takes its data file from the command line.
    EXPECT_EQ(engine_test::read_job_control_file(code), 0) << code;
    open_write(7, code + ".out");
    open_write(8, code + ".sum");
    CT::Load_Element_Table();
    CT::Load_Dispersion_Table();
    CT::Load_Xray_FF_Table();
    CT::Load_Magnetic_FF_Table();
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Species_Count.fill(0);
    Vardex_Refinement_Codes::Assign_Parameter_Numbers();
    Vardex_Refinement_Codes::Rebuild_Code_Words();
    for (int p = 1; p <= RD::Run.NPATT; ++p) SU::Radiation_Index(p);
    out_ = folder_.path() + "/" + code + ".out";
  }
  ~Job() {
    vx::rt::close(7);
    vx::rt::close(8);
    CT::Release_Element_Table();
    CT::Release_Dispersion_Table();
    CT::Release_Xray_FF_Table();
    CT::Release_Magnetic_FF_Table();
    RD::Run.Sequential_Flag = 0;
    orvl_math_general::set_epsg_default();
  }

  // Runs the phase step; the screen lines and the stop code (-1 when it returned) are kept.
  void run(int phase = 1) {
    Screen_Capture screen;
    try {
      SU::Phase_Setup(phase);
    } catch (const vx::rt::Stop_Request& s) {
      stop = s.code();
    }
    this->screen = screen.lines();
  }
  std::vector<std::string> listing() {
    vx::rt::flush(7);
    return file_lines(out_);
  }
  // Listing lines that begin with the text.
  std::vector<std::string> listing_lines(const std::string& start) {
    std::vector<std::string> r;
    for (const std::string& l : listing())
      if (l.rfind(start, 0) == 0) r.push_back(l);
    return r;
  }

  int stop = -1;
  std::vector<std::string> screen;

 private:
  static void open_write(int unit, const std::string& name) {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(unit, name, o);
  }
  Scratch_Folder folder_;
  std::string out_;
};

struct Entry {
  int phase_field, component, h, k, l, mult;
  float position;
};

Entry decode(int n, int pattern = 1) {
  int code = D::IREFS(n, pattern);
  const int sign = code < 0 ? -1 : 1;
  code = std::abs(code);
  Entry e{};
  e.phase_field = sign * (code >> 27);
  e.component = (code >> 24) & 7;
  e.h = ((code >> 16) & 255) - 128;
  e.k = ((code >> 8) & 255) - 128;
  e.l = (code & 255) - 128;
  e.mult = D::MLT(n, pattern);
  e.position = D::REFS(n, 2, pattern);
  return e;
}

// The Lorentz-polarisation factor of entry n as the generator computes it, without the multiplicity.
float lorentz_of(int phase, int n, int component) {
  const float S = D::REFS(n, 4, 1);
  const float sin_t = std::sqrt(S), cos_t = std::sqrt(1.0f - S);
  float lp = 0.0f;
  Vardex_Reflections::Lorentz_Polarization_Factor(phase, 1, S, sin_t, cos_t, D::REFS(n, 2, 1), lp, component);
  return lp;
}

// ------------------------------------------------------------------------------------------------ NaCl

TEST(Phase_Setup, NaClReflectionsEqualTheIndependentList) {
  Job job("nacl_n");
  job.run();
  ASSERT_EQ(job.stop, -1);
  std::ifstream in(Data_Dir + "reflections/nacl_cu154_10_145.txt");
  std::vector<std::tuple<int, int, int, int, double>> want;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    int h, k, ll, m;
    double tth;
    s >> h >> k >> ll >> m >> tth;
    want.emplace_back(h, k, ll, m, tth);
  }
  ASSERT_EQ(want.size(), 19u);
  // Besides the 19 peaks of the range, (5 5 1), (7 1 1) and (6 4 0) beyond 145 degrees, whose tails reach its last
  // points.
  ASSERT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 22);
  // Reflections at the same position (333/511, 442/600) may come in either order: both lists are ordered
  // by position, then by the sorted index triple.
  using Row = std::tuple<long, std::vector<int>, int, double>;
  std::vector<Row> got, ref;
  for (int n = 1; n <= 19; ++n) {
    const Entry e = decode(n);
    std::vector<int> hkl{std::abs(e.h), std::abs(e.k), std::abs(e.l)};
    std::sort(hkl.rbegin(), hkl.rend());
    got.emplace_back(std::lround(static_cast<double>(e.position) * 1000.0), hkl, e.mult, e.position);
  }
  for (auto [h, k, l, m, tth] : want) {
    std::vector<int> hkl{h, k, l};
    std::sort(hkl.rbegin(), hkl.rend());
    ref.emplace_back(std::lround(tth * 1000.0), hkl, m, tth);
  }
  std::sort(got.begin(), got.end());
  std::sort(ref.begin(), ref.end());
  for (size_t i = 0; i < ref.size(); ++i) {
    SCOPED_TRACE("reference row " + std::to_string(i + 1));
    EXPECT_EQ(std::get<1>(got[i]), std::get<1>(ref[i]));
    EXPECT_EQ(std::get<2>(got[i]), std::get<2>(ref[i]));
    EXPECT_NEAR(std::get<3>(got[i]), std::get<3>(ref[i]), 1e-4);
  }
  // Every entry carries the phase, one wavelength, and its multiplicity folded into the Lorentz factor.
  for (int n = 1; n <= 19; ++n) {
    const Entry e = decode(n);
    EXPECT_EQ(e.phase_field, 1);
    EXPECT_EQ(e.component, 1);
    const float lp = lorentz_of(1, n, 1);
    EXPECT_NEAR(D::REFS(n, 3, 1), lp * static_cast<float>(e.mult), 1e-5f * lp * static_cast<float>(e.mult))
        << "entry " << n;
  }
  EXPECT_EQ(job.screen, (std::vector<std::string>{" => Generating reflections for pattern:       1",
                                                  " =>                       Phase number:       1"}));
}

TEST(Phase_Setup, NaClPhaseValues) {
  Job job("nacl_n");
  job.run();
  ASSERT_EQ(job.stop, -1);
  const RD::Phase_Record& ph = RD::Phase(1);
  // symmetry: m-3m, centrosymmetric, F lattice, cubic axes
  EXPECT_EQ(ph.Laue, 14);
  EXPECT_EQ(ph.Cen, 2);
  EXPECT_EQ(CS::Current_Lattice_Letter.view(), "F");
  EXPECT_FALSE(CS::Current_Hexagonal_Axes);
  // sites 4a and 4b of the 192 general positions: chemical occupancy 1 from 1/48
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(RD::Atom_Setup(i).Mult, 4) << i;
    EXPECT_NEAR(RD::Atom_Setup(i).Chem_Occ, 1.0f, 1e-5f) << i;
  }
  EXPECT_FLOAT_EQ(RD::Atom_Setup(1).Covalent_Radius, 1.66f);
  EXPECT_FLOAT_EQ(RD::Atom_Setup(2).Covalent_Radius, 1.02f);
  EXPECT_NEAR(RD::Phase_Setup_Values(1).First_Site_Factor, 1.0f, 1e-5f);
  // ATZ 0 in the file: the content mass 4 (22.99 + 35.452) takes its place
  EXPECT_NEAR(ph.ATZ, 4.0f * (22.99f + 35.452f), 0.01f);
  EXPECT_EQ(job.listing_lines("      -> Atom:"),
            (std::vector<std::string>{"      -> Atom: NA  ,  Chemical element: NA  Atomic Mass:    22.9900",
                                      "      -> Atom: CL  ,  Chemical element: CL  Atomic Mass:    35.4520"}));
  EXPECT_NEAR(RD::Phase_Cell_Volume(1, 1), 5.635 * 5.635 * 5.635, 2e-3);
  // working widths and cell of the pattern, from the phase
  const RD::Pattern_UVWXY_Record& w = RD::Pattern_UVWXY(1);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_FLOAT_EQ(w.U(c), 0.15f);
    EXPECT_FLOAT_EQ(w.V(c), -0.20f);
    EXPECT_FLOAT_EQ(w.W(c), 0.12f);
  }
  EXPECT_FLOAT_EQ(w.X, 0.0f);
  EXPECT_FLOAT_EQ(w.Y, 0.05f);
  const auto q = Vardex_Reflections::Metric_Matrix(1, 1);
  EXPECT_NEAR(q(1, 1), 1.0f / (5.635f * 5.635f), 1e-7f);
  EXPECT_NEAR(q(3, 3), 1.0f / (5.635f * 5.635f), 1e-7f);
  EXPECT_NEAR(q(1, 2), 0.0f, 1e-9f);
  // working matrices: the orthonormalisation of a cube of side a, and its inverse
  const RD::Phase_Setup_Record& ps = RD::Phase_Setup_Values(1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(ps.Cr_Orth(i, j), i == j ? 5.635f : 0.0f, 1e-5f) << i << j;
      EXPECT_NEAR(ps.Orth_Cr(i, j), i == j ? 1.0f / 5.635f : 0.0f, 1e-6f) << i << j;
      EXPECT_FLOAT_EQ(ps.Orth_Cr_T(i, j), ps.Orth_Cr(j, i));
    }
  // neutron scattering lengths of Na and Cl
  EXPECT_EQ(SD::Species_Count(1), 2);
  EXPECT_EQ(SD::Species_Name(1, 1).str(), "NA  ");
  EXPECT_EQ(SD::Species_Name(2, 1).str(), "CL  ");
  EXPECT_FLOAT_EQ(SD::Species_Fp(1, 1), 0.363f);
  EXPECT_FLOAT_EQ(SD::Species_Fp(2, 1), 0.9577f);
  // the range of the file stands: no excluded region, a plot range wider than 1 % of Thmax
  EXPECT_FLOAT_EQ(RD::Pattern(1).Plot_Min, 10.0f);
  EXPECT_FLOAT_EQ(RD::Pattern(1).Plot_Max, 145.0f);
  // the comparison tolerance is back to its default after the phase
  EXPECT_FLOAT_EQ(orvl_math_general::epsg, 1.0e-5f);
}

// A second phase's block follows the first one's and only its own entries take their multiplicity.
TEST(Phase_Setup, TwoPhasesFoldEachBlockOnce) {
  Job job("nacl_n");
  RD::Run.Nph = 2;
  RD::Copy_Phase_Record(1, 2);
  RD::Phase_Pattern(2, 1) = RD::Phase_Pattern(1, 1);
  RD::Atoms(3) = RD::Atoms(1);
  RD::Atoms(4) = RD::Atoms(2);
  job.run(1);
  job.run(2);
  ASSERT_EQ(job.stop, -1);
  ASSERT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 22);
  ASSERT_EQ(RD::Phase_Pattern(2, 1).N_Refl, 22);
  for (int n = 1; n <= 44; ++n) {
    const Entry e = decode(n);
    EXPECT_EQ(e.phase_field, n <= 22 ? 1 : 2) << n;
    const float lp = lorentz_of(e.phase_field, n, 1);
    EXPECT_NEAR(D::REFS(n, 3, 1), lp * static_cast<float>(e.mult), 1e-5f * lp * static_cast<float>(e.mult)) << n;
  }
  // the atoms of phase 2 are rows 3 and 4
  EXPECT_EQ(RD::Atom_Setup(3).Mult, 4);
  EXPECT_NEAR(RD::Atom_Setup(4).Chem_Occ, 1.0f, 1e-5f);
  EXPECT_EQ(SD::Atom_Species(3, 1), 1);
  EXPECT_EQ(SD::Atom_Species(4, 1), 2);
}

// ------------------------------------------------------------------------------------------------ anglesite

double pnma_d(int h, int k, int l) {
  const double a = 8.48, b = 5.40, c = 6.96;
  return 1.0 / std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
}

bool pnma_allowed(int h, int k, int l) {
  if (h == 0 && (k + l) % 2 != 0) return false;  // 0kl: k+l = 2n
  if (l == 0 && h % 2 != 0) return false;        // hk0: h = 2n
  if (k == 0 && l == 0 && h % 2 != 0) return false;
  if (h == 0 && l == 0 && k % 2 != 0) return false;
  if (h == 0 && k == 0 && l % 2 != 0) return false;
  return true;
}

TEST(Phase_Setup, AnglesitePnmaXrays) {
  Job job("pbso4_pnma");
  job.run();
  ASSERT_EQ(job.stop, -1);
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Laue, 3);
  EXPECT_EQ(ph.Cen, 2);
  EXPECT_EQ(CS::Current_Lattice_Letter.view(), "P");
  // 4c sites with occupancy 0.5 and the 8d site with 1 of 8 general positions: all fully occupied
  const int mult[] = {4, 4, 4, 4, 8};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(RD::Atom_Setup(i).Mult, mult[i - 1]) << i;
    EXPECT_NEAR(RD::Atom_Setup(i).Chem_Occ, 1.0f, 1e-6f) << i;
  }
  // the ATZ of the file (1213) stays
  EXPECT_FLOAT_EQ(ph.ATZ, 1213.0f);
  EXPECT_EQ(job.listing_lines("      -> Atom:"),
            (std::vector<std::string>{"      -> Atom: PB  ,  Chemical element: PB  Atomic Mass:   207.2100",
                                      "      -> Atom: S   ,  Chemical element: S   Atomic Mass:    32.0660",
                                      "      -> Atom: O   ,  Chemical element: O   Atomic Mass:    15.9994",
                                      "      -> Atom: O   ,  Chemical element: O   Atomic Mass:    15.9994",
                                      "      -> Atom: O   ,  Chemical element: O   Atomic Mass:    15.9994"}));
  float total = 0.0f, atz = 0.0f;
  Vardex_Setup::List_Atom_Masses(1, total, atz);
  EXPECT_NEAR(total, 4 * 207.21 + 4 * 32.066 + 16 * 15.9994, 0.01);
  EXPECT_NEAR(RD::Phase_Cell_Volume(1, 1), 8.48 * 5.40 * 6.96, 1e-3);
  const RD::Pattern_UVWXY_Record& w = RD::Pattern_UVWXY(1);
  EXPECT_FLOAT_EQ(w.U(1), 0.02f);
  EXPECT_FLOAT_EQ(w.V(1), -0.015f);
  EXPECT_FLOAT_EQ(w.W(1), 0.008f);
  EXPECT_FLOAT_EQ(w.U(2), 0.02f);
  EXPECT_FLOAT_EQ(w.Y, 0.04f);

  // X-ray species: Pb, S and O, Cu column of the dispersion table
  EXPECT_EQ(RD::Pattern(1).Radiation_Index, 3);
  EXPECT_EQ(SD::Species_Count(1), 3);
  EXPECT_EQ(SD::Species_Name(1, 1).str(), "pb  ");
  EXPECT_NEAR(SD::Species_Coef(10, 1, 1), 81.9488f, 1e-4f);
  const float fp = SD::Species_Fp(1, 1), fpp = SD::Species_Fpp(1, 1);
  Vardex_Test_Access::values<SD::Scattering_Data_Store>().Species_Count.fill(0);
  SD::Set_Chemical_Species(1, 1, 5, 0, 3, 0, {RD::Pattern(1).Scat, RD::Phase(1).Phase_Counter});
  EXPECT_EQ(SD::Species_Fp(1, 1), fp);
  EXPECT_EQ(SD::Species_Fpp(1, 1), fpp);

  // reflections: both wavelengths, Pnma conditions, multiplicities of mmm, Bragg positions
  const double lambda[] = {1.540560, 1.544390};
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(n, 100);
  std::set<std::tuple<int, int, int, int>> got;
  for (int i = 1; i <= n; ++i) {
    const Entry e = decode(i);
    const int h = std::abs(e.h), k = std::abs(e.k), l = std::abs(e.l);
    EXPECT_TRUE(pnma_allowed(h, k, l)) << h << " " << k << " " << l;
    const int nonzero = (h != 0) + (k != 0) + (l != 0);
    EXPECT_EQ(e.mult, 1 << nonzero) << h << " " << k << " " << l;
    const double tth = 2.0 * std::asin(lambda[e.component - 1] / (2.0 * pnma_d(h, k, l))) * 180.0 / M_PI;
    EXPECT_NEAR(static_cast<double>(e.position), tth, 2e-3) << h << " " << k << " " << l;
    if (i > 1) {
      EXPECT_GE(e.position, D::REFS(i - 1, 2, 1)) << i;
    }
    got.emplace(h, k, l, e.component);
  }
  // every allowed reflection inside the range is there for both components
  for (int h = 0; h <= 12; ++h)
    for (int k = 0; k <= 8; ++k)
      for (int l = 0; l <= 10; ++l) {
        if (h + k + l == 0 || !pnma_allowed(h, k, l)) continue;
        for (int c = 1; c <= 2; ++c) {
          const double s = lambda[c - 1] / (2.0 * pnma_d(h, k, l));
          if (s >= 1.0) continue;
          const double tth = 2.0 * std::asin(s) * 180.0 / M_PI;
          if (tth < 10.05 || tth > 119.9) continue;
          EXPECT_TRUE(got.count({h, k, l, c})) << h << " " << k << " " << l << " component " << c;
        }
      }
}

// ------------------------------------------------------------------------------------------------ values by hand

// Starting values that the profile step repairs, on the NaCl job without generation.
TEST(Phase_Setup, StartingValueGuards) {
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<void()> check;
    std::vector<std::string> screen;
  };
  auto& pp = [] () -> RD::Phase_Pattern_Record& { return RD::Phase_Pattern(1, 1); }();
  const std::vector<Case> cases = {
      {"profile-matching scale code below 1e-7 stays",
       [&] { RD::Phase(1).Jbt = 2; RD::Phase(1).Nat = 0; pp.Code(1) = 5.0e-8f; },
       [&] { EXPECT_EQ(pp.Code(1), 5.0e-8f); }, {}},
      {"profile-matching scale code 2e-7 is cleared",
       [&] { RD::Phase(1).Jbt = 2; RD::Phase(1).Nat = 0; pp.Code(1) = 2.0e-7f; },
       [&] { EXPECT_EQ(pp.Code(1), 0.0f); }, {" =>  Scale factor fixed for phase:       1"}},
      {"crystal structure keeps its refined scale",
       [&] { pp.Code(1) = 61.0f; }, [&] { EXPECT_EQ(pp.Code(1), 61.0f); }, {}},
      {"refined texture 1.000005 becomes 0.999",
       [&] { RD::Pattern(1).Nor = 1; pp.Code(12) = 1.0f; pp.Val(12) = 1.000005f; },
       [&] { EXPECT_EQ(pp.Val(12), 0.999f); }, {}},
      {"refined texture 1.00002 stays",
       [&] { RD::Pattern(1).Nor = 1; pp.Code(12) = 1.0f; pp.Val(12) = 1.00002f; },
       [&] { EXPECT_EQ(pp.Val(12), 1.00002f); }, {}},
      {"texture 1 with a code below 0.2 stays",
       [&] { RD::Pattern(1).Nor = 1; pp.Code(12) = 0.1f; pp.Val(12) = 1.0f; },
       [&] { EXPECT_EQ(pp.Val(12), 1.0f); }, {}},
      {"texture 1 under Nor 0 stays",
       [&] { RD::Pattern(1).Nor = 0; pp.Code(12) = 1.0f; pp.Val(12) = 1.0f; },
       [&] { EXPECT_EQ(pp.Val(12), 1.0f); }, {}},
      {"negative X becomes 0.001, Y stays",
       [&] { pp.Val(15) = -0.1f; pp.Val(16) = 0.05f; },
       [&] {
         EXPECT_EQ(pp.Val(15), 0.001f);
         EXPECT_EQ(pp.Val(16), 0.05f);
         EXPECT_EQ(RD::Pattern_UVWXY(1).X, 0.001f);
       },
       {" =>  Input X and/or Y parameters negative!", " =>                 (value fixed at 0.001)"}},
      {"negative Y becomes 0.001",
       [&] { pp.Val(16) = -0.2f; }, [&] { EXPECT_EQ(pp.Val(16), 0.001f); },
       {" =>  Input X and/or Y parameters negative!", " =>                 (value fixed at 0.001)"}},
      {"X = -0.0 passes", [&] { pp.Val(15) = -0.0f; },
       [&] { EXPECT_TRUE(std::signbit(pp.Val(15))); }, {}},
      {"negative X outside the Thompson-Cox-Hastings function stays",
       [&] { pp.Npr = 5; pp.Val(15) = -0.1f; }, [&] { EXPECT_EQ(pp.Val(15), -0.1f); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Job job("nacl_n");
    RD::Run.Refine_Pattern(1) = 0;  // no reflections: only the values of the step
    c.set();
    job.run();
    EXPECT_EQ(job.stop, -1);
    c.check();
    EXPECT_EQ(job.screen, c.screen);
  }
}

TEST(Phase_Setup, EffectiveAndPlotRange) {
  struct Case {
    float thmin, thmax;
    std::vector<std::pair<float, float>> excluded;
    float plot_min, plot_max;
    float want_min, want_max;
  };
  const Case cases[] = {
      {5.0f, 120.0f, {{0.0f, 10.0f}, {110.0f, 180.0f}}, 0.0f, 0.0f, 10.0f, 110.0f},
      {10.0f, 100.0f, {}, 60.0f, 60.5f, 10.0f, 100.0f},     // narrower than 1 % of Thmax
      {10.0f, 100.0f, {}, 20.0f, 80.0f, 20.0f, 80.0f},      // inside the range: kept
      {10.0f, 100.0f, {}, 5.0f, 120.0f, 10.0f, 100.0f},     // beyond the range: cut to it
      {10.0f, 120.0f, {{0.0f, 5.0f}, {130.0f, 180.0f}}, 0.0f, 0.0f, 10.0f, 120.0f},  // regions outside
      {10.0f, 120.0f, {{10.0f, 12.0f}}, 0.0f, 0.0f, 12.0f, 120.0f},  // region starting at Thmin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Thmin " + std::to_string(c.thmin) + " plot " + std::to_string(c.plot_min) + ".." +
                 std::to_string(c.plot_max));
    Job job("nacl_n");
    RD::Run.Refine_Pattern(1) = 0;
    RD::Pattern_Record& p = RD::Pattern(1);
    p.Thmin = c.thmin;
    p.Thmax = c.thmax;
    p.Nex = static_cast<int>(c.excluded.size());
    for (int i = 1; i <= p.Nex; ++i) {
      p.Excl_Low(i) = c.excluded[static_cast<size_t>(i - 1)].first;
      p.Excl_High(i) = c.excluded[static_cast<size_t>(i - 1)].second;
    }
    p.Plot_Min = c.plot_min;
    p.Plot_Max = c.plot_max;
    job.run();
    ASSERT_EQ(job.stop, -1);
    EXPECT_FLOAT_EQ(p.Plot_Min, c.want_min);
    EXPECT_FLOAT_EQ(p.Plot_Max, c.want_max);
  }
}

// Laue class, centric code, lattice and axes that the phase's symmetry leaves for the later steps.
TEST(Phase_Setup, SymmetryValuesOfThePhase) {
  struct Case {
    const char* symbol;
    int isy, laue_given, laue, cen;
    const char* lattice;
    bool hexagonal;
  };
  const Case cases[] = {
      {"P 21 21 21", 0, 0, 3, 1, "P", false},  {"I 41/a m d", 0, 0, 5, 2, "I", false},
      {"P 63/m m c", 0, 0, 12, 2, "P", true},  {"P -1", 0, 0, 1, 2, "P", false},
      {"P 6/m m m", 1, 12, 12, 2, "", true},   // operators from the file: axes from the Laue class
      {"P 6/m m m", 1, 7, 7, 2, "", false},    // rhombohedral axes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " Isy " + std::to_string(c.isy));
    Job job("nacl_n");
    RD::Run.Refine_Pattern(1) = 0;
    RD::Phase_Record& ph = RD::Phase(1);
    CS::Set_SpaceGroup(c.symbol, ph.SpG);
    ph.Isy = c.isy;
    ph.Laue = c.laue_given;
    ph.Cen = 2;
    job.run();
    ASSERT_EQ(job.stop, -1);
    EXPECT_EQ(ph.Laue, c.laue);
    EXPECT_EQ(ph.Cen, c.cen);
    EXPECT_EQ(CS::Current_Hexagonal_Axes, c.hexagonal);
    if (*c.lattice) {
      EXPECT_EQ(CS::Current_Lattice_Letter.view(), c.lattice);
    }
  }
}

TEST(Phase_Setup, PatternNotRefinedGetsNoReflectionsButItsSpecies) {
  Job job("nacl_n");
  RD::Run.Refine_Pattern(1) = 0;
  job.run();
  ASSERT_EQ(job.stop, -1);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0);
  EXPECT_TRUE(job.screen.empty());
  EXPECT_EQ(SD::Species_Count(1), 2);
}

TEST(Phase_Setup, ProfileMatchingPhaseWithoutAtomsTakesNoSpecies) {
  Job job("nacl_n");
  RD::Phase(1).Jbt = 2;
  RD::Phase(1).Nat = 0;
  job.run();
  ASSERT_EQ(job.stop, -1);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 22);
  EXPECT_EQ(SD::Species_Count(1), 0);
  EXPECT_TRUE(job.listing_lines("      -> Atom:").empty());
}

TEST(Phase_Setup, AtzFromTheFileOrFromTheContent) {
  struct Case {
    float atz;
    int sequential;
    bool kept;
  };
  const Case cases[] = {{1.5f, 0, false}, {100.0f, 0, true}, {100.0f, 1, false}, {2.0f, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ATZ " + std::to_string(c.atz) + " sequential " + std::to_string(c.sequential));
    Job job("nacl_n");
    RD::Run.Refine_Pattern(1) = 0;
    RD::Phase(1).ATZ = c.atz;
    RD::Run.Sequential_Flag = c.sequential;
    job.run();
    ASSERT_EQ(job.stop, -1);
    EXPECT_NEAR(RD::Phase(1).ATZ, c.kept ? c.atz : 4.0f * (22.99f + 35.452f), 0.01f);
  }
}

// Atom masses on hand-made phases of P 1 (one general position, multiplicity 1 everywhere).
TEST(List_Atom_Masses, SitesElementsAndFactors) {
  struct Atom {
    const char* label;
    const char* typ;
    int n_t;
    float x, occ, p20;
  };
  struct Case {
    const char* what;
    std::vector<Atom> atoms;
    float total, atz, u;
    std::vector<float> occ;  // normalised occupancies
  };
  const float fe = 55.847f, o = 15.9994f;
  const std::vector<Case> cases = {
      {"two atoms sharing the first site", {{"Fe1", "FE", 0, 0.1f, 0.5f, 0}, {"Fe2", "FE", 0, 0.1f, 0.5f, 0}},
       fe, fe, 1.0f, {0.5f, 0.5f}},
      {"a single atom: no second occupancy", {{"Fe1", "FE", 0, 0.1f, 0.5f, 0}}, fe, 0.25f * fe, 0.5f, {1.0f}},
      {"second atom elsewhere", {{"Fe1", "FE", 0, 0.1f, 0.5f, 0}, {"O1", "O", 0, 0.3f, 1.0f, 0}},
       fe + 2.0f * o, 0.25f * (fe + 2.0f * o), 0.5f, {1.0f, 2.0f}},
      {"O followed by a digit is O", {{"O1", "O2-", 0, 0.1f, 1.0f, 0}}, o, o, 1.0f, {1.0f}},
      {"magnetic atom kind: element from characters 2 and 3", {{"Fe1", "MFE3", 1, 0.1f, 1.0f, 0}}, fe, fe, 1.0f,
       {1.0f}},
      {"spherical shell: 12 atoms of iron", {{"Fe1", "SPHS", 4, 0.1f, 1.0f, 12.0f}}, 12.0f * fe, 12.0f * fe, 1.0f,
       {1.0f}},
      {"MULT object: one atom whatever parameter 20", {{"Fe1", "MULT", 4, 0.1f, 1.0f, 12.0f}}, fe, fe, 1.0f, {1.0f}},
      {"unknown element weighs nothing", {{"Xx", "XX", 0, 0.1f, 1.0f, 0}}, 0.0f, 0.0f, 1.0f, {1.0f}},
      {"no atoms", {}, 0.0f, 0.0f, 0.0f, {}},
  };
  CT::Load_Element_Table();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RD::Set_Control_Defaults();
    RD::Phase_Setup_Values(1) = RD::Phase_Setup_Record{};
    RD::Run.Nph = 1;
    CS::Set_SpaceGroup("P 1", RD::Phase(1).SpG);
    RD::Phase(1).Nat = static_cast<int>(c.atoms.size());
    for (size_t i = 0; i < c.atoms.size(); ++i) {
      RD::Control_Atom_Record& a = RD::Atoms(static_cast<int>(i) + 1);
      a.Atom = c.atoms[i].label;
      a.Typ = c.atoms[i].typ;
      a.N_t = c.atoms[i].n_t;
      a.Val(1) = a.Val(2) = a.Val(3) = c.atoms[i].x;
      a.Val(5) = c.atoms[i].occ;
      a.Val(20) = c.atoms[i].p20;
    }
    float total = -1.0f, atz = -1.0f;
    Vardex_Setup::List_Atom_Masses(1, total, atz);
    EXPECT_NEAR(total, c.total, 1e-3f);
    EXPECT_NEAR(atz, c.atz, 1e-3f);
    EXPECT_NEAR(RD::Phase_Setup_Values(1).First_Site_Factor, c.u, 1e-6f);
    for (size_t i = 0; i < c.occ.size(); ++i) {
      EXPECT_NEAR(RD::Atom_Setup(static_cast<int>(i) + 1).Chem_Occ, c.occ[i], 1e-6f) << "atom " << i + 1;
      EXPECT_EQ(RD::Atom_Setup(static_cast<int>(i) + 1).Mult, 1);
    }
  }
  CT::Release_Element_Table();
  RD::Set_Control_Defaults();
}

TEST(List_Atom_Masses, ListingLines) {
  Scratch_Folder folder("atom_masses");
  vx::rt::OpenOptions op;
  op.status = "replace";
  op.action = "write";
  vx::rt::open(7, "masses.out", op);
  CT::Load_Element_Table();
  RD::Set_Control_Defaults();
  RD::Run.Nph = 1;
  CS::Set_SpaceGroup("P 1", RD::Phase(1).SpG);
  RD::Phase(1).Nat = 3;
  const char* typ[] = {"FE", "SPHS", "O2-"};
  for (int i = 1; i <= 3; ++i) {
    RD::Atoms(i).Atom = i == 2 ? "Fe2" : "A" + std::to_string(i);
    RD::Atoms(i).Typ = typ[i - 1];
    RD::Atoms(i).N_t = i == 2 ? 4 : 0;
    RD::Atoms(i).Val(1) = 0.1f * static_cast<float>(i);
    RD::Atoms(i).Val(5) = 1.0f;
    RD::Atoms(i).Val(20) = 2.0f;
  }
  float total = 0.0f, atz = 0.0f;
  Vardex_Setup::List_Atom_Masses(1, total, atz, false);
  vx::rt::flush(7);
  EXPECT_TRUE(file_lines(folder.path() + "/masses.out").empty());
  Vardex_Setup::List_Atom_Masses(1, total, atz, true);
  vx::rt::close(7);
  EXPECT_EQ(file_lines(folder.path() + "/masses.out"),
            (std::vector<std::string>{"      -> Atom: FE  ,  Chemical element: FE  Atomic Mass:    55.8470",
                                      "      -> Atom: SPHS,  Chemical element: FE  Atomic Mass:   111.6940",
                                      "      -> Atom: O2- ,  Chemical element: O   Atomic Mass:    15.9994"}));
  CT::Release_Element_Table();
  RD::Set_Control_Defaults();
}

// An orbital atom runs through the set-up, and the listing shows its spherically averaged form factor at
// sin(theta)/lambda = 0.01 .. 1.00: here a 2p function of Zeff 3, so Occ <j0> 0.269542 at each step.
TEST(Phase_Setup, OrbitalAtomListsItsInitialFormFactor) {
  Job job("nacl_n");
  RD::Control_Atom_Record& a = RD::Atoms(1);
  a.Typ = "DIPO";
  a.N_t = 4;
  a.Val(RD::atom::Form_First) = 1.0f;      // Occ
  a.Val(RD::atom::Form_First + 4) = 1.0f;  // A(10+)
  a.Val(RD::atom::Form_First + 6) = 3.0f;  // Zeff
  a.Spc = 1;
  RD::Orbitals(1) = RD::Orbital_Object{};
  RD::Orbitals(1).Ints(2) = 2;  // hydrogen-like, n = 2
  job.run();
  EXPECT_EQ(job.stop, -1) << (job.screen.empty() ? "" : job.screen.back());
  const std::vector<std::string> out = job.listing();
  const auto head = std::find(out.begin(), out.end(), " => Initial magnetic form-factor for atom: " + a.Atom.str() + "  DIPO");
  ASSERT_NE(head, out.end());
  ASSERT_GE(out.end() - head, 12);
  EXPECT_EQ(*(head + 1), "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
  for (int line = 0; line < 10; ++line) {
    const std::string& l = *(head + 2 + line);
    ASSERT_EQ(l.size(), 120u) << l;
    for (int k = 0; k < 10; ++k) {
      const float s = 0.01f * static_cast<float>(10 * line + k + 1);
      vx::rt::FVec<float, 2> jl{}, djl{};
      Vardex_Radial_Integrals::Hydrogen_Radial_Integrals(2, 1, 2, 3.0f, 4.0f * 3.14159265f * s, jl, djl);
      EXPECT_NEAR(std::stof(l.substr(static_cast<size_t>(12 * k), 12)), 0.269542f * jl(1), 1.5e-5f) << s;
    }
  }
}

// ------------------------------------------------------------------------------------------------ stops

TEST(Phase_Setup, GatedPathsAndStops) {
  struct Case {
    std::function<void()> set;
    std::string line;
  };
  const std::string na = " => Not available in this build: ";
  auto pp = [] () -> RD::Phase_Pattern_Record& { return RD::Phase_Pattern(1, 1); };
  const std::vector<Case> cases = {
      {[] { RD::Run.Cry = 5; }, na + "Cry 5 (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)"},
      {[] { RD::Phase(1).Jbt = 7; }, na + "Jbt 7 (phases other than crystal structures, profile matching and magnetic phases)"},
      // A modulated phase reads neither shift nor magnetic matrices beside basis functions.
      {[] { RD::Phase(1).Jbt = 15, RD::Phase(1).Isy = -2; }, na + "Isy -2 (basis functions) on a phase of type Jbt 15"},
      // The helix kernel turns the moments by magnetic matrices, which a phase given by basis functions has none of.
      {[] { RD::Phase(1).Jbt = 1, RD::Phase(1).Isy = -2, RD::Phase(1).Hel = 2; },
       na + "Hel 2 on a phase given by basis functions (Isy -2)"},
      // A phase given by its magnetic group reads its reflection file as any other: here none is there.
      {[] {
         RD::Phase(1).Magnetic_Group = RD::L_True;
         RD::Phase_Pattern(1, 1).Irf = 2;
       },
       " => Error opening a (hkl)-file: nacl_n1.hkl,hkl1.hkl,nacl_n.int Unit:15"},
      // The axis models divide by the length of their axis: one of no length is refused.
      {[] { RD::Phase(1).Size_Model = -1; }, " => The platelet or needle axis (Size-Model -1) of phase 1 has no length"},
      {[] { RD::Phase(1).ModS = 1; }, " => The shift axis (ModS 1) of phase 1 has no length"},
      {[] { RD::Phase(1).Strain_Model = 7; }, " => The microstrain axis (Strain-Model 7) of phase 1 has no length"},
      // An MPOL atom takes its <jl> from the magnetic species of its label: a nuclear phase gives it none.
      {[] {
         RD::Atoms(2).Typ = "MPOL";
         RD::Atoms(2).Val(RD::atom::Form_First) = 1.0f;
       },
       " => No <j0> coefficients for species (none) of atom Cl (MPOL)"},
      // A pattern in Q or 1/d forms the constant-wavelength shapes only.
      {[] { RD::Pattern(1).Uni = 3, RD::Phase_Pattern(1, 1).Npr = 6; }, na + "Npr 6 on a pattern in Q (Uni 3)"},
      // Laue sets have no structure factor of modulated phases.
      {[&] { RD::Pattern(1).Uni = 10, RD::Phase(1).Jbt = 15, pp().Irf = 4; },
       na + "Jbt 15 with Laue data (no Laue structure factor of this kind)"},
      // A set of integrated intensities (either sign) is read from the job's files: here none is there.
      {[&] { pp().Irf = 4; }, " => Error opening a (hkl)-file: nacl_n1.hkl,hkl1.hkl,nacl_n.int Unit:15"},
      {[&] { pp().Irf = -4; }, " => Error opening a (hkl)-file: nacl_n1.hkl,hkl1.hkl,nacl_n.int Unit:15"},
      {[&] { pp().Irf = 4, RD::Phase(1).Jbt = 3; },
       na + "Jbt 3 with integrated intensities (no single-crystal structure factor of this kind)"},
      // A simulation computes every phase as a set of integrated intensities, whatever its Irf.
      {[&] { RD::Run.Cry = 4, RD::Phase(1).Jbt = 3; },
       na + "Jbt 3 with integrated intensities (no single-crystal structure factor of this kind)"},
      // The simulation has no modulated kernel, though a refinement of such a set has one.
      {[&] { RD::Run.Cry = 4, RD::Phase(1).Jbt = 15; },
       na + "Jbt 15 with integrated intensities (no single-crystal structure factor of this kind)"},
      // A reflection file that is not there: the opener's message.
      {[&] { pp().Irf = 2; }, " => Error opening a (hkl)-file: nacl_n1.hkl,hkl1.hkl,nacl_n.int Unit:15"},
      {[&] { pp().Irf = 5; }, " =>  Illegal IRF value"},
      {[] { RD::Phase(1).SpG.Number = 0; },
       " =>  Space Group Symbol F m -3 m is illegal: reflections cannot be generated!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Job job("nacl_n");
    c.set();
    job.run();
    EXPECT_EQ(job.stop, 1);
    ASSERT_FALSE(job.screen.empty());
    EXPECT_EQ(job.screen.back(), c.line);
  }
  // A phase that does not contribute to the pattern is not stopped by the pattern's paths.
  Job job("nacl_n");
  RD::Pattern(1).Uni = 1;
  pp().Contributes = 0;
  job.run();
  EXPECT_EQ(job.stop, -1);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).N_Refl, 0);
}

}  // namespace
