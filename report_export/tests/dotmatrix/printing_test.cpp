// Printing the dot-matrix text: printer-type commands and the init string, templates, raw jobs
// on the file spooler (copies, no printer, a printer that refuses), the printer dialog, and raw
// jobs through a private CUPS scheduler into a file device, and what the user is told when its
// queue cannot take them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "engine/model/printer.h"
#include "platform/printing/cups_backend.h"
#include "platform/tests/ui/ui_test_support.h"
#include "report_export/dotmatrix/printer_init_dialog.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/tests/page_export_fixture.h"
#include "tests/common/private_cups.h"

namespace quarnel::test {
namespace {

const QByteArray kHelloPage = "\r\n\r\n\r\n   Hello\r\n\r\n\r\n\f";
// EPSON with only Bold on: the other commands' off-sequences around Bold's on-sequence.
const QByteArray kEpsonBold = QByteArray(
                                  "\x12\x1BG\x1B"
                                  "5\x1BW",
                                  7) +
                              '\0' + "\x1BP";

class PrintingTest : public PageExportTest {
 protected:
  QString WriteTemplate(const QString& name, const QByteArray& bytes) {
    const QString path = Out(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }

  // The text of the last message shown.
  QString LastMessage() const { return ui.Calls().empty() ? QString() : ui.Calls().back().Text; }

  std::vector<TFilePrintJobRecord> RawJobs() const {
    std::vector<TFilePrintJobRecord> raw;
    for (const auto& job : files.Jobs()) {
      if (job.Raw) raw.push_back(job);
    }
    return raw;
  }

  void PrintingFilter(TjqTextAdvExport& filter, int copies) {
    filter.ShowDialog = false;
    filter.PrintAfter = true;
    filter.PrinterDialog = false;
    filter.Copies = copies;
  }
};

TEST_F(PrintingTest, InitStringOfTheSelectedType) {
  TjqTextAdvExport filter;
  ASSERT_EQ(filter.PrinterTypes.size(), 4u);
  EXPECT_EQ(filter.PrinterTypes[1].Commands.size(), 12u);
  EXPECT_EQ(filter.PrinterTypes[2].Commands.size(), 6u);
  EXPECT_EQ(filter.PrinterTypes[3].Commands.size(), 8u);
  EXPECT_EQ(filter.PrinterTypes[1].Commands[9].Name, QStringLiteral("Linefeed 1/8\""));
  filter.InitString = "keep";
  filter.SelectedType = 0;
  filter.BuildInitString();
  EXPECT_EQ(filter.InitString, QByteArray());
  filter.SelectedType = 1;
  filter.PrinterTypes[1].Commands[5].Checked = true;
  filter.BuildInitString();
  EXPECT_EQ(filter.InitString, kEpsonBold);
  filter.SelectedType = 2;
  filter.PrinterTypes[2].Commands[0].Checked = true;
  filter.BuildInitString();
  EXPECT_EQ(filter.InitString, QByteArray("\x1B"
                                          "E\x1B&l0O\x1B(s0S\x1B(s0B\x1B(s2Q\x1B(s10H"));
  filter.PrinterTypes.clear();
  filter.BuildInitString();
  EXPECT_EQ(filter.InitString, QByteArray("\x1B"
                                          "E\x1B&l0O\x1B(s0S\x1B(s0B\x1B(s2Q\x1B(s10H"));
}

TEST_F(PrintingTest, TemplatesRoundTripAndBadOnesAreRefused) {
  TjqTextAdvExport filter;
  filter.SelectedType = 3;
  filter.PrinterTypes[3].Commands[0].Checked = true;
  filter.PrinterTypes[3].Commands[5].Checked = true;
  const QString saved = Out(QStringLiteral("canon.jpi"));
  filter.SavePrinterTemplate(saved);
  EXPECT_EQ(
      FileBytes(saved),
      QByteArray("3\r\nTrue\r\nFalse\r\nFalse\r\nFalse\r\nFalse\r\nTrue\r\nFalse\r\nFalse\r\n"));

  TjqTextAdvExport loaded;
  loaded.LoadPrinterTemplate(saved);
  EXPECT_EQ(loaded.SelectedType, 3);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(loaded.PrinterTypes[3].Commands[i].Checked, i == 0 || i == 5) << i;
  }
  EXPECT_EQ(loaded.InitString, QByteArray("\x1B@\x12\x1BG\x1B"
                                          "5\x1BP"));

