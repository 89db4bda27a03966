// Changes of rows: INSERT ALL and FIRST, MERGE, the targets of INSERT and UPDATE (CLOB and
// TIME ZONE columns given text), changes through views and RETURNING.
#include "platform/oci/translate/rewriter.h"

namespace qoci::rewrite {

namespace {

// Whether the column (PostgreSQL's stored name), or without one the place, is among the
// target's columns of a kind given by their names and places.
bool Among(const std::vector<std::string>& names, const std::vector<int>& places,
           const std::string& column, int place) {
  if (!column.empty()) return std::find(names.begin(), names.end(), column) != names.end();
  return std::find(places.begin(), places.end(), place) != places.end();
}

}  // namespace

// INSERT ALL | FIRST [WHEN c THEN] INTO t [(columns)] [VALUES (…)] … [ELSE INTO …] query: the
// query once, and an INSERT … SELECT over its rows per INTO, each under its condition (under
// FIRST also under no earlier condition holding; ELSE under none holding). In a block (the
// statement ends before end) the count goes to the block's SQL%ROWCOUNT. True when written.
bool Rewriter::MultiTableInsert(size_t first, size_t end) {
  const bool inBlock = end < t_.size();
  const size_t mode = Next(first + 1, end);
  const bool firstOnly = WordAt(mode) == "FIRST";
  struct Into {
    size_t table = 0, tableEnd = 0, columns = 0, columnsEnd = 0, values = 0, valuesEnd = 0;
    long condition = -1;  // an index of conditions; -1 none, -2 ELSE
  };
  std::vector<Into> intos;
  std::vector<std::pair<size_t, size_t>> conditions;
  long current = -1;
  size_t query = end;
  for (size_t j = Next(mode + 1, end); j < end && query == end;) {
    const std::string w = WordAt(j);
    if (w == "WHEN") {
      const size_t then = OwnLevelWord(j + 1, end, "THEN");
      if (then >= end) return false;
      conditions.emplace_back(Next(j + 1, end), then);
      current = static_cast<long>(conditions.size()) - 1;
      j = Next(then + 1, end);
    } else if (w == "ELSE") {
      current = -2;
      j = Next(j + 1, end);
    } else if (w == "INTO") {
      Into in;
      in.condition = current;
      in.table = Next(j + 1, end);
      size_t last = in.table;
      while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) last = Next(Next(last + 1, end) + 1, end);
      if (last >= end) return false;
      in.tableEnd = last + 1;
      size_t k = Next(last + 1, end);
      const std::string a = WordAt(k);
      if (k < end && t_[k].kind == SqlToken::Word && a != "VALUES" && a != "INTO" &&
          a != "WHEN" && a != "ELSE" && a != "SELECT" && a != "WITH")
        k = Next(k + 1, end);  // the table's alias
      if (Is(k, SqlToken::Symbol, "(") && WordAt(Next(k + 1, end)) != "SELECT" &&
          WordAt(Next(k + 1, end)) != "WITH") {
        in.columns = k;
        in.columnsEnd = Close(k, end) + 1;
        k = Next(in.columnsEnd, end);
      }
      if (WordAt(k) == "VALUES") {
        const size_t open = Next(k + 1, end);
        if (!Is(open, SqlToken::Symbol, "(") || Close(open, end) >= end) return false;
        in.values = open + 1;
        in.valuesEnd = Close(open, end);
        k = Next(in.valuesEnd + 1, end);
      }
      intos.push_back(in);
      j = k;
    } else {
      query = j;
    }
  }
  if (intos.empty() || query >= end) return false;
  // A sequence's NEXTVAL in the VALUES goes up once per row of the query, whichever INTOs
  // take the row, and its CURRVAL there is that value: the query's rows carry it.
  std::map<std::string, std::string> sequences;                 // name, its column in qoci_rows
  std::map<size_t, std::pair<size_t, std::string>> sequenceAt;  // token, its last and column
  bool bare = false;
  for (const Into& in : intos) {
    bare = bare || in.values == 0;
    for (size_t k = in.values; k < in.valuesEnd; ++k) {
      std::string name, which;
      if (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName) continue;
      const size_t last = SequenceAt(k, in.valuesEnd, &name, &which);
      if (last == 0) continue;
      auto [it, added] = sequences.emplace(name, "qoci_seq" + std::to_string(sequences.size()));
      if (which == "NEXTVAL" || !added) sequenceAt[k] = {last, it->second};
      if (which == "CURRVAL" && added) sequences.erase(it);
      k = last;
    }
  }
  if (bare) {  // an INTO of the query's every column
    sequenceAt.clear();
    sequences.clear();
  }
  Emit("WITH qoci_rows AS (", t_[first].begin);
  if (!sequences.empty()) Emit("SELECT qoci_q.*", t_[first].begin);
  for (const auto& [name, column] : sequences)
    Emit(", nextval(" + Quote(name, '\'') + ") AS " + column, t_[first].begin);
  if (!sequences.empty()) Emit(" FROM (", t_[first].begin);
  Range(query, end, 1);
  if (!sequences.empty()) Emit(") qoci_q", t_[end - 1].end);
  Emit(")", t_[end - 1].end);
  const auto values = [&](const Into& in) {
    size_t done = in.values;
    for (const auto& [k, use] : sequenceAt) {
      if (k < in.values || k >= in.valuesEnd) continue;
      Range(done, k, 1);
      Emit(use.second, t_[k].begin);
      done = use.first + 1;
    }
    Range(done, in.valuesEnd, 1);
  };
  const auto condition = [&](size_t c) {
    Emit("coalesce((", t_[conditions[c].first].begin);
    Range(conditions[c].first, conditions[c].second, 1);
    Emit("), false)", t_[conditions[c].second].begin);
  };
  // A value given to a text column of its INTO's table is written as Oracle writes it as text:
  // a CHAR keeps its blanks, which the server's assignment cuts. (The top level's VALUES are so
  // already, ZonedValues.) The query's columns an INTO without VALUES takes go by place.
  const auto textTarget = [&](size_t k, const Into& in, const std::string& column, int place) {
    if (!inBlock)
      return clobs_ != nullptr && k < clobs_->intos.size() &&
             Among(clobs_->intos[k].textNames, clobs_->intos[k].textPlaces, column, place);
    std::string table;
    for (size_t j = in.table; j < in.tableEnd; j = Next(j + 1, in.tableEnd))
      table += Is(j, SqlToken::Symbol, ".") ? std::string(".") : PgWord(j);
    if (natural_ == nullptr) {
      if (std::find(out_.columnTables.begin(), out_.columnTables.end(), table) ==
          out_.columnTables.end())
        out_.columnTables.push_back(table);
      return false;
    }
    std::vector<std::string> names;
    std::vector<int> places;
    BlockTextColumns(table, names, places);
    return Among(names, places, column, place);
  };
  const auto listed = [&](const Into& in) {
    std::vector<std::string> columns;
    if (in.columns != 0)
      for (const auto& [cb, ce] : Arguments(in.columns, in.columnsEnd - 1)) {
        const size_t name = Next(cb, ce);
        columns.push_back(name < ce ? PgStored(name) : std::string());
      }
    return columns;
  };
  const int width = QueryWidth(query, end);
  std::string total;
  for (size_t k = 0; k < intos.size(); ++k) {
    const Into& in = intos[k];
    const std::string name = "qoci_insert" + std::to_string(k);
    total += (k == 0 ? "SELECT 1 FROM " : " UNION ALL SELECT 1 FROM ") + name;
    Emit(", " + name + " AS (INSERT INTO ", t_[in.table].begin);
    Range(in.table, in.tableEnd, 1);
    if (in.columns != 0) Range(in.columns, in.columnsEnd, 1);
    Emit(" SELECT ", t_[in.table].begin);
    const std::vector<std::string> columns = listed(in);
    const auto column = [&](size_t n) { return n < columns.size() ? columns[n] : std::string(); };
    std::string from = " FROM qoci_rows";
    if (in.values != 0) {
      const auto args = Arguments(in.values - 1, in.valuesEnd);
      for (size_t n = 0; inBlock && n < args.size(); ++n) {
        const size_t first = Next(args[n].first, args[n].second), last = Prev(args[n].second);
        if (first >= args[n].second || (in.columns != 0 && n >= columns.size()) ||
            !textTarget(k, in, column(n), static_cast<int>(n)))
          continue;
        const bool alone =
            first == last && (t_[first].kind == SqlToken::String ||
                              t_[first].kind == SqlToken::Placeholder || WordAt(first) == "NULL");
        const auto sequence = sequenceAt.lower_bound(first);
        if (alone || WordAt(first) == "DEFAULT" ||
            (sequence != sequenceAt.end() && sequence->first <= last))
          continue;
        before_[first] += "qoci.ora_text(";
        after_[last] = ")" + after_[last];
      }
      values(in);
    } else {
      // qoci_rows' columns by place, through names of their own
      std::string items, aliases;
      for (size_t n = 0; width > 0 && n < static_cast<size_t>(width); ++n) {
        const std::string place = "qoci_place" + std::to_string(n);
        const bool textual = (in.columns == 0 || n < columns.size()) &&
                             textTarget(k, in, column(n), static_cast<int>(n));
        items += (n == 0 ? "" : ", ") +
                 (textual ? "qoci.ora_text(qoci_b." + place + ")" : "qoci_b." + place);
        aliases += (n == 0 ? "" : ", ") + place;
      }
      // By place also where no column is text: in a block the query's * still holds the ROWID
      // column this library adds, which no INTO takes.
      if (width > 0) from += " CROSS JOIN LATERAL (SELECT qoci_rows.*) qoci_b(" + aliases + ")";
      Emit(width > 0 ? items : "*", t_[in.table].begin);
    }
    Emit(from, t_[in.table].begin);
    // The conditions that must not hold: earlier ones under FIRST, all of them under ELSE.
    const size_t earlier = in.condition == -2 ? conditions.size()
                           : firstOnly && in.condition >= 0 ? static_cast<size_t>(in.condition)
                                                            : 0;
    bool any = false;
    if (in.condition >= 0) {
      Emit(" WHERE ", t_[in.table].begin);
      condition(static_cast<size_t>(in.condition));
      any = true;
    }
    for (size_t c = 0; c < earlier; ++c) {
      Emit(any ? " AND NOT " : " WHERE NOT ", t_[in.table].begin);
      condition(c);
      any = true;
    }
    Emit(" RETURNING 1)", t_[in.table].begin);
  }
  // The rows of every INTO together are the statement's count.
  Emit(std::string(" SELECT count(*) ") + (inBlock ? "INTO qoci_sql_rows " : "") + "FROM (" +
           total + ") qoci_inserted",
       t_[end - 1].end);
  out_.countInResult = !inBlock;
  return true;
}

