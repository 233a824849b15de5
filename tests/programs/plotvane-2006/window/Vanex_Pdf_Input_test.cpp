// The pair-distribution input dialog through the kit's seam: CIF and SHELX imports written as .qvl and read back
// against gemmi's reading of the same CIFs, the file's lines, the state the next opening shows, the panel splitting
// and the refusals that leave nothing written.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit_test.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_pdf_input.hpp"

namespace {

using namespace vanex_window_test;
namespace D = vanex_dialogs;
namespace T = vx::kit::test;
namespace SF = ORVL_Structure_Files;
namespace fs = std::filesystem;

// Ends in a slash because the tests append bare file names. The same full path is also expected in
// the title line of an imported file.
const std::string Structures = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/structures/";

// Prepare_Pdf_Input does not return until the dialog closes, so the actions have to be started
// from a timer inside its event loop. The function looks again after 1 ms as long as the dialog is
// not visible. After 5000 further tries it gives up without running act. The action is captured by
// value, because the caller's frame is gone when the timer fires.
void when_shown(std::function<void()> act, int tries = 5000) {
  QTimer::singleShot(1, [act, tries]() {
    QWidget* d = T::dialog_widget(D::Dialog_Pdf_Input);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(act, tries - 1);
  });
}

// A refused Save leaves the dialog up: it is cancelled after the refusal's box, by the showing that asked for it
// only (a later showing of the dialog is left alone).
int Showing = 0;
void cancel_if_still_up() {
  // The number of the showing is copied now and compared when the timer fires. If showing 3 was
  // saved and closed and showing 4 is up by then, 3 differs from 4 and nothing is clicked. The
  // delay of 300 ms also bounds the time in which a test can still read the panel after a refusal.
  QTimer::singleShot(300, [showing = Showing] {
    if (showing == Showing && T::dialog_widget(D::Dialog_Pdf_Input))
      T::click_button(D::Dialog_Pdf_Input, K::IDCANCEL);
  });
}

struct Result {
  std::string file;
  // Starts at 7, which no test expects, so that a 0 or -1 read afterwards was set by the dialog: 0
  // after Save or a cancel, -1 after Run.
  int run = 7;
};

// Schedules the actions first and then opens the dialog, which blocks until a button closes it.
// Because of that, lambdas passed in may capture the test's local variables by reference.
Result run_dialog(std::function<void()> act) {
  when_shown([act] {
    // The calls that put and get fields name no dialog and work on the selected one, so the
    // selection must come before act.
    K::WDialogSelect(D::Dialog_Pdf_Input);
    act();
    cancel_if_still_up();
  });
  // Counted up before the dialog opens. The timers run only in its event loop, so
  // cancel_if_still_up sees the new number, and a timer left from the showing before no longer
  // matches.
  ++Showing;
  Result r;
  // A buffer of fixed length filled with blanks. When nothing was saved it trims to an empty
  // string, which is how the tests recognise a refusal or a cancel.
  std::string file(1024, ' ');
  D::Prepare_Pdf_Input(file, r.run);
  r.file = vx::rt::trim(file);
  return r;
}

// A file that cannot be opened gives no lines. Callers that index into the result without checking
// its size do so only once a save is known to have written the file.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

struct Expected_Atom {
  std::string label, element;
  double x, y, z, biso, occ, site_occ;
  std::vector<double> u;  // U11 U22 U33 U12 U13 U23 of an anisotropic atom
};
struct Expected {
  // The three lengths and then the three angles, counted from 0. The library counts from 1, so
  // Lengths(k) belongs to cell[k - 1] and Angles(k) to cell[k + 2]; Angles(2) is cell[4].
  double cell[6];
  std::string group;
  std::vector<Expected_Atom> atoms;
};

// Sorts the lines of the reading by their first word; whatever is not a known key is taken as the
// label of an atom. A missing file gives an empty result with no atoms.
Expected gemmi_reading(const std::string& name) {
  Expected e{};
  for (const std::string& line : lines_of(Structures + name + "_gemmi.txt")) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "cell") {
      for (double& c : e.cell) w >> c;
    } else if (key == "group") {
      std::getline(w, e.group);
      // getline keeps the blank that follows the key, and substr(1) drops it. The line needs at
      // least that one character, since substr throws when the text is empty.
      e.group = e.group.substr(1);
    } else if (key != "#" && key != "atoms") {
      // A blank line would also end up here, with an empty label, so the reading must not contain
      // one.
      Expected_Atom a;
      a.label = key;
      w >> a.element >> a.x >> a.y >> a.z >> a.biso >> a.occ >> a.site_occ;
      // Takes whatever numbers are left on the line. An isotropic atom has none, and its empty u
      // is what later selects the comparison with Biso.
      for (double u; w >> u;) a.u.push_back(u);
      e.atoms.push_back(a);
    }
  }
  return e;
}

