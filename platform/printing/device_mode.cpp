#include "platform/printing/device_mode.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QSizeF>

namespace quarnel {

const TPrinterPaper* TPrinterInfo::FindPaper(int code) const {
  for (const TPrinterPaper& paper : Papers) {
    if (paper.Code == code) return &paper;
  }
  return nullptr;
}

const TPrinterBin* TPrinterInfo::FindBin(int code) const {
  for (const TPrinterBin& bin : Bins) {
    if (bin.Code == code) return &bin;
  }
  return nullptr;
}

namespace {

// A paper with a size of its own (not the custom-size entry).
const TPrinterPaper* SizedPaper(const TPrinterInfo& printer, int code) {
  const TPrinterPaper* paper = printer.FindPaper(code);
  return paper != nullptr && paper->Width > 0 && paper->Height > 0 ? paper : nullptr;
}

}  // namespace

QPageLayout PageLayoutFor(const TPrinterInfo& printer, const TDeviceMode& mode) {
  TPrinterPaper sheet;
  const quint32 customBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
  const TPrinterPaper* custom = printer.FindPaper(DMPAPER_USER);
  if (mode.PaperSize == DMPAPER_USER && (mode.Fields & customBits) == customBits &&
      mode.PaperWidth > 0 && mode.PaperLength > 0 && custom != nullptr) {
    sheet = *custom;
    sheet.Width = mode.PaperWidth;
    sheet.Height = mode.PaperLength;
  } else if (const TPrinterPaper* paper = SizedPaper(printer, mode.PaperSize)) {
    sheet = *paper;
  } else if (const TPrinterPaper* fallback = SizedPaper(printer, printer.Defaults.PaperSize)) {
    // Drivers print a paper they do not know on their default paper.
    sheet = *fallback;
  } else {
    sheet.Width = 2100;
    sheet.Height = 2970;
    for (const TPrinterPaper& paper : printer.Papers) {
      if (paper.Width > 0 && paper.Height > 0) {
        sheet = paper;
        break;
      }
    }
  }

  const bool landscape = mode.Orientation == DMORIENT_LANDSCAPE;
  // Landscape turns the sheet a quarter to the left: the top edge becomes the left one.
  const QMarginsF margins =
      landscape
          ? QMarginsF(sheet.MarginTop, sheet.MarginRight, sheet.MarginBottom, sheet.MarginLeft)
          : QMarginsF(sheet.MarginLeft, sheet.MarginTop, sheet.MarginRight, sheet.MarginBottom);
  const QPageSize size(QSizeF(sheet.Width / 10.0, sheet.Height / 10.0), QPageSize::Millimeter,
                       sheet.Name, QPageSize::ExactMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     margins / 10.0, QPageLayout::Millimeter);
}

TDeviceCaps DeviceCapsFor(const TPrinterInfo& printer, const TDeviceMode& mode) {
  const QPageLayout layout = PageLayoutFor(printer, mode);
  const QRect full = layout.fullRectPixels(printer.Dpi);
  const QRect paint = layout.paintRectPixels(printer.Dpi);
  TDeviceCaps caps;
  caps.LogPixelsX = printer.Dpi;
  caps.LogPixelsY = printer.Dpi;
  caps.PhysicalWidth = full.width();
  caps.PhysicalHeight = full.height();
  caps.PhysicalOffsetX = paint.x();
  caps.PhysicalOffsetY = paint.y();
  caps.HorzRes = paint.width();
  caps.VertRes = paint.height();
  return caps;
}

}  // namespace quarnel
