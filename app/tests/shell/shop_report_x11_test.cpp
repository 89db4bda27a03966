// The real program on a private X server previews a shop's sales report laid out as the designer
// lays it out, every object inside the page's margins: a dialog page whose combo box (the year)
// and check box (large orders only) feed the three queries, a cross-tab of the year's sales in
// the title, a row per month, and in the summary the grand total with a sub-report of the best
// customers at the left margin. The user chooses on the page with the mouse and keys; read
// through the preview's own search, the total is the database's for the choice and the
// sub-report object itself is printed nowhere. (The table counts every order of the year, so
// that its own grand total is another number.)
#include <gtest/gtest.h>

#include <QComboBox>
#include <QProcess>
#include <memory>

#include "app/startup.h"
#include "app/tests/shell/preview_search.h"
#include "app/tests/shell/x_server.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/registries.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/db/bde/database.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/dialog_controls/controls.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const char* const kMonthsSql =
    "SELECT strftime('%m', order_date) AS m, sum(total) AS total FROM orders "
    "WHERE strftime('%Y', order_date) = :y AND (:large = 0 OR total >= 10000) "
    "GROUP BY 1 ORDER BY 1";

// The report over the sample database file db, written to file.
void WriteShopReport(const QString& file, const QString& db) {
  TComponent owner;
  TjqReport report(&owner);
  jqCurReport = &report;
  TjqPage& page = *report.Pages->Pages(report.Pages->Add());
  TjqPage& best = *report.Pages->Pages(report.Pages->Add());
  TjqPage& dialog = *report.Pages->Pages(report.Pages->Add());
  dialog.PageKind = ptDialog;
  dialog.FormCaption = QStringLiteral("Параметры");
  dialog.FormWidth = 300;
  dialog.FormHeight = 160;
  const auto control = [&](const char* cls, const char* name, int x, int y) {
    std::unique_ptr<TjqView> c = jqCreateObject(otAddIn, QString::fromLatin1(cls));
    TjqView* v = c.get();
    if (!v) return v;
    dialog.Add(std::move(c));
    v->SetPropValue(QStringLiteral("Name"), QString::fromLatin1(name));
    v->SetBounds(x, y, 120, 24);
    return v;
  };
  auto* years =
      dynamic_cast<TjqComboBoxControl*>(control("TjqComboBoxControl", "ComboBox1", 10, 10));
  ASSERT_NE(years, nullptr);
  years->SetStyle(2);
  years->ComboBox->addItems(
      {QStringLiteral("2021"), QStringLiteral("2022"), QStringLiteral("2023")});
  years->SetPropValue(QStringLiteral("ITEMINDEX"), 0);
  TjqView* large = control("TjqCheckBoxControl", "CheckBox1", 10, 50);
  ASSERT_NE(large, nullptr);
  large->SetPropValue(QStringLiteral("CAPTION"), QStringLiteral("Крупные"));
  TjqView* ok = control("TjqButtonControl", "Button1", 10, 100);
  ASSERT_NE(ok, nullptr);
  ok->SetPropValue(QStringLiteral("MODALRESULT"), 1);
  // The year from the combo box, the check box as 0 or not, in the order the text names them.
  const auto query = [&](const char* name, const QString& sql, const QStringList& params) {
    std::unique_ptr<TjqView> q = jqCreateObject(otAddIn, QStringLiteral("TjqBDEQuery"));
    auto* v = dynamic_cast<TjqBDEQuery*>(q.get());
    ASSERT_NE(v, nullptr);
    dialog.Add(std::move(q));
    v->SetPropValue(QStringLiteral("Name"), QString::fromLatin1(name));
    v->SetPropValue(QStringLiteral("DatabaseName"), db);
    v->SetPropValue(QStringLiteral("SQL"), sql);
    for (int i = 0; i < params.size(); ++i) {
      const bool year = params[i] == u"ComboBox1.Text";
      v->SetParamType(i, year ? ftString : ftInteger);
      v->SetParamKind(i, 1);
      v->SetParamText(i, params[i]);
    }
  };
  const QStringList both{QStringLiteral("ComboBox1.Text"), QStringLiteral("CheckBox1.Checked")};
  query("QMonth", QString::fromLatin1(kMonthsSql), both);
  query("QSales", QStringLiteral("SELECT c.name AS name, o.status AS status, o.total AS total "
                                 "FROM orders o JOIN customers c USING (customer_id) "
                                 "WHERE strftime('%Y', o.order_date) = :y"),
        {QStringLiteral("ComboBox1.Text")});
  query("QBest", QStringLiteral("SELECT customer_id, sum(total) AS s FROM orders "
                                "WHERE strftime('%Y', order_date) = :y AND "
                                "(:large = 0 OR total >= 10000) GROUP BY 1 ORDER BY 2 DESC "
                                "LIMIT 10"),
        both);

  const int left = page.LeftMargin();
  const auto band = [](TjqPage& on, int type, const char* name, int top, int height,
                       const QString& source) {
    auto b = std::make_unique<TjqBandView>();
    b->Name = QString::fromLatin1(name);
    b->SetBandType(type);
    b->SetBounds(0, top, 700, height);
    b->Flags = 0;
    b->FormatStr = source;
    on.Add(std::move(b));
  };
  const auto memo = [](TjqPage& on, const char* name, int x, int y, int width,
                       const QString& text) {
    auto m = std::make_unique<TjqMemoView>();
    m->Name = QString::fromLatin1(name);
    m->SetBounds(x, y, width, 16);
    m->Memo.SetText(text);
    TjqMemoView* result = m.get();
    on.Add(std::move(m));
    return result;
  };
  band(page, btReportTitle, "ReportTitle1", 0, 40, QString());
  memo(page, "Caption1", left, 2, 200, QStringLiteral("Продажи"));
  std::unique_ptr<TjqView> cross = jqCreateObject(otAddIn, QStringLiteral("TjqCrossView"));
  ASSERT_NE(cross, nullptr);
  cross->Name = QStringLiteral("Cross1");
  cross->SetBounds(left + 260, 10, 348, 94);
  cross->Memo.SetText(QStringLiteral("DialogForm._QSales\r\nname+;\r\nstatus+;\r\ntotal+;"));
  page.Add(std::move(cross));
  band(page, btMasterData, "MasterData1", 120, 20, QStringLiteral("DialogForm._QMonth"));
  memo(page, "Month", left, 122, 40, QStringLiteral("[DialogForm.QMonth.\"m\"]"));
  memo(page, "MonthTotal", left + 60, 122, 200, QStringLiteral("[DialogForm.QMonth.\"total\"]"));
  band(page, btReportSummary, "ReportSummary1", 320, 60, QString());
  TjqMemoView* total = memo(
      page, "GrandTotal", left + 60, 322, 300,
      QStringLiteral("[SUM([DialogForm.QMonth.\"total\"], MasterData1)]"));
  total->Format = 0x0104022C;  // number, custom pattern, 2 decimals, ','
  total->FormatStr = QStringLiteral("#,##0.00");
  auto sub = std::make_unique<TjqSubReportView>();
  sub->Name = QStringLiteral("SubReport1");
  sub->SetBounds(left, 345, 40, 16);
  sub->PageIndex = 1;
  page.Add(std::move(sub));
  band(best, btMasterData, "BestData", 20, 16, QStringLiteral("DialogForm._QBest"));
  memo(best, "BestSum", left, 20, 200, QStringLiteral("[DialogForm.QBest.\"s\"]"));
  report.SaveToFile(file);
  jqCurReport = nullptr;
}

