// Control-file writer: the entry, the head of the file, the order of its blocks and the checked replacement of the file.
#include "controlfile/Vardex_Control_Writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "codes/Vardex_Refinement_Codes.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

struct Vardex_Control_Writer::Control_Writer_Access {
  static constexpr Control_Writer_Variables& Values = Control_Writer_Store::Values;
  static constexpr Control_Writer_Tables& Tables = Control_Writer_Store::Tables;
};
namespace {
auto& V = Vardex_Control_Writer::Control_Writer_Access::Values;
auto& T = Vardex_Control_Writer::Control_Writer_Access::Tables;
}

namespace Vardex_Control_Writer {

namespace TT = ORVL_Text_Tools;

void Reset_Control_Writer_Variables() {
  V = Control_Writer_Variables{};
  T = Control_Writer_Tables{};
}

void Leave_Read_Back_To_End(bool on) { V.Read_Back_At_End = on; }

void Set_R_Bragg(int ph, int n, float r_bragg) { T.R_Bragg(ph, n) = r_bragg; }

void Save_Cell_Limits(int ph, const vx::rt::FMat<float, 2, 6>& limits) {
  if (ph >= 1 && ph <= Vardex_Dimensions::NPHT) T.Saved_Cell_Limits(ph) = limits;
}

using namespace detail;

namespace {

// Whether the reader takes the file for a simulation, which refines nothing whatever its codes: a pattern of a
// simulation job, or the simulation of integrated intensities.
bool simulation() {
  if (RD::Run.Cry == 4) return true;
  for (int k = 1; k <= RD::Run.NPATT; ++k) {
    const int job = std::abs(RD::Pattern(k).Job);
    if (job > 1 && job != 4) return true;
  }
  return false;
}

// The values of the parameters the run refines (those with a code word, in a run that refines), for the sink.
void collect_refined(Writer_State& w) {
  std::vector<std::uint32_t>& r = w.out.refined;
  w.out.refined_known = true;
  if (w.refined_from) {
    r = *w.refined_from;
    return;
  }
  r.clear();
  if (simulation() || RD::Run.N_Refined <= 0) return;
  auto add = [&r](float code, float value) {
    if (code != 0.0f) r.push_back(Sink::magnitude_bits(value));
  };
  for (int k = 1; k <= n_patterns(); ++k) {
    const RD::Pattern_Record& pat = RD::Pattern(k);
    for (int s = 1; s <= D::NGL; ++s) add(pat.Glb_Code(s), pat.Glb(s));
  }
  int atoms = 0;
  for (int p = 1; p <= n_phases(); ++p) {
    for (int k = 1; k <= n_patterns(); ++k) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, k);
      for (int s = 1; s <= D::MPAR; ++s) add(pp.Code(s), pp.Val(s));
    }
    const RD::Phase_Record& phase = RD::Phase(p);
    for (int i = 1; i <= std::clamp(phase.Nvk, 0, D::N_EQ); ++i) {
      const RD::Propagation_Vector& kv = RD::Restraints(p).Kvec(i);
      for (int c = 1; c <= 3; ++c) add(kv.Code(c), kv.K(c));
    }
    if (phase.Domain_Set >= 1 && phase.Domain_Set <= RD::N_DOMAIN_SETS) {
      const RD::Magnetic_Domain_Set& ds = RD::Run.Domain_Sets(phase.Domain_Set);
      for (int j = 1; j <= std::clamp(ds.N_Domains, 0, 24); ++j)
        for (int c = 1; c <= 2; ++c) add(ds.Code(c, j), ds.Population(c, j));
    }
    atoms += std::max(phase.Nat, 0);
  }
  for (int row = 1; row <= std::min(atoms, D::NATS); ++row) {
    const RD::Control_Atom_Record& a = RD::Atoms(row);
    for (int s = 1; s <= D::NAT_P; ++s) add(a.Code(s), a.Val(s));
    // A beta tied to another is written as derived from the other's written value.
    const std::vector<float> betas = Written_Betas(a);
    const std::vector<float> codes = Atom_Slots(a, RD::atom::Beta_First, RD::atom::Beta_Last, true);
    for (size_t j = 0; j < betas.size() && j < codes.size(); ++j) add(codes[j], betas[j]);
  }
  std::sort(r.begin(), r.end());
}

