// The whole table: every type built by number, BNS and OG symbol against spglib's numbers, types and
// operators (tests/data/magnetic/spglib_reference.txt), the table's own checks, and the two types that
// spglib's database holds as other types, against operator lists written from their BNS symbols.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "support/magnetic_group_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace md = ORVL_Magnetic_Database;
namespace ms = ORVL_Magnetic_Symmetry;
namespace cs = ORVL_Crystallographic_Symmetry;

namespace {

// Halves, thirds, quarters, sixths and eighths are all whole numbers of 24ths, so translations can
// be compared as integers without a tolerance.
constexpr int D = 24;  // translations in 24ths

using Op = std::tuple<std::array<int, 9>, std::array<int, 3>, int>;  // rotation row by row, translation, TR
using Op_Set = std::set<Op>;

// Rounds to the nearest 24th and wraps into 0 to 23. The remainder of a negative number is
// negative in C++, hence the added D: -1/4 gives -6 and then 18.
int in_24ths(float x) {
  const int n = static_cast<int>(std::lround(static_cast<double>(x) * D));
  return ((n % D) + D) % D;
}

// Turns the library's 1-based matrix and vector into a plain tuple, whose built-in ordering lets
// std::set sort operators and find equal ones.
Op make_op(const vx::rt::M3<int>& r, const vx::rt::V3<float>& t, int tr) {
  Op op;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) std::get<0>(op)[static_cast<size_t>(3 * (i - 1) + j - 1)] = r(i, j);
  for (int i = 1; i <= 3; ++i) std::get<1>(op)[static_cast<size_t>(i - 1)] = in_24ths(t(i));
  std::get<2>(op) = tr;
  return op;
}

// Collects the operators without regard to their order. Equal ones merge, so a set smaller than
// the multiplicity reveals a repeated operator.
Op_Set group_ops(const ms::Magnetic_Space_Group_Type& g) {
  Op_Set s;
  for (int k = 1; k <= g.Multiplicity; ++k)
    s.insert(make_op(g.Operators(k).Rotation, g.Operators(k).Translation,
                     g.Magnetic_Operators(k).Time_Reversal < 0.0f ? -1 : 1));
  return s;
}

// Operator texts such as "-x+1/2,y,z'", a prime for time reversal.
Op_Set parse_ops(const std::vector<std::string>& texts) {
  Op_Set s;
  // Taken by copy, because the prime is cut off before the rest is read as an ordinary operator.
  for (std::string t : texts) {
    int tr = 1;
    if (!t.empty() && t.back() == '\'') {
      tr = -1;
      t.pop_back();
    }
    vx::rt::M3<int> r{};
    vx::rt::V3<float> v{};
    cs::Read_Operator_Text(t, 1, r, v);
    EXPECT_FALSE(cs::Symmetry_Error) << t;
    s.insert(make_op(r, v, tr));
  }
  return s;
}

// (W, w) -> (P^T W P, P^T (w + (W - I) o)) for a signed axis permutation P, o in 24ths.
Op_Set mapped(const Op_Set& ops, const std::array<int, 9>& p, const std::array<int, 3>& o) {
  // The transpose can stand in for the inverse only because P is a signed permutation; a general
  // change of axes would need a real inverse.
  Op_Set out;
  auto P = [&](int i, int j) { return p[static_cast<size_t>(3 * i + j)]; };
  for (const Op& op : ops) {
    const auto& w = std::get<0>(op);
    const auto& t = std::get<1>(op);
    auto W = [&](int i, int j) { return w[static_cast<size_t>(3 * i + j)]; };
    std::array<int, 9> r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        int s = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) s += P(k, i) * W(k, l) * P(l, j);
        r[static_cast<size_t>(3 * i + j)] = s;
      }
    std::array<int, 3> v{}, u{};
    for (int i = 0; i < 3; ++i) {
      v[static_cast<size_t>(i)] = t[static_cast<size_t>(i)];
      // The origin shift is applied in the old axes, before the turn into the new ones. For the
      // inversion with o = (6,0,0) this gives -2 x 6 = -12, which wraps to 12, so -x becomes
      // -x+1/2.
      for (int j = 0; j < 3; ++j) v[static_cast<size_t>(i)] += (W(i, j) - (i == j ? 1 : 0)) * o[static_cast<size_t>(j)];
    }
    for (int i = 0; i < 3; ++i) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += P(k, i) * v[static_cast<size_t>(k)];
      u[static_cast<size_t>(i)] = ((s % D) + D) % D;
    }
    out.insert(Op{r, u, std::get<2>(op)});
  }
  return out;
}

