/*
 * Reads a pattern's background profiles from files into one table indexed by point, profile and
 * pattern, and returns their weighted sum at a point. The first read allocates the table with the
 * dimensions then in force; later reads and copies reuse it until a reset frees it, so a reset
 * must come before a run with larger dimensions. Lookups outside the table give 0, while a file
 * that cannot be opened or read in free format ends the program.
 */
#include "pattern_data/Vardex_Background_Profiles.hpp"

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"

struct Vardex_Background_Profiles::Background_Profiles_Access {
  static constexpr Background_Profiles_Variables& Values = Background_Profiles_Store::Values;
};

namespace Vardex_Background_Profiles {

namespace FE = Vardex_Front_End;
namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
namespace PD = Vardex_Pattern_Data;

namespace {

auto& V = Background_Profiles_Access::Values;

// Fatal_Stop is a plain void function, since it returns for flag 0; the abort after it is what
// lets this helper promise not to return.
[[noreturn]] void stop(const std::string& text) {
  FE::Fatal_Stop(text, 1);
  std::abort();  // Fatal_Stop with a stop flag never returns
}

// The pattern's own file code wins; with a blank code, data name "run" and k = 2 give "run_2.bac".
std::string file_of(int p, int k) {
  const std::string code = vx::rt::trim(vx::rt::adjustl(RD::Pattern(p).Back_File_Codes(k).view()));
  // The profile's number in full: a tenth profile is "_10", never a star.
  if (!code.empty()) return code + ".bac";
  return FE::Data_File_Name(p).trimmed() + "_" + std::to_string(k) + ".bac";
}

}  // namespace

void Reset_Background_Profiles() {
  if (V.Profiles.allocated()) V.Profiles.deallocate();
  for (auto& n : V.File_Name)
    if (!n.blank()) n = "";
}

// Copies all profiles of one pattern to another, widening the table when needed: with 2 patterns
// held and to = 4, patterns 1 and 2 are kept, 3 is zero and 4 receives the copy. Out-of-range
// numbers, or no table yet, leave everything unchanged.
void Copy_Profiles(int from, int to) {
  auto& t = V.Profiles;
  if (!t.allocated() || from < 1 || from > t.extent(3) || to < 1 || to > D::NPATT) return;
  if (to > t.extent(3)) {
    vx::rt::Arr3<float> wider(t.extent(1), t.extent(2), to, 0.0f);
    std::copy_n(t.data(), static_cast<std::size_t>(t.extent(1)) * static_cast<std::size_t>(t.extent(2)) *
                              static_cast<std::size_t>(t.extent(3)), wider.data());
    std::swap(t, wider);
  }
  // The pattern is the slowest index, so one pattern is a contiguous block. The addresses are
  // taken after the swap, from the storage now in use.
  const std::size_t slice = static_cast<std::size_t>(t.extent(1)) * static_cast<std::size_t>(t.extent(2));
  std::copy_n(t.data() + slice * static_cast<std::size_t>(from - 1), slice, t.data() + slice * static_cast<std::size_t>(to - 1));
}

void Read_Background_Profiles(int p) {
  const RD::Pattern_Record& pat = RD::Pattern(p);
  const int count = std::clamp(pat.N_Back_Profiles, 0, RD::N_BACK_FILES);
  if (!V.Profiles.allocated())
    V.Profiles.allocate(std::max(D::MaxPOINT, 1), RD::N_BACK_FILES, std::max(D::N_PATT, 1), 0.0f);
  if (p < 1 || p > V.Profiles.extent(3)) return;
  // A pattern never stores beyond the points the arrays hold, whatever its count says.
  const int npts = std::clamp(pat.NPTS, 0, V.Profiles.extent(1));
  for (int k = 1; k <= count; ++k) {
    const std::string name = file_of(p, k);
    // Indexed by profile alone: reading another pattern overwrites the same entries.
    V.File_Name(k) = name;
    vx::rt::OpenOptions o;
    o.status = "old";
    o.action = "read";
    o.position = "rewind";
    if (!vx::rt::open(Background_Profile_Unit, name, o).ok()) {
      FE::Write_Line(" Error opening the file: " + name);
      stop(" Error opening additional background file: " + name);
    }
    const std::string file = "Background file " + name;
    PD::Counted_Records next{Background_Profile_Unit};
    std::string record;
    // This layout has six leading records, then one abscissa and value per point.
    if (pat.Ins == 10) {
      for (int h = 1; h <= 6; ++h) next(record);
      for (int i = 1; i <= npts; ++i) {
        // A point past the end of the file stays 0, told on the screen; a row that is there is read, or refused at
        // its line: taken as 0, it would shift nothing yet leave a hole in the profile without a word.
        if (!next(record)) {
          // The zero is stored explicitly because the table may still hold an earlier read's
          // value.
          V.Profiles(i, k, p) = 0.0f;
          FE::Write_Line(vx::rt::sformat("(a,i6)", " Read background has been nullified at point: ", i));
          continue;
        }
        float x = 0.0f, y = 0.0f;
        const std::string at = " line " + std::to_string(next.line);
        if (!vx::rt::read_list_from(record, x, y).ok()) PD::Refuse_Item(file, at, "value", record, "abscissa");
        // The abscissa is checked but not stored: values belong to points by their order.
        PD::Checked_Abscissa(file, at, "abscissa", x);
        V.Profiles(i, k, p) = PD::Checked_Count(file, at, "value", y);
      }
    } else {
      next(record);
      // Values are gathered here first, so the table changes only after the whole read succeeds.
      std::vector<float> values(static_cast<size_t>(npts), 0.0f);
      if (!PD::Read_Free_Values(file, std::ref(next), values, "value")) {
        vx::rt::close(Background_Profile_Unit);
        FE::Write_Line(" Error reading background profile in the file: " + name);
        stop(" Error reading background profile in the file: " + name);
      }
      for (int i = 1; i <= npts; ++i) V.Profiles(i, k, p) = values[static_cast<size_t>(i - 1)];
    }
    vx::rt::close(Background_Profile_Unit);
  }
}

float Profile_At(int i, int k, int p) {
  if (!V.Profiles.allocated() || i < 1 || i > V.Profiles.extent(1) || k < 1 || k > V.Profiles.extent(2) || p < 1 ||
      p > V.Profiles.extent(3))
    return 0.0f;
  return V.Profiles(i, k, p);
}

// Weights 0.5 and 2 with profile values 10 and 3 give 11; a count of zero or less gives 0.
float Profile_Sum(int i, int p) {
  const RD::Pattern_Record& pat = RD::Pattern(p);
  const int count = std::clamp(pat.N_Back_Profiles, 0, RD::N_BACK_FILES);
  float s = 0.0f;
  for (int k = 1; k <= count; ++k) s += pat.Glb(RD::glb::Back_Profile_First - 1 + k) * Profile_At(i, k, p);
  return s;
}

bool Profiles_Added_At_Points(const RD::Pattern_Record& p) {
  const int nba = RD::Signed_Nba(p);
  return (p.More == 2 || p.More == 3) && (nba == 1 || nba == -2);
}

}  // namespace Vardex_Background_Profiles