void write_head(Writer_State& w) {
  const RD::Run_Record& run = RD::Run;
  // One pattern keeps the layout without NPATT and W_PAT lines only under a title of comments.
  w.classic = run.NPATT == 1 && RD::is_true(run.Single_Pattern_Form) && run.Title.view().substr(0, 4) == "COMM";

  w.out.put("(a)", trim(run.Title.view()));
  const float chi2 = Vardex_Refinement_Cycles::Chi2_Current;
  if (chi2 > 0.0f) w.out.put("(a,g14.4)", "! Current global Chi2 (Bragg contrib.) = ", chi2);
  if (w.classic)
    w.out.put("(a,a,a,a)", "! Files => DAT-file: ",
              trim(FE::Data_File_Name(1).view()) + trim(FE::Data_File_Ext(1).view()), ",  PCR-file: ",
              trim(FE::Job_Code.view()));

  if (RD::is_true(run.Codes_Decoded)) Vardex_Refinement_Codes::Rebuild_Code_Words();

  collect_refined(w);
  w.opt = RD::is_true(run.Opt) ? 1 : 0;
  // A simulation keeps the number its file gave: the reader takes none from it, and a refinement started from the
  // file written finds the number it had.
  w.npar = simulation() ? run.N_Refined_Given : run.N_Refined;
  w.aut = 0;
  if (RD::is_true(run.Aut)) {
    w.aut = 1;
    // A profile-matching phase without intensities to refine in some pattern turns automatic numbering off
    // in the file; the run keeps its own count.
    for (int ph = 1; ph <= n_phases(); ++ph) {
      if (RD::Phase(ph).Jbt != 2) continue;
      for (int n = 1; n <= n_patterns(); ++n)
        if (RD::Phase_Pattern(ph, n).Irf == 0) {
          w.aut = 0;
          w.npar = 0;
        }
    }
  }
}

void compose(Writer_State& w) {
  write_head(w);
  Write_Job_Lines(w);
  Write_Wavelength_Blocks(w);
  Write_Refinement_Control(w);
  Write_Instrument_Blocks(w);
  w.harmonic_sets = 0;
  for (int ph = 1; ph <= n_phases(); ++ph) Write_Phase(w, ph);
  Write_Closing_Blocks(w);
}

bool fail(const std::string& message) {
  FE::Set_Engine_Error(message);
  return false;
}

// A linear restraint's line ends with its calculated value, which comes from the run's parameters and not from
// the file: the read-back compares what comes before it.
std::string_view without_calculated_value(std::string_view line) {
  constexpr std::string_view mark = "          -> Current calculated value: ";
  const std::size_t at = line.find(mark);
  return at == std::string_view::npos ? line : line.substr(0, at);
}

// A limit line ends with the parameter's name, of which the reader keeps 8 characters (the set-up names the
// parameters again): the read-back compares the numbers and those 8 characters.
std::string_view limit_line_kept(std::string_view line) {
  constexpr std::size_t numbers = 46, kept_name = 8;
  return line.substr(0, std::min(line.size(), numbers + kept_name));
}

// The decimals of a number's text ("15.313046": 6), or -1 for a text that is not a plain decimal number.
int plain_decimals(std::string_view t, double& value) {
  const char* end = t.data() + t.size();
  const std::from_chars_result r = std::from_chars(t.data(), end, value);
  if (r.ec != std::errc() || r.ptr != end || t.find_first_of("eEdD") != std::string_view::npos) return -1;
  const std::size_t dot = t.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(t.size() - dot - 1);
}

