// What the value keywords store: the value lists, the command of SYST and DIR, THERM, TRANSMISSION, the
// space-group output switches, WRITE_SYM_OP, SITE_INFO and SHIFT_2TH, with their warnings; SYST runs the command
// as typed and DIR lists the folder without a shell.
#include "keywords/Tabrix_Value_Requests.hpp"

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/text.hpp"
#include "tabrix_request_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VR = Tabrix_Value_Requests;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

// The record under test is module state that lives on between calls, so the steps of one case
// build on each other and their order matters.
class TabrixValueRequests : public vxtest::RequestKeywordTest {
 protected:
  TabrixValueRequests() : RequestKeywordTest("tabrix_values_") {}
  // The name selects the keyword and the typed text is the line as the user enters it. They may
  // differ, as with "2TH" under TWO_THETA or "cmd ..." under SYST. The result is the screen
  // output, searched with has().
  Lines take(const std::string& name, const std::string& typed) { return take_typed(name, typed); }
};

TEST_F(TabrixValueRequests, ValueListsAreReplacedWholeAndNeverHalfRead) {
  // A reference to the live record, so r shows the effect of each take() without being fetched
  // again.
  const VR::Value_Requests& r = VR::value_requests;
  take("STL", "STL 0.1 0.2 0.3");
  EXPECT_EQ(VR::value_count("STL"), 3);
  // One value after three leaves a list of one: the new line replaces the old list and does not
  // append to it.
  take("STL", "STL 0.5");
  ASSERT_EQ(r.values[0], (std::vector<float>{0.5f}));
  take("D_HKL", "D_HKL = 1.54 2.3");
  EXPECT_EQ(r.values[1], (std::vector<float>{1.54f, 2.3f}));
  EXPECT_TRUE(has(take("THETA", "THETA"), "    Warning: Argument(s) is(are) mandatory for THETA_HKL keyword ..."));
  EXPECT_TRUE(has(take("TWO_THETA", "2TH"), "    Warning: Argument(s) is(are) mandatory for 2THETA_HKL keyword ..."));
  take("STL", "STL 0.2 X");  // a word that is not a number: read error, the list stays
  EXPECT_EQ(r.values[0], (std::vector<float>{0.5f}));
  std::string many = "Q_HKL";
  // Builds "Q_HKL 1 2 ... 25", five values over the limit of 20. The surplus brings a warning, yet
  // the first 20 count and the request stands.
  for (int i = 1; i <= 25; ++i) many += " " + std::to_string(i);
  EXPECT_TRUE(has(take("Q_HKL", many), "    ! Too many values for Q_HKL (max. = 20) !"));
  EXPECT_EQ(VR::value_count("Q_HKL"), 20);
  EXPECT_TRUE(requested("Q_HKL"));
  take("TRANSMISSION", "TRANSMISSION 0.1 0.25");
  EXPECT_EQ(r.transmission_values.size(), 2u);
  EXPECT_TRUE(requested("TRANSMISSION"));
}

TEST_F(TabrixValueRequests, ThermalParameterKinds) {
  const VR::Value_Requests& r = VR::value_requests;
  // The missing cell is reported before the missing values: the same three-value line gets the
  // cell warning here and the six-argument warning once the cell is set.
  EXPECT_TRUE(has(take("THERM", "THERM U_IJ 0.01 0.02 0.03"),
                  "    Cell parameters have to be known for anisotropic ADP calculations"));
  EXPECT_FALSE(requested("THERM"));
  Tabrix_Cell::set_cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  EXPECT_TRUE(has(take("THERM", "THERM U_IJ 0.01 0.02 0.03"), "    Warning: 6 arguments are mandatory for THERM keyword ..."));
  take("THERM_SHELX", "THERM_SHELXL UISO 0.05");
  EXPECT_TRUE(r.ADP_kind.SHELX_convention);
  EXPECT_TRUE(r.ADP_kind.U_iso);
  EXPECT_EQ(r.ADP_values, (std::vector<float>{0.05f}));
  // X is no known kind. It clears the flags left by the THERM_SHELXL line, so a later line does
  // not inherit its convention.
  take("THERM", "THERM X 1.0");
  EXPECT_FALSE(r.ADP_kind.U_iso || r.ADP_kind.SHELX_convention || r.ADP_kind.anisotropic);
  EXPECT_EQ(r.ADP_values.size(), 1u);
  take("THERM", "THERM BETA 1 2 3 4 5 6");
  EXPECT_TRUE(r.ADP_kind.beta_ij && r.ADP_kind.anisotropic);
  // The kind counts as an argument, so BISO alone is one short of the two needed. The refused line
  // leaves THERM unrequested, even after the accepted BETA line.
  EXPECT_TRUE(has(take("THERM", "THERM BISO"), "    Warning: at least 2 arguments are mandatory for THERM keyword ..."));
  EXPECT_FALSE(requested("THERM"));
}

