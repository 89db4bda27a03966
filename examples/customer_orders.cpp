// A first runnable program on the report engine: it builds the sample database in the user's
// data folder, makes a customer and order report in code (title, page header and footer, one
// group per customer with its total, a grand total), saves the report form as
// examples/reports/customer_orders.jqf and opens the preview.
//
//   customer_orders                      build and show the preview
//   customer_orders --screenshot FILE    show it offscreen-sized, save a picture, exit
//   customer_orders --no-save            leave examples/reports alone
//   customer_orders --sql TEXT           read the orders with this query instead
//   customer_orders --design             open the report in the designer instead
//                                        (with --screenshot FILE: a picture of the designer)
//
// A run that can show no window (--screenshot, or the offscreen platform) asks nothing: its
// messages go to standard error, and an error ends it with status 1.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "components/library.h"
#include "designer/designer.h"
#include "engine/build/build_driver.h"
#include "engine/build/progress_form.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/preview/export_filter.h"
#include "engine/preview/preview_form.h"
#include "engine/views/band_view.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "examples/report_builder.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/console_ui_service.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/translations.h"
#include "report_addins/addins_registration.h"
#include "report_data/bde/bde_adapters.h"

using namespace quarnel;

namespace {

// Money as "12 345,67".
void MoneyFormat(TjqMemoView* memo) {
  memo->Format = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 2, ',');
  memo->FormatStr = QStringLiteral("#,##0.00");
}

const QString kOrdersSql = QStringLiteral(
    "SELECT c.customer_id, c.name AS customer, c.city, o.order_id, o.order_date, o.status, "
    "o.total FROM orders o JOIN customers c ON c.customer_id = o.customer_id "
    "WHERE c.customer_id <= 24 ORDER BY c.customer_id, o.order_id");

