// Magnetic domains of MnF2's magnetic phase (MAGDOM with magnetic matrices, MAGDOMT with operators, with and
// without chiral partners): read, listed at set-up with their matrices, normalised in the domain section (the
// last population closes the sum to 1) and written back to the same lines with the normalised values; a MAGDOM
// line without its colon stops the reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "support/listing_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;
using Lines = std::vector<std::string>;

// Guards the empty console, where calling back() would be undefined; the result is used as the
// text of a failed assertion.
std::string last_line(const engine_test::Main_Result& r) { return r.console.empty() ? std::string() : r.console.back(); }

// The basis-function MnF2 job with the commands before its magnetic phase's header, run once without cycles.
engine_test::Main_Result run_job(const std::string& code, const std::string& commands) {
  // Edits the fixture in memory line by line, so the copy in Data_Dir stays unchanged. Files are
  // then written by relative name, so a test makes its Scratch_Folder before calling this.
  std::string text;
  for (const std::string& l : file_lines(Data_Dir + "mnf2_m_basis.pcr")) {
    // Zero cycles and population codes of 0.0 keep refinement out of the result, so a population
    // that differs in the rewritten file was changed by normalisation alone.
    if (l.rfind("  20  0.05", 0) == 0) {
      text += "   0  0.05  1.00  1.00  1.00  1.00\n";
      continue;
    }
    text += l + "\n";
    // The block goes directly after the phase's title line, which must match exactly. END is
    // appended with no separator, so the commands text has to finish with its own newline.
    if (l == "MnF2 magnetic") text += "COMMANDS\n" + commands + "END\n";
  }
  engine_test::write_file(code + ".pcr", text);
  // Overwriting is needed because one test calls this several times in the same folder; without
  // the option copy_file reports an error when the target exists.
  std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat", std::filesystem::copy_options::overwrite_existing);
  return run_main_program({code});
}

Lines domain_lines(const Lines& pcr) {
  Lines out;
  // The prefix test also accepts MAGDOMT, so both kinds of domain line are gathered, in file
  // order.
  for (const std::string& l : pcr)
    if (l.rfind("MAGDOM", 0) == 0) out.push_back(l);
  return out;
}

// Returns up to n lines starting at the first exact match of the given line. A missing start gives
// an empty list, which then fails the comparison with the expected block instead of reading past
// the end.
Lines from(const Lines& file, const std::string& first, size_t n) {
  const auto at = std::find(file.begin(), file.end(), first);
  if (at == file.end()) return {};
  // The count is capped at the lines left, so a file that ends early gives a shorter block and a
  // plain mismatch.
  return Lines(at, at + static_cast<long>(std::min<size_t>(n, static_cast<size_t>(file.end() - at))));
}

TEST(Magnetic_Domains_Run, DomainsReadListNormaliseAndWriteBack) {
  Scratch_Folder folder("mnf2_domains");
  // Only the last population read is recomputed, as 1 minus the others: 0.6 and 0.3 become 0.6 and
  // 0.4; 0.5 and 0.5 stay; with chiral partners 0.3, 0.2, 0.3, 0.1 end in 1 - 0.8 = 0.2. The
  // set-up block shows the values as read (0.3000 for domain 2 of the first case), while the
  // written lines and the summary show the normalised ones.
  const struct {
    const char* name;
    std::string commands;
    // Compared after the first run and again after the second, so these lines must be a fixed
    // point of normalisation.
    Lines written;
    Lines setup;  // from " => Magnetic Domains read for phase: 2"
    Lines section;  // from the summary's domain section
  } cases[] = {
      {"magnetic matrices",
       "MAGDOM  u,v,w,0 : 0.6 0.0\nMAGDOM  -v,u,w,0 : 0.3 0.0\n",
       {"MAGDOM  u,v,w,0 :   0.60000    0.00", "MAGDOM  -v,u,w,0 :   0.40000    0.00"},
       {" => Magnetic Domains read for phase: 2",
        "      Matrix of Magnetic Domain #: 1 -> Population:       0.6000  Code:      0.0000",
        "                       1   0   0", "                       0   1   0", "                       0   0   1",
        "      Matrix of Magnetic Domain #: 2 -> Population:       0.3000  Code:      0.0000",
        "                       0  -1   0", "                       1   0   0", "                       0   0   1"},
       {" ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ", "", "      Domain # 1 Pop:     0.60000     0.00000",
        "      Domain # 2 Pop:     0.40000     0.00000", " "}},
      {"operators with translations",
       "MAGDOMT x,y,z : 0.5 0.0\nMAGDOMT -x,-y,z+1/2 : 0.5 0.0\n",
       {"MAGDOMT x,y,z :   0.50000    0.00", "MAGDOMT -x,-y,z+1/2 :   0.50000    0.00"},
       {" => Magnetic Domains read for phase: 2",
        "      Matrix of Magnetic Domain #: 1 -> Population:       0.5000  Code:      0.0000",
        "                       1   0   0", "                       0   1   0", "                       0   0   1",
        "      Matrix of Magnetic Domain #: 2 -> Population:       0.5000  Code:      0.0000",
        "                      -1   0   0", "                       0  -1   0", "                       0   0   1"},
       {" ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ", "", "      Domain # 1 Pop:     0.50000     0.00000",
        "      Domain # 2 Pop:     0.50000     0.00000", " "}},
      {"chiral partners",
       "MAGDOM  u,v,w,1 : 0.3 0.2 0.0 0.0\nMAGDOM  -v,u,w,1 : 0.3 0.1 0.0 0.0\n",
       {"MAGDOM  u,v,w,1 :   0.30000   0.20000    0.00    0.00", "MAGDOM  -v,u,w,1 :   0.30000   0.20000    0.00    0.00"},
       {" => Magnetic Domains read for phase: 2", "    Chirality domains are included for this phase",
        "      Matrix of Magnetic Domain #: 1 -> Populations:       0.3000      0.2000  Codes:      0.0000      0.0000"},
       {" ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ", "", "      Domain # 1 Pop:     0.30000     0.00000",
        " Chir-Domain # 1 Pop:     0.20000     0.00000", "      Domain # 2 Pop:     0.30000     0.00000",
        " Chir-Domain # 2 Pop:     0.20000     0.00000", " "}},
  };
  for (const auto& c : cases) {
    const auto r = run_job("mnf2_d", c.commands);
    ASSERT_EQ(r.code, 0) << c.name << ": " << last_line(r);
    EXPECT_FALSE(std::filesystem::exists("mnf2_d.new")) << c.name;
    EXPECT_EQ(domain_lines(file_lines("mnf2_d.pcr")), c.written) << c.name;
    // The first expected line is also the search key, and the list's length sets how much is
    // compared; the chiral case therefore checks only the first three lines of its listing.
    EXPECT_EQ(from(file_lines("mnf2_d.out"), c.setup[0], c.setup.size()), c.setup) << c.name;
    EXPECT_EQ(from(file_lines("mnf2_d.sum"), c.section[0], c.section.size()), c.section) << c.name;
    // The rewritten file reads back to the same lines.
    EXPECT_EQ(run_main_program({"mnf2_d"}).code, 0) << c.name;
    EXPECT_EQ(domain_lines(file_lines("mnf2_d.pcr")), c.written) << c.name;
    // The next case uses the same job name, so a .new file left by the second run would fail its
    // check that none exists. Removing an absent file is not an error.
    std::filesystem::remove("mnf2_d.new");
  }
}

