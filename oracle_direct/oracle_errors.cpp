#include "oracle_direct/oracle_errors.h"

#include <atomic>

#include <QFile>
#include <cstring>
#include <vector>

#include "oracle_direct/dictionary.h"
#include "oracle_direct/session.h"
#include "platform/oci/client/client_charset.h"
#include "platform/oci/client/lost_connection.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

std::unique_ptr<QList<int>> WarningList;

namespace {

// Reads the error number (and text) of an argument in the session's mode.
int ReadError(TOracleSession* session, TOracleErrorArgument argument, QString* text) {
  std::vector<char> buffer(4001, '\0');
  int code = argument.Code;
  if (session != nullptr && session->UseOCI8()) {
    sb4 number = 0;
    if (argument.Handle != nullptr)
      OCIErrorGet(argument.Handle, 1, nullptr, &number, reinterpret_cast<OraText*>(buffer.data()),
                  4001, OCI_HTYPE_ERROR);
    code = number;
  } else if (text != nullptr) {
    Lda_Def* area = session != nullptr ? session->DataArea() : nullptr;
    Lda_Def zeroed{};
    oerhms(area != nullptr ? area : &zeroed, static_cast<sb2>(argument.Code),
           reinterpret_cast<OraText*>(buffer.data()), 4001);
  }
  if (text != nullptr) {
    buffer[std::min<size_t>(MaxErrorMessageLength, 4000)] = '\0';
    *text = ClientText(buffer.data(), static_cast<qsizetype>(strlen(buffer.data())))
                .left(MaxErrorMessageLength);
  }
  return code;
}

QString ReadMessage(TOracleSession* session, TOracleErrorArgument argument, int& code) {
  QString text;
  try {
    code = ReadError(session, argument, &text);
  } catch (const Exception& e) {
    // A client without the message call: say so rather than lose the error.
    code = argument.Code;
    text = e.Message();
  }
  if (session != nullptr && session->HoldsSessionLock()) session->UnlockCall(true);
  return text;
}

}  // namespace

EOracleError::EOracleError(TOracleSession* session, TOracleErrorArgument argument)
    : Exception(QString()) {
  int code = 0;
  const QString text = ReadMessage(session, argument, code);
  SetMessage(WithLostConnectionAdvice(text, code));
  ErrorCode = code;
}

QString MTSErrorText(int code) {
  static const std::pair<int, const char*> kTexts[] = {
      {1001, "no MTXDM.DLL available"},   {1002, "failure to create dispen"},
      {1003, "exceeded max sessions"},    {1004, "invalid OCI Svc ctx"},
      {1005, "can't create new dbiden"},  {2001, "unable to alloc a server"},
      {3001, "invalid server object"},    {3002, "failed attach to Oracle"},
      {3003, "failed detach from db"},    {3004, "failed to start trans."},
      {3005, "OCI set attrib failed"},    {3006, "conn to Oracle broken"},
      {3007, "not attached to Oracle"},   {3008, "alrdy attached to Oracle"},
      {4001, "invalid session object"},   {4002, "failed logon to Oracle"},
      {4003, "failed logoff from db"},    {4004, "no transaction beneath"},
      {4005, "already logged on to db"},  {4006, "not logged on to Oracle"},
      {5001, "RPC context is invalid"},   {5002, "generic communic. error"},
      {5003, "endpoint already connect"}, {5004, "endpoint not connected"},
      {5005, "protocol violation"},       {5006, "timeout accepting conn."},
      {5007, "invalid RPC opcode"},       {5008, "mismatched incarnation#"},
      {5009, "client connect timeout"},   {5010, "synch. send timeout"},
      {5011, "synch. receive timedout"},  {5012, "connection reset by peer"},
      {6001, "invalid args to function"}, {6002, "an object was invalid"},
      {6003, "illegal operation"},        {6004, "memory allocation error"},
      {6005, "synchr. object error"},     {6006, "no Oracle Proxy server"},
      {6007, "session already enlisted"}, {6008, "session is not enlisted"},
      {6009, "illeg on manuenlst sess"},  {6010, "illeg on autoenlst sess"},
      {6011, "error detaching trans."},   {6012, "OCI handle alloc error"},
      {6013, "OCI handle dealloc error"}, {6014, "error exporting trans."}};
  for (const auto& [number, text] : kTexts)
    if (number == code) return QString::fromLatin1(text);
  return {};
}

