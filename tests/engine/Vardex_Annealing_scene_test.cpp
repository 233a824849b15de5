// What the annealing shows while it runs, on the anglesite job: the listing of symmetry-equivalent positions with
// its first-listing labels, the scene of the current structure (coordinates, information texts, colours, bonds), and
// the frames file and simann.svz written each cycle as Ls2 asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing_test_support.hpp"
#include "cycle_test_support.hpp"
#include "engine_test_support.hpp"
#include "support/listing_support.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace SA = Vardex_Annealing;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;

using annealing_test::fixed_stream;
using annealing_test::sa_values;

class Anglesite_Scene : public annealing_test::Search_Job_Test {
 protected:
  Anglesite_Scene() : Search_Job_Test("annealing_scene_", "sa", "anglesite_sa.pcr", "sxtal/anglesite_n_sa.int") {}
  // The lines a writer puts on a unit opened on a file of its own.
  static Lines written(int unit, const std::string& name, const std::function<void()>& write) {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(unit, name, o);
    write();
    vx::rt::close(unit);
    return engine_test::file_lines(name);
  }
};

// Pb on 4c gives its four images, O3 (general) eight; the first listing carries type and name, the second none.
TEST_F(Anglesite_Scene, EquivalentPositionsLabelledOnlyTheFirstTime) {
  RD::Atoms(1).Val(1) = 0.1879f;
  RD::Atoms(1).Val(3) = 0.1670f;
  const Lines first = written(40, "first.txt", [] { SA::Write_Equivalent_Atom_Positions(1, 0, 40); });
  const Lines second = written(40, "second.txt", [] { SA::Write_Equivalent_Atom_Positions(1, 0, 40); });
  ASSERT_EQ(first.size(), 1u + 4u + 4u + 4u + 4u + 8u);
  EXPECT_EQ(first[0], "   ");
  EXPECT_EQ(first[1], vx::rt::sformat("(3f14.8,10x,a)", 0.1879f, 0.25f, 0.1670f, "PB    Pb        "));
  EXPECT_EQ(first[1].size(), 3u * 14u + 10u + 16u);
  EXPECT_EQ(first.back().substr(52), "O     O3        ");
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 1; i < second.size(); ++i) {
    EXPECT_EQ(second[i].substr(0, 42), first[i].substr(0, 42));
    EXPECT_EQ(second[i].substr(42), std::string(26, ' '));
  }
  // A phase without atoms: the blank line alone.
  RD::Phase(1).Nat = 0;
  EXPECT_EQ(written(40, "none.txt", [] { SA::Write_Equivalent_Atom_Positions(1, 0, 40); }), Lines{"   "});
  RD::Phase(1).Nat = 5;
}

