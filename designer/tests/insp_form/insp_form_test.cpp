// The property window on its own: value conversions by kind, keys and mouse on the real grid,
// the popup list, commits that fail, refills and folding.
#include "designer/insp_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include "designer/color_selector.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

TEST(InspFormValues, ValueToTextAndBack) {
  TStringList names;
  names.Add(QStringLiteral("Left"));
  names.Add(QStringLiteral("Right"));
  names.Add(QStringLiteral("Center"));
  const Variant values = VarArrayOf({Variant(0), Variant(1), Variant(2)});
  struct Case {
    quint16 kind;
    Variant in;
    QString text;
    Variant back;
  };
  const Case cases[] = {
      {jqpkFloat, Variant(12.5), QStringLiteral("12,50"), Variant(12.5)},
      {jqpkFloat, Variant(QStringLiteral("3")), QStringLiteral("3,00"), Variant(3.0)},
      {jqpkBoolean, Variant(QStringLiteral("1")), QStringLiteral("True"), Variant(true)},
      {jqpkBoolean, Variant(QStringLiteral("0")), QStringLiteral("False"), Variant(false)},
      {jqpkBoolean, Variant(QStringLiteral("TRUE")), QStringLiteral("True"), Variant(true)},
      {jqpkColor, Variant(8388608), QStringLiteral("clNavy"), Variant(8388608)},
      {jqpkColor, Variant(1193046), QStringLiteral("$123456"), Variant(1193046)},
      {jqpkColor, Variant(536870911), QStringLiteral("clTransparent"), Variant(536870911)},
      {jqpkColor, Variant(int(0xFF00000F)), QStringLiteral("clBtnFace"), Variant(int(0xFF00000F))},
      {jqpkEnum, Variant(2), QStringLiteral("Center"), Variant(2)},
      {jqpkEnum, Variant(7), QStringLiteral("7"), Variant(7)},
      {jqpkInteger | jqpkColor, Variant(255), QStringLiteral("clRed"), Variant()},
      {jqpkEditor | jqpkString, Variant(QStringLiteral("x")), QStringLiteral("x"),
       Variant(QStringLiteral("x"))},
      {jqpkSize, Variant(20), QStringLiteral("20"), Variant::Null()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    TProp prop(c.in, c.kind, &names, c.kind & jqpkEnum ? values : Variant::Null(), {});
    EXPECT_EQ(prop.ValueText, c.text);
    if (c.kind == (jqpkInteger | jqpkColor)) {
      // The integer rule comes first: a colour name does not convert.
      EXPECT_THROW(prop.GetValue(), EConvertError);
    } else {
      EXPECT_EQ(prop.GetValue(), c.back);
    }
  }
  // Input takes comma or point; an enumeration by name is its own value.
  TProp f(Variant(), jqpkFloat, nullptr, Variant::Null(), {});
  f.ValueText = QStringLiteral("1.25");
  EXPECT_EQ(f.GetValue(), Variant(1.25));
  TProp byName(Variant(QStringLiteral("Right")), jqpkEnum, &names, Variant::Null(), {});
  EXPECT_EQ(byName.GetValue(), Variant(QStringLiteral("Right")));
  TProp col(Variant(), jqpkColor, nullptr, Variant::Null(), {});
  col.ValueText = QStringLiteral("CLNAVY");
  EXPECT_EQ(col.GetValue(), Variant(8388608));
  EXPECT_THROW(TProp(Variant(QStringLiteral("maybe")), jqpkBoolean, nullptr, Variant::Null(), {}),
               EConvertError);
}

class InspFormTest : public ::testing::Test {
 protected:
  InspFormTest() {
    names.Add(QStringLiteral("A"));
    names.Add(QStringLiteral("B"));
    names.Add(QStringLiteral("C"));
    for (int i = 0; i < 12; ++i) many.Add(QStringLiteral("Choice%1").arg(i));
    form.OnValueChanged = [this](int index) {
      ++commits;
      committed = form.RowText(index);
      if (onCommit) onCommit(index);
    };
    form.show();
    Fill();
  }

  void Fill() {
    form.ClearRows();
    form.AddPropertyRow(QStringLiteral("Color"), Variant(255), {}, nullptr, Variant::Null(),
                        jqpkColor);
    form.AddPropertyRow(QStringLiteral("Height"), Variant(20), {}, nullptr, Variant::Null(),
                        jqpkInteger | jqpkSize);
    form.AddPropertyRow(QStringLiteral("Many"), Variant(QStringLiteral("Choice0")), {}, &many,
                        Variant::Null(), jqpkEnum);
    form.AddPropertyRow(QStringLiteral("Name"), Variant(QStringLiteral("Memo1")), {}, nullptr,
                        Variant::Null(), jqpkString | jqpkSingle);
    form.AddPropertyRow(QStringLiteral("Style"), Variant(QStringLiteral("C")), {}, &names,
                        Variant::Null(), jqpkEnum);
    form.AddPropertyRow(QStringLiteral("Values"), Variant(5), {}, &names,
                        VarArrayOf({Variant(10), Variant(20), Variant(30)}), jqpkEnum);
    form.AddPropertyRow(QStringLiteral("Visible"), Variant(true), {}, nullptr, Variant::Null(),
                        jqpkBoolean);
    form.RowsChanged();
  }

  void Key(int key) { QTest::keyClick(form.Edit1, Qt::Key(key)); }
  void DoubleClickRow(int row) {
    form.SelectRow(row);
    QTest::mouseDClick(form.Edit1, Qt::LeftButton);
  }

  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  TStringList names, many;
  TjqInspForm form;
  int commits = 0;
  QString committed;
  std::function<void(int)> onCommit;
};

TEST_F(InspFormTest, KeysMoveAndCommit) {
  EXPECT_EQ(form.SelectedRow, 0);
  EXPECT_TRUE(form.Edit1->isVisible());
  Key(Qt::Key_Up);
  EXPECT_EQ(form.SelectedRow, 0);
  for (int i = 0; i < 10; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(form.SelectedRow, 6);  // the last row keeps the selection
  form.SelectRow(1);
  form.Edit1->end(false);
  QTest::keyClicks(form.Edit1, QStringLiteral("5"));
  EXPECT_EQ(commits, 0);
  Key(Qt::Key_Down);  // leaving a modified row commits it first
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(committed, QStringLiteral("205"));
  form.SelectRow(3);
  form.Edit1->setText(QString());
  form.Edit1->setModified(true);
  Key(Qt::Key_Return);
  EXPECT_EQ(form.RowText(3), QStringLiteral("Memo1"));  // an empty name is not stored
  form.SelectRow(1);
  QTest::keyClicks(form.Edit1, QStringLiteral("9"));
  Key(Qt::Key_Escape);
  EXPECT_FALSE(form.Edit1->isModified());
}

TEST_F(InspFormTest, DoubleClickCycles) {
  DoubleClickRow(4);  // "C" is the last name: wraps to the first
  EXPECT_EQ(form.RowText(4), QStringLiteral("A"));
  EXPECT_EQ(committed, QStringLiteral("A"));
  DoubleClickRow(5);  // 5 matches no value: the first value
  EXPECT_EQ(form.RowText(5), QStringLiteral("A"));
  DoubleClickRow(5);
  EXPECT_EQ(form.RowText(5), QStringLiteral("B"));
  DoubleClickRow(6);
  EXPECT_EQ(form.RowText(6), QStringLiteral("False"));
  ui.Queue(TUiAnswer::ChosenColor(clNavy));
  DoubleClickRow(0);
  EXPECT_EQ(form.RowText(0), QStringLiteral("clNavy"));
}

TEST_F(InspFormTest, PopupList) {
  form.SelectRow(2);
  ASSERT_TRUE(form.ComboPanel->isVisible());
  form.ComboBtnClick();
  QListWidget* list = form.PopupList->List;
  ASSERT_TRUE(form.PopupList->isVisible());
  EXPECT_EQ(list->count(), 12);
  int widest = 0;
  for (int i = 0; i < 12; ++i)
    widest = std::max(widest, QFontMetrics(list->font()).horizontalAdvance(list->item(i)->text()));
  const int itemHeight = list->sizeHintForRow(0);
  EXPECT_EQ(form.PopupList->height(), 8 * (itemHeight + 1) + 2);
  if (widest + 24 >= form.PaintWidth - form.SplitX) {
    EXPECT_EQ(form.PopupList->width(), widest + 8 + 16);
  }
  list->setCurrentRow(3);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(3)).center());
  EXPECT_FALSE(form.PopupList->isVisible());
  EXPECT_EQ(committed, QStringLiteral("Choice3"));
  // Three choices: all shown, as wide as the value column.
  form.SelectRow(4);
  ASSERT_EQ(form.SelectedRow, 4);
  form.ComboBtnClick();
  EXPECT_EQ(list->count(), 3);
  EXPECT_TRUE(form.PopupList->isVisible());
  EXPECT_EQ(form.PopupList->height(), 3 * (list->sizeHintForRow(0) + 1) + 2);
  EXPECT_EQ(form.PopupList->width(), form.PaintWidth - form.SplitX + 1);
  form.ComboBtnClick();
  EXPECT_FALSE(form.PopupList->isVisible());
}

