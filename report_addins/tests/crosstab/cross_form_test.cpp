// The cross-tab editor driven by mouse and keys: what it loads from a cross-tab, the drag rules
// between its four lists, subtotal marks, functions, swapping, the owner-drawn items, the
// schematic preview and the four lines it writes.
#include "report_addins/crosstab/cross_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "designer/speed_button.h"
#include "engine/model/designer_protocol.h"
#include "platform/graphics/metafile.h"
#include "platform/ui/data_module.h"
#include "report_addins/crosstab/cross_view.h"
#include "report_addins/tests/addins_fixture.h"
#include "report_addins/tests/crosstab/printed_table.h"

QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{' << l.join(u'|').toStdString() << '}';
}
QT_END_NAMESPACE

namespace quarnel::test {
namespace {

QStringList Items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

QPoint ItemCenter(QListWidget* list, int row) {
  return list->visualItemRect(list->item(row)).center();
}

void Click(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemCenter(list, row));
}

// Presses on an item, moves past the drag distance and lets go over target: on its item
// targetRow, or below its items when targetRow is -1.
void Drag(QListWidget* source, int row, QListWidget* target, int targetRow) {
  const QPoint from = ItemCenter(source, row);
  QTest::mousePress(source->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(source->viewport(), from + QPoint(4, 12));
  QTest::mouseMove(source->viewport(), from + QPoint(8, 30));
  const QPoint to =
      targetRow >= 0 ? ItemCenter(target, targetRow) : QPoint(10, target->viewport()->height() - 4);
  QTest::mouseRelease(target->viewport(), Qt::LeftButton, {}, to);
}

class CrossFormTest : public AddInsTest {
 protected:
  CrossFormTest() { jqCurrentDesigner = &designer_; }
  ~CrossFormTest() override { jqCurrentDesigner = nullptr; }

  // A report with one cross-tab over four fields of the sample products (C, K, A, Q), held by
  // the data module "Data" as "Data.Products".
  TjqCrossView* CrossOverProducts(const QString& config) {
    NewReport();
    if (!module_) {
      const QString file = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
      QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
      EXPECT_TRUE(script.open(QIODevice::ReadOnly));
      CreateDatabaseFromScript(file, QString::fromUtf8(script.readAll()));
      module_ = std::make_unique<TDataModule>();
      module_->SetName(QStringLiteral("Data"));
      auto* query = new TQuery(module_.get());
      query->SetName(QStringLiteral("Products"));
      query->SetDatabaseName(file);
      query->SetSQL(QStringLiteral(
          "SELECT category AS C, in_stock AS K, price AS A, product_id AS Q FROM products"));
    }
    auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 0, 348, 94);
    view->Memo.SetText(config);
    return view;
  }

  // Opens the view's editor, runs script inside it and ends it with OK or Cancel.
  int Edit(TjqCrossView& view, const std::function<void(TjqCrossForm&)>& script, bool ok = true) {
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TjqCrossForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form, jqCrossEditorForm());
      script(*form);
      QTest::mouseClick(ok ? form->Button1 : form->Button2, Qt::LeftButton);
    });
    view.ShowEditor();
    return jqCrossEditorForm()->ModalResult();
  }

  TTestDesigner designer_;
  std::unique_ptr<TDataModule> module_;
};

