// Setting angles of a reflection: bisecting four-circle settings and their modes, the lifted detector, normal-beam
// and white-beam settings, and the conversions between four-circle and normal-beam settings.
#include <cmath>

#include "math/orvl_math_general.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace ORVL_SXtal_Geometry {

namespace MG = orvl_math_general;
namespace IR = ORVL_Instrument_Runs;

namespace {

// Zero counts as positive, so a vector or angle of 0 takes the upper sign instead of cancelling
// the term.
float sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

// a - 360 k, k the truncated (a + 180 sign(a)) / 360.
float reduce(float a) {
  // A value that is not finite is handed back as it is. For the rest, 190 gives k = 1 and -170,
  // while 180 itself becomes -180.
  if (!std::isfinite(a)) return a;
  const float k = std::trunc((a + 180.0f * sign(a)) / 360.0f);
  return a - 360.0f * k;
}

float norm(const V3f& z) { return std::sqrt(z(1) * z(1) + z(2) * z(2) + z(3) * z(3)); }

// Chi is the elevation above the xy plane and phi the azimuth within it. A vector along z has no
// azimuth and gets phi 0. The zero vector also ends here, with chi 90, so callers must test the
// length themselves.
void azimuth_elevation(const V3f& z, float& chi, float& phi) {
  if (z(1) == 0.0f && z(2) == 0.0f) {
    phi = 0.0f;
    chi = 90.0f * sign(z(3));
    return;
  }
  phi = MG::atan2d(z(2), z(1));
  chi = MG::atan2d(z(3), std::sqrt(z(1) * z(1) + z(2) * z(2)));
}

}  // namespace

void Bisecting_Angles_From_Z4(float lambda, const V3f& z4, float& two_theta, float& omega, float& chi, float& phi,
                              int& ierr) {
  azimuth_elevation(z4, chi, phi);
  const float n = norm(z4);
  const float s = lambda * n * 0.5f;
  // Code 1 is a vector too short to have a direction, code 2 one too long to diffract at this
  // wavelength. The length is tested first.
  ierr = n <= 1.0e-4f ? 1 : std::fabs(s) > 1.0f ? 2 : 0;
  if (ierr != 0) {
    two_theta = omega = chi = phi = 0.0f;
    return;
  }
  // In the bisecting setting omega equals theta, and sin theta is half of lambda times the length:
  // lambda 1 and length 1 give omega 30 and two theta 60.
  omega = MG::asind(s);
  two_theta = 2.0f * omega;
}

