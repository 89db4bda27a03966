// Definitions of objects: CREATE and ALTER TABLE (columns, LOBs, ADD lists, MODIFY), global
// temporary tables, sequences, synonyms, directories, views' DATE columns and object types.
#include "platform/oci/translate/rewriter.h"

namespace qoci::rewrite {

// ALTER TABLE name MODIFY column … or MODIFY (column …, …): the server knows no MODIFY, and
// Oracle first weighs each change against the rows, so the columns' changes are noted for
// the run, which checks them and writes the server's ALTER COLUMN clauses. False for another
// clause, or a MODIFY of a shape not read here (the server then refuses it by name).
bool Rewriter::ModifyColumns(size_t first) {
  const size_t n = t_.size();
  auto name = [&](size_t i) {
    return i < n && (t_[i].kind == SqlToken::Word || t_[i].kind == SqlToken::QuotedName);
  };
  size_t j = Next(Next(first + 1, n) + 1, n);
  if (!name(j)) return false;
  for (;;) {
    const size_t dot = Next(j + 1, n);
    if (!Is(dot, SqlToken::Symbol, ".")) {
      j = dot;
      break;
    }
    j = Next(dot + 1, n);
    if (!name(j)) return false;
  }
  if (WordAt(j) != "MODIFY") return false;
  size_t begin = Next(j + 1, n), end = n;
  if (Is(begin, SqlToken::Symbol, "(")) {
    end = Close(begin, n);
    if (end >= n || Next(end + 1, n) < n) return false;
    ++begin;
  }
  std::vector<RewrittenSql::ColumnChange> changes;
  size_t start = begin;
  for (size_t k = begin; k <= end; ++k) {
    if (k < end && Is(k, SqlToken::Symbol, "(")) {
      k = Close(k, end);
      continue;
    }
    if (k < end && !Is(k, SqlToken::Symbol, ",")) continue;
    RewrittenSql::ColumnChange change;
    if (!ColumnChangeOf(start, k, change)) return false;
    changes.push_back(std::move(change));
    start = k + 1;
  }
  out_.modifiedTable = TableName();
  for (const RewrittenSql::ColumnChange& c : changes)
    if (c.hasDefault)
      out_.afterwards += std::string(out_.afterwards.empty() ? "SELECT " : ", ") +
                         "qoci.keep_written(" + SqlLiteral(out_.modifiedTable) +
                         "::regclass, 'D', " + SqlLiteral(c.column) + ", " +
                         SqlLiteral(c.defaultWritten) + ")";
  out_.columnChanges = std::move(changes);
  out_.sql = ColumnChangesSql(out_, {});
  return true;
}

// column [type] [DEFAULT expression] [[CONSTRAINT name] [NOT] NULL [ENABLE]] in [a, b).
bool Rewriter::ColumnChangeOf(size_t a, size_t b, RewrittenSql::ColumnChange& change) {
  const size_t column = Next(a, b);
  if (column >= b || (t_[column].kind != SqlToken::Word && t_[column].kind != SqlToken::QuotedName))
    return false;
  static const std::set<std::string> kNotColumns = {
      "CONSTRAINT", "PRIMARY", "UNIQUE", "PARTITION", "SUBPARTITION", "LOB",
      "NESTED",     "VARRAY",  "DEFAULT", "NULL",     "NOT"};
  if (kNotColumns.count(WordAt(column)) != 0) return false;
  if (t_[column].kind == SqlToken::QuotedName) {
    const std::string s = Text(column);
    change.column = PgName(s.substr(1, s.size() - 2));
  } else {
    change.column = LowerAscii(Text(column));
  }
  auto ends = [&](size_t i) {
    static const std::set<std::string> kEnds = {"DEFAULT", "NULL",   "NOT",      "CONSTRAINT",
                                                "ENABLE",  "CHECK",  "UNIQUE",   "PRIMARY",
                                                "REFERENCES", "VISIBLE", "INVISIBLE"};
    return kEnds.count(WordAt(i)) != 0;
  };
  size_t k = Next(column + 1, b);
  size_t stop = k;
  while (stop < b && !ends(stop))
    stop = Next((Is(stop, SqlToken::Symbol, "(") ? Close(stop, b) : stop) + 1, b);
  if (stop > k) change.type = Translated(k, stop);
  k = stop;
  if (WordAt(k) == "DEFAULT") {
    const size_t from = Next(k + 1, b);
    size_t to = from, last = from;
    while (to < b && (to == from || (WordAt(to) != "NULL" && WordAt(to) != "NOT" &&
                                     WordAt(to) != "CONSTRAINT"))) {
      last = Is(to, SqlToken::Symbol, "(") ? Close(to, b) : to;
      to = Next(last + 1, b);
    }
    if (from >= b) return false;
    change.hasDefault = true;
    change.defaultSql = Translated(from, to);
    change.defaultWritten = text_.substr(t_[from].begin, t_[last].end - t_[from].begin);
    k = to;
  }
  if (WordAt(k) == "CONSTRAINT") {
    k = Next(k + 1, b);
    if (k < b) change.constraint = OracleWord(k);
    k = Next(k + 1, b);
  }
  if (WordAt(k) == "NOT" && WordAt(Next(k + 1, b)) == "NULL") {
    change.nullable = 'N';
    k = Next(Next(k + 1, b) + 1, b);
  } else if (WordAt(k) == "NULL") {
    change.nullable = 'Y';
    k = Next(k + 1, b);
  }
  if (WordAt(k) == "ENABLE") k = Next(k + 1, b);
  return k >= b && (!change.type.empty() || change.hasDefault || change.nullable != 0);
}

// CREATE TABLE name AS query: its rows get a ROWID too, once the server has made them.
void Rewriter::TableAsQuery(size_t create) {
  std::string name;
  size_t j = Next(Next(create + 1, t_.size()) + 1, t_.size());
  while (j < t_.size() && (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName) &&
         WordAt(j) != "AS") {
    name += t_[j].kind == SqlToken::QuotedName ? QuotedAsPg(j) : Text(j);
    j = Next(j + 1, t_.size());
    if (!Is(j, SqlToken::Symbol, ".")) break;
    name += ".";
    j = Next(j + 1, t_.size());
  }
  if (name.empty() || WordAt(j) != "AS") return;
  out_.rowidTable = name;
  out_.rowidFill = true;
}

// ALTER TABLE t ADD (a …, b …, CONSTRAINT …): one ADD clause per element, as the server
// wants it; the ADD before the list is already written.
void Rewriter::AddList(size_t open, size_t close) {
  size_t start = open + 1;
  bool first = true;
  for (size_t j = open + 1; j <= close; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) {
      j = Close(j, close);
      continue;
    }
    if (j < close && !Is(j, SqlToken::Symbol, ",")) continue;
    const size_t head = Next(start, j);
    const std::string w = head < j ? WordAt(head) : "";
    const bool constraint =
        w == "CONSTRAINT" || w == "PRIMARY" || w == "UNIQUE" || w == "CHECK" || w == "FOREIGN";
    Emit(std::string(first ? " " : ", ADD ") + (constraint ? "" : "COLUMN "), t_[start].begin);
    Range(head, j, 1);
    first = false;
    start = j + 1;
  }
}