EOracleMTSError::EOracleMTSError(const QString& function, int code)
    : Exception(code == 0 ? function
                          : QStringLiteral("MTS error %1: %2\r\nin function %3")
                                .arg(code)
                                .arg(MTSErrorText(code), function)),
      ErrorCode(code) {}

bool DebuggerAttached() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toInt() != 0;
  return false;
}

void LoadWarningList() {
  if (!WarningList) WarningList = std::make_unique<QList<int>>();
  WarningList->clear();
  try {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Tessaline\\VEK\\Warnings"))) return;
    for (int n = 1;; ++n) {
      QString value;
      try {
        value = registry.ReadString(QString::number(n));
      } catch (const Exception&) {
        value.clear();
      }
      if (value.isEmpty()) break;
      if (value.startsWith(u'*')) continue;
      bool ok = false;
      const int number = value.trimmed().toInt(&ok);
      if (ok) WarningList->append(number);
    }
  } catch (...) {
  }
}

void RaiseOracleError(TOracleSession* session, TOracleErrorArgument argument) {
  if (WarningList && !WarningList->isEmpty()) {
    int code = argument.Code;
    try {
      code = ReadError(session, argument, nullptr);
    } catch (const Exception&) {
    }
    if (WarningList->contains(code)) throw EOracleWarning(session, argument);
  }
  throw EOracleError(session, argument);
}

void CheckFeatureAvailable(TOracleSession* session, const QString& what) {
  if (session == nullptr) throw Exception(what + " requires a session");
  if (!session->Connected()) throw Exception(what + " requires a connected session");
  if (!session->UseOCI8()) {
    if (OCI8Available) throw Exception(what + " requires OCI8 mode, but OCI7 mode is used.");
    throw Exception(what + " requires Net8, which is not detected on this PC");
  }
}