// One line of the reference file. The map field tells how its operators are to be compared: as
// they stand, after a change of axes and origin, or not at all.
struct Reference {
  int uni = 0;
  std::string bns, og, map;
  int type = 0;
  std::vector<std::string> ops;
};

const std::vector<Reference>& references() {
  // The file is parsed once, at the first call, and the list lives until the program ends, so the
  // returned reference stays valid. A file that cannot be opened gives an empty list, which the
  // size check in the sweep catches.
  static const std::vector<Reference> refs = [] {
    std::vector<Reference> r;
    std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/magnetic/spglib_reference.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      Reference e;
      int n = 0;
      // Fields are separated by blanks, so no symbol or operator in the file may contain one; n is
      // the number of operators that follow.
      s >> e.uni >> e.bns >> e.og >> e.type >> e.map >> n;
      for (std::string op; n-- > 0 && s >> op;) e.ops.push_back(op);
      r.push_back(e);
    }
    return r;
  }();
  return refs;
}

// The symbol may be a running number, a BNS symbol or an OG symbol; the tests pass all three
// kinds.
ms::Magnetic_Space_Group_Type from_store(const std::string& symbol) {
  ms::Magnetic_Space_Group_Type g;
  ms::detail::Shubnikov_Group_From_Store(symbol, "", g);
  return g;
}

// The two spglib entries of other types, written from their BNS symbols: C_ccc2 is Ccc2 with the
// anti-translation (0,0,1/2), C_Acc2 the same group with the anti-translation (0,1/2,1/2); both C-centred.
Op_Set hand_written(const std::string& bns) {
  const std::vector<std::string> ccc2 = {"x,y,z", "-x,-y,z", "-x,y,z+1/2", "x,-y,z+1/2"};
  // The number 37.184 selects the first anti-translation and any other number the second, so only
  // the two types marked spglib-other may come here.
  const std::array<std::string, 3> anti = bns == "37.184" ? std::array<std::string, 3>{"", "", "+1/2"}
                                                           : std::array<std::string, 3>{"", "+1/2", "+1/2"};
  std::vector<std::string> texts;
  // Two centrings, plain and primed, times four operators give 16 texts.
  for (const char* centring : {"", "c"})
    for (bool primed : {false, true})
      for (const std::string& op : ccc2) {
        // Each component gets the centring (1/2,1/2,0) and, primed, the anti-translation.
        std::vector<std::string> parts;
        std::stringstream ss(op);
        for (std::string p; std::getline(ss, p, ',');) parts.push_back(p);
        std::string t;
        for (size_t i = 0; i < 3; ++i) {
          // Sums the halves for one component. For -x,y,z+1/2 in the centred, primed pass with the
          // anti-translation (0,0,1/2), x and y get 1/2 while z gets 1/2 + 1/2 and drops back to
          // 0: -x+1/2,y+1/2,z'.
          float x = 0.0f;
          if (*centring && i < 2) x += 0.5f;
          if (primed && !anti[i].empty()) x += 0.5f;
          const size_t slash = parts[i].find("+1/2");
          if (slash != std::string::npos) {
            x += 0.5f;
            // The operator's own half is cut from the text once it is counted in x, or it would be
            // written twice.
            parts[i].erase(slash);
          }
          // Takes off the whole part. The sums are multiples of 0.5 and exact in a float, so only
          // 0 or 0.5 remains.
          x -= static_cast<float>(static_cast<int>(x));
          t += (i ? "," : "") + parts[i] + (x > 0.0f ? "+1/2" : "");
        }
        texts.push_back(t + (primed ? "'" : ""));
      }
  return parse_ops(texts);
}

class MagneticTableSweep : public ::testing::Test {
 protected:
  // The tests also read the global table directly, so it has to be loaded before each body runs.
  void SetUp() override { vx_test::load_magnetic_database(); }
};