// The number of columns the query from query to end gives, a * counted by the columns of the
// tables it stands for (the catalog is asked for them) or of the query of the WITH (at with) it
// reads; -1 where that is not known.
int Rewriter::QueryWidth(size_t query, size_t end, size_t with) {
  const size_t npos = std::string::npos;
  if (WordAt(query) == "WITH") {
    with = query;
    for (size_t k = Next(query + 1, end); query == with;) {
      if (k >= end || (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName))
        return -1;
      size_t as = Next(k + 1, end);
      if (Is(as, SqlToken::Symbol, "(")) as = Next(Close(as, end) + 1, end);  // its columns
      const size_t open = Next(as + 1, end);
      if (WordAt(as) != "AS" || !Is(open, SqlToken::Symbol, "(")) return -1;
      const size_t after = Next(Close(open, end) + 1, end);
      if (Is(after, SqlToken::Symbol, ","))
        k = Next(after + 1, end);
      else
        query = after;  // the query the named ones serve
    }
  }
  if (Is(query, SqlToken::Symbol, "(")) {
    const size_t close = Close(query, end);
    return close < end ? QueryWidth(Next(query + 1, close), close, with) : -1;
  }
  if (WordAt(query) != "SELECT") return -1;
  int width = 0;
  bool known = true;
  for (const auto& [first, last] : SelectItems(query, end)) {
    if (!Is(last, SqlToken::Symbol, "*")) {
      ++width;
      continue;
    }
    const std::string qualifier = first == last ? "" : PgWord(first);
    const auto tables = FromTables(query, end);
    bool matched = false;
    for (const auto& [table, alias] : tables) {
      if (!qualifier.empty() && alias != qualifier) continue;
      matched = true;
      if (const size_t named = with == npos ? npos : WithQueryNamed(table, with); named != npos) {
        const size_t close = Close(named, end);
        const int w = close < end ? QueryWidth(Next(named + 1, close), close, with) : -1;
        if (w < 0) return -1;
        width += w;
      } else if (natural_ == nullptr) {
        if (std::find(out_.columnTables.begin(), out_.columnTables.end(), table) ==
            out_.columnTables.end())
          out_.columnTables.push_back(table);
        known = false;
      } else if (const auto found = natural_->find(table); found != natural_->end()) {
        width += static_cast<int>(found->second.size());
      } else {
        return -1;
      }
    }
    if (!matched) return -1;
  }
  return known && width > 0 ? width : -1;
}

