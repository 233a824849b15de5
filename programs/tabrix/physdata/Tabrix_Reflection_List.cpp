// Lists the reflections of the current crystal in a range, for planning or indexing a measurement.
#include "physdata/Tabrix_Reflection_List.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Value_Requests.hpp"
#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "physdata/Tabrix_Powder_Pattern.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Reflection_List {

namespace {

using Tabrix_Request_Helpers::framed;
using Tabrix_Screen::write_info;
using vx::rt::sformat;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RU = ORVL_Reflection_Utilities;
namespace SF = ORVL_Structure_Factors;
namespace MG = orvl_math_general;

constexpr float Four_Pi = 12.566371f;
constexpr float Deg = 57.29578f;
// A range that holds more reflections than this is a range typed wrong: it would fill the memory for hours.
constexpr double Max_Estimate = 5.0e6;

// The output switch as it was on entry, given back on every way out.
struct Output_Switch_Keeper {
  // The value is read when the keeper is constructed, so the keeper must exist before anything in
  // the same scope changes the switch.
  bool kept = Tabrix_Settings::switches.results_output;
  ~Output_Switch_Keeper() { Tabrix_Settings::set_results_output(kept); }
};

// The quantity in which the request gives its limits. It decides the conversion to
// sin(theta)/lambda, the angle column of the plain list, and whether intensities and a pattern are
// possible.
enum class Kind { None, Stl, Q, D, Two_Theta, Theta };

// The flags are tested in a fixed order and the first one set wins, so a request with several
// flags still has one kind. None means that no flag is set.
Kind range_kind(const Tabrix_Generation_Requests::Hkl_Generation& g) {
  if (g.stl) return Kind::Stl;
  if (g.q) return Kind::Q;
  if (g.d) return Kind::D;
  if (g.two_theta) return Kind::Two_Theta;
  if (g.theta) return Kind::Theta;
  return Kind::None;
}

// Trimmed because generate_HKL compares the result with whole words such as "neutrons", which a
// padded text would not equal.
std::string beam_text() { return vx::rt::trim(Tabrix_Settings::beam.beam_text); }

// The angles of a reflection at x = lambda sin(theta)/lambda, as the listings compute them.
float two_theta_of(float x) { return x * x < 1.f ? 2.f * std::asin(x) * Deg : 180.f; }

// Adds the user's 2theta correction: a constant, a term in cos(2theta) and a term in sin(2theta),
// all in degrees. With shifts 0.1, 0 and 0, a line at 30 moves to 30.1.
float shifted(float two_theta) {
  const std::array<float, 3>& s = Tabrix_Value_Requests::value_requests.shift_2theta;
  return two_theta + s[0] + s[1] * MG::cosd_sp(two_theta) + s[2] * MG::sind_sp(two_theta);
}

// The PM2K fragment's header: wavelength, the cell block of the crystal system and the group symbol.
std::vector<std::string> PM2K_header(const CS::Space_Group& group, float lambda) {
  // The cell is kept in A and degrees. PM2K takes lengths in nm, hence the division by 10 for the
  // wavelength and each cell edge: 5.43 A is written as 0.543. Angles pass unchanged.
  const Tabrix_Cell::Current_Cell& c = Tabrix_Cell::current_cell;
  std::vector<std::string> lines = {"// Part of input file for PM2K ", "", "// add spectral components",
                                    sformat("(a,f12.8,a)", "addWavelength(", lambda / 10.f, ", 1)"), "",
                                    "// define cell parameters"};
  std::string symbol;
  // Blanks are dropped from the group symbol, so "F m -3 m" goes into addPhase as "Fm-3m".
  for (char ch : group.HM_Symbol.view()) {
    if (ch != ' ') symbol += ch;
  }
  const std::string quoted = std::string(1, '"').append(symbol).append(1, '"');
  const std::string unit = "         /* unit cell parameters in nm */";
  const std::string angle = "         /* cell angles in deg. */";
  const auto length = [](std::string_view name, float value) { return sformat("(a,f12.8)", name, value / 10.f); };
  const auto degrees = [](std::string_view name, float value) { return sformat("(a,f10.5)", name, value); };
  const std::string system = vx::rt::trim(group.Crystal_System.view());
  // Each branch declares as par only the cell parameters that its crystal system leaves free.
  // addPhase then repeats a name for equal edges and takes fixed angles as plain numbers. The
  // names in the par lines and in addPhase must stay identical.
  if (system == "Triclinic") {
    lines.push_back(length("par aTricl ", c.a) + unit);
    lines.push_back(length("par bTricl ", c.b));
    lines.push_back(length("par cTricl ", c.c));
    lines.push_back(degrees("par alphaTricl ", c.alpha) + angle);
    lines.push_back(degrees("par betaTricl  ", c.beta));
    lines.push_back(degrees("par gamaTricl  ", c.gamma));
    lines.push_back("addPhase(aTricl, bTricl, cTricl, alphaTricl, betaTricl, gamaTricl, " + quoted + ")");
  } else if (system == "Monoclinic") {
    lines.push_back(length("par aMonocl ", c.a) + unit);
    lines.push_back(length("par bMonocl ", c.b));
    lines.push_back(length("par cMonocl ", c.c));
    lines.push_back(degrees("par betaMonocl ", c.beta) + "         /* monoclinic beta angle in deg. */");
    lines.push_back("addPhase(aMonocl, bMonocl, cMonocl, 90, betaMonocl, 90, " + quoted + ")");
  } else if (system == "Orthorhombic") {
    lines.push_back(length("par aOrtho ", c.a) + unit);
    lines.push_back(length("par bOrtho ", c.b));
    lines.push_back(length("par cOrtho ", c.c));
    lines.push_back("addPhase(aOrtho, bOrtho, cOrtho, 90, 90, 90, " + quoted + ")");
  } else if (system == "Tetragonal") {
    lines.push_back(length("par aTetra ", c.a) + unit);
    lines.push_back(length("par cTetra ", c.c));
    lines.push_back("addPhase(aTetra, aTetra, cTetra, 90, 90, 90, " + quoted + ")");
  } else if (system == "Rhombohedral") {
    lines.push_back(length("par aRhomb ", c.a) + unit);
    lines.push_back(degrees("par alphaRhomb ", c.alpha));
    lines.push_back("addPhase(aRhomb, aRhomb, aRhomb, alphaRhomb, alphaRhomb, alphaRhomb, " + quoted + ")");
  } else if (system == "Hexagonal") {
    lines.push_back(length("par aHexa ", c.a) + unit);
    lines.push_back(length("par cHexa ", c.c));
    lines.push_back("addPhase(aHexa, aHexa, cHexa, 90, 90, 120, " + quoted + ")");
  } else if (system.rfind("Cubic", 0) == 0) {
    // The system is matched by its first five letters, so a name with something after "Cubic" is
    // accepted too. One edge serves for all three.
    lines.push_back(length("par aCub ", c.a) + unit);
    lines.push_back("addPhase(aCub, aCub, aCub, 90, 90, 90, " + quoted + ")");
  }
  lines.emplace_back("");
  lines.emplace_back("// reflections list for PM2K");
  return lines;
}

// The library's message when the scattering tables could not be made: the listing stops there.
bool structure_factor_failed() {
  // SF_Error is state shared with the library: this test only reads it and does not clear it, so
  // generate_HKL resets it before the first library call.
  if (!SF::SF_Error) return false;
  write_info("");
  write_info(std::string("  !! ").append(vx::rt::trim(SF::SF_Error_Message.view())).append(" !!"));
  write_info("  !! The structure factors can not be calculated !!");
  write_info("");
  return true;
}

}  // namespace

