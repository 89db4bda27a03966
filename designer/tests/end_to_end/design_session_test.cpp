// A report designed from scratch through the designer's real widgets: it saves, reopens and
// previews the same pages that a fresh report builds from the saved file.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <tuple>

#include "designer/band_editors.h"
#include "designer/dock.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/speed_button.h"
#include "designer/tests/designer_test_support.h"
#include "engine/build/build_driver.h"
#include "engine/build/progress_form.h"
#include "engine/files/prepared_pages.h"
#include "engine/preview/preview_form.h"
#include "platform/tests/ui/ui_test_support.h"

namespace quarnel::test {
namespace {

// One printed object: its page, rectangle and text.
using Printed = std::tuple<int, int, int, int, int, QString>;

std::vector<Printed> Decode(TjqEMFPages& pages) {
  std::vector<Printed> out;
  for (int i = 0; i < pages.Count(); ++i) {
    pages.RebuildPage(i);
    for (const auto& v : pages.Pages(i).Page->ObjectList) {
      QString text = v->Memo.ToStringList().join(u'\n');
      text.remove(QChar(1));
      out.emplace_back(i, v->Left, v->Top, v->Width, v->Height, text);
    }
    pages.Pages(i).Page.reset();
  }
  jqCurPage = nullptr;
  return out;
}

// Typing as the keyboard does it; characters beyond ASCII come as key events carrying only
// their text.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(w, char(c.unicode()));
    } else {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &release);
    }
  }
}

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// A click of the armed tool on the surface, as the user makes it: the mouse comes, presses and
// lets go.
void ClickOnSurface(TjqDesignerPage* surface, QPoint at) {
  QTest::mouseMove(surface, at);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), surface->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, {});
  QApplication::sendEvent(surface, &move);
  QTest::mousePress(surface, Qt::LeftButton, {}, at);
  QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
}

TjqView* Find(const QString& type) {
  for (TjqView* v : jqCurReport->Pages->Pages(0)->ObjectPointers()) {
    if (v->ClassName() == type) return v;
  }
  return nullptr;
}

TjqView* FindBand(int bandType) {
  for (TjqView* v : jqCurReport->Pages->Pages(0)->ObjectPointers()) {
    auto* band = dynamic_cast<TjqBandView*>(v);
    if (band && band->GetBandType() == bandType) return band;
  }
  return nullptr;
}

// The band tool's click, with the band type picked in the chooser; then, for a data band, the
// band editor's virtual data set of records.
void InsertBand(TjqDesignerForm* f, QPoint at, int bandType, const QString& records) {
  Click(f->OB3);
  WhenModal<TjqBandTypesForm>([bandType, records](TjqBandTypesForm* chooser) {
    Click(chooser->Buttons[bandType]);
    if (!records.isEmpty()) {
      WhenModal<TjqBandEditorForm>([records](TjqBandEditorForm* editor) {
        QListWidget* list = editor->LB1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        editor->Edit1->selectAll();
        QTest::keyClicks(editor->Edit1, records);
        Click(editor->Button1);
      });
    }
    Click(chooser->Button1);
  });
  ClickOnSurface(f->Surface, at);
}

// Types a value into the property window's row of that name and commits it with Enter.
void SetProperty(TjqInspForm* insp, const QString& name, const QString& value) {
  int row = -1;
  for (int i = 0; i < insp->RowCount(); ++i) {
    if (insp->RowName(i) == name) row = i;
  }
  ASSERT_GE(row, 0) << name.toStdString();
  QTest::mouseClick(insp->PaintBox1, Qt::LeftButton, {},
                    QPoint(insp->SplitX / 2, row * insp->LineHeight + insp->LineHeight / 2));
  ASSERT_EQ(insp->SelectedRow, row);
  insp->Edit1->selectAll();
  QTest::keyClicks(insp->Edit1, value);
  QTest::keyClick(insp->Edit1, Qt::Key_Return);
}