void Setting_Angles_From_Hkl(const V3f& h, float& two_theta, float& omega, float& chi, float& phi, int& ierr,
                             std::optional<float> lambda, std::optional<M3f> ub, std::optional<int> mode) {
  float wave = 0.0f, tt_min = 0.0f, tt_max = 180.0f, chi_max = 170.0f;
  M3f m{};
  int geometry = 0;
  // The three optional values count only together. If one is absent, the wavelength, matrix and
  // limits come from the current orientation and instrument, and a wavelength or matrix passed in
  // is ignored; a mode passed alone is still used.
  if (lambda && ub && mode) {
    wave = *lambda;
    m = *ub;
    geometry = *mode;
    chi_max = geometry == 2 ? 200.0f : 170.0f;
  } else {
    wave = IR::Current_Orient.wave;
    m = IR::Current_Orient.ub;
    tt_min = IR::Current_Instrm.ang_limits(1, 1);
    tt_max = IR::Current_Instrm.ang_limits(1, 2);
    chi_max = IR::Current_Instrm.ang_limits(3, 2);
    geometry = mode.value_or(IR::Current_Instrm.igeom);
  }
  const V3f z = vx::rt::matmul(m, h);
  const float s = wave * norm(z) * 0.5f;
  // Written as a negated test so that a NaN is refused too. The angles are left untouched here,
  // whereas the range test below returns after omega and two theta have been set.
  if (!(std::fabs(s) <= 1.0f)) {
    ierr = 1;
    return;
  }
  const float theta = MG::asind(s);
  omega = theta;
  two_theta = 2.0f * theta;
  if (two_theta < tt_min || two_theta > tt_max) {
    ierr = 1;
    return;
  }
  const float r = std::sqrt(z(1) * z(1) + z(2) * z(2));
  switch (geometry) {
    case 1:
      chi = MG::atan2d(z(3), r);
      phi = MG::atan2d(z(2), z(1));
      break;
    case 2:
      // The other setting that puts the vector in the same direction at the same omega: chi 30,
      // phi 20 becomes chi 150, phi 200, and the wrap below makes phi -160.
      chi = 180.0f - MG::atan2d(z(3), r);
      phi = MG::atan2d(z(2), z(1)) + 180.0f;
      break;
    case 3:
      // The elevation of the vector adds to omega here: with chi at -90 the cradle turns it into the horizontal
      // plane on the far side of the omega axis, so only this sign brings it onto the diffracted beam.
      chi = -90.0f;
      phi = -MG::atan2d(z(1), z(2));
      omega = 90.0f + theta + MG::atan2d(z(3), r);
      break;
    case 4:
      chi = 90.0f;
      // Phi brings the vector's xy part onto -y, so that chi 90 lays the whole vector in the
      // horizontal plane. Omega then makes up its angle there: theta 20 with r equal to z(3) gives
      // 20 - 45 = -25.
      phi = MG::atan2d(z(1), -z(2));
      omega = theta + MG::atan2d(-r, z(3));
      break;
    default:
      // No geometry of that number: the angles of the reflection are not known.
      ierr = -1;
      return;
  }
  ierr = 0;
  if (geometry <= 2) {
    if (phi > 180.0f) phi -= 360.0f;
    else if (phi < -180.0f) phi += 360.0f;
    if (chi > 180.0f) chi -= 360.0f;
    else if (chi < -180.0f) chi += 360.0f;
    // A cradle that travels past 180 takes the positive name of the angle where it can reach it.
    // With chi_max 200, an elevation of -10 gives 190, wrapped to -170 and returned to 190; -150
    // is beyond the reach and stays.
    if (chi_max > 180.0f && chi >= -180.0f && chi < chi_max - 360.0f) chi += 360.0f;
  }
}

void Angles_At_Fixed_Nu(float lambda, const V3f& z4, float nu, float& chi, float& phi, float& gamma, float& omega,
                        int& ierr) {
  float chi0 = 0.0f;
  azimuth_elevation(z4, chi0, phi);
  const float n = norm(z4);
  const float s = lambda * n * 0.5f;
  chi = gamma = omega = 0.0f;
  ierr = n <= 1.0e-4f ? 1 : std::fabs(s) > 1.0f ? 2 : 0;
  if (ierr == 0) {
    const float theta = MG::asind(s);
    // With the detector arm at 90 the cosine in the divisor vanishes, and only theta 45 can be
    // measured. Gamma is then arbitrary and set to 90; the 45 taken from chi is what the general
    // formula gives for this case.
    if (std::fabs(MG::cosd(nu)) <= 1.0e-4f) {
      if (theta > 44.99f && theta < 45.01f) {
        gamma = 90.0f;
        omega = 90.0f;
        chi = reduce(chi0 - 45.0f * sign(nu));
        return;
      }
      ierr = -1;
    } else {
      // From cos 2 theta = cos gamma cos nu: two theta 60 and nu 30 give q = 0.577 and gamma 54.7.
      // Beyond 1 no gamma reaches the reflection at this nu.
      const float q = MG::cosd(2.0f * theta) / MG::cosd(nu);
      if (std::fabs(q) > 1.0f) {
        ierr = -2;
      } else {
        gamma = MG::acosd(q);
        V3f z1;
        Z1_From_Gamma_Nu(lambda, gamma, nu, z1);
        omega = MG::atan2d(-z1(2), z1(1));
        // The arcsine is the elevation the vector must have in the laboratory, so chi lifts it by
        // that much less than the full elevation chi0. For two theta 60 and nu 30 it is 30.
        chi = reduce(chi0 - MG::asind(MG::sind(nu) / (2.0f * MG::sind(theta))));
        return;
      }
    }
  }
  // Reached by failures only. Phi must be cleared as well, since it was written before the tests.
  chi = phi = gamma = omega = 0.0f;
}

