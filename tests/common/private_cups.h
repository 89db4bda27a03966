#pragma once
// A CUPS scheduler of the test's own: cupsd with a private configuration, listening on a socket
// in a scratch folder. The process's CUPS client talks to it while the object lives. Tests add
// their queues with Run("lpadmin", ...).
#include <cups/cups.h>
#include <pwd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include "tests/common/program_bound.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

class PrivateCups final {
 public:
  static QString Daemon() { return QStringLiteral("/usr/sbin/cupsd"); }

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

  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Empty when the scheduler runs; else why it cannot. With fileDevice, queues may print into
  // files (device URIs "file:///...").
  QString Start(bool fileDevice = false) {
    if (!QFile::exists(Daemon())) return Daemon() + QStringLiteral(" is not installed");
    // The scheduler's filters run as its own user: the folders must be open to it.
    const auto open = QFileDevice::Permissions(0x7755);
    QFile::setPermissions(scratchDir(), open);
    if (!dir_.mkpath(QStringLiteral(".")) || !QFile::setPermissions(dir_.path(), open)) {
      return QStringLiteral("cannot make folders");
    }
    for (const char* sub : {"root", "spool", "cache", "state", "tmp", "log", "ssl", "out"}) {
      if (!dir_.mkpath(QString::fromLatin1(sub))) return QStringLiteral("cannot make folders");
    }
    QFile::setPermissions(dir_.filePath("tmp"), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(dir_.filePath("out"), QFileDevice::Permissions(0x7777));
    socket_ = dir_.filePath(QStringLiteral("cups.sock"));
    const QString files =
        QStringLiteral(
            "ServerRoot %1/root\nRequestRoot %1/spool\nCacheDir %1/cache\n"
            "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
            "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
            "Printcap %1/state/printcap\nServerKeychain %1/ssl\n"
            "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice %2\n")
            .arg(dir_.path(), fileDevice ? QStringLiteral("Yes") : QStringLiteral("No"));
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
    EndWithThisProgram(cupsd_);
    cupsd_.start(Daemon(),
                 {QStringLiteral("-f"), QStringLiteral("-c"), dir_.filePath("root/cupsd.conf"),
                  QStringLiteral("-s"), dir_.filePath("root/cups-files.conf")});
    if (!cupsd_.waitForStarted(10000)) return QStringLiteral("cupsd does not start");

    // Ready once it answers a request on its socket (asked directly: the tools' own words
    // depend on the locale the tests run under).
    QElapsedTimer clock;
    clock.start();
    while (!Answers()) {
      if (cupsd_.state() == QProcess::NotRunning || clock.elapsed() > 30000) {
        return QStringLiteral("cupsd does not run here: ") + LogTail();
      }
      QThread::msleep(20);
    }
    qputenv("CUPS_SERVER", socket_.toLocal8Bit());
    cupsSetServer(socket_.toLocal8Bit().constData());
    clientSet_ = true;
    return QString();
  }

  // The scheduler's process id; 0 when it does not run.
  qint64 ProcessId() const { return cupsd_.processId(); }

  // A folder the scheduler may write into (for file devices).
  QString OutputFolder() const { return dir_.filePath(QStringLiteral("out")); }

  // Adds the queue name that writes every job's bytes unchanged into devicePath (needs
  // Start(true)). A queue without a driver ("-m raw") runs no filter, and with no filter the
  // scheduler writes nothing into a file device: the queue gets a driver whose one filter
  // passes the document through. It takes documents of the given type (raw bytes unless told;
  // "application/pdf" for the jobs of the report printing). False when lpadmin fails
  // (LastError() says why).
  bool AddFileQueue(const QString& name, const QString& devicePath,
                    const QString& format = QStringLiteral("application/vnd.cups-raw")) {
    const QString filter = dir_.filePath(QStringLiteral("root/passthrough"));
    const QString driver = dir_.filePath(QStringLiteral("root/passthrough.ppd"));
    const QString ppd = QStringLiteral(
                            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                            "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                            "*PCFileName: \"PASSTHRU.PPD\"\n*Manufacturer: \"Quarnel\"\n"
                            "*Product: \"(Pass-through)\"\n*ModelName: \"Quarnel pass-through\"\n"
                            "*ShortNickName: \"Quarnel pass-through\"\n"
                            "*NickName: \"Quarnel pass-through\"\n*PSVersion: \"(3010.000) 0\"\n"
                            "*cupsFilter: \"%2 0 %1\"\n"
                            "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
                            "*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n"
                            "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
                            "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n")
                            .arg(filter, format);
    if (!WriteText(filter, QStringLiteral("#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; "
                                          "else exec cat; fi\n")) ||
        !QFile::setPermissions(filter, QFileDevice::Permissions(0x7555)) ||
        !WriteText(driver, ppd)) {
      lastError_ = QStringLiteral("cannot write the pass-through driver");
      return false;
    }
    return Run(QStringLiteral("lpadmin"),
               {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file://") + devicePath, QStringLiteral("-P"), driver});
  }

  // Runs a CUPS tool against this scheduler; false when it failed (LastError() says why).
  bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket_);
    // The answers are read here ("scheduler is running"), so the tools give them untranslated
    // whatever the tests' locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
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

  // The cups-pdf queue's back end and driver, and its configuration on this machine.
  static QString PdfBackend() { return QStringLiteral("/usr/lib/cups/backend/cups-pdf"); }
  static QString PdfDriver() { return QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"); }
  static QString PdfConfig() { return QStringLiteral("/etc/cups/cups-pdf.conf"); }

  // The folder cups-pdf writes a user's files to, from the machine's cups-pdf configuration.
  // Its files are named after the job's title and number: "*_<title>*-job_<id>.pdf".
  static QString PdfOutputFolder(const QString& user) {
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile config(PdfConfig());
    if (config.open(QIODevice::ReadOnly)) {
      for (const QString& line :
           QString::fromLocal8Bit(config.readAll()).split(QLatin1Char('\n'))) {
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
  static ipp_jstate_t WaitForJob(int id) {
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

 private:
  // True when the scheduler on the socket answers an IPP request.
  bool Answers() const {
    http_t* http = httpConnect2(socket_.toLocal8Bit().constData(), 0, nullptr, AF_LOCAL,
                                HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (http == nullptr) return false;
    ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered = response != nullptr;
    ippDelete(response);
    httpClose(http);
    return answered;
  }

  static bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream(&file) << text;
    return true;
  }

  QDir dir_;
  QString socket_;
  QProcess cupsd_;
  QString lastError_;
  bool clientSet_ = false;
};

}  // namespace quarnel::test
