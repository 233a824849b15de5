// Magnetic space-group database: the in-memory store of the 1651 magnetic space-group types and its text file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Magnetic_Database {

using vx::rt::Text;

inline constexpr int Max_Magnetic_Groups = 1651;
inline constexpr int Max_Group_Operators = 96;
inline constexpr int Max_Lattice_Vectors = 6;
inline constexpr int Max_Wyckoff_Sites = 27;
inline constexpr int Max_Site_Positions = 96;
inline constexpr int Nonhex_Operations = 48;
inline constexpr int Hex_Operations = 24;

// A dense array of fixed extents, indices from 1, the first running fastest. Numbers come from the
// zeroed allocation untouched, so entries never written take no memory; only what a reader fills is touched.
template <typename T, int Rank>
class Store_Array {
 public:
  void allocate(const std::array<int, Rank>& extents) {
    n_ = extents;
    size_t total = 1;
    for (int e : extents) total *= static_cast<size_t>(e);
    d_.allocate(static_cast<int>(total));
  }
  void deallocate() { d_.deallocate(); }
  bool allocated() const { return d_.allocated(); }
  int extent(int dim) const { return n_[static_cast<size_t>(dim - 1)]; }
  size_t bytes() const { return static_cast<size_t>(d_.size()) * sizeof(T); }

  template <typename... I>
  T& operator()(I... i) { return d_(offset(i...)); }
  template <typename... I>
  const T& operator()(I... i) const { return d_(offset(i...)); }
  T* data() { return d_.data(); }
  const T* data() const { return d_.data(); }

 private:
  template <typename... I>
  int offset(I... i) const {
    static_assert(sizeof...(I) == Rank, "one index per dimension");
    const int idx[] = {i...};
    int k = 0;
    for (int d = Rank - 1; d >= 0; --d) {
      VX_CHECK_INDEX("Store_Array", idx[d], 1, n_[static_cast<size_t>(d)]);
      k = k * n_[static_cast<size_t>(d)] + (idx[d] - 1);
    }
    return k + 1;
  }
  vx::rt::Vec<T> d_;
  std::array<int, Rank> n_{};
};

// The store. Arrays 1 to 43 in their order of allocation; a 3x3 matrix takes the first two indices.
// The OG description of a type-4 group keeps its own counts, multiplicities and letters (the OG_ ones
// after the 43): the two descriptions of one type need not list the same numbers of operators and sites.
struct Magnetic_Group_Database_Type {
  Store_Array<Text<8>, 1> Nonhex_Rotation_Name;
  Store_Array<Text<10>, 1> Nonhex_Rotation_Xyz;
  Store_Array<int, 3> Nonhex_Rotation_Matrix;
  Store_Array<Text<8>, 1> Hex_Rotation_Name;
  Store_Array<Text<10>, 1> Hex_Rotation_Xyz;
  Store_Array<int, 3> Hex_Rotation_Matrix;
  Store_Array<Text<12>, 1> BNS_Number;
  Store_Array<int, 2> BNS_Number_Parts;
  Store_Array<Text<14>, 1> BNS_Symbol;
  Store_Array<Text<12>, 1> OG_Number;
  Store_Array<int, 2> OG_Number_Parts;
  Store_Array<Text<14>, 1> OG_Symbol;
  Store_Array<int, 1> Group_Type;
  Store_Array<int, 3> OG_BNS_Rotation;
  Store_Array<int, 2> OG_BNS_Origin;
  Store_Array<int, 1> OG_BNS_Origin_Den;
  Store_Array<int, 1> Operator_Count;
  Store_Array<int, 1> Site_Count;
  Store_Array<int, 2> Site_Position_Count;
  Store_Array<int, 2> Site_Multiplicity;
  Store_Array<Text<1>, 2> Site_Letter;
  Store_Array<int, 1> BNS_Lattice_Count;
  Store_Array<int, 3> BNS_Lattice_Vector;
  Store_Array<int, 2> BNS_Lattice_Den;
  Store_Array<int, 2> BNS_Op_Rotation;
  Store_Array<int, 3> BNS_Op_Translation;
  Store_Array<int, 2> BNS_Op_Translation_Den;
  Store_Array<int, 2> BNS_Op_Time_Reversal;
  Store_Array<int, 4> BNS_Site_Offset;
  Store_Array<int, 3> BNS_Site_Offset_Den;
  Store_Array<int, 5> BNS_Site_Xyz;
  Store_Array<int, 5> BNS_Site_Moment;
  Store_Array<int, 1> OG_Lattice_Count;
  Store_Array<int, 3> OG_Lattice_Vector;
  Store_Array<int, 2> OG_Lattice_Den;
  Store_Array<int, 2> OG_Op_Rotation;
  Store_Array<int, 3> OG_Op_Translation;
  Store_Array<int, 2> OG_Op_Translation_Den;
  Store_Array<int, 2> OG_Op_Time_Reversal;
  Store_Array<int, 4> OG_Site_Offset;
  Store_Array<int, 3> OG_Site_Offset_Den;
  Store_Array<int, 5> OG_Site_Xyz;
  Store_Array<int, 5> OG_Site_Moment;
  Store_Array<int, 1> OG_Operator_Count;
  Store_Array<int, 1> OG_Site_Count;
  Store_Array<int, 2> OG_Site_Position_Count;
  Store_Array<int, 2> OG_Site_Multiplicity;
  Store_Array<Text<1>, 2> OG_Site_Letter;
};

