// Reference tables of crystallography kept as data, so listings and checks read one source.
#include "tables/Tabrix_Reference_Tables.hpp"

#include <string_view>

#include "rt/io.hpp"

// Copies fixed listings into the module's store: Laue classes, reflection rules, and axis
// transformations with their matrices. There are no first-use flags here, so each set_ call
// rewrites its table at once. The transformation list holds 34 predefined entries followed by five
// slots for user matrices, which start as the identity. set_transformation_matrices_list must run
// before the two user setters, because running it later puts the user slots and their texts back
// to the defaults.
struct Tabrix_Reference_Tables::Reference_Tables_Access {
  static constexpr Reference_Tables_Variables& Values = Reference_Tables_Store::Values;
};

namespace {
auto& V = Tabrix_Reference_Tables::Reference_Tables_Access::Values;
}  // namespace

namespace Tabrix_Reference_Tables {

namespace {

// Fourteen rows for the eleven Laue classes, because the trigonal ones are listed by setting: -3
// takes two rows and -3m takes three.
const std::array<std::string_view, 14> Laue_rows = {
    "triclinic                -1",
    "monoclinic                2/m",
    "orthorhombic              mmm",
    "tetragonal                4/m",
    "tetragonal                4/mmm",
    "trigonal                  -3 (rhomb. axes)",
    "trigonal                  -3 (hex. axes)",
    "trigonal                  -3m (rhomb. axes)",
    "trigonal                  -31m (hex. axes)",
    "trigonal                  -3m1 (hex. axes)",
    "hexagonal                 6/m (hex. axes)",
    "hexagonal                 6/mmm (hex. axes)",
    "cubic                     m3",
    "cubic                     m3m",
};
// Conditions under which a reflection is missing. Row order matters, because entry r here must
// describe the same rule as entry r of presence_rows. In the rows with three marks, the place of
// the symbol gives the axis: 0kl with k odd has its b in the first place, for a glide plane normal
// to a.
const std::array<std::string_view, 33> absence_rows = {
    "  h00     h=2n+1  21 .  .",
    "  0k0     k=2n+1  . 21  .",
    "  00l     l=2n+1  .  . 21",
    "  0kl     k=2n+1  b  .  .",
    "  0kl     l=2n+1  c  .  .",
    "  0kl   k+l=2n+1  n  .  .",
    "  h0l     h=2n+1  .  a  .",
    "  h0l     l=2n+1  .  c  .",
    "  h0l   h+l=2n+1  .  n  .",
    "  hk0     h=2n+1  .  .  a",
    "  hk0     k=2n+1  .  .  b",
    "  hk0   h+k=2n+1  .  .  n",
    "  hhl     h+l=2n+1  .  .",
    "  hkk     k+h=2n+1  .  .",
    "  hkh     h+k=2n+1  .  .",
    "  hkl   k+l=2n+1  A",
    "  hkl   h+l=2n+1  B",
    "  hkl   h+k=2n+1  C",
    "  hkl not all odd/even F",
    "  hkl h+k+l=2n+1  I",
    "  h00     h=4n+1 41 .  .",
    "  0k0     k=4n+1 .  41 .",
    "  00l     l=4n+1 .  . 41",
    "  0kl   k+l=4n+1 d  .  .",
    "  h0l   h+l=4n+1 .  d  .",
    "  hk0   h+k=4n+1 .  .  d",
    "  h-hl, h0l, 0kl    l=2n+1",
    "  hkl    h=2n+1",
    "  hkl    k=2n+1",
    "  hkl    l=2n+1",
    "  hkl    h=2n+1 and k=2n+1",
    "  hkl    h=2n+1 and l=2n+1",
    "  hkl    k=2n+1 and l=2n+1",
};
// The opposite conditions, in the same order: "h=2n+1" in the first absence row becomes "h=2n"
// here, and "h=4n+1" becomes "h/=4n+1". A rule added to or moved in one array needs the same
// change in the other.
const std::array<std::string_view, 33> presence_rows = {
    "  h00     h=2n",
    "  0k0     k=2n",
    "  00l     l=2n",
    "  0kl     k=2n",
    "  0kl     l=2n",
    "  0kl   k+l=2n",
    "  h0l     h=2n",
    "  h0l     l=2n",
    "  h0l   h+l=2n",
    "  hk0     h=2n",
    "  hk0     k=2n",
    "  hk0   h+k=2n",
    "  hhl     h+l=2n",
    "  hkk     k+h=2n",
    "  hkh     h+k=2n",
    "  hkl   k+l=2n",
    "  hkl   h+l=2n",
    "  hkl   h+k=2n",
    "  hkl all odd/even",
    "  hkl h+k+l=2n",
    "  h00     h/=4n+1",
    "  0k0     k/=4n+1",
    "  00l     l/=4n+1",
    "  0kl   k+l/=4n+1",
    "  h0l   h+l/=4n+1",
    "  hk0   h+k/=4n+1",
    "  h-hl, h0l, 0kl    l=2n",
    "  hkl    h=2n",
    "  hkl    k=2n",
    "  hkl    l=2n",
    "  hkl    h=2n and k=2n",
    "  hkl    h=2n and l=2n",
    "  hkl    k=2n and l=2n",
};
// The text is a view of a string literal, which lives as long as the program; the fill turns it
// into an owned string.
struct Predefined {
  std::string_view text;
  std::array<std::array<float, 3>, 3> rows;
};
// Each matrix row writes one new axis in terms of the old a, b, c: #3, "a -c b", has the rows
// (1,0,0), (0,0,-1), (0,1,0). The centring changes come in inverse pairs, such as #8 with #9 and
// #18 with #19, so an edit to one matrix needs its partner changed too. The f suffixes matter,
// since 1/3 in integers would be 0. Position and printed number differ in places: #12 and #13
// stand before #10 and #11.
const std::array<Predefined, 34> predefined = {{
    {" #1: a b c  ==>  a  b  c",
     {{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}}},
    {" #2: a b c  ==> -a -b -c",
     {{{-1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, -1.f}}}},
    {" #3: a b c  ==>  a -c  b",
     {{{1.f, 0.f, 0.f}, {0.f, 0.f, -1.f}, {0.f, 1.f, 0.f}}}},
    {" #4: a b c  ==>  b  a -c",
     {{{0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, -1.f}}}},
    {" #5: a b c  ==> -c  b  a",
     {{{0.f, 0.f, -1.f}, {0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}}}},
    {" #6: a b c  ==>  b  c  a",
     {{{0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 0.f, 0.f}}}},
    {" #7: a b c  ==>  c  a  b",
     {{{0.f, 0.f, 1.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}}}},
    {" #8: P      ==>  R",
     {{{1.f, -1.f, 0.f}, {0.f, 1.f, -1.f}, {1.f, 1.f, 1.f}}}},
    {" #9: R      ==>  P",
     {{{2.f / 3.f, 1.f / 3.f, 1.f / 3.f},
       {-1.f / 3.f, 1.f / 3.f, 1.f / 3.f},
       {-1.f / 3.f, -2.f / 3.f, 1.f / 3.f}}}},
    {"#12: R_reverse  ==>  O_obverse",
     {{{-1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, 1.f}}}},
    {"#13: R_obverse  ==>  R_reverse",
     {{{-1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, 1.f}}}},
    {"#10: P      ==>  A",
     {{{-1.f, 0.f, 0.f}, {0.f, -1.f, 1.f}, {0.f, 1.f, 1.f}}}},
    {"#11: A      ==>  P",
     {{{-1.f, 0.f, 0.f},
       {0.f, -1.f / 2.f, 1.f / 2.f},
       {0.f, 1.f / 2.f, 1.f / 2.f}}}},
    {"#14: P      ==>  B",
     {{{-1.f, 0.f, 1.f}, {0.f, -1.f, 0.f}, {1.f, 0.f, 1.f}}}},
    {"#15: B      ==>  P",
     {{{-1.f / 2.f, 0.f, 1.f / 2.f},
       {0.f, -1.f, 0.f},
       {1.f / 2.f, 0.f, 1.f / 2.f}}}},
    {"#16: P      ==>  C",
     {{{1.f, 1.f, 0.f}, {1.f, -1.f, 0.f}, {0.f, 0.f, -1.f}}}},
    {"#17: C      ==>  P",
     {{{1.f / 2.f, 1.f / 2.f, 0.f},
       {1.f / 2.f, -1.f / 2.f, 0.f},
       {0.f, 0.f, -1.f}}}},
    {"#18: P      ==>  F    (ex : rhomb. ==> cubic F)",
     {{{-1.f, 1.f, 1.f}, {1.f, -1.f, 1.f}, {1.f, 1.f, -1.f}}}},
    {"#19: F      ==>  P    (ex : cubic F ==> rhomb.)",
     {{{0.f, 1.f / 2.f, 1.f / 2.f},
       {1.f / 2.f, 0.f, 1.f / 2.f},
       {1.f / 2.f, 1.f / 2.f, 0.f}}}},
    {"#20: P      ==>  I    (ex : rhomb.  ==> cubic I)",
     {{{0.f, 1.f, 1.f}, {1.f, 0.f, 1.f}, {1.f, 1.f, 0.f}}}},
    {"#21: I      ==>  P    (ex : cubic I ==> rhomb.)",
     {{{-1.f / 2.f, 1.f / 2.f, 1.f / 2.f},
       {1.f / 2.f, -1.f / 2.f, 1.f / 2.f},
       {1.f / 2.f, 1.f / 2.f, -1.f / 2.f}}}},
    {"#22: a b c  ==> -a-b    a  c  (hexa. setting)",
     {{{-1.f, -1.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}}}},
    {"#23: a b c  ==>    b -a-b  c  (hexa. setting)",
     {{{0.f, 1.f, 0.f}, {-1.f, -1.f, 0.f}, {0.f, 0.f, 1.f}}}},
    {"#24: a b c  ==>   -a  a+b -c  (hexa. setting)",
     {{{-1.f, 0.f, 0.f}, {1.f, 1.f, 0.f}, {0.f, 0.f, -1.f}}}},
    {"#25: a b c  ==>   -b   -a -c  (hexa. setting)",
     {{{0.f, -1.f, 0.f}, {-1.f, 0.f, 0.f}, {0.f, 0.f, -1.f}}}},
    {"#26: a b c  ==>  a+b   -b -c  (hexa. setting)",
     {{{1.f, 1.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, -1.f}}}},
    {"#27: a b c  ==> -a-c    b   a   (mono. setting)",
     {{{-1.f, 0.f, -1.f}, {0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}}}},
    {"#28: a b c  ==>    c    b  -a-c (mono. setting)",
     {{{0.f, 0.f, 1.f}, {0.f, 1.f, 0.f}, {-1.f, 0.f, -1.f}}}},
    {"#29: a b c  ==>   -a   -b   a+c (mono. setting)",
     {{{-1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {1.f, 0.f, 1.f}}}},
    {"#30: a b c  ==>   -c   -b  -a   (mono. setting)",
     {{{0.f, 0.f, -1.f}, {0.f, -1.f, 0.f}, {-1.f, 0.f, 0.f}}}},
    {"#31: a b c  ==>  a+c   -b  -c   (mono. setting)",
     {{{1.f, 0.f, 1.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, -1.f}}}},
    {"#32: a b c  ==>    c   -b   a   (mono. setting)",
     {{{0.f, 0.f, 1.f}, {0.f, -1.f, 0.f}, {1.f, 0.f, 0.f}}}},
    {"#33: a b c  ==>    a   -b  -a-c (mono. setting)",
     {{{1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {-1.f, 0.f, -1.f}}}},
    {"#34: a b c  ==>   -a-c  b   c   (mono. setting)",
     {{{-1.f, 0.f, -1.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}}},
}};

} // namespace

void set_Laue_class_table() {
  for (std::size_t i = 0; i < Laue_rows.size(); ++i)
    V.Laue_class_table[i] = std::string(Laue_rows[i]);
}

// Puts 66 texts in one table, the 33 absences first and the 33 presences after them.
void set_HKL_rules_table() {
  for (std::size_t r = 0; r < absence_rows.size(); ++r) {
    V.HKL_rules_table[r] = std::string(absence_rows[r]);
    // The offset is the length of the absence block, so rule r has its presence text at r + 33:
    // entry 0 pairs with 33, and entry 32 with 65. If the arrays grow, this number must grow with
    // them.
    V.HKL_rules_table[r + 33] = std::string(presence_rows[r]);
  }
}

// Writes the whole list, user slots included, so a user matrix set earlier is lost when this runs
// again.
void set_transformation_matrices_list() {
  for (std::size_t n = 0; n < predefined.size(); ++n) {
    V.transformation_list[n] =
        Transformation{std::string(predefined[n].text), predefined[n].rows};
  }
  for (int u = 1; u <= 5; ++u) {
    // The slots follow the 34 predefined entries, which fill positions 0 to 33: u = 1 goes to
    // position 34 and u = 5 to position 38.
    Transformation &t = V.transformation_list[static_cast<std::size_t>(33 + u)];
    // The printed number is the position plus one: u = 1 gives "#35: user matrix #1" and u = 5
    // gives "#39: user matrix #5".
    t.transformation_text =
        vx::rt::sformat("(a,i2,a,i1)", "#", 34 + u, ": user matrix #", u);
    // The identity leaves the axes unchanged, so a slot the user has not set can still be applied.
    t.transformation_matrix =
        Matrix3{{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}};
    // A separate label numbered from 1 within the user matrices. The i2 field is two columns wide,
    // so u = 1 gives "#u 1: user matrix #1".
    V.user_matrix_texts[static_cast<std::size_t>(u - 1)] =
        vx::rt::sformat("(a,i2,a,i1)", "#u", u, ": user matrix #", u);
  }
}

// Replaces only the matrix; the slot's transformation_text keeps its default.
void set_user_matrix(int u, const Matrix3& matrix) {
  // A number outside 1 to 5 is ignored without a message. Without this test, u = 0 would overwrite
  // predefined entry #34 at position 33, and u = 6 would pass the last slot.
  if (u < 1 || u > 5) return;
  V.transformation_list[static_cast<std::size_t>(33 + u)].transformation_matrix = matrix;
}

// Changes the label in user_matrix_texts, not the one in transformation_list, so the two can
// differ afterwards. The text is copied, so the caller's buffer need only last for the call.
void set_user_matrix_text(int u, std::string_view text) {
  if (u < 1 || u > 5) return;
  // Indexed from u - 1, since this array holds the user labels alone: u = 2 is entry 1 here but
  // position 35 in the transformation list.
  V.user_matrix_texts[static_cast<std::size_t>(u - 1)] = std::string(text);
}

} // namespace Tabrix_Reference_Tables
