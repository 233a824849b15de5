// Dialogs by number built from the programs' registered builders: their fields, the reads and writes by field
// number, the field states and the three ways of showing them.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"
#include "rt/io.hpp"

namespace vx::kit {
namespace detail {

// A dialog's close box and Escape ask the program, as the main window's close box does.
class Dialog_Widget : public QDialog {
 public:
  // The number is the dialog's key in S().dialogs. The widget holds this number and no pointer to
  // its Dialog record, which WDialogUnload erases while the widget still waits for deleteLater.
  explicit Dialog_Widget(int id) : id(id) {}
  int id;

  // Qt sends Escape here, and closeEvent joins it. The base method is not called, so nothing is
  // hidden: the dialog stays up until the program acts on the CloseRequest or the modal loop in
  // WDialogShow takes it as the end.
  void reject() override {
    Win_Message m;
    // WDialogShowInPane gives the widget the flag Qt::Widget, which makes isWindow() false;
    // leave_pane turns it back into a window with Qt::Dialog.
    if (!isWindow()) {
      // A dialog that fills a pane is that window's face: Escape there asks to close the window, as its close box
      // does, so that a program made of one such dialog can be left by the keyboard.
      Kit_State& s = S();
      // The lookup can find nothing: between WDialogUnload and the deferred deletion the widget
      // outlives its record, and then Escape is dropped.
      const auto d = s.dialogs.find(id);
      if (d == s.dialogs.end() || d->second->pane < 0) return;
      const auto w = s.windows.find(d->second->pane);
      if (w == s.windows.end()) return;
      // The request goes to the window at the top of the pane's tree. A zero in top means that the
      // pane's window has none above it, so its own number is sent.
      m.win = w->second.top != 0 ? w->second.top : w->first;
      push(CloseRequest, m);
      return;
    }
    // Both the number and the dialog mark are needed: the modal loop takes a message as its own
    // when m.dialog is set and m.win is its number, and otherwise puts it by for later.
    m.win = id;
    m.dialog = true;
    push(CloseRequest, m);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // An ignored close event leaves the widget open in Qt. Accepting it would hide the dialog
    // before the program had been asked.
    e->ignore();
    reject();
  }
};

// An image field that is a drawing canvas: what the pointer and the layout do to it come to the queue in its
// dialog's name, as the drawing area of a window sends them in the window's.
class Canvas_Field : public QLabel {
 public:
  Canvas_Field(int dialog, int field, QWidget* parent) : QLabel(parent), dialog(dialog), field(field) {
    // Without tracking, Qt sends move events only while a button is held, and the program would
    // miss the plain movement of the pointer.
    setMouseTracking(true);
    // The picture shown never sizes the field: the layout does, and the picture follows it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // With the size policy ignoring the picture, this floor keeps the width and height sent in the
    // messages from reaching zero in a tight layout.
    setMinimumSize(1, 1);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setProperty("vx_canvas", true);
  }
  int dialog, field;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    // The layout also sizes the field before the dialog is shown. Those sizes are not sent;
    // showEvent sends an Expose with the size reached by then. On a visible field Resize goes
    // before Expose, so the program knows the new size when it draws.
    if (isVisible()) {
      push(Resize, sized());
      push(Expose, sized());
    }
  }
  // This runs at each showing, so a dialog hidden and shown again asks for its picture again even
  // when its size is unchanged.
  void showEvent(QShowEvent* e) override {
    QLabel::showEvent(e);
    push(Expose, sized());
  }
  void mousePressEvent(QMouseEvent* e) override { mouse_message(MouseButDown, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { mouse_message(MouseButUp, e); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse_message(MouseMove, e); }

 private:
  // The common part of the canvas messages: the dialog in win, the field in value2 and the present
  // size in pixels. Mouse messages start from it too, so a handler can tell which canvas the
  // pointer is on without a lookup.
  Win_Message sized() const {
    Win_Message m;
    m.win = dialog;
    m.dialog = true;
    m.value2 = field;
    m.nx = width();
    m.ny = height();
    return m;
  }
  void mouse_message(int kind, QMouseEvent* e) {
    Win_Message m = sized();
    place_pointer(m, kind, e, width(), height());
    push(kind, m);
  }
};

namespace {

// The row header of a grid sized once for its labels: the style measures only the label of the greatest advance
// (single-line labels of one font differ in nothing else), instead of a hundred sections from each end every time
// the rows or their labels change and again when the dialog shows. A multi-line label is measured the style's way.
class Grid_Header : public QHeaderView {
 public:
  // A header built by hand is not clickable, unlike the one a table makes for itself. Without
  // these two settings a click on a row label would not select the row, nor would the label of the
  // current row stand out.
  explicit Grid_Header(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    setSectionsClickable(true);
    setHighlightSections(true);
    // An invalid QSize means not measured. Signals that can alter the widest label just reset it,
    // and the measuring waits for the next sizeHint, so a thousand label changes in a row cost one
    // pass.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { hint_ = QSize(); });
  }
  void setModel(QAbstractItemModel* m) override {
    // The old model must be let go before the base call, because afterwards model() returns the
    // new one and the old one's label changes would go on clearing the hint.
    if (model()) disconnect(model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
    QHeaderView::setModel(m);
    // A changed label leaves the number of rows as it was, so sectionCountChanged does not tell of
    // it and this signal is needed as well.
    if (m) connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { hint_ = QSize(); });
    hint_ = QSize();
  }
  QSize sizeHint() const override {
    // The layout asks for the hint again and again; while nothing has reset it, the answer costs
    // no measuring.
    if (hint_.isValid()) return hint_;
    const QAbstractItemModel* m = model();
    const int n = count();
    if (m == nullptr || n == 0) return hint_ = QHeaderView::sizeHint();
    const QFontMetrics fm(font());
    // Starting at -1 lets a row with an empty label, whose advance is 0, still be chosen. With the
    // labels "1", "10" and "9" the loop ends with widest at 1, and only that section is then
    // measured by the style.
    int widest = -1, widest_advance = -1;
    for (int i = 0; i < n; ++i) {
      if (isSectionHidden(i)) continue;
      const QString text = m->headerData(i, Qt::Vertical, Qt::DisplayRole).toString();
      // The advance of a text with line breaks says nothing of its height or of its longest line,
      // so one such label hands the whole question back to Qt.
      if (text.contains(QLatin1Char('\n'))) return hint_ = QHeaderView::sizeHint();
      const int advance = fm.horizontalAdvance(text);
      if (advance > widest_advance) {
        widest_advance = advance;
        widest = i;
      }
    }
    // If the rows are all hidden, widest is still -1 and there is no section to measure.
    hint_ = widest < 0 ? QHeaderView::sizeHint() : sectionSizeFromContents(widest);
    return hint_;
  }

 protected:
  void changeEvent(QEvent* e) override {
    // The hint is dropped before the base handles the change, so that a layout it sets off
    // measures with the new font or style and not with the old size.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) hint_ = QSize();
    QHeaderView::changeEvent(e);
  }

 private:
  // Mutable because sizeHint is const and fills it on first use. It is invalid until then and
  // after each change that may alter the widest label.
  mutable QSize hint_;
};

// A grid whose columns have widths of their own asks the row layout for the room they take, so that they show whole.
class Grid_Field : public QTableWidget {
 public:
  Grid_Field(int rows, int columns, QWidget* parent)
      : QTableWidget(rows, columns, parent), shown_rows(std::max(rows, 1)) {
    // The table hands its model to the new header and takes it over as its own; the labels set
    // later through setVerticalHeaderItem reach it through that model.
    setVerticalHeader(new Grid_Header(this));
  }
  // Set by size_grid_columns once a column has a width of its own. While it is false the grid
  // keeps Qt's usual width.
  bool sized = false;
  // A grid asks for the height of the rows its resource names, whole, under its titles: not Qt's fixed height,
  // which shows one row and a half of a taller grid and leaves room below it.
  int shown_rows = 1;
  // Adds up the parts the viewport needs around it. The vertical scroll bar is counted even while
  // it is not shown, so that its appearance does not cover the last column. Height by example:
  // titles of 25 pixels, 4 rows of 30 and a frame of 1 give 25 + 120 + 2 = 147.
  QSize sizeHint() const override {
    QSize s = QTableWidget::sizeHint();
    if (sized) {
      s.setWidth(verticalHeader()->sizeHint().width() + horizontalHeader()->length() + 2 * frameWidth() +
                 verticalScrollBar()->sizeHint().width());
    }
    const int titles = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    // The height follows the rows named when the field was built. WGridRows leaves shown_rows
    // alone, so a list that grows scrolls within the same height and does not stretch the dialog.
    s.setHeight(titles + shown_rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth());
    return s;
  }
  // With the wished height as the minimum a crowded layout cannot squeeze the rows; the width may
  // still shrink, the columns then being scrolled.
  QSize minimumSizeHint() const override { return {QTableWidget::minimumSizeHint().width(), sizeHint().height()}; }
};

// Sets the widths the columns ask for in the grid's present font: measured on digits, the widest characters of a
// number's text, so that a row of that many characters stays whole on one line.
void size_grid_columns(QTableWidget* g, const Field_Spec& sp) {
  // Called once when the field is built and, in a dialog laid out by its resource, again after the
  // field has its font, since the widths are measured in the font of the moment.
  for (int c = 0; c < static_cast<int>(sp.columns.size()); ++c) {
    const int chars = sp.columns[static_cast<size_t>(c)].width;
    // A column without a width keeps the header's default, and if no column has one the grid does
    // not ask for a width of its own.
    if (chars <= 0) continue;
    g->setWordWrap(false);
    // The two average characters added are room for the cell's margins. For a width of 8, digits
    // of 7 pixels and an average of 6, the column gets 8 x 7 + 2 x 6 = 68 pixels.
    g->horizontalHeader()->resizeSection(c, g->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) +
                                                2 * g->fontMetrics().averageCharWidth());
    // Grid_Field declares no Q_OBJECT, so qobject_cast cannot be used for it; the dynamic cast
    // can.
    if (auto* grid = dynamic_cast<Grid_Field*>(g)) grid->sized = true;
  }
  // Qt layouts keep the hints they were given; this tells them to ask the grid again.
  g->updateGeometry();
}

// The length is passed on because a string_view need not end in a zero byte. The bytes are read as
// UTF-8.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The field that a widget belongs to, found through the properties set when it was built.
std::pair<Dialog*, Field*> owner_of(QWidget* w) {
  // The climb is needed because the focus often rests on an inner widget, such as the line edit
  // inside a spin box, which carries no properties. The first ancestor with both properties is the
  // field.
  for (; w != nullptr; w = w->parentWidget()) {
    const QVariant d = w->property("vx_dialog");
    const QVariant f = w->property("vx_field");
    if (d.isValid() && f.isValid()) {
      auto it = S().dialogs.find(d.toInt());
      // The properties hold numbers that can outlive their dialog, so both are looked up afresh,
      // and a miss gives two nulls rather than a pointer to a record that is gone.
      if (it == S().dialogs.end()) return {nullptr, nullptr};
      auto ft = it->second->fields.find(f.toInt());
      if (ft == it->second->fields.end()) return {nullptr, nullptr};
      return {it->second.get(), &ft->second};
    }
  }
  return {nullptr, nullptr};
}

// For the fields that report at the moment of the change. Both values name the same field, as the
// focus has not moved; in the message sent by watch_focus the second value is the field entered.
void changed_now(int dialog, int field) {
  Win_Message m;
  m.win = dialog;
  m.dialog = true;
  m.value1 = field;
  m.value2 = field;
  push(FieldChanged, m);
}

// Text fields do not report at each key: their edits mark the field dirty, and one watcher for the
// whole application sends a single FieldChanged when the focus leaves. Each WDialogLoad calls
// this, and the guard keeps a second watcher from doubling the messages.
void watch_focus() {
  Kit_State& s = S();
  if (s.focus_watch) return;
  // As a child of the application the watcher goes when the application goes, and its connection
  // with it.
  s.focus_watch = new QObject(qApp);
  QObject::connect(qApp, &QApplication::focusChanged, s.focus_watch, [](QWidget* old, QWidget* now) {
    auto [d, f] = owner_of(old);
    // A field that was entered and left without typing is not dirty, so tabbing through a dialog
    // sends nothing.
    if (!d || !f || !f->dirty) return;
    // Cleared before the message goes out, so leaving the field again without new typing does not
    // report the same edit twice.
    f->dirty = false;
    auto [d2, f2] = owner_of(now);
    Win_Message m;
    m.win = d->id;
    m.dialog = true;
    m.value1 = f->spec.id;
    // The second value is the field entered if it lies in the same dialog, else 0. Typing in field
    // 101 and tabbing to 102 sends 101 and 102; going from 101 to another dialog or another
    // program sends 101 and 0.
    m.value2 = (d2 == d && f2) ? f2->spec.id : 0;
    push(FieldChanged, m);
  });
}

int decimals_of(std::string_view format) {
  // "(F10.4)" and the like: the digits after the point.
  const size_t dot = format.find('.');
  // No point in the format, the empty format among them, means 4 places.
  if (dot == std::string_view::npos) return 4;
  int n = 0;
  for (size_t i = dot + 1; i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])); ++i) {
    n = n * 10 + (format[i] - '0');
  }
  // So "(F10.4)" gives 4, "(F10.)" gives 0 and "(F20.12)" is held to 10.
  return std::min(n, 10);
}

