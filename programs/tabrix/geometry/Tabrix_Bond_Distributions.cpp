// Groups the bonds of the last connectivity run so that unusual lengths per pair of species stand out.
#include "geometry/Tabrix_Bond_Distributions.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"

namespace Tabrix_Bond_Distributions {

// Writes a table of bond lengths for each pair of species, from a coordination table that a
// connectivity run on the same atoms must have filled beforehand. Atoms are first sorted into
// species, then the neighbours are counted per pair to find which pairs occur, and last the
// lengths of each such pair are gathered, sorted and grouped. Reaching a limit on species or
// lengths ends the section early, with what is already written left in place.
void calc_PDB(const ORVL_Atoms::Atom_List& atoms, float d_max, int unit) {
  if (Tabrix_Debug::switches.debug_level_3) Tabrix_Debug::write_debug_routine_name(3, "calc_PDB");
  const int n_atoms = std::min(atoms.Atom_Count, atoms.Atoms.size());
  if (n_atoms <= 0) return;
  const auto out = [unit](const std::string& line) { (void)vx::rt::write_line(unit, line); };
  const std::string dashes = std::string("  ").append(45, '-');
  out("");
  out(dashes);
  out(std::string("  {--- BONDS DISTRIBUTIONS (UP TO ").append(vx::rt::sformat("(f6.3)", d_max)).append(" ) ---}"));
  out(dashes);
  std::vector<std::string> species;
  // One element more than there are atoms, because atoms are numbered from 1 here; element 0 is
  // not used.
  std::vector<int> of(static_cast<std::size_t>(n_atoms) + 1, 0);
  for (int i = 1; i <= n_atoms; ++i) {
    // Two columns, so that the two species of a "Bond type:" line keep their columns.
    std::string s = vx::rt::upper(vx::rt::trim(atoms.Atoms(i).Chemical_Symbol.view()));
    s.resize(2, ' ');
    auto it = std::find(species.begin(), species.end(), s);
    if (it == species.end()) {
      if (species.size() == 20) {
        out("");
        out("Overflow the number of different species the program can use");
        return;
      }
      species.push_back(s);
      // push_back may move the storage, so the iterator is taken again before the index is
      // computed from it.
      it = species.end() - 1;
    }
    of[static_cast<std::size_t>(i)] = static_cast<int>(it - species.begin());
  }
  const ORVL_Geometry_Calculations::Coordination_Table_Record& c = ORVL_Geometry_Calculations::Coordination_Table;
  // The smallest of the three counts, so that neither the table nor the species list is read past
  // its end.
  const int n_table = std::min({n_atoms, c.Atom_Count, c.Coordination.size()});
  const std::size_t ns = species.size();
  std::vector<int> bond_spec(ns * ns, 0);
  const auto neighbour_of = [&](int i, int j) {
    const int a = c.Neighbour_Atoms(j, i);
    // A neighbour outside the atom list becomes 0, which both loops skip; it would otherwise index
    // the species list out of range.
    return a >= 1 && a <= n_atoms ? a : 0;
  };
  // Capped at the table's neighbour limit, and zero when the neighbour array is empty, so the
  // loops then read nothing.
  const auto neighbours = [&](int i) { return std::min(c.Coordination(i), c.Neighbour_Atoms.size() > 0 ? c.Max_Neighbours : 0); };
  for (int i = 1; i <= n_table; ++i) {
    for (int j = 1; j <= neighbours(i); ++j) {
      const int a = neighbour_of(i, j);
      if (a == 0) continue;
      const std::size_t si = static_cast<std::size_t>(of[static_cast<std::size_t>(i)]), sj = static_cast<std::size_t>(of[static_cast<std::size_t>(a)]);
      // Counted in both directions, which makes the matrix symmetric. It serves only to tell
      // whether a pair occurs; the number printed is that of the lengths gathered below.
      ++bond_spec[sj * ns + si];
      ++bond_spec[si * ns + sj];
    }
  }
  for (std::size_t s = 0; s < ns; ++s) {
    // Runs over ordered pairs, so C - O and O - C are separate headings, each with the bonds
    // stored under atoms of its first species.
    for (std::size_t t = 0; t < ns; ++t) {
      if (bond_spec[s * ns + t] == 0) continue;
      std::vector<float> d;
      for (int i = 1; i <= n_table; ++i) {
        if (static_cast<std::size_t>(of[static_cast<std::size_t>(i)]) != s) continue;
        for (int j = 1; j <= neighbours(i); ++j) {
          const int a = neighbour_of(i, j);
          if (a == 0 || static_cast<std::size_t>(of[static_cast<std::size_t>(a)]) != t) continue;
          if (d.size() == 8000) {
            out(std::string("Overflow the number of distances the program can handle: ").append(vx::rt::sformat("(i6)", 8000)));
            out("");
            return;
          }
          d.push_back(c.Distances(j, i));
        }
      }
      // The grouping below compares neighbouring entries and needs ascending lengths.
      std::stable_sort(d.begin(), d.end());
      out("");
      out(std::string(" Bond type: ").append(species[s]).append(" - ").append(species[t]).append("      Num: ")
              .append(vx::rt::sformat("(i4)", static_cast<int>(d.size()))));
      out("  Num. Bonds         Distance");
      // A group is measured from its shortest length, not from the previous one, so it cannot grow
      // by small steps. 1.5000, 1.5008 and 1.5016 give two bonds at 1.5000 and one at 1.5016.
      for (std::size_t g = 0; g < d.size();) {
        std::size_t e = g + 1;
        while (e < d.size() && d[e] - d[g] <= 0.001f) ++e;
        out(vx::rt::sformat("(3x,i3,12x,f12.4)", static_cast<int>(e - g), d[g]));
        g = e;
      }
    }
  }
}

}  // namespace Tabrix_Bond_Distributions
