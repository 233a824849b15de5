// The magnetic-structure file of a phase: the atoms expanded by the symmetry operators, with their moments and
// magnetic phases for magnetic phases.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Model_Files {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace D = Vardex_Dimensions;
namespace MG = orvl_math_general;
namespace RD = Vardex_Run_Data;
using vx::rt::sformat;
using vx::rt::V3;

constexpr int Table_Size = 384;  // generated positions of one atom

// One operator acting on fractional coordinates as W x + t. Base survives when an operator is
// copied for the inversion or a centring, so each image can still find the magnetic matrix and
// phase of the reduced operator it came from.
struct Op {
  vx::rt::M3<int> W{};
  V3<float> t{};
  int Base = 1;            // the reduced operator whose magnetic matrix it takes
  V3<float> Centring{};    // the centring translation it adds
};

// Turns a signed number into a matrix: the absolute value picks the entry of Standard_Rotations,
// nine elements each, and a minus sign reverses all elements, so -3 gives entry 3 negated. A
// number outside the table, zero included, gives the zero matrix, and a moment sent through it
// vanishes.
vx::rt::M3<float> magnetic_matrix(int e) {
  vx::rt::M3<float> m{};
  const int idx = std::abs(e);
  if (idx < 1 || idx > static_cast<int>(CS::Standard_Rotations.size() / 9)) return m;
  const float s = e < 0 ? -1.0f : 1.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = s * static_cast<float>(CS::Standard_Rotations(idx, i, j));
  return m;
}

float dot(const V3<float>& a, const V3<float>& b) { return a(1) * b(1) + a(2) * b(2) + a(3) * b(3); }

}  // namespace

