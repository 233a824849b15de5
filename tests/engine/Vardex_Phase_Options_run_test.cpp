// Header values and output codes that ask for nothing of their own, and those whose files hold only a head, run
// the NaCl job to its end; each rewritten control file runs again. Values outside the defined ones stop the run in
// one line where the job meets them, and a refined value that no kernel derives meets the singular matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::Main_Result;
using engine_test::read_text;
using engine_test::replaced;
using engine_test::run_main_program;
using engine_test::Scratch_Folder;

const std::string Phase_Line = "   2   0   0   0   0   0   0       0.0000   0   0\n";
const std::string Output_Line = "   0   0   1   0   0   0   1   0   0   0   0\n";
const std::string Irf_Line = "   0   7   0   0   0\n";
const std::string Pattern_Flags = "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
// The line that ends the asymmetry group of the phase; the size and strain lines follow it.
const std::string Asymmetry_Codes = "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";

std::string with_second_line(const std::string& values) {
  return "   2   0   0   0   0   0   0       0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n" + values + "\n";
}

// The phase's propagation vector k = (0 0 1/2), after its pattern's lines.
std::string with_vector(const std::string& t) {
  return replaced(t, "!  2Th1/TOF1", "! Propagation vectors:\n   0.0000000   0.0000000   0.5000000          Propagation Vector  1\n"
                                     "    0.000000    0.000000    0.000000\n!  2Th1/TOF1");
}

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l == text) return true;
  return false;
}

// The lines of a listing that the structure factors decide: agreement factors and refined values.
std::vector<std::string> fit_summary(const std::string& code) {
  std::vector<std::string> v;
  for (const std::string& l : file_lines(code + ".out"))
    if (l.find("Chi2") != std::string::npos || l.find("R-factor") != std::string::npos ||
        l.find("R-Factors") != std::string::npos || l.find("Parameter number") != std::string::npos)
      v.push_back(l);
  return v;
}

// The NaCl job in Q (Uni 3) or in 1/d (Uni 4), its data beside it.
std::string q_job(const std::string& code) {
  fs::copy_file(Data_Dir + code + ".dat", code + ".dat", fs::copy_options::skip_existing);
  return read_text(Data_Dir + code + ".pcr");
}

// The MnO job on an energy-dispersive pattern (its crystal phase first, then its magnetic one), its data beside it.
const std::string Mno_Edx_Phase1 = "   0   7   1   0   0\n";
std::string mno_edx_job() {
  fs::copy_file(Data_Dir + "mno_edx.dat", "mno_edx.dat", fs::copy_options::skip_existing);
  return read_text(Data_Dir + "mno_edx0.pcr");
}

// The same with the pseudo-Voigt (Npr 5) for the crystal phase, its LorSiz 0.05 and the size model given.
std::string mno_edx_npr5(const std::string& size_model) {
  const std::string t = replaced(mno_edx_job(), Mno_Edx_Phase1, "   0   5   1   0   0\n");
  return replaced(t, "   0.000000   0.000000    0\n", "   0.000000   0.050000" + size_model);
}

// The value and standard deviation of a refined parameter in the listing, by the head of its line.
std::pair<double, double> refined(const std::string& out, const std::string& head) {
  std::pair<double, double> v{1.0, 0.0};
  for (const std::string& l : file_lines(out))
    if (l.rfind(head, 0) == 0) v = {std::stod(l.substr(head.size())), std::stod(l.substr(l.find("+/-") + 3))};
  return v;
}

struct Case {
  const char* name;
  std::function<std::string(std::string)> edit;
  std::function<void()> check;    // the files of the first run
  std::function<void()> prepare = {};  // files the job reads besides the data
  // The rewritten control file runs again.
  bool runs_again = true;
  // The same job without the option, from the NaCl text: where the option changes nothing, the fits are equal.
  std::function<std::string(std::string)> plain = {};
  // Intensity sets: the run of the rewritten control file reads as many reflections of each phase as the first.
  bool same_sets = false;
};

// The reflection count of each intensity set, phase by phase, as the listing gives it.
std::vector<std::string> set_counts() {
  std::vector<std::string> counts;
  for (const std::string& l : file_lines("opt.out"))
    if (l.find("-> Total Number of reflections:") != std::string::npos) counts.push_back(l);
  return counts;
}

