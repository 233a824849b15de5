// The magnetic space-group store and its text file: the whole table, where the file is looked for,
// and every way a read fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"

namespace md = ORVL_Magnetic_Database;
namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Read on first use and kept for the rest of the run, as several tests start from it. Entry i is
// line i + 1 of the file. Callers share one list and have to copy it before an edit.
const Lines& table_lines() {
  static const Lines lines = [] {
    Lines l;
    std::ifstream in(std::string(VX_SHARE_DIR) + "/Docs/magnetic_data.txt");
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
  }();
  return lines;
}

// Line number (from 1) of the first line that starts with start.
int line_starting(const std::string& start) {
  // Because the result counts from 1, using it as an index gives the line after the match: for a
  // header on line p, l[p] is the type and l[p + 1] the operator count. A result of 0 means that
  // nothing matched; the test has then failed but goes on, so callers that index with it should
  // check it first.
  const Lines& l = table_lines();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind(start, 0) == 0) return static_cast<int>(i) + 1;
  ADD_FAILURE() << "no line starts with " << start;
  return 0;
}

// Steers the read through the VARDEX variable: read_table points it at the suite's share folder,
// read_changed at a scratch folder with an edited copy. Both leave the outcome in the module's
// error flag and text for the test to look at.
class MagneticDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx_magnetic_database_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "Docs");
    // The store is global to the module, so a test must not start with what another one loaded.
    md::Release_Magnetic_Database();
  }
  // Tests point VARDEX at other folders or unset it, so it is set back here for whatever runs next
  // in the process.
  void TearDown() override {
    md::Release_Magnetic_Database();
    ::setenv("VARDEX", VX_SHARE_DIR, 1);
    fs::remove_all(dir_);
  }
  // Reads the suite's own table.
  void read_table() {
    ::setenv("VARDEX", VX_SHARE_DIR, 1);
    md::Read_Magnetic_Database();
  }
  // Reads the suite's table changed by edit, from the scratch folder.
  void read_changed(const std::function<void(Lines&)>& edit) {
    // A copy, so the edits of one test never reach the shared lines. Each call starts from the
    // unchanged table again, and edits do not add up.
    Lines l = table_lines();
    edit(l);
    std::ofstream out(dir_ / "Docs" / "magnetic_data.txt");
    for (const std::string& s : l) out << s << '\n';
    // Closing writes out what the stream still buffers. Without it the read below could find the
    // table cut short.
    out.close();
    ::setenv("VARDEX", dir_.c_str(), 1);
    md::Read_Magnetic_Database();
  }
  std::string error() const { return md::Database_Error_Text.trimmed(); }
  fs::path dir_;
};

