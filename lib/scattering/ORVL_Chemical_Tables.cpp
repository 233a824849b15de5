// Loaders and releases of the chemical tables, and the lookups of the element table.
#include "scattering/ORVL_Chemical_Tables.hpp"

#include <string>

#include "scattering/ORVL_Chemical_Tables_data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Chemical_Tables {

namespace {

// N is deduced from both arguments, so a table field and a raw array of different lengths do not
// compile. The destination counts from 1 and the source from 0: dst(1) takes src[0] and dst(N)
// takes src[N - 1].
template <typename T, int N, typename S>
void copy_fixed(vx::rt::FVec<T, N>& dst, const S (&src)[N]) {
  for (int i = 1; i <= N; ++i) dst(i) = src[i - 1];
}

// Storage is obtained only once; every load then rewrites all rows.
template <typename Rec>
void ensure_rows(vx::rt::Vec<Rec>& table, int n) {
  // The row count matters only at the first call; a table that already has storage keeps its size,
  // whatever n is.
  if (!table.allocated()) table.allocate(n);
}

// The rows arrive as a bare pointer, so nothing here checks n: it must exceed neither the rows of
// the table nor those of the raw array.
void load_magnetic(vx::rt::Vec<Magnetic_FF_Record>& table, const data::Magnetic_FF_Raw* rows, int n) {
  for (int i = 1; i <= n; ++i) {
    Magnetic_FF_Record r;
    r.Key = rows[i - 1].Key;
    copy_fixed(r.Coefficients, rows[i - 1].Coefficients);
    table(i) = r;
  }
}

// The first two characters of a symbol text, blank-padded, in upper case.
std::string element_key(std::string_view symbol, bool letters_only_second) {
  std::string two(2, ' ');
  for (size_t i = 0; i < 2 && i < symbol.size(); ++i) two[i] = symbol[i];
  two = ORVL_Text_Tools::Upper_Case_Copy(two);
  // The text is already in upper case, so testing A to Z is enough. With the flag set "Fe" gives
  // "FE" while "O2" and "O-" give "O "; without it "O2" stays "O2".
  if (letters_only_second && (two[1] < 'A' || two[1] > 'Z')) two[1] = ' ';
  return two;
}

// Row of the element table holding the key, 0 when none; builds the table when it has no storage.
int element_row(const std::string& key) {
  // Lookups therefore need no load beforehand, and one made after a release builds the table
  // again.
  if (!Element_Table.allocated()) Load_Element_Table();
  for (int i = 1; i <= Element_Table.ubound(); ++i) {
    // Keys are compared whole and in upper case, so callers must pass a key of two characters,
    // blank-padded; the first matching row wins.
    if (Element_Table(i).Symbol.view() == std::string_view(key)) return i;
  }
  return 0;
}

// Shared path of the element lookups: the symbol becomes a key, the key a row, and field picks the
// value from that row. Row 0 means no match and leaves dflt as the result.
template <typename Field>
float element_lookup(std::string_view symbol, bool letters_only_second, float dflt, Field field) {
  float result = dflt;
  int row = element_row(element_key(symbol, letters_only_second));
  if (row > 0) result = field(Element_Table(row));
  return result;
}

}  // namespace

// ---- Element table ----

void Load_Element_Table() {
  ensure_rows(Element_Table, 108);
  for (int i = 1; i <= 108; ++i) {
    const data::Element_Raw& s = data::Element_Data[i - 1];
    Element_Record r;
    r.Symbol = s.Symbol;
    r.Name = s.Name;
    r.Z = s.Z;
    r.Atomic_Weight = s.Atomic_Weight;
    r.Covalent_Radius = s.Covalent_Radius;
    r.VdW_Radius = s.VdW_Radius;
    r.Atomic_Volume = s.Atomic_Volume;
    copy_fixed(r.Oxidation_States, s.Oxidation_States);
    copy_fixed(r.Ionic_Radii, s.Ionic_Radii);
    r.Scattering_Length = s.Scattering_Length;
    r.Incoherent_Cross_Section = s.Incoherent_Cross_Section;
    r.Absorption_Cross_Section = s.Absorption_Cross_Section;
    Element_Table(i) = r;
  }
}

void Release_Element_Table() {
  if (Element_Table.allocated()) Element_Table.deallocate();
}

// The second character is kept as given, so "O1" is sought as "O1" and not as oxygen; a key
// without a row gives 0.
float Atomic_Weight_Of(std::string_view symbol) {
  return element_lookup(symbol, false, 0.0f, [](const Element_Record& e) { return e.Atomic_Weight; });
}

float Atomic_Volume_Of(std::string_view symbol) {
  return element_lookup(symbol, false, 0.0f, [](const Element_Record& e) { return e.Atomic_Volume; });
}

// An unknown element gives 1.4 rather than 0, unlike the other lookups.
float Covalent_Radius_Of(std::string_view symbol) {
  return element_lookup(symbol, true, 1.4f, [](const Element_Record& e) { return e.Covalent_Radius; });
}

float Scattering_Length_Of(std::string_view symbol) {
  return element_lookup(symbol, true, 0.0f, [](const Element_Record& e) { return e.Scattering_Length; });
}

