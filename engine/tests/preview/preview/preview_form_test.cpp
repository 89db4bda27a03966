// The preview window and panel: showing a report, the page ownership around commands, every
// command, the keyboard table, the mouse, the button rules and the painted desk.
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtEndian>

#include "engine/build/build_driver.h"
#include "engine/tests/preview/preview/preview_fixture.h"
#include "engine/views/band_view.h"
#include "platform/rtl/streams.h"
#include "platform/ui/screen.h"

namespace quarnel::test {
namespace {

// A designer that closes itself as soon as it is shown.
class TClosingDesigner final : public TjqReportDesigner {
 public:
  explicit TClosingDesigner(bool fullDesign) : TjqReportDesigner(fullDesign) {
    ++opened;
    lastPageObjects = -1;
    OnShow = [this](TObject*) {
      // The report lends the prepared page as its only design page.
      if (jqCurReport && jqCurReport->Pages->Count() == 1)
        lastPageObjects = jqCurReport->Pages->Pages(0)->Count();
      QTimer::singleShot(0, this, [this] { SetModalResult(mrOk); });
    };
  }
  bool IsModified() override { return false; }
  void SetModified(bool) override {}
  void BeforeObjectsChange() override {}
  void AfterObjectsChange() override {}
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return {}; }
  QString PickExpression() override { return {}; }

  static inline int opened = 0;
  static inline int lastPageObjects = -1;
};

// Records the print request and how many pages the report held during it.
class TPrintRecordingReport final : public TjqReport {
 public:
  explicit TPrintRecordingReport(TComponent* owner) : TjqReport(owner) {}
  void PrintPreparedReport(const QString& pageRange, int copies, bool collate,
                           TjqPrintPages oddEven) override {
    printed = QStringLiteral("%1|%2|%3|%4").arg(pageRange).arg(copies).arg(collate).arg(oddEven);
    pagesHeld = PreparedPages->Count();
  }
  QString printed;
  int pagesHeld = -1;
};

class PreviewFormTest : public PreviewTest {
 protected:
  void Pages(int n) {
    for (int i = 0; i < n; ++i)
      AddPage({{QStringLiteral("Page %1").arg(i + 1), TRect(40, 40, 300, 60), 0,
                QStringLiteral("Title%1").arg(i + 1)}});
  }
  // The pages as a prepared-report file holds them, page by page, to compare pages before and
  // after a round trip (pages keep their objects in a form of their own).
  static QList<QByteArray> Streams(TjqEMFPages& pages) {
    TMemoryStream file;
    pages.SaveToStream(&file);
    const QByteArray bytes = file.Bytes();
    QList<QByteArray> list;
    // Each page's record starts with the file offset of the next one.
    qsizetype at = 2 + 2 + qFromLittleEndian<quint16>(bytes.constData() + 2) + 1 + 4;
    for (int i = 0; i < pages.Count(); ++i) {
      const qint32 next = qFromLittleEndian<qint32>(bytes.constData() + at);
      list << bytes.mid(at + 4, next - at - 4);
      at = next;
    }
    return list;
  }
  static quint16 Press(TjqPreviewForm& form, quint16 key, TShiftState shift = {}) {
    form.FormKeyDown(key, shift);
    return key;
  }
  // A point inside page index of the page box, at (x, y) engine pixels of the page.
  static QPoint OnPage(TjqPreviewForm& form, int index, int x, int y) {
    const TRect& r = form.HeldPages->Pages(index).PageRect;
    return QPoint(r.Left + form.ScrollX + RoundTo(x * form.Scale),
                  r.Top + form.ScrollY + RoundTo(y * form.Scale));
  }
  static int RoundTo(double v) { return int(std::nearbyint(v)); }
};

TEST_F(PreviewFormTest, ShowingTakesThePagesAndClosingFreesThem) {
  report->ShowPreparedReport();
  EXPECT_EQ(OpenedForm(), nullptr);  // no prepared pages, no window

  Pages(3);
  report->Title = QStringLiteral("Orders");
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Caption(), QStringLiteral("Предварительный просмотр - Orders"));
  EXPECT_EQ(form->HeldPages->Count(), 3);
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  EXPECT_EQ(form->ShownReport, report);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Стр. 1/3"));
  EXPECT_EQ(jqCurReport, report);
  EXPECT_EQ(jqDocMode, 1);

