// The absences program's input: the job file, the command line, the reflection files in their forms and the CIF items.
#include "core/Absenta_Input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Absenta_Dialog.hpp"
#include "absenta_test_support.hpp"
#include "kit/kit_test.hpp"
#include "rt/units.hpp"

namespace AI = Absenta_Input;
namespace AD = Absenta_Dialog;
namespace T = vx::kit::test;
using absenta_test::Data;
using absenta_test::File_Lines;
using absenta_test::Write_File;

using AbsentaInput = absenta_test::Absenta_Case;

namespace {

void Read_Job(const std::string& text) {
  Write_File("job.qvl", text);
  absenta_test::settings().Job_File = "job.qvl";
  absenta_test::settings().Error = 0;
  AI::read_absenta_qvl(absenta_test::settings(), absenta_test::Boxes());
}

int Open(const std::string& name) {
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  EXPECT_EQ(vx::rt::open(unit, name, o).code, 0);
  return unit;
}

}  // namespace

// Every keyword on its first four characters in any case, with its columns; a later line wins.
TEST_F(AbsentaInput, TheJobFileSetsEveryKeyword) {
  Read_Job("titl  A title here\nFILE  data/sub/crystal.hkl\nSYST o\nCENT n\nTHRE 5.5\nNSIG 2.5\nHKL_ 1\n"
           "LAMB 1.5406\nCELL 5 6 7 90 100 90\nPOWD\nANGM 60\nDFWH 2.0\nwave 0.71\nother line\n");
  const AI::Absence_Settings& s = absenta_test::settings();
  EXPECT_EQ(s.Error, 0);
  EXPECT_EQ(s.Title.trimmed(), "A title here");
  EXPECT_EQ(s.Reflection_File.trimmed(), "crystal.hkl");
  EXPECT_EQ(s.System, 'O');
  EXPECT_EQ(s.Centred, 'N');
  EXPECT_FALSE(s.Check_Centred);
  EXPECT_FLOAT_EQ(s.Threshold, 5.5f);
  EXPECT_FLOAT_EQ(s.N_Sigma, 2.5f);
  EXPECT_EQ(s.Form, 1);
  EXPECT_FLOAT_EQ(s.Wavelength, 0.71f);
  EXPECT_FLOAT_EQ(s.Cell(2), 6.0f);
  EXPECT_FLOAT_EQ(s.Cell(5), 100.0f);
  EXPECT_TRUE(s.Powder);
  EXPECT_FLOAT_EQ(s.Max_Angle, 60.0f);
  EXPECT_FLOAT_EQ(s.N_FWHM, 2.0f);
  EXPECT_TRUE(T::boxes().empty());
}

TEST_F(AbsentaInput, CentredLettersAndTheSystemsCase) {
  const struct {
    const char* cent;
    char letter;
    bool check;
  } cases[] = {{"CENT n", 'N', false}, {"CENT x", 'Y', true}, {"CENT y", 'Y', true}, {"CENT", 'Y', true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cent);
    AI::set_defaults(absenta_test::settings());
    Read_Job(std::string("SYST c\n") + c.cent + "\n");
    EXPECT_EQ(absenta_test::settings().Error, 0);
    EXPECT_EQ(absenta_test::settings().System, 'C');
    EXPECT_EQ(absenta_test::settings().Centred, c.letter);
    EXPECT_EQ(absenta_test::settings().Check_Centred, c.check);
  }
}

