#include <algorithm>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "front_end/Vardex_Front_End_internal.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace Vardex_Front_End {

using detail::V;

using Vardex_Constants::Bac_Unit;
using Vardex_Constants::Correction_Unit;
using Vardex_Constants::Data_Unit;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::PCR_Unit;
using Vardex_Constants::Prf_Unit;
using Vardex_Constants::Rpa_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Symmetry_Unit;

namespace {

constexpr const char* Work_Suffix = ".tmp";

enum class Mode { Old_Read, Old_Read_Write, New_Write, New_Read_Write, Append_Write, Either_Read_Write };

vx::rt::OpenOptions options_of(Mode mode) {
  vx::rt::OpenOptions o;
  switch (mode) {
    case Mode::Old_Read: o.status = "old"; o.action = "read"; o.position = "rewind"; break;
    case Mode::Old_Read_Write: o.status = "old"; o.action = "readwrite"; break;
    case Mode::New_Write: o.status = "replace"; o.action = "write"; break;
    case Mode::New_Read_Write: o.status = "replace"; o.action = "readwrite"; break;
    case Mode::Append_Write: o.status = "old"; o.action = "write"; o.position = "append"; break;
    case Mode::Either_Read_Write: o.status = "unknown"; o.action = "readwrite"; break;
  }
  return o;
}

const char* const Phase_Number_Texts[16] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                             "9", "10", "11", "12", "13", "14", "15", "16"};

std::string phase_text(int p) { return (p >= 1 && p <= 16) ? Phase_Number_Texts[p - 1] : ""; }

std::string suffix_of(int n) {
  if (!Suffix_Mode) return std::string();
  if (n <= 0) return "_";
  const char* fmt = n < 10 ? "(a,i1)" : (n < 100 ? "(a,i2)" : "(a,i3)");
  return vx::rt::sformat(fmt, "_", n);
}

void build_suffix(int n) { V.Pattern_Suffix = suffix_of(n); }

// Pattern slots outside the table name no data file: their names are blank, never read past the table.
bool slot(int n) { return n >= 1 && n <= NPATT_FILES; }
std::string data_name(int n) { return slot(n) ? Data_File_Name(n).trimmed() : std::string(); }
std::string data_ext(int n) { return slot(n) ? Data_File_Ext(n).trimmed() : std::string(); }

bool try_open(int unit, const std::string& name, Mode mode) {
  V.Current_File_Name = name;
  V.Current_Unit = unit;
  vx::rt::IoStatus st = vx::rt::open(unit, Current_File_Name.trimmed(), options_of(mode));
  return st.ok();
}

// Either an existing file opened for appending, or a new one.
bool open_append(int unit, const std::string& name) {
  if (vx::rt::file_exists(name)) return try_open(unit, name, Mode::Append_Write);
  return try_open(unit, name, Mode::New_Write);
}

void set_error(const std::string& text, int length) {
  V.Error_Flag = true;
  V.Error_Message = vx::rt::fit(text, length);
  V.Error_Message = V.Error_Message.trimmed();
}

void open_error_report() {
  set_error(vx::rt::sformat("(a,a,a,i2)", " => Error opening file: ", Current_File_Name.trimmed(), " Unit:", Current_Unit),
            512);
}

// Tries the names in order on one unit; true as soon as one opens.
bool try_names(int unit, const std::vector<std::string>& names, Mode mode) {
  for (const std::string& name : names)
    if (try_open(unit, name, mode)) return true;
  return false;
}

// The names the intensity file opener tries for pattern n and phase p, in its order: the pattern's data (or the
// job's set of the phase), the data name with the suffix and ".int", then the phase's own two names.
std::vector<std::string> set_names(int n, int p) {
  const std::string cd = Job_Code.trimmed();
  const std::string sfx = suffix_of(n);
  const std::string ph = phase_text(p);
  const std::string data = data_name(n);
  const bool integ = slot(n) && Integrated_Intensity_Flag(n);
  return {integ ? data + data_ext(n) : cd + ph + sfx + ".hkl", data + sfx + ".int", "hkl" + ph + sfx + ".hkl",
          cd + ph + sfx + ".int"};
}

}  // namespace

