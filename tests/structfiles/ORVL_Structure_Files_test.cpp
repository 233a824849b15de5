/*
 * Checks the entry points that load and read structure files, comparing the shared Format_Error
 * flag and its message as well as the data handed back. Most tests go through read(), which passes
 * one Read's members as the outputs of a single call, while message() gives the error text without
 * its padding. Tests reuse a Read on purpose, because what an earlier file left in it shows
 * whether the next call resets it. The error state outlives a test, so each check relies on the
 * call made just before it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace {

namespace SF = ORVL_Structure_Files;

const std::string Data = std::string(VX_TEST_DATA_DIR) + "/structfiles/entry/";

std::string message() { return SF::Format_Error_Message.trimmed(); }

struct Read {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  SF::Job_Record job;
  SF::File_Lines lines;
};

// With keep_lines false a null pointer goes in place of the lines, so r.lines stays untouched and
// the text comes from path. With it true, r.lines should still be empty, since lines already held
// are read instead of the file.
void read(const std::string& path, Read& r, std::optional<std::string_view> kind = std::nullopt,
          bool keep_lines = false) {
  SF::Read_Structure_File(path, r.cell, r.group, r.atoms, kind, std::nullopt, &r.job, keep_lines ? &r.lines : nullptr);
}

TEST(StructureFileEntry, MissingOrEmptyFileSameMessageFromEveryEntry) {
  for (const std::string& name : {Data + "no_such_file.qvl", Data + "empty.qvl"}) {
    SCOPED_TRACE(name);
    const std::string expected = "The file " + name + " contains nothing";
    SF::File_Lines text;
    SF::Load_Text_File(name, text);
    EXPECT_TRUE(SF::Format_Error);
    EXPECT_EQ(message(), expected);
    EXPECT_EQ(text.Count, 0);
    EXPECT_FALSE(text.Lines.allocated());

    for (std::optional<std::string_view> kind : {std::optional<std::string_view>(), std::optional<std::string_view>("cif"),
                                                 std::optional<std::string_view>("pcr"),
                                                 std::optional<std::string_view>("SHX")}) {
      Read r;
      // Without this first read the zero counts below would hold for a fresh Read too and prove no
      // reset.
      read(Data + "nacl.qvl", r);  // something to be reset
      ASSERT_FALSE(SF::Format_Error) << message();
      // The blanks added to the name must not show up in the message, which is compared with the
      // bare name.
      SF::Read_Structure_File(name + "   ", r.cell, r.group, r.atoms, kind, std::nullopt, &r.job, &r.lines);
      EXPECT_TRUE(SF::Format_Error) << kind.value_or("none");
      EXPECT_EQ(message(), expected) << kind.value_or("none");
      EXPECT_EQ(r.atoms.Atom_Count, 0);
      EXPECT_EQ(r.group.Number, 0);
      EXPECT_EQ(r.job.Num_Phases, 0);
      EXPECT_EQ(r.lines.Count, 0);  // left as it was
    }
  }
}

TEST(StructureFileEntry, LoadKeepsLinesWholeAndLeavesTheErrorState) {
  // An error set beforehand makes it visible if a successful load touches the state.
  SF::Set_Format_Error("earlier");
  SF::File_Lines text;
  SF::Load_Text_File(Data + "line_2048.qvl", text);
  EXPECT_EQ(message(), "earlier");  // a load that succeeds never clears
  ASSERT_EQ(text.Count, 6);
  // 2048 characters is the longest line accepted; the file with 2049 below is refused.
  EXPECT_EQ(text.Lines(3).size(), 2048u);
  EXPECT_EQ(text.Lines(6), "ATOM Cl1 Cl- 0.5 0.5 0.5 0.8 1.0");

  // Windows line ends are dropped.
  SF::Load_Text_File(Data + "nacl_crlf.qvl", text);
  ASSERT_EQ(text.Count, 5);
  EXPECT_EQ(text.Lines(1), "TITLE Rock salt test");

  SF::Load_Text_File(Data + "line_2049.qvl", text);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(message(), "The line 3 of the file " + Data + "line_2049.qvl is longer than 2048 characters");
  // text held five lines from the load before, so zero shows that a failed load empties it.
  EXPECT_EQ(text.Count, 0);

  Read r;
  read(Data + "line_2049.qvl", r);
  EXPECT_EQ(message(), "The line 3 of the file " + Data + "line_2049.qvl is longer than 2048 characters");
  // Unlike a plain load, a read clears the error left by the call before it, so the same r can be
  // used after a failure.
  read(Data + "line_2048.qvl", r);
  EXPECT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(r.atoms.Atom_Count, 2);
}

TEST(StructureFileEntry, KindChoosesTheReader) {
  // The .qvl reader for no kind and for any code but cif, pcr and shx.
  for (std::optional<std::string_view> kind :
       {std::optional<std::string_view>(), std::optional<std::string_view>("qvl"), std::optional<std::string_view>("ci")}) {
    // "ci" is among the kinds to show that the start of a known code is not enough to choose its
    // reader.
    Read r;
    read(Data + "nacl.qvl", r, kind);
    ASSERT_FALSE(SF::Format_Error) << message();
    EXPECT_EQ(r.group.Number, 225);
    ASSERT_EQ(r.atoms.Atom_Count, 2);
    EXPECT_EQ(r.atoms.Atoms(2).Charge, -1.0f);
    EXPECT_EQ(r.job.Title.trimmed(), "ROCK SALT TEST");
  }

  // "CIF", "Cif" and "cif" reach the same reader, which is not the .qvl one.
  Read qvl_path;
  // The CIF file is given to the .qvl reader only to obtain that reader's message, which the loop
  // below must not see again.
  read(Data + "silicon.cif", qvl_path);
  const std::string qvl_message = message();
  std::optional<std::string> first;
  for (std::string_view kind : {"cif", "CIF", "Cif"}) {
    Read r;
    read(Data + "silicon.cif", r, kind);
    // Flag, message, atom count, group and first cell length are joined into one string, so a
    // single comparison covers them; the first spelling sets the reference for the other two.
    const std::string seen = std::to_string(SF::Format_Error) + "|" + message() + "|" + std::to_string(r.atoms.Atom_Count) +
                             "|" + std::to_string(r.group.Number) + "|" + std::to_string(r.cell.Lengths(1));
    if (!first) first = seen;
    EXPECT_EQ(seen, *first) << kind;
    EXPECT_NE(message(), qvl_message) << kind;
    EXPECT_EQ(r.job.Num_Phases, 0) << kind;  // only the .qvl reader fills the job
  }
}

TEST(StructureFileEntry, WindowsLineEndsReadAsUnixOnes) {
  Read unix_file, windows_file;
  read(Data + "nacl.qvl", unix_file);
  read(Data + "nacl_crlf.qvl", windows_file);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(windows_file.group.Number, unix_file.group.Number);
  ASSERT_EQ(windows_file.atoms.Atom_Count, 2);
  // Exact equality is right for these floats, as both files should give the same digits to
  // convert.
  EXPECT_EQ(windows_file.atoms.Atoms(2).Occupancy, unix_file.atoms.Atoms(2).Occupancy);
  EXPECT_EQ(windows_file.atoms.Atoms(2).B_Iso, unix_file.atoms.Atoms(2).B_Iso);
  EXPECT_EQ(windows_file.cell.Lengths(1), unix_file.cell.Lengths(1));
}

TEST(StructureFileEntry, ReadersSeeLinesCutTo132FileLinesKeepThemWhole) {
  Read r;
  read(Data + "biso_past_column_132.qvl", r, std::nullopt, true);
  ASSERT_FALSE(SF::Format_Error) << message();
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  EXPECT_EQ(r.atoms.Atoms(1).B_Iso, 0.0f);  // the number past column 132 is not seen
  ASSERT_EQ(r.lines.Count, 3);
  // The kept line has all its 136 characters although the reader saw 132, hence the B_Iso of 0
  // above.
  EXPECT_EQ(r.lines.Lines(3).size(), 136u);

  // Given lines are read instead of the file, even a missing one; the long line is cut again.
  SF::File_Lines given = r.lines;
  // Offset 5 is just past "ATOM ", and three characters replace three, so the line stays 136 long
  // and its last number stays past column 132.
  given.Lines(3).replace(5, 3, "Ni1");
  Read again;
  SF::Read_Structure_File(Data + "no_such_file.qvl", again.cell, again.group, again.atoms, std::nullopt, std::nullopt,
                          nullptr, &given);
  ASSERT_FALSE(SF::Format_Error) << message();
  ASSERT_EQ(again.atoms.Atom_Count, 1);
  EXPECT_EQ(again.atoms.Atoms(1).Label.trimmed(), "Ni1");
  EXPECT_EQ(again.atoms.Atoms(1).B_Iso, 0.0f);
  EXPECT_EQ(given.Count, 3);
}

TEST(StructureFileEntry, ReadingTwiceKeepsOnlyTheSecondFile) {
  Read r;
  read(Data + "nacl.qvl", r);
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  read(Data + "kcl.qvl", r);
  ASSERT_FALSE(SF::Format_Error) << message();
  ASSERT_EQ(r.atoms.Atom_Count, 3);
  // The atom array has exactly as many elements as the count; going from 2 atoms to 3 and back to
  // 2 tries both growing and shrinking.
  EXPECT_EQ(r.atoms.Atoms.size(), 3);
  EXPECT_EQ(r.atoms.Atoms(1).Label.trimmed(), "K1");
  EXPECT_EQ(r.job.Title.trimmed(), " General Job: Orvalib");  // the first file's title is gone
  read(Data + "nacl.qvl", r);
  ASSERT_EQ(r.atoms.Atom_Count, 2);
  EXPECT_EQ(r.atoms.Atoms(2).Label.trimmed(), "Cl1");
}

}  // namespace
