#include "vanex_efficiency.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Staged_Output.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/io.hpp"
#include "vanex_dialogs.hpp"
#include "vanex_window_calls.hpp"

namespace vanex_efficiency {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
using P::Diffraction_Pattern;
using vx::rt::trim;

namespace {

constexpr char CR = '\r';

constexpr auto load_dialog = vanex_dialogs::Load_Dialog<Register_Efficiency_Dialogs>;

int points_of(const Diffraction_Pattern& p) { return std::clamp(p.npts, 0, std::min(p.x.size(), p.y.size())); }

// The values of a free-format file, line by line: blanks and commas separate them, a record may go on over lines.
class Value_Reader {
 public:
  explicit Value_Reader(std::ifstream& in) : in_(in) {}
  // The next value, false at the end of the file.
  bool next(std::string& value) {
    for (;;) {
      while (pos_ < line_.size() && is_separator(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) break;
      if (!std::getline(in_, line_)) return false;
      pos_ = 0;
    }
    const size_t start = pos_;
    while (pos_ < line_.size() && !is_separator(line_[pos_])) ++pos_;
    value = line_.substr(start, pos_ - start);
    return true;
  }
  // What is left of the present line is not read.
  void end_record() { pos_ = line_.size(); }

 private:
  static bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }
  std::ifstream& in_;
  std::string line_;
  size_t pos_ = 0;
};

bool integer_value(const std::string& s, int& v) {
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  errno = 0;
  const long long x = std::strtoll(s.c_str(), nullptr, 10);
  if (errno != 0 || x < -2147483647LL - 1 || x > 2147483647LL) return false;
  v = static_cast<int>(x);
  return true;
}

bool real_value(std::string s, float& v) {
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  const char* b = s.c_str();
  char* end = nullptr;
  const float x = std::strtof(b, &end);
  if (end == b || *end != '\0') return false;
  v = x;
  return true;
}

}  // namespace

std::string Efficiency_Record(int index, float shift, float efficiency) {
  return vx::rt::sformat("(i5,2f14.5)", index, shift, efficiency);
}

bool Read_Efficiency_File(std::string_view path, int n, vx::rt::Vec<float>& shift, vx::rt::Vec<float>& eff) {
  std::error_code ec;
  // A device or a pipe is no efficiency file, and reading one may never end.
  if (!std::filesystem::is_regular_file(std::filesystem::path(std::string(path)), ec)) return false;
  std::ifstream in{std::string(path)};
  if (!in) return false;
  n = std::min({n, shift.size(), eff.size()});
  Value_Reader values(in);
  for (int r = 1; r <= n; ++r) {
    std::string a, b, c;
    int k = 0;
    float s = 0.0f, e = 0.0f;
    if (!values.next(a) || !integer_value(a, k)) break;
    if (!values.next(b) || !real_value(b, s)) break;
    if (!values.next(c) || !real_value(c, e)) break;
    values.end_record();
    if (k < 1 || k > n) continue;
    shift(k) = s;
    eff(k) = e;
  }
  return true;
}

void Apply_Efficiency_Correction(int& status, vx::rt::Text<500>& msg) {
  int n = 0;
  for (int j = 1; j <= P::Store().nperfiles; ++j) n = std::max(n, points_of(P::Pattern(j)));
  if (P::Store().nperfiles > 0 && n == 0) {
    status = -1;
    msg = "ERROR zero points in profiles!";
    return;
  }
  vx::rt::Vec<float> shift(n), eff(n);
  for (int i = 1; i <= n; ++i) eff(i) = 1.0f;
  vx::rt::Text<256> name{};
  K::WSelectFile(Efficiency_Filter, 0, vx::rt::TextRef(name), "Select Eff files to open");
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) return;
  if (!Read_Efficiency_File(name.trimmed(), n, shift, eff)) {
    status = -1;
    msg = "ERROR opening the file " + name.trimmed();
    return;
  }
  for (int i = 1; i <= n; ++i)
    if (!(eff(i) >= 1.0e-4f)) eff(i) = 1.0f;
  for (int j = 1; j <= P::Store().nperfiles; ++j) {
    Diffraction_Pattern& p = P::Pattern(j);
    const int np = points_of(p);
    for (int i = 1; i <= np; ++i) {
      p.x(i) = p.x(i) + shift(i);
      p.y(i) = p.y(i) / eff(i);
    }
  }
}

