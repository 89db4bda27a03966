// An author's edits on a real X server, by mouse and keys only: typing into the toolbar's font
// boxes, Cancel in the display-format dialog, a one-entry list of the property window, and
// objects put down and pasted next to a band that was made taller.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "designer/color_selector.h"
#include "designer/dock.h"
#include "designer/combo_box.h"
#include "designer/format_form.h"
#include "designer/ins_fields_form.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/speed_button.h"
#include "designer/tests/designer_test_support.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/build/build_driver.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "platform/rtl/streams.h"

namespace quarnel::test {
namespace {

const char* const kAuthorChildVariable = "QUARNEL_X11_AUTHOR_CHILD";

// ---- the child: a report page with a data band, a group footer under it and a child band

class AuthorChild : public DesignerTestBase {
 public:
  void Run() {
    jqRegisterBuildDriver();
    TjqPage* page = report.Pages->Pages(report.Pages->Add());
    master = AddBand(page, QStringLiteral("MasterData1"), btMasterData, 100, 40);
    footer = AddBand(page, QStringLiteral("GroupFooter1"), btGroupFooter, 160, 30);
    AddBand(page, QStringLiteral("Child1"), btChild, 300, 30);
    memo = AddMemo(page, QStringLiteral("Memo1"), 20, 110, 120, 20);
    total = AddMemo(page, QStringLiteral("Total"), 20, 165, 100, 18);
    form = std::make_unique<TjqDesignerForm>(true);
    ASSERT_TRUE(ShowDesigner(*form));
    insp = form->InspForm;
    insp->move(1080, 60);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(insp));
    report.Modified = false;
    form->SetModified(false);
    // The field window stands clear of the property window.
    if (auto* fields = ShownWindow<TjqInsFieldsForm>()) {
      fields->move(1100, 720);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(fields));
    }
    AnswerQuestions([this](const QString& question) { Answer(question); });
    form.reset();
    jqCurrentDesigner = nullptr;
  }

 private:
  void TestBody() override {}

