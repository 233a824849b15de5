// The CIF converter run in the test's process: command lines, lists, the copy of each structure and the file written.
#include "Cif_Converter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "engine/cycle_test_support.hpp"
#include "engine/engine_main_support.hpp"
#include "engine/reader_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/test_access.hpp"
#include "rt/stop.hpp"
#include "rt/text.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "support/listing_support.hpp"
#include "support/program_run_support.hpp"

namespace RD = Vardex_Run_Data;
namespace fs = std::filesystem;
namespace CM = ORVL_Cell_Metrics;

namespace {

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/programs/cifconv/";

struct Outcome {
  int status = 0;
  vxtest::Lines screen;
};

// The values an independent program gives for one fixture (its .ref file).
struct Reference {
  std::vector<float> cell;
  std::string symbol;
  std::vector<std::string> symops;  // the operators, where the reference lists them
  struct Atom {
    std::string label, element;
    float x = 0, y = 0, z = 0, occ = 0;
    std::vector<double> beta;
  };
  std::vector<Atom> atoms;
};

Reference load_reference(const std::string& name) {
  Reference r;
  std::ifstream in(Data + name + ".ref");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "cell") {
      for (float v; s >> v;) r.cell.push_back(v);
    } else if (key == "symbol") {
      std::getline(s >> std::ws, r.symbol);
    } else if (key == "symop") {
      std::string op;
      s >> op;
      r.symops.push_back(op);
    } else if (key != "operators" && key != "atoms" && key != "site") {
      Reference::Atom a;
      a.label = key;
      s >> a.element >> a.x >> a.y >> a.z >> a.occ;
      for (double b; s >> b;) a.beta.push_back(b);
      r.atoms.push_back(a);
    }
  }
  return r;
}

class CifConverter : public vxtest::UnitListingTest {
 protected:
  CifConverter() : UnitListingTest("cifconv_test_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    // The writer reads every file back through the engine's reader before it keeps it, as in the program.
    Vardex_Control_Writer::Reset_Control_Writer_Variables();
    std::ofstream(dir_ / "empty_input").close();
  }
  void TearDown() override {
    Vardex_Control_Writer::Reset_Control_Writer_Variables();
    UnitListingTest::TearDown();
  }
  // Copies a fixture into the test's folder and gives its path there.
  std::string copy(const std::string& name, const std::string& as = "") {
    const fs::path to = dir_ / (as.empty() ? name : as);
    fs::copy_file(Data + name, to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string list(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(dir_ / name);
    for (const std::string& l : lines) out << l << '\n';
    return path(name);
  }
  Outcome run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"cifconv"};
    argv.insert(argv.end(), args.begin(), args.end());
    vx::rt::set_command_arguments(argv);
    Outcome o;
    EXPECT_TRUE(vx::rt::open(5, path("empty_input"), {.status = "old", .action = "read"}).ok());
    o.screen = Capture(6, [&] {
      try {
        o.status = Cif_Converter::Cifconv_Main();
      } catch (const vx::rt::Stop_Request& s) {
        o.status = s.code();
      }
    });
    vx::rt::close(5);
    return o;
  }
};

std::string joined(const vxtest::Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s.append(l).append("\n");
  return s;
}

bool has_line(const vxtest::Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The phase slot ph of the run data equals the reference structure; the betas within beta_tolerance (the control
// file keeps five decimals of them).
void expect_phase(int ph, const Reference& ref, const std::string& what, double beta_tolerance = 1e-6) {
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, 1);
  ASSERT_EQ(phase.Nat, static_cast<int>(ref.atoms.size())) << what;
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(pp.Cell(k), ref.cell[k - 1], 1e-4) << what << " cell " << k;
  std::string symbol = ref.symbol;
  if (symbol.size() > 3 && symbol.substr(symbol.size() - 3) == " :H") symbol.resize(symbol.size() - 3);
  EXPECT_EQ(phase.SpaceGroup_Symbol.trimmed(), symbol) << what;
  const int row0 = RD::Atom_Offset(ph);
  for (int i = 1; i <= phase.Nat; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(row0 + i);
    const Reference::Atom& e = ref.atoms[static_cast<std::size_t>(i - 1)];
    const std::string at = what + " atom " + e.label;
    EXPECT_EQ(a.Atom.trimmed(), e.label) << at;
    EXPECT_EQ(a.Typ.trimmed(), e.element) << at;
    EXPECT_NEAR(a.Val(RD::atom::X), e.x, 1e-5) << at;
    EXPECT_NEAR(a.Val(RD::atom::Y), e.y, 1e-5) << at;
    EXPECT_NEAR(a.Val(RD::atom::Z), e.z, 1e-5) << at;
    EXPECT_NEAR(a.Val(RD::atom::Occ), e.occ, 1e-5) << at;
    if (e.beta.empty()) {
      EXPECT_EQ(a.N_t, 0) << at;
      EXPECT_GT(a.Val(RD::atom::Biso), 0.0f) << at;
    } else {
      EXPECT_EQ(a.N_t, 2) << at;
      EXPECT_EQ(a.Val(RD::atom::Biso), 0.0f) << at;
      for (int k = 1; k <= 6; ++k)
        EXPECT_NEAR(a.Val(RD::atom::Beta_First - 1 + k), e.beta[static_cast<std::size_t>(k - 1)], beta_tolerance)
            << at << " beta " << k;
    }
  }
}

TEST_F(CifConverter, SixteenAtomCellGivesTheGoldenControlFile) {
  const std::string cif = copy("cucl_p1.cif");
  const Outcome o = run({cif});
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.screen.empty()) << joined(o.screen);
  vxtest::Lines got = vxtest::ReadLines(path("cucl_p1.pcr"));
  // The title and the file line name the folder of the test: the golden file has the stem alone.
  const std::string stem = path("cucl_p1");
  for (std::string& l : got)
    for (std::size_t at; (at = l.find(stem)) != std::string::npos;) l.replace(at, stem.size(), "cucl_p1");
  vxtest::ExpectSameLines(got, vxtest::Fixture("programs/cifconv", "golden/cucl_p1.pcr"));
  EXPECT_FALSE(fs::exists(path("cucl_p1.new")));
}

