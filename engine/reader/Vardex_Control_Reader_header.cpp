// Control-file reader: the phase header, its command lines, the space-group line and the phase's operator table.
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Vardex_Control_Reader {

using namespace detail;

namespace {
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::Text;

constexpr int Max_Domains = 24;   // domains of one magnetic-domain set
constexpr int Max_BV_Names = 16;  // cation and anion names of a phase
constexpr int Max_Operators = D::N_EQ;

bool begins_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// What the command lines of a phase asked for, whatever the run data kept from an earlier job.
struct Command_Requests {
  bool mag_only = false, mag_merge = false, eff_moment = false, save_mag_strf = false;
  int layer = 0;
};

// One raw record of unit 1, counted and echoed; false at the end of the file or on a read failure.
bool read_counted(std::string& record) {
  if (!read_raw(record)) return false;
  TT::Advance_Line_Counter(1);
  echo(record);
  return true;
}

// The CONTENT pairs decoded by the line reader from a given text; the error state and the line
// counter are left as they were, since a line that does not decode is simply not a content line.
bool decode_content(std::string_view text, std::array<Text<2>, 16>& species, std::array<int, 16>& counts) {
  const TT::Input_Error_Record saved_lines = TT::Input_Error_Lines;
  const int saved_code = TT::Input_Error_Code;
  Line line(text);
  Format fmt;
  TT::Read_Next_Data_Line(0, line, "2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i2i", fmt);
  TT::Advance_Line_Counter(-1);  // decoding a kept text consumes no line
  const bool ok = TT::Input_Error_Code == 0;
  TT::Input_Error_Code = saved_code;
  TT::Input_Error_Lines = saved_lines;
  if (!ok) return false;
  auto items = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::tuple_cat(std::tie(species[I], counts[I])...);
  };
  vx::rt::IoStatus st = std::apply([&](auto&... xs) { return vx::rt::read_from(line.view(), fmt.trimmed(), xs...); },
                                   items(std::make_index_sequence<16>{}));
  return st.ok();
}

void apply_content(int ph, std::string_view line_as_written) {
  std::array<Text<2>, 16> species{};
  std::array<int, 16> counts{};
  const std::string tail = line_as_written.size() > 7 ? std::string(line_as_written.substr(7, 125)) : std::string();
  if (!decode_content(tail, species, counts)) return;
  RD::Run_Record& run = RD::Run;
  run.N_Species = 0;
  bool leading = true;
  for (int i = 1; i <= 16; ++i) {
    run.Species_Symbol(i) = species[static_cast<size_t>(i - 1)];
    run.Species_Count(i) = counts[static_cast<size_t>(i - 1)];
    if (leading && run.Species_Count(i) != 0) {
      ++run.N_Species;
    } else {
      leading = false;
    }
  }
  for (int i = 1; i <= run.N_Species; ++i) {
    Text<2> symbol;
    int z = 0;  // an unknown element has no atomic number
    ORVL_Chemical_Tables::Symbol_From_Label(run.Species_Symbol(i).view(), symbol, &z);
    run.Species_Symbol(i) = symbol;
    run.Species_Z(i) = z;
  }
  RD::Phase(ph).Content_Flag = RD::L_True;
}

// One MAGDOM or MAGDOMT command line: domain n of set a.
bool read_domain_line(int ph, int a, int n, const std::string& up) {
  RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(a);
  RD::Phase(ph).Domain_Set = a;
  set.N_Domains = n;
  if (vx::rt::index(up, "TWIN") > 0) set.Twin_Flag = RD::L_True;
  const int c = vx::rt::index(up, ":");
  const std::string population_error = " Error reading population of magnetic domains. Phase: " + i3(ph);
  // Without ":" there is no population to read.
  if (c == 0) {
    set_error(100, {population_error});
    return false;
  }
  auto between = [&](int from) {
    if (from > c - 1) return std::string();
    return vx::rt::fit(std::string_view(up).substr(static_cast<size_t>(from - 1), static_cast<size_t>(c - from)), 30);
  };
  const int kt = vx::rt::index(up, "MAGDOMT");
  if (kt > 0) {
    vx::rt::M3<int> rot{};
    vx::rt::V3<float> tr{};
    CS::Read_Operator_Text(between(kt + 8), 1, rot, tr);
    set.Rotation(n) = rot;
    set.Translation(n) = tr;
    set.Translation_Flag = RD::L_True;
  } else {
    const int k = vx::rt::index(up, "MAGDOM");
    vx::rt::M3<int> rot{};
    int phase_number = 0;
    CS::Read_Magnetic_Operator_Text(between(k + 7), rot, phase_number);
    set.Rotation(n) = rot;
    set.Translation(n) = vx::rt::V3<float>{};
    if (static_cast<float>(phase_number) > 0.001f) set.Phase_Flag = RD::L_True;
  }
  const std::string_view after = std::string_view(up).substr(static_cast<size_t>(c));
  vx::rt::IoStatus st =
      RD::is_true(set.Phase_Flag)
          ? vx::rt::read_list_from(after, set.Population(1, n), set.Population(2, n), set.Code(1, n), set.Code(2, n))
          : vx::rt::read_list_from(after, set.Population(1, n), set.Code(1, n));
  if (!st.ok()) {
    set_error(100, {population_error});
    return false;
  }
  return true;
}

// The keywords of one stored command line, in the order of the keyword table.
bool apply_command(int ph, int a, int& domains, const std::string& as_written, Command_Requests& asked) {
  RD::Phase_Record& phase = RD::Phase(ph);
  const std::string up = vx::rt::adjustl(TT::Upper_Case_Copy(as_written));
  auto after = [&](int k, int length) {
    size_t from = static_cast<size_t>(k - 1 + length);
    return from < up.size() ? std::string_view(up).substr(from) : std::string_view();
  };
  if (vx::rt::index(up, "CONTENT") > 0) apply_content(ph, as_written);
  if (int k = vx::rt::index(up, "NN_GRID"); k > 0) {
    if (!vx::rt::read_list_from(after(k, 7), phase.NN_GRID).ok()) {
      set_error(100, {" Error reading the grid for density map in phase number: " + i3(ph)});
      return false;
    }
  }
  for (int axis = 1; axis <= 3; ++axis) {
    const std::string key = std::string("LAYER_") + "ABC"[axis - 1];
    if (int k = vx::rt::index(up, key); k > 0) {
      phase.Layer_Axis = axis;
      asked.layer = axis;
      if (!vx::rt::read_list_from(after(k, 7), phase.Layer_Order).ok()) {
        set_error(100, {" Error reading the order of the supercell in layered structure. Phase: " + i3(ph)});
        return false;
      }
      return true;
    }
  }
  if (vx::rt::index(up, "MAG_MERGE") > 0) {
    phase.MAG_MERGE = RD::L_True;
    asked.mag_merge = true;
    return true;
  }
  if (vx::rt::index(up, "EFF_MOMENT") > 0) {
    phase.EFF_MOMENT = RD::L_True;
    asked.eff_moment = true;
  }
  if (vx::rt::index(up, "SAVE_MAG_STRF") > 0) {
    phase.SAVE_MAG_STRF = RD::L_True;
    asked.save_mag_strf = true;
    return true;
  }
  if (vx::rt::index(up, "MAG_ONLY") > 0) {
    phase.MAG_ONLY = RD::L_True;
    asked.mag_only = true;
    return true;
  }
  if (vx::rt::index(up, "MAGDOM") > 0) {
    if (a > RD::N_DOMAIN_SETS) {
      set_error(100, {" Too many magnetic domain sets (at most 3): Phase: " + i3(ph)});
      return false;
    }
    {
      if (++domains > Max_Domains) {
        set_error(100, {" Too many magnetic domains in Phase: " + i3(ph) + " # limited to: " + i3(Max_Domains)});
        return false;
      }
      return read_domain_line(ph, a, domains, up);
    }
  }
  return true;
}

// The name line and the optional COMMANDS block.
bool read_name_and_commands(int ph, Command_Requests& asked) {
  RD::Phase_Record& phase = RD::Phase(ph);
  int a = 1;
  for (int q = ph - 1; q >= 1; --q)
    if (RD::Phase(q).Domain_Set > 0) {
      a = 1 + RD::Phase(q).Domain_Set;
      break;
    }

  std::string record;
  for (;;) {
    if (!read_counted(record)) {
      set_error(100, {" Error reading the phase name in PCR file. Phase: " + i3(ph)});
      return false;
    }
    if (record.empty() || record[0] != '!') break;
  }
  phase.Name = record;
  if (vx::rt::index(vx::rt::adjustl(TT::Upper_Case_Copy(phase.Name.view())), "MAG_ONLY") > 0) {
    phase.MAG_ONLY = RD::L_True;
    asked.mag_only = true;
  }

  // The first line that is not a comment is counted and echoed here only when it opens the block;
  // otherwise it goes back to be read, counted and echoed as the header line.
  std::string up;
  for (;;) {
    if (!read_raw(record)) {
      set_error(100, {" Error reading the command lines of Phase: " + i3(ph)});
      return false;
    }
    up = vx::rt::adjustl(TT::Upper_Case_Copy(record));
    if (!begins_with(up, "!") && !begins_with(up, "#")) break;
    TT::Advance_Line_Counter(1);
    echo(record);
  }
  if (!begins_with(up, "COMMANDS")) {
    push_back_line();
    phase.N_Commands = 0;
    return true;
  }
  TT::Advance_Line_Counter(1);
  echo(record);

  int lines = 0, domains = 0;
  for (;;) {
    if (!read_counted(record)) {
      set_end_of_file();
      return false;
    }
    up = vx::rt::adjustl(TT::Upper_Case_Copy(record));
    if (begins_with(up, "END")) break;
    // Lines past the table are only counted: the block is refused at its end.
    if (++lines > RD::N_COMMANDS) continue;
    phase.Commands(lines) = record;
    if (!apply_command(ph, a, domains, vx::rt::fit(record, 132), asked)) return false;
  }
  if (lines > RD::N_COMMANDS) {
    set_error(100, {" Too many command lines for Phase: " + i3(ph) + " # limited to: " + i3(RD::N_COMMANDS)});
    return false;
  }
  phase.N_Commands = lines;
  return true;
}

bool without_atoms_check(int ph, int pat, bool with_pattern) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  if (std::abs(phase.Jbt) == 2 && RD::Phase_Pattern(ph, pat).Irf == 0 && RD::Pattern(pat).Job > 1) {
    std::string first =
        "  ERROR: You are trying to perform a calculation of intensities without atoms for phase " + i2(ph);
    if (with_pattern) first += " and pattern #" + i2(pat);
    set_error(
        100, {first, "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! "});
    return false;
  }
  return true;
}