  QPointer<TjqPreviewForm> watch(form);
  Press(*form, VK_ESCAPE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(report->PreparedPages->Count(), 0);
}

TEST_F(PreviewFormTest, ButtonRules) {
  Pages(2);
  struct Row {
    const char* name;
    TjqPreviewButtons buttons;
    bool zoom, sep1, find, help, exit, sep3, pageSetup;
  };
  const Row rows[] = {
      {"default", 127, true, true, true, true, true, true, false},
      {"without zoom", 127 & ~pbZoom, false, false, true, true, true, true, false},
      {"neither find nor help", 127 & ~(pbFind | pbHelp), true, true, false, false, true, false,
       false},
      {"help without find", pbHelp, false, false, false, true, false, true, false},
      {"page setup", 255, true, true, true, true, true, true, true},
  };
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->PreviewButtons = row.buttons;
    form->ApplyReportOptions();
    EXPECT_EQ(!form->ZoomBtn->Widget()->isHidden(), row.zoom);
    EXPECT_EQ(!form->jqTBSeparator1->isHidden(), row.sep1);
    EXPECT_EQ(!form->FindBtn->Widget()->isHidden(), row.find);
    EXPECT_EQ(!form->HelpBtn->Widget()->isHidden(), row.help);
    EXPECT_EQ(!form->ExitBtn->Widget()->isHidden(), row.exit);
    EXPECT_EQ(!form->jqTBSeparator3->isHidden(), row.sep3);
    EXPECT_EQ(!form->PageSetupBtn->Widget()->isHidden(), row.pageSetup);
  }
  // No printer on the machine: print and page setup are disabled and Ctrl+P does nothing.
  EXPECT_FALSE(form->PrintBtn->Widget()->isEnabled());
  EXPECT_FALSE(form->PageSetupBtn->Widget()->isEnabled());
  EXPECT_EQ(Press(*form, 'P', ssCtrl), 0);
  // Without a designer the page commands stay out of the menu.
  EXPECT_FALSE(form->N5->isVisible());
  EXPECT_FALSE(form->N7->isVisible());
  // Grayed buttons follow the report.
  report->GrayedButtons = true;
  form->ApplyReportOptions();
  EXPECT_TRUE(form->SaveBtn->GrayedInactive());
}

TEST_F(PreviewFormTest, KeyboardTable) {
  Pages(4);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  QScrollBar& v = *form->VScrollBar;
  QScrollBar& h = *form->HScrollBar;
  form->ZoomItemClick(form->PercentItems[0]);  // 200 %: both scroll bars have room
  ASSERT_GT(h.maximum(), 100);

  EXPECT_EQ(Press(*form, VK_DOWN), 0);
  EXPECT_EQ(v.value(), 10);
  EXPECT_EQ(Press(*form, VK_NEXT), 0);
  EXPECT_EQ(v.value(), 210);
  EXPECT_EQ(Press(*form, VK_PRIOR), 0);
  EXPECT_EQ(Press(*form, VK_UP), 0);
  EXPECT_EQ(v.value(), 0);
  EXPECT_EQ(Press(*form, VK_RIGHT), 0);
  EXPECT_EQ(h.value(), 10);
  EXPECT_EQ(Press(*form, VK_LEFT), 0);
  EXPECT_EQ(h.value(), 0);

  EXPECT_EQ(Press(*form, VK_NEXT, ssCtrl), 0);
  EXPECT_EQ(form->CurPageNo, 2);
  EXPECT_EQ(v.value(), form->HeldPages->Pages(1).PageRect.Top - 10);
  EXPECT_EQ(Press(*form, VK_END, ssCtrl), 0);
  EXPECT_EQ(form->CurPageNo, 4);
  EXPECT_EQ(Press(*form, VK_PRIOR, ssCtrl), 0);
  EXPECT_EQ(form->CurPageNo, 3);
  EXPECT_EQ(Press(*form, VK_HOME), VK_HOME);  // Home alone is passed on
  EXPECT_EQ(Press(*form, VK_END), VK_END);
  EXPECT_EQ(Press(*form, VK_HOME, ssCtrl), 0);
  EXPECT_EQ(v.value(), 0);
  EXPECT_EQ(form->CurPageNo, 1);
  EXPECT_EQ(Press(*form, VK_F3, ssCtrl), 0);
  EXPECT_EQ(Press(*form, 'Q'), 'Q');
  EXPECT_EQ(Press(*form, 'Q', ssCtrl), 0);  // any key with Ctrl is consumed
  EXPECT_EQ(Press(*form, 'E', ssCtrl), 0);  // no edit without a designer

  // The space bar pops up the zoom menu without the page commands.
  EXPECT_EQ(Press(*form, VK_SPACE), 0);
  QApplication::processEvents();
  EXPECT_TRUE(form->ProcMenu->isVisible());
  EXPECT_FALSE(form->N5->isVisible());
  form->ProcMenu->hide();

  // The window sees keys before the focused control does.
  form->activateWindow();
  form->ScrollBox1->setFocus();
  QTest::keyClick(form->ScrollBox1, Qt::Key_Down);
  EXPECT_EQ(v.value(), 10);
}