TEST_F(CrossFormTest, LoadsTheCrossTabAndWritesFourLines) {
  TjqCrossView* view =
      CrossOverProducts(QStringLiteral("Data.Products\r\nC+;K;\r\nQ+;\r\nA+;A+count;"));
  QStringList datasets, fields;
  Edit(*view, [&](TjqCrossForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Редактор кросс-таб"));
    EXPECT_EQ(f.CheckBox1->text(), QStringLiteral("Итоги"));
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    EXPECT_FALSE(f.ComboBox2->isEnabled());
    for (int i = 0; i < f.DatasetsLB->count(); ++i) datasets << f.DatasetsLB->itemText(i);
    EXPECT_EQ(f.DatasetsLB->currentText(), QStringLiteral("Data.Products"));
    fields = Items(f.FieldsLB);
    EXPECT_EQ(Items(f.ListBox2), QStringList({"C+", "K"}));
    EXPECT_EQ(Items(f.ListBox3), QStringList({"Q+"}));
    EXPECT_EQ(Items(f.ListBox4), QStringList({"A+", "A+count"}));
  });
  EXPECT_TRUE(datasets.contains(QStringLiteral("Data.Products")));
  // Row and column fields leave the field list; cell fields stay.
  EXPECT_EQ(fields, QStringList({"A"}));
  EXPECT_EQ(designer_.Changes, 1);
  EXPECT_EQ(view->Memo.Text(), QStringLiteral("Data.Products\r\nC+;K;\r\nQ+;\r\nA+;A+count;\r\n"));

  // Cancel leaves the cross-tab and the designer alone.
  view->Memo.SetText(QStringLiteral("Data.Products\r\nC;\r\nK;\r\nA+;"));
  EXPECT_EQ(
      Edit(
          *view, [](TjqCrossForm& f) { QTest::mouseClick(f.SpeedButton1, Qt::LeftButton); }, false),
      mrCancel);
  EXPECT_EQ(view->Memo.Text(), QStringLiteral("Data.Products\r\nC;\r\nK;\r\nA+;\r\n"));
  EXPECT_EQ(designer_.Changes, 1);
}

