// The application's sample reports and the database they read.
//
//   sample_reports --prepare      builds the sample database in the user's data folder when it is
//                                 missing and points the alias QuarnelSample at it
//   sample_reports --write DIR    writes the sample reports into DIR
//
// Each report declares its own database object (over the alias) and its query on a dialog page,
// so that it runs in the application without anything set up in code.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <cstdio>

#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/views/band_view.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "engine/views/standard_views.h"
#include "examples/report_builder.h"
#include "platform/db/bde/database.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/translations.h"
#include "report_data/bde/bde_adapters.h"

using namespace quarnel;

namespace {

const QString kAlias = QStringLiteral("QuarnelSample");

class SampleReport {
 public:
  explicit SampleReport(const QString& title) {
    report_.InfoName = title;
    report_.InfoAuthor = QStringLiteral("Quarnel examples");
    report_.InfoCreated = 46000.0;  // fixed, so that a rewrite changes only the design
    report_.InitialZoom = pzPageWidth;
    jqCurReport = &report_;
    page_ = report_.Pages->Pages(report_.Pages->Add());
    page_->PageMargins = {36, 36, 36, 36};
    builder_ = std::make_unique<ReportBuilder>(*page_);
    const int dialog = report_.Pages->Add();
    dialog_ = report_.Pages->Pages(dialog);
    dialog_->PageKind = ptDialog;
    // The data objects stand side by side on the dialog page, where the designer shows them.
    auto* db = Place<TjqBDEDatabase>(QStringLiteral("Database1"), 24);
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("SampleDB"));
    db->SetPropValue(QStringLiteral("AliasName"), kAlias);
  }
  ~SampleReport() { jqCurReport = nullptr; }

  // Later field references name this query.
  void Query(const QString& name, const QString& sql) {
    query_ = name;
    auto* query = Place<TjqBDEQuery>(name, 72);
    query->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("SampleDB"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
  }

  TjqBandView* Band(int type, const QString& name, int height, const QString& source = {}) {
    return builder_->Band(type, name, height, source);
  }
  TjqMemoView* Text(const QString& name, int left, int y, int width, int height,
                    const QString& text, int size = 9, TFontStyles style = 0,
                    int alignment = jqtaLeft) {
    return builder_->Text(name, left, y, width, height, text, size, style, alignment);
  }

  TjqPictureView* Picture(const QString& name, int left, int y, int width, int height,
                          const QImage& image) {
    auto view = std::make_unique<TjqPictureView>();
    view->Name = name;
    view->SetBounds(kLeft + left, builder_->BandTop() + y, width, height);
    view->Flags = TjqPictureView::flStretched | TjqPictureView::flKeepAspect;
    view->Picture().Bitmap().SetImage(image);
    TjqPictureView* result = view.get();
    page_->Add(std::move(view));
    return result;
  }

  // A field of the last query, as a text refers to it.
  QString Field(const char* field) const {
    return QStringLiteral("[DialogForm.%1.\"%2\"]").arg(query_, QString::fromLatin1(field));
  }
  // The band of the last query's rows.
  void DataBand(int height) {
    Band(btMasterData, QStringLiteral("MasterData1"), height,
         QStringLiteral("DialogForm._") + query_);
  }
  void PageFooter() {
    Band(btPageFooter, QStringLiteral("PageFooter1"), 24);
    Text(QStringLiteral("PageNumber"), 0, 4, kWidth, 18, QStringLiteral("Страница [PAGE#]"), 8, 0,
         jqtaRight);
  }

  void Save(const QString& fileName) { report_.SaveToFile(fileName); }

 private:
  template <class View>
  View* Place(const QString& name, int left) {
    auto view = std::make_unique<View>();
    View* result = view.get();
    result->SetBounds(left, 24, 28, 28);
    dialog_->Add(std::move(view));
    result->SetPropValue(QStringLiteral("Name"), name);
    return result;
  }

  TComponent owner_;
  TjqReport report_{&owner_};
  TjqPage* page_ = nullptr;
  TjqPage* dialog_ = nullptr;
  std::unique_ptr<ReportBuilder> builder_;
  QString query_;
};

void Money(TjqMemoView* memo) {
  memo->Format = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 2, ',');
  memo->FormatStr = QStringLiteral("#,##0.00");
}

// Orders grouped by customer, with the customer's total and a grand total.
void WriteCustomerOrders(const QString& fileName) {
  SampleReport r(QStringLiteral("Заказы по клиентам"));
  r.Query(QStringLiteral("Orders"),
          QStringLiteral("SELECT c.customer_id, c.name AS customer, c.city, o.order_id, "
                         "o.order_date, o.status, o.total FROM orders o JOIN customers c ON "
                         "c.customer_id = o.customer_id WHERE c.customer_id <= 24 "
                         "ORDER BY c.customer_id, o.order_id"));
  const auto f = [&r](const char* name) { return r.Field(name); };
  r.Band(btReportTitle, QStringLiteral("ReportTitle1"), 40);
  r.Text(QStringLiteral("Title"), 0, 4, kWidth, 30, QStringLiteral("Заказы по клиентам"), 16,
         fsBold);
  TjqBandView* group = r.Band(btGroupHeader, QStringLiteral("GroupHeader1"), 24);
  group->FormatStr = f("customer_id");
  r.Text(QStringLiteral("Customer"), 0, 3, kWidth, 18,
         f("customer") + QStringLiteral(" — ") + f("city"), 10, fsBold)
      ->FillColor = RGB(224, 232, 244);
  r.DataBand(18);
  r.Text(QStringLiteral("OrderId"), 0, 1, 110, 16, f("order_id"));
  r.Text(QStringLiteral("OrderDate"), 124, 1, 110, 16, f("order_date"));
  r.Text(QStringLiteral("OrderStatus"), 244, 1, 160, 16, f("status"));
  Money(r.Text(QStringLiteral("OrderTotal"), 526, 1, 160, 16, f("total"), 9, 0, jqtaRight));
  r.Band(btGroupFooter, QStringLiteral("GroupFooter1"), 24);
  TjqMemoView* total =
      r.Text(QStringLiteral("CustomerTotal"), 526, 3, 160, 18,
             QStringLiteral("[SUM(") + f("total") + QStringLiteral(", MasterData1)]"), 9, fsBold,
             jqtaRight);
  total->FrameTyp = frTop;
  Money(total);
  r.PageFooter();
  r.Save(fileName);
}

