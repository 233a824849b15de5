// The data-reduction job file (.red) with its twin law: the job record, its reader and its writer, without a window.
#include "core/Red_File.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Cell_Input.hpp"
#include "Staged_Output.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"

namespace Red_File {

namespace {

namespace fs = std::filesystem;

// The longest line the format holds: the rest of a longer one is not looked at.
constexpr size_t Line_Length = 132;

std::string trim(std::string_view s) { return vx::rt::trim(s); }
std::string adjustl_trim(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }
// The line from column c (1-based) on; blank when it is shorter.
std::string from_column(const std::string& line, size_t c) { return line.size() >= c ? line.substr(c - 1) : ""; }
std::string after_first_blank(const std::string& line) {
  const size_t b = line.find(' ');
  return b == std::string::npos ? "" : line.substr(b + 1);
}
std::string cut_at_bang(std::string s) {
  const size_t b = s.find('!');
  if (b != std::string::npos) s.erase(b);
  return s;
}
// The comment after a value: from the blanks before the first "!" to the line's end, blank without one.
std::string comment_of(const std::string& line) {
  const size_t b = line.find('!');
  if (b == std::string::npos) return "";
  const size_t last = line.find_last_not_of(' ', b == 0 ? 0 : b - 1);
  return trim(line.substr(last == std::string::npos || b == 0 ? b : last + 1));
}
void keep_comment(Red_Job& job, const std::string& key, const std::string& line) {
  const std::string c = comment_of(line);
  if (c.empty())
    job.comments.erase(key);
  else
    job.comments[key] = c;
}

// Exactly as many reals as the values hold, all of them finite numbers: a value that overflows or is not a number
// would be written back as a row of asterisks or as no number at all.
template <int N>
bool read_reals(const std::string& text, vx::rt::FVec<float, N>& out) {
  vx::rt::FVec<float, N> v{};
  if (!vx::rt::read_list_from(cut_at_bang(text), v).ok()) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  out = v;
  return true;
}
bool read_real(const std::string& text, float& out) {
  vx::rt::FVec<float, 1> v{};
  if (!read_reals(text, v)) return false;
  out = v(1);
  return true;
}
bool read_integer(const std::string& text, int& out) {
  int v = 0;
  if (!vx::rt::read_list_from(cut_at_bang(text), v).ok()) return false;
  out = v;
  return true;
}

void tell(Red_Job& job, Box box, std::string text) { job.messages.push_back({box, std::move(text)}); }
void fail(Red_Job& job, std::string text) {
  tell(job, Box::Error, std::move(text));
  job.status = -1;
}
// A value refused where it stands: the message, then the file, the line and its text.
void refuse(Red_Job& job, const std::string& text, const std::vector<std::string>& lines, size_t k) {
  fail(job, text + "\n" + job.file_name.trimmed() + ", line " + std::to_string(k + 1) + ": " +
                adjustl_trim(lines[k]));
}

// The file's lines as the reader looks at them: without line ends, each cut to the format's length. A carriage return
// left inside a line counts as a blank: it would be taken for the line end once the line is written back.
std::vector<std::string> file_lines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, std::min(end - start, Line_Length + 1));
    if (!line.empty() && line.back() == '\r' && end - start <= Line_Length + 1) line.pop_back();
    if (line.size() > Line_Length) line.resize(Line_Length);
    std::replace(line.begin(), line.end(), '\r', ' ');
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The twin-law block from line k on (the line after TWIN); k ends past its TWIN_end. False after an error box.
bool read_twin_block(Red_Job& job, const std::vector<std::string>& lines, size_t& k) {
  job.domain_count = 0;
  bool told_surplus = false;
  for (; k < lines.size(); ++k) {
    const std::string line = vx::rt::adjustl(lines[k]);
    if (trim(line).empty() || line[0] == '!' || line[0] == '#') {
      job.kept_in_twin.push_back(lines[k]);
      continue;
    }
    const std::string item = line.substr(0, std::min<size_t>(8, line.size()));
    if (item == "TWIN_end") {
      keep_comment(job, item, line);
      ++k;
      break;
    }
    const std::string rest = from_column(line, 9);
    const std::string value = cut_at_bang(rest);
    auto fail = [&](const std::string& text) { refuse(job, text, lines, k); };
    if (item == "TWIN_typ" || item == "TWIN_trf" || item == "TWIN_ubm" || item == "TWIN_mac" || item == "TWIN_spg")
      keep_comment(job, item, line);
    if (item == "TWIN_nam") {
      job.twin_name = adjustl_trim(rest);
    } else if (item == "TWIN_typ") {
      int type = 0;
      if (!read_integer(value, type)) {
        fail("Error reading the TWIN law file, item: TWIN_typ");
        return false;
      }
      if (type < 1 || type > 3) {
        fail("Illegal TWIN_typ: It should be 1,2 or 3!");
        return false;
      }
      job.twin_type = type;
    } else if (item == "TWIN_trf") {
      if (!read_reals(value, job.twin_transformation)) {
        fail("Error reading the TWIN law file, item: TWIN_trf");
        return false;
      }
      job.twin_transformation_given = true;
    } else if (item == "TWIN_mat") {
      Row_Matrix m{};
      if (!read_reals(value, m)) {
        fail("Error reading the TWIN law file, item: TWIN_mat");
        return false;
      }
      if (job.domain_count < Max_Domains) {
        job.domains(++job.domain_count) = m;
        keep_comment(job, "TWIN_mat " + std::to_string(job.domain_count), line);
      } else if (!told_surplus) {
        tell(job, Box::Info, "Only 24 domain matrices are kept; the others were ignored");
        told_surplus = true;
      }
    } else if (item == "TWIN_ubm") {
      if (!read_reals(value, job.ub_matrix)) {
        fail("Error reading the TWIN law file, item: TWIN_ubm");
        return false;
      }
      job.ub_given = true;
    } else if (item == "TWIN_mac") {
      job.diffractometer = adjustl_trim(value);
    } else if (item == "TWIN_spg") {
      job.twin_space_group = adjustl_trim(value);
      job.twin_space_group_given = !trim(job.twin_space_group.view()).empty();
    } else {
      // No item the writer writes: the line stays in the block as it was.
      job.kept_in_twin.push_back(lines[k]);
    }
  }
  job.twin = true;
  return true;
}

// One keyword line; false after an error box, which ends the reading. `written` tells whether the writer writes
// the line's keyword itself; any other line is kept as it was.
bool read_keyword_line(Red_Job& job, const std::string& line, const std::vector<std::string>& lines, size_t& k,
                       bool& written) {
  written = true;
  const std::string key = vx::rt::upper(vx::rt::fit(line, 5));
  const std::string col6 = from_column(line, 6);
  auto bad = [&](const char* keyword) {
    refuse(job, std::string("Error reading the ").append(keyword).append(" value!"), lines, k);
    return false;
  };
  // The keyword the writer gives the line, under which its comment is kept.
  static const std::map<std::string, std::string> written_as = {
      {"INPFI", "INPFIL"}, {"OUTFI", "OUTFIL"}, {"CELL ", "CELL"},  {"SPGR ", "SPGR"},   {"WAVE ", "WAVE"},
      {"HKL_T", "HKL_T"},  {"TRANS", "TRANSF"}, {"NFRDL", "NFRDL"}, {"SCALE", "SCALE"},  {"POWDE", "POWDER"},
      {"EPSIL", "EPSIL"},  {"KVEC ", "KVEC"},   {"DOMAI", "DOMAIN"}, {"TWIN ", "TWIN"}};
  if (const auto w = written_as.find(key); w != written_as.end()) keep_comment(job, w->second, line);
  if (key == "TITLE") {
    job.title = adjustl_trim(col6);
  } else if (key == "INPFI") {
    job.input_file = adjustl_trim(cut_at_bang(after_first_blank(line)));
  } else if (key == "OUTFI") {
    job.output_name = adjustl_trim(cut_at_bang(after_first_blank(line)));
  } else if (key == "CELL ") {
    vx::rt::FVec<float, 6> c{};
    if (!read_reals(col6, c)) return bad("CELL");
    std::array<std::string, 6> written;
    for (int i = 1; i <= 6; ++i) written[static_cast<std::size_t>(i - 1)] = Cell_Input::List_Item(col6, i);
    if (const std::string fault = Cell_Input::Cell_Fault(c, written); !fault.empty()) {
      refuse(job, "Error reading the CELL value: " + fault, lines, k);
      return false;
    }
    for (int i = 1; i <= 3; ++i) {
      job.cell_lengths(i) = c(i);
      job.cell_angles(i) = c(i + 3);
    }
    job.cell_given = true;
  } else if (key == "SPGR ") {
    job.space_group = adjustl_trim(cut_at_bang(col6));
  } else if (key == "WAVE ") {
    float w = 0.0f;
    if (!read_real(col6, w) || !(w > 0.0f)) return bad("WAVE");
    job.wavelength = w;
    job.wavelength_given = true;
  } else if (key == "HKL_T") {
    int kind = 0;
    if (!read_integer(col6, kind) || kind < 0 || kind > 9) return bad("HKL_T");
    job.hkl_type = kind;
  } else if (key == "TRANS") {
    if (!read_reals(after_first_blank(line), job.transformation)) return bad("TRANSF");
    job.transformation_given = true;
  } else if (key == "NFRDL") {
    job.friedel = false;
  } else if (key == "SCALE") {
    float f = 0.0f;
    if (!read_real(from_column(line, 7), f) || !(f > 0.0f)) return bad("SCALE");
    job.scale = f;
    job.scale_given = true;
  } else if (key == "POWDE") {
    job.powder = true;
  } else if (key == "EPSIL") {
    if (!read_real(from_column(line, 7), job.epsilon)) return bad("EPSIL");
    job.epsilon_given = true;
  } else if (key == "KVEC ") {
    if (!read_reals(col6, job.kvec)) {
      refuse(job, "Error reading the propagation vector!", lines, k);
      return false;
    }
    job.kvec_given = true;
  } else if (key == "DOMAI") {
    job.average_domains = true;
  } else if (key == "WARN ") {
    // Read and never used: a value that cannot be read changes nothing.
    float w = 0.0f;
    if (read_real(col6, w)) job.warning = w;
    written = false;
  } else if (key == "TWIN ") {
    ++k;
    const bool ok = read_twin_block(job, lines, k);
    --k;  // the caller's loop steps past the block's last line
    return ok;
  } else {
    written = false;
  }
  return true;
}

std::string rows_text(const Row_Matrix& m) { return vx::rt::trim(kept_text("(9f12.4)", m)); }

// Whether a written line holds numbers only after its keyword (not a name, a group or a title).
bool numbers_line(std::string_view head) {
  const std::string h = trim(head);
  return h == "CELL" || h == "WAVE" || h == "HKL_T" || h == "TRANSF" || h == "SCALE" || h == "EPSIL" || h == "KVEC" ||
         h == "TWIN_typ" || h == "TWIN_trf" || h == "TWIN_mat" || h == "TWIN_ubm";
}
std::string closed_up(const std::string& line) {
  std::string out;
  for (const char ch : line)
    if (ch != ' ' || out.empty() || out.back() != ' ') out.push_back(ch);
  return out;
}


}  // namespace

