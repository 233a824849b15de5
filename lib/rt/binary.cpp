// Unformatted stream files: all of the writer and reader is in the header (templates over the item types).
#include "rt/binary.hpp"
