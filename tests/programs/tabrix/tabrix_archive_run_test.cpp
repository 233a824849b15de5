// The archive runs in a scratch copy of the experiment folder: the import, then CREATE_ARCHIVE (with and without the
// reflections) and ARCHIVE.CIF, each output equal to its golden file and read back by the library's CIF reader;
// the failures that leave no archive behind; the bond and angle rows of a real structure that gives them no su.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "tabrix_run_support.hpp"
#include "tabrix_text_support.hpp"

namespace fs = std::filesystem;
namespace SF = ORVL_Structure_Files;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

// The version and the experiment's date vary with the build and the folder, not with the archive.
Lines masked(Lines lines) {
  for (std::string& l : lines) {
    if (l.find("formatted by TABRIX (") != std::string::npos) l = "<version line>";
    if (l.find("Date of diffraction experiment : ") != std::string::npos) l = "<date line>";
  }
  return lines;
}

// The values of one column of the loops of a CIF, through the library's tokens.
std::vector<std::string> column(const SF::Text_Lines& lines, const std::string& tag) {
  SF::CIF_Token_List tokens;
  SF::Read_CIF_Tokens(lines, 1, lines.size(), tokens);
  EXPECT_FALSE(tokens.Failed) << tokens.Message;
  std::vector<std::string> values;
  for (int i = 1; i <= tokens.Count; ++i) {
    if (tokens.Tokens(i).Kind != SF::CIF_Token_Kind::Loop) continue;
    std::vector<std::string> tags;
    int j = i + 1;
    for (; j <= tokens.Count && tokens.Tokens(j).Kind == SF::CIF_Token_Kind::Tag; ++j) tags.push_back(tokens.Tokens(j).Text);
    std::size_t at = 0;
    while (at < tags.size() && tags[at] != tag) ++at;
    if (at == tags.size()) continue;
    for (std::size_t k = 0; j <= tokens.Count && tokens.Tokens(j).Kind != SF::CIF_Token_Kind::Tag &&
                            tokens.Tokens(j).Kind != SF::CIF_Token_Kind::Loop &&
                            tokens.Tokens(j).Kind != SF::CIF_Token_Kind::Block;
         ++j, ++k) {
      if (k % tags.size() == at) values.push_back(tokens.Tokens(j).Text);
    }
  }
  return values;
}

SF::Text_Lines text_lines(const Lines& l) {
  SF::Text_Lines t(static_cast<int>(l.size()));
  for (std::size_t i = 0; i < l.size(); ++i) t(static_cast<int>(i) + 1) = l[i];
  return t;
}