// Whether two lines hold the same values as far as their fields hold them: the same words, and numbers that agree
// within half a unit in the last decimal of the shorter text. A value whose digits the field cannot all hold is
// written with as many as it holds, which read back give a float that the field writes with its own decimals
// ("15.313046" and "15.31305" of one B 15.3130455): both are the value the field can hold.
bool same_as_fields_hold(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> wa = vx::rt::words(a), wb = vx::rt::words(b);
  if (wa.size() != wb.size()) return false;
  for (std::size_t i = 0; i < wa.size(); ++i) {
    if (wa[i] == wb[i]) continue;
    double x = 0.0, y = 0.0;
    const int da = plain_decimals(wa[i], x), db = plain_decimals(wb[i], y);
    if (da < 0 || db < 0 || std::min(da, db) == 0) return false;
    if (std::fabs(x - y) > 0.5 * std::pow(10.0, -std::min(da, db)) * (1.0 + 1.0e-9)) return false;
  }
  return true;
}

// Reads the file through the control-file reader, with the screen silenced, and writes the run data it gives once
// more: the file holds the run data when that gives the same lines. Returns 0, or 1 to 3 with the reason in why
// (it cannot be opened, the reader refuses it, the lines differ). The reader's data replace the run's.
int read_back(const std::string& file, const std::vector<std::string>& lines, const std::vector<std::uint32_t>& refined,
              std::string& why) {
  vx::rt::OpenOptions in;
  in.status = "old";
  in.action = "read";
  in.position = "rewind";
  if (!vx::rt::open(Vardex_Control_Reader::PCR_Unit, file, in).ok()) {
    why = "it cannot be opened";
    return 1;
  }
  Vardex_Control_Reader::Forbid_Echo();
  Vardex_Control_Reader::Read_Control_File();
  if (TT::Input_Error_Code != 0 || FE::Error_Flag) {
    why = FE::Error_Flag ? FE::Error_Message.trimmed() : std::string("the reader refuses it:");
    for (int i = 1; i <= TT::Input_Error_Lines.count; ++i) {
      why += '\n';
      why += TT::Input_Error_Lines.lines(i).trimmed();
    }
    return 2;
  }
  // The run holds the group angles of rigid-body phases in radians, as the set-up turned them.
  for (int k = 1; k <= RD::Run.Nph; ++k)
    if (std::abs(RD::Phase(k).Jbt) == 4) Vardex_Control_Reader::Rigid_Body_Angles_To_Radians(k);
  Writer_State again;
  // The lines made from the file take for refined the values the written lines took: a value written as it was read,
  // or as derived from a refined one (a beta tied to another), comes out as written.
  again.refined_from = &refined;
  again.pcr = RD::Run.Pcr;
  again.advance_sequence = false;
  compose(again);
  const std::size_t n = std::max(lines.size(), again.out.lines.size());
  int limit_lines = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string written = i < lines.size() ? lines[i] : std::string("(no line)");
    const std::string reread = i < again.out.lines.size() ? again.out.lines[i] : std::string("(no line)");
    const bool limit = limit_lines > 0;
    if (limit) --limit_lines;
    if (written.rfind("! Limits for selected parameters", 0) == 0) limit_lines = std::max(RD::Run.Nre, 0);
    if (limit && limit_line_kept(written) == limit_line_kept(reread)) continue;
    if (without_calculated_value(written) == without_calculated_value(reread)) continue;
    if (same_as_fields_hold(without_calculated_value(written), without_calculated_value(reread))) continue;
    why = "line " + std::to_string(i + 1) + " reads back as other values:\n '" + written + "'\n '" + reread + "'";
    return 3;
  }
  return 0;
}

// Reads the file back in a copy of the process, so that the run keeps its own data. Returns false with the reason
// when the reader refuses the file or the lines differ.
bool reads_back_in_copy(const std::string& file, const std::vector<std::string>& lines,
                        const std::vector<std::uint32_t>& refined, std::string& why) {
  const int status = vx::rt::run_in_copy(
      [&](std::string& message) {
        // Nothing of the copy reaches the job's files or the screen.
        vx::rt::close_all_units();
        vx::rt::OpenOptions quiet;
        quiet.status = "old";
        quiet.action = "write";
        vx::rt::open(6, "/dev/null", quiet);
        FE::Set_Screen_Unit(6);
        return read_back(file, lines, refined, message);
      },
      why);
  if (status == 255 && why.empty()) why = "the reader stopped the run";
  return status == 0;
}