// The WHERE of the statement's own level (found once), or the end.
size_t Rewriter::DmlWhere() {
  if (dmlWhere_ == std::string::npos)
    dmlWhere_ = OwnLevelWord(Next(0, t_.size()), t_.size(), "WHERE");
  return dmlWhere_;
}

// MERGE … ON (condition) … UPDATE SET: a column of the target that ON reads cannot be set.
// table is the target's name; false with the error when one is.
bool Rewriter::UpdatesOnColumn(size_t table) {
  const size_t end = t_.size();
  const size_t on = OwnLevelWord(table, end, "ON");
  const size_t open = Next(on + 1, end);
  if (on >= end || !Is(open, SqlToken::Symbol, "(")) return true;
  const size_t close = Close(open, end);
  std::set<std::string> read;
  for (size_t j = open + 1; j < close; ++j) {
    const size_t dot = Next(j + 1, close), column = Next(dot + 1, close);
    if ((t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) ||
        !Is(dot, SqlToken::Symbol, ".") || column >= close ||
        (OracleWord(j) != mergeAlias_ && OracleWord(j) != OracleWord(table)) ||
        Is(Prev(j), SqlToken::Symbol, "."))
      continue;
    read.insert(OracleWord(column));
  }
  for (size_t j = close; j < end; ++j) {
    if (WordAt(j) != "UPDATE" || WordAt(Prev(j)) != "THEN") continue;
    const size_t set = Next(j + 1, end);
    if (WordAt(set) != "SET") continue;
    size_t stop = set;
    for (int level = 0; stop < end; stop = Next(stop + 1, end)) {
      if (Is(stop, SqlToken::Symbol, "(")) ++level;
      if (Is(stop, SqlToken::Symbol, ")")) --level;
      const std::string w = WordAt(stop);
      if (level == 0 && (w == "WHERE" || w == "DELETE" || w == "WHEN")) break;
    }
    for (const auto& a : Arguments(set, stop)) {
      size_t column = Next(a.first, a.second);
      if (Is(Next(column + 1, a.second), SqlToken::Symbol, "."))
        column = Next(Next(column + 1, a.second) + 1, a.second);
      if (column >= a.second || read.count(OracleWord(column)) == 0) continue;
      failed_ = {38104,
                 "Columns referenced in the ON Clause cannot be updated: \"" + mergeAlias_ +
                     "\".\"" + OracleWord(column) + "\"",
                 t_[column].begin};
      return false;
    }
  }
  return true;
}

// WHEN [NOT] MATCHED THEN UPDATE SET … [WHERE c] | INSERT (…) VALUES (…) [WHERE c] of a
// MERGE: Oracle's condition after the action is PostgreSQL's AND before THEN. The last token
// used.
bool Rewriter::MergeClause(size_t when, size_t end) const {
  if (WordAt(when) != "WHEN") return false;
  size_t k = Next(when + 1, end);
  if (WordAt(k) == "NOT") k = Next(k + 1, end);
  return WordAt(k) == "MATCHED";
}

