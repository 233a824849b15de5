/*
 * Collects the text of a resolution template in memory, bank by bank, and puts it on disk in one
 * go at the end. For each pattern the caller opens a bank, offers its reflections in order of
 * rising d and closes the bank; the write comes after the last one. The number of the open bank is
 * the shared switch: while it is 0, reflections and the closing call do nothing, so callers need
 * not test whether a pattern takes part.
 */
#include "final/Vardex_Tof_Template.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Tof_Template {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;

bool tof_layout(int npr) { return npr == 7 || npr == 9 || npr == 10 || npr == 13; }

// The lines of an existing file, or nothing when there is none or it cannot be read. Only a regular file is read: a
// device under the name (a link to /dev/full) gives bytes without end.
bool read_lines(const std::string& name, std::vector<std::string>& lines) {
  std::error_code ec;
  // The error_code overload reports a failed status query as false instead of throwing.
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  std::ifstream in(name);
  if (!in) return false;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Reaching the end of the file also stops getline, so only the bad bit tells a read error from a
  // normal end.
  return !in.bad();
}

}  // namespace

bool Takes_Part(int n) {
  // The range test comes first, so the pattern lookups never see an index outside 1 to NPATT.
  if (n < 1 || n > D::NPATT || !RD::Pattern_In_Use(n)) return false;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  return pat.Res == 0 && pat.Uni == 1;
}

void Template::Begin_Bank(int n) {
  // Cleared before the test, so a refused pattern cannot add rows to a bank left open.
  bank_ = 0;
  if (!Takes_Part(n)) return;
  // The two title lines open the file once; later banks find lines_ filled and skip them.
  if (lines_.empty()) {
    lines_.push_back("  Instrumental Resolution Parameters for TOF (numerical look-up table)");
    lines_.push_back("! To be used with function NPROF=9 in Vardex (Res=5)");
  }
  bank_ = n;
  rows_ = 0;
  last_d_ = 0.0f;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  lines_.push_back(vx::rt::sformat("(a,i2)", "! ----------------------------------------------------  Bank", n));
  lines_.push_back("!  Type of profile function: back-to-back expon * pseudo-Voigt");
  lines_.push_back("NPROF   9");
  lines_.push_back("!       Tof-min(us)       step      Tof-max(us)");
  lines_.push_back(vx::rt::sformat("(a,3f14.5)", "TOFRG", pat.Thmin, pat.Step, pat.Thmax));
  lines_.push_back("!             Zero        Dtt1              Dtt2");
  lines_.push_back(vx::rt::sformat("(a,3f14.5)", "ZD2TOF", pat.Glb(RD::glb::Zero), pat.Dtt1, pat.Dtt2));
  lines_.push_back("!     TOF-TWOTH of the bank");
  // The angle as read, not the run's 2 sin(theta).
  lines_.push_back(vx::rt::sformat("(a,f12.3)", "TWOTH", pat.TwoThetaBank));
  lines_.push_back(vx::rt::sformat("(a,a,i2)", "!  d-spacing       Sigma^2         Gamma         Alpha          Beta",
                                   "        Shift    for pattern #", n));
  lines_.push_back("LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below");
}

void Template::Reflection(int n, int p, const Vardex_Bragg_Factors::Reflection_Values& r) {
  if (bank_ == 0 || n != bank_) return;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const RD::Phase_Record& ph = RD::Phase(p);
  const int npr = RD::Phase_Pattern(p, n).Npr;
  if (!Vardex_Bragg_Factors::Is_Listed(pat.Ioc, r.Code) || !tof_layout(npr) || ph.Nvk != 0 || std::abs(ph.Jbt) == 10)
    return;
  const float d = r.D_Spacing;
  // Compared with the last row written, not the last reflection offered: after a row at 1.0000,
  // 1.0008 is dropped and 1.0015 kept. The negated form also rejects a NaN.
  if (!(d > last_d_ + 0.001f)) return;
  const int h = r.Index;
  // For Npr 10 this is what the linear term leaves of r.T: d = 2, Dtt1 = 5000 and T = 10003 give
  // 3.
  const float shift = npr == 10 ? r.T - d * pat.Dtt1 : 0.0f;
  lines_.push_back(vx::rt::sformat("(f12.5,5f14.5)", d, D::HALFG(h, n), D::HALFL(h, n), D::REFS(h, 5, n),
                                   D::REFS(h, 6, n), shift));
  last_d_ = d;
  ++rows_;
}

void Template::End_Bank() {
  if (bank_ == 0) return;
  // The row count is known only now, hence its place below the table.
  lines_.push_back(vx::rt::sformat("(a,i6,a)", "NPOINTS", rows_,
                                   "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET"));
  lines_.push_back("END");
  bank_ = 0;
}

bool Template::Write() {
  if (lines_.empty()) return true;
  const std::string name = Template_File;
  // A file the user completed (or any other) is not lost: it is kept beside the fresh template.
  std::vector<std::string> old;
  // An existing file that cannot be read counts as different, so it is never replaced without a
  // copy.
  if (vx::rt::file_exists(name) && (!read_lines(name, old) || old != lines_)) {
    if (!vx::rt::copy_file(name, name + ".bak")) {
      FE::Write_Line(" => Error copying " + name + " to " + name + ".bak: " + name + " not replaced");
      return false;
    }
    FE::Write_Line(" => The former " + name + " is kept as " + name + ".bak");
  }
  Vardex_Result_Files::Staged_File f(name, false);
  for (const std::string& l : lines_) f.Line(l);
  // Cleared whether or not the commit succeeds: a second call writes nothing and returns true, and
  // a new bank starts with the titles again.
  lines_.clear();
  return f.Commit();
}

}  // namespace Vardex_Tof_Template
