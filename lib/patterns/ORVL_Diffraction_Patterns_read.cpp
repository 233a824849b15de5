// Reading a pattern file: the reader chosen by the format word and the texts that follow from the format.
#include <cmath>
#include <string>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

using vx::rt::same;

// Opens one pattern file, picks its reader from the upper-cased format word and fills in the
// instrument, kind and axis texts. In most branches the reader runs first and the texts are
// written after it, whether or not it failed; only the free-format branch tests the error and
// leaves early. The unit opened at the start is shared by all readers and closed here, not by the
// branches that return normally. The caller learns of a failure from the module's error state.
void Two_Theta_Texts(Diffraction_Pattern& pat) {
  pat.scat_var = "2theta";
  pat.x_label = "2theta(degrees)";
  pat.y_label = "Intensity (arb. units)";
}

// The instrument text keeps the caller's own spelling: "hrpt" selects the HRPT branch and gives "
// 8  - hrpt".
void Set_Row(Diffraction_Pattern& pat, std::string_view code, std::string_view instr, std::string_view kind) {
  pat.instrument = std::string(code).append(instr);
  pat.kind = kind;
}

bool Is_One_Of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (same(word, w)) return true;
  return false;
}

}  // namespace

void Read_Pattern(std::string_view data_file, Diffraction_Pattern& pat, std::optional<std::string_view> instr,
                  std::optional<TextRef> header_text, std::optional<bool> want_std_dev) {
  reset_err_pattern();
  const std::string name = vx::rt::trim(data_file);
  int unit = -1;
  if (!detail::Open_Data_File(name, " Error opening the file: ", unit)) return;

  detail::Set_File_Place(pat, name);

  // Without a format word, DEFAULT matches no branch below and so leads to the free-format reader.
  const std::string given = instr ? std::string(*instr) : std::string("DEFAULT");
  // Twelve characters are enough for the longest word compared below, TIMEVARIABLE.
  std::string word = ORVL_Text_Tools::Upper_Case_Copy(given).substr(0, 12);
  std::string tof_mode;
  // The character after GSASTOF selects the mode and must be split off before the word is
  // compared: "GSASTOF2" gives the mode "TOF2" and the word "GSASTOF". With nothing after it, a
  // blank keeps the mode four characters long.
  if (word.compare(0, 7, "GSASTOF") == 0) {
    if (vx::rt::len_trim(word) > 7) {
      tof_mode = std::string("TOF").append(1, word[7]);
      word = "GSASTOF";
    } else {
      tof_mode = "TOF ";
    }
  }

  if (Is_One_Of(word, {"P8T", "V35"})) {
    Read_P8T_Pattern(unit, pat);
    Set_Row(pat, "  3  - ", given, "neutrons_cw");
    Two_Theta_Texts(pat);
    pat.constant_step = true;
  } else if (same(word, "NLS")) {
    Read_NLS_Pattern(unit, pat);
    Set_Row(pat, "  4  - ", given, "xrays_cw");
    Two_Theta_Texts(pat);
    pat.constant_step = true;
  } else if (same(word, "P83")) {
    Read_P83_Pattern(unit, pat);
    Set_Row(pat, "  5  - ", given, "neutrons_cw");
    Two_Theta_Texts(pat);
    pat.constant_step = true;
  } else if (Is_One_Of(word, {"K3M", "H6R", "7K5", "W16"})) {
    Read_H6R_Pattern(unit, pat);
    Set_Row(pat, "  6  - ", given, "neutrons_cw");
    Two_Theta_Texts(pat);
    pat.constant_step = true;
  } else if (Is_One_Of(word, {"K3MOLD", "H6ROLD", "OLDK3M", "OLDH6R"})) {
    Read_Old_K3M_Pattern(unit, pat);
    Set_Row(pat, "  1  - ", given, "neutrons_cw");
    Two_Theta_Texts(pat);
    pat.constant_step = true;
  } else if (Is_One_Of(word, {"DMC", "HRPT"})) {
    Read_DMC_Pattern(unit, pat);
    Set_Row(pat, "  8  - ", given, "neutrons_cw");
    Two_Theta_Texts(pat);
    pat.constant_step = true;
  } else if (same(word, "SOCABIM")) {
    Read_UXD_Pattern(unit, pat);
    Set_Row(pat, "  9  - ", given, "xrays_cw");
    Two_Theta_Texts(pat);
    pat.constant_step = true;
  } else if (same(word, "XYSIGMA")) {
    const std::string fname = pat.file_name.trimmed();
    const std::size_t dot = fname.rfind('.');
    // Case matters here, unlike in the format word. For such a file the instrument and kind are
    // left as the reader set them.
    const bool gr = dot != std::string::npos && fname.compare(dot, 3, ".gr") == 0;
    if (gr) {
      Read_XYSigma_Pattern(unit, pat, true, header_text);
    } else {
      Read_XYSigma_Pattern(unit, pat, std::nullopt, header_text);
      Set_Row(pat, " 10  - ", given, "unknown");
    }
    // Used only when the reader named no variable. A last x above 180 cannot be an angle in
    // degrees: 150 gives 2theta, 12000 gives TOF.
    if (pat.scat_var.blank() && pat.npts >= 1 && pat.x_allocated && pat.x.size() >= pat.npts)
      pat.scat_var = pat.x(pat.npts) > 180.0f ? "TOF" : "2theta";
  } else if (same(word, "GSAS")) {
    // The step flag is left to the reader here, where the branches above force it to true.
    Read_GSAS_Pattern(unit, pat);
    Set_Row(pat, " 12  - ", given, "constant_wavelength");
    Two_Theta_Texts(pat);
  } else if (same(word, "GSASTOF")) {
    Read_GSAS_Pattern(unit, pat, tof_mode);
    Set_Row(pat, " 12  - ", given, "neutrons_tof");
    pat.scat_var = "TOF";
    pat.x_label = "TOF(micro-seconds)";
    pat.y_label = "Intensity (arb. units)";
  } else if (same(word, "PANALYTICAL")) {
    // Written before the reader runs, so whatever the reader puts in these fields stands.
    Set_Row(pat, " 13  - ", given, "xrays_cw");
    Two_Theta_Texts(pat);
    const std::string fname = pat.file_name.trimmed();
    const std::size_t dot = fname.rfind('.');
    // The dot is kept, and six characters just hold ".XRDML".
    const std::string ext = dot == std::string::npos ? std::string()
                                                      : ORVL_Text_Tools::Upper_Case_Copy(fname.substr(dot)).substr(0, 6);
    if (ext == ".CSV") Read_CSV_Pattern(unit, pat);
    else if (ext == ".UDF") Read_UDF_Pattern(unit, pat);
    else if (ext == ".JCP") Read_JCP_Pattern(unit, pat);
    else if (ext == ".XRDML") Read_XRDML_Pattern(unit, pat);
  } else if (same(word, "TIMEVARIABLE")) {
    Read_Time_Variable_Pattern(unit, pat);
    Set_Row(pat, " 11  - ", given, "xrays_cw");
    Two_Theta_Texts(pat);
  } else {
    Read_Free_Pattern(unit, pat);
    // Leaving here keeps the default texts below off a pattern that was not read; the unit must be
    // closed first.
    if (pattern_error) {
      (void)vx::rt::close(unit);
      return;
    }
    pat.instrument = "  0  - Free format";
    pat.kind = "unknown";
    pat.constant_step = true;
    // Labels found by the reader are kept; only blank ones get a default, chosen by the last x as
    // for XYSIGMA.
    if (pat.y_label.blank()) pat.y_label = "Intensity (arb. units)";
    if (pat.x_label.blank()) {
      if (pat.npts >= 1 && pat.x.size() >= pat.npts && pat.x(pat.npts) > 180.0f) {
        pat.scat_var = "TOF";
        pat.x_label = "TOF(micro-seconds)";
      } else {
        pat.scat_var = "2theta";
        pat.x_label = "2theta(degrees)";
      }
    } else if (pat.scat_var.blank()) {
      pat.scat_var = "2theta";
    }
  }

  const bool closed = vx::rt::close(unit).ok();
  if (want_std_dev && pat.sigma_allocated) {
    // The readers leave variances in sigma. The roots replace them in place, and the flag must
    // change with them so that the two agree.
    for (float& s : pat.sigma) s = std::sqrt(s);
    pat.sigma_is_variance = false;
  }
  if (!closed) detail::Set_Pattern_Error(std::string(" Problems closing the data file: ").append(name));
}

}  // namespace ORVL_Diffraction_Patterns
