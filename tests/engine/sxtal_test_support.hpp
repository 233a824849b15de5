// The single-crystal tests' anglesite job (one pattern of integrated intensities of one P n m a phase), the
// generator's structures and the readers of the whole runs' listings and control files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/run_data_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace sxtal_test {

// On arrays already sized: pattern 1 holding phase 1's set (integrated intensities, no absorption), the phase the
// anglesite cell (8.48, 5.40, 6.96) in P n m a, and the job "sx" reading the data file sx<extension>.
inline void anglesite_job(const std::string& extension) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  RD::Run.NPATT = 1;
  RD::Run.Nph = 1;
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp.Contributes = 1;
  pp.Irf = 4;
  pp.Jtyp = 0;
  pp.Rmub = 1.0f;
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 0;
  ORVL_Cell_Metrics::Set_Cell_Metrics({8.48f, 5.40f, 6.96f}, {90.0f, 90.0f, 90.0f}, RD::Phase_Cell(ph));
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", ph.SpG);
  Vardex_Front_End::Set_Job_Code("sx");
  Vardex_Front_End::Set_Data_File(1, "sx", extension);
}

// The refined value of the parameter named name on the final "Parameter number" lines of a listing; -1 where the
// name is not there.
inline double final_value(const std::vector<std::string>& out, const std::string& name) {
  double v = -1.0;
  for (const std::string& l : out) {
    if (l.find("->  Parameter number") == std::string::npos) continue;
    const size_t colon = l.find(" : ");
    if (colon == std::string::npos) continue;
    std::istringstream in(l.substr(colon + 3));
    std::string word;
    if (in >> word && word == name) in >> v;
  }
  return v;
}

struct Atom_Values {
  double x, y, z, b;
};

using Structure = std::map<std::string, Atom_Values>;

// The structure the generator's anglesite sets were made from (tools/engine_fixtures/make_sxtal_intensities.py and
// the model of bench/data/pbso4_bench.pcr).
inline const Structure Anglesite = {{"Pb", {0.1879, 0.25, 0.1670, 1.2}},
                                    {"S", {0.0633, 0.25, 0.6842, 0.6}},
                                    {"O1", {0.9079, 0.25, 0.5953, 1.1}},
                                    {"O2", {0.1934, 0.25, 0.5427, 1.3}},
                                    {"O3", {0.0811, 0.0272, 0.8086, 1.2}}};

// The atom lines of a control file whose label is one of labels: label, type, x, y, z, B.
inline Structure atoms_of(const std::vector<std::string>& pcr, const Structure& labels) {
  Structure out;
  for (const std::string& l : pcr) {
    std::istringstream in(l);
    std::string label, type;
    Atom_Values v{};
    if (!(in >> label >> type >> v.x >> v.y >> v.z >> v.b)) continue;
    if (labels.count(label) != 0) out[label] = v;
  }
  return out;
}

// The number after text on the first (first true) or last line of lines that holds it; -1 where none does.
inline double factor(const std::vector<std::string>& lines, const std::string& text, bool first) {
  double v = -1.0;
  for (const std::string& l : lines) {
    const std::size_t at = l.find(text);
    if (at == std::string::npos) continue;
    v = std::atof(l.c_str() + at + text.size());
    if (first) break;
  }
  return v;
}

inline double last_factor(const std::vector<std::string>& lines, const std::string& text) {
  return factor(lines, text, false);
}

// The n lines from the first line equal to head (head included).
inline std::vector<std::string> slice(const std::vector<std::string>& lines, const std::string& head, std::size_t n) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == head)
      return std::vector<std::string>(lines.begin() + static_cast<long>(i),
                                      lines.begin() + static_cast<long>(std::min(lines.size(), i + n)));
  return {};
}

inline bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace sxtal_test
