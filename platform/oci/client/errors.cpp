// Server errors as Oracle error records, and the client character set of the interface.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/oci/translate/dml_join_views.h"
#include "platform/oci/client/autonomous.h"
#include "platform/oci/client/nls_lang.h"
#include "platform/oci/client/oci_internal.h"
#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"
#include "platform/rtl/codepage_tables.h"

namespace qoci {

namespace {

constexpr sb4 kOraInconsistentTypes = 932;
constexpr sb4 kOraValueError = 6502;
constexpr sb4 kOraPlsqlCallArguments = 6553;
constexpr sb4 kOraPlsqlCompile = 6550;
// The detail by which RAISE_APPLICATION_ERROR(…, TRUE) hands on the error it was raised over.
constexpr const char* kKeptErrors = "qoci kept: ";

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

int ByteOf(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  // The code page's high half reversed once into a flat table over the characters it holds
  // (all below U+2200): every character of every fetched text comes here. Filled from the end
  // so that a character listed twice keeps its first byte.
  constexpr char32_t kLimit = 0x2200;
  static const std::vector<std::int16_t> reverse = [] {
    std::vector<std::int16_t> table(kLimit, -1);
    const auto& high = quarnel::CodePageHighHalf(quarnel::TCodePage::Cp1251);
    for (size_t i = high.size(); i-- > 0;)
      if (char32_t(high[i]) < kLimit)
        table[char32_t(high[i])] = static_cast<std::int16_t>(0x80 + i);
    return table;
  }();
  return ch < kLimit ? reverse[ch] : -1;
}

std::string Field(const PGresult* res, int code) {
  const char* v = res == nullptr ? nullptr : PQresultErrorField(res, code);
  return v == nullptr ? std::string() : std::string(v);
}

// "(OWNER.NAME)": how a constraint error names the object it stopped at; a column as Oracle
// quotes it, ("OWNER"."TABLE"."COLUMN"). The tables of the shared schema are the session
// user's, as a user's tables are his schema to Oracle.
std::string ObjectName(const PGresult* res, bool withColumn, PGconn* conn) {
  std::string owner = Field(res, PG_DIAG_SCHEMA_NAME);
  if (owner == "public" && conn != nullptr && PQuser(conn) != nullptr) owner = PQuser(conn);
  owner = UpperAscii(owner);
  if (withColumn)
    return "(\"" + owner + "\".\"" + UpperAscii(Field(res, PG_DIAG_TABLE_NAME)) + "\".\"" +
           UpperAscii(Field(res, PG_DIAG_COLUMN_NAME)) + "\")";
  return "(" + owner + "." + UpperAscii(Field(res, PG_DIAG_CONSTRAINT_NAME)) + ")";
}

// The word before position at, lower-cased ("column" in: column "x").
std::string WordBefore(const std::string& text, size_t at) {
  size_t end = at;
  while (end > 0 && text[end - 1] == ' ') --end;
  size_t begin = end;
  while (begin > 0 && std::isalpha(static_cast<unsigned char>(text[begin - 1]))) --begin;
  std::string word = text.substr(begin, end - begin);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// The server quotes the names it talks about; one that is all lower case is the name Oracle shows
// upper-case, as describe and the dictionary do. Quoted values (bad input, say) stay as they are.
std::string OracleNames(const std::string& message) {
  static const std::set<std::string> kNameWords = {
      "relation", "column",     "table",    "function", "procedure", "sequence",  "schema",
      "type",     "constraint", "index",    "view",     "trigger",   "savepoint", "cursor",
      "operator", "role",       "database", "package",  "synonym",   "domain"};
  std::string out = message;
  size_t open = out.find('"');
  while (open != std::string::npos) {
    const size_t close = out.find('"', open + 1);
    if (close == std::string::npos) break;
    if (close > open + 1 && kNameWords.count(WordBefore(out, open)) != 0)
      out.replace(open + 1, close - open - 1, OracleName(out.substr(open + 1, close - open - 1)));
    open = out.find('"', close + 1);
  }
  return out;
}

// The name an unknown-column message is about, as Oracle quotes it: "E"."NAME".
std::string IdentifierNamed(const std::string& message) {
  const std::string kColumn = "column ";
  const size_t from = message.find(kColumn);
  const size_t to = message.rfind(" does not exist");
  if (from == std::string::npos || to == std::string::npos || to <= from + kColumn.size())
    return "\"\"";
  std::string name = message.substr(from + kColumn.size(), to - from - kColumn.size());
  // column "x" of relation "t": the column alone, as Oracle names it
  if (const size_t of = name.find(" of relation "); of != std::string::npos) name.resize(of);
  std::string out;
  size_t part = 0;
  while (part <= name.size()) {
    size_t dot = part;
    bool quoted = false;
    while (dot < name.size() && (name[dot] != '.' || quoted)) quoted ^= name[dot++] == '"';
    std::string piece = name.substr(part, dot - part);
    if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"')
      piece = piece.substr(1, piece.size() - 2);
    else
      piece = UpperAscii(piece);
    out += (out.empty() ? "\"" : ".\"") + piece + "\"";
    part = dot + 1;
  }
  return out;
}

bool IsNumberConversion(const std::string& message) {
  static const char* const kNumberTypes[] = {"numeric",  "integer",          "bigint",
                                             "smallint", "double precision", "real"};
  for (const char* type : kNumberTypes)
    if (message.find(std::string("for type ") + type + ":") != std::string::npos) return true;
  return false;
}

struct Mapped {
  sb4 code;
  std::string text;
};

// Whether the text has GROUP BY at all: the server says alike what Oracle tells apart as a
// select list without GROUP BY (ORA-00937) and an expression missing from it (ORA-00979).
// Whether the text has the word (or, with second, the two words in a row).
bool HasWords(const std::string* sql, const std::string& first, const std::string& second = "") {
  if (sql == nullptr) return true;
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(*sql, tokens, bad)) return true;
  bool seen = false;
  for (const SqlToken& t : tokens) {
    if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment) continue;
    const std::string w = t.kind == SqlToken::Word ? UpperAscii(sql->substr(t.begin, t.end - t.begin)) : "";
    if (second.empty() && w == first) return true;
    if (!second.empty() && seen && w == second) return true;
    seen = w == first;
  }
  return false;
}
bool HasGroupBy(const std::string* sql) { return HasWords(sql, "GROUP", "BY"); }

// Whether the failed statement is an UPDATE: the block's own statement named in the context,
// else the first word of the text run.
bool UpdatesRows(const PGresult* res, const std::string* sql) {
  const std::string context = UpperAscii(Field(res, PG_DIAG_CONTEXT));
  const size_t at = context.find("SQL STATEMENT \"");
  if (at != std::string::npos) return context.compare(at + 15, 7, "UPDATE ") == 0;
  if (sql == nullptr) return false;
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(*sql, tokens, bad)) return false;
  for (const SqlToken& t : tokens) {
    if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment) continue;
    return t.kind == SqlToken::Word && UpperAscii(sql->substr(t.begin, t.end - t.begin)) == "UPDATE";
  }
  return false;
}

