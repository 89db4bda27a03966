// The cross-tab object: its record by version, properties, popup items, the chain of report
// events shared by several cross-tabs, and its table over the sample database.
#include "report_addins/crosstab/cross_view.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/formatting.h"
#include "report_addins/crosstab/dictionary_form.h"
#include "report_addins/tests/addins_fixture.h"
#include "report_addins/tests/crosstab/printed_table.h"
#include "tests/common/prompt_bound.h"

namespace quarnel::test {
namespace {

using CrossViewTest = AddInsTest;

TEST_F(CrossViewTest, ConstructorSettings) {
  NewReport();
  TjqCrossView view;
  EXPECT_EQ(view.NameStem, QStringLiteral("Cross"));
  EXPECT_EQ(view.TypeCode, otAddIn);
  EXPECT_EQ(view.Flags, 0x6000);
  EXPECT_EQ(view.FrameTyp, 15);
  EXPECT_EQ(view.Restrictions, 0x11);
  EXPECT_EQ(view.Width, 348);
  EXPECT_EQ(view.Height, 94);
  EXPECT_FALSE(view.Visible);
  view.DefineProperties();
  EXPECT_EQ(view.FindPropRec(QStringLiteral("Name")), nullptr);
  ASSERT_NE(view.FindPropRec(QStringLiteral("Dictionary")), nullptr);
  view.SetPropValue(QStringLiteral("maxnamelen"), 3);
  view.SetPropValue(QStringLiteral("DataCaption"), QStringLiteral("Поля"));
  EXPECT_EQ(view.MaxNameLen, 3);
  EXPECT_EQ(view.GetPropValue(QStringLiteral("DATACAPTION")).AsString(), QStringLiteral("Поля"));
  EXPECT_EQ(view.GetPropValue(QStringLiteral("ShowHeader")).AsBoolean(), true);
}

TEST_F(CrossViewTest, RegistrationUsesTheHintTextAndLeavesAtExit) {
  auto indexOf = [] {
    for (int i = 0; i < jqAddInsCount; ++i)
      if (jqAddIns[i].ViewClass == jqViewClassOf<TjqCrossView>()) return i;
    return -1;
  };
  ASSERT_GE(indexOf(), 0);
  EXPECT_EQ(jqAddIns[indexOf()].PaletteHint, QStringLiteral("Вставить Кросс-таб объект"));
  EXPECT_EQ(jqAddIns[indexOf()].PaletteBitmap->Width(), 16);
  std::unique_ptr<TjqView> view = jqCreateObject(otAddIn, QStringLiteral("TjqCrossView"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->NameStem, QStringLiteral("Cross"));
  jqUnRegisterAddIns();
  EXPECT_EQ(indexOf(), -1);
  jqRegisterAddIns();
  EXPECT_GE(indexOf(), 0);
}

TEST_F(CrossViewTest, RecordByVersion) {
  NewReport();
  TjqCrossView source;
  source.Name = QStringLiteral("Cross1");
  source.InternalFrame = true;
  source.ShowHeader = false;
  source.ShowGrandTotal = false;
  source.DataWidth = 70;
  source.HeaderWidth = 90;
  source.Dictionary.SetText(QStringLiteral("Amount+sum=Сумма\r\nQty+count=Кол-во"));
  source.MaxNameLen = 3;
  source.DataCaption = QStringLiteral("Поля");

  struct Case {
    const char* name;
    quint8 version;
    bool oldForm;  // written before the record had version bytes
  } cases[] = {{"version 3", 3, false}, {"version 2", 2, false}, {"version 0", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjqScopedValue<quint8> keepVersion(jqStreamVersion, quint8(c.oldForm ? 23 : jqStreamVersion));
    TMemoryStream s;
    source.SubVersion = c.version;
    source.TjqView::SaveToStream(s);
    jqWriteByte(s, 1);
    jqWriteByte(s, 0);
    jqWriteByte(s, 0);
    if (c.version >= 1) {
      jqWriteByte(s, 0);
      jqWriteInteger(s, 70);
      jqWriteInteger(s, 90);
    }
    if (c.version >= 2) {
      jqWriteString(s, source.Dictionary.Text().chopped(2));
      jqWriteInteger(s, 3);
    }
    if (c.version >= 3) jqWriteString(s, QStringLiteral("Поля"));
    s.SetPosition(0);
    TjqCrossView loaded;
    loaded.Dictionary.Add(QStringLiteral("stale=1"));
    loaded.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_TRUE(loaded.InternalFrame);
    EXPECT_FALSE(loaded.ShowHeader);
    EXPECT_EQ(loaded.ShowGrandTotal, c.version < 1);
    EXPECT_EQ(loaded.DataWidth, c.version >= 1 ? 70 : -1);
    EXPECT_EQ(loaded.HeaderWidth, c.version >= 1 ? 90 : -1);
    EXPECT_EQ(loaded.Dictionary.Count(), c.version >= 2 ? 2 : 0);
    EXPECT_EQ(loaded.MaxNameLen, c.version >= 2 ? 3 : 100);
    EXPECT_EQ(loaded.DataCaption, c.version >= 3 ? QStringLiteral("Поля") : QStringLiteral("Data"));
  }

  // Saving writes version 3 and reads back the same bytes.
  TMemoryStream first, second;
  source.SaveToStream(first);
  first.SetPosition(0);
  TjqCrossView copy;
  copy.LoadFromStream(first);
  copy.SaveToStream(second);
  EXPECT_EQ(first.Bytes(), second.Bytes());
  EXPECT_EQ(copy.Dictionary.Values(QStringLiteral("Qty+count")), QStringLiteral("Кол-во"));

  // A record cut short is an error, not a crash.
  const QByteArray bytes = first.Bytes();
  for (qsizetype cut : {bytes.size() - 1, bytes.size() - 6, qsizetype(40)}) {
    TMemoryStream s;
    s.WriteBytes(bytes.left(cut));
    s.SetPosition(0);
    TjqCrossView broken;
    EXPECT_THROW(broken.LoadFromStream(s), Exception) << cut;
  }
}

TEST_F(CrossViewTest, HookChainPassesEventsOnAndSurvivesRemoval) {
  for (int removed : {0, 1}) {
    SCOPED_TRACE(removed);
    TjqReport& report = NewReport();
    QStringList calls;
    report.OnBeforeBuildPages = [&] { calls << QStringLiteral("report"); };
    report.OnEndDoc = [&] { calls << QStringLiteral("end"); };
    auto first = std::make_unique<TjqCrossView>();
    auto second = std::make_unique<TjqCrossView>();
    TjqCrossView* views[] = {first.get(), second.get()};
    EXPECT_EQ(TjqCrossLists::Instance().ViewsOf(&report).size(), 2u);
    for (TjqCrossView* v : views) v->Visible = true;
    report.OnBeforeBuildPages();
    EXPECT_FALSE(first->Visible);
    EXPECT_FALSE(second->Visible);
    EXPECT_EQ(calls, QStringList{QStringLiteral("report")});

    // Either view leaves; the other and the report's own handler still run.
    (removed == 0 ? first : second).reset();
    TjqCrossView* left = removed == 0 ? second.get() : first.get();
    left->Visible = true;
    calls.clear();
    report.OnBeforeBuildPages();
    report.OnEndDoc();
    EXPECT_FALSE(left->Visible);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("report"), QStringLiteral("end")}));
    (removed == 0 ? second : first).reset();
    EXPECT_TRUE(TjqCrossLists::Instance().ViewsOf(&report).empty());
    calls.clear();
    report.OnBeforeBuildPages();
    EXPECT_EQ(calls, QStringList{QStringLiteral("report")});
  }
}

TEST_F(CrossViewTest, TemplatesAndPopupItems) {
  NewReport();
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 20, 20, 348, 94);
  Draw(*view, 400, 150);
  auto* cell = dynamic_cast<TjqMemoView*>(report_->FindObject(QStringLiteral("CellMemoCross1")));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->Memo.Get(0), QStringLiteral("Показатель"));
  EXPECT_EQ(cell->Alignment, 1);
  EXPECT_EQ(cell->Left, 112);
  auto* grand =
      dynamic_cast<TjqMemoView*>(report_->FindObject(QStringLiteral("GrandRowTotalMemoCross1")));
  ASSERT_NE(grand, nullptr);
  EXPECT_EQ(grand->FillColor, RGB(192, 192, 192));
  EXPECT_EQ(Page().Count(), 8);

  QMenu menu;
  view->FillPopupMenu(&menu);
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("Показывать заголовок"));
  EXPECT_TRUE(menu.actions()[2]->isChecked());
  menu.actions()[0]->trigger();
  EXPECT_TRUE(view->RepeatCaptions);

  // Deleting the cross-tab deletes its templates.
  Page().Delete(0);
  EXPECT_EQ(Page().Count(), 0);
}

