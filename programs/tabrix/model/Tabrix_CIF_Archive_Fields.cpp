// The archive items the calculator reads from input CIFs, back to unknown at the start and at RESET.
#include "model/Tabrix_CIF_Archive_Fields.hpp"

struct Tabrix_CIF_Archive_Fields::Owner_Access {
  static constexpr CIF_Archive_Fields& Values = Store::Values;
};

namespace Tabrix_CIF_Archive_Fields {

void reset_CIF_archive_fields() { Owner_Access::Values = CIF_Archive_Fields{}; }

void set_chemical_formula_moiety(const std::string& formula) { Owner_Access::Values.chemical_formula_moiety = formula; }

void set_operator_row(std::size_t i, const std::string& row) {
  auto& store = Owner_Access::Values.operator_store;
  if (i < store.size()) store[i] = row;
}

}  // namespace Tabrix_CIF_Archive_Fields