float Incoherent_Cross_Section_Of(std::string_view symbol) {
  return element_lookup(symbol, true, 0.0f,
                        [](const Element_Record& e) { return e.Incoherent_Cross_Section; });
}

float Absorption_Cross_Section_Of(std::string_view symbol) {
  return element_lookup(symbol, true, 0.0f,
                        [](const Element_Record& e) { return e.Absorption_Cross_Section; });
}

float Ionic_Radius_Of(std::string_view symbol, int state) {
  return element_lookup(symbol, true, 0.0f, [state](const Element_Record& e) {
    for (int j = 1; j <= 5; ++j) {
      // States and radii are parallel lists, so the position of the first matching state selects
      // the radius. A state not listed gives 0, the same result as an unknown element.
      if (e.Oxidation_States(j) == state) return e.Ionic_Radii(j);
    }
    return 0.0f;
  });
}

void Symbol_From_Label(std::string_view label, vx::rt::TextRef symbol, int* z) {
  std::string two(2, ' ');
  for (size_t i = 0; i < 2 && i < label.size(); ++i) two[i] = label[i];
  // Only digits, signs and the point are blanked here: "O1" becomes "O " and "Fe3+" keeps "Fe".
  // Another character, such as an underscore, stays in the symbol.
  if (std::string_view("1234567890+-.").find(two[1]) != std::string_view::npos) two[1] = ' ';
  two = ORVL_Text_Tools::Upper_Case_Copy(two);
  two[1] = ORVL_Text_Tools::Lower_Case_Copy(two.substr(1, 1))[0];
  symbol = two;
  // Without z the work ends here, and the element table is neither searched nor built.
  if (z == nullptr) return;
  // The symbol text may be shorter than two characters; the key is always two, blank-padded.
  std::string key(2, ' ');
  // The key is read back from symbol as stored, so a destination of one character given "Fe" is
  // looked up as "F ".
  for (int i = 1; i <= 2 && i <= symbol.size(); ++i) key[static_cast<size_t>(i - 1)] = symbol(i);
  int row = element_row(ORVL_Text_Tools::Upper_Case_Copy(key));
  // When no row matches, *z keeps the value the caller put there.
  if (row > 0) *z = Element_Table(row).Z;
}

// ---- Anomalous-dispersion table ----

void Load_Dispersion_Table() {
  // Unlike the element table, this one is not loaded on demand by a lookup here, so it must be
  // loaded before its rows are read.
  ensure_rows(Dispersion_Table, 98);
  for (int i = 1; i <= 98; ++i) {
    const data::Dispersion_Raw& s = data::Dispersion_Data[i - 1];
    Dispersion_Record r;
    r.Symbol = s.Symbol;
    copy_fixed(r.Fp, s.Fp);
    copy_fixed(r.Fpp, s.Fpp);
    Dispersion_Table(i) = r;
  }
}

void Release_Dispersion_Table() {
  if (Dispersion_Table.allocated()) Dispersion_Table.deallocate();
}

// ---- Magnetic form-factor table ----

void Load_Magnetic_FF_Table() {
  // Each count appears both here and in the matching load below, and must agree with the length
  // declared for the raw array; the four tables differ in length, so a row number in one says
  // nothing about another.
  ensure_rows(Magnetic_J0_Table, 119);
  ensure_rows(Magnetic_J2_Table, 97);
  ensure_rows(Magnetic_J4_Table, 97);
  ensure_rows(Magnetic_J6_Table, 39);
  load_magnetic(Magnetic_J0_Table, data::Magnetic_J0_Data, 119);
  load_magnetic(Magnetic_J2_Table, data::Magnetic_J2_Data, 97);
  load_magnetic(Magnetic_J4_Table, data::Magnetic_J4_Data, 97);
  load_magnetic(Magnetic_J6_Table, data::Magnetic_J6_Data, 39);
}

void Release_Magnetic_FF_Table() {
  // Each table is tested on its own, so a release is harmless when some or all of them have no
  // storage.
  if (Magnetic_J0_Table.allocated()) Magnetic_J0_Table.deallocate();
  if (Magnetic_J2_Table.allocated()) Magnetic_J2_Table.deallocate();
  if (Magnetic_J4_Table.allocated()) Magnetic_J4_Table.deallocate();
  if (Magnetic_J6_Table.allocated()) Magnetic_J6_Table.deallocate();
}

// ---- X-ray form-factor table ----

void Load_Xray_FF_Table() {
  ensure_rows(Xray_FF_Table, 214);
  for (int i = 1; i <= 214; ++i) {
    const data::Xray_FF_Raw& s = data::Xray_FF_Data[i - 1];
    Xray_FF_Record r;
    r.Key = s.Key;
    r.Z = s.Z;
    copy_fixed(r.A, s.A);
    copy_fixed(r.B, s.B);
    r.C = s.C;
    Xray_FF_Table(i) = r;
  }
}

void Release_Xray_FF_Table() {
  if (Xray_FF_Table.allocated()) Xray_FF_Table.deallocate();
}

}  // namespace ORVL_Chemical_Tables