  static TjqBandView* AddBand(TjqPage* page, const QString& name, int type, int top, int height) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    band->SetBounds(0, top, 700, height);
    TjqBandView* result = band.get();
    page->Add(std::move(band));
    return result;
  }

  // A point of the design surface in screen coordinates.
  QString At(int x, int y) const { return ScreenPoint(form->Surface->mapToGlobal(QPoint(x, y))); }

  // The newest object of the page.
  TjqView* Newest() const { return form->EditedPage->ObjectPointers().back(); }

  // The bands whose rectangle holds the object's top edge, as the build gives it its band.
  QString BandsHolding(const TjqView* v) const {
    QStringList names;
    for (TjqView* b : form->EditedPage->ObjectPointers())
      if (jqIsBand(b) && v->Top >= b->Top && v->Top <= b->Top + b->Height) names << b->Name;
    return names.isEmpty() ? QStringLiteral("-") : names.join(u',');
  }

  // What the memo prints for a number and for a driver's text of one, as the designer's report
  // builds and as its stored form, read back, builds. A build keeps the design by reading it
  // back: the objects are found again after each.
  QString Printed() {
    const auto find = [this](const char* name) {
      return report.FindObject(QString::fromLatin1(name));
    };
    const QString band = master->FormatStr;
    QStringList printed;
    for (const char* text : {"[6156.24]", "['6156.24']"}) {
      find("MasterData1")->FormatStr = QStringLiteral("1");
      find("Memo1")->Memo.SetText(QString::fromLatin1(text));
      printed << Built(report);
      TMemoryStream stream;
      report.SaveToStream(stream);
      stream.SetPosition(0);
      TjqReport stored;
      jqCurReport = &stored;
      printed << (stored.LoadFromStream(stream) ? Built(stored) : QStringLiteral("not loaded"));
      jqCurReport = &report;
    }
    memo = dynamic_cast<TjqMemoView*>(find("Memo1"));
    master = dynamic_cast<TjqBandView*>(find("MasterData1"));
    footer = dynamic_cast<TjqBandView*>(find("GroupFooter1"));
    total = dynamic_cast<TjqMemoView*>(find("Total"));
    memo->Memo.Clear();
    master->FormatStr = band;
    return printed.join(u'|');
  }

  // The texts of Memo1 on the pages a build of r prepared.
  QString Built(TjqReport& r) {
    TjqReport* current = jqCurReport;
    jqCurReport = &r;
    // The reports here have no form to own them; the build looks its data sets up in one.
    TComponent owner;
    const auto savedOwner = jqModelLinks.ReportOwner;
    jqModelLinks.ReportOwner = [&owner](TjqReport*) { return &owner; };
    QStringList texts;
    if (!r.PrepareReport()) {
      texts << QStringLiteral("failed: ") + jqLoadErrorMessage;
      for (const auto& call : ui.Calls()) texts << call.Text;
    }
    for (int p = 0; p < r.PreparedPages->Count(); ++p) {
      r.PreparedPages->RebuildPage(p);
      for (const auto& v : r.PreparedPages->Pages(p).Page->ObjectList)
        if (v->Name == u"Memo1") texts << v->Memo.Text().trimmed();
    }
    jqModelLinks.ReportOwner = savedOwner;
    jqCurReport = current;
    return texts.join(u'/');
  }

  int Row(const QString& name) const {
    for (int i = 0; i < insp->RowCount(); ++i)
      if (insp->RowName(i) == name) return i;
    return -1;
  }

  void Answer(const QString& q) {
    const QStringList words = q.split(u' ');
    const QString& what = words[0];
    if (what == u"memo") {
      Say(At(memo->Left + 60, memo->Top + 10));
    } else if (what == u"masterband") {
      // A spot of the data band that no object covers.
      Say(At(600, master->Top + 30));
    } else if (what == u"masterbottom") {
      Say(At(master->Left + master->Width / 2, master->Top + master->Height));
    } else if (what == u"underfooter") {
      // Just under the group footer's title, right of it: the pointer is in the footer.
      Say(At(300, footer->Top + 3));
    } else if (what == u"infooter") {
      Say(At(420, footer->Top + 10));
    } else if (what == u"total") {
      Say(At(total->Left + 40, total->Top + 9));
    } else if (what == u"memotool") {
      Say(Center(form->OB2));
    } else if (what == u"fontname") {
      Say(Center(form->C2->lineEdit()));
    } else if (what == u"fontsize") {
      Say(Center(form->C3->lineEdit()));
    } else if (what == u"focus") {
      QWidget* f = QApplication::focusWidget();
      Say(f ? QString::fromLatin1(f->metaObject()->className()) + u'/' + f->objectName() + u'/' + (f->parentWidget() ? f->parentWidget()->objectName() : QString()) : QStringLiteral("none"));
    } else if (what == u"otherfont") {
      // An installed font the memo does not have yet.
      QString other;
      for (int i = 0; i < form->C2->count() && other.isEmpty(); ++i)
        if (form->C2->itemText(i) != memo->Font.Name()) other = form->C2->itemText(i);
      Say(other);
    } else if (what == u"font") {
      Say(QStringLiteral("%1|%2").arg(memo->Font.Name()).arg(memo->Font.Size()));
    } else if (what == u"editor") {
      // A memo editor open, closed as Cancel would.
      Say(QString::number(CancelOpenTextEditors()));
    } else if (what == u"steps") {
      Say(QStringLiteral("%1 %2 %3")
              .arg(form->UndoList.size())
              .arg(form->RedoList.size())
              .arg(form->IsModified()));
    } else if (what == u"formatitem") {
      QMenu* menu = ShownWindow<QMenu>();
      QAction* format = nullptr;
      if (menu)
        for (QAction* a : menu->actions())
          if (a->text() == jqLoadStr(55191)) format = a;
      Say(format ? ScreenPoint(menu->mapToGlobal(menu->actionGeometry(format).center()))
                 : QStringLiteral("none"));
    } else if (what == u"formatcancel" || what == u"formatok" || what == u"formatedit") {
      auto* dialog = ShownWindow<TjqFmtForm>();
      QWidget* target = !dialog                   ? nullptr
                        : what == u"formatcancel" ? static_cast<QWidget*>(dialog->Button2)
                        : what == u"formatok"     ? static_cast<QWidget*>(dialog->Button1)
                                                  : dialog->FormatEdit;
      Say(target ? Center(target) : QStringLiteral("none"));
    } else if (what == u"formatlist") {
      // "formatlist category N" or "formatlist subtype N": that entry of the dialog's list.
      auto* dialog = ShownWindow<TjqFmtForm>();
      QListWidget* list = !dialog ? nullptr : words.value(1) == u"category" ? dialog->CatLB
                                                                            : dialog->TypeLB;
      QListWidgetItem* item = list ? list->item(words.value(2).toInt()) : nullptr;
      Say(item ? ScreenPoint(list->viewport()->mapToGlobal(list->visualItemRect(item).center()))
               : QStringLiteral("none"));
    } else if (what == u"printed") {
      Say(Printed());
    } else if (what == u"childrow") {
      insp->SelectRow(Row(QStringLiteral("ChildBand")));
      Say(Center(insp->Edit1));
    } else if (what == u"combobutton") {
      // The grid lays itself out again once the window is active.
      Say(QTest::qWaitForWindowActive(insp) ? Center(insp->ComboBtn) : QStringLiteral("none"));
    } else if (what == u"popup") {
      QListWidget* list = insp->PopupList->List;
      Say(QStringLiteral("%1 %2 %3")
              .arg(insp->PopupList->isVisible())
              .arg(list->count())
              .arg(list->verticalScrollBar()->isVisible()));
    } else if (what == u"popupitem") {
      QListWidget* list = insp->PopupList->List;
      Say(ScreenPoint(list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center())));
    } else if (what == u"childband") {
      Say(master->ChildBand.isEmpty() ? QStringLiteral("-") : master->ChildBand);
    } else if (what == u"clearchild") {
      master->ChildBand.clear();
      form->FillInspector();
      insp->RowsChanged();
      Say(QStringLiteral("ok"));
    } else if (what == u"bands") {
      Say(QStringLiteral("%1 %2 %3 %4")
              .arg(master->Top)
              .arg(master->Height)
              .arg(footer->Top)
              .arg(total->Top - footer->Top));
    } else if (what == u"newest") {
      TjqView* v = Newest();
      Say(QStringLiteral("%1 %2 %3").arg(v->Name, BandsHolding(v)).arg(v->Left));
    } else {
      Say(QStringLiteral("unknown"));
    }
  }

  std::unique_ptr<TjqDesignerForm> form;
  TjqInspForm* insp = nullptr;
  TjqMemoView* memo = nullptr;
  TjqMemoView* total = nullptr;
  TjqBandView* master = nullptr;
  TjqBandView* footer = nullptr;
};

