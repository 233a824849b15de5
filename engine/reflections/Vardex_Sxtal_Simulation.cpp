// Single-crystal simulation of integrated intensities.
#include "reflections/Vardex_Sxtal_Simulation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "reflections/Vardex_Sxtal_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "structure_factors/Vardex_Magnetic_Basis_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Centric_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_User_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

namespace Vardex_Sxtal_Simulation {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace FE = Vardex_Front_End;
namespace VR = Vardex_Reflections;
namespace FS = Vardex_Fast_Structure_Factor;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace MB = Vardex_Magnetic_Basis_Structure_Factor;
namespace MC = Vardex_Magnetic_Centric_Structure_Factor;
namespace MU = Vardex_Magnetic_User_Structure_Factor;
namespace RB = Vardex_Rigid_Body;
namespace MS = Vardex_Symmetry_Mode_Structure_Factor;
namespace SX = Vardex_Sxtal_Reflections;

namespace {

using Vardex_Constants::Magnetic_Domain_Unit;
using vx::rt::V3;

// The arguments every kernel of one reflection takes.
struct Reflection_Call {
  int pattern, last, refl, phase, nsym, nat, offset, cen;
  V3<float> h;
  float s2;
};

enum class Magnetic_Kernel { Fast, Basis, Centric };

float magnetic_value(Magnetic_Kernel k, const Reflection_Call& c, const MK::Call_Options& o) {
  float f2 = 0.0f;
  switch (k) {
    case Magnetic_Kernel::Fast:
      MK::Strf_Magnetic_Fast(c.pattern, c.last, c.refl, c.phase, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, f2, o);
      break;
    case Magnetic_Kernel::Basis:
      MB::Strf_Magnetic_Basis_Fast(c.pattern, c.last, c.refl, c.phase, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, f2,
                                   o);
      break;
    case Magnetic_Kernel::Centric: {
      MK::Call_Options v = o;
      v.Value_Only = true;
      MC::Strf_Magnetic_Centric(c.pattern, c.refl, c.phase, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, f2, v);
      break;
    }
  }
  return f2;
}

// The magnetic F2 of a reflection: the chiral mixing without domains, the domains' populations with them. The
// domain values (then the chiral ones) are kept in fd for the domain-contribution file.
float magnetic_f2(Magnetic_Kernel k, const Reflection_Call& c, bool chiral_mixing, std::vector<float>& fd) {
  fd.clear();
  const RD::Phase_Record& ph = RD::Phase(c.phase);
  const int set_number = ph.Domain_Set;
  if (set_number < 1 || set_number > RD::N_DOMAIN_SETS) {
    const float m = magnetic_value(k, c, {});
    if (!chiral_mixing || ph.Chiral_Flag == 0) return m;
    const float x = RD::Phase_Pattern(c.phase, c.pattern).Val(RD::slot::Chiral_Fraction);
    MK::Call_Options chiral;
    chiral.Chirality = true;
    return (1.0f - x) * m + x * magnetic_value(k, c, chiral);
  }
  const RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(set_number);
  const int nd = std::clamp(set.N_Domains, 0, 24);
  const bool with_chirality = chiral_mixing && RD::is_true(set.Phase_Flag);
  float m = 0.0f;
  std::vector<float> chiral_values;
  for (int d = 1; d <= nd; ++d) {
    MK::Magnetic_Domain dom;
    dom.Matrix = set.Rotation(d);
    dom.Has_Translation = RD::is_true(set.Translation_Flag);
    if (dom.Has_Translation) dom.Translation = set.Translation(d);
    // Each set's own twin flag chooses how its domains act.
    dom.Mode = RD::is_true(set.Twin_Flag) ? 'T' : 'N';
    MK::Call_Options o;
    o.Domain = &dom;
    const float f = magnetic_value(k, c, o);
    m += set.Population(1, d) * f;
    fd.push_back(f);
    if (with_chirality) {
      o.Chirality = true;
      const float g = magnetic_value(k, c, o);
      m += set.Population(2, d) * g;
      chiral_values.push_back(g);
    }
  }
  fd.insert(fd.end(), chiral_values.begin(), chiral_values.end());
  return m;
}

Magnetic_Kernel kernel_of(const RD::Phase_Record& ph, bool by_helix) {
  if (by_helix && ph.Hel == 2) return Magnetic_Kernel::Centric;
  return ph.Isy == -2 ? Magnetic_Kernel::Basis : Magnetic_Kernel::Fast;
}

// One record of the domain-contribution file: H, M, then the domain values, 51 values a line.
void domain_record(const V3<float>& h, float m, const std::vector<float>& fd) {
  std::vector<float> all{h(1), h(2), h(3), m};
  all.insert(all.end(), fd.begin(), fd.end());
  for (size_t first = 0; first < all.size(); first += 51) {
    std::string line;
    for (size_t i = first; i < std::min(all.size(), first + 51); ++i)
      line.append(vx::rt::sformat(i - first < 3 ? "(f7.2)" : "(f10.4)", all[i]));
    vx::rt::write(Magnetic_Domain_Unit, "(a)", line);
  }
}

}  // namespace

bool Sxtal_Kind_Available(int phase) {
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return false;
  switch (RD::Phase(phase).Jbt) {
    case 0: case 4: case 1: case -1: case 5: case -5: case 10: case -10: case 6:
      return true;
    default:
      return false;
  }
}

namespace {

// The positions of every phase's block in the pattern's arrays, from the top down (phase 1 highest).
struct Phase_Block {
  int first = 1, last = 0;
};

std::vector<Phase_Block> phase_blocks(int pattern) {
  const int nph = RD::Phase_Count();
  const int maxreflx = D::IREFS.extent(1);
  std::vector<Phase_Block> blocks(static_cast<std::size_t>(std::max(nph, 0)) + 1);
  int stored = 0;
  for (int phase = 1; phase <= nph; ++phase) {
    const int count = std::max(RD::Phase_Pattern(phase, pattern).N_Refl, 0);
    stored += count;
    const int b = std::max(0, maxreflx - stored);
    blocks[static_cast<std::size_t>(phase)] = {b + 1, std::min(b + count, maxreflx)};
  }
  return blocks;
}

bool takes_part(int phase, int pattern) {
  return std::abs(RD::Phase_Pattern(phase, pattern).Irf) == 4 || RD::Run.Cry == 4;
}

// The scattering vector of reflection r of the phase (its propagation vector added) and its (sin theta/lambda)^2.
void reflection_vector(int pattern, int phase, int r, const vx::rt::M3<float>& q, vx::rt::V3<int>& hkl, V3<float>& H,
                       float& s2) {
  const int v = D::IHKL(r, pattern);
  const int u = std::abs(D::IREFS(r, pattern));
  hkl = vx::rt::V3<int>{(u / 65536) % 256 - 128, (u / 256) % 256 - 128, u % 256 - 128};
  H = V3<float>{static_cast<float>(hkl(1)), static_cast<float>(hkl(2)), static_cast<float>(hkl(3))};
  if (v >= 1 && v <= Vardex_Dimensions::N_EQ)
    for (int c = 1; c <= 3; ++c) H(c) += RD::Restraints(phase).Kvec(v).K(c);
  s2 = 0.25f * (q(1, 1) * H(1) * H(1) + q(2, 2) * H(2) * H(2) + q(3, 3) * H(3) * H(3) + q(2, 3) * H(2) * H(3) +
                q(1, 3) * H(1) * H(3) + q(1, 2) * H(1) * H(2));
}

void simulate_intensity_phase(int pattern, int phase, const Phase_Block& blk, int cycle,
                              const FS::Extinction_Call& extinction, std::vector<float>& fd) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const int bk_base = Vardex_Dimensions::MaxPOINT - Vardex_Dimensions::MaxREFLX;
  const int offset = RD::Atom_Offset(phase);
  const int first = blk.first, last = blk.last;
  const vx::rt::M3<float> q = VR::Metric_Matrix(phase, pattern);
  // The extinction factor needs each reflection's F2: it is formed below, once that is known.
  FS::Set_Scattering_Table(pattern, phase, offset, last, first, q);
  const float lambda = SX::Sxtal_Wavelength(pattern);
  const int jbt = ph.Jbt;
  const bool flipping = RD::Run.itypd == 2;
  const bool domains_listed =
      ph.Domain_Set >= 1 && RD::Pattern(pattern).Hkl == 10 && cycle == 1 && vx::rt::is_open(Magnetic_Domain_Unit);
  for (int r = last; r >= first; --r) {
    vx::rt::V3<int> hkl{};
    V3<float> H{};
    float s2 = 0.0f;
    reflection_vector(pattern, phase, r, q, hkl, H, s2);
    float m = 0.0f;
    bool magnetic = false;
    const float f2 = Reflection_Intensity(pattern, last, r, phase, false, m, magnetic, fd);
    D::FF(r, pattern) = f2;
    if (magnetic && bk_base + r >= 1 && bk_base + r <= D::BK.ubound(1)) D::BK(bk_base + r, pattern) = m;
    if (std::abs(jbt) == 10 && flipping) {
      D::CORR(r, pattern) = 1.0f;
    } else if (extinction) {
      extinction(pattern, r, phase, H, s2, pp.Jtyp == -1 ? D::REFS(r, 5, pattern) : lambda);
    } else {
      D::CORR(r, pattern) = 1.0f;
    }
    if (domains_listed) domain_record(H, m, fd);
  }
}

}  // namespace