// name[.name].NEXTVAL / CURRVAL starting at i: the last token, or 0; name as the server
// names the sequence, and NEXTVAL or CURRVAL.
size_t Rewriter::SequenceAt(size_t i, size_t end, std::string* name, std::string* which) const {
  std::vector<size_t> parts{i};
  size_t j = i + 1;
  while (j + 1 < end && Is(j, SqlToken::Symbol, ".") &&
         (t_[j + 1].kind == SqlToken::Word || t_[j + 1].kind == SqlToken::QuotedName)) {
    parts.push_back(j + 1);
    j += 2;
  }
  if (parts.size() < 2) return 0;
  *which = WordAt(parts.back());
  if (*which != "NEXTVAL" && *which != "CURRVAL") return 0;
  const size_t before = Prev(i);
  if (before != std::string::npos && Is(before, SqlToken::Symbol, ".")) return 0;
  name->clear();
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    std::string p = Text(parts[k]);
    if (t_[parts[k]].kind == SqlToken::QuotedName) {
      const std::string inner = p.substr(1, p.size() - 2);
      p = PgName(inner) != inner ? Quote(PgName(inner), '"') : p;
    }
    *name += (k ? "." : "") + p;
  }
  return parts.back();
}

size_t Rewriter::Sequence(size_t i, size_t end) {
  std::string name, which;
  const size_t last = SequenceAt(i, end, &name, &which);
  if (last == 0) return 0;
  Emit(LowerAscii(which) + "(" + Quote(name, '\'') + ")", t_[i].begin);
  return last;
}

// CREATE TABLE name (…) or ALTER TABLE name …: the name as written, for the triggers the
// library adds.
std::string Rewriter::TableName() const {
  const size_t create = Next(0, t_.size());
  const size_t table = Next(create + 1, t_.size());
  if (WordAt(table) != "TABLE") return {};
  std::string name;
  if (WordAt(create) == "ALTER") {
    // [schema.]name, then the clause.
    for (size_t j = Next(table + 1, t_.size()); j < t_.size();) {
      if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) break;
      name += t_[j].kind == SqlToken::QuotedName ? QuotedAsPg(j) : Text(j);
      const size_t dot = Next(j + 1, t_.size());
      if (!Is(dot, SqlToken::Symbol, ".")) break;
      name += ".";
      j = Next(dot + 1, t_.size());
    }
    return name;
  }
  if (WordAt(create) != "CREATE") return {};
  for (size_t j = Next(table + 1, t_.size()); j < t_.size() && !Is(j, SqlToken::Symbol, "("); ++j)
    if (Sig(j)) name += t_[j].kind == SqlToken::QuotedName ? QuotedAsPg(j) : Text(j);
  return name;
}

void Rewriter::NoteLobTable() { out_.lobTable = TableName(); }

// CREATE [OR REPLACE] DIRECTORY name AS 'path': a row of the directory objects.
bool Rewriter::Directory() {
  std::vector<size_t> sig;
  for (size_t j = 0; j < t_.size(); ++j)
    if (Sig(j)) sig.push_back(j);
  size_t k = 1;
  if (sig.size() > 3 && WordAt(sig[1]) == "OR" && WordAt(sig[2]) == "REPLACE") k = 3;
  if (sig.size() != k + 4 || WordAt(sig[k]) != "DIRECTORY" || WordAt(sig[k + 2]) != "AS" ||
      t_[sig[k + 3]].kind != SqlToken::String)
    return false;
  const size_t name = sig[k + 1];
  std::string n = Text(name);
  n = t_[name].kind == SqlToken::QuotedName ? n.substr(1, n.size() - 2) : UpperAscii(n);
  Emit("INSERT INTO qoci.directories (name, path) VALUES (" + Quote(n, '\'') + ", " +
           Text(sig[k + 3]) + ") ON CONFLICT (name) DO UPDATE SET path = EXCLUDED.path",
       t_[0].begin);
  return true;
}

