// A network file is read whole into a new network before it replaces the loaded one, so that a line that names an
// atom, an operator or an entry that does not exist refuses the file without touching the network on the screen.
#include "core/Densovue_Network.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Densovue_Network {

namespace DS = Densovue_State;

namespace {

// Loads the job's atom network and places it for the 3-D view. Each data line gives an atom, an
// operator and the entries bonded to it; the operator applied to the atom's position gives the
// entry's fractional coordinates. Everything collects in a local network, which is moved into the
// session's display only after the last line has passed its checks. The centring step then works
// from the display's copy, so it has to follow that move, and it also uses the cell's matrix from
// the instructions.
struct Network {
  int count = 0;
  std::vector<Network_Entry> entries;
  vx::rt::Mat<float> fractional;
};

// With a blank working folder the bare name is returned, without a separator in front, so it is
// looked up relative to the current directory.
std::string file_name(Densovue_State::Session& session) {
  const std::string name = vx::rt::trim(session.state.code) + ".enl";
  const std::string dir = vx::rt::trim(session.state.work_dir);
  return dir.empty() ? name : dir + session.state.path_sep + name;
}

}  // namespace

std::string read_network_file(Densovue_State::Session& session) {
  const std::string file = file_name(session);
  int lines = 0;
  ORVL_Text_Tools::Count_File_Lines(file, lines);
  if (lines < 2) return {};
  const std::string shown = vx::rt::trim(session.state.code) + ".enl";
  // The count comes from the file's own lines, so it is bounded by the file's length; a file of more entries than a
  // network can have is refused before anything is made for it.
  if (lines - 1 > Max_Entries)
    return "Network file " + shown + ": " + std::to_string(lines - 1) + " entries, at most " +
           std::to_string(Max_Entries) + " can be read";
  Network next;
  // One line is taken to be the comment line: a file of 5 lines makes room for 4 entries.
  next.count = lines - 1;
  next.entries.assign(static_cast<size_t>(next.count), Network_Entry{});
  next.fractional.allocate(3, next.count, 0.0f);
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  if (u < 0 || !vx::rt::open(u, file, o).ok()) return {};
  const ORVL_Atoms::Atom_List& atoms = session.instructions.atoms;
  const ORVL_Crystallographic_Symmetry::Space_Group& group = session.instructions.space_group;
  // The smaller of the stated count and the array's size, so that an atom number that passes the
  // check below is a valid index into the array; the operators are bounded likewise.
  const int atom_count = atoms.Atom_Count < atoms.Atoms.size() ? atoms.Atom_Count : atoms.Atoms.size();
  const int operators = group.Multiplicity < group.Operators.size() ? group.Multiplicity : group.Operators.size();
  std::string record;
  int line = 0, e = 0;
  std::string refusal;
  while (refusal.empty() && vx::rt::read_line(u, record).ok()) {
    ++line;
    const std::string text = vx::rt::adjustl(vx::rt::fit(record, 150));
    if (text.empty() || text[0] == '!') continue;
    // Only records the message, with a line number that counts comment and blank lines too. The
    // caller has to break afterwards, so that the loop ends and the unit is still closed.
    auto refuse = [&](const std::string& why) {
      refusal = "Network file " + shown + ", line " + std::to_string(line) + ": " + why;
    };
    // With no comment line, a file of 3 data lines has room for 2 entries and its third stops
    // here, before it could index past the arrays.
    if (++e > next.count) {
      refuse("more entries than the file's lines allow (its comment line is missing)");
      break;
    }
    vx::rt::FVec<float, 16> values{};
    vx::rt::FVec<int, 16> k{};
    int n = 0;
    ORVL_Text_Tools::GETNUM(text, values, k, n);
    if (n < 3) {
      refuse("an atom, an operator and a number of neighbours are needed");
      break;
    }
    if (k(1) < 1 || k(1) > atom_count) {
      refuse("atom " + std::to_string(k(1)) + " does not exist");
      break;
    }
    if (k(2) < 1 || k(2) > operators) {
      refuse("operator " + std::to_string(k(2)) + " does not exist");
      break;
    }
    // This bound comes before the loop that fills the entry's fixed array of 10. The 3 leading
    // numbers and 10 neighbours also fit the 16 values parsed from a line.
    if (k(3) < 0 || k(3) > Max_Neighbours) {
      refuse(std::to_string(k(3)) + " neighbours: at most 10 can be listed");
      break;
    }
    // For "5 2 3 1 4 7", n is 6 and k(3) is 3, so 3 + 3 numbers are needed and present; the
    // neighbours are 1, 4 and 7.
    if (n < 3 + k(3)) {
      refuse(std::to_string(k(3)) + " neighbours announced, " + std::to_string(n - 3) + " given");
      break;
    }
    Network_Entry& entry = next.entries[static_cast<size_t>(e - 1)];
    entry.atom = k(1);
    entry.neighbour_count = k(3);
    for (int i = 1; i <= k(3); ++i) {
      const int neighbour = k(3 + i);
      // Checked against the whole count and not the entries read so far, so an entry may name one
      // that comes later in the file.
      if (neighbour < 1 || neighbour > next.count) {
        refuse("entry " + std::to_string(neighbour) + " does not exist");
        break;
      }
      entry.neighbours[static_cast<size_t>(i - 1)] = neighbour;
    }
    // The break inside the neighbour loop leaves only that loop; this one ends the reading.
    if (!refusal.empty()) break;
    const vx::rt::V3<float> p =
        ORVL_Crystallographic_Symmetry::Apply_Operator(group.Operators(k(2)), atoms.Atoms(k(1)).Position);
    for (int c = 1; c <= 3; ++c) next.fractional(c, e) = p(c);
  }
  vx::rt::close(u);
  if (!refusal.empty()) return refusal;
  DS::Display_State& d = session.display;
  d.network_count = next.count;
  d.network_entries = std::move(next.entries);
  d.network_fractional = std::move(next.fractional);
  centre_network(session);
  d.network_loaded = true;
  return {};
}

