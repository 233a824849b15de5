// The annealing cost's speed paths on the anglesite job: the fast nuclear kernel gives its formula's values (within the
// rounding of the same arithmetic), and the incremental cost (only the atoms a move changed recomputed, the earlier sums
// taken back after an undo) gives the full cost's bits along a random walk of accepted and rejected moves, falling back where it must.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "test_access.hpp"

namespace {

namespace SA = Vardex_Annealing;
namespace FS = Vardex_Fast_Structure_Factor;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;

using annealing_test::fixed_stream;
using annealing_test::sa_values;

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Incremental : public annealing_test::Search_Job_Test {
 protected:
  Incremental() : Search_Job_Test("annealing_incremental_", "sa", "anglesite_sa.pcr", "sxtal/anglesite_n_sa.int") {}
  void SetUp() override {
    Search_Job_Test::SetUp();
    sa_values().Uniform_Source = fixed_stream(5);
    RD::Run.InitConf = 0;
    SA::Prepare_Annealed_Phase(1, 1, RD::Run.Nre, a);
  }
  float cost() const {
    float c = -1.0f;
    SA::Simann_Cost(1, 1, a.Offset, a.Last, a.Used_First, a.Obs_Sum, c);
    return c;
  }
  SA::Incremental_Cost_Scope scope() const { return {1, 1, a.Offset, a.Last, a.Used_First}; }
  std::vector<float> ff() const {
    std::vector<float> v;
    for (int j = a.Last; j >= a.Used_First; --j) v.push_back(D::FF(j, 1));
    return v;
  }

  // A walk of trial moves from the model as it stands, with the stream and temperature of the seed: each cost, and
  // how many moves were rejected (undone).
  struct Walk {
    std::vector<float> costs;
    std::vector<std::vector<float>> ff;
    int rejected = 0;
  };
  Walk walk(unsigned seed, int moves) {
    sa_values().Uniform_Source = fixed_stream(seed);
    Walk w;
    float current = cost();
    SA::Shift_Undo undo;
    for (int m = 0; m < moves; ++m) {
      const int i = m % RD::Run.Nre + 1;
      int position = RD::Run.Nre;
      float shift = 0.02f * (2.0f * SA::Uniform() - 1.0f);
      if (std::fabs(shift) < 1.0e-3f) shift = 1.0e-3f;
      bool halved = false;
      SA::Apply_Parameter_Shift(1, 1, i, position, a.Links.Count(i), a.Links, shift, halved, &undo);
      const float c = cost();
      w.costs.push_back(c);
      w.ff.push_back(ff());
      if (c <= current || SA::Uniform() < std::exp(-(c - current) / 2.0f)) {
        current = c;
      } else {
        SA::Undo_Parameter_Shift(undo);
        ++w.rejected;
      }
    }
    return w;
  }

  SA::Annealed_Phase a;
};

// The move's formula as written: the exponential of every operator, the sine and the cosine of every phase. With
// allowed, also what another rounding of the same arithmetic (a product and a sum fused into one multiply-add) may move
// it by: each term's phase, a sum of products of the size of |psi|, by a few units of its last place and so the term by
// that times its size, the term's own factors by a few units of theirs, and each addition over the operators and the
// atoms by a unit of the sum's size; F2 by twice its amplitudes times theirs.
float formula_f2(int j, const SA::Annealed_Phase& a, float* allowed = nullptr) {
  const RD::Phase_Record& ph = RD::Phase(1);
  const vx::rt::V3<float> H = SA::detail::Scattering_Vector(1, 1, j);
  const float s2 = SA::detail::S_Squared(Vardex_Reflections::Metric_Matrix(1, 1), H);
  float A = 0.0f, B = 0.0f, A2 = 0.0f, B2 = 0.0f;
  double size = 0.0, moved = 0.0;  // the sum of the terms' sizes, and the bound on what a rounding moves them by
  for (int n = 1; n <= ph.Nat; ++n) {
    const RD::Control_Atom_Record& at = RD::Atoms(n);
    const auto b = [&](int k) { return at.Val(RD::atom::Beta_First + k); };
    const float f = D::VAR((a.Last - j) * ph.Nat + n, 1);
    const float w = at.Val(RD::atom::Occ) * std::exp(-at.Val(RD::atom::Biso) * s2);
    const int m = std::abs(SD::Atom_Species(n, 1));
    const float fpp = m != 0 ? w * SD::Species_Fpp(m, 1) : 0.0f;
    float C = 0.0f, S = 0.0f;
    for (int i = 1; i <= ph.Nsym; ++i) {
      const int rot = std::abs(ph.Op(i).Rot);
      const float sg = ph.Op(i).Rot < 0 ? -1.0f : 1.0f;
      float h[3];
      for (int c = 1; c <= 3; ++c)
        h[c - 1] = sg * (H(1) * static_cast<float>(CS::Standard_Rotations(rot, 1, c)) +
                         H(2) * static_cast<float>(CS::Standard_Rotations(rot, 2, c)) +
                         H(3) * static_cast<float>(CS::Standard_Rotations(rot, 3, c)));
      const float T = std::exp(-(b(0) * h[0] * h[0] + b(1) * h[1] * h[1] + b(2) * h[2] * h[2] +
                                 2.0f * b(3) * h[0] * h[1] + 2.0f * b(4) * h[0] * h[2] + 2.0f * b(5) * h[1] * h[2]));
      const float psi = 6.2831855f * (h[0] * at.Val(RD::atom::X) + h[1] * at.Val(RD::atom::Y) +
                                      h[2] * at.Val(RD::atom::Z) + H(1) * ph.Op(i).Tr(1) + H(2) * ph.Op(i).Tr(2) +
                                      H(3) * ph.Op(i).Tr(3));
      C += T * std::cos(psi);
      if (ph.Cen == 1) S += T * std::sin(psi);
      const double term = static_cast<double>(T) * (std::fabs(static_cast<double>(f * w)) + std::fabs(static_cast<double>(fpp)));
      size += term;
      moved += term * (4.0 * std::fabs(static_cast<double>(psi)) + 8.0);
    }
    A += C * f * w;
    A2 += C * fpp;
    if (ph.Cen == 1) {
      B += S * f * w;
      B2 += S * fpp;
    }
  }
  float F2 = A * A + B * B + A2 * A2 + B2 * B2;
  if (allowed != nullptr) {
    const double eps = static_cast<double>(std::numeric_limits<float>::epsilon());
    const double amplitude_moved = eps * (moved + static_cast<double>(ph.Nsym + ph.Nat) * size);
    const double amplitudes = std::fabs(static_cast<double>(A)) + std::fabs(static_cast<double>(B)) +
                              std::fabs(static_cast<double>(A2)) + std::fabs(static_cast<double>(B2));
    *allowed = static_cast<float>(static_cast<double>(ph.Multiplicity) *
                                  (4.0 * amplitudes * amplitude_moved + 4.0 * amplitude_moved * amplitude_moved +
                                   4.0 * eps * static_cast<double>(F2)));
  }
  if (std::abs(RD::Phase_Pattern(1, 1).Irf) == 4 && std::abs(RD::Run.ipow) < 2) F2 += 2.0f * (A2 * B - B2 * A);
  return static_cast<float>(ph.Multiplicity) * F2;
}

// The kernel skips the exponential of isotropic atoms and the sines of centric phases, and forms h.R once per
// reflection: every reflection still gets the formula's value, centric and isotropic as the job is, and acentric with
// anisotropic atoms, within what another rounding of the same arithmetic moves it by (the formula's bound).
TEST_F(Incremental, FastKernelGivesTheFormulasValues) {
  struct Case {
    const char* name;
    int cen;
    bool anisotropic;
  } cases[] = {{"centric, isotropic", 2, false}, {"acentric, anisotropic", 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RD::Phase(1).Cen = k.cen;
    if (k.anisotropic)
      for (int n = 1; n <= 5; ++n)
        for (int b = 0; b < 6; ++b) RD::Atoms(n).Val(RD::atom::Beta_First + b) = 0.001f * static_cast<float>(n + b);
    cost();
    int differ = 0;
    for (int j = a.Last; j >= a.Used_First; --j) {
      float allowed = 0.0f;
      const float want = formula_f2(j, a, &allowed);
      const float got = D::FF(j, 1);
      if (!(std::fabs(got - want) <= allowed) && differ++ < 3)
        ADD_FAILURE() << "reflection " << j << ": kernel " << got << ", formula " << want << " (within " << allowed << ")";
    }
    EXPECT_EQ(differ, 0);
  }
}

// Along a walk of 300 moves (about half rejected and undone), the incremental cost and the structure factors are
// the full evaluation's bit for bit; each evaluation computes one atom (all five at the first), and an atom put back
// by an undo takes its earlier sums without computing.
TEST_F(Incremental, AgreesWithTheFullCostAlongARandomWalk) {
  std::vector<float> start;
  for (int n = 1; n <= 5; ++n)
    for (int s = RD::atom::X; s <= RD::atom::Z; ++s) start.push_back(RD::Atoms(n).Val(s));
  const Walk full = walk(21, 300);
  for (int n = 1, k = 0; n <= 5; ++n)
    for (int s = RD::atom::X; s <= RD::atom::Z; ++s) RD::Atoms(n).Val(s) = start[static_cast<size_t>(k++)];
  SA::Incremental_Cost_Scope open = scope();
  const Walk inc = walk(21, 300);
  ASSERT_EQ(inc.costs.size(), full.costs.size());
  EXPECT_EQ(inc.rejected, full.rejected);
  EXPECT_GT(full.rejected, 30);
  EXPECT_LT(full.rejected, 270);
  int differ = 0;
  for (size_t m = 0; m < full.costs.size(); ++m) {
    if ((!same_bits(inc.costs[m], full.costs[m]) || inc.ff[m] != full.ff[m]) && differ++ < 3)
      ADD_FAILURE() << "move " << m << ": incremental " << inc.costs[m] << ", full " << full.costs[m];
  }
  EXPECT_EQ(differ, 0);
  const SA::Incremental_Counts n = open.Counts();
  EXPECT_EQ(n.Computed, 5 + 300);
  EXPECT_GT(n.Restored, 0);
  EXPECT_LE(n.Restored, inc.rejected);

  // A move, its cost, the undo: the next cost is the one before the move, bit for bit, with nothing computed.
  const float before = cost();
  int position = RD::Run.Nre;
  float shift = 0.013f;
  bool halved = false;
  SA::Shift_Undo undo;
  SA::Apply_Parameter_Shift(1, 1, 10, position, a.Links.Count(10), a.Links, shift, halved, &undo);
  const float moved = cost();
  EXPECT_NE(moved, before);
  SA::Undo_Parameter_Shift(undo);
  const SA::Incremental_Counts m = open.Counts();
  EXPECT_TRUE(same_bits(cost(), before));
  EXPECT_EQ(open.Counts().Computed, m.Computed);
  EXPECT_EQ(open.Counts().Restored, m.Restored + 1);
}

// What the kept sums do not cover: a parameter that drives two atoms recomputes both; a changed cell recomputes every
// atom; another range, or a phase kind other than nuclear, is evaluated in full. The costs stay the full ones.
TEST_F(Incremental, RecomputesOrFallsBackWhereItMust) {
  SA::Incremental_Cost_Scope open = scope();
  cost();
  auto full_cost = [&] {
    SA::Incremental_Cost_Scope other(1, 1, a.Offset, a.Last, a.Used_First - 1);  // covers no call of this test
    return cost();
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    long computed;  // atoms computed by the next cost
  } cases[] = {
      {"two atoms of one parameter",
       [] {
         RD::Atoms(1).Val(RD::atom::X) += 0.01f;
         RD::Atoms(2).Val(RD::atom::X) -= 0.01f;
       },
       2},
      {"a beta", [] { RD::Atoms(3).Val(RD::atom::Beta_First + 1) = 0.002f; }, 1},
      {"the cell", [] { RD::Phase_Pattern(1, 1).Val(RD::slot::Metric_A) *= 1.001f; }, 5},
      {"a scale only", [] { RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(1)) *= 1.1f; }, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.change();
    const long before = open.Counts().Computed;
    const float c = cost();
    EXPECT_EQ(open.Counts().Computed - before, k.computed);
    EXPECT_TRUE(same_bits(c, full_cost()));
  }
  // Another range: the full evaluation, the kept sums untouched.
  const SA::Incremental_Counts before = open.Counts();
  float c = 0.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.Used_First + 1, a.Obs_Sum, c);
  RD::Phase(1).Jbt = 6;
  cost();
  RD::Phase(1).Jbt = 0;
  const SA::Incremental_Counts after = open.Counts();
  EXPECT_EQ(after.Computed + after.Restored + after.Reused, before.Computed + before.Restored + before.Reused);
}

}  // namespace