TEST_F(PreviewFormTest, ZoomCommands) {
  Pages(3);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  const int boxWidth = form->PageBox->width();
  const int pageWidth = form->HeldPages->Pages(0).Geometry.PageWidth;

  form->ZoomItemClick(form->N1);  // page width
  EXPECT_EQ(form->ZoomMode, jqzmPageWidth);
  EXPECT_DOUBLE_EQ(form->Scale, (boxWidth - 20) / double(pageWidth));
  EXPECT_EQ(form->ZoomBtn->Caption(),
            QString::number(int(std::nearbyint(form->Scale * 100))) + QLatin1Char('%'));
  EXPECT_EQ(jqLastZoomMode, jqzmPageWidth);
  EXPECT_TRUE(form->N1->isChecked());

  form->ZoomItemClick(form->PercentItems[4]);  // 50 %
  EXPECT_EQ(form->ZoomMode, jqzmFixed);
  EXPECT_DOUBLE_EQ(form->Scale, 0.5);
  EXPECT_EQ(form->ZoomBtn->Caption(), QStringLiteral("50%"));
  EXPECT_DOUBLE_EQ(jqLastZoomScale, 0.5);
  EXPECT_EQ(form->HScrollBar->value(), 0);

  // A new view starts from the zoom last chosen.
  form->ResetView(true);
  EXPECT_DOUBLE_EQ(form->Scale, 0.5);
  EXPECT_EQ(form->CurPageNo, 1);
  EXPECT_EQ(form->VScrollBar->value(), 0);

  // The zoom button pops the menu below its left edge.
  form->ZoomBtnClick();
  QApplication::processEvents();
  EXPECT_TRUE(form->ProcMenu->isVisible());
  EXPECT_EQ(form->ProcMenu->pos().x(), form->ZoomBtn->Widget()->mapToGlobal(QPoint(0, 0)).x());
  form->ProcMenu->hide();
}

