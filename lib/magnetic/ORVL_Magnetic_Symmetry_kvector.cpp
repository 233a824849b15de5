// The two ways a magnetic symmetry is held: a magnetic space group and its propagation-vector description.
#include <algorithm>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;
namespace TT = ORVL_Text_Tools;
using vx::rt::FMat;

namespace ORVL_Magnetic_Symmetry {

namespace {

// The moment part of a group text ("-mx,my,-mz") in the u, v, w notation with a null phase.
std::string uvw_text(std::string_view text) {
  // For "-mx,my,-mz" the loop gives "- u, v,- w": each m becomes a blank, which Remove_Blanks then
  // takes out, leaving "-u,v,-w". The phase is appended after that step, so the blank in ", 0.0"
  // survives.
  std::string s(vx::rt::trim(text));
  for (char& c : s) {
    if (c == 'm') c = ' ';
    else if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  }
  return TT::Remove_Blanks(s).append(", 0.0");
}

// The moment rotation as a group writes it in the "mx,my,mz" form.
std::string moment_text(const M3<int>& rotation) {
  // Operator_Text with a null translation writes the rotation as coordinates, such as "-x,y,-z".
  // Putting an m before each axis letter turns that into "-mx,my,-mz", while signs and commas pass
  // through unchanged.
  Text<40> t;
  CS::Operator_Text(rotation, V3<float>{}, t);
  std::string s;
  for (char c : vx::rt::trim(t.view())) {
    if (c == 'x' || c == 'y' || c == 'z') s += 'm';
    s += c;
  }
  return s;
}

}  // namespace

// Copies the group into kvec with its whole operator list and a single magnetic set. Mode "mc"
// needs a group with Magnetic_Cell set, mode "cc" needs a readable transformation from a parent;
// without them the error is set and kvec stays as initialised. The mode is compared in lower case.
void Magnetic_Group_To_Kvector_Symmetry(const Magnetic_Space_Group_Type& group, std::string_view mode,
                                        Magnetic_Kvector_Symmetry& kvec) {
  Release_Magnetic_Kvector_Symmetry(kvec);
  Init_Magnetic_Kvector_Symmetry(kvec);
  Reset_Magnetic_Symmetry_Error();

  // The parent counts as given when it has a number or a symbol and its transformation text also
  // reads without error. The matrix and origin read here are dropped, since the reading serves as
  // a test and nothing more.
  bool parent = false;
  if ((group.Parent_Group_Number >= 1 || vx::rt::len_trim(group.Parent_Group_Symbol.view()) > 0) &&
      vx::rt::len_trim(group.Transform_From_Parent.view()) > 0) {
    // The text error flag has to be cleared first, or a failure left by an earlier call would make
    // a good transformation look unreadable.
    TT::reset_err_text();
    M3<float> m{};
    vx::rt::FVec<float, 3> o{};
    TT::Read_Transformation_Symbol(group.Transform_From_Parent.view(), m, o);
    parent = !TT::Text_Error_Flag;
  }

  const std::string md = TT::Lower_Case_Copy(vx::rt::trim(mode));
  if (md == "mc") {
    if (!group.Magnetic_Cell) {
      Set_Magnetic_Symmetry_Error(" The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
      return;
    }
    kvec.Model_Name = "Using the magnetic cell";
    kvec.Lattice_Letter = "P";
  } else if (md == "cc") {
    if (!parent) {
      Set_Magnetic_Symmetry_Error(
          " This option is available only if the parent group and the transformation has ben provided! Use mode MC!");
      return;
    }
    kvec.Model_Name = "Using the crystal cell and k-vectors ";
    kvec.Lattice_Letter = group.Parent_Group_Symbol.sub(1, 1);
  } else {
    // Any other mode ends here without an error: kvec is the freshly initialised description, and
    // none of the group has been copied.
    return;
  }

  kvec.Coefficient_Frame = "Crystal_Frame";
  kvec.BNS_Number = group.BNS_Number_Text.view();
  kvec.OG_Number = group.OG_Number_Text.view();
  kvec.BNS_Symbol = group.BNS_Symbol_Text.view();
  kvec.OG_Symbol = group.OG_Symbol_Text.view();
  kvec.Magnetic_Type = group.Magnetic_Group_Type;
  kvec.Parent_Number = group.Parent_Group_Number;
  kvec.Parent_Symbol = group.Parent_Group_Symbol.view();
  kvec.Magnetic_Set_Count = 1;
  // Code 1 goes with the full list copied below, which holds any inversion partners itself. Code 2
  // would make Kvector_Symmetry_To_Magnetic_Group add a partner for every operator a second time.
  kvec.Centring_Code = 1;
  kvec.Magnetic_Centring_Code = 1;
  kvec.Lattice_Vector_Count = 1;
  kvec.Irrep_Count = 0;
  // A group that carries its propagation vectors keeps them; any other has one null vector.
  kvec.Kvector_Count = 1;
  // At most 12 vectors are taken over. The extents are tested before the copy, so a count without
  // a matching array falls back to the one vector set above instead of reading past the end.
  const int nk = std::min(group.Propagation_Vector_Count, 12);
  if (nk >= 1 && group.Propagation_Vectors.extent(2) >= nk && group.Propagation_Vectors.extent(1) >= 3) {
    kvec.Kvector_Count = nk;
    for (int j = 1; j <= nk; ++j)
      for (int i = 1; i <= 3; ++i) kvec.Kvectors(i, j) = group.Propagation_Vectors(i, j);
  }

  const int n = group.Multiplicity;
  kvec.Operator_Count = n;
  kvec.Multiplicity = n;
  // A group without operators still hands over its numbers, symbols and propagation vectors; the
  // operator lists are then left unallocated.
  if (n < 1) return;
  // These three lists are read for every k up to n, so a shorter one is refused before anything is
  // allocated. Operator_Texts is missing from the test because its entries are optional and
  // checked one by one in the loop.
  if (group.Operators.size() < n || group.Magnetic_Operators.size() < n || group.Magnetic_Operator_Texts.size() < n) {
    Set_Magnetic_Symmetry_Error(" The operator lists of the magnetic group are shorter than its multiplicity");
    return;
  }
  kvec.Operators.allocate(n);
  kvec.Operator_Texts.allocate(n);
  kvec.Magnetic_Operators.allocate(n, 1);
  kvec.Magnetic_Operator_Texts.allocate(n, 1);
  for (int k = 1; k <= n; ++k) {
    kvec.Operators(k) = group.Operators(k);
    if (group.Operator_Texts.size() >= k) kvec.Operator_Texts(k) = group.Operator_Texts(k).view();
    kvec.Magnetic_Operators(k, 1) = group.Magnetic_Operators(k);
    // Texts in the mx,my,mz form are rewritten in u,v,w with a phase, and others are copied as
    // they stand. The second index is the magnetic set, here always 1.
    if (group.Mcif_Form)
      kvec.Magnetic_Operator_Texts(k, 1) = uvw_text(group.Magnetic_Operator_Texts(k).view());
    else
      kvec.Magnetic_Operator_Texts(k, 1) = group.Magnetic_Operator_Texts(k).view();
  }
}

// Expands the description into an explicit operator list, has the space group code generate a
// group from it, and accepts the list if both have the same order. The result is left in group and
// also returned; when building or closing fails, group is reset and the error is set.
Magnetic_Space_Group_Type Kvector_Symmetry_To_Magnetic_Group(const Magnetic_Kvector_Symmetry& kvec,
                                                             Magnetic_Space_Group_Type& group) {
  Reset_Magnetic_Space_Group(group);
  Init_Magnetic_Space_Group(group);
  Reset_Magnetic_Symmetry_Error();

  const int n = kvec.Operator_Count;
  if (n < 1 || kvec.Operators.size() < n || kvec.Magnetic_Operators.extent(1) < n || kvec.Magnetic_Set_Count < 1 ||
      kvec.Magnetic_Operators.extent(2) < 1) {
    Set_Magnetic_Symmetry_Error(" The propagation-vector description holds no magnetic operators to build a group from");
    return group;
  }

  // The whole list: the operators as given, their inversion partners when the centre is at the origin,
  // then every centring copy. The first magnetic set is the one a group can carry.
  std::vector<Symmetry_Operator> ops;
  std::vector<Magnetic_Operator> mops;
  for (int i = 1; i <= n; ++i) {
    ops.push_back(kvec.Operators(i));
    mops.push_back(kvec.Magnetic_Operators(i, 1));
  }
  // Code 2 means the list gives one operator of each inversion pair. The partner has -R and -t, so
  // x,y+1/2,z brings -x,-y+1/2,-z once the translation is reduced.
  if (kvec.Centring_Code == 2) {
    for (int i = 1; i <= n; ++i) {
      Symmetry_Operator s = kvec.Operators(i);
      for (int a = 1; a <= 3; ++a) {
        for (int b = 1; b <= 3; ++b) s.Rotation(a, b) = -s.Rotation(a, b);
        s.Translation(a) = -s.Translation(a);
      }
      s.Translation = MG::modulo_lat(s.Translation);
      ops.push_back(s);
      Magnetic_Operator m = kvec.Magnetic_Operators(i, 1);
      // Inversion leaves an axial vector unchanged, so a plain centre keeps the moment matrix and
      // the time reversal. Unless the magnetic code is 2, the centre is combined with time
      // reversal and both change sign.
      if (kvec.Magnetic_Centring_Code != 2) {
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b) m.Moment_Rotation(a, b) = -m.Moment_Rotation(a, b);
        m.Time_Reversal = -m.Time_Reversal;
      }
      mops.push_back(m);
    }
  }
  FMat<float, 3, 4> lv;
  const int nl = detail::Lattice_Vectors(kvec.Lattice_Letter.view().empty() ? 'P' : kvec.Lattice_Letter(1), lv);
  // The size is fixed before the loop because ops grows inside it; a live bound would make copies
  // of copies. With 8 operators and letter F, Lattice_Vectors returns 4, so three passes bring the
  // list to 32.
  const size_t base = ops.size();
  for (int l = 2; l <= nl; ++l)
    for (size_t i = 0; i < base; ++i) {
      Symmetry_Operator s = ops[i];
      for (int a = 1; a <= 3; ++a) s.Translation(a) += lv(a, l);
      s.Translation = MG::modulo_lat(s.Translation);
      ops.push_back(s);
      mops.push_back(mops[i]);
    }

  // The list must close as a space group; what it generates is checked against what it holds.
  std::vector<std::string> texts;
  // The texts are built in the order of ops and serve twice: as the generators handed to
  // Set_SpaceGroup and later as Operator_Texts of the group.
  for (const auto& s : ops) {
    Text<40> t;
    CS::Operator_Text(s.Rotation, s.Translation, t);
    texts.emplace_back(vx::rt::trim(t.view()));
  }
  CS::Space_Group sg;
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(" ", sg, &texts, static_cast<int>(texts.size()), std::string_view("GEN"));
  if (CS::Symmetry_Error) {
    Set_Magnetic_Symmetry_Error(std::string(" Error building the group of the propagation-vector description: ")
                                    .append(vx::rt::trim(CS::Symmetry_Error_Message.view())));
    Reset_Magnetic_Space_Group(group);
    return group;
  }
  // A missing product makes the generated group larger than the list, while a repeated operator
  // makes it smaller. Either way the sizes differ and the description is refused.
  if (sg.Multiplicity != static_cast<int>(ops.size())) {
    Set_Magnetic_Symmetry_Error(
        " The operators of the propagation-vector description do not close: they generate a group of another order");
    Reset_Magnetic_Space_Group(group);
    return group;
  }

  const int m = static_cast<int>(ops.size());
  group.BNS_Number_Text = kvec.BNS_Number.view();
  group.OG_Number_Text = kvec.OG_Number.view();
  group.BNS_Symbol_Text = kvec.BNS_Symbol.view();
  group.OG_Symbol_Text = kvec.OG_Symbol.view();
  group.Magnetic_Group_Type = kvec.Magnetic_Type;
  group.Parent_Group_Number = kvec.Parent_Number;
  group.Parent_Group_Symbol = kvec.Parent_Symbol.view();
  group.Mcif_Form = true;
  group.Multiplicity = m;
  // Only the counts, centre and crystal system come from the generated group. The operators are
  // taken from ops, because each must stay beside the moment operator with the same index in mops.
  group.Reduced_Operator_Count = sg.Reduced_Operator_Count;
  group.Centre_Code = sg.Centrosymmetry_Code;
  group.Centrosymmetry_Text = sg.Centrosymmetry_Text.view();
  group.Crystal_System = sg.Crystal_System.view();
  group.Operators.allocate(m);
  group.Operator_Texts.allocate(m);
  group.Magnetic_Operators.allocate(m);
  group.Magnetic_Operator_Texts.allocate(m);
  for (int k = 1; k <= m; ++k) {
    group.Operators(k) = ops[static_cast<size_t>(k - 1)];
    group.Operator_Texts(k) = texts[static_cast<size_t>(k - 1)];
    group.Magnetic_Operators(k) = mops[static_cast<size_t>(k - 1)];
    group.Magnetic_Operator_Texts(k) = moment_text(mops[static_cast<size_t>(k - 1)].Moment_Rotation);
  }
  if (nl >= 2) {
    group.Centring_Count = nl - 1;
    group.Centring_Vectors.allocate(3, nl - 1);
    for (int l = 2; l <= nl; ++l)
      for (int a = 1; a <= 3; ++a) group.Centring_Vectors(a, l - 1) = lv(a, l);
  }
  // The count is held within 0 to 12, so a negative one copies nothing and a larger one stops at
  // 12.
  const int nk = std::min(std::max(kvec.Kvector_Count, 0), 12);
  if (nk >= 1) {
    group.Propagation_Vector_Count = nk;
    group.Propagation_Vectors.allocate(3, nk);
    for (int j = 1; j <= nk; ++j)
      for (int a = 1; a <= 3; ++a) group.Propagation_Vectors(a, j) = kvec.Kvectors(a, j);
  }
  return group;
}

}  // namespace ORVL_Magnetic_Symmetry
