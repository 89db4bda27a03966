#include "oracle_oci/tests/handles/fake_monitor.h"

#include <sys/stat.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutexLocker>
#include <QtEndian>

#include "oracle_oci/sql_monitor.h"
#include "tests/common/test_support.h"

namespace quarnel::oci::test {

namespace {

QByteArray Frame(char kind, const QByteArray& payload) {
  QByteArray frame(4, '\0');
  qToLittleEndian(static_cast<quint32>(payload.size() + 1), frame.data());
  frame += kind;
  frame += payload;
  return frame;
}

QByteArray FlagsFrame(quint16 flags) {
  QByteArray payload(2, '\0');
  qToLittleEndian(flags, payload.data());
  return Frame('F', payload);
}

}  // namespace

FakeMonitor::FakeMonitor(bool accept, quint16 flags, QByteArray reply)
    : accept_(accept), flags_(flags), reply_(std::move(reply)) {
  start();
  for (int i = 0; i < 500; ++i) {
    {
      QMutexLocker lock(&mutex_);
      if (ready_) return;
    }
    QThread::msleep(10);
  }
}

FakeMonitor::~FakeMonitor() {
  quit();
  wait();
}

void FakeMonitor::run() {
  QLocalServer server;
  const QString path = SQLMonitorSocketPath();
  QLocalServer::removeServer(path);
  server.listen(path);
  server_ = &server;
  QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      auto inbox = std::make_shared<QByteArray>();
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, inbox] {
        *inbox += socket->readAll();
        while (inbox->size() >= 4) {
          const quint32 length = qFromLittleEndian<quint32>(inbox->constData());
          if (inbox->size() < 4 + static_cast<qsizetype>(length)) break;
          const char kind = inbox->at(4);
          const QByteArray payload = inbox->mid(5, length - 1);
          inbox->remove(0, 4 + length);
          QMutexLocker lock(&mutex_);
          if (kind == 'R') {
            registrations_ << QString::fromUtf8(payload.mid(4));
            socket->write(reply_.isEmpty() ? FlagsFrame(flags_) + Frame(accept_ ? 'A' : 'X', {})
                                           : reply_);
          } else if (kind == 'S') {
            lines_ << QString::fromUtf8(payload);
          }
        }
      });
    }
  });
  {
    QMutexLocker lock(&mutex_);
    ready_ = true;
  }
  exec();
  server_ = nullptr;
}

QStringList FakeMonitor::Registrations() const {
  QMutexLocker lock(&mutex_);
  return registrations_;
}

QStringList FakeMonitor::Lines() const {
  QMutexLocker lock(&mutex_);
  return lines_;
}

QStringList FakeMonitor::WaitLines(int count) const {
  return WaitLines([count](const QStringList& lines) { return lines.size() >= count; });
}

QStringList FakeMonitor::WaitLines(const std::function<bool(const QStringList&)>& done) const {
  for (int i = 0; i < 3000 && !done(Lines()); ++i) QThread::msleep(10);
  return Lines();
}

void FakeMonitor::ClearLines() {
  QMutexLocker lock(&mutex_);
  lines_.clear();
}

void FakeMonitor::PushFlags(quint16 flags) {
  QMetaObject::invokeMethod(
      server_,
      [this, flags] {
        flags_ = flags;
        for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>()) {
          socket->write(FlagsFrame(flags));
          socket->flush();  // in the kernel before the caller goes on
        }
      },
      Qt::BlockingQueuedConnection);
}

PrivateRuntimeDir::PrivateRuntimeDir()
    : old_(qgetenv("XDG_RUNTIME_DIR")), had_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
  const QString dir = QDir(quarnel::test::scratchDir()).filePath(QStringLiteral("run"));
  QDir().mkpath(dir);
  chmod(QFile::encodeName(dir).constData(), 0700);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
}

PrivateRuntimeDir::~PrivateRuntimeDir() {
  if (had_)
    qputenv("XDG_RUNTIME_DIR", old_);
  else
    qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace quarnel::oci::test