  // "True" anywhere in a line counts, in lower case it does not; lines missing at the end
  // leave their commands as they were.
  loaded.PrinterTypes[1].Commands[2].Checked = true;
  loaded.LoadPrinterTemplate(
      WriteTemplate(QStringLiteral("mixed.jpi"), "1\r\nit is True\r\ntrue\r\n"));
  EXPECT_EQ(loaded.SelectedType, 1);
  EXPECT_TRUE(loaded.PrinterTypes[1].Commands[0].Checked);
  EXPECT_FALSE(loaded.PrinterTypes[1].Commands[1].Checked);
  EXPECT_TRUE(loaded.PrinterTypes[1].Commands[2].Checked);

  struct Bad {
    const char* name;
    QByteArray bytes;
    const char* message;
  };
  const Bad bad[] = {
      {"abc.jpi", "abc\r\nTrue\r\n", "does not begin with a printer type: 'abc' is not a valid"},
      {"99.jpi", "99\r\nTrue\r\n", "names the printer type 99, which does not exist"},
      {"negative.jpi", "-1\r\n", "names the printer type -1, which does not exist"},
      {"empty.jpi", "", "does not begin with a printer type"},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.name);
    const QString path = WriteTemplate(QString::fromLatin1(row.name), row.bytes);
    try {
      loaded.LoadPrinterTemplate(path);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QLatin1String(row.message))) << e.Message().toStdString();
    }
    EXPECT_EQ(loaded.SelectedType, 1);
    EXPECT_TRUE(loaded.PrinterTypes[1].Commands[0].Checked);
  }
  EXPECT_THROW(loaded.LoadPrinterTemplate(Out(QStringLiteral("missing.jpi"))), EFOpenError);
}

TEST_F(PrintingTest, CopiesGoAsRawJobsBeginningWithTheChosenInitString) {
  AddPrinter(QStringLiteral("Matrix"));
  AddMemos({{QStringLiteral("Hello"), TRect(14, 20, 84, 40)}});
  TjqTextAdvExport filter;
  PrintingFilter(filter, 2);
  // Written at the start of the export, then replaced by the rebuilt one.
  filter.InitString = "OLD";
  filter.SelectedType = 1;
  filter.PrinterTypes[1].Commands[5].Checked = true;
  const QString out = Out(QStringLiteral("print.prn"));
  report->ExportTo(&filter, out);

  const QByteArray expected = kEpsonBold + kHelloPage;
  EXPECT_EQ(FileBytes(out), expected);
  const auto jobs = RawJobs();
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& job : jobs) {
    EXPECT_TRUE(job.Finished);
    EXPECT_EQ(job.Printer, QStringLiteral("Matrix"));
    EXPECT_EQ(job.Title, QStringLiteral("print.prn"));
    EXPECT_EQ(FileBytes(job.FileName), expected);
  }
}

TEST_F(PrintingTest, NoPrinterOrARefusingOneIsToldAndNothingMoreIsSent) {
  AddMemos({{QStringLiteral("Hello"), TRect(14, 20, 84, 40)}});
  {
    SCOPED_TRACE("no printer");
    TjqTextAdvExport filter;
    PrintingFilter(filter, 2);
    report->ExportTo(&filter, Out(QStringLiteral("none.prn")));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("не напечатан")));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("none.prn")));
    EXPECT_TRUE(RawJobs().empty());
    EXPECT_EQ(FileBytes(Out(QStringLiteral("none.prn"))), kHelloPage);
  }
  {
    SCOPED_TRACE("the virtual printer selected");
    AddPrinter(QStringLiteral("Matrix"));
    jqGlobalPrinter->SelectPrinter(jqGlobalPrinter->VirtualIndex);
    TjqTextAdvExport filter;
    PrintingFilter(filter, 1);
    report->ExportTo(&filter, Out(QStringLiteral("virtual.prn")));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("virtual.prn")));
    EXPECT_TRUE(RawJobs().empty());
  }
  {
    SCOPED_TRACE("a printer that cannot be opened");
    files.RefuseRawJobs << QStringLiteral("Matrix");
    jqGlobalPrinter->SelectPrinter(0);
    TjqTextAdvExport filter;
    PrintingFilter(filter, 3);
    report->ExportTo(&filter, Out(QStringLiteral("refused.prn")));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("\"Matrix\" cannot be opened")));
    EXPECT_TRUE(RawJobs().empty());
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("refused.prn"))));
  }
}

