// The viewer's input file: cells, group, atoms, radiation, limits, detector and geometry, and the files it names.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace RCVU_PROC {

namespace P = RCVU_PARAM;
namespace TT = ORVL_Text_Tools;
namespace CM = ORVL_Cell_Metrics;
namespace SF = ORVL_Structure_Files;
namespace fs = std::filesystem;

namespace detail {

namespace {
// Where a failure is said: the window's error box once it is up; without one the message waits in the list.
Failure_Sink Sink;
std::vector<std::string> Unsaid;
}  // namespace

void Fail(std::string_view message) {
  if (Sink) Sink(message);
  else Unsaid.emplace_back(message);
  P::D().Input_Error = true;
}

}  // namespace detail

void Set_Failure_Sink(Failure_Sink sink) { detail::Sink = std::move(sink); }

std::vector<std::string> Take_Unsaid_Failures() { return std::exchange(detail::Unsaid, {}); }

namespace detail {

bool File_Exists(std::string_view name) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(std::string(name)), ec);
}

bool File_Is_There(std::string_view kind, const std::string& name) {
  if (File_Exists(name)) return true;
  Fail(std::string(kind) + " " + name +
       (vx::rt::directory_exists(name) ? " is a folder. Please check it!" : " not found. Please check it!"));
  return false;
}

bool Count_Lines(const std::string& name, int& n) {
  n = 0;
  TT::Count_File_Lines(name, n);
  if (n > 0) return true;
  Fail("No lines could be read for " + name);
  return false;
}

}  // namespace detail