// CREATE [OR REPLACE] [PUBLIC] SYNONYM [owner.]name FOR [owner.]object: a view of the object
// where the name is looked for, recorded as a synonym for the dictionary.
bool Rewriter::Synonym() {
  std::vector<size_t> sig;
  for (size_t j = 0; j < t_.size(); ++j)
    if (Sig(j)) sig.push_back(j);
  size_t k = 1;
  if (sig.size() > 3 && WordAt(sig[1]) == "OR" && WordAt(sig[2]) == "REPLACE") k = 3;
  const bool orReplace = k == 3;
  const bool isPublic = k < sig.size() && WordAt(sig[k]) == "PUBLIC";
  if (isPublic) ++k;
  if (k >= sig.size() || WordAt(sig[k]) != "SYNONYM") return false;
  ++k;
  auto name = [&](size_t& at, std::string& owner, std::string& object, std::string& pg) {
    auto isName = [&](size_t j) {
      return j < sig.size() &&
             (t_[sig[j]].kind == SqlToken::Word || t_[sig[j]].kind == SqlToken::QuotedName);
    };
    if (!isName(at)) return false;
    if (at + 2 < sig.size() && Is(sig[at + 1], SqlToken::Symbol, ".") && isName(at + 2)) {
      owner = OracleWord(sig[at]);
      object = OracleWord(sig[at + 2]);
      pg = PgWord(sig[at]) + "." + PgWord(sig[at + 2]);
      at += 3;
    } else {
      object = OracleWord(sig[at]);
      pg = PgWord(sig[at]);
      at += 1;
    }
    return true;
  };
  RewrittenSql::Synonym syn;
  std::string synPg, targetPg;
  if (!name(k, syn.owner, syn.name, synPg)) return false;
  if (k >= sig.size() || WordAt(sig[k]) != "FOR") return false;
  ++k;
  if (!name(k, syn.tableOwner, syn.tableName, targetPg) || k != sig.size()) return false;
  if (isPublic) {
    syn.owner = "PUBLIC";
    synPg = "public." + Quote(PgName(syn.name), '"');
  }
  const std::string create = "CREATE OR REPLACE VIEW " + synPg + " AS SELECT * FROM " + targetPg;
  if (orReplace) {
    // OR REPLACE of a synonym for another table: the view of the old one goes first, as the
    // server replaces a view only by one with the same columns.
    Emit(SynonymBlock(syn.owner, syn.name, "  IF FOUND THEN EXECUTE " +
                                                    SqlLiteral("DROP VIEW IF EXISTS " + synPg) +
                                                    "; END IF;\n  EXECUTE " + SqlLiteral(create) +
                                                    ";\n", "PERFORM"),
         t_[0].begin);
  } else {
    Emit(create, t_[0].begin);
  }
  out_.synonym = syn;
  return true;
}

// A text as a SQL literal.
std::string Rewriter::SqlLiteral(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// A block over the synonym's row of qoci.synonyms: the verb (PERFORM or DELETE) finds it,
// then the statements run.
std::string Rewriter::SynonymBlock(const std::string& owner, const std::string& name,
                                   const std::string& statements, const std::string& verb) {
  const std::string ownerSql = owner.empty() ? "qoci.ora_user()" : SqlLiteral(owner);
  const std::string row = " qoci.synonyms WHERE owner = " + ownerSql +
                          " AND synonym_name = " + SqlLiteral(name);
  return "DO $qoci_synonym$BEGIN\n  " +
         (verb == "DELETE" ? "DELETE FROM" + row : "PERFORM 1 FROM" + row) + ";\n" + statements +
         "END$qoci_synonym$";
}

// DROP [PUBLIC] SYNONYM [owner.]name [FORCE]: the view that stands for it and its row go;
// ORA-01434 (ORA-01432 for a public one) when there is no such synonym.
bool Rewriter::DropSynonym() {
  std::vector<size_t> sig;
  for (size_t j = 0; j < t_.size(); ++j)
    if (Sig(j) && !Is(j, SqlToken::Symbol, ";")) sig.push_back(j);
  size_t k = 1;
  const bool isPublic = k < sig.size() && WordAt(sig[k]) == "PUBLIC";
  if (isPublic) ++k;
  if (sig.empty() || WordAt(sig[0]) != "DROP" || k >= sig.size() || WordAt(sig[k]) != "SYNONYM")
    return false;
  ++k;
  auto isName = [&](size_t j) {
    return j < sig.size() &&
           (t_[sig[j]].kind == SqlToken::Word || t_[sig[j]].kind == SqlToken::QuotedName);
  };
  if (!isName(k)) return false;
  std::string owner, name, view;
  if (k + 2 < sig.size() && Is(sig[k + 1], SqlToken::Symbol, ".") && isName(k + 2)) {
    owner = OracleWord(sig[k]);
    name = OracleWord(sig[k + 2]);
    view = PgWord(sig[k]) + "." + PgWord(sig[k + 2]);
    k += 3;
  } else {
    name = OracleWord(sig[k]);
    view = PgWord(sig[k]);
    k += 1;
  }
  if (k < sig.size() && WordAt(sig[k]) == "FORCE") ++k;
  if (k != sig.size()) return false;
  if (isPublic) {
    owner = "PUBLIC";
    view = "public." + Quote(PgName(name), '"');
  }
  const std::string missing =
      isPublic ? "ERRCODE = 'O1432', MESSAGE = 'public synonym to be dropped does not exist'"
               : "ERRCODE = 'O1434', MESSAGE = 'private synonym to be dropped does not exist'";
  Emit(SynonymBlock(owner, name,
                    "  IF NOT FOUND THEN RAISE EXCEPTION USING " + missing +
                        "; END IF;\n  EXECUTE " + SqlLiteral("DROP VIEW IF EXISTS " + view) +
                        ";\n",
                    "DELETE"),
       t_[0].begin);
  return true;
}

// DROP PACKAGE [BODY] [owner.]name: the package with everything in it, or its body's routines and
// initialisation (qoci.drop_package); ORA-04043 when no package has the name.
bool Rewriter::DropPackage() {
  std::vector<size_t> sig;
  for (size_t j = 0; j < t_.size(); ++j)
    if (Sig(j) && !Is(j, SqlToken::Symbol, ";")) sig.push_back(j);
  if (sig.size() < 3 || WordAt(sig[0]) != "DROP" || WordAt(sig[1]) != "PACKAGE") return false;
  // [BODY] [owner.]name: a package is named by its own name whoever made it, as CREATE names it
  const bool body = WordAt(sig[2]) == "BODY" && (sig.size() == 4 || sig.size() == 6);
  const size_t at = body ? 3 : 2;
  const bool owned = sig.size() == at + 3 && Is(sig[at + 1], SqlToken::Symbol, ".");
  if (sig.size() != at + (owned ? 3 : 1)) return false;
  const size_t name = sig[owned ? at + 2 : at];
  if (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName) return false;
  Emit("SELECT qoci.drop_package(" + SqlLiteral(PgStored(name)) + ", " + (body ? "true" : "false") +
           ", " + SqlLiteral(OracleWord(name)) + ")",
       t_[0].begin);
  return true;
}

// CREATE VIEW … AS SELECT: an item that works out a DATE is cast to the DATE's own type, so
// that the view's column is a DATE as the catalog tells (the server's result of a DATE
// worked out has the type of a TIMESTAMP).
void Rewriter::ViewDates() {
  const size_t end = t_.size();
  size_t view = Next(0, end);
  for (int n = 0; n < 6 && view < end && WordAt(view) != "VIEW"; ++n) view = Next(view + 1, end);
  if (WordAt(view) != "VIEW") return;
  const size_t as = OwnLevelWord(view, end, "AS");
  const size_t select = Next(as + 1, end);
  if (WordAt(select) != "SELECT") return;
  for (const std::string w : {"UNION", "INTERSECT", "MINUS", "EXCEPT"})
    if (OwnLevelWord(select, end, w.c_str()) < end) return;
  for (const auto& [first, last] : SelectItems(select, end)) {
    size_t exprEnd = first;
    if (KindOf(first, last + 1, true, &exprEnd) != Kind::Date) continue;
    const size_t exprLast = Prev(exprEnd);
    if (exprLast == std::string::npos || ColumnNameEnd(first, end) == exprLast) continue;
    before_[first] += "CAST((";
    after_[exprLast] = ") AS timestamp(0))" + after_[exprLast];
  }
}

// CREATE [OR REPLACE] VIEW … WITH READ ONLY [CONSTRAINT c]: the server's view, and triggers
// that refuse every change of its rows as Oracle does (ORA-42399). A view made again loses the
// triggers of the one it replaces.
void Rewriter::ViewReadOnly() {
  const size_t end = t_.size();
  const size_t as = OwnLevelWord(0, end, "AS");
  size_t with = end;
  for (size_t k = Next(as + 1, end), level = 0; k < end; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")") && level > 0) --level;
    if (level == 0 && WordAt(k) == "WITH" && WordAt(Next(k + 1, end)) == "READ" &&
        WordAt(Next(Next(k + 1, end) + 1, end)) == "ONLY")
      with = k;
  }
  if (with >= end) {
    ViewRefusesChanges("", end);
    return;
  }
  ViewRefusesChanges("qoci.read_only_view", with);
}

