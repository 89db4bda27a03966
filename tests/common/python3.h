#pragma once
// The python the tests run their readers and outside checks with.
#include <QFileInfo>
#include <QString>

namespace quarnel::test {

// Debian's interpreter, where the readers' modules (openpyxl, PIL) are installed, when it is
// there; else the first python3 on the PATH. A python3 earlier on the PATH may be a version
// manager's shim: a shell script that runs a dozen programs, half a second of processor time
// a start.
inline QString Python3() {
  const QString debian = QStringLiteral("/usr/bin/python3");
  return QFileInfo::exists(debian) ? debian : QStringLiteral("python3");
}

}  // namespace quarnel::test