// Takes 2theta in degrees and computes (1 + 0.79 cos^2(2theta)) / (2 sin^2(theta) cos(theta)). At
// 60 this is 1.1975 / 0.43301 = 2.7655. The divisor tends to 0 towards 2theta = 0 and 180, where
// the factor grows without limit.
float calcul_LP_xrays(float two_theta) {
  const float theta = two_theta / 2.f;
  const float c2 = MG::cosd_sp(two_theta), s = MG::sind_sp(theta);
  return (1.f + 0.79f * c2 * c2) / (2.f * s * s * MG::cosd_sp(theta));
}

// The same geometric divisor as for X-rays but without the polarisation term, so 2theta = 60 gives
// 1 / 0.43301 = 2.3094.
float calcul_LP_neutrons(float two_theta) {
  const float theta = two_theta / 2.f;
  const float s = MG::sind_sp(theta);
  return 1.f / (2.f * s * s * MG::cosd_sp(theta));
}

// Each peak gets its own intensity parameter, int_ followed by its number. Reflection (1,1,1) with
// number 7 and relative intensity 0.5 gives int_7 with the start value 500.00 and a lower bound of
// 0.
std::string PM2K_addPeak_line(int number, const vx::rt::V3<int>& h, float relative_intensity) {
  std::string line = sformat("(a,3(i4,a),a)", "addPeak(", h(1), ",", h(2), ",", h(3), ",", " int_");
  int width = 6;
  // The field is as wide as the number for 1 to 3 digits, so that no blank splits the parameter
  // name; the gap below shrinks in step to keep the columns aligned.
  if (number <= 9) {
    width = 1;
  } else if (number <= 99) {
    width = 2;
  } else if (number <= 999) {
    width = 3;
  }
  line += sformat(std::string("(i").append(std::to_string(width)).append(")"), number);
  const std::string gap = width == 1 ? "   " : width == 2 ? "  " : " ";
  // Only a negative value means that no intensity is known. A computed intensity of 0 takes the
  // other branch and is written as 0.00.
  if (relative_intensity < 0.f) {
    line.append(gap).append("1000. min 0.)");
  } else {
    line.append(gap).append(sformat("(f10.2)", 1000.f * relative_intensity)).append(" min 0.)");
  }
  return line;
}

