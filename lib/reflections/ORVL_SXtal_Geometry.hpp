// Single-crystal geometry: diffractometer frames and axis rotations, scattering vectors from circle and detector angles.
#pragma once

#include "cells/ORVL_Cell_Metrics.hpp"
#include "patterns/ORVL_Instrument_Runs.hpp"
#include <cstdint>
#include <optional>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_SXtal_Geometry {

using V3f = vx::rt::V3<float>;
using M3f = vx::rt::M3<float>;

// Laboratory frame: y along the incident beam, z up, x completing a right-handed frame. A scattering vector is
// z1 in the laboratory, z2 in the omega frame, z3 in the chi frame and z4 in the crystal (phi) frame:
// z1 = Omega(omega) z2, z2 = Chi(chi) Phi(phi) z4, z4 = UB h. Angles in degrees, |z| = 1/d.
inline constexpr V3f E_Z{0.0f, 0.0f, 1.0f};
inline constexpr V3f E_Y{0.0f, 1.0f, 0.0f};

// a brought into [-180, 180] by whole turns; 180 and -180 stay as they are.
float Angle_Mod_180(float a);
// v / |v|; err and v unchanged for a zero vector.
void Normalise_Vector(V3f& v, bool& err);
void Polar_Angles_Of_Vector(const V3f& v, float& chi, float& phi);

// Phi (also Omega), Chi and x-axis rotation matrices of an angle in degrees.
M3f Phi_Matrix(float a);
M3f Chi_Matrix(float a);
M3f X_Axis_Matrix(float a);

// The Busing-Levy matrix of a cell (reciprocal lengths and angles, the direct alpha and c).
void B_Matrix_From_Cell(const ORVL_Cell_Metrics::Cell_Type& cell, M3f& b);

void Z2_From_Z4(const V3f& z4, float chi, float phi, V3f& z2);
void Z4_From_Z2(const V3f& z2, float chi, float phi, V3f& z4);
void Z2_From_Z1(const V3f& z1, float omega, V3f& z2);
void Z1_From_Z2(const V3f& z2, float omega, V3f& z1);
void Z4_From_Z1(const V3f& z1, float omega, float chi, float phi, V3f& z4);
void Z1_From_Z4(const V3f& z4, float omega, float chi, float phi, V3f& z1);

// Scattering vectors seen by a detector at gamma (horizontal) and nu (elevation).
void Z1_From_Gamma_Nu(float lambda, float gamma, float nu, V3f& z1);
void Z4_From_Gamma_Omega_Nu(float lambda, float gamma, float omega, float nu, V3f& z);
// The detector vector turned right-handedly by omega about z, Rz(omega) z1(gamma, nu) (normal-beam geometry).
void Z1_From_Gamma_Omega_Nu(float lambda, float gamma, float omega, float nu, V3f& z1);
void Z4_From_Gamma_Omega_Nu_Chi_Phi(float lambda, float chi, float phi, float gamma, float omega, float nu, V3f& z4);
void Z4_From_Gamma_Omega_Chi_Phi(float lambda, float gamma, float omega, float chi, float phi, V3f& z4);
void Z4_From_TwoTheta_Omega_Chi_Phi(float lambda, float two_theta, float omega, float chi, float phi, V3f& z4);

// d and the Bragg angle; ierr is written only on failure (-1 degenerate cell, 1 no reflection, 2 beyond lambda).
void Dspacing_Theta_From_Cell(float lambda, const V3f& hkl, const vx::rt::FVec<float, 6>& cell, float& d, float& theta,
                              int& ierr);
// 1/|z| and the Bragg angle; ierr 0, 1 for |z| <= 1e-4, 2 beyond lambda.
void Dspacing_Theta_From_Z(float lambda, const V3f& z, float& dinv, float& theta, int& ierr);

