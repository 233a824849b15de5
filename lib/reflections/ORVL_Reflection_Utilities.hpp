// Reflections: records and lists, reciprocal asymmetric units, generation of reflection sets, equivalence, multiplicity, absences and extinction-rule analysis.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Reflection_Utilities {

using ORVL_Cell_Metrics::Cell_Type;
using ORVL_Crystallographic_Symmetry::Space_Group;
using ORVL_Crystallographic_Symmetry::Symmetry_Operator;
using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::V3;
using vx::rt::Vec;

// ---------------------------------------------------------------------------------------------
// Module error state (set by the asymmetric-unit writer and by an estimate that no list can hold)

inline bool Err_Refl = false;
inline Text<150> Err_Refl_Mess;
inline void Init_Err_Refl() {
  Err_Refl = false;
  Err_Refl_Mess = "";
}

// ---------------------------------------------------------------------------------------------
// Records

struct Reflection_Record {
  V3<int> H{};
  int Mult = 0;
  float Fo = 0.0f;
  float Fc = 0.0f;
  float SFo = 0.0f;
  float S = 0.0f;
  float W = 0.0f;  // spare, zero from every producer
  float Phase = 0.0f;
  float A = 0.0f;
  float B = 0.0f;
  float AA = 0.0f;
  float BB = 0.0f;
};

struct Reflection_List {
  int NRef = 0;
  Vec<Reflection_Record> Ref;
};

struct Reflection_Entry {
  V3<int> H{};
  int Mult = 0;
  float S = 0.0f;
  int Reflection_Kind = 0;  // 0 nuclear only, 1 magnetic only, 2 both
};

}  // namespace ORVL_Reflection_Utilities

// A generation list is sized to the run's reflection capacity (20,000 entries, about 480 KB) and filled only as far
// as the reflections go: a fresh entry is all bytes zero, so the list takes its block zeroed from calloc and touches
// only the pages it fills.
static_assert(std::is_trivially_copyable_v<ORVL_Reflection_Utilities::Reflection_Entry> &&
              sizeof(ORVL_Reflection_Utilities::Reflection_Entry) == 6 * sizeof(int));
template <>
inline constexpr bool vx::rt::Zero_Is_Calloc<ORVL_Reflection_Utilities::Reflection_Entry> = true;

