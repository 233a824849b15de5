// The structure-factor tables and the builders of their scattering factors.
#include "scattering/ORVL_Structure_Factors.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <new>
#include <string>
#include <vector>

#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"

namespace ORVL_Structure_Factors {

namespace CT = ORVL_Chemical_Tables;

namespace {

// Builds the scattering tables that the structure-factor sums read: factors per atom and
// reflection for a list, or coefficients per species for single reflections. Init_SF_Tables and
// Init_SF_Single withdraw SF_Initialized, size the shared arrays, choose a builder by the
// radiation word, and set the flag again if SF_Error stayed false. The X-ray and electron builders
// first match atoms to table entries, then evaluate or copy the coefficients. AF0, AFP and AFPP
// must be sized before the builders run, because the loops are cut to their extents. Failures are
// reported through SF_Error and its message, where a later message replaces an earlier one.
void set_error(std::string_view message) {
  SF_Error = true;
  SF_Error_Message = message;
}

// The radiation word of a Mode: its first three characters, blank-padded, in upper case.
Text<3> radiation_word(std::optional<std::string_view> mode) {
  // A missing mode means X-rays. Longer words are cut, so "xrays" becomes "XRA" and "neutrons"
  // becomes "NEU".
  if (!mode) return Text<3>("XRA");
  return Text<3>(vx::rt::upper(*mode));
}

// A negative count becomes 0, so the casts to size_t further down cannot turn it into a huge
// length.
int count_of(int n) { return n < 0 ? 0 : n; }
// A declared count of 12 with 10 stored atoms gives 10, which keeps 1-based access within the
// array.
int atom_count(const Atom_List& a) { return std::min(count_of(a.Atom_Count), a.Atoms.size()); }
int reflection_count(const Reflection_List& r) { return std::min(count_of(r.NRef), r.Ref.size()); }

// Runs the allocation and turns the two exceptions of a failed or oversized request into SF_Error
// and a false result. Callers return on false, before they touch the array that could not be made.
// Other exceptions pass through.
template <typename F>
bool allocate_or_fail(F&& allocate, std::string_view message) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    set_error(message);
    return false;
  } catch (const std::length_error&) {
    set_error(message);
    return false;
  }
  return true;
}

// Sum of four Gaussians in s2 = (sin(theta)/lambda)^2 plus a constant. At s2 = 0 the exponentials
// are 1 and the result is A(1) + A(2) + A(3) + A(4) + C.
float xray_factor(const CT::Xray_FF_Record& e, float s2) {
  return e.A(1) * std::exp(-e.B(1) * s2) + e.A(2) * std::exp(-e.B(2) * s2) + e.A(3) * std::exp(-e.B(3) * s2) +
         e.A(4) * std::exp(-e.B(4) * s2) + e.C;
}

// The X-ray table entry of every atom (0 when missing) and the distinct entries in order of first use.
struct Species_Map {
  std::vector<int> entry;     // per atom, 0-based atom index
  // distinct and first grow together, so index k means the same species in both.
  std::vector<int> distinct;  // table entries
  std::vector<int> first;     // the first atom (1-based) of each distinct entry
  int missing = 0;            // first atom (1-based) without an entry
};

// Looks each atom up by the first four characters of its scattering symbol in lower case. Atoms
// with entries 30, 8, 30 give entry {30, 8, 30}, distinct {30, 8} and first {1, 2}.
Species_Map identify_species(const Atom_List& atoms) {
  Species_Map m;
  const int na = atom_count(atoms);
  m.entry.assign(static_cast<size_t>(na), 0);
  const int nt = CT::Xray_FF_Table.size();
  for (int j = 1; j <= na; ++j) {
    const Text<4> key(vx::rt::lower(atoms.Atoms(j).Scattering_Symbol.view()));
    int e = 0;
    // Table numbers start at 1, which leaves 0 free to mean "not found"; the loop ends at the
    // first match because e is then no longer 0.
    for (int t = 1; t <= nt && e == 0; ++t)
      if (CT::Xray_FF_Table(t).Key == key) e = t;
    m.entry[static_cast<size_t>(j - 1)] = e;
    if (e == 0) {
      // The first failure is kept for the message, and the scan goes on so that the known species
      // can still be printed.
      if (m.missing == 0) m.missing = j;
      continue;
    }
    bool known = false;
    for (int d : m.distinct) known = known || d == e;
    if (!known) {
      m.distinct.push_back(e);
      m.first.push_back(j);
    }
  }
  return m;
}