TEST_F(CifConverter, CommandLinesOfTheResolutionFunction) {
  // A resolution file of widths alone, which the read-back of the control file opens.
  fs::copy_file(Data + "inst_widths.irf", dir_ / "inst.irf");
  struct Case {
    std::vector<std::string> extra;
    int status;
    int res;           // -1: no run data to check
    std::string line;  // expected on the screen; empty: nothing
    bool written;
  };
  const Case cases[] = {
      {{"0"}, 0, 0, "", true},
      {{"x"}, 1, -1, " => Bad number for the IRF file !", false},
      {{"10", path("inst.irf")}, 0, 10, "", true},
      // The reader refuses a file that names a missing instrument: the values go to the .new file.
      {{"10", path("absent.irf")}, 1, 10, " => ERROR: " + path("cucl_p1.pcr") + " left unchanged; the values of the "
                                              "run are in " + path("cucl_p1.new"), false},
  };
  for (const Case& c : cases) {
    const std::string cif = copy("cucl_p1.cif");
    fs::remove(path("cucl_p1.pcr"));
    fs::remove(path("cucl_p1.new"));
    std::vector<std::string> args{cif};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Outcome o = run(args);
    const std::string what = "arguments " + c.extra.back();
    EXPECT_EQ(o.status, c.status) << what;
    EXPECT_EQ(fs::exists(path("cucl_p1.pcr")), c.written) << what;
    if (c.line.empty()) {
      EXPECT_TRUE(o.screen.empty()) << what << ": " << joined(o.screen);
    } else {
      EXPECT_TRUE(has_line(o.screen, c.line)) << what << ": " << joined(o.screen);
    }
    if (c.res >= 0) {
      EXPECT_EQ(RD::Pattern(1).Res, c.res) << what;
      const bool defaults = c.res == 0;
      EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::U), defaults ? 0.004133f : 0.0f) << what;
      EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::V), defaults ? -0.007618f : 0.0f) << what;
      EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::W), defaults ? 0.006255f : 0.0f) << what;
      EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::X), defaults ? 0.018961f : 0.0f) << what;
    }
    if (c.written) {
      const vxtest::Lines file = vxtest::ReadLines(path("cucl_p1.pcr"));
      const bool named = has_line(file, "!  Resolution file for Pattern#   1");
      EXPECT_EQ(named, c.res != 0) << what;
      if (named) {
        EXPECT_TRUE(has_line(file, path("inst.irf"))) << what;
      }
    }
    if (c.status == 1 && c.res == 10) {
      EXPECT_TRUE(fs::exists(path("cucl_p1.new"))) << what;
    }
    if (c.line.find("Bad number") != std::string::npos) {
      EXPECT_TRUE(has_line(o.screen, " => Press <enter> to finish ")) << what;
    }
  }
}

TEST_F(CifConverter, NamesWithoutAStructureKindEndAtTheUsageMessage) {
  const std::string usage = " => The program should be invoked with the name of a CIF file or a buffer file!";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"a.txt"}, {"a.CIF"}}) {
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 1);
    ASSERT_EQ(o.screen.size(), 3u);
    EXPECT_EQ(o.screen[0], usage);
    EXPECT_EQ(o.screen[1], "");
    EXPECT_EQ(o.screen[2], " => Press <enter> to finish ");
  }
}

TEST_F(CifConverter, ListOfSixStructuresAndAnEmptyFile) {
  const std::vector<std::string> names{"nacl", "anglesite", "li2o", "corundum", "quartz", "monoclinic"};
  std::vector<std::string> lines;
  for (const std::string& n : names) lines.push_back(copy(n + ".cif"));
  std::ofstream(path("empty.cif")).close();
  lines.push_back(path("empty.cif"));
  const Outcome o = run({list("set.buf", lines)});
  // A phase that does not read would make a control file the engine refuses: its line, status 1 and no file.
  EXPECT_EQ(o.status, 1);
  ASSERT_EQ(o.screen.size(), 9u);
  EXPECT_EQ(o.screen[0], " => Phase #  1  file: " + lines[0]);
  EXPECT_EQ(o.screen[6], " => Phase #  7  file: " + lines[6]);
  EXPECT_EQ(o.screen[7], " => TOTAL number of phases:   7");
  EXPECT_EQ(o.screen[8], " => ERROR: The file " + lines[6] + " contains nothing: no control file written");
  EXPECT_EQ(RD::Run.Nph, 7);
  EXPECT_EQ(RD::Run.Title.trimmed(), "COMM  Phases extracted from file: " + path("set.buf"));
  for (std::size_t i = 0; i < names.size(); ++i) expect_phase(static_cast<int>(i + 1), load_reference(names[i]), names[i]);
  EXPECT_EQ(RD::Phase(7).Nat, 0);
  EXPECT_FALSE(fs::exists(path("set.pcr")));
  EXPECT_FALSE(fs::exists(path("set.new")));
}