bool Save_Shift_Totals(int n) {
  n = std::clamp(n, 0, W::Max_Profiles);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const float m = W::State().ymult_total(i);
    // A position whose multipliers came to 0 is saved as efficiency 0.0, which the reader takes as neutral.
    lines.push_back(Efficiency_Record(i, W::State().xshift_total(i), m == 0.0f ? 0.0f : 1.0f / m));
  }
  return Staged_Output::Write_Lines(Saved_File, lines).ok();
}

namespace {

// A real field read back; false (value kept) when it holds no number.
bool read_real(int field, float& v) {
  K::WInfoError();
  K::WDialogGetReal(field, v);
  return K::WInfoError() == K::ErrNone;
}

bool read_cell(int column, int row, float& v) {
  K::WInfoError();
  K::WGridGetCellReal(Grid_Multiply, column, row, v);
  return K::WInfoError() == K::ErrNone;
}

// Multipliers that bring each profile's maximum to v; a profile whose maximum gives no finite multiplier keeps its
// row, and the names of all such profiles come in one box.
void normalize_rows(int n) {
  float v = 0.0f;
  if (!read_real(Field_Maximum, v)) return;
  std::string skipped;
  for (int i = 1; i <= n; ++i) {
    const float ymax = P::Pattern(i).ymax;
    const float m = v / ymax;
    if (ymax == 0.0f || !std::isfinite(m)) {
      skipped.append(1, CR).append(trim(P::Info(i).file_name.view()));
      continue;
    }
    K::WGridPutCellReal(Grid_Multiply, 4, i, m);
  }
  if (!skipped.empty())
    ORVL_GUI_Messages::Show_Error_Message("The maximum of these profiles is zero: their multipliers are kept" +
                                          skipped);
}

void apply_row(int i) {
  float s = 0.0f, m = 1.0f;
  // A cell that holds no number changes nothing of its kind.
  if (!read_cell(3, i, s)) s = 0.0f;
  if (!read_cell(4, i, m)) m = 1.0f;
  Diffraction_Pattern& p = P::Pattern(i);
  for (int k = 1; k <= p.x.size(); ++k) p.x(k) = p.x(k) + s;
  for (int k = 1; k <= p.y.size(); ++k) p.y(k) = p.y(k) * m;
  for (int k = 1; k <= p.sigma.size(); ++k) p.sigma(k) = p.sigma(k) * m * m;
  p.ymin = p.ymin * m;
  p.ymax = p.ymax * m;
  if (i <= W::Max_Profiles) {
    W::State().xshift_total(i) = W::State().xshift_total(i) + s;
    W::State().ymult_total(i) = W::State().ymult_total(i) * m;
  }
}

}  // namespace