TEST_F(TabrixValueRequests, SymmetryOutputSitesAndShift) {
  const VR::Value_Requests& r = VR::value_requests;
  take("SG_INFO", "SG_INFO ALL");
  EXPECT_TRUE(requested("SG_INFO") && requested("SG_EXTI") && r.SG_INFO_full);
  // SG_EXTI withdraws SG_INFO but leaves the full flag that ALL had set; only the SG_SUB line
  // below clears it.
  take("SG_EXTI", "SG_EXTI");
  EXPECT_FALSE(requested("SG_INFO"));
  EXPECT_TRUE(r.SG_INFO_full);
  take("SG_SUB", "SG_SUB");
  EXPECT_TRUE(requested("SG_SUB") && requested("SG_EXTI"));
  EXPECT_FALSE(r.SG_INFO_full);

  // With ONE_LINE and SHELX on the same line, only the one-line form is set.
  take("WRITE_SYM_OP", "WRITE_SYM_OP PAUSE ONE_LINE SHELX");
  EXPECT_TRUE(r.one_line_form);
  EXPECT_FALSE(r.SHELX_form);

  take("SITE_INFO", "SITE_INFO");
  EXPECT_TRUE(r.site_all_atoms);
  // MAG is read as an option and not as an atom label, so all atoms stay selected. Real labels, as
  // in the next line, end that selection.
  take("SITE_INFO", "SITE_INFO MAG");
  EXPECT_TRUE(r.site_PCR_MAG && r.site_all_atoms && !r.site_PCR);
  take("SITE_INFO", "SITE_INFO C1 O2");
  EXPECT_EQ(r.site_info_labels, (std::vector<std::string>{"C1", "O2"}));
  EXPECT_FALSE(r.site_all_atoms);

  const Lines shift = take("SHIFT_2TH", "SHIFT_2TH 0.05");
  EXPECT_TRUE(has(shift, "    > Shift 2theta (deg):   0.05000"));
  EXPECT_TRUE(has(shift, "       . cosTheta shift :   0.00000"));
  EXPECT_TRUE(has(shift, "       . sinTheta shift :   0.00000"));
  // The word Y spoils the whole line: 0.1 is not stored either, and the shift stays at 0.05.
  take("SHIFT_2TH", "SHIFT_2TH 0.1 Y");
  EXPECT_FLOAT_EQ(r.shift_2theta[0], 0.05f);
}

TEST_F(TabrixValueRequests, SystemCommandRunsAsTypedAndDirListsWithoutShell) {
  const VR::Value_Requests& r = VR::value_requests;
  EXPECT_TRUE(has(take("SYST", "SYST"), "    Warning: Argument(s) is(are) mandatory for SYST keyword ..."));
  // The keyword is typed in lower case and dropped from the command, while the capital in File.txt
  // survives.
  take("SYST", "syst notepad File.txt");
  EXPECT_EQ(r.system_command, "notepad File.txt");
  EXPECT_TRUE(requested("SYST"));

  // The stub records its arguments one per line: the quoted argument arrives whole, as the user typed it.
  const fs::path dir = fs::temp_directory_path() / ("tabrix_syst_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path stub = dir / "stub.sh", out = dir / "args.txt";
  {
    // The inner block closes the stream before the stub is run; a script still open for writing
    // may be incomplete or refused by the system.
    std::ofstream s(stub);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out.string() << "\"\n";
  }
  fs::permissions(stub, fs::perms::owner_all);
  take("SYST", "cmd " + stub.string() + " \"My File.txt\" Two");
  // The keyword only stores the command; this call runs it. Splitting the quoted name at its space
  // would give three recorded lines instead of two.
  Capture(6, [] { VR::run_system_request(); });
  EXPECT_EQ(vxtest::ReadLines(out.string()), (Lines{"My File.txt", "Two"}));

  // DIR with a pattern names the matching files of the folder; nothing reaches a shell.
  { std::ofstream(dir / "a&b.hkl") << ""; }
  { std::ofstream(dir / "c.txt") << ""; }
  // Overwrites the stored command, so the check below can only pass if dir_keyword stores its own.
  take("SYST", "SYST x");
  Tabrix_Line_Parser::Test_Writes::typed_line = "dir " + (dir / "*.hkl").string();
  // The handler receives upper-case words, but the stored command must keep the typed case of the
  // path, so it has to come from typed_line. Unlike SYST, DIR keeps its own word in the command.
  VR::dir_keyword(Tabrix_Line_Parser::cut_line(vx::rt::upper(Tabrix_Line_Parser::typed_line)));
  EXPECT_EQ(r.system_command, "dir " + (dir / "*.hkl").string());
  const Lines listing = Capture(6, [] { VR::run_system_request(); });
  EXPECT_EQ(std::count_if(listing.begin(), listing.end(), [](const std::string& l) { return l.find("a&b.hkl") != std::string::npos; }), 1);
  EXPECT_EQ(std::count_if(listing.begin(), listing.end(), [](const std::string& l) { return l.find("c.txt") != std::string::npos; }), 0);
  // The EXPECT checks above do not leave the test when they fail, so the folder is removed in that
  // case too.
  fs::remove_all(dir);
}

}  // namespace