// The job file's failures: the box of each, the error flag set.
TEST_F(AbsentaInput, JobFileFailuresShowTheirBox) {
  const struct {
    const char* text;  // nullptr: no file
    const char* message;
  } cases[] = {{nullptr, "Error opening the file: job.qvl"},
               {"SYST\nTITL t\n", "Crystallographic system was undefined!"},
               {"SYST z\n", "Illegal crystal system: Z"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    T::reset();
    std::filesystem::remove("job.qvl");
    AI::set_defaults(absenta_test::settings());
    absenta_test::settings().System = ' ';
    if (c.text) {
      Read_Job(c.text);
    } else {
      absenta_test::settings().Job_File = "job.qvl";
      AI::read_absenta_qvl(absenta_test::settings(), absenta_test::Boxes());
    }
    EXPECT_EQ(absenta_test::settings().Error, 1);
    ASSERT_EQ(T::boxes().size(), 1u);
    EXPECT_EQ(T::last_box().text, c.message);
  }
}

// A number that does not read keeps the default, says the keyword and the line, and the reading goes on.
TEST_F(AbsentaInput, AnUnreadableNumberKeepsTheDefault) {
  Read_Job("THRE much\nCELL 5 6 7\nNSIG 4\n");
  EXPECT_EQ(absenta_test::settings().Error, 0);
  EXPECT_FLOAT_EQ(absenta_test::settings().Threshold, 3.0f);
  EXPECT_FLOAT_EQ(absenta_test::settings().Cell(1), 0.0f);
  EXPECT_FLOAT_EQ(absenta_test::settings().N_Sigma, 4.0f);
  ASSERT_EQ(T::boxes().size(), 2u);
  EXPECT_EQ(T::boxes()[0].text, "Error reading the keyword THRE of the job file: THRE much");
  EXPECT_EQ(T::boxes()[1].text, "Error reading the keyword CELL of the job file: CELL 5 6 7");
}

TEST_F(AbsentaInput, TheCommandLineGivesTheJobFileAndCode) {
  const struct {
    const char* arg;
    const char* job;
    const char* code;
  } cases[] = {{"garnet", "garnet.qvl", "garnet"}, {"garnet.v2.qvl", "garnet.v2.qvl", "garnet"},
               {"sub/quartz", "quartz.qvl", "quartz"}};
  std::filesystem::create_directories("sub");
  const auto here = std::filesystem::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    std::filesystem::current_path(here);
    AD::absenta_command_line(absenta_test::session(), {c.arg});
    EXPECT_EQ(absenta_test::settings().Job_File.trimmed(), c.job);
    EXPECT_EQ(absenta_test::settings().Code.trimmed(), c.code);
  }
  // The folder of the argument became the current one.
  EXPECT_EQ(std::filesystem::current_path(), here / "sub");
  std::filesystem::current_path(here);
  AD::absenta_command_line(absenta_test::session(), {});
  EXPECT_EQ(absenta_test::settings().Job_File.trimmed(), "");
}

