/*
 * Rebuilds the fractional places of atoms in rigid groups from group options, angles and internal
 * coordinates held in the atom table. run_setup walks a phase once in table order: an atom
 * numbered 1 opens a group and fixes its origin and rotations, and the atoms after it are placed
 * with them. The full pass also loads TLS tensors, derivative matrices and centres of mass and
 * starts the listing, which the fast pass leaves out. Group numbers run on across phases through
 * the Phase records, so phases must be set up in rising order. Z-matrix groups are merely
 * registered here.
 */
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data_structure_factors.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Rigid_Body_internal.hpp"

namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace RD = Vardex_Run_Data::Structure_Factor_Writes;

namespace Vardex_Rigid_Body {

using Vardex_Constants::Listing_Unit;
using vx::rt::M3;
using vx::rt::Text;
using vx::rt::V3;

// Puts the whole shared record back to its defaults, including the banner flag and the .ort unit
// number, which Reset_Rigid_Body_Job leaves alone.
void Reset_Rigid_Body_Variables() { detail::Values() = Rigid_Body_Variables{}; }

// Group, atom and molecule entries stay in memory, but with the phase records cleared the
// numbering starts again from zero. The banner flag is kept, so a further job does not print the
// banner again.
void Reset_Rigid_Body_Job() {
  auto& v = detail::Values();
  for (int p = 1; p <= D::NPHT; ++p) v.Phase(p) = Rigid_Phase_Record{};
  v.N_Molecule_List = 0;
  v.Setup_Cycle = 0;
  v.Current_Cycle = 0;
  v.U_Converted = false;
}

// Repeating a cycle number changes Current_Cycle alone, so phases already set up in that cycle
// keep their mark. A new number clears Setup_Done in each phase, and run_setup sets it again.
void Start_Cycle(int cycle) {
  auto& v = detail::Values();
  v.Current_Cycle = cycle;
  if (cycle == v.Setup_Cycle) return;
  v.Setup_Cycle = cycle;
  for (int p = 1; p <= D::NPHT; ++p) v.Phase(p).Setup_Done = 0;
}

namespace {

// Symbols are two upper-case characters with a blank after a one-letter element, which keeps "C "
// apart from "CA" and "CL".
struct Mass_Row {
  const char* symbol;
  float mass;
};

// Atomic masses of the centre-of-mass option, in this order (lookups take the first match).
constexpr std::array<Mass_Row, 98> Element_Mass_Table{{
    {"H ", 1.0f},     {"D ", 2.0f},     {"LI", 6.94f},    {"BE", 9.01f},    {"B ", 10.81f},   {"C ", 12.01f},
    {"N ", 14.01f},   {"O ", 16.0f},    {"F ", 19.0f},    {"NA", 22.99f},   {"MG", 24.31f},   {"AL", 26.98f},
    {"SI", 28.09f},   {"P ", 30.97f},   {"S ", 32.06f},   {"CL", 35.45f},   {"K ", 39.1f},    {"CA", 40.08f},
    {"SC", 44.96f},   {"TI", 47.9f},    {"V ", 50.94f},   {"CR", 52.0f},    {"MN", 54.94f},   {"FE", 55.85f},
    {"CO", 58.93f},   {"NI", 58.71f},   {"CU", 63.55f},   {"ZN", 65.38f},   {"GA", 69.74f},   {"GE", 72.59f},
    {"AS", 74.92f},   {"SE", 78.96f},   {"BR", 79.9f},    {"RB", 85.47f},   {"SR", 87.62f},   {"Y ", 88.91f},
    {"ZR", 91.22f},   {"NB", 92.91f},   {"MO", 95.94f},   {"TC", 98.91f},   {"RU", 101.07f},  {"RH", 102.91f},
    {"PD", 106.4f},   {"AG", 107.87f},  {"CD", 112.41f},  {"IN", 114.82f},  {"SN", 118.69f},  {"SB", 121.75f},
    {"TE", 127.6f},   {"I ", 126.9f},   {"CS", 132.91f},  {"BA", 137.33f},  {"LA", 138.91f},  {"HF", 178.49f},
    {"TA", 180.95f},  {"W ", 183.85f},  {"RE", 186.21f},  {"OS", 190.2f},   {"IR", 192.22f},  {"PT", 195.09f},
    {"AU", 196.97f},  {"HG", 200.59f},  {"TL", 204.37f},  {"PB", 207.2f},   {"BI", 208.98f},  {"PO", 209.0f},
    {"AT", 210.0f},   {"FR", 223.0f},   {"RA", 226.03f},  {"AC", 227.0f},   {"CE", 140.12f},  {"PR", 140.91f},
    {"ND", 144.24f},  {"PM", 145.0f},   {"SM", 150.4f},   {"EU", 151.96f},  {"GD", 157.25f},  {"TB", 158.93f},
    {"DY", 162.5f},   {"HO", 164.93f},  {"ER", 167.26f},  {"TM", 168.93f},  {"YB", 173.04f},  {"LU", 174.97f},
    {"TH", 232.04f},  {"PA", 231.04f},  {"U ", 238.03f},  {"NP", 237.05f},  {"PU", 244.0f},   {"AM", 243.0f},
    {"CM", 247.0f},   {"BK", 247.0f},   {"CF", 251.0f},   {"ES", 254.0f},   {"FM", 257.0f},   {"MD", 258.0f},
    {"NO", 259.0f},   {"LR", 260.0f},
}};

char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Both characters must match after upper-casing, so a one-letter element needs a blank as its
// second character. On failure mass is left untouched.
bool find_mass(char c1, char c2, float& mass) {
  c1 = upper_char(c1);
  c2 = upper_char(c2);
  for (const Mass_Row& row : Element_Mass_Table) {
    if (row.symbol[0] == c1 && row.symbol[1] == c2) {
      mass = row.mass;
      return true;
    }
  }
  return false;
}

void open_ort(int phase);

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string i2(int n) { return vx::rt::sformat("(i2)", n); }

// The group option and its two decimals: the integer part by truncation with the sign (a value written as
// 2.53 is stored a little below or above it) and the decimals rounded.
void decode_option(float p6, int& option, int& digits) {
  // A value far outside every option reads as an unknown one.
  const float a = std::isfinite(p6) ? std::min(std::fabs(p6), 1000.0f) : 1000.0f;
  // The small addition keeps a value stored just below a whole number from losing one in the
  // truncation. A value of 2.53 gives option 2 and digits 53, and -5.01 gives option -5 and digits
  // 1.
  const int n = static_cast<int>(std::trunc(a + 1.0e-4f));
  digits = static_cast<int>(std::lround((a - static_cast<float>(n)) * 100.0f));
  if (digits < 0) digits = 0;
  option = p6 < 0.0f ? -n : n;
}

// Groups of the earlier phases: a phase without groups keeps the count of the phases before it.
int groups_before(int phase) {
  // Group_End is a running number over the phases, hence the maximum and not a sum: ends of 4, 0
  // and 7 mean that 7 groups come before phase 4.
  int g = 0;
  for (int p = 1; p < phase && p <= D::NPHT; ++p) g = std::max(g, Phase(p).Group_End);
  return g;
}

// Unlike Group_End these counts are per phase, so they are added: 2, 0 and 1 give 3.
int molecules_before(int phase) {
  int m = 0;
  for (int p = 1; p < phase && p <= D::NPHT; ++p) m += Phase(p).N_Molecule_Groups;
  return m;
}

V3<float> column3(const RD::Control_Atom_Record& a, int first) {
  return V3<float>{a.Val(first), a.Val(first + 1), a.Val(first + 2)};
}

void put3(RD::Control_Atom_Record& a, int first, const V3<float>& v) {
  for (int k = 0; k < 3; ++k) a.Val(first + k) = v(k + 1);
}

// Chi is kept out of Rot_R because run_setup adds it to the azimuth of each atom. Each derivative
// matrix is the full product with one factor replaced by its derivative. The fast pass returns
// early, so Rot_M and the derivatives keep the values of the last full pass.
void build_rotations(Rigid_Group_Record& gr, bool fast) {
  using namespace detail;
  const M3<float> rz = Rot_Z(gr.Phi), ry = Rot_Y(gr.Theta), rc = Rot_Z(gr.Chi);
  gr.Rot_R = Times(rz, ry);
  gr.Rot_Chi = rc;
  if (fast) return;
  gr.Rot_M = Times(gr.Rot_R, rc);
  gr.dM_dPhi = Times(Times(Rot_Z_Prime(gr.Phi), ry), rc);
  gr.dM_dTheta = Times(Times(rz, Rot_Y_Prime(gr.Theta)), rc);
  gr.dM_dChi = Times(gr.Rot_R, Rot_Z_Prime(gr.Chi));
}

[[noreturn]] void stop(std::string_view text) {
  FE::Fatal_Stop(text, 1);
  vx::rt::stop(1);  // not reached: the stop flag ends the run
}

// The satellite's reference atoms, checked against the groups of the phase met so far.
void set_satellite(Rigid_Group_Record& gr, int g, RD::Control_Atom_Record& first, int n_atoms, int atom_offset,
                   int g_start) {
  // For a satellite the decimals of the option name the reference group: 2.03 is a satellite of
  // group 3.
  gr.Ref_Group = gr.IPG;
  const float raw = first.Val(RD::atom::Rigid_Sat);
  // Beyond the atom table no reference is valid.
  const float p16 = std::isfinite(raw) ? std::min(std::fabs(raw), 1.0e6f) : 1.0e6f;
  // The column packs two rows of the atom table into one number: 12.15 means row 12 as first and
  // row 15 as second reference, and 12.0 means a single reference.
  const int r1 = static_cast<int>(std::trunc(p16 + 1.0e-4f));
  const int r2 = static_cast<int>(std::lround((p16 - static_cast<float>(r1)) * 100.0f));
  gr.Ref_Atom1 = r1;
  gr.Ref_Atom2 = r2 < 0 ? 0 : r2;
  bool valid = false;
  int counter = g_start;
  int counter_at = 0;
  if (r1 >= 1 && r1 <= D::NATS && gr.Ref_Atom2 <= D::NATS) {
    // Groups are counted again by their labels numbered 1, starting from g_start as run_setup
    // does, to find the group that row r1 belongs to. The scan covers the whole phase, so a
    // reference to a later group is recognised and gets its own message below.
    for (int i = atom_offset + 1; i <= atom_offset + n_atoms; ++i) {
      Text<2> s;
      int number = 0;
      Split_Atom_Label(RD::Atoms(i).Atom.view(), 6, s, number);
      if (number == 1) ++counter;
      // A free atom is no reference: its label number must be at least 1.
      if (i == r1 && counter == gr.Ref_Group && number >= 1) {
        valid = true;
        counter_at = counter;
        break;
      }
    }
  }
  if (!valid) {
    FE::Write_Line(std::string(" => The satellite group No") + i2(g) + " has not a reference group");
    FE::Write_Line("   or the reference group is not correct");
    stop(" Satellite group without ref. group");
  }
  // The satellite takes the place of its reference atom, and possibly the angles of that group,
  // from the current pass, so the reference group has to be finished before it.
  if (counter_at >= g) stop("Put Main Group before its satellites");
  const V3<float> p1 = column3(RD::Atoms(r1), RD::atom::X);
  // Writing the place into the satellite's own origin columns keeps the table in step with the
  // reference atom when that atom moves.
  put3(first, RD::atom::Rigid_X0, p1);
  gr.Ref_Pos1 = p1;
  if (gr.Ref_Atom2 == 0) {
    // Chi is not taken over: the satellite keeps its own, which run_setup reads from the
    // satellite's first atom.
    first.Val(RD::atom::Rigid_Theta) = Group(gr.Ref_Group).Theta;
    first.Val(RD::atom::Rigid_Phi) = Group(gr.Ref_Group).Phi;
  } else {
    // The z axis from the second reference atom to the first: its angles are set by the caller.
    gr.Ref_Pos2 = column3(RD::Atoms(gr.Ref_Atom2), RD::atom::X);
  }
}

// A group's first atom resets and fills the group record and then goes through the same placement
// as the atoms after it. Angles are in radians throughout. Input that breaks a rule ends the run
// through stop, so the code after each check may rely on it.
void run_setup(int pattern, int phase, int n_atoms, int atom_offset, bool fast) {
  auto& v = detail::Values();
  if (phase < 1 || phase > D::NPHT) return;
  v.Phase(phase).Setup_Done = 1;
  // This slot number moves on by TLS_Slot_Count for each option-5 group in the full pass, so the
  // order of the groups in the atom table decides which parameters each one reads.
  int k = TLS_First_Slot;
  if (n_atoms > Max_Phase_Atoms || atom_offset < 0 || atom_offset + n_atoms > D::NATS)
    stop(std::string(" Number of atoms greater than the maximum:") + vx::rt::sformat("(i3)", Max_Phase_Atoms));
  if (!fast) open_ort(phase);
  const int g_start = groups_before(phase);
  int g = g_start;
  // Starting from the count of the earlier phases makes a repeated set-up overwrite this phase's
  // entries instead of appending them a second time.
  v.N_Molecule_List = molecules_before(phase);
  int molecules = 0;
  bool listed = false;
  const int cry = std::abs(RD::Run.Cry);
  const RD::Phase_Setup_Record& frames = RD::Phase_Setup_Values(phase);
  // The first matrix takes fractional coordinates to Cartesian ones, the second takes Cartesian
  // offsets back to fractional.
  const M3<float>& o = frames.Cr_Orth;
  const M3<float>& b = frames.Orth_Cr;
  M3<float> frame3{};   // the frame of the current option-3 group
  int first_row = 0;    // row of the current group's first atom

  for (int i = atom_offset + 1; i <= atom_offset + n_atoms; ++i) {
    RD::Control_Atom_Record& at = RD::Atoms(i);
    Rigid_Atom_Record& ra = v.Atom(i);
    Split_Atom_Label(at.Atom.view(), 6, ra.Symbol, ra.Label_Number);
    const V3<float> x = column3(at, RD::atom::X);
    if (ra.Label_Number == 0) {
      // A free atom keeps its table place, and its Cart is measured from the cell origin and not
      // from a group's origin.
      if (!fast) ra.Cart = detail::Times(o, x);
      continue;
    }
    if (ra.Label_Number == 1) {
      ++g;
      if (g > Max_Groups) stop(std::string("  Number of groups greater than maximum: ") + vx::rt::sformat("(i3)", Max_Groups));
      Rigid_Group_Record& gr = v.Group(g);
      gr.Symbol = ra.Symbol;
      first_row = i;
      // A negative option asks for the listing through the flag below. With Cry at 2 or more in
      // size the sign is removed in the table itself, so the request is dropped.
      if (cry >= 2) at.Val(RD::atom::Rigid_P6) = std::fabs(at.Val(RD::atom::Rigid_P6));
      int n = 0, digits = 0;
      decode_option(at.Val(RD::atom::Rigid_P6), n, digits);
      gr.IPG = digits;
      // Group records are reused by each set-up, and mass and centre of mass are running totals,
      // so values left from an earlier pass would enter the new ones.
      gr.Chi = 0.0f;
      gr.Mass = 0.0f;
      gr.Centre_Of_Mass = V3<float>{};
      gr.Is_TLS = 0;
      gr.Ref_Group = 0;
      gr.Ref_Atom1 = 0;
      gr.Ref_Atom2 = 0;
      if (n < 0) listed = true;
      // An option of 0 is treated as the standard option 1, and the table is changed to say so.
      if (n == 0) {
        n = 1;
        at.Val(RD::atom::Rigid_P6) = 1.0f;
      }
      gr.Option = n;
      const int an = std::abs(n);
      if (an == 1 || an == 5) {
        gr.Chi = at.Val(RD::atom::Rigid_Chi);
        if (an == 5 && !fast) {
          gr.T = {};
          gr.L = {};
          gr.S = {};
          gr.Is_TLS = 1;
          // Checked before any slot is read, so that the whole block of the group lies inside the
          // parameter array.
          if (k > D::MPAR - TLS_Slot_Count) {
            FE::Write_Line(std::string("==> Dimension of MPAR = ") + std::to_string(D::MPAR) + " too low ! Dimension required : " +
                           std::to_string(k + TLS_Slot_Count));
            stop("Dimension out of range with TLS option");
          }
          auto& val = RD::Phase_Pattern(phase, pattern).Val;
          // T takes the slots k to k + 5, L the slots k + 6 to k + 11 and S the slots k + 12 to k
          // + 20.
          for (int m = 1; m <= 6; ++m) gr.T(m) = val(k + m - 1);
          for (int m = 1; m <= 6; ++m) gr.L(m) = val(k + 5 + m);
          gr.S(1) = val(k + 12);
          gr.S(3) = val(k + 14);
          // The first three components of S must add up to zero, so the second follows from the
          // other two and is written back to its slot: 0.2 and 0.1 give -0.3.
          gr.S(2) = -(gr.S(1) + gr.S(3));
          val(k + 13) = gr.S(2);
          for (int m = 4; m <= 9; ++m) gr.S(m) = val(k + 11 + m);
          k += TLS_Slot_Count;
        }
      } else if (an == 4) {
        if (v.N_Molecule_List >= Max_Groups) stop(std::string("  Number of groups greater than maximum: ") +
                                                  vx::rt::sformat("(i3)", Max_Groups));
        ++v.N_Molecule_List;
        // The atom count starts at 0 because the first atom is counted further down together with
        // the others. Placing these atoms is left to Set_Molecule_Group_Atoms.
        v.Molecule_Groups(v.N_Molecule_List) = Molecule_Group_Entry{i, 0};
        ++molecules;
      } else if (an == 3 && !fast) {
        // The first atom's columns hold the three points that define the frame: its own place,
        // then the columns from Rigid_R, then those from Rigid_X0. The last point is also the
        // origin of the group.
        const V3<float> p2 = column3(at, RD::atom::Rigid_R);
        const V3<float> p3 = column3(at, RD::atom::Rigid_X0);
        float phi = at.Val(RD::atom::Rigid_Phi), theta = at.Val(RD::atom::Rigid_Theta),
              chi = at.Val(RD::atom::Rigid_Chi);
        ORVL_Geometry_Calculations::init_err_geom_calc();
        ORVL_Geometry_Calculations::Frame_Euler_Angles(x, p2, p3, o, phi, theta, chi, std::nullopt, &frame3);
        // Coincident or collinear points fix no frame: the group's atoms would be placed by a stale one.
        if (ORVL_Geometry_Calculations::Err_Geom_Calc) {
          FE::Write_Line(std::string(" => Group No") + i2(g) + ": its three points fix no frame");
          stop(" The three points of an option-3 group must not lie on one line");
        }
        // The table now describes a standard group with these angles. The group record keeps
        // option 3 for the rest of this pass, because the atoms still have to be converted from
        // their places.
        at.Val(RD::atom::Rigid_Theta) = theta;
        at.Val(RD::atom::Rigid_Phi) = phi;
        at.Val(RD::atom::Rigid_Chi) = chi;
        at.Val(RD::atom::Rigid_P6) = at.Val(RD::atom::Rigid_P6) >= 0.0f ? 1.0f : -1.0f;
      } else if (an == 2) {
        set_satellite(gr, g, at, n_atoms, atom_offset, g_start);
      } else {
        FE::Write_Line(std::string(" => Group No") + i2(g) + (an == 3 ? " option 3 needs the full set-up" : " unknown option"));
        stop(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
      }
      if (an == 2) {
        V3<float> d{};
        if (gr.Ref_Atom2 != 0) {
          // The difference is turned into a Cartesian vector first, since angles between
          // fractional axes would be wrong in a cell that is not cubic. Its polar angles become
          // Theta and Phi, so the group's z axis points from the second reference atom to the
          // first.
          for (int m = 1; m <= 3; ++m) d(m) = gr.Ref_Pos1(m) - gr.Ref_Pos2(m);
          float r = 0.0f, t = 0.0f, p = 0.0f;
          ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(detail::Times(o, d), r, t, p);
          at.Val(RD::atom::Rigid_Theta) = t;
          at.Val(RD::atom::Rigid_Phi) = p;
        }
      }
      gr.Theta = at.Val(RD::atom::Rigid_Theta);
      gr.Phi = at.Val(RD::atom::Rigid_Phi);
      if (!fast || an == 1 || an == 2 || an == 5) gr.Chi = at.Val(RD::atom::Rigid_Chi);
      build_rotations(gr, fast);
      gr.Origin = an == 2 ? gr.Ref_Pos1 : column3(at, RD::atom::Rigid_X0);
    }

    // Every numbered atom belongs to the group started last in its phase.
    if (g == g_start) {
      FE::Write_Line(std::string(" => The atom ") + at.Atom.trimmed() + " comes before the first atom of its group");
      stop("  Atoms in a group must follow their first atom");
    }
    Rigid_Group_Record& gr = v.Group(g);
    if (ra.Symbol.view() != gr.Symbol.view()) {
      FE::Write_Line(" =>PB : Atoms in a group must have the same label i.e, \"" + std::string(gr.Symbol.view()) + "\"");
      stop("  Atoms in a group must have the same label");
    }
    const int an = std::abs(gr.Option);
    // Mag selects the form of the three internal coordinates: 0 spherical, 1 Cartesian, 2
    // cylindrical. They are brought to spherical form before placing.
    const int kind = at.Mag;
    if (an == 4) {
      ++v.Molecule_Groups(v.N_Molecule_List).Atom_Count;
      continue;
    }
    if (fast && an != 1 && an != 2 && an != 5) continue;
    const V3<float> q = column3(at, RD::atom::Rigid_R);
    if (an == 3) {
      // Option 3 runs the other way round: the atom's fractional place is known and the internal
      // coordinates are derived from it. The placement below then rebuilds the place from them.
      const V3<float> origin = column3(RD::Atoms(first_row), RD::atom::Rigid_X0);
      V3<float> d{};
      for (int m = 1; m <= 3; ++m) d(m) = x(m) - origin(m);
      const V3<float> c = detail::Times(o, d);
      V3<float> w{};
      // The indices of frame3 are swapped, which applies its transpose. For a rotation this is the
      // inverse, so the Cartesian offset is brought back into the group's frame.
      for (int r = 1; r <= 3; ++r) w(r) = frame3(1, r) * c(1) + frame3(2, r) * c(2) + frame3(3, r) * c(3);
      ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(w, ra.Sph_R, ra.Sph_Theta, ra.Sph_Phi);
      at.Val(RD::atom::Rigid_R) = ra.Sph_R;
      at.Val(RD::atom::Rigid_The) = ra.Sph_Theta;
      at.Val(RD::atom::Rigid_Phi11) = ra.Sph_Phi;
      // Stored as spherical coordinates, the group is rebuilt in place as a standard one by the next set-up.
      at.Mag = 0;
    } else if (kind == 1) {
      ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(q, ra.Sph_R, ra.Sph_Theta, ra.Sph_Phi);
    } else if (kind == 2) {
      V3<float> c{};
      ORVL_Vector_Geometry::Cylindrical_To_Cartesian(q(1), q(2), q(3), c);
      ORVL_Vector_Geometry::Cartesian_To_Spherical_Point(c, ra.Sph_R, ra.Sph_Theta, ra.Sph_Phi);
    } else if (kind == 0 || fast) {
      ra.Sph_R = q(1);
      ra.Sph_Theta = q(2);
      ra.Sph_Phi = q(3);
    }
    const float st = std::sin(ra.Sph_Theta);
    // Adding Chi to the azimuth equals a turn by Chi about z before Rot_R is applied. A radius of
    // 2 with Sph_Theta at 90 degrees and Sph_Phi + Chi at 90 degrees gives the local point
    // (0,2,0).
    const float cart_x = ra.Sph_R * st * std::cos(ra.Sph_Phi + gr.Chi);
    const float cart_y = ra.Sph_R * st * std::sin(ra.Sph_Phi + gr.Chi);
    const float cart_z = ra.Sph_R * std::cos(ra.Sph_Theta);
    const V3<float> local{cart_x, cart_y, cart_z};
    ra.Cart = detail::Times(gr.Rot_R, local);
    const V3<float> off = detail::Times(b, ra.Cart);
    // The origin is fractional already, so it is added after the offset has gone through the cell
    // matrix.
    for (int m = 1; m <= 3; ++m) at.Val(RD::atom::X + m - 1) = off(m) + gr.Origin(m);
    if (fast) continue;

    // Atoms of a satellite count towards the centre of mass of its reference group, so that a main
    // group and its satellites share one centre.
    const int h = an == 2 ? gr.Ref_Group : g;
    Rigid_Group_Record& hr = v.Group(h);
    // An IPG of 1 asks for the centre of mass, but in a satellite the same field holds the number
    // of its reference group. The option test keeps the two meanings apart.
    if (hr.IPG == 1 && std::abs(hr.Option) != 2) {
      float m = 0.0f;
      if (!find_mass(at.Typ(1), at.Typ(2), m)) {
        FE::Write_Line(std::string(" => Undefined atom : ") + std::string(at.Typ.view()) + " in centre of mass calculations");
        stop(" Problem with IPG=1 option");
      }
      // A satellite atom's offset is measured from its reference atom, which sits at Cart(Ref_Atom1) in the
      // reference group.
      V3<float> c = ra.Cart;
      if (an == 2)
        for (int r = 1; r <= 3; ++r) c(r) += v.Atom(gr.Ref_Atom1).Cart(r);
      // This running mean needs the mass before the current atom, so Mass is raised afterwards.
      // Carbon (12.01) at 0 followed by oxygen (16.0) at 1.4 gives 22.4 / 28.01, about 0.80.
      for (int r = 1; r <= 3; ++r) hr.Centre_Of_Mass(r) = (hr.Centre_Of_Mass(r) * hr.Mass + c(r) * m) / (hr.Mass + m);
      hr.Mass += m;
    }
  }
  // Group_End is the running number and includes the earlier phases, while the molecule count is
  // for this phase alone. groups_before and molecules_before depend on this difference.
  v.Phase(phase).Group_End = g;
  v.Phase(phase).N_Molecule_Groups = molecules;
  if (!fast) detail::Listing_Pass(phase, n_atoms, atom_offset, g_start, listed);
}

// The same text goes through the front end and to the listing unit. The credit line is padded to
// the 72 columns of the rule below it.
void write_banner() {
  const std::string title = "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const std::string credit = "Groups, satellites, three-point frames, Z-matrix molecules and TLS tensors";
  const std::string rule(72, '=');
  std::string c = credit;
  c.resize(72, ' ');
  FE::Write_Line(" ");
  FE::Write_Line(std::string("        ") + title);
  FE::Write_Line(" ");
  FE::Write_Line(std::string("    ") + c);
  FE::Write_Line(std::string("    ") + rule);
  vx::rt::write(Listing_Unit, "(a)", "");
  vx::rt::write(Listing_Unit, "(a)", std::string("        ") + title);
  vx::rt::write(Listing_Unit, "(a)", "");
  vx::rt::write(Listing_Unit, "(a)", std::string("    ") + c);
  vx::rt::write(Listing_Unit, "(a)", std::string("    ") + rule);
  vx::rt::write(Listing_Unit, "(a)", "");
}

// One file serves the whole run: once a unit is held or the file is marked as written, later
// phases open none. Job "abc" in phase 1 gives "abc1.ort". If the open fails, the unit stays 0,
// the run goes on, and the next full set-up tries again.
void open_ort(int phase) {
  auto& v = detail::Values();
  if (v.Ort_Written || v.Ort_Unit != 0) return;
  const std::string name = FE::Job_Code.trimmed() + std::to_string(phase) + ".ort";
  vx::rt::OpenOptions opt;
  opt.status = "unknown";
  const int u = Vardex_Constants::Ort_Unit_Base + phase;
  if (vx::rt::open(u, name, opt).ok()) v.Ort_Unit = u;
}

}  // namespace

// The symbol is the text before the first digit, and the number decides the atom's role in
// run_setup: 0 is free, 1 opens a group, larger ones join it. "C12" gives "C" and 12, "CA" gives
// "CA" and 0, and "H1A" gives "H" and 2, so it does not open a group.
void Split_Atom_Label(std::string_view text, int length, Text<2>& symbol, int& number) {
  const int n = std::min<int>(std::max(length, 0), static_cast<int>(text.size()));
  const std::string_view t = text.substr(0, static_cast<size_t>(n));
  const int lt = vx::rt::len_trim(t);
  int first = 0;
  for (int c = 1; c <= lt; ++c)
    if (is_digit(t[static_cast<size_t>(c - 1)])) {
      first = c;
      break;
    }
  if (first == 0) {
    symbol = t.substr(0, std::min<size_t>(2, t.size()));
    number = 0;
    return;
  }
  symbol = t.substr(0, static_cast<size_t>(first - 1));
  // The number is the first word from that digit on; a word that is not an integer (H1A, O1') makes the atom
  // a further atom of its group, as the reader takes it, whatever its leading digits say.
  int value = 0, digits = 0;
  size_t c = static_cast<size_t>(first - 1);
  for (; c < static_cast<size_t>(lt) && is_digit(t[c]); ++c) {
    // Digits after the eighth are skipped but still passed over, so a long run of digits cannot
    // overflow the integer.
    if (digits < 8) value = value * 10 + (t[c] - '0');
    ++digits;
  }
  const bool clean = c >= static_cast<size_t>(lt) || t[c] == ' ' || t[c] == ',';
  number = clean ? value : (value <= 1 ? (value == 0 ? 0 : 2) : value);
}

// The caller's symbol is changed to upper case even when no element matches. In that case
// not_found is 1 and mass keeps its earlier value.
void Element_Mass(Text<2>& symbol, float& mass, int& not_found) {
  symbol.put(1, 1, std::string(1, upper_char(symbol(1))));
  symbol.put(2, 2, std::string(1, upper_char(symbol(2))));
  float m = 0.0f;
  if (find_mass(symbol(1), symbol(2), m)) {
    mass = m;
    not_found = 0;
  } else {
    not_found = 1;
  }
}

// This is the full pass. It has to run before the fast one, which relies on the tensors and
// derivative matrices it leaves in the group records.
void Set_Rigid_Body_Groups(int pattern, int phase, int n_atoms, int atom_offset) {
  auto& v = detail::Values();
  if (!v.Banner_Done) {
    write_banner();
    v.Banner_Done = true;
  }
  run_setup(pattern, phase, n_atoms, atom_offset, false);
}

// Meant for repeated placement after angles or origins have changed. The pattern number given here
// has no effect, because it serves to read the TLS parameters in the full pass alone.
void Set_Rigid_Body_Groups_Fast(int phase, int n_atoms, int atom_offset) {
  run_setup(1, phase, n_atoms, atom_offset, true);
}

}  // namespace Vardex_Rigid_Body