void centre_network(Densovue_State::Session& session) {
  DS::Display_State& d = session.display;
  const int n = d.network_count < d.network_fractional.extent(2) ? d.network_count : d.network_fractional.extent(2);
  if (n < 1) return;
  const vx::rt::M3<float>& m = session.instructions.cell.Cr_Orth_cel;
  d.network_cartesian.allocate(3, n, 0.0f);
  std::array<float, 3> sum{};
  for (int e = 1; e <= n; ++e)
    for (int i = 1; i <= 3; ++i) {
      float v = m(i, 1) * d.network_fractional(1, e) + m(i, 2) * d.network_fractional(2, e) +
                m(i, 3) * d.network_fractional(3, e);
      // Rounding residue near zero is cleared before the sum, so the centroid is the mean of the
      // same values that are stored.
      if (std::fabs(v) <= 1.0e-4f) v = 0.0f;
      d.network_cartesian(i, e) = v;
      sum[static_cast<size_t>(i - 1)] += v;
    }
  for (int i = 0; i < 3; ++i) d.network_centroid[static_cast<size_t>(i)] = sum[static_cast<size_t>(i)] / static_cast<float>(n);
  float lo[2] = {3.4028235e38f, 3.4028235e38f}, hi[2] = {-3.4028235e38f, -3.4028235e38f};
  for (int e = 1; e <= n; ++e) {
    // Needs the finished centroid, hence a second pass; the x and y limits are then taken from the
    // centred positions.
    for (int i = 1; i <= 3; ++i) d.network_cartesian(i, e) -= d.network_centroid[static_cast<size_t>(i - 1)];
    for (int i = 0; i < 2; ++i) {
      lo[i] = std::min(lo[i], d.network_cartesian(i + 1, e));
      hi[i] = std::max(hi[i], d.network_cartesian(i + 1, e));
    }
  }
  for (size_t i = 0; i < 2; ++i) {
    // Limits of -5 and 5 give a margin of 2 and a window from -7 to 7.
    const float margin = 0.2f * std::fabs(hi[i] - lo[i]);
    d.oblique_origin[i] = lo[i] - margin;
    d.oblique_end[i] = hi[i] + margin;
  }
}

}  // namespace Densovue_Network