// The scene: head lines, atom lines with x, y, z from columns 17, 29 and 41 (a negative value without its blank),
// the information text up to BOND, a colour name turned into its values (DARKGREEN before GREEN), and the BOND text
// after the atoms. No atoms, no scene.
TEST_F(Anglesite_Scene, SceneOfTheCurrentStructure) {
  RD::Atoms(1).Val(1) = -0.125f;
  RD::Atoms(1).Comment = "# Wyckoff 4c color GOLD";
  RD::Atoms(2).Comment = "# COLOR darkgreen big";
  RD::Atoms(3).Comment = "# BOND S O1 1.40 1.55";
  RD::Atoms(4).Comment = "";
  const Lines l = written(30, "simann.svz", [] { SA::Write_Simann_Scene(1); });
  ASSERT_EQ(l.size(), 4u + 5u + 1u);
  EXPECT_EQ(l[0], "!Title: Current Structure output by Simulated Annealing");
  EXPECT_EQ(l[1], vx::rt::fit("SPACEG P n m a", 80));
  EXPECT_EQ(l[2], vx::rt::fit(vx::rt::sformat("(a,3f12.5,3f12.3)", "CELL ", 8.48f, 5.4f, 6.96f, 90.0f, 90.0f, 90.0f), 80));
  EXPECT_EQ(l[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  EXPECT_EQ(l[4], "Atom Pb     PB  -0.12500     0.25000     0.50000   Wyckoff 4c color  1.00 0.84 0.00 1.00");
  EXPECT_EQ(l[5], "Atom S      S    0.50000     0.25000     0.50000   COLOR  0.00 0.39 0.00 1.00");
  EXPECT_EQ(l[6], "Atom O1     O    0.50000     0.25000     0.50000  ");
  EXPECT_EQ(l[7].substr(0, 51), "Atom O2     O    0.50000     0.25000     0.50000  ");
  EXPECT_EQ(l[9], vx::rt::fit("BOND S O1 1.40 1.55", 80).substr(0, 80 - 2));
  RD::Phase(1).Nat = 0;
  EXPECT_TRUE(written(30, "empty.svz", [] { SA::Write_Simann_Scene(1); }).empty());
  RD::Phase(1).Nat = 5;
}

// A short run: with Ls2 6 the frames file holds its header and one frame per cycle; with Ls2 4 simann.svz holds the
// structure the search had at its last cycle.
TEST_F(Anglesite_Scene, FramesAndSceneEachCycle) {
  RD::Run.NumTemps = 2;
  RD::Run.Nconfg = 3;
  RD::Run.NumThCyc = 1;
  RD::Pattern(1).Ls2 = 6;
  sa_values().Uniform_Source = fixed_stream(5);
  SA::Simulated_Annealing(1, RD::Run.Nre);
  const Lines snl = engine_test::file_lines("sa.snl");
  ASSERT_GE(snl.size(), 5u);
  EXPECT_EQ(snl[0].rfind("   Vardex Simulated Annealing for: ", 0), 0u) << snl[0];
  EXPECT_EQ(snl[1], "NFRAMES    6");
  EXPECT_EQ(snl[2], vx::rt::sformat("(a,6f12.7)", "CELL ", 8.48f, 5.4f, 6.96f, 90.0f, 90.0f, 90.0f));
  EXPECT_EQ(snl[3], "LATT P");
  EXPECT_EQ(snl[4], "Crystal Structure ");
  // Six frames of 24 positions each: 4 atoms on 4c and O3 on 8d; only the first is labelled.
  EXPECT_EQ(std::count(snl.begin(), snl.end(), "   "), 6);
  EXPECT_EQ(snl.size(), 5u + 6u * (1u + 24u));
  EXPECT_NE(snl[6].substr(52), std::string(16, ' '));
  EXPECT_EQ(snl.back().substr(42), std::string(26, ' '));
  EXPECT_FALSE(std::filesystem::exists("simann.svz"));

  RD::Pattern(1).Ls2 = 4;
  SA::Simulated_Annealing(1, RD::Run.Nre);
  const Lines svz = engine_test::file_lines("simann.svz");
  EXPECT_FALSE(svz.empty());
}

// The scene file of a search with Ls2 4 is rewritten at most once per temperature and only when its structure moved:
// a moving search ends with the file of its last cycle (tests/data/engine/golden/anglesite_simann.svz, from the
// search that rewrote it every cycle), a search whose moves change nothing writes it once.
TEST_F(Anglesite_Scene, SceneWrittenOncePerTemperatureWhenItChanges) {
  struct Case {
    const char* what;
    std::function<float()> source;
    int at_most;
  };
  const std::vector<Case> cases = {{"moving", fixed_stream(5), 3}, {"still", [] { return 0.5f; }, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("simann.svz");
    RD::Run.NumTemps = 3;
    RD::Run.Nconfg = 4;
    RD::Run.NumThCyc = 1;
    RD::Pattern(1).Ls2 = 4;
    sa_values().Uniform_Source = c.source;
    sa_values().Scene_Writes = 0;
    SA::Simulated_Annealing(1, RD::Run.Nre);
    EXPECT_GE(SA::Scene_Writes, 1);
    EXPECT_LE(SA::Scene_Writes, c.at_most);
    EXPECT_FALSE(std::filesystem::exists("simann.svz.tmp"));
    if (std::string(c.what) == "moving") {
      std::ifstream f("simann.svz", std::ios::binary);
      const std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      if (const char* dir = std::getenv("VX_GOLDEN_OUT"))
        std::ofstream(std::string(dir) + "/anglesite_simann.svz", std::ios::binary)
            << "File simann.svz of a short anglesite search (tests/engine/Vardex_Annealing_scene_test.cpp)\n" << got;
      std::string want;
      for (const std::string& l : vxtest::Fixture("engine", "golden/anglesite_simann.svz")) want += l + "\n";
      EXPECT_EQ(got, want);
    }
  }
}

// The frames of a purely magnetic phase (MnF2, Mn alone, operators with their magnetic matrices): the operators once,
// then per frame each distinct image of Mn with its moment, the body-centre image reversed by its magnetic matrix.
class MnF2_Frames : public annealing_test::Search_Job_Test {
 protected:
  MnF2_Frames() : Search_Job_Test("annealing_frames_", "mm", "mnf2_m_sa.pcr", "sxtal/mnf2_m.int") {}
};

TEST_F(MnF2_Frames, MomentsOfTheImagesEachCycle) {
  RD::Run.NumTemps = 1;
  RD::Run.Nconfg = 2;
  RD::Run.NumThCyc = 1;
  RD::Pattern(1).Ls2 = 6;
  SA::Simulated_Annealing(1, RD::Run.Nre);
  const Lines snl = engine_test::file_lines("mm.snl");
  ASSERT_GE(snl.size(), 8u);
  EXPECT_EQ(snl[4], "Magnetic Structure ");
  EXPECT_EQ(snl[5], "VECK   0");
  EXPECT_EQ(snl[6], "MULT  16 16");
  EXPECT_EQ(vx::rt::trim(snl[7]), "SYMM x,y,z");
  // Two frames of two images each (0 0 0 and 1/2 1/2 1/2), the header written once.
  EXPECT_EQ(std::count(snl.begin(), snl.end(), "MULT  16 16"), 1);
  EXPECT_EQ(std::count(snl.begin(), snl.end(), "    16"), 2);
  const auto frame = std::find(snl.rbegin(), snl.rend(), "    16").base();
  ASSERT_EQ(snl.end() - frame, 4);
  EXPECT_EQ(*frame, "ATOM Mn          0.00000     0.00000     0.00000     MMN2");
  EXPECT_EQ(*(frame + 2), "ATOM Mn          0.50000     0.50000     0.50000     MMN2");
  // The body-centre image's moment is the first one's through its operator's magnetic matrix (v,-u,-w).
  const std::string first = *(frame + 1), second = *(frame + 3);
  ASSERT_EQ(first.size(), 91u) << first;
  EXPECT_EQ(first.substr(0, 10), "Sk_j      ");
  auto component = [](const std::string& l, int c) { return std::stof(l.substr(static_cast<size_t>(10 + 12 * (c - 1)), 12)); };
  EXPECT_GT(std::fabs(component(first, 3)), 1.0f) << first;
  EXPECT_FLOAT_EQ(component(second, 1), component(first, 2));
  EXPECT_FLOAT_EQ(component(second, 2), -component(first, 1));
  EXPECT_FLOAT_EQ(component(second, 3), -component(first, 3));
  EXPECT_EQ(first.substr(82), "  0.00000");
}

// An atom outside the cell is brought in, and the cells crossed move its phase (k = (1/2 0 0)): 1.25 gives 0.25 and
// the phase -0.5, while the model's MagPh stays 0; a second frame writes no header again.
TEST_F(MnF2_Frames, AtomOutsideTheCellAndItsPhase) {
  RD::Atoms(1).Val(1) = 1.25f;
  RD::Phase(1).Nvk = 1;
  RD::Restraints(1).Kvec(1).K = {0.5f, 0.0f, 0.0f};
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(40, "f.snl", o);
  SA::Write_Magnetic_Frame(1, 0, 40);
  SA::Write_Magnetic_Frame(1, 0, 40);
  vx::rt::close(40);
  const Lines f = engine_test::file_lines("f.snl");
  ASSERT_GE(f.size(), 20u);
  EXPECT_EQ(f[0], "MULT  16 16");
  EXPECT_EQ(f[17], "    16");
  EXPECT_EQ(f[18], "ATOM Mn          0.25000     0.00000     0.00000     MMN2");
  EXPECT_EQ(f[19].substr(82), " -0.50000");
  EXPECT_EQ(RD::Atoms(1).Val(12), 0.0f);
  EXPECT_EQ(std::count(f.begin(), f.end(), "MULT  16 16"), 1);
  EXPECT_EQ(std::count(f.begin(), f.end(), "    16"), 2);
}

}  // namespace