TEST_F(PreviewFormTest, SavedPreparedReportReopensWithTheSamePages) {
  Pages(3);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  const QList<QByteArray> before = Streams(*form->HeldPages);
  const QString name = QDir(scratchDir()).filePath(QStringLiteral("saved.txt"));
  ui.Queue(TUiAnswer::File(name, 1));
  form->SaveBtnClick();
  const QString jqp = QDir(scratchDir()).filePath(QStringLiteral("saved.jqp"));
  ASSERT_TRUE(QFileInfo::exists(jqp));  // the extension becomes .jqp
  EXPECT_EQ(form->HeldPages->Count(), 3);
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  EXPECT_TRUE(
      ui.Calls().back().File.Filter.startsWith(QStringLiteral("Файл отчета (*.jqp)|*.jqp")));

  // Open: a damaged file keeps the pages shown; the saved one brings the same pages back.
  form->CurPageNo = 2;
  form->HeldPages->Delete(2);
  const QString bad = QDir(scratchDir()).filePath(QStringLiteral("bad.jqp"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x19\x00", 2) + QByteArray(3, '\x7f'));
  }
  ui.Queue(TUiAnswer::File(bad));
  EXPECT_THROW(form->LoadBtnClick(), Exception);
  EXPECT_EQ(form->HeldPages->Count(), 2);

  ui.Queue(TUiAnswer::File(jqp));
  form->LoadBtnClick();
  EXPECT_EQ(Streams(*form->HeldPages), before);
  EXPECT_EQ(form->CurPageNo, 1);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Стр. 1/3"));
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  EXPECT_FALSE(report->Rebuildable);
}

TEST_F(PreviewFormTest, SaveThroughARegisteredFilter) {
  Pages(2);
  TRecordingFilter first;
  TRecordingFilter second;
  second.Default = true;
  ASSERT_TRUE(jqRegisterExportFilter(&first, QStringLiteral("Text"), QStringLiteral("*.txt")));
  ASSERT_TRUE(jqRegisterExportFilter(&second, QStringLiteral("Data"), QStringLiteral("*.dat")));
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  const QString typed = QDir(scratchDir()).filePath(QStringLiteral("out.txt"));
  ui.Queue(TUiAnswer::File(typed, 3));
  form->SaveBtnClick();
  const TFileDialogRequest& asked = ui.Calls().back().File;
  EXPECT_EQ(asked.FilterIndex, 3);  // the default filter is preselected
  EXPECT_TRUE(asked.Filter.endsWith(QStringLiteral("|Text|*.txt|Data|*.dat")));
  EXPECT_TRUE(first.calls.isEmpty());
  EXPECT_EQ(second.calls.count(QStringLiteral("BeginPage")), 2);
  EXPECT_TRUE(QFileInfo::exists(QDir(scratchDir()).filePath(QStringLiteral("out.dat"))));
  EXPECT_EQ(form->HeldPages->Count(), 2);
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  jqUnRegisterExportFilter(&second);
  jqUnRegisterExportFilter(&first);
}

TEST_F(PreviewFormTest, SaveStartsInTheReportsFolderAndKeepsATypedSpellingOfTheExtension) {
  Pages(2);
  TRecordingFilter html;
  html.Default = true;
  ASSERT_TRUE(jqRegisterExportFilter(&html, QStringLiteral("HTML"), QStringLiteral("*.htm")));
  const QString folder = QDir(scratchDir()).filePath(QStringLiteral("reports"));
  ASSERT_TRUE(QDir().mkpath(folder));
  report->ReportFileName = folder + QStringLiteral("/sales.jqf");
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  struct Case {
    const char* typed;
    const char* saved;
  } cases[] = {{"sales.html", "sales.html"}, {"plain", "plain.htm"}, {"other.txt", "other.htm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.Queue(TUiAnswer::File(QDir(folder).filePath(QString::fromLatin1(c.typed)), 2));
    form->SaveBtnClick();
    EXPECT_EQ(ui.Calls().back().File.InitialDir, folder);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(c.saved))));
  }
  EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("sales.htm"))));
  // Opening a saved report starts there too.
  ui.Queue(TUiAnswer::Cancel());
  form->LoadBtnClick();
  EXPECT_EQ(ui.Calls().back().File.InitialDir, folder);
  jqUnRegisterExportFilter(&html);
}

TEST_F(PreviewFormTest, PrintHandsThePagesToTheReport) {
  AddPrinter(QStringLiteral("Office"));
  auto* r = new TPrintRecordingReport(owner.get());
  UseReport(r);
  report->ShowPrintDialog = false;
  report->DefaultCopies = 2;
  report->DefaultCollate = false;
  Pages(3);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->PrintBtn->Widget()->isEnabled());
  EXPECT_EQ(Press(*form, 'P', ssCtrl), 0);
  EXPECT_EQ(r->printed, QStringLiteral("|2|0|0"));
  EXPECT_EQ(r->pagesHeld, 3);
  EXPECT_EQ(form->HeldPages->Count(), 3);
  EXPECT_EQ(report->PreparedPages->Count(), 0);
}