TEST_F(CrossViewTest, TableOverSampleDatabaseMatchesSqlite) {
  TjqReport& report = NewReport();
  UseSampleProducts(QStringLiteral(
      "SELECT o.status, CAST(strftime('%Y', o.order_date) AS INTEGER) AS y, l.quantity AS q, "
      "l.discount AS d, l.price AS p FROM orders o JOIN order_lines l USING (order_id)"));
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
  view->Memo.SetText(
      QStringLiteral("ProductsDS\r\nSTATUS+;Y;\r\nQ;\r\nP+;D+count;P+min;P+max;D+avg;"));
  report.OnBeforeBuildPages();
  ASSERT_FALSE(view->NotBuilt);
  const TjqCross& cross = *view->Cross;

  const QString file = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
  const QString from = QStringLiteral(" FROM orders o JOIN order_lines l USING (order_id)");
  const auto base = SqliteRows(
      file, QStringLiteral("SELECT status, CAST(strftime('%Y', order_date) AS INTEGER), "
                           "quantity, round(SUM(price), 6), COUNT(discount), MIN(price), "
                           "MAX(price), AVG(discount)") +
                from + QStringLiteral(" GROUP BY 1, 2, 3"));
  ASSERT_GT(base.size(), 50u);
  auto num = [](double d) { return Format(QStringLiteral("%2.6f"), {d}).rightJustified(32, u' '); };
  for (const auto& row : base) {
    const QString rowKey = row[0] + u';' + num(row[1].toDouble());
    const QString columnKey = num(row[2].toDouble());
    SCOPED_TRACE((rowKey + u'/' + columnKey).toStdString());
    for (int i = 0; i < 5; ++i) {
      const Variant got = cross.GetValue(rowKey, columnKey, i);
      if (row[3 + i] == u"NULL") {
        EXPECT_TRUE(got.IsNull()) << i;
      } else {
        ASSERT_FALSE(got.IsNull()) << i;
        EXPECT_NEAR(got.AsDouble(), row[3 + i].toDouble(), 1e-6) << i;
      }
    }
  }
  // Subtotals of the outer row field: sums of base cells per status and quantity.
  const auto subtotals = SqliteRows(
      file, QStringLiteral("SELECT status, quantity, round(SUM(price), 6), COUNT(discount)") +
                from + QStringLiteral(" GROUP BY 1, 2"));
  for (const auto& row : subtotals) {
    const Variant got = cross.GetValue(row[0] + QStringLiteral("+;+"), num(row[1].toDouble()), 0);
    EXPECT_NEAR(got.AsDouble(), row[2].toDouble(), 1e-6);
    EXPECT_EQ(cross.GetValue(row[0] + QStringLiteral("+;+"), num(row[1].toDouble()), 1).AsInteger(),
              row[3].toInt());
  }
  const auto grand = SqliteRows(file, QStringLiteral("SELECT round(SUM(price), 6), "
                                                     "COUNT(discount), MIN(price), MAX(price)") +
                                          from);
  const int last = cross.RowCount() - 1, lastColumn = cross.ColumnCount() - 1;
  EXPECT_NEAR(cross.GetValueAt(last, lastColumn, 0).AsDouble(), grand[0][0].toDouble(), 1e-6);
  EXPECT_EQ(cross.GetValueAt(last, lastColumn, 1).AsInteger(), grand[0][1].toInt());
  EXPECT_NEAR(cross.GetValueAt(last, lastColumn, 2).AsDouble(), grand[0][2].toDouble(), 1e-9);
  EXPECT_NEAR(cross.GetValueAt(last, lastColumn, 3).AsDouble(), grand[0][3].toDouble(), 1e-9);
  report.OnEndDoc();
  EXPECT_EQ(view->Cross, nullptr);
}