TEST_F(CrossFormTest, DragRules) {
  // Lists: 0 fields, 2 rows, 3 columns, 4 cells.
  struct Case {
    const char* name;
    const char* config;  // rows, columns and cells lines
    int from, row, to, targetRow;
    const char* written;  // rows, columns and cells lines afterwards
    QStringList fields;
  } cases[] = {
      {"field to rows starts with a subtotal",
       "C+;\r\nK;\r\nA+;",
       0,
       1,
       2,
       -1,
       "C+;Q+;\r\nK;\r\nA+;",
       {"A"}},
      {"cell field never becomes a row from the fields",
       "C+;\r\nK;\r\nA+;",
       0,
       0,
       2,
       -1,
       "C+;\r\nK;\r\nA+;",
       {"A", "Q"}},
      {"field to cells twice stays a field",
       "C+;\r\nK;\r\nA+;",
       0,
       0,
       4,
       -1,
       "C+;\r\nK;\r\nA+;A+;",
       {"A", "Q"}},
      {"row to columns drops the mark",
       "C+;\r\nK;\r\nA+;",
       2,
       0,
       3,
       -1,
       "\r\nK;C;\r\nA+;",
       {"A", "Q"}},
      {"row to cells returns to the fields",
       "C+;\r\nK;\r\nA+;",
       2,
       0,
       4,
       -1,
       "\r\nK;\r\nA+;C;",
       {"A", "Q", "C"}},
      {"row to fields", "C+;\r\nK;\r\nA+;", 2, 0, 0, -1, "\r\nK;\r\nA+;", {"A", "Q", "C"}},
      {"cell to fields is deleted", "C+;\r\nK;\r\nA+;", 4, 0, 0, 0, "C+;\r\nK;\r\n", {"A", "Q"}},
      {"cell to rows takes every cell of the field",
       "C+;\r\nK;\r\nA+;Q+;A+count;",
       4,
       2,
       2,
       -1,
       "C+;A;\r\nK;\r\nQ+;",
       {"Q"}},
      {"move inside rows onto an item",
       "C+;Q;\r\nK;\r\nA+;",
       2,
       1,
       2,
       0,
       "Q;C+;\r\nK;\r\nA+;",
       {"A"}},
      {"move inside rows below the items",
       "C+;Q;\r\nK;\r\nA+;",
       2,
       0,
       2,
       -1,
       "Q;C+;\r\nK;\r\nA+;",
       {"A"}},
      {"fields on fields change nothing",
       "C+;\r\nK;\r\nA+;",
       0,
       1,
       0,
       0,
       "C+;\r\nK;\r\nA+;",
       {"A", "Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjqCrossView* view =
        CrossOverProducts(QStringLiteral("Data.Products\r\n") + QString::fromUtf8(c.config));
    QStringList fields;
    Edit(*view, [&](TjqCrossForm& f) {
      QListWidget* lists[] = {f.FieldsLB, nullptr, f.ListBox2, f.ListBox3, f.ListBox4};
      Drag(lists[c.from], c.row, lists[c.to], c.targetRow);
      fields = Items(f.FieldsLB);
    });
    EXPECT_EQ(view->Memo.Text(), QStringLiteral("Data.Products\r\n") +
                                     QString::fromUtf8(c.written) + QStringLiteral("\r\n"));
    EXPECT_EQ(fields, c.fields);
  }
}

TEST_F(CrossFormTest, SubtotalsFunctionsAndSwap) {
  TjqCrossView* view = CrossOverProducts(QStringLiteral("Data.Products\r\nC;\r\nK+;\r\nA+;A+;"));
  Edit(*view, [&](TjqCrossForm& f) {
    Click(f.ListBox2, 0);
    EXPECT_EQ(f.LastList, f.ListBox2);
    EXPECT_TRUE(f.CheckBox1->isEnabled());
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.ComboBox2->isEnabled());
    QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(Items(f.ListBox2), QStringList({"C+"}));
    EXPECT_TRUE(f.ListBox2->item(0)->isSelected());

    // A double click on a column item toggles its mark through the check box.
    Click(f.ListBox3, 0);
    EXPECT_FALSE(f.ListBox2->item(0)->isSelected());
    EXPECT_TRUE(f.CheckBox1->isChecked());
    QTest::mouseDClick(f.ListBox3->viewport(), Qt::LeftButton, {}, ItemCenter(f.ListBox3, 0));
    QTest::mouseRelease(f.ListBox3->viewport(), Qt::LeftButton, {}, ItemCenter(f.ListBox3, 0));
    EXPECT_EQ(Items(f.ListBox3), QStringList({"K"}));
    EXPECT_FALSE(f.CheckBox1->isChecked());

    // The function of a cell item.
    Click(f.ListBox4, 1);
    EXPECT_TRUE(f.ComboBox2->isEnabled());
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Sum"));
    f.ComboBox2->setFocus();
    struct Step {
      Qt::Key key;
      const char* shown;
      const char* item;
    } steps[] = {{Qt::Key_End, "Count", "A+count"}, {Qt::Key_Up, "Average", "A+avg"},
                 {Qt::Key_Up, "Max", "A+max"},      {Qt::Key_Up, "Min", "A+min"},
                 {Qt::Key_Home, "None", "A"},       {Qt::Key_Down, "Sum", "A+"}};
    for (const Step& s : steps) {
      QTest::keyClick(f.ComboBox2, s.key);
      EXPECT_EQ(f.ComboBox2->currentText(), QLatin1String(s.shown));
      EXPECT_EQ(f.ListBox4->item(1)->text(), QLatin1String(s.item));
    }
    QTest::keyClick(f.ComboBox2, Qt::Key_End);
    // Showing another item's function does not write it back.
    Click(f.ListBox4, 0);
    EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Sum"));
    EXPECT_EQ(Items(f.ListBox4), QStringList({"A+", "A+count"}));

    // Swapping carries the marks with the items.
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(Items(f.ListBox2), QStringList({"K"}));
    EXPECT_EQ(Items(f.ListBox3), QStringList({"C+"}));
  });
  EXPECT_EQ(view->Memo.Text(), QStringLiteral("Data.Products\r\nK;\r\nC+;\r\nA+;A+count;\r\n"));
}

TEST_F(CrossFormTest, MissingDataSetEmptiesTheLists) {
  TjqCrossView* first = CrossOverProducts(QStringLiteral("Data.Products\r\nC+;\r\nK;\r\nA+;"));
  Edit(*first, [](TjqCrossForm&) {});
  struct Case {
    const char* name;
    const char* config;
    const char* selected;
    int fields;
    const char* written;
  } cases[] = {
      {"data set gone", "Gone\r\nC+;\r\nK;\r\nA+;", "", 0, "\r\n\r\n\r\n\r\n"},
      {"new cross-tab", "", "Data.Products", 4, "Data.Products\r\n\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto second =
        Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross2"), 0, 200, 348, 94);
    second->Memo.SetText(QString::fromUtf8(c.config));
    QString selected;
    int fields = -1;
    Edit(*second, [&](TjqCrossForm& f) {
      selected = f.DatasetsLB->currentText();
      fields = f.FieldsLB->count();
      EXPECT_EQ(f.ListBox2->count() + f.ListBox3->count() + f.ListBox4->count(), 0);
    });
    EXPECT_EQ(selected, QString::fromUtf8(c.selected));
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(second->Memo.Text(), QString::fromUtf8(c.written));
    // Nothing of it builds.
    report_->OnBeforeBuildPages();
    EXPECT_TRUE(second->NotBuilt);
    report_->OnEndDoc();
    Page().Delete(Page().Count() - 1);
  }
}

TEST_F(CrossFormTest, ItemsShowTheirMarkAtTheRight) {
  TjqCrossView* view =
      CrossOverProducts(QStringLiteral("Data.Products\r\nC+;K;\r\nQ;\r\nA+;A+count;A;"));
  Edit(*view, [&](TjqCrossForm& f) {
    // Dark pixels in the right half of an item's row: only items with "+" have any.
    auto rightText = [](QListWidget* list, int row) {
      const QImage image = list->viewport()->grab().toImage();
      const QRect r = list->visualItemRect(list->item(row));
      int dark = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.center().x(); x < r.right() - 1; ++x)
          if (qGray(image.pixel(x, y)) < 128) ++dark;
      return dark;
    };
    auto leftText = [](QListWidget* list, int row) {
      const QImage image = list->viewport()->grab().toImage();
      const QRect r = list->visualItemRect(list->item(row));
      int dark = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x < r.left() + 12; ++x)
          if (qGray(image.pixel(x, y)) < 128) ++dark;
      return dark;
    };
    EXPECT_GT(rightText(f.ListBox2, 0), 0);  // "total"
    EXPECT_EQ(rightText(f.ListBox2, 1), 0);
    EXPECT_GT(rightText(f.ListBox4, 0), 0);  // "sum"
    EXPECT_GT(rightText(f.ListBox4, 1), 0);  // "count"
    EXPECT_EQ(rightText(f.ListBox4, 2), 0);
    for (int row = 0; row < 3; ++row) EXPECT_GT(leftText(f.ListBox4, row), 0) << row;
    // "count" is wider than "sum".
    EXPECT_GT(rightText(f.ListBox4, 1), rightText(f.ListBox4, 0));
  });
}

