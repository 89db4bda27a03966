#include "platform/db/ado/ado_connection.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

#include "platform/db/ado/odbc_util.h"
#include "platform/db/login_cancel.h"
#include "platform/db/refusals.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace odbc {

SQLHENV Environment() {
  static SQLHENV env = [] {
    SQLHENV h = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
      throw EADOError(QStringLiteral("The ODBC driver manager cannot be initialised"));
    SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return h;
  }();
  return env;
}

void Raise(SQLSMALLINT handleType, SQLHANDLE handle, const QString& what) {
  QStringList lines;
  QString firstState;
  for (SQLSMALLINT rec = 1; handle && rec < 20; ++rec) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, rec, state, &native, text,
                                  static_cast<SQLSMALLINT>(std::size(text)), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (firstState.isEmpty()) firstState = FromWideBuffer(state, 5, 5);
    lines << FromWideBuffer(text, length, std::size(text) - 1).trimmed();
  }
  if (lines.isEmpty()) lines << what;
  throw EADOError(jqRefusalText(lines.join(QLatin1Char('\n'))), firstState);
}

Statement::Statement(SQLHDBC dbc) {
  odbc::Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_), SQL_HANDLE_DBC, dbc,
              "A statement cannot be allocated");
}

Statement::~Statement() {
  if (h_) SQLFreeHandle(SQL_HANDLE_STMT, h_);
}

bool GetText(SQLHSTMT stmt, SQLUSMALLINT column, QString& out) {
  out.clear();
  SQLWCHAR buffer[512];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) return !out.isNull();
    Check(rc, SQL_HANDLE_STMT, stmt, "A value cannot be read");
    if (indicator == SQL_NULL_DATA) {
      out = QString();
      return false;
    }
    const qsizetype room = std::size(buffer) - 1;
    const qsizetype units =
        (indicator == SQL_NO_TOTAL || indicator / 2 > room) ? room : indicator / 2;
    if (out.isNull()) out = QString(QLatin1String(""));
    out += FromWide(buffer, units);
    if (rc == SQL_SUCCESS) return true;
  }
}

std::vector<std::vector<QString>> Statement::TextRows() {
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(h_, &columns), "The catalogue cannot be read");
  std::vector<std::vector<QString>> rows;
  for (;;) {
    SQLRETURN rc = SQLFetch(h_);
    if (rc == SQL_NO_DATA) break;
    Check(rc, "The catalogue cannot be read");
    std::vector<QString> row(static_cast<size_t>(columns));
    for (SQLSMALLINT c = 1; c <= columns; ++c) GetText(h_, c, row[static_cast<size_t>(c - 1)]);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace odbc

namespace {

QString KeyOf(const QString& raw) {
  const QString key = raw.trimmed();
  const QString upper = key.toUpper();
  if (upper == u"USER ID") return QStringLiteral("UID");
  if (upper == u"PASSWORD") return QStringLiteral("PWD");
  if (upper == u"DATA SOURCE") return QStringLiteral("DSN");
  return key;
}

// Keywords of data-link files that only name the link's own provider.
bool IsProviderKey(const QString& key) {
  const QString upper = key.toUpper();
  return upper == u"PROVIDER" || upper == u"PERSIST SECURITY INFO";
}

void Put(std::vector<TConnectionPair>& pairs, const QString& key, const QString& value) {
  for (TConnectionPair& p : pairs)
    if (p.Key.compare(key, Qt::CaseInsensitive) == 0) {
      p.Value = value;
      return;
    }
  pairs.push_back({key, value});
}

// With depth -1 the pairs come as written: keys unmapped, data-link files unread.
std::vector<TConnectionPair> ParsePairs(const QString& text, int depth) {
  std::vector<TConnectionPair> pairs;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const qsizetype eq = text.indexOf(QLatin1Char('='), i);
    const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
    if (eq < 0 || (semi >= 0 && semi < eq)) {
      // A part without '=' carries nothing (blank parts between separators).
      const QString part = text.mid(i, semi < 0 ? n - i : semi - i).trimmed();
      if (!part.isEmpty())
        throw EADOError(QStringLiteral("Connection string: \"%1\" has no value").arg(part));
      i = semi < 0 ? n : semi + 1;
      continue;
    }
    const QString key = depth < 0 ? text.mid(i, eq - i).trimmed() : KeyOf(text.mid(i, eq - i));
    i = eq + 1;
    while (i < n && text[i] == u' ') ++i;
    QString value;
    if (i < n && text[i] == u'{') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == u'}') {
          if (i + 1 < n && text[i + 1] == u'}') {
            value += QLatin1Char('}');
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        value += text[i++];
      }
      if (!closed)
        throw EADOError(
            QStringLiteral("Connection string: the value of %1 has no closing brace").arg(key));
      while (i < n && text[i] == u' ') ++i;
      if (i < n && text[i] != u';')
        throw EADOError(
            QStringLiteral("Connection string: text follows the braced value of %1").arg(key));
      ++i;
    } else {
      const qsizetype end = text.indexOf(QLatin1Char(';'), i);
      value = text.mid(i, end < 0 ? n - i : end - i).trimmed();
      i = end < 0 ? n : end + 1;
    }
    if (key.isEmpty()) throw EADOError(QStringLiteral("Connection string: a keyword is empty"));
    if (depth < 0) {
      pairs.push_back({key, value});
      continue;
    }
    if (key.compare(u"FILE NAME", Qt::CaseInsensitive) == 0) {
      if (depth > 0)
        throw EADOError(QStringLiteral("A data-link file cannot name another data-link file"));
      for (const TConnectionPair& p : ParsePairs(ReadDataLinkFile(value), depth + 1))
        Put(pairs, p.Key, p.Value);
      continue;
    }
    if (IsProviderKey(key)) continue;
    Put(pairs, key, value);
  }
  return pairs;
}