TEST_F(CrossViewTest, ReportBuildsIntoPreparedPages) {
  TjqReport& report = NewReport();
  const QString from =
      QStringLiteral(" FROM orders o JOIN order_lines l USING (order_id) WHERE l.quantity <= 3");
  UseSampleProducts(QStringLiteral("SELECT o.status AS s, CAST(strftime('%Y', o.order_date) AS "
                                   "INTEGER) AS y, l.quantity AS q, l.price AS p") +
                    from);
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
  view->Memo.SetText(QStringLiteral("ProductsDS\r\nS+;Y;\r\nQ;\r\nP+;P+count;P+min;P+max;P+avg;"));
  view->DataWidth = 90;
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_GT(report.PreparedPages->Count(), 0);

  // The printed grid of every page: rows by top, columns by left.
  std::vector<std::vector<QString>> rows;
  for (int page = 0; page < report.PreparedPages->Count(); ++page) {
    std::map<int, std::map<int, QString>> grid;
    for (TjqView* v : PreparedObjects(page)) grid[v->Top][v->Left] = v->Memo.Text().trimmed();
    for (const auto& [top, cells] : grid) {
      rows.emplace_back();
      for (const auto& [left, text] : cells) rows.back().push_back(text);
    }
  }
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
  const QString inner = QStringLiteral(
                            "SELECT o.status AS s, CAST(strftime('%Y', o.order_date) "
                            "AS INTEGER) AS y, l.quantity AS q, l.price AS p") +
                        from;
  auto expected = [&](const QString& where, int field) {
    static const char* const kinds[] = {"SUM(p)", "COUNT(p)", "MIN(p)", "MAX(p)"};
    const QString sql =
        field < 4 ? QStringLiteral("SELECT %1 FROM (%2) WHERE %3").arg(kinds[field], inner, where)
                  : QStringLiteral(
                        "SELECT AVG(a) FROM (SELECT AVG(p) a FROM (%1) WHERE %2 "
                        "GROUP BY s, y, q)")
                        .arg(inner, where);
    return SqliteRows(file, sql)[0][0].toDouble();
  };
  // A record row starts with the status (empty while it continues), the year and the cell
  // captions, a subtotal row with "Итого", the grand-total row with "Общий итог"; then
  // quantities 1, 2, 3 and the grand-total column. Cell field i prints i rows lower, with the
  // four values only.
  int checked = 0, field = 5;
  QString status, where;
  for (const auto& r : rows) {
    if (r.size() == 7 && (r[0] == u"Итого" || r[0] == u"Общий итог" || r[1].toInt() > 2000)) {
      if (r[0] == u"Итого") {
        where = QStringLiteral("s = '%1'").arg(status);
      } else if (r[0] == u"Общий итог") {
        where = QStringLiteral("1");
      } else {
        if (!r[0].isEmpty()) status = r[0];
        where = QStringLiteral("s = '%1' AND y = %2").arg(status, r[1]);
      }
      field = 0;
    } else if (r.size() == 4 && field < 4) {
      ++field;
    } else {
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      const QString cellWhere = k < 3 ? where + QStringLiteral(" AND q = %1").arg(k + 1) : where;
      const QString text = r[r.size() - 4 + std::size_t(k)];
      SCOPED_TRACE((cellWhere + u' ' + QString::number(field) + u' ' + text).toStdString());
      EXPECT_NEAR(StrToFloat(text), expected(cellWhere, field), 0.006);
      ++checked;
    }
  }
  EXPECT_EQ(checked, (5 * 3 + 5 + 1) * 5 * 4);
  // The generated objects are gone once the report form is restored.
  EXPECT_EQ(report.FindObject(QStringLiteral("CrossData1Cross1")), nullptr);
}