// Builds the header, then the operator list, then for each atom its images with moments and
// phases. A phase number outside the run gives no lines at all.
std::vector<std::string> Atm_Lines(int p) {
  std::vector<std::string> out;
  if (p < 1 || p > RD::Phase_Count()) return out;
  const RD::Phase_Record& ph = RD::Phase(p);
  const int jbt = std::abs(ph.Jbt);
  // The sign of Jbt is dropped here and matters again further down, where a negative type means
  // that the moments are held in spherical form.
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || (jbt == 15 && ph.Jdi != 2);
  // This call fills the shared Current_Centring values read just below, so it has to come first.
  // The vectors are then copied from column 2 onwards, because the uncentred operators already
  // stand in the list on their own.
  CS::Lattice_Centring_Vectors(ph.SpaceGroup_Symbol.view());
  const int lp = std::clamp(CS::Current_Centring_Count, 1, CS::Current_Centring_Vectors.cols());
  std::vector<V3<float>> centrings;
  for (int c = 2; c <= lp; ++c)
    centrings.push_back({CS::Current_Centring_Vectors(1, c), CS::Current_Centring_Vectors(2, c), CS::Current_Centring_Vectors(3, c)});
  const ORVL_Cell_Metrics::Cell_Type& cell = ph.Cell;
  out.push_back(sformat("(a,i3)", "TITLE  Atom coordinates of phase no:", p));
  out.push_back("CELL " + sformat("(6f11.6)", cell.Lengths(1), cell.Lengths(2), cell.Lengths(3), cell.Angles(1),
                                  cell.Angles(2), cell.Angles(3)));
  out.push_back("SPGR " + vx::rt::fit(ph.SpaceGroup_Symbol.view(), 20));
  const bool pairs = ph.Nvk_Sign.view() == "Y";
  const int n_all = std::clamp(std::abs(ph.Nvk), 0, D::N_EQ);
  // With pairs the stored list counts both halves, so an Nvk of 4 or -4 gives n_all 4 but writes 2
  // vectors.
  const int nvec = pairs ? n_all / 2 : n_all;
  auto kvec = [&](int v) {
    const auto& k = RD::Restraints(p).Kvec(std::clamp(v, 1, D::N_EQ)).K;
    return V3<float>{k(1), k(2), k(3)};
  };
  if (magnetic) {
    out.push_back("JBTV " + sformat("(i3)", 1));
    // With Irf 0 the conical model is split over two vectors: the zero vector for the component
    // along the cone axis and the first propagation vector for the rotating part. The numbers 1
    // and 2 on the MK_P lines below refer to these two.
    if (jbt == 5 && RD::Phase_Pattern(p, 1).Irf == 0) {
      out.push_back("VECK " + sformat("(i3)", nvec + 1));
      out.push_back("Vk_1 " + sformat("(3f9.5)", 0.0f, 0.0f, 0.0f));
      const V3<float> k = kvec(1);
      out.push_back("Vk_2 " + sformat("(3f9.5)", k(1), k(2), k(3)));
    } else {
      out.push_back("VECK " + sformat("(i3)", nvec));
      for (int v = 1; v <= nvec; ++v) {
        const V3<float> k = kvec(v);
        // The vectors of a magnetic phase carry its moments.
        out.push_back("Vk_" + sformat("(i1)", v) + " " + sformat("(3f9.5)", k(1), k(2), k(3)) + "   " +
                      vx::rt::fit("  MAG", 16));
      }
    }
  }
  // The operators: the reduced ones; for a centric magnetic phase their inversion images too; for a magnetic phase
  // the centring images of all of them, whose moments take the magnetic matrices of their reduced operator.
  std::vector<Op> ops;
  // The size is tested first because clamp needs an upper limit that is not below the lower one.
  // When there are no operators, the identity added below still gives each atom one position.
  const int nred = ph.SpG.Operators.size() > 0 ? std::clamp(ph.Nsym, 1, ph.SpG.Operators.size()) : 0;
  for (int k = 1; k <= nred; ++k) ops.push_back({ph.SpG.Operators(k).Rotation, ph.SpG.Operators(k).Translation, k, {}});
  if (ops.empty()) ops.push_back({{1, 0, 0, 0, 1, 0, 0, 0, 1}, {}, 1, {}});
  if (ph.Jbt == 5) ops.resize(1);
  if (magnetic && ph.Jbt != 5) {
    // The inversion images come before the centrings, so the centrings act on both halves: 4
    // reduced operators with Cen 2 and one centring vector grow to 8 and then to 16. The count is
    // fixed before each loop because the list grows inside it, and each operator is copied before
    // the append since that may move the storage.
    if (ph.Cen == 2) {
      const size_t n = ops.size();
      for (size_t k = 0; k < n; ++k) {
        Op o = ops[k];
        for (int i = 1; i <= 3; ++i) {
          o.t(i) = -o.t(i);
          for (int j = 1; j <= 3; ++j) o.W(i, j) = -o.W(i, j);
        }
        ops.push_back(o);
      }
    }
    const size_t n = ops.size();
    for (const V3<float>& c : centrings)
      for (size_t k = 0; k < n; ++k) {
        Op o = ops[k];
        for (int i = 1; i <= 3; ++i) o.t(i) += c(i);
        // Kept apart from the total translation, because the phase below needs the product of the
        // propagation vector with the centring alone.
        o.Centring = c;
        ops.push_back(o);
      }
  }
  const int first = RD::Atom_Offset(p);
  const int nat = std::clamp(ph.Nat, 0, std::max(0, D::NATS - first));
  // Cone frame of the conical model, from the first atom.
  V3<float> v1{}, v2{}, v3{};
  // The first atom's Ix and Iy hold the two angles of the cone axis in degrees, and they set the
  // frame for all atoms of the phase. With v3 along the axis and v1 and v2 across it, both angles
  // zero give v1 = (a, 0, 0), v2 = (0, b, 0) and v3 = (0, 0, c).
  if (jbt == 5 && nat > 0) {
    const RD::Control_Atom_Record& a0 = RD::Atoms(first + 1);
    const float al = a0.Val(RD::atom::Ix), de = a0.Val(RD::atom::Iy);
    const float ca = MG::cosd_sp(al), sa = MG::sind_sp(al), cd = MG::cosd_sp(de), sd = MG::sind_sp(de);
    v1 = {cell.Lengths(1) * ca * cd, cell.Lengths(2) * sa * cd, -cell.Lengths(3) * sd};
    v2 = {-cell.Lengths(1) * sa, cell.Lengths(2) * ca, 0.0f};
    v3 = {cell.Lengths(1) * ca * sd, cell.Lengths(2) * sa * sd, cell.Lengths(3) * cd};
  }
  auto orth = [&](const V3<float>& v, float f) {
    V3<float> o{};
    const auto& m = cell.Orth_Cr_cel;
    for (int i = 1; i <= 3; ++i) o(i) = f * (m(i, 1) * v(1) + m(i, 2) * v(2) + m(i, 3) * v(3));
    return o;
  };
  const int jdi = ph.Jdi;
  std::vector<V3<float>> table;
  int entries = 0;
  // Returns the running number of the image, counted from 1. Once the table is full the number
  // still rises, but the position is no longer kept for the duplicate test.
  auto add_entry = [&](const V3<float>& y) {
    if (static_cast<int>(table.size()) < Table_Size) table.push_back(y);
    return ++entries;
  };
  auto name_line = [&](const std::string& label, int i, const V3<float>& y) {
    const std::string name = vx::rt::fit(vx::rt::trim(label) + "_" + std::to_string(i), 10).substr(0, 8);
    return name + " " + sformat("(3f8.5)", y(1), y(2), y(3));
  };
  for (int j = 1; j <= nat; ++j) {
    const RD::Control_Atom_Record& a = RD::Atoms(first + j);
    // For these types with Jdi 1 or -1, just atoms whose N_t is 1 or 3 are written.
    if ((jbt == 10 || jbt == 15) && std::abs(jdi) == 1 && a.N_t != 1 && a.N_t != 3) continue;
    const std::string label = vx::rt::fit(a.Atom.view(), 6);
    const V3<float> x{a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)};
    V3<float> re{a.Val(RD::atom::Rx), a.Val(RD::atom::Ry), a.Val(RD::atom::Rz)};
    V3<float> im{a.Val(RD::atom::Ix), a.Val(RD::atom::Iy), a.Val(RD::atom::Iz)};
    V3<float> ax{};
    if (magnetic && (ph.Jbt == -1 || ph.Jbt == -10 || ph.Jbt == -15)) {
      // Magnitude and angles are passed by value, so the result may overwrite the vector they came
      // from.
      Spherical_To_Crystal(re(1), re(2), re(3), cell.Orth_Cr_cel, cell.Lengths, re);
      Spherical_To_Crystal(im(1), im(2), im(3), cell.Orth_Cr_cel, cell.Lengths, im);
    } else if (jbt == 5) {
      // Here Rx is the moment's size and Ry the cone's half angle. At 90 degrees the part along
      // the axis is zero and the moment turns in a plane; at 0 degrees just the axial part is
      // left.
      const float amp = a.Val(RD::atom::Rx), beta = a.Val(RD::atom::Ry);
      re = orth(v1, amp * MG::sind_sp(beta));
      im = orth(v2, amp * MG::sind_sp(beta));
      ax = orth(v3, amp * MG::cosd_sp(beta));
    }
    int kappa = 0;
    if (magnetic) {
      // Vek 0 means the first vector. A negative Vek points into the second half of a paired list,
      // so with n_all 4 a Vek of -1 gives vector 3; without pairs it gives vector 2.
      kappa = a.Vek > 0 ? a.Vek : a.Vek == 0 ? 1 : pairs ? std::abs(a.Vek) + n_all / 2 : std::abs(a.Vek) + 1;
      // A vector number the phase does not have takes the first vector.
      if (kappa < 1 || kappa > std::min(n_all, Table_Size)) kappa = 1;
    }
    const V3<float> k = magnetic && n_all > 0 ? kvec(kappa) : V3<float>{};
    table.clear();
    entries = 0;
    for (size_t o = 0; o < ops.size(); ++o) {
      V3<float> y = x;
      if (jbt != 5) Affine_Point(vx::rt::M3<float>{static_cast<float>(ops[o].W(1, 1)), static_cast<float>(ops[o].W(2, 1)),
                                                   static_cast<float>(ops[o].W(3, 1)), static_cast<float>(ops[o].W(1, 2)),
                                                   static_cast<float>(ops[o].W(2, 2)), static_cast<float>(ops[o].W(3, 2)),
                                                   static_cast<float>(ops[o].W(1, 3)), static_cast<float>(ops[o].W(2, 3)),
                                                   static_cast<float>(ops[o].W(3, 3))},
                                 x, y, ops[o].t, 1);
      // Folds the image into the cell and records the shift in L, so that yr = y + L: a coordinate
      // of -0.25 becomes 0.75 with L = 1. The shift is needed for the magnetic phase. The pass
      // limit ends the loop for a value between 0.99999 and 1, which the two tests would otherwise
      // move back and forth.
      V3<float> yr = y, L{};
      for (int pass = 0; pass < 64; ++pass) {
        bool changed = false;
        for (int i = 1; i <= 3; ++i) {
          if (yr(i) < 0.0f) {
            yr(i) += 1.0f;
            L(i) += 1.0f;
            changed = true;
          } else if (yr(i) >= 0.99999f) {
            yr(i) -= 1.0f;
            L(i) -= 1.0f;
            changed = true;
          }
        }
        if (!changed) break;
      }
      // Images are compared in the cell: an image one lattice translation away is the same atom, written once.
      if (o > 0 && !table.empty() && (lp == 1 || magnetic)) {
        // A repeated image is dropped before it gets a number, so the first operator that reaches
        // a position decides the moment and phase written there.
        bool dup = false;
        for (const V3<float>& e : table)
          dup = dup || (std::abs(e(1) - yr(1)) <= 0.0002f && std::abs(e(2) - yr(2)) <= 0.0002f && std::abs(e(3) - yr(3)) <= 0.0002f);
        if (dup) continue;
      }
      const int i = add_entry(yr);
      V3<float> rp = re, ip = im;
      float R = 0.0f;
      if (magnetic) {
        // The phase in turns: the shift back into the cell and the centring each add their product
        // with k. With k = (0.5, 0, 0) and L = (1, 0, 0) that is 0.5, a reversed moment.
        R = (n_all > 0 ? dot(k, L) + dot(k, ops[o].Centring) : 0.0f) + a.Val(RD::atom::MagPh);
        if (jbt != 5) {
          const int set = std::clamp(a.Mag, 0, D::NMAGM);
          const int base = std::clamp(ops[o].Base, 1, D::N_EQ);
          // Mag 0 uses the first standard rotation for every operator and adds no phase; any other
          // set takes the matrix and phase stored for the reduced operator. The factor 0 in the
          // calls below leaves out the translation, which does not act on moments.
          const vx::rt::M3<float> m = set == 0 ? magnetic_matrix(1) : magnetic_matrix(ph.MagM(set, base).Rot);
          Affine_Point(m, re, rp, {}, 0);
          Affine_Point(m, im, ip, {}, 0);
          if (set != 0) R += ph.MagM(set, base).Ph;
        } else {
          R = a.Val(RD::atom::Rz) + R - dot(k, yr);
        }
      }
      const float b11 = a.Val(RD::atom::Beta_First), b22 = a.Val(RD::atom::Beta_First + 1),
                  b33 = a.Val(RD::atom::Beta_First + 2);
      if (jdi != -1 && magnetic) {
        // Each image takes four lines: values and then their codes, twice over. The occupancy
        // column holds 1.0 rather than the atom's own value, while the codes are repeated
        // unchanged for every image.
        out.push_back(label + " " + vx::rt::fit(a.Typ.view(), 4) + sformat("(i3)", a.Mag) + " " + sformat("(i2)", a.Vek) +
                      " " + sformat("(5f8.5,3f8.3)", yr(1), yr(2), yr(3), a.Val(RD::atom::Biso), 1.0f, rp(1), rp(2), rp(3)));
        out.push_back(std::string(16, ' ') +
                      sformat("(8f8.2)", a.Code(RD::atom::X), a.Code(RD::atom::Y), a.Code(RD::atom::Z),
                              a.Code(RD::atom::Biso), a.Code(RD::atom::Occ), a.Code(RD::atom::Rx), a.Code(RD::atom::Ry),
                              a.Code(RD::atom::Rz)));
        out.push_back(sformat("(6f8.3,f8.5)", ip(1), ip(2), ip(3), b11, b22, b33, R));
        out.push_back(sformat("(7f8.2)", a.Code(RD::atom::Ix), a.Code(RD::atom::Iy), a.Code(RD::atom::Iz),
                              a.Code(RD::atom::Beta_First), a.Code(RD::atom::Beta_First + 1),
                              a.Code(RD::atom::Beta_First + 2), a.Code(RD::atom::MagPh)));
      } else if (jdi != -1) {
        // Prints the position as the operator gives it; the table holds the folded one.
        out.push_back(name_line(label, i, y));
      } else {
        const std::string atom_line = "ATOM " + label + " " +
                                      sformat("(5f9.5)", yr(1), yr(2), yr(3), a.Val(RD::atom::Biso), 1.0f) + "     " +
                                      vx::rt::fit(a.Typ.view(), 4);
        auto mk = [](int n, const V3<float>& r, const V3<float>& m, float ph_) {
          return "MK_P " + sformat("(i3)", n) + " " + sformat("(6f9.3,f9.5)", r(1), r(2), r(3), m(1), m(2), m(3), ph_);
        };
        if (jbt == 5) {
          out.push_back(atom_line);
          if (RD::Phase_Pattern(p, 1).Irf != 0) {
            out.push_back(mk(std::max(std::abs(a.Vek), 1), rp, ip, R));
          } else {
            out.push_back(mk(1, ax, {}, 0.0f));
            out.push_back(mk(2, rp, ip, R));
          }
        } else {
          // An entry for a further vector, with Vek beyond 1 in size, adds just its MK_P line
          // under its own vector number.
          if (std::abs(a.Vek) <= 1) out.push_back(atom_line);
          out.push_back(mk(std::max(std::abs(a.Vek), 1), rp, ip, R));
        }
      }
    }
    // The multiple-cell images of a phase that is not magnetic: inversion, then the centrings.
    if (std::abs(jdi) == 2 && !magnetic) {
      // One step each way is enough for the inversion, since the table positions are already
      // folded: -0.25 becomes 0.75.
      auto step = [](V3<float> v) {
        for (int i = 1; i <= 3; ++i) {
          if (v(i) >= 0.99999f) v(i) -= 1.0f;
          if (v(i) < 0.0f) v(i) += 1.0f;
        }
        return v;
      };
      // Drops the position without a line when it is already in the table or the table is full.
      auto try_add = [&](const V3<float>& v) {
        for (const V3<float>& e : table)
          if (std::abs(e(1) - v(1)) <= 0.0002f && std::abs(e(2) - v(2)) <= 0.0002f && std::abs(e(3) - v(3)) <= 0.0002f) return;
        if (static_cast<int>(table.size()) >= Table_Size) return;
        const int i = add_entry(v);
        out.push_back(name_line(label, i, v));
      };
      if (ph.Cen == 2) {
        // Works on a copy because try_add extends the table during the loop. The second copy is
        // taken after the inversion, so the centrings also act on the inverted images.
        const std::vector<V3<float>> now = table;
        for (const V3<float>& y : now) try_add(step({-y(1), -y(2), -y(3)}));
      }
      const std::vector<V3<float>> now = table;
      for (const V3<float>& c : centrings)
        for (const V3<float>& y : now) try_add(step({y(1) + c(1), y(2) + c(2), y(3) + c(3)}));
    }
  }
  return out;
}

// A phase number outside the run counts as success and writes nothing. Job code abc and phase 2
// give abc2.atm, and the result is that of the commit.
bool Write_Magnetic_Structure_File(int p) {
  if (p < 1 || p > RD::Phase_Count()) return true;
  const std::vector<std::string> lines = Atm_Lines(p);
  Vardex_Result_Files::Staged_File out(vx::rt::trim(Vardex_Front_End::Job_Code.view()) + std::to_string(p) + ".atm", false);
  for (const std::string& l : lines) out.Line(l);
  return out.Commit();
}

}  // namespace Vardex_Model_Files