QStringList Listed(SQLRETURN (*fetch)(SQLHENV, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                      SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*)) {
  QStringList names;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLWCHAR name[256] = {};
    SQLWCHAR description[512];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLRETURN rc = fetch(odbc::Environment(), direction, name, 256, &nameLength, description, 512,
                         &descriptionLength);
    if (!SQL_SUCCEEDED(rc)) break;
    names << odbc::FromWideBuffer(name, nameLength, 255);
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

bool IsDriverPath(const QString& driver) {
  static const QRegularExpression library(QStringLiteral("\\.so(\\.[0-9]+)*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return driver.contains(QLatin1Char('/')) || driver.contains(QLatin1Char('\\')) ||
         library.match(driver.trimmed()).hasMatch();
}

// Whether the pairs lack the user name or the password, which a login prompt would ask for.
bool LacksLogin(const std::vector<TConnectionPair>& pairs) {
  const auto has = [&](const char* key) {
    return std::any_of(pairs.begin(), pairs.end(), [key](const TConnectionPair& p) {
      return p.Key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
    });
  };
  return !has("UID") || !has("PWD");
}

}  // namespace

std::vector<TConnectionPair> ParseConnectionString(const QString& text) {
  return ParsePairs(text, 0);
}

QString ConnectionStringWithoutPassword(const QString& text, bool* dropped, QString* password) {
  std::vector<TConnectionPair> kept;
  bool any = false;
  for (const TConnectionPair& p : ParsePairs(text, -1)) {
    if (KeyOf(p.Key) == u"PWD" || p.Key.compare(u"PWD", Qt::CaseInsensitive) == 0) {
      any = true;
      if (password) *password = p.Value;
    } else
      kept.push_back(p);
  }
  if (dropped) *dropped = any;
  return any ? BuildConnectionString(kept) : text;
}

QString BracedValue(const QString& value) {
  QString inner = value;
  inner.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return QLatin1Char('{') + inner + QLatin1Char('}');
}

QString ConnectionValue(const QString& value) {
  const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                     !value.contains(QLatin1Char('}')) && value == value.trimmed();
  return plain ? value : BracedValue(value);
}

QString BuildConnectionString(const std::vector<TConnectionPair>& pairs) {
  QStringList parts;
  for (const TConnectionPair& p : pairs)
    parts << p.Key + QLatin1Char('=') + ConnectionValue(p.Value);
  return parts.join(QLatin1Char(';'));
}

QString ReadDataLinkFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EADOError(QStringLiteral("The data-link file %1 cannot be read: %2")
                        .arg(fileName, file.errorString()));
  // A data-link file is a few lines; a huge one is not one.
  const QByteArray bytes = file.read(1 << 20);
  QString text;
  if (bytes.startsWith("\xFF\xFE")) {
    if (bytes.size() % 2 != 0)
      throw EADOError(QStringLiteral("The data-link file %1 is damaged").arg(fileName));
    text = QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  } else {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (decoder.hasError())
      throw EADOError(QStringLiteral("The data-link file %1 is not UTF-8 or UTF-16").arg(fileName));
  }
  bool header = false;
  for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (!header) {
      if (line.compare(u"[oledb]", Qt::CaseInsensitive) != 0) break;
      header = true;
      continue;
    }
    return line;
  }
  throw EADOError(QStringLiteral("The data-link file %1 holds no connection string").arg(fileName));
}