QString SQLFunctionFeedback(int code, int rowCount) {
  static const char* const kTexts[] = {nullptr,
                                       "Table created",
                                       "Role set",
                                       "%d row%s inserted",
                                       "%d row%s selected",
                                       "%d row%s updated",
                                       "Role dropped",
                                       "View dropped",
                                       "Table dropped",
                                       "%d row%s deleted",
                                       "View created",
                                       "User dropped",
                                       "Role created",
                                       "Sequence created",
                                       "Sequence altered",
                                       nullptr,
                                       "Sequence dropped",
                                       "Schema created",
                                       "Cluster created",
                                       "User created",
                                       "Index created",
                                       "Index dropped",
                                       "Cluster dropped",
                                       "Index validated",
                                       "Procedure created",
                                       "Procedure altered",
                                       "Table altered",
                                       "Explained",
                                       "Grant succeeded",
                                       "Revoke succeeded",
                                       "Synonym created",
                                       "Synonym dropped",
                                       "System altered",
                                       "Transaction set",
                                       "PL/SQL procedure successfully completed",
                                       "Table(s) locked",
                                       nullptr,
                                       "Table renamed",
                                       "Comment added",
                                       "Audit succeeded",
                                       "Noaudit succeeded",
                                       "Index altered",
                                       "External database created",
                                       "External database dropped",
                                       "Database created",
                                       "Database altered",
                                       "Rollback segment created",
                                       "Rollback segment altered",
                                       "Rollback segment dropped",
                                       "Tablespace created",
                                       "Tablespace altered",
                                       "Tablespace dropped",
                                       "Session altered",
                                       "User altered",
                                       "Commit complete",
                                       "Rollback complete",
                                       "Savepoint created",
                                       "Control file created",
                                       "Tracing altered",
                                       "Trigger created",
                                       "Trigger altered",
                                       "Trigger dropped",
                                       "Table analyzed",
                                       "Index analyzed",
                                       "Cluster analyzed",
                                       "Profile created",
                                       "Profile dropped",
                                       "Profile altered",
                                       "Procedure dropped",
                                       nullptr,
                                       "Resource cost altered",
                                       "Snapshot log created",
                                       "Snapshot log altered",
                                       "Snapshot log dropped",
                                       "Snapshot created",
                                       "Snapshot altered",
                                       "Snapshot dropped",
                                       "Type created",
                                       "Type dropped",
                                       "Role altered",
                                       "Type altered",
                                       "Type body created",
                                       "Type body altered",
                                       "Type body dropped",
                                       "Library dropped",
                                       "Table truncated",
                                       "Cluster truncated",
                                       "Bitmapfile created",
                                       "View altered",
                                       "Bitmapfile dropped",
                                       "Constraints set",
                                       "Function created",
                                       "Function altered",
                                       "Function dropped",
                                       "Package created",
                                       "Package altered",
                                       "Package dropped",
                                       "Package body created",
                                       "Package body altered",
                                       "Package body dropped"};
  const char* text = nullptr;
  if (code >= 0 && code < static_cast<int>(std::size(kTexts))) text = kTexts[code];
  if (code == 157) text = "Directory created";
  if (code == 158) text = "Directory dropped";
  if (code == 159) text = "Library created";
  if (text == nullptr) return QStringLiteral("Done");
  QString result = QString::fromLatin1(text);
  result.replace(QStringLiteral("%d"), QString::number(rowCount));
  result.replace(QStringLiteral("%s"), rowCount == 1 ? QString() : QStringLiteral("s"));
  return result;
}

QString CountText(int count, const QString& noun) {
  return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

qsizetype SQLLiteralEnd(const QString& text, qsizetype quote) {
  auto nameCharAt = [&text](qsizetype i) { return i >= 0 && IsNameChar(text[i]); };
  const bool q = quote >= 1 && (text[quote - 1] == u'q' || text[quote - 1] == u'Q');
  const bool national = q && quote >= 2 && (text[quote - 2] == u'n' || text[quote - 2] == u'N');
  const bool alternative =
      q && quote + 1 < text.size() && (national ? !nameCharAt(quote - 3) : !nameCharAt(quote - 2));
  if (!alternative) {
    const qsizetype end = text.indexOf(u'\'', quote + 1);
    return end < 0 ? text.size() : end;
  }
  const QChar open = text[quote + 1];
  const QChar close = open == u'['   ? u']'
                      : open == u'{' ? u'}'
                      : open == u'(' ? u')'
                      : open == u'<' ? u'>'
                                     : open;
  for (qsizetype i = quote + 2; i + 1 < text.size(); ++i)
    if (text[i] == close && text[i + 1] == u'\'') return i + 1;
  return text.size();
}

std::unique_ptr<TStringList> ScanSQLVariables(const QString& sql, bool allowDuplicates) {
  auto list = std::make_unique<TStringList>();
  const QString text = sql + QStringLiteral("\r\n");
  enum { Normal, Variable, BlockComment, LineComment } state = Normal;
  QString name;
  int start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    switch (state) {
      case Normal:
        if (c == u':') {
          state = Variable;
          name.clear();
          start = static_cast<int>(i) + 1;
        } else if (c == u'\'') {
          i = SQLLiteralEnd(text, i);
        } else if (c == u'/' && next == u'*') {
          state = BlockComment;
          ++i;
        } else if (c == u'-' && next == u'-') {
          state = LineComment;
          ++i;
        }
        break;
      case Variable:
        if (IsNameChar(c)) {
          name += c;
        } else {
          const QString upper = name.toUpper();
          if (!upper.isEmpty() && (allowDuplicates || list->IndexOf(upper) < 0))
            list->AddObject(upper, reinterpret_cast<TObject*>(qintptr(start)));
          state = Normal;
          --i;  // the ending character is judged again in the normal state
        }
        break;
      case BlockComment:
        if (c == u'*' && next == u'/') state = Normal;
        break;
      case LineComment:
        if (c == u'\r' && next == u'\n') state = Normal;
        break;
    }
  }
  return list;
}