bool given_number(double) { return true; }

bool cell_in_domain(const vx::rt::FVec<float, 6>& cell) {
  return Cell_Input::Cell_Fault(cell).empty();
}

std::string scale_text(float scale) {
  const std::string general = vx::rt::sformat_fitted("(g12.4)", scale);
  float back = 0.0f;
  if (vx::rt::read_list_from(general, back).ok() && back == scale) return general;
  return kept_text("(f12.4)", scale);
}

std::string written_output_name(const Red_Job& job) {
  const std::string own = job.output_name.trimmed();
  return own.empty() ? job.code.trimmed() : own;
}

const std::vector<std::string>& hkl_type_texts() {
  static const std::vector<std::string> texts = {
      "h, k, l, F^2, sigma(F^2) (Shelx Format, HKL_T=0)",
      "h, k, l, Int, Sigma (Free Format, HKL_T=1)",
      "Numor, h, k, l, Int, Sigma, Gamma, Nu, Phi (C5 - Q71,Two lines/reflection, HKL_T=2)",
      "h, k, l, Int, Sigma, Code, 2Theta, Omega, Chi, Phi (Vardex,HKL_T=3)",
      "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (KRAV8 - hkl Integers, HKL_T=4)",
      "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (KRAV8 - hkl reals, HKL_T=5)",
      "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (KRAV8 - 9R8, HKL_T=6)",
      "h, k, l, F^2, Sigma(F^2), Code,  Lambda, 2Theta, Absorpt, Tbar (SXD-ISIS, HKL_T=7)",
      "Flipping Ratios - X6 (HKL_T=8)",
      "Numor,h,k,l,F2,SF2,Gamma,Omega,Chi,Phi (Datap, HKL_T=9)",
  };
  return texts;
}

