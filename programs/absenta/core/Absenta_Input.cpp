// The absences program's run record and everything it reads from files: the job file, the reflection files, CIF items.
#include "core/Absenta_Input.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "Staged_Output.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "utilities/ORVL_Text_Tools.hpp"


namespace Absenta_Input {

namespace {

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The part of a line from column c (1-based) on; empty past the line's end.
std::string from_column(const std::string& line, size_t c) {
  return c <= line.size() ? line.substr(c - 1) : std::string();
}

char first_non_blank(const std::string& text) {
  const size_t p = text.find_first_not_of(' ');
  return p == std::string::npos ? ' ' : text[p];
}

// A keyword's number that does not read keeps the value it had: the message names the keyword and the line.
void bad_number(Absenta_Input::Reporter& report, std::string_view key, const std::string& line) {
  report.error(
      std::string("Error reading the keyword ").append(key).append(" of the job file: ").append(vx::rt::trim(line)));
}

template <typename T>
void read_one(Absenta_Input::Reporter& report, std::string_view key, const std::string& line, size_t column,
              T& target) {
  T value{};
  if (vx::rt::read_list_from(from_column(line, column), value).code != 0) {
    bad_number(report, key, line);
    return;
  }
  target = value;
}

std::string with_separator_stripped(std::string_view name, char separator) {
  const std::string t = vx::rt::trim(name);
  const size_t p = t.rfind(separator);
  return p == std::string::npos ? t : t.substr(p + 1);
}

// A fixed-column row: the line padded to the format's width, so that short fields read as blank.
template <typename... Items>
bool read_row(const std::string& line, std::string_view format, Items&... items) {
  return vx::rt::read_from(line, format, items...).code == 0;
}

// One list-directed reflection from the unit: its records joined until the list is satisfied, as a read from the
// unit joins them, and counted, so that a value that is refused names the line its reflection ends on. The end of
// the file within a reflection is code -1 with the part read in text: the caller tells it from a clean end.
template <typename... Items>
vx::rt::IoStatus read_listed(int unit, int& line_number, std::string& text, Items&... items) {
  text.clear();
  vx::rt::IoStatus st = vx::rt::read_line(unit, text);
  if (st.code != 0) {
    text.clear();
    return st;
  }
  ++line_number;
  std::string next;
  while ((st = vx::rt::read_list_from(text, items...)).code == -1) {
    if (vx::rt::read_line(unit, next).code != 0) return st;
    ++line_number;
    text.append(" ").append(next);
  }
  return st;
}

// A line of a CIF that ends a loop's rows: the next item, loop, block or frame.
bool ends_cif_loop(const std::string& line) {
  const std::string t = vx::rt::lower(vx::rt::adjustl(line));
  return !t.empty() && (t[0] == '_' || t.compare(0, 5, "loop_") == 0 || t.compare(0, 5, "data_") == 0 ||
                        t.compare(0, 5, "save_") == 0 || t.compare(0, 7, "global_") == 0);
}

// A CIF row is free format: its first five values are h, k, l, the intensity and its sigma, however they are spaced.
// The fixed columns of the loop's writer are the reading of a row whose values run together (an intensity of 1000
// written in nine columns touches its l).
bool read_cif_row(const std::string& line, const char* columns, int& h, int& k, int& l, float& intensity,
                  float& sigma) {
  if (vx::rt::read_list_from(line, h, k, l, intensity, sigma).code == 0) return true;
  return read_row(line, columns, h, k, l, intensity, sigma);
}

bool all_finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace

void set_defaults(Absence_Settings& s) {
  s.Job_File = "";
  s.Code = "";
  s.Title = "";
  s.Reflection_File = "";
  s.System = 'M';
  s.Centred = 'y';
  s.Check_Centred = true;
  s.Threshold = 3.0f;
  s.N_Sigma = 3.0f;
  s.Form = 0;
  s.Powder = false;
  s.Max_Angle = 40.0f;
  s.N_FWHM = 1.5f;
  s.Wavelength = 0.0f;
  s.Cell = {};
  s.CIF = false;
  s.Error = 0;
}

void read_absenta_qvl(Absence_Settings& s, Reporter& report) {
  const std::string name = s.Job_File.trimmed();
  if (!vx::rt::file_exists(name)) {
    report.error(std::string("Error opening the file: ").append(name));
    s.Error = 1;
    return;
  }
  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions options;
  options.status = "old";
  options.action = "read";
  if (vx::rt::open(unit, name, options).code != 0) {
    report.error(std::string("Error opening the file: ").append(name));
    s.Error = 1;
    return;
  }
  std::string line;
  while (vx::rt::read_line(unit, line).code == 0) {
    line = vx::rt::fit(line, 132);
    const std::string key = vx::rt::upper(line.substr(0, 4));
    if (key == "TITL") {
      s.Title = vx::rt::adjustl(from_column(line, 6));
    } else if (key == "FILE") {
      s.Reflection_File = vx::rt::adjustl(from_column(line, 6));
    } else if (key == "SYST") {
      s.System = first_non_blank(from_column(line, 5));
    } else if (key == "CENT") {
      s.Centred = first_non_blank(from_column(line, 5));
    } else if (key == "THRE") {
      read_one(report, key, line, 5, s.Threshold);
    } else if (key == "NSIG") {
      read_one(report, key, line, 5, s.N_Sigma);
    } else if (key == "HKL_") {
      read_one(report, key, line, 6, s.Form);
    } else if (key == "LAMB" || key == "WAVE") {
      read_one(report, key, line, 5, s.Wavelength);
    } else if (key == "CELL") {
      vx::rt::FVec<float, 6> cell{};
      if (vx::rt::read_list_from(from_column(line, 5), cell).code != 0)
        bad_number(report, key, line);
      else
        s.Cell = cell;
    } else if (key == "POWD") {
      s.Powder = true;
    } else if (key == "ANGM") {
      read_one(report, key, line, 5, s.Max_Angle);
    } else if (key == "DFWH") {
      read_one(report, key, line, 5, s.N_FWHM);
    }
  }
  vx::rt::close(unit);
  if (s.System == ' ') {
    report.stop("Crystallographic system was undefined!");
    s.Error = 1;
    return;
  }
  s.System = vx::rt::upper(std::string(1, s.System))[0];
  if (std::string_view("MOTRHC").find(s.System) == std::string_view::npos) {
    report.stop(std::string("Illegal crystal system: ").append(1, s.System));
    s.Error = 1;
    return;
  }
  if (s.Centred == ' ') s.Centred = 'Y';
  s.Centred = vx::rt::upper(std::string(1, s.Centred))[0];
  if (s.Centred == 'N') s.Check_Centred = false;
  if (s.Centred != 'Y' && s.Centred != 'N') s.Centred = 'Y';
  if (s.Reflection_File.trimmed().find(s.Separator) != std::string::npos)
    s.Reflection_File = with_separator_stripped(s.Reflection_File, s.Separator);
}

void Observed_Reflection_List::allocate(int capacity) {
  Capacity = capacity;
  N = 0;
  Max_Intensity = 0.0f;
  for (vx::rt::Vec<int>* v : {&H, &K, &L, &Good}) v->allocate(capacity, 0);
  for (vx::rt::Vec<float>* v : {&Intensity, &Sigma, &Two_Theta, &FWHM}) v->allocate(capacity, 0.0f);
}

bool locate_cif_reflection_loop(int unit, int* lines_before) {
  vx::rt::rewind(unit);
  std::string line;
  int counted = 0;
  bool found = false;
  while (vx::rt::read_line(unit, line).code == 0) {
    ++counted;
    if (vx::rt::fit(line, 128).substr(0, 22) == "_refln_F_squared_sigma") {
      found = true;
      break;
    }
  }
  bool cosines = false;
  if (found) {
    while (vx::rt::read_line(unit, line).code == 0) {
      if (line.empty() || line[0] != '_') break;
      ++counted;
      const std::string item = vx::rt::trim(vx::rt::fit(line, 128));
      if (item == "_refln_nonius_diffracted_cos_cstar" || item == "_nonius_refln_diffracted_cos_cstar") cosines = true;
    }
  }
  vx::rt::rewind(unit);
  for (int i = 0; i < counted; ++i) vx::rt::read_line(unit, line);
  if (lines_before) *lines_before = counted;
  return cosines;
}

void read_cif_item(int unit, std::string_view key, vx::rt::Text<64>& value) {
  const std::string k = vx::rt::lower(vx::rt::trim(key));
  if (k != "wave" && k != "symmetry") return;
  const std::string item = k == "wave" ? "_diffrn_radiation_wavelength" : "_symmetry_cell_setting";
  vx::rt::rewind(unit);
  std::string line;
  value = "";
  bool at_item = false;
  while (vx::rt::read_line(unit, line).code == 0) {
    const std::string t = vx::rt::adjustl(vx::rt::fit(line, 256));
    if (t.compare(0, item.size(), item) == 0) {
      std::string v = vx::rt::adjustl(t.substr(item.size()));
      // The id item of a wavelength loop is not the wavelength: its value would begin with "_id".
      if (k == "wave" && v.compare(0, 3, "_id") == 0) continue;
      at_item = true;
      v = vx::rt::fit(v, 64);
      const std::string tv = vx::rt::trim(v);
      if (!tv.empty() && tv[0] != '?') {
        if (tv.size() >= 2 && tv.front() == '\'' && tv.back() == '\'') v = tv.substr(1, tv.size() - 2);
        value = v;
      }
      break;
    }
  }
  if (k != "wave" || !at_item || !blank(value.view())) return;
  // A wavelength loop: its header's next line names the id, and the first row follows.
  if (vx::rt::read_line(unit, line).code != 0) return;
  if (vx::rt::lower(vx::rt::adjustl(line)).compare(0, 31, "_diffrn_radiation_wavelength_id") != 0) return;
  if (vx::rt::read_line(unit, line).code != 0) return;
  std::string word;
  if (vx::rt::read_list_from(line, word).code == 0) value = word;
}

std::string listing_name(const Absence_Settings& s) { return s.Code.trimmed() + ".spg"; }

bool read_reflections(Absence_Settings& s, Observed_Reflection_List& list, int& listing_unit, Reporter& report) {
  listing_unit = 0;
  std::string name = s.Reflection_File.trimmed();
  if (!s.CIF && name.find('.') == std::string::npos) {
    name.append(".hkl");
    s.Reflection_File = name;
  }
  if (!vx::rt::file_exists(name)) {
    report.error(std::string("Sorry, not found the reflection file ").append(name));
    return false;
  }
  // The list holds a reflection a line: the file's line count bounds it, and the stated limit bounds that.
  int lines = 0;
  ORVL_Text_Tools::Count_File_Lines(name, lines);
  if (lines < 0 || lines > Max_Reflections) {
    report.error(std::string("The reflection file ").append(name).append(" holds ").append(std::to_string(lines))
                     .append(" lines, more than the ").append(std::to_string(Max_Reflections))
                     .append(" reflections a search may take"));
    return false;
  }
  list.allocate(std::max(lines + 1, 100));

  const int unit = vx::rt::free_unit();
  vx::rt::OpenOptions in;
  in.status = "old";
  in.action = "read";
  if (vx::rt::open(unit, name, in).code != 0) {
    report.error(std::string("Sorry, not found the reflection file ").append(name));
    return false;
  }
  listing_unit = vx::rt::free_unit();
  const std::string listing = listing_name(s);
  if (!Staged_Output::Open(listing_unit, listing).ok()) {
    vx::rt::close(unit);
    listing_unit = 0;
    report.error(std::string("Error opening the file: ").append(listing));
    return false;
  }

  auto keep = [&list](int h, int k, int l, float intensity, float sigma) {
    const int i = ++list.N;
    list.H(i) = h;
    list.K(i) = k;
    list.L(i) = l;
    list.Intensity(i) = intensity;
    list.Sigma(i) = sigma;
    list.Max_Intensity = std::max(list.Max_Intensity, intensity);
  };
  std::string line;
  bool ok = true;
  int line_number = 0;
  // Every row the list holds is refused at its line when it does not read or holds a value no measurement has (not
  // a finite number, beyond the range of a real, a negative sigma, an angle outside the half circle): taken as the
  // end of the list it would leave the search a part of the file with no word of what was dropped.
  auto refuse = [&](const char* what) {
    report.error(std::string(what).append(" in the reflection file ").append(name).append(", line ")
                     .append(std::to_string(line_number)).append(": ").append(vx::rt::trim(vx::rt::adjustl(line))));
    ok = false;
  };
  auto sound = [&](float intensity, float sigma) {
    if (!all_finite({intensity, sigma})) {
      refuse("Not a finite number");
      return false;
    }
    if (sigma < 0.0f) {
      refuse("A negative sigma");
      return false;
    }
    return true;
  };
  if (!s.Powder) {
    int h = 0, k = 0, l = 0;
    float intensity = 0.0f, sigma = 0.0f;
    if (s.Form == 0) {
      while (list.N < list.Capacity && vx::rt::read_line(unit, line).code == 0) {
        ++line_number;
        if (!read_row(line, "(3i4,2f8.2)", h, k, l, intensity, sigma)) {
          refuse("A row that does not read");
          break;
        }
        if (!sound(intensity, sigma)) break;
        keep(h, k, l, intensity, sigma);
        // The line of zero indices ends the list it belongs to: what follows it is no reflection.
        if (h == 0 && k == 0 && l == 0) break;
      }
    } else if (s.Form == 1) {
      while (list.N < list.Capacity) {
        const vx::rt::IoStatus st = read_listed(unit, line_number, line, h, k, l, intensity, sigma);
        if (st.code == -1) {
          if (!blank(line)) refuse("A reflection cut short by the end of the file");
          break;
        }
        if (st.code != 0) {
          refuse("A row that does not read");
          break;
        }
        if (!sound(intensity, sigma)) break;
        keep(h, k, l, intensity, sigma);
      }
    } else if (s.Form == 2) {
      const bool cosines = locate_cif_reflection_loop(unit, &line_number);
      const char* columns = cosines ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
      while (list.N < list.Capacity && vx::rt::read_line(unit, line).code == 0) {
        ++line_number;
        const std::string t = vx::rt::trim(vx::rt::adjustl(line));
        if (t.empty() || t[0] == '#') continue;
        if (ends_cif_loop(t)) break;
        if (!read_cif_row(line, columns, h, k, l, intensity, sigma)) {
          refuse("A row that does not read");
          break;
        }
        if (h == 0 && k == 0 && l == 0) break;
        if (!sound(intensity, sigma)) break;
        keep(h, k, l, intensity, sigma);
        if (!cosines) continue;
        if (vx::rt::read_line(unit, line).code != 0) break;
        ++line_number;
      }
    }
  } else {
    vx::rt::read_line(unit, line);
    s.Title = line;
    int m = 0;
    if (vx::rt::read_line(unit, line).code != 0 || vx::rt::read_list_from(line, m).code != 0) {
      report.error(std::string("Error reading the number of reflections in file ").append(name));
      ok = false;
    } else if (m < 5) {
      report.error(
          std::string("The number of reflections read ").append(vx::rt::sformat("(i2)", m)).append(" is too low!"));
      ok = false;
    } else {
      line_number = 2;
      for (int i = 1; i <= m && list.N < list.Capacity; ++i) {
        int h = 0, k = 0, l = 0, unused = 0;
        float intensity = 0.0f, sigma = 0.0f, two_theta = 0.0f, fwhm = 0.0f;
        const vx::rt::IoStatus st =
            read_listed(unit, line_number, line, h, k, l, unused, intensity, sigma, two_theta, fwhm);
        // A count above the lines the file holds ends at its last whole reflection.
        if (st.code == -1 && blank(line)) break;
        if (st.code != 0) {
          refuse(st.code == -1 ? "A reflection cut short by the end of the file" : "A row that does not read");
          break;
        }
        if (!sound(intensity, sigma)) break;
        if (!all_finite({two_theta, fwhm})) {
          refuse("Not a finite number");
          break;
        }
        if (!(two_theta > 0.0f && two_theta < 180.0f) || fwhm < 0.0f) {
          refuse("An angle outside the half circle or a negative FWHM");
          break;
        }
        list.Max_Intensity = std::max(list.Max_Intensity, intensity);
        if (two_theta > s.Max_Angle + s.N_FWHM * fwhm) break;
        keep(h, k, l, intensity, sigma);
        list.Two_Theta(list.N) = two_theta;
        list.FWHM(list.N) = fwhm;
      }
    }
  }
  vx::rt::close(unit);
  if (!ok) {
    Staged_Output::Discard(listing_unit, listing);
    listing_unit = 0;
  }
  return ok;
}

}  // namespace Absenta_Input