size_t Rewriter::MergeWhen(size_t when, size_t end) {
  const size_t then = OwnLevelWord(when, end, "THEN");
  size_t stop = then < end ? then + 1 : end;
  while (stop < end && !MergeClause(stop, end)) stop = OwnLevelWord(stop + 1, end, "WHEN");
  const size_t action = Next(then + 1, stop);
  Emit(Text(when), t_[when].begin);
  if (then >= end || action >= stop) return Range(when + 1, stop, 0), stop - 1;
  size_t where = OwnLevelWord(action, stop, "WHERE");
  if (WordAt(action) == "UPDATE") {
    const size_t drop = OwnLevelWord(action, stop, "DELETE");
    if (drop < stop) return MergeUpdateDelete(when, then, action, drop, stop);
  }
  Range(when + 1, then, 0);
  if (where < stop) {
    Emit(" AND (", t_[where].begin);
    Range(Next(where + 1, stop), stop, 1);
    Emit(") ", t_[where].begin);
  }
  Range(then, where, 0);
  if (where < stop) Emit(" ", t_[where].begin);
  return stop - 1;
}

// WHEN MATCHED THEN UPDATE SET c = e, … [WHERE c1] DELETE WHERE c2: Oracle deletes the rows
// the update changed for which c2 holds of their new values. The server's MERGE deletes first
// (c1 and c2 with each column set replaced by its new value), then updates. The last token
// used.
size_t Rewriter::MergeUpdateDelete(size_t when, size_t then, size_t action, size_t drop, size_t stop) {
  const size_t set = Next(action + 1, drop);
  const size_t where = OwnLevelWord(action, drop, "WHERE");
  const size_t deleteWhere = Next(drop + 1, stop);
  if (WordAt(set) != "SET" || WordAt(deleteWhere) != "WHERE") {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: MERGE … DELETE without WHERE",
               t_[drop].begin};
    return stop - 1;
  }
  // The target's columns tell its names written alone in the conditions from the source's.
  if (natural_ == nullptr && !out_.dmlTable.empty()) out_.columnTables.push_back(out_.dmlTable);
  // The new value of each column the update sets.
  std::map<std::string, std::pair<size_t, size_t>> values;
  for (const auto& a : Arguments(set, where)) {
    size_t column = Next(a.first, a.second);
    if (Is(Next(column + 1, a.second), SqlToken::Symbol, ".")) column = Next(Next(column + 1, a.second) + 1, a.second);
    const size_t eq = Next(column + 1, a.second);
    if (column < a.second && Is(eq, SqlToken::Symbol, "="))
      values[OracleWord(column)] = {Next(eq + 1, a.second), a.second};
  }
  const auto condition = [&](size_t from, size_t to, bool newValues) {
    Emit(" AND (", t_[from].begin);
    size_t done = from;
    for (size_t j = from; j < to && newValues; ++j) {
      if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) continue;
      size_t first = j, column = j;
      if (WordAt(j) == mergeAlias_ && Is(Next(j + 1, to), SqlToken::Symbol, ".")) {
        column = Next(Next(j + 1, to) + 1, to);
      } else if (Is(Prev(j), SqlToken::Symbol, ".")) {
        continue;  // a column of another table
      }
      const auto v = column < to ? values.find(OracleWord(column)) : values.end();
      if (v == values.end() && column == j && TargetColumn(j, to)) {
        // the target's column named alone, which the source may name too
        Range(done, j, 1);
        Emit(LowerAscii(mergeAlias_) + ".", t_[j].begin);
        done = j;
        continue;
      }
      if (v == values.end() || Is(Next(column + 1, to), SqlToken::Symbol, "(")) continue;
      Range(done, first, 1);
      Emit("(", t_[first].begin);
      Range(v->second.first, v->second.second, 1);
      Emit(")", t_[column].begin);
      done = j = column;
      ++done;
    }
    Range(done, to, 1);
    Emit(")", t_[std::min(to, t_.size() - 1)].begin);
  };
  // WHEN is written already.
  Range(when + 1, then, 0);
  if (where < drop) condition(Next(where + 1, drop), drop, false);
  condition(Next(deleteWhere + 1, stop), stop, true);
  Emit(" THEN DELETE ", t_[then].begin);
  Emit(Text(when), t_[when].begin);
  Range(when + 1, then, 0);
  if (where < drop) condition(Next(where + 1, drop), drop, false);
  Emit(" ", t_[then].begin);
  Range(then, where < drop ? where : drop, 0);
  return stop - 1;
}

// Whether the word at i, alone (no call, no qualifier), is a column of the MERGE's target.
bool Rewriter::TargetColumn(size_t i, size_t end) const {
  if (natural_ == nullptr || t_[i].kind != SqlToken::Word || Is(Next(i + 1, end), SqlToken::Symbol, ".") ||
      Is(Next(i + 1, end), SqlToken::Symbol, "("))
    return false;
  const auto names = natural_->find(out_.dmlTable);
  return names != natural_->end() &&
         std::find(names->second.begin(), names->second.end(), PgStored(i)) != names->second.end();
}

// RETURNING a, b INTO :x, :y: PostgreSQL returns the row; the library fills the out-binds.
size_t Rewriter::Returning(size_t i, size_t end) {
  const size_t into = OwnLevelWord(i + 1, end, "INTO");
  if (i == aggregateReturning_.returning) {
    // Aggregates of the changed rows, read under the target's alias or name; the statement's
    // count, after them, is the rows changed.
    const size_t dot = out_.dmlTable.rfind('.');
    const std::string alias =
        dmlAlias_.empty() ? out_.dmlTable.substr(dot == std::string::npos ? 0 : dot + 1)
                          : Quote(dmlAlias_, '"');
    Emit("RETURNING *) SELECT ", t_[i].begin);
    Range(i + 1, into, 1);
    Emit(", pg_catalog.count(*) FROM qoci_changed AS " + alias, t_[into].begin);
    out_.countInResult = true;
  } else {
    Emit(Text(i), t_[i].begin, true);
    Range(i + 1, into, 1);
  }
  for (size_t j = into + 1; j < end; ++j)
    if (t_[j].kind == SqlToken::Placeholder) out_.returningInto.push_back(PlaceholderName(j));
  return end - 1;
}

