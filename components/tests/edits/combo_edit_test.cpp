// The combo edit: button widths and glyph kinds, ReadOnly and DirectInput, the popup's place at
// the screen edges, Enter and Escape, and the directory edit's drops and folder dialog.
#include "components/combo_edit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QUrl>

#include "components/directory_edit.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

// A popup that holds a text value.
class TTextPopup final : public TPopupWindow {
 public:
  explicit TTextPopup(QWidget* editor) : TPopupWindow(editor) { resize(120, 80); }
  Variant ReadValue() override { return Variant(value); }
  void WriteValue(const Variant& v) override { value = VarToStr(v); }
  QString value;
};

class TTextCombo final : public TCustomComboEdit {
 public:
  explicit TTextCombo(QWidget* parent) : TCustomComboEdit(nullptr, parent) {
    popup_ = std::make_unique<TTextPopup>(this);
    SetPopup(popup_.get());
    popup_->OnCloseUp = [this](TPopupWindow* popup, bool accept) { ClosePopup(popup, accept); };
  }
  TTextPopup& TextPopup() { return *popup_; }

 private:
  std::unique_ptr<TTextPopup> popup_;
};

class ComboEditTest : public testing::Test {
 protected:
  ComboEditTest() {
    form_.SetClientSize(300, 120);
    edit_ = new TTextCombo(&form_);
    edit_->setGeometry(10, 10, 150, 21);
    form_.show();
    form_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    edit_->setFocus();
  }
  void Type(const QString& text) { QTest::keyClicks(edit_, text); }
  void ClickKey() { QTest::keyClick(edit_, Qt::Key_Down, Qt::AltModifier); }

  TForm form_;
  TTextCombo* edit_;
};

TEST_F(ComboEditTest, ButtonWidthsAndClickKey) {
  EXPECT_EQ(edit_->ButtonWidth(), 21);
  EXPECT_EQ(edit_->ClickKey(), 32808);
  EXPECT_EQ(edit_->ButtonHolder()->geometry(), QRect(150 - 21 - 2, 2, 21, 17));
  int clicks = 0;
  edit_->OnButtonClick = [&](TObject*) { ++clicks; };
  edit_->SetButtonWidth(19);
  EXPECT_EQ(edit_->ButtonWidth(), 19);
  edit_->SetButtonWidth(150);  // not below the client width: ignored
  EXPECT_EQ(edit_->ButtonWidth(), 19);
  // Width 1 hides the holder; the ClickKey still runs the action.
  edit_->SetButtonWidth(1);
  EXPECT_FALSE(edit_->ButtonHolder()->isVisible());
  ClickKey();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(edit_->PopupVisible());
  ClickKey();  // closes it again
  EXPECT_FALSE(edit_->PopupVisible());
  edit_->SetButtonWidth(0);
  ClickKey();
  EXPECT_EQ(clicks, 2);  // the second ClickKey above; width 0 disables it
}

TEST_F(ComboEditTest, MinimumHeightAndEntering) {
  edit_->setGeometry(10, 10, 150, 8);
  EXPECT_EQ(edit_->height(), edit_->MinimumHeight());
  EXPECT_EQ(edit_->MinimumHeight(), edit_->fontMetrics().height() + 5);
  edit_->SetText(QStringLiteral("abc"));
  edit_->clearFocus();
  edit_->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(edit_->selectedText(), QStringLiteral("abc"));
  edit_->clearFocus();
  edit_->SetDirectInput(false);
  edit_->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(edit_->selectedText(), QString());
}