// A cell template with a display format of its own: two builds print the same formatted cells,
// the report form saved after them has the bytes it had before, and the same form loaded again
// into the report (as the main window does for every preview) prints them formatted too.
// Cancel while a cross-tab computes its table over 1,000,000 rows is taken within a second:
// the computation lets the window repaint and looks for the stop as it reads.
TEST_F(CrossViewTest, CancelDuringTheComputationEndsWithinASecond) {
  TjqReport& report = NewReport();
  // A table with declared types: the data set opens at once, and the time goes to the table.
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("million.db"));
  CreateDatabaseFromScript(
      file, QStringLiteral(
                "CREATE TABLE t (r TEXT, c INTEGER, v INTEGER); INSERT INTO t "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                "SELECT 'Отдел ' || (i % 500), i % 60, i FROM n;"));
  UseQuery(file, QStringLiteral("SELECT r, c, v FROM t"));
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
  view->Memo.SetText(QStringLiteral("ProductsDS\r\nR;\r\nC;\r\nV+;"));
  constexpr int kCancelAt = 300;
  QTimer::singleShot(kCancelAt, [&report] { report.StopRequested = true; });
  QElapsedTimer clock;
  clock.start();
  report.PrepareReport();
  EXPECT_TRUE(report.StopRequested);
  EXPECT_LT(clock.elapsed(), kCancelAt + PromptBound(1000));
}