TEST_F(InspFormTest, CommitThatRaisesStillClearsCommitting) {
  onCommit = [this](int) {
    form.GetRowValue(1);  // "abc" in an integer row
  };
  form.SelectRow(1);
  EXPECT_THROW(form.CommitText(QStringLiteral("abc")), EConvertError);
  EXPECT_FALSE(form.Committing);
  EXPECT_EQ(form.SelectedRow, 1);
  // The designer refills from the objects: the old value comes back.
  onCommit = nullptr;
  Fill();
  EXPECT_EQ(form.RowText(1), QStringLiteral("20"));
  EXPECT_EQ(form.SelectedRow, 1);
}

TEST_F(InspFormTest, RefillAndFrozen) {
  form.SelectRow(6);
  form.ClearRows();
  form.AddPropertyRow(QStringLiteral("Left"), Variant(1), {}, nullptr, Variant::Null(),
                      jqpkInteger);
  form.AddPropertyRow(QStringLiteral("Top"), Variant(2), {}, nullptr, Variant::Null(), jqpkInteger);
  form.RowsChanged();
  EXPECT_EQ(form.SelectedRow, 0);
  EXPECT_EQ(form.RowPanel->height(), 2 * form.LineHeight);
  // Clicks on the grid select rows; frozen, they are ignored and nothing is shown.
  QTest::mouseClick(form.PaintBox1, Qt::LeftButton, {}, QPoint(20, form.LineHeight + 3));
  EXPECT_EQ(form.SelectedRow, 1);
  form.Frozen = true;
  form.RowsChanged();
  EXPECT_FALSE(form.Edit1->isVisible());
  QTest::mouseClick(form.PaintBox1, Qt::LeftButton, {}, QPoint(20, 3));
  EXPECT_EQ(form.SelectedRow, 1);
  form.CommitText(QStringLiteral("5"));
  EXPECT_EQ(commits, 0);
}