// A structure file that is not there, alone or in a list: its own line, status 1, and neither a control file nor a
// .new file, nor a change to one already there.
TEST(CifconvProgram, AMissingStructureFileWritesNothing) {
  struct Case {
    std::string arg, list, stem;
  } cases[] = {
      {"missing.cif", "", "missing"},
      {"set.buf", "nacl.cif\nmissing.cif\n", "set"},
  };
  for (const Case& c : cases) {
    for (const bool earlier : {false, true}) {
      const fs::path d = vxtest::program::Work("cifconv_missing", c.stem);
      fs::copy_file(Data + "nacl.cif", d / "nacl.cif");
      if (!c.list.empty()) vxtest::program::Write(d / c.arg, c.list);
      if (earlier) vxtest::program::Write(d / (c.stem + ".pcr"), "an earlier control file\n");
      const vxtest::program::Outcome o = vxtest::program::Start(VX_PROGRAM_PATH, d, c.arg);
      const std::string what = c.arg + (earlier ? " over an earlier file" : "");
      EXPECT_EQ(o.status, 1) << what << "\n" << o.screen;
      EXPECT_TRUE(vxtest::program::Has(o.screen, " => ERROR: The file missing.cif cannot be opened: no control file "
                                                 "written\n"))
          << what << "\n" << o.screen;
      EXPECT_FALSE(vxtest::program::Has(o.screen, "contains nothing")) << what;
      if (earlier)
        EXPECT_EQ(vxtest::program::Read(d / (c.stem + ".pcr")), "an earlier control file\n") << what;
      else
        EXPECT_FALSE(fs::exists(d / (c.stem + ".pcr"))) << what;
      EXPECT_FALSE(fs::exists(d / (c.stem + ".new"))) << what;
      fs::remove_all(d);
    }
  }
  // Alone, the line is all the screen shows.
  const fs::path d = vxtest::program::Work("cifconv_missing", "alone");
  const vxtest::program::Outcome o = vxtest::program::Start(VX_PROGRAM_PATH, d, "missing.cif");
  EXPECT_EQ(o.screen, " => ERROR: The file missing.cif cannot be opened: no control file written\n");
  fs::remove_all(d);
}

// Every fixture as a single file: the phase equals the independent values, or the reader's refusal is told in one
// line and no file is written; never a wrong phase.
TEST_F(CifConverter, EveryWriterStyleGivesTheStructureOrAnError) {
  const std::vector<std::string> names{"nacl", "anglesite", "li2o", "corundum", "quartz", "monoclinic", "cucl_p1"};
  int converted = 0;
  for (const std::string& n : names)
    for (const std::string style : {"", "_symop", "_cctbx"}) {
      const std::string cif = copy(n + style + ".cif");
      const Outcome o = run({cif});
      const std::string what = n + style;
      if (o.screen.empty()) {
        EXPECT_EQ(o.status, 0) << what;
        expect_phase(1, load_reference(n), what);
        ++converted;
      } else {
        EXPECT_EQ(o.status, 1) << what;
        ASSERT_EQ(o.screen.size(), 1u) << what << ": " << joined(o.screen);
        EXPECT_EQ(o.screen[0].rfind(" => ERROR: ", 0), 0u) << what << ": " << o.screen[0];
        EXPECT_NE(o.screen[0].find(": no control file written"), std::string::npos) << what << ": " << o.screen[0];
        EXPECT_FALSE(fs::exists(path(what + ".pcr"))) << what;
        EXPECT_FALSE(fs::exists(path(what + ".new"))) << what;
        EXPECT_EQ(RD::Phase(1).Nat, 0) << what;
      }
    }
  EXPECT_GE(converted, static_cast<int>(names.size()));  // the classic items at least are read
}

// Rotation and translation (reduced to the cell) of every operator of a group, centrings applied.
std::vector<std::string> operator_set(const ORVL_Crystallographic_Symmetry::Space_Group& g) {
  std::vector<std::string> ops;
  for (int i = 1; i <= g.Multiplicity; ++i) {
    const auto& op = g.Operators(i);
    std::ostringstream s;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) s << op.Rotation(r, c) << ' ';
    for (int k = 1; k <= 3; ++k) {
      double t = op.Translation(k) - std::floor(op.Translation(k));
      if (t > 1.0 - 1e-4) t = 0.0;
      s << std::lround(t * 24) << ' ';
    }
    ops.push_back(s.str());
  }
  std::sort(ops.begin(), ops.end());
  return ops;
}

