// The peak files' lines without a window: the wavelengths of the peak types, the date stamp, the satellite
// file's pre-filled parameters and its list and tolerance lines.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_peak_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_satellite_lines.hpp"
#include "core/vanex_shared_state.hpp"
#include "rt/io.hpp"

namespace {

namespace L = vanex_peak_lines;
namespace S = vanex_satellite_lines;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

// One profile of the given variable and title, and n peaks: position 10 + 1.25 i, intensity 500 + 37.75 i,
// background 120 + 0.5 i.
void fresh(int n, std::string_view title, std::string_view scat_var) {
  // The slot must be made after the clearing and before anything is written to profile 1. The peak
  // list is emptied as a whole before n is set, so no peaks of an earlier case remain beyond n.
  // Peak 3, for example, is at 13.75 with intensity 613.25 and background 121.5.
  P::Clear_All_Profiles();
  ASSERT_TRUE(P::Add_Profile_Slot());
  Vanex_Test_Access::pattern(1).title = title;
  Vanex_Test_Access::pattern(1).scat_var = scat_var;
  Vanex_Test_Access::pattern(1).x_conversion(1) = 2.4f;
  Vanex_Test_Access::info(1).file_name = "nio_2k.dat";
  Vanex_Test_Access::info(1).folder = "/data/nio";
  Vanex_Test_Access::shared().Peak_List = {};
  Vanex_Test_Access::shared().Peak_List.n = n;
  for (int i = 1; i <= n; ++i) {
    Vanex_Test_Access::shared().Peak_List.pos(i) = 10.0f + 1.25f * static_cast<float>(i);
    Vanex_Test_Access::shared().Peak_List.intensity(i) = 500.0f + 37.75f * static_cast<float>(i);
    Vanex_Test_Access::shared().Peak_List.background(i) = 120.0f + 0.5f * static_cast<float>(i);
  }
}

TEST(VanexPeakLines, WavelengthsAndDateStamp) {
  struct Case {
    int type;
    float l1, l2, ratio, dicvol_treor, ito;
  };
  // Type 1 takes the wavelength passed in for both lines with ratio 1; the other types ignore the
  // 2.4 and have ratio 0.5. The ito value follows no single rule: it equals lambda1 for type 2,
  // lambda2 for type 3, and for type 4 it is 1.79278, which is neither of the two.
  for (const Case& c : {Case{1, 2.4f, 2.4f, 1.0f, 2.4f, 2.4f}, Case{2, 1.540599f, 1.54439f, 0.5f, 1.540599f, 1.540599f},
                        Case{3, 0.70926f, 0.71354f, 0.5f, 0.70926f, 0.71354f},
                        Case{4, 1.78892f, 1.79285f, 0.5f, 1.78892f, 1.79278f}}) {
    const L::Peak_Wavelengths w = L::Wavelengths(c.type, 2.4f);
    EXPECT_EQ(w.lambda1, c.l1);
    EXPECT_EQ(w.lambda2, c.l2);
    EXPECT_EQ(w.ratio, c.ratio);
    EXPECT_EQ(w.dicvol_treor, c.dicvol_treor);
    EXPECT_EQ(w.ito, c.ito);
  }
  vx::rt::Date_Time t;
  t.year = 2026;
  t.month = 3;
  t.day = 5;
  t.hour = 7;
  t.minute = 8;
  t.second = 9;
  // Day, month and time parts are padded with a blank, not a zero, and the stamp has a fixed
  // length: 22 characters of text and 8 blanks make 30. The whole view is compared here, so the
  // trailing blanks count.
  EXPECT_EQ(std::string(L::Date_Stamp(t).view()), std::string(" 5/ 3/2026 at  7: 8: 9").append(8, ' '));
  t.day = 31;
  t.month = 12;
  t.hour = 23;
  t.minute = 59;
  t.second = 58;
  EXPECT_EQ(L::Date_Stamp(t).trimmed(), "31/12/2026 at 23:59:58");
}

TEST(VanexSatelliteLines, PrefillFromTheTitle) {
  struct Case {
    std::string title, scat_var;
    std::string want_title, lattice, cell, tolerance;
  };
  // The cell put in when the title has no "CELL:".
  const std::string default_cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  std::string far_end(170, 'x');
  far_end += "CELL: 1 2 3";  // 181 characters: the pattern's title keeps 180 of them
  std::string end_title(150, 'y');
  end_title += "  CELL: 3.1 3.2 3.3 90 90 120";  // within 65 characters of the 200-character text's end
  // The title ends at "CELL:", and the cell text stops at a following "SPGR:". The reverse does
  // not hold: with "SPGR:" first, the lattice text runs on through "CELL:" and the cell stays
  // blank instead of taking the default. The tolerance follows the variable: 0.300 for 2theta,
  // 2000.00 for TOF, blank otherwise.
  const std::vector<Case> cases = {
      {"Plain title   ", "2theta", "Plain title", " P", default_cell, "  0.300"},
      {"NiO CELL: 4.17 4.17 4.17 90 90 90 SPGR: F m -3 m", "TOF", "NiO", " F m -3 m", " 4.17 4.17 4.17 90 90 90",
       " 2000.00"},
      {"MnO SPGR: F m -3 m CELL: 4.4 4.4 4.4", "d-space", "MnO SPGR: F m -3 m", " F m -3 m CELL: 4.4 4.4 4.4", "",
       ""},
      {far_end, "q-space", std::string(170, 'x'), " P", " 1 2", ""},
      {end_title, "2theta", std::string(150, 'y'), " P", " 3.1 3.2 3.3 90 90 120", "  0.300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    P::Diffraction_Pattern pat;
    pat.title = c.title;
    const S::Satellite_Input in = S::Prefill(pat.title.view(), c.scat_var, 2.4f);
    // The wanted title goes through an 80-character text first, so the 170 letters x are compared
    // as 80.
    EXPECT_EQ(in.title.trimmed(), vx::rt::Text<80>(c.want_title).trimmed());
    EXPECT_EQ(in.lattice.trimmed(), c.lattice);
    EXPECT_EQ(in.cell.trimmed(), c.cell);
    EXPECT_EQ(in.tolerance.trimmed(), c.tolerance);
    EXPECT_EQ(in.wavelength.trimmed(), "       2.40000");
    EXPECT_EQ(in.k_range.trimmed(), "   0.0  0.5    0.0  0.5    0.0  0.5");
    EXPECT_EQ(in.k_div.trimmed(), "      100         100         100");
  }
}

TEST(VanexSatelliteLines, ListKeywordByXspaceAndToleranceLineByVariable) {
  struct Case {
    std::string xspace, scat_var;
    int peaks;
    std::string list_line, tolerance_line;
  };
  // The list keyword follows the window's x-space and the tolerance line the profile's variable,
  // so a 2theta profile in a q-space window gives Q_LIST together with CWTOL. The peak count is
  // right-aligned in seven columns. Energy has neither line.
  const std::vector<Case> cases = {
      {"----", "2theta", 25, "2THETA_LIST     25", "CWTOL        2.40000    0.300"},
      {"TOF", "TOF", 3, "TOF_LIST      3", "TOFTOL        2.40000   2000.00"},
      {"d-space", "d-space", 3, "D_LIST      3", ""},
      {"q-space", "2theta", 3, "Q_LIST      3", "CWTOL        2.40000    0.300"},
      {"s-space", "2theta", 3, "D*_LIST      3", "CWTOL        2.40000    0.300"},
      {"Energy", "Energy", 3, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xspace);
    fresh(c.peaks, "t", c.scat_var);
    Vanex_Test_Access::store().xspace = c.xspace;
    S::Satellite_Input in = S::Prefill(P::Pattern(1).title.view(), c.scat_var, 2.4f);
    // Output 2 and the commensurate flag add the two keyword lines checked at indices 6 and 7.
    in.output = 2;
    in.commensurate = true;
    const std::vector<std::string> lines = S::Satellite_Lines(in, "stamp");
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[6], "LONG-OUTPUT");
    EXPECT_EQ(lines[7], "K_COMMENSURATE");
    // A running index, because the tolerance and list lines may be absent. For the first case the
    // tolerance is at 8, K_RANGE at 9 and the list line at 12, so 13 lines precede the 25 peaks
    // and the total is 38. For Energy it is 11 + 3 = 14.
    std::size_t k = 8;
    if (!c.tolerance_line.empty()) {
      EXPECT_EQ(lines[k++], c.tolerance_line);
    }
    EXPECT_EQ(lines[k].substr(0, 8), "K_RANGE ");
    k += 3;  // K_RANGE, K_DIV, the heading
    if (!c.list_line.empty()) {
      EXPECT_EQ(lines[k++], c.list_line);
    }
    // The peaks are written even when no list keyword precedes them, and nothing follows them.
    EXPECT_EQ(lines.size(), k + static_cast<std::size_t>(c.peaks));
    EXPECT_EQ(lines.back(),
              vx::rt::sformat("(3f15.5)", W::State().Peak_List.pos(c.peaks), W::State().Peak_List.intensity(c.peaks),
                              W::State().Peak_List.background(c.peaks)));
  }
}

}  // namespace