void Normal_Beam_Angles_From_Z(float lambda, const V3f& z, float& gamma, float& omega, float& nu, int& ierr) {
  gamma = omega = nu = 0.0f;
  const float n = norm(z);
  const float s = lambda * n * 0.5f;
  if (n <= 1.0e-4f) {
    ierr = 1;
    return;
  }
  if (std::fabs(s) > 1.0f) {
    ierr = 2;
    return;
  }
  ierr = 0;
  const float theta = MG::asind(s);
  const float r = std::sqrt(z(1) * z(1) + z(2) * z(2));
  if (r <= 1.0e-10f) {
    ierr = -1;
    return;
  }
  const float st = MG::sind(theta);
  // The component against the beam needed for diffraction, divided by the xy length that omega can
  // turn. Above 1 no omega brings the vector into position.
  const float q = 2.0f * st * st / (lambda * r);
  if (q > 1.0f) {
    ierr = -2;
    return;
  }
  float om = -MG::atan2d(z(2), -z(1)) - MG::asind(q);
  const float t = z(1) * MG::cosd(om) + z(2) * MG::sind(om);
  const float f = -z(1) * MG::sind(om) + z(2) * MG::cosd(om);
  // Of the two crossings, the one with positive x is wanted, to agree with the gamma from acosd,
  // which is not negative. For z = (1, 0, 0) and lambda 1, om is -210 with t = -0.866; the
  // correction of 120 gives -330, reduced to 30.
  if (t <= 0.0f) om = om - 2.0f * MG::atan2d(-t, -f);
  omega = reduce(om);
  nu = MG::asind(lambda * z(3));
  gamma = MG::acosd(MG::cosd(2.0f * theta) / MG::cosd(nu));
}

void Normal_Beam_Angles_From_Z4(float lambda, const V3f& z4, float chi, float phi, float& gamma, float& omega,
                                float& nu, int& ierr) {
  V3f z;
  Z2_From_Z4(z4, chi, phi, z);
  Normal_Beam_Angles_From_Z(lambda, z, gamma, omega, nu, ierr);
}

