// What the window tests share to tell whether a dialog's labels and one-line fields show their whole text.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

#include <string>

namespace text_fit {

// The widgets under the dialog whose text is cut at their size, each with its text: "" when none is.
inline std::string cut_texts(const QWidget* dialog) {
  std::string cut;
  const auto check = [&cut](const QWidget* w, const QString& text, int room) {
    const int need = w->fontMetrics().horizontalAdvance(text);
    if (!text.isEmpty() && w->isVisible() && need > room)
      cut += "\"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, has " + std::to_string(room) + "; ";
  };
  for (const QLabel* l : dialog->findChildren<QLabel*>())
    if (!l->wordWrap() && l->pixmap().isNull()) check(l, l->text(), l->contentsRect().width() - 2 * l->margin());
  for (const QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
    // The frame, and the two pixels a line edit keeps clear either side of its text.
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    check(e, e->text(), e->contentsRect().width() - 2 * frame - 4 - m.left() - m.right());
  }
  for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
    // A check box or a radio button draws its mark left of its text; a push button keeps its bevel clear.
    const QStyle* st = b->style();
    int taken = 6;
    if (qobject_cast<const QCheckBox*>(b))
      taken = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) + st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    else if (qobject_cast<const QRadioButton*>(b))
      taken = st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
              st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
    check(b, b->text(), b->width() - taken);
  }
  return cut;
}

}  // namespace text_fit