// A table that memory cannot hold ends the build with one box that names the cross-tab, its
// page and the object.
TEST_F(CrossViewTest, ATableBeyondMemoryIsToldByName) {
  TjqReport& report = NewReport();
  report.Pages->Pages(0)->Name = QStringLiteral("Page1");
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("square.db"));
  CreateDatabaseFromScript(
      file, QStringLiteral(
                "CREATE TABLE t (r TEXT, c TEXT, v INTEGER); INSERT INTO t "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "SELECT 'r' || i, 'c' || i, i FROM n;"));
  UseQuery(file, QStringLiteral("SELECT r, c, v FROM t"));
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
  view->Memo.SetText(QStringLiteral("ProductsDS\r\nR;\r\nC;\r\nV+;"));
  const size_t before = ui_.Calls().size();
  EXPECT_FALSE(report.PrepareReport());
  ASSERT_EQ(ui_.Calls().size(), before + 1);
  const QString told = ui_.Calls().back().Text;
  EXPECT_TRUE(told.contains(QStringLiteral("\rОбъект: Cross1\r"))) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("Кросс-таблица Cross1 (страница Page1) слишком велика.")))
      << told.toStdString();
  EXPECT_EQ(report.PreparedPages->Count(), 0);
}

TEST_F(CrossViewTest, BuildsAndReloadsKeepTheCellFormat) {
  TjqReport& report = NewReport();
  UseSampleProducts(QStringLiteral("SELECT o.status AS s, l.quantity AS q, l.price * 40 AS p "
                                   "FROM orders o JOIN order_lines l USING (order_id) "
                                   "WHERE l.quantity <= 3"));
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
  view->Memo.SetText(QStringLiteral("ProductsDS\r\nS;\r\nQ;\r\nP+;"));
  view->DataWidth = 110;
  Draw(*view, 400, 150);
  auto* cell = dynamic_cast<TjqMemoView*>(report.FindObject(QStringLiteral("CellMemoCross1")));
  ASSERT_NE(cell, nullptr);
  cell->Format = 16974380;  // "1 234,50"
  const QByteArray designed = SaveForm();

  // The data cells of the build, row by row.
  const auto cells = [this] {
    QStringList texts;
    for (int page = 0; page < report_->PreparedPages->Count(); ++page)
      for (TjqView* v : PreparedObjects(page))
        if (v->Name.startsWith(u"CrossMemo@")) texts << v->Memo.Text().trimmed();
    return texts;
  };
  ASSERT_TRUE(report.PrepareReport());
  const QStringList first = cells();
  ASSERT_FALSE(first.isEmpty());
  // Every value of the table, its totals too (their templates are left as text), in the cells'
  // format.
  const QRegularExpression grouped(QStringLiteral("^\\d{1,3}([ \\x{a0}]\\d{3})*,\\d\\d$"));
  EXPECT_GT(std::count_if(first.begin(), first.end(),
                          [&](const QString& t) { return grouped.match(t).hasMatch(); }),
            4)
      << first.join(u'/').toStdString();
  for (const QString& text : first)
    if (!text.isEmpty()) {
      EXPECT_TRUE(grouped.match(text).hasMatch()) << text.toStdString();
    }
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(cells(), first);
  EXPECT_EQ(FirstDifference(SaveForm(), designed), -1);

  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    TMemoryStream in;
    in.WriteBytes(designed + QByteArray(8, '\0'));
    in.SetPosition(0);
    ASSERT_TRUE(report.LoadFromStream(in));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(cells(), first);
    EXPECT_EQ(FirstDifference(SaveForm(), designed), -1);
  }
}