// The header lines of the single-pattern form.
bool read_single_form_header(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
  Line line;
  if (!read_data_line_kept(line, "iiifffiiiiifiii", phase.Nat, phase.Dis, phase.Ang, pp.Pref(1, 1), pp.Pref(2, 1),
                           pp.Pref(3, 1), phase.Jbt, pp.Irf, phase.Isy, phase.Str, phase.Furth, phase.ATZ, phase.Nvk,
                           pp.Npr, phase.More))
    return false;
  if (refuse_most_negative(line, {{8, pp.Irf}, {13, phase.Nvk}})) return false;
  pp.Jtyp = RD::Pattern(1).Job;
  if (!without_atoms_check(ph, 1, false)) return false;
  if (phase.More != 0) {
    if (!read_data_line("iiiiiiffffiiii", phase.Jvi, phase.Jdi, phase.Hel, phase.Sol, phase.Mom, phase.Ter, pp.Brind,
                        pp.Rmua, pp.Rmub, pp.Rmuc, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift, phase.N_Domains))
      return false;
    if (phase.N_Domains != 0) RD::Run.Domains_Present = RD::L_True;
    pp.Jtyp = RD::Pattern(1).Job;
  }
  pp.Contributes = 1;
  return true;
}

// The header lines of the multi-pattern form, with the contribution and per-pattern lines.
bool read_multi_form_header(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  const int npatt = RD::Run.NPATT;
  Line line;
  if (!read_data_line_kept(line, "iiiiiiifii", phase.Nat, phase.Dis, phase.Ang, phase.Jbt, phase.Isy, phase.Str,
                           phase.Furth, phase.ATZ, phase.Nvk, phase.More))
    return false;
  if (refuse_most_negative(line, {{9, phase.Nvk}})) return false;
  if (phase.More != 0) {
    if (!read_data_line("iiiiiii", phase.Jvi, phase.Jdi, phase.Hel, phase.Sol, phase.Mom, phase.Ter, phase.N_Domains))
      return false;
    if (phase.N_Domains != 0) RD::Run.Domains_Present = RD::L_True;
  }
  std::array<int, 82> flags{};
  if (!read_data_line(std::string(82, 'i'), flags)) return false;
  for (int p = 1; p <= npatt && p <= D::NPATT; ++p)
    RD::Phase_Pattern(ph, p).Contributes = flags[static_cast<size_t>(p - 1)];
  for (int p = 1; p <= npatt && p <= D::NPATT; ++p) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
    if (pp.Contributes == 0) continue;
    Line line;
    if (!read_data_line_kept(line, "iiiii", pp.Irf, pp.Npr, pp.Jtyp, pp.Nsp_Ref, pp.Ph_Shift)) return false;
    if (refuse_most_negative(line, {{1, pp.Irf}})) return false;
    if (!without_atoms_check(ph, p, true)) return false;
    pp.Jtyp = RD::Pattern(p).Job;
    if (!read_data_line("fffffff", pp.Pref(1, 1), pp.Pref(2, 1), pp.Pref(3, 1), pp.Brind, pp.Rmua, pp.Rmub, pp.Rmuc))
      return false;
  }
  return true;
}

