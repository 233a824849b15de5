// The observations of an integrated-intensity set into the normal equations: scales and their derivatives, groups
// of reflections by negative FOBS, thresholds, the half-wavelength companion, twin-domain fractions, weights, and
// a small refinement that finds its scale and structure parameter back.
#include "cycle/Vardex_Sxtal_Intensities.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace SI = Vardex_Sxtal_Intensities;
using vx::rt::V3;

// F2 = x a(r) with a(r) = 10 r, and 20 r for the companion (h 2 of the sets' h 1); parameter 2 is x. No extinction.
struct Model {
  float x = 3.0f;
  SI::Structure_Factor sf() const {
    return [this](int r, int h, int, int, const V3<float>&, float, vx::rt::Vec<float>& d) {
      const float ar = (h == 2 ? 20.0f : 10.0f) * static_cast<float>(r);
      d(2) += ar;
      return x * ar;
    };
  }
};

SI::Extinction no_extinction() {
  return [](int, bool, const V3<float>&, float, float, float, vx::rt::Vec<float>&) { return 1.0f; };
}

SI::Set_Input one_scale_set(int n) {
  SI::Set_Input in;
  in.Npar = 3;
  in.Metric = {0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f};
  in.Scale(1) = 2.0f;
  in.Scale_Num(1) = 1;
  for (int r = 1; r <= n; ++r) {
    SI::Reflection_In ref;
    ref.h = 1, ref.k = r, ref.l = 0;
    ref.ICOD = 1;
    ref.FOBS = 100.0f * static_cast<float>(r);
    ref.SIGM = 2.0f;
    in.Reflections.push_back(ref);
  }
  return in;
}

struct Normal {
  vx::rt::Mat<float> rjac;
  vx::rt::Vec<float> vx;
  explicit Normal(int n) : rjac(n, n), vx(n) {}
};

TEST(Sxtal_Intensities, ObservationsIntoTheNormalEquations) {
  Model m;
  SI::Set_Input in = one_scale_set(2);
  Normal ne(3);
  SI::Set_Output out;
  SI::Accumulate_Set(in, m.sf(), no_extinction(), ne.rjac, ne.vx, out);
  EXPECT_EQ(out.Observations, 2);
  float rjac11 = 0, rjac12 = 0, rjac22 = 0, vx1 = 0, vx2 = 0;
  for (int r = 1; r <= 2; ++r) {
    const float ff = 3.0f * 10.0f * r, ic = 2.0f * ff, io = 100.0f * r, w = 1.0f / 4.0f;
    const float d1 = ff, d2 = 2.0f * 10.0f * r;
    rjac11 += w * d1 * d1, rjac12 += w * d1 * d2, rjac22 += w * d2 * d2;
    vx1 += w * (io - ic) * d1, vx2 += w * (io - ic) * d2;
    EXPECT_FLOAT_EQ(out.FF[static_cast<std::size_t>(r - 1)], ff);
    EXPECT_FLOAT_EQ(out.Calculated[static_cast<std::size_t>(r - 1)], ic);
  }
  EXPECT_FLOAT_EQ(ne.rjac(1, 1), rjac11);
  EXPECT_FLOAT_EQ(ne.rjac(1, 2), rjac12);
  EXPECT_FLOAT_EQ(ne.rjac(2, 2), rjac22);
  EXPECT_EQ(ne.rjac(2, 1), 0.0f);  // the upper triangle only
  EXPECT_FLOAT_EQ(ne.vx(1), vx1);
  EXPECT_FLOAT_EQ(ne.vx(2), vx2);
}