QString PromptDataSourceFile() {
  TFileDialogRequest request;
  request.Filter = QStringLiteral("Data links (*.udl)|*.udl");
  request.DefaultExt = QStringLiteral("udl");
  request.Options = ofHideReadOnly | ofFileMustExist;
  if (!UiService().OpenFileDialog(request)) return QString();
  return request.FileName;
}

QStringList ODBCDriverNames() { return Listed(&SQLDriversW); }

QStringList ODBCDataSourceNames() { return Listed(&SQLDataSourcesW); }

void CheckConnectionPairs(const std::vector<TConnectionPair>& pairs) {
  bool target = false;
  for (const TConnectionPair& p : pairs) {
    const QString key = p.Key.toUpper();
    if (key == u"FILEDSN" || key == u"SAVEFILE")
      throw EADOError(
          QStringLiteral("Connection string: the keyword %1 is not allowed").arg(p.Key));
    if (key == u"DRIVER") {
      if (IsDriverPath(p.Value))
        throw EADOError(QStringLiteral("Connection string: a driver must be named as it is "
                                       "registered, not by its file (%1)")
                            .arg(p.Value));
      if (!ODBCDriverNames().contains(p.Value, Qt::CaseInsensitive))
        throw EADOError(
            QStringLiteral("Connection string: the driver \"%1\" is not registered").arg(p.Value));
      target = true;
    } else if (key == u"DSN") {
      if (!ODBCDataSourceNames().contains(p.Value, Qt::CaseInsensitive))
        throw EADOError(QStringLiteral("Connection string: the data source \"%1\" is not "
                                       "registered")
                            .arg(p.Value));
      target = true;
    }
  }
  if (!target)
    throw EADOError(
        QStringLiteral("Connection string: it names neither a driver nor a data "
                       "source"));
}

// ---------------------------------------------------------------------------------------------

TADOConnection::TADOConnection(TComponent* owner) : TCustomConnection(owner) {}

TADOConnection::~TADOConnection() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
}

void TADOConnection::SetConnectionString(const QString& value) {
  if (value == connectionString_) return;
  Close();
  connectionString_ = value;
}

bool TADOConnection::AsksLogin() const {
  if (!LoginPrompt()) return false;
  try {
    return LacksLogin(ParseConnectionString(connectionString_));
  } catch (const EADOError&) {
    return false;  // connecting says what is wrong with the string
  }
}