// With a format, the formatter pads to the field width, so the text is moved left and trimmed for
// a line edit. The value is narrowed first when it came as a single, so that the formatter works
// at the precision the caller had.
QString real_text(double v, std::string_view format, bool single) {
  if (!format.empty()) {
    const std::string s = single ? vx::rt::sformat(format, static_cast<float>(v)) : vx::rt::sformat(format, v);
    return QString::fromStdString(vx::rt::trim(vx::rt::adjustl(s)));
  }
  // Seven digits are what a single holds. The single 0.1 widened to double is 0.100000001490...,
  // and 7 digits show it as 0.1 again, where 15 would show the noise.
  return QString::number(v, 'g', single ? 7 : 15);
}

// On failure v keeps its value, which the callers rely on to leave the program's variable alone.
// The whole text must be a number: "12abc" is refused, and so is an empty field.
bool parse_real(const QString& text, double& v) {
  std::string s = text.trimmed().toStdString();
  if (s.empty()) return false;
  // strtod knows only e as the exponent letter, so "1.5D3" is made into "1.5e3" and read as 1500.
  for (char& c : s) {
    if (c == 'd' || c == 'D') c = 'e';  // Fortran's double exponent
  }
  // strtod sets errno on a range error but does not clear it on success; an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const double x = std::strtod(s.c_str(), &end);
  // Three separate refusals: text left over after the number, a value out of the range of a double
  // such as 1e999, and the words inf and nan, which strtod reads as numbers.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(x)) return false;
  v = x;
  return true;
}

// Asked before a double is narrowed: in C++ a conversion to float of a value outside its range is
// undefined, so it has to be caught beforehand.
bool fits_single(double v) { return std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()); }

// As strict as parse_real, with v left alone on failure. "12.5" is refused since reading stops at
// the point, and "3000000000" because from_chars reports that it does not fit an int.
bool parse_int(const QString& text, int& v) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return false;
  const char* b = s.c_str();
  // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
  if (*b == '+') ++b;
  int x = 0;
  auto [p, ec] = std::from_chars(b, s.c_str() + s.size(), x);
  if (ec != std::errc() || p != s.c_str() + s.size()) return false;
  v = x;
  return true;
}