// Gives each test a scratch folder, the open main window and a fresh dialog state. TearDown runs
// even after a failed ASSERT and before the members are destroyed, so the program is back in its
// starting folder when the scratch folder goes.
class PdfInput : public ::testing::Test {
 protected:
  Scratch s;
  std::string home = fs::current_path().string();
  void SetUp() override {
    open_main_window();
    // The dialog remembers its last save between openings. Without this reset a test would start
    // from the structure, parameters and output name of the one before it.
    Vanex_Test_Access::values<D::Pdf_Input_Record>() = D::Pdf_Input_State{};
  }
  void TearDown() override { fs::current_path(home); }
};

// Imports a structure file with its button and saves it as out.
Result import_and_save(int button, const std::string& file, const std::string& out, int save = D::Button_Pdf_Save) {
  return run_dialog([=] {
    // The answer to the file selection is set up before the click that asks for it. The 1 stands
    // for an accepted selection; a cancelled one is given as 0 with no files.
    T::answer({T::Answer_Kind::File, 1, {file}});
    T::click_button(D::Dialog_Pdf_Input, button);
    K::WDialogPutString(D::Field_Pdf_Output, out);
    T::click_button(D::Dialog_Pdf_Input, save);
  });
}

TEST_F(PdfInput, ImportedCifsAreWrittenAsGemmiReadsThem) {
  for (const char* name : {"nacl_fm3m", "mono_p21c", "rhomb_r3m"}) {
    SCOPED_TRACE(name);
    const std::string out = s.path(std::string(name) + ".qvl");
    const Result r = import_and_save(D::Button_Import_Cif, Structures + name + ".cif", out);
    ASSERT_EQ(r.file, out) << (T::boxes().empty() ? "" : T::last_box().text);
    EXPECT_EQ(r.run, 0);
    const std::vector<std::string> lines = lines_of(out);
    // Nine fixed lines, then the structure, then the DELTAS line. The check comes before the
    // indexing below, which would otherwise run past the end of a short file.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[0], "PATTERN_1   1.00");
    EXPECT_EQ(lines[1], "Title   QVL-file imported from file:" + Structures + name + ".cif");
    EXPECT_EQ(lines[2], "!           Rmin    Rstep     Rmax ");
    // The range and the values under it are those of a fresh dialog state, as only the import and
    // the output name were touched.
    EXPECT_EQ(lines[3], "PDF_RANGE    0.5000   0.0100  20.0000");
    EXPECT_EQ(lines[4], "QMAX    30.0000");
    EXPECT_EQ(lines[5], "DAMP     0.0120");
    EXPECT_EQ(lines[6], "BROAD    0.0200");
    EXPECT_EQ(lines[7], "JOBTYPE Neutrons");
    EXPECT_EQ(lines[8], "PHASE_01   1.00");
    EXPECT_EQ(lines.back(), "DELTAS   0.1000   0.2000");

    ORVL_Cell_Metrics::Cell_Type cell{};
    ORVL_Crystallographic_Symmetry::Space_Group group{};
    ORVL_Atoms::Atom_List atoms{};
    // The file is read by the library and not compared as text, so the test does not depend on how
    // the cell and atom lines are laid out.
    SF::Read_Structure_File(out, cell, group, atoms, "QVL");
    ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
    const Expected e = gemmi_reading(name);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(cell.Lengths(k), e.cell[k - 1], 1e-4);
      // The panel shows angles with four decimals and is read back on saving, which can shift a
      // value by 0.00005. The tolerance of 1e-4 leaves room for that.
      EXPECT_NEAR(cell.Angles(k), e.cell[k + 2], 1e-4);
    }
    EXPECT_EQ(group.HM_Symbol.trimmed(), e.group);
    ASSERT_EQ(atoms.Atom_Count, static_cast<int>(e.atoms.size()));
    for (int i = 1; i <= atoms.Atom_Count; ++i) {
      const ORVL_Atoms::Atom_Record& a = atoms.Atoms(i);
      const Expected_Atom& x = e.atoms[static_cast<std::size_t>(i - 1)];
      SCOPED_TRACE(x.label);
      EXPECT_EQ(a.Label.trimmed(), x.label);
      // Compared in capitals, so that spellings such as NA and Na count as the same element.
      EXPECT_EQ(vx::rt::upper(a.Chemical_Symbol.trimmed()), vx::rt::upper(x.element));
      EXPECT_NEAR(a.Position(1), x.x, 1e-4);
      EXPECT_NEAR(a.Position(2), x.y, 1e-4);
      EXPECT_NEAR(a.Position(3), x.z, 1e-4);
      // The suite's structure files carry the occupancy times the site's over the general multiplicity, and an
      // anisotropic atom its tensor in place of Biso.
      EXPECT_NEAR(a.Occupancy, x.site_occ, 1e-4);
      if (x.u.empty()) {
        EXPECT_NEAR(a.B_Iso, x.biso, 1e-4);
      } else {
        EXPECT_EQ(a.Thermal_Kind.trimmed(), "aniso");
        // The file may carry the tensor as beta: U_ij = beta_ij / (2 pi^2 a*_i a*_j).
        const bool beta = vx::rt::upper(a.Displacement_Kind.trimmed()) == "BETA";
        const int ij[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}};
        for (int k = 0; k < 6; ++k) {
          // Example for beta: in an orthogonal cell with a = 5, a* is 0.2 and the scale is 19.739
          // * 0.2 * 0.2 = 0.78957. A beta11 of 0.0078957 divided by it gives U11 = 0.01. A file
          // that carries U itself is divided by 1.
          const double scale = beta ? 2.0 * M_PI * M_PI * static_cast<double>(cell.Rec_Lengths(ij[k][0])) *
                                         static_cast<double>(cell.Rec_Lengths(ij[k][1]))
                                    : 1.0;
          EXPECT_NEAR(static_cast<double>(a.Displacement_Tensor(k + 1)) / scale, x.u[static_cast<size_t>(k)], 1e-4)
              << k;
        }
      }
    }
  }
}

