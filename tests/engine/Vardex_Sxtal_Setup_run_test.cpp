// The set-up of a single-crystal job (Cry 1, anglesite F2 of the committed fixture): it reads the set, reports the
// phase as observations of integrated intensities with its scale block and code words, checks the parameter numbers
// and corrects a starting scale that is far off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "support/listing_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using Lines = std::vector<std::string>;

// The anglesite job with its atom codes numbered from 2 on, so that every refined number has a quantity.
std::string anglesite_job() {
  std::string text = engine_test::read_text(Data_Dir + "anglesite_sx.pcr");
  const std::vector<std::pair<std::string, std::string>> codes = {
      {"   33    !Number", "   17    !Number"},
      {"141.00     0.00   151.00   161.00", " 21.00     0.00    31.00    41.00"},
      {"201.00     0.00   211.00   221.00", " 51.00     0.00    61.00    71.00"},
      {"231.00     0.00   241.00   251.00", " 81.00     0.00    91.00   101.00"},
      {"261.00     0.00   271.00   281.00", "111.00     0.00   121.00   131.00"},
      {"291.00   301.00   311.00   321.00", "141.00   151.00   161.00   171.00"}};
  for (const auto& [from, to] : codes) text = engine_test::replaced(text, from, to);
  return text;
}

Lines from(const Lines& file, const std::string& first, size_t n) {
  for (size_t i = 0; i < file.size(); ++i)
    if (file[i] == first) return Lines(file.begin() + static_cast<long>(i), file.begin() + static_cast<long>(std::min(file.size(), i + n)));
  return {};
}

// The first cycle's scale factor and its listed shift, the whole change since the job's value.
std::pair<float, float> first_cycle_scale(const Lines& out) {
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == " => Scale factors ( 1: 6): ") {
      std::istringstream in(out[i + 1]);
      float value = 0.0f, shift = 0.0f;
      if (in >> value >> shift) return {value, shift};
    }
  return {-1.0f, 0.0f};
}

// The Chi2 of the first cycle's calculation, made with the scale the cycle started from.
float first_cycle_chi2(const Lines& out) {
  const std::string mark = " => Global user-weigthed Chi2 (Bragg contrib.):";
  for (const std::string& l : out)
    if (l.rfind(mark, 0) == 0) return std::stof(l.substr(mark.size()));
  return -1.0f;
}

TEST(Sxtal_Setup_Run, AnglesiteSetupReportsTheSet) {
  engine_test::Scratch_Folder folder("sxtal_setup");
  engine_test::write_file("sx.pcr", anglesite_job());
  std::filesystem::copy_file(Data_Dir + "sxtal/anglesite_mo.int", "sx.int", std::filesystem::copy_options::overwrite_existing);
  const auto r = engine_test::run_main_program({"sx"});
  EXPECT_EQ(r.code, 0);
  for (const std::string& l : r.console) EXPECT_EQ(l.find("Not available"), std::string::npos) << l;
  EXPECT_TRUE(engine_test::has_line(r.console, " => End of preliminary calculations !"));
  const Lines out = file_lines("sx.out");
  // No profile description of the pattern in a single-crystal run.
  for (const std::string& l : out) EXPECT_EQ(l.find("Asymmetry correction"), std::string::npos) << l;
  EXPECT_TRUE(engine_test::has_line(out, " => Integrated intensities or Flipping Ratios as observations for phase: 1"));
  // The names of a single-crystal run carry no phase tag.
  bool named = false;
  for (const std::string& l : out) named = named || l.find("Parameter number    2   -> Symbolic Name:                 X_Pb ") != std::string::npos;
  EXPECT_TRUE(named);
  const Lines block = from(out, " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1", 16);
  const Lines expected = {
      " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1", "",
      " => Scale factors ( 1: 6) :    1.00000       0.00000       0.00000       0.00000       0.00000       0.00000    ",
      "",
      " => Extinction  parameters:         0.0000        0.0000        0.0000        0.0000        0.0000        0.0000        0.0000",
      " => Direct cell parameters:         8.4800        5.4000        6.9600       90.0000       90.0000       90.0000",
      " => Lambda/2    parameters:         0.0000", "", "",
      " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1", "",
      " => Scale factors ( 1: 6):   11.000   0.000   0.000   0.000   0.000   0.000", "",
      " => Extinction parameters:    0.000   0.000   0.000   0.000   0.000   0.000   0.000", ""};
  vxtest::ExpectSameLines(Lines(block.begin(), block.begin() + static_cast<long>(std::min(block.size(), expected.size()))),
                          expected, "scale block and code words");
}