// Makes the widget for one field and connects it to the queue. The dialog's own widget must exist
// already, and the fields come in the order of the resource, which the radio groups depend on.
// Position, label and font are left to the two layouts that call this.
QWidget* build_field(Dialog& d, Field& f, QWidget* parent) {
  const Field_Spec& sp = f.spec;
  // The connections below capture these two numbers and not the references, since a signal can
  // arrive when the dialog's record is gone.
  const int did = d.id, fid = sp.id;
  QWidget* w = nullptr;
  switch (sp.kind) {
    case Field_Kind::Label:
      w = new QLabel(q(sp.caption), parent);
      break;
    case Field_Kind::Text:
    case Field_Kind::Integer:
    case Field_Kind::Real: {
      auto* e = new QLineEdit(parent);
      // textEdited comes from the user's typing and not from setText, so values put by the program
      // do not mark the field dirty.
      QObject::connect(e, &QLineEdit::textEdited, [did, fid]() {
        if (Field* x = S().dialogs.count(did) ? &S().dialogs[did]->fields[fid] : nullptr) x->dirty = true;
      });
      w = e;
      break;
    }
    case Field_Kind::CheckBox: {
      auto* c = new QCheckBox(q(sp.caption), parent);
      // clicked follows a user's act and not setChecked, so a put by the program sends no message.
      QObject::connect(c, &QCheckBox::clicked, [did, fid]() { changed_now(did, fid); });
      w = c;
      break;
    }
    case Field_Kind::Radio: {
      auto* r = new QRadioButton(q(sp.caption), parent);
      // A radio button leads a group of its own unless it names another field that is already
      // there. The count is asked first because the index operator would add an empty field under
      // a number not met yet.
      Field* head = &f;
      if (sp.radio_group != 0 && sp.radio_group != fid && d.fields.count(sp.radio_group)) {
        head = &d.fields[sp.radio_group];
      }
      // The group is made by whichever member needs it first and is a child of the dialog's
      // widget, so it is deleted along with it.
      if (!head->group) head->group = new QButtonGroup(d.widget);
      f.group = head->group;
      // Positions count from 1 in the order of building: the third button finds 2 in the group and
      // becomes 3. The position is also the button's number in the group, which
      // WDialogGetRadioButton reads back.
      f.position = static_cast<int>(f.group->buttons().size()) + 1;
      f.group->addButton(r, f.position);
      // The first button starts chosen, so a group has an answer even if the program puts none.
      if (f.position == 1) r->setChecked(true);
      QObject::connect(r, &QRadioButton::clicked, [did, fid]() { changed_now(did, fid); });
      w = r;
      break;
    }
    case Field_Kind::Menu: {
      auto* c = new QComboBox(parent);
      // activated tells of a choice made by the user, including the same entry chosen again, and
      // not of setCurrentIndex.
      QObject::connect(c, QOverload<int>::of(&QComboBox::activated), [did, fid](int) { changed_now(did, fid); });
      w = c;
      break;
    }
    case Field_Kind::IntSpinner: {
      auto* s = new QSpinBox(parent);
      // A range counts as given only if min is less than max. Two equal limits, such as 0 and 0,
      // mean none, and the spinner gets wide limits in place of Qt's 0 to 99. The other ranged
      // kinds use the same test.
      s->setRange(sp.min < sp.max ? static_cast<int>(sp.min) : -1000000000,
                  sp.min < sp.max ? static_cast<int>(sp.max) : 1000000000);
      // A step below 1 is cut to 0 by the conversion, and the arrows would then do nothing.
      s->setSingleStep(std::max(1, static_cast<int>(sp.step)));
      // valueChanged also follows setValue, so the put and range calls block the signals around
      // it. Connecting after setRange keeps the building itself from sending a message.
      QObject::connect(s, QOverload<int>::of(&QSpinBox::valueChanged), [did, fid](int) { changed_now(did, fid); });
      w = s;
      break;
    }
    case Field_Kind::RealSpinner: {
      auto* s = new QDoubleSpinBox(parent);
      // The places come first because Qt rounds the limits to them: with its own 2 places a
      // minimum of 0.001 would become 0.
      s->setDecimals(decimals_of(sp.format));
      s->setRange(sp.min < sp.max ? sp.min : -1.0e30, sp.min < sp.max ? sp.max : 1.0e30);
      s->setSingleStep(sp.step);
      QObject::connect(s, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
                       [did, fid](double) { changed_now(did, fid); });
      w = s;
      break;
    }
    case Field_Kind::Trackbar: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      s->setRange(sp.min < sp.max ? static_cast<int>(sp.min) : 0, sp.min < sp.max ? static_cast<int>(sp.max) : 100);
      // sliderMoved comes while the user drags the handle and not from setValue.
      QObject::connect(s, &QSlider::sliderMoved, [did, fid](int) { changed_now(did, fid); });
      w = s;
      break;
    }
    case Field_Kind::ProgressBar: {
      auto* p = new QProgressBar(parent);
      p->setRange(sp.min < sp.max ? static_cast<int>(sp.min) : 0, sp.min < sp.max ? static_cast<int>(sp.max) : 100);
      // A new progress bar holds a value below its minimum and shows no text; this makes it start
      // as nothing done.
      p->setValue(p->minimum());
      w = p;
      break;
    }
    case Field_Kind::Tab: {
      auto* t = new QTabWidget(parent);
      for (const Tab_Page& pg : sp.pages) {
        auto* page = new QWidget(t);
        // Pages are found by this number and not by their index in the tab widget. The row layout,
        // the resource layout and the tab calls all read it.
        page->setProperty("vx_page", pg.id);
        new QFormLayout(page);
        t->addTab(page, q(pg.caption));
      }
      w = t;
      break;
    }
    case Field_Kind::TreeView: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      w = t;
      break;
    }
    case Field_Kind::Image:
      // Both kinds are labels, so field_label and WDialogPutImage can treat them alike; only the
      // canvas sends pointer and size messages.
      w = sp.canvas ? new Canvas_Field(did, fid, parent) : new QLabel(parent);
      break;
    case Field_Kind::Colour: {
      auto* c = new QLabel(parent);
      c->setMinimumSize(40, 20);
      // A label paints no background by itself; without this the colour put into its palette would
      // not show.
      c->setAutoFillBackground(true);
      w = c;
      break;
    }
    case Field_Kind::MultiText: {
      auto* e = new QPlainTextEdit(parent);
      // The user cannot type here, though the program can put text. With the fixed pitch and no
      // wrapping, the columns of a listing stay under one another.
      e->setReadOnly(true);
      e->setFont(family_font(FontMono));
      e->setLineWrapMode(QPlainTextEdit::NoWrap);
      w = e;
      break;
    }
    case Field_Kind::Grid: {
      auto* g = new Grid_Field(sp.rows, static_cast<int>(sp.columns.size()), parent);
      QStringList titles;
      for (const Grid_Column& c : sp.columns) titles << q(c.title);
      g->setHorizontalHeaderLabels(titles);
      size_grid_columns(g, sp);
      // cellChanged follows changes by the program as well as by the user, which is why the calls
      // that put into cells hold a signal blocker.
      QObject::connect(g, &QTableWidget::cellChanged, [did, fid](int, int) { changed_now(did, fid); });
      w = g;
      break;
    }
    case Field_Kind::PushButton: {
      auto* b = new QPushButton(q(sp.caption), parent);
      // Qt makes the push buttons of a dialog answer Enter by default. With that off, Enter goes
      // to the button named as the default, which the layouts set.
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, [did, fid]() {
        Win_Message m;
        m.win = did;
        m.dialog = true;
        m.value1 = fid;
        push(PushButton, m);
      });
      w = b;
      break;
    }
    case Field_Kind::Group:
      w = new QGroupBox(q(sp.caption), parent);
      break;
  }
  // These two properties are how owner_of gets from a widget back to its field; a widget without
  // them would never report an edit through the focus watcher.
  w->setProperty("vx_dialog", did);
  w->setProperty("vx_field", fid);
  return w;
}

// The grid's cells are made on demand so that a put on a fresh row needs no preparation.
QTableWidgetItem* cell(QTableWidget* g, int column, int row) {
  // Rows and columns count from 1 in the kit and from 0 in Qt, and Qt takes the row first: column
  // 2, row 3 is item(2, 1).
  QTableWidgetItem* it = g->item(row - 1, column - 1);
  if (!it) {
    it = new QTableWidgetItem();
    // The table owns the item from here on and deletes it when its row goes or the grid is
    // cleared.
    g->setItem(row - 1, column - 1, it);
  }
  return it;
}

// Gives both the field record and its table. The table is set before the cell is checked, so a
// caller must go by the returned pointer and not by g.
Field* grid_cell_field(int id, int column, int row, QTableWidget*& g) {
  Field* f = field(id, {Field_Kind::Grid});
  if (!f) return nullptr;
  g = static_cast<QTableWidget*>(f->widget);
  if (column < 1 || column > g->columnCount() || row < 1 || row > g->rowCount()) {
    fail(ErrBadValue, "No cell " + std::to_string(column) + "," + std::to_string(row) + " in grid " +
                          std::to_string(id));
    return nullptr;
  }
  return f;
}

}  // namespace

// Most calls name no dialog and work on the selected one, so this is where they learn that it is
// missing. The failure is reported here, and the callers just return on null.
Dialog* current_dialog() {
  Kit_State& s = S();
  auto it = s.dialogs.find(s.current_dialog);
  if (it == s.dialogs.end()) {
    fail(ErrNoDialog, "No dialog is loaded as " + std::to_string(s.current_dialog));
    return nullptr;
  }
  return it->second.get();
}

// An empty list of kinds accepts a field of whatever kind. Otherwise the check is what makes the
// static casts in the callers valid, so a kind added to a caller's list must have a widget of the
// class the caller casts to.
Field* field(int id, std::initializer_list<Field_Kind> kinds) {
  Dialog* d = current_dialog();
  if (!d) return nullptr;
  auto it = d->fields.find(id);
  if (it == d->fields.end()) {
    fail(ErrNoDialog, "No field " + std::to_string(id) + " in dialog " + std::to_string(d->id));
    return nullptr;
  }
  if (kinds.size() != 0 && std::find(kinds.begin(), kinds.end(), it->second.spec.kind) == kinds.end()) {
    fail(ErrBadValue, "Field " + std::to_string(id) + " of dialog " + std::to_string(d->id) + " is not of that kind");
    return nullptr;
  }
  return &it->second;
}

// Unlike field(), this takes the dialog's number and does not depend on the selected dialog, so
// drawing into a picture does not disturb which dialog the program is working on.
QLabel* field_label(int dialog, int id) {
  auto d = S().dialogs.find(dialog);
  if (d == S().dialogs.end()) {
    fail(ErrNoDialog, "No dialog " + std::to_string(dialog) + " to draw in");
    return nullptr;
  }
  auto it = d->second->fields.find(id);
  if (it == d->second->fields.end() || it->second.spec.kind != Field_Kind::Image) {
    fail(ErrNoDialog, "No image field " + std::to_string(id) + " in dialog " + std::to_string(dialog) + " to draw in");
    return nullptr;
  }
  return static_cast<QLabel*>(it->second.widget);
}

// Undoes WDialogShowInPane: takes the dialog out of the pane's layout, brings the drawing area
// back and makes the dialog a hidden window of its own. For a dialog that is in no pane it does
// nothing, so the callers need not ask.
void leave_pane(Dialog& d) {
  if (d.pane < 0) return;
  Dialog_Widget* dw = d.widget;
  dw->hide();
  // The pane's window may already be closed; the dialog is then still turned back into a window,
  // with nothing to restore in the pane.
  auto it = S().windows.find(d.pane);
  if (it != S().windows.end()) {
    if (QLayout* lay = it->second.holder ? it->second.holder->layout() : nullptr) lay->removeWidget(dw);
    if (QWidget* area = area_of(it->second)) area->show();
  }
  // A window of its own again, above its owner when it has one.
  QWidget* parent = nullptr;
  if (d.owner >= 0) {
    auto o = S().windows.find(d.owner);
    if (o != S().windows.end()) parent = o->second.frame ? o->second.frame : o->second.holder->window();
  }
  // The flag makes it a window even though it has a parent. setParent leaves a widget hidden, so
  // whoever calls this decides whether to show it again.
  dw->setParent(parent, Qt::Dialog);
  d.pane = -1;
}