// The forms read to their ends: SHELX keeps its final 0 0 0 line and stops there, the CIF loops do not keep it;
// fixed columns past a short line read as blank; blank lines of the free form are passed over.
TEST_F(AbsentaInput, TheSingleCrystalFormsReadToTheirEnds) {
  Write_File("a.hkl", "   1   0   0  100.00    2.00\n   0   2   0   50.5\n   0   0   0    0.00    0.00\n"
                      "TITL what a reducer may add after the list\n");
  Write_File("c.hkl", "1 0 0 100 2\n0 2 0 50.5 1\n\n0 0 3 7 1\n");
  const struct {
    const char* file;
    int form;
    int n;
    float last;
  } cases[] = {{"a.hkl", 0, 3, 0.0f}, {"c.hkl", 1, 3, 7.0f},
               {"p21c_loop.cif", 2, 430, 0.0f}, {"p21c_cosines.cif", 2, 430, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    absenta_test::settings().Reflection_File = c.form == 2 ? Data(c.file) : std::string(c.file);
    absenta_test::settings().Form = c.form;
    absenta_test::settings().Code = "x";
    AI::Observed_Reflection_List list;
    int unit = 0;
    ASSERT_TRUE(AI::read_reflections(absenta_test::settings(), list, unit, absenta_test::Boxes()));
    EXPECT_GT(unit, 0);
    vx::rt::close(unit);
    EXPECT_EQ(list.N, c.n);
    if (c.form != 2) {
      EXPECT_FLOAT_EQ(list.Intensity(list.N), c.last);
      EXPECT_EQ(list.Capacity, 100);
    }
    if (c.form == 0) {
      EXPECT_FLOAT_EQ(list.Intensity(2), 50.5f);
    }
    if (c.form == 2) {
      // The SHELX form of the same data: the same rows.
      AI::Observed_Reflection_List shelx;
      absenta_test::settings().Reflection_File = Data("p21c_shelx.hkl");
      absenta_test::settings().Form = 0;
      ASSERT_TRUE(AI::read_reflections(absenta_test::settings(), shelx, unit, absenta_test::Boxes()));
      vx::rt::close(unit);
      ASSERT_EQ(shelx.N, list.N + 1);
      for (int i = 1; i <= list.N; ++i) {
        ASSERT_EQ(shelx.H(i) * 10000 + shelx.K(i) * 100 + shelx.L(i), list.H(i) * 10000 + list.K(i) * 100 + list.L(i));
        ASSERT_FLOAT_EQ(shelx.Intensity(i), list.Intensity(i));
      }
    }
  }
}

// A name without "." gets ".hkl" unless it is a CIF; a missing file says so and leaves an earlier listing alone.
TEST_F(AbsentaInput, AMissingReflectionFileLeavesTheListing) {
  Write_File("old.spg", "earlier\n");
  absenta_test::settings().Reflection_File = "nothing";
  absenta_test::settings().Code = "old";
  AI::Observed_Reflection_List list;
  int unit = 0;
  EXPECT_FALSE(AI::read_reflections(absenta_test::settings(), list, unit, absenta_test::Boxes()));
  EXPECT_EQ(absenta_test::settings().Reflection_File.trimmed(), "nothing.hkl");
  EXPECT_EQ(T::last_box().text, "Sorry, not found the reflection file nothing.hkl");
  EXPECT_EQ(File_Lines("old.spg"), std::vector<std::string>{"earlier"});
  absenta_test::settings().Reflection_File = "nothing";
  absenta_test::settings().CIF = true;
  EXPECT_FALSE(AI::read_reflections(absenta_test::settings(), list, unit, absenta_test::Boxes()));
  EXPECT_EQ(T::last_box().text, "Sorry, not found the reflection file nothing");
}

// Powder files: the count's two messages leave no listing (the one begun is dropped); the reading stops at the first reflection beyond
// the angle plus the FWHMs, whose intensity still counts in the maximum; a count above the lines ends at the file's
// end.
TEST_F(AbsentaInput, PowderFilesReadTheirCountAndStopAtTheAngle) {
  const struct {
    const char* text;
    const char* message;  // nullptr: read
    int n;
    float max;
  } cases[] = {
      {"Pattern t\nmany\n", "Error reading the number of reflections in file p.hkl", 0, 0.0f},
      {"Pattern t\n4\n", "The number of reflections read  4 is too low!", 0, 0.0f},
      {"Pattern t\n6\n1 0 0 0 10 1 10.0 0.1\n0 1 0 0 20 1 20.0 0.1\n0 0 1 0 30 1 40.1 0.1\n"
       "1 1 0 0 99 1 40.2 0.1\n1 1 1 0 5 1 41.0 0.1\n2 0 0 0 5 1 42.0 0.1\n",
       nullptr, 3, 99.0f},
      {"Pattern t\n50\n1 0 0 0 10 1 10.0 0.1\n0 1 0 0 20 1 20.0 0.1\n", nullptr, 2, 20.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    T::reset();
    Write_File("p.hkl", c.text);
    absenta_test::settings().Reflection_File = "p.hkl";
    absenta_test::settings().Powder = true;
    absenta_test::settings().Code = "p";
    absenta_test::settings().N_FWHM = 1.5f;
    AI::Observed_Reflection_List list;
    int unit = 0;
    const bool read = AI::read_reflections(absenta_test::settings(), list, unit, absenta_test::Boxes());
    EXPECT_EQ(absenta_test::settings().Title.trimmed(), "Pattern t");
    if (c.message) {
      EXPECT_FALSE(read);
      EXPECT_EQ(T::last_box().text, c.message);
      EXPECT_FALSE(std::filesystem::exists("p.spg"));
      EXPECT_FALSE(std::filesystem::exists("p.spg.part"));
      continue;
    }
    ASSERT_TRUE(read);
    vx::rt::close(unit);
    EXPECT_EQ(list.N, c.n);
    EXPECT_FLOAT_EQ(list.Max_Intensity, c.max);
  }
}

// The reflection loop is found with or without the cosine items; the two CIF items in their forms.
TEST_F(AbsentaInput, TheCifLoopAndItems) {
  int unit = Open(Data("p21c_cosines.cif"));
  EXPECT_TRUE(AI::locate_cif_reflection_loop(unit));
  std::string row;
  vx::rt::read_line(unit, row);
  EXPECT_EQ(File_Lines(Data("p21c_cosines.cif"))[23], row);
  vx::rt::Text<64> v;
  AI::read_cif_item(unit, "wave", v);
  EXPECT_EQ(v.trimmed(), "0.71073");
  vx::rt::close(unit);
  unit = Open(Data("p21c_loop.cif"));
  EXPECT_FALSE(AI::locate_cif_reflection_loop(unit));
  vx::rt::close(unit);

  const struct {
    const char* text;
    const char* key;
    const char* value;
  } cases[] = {
      {"_symmetry_cell_setting 'monoclinic'\n", "symmetry", "monoclinic"},
      {"_symmetry_cell_setting ?\n", "symmetry", ""},
      {"  _symmetry_cell_setting   cubic\n", "SYMMETRY", "cubic"},
      {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n 1.5406 a\n", "wave", "1.5406"},
      {"_diffrn_radiation_wavelength_id a\n_diffrn_radiation_wavelength 0.7\n", "wave", "0.7"},
      {"data_x\n", "wave", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write_File("item.cif", c.text);
    unit = Open("item.cif");
    vx::rt::Text<64> value = "kept";
    AI::read_cif_item(unit, c.key, value);
    EXPECT_EQ(value.trimmed(), c.value);
    value = "kept";
    AI::read_cif_item(unit, "other", value);
    EXPECT_EQ(value.trimmed(), "kept");
    vx::rt::close(unit);
  }
}
