// Species scattering records: the scattering of each chemical species of an atom list, with the user's values.
#include <cmath>
#include <string>
#include <vector>

#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace ORVL_Structure_Factors {

namespace CT = ORVL_Chemical_Tables;

namespace {

void add_user_values(Species_Scattering& Record, const Species_Scattering& u);

// Leaves an empty record, so that values from an earlier use cannot remain.
void reset(Species_Scattering& r) {
  r.Num_Species = 0;
  r.Symbol.deallocate();
  r.Br.deallocate();
  r.Bi.deallocate();
  r.Dfp.deallocate();
  r.Dfpp.deallocate();
  r.Xray_Coef.deallocate();
}

}  // namespace

// A negative N counts as 0, which makes N = 0 the way to clear a record. The zero fill matters:
// add_user_values takes a zero as "not given", and a species with no dispersion entry keeps zero
// corrections.
void Allocate_Species_Scattering(int N, Species_Scattering& Record) {
  reset(Record);
  const int n = N < 0 ? 0 : N;
  Record.Num_Species = n;
  Record.Symbol.allocate(n, Text<6>(""));
  Record.Br.allocate(n, 0.0f);
  Record.Bi.allocate(n, 0.0f);
  Record.Dfp.allocate(n, 0.0f);
  Record.Dfpp.allocate(n, 0.0f);
  Record.Xray_Coef.allocate(n, CT::Xray_FF_Record{});
}

// Also changes the atoms: it rewrites their chemical symbols, sets their atomic numbers and stores
// the species number in Index_Slots(1), which Species_Structure_Factors later reads. If a Fermi
// length is missing, Record stays empty. If form factor coefficients are missing, it is only
// partly filled, so check Ok before using it.
void Set_Species_Scattering(Atom_List& Atoms, Species_Scattering& Record, bool& Ok, vx::rt::TextRef Message,
                            std::optional<float> Lambda, std::optional<int> Unit,
                            const Species_Scattering* Additions) {
  reset(Record);
  CT::Load_Element_Table();
  Ok = true;
  // Parallel lists in order of first appearance; position i becomes species i + 1. Atoms Fe, O, Fe
  // give two species, with both Fe atoms in species 1.
  std::vector<Text<4>> chem, scat;
  std::vector<float> fermi;
  const int na = std::min(std::max(Atoms.Atom_Count, 0), Atoms.Atoms.size());
  for (int j = 1; j <= na; ++j) {
    ORVL_Atoms::Atom_Record& a = Atoms.Atoms(j);
    // Copied before the next call, which is handed the atom's own symbol as its output.
    const Text<4> symbol(vx::rt::upper(a.Chemical_Symbol.view()));
    CT::Symbol_From_Label(symbol.view(), vx::rt::TextRef(a.Chemical_Symbol), &a.Atomic_Number);
    const float b = CT::Scattering_Length_Of(symbol.view());
    // A length this close to zero is taken as "no entry". The magnitude is tested because real
    // lengths can be negative, as for hydrogen.
    if (std::fabs(b) < 0.0001f) {
      Ok = false;
      Message = std::string("The Fermi Length of Species ").append(symbol.view()).append(" was not found");
      return;
    }
    bool known = false;
    for (const auto& c : chem) known = known || c == symbol.view();
    if (!known) {
      chem.emplace_back(vx::rt::upper(a.Chemical_Symbol.view()));
      // The first atom of a species supplies the scattering symbol used in the form factor lookup
      // for the whole species.
      scat.push_back(Text<4>(a.Scattering_Symbol.view()));
      fermi.push_back(b);
    }
  }
  CT::Release_Element_Table();
  const int n = static_cast<int>(chem.size());
  Allocate_Species_Scattering(n, Record);
  for (int k = 1; k <= n; ++k) Record.Br(k) = fermi[static_cast<size_t>(k - 1)];
  // Without a wavelength the dispersion terms stay zero. A species absent from the dispersion
  // table also keeps zeros, without an error.
  if (Lambda) {
    const int column = Dispersion_Column(*Lambda);
    CT::Load_Dispersion_Table();
    for (int k = 1; k <= n; ++k) {
      const Text<2> key(vx::rt::lower(chem[static_cast<size_t>(k - 1)].view()));
      for (int t = 1; t <= CT::Dispersion_Table.size(); ++t)
        if (CT::Dispersion_Table(t).Symbol == key.view()) {
          Record.Dfp(k) = CT::Dispersion_Table(t).Fp(column);
          Record.Dfpp(k) = CT::Dispersion_Table(t).Fpp(column);
          break;
        }
    }
    CT::Release_Dispersion_Table();
  }
  CT::Load_Xray_FF_Table();
  for (int k = 1; k <= n; ++k) {
    Text<4> key(vx::rt::lower(scat[static_cast<size_t>(k - 1)].view()));
    const std::string trimmed = key.trimmed();
    // A charge sign marks an ion, whose full key is kept: "Fe+3" is looked up as "fe+3". A longer
    // symbol without a sign, such as "Fe1", falls back to its chemical symbol, "fe". One or two
    // characters are used unchanged.
    if (trimmed.find_first_of("+-") == std::string::npos && trimmed.size() > 2)
      key = vx::rt::lower(chem[static_cast<size_t>(k - 1)].view());
    int e = 0;
    for (int t = 1; t <= CT::Xray_FF_Table.size() && e == 0; ++t)
      if (CT::Xray_FF_Table(t).Key == key.view()) e = t;
    if (e == 0) {
      Ok = false;
      Message = std::string("Error: X-ray scattering form factor coefficients not found for ").append(key.view());
      return;
    }
    Record.Xray_Coef(k) = CT::Xray_FF_Table(e);
  }
  CT::Release_Xray_FF_Table();
  for (int j = 1; j <= na; ++j) {
    ORVL_Atoms::Atom_Record& a = Atoms.Atoms(j);
    const std::string up = vx::rt::upper(a.Chemical_Symbol.view());
    for (int k = 1; k <= n; ++k)
      if (chem[static_cast<size_t>(k - 1)] == up) {
        // The atom's own number replaces the one copied with the table entry; the electron sums
        // read it from here.
        Record.Xray_Coef(k).Z = a.Atomic_Number;
        a.Index_Slots(1) = k;
        Record.Symbol(k) = a.Scattering_Symbol.view();
        break;
      }
  }
  // Comes after the tables so that user values win, and before the printout so that it shows the
  // values really in the record.
  if (Additions && Additions->Num_Species > 0) add_user_values(Record, *Additions);
  if (Unit) detail::Write_Species_Scattering(*Unit, Record, Lambda);
}