TEST_F(PreviewFormTest, AddAndRemovePages) {
  jqDesignerClass = jqReportDesignerClassOf<TClosingDesigner>();
  Pages(5);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  const QByteArray third = form->HeldPages->Pages(2).Stream->Bytes();
  form->CurPageNo = 3;
  form->NewPageBtnClick();
  ASSERT_EQ(form->HeldPages->Count(), 6);
  EXPECT_EQ(form->HeldPages->Pages(2).Stream->Size(), 1);  // just the version byte
  EXPECT_EQ(form->HeldPages->Pages(3).Stream->Bytes(), third);
  EXPECT_TRUE(form->N7->isEnabled());

  ui.Queue(TUiAnswer::Button(IDNO));
  form->DelPageBtnClick();
  EXPECT_EQ(form->HeldPages->Count(), 6);
  EXPECT_EQ(ui.Calls().back().Text, QStringLiteral("Удалить страницу?"));
  EXPECT_EQ(ui.Calls().back().Caption, QStringLiteral("Подтверждение"));
  ui.Queue(TUiAnswer::Button(IDYES));
  form->DelPageBtnClick();
  EXPECT_EQ(form->HeldPages->Count(), 5);
  EXPECT_EQ(form->HeldPages->Pages(2).Stream->Bytes(), third);
  EXPECT_EQ(form->CurPageNo, 1);

  while (form->HeldPages->Count() > 1) form->HeldPages->Delete(0);
  form->ResetView(true);
  EXPECT_FALSE(form->N7->isEnabled());
  const size_t asked = ui.Calls().size();
  form->DelPageBtnClick();
  EXPECT_EQ(ui.Calls().size(), asked);  // no question for the last page
  EXPECT_EQ(form->HeldPages->Count(), 1);
}

TEST_F(PreviewFormTest, EditPageOpensTheDesignerOnThatPage) {
  AddPage({{QStringLiteral("a"), TRect(40, 40, 300, 60)}});
  AddPage({{QStringLiteral("b"), TRect(40, 40, 300, 60)},
           {QStringLiteral("c"), TRect(40, 80, 300, 100)}});
  jqDesignerClass = jqReportDesignerClassOf<TClosingDesigner>();
  TClosingDesigner::opened = 0;
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->N5->isVisible());

  // A double click on page 2 makes it current and edits it.
  form->CurPageNo = 2;
  form->SetToCurPage();
  form->CurPageNo = 1;
  QTest::mouseDClick(form->PageBox, Qt::LeftButton, {}, OnPage(*form, 1, 10, 10));
  EXPECT_EQ(TClosingDesigner::opened, 1);
  EXPECT_EQ(TClosingDesigner::lastPageObjects, 2);
  EXPECT_EQ(form->CurPageNo, 2);
  EXPECT_EQ(form->HeldPages->Count(), 2);
  EXPECT_EQ(report->PreparedPages->Count(), 0);

  EXPECT_EQ(Press(*form, 'E', ssCtrl), 0);
  EXPECT_EQ(TClosingDesigner::opened, 2);

  // Right click shows the page commands.
  form->ProcMenu->hide();
  QTest::mouseClick(form->PageBox, Qt::RightButton, {}, OnPage(*form, 0, 10, 10));
  QApplication::processEvents();
  EXPECT_TRUE(form->ProcMenu->isVisible());
  EXPECT_TRUE(form->N5->isVisible());
  form->ProcMenu->hide();
}