// INSERT INTO name [(columns)] / UPDATE name / DELETE [FROM] name / MERGE INTO name: the
// table for out_.dmlTable, its alias, and where the INSERT's column list stands.
void Rewriter::DmlTarget(size_t head, bool insert) {
  size_t j = Next(head + 1, t_.size());
  const std::string w = WordAt(head);
  if (insert || w == "MERGE") {
    if (WordAt(j) != "INTO") return;
    j = Next(j + 1, t_.size());
  } else if (w == "DELETE" && WordAt(j) == "FROM") {
    j = Next(j + 1, t_.size());
  }
  std::string name;
  while (j < t_.size() && (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName)) {
    name += PgWord(j);
    const size_t dot = Next(j + 1, t_.size());
    if (!Is(dot, SqlToken::Symbol, ".")) break;
    name += ".";
    j = Next(dot + 1, t_.size());
  }
  out_.dmlTable = name;
  const size_t list = Next(j + 1, t_.size());
  if (insert && Is(list, SqlToken::Symbol, "(")) insertColumns_ = list;
  static const std::set<std::string> kNoAlias = {"SET", "VALUES", "USING", "RETURNING",
                                                 "SELECT", "WITH", "LOG"};
  if (list < t_.size() &&
      (t_[list].kind == SqlToken::QuotedName ||
       (t_[list].kind == SqlToken::Word && !ClauseWord(WordAt(list)) &&
        kNoAlias.count(WordAt(list)) == 0)))
    dmlAlias_ = PgStored(list);
}

// INSERT ALL | FIRST … INTO name … INTO name …: each INTO's table for out_.intoTables.
void Rewriter::IntoTables(size_t first) {
  const size_t end = t_.size();
  for (size_t j = Next(first + 1, end); j < end; j = Next(j + 1, end)) {
    if (Is(j, SqlToken::Symbol, "(")) {
      j = Close(j, end);
      continue;
    }
    const std::string w = WordAt(j);
    if (w == "SELECT" || w == "WITH") break;
    if (w != "INTO") continue;
    std::string name;
    for (size_t k = Next(j + 1, end);
         k < end && (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName);) {
      name += PgWord(k);
      const size_t dot = Next(k + 1, end);
      if (!Is(dot, SqlToken::Symbol, ".")) break;
      name += ".";
      k = Next(dot + 1, end);
    }
    out_.intoTables.push_back(name);
  }
}

// UPDATE t alias SET alias.column = …, (alias.a, alias.b) = (…): Oracle lets SET name the
// target's columns through its alias or name, PostgreSQL only bare.
void Rewriter::SetTargets(size_t head) {
  const size_t end = t_.size();
  size_t set = end;
  for (size_t k = Next(head + 1, end); k < end; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) k = Close(k, end);
    if (k >= end || WordAt(k) == "WHERE" || WordAt(k) == "RETURNING") break;
    if (WordAt(k) == "SET") {
      set = k;
      break;
    }
  }
  if (set >= end) return;
  const size_t dot = out_.dmlTable.rfind('.');
  const std::string table =
      LowerAscii(dot == std::string::npos ? out_.dmlTable : out_.dmlTable.substr(dot + 1));
  const auto target = [&](size_t q) {
    if (q >= end || (t_[q].kind != SqlToken::Word && t_[q].kind != SqlToken::QuotedName)) return;
    const size_t d = Next(q + 1, end);
    if (!Is(d, SqlToken::Symbol, ".") || Is(Next(Next(d + 1, end) + 1, end), SqlToken::Symbol, "."))
      return;
    const std::string name = PgStored(q);
    if (name == dmlAlias_ || name == table) dropQualifier_.insert(q);
  };
  bool item = true;
  for (size_t k = Next(set + 1, end); k < end; k = Next(k + 1, end)) {
    const std::string w = WordAt(k);
    if (w == "WHERE" || w == "RETURNING" || w == "RETURN" || w == "LOG") break;
    if (item && Is(k, SqlToken::Symbol, "(")) {
      const size_t close = Close(k, end);
      bool inner = true;
      for (size_t j = Next(k + 1, close); j < close; j = Next(j + 1, close)) {
        if (inner) target(j);
        inner = Is(j, SqlToken::Symbol, ",");
      }
      k = close;
      item = false;
      continue;
    }
    if (item) target(k);
    if (Is(k, SqlToken::Symbol, "(")) k = Close(k, end);
    item = Is(k, SqlToken::Symbol, ",");
  }
}

// Whether the column (PostgreSQL's stored name) or the place is a TIMESTAMP WITH TIME ZONE
// column of the target.
bool Rewriter::ZonedTarget(const std::string& column, int place) const {
  return clobs_ != nullptr && Among(clobs_->zonedNames, clobs_->zonedPlaces, column, place);
}

// The column named by tokens first..last, of the target of an UPDATE or DELETE outside any
// query of it, is a TIMESTAMP WITH TIME ZONE column.
bool Rewriter::ZonedTargetColumn(size_t first, size_t last) const {
  if (clobs_ == nullptr || out_.dmlTable.empty() || EnclosingSelect(first) != std::string::npos)
    return false;
  if (first != last) {
    const std::string qualifier = PgStored(Prev(Prev(last)));
    const size_t dot = out_.dmlTable.rfind('.');
    const std::string table =
        LowerAscii(dot == std::string::npos ? out_.dmlTable : out_.dmlTable.substr(dot + 1));
    if (qualifier != dmlAlias_ && qualifier != table) return false;
  }
  return ZonedTarget(PgStored(last), -1);
}