// The report on owner, reading the orders of the first customers from the database file.
TjqReport* MakeReport(TComponent& owner, const QString& databaseFile, const QString& sql) {
  auto* query = new TQuery(&owner);
  query->SetName(QStringLiteral("Orders"));
  query->SetDatabaseName(databaseFile);
  query->SetSQL(sql);
  auto* orders = new TjqDBDataSet(&owner);
  orders->SetName(QStringLiteral("OrdersDS"));
  orders->SetDataSet(query);

  auto* report = new TjqReport(&owner);
  report->SetName(QStringLiteral("CustomerOrders"));
  report->Title = QStringLiteral("Заказы клиентов");
  report->InfoName = QStringLiteral("Заказы клиентов");
  report->InfoAuthor = QStringLiteral("Quarnel examples");
  report->InfoCreated = 46000.0;    // fixed, so that the saved form changes only with the design
  report->BuildInTwoPasses = true;  // "page N of M" needs the page total
  report->InitialZoom = pzPageWidth;
  report->ModalPreview = true;
  jqCurReport = report;

  TjqPage& page = *report->Pages->Pages(report->Pages->Add());
  page.PageMargins = {36, 36, 36, 36};
  ReportBuilder b(page);

  b.Band(btReportTitle, QStringLiteral("ReportTitle1"), 64);
  b.Text(QStringLiteral("Title"), 0, 4, kWidth, 30, QStringLiteral("Заказы клиентов"), 16, fsBold);
  b.Text(QStringLiteral("Subtitle"), 0, 38, kWidth, 18,
         QStringLiteral("Клиенты с 1 по 24, все заказы. Сформирован [DATE]"), 9, fsItalic);

  b.Band(btPageHeader, QStringLiteral("PageHeader1"), 24)->Flags = TjqBandView::flOnFirstPage;
  const struct {
    const char* name;
    int left, width;
    const char* text;
    int alignment;
  } headings[] = {{"HeadOrder", 0, 124, "№ заказа", jqtaLeft},
                  {"HeadDate", 124, 120, "Дата", jqtaLeft},
                  {"HeadStatus", 244, 282, "Статус", jqtaLeft},
                  {"HeadTotal", 526, 160, "Сумма, руб.", jqtaRight}};
  for (const auto& h : headings) {
    TjqMemoView* m = b.Text(QString::fromUtf8(h.name), h.left, 2, h.width, 20,
                            QString::fromUtf8(h.text), 9, fsBold, h.alignment);
    m->FrameTyp = frBottom;
  }

  TjqBandView* group = b.Band(btGroupHeader, QStringLiteral("GroupHeader1"), 24);
  group->FormatStr = QStringLiteral("[Orders.customer_id]");
  TjqMemoView* customer = b.Text(QStringLiteral("Customer"), 0, 3, kWidth, 18,
                                 QStringLiteral("[Orders.customer] — [Orders.city]"), 10, fsBold);
  customer->FillColor = RGB(224, 232, 244);

  b.Band(btMasterData, QStringLiteral("MasterData1"), 18, QStringLiteral("OrdersDS"));
  b.Text(QStringLiteral("OrderId"), 0, 1, 110, 16, QStringLiteral("[Orders.order_id]"));
  b.Text(QStringLiteral("OrderDate"), 124, 1, 110, 16, QStringLiteral("[Orders.order_date]"));
  b.Text(QStringLiteral("OrderStatus"), 244, 1, 160, 16, QStringLiteral("[Orders.status]"));
  MoneyFormat(b.Text(QStringLiteral("OrderTotal"), 526, 1, 160, 16,
                     QStringLiteral("[Orders.total]"), 9, 0, jqtaRight));

  b.Band(btGroupFooter, QStringLiteral("GroupFooter1"), 28);
  TjqMemoView* label =
      b.Text(QStringLiteral("CustomerTotalLabel"), 244, 3, 282, 18,
             QStringLiteral("Итого по клиенту, заказов: [COUNT(MasterData1)]"), 9, fsBold);
  label->FrameTyp = frTop;
  TjqMemoView* customerTotal =
      b.Text(QStringLiteral("CustomerTotal"), 526, 3, 160, 18,
             QStringLiteral("[SUM([Orders.total], MasterData1)]"), 9, fsBold, jqtaRight);
  customerTotal->FrameTyp = frTop;
  MoneyFormat(customerTotal);

  b.Band(btReportSummary, QStringLiteral("ReportSummary1"), 40);
  b.Text(QStringLiteral("GrandCountLabel"), 0, 10, 400, 20,
         QStringLiteral("Всего заказов: [COUNT(MasterData1)]"), 11, fsBold);
  b.Text(QStringLiteral("GrandTotalLabel"), 326, 10, 190, 20, QStringLiteral("Общая сумма:"), 11,
         fsBold, jqtaRight);
  TjqMemoView* grand =
      b.Text(QStringLiteral("GrandTotal"), 526, 10, 160, 20,
             QStringLiteral("[SUM([Orders.total], MasterData1)]"), 11, fsBold, jqtaRight);
  grand->FrameTyp = frTop | frBottom;
  MoneyFormat(grand);

  b.Band(btPageFooter, QStringLiteral("PageFooter1"), 24)->Flags =
      TjqBandView::flOnFirstPage | TjqBandView::flOnLastPage;
  TjqMemoView* pageNo = b.Text(QStringLiteral("PageNumber"), 0, 4, kWidth, 18,
                               QStringLiteral("Страница [PAGE#] из [TOTALPAGES]"), 8, 0, jqtaRight);
  pageNo->FrameTyp = frTop;
  return report;
}

// Writes the report form unless the file already holds the same design (the last 8 bytes are
// the time of the save).
void SaveForm(TjqReport& report, const QString& fileName) {
  TMemoryStream form;
  report.SaveToStream(form);
  const QByteArray bytes = form.Bytes();
  QFile existing(fileName);
  if (existing.open(QIODevice::ReadOnly)) {
    const QByteArray old = existing.readAll();
    if (old.size() == bytes.size() && old.left(old.size() - 8) == bytes.left(bytes.size() - 8))
      return;
    existing.close();
  }
  report.SaveToFile(fileName);
}

