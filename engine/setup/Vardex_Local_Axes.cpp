// Local axes of atoms from the positions of other atoms of their phase.
#include "setup/Vardex_Local_Axes.hpp"

#include <cmath>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Local_Axes {

namespace RD = Vardex_Run_Data;
namespace TT = ORVL_Text_Tools;

using Vardex_Constants::Listing_Unit;

namespace {

V3<float> cross(const V3<float>& a, const V3<float>& b) {
  return V3<float>{a(2) * b(3) - a(3) * b(2), a(3) * b(1) - a(1) * b(3), a(1) * b(2) - a(2) * b(1)};
}

// Orthonormal_Frame compares this with 1e-7 to refuse directions too short to normalise.
float length(const V3<float>& a) { return std::sqrt(a(1) * a(1) + a(2) * a(2) + a(3) * a(3)); }

void warn(std::string_view line) {
  vx::rt::write(Listing_Unit, "(/,a)",
                "  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
  vx::rt::write(Listing_Unit, "(a,a,a,/)", "     The input line is:", vx::rt::trim(line),
                " -> The rotation matrix is fixed to be the unit matrix");
}

// An axis number 1..3 written as an integer, else 0.
int axis(std::string_view word) {
  const std::string w = vx::rt::trim(word);
  if (w.size() != 1 || w[0] < '1' || w[0] > '3') return 0;
  return w[0] - '0';
}

}  // namespace

void Orthonormal_Frame(V3<float>& a, V3<float>& b, V3<float>& c, int& err) {
  // Set before the first test, so a null a returns with err 1 and all three vectors untouched.
  err = 1;
  const float la = length(a);
  if (la < 1.0e-7f) return;
  for (int i = 1; i <= 3; ++i) a(i) /= la;
  err = 0;
  c = cross(a, b);
  const float lc = length(c);
  // With a already of unit length, the product is as long as the part of b perpendicular to a, so
  // this one test catches both a null b and a b parallel to a. By then a has been normalised,
  // while b still holds its input.
  if (lc < 1.0e-7f) {
    err = 1;
    return;
  }
  for (int i = 1; i <= 3; ++i) c(i) /= lc;
  // Needs no normalising, as c and a are perpendicular unit vectors. For a = (2, 0, 0) and b = (1,
  // 1, 0), a becomes (1, 0, 0), c (0, 0, 1) and b (0, 1, 0).
  b = cross(c, a);
}

void Rotation_From_Atoms(int offset, int phase, std::string_view line, M3<float>& R) {
  // Written first so that each early return below leaves the unit matrix.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) R(i, j) = i == j ? 1.0f : 0.0f;
  vx::rt::FVec<vx::rt::Text<6>, 6> words{};
  int count = 0;
  TT::Split_Words(line, words, count);
  if (count < 6) {
    warn(line);
    return;
  }
  const int i1 = axis(words(1).view()), i2 = axis(words(2).view());
  if (i1 == 0 || i2 == 0 || i1 == i2) {
    warn(line);
    return;
  }
  // The axis numbers add up to 6, so i1 = 3 and i2 = 1 leave 2.
  const int i3 = 6 - i1 - i2;
  // A phase out of range gets no atoms: the label search then fails and returns before
  // Phase_Setup_Values is indexed with it.
  const int nat = phase >= 1 && phase <= Vardex_Dimensions::NPHT ? RD::Phase(phase).Nat : 0;
  V3<float> p[4];
  for (int w = 0; w < 4; ++w) {
    int found = 0;
    for (int j = 1; j <= nat && offset + j <= Vardex_Dimensions::NATS; ++j)
      if (RD::Atoms(offset + j).Atom.view() == words(w + 3).view()) {
        // The first match wins when two atoms of the phase share a label.
        found = offset + j;
        break;
      }
    // A label of no atom gives no point: the line is refused rather than read with coordinates of another.
    if (found == 0) {
      warn(line);
      return;
    }
    for (int i = 1; i <= 3; ++i) p[w](i) = RD::Atoms(found).Val(RD::atom::X + i - 1);
  }
  const M3<float>& m = RD::Phase_Setup_Values(phase).Cr_Orth;
  V3<float> u1{}, u2{};
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      u1(i) += m(i, k) * (p[1](k) - p[0](k));
      u2(i) += m(i, k) * (p[3](k) - p[2](k));
    }
  V3<float> e3{};
  int err = 0;
  Orthonormal_Frame(u1, u2, e3, err);
  if (err != 0) {
    warn(line);
    return;
  }
  for (int i = 1; i <= 3; ++i) {
    R(i, i1) = u1(i);
    R(i, i2) = u2(i);
    R(i, i3) = e3(i);
  }
}

}  // namespace Vardex_Local_Axes