int ScannedPosition(const TStringList& list, int index) {
  return static_cast<int>(reinterpret_cast<qintptr>(list.Objects(index)));
}

QString RemoveSQLComments(const QString& text) {
  QString result;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    if (c == u'\'') {
      const qsizetype end = SQLLiteralEnd(text, i);
      result += text.mid(i, end - i + 1);
      i = end;
      continue;
    }
    if (c == u'/' && next == u'*') {
      const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? text.size() : end + 1;
      continue;
    }
    if (c == u'-' && next == u'-') {
      const qsizetype end = text.indexOf(QStringLiteral("\r\n"), i + 2);
      i = end < 0 ? text.size() : end + 1;
      continue;
    }
    result += c;
  }
  return result.trimmed();
}

QString RemoveQuotes(const QString& text) {
  const QString trimmed = text.trimmed();
  if (text.size() >= 3 && trimmed.size() >= 2 &&
      ((trimmed.startsWith(u'"') && trimmed.endsWith(u'"')) ||
       (trimmed.startsWith(u'\'') && trimmed.endsWith(u'\''))))
    return trimmed.mid(1, trimmed.size() - 2);
  return trimmed;
}

void EncodeOracleDate(TDateTime value, quint8* bytes) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  bytes[0] = static_cast<quint8>(year / 100 + 100);
  bytes[1] = static_cast<quint8>(year % 100 + 100);
  bytes[2] = static_cast<quint8>(month);
  bytes[3] = static_cast<quint8>(day);
  bytes[4] = static_cast<quint8>(hour + 1);
  bytes[5] = static_cast<quint8>(minute + 1);
  bytes[6] = static_cast<quint8>(second + 1);
}

TDateTime DecodeOracleDate(const quint8* bytes) {
  const int year = (bytes[0] - 100) * 100 + (bytes[1] - 100);
  TDateTime date = 0;
  if (year <= 0 || !TryEncodeDate(year, bytes[2], bytes[3], date)) return kImpossibleOracleDate;
  TDateTime time = 0;
  if (!TryEncodeTime(bytes[4] - 1, bytes[5] - 1, bytes[6] - 1, 0, time)) time = 0;
  return date >= 0 ? date + time : date - time;
}

bool ConvertsCRLF(const TOracleSession* session) {
  return session == nullptr || session->Preferences().ConvertCRLF();
}

namespace {

// The client's text encoding, from the environment's character set.
std::atomic<TTextEncoding> g_clientEncoding{TTextEncoding::Ansi};

}  // namespace

void SetClientCharsetId(ub2 csid) {
  g_clientEncoding = OracleClientEncoding(csid);
}

bool ClientIsUtf8() { return g_clientEncoding == TTextEncoding::Utf8; }

QString ClientText(const char* bytes, qsizetype length) {
  return DecodeText(g_clientEncoding, QByteArray::fromRawData(bytes, length));
}

QByteArray ClientBytes(const QString& text) { return EncodeText(g_clientEncoding, text); }

QByteArray ClientValueBytes(const QString& text, const QString& what) {
  bool replaced = false;
  QByteArray bytes = EncodeText(g_clientEncoding, text, &replaced);
  if (replaced)
    throw Exception(QStringLiteral("The value of %1 holds characters that the client character "
                                   "set (code page 1251) cannot represent")
                        .arg(what));
  return bytes;
}

QByteArray ClientStatementBytes(const QString& text) {
  bool replaced = false;
  QByteArray bytes = EncodeText(g_clientEncoding, text, &replaced);
  if (replaced)
    throw Exception(QStringLiteral("The statement holds characters that the client character set "
                                   "(code page 1251) cannot represent; it was not run"));
  return bytes;
}

