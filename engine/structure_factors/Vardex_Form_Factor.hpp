// Form factors of atoms that stand for extended scattering objects (harmonic densities, shells, spheres, oriented shapes) and of refinable dispersion terms, with their derivatives; owner of Form_Factor_Store.
#pragma once

#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Form_Factor {

using vx::rt::FVec;
using vx::rt::V3;

// Objects whose frame is kept from cycle to cycle (the oriented shapes and tori).
inline constexpr int N_Object_Frames = 100;

// An oriented shape (ELLI, CYLI, PARA) ready for many scattering vectors: its orientation matrix and the
// matrix's slopes in the three angles, its dimensions and contrasts.
struct Oriented_Shape {
  int Kind = 0;  // 0 none (TORE and the rest scatter as points), 1 ELLI, 2 CYLI, 3 PARA
  double R[3][3] = {};
  double dR[3][3][3] = {};
  double Dim[6] = {}, Eps = 0.0, Rho[3] = {};
  // The same in single precision, for the values alone.
  float Rf[3][3] = {};
  float Dimf[6] = {}, Epsf = 0.0f, Rhof[3] = {};
  // The radial sum of the shape's shells (sum rho R^2 2J1(pR)/(pR) of a cylinder, sum rho R^3 Phi(wR) of a
  // spheroid) and its slope at nodes 0, Step, 2 Step, ..., taken once per cycle; beyond the last node the
  // shells are summed directly.
  float Step = 0.0f, Inv_Step = 0.0f;
  int Nodes = 0;
  std::vector<float> Radial;  // value and slope of each node
};

// The copy of an oriented object that every call of one cycle uses.
struct Object_Frame_Record {
  int Atom = 0;  // global atom number of the object; 0 for a free entry
  int Initialised = 0;
  float Phi = 0.0f, Theta = 0.0f, Chi = 0.0f;
  FVec<float, 6> Dim{};       // the shape's dimensions, parameters 19-24 of the atom
  float Eps = 0.0f;           // axial ratio of a layered spheroid
  FVec<float, 3> Contrast{};  // parameters 29-31
  FVec<float, 9> R{};         // orientation matrix Rz(phi) Ry(theta) Rz(chi), row by row
  Oriented_Shape Shape{};     // the same object in the form the structure-factor sums read
};

struct Form_Factor_Access;  // this module's write key, defined where it writes

struct Form_Factor_Variables {
  FVec<Object_Frame_Record, N_Object_Frames> Object_Frame{};
  int N_Frames = 0;       // entries in use
  int Frame_Cycle = 0;    // the cycle whose copies are held
  // Moves whenever a copy is taken or dropped, so that a caller may keep what it read from the frames until then.
  unsigned Generation = 0;
  bool Banner_Written = false;
};

// Written only by this module's files and by the tests' key.
using Form_Factor_Store = vx::rt::Owned_State<Form_Factor_Variables, Form_Factor_Access, ::Vardex_Test_Access>;

inline constexpr const FVec<Object_Frame_Record, N_Object_Frames>& Object_Frame = Form_Factor_Store::View.Object_Frame;

// Restores the variables above to their defaults (the start of a run).
void Reset_Form_Factor_Variables();

// The cycle now computed: the oriented objects take fresh copies of their parameters at their next call.
void Start_Cycle(int cycle);

// The Fourier transform of the box with half-edges X, Y, Z along the frame's axes for a scattering vector of
// modulus Q at polar angles (theta_q, phi_q) of that frame: 8 X Y Z times the three sinc factors, taken in
// their finite limits where the vector lies in a face plane or along an axis. With deriv the derivatives with
// respect to X, Y, Z, theta_q and phi_q, else those are 0.
void Box_Form_Factor(float& B, float Q, float X, float Y, float Z, float theta_q, float phi_q, float& dX, float& dY,
                     float& dZ, float& dtheta, float& dphi, bool deriv);