// The widgets are deleted at once, and the field widgets with them as their children. A modal loop
// still waiting in WDialogShow ends because it no longer finds its number in the map.
void close_all_dialogs() {
  Kit_State& s = S();
  for (auto& [id, d] : s.dialogs) {
    d->running = false;
    delete d->widget;
  }
  s.dialogs.clear();
  s.current_dialog = 0;
}

}  // namespace detail

using namespace detail;

namespace {

int dialog_units_x(int units) { return static_cast<int>(std::lround(units * Dialog_Unit_X)); }
int dialog_units_y(int units) { return static_cast<int>(std::lround(units * Dialog_Unit_Y)); }

// The fonts here are wider than those the resources were drawn for: a caption that would be cut at its field's width
// is set in a smaller size, down to 6 points, so that it is read whole where the resource puts it.
void fit_caption(Field& f) {
  const Field_Spec& sp = f.spec;
  // The margin is the width, in pixels, that the widget needs beside its text. A check box 60
  // pixels wide leaves 60 - 22 = 38 for the caption.
  int margin = 0;
  switch (sp.kind) {
    case Field_Kind::Label: margin = 0; break;
    case Field_Kind::PushButton: margin = 8; break;
    case Field_Kind::CheckBox:
    case Field_Kind::Radio: margin = 22; break;
    default: return;
  }
  const QString text = QString::fromStdString(sp.caption);
  QFont font = f.widget->font();
  double points = font.pointSizeF();
  // The size goes down by half points until the caption fits or 6 is reached. A font sized in
  // pixels reports -1 points here and is left as it is.
  while (points > 6.0 && QFontMetrics(font).horizontalAdvance(text) + margin > f.widget->width()) {
    points = std::max(6.0, points - 0.5);
    font.setPointSizeF(points);
  }
  // The font is set only when it was changed, so a caption that fits goes on following its
  // parent's font.
  if (points != f.widget->font().pointSizeF()) f.widget->setFont(font);
}

// The resource's layout: a fixed size, each field at its place and in its font, a tab page's fields within the page.
// Fields come in the resource's order, so a later one lies above an earlier one; group boxes lie beneath all.
void place_resource_fields(Dialog& d) {
  // Positions and sizes are turned from dialog units to pixels here, and no layout takes part, so
  // the dialog must not be resized.
  d.widget->setFixedSize(dialog_units_x(d.spec.width), dialog_units_y(d.spec.height));
  std::map<int, QWidget*> pages;
  std::vector<QWidget*> groups;
  for (const Field_Spec& sp : d.spec.fields) {
    Field& f = d.fields[sp.id];
    f.spec = sp;
    QWidget* parent = d.widget;
    // A field on a page has the page as its parent, and its position counts from the page's
    // corner. The tab field must come before the fields of its pages; a page not met yet puts the
    // field on the dialog itself.
    if (sp.page != 0 && pages.count(sp.page)) parent = pages[sp.page];
    f.widget = build_field(d, f, parent);
    f.widget->setGeometry(dialog_units_x(sp.x), dialog_units_y(sp.y), dialog_units_x(sp.width),
                          dialog_units_y(sp.height));
    // The font is settled before fit_caption, which measures the caption in the font the widget
    // has then.
    if (sp.font_points > 0 || sp.bold || sp.fixed_pitch) {
      QFont font = sp.fixed_pitch ? family_font(FontMono) : f.widget->font();
      if (sp.font_points > 0) font.setPointSize(sp.font_points);
      font.setBold(sp.bold);
      f.widget->setFont(font);
    }
    fit_caption(f);
    if (sp.centred) {
      if (auto* e = qobject_cast<QLineEdit*>(f.widget)) e->setAlignment(Qt::AlignCenter);
    }
    if (sp.kind == Field_Kind::PushButton && sp.id == d.spec.default_button)
      static_cast<QPushButton*>(f.widget)->setDefault(true);
    if (sp.kind == Field_Kind::Group) groups.push_back(f.widget);
    // The grid's width is the resource's: its last column takes what the others leave.
    if (sp.kind == Field_Kind::Grid) {
      auto* g = static_cast<QTableWidget*>(f.widget);
      // Measured again because the field may have received another font since build_field sized
      // the columns.
      size_grid_columns(g, sp);
      g->horizontalHeader()->setStretchLastSection(true);
    }
    if (sp.kind == Field_Kind::Tab) {
      auto* t = static_cast<QTabWidget*>(f.widget);
      for (int i = 0; i < t->count(); ++i) {
        QWidget* page = t->widget(i);
        // build_field gives a page a form layout for the other way of placing. Left in, it would
        // belong to a page whose fields stand at fixed places.
        delete page->layout();
        pages[page->property("vx_page").toInt()] = page;
      }
    }
  }
  // Done after the loop, when all fields exist. A group box is opaque to the mouse, and one lying
  // above the fields it surrounds would take their clicks.
  for (QWidget* g : groups) g->lower();
}

}  // namespace

// The builder is only stored, and runs afresh at each load. A second registration under the same
// number replaces the first.
void WDialogRegister(int id, Dialog_Builder builder) { S().builders[id] = std::move(builder); }

void WDialogLoad(int id) {
  // Widgets cannot be made before the application exists, so nothing is loaded if it does not
  // start.
  if (!WInitialise()) return;
  Kit_State& s = S();
  auto b = s.builders.find(id);
  if (b == s.builders.end()) {
    fail(ErrNoResource, "No dialog " + std::to_string(id) + " registered");
    return;
  }
  // Loading a loaded dialog starts it over: its entered values and waiting messages go, and its
  // fields are built anew.
  if (s.dialogs.count(id)) WDialogUnload(id);
  watch_focus();
  auto d = std::make_unique<Dialog>();
  d->id = id;
  d->spec.id = id;
  // The builder only describes the dialog; the widgets are made from the description afterwards.
  b->second(d->spec);
  d->widget = new Dialog_Widget(id);
  d->widget->setWindowTitle(QString::fromStdString(d->spec.caption));
  // A size in the description chooses the fixed layout of the resource. Without one, the fields go
  // into rows that Qt arranges.
  if (d->spec.width > 0 && d->spec.height > 0) {
    place_resource_fields(*d);
    s.dialogs[id] = std::move(d);
    s.current_dialog = id;
    return;
  }
  auto* outer = new QVBoxLayout(d->widget);
  auto* body = new QFormLayout();
  auto* buttons = new QHBoxLayout();
  outer->addLayout(body);
  std::map<int, QFormLayout*> pages;
  Dialog& dr = *d;
  for (const Field_Spec& sp : d->spec.fields) {
    Field& f = dr.fields[sp.id];
    f.spec = sp;
    QFormLayout* into = body;
    // As in the fixed layout, a tab field must come before the fields of its pages, else they land
    // in the dialog's main rows.
    if (sp.page != 0 && pages.count(sp.page)) into = pages[sp.page];
    // The dialog is the parent for the moment; a layout that takes the widget moves it to the page
    // or cell it belongs to.
    f.widget = build_field(dr, f, d->widget);
    // The kinds left out show the caption themselves; with a label beside them the text would
    // appear twice.
    const bool labelled = !sp.caption.empty() && sp.kind != Field_Kind::CheckBox && sp.kind != Field_Kind::Radio &&
                          sp.kind != Field_Kind::PushButton && sp.kind != Field_Kind::Label &&
                          sp.kind != Field_Kind::Group;
    if (sp.kind == Field_Kind::Image && sp.canvas && sp.page == 0) {
      // The canvas takes the room left; the fields after it go below it.
      outer->addWidget(f.widget, 1);
      // Later fields go into a new form, because rows added to the earlier one would appear above
      // the canvas.
      body = new QFormLayout();
      outer->addLayout(body);
    } else if (sp.kind == Field_Kind::PushButton && sp.beside_previous && into->rowCount() > 0) {
      // The row's field and the button share its field cell, the field taking the width the button leaves.
      const int row = into->rowCount() - 1;
      // For a second button beside the same field, the widget found here is the cell made for the
      // first, and it is wrapped in turn, so the buttons follow one another to the right.
      QLayoutItem* item = into->itemAt(row, QFormLayout::FieldRole);
      QWidget* previous = item ? item->widget() : nullptr;
      if (previous) {
        auto* cell = new QWidget(d->widget);
        auto* across = new QHBoxLayout(cell);
        across->setContentsMargins(0, 0, 0, 0);
        // The form refuses to put a widget into an occupied cell, so the field is taken out before
        // the shared cell goes in at the same row.
        into->removeWidget(previous);
        across->addWidget(previous, 1);
        across->addWidget(f.widget);
        into->setWidget(row, QFormLayout::FieldRole, cell);
      } else {
        into->addRow(f.widget);
      }
    } else if (sp.kind == Field_Kind::PushButton) {
      // Plain buttons gather in one row at the foot of the dialog, whatever page they name.
      buttons->addWidget(f.widget);
      if (sp.id == d->spec.default_button) static_cast<QPushButton*>(f.widget)->setDefault(true);
    } else if (labelled) {
      into->addRow(QString::fromStdString(sp.caption), f.widget);
    } else {
      into->addRow(f.widget);
    }
    if (sp.kind == Field_Kind::Tab) {
      auto* t = static_cast<QTabWidget*>(f.widget);
      // Later fields find their page's form through this map by the page's number.
      for (int i = 0; i < t->count(); ++i) {
        pages[t->widget(i)->property("vx_page").toInt()] = static_cast<QFormLayout*>(t->widget(i)->layout());
      }
    }
  }
  // Added last so that the buttons lie below the forms that a canvas starts on the way.
  outer->addLayout(buttons);
  s.dialogs[id] = std::move(d);
  s.current_dialog = id;
}

