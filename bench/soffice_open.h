#pragma once
// LibreOffice opening what an export wrote, for the benchmarks that time it: headless soffice
// converts the file to PDF with a profile of its own, which takes a reader's whole way through
// the document (read, lay out every page, draw it).
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace quarnel::bench {

// Where a benchmark keeps its documents and their PDFs: the folder given (--out=), else a
// scratch folder that lives as long as the process and also holds LibreOffice's profile.
class DocumentFolder {
 public:
  void Keep(const QString& folder) { out_ = folder; }
  QString File(const QString& name) const {
    return out_.isEmpty() ? scratch_.filePath(name) : QDir(out_).filePath(name);
  }
  QString PdfFolder() const {
    return out_.isEmpty() ? scratch_.filePath(QStringLiteral("pdf")) : out_;
  }
  QString Profile() const { return scratch_.filePath(QStringLiteral("profile")); }

 private:
  QString out_;
  QTemporaryDir scratch_;
};

// The machine's load over the last minute.
inline double Load() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return file.readAll().split(' ').value(0).toDouble();
}

// Processor seconds of the children this process has waited for.
inline double ChildSeconds() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The largest resident size of any child waited for so far, in megabytes.
inline double ChildPeakMegabytes() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return use.ru_maxrss / 1024.0;
}

// Seconds soffice takes to convert file to PDF into outDir with the profile folder profile; -1
// when it fails or runs past fifteen minutes. cpu: the processor seconds it took, which the
// machine's load stretches less than the time.
inline double OpenSeconds(const QString& file, const QString& outDir, const QString& profile,
                          double* cpu = nullptr) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return -1;
  const double before = ChildSeconds();
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  process.start(
      soffice,
      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
       QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
       QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir, file});
  if (!process.waitForFinished(900000) || process.exitCode() != 0) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  if (cpu) *cpu = ChildSeconds() - before;
  return clock.elapsed() / 1000.0;
}

}  // namespace quarnel::bench
