// XRDML files of PANalytical diffractometers: fixed element texts found line by line, every scan summed into one pattern.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ORVL_Diffraction_Patterns.hpp"
#include "patterns/ORVL_Diffraction_Patterns_internal.hpp"
#include "patterns/ORVL_Diffraction_Patterns_scan_internal.hpp"
#include "rt/listio.hpp"

namespace ORVL_Diffraction_Patterns {

namespace {

constexpr std::string_view Prefix = " Error reading a profile XRDML-DATA file: ";
constexpr std::string_view Scan_Tag = "<intensities unit=\"counts\">";
constexpr std::string_view Scan_End = "</intensities>";
constexpr std::string_view Measurement_End = "</xrdMeasurement>";

void Fail(std::string_view what) { detail::Set_Pattern_Error(std::string(Prefix).append(what)); }

// The number between a start and an end tag of the line into value; false when the element is not there whole
// or its value does not read.
bool Element_Value(std::string_view line, std::string_view start_tag, std::string_view end_tag, float& value) {
  const detail::Tag_Scan s = detail::Scan_Tag(line, start_tag, end_tag);
  return s.closed && detail::Free_Real(s.value, value);
}

}  // namespace

void Read_XRDML_Pattern(int unit, Diffraction_Pattern& pat) {
  using detail::Holds;
  detail::Line_Source src;
  detail::Start_Read(unit, pat, src);
  constexpr std::size_t Len = detail::Xrdml_Line_Length;

  std::string_view line;
  std::size_t scans = 0;
  bool ended = false;
  while (src.Next(line, Len) && !(ended = Holds(line, Measurement_End)))
    if (Holds(line, Scan_Tag)) ++scans;
  // A measurement that never ends is a file cut short: the scans it lost would be missing from the sum.
  if (!ended) return Fail("end of file while trying to read </xrdMeasurement>");
  src.Rewind();

  // The wavelengths are taken from the first group whose four elements stand on consecutive lines.
  constexpr std::string_view Wavelength = "end of file while trying to read Wavelength";
  const std::string_view tags[4][2] = {{"<kAlpha1 unit=\"Angstrom\">", "</kAlpha1>"},
                                       {"<kAlpha2 unit=\"Angstrom\">", "</kAlpha2>"},
                                       {"<kBeta unit=\"Angstrom\">", "</kBeta>"},
                                       {"<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>"}};
  const int slot[4] = {1, 2, 4, 3};
  for (bool complete = false; !complete;) {
    if (!src.Next(line, Len)) return Fail(Wavelength);
    if (!Holds(line, tags[0][0])) continue;
    for (int k = 0;; ++k) {
      if (!Element_Value(line, tags[k][0], tags[k][1], pat.x_conversion(slot[k]))) return Fail(Wavelength);
      if (k == 3) {
        complete = true;
        break;
      }
      if (!src.Next(line, Len)) return Fail(Wavelength);
      if (!Holds(line, tags[k + 1][0])) break;
    }
  }

  do {
    if (!src.Next(line, Len)) return Fail("end of file while trying to read positions axis=\"2Theta\" ");
  } while (!Holds(line, "<positions axis=\"2Theta\" unit=\"deg\">"));
  do {
    if (!src.Next(line, Len)) return Fail("end of file while trying to read 2Theta_min");
  } while (!Holds(line, "<startPosition>"));
  if (!Element_Value(line, "<startPosition>", "</startPosition>", pat.xmin))
    return Fail("end of file while trying to read 2Theta_min");
  do {
    if (!src.Next(line, Len)) return Fail("end of file while trying to read <endPosition>");
  } while (!Holds(line, "<endPosition>"));
  if (!Element_Value(line, "<endPosition>", "</endPosition>", pat.xmax))
    return Fail("end of file while trying to read <endPosition>");

  // The scan texts stay where they are in the file held in memory; only the counted scans of the measurement
  // are taken, never one after its end.
  constexpr std::string_view Intensities = "end of file while trying to read <intensities unit=\"counts\">";
  constexpr std::string_view Counts = "end of file while trying to read \"counts\"";
  std::vector<std::string_view> texts;
  texts.reserve(scans);
  while (texts.size() < scans) {
    if (!src.Next(line, Len) || Holds(line, Measurement_End)) return Fail(Intensities);
    const detail::Tag_Scan s = detail::Scan_Tag(line, Scan_Tag, Scan_End);
    if (!s.found) continue;
    if (!s.closed) return Fail(Counts);  // a scan cut short on its line
    std::string_view text = s.value;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    texts.push_back(text);
  }
  if (texts.empty()) return Fail(Intensities);

  const std::string_view first = texts.front();
  int n = 1;
  if (first.size() >= 2) {
    n = 0;
    for (std::size_t k = 0; k < first.size(); ++k)
      if (first[k] != ' ' && (k == 0 || first[k - 1] == ' ')) ++n;
  }
  // One count gives no step: the angles of the scan cannot be placed.
  if (n < 2) return Fail("a single count gives no step");

  Allocate_Pattern(pat, n);
  if (pattern_error) return;
  pat.step = (pat.xmax - pat.xmin) / static_cast<float>(n - 1);
  vx::rt::Vec<int> counts(n, 0);
  for (const std::string_view text : texts) {
    if (!vx::rt::read_list_from(text, counts).ok()) return Fail(Counts);
    for (int i = 1; i <= n; ++i) pat.y(i) += static_cast<float>(counts(i));
  }
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = pat.xmin + static_cast<float>(i - 1) * pat.step;
    pat.sigma(i) = std::fabs(pat.y(i));
  }
  detail::Intensity_Limits(pat, n);
}

}  // namespace ORVL_Diffraction_Patterns
