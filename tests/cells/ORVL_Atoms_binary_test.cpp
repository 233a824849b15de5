/*
 * Writes atom lists to an unformatted file, compares the file byte by byte with an image built
 * here, and reads it back. The file is a four-byte little-endian count followed by 599 bytes for
 * each atom, with nothing between them. AtomItem builds the expected bytes of an atom without
 * using the writer, and Numbered fills atoms with values that expose a misplaced field. The tests
 * of damaged files put raw bytes on disk and check both the returned flag and what is left in the
 * list.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "rt/binary.hpp"
#include "rt/units.hpp"

namespace {

using namespace ORVL_Atoms;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// Write, Read and TearDown share this one unit, so each helper closes it before another can open
// it.
constexpr int kUnit = 71;

class AtomListBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process get the same path, so TearDown has to remove the directory between them.
    dir_ = fs::temp_directory_path() / ("vx_atoms_binary_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    file_ = (dir_ / "atoms.bin").string();
  }
  void TearDown() override {
    vx::rt::close(kUnit);
    fs::remove_all(dir_);
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on. The unit is closed here
  // so that the file is finished before FileBytes opens it by path.
  void Write(const Atom_List& list) {
    ASSERT_TRUE(vx::rt::open(kUnit, file_, {.status = "replace", .action = "write", .form = "unformatted"}).ok());
    Write_Binary_Atom_List(list, kUnit);
    vx::rt::close(kUnit);
  }
  // Goes around the library to make files that its writer would not produce. Opening the stream
  // truncates the file, so no bytes of a longer earlier one remain, and an empty vector leaves a
  // file of length 0.
  void WriteBytes(const Bytes& b) {
    std::ofstream out(file_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  bool Read(Atom_List& list) {
    // EXPECT is used because ASSERT cannot return from a function with a result. The flag starts
    // false, so a reader that never sets it counts as failed.
    EXPECT_TRUE(vx::rt::open(kUnit, file_, {.status = "old", .action = "read", .form = "unformatted"}).ok());
    bool ok = false;
    Read_Binary_Atom_List(list, kUnit, ok);
    vx::rt::close(kUnit);
    return ok;
  }
  Bytes FileBytes() const {
    std::ifstream in(file_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
  std::string file_;
};

// Stores the lowest byte first, whatever the byte order of the machine: 3 becomes 03 00 00 00, and
// -2 becomes FE FF FF FF. The caller must leave room for four bytes from the offset.
void PutLE(Bytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xFFu);
}
// Copies the bit pattern, where a cast would convert the value: 1.0f gives 0x3F800000, not 1.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// The 599 bytes of one atom item built from the layout table, field by field at its offset.
Bytes AtomItem(const Atom_Record& a) {
  Bytes b(599, 0);
  // Copies as many bytes as the view holds and pads nothing, so each text must come at its full
  // field width: 20 for the label, 2 and 4 for the symbols, which leads to offset 26.
  auto text = [&b](size_t at, std::string_view s) { std::memcpy(b.data() + at, s.data(), s.size()); };
  text(0, a.Label.view());
  text(20, a.Chemical_Symbol.view());
  text(22, a.Scattering_Symbol.view());
  PutLE(b, 26, a.Active ? 0xFFFFFFFFu : 0u);
  PutLE(b, 30, static_cast<std::uint32_t>(a.Atomic_Number));
  PutLE(b, 34, static_cast<std::uint32_t>(a.Multiplicity));
  // Four arrays of three four-byte values follow each other, 12 bytes apart, from 38 to 86.
  // Position(3), for example, is at 38 + 8 = 46.
  for (int k = 0; k < 3; ++k) {
    PutLE(b, 38 + 4 * k, Bits(a.Position(k + 1)));
    PutLE(b, 50 + 4 * k, Bits(a.Position_Sigma(k + 1)));
    PutLE(b, 62 + 4 * k, Bits(a.Position_Multiplier(k + 1)));
    PutLE(b, 74 + 4 * k, static_cast<std::uint32_t>(a.Position_Code(k + 1)));
  }
  PutLE(b, 86, Bits(a.Occupancy));
  PutLE(b, 90, Bits(a.Occupancy_Sigma));
  PutLE(b, 94, Bits(a.Occupancy_Multiplier));
  PutLE(b, 98, static_cast<std::uint32_t>(a.Occupancy_Code));
  PutLE(b, 102, Bits(a.B_Iso));
  PutLE(b, 106, Bits(a.B_Iso_Sigma));
  PutLE(b, 110, Bits(a.B_Iso_Multiplier));
  PutLE(b, 114, static_cast<std::uint32_t>(a.B_Iso_Code));
  // The kinds take 4 and 5 characters, so the numbers after them start at the odd offset 127. The
  // layout has no alignment padding, which is why it is not copied from a struct.
  text(118, a.Displacement_Kind.view());
  text(122, a.Thermal_Kind.view());
  for (int k = 0; k < 6; ++k) {
    PutLE(b, 127 + 4 * k, Bits(a.Displacement_Tensor(k + 1)));
    PutLE(b, 151 + 4 * k, Bits(a.Displacement_Tensor_Sigma(k + 1)));
    PutLE(b, 179 + 4 * k, Bits(a.Displacement_Tensor_Multiplier(k + 1)));
    PutLE(b, 203 + 4 * k, static_cast<std::uint32_t>(a.Displacement_Tensor_Code(k + 1)));
  }
  // U_Equiv sits between the tensor arrays: the sigmas end at 151 + 24 = 175, and the multipliers
  // start four bytes later at 179.
  PutLE(b, 175, Bits(a.U_Equiv));
  PutLE(b, 227, Bits(a.Charge));
  PutLE(b, 231, Bits(a.Moment));
  for (int k = 0; k < 5; ++k) PutLE(b, 235 + 4 * k, static_cast<std::uint32_t>(a.Index_Slots(k + 1)));
  PutLE(b, 255, static_cast<std::uint32_t>(a.Free_Count));
  // Each of the three arrays takes 100 bytes. All 25 slots are stored, whatever Free_Count says,
  // so the item size is fixed.
  for (int k = 0; k < 25; ++k) {
    PutLE(b, 259 + 4 * k, Bits(a.Free_Values(k + 1)));
    PutLE(b, 359 + 4 * k, Bits(a.Free_Multipliers(k + 1)));
    PutLE(b, 459 + 4 * k, static_cast<std::uint32_t>(a.Free_Codes(k + 1)));
  }
  // The last 40 bytes complete the 599. The Wyckoff letter has no place in the item.
  text(559, a.Information.view());
  return b;
}

// Distinct values in every field, so that a field written at the wrong place shows.
Atom_Record Numbered(int seed) {
  Atom_Record a;
  // Seed and field number both enter the value: seed 2 with k = 11 gives 2011 * 0.5 = 1005.5.
  // Halves of this size are exact in a float, so bytes can be compared.
  auto f = [seed](int k) { return static_cast<float>(seed * 1000 + k) * 0.5f; };
  // This makes 21 characters for a 20-byte field, so the label fills it with no blank left.
  a.Label = "Lbl" + std::to_string(seed) + "_abcdefghijklmnop";
  a.Chemical_Symbol = "Cu";
  a.Scattering_Symbol = "Cu2+";
  a.Wyckoff_Letter = "d";
  a.Active = (seed % 2) == 0;
  a.Atomic_Number = 29;
  a.Multiplicity = -seed;
  for (int k = 1; k <= 3; ++k) {
    a.Position(k) = f(k);
    a.Position_Sigma(k) = f(10 + k);
    a.Position_Multiplier(k) = f(20 + k);
    a.Position_Code(k) = 30 + k;
  }
  a.Occupancy = f(40);
  a.Occupancy_Sigma = f(41);
  a.Occupancy_Multiplier = f(42);
  a.Occupancy_Code = 43;
  a.B_Iso = f(44);
  a.B_Iso_Sigma = f(45);
  a.B_Iso_Multiplier = f(46);
  a.B_Iso_Code = 47;
  a.Displacement_Kind = "beta";
  a.Thermal_Kind = "aniso";
  for (int k = 1; k <= 6; ++k) {
    a.Displacement_Tensor(k) = f(50 + k);
    a.Displacement_Tensor_Sigma(k) = f(60 + k);
    a.Displacement_Tensor_Multiplier(k) = f(70 + k);
    a.Displacement_Tensor_Code(k) = 80 + k;
  }
  a.U_Equiv = f(90);
  a.Charge = f(91);
  a.Moment = f(92);
  for (int k = 1; k <= 5; ++k) a.Index_Slots(k) = 100 + k;
  a.Free_Count = 25;
  for (int k = 1; k <= 25; ++k) {
    a.Free_Values(k) = f(200 + k);
    a.Free_Multipliers(k) = f(300 + k);
    a.Free_Codes(k) = 400 + k;
  }
  a.Information = "info " + std::to_string(seed);
  return a;
}

void ExpectSameAtom(const Atom_Record& x, const Atom_Record& y) {
  // The record has no padding-free byte image, so compare through the file layout, Wyckoff letter apart.
  EXPECT_EQ(AtomItem(x), AtomItem(y));
  // The letter is not in the file, so the atom read back has "." even where the original had "d".
  // Only y is checked for it, so the atom from the file must be the second argument.
  EXPECT_EQ(y.Wyckoff_Letter.view(), ".");
}

TEST_F(AtomListBinary, EmptyListIsTheCountAlone) {
  Atom_List list;
  Allocate_Atom_List(0, list);
  Write(list);
  EXPECT_EQ(FileBytes(), (Bytes{0, 0, 0, 0}));
  Atom_List back;
  EXPECT_TRUE(Read(back));
  EXPECT_EQ(back.Atom_Count, 0);
}

TEST_F(AtomListBinary, DefaultAtomBytes) {
  Atom_List list;
  Allocate_Atom_List(1, list);
  Write(list);
  Bytes b = FileBytes();
  ASSERT_EQ(b.size(), 603u);
  Bytes expected(603, 0);
  expected[0] = 1;
  std::memset(expected.data() + 4, ' ', 26);                        // label and both symbols
  for (size_t i = 30; i < 34; ++i) expected[i] = 0xFF;              // Active true = -1
  // Displacement_Kind "none" and Thermal_Kind "isotr" are adjacent fields, written here as one run
  // of nine characters.
  std::memcpy(expected.data() + 4 + 118, "noneisotr", 9);
  std::memcpy(expected.data() + 4 + 559, "None", 4);
  std::memset(expected.data() + 4 + 563, ' ', 36);
  EXPECT_EQ(b, expected);
  // The same bytes are compared with AtomItem as well, which ties the helper to the image spelled
  // out above before other tests rely on it.
  Bytes whole{1, 0, 0, 0};
  Bytes item = AtomItem(list.Atoms(1));
  whole.insert(whole.end(), item.begin(), item.end());
  EXPECT_EQ(b, whole);
}

TEST_F(AtomListBinary, EveryFieldAtItsOffsetAndReadBackEqual) {
  Atom_List list;
  Allocate_Atom_List(3, list);
  for (int i = 1; i <= 3; ++i) list.Atoms(i) = Numbered(i);
  Write(list);
  Bytes expected{3, 0, 0, 0};
  for (int i = 1; i <= 3; ++i) {
    Bytes a = AtomItem(list.Atoms(i));
    expected.insert(expected.end(), a.begin(), a.end());
  }
  Bytes got = FileBytes();
  ASSERT_EQ(got.size(), 4u + 3u * 599u);
  EXPECT_EQ(got, expected);
  // Spot checks against the table, independent of the helper above.
  EXPECT_EQ(got[4 + 26], 0x00);            // atom 1 inactive: false = 0
  EXPECT_EQ(got[4 + 599 + 26], 0xFF);      // atom 2 active
  EXPECT_EQ(got[4 + 74], 31);              // Position_Code(1)
  EXPECT_EQ(got[4 + 559], 'i');            // Information

  Atom_List back;
  // The target starts with more records than the file holds, so the read has to bring it down from
  // 7 to 3.
  Allocate_Atom_List(7, back);
  ASSERT_TRUE(Read(back));
  ASSERT_EQ(back.Atom_Count, 3);
  ASSERT_EQ(back.Atoms.size(), 3);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ExpectSameAtom(list.Atoms(i), back.Atoms(i));
    EXPECT_EQ(back.Atoms(i).Active, list.Atoms(i).Active);
  }
}

TEST_F(AtomListBinary, FileEndingInsideAnAtom) {
  Atom_List list;
  Allocate_Atom_List(5, list);
  for (int i = 1; i <= 5; ++i) list.Atoms(i) = Numbered(i);
  Write(list);
  Bytes b = FileBytes();
  b.resize(4 + 2 * 599 + 300);  // ends inside atom 3
  WriteBytes(b);
  Atom_List back;
  EXPECT_FALSE(Read(back));
  // The count read from the file stays at 5 although the read failed, so a caller has to go by the
  // flag and not by the count.
  EXPECT_EQ(back.Atom_Count, 5);
  ASSERT_EQ(back.Atoms.size(), 5);
  ExpectSameAtom(list.Atoms(1), back.Atoms(1));
  ExpectSameAtom(list.Atoms(2), back.Atoms(2));
  Atom_Record fresh;
  // Atoms after the break still equal a default record. Atom 3, where the file ends, is left out
  // because its content is not fixed by this test.
  for (int i = 4; i <= 5; ++i) EXPECT_EQ(AtomItem(back.Atoms(i)), AtomItem(fresh)) << i;
}

TEST_F(AtomListBinary, CountsThatAreNotAList) {
  struct Case {
    const char* what;
    Bytes file;
    bool ok;
    int count;
    int records;  // records the list holds afterwards (it held 4)
  } cases[] = {
      {"count 0 keeps the records", {0, 0, 0, 0}, true, 0, 4},
      {"negative count", {0xFE, 0xFF, 0xFF, 0xFF}, false, 0, 4},
      {"no count", {1, 0}, false, 4, 4},
      {"empty file", {}, false, 4, 4},
  };
  // A count of -2 fails and sets Atom_Count to 0, while a file too short for a count fails and
  // leaves it at 4. The label "keep" would be lost if any of these reads replaced the records.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(c.file);
    Atom_List back;
    Allocate_Atom_List(4, back);
    back.Atoms(1).Label = "keep";
    EXPECT_EQ(Read(back), c.ok);
    EXPECT_EQ(back.Atom_Count, c.count);
    EXPECT_EQ(back.Atoms.size(), c.records);
    EXPECT_EQ(back.Atoms(1).Label.trimmed(), "keep");
  }
}

TEST_F(AtomListBinary, CountBeyondTheRecordsWritesOnlyTheRecords) {
  Atom_List list;
  Allocate_Atom_List(1, list);
  // The count claims two atoms but only one record exists. The file gets the number of records, 1,
  // so it agrees with its own content and reads back without error.
  list.Atom_Count = 2;
  Write(list);
  Bytes b = FileBytes();
  ASSERT_EQ(b.size(), 4u + 599u);
  EXPECT_EQ(b[0], 1);
  Atom_List back;
  EXPECT_TRUE(Read(back));
  EXPECT_EQ(back.Atom_Count, 1);
}

}  // namespace