class Authoring : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(x.StartServer());
    ASSERT_NO_FATAL_FAILURE(x.StartChild(kAuthorChildVariable, QStringLiteral("AuthoringChild.Run")));
  }
  X11Session x;
};

TEST(AuthoringChild, Run) {
  if (!qEnvironmentVariableIsSet(kAuthorChildVariable)) GTEST_SKIP() << "the X11 tests' child part";
  AuthorChild child;
  child.Run();
}

TEST_F(Authoring, FontBoxesTakeTypingAndEnterAppliesIt) {
  x.ClickAt(x.Ask("memo"));
  const QString other = x.Ask("otherfont");
  ASSERT_FALSE(other.isEmpty());
  x.ClickAt(x.Ask("fontname"));
  x.Key(QStringLiteral("ctrl+a"));
  x.Type(other);
  x.Key(QStringLiteral("Return"));
  EXPECT_EQ(x.Ask("editor"), QStringLiteral("0"));
  x.ClickAt(x.Ask("fontsize"));
  x.Key(QStringLiteral("ctrl+a"));
  x.Type(QStringLiteral("14"));
  x.Key(QStringLiteral("Return"));
  // Enter applied the size and opened no memo editor with the digits typed into it.
  EXPECT_EQ(x.Ask("editor"), QStringLiteral("0"));
  EXPECT_EQ(x.Ask("font"), other + QStringLiteral("|14"));
  EXPECT_EQ(x.Ask("steps"), QStringLiteral("2 0 1"));
  x.Finish();
}

TEST_F(Authoring, CancelInTheFormatDialogChangesNothing) {
  const auto cancelFormat = [&] {
    x.ClickAt(x.Ask("memo"), 3);
    const QString item = x.AskShown("formatitem");
    ASSERT_NE(item, QStringLiteral("none"));
    x.ClickAt(item);
    const QString cancel = x.AskShown("formatcancel");
    ASSERT_NE(cancel, QStringLiteral("none"));
    x.ClickAt(cancel);
  };
  // An unchanged report stays unchanged.
  ASSERT_NO_FATAL_FAILURE(cancelFormat());
  EXPECT_EQ(x.Ask("steps"), QStringLiteral("0 0 0"));
  // A change undone can still be redone after the dialog was cancelled.
  x.ClickAt(x.Ask("memo"));
  x.ClickAt(x.Ask("fontsize"));
  x.Key(QStringLiteral("ctrl+a"));
  x.Type(QStringLiteral("16"));
  x.Key(QStringLiteral("Return"));
  x.ClickAt(x.Ask("memo"));
  x.Key(QStringLiteral("ctrl+z"));
  EXPECT_EQ(x.Ask("steps"), QStringLiteral("0 1 1"));
  ASSERT_NO_FATAL_FAILURE(cancelFormat());
  EXPECT_EQ(x.Ask("steps"), QStringLiteral("0 1 1"));
  x.Key(QStringLiteral("ctrl+y"));
  EXPECT_EQ(x.Ask("font").section(u'|', 1), QStringLiteral("16"));
  x.Finish();
}