TEST_F(ComboEditTest, GlyphKindsAndTheEllipsis) {
  edit_->SetGlyphKind(gkEllipsis);
  EXPECT_EQ(edit_->Glyph().Width(), 21 - 6);
  EXPECT_EQ(edit_->Glyph().Height(), 4);
  edit_->SetNumGlyphs(3);
  EXPECT_EQ(edit_->NumGlyphs(), 1);
  const auto dots = EllipsisGlyph(21);
  // Gap (15 - 6) div 2 = 4 limited to 3; X = (15 - 6 - 6) div 2 = 1: squares at 1, 6, 11.
  for (int x : {1, 2, 6, 7, 11, 12}) EXPECT_EQ(dots->Canvas().Pixels(x, 1), clBlack) << x;
  for (int x : {0, 3, 5, 8, 10, 13}) EXPECT_EQ(dots->Canvas().Pixels(x, 1), clWhite) << x;
  EXPECT_EQ(dots->Canvas().Pixels(1, 0), clWhite);
  edit_->SetGlyphKind(gkDropDown);
  EXPECT_EQ(edit_->ButtonWidth(), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  EXPECT_EQ(edit_->Glyph().Width(), ComboArrowGlyph().Width());
  TBitmap custom(16, 16);
  edit_->SetGlyph(&custom);
  EXPECT_EQ(edit_->GlyphKind(), gkCustom);
}

TEST_F(ComboEditTest, ReadOnlyAndDirectInput) {
  int clicks = 0;
  edit_->OnButtonClick = [&](TObject*) { ++clicks; };
  edit_->SetReadOnly(true);
  Type(QStringLiteral("ab"));
  EXPECT_EQ(edit_->Text(), QString());
  ClickKey();
  QTest::mouseClick(edit_->Button(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(edit_->PopupVisible());
  edit_->SetReadOnly(false);
  edit_->SetDirectInput(false);
  Type(QStringLiteral("ab"));
  EXPECT_EQ(edit_->Text(), QString());
  QTest::mouseClick(edit_->Button(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(edit_->PopupVisible());
  edit_->SetDirectInput(true);
  QTest::keyClick(edit_, Qt::Key_Escape);
  Type(QStringLiteral("ab"));
  EXPECT_EQ(edit_->Text(), QStringLiteral("ab"));
}

TEST_F(ComboEditTest, PopupPlaceAtTheScreenEdges) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // At the bottom of the screen the popup opens above the edit.
  form_.move(0, screen.height() - 60);
  QTest::qWait(20);
  const QPoint corner = edit_->mapToGlobal(QPoint(0, 0));
  edit_->OpenPopup();
  EXPECT_EQ(edit_->TextPopup().pos().y(), corner.y() - 80);
  // epaRight at the left screen edge: the popup starts at the edit's left edge.
  EXPECT_EQ(edit_->TextPopup().pos().x(),
            std::max(0, corner.x() + 150 - 120 < 0 ? corner.x() : corner.x() + 150 - 120));
  edit_->ClosePopup(edit_->Popup(), false);
  edit_->setGeometry(0, 10, 60, 21);
  QTest::qWait(20);
  const QPoint left = edit_->mapToGlobal(QPoint(0, 0));
  edit_->OpenPopup();
  if (left.x() + 60 - 120 < 0) {
    EXPECT_EQ(edit_->TextPopup().pos().x(), std::max(0, left.x()));
  }
  edit_->ClosePopup(edit_->Popup(), false);
  // At the top it opens below.
  form_.move(0, 0);
  QTest::qWait(20);
  edit_->OpenPopup();
  EXPECT_EQ(edit_->TextPopup().pos().y(), edit_->mapToGlobal(QPoint(0, 0)).y() + 21);
  edit_->ClosePopup(edit_->Popup(), false);
}

TEST_F(ComboEditTest, EnterTakesThePopupValueEscapeKeepsTheText) {
  Type(QStringLiteral("old"));
  int changes = 0;
  edit_->OnChange = [&](TObject*) { ++changes; };
  ClickKey();
  ASSERT_TRUE(edit_->PopupVisible());
  EXPECT_EQ(edit_->TextPopup().value, QStringLiteral("old"));  // loaded from the text
  EXPECT_TRUE(edit_->isReadOnly());  // opened by the button: the edit waits
  EXPECT_TRUE(edit_->hasFocus());    // the popup never takes the focus
  edit_->TextPopup().value = QStringLiteral("new");
  QTest::keyClick(edit_, Qt::Key_Escape);
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_EQ(edit_->Text(), QStringLiteral("old"));
  EXPECT_FALSE(edit_->isReadOnly());
  EXPECT_EQ(form_.ModalResult(), 0);  // the form never saw that Escape
  ClickKey();
  edit_->TextPopup().value = QStringLiteral("new");
  QTest::keyClick(edit_, Qt::Key_Return);
  EXPECT_EQ(edit_->Text(), QStringLiteral("new"));
  EXPECT_TRUE(edit_->Modified());
  EXPECT_EQ(changes, 1);
  // A release inside the popup accepts, one outside it cancels.
  ClickKey();
  edit_->TextPopup().value = QStringLiteral("clicked");
  QTest::mouseClick(&edit_->TextPopup(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_EQ(edit_->Text(), QStringLiteral("clicked"));
}

TEST_F(ComboEditTest, EnterAndEscapeWithoutAPopupReachTheForm) {
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form_);
  form_.BindModalResult(cancel, mrCancel);
  form_.SetCancelButton(cancel);
  cancel->show();
  QTest::keyClick(edit_, Qt::Key_Escape);
  EXPECT_EQ(form_.ModalResult(), mrCancel);
}

class DirectoryEditTest : public testing::Test {
 protected:
  DirectoryEditTest() : root_(test::scratchDir()) {
    QDir(root_).mkpath(QStringLiteral("a/b"));
    QDir(root_).mkpath(QStringLiteral("c"));
    QFile file(root_ + QStringLiteral("/a/report.jqf"));
    file.open(QIODevice::WriteOnly);
  }
  QString root_;
  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
};

TEST_F(DirectoryEditTest, DroppedFilesAndFolders) {
  QWidget parent;
  TDirectoryEdit edit(nullptr, &parent);
  edit.SetAcceptFiles(true);
  EXPECT_TRUE(edit.acceptDrops());
  EXPECT_EQ(edit.GlyphKind(), gkDefault);
  EXPECT_EQ(edit.Glyph().Width(), 14);
  int drops = 0;
  edit.OnDropFiles = [&](TObject*) { ++drops; };
  edit.DropFiles({root_ + QStringLiteral("/a/report.jqf"), root_ + QStringLiteral("/c")});
  EXPECT_EQ(edit.Text(), root_ + QStringLiteral("/a/"));  // the file's folder; only the first
  edit.SetMultipleDirs(true);
  edit.DropFiles({root_ + QStringLiteral("/a/b"), root_ + QStringLiteral("/c")});
  EXPECT_EQ(edit.Text(), root_ + QStringLiteral("/a/;") + root_ + QStringLiteral("/a/b;") + root_ +
                             QStringLiteral("/c"));
  EXPECT_EQ(drops, 2);
  // A long name is taken whole.
  const QString deep = root_ + QLatin1Char('/') + QString(120, QLatin1Char('x')) +
                       QLatin1Char('/') + QString(120, QLatin1Char('y')) + QLatin1Char('/') +
                       QString(120, QLatin1Char('z'));
  ASSERT_TRUE(QDir().mkpath(deep));
  edit.SetMultipleDirs(false);
  edit.DropFiles({deep});
  EXPECT_EQ(edit.Text(), deep);
}

TEST_F(DirectoryEditTest, FileUrlsDroppedOnTheEdit) {
  QWidget parent;
  TDirectoryEdit edit(nullptr, &parent);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(root_ + QStringLiteral("/a/report.jqf"))});
  auto drop = [&] {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &dropped);
    return enter.isAccepted();
  };
  EXPECT_FALSE(drop());  // AcceptFiles is off
  EXPECT_EQ(edit.Text(), QString());
  edit.SetAcceptFiles(true);
  EXPECT_TRUE(drop());
  EXPECT_EQ(edit.Text(), root_ + QStringLiteral("/a/"));
}

TEST_F(DirectoryEditTest, FolderDialogStartsAtTheRoot) {
  QWidget parent;
  TDirectoryEdit edit(nullptr, &parent);
  ui_.Queue(TUiAnswer::Folder(root_ + QStringLiteral("/c")));
  ui_.Calls();
  edit.HandleButtonClick();
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(ui_.Calls()[0].Value, QStringLiteral("/"));
  EXPECT_EQ(edit.Text(), root_ + QStringLiteral("/c"));
  EXPECT_EQ(edit.InitialDir(), root_ + QStringLiteral("/c"));
  // A name that is no folder starts the dialog at the root too; cancelling keeps the text.
  edit.SetText(QStringLiteral("/no/such/folder"));
  edit.HandleButtonClick();
  ASSERT_EQ(ui_.Calls().size(), 2u);
  EXPECT_EQ(ui_.Calls()[1].Value, QStringLiteral("/"));
  EXPECT_EQ(edit.Text(), QStringLiteral("/no/such/folder"));
  // The before-dialog handler may cancel.
  edit.OnBeforeDialog = [](TObject*, QString&, bool& action) { action = false; };
  edit.HandleButtonClick();
  EXPECT_EQ(ui_.Calls().size(), 2u);
}

// A typed folder that does not exist: refused without sdAllowCreate, taken as it is with it,
// created with sdPerformCreate, after a question with sdPrompt.
TEST_F(DirectoryEditTest, DialogOptionsDecideOverATypedNewFolder) {
  struct Case {
    const char* name;
    TSelectDirOpts options;
    int prompt;  // the answer to the question; 0 when none is asked
    bool taken, created;
  } cases[] = {
      {"none", 0, 0, false, false},
      {"allow", sdAllowCreate, 0, true, false},
      {"allow, create", sdAllowCreate | sdPerformCreate, 0, true, true},
      {"prompt, no", sdAllowCreate | sdPerformCreate | sdPrompt, mrNo, false, false},
      {"prompt, yes", sdAllowCreate | sdPerformCreate | sdPrompt, mrYes, true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    TDirectoryEdit edit(nullptr, &parent);
    edit.DialogOptions = c.options;
    edit.SetText(root_ + QStringLiteral("/c"));
    const QString fresh = root_ + QStringLiteral("/new%1/d").arg(++n);
    ui_.Queue(TUiAnswer::Folder(fresh));
    if (c.prompt) ui_.Queue(TUiAnswer::Button(c.prompt));
    const size_t before = ui_.Calls().size();
    edit.HandleButtonClick();
    ASSERT_EQ(ui_.Calls().size(), before + (c.prompt ? 2 : 1));
    EXPECT_EQ(ui_.Calls()[before].Flags & 2, 2);  // the dialog has a line for the name
    EXPECT_EQ(edit.Text(), c.taken ? fresh : root_ + QStringLiteral("/c"));
    EXPECT_EQ(QFileInfo(fresh).isDir(), c.created);
  }
  EXPECT_EQ(ui_.Pending(), 0);
}

}  // namespace
}  // namespace quarnel
