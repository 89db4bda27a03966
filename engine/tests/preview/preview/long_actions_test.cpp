// Long actions of a big preview (search, save, open) run in the progress window: it counts the
// pages, the preview goes on painting, and Отмена stops the action with nothing half-done. The
// page counter shows any page count whole, and the search's own answers.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include "engine/build/progress_form.h"
#include "engine/tests/preview/preview/preview_fixture.h"
#include "platform/ui/screen.h"

namespace quarnel::test {
namespace {

// Watches the progress window from inside the action: once it counts pages, asks the page box
// for a repaint (as a window moved away would) and counts the paints that follow while the
// action runs; with cancel, then clicks Отмена.
class TWatch final : public QObject {
 public:
  TWatch(TjqProgressForm& progress, TjqPreviewForm& form, bool cancel)
      : progress_(progress), form_(form), box_(form.PageBox), cancel_(cancel) {
    box_->installEventFilter(this);
  }
  // The last look may be pending after the test ended with its window.
  ~TWatch() override {
    if (box_) box_->removeEventFilter(this);
  }

  static void Start(const std::shared_ptr<TWatch>& watch) {
    QTimer::singleShot(0, [watch] { watch->Look(watch); });
  }

  QString Caption, Label;  // of the progress window while it counted
  int Paints = 0;
  bool Stopped = false;  // no more looking

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (asked_ && event->type() == QEvent::Paint && progress_.isVisible()) ++Paints;
    return false;
  }

 private:
  void Look(const std::shared_ptr<TWatch>& self) {
    if (Stopped || !box_) return;
    const QString label = progress_.Label1->text();
    if (progress_.isVisible() && !label.isEmpty() && label.back().isDigit()) {
      if (Label.isEmpty()) {
        Caption = progress_.Caption();
        Label = label;
      }
      if (!asked_) {
        asked_ = true;
        form_.PageBox->update();
        // The action's next count comes after its window's quiet time.
        QThread::msleep(60);
      } else if (Paints > 0 && cancel_) {
        QTest::mouseClick(progress_.Button1, Qt::LeftButton);
        Stopped = true;
        return;
      }
    }
    Start(self);
  }

  TjqProgressForm& progress_;
  TjqPreviewForm& form_;
  QPointer<QWidget> box_;
  bool cancel_;
  bool asked_ = false;
};

class LongActionsTest : public PreviewTest {
 protected:
  LongActionsTest() {
    previous_ = jqProgressForm;
    jqProgressForm = &progress;
    report->ShowProgress = true;
  }
  ~LongActionsTest() override { jqProgressForm = previous_; }

  // count pages saying "Page N"; the last one also says "needle".
  void ManyPages(int count) {
    for (int i = 1; i < count; ++i)
      AddPage({{QStringLiteral("Page %1").arg(i), TRect(40, 40, 300, 60)}});
    AddPage({{QStringLiteral("Page %1").arg(count), TRect(40, 40, 300, 60)},
             {QStringLiteral("needle"), TRect(40, 80, 300, 100)}});
  }

  static QByteArray FileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  int MessageBoxes() const {
    int n = 0;
    for (const TUiCall& call : ui.Calls()) n += call.Kind == ucMessageBox;
    return n;
  }

  // Answers the next find dialog by typing text and Enter, from the start.
  static void TypeFind(const QString& text, bool clear = true) {
    QTimer::singleShot(0, [=] {
      for (int i = 0; i < Screen().FormCount(); ++i) {
        auto* dialog = dynamic_cast<TjqPreviewSearchForm*>(Screen().Forms(i));
        if (!dialog) continue;
        dialog->RB1->setChecked(true);
        if (clear) dialog->Edit1->clear();
        QTest::keyClicks(dialog->Edit1, text);
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
      }
    });
  }

  TjqProgressForm progress;