TEST_F(MagneticTableSweep, EveryTypeByNumberAndSymbolsAgainstSpglib) {
  const auto& refs = references();
  // Stops here on an incomplete reference file, so that a short list cannot pass as a full sweep.
  ASSERT_EQ(refs.size(), 1651u);
  const auto& d = md::Magnetic_Group_Database;
  std::map<std::string, int> first;  // the first type each symbol names
  for (int n = 1; n <= md::Max_Magnetic_Groups; ++n) {
    // emplace keeps an entry that is already there, so a symbol shared by several types stays with
    // the lowest number. BNS and OG symbols share the map, and an OG symbol may therefore belong
    // to an earlier type's BNS symbol.
    first.emplace(d.BNS_Symbol(n).trimmed(), n);
    first.emplace(d.OG_Symbol(n).trimmed(), n);
  }
  // Indexed by the type 1 to 4; element 0 is not used.
  int types[5] = {0, 0, 0, 0, 0};
  int given = 0, maps = 0, by_hand = 0, og_own = 0;
  for (const Reference& ref : refs) {
    const std::string what = std::to_string(ref.uni) + " " + ref.bns;
    const ms::Magnetic_Space_Group_Type g = from_store(std::to_string(ref.uni));
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << what << ": " << ms::Magnetic_Symmetry_Error_Text.trimmed();
    EXPECT_EQ(g.Shubnikov_Number, ref.uni);
    EXPECT_EQ(g.BNS_Number_Text.trimmed(), ref.bns) << what;
    EXPECT_EQ(g.OG_Number_Text.trimmed(), ref.og) << what;
    EXPECT_EQ(g.Magnetic_Group_Type, ref.type) << what;
    if (ref.type >= 1 && ref.type <= 4) ++types[ref.type];
    vx_test::expect_group_invariants(g, what);

    const Op_Set ours = group_ops(g);
    EXPECT_EQ(static_cast<int>(ours.size()), g.Multiplicity) << what << ": two entries coincide";
    Op_Set theirs;
    // Three ways to get the expected operators: written by hand, taken from the file as they
    // stand, or carried over by the map P and origin o. Each way is counted so that the totals
    // below show none was missed.
    if (ref.map == "spglib-other") {
      theirs = hand_written(ref.bns);
      ++by_hand;
    } else if (ref.map == "-") {
      theirs = parse_ops(ref.ops);
      ++given;
    } else {
      std::array<int, 9> p{};
      std::array<int, 3> o{};
      // sscanf returns the number of values it converted; fewer than 12 means a malformed map.
      ASSERT_EQ(std::sscanf(ref.map.c_str(), "P:%d,%d,%d,%d,%d,%d,%d,%d,%d;o:%d,%d,%d", &p[0], &p[1], &p[2], &p[3],
                            &p[4], &p[5], &p[6], &p[7], &p[8], &o[0], &o[1], &o[2]),
                12)
          << what;
      // The file gives the origin in eighths and mapped() expects 24ths: 2/8 becomes 6/24.
      for (int& x : o) x *= 3;
      theirs = mapped(parse_ops(ref.ops), p, o);
      ++maps;
    }
    // Equality of the sets fails on a missing operator as well as on an extra one.
    EXPECT_TRUE(ours == theirs) << what << ": the operators are not spglib's";

    const ms::Magnetic_Space_Group_Type b = from_store(d.BNS_Symbol(ref.uni).trimmed());
    EXPECT_EQ(b.Shubnikov_Number, ref.uni) << what << " by its BNS symbol";
    EXPECT_EQ(b.Multiplicity, g.Multiplicity) << what;
    const std::string og = d.OG_Symbol(ref.uni).trimmed();
    // Looking up a shared OG symbol gives the earlier type, so the lookup is tested only where
    // this type is the first to bear it.
    if (first[og] == ref.uni) {
      ++og_own;
      const ms::Magnetic_Space_Group_Type o = from_store(og);
      EXPECT_EQ(o.Shubnikov_Number, ref.uni) << what << " by its OG symbol " << og;
    }
  }
  // The four counts add up to the 1651 types.
  EXPECT_EQ(types[1], 230);
  EXPECT_EQ(types[2], 230);
  EXPECT_EQ(types[3], 674);
  EXPECT_EQ(types[4], 517);
  // The three sources, 1421 + 228 + 2, also add up to 1651.
  EXPECT_EQ(given, 1421);
  EXPECT_EQ(maps, 228);
  EXPECT_EQ(by_hand, 2);
  // The other 33 types have an OG symbol that already names an earlier type.
  EXPECT_EQ(og_own, 1618);
}

