// A report author's keys and dialogs on a real X server, by keys only: the arrow keys against
// what the help's table of keys says they do, a blank report from «Создать...», and the
// «Опции» dialog and the status bar showing their texts whole.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include "designer/des_options_form.h"
#include "designer/expression_builder.h"
#include "designer/insp_form.h"
#include "designer/picture_editor.h"
#include "designer/templ_form.h"
#include "designer/tests/designer_test_support.h"
#include "designer/tests/x11/page_drawing.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "engine/views/picture_view.h"

namespace quarnel::test {
namespace {

const char* const kKeysChildVariable = "QUARNEL_X11_AUTHOR_KEYS_CHILD";

// ---- the child: a data band with two memos side by side and one below

class KeysChild : public DesignerTestBase {
 public:
  void Run() {
    jqTemplateFolder = templates.path();
    TjqPage* page = report.Pages->Pages(report.Pages->Add());
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("MasterData1");
    band->SetBandType(btMasterData);
    band->SetBounds(0, 100, 700, 120);
    page->Add(std::move(band));
    AddMemo(page, QStringLiteral("Left"), 20, 110, 100, 20);
    AddMemo(page, QStringLiteral("Right"), 300, 112, 100, 20);
    AddMemo(page, QStringLiteral("Below"), 15, 180, 100, 20);
    auto picture = std::make_unique<TjqPictureView>();
    picture->Name = QStringLiteral("Pic");
    picture->SetBounds(500, 150, 80, 60);
    picture->FrameTyp = 15;
    page->Add(std::move(picture));
    form = std::make_unique<TjqDesignerForm>(true);
    ASSERT_TRUE(ShowDesigner(*form));
    form->SetModified(false);
    AnswerQuestions([this](const QString& question) { Answer(question); });
    form.reset();
    jqCurrentDesigner = nullptr;
    jqTemplateFolder.clear();
  }

 private:
  void TestBody() override {}

  QString At(int x, int y) const { return ScreenPoint(form->Surface->mapToGlobal(QPoint(x, y))); }

  TjqView* Find(const char* name) const {
    return form->EditedPage ? form->EditedPage->FindObject(QString::fromLatin1(name)) : nullptr;
  }

  // Whether every text of the widget's buttons and labels fits the widget showing it.
  static QString CutTexts(QWidget* dialog) {
    QStringList cut;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
      if (b->text().isEmpty() || !b->isVisibleTo(dialog)) continue;
      // A push button's hint asks for the style's margins too; its text is what must fit.
      const int needed =
          qobject_cast<QPushButton*>(b)
              ? b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + 6
              : b->sizeHint().width();
      if (needed > b->width()) cut << b->text();
    }
    for (QLabel* l : dialog->findChildren<QLabel*>()) {
      if (l->text().isEmpty() || !l->isVisibleTo(dialog)) continue;
      // A "&" shows as a mark only where the label stands for a control.
      if (l->text().contains(u'&') && !l->buddy()) cut << l->text() + QStringLiteral(" (&)");
      const int needed = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
      if (needed > l->height() || (!l->wordWrap() && l->sizeHint().width() > l->width()))
        cut << l->text();
    }
    return cut.isEmpty() ? QStringLiteral("whole") : cut.join(u'|');
  }