// The printout rows of the distinct entries found, each with its first atom's symbol and anomalous terms.
std::vector<detail::Coefficient_Row> coefficient_rows(const Atom_List& atoms, const Species_Map& m) {
  std::vector<detail::Coefficient_Row> rows;
  for (size_t k = 0; k < m.distinct.size(); ++k) {
    const int j = m.first[k];
    detail::Coefficient_Row r;
    r.Symbol = atoms.Atoms(j).Chemical_Symbol.view();
    r.Entry = CT::Xray_FF_Table(m.distinct[k]);
    // Atoms of one species share a row, so the terms shown are those of its first atom. An atom
    // beyond the arrays keeps the row's default 0.
    if (j <= AFP.size()) r.Fp = AFP(j);
    if (j <= AFPP.size()) r.Fpp = AFPP(j);
    rows.push_back(r);
  }
  return rows;
}

void species_missing(const Atom_List& atoms, int j) {
  // The key is formed exactly as in identify_species, so the message shows the text that was
  // searched for.
  const Text<4> key(vx::rt::lower(atoms.Atoms(j).Scattering_Symbol.view()));
  set_error(std::string("The Species ").append(key.view()).append(" was not found"));
}

// f' and f'' of every atom in the dispersion column nearest to the wavelength; atoms missing from the
// table keep theirs.
void anomalous_terms(const Atom_List& atoms, float lambda) {
  const int column = Dispersion_Column(lambda);
  CT::Load_Dispersion_Table();
  const int na = std::min(atom_count(atoms), std::min(AFP.size(), AFPP.size()));
  const int nt = CT::Dispersion_Table.size();
  for (int j = 1; j <= na; ++j) {
    // The search uses the chemical symbol, not the scattering symbol, so differently charged ions
    // of one element get the same terms.
    const Text<2> key(vx::rt::lower(atoms.Atoms(j).Chemical_Symbol.view()));
    for (int t = 1; t <= nt; ++t)
      if (CT::Dispersion_Table(t).Symbol == key) {
        AFP(j) = CT::Dispersion_Table(t).Fp(column);
        AFPP(j) = CT::Dispersion_Table(t).Fpp(column);
        break;
      }
  }
  // Released after the last read; the terms needed later are already copied into AFP and AFPP.
  CT::Release_Dispersion_Table();
}

// A sign at any of the four positions marks an ion. Set_Electron_AF0 asks this to decide whether a
// forward limit exists.
bool is_ion(const Text<4>& key) {
  for (int i = 1; i <= 4; ++i)
    if (key(i) == '+' || key(i) == '-') return true;
  return false;
}

// body(entry, f, s2, i, j) for every reflection i and atom j that the lists and AF0 all hold, with the atom's
// entry of the X-ray table and its form factor f at s2. Atoms of one entry share its factor: it is evaluated
// once per entry and reflection.
template <class Body>
void for_each_atom_factor(const Reflection_List& Reflections, const Atom_List& Atoms, const Species_Map& m,
                          Body&& body) {
  // AF0 is stored as (atom, reflection), so its columns bound the reflections and its rows the
  // atoms.
  const int nr = std::min(reflection_count(Reflections), AF0.cols());
  const int na = std::min(atom_count(Atoms), std::min(AF0.rows(), AFP.size()));
  std::vector<size_t> slot(static_cast<size_t>(na));
  for (int j = 1; j <= na; ++j) {
    // Call this only with m.missing equal to 0. An entry of 0 is not in distinct, so its slot
    // would lie one past the end of f.
    const int e = m.entry[static_cast<size_t>(j - 1)];
    slot[static_cast<size_t>(j - 1)] =
        static_cast<size_t>(std::find(m.distinct.begin(), m.distinct.end(), e) - m.distinct.begin());
  }
  std::vector<float> f(m.distinct.size());
  for (int i = 1; i <= nr; ++i) {
    const float s = Reflections.Ref(i).S;
    const float s2 = s * s;
    // All species are evaluated before the atom loop, so 100 atoms of 3 species cost 3 evaluations
    // per reflection instead of 100.
    for (size_t d = 0; d < f.size(); ++d) f[d] = xray_factor(CT::Xray_FF_Table(m.distinct[d]), s2);
    for (int j = 1; j <= na; ++j) {
      const size_t d = slot[static_cast<size_t>(j - 1)];
      body(CT::Xray_FF_Table(m.distinct[d]), f[d], s2, i, j);
    }
  }
}

}  // namespace

