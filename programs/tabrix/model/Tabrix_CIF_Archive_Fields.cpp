// The archive items the calculator reads from input CIFs, back to unknown at the start and at RESET.
#include "model/Tabrix_CIF_Archive_Fields.hpp"

#include "model/Tabrix_CIF_Archive_Fields_readers.hpp"

struct Tabrix_CIF_Archive_Fields::Owner_Access {
  static constexpr CIF_Archive_Fields& Values = Store::Values;
};

// The writes this module lends the files that read an archive CIF.
Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& Tabrix_CIF_Archive_Fields::Archive_Reader_Access::CIF_archive_fields() {
  return Owner_Access::Values;
}

namespace Tabrix_CIF_Archive_Fields {

void reset_CIF_archive_fields() { Owner_Access::Values = CIF_Archive_Fields{}; }

void set_chemical_formula_moiety(const std::string& formula) { Owner_Access::Values.chemical_formula_moiety = formula; }

void set_operator_row(std::size_t i, const std::string& row) {
  auto& store = Owner_Access::Values.operator_store;
  if (i < store.size()) store[i] = row;
}

}  // namespace Tabrix_CIF_Archive_Fields