// What an archive must carry of the structure: cell and esds, group, every atom, and aniso, bond and angle
// labels that are atom labels.
void expect_structure(const Lines& archive, const std::string& what) {
  const SF::Text_Lines lines = text_lines(archive);
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  SF::Read_CIF_Structure(lines, lines.size(), cell, group, atoms);
  EXPECT_NEAR(cell.Lengths(1), 7.4312f, 1e-4f) << what;
  EXPECT_NEAR(cell.Lengths(3), 12.0543f, 1e-4f) << what;
  EXPECT_NEAR(cell.Angles(2), 98.432f, 1e-3f) << what;
  EXPECT_EQ(group.Number, 14) << what;
  vx::rt::FVec<float, 6> values{}, sigmas{};
  int first = 1;
  SF::Read_CIF_Cell(lines, first, lines.size(), values, &sigmas);
  EXPECT_NEAR(sigmas(1), 0.0003f, 1e-6f) << what;
  EXPECT_NEAR(sigmas(2), 0.0005f, 1e-6f) << what;
  EXPECT_NEAR(sigmas(5), 0.002f, 1e-6f) << what;
  ASSERT_EQ(atoms.Atom_Count, 20) << what;
  EXPECT_EQ(vx::rt::trim(atoms.Atoms(1).Label.view()), "O1") << what;
  EXPECT_EQ(vx::rt::trim(atoms.Atoms(20).Label.view()), "H8") << what;
  const std::vector<std::string> labels = column(lines, "_atom_site_label");
  EXPECT_EQ(labels.size(), 20u) << what;
  const std::set<std::string> known(labels.begin(), labels.end());
  const std::vector<std::string> aniso = column(lines, "_atom_site_aniso_label");
  EXPECT_EQ(aniso.size(), 11u) << what;
  for (const char* tag : {"_atom_site_aniso_label", "_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2",
                          "_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                          "_geom_angle_atom_site_label_3"}) {
    const std::vector<std::string> v = column(lines, tag);
    EXPECT_FALSE(v.empty()) << what << " " << tag;
    for (const std::string& l : v) EXPECT_TRUE(known.count(l)) << what << " " << tag << " " << l;
  }
  ORVL_Atoms::Release_Atom_List(atoms);
}

// The lines of the text field that follows the item, after its heading lines (" .res SHELXL file: ...", a rule).
Lines embedded(const Lines& archive, const std::string& item) {
  Lines field;
  std::size_t k = 0;
  while (k < archive.size() && archive[k] != item) ++k;
  for (k += 2; k < archive.size() && archive[k] != ";"; ++k) {
    const bool heading = field.empty() && (archive[k].rfind(" .", 0) == 0 || archive[k].rfind("#-", 0) == 0 ||
                                           archive[k].rfind("..", 0) == 0);
    if (!heading) field.push_back(archive[k]);
  }
  return field;
}

class TabrixArchiveRun : public vxtest::UnitListingTest {
 protected:
  TabrixArchiveRun() : UnitListingTest("tabrix_archive_run_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    const fs::path archive = fs::path(VX_TEST_DATA_DIR) / "tabrix/archive";
    const fs::path sample = dir_ / "VXL" / "Jane_Doe" / "S1";
    work_ = sample / "abc12_nov16";
    fs::create_directories(sample);
    fs::copy(archive / "abc12_nov16", work_, fs::copy_options::recursive);
    fs::copy_file(archive / "Mo_abc12_01_0001.sfrm", sample / "Mo_abc12_01_0001.sfrm");
    settings_ = dir_ / "program";
    fs::create_directories(settings_);
    // The refinement suite's settings name the structure and its folder.
    wingx_ = dir_ / "wingx";
    fs::create_directories(wingx_);
    std::ofstream(wingx_ / "wingx.ini") << "[Structure]\nStructureDirectory=" << work_.string()
                                        << "\nStructureName=abc12\n";
    ::setenv("WINGXDIR", wingx_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("WINGXDIR");
    UnitListingTest::TearDown();
  }
  tabrix_test::Run Tabrix(const std::vector<std::string>& args) {
    return tabrix_test::run_tabrix(VX_PROGRAM_PATH, work_, args, "", settings_);
  }
  Lines file(const std::string& name) { return vxtest::ReadLines((work_ / name).string()); }
  fs::path work_, settings_, wingx_;
};

TEST_F(TabrixArchiveRun, TheArchivesOfTheFolder) {
  ASSERT_EQ(Tabrix({"abc12_0m.p4p"}).status, 0);
  tabrix_test::Run r = Tabrix({"CREATE_ARCHIVE", "abc12", "import"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, "     1. abc12.cif"), 1);
  EXPECT_EQ(count_containing(r.screen, "     2. import.cif"), 1);
  EXPECT_EQ(count_containing(r.screen, "   >>> TABRIX_ARCHIVE.cif file has been created."), 1);
  const Lines plain = file("tabrix_archive.cif");
  vxtest::ExpectSameLines(masked(plain), masked(vxtest::Fixture("tabrix/archive/golden", "tabrix_archive.cif")),
                          "tabrix_archive.cif");
  EXPECT_FALSE(fs::exists(work_ / "tabrix_archive.cif.part"));
  expect_structure(plain, "tabrix_archive.cif");
  EXPECT_EQ(embedded(plain, "_shelx_res_file"), file("abc12.res"));
  EXPECT_EQ(count_containing(plain, "_shelx_hkl_file"), 0);

  r = Tabrix({"CREATE_ARCHIVE", "abc12", "import", "INCLUDE_HKL"});
  EXPECT_EQ(r.status, 0);
  const Lines with_hkl = file("tabrix_archive_hkl.cif");
  vxtest::ExpectSameLines(masked(with_hkl), masked(vxtest::Fixture("tabrix/archive/golden", "tabrix_archive_hkl.cif")),
                          "tabrix_archive_hkl.cif");
  expect_structure(with_hkl, "tabrix_archive_hkl.cif");
  EXPECT_EQ(embedded(with_hkl, "_shelx_hkl_file"), file("abc12.hkl"));
  // The checksums the structure CIF carries, computed by the generator from the files.
  EXPECT_EQ(count_containing(with_hkl, "_shelx_res_checksum"), 1);
  EXPECT_EQ(count_containing(with_hkl, "_shelx_hkl_checksum"), 1);

  r = Tabrix({"ARCHIVE.CIF", "CIFDEP", "ACTA"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.screen, "   >> archive_tabrix.cif file has been created."), 1);
  const Lines completed = file("archive_tabrix.cif");
  vxtest::ExpectSameLines(masked(completed), masked(vxtest::Fixture("tabrix/archive/golden", "archive_tabrix.cif")),
                          "archive_tabrix.cif");
  expect_structure(completed, "archive_tabrix.cif");
  EXPECT_EQ(embedded(completed, "_iucr_refine_instructions_details"), file("abc12.res"));
  EXPECT_EQ(count_containing(completed, "#===END OF CIF FILE FOR ABC12"), 1);
  EXPECT_EQ(count_containing(completed, "_publ_section_abstract"), 1);
  EXPECT_FALSE(fs::exists(work_ / "archive_tabrix.cif.part"));
}

TEST_F(TabrixArchiveRun, FailuresLeaveNoArchive) {
  // No input at all: the three lines, status 1, no archive.
  fs::remove(work_ / "abc12.cif");
  tabrix_test::Run r = Tabrix({"CREATE_ARCHIVE", "abc12", "import"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, " >>> abc12.cif does not exist !"), 1);
  EXPECT_EQ(count_containing(r.log, " >>> import.cif does not exist !"), 1);
  EXPECT_EQ(count_containing(r.log, "CIF files does not exist. Program will be stopped !"), 1);
  EXPECT_FALSE(fs::exists(work_ / "tabrix_archive.cif"));
  // A structure CIF without lines: the older archive stays, and no work file.
  std::ofstream(work_ / "tabrix_archive.cif") << "older archive\n";
  std::ofstream(work_ / "abc12.cif").flush();
  r = Tabrix({"CREATE_ARCHIVE", "abc12", "import"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, " > No lines could be read. Program will be stopped"), 1);
  EXPECT_EQ(file("tabrix_archive.cif"), Lines{"older archive"});
  EXPECT_FALSE(fs::exists(work_ / "tabrix_archive.cif.part"));
  // The archive completion without an archive.cif.
  fs::remove(work_ / "archive.cif");
  r = Tabrix({"ARCHIVE.CIF"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(work_ / "archive_tabrix.cif.part"));
  EXPECT_FALSE(fs::exists(work_ / "archive_tabrix.cif"));
  // An older completed archive stays as it was.
  std::ofstream(work_ / "archive_tabrix.cif") << "older completion\n";
  r = Tabrix({"ARCHIVE.CIF"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(file("archive_tabrix.cif"), Lines{"older completion"});
}

TEST_F(TabrixArchiveRun, TheNamesOfTheCommandLine) {
  // One name: it and import.cif; the second missing is left out of the header, the first numbered 1.
  std::ofstream(work_ / "job.cif") << "";
  fs::copy_file(work_ / "abc12.cif", work_ / "my_job.cif");
  const tabrix_test::Run r = Tabrix({"CREATE_ARCHIVE", "my_job.res"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, " >>> import.cif does not exist !"), 1);
  const Lines a = file("tabrix_archive.cif");
  EXPECT_EQ(count_containing(a, "#  1. my_job.cif"), 1);
  EXPECT_EQ(count_containing(a, "import.cif"), 0);
  EXPECT_EQ(count_containing(a, "data_ABC12"), 1);
}

// A real structure whose geometry rows give no su (paracetamol from COD, its rows cut to a few and one contact to
// a symmetry image added): both archives write each bond and angle with the value(su) that CONN's report prints,
// as cctbx propagates them for the same file, and keep every other field of the row as read.
class TabrixArchiveRowsRun : public tabrix_test::RunTest {
 protected:
  TabrixArchiveRowsRun() : RunTest("tabrix_archive_rows_run_", true) {}
};

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// The bond (6 words) and angle (8 words) rows of a file, in their order.
std::vector<std::vector<std::string>> geometry_rows(const Lines& lines) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : lines) {
    const std::vector<std::string> w = words_of(l);
    if ((w.size() == 6 || w.size() == 8) && (w.back() == "yes" || w.back() == "no") && w[1] == ".") rows.push_back(w);
  }
  return rows;
}

// The cctbx value and su of a row: a distance between its two labels, an angle at its middle label, the closest
// to the value written.
bool reference_of(const std::vector<std::string>& row, double value, double& ref, double& ref_su) {
  bool found = false;
  for (const std::string& line : vxtest::Fixture("geometry", "paracetamol_reference.txt")) {
    const std::vector<std::string> w = words_of(line);
    double v = 0, s = 0;
    if (row.size() == 6 && w.size() == 8 && w[0] == "dist" && w[2] == row[0] && w[4] == row[2]) {
      v = std::stod(w[6]);
      s = std::stod(w[7]);
    } else if (row.size() == 8 && w.size() == 11 && w[0] == "angle" && w[2] == row[2] &&
               ((w[4] == row[0] && w[7] == row[4]) || (w[4] == row[4] && w[7] == row[0]))) {
      v = std::stod(w[9]);
      s = std::stod(w[10]);
    } else {
      continue;
    }
    if (!found || std::fabs(v - value) < std::fabs(ref - value)) {
      ref = v;
      ref_su = s;
      found = true;
    }
  }
  return found;
}

TEST_F(TabrixArchiveRowsRun, GeometryRowsWithoutSuTakeTheReportsValueAndSu) {
  const fs::path fixture =
      fs::path(VX_TEST_DATA_DIR) / "tabrix/archive/rows_without_su/paracetamol_rows_without_su.cif";
  fs::copy_file(fixture, work_ / "paracetamol.cif");
  fs::copy_file(fixture, work_ / "archive.cif");
  const std::vector<std::vector<std::string>> deposited = geometry_rows(vxtest::ReadLines(fixture.string()));
  ASSERT_EQ(deposited.size(), 12u);

  ASSERT_EQ(Tabrix({"CREATE_ARCHIVE", "paracetamol"}).status, 0);
  ASSERT_EQ(Tabrix({"ARCHIVE.CIF"}).status, 0);
  std::ofstream(work_ / "job.qvl") << "READ_CIF paracetamol.cif\nCONN C7 ANG\n";
  const tabrix_test::Run conn = Tabrix({"job"});
  ASSERT_EQ(conn.status, 0);
  const auto site = [](const std::string& label) {
    std::string s = label.size() == 1 ? "  " + label : " " + label;
    s.resize(6, ' ');
    return "(" + s + ")";
  };

  for (const char* name : {"tabrix_archive.cif", "archive_tabrix.cif"}) {
    const std::vector<std::vector<std::string>> rows = geometry_rows(vxtest::ReadLines((work_ / name).string()));
    ASSERT_EQ(rows.size(), deposited.size()) << name;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const std::vector<std::string>& r = rows[k];
      const std::string what = std::string(name) + ": " + vx::rt::trim(std::accumulate(
          r.begin(), r.end(), std::string(), [](std::string a, const std::string& b) { return a + " " + b; }));
      const std::size_t v = r.size() == 6 ? 4 : 6;
      // Labels, codes and flag as deposited; the value becomes value(su).
      for (std::size_t i = 0; i < r.size(); ++i) {
        if (i != v) {
          EXPECT_EQ(r[i], deposited[k][i]) << what;
        }
      }
      double value = 0, su = 0, unit = 0, ref = 0, ref_su = 0;
      ASSERT_TRUE(tabrix_test::value_su(r[v], value, su, unit)) << what;
      ASSERT_TRUE(reference_of(r, value, ref, ref_su)) << what;
      EXPECT_NEAR(value, ref, 0.5 * unit + 1e-4) << what;
      EXPECT_NEAR(su, ref_su, 0.05 * ref_su + 0.5 * unit) << what << " (reference " << ref_su << ")";
      // Around C7 the report prints the very text: a bond from C7, an angle at C7.
      if (r.size() == 6 && (r[0] == "C7" || r[2] == "C7")) {
        const std::string other = r[0] == "C7" ? r[2] : r[0];
        EXPECT_EQ(count_containing(conn.log, site("C7") + "-" + site(other) + ": " + r[v] + " "), 1) << what;
      }
      if (r.size() == 8 && r[2] == "C7") {
        EXPECT_GE(count_containing(conn.log, site(r[0]) + "-" + site("C7") + "-" + site(r[4]) + ": " + r[v]), 1)
            << what;
      }
    }
  }
}

}  // namespace