void reset_red_job(Red_Job& job) { job = Red_Job{}; }

std::string code_of(std::string_view file_name) {
  const std::string name = vx::rt::trim(vx::rt::adjustl(file_name));
  return name.substr(0, name.find('.'));
}

void read_red_file(Red_Job& job) {
  job.messages.clear();
  job.kept_before.clear();
  job.kept_after.clear();
  job.kept_in_twin.clear();
  job.comments.clear();
  job.status = 0;
  const std::string name = job.file_name.trimmed();
  std::error_code ec;
  if (name.empty() || !fs::exists(name, ec)) {
    fail(job, "Cannot Found the Input Hkltrim File!");
    return;
  }
  // A folder, a device or a pipe is no job file: reading one could wait for ever.
  std::ifstream in;
  if (fs::is_regular_file(name, ec)) in.open(name, std::ios::binary);
  if (!in.is_open()) {
    fail(job, "Open procedure was impossible for the Input Hkltrim File!");
    return;
  }
  const std::uintmax_t bytes = fs::file_size(name, ec);
  if (ec || bytes > Max_File_Bytes) {
    fail(job, "The Input Hkltrim File " + name + " holds " + std::to_string(bytes) + " bytes, more than the " +
                  std::to_string(Max_File_Bytes) + " a job file may hold!");
    return;
  }
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    fail(job, "Open procedure was impossible for the Input Hkltrim File!");
    return;
  }
  const std::vector<std::string> lines = file_lines(content);
  bool written_seen = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string line = vx::rt::adjustl(lines[k]);
    bool written = false;
    if (!trim(line).empty() && line[0] != '!' && !read_keyword_line(job, line, lines, k, written)) return;
    if (written) written_seen = true;
    else (written_seen ? job.kept_after : job.kept_before).push_back(lines[k]);
  }
}