void TADOConnection::DoConnect() {
  std::vector<TConnectionPair> pairs = ParseConnectionString(connectionString_);
  CheckConnectionPairs(pairs);
  auto find = [&](const char* key) -> TConnectionPair* {
    for (TConnectionPair& p : pairs)
      if (p.Key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
  };
  QString text = BuildConnectionString(pairs);
  if (LoginPrompt() && LacksLogin(pairs)) {
    // What the user types cannot add a keyword: a ';' in it stays inside braces.
    TStringList login;
    login.Add(QStringLiteral("USER NAME=") + (find("UID") ? find("UID")->Value : QString()));
    login.Add(QStringLiteral("PASSWORD="));
    if (OnLogin) {
      OnLogin(this, login);
    } else {
      QString user = login.Values(QStringLiteral("USER NAME"));
      QString password;
      if (!InputQuery(QStringLiteral("Database Login"), QStringLiteral("User Name"), user) ||
          !PasswordQuery(QStringLiteral("Database Login"), QStringLiteral("Password"), password))
        throw ELoginCancelled<EADOError>(QStringLiteral("Login was cancelled"));
      login.SetValues(QStringLiteral("USER NAME"), user);
      login.SetValues(QStringLiteral("PASSWORD"), password);
    }
    std::vector<TConnectionPair> rest;
    for (const TConnectionPair& p : pairs)
      if (p.Key.compare(u"UID", Qt::CaseInsensitive) != 0 &&
          p.Key.compare(u"PWD", Qt::CaseInsensitive) != 0)
        rest.push_back(p);
    // Drivers read a braced password; some take a braced user name literally, so the name goes
    // in braces only when it holds what could end or open a value.
    const QString user = login.Values(QStringLiteral("USER NAME"));
    const bool plainUser = !user.contains(QLatin1Char(';')) && !user.contains(QLatin1Char('{')) &&
                           !user.contains(QLatin1Char('}')) && user == user.trimmed();
    text = BuildConnectionString(rest) + QStringLiteral(";UID=") +
           (plainUser ? user : BracedValue(user)) + QStringLiteral(";PWD=") +
           BracedValue(login.Values(QStringLiteral("PASSWORD")));
  }
  SQLHDBC dbc = nullptr;
  odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc), SQL_HANDLE_ENV,
              odbc::Environment(), "A connection cannot be allocated");
  if (mode_ == cmRead)
    SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY),
                       0);
  SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, odbc::Wide(text), SQL_NTS, nullptr, 0, nullptr,
                                   SQL_DRIVER_NOPROMPT);
  text.fill(QLatin1Char(' '));
  if (!SQL_SUCCEEDED(rc)) {
    try {
      odbc::Raise(SQL_HANDLE_DBC, dbc, QStringLiteral("The connection failed"));
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      throw;
    }
  }
  dbc_ = dbc;
  SQLWCHAR quote[8] = {};
  SQLSMALLINT length = 0;
  if (SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
    quote_ = odbc::FromWideBuffer(quote, length / 2, std::size(quote) - 1).trimmed();
  else
    quote_ = QStringLiteral("\"");
}

void TADOConnection::DoDisconnect() {
  if (!dbc_) return;
  SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  dbc_ = nullptr;
}

void TADOConnection::GetTableNames(TStrings& list, bool systemTables) {
  Open();
  odbc::Statement stmt(dbc_);
  QString types =
      systemTables ? QStringLiteral("TABLE,VIEW,SYSTEM TABLE") : QStringLiteral("TABLE,VIEW");
  stmt.Check(
      SQLTablesW(stmt.Handle(), nullptr, 0, nullptr, 0, nullptr, 0, odbc::Wide(types), SQL_NTS),
      "The tables cannot be listed");
  QStringList names;
  for (const auto& row : stmt.TextRows())
    if (row.size() >= 3 && !row[2].isEmpty()) names << row[2];
  names.sort();
  names.removeDuplicates();
  list.Clear();
  for (const QString& n : names) list.Add(n);
}

QString TADOConnection::CatalogTableName(const QString& name) {
  TStringList tables;
  GetTableNames(tables, true);
  QString given = name.trimmed();
  if (given.size() >= 2 && given.startsWith(quote_) && given.endsWith(quote_) && !quote_.isEmpty())
    given = given.mid(1, given.size() - 2);
  for (int i = 0; i < tables.Count(); ++i)
    if (tables.Get(i) == given) return given;
  for (int i = 0; i < tables.Count(); ++i)
    if (tables.Get(i).compare(given, Qt::CaseInsensitive) == 0) return tables.Get(i);
  throw EADOError(QStringLiteral("Table %1 not found").arg(name));
}

QStringList TADOConnection::ColumnNames(const QString& table) {
  Open();
  odbc::Statement stmt(dbc_);
  stmt.Check(
      SQLColumnsW(stmt.Handle(), nullptr, 0, nullptr, 0, odbc::Wide(table), SQL_NTS, nullptr, 0),
      "The columns cannot be listed");
  QStringList names;
  for (const auto& row : stmt.TextRows())
    if (row.size() >= 4) names << row[3];
  return names;
}

QString TADOConnection::QuoteName(const QString& name) {
  if (quote_.isEmpty()) return name;
  QString inner = name;
  inner.replace(quote_, quote_ + quote_);
  return quote_ + inner + quote_;
}

}  // namespace quarnel