TEST_F(CrossViewTest, OptionsShapeThePrintedTable) {
  struct Case {
    const char* name;
    std::function<void(TjqCrossView&)> set;
    std::function<void(const QStringList& names, const QStringList& texts, quint16 headerFlags)>
        check;
  } cases[] = {
      {"defaults", [](TjqCrossView&) {},
       [](const QStringList& names, const QStringList& texts, quint16 headerFlags) {
         EXPECT_TRUE(names.contains(QStringLiteral("CrossMemo~0~0Cross1")));
         EXPECT_TRUE(texts.contains(QStringLiteral("Общий итог")));
         EXPECT_TRUE(texts.contains(QStringLiteral("Data")));
         EXPECT_FALSE(names.contains(QStringLiteral("CrossFooterMemoCross1")));
         EXPECT_EQ(headerFlags & TjqBandView::flRepeatHeader, 0);
       }},
      {"no header", [](TjqCrossView& v) { v.ShowHeader = false; },
       [](const QStringList& names, const QStringList& texts, quint16) {
         for (const QString& n : names)
           EXPECT_FALSE(n.startsWith(u"CrossMemo~")) << n.toStdString();
         EXPECT_FALSE(texts.contains(QStringLiteral("Data")));
       }},
      {"no grand total", [](TjqCrossView& v) { v.ShowGrandTotal = false; },
       [](const QStringList&, const QStringList& texts, quint16) {
         EXPECT_FALSE(texts.contains(QStringLiteral("Общий итог")));
       }},
      {"legend",
       [](TjqCrossView& v) {
         v.MaxNameLen = 3;
         v.Dictionary.SetText(
             QStringLiteral("Amount+sum=Amount\r\nQuantity+count=Quantity\r\nC=Category"));
       },
       [](const QStringList& names, const QStringList& texts, quint16) {
         const qsizetype at = names.indexOf(QStringLiteral("CrossFooterMemoCross1"));
         ASSERT_GE(at, 0);
         EXPECT_EQ(texts[at], QStringLiteral("* - Amount\r\n** - Quantity"));
         EXPECT_TRUE(texts.contains(QStringLiteral("*\r\n**")));
         EXPECT_TRUE(texts.contains(QStringLiteral("Category")));  // never shortened
       }},
      {"repeated captions", [](TjqCrossView& v) { v.RepeatCaptions = true; },
       [](const QStringList&, const QStringList&, quint16 headerFlags) {
         EXPECT_NE(headerFlags & TjqBandView::flRepeatHeader, 0);
       }},
  };
  UseSampleProducts(
      QStringLiteral("SELECT category AS c, in_stock AS k, price AS amount, "
                     "product_id AS quantity FROM products WHERE product_id <= 20"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjqReport& report = NewReport();
    quint16 headerFlags = 0;
    report.OnEndDoc = [&] {
      if (TjqView* band = report.FindObject(QStringLiteral("CrossHeader1Cross1")))
        headerFlags = band->Flags;
    };
    auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
    view->Memo.SetText(QStringLiteral("ProductsDS\r\nC;\r\nK;\r\nAmount+sum;Quantity+count;"));
    c.set(*view);
    ASSERT_TRUE(report.PrepareReport());
    QStringList names, texts;
    for (int p = 0; p < report.PreparedPages->Count(); ++p)
      for (TjqView* v : PreparedObjects(p)) {
        names << v->Name;
        texts << v->Memo.Text().trimmed();
      }
    c.check(names, texts, headerFlags);
  }
}

TEST_F(CrossViewTest, IncompleteConfigurationBuildsNothing) {
  TjqReport& report = NewReport();
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
  for (const char* text : {"", "DS\r\nA;\r\nB;", "DS\r\n \r\nB;\r\nC+;"}) {
    view->Memo.SetText(QString::fromUtf8(text));
    report.OnBeforeBuildPages();
    EXPECT_TRUE(view->NotBuilt) << text;
    EXPECT_EQ(view->Cross, nullptr);
  }
}

TEST_F(CrossViewTest, DictionaryEditorFillsEmptyDictionary) {
  NewReport();
  TjqCrossView view;
  view.Memo.SetText(QStringLiteral("DS\r\nCountry+;City;\r\nYear+;\r\nAmount+;Amount+count;"));
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TDictionaryForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      shown = form->Memo1->toPlainText();
      form->Memo1->setPlainText(QStringLiteral("Country=Страна\nCity=Город"));
      (ok ? form->OkButton : form->CancelButton)->click();
    });
    view.DefineProperties();
    view.FindPropRec(QStringLiteral("Dictionary"))->EditorHook(&view);
    if (!ok) {
      EXPECT_EQ(shown, QStringLiteral("Country=\nCity=\nYear=\nAmount+=\nAmount+count="));
      EXPECT_EQ(view.Dictionary.Count(), 5);
    } else {
      EXPECT_EQ(view.Dictionary.Count(), 2);
      EXPECT_EQ(view.Caption(QStringLiteral("City")), QStringLiteral("Город"));
      EXPECT_EQ(view.Caption(QStringLiteral("Year")), QStringLiteral("Year"));
    }
  }
}