// Whether the text the server could not read as a number (message: … for type integer: "a")
// is a literal standing as a whole item of a select list of a query with a set operator: the
// server converts it to the other branch's number, where Oracle converts nothing across set
// operators.
bool SetOperatorLiteral(const std::string* sql, const std::string& message) {
  const size_t open = message.find(": \"");
  if (sql == nullptr || open == std::string::npos || message.back() != '"') return false;
  const std::string value = message.substr(open + 3, message.size() - open - 4);
  std::vector<SqlToken> all;
  size_t bad = 0;
  if (!TokenizeSql(*sql, all, bad)) return false;
  std::vector<SqlToken> t;
  for (const SqlToken& k : all)
    if (k.kind != SqlToken::Space && k.kind != SqlToken::Comment) t.push_back(k);
  auto text = [&](size_t i) { return sql->substr(t[i].begin, t[i].end - t[i].begin); };
  auto word = [&](size_t i) { return t[i].kind == SqlToken::Word ? UpperAscii(text(i)) : ""; };
  auto symbol = [&](size_t i, const char* c) {
    return t[i].kind == SqlToken::Symbol && text(i) == c;
  };
  bool setOperator = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const std::string w = word(i);
    setOperator = setOperator || w == "UNION" || w == "INTERSECT" || w == "MINUS" || w == "EXCEPT";
  }
  if (!setOperator) return false;
  for (size_t i = 1; i < t.size(); ++i) {
    const std::string literal = text(i);
    if (t[i].kind != SqlToken::String || literal.size() < 2 || literal[0] != '\'') continue;
    std::string unquoted;
    for (size_t c = 1; c + 1 < literal.size(); ++c) {
      unquoted += literal[c];
      if (literal[c] == '\'') ++c;
    }
    if (unquoted != value) continue;
    // the whole item: nothing joins it to what follows
    if (i + 1 < t.size() && t[i + 1].kind == SqlToken::Symbol && !symbol(i + 1, ",") &&
        !symbol(i + 1, ")"))
      continue;
    // and it starts an item of a SELECT's list, not a call's argument or another clause's
    const std::string before = word(i - 1);
    if (!symbol(i - 1, ",") && before != "SELECT" && before != "DISTINCT" && before != "ALL" &&
        before != "UNIQUE")
      continue;
    int depth = 0;
    for (size_t j = i; j-- > 0;) {
      if (symbol(j, ")")) {
        ++depth;
      } else if (symbol(j, "(")) {
        if (depth-- == 0) break;
      } else if (depth == 0 && t[j].kind == SqlToken::Word) {
        const std::string w = word(j);
        if (w == "SELECT") return true;
        if (w == "FROM" || w == "WHERE" || w == "BY" || w == "ON" || w == "HAVING" ||
            w == "VALUES" || w == "SET" || w == "INTO" || w == "THEN" || w == "ELSE" ||
            w == "WHEN" || w == "IN")
          break;
      }
    }
  }
  return false;
}

// Where a syntax error "at or near" a word of the statement lies, as Oracle names it: a
// parenthesis left open is the missing right one; a word after the select list's last item
// and before FROM is FROM not found; a word after a complete FROM clause leaves the statement
// not properly ended. Empty when the text tells neither.
std::string SyntaxErrorCause(const std::string* sql, const std::string& message) {
  if (sql == nullptr) return "";
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(*sql, tokens, bad)) return "";
  int open = 0;
  for (const SqlToken& t : tokens)
    if (t.kind == SqlToken::Symbol) open += (*sql)[t.begin] == '(' ? 1 : (*sql)[t.begin] == ')' ? -1 : 0;
  if (open > 0) return "907";
  const std::string kNear = "syntax error at or near \"";
  if (message.rfind(kNear, 0) != 0 || message.back() != '"') return "";
  const std::string near = UpperAscii(message.substr(kNear.size(), message.size() - kNear.size() - 1));
  // A clause's own keyword where an expression was due is a missing expression.
  static const std::set<std::string> kClauses = {"FROM", "WHERE", "GROUP", "ORDER", "HAVING",
                                                 "UNION", "INTERSECT", "MINUS", "EXCEPT", "INTO"};
  if (kClauses.count(near) != 0) return "";
  // The statement's words at the top level: the near word is placed by the clauses before it.
  int level = 0;
  bool select = false, from = false;
  for (const SqlToken& t : tokens) {
    if (t.kind == SqlToken::Symbol) level += (*sql)[t.begin] == '(' ? 1 : (*sql)[t.begin] == ')' ? -1 : 0;
    if (t.kind != SqlToken::Word || level != 0) continue;
    const std::string w = UpperAscii(sql->substr(t.begin, t.end - t.begin));
    if (w == near) {
      if (select && !from) return "923";
      if (from) return "933";
      return "";
    }
    if (w == "SELECT") select = true;
    if (w == "FROM" && select) from = true;
  }
  return "";
}

// A syntax error where an expression was due: at the end of the text or before FROM, a comma or
// a closing parenthesis.
bool MissingExpression(const std::string& message) {
  return message == "syntax error at end of input" || message == "syntax error at or near \"FROM\"" ||
         message == "syntax error at or near \"from\"" || message == "syntax error at or near \",\"" ||
         message == "syntax error at or near \")\"";
}

// The error came from an assignment to a variable (or its initial value) of the caller's
// PL/SQL block, not from a SQL statement inside it: Oracle reports a value that does not fit a
// variable, or a text that is no number, as a PL/SQL value error.
bool InPlsqlAssignment(const PGresult* res) {
  std::istringstream context(Field(res, PG_DIAG_CONTEXT));
  std::string line;
  while (std::getline(context, line)) {
    if (line.rfind("PL/pgSQL assignment", 0) == 0 ||
        line.find(" at assignment") != std::string::npos ||
        line.find("local variable initialization") != std::string::npos)
      return true;
    if (line.find(" at SQL statement") != std::string::npos ||
        line.find(" at FETCH") != std::string::npos ||
        line.find(" at EXECUTE") != std::string::npos)
      return false;
  }
  return false;
}

// A SELECT INTO or FETCH of the block that put a value into too short a variable: the
// statement itself had run (its own text is not in the context), only the copy failed.
bool InPlsqlInto(const PGresult* res) {
  std::istringstream context(Field(res, PG_DIAG_CONTEXT));
  std::string line;
  bool into = false;
  while (std::getline(context, line)) {
    if (line.rfind("SQL statement \"", 0) == 0) return false;
    if (line.find(" at SQL statement") != std::string::npos ||
        line.find(" at FETCH") != std::string::npos) {
      into = true;
      break;
    }
  }
  return into;
}

// "function qoci.abs(integer) does not exist": the name called (its schema left out, quotes
// kept), or "" for another message.
std::string CalledFunction(const std::string& message) {
  const std::string prefix = "function ";
  if (message.rfind(prefix, 0) != 0 || message.find(") does not exist") == std::string::npos)
    return "";
  size_t open = prefix.size(), start = open;
  for (bool quoted = false; open < message.size() && (quoted || message[open] != '('); ++open) {
    if (message[open] == '"') quoted = !quoted;
    if (message[open] == '.' && !quoted) start = open + 1;
  }
  return open < message.size() ? message.substr(start, open - start) : "";
}

// "function abs(timestamp without time zone) does not exist": a function that takes only
// numbers, given a date.
bool NumberFunctionOfDate(const std::string& message) {
  static const char* const kNumberFunctions[] = {"abs",   "sign", "ceil", "floor", "sqrt",
                                                 "power", "mod",  "exp",  "ln",    "log",
                                                 "bitand", "remainder", "sin", "cos", "tan"};
  const std::string name = CalledFunction(message);
  if (name.empty() || message.find("timestamp", message.find('(')) == std::string::npos)
    return false;
  for (const char* f : kNumberFunctions)
    if (name == f) return true;
  return false;
}

// "function add_months(integer, integer) does not exist": a function of dates given a number
// where it takes its date (MONTHS_BETWEEN takes two).
bool DateFunctionOfNumber(const std::string& message) {
  const std::string name = CalledFunction(message);
  const bool both = name == "months_between";
  if (!both && name != "add_months" && name != "last_day" && name != "next_day") return false;
  const size_t open = message.find('(');
  const size_t close = message.find(") does not exist");
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const std::string list = message.substr(open + 1, close - open - 1);
  auto number = [](const std::string& type) {
    return type == "integer" || type == "numeric" || type == "bigint" || type == "smallint" ||
           type == "double precision" || type == "real";
  };
  const size_t comma = list.find(", ");
  const std::string first = list.substr(0, comma);
  const std::string second = comma == std::string::npos ? "" : list.substr(comma + 2);
  return number(first) || (both && number(second));
}