std::vector<std::string> red_file_lines(const Red_Job& job) {
  std::vector<std::string> out;
  auto put = [&out, &job](std::string_view head, std::string_view value, const std::string& key = "") {
    std::string line = trim(std::string(head).append(value));
    const auto c = job.comments.find(key.empty() ? trim(head) : key);
    if (c != job.comments.end()) {
      // A comment that would take the line past what the reader takes has the numbers' fields closed up to one
      // blank between them: they read back the same, and the comment stays whole on its line.
      if (line.size() + c->second.size() > Line_Length && numbers_line(head)) line = closed_up(line);
      line.append(c->second);
    }
    out.push_back(std::move(line));
  };
  out.insert(out.end(), job.kept_before.begin(), job.kept_before.end());
  put("TITLE ", job.title.trimmed());
  put("INPFIL ", job.input_file.trimmed());
  put("OUTFIL ", written_output_name(job));
  if (job.cell_given) put("CELL ", kept_text("(3f12.6,3f12.4)", job.cell_lengths, job.cell_angles));
  if (!job.space_group.trimmed().empty()) put("SPGR ", job.space_group.trimmed());
  if (job.wavelength_given) put("WAVE ", kept_text("(f12.5)", job.wavelength));
  put("HKL_T ", vx::rt::sformat_fitted("(i4)", job.hkl_type));
  if (job.transformation_given) put("TRANSF ", rows_text(job.transformation));
  if (!job.friedel) put("NFRDL ", "");
  if (job.scale_given) put("SCALE ", scale_text(job.scale));
  if (job.powder) put("POWDER ", "");
  if (job.epsilon_given) put("EPSIL ", kept_text("(f12.4)", job.epsilon));
  if (job.kvec_given) put("KVEC ", kept_text("(3f12.4)", job.kvec));
  if (job.average_domains) put("DOMAIN ", "");
  out.insert(out.end(), job.kept_after.begin(), job.kept_after.end());
  if (job.twin) {
    put("TWIN ", "");
    out.insert(out.end(), job.kept_in_twin.begin(), job.kept_in_twin.end());
    put("TWIN_nam ", job.twin_name.trimmed());
    // A twin block read without its type is written without it: a type 0 would not read back.
    if (job.twin_type != 0) put("TWIN_typ ", vx::rt::sformat_fitted("(i4)", job.twin_type));
    if (job.twin_transformation_given) put("TWIN_trf ", rows_text(job.twin_transformation));
    for (int d = 1; d <= std::min(job.domain_count, Max_Domains); ++d)
      put("TWIN_mat ", rows_text(job.domains(d)), "TWIN_mat " + std::to_string(d));
    if (job.ub_given) put("TWIN_ubm ", rows_text(job.ub_matrix));
    put("TWIN_mac ", job.diffractometer.trimmed());
    if (job.twin_space_group_given) put("TWIN_spg ", job.twin_space_group.trimmed());
    put("TWIN_end ", "");
  }
  return out;
}

void write_red_file(Red_Job& job) {
  job.messages.clear();
  job.status = 0;
  const std::string name = job.file_name.trimmed();
  const std::vector<std::string> lines = red_file_lines(job);
  // The reader, and the engine, take 132 characters of a line: a longer one would not read back as it was saved.
  for (const std::string& line : lines) {
    if (line.size() > Line_Length) {
      fail(job, "The item " + line.substr(0, line.find(' ')) + " of the Input Hkltrim File is longer than the " +
                    std::to_string(Line_Length) + " characters a line may hold!");
      return;
    }
  }
  if (name.empty() || !Staged_Output::Write_Lines(name, lines).ok()) {
    fail(job, "Save procedure was impossible for the Input Hkltrim File!");
    return;
  }
  // The engine names its result files after the OUTFIL just written: the views look for those.
  job.output_name = written_output_name(job);
}

}  // namespace Red_File