// The view that CREATE [OR REPLACE] VIEW makes refuses every change of its rows through the
// schema's function (a trigger function raising Oracle's error), before any row is reached:
// the view and its triggers go in one statement, as the server prepares one, and the clause
// that starts at clause (to its end or CONSTRAINT c) goes. Without a function, a view made
// again only loses the triggers of the one it replaces.
void Rewriter::ViewRefusesChanges(const std::string& function, size_t clause) {
  const size_t end = t_.size();
  const size_t create = Next(0, end);
  size_t view = create;
  for (int n = 0; n < 6 && view < end && WordAt(view) != "VIEW"; ++n) view = Next(view + 1, end);
  if (WordAt(view) != "VIEW") return;
  const size_t name = Next(view + 1, end), dot = Next(name + 1, end);
  if (name >= end) return;
  const std::string pgName =
      Is(dot, SqlToken::Symbol, ".") && Next(dot + 1, end) < end
          ? PgWord(name) + "." + PgWord(Next(dot + 1, end))
          : PgWord(name);
  const bool replace = WordAt(Next(create + 1, end)) == "OR";
  const std::string dropped = "DROP TRIGGER IF EXISTS qoci_read_only ON " + pgName +
                              "; DROP TRIGGER IF EXISTS qoci_read_only_all ON " + pgName;
  if (function.empty()) {
    if (replace) out_.afterwards = dropped;
    return;
  }
  out_.afterwards.clear();
  before_[create] = "DO $qoci_view$ BEGIN " +
                    (replace ? "IF pg_catalog.to_regclass(" + Quote(pgName, '\'') +
                                   ") IS NOT NULL THEN " + dropped + "; END IF; "
                             : std::string()) +
                    before_[create];
  // A change that reaches no row is refused too, as Oracle refuses the statement itself.
  const std::string triggers =
      "; CREATE TRIGGER qoci_read_only INSTEAD OF INSERT OR UPDATE OR DELETE ON " + pgName +
      " FOR EACH ROW EXECUTE FUNCTION " + function +
      "(); CREATE TRIGGER qoci_read_only_all BEFORE INSERT OR UPDATE OR DELETE ON " + pgName +
      " FOR EACH STATEMENT EXECUTE FUNCTION " + function + "(); END $qoci_view$";
  if (clause >= end) {
    statementTail_ = triggers;
    return;
  }
  size_t last = Next(Next(clause + 1, end) + 1, end);
  if (WordAt(Next(last + 1, end)) == "CONSTRAINT") last = Next(Next(last + 1, end) + 1, end);
  replaced_[clause] = {std::min(last + 1, end), triggers};
}

