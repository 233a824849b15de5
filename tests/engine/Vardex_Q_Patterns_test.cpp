// The NaCl neutron pattern taken to Q and to 1/d (tools/engine_fixtures/make_nacl_q_patterns.py) end to end: from
// the perturbed start of the 2theta job each refines to the 2theta fit's cell within its standard deviation, writes
// its own abscissa to the profile file and a control file that reads back; options that these units do not carry
// are refused in one line, leaving the control file as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::read_text;
using engine_test::replaced;
using engine_test::Scratch_Folder;

constexpr double Pi = 3.14159265358979323846;

struct Refined {
  double value = 0.0, su = 0.0;
};

// The value and standard deviation of the last listing line of parameter name.
Refined refined_value(const std::vector<std::string>& lines, const std::string& name) {
  Refined r;
  bool found = false;
  for (const std::string& l : lines) {
    const size_t at = l.find(" : " + name + " ");
    if (at == std::string::npos || l.find("+/-") == std::string::npos) continue;
    std::istringstream in(l.substr(at + 3 + name.size()));
    std::string open, pm;
    in >> r.value >> open >> pm >> r.su;
    found = true;
  }
  EXPECT_TRUE(found) << name;
  return r;
}

// Runs the job code in the current folder and returns its refined cell edge, checking that it ended normally.
Refined run_job(const std::string& code) {
  const engine_test::Main_Result r = engine_test::run_main_program({code});
  EXPECT_EQ(r.code, 0) << code;
  bool end = false;
  for (const std::string& l : r.console) end = end || l == " => END";
  EXPECT_TRUE(end) << code;
  EXPECT_GE(engine_test::convergence_cycle(r.console), 1) << code;
  return refined_value(file_lines(code + ".out"), "Cell_A_ph1_pat1");
}

void copy_job(const std::string& code) {
  engine_test::write_file(code + ".pcr", read_text(Data_Dir + code + ".pcr"));
  engine_test::write_file(code + ".dat", read_text(Data_Dir + code + ".dat"));
}

struct Unit {
  const char* code;
  int uni;
  double c;             // the abscissa is c/d
  const char* heading;  // the abscissa's column of the profile file
};
const Unit Units[] = {{"nacl_q", 3, 2.0 * Pi, "      Q"}, {"nacl_s", 4, 1.0, "    1/d"}};

// The points of an XY file with every abscissa moved by dx; the header lines stay as they are.
std::string moved_abscissa(const std::string& text, double dx) {
  std::string out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::istringstream cols(l);
    double x = 0, y = 0, sigma = 0;
    if (cols >> x >> y >> sigma) {
      char row[64];
      std::snprintf(row, sizeof row, "%12.8f%10.1f%9.3f", x + dx, y, sigma);
      l = row;
    }
    out += l + "\n";
  }
  return out;
}

}  // namespace