// The literals and placeholders an INSERT's VALUES or an UPDATE's SET (a MERGE's too) give
// alone to a TIMESTAMP WITH TIME ZONE column of the target: Oracle reads such a text by
// NLS_TIMESTAMP_TZ_FORMAT, where the server would read the type's record text.
void Rewriter::ZonedValues() {
  if (clobs_ == nullptr) return;
  // A multi-table INSERT's VALUES go to the table of the INTO before them.
  const size_t head = Next(0, t_.size());
  const bool oneTable = !(WordAt(head) == "INSERT" &&
                          (WordAt(Next(head + 1, t_.size())) == "ALL" ||
                           WordAt(Next(head + 1, t_.size())) == "FIRST"));
  const ClobColumns* target = oneTable ? clobs_ : nullptr;
  size_t intos = 0;
  const auto zonedTarget = [&](const std::string& column, int place) {
    return Among(target->zonedNames, target->zonedPlaces, column, place);
  };
  // A value of an expression given to a text column is written as Oracle writes it as text
  // (a number by the session's decimal character, without a 0 before its point; a CHAR with
  // its blanks); a literal, a placeholder, NULL and DEFAULT are given as they are.
  const auto textValue = [&](size_t from, size_t to, const std::string& column, int place) {
    if (!Among(target->textNames, target->textPlaces, column, place)) return;
    const size_t first = Next(from, to);
    if (first >= to) return;
    size_t last = first;
    for (size_t k = first; k < to; k = Next(k + 1, to)) last = k;
    if (WordAt(first) == "DEFAULT" || WordAt(first) == "SELECT") return;
    if (first == last && (t_[first].kind == SqlToken::String ||
                          t_[first].kind == SqlToken::Placeholder || WordAt(first) == "NULL"))
      return;
    before_[first] += "qoci.ora_text(";
    after_[last] = ")" + after_[last];
  };
  // A text literal given alone to a number column is read as Oracle reads a number.
  const auto numberTarget = [&](size_t v, const std::string& column, int place) {
    return t_[v].kind == SqlToken::String &&
           Among(target->numberNames, target->numberPlaces, column, place);
  };
  // and one given to a DATE column by the session's date format, with Oracle's errors
  const auto dateTarget = [&](size_t v, const std::string& column, int place) {
    return t_[v].kind == SqlToken::String &&
           Among(target->dateNames, target->datePlaces, column, place);
  };
  const size_t end = t_.size();
  const auto single = [&](size_t from, size_t to) {
    const size_t v = Next(from, to);
    if (v >= to || Next(v + 1, to) < to) return std::string::npos;
    if (t_[v].kind == SqlToken::Placeholder ||
        (t_[v].kind == SqlToken::String && Text(v)[0] == '\''))
      return v;
    return std::string::npos;
  };
  for (size_t k = 0; k < end; ++k) {
    const std::string w = WordAt(k);
    if (!oneTable && w == "INTO") {
      target = intos < clobs_->intos.size() ? &clobs_->intos[intos] : nullptr;
      ++intos;
    }
    if (target == nullptr) continue;
    if (w == "VALUES" && Is(Next(k + 1, end), SqlToken::Symbol, "(")) {
      const size_t open = Next(k + 1, end);
      // The column list before VALUES, or none: the values go by place.
      std::vector<std::string> columns;
      const size_t listClose = Prev(k);
      const bool listed = Is(listClose, SqlToken::Symbol, ")");
      if (listed) {
        size_t listOpen = std::string::npos;
        for (size_t j = listClose; j-- > 0;)
          if (Is(j, SqlToken::Symbol, "(") && closing_[j] == listClose) {
            listOpen = j;
            break;
          }
        if (listOpen == std::string::npos) continue;
        for (const auto& [cb, ce] : Arguments(listOpen, listClose)) {
          size_t name = Next(cb, ce);
          while (Is(Next(name + 1, ce), SqlToken::Symbol, ".")) name = Next(Next(name + 1, ce) + 1, ce);
          columns.push_back(name < ce ? PgStored(name) : std::string());
        }
      }
      const auto args = Arguments(open, Close(open, end));
      for (size_t n = 0; n < args.size(); ++n) {
        if (!listed || n < columns.size())
          textValue(args[n].first, args[n].second, listed ? columns[n] : std::string(),
                    static_cast<int>(n));
        // a multi-table INSERT's value for a CLOB or BLOB column of its INTO's table becomes
        // one, as a single table's VALUES do (ClobValues)
        if (!oneTable && (!listed || n < columns.size()) &&
            Among(target->names, target->places, listed ? columns[n] : std::string(),
                  static_cast<int>(n))) {
          const size_t first = Next(args[n].first, args[n].second);
          if (first < args[n].second) {
            before_[first] += "qoci.clob_of((";
            after_[Prev(args[n].second)] = "))" + after_[Prev(args[n].second)];
          }
        }
        const size_t v = single(args[n].first, args[n].second);
        if (v == std::string::npos) continue;
        if (listed ? n < columns.size() && zonedTarget(columns[n], -1)
                   : zonedTarget("", static_cast<int>(n)))
          zonedOperands_.insert(v);
        else if (listed ? n < columns.size() && numberTarget(v, columns[n], -1)
                        : numberTarget(v, "", static_cast<int>(n)))
          numberOperands_.insert(v);
        else if (listed ? n < columns.size() && dateTarget(v, columns[n], -1)
                        : dateTarget(v, "", static_cast<int>(n)))
          dateOperands_.insert(v);
      }
    } else if (w == "SET" && k > 0 && oneTable) {
      // SET c = v, … up to the clause that follows at the same level.
      int level = 0;
      size_t from = k + 1;
      for (size_t j = k + 1; j <= end; ++j) {
        const bool last = j == end || (level == 0 && (Is(j, SqlToken::Symbol, ")") ||
                                                      Is(j, SqlToken::Symbol, ";") ||
                                                      WordAt(j) == "WHERE" || WordAt(j) == "WHEN" ||
                                                      WordAt(j) == "DELETE" ||
                                                      WordAt(j) == "RETURNING"));
        if (last || (level == 0 && Is(j, SqlToken::Symbol, ","))) {
          size_t column = Next(from, j);
          while (column < j && Is(Next(column + 1, j), SqlToken::Symbol, "."))
            column = Next(Next(column + 1, j) + 1, j);
          const size_t assign = column < j ? Next(column + 1, j) : j;
          if (column < j && t_[column].kind != SqlToken::Symbol &&
              Is(assign, SqlToken::Symbol, "=")) {
            textValue(assign + 1, j, PgStored(column), -1);
            const size_t v = single(assign + 1, j);
            if (v != std::string::npos && zonedTarget(PgStored(column), -1))
              zonedOperands_.insert(v);
            else if (v != std::string::npos && numberTarget(v, PgStored(column), -1))
              numberOperands_.insert(v);
            else if (v != std::string::npos && dateTarget(v, PgStored(column), -1))
              dateOperands_.insert(v);
          }
          from = j + 1;
        }
        if (last) break;
        if (Is(j, SqlToken::Symbol, "(")) ++level;
        if (Is(j, SqlToken::Symbol, ")")) --level;
      }
    }
  }
}