// The engine's reader, in this process, takes every control file back as the structure it came from: phase,
// cell, group with the CIF's operators, atoms and their codes.
TEST_F(CifConverter, ControlFilesReadBackThroughTheEngineAsTheirStructures) {
  const std::vector<std::string> names{"nacl", "anglesite", "li2o", "corundum", "quartz", "monoclinic", "cucl_p1"};
  for (const std::string& n : names) {
    const std::string cif = copy(n + ".cif");
    ASSERT_EQ(run({cif}).status, 0) << n;
    CM::Cell_Type cell;
    ORVL_Crystallographic_Symmetry::Space_Group group;
    ORVL_Atoms::Atom_List atoms;
    ORVL_Structure_Files::Init_Format_Error();
    ORVL_Structure_Files::Read_Structure_File(cif, cell, group, atoms, "cif");
    ASSERT_FALSE(ORVL_Structure_Files::Format_Error) << n;
    ORVL_Atoms::Release_Atom_List(atoms);

    ASSERT_EQ(engine_test::read_job_control_file(path(n), (dir_ / "reader_screen.txt").string()), 0)
        << n << ": " << vxtest::ReadLines((dir_ / "reader_screen.txt").string()).back();
    EXPECT_EQ(RD::Run.Nph, 1) << n;
    EXPECT_EQ(RD::Phase(1).Name.trimmed(), cif) << n;
    expect_phase(1, load_reference(n), n + " read back", 5.01e-6);
    const auto& read = RD::Phase(1).SpG;
    EXPECT_EQ(read.Multiplicity, group.Multiplicity) << n;
    EXPECT_EQ(operator_set(read), operator_set(group)) << n;
    for (int i = 1; i <= RD::Phase(1).Nat; ++i) {
      const RD::Control_Atom_Record& a = RD::Atoms(RD::Atom_Offset(1) + i);
      for (int k = 1; k <= RD::atom::Beta_First + 5; ++k) EXPECT_EQ(a.Code(k), 0.0f) << n << " atom " << i << " " << k;
    }
  }
}

// The values line under the comment line that starts with heading, edited in place.
std::string& values_under(vxtest::Lines& lines, const std::string& heading, int skip = 1) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].rfind(heading, 0) == 0) return lines[i + static_cast<std::size_t>(skip)];
  ADD_FAILURE() << "no line " << heading;
  return lines.front();
}

void save(const std::string& file, const vxtest::Lines& lines) {
  std::ofstream out(file);
  for (const std::string& l : lines) out << l << '\n';
}

// The NaCl and anglesite control files as cifconv writes them run as they are: the engine calculates the
// pattern of the CIF's structure (a calculation job of the same file), and a refinement of the scale and the cell
// started away from the CIF's cell comes back to it.
TEST_F(CifConverter, ControlFilesRefineSyntheticDataToTheCifCells) {
  for (const std::string n : {"nacl", "anglesite"}) {
    const Reference ref = load_reference(n);
    ASSERT_EQ(run({copy(n + ".cif")}).status, 0) << n;
    const std::string stem = path(n);
    const vxtest::Lines written = vxtest::ReadLines(stem + ".pcr");

    // A flat pattern for the calculation job, in the X Y sigma layout of Ins 10.
    {
      std::ofstream dat(stem + ".dat");
      for (int k = 1; k <= 6; ++k) dat << "! flat pattern for the calculation\n";
      for (int i = 0; i <= 5800; ++i) dat << 4.0 + 0.02 * i << " 100 10\n";
    }
    vxtest::Lines calc = written;
    values_under(calc, "!Job Npr").replace(0, 4, "   2");  // X-ray pattern calculation
    save(stem + ".pcr", calc);
    {
      engine_test::Scratch_Folder here(n + "_calc");
      ASSERT_EQ(engine_test::read_and_set_up_job(stem), 0) << n;
      ASSERT_EQ(engine_test::run_cycles().status, -1) << n;
      engine_test::close_job();
      std::ofstream dat(stem + ".dat");
      for (int k = 1; k <= 6; ++k) dat << "! " << n << " calculated by the engine from the cifconv file\n";
      for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
        const double y = Vardex_Dimensions::YC(i, 1) + Vardex_Profile_Calculation::Background_Value(i, 1);
        dat << std::setprecision(9) << Vardex_Dimensions::TXV(i, 1) << ' ' << y << ' ' << std::sqrt(y) << '\n';
      }
    }

    // The same file, the cell 0.3 % off, the scale and the cell lengths refined (the constraints of the group are
    // the engine's, Aut 1).
    vxtest::Lines refine = written;
    values_under(refine, "!NCY").replace(0, 3, " 20");
    std::string& cell = values_under(refine, "!     a ");
    std::string& cell_codes = values_under(refine, "!     a ", 2);
    for (int k = 0; k < 3; ++k) {
      std::ostringstream v;
      v << std::fixed << std::setprecision(6) << std::setw(11) << ref.cell[static_cast<std::size_t>(k)] * 1.003f;
      cell.replace(static_cast<std::size_t>(k) * 11, 11, v.str());
      cell_codes.replace(static_cast<std::size_t>(k) * 11, 11, "    1.00000");
    }
    values_under(refine, "!  Scale", 2).replace(0, 12, "     1.00000");
    save(stem + ".pcr", refine);
    {
      engine_test::Scratch_Folder here(n + "_refine");
      const engine_test::Main_Result r = engine_test::run_main_program({stem});
      ASSERT_EQ(r.code, 0) << n << ": " << (r.console.empty() ? std::string() : r.console.back());
    }
    ASSERT_EQ(engine_test::read_job_control_file(stem, (dir_ / "reader_screen.txt").string()), 0) << n;
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(RD::Phase_Pattern(1, 1).Cell(k), ref.cell[static_cast<std::size_t>(k - 1)], 2e-4) << n << " cell " << k;
    // The scale comes back within 1 %: the calculation job and the refinement do not form the intensities alike
    // to the last digit (noted for the engine), which the cells do not feel.
    EXPECT_NEAR(RD::Phase_Pattern(1, 1).Val(RD::slot::Scale), 0.001f, 1e-5f) << n;
  }
}

