// The binary copy of the magnetic space-group store: the round trip, its byte layout and its failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"

namespace md = ORVL_Magnetic_Database;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Unformatted iterators take the bytes as they stand, blanks and line ends included. A file that
// cannot be opened gives an empty vector, so a missing file shows up in the caller's comparison.
Bytes file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so a picture shorter than the file already there leaves none of the old tail
// behind; the cut file in Refusals depends on this.
void put_bytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Puts four bytes together with the lowest first, whatever the machine's own byte order: 30 00 00
// 00 (hex) gives 48. The byte at + 3 must still lie inside b.
int int_at(const Bytes& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return static_cast<int>(v);
}

// The inverse of int_at: 97 is stored as 61 00 00 00 (hex). Shifting an unsigned value handles
// negative numbers by their bit pattern.
void set_int_at(Bytes& b, size_t at, int value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFFu);
}

// Every entry of the store up to every count, as one list of numbers (texts by their characters).
std::vector<int> defined_entries() {
  // Slots beyond a count are left out, so whatever they hold cannot make two stores differ. The
  // counts themselves go into the list, so a wrong count does.
  const auto& d = md::Magnetic_Group_Database;
  std::vector<int> v;
  auto text = [&](std::string_view s) { for (char c : s) v.push_back(c); };
  for (int i = 1; i <= md::Nonhex_Operations; ++i) {
    text(d.Nonhex_Rotation_Name(i).view());
    text(d.Nonhex_Rotation_Xyz(i).view());
    // The row index runs fastest, so a matrix is listed column by column: k = 2 is element (2,1),
    // k = 4 is element (1,2).
    for (int k = 1; k <= 9; ++k) v.push_back(d.Nonhex_Rotation_Matrix((k - 1) % 3 + 1, (k - 1) / 3 + 1, i));
  }
  for (int i = 1; i <= md::Hex_Operations; ++i) {
    text(d.Hex_Rotation_Name(i).view());
    text(d.Hex_Rotation_Xyz(i).view());
    for (int k = 1; k <= 9; ++k) v.push_back(d.Hex_Rotation_Matrix((k - 1) % 3 + 1, (k - 1) / 3 + 1, i));
  }
  for (int g = 1; g <= md::Max_Magnetic_Groups; ++g) {
    text(d.BNS_Number(g).view());
    text(d.BNS_Symbol(g).view());
    text(d.OG_Number(g).view());
    text(d.OG_Symbol(g).view());
    v.insert(v.end(), {d.BNS_Number_Parts(1, g), d.BNS_Number_Parts(2, g), d.OG_Number_Parts(1, g),
                       d.OG_Number_Parts(2, g), d.OG_Number_Parts(3, g), d.Group_Type(g)});
    // The OG transformation and the second pass apply to type 4 alone; group_bytes makes the same
    // choice, and the two must stay in step.
    const bool og = d.Group_Type(g) == 4;
    if (og) {
      for (int k = 1; k <= 9; ++k) v.push_back(d.OG_BNS_Rotation((k - 1) % 3 + 1, (k - 1) / 3 + 1, g));
      v.insert(v.end(), {d.OG_BNS_Origin(1, g), d.OG_BNS_Origin(2, g), d.OG_BNS_Origin(3, g), d.OG_BNS_Origin_Den(g)});
    }
    for (int pass = 0; pass < (og ? 2 : 1); ++pass) {
      const bool o = pass == 1;
      const int n = o ? d.OG_Operator_Count(g) : d.Operator_Count(g);
      v.push_back(n);
      for (int j = 1; j <= n; ++j)
        for (int k = 0; k < 6; ++k) {
          const auto& rot = o ? d.OG_Op_Rotation : d.BNS_Op_Rotation;
          const auto& tr = o ? d.OG_Op_Translation : d.BNS_Op_Translation;
          const auto& den = o ? d.OG_Op_Translation_Den : d.BNS_Op_Translation_Den;
          const auto& rev = o ? d.OG_Op_Time_Reversal : d.BNS_Op_Time_Reversal;
          // k picks the six integers of an operator: 0 the rotation, 1 to 3 the translation, 4 its
          // denominator, 5 the time reversal.
          v.push_back(k == 0 ? rot(j, g) : k < 4 ? tr(k, j, g) : k == 4 ? den(j, g) : rev(j, g));
        }
      const int m = o ? d.OG_Lattice_Count(g) : d.BNS_Lattice_Count(g);
      v.push_back(m);
      for (int j = 1; j <= m; ++j)
        for (int k = 1; k <= 4; ++k)
          v.push_back(k < 4 ? (o ? d.OG_Lattice_Vector : d.BNS_Lattice_Vector)(k, j, g)
                            : (o ? d.OG_Lattice_Den : d.BNS_Lattice_Den)(j, g));
      const int w = o ? d.OG_Site_Count(g) : d.Site_Count(g);
      v.push_back(w);
      for (int s = 1; s <= w; ++s) {
        const int p = o ? d.OG_Site_Position_Count(s, g) : d.Site_Position_Count(s, g);
        v.push_back(p);
        v.push_back(o ? d.OG_Site_Multiplicity(s, g) : d.Site_Multiplicity(s, g));
        text((o ? d.OG_Site_Letter : d.Site_Letter)(s, g).view());
        // A position adds 3 + 1 + 9 + 9 = 22 integers, which are the 88 bytes it takes in
        // group_bytes.
        for (int q = 1; q <= p; ++q) {
          for (int k = 1; k <= 3; ++k) v.push_back((o ? d.OG_Site_Offset : d.BNS_Site_Offset)(k, q, s, g));
          v.push_back((o ? d.OG_Site_Offset_Den : d.BNS_Site_Offset_Den)(q, s, g));
          for (int k = 1; k <= 9; ++k)
            v.push_back((o ? d.OG_Site_Xyz : d.BNS_Site_Xyz)((k - 1) % 3 + 1, (k - 1) / 3 + 1, q, s, g));
          for (int k = 1; k <= 9; ++k)
            v.push_back((o ? d.OG_Site_Moment : d.BNS_Site_Moment)((k - 1) % 3 + 1, (k - 1) / 3 + 1, q, s, g));
        }
      }
    }
  }
  return v;
}