TEST_F(MagneticDatabase, WholeTable) {
  read_table();
  ASSERT_FALSE(md::Database_Error) << error();
  ASSERT_TRUE(md::Database_Allocated);
  const auto& d = md::Magnetic_Group_Database;

  EXPECT_EQ(d.Nonhex_Rotation_Name(1).trimmed(), "1");
  EXPECT_EQ(d.Nonhex_Rotation_Xyz(48).trimmed(), "-z,-y,x");
  EXPECT_EQ(d.Hex_Rotation_Name(2).trimmed(), "6z");
  EXPECT_EQ(d.Hex_Rotation_Xyz(2).trimmed(), "x-y,x,z");
  // x-y,x,z: columns (1,1,0), (-1,0,0), (0,0,1).
  const int six[9] = {1, 1, 0, -1, 0, 0, 0, 0, 1};
  // k / 3 + 1 is the column and k % 3 + 1 the row: k = 3 is element (1,2), the -1 of x-y.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(d.Hex_Rotation_Matrix(k % 3 + 1, k / 3 + 1, 2), six[k]) << k;

  // The first type of each crystal system follows the last of the one before.
  struct Opens { int group, parent; } opens[] = {{1, 1}, {8, 3}, {99, 16}, {661, 75}, {1231, 143}, {1339, 168}, {1503, 195}};
  // Both sides of each border are checked: group 99 opens with parent 16, so group 98 must still
  // have 15. Group 1 has nothing before it.
  for (const Opens& o : opens) {
    EXPECT_EQ(d.BNS_Number_Parts(1, o.group), o.parent) << o.group;
    if (o.group > 1) {
      EXPECT_EQ(d.BNS_Number_Parts(1, o.group - 1), o.parent - 1) << o.group;
    }
  }
  EXPECT_EQ(d.BNS_Number(1651).trimmed(), "230.149");
  EXPECT_EQ(d.OG_Number(1651).trimmed(), "230.5.1651");
  EXPECT_EQ(d.BNS_Symbol(1651).trimmed(), "Ia'-3'd'");
  EXPECT_EQ(d.OG_Number_Parts(3, 1651), 1651);

  int types[5] = {0, 0, 0, 0, 0};
  int most_ops = 0, most_vectors = 0, most_sites = 0, most_positions = 0, sites = 0;
  for (int g = 1; g <= md::Max_Magnetic_Groups; ++g) {
    const int t = d.Group_Type(g);
    // Stops the test before a bad type is used as an index into types, which has places 0 to 4.
    ASSERT_TRUE(t >= 1 && t <= 4) << g;
    ++types[t];
    // The sum takes the sites of the first description alone; the OG sites of type 4 count towards
    // the maxima below but not here.
    sites += d.Site_Count(g);
    most_ops = std::max(most_ops, d.Operator_Count(g));
    most_vectors = std::max(most_vectors, d.BNS_Lattice_Count(g));
    most_sites = std::max(most_sites, d.Site_Count(g));
    for (int s = 1; s <= d.Site_Count(g); ++s) most_positions = std::max(most_positions, d.Site_Position_Count(s, g));
    if (t == 4) {
      most_ops = std::max(most_ops, d.OG_Operator_Count(g));
      most_vectors = std::max(most_vectors, d.OG_Lattice_Count(g));
      most_sites = std::max(most_sites, d.OG_Site_Count(g));
      for (int s = 1; s <= d.OG_Site_Count(g); ++s)
        most_positions = std::max(most_positions, d.OG_Site_Position_Count(s, g));
    }
  }
  // The four counts add up to the whole table: 230 + 230 + 674 + 517 = 1651.
  EXPECT_EQ(types[1], 230);
  EXPECT_EQ(types[2], 230);
  EXPECT_EQ(types[3], 674);
  EXPECT_EQ(types[4], 517);
  EXPECT_EQ(sites, 14212);
  // Equality and not just an upper limit: the largest entries fill the arrays exactly, so a
  // dimension that is too generous fails here as well as one that is too small. The limits are 96
  // operators, 6 lattice vectors, 27 sites and 96 positions.
  EXPECT_EQ(most_ops, md::Max_Group_Operators);
  EXPECT_EQ(most_vectors, md::Max_Lattice_Vectors);
  EXPECT_EQ(most_sites, md::Max_Wyckoff_Sites);
  EXPECT_EQ(most_positions, md::Max_Site_Positions);

  // P_S1 (1.3): the anti-translation is (1|0,0,1/2)' in the BNS cell and (1|0,0,1)' in the OG cell, doubled along c.
  EXPECT_EQ(d.Group_Type(3), 4);
  EXPECT_EQ(d.BNS_Symbol(3).trimmed(), "P_S1");
  EXPECT_EQ(d.OG_Symbol(3).trimmed(), "P_2s1");
  EXPECT_EQ(d.Operator_Count(3), 2);
  EXPECT_EQ(d.BNS_Op_Time_Reversal(2, 3), -1);
  EXPECT_EQ(d.BNS_Op_Translation(3, 2, 3), 1);
  EXPECT_EQ(d.BNS_Op_Translation_Den(2, 3), 2);
  EXPECT_EQ(d.OG_Operator_Count(3), 2);
  EXPECT_EQ(d.OG_Op_Translation(3, 2, 3), 1);
  EXPECT_EQ(d.OG_Op_Translation_Den(2, 3), 1);
  EXPECT_EQ(d.OG_Op_Time_Reversal(2, 3), -1);
  // The indices are component, vector and group: the third lattice vector of group 3 is 2 along c,
  // which matches the doubled cell.
  EXPECT_EQ(d.OG_Lattice_Vector(3, 3, 3), 2);
  EXPECT_EQ(d.Site_Multiplicity(1, 3), 2);
  EXPECT_EQ(d.OG_Site_Position_Count(1, 3), 2);
  // The OG-BNS transformation's rows are the new basis vectors: c doubled.
  EXPECT_EQ(d.OG_BNS_Rotation(3, 3, 3), 2);
  EXPECT_EQ(d.OG_BNS_Origin_Den(3), 1);
  // Letters run from the last site up to the general position, which is listed first.
  EXPECT_EQ(d.Site_Letter(1, 1).trimmed(), "a");
  const int g = 1651;
  EXPECT_EQ(d.Site_Letter(d.Site_Count(g), g).trimmed(), "a");
  // With n sites the first one has the n-th letter. The sum holds up to 26 sites; for 27 it would
  // give '{', the character after 'z', so that case has a test of its own.
  EXPECT_EQ(d.Site_Letter(1, g).str(), std::string(1, static_cast<char>('a' + d.Site_Count(g) - 1)));
}

