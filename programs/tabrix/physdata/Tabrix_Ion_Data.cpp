// Looks up ions by a prefix, as users type them, in the magnetic and radius tables.
#include "physdata/Tabrix_Ion_Data.hpp"

#include <string>

#include "keywords/Tabrix_Request_Keywords.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Ion_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace Tabrix_Ion_Data {

namespace {

using Tabrix_Screen::write_info;

// Lists ions whose name begins with what the user typed. Both listing routines call a use_
// function for their table first, take the request text from the shared keyword requests, then
// scan the rows in table order through one prefix test. The matching rows go to the screen, under
// a header written at the first match, so a request that matches nothing writes nothing.
void write_fixed(std::string_view text) { write_info(text, static_cast<int>(text.size())); }

// Field i..j of a record, with its blanks.
template <int N>
std::string field(const vx::rt::Text<N>& r, int i, int j) {
  // Columns i and j count from 1 and are both included, so (5, 7) takes 3 characters from offset
  // 4.
  return std::string(r.view().substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i + 1)));
}

}  // namespace

bool ion_prefix_matches(std::string_view row_ion, std::string_view request) {
  const std::string key = ORVL_Text_Tools::Upper_Case_Copy(vx::rt::trim(request));
  // A request longer than the row's text cannot be a prefix, and this test comes before the cut
  // below.
  if (key.size() > row_ion.size()) return false;
  return ORVL_Text_Tools::Upper_Case_Copy(row_ion.substr(0, key.size())) == key;
}

void write_magnetic_ion_features() {
  Tabrix_Debug::trace_routine("WRITE_MAGNETIC_ION_FEATURES");
  namespace T = Tabrix_Ion_Tables;
  T::use_magnetic_ions();
  const std::string& request = Tabrix_Request_Keywords::requests.magnetic_ion;
  int matches = 0;
  for (int i = 1; i <= T::Magnetic_Ion_Rows; ++i) {
    const T::Ion_3d_Record& r = T::ions_3d_table(i);
    // The whole record is compared, not a separate ion field, so the match relies on the ion
    // standing at column 1.
    if (!ion_prefix_matches(r.view(), request)) continue;
    if (++matches == 1) {
      write_info("");
      write_fixed("   ion    ec    level   g       p_calc_g     S     p_calc_S   p_exp ");
      write_info("");
    }
    write_info(std::string("   ").append(field(r, 1, 4)).append("   ").append(field(r, 5, 7)).append("   ")
                   .append(field(r, 8, 12)).append("   ").append(field(r, 13, 17)).append("    ").append("   ")
                   .append(field(r, 18, 21)).append("   ").append(field(r, 22, 24)).append("    ").append("     ")
                   .append(field(r, 25, 28)).append("     ").append(field(r, 29, 31)));
  }
  // The count starts again so that the 4f table gets its own header, even when 3d rows were
  // already listed.
  matches = 0;
  for (int i = 1; i <= T::Magnetic_Ion_Rows; ++i) {
    const T::Ion_4f_Record& r = T::ions_4f_table(i);
    if (!ion_prefix_matches(r.view(), request)) continue;
    if (++matches == 1) {
      write_info("");
      write_fixed("   ion    ec     level    L    S    J      g        p       gJ ");
      write_info("");
    }
    // First columns of the nine fields, plus one past the last. Field f runs from bounds[f] to
    // bounds[f + 1] - 1, so f = 2 takes columns 9 to 14 and f = 8 takes 34 to 38. A new field
    // needs a new bound and a higher loop limit.
    static constexpr int bounds[10] = {1, 5, 9, 15, 16, 19, 23, 28, 34, 39};
    std::string line;
    for (int f = 0; f < 9; ++f) line.append("   ").append(field(r, bounds[f], bounds[f + 1] - 1));
    write_info(line);
  }
}

void write_Shannon_radii() {
  Tabrix_Debug::trace_routine("WRITE_SHANNON_RADII");
  namespace T = Tabrix_Ion_Tables;
  T::use_Shannon_radii();
  const std::string& request = Tabrix_Request_Keywords::requests.Shannon_element;
  bool header = false;
  for (int i = 1; i <= T::Shannon_Rows; ++i) {
    const T::Shannon_Radius_Record& r = T::Shannon_radii(i);
    // Only the ion field is compared here, so a request with more characters than that field
    // matches no row.
    if (!ion_prefix_matches(r.ion.view(), request)) continue;
    if (!header) {
      write_fixed("    ion   ec     CN      SP    CR     IR ");
      write_info("");
      header = true;
    }
    std::string line = std::string("   ").append(r.ion.view()).append("   ").append(r.ec.view()).append("   ")
                           .append(r.CN.view()).append("   ").append(r.SP.view()).append("  ");
    // Rows no source of this build holds are said so rather than shown with invented radii.
    line.append(r.radii_known ? vx::rt::sformat("(2F7.3)", r.CR, r.IR) : std::string("radii not available in this build"));
    write_info(line);
  }
}

}  // namespace Tabrix_Ion_Data