// A wrong number leaves the earlier selection in force, and the calls that follow go on working on
// that dialog.
void WDialogSelect(int id) {
  if (!S().dialogs.count(id)) {
    fail(ErrNoDialog, "No dialog " + std::to_string(id) + " is loaded");
    return;
  }
  S().current_dialog = id;
}

void WDialogShow(int x, int y, int focus, int type) {
  Dialog* d = current_dialog();
  if (!d) return;
  Kit_State& s = S();
  // An unknown type is shown as modal, so the caller waits for an answer.
  if (type != DialogModal && type != DialogModeless && type != DialogSemiModeless) type = DialogModal;
  if (d->pane >= 0) {
    // Shown in a pane, it stays there, modeless.
    WDialogShowInPane(d->pane);
    return;
  }
  Dialog_Widget* w = d->widget;
  // The size must be settled first, since centring is worked out from it.
  w->adjustSize();
  // Both coordinates must be 0 or more to count as a position; one negative value is enough to
  // have the dialog centred.
  if (x >= 0 && y >= 0) {
    w->move(x, y);
  } else if (d->owner >= 0 && s.windows.count(d->owner) != 0) {
    // Centred on the window that owns it.
    Kit_Window& o = s.windows[d->owner];
    centre_on(w, o.frame ? static_cast<QWidget*>(o.frame) : o.holder->window());
  } else if (const QWidget* own = box_parent()) {
    // Without an owner, over the program's own window, not in the middle of the screen: where several programs
    // ask at once, each one's question stands over the window it belongs to.
    centre_on(w, own);
  }
  d->type = type;
  // Qt takes a change of modality only when the window is shown, so it is set before show().
  w->setWindowModality(type == DialogModal ? Qt::ApplicationModal : Qt::NonModal);
  w->show();
  w->raise();
  w->activateWindow();
  // The count keeps a wrong number from adding an empty field, whose widget could not take the
  // focus.
  if (focus != 0 && d->fields.count(focus)) d->fields[focus].widget->setFocus();
  if (type != DialogModal) return;

  // The dialog's own loop: it takes its messages from the kit's queue; input of the windows is dropped while it
  // runs and their other messages are handed out after it.
  const int id = d->id;
  // Marks that a loop waits on this dialog; WDialogShowInPane refuses it meanwhile.
  d->running = true;
  std::vector<std::pair<int, Win_Message>> kept;
  // Cleared first, so that a dialog left by its close box or by Escape reports 0 for both.
  s.exit_button = 0;
  s.exit_common = 0;
  while (true) {
    int t = 0;
    Win_Message m;
    if (!take(t, m)) {
      // Code run from here may unload the dialog, so after this point the pointer d is not used
      // and the dialog is looked up by its number each time.
      serve(true);
      if (!s.dialogs.count(id)) break;  // unloaded meanwhile
      continue;
    }
    if (m.dialog && m.win == id) {
      if (t == PushButton) {
        s.exit_button = m.value1;
        const Field_Spec& sp = s.dialogs[id]->fields[m.value1].spec;
        // The common answer is the one the button's description names, if it names one; otherwise
        // it is 0 for IDCANCEL and 1 for another button.
        s.exit_common = sp.answer ? *sp.answer : (m.value1 == IDCANCEL ? 0 : 1);
        break;
      }
      if (t == CloseRequest) break;
      continue;  // its field changes mean nothing to a caller that waits for the end
    }
    kept.emplace_back(t, m);
  }
  if (s.dialogs.count(id)) {
    Dialog* dd = s.dialogs[id].get();
    dd->running = false;
    dd->type = 0;
    // The dialog is hidden but stays loaded and selected if nothing else was, so the caller can
    // read its fields before unloading it.
    dd->widget->hide();
  }
  // Pushed to the front from the last to the first, the messages keep their order: for A and B, B
  // goes in front and then A before it, both ahead of what arrived later.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) s.queue.push_front(*it);
}

// The dialog stays loaded with its values and can be shown again. One shown in a pane gives the
// pane back its drawing area.
void WDialogHide() {
  Dialog* d = current_dialog();
  if (!d) return;
  d->type = 0;
  leave_pane(*d);
  d->widget->hide();
}

void WDialogLoad(int id, int owner) {
  // The owner is checked before the load, so a wrong window number does not leave a dialog loaded
  // without its owner.
  Kit_Window* o = bars_window(owner);
  if (!o) return;
  WDialogLoad(id);
  auto it = S().dialogs.find(id);
  // The plain load returns nothing, so its success is read from the map and the selection. An
  // owner must not be given to a dialog that did not load.
  if (it == S().dialogs.end() || S().current_dialog != id) return;
  // Remembered for the centring in WDialogShow and for leave_pane, which returns the dialog to
  // this window.
  it->second->owner = owner;
  // A dialog with a parent window stays above it.
  it->second->widget->setParent(o->frame, Qt::Dialog);
}

void WDialogShowInPane(int pane) {
  Dialog* d = current_dialog();
  if (!d) return;
  Kit_State& s = S();
  if (!window(pane)) return;
  // The modal loop waits on the dialog as a window; in a pane it would be modeless while its
  // caller still waited.
  if (d->running) {
    fail(ErrBadValue, "Dialog " + std::to_string(d->id) + " runs modal and stays in its own window");
    return;
  }
  QVBoxLayout* lay = pane_layout(pane);
  if (!lay) return;
  // In the right pane already, the dialog is only shown again and its place in the layout is not
  // disturbed.
  if (d->pane != pane) {
    // Leaving the earlier pane first gives that pane its drawing area back.
    leave_pane(*d);
    // One dialog to a pane: one shown there before gives its place up.
    for (auto& [id, other] : s.dialogs) {
      if (other.get() != d && other->pane == pane) {
        leave_pane(*other);
        other->type = 0;
      }
    }
    Kit_Window& w = s.windows[pane];
    // Qt::Widget turns the window into a child of the pane. Dialog_Widget::reject sees this
    // through isWindow and sends Escape on to the pane's window.
    d->widget->setParent(w.holder, Qt::Widget);
    // A dialog of a fixed size keeps to the pane's top left corner, where its resource puts it.
    if (d->spec.width > 0 && d->spec.height > 0) {
      lay->addWidget(d->widget, 0, Qt::AlignLeft | Qt::AlignTop);
    } else {
      lay->addWidget(d->widget);
    }
    // The dialog takes the place of the drawing area, and leave_pane shows the area again.
    if (QWidget* area = area_of(w)) area->hide();
    d->pane = pane;
  }
  d->type = DialogModeless;
  d->widget->setWindowModality(Qt::NonModal);
  // setParent hid the widget, so it has to be shown even if it was visible before.
  d->widget->show();
}

void WDialogUnload(int id) {
  Kit_State& s = S();
  // Zero stands for the selected dialog.
  const int which = id == 0 ? s.current_dialog : id;
  auto it = s.dialogs.find(which);
  if (it == s.dialogs.end()) {
    fail(ErrNoDialog, "No dialog " + std::to_string(which) + " is loaded");
    return;
  }
  // Done while the record still exists, since it is what tells which pane needs its drawing area
  // back.
  leave_pane(*it->second);
  it->second->widget->hide();
  // Deletion waits for the event loop, because this may be called from a signal of one of the
  // dialog's own widgets, which must not vanish under its sender.
  it->second->widget->deleteLater();
  s.dialogs.erase(it);
  forget_field_pictures(which);
  // Waiting messages carry only the number, so a dialog loaded next under the same one would
  // receive them as its own.
  std::erase_if(s.queue, [which](const auto& e) { return e.second.dialog && e.second.win == which; });
  if (s.current_dialog == which) s.current_dialog = 0;
}

// The two exit values belong to the last modal dialog and hold until the next one starts; an
// unknown item gives 0.
int WInfoDialog(int item) {
  Kit_State& s = S();
  if (item == ExitButtonCommon) return s.exit_common;
  if (item == ExitButton) return s.exit_button;
  if (item == CurrentDialog) return s.current_dialog;
  return 0;
}

void WDialogPutString(int id, std::string_view text) {
  Field* f = field(id);
  if (!f) return;
  // With the signals blocked, a put by the program sends no FieldChanged. The other put calls do
  // the same, so a program that answers a change by putting a value does not set itself off again.
  QSignalBlocker quiet(f->widget);
  switch (f->spec.kind) {
    case Field_Kind::MultiText: {
      // The multi-line field holds at most 65,535 characters, as the programs' listings expect.
      QString t = q(text);
      if (t.size() > 65535) t.truncate(65535);
      static_cast<QPlainTextEdit*>(f->widget)->setPlainText(t);
      break;
    }
    case Field_Kind::Text:
    case Field_Kind::Integer:
    case Field_Kind::Real:
      static_cast<QLineEdit*>(f->widget)->setText(q(text));
      break;
    case Field_Kind::Label:
    case Field_Kind::CheckBox:
    case Field_Kind::Radio:
    case Field_Kind::PushButton:
      // The label and the buttons share this branch but not a class with setText, so each cast is
      // tried and one of them takes effect.
      if (auto* l = qobject_cast<QLabel*>(f->widget)) l->setText(q(text));
      if (auto* b = qobject_cast<QAbstractButton*>(f->widget)) b->setText(q(text));
      break;
    case Field_Kind::Group:
      static_cast<QGroupBox*>(f->widget)->setTitle(q(text));
      break;
    default:
      fail(ErrBadValue, "Field " + std::to_string(id) + " takes no text");
  }
}