// The oriented shapes ELLI (layered spheroid), CYLI (hollow cylinder) and PARA (two boxes) in the object's frame
// at orientation (phi, theta, chi): fr for a scattering vector of modulus Q at polar angles (theta_q, phi_q) of
// that frame, q the same vector in Cartesian crystal axes (any length: only its direction is read). With
// deriv_flag non-zero g receives the derivatives with respect to phi, theta, chi (1-3), P19-P24 (4-9) and the
// contrasts (10-12); else g is zero. Any other keyword leaves fr as it is.
void Shape_Form_Factor(std::string_view keyword, float phi, float theta, float chi, float Q, float p19, float p20,
                       float p21, float p22, float p23, float p24, float eps, float rho1, float rho2, float rho3,
                       float theta_q, float phi_q, int deriv_flag, const V3<float>& q, float& fr, FVec<float, 12>& g);

// The harmonic density (SASH) of the atom (global number) of species -k in the pattern for the operator-turned
// indices h of a reflection at s2 = (sin theta / lambda)^2: fr + i fi and, when the arrays are given and the
// run refines the phase, the derivatives with respect to the refined parameters 19 .. 20 + n.
void Object_Form_Factor(int pattern, int phase, int k, int atom, float s2, const V3<float>& h, float& fr, float& fi,
                        FVec<float, 64>* dfr = nullptr, FVec<float, 64>* dfi = nullptr);

// The factor of every other form-factor keyword (SPHS, SPHE, ANOM, the oriented shapes, TORE and the magnetic
// keywords, whose nuclear factor is that of a point), with the same arguments.
void Form_Factor_Option(int pattern, int phase, int k, int atom, float s2, const V3<float>& h, float& fr, float& fi,
                        FVec<float, 64>* dfr = nullptr, FVec<float, 64>* dfi = nullptr);

// Takes the oriented object of the atom (global number, keyword its species text) afresh for this cycle: its
// orientation matrix and parameter copies, and its lines on the listing (the banner before the first). More
// objects than the frames hold stop the run.
void Init_Object_Frame(int atom, std::string_view keyword);

// The shape of this cycle of the oriented object (global atom number; keyword its species text), its copy
// taken afresh when the cycle has moved on; nullptr for an atom with no frame or a run stopped.
const Oriented_Shape* Oriented_Shape_Of(int atom, std::string_view keyword);

// fr of an oriented shape for the Cartesian scattering vector qc (crystal axes, any length; only its direction
// is read) of modulus Q, and with deriv g as Shape_Form_Factor gives it (else g is left as it is).
void Oriented_Shape_Factor(const Oriented_Shape& s, const double qc[3], double Q, bool deriv, float& fr,
                           FVec<float, 12>& g);

// fr alone of an oriented shape, in single precision, for the scattering vector n in Cartesian crystal axes
// (its length the modulus Q): the sums of a calculation take it at every operator of every reflection.
void Oriented_Shape_Value(const Oriented_Shape& s, const float n[3], float& fr);

// fr alone at count scattering vectors of modulus Q along the unit directions unit[3 i .. 3 i + 2] (along the
// frame's axis where none[i] is set): the operators of one reflection in one call.
void Oriented_Shape_Values(const Oriented_Shape& s, float Q, int count, const float* unit, const unsigned char* none,
                           float* fr);

// One oriented object's values at the operators First..First+Count-1 of a reflection, written to Out[First..].
struct Shape_Job {
  const Oriented_Shape* Shape = nullptr;
  int First = 1, Count = 0;
  float* Out = nullptr;
};

// The values of every job at modulus Q, the operators' unit directions unit[3 o ..] (along the frame's axis where
// none[o] is set): all objects and operators of one reflection in one pass. The values equal
// Oriented_Shape_Values' one by one.
void Oriented_Shape_Batch(float Q, const Shape_Job* jobs, int n_jobs, const float* unit, const unsigned char* none);

// The scattering vector of modulus Q along qc (Cartesian, any length), as Oriented_Shape_Value reads it; along
// the frame's axis of no direction.
void Scattering_Vector(const float qc[3], float Q, float n[3], bool& along_axis);

// The frame entry of the atom, 0 when it has none.
int Object_Frame_Index(int atom);

}  // namespace Vardex_Form_Factor
