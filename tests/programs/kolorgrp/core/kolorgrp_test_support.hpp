// What the magnetic calculator's tests share: the database loaded from the suite's folder, the listing as lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Listing_Text.hpp"
#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "support/listing_support.hpp"

namespace kolorgrp_test {

inline void Load_Database() {
  setenv("VARDEX", VX_SHARE_DIR, 1);
  if (!ORVL_Magnetic_Database::Database_Allocated || ORVL_Magnetic_Database::Database_Error)
    ORVL_Magnetic_Database::Read_Magnetic_Database();
  ASSERT_FALSE(ORVL_Magnetic_Database::Database_Error) << ORVL_Magnetic_Database::Database_Error_Text.trimmed();
}

// A text split at its CR LF pairs (a last line without one included).
inline std::vector<std::string> Split_Lines(const std::string& s) { return vxtest::SplitCrLf(s); }

inline std::vector<std::string> Listing_Lines() { return Split_Lines(Listing_Text::shown()); }

}  // namespace kolorgrp_test