int Dispersion_Column(float Lambda) {
  // Starts from column 1 and moves only to a strictly nearer line. With lines at 2.29, 1.94 and
  // 1.54, a wavelength of 1.6 has distances 0.69, 0.34 and 0.06, so column 3 leads. A NaN
  // wavelength fails each comparison and leaves column 1.
  int best = 1;
  float dmin = std::fabs(Lambda - CT::Anode_Wavelength_Table(1).Kalpha1);
  for (int k = 2; k <= 5; ++k) {
    const float d = std::fabs(Lambda - CT::Anode_Wavelength_Table(k).Kalpha1);
    if (d < dmin) {
      dmin = d;
      best = k;
    }
  }
  return best;
}

int Summed_Operator_Count(const Space_Group& Group) {
  const int n = count_of(Group.Reduced_Operator_Count);
  // With 12 reduced operators, code 0 gives 24 and other codes give 12. For code 2 the inverted
  // half is covered by the factor 2 that Set_Fixed_SF_Tables applies.
  const int m = Group.Centrosymmetry_Code == 0 ? 2 * n : n;
  return std::min(m, Group.Operators.size());
}

// ---------------------------------------------------------------------------------------------
// Builders

void Set_Xray_AF0(const Reflection_List& Reflections, const Atom_List& Atoms, std::optional<float> Lambda,
                  std::optional<int> Unit) {
  Reset_SF_Error();
  CT::Load_Xray_FF_Table();
  const Species_Map m = identify_species(Atoms);
  if (Unit) detail::Write_Xray_Heading(*Unit);
  // The dispersion terms must be in place before the factors are formed, since AFP is added into
  // AF0 below.
  if (Lambda)
    anomalous_terms(Atoms, *Lambda);
  else if (Unit)
    detail::Write_Missing_Lambda(*Unit);
  // One unknown species stops the whole fill: AF0 keeps its former contents, which are zeros after
  // Init_SF_Tables.
  if (m.missing != 0) {
    species_missing(Atoms, m.missing);
  } else {
    for_each_atom_factor(Reflections, Atoms, m, [](const CT::Xray_FF_Record&, float f, float, int i, int j) {
      // The real term f' is folded into AF0. The imaginary f'' does not vary with the reflection
      // and stays apart in AFPP.
      AF0(j, i) = f + AFP(j);
    });
  }
  if (Unit) detail::Write_Xray_Coefficients(*Unit, coefficient_rows(Atoms, m));
  // The printout rows are copied from this table, so it has to be released after them.
  CT::Release_Xray_FF_Table();
}

