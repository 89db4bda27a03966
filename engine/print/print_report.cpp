#include "engine/print/print_report.h"

#include <cmath>

#include "engine/model/round_even.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_layout.h"
#include "platform/printing/printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

constexpr int kUntitled = 55209;

}  // namespace

bool TjqPageList::Contains(int pageNo) const {
  if (everything_) return true;
  for (const auto& [first, last] : ranges_) {
    if (pageNo >= first && pageNo <= last) return true;
  }
  return false;
}

TjqPageList ParsePageList(const QString& text, int pageCount, bool openEndToLast) {
  TjqPageList list;
  QString s;
  for (const QChar c : text) {
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) s.append(c);
  }
  if (s.isEmpty()) {
    list.everything_ = true;
    return list;
  }
  if (openEndToLast && s.endsWith(QLatin1Char('-'))) s.append(QString::number(pageCount));
  s.append(QLatin1Char(','));

  auto add = [&](int first, int last) {
    first = qMax(first, 1);
    last = qMin(last, pageCount);
    if (first <= last) list.ranges_.emplace_back(first, last);
  };
  QString number;
  int start = 0;
  bool inRange = false;
  for (const QChar c : s) {
    if (c == QLatin1Char('-')) {
      start = StrToInt(number);
      number.clear();
      inRange = true;
    } else if (c == QLatin1Char(',')) {
      const int n = StrToInt(number);
      number.clear();
      if (inRange) {
        add(start, n);
      } else {
        add(n, n);
      }
      inRange = false;
    } else {
      number.append(c);
    }
  }
  return list;
}

TjqPageList jqExportPageList(const QString& text, int pageCount) {
  TjqPageList list = ParsePageList(text, pageCount, false);
  if (!list.Everything() && list.Ranges().empty()) {
    throw EConvertError(
        QStringLiteral("The page range \"%1\" selects no page").arg(text.trimmed()));
  }
  return list;
}

TRect jqPrintTargetRect(const TjqPrintPageSettings& page, const TjqPageGeometry& g) {
  if (page.WithinMargins) {
    return TRect(-g.DevOffsetX, -g.DevOffsetY, g.DevPageWidth - g.DevOffsetX,
                 g.DevPageHeight - g.DevOffsetY);
  }
  auto scaleX = [&](int margin) {
    return g.PrintWidth != 0 ? jqRoundEven(double(margin) * g.DevPrintWidth / g.PrintWidth) : 0;
  };
  auto scaleY = [&](int margin) {
    return g.PrintHeight != 0 ? jqRoundEven(double(margin) * g.DevPrintHeight / g.PrintHeight) : 0;
  };
  return TRect(scaleX(page.Margins[0]), scaleY(page.Margins[1]),
               g.DevPrintWidth - scaleX(page.Margins[2]),
               g.DevPrintHeight - scaleY(page.Margins[3]));
}

void TjqPrintRun::Print(const QString& pageRange, int copies, bool collate, quint8 oddEven) {
  const int count = pages_.PageCount();
  if (count == 0) return;
  if (jqGlobalPrinter == nullptr) throw EPrinter(QStringLiteral("The printer is not ready"));
  // Memos lay their lines out at scale 1 on every device: the pages of a run share widths.
  const TjqMeasureCacheScope measured;
  printer_ = &Printer();
  jqGlobalPrinter->AttachPlatformPrinter(printer_);
  const TjqPageList list = ParsePageList(pageRange, count);
  copies_ = copies <= 0 ? 1 : copies;
  collate_ = collate;
  oddEven_ = oddEven;

  const TjqPrintPageSettings first = pages_.PageSettings(0);
  jqGlobalPrinter->ApplyPageSettings(first.PaperSize, first.PaperWidth, first.PaperHeight,
                                     first.Bin, first.Orientation, true);
  jqGlobalPrinter->GetPageGeometry(pages_.PageGeometry(0));

  printer_->Title = Title.isEmpty() ? jqLoadStr(kUntitled) : Title;
  if (OnPrintReport) OnPrintReport();

  try {
    BeginJob();
    firstPage_ = true;
    if (collate_) {
      for (int copy = 0; copy < copies_; ++copy) {
        for (int i = 0; i < count; ++i) {
          if (!list.Contains(i + 1)) continue;
          PrintPage(i);
          if (Stopped()) {
            printer_->Abort();
            return;
          }
        }
      }
    } else {
      // A printer that makes copies itself gets each page once.
      const int repeats = printer_->SupportsCopies() ? 1 : copies_;
      for (int i = 0; i < count; ++i) {
        if (!list.Contains(i + 1)) continue;
        for (int copy = 0; copy < repeats; ++copy) {
          PrintPage(i);
          if (Stopped()) {
            printer_->Abort();
            return;
          }
        }
      }
    }
    EndJob();
  } catch (...) {
    if (printer_->Printing()) printer_->Abort();
    throw;
  }
}

void TjqPrintRun::BeginJob() {
  // Every job gets the copy count: writing a page's paper settings resets it to 1.
  if (collate_) {
    printer_->SetCopies(1);
  } else if (printer_->SupportsCopies()) {
    printer_->SetCopies(copies_);
  }
  printer_->BeginDoc();
  pagesInJob_ = 0;
}

void TjqPrintRun::EndJob() {
  // A job that got no page is thrown away rather than ending as a blank sheet.
  if (pagesInJob_ == 0) {
    printer_->Abort();
  } else {
    printer_->EndDoc();
  }
}

void TjqPrintRun::PrintPage(int index) {
  const int pageNo = index + 1;
  if ((oddEven_ == 1 && pageNo % 2 == 0) || (oddEven_ == 2 && pageNo % 2 != 0)) return;

  const TjqPrintPageSettings page = pages_.PageSettings(index);
  if (jqGlobalPrinter->MatchesSettings(page.PaperSize, page.PaperWidth, page.PaperHeight, page.Bin,
                                       page.Orientation)) {
    if (!firstPage_) printer_->NewPage();
  } else {
    EndJob();
    jqGlobalPrinter->ApplyPageSettings(page.PaperSize, page.PaperWidth, page.PaperHeight, page.Bin,
                                       page.Orientation, true);
    BeginJob();
  }

  TjqPageGeometry& geometry = pages_.PageGeometry(index);
  jqGlobalPrinter->GetPageGeometry(geometry);
  pages_.SetPageVisible(index, true);
  const TRect target = jqPrintTargetRect(page, geometry);
  TCanvas& canvas = *printer_->Canvas();
  pages_.DrawPage(index, canvas, target);
  pages_.SetPageVisible(index, false);
  pages_.DrawPage(index, canvas, TRect());
  ++pagesInJob_;

  if (OnPagePrinted) OnPagePrinted(pageNo);
  ProcessMessages();
  firstPage_ = false;
}

}  // namespace quarnel
