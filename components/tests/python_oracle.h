#pragma once
// Runs a python3 script as an outside oracle: the script gets the path of a scratch file as its
// one argument and writes its answer there, one record a line.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "tests/common/test_support.h"
#include "tests/common/python3.h"

namespace quarnel::test {

// The lines the script wrote; an empty list (and a test failure) when it could not run.
inline QStringList PythonLines(const QString& script) {
  const QString path = scratchDir() + QStringLiteral("/python_answer.txt");
  QProcess python;
  python.start(Python3(), {QStringLiteral("-c"), script, path});
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
    return {};
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no answer from python3";
    return {};
  }
  return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace quarnel::test