// A plain list of the orders table.
void WriteOrdersList(const QString& fileName) {
  SampleReport r(QStringLiteral("Список заказов"));
  r.Query(QStringLiteral("OrdersList"),
          QStringLiteral("SELECT order_id, customer_id, order_date, status, total FROM orders "
                         "ORDER BY order_id"));
  const auto f = [&r](const char* name) { return r.Field(name); };
  r.Band(btPageHeader, QStringLiteral("PageHeader1"), 24);
  const char* heads[] = {"№ заказа", "Клиент", "Дата", "Статус"};
  for (int i = 0; i < 4; ++i)
    r.Text(QStringLiteral("Head%1").arg(i), i * 150, 2, 140, 20, QString::fromUtf8(heads[i]), 9,
           fsBold)
        ->FrameTyp = frBottom;
  r.DataBand(18);
  r.Text(QStringLiteral("OrderId"), 0, 1, 140, 16, f("order_id"));
  r.Text(QStringLiteral("CustomerId"), 150, 1, 140, 16, f("customer_id"));
  r.Text(QStringLiteral("OrderDate"), 300, 1, 140, 16, f("order_date"));
  r.Text(QStringLiteral("Status"), 450, 1, 140, 16, f("status"));
  r.PageFooter();
  r.Save(fileName);
}

// Products in framed cells beside a picture, for the exports.
void WriteProductCards(const QString& fileName) {
  SampleReport r(QStringLiteral("Карточки товаров"));
  r.Query(QStringLiteral("Products"),
          QStringLiteral("SELECT product_id, name, category, price FROM products WHERE "
                         "product_id <= 40 ORDER BY product_id"));
  const auto f = [&r](const char* name) { return r.Field(name); };
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setBrush(QColor(70, 130, 180));
    p.drawEllipse(4, 4, 40, 40);
    p.setBrush(QColor(250, 210, 60));
    p.drawRect(16, 16, 16, 16);
  }
  r.Band(btReportTitle, QStringLiteral("ReportTitle1"), 40);
  r.Text(QStringLiteral("Title"), 0, 4, kWidth, 30, QStringLiteral("Карточки товаров"), 16, fsBold);
  r.DataBand(56);
  r.Picture(QStringLiteral("Logo"), 0, 4, 48, 48, image);
  const struct {
    const char* name;
    int left, width;
    const char* field;
  } cells[] = {{"Id", 60, 60, "product_id"},
               {"Name", 120, 300, "name"},
               {"Category", 420, 130, "category"},
               {"Price", 550, 136, "price"}};
  for (const auto& c : cells) {
    TjqMemoView* cell = r.Text(QString::fromLatin1(c.name), c.left, 14, c.width, 24, f(c.field));
    cell->FrameTyp = frLeft | frTop | frRight | frBottom;
    cell->FillColor = RGB(245, 245, 230);
  }
  r.Save(fileName);
}

int Fail(const QString& message) {
  std::fprintf(stderr, "sample_reports: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  TGuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quarnel"));
  InstallStandardDialogTranslations();
  const QStringList args = QApplication::arguments();
  try {
    if (args.size() == 2 && args[1] == QStringLiteral("--prepare")) {
      const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
      if (folder.isEmpty() || !QDir().mkpath(folder))
        return Fail(QStringLiteral("no folder for the sample database"));
      const QString databaseFile = QDir(folder).filePath(QStringLiteral("sample.db"));
      if (!QFile::exists(databaseFile)) {
        QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
        if (!script.open(QIODevice::ReadOnly))
          return Fail(QStringLiteral("cannot read ") + script.fileName());
        CreateDatabaseFromScript(databaseFile, QString::fromUtf8(script.readAll()));
      }
      TStringList params;
      params.Add(QStringLiteral("DATABASE=") + databaseFile);
      Session().AddAlias(kAlias, QStringLiteral("SQLITE"), params);
      std::printf("sample database %s, alias %s\n", qPrintable(databaseFile), qPrintable(kAlias));
      return 0;
    }
    if (args.size() == 3 && args[1] == QStringLiteral("--write")) {
      jqRegisterStandardViews();
      jqRegisterReportModel();
      jqRegisterBuildDriver();
      jqRegisterBDEAdapters();
      TjqEngineScope engine;
      TjqPrinterScope printer;
      const QDir dir(args[2]);
      WriteCustomerOrders(dir.filePath(QStringLiteral("orders_by_customer.jqf")));
      WriteOrdersList(dir.filePath(QStringLiteral("orders_list.jqf")));
      WriteProductCards(dir.filePath(QStringLiteral("product_cards.jqf")));
      jqUnRegisterBDEAdapters();
      return 0;
    }
    return Fail(QStringLiteral("use --prepare or --write DIR"));
  } catch (const std::exception& error) {
    return Fail(QString::fromUtf8(error.what()));
  }
}
