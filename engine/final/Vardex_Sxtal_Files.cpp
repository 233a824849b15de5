// Side files of the single-crystal sets.
#include "final/Vardex_Sxtal_Files.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Sxtal_Files {

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;

namespace {

void unpack(int code, int& h, int& k, int& l) {
  const int u = std::abs(code);
  h = (u / 65536) % 256 - 128;
  k = (u / 256) % 256 - 128;
  l = u % 256 - 128;
}

// Writes the lines to the file named, replacing it; what could not be written is removed.
bool write_file(const std::string& name, const std::vector<std::string>& lines) {
  const int u = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  if (!vx::rt::open(u, name, o).ok()) {
    FE::Write_Line(" => Error opening the file: " + name);
    FE::Set_Output_Lost();
    return false;
  }
  for (const std::string& l : lines) vx::rt::write_line(u, l);
  if (!vx::rt::close(u).ok()) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    FE::Write_Line(" => Error writing the file: " + name);
    FE::Set_Output_Lost();
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> Simulated_Int_Lines(int phase, const std::vector<Simulated_Reflection>& set) {
  std::vector<std::string> out;
  if (phase < 1 || phase > Vardex_Dimensions::NPHT) return out;
  const RD::Run_Record& run = RD::Run;
  const int nvk = std::clamp(RD::Phase(phase).Nvk, 0, Vardex_Dimensions::N_EQ);
  const float lambda = run.SC_Lambda > 0.0f ? run.SC_Lambda : RD::Pattern(1).Lambda1;
  out.push_back(run.Title.trimmed());
  const char* const layout = nvk != 0 ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)";
  out.push_back(layout);
  if (run.UB_Given != 0) {
    out.push_back("!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    out.push_back(vx::rt::sformat("(f8.4,2i8,2f10.5,i5)", lambda, run.itypd, run.ipow, run.Polarp, run.Polarm, 1));
    for (int i = 1; i <= 3; ++i) out.push_back(vx::rt::sformat("(3f9.4)", run.UB(i, 1), run.UB(i, 2), run.UB(i, 3)));
  } else {
    out.push_back("!  Lambda  Itypdata  iPow ");
    out.push_back(vx::rt::sformat("(f8.4,2i8)", lambda, run.itypd, run.ipow));
  }
  if (nvk != 0) {
    out.push_back(vx::rt::sformat("(i5)", nvk));
    for (int j = 1; j <= nvk; ++j) {
      const RD::Propagation_Vector& kv = RD::Restraints(phase).Kvec(j);
      out.push_back(vx::rt::sformat("(i5,3f10.5)", j, kv.K(1), kv.K(2), kv.K(3)));
    }
    out.push_back("!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  } else {
    out.push_back("!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  }
  for (const Simulated_Reflection& r : set) {
    int h, k, l;
    unpack(r.Code, h, k, l);
    if (nvk != 0) {
      // The scattering vector follows the declared fields, where the reader does not look.
      float x[3] = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
      if (r.Ivk >= 1 && r.Ivk <= nvk)
        for (int c = 0; c < 3; ++c) x[c] += RD::Restraints(phase).Kvec(r.Ivk).K(c + 1);
      out.push_back(vx::rt::sformat("(4i4,2f13.4,i3,4f8.4,4x,3f9.4)", h, k, l, r.Ivk, r.Gcalc, 0.1f, 1, r.Y, r.Q,
                                    0.0f, 0.0f, x[0], x[1], x[2]));
    } else if (r.Q > 0.0f && r.Q < 1.0f) {
      out.push_back(vx::rt::sformat("(3i4,2f13.4,i3,4f8.4)", h, k, l, r.Gcalc, 0.1f, 1, r.Y, r.Q, 0.0f, 0.0f));
    }
  }
  return out;
}

bool Write_Simulated_Int_File(int phase, const std::vector<Simulated_Reflection>& set) {
  const std::vector<std::string> lines = Simulated_Int_Lines(phase, set);
  return write_file(FE::Job_Code.trimmed() + ".int", lines);
}

}  // namespace Vardex_Sxtal_Files