// Bytes of one group by the layout's sizes, from the store's counts.
size_t group_bytes(int g) {
  const auto& d = md::Magnetic_Group_Database;
  const bool og = d.Group_Type(g) == 4;
  // The OG-BNS transformation is 9 + 3 + 1 = 13 integers, hence the 52 bytes.
  size_t n = 72 + 4 + (og ? 52 : 0);
  for (int pass = 0; pass < (og ? 2 : 1); ++pass) {
    const bool o = pass == 1;
    // An operator is six integers (24 bytes), a lattice vector three and a denominator (16 bytes).
    // The 4 bytes of the count are there even when the count is 0.
    n += 4 + 24 * static_cast<size_t>(o ? d.OG_Operator_Count(g) : d.Operator_Count(g));
    n += 4 + 16 * static_cast<size_t>(o ? d.OG_Lattice_Count(g) : d.BNS_Lattice_Count(g));
    n += 4;
    // Before its positions a site has two integers and a one-byte letter, 9 bytes. Group 1, with
    // one operator, three vectors and one site of one position, comes to 76 + 28 + 52 + 4 + 97 =
    // 257.
    for (int s = 1; s <= (o ? d.OG_Site_Count(g) : d.Site_Count(g)); ++s)
      n += 9 + 88 * static_cast<size_t>(o ? d.OG_Site_Position_Count(s, g) : d.Site_Position_Count(s, g));
  }
  return n;
}

// Runs each test with a scratch folder as the current one, because the binary file goes by its
// bare name. The process number in the folder's name keeps test programs running at the same time
// apart.
class MagneticDatabaseBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vx_magnetic_binary_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Must be taken before the change of folder, or TearDown could not go back.
    home_ = fs::current_path();
    fs::current_path(dir_);
    ::setenv("VARDEX", VX_SHARE_DIR, 1);
    // Refusals begins with calls on an unallocated store, whatever ran before it in this process.
    md::Release_Magnetic_Database();
  }
  void TearDown() override {
    md::Release_Magnetic_Database();
    // The folder is left before it is deleted, or the process would stand in one that no longer
    // exists. remove_all deletes the links made by Refusals, not the device behind them.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  std::string error() const { return md::Database_Error_Text.trimmed(); }
  fs::path dir_, home_;
};