// CREATE [OR REPLACE] TYPE name AS OBJECT (…) | AS TABLE OF t | AS VARRAY(n) OF t: a composite
// type or a domain over an array, and the record of the declaration.
bool Rewriter::ObjectType() {
  std::vector<size_t> sig;
  for (size_t j = 0; j < t_.size(); ++j)
    if (Sig(j)) sig.push_back(j);
  size_t k = 1;
  bool replace = false;
  if (sig.size() > 3 && WordAt(sig[1]) == "OR" && WordAt(sig[2]) == "REPLACE") {
    k = 3;
    replace = true;
  }
  if (k + 1 >= sig.size() || WordAt(sig[k]) != "TYPE" || WordAt(sig[k + 1]) == "BODY")
    return false;
  ddl_ = true;
  const size_t nameAt = sig[k + 1];
  const std::string name = OracleWord(nameAt), pgName = PgWord(nameAt);
  if (k + 2 >= sig.size()) {  // an incomplete type: nothing to make yet
    out_.block = RewrittenSql::NoOp;
    out_.sql = "SELECT NULL";
    return true;
  }
  size_t j = k + 2;
  if (WordAt(sig[j]) != "AS" && WordAt(sig[j]) != "IS") {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: this form of CREATE TYPE",
               t_[sig[j]].begin};
    return true;
  }
  ++j;
  const std::string kind = j < sig.size() ? WordAt(sig[j]) : "";
  std::string create, records, sizeLimit = "NULL", constructorDrop;
  std::string kindText;
  if (kind == "OBJECT" && j + 1 < sig.size() && Is(sig[j + 1], SqlToken::Symbol, "(")) {
    kindText = "OBJECT";
    const size_t open = sig[j + 1];
    const size_t close = Close(open, t_.size());
    create = "CREATE TYPE " + pgName + " AS (";
    size_t argBegin = open + 1;
    int level = 0, position = 0;
    for (size_t a = open + 1; a <= close && a < t_.size(); ++a) {
      if (Is(a, SqlToken::Symbol, "(")) ++level;
      if (Is(a, SqlToken::Symbol, ")")) --level;
      if (!((level == 0 && Is(a, SqlToken::Symbol, ",")) || a == close)) continue;
      const size_t attrName = Next(argBegin, a);
      std::string pg, record;
      if (attrName >= a || !DeclaredType(Next(attrName + 1, a), a, pg, record)) {
        failed_ = {kOraUnimplementedCode, "unimplemented feature: this attribute type",
                   t_[attrName < a ? attrName : open].begin};
        return true;
      }
      create += std::string(position ? ", " : "") + PgWord(attrName) + " " + pg;
      const std::string separator = position ? ", " : "";
      ++position;
      records += separator + "(" + Quote(name, '\'') + ", " + std::to_string(position) + ", " +
                 Quote(OracleWord(attrName), '\'') + ", " + record + ")";
      argBegin = a + 1;
    }
    create += ")";
  } else if ((kind == "TABLE" || kind == "VARRAY" || kind == "VARYING") && j + 1 < sig.size()) {
    kindText = kind == "TABLE" ? "TABLE" : "VARRAY";
    size_t of = j + 1;
    if (kindText == "VARRAY") {
      if (WordAt(sig[of]) == "ARRAY") ++of;
      if (of + 2 < sig.size() && Is(sig[of], SqlToken::Symbol, "(") &&
          t_[sig[of + 1]].kind == SqlToken::Number) {
        sizeLimit = Text(sig[of + 1]);
        of += 3;
      }
    }
    if (of >= sig.size() || WordAt(sig[of]) != "OF") {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: this collection type",
                 t_[sig[j]].begin};
      return true;
    }
    std::string pg, record;
    if (of + 1 >= sig.size() || !DeclaredType(sig[of + 1], t_.size(), pg, record)) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: this element type",
                 t_[sig[of]].begin};
      return true;
    }
    // The type's constructor, TYPE(a, b, …) or TYPE(), is a function of the type's name. It
    // gives the array the type stands for, so that DROP TYPE finds nothing depending on it.
    create = "CREATE DOMAIN " + pgName + " AS " + pg + "[]" +
             (sizeLimit != "NULL" ? " CHECK (cardinality(VALUE) <= " + sizeLimit + ")" : "") +
             "; CREATE OR REPLACE FUNCTION " + pgName + "(VARIADIC e " + pg + "[]) RETURNS " + pg +
             "[] LANGUAGE sql IMMUTABLE AS $qoci_make$ SELECT " +
             (sizeLimit != "NULL" ? "qoci.varray_made(e, " + sizeLimit + ")" : std::string("e")) +
             "::" + pgName + " $qoci_make$; CREATE OR REPLACE FUNCTION " + pgName + "() RETURNS " +
             pg + "[] LANGUAGE sql IMMUTABLE AS $qoci_make$ SELECT '{}'::" + pgName +
             " $qoci_make$";
    constructorDrop = "DROP FUNCTION IF EXISTS " + pgName + "(" + pg + "[]); DROP FUNCTION IF EXISTS " +
                      pgName + "(); ";
    records = "(" + Quote(name, '\'') + ", 0, 'COLUMN_VALUE', " + record + ")";
  } else {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: this form of CREATE TYPE",
               t_[sig[j]].begin};
    return true;
  }
  const std::string drop = !replace               ? ""
                           : kindText == "OBJECT" ? "DROP TYPE IF EXISTS " + pgName + "; "
                                                  : constructorDrop + "DROP DOMAIN IF EXISTS " + pgName + "; ";
  Emit("DO $qoci_type$ BEGIN " + drop + create + "; END $qoci_type$", t_[sig[0]].begin);
  typeRecord_ = "DELETE FROM qoci.object_attrs WHERE owner = qoci.ora_user() AND owner_type = " +
                Quote(name, '\'') +
                "; INSERT INTO qoci.object_types (name, kind, pg_type, max_elements) VALUES (" +
                Quote(name, '\'') + ", '" + kindText + "', " + Quote(pgName, '\'') +
                "::regtype, " + sizeLimit +
                ") ON CONFLICT (owner, name) DO UPDATE SET kind = EXCLUDED.kind, pg_type = "
                "EXCLUDED.pg_type, "
                "max_elements = EXCLUDED.max_elements; INSERT INTO qoci.object_attrs "
                "(owner_type, position, "
                "name, attr_type, length, precision, scale, type_owner, type_name) VALUES " +
                records;
  out_.afterwards = typeRecord_;
  return true;
}