// Switches that follow from the phase type.
bool apply_phase_switches(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  const int jbt = std::abs(phase.Jbt);
  phase.Magnetic_Group = ((jbt == 10 && phase.Isy == 2) || phase.Jbt == -6) ? RD::L_True : RD::L_False;
  if (jbt == 6) {
    if (int k = vx::rt::index(phase.Name.view(), "VARY xyz"); k > 0) phase.Name.put(k, k + 7, "        ");
    if (vx::rt::index(phase.Name.view(), "FIX xyz") == 0) {
      if (phase.Name.len_trim() <= 30) {
        phase.Name.put(32, 38, "FIX xyz");
      } else {
        phase.Name = phase.Name.trimmed() + " FIX xyz";
      }
    }
  }
  if (phase.Isy == -2 && phase.Jbt == -1) phase.Jbt = 1;
  if (jbt == 3) {
    for (int i = 1; i <= phase.N_Commands; ++i) {
      const Text<132>& line = phase.Commands(i);
      if (!begins_with(vx::rt::adjustl(TT::Upper_Case_Copy(line.view())), "FILE_HKL")) continue;
      int pattern = 1;
      if (!vx::rt::read_list_from(line.view().substr(8), pattern).ok()) pattern = 1;
      if (pattern < 1 || pattern > D::NPATT) {
        set_error(100, {" Pattern number of a FILE_HKL command out of range (1 to" + i3(D::NPATT) +
                        "):" + vx::rt::sformat("(i6)", pattern)});
        return false;
      }
      const std::string t = line.trimmed();
      const size_t blank = t.find_last_of(" \t");
      RD::Phase_Pattern_Hkl_File(ph, pattern) = blank == std::string::npos ? t : t.substr(blank + 1);
    }
  }
  return true;
}