// The items of INSERT … SELECT given to a text column of the target that are a CHAR column
// or LOWER, UPPER or INITCAP of one: Oracle stores the CHAR with its blanks in a VARCHAR2,
// where the server's assignment cuts them; each goes as its text with its blanks. (VALUES and
// SET give theirs as Oracle's text already.)
void Rewriter::CharsIntoText() {
  const size_t end = t_.size(), head = Next(0, end);
  if (clobs_ == nullptr || clobs_->textNames.empty() || WordAt(head) != "INSERT") return;
  CharItemsIntoText(head, end, insertColumns_, clobs_->textNames, clobs_->textPlaces);
}

// The same for an INSERT … SELECT a block runs, head..end: the target's VARCHAR2 columns are
// those of the columns the catalog gives, asked for in the first rewrite.
void Rewriter::BlockCharsIntoText(size_t head, size_t end) {
  constexpr size_t npos = std::string::npos;
  const size_t into = Next(head + 1, end);
  if (WordAt(into) != "INTO") return;
  std::string table;
  size_t after = npos;
  for (size_t k = Next(into + 1, end);
       k < end && (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName);) {
    table += PgWord(k);
    const size_t dot = Next(k + 1, end);
    if (!Is(dot, SqlToken::Symbol, ".")) {
      after = dot;
      break;
    }
    table += ".";
    k = Next(dot + 1, end);
  }
  if (table.empty() || after >= end) return;
  // an alias may stand before the column list or the query
  if (t_[after].kind == SqlToken::Word && WordAt(after) != "SELECT" && WordAt(after) != "WITH")
    after = Next(after + 1, end);
  size_t list = npos, query = after;
  if (Is(after, SqlToken::Symbol, "(") && WordAt(Next(after + 1, end)) != "SELECT" &&
      WordAt(Next(after + 1, end)) != "WITH") {
    list = after;
    query = Next(Close(after, end) + 1, end);
  }
  if (WordAt(query) != "SELECT" && WordAt(query) != "WITH" && WordAt(query) != "VALUES" &&
      !Is(query, SqlToken::Symbol, "("))
    return;
  if (natural_ == nullptr) {
    out_.columnTables.push_back(table);
    return;
  }
  std::vector<std::string> textNames;
  std::vector<int> textPlaces;
  BlockTextColumns(table, textNames, textPlaces);
  if (!textNames.empty()) CharItemsIntoText(head, end, list, textNames, textPlaces);
}

// The text columns of a table a block writes, by name and by place, from the columns the
// catalog gives (natural_); none when they are not known.
void Rewriter::BlockTextColumns(const std::string& table, std::vector<std::string>& names,
                                std::vector<int>& places) const {
  if (natural_ == nullptr) return;
  const auto columns = natural_->find(table), types = natural_->find("%" + table);
  if (columns == natural_->end() || types == natural_->end()) return;
  for (size_t n = 0; n < columns->second.size() && n < types->second.size(); ++n) {
    const std::string& type = types->second[n];
    if (type.rfind("character varying", 0) != 0 && type != "text") continue;
    names.push_back(columns->second[n]);
    places.push_back(static_cast<int>(n));
  }
}