// Who has routines of the name: nobody, the caller's schemas or only the server and this
// library; unknown where the catalog cannot be asked. (The server says alike that none takes the
// arguments given, where Oracle tells an unknown name from a known one given other arguments.)
// A failure that left the transaction unusable is first undone to the statement's savepoint,
// as the statement's caller would, so that the catalog can be asked.
bool CatalogReadable(PGconn* conn) {
  if (conn == nullptr || PQisBusy(conn)) return false;
  const PGTransactionStatusType status = PQtransactionStatus(conn);
  if (status == PQTRANS_INERROR) {
    PGresult* undo = PQexec(conn, kStatementRollbackTo);
    const bool undone = PQresultStatus(undo) == PGRES_COMMAND_OK;
    PQclear(undo);
    if (!undone) return false;
    PQclear(PQexec(conn, kStatementRelease));
    return true;
  }
  return status == PQTRANS_IDLE || status == PQTRANS_INTRANS;
}
enum class RoutineOwner { kUnknown, kNobody, kCaller, kBuiltIn };
// The catalog's answer to a query of one name ($1, as the server keeps it: quotes taken off).
PGresult* AskOfName(PGconn* conn, const char* query, const std::string& name) {
  const std::string plain =
      name.size() >= 2 && name.front() == '"' ? name.substr(1, name.size() - 2) : name;
  const char* values[] = {plain.c_str()};
  return PQexecParams(conn, query, 1, nullptr, values, nullptr, nullptr, 0);
}

RoutineOwner RoutineOwnerOf(PGconn* conn, const std::string& name) {
  if (name.empty() || !CatalogReadable(conn)) return RoutineOwner::kUnknown;
  PGresult* r = AskOfName(
      conn,
      "SELECT bool_or(n.nspname NOT IN ('pg_catalog', 'information_schema', 'qoci')) "
      "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
      "WHERE p.proname = $1",
      name);
  RoutineOwner owner = RoutineOwner::kUnknown;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
    owner = PQgetisnull(r, 0, 0) ? RoutineOwner::kNobody
            : std::strcmp(PQgetvalue(r, 0, 0), "t") == 0 ? RoutineOwner::kCaller
                                                         : RoutineOwner::kBuiltIn;
  PQclear(r);
  return owner;
}

// Whether a type of that name (as the server keeps it) is an object type of the schema: a
// composite type made alone, no table's row.
bool ObjectTypeNamed(PGconn* conn, const std::string& name) {
  if (name.empty() || !CatalogReadable(conn)) return false;
  PGresult* r = AskOfName(
      conn,
      "SELECT 1 FROM pg_catalog.pg_type t JOIN pg_catalog.pg_class c ON c.oid = t.typrelid "
      "WHERE t.typname = $1 AND c.relkind = 'c' AND pg_catalog.pg_type_is_visible(t.oid)",
      name);
  const bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  PQclear(r);
  return found;
}

// A schema of the server's own or of this library's, whose routines are no user's package.
bool LibraryOrServerSchema(const std::string& schema) {
  return schema == "qoci" || schema == "pg_catalog" || schema == "information_schema" ||
         schema.rfind("pg_", 0) == 0;
}

// Oracle's name of a server type in an inconsistent-datatypes message.
std::string OracleTypeName(const std::string& type) {
  if (type == "numeric" || type == "integer" || type == "bigint" || type == "smallint" ||
      type == "double precision" || type == "real")
    return "NUMBER";
  if (type == "text" || type == "character varying" || type == "character") return "CHAR";
  if (type == "timestamp without time zone" || type == "date") return "DATE";
  if (type.find("timestamp") != std::string::npos) return "TIMESTAMP";
  if (type == "interval") return "INTERVAL";
  return UpperAscii(type);
}

