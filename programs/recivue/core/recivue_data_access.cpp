// The core's write key to the data set, apart from the records so that they need none of it.
#include "core/recivue_data_access.hpp"

RCVU_PARAM::Data_Variables& RCVU_PARAM::Data_Access::values() { return Data_Store::Values; }