void Multiply_Shift_Profiles(int& status, vx::rt::Text<500>& msg) {
  const int n = P::Store().nperfiles;
  status = -1;
  msg = "Cancelled";
  if (!load_dialog(Dialog_Multiply)) return;
  K::WGridRows(Grid_Multiply, n);
  for (int i = 1; i <= n; ++i) {
    K::WGridPutCellString(Grid_Multiply, 1, i, trim(P::Info(i).file_name.view()));
    K::WGridPutCellCheckBox(Grid_Multiply, 2, i, 0);
    K::WGridPutCellReal(Grid_Multiply, 3, i, 0.0f);
    K::WGridPutCellReal(Grid_Multiply, 4, i, 1.0f);
  }
  K::WDialogPutReal(Field_Shift, 0.0f, "(F10.4)");
  K::WDialogPutReal(Field_Multiplier, 1.0f, "(F10.4)");
  K::WDialogPutReal(Field_Maximum, 0.0f, "(F10.4)");
  K::WDialogShow(-1, -1, 0, K::DialogModeless);
  status = 0;
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessage(itype, m);
    if (!m.dialog) {
      if (itype == K::Expose && m.win == 0) vanex_window_calls::Plot_Current_Mode();
      continue;
    }
    if (m.win != Dialog_Multiply) continue;
    if (itype == K::CloseRequest) {
      msg = "Cancelled";
      break;
    }
    if (itype != K::PushButton) continue;
    K::WDialogSelect(Dialog_Multiply);
    const int b = m.value1;
    if (b == Button_Select_All || b == Button_Deselect_All) {
      for (int i = 1; i <= n; ++i) K::WGridPutCellCheckBox(Grid_Multiply, 2, i, b == Button_Select_All ? 1 : 0);
    } else if (b == Button_Set_Shift || b == Button_Set_Multiplier) {
      float v = 0.0f;
      if (read_real(b == Button_Set_Shift ? Field_Shift : Field_Multiplier, v))
        for (int i = 1; i <= n; ++i) K::WGridPutCellReal(Grid_Multiply, b == Button_Set_Shift ? 3 : 4, i, v);
    } else if (b == Button_Normalize) {
      normalize_rows(n);
    } else if (b == Button_Apply) {
      status = 0;
      std::vector<int> ticked;
      for (int i = 1; i <= n; ++i) {
        int state = 0;
        K::WGridGetCheckBox(Grid_Multiply, 2, i, state);
        if (state != 0) ticked.push_back(i);
      }
      if (ticked.empty()) {
        msg = "ERROR: No profile selected to multiply";
        break;
      }
      for (int i : ticked) apply_row(i);
      vanex_window_calls::Plot_Current_Mode();
    } else if (b == Button_Save) {
      if (!Save_Shift_Totals(n)) ORVL_GUI_Messages::Show_Error_Message(Unable_To_Write);
    } else if (b == Button_Close) {
      msg = "Cancelled";
      break;
    }
  }
  status = -1;
  K::WDialogUnload(Dialog_Multiply);
}

void Register_Efficiency_Dialogs() {
  using FK = K::Field_Kind;
  K::WDialogRegister(Dialog_Multiply, [](K::Dialog_Spec& d) {
    d.caption = "Multiply Y / Shift X";
    d.default_button = Button_Apply;
    d.add(Text_Multiply_Heading, FK::Label, "Multiply-Y / Shift-X patterns by user given values");
    K::Field_Spec& g = d.add(Grid_Multiply, FK::Grid);
    g.rows = 999;
    g.columns = {{FK::Text, "File name", ""}, {FK::CheckBox, "Use", ""}, {FK::Real, "X-Shift", ""},
                 {FK::Real, "Y-Multiplier", ""}};
    d.add(Button_Select_All, FK::PushButton, "Selec. All");
    d.add(Button_Deselect_All, FK::PushButton, "Deselec. All");
    d.add(Field_Shift, FK::Real, "0.0000", "(F10.4)");
    d.add(Button_Set_Shift, FK::PushButton, "Set X-Shift");
    d.add(Field_Multiplier, FK::Real, "1.0000", "(F10.4)");
    d.add(Button_Set_Multiplier, FK::PushButton, "Set Y-Multiplier");
    d.add(Field_Maximum, FK::Real, "0.0000", "(F10.4)");
    d.add(Button_Normalize, FK::PushButton, "Set Y-Multipliers to normalize maxima to the given value");
    d.add(Button_Apply, FK::PushButton, "Apply");
    d.add(Button_Save, FK::PushButton, "Save Shifts/Mult");
    d.add(Button_Close, FK::PushButton, "Close");
  });
}

}  // namespace vanex_efficiency