void Set_Electron_AF0(const Reflection_List& Reflections, const Atom_List& Atoms, std::optional<int> Unit) {
  Reset_SF_Error();
  CT::Load_Xray_FF_Table();
  const Species_Map m = identify_species(Atoms);
  if (Unit) detail::Write_Electron_Heading(*Unit);
  if (m.missing != 0) {
    species_missing(Atoms, m.missing);
  } else {
    for_each_atom_factor(Reflections, Atoms, m, [](const CT::Xray_FF_Record& e, float f, float s2, int i, int j) {
      // The division needs s2 above 0; the 000 reflection takes one of the two branches below.
      if (s2 > 0.0f) {
        // Mott-Bethe relation between nuclear charge and X-ray factor. For Z = 26, f = 20, AFP = 0
        // and s2 = 0.04 it gives 0.023934 * 6 / 0.04 = 3.59.
        AF0(j, i) = Mott_Bethe_Factor * (static_cast<float>(e.Z) - f - AFP(j)) / s2;
      } else if (!is_ion(e.Key)) {
        // The forward limit of (Z - f(s))/s^2 for a neutral atom, whose f(0) is Z.
        float ab = 0.0f;
        // For small s2, A exp(-B s2) is about A - A B s2. The constants cancel against Z, and
        // dividing by s2 leaves the sum of A B.
        for (int k = 1; k <= 4; ++k) ab += e.A(k) * e.B(k);
        AF0(j, i) = Mott_Bethe_Factor * ab;
      } else {
        // The charge scatters without bound forward: the reflection gets no factor of this atom.
        set_error(std::string("The electron factor of the ion ")
                      .append(e.Key.view())
                      .append(" is infinite at sin(theta)/lambda = 0: reflection ")
                      .append(std::to_string(i))
                      .append(" skipped"));
      }
    });
  }
  if (Unit) detail::Write_Electron_Coefficients(*Unit, coefficient_rows(Atoms, m));
  CT::Release_Xray_FF_Table();
}

void Set_Fermi_Lengths(const Atom_List& Atoms, std::optional<int> Unit) {
  Reset_SF_Error();
  CT::Load_Element_Table();
  // AFP must already be sized, since atoms beyond it get no length.
  const int na = std::min(atom_count(Atoms), AFP.size());
  std::vector<Text<4>> symbols;
  std::vector<float> lengths;
  for (int j = 1; j <= na; ++j) {
    const Text<4> symbol(vx::rt::upper(Atoms.Atoms(j).Chemical_Symbol.view()));
    const float b = CT::Scattering_Length_Of(symbol.view());
    // A length within 0.0001 of zero counts as not found. The atoms before this one already hold
    // their new values in AFP.
    if (std::fabs(b) < 0.0001f) {
      set_error(std::string("The Fermi Length of Species ").append(symbol.view()).append(" was not found"));
      return;
    }
    AFP(j) = b;
    // Symbols and lengths are collected once per element for the printout; AFP itself is set for
    // each atom.
    if (std::find(symbols.begin(), symbols.end(), symbol) == symbols.end()) {
      symbols.push_back(symbol);
      lengths.push_back(b);
    }
  }
  if (Unit) detail::Write_Fermi_Lengths(*Unit, symbols, lengths);
  CT::Release_Element_Table();
}