// From a = 5.635 each unit reaches the cell of the 2theta fit of the same counts within its own standard deviation;
// the profile file carries the unit and the positions c/d of the refined cell; the rewritten control file reads
// back (no .new) and a second run from it stays at the cell.
TEST(Q_Patterns, PerturbedStartReachesTheTwoThetaCell) {
  Scratch_Folder folder("q_patterns");
  engine_test::write_file("nacl_n.pcr", read_text(Data_Dir + "nacl_n.pcr"));
  engine_test::write_file("nacl_n.dat", read_text(Data_Dir + "nacl_n.dat"));
  const Refined two_theta = run_job("nacl_n");
  EXPECT_NEAR(two_theta.value, 5.6402, 3.0 * two_theta.su);
  for (const Unit& u : Units) {
    SCOPED_TRACE(u.code);
    copy_job(u.code);
    // With the CIF files (Rpa -1).
    engine_test::write_file(std::string(u.code) + ".pcr",
                            replaced(read_text(Data_Dir + u.code + ".pcr"), "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                     "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"));
    const Refined a = run_job(u.code);
    EXPECT_GT(a.su, 0.0);
    EXPECT_LT(a.su, 1e-4);
    EXPECT_NEAR(a.value, two_theta.value, a.su);
    // The refined widths are listed by their names, as on a 2theta pattern.
    const std::vector<std::string> out = file_lines(std::string(u.code) + ".out");
    for (const char* name : {"U-Cagl_ph1_pat1", "V-Cagl_ph1_pat1", "W-Cagl_ph1_pat1", "Y-cos_ph1_pat1"})
      refined_value(out, name);

    // The profile file: the zero, Dtt1, Dtt2 and the unit after the wavelengths; 111 at c sqrt(3)/a plus the zero.
    const std::vector<std::string> prf = file_lines(std::string(u.code) + ".prf");
    ASSERT_GE(prf.size(), 6u);
    std::istringstream head(prf[1]);
    int nph = 0, npts = 0, uni = 0;
    double l1 = 0, l2 = 0, zero = 0, dtt1 = 0, dtt2 = 0;
    head >> nph >> npts >> l1 >> l2 >> zero >> dtt1 >> dtt2 >> uni;
    EXPECT_EQ(uni, u.uni);
    EXPECT_EQ(npts, 2701);
    bool found = false, headed = false;
    for (const std::string& l : prf) {
      if (l.find("\tYobs\t") != std::string::npos) {
        EXPECT_EQ(l.substr(0, l.find('\t')), u.heading) << l;
        // The seven columns of " 2Theta": plotting programs tell the layout by the heading's length.
        EXPECT_EQ(l.find('\t'), std::string(" 2Theta").size()) << l;
        headed = true;
      }
      if (l.find("(  1  1  1)") == std::string::npos) continue;
      std::vector<std::string> cols;
      std::string c;
      for (std::istringstream in(l); std::getline(in, c, '\t');) cols.push_back(c);
      // The point's five columns, then the reflection's position.
      ASSERT_GE(cols.size(), 6u) << l;
      EXPECT_NEAR(std::stod(cols[5]), zero + u.c * std::sqrt(3.0) / a.value, 2e-4) << l;
      found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(headed);

    // The profile CIF names the abscissa by what it is: Q itself, or the d-spacing 1/x of a pattern in 1/d.
    const std::vector<std::string> cif = file_lines(std::string(u.code) + "_prof.cif");
    const std::string item = u.uni == 3 ? "_pd_proc_recip_len_Q " : "_pd_proc_d_spacing ";
    bool named = false;
    for (size_t i = 0; i + 1 < cif.size(); ++i)
      if (cif[i] == "_pd_proc_point_id") named = cif[i + 1] == item;
    EXPECT_TRUE(named) << item;

    EXPECT_FALSE(std::filesystem::exists(std::string(u.code) + ".new"));
    const Refined again = run_job(u.code);
    EXPECT_NEAR(again.value, a.value, 0.1 * a.su);
  }
}

// Profile matching with a fixed scale (Jbt 2, no atoms: the starting intensities from the counts under each peak)
// and the tabulated profile (Npr 8, the pseudo-Voigt table of eta 0.5, whose shapes are picked by the position in
// the pattern's own unit) each reach the cell of the 2theta fit within three standard deviations, in each unit.
TEST(Q_Patterns, ProfileMatchingAndTabulatedProfileReachTheTwoThetaCell) {
  using Edit = std::pair<const char*, const char*>;
  struct Variant {
    const char* name;
    std::vector<Edit> edits;
  };
  const Variant variants[] = {
      {"profile matching",
       {{"   11    !Number of refined parameters", "    8    !Number of refined parameters"},
        {"   2   0   0   0   0   0   0       0.0000   0   0", "   0   0   0   2   0   0   0       0.0000   0   0"},
        {"Na     NA     0.00000  0.00000  0.00000  1.00000  0.0208333   0   0   0    0\n"
         "                 0.00     0.00     0.00    41.00      0.00\n"
         "Cl     CL     0.50000  0.50000  0.50000  1.00000  0.0208333   0   0   0    0\n"
         "                 0.00     0.00     0.00    51.00      0.00\n",
         ""},
        {"     61.000      0.000", "      0.000      0.000"},
        {"     71.000     81.000     91.000      0.000    101.000", "     41.000     51.000     61.000      0.000     71.000"},
        {"    111.000      0.000", "     81.000      0.000"}}},
      {"tabulated profile",
       {{"   11    !Number of refined parameters", "   10    !Number of refined parameters"},
        {"!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n   1   7", "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n   1   8"},
        {"!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   8"},
        {"   8.0000  0.0000  0.0000   0.00", "   6.0000  0.0000  0.0000   0.00"},
        {"0.000573   0.000000   0.000000    0\n     71.000     81.000     91.000      0.000    101.000",
         "0.000000   0.000000   0.000000    0\n     71.000     81.000     91.000      0.000      0.000"},
        {"    111.000      0.000", "    101.000      0.000"},
        // Its asymmetry line has no S_L and D_L; the additional shape parameters follow it.
        {"Asy4      S_L      D_L\n  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n",
         "Asy4\n  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "!Additional shape parameters\n   0.00000    0.00   0.00000    0.00\n"}}},
  };
  for (const Unit& u : Units) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(u.code) + ", " + v.name);
      Scratch_Folder folder("q_phase_kinds");
      copy_job(u.code);
      engine_test::write_file("global.shp", read_text(Data_Dir + "profile/pv_eta05.shp"));
      std::string job = read_text(Data_Dir + u.code + ".pcr");
      for (const auto& [from, to] : v.edits) job = replaced(job, from, to);
      engine_test::write_file(std::string(u.code) + ".pcr", job);
      const Refined a = run_job(u.code);
      EXPECT_GT(a.su, 0.0);
      EXPECT_NEAR(a.value, 5.6402, 3.0 * a.su);
    }
  }
}

// The 2theta model's counts on an even grid in Q and in 1/d (make_nacl_q_even_patterns.py), fitted by profile
// matching from a = 5.635 with the widths, the shape, the zero and six background terms: each unit comes back to the
// model's cell and ends at the noise, as an independent Pawley fit of the same width law does on these files
// (nacl_q_pawley_reference.py: Rwp/Rexp 1.049 in both units, the cell 5.64031). The same counts moved by a zero of
// five widths (0.1 A-1 in Q), started near it, fit as well and give the zero back: the peaks stand at the zero plus
// c/d, and so must the windows over which they are computed and their intensities taken.
TEST(Q_Patterns, ProfileMatchingOnAnEvenGridEndsAtTheNoise) {
  const struct {
    const char* code;
    double zero;
  } cases[] = {{"nacl_qe", 0.0}, {"nacl_qe", 0.1}, {"nacl_se", 0.0}, {"nacl_se", 0.1 / (2.0 * Pi)}};
  double unmoved_zero = 0.0;  // the zero of the code's unmoved counts, the case before its moved one
  for (const auto& c : cases) {
    const std::string code = c.code;
    SCOPED_TRACE(code + " zero " + std::to_string(c.zero));
    Scratch_Folder folder("q_even_grid");
    engine_test::write_file(code + ".dat", moved_abscissa(read_text(Data_Dir + code + ".dat"), c.zero));
    char start[16];
    std::snprintf(start, sizeof start, "%9.5f", 0.97 * c.zero);
    engine_test::write_file(code + ".pcr", replaced(read_text(Data_Dir + code + ".pcr"), "  0.00000  11.00  0.00000",
                                                    std::string(start) + "  11.00  0.00000"));
    const Refined a = run_job(code);
    EXPECT_GT(a.su, 0.0);
    EXPECT_NEAR(a.value, 5.6402, 3.0 * a.su);
    const std::vector<std::string> out = file_lines(code + ".out");
    const Refined zero = refined_value(out, "Zero_pat1");
    if (c.zero == 0.0) unmoved_zero = zero.value;
    else EXPECT_NEAR(zero.value - unmoved_zero, c.zero, 3.0 * zero.su);
    // The last cycle's agreement over all points: the first of its two lines.
    std::vector<std::string> agreement;
    for (const std::string& l : out)
      if (l.find("Conventional Rietveld Rp,Rwp,Re and Chi2:") != std::string::npos) agreement.push_back(l);
    ASSERT_GE(agreement.size(), 2u);
    std::istringstream in(agreement[agreement.size() - 2].substr(agreement[agreement.size() - 2].find(':') + 1));
    double rp = 0, rwp = 0, rexp = 0;
    in >> rp >> rwp >> rexp;
    ASSERT_GT(rexp, 0.0);
    EXPECT_LT(rwp / rexp, 1.10) << agreement[agreement.size() - 2];
  }
}

// What these units do not carry is refused in one line naming the option and the unit, with status 1, before
// anything is written: the control file stays byte for byte what it was.
TEST(Q_Patterns, OptionsTheUnitsDoNotCarryAreRefused) {
  struct Case {
    const char* code;
    const char* from;
    const char* to;
    const char* line;
  };
  const std::string na = " => Not available in this build: ";
  const Case cases[] = {
      {"nacl_s", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7",
       "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   6", "Npr 6 on a pattern in 1/d (Uni 4)"},
      // A peak at Zero + c/d has no asymmetry and no displacement: a value for one is refused, not ignored.
      {"nacl_q", "S_L      D_L\n  0.00000  0.00000  0.00000", "S_L      D_L\n  0.00000  0.00000  0.05000",
       "Asy1 on a pattern in Q (Uni 3)"},
      {"nacl_s", "  0.00000  11.00  0.00000   0.00", "  0.00000  11.00  0.01000   0.00",
       "the displacement SyCos on a pattern in 1/d (Uni 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Scratch_Folder folder("q_refused");
    const std::string job = replaced(read_text(Data_Dir + c.code + ".pcr"), c.from, c.to);
    engine_test::write_file(std::string(c.code) + ".pcr", job);
    engine_test::write_file(std::string(c.code) + ".dat", read_text(Data_Dir + c.code + ".dat"));
    const engine_test::Main_Result r = engine_test::run_main_program({c.code});
    EXPECT_EQ(r.code, 1);
    int refusals = 0;
    for (const std::string& l : r.console) refusals += l.rfind(na, 0) == 0 ? 1 : 0;
    EXPECT_EQ(refusals, 1);
    bool named = false;
    for (const std::string& l : r.console) named = named || l == na + c.line;
    EXPECT_TRUE(named);
    EXPECT_EQ(read_text(std::string(c.code) + ".pcr"), job);
    EXPECT_FALSE(std::filesystem::exists(std::string(c.code) + ".new"));
  }
}

// The reflections of a file (Irf 1: indices and multiplicities, the structure factors from the atoms) are placed in
// the abscissa's own window as generated ones: the 22 whose peaks reach the range (19 of them in it, three beyond
// its end) are read and the fit reaches the same cell.
TEST(Q_Patterns, ReflectionFileGivesTheGeneratedCell) {
  Scratch_Folder folder("q_reflection_file");
  copy_job("nacl_q");
  const Refined generated = run_job("nacl_q");
  copy_job("nacl_q");
  engine_test::write_file("nacl_q.pcr", replaced(read_text(Data_Dir + "nacl_q.pcr"),
                                                 "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7",
                                                 "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   1   7"));
  engine_test::write_file("nacl_q1.hkl", read_text(Data_Dir + "nacl_n.hkl"));
  const Refined read = run_job("nacl_q");
  bool count = false;
  for (const std::string& l : file_lines("nacl_q.out"))
    count = count || l.find("The Number of Reflections read for phase     1 and pattern#   1 is:  22") != std::string::npos;
  EXPECT_TRUE(count);
  EXPECT_NEAR(read.value, generated.value, 0.1 * generated.su);
}

// Every phase type and the satellites of propagation vectors on a pattern in Q: the magnetic, mode, modulated and
// rigid-body fixtures taken to Q (tools/engine_fixtures/make_q_fixtures.py), each run to its end.
TEST(Q_Patterns, EveryPhaseTypeRunsToTheEnd) {
  const char* const jobs[] = {"satellite_m_q",  "mnf2_m_q",      "mnf2_m_group_q",     "mnf2_m_basis_q",
                              "cone_m_q",       "helix_m_q",     "modulated_wave_n_q", "perovskite_modes_q",
                              "mnf2_modes_q",   "anglesite_rb_q"};
  for (const char* code : jobs) {
    SCOPED_TRACE(code);
    Scratch_Folder folder("q_phase_types");
    const std::string dir = Data_Dir + "q_patterns/";
    engine_test::write_file(std::string(code) + ".pcr", read_text(dir + code + ".pcr"));
    engine_test::write_file(std::string(code) + ".dat", read_text(dir + code + ".dat"));
    const engine_test::Main_Result r = engine_test::run_main_program({code});
    EXPECT_EQ(r.code, 0);
    bool end = false;
    for (const std::string& l : r.console) end = end || l == " => END";
    EXPECT_TRUE(end);
  }
}

// The antiferromagnet computed in Q itself and taken to 1/d (satellites h + k with the Fe3+ <j0>,
// make_q_fixtures.py): from 2.0 the moment comes back to its true 3.0 within its standard deviation, and the scale
// to 4.0 (in 1/d, where a peak's area is a 2 pi-th of its area in Q, to 4/(2 pi)).
TEST(Q_Patterns, MomentOfTheSatellitesComesBack) {
  const struct {
    const char* code;
    double scale;
  } jobs[] = {{"satellite_m_qs", 4.0}, {"satellite_m_ss", 4.0 / (2.0 * Pi)}};
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.code);
    Scratch_Folder folder("q_moment");
    const std::string dir = Data_Dir + "q_patterns/", code = job.code;
    engine_test::write_file(code + ".pcr", read_text(dir + code + ".pcr"));
    engine_test::write_file(code + ".dat", read_text(dir + code + ".dat"));
    const engine_test::Main_Result r = engine_test::run_main_program({code});
    EXPECT_EQ(r.code, 0);
    const std::vector<std::string> out = file_lines(code + ".out");
    const Refined moment = refined_value(out, "Rx_Fe_ph2"), scale = refined_value(out, "Scale_ph1_pat1");
    EXPECT_GT(moment.su, 0.0);
    EXPECT_NEAR(moment.value, 3.0, moment.su);
    EXPECT_NEAR(scale.value, job.scale, scale.su);
  }
}

// A special reflection of the NaCl pattern in Q and in 1/d, its own Gaussian width and shift refined from 0: the
// run ends normally, lists the reflection's corrections and stays at the cell of the 2theta fit.
TEST(Q_Patterns, SpecialReflectionIsRefined) {
  for (const Unit& u : Units) {
    SCOPED_TRACE(u.code);
    Scratch_Folder folder("q_special");
    copy_job(u.code);
    std::string job = read_text(Data_Dir + u.code + ".pcr");
    job = replaced(job, "   11    !Number of refined parameters", "   13    !Number of refined parameters");
    job = replaced(job, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7   0   0   0",
                   "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7   0   1   0");
    job = replaced(job, "!  2Th1/TOF1",
                   "! Special reflections:\n"
                   "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    "
                   "Del_U/sig1      Code     Del_Y/gam2     Code\n"
                   "   2   0   0    0   0.00000E+00     121.000     0.00000       0.000     0.00000     131.000     "
                   "0.00000       0.000     0.00000       0.000\n"
                   "!  2Th1/TOF1");
    engine_test::write_file(std::string(u.code) + ".pcr", job);
    const Refined a = run_job(u.code);
    EXPECT_NEAR(a.value, 5.6402, 3.0 * a.su);
    const std::vector<std::string> out = file_lines(std::string(u.code) + ".out");
    bool listed = false;
    for (const std::string& l : out) listed = listed || l.find("Parameters of special reflections selected by the user") != std::string::npos;
    EXPECT_TRUE(listed);
    const Refined shift = refined_value(out, "Shft_ref1_ph1_pat1");
    EXPECT_GT(shift.su, 0.0);
  }
}

// Profile matching with fixed relative intensities (Jbt 3, the 2theta set of a reflection file, its scale started
// at what dQ/d(2theta) leaves of it) on the NaCl pattern in Q ends normally at the cell of the 2theta fit.
TEST(Q_Patterns, FixedRelativeIntensitiesReachTheTwoThetaCell) {
  Scratch_Folder folder("q_jbt3");
  copy_job("nacl_q");
  engine_test::write_file("nacl_jbt3.hkl", read_text(Data_Dir + "nacl_jbt3.hkl"));
  std::string job = read_text(Data_Dir + "nacl_q.pcr");
  const std::pair<const char*, const char*> edits[] = {
      {"   11    !Number of refined parameters", "    9    !Number of refined parameters"},
      {"!\n!Nat Dis Ang Jbt", "COMMANDS\nFILE_HKL 1 nacl_jbt3.hkl\nEND\n!Nat Dis Ang Jbt"},
      {"   2   0   0   0   0   0   0       0.0000   0   0", "   0   0   0   3   0   0   0       0.0000   0   0"},
      {"!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   2   7"},
      {"Na     NA     0.00000  0.00000  0.00000  1.00000  0.0208333   0   0   0    0\n"
       "                 0.00     0.00     0.00    41.00      0.00\n"
       "Cl     CL     0.50000  0.50000  0.50000  1.00000  0.0208333   0   0   0    0\n"
       "                 0.00     0.00     0.00    51.00      0.00\n",
       ""},
      {"   2.0000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n     61.000",
       "   0.1000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n     41.000"},
      {"     71.000     81.000     91.000      0.000    101.000", "     51.000     61.000     71.000      0.000     81.000"},
      {"    111.000      0.000", "     91.000      0.000"}};
  for (const auto& [from, to] : edits) job = replaced(job, from, to);
  engine_test::write_file("nacl_q.pcr", job);
  const Refined a = run_job("nacl_q");
  EXPECT_GT(a.su, 0.0);
  EXPECT_NEAR(a.value, 5.6402, 3.0 * a.su);
}
