// The quantities of a phase that the searched parameters drive: values by parameter number, link tables, trial
// shifts and the kept solutions.
#include <algorithm>
#include <cmath>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "codes/Vardex_Code_Multiplier.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/random.hpp"

namespace Vardex_Annealing {

namespace RD = Vardex_Run_Data::Search_Writes;
namespace D = Vardex_Dimensions::Search_Writes;
namespace FE = Vardex_Front_End;

// Replaces the whole of V with a default state, so a Uniform_Source or Best_Costs set earlier is
// lost and has to be set again after this call.
void Reset_Annealing_Variables() { V = Annealing_Variables{}; }

// A source installed in V takes the place of the runtime generator. It is tested at each call, so
// it can change between two draws.
float Uniform() {
  if (V.Uniform_Source) return V.Uniform_Source();
  float r = 0.0f;
  vx::rt::random_number(r);
  return r;
}

// Numbers outside 1 to 24 give 0, which is no slot, since slots count from 1.
int Scale_Selector_Table(int c) { return c >= 1 && c <= 24 ? RD::slot::Sc(c) : 0; }

namespace detail {

// Zero while IANA is unallocated: Number_In_Range then refuses every number and Clear_Marks
// touches nothing.
int Parameter_Count() { return D::IANA.allocated() ? std::min(D::IANA.ubound(), D::MaxPARAM) : 0; }

// IANA is the "already met" flag of the passes that call this. Such a pass must clear it before it
// scans, and two of them cannot be nested, as the inner one would wipe the outer one's flags.
void Clear_Marks() {
  const int n = Parameter_Count();
  for (int k = 1; k <= n; ++k) D::IANA(k) = 0;
}

bool Number_In_Range(int n) { return n >= 1 && n <= Parameter_Count(); }

// Null means that the phase has no usable domains: its set number is out of range or the set is
// empty. Callers test the pointer before use.
RD::Magnetic_Domain_Set* Domain_Record(int phase) {
  const int k = RD::Phase(phase).Domain_Set;
  if (k < 1 || k > RD::N_DOMAIN_SETS) return nullptr;
  RD::Magnetic_Domain_Set& s = RD::Run.Domain_Sets(k);
  return s.N_Domains >= 1 ? &s : nullptr;
}

// Population of the domain table's entry e: d for the domain population of domain d, n + d for its chirality
// population.
float& Domain_Value(RD::Magnetic_Domain_Set& s, int e) {
  // With three domains, entry 2 is Population(1, 2) and entry 5 is Population(2, 2). The cap of 24
  // must match the one in Scan_Slots, which hands out these entry numbers as keys.
  const int n = std::min(s.N_Domains, 24);
  return e <= n ? s.Population(1, e) : s.Population(2, e - n);
}

// Passes each value with a nonzero parameter number to visit, atoms first, then phase values, then
// domains if asked for. Visitors treat the first slot of a number as the leading one, so this
// order decides which value leads. A visitor that returns false ends the whole scan.
void Scan_Slots(int pattern, int phase, int offset, int nat, bool domains, const Slot_Visitor& visit) {
  const int natoms = std::clamp(nat, 0, Vardex_Dimensions::NATS - std::clamp(offset, 0, Vardex_Dimensions::NATS));
  for (int a = 1; a <= natoms; ++a) {
    RD::Control_Atom_Record& at = RD::Atoms(offset + a);
    // The key packs row and column as 65 * row + slot: row 3, slot 4 gives 199, and 199 / 65 and
    // 199 % 65 give them back. This holds only while slot numbers stay below 65.
    for (int s = 1; s <= Vardex_Dimensions::NAT_P; ++s)
      if (at.Num(s) != 0 && !visit(at.Val(s), at.Num(s), Vardex_Code_Multiplier::multiplier(at.Code(s)), Slot_Kind::Atom,
                                   65 * (offset + a) + s))
        return;
  }
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  for (int s = 1; s <= Vardex_Dimensions::MPAR; ++s)
    if (pp.Num(s) != 0 && !visit(pp.Val(s), pp.Num(s), Vardex_Code_Multiplier::multiplier(pp.Code(s)),
                                 Slot_Kind::Phase, s))
      return;
  if (!domains) return;
  RD::Magnetic_Domain_Set* set = Domain_Record(phase);
  if (!set) return;
  const int n = std::min(set->N_Domains, 24);
  for (int d = 1; d <= n; ++d)
    for (int w = 1; w <= 2; ++w) {
      // Domain numbers are held as reals, hence the cast. Their Code is handed on as the
      // multiplier itself, without the decoding that atoms and phase values go through.
      const int num = static_cast<int>(set->Param(w, d));
      if (num != 0 && !visit(set->Population(w, d), num, set->Code(w, d), Slot_Kind::Domain, w == 1 ? d : n + d))
        return;
    }
}

// Sets parameter n to v over the phase's quantities: the first takes v itself, the further ones follow it by their
// multipliers. The old value goes to DERIV(n), the shift to SHF(n).
void Set_Value(int pattern, int phase, int offset, int nat, int n, float v, bool domains) {
  if (!Number_In_Range(n)) return;
  Clear_Marks();
  Scan_Slots(pattern, phase, offset, nat, domains, [&](float& value, int num, float mult, Slot_Kind, int) {
    if (num != n) return true;
    // The shift has to be taken before the value is overwritten, because later slots move by it.
    // Going from 0.3 to 0.5 gives a shift of 0.2, and a slot at 0.7 with multiplier -1 then
    // becomes 0.5.
    if (D::IANA(n) == 0) {
      D::DERIV(n) = value;
      D::SHF(n) = v - value;
      D::IANA(n) = 1;
      value = v;
    } else {
      value += mult * D::SHF(n);
    }
    return true;
  });
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- parameter slots

void Collect_Parameter_Values(int pattern, int phase, int offset, int nat) {
  Clear_Marks();
  Scan_Slots(pattern, phase, offset, nat, false, [](float& value, int num, float, Slot_Kind, int) {
    // Only the first slot of a number supplies DVX; a number that no slot carries keeps the DVX it
    // had.
    if (Number_In_Range(num) && D::IANA(num) == 0) {
      D::IANA(num) = 1;
      D::DVX(num) = value;
    }
    return true;
  });
}

void Set_Parameter_Value(int pattern, int phase, int offset, int nat, int n, float v) {
  Set_Value(pattern, phase, offset, nat, n, v, false);
}

bool Map_Parameter_Slots(int pattern, int phase, int nat, int offset, int n, Vec<int>& counts, Vec<int>& atom_list,
                         Vec<int>& phase_list) {
  for (Vec<int>* l : {&counts, &atom_list, &phase_list})
    if (l->allocated()) l->fill_zero();
  // An unallocated counts or ILI makes this 0, and the call returns true with nothing mapped.
  const int np = std::min({n, counts.allocated() ? counts.ubound() : 0, D::ILI.allocated() ? D::ILI.ubound() : 0});
  int extra = 0;
  bool fits = true;
  auto room = [](const Vec<int>& l, int e) { return l.allocated() && e >= 1 && e <= l.ubound(); };
  for (int i = 1; i <= np; ++i) {
    const int c = D::ILI(i);
    for (Slot_Kind kind : {Slot_Kind::Atom, Slot_Kind::Phase}) {
      Vec<int>& list = kind == Slot_Kind::Atom ? atom_list : phase_list;
      int found = 0;
      Scan_Slots(pattern, phase, offset, nat, false, [&](float&, int num, float, Slot_Kind k, int key) {
        if (num != c || k != kind) return true;
        // The first slot of parameter i goes to entry i, further ones to a tail after n that both
        // lists share. With n = 3, three atom slots of parameter 1 fill entries 1, 4 and 5; two
        // phase slots of parameter 2 then fill 2 and 6.
        const int e = found == 0 ? i : n + extra + 1;
        if (!room(list, e)) {
          fits = false;
          return false;
        }
        if (found > 0) ++extra;
        list(e) = key;
        ++found;
        return true;
      });
      if (found > 0) {
        // The sign tells the kind, positive for atoms and negative for phase values. The break
        // keeps a parameter found on atoms from being looked up among the phase values too.
        counts(i) = kind == Slot_Kind::Atom ? found : -found;
        break;
      }
    }
  }
  return fits;
}

// ---------------------------------------------------------------- link tables and shifts

void detail::Build_Link_Tables(int pattern, int phase, int offset, int natm, int np, Link_Tables& t) {
  t.Atom.allocate(Atom_Link_Capacity);
  t.Phase.allocate(Other_Link_Capacity);
  t.Domain.allocate(Other_Link_Capacity);
  t.Count.allocate(std::max(np, 1));
  // Tail entries start after np. Apply_Parameter_Shift walks the same layout with its own
  // position, so both must advance alike.
  int position = np;
  auto full = [](std::string_view table, int capacity) {
    FE::Fatal_Stop(std::string(" The annealing link table of ").append(table).append(" is full (") +
                       std::to_string(capacity) + " entries): too many constrained copies of the limited parameters",
                   1);
  };
  for (int i = 1; i <= np; ++i) {
    const int c = D::ILI(i);
    int found = 0;
    for (Slot_Kind kind : {Slot_Kind::Atom, Slot_Kind::Phase, Slot_Kind::Domain}) {
      Vec<int>& list = kind == Slot_Kind::Atom ? t.Atom : kind == Slot_Kind::Phase ? t.Phase : t.Domain;
      const int capacity = list.ubound();
      Scan_Slots(pattern, phase, offset, natm, true, [&](float&, int num, float, Slot_Kind k, int key) {
        if (num != c || k != kind) return true;
        const int e = found == 0 ? i : position + 1;
        if (e > capacity) full(kind == Slot_Kind::Atom ? "atoms" : kind == Slot_Kind::Phase ? "phase parameters"
                                                                                              : "domain populations",
                               capacity);
        if (found > 0) ++position;
        list(e) = key;
        ++found;
        return true;
      });
      if (found > 0) {
        // Phase and domain counts are both negative; Apply_Parameter_Shift tells them apart by
        // which table has a nonzero entry i.
        t.Count(i) = kind == Slot_Kind::Atom ? found : -found;
        break;
      }
    }
  }
}

void Undo_Parameter_Shift(const Shift_Undo& undo) {
  // Runs backwards so that a value recorded twice ends at its oldest copy.
  for (size_t k = undo.Entries.size(); k-- > 0;) {
    const Shift_Undo::Entry& e = undo.Entries[k];
    if (e.Where)
      *e.Where = e.Old;
    else
      RD::Atoms(e.Row).Val(e.Slot) = e.Old;
  }
}

// Moves the values tied to parameter i, each by its multiplier times shift. The caller takes the
// parameters in table order and carries position from one call to the next, starting at the np the
// tables were built with. A domain shift may come back reduced in shift, with halved set.
void Apply_Parameter_Shift(int pattern, int phase, int i, int& position, int count, const Link_Tables& t,
                           float& shift, bool& halved, Shift_Undo* undo) {
  halved = false;
  // Cleared before the early returns, so an undo after a call that moved nothing restores nothing.
  if (undo) undo->clear();
  auto keep = [undo](float& v) {
    if (undo) undo->keep(v);
  };
  if (count == 0 || i < 1 || i > t.Count.ubound()) return;
  const int m = std::abs(count);
  auto entry = [&](int k) { return k == 0 ? i : position + k; };
  if (t.Atom(i) != 0) {
    for (int k = 0; k < m; ++k) {
      const int e = t.Atom(entry(k));
      RD::Control_Atom_Record& at = RD::Atoms(e / 65);
      if (undo) undo->keep_atom(e / 65, e % 65, at.Val(e % 65));
      at.Val(e % 65) += Vardex_Code_Multiplier::multiplier(at.Code(e % 65)) * shift;
    }
    // Steps over this parameter's tail entries; the leading one sits at i and takes no room there.
    position += m - 1;
    return;
  }
  if (t.Phase(i) != 0) {
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
    for (int k = 0; k < m; ++k) {
      const int s = t.Phase(entry(k));
      keep(pp.Val(s));
      pp.Val(s) += Vardex_Code_Multiplier::multiplier(pp.Code(s)) * shift;
    }
    position += m - 1;
    return;
  }
  RD::Magnetic_Domain_Set* set = Domain_Record(phase);
  const int d = t.Domain(i);
  if (!set || d < 1) return;
  const int n = std::min(set->N_Domains, 24);
  if (d > 2 * n) return;
  const int w = d <= n ? 1 : 2, dd = d <= n ? d : d - n;
  float& moved = Domain_Value(*set, d);
  // The last domain's population, of the kind chosen by Phase_Flag, takes the opposite change, so
  // the sum of the two stays the same.
  float& comp = RD::is_true(set->Phase_Flag) ? set->Population(2, n) : set->Population(1, n);
  const float mult = set->Code(w, dd);
  float delta = mult * shift;
  // A compensating population that no halving brings into [0, 1] takes no shift at all.
  int halvings = 0;
  // With a compensating value of 0.15, multiplier 1 and shift 0.4, the trials give -0.25, -0.05
  // and 0.05, so a shift of 0.1 is applied and returned.
  while (comp - delta < 0.0f || comp - delta > 1.0f) {
    halved = true;
    if (++halvings > 60) {
      shift = 0.0f;
      delta = 0.0f;
      break;
    }
    shift *= 0.5f;
    delta = mult * shift;
  }
  keep(comp);
  keep(moved);
  comp -= delta;
  moved += delta;
}

// ---------------------------------------------------------------- kept solutions

void Store_Solution(int pattern, int rank, int configuration, int phase, int offset, int natm, float cost, int print_flag) {
  const int nsolu = std::min(RD::Run.Nsolu, NSOL);
  if (rank < 1 || rank > nsolu || !D::SOLUC.allocated()) return;
  Clear_Marks();
  const int npar = std::min(Parameter_Count(), D::SOLUC.ubound(1));
  // Copies from the last rank upwards so that no column is overwritten before it has moved on.
  // With five kept and rank 2, 4 goes to 5, 3 to 4 and 2 to 3, and the old fifth is dropped.
  for (int k = nsolu; k >= rank + 1; --k) {
    V.Best_Costs(k) = V.Best_Costs(k - 1);
    for (int n = 1; n <= npar; ++n) D::SOLUC(n, k) = D::SOLUC(n, k - 1);
  }
  V.Best_Costs(rank) = cost;
  Scan_Slots(pattern, phase, offset, natm, true, [&](float& value, int num, float, Slot_Kind, int) {
    if (num >= 1 && num <= npar && D::NUMPAR(num) != 0 && D::IANA(num) == 0) {
      D::SOLUC(num, rank) = value;
      D::IANA(num) = 1;
    }
    return true;
  });
  if (print_flag == 0) return;
  if (configuration != 1) FE::Write_Message(" -> Parameters of configuration no.: ", configuration, 0.0f, 1);
  const int nre = RD::Run.Nre;
  // Writes eight parameters to a row, numbers above values: ten parameters give rows 1 to 8 and 9
  // to 10.
  for (int g = 1; g <= nre / 8 + 1; ++g) {
    std::string numbers, values;
    for (int i = 8 * g - 7; i <= std::min(8 * g, nre); ++i) {
      numbers.append(vx::rt::sformat("(i9)", D::ILI(i)));
      values.append(vx::rt::sformat("(f9.4)", D::SOLUC(D::ILI(i), rank)));
    }
    FE::Write_Line(numbers);
    FE::Write_Line(values);
  }
}

void Load_Best_Solution(int pattern, int phase, int offset, int natm) {
  if (!D::SOLUC.allocated()) return;
  Clear_Marks();
  const int npar = std::min(Parameter_Count(), D::SOLUC.ubound(1));
  // The first slot takes the rank 1 value and the others follow by their multipliers, so
  // constrained values keep their relation. Numbers with a zero NUMPAR are left as they are.
  Scan_Slots(pattern, phase, offset, natm, true, [&](float& value, int num, float mult, Slot_Kind, int) {
    if (num < 1 || num > npar || D::NUMPAR(num) == 0) return true;
    if (D::IANA(num) == 0) {
      const float old = value;
      value = D::SOLUC(num, 1);
      D::SHF(num) = value - old;
      D::IANA(num) = 1;
    } else {
      value += mult * D::SHF(num);
    }
    return true;
  });
}

}  // namespace Vardex_Annealing
