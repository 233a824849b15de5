// Test helpers for molecules: building small molecules from rows, reading their positions, pair distances.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "rt/array.hpp"

namespace molecule_support {

namespace MC = ORVL_Molecular_Crystals;

// The path of a fixture under tests/data/molecules/.
inline std::string data(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/molecules/" + name; }

// Lines held in memory, numbered from 1 as the readers take a text.
inline vx::rt::Vec<std::string> lines_of(const std::vector<std::string>& v) {
  vx::rt::Vec<std::string> l;
  l.allocate(static_cast<int>(v.size()));
  for (int i = 1; i <= l.size(); ++i) l(i) = v[static_cast<size_t>(i - 1)];
  return l;
}

struct Atom_Row {
  std::string label;
  std::string type;
  double x, y, z;
  int n1 = 0, n2 = 0, n3 = 0;
};

inline MC::Molecule_Record make_molecule(const std::vector<Atom_Row>& rows, char coordinates_type) {
  MC::Molecule_Record m;
  MC::Init_Molecule(m, static_cast<int>(rows.size()));
  m.Name = "test molecule";
  m.Coordinates_Type(1) = coordinates_type;
  for (int i = 1; i <= m.N_Atoms; ++i) {
    const Atom_Row& r = rows[static_cast<size_t>(i - 1)];
    m.Atom_Labels(i) = r.label;
    m.Atom_Types(i) = r.type;
    m.Coordinates(1, i) = static_cast<float>(r.x);
    m.Coordinates(2, i) = static_cast<float>(r.y);
    m.Coordinates(3, i) = static_cast<float>(r.z);
    m.Connected_Atoms(1, i) = r.n1;
    m.Connected_Atoms(2, i) = r.n2;
    m.Connected_Atoms(3, i) = r.n3;
    m.Occ(i) = 1.0f;
    m.Biso(i) = static_cast<float>(i);
  }
  return m;
}

inline std::vector<double> position(const MC::Molecule_Record& m, int i) {
  return {m.Coordinates(1, i), m.Coordinates(2, i), m.Coordinates(3, i)};
}

inline double distance(const std::vector<double>& a, const std::vector<double>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

inline double distance(const MC::Molecule_Record& m, int i, int j) { return distance(position(m, i), position(m, j)); }

// Signed volume (b - a) . ((c - a) x (d - a)): its sign is the handedness of four atoms.
inline double chirality(const MC::Molecule_Record& m, int a, int b, int c, int d) {
  auto pa = position(m, a), pb = position(m, b), pc = position(m, c), pd = position(m, d);
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = pb[static_cast<size_t>(k)] - pa[static_cast<size_t>(k)];
    v[k] = pc[static_cast<size_t>(k)] - pa[static_cast<size_t>(k)];
    w[k] = pd[static_cast<size_t>(k)] - pa[static_cast<size_t>(k)];
  }
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

inline std::string message() { return MC::Molecule_Error_Message.trimmed(); }

}  // namespace molecule_support