TEST_F(CifConverter, ListLinesBeyondSixteenBlankLinesAndUnknownKinds) {
  const std::string nacl = copy("nacl.cif", "NACL.CIF");
  std::vector<std::string> lines{nacl, "", path("cell.xyz"), copy("quartz.cif")};
  while (lines.size() < 20) lines.push_back(nacl);
  const Outcome o = run({list("many.buf", lines)});
  EXPECT_EQ(o.status, 1);  // phases 2 and 3 have no structure: no file is written
  EXPECT_FALSE(fs::exists(path("many.new")));
  EXPECT_FALSE(fs::exists(path("many.pcr")));
  EXPECT_EQ(RD::Run.Nph, 16);
  EXPECT_TRUE(has_line(o.screen, " => TOTAL number of phases:  16"));
  EXPECT_TRUE(has_line(o.screen, " => ERROR: Impossible to detect the type of atoms data"));
  EXPECT_TRUE(has_line(o.screen, " => ERROR: Unknown kind of atoms data: xyz"));
  EXPECT_EQ(RD::Phase(1).Nat, 2);  // upper-case extension read as CIF
  for (int ph : {2, 3}) {
    // Nothing inherited from the phase before: no atoms, cell or group.
    EXPECT_EQ(RD::Phase(ph).Nat, 0) << ph;
    EXPECT_TRUE(RD::Phase(ph).SpaceGroup_Symbol.blank()) << ph;
    EXPECT_EQ(RD::Phase_Pattern(ph, 1).Cell(1), 0.0f) << ph;
  }
  EXPECT_EQ(RD::Phase(4).SpaceGroup_Symbol.trimmed(), "P 32 2 1");
  EXPECT_EQ(RD::Phase(16).Nat, 2);
  EXPECT_EQ(RD::Atom_Offset(16), 2 + 2 + 11 * 2);  // phases 1 and 4, then 5 to 15
}

TEST_F(CifConverter, MoreAtomsThanTheEngineHoldsWriteNoControlFile) {
  // 16 phases of 60 atoms: 960 atoms for 830 slots.
  {
    std::ofstream cif(dir_ / "big.cif");
    cif << "data_big\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n"
           "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n"
           "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n";
    for (int i = 1; i <= 60; ++i) cif << "C" << i << " C " << 0.01 * i << " 0.5 0.25 0.01\n";
  }
  const Outcome o = run({list("big.buf", std::vector<std::string>(16, path("big.cif")))});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(has_line(o.screen, " => ERROR: The phases hold   960 atoms, more than the   830 atoms a control file "
                                 "takes: no control file written"))
      << o.screen.back();
  EXPECT_FALSE(fs::exists(path("big.pcr")));
}

TEST_F(CifConverter, ListThatCannotBeOpened) {
  const Outcome o = run({path("absent.buf")});
  EXPECT_EQ(o.status, 1);
  ASSERT_FALSE(o.screen.empty());
  EXPECT_EQ(o.screen[0], " => ERROR: The list of structure files " + path("absent.buf") + " cannot be opened");
  EXPECT_EQ(o.screen.back(), " => Press <enter> to finish ");
}

// The operators of a reference as the engine keeps them, for operator_set.
std::vector<std::string> reference_operator_set(const Reference& ref) {
  ORVL_Crystallographic_Symmetry::Space_Group g;
  std::vector<std::string> texts(ref.symops.begin(), ref.symops.end());
  ORVL_Crystallographic_Symmetry::Reset_Symmetry_Error();
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup(" ", g, &texts, static_cast<int>(texts.size()), std::string_view("GEN"));
  EXPECT_FALSE(ORVL_Crystallographic_Symmetry::Symmetry_Error);
  return operator_set(g);
}