namespace {

// A unit written under its target's work name takes the target's name at its close, unless the close found output
// lost: that is said in one line as Close_Output says it, the work file is removed and the file before kept.
void close_staged(int unit, vx::rt::Text<512>& target_field) {
  const std::string target = target_field.trimmed();
  if (target.empty()) {
    Close_Output(unit);
    return;
  }
  target_field = "";
  const std::string work = target + Work_Suffix;
  const vx::rt::IoStatus st = vx::rt::close(unit);
  if (!st.ok()) {
    detail::Mark_Output_Lost();
    Tell_Lost_Output(" => " + st.message);
    vx::rt::remove_file(work);
  } else if (!vx::rt::rename_file(work, target)) {
    detail::Mark_Output_Lost();
    Tell_Lost_Output(" => Error writing file: " + work + " (" + target + " not written)");
    vx::rt::remove_file(work);
  }
}

}  // namespace

void Close_Summary() { close_staged(Summary_Unit, V.Summary_File); }

void Close_Profile() { close_staged(Prf_Unit, V.Profile_File); }

void detail::Drop_Summary() {
  if (!Profile_File.blank()) {
    V.Profile_File = "";
    vx::rt::close(Prf_Unit, "delete");
  }
  if (Summary_File.blank()) return;
  V.Summary_File = "";
  vx::rt::close(Summary_Unit, "delete");
}

bool Sets_Under_Phase_Names(int n, int nph) {
  if (!slot(n) || !Integrated_Intensity_Flag(n) || !data_ext(n).empty()) return false;
  const std::string data = data_name(n);
  if (data.empty() || vx::rt::file_exists(data + ".dat") || vx::rt::file_exists(data + ".int")) return false;
  for (int p = 1; p <= std::max(nph, 1); ++p) {
    if (phase_text(p).empty()) return false;
    const std::vector<std::string> names = set_names(n, p);
    // The opener tries the data name, bare and with the suffix, before the phase's names: a set found there is not
    // the phase's.
    if (vx::rt::file_exists(names[0]) || vx::rt::file_exists(names[1])) return false;
    if (!vx::rt::file_exists(names[2]) && !vx::rt::file_exists(names[3])) return false;
  }
  return true;
}

std::string Bare_Name_Extension(int n, int nph, const std::string& name) {
  if (Sets_Under_Phase_Names(n, nph)) return std::string();
  return vx::rt::file_exists(name + ".dat") ? ".dat" : ".int";
}

