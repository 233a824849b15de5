// The work list, its species, the pair tables and the bond-valence sums with their report and cost functions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "bond_valence/ORVL_Bond_Valence_internal.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "rt/intrinsics.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/units.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Bond_Valence {

using vx::rt::Text;
using detail::set_error;
using vx::rt::nint;

namespace {

// The species key of an atom: upper-cased symbol, sign and charge digit, blank-padded to 4.
std::string atom_key(const ORVL_Atoms::Atom_Record& atom, int q) {
  // The two-character field gives " 2" for 2 and "-2" for -2. The leading blank becomes '+' for a
  // positive charge, so Fe with 3 gives "FE+3" and O with -2 gives "O-2", which key4 then pads.
  std::string charge = vx::rt::sformat("(i2)", q);
  if (q > 0) charge[0] = '+';
  std::string key = ORVL_Text_Tools::Remove_Blanks(
      ORVL_Text_Tools::Upper_Case_Copy(std::string(atom.Chemical_Symbol.view())).append(charge));
  return detail::key4(key);
}

// Word w of a user line read as a real; false when it is not a number.
bool read_real(std::string_view word, float& value) {
  float v = 0.0f;
  vx::rt::IoStatus st = vx::rt::read_list_from(word, v);
  // Infinities and NaN are refused along with unreadable words, and value is left untouched on
  // failure.
  if (!st.ok() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The species number that the word names (the last equal key), 0 when none.
int species_of_word(const BV_Atom_List& list, std::string_view word) {
  // The word gets the same upper case and padding as the stored species, so "o-2" finds "O-2 ".
  std::string key = detail::key4(ORVL_Text_Tools::Upper_Case_Copy(word));
  int found = 0;
  for (int v = 1; v <= list.Num_Species; ++v)
    if (list.Species(v).view() == key) found = v;
  return found;
}

// The words of a user line (at most keep, each cut to width characters) and their number.
template <int Width, int Keep>
int split_line(const std::string& line, vx::rt::FVec<Text<Width>, Keep>& words) {
  // All words are blanked first, so those that the line does not supply read as blank.
  for (auto& w : words) w = "";
  int count = 0;
  ORVL_Text_Tools::Split_Words(line, words, count);
  // The count is capped at Keep + 1, which still tells a caller that there were more words than
  // fit without giving an index range to loop over.
  return std::min(count, Keep + 1);
}

// Place of the pair (i, j) in the ns x ns flags of a pair-table set-up, the first index fastest.
size_t pair_cell(int ns, int i, int j) {
  // With ns = 3 the pair (2, 3) lands in cell 1 + 3 * 2 = 7 of the nine cells 0 to 8. Both indices
  // must lie in 1 to ns.
  return static_cast<size_t>(i - 1) + static_cast<size_t>(ns) * static_cast<size_t>(j - 1);
}

// Marks the pair (lo, hi) both ways as given by a user line, where the caller keeps the flags.
void mark_given(std::vector<char>* given, int ns, int lo, int hi) {
  if (!given) return;
  (*given)[pair_cell(ns, lo, hi)] = 1;
  (*given)[pair_cell(ns, hi, lo)] = 1;
}

// The species of the pair that a user line names by its first two words, the cation first. False, with the error
// set, when either is not in the list or neither is a cation.
bool named_pair(const BV_Atom_List& list, std::string_view first, std::string_view second, int& lo, int& hi) {
  const int f = species_of_word(list, first), g = species_of_word(list, second);
  if (list.Num_Species < 1 || f == 0 || g == 0) {
    set_error("The given Cation or Anion cannot be found in the atom list");
    return false;
  }
  // Set_BV_Species numbers the cations before the anions, so the smaller number is the cation
  // whichever name comes first in the line: "CA+2 O-2" and "O-2 CA+2" give the same pair. If even
  // the smaller number is beyond Num_Cations, both names are anions.
  lo = std::min(f, g);
  hi = std::max(f, g);
  if (lo > list.Num_Cations) {
    set_error("One of the given cations is not found in the atom list");
    return false;
  }
  return true;
}

// Applies the user lines to the bond-valence pairs; given[] (N x N, optional) marks the pairs set.
void apply_bv_lines(const BV_Atom_List& list, int n, std::span<const std::string> lines,
                    std::vector<char>* given) {
  // The count is limited to the lines really supplied, and a zero or negative n applies none.
  n = std::min<int>(n, static_cast<int>(lines.size()));
  for (int l = 0; l < n; ++l) {
    vx::rt::FVec<Text<10>, 5> words;
    int nw = split_line(lines[static_cast<size_t>(l)], words);
    // Blank lines are skipped and are not an error.
    if (nw == 0) continue;
    if (nw < 3) {
      set_error("Cation-Anion D0,b parameters must be provided");
      return;
    }
    int lo = 0, hi = 0;
    if (!named_pair(list, words(1).view(), words(2).view(), lo, hi)) return;
    // B0 is optional in a user line and stays at 0.37 when there is no fourth word. A given B0
    // must be positive, since the valence formula divides by it.
    float d0 = 0.0f, b0 = 0.37f;
    if (!read_real(words(3).trimmed(), d0) || (nw > 3 && !read_real(words(4).trimmed(), b0)) || b0 <= 0.0f) {
      set_error(std::string("Bad d0 or B0 in the line: ").append(vx::rt::trim(lines[static_cast<size_t>(l)])));
      return;
    }
    // Both orders of the pair are written, so a sum can look it up from the cation or from the
    // anion. Lines are applied one after the other: a later line for the same pair wins, and lines
    // before a bad one have already changed the tables.
    BVS_Pair_d0(lo, hi) = d0;
    BVS_Pair_d0(hi, lo) = d0;
    BVS_Pair_B0(lo, hi) = b0;
    BVS_Pair_B0(hi, lo) = b0;
    // Reference 0 replaces the one from the internal table, since the numbers no longer come from
    // there.
    BVS_Pair_Ref_Index(lo, hi) = 0;
    BVS_Pair_Ref_Index(hi, lo) = 0;
    mark_given(given, list.Num_Species, lo, hi);
  }
}

bool tables_fit(const BV_Atom_List& list) {
  return BVS_Pair_d0.allocated() && BVS_Pair_d0.extent(1) >= list.Num_Species &&
         BVS_Pair_d0.extent(2) >= list.Num_Species;
}

// The start of a pair-table set-up: its tables are not ready until it ends well. False, with the error set,
// for a list without species.
bool start_pair_setup(const BV_Atom_List& list, bool& ready) {
  if (list.Num_Species <= 0) {
    set_error(" The number of different species is zero, tables cannot be set");
    return false;
  }
  // The flag drops before any table is touched, so each early return of a set-up leaves it false.
  // The refusal above comes earlier and leaves the flag and the old tables as they were.
  ready = false;
  return true;
}

// The end of a pair-table set-up: the user lines, when given, applied over the tables, then every cation-anion
// pair that neither gives refused with the line why(c, a). False with the error set.
template <typename Apply, typename Why>
bool settle_missing_pairs(const BV_Atom_List& list, int n, std::span<const std::string> lines, bool with_lines,
                          const std::vector<char>& missing, Apply apply_lines, Why why) {
  const int ns = list.Num_Species;
  // Flags of the pairs that the user lines supply, laid out as missing is, so that the two can be
  // compared cell by cell.
  std::vector<char> given(missing.size(), 0);
  if (with_lines) {
    apply_lines(list, n, lines, &given);
    // The line readers return nothing, so Err_BV is the way to learn that one of them stopped at a
    // bad line.
    if (Err_BV) return false;
  }
  // Checked after the user lines, so a pair absent from the tables is accepted when a line gives
  // it. The first pair that is still missing ends the search and is the one reported.
  for (int c = 1; c <= list.Num_Cations; ++c)
    for (int a = list.Num_Cations + 1; a <= ns; ++a)
      if (missing[pair_cell(ns, c, a)] && !given[pair_cell(ns, c, a)]) {
        set_error(why(c, a));
        return false;
      }
  return true;
}

// User lines over pair tables set up before for the list (fits); a failure leaves the tables not ready.
template <typename Apply>
void apply_user_pairs(const BV_Atom_List& list, int n, std::span<const std::string> lines, bool fits,
                      std::string_view refusal, Apply apply_lines, bool& ready) {
  if (!fits) {
    set_error(refusal);
    return;
  }
  // No flags are kept here, because the earlier set-up already settled which pairs were missing. A
  // bad line may leave earlier lines applied, which is why a failure withdraws the ready flag.
  apply_lines(list, n, lines, nullptr);
  if (Err_BV) ready = false;
}

// Turns the percentage into a fraction: 25 gives 0.25. Zero, negative or very small values, up to
// about 0.1 percent, fall back to 0.2, the same as the initial 20 percent.
float tolerance_fraction(const BV_Atom_List& list) {
  float t = list.Tolerance / 100.0f;
  return t > 0.001f ? t : 0.2f;
}

// A charge of zero counts as positive, so it is treated as like-signed with a cation.
float sign_of(float q) { return q >= 0.0f ? 1.0f : -1.0f; }

}  // namespace

// Prepares the list for n atoms and clears the species counts. Set_BV_Species must run again
// before the pair tables or the sums are used.
void Init_BV_Atom_List(int n, BV_Atom_List& list) {
  n = std::max(0, n);
  list.Num_Atoms = n;
  list.Num_Species = 0;
  list.Num_Anions = 0;
  list.Num_Cations = 0;
  list.Tolerance = 20.0f;
  list.N_Atoms_UCell = 0.0f;
  // Storage that is already large enough is kept, so Atoms.size() can exceed Num_Atoms. The loops
  // elsewhere therefore take the smaller of the two, and just the first n atoms are reset here.
  if (!list.Atoms.allocated() || list.Atoms.size() < n) {
    list.Atoms.deallocate();
    list.Atoms.allocate(n);
  }
  for (int i = 1; i <= n; ++i) ORVL_Atoms::Init_Atom(list.Atoms(i));
}

void Release_BV_Atom_List(BV_Atom_List& list) {
  if (list.Atoms.allocated()) list.Atoms.deallocate();
  // With the count at zero, Set_BV_Species returns at once instead of reaching for released atoms.
  list.Num_Atoms = 0;
}

void Species_Table_Radius(std::string_view key, float& radius) {
  radius = 0.0f;
  const std::string k = detail::key4(key);
  // The species table must be loaded for a key to be found. A key of more than four characters is
  // not looked up, and it ends with the default radius like an unknown one.
  int e = key.size() <= 4 ? BV_Species_Entry(k) : 0;
  if (e > 0) radius = BV_Species_Table(e).Eff_Radius;
  // An unknown ion or a radius near zero gives 1.0, so the distance cut built from the radii never
  // collapses. Set_BV_Species turns away entries marked Not_Transcribed before calling this.
  if (radius < 0.01f) radius = 1.0f;
}

// The sigma is the distance sigma times the slope of the exponential, s / b0. With d0 = 1.80, b0 =
// 0.37, d = 2.17 and sd = 0.01, s = exp(-1) = 0.368 and ss = 0.368 * 0.01 / 0.37 = 0.0099. b0 must
// not be zero.
void Valence_And_Sigma(float d0, float b0, float d, float sd, float& s, float& ss) {
  s = std::exp((d0 - d) / b0);
  ss = s * sd / b0;
}

// Works in stages: occupancies, species keys, radii, and the species fields of the list last. The
// radius source depends on whether covalent and soft hold a value, not on the bool inside: both
// mean the internal ion table, covalent alone the covalent radii, otherwise the ionic radii. An
// error return leaves the old species, radii and counts, but the tolerance, normalised occupancies
// and cell count may already have changed.
void Set_BV_Species(BV_Atom_List& list, std::optional<int> mul_g, std::optional<float> tolerance,
                    std::optional<bool> covalent, std::optional<bool> soft) {
  const int na = std::min(list.Num_Atoms, list.Atoms.size());
  if (na <= 0) return;
  if (tolerance) list.Tolerance = *tolerance;

  // Occupancies normalised to the first atom's site.
  if (mul_g) {
    const float m1 = static_cast<float>(list.Atoms(1).Multiplicity), o1 = list.Atoms(1).Occupancy;
    // The factor below divides by the first atom's occupancy and multiplicity, so neither may be
    // zero.
    if (o1 == 0.0f || m1 == 0.0f) {
      set_error(std::string(" The Atom ").append(list.Atoms(1).Label.view()).append(
          "has occupancy 0: the occupancies cannot be normalised"));
      return;
    }
    const float mg = static_cast<float>(*mul_g);
    for (int i = 1; i <= na; ++i) {
      ORVL_Atoms::Atom_Record& a = list.Atoms(i);
      // The factor makes the first atom's normalised occupancy 1. With mul_g = 8 and a first atom
      // of multiplicity 4 and occupancy 0.5, its factor is (8/4) * 1/(0.5*8/4) = 2, giving 1.0. A
      // second atom of multiplicity 8 and occupancy 0.5 has factor 1 and keeps 0.5.
      const float f = (mg / static_cast<float>(a.Multiplicity)) * (1.0f / (o1 * mg / m1));
      a.Free_Values(1) = a.Occupancy * f;
      a.Free_Values(2) = a.Occupancy_Sigma * f;
    }
  } else {
    for (int i = 1; i <= na; ++i) {
      list.Atoms(i).Free_Values(1) = list.Atoms(i).Occupancy;
      list.Atoms(i).Free_Values(2) = list.Atoms(i).Occupancy_Sigma;
    }
  }
  // Counts atoms by normalised occupancy times multiplicity, so it must follow the step above. The
  // two atoms of that example give 1.0 * 4 + 0.5 * 8 = 8. The sums divide their normalised indices
  // by this number.
  list.N_Atoms_UCell = 0.0f;
  for (int i = 1; i <= na; ++i)
    list.N_Atoms_UCell += list.Atoms(i).Free_Values(1) * static_cast<float>(list.Atoms(i).Multiplicity);

  // A table loaded before is used as it stands, and a table loaded here stays loaded on return.
  if (soft && !BV_Species_Table.allocated()) Load_BV_Species_Table();

  std::vector<std::string> cations, anions, keys(static_cast<size_t>(na));
  for (int i = 1; i <= na; ++i) {
    const ORVL_Atoms::Atom_Record& a = list.Atoms(i);
    // The species uses the rounded charge, so an atom with charge 0.3 rounds to 0 and is refused.
    // The sums still use the unrounded charge.
    const int q = nint(a.Charge);
    if (q == 0) {
      set_error(std::string(" The Atom ").append(a.Label.view()).append("has not charge"));
      return;
    }
    std::string key = atom_key(a, q);
    // The key is kept for each atom, because species numbers exist only after the sort and are
    // assigned in the last loop.
    keys[static_cast<size_t>(i - 1)] = key;
    std::vector<std::string>& group = q < 0 ? anions : cations;
    // Repeated species leave the loop before the limit is tested, so a full list still accepts
    // more atoms of species it already has.
    if (std::find(group.begin(), group.end(), key) != group.end()) continue;
    if (static_cast<int>(cations.size() + anions.size()) == Max_BV_Species) {
      set_error(std::string(" More than 50 different species in the atom list, at atom ").append(a.Label.trimmed()));
      return;
    }
    group.push_back(key);
  }
  // Sorting makes the numbering independent of the atom order. Atoms O-2, TI+4, CA+2 give CA+2 =
  // 1, TI+4 = 2 and O-2 = 3. Cations and anions are sorted apart, because all later code relies on
  // the cations coming first.
  std::sort(cations.begin(), cations.end());
  std::sort(anions.begin(), anions.end());

  const int nc = static_cast<int>(cations.size()), nan = static_cast<int>(anions.size()), ns = nc + nan;
  std::vector<float> radius(static_cast<size_t>(ns), 0.0f);
  for (int h = 1; h <= nc; ++h) {
    const std::string& key = cations[static_cast<size_t>(h - 1)];
    // For "CA+2" the sign is at offset 2, so the symbol is "CA" and the charge 2. The sign is
    // there for each cation, since atom_key writes it whenever the charge is positive.
    const size_t plus = key.find('+');
    const std::string symbol = key.substr(0, plus);
    const int charge = key[plus + 1] - '0';
    float r = 0.0f;
    if (covalent && soft) {
      int e = BV_Species_Entry(key);
      // The marker for a value not in the table is caught here, otherwise it would be taken for a
      // radius. An ion with no entry at all is not an error and gets the default of
      // Species_Table_Radius.
      if (e > 0 && BV_Species_Table(e).Eff_Radius == Not_Transcribed) {
        set_error(std::string(" Eff. radius of ").append(vx::rt::trim(key)).append(
            " not in the internal ion table: use the covalent or ionic radii"));
        return;
      }
      Species_Table_Radius(key, r);
    } else if (covalent) {
      r = ORVL_Chemical_Tables::Covalent_Radius_Of(symbol);
    } else {
      r = ORVL_Chemical_Tables::Ionic_Radius_Of(symbol, charge);
    }
    // Covers a cation for which the covalent or ionic table returns next to nothing. Without a
    // usable radius the distance cut in the sums would drop real bonds.
    if (r < 0.01f) r = 0.8f;
    radius[static_cast<size_t>(h - 1)] = r;
  }
  for (int t = 1; t <= nan; ++t) {
    const std::string& key = anions[static_cast<size_t>(t - 1)];
    // The anion must be one of the listed fourteen whichever radius source is chosen, because the
    // pair tables find its column by the same position.
    const int a = BV_Anion_Position(key);
    if (a == 0) {
      set_error(std::string(" Anion not found on the internal list: ").append(key));
      return;
    }
    float r = 0.0f;
    if (covalent && soft) {
      int e = BV_Species_Entry(key);
      if (e > 0 && BV_Species_Table(e).Eff_Radius == Not_Transcribed) {
        set_error(std::string(" Eff. radius of ").append(vx::rt::trim(key)).append(
            " not in the internal ion table: use the covalent or ionic radii"));
        return;
      }
      Species_Table_Radius(key, r);
    } else if (covalent) {
      std::string sym = key.substr(0, 2);
      // The first two characters of "O-2 " are "O-", so the sign is blanked to give "O ". For
      // "CL-1" the second character is a letter and "CL" stays whole.
      if (!std::isalpha(static_cast<unsigned char>(sym[1]))) sym[1] = ' ';
      r = ORVL_Chemical_Tables::Covalent_Radius_Of(sym);
    } else {
      r = BV_Anion_Radii(a);
    }
    radius[static_cast<size_t>(nc + t - 1)] = r;
  }

  // All checks that can fail are behind this point, so counts, names and radii change together.
  list.Num_Species = ns;
  list.Num_Anions = nan;
  list.Num_Cations = nc;
  list.Species.deallocate();
  list.Species.allocate(ns);
  list.Radius.deallocate();
  list.Radius.allocate(ns);
  for (int v = 1; v <= ns; ++v) {
    // The same split at Num_Cations as in the radius vector, so entry v of Species and of Radius
    // describe one ion.
    list.Species(v) = v <= nc ? cations[static_cast<size_t>(v - 1)] : anions[static_cast<size_t>(v - nc - 1)];
    list.Radius(v) = radius[static_cast<size_t>(v - 1)];
  }
  for (int i = 1; i <= na; ++i)
    for (int v = 1; v <= ns; ++v)
      if (list.Species(v).view() == keys[static_cast<size_t>(i - 1)]) {
        // The sums reach the radii and the pair tables through this slot. They skip atoms whose
        // slot is outside 1 to Num_Species.
        list.Atoms(i).Index_Slots(1) = v;
        break;
      }
}

// ---- Bond-valence pair tables ----

void Set_BV_User_Pairs(const BV_Atom_List& list, int n, std::span<const std::string> lines) {
  apply_user_pairs(list, n, lines, tables_fit(list), " The bond-valence pair tables are not set for this atom list",
                   apply_bv_lines, detail::BVS_Pairs_Ready);
}

void Set_BV_Pair_Table(const BV_Atom_List& list, std::optional<bool> soft) {
  // A count of -1 with no lines tells the full version that there are no user lines, so an unknown
  // cation is refused at once.
  Set_BV_Pair_Table(list, -1, {}, soft);
}

// Rebuilds the three pair tables from the internal ones, lets the user lines override them, and
// raises the ready flag only when each cation-anion pair has parameters. Set_BV_Species must have
// filled the species list. Whether soft holds a value decides if the soft table is consulted, not
// the bool inside.
void Set_BV_Pair_Table(const BV_Atom_List& list, int n, std::span<const std::string> lines,
                       std::optional<bool> soft) {
  if (!start_pair_setup(list, detail::BVS_Pairs_Ready)) return;
  const int ns = list.Num_Species;
  const bool with_lines = n >= 0 && !lines.empty();
  BVS_Pair_d0.deallocate();
  BVS_Pair_B0.deallocate();
  BVS_Pair_Ref_Index.deallocate();
  // Pairs of two cations or two anions keep these defaults unless a user line sets them, as the
  // loops below visit cation-anion pairs only.
  BVS_Pair_d0.allocate(ns, ns, 0.0f);
  BVS_Pair_B0.allocate(ns, ns, 0.37f);
  BVS_Pair_Ref_Index.allocate(ns, ns, 0);
  Load_BV_Table();
  if (soft) Load_Soft_BV_Table();

  // Pairs for which no table has a parameter: refused at the end unless the user lines give them.
  std::vector<char> missing(static_cast<size_t>(ns) * static_cast<size_t>(ns), 0);
  auto cell = [ns](int i, int j) { return pair_cell(ns, i, j); };
  for (int c = 1; c <= list.Num_Cations; ++c) {
    const std::string key(list.Species(c).view());
    const int s = soft ? Soft_BV_Entry(key) : 0;
    // The ordinary table is consulted only when the cation has no soft entry. The choice is made
    // per cation: a soft entry that lacks one anion does not fall back to the ordinary table, and
    // that pair counts as missing.
    const int b = s == 0 ? BV_Table_Entry(key) : 0;
    // With user lines an unknown cation is let through for now. Its d0 stays 0 below, so each of
    // its pairs is marked missing and must be given by a line.
    if (s == 0 && b == 0 && !with_lines) {
      set_error(std::string(" Cation not found on the internal list: ").append(key));
      return;
    }
    for (int a = list.Num_Cations + 1; a <= ns; ++a) {
      const std::string anion(list.Species(a).view());
      const int p = BV_Anion_Position(anion);
      // An anion outside the list is refused at once, even when user lines are present.
      if (p == 0) {
        set_error(std::string(" Anion not found on the internal list: ").append(anion));
        return;
      }
      float d0 = 0.0f, b0 = 0.37f;
      int ref = 0;
      if (s > 0) {
        d0 = Soft_BV_Table(s).R0(p);
        b0 = Soft_BV_Table(s).B0(p);
        ref = Soft_BV_Table(s).Ref(p);
      } else if (b > 0) {
        d0 = BV_Table(b).d0(p);
        b0 = BV_Table(b).B0(p);
        ref = BV_Table(b).Ref_Index(p);
      }
      // An unfilled cell has d0 = 0 in the ordinary table and both values 0 in the soft one, so
      // this test catches either. The pair is only noted, since a user line may still supply it.
      if (d0 <= 0.0f || b0 <= 0.0f) {
        missing[cell(c, a)] = 1;
        continue;
      }
      BVS_Pair_d0(c, a) = d0;
      BVS_Pair_d0(a, c) = d0;
      BVS_Pair_B0(c, a) = b0;
      BVS_Pair_B0(a, c) = b0;
      BVS_Pair_Ref_Index(c, a) = ref;
      BVS_Pair_Ref_Index(a, c) = ref;
    }
  }
  if (!settle_missing_pairs(list, n, lines, with_lines, missing, apply_bv_lines, [&list](int c, int a) {
        return std::string(" Bond-Valence parameters not found for pair: ")
            .append(list.Species(c).trimmed())
            .append("-")
            .append(list.Species(a).view());
      }))
    return;
  // The internal tables are needed only while the pair tables are filled, as the sums read the
  // pair tables alone.
  Release_BV_Table();
  if (soft) Release_Soft_BV_Table();
  detail::BVS_Pairs_Ready = true;
}

// ---- Sums and report ----

void Calc_BVS(const BV_Atom_List& list, std::optional<int> unit, std::optional<int> n,
              std::span<const std::string> lines, std::optional<std::string_view> file_code) {
  // Clears an earlier error, so what the caller finds afterwards belongs to this call.
  init_err_bv();
  namespace GC = ORVL_Geometry_Calculations;
  const bool lst = unit.has_value();
  const int lun = unit.value_or(0);
  if (lst) {
    vx::rt::write(lun, "(/,a)", "  ------------------------------------------------");
    vx::rt::write(lun, "(a)", "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
    vx::rt::write(lun, "(a,/)", "  ------------------------------------------------");
    vx::rt::write(lun, "(a,/,a,/)",
                  " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
                  n ? "   (read from external conditions)" : "   (data read from internal table)");
  }
  // The lines change the global pair tables, so their values also hold for later calls until the
  // tables are set again.
  if (n && !lines.empty()) Set_BV_User_Pairs(list, *n, lines);
  // The radii and names are checked as well, because the loops index them by species number
  // without further tests of their size.
  if (!tables_fit(list) || list.Species.size() < list.Num_Species || list.Radius.size() < list.Num_Species) {
    set_error(" The bond-valence pair tables are not set for this atom list");
    return;
  }
  if (lst) {
    for (int i = 1; i <= list.Num_Cations; ++i)
      for (int j = list.Num_Cations + 1; j <= list.Num_Species; ++j) {
        vx::rt::write(lun, "(2(a,i3,a,a4),2(a,f6.3),a)", "   Type", i, ": ", list.Species(i), " with type", j, ": ",
                      list.Species(j), " d0=", BVS_Pair_d0(i, j), "    B0=", BVS_Pair_B0(i, j),
                      Reference_Line(BVS_Pair_Ref_Index(i, j)));
        vx::rt::write(lun, "(2(a,a,a,f6.3,a),/)", "   Cation (Eff. radius): ", list.Species(i), "(", list.Radius(i),
                      ")   ", "   Anion  (Eff. radius): ", list.Species(j), "(", list.Radius(j), ")");
      }
  }

  const std::string code = file_code ? vx::rt::trim(*file_code) : std::string();
  // A code of "abc" gives "abc_sum.bvs". An existing file of that name is replaced.
  const std::string name = file_code ? code + "_sum.bvs" : std::string("summary.bvs");
  const int sum = vx::rt::free_unit();
  if (sum < 0 || !vx::rt::open(sum, name, {.status = "replace", .action = "write", .position = "append"}).ok()) {
    set_error(std::string("Error opening the file: ").append(name));
    return;
  }
  vx::rt::write(sum, "(a)", "  Subroutine Calc_BVS (March-2005)");
  if (file_code)
    vx::rt::write(sum, "(a)", std::string("  Title: Summary of Bond-Valence calculations for file: ").append(code).append(".qvl"));
  else
    vx::rt::write(sum, "(a)", "  Title: Summary of Bond-Valence calculations ");
  vx::rt::write(sum, "(a)", "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");

  // Multiplies the sum of two radii to give the longest distance still counted as a bond. At 20
  // percent, radii of 1.0 and 1.4 give 2.4 * 1.2 = 2.88.
  const float tol = 1.0f + tolerance_fraction(list);
  const GC::Coordination_Table_Record& ct = GC::Coordination_Table;
  const int na = std::min(list.Num_Atoms, list.Atoms.size());
  float sum_r1_2 = 0.0f, sum_a = 0.0f, sum_b = 0.0f, sum_c = 0.0f;
  for (int i = 1; i <= na; ++i) {
    const ORVL_Atoms::Atom_Record& ai = list.Atoms(i);
    const int si = ai.Index_Slots(1);
    if (lst)
      vx::rt::write(lun, "(/,/,a,/,a,a4,a,f6.3,a,i3,a,/,a,/)",
                    "    -------------------------------------------------------------------",
                    " => Bond-valence and coordination of atom: ", ai.Label, " occupancy: ", ai.Free_Values(1), "(",
                    static_cast<int>(ai.Free_Values(2) * 1000.0f + 0.5f), ")",
                    "    -------------------------------------------------------------------");
    const float q = ai.Charge;
    int nb = 0, sj_last = 0;
    float neff = 0.0f, bvs = 0.0f, sbvs = 0.0f, sumd = 0.0f, sums2 = 0.0f, sumv2 = 0.0f;
    // The distortion is the small difference of the mean square distance and the square of the mean: in single
    // precision the difference keeps three digits of its eight, and the last printed one goes with the rounding.
    double dsum = 0.0, dsum2 = 0.0;
    // The coordination table may cover fewer atoms than the list. Atoms beyond it get no
    // neighbours instead of an index out of range, and the loop below is held to the table's width
    // as well.
    const int ncoord = (i <= ct.Atom_Count && ct.Coordination.size() >= i) ? ct.Coordination(i) : 0;
    for (int k = 1; k <= std::min(ncoord, ct.Max_Neighbours); ++k) {
      const int j = ct.Neighbour_Atoms(k, i);
      if (j < 1 || j > na) continue;
      const ORVL_Atoms::Atom_Record& aj = list.Atoms(j);
      const int sj = aj.Index_Slots(1);
      if (si < 1 || sj < 1 || si > list.Num_Species || sj > list.Num_Species) continue;
      // Only neighbours of opposite sign form bonds here. Like-signed contacts are ignored,
      // whereas the cost functions count them as repulsion.
      if (sign_of(q) == sign_of(aj.Charge)) continue;
      const float d = ct.Distances(k, i), sd = ct.Distance_Sigmas(k, i);
      if (d > (list.Radius(si) + list.Radius(sj)) * tol) continue;
      const float d0 = BVS_Pair_d0(si, sj), b0 = BVS_Pair_B0(si, sj);
      const float oj = aj.Free_Values(1);
      float s = 0.0f, ss = 0.0f;
      Valence_And_Sigma(d0, b0, d, sd, s, ss);
      // A partly occupied neighbour contributes in proportion: a bond valence of 0.4 at occupancy
      // 0.5 adds 0.2. The same occupancy enters neff, while nb counts whole neighbours.
      const float v = oj * s, sv = oj * ss;
      ++nb;
      sj_last = sj;
      neff += oj;
      bvs += v;
      // Collects the squared sigma. The root is taken after the loop, once all bonds are in.
      sbvs += sv * sv;
      sumd += d;
      dsum += static_cast<double>(d);
      dsum2 += static_cast<double>(d) * static_cast<double>(d);
      sums2 += sd * sd;
      sumv2 += v * v;
      if (lst)
        vx::rt::write(lun, "(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)", " (", ai.Label, ")-(", aj.Label, ") :", d, "(",
                      nint(sd * 10000.0f), ")  ", v, "(", nint(sv * 1000.0f), ")");
    }
    // Leaves before the divisions by nb and neff. Such an atom adds nothing to the instability
    // sums, though it still counts in the divisors Num_Atoms and N_Atoms_UCell. In gii_sums an
    // atom without bonds does add its whole charge as deviation.
    if (nb == 0) {
      if (lst) {
        vx::rt::write_list(lun, std::string(" => Warning!! atom: ").append(ai.Label.view()).append(" is non-coordinated"));
        vx::rt::write_list(lun, "    Increase the tolerance factor for ionic radii");
      }
      continue;
    }
    const float fn = static_cast<float>(nb);
    // The atom's share of the cell, the same product that was summed into N_Atoms_UCell, so the
    // normalised indices are averages over the atoms of the cell.
    const float w = static_cast<float>(ai.Multiplicity) * ai.Free_Values(1);
    const float dav = sumd / fn, sdav = std::sqrt(sums2) / fn;
    const double mean = dsum / static_cast<double>(nb);
    // Relative variance of the distances times 10000. Distances 1.9 and 2.1 have mean 2.0 and mean
    // square 4.01, giving (4.01 - 4) / 4 * 10000 = 25.
    const float distortion = static_cast<float>((dsum2 / static_cast<double>(nb) - mean * mean) / (mean * mean) * 1.0e4);
    // Signed, with a positive value for an overbonded atom. A sum of 2.1 around a charge of -2
    // gives r1 = 0.1 and a deviation of 5 percent.
    const float r1 = bvs - std::abs(q);
    const float pdev = std::abs(r1 / q) * 100.0f;
    // Root mean square spread of the single valences. Rounding can make the difference slightly
    // negative when all bonds are equal, and abs keeps the root from giving NaN.
    const float r2 = std::sqrt(std::abs(sumv2 / fn - (bvs / fn) * (bvs / fn)));
    const float single = std::abs(q) / neff;
    // The valence formula solved for the distance, with the charge shared equally over neff bonds.
    // For d0 = 1.80, B0 = 0.37, charge 2 and six neighbours, 1.80 - 0.37 * ln(1/3) = 2.206. The
    // parameters are those of the last neighbour counted, so the value has meaning only when all
    // neighbours are of one species.
    const float dpred = BVS_Pair_d0(si, sj_last) - BVS_Pair_B0(si, sj_last) * std::log(std::abs(q) / neff);
    sbvs = std::sqrt(sbvs);
    // The old index sums without weights over the listed atoms. The three sums below it carry the
    // site weight.
    sum_r1_2 += r1 * r1;
    sum_a += std::abs(r1) * w;
    sum_b += pdev * w;
    sum_c += w * r1 * r1;
    if (lst) {
      // Sigmas are printed as whole units of the last digit shown: 0.0032 beside a distance with
      // four decimals becomes (32). Adding 0.5 before the cut rounds to nearest.
      const int isdav = static_cast<int>(sdav * 10000.0f + 0.5f), isbvs = static_cast<int>(sbvs * 1000.0f + 0.5f);
      vx::rt::write(lun, "(/,a,i5,a,f5.2,a,a4)", " Coordination number: ", nb, "      Eff.Coor. number: ", neff,
                    "  for atom: ", ai.Label);
      vx::rt::write(lun, "(a,f8.4,a,i4,a,f8.3,a)", " Average distance  :", dav, "(", isdav, ")  Distortion:  ",
                    distortion, " xE-04");
      vx::rt::write(lun, "(a,f8.4,a,f6.3)", " Predicted distance:", dpred, "        Single bond-valence S=", single);
      vx::rt::write(lun, "(a,f8.3,/,a,f8.3,a,i3,a)", "                                      Valence: ", q,
                    "                                         Sums: ", bvs, "(", isbvs, ")");
      vx::rt::write(lun, "(a,2f8.3,/,a)", " Deviation from the Valence Sum Rule (r1,%dev):", r1, pdev,
                    " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
      vx::rt::write(lun, "(a,f8.3,/,a)", " Deviation from the Equal Valence Rule    (r2):", r2, " {r2=<sij-<sij>>rms}");
      // The atom's summary row depends on the report unit too. Without a unit the summary file
      // holds its heading and the four index lines.
      vx::rt::write(sum, "(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,2f12.3,a,i3,a)", ai.Label, neff, dav, "(", isdav, ")",
                    distortion, q, bvs, "(", isbvs, ")");
    }
  }
  // An empty list or cell gives indices of 0 rather than a division by zero.
  const float natoms = static_cast<float>(list.Num_Atoms), ncell = list.N_Atoms_UCell;
  // With four atoms and squared deviations summing to 0.04, the root of 0.01 is 0.1 and the index
  // 10. The printed figures are therefore hundredths of a valence unit, except GII(b), which is a
  // percentage.
  const float gii = natoms > 0.0f ? std::sqrt(sum_r1_2 / natoms) * 100.0f : 0.0f;
  const float gii_a = ncell != 0.0f ? sum_a * 100.0f / ncell : 0.0f;
  const float gii_b = ncell != 0.0f ? sum_b / ncell : 0.0f;
  const float gii_c = ncell != 0.0f ? std::sqrt(sum_c / ncell) * 100.0f : 0.0f;
  if (lst) {
    vx::rt::write(lun, "(/,6(a,/))", " => Lines concerning predicted average distances and single",
                  "    bond-valence values, as well as the deviations from the",
                  "    Equal Valence Rule,  apply only to those central atoms",
                  "    having N coordination-atoms of the same chemical species. ",
                  "    (The term 'single bond-valence' refers to the valence value",
                  "    of a single bond for a regular polyhedron, so S=Valence/N)");
    vx::rt::write(lun, "(/,4(a,/))",
                  " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).",
                  "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ",
                  "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ",
                  "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0");
  }
  // Texts, values and endings are matched by position, so the three arrays must keep the same
  // order.
  const char* index_lines[4] = {
      " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =",
      " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =",
      " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =",
      " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}="};
  const float values[4] = {gii, gii_a, gii_b, gii_c};
  const char* ends[4] = {" /100", " /100", " %", " /100"};
  for (int k = 0; k < 4; ++k) {
    if (lst) vx::rt::write(lun, "(a,f7.2,a)", index_lines[k], values[k], ends[k]);
    vx::rt::write(sum, "(a,f7.2,a)", index_lines[k], values[k], ends[k]);
  }
  // A failed close can mean that the last output was not stored, so the file is removed to leave
  // no partial summary. The error code given to remove keeps its own failure from throwing, and
  // the caller still gets the write error.
  if (!vx::rt::close(sum).ok()) {
    std::error_code ec;
    std::filesystem::remove(name, ec);
    set_error(std::string("Error writing the file: ").append(name));
  }
}

namespace {

// The bond-valence deviations of the configuration; like-sign pairs feed repulsion(i, j, d).
template <typename Repulsion>
void gii_sums(BV_Atom_List& list, bool skip_marked, float& sum_abs, float& sum_sq, Repulsion repulsion) {
  namespace GC = ORVL_Geometry_Calculations;
  const double t0 = static_cast<double>(list.Tolerance) / 100.0;
  // The same fallback to 20 percent as tolerance_fraction, but worked in double and narrowed once
  // at the end, so the cut may differ from that of Calc_BVS in the last bit.
  const double t = t0 > 0.001 ? t0 : 0.2;
  const float tol = static_cast<float>(1.0 + t);
  const GC::Coordination_Table_Record& ct = GC::Coordination_Table;
  const int na = std::min(list.Num_Atoms, list.Atoms.size());
  sum_abs = 0.0f;
  sum_sq = 0.0f;
  for (int i = 1; i <= na; ++i) {
    ORVL_Atoms::Atom_Record& ai = list.Atoms(i);
    // A marked atom is passed over as a centre and keeps its old Free_Values(3). It still counts
    // as a neighbour of the other atoms.
    if (skip_marked && ai.Free_Values(5) > 0.01f) continue;
    const int si = ai.Index_Slots(1);
    float neff = 0.0f, bvs = 0.0f;
    const int ncoord = (i <= ct.Atom_Count && ct.Coordination.size() >= i) ? ct.Coordination(i) : 0;
    for (int k = 1; k <= std::min(ncoord, ct.Max_Neighbours); ++k) {
      const int j = ct.Neighbour_Atoms(k, i);
      if (j < 1 || j > na) continue;
      const ORVL_Atoms::Atom_Record& aj = list.Atoms(j);
      const int sj = aj.Index_Slots(1);
      if (si < 1 || sj < 1 || si > list.Num_Species || sj > list.Num_Species) continue;
      const float d = ct.Distances(k, i);
      const float rr = list.Radius(si) + list.Radius(sj);
      if (sign_of(ai.Charge) == sign_of(aj.Charge)) {
        // Like-signed neighbours are passed on at any distance that the coordination table holds,
        // without the bond cut. A contact listed from both of its atoms is counted twice.
        repulsion(ai, aj, rr, d);
      } else if (d <= rr * tol) {
        neff += aj.Free_Values(1);
        bvs += aj.Free_Values(1) * std::exp((BVS_Pair_d0(si, sj) - d) / BVS_Pair_B0(si, sj));
      }
    }
    // The effective coordination number is left in the atom for the caller, which is why the list
    // is not const here.
    ai.Free_Values(3) = neff;
    // An atom with no bonds has bvs = 0 and so deviates by its full charge. This makes the cost
    // rise when atoms drift apart.
    const float dev = bvs - std::abs(ai.Charge);
    const float w = static_cast<float>(ai.Multiplicity) * ai.Free_Values(1);
    sum_abs += std::abs(dev) * w;
    sum_sq += dev * dev * w;
  }
}

}  // namespace

// Gives the index as 100 times the mean absolute deviation, or as the root mean square form when
// rms holds a value, whichever bool it is. A null repulsion means that the term is not wanted. If
// the tables do not fit, neither output is written, so the caller must look at the error.
void GII_Cost(BV_Atom_List& list, float& gii, float* repulsion, std::optional<bool> rms) {
  float rep = 0.0f, sum_abs = 0.0f, sum_sq = 0.0f;
  if (!tables_fit(list)) {
    set_error(" The bond-valence pair tables are not set for this atom list");
    return;
  }
  gii_sums(list, true, sum_abs, sum_sq, [&rep](const ORVL_Atoms::Atom_Record&, const ORVL_Atoms::Atom_Record&,
                                               float rr, float d) { rep += std::pow(rr * 0.8f / d, 18.0f); });
  if (repulsion) *repulsion = rep;
  const float ncell = list.N_Atoms_UCell;
  if (ncell == 0.0f)
    gii = 0.0f;
  else
    gii = rms ? 100.0f * std::sqrt(sum_sq / ncell) : 100.0f * sum_abs / ncell;
}

// Like GII_Cost, but no atom is passed over, the index is always the absolute form, and the second
// result is an energy that adds a Coulomb part.
void GII_Coulomb_Cost(BV_Atom_List& list, float& gii, float& energy) {
  float e = 0.0f, sum_abs = 0.0f, sum_sq = 0.0f;
  if (!tables_fit(list)) {
    set_error(" The bond-valence pair tables are not set for this atom list");
    return;
  }
  gii_sums(list, false, sum_abs, sum_sq,
           [&e](const ORVL_Atoms::Atom_Record& ai, const ORVL_Atoms::Atom_Record& aj, float rr, float d) {
             // Only like-signed pairs arrive here, so the Coulomb part is never negative. Charges
             // 2 and 2 at distance 4 give 1. The repulsive part uses the full sum of the radii,
             // without the factor 0.8 of GII_Cost.
             e += ai.Charge * aj.Charge / d + std::pow(rr / d, 18.0f);
           });
  energy = e;
  gii = list.N_Atoms_UCell != 0.0f ? 100.0f * sum_abs / list.N_Atoms_UCell : 0.0f;
}

}  // namespace ORVL_Bond_Valence

// ---- Energy-landscape pair tables ----

namespace ORVL_Bond_Valence {

namespace {

// One table speaks for all seven, because Set_Soft_BV_Pair_Table allocates them with the same
// size.
bool energy_tables_fit(const BV_Atom_List& list) {
  return BVEL_Pair_D0.allocated() && BVEL_Pair_D0.extent(1) >= list.Num_Species &&
         BVEL_Pair_D0.extent(2) >= list.Num_Species;
}

void set_energy_pair(int i, int j, float nc, float r0, float rc, float d0, float rmin, float alpha, int ref) {
  // The first pass writes (i, j) and the second, after the swap, (j, i), so the tables stay
  // symmetric. The indices are local copies and the caller's are not changed.
  for (int k = 0; k < 2; ++k) {
    BVEL_Pair_Nc(i, j) = nc;
    BVEL_Pair_R0(i, j) = r0;
    BVEL_Pair_R_Cutoff(i, j) = rc;
    BVEL_Pair_D0(i, j) = d0;
    BVEL_Pair_Rmin(i, j) = rmin;
    BVEL_Pair_Alpha(i, j) = alpha;
    BVEL_Pair_Ref_Index(i, j) = ref;
    std::swap(i, j);
  }
}

void apply_energy_lines(const BV_Atom_List& list, int n, std::span<const std::string> lines, std::vector<char>* given) {
  n = std::min<int>(n, static_cast<int>(lines.size()));
  for (int l = 0; l < n; ++l) {
    vx::rt::FVec<Text<12>, 9> words;
    int nw = split_line(lines[static_cast<size_t>(l)], words);
    if (nw == 0) continue;
    // Two names and six numbers are needed. Unlike the bond-valence lines, no number has a
    // default.
    if (nw < 8) {
      set_error("Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
      return;
    }
    int lo = 0, hi = 0;
    if (!named_pair(list, words(1).view(), words(2).view(), lo, hi)) return;
    float v[6] = {0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k)
      if (!read_real(words(k + 3).trimmed(), v[k])) {
        set_error(std::string("Bad number in the line: ").append(vx::rt::trim(lines[static_cast<size_t>(l)])));
        return;
      }
    set_energy_pair(lo, hi, v[0], v[1], v[2], v[3], v[4], v[5], 0);
    mark_given(given, list.Num_Species, lo, hi);
  }
}

std::string not_transcribed_line(std::string_view what, std::string_view ion) {
  return std::string(" ").append(what).append(" of ").append(vx::rt::trim(ion)).append(
      " not transcribed in the internal tables: give the pair through Set_Soft_BV_User_Pairs");
}

}  // namespace

// R0 is scaled by the difference of the two softness terms, then lengthened as the valence per
// bond, vc / nc, gets smaller. With r0 = 2.0, b = 0.4, nc = 6, vc = 2 and equal softness, 1.837 -
// 0.4 * ln(1/3) = 2.276. Both vc and nc must be positive for the logarithm.
float Soft_Pair_Rmin(float r0, float b, float nc, int vc, float sc, float sa) {
  return (0.9185f + 0.2285f * std::abs(sc - sa)) * r0 - b * std::log(static_cast<float>(vc) / nc);
}

float Soft_Pair_D0(int kind, int vc, int va, int nc, int na, float b, float rmin) {
  // The depth is positive whatever the anion's sign; the transition-metal form carries sqrt(2), with
  // which the published energy table's rows are reproduced.
  const float charges = static_cast<float>(std::abs(vc * va));
  // nc and na are principal quantum numbers here, whereas nc in Soft_Pair_Rmin is a coordination
  // number.
  const float quanta = std::sqrt(static_cast<float>(nc * na));
  // With charges 2 and -2, both quantum numbers 2, b = 0.4 and rmin = 2, this form gives 14.4 * 4
  // * 0.16 / (2 * 2 * 2) = 1.152. The form below gives 14.4 * 2 * 1.414 * 0.16 / (2 * 2) = 1.629
  // for the same input.
  if (kind <= 1) return 14.4f * charges * b * b / (quanta * 2.0f * rmin);
  return 14.4f * std::sqrt(charges) * std::sqrt(2.0f) * b * b / (quanta * rmin);
}

// Overrides pairs in energy tables that Set_Soft_BV_Pair_Table has already made for this list. The
// bond-valence pair tables and their flag are separate and stay as they are.
void Set_Soft_BV_User_Pairs(const BV_Atom_List& list, int n, std::span<const std::string> lines) {
  apply_user_pairs(list, n, lines, energy_tables_fit(list), " The energy pair tables are not set for this atom list",
                   apply_energy_lines, detail::BVEL_Pairs_Ready);
}

void Set_Soft_BV_Pair_Table(const BV_Atom_List& list, std::optional<bool> soft) {
  Set_Soft_BV_Pair_Table(list, -1, {}, soft);
}

// Fills the energy tables in one of two ways. Without a value in soft, finished rows are copied
// from the energy table. With one, Rmin and D0 are computed from the soft parameters and the ion
// data. Either way, pairs that cannot be filled are collected with a reason and judged after the
// user lines.
void Set_Soft_BV_Pair_Table(const BV_Atom_List& list, int n, std::span<const std::string> lines,
                            std::optional<bool> soft) {
  if (!start_pair_setup(list, detail::BVEL_Pairs_Ready)) return;
  const int ns = list.Num_Species;
  const bool with_lines = n >= 0 && !lines.empty();
  vx::rt::Mat<float>* tables[6] = {&BVEL_Pair_Nc, &BVEL_Pair_R0, &BVEL_Pair_R_Cutoff,
                                   &BVEL_Pair_D0, &BVEL_Pair_Rmin, &BVEL_Pair_Alpha};
  for (auto* t : tables) {
    t->deallocate();
    t->allocate(ns, ns, 0.0f);
  }
  BVEL_Pair_Ref_Index.deallocate();
  BVEL_Pair_Ref_Index.allocate(ns, ns, 0);

  // A pair the tables do not give, and the line that refuses it unless the user lines give it.
  std::vector<char> missing(static_cast<size_t>(ns) * static_cast<size_t>(ns), 0);
  // Same layout as missing. The reason is stored when the gap is found, because the cause differs
  // from pair to pair and the entries that show it are not at hand at the end.
  std::vector<std::string> why(missing.size());
  auto cell = [ns](int i, int j) { return pair_cell(ns, i, j); };
  auto pair_line = [&list](int c, int a) {
    return std::string(" Bond-Valence parameters not found for pair: ")
        .append(list.Species(c).trimmed())
        .append("-")
        .append(list.Species(a).view());
  };

  if (!soft) {
    Load_BVEL_Table();
    for (int c = 1; c <= list.Num_Cations; ++c) {
      const std::string key(list.Species(c).view());
      const int e = BVEL_Entry(key);
      if (e == 0 && !with_lines) {
        set_error(std::string(" Cation not found on the internal list: ").append(key));
        return;
      }
      for (int a = list.Num_Cations + 1; a <= ns; ++a) {
        // The cation has no row, but user lines are present, so the decision waits for them.
        if (e == 0) {
          missing[cell(c, a)] = 1;
          why[cell(c, a)] = pair_line(c, a);
          continue;
        }
        const std::string anion(list.Species(a).view());
        // The rows of this table hold for a single anion. For a cation found in the table any
        // other anion is refused here, before the user lines are read.
        if (anion != BVEL_Anion_Symbol) {
          set_error(std::string(" Anion not found on the internal list: ").append(anion));
          return;
        }
        const BVEL_Record& r = BVEL_Table(e);
        // Nc carries the marker for the whole row, so none of the row's other numbers is used when
        // it is set.
        if (r.Nc == Not_Transcribed) {
          missing[cell(c, a)] = 1;
          why[cell(c, a)] = not_transcribed_line("Energy parameters", key);
          continue;
        }
        set_energy_pair(c, a, r.Nc, r.R0, r.R_Cutoff, r.D0, r.Rmin, r.Alpha, r.Ref_Index);
      }
    }
  } else {
    Load_BV_Species_Table();
    Load_Soft_BV_Table();
    for (int c = 1; c <= list.Num_Cations; ++c) {
      const std::string key(list.Species(c).view());
      // Both entries are needed: the soft table gives R0, B0 and the coordination, the species
      // table the charge, quantum number, kind and softness term.
      const int s = Soft_BV_Entry(key), ic = BV_Species_Entry(key);
      if ((s == 0 || ic == 0) && !with_lines) {
        set_error(std::string(" Cation not found on the internal list: ").append(key));
        return;
      }
      for (int a = list.Num_Cations + 1; a <= ns; ++a) {
        const std::string anion(list.Species(a).view());
        const int p = BV_Anion_Position(anion), ia = BV_Species_Entry(anion);
        if (p == 0 || ia == 0) {
          set_error(std::string(" Anion not found on the internal list: ").append(anion));
          return;
        }
        if (s == 0 || ic == 0) {
          missing[cell(c, a)] = 1;
          why[cell(c, a)] = pair_line(c, a);
          continue;
        }
        const Soft_BV_Record& e = Soft_BV_Table(s);
        const float r0 = e.R0(p), b = e.B0(p);
        // An unfilled cell has zero in both fields, so their sum tells it apart from a real
        // parameter pair.
        if (r0 + b < 1.0e-5f) {
          missing[cell(c, a)] = 1;
          why[cell(c, a)] = pair_line(c, a);
          continue;
        }
        const BV_Species_Record& ion_c = BV_Species_Table(ic);
        const BV_Species_Record& ion_a = BV_Species_Table(ia);
        // Either ion can lack the softness term. The message names the cation when its term is
        // marked, and the anion otherwise.
        if (ion_c.Rmin_Term == Not_Transcribed || ion_a.Rmin_Term == Not_Transcribed) {
          missing[cell(c, a)] = 1;
          why[cell(c, a)] = not_transcribed_line("The softness term",
                                                 ion_c.Rmin_Term == Not_Transcribed ? key : anion);
          continue;
        }
        float nc = e.Av_Coord(p);
        // A cell without an average coordination counts as six-coordinated. This also keeps a zero
        // out of the division inside the logarithm of Soft_Pair_Rmin.
        if (nc < 0.1f) nc = 6.0f;
        const float rmin = Soft_Pair_Rmin(r0, b, nc, ion_c.Charge, ion_c.Rmin_Term, ion_a.Rmin_Term);
        const float d0 = Soft_Pair_D0(ion_c.Element_Kind, ion_c.Charge, ion_a.Charge,
                                      ion_c.Principal_Quantum_Number, ion_a.Principal_Quantum_Number, b, rmin);
        // Alpha is the reciprocal of B0, so b = 0.4 gives 2.5. Rmin had to be computed before D0,
        // which divides by it.
        set_energy_pair(c, a, nc, r0, e.R_Cutoff(p), d0, rmin, 1.0f / b, e.Ref(p));
      }
    }
  }
  // The lambda reads why while the pairs are being checked, so both must use the same cell layout.
  if (!settle_missing_pairs(list, n, lines, with_lines, missing, apply_energy_lines,
                            [&](int c, int a) { return why[cell(c, a)]; }))
    return;
  if (!soft) {
    Release_BVEL_Table();
  } else {
    Release_Soft_BV_Table();
    // Set_BV_Species may have loaded this table earlier. It loads the table again when it needs
    // it, so releasing it here is allowed.
    Release_BV_Species_Table();
  }
  // Raised last, after the user lines and the check for missing pairs, so the flag is never true
  // for tables with a refused pair.
  detail::BVEL_Pairs_Ready = true;
}

}  // namespace ORVL_Bond_Valence