// One monoclinic structure in P 1 21/n 1 as refinement and powder programs write it: a Hall symbol with a change of
// basis beside the operators or alone, one block named global with the H-M symbol, _atom_site_adp_type, disorder
// columns and split sites, a disordered pair on one site, a reflection block before the structure. Each gives the
// reference's cell, atoms and operators (each atom of a shared site with its own coordinates), the engine reads the
// control file back with those operators and runs it as a calculation job.
TEST_F(CifConverter, RealLayoutsOfAMonoclinicStructure) {
  struct Case {
    std::string name, block_line;
  } cases[] = {
      {"p21n_hall_ops", ""},
      {"p21n_hall_only", ""},
      {"p21n_adp_split", ""},
      {"p21n_shared_site", ""},
      {"p21n_fobs_first", " => Phase read from data block p21n_phase of %s (of its 2 blocks, the first with a cell "
                          "and atom sites)"},
  };
  for (const Case& c : cases) {
    const Reference ref = load_reference(c.name);
    ASSERT_EQ(ref.symops.size(), 4u) << c.name;
    const std::string cif = copy(c.name + ".cif");
    const Outcome o = run({cif});
    ASSERT_EQ(o.status, 0) << c.name << ": " << joined(o.screen);
    if (c.block_line.empty()) {
      EXPECT_TRUE(o.screen.empty()) << c.name << ": " << joined(o.screen);
    } else {
      std::string line = c.block_line;
      line.replace(line.find("%s"), 2, cif);
      EXPECT_EQ(o.screen, vxtest::Lines{line}) << c.name;
    }
    expect_phase(1, ref, c.name);

    ASSERT_EQ(engine_test::read_job_control_file(path(c.name), (dir_ / "reader_screen.txt").string()), 0) << c.name;
    expect_phase(1, ref, c.name + " read back", 5.01e-6);
    EXPECT_EQ(operator_set(RD::Phase(1).SpG), reference_operator_set(ref)) << c.name;

    const std::string stem = path(c.name);
    {
      std::ofstream dat(stem + ".dat");
      for (int k = 1; k <= 6; ++k) dat << "! flat pattern for the calculation\n";
      for (int i = 0; i <= 2000; ++i) dat << 4.0 + 0.02 * i << " 100 10\n";
    }
    vxtest::Lines calc = vxtest::ReadLines(stem + ".pcr");
    values_under(calc, "!Job Npr").replace(0, 4, "   2");  // X-ray pattern calculation
    save(stem + ".pcr", calc);
    engine_test::Scratch_Folder here(c.name + "_calc");
    ASSERT_EQ(engine_test::read_and_set_up_job(stem), 0) << c.name;
    EXPECT_EQ(engine_test::run_cycles().status, -1) << c.name;
    double peak = 0.0;
    for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) peak = std::max(peak, static_cast<double>(Vardex_Dimensions::YC(i, 1)));
    EXPECT_GT(peak, 0.0) << c.name << ": the calculation gave no peaks";
    engine_test::close_job();
  }
}

// One small structure in every crystal family and setting kind (both origin choices, unique axes b and c, cell
// choices, rhombohedral groups on both axes), as gemmi, cctbx, pyobjcryst and pymatgen write it, and with symbols
// that leave out the choice their operators make (an origin choice, or the unique axis and cell choice of a
// monoclinic short symbol, which alone names unique axis b): each converts, its control file reads back through the engine
// with the file's cell and operators, and the group of each setting runs as a calculation job.
TEST_F(CifConverter, EverySettingKindAsEachWriterSpellsIt) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Data + "settings"))
    if (e.path().extension() == ".cif") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 160u);
  for (const std::string& n : names) {
    const Reference ref = load_reference("settings/" + n);
    ASSERT_EQ(ref.cell.size(), 6u) << n;
    const std::string cif = copy("settings/" + n + ".cif", n + ".cif");
    Vardex_Control_Writer::Reset_Control_Writer_Variables();
    const Outcome o = run({cif});
    ASSERT_EQ(o.status, 0) << n << ": " << joined(o.screen);
    EXPECT_TRUE(o.screen.empty()) << n << ": " << joined(o.screen);
    ASSERT_EQ(engine_test::read_job_control_file(path(n), (dir_ / "reader_screen.txt").string()), 0)
        << n << ": " << vxtest::ReadLines((dir_ / "reader_screen.txt").string()).back();
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(RD::Phase_Pattern(1, 1).Cell(k), ref.cell[static_cast<std::size_t>(k - 1)], 1e-4) << n << " " << k;
    EXPECT_EQ(operator_set(RD::Phase(1).SpG), reference_operator_set(ref)) << n;
    // Each setting's group is calculated once: the writers' files of one setting give one group and one file.
    if (n.find("_cctbx") != std::string::npos || n.find("_pyobjcryst") != std::string::npos) continue;

    const std::string stem = path(n);
    {
      std::ofstream dat(stem + ".dat");
      for (int k = 1; k <= 6; ++k) dat << "! flat pattern for the calculation\n";
      for (int i = 0; i <= 1000; ++i) dat << 10.0 + 0.05 * i << " 100 10\n";
    }
    vxtest::Lines calc = vxtest::ReadLines(stem + ".pcr");
    values_under(calc, "!Job Npr").replace(0, 4, "   2");  // X-ray pattern calculation
    save(stem + ".pcr", calc);
    engine_test::Scratch_Folder here(n + "_calc");
    ASSERT_EQ(engine_test::read_and_set_up_job(stem), 0) << n;
    EXPECT_EQ(engine_test::run_cycles().status, -1) << n;
    double peak = 0.0;
    for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) peak = std::max(peak, static_cast<double>(Vardex_Dimensions::YC(i, 1)));
    EXPECT_GT(peak, 0.0) << n << ": the calculation gave no peaks";
    engine_test::close_job();
  }
}

