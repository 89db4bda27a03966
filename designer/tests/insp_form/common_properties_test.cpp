// The designer window's property window: the properties the selection shares, values in the
// designer's units, changes applied with one undo step, and the page's own properties.
#include "designer/insp_form.h"
#include "designer/tests/editing_support.h"
#include "engine/model/string_table.h"
#include "engine/views/picture_view.h"

namespace quarnel::test {
namespace {

class CommonPropertiesTest : public EditingTestBase {
 protected:
  TjqInspForm& Insp() { return *form->InspForm; }
  int Row(const QString& name) {
    for (int i = 0; i < Insp().RowCount(); ++i)
      if (Insp().RowName(i) == name) return i;
    return -1;
  }
  QString Text(const QString& name) { return Insp().RowText(Row(name)); }
  // Types text into the row as the user does and presses Enter.
  void Type(const QString& name, const QString& text) {
    ASSERT_GE(Row(name), 0) << name.toStdString();
    Insp().SelectRow(Row(name));
    Insp().Edit1->setText(text);
    Insp().Edit1->setModified(true);
    QTest::keyClick(Insp().Edit1, Qt::Key_Return);
  }
};

TEST_F(CommonPropertiesTest, InspFormExistsWithOneEmptyRowAndF11ShowsIt) {
  ASSERT_NE(form->InspForm, nullptr);
  Insp().hide();
  Key(VK_F11);
  EXPECT_TRUE(Insp().isVisible());
}

TEST_F(CommonPropertiesTest, SharedValuesAndSingleSelectionRows) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 36, 80, 100, 20);
  a->FrameWidth = 1;
  b->FrameWidth = 2;
  Select({a, b});
  EXPECT_EQ(Row(QStringLiteral("Name")), -1);
  EXPECT_EQ(Text(QStringLiteral("FrameWidth")), QString());
  EXPECT_EQ(Text(QStringLiteral("Left")), QStringLiteral("36"));
  EXPECT_EQ(Insp().ListedObject, nullptr);
  auto picture = std::make_unique<TjqPictureView>();
  picture->Name = QStringLiteral("Picture1");
  picture->SetBounds(200, 36, 50, 50);
  TjqView* pic = picture.get();
  page->Add(std::move(picture));
  Select({a, pic});
  EXPECT_EQ(Row(QStringLiteral("Name")), -1);
  EXPECT_EQ(Row(QStringLiteral("Highlight")), -1);  // memos only
  EXPECT_GE(Row(QStringLiteral("Left")), 0);
  Select({a});
  EXPECT_EQ(Text(QStringLiteral("Name")), QStringLiteral("Memo1"));
  EXPECT_EQ(Text(QStringLiteral("Highlight")), QStringLiteral("(Highlight)"));
  EXPECT_EQ(Insp().ListedObject, a);
  EXPECT_EQ(Insp().CB1->currentText(), QStringLiteral("Memo1"));
  EXPECT_EQ(Insp().ObjectBoxText(), QStringLiteral("Memo1: TjqMemoView"));
  Select({});
  EXPECT_EQ(Insp().ObjectBoxText(), QStringLiteral("Page1: TjqPage"));
}

// Folding either tool window stacks them over the design area when they overlap horizontally.
TEST_F(CommonPropertiesTest, FoldingStacksTheToolWindows) {
  QWidget fields(form.get(), Qt::Tool | Qt::FramelessWindowHint);
  form->InsFieldsWindow = &fields;
  const int top = form->ScrollBox1->mapToGlobal(QPoint(0, 0)).y() - 1;
  const int area = form->ScrollBox1->height();
  struct Case {
    const char* name;
    QRect fields, insp;
    bool fold;
    QRect fieldsAfter, inspAfter;  // empty: unchanged
  };
  const int caption = Insp().height() - Insp().InspClientHeight();
  const Case cases[] = {
      {"fields above",
       {500, 100, 180, 200},
       {520, 400, 140, 235},
       false,
       {500, top, 180, 200},
       {520, top + 200, 140, area - 200}},
      {"property window above",
       {500, 400, 180, 200},
       {400, 100, 140, 235},
       false,
       {500, top + area - 200, 180, 200},
       {400, top, 140, area - 200}},
      {"folded property window",
       {500, 100, 180, 200},
       {520, 400, 140, 235},
       true,
       {500, top, 180, 200},
       {520, top + 200, 140, caption}},
      {"apart", {100, 100, 180, 200}, {520, 400, 140, 235}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fields.setGeometry(c.fields);
    fields.show();
    Insp().ShowUnfolded();
    Insp().setGeometry(c.insp);
    QTest::mouseDClick(Insp().CaptionStrip, Qt::LeftButton);  // folds
    if (!c.fold) QTest::mouseDClick(Insp().CaptionStrip, Qt::LeftButton);
    if (c.fieldsAfter.isEmpty()) {
      EXPECT_EQ(fields.geometry(), c.fields);
      EXPECT_EQ(Insp().pos(), c.insp.topLeft());
    } else {
      EXPECT_EQ(fields.geometry(), c.fieldsAfter);
      EXPECT_EQ(Insp().geometry(), c.inspAfter);
    }
  }
  // A hidden insert-fields window moves nothing.
  fields.hide();
  Insp().ShowUnfolded();
  Insp().setGeometry(520, 400, 140, 235);
  QTest::mouseDClick(Insp().CaptionStrip, Qt::LeftButton);
  EXPECT_EQ(Insp().pos(), QPoint(520, 400));
}

TEST_F(CommonPropertiesTest, UnitsAndOneUndoStep) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 36, 80, 100, 20);
  b->Restrictions = 32;  // may not move
  form->SetUnits(1);
  Select({a, b});
  EXPECT_EQ(Text(QStringLiteral("Left")), QStringLiteral("10,00"));
  const size_t steps = form->UndoList.size();
  Type(QStringLiteral("Left"), QStringLiteral("20"));
  EXPECT_EQ(a->Left, 72);
  EXPECT_EQ(b->Left, 36);
  EXPECT_EQ(form->UndoList.size(), steps + 1);
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(Text(QStringLiteral("Left")), QString());  // now they differ
  Type(QStringLiteral("Top"), QStringLiteral("5.5"));  // a point is taken too
  EXPECT_EQ(a->Top, 20);                               // 5.5 mm are 19.8 pixels
  form->UndoBClick();
  EXPECT_EQ(a->Top, 36);
}

