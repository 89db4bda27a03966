// The application's sample reports and the database they read.
//
//   sample_reports --prepare      builds the sample database in the user's data folder when it is
//                                 missing and points the alias QuarnelSample at it
//   sample_reports --write DIR    writes the sample reports into DIR
//
// Each report declares its own database object (over the alias) and its query on a dialog page,
// so that it runs in the application without anything set up in code. One of them asks for the
// orders' status in the dialog page's window before it builds.
#include <QApplication>
#include <QComboBox>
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
#include "report_data/dialog_controls/controls.h"

using namespace quarnel;

namespace {

const QString kAlias = QStringLiteral("QuarnelSample");

class SampleReport {
 public:
  // dataTop: where the data objects stand on the dialog page, below any controls it has.
  explicit SampleReport(const QString& title, int dataTop = 24) : dataTop_(dataTop) {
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
    lastQuery_ = query;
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
  TjqBandView* PageFooter() {
    TjqBandView* band = Band(btPageFooter, QStringLiteral("PageFooter1"), 24);
    Text(QStringLiteral("PageNumber"), 0, 4, kWidth, 18, QStringLiteral("Страница [PAGE#]"), 8, 0,
         jqtaRight);
    return band;
  }

  // The dialog page becomes a window asking before the build.
  void DialogWindow(const QString& caption, int width, int height) {
    dialog_->FormCaption = caption;
    dialog_->FormWidth = width;
    dialog_->FormHeight = height;
  }
  // A control of the dialog page.
  template <class Control>
  Control* DialogControl(const QString& name, int left, int top, int width, int height) {
    auto view = std::make_unique<Control>();
    Control* result = view.get();
    dialog_->Add(std::move(view));
    result->SetPropValue(QStringLiteral("Name"), name);
    result->SetBounds(left, top, width, height);
    return result;
  }
  TjqBDEQuery* LastQuery() const { return lastQuery_; }

  void Save(const QString& fileName) { report_.SaveToFile(fileName); }

 private:
  template <class View>
  View* Place(const QString& name, int left) {
    auto view = std::make_unique<View>();
    View* result = view.get();
    result->SetBounds(left, dataTop_, 28, 28);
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
  TjqBDEQuery* lastQuery_ = nullptr;
  int dataTop_;
};

void Money(TjqMemoView* memo) {
  memo->Format = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 2, ',');
  memo->FormatStr = QStringLiteral("#,##0.00");
}

// The sum of the last query's "total" over the data band, under a line at the right.
void OrdersTotal(SampleReport& r, const QString& name, int y, int height, int size) {
  TjqMemoView* total =
      r.Text(name, 526, y, 160, height,
             QStringLiteral("[SUM(") + r.Field("total") + QStringLiteral(", MasterData1)]"), size,
             fsBold, jqtaRight);
  total->FrameTyp = frTop;
  Money(total);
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
  OrdersTotal(r, QStringLiteral("CustomerTotal"), 3, 18, 9);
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

// The orders of one status, which a dialog asks for before the build: the query's parameter
// takes the status chosen in the dialog's list.
void WriteOrdersByStatus(const QString& fileName) {
  SampleReport r(QStringLiteral("Заказы по статусу"), 84);
  r.DialogWindow(QStringLiteral("Заказы по статусу"), 330, 150);
  r.DialogControl<TjqLabelControl>(QStringLiteral("Label1"), 16, 16, 120, 16)
      ->SetPropValue(QStringLiteral("CAPTION"), QStringLiteral("Статус заказа:"));
  auto* status = r.DialogControl<TjqComboBoxControl>(QStringLiteral("ComboBox1"), 16, 36, 180, 24);
  status->SetPropValue(QStringLiteral("STYLE"), 2);  // a drop-down list: only the given statuses
  for (const char* item : {"новый", "оплачен", "отгружен", "доставлен", "отменён"})
    status->ComboBox->addItem(QString::fromUtf8(item));
  const struct {
    const char* name;
    const char* caption;
    int top, result;
  } buttons[] = {{"Button1", "ОК", 34, mrOk}, {"Button2", "Отмена", 66, mrCancel}};
  for (const auto& b : buttons) {
    auto* button = r.DialogControl<TjqButtonControl>(QString::fromLatin1(b.name), 220, b.top, 90, 26);
    button->SetPropValue(QStringLiteral("CAPTION"), QString::fromUtf8(b.caption));
    button->SetPropValue(QStringLiteral("MODALRESULT"), b.result);
  }
  r.Query(QStringLiteral("StatusOrders"),
          QStringLiteral("SELECT o.order_id, c.name AS customer, o.order_date, o.total FROM orders o "
                         "JOIN customers c ON c.customer_id = o.customer_id WHERE o.status = "
                         ":status ORDER BY o.order_id"));
  TjqBDEQuery* query = r.LastQuery();
  query->SetParamType(0, ftString);
  query->SetParamKind(0, 1);  // the value of an expression
  query->SetParamText(0, QStringLiteral("ComboBox1.Text"));
  const auto f = [&r](const char* name) { return r.Field(name); };
  r.Band(btReportTitle, QStringLiteral("ReportTitle1"), 40);
  r.Text(QStringLiteral("Title"), 0, 4, kWidth, 30,
         QStringLiteral("Заказы со статусом «[ComboBox1.Text]»"), 16, fsBold);
  // The column heads and page numbers on every page, the first included.
  constexpr int kEveryPage = TjqBandView::flOnFirstPage | TjqBandView::flOnLastPage;
  r.Band(btPageHeader, QStringLiteral("PageHeader1"), 24)->Flags = kEveryPage;
  const struct {
    const char* head;
    const char* field;
    int left, width;
  } columns[] = {{"№ заказа", "order_id", 0, 90},
                 {"Клиент", "customer", 100, 300},
                 {"Дата", "order_date", 410, 110},
                 {"Сумма", "total", 526, 160}};
  for (int i = 0; i < 4; ++i)
    r.Text(QStringLiteral("Head%1").arg(i), columns[i].left, 2, columns[i].width, 20,
           QString::fromUtf8(columns[i].head), 9, fsBold, i == 3 ? jqtaRight : jqtaLeft)
        ->FrameTyp = frBottom;
  r.DataBand(18);
  for (int i = 0; i < 4; ++i) {
    TjqMemoView* cell =
        r.Text(QStringLiteral("Cell%1").arg(i), columns[i].left, 1, columns[i].width, 16,
               f(columns[i].field), 9, 0, i == 3 ? jqtaRight : jqtaLeft);
    if (i == 3) Money(cell);
  }
  r.Band(btReportSummary, QStringLiteral("ReportSummary1"), 28);
  r.Text(QStringLiteral("Count"), 0, 4, 400, 20,
         QStringLiteral("Всего заказов: [COUNT(MasterData1)]"), 10, fsBold);
  OrdersTotal(r, QStringLiteral("Total"), 4, 20, 10);
  r.PageFooter()->Flags = kEveryPage;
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
      jqRegisterDialogControls();
      TjqEngineScope engine;
      TjqPrinterScope printer;
      const QDir dir(args[2]);
      WriteCustomerOrders(dir.filePath(QStringLiteral("orders_by_customer.jqf")));
      WriteOrdersList(dir.filePath(QStringLiteral("orders_list.jqf")));
      WriteProductCards(dir.filePath(QStringLiteral("product_cards.jqf")));
      WriteOrdersByStatus(dir.filePath(QStringLiteral("orders_by_status.jqf")));
      jqUnRegisterDialogControls();
      jqUnRegisterBDEAdapters();
      return 0;
    }
    return Fail(QStringLiteral("use --prepare or --write DIR"));
  } catch (const std::exception& error) {
    return Fail(QString::fromUtf8(error.what()));
  }
}