// Copies the calculator's atoms into the form that the structure factor routines take. The group
// must already be set, because the site multiplicity and the occupancy both depend on it.
void build_atom_list(const CS::Space_Group& group, ORVL_Atoms::Atom_List& list) {
  const std::vector<Tabrix_Crystal_Data::Atom>& atoms = Tabrix_Crystal_Data::crystal_data.atoms;
  try {
    ORVL_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), list);
  } catch (const std::bad_alloc&) {
    Tabrix_Screen::write_alloc_error("Atom%atom");
  }
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Tabrix_Crystal_Data::Atom& a = atoms[i];
    // The library's list counts from 1 and the calculator's vector from 0, hence the offset.
    ORVL_Atoms::Atom_Record& r = list.Atoms(static_cast<int>(i) + 1);
    // Texts are cut to the lengths used here: 8 characters for the label, 2 for the chemical
    // symbol and 4 for the scattering symbol. The last two both start from the element text.
    r.Label = a.label.substr(0, std::min<std::size_t>(8, a.label.size()));
    r.Chemical_Symbol = a.type.substr(0, std::min<std::size_t>(2, a.type.size()));
    r.Scattering_Symbol = a.type.substr(0, std::min<std::size_t>(4, a.type.size()));
    r.Position = vx::rt::V3<float>{a.coord[0], a.coord[1], a.coord[2]};
    r.B_Iso = a.Biso;
    // The position has to be stored first, since the multiplicity is worked out from it and then
    // enters the occupancy.
    r.Multiplicity = CS::Position_Multiplicity(r.Position, group);
    // The occupancy is scaled by site over general multiplicity: a fully occupied site of
    // multiplicity 4 in a group of multiplicity 192 gets 4 / 192 = 0.02083.
    r.Occupancy = static_cast<float>(r.Multiplicity) * a.occupancy / static_cast<float>(group.Multiplicity);
  }
}