// CREATE TABLE name OF type: the type's columns and a ROWID, recorded as the type's table.
bool Rewriter::ObjectTable() {
  std::vector<size_t> sig;
  for (size_t j = 0; j < t_.size(); ++j)
    if (Sig(j)) sig.push_back(j);
  if (sig.size() < 5 || WordAt(sig[1]) != "TABLE" || WordAt(sig[3]) != "OF") return false;
  const std::string table = PgWord(sig[2]);
  std::string typeOwner, typeName = OracleWord(sig[4]), pgType = PgWord(sig[4]);
  if (sig.size() >= 7 && Is(sig[5], SqlToken::Symbol, ".")) {
    typeOwner = typeName;
    typeName = OracleWord(sig[6]);
    pgType += "." + PgWord(sig[6]);
  }
  Emit("CREATE TABLE " + table + " (LIKE " + pgType + ", rowid varchar(18))", t_[sig[0]].begin);
  out_.rowidTable = table;
  out_.afterwards = "INSERT INTO qoci.object_tables (table_oid, type_name) VALUES (" +
                    Quote(table, '\'') + "::regclass::oid, " + Quote(typeName, '\'') +
                    ") ON CONFLICT (table_oid) DO UPDATE SET type_name = EXCLUDED.type_name";
  return true;
}

