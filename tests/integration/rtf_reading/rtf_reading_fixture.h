#pragma once
// Reports built over the sample database and exported through the three RTF filters, read back
// by LibreOffice as PDF: the pages' texts, row by row, are compared with the texts of the
// prepared pages as the engine hands them to every export, and the PDF's page count and size
// with the report's.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTimer>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <map>

#include "engine/build/build_driver.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/views/band_view.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "report_addins/crosstab/cross_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/dialog_controls/std_control.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/rtf/rtf_fixture.h"
#include "tests/common/soffice.h"
#include "report_export/text/rtf_export.h"

namespace quarnel::test {

// The texts of one prepared page, as rows of texts from left to right.
using PageRows = std::vector<QStringList>;

// Collects what the engine hands to every export: each text line of each page with its place.
class TRowsCollector final : public TjqExportFilter {
 public:
  std::vector<PageRows> Pages;

  void OnBeginPage() override { items_.clear(); }
  void OnEndPage() override {
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    PageRows rows;
    int rowY = 0;
    std::vector<Item> row;
    const auto close = [&] {
      std::sort(row.begin(), row.end(), [](const Item& a, const Item& b) { return a.x < b.x; });
      QStringList texts;
      for (const Item& item : row) texts << item.text;
      if (!texts.isEmpty()) rows.push_back(texts);
      row.clear();
    };
    for (const Item& item : items_) {
      // Texts of one band row may start a few pixels apart.
      if (row.empty() || item.y - rowY > 4) {
        close();
        rowY = item.y;
      }
      row.push_back(item);
    }
    close();
    Pages.push_back(rows);
  }
  void OnText(const TRect& drawRect, int x, TjqView* view, int, const QString& text,
              int y) override {
    // A check box's mark is a symbol font's glyph, which no reader shows as the letter.
    if (dynamic_cast<TjqCheckBoxView*>(view)) return;
    // Rotated text stands in no line of text that a reader of the page's text would give.
    if (auto* memo = dynamic_cast<TjqMemoView*>(view); memo && (memo->Alignment & jqtaVertical))
      return;
    const QString t = Normal(text);
    if (!t.isEmpty()) items_.push_back({y, std::min(x, int(drawRect.Left)), t});
    (void)drawRect;
  }

  // White space as one space; the no-break space of number groups as a space.
  static QString Normal(QString text) {
    text.replace(QChar(0xA0), u' ');
    text.replace(QChar(0x202F), u' ');
    return text.simplified();
  }

 private:
  struct Item {
    int y, x;
    QString text;
  };
  std::vector<Item> items_;
};

// The RTF filters and their layouts a reading test exports through.
struct RtfWay {
  const char* name;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
};

inline const std::vector<RtfWay>& RtfWays() {
  static const std::vector<RtfWay> ways = {
      {"tabbed", [] { return std::unique_ptr<TjqExportFilter>(std::make_unique<TjqRTFExport>()); }},
      {"as-table",
       [] {
         auto f = std::make_unique<TjqRTFExport>();
         f->ConvertToTable = true;
         return std::unique_ptr<TjqExportFilter>(std::move(f));
       }},
      {"enhanced-table",
       [] { return std::unique_ptr<TjqExportFilter>(std::make_unique<TjqRTF_rsExport>()); }},
      {"enhanced-layers",
       [] {
         auto f = std::make_unique<TjqRTF_rsExport>();
         f->ExportFileType = 1;
         return std::unique_ptr<TjqExportFilter>(std::move(f));
       }},
      {"grid",
       [] { return std::unique_ptr<TjqExportFilter>(std::make_unique<TjqRtfAdvExport>()); }},
  };
  return ways;
}

class RtfReadingTest : public RtfExportTest {
 protected:
  RtfReadingTest() {
    jqRegisterBuildDriver();
    jqRegisterBDEAdapters();
    jqRegisterDialogControls();
    database_ = Out(QStringLiteral("sample.db"));
    if (!QFile::exists(database_)) {
      QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
      EXPECT_TRUE(script.open(QIODevice::ReadOnly));
      CreateDatabaseFromScript(database_, QString::fromUtf8(script.readAll()));
    }
    TStringList params;
    params.Add(QStringLiteral("DATABASE=") + database_);
    Session().AddAlias(QStringLiteral("QuarnelSample"), QStringLiteral("SQLITE"), params);
  }
  ~RtfReadingTest() override {
    owner.reset();
    jqUnRegisterDialogControls();
    jqUnRegisterBDEAdapters();
    jqUnRegisterAddIns();
    Session().DropConnections();
  }

