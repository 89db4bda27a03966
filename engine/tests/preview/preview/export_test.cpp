// The export run: the order of the filter calls, the file it writes, cancel and failure paths,
// and the preview panel handing its pages back for the run.
#include <QFileInfo>

#include "engine/build/progress_form.h"
#include "engine/model/scoped_value.h"
#include "engine/tests/preview/preview/preview_fixture.h"

namespace quarnel::test {
namespace {

using ExportTest = PreviewTest;

QString OutFile(const char* name) { return QDir(scratchDir()).filePath(QLatin1String(name)); }

TEST_F(ExportTest, CallOrderPerPageObjectAndLine) {
  AddPage({{QStringLiteral("one"), TRect(10, 10, 200, 30)},
           {QStringLiteral("two\r\nlines"), TRect(10, 50, 200, 100)}});
  AddPage({{QStringLiteral("three"), TRect(20, 30, 200, 50)}});
  TRecordingFilter filter;
  QStringList events;
  filter.OnBeforeExport = [&](QString& name, bool&) { events << QStringLiteral("before ") + name; };
  filter.OnAfterExport = [&](const QString& name) { events << QStringLiteral("after ") + name; };
  const QString out = OutFile("calls.txt");

  report->ExportTo(&filter, out);

  const QStringList expected{"ShowModal",        "BeginDoc",
                             "BeginPage",        "Data Memo1 10,10",
                             "Text Memo1 one 0", "Data Memo2 10,50",
                             "Text Memo2 two 0", "Text Memo2 lines 0",
                             "EndPage",          "BeginPage",
                             "Data Memo1 20,30", "Text Memo1 three 0",
                             "EndPage",          "EndDoc"};
  EXPECT_EQ(filter.calls, expected);
  EXPECT_EQ(events, QStringList({"before " + out, "after " + out}));
  EXPECT_EQ(FileBytes(out), QByteArray("begin;end;"));
  EXPECT_EQ(report->ActiveExportFilter, nullptr);
  EXPECT_EQ(jqTotalPages, 2);
}

TEST_F(ExportTest, FrameLinesAreSharedOutOverTheLines) {
  AddPage({{QStringLiteral("a\r\nb\r\nc"), TRect(10, 10, 200, 100), quint16(frAll)}});
  TRecordingFilter filter;
  report->ExportTo(&filter, OutFile("frames.txt"));
  const int sides = frLeft | frRight;
  EXPECT_TRUE(filter.calls.contains(QStringLiteral("Text Memo1 a %1").arg(sides | frTop)));
  EXPECT_TRUE(filter.calls.contains(QStringLiteral("Text Memo1 b %1").arg(sides)));
  EXPECT_TRUE(filter.calls.contains(QStringLiteral("Text Memo1 c %1").arg(sides | frBottom)));
}

TEST_F(ExportTest, BaseFilterWritesAnEmptyFileAndNoPagesOnlyTheDocument) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  TjqExportFilter plain;
  const QString out = OutFile("plain.bin");
  report->ExportTo(&plain, out);
  EXPECT_TRUE(QFileInfo::exists(out));
  EXPECT_EQ(QFileInfo(out).size(), 0);

  report->PreparedPages->Clear();
  TRecordingFilter filter;
  const QString empty = OutFile("empty.txt");
  report->ExportTo(&filter, empty);
  EXPECT_EQ(filter.calls, QStringList({"ShowModal", "BeginDoc", "EndDoc"}));
  EXPECT_EQ(FileBytes(empty), QByteArray("begin;end;"));
}

TEST_F(ExportTest, NothingHappensWhenTheRunIsRefusedBeforeTheFile) {
  struct Row {
    const char* name;
    bool proceed;
    int modalResult;
  };
  const Row rows[] = {{"before-export cancels", false, 1}, {"options dialog cancelled", true, 2}};
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TRecordingFilter filter;
    filter.modalResult = row.modalResult;
    bool after = false;
    filter.OnBeforeExport = [&](QString&, bool& go) { go = row.proceed; };
    filter.OnAfterExport = [&](const QString&) { after = true; };
    const QString out = OutFile("refused.txt");
    report->ExportTo(&filter, out);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(after);
    EXPECT_FALSE(filter.calls.contains(QStringLiteral("BeginDoc")));
    EXPECT_EQ(report->ActiveExportFilter, nullptr);
  }
}

