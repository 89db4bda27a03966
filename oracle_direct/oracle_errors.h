#pragma once
// Server errors and warnings, the feature check of version-8 objects, and the SQL text helpers
// the session, the statements and the scripts share.
#include <QList>
#include <QString>
#include <memory>

#include "platform/oci/client/oci_api.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"

namespace quarnel {
class TStringList;
}

namespace quarnel::oradirect {

class TOracleSession;

// What a failing call reports through: the error handle in version-8 mode, the return code of
// the data area in version-7 mode.
struct TOracleErrorArgument {
  OCIError* Handle = nullptr;
  int Code = 0;
};

inline constexpr int MaxErrorMessageLength = 1023;

class EOracleError : public Exception {
 public:
  // Reads the server's text for the argument; releases the session's call lock.
  EOracleError(TOracleSession* session, TOracleErrorArgument argument);
  EOracleError(const QString& message, int code) : Exception(message), ErrorCode(code) {}
  int ErrorCode = 0;
};

class EOracleWarning : public EOracleError {
 public:
  using EOracleError::EOracleError;
};

class EOracleMTSError : public Exception {
 public:
  // With a number: "MTS error <n>: <text>\r\nin function <function>"; with 0 the text alone.
  EOracleMTSError(const QString& function, int code);
  int ErrorCode = 0;
};

// The bridge's text for an error number; empty when unknown.
QString MTSErrorText(int code);

// The error numbers raised as warnings; null until loaded.
extern std::unique_ptr<QList<int>> WarningList;
void LoadWarningList();
// A debugger is attached (a non-zero TracerPid).
bool DebuggerAttached();

[[noreturn]] void RaiseOracleError(TOracleSession* session, TOracleErrorArgument argument);

// Raises "<what> requires a session" and its kin unless the session runs in version-8 mode.
void CheckFeatureAvailable(TOracleSession* session, const QString& what);

QString SQLFunctionFeedback(int code, int rowCount);
QString CountText(int count, const QString& noun);

// Bind variables of an SQL text, upper-cased, each with the 1-based position of its colon as
// its object. The caller owns the list.
std::unique_ptr<TStringList> ScanSQLVariables(const QString& sql, bool allowDuplicates);
int ScannedPosition(const TStringList& list, int index);
// The index of the quote that closes the text literal opened by the quote at index quote (the
// text's size when it is not closed). A literal in the alternative quoting, q'[...]' (also
// nq'...', with any delimiter), ends only at its delimiter followed by a quote, so quotes,
// colons and dashes inside it are its own text.
qsizetype SQLLiteralEnd(const QString& text, qsizetype quote);
QString RemoveSQLComments(const QString& text);
QString RemoveQuotes(const QString& text);

// The server's seven-byte DATE.
void EncodeOracleDate(TDateTime value, quint8* bytes);
TDateTime DecodeOracleDate(const quint8* bytes);
inline constexpr TDateTime kImpossibleOracleDate = -693594.0;

// Text crosses the client library in its client character set: every text handed to it or read
// from it (statements, names, values, messages, character LOBs) passes here. The set is what the
// library's environment tells once created: UTF-8 (AL32UTF8, UTF8) or code page 1251.
void SetClientCharsetId(ub2 csid);
bool ClientIsUtf8();
QString ClientText(const char* bytes, qsizetype length);
QByteArray ClientBytes(const QString& text);
// ClientBytes for a value going to the server: a character the client's set lacks raises an
// error naming what (the variable or field) instead of becoming "?".
QByteArray ClientValueBytes(const QString& text, const QString& what);
// ClientBytes for a statement's text: a character the client's set lacks refuses the statement
// before it runs, as a literal turned into "?" would name other rows.
QByteArray ClientStatementBytes(const QString& text);
// The refusal to write back a field whose fetched text lost characters the client's set lacks.
QString LostCharactersText(const QString& fieldName);
// The refusal to find a row by a key field whose fetched text lost such characters.
QString LostKeyCharactersText(const QString& fieldName);

// Line breaks toward and from the server as the session's ConvertCRLF asks (on without one).
bool ConvertsCRLF(const TOracleSession* session);
QString TextToServer(const QString& text, const TOracleSession* session);
QString TextFromServer(const QString& text, const TOracleSession* session);

// A fetched buffer as a variant; other type codes leave the variant unchanged.
void ValueToVariant(const void* buffer, int typeCode, int length, Variant& value,
                    const TOracleSession* session);

QString GetHelpFileName();
void ShowHelpTopic(const QString& keyword);
// Buttons by letter: Y N O C I A. The caption is accepted and not shown.
int ConfirmDialog(const QString& text, const QString& caption, const QString& buttons);

}  // namespace quarnel::oradirect