void Set_Xray_Coefficient_Tables(const Atom_List& Atoms, std::optional<float> Lambda, bool Electron,
                                 std::optional<int> Unit) {
  Reset_SF_Error();
  CT::Load_Xray_FF_Table();
  const int na = atom_count(Atoms);
  // The old array is freed before the new one is made, so both need not fit in memory together and
  // the size follows the current atom list.
  if (!allocate_or_fail([&] { Species_Of_Atom.deallocate(), Species_Of_Atom.allocate(na, 0); },
                        "Error on memory for Species_Of_Atom"))
    return;
  const Species_Map m = identify_species(Atoms);
  // An unknown atom ends the work here, before the species tables are replaced.
  if (m.missing != 0) {
    species_missing(Atoms, m.missing);
    return;
  }
  for (int j = 1; j <= na; ++j) {
    const int e = m.entry[static_cast<size_t>(j - 1)];
    // Positions in distinct start at 0 and species numbers at 1: entries {30, 8, 30} become
    // species 1, 2, 1.
    for (size_t k = 0; k < m.distinct.size(); ++k)
      if (m.distinct[k] == e) Species_Of_Atom(j) = static_cast<int>(k) + 1;
  }
  const int ns = static_cast<int>(m.distinct.size());
  const bool ok = allocate_or_fail(
      [&] {
        Xray_A.deallocate(), Xray_A.allocate(4, ns, 0.0f);
        Xray_B.deallocate(), Xray_B.allocate(4, ns, 0.0f);
        Xray_C.deallocate(), Xray_C.allocate(ns, 0.0f);
        Atomic_Z.deallocate(), Atomic_Z.allocate(ns, 0.0f);
      },
      "Error on memory for the species tables");
  if (!ok) return;
  // Set once the four tables have this size, so a failed allocation does not announce species that
  // have no storage.
  SF_Num_Species = ns;
  for (int k = 1; k <= ns; ++k) {
    const CT::Xray_FF_Record& e = CT::Xray_FF_Table(m.distinct[static_cast<size_t>(k - 1)]);
    for (int c = 1; c <= 4; ++c) {
      Xray_A(c, k) = e.A(c);
      Xray_B(c, k) = e.B(c);
    }
    Xray_C(k) = e.C;
    Atomic_Z(k) = static_cast<float>(e.Z);
  }
  if (Unit && Electron) {
    detail::Write_Electron_Heading(*Unit);
    detail::Write_Electron_Coefficients(*Unit, coefficient_rows(Atoms, m));
  } else if (Unit) {
    detail::Write_Xray_Heading(*Unit);
    // This has to come before the rows are collected, because coefficient_rows reads f' and f''
    // from AFP and AFPP.
    if (Lambda)
      anomalous_terms(Atoms, *Lambda);
    else
      detail::Write_Missing_Lambda(*Unit);
    detail::Write_Xray_Coefficients(*Unit, coefficient_rows(Atoms, m));
  } else if (!Electron && Lambda) {
    // Without a printout the dispersion terms are still needed, so they are set here too.
    // Electrons take none.
    anomalous_terms(Atoms, *Lambda);
  }
  CT::Release_Xray_FF_Table();
}

// ---------------------------------------------------------------------------------------------
// Tables

void Set_Fixed_SF_Tables(const Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                         std::optional<std::string_view> Mode, std::optional<float> Lambda,
                         std::optional<int> Unit) {
  SF_Mode = radiation_word(Mode);
  Set_HR_HTR_Tables(Reflections, Group);
  const int code = Group.Centrosymmetry_Code;
  const float nlat = static_cast<float>(Group.Centring_Count);
  // Multiplies the whole storage in place, for matrices and vectors alike. Running it twice on the
  // same values would apply the factor twice.
  auto scale = [](auto& table, float f) {
    float* p = table.data();
    for (int k = 0, n = static_cast<int>(table.size()); k < n; ++k) p[k] *= f;
  };
  if (SF_Mode == "XRA") {
    Set_Xray_AF0(Reflections, Atoms, Lambda, Unit);
    // With the inversion centre at the origin the sums visit half the operators, and the factor 2
    // supplies the other half. Lattice centring multiplies by the number of centring points: code
    // 2 with 4 points scales by 8. AF0 already contains f', so AFP is left unscaled.
    if (code == 2) scale(AF0, 2.0f), scale(AFPP, 2.0f);
    if (Group.Centring_Count > 1) scale(AF0, nlat), scale(AFPP, nlat);
  } else if (SF_Mode == "ELE") {
    Set_Electron_AF0(Reflections, Atoms, Unit);
    if (code == 2) scale(AF0, 2.0f), AFPP.fill_zero();
    if (Group.Centring_Count > 1) scale(AF0, nlat), AFPP.fill_zero();
  } else if (SF_Mode == "NUC" || SF_Mode == "NEU") {
    Set_Fermi_Lengths(Atoms, Unit);
    // Neutron sums read AFP instead of AF0, so the same factors go into the lengths.
    if (code == 2) scale(AFP, 2.0f);
    if (Group.Centring_Count > 1) scale(AFP, nlat);
  }
}