TEST_F(MagneticTableSweep, TableChecks) {
  // The first number of each crystal system, and the last type.
  const char* systems[] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};
  const int opens[] = {1, 8, 99, 661, 1231, 1339, 1503};
  for (int s = 0; s < 7; ++s) {
    EXPECT_EQ(from_store(std::to_string(opens[s])).Crystal_System.trimmed(), systems[s]) << opens[s];
    // The number just before each opening must still belong to the system before it, so 7 is
    // triclinic and 8 monoclinic; this pins both sides of each boundary.
    if (s > 0) {
      EXPECT_EQ(from_store(std::to_string(opens[s] - 1)).Crystal_System.trimmed(), systems[s - 1]) << opens[s] - 1;
    }
  }
  const ms::Magnetic_Space_Group_Type last = from_store("1651");
  EXPECT_EQ(last.BNS_Number_Text.trimmed(), "230.149");
  EXPECT_EQ(last.OG_Number_Text.trimmed(), "230.5.1651");
  EXPECT_EQ(last.Crystal_System.trimmed(), "Cubic");

  // Type 4: the parent comes from the OG number; the OG operators are the BNS ones in the OG setting.
  const auto& d = md::Magnetic_Group_Database;
  int checked = 0;
  for (int n = 1; n <= md::Max_Magnetic_Groups; ++n) {
    if (d.Group_Type(n) != 4) continue;
    ++checked;
    const std::string what = std::to_string(n) + " " + d.BNS_Number(n).trimmed();
    EXPECT_EQ(from_store(std::to_string(n)).Parent_Group_Number, d.OG_Number_Parts(1, n)) << what;
    // The table numbers rotations separately for hexagonal axes, and BNS groups 143 to 194, the
    // trigonal and hexagonal ones, use that list. Reading an index in the wrong list would give
    // another matrix.
    const bool hex = d.BNS_Number_Parts(1, n) >= 143 && d.BNS_Number_Parts(1, n) <= 194;
    auto rotation = [&](int k) {
      vx::rt::M3<int> r{};
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) r(i, j) = hex ? d.Hex_Rotation_Matrix(i, j, k) : d.Nonhex_Rotation_Matrix(i, j, k);
      return r;
    };
    // Row i of the stored matrix is the i-th BNS cell edge in OG axes ("c,2a,b"), so with M its transpose
    // x_OG = M x_BNS + o, and the OG operator (R, t) is (M^-1 R M, M^-1 (t + (R - I) o)) in the BNS cell.
    std::array<double, 9> m{}, mi{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[static_cast<size_t>(3 * i + j)] = d.OG_BNS_Rotation(j + 1, i + 1, n);
    {
      auto M = [&](int i, int j) { return m[static_cast<size_t>(3 * i + j)]; };
      const double det = M(0, 0) * (M(1, 1) * M(2, 2) - M(1, 2) * M(2, 1)) - M(0, 1) * (M(1, 0) * M(2, 2) - M(1, 2) * M(2, 0)) +
                         M(0, 2) * (M(1, 0) * M(2, 1) - M(1, 1) * M(2, 0));
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // Cyclic indices give each cofactor its sign without a separate factor, and i and j
          // change places for the adjugate. For c,2a,b the determinant is 2, so the inverse
          // contains a half.
          const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
          mi[static_cast<size_t>(3 * i + j)] = (M(i1, j1) * M(i2, j2) - M(i1, j2) * M(i2, j1)) / det;
        }
    }
    auto MI = [&](int i, int j) { return mi[static_cast<size_t>(3 * i + j)]; };
    auto M = [&](int i, int j) { return m[static_cast<size_t>(3 * i + j)]; };
    // The origin is stored as three whole numerators over one common denominator.
    const double od = d.OG_BNS_Origin_Den(n);
    const double o[3] = {d.OG_BNS_Origin(1, n) / od, d.OG_BNS_Origin(2, n) / od, d.OG_BNS_Origin(3, n) / od};
    // Both sides modulo the BNS lattice: the translation taken over the centrings at its least.
    std::vector<std::array<int, 3>> cents{{0, 0, 0}};
    // Starts at vector 4, so the first three are not added; the zero vector already in the list
    // stands for the operator as given.
    for (int v = 4; v <= d.BNS_Lattice_Count(n); ++v) {
      std::array<int, 3> c{};
      // Multiplying by 24 before the integer division keeps the usual fractions exact: 1/2 gives
      // 12 and 2/3 gives 16.
      for (int i = 0; i < 3; ++i) c[static_cast<size_t>(i)] = d.BNS_Lattice_Vector(i + 1, v, n) * D / d.BNS_Lattice_Den(v, n);
      cents.push_back(c);
    }
    auto canonical = [&](const vx::rt::M3<int>& r, const std::array<double, 3>& t, int tr) {
      // Starts above any real candidate, since wrapped components end at 23. The least translation
      // in dictionary order then stands for the whole coset: with the centring (12,12,0), both
      // (0,0,0) and (12,12,0) end as (0,0,0).
      std::array<int, 3> best{D, D, D};
      for (const auto& c : cents) {
        std::array<int, 3> u{};
        for (size_t i = 0; i < 3; ++i) {
          const long x = std::lround(t[i] * D) + c[i];
          u[i] = static_cast<int>(((x % D) + D) % D);
        }
        best = std::min(best, u);
      }
      // make_op gets a zero translation, which is then replaced, because best is already in 24ths.
      Op op = make_op(r, vx::rt::V3<float>{}, tr);
      std::get<1>(op) = best;
      return op;
    };
    Op_Set bns, og;
    for (int j = 1; j <= d.Operator_Count(n); ++j) {
      const double den = d.BNS_Op_Translation_Den(j, n);
      bns.insert(canonical(rotation(d.BNS_Op_Rotation(j, n)),
                           {d.BNS_Op_Translation(1, j, n) / den, d.BNS_Op_Translation(2, j, n) / den,
                            d.BNS_Op_Translation(3, j, n) / den},
                           d.BNS_Op_Time_Reversal(j, n)));
    }
    // The OG operators with each OG lattice vector (its cell edges may be centrings of the BNS cell).
    std::vector<std::array<double, 3>> og_vectors{{0.0, 0.0, 0.0}};
    for (int v = 1; v <= d.OG_Lattice_Count(n); ++v) {
      const double den = d.OG_Lattice_Den(v, n);
      og_vectors.push_back({d.OG_Lattice_Vector(1, v, n) / den, d.OG_Lattice_Vector(2, v, n) / den,
                            d.OG_Lattice_Vector(3, v, n) / den});
    }
    // Each OG operator is combined with zero and with each OG lattice vector; combinations that
    // fall in the same BNS coset merge in the set.
    for (int j = 1; j <= d.OG_Operator_Count(n); ++j) {
      const vx::rt::M3<int> r = rotation(d.OG_Op_Rotation(j, n));
      vx::rt::M3<int> rb{};
      bool integral = true;
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
          double s = 0.0;
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) s += MI(i, a) * r(a + 1, b + 1) * M(b, k);
          rb(i + 1, k + 1) = static_cast<int>(std::lround(s));
          // The rounded matrix is only meaningful if the entries were whole to begin with, so the
          // flag records any that is off by 1e-6 or more.
          integral = integral && std::fabs(s - std::lround(s)) < 1.0e-6;
        }
      EXPECT_TRUE(integral) << what << " OG operator " << j;
      const double den = d.OG_Op_Translation_Den(j, n);
      for (const auto& lv : og_vectors) {
        double t[3];
        for (int i = 0; i < 3; ++i) {
          t[i] = d.OG_Op_Translation(i + 1, j, n) / den + lv[static_cast<size_t>(i)];
          // The shift by (R - I) o is made in OG axes, before M^-1 carries the sum into the BNS
          // cell; in the other order o would be read in the wrong axes.
          for (int k = 0; k < 3; ++k) t[i] += (r(i + 1, k + 1) - (i == k ? 1 : 0)) * o[k];
        }
        std::array<double, 3> tb{};
        for (int i = 0; i < 3; ++i) tb[static_cast<size_t>(i)] = MI(i, 0) * t[0] + MI(i, 1) * t[1] + MI(i, 2) * t[2];
        og.insert(canonical(rb, tb, d.OG_Op_Time_Reversal(j, n)));
      }
    }
    EXPECT_TRUE(bns == og) << what << ": " << bns.size() << " BNS cosets, " << og.size() << " from the OG description";
  }
  // The same count of type 4 as in the sweep, which shows that the loop did not pass over any of
  // them.
  EXPECT_EQ(checked, 517);
  // P_c2_1/c (14.82, number 89) is OG 11.7.65.
  EXPECT_EQ(from_store("89").Parent_Group_Number, 11);
}

}  // namespace