TEST_F(ExportTest, FileTakesTheNameTheBeforeEventLeaves) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  TRecordingFilter filter;
  const QString renamed = OutFile("renamed.txt");
  QString afterName;
  filter.OnBeforeExport = [&](QString& name, bool&) { name = renamed; };
  filter.OnAfterExport = [&](const QString& name) { afterName = name; };
  report->ExportTo(&filter, OutFile("asked.txt"));
  EXPECT_FALSE(QFileInfo::exists(OutFile("asked.txt")));
  EXPECT_EQ(FileBytes(renamed), QByteArray("begin;end;"));
  EXPECT_EQ(afterName, renamed);
}

TEST_F(ExportTest, FailureAndCancelLeaveNoPartialFile) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  AddPage({{QStringLiteral("y"), TRect(10, 10, 100, 30)}});
  const QString out = OutFile("partial.txt");

  {
    SCOPED_TRACE("an exception inside the page loop");
    TRecordingFilter filter;
    bool after = false;
    filter.OnAfterExport = [&](const QString&) { after = true; };
    filter.onBeginPage = [] { throw EWriteError(QStringLiteral("disk full")); };
    EXPECT_THROW(report->ExportTo(&filter, out), EWriteError);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(after);
    EXPECT_EQ(report->ActiveExportFilter, nullptr);
  }
  {
    SCOPED_TRACE("the user cancels in the progress window after the first page");
    TjqProgressForm progress;
    const TjqScopedValue<TForm*> window(jqProgressForm, &progress);
    const TjqScopedValue<bool> shown(report->ShowProgress, true);
    TRecordingFilter filter;
    bool after = false;
    filter.OnAfterExport = [&](const QString&) { after = true; };
    filter.onBeginPage = [&progress] { progress.Button1Click(); };
    report->ExportTo(&filter, out);
    EXPECT_EQ(filter.calls.count(QStringLiteral("BeginPage")), 1);
    EXPECT_EQ(filter.calls.last(), QStringLiteral("EndDoc"));
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(after);
  }
}

// Closing the progress window, or leaving the program and answering "Да" to its question, stops
// the export after the page it is on, as Cancel does, and the file it would replace stays as it
// was; answered "Нет", the export goes on and replaces it.
TEST_F(ExportTest, ClosingDuringTheRunStopsItAndKeepsTheOldFile) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  AddPage({{QStringLiteral("y"), TRect(10, 10, 100, 30)}});
  const QString out = OutFile("kept.txt");
  enum Way { kCloseBox, kLeaveYes, kLeaveNo };
  const struct Row {
    const char* name;
    Way way;
    bool stops;
  } rows[] = {{"the progress window's close box", kCloseBox, true},
              {"the program is left, answered Да", kLeaveYes, true},
              {"the program is left, answered Нет", kLeaveNo, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      QFile old(out);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    TjqProgressForm progress;
    const TjqScopedValue<TForm*> window(jqProgressForm, &progress);
    const TjqScopedValue<bool> shown(report->ShowProgress, true);
    TRecordingFilter filter;
    bool leaves = true;
    filter.onBeginPage = [&] {
      if (filter.calls.count(QStringLiteral("BeginPage")) != 1) return;
      if (row.way == kCloseBox) {
        progress.close();
      } else {
        ui.Queue(TUiAnswer::Button(row.way == kLeaveYes ? IDYES : IDNO));
        leaves = progress.CloseQuery();
      }
    };
    const int asked = int(ui.Calls().size());
    report->ExportTo(&filter, out);
    EXPECT_EQ(filter.calls.count(QStringLiteral("BeginPage")), row.stops ? 1 : 2);
    EXPECT_EQ(FileBytes(out) == QByteArray("old"), row.stops);
    EXPECT_EQ(leaves, row.way != kLeaveNo);
    EXPECT_EQ(int(ui.Calls().size()) - asked, row.way == kCloseBox ? 0 : 1);
  }
}