TEST_F(PrintingTest, PrinterDialogChoosesCopiesTypeAndCommands) {
  AddPrinter(QStringLiteral("Laser"));
  AddPrinter(QStringLiteral("Matrix"));
  jqGlobalPrinter->SelectPrinter(0);
  AddMemos({{QStringLiteral("Hello"), TRect(14, 20, 84, 40)}});
  const QString templ = WriteTemplate(QStringLiteral("hp.jpi"), "2\r\nTrue\r\n");

  TjqTextAdvExport filter;
  PrintingFilter(filter, 1);
  filter.PrinterDialog = true;
  WhenModal<TjqPrnInit>([&](TjqPrnInit* dialog) {
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Печать"));
    EXPECT_EQ(dialog->CB1->count(), 2);
    EXPECT_EQ(dialog->ComboBox1->count(), 4);
    ui.Queue(TUiAnswer::File(templ));
    dialog->Button1->click();
    EXPECT_EQ(dialog->ComboBox1->currentIndex(), 2);
    EXPECT_EQ(dialog->CheckListBox1->count(), 6);
    EXPECT_EQ(dialog->CheckListBox1->item(0)->checkState(), Qt::Checked);
    dialog->CheckListBox1->item(3)->setCheckState(Qt::Checked);  // Bold
    dialog->CB1->setCurrentIndex(1);
    emit dialog->CB1->activated(1);
    dialog->UpDown1->setValue(3);
    dialog->OK->click();
  });
  report->ExportTo(&filter, Out(QStringLiteral("dialog.prn")));
  const QByteArray init(
      "\x1B"
      "E\x1B&l0O\x1B(s0S\x1B(s3B\x1B(s2Q\x1B(s10H");
  const auto jobs = RawJobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].Printer, QStringLiteral("Matrix"));
  EXPECT_EQ(FileBytes(jobs[0].FileName), init + kHelloPage);

  // Cancel: nothing is printed and the printer chosen in the dialog is undone, while the
  // command choices stay in the table.
  TjqTextAdvExport cancelled;
  PrintingFilter(cancelled, 1);
  cancelled.PrinterDialog = true;
  WhenModal<TjqPrnInit>([&](TjqPrnInit* dialog) {
    dialog->CB1->setCurrentIndex(0);
    emit dialog->CB1->activated(0);
    EXPECT_EQ(jqGlobalPrinter->SelectedIndex, 0);
    dialog->ComboBox1->setCurrentIndex(3);
    emit dialog->ComboBox1->activated(3);
    dialog->CheckListBox1->item(0)->setCheckState(Qt::Checked);
    dialog->Cancel->click();
  });
  report->ExportTo(&cancelled, Out(QStringLiteral("cancelled.prn")));
  EXPECT_EQ(RawJobs().size(), 3u);
  EXPECT_EQ(jqGlobalPrinter->SelectedIndex, 1);
  EXPECT_EQ(platform.PrinterIndex(), 1);
  EXPECT_EQ(cancelled.SelectedType, 3);
  EXPECT_TRUE(cancelled.PrinterTypes[3].Commands[0].Checked);
}