TEST_F(MagneticDatabase, TheGeneralPositionOfTwentySevenSitesIsCapitalA) {
  read_table();
  ASSERT_FALSE(md::Database_Error) << error();
  const auto& d = md::Magnetic_Group_Database;
  int found = 0;
  for (int g = 1; g <= md::Max_Magnetic_Groups; ++g)
    if (d.Site_Count(g) == 27) {
      ++found;
      EXPECT_EQ(d.Site_Letter(1, g).str(), "A") << g;
      // The capital stands in for a 27th letter, and the second site goes on with the 26th.
      EXPECT_EQ(d.Site_Letter(2, g).str(), "z") << g;
    }
  // Without a group of 27 sites the loop would check nothing and still pass.
  EXPECT_GT(found, 0);
}

TEST_F(MagneticDatabase, AllocationAndRelease) {
  md::Release_Magnetic_Database();  // on an unallocated store: nothing
  EXPECT_FALSE(md::Database_Allocated);
  md::Allocate_Magnetic_Database();
  ASSERT_TRUE(md::Database_Allocated);
  // A mark that shows whether the next call allocates again: fresh arrays would not be expected to
  // hold 77.
  md::Magnetic_Group_Database.Group_Type(5) = 77;
  md::Allocate_Magnetic_Database();  // a second one does nothing
  EXPECT_EQ(md::Magnetic_Group_Database.Group_Type(5), 77);
  // The sizes follow from the dimensions with 4-byte integers: 3 * 3 * 96 * 27 * 1651 * 4 =
  // 154058112, and for the offsets 3 * 96 * 27 * 1651 * 4 = 51352704. A change of any limit
  // changes these numbers too.
  EXPECT_EQ(md::Magnetic_Group_Database.BNS_Site_Xyz.bytes(), 154058112u);
  EXPECT_EQ(md::Magnetic_Group_Database.OG_Site_Offset.bytes(), 51352704u);
  md::Release_Magnetic_Database();
  EXPECT_FALSE(md::Database_Allocated);
  EXPECT_FALSE(md::Magnetic_Group_Database.BNS_Site_Moment.allocated());
  read_table();
  EXPECT_FALSE(md::Database_Error) << error();
  EXPECT_TRUE(md::Database_Allocated);
  EXPECT_EQ(md::Magnetic_Group_Database.Group_Type(5), 2);  // 2.5, P-11'
}

