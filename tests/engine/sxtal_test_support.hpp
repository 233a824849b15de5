// The single-crystal tests' anglesite job: one pattern of integrated intensities of one P n m a phase.
#pragma once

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
  ORVL_Cell_Metrics::Set_Cell_Metrics({8.48f, 5.40f, 6.96f}, {90.0f, 90.0f, 90.0f}, ph.Cell);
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

}  // namespace sxtal_test