TEST_F(PrintingTest, RawJobsThroughAPrivateCupsScheduler) {
  PrivateCups cups(QDir(scratchDir()).filePath(QStringLiteral("cups")));
  const QString reason = cups.Start(true);
  if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
  AddMemos({{QStringLiteral("Hello"), TRect(14, 20, 84, 40)}});
  printerScope.reset();
  TCupsPrintBackend backend;
  TPrinter cupsPrinter(backend);
  TPrinterScope scope(cupsPrinter);

  {
    SCOPED_TRACE("no queue yet");
    TjqPrinterScope engine;
    TjqTextAdvExport filter;
    PrintingFilter(filter, 2);
    report->ExportTo(&filter, Out(QStringLiteral("none.prn")));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("не напечатан")));
    EXPECT_EQ(backend.LastJobId(), 0);
  }

  const QString device = QDir(cups.OutputFolder()).filePath(QStringLiteral("device.prn"));
  ASSERT_TRUE(cups.AddFileQueue(QStringLiteral("Matrix"), device))
      << cups.LastError().toStdString();
  cupsPrinter.Refresh();
  TjqPrinterScope engine;
  ASSERT_EQ(jqGlobalPrinter->DeviceName, QStringLiteral("Matrix"));
  TjqTextAdvExport filter;
  PrintingFilter(filter, 2);
  filter.SelectedType = 1;
  filter.PrinterTypes[1].Commands[5].Checked = true;
  report->ExportTo(&filter, Out(QStringLiteral("cups.prn")));
  const int last = backend.LastJobId();
  ASSERT_GT(last, 1) << LastMessage().toStdString();
  EXPECT_EQ(PrivateCups::WaitForJob(last - 1), IPP_JSTATE_COMPLETED)
      << cups.LogTail().toStdString();
  EXPECT_EQ(PrivateCups::WaitForJob(last), IPP_JSTATE_COMPLETED) << cups.LogTail().toStdString();
  EXPECT_EQ(FileBytes(device), kEpsonBold + kHelloPage) << cups.LogTail().toStdString();
}

// What the user is told when the queue chosen for the raw copies refuses jobs or was removed
// after it was chosen: in Russian, naming the printer; a stopped queue keeps the jobs quietly.
TEST_F(PrintingTest, RawJobsToAQueueThatCannotTakeThemAreToldInRussian) {
  PrivateCups cups(QDir(scratchDir()).filePath(QStringLiteral("cups")));
  const QString reason = cups.Start(true);
  if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
  AddMemos({{QStringLiteral("Hello"), TRect(14, 20, 84, 40)}});
  const QString device = QDir(cups.OutputFolder()).filePath(QStringLiteral("device.prn"));
  ASSERT_TRUE(cups.AddFileQueue(QStringLiteral("Matrix"), device))
      << cups.LastError().toStdString();
  printerScope.reset();
  TCupsPrintBackend backend;
  TPrinter cupsPrinter(backend);
  TPrinterScope scope(cupsPrinter);
  TjqPrinterScope engine;
  ASSERT_EQ(jqGlobalPrinter->DeviceName, QStringLiteral("Matrix"));
  const struct {
    const char* name;
    QStringList command;
    const char* told;  // empty: nothing
  } rows[] = {
      {"a stopped queue", {QStringLiteral("cupsdisable"), QStringLiteral("Matrix")}, ""},
      {"a queue that refuses jobs",
       {QStringLiteral("cupsreject"), QStringLiteral("Matrix")},
       "Принтер \"Matrix\" не открывается: принтер не принимает задания."},
      {"a queue removed after it was chosen",
       {QStringLiteral("lpadmin"), QStringLiteral("-x"), QStringLiteral("Matrix")},
       "Принтер \"Matrix\" не открывается: очередь печати не найдена."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(cups.Run(row.command[0], row.command.mid(1))) << cups.LastError().toStdString();
    const size_t calls = ui.Calls().size();
    const int last = backend.LastJobId();
    TjqTextAdvExport filter;
    PrintingFilter(filter, 2);
    report->ExportTo(&filter, Out(QStringLiteral("cups.prn")));
    QStringList told;
    for (size_t i = calls; i < ui.Calls().size(); ++i) told << ui.Calls()[i].Text;
    EXPECT_EQ(told.join(u'\n').toStdString(), row.told);
    // Each copy is a job of its own; a refusal stops the copies after it.
    EXPECT_EQ(backend.LastJobId() - last, told.isEmpty() ? 2 : 0);
  }
}

}  // namespace
}  // namespace quarnel::test
