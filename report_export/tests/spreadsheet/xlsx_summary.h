#pragma once
// What the spreadsheet tests read from an .xlsx: the facts data/xlsx_summary.py prints (python's
// zipfile and xml.etree), one a line.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <memory>

#include "tests/common/python3.h"

namespace quarnel::test {

// One python reads every workbook of the test program: its start with the modules costs a
// quarter of a second, a summary a fraction of that. It ends when the program's end closes its
// input.
class XlsxSummaryReader final : public testing::Environment {
 public:
  static XlsxSummaryReader& Instance() {
    static XlsxSummaryReader* const instance = [] {
      auto* reader = new XlsxSummaryReader;
      testing::AddGlobalTestEnvironment(reader);  // gtest owns it and calls TearDown at the end
      return reader;
    }();
    return *instance;
  }

  QStringList Summary(const QString& path) {
    if (!python_ || python_->state() != QProcess::Running) {
      python_ = std::make_unique<QProcess>();
      python_->start(Python3(), {QStringLiteral(QUARNEL_SOURCE_DIR
                                                "/report_export/tests/spreadsheet/data/"
                                                "xlsx_summary.py"),
                                 QStringLiteral("--serve")});
      if (!python_->waitForStarted(10000)) {
        python_.reset();
        ADD_FAILURE() << "python3 is missing (Debian package python3)";
        return {};
      }
    }
    python_->write(QFile::encodeName(path) + '\n');
    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      while (python_->canReadLine()) {
        const QString line = QString::fromUtf8(python_->readLine()).chopped(1);
        if (line == QLatin1String("end 0")) return lines;
        if (line.startsWith(QLatin1String("end "))) {
          ADD_FAILURE() << "xlsx_summary.py failed on " << path.toStdString() << ":\n"
                        << lines.join(u'\n').toStdString();
          return {};
        }
        lines << line;
      }
      if (!python_->waitForReadyRead(1000) &&
          (python_->state() != QProcess::Running || clock.elapsed() > 120000)) {
        ADD_FAILURE() << "xlsx_summary.py gave no summary of " << path.toStdString() << ": "
                      << python_->readAllStandardError().toStdString();
        python_->kill();
        python_->waitForFinished();
        python_.reset();
        return {};
      }
    }
  }

  void TearDown() override {
    if (!python_) return;
    python_->closeWriteChannel();
    if (!python_->waitForFinished(30000)) {
      python_->kill();
      python_->waitForFinished();
    }
    python_.reset();
  }

 private:
  std::unique_ptr<QProcess> python_;
};

inline QStringList XlsxSummary(const QString& path) {
  return XlsxSummaryReader::Instance().Summary(path);
}

// The first fact that starts with prefix, or an empty string.
inline QString Fact(const QStringList& summary, const QString& prefix) {
  for (const QString& line : summary)
    if (line.startsWith(prefix)) return line;
  return QString();
}

}  // namespace quarnel::test
