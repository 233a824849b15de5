// Integrated-intensity sets: the format and its repair, the codes of a reflection, the Becker-Coppens coefficients,
// the cluster factor, the extinction factor by model, and the reader on small files (good and broken).
#include "reflections/Vardex_Sxtal_Data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pattern_data/Vardex_Intensity_Corrections.hpp"
#include "support/listing_support.hpp"

namespace {

namespace SX = Vardex_Sxtal_Data;

// Repair_Format edits the string in place and returns 0 when nothing is missing, 1 when fields
// were appended, and -1 when they do not fit, in which case the string stays as it was.
TEST(Sxtal_Format, RealFieldsAndRepair) {
  struct Case {
    const char* format;
    int required, nf, result;
    const char* after;
  };
  // The repair appends required minus counted fields before the closing bracket. The second format
  // has two F fields of five, so 3f8.0 is added; the flipping-ratio format has two of seven, so
  // 5f8.0.
  const Case cases[] = {
      {"(3i4,2f8.2,i4,3f8.2)", 5, 5, 0, "(3i4,2f8.2,i4,3f8.2)"},
      {"(3i4,f8.2,f8.2,i4)", 5, 2, 1, "(3i4,f8.2,f8.2,i4,3f8.0)"},
      {"(3i4,2e10.3,i4,3g8.2)", 5, 0, 1, "(3i4,2e10.3,i4,3g8.2,5f8.0)"},  // E and G fields are not counted
      {"(3i4,2f8.2,i4)", 7, 2, 1, "(3i4,2f8.2,i4,5f8.0)"},                // flipping ratios
      {"(3i4,2f8.2,i4,5x,2f8.2,a10,2x,i3,4x,i3,4x,i3,8x,i6,2x,i6)", 5, 4, -1, nullptr},  // no room for the repair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(SX::Count_Real_Fields(c.format), c.nf);
    std::string f = c.format;
    EXPECT_EQ(SX::Repair_Format(f, c.required), c.result);
    EXPECT_EQ(f, c.after != nullptr ? c.after : c.format);
  }
  // Five reals are the value, its sigma and three direction cosines. Flipping ratios, first
  // argument 2, need two more, and a further one when the second argument is 1.
  EXPECT_EQ(SX::Required_Real_Fields(0, 1), 5);
  EXPECT_EQ(SX::Required_Real_Fields(2, 0), 7);
  EXPECT_EQ(SX::Required_Real_Fields(2, 1), 8);
}

TEST(Sxtal_Codes, CodeStorageAndDomain) {
  // Each index is shifted by 128 to fill one byte, so 1, 2, 3 become 129, 130, 131, with h in the
  // highest of the three bytes.
  EXPECT_EQ(SX::Reflection_Code(1, 1, 2, 3), (1 << 27) + (1 << 24) + 129 * 65536 + 130 * 256 + 131);
  // First arguments above 8 reuse the multiples 1 to 8 of 2^27 with a minus sign: 9 has the
  // magnitude of 1, and 16 that of 8. The largest magnitude, 2^30 + 2^25 - 1, thus still fits a
  // 32-bit int.
  EXPECT_EQ(SX::Reflection_Code(9, -128, 0, 127), -((1 << 27) + (1 << 24) + 0 * 65536 + 128 * 256 + 255));
  EXPECT_EQ(SX::Reflection_Code(16, 127, 127, 127), -(8 * (1 << 27) + (1 << 24) + 255 * 65536 + 255 * 256 + 255));
  // 128 + 128 = 256 would spill out of its byte into the neighbouring index.
  EXPECT_FALSE(SX::Index_In_Code_Range(128, 0, 0));
  EXPECT_EQ(SX::Storage_Index(20000, 1), 20000);
  // Slots are filled downward from the capacity: the seventh reflection goes to 20000 - 7 + 1 =
  // 19994.
  EXPECT_EQ(SX::Storage_Index(20000, 7), 19994);
  struct Case {
    int domain;
    bool cluster;
    int icod;
  };
  // Code 0 means excluded. Single-crystal domains pass unchanged up to 24, while 25 and negative
  // numbers give 0. For a cluster the value 0 means no domain was given and becomes 1, but a
  // negative one still excludes.
  for (const Case c : {Case{25, false, 0}, Case{24, false, 24}, Case{-1, false, 0}, Case{0, true, 1},
                       Case{-3, true, 0}, Case{3, true, 3}}) {
    SCOPED_TRACE(c.domain);
    EXPECT_EQ(SX::Domain_Code(c.domain, c.cluster), c.icod);
  }
}

// The argument of the four coefficient functions is cos(2theta), as the reader passes it; 0.5 and
// -0.5 stand for 2theta of 60 and 120 degrees, one on each side of 90.
TEST(Sxtal_Coefficients, BeckerCoppensAndClusterFactor) {
  EXPECT_FLOAT_EQ(SX::BC_Lorentzian_A(0.5f), 0.1675f);
  EXPECT_FLOAT_EQ(SX::BC_Lorentzian_A(-0.5f), -0.1175f);
  EXPECT_FLOAT_EQ(SX::BC_Lorentzian_B(0.5f), 0.1375f);
  EXPECT_FLOAT_EQ(SX::BC_Lorentzian_B(-0.5f), 0.225f);
  EXPECT_FLOAT_EQ(SX::BC_Gaussian_A(0.5f), 0.88f);
  EXPECT_FLOAT_EQ(SX::BC_Gaussian_A(-0.5f), 0.40f);
  EXPECT_FLOAT_EQ(SX::BC_Gaussian_B(0.5f), 0.0075f);
  EXPECT_FLOAT_EQ(SX::BC_Gaussian_B(-0.5f), 0.0325f);

  struct Case {
    int jtyp;
    double c, k, mur, s2;
  };
  // The cases cover the branches of the polarisation term: none for Jtyp 1, the monochromator term
  // c when k is 0, and the k term when k is positive, for Jtyp 0 and 2.
  for (const Case q : {Case{1, 0.8, 0.0, 0.3, 0.2}, Case{0, 0.8, 0.0, 0.3, 0.2}, Case{0, 0.8, 0.5, 0.1, 0.6},
                       Case{2, 0.0, 0.3, 0.0, 0.05}}) {
    SCOPED_TRACE(q.jtyp);
    const double cost = std::sqrt(1.0 - q.s2);
    // s2 is sin^2(theta) here, not (sin(theta)/lambda)^2 as in the extinction tests. The reference
    // is worked out in double, so the tolerance measures the error of the float code.
    const double a = std::exp(-(1.7133 - 0.0368 * q.s2) * q.mur + (0.0927 + 0.375 * q.s2) * q.mur * q.mur);
    const double c2 = 1.0 - 2.0 * q.s2;
    double want = a / (2.0 * q.s2 * cost);
    // A positive k takes precedence and c is ignored. With k = 0.5 and s2 = 0.6, cos(2theta) is
    // -0.2 and the factor is 1 - 0.5 + 0.5 * 0.04 = 0.52; with c = 0.8 and s2 = 0.2 it is 1 + 0.8
    // * 0.36 = 1.288.
    if (q.jtyp != 1) want *= q.k > 0.0 ? 1.0 - q.k + q.k * c2 * c2 : 1.0 + q.c * c2 * c2;
    const float f = SX::Powder_Cluster_Lp_Absorption(q.jtyp, static_cast<float>(q.c), static_cast<float>(q.k),
                                                     static_cast<float>(q.mur), static_cast<float>(q.s2),
                                                     static_cast<float>(cost));
    EXPECT_NEAR(f, want, 1e-5 * want);
  }
}

// ---------------------------------------------------------------- extinction factor

TEST(Sxtal_Extinction, ShelxIsotropicAndItsWarning) {
  SX::Extinction_Input in;
  in.Model = 1;
  in.FF = 1000.0f;
  in.Ext(1) = 0.5f;
  in.Refined(1) = 1;
  SX::Extinction_Output out;
  SX::Extinction_Factor(in, {1.0f, 2.0f, 0.0f}, 0.0625f, 1.0f, out);
  // sin(theta) = sqrt(0.0625) = 0.25 and sin(2theta) = 0.48412, so x0 = 0.001 * 1000 / 0.48412 =
  // 2.0656. Then y = 1 / sqrt(1 + 0.5 * 2.0656) = 0.70138.
  EXPECT_NEAR(out.CORR, 0.701380f, 2e-6f);
  // -0.5 * x0 * y^2 * FF = -0.5 * 2.0656 * 0.49193 * 1000. The power is y^2 and not y^3 because
  // the derivative is stored divided by CORR.
  EXPECT_NEAR(out.Deriv(1), -508.067f, 2e-3f);
  EXPECT_EQ(out.Set(1), 1);
  EXPECT_FALSE(out.Warning);

  // Ext1 = 0: y = 1 and the derivative -x0 FF / 2.
  in.Ext(1) = 0.0f;
  // The derivative at zero is about -1032.8 and not 0, so a refinement that starts from Ext1 = 0
  // can still move away from it.
  SX::Extinction_Factor(in, {1.0f, 2.0f, 0.0f}, 0.0625f, 1.0f, out);
  EXPECT_FLOAT_EQ(out.CORR, 1.0f);
  EXPECT_NEAR(out.Deriv(1), -0.5f * (0.001f * 1000.0f / std::sin(2.0f * std::asin(0.25f))) * 1000.0f, 1e-2f);

  // A negative Ext1 is taken as 1e-5.
  in.Ext(1) = -0.2f;
  SX::Extinction_Factor(in, {1.0f, 2.0f, 0.0f}, 0.0625f, 1.0f, out);
  EXPECT_TRUE(out.Ext1_Reset);
  EXPECT_FLOAT_EQ(out.Ext1_Used, 1.0e-5f);
  // With 1e-5 the factor is about 1 - 1.03e-5, still distinct from 1 in a float; this shows that
  // the replaced value was really used.
  EXPECT_LT(out.CORR, 1.0f);

  // Beyond the limiting sphere: factor 1, no derivative, the warning holds the indices.
  in.Ext(1) = 0.5f;
  in.f0 = 2.0f;
  // 1.0201 is 1.01^2, so at wavelength 1 the sine of theta would be 1.01 and no angle exists. CORR
  // is then the factor 1 times f0 = 2. The same out is reused, so Set(1), which was 1 after the
  // first call, must be cleared.
  SX::Extinction_Factor(in, {3.0f, -1.0f, 2.0f}, 1.0201f, 1.0f, out);
  EXPECT_FLOAT_EQ(out.CORR, 2.0f);
  EXPECT_EQ(out.Set(1), 0);
  EXPECT_TRUE(out.Warning);
  EXPECT_EQ(out.Warning_Text,
            " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     3.00   -1.00    2.00  Check cell "
            "parameters !!!");
}

TEST(Sxtal_Extinction, EarlyReturnsAndAnisotropicScale) {
  SX::Extinction_Input in;
  in.Model = 1;
  in.FF = 500.0f;
  in.Ext(1) = 0.5f;
  in.f0 = 3.0f;
  in.REFS(1) = 0.42f;
  SX::Extinction_Output out;
  // For 0 0 0 the angle is zero and the formula would divide by sin(2theta) = 0; the result is f0
  // alone.
  SX::Extinction_Factor(in, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, out);
  EXPECT_FLOAT_EQ(out.CORR, 3.0f);
  in.iPow = 2;
  SX::Extinction_Factor(in, {1.0f, 0.0f, 0.0f}, 0.05f, 1.0f, out);
  EXPECT_FLOAT_EQ(out.CORR, 0.42f);  // the cluster factor, without f0

  // Model 4: X-rays scale by 1e-6, neutrons by 1e-3; the derivatives are the monomials of S.
  in = SX::Extinction_Input{};
  in.Model = 4;
  in.FF = 800.0f;
  in.Ext = {0.3f, 0.2f, 0.1f, 0.05f, 0.02f, 0.01f};
  in.Refined = {1, 1, 1, 1, 1, 1};
  const vx::rt::V3<float> h{1.0f, 2.0f, 3.0f};
  const float s2 = 0.09f, lam = 1.2f;
  const double s2t = std::sin(2.0 * std::asin(static_cast<double>(lam * std::sqrt(s2))));
  // Order of the six terms: hh, kk, ll, hk, hl, kl, for h k l = 1 2 3. With the Ext values above
  // the sum is 0.3 + 0.8 + 0.9 + 0.1 + 0.06 + 0.06 = 2.22.
  const double m[6] = {1, 4, 9, 2, 3, 6};
  double sum = 0.0;
  for (int i = 0; i < 6; ++i) sum += static_cast<double>(in.Ext(i + 1)) * m[i];
  for (int jtyp : {0, 1}) {
    SCOPED_TRACE(jtyp);
    in.Jtyp = jtyp;
    SX::Extinction_Factor(in, h, s2, lam, out);
    const double k = jtyp == 0 ? 1e-6 : 1e-3;
    const double l = lam;
    // The division by 4 s2 takes out the length of the scattering vector, which the monomials in
    // h, k, l bring in; here it is 4 * 0.09 = 0.36.
    const double xs = k * l * l * l * 800.0 / (4.0 * static_cast<double>(s2) * s2t);
    const double y = 1.0 / std::sqrt(1.0 + xs * sum);
    EXPECT_NEAR(out.CORR, y, 1e-6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out.Deriv(i + 1), m[i] * (-0.5 * xs * y * y) * 800.0, 1e-4 * std::fabs(m[i] * xs * 800.0));
  }
}

// Models 2 and 3 are checked against the separate Becker-Coppens routine, whose own model number
// is one lower. Both must get the same path term and the same A and B for the comparison to hold.
TEST(Sxtal_Extinction, BeckerCoppensAsTheIntensityCorrection) {
  const float lam = 0.71f, s2 = 0.16f;
  const float s2t = std::sin(2.0f * std::asin(lam * std::sqrt(s2)));
  for (int model : {2, 3}) {
    SCOPED_TRACE(model);
    SX::Extinction_Input in;
    in.Model = model;
    in.FF = 2500.0f;
    in.Ext(1) = 0.6f;
    in.Ext(2) = 1.4f;
    in.REFS(1) = 0.003f, in.REFS(2) = SX::BC_Gaussian_A(0.3f), in.REFS(3) = SX::BC_Gaussian_B(0.3f);
    SX::Extinction_Output plain, refined;
    SX::Extinction_Factor(in, {1.0f, 1.0f, 0.0f}, s2, lam, plain);
    in.Refined(1) = in.Refined(2) = 1;
    SX::Extinction_Factor(in, {1.0f, 1.0f, 0.0f}, s2, lam, refined);
    // Exact equality is meant: the refinement flags may add derivatives but must not change the
    // correction itself. With no flag set, neither derivative is marked as present.
    EXPECT_EQ(plain.CORR, refined.CORR);
    EXPECT_EQ(plain.Set(1) + plain.Set(2), 0);
    float y = 0.0f, dr = 0.0f, dg = 0.0f;
    const Vardex_Intensity_Corrections::Extinction_Coefficients coef{in.REFS(1), lam / s2t, in.REFS(2), in.REFS(3)};
    Vardex_Intensity_Corrections::Extinction_Becker_Coppens(in.FF, coef, 0.6f, 1.4f, model - 1, y, &dr, &dg);
    EXPECT_NEAR(refined.CORR, y, 1e-6f);
    // The same convention as the Shelx-like models: times CORR it is FF dy/dp.
    EXPECT_NEAR(refined.Deriv(1) * refined.CORR, in.FF * dr, 1e-4f * std::fabs(in.FF * dr));
    EXPECT_NEAR(refined.Deriv(2) * refined.CORR, in.FF * dg, 1e-4f * std::fabs(in.FF * dg));
  }
}

// ---------------------------------------------------------------- the reader

// A cubic cell of side a: sin theta / lambda of h k l, and the absences of an I lattice.
SX::Intensity_Read_Context cubic_context(float a = 5.0f) {
  SX::Intensity_Read_Context c;
  c.Max_Reflx = 100;
  c.Max_Point = 1000;
  c.Npts = 0;
  c.Rmub = 1.0f;
  c.Volume = a * a * a;
  // The side a is captured by value, because the context is returned and the argument no longer
  // exists when the reader calls this.
  c.Sin_Theta_Over_Lambda = [a](float h, float k, float l) { return 0.5f * std::sqrt(h * h + k * k + l * l) / a; };
  // The test is != 0 rather than == 1, since % gives -1 for a negative odd sum.
  c.Absent = [](int h, int k, int l) { return (h + k + l) % 2 != 0; };
  c.Multiplicity = [](int, int, int) { return 6; };
  return c;
}

std::vector<std::string> int_file(std::vector<std::string> body, const char* header = "  1.0000  0  0",
                                  const char* format = "(3i4,2f8.2,i4,3f8.2)") {
  // Four lines come before the body, so the first record is the fifth line in the reader's
  // messages, and extra header lines are inserted at begin() + 4.
  std::vector<std::string> v{"Anglesite test set", "! comment before the format", format, header};
  v.insert(v.end(), body.begin(), body.end());
  return v;
}

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(Sxtal_Reader, F2SetTopDownWithItsStatistics) {
  SX::Intensity_Read_Context c = cubic_context();
  // Slots 100, 99 and 98 are taken, so this set begins at 97, and its four records reach down to
  // 94.
  c.Count_Before = 3;  // an earlier phase holds the top three slots
  c.Lambda_Half_Active = true;
  SX::Intensity_Set_Result r;
  // The 0 0 0 record ends the list, so 2 2 0 is never read. The three records after the first are
  // stored as well, but each is kept out of the statistics for a different reason.
  SX::Read_Intensity_Lines(int_file({"   1   1   0  100.00    2.00   1    0.10    0.20    0.30 extra text",
                                     "   1   0   0   50.00    1.00   1",          // absent: excluded
                                     "   2   0   0    1.00    4.00  25",          // domain 25: excluded
                                     "   1   1   2    0.50    1.00   2",          // below Rmub x sigma
                                     "   0   0   0",
                                     "   2   2   0  999.00    1.00   1"}),
                           c, r);
  ASSERT_FALSE(r.Failed) << r.Fatal;
  ASSERT_EQ(r.Reflections.size(), 4u);
  const auto& a = r.Reflections[0];
  EXPECT_EQ(a.Index, 97);
  EXPECT_EQ(r.Reflections[3].Index, 94);
  EXPECT_EQ(r.Header.First, 94);
  EXPECT_EQ(r.Header.Last, 97);
  // The count is the running one: 3 from before plus 4 of this set, with the excluded ones
  // included.
  EXPECT_EQ(r.Count, 7);
  EXPECT_EQ(a.ICOD, 1);
  EXPECT_EQ(a.IWW, 1);  // 2 2 0 is present
  EXPECT_FLOAT_EQ(a.REFS(1), 0.1f);
  EXPECT_FLOAT_EQ(a.REFS(3), 0.3f);
  EXPECT_FLOAT_EQ(a.REFS(4), 0.5f * std::sqrt(2.0f) / 5.0f);
  EXPECT_EQ(a.Extra, " extra text");
  EXPECT_EQ(a.IREFS, SX::Reflection_Code(1, 1, 1, 0));
  EXPECT_EQ(r.Reflections[1].ICOD, 0);
  EXPECT_EQ(r.Reflections[2].ICOD, 0);
  EXPECT_EQ(r.Reflections[3].ICOD, 2);
  EXPECT_FLOAT_EQ(r.Reflections[1].SIGM, 1.0f);
  // 1 1 2 keeps its domain code 2, but 0.50 is below Rmub * sigma = 1.00, so it is not observed.
  // Only 1 1 0 remains.
  EXPECT_EQ(r.Statistics.Nobserv, 1);
  EXPECT_FLOAT_EQ(r.Statistics.SumF2, 100.0f);
  // From F2 = 100 and sigma = 2: 100^2 / 2^2 = 2500, then F = sqrt(100) = 10 and the variance 2^2
  // = 4.
  EXPECT_FLOAT_EQ(r.Statistics.SumF2w, 2500.0f);
  EXPECT_FLOAT_EQ(r.Statistics.SumF, 10.0f);
  EXPECT_FLOAT_EQ(r.Statistics.Mean_Variance, 4.0f);
  EXPECT_TRUE(has_line(r.Listing, " -> Reflection: (   1   0   0)  of domain  1 is forbidden (excluded)"));
  EXPECT_TRUE(has_line(r.Listing, " => Header of the Integrated Intensity file:"));
  EXPECT_TRUE(has_line(r.Listing, " -> Title: Anglesite test set"));
  EXPECT_TRUE(has_line(r.Listing, " -> Wavelength (Angstr.):   1.0000"));
  EXPECT_TRUE(has_line(r.Listing, " -> Type of data:  F2 and Sig(F2) have been input"));
  EXPECT_TRUE(has_line(r.Listing, " -> Nobserv (I>n*sigma):      1 -> Total Number of reflections:          4"));
  EXPECT_TRUE(has_line(r.Listing, " => Conventional weight: w(H)=1.0/Variance(GobsH)"));
  EXPECT_TRUE(r.Screen.empty());
}

TEST(Sxtal_Reader, FDataRepairedFormatAndExtinctionTerms) {
  SX::Intensity_Read_Context c = cubic_context();
  SX::Intensity_Set_Result r;
  // The second header number, 1, says that F and not F2 is given; the last one picks the
  // extinction type. The appended 3f8.0 fields lie past the end of these records, and the read
  // still succeeds.
  SX::Read_Intensity_Lines(int_file({"   2   0   0    3.00    0.50   1", "   2   2   0   -1.00    0.50   1"},
                                    "  0.7107  1  0  0.0 0.0  0  1", "(3i4,f8.2,f8.2,i4)"),
                           c, r);
  ASSERT_FALSE(r.Failed) << r.Fatal;
  EXPECT_EQ(r.Format, "(3i4,f8.2,f8.2,i4,3f8.0)");
  ASSERT_EQ(r.Screen.size(), 2u);
  EXPECT_EQ(r.Screen[0], " WARNING: For integrated intensity data the program expect to read 3 final real numbers");
  EXPECT_EQ(r.Screen[1], " WARNING: The format has been changed accordingly to: (3i4,f8.2,f8.2,i4,3f8.0)");
  ASSERT_EQ(r.Reflections.size(), 2u);
  // F is squared to 9, and its sigma becomes 2 * F * sigma(F) = 2 * 3 * 0.5 = 3.
  EXPECT_FLOAT_EQ(r.Reflections[0].FOBS, 9.0f);
  EXPECT_FLOAT_EQ(r.Reflections[0].SIGM, 3.0f);
  EXPECT_FLOAT_EQ(r.Reflections[1].FOBS, -1.0f);  // a negative F stays as read
  EXPECT_FLOAT_EQ(r.Statistics.SumF, 3.0f);
  EXPECT_FLOAT_EQ(r.Statistics.SumF2, 9.0f);
  // Ext_Type 1: the Gaussian pair and the path term of the wavelength.
  const float s = 0.2f, th = std::asin(s * 0.7107f);
  // 125 is the cell volume 5^3, and s = 0.2 is sin(theta)/lambda of 2 0 0. For this type REFS(1)
  // to REFS(3) hold extinction coefficients instead of direction cosines.
  EXPECT_NEAR(r.Reflections[0].REFS(1), 2000.0f * 0.7107f * 0.7107f * 0.7107f / (125.0f * 125.0f * std::sin(2.0f * th)), 1e-7f);
  EXPECT_FLOAT_EQ(r.Reflections[0].REFS(2), SX::BC_Gaussian_A(std::cos(2.0f * th)));
  EXPECT_TRUE(has_line(r.Listing, " -> Type of data:  F and Sig(F) have been converted to F2, Sig(F2)"));
}

TEST(Sxtal_Reader, PowderClustersAndPolarisations) {
  SX::Intensity_Read_Context c = cubic_context();
  c.Jtyp = 0;
  SX::Intensity_Set_Result r;
  std::vector<std::string> f = int_file({"   1   1   0  100.00    2.00   0"}, "  1.5406  0  2");
  // The third header number, 2, announces powder clusters, and these need one more line with the
  // monochromator term, the k term and the absorption, placed before the first record.
  f.insert(f.begin() + 4, " 0.8 0.0 0.1");
  SX::Read_Intensity_Lines(f, c, r);
  ASSERT_FALSE(r.Failed) << r.Fatal;
  const auto& a = r.Reflections[0];
  EXPECT_EQ(a.ICOD, 1);
  EXPECT_EQ(a.MLT, 6);
  const float s = 0.5f * std::sqrt(2.0f) / 5.0f, x = 1.5406f * 1.5406f * s * s;
  // The multiplicity 6 is already part of the stored factor; x is sin^2(theta) = lambda^2 * s^2.
  EXPECT_FLOAT_EQ(a.REFS(1), 6.0f * SX::Powder_Cluster_Lp_Absorption(0, 0.8f, 0.0f, 0.1f, x, std::sqrt(1.0f - x)));
  EXPECT_TRUE(has_line(r.Listing, "                     cos2(2theta_monok)=  0.8000"));
  EXPECT_TRUE(has_line(r.Listing, " -> Type of data:  Powder integrated intensities of peak-clusters (C.W.)"));

  // Flipping ratios with zero polarisations use 1.0.
  c = cubic_context();
  // The result r still holds the cluster set, so the read also has to replace what was there
  // before.
  SX::Read_Intensity_Lines(int_file({"   1   1   0    1.50    0.05   1"}, "  0.8430  2  0  0.0 0.0", "(3i4,2f8.3,i4,5f8.3)"),
                           c, r);
  ASSERT_FALSE(r.Failed) << r.Fatal;
  EXPECT_FLOAT_EQ(r.Polarp, 1.0f);
  EXPECT_FLOAT_EQ(r.Polarm, 1.0f);
  EXPECT_TRUE(has_line(r.Listing, " => Header of the Flipping Ratios file:"));
  // A ratio of 1.5 adds 0.5, its distance from 1, and not the ratio itself.
  EXPECT_FLOAT_EQ(r.Statistics.SumF2, 0.5f);
}

TEST(Sxtal_Reader, BadInputsStopWithOneClearLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* fatal;
  };
  const Case cases[] = {
      {"no format", {"title", "no format here", "  1.0 0 0"}, "Error reading the format item in the integrated intensity file"},
      {"bad format", int_file({"   1   1   0  100.00    2.00   1"}, "  1.0 0 0", "(3i4,2f8.2,i4,3q8.2)"),
       "Error reading the format item in the integrated intensity file"},
      {"bad header", int_file({}, "  one 0 0"),
       " Error reading the header line of the integrated intensity file at line 4:   one 0 0"},
      {"zero", int_file({"   0   0   0"}), " Zero reflections!! "},
      {"line not matching", int_file({"   1   1   0  100.00    2.00   1", "   1   x   0  100.00    2.00   1"}),
       " Error reading the reflection at line 6 of the integrated intensity file:    1   x   0  100.00    2.00   1"},
      // "1e39" in an F8.2 field reads 1e37, a value the fit cannot square.
      {"intensity beyond the fit", int_file({"   1   1   0    1e39    2.00   1"}),
       " Error in the reflection at line 5 of the integrated intensity file: the intensity 1e+37 is beyond the range "
       "of the fit"},
      {"sigma beyond the fit", int_file({"   1   1   0  100.00  1.0e30   1"}),
       " Error in the reflection at line 5 of the integrated intensity file: the sigma 1e+30 is beyond the range of "
       "the fit"},
      {"a direction cosine beyond a real", int_file({"   1   1   0  100.00    2.00   1 1.0e+39    0.20    0.30"}),
       " Error reading the reflection at line 5 of the integrated intensity file:    1   1   0  100.00    2.00   1 "
       "1.0e+39    0.20    0.30"},
      {"negative sigma", int_file({"   1   1   0  100.00   -2.00   1"}),
       " Negative sigma of the reflection at line 5 of the integrated intensity file:    1   1   0  100.00   -2.00   1"},
      {"none observed", int_file({"   1   1   0    1.00    2.00   1"}), " No observed reflections (Nobserv = 0)!! "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SX::Intensity_Set_Result r;
    SX::Read_Intensity_Lines(k.lines, cubic_context(), r);
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(r.Fatal, k.fatal);
    // Nothing is handed over from a set that failed, not even the good record that comes before
    // the unreadable one in the "line not matching" case.
    EXPECT_TRUE(r.Reflections.empty());
  }
  // Too many: the capacity is tested before the store.
  SX::Intensity_Read_Context c = cubic_context();
  // Two slots for three records: the third must be refused before it is stored.
  c.Max_Reflx = 2;
  SX::Intensity_Set_Result r;
  SX::Read_Intensity_Lines(int_file({"   1   1   0  100.00    2.00   1", "   2   0   0  100.00    2.00   1",
                                     "   2   2   0  100.00    2.00   1"}),
                           c, r);
  EXPECT_EQ(r.Fatal, " Too many reflections ");
  EXPECT_TRUE(has_line(r.Listing, " -> Too many reflections!!! More than :2"));
  // Every cut of a good file either reads or fails cleanly.
  const std::vector<std::string> good = int_file({"   1   1   0  100.00    2.00   1    0.10    0.20    0.30"});
  // n whole lines are kept, then a part of the next one, growing by three characters. At n =
  // good.size() the whole file is read without a closing 0 0 0, so the end of the file also ends
  // the list.
  for (std::size_t n = 0; n <= good.size(); ++n)
    for (std::size_t cutc = 0; cutc <= (n < good.size() ? good[n].size() : 0); cutc += 3) {
      std::vector<std::string> t(good.begin(), good.begin() + static_cast<long>(n));
      if (n < good.size()) t.push_back(good[n].substr(0, cutc));
      SX::Intensity_Set_Result q;
      SX::Read_Intensity_Lines(t, cubic_context(), q);
      EXPECT_TRUE(q.Failed || !q.Reflections.empty());
    }
}

TEST(Sxtal_Reader, PropagationVectorsAndIndexRange) {
  SX::Intensity_Read_Context c = cubic_context();
  c.Vectors = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
  std::vector<std::string> f = int_file({"   0   0   0   1   10.00    1.00   1", "   0   0   0   0"},
                                        "  1.0 0 0", "(4i4,2f8.2,i4,3f8.2)");
  // The number of vectors, then one line for each. The first has a leading number and the second
  // has not, and both forms are read.
  f.insert(f.begin() + 4, {"  2", "  1 0.5 0.0 0.0", " 0.0 0.5 0.0"});
  SX::Intensity_Set_Result r;
  SX::Read_Intensity_Lines(f, c, r);
  ASSERT_FALSE(r.Failed) << r.Fatal;
  ASSERT_EQ(r.Reflections.size(), 1u);  // 0 0 0 with a vector is a satellite; 0 0 0 0 ends the list
  EXPECT_EQ(r.Reflections[0].IHKL, 1);
  // The vector is added to the indices: 0 0 0 plus (0.5, 0, 0) gives 0.5 * 0.5 / 5 = 0.05.
  EXPECT_FLOAT_EQ(r.Reflections[0].REFS(4), 0.05f);
  EXPECT_EQ(r.Statistics.Nobserv_Sat, 1);

  // f[4] is the line with the number of vectors; 3 does not agree with the two vectors of the
  // context.
  f[4] = "  3";
  SX::Read_Intensity_Lines(f, c, r);
  EXPECT_EQ(r.Fatal, " Wrong number of k-vectors!! ");

  // Indices outside the code's range are skipped with a warning.
  SX::Read_Intensity_Lines(int_file({" 200   0   0  100.00    2.00   1", "   1   1   0  100.00    2.00   1"}),
                           cubic_context(), r);
  ASSERT_FALSE(r.Failed) << r.Fatal;
  // Unlike a forbidden reflection, which is stored with code 0, one with an index that cannot be
  // coded (200 is above 127) takes no slot.
  EXPECT_EQ(r.Reflections.size(), 1u);
  EXPECT_EQ(r.Screen.size(), 1u);
}

}  // namespace

