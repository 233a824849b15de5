// The message loop's state as its own sources change it: the loop, its dialogs and its mouse handlers.
#pragma once

#include "recivue_gene.hpp"

namespace RCVU_GEN {

// The loop's state to change; every other module reads it through the names of recivue_gene.hpp.
Loop_Variables& Loop();

}  // namespace RCVU_GEN