TEST_F(InspFormTest, FoldingRestoresCreationHeight) {
  const int created = form.UnfoldedHeight;
  int folds = 0;
  form.OnFoldChanged = [&folds](TObject*) { ++folds; };
  form.resize(form.width(), created + 50);
  QTest::mouseDClick(form.CaptionStrip, Qt::LeftButton);
  EXPECT_LE(form.height(), 30);
  EXPECT_FALSE(form.CB1->isVisible());
  QTest::mouseDClick(form.CaptionStrip, Qt::LeftButton);
  EXPECT_EQ(form.height(), created);
  EXPECT_TRUE(form.CB1->isVisible());
  QTest::mouseDClick(form.CaptionStrip, Qt::LeftButton);
  form.ShowUnfolded();
  EXPECT_EQ(form.height(), created);
  EXPECT_EQ(folds, 4);
}

TEST_F(InspFormTest, DividerDragAndPainting) {
  const int y = 3;
  QTest::mouseMove(form.PaintBox1, QPoint(form.SplitX + 1, y));
  EXPECT_EQ(form.PaintBox1->cursor().shape(), Qt::SplitHCursor);
  QTest::mousePress(form.PaintBox1, Qt::LeftButton, {}, QPoint(form.SplitX + 1, y));
  QTest::mouseMove(form.PaintBox1, QPoint(50, y));
  QMouseEvent move(QEvent::MouseMove, QPointF(50, y), form.PaintBox1->mapToGlobal(QPointF(50, y)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(form.PaintBox1, &move);
  QTest::mouseRelease(form.PaintBox1, Qt::LeftButton, {}, QPoint(50, y));
  EXPECT_EQ(form.SplitX, 50);
  EXPECT_FALSE(form.SplitterDrag);
  EXPECT_EQ(form.Edit1->x(), 52);
  // The grid is painted into the back buffer: an unselected row's divider in shadow colour.
  form.PaintBox1->grab();
  const QImage& image = form.BackBuffer.Image();
  const int row = 3 * form.LineHeight + 5;
  EXPECT_EQ(image.pixel(49, row), ColorToQColor(clBtnShadow).rgb());
  EXPECT_EQ(image.pixel(50, row), ColorToQColor(clBtnHighlight).rgb());
}

// The grid as the canvas calls of the first painting drew it, row by row, the selected row
// last; the form's back buffer must hold exactly these pixels.
QImage PlainGrid(TjqInspForm& form) {
  TBitmap bitmap;
  bitmap.SetSize(form.BackBuffer.Width(), form.BackBuffer.Height());
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
  canvas.Font().SetName(QStringLiteral("MS Sans Serif"));
  canvas.Font().SetSize(8);
  canvas.Font().SetStyle({});
  const int h = form.LineHeight, split = form.SplitX, width = form.PaintWidth;
  auto line = [&canvas](TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  auto row = [&](int i, bool selected) {
    const int top = i * h, bottom = top + h - 1;
    canvas.Font().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextRect(TRect(5, top, split - 2, top + h), 5, top + 1, form.ShownName(i));
    if (!selected) {
      line(clBtnShadow, 0, bottom, width, bottom);
      line(clBtnShadow, split - 1, top, split - 1, bottom);
      line(clBtnHighlight, split, top, split, bottom);
      canvas.Font().SetColor(clNavy);
      canvas.TextOut(split + 2, top + 1, form.RowText(i));
    } else {
      line(clBtnShadow, 0, top - 2, width, top - 2);
      line(clBlack, 0, top - 1, width, top - 1);
      line(clBlack, 0, top - 1, 0, bottom + 1);
      line(clBtnHighlight, 1, bottom, width, bottom);
      line(clBtnHighlight, split + 2, top, width, top);
      line(clBtnShadow, split - 1, top, split - 1, bottom);
      line(clBtnHighlight, split, top, split, bottom);
      line(clBtnHighlight, split + 1, top, split + 1, bottom);
    }
  };
  for (int i = 0; i < form.RowCount(); ++i)
    if (i != form.SelectedRow) row(i, false);
  row(form.SelectedRow, true);
  return bitmap.Image().copy();
}

TEST_F(InspFormTest, GridPixelsAreThoseOfThePlainPainting) {
  for (int selected : {0, 3, form.RowCount() - 1}) {
    SCOPED_TRACE(selected);
    form.SelectRow(selected);
    form.PaintBox1->grab();
    EXPECT_EQ(form.BackBuffer.Image().convertToFormat(QImage::Format_RGB32),
              PlainGrid(form).convertToFormat(QImage::Format_RGB32));
  }
}

// The grid reaches its window by row copies where it can; the pixels must be those of the
// back buffer, at the right offset, only inside the region painted.
TEST_F(InspFormTest, GridShownThroughARegionIsTheBackBuffer) {
  QWidget* box = form.PaintBox1;
  const QSize size = box->size();
  ASSERT_GT(size.width(), 40);
  ASSERT_GT(size.height(), 40);
  const QRegion region = QRegion(2, 1, size.width() / 2, 17) + QRegion(9, 30, 25, size.height());
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    SCOPED_TRACE(int(format));
    QImage target(size + QSize(20, 20), format);
    target.fill(Qt::magenta);
    // The region's top left lands at the target offset.
    const QPoint offset(7, 3);
    const QPoint shift = offset - region.boundingRect().topLeft();
    box->render(&target, offset, region, QWidget::DrawWindowBackground);
    const QImage& buffer = form.BackBuffer.Image();
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x) {
        const QPoint at = QPoint(x, y) - shift;
        const bool inside = region.contains(at) && QRect(QPoint(), size).contains(at);
        const QRgb expected = inside ? buffer.pixel(at) : QColor(Qt::magenta).rgba();
        if (target.pixel(x, y) != expected) {
          ADD_FAILURE() << "pixel " << x << "," << y;
          return;
        }
      }
  }
}

TEST_F(InspFormTest, ObjectList) {
  int picked = 0;
  QString pickedName;
  form.OnListObjects = [](TStrings& list) {
    list.Add(QStringLiteral("Memo1"));
    list.Add(QStringLiteral("Page1"));
  };
  form.OnPickObject = [&](const QString& name) {
    ++picked;
    pickedName = name;
  };
  form.ListedName = QStringLiteral("Page1");
  form.RowsChanged();
  EXPECT_EQ(form.CB1->count(), 2);
  EXPECT_EQ(form.CB1->currentText(), QStringLiteral("Page1"));
  form.CB1->activated(0);
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(pickedName, QStringLiteral("Memo1"));
  // The closed box paints the item and the class name of the listed object.
  EXPECT_EQ(form.ObjectBoxText(), QStringLiteral("Page1: "));
  const QImage bare = form.CB1->grab().toImage();
  form.ListedObject = &form;
  form.RowsChanged();
  EXPECT_EQ(form.ObjectBoxText(), QStringLiteral("Page1: TjqInspForm"));
  EXPECT_NE(form.CB1->grab().toImage(), bare);
  form.ListedName.clear();
  form.RowsChanged();
  EXPECT_EQ(form.ObjectBoxText(), QString());
}

}  // namespace
}  // namespace quarnel
