// The refinement program's .res file and, on request, its .hkl file embedded in the archive CIF as the text fields
// _shelx_res_file and _shelx_hkl_file, each followed by the checksum the input CIFs carried.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Embedded_SHELX {

// The names beside the structure CIF (job.cif: job.res, job.hkl), its folder kept; "" when its file-name part
// has no ".".
std::string SHELX_file_name(std::string_view structure_CIF, std::string_view extension);

// Appends the embedded files to the archive's lines and reports through write_info. The .hkl file is copied only
// with include_HKL_file on; the checksum texts are the archive fields' ("?" leaves their items out).
void embed_SHELX_files(std::string_view structure_CIF, std::vector<std::string>& archive);
// The same written on the archive, the file the CIF channel holds while the archive is assembled.
void embed_SHELX_files(std::string_view structure_CIF);

}  // namespace Tabrix_Embedded_SHELX