namespace {

using Numbers = vx::rt::FVec<float, 12>;
using Integers = vx::rt::FVec<int, 12>;

// The numbers after a keyword, read as the keyword finders read them.
struct Keyword_Numbers {
  Numbers v{};
  Integers iv{};
  int n = 0;
};

Keyword_Numbers find_numbers(const SF::File_Lines& text, std::string_view keyword) {
  Keyword_Numbers k;
  int first = 1;
  TT::Find_Keyword_Numbers(text.Lines, first, text.Count, keyword, k.v, k.iv, k.n);
  return k;
}

// The psd_data block: the first line that reads "psd_data" alone opens it, and the detector lines after it set the
// library's detector record.
void read_detector_block(const SF::File_Lines& text) {
  namespace SG = ORVL_SXtal_Geometry;
  int open_at = 0;
  for (int i = 1; i <= text.Count; ++i) {
    if (vx::rt::trim(vx::rt::adjustl(TT::Lower_Case_Copy(text.Lines(i)))) == "psd_data") {
      open_at = i;
      break;
    }
  }
  if (open_at == 0) return;
  P::D().Detector_Name = "M84";
  SG::Detector_Settings = SG::Detector_Settings_Record{};
  SG::Detector_Settings.det_distance = 764.0f;
  SG::Detector_Settings.pitch_h = 2.5f;
  SG::Detector_Settings.pitch_v = 1.5625f;
  SG::Detector_Settings.pixels_h = 640;
  SG::Detector_Settings.pixels_v = 256;
  SG::Detector_Settings.det_shape = 3;
  SG::Detector_Set = true;
  for (int i = open_at + 1; i <= text.Count; ++i) {
    const std::string as_written = vx::rt::adjustl(text.Lines(i));
    const std::string line = TT::Lower_Case_Copy(as_written);
    if (vx::rt::len_trim(line) == 0 || line[0] == '!' || line[0] == '#') continue;
    const std::string tail = line.size() > 12 ? line.substr(12) : std::string();
    if (line.compare(0, 9, "name_inst") == 0) {
      P::D().Detector_Name = vx::rt::adjustl(as_written.size() > 9 ? as_written.substr(9) : std::string());
    } else if (line.compare(0, 12, "nh_nv_pixels") == 0) {
      int nh = 0, nv = 0;
      if (!vx::rt::read_list_from(tail, nh, nv).ok()) {
        nh = 640;
        nv = 256;
      }
      SG::Detector_Settings.pixels_h = nh;
      SG::Detector_Settings.pixels_v = nv;
    } else if (line.compare(0, 11, "pixel_mm_hv") == 0 && (line.size() < 12 || line[11] == ' ')) {
      // The pixel sizes go to the pitches they describe, the block's opening values when they do not read.
      float ph = 0.0f, pv = 0.0f;
      if (!vx::rt::read_list_from(tail, ph, pv).ok()) {
        ph = 2.5f;
        pv = 1.5625f;
      }
      SG::Detector_Settings.pitch_h = ph;
      SG::Detector_Settings.pitch_v = pv;
    }
  }
}

// The electron-diffraction file: its planes, listed on the console; false when the read must stop.
bool read_ED_file(const SF::File_Lines& text) {
  vx::rt::Text<80> name;
  int first = 1;
  TT::Find_Keyword_Text(text.Lines, first, text.Count, "ELDFIL", name);
  if (vx::rt::len_trim(name) == 0) return true;
  P::D().ED_File = name.trimmed();
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  // A file that is there but cannot be read is refused as a missing one.
  if (!detail::File_Exists(name.trimmed()) || unit < 0 || !vx::rt::open(unit, name.trimmed(), o).ok()) {
    detail::Fail("Electron diffraction file not found. Please check it!");
    return false;
  }
  READ_INPUT_ED(unit);
  // A refused plane file has been said and left the planes of the file before: the read stops there.
  if (P::D().Input_Error) {
    vx::rt::close(unit);
    return false;
  }
  vx::rt::write(6, "(a)", " => List of processed Electron Diffraction reciprocal experimental planes");
  vx::rt::write(6, "(a)", "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
  for (int i = 1; i <= P::D().N_ED_Planes; ++i) {
    const P::ED_Plane_Type& e = P::D().ED_Plane(i);
    vx::rt::write(6, "(4f13.4,10x,a)", e.U1_Module, e.U2_Module, e.U1U2_Angle, e.Ref_Angle, e.Cent_Type);
  }
  P::D().ED_Loaded = true;
  P::D().Geometry = 5;
  vx::rt::close(unit);
  return true;
}

}  // namespace

void READ_INPUT_FILE() {
  // 1.
  P::D().Input_Error = false;
  P::D().Ang_Loaded = false;
  P::D().ED_Loaded = false;
  // 2.
  const std::string dashes(49, '-');
  vx::rt::write(6, "(a)", "");
  vx::rt::write(6, "(a)", dashes);
  vx::rt::write(6, "(a)", "-----  Output screen of the program Recivue  -----");
  vx::rt::write(6, "(a)", dashes);
  vx::rt::write(6, "(a)", "");
  // 3.
  if (vx::rt::len_trim(P::D().Input_File) == 0) {
    P::D().Input_Error = true;
    return;
  }
  // A file that is not there, a folder or a file without a line would otherwise fall through to the cell search and
  // be refused for its cell: say what is wrong with the file itself.
  {
    const std::string name(P::D().Input_File.trimmed());
    if (!detail::File_Is_There("Input file", name)) return;
    int n = 0;
    if (!detail::Count_Lines(name, n)) return;
  }
  // 4. The structure reader's own complaints are not looked at; what it could not read is missing below.
  SF::File_Lines text;
  CM::Reset_Cell_Error();
  SF::Read_Structure_File(P::D().Input_File.trimmed(), P::D().Cells(1), P::D().SpG, P::D().Atoms, "QVL", std::nullopt, nullptr,
                          &text);
  const bool first_cell_refused = CM::Cell_Error;
  if (text.Count > text.Lines.size()) text.Count = text.Lines.size();
  // Only the first 132 characters of a line count, for the viewer's keywords as for the structure.
  for (int i = 1; i <= text.Count; ++i)
    if (static_cast<int>(text.Lines(i).size()) > SF::Reader_Line_Width) text.Lines(i).resize(SF::Reader_Line_Width);
  // 5.
  {
    int first = 1;
    TT::Find_Keyword_Text(text.Lines, first, text.Count, "TITLE", P::D().Title);
  }
  // 6. A cell line of other than six numbers stops the read; a cell the library refuses leaves its record alone.
  P::D().NCells = 0;
  for (int start = 1;;) {
    Numbers v{};
    Integers iv{};
    int n = 0;
    vx::rt::Text<132> rest;
    int found = start;
    TT::Find_Keyword_Line(text.Lines, found, text.Count, "CELL", rest, v, iv, n);
    if (n == 0) break;
    if (n != 6) {
      detail::Fail("The number of items for defining the Cell Parameters is wrong");
      return;
    }
    ++P::D().NCells;
    if (P::D().NCells > 1) {
      CM::Reset_Cell_Error();
      CM::Cell_Type cell;
      CM::Set_Cell_Metrics(vx::rt::V3<float>{v(1), v(2), v(3)}, vx::rt::V3<float>{v(4), v(5), v(6)}, cell);
      if (CM::Cell_Error) {
        detail::Fail(CM::Cell_Error_Message.trimmed());
        return;
      }
      P::D().Cells(P::D().NCells) = cell;
    }
    if (found >= text.Count || P::D().NCells == 3) break;
    start = found + 1;
  }
  // Every later list is built on the first cell's reciprocal metric: without one there is nothing to build on.
  if (P::D().NCells == 0 || first_cell_refused) {
    detail::Fail("The number of items for defining the Cell Parameters is wrong");
    return;
  }
  // 7.
  if (vx::rt::len_trim(P::D().SpG.Laue_Class) == 0) {
    int first = 1;
    TT::Find_Keyword_Text(text.Lines, first, text.Count, "LAUE", P::D().Laue);
  }
  // 8.
  P::D().Radiation = "";
  {
    int first = 1;
    TT::Find_Keyword_Text(text.Lines, first, text.Count, "RADIATION", P::D().Radiation);
    P::D().Radiation = TT::Lower_Case_Copy(P::D().Radiation.view());
  }
  // 9. Every view's radius is 1/Dmin.
  P::D().Dmin = 1.0f;
  P::D().Dmax = 50.0f;
  if (Keyword_Numbers k = find_numbers(text, "D_MIN"); k.n >= 1) {
    P::D().Dmin = k.v(1);
  } else if (Keyword_Numbers k2 = find_numbers(text, "DMIN"); k2.n >= 1) {
    P::D().Dmin = k2.v(1);
  }
  if (!(P::D().Dmin > 0.0f)) {
    detail::Fail("Error reading D_MIN: it must be positive");
    return;
  }
  for (int i = 1; i <= 3; ++i) {
    P::D().XYZ_Lim(i, 1) = -1.0f / P::D().Dmin;
    P::D().XYZ_Lim(i, 2) = 1.0f / P::D().Dmin;
  }
  // 10.
  P::D().Lambda = 1.54056f;
  if (Keyword_Numbers k = find_numbers(text, "WAVE"); k.n > 1) {
    detail::Fail("Error reading the Wavelength");
    return;
  } else if (k.n == 1) {
    P::D().Lambda = k.v(1);
  } else if (Keyword_Numbers k2 = find_numbers(text, "LAMBDA"); k2.n >= 1) {
    P::D().Lambda = k2.v(1);
  }
  // 11.
  read_detector_block(text);
  // 12.
  if (!detail::Read_Reflection_And_Spot_Files(text)) return;
  // 13.
  P::D().Det_Dist = 0.0f;
  if (Keyword_Numbers k = find_numbers(text, "DETSAMP"); k.n > 1) {
    detail::Fail("Error reading the Distance between Detector and Sample");
    return;
  } else if (k.n == 1) {
    P::D().Det_Dist = k.v(1);
  }
  // 14.
  P::D().Geometry = -1;
  if (Keyword_Numbers k = find_numbers(text, "DIFGEOM"); k.n > 1) {
    detail::Fail("Error reading the Diffractometer Geometry");
    return;
  } else if (k.n == 1) {
    P::D().Geometry = k.iv(1);
  }
  // 15.
  if (!read_ED_file(text)) return;
  // 16.
  detail::Read_Angle_File(text);
}

}  // namespace RCVU_PROC