TEST(ShopReportX11, TheSummaryBesideASubReportShowsTheDatabasesTotal) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString db = folder + QStringLiteral("/shop.db");
  {
    QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    CreateDatabaseFromScript(db, QString::fromUtf8(script.readAll()));
  }
  // sqlite3's own total in cents for what the user chooses (2022, large orders); the report's
  // format writes its last digits as "300,81".
  QProcess sqlite;
  sqlite.start(QStringLiteral("sqlite3"),
               {db, QStringLiteral("SELECT CAST(round(sum(total) * 100) AS INTEGER) FROM orders "
                                   "WHERE strftime('%Y', order_date) = '2022' AND "
                                   "total >= 10000")});
  ASSERT_TRUE(sqlite.waitForFinished(30000));
  const QString cents = QString::fromLatin1(sqlite.readAllStandardOutput()).trimmed();
  ASSERT_GT(cents.size(), 5) << cents.toStdString();
  const QString tail = cents.right(5).left(3) + u',' + cents.right(2);

  const QString report = folder + QStringLiteral("/shop.jqf");
  {
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    TQuarnelApplication app;
    ASSERT_NO_FATAL_FAILURE(WriteShopReport(report, db));
  }
  QProcess program;
  const quint32 main = x.StartMain(program, folder + QStringLiteral("/config"), {report});
  ASSERT_NE(main, 0u) << "the program did not start";

  // The second year and the check box, chosen on the page; then OK.
  const quint32 page = x.Window(QStringLiteral("Параметры"));
  ASSERT_NE(page, 0u) << "the dialog page did not show";
  const auto click = [&x, page](int px, int py) {
    x.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(page)});
    x.Tool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(page),
            QString::number(px), QString::number(py), QStringLiteral("click"),
            QStringLiteral("1")});
  };
  click(20, 62);  // the check box
  // Back to the combo box before it, and its next year.
  x.Tool({QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("Down")});
  click(60, 112);  // OK
  const quint32 preview = x.Window(QStringLiteral("Предварительный просмотр"));
  ASSERT_NE(preview, 0u) << "the report was not previewed";

  const QString shot = folder + QStringLiteral("/shot.png");
  EXPECT_EQ(SearchPreview(x, preview, tail, shot), TSearchOutcome::Marked)
      << "the grand total does not end in " << tail.toStdString();
  EXPECT_EQ(SearchPreview(x, preview, QStringLiteral("SubReport1"), shot),
            TSearchOutcome::NotFound);
  ASSERT_TRUE(x.CloseProgram(program, main)) << "the program still runs";
}

}  // namespace
}  // namespace quarnel::test
