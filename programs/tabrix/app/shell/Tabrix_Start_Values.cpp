// The start values of the whole calculator, at its start and again at RESET.
#include "app/shell/Tabrix_Start_Values.hpp"

#include <cstddef>

#include "app/keywords/Tabrix_Batch.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "keywords/Tabrix_Keyword_Vocabulary.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Debug_Settings.hpp"
#include "model/Tabrix_Settings.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "tables/Tabrix_Ion_Tables.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

namespace Tabrix_Start_Values {

// Puts the tables, settings, crystal data and requests back to their start values, then lays the
// settings file over them. set_global_defaults has to run before read_setting_file, because its
// resets would wipe out what the file gave. The user matrices travel from the settings reader to
// the transformation table through the entries that read_setting_file receives.
void set_global_defaults() {
  // Before the settings file, which puts its user matrices in entries 35 to 39.
  Tabrix_Reference_Tables::set_transformation_matrices_list();
  Tabrix_Keyword_Vocabulary::set_keyword_table();
  Tabrix_Settings::reset_settings();
  Tabrix_Element_Table::reset_fill_flags();
  Tabrix_Ion_Tables::reset_fill_flags();
  Tabrix_Crystal_Data::reset_crystal_data();
  Tabrix_Crystal_Size::reset_crystal_size();
  Tabrix_Cell::reset_cell();
  Tabrix_Batch::reset_requests();
  Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
  Tabrix_CIF_Blocks::reset_CIF_block_values();
}

void read_setting_file() {
  const Tabrix_Settings::User_Matrix_Entries entries = Tabrix_Settings::read_setting_file(
      {Tabrix_Debug_Settings::write_debug_settings_group, Tabrix_Debug_Settings::write_debug_user_device_settings,
       Tabrix_Debug_Settings::write_debug_default_settings});
  // User matrices count from 1, the arrays from 0. Matrix and text are tested separately, so an
  // entry with only one of them changes that one and leaves the other as the defaults set it.
  for (int u = 1; u <= Tabrix_Settings::Max_User_Matrices; ++u) {
    const auto slot = static_cast<std::size_t>(u - 1);
    if (entries.matrix[slot]) Tabrix_Reference_Tables::set_user_matrix(u, *entries.matrix[slot]);
    if (entries.text[slot]) Tabrix_Reference_Tables::set_user_matrix_text(u, *entries.text[slot]);
  }
}

}  // namespace Tabrix_Start_Values