// The same in this process, its run data given up. The screen goes to the null device meanwhile; the units open
// stay open and untouched (the reader writes to none of them). A stop of the reader, or an exception, counts as
// in the copy: the file does not read back.
bool reads_back_here(const std::string& file, const std::vector<std::string>& lines,
                     const std::vector<std::uint32_t>& refined, std::string& why) {
  const int screen = FE::Screen_Unit;
  const int quiet_unit = vx::rt::free_unit();
  vx::rt::OpenOptions quiet;
  quiet.status = "old";
  quiet.action = "write";
  if (quiet_unit < 0 || !vx::rt::open(quiet_unit, "/dev/null", quiet).ok())
    return reads_back_in_copy(file, lines, refined, why);
  FE::Set_Screen_Unit(quiet_unit);
  int status = 255;
  try {
    status = read_back(file, lines, refined, why);
  } catch (...) {
    status = 255;
  }
  vx::rt::close(Vardex_Control_Reader::PCR_Unit);
  FE::Set_Screen_Unit(screen);
  vx::rt::close(quiet_unit);
  if (status == 255 && why.empty()) why = "the reader stopped the run";
  return status == 0;
}

// A complete temporary file replaces its target when why is empty; else it goes to the job's ".new" file, the
// screen says why and the call fails.
bool replace_or_keep_aside(const std::string& temp, const std::string& target, const std::string& new_file,
                           const std::string& why) {
  if (!why.empty()) {
    const bool kept = vx::rt::rename_file(temp, new_file);
    if (!kept) vx::rt::remove_file(temp);
    std::size_t from = 0;
    const std::string text = "Control file " + target + " not replaced: " + why;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
      FE::Write_Line(text.substr(from, nl - from));
    FE::Write_Line(text.substr(from));
    if (target == new_file)
      return fail(kept ? "The values of the run are in " + new_file + ", which does not read back"
                       : "Error replacing file: " + new_file + " by " + temp);
    return fail(kept ? target + " left unchanged; the values of the run are in " + new_file
                     : target + " left unchanged; " + new_file + " could not be written either");
  }
  if (!vx::rt::rename_file(temp, target)) {
    vx::rt::remove_file(temp);
    return fail("Error replacing file: " + target + " by " + temp + " (" + target + " left unchanged)");
  }
  return true;
}

// Reads back the file left waiting (in a copy while the run still needs its data) and settles it.
bool settle_pending(bool here) {
  if (V.Pending.temp.empty()) return true;
  const Pending_Control_File p = std::move(V.Pending);
  V.Pending = Pending_Control_File{};
  std::string reason;
  const bool ok = here ? reads_back_here(p.temp, p.lines, p.refined, reason)
                        : reads_back_in_copy(p.temp, p.lines, p.refined, reason);
  return replace_or_keep_aside(p.temp, p.target, p.new_file,
                               ok ? std::string() : "the file written does not read back: " + reason);
}

