// Printing through a real CUPS scheduler: the test starts its own cupsd with a private
// configuration and two PDF queues (cups-pdf), compares the engine's printer list with what
// lpstat lists, prints a three-page report and waits for the job to complete as a three-page
// PDF. It is skipped where cupsd or the PDF driver cannot run.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include "engine/print/print_report.h"
#include "engine/model/printer.h"
#include "engine/tests/print/printing/printing_support.h"
#include "platform/printing/cups_backend.h"
#include "platform/printing/printer.h"
#include "platform/tests/printing/pdf_probe.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kPdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString kPdfConfig = QStringLiteral("/etc/cups/cups-pdf.conf");

bool WriteText(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QTextStream(&file) << text;
  return true;
}

// A cupsd of our own, listening on a socket in a private folder. The process's CUPS client
// talks to it while the object lives.
class PrivateCups final {
 public:
  explicit PrivateCups(const QString& folder) : dir_(folder) {}

  ~PrivateCups() {
    if (clientSet_) {
      qunsetenv("CUPS_SERVER");
      cupsSetServer(nullptr);
    }
    if (cupsd_.state() != QProcess::NotRunning) {
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(10000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
      }
    }
  }

  // Empty when the scheduler runs; else why it cannot.
  QString Start() {
    for (const QString& tool : {kCupsd, kPdfBackend, kPdfDriver, kPdfConfig}) {
      if (!QFile::exists(tool)) return tool + QStringLiteral(" is not installed");
    }
    if (geteuid() != 0) return QStringLiteral("the PDF queue's back end runs only for root");
    if (!test::PopplerAvailable()) return QStringLiteral("pdfinfo is not installed");
    // The scheduler's filters run as its own user: the folders must be open to it.
    const auto open = QFileDevice::Permissions(0x7755);
    QFile::setPermissions(test::scratchDir(), open);
    if (!dir_.mkpath(QStringLiteral(".")) || !QFile::setPermissions(dir_.path(), open)) {
      return QStringLiteral("cannot make folders");
    }
    for (const char* sub : {"root", "spool", "cache", "state", "tmp", "log", "ssl"}) {
      if (!dir_.mkpath(QString::fromLatin1(sub))) return QStringLiteral("cannot make folders");
    }
    QFile::setPermissions(dir_.filePath("tmp"), QFileDevice::Permissions(0x7777));
    socket_ = dir_.filePath(QStringLiteral("cups.sock"));
    const QString files = QStringLiteral(
                              "ServerRoot %1/root\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                              "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                              "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                              "Printcap %1/state/printcap\nServerKeychain %1/ssl\n"
                              "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                              "FileDevice No\n")
                              .arg(dir_.path());
    const QString daemon = QStringLiteral(
                               "Listen %1\nLogLevel info\nBrowsing No\nWebInterface No\n"
                               "DefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                               "  </Limit>\n</Policy>\n")
                               .arg(socket_);
    if (!WriteText(dir_.filePath("root/cups-files.conf"), files) ||
        !WriteText(dir_.filePath("root/cupsd.conf"), daemon)) {
      return QStringLiteral("cannot write the configuration");
    }
    cupsd_.start(kCupsd,
                 {QStringLiteral("-f"), QStringLiteral("-c"), dir_.filePath("root/cupsd.conf"),
                  QStringLiteral("-s"), dir_.filePath("root/cups-files.conf")});
    if (!cupsd_.waitForStarted(10000)) return QStringLiteral("cupsd does not start");

    QElapsedTimer clock;
    clock.start();
    QString state;
    while (!Run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &state) ||
           state != QStringLiteral("scheduler is running\n")) {
      if (cupsd_.state() == QProcess::NotRunning || clock.elapsed() > 15000) {
        return QStringLiteral("cupsd does not run here: ") + LogTail();
      }
      QThread::msleep(100);
    }
    qputenv("CUPS_SERVER", socket_.toLocal8Bit());
    cupsSetServer(socket_.toLocal8Bit().constData());
    clientSet_ = true;
    return QString();
  }

  // Runs a CUPS tool against this scheduler; false when it failed (LastError() says why).
  bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket_);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(30000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    lastError_ = QString::fromLocal8Bit(process.readAllStandardError());
    if (output != nullptr) *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return ok;
  }

  QString LastError() const { return lastError_; }

  QString LogTail() const {
    QFile log(dir_.filePath("log/error_log"));
    if (!log.open(QIODevice::ReadOnly)) return QString();
    const QStringList lines = QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'));
    return lines.mid(qMax(0, lines.size() - 8)).join(QLatin1Char('\n'));
  }

 private:
  QDir dir_;
  QString socket_;
  QProcess cupsd_;
  QString lastError_;
  bool clientSet_ = false;
};

// The folder cups-pdf writes a user's files to, from the machine's cups-pdf configuration.
QString PdfOutputFolder(const QString& user) {
  QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
  QFile config(kPdfConfig);
  if (config.open(QIODevice::ReadOnly)) {
    for (const QString& line : QString::fromLocal8Bit(config.readAll()).split(QLatin1Char('\n'))) {
      const QString trimmed = line.trimmed();
      if (trimmed.startsWith(QLatin1String("Out "))) out = trimmed.mid(4).trimmed();
    }
  }
  const passwd* entry = getpwnam(user.toLocal8Bit().constData());
  const QString home = entry != nullptr ? QString::fromLocal8Bit(entry->pw_dir) : QString();
  out.replace(QLatin1String("${HOME}"), home);
  out.replace(QLatin1String("${USER}"), user);
  return out;
}

// The job's final state, waiting up to a minute for it to leave the queue.
ipp_jstate_t WaitForJob(int id) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < count; ++i) {
      if (jobs[i].id == id) state = jobs[i].state;
    }
    cupsFreeJobs(count, jobs);
    if (state >= IPP_JSTATE_STOPPED) return state;
    QThread::msleep(200);
  }
  return IPP_JSTATE_PROCESSING;
}

TEST(CupsPrinting, ReportPrintsThroughAPrivateScheduler) {
  PrivateCups cups(QDir(test::scratchDir()).filePath(QStringLiteral("cups")));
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

  const QDir out(PdfOutputFolder(QString::fromLocal8Bit(cupsUser())));
  const bool outExisted = out.exists();
  test::FakePages pages(3);
  TjqPrintRun run(pages);
  run.Title = QStringLiteral("Quarnel test %1").arg(QCoreApplication::applicationPid());
  run.Print(QString(), 1, true, 0);
  const int id = backend.LastJobId();
  ASSERT_GT(id, 0);
  ASSERT_EQ(WaitForJob(id), IPP_JSTATE_COMPLETED) << cups.LogTail().toStdString();

  const QStringList made = out.entryList({QStringLiteral("*-job_%1.pdf").arg(id)}, QDir::Files);
  ASSERT_EQ(made.size(), 1) << "no PDF in " << out.path().toStdString();
  const QString pdf = out.filePath(made[0]);
  EXPECT_EQ(test::PdfPages(pdf).size(), 3u);
  QFile::remove(pdf);
  if (!outExisted) QDir().rmdir(out.path());
}

}  // namespace
}  // namespace quarnel
