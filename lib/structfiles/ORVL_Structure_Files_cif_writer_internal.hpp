// Structure files: what the CIF writers share, the fixed template blocks.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ORVL_Structure_Files::detail {

inline constexpr int CIF_Template_Block_Count = 19;

// The lines of template block k (1 to CIF_Template_Block_Count), trailing blanks included; empty for any other k.
std::span<const std::string_view> CIF_Template_Block(int k);

}  // namespace ORVL_Structure_Files::detail