// The progress window of an export names the export, with the report's title as a build
// shows it, and leaving the program asks about stopping the export; the next build has its own
// caption and question again.
TEST_F(ExportTest, ProgressWindowNamesTheExportAndTheBuildGetsItsWordsBack) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  const QString out = OutFile("named.txt");
  TjqProgressForm progress;
  const TjqScopedValue<TForm*> window(jqProgressForm, &progress);
  const TjqScopedValue<bool> shown(report->ShowProgress, true);
  const TjqScopedValue<QString> title(report->Title, QStringLiteral("Счета"));
  const QString buildQuestion = progress.StopQuestion;
  const struct Row {
    const char* name;
    bool registered;
    QString caption;
  } rows[] = {
      {"a registered filter", true, QStringLiteral("Экспорт: Файл CSV (*.csv) - Счета")},
      {"a private filter", false, QStringLiteral("Экспорт отчета - Счета")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TRecordingFilter filter;
    if (row.registered) {
      ASSERT_TRUE(jqRegisterExportFilter(&filter, QStringLiteral("Файл CSV (*.csv)"),
                                         QStringLiteral("*.csv")));
    }
    QString caption;
    filter.onBeginPage = [&] {
      caption = progress.Caption();
      ui.Queue(TUiAnswer::Button(IDNO));
      EXPECT_FALSE(progress.CloseQuery());
    };
    const int asked = int(ui.Calls().size());
    report->ExportTo(&filter, out);
    EXPECT_EQ(caption, row.caption);
    ASSERT_EQ(int(ui.Calls().size()) - asked, 1);
    EXPECT_EQ(ui.Calls().back().Text, QStringLiteral("Прервать экспорт отчета?"));
    EXPECT_EQ(progress.StopQuestion, buildQuestion);
  }
  EXPECT_EQ(buildQuestion, QStringLiteral("Прервать подготовку отчета?"));
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(progress.Caption(), QStringLiteral("Подготовка отчета - Счета"));
}

TEST_F(ExportTest, FilterThatEndsTheRunItselfKeepsItsFile) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  AddPage({{QStringLiteral("y"), TRect(10, 10, 100, 30)}});
  const QString out = OutFile("early.txt");
  for (const bool withProgress : {false, true}) {
    SCOPED_TRACE(withProgress ? "under the progress window" : "without it");
    TjqProgressForm progress;
    const TjqScopedValue<TForm*> window(jqProgressForm, &progress);
    const TjqScopedValue<bool> shown(report->ShowProgress, withProgress);
    TRecordingFilter filter;
    QString after;
    filter.OnAfterExport = [&](const QString& name) { after = name; };
    filter.onBeginPage = [this] { report->StopRequested = true; };
    report->ExportTo(&filter, out);
    EXPECT_EQ(filter.calls.count(QStringLiteral("BeginPage")), 1);
    EXPECT_EQ(FileBytes(out), QByteArray("begin;end;"));
    EXPECT_EQ(after, out);
    EXPECT_FALSE(progress.isVisible());
  }
}

TEST_F(ExportTest, OptionsDialogMayExportTheReportAgain) {
  AddPage({{QStringLiteral("one"), TRect(10, 10, 200, 30)}});
  AddPage({{QStringLiteral("two"), TRect(10, 10, 200, 30)}});
  TRecordingFilter outer;
  TRecordingFilter inner;
  inner.onBeginPage = [this] { report->StopRequested = true; };
  QString innerAfter;
  inner.OnAfterExport = [&](const QString& name) { innerAfter = name; };
  outer.onShowModal = [&] {
    report->ExportTo(&inner, OutFile("inner.txt"));
    EXPECT_EQ(report->ActiveExportFilter, &outer);
  };
  report->ExportTo(&outer, OutFile("outer.txt"));
  EXPECT_EQ(inner.calls.count(QStringLiteral("BeginPage")), 1);
  EXPECT_EQ(innerAfter, OutFile("inner.txt"));
  EXPECT_EQ(outer.calls.count(QStringLiteral("BeginPage")), 2);
  EXPECT_TRUE(outer.calls.contains(QStringLiteral("Data Memo1 10,10")));
  EXPECT_EQ(outer.calls.count(QStringLiteral("Text Memo1 two 0")), 1);
  EXPECT_EQ(report->ActiveExportFilter, nullptr);
}