void Open_Job_Files(int code, int n, int p) {
  if (code == 1000) {
    V.Suffix_Mode = true;
    return;
  }
  build_suffix(n);
  const std::string cd = Job_Code.trimmed();
  const std::string sfx = Pattern_Suffix.trimmed();
  const std::string ph = phase_text(p);
  const std::string data = data_name(n);

  auto simple = [&](int unit, const std::vector<std::string>& names, Mode mode) {
    if (!try_names(unit, names, mode)) open_error_report();
  };

  switch (code) {
    // The control file is only read here: its rewrite goes to a new file renamed over it at the end of the run.
    case 1: simple(PCR_Unit, {cd + ".pcr"}, Mode::Old_Read); break;
    case -1: simple(PCR_Unit, {cd + ".new"}, Mode::Old_Read); break;
    case 2:
      if (!try_open(Listing_Unit, cd + ".out", Mode::New_Write)) {
        // Without its listing the job cannot go on at all.
        Write_Line(vx::rt::sformat("(a,a,a,i2)", " => Error opening file: ", Current_File_Name.trimmed(), " Unit:", Listing_Unit));
        vx::rt::flush_all();
        vx::rt::stop(1);
      }
      if (try_names(Summary_Unit, {cd + ".sum" + Work_Suffix}, Mode::New_Write))
        V.Summary_File = cd + ".sum";
      else
        open_error_report();
      break;
    case 3: simple(Symmetry_Unit, {cd + ".sym"}, Mode::New_Write); break;
    case 4:
      if (!open_append(Rpa_Unit, cd + ".rpa")) open_error_report();
      break;
    case 5: {
      static const char* const Extensions[] = {".dat", ".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"};
      const std::string given = data_ext(n);
      bool opened = false;
      int first = 0;
      if (!given.empty()) {
        opened = try_open(Data_Unit, data + given, Mode::Old_Read);
        first = 1;
      }
      for (int k = first; k < 7 && !opened; ++k) {
        // The extension follows every name tried, so that it names the file finally opened.
        if (slot(n)) V.Data_File_Ext(n) = Extensions[k];
        opened = try_open(Data_Unit, data + Extensions[k], Mode::Old_Read);
      }
      if (!opened) {
        std::string shown = data.empty() ? std::string(" ") : data;
        set_error(vx::rt::sformat("(a,a,a,i2)",
                                  " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=", shown,
                                  " Unit:", Data_Unit),
                  132);
      }
      break;
    }
    case 6: {
      V.Reflection_Fallback = 0;
      const bool integ = slot(n) && Integrated_Intensity_Flag(n);
      const std::vector<std::string> names = set_names(n, p);
      bool opened = false;
      for (size_t k = 0; k < names.size() && !opened; ++k) {
        if (k > 0) V.Reflection_Fallback = 1;
        opened = try_open(15, names[k], Mode::Old_Read_Write);
        // A set named without its extension keeps the one of the file opened, so that the rewritten control file
        // names that file.
        if (opened && k == 1 && integ && sfx.empty() && data_ext(n).empty()) V.Data_File_Ext(n) = ".int";
      }
      if (!opened)
        set_error(" => Error opening a (hkl)-file: " + cd + ph + ".hkl" + "," + "hkl" + ph + ".hkl" + "," + data + sfx +
                      ".int" + " Unit:" + vx::rt::sformat("(i2)", 15),
                  132);
      break;
    }
    case 7: simple(9, {cd + sfx + ".fou"}, Mode::New_Read_Write); break;
    case 8: simple(10, {cd + sfx + ".hkl"}, Mode::New_Write); break;
    case 9:
      if (!open_append(11, cd + ".sav")) open_error_report();
      break;
    case 10:
      simple(16, {Reflection_Fallback == 1 ? "hkl_out" + ph + sfx + ".hkl" : cd + ph + sfx + ".hkl"}, Mode::New_Write);
      break;
    case 11: {
      std::string name = cd + sfx + ".prf";
      if (p <= -2) name = cd + sfx + phase_text(-p) + ".prf";
      if (try_names(Prf_Unit, {name + Work_Suffix}, Mode::New_Write))
        V.Profile_File = name;
      else
        open_error_report();
      break;
    }
    case 12: {
      bool done = false;
      bool opened = false;
      for (const std::string& name : {cd + sfx + ".bac", data + ".bac"}) {
        if (done || !vx::rt::file_exists(name)) continue;
        opened = try_open(Bac_Unit, name, Mode::Old_Read);
        done = true;
      }
      if (!opened)
        set_error(vx::rt::sformat("(4a)", " => Error opening a BAC-file: ", cd + sfx + ".bac   - or - ", data, ".bac"),
                  132);
      break;
    }
    case -12:
      if (!try_names(Bac_Unit, {cd + sfx + ".bac", data + ".bac"}, Mode::Either_Read_Write))
        set_error(vx::rt::sformat("(3a)", " => Error opening a BAC-file: ", data, ".bac"), 132);
      break;
    case 13: {
      std::string name = slot(n) ? Resolution_File_Name(n).trimmed() : std::string();
      if (!try_open(13, name, Mode::Old_Read))
        set_error("Error opening Instrumental Resolution File: " + name, 132);
      break;
    }
    case 14: simple(14, {cd + ".sim"}, Mode::New_Write); break;
    case 15: simple(18, {cd + ph + ".sch"}, Mode::New_Write); break;
    case 16: simple(19, {cd + ".new"}, Mode::New_Write); break;
    case 17: simple(21, {n == 0 ? cd + ".ins" : cd + sfx + ".inp"}, Mode::New_Write); break;
    case 18: simple(22, {cd + ph + ".atm"}, Mode::New_Write); break;
    case 19: simple(23, {cd + ph + sfx + ".sub"}, Mode::New_Write); break;
    case 20: simple(24, {cd + ".shp", "global.shp"}, Mode::Old_Read); break;
    case 21: simple(Correction_Unit, {cd + sfx + ".cor", "cor" + sfx + ".cor"}, Mode::Old_Read); break;
    case 22: simple(26, {n <= 1 ? cd + ph + "_cltr.int" : cd + ph + sfx + "_cltr.int"}, Mode::New_Write); break;
    case 24: simple(29, {cd + ph + sfx + ".mic"}, Mode::New_Write); break;
    case 25: simple(31, {cd + ".spf"}, Mode::New_Write); break;
    case 26: simple(32, {"edma.input"}, Mode::New_Write); break;
    default:
      set_error(" => Illegal option nopf:" + std::to_string(code), 132);
      break;
  }
}

}  // namespace Vardex_Front_End