// Per-pattern settings derived from what was read, for every pattern of the run.
void derive_pattern_settings(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  RD::Run_Record& run = RD::Run;
  for (int p = 1; p <= run.NPATT && p <= D::NPATT; ++p) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
    RD::Pattern_Record& pat = RD::Pattern(p);
    // An integrated-intensity pattern makes its phases observations; one that reads partial structure factors with
    // them (Irf -4) keeps its sign, or the values of its file would never join the calculated ones.
    if (FE::Integrated_Intensity_Flag(p) && pp.Irf != -4) pp.Irf = 4;
    if (std::abs(pp.Irf) == 4) {
      run.Single_Crystal = 1;
      if (pp.Irf == -4 && std::abs(phase.Jbt) == 1) pp.Irf = 4;
    } else if (run.Cry == 4) {
      run.Single_Crystal = 1;
    } else if (run.Cry != 0) {
      pp.Irf = 4;
    }
    if (std::fabs(pp.Pref(1, 1)) + std::fabs(pp.Pref(2, 1)) + std::fabs(pp.Pref(3, 1)) < 0.01f) pp.Pref(3, 1) = 1.0f;
    if (phase.Sol == 1 && pp.Irf == 1) pat.Hkl = 0;
    if (std::abs(pp.Irf) == 4 || run.Cry == 4) phase.Sol = 0;
    if (std::abs(pp.Irf) == 4 && pp.Rmua < 1.0e-5f) pp.Rmua = 1.0f;
    if (pp.Brind < 1.0e-15f) pp.Brind = 1.0f;
    if (pp.Npr == 0) pp.Npr = pat.Npr;
    if (pp.Jtyp == 0 && phase.More == 0) pp.Jtyp = pat.Job;
  }
}