namespace {

// A user row fills just the fields it gives, so separate rows for one symbol, say one with lengths
// and one with dispersion terms, combine. If two rows give the same field, the later one wins.
void add_user_values(Species_Scattering& Record, const Species_Scattering& u) {
  const int n = Record.Num_Species;
  const int nu = std::min({u.Num_Species, u.Symbol.size(), u.Br.size(), u.Bi.size(), u.Dfp.size(), u.Dfpp.size(),
                           u.Xray_Coef.size()});
  auto take = [](float& to, float from) {
    // A user value of zero cannot replace a tabulated one, because it looks the same as a field
    // left out.
    if (std::fabs(from) > 0.00001f) to = from;
  };
  for (int m = 1; m <= nu; ++m)
    for (int k = 1; k <= n; ++k) {
      if (!(Record.Symbol(k) == u.Symbol(m))) continue;
      take(Record.Br(k), u.Br(m));
      take(Record.Bi(k), u.Bi(m));
      take(Record.Dfp(k), u.Dfp(m));
      take(Record.Dfpp(k), u.Dfpp(m));
      const auto& x = u.Xray_Coef(m);
      // A, B and C are replaced together, as one fit. Key and Z are kept, since a row read from
      // keyword lines carries Z = 0.
      if (std::fabs(x.A(1) + x.A(2) + x.A(3) + x.A(4)) > 0.00001f) {
        Record.Xray_Coef(k).A = x.A;
        Record.Xray_Coef(k).B = x.B;
        Record.Xray_Coef(k).C = x.C;
      }
    }
}

}  // namespace

}  // namespace ORVL_Structure_Factors