void Init_SF_Tables(const Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                    std::optional<std::string_view> Mode, std::optional<float> Lambda, std::optional<int> Unit) {
  Reset_SF_Error();
  // Both marks are withdrawn first, so each early return below leaves the tables declared
  // unusable.
  SF_Initialized = false;
  SF_Tables_Made_For = SF_Tables_Record{};
  const int na = atom_count(Atoms);
  const int nr = reflection_count(Reflections);
  const int nops = Summed_Operator_Count(Group);
  if (!allocate_or_fail([&] { AF0.deallocate(), AF0.allocate(na, nr, 0.0f); }, "Error on memory for AF0")) return;
  if (!allocate_or_fail([&] { AFP.deallocate(), AFP.allocate(na, 0.0f); }, "Error on memory for AFP")) return;
  // The zeros matter beyond tidiness: electrons are summed by Sum_AB_Xray, which reads AFPP, and
  // X-rays without a wavelength get no dispersion terms.
  if (!allocate_or_fail([&] { AFPP.deallocate(), AFPP.allocate(na, 0.0f); }, "Error on memory for AFPP")) return;
  if (!allocate_or_fail([&] { HR.deallocate(), HR.allocate(nops, nr, V3<int>{}); }, "Error on memory for HR"))
    return;
  if (!allocate_or_fail([&] { HTR.deallocate(), HTR.allocate(nops, nr, 0.0f); }, "Error on memory for HTR")) return;
  if (!allocate_or_fail([&] { TH.deallocate(), TH.allocate(na, nr, 0.0f); }, "Error on memory for TH")) return;
  if (!allocate_or_fail([&] { Ajh.deallocate(), Ajh.allocate(na, nr, 0.0f); }, "Error in Memory for Aj(h)")) return;
  if (!allocate_or_fail([&] { Bjh.deallocate(), Bjh.allocate(na, nr, 0.0f); }, "Error in Memory for Bj(h)")) return;
  // Needs HR, HTR, AF0, AFP and AFPP allocated, as it fills them within their extents. TH, Ajh and
  // Bjh stay zero until later calls.
  Set_Fixed_SF_Tables(Reflections, Atoms, Group, Mode, Lambda, Unit);
  if (SF_Error) return;
  SF_Initialized = true;
  // Structure_Factors_List compares this record with its own arguments to decide whether the
  // tables can be reused.
  SF_Tables_Made_For = SF_Tables_Record{1, SF_Mode, na, nr, nops, 0};
}

void Init_SF_Tables_TH(const Reflection_List& Reflections, const Atom_List& Atoms, const Space_Group& Group,
                       std::optional<std::string_view> Mode, std::optional<float> Lambda,
                       std::optional<int> Unit) {
  Init_SF_Tables(Reflections, Atoms, Group, Mode, Lambda, Unit);
  // TH is filled only if the tables were made; after a failure it may have no valid extent.
  if (!SF_Error) Set_TH_Table(Reflections, Atoms);
}

void Init_SF_Single(const Atom_List& Atoms, std::optional<std::string_view> Mode, std::optional<float> Lambda,
                    std::optional<int> Unit) {
  SF_Single_Mode = radiation_word(Mode);
  Reset_SF_Error();
  // The single-reflection setup reallocates AFP and AFPP, which the list tables share, so list
  // tables made earlier stop being valid here.
  SF_Initialized = false;
  SF_Tables_Made_For = SF_Tables_Record{};
  const int na = atom_count(Atoms);
  if (!allocate_or_fail([&] { AFP.deallocate(), AFP.allocate(na, 0.0f); }, "Error on memory for AFP")) return;
  if (!allocate_or_fail([&] { AFPP.deallocate(), AFPP.allocate(na, 0.0f); }, "Error on memory for AFPP")) return;
  if (SF_Single_Mode == "XRA") {
    Set_Xray_Coefficient_Tables(Atoms, Lambda, false, Unit);
  } else if (SF_Single_Mode == "ELE") {
    // No wavelength is passed on, so AFP and AFPP keep their zeros for electrons.
    Set_Xray_Coefficient_Tables(Atoms, std::nullopt, true, Unit);
  } else if (SF_Single_Mode == "NUC") {
    Set_Fermi_Lengths(Atoms, Unit);
  }
  if (SF_Error) return;
  SF_Initialized = true;
  // Family 2 with no reflections or operators: a later list calculation sees the mismatch and
  // builds its own tables.
  SF_Tables_Made_For = SF_Tables_Record{2, SF_Single_Mode, na, 0, 0, SF_Num_Species};
}

}  // namespace ORVL_Structure_Factors