// The data-file line of the rewritten control file.
std::string data_file_line() {
  const std::vector<std::string> pcr = file_lines("opt.pcr");
  for (size_t i = 0; i + 1 < pcr.size(); ++i)
    if (pcr[i] == "!File names of data(patterns) files") return pcr[i + 1];
  return std::string();
}

TEST(Phase_Options, FormerlyRefusedValuesRunToTheEnd) {
  const std::string nacl = read_text(Data_Dir + "nacl_n.pcr");
  const std::vector<Case> cases = {
      // Str -1 with Strain-Model 0: the twelve general strain parameters (cell spreads, here 0).
      {"Str -1",
       [](std::string t) {
         t = replaced(t, Phase_Line, "   2   0   0   0   0  -1   0       0.0000   0   0\n");
         const std::string zeros = "  0.0  0.0  0.0  0.0  0.0  0.0\n";
         return replaced(t, Asymmetry_Codes, Asymmetry_Codes + zeros + zeros + zeros + zeros);
       },
       [] {
         const std::vector<std::string> pcr = file_lines("opt.pcr");
         EXPECT_TRUE(has_line(pcr, "! 12 General strain parameters:"));
       }},
      {"Furth 2", [](std::string t) { return replaced(t, Phase_Line, "   2   0   0   0   0   0   2       0.0000   0   0\n"); },
       {}},
      {"Jvi 3", [](std::string t) { return replaced(t, Phase_Line, with_second_line("   3   0   0   0   0   0      0")); },
       {}},
      {"Jdi -3", [](std::string t) { return replaced(t, Phase_Line, with_second_line("   0  -3   0   0   0   0      0")); },
       [] { EXPECT_TRUE(fs::exists("opt1.atm")); }},
      {"Hel 3", [](std::string t) { return replaced(t, Phase_Line, with_second_line("   0   0   3   0   0   0      0")); },
       {}},
      {"N_Domains 2 on a powder phase",
       [](std::string t) { return replaced(t, Phase_Line, with_second_line("   0   0   0   0   0   0      2")); }, {}},
      // Fou 8: the Fourier file holds the phase head and no reflection line; the Fourier program's template.
      {"Fou 8", [](std::string t) { return replaced(t, Output_Line, "   0   0   1   0   0   0   1   0   0   8   0\n"); },
       [] {
         const std::vector<std::string> fou = file_lines("opt.fou");
         ASSERT_EQ(fou.size(), 1u);
         EXPECT_EQ(fou[0].substr(0, 16), " Phase no.:   1 ");
         EXPECT_TRUE(fs::exists("opt.inp"));
       }},
      // Prf outside the written layouts: an empty .prf.
      {"Prf -1", [](std::string t) { return replaced(t, Output_Line, "   0   0   1   0   0   0  -1   0   0   0   0\n"); },
       [] {
         ASSERT_TRUE(fs::exists("opt.prf"));
         EXPECT_EQ(fs::file_size("opt.prf"), 0u);
       }},
      {"Prf 8", [](std::string t) { return replaced(t, Output_Line, "   0   0   1   0   0   0   8   0   0   0   0\n"); },
       [] {
         ASSERT_TRUE(fs::exists("opt.prf"));
         EXPECT_EQ(fs::file_size("opt.prf"), 0u);
       }},
      // Ls2 -5: no scene file of the cycles, and no hook.
      {"Ls2 -5", [](std::string t) { return replaced(t, Output_Line, "   0   0   1   0  -5   0   1   0   0   0   0\n"); },
       {}},
      // A propagation vector of a crystal phase: its satellites take the nuclear kernel at h + k.
      {"Nvk 1 on Jbt 0",
       [](std::string t) {
         return with_vector(replaced(t, Phase_Line, "   2   0   0   0   0   0   0       0.0000   1   0\n"));
       },
       {}},
      // The same on a profile-matching phase, which refines neither its atoms nor a scale.
      {"Nvk 1 on Jbt 2",
       [](std::string t) {
         t = replaced(t, Phase_Line, "   2   0   0   2   0   0   0       0.0000   1   0\n");
         t = replaced(replaced(t, "    41.00", "     0.00"), "    51.00", "     0.00");
         t = replaced(replaced(t, "     61.000", "      0.000"), "   11    !Number", "    8    !Number");
         t = replaced(t, "     71.000     81.000     91.000      0.000    101.000",
                      "     41.000     51.000     61.000      0.000     71.000");
         return with_vector(replaced(t, "    111.000", "     81.000"));
       },
       {}},
      // The pattern's Npr is only the default of its phases: one outside the functions, with a phase that names its
      // own, draws no peak.
      {"Npr 14 of a pattern whose phase has its own",
       [](std::string t) { return replaced(t, Pattern_Flags, "   1  14   0   0   0   0   0   0   0   0   0   0   0   0\n"); },
       [] { EXPECT_TRUE(has_line(file_lines("opt.out"), " => The   14th default profile function was selected")); }},
      // Basis functions on a crystal structure: the counts line of the basis functions with its indicators, then the
      // operators alone (no moment takes a basis vector).
      {"Isy -2 on Jbt 0",
       [](std::string t) {
         t = replaced(t, Phase_Line, "   2   0   0   0  -2   0   0       0.0000   0   0\n");
         std::string block = "! Nsym   Cen  Laue Ireps N_Bas\n  24   2  14   0   0\n! Real(0)-Imaginary(1) indicator for Ci\n  0\n";
         for (const char* op : {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "z,x,y", "z,-x,-y", "-z,-x,y", "-z,x,-y",
                                "y,z,x", "-y,z,-x", "y,-z,-x", "-y,-z,x", "y,x,-z", "-y,-x,-z", "y,-x,z", "-y,x,z",
                                "x,z,-y", "-x,z,y", "-x,-z,-y", "x,-z,y", "z,y,-x", "z,-y,x", "-z,y,x", "-z,-y,-x"})
           block += std::string("SYMM ") + op + "\n";
         return replaced(t, "<--Space group symbol\n", "<--Space group symbol\n" + block);
       },
       [] {
         const std::vector<std::string> pcr = file_lines("opt.pcr");
         EXPECT_TRUE(has_line(pcr, "! Nsym   Cen  Laue Ireps N_Bas"));
         EXPECT_TRUE(has_line(pcr, "    24     2    14     0     0"));
         EXPECT_TRUE(has_line(pcr, "SYMM -z,-y,-x"));
       }},
      // Two phases annealed on the profile points of one .spr file (the NaCl and KCl job in place of the NaCl one).
      // Their sets are found under the phases' names, so the rewritten file names the pattern's data by the bare
      // code, by which each phase finds its own set again.
      {"Cry 3 of two phases on one .spr file",
       [](std::string) { return read_text(Data_Dir + "two_phase_spr.pcr"); },
       [] {
         EXPECT_TRUE(has_line(file_lines("opt.out"),
                              "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---"));
         EXPECT_EQ(set_counts().size(), 2u);
         EXPECT_EQ(data_file_line(), "opt");
       },
       [] {
         engine_test::write_file("opt1.int", read_text(Data_Dir + "sxtal/two_phase_nacl.int"));
         engine_test::write_file("opt2.int", read_text(Data_Dir + "sxtal/two_phase_kcl.int"));
         engine_test::write_file("opt.spr", read_text(Data_Dir + "two_phase.spr"));
       },
       true, {}, true},
      // The same for the one set of a single phase, refined from opt1.int.
      {"Cry 1 of one phase whose set is under its phase's name",
       [](std::string) { return read_text(Data_Dir + "mnf2_sx.pcr"); },
       [] {
         EXPECT_EQ(set_counts().size(), 1u);
         EXPECT_EQ(data_file_line(), "opt");
       },
       [] { engine_test::write_file("opt1.int", read_text(Data_Dir + "sxtal/mnf2_n.int")); }, true, {}, true},
      // The anglesite sulfate as a chain: O1 on two reference atoms, its second the first atom of the later N1 (on
      // two reference atoms itself), whose chi is refined.
      {"Jbt 4 with a reference atom in a later two-reference satellite",
       [](std::string) {
         std::string t = read_text(Data_Dir + "anglesite_rb_start.pcr");
         const size_t from = t.find("S3     O"), to = t.find("!-------> Profile");
         if (from == std::string::npos || to == std::string::npos) return std::string();
         t.replace(from, to - from,
                   "O1     O      0.19340  0.25000  0.54270  1.30000  0.50000  2.01000    0.000    0.000  0\n"
                   "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                   "     1.47887   83.745   20.127  0.00000  0.00000  0.00000    0.000    3.05000     1     0\n"
                   "         0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                   "N1     O      0.08110  0.02720  0.80860  1.20000  1.00000  2.01000    0.000    0.000  0\n"
                   "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                   "     1.48994   76.415  -90.286  0.00000  0.00000  0.00000    0.000    2.01000     1     0\n"
                   "         0.00     0.00     0.00     0.00     0.00     0.00    71.00\n");
         t = replaced(t, "    6    !Number of refined parameters", "    7    !Number of refined parameters");
         return replaced(t, "  30  0.01  1.00  1.00", "   3  0.01  1.00  1.00");
       },
       {},
       [] {
         engine_test::write_file("opt.dat",
                                 read_text(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat"));
       }},
      // The same chain turned into a circle: N1 hangs from O1, whose second reference atom is N1 itself. O1 takes
      // N1's place as the table holds it, and N1's refined chi is derived with that place held.
      {"Jbt 4 with a two-reference satellite whose second reference hangs from it",
       [](std::string) {
         std::string t = read_text(Data_Dir + "anglesite_rb_start.pcr");
         const size_t from = t.find("S3     O"), to = t.find("!-------> Profile");
         if (from == std::string::npos || to == std::string::npos) return std::string();
         t.replace(from, to - from,
                   "O1     O      0.19340  0.25000  0.54270  1.30000  0.50000  2.01000    0.000    0.000  0\n"
                   "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                   "     1.47887   83.745   20.127  0.00000  0.00000  0.00000    0.000    3.05000     1     0\n"
                   "         0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                   "N1     O      0.08110  0.02720  0.80860  1.20000  1.00000  2.02000    0.000    0.000  0\n"
                   "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                   "     1.48994   76.415  -90.286  0.00000  0.00000  0.00000    0.000    4.01000     1     0\n"
                   "         0.00     0.00     0.00     0.00     0.00     0.00    71.00\n");
         t = replaced(t, "    6    !Number of refined parameters", "    7    !Number of refined parameters");
         return replaced(t, "  30  0.01  1.00  1.00", "   3  0.01  1.00  1.00");
       },
       {},
       [] {
         engine_test::write_file("opt.dat",
                                 read_text(std::string(VX_TEST_DATA_DIR) + "/../../bench/data/pbso4_bench.dat"));
       }},
      // A type-1 correction function of neither defined kind corrects nothing.
      {"Cor 2 with a function of kind 3",
       [](std::string t) { return replaced(t, Pattern_Flags, "   1   7   0   0   0   0   0   0   0   0   0   2   0   0\n"); },
       {}, [] { engine_test::write_file("opt.cor", "A function of a third kind\n1 3 3\n1.5 2.0 3.0\n"); }},
      // Magnetic domains of a crystal structure: read, listed and written back, and they turn nothing.
      {"MAGDOM on Jbt 0",
       [](std::string t) {
         return replaced(t, "NaCl\n!\n!Nat", "NaCl\nCOMMANDS\nMAGDOM u,v,w : 0.6 0.0\nMAGDOM -u,v,-w : 0.4 0.0\nEND\n!\n!Nat");
       },
       [] {
         const std::vector<std::string> pcr = file_lines("opt.pcr");
         EXPECT_TRUE(has_line(pcr, "MAGDOM u,v,w :   0.60000    0.00"));
         EXPECT_TRUE(has_line(pcr, "MAGDOM -u,v,-w :   0.40000    0.00"));
       },
       {}, true, [](std::string t) { return t; }},
      // Strain, size and shift models in Q and in 1/d: their unit constants are 0 there, and the fit is the one
      // without them. Isotropic strain (Strain-Model 1, Str1 0.1), an axial shift (ModS 1, Shift1 0.1) and a platelet
      // size model (Size-Model 1), whose one parameter, LorSiz, these units do not take.
      {"Strain, size and shift models in Q",
       [](std::string) {
         std::string t = replaced(q_job("nacl_q"), Phase_Line, with_second_line("   0   0   0   1   0   0      0"));
         t = replaced(t, "0.00000   0.00000   0.00000       0\n     61.000", "0.10000   0.00000   0.00000       1\n     61.000");
         t = replaced(t, "0.000000   0.000000    0\n     71.000", "0.000000   0.000000    1\n     71.000");
         return replaced(t, Asymmetry_Codes,
                         Asymmetry_Codes + "!  Shift1 Shift2 Shift3 ModS\n   0.100000   0.000000   0.000000    1\n"
                                           "      0.000      0.000      0.000\n   0.0 0.0 1.0\n   0.0 0.0 1.0\n   0.0 0.0\n");
       },
       {}, {}, true, [](std::string) { return q_job("nacl_q"); }},
      // A special reflection of an energy-dispersive pattern is flagged, and its corrections (here a width and a
      // shift) are not used: the fit is the one without it.
      {"Special reflections on an energy pattern",
       [](std::string) {
         const std::string t = replaced(mno_edx_job(), Mno_Edx_Phase1, "   0   7   1   1   0\n");
         const std::string phase2 = "!-------------------------------------------------------------------------------\n"
                                    "!  Data for PHASE number:   2";
         return replaced(t, phase2,
                         "! Special reflections:\n!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      "
                         "Shift    Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code\n"
                         "   1   1   1    0   0.10000E-02       0.000     0.00000       0.000     0.50000       0.000"
                         "     0.00000       0.000     0.00000       0.000\n" +
                             phase2);
       },
       [] { EXPECT_TRUE(has_line(file_lines("opt.pcr"), "! Special reflections: ")); }, {}, true,
       [](std::string) { return mno_edx_job(); }},
      // A size model of an energy-dispersive pattern with a profile other than 7 widens the generation window only:
      // the size of the h00 reflections (Size-Model 4, LorSiz 0.05), which the same job with Npr 7 fits otherwise.
      {"Size model with Npr 5 on an energy pattern",
       [](std::string) { return mno_edx_npr5("    4\n"); }, {}, {}, true,
       [](std::string) { return mno_edx_npr5("    0\n"); }},
      // The MnF2 phase of modes taken to basis functions (Isy -2, its magnetic group's operators), Mn with a moment
      // and beta lines (N_t 3): its beta12 has one meaning, the nuclear kernel's, and comes back from 0.05.
      {"Refined beta12 of an atom with a moment in a phase given by basis functions",
       [](std::string) {
         std::string t = read_text(Data_Dir + "mnf2_tof_modes.pcr");
         const std::string mn = "Mn     MMN2     1   0   0.00000   0.00000   0.00000   0.30000   0.12500   1   0\n";
         const std::string codes = "                 0.00      0.00      0.00      0.00      0.00\n";
         const std::string moment =
             "                 0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
             "                 0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
         t = replaced(t, mn + codes + moment,
                      replaced(mn, "   1   0\n", "   3   0\n") + codes + moment +
                          "   0.000000  0.000000  0.000000  0.050000  0.000000  0.000000\n"
                          "       0.00      0.00      0.00     61.00      0.00      0.00\n");
         t = replaced(t, "   2   0   0  -6   2   0   2", "   2   0   0  -6  -2   0   2");
         return replaced(t, "    5    !Number", "    6    !Number");
       },
       [] {
         const auto [value, sigma] = refined("opt.out", "      ->  Parameter number    6 : bet12_Mn_ph1  ");
         EXPECT_GT(sigma, 0.0);
         EXPECT_LT(std::fabs(value), sigma);
         EXPECT_LT(std::fabs(value), 0.01);
       },
       [] { fs::copy_file(Data_Dir + "mnf2_tof.dat", "mnf2_tof.dat"); }},
      // The quartic strain of the cubic class (Str 1) in 1/d.
      {"Str 1 in 1/d",
       [](std::string) {
         const std::string t = replaced(q_job("nacl_s"), Phase_Line, "   2   0   0   0   0   1   0       0.0000   0   0\n");
         const std::string zeros = "  0.0  0.0  0.0  0.0  0.0  0.0\n";
         return replaced(t, Asymmetry_Codes, Asymmetry_Codes + "  0.1  0.0  0.0  0.0  0.0  0.0\n" + zeros + zeros + zeros +
                                                 "   0.0 0.0\n");
       },
       {}, {}, true, [](std::string) { return q_job("nacl_s"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder folder("phase_options");
    [&] {
      const std::string text = c.edit(nacl);
      ASSERT_NE(text, nacl);
      engine_test::write_file("opt.pcr", text);
      fs::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
      if (c.prepare) c.prepare();
      const Main_Result r = run_main_program({"opt"});
      ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
      ASSERT_FALSE(r.console.empty());
      EXPECT_EQ(r.console.back(), " => END");
      const std::vector<std::string> out = file_lines("opt.out");
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back().substr(0, 21), " => Run finished at: ");
      if (c.check) c.check();
      const std::vector<std::string> counts = set_counts();
      if (c.plain) {
        engine_test::write_file("plain.pcr", c.plain(nacl));
        if (fs::exists("opt.dat")) fs::copy_file("opt.dat", "plain.dat");
        ASSERT_EQ(run_main_program({"plain"}).code, 0);
        const std::vector<std::string> plain = fit_summary("plain");
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(fit_summary("opt"), plain);
      }
      if (!c.runs_again) return;
      const Main_Result again = run_main_program({"opt"});
      EXPECT_EQ(again.code, 0) << engine_test::join_lines(again.console);
      if (c.same_sets) {
        EXPECT_EQ(set_counts(), counts);
      }
    }();
  }
}

// Basis functions on phase kinds whose kernels take no basis vector: the user's cone (Jbt 5, its basis line read
// and left), the rigid body of anglesite (Jbt 4, the operators of P n m a) and the phase of modes (Jbt -6, given by its magnetic group, whose operators no block gives) run as with
// their own symmetry: the same agreement to the digit.
TEST(Phase_Options, BasisFunctionsOnKindsWithoutABasisKernelChangeNothing) {
  const struct {
    const char* control;
    const char* data;
    std::pair<std::string, std::string> edits[2];
    // The same operators as texts (Isy -1), where the file gives its group by its symbol: summed in the same order.
    std::pair<std::string, std::string> plain_edits[2] = {};
  } cases[] = {
      {"cone_m.pcr", "cone_m.dat",
       {{"   1   0   0   5   0   0   0       0.0000  -1   0", "   1   0   0   5  -2   0   0       0.0000  -1   0"},
        {"<--Space group symbol for hkl generation\n",
         "<--Space group symbol for hkl generation\n! Nsym   Cen  Laue Ireps N_Bas\n  1   2   1   1   1\n"
         "! Real(0)-Imaginary(1) indicator for Ci\n  0\nSYMM x,y,z\nBASR  0 0 1\n"}}},
      {"anglesite_rb.pcr", "../../../bench/data/pbso4_bench.dat",
       {{"   5   0   0 0.0 0.0 1.0   4   0   0   0   0    1213.0000   0   7   0",
         "   5   0   0 0.0 0.0 1.0   4   0  -2   0   0    1213.0000   0   7   0"},
        {"<--Space group symbol\n",
         "<--Space group symbol\n! Nsym   Cen  Laue Ireps N_Bas\n   4   2   3   0   0\n"
         "! Real(0)-Imaginary(1) indicator for Ci\n  0\nSYMM x,y,z\nSYMM -x+1/2,-y,z+1/2\nSYMM -x,y+1/2,-z\n"
         "SYMM x+1/2,-y+1/2,-z+1/2\n"}},
       {{"   5   0   0 0.0 0.0 1.0   4   0   0   0   0    1213.0000   0   7   0",
         "   5   0   0 0.0 0.0 1.0   4   0  -1   0   0    1213.0000   0   7   0"},
        {"<--Space group symbol\n",
         "<--Space group symbol\n!Nsym Cen Laue MagMat\n   4   2   3   0\nSYMM x,y,z\nSYMM -x+1/2,-y,z+1/2\n"
         "SYMM -x,y+1/2,-z\nSYMM x+1/2,-y+1/2,-z+1/2\n"}}},
      {"modes/mnf2_modes.pcr", "mnf2_m.dat",
       {{"   2   0   0  -6   2   0   2       0.0000   0   0", "   2   0   0  -6  -2   0   2       0.0000   0   0"},
        {"MnF2\n!\n!Nat", "MnF2\n!\n!Nat"}}},
  };
  const auto chi2 = [](const std::string& code) {
    std::string v;
    for (const std::string& l : file_lines(code + ".out"))
      if (l.rfind(" => Conventional Rietveld Rp,Rwp,Re and Chi2:", 0) == 0) v = l;
    return v;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    Scratch_Folder folder("basis_elsewhere");
    // The multi-pattern files name their data, the single-pattern ones take the job's code.
    const std::string data = fs::path(c.data).filename().string();
    for (const std::string& to : {data, std::string("plain.dat"), std::string("basis.dat")})
      fs::copy_file(Data_Dir + c.data, to);
    std::string plain = read_text(Data_Dir + c.control);
    std::string text = plain;
    for (const auto& [from, to] : c.plain_edits)
      if (!from.empty()) plain = replaced(plain, from, to);
    for (const auto& [from, to] : c.edits) text = replaced(text, from, to);
    engine_test::write_file("plain.pcr", plain);
    engine_test::write_file("basis.pcr", text);
    ASSERT_EQ(run_main_program({"plain"}).code, 0);
    const Main_Result r = run_main_program({"basis"});
    ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
    EXPECT_EQ(r.console.back(), " => END");
    EXPECT_FALSE(fs::exists("basis.new"));
    EXPECT_FALSE(chi2("plain").empty());
    EXPECT_EQ(chi2("basis"), chi2("plain"));
  }
}

// Irf -1 leaves out the main reflections: a nuclear phase beside a magnetic one then gives none, and the job runs
// on the magnetic satellites; alone, it leaves the pattern without reflections, which stops the run in one line.
TEST(Phase_Options, SatellitesOnlyOnAPhaseWithoutVectors) {
  Scratch_Folder folder("irf_minus_one");
  fs::copy_file(Data_Dir + "satellite_m.dat", "satellite_m.dat");
  // The moment is held: with the scale it would be the only free measure of the satellites.
  std::string text = replaced(read_text(Data_Dir + "satellite_m.pcr"), Irf_Line, "  -1   7   0   0   0\n");
  text = replaced(text, "    0.00     0.00     0.00     0.00     0.00    31.00     0.00     0.00",
                  "    0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  text = replaced(replaced(text, "    21.00      41.00", "    21.00      31.00"), "    4    !Number", "    3    !Number");
  engine_test::write_file("sat.pcr", text);
  const Main_Result r = run_main_program({"sat"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  EXPECT_EQ(r.console.back(), " => END");
  EXPECT_EQ(run_main_program({"sat"}).code, 0);

  fs::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  const std::string alone = replaced(read_text(Data_Dir + "nacl_n.pcr"), Irf_Line, "  -1   7   0   0   0\n");
  engine_test::write_file("alone.pcr", alone);
  const Main_Result s = run_main_program({"alone"});
  EXPECT_EQ(s.code, 1);
  ASSERT_FALSE(s.console.empty());
  EXPECT_EQ(s.console.back(), " =>  NO REFLECTIONS FOUND -> Check your input data");
  EXPECT_EQ(read_text("alone.pcr"), alone);
}

// A profile number outside 0 to 13 that a phase's peaks take (its own, or the pattern's as its default) stops the run
// through the fatal stop, the control file untouched.
TEST(Phase_Options, ProfileNumberOutsideTheFunctionsStopsTheRun) {
  const std::string nacl = read_text(Data_Dir + "nacl_n.pcr");
  const std::pair<std::string, std::string> cases[] = {
      {Pattern_Flags + "!File", "   1  14   0   0   0   0   0   0   0   0   0   0   0   0\n!File"},
      {Irf_Line, "   0  -1   0   0   0\n"},
  };
  const std::string default_npr = "   0   0   0   0   0\n";
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(to);
    Scratch_Folder folder("npr_outside");
    std::string text = replaced(nacl, from, to);
    // The pattern's value reaches the phase only through a phase Npr of 0.
    if (from != Irf_Line) text = replaced(text, Irf_Line, default_npr);
    engine_test::write_file("opt.pcr", text);
    fs::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
    const Main_Result r = run_main_program({"opt"});
    EXPECT_EQ(r.code, 1);
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), " =>  Illegal profile function request");
    EXPECT_EQ(read_text("opt.pcr"), text);
  }
}

// A scattering variable of no kind (Uni 5) reads the pattern as 2theta and generates no reflection (every limit 0):
// the first cycle finds none and stops in one line; nothing of the listing is a number that is not one.
TEST(Phase_Options, ScatteringVariableOfNoKindGeneratesNoReflection) {
  Scratch_Folder folder("uni_other");
  const std::string text =
      replaced(read_text(Data_Dir + "nacl_n.pcr"), Pattern_Flags, "   1   7   0   0   0   0   0   0   0   0   5   0   0   0\n");
  engine_test::write_file("opt.pcr", text);
  fs::copy_file(Data_Dir + "nacl_n.dat", "nacl_n.dat");
  const Main_Result r = run_main_program({"opt"});
  EXPECT_EQ(r.code, 1);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), " =>  NO REFLECTIONS FOUND -> Check your input data");
  const std::vector<std::string> out = file_lines("opt.out");
  EXPECT_TRUE(has_line(out, " => The number of reflections generated is:      0"));
  for (const std::string& l : out) {
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    EXPECT_EQ(l.find("Infinity"), std::string::npos) << l;
  }
  EXPECT_EQ(read_text("opt.pcr"), text);
}

// The betas of an atom of a purely magnetic phase (N_t 1) have no derivative: refined, the normal matrix is singular
// there and the run is given up naming the parameter, the control file untouched.
TEST(Phase_Options, RefinedBetaThatNoKernelDerivesMeetsTheSingularMatrix) {
  Scratch_Folder folder("beta_singular");
  fs::copy_file(Data_Dir + "satellite_m.dat", "satellite_m.dat");
  std::string text = read_text(Data_Dir + "satellite_m.pcr");
  text = replaced(text, "    0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n    0.00     0.00     0.00     0.00",
                  "    0.00000  0.00000  0.00000  0.00100  0.00000  0.00000  0.00000\n    0.00     0.00     0.00    51.00");
  text = replaced(text, "    4    !Number", "    5    !Number");
  engine_test::write_file("sat.pcr", text);
  const Main_Result r = run_main_program({"sat"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(has_line(r.console, "  ==> Singular matrix!!, problem with bet11_Fe_ph2 no.:       5"))
      << engine_test::join_lines(r.console);
  EXPECT_TRUE(has_line(file_lines("sat.out"), " ==> Singular matrix!!, problem with parameter no.:    5 ->bet11_Fe_ph2"));
  EXPECT_EQ(read_text("sat.pcr"), text);
}

// The betas of an atom with a moment and beta lines (N_t 3) of a phase given by symmetry modes take the nuclear
// kernel's derivatives (N_t above 1): from 0.05, beta11 = beta22 of Mn comes back to the isotropic atom the pattern
// was made from (tools/engine_fixtures/make_bank_satellite_patterns.py), within its standard deviation.
TEST(Phase_Options, BetasOfAnAtomWithMomentAndBetaLinesRefineBack) {
  Scratch_Folder folder("modes_betas");
  fs::copy_file(Data_Dir + "mnf2_tof.dat", "mnf2_tof.dat");
  std::string text = read_text(Data_Dir + "mnf2_tof_modes.pcr");
  const std::string mn = "Mn     MMN2     1   0   0.00000   0.00000   0.00000   0.30000   0.12500   1   0\n";
  const std::string moment = "                 0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
                             "                 0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
  const std::string codes = "                 0.00      0.00      0.00      0.00      0.00\n";
  text = replaced(text, mn + codes + moment,
                  replaced(mn, "   1   0\n", "   3   0\n") + codes + moment +
                      "   0.050000  0.050000  0.003000  0.000000  0.000000  0.000000\n"
                      "      61.00     61.00      0.00      0.00      0.00      0.00\n");
  text = replaced(text, "    5    !Number", "    6    !Number");
  engine_test::write_file("modes.pcr", text);
  const Main_Result r = run_main_program({"modes"});
  ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
  EXPECT_EQ(r.console.back(), " => END");
  const std::string head = "      ->  Parameter number    6 : bet11_Mn_ph1  ";
  double value = 1.0, sigma = 0.0;
  for (const std::string& l : file_lines("modes.out"))
    if (l.rfind(head, 0) == 0) {
      value = std::stod(l.substr(head.size()));
      sigma = std::stod(l.substr(l.find("+/-") + 3));
    }
  EXPECT_GT(sigma, 0.0);
  EXPECT_LT(std::fabs(value), sigma);
  EXPECT_LT(std::fabs(value), 0.01);
}

}  // namespace