// "line L, column C:\n": where the caller's text first names the identifier, as Oracle's
// compiler points at it; empty where the text is not known.
std::string WhereInBlock(const std::string* text, const std::string& name) {
  if (text == nullptr) return "";
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(*text, tokens, bad)) return "";
  for (const SqlToken& t : tokens) {
    if (t.kind != SqlToken::Word || UpperAscii(text->substr(t.begin, t.end - t.begin)) != name)
      continue;
    size_t line = 1, column = 1;
    for (size_t i = 0; i < t.begin; ++i) {
      if ((*text)[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>((*text)[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ":\n";
  }
  return "";
}

// The name a message quotes first: relation "DK_T" gives DK_T.
std::string FirstQuoted(const std::string& message) {
  const size_t open = message.find('"');
  const size_t close = open == std::string::npos ? open : message.find('"', open + 1);
  return close == std::string::npos ? std::string() : message.substr(open + 1, close - open - 1);
}

// Whether the statement reads NAME.NEXTVAL or NAME.CURRVAL of the missing relation: the sequence
// is missing, not a table.
bool ReadsSequence(const std::string* sql, const std::string& name) {
  if (sql == nullptr || name.empty()) return false;
  const std::string lower = LowerAscii(*sql), quoted = "'" + LowerAscii(name) + "'";
  return lower.find("nextval(" + quoted) != std::string::npos ||
         lower.find("currval(" + quoted) != std::string::npos;
}

// Errors of the statements that make, change and drop tables, views, indexes and sequences, and
// of the parser's checks of a statement's shape, as Oracle numbers them; code 0 for another.
Mapped SchemaError(const PGresult* res, const std::string& state, const std::string& message,
                   const std::string* sql, PGconn* conn) {
  auto has = [&](const char* words) { return message.find(words) != std::string::npos; };
  const std::string detail = Field(res, PG_DIAG_MESSAGE_DETAIL);
  if (state == "42704" && message.rfind("type \"", 0) == 0) return {902, "invalid datatype"};
  if (state == "42704" && message.rfind("index \"", 0) == 0)
    return {1418, "specified index does not exist"};
  if (state == "42704" && message.rfind("constraint \"", 0) == 0)
    return {2443, "Cannot drop constraint  - nonexistent constraint"};
  // An account that ALTER USER names and no role is (the name already in Oracle's form).
  if (state == "42704" && message.rfind("role \"", 0) == 0)
    return {1918, "user '" + FirstQuoted(message) + "' does not exist"};
  if (state == "42501" && has("permission denied to alter role"))
    return {kOraInsufficientPrivileges, "insufficient privileges"};
  if (state == "42601" && has("INSERT has more expressions than target columns"))
    return {913, "too many values"};
  if (state == "42601" && has("INSERT has more target columns than expressions"))
    return {947, "not enough values"};
  if (state == "42601" && (has("subquery must return only one column") ||
                           has("subquery has too many columns")))
    return {913, "too many values"};
  if (state == "42601" && has("subquery has too few columns")) return {947, "not enough values"};
  // p(a => 1, 2): PL/SQL's compiler refuses the call.
  if (state == "42601" && has("positional argument cannot follow named argument"))
    return {kOraPlsqlCompile,
            "PLS-00312: a positional parameter association may not follow a named association"};
  // p(1) that two overloads take alike: the compiler refuses the call, naming the subprogram
  // (a block's own subprograms go by names of the library's making, which are not told).
  if (state == "42725" && (message.rfind("procedure ", 0) == 0 || message.rfind("function ", 0) == 0) &&
      has(" is not unique")) {
    std::string name = message.substr(message.find(' ') + 1);
    name = name.substr(0, name.find('('));
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
    name = name.rfind("qoci_", 0) == 0 ? std::string("the subprogram") : "'" + UpperAscii(name) + "'";
    return {kOraPlsqlCompile, "PLS-00307: too many declarations of " + name + " match this call"};
  }
  if (state == "42601" && has("specifies more column names than columns"))
    return {1730, "invalid number of column names specified"};
  if (state == "42601" && has("zero-length delimited identifier"))
    return {1741, "illegal zero-length identifier"};
  if (state == "42701" && has(" specified more than once")) return {957, "duplicate column name"};
  if (state == "42701" && has(" already exists"))
    return {1430, "column being added already exists in table"};
  if (state == "42702" && message.rfind("ORDER BY \"", 0) == 0)
    return {960, "ambiguous column naming in select list"};
  if (state == "42P07") return {955, "name is already used by an existing object"};
  if (state == "42710" && message.rfind("constraint \"", 0) == 0)
    return {2264, "name already used by an existing constraint"};
  if (state == "42P16" && has("multiple primary keys"))
    return {2260, "table can have only one primary key"};
  // A key's column stays NOT NULL: Oracle's refusal of MODIFY … NULL.
  if (state == "42P16" && has("is in a primary key"))
    return {1451, "column to be modified to NULL cannot be modified to NULL"};
  if (state == "42830") return {2270, "no matching unique or primary key for this column-list"};
  if (state == "42P10" && has("for SELECT DISTINCT, ORDER BY expressions"))
    return {1791, "not a SELECTed expression"};
  if (state == "2BP01" && message.rfind("cannot drop table ", 0) == 0 &&
      detail.find("constraint ") != std::string::npos)
    return {2449, "unique/primary keys in table referenced by foreign keys"};
  if (state == "42883" && (message.rfind("could not find a procedure named ", 0) == 0 ||
                           message.rfind("could not find a function named ", 0) == 0))
    return {4043, "object " + UpperAscii(FirstQuoted(message)) + " does not exist"};
  if (state == "42809" && message.rfind("cannot create index on relation", 0) == 0)
    return {1702, "a view is not appropriate here"};
  if (state == "23514" && has("is violated by some row"))
    return {2293, "cannot validate " + ObjectName(res, false, conn) + " - check constraint violated"};
  // A NOT NULL column added to a table with rows: its NULLs are the rows' own.
  if (state == "23502" && has("contains null values") && HasWords(sql, "ADD") &&
      !HasWords(sql, "CONSTRAINT"))
    return {1758, "table must be empty to add mandatory (NOT NULL) column"};
  if (state == "23502" && has("contains null values"))
    return {2296, "cannot enable " + ObjectName(res, false, conn) + " - null values found"};
  if (state == "55000" && has("currval of sequence"))
    return {kOraSequenceNotYetDefined,
            "sequence " + FirstQuoted(message) + ".CURRVAL is not yet defined in this session"};
  if (state == "42P01" && message.rfind("sequence \"", 0) == 0)
    return {2289, "sequence does not exist"};
  if (state == "42P01" && ReadsSequence(sql, FirstQuoted(message)))
    return {2289, "sequence does not exist"};
  // Changes a view cannot pass to its table.
  if ((state == "0A000" || state == "55000") &&
      detail.find("View columns that are not columns of their base relation") != std::string::npos)
    return {1733, "virtual column not allowed here"};
  if (state == "55000" && (message.rfind("cannot insert into view", 0) == 0 ||
                           message.rfind("cannot update view", 0) == 0 ||
                           message.rfind("cannot delete from view", 0) == 0) &&
      (detail.find("DISTINCT") != std::string::npos || detail.find("GROUP BY") != std::string::npos ||
       detail.find("aggregate") != std::string::npos || detail.find("window") != std::string::npos ||
       detail.find("UNION") != std::string::npos || detail.find("LIMIT") != std::string::npos))
    return {1732, "data manipulation operation not legal on this view"};
  // A change of a join view, which the server passes to no table: Oracle's refusal where the
  // columns belong to two tables or to one that the join repeats; else not made here.
  if (state == "55000" && (message.rfind("cannot insert into view", 0) == 0 ||
                           message.rfind("cannot update view", 0) == 0) &&
      detail.find("do not select from a single table or view") != std::string::npos &&
      sql != nullptr && CatalogReadable(conn)) {
    std::string view = FirstQuoted(message);
    if (view == UpperAscii(view)) view = LowerAscii(view);
    std::string why;
    if (const int code = JoinViewChangeRefused(conn, *sql, view, why); code != 0)
      return {code, why};
  }
  if (state == "42804" && message.rfind("argument of WHERE must be type boolean", 0) == 0)
    return {920, "invalid relational operator"};
  if (state == "42804" && message.rfind("argument of HAVING must be type boolean", 0) == 0)
    return {920, "invalid relational operator"};
  if (state == "42804" && message.rfind("argument of JOIN/ON must be type boolean", 0) == 0)
    return {920, "invalid relational operator"};
  // A name a block calls or reads that nothing declares: the compiler's refusal of the block.
  // (A block that only calls a procedure runs as the CALL itself.)
  const std::string context = Field(res, PG_DIAG_CONTEXT);
  if (context.find("qoci_block_") != std::string::npos ||
      (context.empty() && sql != nullptr && LeadingWord(*sql) == "CALL")) {
    std::string name;
    if (state == "42883" && message.rfind("procedure ", 0) == 0 &&
        message.find(") does not exist") != std::string::npos) {
      name = message.substr(10, message.find('(') - 10);
      if (name.find('.') != std::string::npos || RoutineOwnerOf(conn, name) != RoutineOwner::kNobody)
        name.clear();
    } else if (state == "42703" && InPlsqlAssignment(res)) {
      name = FirstQuoted(message);
      if (name.find('.') != std::string::npos) name.clear();
    }
    if (!name.empty())
      return {kOraPlsqlCompile, "PLS-00201: identifier '" + UpperAscii(name) + "' must be declared"};
    // A routine there is, given arguments none of its forms takes: the compiler's refusal of
    // the call (a block's own subprograms go by names of the library's making, not told).
    if (state == "42883" &&
        (message.rfind("procedure ", 0) == 0 || message.rfind("function ", 0) == 0) &&
        message.find(") does not exist") != std::string::npos) {
      const size_t from = message.find(' ') + 1;
      std::string called = message.substr(from, message.find('(') - from);
      const size_t dot = called.rfind('.');
      const std::string plain = dot == std::string::npos ? called : called.substr(dot + 1);
      if (plain.rfind("qoci_block_sub_", 0) == 0 || plain.rfind("qoci_sub_", 0) == 0)
        called = "the subprogram";
      else if ((dot == std::string::npos || !LibraryOrServerSchema(called.substr(0, dot))) &&
               RoutineOwnerOf(conn, plain) == RoutineOwner::kCaller)
        called = "'" + UpperAscii(plain) + "'";
      else
        called.clear();
      if (!called.empty())
        return {kOraPlsqlCompile,
                "PLS-00306: wrong number or types of arguments in call to " + called};
    }
  }
  // The server knows no MODIFY of a column: refused as not made here, not as a bad statement.
  if (state == "42601" && UpperAscii(message) == "SYNTAX ERROR AT OR NEAR \"MODIFY\"" &&
      HasWords(sql, "ALTER", "TABLE"))
    return {kOraUnimplemented, "unimplemented feature: ALTER TABLE … MODIFY"};
  // A block's explicit cursors.
  if (state == "42P03" && message.rfind("cursor \"", 0) == 0)
    return {6511, "PL/SQL: cursor already open"};
  if (state == "34000") return {1001, "invalid cursor"};
  return {0, ""};
}

// A pattern the server cannot compile, an occurrence or position below one and a WIDTH_BUCKET of
// no buckets, with Oracle's numbers.
Mapped RegexpError(const std::string& state, const std::string& message) {
  if (state == "2201B") {
    if (message.find("parentheses () not balanced") != std::string::npos)
      return {12725, "unmatched parentheses in regular expression"};
    if (message.find("brackets [] not balanced") != std::string::npos)
      return {12726, "unmatched bracket in regular expression"};
    if (message.find("invalid backreference") != std::string::npos)
      return {12727, "invalid back reference in regular expression"};
  }
  const std::string parameter = "invalid value for parameter \"";
  if (state == "22023" && message.rfind(parameter, 0) == 0) {
    const size_t colon = message.find("\": ", parameter.size());
    if (colon != std::string::npos)
      return {kOraArgumentOutOfRange,
              "argument '" + message.substr(colon + 3) + "' is out of range"};
  }
  if (state == "2201G" && message.find("count must be greater than zero") != std::string::npos)
    return {30494, "The argument [4] of WIDTH_BUCKET function is NULL or invalid"};
  return {0, ""};
}

// SET (a, b) = (SELECT x, y, z …): how many more items the query selects than the list names
// (fewer below zero); 0 where the text tells neither.
int SetListExcess(const std::string& sql) {
  std::vector<SqlToken> all;
  size_t bad = 0;
  if (!TokenizeSql(sql, all, bad)) return 0;
  std::vector<std::string> t;
  for (const SqlToken& k : all)
    if (k.kind != SqlToken::Space && k.kind != SqlToken::Comment)
      t.push_back(UpperAscii(sql.substr(k.begin, k.end - k.begin)));
  // The items at the first level inside the parentheses opened at i, up to a word of stop.
  auto items = [&](size_t i, const char* stop) {
    int depth = 0, n = 1;
    for (size_t k = i; k < t.size(); ++k) {
      if (t[k] == "(") ++depth;
      if (t[k] == ")" && --depth == 0) return n;
      if (depth == 1 && t[k] == stop) return n;
      if (depth == 1 && t[k] == "*") return 0;
      if (depth == 1 && t[k] == ",") ++n;
    }
    return 0;
  };
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != "SET" || t[i + 1] != "(") continue;
    const int names = items(i + 1, "");
    int depth = 0;
    size_t k = i + 1;
    for (; k < t.size(); ++k) {
      if (t[k] == "(") ++depth;
      if (t[k] == ")" && --depth == 0) break;
    }
    if (k + 3 >= t.size() || t[k + 1] != "=" || t[k + 2] != "(" || t[k + 3] != "SELECT") return 0;
    const int selected = items(k + 2, "FROM");
    return names == 0 || selected == 0 ? 0 : selected - names;
  }
  return 0;
}

// Refusals of an author's statement that the server words as its own: values of two types
// compared or mixed, a condition without a comparison, a change the table's state or a view's
// check does not allow, a pseudocolumn of a hierarchy outside one. Code 0 for another.
Mapped AuthorStatementError(const PGresult* res, const std::string& state,
                            const std::string& message, const std::string* sql) {
  auto has = [&](const char* words) { return message.find(words) != std::string::npos; };
  if (state == "42804" && message.rfind("argument of ", 0) == 0 &&
      (has("argument of AND ") || has("argument of OR ") || has("argument of NOT ")) &&
      has("must be type boolean"))
    return {920, "invalid relational operator"};
  // "operator does not exist: timestamp without time zone > integer": a DATE compared with a
  // number, which Oracle does not convert; the left side's type is the one expected.
  if (state == "42883" && message.rfind("operator does not exist: ", 0) == 0) {
    static const char* const kComparisons[] = {" = ", " <> ", " < ", " > ", " <= ", " >= "};
    const std::string operands = message.substr(25);
    for (const char* op : kComparisons) {
      const size_t at = operands.find(op);
      if (at == std::string::npos) continue;
      const std::string left = OracleTypeName(operands.substr(0, at));
      const std::string right = OracleTypeName(operands.substr(at + std::strlen(op)));
      if ((left == "DATE" && right == "NUMBER") || (left == "NUMBER" && right == "DATE"))
        return {kOraInconsistentTypes, "inconsistent datatypes: expected " + left + " got " + right};
    }
  }
  // NVL of a DATE and a number, SUM or AVG of dates, a DATE where ADD_MONTHS takes its months.
  if (state == "42883" && message.find(") does not exist") != std::string::npos) {
    const std::string name = CalledFunction(message);
    const size_t open = message.find('(');
    const std::string args = open == std::string::npos ? "" : message.substr(open + 1);
    const size_t comma = args.find(", ");
    const std::string first = OracleTypeName(args.substr(0, comma == std::string::npos ? args.find(')') : comma));
    const std::string second =
        comma == std::string::npos ? "" : OracleTypeName(args.substr(comma + 2, args.find(')') - comma - 2));
    if ((name == "nvl" || name == "qoci.nvl") &&
        ((first == "DATE" && second == "NUMBER") || (first == "NUMBER" && second == "DATE")))
      return {kOraInconsistentTypes, "inconsistent datatypes: expected " + first + " got " + second};
    if ((name == "sum" || name == "avg") && first == "DATE")
      return {kOraInconsistentTypes, "inconsistent datatypes: expected NUMBER got DATE"};
    if (name == "add_months" && second == "DATE")
      return {kOraInconsistentTypes, "inconsistent datatypes: expected NUMBER got DATE"};
  }
  if (state == "0A000" && has("FOR UPDATE is not allowed with UNION/INTERSECT/EXCEPT"))
    return {1786, "FOR UPDATE of this query expression is not allowed"};
  if (state == "42P20" && message.rfind("window functions are not allowed in ", 0) == 0)
    return {30483, "window  functions are not allowed here"};
  if (state == "44000") return {1402, "view WITH CHECK OPTION where-clause violation"};
  if (state == "0A000" && has("cannot truncate a table referenced in a foreign key constraint"))
    return {2266, "unique/primary keys in table referenced by enabled foreign keys"};
  // UPDATE … SET (a, b) = (SELECT …) of another number of items.
  if (state == "42601" && has("number of columns does not match number of values") &&
      sql != nullptr) {
    const int more = SetListExcess(*sql);
    if (more > 0) return {913, "too many values"};
    if (more < 0) return {947, "not enough values"};
  }
  if (state == "42601" && message.rfind("multiple assignments to same column ", 0) == 0)
    return {957, "duplicate column name"};
  // LEVEL outside a hierarchical query.
  if (state == "42703" && UpperAscii(FirstQuoted(message)) == "LEVEL" && !HasWords(sql, "CONNECT"))
    return {1788, "CONNECT BY clause required in this query block"};
  // A name among the values of INSERT … VALUES, or a column in a default: no column is there.
  if (state == "42703" && message.find("\" of relation \"") == std::string::npos &&
      HasWords(sql, "INSERT") && HasWords(sql, "VALUES") && !HasWords(sql, "SELECT") &&
      Field(res, PG_DIAG_CONTEXT).empty())
    return {984, "column not allowed here"};
  if (state == "0A000" && has("cannot use column reference in DEFAULT expression"))
    return {984, "column not allowed here"};
  if (state == "42P10" && has("cannot use column reference in DEFAULT expression"))
    return {984, "column not allowed here"};
  // asin(2), acos(-3): the server's "input is out of range".
  if (state == "22003" && has("input is out of range")) return {1428, "argument is out of range"};
  // A value given to a virtual column or to an identity column GENERATED ALWAYS.
  if (state == "428C9") {
    const bool isVirtual =
        Field(res, PG_DIAG_MESSAGE_DETAIL).find("generated column") != std::string::npos;
    const bool isUpdate = has("can only be updated");
    if (isVirtual && isUpdate) return {54017, "UPDATE operation disallowed on virtual columns"};
    if (isVirtual) return {54013, "INSERT operation disallowed on virtual columns"};
    if (isUpdate) return {32796, "cannot update a generated always identity column"};
    return {32795, "cannot insert into a generated always identity column"};
  }
  // NEXTVAL past a sequence's bound that does not cycle.
  if (state == "2200H") {
    const std::string sequence = UpperAscii(FirstQuoted(message));
    return {8004, "sequence " + sequence + ".NEXTVAL " +
                      (has("minimum") ? "goes below MINVALUE" : "exceeds MAXVALUE") +
                      " and cannot be instantiated"};
  }
  return {0, ""};
}

Mapped MapState(const PGresult* res, const std::string& state, const std::string& message,
                bool isDelete, const std::string* sql, PGconn* conn) {
  // The server went away under the session (a restart, a lost link): the backend and its
  // transaction are gone, as Oracle tells a broken channel; the next call logs on anew.
  if (state.compare(0, 2, "08") == 0 || state == "57P01" || state == "57P02" ||
      state == "57P03" || (conn != nullptr && PQstatus(conn) == CONNECTION_BAD))
    return {kOraEndOfChannel, "end-of-file on communication channel"};
  if (const Mapped schema = SchemaError(res, state, message, sql, conn); schema.code != 0)
    return schema;
  // An object type's constructor, which is not made here: said so, not in the server's words.
  if (state == "42883" && ObjectTypeNamed(conn, CalledFunction(message)))
    return {kOraUnimplemented, "unimplemented feature: constructor of object type " +
                                   UpperAscii(CalledFunction(message))};
  if (const Mapped author = AuthorStatementError(res, state, message, sql); author.code != 0)
    return author;
  if (state == "22001" && InPlsqlInto(res))
    return {kOraValueError, "PL/SQL: numeric or value error: character string buffer too small"};
  if (state == "22P02" && IsNumberConversion(message) && InPlsqlInto(res))
    return {kOraValueError, "PL/SQL: numeric or value error: character to number conversion error"};
  // "CASE types numeric and text cannot be matched": results of two types, as Oracle refuses
  if (state == "42804" && (message.rfind("CASE types ", 0) == 0 ||
                           message.rfind("COALESCE types ", 0) == 0)) {
    const size_t from = message.find(" types ") + 7, andAt = message.find(" and ", from);
    const size_t cannot = message.find(" cannot be matched", andAt);
    if (andAt != std::string::npos && cannot != std::string::npos) {
      std::string first = OracleTypeName(message.substr(from, andAt - from));
      std::string then = OracleTypeName(message.substr(andAt + 5, cannot - andAt - 5));
      // the server weighs a CASE's ELSE (NVL2's second result) first, Oracle its first THEN
      if (message[1] == 'A' && (HasWords(sql, "ELSE") || HasWords(sql, "NVL2")))
        std::swap(first, then);
      return {kOraInconsistentTypes, "inconsistent datatypes: expected " + first + " got " + then};
    }
  }
  if (state == "22P02" && IsNumberConversion(message) && SetOperatorLiteral(sql, message))
    return {kOraResultColumnType, "expression must have same datatype as corresponding expression"};
  if (InPlsqlAssignment(res)) {
    const std::string prefix = "PL/SQL: numeric or value error: ";
    if (state == "22001") return {kOraValueError, prefix + "character string buffer too small"};
    if (state == "22003" && message.find("numeric field overflow") != std::string::npos)
      return {kOraValueError, prefix + "number precision too large"};
    if ((state == "22P02" && IsNumberConversion(message)) || state == "O1722")
      return {kOraValueError, prefix + "character to number conversion error"};
  }
  // NULL given to a variable declared NOT NULL
  if (state == "22004") return {kOraValueError, "PL/SQL: numeric or value error"};
  if (state == "23505")
    return {kOraUniqueViolated, "unique constraint " + ObjectName(res, false, conn) + " violated"};
  if (state == "23502")
    return UpdatesRows(res, sql)
               ? Mapped{kOraCannotUpdateToNull,
                        "cannot update " + ObjectName(res, true, conn) + " to NULL"}
               : Mapped{kOraCannotInsertNull, "cannot insert NULL into " + ObjectName(res, true, conn)};
  if (state == "23514")
    return {kOraCheckViolated, "check constraint " + ObjectName(res, false, conn) + " violated"};
  if (state == "23503") {
    // The detail tells which side the statement touched: a deleted or updated parent key
    // that rows still reference, or a child row whose parent is missing.
    const bool child = isDelete || Field(res, PG_DIAG_MESSAGE_DETAIL).find("still referenced") !=
                                       std::string::npos;
    if (child)
      return {kOraChildRecordFound,
              "integrity constraint " + ObjectName(res, false, conn) + " violated - child record found"};
    return {kOraParentKeyMissing,
            "integrity constraint " + ObjectName(res, false, conn) + " violated - parent key not found"};
  }
  if (state == "42P01") return {kOraTableMissing, "table or view does not exist: " + message};
  if (state == "42703") return {kOraInvalidIdentifier, IdentifierNamed(message) + ": invalid identifier"};
  // A routine called through a package that is not there (dropped, or never made); a definition
  // naming a missing schema is the account's error, not this one.
  if (state == "3F000" && message.rfind("schema \"", 0) == 0 && sql != nullptr) {
    const size_t from = sql->find_first_not_of(" \t\r\n(");
    const std::string head = UpperAscii(sql->substr(from == std::string::npos ? 0 : from, 6));
    if (head != "CREATE" && head.rfind("ALTER", 0) != 0 && head.rfind("DROP", 0) != 0 &&
        head.rfind("GRANT", 0) != 0 && head != "REVOKE" && head.rfind("COMMEN", 0) != 0)
      return {kOraInvalidIdentifier, "\"" + FirstQuoted(message) + "\": invalid identifier"};
  }
  if (state == "22012") return {kOraDivisorZero, "divisor is equal to zero"};
  if (state == "2201E" || state == "2201F") return {kOraArgumentOutOfRange, "argument is out of range"};
  if (const Mapped regex = RegexpError(state, message); regex.code != 0) return regex;
  if (state == "21000" && message.find("more than one row") != std::string::npos)
    return {kOraSubqueryRows, "single-row subquery returns more than one row"};
  if (state == "21000" &&
      message.find("MERGE command cannot affect row a second time") != std::string::npos)
    return {30926, "unable to get a stable set of rows in the source tables"};
  if (state == "42P19")
    return {32486, "unsupported operation in recursive branch of recursive WITH clause"};
  // An expression in the ORDER BY of UNION, INTERSECT or MINUS.
  if (state == "0A000" && message.find("UNION/INTERSECT/EXCEPT ORDER BY") != std::string::npos)
    return {kOraOrderByPosition, "ORDER BY item must be the number of a SELECT-list expression"};
  // ROLLBACK TO a savepoint that a later COMMIT, ROLLBACK or an earlier ROLLBACK TO erased.
  if (state == "3B001") {
    const size_t open = message.find('"'), close = message.rfind('"');
    const std::string name =
        open != close ? UpperAscii(message.substr(open + 1, close - open - 1)) : std::string();
    return {1086, "savepoint '" + name + "' never established in this session or is invalid"};
  }
  // A date CAST to a number, a LOB compared with bytes: types Oracle does not convert.
  if (state == "42846" && message.rfind("cannot cast type timestamp", 0) == 0 &&
      message.find(" to numeric") != std::string::npos)
    return {kOraInconsistentTypes, "inconsistent datatypes: expected NUMBER got DATE"};
  if (state == "42883" &&
      (message.rfind("operator does not exist: blob ", 0) == 0 ||
       message.rfind("operator does not exist: qoci.blob ", 0) == 0) &&
      message.find("bytea") != std::string::npos)
    return {kOraInconsistentTypes, "inconsistent datatypes: expected - got BLOB"};
  if (state == "22003" && message.rfind("percentile value ", 0) == 0)
    return {30493, "The percentile value should be a number between 0 and 1."};
  if (state == "22003")
    return message.find("numeric field overflow") != std::string::npos
               ? Mapped{kOraPrecisionExceeded,
                        "value larger than specified precision allowed for this column"}
               : Mapped{kOraNumericOverflow, "numeric overflow"};
  if (state == "22008") return {kOraDayNotInMonth, "date not valid for month specified"};
  if (state == "42803" && message.rfind("aggregate functions are not allowed in ", 0) == 0)
    return {934, "group function is not allowed here"};
  if (state == "42803" && message.find("GROUP BY") != std::string::npos)
    return HasGroupBy(sql) ? Mapped{kOraNotGroupByExpression, "not a GROUP BY expression"}
                           : Mapped{kOraNotSingleGroup, "not a single-group group function"};
  if (state == "42702") return {kOraAmbiguousColumn, "column ambiguously defined"};
  if (state == "42883" &&
      message.find("timestamp without time zone + timestamp without time zone") !=
          std::string::npos)
    return {kOraDatePlusDate, "date + date not allowed"};
  // A date multiplied or divided: Oracle's type mismatch.
  if (state == "42883" && message.find("timestamp") != std::string::npos &&
      (message.find(" * ") != std::string::npos || message.find(" / ") != std::string::npos) &&
      message.rfind("operator does not exist: ", 0) == 0)
    return {kOraInconsistentTypes, "inconsistent datatypes: expected NUMBER got DATE"};
  // A date given to a function of numbers.
  if (state == "42883" && NumberFunctionOfDate(message))
    return {kOraInconsistentTypes, "inconsistent datatypes: expected NUMBER got DATE"};
  // An inverse distribution function is an aggregate only with its ordering.
  if (state == "42883" && (CalledFunction(message) == "percentile_cont" ||
                           CalledFunction(message) == "percentile_disc"))
    return {2000, "missing WITHIN keyword"};
  if (state == "42809" && message.find("requires an OVER clause") != std::string::npos)
    return {30484, "missing OVER clause for this function"};
  if (state == "22025" && message.find("invalid escape string") != std::string::npos)
    return {1425, "escape character must be character string of length 1"};
  if (state == "22025" && message.find("must not end with escape character") != std::string::npos)
    return {1424, "missing or illegal character following the escape character"};
  if (state == "42883" && DateFunctionOfNumber(message))
    return {kOraInconsistentTypes, "inconsistent datatypes: expected DATE got NUMBER"};
  // A function of a name nothing has is Oracle's unknown identifier; a routine of the caller's
  // own given other arguments is refused by name as PL/SQL refuses the call; the server's and
  // this library's keep the server's words. Only in the caller's own statement: Oracle checks
  // a routine's body apart. (The server folds unquoted names to lower case: a name with a
  // capital letter was quoted and keeps its case.)
  if (state == "42883" && Field(res, PG_DIAG_CONTEXT).empty()) {
    std::string name = CalledFunction(message);
    const RoutineOwner owner = RoutineOwnerOf(conn, name);
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
    if (std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      name = UpperAscii(name);
    if (owner == RoutineOwner::kNobody)
      return {kOraInvalidIdentifier, "\"" + name + "\": invalid identifier"};
    if (owner == RoutineOwner::kCaller)
      return {kOraPlsqlCallArguments,
              "PLS-306: wrong number or types of arguments in call to '" + name + "'"};
  }
  if (state == "42P10" && message.find("ORDER BY position") != std::string::npos)
    return {kOraOrderByPosition,
            "ORDER BY item must be the number of a SELECT-list expression"};
  if (state == "42P10" && message.find("SELECT DISTINCT") != std::string::npos)
    return {1791, "not a SELECTed expression"};
  if (state == "42601" && message.find("must have the same number of columns") != std::string::npos)
    return {kOraResultColumnCount, "query block has incorrect number of result columns"};
  if (state == "42804" && (message.find("UNION types") != std::string::npos ||
                           message.find("INTERSECT types") != std::string::npos ||
                           message.find("EXCEPT types") != std::string::npos))
    return {kOraResultColumnType, "expression must have same datatype as corresponding expression"};
  if (state == "42601") {
    const std::string cause = SyntaxErrorCause(sql, message);
    if (cause == "907") return {907, "missing right parenthesis"};
    if (cause == "923") return {923, "FROM keyword not found where expected"};
    if (cause == "933") return {933, "SQL command not properly ended"};
  }
  if (state == "42601" && MissingExpression(message))
    return {kOraMissingExpression, "missing expression"};
  if (state == "42601") return {kOraInvalidSql, "invalid SQL statement: " + message};
  if (state == "22001") {
    // "value too long for type character varying(10)": the size is the column's maximum
    const size_t open = message.rfind('(');
    const std::string maximum =
        open == std::string::npos ? "" : message.substr(open + 1, message.find(')', open) - open - 1);
    return {kOraValueTooLarge, "value too large for column" +
                                   (maximum.empty() ? "" : " (maximum: " + maximum + ")")};
  }
  if (state == "P0002") return {kOraNoDataFound, "no data found"};
  if (state == "20000") return {6592, "CASE not found while executing CASE statement"};
  if (state == "P0003")
    return {kOraTooManyRows, "exact fetch returns more than requested number of rows"};
  if (state == "22007" && (message.find("for \"MON") != std::string::npos ||
                           message.find("for \"Mon") != std::string::npos ||
                           message.find("for \"mon") != std::string::npos ||
                           message.find("for \"MM\"") != std::string::npos))
    return {kOraNotValidMonth, "not a valid month"};
  if (state == "22007" && message.find("invalid value") != std::string::npos)
    return {kOraLiteralMismatch, "literal does not match format string"};
  // A text that does not read as a number is Oracle's invalid number; the same state for other
  // types (a bad date or boolean text) keeps the general number.
  if (state == "22P02" && IsNumberConversion(message))
    return {kOraInvalidNumber, "invalid number: " + message};
  // Text where a LOB's number belongs: a LOB compared with text, which Oracle refuses too.
  if (state == "22P02" && message.find("for type oid") != std::string::npos)
    return {kOraInconsistentTypes, "inconsistent datatypes: expected - got CLOB"};
  if (state == "55P03") return {kOraNoWait, "resource busy and acquire with NOWAIT specified"};
  if (state == "57014" && conn != nullptr && TakeRefusedAsk(conn))
    return {kOraInsufficientPrivileges,
            "insufficient privileges: a call of a routine of its own transaction was asked for "
            "without its entry's seal and refused"};
  if (state == "57014") return {kOraCancelled, "user requested cancel of current operation"};
  if (state == "55000" && message.find("currval") != std::string::npos)
    return {kOraSequenceNotYetDefined,
            "sequence CURRVAL is not yet defined in this session: " + message};
  if (state == "P0001" &&
      message.rfind("error number argument to raise_application_error of ", 0) == 0)
    return {21000, message};
  // raise_application_error: "ORnnn" is ORA-20nnn with the caller's own text.
  if (state.size() == 5 && state.compare(0, 2, "OR") == 0 &&
      state.find_first_not_of("0123456789", 2) == std::string::npos)
    return {kOraServerError + std::atoi(state.c_str() + 2), message};
  // The compatibility schema's routines raise Oracle's own errors as "O" and four digits.
  if (state.size() == 5 && state[0] == 'O' &&
      state.find_first_not_of("0123456789", 1) == std::string::npos)
    return {std::atoi(state.c_str() + 1), message};
  // A block's own exception that no handler caught.
  if (state.size() == 5 && state[0] == 'U' &&
      state.find_first_not_of("0123456789", 1) == std::string::npos)
    return {kOraUnhandledUserException, "PL/SQL: unhandled user-defined exception"};
  // … and those of five digits from 10000 as "Q" and the last four.
  if (state.size() == 5 && state[0] == 'Q' &&
      state.find_first_not_of("0123456789", 1) == std::string::npos)
    return {10000 + std::atoi(state.c_str() + 1), message};
  // … and those from 21000 to 29999 as "W" and the number less 20000.
  if (state.size() == 5 && state[0] == 'W' &&
      state.find_first_not_of("0123456789", 1) == std::string::npos)
    return {20000 + std::atoi(state.c_str() + 1), message};
  // … and those from 40000 as "F" and the last four.
  if (state.size() == 5 && state[0] == 'F' &&
      state.find_first_not_of("0123456789", 1) == std::string::npos)
    return {40000 + std::atoi(state.c_str() + 1), message};
  // … and those from 30000 as "T" and the last four.
  if (state.size() == 5 && state[0] == 'T' &&
      state.find_first_not_of("0123456789", 1) == std::string::npos)
    return {30000 + std::atoi(state.c_str() + 1), message};
  // EXTRACT of a time field from a DATE literal (the server's date has no time of day).
  if (state == "0A000" && message.find("not supported for type date") != std::string::npos)
    return {30076, "invalid extract field for extract source"};
  if (state == "40001") return {kOraSerializeFailed, "can't serialize access for this transaction"};
  if (state == "40P01") return {kOraDeadlock, "deadlock detected while waiting for resource"};
  if (state == "25006")
    return {kOraReadOnlyTransaction,
            "may not perform insert/delete/update operation inside a READ ONLY transaction"};
  if (state == "42501") return {kOraInsufficientPrivileges, "insufficient privileges: " + message};
  if (state == "28P01" || state == "28000")
    return {kOraLogonDenied, "invalid username/password; logon denied"};
  // Every other server error keeps the server's own text under one number.
  return {kOraServerError, message + " (SQLSTATE " + state + ")"};
}

// A stored routine as Oracle's stack names it, OWNER.NAME: the routines of the shared schema
// are the session user's, as its tables are; a package (a schema of its own here) is the unit
// its routines run in, under the same owner.
std::string RoutineOwned(const std::string& name, PGconn* conn) {
  const char* user = conn != nullptr ? PQuser(conn) : nullptr;
  const size_t dot = name.find('.');
  const std::string schema = dot == std::string::npos ? "" : name.substr(0, dot);
  const std::string routine = dot == std::string::npos ? name : name.substr(dot + 1);
  if (user == nullptr) return UpperAscii(name);
  // A stored unit's own subprogram, a routine of the session named "qoci_sub_<text>_<n>_<unit>":
  // its frames are the unit's.
  if (routine.rfind("qoci_sub_", 0) == 0) {
    const size_t text = routine.find('_', 9);
    const size_t n = text == std::string::npos ? text : routine.find('_', text + 1);
    if (n != std::string::npos && n + 1 < routine.size())
      return UpperAscii(std::string(user) + "." + routine.substr(n + 1));
  }
  if (schema.empty() || schema == "public" || schema == user)
    return UpperAscii(std::string(user) + "." + routine);
  return UpperAscii(std::string(user) + "." + schema);
}

}  // namespace

namespace {

// One set for the process: every caller reads the same NLS_LANG, and the sets ask the
// environment for it once they have created one.
std::atomic<ub2> gClientCharset{kCharsetCp1251};

}  // namespace

void ChooseClientCharset() {
  gClientCharset = quarnel::OracleCharsetFromNlsLang(std::getenv("NLS_LANG"));
}
ub2 ClientCharset() { return gClientCharset.load(); }
bool ClientIsUtf8() { return gClientCharset.load() != kCharsetCp1251; }

int ClientMaxBytesPerChar() { return ClientIsUtf8() ? 4 : 1; }

std::string FromClient(const char* text, size_t len) {
  return ClientIsUtf8() ? std::string(text, len) : Cp1251ToUtf8(text, len);
}

std::string ToClient(std::string_view utf8, bool* lost) {
  if (!ClientIsUtf8()) return Utf8ToCp1251(utf8, lost);
  if (lost != nullptr) *lost = false;
  return std::string(utf8);
}

std::string Cp1251ToUtf8(const char* text1251, size_t len) {
  std::string out;
  out.reserve(len);
  const auto& high = quarnel::CodePageHighHalf(quarnel::TCodePage::Cp1251);
  for (size_t i = 0; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text1251[i]);
    AppendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(high[b - 0x80]));
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view utf8, bool* lost) {
  std::string out;
  out.reserve(utf8.size());
  bool anyLost = false;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t ch = b;
    size_t n = 1;
    if (b >= 0xF0 && i + 3 < utf8.size()) {
      ch = ((b & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
           (utf8[i + 3] & 0x3F);
      n = 4;
    } else if (b >= 0xE0 && i + 2 < utf8.size()) {
      ch = ((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < utf8.size()) {
      ch = ((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      n = 2;
    } else if (b >= 0x80) {
      ch = 0xFFFD;  // a stray byte never passes through as if it were a character
    }
    i += n;
    const int byte = ByteOf(ch);
    if (byte < 0) {
      out += '?';
      anyLost = true;
    } else {
      out += static_cast<char>(byte);
    }
  }
  if (lost != nullptr) *lost = anyLost;
  return out;
}

namespace {

std::mutex gLibraryRoutinesLock;
std::set<std::string> gLibraryRoutines;  // "name(type,type)" as the server's context names them

bool LibraryRoutine(const std::string& signature) {
  std::lock_guard guard(gLibraryRoutinesLock);
  return gLibraryRoutines.count(signature) != 0;
}

}  // namespace

void NoteLibraryRoutines(PGconn* conn) {
  std::lock_guard guard(gLibraryRoutinesLock);
  if (!gLibraryRoutines.empty()) return;
  PGresult* r = PQexec(conn, "SELECT signature FROM qoci.library_routines");
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < PQntuples(r); ++i) gLibraryRoutines.insert(PQgetvalue(r, i, 0));
  PQclear(r);
}

sword FailResult(ErrorHandle* err, const PGresult* res, bool isDelete, const std::string* sql,
                 PGconn* conn, const std::string* callerText) {
  if (err == nullptr) return OCI_ERROR;
  err->records.Clear();
  std::string state = Field(res, PG_DIAG_SQLSTATE);
  std::string message = Field(res, PG_DIAG_MESSAGE_PRIMARY);
  if (res == nullptr) message = "connection lost";
  if (state.empty()) state = "08006";
  // Texts that routines raise are the caller's own words and stay as written.
  if (state != "P0001" && state.compare(0, 2, "OR") != 0) message = OracleNames(message);
  Mapped m = MapState(res, state, message, isDelete, sql, conn);
  // The caller's own CALL statement is SQL's call of the routine, which Oracle refuses as it
  // refuses a routine's wrong arguments in a query, not as a block's compile error (a block
  // that only calls a routine runs as the same CALL).
  const std::string pls306 = "PLS-00306: ";
  if (m.code == kOraPlsqlCompile && m.text.rfind(pls306, 0) == 0 && callerText != nullptr &&
      LeadingWord(*callerText) == "CALL")
    m = {kOraPlsqlCallArguments, "PLS-306: " + m.text.substr(pls306.size())};
  if (m.code == kOraPlsqlCompile && m.text.rfind("PLS-00201: identifier '", 0) == 0)
    m.text = WhereInBlock(callerText, m.text.substr(23, m.text.find('\'', 23) - 23)) + m.text;
  // The first record carries the whole stack in one text, as Oracle gives it: the error, the
  // frames it passed, innermost first, then the errors RAISE_APPLICATION_ERROR kept below it.
  // Each frame follows as a record of its own, for the pages of the error window.
  std::string stack = OraMessage(m.code, m.text);
  std::vector<std::string> frames;
  const std::string hint = Field(res, PG_DIAG_MESSAGE_HINT);
  const std::string frameMark = std::string(kFramesMark) + "\n";
  std::istringstream context(hint.rfind(frameMark, 0) == 0 ? hint.substr(frameMark.size())
                                                            : Field(res, PG_DIAG_CONTEXT));
  std::string line;
  while (std::getline(context, line)) {
    const std::string fn = "function ";
    const size_t at = line.find(fn);
    const size_t lineNo = line.find(" line ");
    if (line.rfind("PL/pgSQL", 0) != 0 || at == std::string::npos || lineNo == std::string::npos)
      continue;
    std::string name = line.substr(at + fn.size());
    name = name.substr(0, std::min(name.find('('), name.find(' ')));
    std::string number = line.substr(lineNo + 6);
    number = number.substr(0, number.find(' '));
    // The library's own routines are no frame of the caller's; a block is "line N" of itself.
    if (name.rfind("qoci.", 0) == 0 || name == "raise_application_error" ||
        LibraryRoutine(line.substr(at + fn.size(), lineNo - at - fn.size())))
      continue;
    // A block the compiler refused never ran: its error has no frames.
    if (m.code == kOraPlsqlCompile) break;
    const bool block =
        name.find("qoci_block_") != std::string::npos || name == "inline_code_block";
    frames.push_back(OraMessage(kOraPlsqlContext, block ? "at line " + number
                                                        : "at \"" + RoutineOwned(name, conn) +
                                                              "\", line " + number));
    stack += "\n" + frames.back();
  }
  const std::string detail = Field(res, PG_DIAG_MESSAGE_DETAIL);
  if (detail.rfind(kKeptErrors, 0) == 0) stack += "\n" + detail.substr(std::strlen(kKeptErrors));
  err->records.Add(m.code, ToClient(stack));
  for (const std::string& frame : frames) err->records.Add(kOraPlsqlContext, ToClient(frame));
  return OCI_ERROR;
}

sword ExecSimple(ErrorHandle* err, PGconn* conn, const char* sql) {
  PGresult* res = PQexec(conn, sql);
  const ExecStatusType st = PQresultStatus(res);
  const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
  // (a cancel is told by its backend: one that ended an ask refused reads as that refusal)
  const char* state = ok ? nullptr : PQresultErrorField(res, PG_DIAG_SQLSTATE);
  const bool cancelled = state != nullptr && std::strcmp(state, "57014") == 0;
  sword rc = ok ? OCI_SUCCESS : FailResult(err, res, false, nullptr, cancelled ? conn : nullptr);
  PQclear(res);
  return rc;
}

}  // namespace qoci