TEST_F(PdfInput, AShelxCopyGivesTheSameAtoms) {
  for (const char* name : {"nacl_fm3m", "mono_p21c", "rhomb_r3m"}) {
    SCOPED_TRACE(name);
    const std::string out = s.path(std::string(name) + "_shx.qvl");
    // Closes with Run where the CIF test uses Save. Both write the file, and Run returns -1 as its
    // mark.
    const Result r = import_and_save(D::Button_Import_Shelx, Structures + name + ".res", out, D::Button_Pdf_Run);
    ASSERT_EQ(r.file, out) << T::last_box().text;
    EXPECT_EQ(r.run, -1);
    ORVL_Cell_Metrics::Cell_Type cell{};
    ORVL_Crystallographic_Symmetry::Space_Group group{};
    ORVL_Atoms::Atom_List atoms{};
    SF::Read_Structure_File(out, cell, group, atoms, "QVL");
    ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
    const Expected e = gemmi_reading(name);
    EXPECT_NEAR(cell.Lengths(1), e.cell[0], 1e-4);
    // The second angle is checked because it is the one that is free in the monoclinic cell, where
    // the others stay at 90.
    EXPECT_NEAR(cell.Angles(2), e.cell[4], 1e-4);
    ASSERT_EQ(atoms.Atom_Count, static_cast<int>(e.atoms.size()));
    for (int i = 1; i <= atoms.Atom_Count; ++i) {
      const Expected_Atom& x = e.atoms[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(atoms.Atoms(i).Label.trimmed(), x.label);
      EXPECT_NEAR(atoms.Atoms(i).Position(3), x.z, 1e-4);
    }
  }
}

TEST_F(PdfInput, PcrAndQvlImportsAndRefusedImportsLeaveThePanel) {
  const std::string pcr = std::string(VX_TEST_DATA_DIR) + "/engine/sequential/nacl_seq.pcr";
  const std::string from_pcr = s.path("from_pcr.qvl");
  ASSERT_EQ(import_and_save(D::Button_Import_Pcr, pcr, from_pcr).file, from_pcr) << T::last_box().text;
  ASSERT_EQ(D::Pdf_Input().atoms.Atom_Count, 2);
  EXPECT_EQ(D::Pdf_Input().atoms.Atoms(2).Label.trimmed(), "Cl");
  // The Save reads the panel back, whose occupancies carry five decimals.
  EXPECT_NEAR(D::Pdf_Input().atoms.Atoms(2).Occupancy, 0.02083f, 1e-6);
  // The file written is itself an input the QVL import takes.
  const std::string again = s.path("again.qvl");
  // Forgets the structure of the first save, so the two atoms found afterwards must come from the
  // file just imported.
  Vanex_Test_Access::values<D::Pdf_Input_Record>() = D::Pdf_Input_State{};
  ASSERT_EQ(import_and_save(D::Button_Import_Qvl, from_pcr, again).file, again) << T::last_box().text;
  ASSERT_EQ(D::Pdf_Input().atoms.Atom_Count, 2);
  EXPECT_NEAR(D::Pdf_Input().atoms.Atoms(2).Position(1), 0.5f, 1e-6);

  // A file the library refuses, and one without atoms: their messages, and the panel as it was.
  const std::string broken = s.put("broken.cif", "data_broken\n_cell_length_a 4.0\n");
  const std::string empty = s.put("empty.qvl", "TITLE nothing here\n");
  for (const auto& [button, file] : {std::pair{D::Button_Import_Cif, broken}, std::pair{D::Button_Import_Qvl, empty}}) {
    // Drops the boxes of earlier steps, so that the message checked below belongs to this import.
    T::reset();
    std::string before(4000, ' '), after(4000, ' ');
    // Names from a structured binding cannot be captured as they are in C++17, hence the copies
    // made in the capture list. The two texts are taken by reference and outlive the dialog, since
    // run_dialog returns only after it closes.
    const Result r = run_dialog([&, button = button, file = file] {
      K::WDialogGetString(D::Field_Pdf_Atoms, before);
      T::answer({T::Answer_Kind::File, 1, {file}});
      T::click_button(D::Dialog_Pdf_Input, button);
      // Reads the panel 150 ms after the click, when the import has been refused, and well before
      // the 300 ms after which the dialog is cancelled.
      QTimer::singleShot(150, [&] {
        K::WDialogSelect(D::Dialog_Pdf_Input);
        K::WDialogGetString(D::Field_Pdf_Atoms, after);
      });
    });
    EXPECT_EQ(r.file, "");
    ASSERT_FALSE(T::boxes().empty()) << file;
    EXPECT_FALSE(T::last_box().text.empty());
    // Two blank panels would be equal as well, so the panel must be shown to hold something before
    // the comparison means anything.
    EXPECT_NE(vx::rt::trim(before), "");
    EXPECT_EQ(after, before) << file;
    EXPECT_EQ(D::Pdf_Input().atoms.Atom_Count, 2);
  }
}

TEST_F(PdfInput, ATypedStructureIsCreatedAndTheNextOpeningShowsTheLastSave) {
  const std::string out = s.path("typed.qvl");
  // Line feeds alone, as the kit's field gives them, and a last line without a break.
  const std::string atoms = "Atom Na1 Na 0 0 0 1.25 1.0\nAtom Cl1 Cl 0.5 0.5 0.5 1.1 1.0";
  const Result r = run_dialog([&] {
    // Everything is typed and nothing imported, which is why the title below says created and
    // names no source file.
    K::WDialogPutString(D::Field_Pdf_Cell, "5.6402 5.6402 5.6402 90 90 90");
    K::WDialogPutString(D::Field_Pdf_Group, "F m -3 m");
    K::WDialogPutString(D::Field_Pdf_Atoms, atoms);
    K::WDialogPutRadioButton(D::Radio_Pdf_Xrays);
    K::WDialogPutReal(D::Field_Pdf_Rmax, 15.5f);
    K::WDialogPutString(D::Field_Pdf_Output, out);
    T::click_button(D::Dialog_Pdf_Input, D::Button_Pdf_Save);
  });
  ASSERT_EQ(r.file, out) << T::last_box().text;
  const std::vector<std::string> lines = lines_of(out);
  EXPECT_EQ(lines[1], "Title   QVL-file created by plotvane-2006:");
  EXPECT_EQ(lines[3], "PDF_RANGE    0.5000   0.0100  15.5000");
  EXPECT_EQ(lines[7], "JOBTYPE X-rays");
  ASSERT_EQ(D::Pdf_Input().atoms.Atom_Count, 2);
  // The numbers of an atom line are x, y, z, B and occupancy, so 1.1 and 1.0 are the last two of
  // the second line. Reading them shows that the end of a line without a break is not lost.
  EXPECT_NEAR(D::Pdf_Input().atoms.Atoms(2).B_Iso, 1.1f, 1e-6);
  EXPECT_NEAR(D::Pdf_Input().atoms.Atoms(2).Occupancy, 1.0f, 1e-6);

  // Reopened: the parameters, the radiation, the name and the structure of that Save; a cancelled import then
  // makes the title the imported form.
  std::string cell(132, ' '), group(132, ' '), shown_atoms(4000, ' '), name(512, ' ');
  float rmax = 0.0f;
  int radio = 0;
  const Result again = run_dialog([&] {
    // The fields are read before any click, so they show what the opening itself filled in.
    K::WDialogGetString(D::Field_Pdf_Cell, cell);
    K::WDialogGetString(D::Field_Pdf_Group, group);
    K::WDialogGetString(D::Field_Pdf_Atoms, shown_atoms);
    K::WDialogGetString(D::Field_Pdf_Output, name);
    K::WDialogGetReal(D::Field_Pdf_Rmax, rmax);
    // Asked with the first button of the group, the call gives the position of the chosen one: 2
    // is X-rays, the choice of the last save.
    K::WDialogGetRadioButton(D::Radio_Pdf_Neutrons, radio);
    T::answer({T::Answer_Kind::File, 0, {}});
    T::click_button(D::Dialog_Pdf_Input, D::Button_Import_Cif);
    T::click_button(D::Dialog_Pdf_Input, D::Button_Pdf_Run);
  });
  // Trimming takes off only the blanks at the end, so those in front belong to the expected text:
  // 12 columns with five decimals for a length, 10 with four for an angle.
  EXPECT_EQ(vx::rt::trim(cell), "     5.64020     5.64020     5.64020   90.0000   90.0000   90.0000");
  EXPECT_EQ(vx::rt::trim(group), "F m -3 m");
  EXPECT_NE(shown_atoms.find("Atom Cl1  Cl    0.50000  0.50000  0.50000  1.10000  1.00000"), std::string::npos);
  EXPECT_EQ(vx::rt::trim(name), out);
  EXPECT_FLOAT_EQ(rmax, 15.5f);
  EXPECT_EQ(radio, 2);
  EXPECT_EQ(again.run, -1);
  EXPECT_EQ(lines_of(out)[1], "Title   QVL-file imported from file:");
}

TEST_F(PdfInput, ThePanelSplitsAtLineFeedsAndKeepsEveryCharacter) {
  std::vector<std::string> lines;
  int count = 0;
  // Five lines go in and three come out: the empty one and the one with only blanks and a carriage
  // return are dropped, and the return after "4 5" is removed. The 9 at the very end checks the
  // character that no line feed follows.
  ASSERT_TRUE(D::Split_Text_Lines("Atom A1 C 0 0 0 1 1\n\n  \r\nAtom B2 O 1 2 3 4 5\r\nlast9", lines, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"Atom A1 C 0 0 0 1 1", "Atom B2 O 1 2 3 4 5", "last9"}));
  std::string many;
  for (int i = 0; i < 400; ++i) many += "x\n";
  EXPECT_TRUE(D::Split_Text_Lines(many, lines, count));
  EXPECT_EQ(count, 400);
  EXPECT_FALSE(D::Split_Text_Lines(many + "x", lines, count));

  struct Case {
    const char* cell;
    const char* group;
    const char* atoms;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"1 2 3", "P 1", "Atom A C 0 0 0 1 1", "Error reading the cell panel!"},
      {"4 4 4 90 90 ninety", "P 1", "Atom A C 0 0 0 1 1", "Error reading the cell panel!"},
      {"4 4 4 90 90 90", "P 1", "Atom A C 0 0", "Error reading the atoms panel!"},
      {"4 4 4 90 90 90", "P 1", "  atom A C 0.1 0.2 0.3 1 1\nnot an atom", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell + std::string(" / ") + c.atoms);
    int ierr = 7;
    std::string message;
    // The accepted case shows how lenient the atoms panel is: "atom" may be indented and in lower
    // case, and a line that does not begin with it is passed over. A line that does begin with it
    // but lacks numbers refuses the whole panel.
    D::Read_Structure_Panel(c.cell, c.group, c.atoms, ierr, message);
    EXPECT_EQ(ierr, c.message ? -1 : 0);
    EXPECT_EQ(message, c.message ? c.message : "");
  }
  // Taken from the accepted case, the last of the loop. The value serves again below to recognise
  // this structure.
  EXPECT_NEAR(D::Pdf_Input().atoms.Atoms(1).Position(3), 0.3f, 1e-6);
  int ierr = 7;
  std::string message;
  std::string atoms_401;
  for (int i = 0; i < 401; ++i) atoms_401 += "Atom A C 0 0 0 1 1\n";
  D::Read_Structure_Panel("4 4 4 90 90 90", "P 1", atoms_401, ierr, message);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(message, "Too many lines in the atoms panel (at most 400)");
  D::Read_Structure_Panel("4 4 4 90 90 90", "X 1/2", "Atom A C 0 0 0 1 1", ierr, message);
  EXPECT_EQ(ierr, -1);
  // The text comes from the reading of the symbol, so only its presence is checked.
  EXPECT_FALSE(message.empty());
  // The refused panels had z = 0, so 0.3 shows that a refusal keeps the structure read before it.
  EXPECT_EQ(D::Pdf_Input().atoms.Atoms(1).Position(3), 0.3f);
}

