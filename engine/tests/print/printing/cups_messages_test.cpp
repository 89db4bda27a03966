// What a user is told when a report printed from the preview meets a CUPS queue in each state:
// the test starts its own scheduler with a queue that writes the PDF it gets into a file, prints
// with Ctrl+P (no print dialog) and reads the message boxes shown. The queue takes the job, is
// stopped, refuses jobs, and is removed after the preview chose it. Skipped where cupsd cannot
// run.
#include <cups/cups.h>

#include <QDir>
#include <QFile>

#include "engine/tests/preview/preview/preview_fixture.h"
#include "platform/printing/cups_backend.h"
#include "tests/common/private_cups.h"

namespace quarnel::test {
namespace {

class CupsMessagesTest : public PreviewTest {
 protected:
  ~CupsMessagesTest() override {
    // The preview and the printer module go before the CUPS printer they use.
    owner.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    printerScope.reset();
    platformScope.reset();
    cupsPrinter.reset();
    backend.reset();
  }

  // Starts the scheduler with the queue and makes the queue the printer the report uses; the
  // reason when the scheduler cannot run here.
  QString StartWithQueue() {
    const QString reason = cups.Start(true);
    if (!reason.isEmpty()) return reason;
    if (!cups.AddFileQueue(kQueue, Device(), QStringLiteral("application/pdf")) ||
        !cups.Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), kQueue})) {
      return QStringLiteral("lpadmin: ") + cups.LastError();
    }
    printerScope.reset();
    platformScope.reset();
    backend.emplace();
    cupsPrinter.emplace(*backend);
    platformScope.emplace(*cupsPrinter);
    printerScope.emplace();
    return QString();
  }
  QString Device() const { return QDir(cups.OutputFolder()).filePath(QStringLiteral("device")); }

  // Ctrl+P in the preview; the texts of the message boxes it showed, one a line.
  std::string Print(TjqPreviewForm& form) {
    const size_t before = ui.Calls().size();
    quint16 key = 'P';
    form.FormKeyDown(key, ssCtrl);
    QStringList shown;
    for (size_t i = before; i < ui.Calls().size(); ++i) shown << ui.Calls()[i].Text;
    return shown.join(u'\n').toStdString();
  }

  const QString kQueue = QStringLiteral("Office");
  PrivateCups cups{QDir(scratchDir()).filePath(QStringLiteral("cups"))};
  std::optional<TCupsPrintBackend> backend;
  std::optional<TPrinter> cupsPrinter;
};

TEST_F(CupsMessagesTest, EveryQueueStateIsToldInRussianNamingThePrinter) {
  const QString reason = StartWithQueue();
  if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
  ASSERT_EQ(jqGlobalPrinter->DeviceName, kQueue);
  report->ShowPrintDialog = false;
  AddPage({{QStringLiteral("Hello"), TRect(40, 40, 300, 60)}});
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->PrintBtn->Widget()->isEnabled());

  {
    SCOPED_TRACE("the queue takes the job");
    EXPECT_EQ(Print(*form), "");
    const int id = backend->LastJobId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(PrivateCups::WaitForJob(id), IPP_JSTATE_COMPLETED) << cups.LogTail().toStdString();
    QFile device(Device());
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_TRUE(device.readAll().startsWith("%PDF"));
  }
  {
    SCOPED_TRACE("a stopped printer keeps the job for later: nothing to tell");
    ASSERT_TRUE(cups.Run(QStringLiteral("cupsdisable"), {kQueue}))
        << cups.LastError().toStdString();
    const int last = backend->LastJobId();
    EXPECT_EQ(Print(*form), "");
    EXPECT_GT(backend->LastJobId(), last);
    ASSERT_TRUE(cups.Run(QStringLiteral("cupsenable"), {kQueue})) << cups.LastError().toStdString();
  }
  {
    SCOPED_TRACE("a queue that refuses jobs");
    ASSERT_TRUE(cups.Run(QStringLiteral("cupsreject"), {kQueue})) << cups.LastError().toStdString();
    EXPECT_EQ(Print(*form), "Принтер \"Office\" не принял задание: принтер не принимает задания.");
    ASSERT_TRUE(cups.Run(QStringLiteral("cupsaccept"), {kQueue})) << cups.LastError().toStdString();
  }
  {
    SCOPED_TRACE("a queue removed after it was chosen");
    ASSERT_TRUE(cups.Run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue}))
        << cups.LastError().toStdString();
    EXPECT_EQ(Print(*form), "Принтер \"Office\" не принял задание: очередь печати не найдена.");
  }
}

}  // namespace
}  // namespace quarnel::test
