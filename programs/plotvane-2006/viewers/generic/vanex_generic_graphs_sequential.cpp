// The reader of the engine's sequential-results files (.seq) and the plot selection of dialog 175.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"
#include "viewers/generic/vanex_generic_graphs_internal.hpp"

namespace vanex_generic_graphs {

namespace K = vx::kit;
namespace T = ORVL_Text_Tools;
using FK = vx::kit::Field_Kind;
using vx::rt::FVec;
using vx::rt::Text;

namespace {

// The writable store. The read puts the file's lines here, the dialog the kind and texts, and
// fill_store the curves, which it can build again from the kept lines and ticks without reading
// the file.
Generic_Graph_Record& S() { return Generic_Access::Store(); }
Sequential_Selection_Record& Q() { return Generic_Access::Selection(); }

// The one way a failed read ends: the message is shown, the store emptied so that no earlier
// curves stand for the new file, and status set to 1.
void fail(std::string_view message, int& status) {
  ORVL_GUI_Messages::Show_Error_Message(message);
  Empty_Generic_Store();
  status = 1;
}

// One number after the keyword within first..last; count is how many the rest held (0: no line holds it).
int keyword_number(int first, int last, std::string_view keyword, int& count) {
  count = 0;
  std::string rest;
  // A missing keyword and a keyword with the value 0 both return 0; callers tell them apart by
  // count, which is 0 only when no number was found.
  if (T::detail::find_keyword(S().file_lines, first, last, keyword, ' ', false, rest) == 0) return 0;
  FVec<float, 8> v{};
  FVec<int, 8> iv{};
  T::GETNUM(rest, v, iv, count);
  return count >= 1 ? iv(1) : 0;
}

// The words of a value line, at most four. The engine writes a parameter's number and name without a blank between
// them ("    11Cell_A_ph1_pat1"): a line of three words whose first is digits and then a name counts as both.
int line_words(int line, FVec<Text<50>, 4>& w) {
  for (int i = 1; i <= 4; ++i) w(i) = "";
  if (line < 1 || line > S().file_lines.size()) return 0;
  FVec<Text<50>, 4> got{};
  int n = 0;
  T::Split_Words(S().file_lines(line).view(), got, n);
  T::reset_err_text();
  // More than four words count as 5 at most, so a caller that asks for exactly four refuses the
  // line, though its first four words are still handed over.
  n = std::min(n, 5);
  if (n == 3) {
    const std::string first = got(1).trimmed();
    size_t d = 0;
    while (d < first.size() && first[d] >= '0' && first[d] <= '9') ++d;
    // Both parts must be there: "11Cell_A_ph1_pat1 5.43 0.002" becomes 11, Cell_A_ph1_pat1, 5.43
    // and 0.002, while a first word of digits alone leaves the line at three words.
    if (d > 0 && d < first.size()) {
      w(1) = first.substr(0, d);
      w(2) = first.substr(d);
      w(3) = got(2);
      w(4) = got(3);
      return 4;
    }
  }
  for (int i = 1; i <= std::min(n, 4); ++i) w(i) = got(i);
  return n;
}

// A word as a real; a word that is not a number gives 0.
float real_of(const Text<50>& word) {
  const std::string t = word.trimmed();
  if (t.empty()) return 0.0f;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole word has to be a number, so "5.43x" gives 0, not 5.43. The limit of 3.0e38 keeps the
  // value within what a float can hold.
  if (end == nullptr || *end != '\0' || !std::isfinite(v) || std::abs(v) > 3.0e38) return 0.0f;
  return static_cast<float>(v);
}

// The line of quantity q in block b, and the words of its value and standard deviation (0: none).
void quantity_place(int q, int b, int& line, int& value_word, int& sigma_word) {
  const int first = Q().block_first(b);
  if (q == 1) {
    line = first + 4, value_word = 3, sigma_word = 0;
  } else if (q == 2) {
    line = first + 5, value_word = 2, sigma_word = 0;
  } else if (q <= 5) {
    line = first + 6 + (q - 3), value_word = 3, sigma_word = 4;
  } else {
    line = first + 5 + 3 * Q().n_phases + (q - 5), value_word = 3, sigma_word = 4;
  }
}

void quantity_value(int q, int b, float& value, float& sigma) {
  int line = 0, vw = 0, sw = 0;
  quantity_place(q, b, line, vw, sw);
  // Both results start at 0, which is what remains for a line outside the block and, for sigma,
  // for a quantity without a deviation.
  value = sigma = 0.0f;
  // Never a line beyond the block: the read checked the layout, a kept selection may outlive its lines.
  if (line > Q().block_last(b)) return;
  FVec<Text<50>, 4> w{};
  line_words(line, w);
  value = real_of(w(vw));
  if (sw > 0) sigma = real_of(w(sw));
}

// The first seven characters after leading blanks, in lower case, so that "  NEW_REFINEMENT"
// compares equal to "new_ref".
std::string lower7(const File_Line& line) {
  return T::Lower_Case_Copy(vx::rt::adjustl(line.view()).substr(0, 7));
}

// The lines the layout of block 1 asks for, from its first line.
int layout_length() { return 5 + 3 * Q().n_phases + Q().n_parameters; }

// Any state other than 0 becomes 1, so the result can be compared directly with the kept ticks.
int ticked(int grid, int column, int row) {
  int state = 0;
  K::WGridGetCheckBox(grid, column, row, state);
  return state != 0 ? 1 : 0;
}

void register_dialog() {
  // The kit needs the dialog's description once per run; later calls return at once.
  static bool done = false;
  if (done) return;
  done = true;
  K::WDialogRegister(Dialog_Sequential, [](K::Dialog_Spec& d) {
    d.caption = "Generic Graphics Plots";
    d.add(1641, FK::Group, "Plot Type");
    d.add(Radio_PolyLine, FK::Radio, "PolyLine");
    // Tying the buttons to PolyLine makes them one group, whose position is read as 1 PolyLine, 2
    // Histogram, 3 Polar.
    d.add(Radio_Histogram, FK::Radio, "Histogram").radio_group = Radio_PolyLine;
    d.add(Radio_Polar, FK::Radio, "Polar").radio_group = Radio_PolyLine;
    d.add(Field_Title, FK::Text, "Title:");
    d.add(Field_X_Label, FK::Text, "X axis:");
    d.add(Field_Y_Label, FK::Text, "Y axis:");
    d.add(1642, FK::Group, "X Axis Plot");
    K::Field_Spec& gx = d.add(Grid_X_Axis, FK::Grid);
    gx.rows = 4;
    gx.columns = {{FK::CheckBox, "", ""}, {FK::Text, "Quantity", "", 24}};
    d.add(1643, FK::Group, "Y Axis Plot");
    K::Field_Spec& gy = d.add(Grid_Y_Axis, FK::Grid);
    gy.rows = 4;
    // The other functions address these columns by number: 1 the tick, 2 the name, 3 error bar, 4
    // marker, 5 legend. A new column in between would shift them all.
    gy.columns = {{FK::CheckBox, "", ""},
                  {FK::Text, "Quantity", "", 24},
                  {FK::CheckBox, "E", ""},
                  {FK::CheckBox, "M", ""},
                  {FK::CheckBox, "L", ""}};
    d.add(1644, FK::Label, "E=Error bar;  M= Marker;   L=Legend");
    d.add(K::IDOK, FK::PushButton, "OK").answer = 1;
    d.add(K::IDCANCEL, FK::PushButton, "Cancel").answer = 0;
    d.default_button = K::IDOK;
  });
}

// Columns E and M of the y grid follow the plot type: only a line graph draws error bars and markers.
void error_marker_columns(bool on) {
  // Stops at the last named row, so that the disabled filler rows below are not switched on.
  for (int r = 1; r <= Q().n_names; ++r) {
    K::WGridStateCell(Grid_Y_Axis, 3, r, on ? K::CellEnabled : K::CellDisabled);
    K::WGridStateCell(Grid_Y_Axis, 4, r, on ? K::CellEnabled : K::CellDisabled);
  }
}

void fill_dialog() {
  auto& q = Q();
  auto& s = S();
  K::WDialogPutString(Field_Title, s.graph_title.trimmed());
  // A blank label is not written, which leaves the field as the dialog was loaded.
  if (vx::rt::len_trim(s.x_label.view()) > 0) K::WDialogPutString(Field_X_Label, s.x_label.trimmed());
  if (vx::rt::len_trim(s.y_label.view()) > 0) K::WDialogPutString(Field_Y_Label, s.y_label.trimmed());
  // With fewer than four names the grid keeps four rows, the surplus ones disabled.
  const int rows = std::max(q.n_names, 4);
  K::WGridRows(Grid_X_Axis, rows);
  K::WGridRows(Grid_Y_Axis, rows);
  for (int r = 1; r <= rows; ++r) {
    if (r <= q.n_names) {
      K::WGridPutCellString(Grid_X_Axis, 2, r, q.parameter_names(r).trimmed());
      K::WGridPutCellString(Grid_Y_Axis, 2, r, q.parameter_names(r).trimmed());
      K::WGridStateCell(Grid_X_Axis, 2, r, K::CellReadOnly);
      K::WGridStateCell(Grid_Y_Axis, 2, r, K::CellReadOnly);
    } else {
      K::WGridStateCell(Grid_X_Axis, 1, r, K::CellDisabled);
      K::WGridStateCell(Grid_X_Axis, 2, r, K::CellDisabled);
      for (int c = 1; c <= 5; ++c) K::WGridStateCell(Grid_Y_Axis, c, r, K::CellDisabled);
    }
  }
  const bool lines = s.plot_kind.trimmed() == "polyl";
  if (!lines) error_marker_columns(false);
  for (int r = 1; r <= q.n_names; ++r) {
    K::WGridPutCellCheckBox(Grid_X_Axis, 1, r, q.x_ticks(r));
    K::WGridPutCellCheckBox(Grid_Y_Axis, 1, r, q.y_ticks(r));
    K::WGridPutCellCheckBox(Grid_Y_Axis, 5, r, q.key_ticks(r));
    if (lines) {
      K::WGridPutCellCheckBox(Grid_Y_Axis, 4, r, q.marker_ticks(r));
      K::WGridPutCellCheckBox(Grid_Y_Axis, 3, r, q.error_ticks(r));
    }
  }
}

// At most one x quantity: the row the user changed keeps its new state, every other is unticked.
void x_grid_changed() {
  auto& q = Q();
  int changed = 0, state = 0;
  // The changed row is the first whose box differs from the kept tick, so x_ticks must mirror the
  // grid between calls.
  for (int r = 1; r <= q.n_names && changed == 0; ++r) {
    const int t = ticked(Grid_X_Axis, 1, r);
    if (t != q.x_ticks(r)) changed = r, state = t;
  }
  if (changed == 0) return;
  // All ticks are cleared before the changed row gets its state. With row 1 ticked, ticking row 3
  // leaves 3 alone; unticking row 1 leaves none, which OK then refuses.
  q.x_ticks.fill(0);
  q.x_ticks(changed) = state;
  // Writing the boxes back makes grid and ticks equal again, so the next comparison finds just the
  // user's next change.
  for (int r = 1; r <= q.n_names; ++r) K::WGridPutCellCheckBox(Grid_X_Axis, 1, r, q.x_ticks(r));
}

void y_grid_changed() {
  auto& q = Q();
  int changed = 0, count = 0;
  for (int r = 1; r <= q.n_names; ++r) {
    const int t = ticked(Grid_Y_Axis, 1, r);
    if (t != q.y_ticks(r) && changed == 0) changed = r;
    q.y_ticks(r) = t;
    count += t;
  }
  // The tick that brings the count to 41 is taken back; the 40 before it stay.
  if (count > Max_Curves && changed > 0) {
    ORVL_GUI_Messages::Show_Info_Message(Msg_Maximum_Curves);
    q.y_ticks(changed) = 0;
  }
  for (int r = 1; r <= q.n_names; ++r) K::WGridPutCellCheckBox(Grid_Y_Axis, 1, r, q.y_ticks(r));
}

// Runs the dialog until OK with an x quantity (true) or Cancel (false).
bool run_dialog() {
  register_dialog();
  // Clears any earlier error, so that the test after the load speaks of the load alone.
  K::WInfoError();
  if (Generic_Window() > 0) {
    K::WDialogLoad(Dialog_Sequential, Generic_Window());
  } else {
    K::WDialogLoad(Dialog_Sequential);
  }
  if (K::WInfoError() != K::ErrNone) return false;
  fill_dialog();
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  // Change messages are switched on after the dialog is filled, and off again before it is
  // unloaded, whichever way the loop ends.
  K::WMessageEnable(K::FieldChanged, 1);
  bool accepted = false;
  for (;;) {
    int kind = 0;
    K::Win_Message m;
    K::WMessagePeek(kind, m);
    if (kind == 0) {
      if (Dialog_Idle()) {
        Dialog_Idle()();
        continue;
      }
      K::WMessage(kind, m);
    }
    // Messages for other windows are taken from the queue and dropped while the dialog is open.
    if (!m.dialog || m.win != Dialog_Sequential) continue;
    K::WDialogSelect(Dialog_Sequential);
    // The close box counts as Cancel. The x and y ticks have followed the grids by then, but the
    // plot kind, the texts and the other ticks are taken over on OK alone.
    if (kind == K::CloseRequest || (kind == K::PushButton && m.value1 == K::IDCANCEL)) break;
    if (kind == K::PushButton && m.value1 == K::IDOK) {
      bool any_x = false;
      // Asks the grid itself, not the kept ticks. Without an x quantity the dialog stays open; a
      // missing y quantity is accepted and gives a plot with no curves.
      for (int r = 1; r <= Q().n_names; ++r) any_x = any_x || ticked(Grid_X_Axis, 1, r) == 1;
      if (!any_x) {
        ORVL_GUI_Messages::Show_Error_Message(Msg_No_X_Quantity);
        continue;
      }
      accepted = true;
      break;
    }
    if (kind != K::FieldChanged) continue;
    if (m.value1 == Grid_X_Axis) {
      x_grid_changed();
    } else if (m.value1 == Grid_Y_Axis) {
      y_grid_changed();
    } else if (m.value1 == Radio_PolyLine || m.value1 == Radio_Histogram || m.value1 == Radio_Polar) {
      int position = 1;
      K::WDialogGetRadioButton(Radio_PolyLine, position);
      error_marker_columns(position == 1);
    }
  }
  // The fields must be read before the dialog is unloaded below.
  if (accepted) {
    auto& q = Q();
    auto& s = S();
    int position = 1;
    K::WDialogGetRadioButton(Radio_PolyLine, position);
    s.plot_kind = position == 2 ? "histo" : position == 3 ? "polar" : "polyl";
    K::WDialogGetString(Field_Title, vx::rt::TextRef(s.graph_title));
    K::WDialogGetString(Field_X_Label, vx::rt::TextRef(s.x_label));
    K::WDialogGetString(Field_Y_Label, vx::rt::TextRef(s.y_label));
    const bool lines = s.plot_kind.trimmed() == "polyl";
    for (int r = 1; r <= q.n_names; ++r) {
      q.x_ticks(r) = ticked(Grid_X_Axis, 1, r);
      q.key_ticks(r) = ticked(Grid_Y_Axis, 5, r);
      // For a histogram or polar plot the marker and error ticks keep their earlier values, ready
      // for the next line plot.
      if (lines) {
        q.marker_ticks(r) = ticked(Grid_Y_Axis, 4, r);
        q.error_ticks(r) = ticked(Grid_Y_Axis, 3, r);
      }
      q.y_ticks(r) = ticked(Grid_Y_Axis, 1, r);
    }
  }
  K::WMessageEnable(K::FieldChanged, 0);
  K::WDialogUnload(Dialog_Sequential);
  return accepted;
}

// The store's curves from the kept selection: x the first ticked x quantity, one curve per y tick (at most 40).
void fill_store() {
  auto& q = Q();
  auto& s = S();
  int xq = 0;
  for (int r = 1; r <= q.n_names && xq == 0; ++r)
    if (q.x_ticks(r) == 1) xq = r;
  int n = 0;
  for (int r = 1; r <= q.n_names; ++r) n += q.y_ticks(r) == 1 ? 1 : 0;
  n = std::min(n, Max_Curves);
  s.n_curves = n;
  // Each block gives one point to every curve, so all counts equal the number of blocks.
  s.n_points.fill(q.n_blocks);
  // Released first, so that the new arrays have exactly one row per block and one column per
  // curve.
  s.x_values.deallocate();
  s.y_values.deallocate();
  s.z_values.deallocate();
  s.x_values.allocate(q.n_blocks, n);
  s.y_values.allocate(q.n_blocks, n);
  s.z_values.allocate(q.n_blocks, n);
  for (int b = 1; b <= q.n_blocks && n >= 1; ++b) {
    float v = 0.0f, sd = 0.0f;
    quantity_value(xq, b, v, sd);
    // The x quantity is common to all curves, so its value is looked up once per block and copied
    // into each column.
    for (int c = 1; c <= n; ++c) s.x_values(b, c) = v;
  }
  // All 40 flags are cleared, since the drawings test the whole array and would act on one left by
  // a larger earlier selection.
  s.show_key.fill(false);
  s.markers.fill(false);
  s.error_bars.fill(false);
  s.scatter.fill(false);
  int c = 0;
  for (int j = 1; j <= q.n_names && c < n; ++j) {
    if (q.y_ticks(j) != 1) continue;
    // Curves are numbered in the order of the ticked rows: ticks on rows 3 and 7 become curves 1
    // and 2.
    ++c;
    s.show_key(c) = q.key_ticks(j) == 1;
    s.markers(c) = q.marker_ticks(j) == 1;
    s.error_bars(c) = q.error_ticks(j) == 1;
    // Names hold up to 50 characters, key texts 40; the rest is cut off.
    s.key_text(c) = q.parameter_names(j).view().substr(0, 40);
    for (int b = 1; b <= q.n_blocks; ++b) {
      float v = 0.0f, sd = 0.0f;
      quantity_value(j, b, v, sd);
      s.y_values(b, c) = v;
      s.z_values(b, c) = sd;
    }
  }
}

// Steps 2 to 8: the lines, the blocks, the names and the empty ticks; the message of a failure, or none.
std::string read_selection(std::string_view path) {
  auto& q = Q();
  auto& s = S();
  int n = 0;
  T::Count_File_Lines(path, n);
  if (n < 1) return Msg_No_Lines;
  s.file_lines.deallocate();
  s.file_lines.allocate(n);
  T::Read_File_Lines(path, n, s.file_lines);
  T::reset_err_text();
  // Starts from an empty selection, so that no name, tick or block of the previous file survives.
  q = Sequential_Selection_Record{};
  for (int i = 1; i <= n; ++i)
    if (lower7(s.file_lines(i)) == "new_ref") ++q.n_blocks;
  if (q.n_blocks == 0) return Msg_No_Blocks;
  q.block_first.allocate(q.n_blocks);
  q.block_last.allocate(q.n_blocks);
  int b = 0;
  for (int i = 1; i <= n; ++i) {
    if (lower7(s.file_lines(i)) != "new_ref") continue;
    ++b;
    q.block_first(b) = i;
    // A block ends on the line before the next one starts: starts at 1, 41 and 81 in a file of 120
    // lines give 1 to 40, 41 to 80 and 81 to 120.
    if (b > 1) q.block_last(b - 1) = i - 1;
  }
  q.block_last(q.n_blocks) = n;
  const int f1 = q.block_first(1), l1 = q.block_last(1);
  // A title already in the store is kept; only a blank one is taken from the first block.
  if (vx::rt::len_trim(s.graph_title.view()) == 0) {
    int first = f1;
    T::Find_Keyword_Text(s.file_lines, first, l1, "NEW_REFINEMENT", vx::rt::TextRef(s.graph_title));
  }
  int count = 0;
  q.n_parameters = keyword_number(f1, l1, "NUMPAR", count);
  if (count != 1 || q.n_parameters < 0) return Msg_Parameters_Number;
  // The pattern count has to be present as a single number, but its value is not used.
  keyword_number(f1, l1, "N_PATT", count);
  if (count != 1) return Msg_Patterns_Number;
  q.n_phases = keyword_number(f1, l1, "NPHASE", count);
  if (count != 1 || q.n_phases < 0) return Msg_Phases_Number;

  // Room for the two fixed names, the three of the first phase and one for each parameter.
  q.parameter_names.allocate(q.n_parameters + 5);
  q.parameter_names(1) = "Temperature";
  q.parameter_names(2) = "Global Chi**2";
  q.n_names = 2;
  std::string rest;
  int h = T::detail::find_keyword(s.file_lines, f1, l1, "GLOBAL_CHI_2", ' ', false, rest);
  if (h == 0) h = f1;
  // Every line the names and the values are taken from lies inside its block, in every block.
  if (std::max(h + 3 * q.n_phases + q.n_parameters, h + 3) > l1 || f1 + std::max(8, layout_length()) > l1)
    return std::string(Msg_Short_Block).append(std::to_string(1));
  FVec<Text<50>, 4> w{};
  for (int k = 1; k <= 3; ++k) {
    if (line_words(h + k, w) != 4) return Msg_Phase_Parameters;
    std::string name = w(2).trimmed();
    const size_t colon = name.find(':');
    // The name ends before its colon: "Name:1" is kept as "Name".
    if (colon != std::string::npos) name.resize(colon);
    q.parameter_names(++q.n_names) = name;
  }
  for (int k = 1; k <= q.n_parameters; ++k) {
    // The parameters follow three lines for every phase, so with two phases the first one is seven
    // lines below h.
    if (line_words(h + 3 * q.n_phases + k, w) != 4) return Msg_Plot_Parameters;
    q.parameter_names(++q.n_names) = w(2).trimmed();
  }
  for (int bb = 2; bb <= q.n_blocks; ++bb) {
    const int f = q.block_first(bb), l = q.block_last(bb);
    int c1 = 0, c2 = 0;
    const int np = keyword_number(f, l, "NUMPAR", c1);
    const int nph = keyword_number(f, l, "NPHASE", c2);
    // Names and line offsets come from block 1 and serve all blocks, so each must have the same
    // counts and be long enough. With two phases and four parameters the last value is on the
    // block's first line plus 15; the 8 covers the third phase line.
    if (c1 != 1 || c2 != 1 || np != q.n_parameters || nph != q.n_phases || f + std::max(8, layout_length()) > l)
      return std::string(Msg_Short_Block).append(std::to_string(bb));
  }
  q.x_ticks.allocate(q.n_names);
  q.y_ticks.allocate(q.n_names);
  q.error_ticks.allocate(q.n_names);
  q.marker_ticks.allocate(q.n_names);
  q.key_ticks.allocate(q.n_names);
  // Temperature is the x quantity offered first.
  q.x_ticks(1) = 1;
  // An empty message tells the caller that the selection is complete.
  return {};
}

}  // namespace

// Afterwards the selection has no names, so a call that asks for the kept one returns status 1
// without opening the dialog.
void Release_Sequential_Selection() {
  Generic_Access::Selection() = Sequential_Selection_Record{};
  Generic_Access::Store().file_lines.deallocate();
}

void Read_Sequential_Results_File(std::string_view path, bool read_anew, int& status) {
  status = 0;
  if (read_anew) {
    const std::string message = read_selection(path);
    if (!message.empty()) {
      // A failed read may already have set some names; clearing them keeps a later reopening from
      // running the dialog on half a selection.
      Generic_Access::Selection() = Sequential_Selection_Record{};
      return fail(message, status);
    }
  }
  if (Q().n_names < 1) {
    status = 1;
    return;
  }
  // Cancel shows no message and does not empty the store, and the selection stays for another try.
  if (!run_dialog()) {
    status = 1;
    return;
  }
  // Reads the values from the kept file lines, which therefore have to stay until the selection is
  // released.
  fill_store();
}

}  // namespace vanex_generic_graphs
