#include "oracle_direct/query_design_link.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <cerrno>

#include "oracle_direct/client_loader.h"
#include "oracle_direct/preferences.h"
#include "oracle_direct/query.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/settings/registry_types.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {
namespace {

using TRunKestrune = int (*)(const char* user, const char* password, const char* database,
                             char** statement);
using TKSInit = void (*)(quintptr window);
using TKSClose = void (*)();

// The module handle keeps the classic convention: below 32 nothing is loaded.
struct TKestrune {
  quintptr Handle = 31;
  void* Module = nullptr;
  TRunKestrune Run = nullptr;
  TKSInit Init = nullptr;
  TKSClose Close = nullptr;
  QString Problem;
};

TKestrune& Kestrune() {
  static TKestrune state;
  return state;
}

QByteArray Ansi(const QString& text) { return EncodeCodePage(TCodePage::Cp1251, text); }
QString FromAnsi(const QByteArray& bytes) { return DecodeCodePage(TCodePage::Cp1251, bytes); }

void Refuse(const QString& problem) {
  Kestrune().Problem = problem;
  qWarning("Query designer not loaded: %s", qUtf8Printable(problem));
}

QString VariableValueText(TOracleQuery& query, int index) {
  try {
    const Variant value = query.GetVariableByIndex(index);
    return value.IsEmpty() || value.IsNull() ? QString() : value.AsString();
  } catch (const Exception&) {
    return {};  // a table or complex value has no text form
  }
}

void AddField(QByteArray& message, const QString& text) {
  message += Ansi(text);
  message += '\0';
}

}  // namespace

QString KestrunePluginFolder() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
}

QString KestruneProblem() { return Kestrune().Problem; }

TKestruneFile::TKestruneFile(const QString& setting) {
  Open(setting);
  if (!Problem_.isEmpty() && Descriptor_ >= 0) {
    ::close(Descriptor_);
    Descriptor_ = -1;
  }
}

TKestruneFile::~TKestruneFile() {
  if (Descriptor_ >= 0) ::close(Descriptor_);
}

namespace {

// Owned by the user running the program or by root, and writable by nobody else.
bool OwnedSafely(const struct stat& info) { return info.st_uid == ::geteuid() || info.st_uid == 0; }
bool WritableByOthers(const struct stat& info, bool groupToo) {
  return (info.st_mode & (groupToo ? S_IWGRP | S_IWOTH : S_IWOTH)) != 0;
}

}  // namespace