TEST_F(PreviewFormTest, MouseLinksHintsWheelAndHandScrolling) {
  AddPage({{QStringLiteral("to page 3"), TRect(40, 40, 300, 60), 0, QStringLiteral("URL1"),
            QStringLiteral("@3")},
           {QStringLiteral("to page 0"), TRect(40, 80, 300, 100), 0, QStringLiteral("URL2"),
            QStringLiteral("@0")},
           {QStringLiteral("to page 99"), TRect(40, 120, 300, 140), 0, QStringLiteral("URL3"),
            QStringLiteral("@99")},
           {QStringLiteral("web"), TRect(40, 160, 300, 180), 0, QStringLiteral("URL4"),
            QStringLiteral("https://example.org/")}});
  Pages(3);
  QStringList opened;
  const auto savedOpen = TjqEMFPages::OpenLink;
  TjqEMFPages::OpenLink = [&](const QString& target) { opened << target; };
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);

  QTest::mouseMove(form->PageBox, OnPage(*form, 0, 100, 50));
  EXPECT_EQ(form->Label2->text(), QStringLiteral("Стр. 3"));
  EXPECT_EQ(form->PageBox->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(form->PageBox, OnPage(*form, 0, 500, 500));
  EXPECT_EQ(form->Label2->text(), QString());

  QTest::mouseClick(form->PageBox, Qt::LeftButton, {}, OnPage(*form, 0, 100, 50));
  EXPECT_EQ(form->CurPageNo, 3);
  EXPECT_FALSE(form->PageBox->HandScrolling);
  form->CurPageNo = 2;
  form->SetToCurPage();
  form->VScrollBar->setValue(0);
  QTest::mouseClick(form->PageBox, Qt::LeftButton, {}, OnPage(*form, 0, 100, 130));
  EXPECT_EQ(form->CurPageNo, 1);  // @99 does nothing; the scroll made page 1 current
  QTest::mouseClick(form->PageBox, Qt::LeftButton, {}, OnPage(*form, 0, 100, 90));
  EXPECT_EQ(form->CurPageNo, 1);  // @0 goes to page 1
  QTest::mouseClick(form->PageBox, Qt::LeftButton, {}, OnPage(*form, 0, 100, 170));
  EXPECT_EQ(opened, QStringList({"https://example.org/"}));

  // Dragging the desk moves both scroll bars the other way.
  form->ZoomItemClick(form->PercentItems[0]);
  const QPoint start = OnPage(*form, 0, 300, 300);
  QTest::mousePress(form->PageBox, Qt::LeftButton, {}, start);
  EXPECT_TRUE(form->PageBox->HandScrolling);
  QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(30, 50)),
                   form->PageBox->mapToGlobal(QPointF(start - QPoint(30, 50))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->PageBox, &move);
  EXPECT_EQ(form->HScrollBar->value(), 30);
  EXPECT_EQ(form->VScrollBar->value(), 50);
  QTest::mouseRelease(form->PageBox, Qt::LeftButton, {}, start - QPoint(30, 50));
  EXPECT_FALSE(form->PageBox->HandScrolling);

  // The wheel moves ten pixels a notch in the window.
  const QPointF at(100, 100);
  QWheelEvent down(at, form->PageBox->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->PageBox, &down);
  EXPECT_EQ(form->VScrollBar->value(), 60);
  TjqEMFPages::OpenLink = savedOpen;
}