class EndToEndTest : public DesignerTestBase {
 protected:
  EndToEndTest() {
    jqRegisterBuildDriver();
    jqRegisterProgressForm();
    jqRegisterPreview();
    designed->SetName(QStringLiteral("Report1"));
    designed->ShowProgress = false;
    jqCurReport = designed;
  }
  // Reports live on a form, as the application places them; its data sets are found there.
  TComponent owner;
  TjqReport* designed = new TjqReport(&owner);
  QTemporaryDir dir;
};

TEST_F(EndToEndTest, DesignSaveReopenPreview) {
  const QString file = dir.filePath(QStringLiteral("lines.jqf"));
  std::vector<Printed> previewed;
  bool ran = false;
  WhenModal<TjqDesignerForm>([&](TjqDesignerForm* f) {
    ran = true;
    Click(f->FileBtn1);
    ASSERT_EQ(designed->Pages->Count(), 1);

    InsertBand(f, QPoint(40, 40), btReportTitle, QString());
    ASSERT_NE(FindBand(btReportTitle), nullptr);
    const TjqView* title = FindBand(btReportTitle);
    InsertBand(f, QPoint(40, title->Top + title->Height + 40), btMasterData, QStringLiteral("3"));
    TjqView* band = FindBand(btMasterData);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->FormatStr, QStringLiteral("3"));

    Click(f->OB2);
    WhenModal<TjqTextEditorBase>([](TjqTextEditorBase* editor) {
      Type(editor->M1, QStringLiteral("№ [LINE#]: [LINE# * 10]"));
      Click(editor->OkBtn);
    });
    ClickOnSurface(f->Surface, QPoint(band->Left + 20, band->Top + 2));
    TjqView* memo = Find(QStringLiteral("TjqMemoView"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Memo.Text().trimmed(), QStringLiteral("№ [LINE#]: [LINE# * 10]"));
    EXPECT_GE(memo->Top, band->Top);

    const float before = memo->FrameWidth;
    SetProperty(f->InspForm, QStringLiteral("FrameWidth"), QStringLiteral("2"));
    EXPECT_EQ(Find(QStringLiteral("TjqMemoView"))->FrameWidth, 2.0f);
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Find(QStringLiteral("TjqMemoView"))->FrameWidth, before);
    QTest::keyClick(f, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Find(QStringLiteral("TjqMemoView"))->FrameWidth, 2.0f);

    ui.Queue(TUiAnswer::File(file, 1));
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f->DocumentName, file);
    EXPECT_FALSE(f->IsModified());

    Click(f->FileBtn1);
    EXPECT_EQ(designed->Pages->Pages(0)->Count(), 0);
    ui.Queue(TUiAnswer::File(file, 1));
    QTest::keyClick(f, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(f->DocumentName, file);
    EXPECT_EQ(designed->Pages->Pages(0)->Count(), 3);

    bool shown = false;
    WhenModal<TjqPreviewForm>([&](TjqPreviewForm* preview) {
      shown = true;
      previewed = Decode(*preview->HeldPages);
      preview->SetModalResult(mrCancel);
    });
    QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(shown);

    Click(f->ExitB);
  });
  EXPECT_EQ(designed->DesignReport(), mrOk);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ui.Unanswered(), 0);

  auto* fresh = new TjqReport(&owner);
  fresh->SetName(QStringLiteral("Report2"));
  fresh->ShowProgress = false;
  ASSERT_TRUE(fresh->LoadFromFile(file));
  ASSERT_TRUE(fresh->PrepareReport());
  const std::vector<Printed> built = Decode(*fresh->PreparedPages);
  EXPECT_EQ(previewed, built);
  QStringList texts;
  for (const Printed& p : built) {
    if (std::get<5>(p).startsWith(QStringLiteral("№"))) texts << std::get<5>(p);
  }
  EXPECT_EQ(texts, (QStringList{QStringLiteral("№ 1: 10"), QStringLiteral("№ 2: 20"),
                                QStringLiteral("№ 3: 30")}));
}

}  // namespace
}  // namespace quarnel::test
