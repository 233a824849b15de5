// Spreads the atoms over a supercell, for programs and drawings that want the enlarged cell.
#include "symmetry/Tabrix_Supercell.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"

namespace Tabrix_Supercell {

namespace {

using Tabrix_Screen::write_info;
namespace CD = Tabrix_Crystal_Data;

// Lists the atoms of an enlarged cell on the screen and stores nothing. The entry point picks the
// atom list, the generator rescales and shifts the coordinates, and this writer prints each copy
// as a two-line record or as one numbered line, depending on supercell_PCR. Two counts go with a
// copy: one restarts for each atom and ends up in the label, the other runs through the whole
// list.
void write_supercell_atom(int k, int number, const CD::Atom& a, const std::array<float, 3>& x, std::string_view direction) {
  // A label that does not fit its 8 characters widens the line rather than lose its copy number.
  std::string label = make_supercell_label(k, vx::rt::trim(a.label));
  // The size test matters because resize would also cut a longer label.
  if (label.size() < 8) label.resize(8, ' ');
  std::string xyz;
  for (float c : x) xyz.append(vx::rt::sformat("(f10.5)", c));
  const std::string species = vx::rt::fit(vx::rt::trim(a.type), 4);
  if (CD::crystal_data.supercell_PCR) {
    write_info(std::string(label).append(5, ' ').append(species).append(xyz).append("  0.25000   1.00000"));
    write_info("                       0.00      0.00      0.00     0.00      0.00");
  } else {
    write_info(std::string(5, ' ').append(vx::rt::sformat("(i4)", number)).append("  ").append(label).append(5, ' ')
                   .append(species).append(xyz).append("   [").append(direction).append("]"));
  }
}

}  // namespace

std::string make_supercell_label(int k, std::string_view label) {
  return std::string(vx::rt::trim(label)).append("_").append(std::to_string(k));
}

void Generate_atoms_in_SUPERCELL(const std::vector<CD::Atom>& atoms) {
  const std::array<int, 3>& f = CD::crystal_data.supercell_factors;
  const int na = f[0], nb = f[1], nc = f[2];
  if (na <= 1 && nb <= 1 && nc <= 1) {
    write_info("");
    write_info("    !! No SUPERCELL !!");
    write_info("");
    return;
  }
  write_info("");
  write_info("  > Atoms in SUPERCELL: ");
  write_info("");
  const long total = static_cast<long>(atoms.size()) * na * nb * nc;
  // Capped at the largest 32-bit value so that the cast to int cannot overflow.
  write_info(std::string(" Number of atoms in the supercell: ")
                 .append(vx::rt::sformat("(i6)", static_cast<int>(std::min<long>(total, 2147483647L)))));
  write_info("");
  const float fa = static_cast<float>(na), fb = static_cast<float>(nb), fc = static_cast<float>(nc);
  int number = 0;
  for (const CD::Atom& a : atoms) {
    // Fractions refer to the cell edge, so an edge na times as long divides x by na. With x = 0.25
    // and na = 2 the copies lie at 0.125 and 0.625.
    const float x0 = a.coord[0] / fa, y0 = a.coord[1] / fb, z0 = a.coord[2] / fc;
    int k = 0;
    const auto put = [&](float x, float y, float z, std::string_view direction) {
      ++k;
      ++number;
      write_supercell_atom(k, number, a, {x, y, z}, direction);
    };
    // The inner loops start at 1 because the put before them has already written index 0, so each
    // cell is filled once. For 2 x 2 x 2 each i gives 1 + 2 + 1 copies, 8 in all.
    if (na > 1) {
      for (int i = 0; i < na; ++i) {
        const float x = static_cast<float>(i) / fa + x0;
        put(x, y0, z0, "1");
        for (int j = 1; j < nb; ++j) {
          put(x, static_cast<float>(j) / fb + y0, z0, "1+2");
          for (int l = 1; l < nc; ++l) put(x, static_cast<float>(j) / fb + y0, static_cast<float>(l) / fc + z0, "1+2+3");
        }
        for (int l = 1; l < nc; ++l) put(x, y0, static_cast<float>(l) / fc + z0, "1+3");
      }
    } else if (nb > 1) {
      for (int j = 0; j < nb; ++j) {
        put(x0, static_cast<float>(j) / fb + y0, z0, "2");
        for (int l = 1; l < nc; ++l) put(x0, static_cast<float>(j) / fb + y0, static_cast<float>(l) / fc + z0, "2+3");
      }
    } else {
      // Reached only with nc above 1, since the test at the top has returned when no factor
      // exceeds 1.
      for (int l = 0; l < nc; ++l) put(x0, y0, static_cast<float>(l) / fc + z0, "3");
    }
  }
}

// Returns without a message when no supercell is defined or the atom list is empty, even if
// generated atoms exist.
void run_supercell() {
  const CD::Crystal_Data& d = CD::crystal_data;
  if (!d.SUPERCELL_defined || d.atoms.empty()) return;
  Generate_atoms_in_SUPERCELL(Tabrix_Site_Info::generated_atoms.empty() ? d.atoms : Tabrix_Site_Info::generated_atoms);
}

}  // namespace Tabrix_Supercell