TEST_F(PreviewFormTest, PaintedDeskBorderShadowAndContent) {
  AddPage({{QStringLiteral(""), TRect(100, 100, 300, 200), 0, QString(), QString(), clRed}});
  Pages(1);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  form->ZoomItemClick(form->PercentItems[4]);  // 50 %: the whole page is seen
  const QImage& picture = form->PageBox->Buffer();
  const TRect r = form->HeldPages->Pages(0).PageRect.Offset(form->ScrollX, form->ScrollY);
  ASSERT_GT(r.Left, 2);
  const auto rgb = [&](int x, int y) { return picture.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(rgb(2, 2), 0x808080u);                     // desk
  EXPECT_EQ(rgb(r.Left - 1, r.Top + 50), 0x808080u);   // desk left of the page
  EXPECT_EQ(rgb(r.Left, r.Top + 50), 0x000000u);       // border
  EXPECT_EQ(rgb(r.Left + 1, r.Top + 50), 0xFFFFFFu);   // paper
  EXPECT_EQ(rgb(r.Right - 1, r.Top + 50), 0x000000u);  // right border
  EXPECT_EQ(rgb(r.Right, r.Top + 50), 0x000000u);      // shadow right
  EXPECT_EQ(rgb(r.Right, r.Top), 0x808080u);           // the shadow starts one pixel down
  EXPECT_EQ(rgb(r.Left + 5, r.Bottom), 0x000000u);     // shadow below
  EXPECT_EQ(rgb(r.Left, r.Bottom), 0x808080u);         // ... from one pixel right
  EXPECT_EQ(rgb(r.Right + 1, r.Top + 50), 0x808080u);
  const QPoint inMemo = OnPage(*form, 0, 200, 150);
  EXPECT_EQ(rgb(inMemo.x(), inMemo.y()), 0xFF0000u);  // the memo's fill

  // Scrolled to the second page, which is drawn straight from its records: neither page holds
  // objects read back for drawing, and the second page's text shows.
  form->ZoomItemClick(form->PercentItems[0]);
  form->VScrollBar->setValue(form->HeldPages->Pages(1).PageRect.Top - 10);
  const QImage& scrolled = form->PageBox->Buffer();
  EXPECT_EQ(form->HeldPages->Pages(0).Page, nullptr);
  EXPECT_EQ(form->HeldPages->Pages(1).Page, nullptr);
  EXPECT_EQ(form->CurPageNo, 2);
  int inked = 0;
  for (int x = 40; x < 300; ++x) {
    for (int y = 40; y < 60; ++y) {
      const QPoint at = OnPage(*form, 1, x, y);
      if (qGray(scrolled.pixel(at)) < 128) ++inked;
    }
  }
  EXPECT_GT(inked, 20);
}

TEST_F(PreviewFormTest, BoldRowsStayHeavierAtEightyPercent) {
  // The customer-order report's group total row (9 pt bold) and a data row of the same size:
  // at the 80 % a page-width preview opens with in a small window, bold must still show.
  const QString text = QString::fromUtf8("Итого по клиенту, заказов: 3");
  AddPage({{text, TRect(40, 100, 400, 118), 0, QStringLiteral("GroupTotal"), QString(),
            clTransparent, 9, fsBold},
           {text, TRect(40, 140, 400, 158), 0, QStringLiteral("DataRow"), QString(), clTransparent,
            9, 0}});
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  QAction eighty;
  eighty.setData(80);
  form->ZoomItemClick(&eighty);
  ASSERT_DOUBLE_EQ(form->Scale, 0.8);
  const QImage& picture = form->PageBox->Buffer();
  const auto darkIn = [&](int top, int bottom) {
    const QRect area(OnPage(*form, 0, 40, top), OnPage(*form, 0, 400, bottom));
    int dark = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
      for (int x = area.left(); x < area.right(); ++x) dark += qGray(picture.pixel(x, y)) < 128;
    return dark;
  };
  const int regular = darkIn(140, 158);
  ASSERT_GT(regular, 0);
  EXPECT_GE(darkIn(100, 118), 1.25 * regular);
}

// A page-setup dialog that confirms what it is offered, changed by Change.
class TPageSetupUser final : public TUiService {
 public:
  int MessageBox(const QString&, const QString&, int) override { return IDOK; }
  int MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFileDialog(TFileDialogRequest&) override { return false; }
  bool SaveFileDialog(TFileDialogRequest&) override { return false; }
  bool BrowseForFolder(const QString&, QString&) override { return false; }
  bool FontDialog(TFontData&) override { return false; }
  bool ColorDialog(TColor&, bool) override { return false; }
  bool PrinterSetupDialog(TPrinterSetupRequest&) override { return false; }
  bool PageSetupDialog(TPageSetupRequest& request) override {
    offered = request;
    ++asked;
    if (Change) Change(request);
    return true;
  }
  std::function<void(TPageSetupRequest&)> Change;
  TPageSetupRequest offered;
  int asked = 0;
};

TEST_F(PreviewFormTest, PageSetupAppliesOnlyWhatChangedAndRebuilds) {
  AddPrinter(QStringLiteral("Office"));
  jqRegisterBuildDriver();
  TjqPage* design = report->Pages->Pages(0);
  design->PageMargins = {37, 40, 20, 30};
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("ReportTitle1");
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 700, 30);
  band->Flags = 0;
  design->Add(std::move(band));
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Hello");
  memo->SetBounds(10, 22, 200, 20);
  memo->Memo.SetText(QStringLiteral("Hello"));
  design->Add(std::move(memo));
  ASSERT_TRUE(report->PrepareReport());
  report->PreviewButtons = 255;
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->PageSetupBtn->Widget()->isEnabled());
  const QByteArray page = form->HeldPages->Pages(0).Stream->Bytes();

  TPageSetupUser user;
  TUiServiceScope scope(user);
  {
    SCOPED_TRACE("confirmed unchanged");
    form->PageSetupBtnClick();
    EXPECT_EQ(user.asked, 1);
    // 37 pixels are 1027.8 hundredths of a millimetre: rounded to nearest, and back.
    EXPECT_EQ(user.offered.MarginLeft, 1028);
    EXPECT_EQ(user.offered.MarginTop, 1111);
    EXPECT_EQ(form->HeldPages->Pages(0).Stream->Bytes(), page);
    // A build reloads the report's pages: the design page is looked up again.
    EXPECT_EQ(report->Pages->Pages(0)->PageMargins, (TjqPageMargins{37, 40, 20, 30}));
  }
  {
    SCOPED_TRACE("the left margin changed");
    user.Change = [](TPageSetupRequest& r) { r.MarginLeft += 500; };
    form->PageSetupBtnClick();
    EXPECT_EQ(report->Pages->Pages(0)->PageMargins, (TjqPageMargins{55, 40, 20, 30}));
    EXPECT_EQ(form->HeldPages->Pages(0).Margins.Left, 55);
    EXPECT_EQ(report->PreparedPages->Count(), 0);
    EXPECT_EQ(form->CurPageNo, 1);
  }
  {
    SCOPED_TRACE("a report loaded from a file cannot be rebuilt");
    report->Rebuildable = false;
    form->ApplyReportOptions();
    EXPECT_FALSE(form->PageSetupBtn->Widget()->isEnabled());
    const int asked = user.asked;
    form->PageSetupBtnClick();
    EXPECT_EQ(user.asked, asked);
  }
}