TEST_F(CommonPropertiesTest, BadTextLeavesTheOldValue) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  Select({a});
  ui.Queue(TUiAnswer::Button(IDOK));
  Type(QStringLiteral("Left"), QStringLiteral("abc"));
  // The conversion error reaches a message box; the old value comes back.
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_EQ(ui.Calls().back().Kind, ucMessageBox);
  EXPECT_FALSE(Insp().Committing);
  EXPECT_EQ(a->Left, 36);
  EXPECT_EQ(Text(QStringLiteral("Left")), QStringLiteral("36"));
}

TEST_F(CommonPropertiesTest, RenamingAChildBandKeepsTheLinkThroughUndo) {
  TjqBandView* master = Band(QStringLiteral("Band1"), 5, 40, 30);
  TjqBandView* child = Band(QStringLiteral("Child1"), 21, 80, 30);
  master->ChildBand = QStringLiteral("Child1");
  Select({child});
  Type(QStringLiteral("Name"), QStringLiteral("Child2"));
  EXPECT_EQ(child->Name, QStringLiteral("Child2"));
  EXPECT_EQ(master->ChildBand, QStringLiteral("Child2"));
  form->UndoBClick();
  const auto objects = page->ObjectPointers();
  EXPECT_EQ(page->FindObject(QStringLiteral("Child1")) != nullptr, true);
  EXPECT_EQ(static_cast<TjqBandView*>(page->FindObject(QStringLiteral("Band1")))->ChildBand,
            QStringLiteral("Child1"));
  // A name in use stays unchanged.
  Select({page->FindObject(QStringLiteral("Child1"))});
  Type(QStringLiteral("Name"), QStringLiteral("Band1"));
  EXPECT_NE(page->FindObject(QStringLiteral("Child1")), nullptr);
}

TEST_F(CommonPropertiesTest, PageTypeChangeWarnsAndClearsUndo) {
  Memo(QStringLiteral("Memo1"), 36, 36, 100, 20);
  form->UnselectAll();
  form->RefreshInspector();
  EXPECT_EQ(Insp().ListedName, QStringLiteral("Page1"));
  EXPECT_EQ(Text(QStringLiteral("Type")), QStringLiteral("ptReport"));
  form->RecordUndo(ukEdit);
  ui.Queue(TUiAnswer::Button(IDNO));
  Type(QStringLiteral("Type"), QStringLiteral("ptDialog"));
  EXPECT_EQ(page->PageKind, ptReport);
  EXPECT_EQ(page->Count(), 1);
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_EQ(ui.Calls().back().Text, jqLoadStr(55436));
  ui.Queue(TUiAnswer::Button(IDYES));
  Type(QStringLiteral("Type"), QStringLiteral("ptDialog"));
  EXPECT_EQ(page->PageKind, ptDialog);
  EXPECT_EQ(page->Count(), 0);
  EXPECT_TRUE(form->UndoList.empty());
  EXPECT_TRUE(form->RedoList.empty());
  // On a dialog page the page's position shows plain pixels whatever the units.
  form->SetUnits(1);
  form->RefreshInspector();
  EXPECT_EQ(Text(QStringLiteral("Left")), QString::number(page->FormLeft));
}

}  // namespace
}  // namespace quarnel::test
