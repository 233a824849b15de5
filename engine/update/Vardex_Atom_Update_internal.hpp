// Atom parameters of a phase in the cycle, shared by the sources of the atom update: the cycle tables' fields.
#pragma once

#include <string>

namespace Vardex_Atom_Update::detail {

// A shift or deviation of a cycle table in its eight columns: five decimals as the table has them, fewer once
// the number grows, so that a large one is still its own value and keeps a blank before it rather than running
// into the number before it or turning into asterisks. (A value has the group's blank before it.)
std::string table_field(float x);

}  // namespace Vardex_Atom_Update::detail