// A number format of the user's own, typed into the display-format dialog, prints the user's
// decimal separator and its quoted literal as text, whether the value is a number or a driver's
// text of one, in the designer's report and in its stored form read back.
TEST_F(Authoring, AUserNumberFormatFromTheDialogPrintsTheUsersSeparator) {
  x.ClickAt(x.Ask("memo"), 3);
  const QString item = x.AskShown("formatitem");
  ASSERT_NE(item, QStringLiteral("none"));
  x.ClickAt(item);
  for (const char* entry : {"formatlist category 1", "formatlist subtype 4", "formatedit"}) {
    const QString at = x.AskShown(entry);
    ASSERT_NE(at, QStringLiteral("none")) << entry;
    x.ClickAt(at);
  }
  // A Latin literal: xdotool's remapped keys for Cyrillic letters are lost under load, and the
  // point inside the literal is what matters here.
  x.Type(QStringLiteral("#,##0.00 \"rub.\""));
  x.ClickAt(x.Ask("formatok"));
  const QString rubles = QStringLiteral("6\u00A0156,24 rub.");
  EXPECT_EQ(x.Ask("printed").toStdString(), QStringList(4, rubles).join(u'|').toStdString());
  x.Finish();
}

TEST_F(Authoring, AOneEntryListTakesClickAndEnter) {
  x.ClickAt(x.Ask("masterband"));
  x.ClickAt(x.Ask("childrow"));
  x.ClickAt(x.Ask("combobutton"));
  // The one entry shows whole, without a scroll bar.
  EXPECT_EQ(x.Ask("popup"), QStringLiteral("1 1 0"));
  x.ClickAt(x.Ask("popupitem"));
  EXPECT_EQ(x.Ask("childband"), QStringLiteral("Child1"));
  EXPECT_TRUE(x.Ask("popup").startsWith(u'0'));

  EXPECT_EQ(x.Ask("clearchild"), QStringLiteral("ok"));
  x.ClickAt(x.Ask("childrow"));
  x.ClickAt(x.Ask("combobutton"));
  EXPECT_EQ(x.Ask("popup"), QStringLiteral("1 1 0"));
  x.Key(QStringLiteral("Return"));
  EXPECT_EQ(x.Ask("childband"), QStringLiteral("Child1"));
  x.Finish();
}

TEST_F(Authoring, ObjectsLandInTheBandUnderThePointer) {
  // The data band made taller by its bottom mark reaches where the footer's title was: the
  // footer goes down with its memo, its title clear of the data band.
  x.ClickAt(x.Ask("masterband"));
  const QString bottom = x.Ask("masterbottom");
  const QStringList xy = bottom.split(u' ');
  x.DragFromTo(bottom, QStringLiteral("%1 %2").arg(xy[0]).arg(xy[1].toInt() + 32));
  const QStringList bands = x.Ask("bands").split(u' ');
  ASSERT_EQ(bands.size(), 4);
  const int masterBottom = bands[0].toInt() + bands[1].toInt();
  EXPECT_GT(masterBottom, 160);
  EXPECT_GE(bands[2].toInt(), masterBottom + 19);
  EXPECT_EQ(bands[3], QStringLiteral("5"));
  // One Undo puts the footer back with the data band.
  x.ClickAt(x.Ask("masterband"));
  x.Key(QStringLiteral("ctrl+z"));
  EXPECT_EQ(x.Ask("bands"), QStringLiteral("100 40 160 5"));
  x.Key(QStringLiteral("ctrl+y"));
  EXPECT_EQ(x.Ask("bands").section(u' ', 2, 2), bands[2]);

  // A memo put down just under the footer's title belongs to the footer.
  x.ClickAt(x.Ask("memotool"));
  x.ClickAt(x.Ask("underfooter"));
  x.Key(QStringLiteral("Escape"));
  EXPECT_EQ(x.Ask("newest").section(u' ', 0, 1), QStringLiteral("Memo2 GroupFooter1"));

  // A copy pasted with the pointer in the footer goes there, not to the page's corner.
  x.ClickAt(x.Ask("total"));
  x.Key(QStringLiteral("ctrl+c"));
  x.MoveTo(x.Ask("infooter"));
  x.Key(QStringLiteral("ctrl+v"));
  const QStringList pasted = x.Ask("newest").split(u' ');
  ASSERT_EQ(pasted.size(), 3);
  EXPECT_EQ(pasted[1], QStringLiteral("GroupFooter1"));
  EXPECT_GE(pasted[2].toInt(), 400);
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