TEST_F(MagneticDatabase, WhereTheFileIsLookedFor) {
  struct Case { const char* vardex; const char* path; } cases[] = {
      {"/opt/vardex", "/opt/vardex/Docs/magnetic_data.txt"},
      {"/opt/vardex/", "/opt/vardex/Docs/magnetic_data.txt"},
      {"/opt/vardex\\", "/opt/vardex/Docs/magnetic_data.txt"},
      {"/opt/vardex   ", "/opt/vardex/Docs/magnetic_data.txt"},
  };
  // A slash, a backslash or blanks at the end of the value are dropped before /Docs is added, so
  // the path has a single slash there.
  for (const Case& c : cases) EXPECT_EQ(md::Magnetic_Database_Path(c.vardex), c.path) << "[" << c.vardex << "]";

  const std::string undefined =
      " => The VARDEX environment variable is not defined! \r\n"
      "    This is needed for localizing the data base: magnetic_data.txt\r\n"
      "    that should be within the %VARDEX%/Docs directory";
  ::setenv("VARDEX", "   ", 1);
  // A value of blanks alone counts as undefined and gives the same message as a variable that is
  // not set.
  md::Read_Magnetic_Database();
  EXPECT_TRUE(md::Database_Error);
  EXPECT_EQ(error(), undefined);
  ::unsetenv("VARDEX");
  md::Read_Magnetic_Database();
  EXPECT_TRUE(md::Database_Error);
  EXPECT_EQ(error(), undefined);
  // The arrays are large, and a read that never gets as far as an open file leaves them
  // unallocated.
  EXPECT_FALSE(md::Database_Allocated);

  // This folder is never made, so the opening fails. The slash added to the value shows that the
  // message gives the cleaned path, without a doubled slash.
  const std::string missing = (dir_ / "nowhere").string();
  ::setenv("VARDEX", (missing + "/").c_str(), 1);
  md::Read_Magnetic_Database();
  EXPECT_TRUE(md::Database_Error);
  EXPECT_EQ(error(), "     Error opening the data base: " + missing + "/Docs/magnetic_data.txt");
  EXPECT_FALSE(md::Database_Allocated);
}

TEST_F(MagneticDatabase, NumberingOfThePointOperations) {
  // l[4] is the line of the fifth operation, whose number 5 becomes 6 while the rest of the line
  // stays readable. The failure is thus one of numbering and not of reading.
  read_changed([](Lines& l) { l[4].replace(0, 1, "6"); });
  EXPECT_TRUE(md::Database_Error);
  EXPECT_EQ(error(), "Error in numbering of nonhexagonal point operators");
  EXPECT_EQ(md::Magnetic_Group_Database.Nonhex_Rotation_Name(4).trimmed(), "2z");
  EXPECT_EQ(md::Magnetic_Group_Database.Nonhex_Rotation_Name(5).trimmed(), "3xyz-1");  // the fifth is stored
  EXPECT_EQ(md::Magnetic_Group_Database.Nonhex_Rotation_Matrix(3, 1, 5), 1);

  // The 48 non-hexagonal lines come first, so index 71 is the last hexagonal operation, number 24.
  // Both digits are replaced, the second by a blank, so that the number reads as 1.
  read_changed([](Lines& l) { l[48 + 23].replace(0, 2, "1 "); });
  EXPECT_TRUE(md::Database_Error);
  EXPECT_EQ(error(), "Error in numbering of hexagonal point operators");
}