// a normalised, b turned into the unit vector of the a-b plane perpendicular to a, t = (a, b, a x b); err for a
// zero or parallel pair (t then unwritten).
void Orthonormal_Triad(V3f& a, V3f& b, M3f& t, bool& err);
// Reference vectors of the azimuthal rotation about h: e = e_z, r = M e_z (M e_y when h lies along e_z).
void Reference_Vectors(const V3f& h, const M3f& m, V3f& r, V3f& e, bool& err);

// ---- Orientation matrices ----

// UB from two reflections in the horizontal plane, h2 in diffraction position at omega; UB unwritten on failure.
void UB_From_Two_Reflections(float lambda, const ORVL_Cell_Metrics::Cell_Type& cell, const V3f& h1, const V3f& h2,
                             float omega, M3f& ub, bool& ok, vx::rt::TextRef message);
// The Busing-Levy UB taking B h1 and B h2 to the directions t1 and t2; the zero matrix and err for a degenerate pair.
void UB_From_Two_Pairs(const M3f& b, const V3f& h1, const V3f& h2, const V3f& t1, const V3f& t2, M3f& ub, bool& err);
// UB that puts the zone axis vertical, h (perpendicular to it) in diffraction position at omega.
void UB_For_Reflection_Plane(float lambda, const ORVL_Cell_Metrics::Cell_Type& cell,
                             ORVL_Cell_Metrics::Zone_Plane_Basis& zone, const V3f& h, float omega, M3f& ub, bool& ok,
                             vx::rt::TextRef message);
// The direct and reciprocal cells a UB implies and, on a unit, their printout with the axis angles.
void Write_UB_Matrix_Params(const M3f& ub, std::optional<int> unit = std::nullopt,
                            vx::rt::FVec<float, 6>* direct = nullptr, vx::rt::FVec<float, 6>* reciprocal = nullptr);

// ---- Area detectors ----

// The detector of the current run: centre offsets, distance, pixel pitches and counts, and its shape
// (1 cylinder with a horizontal axis, 2 flat, 3 cylinder with a vertical axis).
struct Detector_Settings_Record {
  float det_off_x = 0.0f;
  float det_off_z = 0.0f;
  float det_distance = 0.0f;
  float det_off_y = 0.0f;
  float pitch_h = 0.0f;
  float pitch_v = 0.0f;
  int pixels_h = 0;
  int pixels_v = 0;
  int det_shape = 0;
};

// A flat detector read with time channels; pixels counted from its centre.
struct Tof_Detector_Settings_Record {
  float tof_path_offset = 0.0f;
  float tof_distance = 0.0f;
  float tof_width = 0.0f;
  float tof_height = 0.0f;
  float tof_off_x = 0.0f;
  float tof_off_y = 0.0f;
  float tof_off_z = 0.0f;
  float tof_channel_offset = 0.0f;
  float tof_scale = 0.0f;
  int tof_pixels_h = 0;
  int tof_pixels_v = 0;
};

inline Detector_Settings_Record Detector_Settings;
inline bool Detector_Set = false;
inline Tof_Detector_Settings_Record Tof_Detector_Settings;

// All six values, or (any of them missing) the current instrument's detector.
void Set_Detector_Geometry(std::optional<float> distance = std::nullopt, std::optional<float> pitch_h = std::nullopt,
                           std::optional<float> pitch_v = std::nullopt, std::optional<int> pixels_h = std::nullopt,
                           std::optional<int> pixels_v = std::nullopt, std::optional<int> shape = std::nullopt);
// The crystal-frame vector of a pixel of a frame (a column of the run's frame values) of a run.
void Z4_From_Numor_Pixel(int pz, int px, int frame, const ORVL_Instrument_Runs::SXtal_Numor& run, V3f& z4);

// The angles phi, chi, omega and the detector's gamma of one frame of a run: the frame's own values where the run
// holds them for its scan (omega, phi, q-scan), the header's otherwise.
void Frame_Angles(const ORVL_Instrument_Runs::SXtal_Numor& run, int frame, float& phi, float& chi, float& omega,
                  float& gamma);