float Reflection_Intensity(int pattern, int last, int r, int phase, bool with_group, float& m, bool& magnetic,
                           std::vector<float>& fd) {
  const RD::Phase_Record& ph = RD::Phase(phase);
  const int offset = RD::Atom_Offset(phase);
  const vx::rt::M3<float> q = VR::Metric_Matrix(phase, pattern);
  const int v = D::IHKL(r, pattern);
  vx::rt::V3<int> hkl{};
  V3<float> H{};
  float s2 = 0.0f;
  reflection_vector(pattern, phase, r, q, hkl, H, s2);
  const Reflection_Call call{pattern, last, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2};
  float f2 = 0.0f;
  m = 0.0f;
  magnetic = false;
  fd.clear();
  switch (ph.Jbt) {
    case 0:
      FS::Strf_Nuclear_Fast(pattern, last, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, f2);
      break;
    case 6:
      MS::Strf_Symmetry_Modes_Fast(pattern, last, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, f2);
      break;
    case -6:
      // Both parts, summed over the magnetic domains as the refinement takes them: the nuclear sum alone would leave
      // out the moments' scattering.
      f2 = Vardex_Sxtal_Structure_Factor::Combined_Value(pattern, r, phase, H, s2, false, m, fd);
      break;
    case 4:
      RB::Strf_Rigid_Body_Fast(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, f2);
      break;
    case 5:
    case -5:
      MU::Strf_Magnetic_User(pattern, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, hkl, H, s2, f2, -1, true);
      m = f2;
      magnetic = true;
      break;
    case 1:
    case -1:
      m = f2 = magnetic_f2(kernel_of(ph, true), call, true, fd);
      magnetic = true;
      break;
    case 10:
    case -10:
      if (!with_group && RD::is_true(ph.Magnetic_Group)) {
        // A phase given by its magnetic group keeps in IHKL which parts a reflection has: both come from the
        // group's whole operator list, summed over the magnetic domains, as the refinement takes them.
        f2 = Vardex_Sxtal_Structure_Factor::Combined_Value(pattern, r, phase, H, s2, false, m, fd);
        magnetic = true;
      } else if (v != 0) {
        m = f2 = magnetic_f2(kernel_of(ph, true), call, true, fd);
        magnetic = true;
      } else {
        FS::Strf_Nuclear_Fast(pattern, last, r, phase, ph.Nsym, ph.Nat, offset, ph.Cen, H, s2, f2);
        if ((ph.MagMat >= 1 && ph.Nvk == 0) || (with_group && RD::is_true(ph.Magnetic_Group))) {
          m = magnetic_f2(kernel_of(ph, false), call, false, fd);
          f2 += m;
          magnetic = true;
        }
      }
      break;
    default:
      break;  // refused at set-up: no structure factor of this kind
  }
  return f2;
}