// A read that fails names the entry and the line it failed on and leaves the flag up.
TEST_F(MagneticDatabase, BrokenTables) {
  // The edits below use indices and the messages count lines from 1, hence the extra 1 in each
  // message: l[p2 + 2], the first operator, is reported as line p2 + 3.
  const int p2 = line_starting("3 1 \"3.1\" \"P2\"");  // group 8: its type, then its operator count
  const int size = static_cast<int>(table_lines().size());
  // The header of the last group. Its operators begin on line last + 3, so a table cut to last + 5
  // lines keeps three of the 96, and the read runs out on line last + 6.
  const int last = line_starting("230 149 ");
  struct Case {
    const char* name;
    std::function<void(Lines&)> edit;
    std::string message;
  } cases[] = {
      {"a text for the type", [&](Lines& l) { l[static_cast<size_t>(p2)] = "x1"; },
       " => Error reading the data base at line " + std::to_string(p2 + 1) + " (group 8): \"x1\" is not an integer"},
      {"a real number", [&](Lines& l) { l[static_cast<size_t>(p2 + 2)] = "1 0 0 0.5 1 1"; },
       " => Error reading the data base at line " + std::to_string(p2 + 3) + " (group 8): \"0.5\" is not an integer"},
      {"an integer beyond 32 bits", [&](Lines& l) { l[static_cast<size_t>(p2)] = "4294967297"; },
       " => Error reading the data base at line " + std::to_string(p2 + 1) +
           " (group 8): \"4294967297\" is not an integer"},
      {"too many operators", [&](Lines& l) { l[static_cast<size_t>(p2 + 1)] = "97"; },
       " => Error reading the data base at line " + std::to_string(p2 + 2) +
           " (group 8): 97 operators, not within 0 to 96"},
      {"a negative count", [&](Lines& l) { l[static_cast<size_t>(p2 + 1)] = "-2"; },
       " => Error reading the data base at line " + std::to_string(p2 + 2) +
           " (group 8): -2 operators, not within 0 to 96"},
      {"the table cut in its last group", [&](Lines& l) { l.resize(static_cast<size_t>(last + 5)); },
       " => Error reading the data base at line " + std::to_string(last + 6) +
           " (group 1651): the file ends before the table does"},
      {"an empty file", [](Lines& l) { l.clear(); },
       " => Error reading the data base at line 1 (non-hexagonal point operation 1): the file ends before the table "
       "does"},
  };
  // A header that was not found gives 0, and the edits would then hit the point operations at the
  // top of the table.
  ASSERT_GT(p2, 0);
  ASSERT_GT(last, 0);
  // resize must shorten the table; on a shorter one it would append empty lines instead.
  ASSERT_GT(size, last + 5);
  // The store is not released between the cases, so each read starts from what the failed one
  // before it left and has to replace the old message with its own.
  for (const Case& c : cases) {
    read_changed(c.edit);
    EXPECT_TRUE(md::Database_Error) << c.name;
    EXPECT_EQ(error(), c.message) << c.name;
  }
  // The next good read clears the error state.
  read_table();
  EXPECT_FALSE(md::Database_Error) << error();
}

TEST_F(MagneticDatabase, TooManyPositionsOrLatticeVectors) {
  const int p1 = line_starting("1 1 \"1.1\" \"P1\"");
  // P1: type, operator count, operator, lattice count, 3 vectors, site count, site line.
  read_changed([&](Lines& l) { l[static_cast<size_t>(p1 + 3)] = "7"; });
  // Each count in this test is one over its limit: 7 for 6, 97 for 96 and 28 for 27. The message
  // names the line of the count itself, index p1 + 3 being line p1 + 4.
  EXPECT_EQ(error(), " => Error reading the data base at line " + std::to_string(p1 + 4) +
                         " (group 1): 7 lattice vectors, not within 0 to 6");
  read_changed([&](Lines& l) { l[static_cast<size_t>(p1 + 8)] = "97 1 \"a\""; });
  // The position count is the first item of the site's line, so the message can name the site as
  // well as the group.
  EXPECT_EQ(error(), " => Error reading the data base at line " + std::to_string(p1 + 9) +
                         " (group 1): 97 positions of Wyckoff site 1, not within 0 to 96");
  read_changed([&](Lines& l) { l[static_cast<size_t>(p1 + 7)] = "28"; });
  EXPECT_EQ(error(), " => Error reading the data base at line " + std::to_string(p1 + 8) +
                         " (group 1): 28 Wyckoff sites, not within 0 to 27");
}

