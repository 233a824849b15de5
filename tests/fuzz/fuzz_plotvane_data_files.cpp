// libFuzzer target: the plotting program's readers of observed data into its profile store.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/vanex_data_readers.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "fuzz_files.hpp"

namespace P = vanex_profile_store;
namespace R = vanex_data_readers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("plotvane_data_files");
  fuzz_files::quiet_console();
  const std::uint8_t pick = data[0];
  const std::string_view text = fuzz_files::text_of(data + 1, size - 1);
  P::Clear_All_Profiles();
  if (pick % 2 == 0) {
    // A raw two-axis file of 20, 50 or 70 detectors, its efficiencies used or not.
    static constexpr int detectors[] = {20, 50, 70};
    const int n = detectors[(pick / 2) % 3];
    vanex_shared_state::Set_Efficiency_Correction((pick / 6) % 2 == 1);
    fuzz_files::Input_Folder::write("run.7k5", text);
    int nperfiles = 0;
    bool err = false;
    vx::rt::Text<200> message;
    R::Read_Two_Axis_Raw_Data("run.7k5", n, nperfiles, err, message);
    if (err && (message.trimmed().empty() || nperfiles != 0)) __builtin_trap();  // said why, store unchanged
    if (!err) {
      if (nperfiles != n) __builtin_trap();
      // Every detector has its points, each a finite number.
      for (int k = 1; k <= n; ++k) {
        const P::Diffraction_Pattern& pat = P::Pattern(k);
        if (pat.x.size() != pat.npts || pat.y.size() != pat.npts) __builtin_trap();
        for (int i = 1; i <= pat.npts; ++i)
          if (!std::isfinite(pat.x(i)) || !std::isfinite(pat.y(i))) __builtin_trap();
      }
    }
  } else {
    // A pattern file in one of the formats, the multi-bank one among them.
    const int format = (pick / 2) % R::N_Formats + 1;
    fuzz_files::Input_Folder::write("data.dat", text);
    if (format == R::Multi_Pattern_Format) {
      vx::rt::Vec<ORVL_Diffraction_Patterns::Diffraction_Pattern> banks;
      int n = 0;
      if (R::Read_Banks("data.dat", "data.dat", banks, n).empty()) {
        if (n < 1 || n > R::Max_Banks) __builtin_trap();
        for (int i = 1; i <= n; ++i) {
          if (!P::Add_Profile_Slot()) break;
          (void)R::Fill_Bank_Profile(P::Store().nperfiles, banks(i), "data.dat", ".");
        }
      }
    } else if (P::Add_Profile_Slot()) {
      (void)R::Read_Data_Profile(1, "data.dat", "data.dat", ".", R::Format_Word(format));
    }
  }
  P::Clear_All_Profiles();
  fuzz_files::close_units();
  return 0;
}