// Hkl 10 starts the file of the domains' contributions with its head; the first cycle fills it.
TEST(Magnetic_Domains_Run, DomainFileHeadWithHkl10Only) {
  Scratch_Folder folder("mnf2_domains_file");
  const std::string commands = "MAGDOM  u,v,w,1 : 0.3 0.2 0.0 0.0\nMAGDOM  -v,u,w,1 : 0.3 0.1 0.0 0.0\n";
  const std::string plain = "   0   0   1   0   0   0   1   0   0   0   0";
  // The run with 10 must produce the file and the run with 0 must not.
  for (const int hkl : {10, 0}) {
    std::string text;
    // The text is built here rather than through run_job because the flags line has to change as
    // well.
    for (const std::string& l : file_lines(Data_Dir + "mnf2_m_basis.pcr")) {
      if (l.rfind("  20  0.05", 0) == 0) {
        text += "   0  0.05  1.00  1.00  1.00  1.00\n";
        continue;
      }
      // Only the ninth number of the flags line becomes 10, and only where the whole line equals
      // the plain one; other lines pass through unchanged.
      text += (l == plain && hkl == 10 ? std::string("   0   0   1   0   0   0   1   0  10   0   0") : l) + "\n";
      if (l == "MnF2 magnetic") text += "COMMANDS\n" + commands + "END\n";
    }
    engine_test::write_file("mnf2_h.pcr", text);
    std::filesystem::copy_file(Data_Dir + "mnf2_m.dat", "mnf2_m.dat", std::filesystem::copy_options::overwrite_existing);
    // Clears the file made by the run with 10, which would otherwise make the absence check of the
    // run with 0 fail.
    std::filesystem::remove("mnf2_h_mdom.hkl");
    const auto r = run_main_program({"mnf2_h"});
    ASSERT_EQ(r.code, 0) << hkl << ": " << last_line(r);
    if (hkl != 10) {
      EXPECT_FALSE(std::filesystem::exists("mnf2_h_mdom.hkl"));
      continue;
    }
    const std::string rule = "  " + std::string(85, '=');
    // The populations here are those read, 0.1000 for the second chiral partner and not the
    // normalised 0.2. With zero cycles the expected text ends at the column titles, without
    // reflection rows.
    const Lines expected = {
        " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 2",
        " => Calculations displayed only for the first cycle", "  => Chirality domains are included for this phase",
        "      Matrix of Magnetic Domain #: 1 -> Populations:       0.3000      0.2000  Codes:      0.0000      0.0000",
        "                       1   0   0", "                       0   1   0", "                       0   0   1",
        "      Matrix of Magnetic Domain #: 2 -> Populations:       0.3000      0.1000  Codes:      0.0000      0.0000",
        "                       0  -1   0", "                       1   0   0", "                       0   0   1", "   ", rule,
        "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =", rule,
        std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2"};
    vxtest::ExpectSameLines(file_lines("mnf2_h_mdom.hkl"), expected, "mdom head");
  }
}

TEST(Magnetic_Domains_Run, LineWithoutColonStopsTheReading) {
  Scratch_Folder folder("mnf2_domains_bad");
  // The command is placed under the second phase's title, hence phase 2 in the expected message.
  const auto r = run_job("mnf2_e", "MAGDOM  u,v,w,0 0.6 0.0\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(engine_test::has_line(r.console, " =>  Error reading population of magnetic domains. Phase:   2"))
      << last_line(r);
}

}  // namespace
