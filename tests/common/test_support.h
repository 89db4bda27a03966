#pragma once
// Helpers shared by every test executable.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace quarnel::test {

// An empty folder owned by the running test, removed after it. QUARNEL_CONFIG_DIR points at
// its "config" sub-folder while the test runs.
QString scratchDir();

// Path of a file under the test area's data/ folder (the macro is set per test executable).
inline QString dataPath(const QString& name) {
#ifdef QUARNEL_TEST_DATA_DIR
  return QDir(QStringLiteral(QUARNEL_TEST_DATA_DIR)).filePath(name);
#else
  return name;
#endif
}

// The whole content of a file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace quarnel::test