// DROP TYPE name: the routines the session made of blocks' subprograms that take it go first
// (they would hold the type until the session ends).
void Rewriter::DropTypeOfBlocks(size_t first) {
  const size_t n = t_.size();
  const size_t type = Next(first + 1, n), name = Next(type + 1, n);
  if (WordAt(type) != "TYPE" || name >= n ||
      (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
    return;
  std::string qualified = PgWord(name);
  if (const size_t dot = Next(name + 1, n); Is(dot, SqlToken::Symbol, ".")) {
    const size_t second = Next(dot + 1, n);
    if (second >= n) return;
    qualified += "." + PgWord(second);
  }
  // one statement, as the sets prepare it
  Emit("DO $qoci_drop$ BEGIN PERFORM qoci.forget_block_routines(" + SqlLiteral(qualified) +
           "); ",
       t_[first].begin);
  size_t last = n;
  while (last > 0 && !Sig(last - 1)) --last;
  statementTail_ += std::string(last > 0 && Is(last - 1, SqlToken::Symbol, ";") ? "" : ";") +
                    " END $qoci_drop$";
}

// DROP FUNCTION [schema.]name: the procedure that held the body of a function of its own
// transaction goes with it, once the function has gone.
void Rewriter::DropFunction(size_t first) {
  const size_t n = t_.size();
  auto named = [&](size_t k) {
    return k < n && (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName);
  };
  const size_t kind = Next(first + 1, n);
  size_t name = Next(kind + 1, n);
  if (WordAt(kind) != "FUNCTION" || !named(name)) return;
  std::string schema;
  if (const size_t dot = Next(name + 1, n); Is(dot, SqlToken::Symbol, ".")) {
    schema = PgStored(name);
    name = Next(dot + 1, n);
    if (!named(name)) return;
  }
  out_.droppedFunction = "qoci.forget_own_transaction_body(" + SqlLiteral(schema) + ", " +
                         SqlLiteral(PgStored(name)) + ")";
}

// CREATE GLOBAL TEMPORARY TABLE: the server's temporary table is the session's alone, where
// Oracle's definition is the schema's; once it stands, the compatibility schema shares its
// definition with every other session (temporary_tables.sql). Oracle empties the table at COMMIT
// unless told to PRESERVE ROWS, the server keeps the rows unless told otherwise. DROP TABLE of
// one takes its shared definition with it.
void Rewriter::TemporaryTable(size_t first) {
  const size_t n = t_.size();
  auto then = [&](const std::string& statement) {
    out_.afterwards += (out_.afterwards.empty() ? "" : "; ") + statement;
  };
  if (WordAt(first) == "DROP") {
    const size_t name = Next(Next(first + 1, n) + 1, n);
    if (WordAt(Next(first + 1, n)) != "TABLE" || name >= n ||
        (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName) ||
        Is(Next(name + 1, n), SqlToken::Symbol, "."))
      return;
    then("SELECT qoci.forget_temporary_table(" + SqlLiteral(PgStored(name)) + ")");
    return;
  }
  const size_t global = Next(first + 1, n);
  const size_t temporary = Next(global + 1, n);
  const size_t table = Next(temporary + 1, n);
  const size_t name = Next(table + 1, n);
  if (WordAt(first) != "CREATE" || WordAt(global) != "GLOBAL" || WordAt(temporary) != "TEMPORARY" ||
      WordAt(table) != "TABLE" || name >= n ||
      (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName) ||
      Is(Next(name + 1, n), SqlToken::Symbol, "."))
    return;
  bool onCommit = false, preserve = false;
  size_t last = std::string::npos;
  int depth = 0;
  for (size_t k = name + 1; k < n; ++k) {
    if (!Sig(k)) continue;
    if (Is(k, SqlToken::Symbol, "(")) ++depth;
    if (Is(k, SqlToken::Symbol, ")")) --depth;
    if (depth == 0 && WordAt(k) == "AS") break;
    if (depth == 0 && WordAt(k) == "COMMIT" && WordAt(Prev(k)) == "ON") {
      onCommit = true;
      preserve = WordAt(Next(k + 1, n)) == "PRESERVE";
    }
    if (!Is(k, SqlToken::Symbol, ";")) last = k;
  }
  if (!onCommit && last != std::string::npos) after_[last] += " ON COMMIT DELETE ROWS";
  then("SELECT qoci.share_temporary_table(" + SqlLiteral(PgStored(name)) + ", " +
       (preserve ? "true" : "false") + ")");
}

// CREATE and ALTER SEQUENCE with Oracle's options: NOCYCLE, NOMAXVALUE and NOMINVALUE in the
// server's words; CACHE, NOCACHE, ORDER, NOORDER, KEEP, NOKEEP, SCALE, NOSCALE, GLOBAL and SESSION
// left out, as the server's cache is each session's own where Oracle's values come in order for
// every session; bounds past the server's 64 bits are no bound. A cycling sequence whose cache
// holds a whole cycle is ORA-04013 and a cache of one value ORA-04010, as Oracle refuses them.
// True when the statement is one of these (written, or failed_ set).
bool Rewriter::SequenceDefinition() {
  std::vector<size_t> sig;
  for (size_t j = 0; j < t_.size(); ++j)
    if (Sig(j) && !Is(j, SqlToken::Symbol, ";")) sig.push_back(j);
  if (sig.size() < 3 || (WordAt(sig[0]) != "CREATE" && WordAt(sig[0]) != "ALTER") ||
      WordAt(sig[1]) != "SEQUENCE")
    return false;
  size_t k = 2;
  if (k + 2 < sig.size() && Is(sig[k + 1], SqlToken::Symbol, ".")) k += 2;
  ++k;  // past the name
  std::string sql = text_.substr(t_[0].begin, t_[sig[k - 1]].end - t_[0].begin);
  long double increment = 1, cache = 20;
  std::optional<long double> minValue, maxValue;
  bool cycle = false;
  // A signed number at sig[at], its text and the last token, or nullopt.
  auto number = [&](size_t& at) -> std::optional<std::pair<long double, std::string>> {
    std::string sign;
    if (at < sig.size() && (Is(sig[at], SqlToken::Symbol, "-") || Is(sig[at], SqlToken::Symbol, "+")))
      sign = Text(sig[at++]);
    if (at >= sig.size() || t_[sig[at]].kind != SqlToken::Number) return std::nullopt;
    const std::string digits = sign + Text(sig[at]);
    return std::make_pair(quarnel::cnum::ToLongDouble(digits), digits);
  };
  constexpr long double kLargest = 9223372036854775807.0L;
  while (k < sig.size()) {
    const std::string w = WordAt(sig[k]);
    const std::string next = k + 1 < sig.size() ? WordAt(sig[k + 1]) : "";
    size_t at = k + 1;
    if ((w == "INCREMENT" && next == "BY") || (w == "START" && next == "WITH")) {
      at = k + 2;
      const auto v = number(at);
      if (!v) return false;
      if (w == "INCREMENT") increment = v->first;
      sql += " " + w + " " + next + " " + v->second;
    } else if (w == "MAXVALUE" || w == "MINVALUE") {
      const auto v = number(at);
      if (!v) return false;
      (w == "MAXVALUE" ? maxValue : minValue) = v->first;
      sql += std::fabs(v->first) > kLargest ? " NO " + w : " " + w + " " + v->second;
    } else if (w == "CACHE") {
      const auto v = number(at);
      if (!v) return false;
      cache = v->first;
    } else if (w == "NOCACHE") {
      cache = 0;
      at = k;
    } else if (w == "CYCLE" || w == "NOCYCLE") {
      cycle = w == "CYCLE";
      sql += cycle ? " CYCLE" : " NO CYCLE";
      at = k;
    } else if (w == "NOMAXVALUE" || w == "NOMINVALUE") {
      sql += w == "NOMAXVALUE" ? " NO MAXVALUE" : " NO MINVALUE";
      at = k;
    } else if (w == "ORDER" || w == "NOORDER" || w == "KEEP" || w == "NOKEEP" || w == "NOSCALE" ||
               w == "GLOBAL" || w == "SESSION" || w == "NOSHARD") {
      at = k;
    } else if (w == "SCALE") {
      at = next == "EXTEND" || next == "NOEXTEND" ? k + 1 : k;
    } else {
      return false;  // the server's own words, or a mistake it names
    }
    k = at + 1;
  }
  if (cache != 0 && cache < 2) {
    failed_ = {4010, "the number of values to CACHE must be greater than 1", t_[sig[0]].begin};
    return true;
  }
  if (cycle && cache != 0 && WordAt(sig[0]) == "CREATE") {
    const long double low = minValue.value_or(increment > 0 ? 1.0L : -9.999999999999999999999999999e26L);
    const long double high = maxValue.value_or(increment > 0 ? 9.999999999999999999999999999e27L : -1.0L);
    const long double values = std::floor((high - low) / std::fabs(increment)) + 1;
    if (cache >= values) {
      failed_ = {4013, "number to CACHE must be less than one cycle", t_[sig[0]].begin};
      return true;
    }
  }
  Emit(sql, t_[0].begin);
  return true;
}

// Column definitions of CREATE TABLE the server words otherwise: an identity column of NUMBER
// (the server's identity is of a whole-number type), GENERATED AS IDENTITY without ALWAYS or BY
// DEFAULT (ALWAYS to Oracle), BY DEFAULT ON NULL and DEFAULT ON NULL (NOT NULL, and a NULL given
// takes the default: a trigger of the table gives it, see OnNullTrigger), and virtual columns,
// GENERATED ALWAYS AS (e) [VIRTUAL] or AS (e), which the server keeps STORED; one written without
// a type takes its expression's. The last token used, or 0.
size_t Rewriter::ColumnGeneration(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  const std::string w = WordAt(i);
  if (w.empty()) return 0;
  // The column's definition around i: its name first, up to the , or ) after it.
  size_t first = i;
  for (size_t j = Prev(i); j != npos;) {
    if (Is(j, SqlToken::Symbol, ")")) {
      for (int level = 0; j != npos; j = Prev(j)) {
        if (Is(j, SqlToken::Symbol, ")")) ++level;
        if (Is(j, SqlToken::Symbol, "(") && --level == 0) break;
      }
      if (j == npos) return 0;
      first = j;
      j = Prev(j);
      continue;
    }
    if (Is(j, SqlToken::Symbol, "(") || Is(j, SqlToken::Symbol, ",")) break;
    first = j;
    j = Prev(j);
  }
  size_t last = i;
  for (size_t j = i; j < end; j = Next(j + 1, end)) {
    if (Is(j, SqlToken::Symbol, "(")) j = Close(j, end);
    else if (Is(j, SqlToken::Symbol, ",") || Is(j, SqlToken::Symbol, ")")) break;
    last = j;
  }
  if (t_[first].kind != SqlToken::Word && t_[first].kind != SqlToken::QuotedName) return 0;
  auto has = [&](const char* word) {
    for (size_t j = first; j <= last && j < end; ++j)
      if (WordAt(j) == word) return true;
    return false;
  };
  const size_t typeAt = Next(first + 1, end);
  const size_t after = Next(i + 1, end);
  auto onNull = [&]() {
    onNullColumns_.push_back(PgWord(first));
    if (!has("NOT") && !has("IDENTITY")) after_[last] += " NOT NULL";
  };
  if (i == typeAt && has("IDENTITY") &&
      (w == "NUMBER" || w == "NUMERIC" || w == "DECIMAL" || w == "INTEGER" || w == "INT")) {
    Emit("bigint", t_[i].begin);
    return Is(after, SqlToken::Symbol, "(") ? Close(after, end) : i;
  }
  if (w == "GENERATED") {
    const size_t second = Next(after + 1, end);
    if (WordAt(after) == "AS" && WordAt(second) == "IDENTITY")
      return Emit("GENERATED ALWAYS", t_[i].begin), i;
    if (WordAt(after) == "ALWAYS" && WordAt(second) == "AS" &&
        Is(Next(second + 1, end), SqlToken::Symbol, "(")) {
      after_[Close(Next(second + 1, end), end)] += " STORED";
      return Emit("GENERATED ALWAYS AS", t_[i].begin), second;
    }
    const size_t on = Next(second + 1, end);
    if (WordAt(after) == "BY" && WordAt(second) == "DEFAULT" && WordAt(on) == "ON" &&
        WordAt(Next(on + 1, end)) == "NULL") {
      onNull();
      return Emit("GENERATED BY DEFAULT", t_[i].begin), Next(on + 1, end);
    }
    return 0;
  }
  if (w == "DEFAULT" && WordAt(after) == "ON" && WordAt(Next(after + 1, end)) == "NULL") {
    onNull();
    return Emit("DEFAULT", t_[i].begin), Next(after + 1, end);
  }
  if (w == "VIRTUAL" && (has("GENERATED") || has("AS"))) return i;
  if (w == "AS" && i != first && !has("GENERATED") && Is(after, SqlToken::Symbol, "(")) {
    const size_t close = Close(after, end);
    after_[close] += " STORED";
    if (i != typeAt) return Emit("GENERATED ALWAYS AS", t_[i].begin), i;
    const Kind kind = KindOf(after + 1, close);
    const char* type = kind == Kind::Text        ? "varchar(4000)"
                       : kind == Kind::Date      ? "timestamp(0)"
                       : kind == Kind::Timestamp ? "qoci.timestamp"
                                                 : "numeric";
    return Emit(std::string(type) + " GENERATED ALWAYS AS", t_[i].begin), i;
  }
  return 0;
}

// The trigger that gives the columns of DEFAULT ON NULL their default for a NULL inserted.
void Rewriter::OnNullTrigger() {
  if (onNullColumns_.empty() || !createTable_) return;
  std::string columns;
  for (const std::string& c : onNullColumns_) {
    const std::string name = c.size() > 1 && c.front() == '"' ? c.substr(1, c.size() - 2) : c;
    columns += (columns.empty() ? "" : ", ") + SqlLiteral(name);
  }
  out_.afterwards += (out_.afterwards.empty() ? "" : "; ") +
                     std::string("CREATE TRIGGER qoci_on_null BEFORE INSERT ON ") + TableName() +
                     " FOR EACH ROW EXECUTE FUNCTION qoci.default_on_null(" + columns + ")";
}

// The trigger that rounds the values given to the FLOAT(p) columns to their binary precision,
// and the one that refuses an interval whose leading field has more digits than its column's.
void Rewriter::FloatTrigger() {
  if (!createTable_) return;
  if (floatColumns_)
    out_.afterwards += (out_.afterwards.empty() ? "" : "; ") +
                       std::string("CREATE TRIGGER qoci_float_digits BEFORE INSERT OR UPDATE ON ") +
                       TableName() + " FOR EACH ROW EXECUTE FUNCTION qoci.float_digits()";
  if (intervalColumns_)
    out_.afterwards += (out_.afterwards.empty() ? "" : "; ") +
                       std::string("CREATE TRIGGER qoci_interval_leads BEFORE INSERT OR UPDATE ON ") +
                       TableName() + " FOR EACH ROW EXECUTE FUNCTION qoci.interval_leads()";
}

}  // namespace qoci::rewrite