QString LostCharactersText(const QString& fieldName) {
  return QStringLiteral(
             "The record cannot be saved: the value of %1 was read with characters that "
             "the client character set (code page 1251) cannot represent")
      .arg(fieldName);
}

QString LostKeyCharactersText(const QString& fieldName) {
  return QStringLiteral(
             "The record cannot be found on the server: its key %1 was read with characters "
             "that the client character set (code page 1251) cannot represent")
      .arg(fieldName);
}

QString TextToServer(const QString& text, const TOracleSession* session) {
  if (!ConvertsCRLF(session)) return text;
  QString result = text;
  result.remove(u'\r');
  return result;
}

QString TextFromServer(const QString& text, const TOracleSession* session) {
  if (!ConvertsCRLF(session)) return text;
  // Most values hold no line break: they pass without a copy.
  bool lineBreak = false;
  for (const QChar c : text)
    if (c == u'\n' || c == u'\r') {
      lineBreak = true;
      break;
    }
  if (!lineBreak) return text;
  QString result = text;
  result.remove(u'\r');
  result.replace(u'\n', QStringLiteral("\r\n"));
  return result;
}

void ValueToVariant(const void* buffer, int typeCode, int length, Variant& value,
                    const TOracleSession* session) {
  const auto* bytes = static_cast<const char*>(buffer);
  switch (typeCode) {
    case 1:
    case 5:
    case 10:
    case 97:
      value = TextFromServer(
          ClientText(bytes, static_cast<qsizetype>(strnlen(bytes, length > 0 ? length : 0))),
          session);
      break;
    case 3:
    case 108:
    case 110:
    case 112:
    case 113:
    case 114:
    case 116: {
      qint32 number = 0;
      std::memcpy(&number, bytes, sizeof number);
      value = static_cast<int>(number);
      break;
    }
    case 4: {
      double number = 0;
      std::memcpy(&number, bytes, sizeof number);
      value = number;
      break;
    }
    case 8:
      value = ClientText(bytes, length);
      break;
    case 12:
      value = Variant::FromDate(DecodeOracleDate(reinterpret_cast<const quint8*>(bytes)));
      break;
    case 24: {
      Variant array = VarArrayCreate({0, length - 1});
      for (int i = 0; i < length; ++i) array[i] = static_cast<int>(static_cast<quint8>(bytes[i]));
      value = array;
      break;
    }
    default:
      break;
  }
}

namespace {
QString ReadString(HKEY root, const QString& key, const QString& name) {
  return ReadRegistryString(root, key, name);
}
}  // namespace

QString GetHelpFileName() {
  QString path =
      ReadString(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Tessaline\\VEK\\Install\\Velmora7"),
                 QStringLiteral("InstalledHelpPath"));
  if (!path.isEmpty()) {
    AddPathPart(path, QString());
  } else {
    path = ReadString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tessaline\\Velmora\\7.0"),
                      QStringLiteral("RootDir"));
    if (!path.isEmpty()) AddPathPart(path, QStringLiteral("Help/"));
  }
  return path + QStringLiteral("vek.hlp");
}

void ShowHelpTopic(const QString& keyword) { UiService().ShowHelp(GetHelpFileName(), keyword); }

int ConfirmDialog(const QString& text, const QString& caption, const QString& buttons) {
  Q_UNUSED(caption);
  TMsgDlgButtons set;
  if (buttons.contains(u'Y')) set |= mbYes;
  if (buttons.contains(u'N')) set |= mbNo;
  if (buttons.contains(u'O')) set |= mbOK;
  if (buttons.contains(u'C')) set |= mbCancel;
  if (buttons.contains(u'I')) set |= mbIgnore;
  if (buttons.contains(u'A')) set |= mbAll;
  return MessageDlg(text, mtConfirmation, set);
}

}  // namespace quarnel::oradirect