// Items of one read may stand on one line, one per line or split at any blank; a comma separates
// like a blank and a slash ends the read.
TEST_F(MagneticDatabase, LayoutOfTheReads) {
  const int last = line_starting("230 149 ");
  // Group 1651: header, type, operator count, then its 96 operators one per line.
  const size_t first_op = static_cast<size_t>(last + 2);
  read_changed([&](Lines& l) {
    std::string joined;
    // The blank keeps the last number of one operator from running into the first number of the
    // next.
    for (size_t i = first_op; i < first_op + 96; ++i) joined += l[i] + " ";
    // Erased first, while the indices still fit; the joined line then goes in where the first
    // operator stood, and the lines after it move up by 95.
    l.erase(l.begin() + static_cast<long>(first_op), l.begin() + static_cast<long>(first_op + 96));
    l.insert(l.begin() + static_cast<long>(first_op), joined);
  });
  ASSERT_FALSE(md::Database_Error) << error();
  // The translations are stored with the group index last, 3 * 96 = 288 integers to a group, so
  // group 1651 takes the elements from 475200 up to but not including 475488.
  std::vector<int> one_line(md::Magnetic_Group_Database.BNS_Op_Translation.data() + 3 * 96 * 1650,
                            md::Magnetic_Group_Database.BNS_Op_Translation.data() + 3 * 96 * 1651);
  read_changed([&](Lines& l) {
    Lines split;
    for (size_t i = 0; i < l.size(); ++i) {
      if (i < first_op || i >= first_op + 96) {
        split.push_back(l[i]);
        continue;
      }
      std::string s = l[i];
      // Cuts at one blank at a time and gives each piece a line: "1 0 0 0 1 1" becomes 1, 0, 0, 0,
      // 1 and "1,". Two blanks in a row would give an empty line.
      for (size_t b = s.find(' '); b != std::string::npos; b = s.find(' ')) {
        split.push_back(s.substr(0, b));
        s.erase(0, b + 1);
      }
      // The comma at the end of each operator adds a separator next to the line end and must not
      // be taken for an empty item.
      split.push_back(s + ",");
    }
    l = split;
  });
  ASSERT_FALSE(md::Database_Error) << error();
  std::vector<int> split(md::Magnetic_Group_Database.BNS_Op_Translation.data() + 3 * 96 * 1650,
                         md::Magnetic_Group_Database.BNS_Op_Translation.data() + 3 * 96 * 1651);
  // The unchanged table is read last, as the reference for both layouts. The copies above were
  // needed because each read overwrites the same elements.
  read_table();
  ASSERT_FALSE(md::Database_Error) << error();
  std::vector<int> plain(md::Magnetic_Group_Database.BNS_Op_Translation.data() + 3 * 96 * 1650,
                         md::Magnetic_Group_Database.BNS_Op_Translation.data() + 3 * 96 * 1651);
  EXPECT_EQ(one_line, plain);
  EXPECT_EQ(split, plain);

  // A slash ends the header's read: the OG symbol keeps what it held.
  const int p1 = line_starting("1 1 \"1.1\" \"P1\"");
  // Written into the store before the read, so the test relies on the read using the allocated
  // arrays again without clearing them. A release in between would lose the mark.
  md::Magnetic_Group_Database.OG_Symbol(1) = "kept";
  // Index p1 - 1 is the header line itself. The new text also uses commas and single quotes; the
  // OG number stands before the slash and is read, the symbol after it is not.
  read_changed([&](Lines& l) { l[static_cast<size_t>(p1 - 1)] = "1,1,'1.1','P1',1,1,1,'1.1.1' / \"P1\""; });
  ASSERT_FALSE(md::Database_Error) << error();
  EXPECT_EQ(md::Magnetic_Group_Database.OG_Number(1).trimmed(), "1.1.1");
  EXPECT_EQ(md::Magnetic_Group_Database.OG_Symbol(1).trimmed(), "kept");
}

}  // namespace