// A starting scale off by more than half is replaced by the observed-to-calculated ratio before the cycles; one off
// by less is left to them. Either way the first cycle lists the whole change from the job's value as its shift.
TEST(Sxtal_Setup_Run, StartingScaleIsCorrectedWhenFarOff) {
  struct Case {
    const char* start;
    float job_value;
    float chi2_low, chi2_high;  // of the first calculation: at the true scale, or at 1.3 times it
  };
  const Case cases[] = {{"  3.0000", 3.0f, 0.0f, 10.0f}, {"  1.3000", 1.3f, 100.0f, 1.0e4f}};
  for (const Case& c : cases) {
    engine_test::Scratch_Folder folder("sxtal_start_scale");
    std::string job = engine_test::replaced(anglesite_job(), "  1.0000 0.0 0.0 0.0 0.0 0.0  0",
                                            std::string(c.start) + " 0.0 0.0 0.0 0.0 0.0  0");
    job = engine_test::replaced(job, "  10  0.10  1.00", "   1  0.10  1.00");
    engine_test::write_file("sx.pcr", job);
    std::filesystem::copy_file(Data_Dir + "sxtal/anglesite_mo.int", "sx.int",
                               std::filesystem::copy_options::overwrite_existing);
    const auto r = engine_test::run_main_program({"sx"});
    EXPECT_EQ(r.code, 0) << c.start;
    const Lines out = file_lines("sx.out");
    const auto [value, shift] = first_cycle_scale(out);
    EXPECT_NEAR(value, 1.0f, 0.05f) << c.start;
    EXPECT_NEAR(value - shift, c.job_value, 1.0e-5f) << c.start;
    const float chi2 = first_cycle_chi2(out);
    EXPECT_GE(chi2, c.chi2_low) << c.start;
    EXPECT_LE(chi2, c.chi2_high) << c.start;
  }
}

}  // namespace