void TKestruneFile::Open(const QString& setting) {
  const bool bare = !setting.contains(u'/');
  if (!bare && !QDir::isAbsolutePath(setting)) {
    Problem_ = QStringLiteral("the plug-in path %1 is not absolute").arg(setting);
    return;
  }
  Path_ = bare ? QDir(KestrunePluginFolder()).filePath(setting) : setting;
  const QFileInfo where(Path_);
  const QString folder = where.absolutePath();
  // The folder is opened first and the file inside it, so that both checks concern the very
  // folder the file is read from.
  const int folderFd =
      ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    Problem_ = QStringLiteral("the plug-in %1 does not exist").arg(Path_);
    return;
  }
  struct stat folderInfo {};
  const bool folderKnown = ::fstat(folderFd, &folderInfo) == 0;
  // No blocking on a pipe, and a link as the last step is not followed.
  Descriptor_ = ::openat(folderFd, QFile::encodeName(where.fileName()).constData(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const int openError = errno;
  ::close(folderFd);
  if (Descriptor_ < 0) {
    Problem_ = openError == ELOOP ? QStringLiteral("the plug-in %1 is a symbolic link").arg(Path_)
                                  : QStringLiteral("the plug-in %1 does not exist").arg(Path_);
    return;
  }
  struct stat info {};
  if (!folderKnown || ::fstat(Descriptor_, &info) != 0) {
    Problem_ = QStringLiteral("the plug-in %1 cannot be examined").arg(Path_);
  } else if (!S_ISREG(info.st_mode)) {
    Problem_ = QStringLiteral("the plug-in %1 is not a regular file").arg(Path_);
  } else if (WritableByOthers(info, !bare)) {
    Problem_ = QStringLiteral("the plug-in %1 is writable by other users").arg(Path_);
  } else if (!bare && !OwnedSafely(info)) {
    Problem_ = QStringLiteral("the plug-in %1 belongs to another user").arg(Path_);
  } else if (!bare && WritableByOthers(folderInfo, true)) {
    Problem_ = QStringLiteral("the plug-in folder %1 is writable by other users").arg(folder);
  } else if (!bare && !OwnedSafely(folderInfo)) {
    Problem_ = QStringLiteral("the plug-in folder %1 belongs to another user").arg(folder);
  }
}

void LoadKestrune(quintptr windowHandle) {
  if (KestruneLoaded()) return;
  QString setting = ReadRegistryString(
      HKEY_CURRENT_USER, QStringLiteral("Software\\Tessaline\\Kestrune"), QStringLiteral("dll"));
  if (setting.isEmpty()) setting = QStringLiteral("libks.so");
  const TKestruneFile file(setting);
  LoadKestruneFile(file, windowHandle);
}

void LoadKestruneFile(const TKestruneFile& file, quintptr windowHandle) {
  TKestrune& ks = Kestrune();
  if (KestruneLoaded()) return;
  ks.Problem.clear();
  if (!file.Valid()) return Refuse(file.Problem());
  // The loader opens the descriptor's own file, whatever the path names by now.
  const QByteArray opened = "/proc/self/fd/" + QByteArray::number(file.Descriptor());
  void* module = ::dlopen(opened.constData(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    return Refuse(QStringLiteral("the plug-in %1 cannot be loaded: %2")
                      .arg(file.Path(), QString::fromLocal8Bit(::dlerror())));
  const QString path = file.Path();
  auto run = reinterpret_cast<TRunKestrune>(::dlsym(module, "RunKestrune"));
  auto init = reinterpret_cast<TKSInit>(::dlsym(module, "KSInit"));
  auto close = reinterpret_cast<TKSClose>(::dlsym(module, "KSClose"));
  if (run == nullptr || init == nullptr || close == nullptr) {
    if (close != nullptr) close();
    ::dlclose(module);
    return Refuse(QStringLiteral("the plug-in %1 lacks an entry point").arg(path));
  }
  ks.Module = module;
  ks.Handle = reinterpret_cast<quintptr>(module);
  ks.Run = run;
  ks.Init = init;
  ks.Close = close;
  init(windowHandle);
}

bool KestruneLoaded() { return Kestrune().Handle >= 32; }

void UnloadKestrune() {
  TKestrune& ks = Kestrune();
  if (!KestruneLoaded()) return;
  ks.Close();
  ::dlclose(ks.Module);
  ks = TKestrune{};
}

bool ExecuteKestrune(TOracleSession* session, QString& sql) {
  TKestrune& ks = Kestrune();
  if (!KestruneLoaded()) {
    ShowMessage(
        QStringLiteral("Kestrune not found.\r\n\r\nPlease make sure you have downloaded "
                       "and\r\ninstalled the Kestrune."));
    return false;
  }
  const QByteArray user = Ansi(session ? session->LogonUsername() : QString());
  const QByteArray password = Ansi(session ? session->LogonPassword() : QString());
  const QByteArray database = Ansi(session ? session->LogonDatabase() : QString());
  QByteArray statement = Ansi(sql);
  char* text = statement.data();
  if (ks.Run(user.constData(), password.constData(), database.constData(), &text) == 0)
    return false;
  if (text != nullptr) sql = FromAnsi(QByteArray(text));
  return true;
}

QByteArray PardrelMessage(const QString& componentName, TOracleQuery& query) {
  QByteArray message;
  AddField(message, QStringLiteral("Vekmont"));
  AddField(message, componentName);
  AddField(message, query.SQL().Text());
  for (int i = 0; i < query.VariableCount(); ++i) {
    AddField(message, query.VariableName(i));
    AddField(message, QString::number(query.VariableType(i)));
    AddField(message, VariableValueText(query, i));
  }
  return message;
}

bool ParsePardrelReply(const QByteArray& bytes, TPardrelReply& reply) {
  QList<QByteArray> fields;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype end = bytes.indexOf('\0', start);
    if (end < 0) return false;  // a field without its zero byte
    fields << bytes.mid(start, end - start);
    start = end + 1;
  }
  if (fields.size() < 3) return false;
  TPardrelReply result;
  result.SQL = FromAnsi(fields[2]);
  for (qsizetype i = 3; i < fields.size(); i += 3) {
    if (fields[i].isEmpty()) break;
    if (i + 2 >= fields.size()) return false;
    result.Variables.push_back(
        {FromAnsi(fields[i]), FromAnsi(fields[i + 1]), FromAnsi(fields[i + 2])});
  }
  reply = std::move(result);
  return true;
}

void ApplyPardrelReply(const TPardrelReply& reply, TOracleQuery& query) {
  query.SQL().SetText(reply.SQL);
  query.DeleteVariables();
  for (const TPardrelVariable& variable : reply.Variables) {
    bool isNumber = false;
    const int code = variable.TypeCode.toInt(&isNumber);
    if (!isNumber) continue;
    try {
      query.DeclareVariable(variable.Name, code);
      if (!variable.Value.isEmpty()) query.SetVariable(variable.Name, Variant(variable.Value));
    } catch (const Exception&) {
      // A value that does not convert leaves the triple out.
      if (query.VariableIndex(variable.Name) >= 0) query.DeleteVariable(variable.Name);
    }
  }
}

QByteArray PardrelFrame(quint32 number, const QByteArray& bytes) {
  QByteArray frame(8, '\0');
  qToLittleEndian<quint32>(number, frame.data());
  qToLittleEndian<quint32>(static_cast<quint32>(bytes.size()), frame.data() + 4);
  return frame + bytes;
}

QString PardrelSocketPath(const QString& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(name);
}

void SendToPardrel(TOracleQuery& query, const QString& componentName) {
  const QByteArray frame = PardrelFrame(PardrelSend, PardrelMessage(componentName, query));
  QLocalSocket socket;
  const QString path = PardrelSocketPath(QStringLiteral("TPardrelForm"));
  socket.connectToServer(path);
  if (!socket.waitForConnected(200)) {
    const QString command = ReadRegistryText(
        HKEY_CLASSES_ROOT, QStringLiteral("Pardrel\\Shell\\Open\\Command"), QString());
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty()) return;
    const QString program = arguments.takeFirst();
    // The IDE asks for the password itself: a command line is visible to every user.
    const TOracleSession* session = query.Session();
    QString userid = QStringLiteral("userid=") + (session ? session->LogonUsername() : QString());
    if (session != nullptr && !session->LogonDatabase().isEmpty())
      userid += u'@' + session->LogonDatabase();
    arguments << userid;
    if (!QProcess::startDetached(program, arguments)) return;
    QThread::msleep(500);
    socket.connectToServer(path);
    if (!socket.waitForConnected(500)) return;
  }
  socket.write(frame);
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(2000)) {
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
}

TPardrelListener::TPardrelListener() : Server_(std::make_unique<QLocalServer>()) {
  Server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = PardrelSocketPath(QStringLiteral("PardrelInterface"));
  if (!Server_->listen(path)) {
    // A socket file left behind by an editor that ended abnormally.
    QLocalServer::removeServer(path);
    if (!Server_->listen(path)) {
      qWarning("The PL/SQL IDE link cannot listen: %s", qUtf8Printable(Server_->errorString()));
      return;
    }
  }
  QObject::connect(Server_.get(), &QLocalServer::newConnection, Server_.get(),
                   [this] { Accept(); });
}

TPardrelListener::~TPardrelListener() { Server_->close(); }

bool TPardrelListener::Listening() const { return Server_->isListening(); }

void TPardrelListener::Accept() {
  while (QLocalSocket* socket = Server_->nextPendingConnection()) {
    // Frames are read whole as they arrive; the buffer never holds more than one frame.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      while (buffer->size() >= 8) {
        const quint32 number = qFromLittleEndian<quint32>(buffer->constData());
        const quint32 length = qFromLittleEndian<quint32>(buffer->constData() + 4);
        if (length > PardrelMaxFrame) {
          qWarning("The PL/SQL IDE link dropped a frame of %u bytes", length);
          buffer->clear();
          socket->abort();
          return;
        }
        if (buffer->size() < 8 + qint64(length)) return;  // the rest is still on its way
        const QByteArray bytes = buffer->mid(8, length);
        buffer->remove(0, 8 + length);
        TPardrelReply reply;
        if (number == PardrelReplyNumber && ParsePardrelReply(bytes, reply) && OnReply)
          OnReply(reply);
      }
    });
  }
}

}  // namespace quarnel::oradirect