// The bond-valence lines.
bool read_bond_valence_lines(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  if (!read_data_line("ff3", phase.Max_dst, phase.Angle_Dist_Limit, phase.BV_Switch)) return false;
  phase.BV_Switch = TT::Upper_Case_Copy(phase.BV_Switch.view());
  if (!(phase.BV_Switch == "BVS")) return true;
  if (!read_data_line("iif", phase.N_cations, phase.N_anions, phase.BV_Tolerance)) return false;
  if (phase.N_cations > Max_BV_Names || phase.N_anions > Max_BV_Names) {
    set_error(100, {" Too many cations or anions for bond-valence sums in Phase: " + i3(ph) +
                    " # limited to: " + i3(Max_BV_Names)});
    return false;
  }
  std::array<Text<4>, Max_BV_Names> names{};
  const std::string desc(Max_BV_Names, '4');
  if (!read_data_line(desc, names)) return false;
  for (int i = 1; i <= phase.N_cations; ++i) phase.Cations(i) = names[static_cast<size_t>(i - 1)];
  names = {};
  if (!read_data_line(desc, names)) return false;
  for (int i = 1; i <= phase.N_anions; ++i) phase.Anions(i) = names[static_cast<size_t>(i - 1)];
  return true;
}

// The values of the header that select paths this build does not carry.
void gate_phase(int ph) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const int jbt = std::abs(phase.Jbt);
  // Rigid-body phases (Jbt 4 and -4) run with the nuclear kernel's form.
  if (phase.Jbt != 0 && jbt != 2 && jbt != 3 && jbt != 1 && jbt != 4 && jbt != 5 && jbt != 6 && jbt != 10 && jbt != 15)
    gate("Jbt " + i0(phase.Jbt) + " (phase type)");
  // The values of the second header line (Jvi, Jdi, Hel, Sol, Mom, Ter, N_Domains) and Str, Furth all run: a
  // value without an output or model of its own asks for none (a Jvi or Jdi without a file of its own, Hel on a
  // phase whose kernel takes no helix, N_Domains on a powder phase, Furth beside the TLS and mode parameters).
  for (int p = 1; p <= RD::Run.NPATT && p <= D::NPATT; ++p) {
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
    if (pp.Contributes == 0) continue;
    const int npr = pp.Npr;
    // A number outside the profile functions stops the run when the phase's peaks would be computed with it (a
    // powder phase of a powder run); integrated intensities and Laue sets draw no peaks.
    const bool peaks = RD::Run.Cry == 0 && std::abs(pp.Irf) != 4 && RD::Pattern(p).Uni != 10;
    if (npr < 0 || npr > 13) {
      if (peaks) FE::Fatal_Stop(" Illegal profile function request", 1);
      continue;
    }
    const bool tof_shape = RD::Pattern(p).Uni == 1 && (npr == 9 || npr == 10 || npr == 13);
    if (!tof_shape && (npr == 9 || npr == 10 || npr == 13)) gate("Npr " + i0(npr) + " (peak shape of a phase)");
  }
}

