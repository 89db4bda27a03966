// Printing through a real CUPS scheduler: the test starts its own cupsd with a private
// configuration and two PDF queues (cups-pdf), compares the engine's printer list with what
// lpstat lists, prints a three-page report and waits for the job to complete as a three-page
// PDF. It is skipped where cupsd or the PDF driver cannot run.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "engine/model/printer.h"
#include "engine/print/print_report.h"
#include "engine/tests/print/printing/printing_support.h"
#include "platform/printing/cups_backend.h"
#include "platform/printing/printer.h"
#include "platform/tests/printing/pdf_probe.h"
#include "tests/common/private_cups.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

const QString kPdfBackend = test::PrivateCups::PdfBackend();
const QString kPdfDriver = test::PrivateCups::PdfDriver();
const QString kPdfConfig = test::PrivateCups::PdfConfig();

TEST(CupsPrinting, ReportPrintsThroughAPrivateScheduler) {
  for (const QString& tool : {kPdfBackend, kPdfDriver, kPdfConfig}) {
    if (!QFile::exists(tool)) GTEST_SKIP() << tool.toStdString() << " is not installed";
  }
  if (geteuid() != 0) GTEST_SKIP() << "the PDF queue's back end runs only for root";
  if (!test::PopplerAvailable()) GTEST_SKIP() << "pdfinfo is not installed";
  test::PrivateCups cups(QDir(test::scratchDir()).filePath(QStringLiteral("cups")));
  const QString reason = cups.Start();
  if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();

  for (const char* queue : {"QuarnelPDF", "Archive"}) {
    ASSERT_TRUE(cups.Run(
        QStringLiteral("lpadmin"),
        {QStringLiteral("-p"), QString::fromLatin1(queue), QStringLiteral("-v"),
         QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), kPdfDriver, QStringLiteral("-E")}))
        << cups.LastError().toStdString();
  }
  ASSERT_TRUE(
      cups.Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("QuarnelPDF")}))
      << cups.LastError().toStdString();
  QString lpstat;
  ASSERT_TRUE(cups.Run(QStringLiteral("lpstat"), {QStringLiteral("-e")}, &lpstat));
  QStringList listed = lpstat.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(listed.size(), 2);

  TCupsPrintBackend backend;
  TPrinter platform(backend);
  TPrinterScope scope(platform);
  TjqPrinterScope engine;
  listed.append(QStringLiteral("Виртуальный принтер"));
  EXPECT_EQ(jqGlobalPrinter->PrinterNames.ToStringList(), listed);
  EXPECT_EQ(jqGlobalPrinter->DeviceName, "QuarnelPDF");
  EXPECT_FALSE(jqGlobalPrinter->VirtualSelected());
  EXPECT_GT(jqGlobalPrinter->PaperCount, 10);
  EXPECT_EQ(jqGlobalPrinter->PaperNameList[jqGlobalPrinter->IndexOfPaper(9)], "A4");

  const QDir out(test::PrivateCups::PdfOutputFolder(QString::fromLocal8Bit(cupsUser())));
  const bool outExisted = out.exists();
  test::FakePages pages(3);
  TjqPrintRun run(pages);
  run.Title = QStringLiteral("Quarnel test %1").arg(QCoreApplication::applicationPid());
  run.Print(QString(), 1, true, 0);
  const int id = backend.LastJobId();
  ASSERT_GT(id, 0);
  ASSERT_EQ(test::PrivateCups::WaitForJob(id), IPP_JSTATE_COMPLETED)
      << cups.LogTail().toStdString();

  // Private schedulers all number their jobs from 1: the title's process id tells ours apart.
  const QStringList made = out.entryList(
      {QStringLiteral("*_%1*-job_%2.pdf").arg(QCoreApplication::applicationPid()).arg(id)},
      QDir::Files);
  ASSERT_EQ(made.size(), 1) << "no PDF in " << out.path().toStdString();
  const QString pdf = out.filePath(made[0]);
  EXPECT_EQ(test::PdfPages(pdf).size(), 3u);
  QFile::remove(pdf);
  if (!outExisted) QDir().rmdir(out.path());
}

}  // namespace
}  // namespace quarnel