// Reads what the widget shows at the moment, typed or put. Spinners, sliders, grids and trees hold
// no text in this sense, and on failure the caller's text is left alone.
void WDialogGetString(int id, vx::rt::TextRef text) {
  Field* f = field(id);
  if (!f) return;
  QString t;
  if (auto* e = qobject_cast<QLineEdit*>(f->widget)) {
    t = e->text();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(f->widget)) {
    t = p->toPlainText();
  } else if (auto* l = qobject_cast<QLabel*>(f->widget)) {
    t = l->text();
  } else if (auto* b = qobject_cast<QAbstractButton*>(f->widget)) {
    t = b->text();
  } else if (auto* c = qobject_cast<QComboBox*>(f->widget)) {
    t = c->currentText();
  } else {
    fail(ErrBadValue, "Field " + std::to_string(id) + " holds no text");
    return;
  }
  text = t.toStdString();
}

// Writes the values of the fields as one text, for the dialog named and not the selected one. A
// field is its number, a colon, its value and the character 0x1E: a ticked box 101 and an integer
// spinner 102 at 5 give "101:1" and "102:5", each so ended. Fields without a value, such as
// labels, groups and plain buttons, are left out.
std::string WDialogContents(int id) {
  const auto d = S().dialogs.find(id);
  if (d == S().dialogs.end()) {
    fail(ErrNoDialog, "No dialog is loaded as " + std::to_string(id));
    return {};
  }
  QString all;
  for (const auto& [fid, f] : d->second->fields) {
    QString v;
    QWidget* w = f.widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) v = e->text();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) v = p->toPlainText();
    else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) v = b->isChecked() ? "1" : "0";
    else if (auto* c = qobject_cast<QComboBox*>(w)) v = QString::number(c->currentIndex()) + ' ' + c->currentText();
    else if (auto* i = qobject_cast<QSpinBox*>(w)) v = QString::number(i->value());
    else if (auto* r = qobject_cast<QDoubleSpinBox*>(w)) v = r->text();
    else if (auto* t = qobject_cast<QSlider*>(w)) v = QString::number(t->value());
    else if (auto* g = qobject_cast<QTableWidget*>(w)) {
      // Rows and columns are written counting from 0 here, unlike in the grid calls. Cells never
      // made are passed over, and the character 0x1F ends each one written.
      for (int row = 0; row < g->rowCount(); ++row) {
        for (int col = 0; col < g->columnCount(); ++col) {
          const QTableWidgetItem* it = g->item(row, col);
          if (!it) continue;
          v += QString::number(row) + ',' + QString::number(col) + '=' + it->text();
          // The sign tells the tick of a check-box cell. It goes by the flag, which WGridStateCell
          // takes from a disabled or read-only cell, so such a cell is written without it.
          if ((it->flags() & Qt::ItemIsUserCheckable) != 0) v += it->checkState() == Qt::Checked ? "+" : "-";
          v += '\x1f';
        }
      }
    } else continue;
    all += QString::number(fid) + ':' + v + '\x1e';
  }
  return all.toStdString();
}

void WDialogPutInteger(int id, int value) {
  Field* f = field(id, {Field_Kind::Integer, Field_Kind::IntSpinner, Field_Kind::Text});
  if (!f) return;
  QSignalBlocker quiet(f->widget);
  if (auto* s = qobject_cast<QSpinBox*>(f->widget)) {
    // A spinner holds the value within its range; a text field takes it as it is, and its range is
    // checked when it is read.
    s->setValue(value);
  } else {
    static_cast<QLineEdit*>(f->widget)->setText(QString::number(value));
  }
}

// On failure the caller's value is left alone. A spinner cannot hold anything but an integer in
// range, so just the typed fields need the checks below.
void WDialogGetInteger(int id, int& value) {
  Field* f = field(id, {Field_Kind::Integer, Field_Kind::IntSpinner, Field_Kind::Text});
  if (!f) return;
  if (auto* s = qobject_cast<QSpinBox*>(f->widget)) {
    value = s->value();
    return;
  }
  int v = 0;
  if (!parse_int(static_cast<QLineEdit*>(f->widget)->text(), v)) {
    fail(ErrBadValue, "Field " + std::to_string(id) + " holds no integer");
    return;
  }
  const Field_Spec& sp = f->spec;
  // Limits count only if min is less than max. With 1 to 10 a typed 12 is refused, not brought
  // down to 10.
  if (sp.min < sp.max && (v < sp.min || v > sp.max)) {
    fail(ErrBadValue, "Field " + std::to_string(id) + " holds a value out of its range");
    return;
  }
  value = v;
}

namespace {

void put_real(int id, double value, std::string_view format, bool single) {
  Field* f = field(id, {Field_Kind::Real, Field_Kind::RealSpinner, Field_Kind::Text});
  if (!f) return;
  QSignalBlocker quiet(f->widget);
  if (auto* s = qobject_cast<QDoubleSpinBox*>(f->widget)) {
    // The places are set before the value, since the spinner rounds to them: 1.2345 put while it
    // has 2 places would stay 1.23. The new number of places lasts beyond this call.
    if (!format.empty()) s->setDecimals(decimals_of(format));
    s->setValue(value);
    return;
  }
  // The caller's format goes before the field's own; if both are empty, real_text falls back to
  // significant digits.
  const std::string fmt = format.empty() ? f->spec.format : std::string(format);
  static_cast<QLineEdit*>(f->widget)->setText(real_text(value, fmt, single));
}

// The common part of the single and double reads. It returns whether a value was found, so that
// the single version can check its size before narrowing it.
bool get_real(int id, double& value) {
  Field* f = field(id, {Field_Kind::Real, Field_Kind::RealSpinner, Field_Kind::Text});
  if (!f) return false;
  if (auto* s = qobject_cast<QDoubleSpinBox*>(f->widget)) {
    value = s->value();
    return true;
  }
  double v = 0.0;
  if (!parse_real(static_cast<QLineEdit*>(f->widget)->text(), v)) {
    fail(ErrBadValue, "Field " + std::to_string(id) + " holds no number");
    return false;
  }
  const Field_Spec& sp = f->spec;
  if (sp.min < sp.max && (v < sp.min || v > sp.max)) {
    fail(ErrBadValue, "Field " + std::to_string(id) + " holds a value out of its range");
    return false;
  }
  value = v;
  return true;
}

}  // namespace

// The flag tells real_text which precision the value really had, as both come in as a double.
void WDialogPutReal(int id, float value, std::string_view format) { put_real(id, value, format, true); }
void WDialogPutReal(int id, double value, std::string_view format) { put_real(id, value, format, false); }

void WDialogGetReal(int id, float& value) {
  double v = 0.0;
  if (!get_real(id, v)) return;
  // A typed 1e39 is a good double but lies beyond the largest single, about 3.4e38.
  if (!fits_single(v)) {
    fail(ErrBadValue, "Field " + std::to_string(id) + " holds a number too large for single precision");
    return;
  }
  value = static_cast<float>(v);
}

void WDialogGetReal(int id, double& value) {
  double v = 0.0;
  if (get_real(id, v)) value = v;
}

void WDialogPutCheckBox(int id, int state) {
  Field* f = field(id, {Field_Kind::CheckBox});
  if (!f) return;
  QSignalBlocker quiet(f->widget);
  static_cast<QCheckBox*>(f->widget)->setChecked(state != 0);
}

void WDialogGetCheckBox(int id, int& state) {
  Field* f = field(id, {Field_Kind::CheckBox});
  if (f) state = static_cast<QCheckBox*>(f->widget)->isChecked() ? 1 : 0;
}

void WDialogPutRadioButton(int id) {
  Field* f = field(id, {Field_Kind::Radio});
  if (!f) return;
  QSignalBlocker quiet(f->widget);
  // The button group is exclusive, so choosing this one clears the others.
  static_cast<QRadioButton*>(f->widget)->setChecked(true);
}

void WDialogGetRadioButton(int id, int& position) {
  Field* f = field(id, {Field_Kind::Radio});
  // Any button of the group may be asked, as they share it. Without a chosen button Qt gives -1,
  // which becomes 0 here.
  if (f) position = f->group->checkedId() > 0 ? f->group->checkedId() : 0;
}

void WDialogPutMenu(int id, const std::vector<std::string>& options, int count, int selected) {
  Field* f = field(id, {Field_Kind::Menu});
  if (!f) return;
  auto* c = static_cast<QComboBox*>(f->widget);
  QSignalBlocker quiet(c);
  c->clear();
  // The count may be less than the list, to use part of it, and a larger one is cut to what the
  // list holds.
  const int n = std::min(count, static_cast<int>(options.size()));
  for (int i = 0; i < n; ++i) c->addItem(QString::fromStdString(options[static_cast<size_t>(i)]));
  // Set explicitly because Qt selects the first entry added to an empty list. Of three options,
  // selected 2 gives index 1, while 0 or 5 gives -1 and leaves nothing chosen.
  c->setCurrentIndex(selected >= 1 && selected <= n ? selected - 1 : -1);
}