// ---------------------------------------------------------------- set-up report


namespace {

vx::rt::Vec<float> anglesite_slots() {
  vx::rt::Vec<float> v(39);
  v.fill_zero();
  // Each filled slot gets a value of its own, 1.0 to 1.875 in these eight and 0.01 to 0.07 in
  // slots 13 to 19, so a mixed-up slot shows in the listing.
  const int sc[] = {1, 2, 3, 4, 5, 12, 20, 21};
  for (int i = 0; i < 8; ++i) v(sc[i]) = 1.0f + 0.125f * static_cast<float>(i);
  for (int k = 13; k <= 19; ++k) v(k) = 0.01f * static_cast<float>(k - 12);
  v(35) = 0.05f;
  return v;
}

TEST(Sxtal_Report, ScaleExtinctionAndCellBlock) {
  const vx::rt::FVec<float, 6> cell{8.48f, 5.40f, 6.96f, 90.0f, 90.0f, 90.0f};
  const std::vector<std::string> got = SX::Scale_Block_Lines(1, true, anglesite_slots(), cell, 0, 8);
  vxtest::ExpectSameLines(got, vxtest::Fixture("engine", "golden/sxtal_scale_block.txt"));
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1], " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1");
  // Num_ScaleFact 6: one scale line; with domains the fractions and no scale lines.
  const auto count = [](const std::vector<std::string>& l, const std::string& head) {
    int n = 0;
    // rfind from position 0 compares only the start of the line, so a heading further along does
    // not count.
    for (const auto& s : l) n += s.rfind(head, 0) == 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count(SX::Scale_Block_Lines(1, false, anglesite_slots(), cell, 0, 6), " => Scale factors"), 1);
  const std::vector<std::string> dom = SX::Scale_Block_Lines(1, false, anglesite_slots(), cell, 6, 0);
  EXPECT_EQ(count(dom, " => Scale factors"), 0);
  // Six domains give five fractions, hence the range 1: 5. Eight domains have a seventh fraction,
  // which goes on a second line headed 7:12.
  EXPECT_EQ(count(dom, " => Domain Fractions ( 1: 5): "), 1);
  EXPECT_EQ(count(SX::Scale_Block_Lines(1, false, anglesite_slots(), cell, 8, 0), "                     ( 7:12): "), 1);
  // Above 24 domains, the same limit as in Domain_Code, no fractions are listed.
  EXPECT_EQ(count(SX::Scale_Block_Lines(1, false, anglesite_slots(), cell, 25, 0), " => Domain Fractions"), 0);
}

}  // namespace