// The fixed intensities of a variable-scale phase belong to the group its reflection files were made in: a file
// whose second line names another symbol between ":" and ";" gives the phase that symbol.
std::string symbol_from_reflection_files(int ph, std::string symbol) {
  constexpr int Hkl_Unit = 15;
  for (int p = 1; p <= RD::Run.NPATT && p <= D::NPATT; ++p) {
    const std::string name = RD::Phase_Pattern_Hkl_File(ph, p).trimmed();
    if (name.empty()) continue;
    vx::rt::OpenOptions in;
    in.status = "old";
    in.action = "read";
    in.position = "rewind";
    if (!vx::rt::open(Hkl_Unit, name, in).ok())
      FE::Fatal_Stop(" => Error opening the file " + name + " when checking space group", 1);
    std::string title, line;
    const bool two = vx::rt::read_line(Hkl_Unit, title).ok() && vx::rt::read_line(Hkl_Unit, line).ok();
    vx::rt::close(Hkl_Unit);
    const size_t colon = two ? line.find(':') : std::string::npos;
    const size_t semicolon = colon == std::string::npos ? colon : line.find(';', colon + 1);
    if (semicolon == std::string::npos) continue;
    const std::string named = line.substr(colon + 1, semicolon - colon - 1);
    if (named.find(symbol) == std::string::npos) symbol = vx::rt::trim(vx::rt::adjustl(named));
  }
  return symbol;
}

// The space-group line of the symbol form and the phase's space group.
bool read_space_group(int ph) {
  RD::Phase_Record& phase = RD::Phase(ph);
  std::string record, line;
  for (;;) {
    if (!read_counted(record)) {
      set_error(100, {"  Error reading the space group symbol of phase " + i2(ph)});
      return false;
    }
    line = vx::rt::adjustl(record);
    if (!begins_with(line, "!")) break;
  }
  std::string symbol = vx::rt::fit(line, 20);
  if (size_t lt = symbol.find('<'); lt != std::string::npos)
    symbol.replace(lt, std::string::npos, symbol.size() - lt, ' ');
  symbol = vx::rt::trim(vx::rt::adjustl(symbol));
  std::string single;
  for (char c : symbol)
    if (!(c == ' ' && !single.empty() && single.back() == ' ')) single += c;
  symbol = single;
  if (std::abs(phase.Jbt) == 3) symbol = symbol_from_reflection_files(ph, symbol);

  if (std::abs(phase.Jbt) == 2) {
    RD::Run.Ias = 1;
    if (RD::Run.Dum == 0) RD::Run.Dum = 1;
  }
  phase.Magnetic_Symbol = 0;
  const int jbt = std::abs(phase.Jbt);
  if (jbt == 10 || jbt == 15 || RD::is_true(phase.Magnetic_Group))
    if (vx::rt::fit(line, 30).substr(20).find("Mag") != std::string::npos) phase.Magnetic_Symbol = 1;

  CS::Reset_Symmetry_Error();
  if (phase.Isy != 0) {
    if (RD::is_true(phase.Magnetic_Group)) {
      phase.SpaceGroup_Symbol = symbol;
      phase.Given_SpaceGroup_Symbol = symbol;
      return Read_Magnetic_Group_Text(ph, record);
    }
    phase.Hall_Flag = 2;
    phase.SpaceGroup_Symbol = symbol;
    phase.Given_SpaceGroup_Symbol = symbol;
    phase.Multiplicity = 1;
    phase.Multiplicity_R = 1.0f;
    phase.User_Operators = 0;
    Read_Symmetry_Operator_Block(ph, phase.SpaceGroup_Symbol.view(), D::NMAGM);
    return !failed();
  }
  if (begins_with(TT::Upper_Case_Copy(symbol), "HALL")) {
    phase.Hall_Flag = 1;
    symbol = vx::rt::trim(vx::rt::adjustl(vx::rt::fit(symbol, 20).substr(4)));
    phase.SpaceGroup_Symbol = symbol;
    phase.Given_SpaceGroup_Symbol = symbol;
    CS::Set_SpaceGroup(phase.SpaceGroup_Symbol.view(), phase.SpG, "HAL");
  } else {
    phase.Hall_Flag = 0;
    phase.SpaceGroup_Symbol = symbol;
    phase.Given_SpaceGroup_Symbol = symbol;
    CS::Set_SpaceGroup(phase.SpaceGroup_Symbol.view(), phase.SpG);
  }
  // A symbol the symmetry services cannot build leaves no group to take operators from.
  if (CS::Symmetry_Error) {
    set_error(100, {CS::Symmetry_Error_Message.trimmed()});
    return false;
  }
  phase.Nsym = phase.SpG.Reduced_Operator_Count;
  phase.Multiplicity = 1;
  phase.Multiplicity_R = 1.0f;
  phase.User_Operators = 0;
  Read_Symmetry_Operator_Block(ph, phase.SpaceGroup_Symbol.view(), D::NMAGM);
  return !failed();
}

}  // namespace