TEST_F(PreviewFormTest, PanelBorrowsThePageArea) {
  Pages(3);
  TForm host;
  host.resize(700, 500);
  auto* panel = new TjqPreview(nullptr, &host);
  panel->setGeometry(0, 0, 700, 500);
  QList<int> changes;
  panel->OnPageChanged = [&](TjqPreview* sender, int page) {
    EXPECT_EQ(sender, panel);
    changes << page;
  };
  report->SetPreview(panel);
  host.show();
  report->ShowPreparedReport();
  QApplication::processEvents();
  EXPECT_EQ(OpenedForm(), nullptr);
  TjqPreviewForm* window = panel->Window();
  EXPECT_EQ(window->PreviewPanel->parentWidget(), panel);
  EXPECT_EQ(window->ToolPanel->parentWidget(), window);  // no toolbar by default
  EXPECT_EQ(window->WheelFactor, 3);
  EXPECT_TRUE(panel->HoldsPages());
  EXPECT_FALSE(changes.isEmpty());

  window->PgDownClick();
  EXPECT_EQ(panel->CurrentPage(), 2);
  EXPECT_EQ(changes.last(), 2);

  panel->SetShowToolbar(true);
  EXPECT_EQ(window->ToolPanel->parentWidget(), panel);
  EXPECT_TRUE(window->HelpBtn->Widget()->isHidden());
  EXPECT_TRUE(window->ExitBtn->Widget()->isHidden());

  panel->SetScrollBars(ssHorizontal);
  EXPECT_TRUE(window->RPanel->isHidden());
  EXPECT_FALSE(window->BPanel->isHidden());

  // The wheel over the host form moves three times as far.
  const int before = window->VScrollBar->value();
  const QPointF at(5, 5);
  QWheelEvent down(at, host.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&host, &down);
  EXPECT_EQ(window->VScrollBar->value(), std::min(before + 30, window->VScrollBar->maximum()));

  panel->ReleasePages();
  EXPECT_EQ(report->PreparedPages->Count(), 3);
  panel->AttachReport(report);
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  delete panel;  // frees the hidden window and the pages it holds
  EXPECT_EQ(report->Preview(), nullptr);
}

TEST_F(PreviewFormTest, HelpModeAsksForTheTopicOfTheClickedControl) {
  Pages(1);
  QList<int> topics;
  jqPreviewToolKit.ShowHelpTopic = [&](int topic) { topics << topic; };
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  form->HelpBtnClick();
  EXPECT_TRUE(form->HelpBtn->Down());
  EXPECT_EQ(Screen().Cursor(), crHelp);
  QWidget* zoom = form->ZoomBtn->Widget();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(zoom->mapTo(form, QPoint(5, 5))),
                    QPointF(zoom->mapToGlobal(QPoint(5, 5))), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(form, &press);
  EXPECT_EQ(topics, QList<int>({200}));
  EXPECT_FALSE(form->HelpBtn->Down());
  EXPECT_EQ(Screen().Cursor(), crDefault);
  jqPreviewToolKit.ShowHelpTopic = nullptr;
}

TEST(PreviewLinks, OnlyWebAndMailAddressesAreOpened) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  for (const char* refused : {"/bin/sh", "file:///etc/passwd", "C:\\Windows\\notepad.exe",
                              "javascript:alert(1)", "http://"}) {
    SCOPED_TRACE(refused);
    const size_t before = ui.Calls().size();
    jqOpenReportLink(QString::fromLatin1(refused));
    ASSERT_EQ(ui.Calls().size(), before + 1);
    EXPECT_TRUE(ui.Calls().back().Text.contains(QString::fromLatin1(refused)));
  }
}

}  // namespace
}  // namespace quarnel::test