TEST(Sxtal_Intensities, GroupsThresholdsAndUncalculatedReflections) {
  Model m;
  struct Case {
    const char* what;
    std::vector<float> fobs;
    std::vector<int> icod;
    int observations, dropped;
    std::vector<float> calculated;
  };
  const Case cases[] = {
      {"negative FOBS joins the next", {-1.0f, 500.0f}, {1, 1}, 1, 0, {0.0f, 2.0f * 3.0f * 30.0f}},
      {"below the threshold drops the group", {-1.0f, 1.0f, 300.0f}, {1, 1, 1}, 1, 1, {0.0f, 0.0f, 180.0f}},
      {"an open group at the end is dropped", {100.0f, -1.0f}, {1, 1}, 1, 1, {60.0f, 0.0f}},
      {"ICOD 0 adds nothing but closes", {-1.0f, 300.0f}, {1, 0}, 1, 0, {0.0f, 60.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SI::Set_Input in = one_scale_set(static_cast<int>(c.fobs.size()));
    in.Rmub = 3.0f;
    for (std::size_t i = 0; i < c.fobs.size(); ++i) in.Reflections[i].FOBS = c.fobs[i], in.Reflections[i].ICOD = c.icod[i];
    Normal ne(3);
    SI::Set_Output out;
    SI::Accumulate_Set(in, m.sf(), no_extinction(), ne.rjac, ne.vx, out);
    EXPECT_EQ(out.Observations, c.observations);
    EXPECT_EQ(out.Dropped, c.dropped);
    for (std::size_t i = 0; i < c.calculated.size(); ++i) EXPECT_FLOAT_EQ(out.Calculated[i], c.calculated[i]) << i;
  }
}

TEST(Sxtal_Intensities, HalfWavelengthCompanion) {
  Model m;
  SI::Set_Input in = one_scale_set(1);
  in.Reflections[0].IWW = 1;
  in.Lambda_Half = 0.05f;
  in.Lambda_Half_Num = 3;
  // The companion's extinction at half the wavelength.
  float lambda_seen = 0.0f;
  SI::Extinction ext = [&](int, bool companion, const V3<float>&, float, float lam, float, vx::rt::Vec<float>&) {
    if (companion) lambda_seen = lam;
    return companion ? 0.8f : 1.0f;
  };
  in.Lambda = 0.7f;
  Normal ne(3);
  SI::Set_Output out;
  SI::Accumulate_Set(in, m.sf(), ext, ne.rjac, ne.vx, out);
  EXPECT_FLOAT_EQ(lambda_seen, 0.35f);
  const float ff = 30.0f, f2 = 3.0f * 20.0f, s = 2.0f, z = 0.05f, y2 = 0.8f;
  EXPECT_FLOAT_EQ(out.FF_Half[0], f2);
  EXPECT_FLOAT_EQ(out.Calculated[0], s * (ff + z * f2 * y2));
  // d/dz = s y2 F2(2h); d/dscale = FF + z y2 F2(2h).
  const float dz = s * y2 * f2, ds = ff + z * y2 * f2;
  const float w = 1.0f / 4.0f;
  EXPECT_FLOAT_EQ(ne.rjac(3, 3), w * dz * dz);
  EXPECT_FLOAT_EQ(ne.rjac(1, 1), w * ds * ds);
  // x-Lamb1_2 of 1e-4 exactly and not refined: no companion.
  in.Lambda_Half = 1.0e-4f;
  in.Lambda_Half_Num = 0;
  Normal n2(3);
  SI::Accumulate_Set(in, m.sf(), ext, n2.rjac, n2.vx, out);
  EXPECT_FLOAT_EQ(out.FF_Half[0], 0.0f);
  EXPECT_FLOAT_EQ(out.Calculated[0], s * ff);
}

TEST(Sxtal_Intensities, TwinDomainFractions) {
  Model m;
  SI::Set_Input in = one_scale_set(2);
  in.Domain_Fractions = true;
  in.N_Domains = 2;
  in.Scale(1) = 2.0f, in.Scale_Num(1) = 1;
  in.Scale(2) = 0.3f, in.Scale_Num(2) = 3;  // Dom_x1; the second fraction is 1 - 0.3
  in.Reflections[0].ICOD = 1;
  in.Reflections[1].ICOD = 2;
  in.W_Pat = 5.0f;  // not applied in this variant
  Normal ne(3);
  SI::Set_Output out;
  SI::Accumulate_Set(in, m.sf(), no_extinction(), ne.rjac, ne.vx, out);
  EXPECT_FLOAT_EQ(out.Calculated[0], 2.0f * 0.3f * 30.0f);
  EXPECT_FLOAT_EQ(out.Calculated[1], 2.0f * 0.7f * 60.0f);
  // Reflection 1: dS = 0.3 FF, dD1 = S FF; reflection 2 (the last domain): dS = 0.7 FF, dD1 = -S FF.
  const float w = 0.25f;
  EXPECT_FLOAT_EQ(ne.rjac(3, 3), w * (60.0f * 60.0f + 120.0f * 120.0f));
  EXPECT_FLOAT_EQ(ne.rjac(1, 3), w * (0.3f * 30.0f * 60.0f - 0.7f * 60.0f * 120.0f));
}

TEST(Sxtal_Intensities, VarianceByScheme) {
  SI::Set_Input in;
  float q = 0.0f;
  struct Case {
    int iwg;
    float rmuc, chi2, c;
    float want, want_q;
  };
  const float io = 100.0f, ic = 80.0f, sig = 4.0f, stl = 0.5f;
  const float p3 = 0.4f * io + 0.6f * ic;
  const Case cases[] = {
      {0, 0.0f, 0.0f, 0.0f, 16.0f, 1.0f},
      {1, 0.0f, 0.0f, 0.0f, 9.0f, 1.0f},
      {2, 0.0f, 0.0f, 0.0f, 16.0f + 0.04f * (260.0f / 3.0f) * (260.0f / 3.0f), 1.0f},
      {3, 0.0f, 0.0f, 0.5f, 16.0f + 0.2f + 0.3f * stl + (0.02f * p3) * (0.02f * p3) + 0.1f * p3, std::exp(0.5f * 0.25f)},
      {3, 0.0f, 0.0f, -0.5f, 16.0f + 0.2f + 0.3f * stl + (0.02f * p3) * (0.02f * p3) + 0.1f * p3,
       1.0f - std::exp(-0.5f * 0.25f)},
      {3, 0.0f, 0.0f, 5e-5f, 16.0f + 0.2f + 0.3f * stl + (0.02f * p3) * (0.02f * p3) + 0.1f * p3, 1.0f},
      {0, 0.9f, 4.0f, 0.0f, 16.0f, 1.0f},   // Rmuc 0.9 exactly: not scaled
      {0, 1.0f, 4.0f, 0.0f, 64.0f, 1.0f},
      {0, 1.0f, 0.05f, 0.0f, 16.0f, 1.0f},  // no chi2 worth using yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iwg);
    in.Iwg = c.iwg;
    in.Mean_Variance = 9.0f;
    in.Rmuc = c.rmuc;
    in.Last_Chi2 = c.chi2;
    in.Wght = {0.02f, 0.1f, c.c, 0.2f, 0.3f, 0.4f};
    EXPECT_NEAR(SI::Observation_Variance(in, io, ic, sig, stl, q), c.want, 1e-4f * c.want);
    EXPECT_NEAR(q, c.want_q, 1e-6f);
  }
}

// Least squares on the set's normal equations: from a scale 30 % off and a structure parameter off, both come
// back.
TEST(Sxtal_Intensities, RefinementFindsScaleAndParameterBack) {
  // F2 = (u + v r)^2 style model: F2(r) = (1 + x r)^2 with the true x = 0.7, scale 1.3.
  float x = 0.55f, scale = 1.3f * 0.7f;
  const float x_true = 0.7f, s_true = 1.3f;
  SI::Set_Input in;
  in.Npar = 2;
  in.Scale_Num(1) = 1;
  for (int r = 1; r <= 12; ++r) {
    SI::Reflection_In ref;
    ref.h = r;
    ref.ICOD = 1;
    const float f = 1.0f + x_true * static_cast<float>(r);
    ref.FOBS = s_true * f * f;
    ref.SIGM = 0.01f * ref.FOBS + 1.0f;
    in.Reflections.push_back(ref);
  }
  for (int cycle = 0; cycle < 12; ++cycle) {
    in.Scale(1) = scale;
    SI::Structure_Factor sf = [&](int r, int, int, int, const V3<float>&, float, vx::rt::Vec<float>& d) {
      const float f = 1.0f + x * static_cast<float>(r);
      d(2) += 2.0f * f * static_cast<float>(r);
      return f * f;
    };
    Normal ne(2);
    SI::Set_Output out;
    SI::Accumulate_Set(in, sf, no_extinction(), ne.rjac, ne.vx, out);
    const double a = ne.rjac(1, 1), b = ne.rjac(1, 2), c = ne.rjac(2, 2), v1 = ne.vx(1), v2 = ne.vx(2);
    const double det = a * c - b * b;
    scale += static_cast<float>((c * v1 - b * v2) / det);
    x += static_cast<float>((a * v2 - b * v1) / det);
  }
  EXPECT_NEAR(scale, s_true, 1e-4f * s_true);
  EXPECT_NEAR(x, x_true, 1e-5f);
}

TEST(Sxtal_Intensities, ObservedToCalculatedRatioAndStartingScale) {
  Model m;
  SI::Set_Input in = one_scale_set(3);  // FOBS 100 200 300, calculated 2 x 3 x 10 r = 60 r
  in.Rmub = 3.0f;
  in.Reflections[1].FOBS = -1.0f;  // joins reflection 3
  SI::Set_Output out;
  const float ratio = SI::Observed_Calculated_Ratio(in, m.sf(), no_extinction(), out);
  EXPECT_FLOAT_EQ(ratio, (100.0f + 300.0f) / (60.0f + 120.0f + 180.0f));
  EXPECT_EQ(out.Observations, 2);
  // Nothing observed: ratio 0, which leaves the scales alone.
  for (auto& r : in.Reflections) r.FOBS = 1.0f;
  EXPECT_EQ(SI::Observed_Calculated_Ratio(in, m.sf(), no_extinction(), out), 0.0f);
  struct Case {
    float ratio, factor;
  };
  for (const Case c : {Case{1.4f, 1.0f}, Case{1.6f, 1.6f}, Case{0.4f, 0.4f}, Case{0.6f, 1.0f}, Case{0.0f, 1.0f},
                       Case{-2.0f, 1.0f}}) {
    SCOPED_TRACE(c.ratio);
    EXPECT_FLOAT_EQ(SI::Starting_Scale_Factor(c.ratio), c.factor);
  }
}

// The observations held back in blocks reach the equations within single precision of the sums in double
// precision (the blocks' fused multiply-adds of scaled rows round otherwise than Add_Observation one at a time), for
// one parameter, an odd number and the benchmark's 161, with more observations than a block and an observation with
// an infinite derivative among them (added in its place by the walk, the others around it in blocks: whatever it
// makes infinite or NaN is so in both); a finish() with nothing held changes nothing.
TEST(Sxtal_Intensities, ObservationsInBlocksAsOneAtATime) {
  constexpr int Observations = 450;
  for (const int npar : {1, 5, 161}) {
    std::mt19937 gen(static_cast<unsigned>(npar));
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    Normal blocked(npar + 2), walked(npar + 2);
    const size_t side = static_cast<size_t>(npar) + 2;
    std::vector<double> exact(side * side), mag(side * side), vx_exact(side), vx_mag(side);
    {
      SI::Observation_Rows rows(blocked.rjac, blocked.vx, npar);
      vx::rt::Vec<float> acc(npar);
      for (int o = 1; o <= Observations; ++o) {
        for (int i = 1; i <= npar; ++i) acc(i) = (o + i) % 4 == 0 ? 0.0f : u(gen);
        if (o == 90) acc(npar) = std::numeric_limits<float>::infinity();
        const float g = 0.5f + 0.25f * u(gen), delta = u(gen);
        rows.add(g, delta, acc);
        SI::Add_Observation(g, delta, acc, npar, walked.rjac, walked.vx);
        for (int i = 1; i <= npar; ++i) {
          const double gi = static_cast<double>(g) * static_cast<double>(acc(i));
          vx_exact[static_cast<size_t>(i)] += static_cast<double>(delta) * gi;
          vx_mag[static_cast<size_t>(i)] += std::fabs(static_cast<double>(delta) * gi);
          for (int j = i; j <= npar; ++j) {
            const double term = gi * static_cast<double>(acc(j));
            exact[static_cast<size_t>(i) * side + static_cast<size_t>(j)] += term;
            mag[static_cast<size_t>(i) * side + static_cast<size_t>(j)] += std::fabs(term);
          }
        }
      }
      rows.finish();
      rows.finish();
    }
    const auto bits = [](float x) { return std::isnan(x) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(x); };
    const double unit = std::ldexp(1.0, -24) * (Observations + 5) * 1.01;
    const auto near = [&](float ours, float walk, double sum, double size) {
      if (!std::isfinite(walk) || size == 0.0) return bits(ours) == bits(walk);
      return std::fabs(static_cast<double>(ours) - sum) <= unit * size;
    };
    for (int j = 1; j <= npar + 2; ++j) {
      const size_t jj = static_cast<size_t>(j);
      EXPECT_TRUE(near(blocked.vx(j), walked.vx(j), j <= npar ? vx_exact[jj] : 0.0, j <= npar ? vx_mag[jj] : 0.0))
          << npar << " parameters, vx(" << j << ") " << blocked.vx(j) << " against " << walked.vx(j);
      for (int i = 1; i <= npar + 2; ++i) {
        const bool inside = i <= j && j <= npar;
        const size_t k = static_cast<size_t>(i) * side + jj;
        ASSERT_TRUE(near(blocked.rjac(i, j), walked.rjac(i, j), inside ? exact[k] : 0.0, inside ? mag[k] : 0.0))
            << npar << " parameters, (" << i << "," << j << ") " << blocked.rjac(i, j) << " against "
            << walked.rjac(i, j);
      }
    }
  }
}

}  // namespace
