#pragma once
// The ADO-style connection over the ODBC driver manager (unixODBC, wide calls for all text).
// A connection string is a list of ODBC "keyword=value" pairs separated by ';'; a value in
// braces may hold ';' and '=' and writes '}' doubled. "User ID" and "Password" mean UID and PWD,
// "Data Source" means DSN, "FILE NAME=<path>" reads a data-link file. Because a report connects
// while it loads, a string may only reach drivers and data sources that are registered: a
// driver given by path and the keywords FILEDSN and SAVEFILE are refused before the driver
// manager runs anything.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/strings.h"

namespace quarnel {

// A failure of the driver manager or a driver: the diagnostic records' text, and the SQL state
// of the first record (empty for a string refused before the driver manager was called).
class EADOError : public EDatabaseError {
 public:
  explicit EADOError(QString message, QString sqlState = QString())
      : EDatabaseError(std::move(message)), sqlState_(std::move(sqlState)) {}
  const QString& SQLState() const { return sqlState_; }

 private:
  QString sqlState_;
};

// One keyword of a connection string: the keyword as the driver knows it (UID for "User ID"),
// the value without braces.
struct TConnectionPair {
  QString Key;
  QString Value;
};

// The pairs of a connection string in order (a later duplicate replaces an earlier one); a
// "FILE NAME" pair is replaced by the pairs of the data-link file. Raises EADOError for an
// unclosed brace or an unreadable data-link file.
std::vector<TConnectionPair> ParseConnectionString(const QString& text);
// The string without its password keywords (PWD, Password), data-link files not read; dropped
// tells whether there was one, password receives its value (the last one). Raises EADOError for
// an unclosed brace.
QString ConnectionStringWithoutPassword(const QString& text, bool* dropped = nullptr,
                                        QString* password = nullptr);
// Writes pairs back as a string; values that need it go in braces with '}' doubled.
QString BuildConnectionString(const std::vector<TConnectionPair>& pairs);
// A value written as the driver must read it whatever it holds: always in braces.
QString BracedValue(const QString& value);
// A value as a connection string writes it: plain, or in braces when it holds ';', '{', '}' or
// blanks at an end.
QString ConnectionValue(const QString& value);
// Reads the connection string of a data-link file: UTF-16LE with a byte-order mark or UTF-8,
// an "[oledb]" line, comment lines starting with ';', then the string.
QString ReadDataLinkFile(const QString& fileName);
// The data-link prompt: the open-file dialog for "*.udl" files with no initial file; returns
// the chosen file, or an empty text when the user cancelled.
QString PromptDataSourceFile();

// The drivers and data sources the driver manager knows (odbcinst.ini and odbc.ini).
QStringList ODBCDriverNames();
QStringList ODBCDataSourceNames();

// Raises EADOError when the pairs would load a driver or a file that is not registered.
void CheckConnectionPairs(const std::vector<TConnectionPair>& pairs);

// The access the connection asks for; cmRead makes it read-only.
enum TConnectMode {
  cmUnknown,
  cmRead,
  cmWrite,
  cmReadWrite,
  cmShareDenyRead,
  cmShareDenyWrite,
  cmShareExclusive,
  cmShareDenyNone
};

class TADOConnection final : public TCustomConnection {
  QUARNEL_OBJECT(TADOConnection, TCustomConnection)

 public:
  explicit TADOConnection(TComponent* owner = nullptr);
  ~TADOConnection() override;

  const QString& ConnectionString() const { return connectionString_; }
  // Changing the string of an open connection closes it first.
  void SetConnectionString(const QString& value);
  TConnectMode Mode() const { return mode_; }
  // Takes effect at the next connect.
  void SetMode(TConnectMode value) { mode_ = value; }

  // User tables and views (system tables on request), sorted; connects.
  void GetTableNames(TStrings& list, bool systemTables = false);
  // The column names of a table as the catalogue spells them, in order; connects.
  QStringList ColumnNames(const QString& table);
  // The catalogue's spelling of a table name (exact, else without regard to case); raises
  // when the catalogue has no such table.
  QString CatalogTableName(const QString& name);
  // A name written with the driver's identifier quote.
  QString QuoteName(const QString& name);

  // Whether connecting would ask for the login: LoginPrompt is set and the string lacks the
  // user name or the password.
  bool AsksLogin() const;

  // The ODBC connection handle (SQLHDBC) while connected.
  void* Handle() const { return dbc_; }

 protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override { return dbc_ != nullptr; }

 private:
  QString connectionString_;
  TConnectMode mode_ = cmUnknown;
  void* dbc_ = nullptr;
  QString quote_;
};

}  // namespace quarnel