// Checks the request, turns its limits into sin(theta)/lambda, generates the unique reflections
// and reports their number and index ranges. Without atoms or a wavelength it then writes a plain
// list. Otherwise it computes structure factors and, for a 2theta range, angles, intensities and
// the pattern. Each missing input ends the run with a framed message.
void generate_HKL() {
  Tabrix_Debug::trace_routine("generate_HKL");
  // Must stay ahead of the call that turns the switch off, otherwise the value given back at the
  // end would be the changed one.
  Output_Switch_Keeper keeper;
  if (Tabrix_Settings::switches.create_PAT_PRF && !Tabrix_Settings::settings.create_PAT_PRF_output) {
    Tabrix_Settings::set_results_output(false);
  }
  // A reference, so it shows the switch as it stands after the change just above. The same holds
  // for g, through which later tests see the request as drop_pattern leaves it.
  const bool& out_switch = Tabrix_Settings::switches.results_output;
  const Tabrix_Generation_Requests::Hkl_Generation& g = Tabrix_Generation_Requests::hkl_generation;
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  const bool atoms = !d.atoms.empty();
  // Missing atoms cancel only the pattern. The run goes on, and the plain list can still be made.
  if (!atoms && g.pattern) {
    framed("  !! No input atoms : diffraction pattern can not be calculated !!");
    Tabrix_Generation_Requests::drop_pattern();
  }
  const float lambda = d.wavelength;
  if (out_switch) {
    write_info("");
    if (d.wavelength_defined) {
      write_info(sformat("(a,f8.5,a)", "    . hkl list generation (l=", lambda, " A)"));
      write_info("      ---------------------------------");
    } else {
      write_info("    . hkl list generation");
      write_info("      -------------------");
    }
    write_info("");
  } else {
    write_info("     ... generation of hkl reflections ...");
  }
  const Kind kind = range_kind(g);
  // The group is set up only when one was given, and a failure to set it up ends the run in the
  // same way. It has to happen here because the current group is used further down.
  if (!d.space_group_defined || !Tabrix_Space_Group::set_current_space_group()) {
    framed(" SPGR parameter (space group) is a mandatory parameter for this calculation !");
    return;
  }
  if (!Tabrix_Cell::cell_known) {
    framed(" CELL parameters (in A) are mandatory parameters for this calculation !");
    return;
  }
  // Only the angular ranges are divided by the wavelength, so the other kinds can do without one.
  if ((kind == Kind::Two_Theta || kind == Kind::Theta) && !d.wavelength_defined) {
    framed(" WAVE parameter (wavelength in A) is a mandatory parameter for this calculation !");
    return;
  }
  // A request whose first word named no range kind has no limits to read.
  if (kind == Kind::None) {
    framed(" Range kind (STL, Q, D, 2THETA or THETA) is a mandatory parameter for this calculation !");
    return;
  }
  float s_min = 0.f, s_max = 0.f;
  switch (kind) {
    case Kind::Stl: s_min = g.minimum, s_max = g.maximum; break;
    // Q / (4 pi) is s: a Q range from 0 to 6.2831853 becomes s from 0 to 0.5.
    case Kind::Q: s_min = g.minimum / Four_Pi, s_max = g.maximum / Four_Pi; break;
    // Since s = 1 / (2d), the largest spacing gives the smallest s and the limits change places: d
    // from 1 to 5 A becomes s from 0.1 to 0.5. A minimum d of 0 gives an infinite s, which the
    // finiteness test below rejects.
    case Kind::D: s_min = 0.5f / g.maximum, s_max = 0.5f / g.minimum; break;
    case Kind::Two_Theta:
      // Dividing by 360 instead of 180 halves 2theta and converts it to radians in one step. For
      // 2theta = 60 at 1.54 A, s = sin(30) / 1.54 = 0.32468.
      s_min = std::sin(g.minimum * 3.14159265f / 360.f) / lambda;
      s_max = std::sin(g.maximum * 3.14159265f / 360.f) / lambda;
      break;
    case Kind::Theta:
      // Here the limit is already theta, so only the conversion to radians remains.
      s_min = std::sin(g.minimum * 3.14159265f / 180.f) / lambda;
      s_max = std::sin(g.maximum * 3.14159265f / 180.f) / lambda;
      break;
    case Kind::None: break;
  }
  // Brings the library's cell up to date with the current one before it is used to generate
  // reflections.
  Tabrix_Cell::update_crystal_cell();
  // A volume below 0.1 is taken as not yet computed. The known flag is tested again afterwards,
  // because the calculation can find the cell unusable.
  if (Tabrix_Cell::current_cell.volume < 0.1f) Tabrix_Cell::volume_calculation("no_out");
  if (!Tabrix_Cell::cell_known) return;  // the cell report said why
  const float volume = Tabrix_Cell::current_cell.volume;
  const CS::Space_Group& group = Tabrix_Space_Group::current_space_group;

  // The library's estimate, checked in double before it is taken as a count.
  const double lo = s_min, hi = s_max;
  // The volume of a shell in reciprocal space times the cell volume, with radius 1/d = 2s, which
  // gives the factor 8, and 5 percent added to the outer sphere. For s from 0 to 0.5 and a volume
  // of 160 this is 1.05 * 12.566 * 160 / 3, about 704.
  const double estimate = (8.0 * hi * hi * hi * 1.05 - 8.0 * lo * lo * lo) * 12.566370614359172 * static_cast<double>(volume) / 3.0;
  // The finiteness tests are needed beside the limit, because a comparison with NaN is false and
  // would let such an estimate through.
  if (!std::isfinite(s_min) || !std::isfinite(s_max) || !std::isfinite(estimate) || estimate > Max_Estimate) {
    framed("  !! Too many reflections in the requested range: reduce the range !!");
    return;
  }
  // An estimate of 0 or less becomes 0. The generator is then not called, n stays 0 and the run
  // ends after reporting an empty range.
  const int n_est = std::max(0, RU::Max_Reflections(s_max, volume, s_min));
  vx::rt::Vec<RU::Reflection_Entry> generated;
  try {
    generated.allocate(n_est, RU::Reflection_Entry{});
  } catch (const std::bad_alloc&) {
    Tabrix_Screen::write_alloc_error("reflex_HKL");
  }
  const bool friedel = group.Centrosymmetry_Code == 2;
  int n = 0;
  if (n_est > 0) RU::Unique_Reflection_Set(Tabrix_Cell::crystal_cell, group, friedel, s_min, s_max, n, generated);
  // The count is held to the allocated size, so that indices from 1 to n always stay inside the
  // array.
  n = std::min(n, n_est);

  if (out_switch) {
    write_info(" ");
    const bool angle = kind == Kind::Two_Theta || kind == Kind::Theta;
    const std::string range_format = angle ? "(f7.2)" : "(f8.5)";
    const char* text = kind == Kind::Stl         ? " SinTheta/lambda (A-1) range: "
                       : kind == Kind::Q         ? " Q (A-1) range: "
                       : kind == Kind::D         ? " d_hkl(A) range: "
                       : kind == Kind::Two_Theta ? " 2Theta (deg.) range: "
                                                 : " Theta (deg.) range: ";
    // The limits are shown in the unit of the request, not in the converted s.
    write_info(std::string("   Nb of reflections in the ").append(sformat(range_format, g.minimum)).append(" - ")
                   .append(sformat(range_format, g.maximum)).append(text).append(sformat("(i6)", n)));
    write_info(" ");
  }
  // Everything below relies on at least one reflection, such as entry(1) as the start of the index
  // ranges. An empty range therefore also leaves no PM2K file.
  if (n == 0) return;
  const auto entry = [&](int i) -> const RU::Reflection_Entry& { return generated(i); };
  if (out_switch) {
    const char* names[3] = {"  h range: ", "  k range: ", "  l range: "};
    for (int c = 1; c <= 3; ++c) {
      // Starts from the first reflection, so the range of each index covers only values that
      // occur.
      int lo = entry(1).H(c), hi = lo;
      for (int i = 2; i <= n; ++i) {
        lo = std::min(lo, entry(i).H(c));
        hi = std::max(hi, entry(i).H(c));
      }
      write_info(std::string(names[c - 1]).append(sformat("(2i4)", lo, hi)));
    }
    write_info("");
  }
  // With neither a listing nor a pattern asked for, the count and the index ranges are the whole
  // answer.
  if (!g.out && !g.pattern) return;

  std::vector<std::string> pm2k;
  if (g.pm2k) pm2k = PM2K_header(group, lambda);
  std::vector<int> order;
  try {
    order.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    Tabrix_Screen::write_alloc_error("ordered_array");
  }
  std::iota(order.begin(), order.end(), 1);
  // Only the index array is sorted; the reflections stay in the order of generation, which the
  // PM2K fragment may need. The stable sort keeps that order among reflections with equal s.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return entry(a).S < entry(b).S; });
  // True when the user both asked for the list and has output on. It controls the table of
  // structure factors, its header and the scattering tables.
  const bool listing = out_switch && g.out;
  if (!listing) {
    write_info(sformat("(3a,i6,a)", "     ... calculation of (", beam_text(), ") structure factors for the ", n,
                       " reflections ..."));
  }
  // Called at the end of both the plain list and the full list, once every peak line has been
  // added. The returns after a structure factor error skip it, so no incomplete fragment is
  // written.
  const auto finish_pm2k = [&] {
    if (!g.pm2k) return;
    pm2k.emplace_back("");
    if (!Tabrix_Screen::write_result_file("PM2K_hkl.inp", pm2k)) return;
    write_info("");
    write_info(" ... PM2K_hkl.inp file has been created : hkl reflections list has to be copied in the PM2K input file.");
    write_info("");
  };

  // Structure factors need atoms, and the intensities and angles need the wavelength. If either is
  // missing, the geometric list below is all that can be given.
  if (!atoms || !d.wavelength_defined) {
    // The plain list: every column of row i from the i-th reflection in order of sin(theta)/lambda.
    const bool angle_column = kind == Kind::Two_Theta || kind == Kind::Theta || d.wavelength_defined;
    const std::string base = "   num    h   k   l     m           STL      Q(A-1)        d(A)";
    // The heading must agree with the value in the rows below: theta only when the range was given
    // in theta, otherwise 2theta, and no column when no angle can be computed.
    if (kind == Kind::Theta) {
      write_info(base + "    theta(deg).");
    } else if (angle_column) {
      write_info(base + "   2theta(deg).");
    } else {
      write_info(base);
    }
    write_info("");
    for (int i = 1; i <= n; ++i) {
      // Row i follows the sorted order. With s = 0.25 it shows Q = 3.14159 and d = 0.5 / 0.25 = 2
      // A.
      const RU::Reflection_Entry& e = entry(order[static_cast<std::size_t>(i - 1)]);
      std::string row = sformat("(i6,1x,3i4,i6,6x,f8.5,4x,f8.5,4x,f8.5)", i, e.H(1), e.H(2), e.H(3), e.Mult, e.S,
                                Four_Pi * e.S, 0.5f / e.S);
      if (angle_column) {
        float two_theta = 0.f;
        Tabrix_Reflection_Geometry::calcul_2theta(e.S, two_theta);
        row.append(sformat("(8x,f7.3)", kind == Kind::Theta ? two_theta / 2.f : two_theta));
      }
      write_info(row);
      if (g.pm2k) {
        // By sin(theta)/lambda, Q or d the fragment follows the order of generation.
        const bool generation_order = kind == Kind::Stl || kind == Kind::Q || kind == Kind::D;
        const RU::Reflection_Entry& p = generation_order ? entry(i) : e;
        // The value -999 makes PM2K_addPeak_line write its fixed start intensity, since this
        // branch computes none.
        pm2k.push_back(PM2K_addPeak_line(i, p.H, -999.f));
      }
    }
    finish_pm2k();
    return;
  }

  // Structure factors.
  ORVL_Atoms::Atom_List atom_list;
  build_atom_list(group, atom_list);
  RU::Reflection_List list;
  RU::Sorted_Reflection_List(Tabrix_Cell::crystal_cell, group, true, s_min, s_max, "s", n, list);
  // The smaller of the reported count and the array size bounds all the loops below.
  const int nr = std::min(list.NRef, list.Ref.size());
  const std::string beam = beam_text();
  const bool neutrons = beam == "neutrons", electrons = beam == "electrons";
  // The code selects the scattering tables. A beam text other than neutrons or electrons falls to
  // the X-ray code.
  const std::string code = neutrons ? "NUC" : electrons ? "ELE" : "XRA";
  // The wavelength goes to the library only for the X-ray code. For neutrons and electrons it is
  // left empty, and the list calculation is given the code instead.
  const std::optional<float> wave = neutrons || electrons ? std::nullopt : std::optional<float>(lambda);
  const std::string sfac_name = "sfac.txt";
  int sfac_unit = -1;
  // The scattering tables go to a staged file only when a listing is shown. The value -1 means
  // that no unit is open, and drop_sfac then does nothing.
  if (listing) sfac_unit = Tabrix_Screen::open_result_unit(sfac_name);
  const auto drop_sfac = [&] {
    if (sfac_unit < 0) return;
    Staged_Output::Discard(sfac_unit, sfac_name);
    sfac_unit = -1;
  };
  // Clears an error left by an earlier calculation, which would otherwise stop this one. Each
  // following step runs only if those before it succeeded, so a single test after the last step
  // covers all three.
  SF::Reset_SF_Error();
  SF::Init_SF_Tables(list, atom_list, group, code, wave, sfac_unit > 0 ? std::optional<int>(sfac_unit) : std::nullopt);
  if (!SF::SF_Error) SF::Structure_Factors_List(atom_list, group, list, wave ? std::nullopt : std::optional<std::string_view>(code));
  if (!SF::SF_Error) SF::Init_SF_Single(atom_list, code, wave);
  if (structure_factor_failed()) {
    // Discards the staged file, so a failed calculation leaves no partial table behind.
    drop_sfac();
    return;
  }
  if (sfac_unit > 0) {
    // The tables are shown only when their file took every line.
    const bool written = Tabrix_Screen::commit_result_unit(sfac_unit, sfac_name);
    // The unit has been handed over by the commit and must not be discarded or used again. Reading
    // the file back takes a fresh unit.
    sfac_unit = -1;
    const int unit = written ? vx::rt::free_unit() : -1;
    vx::rt::OpenOptions o;
    o.status = "old";
    o.action = "read";
    if (unit > 0 && vx::rt::open(unit, sfac_name, o).ok()) {
      std::string line;
      while (vx::rt::read_line(unit, line).code == 0) write_info(line.substr(0, std::min<std::size_t>(256, line.size())));
      vx::rt::close(unit);
    }
    // The file only carries the tables to the screen, so it is removed once committed, even when
    // it could not be reopened for reading.
    if (written) vx::rt::remove_file(sfac_name);
  }
  const std::string radiation = neutrons ? "N" : electrons ? "E" : "X";
  for (int r = 1; r <= nr; ++r) {
    RU::Reflection_Record& rec = list.Ref(r);
    float f2 = 0.f;
    std::complex<float> fc;
    // Computes one reflection at a time and takes s squared, not s. It fills f2 with |F|^2 and fc
    // with the complex value, whose parts are stored in the record for the listing.
    SF::Structure_Factor_Hkl("P", radiation, rec.H, rec.S * rec.S, atom_list, group, f2, nullptr, &fc);
    if (structure_factor_failed()) return;
    // Rounding can leave a tiny negative f2 for an absent reflection; holding it at 0 keeps the
    // square root from giving NaN.
    rec.Fc = std::sqrt(std::max(0.f, f2));
    rec.A = fc.real();
    rec.B = fc.imag();
    // The two-argument arctangent uses the signs of both parts, so the phase falls in the right
    // quadrant: A = -1 and B = 0 give 180, not 0.
    rec.Phase = MG::atan2d_sp(rec.B, rec.A);
  }

  // Angles and intensities.
  const bool two_theta_kind = kind == Kind::Two_Theta;
  // Intensities exist only for a range given in 2theta and a beam other than electrons. For every
  // other case the arrays below keep their zeros.
  const bool intensities = two_theta_kind && !electrons;
  // These arrays count from 0 while the reflection list counts from 1, so reflection r is found at
  // index r - 1 throughout.
  std::vector<float> angle(static_cast<std::size_t>(nr), 0.f), lp(static_cast<std::size_t>(nr), 0.f),
      intensity(static_cast<std::size_t>(nr), 0.f);
  float i_max = 0.f;
  if (two_theta_kind) {
    for (int r = 1; r <= nr; ++r) {
      const RU::Reflection_Record& rec = list.Ref(r);
      const std::size_t k = static_cast<std::size_t>(r - 1);
      // The shift is applied before the Lorentz-polarisation factor is computed, so the factor,
      // the listing and the pattern all use the same corrected angle.
      angle[k] = shifted(two_theta_of(lambda * rec.S));
      if (electrons) continue;
      lp[k] = neutrons ? calcul_LP_neutrons(angle[k]) : beam == "x-rays" ? calcul_LP_xrays(angle[k]) : 0.f;
      // Intensity is |F|^2 times the factor times the multiplicity: |F| = 10, a factor of 2.7655
      // and multiplicity 8 give 2212.4. A beam text that is none of the known ones gives 0.
      intensity[k] = neutrons || beam == "x-rays" ? rec.Fc * rec.Fc * lp[k] * static_cast<float>(rec.Mult) : 0.f;
      i_max = std::max(i_max, intensity[k]);
    }
  }
  // Without any intensity (every occupancy zero) the relative intensities are 0, never a division by zero.
  const bool no_intensity = intensities && !(i_max > 0.f);
  if (no_intensity) {
    framed("  ! Warning: all intensities are zero: the relative intensities are written as 0 !");
  }
  // Call this only when intensities is true. In the other cases i_max is still 0 while
  // no_intensity is false, and the quotient would be 0 / 0.
  const auto relative = [&](std::size_t k) { return no_intensity ? 0.f : intensity[k] / i_max; };

  if (listing) {
    std::string header;
    // The three headers pair with the three row formats in the loop below. A column added or moved
    // in one has to be changed in the other as well.
    if (two_theta_kind && !electrons) {
      header = "           H   K   L   Mult        2Theta     SinTh/Lda          dspc          |Fc|"
               "         Phase        F-Real        F-Imag           Lp         |Fc|^2       I/Imax";
    } else if (two_theta_kind) {
      header = "           H   K   L   Mult        2Theta     SinTh/Lda          dspc          |Fc|"
               "         Phase        F-Real        F-Imag        |Fc|^2";
    } else {
      header = "           H   K   L   Mult     SinTh/Lda          dspc          |Fc|         Phase"
               "        F-Real        F-Imag        |Fc|^2";
    }
    write_info(header);
    write_info("");
  }
  for (int r = 1; r <= nr; ++r) {
    const RU::Reflection_Record& rec = list.Ref(r);
    const std::size_t k = static_cast<std::size_t>(r - 1);
    if (listing) {
      const float dspc = 0.5f / rec.S, f2 = rec.Fc * rec.Fc;
      std::string row;
      if (two_theta_kind && !electrons) {
        // The last column is a percentage of the strongest reflection, so a relative intensity of
        // 0.25 is printed as 25.000.
        row = sformat("(i5,3x,3i4,2x,i5,7f14.5,2f14.3,3x,f10.3)", r, rec.H(1), rec.H(2), rec.H(3), rec.Mult, angle[k],
                      rec.S, dspc, rec.Fc, rec.Phase, rec.A, rec.B, lp[k], f2, 100.f * relative(k));
      } else if (two_theta_kind) {
        row = sformat("(i5,3x,3i4,2x,i5,7f14.5,f14.3)", r, rec.H(1), rec.H(2), rec.H(3), rec.Mult, angle[k], rec.S,
                      dspc, rec.Fc, rec.Phase, rec.A, rec.B, f2);
      } else {
        row = sformat("(i5,3x,3i4,2x,i5,6f14.5,f14.3)", r, rec.H(1), rec.H(2), rec.H(3), rec.Mult, rec.S, dspc, rec.Fc,
                      rec.Phase, rec.A, rec.B, f2);
      }
      write_info(row);
    }
    // The fragment takes the fraction itself, not the percentage, and is filled whether or not the
    // listing is shown.
    if (g.pm2k) pm2k.push_back(PM2K_addPeak_line(r, rec.H, intensities ? relative(k) : -999.f));
  }
  if (two_theta_kind && g.pattern && electrons) {
    // No intensity is computed for electrons: a pattern would be the background alone.
    framed("  !! No powder diffraction pattern is calculated for electrons !!");
  } else if (two_theta_kind && g.pattern) {
    if (!listing) write_info("     ... calculation of powder diffraction profiles ...");
    // The limits can be passed as they stand because this branch is reached only for a 2theta
    // range. The angle and intensity arrays must match the list entry by entry.
    Tabrix_Powder_Pattern::create_diffraction_pattern(neutrons ? "n" : "x", lambda, g.minimum, g.maximum, list, angle,
                                                      intensity);
  }
  finish_pm2k();
}