// A file without a structure, or whose group items disagree: one line, status 1, no file of any kind.
TEST_F(CifConverter, NoStructureOrDisagreeingGroupItemsWriteNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"p21n_reflections_only", "No atom sites in block p21n_Fobs in %s: no control file written"},
      {"p21n_symbol_disagrees", "The H-M symbol 'P 1 21/c 1' and the operator list give different groups in %s: no "
                                "control file written"},
  };
  for (const auto& [name, text] : cases) {
    const std::string cif = copy(name + ".cif");
    std::string line = " => ERROR: " + text;
    line.replace(line.find("%s"), 2, cif);
    const Outcome o = run({cif});
    EXPECT_EQ(o.status, 1) << name;
    EXPECT_EQ(o.screen, vxtest::Lines{line}) << name;
    EXPECT_FALSE(fs::exists(path(name + ".pcr"))) << name;
    EXPECT_FALSE(fs::exists(path(name + ".new"))) << name;
  }
}

// Every CIF under the test data, converted alone: it reads and its control file reads back through the engine, or
// it fails with one line naming the reason and leaves no file.
TEST_F(CifConverter, SweepOfEveryCifOfTheTestData) {
  std::vector<fs::path> cifs;
  // The settings set has a test of its own, which asks more of each file than this one.
  const fs::path settings = fs::path(Data) / "settings";
  for (const auto& e : fs::recursive_directory_iterator(VX_TEST_DATA_DIR))
    if (e.is_regular_file() && vx::rt::lower(e.path().extension().string()) == ".cif" &&
        e.path().parent_path() != settings)
      cifs.push_back(e.path());
  std::sort(cifs.begin(), cifs.end());
  ASSERT_GE(cifs.size(), 100u);
  int read = 0;
  for (std::size_t k = 0; k < cifs.size(); ++k) {
    const std::string stem = "sweep" + std::to_string(k);
    const fs::path cif = dir_ / (stem + ".cif");
    fs::copy_file(cifs[k], cif, fs::copy_options::overwrite_existing);
    Vardex_Control_Writer::Reset_Control_Writer_Variables();
    const Outcome o = run({cif.string()});
    const std::string what = cifs[k].string();
    if (o.status == 0) {
      ++read;
      ASSERT_TRUE(fs::exists(path(stem + ".pcr"))) << what;
      EXPECT_EQ(engine_test::read_job_control_file(path(stem), (dir_ / "reader_screen.txt").string()), 0)
          << what << ": " << vxtest::ReadLines((dir_ / "reader_screen.txt").string()).back();
    } else {
      EXPECT_EQ(o.status, 1) << what;
      const std::size_t errors = static_cast<std::size_t>(std::count_if(
          o.screen.begin(), o.screen.end(), [](const std::string& l) { return l.rfind(" => ERROR: ", 0) == 0; }));
      EXPECT_EQ(errors, 1u) << what << ":\n" << joined(o.screen);
      EXPECT_FALSE(fs::exists(path(stem + ".pcr"))) << what;
      EXPECT_FALSE(fs::exists(path(stem + ".new"))) << what << ":\n" << joined(o.screen);
    }
    fs::remove(path(stem + ".pcr"));
  }
  EXPECT_GE(read, static_cast<int>(cifs.size()) / 2);
}

}  // namespace

// A cell or site value that no crystal has, or that is no number: one line naming the file, the item, the value and
// its line, status 1, and no control file, never a length of -7 written or a 90 or a 0 in the value's place.
TEST_F(CifConverter, BadNumbersWriteNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"_cell_length_a 5.6402", "_cell_length_a -7|Bad cell parameter _cell_length_a: -7 (line 3)"},
      {"_cell_angle_alpha 90.0000", "_cell_angle_alpha 0|Bad cell parameter _cell_angle_alpha: 0 (line 6)"},
      {"_cell_angle_alpha 90.0000", "_cell_angle_alpha -1e308|Bad number in _cell_angle_alpha: -1e308 (line 6)"},
      {"Cl1 Cl 0.50000", "Cl1 Cl abc|Bad number in _atom_site_fract_x: abc (line 217)"},
      {"Cl1 Cl 0.50000", "Cl1 Cl nan|Bad number in _atom_site_fract_x: nan (line 217)"},
      {"Cl1 Cl 0.50000", "Cl1 Cl ?|No value of _atom_site_fract_x: ? (line 217)"},
  };
  std::ifstream in(Data + "nacl.cif");
  const std::string base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [from, to_and_why] : cases) {
    const std::string to = to_and_why.substr(0, to_and_why.find('|'));
    const std::string why = to_and_why.substr(to_and_why.find('|') + 1);
    std::string text = base;
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(path("bad.cif")) << text;
    const Outcome o = run({path("bad.cif")});
    EXPECT_EQ(o.status, 1) << to;
    EXPECT_EQ(o.screen, vxtest::Lines{" => ERROR: " + why + " in " + path("bad.cif") + ": no control file written"})
        << to;
    EXPECT_FALSE(fs::exists(path("bad.pcr"))) << to;
  }
}