  // Loads a sample report and builds it; a dialog page is answered with its first choice.
  bool BuildSample(const QString& name) {
    if (!report->LoadFromFile(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/") + name))
      return false;
    report->ShowProgress = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {
      auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
      if (!form) return;
      if (auto* box = form->findChild<QComboBox*>()) box->setCurrentIndex(1);
      for (QPushButton* button : form->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("ОК")) button->click();
    });
    timer.start(20);
    return report->PrepareReport() && report->PreparedPages->Count() > 0;
  }

  // The reports a reading test exports: every sample the program ships, then the master-detail
  // report with a cross-tab, by the names BuildNamed takes.
  static QStringList ReadingReports() {
    return {QStringLiteral("customer_orders.jqf"), QStringLiteral("orders_by_customer.jqf"),
            QStringLiteral("orders_list.jqf"),     QStringLiteral("product_cards.jqf"),
            QStringLiteral("orders_by_status.jqf"), QStringLiteral("master_detail")};
  }

  // A sample by its file name, or the master-detail report below by the name "master_detail".
  bool BuildNamed(const QString& name) {
    return name == QStringLiteral("master_detail") ? BuildMasterDetailWithCrossTab()
                                                   : BuildSample(name);
  }

  // Customers with their orders under each (a master band and its detail band over a query
  // that takes the customer from the master), then a cross-tab of the order totals by status
  // and year on a page of its own.
  bool BuildMasterDetailWithCrossTab() {
    UseReport(new TjqReport(owner.get()));
    const auto query = [&](const char* name, const char* sql) {
      auto* q = new TQuery(owner.get());
      q->SetName(QLatin1String(name));
      q->SetDatabaseName(database_);
      q->SetSQL(QString::fromUtf8(sql));
      return q;
    };
    const auto dataSet = [&](const char* name, TQuery* q) {
      auto* ds = new TjqDBDataSet(owner.get());
      ds->SetName(QLatin1String(name));
      ds->SetDataSet(q);
    };
    TQuery* customers = query(
        "Customers", "SELECT customer_id, name, city FROM customers WHERE customer_id <= 8 "
                     "ORDER BY customer_id");
    dataSet("CustomersDS", customers);
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(customers);
    TQuery* orders = query("Orders",
                           "SELECT order_id, order_date, status, total FROM orders WHERE "
                           "customer_id = :customer_id ORDER BY order_id");
    orders->SetDataSource(source);
    dataSet("OrdersDS", orders);
    TQuery* all = query("All", "SELECT status AS s, CAST(strftime('%Y', order_date) AS INTEGER) "
                               "AS y, total AS t FROM orders");
    dataSet("AllDS", all);

    TjqPage& page = *report->Pages->Pages(0);
    const auto band = [&](int type, const char* name, int top, int height, const char* data) {
      auto b = std::make_unique<TjqBandView>();
      b->Name = QLatin1String(name);
      b->SetBandType(type);
      b->SetBounds(0, top, 700, height);
      b->FormatStr = QLatin1String(data);
      page.Add(std::move(b));
    };
    const auto memo = [&](int left, int top, int width, const QString& text, int alignment) {
      auto m = Text(QString(), text, left, top, width, 16);
      m->Name = QStringLiteral("Memo%1").arg(page.Count() + 1);
      m->Alignment = alignment;
      page.Add(std::move(m));
    };
    band(btMasterData, "MasterData1", 40, 20, "CustomersDS");
    memo(40, 42, 400, QStringLiteral("[Customers.name], [Customers.city]"), jqtaLeft);
    band(btDetailData, "DetailData1", 70, 18, "OrdersDS");
    memo(60, 71, 80, QStringLiteral("[Orders.order_id]"), jqtaLeft);
    memo(150, 71, 100, QStringLiteral("[Orders.order_date]"), jqtaLeft);
    memo(260, 71, 120, QStringLiteral("[Orders.status]"), jqtaLeft);
    memo(560, 71, 150, QStringLiteral("[Orders.total]"), jqtaRight);

    TjqPage& second = *report->Pages->Pages(report->Pages->Add());
    auto cross = std::make_unique<TjqCrossView>();
    cross->Name = QStringLiteral("Cross1");
    cross->SetBounds(40, 40, 300, 60);
    cross->DataWidth = 100;
    cross->HeaderWidth = 100;
    cross->Memo.SetText(QStringLiteral("AllDS\r\nS+;\r\nY;\r\nT+;"));
    second.Add(std::move(cross));
    return report->PrepareReport() && report->PreparedPages->Count() > 1;
  }

  std::vector<PageRows> PreparedRows() {
    TRowsCollector collector;
    collector.ShowDialog = false;
    report->ExportTo(&collector, Out(QStringLiteral("rows.none")));
    return collector.Pages;
  }

  // The first prepared page's paper in points, turned as the page is.
  void PaperOf(double& width, double& height) {
    const TjqPreparedPageRec& first = report->PreparedPages->Pages(0);
    width = first.PaperWidth * 72.0 / 254;
    height = first.PaperHeight * 72.0 / 254;
    if ((first.Orientation == 1) != (width > height)) std::swap(width, height);
  }

  // A document of a reading test: the prepared rows and the paper in points it must show.
  struct RtfDocument {
    QString name, file;
    std::vector<PageRows> rows;
    double width, height;
  };

  // Exports the built report through each way into the document stem-way.rtf.
  void ExportEveryWay(const QString& stem, const std::vector<RtfWay>& ways,
                      std::vector<RtfDocument>& documents) {
    const std::vector<PageRows> rows = PreparedRows();
    double w = 0, h = 0;
    PaperOf(w, h);
    for (const RtfWay& way : ways) {
      const QString name = stem + u'-' + QLatin1String(way.name);
      std::unique_ptr<TjqExportFilter> filter = way.make();
      filter->ShowDialog = false;
      report->ExportTo(filter.get(), Out(name + QStringLiteral(".rtf")));
      documents.push_back({name, Out(name + QStringLiteral(".rtf")), rows, w, h});
    }
  }

  struct PdfFacts {
    int pages = 0;
    double width = 0, height = 0;  // points, of the first page
    std::vector<QSizeF> sizes;     // points, of every page in order
    std::vector<QStringList> lines;  // per page, normalised, empty lines dropped
  };

  // Reads every document in one LibreOffice run: each must show its prepared rows on its
  // paper, page for page. Answers the PDFs in the order of the documents, and what was read of
  // each into read when given.
  static QStringList ExpectReadAsPrepared(const std::vector<RtfDocument>& documents,
                                          std::vector<PdfFacts>* read = nullptr) {
    // A way that writes the same bytes as another (the simple RTF with pictures, of a report
    // that has none) is read from the other's PDF: LibreOffice reads the same file the same way.
    QStringList files;
    std::vector<int> same(documents.size());
    std::map<QByteArray, int> firstOf;
    for (size_t i = 0; i < documents.size(); ++i) {
      QFile file(documents[i].file);
      const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      if (!bytes.isEmpty() && firstOf.count(bytes)) {
        same[i] = firstOf[bytes];
        continue;
      }
      same[i] = firstOf[bytes] = int(files.size());
      files << documents[i].file;
    }
    QElapsedTimer clock;
    clock.start();
    const QStringList converted = ConvertToPdf(files, 1);
    std::printf("LibreOffice read %d documents in %lld ms\n", int(files.size()), clock.elapsed());
    EXPECT_EQ(converted.size(), files.size());
    QStringList pdfs;
    for (size_t i = 0; i < documents.size() && same[i] < converted.size(); ++i)
      pdfs << converted[same[i]];
    std::map<QString, PdfFacts> readPdfs;
    for (size_t i = 0; i < documents.size() && int(i) < pdfs.size(); ++i) {
      SCOPED_TRACE(documents[i].name.toStdString());
      auto known = readPdfs.find(pdfs[int(i)]);
      if (known == readPdfs.end())
        known = readPdfs.emplace(pdfs[int(i)], ReadPdf(pdfs[int(i)])).first;
      const PdfFacts& facts = known->second;
      const QString fault =
          Mismatch(documents[i].rows, facts, documents[i].width, documents[i].height);
      EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
      if (read) read->push_back(facts);
    }
    return pdfs;
  }

  static PdfFacts ReadPdf(const QString& pdf) {
    PdfFacts facts;
    // One pdfinfo run gives the count and every page's size (a last page past the end is the
    // last one).
    const QString info = Tool(
        QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1000000"), pdf},
        "poppler-utils");
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    if (pages.hasMatch()) facts.pages = pages.captured(1).toInt();
    static const QRegularExpression size(
        QStringLiteral("Page\\s+\\d+\\s+size:\\s+([\\d.]+) x ([\\d.]+)"));
    for (auto it = size.globalMatch(info); it.hasNext();) {
      const auto m = it.next();
      facts.sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    if (!facts.sizes.empty()) {
      facts.width = facts.sizes.front().width();
      facts.height = facts.sizes.front().height();
    }
    const QString text =
        Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
             "poppler-utils");
    for (const QString& page : text.split(QChar(0x0C))) {
      QStringList lines;
      for (const QString& line : page.split(u'\n')) {
        const QString n = TRowsCollector::Normal(line);
        if (!n.isEmpty()) lines << n;
      }
      facts.lines.push_back(lines);
    }
    while (facts.lines.size() > size_t(std::max(facts.pages, 1)) && facts.lines.back().isEmpty())
      facts.lines.pop_back();
    return facts;
  }

  // Where the document's pages fail the prepared pages: a page count or size that differs, or
  // rows whose texts are not found whole, together and in order on one line of their page, in
  // the order of the rows. Empty when the document reads as the preview shows.
  static QString Mismatch(const std::vector<PageRows>& prepared, const PdfFacts& pdf,
                          double paperWidth, double paperHeight, int* missingRows = nullptr) {
    QStringList faults;
    if (pdf.pages != int(prepared.size()))
      faults << QStringLiteral("%1 pages instead of %2").arg(pdf.pages).arg(prepared.size());
    if (std::abs(pdf.width - paperWidth) > 2 || std::abs(pdf.height - paperHeight) > 2)
      faults << QStringLiteral("paper %1 x %2 pt instead of %3 x %4")
                    .arg(pdf.width)
                    .arg(pdf.height)
                    .arg(paperWidth)
                    .arg(paperHeight);
    int missing = 0, total = 0;
    QStringList examples;
    for (size_t p = 0; p < prepared.size() && p < pdf.lines.size(); ++p) {
      const QStringList& lines = pdf.lines[p];
      int at = 0;
      for (const QStringList& row : prepared[p]) {
        ++total;
        bool found = false;
        for (int l = at; l < lines.size() && !found; ++l) {
          qsizetype from = 0;
          bool all = true;
          for (const QString& text : row) {
            const qsizetype i = lines[l].indexOf(text, from);
            if (i < 0) {
              all = false;
              break;
            }
            from = i + text.size();
          }
          if (all) {
            found = true;
            at = l;
          }
        }
        if (!found) {
          ++missing;
          if (examples.size() < 4)
            examples << QStringLiteral("page %1: [%2]").arg(p + 1).arg(row.join(QStringLiteral(" | ")));
        }
      }
    }
    if (missing)
      faults << QStringLiteral("%1 of %2 rows not read whole, in order, on their page: %3")
                    .arg(missing)
                    .arg(total)
                    .arg(examples.join(QStringLiteral("; ")));
    if (missingRows) *missingRows = missing;
    return faults.join(QStringLiteral("\n"));
  }

  QString database_;
};

// A report's reference to a field of a query of a form's dialog page.
inline QString Field(const char* query, const char* field) {
  return QStringLiteral("[%1.\"%2\"]").arg(QLatin1String(query), QLatin1String(field));
}

// Report forms made in code over a database of the test's own (forms_, made by the sqlite3
// tool): their queries stand on a dialog page, and each form is saved as a report file, as the
// designer saves it, and loaded back from it before it is built.
class FormReadingTest : public RtfReadingTest {
 protected:
  // make places the form's objects on its first page (margins of 36 pixels) and its queries
  // through Query; the form is saved as name.jqf beside the database, loaded back into the
  // test's report and built.
  bool BuildForm(const QString& name, const std::function<void(TjqReport&, TjqPage&)>& make) {
    const QString file = Out(name + QStringLiteral(".jqf"));
    {
      TComponent owner;
      TjqReport form(&owner);
      jqCurReport = &form;
      TjqPage& page = *form.Pages->Pages(form.Pages->Add());
      page.PageMargins = {36, 36, 36, 36};
      TjqPage& dialog = *form.Pages->Pages(form.Pages->Add());
      dialog.PageKind = ptDialog;
      dialog_ = &dialog;
      queries_ = 0;
      make(form, page);
      form.SaveToFile(file);
      jqCurReport = nullptr;
    }
    UseReport(new TjqReport(owner.get()));
    if (!report->LoadFromFile(file)) return false;
    report->ShowProgress = false;
    return report->PrepareReport() && report->PreparedPages->Count() > 0;
  }

  // A query of the form's dialog page over the test's database.
  void Query(const QString& name, const QString& sql) {
    auto view = std::make_unique<TjqBDEQuery>();
    TjqBDEQuery* query = view.get();
    query->SetBounds(24 + 48 * queries_++, 24, 28, 28);
    dialog_->Add(std::move(view));
    query->SetPropValue(QStringLiteral("Name"), name);
    query->SetPropValue(QStringLiteral("DatabaseName"), forms_);
    query->SetPropValue(QStringLiteral("SQL"), sql);
  }

  // Twelve digits with the EAN-13 check digit a reader prints after them.
  static QString WithEanCheckDigit(const QString& twelve) {
    int sum = 0;
    for (int k = 0; k < 12 && k < twelve.size(); ++k)
      sum += (twelve[k].unicode() - '0') * (k % 2 ? 3 : 1);
    return twelve + QChar(u'0' + (10 - sum % 10) % 10);
  }

  QString forms_;  // the database the forms read

 private:
  TjqPage* dialog_ = nullptr;
  int queries_ = 0;
};

}  // namespace quarnel::test
