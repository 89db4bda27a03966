// A name qualified by the session user's own name, where the user keeps its objects in the
// shared schema (see own_names.h).
#include "platform/oci/translate/own_names.h"

#include <utility>
#include <vector>

#include "platform/oci/translate/sql_text.h"

namespace qoci {

std::string OwnNamesUnqualified(const std::string& text, const std::string& user,
                                bool ofTwoParts) {
  std::vector<SqlToken> t;
  size_t bad = 0;
  if (user.empty() || !TokenizeSql(text, t, bad)) return {};
  const std::string oracleUser = UpperAscii(user);
  std::vector<size_t> sig;
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k].kind != SqlToken::Space && t[k].kind != SqlToken::Comment) sig.push_back(k);
  auto word = [&](size_t k) { return text.substr(t[k].begin, t[k].end - t[k].begin); };
  auto dot = [&](size_t s) {
    return s < sig.size() && t[sig[s]].kind == SqlToken::Symbol && word(sig[s]) == ".";
  };
  std::vector<size_t> owners;  // places in sig
  for (size_t s = 0; s < sig.size(); ++s) {
    const SqlToken& tk = t[sig[s]];
    const bool named = (tk.kind == SqlToken::Word && UpperAscii(word(sig[s])) == oracleUser) ||
                       (tk.kind == SqlToken::QuotedName && word(sig[s]) == "\"" + oracleUser + "\"");
    if (!named) continue;
    // The user's name alone (a table's alias, a column) would make the qualifier another's.
    if (!dot(s + 1)) return {};
    if ((s > 0 && dot(s - 1)) || s + 2 >= sig.size() ||
        (t[sig[s + 2]].kind != SqlToken::Word && t[sig[s + 2]].kind != SqlToken::QuotedName) ||
        (!ofTwoParts && !dot(s + 3)))
      continue;
    owners.push_back(s);
  }
  if (owners.empty()) return {};
  std::string out = text;
  for (size_t s : owners)
    for (size_t k = sig[s]; k <= sig[s + 1]; ++k)
      out.replace(t[k].begin, t[k].end - t[k].begin, t[k].end - t[k].begin, ' ');
  return out;
}

namespace {

// Whether the user keeps its objects in the shared schema (has no schema of its own name):
// 1 or 0, -1 where the session cannot answer now (a failed transaction).
int OwnSchemaShared(PGconn* pg, const std::string& user) {
  const char* values[] = {user.c_str()};
  PGresult* r = PQexecParams(
      pg, "SELECT NOT EXISTS (SELECT FROM pg_catalog.pg_namespace WHERE nspname = $1)", 1,
      nullptr, values, nullptr, nullptr, 0);
  const int shared = PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1 ? -1
                     : PQgetvalue(r, 0, 0)[0] == 't'                          ? 1
                                                                              : 0;
  PQclear(r);
  return shared;
}

}  // namespace

bool ConvertOwnNames(PGconn* pg, std::string& callerText, RewrittenSql& rw,
                     SqlRewriteError& error) {
  if (rw.ownNamesChecked) return false;
  rw.ownNamesChecked = true;
  const char* user = PQuser(pg);
  const std::string named = user != nullptr ? user : "";
  std::string text = OwnNamesUnqualified(callerText, named, true);
  if (text.empty()) return false;
  // A package is a schema here: SCOTT.PKG.F goes as PKG.F whatever schemas the user has.
  if (const std::string ofPackages = OwnNamesUnqualified(callerText, named, false);
      ofPackages != text) {
    const int shared = OwnSchemaShared(pg, named);
    if (shared < 0) {
      rw.ownNamesChecked = false;  // weighed again when the session can answer
      return false;
    }
    if (shared == 0) text = ofPackages;
  }
  if (text.empty()) return false;
  RewrittenSql converted;
  if (!RewriteSql(text, converted, error)) return false;
  converted.ownNamesChecked = true;
  // An item is named by the text as the caller wrote it, qualifier and all.
  converted.selectNames = rw.selectNames;
  callerText = text;
  rw = std::move(converted);
  return true;
}

}  // namespace qoci