namespace {

const std::string Phase_Line = "   5   0   0 0.0 0.0 1.0   0   4   0   0   0    1213.0000   0   0   0\n";
const std::string Clusters_Line = " => Clusters of overlapped reflections is output for phase: 1";
const std::string Observations_Line = " => Integrated intensities or Flipping Ratios as observations for phase: 1";
const std::string Partial_Line = "    Partial Structure Factors, Fp=A+iB, read from file";

// The anglesite job of one cycle with its phase line replaced.
std::string one_cycle_job(const std::string& phase_line) {
  std::string text = engine_test::read_text(Data_Dir + "anglesite_sx_from_offsets.pcr");
  text = engine_test::replaced(text, "  30  0.01", "   1  0.01");
  return engine_test::replaced(text, Phase_Line, phase_line);
}

// The phase's output option and its observation source, as the set-up of a whole run reports them in both files:
// the clusters line only with the further-options line, and with Irf -4 the partial structure factors too (their
// zeros in the set leave the refinement that of Irf 4, and the rewritten file keeps the -4).
TEST(Sxtal_Setup_Run, OptionAndObservationLinesInARun) {
  const struct {
    const char* name;
    std::string phase_line;
    bool clusters, partial;
  } cases[] = {
      {"Jvi -11", "   5   0   0 0.0 0.0 1.0   0   4   0   0   0    1213.0000   0   0   1\n"
                  "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                  " -11   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0\n",
       true, false},
      {"More 0", Phase_Line, false, false},
      {"Irf -4", "   5   0   0 0.0 0.0 1.0   0  -4   0   0   0    1213.0000   0   0   0\n", false, true},
  };
  Lines reference;
  for (const auto& c : cases) {
    engine_test::Scratch_Folder folder("sxtal_setup_lines");
    engine_test::write_file("sx.pcr", one_cycle_job(c.phase_line));
    std::filesystem::copy_file(Data_Dir + "sxtal/anglesite_mo.int", "sx.int");
    const auto r = engine_test::run_main_program({"sx"});
    ASSERT_EQ(r.code, 0) << c.name << ": " << (r.console.empty() ? std::string() : r.console.back());
    for (const char* file : {"sx.out", "sx.sum"}) {
      const Lines f = file_lines(file);
      EXPECT_EQ(engine_test::has_line(f, Clusters_Line), c.clusters) << c.name << " " << file;
      EXPECT_TRUE(engine_test::has_line(f, Observations_Line)) << c.name << " " << file;
      const auto at = std::find(f.begin(), f.end(), Observations_Line);
      EXPECT_EQ(at != f.end() && at + 1 != f.end() && *(at + 1) == Partial_Line, c.partial) << c.name << " " << file;
    }
    Lines values;
    for (const std::string& l : file_lines("sx.out"))
      if (l.find("->  Parameter number") != std::string::npos && l.find(" : ") != std::string::npos) values.push_back(l);
    EXPECT_EQ(values.size(), 17u) << c.name;
    if (reference.empty()) reference = values;
    EXPECT_EQ(values, reference) << c.name;
    if (c.partial) {
      const Lines pcr = file_lines("sx.pcr");
      const auto head = std::find(pcr.begin(), pcr.end(), "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1");
      ASSERT_NE(head, pcr.end());
      EXPECT_EQ((head + 1)->substr(0, 4), "  -4") << *(head + 1);
    }
  }
}

// A profile-matching phase asking for its clusters (Jvi -11) writes them to its _cltr.int file at the end.
TEST(Sxtal_Setup_Run, ProfileMatchingPhaseWritesItsClusters) {
  engine_test::Scratch_Folder folder("sxtal_setup_clusters");
  std::string text = engine_test::read_text(Data_Dir + "nacl_n_match.pcr");
  text = engine_test::replaced(text, "   0   0   0   2   0   0   0       0.0000   0   0\n",
                               "   0   0   0   2   0   0   0       0.0000   0   1\n"
                               "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n -11   0   0   0   0   0      0\n");
  engine_test::write_file("pm.pcr", text);
  std::filesystem::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  const auto r = engine_test::run_main_program({"pm"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_TRUE(engine_test::has_line(file_lines("pm.out"), Clusters_Line));
  ASSERT_TRUE(std::filesystem::exists("pm1_cltr.int"));
  const Lines cl = file_lines("pm1_cltr.int");
  ASSERT_GT(cl.size(), 4u);
  EXPECT_NE(cl[0].find("Overlapped reflections re-grouped  -> Obs = |F|"), std::string::npos) << cl[0];
  // Its first cluster is NaCl's (1 1 1).
  EXPECT_EQ(cl[3].substr(0, 12), "   1   1   1");
}

}  // namespace

namespace {

// The magnetic phase with two domains and their chiral partners (populations 0.3, 0.3 and 0.2, 0.1) on the MnF2
// single-crystal set, two cycles: Hkl 10 writes the file's head and one line per reflection of the first cycle
// only, whose F2mag is the population-weighted sum of its domains' and chiral partners' values; Hkl 0 no file.
TEST(Sxtal_Setup_Run, DomainContributionsOfTheFirstCycle) {
  for (const int hkl : {10, 0}) {
    engine_test::Scratch_Folder folder("sxtal_setup_mdom");
    std::string text = engine_test::read_text(Data_Dir + "mnf2_sx_magdom.pcr");
    if (hkl == 0)
      text = engine_test::replaced(text, "   0   0   1   0   1   0   0   0   0   0   0   0   0  10   0   0   0",
                                   "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0");
    engine_test::write_file("md.pcr", text);
    std::filesystem::copy_file(Data_Dir + "sxtal/mnf2_n.int", "md.int");
    const auto r = engine_test::run_main_program({"md"});
    ASSERT_EQ(r.code, 0) << hkl << ": " << (r.console.empty() ? std::string() : r.console.back());
    if (hkl != 10) {
      EXPECT_FALSE(std::filesystem::exists("md_mdom.hkl"));
      continue;
    }
    const Lines f = file_lines("md_mdom.hkl");
    ASSERT_EQ(f.size(), 16u + 58u);
    EXPECT_EQ(f[0], " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1");
    EXPECT_EQ(f[1], " => Calculations displayed only for the first cycle");
    EXPECT_EQ(f[15], std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2");
    const double p[] = {0.3, 0.3}, q[] = {0.2, 0.1};
    int magnetic = 0;
    for (size_t i = 16; i < f.size(); ++i) {
      const std::string& l = f[i];
      // (3F7.2, then F10.4 each): h k l, F2mag, D 1, D 2, Ch 1, Ch 2.
      ASSERT_EQ(l.size(), 21u + 5u * 10u) << l;
      std::vector<double> v;
      for (size_t at = 0; at < 21; at += 7) v.push_back(std::stod(l.substr(at, 7)));
      for (size_t at = 21; at < l.size(); at += 10) v.push_back(std::stod(l.substr(at, 10)));
      const double sum = p[0] * v[4] + p[1] * v[5] + q[0] * v[6] + q[1] * v[7];
      EXPECT_NEAR(v[3], sum, 1.5e-4) << l;
      if (v[3] > 0.01) ++magnetic;
    }
    // MnF2's magnetic reflections (h + k + l odd) carry a value: (1 0 0) among them.
    EXPECT_GT(magnetic, 10);
    EXPECT_EQ(f[17].substr(0, 21), "   1.00   0.00   0.00");
  }
}

}  // namespace
