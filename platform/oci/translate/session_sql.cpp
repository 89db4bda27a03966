// "alter session set …", "alter user … identified by …" and an account's lock and expiry. Tracing and the optimizer goal are
// accepted and change nothing here; the isolation level becomes the session's default for the
// transactions that follow; a new password goes through ALTER ROLE with its literal quoted.
#include "platform/oci/translate/session_sql.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/oci/translate/sql_text.h"

namespace qoci {


namespace {

// The client machine's offset from UTC now, as Oracle writes one: '+03:00'.
std::string ClientZoneOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  const long minutes = local.tm_gmtoff / 60;
  char text[16];
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", minutes < 0 ? '-' : '+',
                std::labs(minutes) / 60, std::labs(minutes) % 60);
  return text;
}

// A quoted token's text: without its quotes, a doubled quote once.
std::string QuotedTokenText(const std::string& token) {
  const char q = token.front();
  std::string out;
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    out += token[i];
    if (token[i] == q && i + 2 < token.size() && token[i + 1] == q) ++i;
  }
  return out;
}

}  // namespace

bool RewriteSessionSql(const std::string& text, const std::vector<SqlToken>& tokens,
                       RewrittenSql& out) {
  std::vector<const SqlToken*> t;
  for (const SqlToken& tk : tokens)
    if (tk.kind != SqlToken::Space && tk.kind != SqlToken::Comment) t.push_back(&tk);
  auto word = [&](size_t i) {
    return i < t.size() && t[i]->kind == SqlToken::Word
               ? UpperAscii(text.substr(t[i]->begin, t[i]->end - t[i]->begin))
               : std::string();
  };
  auto raw = [&](size_t i) { return text.substr(t[i]->begin, t[i]->end - t[i]->begin); };
  if (word(0) == "SET" && word(1) == "TRANSACTION" && word(2) == "READ" && word(3) == "ONLY" &&
      (t.size() == 4 || (t.size() == 6 && word(4) == "NAME" && t[5]->kind == SqlToken::String))) {
    // Oracle's read-only transaction sees the data as it stood when it began: the server's
    // READ ONLY alone reads every statement's own snapshot. The SELECT takes the snapshot now,
    // not at the transaction's first query.
    out.sql = "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY; SELECT 1";
    return true;
  }
  if (word(0) != "ALTER") return false;

  if (word(1) == "SESSION" && word(2) == "SET" && t.size() >= 5 && raw(4) == "=") {
    const std::string option = word(3);
    if (option == "SQL_TRACE" || option == "OPTIMIZER_GOAL") {
      out.block = RewrittenSql::NoOp;
      out.sql = "SELECT 1";
      return true;
    }
    // The date and timestamp formats and the date language of the session (which the
    // session's language sets as well): dates written as text without a format, and the names
    // of months and days, follow them.
    const bool format = option == "NLS_DATE_FORMAT" || option == "NLS_TIMESTAMP_FORMAT" ||
                        option == "NLS_TIMESTAMP_TZ_FORMAT";
    const bool language = option == "NLS_DATE_LANGUAGE" || option == "NLS_LANGUAGE";
    if ((format || language) && t.size() == 6 &&
        (t[5]->kind == SqlToken::String || t[5]->kind == SqlToken::Word)) {
      const std::string value = t[5]->kind == SqlToken::String ? QuotedTokenText(raw(5)) : raw(5);
      // A language or format is checked as it is set: one Oracle does not know is refused here.
      const std::string checked =
          language
              ? "qoci.nls_language(" + SqlLiteral("NLS_DATE_LANGUAGE = '" + value + "'") + ")"
              : "qoci.checked_date_format(" + SqlLiteral(value) + ")";
      const std::string setting = language ? "qoci.nls_date_language" : LowerAscii("qoci." + option);
      out.sql = "SELECT pg_catalog.set_config(" + SqlLiteral(setting) + ", " + checked + ", false)";
      // The language itself, which NLS_SESSION_PARAMETERS shows.
      // and the sort the language brings, which the statements that sort text then ask for
      if (option == "NLS_LANGUAGE") {
        out.sql += ", pg_catalog.set_config('qoci.nls_language', " + checked +
                   ", false), pg_catalog.set_config('qoci.nls_sort', "
                   "qoci.comparable_sort(qoci.language_sort(" +
                   checked + ")), false)";
        out.sessionSort = true;
      }
      // A text date is read by the server in the order of the format's day, month and year.
      if (!language) out.sql += ", qoci.apply_date_style()";
      return true;
    }
    // The session's time zone: an offset, a region, LOCAL (the client's) or DBTIMEZONE.
    if (option == "TIME_ZONE" && t.size() == 6 &&
        (t[5]->kind == SqlToken::String || word(5) == "LOCAL" || word(5) == "DBTIMEZONE")) {
      out.sql = "SELECT qoci.set_time_zone(" +
                (t[5]->kind == SqlToken::String ? SqlLiteral(QuotedTokenText(raw(5)))
                 : word(5) == "LOCAL"           ? SqlLiteral(ClientZoneOffset())
                                                : std::string("qoci.db_time_zone()")) +
                ")";
      return true;
    }
    // The territory: the first day of the week, and the date formats, decimal and group
    // characters and currencies it brings, as Oracle resets them.
    if (option == "NLS_TERRITORY" && t.size() == 6 &&
        (t[5]->kind == SqlToken::String || t[5]->kind == SqlToken::Word ||
         t[5]->kind == SqlToken::QuotedName)) {
      const std::string value = t[5]->kind == SqlToken::Word ? raw(5) : QuotedTokenText(raw(5));
      out.sql = "SELECT qoci.set_territory(" + SqlLiteral(value) + ")";
      return true;
    }
    // The currencies and the decimal and group characters of number formats.
    if ((option == "NLS_CURRENCY" || option == "NLS_ISO_CURRENCY" ||
         option == "NLS_DUAL_CURRENCY" || option == "NLS_NUMERIC_CHARACTERS") &&
        t.size() == 6 && (t[5]->kind == SqlToken::String || t[5]->kind == SqlToken::Word)) {
      const std::string value = t[5]->kind == SqlToken::String ? QuotedTokenText(raw(5)) : raw(5);
      if (option == "NLS_NUMERIC_CHARACTERS" && value.size() != 2) return false;
      const std::string setting = option == "NLS_CURRENCY" ? "qoci.currency" : "qoci." + option;
      // The ISO currency is a territory's, which must be one Oracle knows.
      const std::string checked = option == "NLS_ISO_CURRENCY"
                                      ? "qoci.checked_territory(" + SqlLiteral(value) + ")"
                                      : SqlLiteral(value);
      out.sql = "SELECT pg_catalog.set_config(" + SqlLiteral(LowerAscii(setting)) + ", " +
                checked + ", false)";
      return true;
    }
    // The sort order and comparison: binary, as the server compares; a linguistic sort is not
    // had here, and an unknown one is ORA-12705.
    if ((option == "NLS_SORT" || option == "NLS_COMP") && t.size() == 6 &&
        (t[5]->kind == SqlToken::String || t[5]->kind == SqlToken::Word)) {
      const std::string value = t[5]->kind == SqlToken::String ? QuotedTokenText(raw(5)) : raw(5);
      out.sql = "SELECT qoci.set_collation(" + SqlLiteral(option) + ", " + SqlLiteral(value) + ")";
      out.sessionSort = option == "NLS_SORT";
      return true;
    }
    // The unit of the lengths of text columns made after it: the dictionary shows it.
    if (option == "NLS_LENGTH_SEMANTICS" && t.size() == 6 &&
        (t[5]->kind == SqlToken::String || t[5]->kind == SqlToken::Word)) {
      const std::string value =
          UpperAscii(t[5]->kind == SqlToken::String ? QuotedTokenText(raw(5)) : raw(5));
      out.sql = value == "CHAR" || value == "BYTE"
                    ? "SELECT pg_catalog.set_config('qoci.nls_length_semantics', " +
                          SqlLiteral(value) + ", false)"
                    : "SELECT qoci.nls_value_refused('NLS_LENGTH_SEMANTICS', " +
                          SqlLiteral(value) + ", false)";
      return true;
    }
    // Any other NLS parameter: Oracle's that the stand-in lacks are named, other names are no
    // option of ALTER SESSION.
    if (option.rfind("NLS_", 0) == 0) {
      out.sql = "SELECT qoci.session_option_refused(" + SqlLiteral(option) + ")";
      return true;
    }
    if (option == "ISOLATION_LEVEL") {
      std::string level;
      for (size_t i = 5; i < t.size(); ++i) level += (level.empty() ? "" : " ") + word(i);
      if (level != "SERIALIZABLE" && level != "READ COMMITTED") return false;
      out.sql = "SELECT pg_catalog.set_config('default_transaction_isolation', " +
                SqlLiteral(LowerAscii(level)) + ", false)";
      return true;
    }
    return false;
  }

  // The role of the user ALTER USER names: Oracle names are upper-case unless quoted, the roles
  // behind them lower-case. Empty for no name.
  const auto role = [&]() -> std::string {
    if (t.size() < 3) return {};
    const std::string name = raw(2);
    if (t[2]->kind == SqlToken::QuotedName) return name.substr(1, name.size() - 2);
    return t[2]->kind == SqlToken::Word ? LowerAscii(name) : std::string();
  };
  if (word(1) == "USER" && t.size() == 6 && word(3) == "IDENTIFIED" && word(4) == "BY") {
    const std::string user = role();
    if (user.empty()) return false;
    std::string password = raw(5);
    if (t[5]->kind == SqlToken::QuotedName) {
      password = QuotedTokenText(password);
    } else if (t[5]->kind != SqlToken::Word && t[5]->kind != SqlToken::Number) {
      return false;
    }
    out.sql = "ALTER ROLE " + SqlIdentifier(user) + " PASSWORD " + SqlLiteral(password);
    return true;
  }
  // A locked account is a role that may not log in; an expired password is the account's state
  // that the logon reads. Both need the right to change roles, as ALTER USER does.
  if (word(1) == "USER" && t.size() == 5 &&
      ((word(3) == "ACCOUNT" && (word(4) == "LOCK" || word(4) == "UNLOCK")) ||
       (word(3) == "PASSWORD" && word(4) == "EXPIRE"))) {
    const std::string user = role();
    if (user.empty()) return false;
    out.sql = word(3) == "PASSWORD" ? "SELECT qoci.expire_password(" + SqlLiteral(user) + ")"
              : "ALTER ROLE " + SqlIdentifier(user) + (word(4) == "LOCK" ? " NOLOGIN" : " LOGIN");
    return true;
  }
  return false;
}

}  // namespace qoci