// The engine's own magnetic control files in a list: the atoms of a nuclear and magnetic phase are read as the engine
// reads them (the magnetic set and propagation vector before x, the moment's lines after the codes), the magnetic
// atom as its element; a phase that gives its symmetry as a magnetic group is refused in one line.
TEST_F(CifConverter, MagneticControlFilesInAList) {
  const std::string engine_data = std::string(VX_TEST_DATA_DIR) + "/engine/";
  fs::copy_file(engine_data + "mnf2_m.pcr", dir_ / "mnf2_m.pcr", fs::copy_options::overwrite_existing);
  fs::copy_file(engine_data + "mnf2_m_group.pcr", dir_ / "mnf2_m_group.pcr", fs::copy_options::overwrite_existing);
  const Outcome o = run({list("mag.buf", {path("mnf2_m.pcr")})});
  ASSERT_EQ(o.status, 0) << joined(o.screen);
  ASSERT_EQ(engine_test::read_job_control_file(path("mag"), (dir_ / "reader_screen.txt").string()), 0);
  ASSERT_EQ(RD::Phase(1).Nat, 2);
  EXPECT_EQ(RD::Phase(1).SpaceGroup_Symbol.trimmed(), "P 42/m n m");
  const float expected[2][5] = {{0.0f, 0.0f, 0.0f, 0.3f, 0.125f}, {0.305f, 0.305f, 0.0f, 0.4f, 0.25f}};
  const char* types[] = {"Mn", "F"};
  for (int i = 0; i < 2; ++i) {
    const RD::Control_Atom_Record& a = RD::Atoms(i + 1);
    EXPECT_EQ(a.Typ.trimmed(), types[i]);
    const int slots[] = {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(a.Val(slots[k]), expected[i][k], 1e-5) << types[i] << " " << k;
  }
  const Outcome g = run({list("group.buf", {path("mnf2_m_group.pcr")})});
  EXPECT_EQ(g.status, 1);
  EXPECT_TRUE(has_line(g.screen, " => ERROR: The phase gives its symmetry as a magnetic group, of which no crystal "
                                 "group is taken here (line 41) in " + path("mnf2_m_group.pcr") +
                                 ": no control file written"))
      << joined(g.screen);
  EXPECT_FALSE(fs::exists(path("group.pcr")));
}

// A B of more digits than its field holds (U 0.193942 is B 15.3130455): the field keeps what it can, the file reads
// back as the structure's, and no .new file is left.
TEST_F(CifConverter, AValueOfMoreDigitsThanItsFieldReadsBack) {
  std::ifstream in(Data + "nacl.cif");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = "Cl1 Cl 0.50000 0.50000 0.50000 0.00980";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "Cl1 Cl 0.50000 0.50000 0.50000 0.193942");
  std::ofstream(path("nacl_u.cif")) << text;
  const Outcome o = run({path("nacl_u.cif")});
  EXPECT_EQ(o.status, 0) << joined(o.screen);
  EXPECT_TRUE(o.screen.empty()) << joined(o.screen);
  EXPECT_TRUE(fs::exists(path("nacl_u.pcr")));
  EXPECT_FALSE(fs::exists(path("nacl_u.new")));
  ASSERT_EQ(engine_test::read_job_control_file(path("nacl_u"), (dir_ / "reader_screen.txt").string()), 0);
  EXPECT_NEAR(RD::Atoms(2).Val(RD::atom::Biso), 15.313046f, 5e-6f);
}

// Values of a crystal wider than their fields (a cell edge of ten thousand angstrom, a B of ten thousand): the
// control file widens the fields, never a field of asterisks, and reads back as the structure.
TEST_F(CifConverter, WideValuesWidenTheirFields) {
  std::ofstream(path("wide.cif")) << "data_wide\n_cell_length_a 12345.6789\n_cell_length_b 7.5\n_cell_length_c 8.25\n"
                                     "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                     "_symmetry_space_group_name_H-M 'P m m m'\nloop_\n_atom_site_label\n"
                                     "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                     "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nNa1 Na 0.1 0.2 0.3 150.5\n"
                                     "Cl1 Cl 0.5 0.5 0.5 0.01\n";
  const Outcome o = run({path("wide.cif")});
  ASSERT_EQ(o.status, 0) << joined(o.screen);
  for (const std::string& l : vxtest::ReadLines(path("wide.pcr"))) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  ASSERT_EQ(engine_test::read_job_control_file(path("wide"), (dir_ / "reader_screen.txt").string()), 0);
  EXPECT_NEAR(RD::Phase_Pattern(1, 1).Cell(1), 12345.6789f, 1e-3f);
  EXPECT_NEAR(RD::Atoms(1).Val(RD::atom::Biso), 150.5f * 78.956835f, 2e-2f);
}

// An anisotropic loop in B keeps the atom anisotropic in the control file: its betas, not a Biso.
TEST_F(CifConverter, AnisotropicBLoopGivesBetas) {
  std::ifstream in(Data + "nacl.cif");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_B_11\n_atom_site_aniso_B_22\n_atom_site_aniso_B_33\n"
          "_atom_site_aniso_B_12\n_atom_site_aniso_B_13\n_atom_site_aniso_B_23\nCl1 0.7896 0.7896 0.7896 0 0 0\n";
  std::ofstream(path("nacl_b.cif")) << text;
  const Outcome o = run({path("nacl_b.cif")});
  ASSERT_EQ(o.status, 0) << joined(o.screen);
  const RD::Control_Atom_Record& cl = RD::Atoms(2);
  EXPECT_EQ(cl.N_t, 2);
  // beta11 = B11 a*^2 / 4 with a* = 1 / 5.6402.
  EXPECT_NEAR(cl.Val(RD::atom::Beta_First), 0.7896f / 4.0f / (5.6402f * 5.6402f), 1e-6f);
  EXPECT_EQ(RD::Atoms(1).N_t, 0);
}
