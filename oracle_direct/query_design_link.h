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

// The plug-in. A bare library name is looked up only in the plug-in folder, where the file must
// be a regular file that other users cannot write; a name with a path must be absolute, and then
// the file and its folder must belong to the user or root and be writable by nobody else.
// Anything else leaves the plug-in unloaded and says why in the log (and in KestruneProblem()).
void LoadKestrune(quintptr windowHandle);

// A plug-in file opened once: the checks read its descriptor, and the library is loaded through
// that descriptor, so no other file can take its place between the check and the load.
class TKestruneFile final {
 public:
  // Resolves the setting (a bare name or an absolute path) and checks the file; when it is
  // refused Valid() is false and Problem() says why.
  explicit TKestruneFile(const QString& setting);
  ~TKestruneFile();
  TKestruneFile(const TKestruneFile&) = delete;
  TKestruneFile& operator=(const TKestruneFile&) = delete;
  bool Valid() const { return Descriptor_ >= 0; }
  const QString& Path() const { return Path_; }
  const QString& Problem() const { return Problem_; }
  int Descriptor() const { return Descriptor_; }

 private:
  void Open(const QString& setting);
  QString Path_, Problem_;
  int Descriptor_ = -1;
};
// Loads a checked file as the plug-in (nothing when one is loaded); a refusal is kept as
// KestruneProblem().
void LoadKestruneFile(const TKestruneFile& file, quintptr windowHandle);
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