// ---------------------------------------------------------------------------------------------
// Module state

inline Magnetic_Group_Database_Type Magnetic_Group_Database;
inline bool Database_Allocated = false;
inline bool Database_Error = false;
inline Text<256> Database_Error_Text;

// ---------------------------------------------------------------------------------------------
// The store

// Both do nothing when the store is already in the state asked for; a failed allocation leaves the
// store unallocated with the module's error state.
void Allocate_Magnetic_Database();
void Release_Magnetic_Database();

// ---------------------------------------------------------------------------------------------
// The text file

// The file's path from the value of VARDEX: its Docs folder, joined with this system's separator
// (a trailing backslash or slash of the value is taken as the separator).
std::string Magnetic_Database_Path(std::string_view vardex);
// Reads $VARDEX/Docs/magnetic_data.txt into the store, allocating it when needed. On return either
// Database_Error is false and the whole table is loaded, or it is true with the reason in Database_Error_Text.
void Read_Magnetic_Database();

// ---------------------------------------------------------------------------------------------
// The binary file

// magnetic_data.bin in the current folder: the whole store as one little-endian byte stream in the order
// of the text file. The writer needs a loaded store; the reader an allocated one, which it does not
// allocate. A failure (a file that cannot be opened, ends early or holds a count the store cannot hold)
// raises Database_Error with its reason; the reader then leaves the store partly refilled.
void Write_Magnetic_Database_Binary();
void Read_Magnetic_Database_Binary();

// ---------------------------------------------------------------------------------------------
// Writers of one group (1 to 1651 of a loaded store; neither checks)

// Its operators as Seitz symbols, lattice vectors and Wyckoff positions, as lines on a formatted unit;
// the names of the point operations are those of the group's own table, hexagonal or not.
void Write_Database_Group(int group, int unit);
// The same texts as records of a unit open for unformatted output.
void Write_Binary_Database_Group(int group, int unit);

// The full listing of a group of the loaded store on Unit (the standard output when absent): numbers,
// symbols and type, then its operators and lattice translations and its Wyckoff positions, for a type-4
// group the OG description too. With both Setting_Matrix (row i: the i-th new basis vector in a, b, c)
// and Origin_Shift the positions are given in that setting, reached from the standard one
// (From_Standard, the default) or going back to it; Description "OG" lists a type-4 group's OG positions
// in place of the BNS ones. The names of the point operations are those of the group's own table.
// A group outside 1 to 1651 or an unallocated store raises Database_Error and lists nothing; a singular
// setting matrix is told in one line on the standard output.
void write_magnetic_data(int Group_Number, std::optional<int> Unit = std::nullopt,
                         const std::optional<vx::rt::M3<float>>& Setting_Matrix = std::nullopt,
                         const std::optional<vx::rt::V3<float>>& Origin_Shift = std::nullopt,
                         std::optional<bool> From_Standard = std::nullopt,
                         std::optional<std::string_view> Description = std::nullopt);

}  // namespace ORVL_Magnetic_Database