TEST_F(PdfInput, RefusedSavesWriteNothingAndKeepTheDialog) {
  // A plain file where the output path expects a folder, so creating afile/out.qvl fails on every
  // run.
  s.put("afile", "a file, not a folder\n");
  struct Case {
    const char* cell;
    const char* group;
    std::string out;
    // The text of the box, or empty where only the appearance of a box is required, as for the
    // refused group symbol.
    std::string message;
  };
  const std::string good = s.path("good.qvl");
  const std::vector<Case> cases = {
      {"1 2 3", "P 1", good, "Error reading the cell panel!"},
      {"4 4 4 90 90 90", "X 1/2", good, ""},
      {"4 4 4 90 90 90", "P 1", s.path("afile/out.qvl"), "Unable to create " + s.path("afile/out.qvl")},
      {"4 4 4 90 90 90", "P 1", "", "Unable to create"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell + std::string(" ") + c.group + " " + c.out);
    T::reset();
    // The dialog stays up after the refused Save, and the delayed cancel is what ends this call.
    // The result is therefore that of a cancel: no file name and a run of 0.
    const Result r = run_dialog([&] {
      K::WDialogPutString(D::Field_Pdf_Cell, c.cell);
      K::WDialogPutString(D::Field_Pdf_Group, c.group);
      K::WDialogPutString(D::Field_Pdf_Atoms, "Atom A C 0 0 0 1 1");
      K::WDialogPutString(D::Field_Pdf_Output, c.out);
      T::click_button(D::Dialog_Pdf_Input, D::Button_Pdf_Save);
    });
    EXPECT_EQ(r.file, "");
    EXPECT_EQ(r.run, 0);
    ASSERT_FALSE(T::boxes().empty());
    if (!c.message.empty()) { EXPECT_EQ(T::last_box().text, c.message); }
    EXPECT_FALSE(fs::exists(good));
    EXPECT_FALSE(fs::exists(s.path("afile/out.qvl")));
  }
  // A real field that is not a number is named.
  T::reset();
  const Result r = run_dialog([] {
    // Typed as text, because the call that puts a real takes a number and could not bring "abc"
    // into the field.
    T::type_into(D::Dialog_Pdf_Input, D::Field_Pdf_Qmax, "abc");
    T::click_button(D::Dialog_Pdf_Input, D::Button_Pdf_Save);
  });
  EXPECT_EQ(r.file, "");
  EXPECT_EQ(T::last_box().text, "The value of the field Qmax is not a number");
}

}  // namespace