// The CHAR items of INSERT head..end whose column list opens at list (npos for none) given to
// the text columns names, or by place to places. In a block the values of VALUES too, which
// the block's assignment would cut (the top level gives them as Oracle's text already).
void Rewriter::CharItemsIntoText(size_t head, size_t end, size_t list,
                                 const std::vector<std::string>& names,
                                 const std::vector<int>& places) {
  constexpr size_t npos = std::string::npos;
  const std::string mode = WordAt(Next(head + 1, end));
  if (mode == "ALL" || mode == "FIRST") return;
  std::vector<std::string> columns;
  size_t j = Next(head + 1, end);
  if (list != npos && WordAt(Next(list + 1, end)) != "SELECT" &&
      WordAt(Next(list + 1, end)) != "WITH") {
    const size_t listClose = Close(list, end);
    for (const auto& [cb, ce] : Arguments(list, listClose)) {
      const size_t name = Next(cb, ce);
      columns.push_back(name < ce ? PgStored(name) : std::string());
    }
    j = Next(listClose + 1, end);
  }
  const auto wrap = [&](const std::vector<std::pair<size_t, size_t>>& items) {
    for (size_t n = 0; n < items.size(); ++n) {
      const bool text = columns.empty()
                            ? std::find(places.begin(), places.end(), static_cast<int>(n)) !=
                                  places.end()
                            : n < columns.size() &&
                                  std::find(names.begin(), names.end(), columns[n]) != names.end();
      const auto [first, last] = items[n];
      // a CHAR alone, or the CHAR results of a CASE, NVL, DECODE … that is the item
      std::vector<std::pair<size_t, size_t>> results;
      const size_t charEnd = text ? CharItemEnd(first, last, &results) : npos;
      if (charEnd == npos) continue;
      if (results.empty()) results.emplace_back(first, charEnd);
      for (const auto& [from, to] : results) {
        before_[from] += "qoci.char_text(";
        after_[to] = ")" + after_[to];
      }
    }
  };
  // the query's first SELECT: in the parentheses it stands in, past its WITH's queries
  size_t select = npos;
  while (j < end && select == npos) {
    const std::string w = WordAt(j);
    if (w == "VALUES") {
      const size_t open = Next(j + 1, end);
      if (plsql_ && Is(open, SqlToken::Symbol, "(")) {
        std::vector<std::pair<size_t, size_t>> items;
        for (const auto& [from, to] : Arguments(open, Close(open, end)))
          if (Next(from, to) < to) items.emplace_back(Next(from, to), Prev(to));
        wrap(items);
      }
      return;
    }
    if (Is(j, SqlToken::Symbol, "(")) {
      const std::string inner = WordAt(Next(j + 1, end));
      if ((inner == "SELECT" || inner == "WITH") && WordAt(Prev(j)) != "AS") {
        j = Next(j + 1, end);
        continue;
      }
      j = Next(Close(j, end) + 1, end);
      continue;
    }
    if (w == "SELECT") select = j;
    j = Next(j + 1, end);
  }
  if (select == npos) return;
  for (size_t q : SetChainFrom(select, end)) wrap(SelectItems(q, end));
}

// Whether the column (PostgreSQL's stored name) or the place is a CLOB of the target.
bool Rewriter::ClobTarget(const std::string& column, int place) const {
  if (clobs_ == nullptr) return false;
  if (!column.empty())
    return std::find(clobs_->names.begin(), clobs_->names.end(), column) != clobs_->names.end();
  return std::find(clobs_->places.begin(), clobs_->places.end(), place) != clobs_->places.end();
}

// VALUES (…) of an INSERT into a table with CLOB columns: their values go through
// qoci.clob_of, which makes text a CLOB and keeps a CLOB as it is.
size_t Rewriter::ClobValues(size_t values, size_t open, size_t end) {
  const size_t close = Close(open, end);
  std::vector<std::string> columns;
  if (insertColumns_ != std::string::npos) {
    const size_t listClose = Close(insertColumns_, end);
    for (const auto& [cb, ce] : Arguments(insertColumns_, listClose)) {
      const size_t name = Next(cb, ce);
      columns.push_back(name < ce ? PgStored(name) : std::string());
    }
  }
  Emit(Text(values) + " (", t_[values].begin);
  const auto args = Arguments(open, close);
  for (size_t k = 0; k < args.size(); ++k) {
    if (k > 0) Emit(", ", t_[args[k].first - 1].begin);
    const bool clob = ClobTarget(k < columns.size() ? columns[k] : std::string(),
                                 insertColumns_ == std::string::npos ? static_cast<int>(k) : -1);
    if (clob) Emit("qoci.clob_of", t_[args[k].first].begin);
    if (clob)
      Argument(args[k], close, 1);
    else
      Range(args[k].first, args[k].second, 1);
  }
  if (close < end) Emit(")", t_[close].begin);
  return close;
}

// SET a = …, b = … of an UPDATE of a table with CLOB columns: their values as in ClobValues.
size_t Rewriter::ClobSet(size_t set, size_t end) {
  const size_t stop = std::min(OwnLevelWord(set + 1, end, "WHERE"),
                               OwnLevelWord(set + 1, end, "RETURNING"));
  Emit(Text(set) + " ", t_[set].begin);
  std::vector<std::pair<size_t, size_t>> items;
  size_t from = set + 1;
  int level = 0;
  for (size_t j = set + 1; j <= stop; ++j) {
    if (j < stop && Is(j, SqlToken::Symbol, "(")) ++level;
    if (j < stop && Is(j, SqlToken::Symbol, ")")) --level;
    if (j == stop || (level == 0 && Is(j, SqlToken::Symbol, ","))) {
      items.emplace_back(from, j);
      from = j + 1;
    }
  }
  for (size_t k = 0; k < items.size(); ++k) {
    const auto [ib, ie] = items[k];
    if (k > 0) Emit(", ", t_[ib - 1].begin);
    const size_t column = Next(ib, ie);
    const size_t assign = Next(column + 1, ie);
    if (column < ie && t_[column].kind != SqlToken::Symbol && Is(assign, SqlToken::Symbol, "=") &&
        ClobTarget(PgStored(column), -1)) {
      Range(ib, assign + 1, 1);
      Emit(" qoci.clob_of", t_[assign].begin);
      Argument({assign + 1, ie}, ie, 1);
    } else {
      Range(ib, ie, 1);
    }
  }
  return stop - 1;
}

}  // namespace qoci::rewrite
