// Area-detector pixels: the detector's settings, pixels to angles and back, and a run's pixel as a scattering vector.
#include <cmath>
#include <string>

#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"

namespace ORVL_SXtal_Geometry {

namespace MG = orvl_math_general;
namespace IR = ORVL_Instrument_Runs;

namespace {

constexpr float Rad_Per_Deg = 0.0174532925199432958f;
constexpr float Deg_Per_Rad = 57.2957795130823209f;

// A detector with a distance and pitches: the conversions divide by them.
bool usable() {
  const Detector_Settings_Record& d = Detector_Settings;
  // The greater-than tests also reject NaN settings. Pixel counts and shape are not checked here;
  // the shape is dealt with where it is used.
  return d.det_distance > 0.0f && d.pitch_h > 0.0f && d.pitch_v > 0.0f;
}

bool tof_usable() {
  const Tof_Detector_Settings_Record& t = Tof_Detector_Settings;
  return t.tof_pixels_h > 0 && t.tof_pixels_v > 0 && t.tof_width > 0.0f && t.tof_height > 0.0f && t.tof_scale != 0.0f;
}

// The laboratory point of a pixel with the arm at gamma 0; false for an unknown shape or an unusable detector.
bool detector_point(float px, float pz, float& x, float& y, float& z) {
  const Detector_Settings_Record& d = Detector_Settings;
  if (!usable()) return false;
  // Pixels count from 0, so the centre is at half of count minus one: with 256 pixels it is 127.5,
  // and px = 0 gives u = 127.5 while px = 255 gives -127.5. A growing px therefore means a falling
  // x.
  const float u = (static_cast<float>(d.pixels_h) - 1.0f) * 0.5f - px;
  const float w = (static_cast<float>(d.pixels_v) - 1.0f) * 0.5f - pz;
  x = u * d.pitch_h + d.det_off_x;
  switch (d.det_shape) {
    case 1: {
      // The height along the curved surface is an arc, and dividing it by the radius gives the
      // angle in radians.
      const float e = w * d.pitch_v / d.det_distance;
      y = d.det_distance * std::cos(e) + d.det_off_y;
      z = d.det_distance * std::sin(e) + d.det_off_z;
      return true;
    }
    case 2:
      y = d.det_distance + d.det_off_y;
      // The flat detector counts pz upwards, against the downward count of the two cylinders;
      // Convert_Pixel_Angles keeps the same sign in both directions.
      z = -w * d.pitch_v + d.det_off_z;
      return true;
    case 3:
      // For this shape x stays an arc length along the cylinder and is not a Cartesian coordinate;
      // point_angles must treat it as such.
      y = d.det_distance + d.det_off_y;
      z = w * d.pitch_v + d.det_off_z;
      return true;
    default:
      return false;
  }
}

void point_angles(float x, float y, float z, float gamma_d, float& gamma, float& nu) {
  if (Detector_Settings.det_shape == 3) {
    // Arc over radius is the angle in radians, and y is already the horizontal distance to the
    // surface, so nu needs no square root here.
    gamma = gamma_d + (x / y) * Deg_Per_Rad;
    nu = MG::atan2d(z, y);
  } else {
    gamma = gamma_d + MG::atan2d(x, y);
    nu = MG::atan2d(z, std::sqrt(x * x + y * y));
  }
}

}  // namespace

void Set_Detector_Geometry(std::optional<float> distance, std::optional<float> pitch_h, std::optional<float> pitch_v,
                           std::optional<int> pixels_h, std::optional<int> pixels_v, std::optional<int> shape) {
  Detector_Settings_Record& d = Detector_Settings;
  if (distance && pitch_h && pitch_v && pixels_h && pixels_v && shape) {
    // Explicit settings describe a centred detector, so offsets left from an earlier instrument
    // must be cleared. If even one of the six values is missing, the others given are ignored.
    d.det_off_x = d.det_off_y = d.det_off_z = 0.0f;
    d.det_distance = *distance;
    d.pitch_h = *pitch_h;
    d.pitch_v = *pitch_v;
    d.pixels_h = *pixels_h;
    d.pixels_v = *pixels_v;
    d.det_shape = *shape;
  } else {
    const IR::Diffractometer_Geometry& g = IR::Current_Instrm;
    d.det_off_x = g.det_offsets(1);
    d.det_off_y = g.det_offsets(2);
    d.det_off_z = g.det_offsets(3);
    d.det_distance = g.dist_det;
    d.pitch_h = g.cathode_gap;
    d.pitch_v = g.anode_gap;
    d.pixels_h = g.horiz_pixels;
    d.pixels_v = g.vert_pixels;
    d.det_shape = g.ipsd;
  }
  Detector_Set = true;
}

void Frame_Angles(const IR::SXtal_Numor& run, int frame, float& phi, float& chi, float& omega, float& gamma) {
  phi = run.angles(1);
  chi = run.angles(2);
  omega = run.angles(3);
  gamma = run.angles(4);
  const vx::rt::Mat<float>& fv = run.frame_values;
  // Frames count from 1. A frame outside the table, or a table not allocated, leaves rows at 0, so
  // that no branch below reads it and the header's angles stand.
  const bool column = fv.allocated() && frame >= 1 && frame <= fv.extent(2);
  const int rows = column ? fv.extent(1) : 0;
  const std::string scan = run.scan_type.trimmed();
  if (scan == "omega" && rows >= 4) {
    omega = fv(4, frame);
  } else if (scan == "phi" && rows >= 4) {
    phi = fv(4, frame);
  } else if (scan == "q-scan" && rows >= 7) {
    gamma = fv(4, frame);
    omega = fv(5, frame);
    chi = fv(6, frame);
    phi = fv(7, frame);
  }
}

void Z4_From_Numor_Pixel(int pz, int px, int frame, const IR::SXtal_Numor& run, V3f& z4) {
  float phi = 0.0f, chi = 0.0f, omega = 0.0f, gamma_d = 0.0f;
  Frame_Angles(run, frame, phi, chi, omega, gamma_d);
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // There is no error flag: an unusable detector or unknown shape is reported as the zero vector.
  if (!detector_point(static_cast<float>(px), static_cast<float>(pz), x, y, z)) {
    z4 = V3f{};
    return;
  }
  float gamma = 0.0f, nu = 0.0f;
  point_angles(x, y, z, gamma_d, gamma, nu);
  V3f z1, z2;
  // The wavelength comes from the current orientation and not from the run, so that global must be
  // set first. The vector then passes through omega, and through chi and phi, to the crystal
  // frame.
  Z1_From_Gamma_Nu(IR::Current_Orient.wave, gamma, nu, z1);
  Z2_From_Z1(z1, omega, z2);
  Z4_From_Z2(z2, chi, phi, z4);
}

void Convert_Pixel_Angles(int mode, float gamma_d, float& gamma, float& nu, float& x_det, float& z_det, float& px,
                          float& pz, bool& err) {
  err = false;
  const Detector_Settings_Record& d = Detector_Settings;
  const float ch = (static_cast<float>(d.pixels_h) - 1.0f) * 0.5f;
  const float cv = (static_cast<float>(d.pixels_v) - 1.0f) * 0.5f;
  if (!usable()) {
    err = true;
    return;
  }
  if (mode >= 0) {
    if (d.det_shape < 1 || d.det_shape > 3) return;
    // x_det and z_det are measured from the detector's centre, without the offsets; detector_point
    // adds those for the angles.
    x_det = (ch - px) * d.pitch_h;
    z_det = (d.det_shape == 2 ? -1.0f : 1.0f) * (cv - pz) * d.pitch_v;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    detector_point(px, pz, x, y, z);
    point_angles(x, y, z, gamma_d, gamma, nu);
    return;
  }
  // The arm's angle is taken off first, because the detector's equations hold for an arm at gamma
  // 0.
  const float dg = gamma - gamma_d;
  const float t = MG::tand(dg), n = MG::tand(nu);
  const float r = d.det_distance + d.det_off_y;
  switch (d.det_shape) {
    case 1: {
      const float s = std::sqrt(1.0f + t * t);
      const float c = d.det_distance * std::sqrt(1.0f + n * n * (1.0f + t * t));
      // With e = z_det / distance, the point must satisfy distance sin(e) + off_z = n s (distance
      // cos(e) + off_y). Dividing by c turns this into the sine of e - atan(n s), which the asin
      // inverts; without offsets e is just atan(n s). An argument beyond 1 gives NaN.
      z_det = d.det_distance * (std::atan(n * s) + std::asin((n * d.det_off_y * s - d.det_off_z) / c));
      // Needs z_det from the line above, since the depth of a curved detector changes with height.
      x_det = t * (d.det_off_y + d.det_distance * std::cos(z_det / d.det_distance)) - d.det_off_x;
      px = ch - x_det / d.pitch_h;
      pz = cv - z_det / d.pitch_v;
      break;
    }
    case 2:
      x_det = t * r - d.det_off_x;
      // The horizontal distance to a flat detector grows as 1/cos(dg) away from its centre, and
      // the height grows with it.
      z_det = n * r / MG::cosd(dg) - d.det_off_z;
      px = ch - x_det / d.pitch_h;
      pz = cv + z_det / d.pitch_v;
      break;
    case 3:
      x_det = dg * Rad_Per_Deg * r - d.det_off_x;
      z_det = n * r - d.det_off_z;
      px = ch - x_det / d.pitch_h;
      pz = cv - z_det / d.pitch_v;
      break;
    default:
      break;
  }
  // A NaN pixel (a point the detector cannot see) fails these tests too.
  if (!(pz > 0.0f && pz < static_cast<float>(d.pixels_v) - 1.0f && px > 0.0f &&
        px < static_cast<float>(d.pixels_h) - 1.0f))
    err = true;
}

// Treats the detector as shape 1 whatever det_shape says. For mode >= 0, gamma enters as the arm's
// angle and leaves as the pixel's. err is only ever set to true, so the caller must clear it
// beforehand.
void Convert_Pixel_Angles_Curved(int mode, float& gamma, float& nu, float& px, float& pz, bool& err) {
  const Detector_Settings_Record& d = Detector_Settings;
  const float ch = (static_cast<float>(d.pixels_h) - 1.0f) * 0.5f;
  const float cv = (static_cast<float>(d.pixels_v) - 1.0f) * 0.5f;
  if (!usable()) {
    err = true;
    return;
  }
  if (mode >= 0) {
    const float u = ch - px, w = cv - pz;
    const float e = w * d.pitch_v / d.det_distance;
    const float x = u * d.pitch_h + d.det_off_x;
    const float y = d.det_distance * std::cos(e) + d.det_off_y;
    const float z = d.det_distance * std::sin(e) + d.det_off_z;
    gamma = gamma + MG::atan2d(x, y);
    nu = MG::atan2d(z, std::sqrt(x * x + y * y));
    return;
  }
  // From angles to a pixel, the column is the one where x is zero, straight along the arm; gamma
  // is not read.
  const float col = ch + d.det_off_x / d.pitch_h;
  if (!(col > 0.0f && col < static_cast<float>(d.pixels_h) - 1.0f)) {
    err = true;
    return;
  }
  px = col;
  // Solves tan(nu) = z / y for the arc angle on the cylinder. With zero offsets the asin vanishes
  // and the pixel lies distance times nu, in radians, from the centre.
  pz = cv - d.det_distance *
                (nu * Rad_Per_Deg - std::asin((d.det_off_z * MG::cosd(nu) - d.det_off_y * MG::sind(nu)) / d.det_distance)) /
                d.pitch_v;
  if (!(pz > 0.0f && pz < static_cast<float>(d.pixels_v) - 1.0f)) err = true;
}

void Convert_Pixel_Angles_Tof(int mode, float gamma_d, float& lambda, float& nu, float& gamma, float& x_det,
                              float& z_det, float& px, float& channel, float& pz, bool& err) {
  const Tof_Detector_Settings_Record& t = Tof_Detector_Settings;
  // Whole-number halving: 5 pixels give a half width of 2, so pixels from -2 to 2 are accepted,
  // both ends included.
  const float half_h = static_cast<float>(t.tof_pixels_h / 2), half_v = static_cast<float>(t.tof_pixels_v / 2);
  if (!tof_usable()) {
    err = true;
    return;
  }
  if (mode < 0) {
    // Beyond 90 degrees from the arm the tangent repeats, and a direction pointing backwards would
    // be given a pixel in front. As in the curved routine, err is set but never cleared.
    if (!(std::fabs(gamma - gamma_d) < 90.0f)) {
      err = true;
      return;
    }
    const float e = t.tof_distance + t.tof_off_y;
    const float tg = MG::tand(gamma - gamma_d);
    const float x = e * tg;
    x_det = x - t.tof_off_x;
    px = x_det * static_cast<float>(t.tof_pixels_h) / t.tof_width;
    const float f = std::sqrt(tg * tg + 1.0f) * e * MG::tand(nu);
    z_det = f - t.tof_off_z;
    pz = z_det * static_cast<float>(t.tof_pixels_v) / t.tof_height;
    if (!(std::fabs(px) <= half_h && std::fabs(pz) <= half_v)) {
      err = true;
      return;
    }
    // The channel is proportional to path times lambda. A path of 2 with its offset, lambda 1.5,
    // scale 0.01 and channel offset 10 give 3 / 0.01 - 10 = 290; the last line of the routine
    // inverts this, (10 + 290) * 0.01 / 2 = 1.5.
    channel = (std::sqrt(x * x + e * e + f * f) + t.tof_path_offset) * lambda / t.tof_scale - t.tof_channel_offset;
    return;
  }
  if (!(std::fabs(px) <= half_h && std::fabs(pz) <= half_v)) {
    err = true;
    return;
  }
  x_det = px * t.tof_width / static_cast<float>(t.tof_pixels_h);
  // The offsets enter the angles and the path but not x_det and z_det, which match the values the
  // other direction returns.
  const float x = t.tof_off_x + x_det;
  const float y = t.tof_distance + t.tof_off_y;
  z_det = pz * t.tof_height / static_cast<float>(t.tof_pixels_v);
  const float z = t.tof_off_z + z_det;
  gamma = gamma_d + MG::atan2d(x, y);
  nu = MG::atan2d(z, std::sqrt(x * x + y * y));
  lambda = (t.tof_channel_offset + channel) * t.tof_scale / (std::sqrt(x * x + y * y + z * z) + t.tof_path_offset);
}

}  // namespace ORVL_SXtal_Geometry