int Fail(const QString& message) {
  std::fprintf(stderr, "customer_orders: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quarnel-examples"));
  InstallStandardDialogTranslations();
  Application().SetTitle(QStringLiteral("Quarnel"));

  const QStringList args = QApplication::arguments();
  const int shotAt = args.indexOf(QStringLiteral("--screenshot"));
  const QString screenshot = shotAt > 0 && shotAt + 1 < args.size() ? args[shotAt + 1] : QString();
  const bool save = !args.contains(QStringLiteral("--no-save"));
  const bool design = args.contains(QStringLiteral("--design"));
  const int sqlAt = args.indexOf(QStringLiteral("--sql"));
  const QString sql = sqlAt > 0 && sqlAt + 1 < args.size() ? args[sqlAt + 1] : kOrdersSql;

  // Nobody could answer a dialog here: messages go to standard error instead.
  const bool headless = !screenshot.isEmpty() || PlatformShowsNoWindows();
  TConsoleUiService console;
  std::optional<TUiServiceScope> consoleScope;
  if (headless) consoleScope.emplace(console);

  TComponentsLibraryScope components;
  jqRegisterStandardViews();
  jqRegisterReportModel();
  jqRegisterBuildDriver();
  jqRegisterProgressForm();
  jqRegisterExportDriver();
  jqRegisterPreview();
  TjqDesignerScope designer;
  jqRegisterAddIns();
  // The add-in modules end after everything that could still show their objects.
  struct AddInsEnd {
    ~AddInsEnd() { jqUnRegisterAddIns(); }
  } addInsEnd;
  jqRegisterBDEAdapters();
  struct AdaptersEnd {
    ~AdaptersEnd() { jqUnRegisterBDEAdapters(); }
  } adaptersEnd;
  TjqEngineScope engine;
  TjqPrinterScope printer;

  try {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
      return Fail(QStringLiteral("no folder for the sample database"));
    const QString databaseFile = QDir(folder).filePath(QStringLiteral("sample.db"));
    QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
    if (!script.open(QIODevice::ReadOnly))
      return Fail(QStringLiteral("cannot read ") + script.fileName());
    CreateDatabaseFromScript(databaseFile, QString::fromUtf8(script.readAll()));

    TComponent owner;
    TjqReport* report = MakeReport(owner, databaseFile, sql);
    if (save) {
      const QString reports = QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports");
      QDir().mkpath(reports);
      SaveForm(*report, QDir(reports).filePath(QStringLiteral("customer_orders.jqf")));
    }

    if (design) {
      if (screenshot.isEmpty()) {
        report->DesignReport();
        return 0;
      }
      // A picture of the designer: taken inside its modal loop, which it then ends.
      bool written = false;
      QTimer::singleShot(0, [&] {
        TjqReportDesigner* window = jqCurrentDesigner;
        if (!window) return;
        window->resize(1000, 720);
        QApplication::processEvents();
        written = window->grab().save(screenshot);
        window->SetModalResult(mrOk);
      });
      report->DesignReport();
      if (!written) return Fail(QStringLiteral("cannot write ") + screenshot);
      std::printf("designer picture in %s\n", qPrintable(screenshot));
      return 0;
    }

    if (!report->PrepareReport()) return Fail(QStringLiteral("the report could not be built"));
    if (console.Errors() > 0) return Fail(QStringLiteral("the report was built with errors"));
    if (!headless) {
      report->ShowPreparedReport();
      return 0;
    }
    if (screenshot.isEmpty()) {
      std::printf(
          "%d pages built; the %s platform shows no window (--screenshot FILE writes a "
          "picture of the preview)\n",
          report->PreparedPages->Count(), qPrintable(QGuiApplication::platformName()));
      return 0;
    }
    // A picture of the preview: shown without a modal loop at a fixed size.
    report->ModalPreview = false;
    report->ShowPreparedReport();
    TjqPreviewForm* form = nullptr;
    for (int i = 0; i < report->ComponentCount() && !form; ++i)
      form = dynamic_cast<TjqPreviewForm*>(report->Components(i));
    if (!form) return Fail(QStringLiteral("the preview did not open"));
    form->SetWindowState(wsNormal);
    form->resize(900, 700);
    QApplication::processEvents();
    form->PageBox->Buffer();
    if (!form->grab().save(screenshot)) return Fail(QStringLiteral("cannot write ") + screenshot);
    std::printf("%d pages; preview picture in %s\n", form->HeldPages->Count(),
                qPrintable(screenshot));
    return console.Errors() > 0 ? 1 : 0;
  } catch (const std::exception& error) {
    return Fail(QString::fromUtf8(error.what()));
  }
}