TEST_F(ExportTest, TakenOverAfterExportRunsFirstAndGivesTheHandlerBack) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  TRecordingFilter filter;
  QStringList steps;
  filter.OnAfterExport = [&](const QString&) { steps << QStringLiteral("user"); };
  filter.onBeginDoc = [&] {
    filter.TakeOverAfterExport([&](const QString&) { steps << QStringLiteral("own"); });
  };
  report->ExportTo(&filter, OutFile("steps.txt"));
  EXPECT_EQ(steps, QStringList({"own", "user"}));

  // A failed run gives the handler back as well; the next run takes it over again.
  steps.clear();
  filter.onBeginPage = [] { throw EWriteError(QStringLiteral("disk full")); };
  EXPECT_THROW(report->ExportTo(&filter, OutFile("steps.txt")), EWriteError);
  ASSERT_TRUE(filter.OnAfterExport);
  filter.OnAfterExport(QString());
  EXPECT_EQ(steps, QStringList({"user"}));
  steps.clear();
  filter.onBeginPage = nullptr;
  report->ExportTo(&filter, OutFile("steps.txt"));
  EXPECT_EQ(steps, QStringList({"own", "user"}));
}

TEST_F(ExportTest, FileThatCannotBeCreatedRaisesBeforeAnyPage) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  TRecordingFilter filter;
  EXPECT_THROW(report->ExportTo(&filter, OutFile("no/such/folder/out.txt")), EFCreateError);
  EXPECT_EQ(filter.calls, QStringList({"ShowModal"}));
  EXPECT_EQ(report->ActiveExportFilter, nullptr);
}

TEST_F(ExportTest, PreviewPanelLendsItsPagesForTheRun) {
  AddPage({{QStringLiteral("x"), TRect(10, 10, 100, 30)}});
  AddPage({{QStringLiteral("y"), TRect(10, 10, 100, 30)}});
  TForm host;
  auto* panel = new TjqPreview(nullptr, &host);
  report->SetPreview(panel);
  report->ShowPreparedReport();
  ASSERT_TRUE(panel->HoldsPages());
  ASSERT_EQ(report->PreparedPages->Count(), 0);

  TRecordingFilter filter;
  int pagesDuringRun = -1;
  filter.onBeginPage = [&] { pagesDuringRun = report->PreparedPages->Count(); };
  report->ExportTo(&filter, OutFile("panel.txt"));
  EXPECT_EQ(pagesDuringRun, 2);
  EXPECT_TRUE(panel->HoldsPages());
  EXPECT_EQ(report->PreparedPages->Count(), 0);

  // A failing run gives them back to the panel as well.
  filter.onBeginPage = [] { throw EWriteError(QStringLiteral("disk full")); };
  EXPECT_THROW(report->ExportTo(&filter, OutFile("panel2.txt")), EWriteError);
  EXPECT_TRUE(panel->HoldsPages());
  EXPECT_EQ(panel->Window()->HeldPages->Count(), 2);
  report->SetPreview(nullptr);
}

TEST_F(ExportTest, FilterLeavesTheRegistryWhenFreed) {
  const int before = jqFiltersCount;
  {
    TRecordingFilter filter;
    ASSERT_TRUE(
        jqRegisterExportFilter(&filter, QStringLiteral("Recorded"), QStringLiteral("*.rec")));
    EXPECT_EQ(jqFiltersCount, before + 1);
  }
  EXPECT_EQ(jqFiltersCount, before);
}

TEST(TextRec, LongChainsAreFreedWithoutDeepRecursion) {
  TjqExportFilter filter;
  auto head = std::make_unique<TjqTextRec>();
  TjqTextRec* tail = head.get();
  for (int i = 0; i < 100000; ++i) {
    tail->Next = std::make_unique<TjqTextRec>();
    tail = tail->Next.get();
    tail->Text = QStringLiteral("line");
  }
  filter.TextChains.push_back(std::move(head));
  filter.ClearLines();
  EXPECT_TRUE(filter.TextChains.empty());
}

}  // namespace
}  // namespace quarnel::test