  void Answer(const QString& q) {
    if (q == u"left") {
      Say(At(60, 120));
    } else if (q == u"picture") {
      Say(At(540, 180));
    } else if (q == u"ink") {
      Say(QString::number(PageInk(*form)));
    } else if (q == u"pictureeditor") {
      auto* editor = ShownWindow<TjqGEditorForm>();
      if (editor) editor->move(form->x() + 650, form->y() + 420);  // clear of the band
      Say(editor ? QStringLiteral("shown") : QStringLiteral("none"));
    } else if (q == u"datafieldrow") {
      Say(DataFieldButton(*form));
    } else if (q == u"fieldchooser") {
      auto* chooser = ShownWindow<TjqFieldsForm>();
      if (chooser) chooser->move(form->x() + 650, form->y() + 420);  // clear of the band
      Say(chooser ? QStringLiteral("shown") : QStringLiteral("none"));
    } else if (q == u"selected") {
      // The selected objects with their bounds, and what the property window lists.
      QStringList names;
      for (TjqView* v : form->EditedPage->ObjectPointers())
        if (v->Selected)
          names << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(v->Name)
                       .arg(v->Left)
                       .arg(v->Top)
                       .arg(v->Width)
                       .arg(v->Height);
      Say(names.join(u',') + QStringLiteral(" | ") + form->InspForm->ListedName);
    } else if (q == u"template") {
      auto* dialog = ShownWindow<TjqTemplForm>();
      if (!dialog) {
        Say(QStringLiteral("none"));
        return;
      }
      QListWidgetItem* current = dialog->LB1->currentItem();
      Say(QStringLiteral("%1 %2 %3")
              .arg(dialog->Button1->isEnabled())
              .arg(dialog->LB1->count())
              .arg(current && current->isSelected() ? current->text() : QStringLiteral("-")));
    } else if (q == u"report") {
      Say(QStringLiteral("%1 %2")
              .arg(report.Pages->Count())
              .arg(form->EditedPage ? form->EditedPage->Count() : -1));
    } else if (q == u"options") {
      // The command as the menu gives it; its dialog is modal, so it starts after this answer.
      QTimer::singleShot(0, form.get(), [this] { form->N14->trigger(); });
      Say(QStringLiteral("ok"));
    } else if (q == u"optionstexts") {
      auto* dialog = ShownWindow<TjqDesOptionsForm>();
      Say(dialog ? CutTexts(dialog) : QStringLiteral("none"));
    } else if (q == u"unitsmm") {
      form->SetUnits(1);
      auto* panel = form->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
      // The text fits its panel, and the hints' box beside it covers none of it.
      const QRect hints = form->Panel7->isVisible() ? form->Panel7->geometry() : QRect();
      Say(panel ? QStringLiteral("%1 %2 %3")
                      .arg(panel->text())
                      .arg(panel->fontMetrics().horizontalAdvance(panel->text()) <=
                           panel->contentsRect().width())
                      .arg(!hints.intersects(panel->geometry()))
                : QStringLiteral("none"));
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  QTemporaryDir templates;
  std::unique_ptr<TjqDesignerForm> form;
};

class AuthorKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(x.StartServer());
    ASSERT_NO_FATAL_FAILURE(
        x.StartChild(kKeysChildVariable, QStringLiteral("AuthorKeysChild.Run")));
  }
  X11Session x;
};

TEST(AuthorKeysChild, Run) {
  if (!qEnvironmentVariableIsSet(kKeysChildVariable)) GTEST_SKIP() << "the X11 tests' child part";
  KeysChild child;
  child.Run();
}

// The help's table of the designer's keys, row by row: keys -> what they do (tags removed).
std::map<QString, QString> HelpKeys() {
  QFile file(QStringLiteral(QUARNEL_SOURCE_DIR "/help/designer.html"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString html = QString::fromUtf8(file.readAll());
  const QString table =
      html.section(QStringLiteral("id=\"keys\""), 1).section(QStringLiteral("</table>"), 0, 0);
  static const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"));
  static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
  std::map<QString, QString> rows;
  for (auto m = row.globalMatch(table); m.hasNext();) {
    const auto one = m.next();
    rows[one.captured(1).remove(tag)] = one.captured(2).remove(tag);
  }
  return rows;
}

// Each arrow-key row of the help is done as it reads: the arrow selects the neighbour (and the
// property window follows), Ctrl+arrow moves, Shift+arrow sizes the object then selected and
// no other.
TEST_F(AuthorKeys, ArrowKeysDoWhatTheHelpSays) {
  const std::map<QString, QString> keys = HelpKeys();
  ASSERT_TRUE(keys.count(QStringLiteral("стрелки"))) << "the help has a row for the arrows";
  EXPECT_TRUE(
      keys.at(QStringLiteral("стрелки")).contains(QStringLiteral("выделить ближайший объект")));
  ASSERT_TRUE(keys.count(QStringLiteral("Ctrl+стрелки")));
  EXPECT_TRUE(keys.at(QStringLiteral("Ctrl+стрелки")).startsWith(QStringLiteral("сдвинуть")));
  ASSERT_TRUE(keys.count(QStringLiteral("Shift+стрелки")));
  EXPECT_TRUE(
      keys.at(QStringLiteral("Shift+стрелки")).startsWith(QStringLiteral("изменить размер")));

  x.ClickAt(x.Ask("left"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("Left 20 110 100 20 | Left"));
  x.Key(QStringLiteral("Right"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("Right 300 112 100 20 | Right"));
  x.Key(QStringLiteral("ctrl+Right"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("Right 301 112 100 20 | Right"));
  x.Key(QStringLiteral("shift+Down"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("Right 301 112 100 21 | Right"));
  // Left comes back to the first memo, Down goes to the one below it.
  x.Key(QStringLiteral("Left"));
  x.Key(QStringLiteral("Down"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("Below 15 180 100 20 | Below"));
  x.Key(QStringLiteral("shift+Right"));
  EXPECT_EQ(x.Ask("selected"), QStringLiteral("Below 15 180 101 20 | Below"));
  x.Finish();
}

// Ctrl+N offers a blank report, chosen already: Enter starts it, with no template shipped.
TEST_F(AuthorKeys, NewReportStartsABlankOne) {
  x.ClickAt(x.Ask("left"));
  x.Key(QStringLiteral("ctrl+n"));
  const QString shown = x.AskShown("template");
  EXPECT_EQ(shown, QStringLiteral("1 1 ") + jqLoadStr(53324));
  x.Key(QStringLiteral("Return"));
  EXPECT_EQ(x.Ask("report"), QStringLiteral("1 0"));
  x.Finish();
}

TEST_F(AuthorKeys, OptionsAndStatusBarShowTheirTextsWhole) {
  EXPECT_EQ(x.Ask("unitsmm"), QStringLiteral("Миллиметры 1 1"));
  EXPECT_EQ(x.Ask("options"), QStringLiteral("ok"));
  EXPECT_EQ(x.AskShown("optionstexts"), QStringLiteral("whole"));
  x.Key(QStringLiteral("Escape"));
  x.Finish();
}

// The page stays drawn whole, band and objects, while an object's editor is open over it.
TEST_F(AuthorKeys, ThePageStaysDrawnBehindAnEditor) {
  const int before = x.Ask("ink").toInt();
  ASSERT_GT(before, 200) << "the band and the objects are drawn";
  x.MoveTo(x.Ask("picture"));
  x.Do({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("1")});
  ASSERT_EQ(x.AskShown("pictureeditor"), QStringLiteral("shown"));
  // Moved clear of the band; the page under where it was is drawn again.
  x.Ask("pictureeditor");
  ASSERT_TRUE(x.Sync());
  const int during = x.Ask("ink").toInt();
  // A page drawn without its band and objects loses nearly all its ink; the editor's shadow and
  // frame may still cover a little of it.
  EXPECT_GE(during, before * 3 / 4) << before;
  x.Key(QStringLiteral("Escape"));
  x.Finish();
}

// The page stays drawn whole behind the picture's field chooser, opened with the property
// window's "..." button, and after it is cancelled.
TEST_F(AuthorKeys, ThePageStaysDrawnBehindTheFieldChooser) {
  const int before = x.Ask("ink").toInt();
  ASSERT_GT(before, 200) << "the band and the objects are drawn";
  x.ClickAt(x.Ask("picture"));
  const QString button = x.AskUntil("datafieldrow", [](const QString& a) { return a != u"none"; });
  ASSERT_NE(button, QStringLiteral("none"));
  x.ClickAt(button);
  ASSERT_EQ(x.AskShown("fieldchooser"), QStringLiteral("shown"));
  x.Ask("fieldchooser");
  ASSERT_TRUE(x.Sync());
  const int during = x.Ask("ink").toInt();
  EXPECT_GE(during, before * 3 / 4) << before;
  x.Key(QStringLiteral("Escape"));
  ASSERT_EQ(x.AskUntil("fieldchooser", [](const QString& a) { return a == u"none"; }),
            QStringLiteral("none"));
  ASSERT_TRUE(x.Sync());
  const int after = x.Ask("ink").toInt();
  EXPECT_GE(after, before * 3 / 4) << before;
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