void Laue_Angles_From_Z1(const V3f& z1, float& lambda, float& gamma, float& nu, int& ierr) {
  const float n2 = z1(1) * z1(1) + z1(2) * z1(2) + z1(3) * z1(3);
  if (z1(2) >= 0.0f || n2 == 0.0f) {
    lambda = gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  // The wavelength that puts the vector on the sphere of reflection; it is positive only for
  // negative z1(2), hence the test above. For (1, -1, 0) it is 1, with nu 0 and gamma 90.
  lambda = -2.0f * z1(2) / n2;
  const float s = lambda * z1(3);
  if (std::fabs(s) > 1.0f) {
    gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  // Straight up or down gamma has no meaning and cos nu would divide by zero, so gamma is set to
  // 0.
  if (std::fabs(s) == 1.0f) {
    nu = 90.0f * sign(s);
    gamma = 0.0f;
    return;
  }
  nu = MG::asind(s);
  const float x = lambda * z1(1) / MG::cosd(nu);
  if (std::fabs(x) > 1.0f) {
    gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  gamma = MG::atan2d(x, (1.0f + lambda * z1(2)) / MG::cosd(nu));
}

void Normal_Beam_Angles_From_Hkl(float lambda, const M3f& ub, const V3f& h, int& side, vx::rt::FVec<float, 4>& angles,
                                 int& ierr, std::optional<V3f> offsets, std::optional<int> vertical) {
  // Each error return comes before the angles are written, so a failure leaves four zeros.
  angles.fill(0.0f);
  const float v = static_cast<float>(vertical.value_or(1));
  // The default is written back, so the caller sees which side was used.
  if (side == 0) side = 1;
  const float sd = static_cast<float>(side);
  const V3f z = vx::rt::matmul(ub, h);
  const float r2 = z(1) * z(1) + z(2) * z(2);
  const float w = norm(z);
  if (w < 1.0e-6f) {
    ierr = 4;
    return;
  }
  if (std::fabs(lambda * w * 0.5f) > 1.0f) {
    ierr = 1;
    return;
  }
  ierr = 0;
  const float theta = MG::asind(lambda * w * 0.5f);
  const float m = v * lambda * z(3);
  if (std::fabs(m) > 1.0f || r2 < 1.0e-5f) {
    ierr = 2;
    return;
  }
  const float e = std::sqrt(1.0f - m * m);
  // The cosine of gamma, from the triangle of the horizontal beam components 1 and e with lambda
  // times the xy length as third side. On side 1, z = (1, 0, 0) with lambda 1 gives b = 0.5, gamma
  // 60 and omega 30, as in Normal_Beam_Angles_From_Z.
  const float b = (2.0f - lambda * lambda * r2 - m * m) / (2.0f * e);
  if (std::fabs(b) > 1.0f) {
    ierr = 3;
    return;
  }
  const float g = sd * sd * e * std::sqrt(1.0f - b * b);
  const float e2 = 1.0f - e * b;
  angles(1) = sd * MG::acosd(b);
  angles(2) = MG::atan2d(sd * (z(2) * g + z(1) * e2), z(1) * g - z(2) * e2);
  angles(3) = MG::asind(m);
  angles(4) = sd * theta;
  // Offsets apply to gamma, omega and nu; the fourth value, theta, is not a motor position and
  // stays.
  if (offsets)
    for (int i = 1; i <= 3; ++i) angles(i) += (*offsets)(i);
}

void Bisecting_To_Normal_Beam(float two_theta, float /*omega*/, float chi, float phi, float& gamma, float& omega_nb,
                              float& nu, int& ierr) {
  ierr = 0;
  const float s = MG::sind(two_theta * 0.5f);
  const float nu0 = 2.0f * s * MG::sind(chi);
  nu = nu0;
  // On this error nu holds the sine that was out of range, and on the next one gamma holds the
  // cosine, not angles.
  if (std::fabs(nu0) > 1.0f) {
    ierr = 1;
    return;
  }
  // For negative two theta the sine changes sign, so the sign is taken from chi instead.
  nu = std::fabs(MG::asind(nu0)) * sign(chi);
  const float q = MG::cosd(two_theta) / MG::cosd(nu);
  gamma = q;
  if (std::fabs(q) > 1.0f) {
    ierr = 2;
    return;
  }
  gamma = MG::acosd(q) * sign(two_theta);
  const float sn = MG::sind(nu);
  const float x = 2.0f * s * s / std::sqrt(4.0f * s * s - sn * sn);
  // The negated test also catches the NaN that two theta 0 produces through 0 / 0.
  if (!(std::fabs(x) <= 1.0f)) {
    ierr = 3;
    return;
  }
  omega_nb = phi - (MG::acosd(x) - 90.0f) * sign(two_theta);
}

void Normal_Beam_To_Bisecting(float gamma, float omega_nb, float nu, float& two_theta, float& omega, float& chi,
                              float& phi) {
  two_theta = MG::acosd(MG::cosd(gamma) * MG::cosd(nu)) * sign(gamma);
  omega = two_theta * 0.5f;
  const float s = MG::sind(omega);
  chi = std::fabs(MG::asind(MG::sind(nu) / (2.0f * s))) * sign(nu);
  const float sn = MG::sind(nu);
  // Undoes the omega formula of Bisecting_To_Normal_Beam: two theta 60 with chi and phi 0 gives
  // gamma 60 and omega 30 there, and here 30 + (60 - 90) = 0 again. Two theta must not be zero, as
  // s is a divisor.
  phi = omega_nb + (MG::acosd(2.0f * s * s / std::sqrt(4.0f * s * s - sn * sn)) - 90.0f) * sign(gamma);
}

}  // namespace ORVL_SXtal_Geometry
