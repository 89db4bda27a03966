#pragma once
// A report of the kinds users export, over a table of its own: a list whose amounts stand
// right-aligned in a column ending 16 pixels inside the paper (A4 is 757 of the engine's pixels wide), with a caption turned 90° beside a
// number in every row, each row's picture inside an unfilled frame drawn before it, and a rich
// text in the summary, and page N of M at each foot; written as the program's users keep reports, in a .jqf beside the data.
#include <QBuffer>
#include <QImage>
#include <QString>
#include <memory>

#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/views/band_view.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/db/bde/database.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/picture.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/streams.h"
#include "report_addins/addins_registration.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_data/bde/bde_adapters.h"
#include "tests/common/picture_table.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

// A dialog page holding Query1 over database, as a user adds the report's query.
inline void AddDialogQuery(TjqReport& report, const QString& database, const QString& sql) {
  TjqPage& dialog = *report.Pages->Pages(report.Pages->Add());
  dialog.PageKind = ptDialog;
  auto query = std::make_unique<TjqBDEQuery>();
  TjqBDEQuery* q = query.get();
  dialog.Add(std::move(query));
  q->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("DatabaseName"), database);
  q->SetPropValue(QStringLiteral("SQL"), sql);
}

struct TUserReport {
  QString file;  // the .jqf
  int rows = 0;
  // The texts every row shows: the amount as the page shows it and the turned caption.
  static QString Amount(int id) { return QStringLiteral("%1 137,50").arg(id); }
  static QString Caption(int id) { return QStringLiteral("№ %1").arg(id); }
  static QString Note() { return QStringLiteral("Итоги квартала по всем заказам"); }
  static QString AmountHead() { return QStringLiteral("Сумма, руб."); }
};

// Writes the table of rows and the report into folder as name.db and name.jqf.
inline TUserReport WriteUserReport(const QString& folder, const QString& name, int rows) {
  const QString database = folder + QStringLiteral("/%1.db").arg(name);
  CreateDatabaseFromScript(
      database,
      QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT, amount REAL); "
                     "INSERT INTO orders WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 "
                     "FROM n WHERE id < %1) SELECT id, 'Клиент ' || id, id * 1000 + 137.5 FROM n;")
          .arg(rows));
  TjqEngineScope engine;
  jqRegisterAddIns();
  TUserReport made;
  made.rows = rows;
  made.file = folder + QStringLiteral("/%1.jqf").arg(name);
  {
    TComponent owner;
    TjqReport report(&owner);
    report.Title = QStringLiteral("Заказы");
    report.BuildInTwoPasses = true;  // page N of M
    jqCurReport = &report;
    TjqPage& page = *report.Pages->Pages(report.Pages->Add());
    AddDialogQuery(report, database,
                   QStringLiteral("SELECT id, customer, amount FROM orders ORDER BY id"));
    int count = 0;
    const auto add = [&page, &count](auto view, int left, int top, int width, int height) {
      view->Name = QStringLiteral("View%1").arg(++count);
      view->SetBounds(left, top, width, height);
      auto* placed = view.get();
      page.Add(std::move(view));
      return placed;
    };
    const auto text = [&add](const QString& line, int left, int top, int width, int height,
                             int alignment = jqtaLeft) {
      auto memo = std::make_unique<TjqMemoView>();
      memo->Memo.SetText(line);
      memo->Font.SetName(QStringLiteral("Arial"));
      memo->Font.SetSize(10);
      memo->Alignment = alignment;
      return add(std::move(memo), left, top, width, height);
    };
    const auto band = [&add](int type, int top, int height, const QString& source = {}) {
      auto made = std::make_unique<TjqBandView>();
      made->SetBandType(type);
      made->FormatStr = source;
      return add(std::move(made), 0, top, 757, height);
    };
    const QString field = QStringLiteral("[DialogForm.Query1.\"%1\"]");
    // Column heads on every page; the amounts' column ends at 741 of the paper's 757 pixels.
    band(btPageHeader, 20, 28)->Flags = TjqBandView::flOnFirstPage | TjqBandView::flOnLastPage;
    text(QStringLiteral("Клиент"), 40, 24, 200, 20);
    text(TUserReport::AmountHead(), 611, 24, 130, 20, jqtaRight)->FrameTyp = frBottom;
    // A row: an unfilled frame first, then the row's picture inside it, the customer, a caption
    // turned 90° and, beside it on the row's last line, the amount.
    const int top = 80;
    band(btMasterData, top, 100, QStringLiteral("DialogForm._Query1"));
    add(std::make_unique<TjqShapeView>(), 36, top + 2, 360, 96);
    auto picture = std::make_unique<TjqPictureView>();
    picture->Flags |= TjqPictureView::flStretched | TjqPictureView::flKeepAspect |
                      TjqPictureView::flCenter;
    auto graphic = std::make_unique<TJPEGImage>();
    graphic->LoadFromBytes(TwoColourJpeg(240, 64));
    picture->Picture().SetGraphic(std::move(graphic));
    add(std::move(picture), 250, top + 6, 120, 88);
    text(field.arg(QStringLiteral("customer")), 40, top + 10, 200, 20);
    TjqMemoView* caption =
        text(QStringLiteral("№ ") + field.arg(QStringLiteral("id")), 420, top + 2, 30, 96);
    caption->Alignment = jqtaVertical;
    TjqMemoView* amount = text(field.arg(QStringLiteral("amount")), 611, top + 76, 130, 20,
                               jqtaRight);
    amount->Format = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 2, ',');
    amount->FormatStr = QStringLiteral("#,##0.00");
    // The summary's rich text.
    const int summary = top + 130;
    band(btReportSummary, summary, 60);
    auto rich = std::make_unique<TjqRichView>();
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b ";
    for (const QChar ch : TUserReport::Note())
      rtf += ch.unicode() < 128 ? QByteArray(1, char(ch.unicode()))
                                : "\\u" + QByteArray::number(ch.unicode()) + "?";
    rtf += "\\b0\\par}";
    TMemoryStream in;
    in.WriteBytes(rtf);
    in.SetPosition(0);
    rich->RichControl->LoadFromStream(in);
    add(std::move(rich), 40, summary + 8, 500, 40);
    // Page N of M at the foot of every page.
    const int footer = summary + 80;
    band(btPageFooter, footer, 24)->Flags = TjqBandView::flOnFirstPage | TjqBandView::flOnLastPage;
    text(QStringLiteral("Страница [PAGE#] из [TOTALPAGES]"), 40, footer + 2, 300, 20);
    report.SaveToFile(made.file);
    jqCurReport = nullptr;
  }
  jqUnRegisterAddIns();
  return made;
}

}  // namespace quarnel::test