TEST_F(MagneticDatabaseBinary, RoundTripAndLayout) {
  md::Read_Magnetic_Database();
  ASSERT_FALSE(md::Database_Error) << error();
  const std::vector<int> from_text = defined_entries();
  // The 48 + 24 point operations at 4 + 8 + 10 + 36 = 58 bytes each.
  size_t expected_size = 4176;
  for (int g = 1; g <= md::Max_Magnetic_Groups; ++g) expected_size += group_bytes(g);

  put_bytes("magnetic_data.bin", Bytes(expected_size + 1000, 7));  // an older, longer file is replaced
  md::Write_Magnetic_Database_Binary();
  ASSERT_FALSE(md::Database_Error) << error();
  const Bytes b = file_bytes("magnetic_data.bin");
  ASSERT_EQ(b.size(), expected_size);
  // The tables: each point operation its place, 8 + 10 characters and nine integers.
  EXPECT_EQ(int_at(b, 0), 1);
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 22), "1       x,y,z     ");
  // Number 48 begins at byte 58 * 47 = 2726; the hexagonal table follows at 2784 and numbers from
  // 1 again.
  EXPECT_EQ(int_at(b, 58 * 47), 48);
  EXPECT_EQ(int_at(b, 58 * 48), 1);
  EXPECT_EQ(int_at(b, 58 * 71), 24);
  // Group 1 right after the tables, group 2 at byte 4433.
  EXPECT_EQ(int_at(b, 4176), 1);
  EXPECT_EQ(int_at(b, 4180), 1);
  EXPECT_EQ(std::string(b.begin() + 4184, b.begin() + 4196), "1.1         ");
  EXPECT_EQ(group_bytes(1), 257u);
  EXPECT_EQ(int_at(b, 4433), 1);
  EXPECT_EQ(int_at(b, 4437), 2);
  EXPECT_EQ(std::string(b.begin() + 4441, b.begin() + 4444), "1.2");

  // A fresh store read from the stream holds every entry again, the OG descriptions of type 4 included.
  md::Release_Magnetic_Database();
  // The binary read does not allocate the store itself; without this call it would be refused.
  md::Allocate_Magnetic_Database();
  md::Read_Magnetic_Database_Binary();
  ASSERT_FALSE(md::Database_Error) << error();
  // Compared with == inside EXPECT_TRUE, so a mismatch does not print both long lists.
  EXPECT_TRUE(defined_entries() == from_text);
  md::Write_Magnetic_Database_Binary();
  EXPECT_EQ(file_bytes("magnetic_data.bin"), b);
}

// The steps build on one another: no store, a store without a file, a good file damaged in two
// ways, and last a target that cannot be written.
TEST_F(MagneticDatabaseBinary, Refusals) {
  md::Read_Magnetic_Database_Binary();
  EXPECT_TRUE(md::Database_Error);
  EXPECT_EQ(error(), " => The magnetic data base is not allocated: magnetic_data.bin is not read");
  EXPECT_FALSE(md::Database_Allocated);
  md::Write_Magnetic_Database_Binary();
  EXPECT_EQ(error(), " => The magnetic data base is not loaded: magnetic_data.bin is not written");
  EXPECT_FALSE(fs::exists("magnetic_data.bin"));

  md::Allocate_Magnetic_Database();
  md::Read_Magnetic_Database_Binary();
  EXPECT_EQ(error(), "     Error opening the data base: magnetic_data.bin");

  // A good text read also lowers the error flag that the refused calls left up.
  md::Read_Magnetic_Database();
  ASSERT_FALSE(md::Database_Error) << error();
  md::Write_Magnetic_Database_Binary();
  ASSERT_FALSE(md::Database_Error) << error();
  const Bytes good = file_bytes("magnetic_data.bin");

  // Ten bytes into group 2, which starts at 4433: its two integers are whole, its number text is
  // cut after two characters.
  Bytes cut(good.begin(), good.begin() + 4443);
  put_bytes("magnetic_data.bin", cut);
  md::Read_Magnetic_Database_Binary();
  EXPECT_TRUE(md::Database_Error);
  EXPECT_EQ(error(), " => Error reading magnetic_data.bin, group 2: the file ends early");

  Bytes big = good;
  // The 76 bytes before it put the count at byte 4252; 97 is the smallest value over the limit.
  set_int_at(big, 4176 + 76, 97);  // group 1's operator count
  put_bytes("magnetic_data.bin", big);
  md::Read_Magnetic_Database_Binary();
  EXPECT_EQ(error(), " => Error reading magnetic_data.bin, group 1: 97 operators, not within 0 to 96");

  // /dev/full can be opened but fails writes for lack of space, so the error comes from the
  // writing and not from the opening. The regular file has to go first, as create_symlink does not
  // replace an existing name.
  fs::create_symlink("/dev/full", "full.bin");
  fs::remove("magnetic_data.bin");
  fs::create_symlink("full.bin", "magnetic_data.bin");
  md::Write_Magnetic_Database_Binary();
  EXPECT_TRUE(md::Database_Error);
  // A prefix test that leaves the end of the message open. The text, more than the flag, tells
  // this failure from the refused read before it.
  EXPECT_EQ(error().rfind(" => Error writing magnetic_data.bin", 0), 0u) << error();
}

}  // namespace