namespace {

bool flipping_phase(int phase, int pattern) {
  return std::abs(RD::Phase(phase).Jbt) == 10 && Vardex_Sxtal_Data::Set_Header(phase, pattern).Itypdata == 2;
}

// Lent once by the program: the flipping-ratio kernel lives above this folder.
Flipping_Ratio_Kernel Flipping_Kernel = nullptr;

// The ratios I+/I- of the phase's reflections from the flipping-ratio kernel, with the nuclear and magnetic parts
// where the list reads them; a simulation takes each ratio as its observation.
void simulate_flipping_phase(int pattern, int phase, const Phase_Block& blk) {
  if (Flipping_Kernel == nullptr) FE::Stop_Not_Available("the simulation of flipping ratios (Cry 4, itypd 2)");
  const vx::rt::M3<float> q = VR::Metric_Matrix(phase, pattern);
  const float cen = static_cast<float>(RD::Phase(phase).Cen);
  for (int r = blk.last; r >= blk.first; --r) {
    D::CORR(r, pattern) = 1.0f;
    if (D::ICOD(r, pattern) == 0) {
      D::FF(r, pattern) = 0.0f;
      continue;
    }
    vx::rt::V3<int> hkl{};
    V3<float> H{};
    float s2 = 0.0f;
    reflection_vector(pattern, phase, r, q, hkl, H, s2);
    vx::rt::FVec<float, 4> parts{};
    const float ratio = Flipping_Kernel(pattern, r, phase, H, s2, parts);
    D::FF(r, pattern) = ratio;
    D::GGI(r, pattern) = cen * parts(1);
    D::CCI(r, pattern) = cen * parts(2);
    D::ASFA(r, pattern) = cen * parts(3);
    D::BSFA(r, pattern) = cen * parts(4);
    if (RD::Run.Cry == 4) D::FOBS(r, pattern) = ratio;
  }
}

// Summed observations over summed calculated values of the phase's significant observations; a negative
// observation carries its calculated value on to the next one (the groups of twinned sets).
float observed_calculated_ratio(int pattern, int phase, const Phase_Block& blk, bool flipping) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  float so = 0.0f, sc = 0.0f, u = 0.0f;
  for (int r = blk.last; r >= blk.first; --r) {
    const int c = std::abs(D::ICOD(r, pattern));
    float s = 0.0f;
    if (c != 0) s = flipping ? 1.0f : (c <= 24 ? pp.Val(RD::slot::Sc(c)) : 0.0f);
    u += s * D::FF(r, pattern) * D::CORR(r, pattern);
    const float io = D::FOBS(r, pattern), sigma = D::SIGM(r, pattern);
    if (io < pp.Rmub * sigma) {
      if (io >= 0.0f) u = 0.0f;
    } else {
      so += io;
      sc += u;
      u = 0.0f;
    }
  }
  return sc > 0.0f ? so / sc : 0.0f;
}

}  // namespace