namespace ORVL_Reflection_Utilities {

// The one tolerance of real-index comparisons and of the integrality of h.t.
inline constexpr float Refl_Tolerance = 2.0e-4f;

// ---------------------------------------------------------------------------------------------
// Records and lists

float Sin_Theta_Over_Lambda(const V3<int>& h, const Cell_Type& cell);
float Sin_Theta_Over_Lambda_R(const V3<float>& h, const Cell_Type& cell);
bool Same_Reflection(const V3<int>& a, const V3<int>& b);
int Max_Reflections(float smax, float volume, std::optional<float> smin = std::nullopt,
                    std::optional<int> mult = std::nullopt);
void Allocate_Reflection_List(Reflection_List& list, std::optional<int> n = std::nullopt);
void Write_Reflection_List(const Reflection_List& list, std::optional<int> unit = std::nullopt,
                           std::optional<std::string_view> mode = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Reciprocal asymmetric units of the Laue classes

V3<int> Laue_Unit_Triclinic(const V3<int>& h);
V3<int> Laue_Unit_Monoclinic(const V3<int>& h, std::optional<std::string_view> axis = std::nullopt);
V3<int> Laue_Unit_Orthorhombic(const V3<int>& h);
V3<int> Laue_Unit_Tetragonal(const V3<int>& h, std::string_view laue);
V3<int> Laue_Unit_Trigonal(const V3<int>& h, std::string_view laue);
V3<int> Laue_Unit_Hexagonal(const V3<int>& h, std::string_view laue);
V3<int> Laue_Unit_Cubic(const V3<int>& h, std::string_view laue);
V3<int> Reduce_To_Laue_Unit(const V3<int>& h, const Space_Group& group);
V3<int> Equivalent_In_Laue_Unit(const V3<int>& h, const Space_Group& group);
void Write_Laue_Unit_Info(const Space_Group& group, std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Equivalence, multiplicity and systematic absences

bool Reflection_Absent(const V3<int>& h, const Space_Group& group);
bool Reflection_Absent_R(const V3<float>& h, const Space_Group& group);
bool Same_Reflection_R(const V3<float>& a, const V3<float>& b);
bool Equal_Reflections_I(const V3<int>& h, const V3<int>& k, const Space_Group& group,
                         std::optional<bool> friedel = std::nullopt);
bool Equal_Reflections_R(const V3<float>& h, const V3<float>& k, const Space_Group& group,
                         std::optional<bool> friedel = std::nullopt);
inline bool Equal_Reflections(const V3<int>& h, const V3<int>& k, const Space_Group& group,
                              std::optional<bool> friedel = std::nullopt) {
  return Equal_Reflections_I(h, k, group, friedel);
}
inline bool Equal_Reflections(const V3<float>& h, const V3<float>& k, const Space_Group& group,
                              std::optional<bool> friedel = std::nullopt) {
  return Equal_Reflections_R(h, k, group, friedel);
}
int Reflection_Multiplicity(const V3<int>& h, const Space_Group& group, bool friedel);
int Reflection_Multiplicity_R(const V3<float>& h, const Space_Group& group, bool friedel);
// list(1..3, j) is reflection j; nothing is written beyond the columns the caller provides.
void Equivalent_Reflections(const V3<int>& h, const Space_Group& group, bool friedel, int& n, Mat<int>& list);
void Equivalent_Reflections_R(const V3<float>& h, const Space_Group& group, bool friedel, int& n,
                              Mat<float>& list);
// translations(1..3, j) is translation j.
bool Half_Integer_Parity(const V3<int>& h, const Mat<float>& translations, int n);
V3<int> Reflection_Times_Rotation(const V3<int>& h, const Symmetry_Operator& op);
V3<float> Reflection_Times_Rotation_R(const V3<float>& h, const Symmetry_Operator& op);
V3<float> Reciprocal_Unit_Vector_I(const V3<int>& h, const Cell_Type& cell);
V3<float> Reciprocal_Unit_Vector(const V3<float>& h, const Cell_Type& cell);

// ---------------------------------------------------------------------------------------------
// Generation and ordering of reflection sets

void Unique_Reflection_Set(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2, int& n,
                           Vec<Reflection_Entry>& entries);
void Sorted_Reflection_Set(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2,
                           std::string_view code, int& n, Vec<Reflection_Entry>& entries,
                           std::optional<bool> no_order = std::nullopt);
void Sorted_Reflection_Records(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2,
                               std::string_view code, int& n, Vec<Reflection_Record>& records,
                               std::optional<bool> no_order = std::nullopt);
void Sorted_Reflection_List(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2,
                            std::string_view code, int maxn, Reflection_List& list,
                            std::optional<bool> no_order = std::nullopt);
// limits(i, 1) is the lowest value of index i, limits(i, 2) the highest.
void Reflections_In_Box(const Cell_Type& cell, const Space_Group& group, float smin, float smax, int& n,
                        Reflection_List& list, std::optional<V3<int>> ord = std::nullopt,
                        std::optional<FMat<int, 3, 2>> limits = std::nullopt);
void Equivalent_Reflection_Phase(const V3<int>& h, float phase, const Symmetry_Operator& op, V3<int>& k,
                                 float& phase_out);
void Equivalent_Reflection_Phase_R(const V3<float>& h, float phase, const Symmetry_Operator& op, V3<float>& k,
                                   float& phase_out);

// ---------------------------------------------------------------------------------------------
// Reflection entries

void Reflection_Entries_In_Box(const Cell_Type& cell, const Space_Group& group, float smin, float smax, int& n,
                               Vec<Reflection_Entry>& entries, std::optional<V3<int>> ord = std::nullopt,
                               std::optional<FMat<int, 3, 2>> limits = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Extinction-rule analysis

inline Vec<Text<80>> Reflection_Condition_Texts;
inline bool Condition_Texts_Loaded = false;

void Load_Reflection_Condition_Texts();
void Search_Extinctions(const Space_Group& group, std::optional<int> unit = std::nullopt);
void Search_Integral_Conditions(const Space_Group& group, std::optional<int> unit = std::nullopt);
void Search_Zonal_Conditions(const Space_Group& group, std::optional<int> unit = std::nullopt);
void Search_Serial_Conditions(const Space_Group& group, std::optional<int> unit = std::nullopt);

namespace detail {
// The lines the three sections write, in order.
std::vector<std::string> extinction_report(const Space_Group& group);
}  // namespace detail

// The report is assembled in memory (no file is made); count is the number of lines stored,
// never more than the caller's array holds. Every other element is blank.
template <int N>
void Write_Extinction_Search_File(const Space_Group& group, int& count, Vec<Text<N>>& lines) {
  count = 0;
  for (auto& l : lines) l = "";
  const std::vector<std::string> report = detail::extinction_report(group);
  for (const std::string& r : report) {
    if (count >= lines.size()) break;
    lines(lines.lbound() + count) = vx::rt::trim(r);
    ++count;
  }
}

namespace detail {
// h.R as a row vector, R(i, j) being row i, column j.
V3<int> times_rotation(const V3<int>& h, const vx::rt::M3<int>& r);
// Whether h.t misses an integer by more than the tolerance.
bool phase_forbids(float x);
// The monoclinic unique-axis letter of a group: from the setting for the numbered groups, from
// the group's two-fold axis for the others; "b" when neither names one.
char unique_axis(const Space_Group& group);
// Whether a trigonal group is described on rhombohedral axes: the rhombohedral Laue-class text,
// or a three-fold axis along a + b + c among its operators.
bool rhombohedral_axes(const Space_Group& group);
}  // namespace detail

}  // namespace ORVL_Reflection_Utilities
