// The integrated-intensity set of a phase in a pattern: its file read through the reader of this module and stored
// in the run's per-reflection arrays, from the top down.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "magnetic/ORVL_Magnetic_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"

namespace Vardex_Sxtal_Data {

namespace {
namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace MR = ORVL_Magnetic_Reflections;
namespace RU = ORVL_Reflection_Utilities;
using Vardex_Constants::Listing_Unit;
constexpr int Int_Unit = 15;
}  // namespace

void Read_Integrated_Intensities(int pattern, int phase) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  // The opener only raises the flag: one left from an earlier failure must not stop this file.
  FE::Init_Engine_Error();
  FE::Open_Job_Files(6, pattern, phase);
  if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
  std::vector<std::string> lines;
  for (std::string line; vx::rt::read_line(Int_Unit, line).ok();) lines.push_back(line);
  vx::rt::close(Int_Unit);

  Intensity_Read_Context c;
  c.Phase = phase;
  c.Pattern = pattern;
  c.Jtyp = pp.Jtyp;
  c.Jbt = ph.Jbt;
  c.Irf = pp.Irf;
  c.Iwg = pat.Iwg;
  c.Extinction_Model = ph.Ext_Model;
  c.Rmub = pp.Rmub;
  c.Rmuc = pp.Rmuc;
  c.Dlim = pp.DLIM;
  c.Last_Chi2 = Set_Agreement(phase, pattern).Last_Chi2;
  const int lh = Vardex_Run_Data::slot::X_Lambda_Half;
  c.Lambda_Half_Active = pp.Code(lh) != 0.0f || pp.Val(lh) > 0.0001f;
  c.Magnetic_Info = ph.Magnetic_Symbol != 0;
  c.Integrated_Pattern = FE::Integrated_Intensity_Flag(pattern);
  c.Volume = ph.Cell->Volume;
  c.Max_Reflx = Vardex_Dimensions::MaxREFLX;
  c.Max_Point = Vardex_Dimensions::MaxPOINT;
  c.Npts = pat.NPTS;
  // The earlier phases of an integrated-intensity pattern are sets too: they hold no profile reflections.
  for (int n = 1; n < phase; ++n) c.Count_Before += Phase_Intensity_Count(n, pattern);
  for (int k = 1; k <= std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ); ++k)
    c.Vectors.push_back({RD::Restraints(phase).Kvec(k).K(1), RD::Restraints(phase).Kvec(k).K(2), RD::Restraints(phase).Kvec(k).K(3)});
  const ORVL_Cell_Metrics::Cell_Type& cell = ph.Cell;
  const auto& group = ph.SpG;
  c.Sin_Theta_Over_Lambda = [&cell](float h, float k, float l) { return RU::Sin_Theta_Over_Lambda_R({h, k, l}, cell); };
  c.Absent = [&group](int h, int k, int l) { return RU::Reflection_Absent({h, k, l}, group); };
  c.Multiplicity = [&group](int h, int k, int l) { return RU::Reflection_Multiplicity({h, k, l}, group, true); };
  // A phase given by its magnetic group sorts each reflection into nuclear, magnetic or both parts here, since a
  // set's reflections do not come from the group's own generation.
  c.Magnetic_Group = RD::is_true(ph.Magnetic_Group);
  if (c.Magnetic_Group) {
    const auto& mg = ph.MGp;
    c.Half_Integer_Parity = [&mg](int h, int k, int l) {
      return RU::Half_Integer_Parity({h, k, l}, mg.Centring_Vectors, mg.Centring_Count);
    };
    c.Nuclear_Part_Absent = [&mg](int h, int k, int l) { return MR::Magnetic_Group_Absent({h, k, l}, mg); };
    c.Magnetic_Part_Absent = [&mg](int h, int k, int l) { return MR::Magnetic_Reflection_Absent({h, k, l}, mg); };
  }

  Intensity_Set_Result set;
  Read_Intensity_Lines(lines, c, set);
  for (const std::string& l : set.Listing) vx::rt::write(Listing_Unit, "(a)", l);
  for (const std::string& l : set.Screen) FE::Write_Line(l);
  if (set.Failed) FE::Fatal_Stop(set.Fatal, 1);

  for (const Intensity_Reflection& r : set.Reflections) {
    const int i = r.Index;
    D::IREFS(i, pattern) = r.IREFS;
    D::FOBS(i, pattern) = r.FOBS;
    D::SIGM(i, pattern) = r.SIGM;
    D::ICOD(i, pattern) = r.ICOD;
    D::IHKL(i, pattern) = r.IHKL;
    D::MLT(i, pattern) = r.MLT;
    D::GAM(i, pattern) = r.GAM;
    D::ASFA(i, pattern) = r.ASFA;
    D::BSFA(i, pattern) = r.BSFA;
    D::extraSXinfo(i, pattern) = r.Extra;
    for (int j = 1; j <= 6; ++j) D::REFS(i, j, pattern) = r.REFS(j);
  }
  if (set.Thmin_Set && c.Integrated_Pattern) {
    RD::Pattern(pattern).Thmin = set.Thmin;
    RD::Pattern(pattern).Thmax = set.Thmax;
  }
  Keep_Intensity_Set(phase, pattern, set);
}

}  // namespace Vardex_Sxtal_Data