TEST_F(CrossFormTest, PreviewBoxes) {
  TjqCrossView* view = CrossOverProducts(
      QStringLiteral("Data.Products\r\nCountry+;City;\r\nYear+;\r\nAmount+;Qty+count;"));
  struct Box {
    TRect rect;
    TColor fill;
    QString text;
  };
  std::vector<Box> boxes;
  std::vector<TRect> dashed;
  std::vector<std::pair<TPoint, QString>> texts;
  int right = 0, bottom = 0;
  bool emptyIsBlank = false;
  Edit(
      *view,
      [&](TjqCrossForm& f) {
        TMetafile meta;
        {
          TMetafileCanvas canvas(meta);
          f.DrawPanel->Paint(canvas, 479, 209);
        }
        for (const TMetaRecord& r : meta.Records()) {
          if (r.Kind != TMetaRecordKind::Rectangle) continue;
          if (r.State->Pen.Style == psDashDot)
            dashed.push_back(r.Rect);
          else
            boxes.push_back({r.Rect, r.State->Brush.Color, QString()});
        }
        for (const TMetafileTextItem& t : meta.TextItems()) texts.emplace_back(t.Position, t.Text);
        right = f.DrawPanel->RightEdge;
        bottom = f.DrawPanel->BottomEdge;
        // With an empty list only the background is drawn.
        f.ListBox4->clear();
        TMetafile none;
        {
          TMetafileCanvas canvas(none);
          f.DrawPanel->Paint(canvas, 479, 209);
        }
        emptyIsBlank = none.Records().size() == 1 && none.TextItems().empty();
      },
      false);
  const TColor white = clWhite, light = RGB(245, 245, 245), silver = RGB(192, 192, 192);
  const std::vector<Box> expected = {
      {TRect(82, 28, 154, 64), white, "City"},
      {TRect(10, 28, 82, 64), white, "Country"},
      {TRect(10, 64, 154, 100), light, "Итого по Country"},
      {TRect(10, 100, 154, 136), silver, "Общий итог"},
      {TRect(154, 10, 226, 28), white, "Year"},
      {TRect(226, 10, 298, 28), light, "Итого по Year"},
      {TRect(298, 10, 370, 28), silver, "Общий итог"},
      {TRect(154, 28, 226, 46), white, "Amount"},
      {TRect(154, 46, 226, 64), white, "Qty"},
  };
  ASSERT_EQ(boxes.size(), expected.size());
  ASSERT_EQ(texts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text.toStdString());
    EXPECT_EQ(boxes[i].rect, expected[i].rect);
    EXPECT_EQ(boxes[i].fill, expected[i].fill);
    EXPECT_EQ(texts[i].first, TPoint(expected[i].rect.Left + 3, expected[i].rect.Top + 3));
    EXPECT_EQ(texts[i].second, expected[i].text);
  }
  ASSERT_EQ(dashed.size(), 1u);
  EXPECT_EQ(dashed[0], TRect(10, 10, 154, 28));
  EXPECT_EQ(right, 370);
  EXPECT_EQ(bottom, 136);
  EXPECT_TRUE(emptyIsBlank);
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// The table laid out as a user does it: the data set picked, a field dragged into each list,
// OK. The report then prints what the editor showed, every sum as sqlite3 computes it, and the
// editor shows the cell's function when it opens again.
TEST_F(CrossFormTest, TableLaidOutInTheEditorPrintsItsSums) {
  TjqReport& report = NewReport();
  UseSampleProducts(kSalesSql);
  const QString database = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
  TDataModule shop;
  shop.SetName(QStringLiteral("Shop"));
  auto* sales = new TQuery(&shop);
  sales->SetName(QStringLiteral("Sales"));
  sales->SetDatabaseName(database);
  sales->SetSQL(kSalesSql);
  auto* view = Place(std::make_unique<TjqCrossView>(), QStringLiteral("Cross1"), 0, 120, 348, 94);
  auto rowOf = [](QListWidget* list, const char* text) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == QLatin1String(text)) return i;
    ADD_FAILURE() << text << " not in " << list->objectName().toStdString();
    return 0;
  };
  EXPECT_EQ(Edit(*view,
                 [&](TjqCrossForm& f) {
                   const int at = f.DatasetsLB->findText(QStringLiteral("Shop.Sales"));
                   ASSERT_GE(at, 0);
                   f.DatasetsLB->setCurrentIndex(at);
                   emit f.DatasetsLB->activated(at);
                   Drag(f.FieldsLB, rowOf(f.FieldsLB, "name"), f.ListBox2, -1);
                   Drag(f.FieldsLB, rowOf(f.FieldsLB, "status"), f.ListBox3, -1);
                   Drag(f.FieldsLB, rowOf(f.FieldsLB, "total"), f.ListBox4, -1);
                   EXPECT_EQ(Items(f.ListBox4), QStringList{"total+"});
                 }),
            mrOk);
  EXPECT_EQ(view->Memo.Text(), QStringLiteral("Shop.Sales\r\nname+;\r\nstatus+;\r\ntotal+;\r\n"));

  ASSERT_TRUE(report.PrepareReport());
  ASSERT_EQ(report.PreparedPages->Count(), 1);
  const auto grid = PrintedCross(report, 0, QStringLiteral("Cross1"));
  ASSERT_FALSE(grid.empty());
  EXPECT_EQ(CheckSalesTable(grid, database), 6 * 6);
  // The corner names the cell and the row field.
  QStringList corner;
  for (const auto& [top, cells] : grid) corner << cells.begin()->second.text;
  EXPECT_EQ(corner.mid(0, 2), QStringList({"total", "name"}));

  // Opened again, the editor shows the layout and, with the cell selected, its function.
  view = dynamic_cast<TjqCrossView*>(report.FindObject(QStringLiteral("Cross1")));
  ASSERT_NE(view, nullptr);
  Edit(
      *view,
      [&](TjqCrossForm& f) {
        EXPECT_EQ(Items(f.ListBox2), QStringList{"name+"});
        EXPECT_EQ(f.ComboBox2->currentText(), QString()) << "a function before a cell is chosen";
        Click(f.ListBox4, 0);
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Sum"));
      },
      false);
}

}  // namespace
}  // namespace quarnel::test