void WDialogPutOption(int id, int selected) {
  Field* f = field(id, {Field_Kind::Menu});
  if (!f) return;
  auto* c = static_cast<QComboBox*>(f->widget);
  // Zero is allowed and clears the choice. Other numbers outside the list are a failure here,
  // where WDialogPutMenu takes them as no choice.
  if (selected < 0 || selected > c->count()) {
    fail(ErrBadValue, "List " + std::to_string(id) + " has no entry " + std::to_string(selected));
    return;
  }
  QSignalBlocker quiet(c);
  c->setCurrentIndex(selected - 1);
}

void WDialogGetMenu(int id, int& selected, std::optional<vx::rt::TextRef> text) {
  Field* f = field(id, {Field_Kind::Menu});
  if (!f) return;
  auto* c = static_cast<QComboBox*>(f->widget);
  // Qt's -1 for no choice becomes 0, and the text is then empty.
  selected = c->currentIndex() + 1;
  if (text) *text = c->currentText().toStdString();
}

void WDialogPutTrackbar(int id, int value) {
  Field* f = field(id, {Field_Kind::Trackbar});
  if (!f) return;
  QSignalBlocker quiet(f->widget);
  static_cast<QSlider*>(f->widget)->setValue(value);
}

void WDialogGetTrackbar(int id, int& value) {
  Field* f = field(id, {Field_Kind::Trackbar});
  if (f) value = static_cast<QSlider*>(f->widget)->value();
}

void WDialogPutProgressBar(int id, int value) {
  Field* f = field(id, {Field_Kind::ProgressBar});
  if (!f) return;
  static_cast<QProgressBar*>(f->widget)->setValue(value);
  f->widget->repaint();  // a long job shows its progress without returning to the loop
}

void WDialogRangeProgressBar(int id, int min, int max) {
  Field* f = field(id, {Field_Kind::ProgressBar});
  // Qt shows a busy bar without a percentage when both limits are 0.
  if (f) static_cast<QProgressBar*>(f->widget)->setRange(min, max);
}

void WDialogRangeInteger(int id, int min, int max) {
  Field* f = field(id, {Field_Kind::Integer, Field_Kind::IntSpinner, Field_Kind::Trackbar});
  if (!f) return;
  // Kept in the description too, since a typed integer field has no range in its widget and is
  // checked against these on reading.
  f->spec.min = min;
  f->spec.max = max;
  // A narrower range can move the present value, and the spinner would report that as if the user
  // had done it.
  QSignalBlocker quiet(f->widget);
  if (auto* s = qobject_cast<QSpinBox*>(f->widget)) s->setRange(min, max);
  if (auto* s = qobject_cast<QSlider*>(f->widget)) s->setRange(min, max);
}

void WDialogRangeReal(int id, double min, double max) {
  Field* f = field(id, {Field_Kind::Real, Field_Kind::RealSpinner});
  if (!f) return;
  // As with integers, a typed field is checked against these limits when get_real reads it.
  f->spec.min = min;
  f->spec.max = max;
  QSignalBlocker quiet(f->widget);
  if (auto* s = qobject_cast<QDoubleSpinBox*>(f->widget)) s->setRange(min, max);
}

// The spinner uses the small step alone; the large one is for a slider, which moves by it on the
// page keys.
void WDialogSpinnerStep(int id, int small_step, int large_step) {
  Field* f = field(id, {Field_Kind::IntSpinner, Field_Kind::Trackbar});
  if (!f) return;
  if (auto* s = qobject_cast<QSpinBox*>(f->widget)) s->setSingleStep(small_step);
  if (auto* s = qobject_cast<QSlider*>(f->widget)) {
    s->setSingleStep(small_step);
    s->setPageStep(large_step);
  }
}

void WDialogSpinnerStep(int id, double small_step, double large_step) {
  (void)large_step;  // a real spinner has one step; the page keys take the same
  Field* f = field(id, {Field_Kind::RealSpinner});
  if (f) static_cast<QDoubleSpinBox*>(f->widget)->setSingleStep(small_step);
}

void WDialogPutImage(int id, std::string_view file) {
  Field* f = field(id, {Field_Kind::Image});
  if (!f) return;
  QPixmap px(q(file));
  // The file is tested before the label is touched, so one that cannot be read leaves the earlier
  // picture standing.
  if (px.isNull()) {
    fail(ErrFileIo, "Cannot read the image " + std::string(file));
    return;
  }
  static_cast<QLabel*>(f->widget)->setPixmap(px);
}

void WDialogColour(int id, int background, int foreground) {
  Field* f = field(id);
  if (!f) return;
  QPalette p = f->widget->palette();
  // A negative number leaves that colour as it is, so either can be changed alone.
  if (background >= 0) {
    // Both roles are set because widgets differ in the one they paint with: labels use Window,
    // edit fields Base. The text colours below come in pairs for the same reason.
    p.setColor(QPalette::Window, colour_of(background));
    p.setColor(QPalette::Base, colour_of(background));
    f->widget->setAutoFillBackground(true);
  }
  if (foreground >= 0) {
    p.setColor(QPalette::WindowText, colour_of(foreground));
    p.setColor(QPalette::Text, colour_of(foreground));
  }
  f->widget->setPalette(p);
}

void WDialogPutColour(int id, int colour) {
  Field* f = field(id, {Field_Kind::Colour});
  if (!f) return;
  // The kit's number is kept beside the palette, so that WDialogGetColour returns exactly what was
  // put.
  f->colour = colour;
  QPalette p = f->widget->palette();
  p.setColor(QPalette::Window, colour_of(colour));
  f->widget->setPalette(p);
}

void WDialogGetColour(int id, int& colour) {
  Field* f = field(id, {Field_Kind::Colour});
  if (f) colour = f->colour;
}

void WDialogFieldState(int id, int state) {
  Field* f = field(id);
  if (!f) return;
  f->state = state;
  QWidget* w = f->widget;
  // Each call sets both the enabled and the read-only side, so a field can go from one state
  // straight to another.
  w->setEnabled(state != FieldDisabled);
  const bool ro = state == FieldReadOnly;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setReadOnly(ro);
  } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    s->setReadOnly(ro);
  } else if (auto* g = qobject_cast<QTableWidget*>(w)) {
    g->setEditTriggers(ro ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
  } else if (qobject_cast<QPlainTextEdit*>(w) == nullptr) {
    // Buttons, lists and sliders have no read-only form of their own: shown as enabled, they take no input.
    w->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
    // The attribute keeps the mouse out and the focus policy the keyboard; both are undone when
    // the state is no longer read-only.
    w->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
  }
}

void WDialogClearField(int id) {
  Field* f = field(id);
  if (!f) return;
  QSignalBlocker quiet(f->widget);
  if (auto* t = qobject_cast<QTreeWidget*>(f->widget)) {
    t->clear();
    // The map points at tree items that clear() has just deleted, so it must be emptied with the
    // tree. Numbering starts at 1 again, and numbers the program kept from before no longer hold.
    f->items.clear();
    f->next_item = 1;
  } else if (auto* c = qobject_cast<QComboBox*>(f->widget)) {
    c->clear();
  } else if (auto* e = qobject_cast<QLineEdit*>(f->widget)) {
    e->clear();
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(f->widget)) {
    p->clear();
  } else if (auto* g = qobject_cast<QTableWidget*>(f->widget)) {
    // The rows, titles and row labels stay; the items go, and cell() makes new ones when something
    // is put.
    g->clearContents();
  }
}

void WDialogSetTab(int id, int page) {
  Field* f = field(id, {Field_Kind::Tab});
  if (!f) return;
  auto* t = static_cast<QTabWidget*>(f->widget);
  for (int i = 0; i < t->count(); ++i) {
    // Pages are compared by the number in the description, which need not follow their order on
    // the screen.
    if (t->widget(i)->property("vx_page").toInt() == page) {
      t->setCurrentIndex(i);
      return;
    }
  }
  fail(ErrBadValue, "Tab field " + std::to_string(id) + " has no page " + std::to_string(page));
}

void WDialogGetTab(int id, int& page) {
  Field* f = field(id, {Field_Kind::Tab});
  if (!f) return;
  auto* t = static_cast<QTabWidget*>(f->widget);
  // A tab field without pages has no current widget and gives 0.
  page = t->currentWidget() ? t->currentWidget()->property("vx_page").toInt() : 0;
}

void WDialogTabState(int id, int page, int state) {
  Field* f = field(id, {Field_Kind::Tab});
  if (!f) return;
  auto* t = static_cast<QTabWidget*>(f->widget);
  for (int i = 0; i < t->count(); ++i) {
    if (t->widget(i)->property("vx_page").toInt() == page) {
      t->setTabEnabled(i, state != 0);
      return;
    }
  }
  fail(ErrBadValue, "Tab field " + std::to_string(id) + " has no page " + std::to_string(page));
}