void Simulate_Sxtal_Intensities(int pattern, int cycle, const FS::Extinction_Call& extinction) {
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || !D::IREFS.allocated()) return;
  const std::vector<Phase_Block> blocks = phase_blocks(pattern);
  std::vector<float> fd;
  for (int phase = 1; phase <= RD::Phase_Count(); ++phase)
    if (takes_part(phase, pattern))
      simulate_intensity_phase(pattern, phase, blocks[static_cast<std::size_t>(phase)], cycle, extinction, fd);
}

void Set_Flipping_Ratio_Kernel(Flipping_Ratio_Kernel kernel) { Flipping_Kernel = kernel; }

std::vector<float> Simulate_Flipping_Ratios(int pattern, int cycle) {
  std::vector<float> ratios(static_cast<std::size_t>(std::max(RD::Phase_Count(), 0)) + 1, 0.0f);
  if (pattern < 1 || pattern > Vardex_Dimensions::NPATT || !D::IREFS.allocated()) return ratios;
  const std::vector<Phase_Block> blocks = phase_blocks(pattern);
  std::vector<float> fd;
  for (int phase = 1; phase <= RD::Phase_Count(); ++phase) {
    if (!takes_part(phase, pattern)) continue;
    const Phase_Block& blk = blocks[static_cast<std::size_t>(phase)];
    const bool flipping = flipping_phase(phase, pattern);
    // A phase of another kind in the same run keeps its squared structure factors, with its extinction.
    if (flipping) simulate_flipping_phase(pattern, phase, blk);
    else simulate_intensity_phase(pattern, phase, blk, cycle, Simulated_Extinction, fd);
    ratios[static_cast<std::size_t>(phase)] = observed_calculated_ratio(pattern, phase, blk, flipping);
  }
  return ratios;
}

void Simulated_Extinction(int pattern, int refl, int phase, const V3<float>& h, float s2, float lambda) {
  namespace SD = Vardex_Sxtal_Data;
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  SD::Extinction_Input in;
  in.Model = RD::Phase(phase).Ext_Model;
  in.Jtyp = pp.Jtyp;
  in.iPow = RD::Run.ipow;
  for (int i = 1; i <= 6; ++i) in.Ext(i) = pp.Val(RD::slot::Ext_First + i - 1);
  in.FF = D::FF(refl, pattern);
  for (int i = 1; i <= 6; ++i) in.REFS(i) = D::REFS(refl, i, pattern);
  SD::Extinction_Output out;
  SD::Extinction_Factor(in, h, s2, lambda, out);
  D::CORR(refl, pattern) = out.CORR;
  if (out.Warning) SD::Raise_Pending_Warning(out.Warning_Text);
  if (out.Ext1_Reset) SD::Note_Ext1_Reset(phase, pattern);
}

void Simulate_Cycle(int cycle) {
  if (RD::Run.Cry != 4) return;
  Vardex_Sxtal_Data::Clear_Pending_Warning();
  for (int p = 1; p <= RD::Pattern_Count(); ++p) {
    if (!RD::Pattern_In_Use(p)) continue;
    const bool integrated = RD::Pattern(p).Int != 0 || (p <= FE::NPATT_FILES && FE::Integrated_Intensity_Flag(p));
    if (!integrated) continue;
    if (RD::Run.itypd == 2) {
      FE::Write_Line(" Simulation of flipping ratios");
      Simulate_Flipping_Ratios(p, cycle);
      continue;
    }
    FE::Write_Line(" Simulation of single crystal intensities");
    Simulate_Sxtal_Intensities(p, cycle, Simulated_Extinction);
  }
  if (Vardex_Sxtal_Data::Pending_Warning_Flag != 0) FE::Write_Line(Vardex_Sxtal_Data::Pending_Warning_Text);
}

}  // namespace Vardex_Sxtal_Simulation
