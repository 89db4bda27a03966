#pragma once
// The settings folder of the running test, read whole: tests prove with it that a secret never
// reached any settings file.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

namespace quarnel::test {

// Every byte of every file below QUARNEL_CONFIG_DIR.
inline QByteArray SettingsFolderBytes() {
  QByteArray all;
  QDirIterator files(QString::fromLocal8Bit(qgetenv("QUARNEL_CONFIG_DIR")), QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly)) all += file.readAll();
  }
  return all;
}

}  // namespace quarnel::test