// Reference 0 adds at the end of the top level. With a reference, relation 1 makes the new item
// its last child, and another relation places it right after the reference at the same level. The
// number given back in item is how the program names it later.
void WDialogInsertTreeViewItem(int id, int reference, int relation, std::string_view text, int& item) {
  Field* f = field(id, {Field_Kind::TreeView});
  if (!f) return;
  auto* t = static_cast<QTreeWidget*>(f->widget);
  QTreeWidgetItem* ref = nullptr;
  if (reference != 0) {
    auto it = f->items.find(reference);
    if (it == f->items.end()) {
      fail(ErrBadValue, "Tree view " + std::to_string(id) + " has no item " + std::to_string(reference));
      return;
    }
    ref = static_cast<QTreeWidgetItem*>(it->second);
  }
  QTreeWidgetItem* made = nullptr;
  if (ref == nullptr) {
    made = new QTreeWidgetItem(t);
  } else if (relation == 1) {
    made = new QTreeWidgetItem(ref);
    // A branch is closed by default, and the new child would not be seen.
    ref->setExpanded(true);
  } else {
    QTreeWidgetItem* parent = ref->parent();
    // An item at the top level has no parent item, so the tree itself is named as the parent.
    made = parent ? new QTreeWidgetItem(parent, ref) : new QTreeWidgetItem(t, ref);
  }
  made->setText(0, q(text));
  // Numbers rise and are not used again until the field is cleared. The number is kept both in the
  // map, to find the item for a reference, and in the item, so that WDialogGetTreeView can tell
  // which one is current.
  item = f->next_item++;
  made->setData(0, Qt::UserRole, item);
  f->items[item] = made;
}

void WDialogGetTreeView(int id, int& item, std::optional<vx::rt::TextRef> text) {
  Field* f = field(id, {Field_Kind::TreeView});
  if (!f) return;
  QTreeWidgetItem* cur = static_cast<QTreeWidget*>(f->widget)->currentItem();
  // Without a current item the number is 0, which is never given to an item as numbering starts at
  // 1.
  item = cur ? cur->data(0, Qt::UserRole).toInt() : 0;
  if (text) *text = cur ? cur->text(0).toStdString() : std::string();
}

void WGridRows(int id, int rows) {
  Field* f = field(id, {Field_Kind::Grid});
  if (!f) return;
  QSignalBlocker quiet(f->widget);
  // Rows that remain keep their contents, while those cut off lose their items. A negative count
  // is taken as none.
  static_cast<QTableWidget*>(f->widget)->setRowCount(std::max(0, rows));
}

void WGridLabelRow(int id, int row, std::string_view label) {
  QTableWidget* g = nullptr;
  // Column 1 serves just to have the row checked by the common test.
  if (!grid_cell_field(id, 1, row, g)) return;
  g->setVerticalHeaderItem(row - 1, new QTableWidgetItem(q(label)));
}

void WGridPutCellString(int id, int column, int row, std::string_view text) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  QSignalBlocker quiet(g);
  cell(g, column, row)->setText(q(text));
}

void WGridGetCellString(int id, int column, int row, vx::rt::TextRef text) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  // Reading does not go through cell(), so an untouched cell gives an empty text without an item
  // being made for it.
  QTableWidgetItem* it = g->item(row - 1, column - 1);
  text = it ? it->text().toStdString() : std::string();
}

void WGridPutCellInteger(int id, int column, int row, int value) {
  WGridPutCellString(id, column, row, std::to_string(value));
}

void WGridGetCellInteger(int id, int column, int row, int& value) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  QTableWidgetItem* it = g->item(row - 1, column - 1);
  int v = 0;
  // An untouched cell fails like one with other text; it does not read as 0.
  if (!it || !parse_int(it->text(), v)) {
    fail(ErrBadValue, "Grid " + std::to_string(id) + " cell holds no integer");
    return;
  }
  value = v;
}

void WGridPutCellReal(int id, int column, int row, float value) {
  QTableWidget* g = nullptr;
  Field* f = grid_cell_field(id, column, row, g);
  if (!f) return;
  // The format belongs to the column, so one column's numbers show alike. Without a format the
  // value gets 7 significant digits.
  const std::string fmt = column <= static_cast<int>(f->spec.columns.size())
                              ? f->spec.columns[static_cast<size_t>(column - 1)].format
                              : std::string();
  QSignalBlocker quiet(g);
  cell(g, column, row)->setText(real_text(value, fmt, true));
}

void WGridGetCellReal(int id, int column, int row, float& value) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  QTableWidgetItem* it = g->item(row - 1, column - 1);
  double v = 0.0;
  // One message serves the three cases: an untouched cell, text that is no number and a number too
  // large for a single.
  if (!it || !parse_real(it->text(), v) || !fits_single(v)) {
    fail(ErrBadValue, "Grid " + std::to_string(id) + " cell holds no number");
    return;
  }
  value = static_cast<float>(v);
}

void WGridPutCellCheckBox(int id, int column, int row, int state) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  QSignalBlocker quiet(g);
  QTableWidgetItem* it = cell(g, column, row);
  it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
  // It is the stored check state that makes the cell show a box; the flag lets the user change it.
  // WGridStateCell tells check-box cells by that state.
  it->setCheckState(state != 0 ? Qt::Checked : Qt::Unchecked);
}

void WGridGetCheckBox(int id, int column, int row, int& state) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  QTableWidgetItem* it = g->item(row - 1, column - 1);
  // A cell without a check box gives 0, the same as one not ticked.
  state = it && it->checkState() == Qt::Checked ? 1 : 0;
}

void WGridStateCell(int id, int column, int row, int state) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  QSignalBlocker quiet(g);
  QTableWidgetItem* it = cell(g, column, row);
  // Starts from a fully usable cell and takes away what the state forbids, so the result does not
  // depend on the state before.
  Qt::ItemFlags fl = it->flags() | Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  // A check-box cell keeps its check state through every state change: that is what makes it one again.
  const bool checkable = it->data(Qt::CheckStateRole).isValid();
  if (state == CellDisabled) fl &= ~(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  if (state == CellReadOnly) fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  // Gives back the flag that disabling or read-only took. A ticked box made read-only and then
  // enabled is still ticked and can be changed again.
  if (state == CellEnabled && checkable) fl |= Qt::ItemIsUserCheckable;
  it->setFlags(fl);
}

void WGridColourCell(int id, int column, int row, int background) {
  QTableWidget* g = nullptr;
  if (!grid_cell_field(id, column, row, g)) return;
  QSignalBlocker quiet(g);
  QTableWidgetItem* it = cell(g, column, row);
  // An empty value removes the cell's own colour, so it shows the table's background again; a
  // white put here would not follow the palette.
  if (background < 0) it->setData(Qt::BackgroundRole, QVariant());
  else it->setBackground(colour_of(background));
}

// ---- the test seam's dialogs ---------------------------------------------------------------------------------

namespace test {

// Unlike the program's calls, the lookups of the test seam report no failure and answer with null.
QWidget* dialog_widget(int dialog) {
  auto it = S().dialogs.find(dialog);
  return it == S().dialogs.end() ? nullptr : it->second->widget;
}

QWidget* field_widget(int dialog, int fid) {
  auto it = S().dialogs.find(dialog);
  if (it == S().dialogs.end()) return nullptr;
  auto ft = it->second->fields.find(fid);
  return ft == it->second->fields.end() ? nullptr : ft->second.widget;
}

void close_dialog(int dialog) {
  // Takes the same way as the close box: closeEvent refuses the closing and queues a CloseRequest,
  // so the widget is still open afterwards.
  if (QWidget* w = dialog_widget(dialog)) w->close();
}

bool click_button(int dialog, int fid) {
  auto* b = qobject_cast<QAbstractButton*>(field_widget(dialog, fid));
  if (!b || !b->isEnabled()) return false;
  // click() emits the same signal as a user's click, so the message takes its usual way into the
  // queue.
  b->click();
  return true;
}

bool type_into(int dialog, int fid, std::string_view text) {
  QWidget* w = field_widget(dialog, fid);
  if (!w) return false;
  QWidget* target = w;
  // A spin box keeps its text in an inner line edit, so the keys and the comparison of contents go
  // there.
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) target = s->findChild<QLineEdit*>();
  auto contents = [&]() {
    if (auto* e = qobject_cast<QLineEdit*>(target)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(target)) return p->toPlainText();
    return QString();
  };
  const QString before = contents();
  for (char c : text) {
    // The event carries the character as text with no key code, which is enough for typing but not
    // for keys such as Enter or Tab.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
    QCoreApplication::sendEvent(target, &press);
  }
  // sendEvent returns after the key was handled, so the contents can be compared at once. A
  // read-only field, or one that turned the characters down, gives false.
  return contents() != before;
}

void move_focus(int dialog, int from, int to) {
  QWidget* d = dialog_widget(dialog);
  QWidget* a = field_widget(dialog, from);
  QWidget* b = field_widget(dialog, to);
  if (!d || !a || !b) return;
  // Qt moves the focus only within an active window; otherwise setFocus is just remembered and the
  // focus watcher hears nothing.
  d->activateWindow();
  QApplication::setActiveWindow(d);
  a->setFocus(Qt::OtherFocusReason);
  // The first move is settled before the second, so that the watcher sees the focus go from one
  // field to the other and sends the FieldChanged of an edited field.
  settle();
  b->setFocus(Qt::TabFocusReason);
  settle();
}

}  // namespace test
}  // namespace vx::kit
