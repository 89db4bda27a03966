#include "oracle_oci/sql_monitor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QtEndian>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

namespace {

const QString kDefaultTraceFormat = QStringLiteral("SQL %s: DERIR8 - %s");
const QString kDefaultObjName = QStringLiteral("<*>");
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 5000;
constexpr quint32 kMaxFrame = 16 * 1024 * 1024;

}  // namespace

QString TraceFlagName(TQKTraceFlag flag) {
  static const char* const names[] = {"Prepare", "Execute",  "Error",  "Stmt",
                                      "Connect", "Transact", "Blob",   "Misc",
                                      "Vendor",  "DataIn",   "DataOut"};
  return QString::fromLatin1(names[flag]);
}

QString SQLMonitorSocketPath() {
  const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
  if (dir.isEmpty()) return QString();
  // Only a folder of this user that nobody else may enter keeps the traced texts private.
  struct stat info {};
  if (stat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) != 0)
    return QString();
  return QFile::decodeName(dir) + QStringLiteral("/quarnel-sqlmonitor");
}

TQKSQLMonitorClient::TQKSQLMonitorClient(TComponent* owner)
    : TComponent(owner), clientObjName_(kDefaultObjName), traceFormat_(kDefaultTraceFormat) {}

TQKSQLMonitorClient::~TQKSQLMonitorClient() { Disconnect(); }

bool TQKSQLMonitorClient::ServerPresent() {
  const QString path = SQLMonitorSocketPath();
  if (path.isEmpty()) return false;
  QLocalSocket probe;
  probe.connectToServer(path);
  const bool present = probe.waitForConnected(kConnectTimeoutMs);
  probe.abort();
  return present;
}

bool TQKSQLMonitorClient::Connected() const {
  return socket_ != nullptr && socket_->state() == QLocalSocket::ConnectedState;
}

bool TQKSQLMonitorClient::Active() const { return Connected() && !failed_; }

void TQKSQLMonitorClient::SetActive(bool value) {
  if (value == Active()) return;
  if (value)
    Start(IsDesigning());
  else
    Stop();
}

QString TQKSQLMonitorClient::ClientTitle() const {
  if (!clientTitle_.isEmpty()) return clientTitle_;
  const QString title = Application().Title();
  return title.isEmpty() ? QStringLiteral("DERIR8") : title;
}

void TQKSQLMonitorClient::SetClientTitle(const QString& value) {
  if (value == ClientTitle()) return;
  const bool wasActive = Active();
  clientTitle_ = value;
  // The monitor learns the new name by a new registration.
  SetActive(false);
  SetActive(wasActive);
}

bool TQKSQLMonitorClient::IsClientTitleStored() const {
  return !clientTitle_.isEmpty() && clientTitle_ != Application().Title();
}

void TQKSQLMonitorClient::SetClientObjName(const QString& value) {
  if (value == clientObjName_) return;
  const bool wasActive = Active();
  clientObjName_ = value;
  SetActive(false);
  SetActive(wasActive);
}

bool TQKSQLMonitorClient::IsClientObjNameStored() const {
  return !clientObjName_.isEmpty() && clientObjName_ != kDefaultObjName;
}

bool TQKSQLMonitorClient::IsTraceFormatStored() const {
  return !traceFormat_.isEmpty() && traceFormat_ != kDefaultTraceFormat;
}

void TQKSQLMonitorClient::SetTraceFlags(TQKTraceFlags flags) {
  traceFlags_ = flags;
  if (OnTraceFlagChange) OnTraceFlagChange(this);
}