// The lines go to a fresh file beside the target; only a complete file that reads back as the run data replaces
// the target. A file that does not read back, or a target that cannot be opened for writing, leaves the target
// as it was: the lines go to the job's ".new" file instead, the screen says why and the call fails.
bool commit(const std::vector<std::string>& lines, const std::vector<std::uint32_t>& refined, const std::string& target,
            const std::string& open_message, const std::string& new_file) {
  // A file still waiting for its read-back is settled first: this one may take its temporary name.
  if (!settle_pending(false)) return false;
  const std::string temp = target + ".tmp";
  // A temporary file left by an interrupted run is not reused: it may not even be a plain file.
  vx::rt::remove_file(temp);
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "new";
  o.action = "write";
  if (unit < 0 || !vx::rt::open(unit, temp, o).ok()) return fail(open_message);

  bool ok = true;
  std::uintmax_t bytes = 0;
  for (const std::string& l : lines) {
    if (!vx::rt::write_line(unit, l).ok()) ok = false;
    bytes += l.size() + 1;
  }
  vx::rt::flush(unit);
  if (!vx::rt::close(unit).ok()) ok = false;

  std::error_code ec;
  const std::string native = vx::rt::native(temp);
  if (ok) ok = std::filesystem::is_regular_file(native, ec) && !ec;
  if (ok) ok = std::filesystem::file_size(native, ec) == bytes && !ec;
  if (!ok) {
    vx::rt::remove_file(temp);
    return fail("Error writing file: " + temp + " (" + target + " left unchanged)");
  }

  std::string why;
  if (vx::rt::file_exists(target)) {
    // The control file was read without write access: it is opened for writing only now, to be replaced.
    const int check = vx::rt::free_unit();
    vx::rt::OpenOptions w;
    w.status = "old";
    w.action = "write";
    w.position = "append";
    if (check < 0 || !vx::rt::open(check, target, w).ok()) why = "it cannot be opened for writing";
    if (check >= 0) vx::rt::close(check);
  }
  if (why.empty() && Read_Back_Check && V.Read_Back_At_End) {
    V.Pending = Pending_Control_File{temp, target, new_file, lines, refined};
    return true;
  }
  std::string reason;
  if (why.empty() && Read_Back_Check && !reads_back_in_copy(temp, lines, refined, reason))
    why = "the file written does not read back: " + reason;
  return replace_or_keep_aside(temp, target, new_file, why);
}

}  // namespace

bool Write_Control_File() { return Write_Control_File(RD::Run.Pcr); }

bool Write_Control_File(int pcr) {
  if (pcr == 0) return true;
  const std::string code = trim(FE::Job_Code.view());
  const std::string new_file = code + ".new";

  std::string target;
  std::string open_message;
  if (pcr == 1) {
    // The job's own control file: the one open on unit 1 (a job may have been read from its ".new").
    if (vx::rt::is_open(Vardex_Control_Reader::PCR_Unit)) target = vx::rt::unit_file(Vardex_Control_Reader::PCR_Unit);
    if (target.empty()) target = code + ".pcr";
    // It was only read, and is read no more: closed before it is opened for writing and replaced.
    vx::rt::close(Vardex_Control_Reader::PCR_Unit);
    open_message = "Error opening file: " + target + ".tmp";
  } else {
    target = new_file;
    open_message = "Error opening file: " + new_file;
  }

  Writer_State w;
  w.pcr = pcr;
  compose(w);
  return commit(w.out.lines, w.out.refined, target, open_message, new_file);
}

bool Finish_Control_File() { return settle_pending(true); }

void Sequence_Number_Format(int number, vx::rt::TextRef format, int* digits) {
  // The real digits, so that the next file of a sequence is never written wider than its own number.
  int d = 1;
  for (long long m = number < 0 ? -static_cast<long long>(number) : number; m >= 10; m /= 10) ++d;
  if (number < 0) ++d;
  format = "(a,i" + std::to_string(d) + ")";
  if (digits) *digits = d;
}

void Restore_Cell_Parameter_Limits(vx::rt::Vec<float>& lower, vx::rt::Vec<float>& upper) {
  const RD::Run_Record& run = RD::Run;
  if (!D::ILI.allocated() || !lower.allocated() || !upper.allocated()) return;
  const int nre = std::min(run.Nre, D::ILI.ubound());
  for (int i = 1; i <= n_patterns(); ++i) {
    if (run.Refine_Pattern(i) == 0) continue;
    for (int j = 1; j <= n_phases(); ++j) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(j, i);
      for (int k = std::max(1, D::ILI.lbound()); k <= nre; ++k) {
        const int p = D::ILI(k);
        if (p < lower.lbound() || p > lower.ubound() || p > upper.ubound()) continue;
        for (int s = RD::slot::Cell_First; s <= RD::slot::Cell_Last; ++s)
          if (p != 0 && p == pp.Num(s)) {
            lower(p) = Saved_Cell_Limits(j)(1, s - RD::slot::Cell_First + 1);
            upper(p) = Saved_Cell_Limits(j)(2, s - RD::slot::Cell_First + 1);
          }
      }
    }
  }
}

}  // namespace Vardex_Control_Writer