// With pdp_cu off this is the same as generate_HKL. With it on, the wavelength is replaced for the
// duration of one call and then put back.
void generate_pattern() {
  const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::crystal_data;
  if (!Tabrix_Settings::settings.pdp_cu) {
    generate_HKL();
    return;
  }
  // The Cu Ka1 line for this pattern only.
  const float kept = d.wavelength;
  // Whether a wavelength was defined is kept along with its value; otherwise a crystal without one
  // would seem to have one afterwards.
  const bool kept_defined = d.wavelength_defined;
  for (const Tabrix_Settings::Anode_Row& row : Tabrix_Settings::X_anode_table) {
    // The symbol is compared trimmed and in capitals, so "Cu" and "cu " both match. If no row
    // matches, the wavelength stays as it was.
    if (vx::rt::upper(vx::rt::trim(row.symbol)) == "CU") {
      Tabrix_Crystal_Data::set_wavelength(row.Ka1);
    }
  }
  // The destructor runs on leaving the function, also through an exception, so the temporary
  // wavelength does not outlast the list.
  struct Restore {
    float w;
    bool defined;
    ~Restore() { Tabrix_Crystal_Data::set_wavelength(w, defined); }
  } restore{kept, kept_defined};
  generate_HKL();
}

// Prepares the whole state that generate_HKL reads, then calls it. Unlike generate_pattern, it
// leaves the wavelength and the beam set when it returns.
void run_pattern_simulation() {
  Tabrix_Debug::trace_routine("run_pattern_simulation");
  const Tabrix_Settings::Command_Line_Switches& s = Tabrix_Settings::switches;
  Tabrix_Crystal_Data::set_wavelength(Tabrix_Settings::settings.pdp_wave);
  Tabrix_Settings::set_beam_kind(s.pdp_beam);
  const Tabrix_Settings::Beam_State& b = Tabrix_Settings::beam;
  // The beam kind must be set before this line, because it selects the profile: index 1 for
  // neutrons and 0 for any other beam.
  const Tabrix_Settings::Pattern_Simulation_Profile& p = Tabrix_Settings::pattern_profile[b.beam_is_neutrons ? 1 : 0];
  // The range of the profile becomes the request, so it has to be in place before generate_HKL
  // reads its limits.
  Tabrix_Generation_Requests::request_pattern(p.xmin, p.xmax);
  Tabrix_Request_Keywords::add_request("GEN_HKL");
  generate_HKL();
}

}  // namespace Tabrix_Reflection_List
