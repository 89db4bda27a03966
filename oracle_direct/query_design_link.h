#pragma once
// The SQL editor's two optional outside programs: the query-design plug-in (a shared library
// with three entry points) and the PL/SQL IDE, reached over local sockets in the user's runtime
// folder. Everything here runs on the user-interface thread.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;

namespace quarnel::oradirect {

class TOracleQuery;
class TOracleSession;

// The plug-in. A bare library name is looked up only in the plug-in folder; a name with a path
// must be absolute; the file must be a regular file that other users cannot write. Anything else
// leaves the plug-in unloaded and says why in the log (and in KestruneProblem()).
void LoadKestrune(quintptr windowHandle);
bool KestruneLoaded();
void UnloadKestrune();
// Runs the designer on sql; true (and sql replaced) when the user produced a statement.
bool ExecuteKestrune(TOracleSession* session, QString& sql);
QString KestruneProblem();
// plugins/ beside the executable.
QString KestrunePluginFolder();

// The IDE link's message: "Vekmont", the component name, the SQL text, then name, type code and
// value for each variable; every field ends with a zero byte; texts in code page 1251.
QByteArray PardrelMessage(const QString& componentName, TOracleQuery& query);

// A reply taken apart: the SQL text and the (name, type code, value) triples.
struct TPardrelVariable {
  QString Name, TypeCode, Value;
};
struct TPardrelReply {
  QString SQL;
  std::vector<TPardrelVariable> Variables;
};
// False (reply untouched) when the bytes do not hold three fields and whole triples.
bool ParsePardrelReply(const QByteArray& bytes, TPardrelReply& reply);
// Puts the reply into the query: its SQL text becomes the reply's and its variables are
// declared anew; a triple that fails is skipped.
void ApplyPardrelReply(const TPardrelReply& reply, TOracleQuery& query);

// Frames on the sockets: message number and length as 32-bit little-endian integers, then the
// bytes. Frames longer than this are dropped.
inline constexpr quint32 PardrelSend = 1000;
inline constexpr quint32 PardrelReplyNumber = 1001;
inline constexpr qint64 PardrelMaxFrame = 16 * 1024 * 1024;
QByteArray PardrelFrame(quint32 number, const QByteArray& bytes);
// The socket path of a channel name in the user's runtime folder.
QString PardrelSocketPath(const QString& name);

// Hands the query (its SQL already set) to the IDE listening as "TPardrelForm"; when none
// listens, starts the IDE's registered command with "userid=user@database" (never the
// password) and tries once more after 500 ms. Does nothing when the IDE cannot be reached.
void SendToPardrel(TOracleQuery& query, const QString& componentName);

// The editor's side: listens as "PardrelInterface" while it lives and hands every well-formed
// reply to OnReply.
class TPardrelListener final {
 public:
  TPardrelListener();
  ~TPardrelListener();
  TPardrelListener(const TPardrelListener&) = delete;
  TPardrelListener& operator=(const TPardrelListener&) = delete;
  bool Listening() const;
  std::function<void(const TPardrelReply&)> OnReply;

 private:
  void Accept();
  std::unique_ptr<QLocalServer> Server_;
};

}  // namespace quarnel::oradirect