TEST_F(CrossViewTest, ShortenedCaptionsAndLegend) {
  NewReport();
  TjqCrossView view;
  view.MaxNameLen = 3;
  view.Dictionary.SetText(QStringLiteral("Amount+sum=Amount\r\nQuantity+count=Quantity"));
  EXPECT_EQ(view.Shorten(view.Caption(QStringLiteral("Amount+sum"))), QStringLiteral("*"));
  EXPECT_EQ(view.Shorten(view.Caption(QStringLiteral("Quantity+count"))), QStringLiteral("**"));
  EXPECT_EQ(view.Shorten(QStringLiteral("Amount")), QStringLiteral("*"));
  EXPECT_EQ(view.Shorten(QStringLiteral("Qty")), QStringLiteral("Qty"));
  EXPECT_EQ(view.LegendText(), QStringLiteral("* - Amount\r\n** - Quantity"));
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// More columns than a page is wide and more rows than it is high: a year caption cut at the
// right margin goes on as an empty cell on the next page, and RepeatCaptions repeats both
// header bands on every page.
TEST_F(CrossViewTest, CaptionsAcrossPages) {
  UseSampleProducts(QStringLiteral(
      "SELECT o.customer_id AS s, CAST(strftime('%Y', o.order_date) AS INTEGER) AS y, "
      "CAST(strftime('%m', o.order_date) AS INTEGER) AS m, o.total AS t FROM orders o "
      "WHERE o.customer_id <= 120"));
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeated captions" : "captions once");
    TjqReport& report = NewReport();
    auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
    view->Memo.SetText(QStringLiteral("ProductsDS\r\nS;\r\nY+;M;\r\nT+;"));
    view->DataWidth = 90;
    view->RepeatCaptions = repeat;
    ASSERT_TRUE(report.PrepareReport());
    const int pages = report.PreparedPages->Count();
    ASSERT_GT(pages, 6);
    struct PageCaptions {
      std::vector<TjqView*> years, cells;  // header row 1 and the data cells, left to right
      int rowHeaders = 0;
    };
    std::vector<PageCaptions> all(static_cast<std::size_t>(pages));
    for (int p = 0; p < pages; ++p) {
      PageCaptions& page = all[std::size_t(p)];
      for (TjqView* v : PreparedObjects(p)) {
        if (v->Name == u"CrossMemo_1Cross1") page.years.push_back(v);
        if (v->Name == u"CrossMemo@0Cross1") page.cells.push_back(v);
        if (v->Name == u"CrossMemo0Cross1") ++page.rowHeaders;
      }
      auto byLeft = [](const TjqView* a, const TjqView* b) { return a->Left < b->Left; };
      std::sort(page.years.begin(), page.years.end(), byLeft);
      std::sort(page.cells.begin(), page.cells.end(), byLeft);
    }
    int continued = 0, headed = 0, rowHeaded = 0;
    for (int p = 0; p < pages; ++p) {
      SCOPED_TRACE(p);
      const PageCaptions& page = all[std::size_t(p)];
      headed += page.years.empty() ? 0 : 1;
      rowHeaded += page.rowHeaders > 0 ? 1 : 0;
      if (page.years.empty()) continue;
      // The year row covers the data columns exactly: no gap, no overlap.
      ASSERT_FALSE(page.cells.empty());
      int x = page.cells.front()->Left;
      for (const TjqView* year : page.years) {
        EXPECT_EQ(year->Left, x) << year->Memo.Text().toStdString();
        x += year->Width;
      }
      int right = 0;
      for (const TjqView* cell : page.cells) right = std::max(right, cell->Left + cell->Width);
      EXPECT_EQ(x, right);
      if (!page.years.front()->Memo.Text().trimmed().isEmpty()) continue;
      // A continuation: a caption cut on the page before keeps its right line only with
      // RepeatCaptions (a continuation cut again has none to keep).
      ++continued;
      ASSERT_GT(p, 0);
      const PageCaptions& before = all[std::size_t(p - 1)];
      ASSERT_FALSE(before.years.empty());
      const TjqView* cut = before.years.back();
      if (!cut->Memo.Text().trimmed().isEmpty()) {
        EXPECT_EQ((cut->FrameTyp & 1) != 0, repeat);
      }
      EXPECT_EQ(page.years.front()->FrameTyp & 4, 0);
    }
    EXPECT_GE(continued, 3);
    if (repeat) {
      EXPECT_EQ(headed, pages);
      EXPECT_EQ(rowHeaded, pages);
    } else {
      EXPECT_LT(headed, pages);
      EXPECT_LT(rowHeaded, pages);
      EXPECT_FALSE(all[0].years.empty());
      EXPECT_GT(all[0].rowHeaders, 0);
    }
  }
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// A title band of any height above the cross-tab never takes its cells: the table prints whole
// right where the band ends, cell for cell as it prints under a short band, and the summary
// band below it (where a chart would stand) prints after the table, not over it.
TEST_F(CrossViewTest, TablePrintsWholeBelowTheBandAboveIt) {
  UseSampleProducts(kSalesSql);
  const QString database = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
  std::map<int, std::map<int, PrintedCell>> first;
  int firstHeight = 0;
  for (int height : {40, 380, 400, 420, 470, 620}) {
    SCOPED_TRACE(height);
    TjqReport& report = NewReport();
    auto band = std::make_unique<TjqBandView>();
    band->SetBandType(btReportTitle);
    band->Flags = 0;
    Place(std::move(band), QStringLiteral("ReportTitle1"), 0, 0, 700, height);
    TjqView* caption = Place(jqCreateObject(otMemo, QString()), QStringLiteral("Caption1"), 20,
                             height - 20, 300, 20);
    caption->Memo.SetText(QStringLiteral("Продажи"));
    auto* view =
        Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, height + 10, 348, 94);
    view->Memo.SetText(QStringLiteral("ProductsDS\r\nname+;\r\nstatus+;\r\ntotal+;"));
    auto summary = std::make_unique<TjqBandView>();
    summary->SetBandType(btReportSummary);
    summary->Flags = 0;
    Place(std::move(summary), QStringLiteral("ReportSummary1"), 0, height + 120, 700, 40);
    Place(jqCreateObject(otMemo, QString()), QStringLiteral("Closing1"), 20, height + 130, 300, 20)
        ->Memo.SetText(QStringLiteral("Конец"));
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_EQ(report.PreparedPages->Count(), 1);
    int captionBottom = -1, closingTop = -1;
    for (TjqView* v : PreparedObjects(0)) {
      if (v->Name == u"Caption1") captionBottom = v->Top + v->Height;
      if (v->Name == u"Closing1") closingTop = v->Top;
    }
    const auto grid = PrintedCross(report, 0, QStringLiteral("Cross1"));
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid.begin()->first, captionBottom);
    const PrintedCell& last = grid.rbegin()->second.begin()->second;
    EXPECT_GE(closingTop, last.top + last.height);
    EXPECT_EQ(CheckSalesTable(grid, database), 6 * 6);
    if (first.empty()) {
      first = grid;
      firstHeight = height;
      continue;
    }
    // Moved down by the band's growth, nothing else changed.
    ASSERT_EQ(grid.size(), first.size());
    for (auto row = grid.cbegin(), was = first.cbegin(); row != grid.end(); ++row, ++was) {
      ASSERT_EQ(row->second.size(), was->second.size()) << row->first;
      for (auto cell = row->second.cbegin(), old = was->second.cbegin(); cell != row->second.end();
           ++cell, ++old) {
        const PrintedCell &a = cell->second, &b = old->second;
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.top - b.top, height - firstHeight) << a.text.toStdString();
        EXPECT_EQ(a.left, b.left) << a.text.toStdString();
        EXPECT_EQ(a.width, b.width) << a.text.toStdString();
        EXPECT_EQ(a.height, b.height) << a.text.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace quarnel::test