void Read_Phase_Header(int phase_number, int& Nat) {
  const int ph = phase_number;
  RD::Phase_Record& phase = RD::Phase(ph);
  // Marks that only this phase's own lines may set: none of them survives from an earlier job.
  phase.MAG_ONLY = RD::L_False;
  phase.MAG_MERGE = RD::L_False;
  phase.Content_Flag = RD::L_False;
  phase.Domain_Set = 0;
  Command_Requests asked;

  if (!read_name_and_commands(ph, asked)) return;
  const RD::Run_Record& run = RD::Run;
  const bool single_form = run.NPATT == 1 && RD::is_true(run.Single_Pattern_Form);
  if (!(single_form ? read_single_form_header(ph) : read_multi_form_header(ph))) return;
  if (!apply_phase_switches(ph)) return;
  derive_pattern_settings(ph);
  if (phase.Dis != 0 || phase.Mom != 0 || phase.Ang != 0) RD::Run.Restraints_Present = RD::L_True;
  if (phase.Nvk < 0) {
    phase.Nvk = -phase.Nvk;
    phase.Nvk_Sign = "Y";
  } else {
    phase.Nvk_Sign = "N";
  }
  if (phase.More != 0 && (phase.Jdi == 3 || phase.Jdi == 4))
    if (!read_bond_valence_lines(ph)) return;
  Nat = phase.Nat;
  gate_phase(ph);
  read_space_group(ph);
}

void Read_Symmetry_Operator_Block(int phase_number, std::string_view symbol, int /*nmagm*/) {
  const int ph = phase_number;
  RD::Phase_Record& phase = RD::Phase(ph);
  if (phase.Isy != 0) {
    Read_User_Operator_Block(ph, symbol);
    return;
  }
  const CS::Space_Group& g = phase.SpG;

  phase.Laue = CS::Laue_Class_Number(g.Laue_Class.view());
  phase.Cen = g.Centrosymmetry_Code < 1 ? 1 : g.Centrosymmetry_Code;
  CS::Lattice_Centring_Vectors(symbol);
  const int n = CS::Current_Centring_Count;
  phase.Multiplicity_R = static_cast<float>(n * phase.Cen);
  phase.Multiplicity = n * phase.Cen * n * phase.Cen;
  const bool hexagonal = g.Hexagonal_Axes;
  CS::Current_Hexagonal_Axes = hexagonal;
  const int first = hexagonal ? 25 : 1;
  const int last = hexagonal ? 36 : 24;

  int count = 0;
  bool warned = false;
  int total = g.Operators.allocated() ? g.Multiplicity : 0;
  if (total > 0 && total > g.Operators.ubound()) total = g.Operators.ubound();
  for (int j = 1; j <= total; ++j) {
    const CS::Symmetry_Operator& op = g.Operators(j);
    int index = 0;
    CS::Check_Standard_Rotations(op.Rotation, first, last, index);
    const bool repeated = j > 1 && n > 1 && count > 0 &&
                          Repeats_Operator(phase, count, index, n, CS::Current_Centring_Vectors, op.Translation);
    if (repeated) continue;
    if (count == Max_Operators) {
      if (!warned) {
        FE::Write_Line(" Warning!!, symmetry op. are possibly wrong!");
        FE::Write_Line(" Please, supply your own symmetry operators");
        warned = true;
      }
      continue;
    }
    ++count;
    phase.Op(count).Rot = index;
    for (int i = 1; i <= 3; ++i) phase.Op(count).Tr(i) = op.Translation(i);
  }
  CS::Reset_Symmetry_Error();

  int kept = count;
  if (phase.Cen == 2) {
    kept = 0;
    for (int e = 1; e <= count; ++e)
      if (phase.Op(e).Rot >= 0) phase.Op(++kept) = phase.Op(e);
  }
  for (int e = kept + 1; e <= count; ++e) phase.Op(e) = RD::Operator_Record{};
  phase.Nsym = kept;
  const int jbt = std::abs(phase.Jbt);
  if ((jbt == 10 || jbt == 15) && phase.Magnetic_Symbol == 1) Read_Time_Reversal_Line(ph);
}

}  // namespace Vardex_Control_Reader
