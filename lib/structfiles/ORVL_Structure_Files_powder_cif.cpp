// Structure files: the powder-profile CIF writer, the template of the block that holds a powder pattern.
#include <string>
#include <vector>

#include "rt/io.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "structfiles/ORVL_Structure_Files_cif_writer_internal.hpp"
#include "structfiles/ORVL_Structure_Files_internal.hpp"

namespace ORVL_Structure_Files {

void Write_Powder_Profile_Cif(std::string_view file_name, int block) {
  Init_Format_Error();
  const std::string blank(1, ' ');
  std::vector<std::string> out;
  out.emplace_back("data_profile");
  out.push_back(blank);
  out.push_back(block == 0 ? vx::rt::fit("_pd_block_id", 18).append("?")
                           : vx::rt::fit("_pd_block_id", 19).append(vx::rt::sformat_fitted("(i3)", block)));
  out.push_back(blank);
  out.emplace_back("loop_");
  out.emplace_back("_pd_proc_point_id");
  // The user keeps the one of the three x-axis items that applies.
  out.emplace_back("_pd_proc_2theta_corrected             # one of ");
  out.emplace_back("_pd_proc_energy_incident              # these ");
  out.emplace_back("_pd_proc_d_spacing                    # three");
  out.emplace_back("_pd_proc_intensity_net");
  out.emplace_back("_pd_calc_intensity_net ");
  out.emplace_back("_pd_proc_ls_weight      ");
  out.emplace_back("?     ?     ?     ?     ?     ?     ?");
  out.push_back(blank);
  // The character-set test lines close the structure forms too.
  const auto closing = detail::CIF_Template_Block(detail::CIF_Template_Block_Count);
  for (std::size_t k = closing.size() - 4; k < closing.size(); ++k) out.emplace_back(closing[k]);
  (void)detail::Write_Lines_To_File(file_name, out);
}

}  // namespace ORVL_Structure_Files
