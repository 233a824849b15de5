// Printing: the printer as a hardcopy device, the hardcopy options and printing a text file. The test seam sends
// the printer's pages to a PDF file, so that what would be printed can be read back.
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <memory>
#include <string>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"

namespace vx::kit {
namespace detail {
namespace {

std::string& printer_pdf() {
  static std::string f;
  return f;
}

// The printer to print on: the seam's PDF file, or the system's default printer; nullptr (the error set) when
// there is none.
std::unique_ptr<QPrinter> open_printer() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!printer_pdf().empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(printer_pdf()));
    return printer;
  }
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    fail(ErrNotAvailable, "No printer is set up on this system");
    return nullptr;
  }
  printer->setPrinterName(info.printerName());
  return printer;
}

// The print dialog, answered by the seam's script as a box (1 OK, 0 cancel); true when confirmed.
bool print_dialog(QPrinter& printer, const char* title) {
  // Over the program's own window, as its boxes are.
  QPrintDialog dlg(&printer, box_parent());
  dlg.setWindowTitle(QString::fromUtf8(title));
  test::Answer a;
  if (take_answer(test::Answer_Kind::Box, a)) {
    dlg.show();
    dlg.reject();
    return a.code == 1;
  }
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace

bool print_record(const std::vector<test::Primitive_Record>& record, const QImage& paper) {
  std::unique_ptr<QPrinter> printer = open_printer();
  if (!printer) return false;
  printer->setPageOrientation(paper.width() >= paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPainter p;
  if (!p.begin(printer.get())) {
    fail(ErrFileIo, "The printer could not be opened");
    return false;
  }
  // The picture fills the page's printable area, its shape kept.
  const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
  const double k = std::min(page.width() / double(paper.width()), page.height() / double(paper.height()));
  p.scale(k, k);
  p.fillRect(paper.rect(), Qt::white);
  for (const test::Primitive_Record& r : record) {
    p.save();
    render_record(p, r);
    p.restore();
  }
  p.end();
  return true;
}

void reset_printing() { printer_pdf().clear(); }

bool printer_available() { return !printer_pdf().empty() || !QPrinterInfo::defaultPrinter().isNull(); }

}  // namespace detail

using namespace detail;

void WHardcopyOptions(int option, vx::rt::TextRef file) {
  Kit_State& s = S();
  s.exit_common = 0;
  if (option != 1) {
    fail(ErrUnknownName, "No hardcopy option " + std::to_string(option));
    return;
  }
  if (!WInitialise()) return;
  const int device = hardcopy_device();
  if (device == HardcopyPrinter) {
    std::unique_ptr<QPrinter> printer = open_printer();
    if (!printer) return;
    if (print_dialog(*printer, "Print")) s.exit_common = 1;
    return;
  }
  const char* filter = device == HardcopyPostScript ? "PostScript|*.ps|"
                       : device == HardcopySvg      ? "SVG|*.svg|"
                       : device == HardcopyDxf      ? "DXF|*.dxf|"
                       : device == HardcopyCgm      ? "CGM|*.cgm|"
                                                    : "PNG|*.png|BMP|*.bmp|PCX|*.pcx|";
  WSelectFile(filter, SaveDialog | PromptOn, file, "Hardcopy Options");
  if (s.exit_common != 1) {
    // Cancelled: no file, so that the program sees that nothing is to be written.
    file = "";
    return;
  }
  set_hardcopy_name(file.trimmed());
}

void WHardcopyOptionsText() {
  Kit_State& s = S();
  s.exit_common = 0;
  if (!WInitialise()) return;
  std::unique_ptr<QPrinter> printer = open_printer();
  if (!printer) return;
  if (print_dialog(*printer, "Print Text")) s.exit_common = 1;
}

void IGrHardcopyTextFile(std::string_view file) {
  if (!WInitialise()) return;
  QFile f(QString::fromUtf8(file.data(), static_cast<int>(file.size())).trimmed());
  if (!f.open(QIODevice::ReadOnly)) {
    fail(ErrFileIo, "The file " + std::string(file) + " could not be read for printing");
    return;
  }
  const QString text = QString::fromUtf8(f.readAll());
  std::unique_ptr<QPrinter> printer = open_printer();
  if (!printer) return;
  QTextDocument doc;
  QFont mono = family_font(FontMono);
  mono.setPointSizeF(9.0);
  doc.setDefaultFont(mono);
  doc.setPlainText(text);
  doc.print(printer.get());
}

namespace test {
void printer_file(std::string_view pdf) { printer_pdf() = std::string(pdf); }
}  // namespace test

}  // namespace vx::kit