 private:
  TForm* previous_ = nullptr;
};

TEST_F(LongActionsTest, SearchSaveAndOpenCountInTheProgressWindowRepaintAndCancel) {
  ManyPages(400);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  const QString dir = QDir(scratchDir()).filePath(QStringLiteral("long"));
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString old = QDir(dir).filePath(QStringLiteral("old.jqp"));
  const QString saved = QDir(dir).filePath(QStringLiteral("saved.jqp"));
  {
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the old file");
  }

  struct Action {
    const char* name;
    QString label;
    std::function<void()> run;
    std::function<void()> checkCancelled;
    std::function<void()> checkDone;
  };
  const int boxes = MessageBoxes();
  const std::vector<Action> actions = {
      {"search", QStringLiteral("Просматривается страница:"),
       [&] {
         TypeFind(QStringLiteral("needle"));
         QTest::keyClick(form->ScrollBox1, Qt::Key_F, Qt::ControlModifier);
       },
       [&] {
         EXPECT_EQ(form->CurPageNo, 1);
         EXPECT_EQ(MessageBoxes(), boxes);  // a stopped search says nothing
         EXPECT_TRUE(form->PaintEnabled);
       },
       [&] { EXPECT_EQ(form->CurPageNo, 400); }},
      {"save", QStringLiteral("Сохраняется страница:"),
       [&] {
         ui.Queue(TUiAnswer::File(old, 1));
         QTest::keyClick(form->ScrollBox1, Qt::Key_S, Qt::ControlModifier);
       },
       [&] {
         EXPECT_EQ(FileBytes(old), QByteArray("the old file"));
         EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("old.jqp")});
       },
       [&] {
         EXPECT_GT(FileBytes(old).size(), 400 * 36);
         QFile::copy(old, saved);
       }},
      {"open", QStringLiteral("Читается страница:"),
       [&] {
         ui.Queue(TUiAnswer::File(saved));
         QTest::keyClick(form->ScrollBox1, Qt::Key_O, Qt::ControlModifier);
       },
       [&] { EXPECT_EQ(form->HeldPages->Count(), 400); },
       [&] {
         EXPECT_EQ(form->HeldPages->Count(), 400);
         EXPECT_EQ(form->Label1->text(), QStringLiteral("Стр. 1/400"));
       }},
  };
  for (const Action& action : actions) {
    for (bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(action.name) + (cancel ? " cancelled" : " done"));
      form->CurPageNo = 1;
      form->SetToCurPage();
      auto watch = std::make_shared<TWatch>(progress, *form, cancel);
      TWatch::Start(watch);
      action.run();
      watch->Stopped = true;
      EXPECT_TRUE(watch->Label.startsWith(action.label)) << watch->Label.toStdString();
      // The count it goes to is known, and shown.
      EXPECT_TRUE(watch->Label.endsWith(QStringLiteral(" из 400"))) << watch->Label.toStdString();
      EXPECT_GT(watch->Paints, 0);
      EXPECT_FALSE(progress.isVisible());
      (cancel ? action.checkCancelled : action.checkDone)();
    }
  }
}

TEST_F(LongActionsTest, PageCounterShowsTwentyThousandPagesWhole) {
  TjqEMFPages& pages = *report->PreparedPages;
  for (int i = 0; i < 20001; ++i) pages.Insert(i, *report->Pages->Pages(0));
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  QTest::keyClick(form->ScrollBox1, Qt::Key_End, Qt::ControlModifier);
  const QString text = QStringLiteral("Стр. 20001/20001");
  ASSERT_EQ(form->Label1->text(), text);
  EXPECT_GE(form->Label1->width(), form->Label1->fontMetrics().horizontalAdvance(text));
  // The status text and the scroll bar start after it.
  EXPECT_GT(form->Label2->x(), form->Label1->x() + form->Label1->width());
  EXPECT_GT(form->HScrollBar->x(), form->Label2->x() + form->Label2->width());
}

TEST_F(LongActionsTest, SearchAnswersEveryTimeAndKeepsItsText) {
  report->ShowProgress = false;
  AddPage({{QStringLiteral("Итого: 1") + QChar(0x00A0) + QStringLiteral("234") + QChar(0x00A0) +
                QStringLiteral("567,00 р."),
            TRect(40, 40, 400, 60)}});
  AddPage({{QStringLiteral("Страница 2"), TRect(40, 40, 300, 60)}});
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  const auto lastMessage = [&] {
    for (auto it = ui.Calls().rbegin(); it != ui.Calls().rend(); ++it)
      if (it->Kind == ucMessageBox) return it->Text;
    return QString();
  };

  // A number printed with no-break spaces is found as typed with plain ones.
  TypeFind(QStringLiteral("1 234 567"));
  QTest::keyClick(form->ScrollBox1, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(form->Search.SearchHit);
  EXPECT_EQ(MessageBoxes(), 0);

  // F3 after the last hit says there is no more.
  QTest::keyClick(form->ScrollBox1, Qt::Key_F3);
  EXPECT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(lastMessage(), QStringLiteral("Больше текст \"1 234 567\" не найден."));

  // The next dialog starts with the last text; a text that is nowhere says so.
  QString offered;
  QTimer::singleShot(0, [&] {
    for (int i = 0; i < Screen().FormCount(); ++i)
      if (auto* dialog = dynamic_cast<TjqPreviewSearchForm*>(Screen().Forms(i)))
        offered = dialog->Edit1->text();
  });
  TypeFind(QStringLiteral("nowhere"));
  QTest::keyClick(form->ScrollBox1, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(offered, QStringLiteral("1 234 567"));
  EXPECT_EQ(MessageBoxes(), 2);
  EXPECT_EQ(lastMessage(), QStringLiteral("Текст \"nowhere\" не найден."));
}

}  // namespace
}  // namespace quarnel::test