void TQKSQLMonitorClient::Start(bool force) {
  if (Connected() || failed_) return;
  if (!force && !ServerPresent()) return;
  if (BeforeStart) BeforeStart(this);
  try {
    if (socket_ == nullptr) {
      const QString path = SQLMonitorSocketPath();
      if (!path.isEmpty()) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(path);
        if (socket->waitForConnected(kConnectTimeoutMs)) {
          socket_ = std::move(socket);
          // Flag sets pushed while the program waits in its event loop.
          QObject::connect(socket_.get(), &QLocalSocket::readyRead, [this] {
            try {
              ReadPending();
            } catch (const std::exception& error) {
              Application().ShowException(error);
            }
          });
        }
      }
    }
    if (socket_ != nullptr) {
      const QString name = Format(QStringLiteral("%s.%s"), {ClientTitle(), ClientObjName()});
      const quint32 id = QRandomGenerator::global()->bounded(2147483647u);
      QByteArray payload(4, '\0');
      qToLittleEndian(id, payload.data());
      payload += name.toUtf8();
      answer_ = 0;
      SendFrame('R', payload);
      const QDeadlineTimer deadline(kAnswerTimeoutMs);
      while (answer_ == 0 && Connected() && !deadline.hasExpired()) {
        socket_->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        ReadPending();
      }
      if (answer_ != 'A') {
        failed_ = true;
        Disconnect();
      }
    }
    if (!failed_ && AfterStart) AfterStart(this);
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void TQKSQLMonitorClient::Stop() {
  if (socket_ == nullptr) return;
  if (BeforeStop) BeforeStop(this);
  Disconnect();
  if (AfterStop) AfterStop(this);
}

void TQKSQLMonitorClient::Disconnect() {
  if (socket_ != nullptr) {
    QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
    socket_->abort();
    socket_.reset();
  }
  inbox_.clear();
  answer_ = 0;
}

void TQKSQLMonitorClient::AddStatement(TQKTraceFlag category, const QString& text) {
  ReadPending();
  if ((traceFlags_ & TraceFlagBit(category)) == 0 || !Active()) return;
  QString stmt = text;
  bool ok = true;
  if (OnAddStatement) OnAddStatement(this, stmt, ok);
  if (!ok) return;
  const QString line = Format(traceFormat_, {TraceFlagName(category), stmt});
  try {
    SendFrame('S', line.toUtf8());
  } catch (...) {
    SetTraceFlags(0);
    throw;
  }
}

void TQKSQLMonitorClient::SendFrame(char kind, const QByteArray& payload) {
  QByteArray frame(4, '\0');
  qToLittleEndian(static_cast<quint32>(payload.size() + 1), frame.data());
  frame += kind;
  frame += payload;
  if (socket_ == nullptr || socket_->write(frame) != frame.size())
    throw Exception(QStringLiteral("SQL monitor: the line could not be sent"));
  socket_->flush();
  while (socket_->bytesToWrite() > 0) {
    if (!socket_->waitForBytesWritten(kConnectTimeoutMs))
      throw Exception(QStringLiteral("SQL monitor: ") + socket_->errorString());
  }
}

void TQKSQLMonitorClient::ReadPending() {
  if (socket_ == nullptr) return;
  if (socket_->bytesAvailable() == 0) socket_->waitForReadyRead(0);
  inbox_ += socket_->readAll();
  while (inbox_.size() >= 4) {
    const quint32 length = qFromLittleEndian<quint32>(inbox_.constData());
    if (length == 0 || length > kMaxFrame) {
      // A peer that does not speak the protocol is no monitor.
      Disconnect();
      return;
    }
    if (inbox_.size() < 4 + static_cast<qsizetype>(length)) break;
    const char kind = inbox_[4];
    const QByteArray payload = inbox_.mid(5, length - 1);
    inbox_.remove(0, 4 + length);
    HandleFrame(kind, payload);
    if (socket_ == nullptr) return;
  }
}

void TQKSQLMonitorClient::HandleFrame(char kind, const QByteArray& payload) {
  switch (kind) {
    case 'A':
    case 'X':
      answer_ = kind;
      break;
    case 'F':
      if (payload.size() >= 2) SetTraceFlags(qFromLittleEndian<quint16>(payload.constData()));
      break;
    default:
      break;
  }
}

}  // namespace quarnel::oci