// mode < 0: angles to a pixel (err outside the detector's inner pixels); mode >= 0: a pixel to angles.
void Convert_Pixel_Angles(int mode, float gamma_d, float& gamma, float& nu, float& x_det, float& z_det, float& px,
                          float& pz, bool& err);
void Convert_Pixel_Angles_Curved(int mode, float& gamma, float& nu, float& px, float& pz, bool& err);
void Convert_Pixel_Angles_Tof(int mode, float gamma_d, float& lambda, float& nu, float& gamma, float& x_det,
                              float& z_det, float& px, float& channel, float& pz, bool& err);

// ---- Setting angles ----
// Error codes: 0 success; the angles are 0 after a failure unless a routine says otherwise.

void Bisecting_Angles_From_Z4(float lambda, const V3f& z4, float& two_theta, float& omega, float& chi, float& phi,
                              int& ierr);
// Bisecting settings in geometry mode 1 to 4 within the limits given, or those of the current instrument and
// orientation when lambda, UB and mode are not all given.
void Setting_Angles_From_Hkl(const V3f& h, float& two_theta, float& omega, float& chi, float& phi, int& ierr,
                             std::optional<float> lambda = std::nullopt, std::optional<M3f> ub = std::nullopt,
                             std::optional<int> mode = std::nullopt);
void Angles_At_Fixed_Nu(float lambda, const V3f& z4, float nu, float& chi, float& phi, float& gamma, float& omega,
                        int& ierr);
void Normal_Beam_Angles_From_Z(float lambda, const V3f& z, float& gamma, float& omega, float& nu, int& ierr);
void Normal_Beam_Angles_From_Z4(float lambda, const V3f& z4, float chi, float phi, float& gamma, float& omega,
                                float& nu, int& ierr);
// ierr is written only on failure.
void Laue_Angles_From_Z1(const V3f& z1, float& lambda, float& gamma, float& nu, int& ierr);
// angles: gamma, omega, nu and the signed theta; side (+1 or -1, 0 taken as 1) chooses the detector side.
void Normal_Beam_Angles_From_Hkl(float lambda, const M3f& ub, const V3f& h, int& side, vx::rt::FVec<float, 4>& angles,
                                 int& ierr, std::optional<V3f> offsets = std::nullopt,
                                 std::optional<int> vertical = std::nullopt);
void Bisecting_To_Normal_Beam(float two_theta, float omega, float chi, float phi, float& gamma, float& omega_nb,
                              float& nu, int& ierr);
void Normal_Beam_To_Bisecting(float gamma, float omega_nb, float nu, float& two_theta, float& omega, float& chi,
                              float& phi);

// ---- Azimuthal rotation ----

// The angles (in: a diffracting setting of h; out: the same reflection at azimuth psi); err for a zero h.
void Angles_From_Psi(const V3f& h, const V3f& z4, float psi, const M3f& ub, float& omega, float& chi, float& phi,
                     bool& err);
void Psi_From_Angles(const V3f& h, const V3f& z4, float omega, float chi, float phi, const M3f& ub, float& psi,
                     bool& err);
// A setting with the direct axis uvw (turned to the side of z4, written back) as reference; err 0 on success.
void Setting_About_Direct_Axis(float lambda, const V3f& z4, const M3f& ub, V3f& uvw, float& rot, float& chi,
                               float& phi, float& d1, float& omega, float& d2, int& err);
// Settings along a turn of psi about the vector z brought onto (0, sin alpha, cos alpha), with whether each
// lies within the limits (rows minimum and maximum of omega, chi, phi); entries beyond the arrays are not stored.
void Psi_Scan(const V3f& z, float alpha, float psi_start, float psi_end, int n_steps,
              const vx::rt::FMat<float, 2, 3>& limits, vx::rt::Vec<float>& psi, vx::rt::Vec<float>& omega,
              vx::rt::Vec<float>& chi, vx::rt::Vec<float>& phi, vx::rt::Vec<std::uint8_t>& inside,
              M3f* r0 = nullptr);

}  // namespace ORVL_SXtal_Geometry
