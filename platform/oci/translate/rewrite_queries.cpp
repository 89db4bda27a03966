// Queries: joins (NATURAL, USING, qualified columns), set operators and their column types,
// WITH (recursive and searched), PIVOT and UNPIVOT, ROWNUM and FETCH limits, grouping and
// sorting, * of tables and FOR UPDATE OF.
#include "platform/oci/translate/rewriter.h"
#include "platform/rtl/c_numbers.h"

namespace qoci::rewrite {

// Whether the statement sorts text anywhere (ORDER BY of a query, of a window, of WITHIN
// GROUP or KEEP): a session whose sort is linguistic cannot run it here. Without the catalog,
// a key that is a column's name alone leaves it to the columns' types (the tables are noted);
// any other key not plainly a number, a date or an interval counts as text.
void Rewriter::TextSorts() {
  const size_t end = t_.size();
  static const std::set<std::string> kEnds = {"FETCH", "OFFSET", "FOR", "UNION", "MINUS",
                                              "INTERSECT", "EXCEPT", "ROWS", "RANGE",
                                              "GROUPS", "LIMIT", "INTO", "LOOP", "THEN"};
  // under a linguistic sort every key is weighed, each text one sorted by the sort's keys, and
  // so is each of a stored unit's
  const bool every = !sort_.empty() || sessionKeys_;
  for (size_t k = 0; k < end && (every || out_.textSort != 2); ++k) {
    if (WordAt(k) != "ORDER") continue;
    size_t by = Next(k + 1, end);
    if (WordAt(by) == "SIBLINGS") by = Next(by + 1, end);
    if (WordAt(by) != "BY") continue;
    const size_t select = EnclosingSelect(k);
    size_t first = Next(by + 1, end);
    int level = 0, cases = 0;  // a CASE's THEN is the key's own
    for (size_t j = first; j <= end; j = j < end ? Next(j + 1, end) : end + 1) {
      if (level == 0 && WordAt(j) == "CASE") ++cases;
      if (level == 0 && WordAt(j) == "END" && cases > 0) --cases;
      const bool last =
          j >= end ||
          (level == 0 && (Is(j, SqlToken::Symbol, ")") || Is(j, SqlToken::Symbol, ";") ||
                          (kEnds.count(WordAt(j)) != 0 && !(cases > 0 && WordAt(j) == "THEN"))));
      if (j < end && Is(j, SqlToken::Symbol, "(")) ++level;
      if (j < end && Is(j, SqlToken::Symbol, ")") && level > 0 && !last) --level;
      if (!last && !(level == 0 && Is(j, SqlToken::Symbol, ","))) continue;
      // the key first..j without ASC, DESC and NULLS FIRST or LAST
      size_t keyEnd = j;
      for (size_t p = Prev(keyEnd); p != std::string::npos && p >= first; p = Prev(keyEnd)) {
        const std::string w = WordAt(p);
        if (w != "ASC" && w != "DESC" && w != "NULLS" && w != "FIRST" && w != "LAST") break;
        keyEnd = p;
      }
      if (first < keyEnd) WeighSortKey(first, keyEnd, select);
      if (last || (!every && out_.textSort == 2)) break;
      first = Next(j + 1, end);
    }
  }
}

void Rewriter::WeighSortKey(size_t first, size_t keyEnd, size_t select, size_t orderKey) {
  const size_t end = t_.size();
  auto plain = [](Kind k) {
    return k == Kind::Number || k == Kind::Date || k == Kind::Timestamp || k == Kind::Interval ||
           k == Kind::Null;
  };
  // a position or an alias of the select list stands for its item
  if (select != std::string::npos && Next(first + 1, keyEnd) >= keyEnd) {
    const auto items = SelectItems(select, end);
    if (t_[first].kind == SqlToken::Number) {
      const size_t n = std::strtoul(Text(first).c_str(), nullptr, 10);
      if (n >= 1 && n <= items.size()) {
        WeighSortKey(items[n - 1].first, ItemExpressionEnd(items[n - 1]), std::string::npos,
                     first);
        return;
      }
    } else if (t_[first].kind == SqlToken::Word || t_[first].kind == SqlToken::QuotedName) {
      for (const auto& item : items) {
        const size_t alias = item.second;
        if (alias > item.first && PgStored(alias) == PgStored(first) &&
            ItemExpressionEnd(item) <= alias) {
          WeighSortKey(item.first, ItemExpressionEnd(item), std::string::npos, first);
          return;
        }
      }
    }
  }
  const bool catalog = natural_ != nullptr;
  // A CLOB or BLOB column cannot be sorted (a query's own key, known from the catalog).
  const size_t column = ColumnNameEnd(first, end);
  if (!plsql_ && column != std::string::npos && Next(column + 1, keyEnd) >= keyEnd) {
    const std::string type = ColumnTypeAt(first, column);
    const bool blob = type == "blob" || type == "qoci.blob";
    if ((blob || type == "clob" || type == "qoci.clob") && failed_.text.empty())
      failed_ = {932,
                 std::string("inconsistent datatypes: expected - got ") + (blob ? "BLOB" : "CLOB"),
                 t_[first].begin};
  }
  noCatalog_ = !catalog;
  const Kind kind = KindOf(first, keyEnd);
  noCatalog_ = false;
  if (plain(kind)) return;
  if (sessionKeys_) SessionSortKey(first, keyEnd, orderKey);
  const size_t name = ColumnNameEnd(first, end);
  if (!catalog && name != std::string::npos && Next(name + 1, keyEnd) >= keyEnd) {
    const size_t from = EnclosingSelect(first);
    if (from != std::string::npos)
      for (const auto& t : FromTables(from, end)) out_.sortTables.push_back(t.first);
    out_.textSort = 1;
    return;
  }
  out_.textSort = 2;
  if (!sort_.empty() && !sessionKeys_) SortByKeys(first, keyEnd, orderKey);
}

// A key of a stored unit's query that may be text: the session's sort key of it goes first,
// NULL under the binary sort (the key alone sorts then) and the RUSSIAN key under RUSSIAN, so
// that the unit sorts by the sort of the session that calls it: a query's own ORDER BY (of a
// DISTINCT query or a set operation through a hidden column, as under the session's sort), a
// window's and LISTAGG's. Other aggregates take one key alone.
void Rewriter::SessionSortKey(size_t first, size_t keyEnd, size_t orderKey) {
  const size_t key = orderKey == std::string::npos ? first : orderKey;
  const size_t select = EnclosingSelect(key);
  if (select == std::string::npos) return;
  if (InOwnOrderBy(select, key)) {
    const std::vector<size_t> queries = SetQueriesOf(select);
    const std::string head = WordAt(Next(select + 1, t_.size()));
    if (queries.empty()) return;
    for (size_t j = Next(select + 1, t_.size()); queries.size() == 1 && j < key;
         j = Next(j + 1, t_.size())) {
      if (Is(j, SqlToken::Symbol, "(")) j = closing_[j];
      const std::string w = j < t_.size() ? WordAt(j) : "";
      if (w == "UNION" || w == "MINUS" || w == "INTERSECT" || w == "EXCEPT") return;
    }
    if ((queries.size() > 1 || head == "DISTINCT" || head == "UNIQUE") && sessionView_ &&
        ViewSortedOutside(queries))
      return;
    if (queries.size() > 1 || head == "DISTINCT" || head == "UNIQUE")
      return SortByHiddenKeys(queries, first, keyEnd, orderKey);
  } else {
    const size_t group = Prev(OpenBefore(key));
    const size_t call = WordAt(group) == "GROUP" && WordAt(Prev(group)) == "WITHIN" &&
                                Is(Prev(Prev(group)), SqlToken::Symbol, ")")
                            ? OpenBefore(Prev(Prev(group)))
                            : std::string::npos;
    const bool listagg = call != std::string::npos && call > 0 && WordAt(Prev(call)) == "LISTAGG";
    if (const size_t close = DiscreteOfText(key); close != std::string::npos) {
      // the value with the caller's key: qoci.percentile_disc(p) WITHIN GROUP (ORDER BY
      // qoci.sorted_text((w), qoci.session_sort_key((w)), descending))
      DiscreteKey(Prev(call), first, keyEnd,
                  "qoci.session_sort_key((" + TranslatedAside(first, keyEnd) + "))");
      return;
    }
    const auto [argument, argumentEnd] = HypotheticalArgument(key);
    if (WordAt(group) != "OVER" && !listagg && argument == std::string::npos) return;
    if (argument != std::string::npos) SessionKeyAt(argument, argumentEnd, argument, "", ", ");
  }
  SessionKeyAt(
      first, keyEnd, key, "",
      SortModifiers(orderKey == std::string::npos ? keyEnd : Next(orderKey + 1, t_.size())) + ", ");
}

// The argument of RANK, DENSE_RANK, CUME_DIST or PERCENT_RANK (…) WITHIN GROUP (ORDER BY …)
// that the key at key stands for (its first token and its end), or npos twice: the hypothetical
// row's value sorts among the rows' values as they do.
std::pair<size_t, size_t> Rewriter::HypotheticalArgument(size_t key) const {
  constexpr size_t npos = std::string::npos;
  static const std::set<std::string> kHypothetical = {"RANK", "DENSE_RANK", "CUME_DIST",
                                                      "PERCENT_RANK"};
  const size_t open = OpenBefore(key);
  const size_t group = open == npos ? npos : Prev(open);
  if (group == npos || WordAt(group) != "GROUP" || WordAt(Prev(group)) != "WITHIN")
    return {npos, npos};
  const size_t argsClose = Prev(Prev(group));
  const size_t argsOpen = Is(argsClose, SqlToken::Symbol, ")") ? OpenBefore(argsClose) : npos;
  if (argsOpen == npos || argsOpen == 0 || kHypothetical.count(WordAt(Prev(argsOpen))) == 0)
    return {npos, npos};
  const auto keys = Arguments(open, Close(open, t_.size()));
  size_t place = 0;
  while (place < keys.size() && keys[place].second <= key) ++place;
  const auto args = Arguments(argsOpen, argsClose);
  if (place >= args.size()) return {npos, npos};
  const size_t first = Next(args[place].first, args[place].second);
  if (first >= args[place].second) return {npos, npos};
  return {first, args[place].second};
}

// PERCENTILE_DISC (at call) WITHIN GROUP (ORDER BY the text key first..keyEnd) as the schema's,
// whose key is the value with its sort key (sortKey) and its direction.
void Rewriter::DiscreteKey(size_t call, size_t first, size_t keyEnd, const std::string& sortKey) {
  replaced_[call] = {call + 1, "qoci.percentile_disc"};
  before_[first] = "qoci.sorted_text((" + before_[first];
  after_[Prev(keyEnd)] +=
      "), " + sortKey + ", " + (WordAt(keyEnd) == "DESC" ? "true" : "false") + ")";
}

// The ')' that ends WITHIN GROUP (ORDER BY …) of PERCENTILE_DISC (…) with no OVER after it, whose
// one key is at key; npos for any other key. (Its key is text where this is asked.)
size_t Rewriter::DiscreteOfText(size_t key) const {
  constexpr size_t npos = std::string::npos;
  const size_t open = OpenBefore(key);
  const size_t group = open == npos ? npos : Prev(open);
  if (group == npos || WordAt(group) != "GROUP" || WordAt(Prev(group)) != "WITHIN") return npos;
  const size_t argsClose = Prev(Prev(group));
  const size_t argsOpen = Is(argsClose, SqlToken::Symbol, ")") ? OpenBefore(argsClose) : npos;
  if (argsOpen == npos || argsOpen == 0 || WordAt(Prev(argsOpen)) != "PERCENTILE_DISC" ||
      Is(Prev(Prev(argsOpen)), SqlToken::Symbol, "."))
    return npos;
  const size_t close = Close(open, t_.size());
  if (close >= t_.size() || WordAt(Next(close + 1, t_.size())) == "OVER") return npos;
  return close;
}

// The session's sort key of the expression [from, to) written before the token at, then suffix;
// a literal alone is a text to it.
void Rewriter::SessionKeyAt(size_t from, size_t to, size_t at, const std::string& lead,
                            const std::string& suffix) {
  const size_t first = Next(from, to);
  const bool literal =
      first < to && t_[first].kind == SqlToken::String && Next(first + 1, to) >= to;
  CopyAndPaste(from, to, at, lead + "qoci.session_sort_key((",
               (literal ? ")::text)" : "))") + suffix);
}

void Rewriter::CopyAndPaste(size_t from, size_t to, size_t at, std::string prefix,
                            std::string suffix) {
  copyAt_[from].push_back({to, copies_.size()});
  pasteAt_[at].push_back({copies_.size(), std::move(prefix), std::move(suffix)});
  copies_.emplace_back();
}

// The copies that start at token i, then the pastes before it. Inside a copy nothing is copied
// or pasted again.
void Rewriter::SortKeysAt(size_t i) {
  if (copying_ != 0) return;
  if (const auto c = copyAt_.find(i); c != copyAt_.end()) {
    ++copying_;
    for (const SortKeyCopy& copy : c->second) copies_[copy.slot] = TranslatedAside(i, copy.to);
    --copying_;
  }
  if (const auto p = pasteAt_.find(i); p != pasteAt_.end())
    for (const SortKeyPaste& paste : p->second)
      Emit(paste.prefix + copies_[paste.slot] + paste.suffix, t_[i].begin);
}

// A text key of ORDER BY under the session's linguistic sort sorts by NLSSORT's key of it; a
// position or an alias (orderKey) by the key of its item's expression. The server sorts a
// DISTINCT query or a set operation by its select list alone: there the key goes into the list
// as a hidden column (a function of an item, so the rows kept are the same) and the query sorts
// by that column; where such a column could be seen, the statement is refused.
void Rewriter::SortByKeys(size_t first, size_t keyEnd, size_t orderKey) {
  const size_t key = orderKey == std::string::npos ? first : orderKey;
  const size_t select = EnclosingSelect(key);
  if (select == std::string::npos) {
    if (plsql_) out_.sortUnkeyed = true;  // a window's or an aggregate's key inside a block
  } else if (!InOwnOrderBy(select, key)) {
    // a window's or an aggregate's key: the server takes it as it is; the hypothetical row's
    // value it stands for is keyed alike
    if (const auto [argument, argumentEnd] = HypotheticalArgument(key);
        argument != std::string::npos) {
      before_[argument] = "qoci.nlssort((" + before_[argument];
      after_[Prev(argumentEnd)] += "), " + SqlLiteral("NLS_SORT=" + sort_) + ")";
    }
    // PERCENTILE_DISC gives a value, not its key: the pair of both sorts, the value is read
    if (DiscreteOfText(key) != std::string::npos) {
      const size_t call = Prev(OpenBefore(Prev(Prev(Prev(OpenBefore(key))))));
      DiscreteKey(call, first, keyEnd,
                  "qoci.nlssort((" + TranslatedAside(first, keyEnd) + "), " +
                      SqlLiteral("NLS_SORT=" + sort_) + ")");
      return;
    }
  } else {
    const std::vector<size_t> queries = SetQueriesOf(select);
    const std::string head = WordAt(Next(select + 1, t_.size()));
    if (queries.empty()) {
      out_.sortUnkeyed = true;
      return;
    }
    // a query in parentheses of a set operation the ORDER BY sorts: its operators come after it
    for (size_t j = Next(select + 1, t_.size()); queries.size() == 1 && j < key;
         j = Next(j + 1, t_.size())) {
      if (Is(j, SqlToken::Symbol, "(")) j = closing_[j];
      const std::string w = j < t_.size() ? WordAt(j) : "";
      if (w == "UNION" || w == "MINUS" || w == "INTERSECT" || w == "EXCEPT") {
        out_.sortUnkeyed = true;
        return;
      }
    }
    if (queries.size() > 1 || head == "DISTINCT" || head == "UNIQUE") {
      SortByHiddenKeys(queries, first, keyEnd, orderKey);
      return;
    }
  }
  const std::string nls = "), " + SqlLiteral("NLS_SORT=" + sort_) + ")";
  if (orderKey == std::string::npos) {
    before_[first] = "qoci.nlssort((" + before_[first];
    after_[Prev(keyEnd)] += nls;
    return;
  }
  replaced_[orderKey] = {orderKey + 1, "qoci.nlssort((" + TranslatedAside(first, keyEnd) + nls};
}

// The server's text for the tokens [a, b), leaving the marks the statement's own rewrite reads
// as they were.
std::string Rewriter::TranslatedAside(size_t a, size_t b) {
  const auto before = before_;
  const auto after = after_;
  const auto replaced = replaced_;
  const auto closeAfter = closeAfter_;
  const auto copies = copies_;
  const std::string text = Translated(a, b);
  before_ = before;
  after_ = after;
  replaced_ = replaced;
  closeAfter_ = closeAfter;
  copies_ = copies;
  return text;
}

// Whether the ORDER BY that holds the token at key is the query's own (at select's level), not
// a window's or an aggregate's.
bool Rewriter::InOwnOrderBy(size_t select, size_t key) const {
  const size_t open = OpenBefore(key);
  return open == std::string::npos || open < select;
}

// The SELECT of each query of the set operation whose last query is at last, in order (last
// alone for a query of no set operation); empty when a query of it stands in parentheses.
std::vector<size_t> Rewriter::SetQueriesOf(size_t last) const {
  std::vector<size_t> queries{last};
  for (size_t q = last;;) {
    size_t op = Prev(q);
    if (op != std::string::npos && (WordAt(op) == "ALL" || WordAt(op) == "DISTINCT")) op = Prev(op);
    const std::string w = op == std::string::npos ? "" : WordAt(op);
    if (w != "UNION" && w != "INTERSECT" && w != "MINUS" && w != "EXCEPT") break;
    if (ParenthesizedQueryBefore(op)) return {};
    q = EnclosingSelect(op);
    if (q == std::string::npos) return {};
    queries.insert(queries.begin(), q);
  }
  return queries;
}

// Whether a query of a set operation in parentheses of its own ends just before the operator
// at op, as in "(SELECT …) UNION": not a subquery's parentheses inside a query's condition.
bool Rewriter::ParenthesizedQueryBefore(size_t op) const {
  const size_t close = Prev(op);
  if (!Is(close, SqlToken::Symbol, ")")) return false;
  const size_t open = OpenBefore(close);
  if (open == std::string::npos) return true;
  const std::string w = WordAt(Next(open + 1, t_.size()));
  if (w != "SELECT" && w != "WITH" && !Is(Next(open + 1, t_.size()), SqlToken::Symbol, "("))
    return false;
  const size_t before = Prev(open);
  const std::string b = before == std::string::npos ? "" : WordAt(before);
  return before == std::string::npos || b.empty() || b == "UNION" || b == "INTERSECT" ||
         b == "MINUS" || b == "EXCEPT" || b == "ALL" || b == "DISTINCT" || b == "FROM" ||
         b == "AS" || b == "BY";
}

// The token that ends the select list of the SELECT at select: its FROM or INTO.
size_t Rewriter::SelectListEnd(size_t select) const {
  int level = 0;
  for (size_t k = Next(select + 1, t_.size()); k < t_.size(); k = Next(k + 1, t_.size())) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")") && level-- == 0) return k;
    const std::string w = WordAt(k);
    if (level == 0 && (w == "FROM" || w == "INTO" || Is(k, SqlToken::Symbol, ";"))) return k;
  }
  return t_.size();
}

// Whether a column added to the select list of the query at select stays out of sight: the
// statement's own query (the client hides such columns), a query of a block whose rows its
// variables take, or the rows of a FROM that lists its columns (or is at such a place itself).
bool Rewriter::HiddenColumnStaysHidden(size_t select) const {
  const size_t open = OpenBefore(select);
  const std::string head = WordAt(Next(0, t_.size()));
  if (sessionView_) return false;
  const bool block = head == "BEGIN" || head == "DECLARE" || sessionKeys_;
  if (open == std::string::npos) {
    if (head == "SELECT" || head == "WITH") return true;
    return block && (StatementStart(select) || WordAt(Prev(select)) == "FOR");
  }
  const std::string before = WordAt(Prev(open));
  if (block && before == "IN") return true;  // FOR r IN (query) LOOP
  if (before != "FROM" && before != "JOIN") return false;
  const size_t outer = EnclosingSelect(open);
  if (outer == std::string::npos) return false;
  const auto items = SelectItems(outer, t_.size());
  const bool star = std::any_of(items.begin(), items.end(), [&](const auto& item) {
    return Is(item.second, SqlToken::Symbol, "*");
  });
  if (!star) return true;
  const std::vector<size_t> chain = SetQueriesOf(outer);
  if (chain.size() != 1) return false;
  for (size_t k = Next(outer + 1, t_.size()), depth = 0; k < t_.size();
       k = Next(k + 1, t_.size())) {
    if (Is(k, SqlToken::Symbol, "(")) ++depth;
    if (Is(k, SqlToken::Symbol, ")") && depth-- == 0) break;
    const std::string w = WordAt(k);
    if (depth == 0 && (Is(k, SqlToken::Symbol, ";") || w == "LOOP")) break;
    if (depth == 0 && (w == "UNION" || w == "INTERSECT" || w == "MINUS" || w == "EXCEPT"))
      return false;
  }
  return HiddenColumnStaysHidden(outer);
}

// A view's DISTINCT query or set operation sorted by a text key: the query goes inside a query
// of its columns, which sorts by the reader's key of each key's column, then by the column (a
// column of its own would be one of the view's). Each key is an item of the first query by its
// position, its name or alias, or its expression, a column that a `*` item selects, or (of a
// DISTINCT query) an expression of those; false where one is none of them. What follows the ORDER
// BY (OFFSET, FETCH) stays after the outer query's; CHECK OPTION goes, the view refusing every
// change as Oracle refuses it (WITH READ ONLY is ViewReadOnly's).
bool Rewriter::ViewSortedOutside(const std::vector<size_t>& queries) {
  constexpr size_t npos = std::string::npos;
  if (viewSortedOutside_) return true;
  if (OpenBefore(queries.front()) != npos) return false;
  const size_t end = t_.size();
  const size_t order = OwnLevelWord(queries.back(), end, "ORDER");
  const size_t by = Next(order + 1, end);
  if (order >= end || WordAt(by) != "BY") return false;
  // the keys end where OFFSET, FETCH or WITH READ ONLY | CHECK OPTION begins
  size_t keysEnd = end, with = end;
  for (size_t k = Next(by + 1, end), level = 0; k < end; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")") && level-- == 0) return false;
    const std::string w = WordAt(k), next = WordAt(Next(k + 1, end));
    const bool clause = w == "WITH" && (next == "READ" || next == "CHECK");
    if (level == 0 && keysEnd == end && (w == "OFFSET" || w == "FETCH" || clause)) keysEnd = k;
    if (level == 0 && clause) with = k;
  }
  const auto items = SelectItems(queries.front(), end);
  const bool star = std::any_of(items.begin(), items.end(), [&](const auto& item) {
    return Is(item.second, SqlToken::Symbol, "*");
  });
  // the item's name as the view's column: its alias, or the column it is
  const auto nameOf = [&](const std::pair<size_t, size_t>& item) {
    if (ItemExpressionEnd(item) <= item.second && t_[item.second].kind != SqlToken::Symbol)
      return PgStored(item.second);
    return ColumnNameEnd(item.first, end) == item.second && t_[item.second].kind != SqlToken::Symbol
               ? PgStored(item.second)
               : std::string();
  };
  // the view's column that the tokens [first, last] select: a position, a name or alias, an
  // item's expression, or a column of a `*` item
  const auto columnOf = [&](size_t first, size_t last) {
    std::string name;
    if (first == last && t_[first].kind == SqlToken::Number) {
      const size_t n = std::strtoul(Text(first).c_str(), nullptr, 10);
      if (n >= 1 && n <= items.size()) name = nameOf(items[n - 1]);
    } else if (first == last &&
               (t_[first].kind == SqlToken::Word || t_[first].kind == SqlToken::QuotedName)) {
      for (const auto& item : items)
        if (nameOf(item) == PgStored(first)) name = PgStored(first);
    }
    if (name.empty() && queries.size() == 1) {
      const auto item = SelectedExpression(queries.front(), first, last + 1);
      for (const auto& it : items)
        if (item.first != npos && it.first == item.first) name = nameOf(it);
    }
    if (name.empty() && star && ColumnNameEnd(first, last + 1) == last) name = PgStored(last);
    return name;
  };
  struct Key {
    size_t first, last;
    std::string name;  // the view's column, or "" for an expression of columns
  };
  std::vector<Key> keys;
  std::map<size_t, std::pair<size_t, std::string>> columns;  // a column's tokens, its name
  for (const auto& [from, to] : Arguments(by, keysEnd)) {
    const size_t first = Next(from, to);
    size_t last = Prev(to);
    while (last != npos && last > first &&
           (WordAt(last) == "ASC" || WordAt(last) == "DESC" || WordAt(last) == "NULLS" ||
            WordAt(last) == "FIRST" || WordAt(last) == "LAST"))
      last = Prev(last);
    if (first >= to || last == npos || last < first) return false;
    if (std::string name = columnOf(first, last); !name.empty()) {
      keys.push_back({first, last, name});
      continue;
    }
    // a DISTINCT query's expression of its columns: each column the view's
    if (queries.size() > 1) return false;
    for (size_t k = first; k <= last; k = Next(k + 1, last + 1)) {
      const size_t columnLast = ColumnNameEnd(k, last + 1);
      if (columnLast == npos || WordAt(k) == "NULL" || WordAt(k) == "CASE" ||
          WordAt(k) == "WHEN" || WordAt(k) == "THEN" || WordAt(k) == "ELSE" || WordAt(k) == "END")
        continue;
      std::string name = columnOf(k, columnLast);
      if (name.empty()) return false;
      columns[k] = {columnLast, std::move(name)};
      k = columnLast;
    }
    keys.push_back({first, last, ""});
  }
  viewSortedOutside_ = true;
  before_[queries.front()] = "SELECT * FROM (" + before_[queries.front()];
  before_[order] = ") qoci_view " + before_[order];
  for (const auto& [first, column] : columns)
    replaced_[first] = {column.first + 1, "qoci_view." + Quote(column.second, '"')};
  for (const Key& key : keys) {
    const std::string how = SortModifiers(Next(key.last + 1, end));
    if (key.name.empty()) {
      SessionKeyAt(key.first, key.last + 1, key.first, "", how + ", ");
      continue;
    }
    const std::string column = "qoci_view." + Quote(key.name, '"');
    replaced_[key.first] = {key.last + 1,
                            "qoci.session_sort_key((" + column + "))" + how + ", " + column};
  }
  // Oracle changes no row of a DISTINCT query or a set operation (ORA-01732); a read-only
  // view refuses by its own error.
  if (with >= end || WordAt(Next(with + 1, end)) != "READ")
    ViewRefusesChanges("qoci.unchangeable_view", with);
  if (with < end) {
    // WITH READ ONLY | CHECK OPTION [CONSTRAINT name]
    size_t last = Next(Next(with + 1, end) + 1, end);
    if (WordAt(Next(last + 1, end)) == "CONSTRAINT") last = Next(Next(last + 1, end) + 1, end);
    replaced_.emplace(with, std::make_pair(std::min(last + 1, end), std::string()));
  }
  return true;
}

// The key of a DISTINCT query or of a set operation (queries) as a hidden column of each query:
// the key's item is found by its position or its name in the first query.
void Rewriter::SortByHiddenKeys(const std::vector<size_t>& queries, size_t first, size_t keyEnd,
                                size_t orderKey) {
  const size_t key = orderKey == std::string::npos ? first : orderKey;
  const size_t keyLast = orderKey == std::string::npos ? Prev(keyEnd) : orderKey;
  if (!HiddenColumnStaysHidden(queries.front())) {
    out_.sortUnkeyed = true;
    return;
  }
  const std::string column =
      std::string(kHiddenColumnPrefix) + "nls" + std::to_string(++hiddenSorts_);
  // the sort's key of an expression [from, to) in the list of the query at select, or in a
  // stored unit the session's
  const auto keyed = [&](size_t from, size_t to, size_t select) {
    const size_t at = SelectListEnd(select);
    if (sessionKeys_) return SessionKeyAt(from, to, at, ", ", " AS " + column + " ");
    before_[at] += ", qoci.nlssort((" + TranslatedAside(from, to) + "), " +
                   SqlLiteral("NLS_SORT=" + sort_) + ") AS " + column + " ";
  };
  // the query sorts by the hidden column; a stored unit's by the key after it
  const auto sortByColumn = [&] {
    if (sessionKeys_)
      before_[key] = column + SortModifiers(Next(keyLast + 1, t_.size())) + ", " + before_[key];
    else
      replaced_[key] = {keyLast + 1, column};
  };
  if (queries.size() == 1) {
    // DISTINCT: the key is one of the list's expressions, which the hidden column repeats; any
    // other key stays as written, for the server to refuse as Oracle does
    if (orderKey == std::string::npos) {
      const auto item = SelectedExpression(queries.front(), first, keyEnd);
      if (item.first == std::string::npos) return;
      first = item.first;
      keyEnd = item.second;
    }
    keyed(first, keyEnd, queries.front());
    sortByColumn();
    return;
  }
  // a set operation sorts by a position or by a name of the first query's list
  std::vector<std::vector<std::pair<size_t, size_t>>> lists;
  for (size_t q : queries) lists.push_back(SelectItems(q, t_.size()));
  size_t n = lists.front().size();
  if (keyLast == key && t_[key].kind == SqlToken::Number) {
    n = std::strtoul(Text(key).c_str(), nullptr, 10) - 1;
  } else if (keyLast == key &&
             (t_[key].kind == SqlToken::Word || t_[key].kind == SqlToken::QuotedName)) {
    for (size_t i = 0; i < lists.front().size() && n == lists.front().size(); ++i)
      if (PgStored(lists.front()[i].second) == PgStored(key)) n = i;
  }
  for (const auto& list : lists)
    if (n >= list.size() || Is(list[n].second, SqlToken::Symbol, "*")) {
      out_.sortUnkeyed = true;
      return;
    }
  for (size_t q = 0; q < queries.size(); ++q)
    keyed(lists[q][n].first, ItemExpressionEnd(lists[q][n]), queries[q]);
  sortByColumn();
}

// The expression of the select list of the query at select that the tokens [first, keyEnd) are
// word for word (a column also by its name without its table's): its first token and its end;
// npos when none is.
std::pair<size_t, size_t> Rewriter::SelectedExpression(size_t select, size_t first, size_t keyEnd) {
  const auto same = [&](size_t a, size_t b) {
    return t_[a].kind == t_[b].kind &&
           (t_[a].kind == SqlToken::Word ? WordAt(a) == WordAt(b) : Text(a) == Text(b));
  };
  const bool name = Next(first + 1, keyEnd) >= keyEnd && t_[first].kind == SqlToken::Word;
  for (const auto& item : SelectItems(select, t_.size())) {
    const size_t itemEnd = ItemExpressionEnd(item);
    const size_t itemLast = Prev(itemEnd);
    if (name && itemLast != std::string::npos && same(itemLast, first) &&
        (itemLast == item.first || Is(Prev(itemLast), SqlToken::Symbol, ".")))
      return {item.first, itemEnd};
    size_t a = Next(item.first, itemEnd), b = Next(first, keyEnd);
    while (a < itemEnd && b < keyEnd && same(a, b)) {
      a = Next(a + 1, itemEnd);
      b = Next(b + 1, keyEnd);
    }
    if (a >= itemEnd && b >= keyEnd) return {item.first, itemEnd};
  }
  return {std::string::npos, std::string::npos};
}

// ASC or DESC and NULLS FIRST or LAST as a sort key has them from the token at from.
std::string Rewriter::SortModifiers(size_t from) const {
  std::string how;
  for (size_t m = from; m < t_.size(); m = Next(m + 1, t_.size())) {
    const std::string w = WordAt(m);
    if (w != "ASC" && w != "DESC" && w != "NULLS" && w != "FIRST" && w != "LAST") break;
    how += " " + w;
  }
  return how;
}

// The end of the expression of a select item (first, last): before its alias, if any.
size_t Rewriter::ItemExpressionEnd(const std::pair<size_t, size_t>& item) {
  size_t exprEnd = item.second + 1;
  const bool wasNoCatalog = noCatalog_;
  noCatalog_ = true;
  KindOf(item.first, item.second + 1, true, &exprEnd);
  noCatalog_ = wasNoCatalog;
  return std::min(exprEnd, item.second + 1);
}

// A SELECT comes before token i: a parenthesis there is of the query, not a column list
// (a type's size in CAST, which the query's walk reads at the top level).
bool Rewriter::AfterSelect(size_t i) const {
  for (size_t j = 0; j < i; ++j)
    if (WordAt(j) == "SELECT") return true;
  return false;
}

// Whether the token stands in a select list: the nearest clause word around it is SELECT.
bool Rewriter::InSelectList(size_t i) const {
  int level = 0;
  for (size_t j = i; j-- > 0;) {
    if (Is(j, SqlToken::Symbol, ")")) ++level;
    if (Is(j, SqlToken::Symbol, "(") && level > 0) --level;
    if (level != 0) continue;
    const std::string w = WordAt(j);
    if (w == "SELECT") return true;
    if (w == "FROM" || w == "WHERE" || w == "GROUP" || w == "ORDER" || w == "HAVING" ||
        w == "CONNECT" || w == "START" || w == "SET" || w == "VALUES")
      return false;
  }
  return true;
}

// "WHERE … ROWNUM <= n …" (also "< n" and "= 1") as a conjunct of a plain query: the
// condition becomes TRUE and the query a LIMIT. Any row Oracle may give is one the limit
// gives; shapes where numbering before grouping or sorting would matter are refused.
size_t Rewriter::RownumLimit(size_t i, size_t end) {
  const size_t at = t_[i].begin;
  auto refuse = [&] {
    failed_ = {kOraUnimplementedCode,
               "unimplemented feature: ROWNUM outside a select list other than "
               "\"WHERE ROWNUM <= n\" in a plain query",
               at};
    return end;
  };
  const size_t before = Prev(i);
  if (before == std::string::npos || (WordAt(before) != "WHERE" && WordAt(before) != "AND"))
    return refuse();
  const size_t op = Next(i + 1, end);
  const std::string o = op < end && t_[op].kind == SqlToken::Symbol ? Text(op) : "";
  if (o != "<=" && o != "<" && o != "=" && o != ">" && o != ">=") return refuse();
  const size_t first = Next(op + 1, end);
  size_t last = first;  // one past the bound
  for (int level = 0; last < end; ++last) {
    if (Is(last, SqlToken::Symbol, "(")) ++level;
    if (Is(last, SqlToken::Symbol, ")")) --level;
    const std::string w = WordAt(last);
    if (level == 0 &&
        (w == "AND" || w == "OR" || w == "ORDER" || w == "GROUP" || w == "HAVING" || w == "FOR" ||
         w == "UNION" || w == "MINUS" || w == "INTERSECT" || w == "CONNECT"))
      break;
  }
  if (first >= last) return refuse();
  // ROWNUM counts the rows that passed: no row passes "ROWNUM > 1" or "ROWNUM = 2", every
  // row "ROWNUM > 0".
  const bool constant = Next(first + 1, last) == last && t_[first].kind == SqlToken::Number;
  const double bound = constant ? quarnel::cnum::ToDouble(Text(first)) : 0;
  const bool never = constant && (o == ">" ? bound >= 1 : o == ">=" ? bound > 1
                                  : o == "=" ? bound != 1 : false);
  const bool always = constant && (o == ">" ? bound < 1 : o == ">=" ? bound <= 1 : false);
  if ((o == ">" || o == ">=" || o == "=") && !never && !always &&
      !(o == "=" && constant && bound == 1))
    return refuse();
  // The query around: its own level, from its opening parenthesis (or the start) to end.
  size_t begin = i;
  for (int level = 0; begin > 0; --begin) {
    if (Is(begin - 1, SqlToken::Symbol, ")")) ++level;
    if (Is(begin - 1, SqlToken::Symbol, "(") && level-- == 0) break;
  }
  int level = 0;
  for (size_t j = begin; j < end; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    const std::string w = WordAt(j);
    const bool aggregate =
        (w == "COUNT" || w == "SUM" || w == "AVG" || w == "MIN" || w == "MAX") &&
        Is(Next(j + 1, end), SqlToken::Symbol, "(");
    if (level == 0 && (w == "OR" || w == "CONNECT")) return refuse();
    if (level == 0 && !never && !always &&
        (w == "GROUP" || w == "HAVING" || w == "DISTINCT" || w == "UNIQUE" || w == "UNION" ||
         w == "MINUS" || w == "INTERSECT" || aggregate))
      return refuse();
  }
  if (never || always) {
    Emit(never ? "FALSE " : "TRUE ", at);
    return last - 1;
  }
  if (limits_.count(end) != 0) return refuse();
  Emit("TRUE ", at);
  limits_[end] = {first, last, o};
  LimitBeforeOrder(begin, end);
  return last - 1;
}

// ROWNUM numbers the rows before the query's own ORDER BY sorts them: the limited query is
// sorted outside, when its ORDER BY names the select list's columns (by name or position).
void Rewriter::LimitBeforeOrder(size_t begin, size_t end) {
  size_t select = Next(begin, end), from = end, order = end;
  int level = 0;
  for (size_t j = select; j < end; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    if (level == 0 && WordAt(j) == "FROM" && from == end) from = j;
    if (level == 0 && WordAt(j) == "ORDER" && WordAt(Next(j + 1, end)) == "BY") order = j;
  }
  if (WordAt(select) != "SELECT" || from >= end || order >= end) return;
  std::set<std::string> names;
  bool star = false;
  for (const auto& item : Arguments(select, from)) {
    const size_t w = Prev(item.second);
    if (w == std::string::npos || w < item.first) return;
    star = star || Is(w, SqlToken::Symbol, "*");
    if (t_[w].kind == SqlToken::Word || t_[w].kind == SqlToken::QuotedName)
      names.insert(t_[w].kind == SqlToken::Word ? WordAt(w) : Text(w));
  }
  // A column named through its table is the select list's column of its name outside.
  std::vector<size_t> qualifiers;
  for (const auto& item : Arguments(Next(order + 1, end), end)) {
    size_t k = Next(item.first, item.second);
    if (t_[k].kind == SqlToken::Word && !star &&
        Is(Next(k + 1, item.second), SqlToken::Symbol, ".")) {
      qualifiers.push_back(k);
      k = Next(Next(k + 1, item.second) + 1, item.second);
    }
    const size_t after = Next(k + 1, item.second);
    const std::string next = after < item.second ? WordAt(after) : "";
    if (after < item.second && next != "ASC" && next != "DESC" && next != "NULLS") return;
    if (k >= item.second) return;
    if (t_[k].kind == SqlToken::Number) continue;
    if (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName) return;
    if (!star && names.count(t_[k].kind == SqlToken::Word ? WordAt(k) : Text(k)) == 0) return;
  }
  // "SELECT * FROM (" before the query, already written
  const size_t origin = t_[select].begin;
  auto at = std::find_if(out_.origin.begin(), out_.origin.end(),
                         [&](const auto& o) { return o.second == origin; });
  if (at == out_.origin.end()) return;
  const std::string open = "SELECT * FROM (";
  const size_t offset = at->first;
  out_.sql.insert(offset, open);
  for (auto& o : out_.origin)
    if (o.first >= offset && &o != &*at) o.first += open.size();
  limitBeforeOrder_[order] = end;
  dropQualifier_.insert(qualifiers.begin(), qualifiers.end());
}

// The LIMIT a ROWNUM condition of the query ending at end asked for, written once.
void Rewriter::EmitLimit(size_t end, size_t origin) {
  if (firstRowOnly_.erase(end) != 0) Emit(" LIMIT 1", origin);
  auto it = limits_.find(end);
  if (it == limits_.end()) return;
  const Limit l = it->second;
  limits_.erase(it);
  Emit(l.op == "<" ? " LIMIT greatest(ceil((" : " LIMIT greatest(floor((", origin);
  Range(l.first, l.last, 1);
  Emit(l.op == "<" ? ")::numeric) - 1, 0) " : ")::numeric), 0) ", origin);
}

// A column named in a WITH query as the server's catalog would name it.
std::string Rewriter::WithColumn(size_t i) const {
  return t_[i].kind == SqlToken::Word ? LowerAscii(Text(i)) : PgWord(i);
}

// A number or a text literal that stands alone as an item of GROUP BY.
bool Rewriter::GroupByItem(size_t i) const {
  const size_t next = Next(i + 1, t_.size());
  if (next < t_.size() && !Is(next, SqlToken::Symbol, ",") && !Is(next, SqlToken::Symbol, ")") &&
      !(t_[next].kind == SqlToken::Word && (ClauseWord(WordAt(next)) || WordAt(next) == "HAVING")))
    return false;
  size_t p = Prev(i);
  if (p == std::string::npos || (WordAt(p) != "BY" && !Is(p, SqlToken::Symbol, ",")))
    return false;
  int level = 0;
  for (; p != std::string::npos; p = Prev(p)) {
    if (Is(p, SqlToken::Symbol, ")")) ++level;
    if (Is(p, SqlToken::Symbol, "(") && level-- == 0) return false;
    if (level != 0 || t_[p].kind != SqlToken::Word) continue;
    const std::string w = WordAt(p);
    if (w == "BY") {
      const size_t g = Prev(p);
      return g != std::string::npos && WordAt(g) == "GROUP";
    }
    if (ClauseWord(w) || w == "SELECT" || w == "FROM") return false;
  }
  return false;
}

// Oracle's set operators are of one precedence, read from left to right, where the server's
// INTERSECT binds tighter: what comes before an INTERSECT that follows a UNION or MINUS of its
// query goes in parentheses.
void Rewriter::SetOperatorsInOrder() {
  for (size_t i = 0; i < t_.size(); ++i) {
    if (WordAt(i) != "INTERSECT") continue;
    int level = 0;
    bool earlier = false;
    size_t start = std::string::npos;
    for (size_t p = Prev(i); p != std::string::npos; p = Prev(p)) {
      if (Is(p, SqlToken::Symbol, ")")) {
        ++level;
        continue;
      }
      if (Is(p, SqlToken::Symbol, "(")) {
        if (level == 0) break;
        // an operand in parentheses of its own
        if (--level == 0) {
          const size_t q = Prev(p);
          const std::string w = q == std::string::npos ? "" : WordAt(q);
          if (q == std::string::npos || Is(q, SqlToken::Symbol, "(") || w == "UNION" ||
              w == "ALL" || w == "MINUS" || w == "EXCEPT" || w == "INTERSECT")
            start = p;
        }
        continue;
      }
      if (level != 0) continue;
      const std::string w = WordAt(p);
      if (w == "UNION" || w == "MINUS" || w == "EXCEPT") earlier = true;
      if (w == "SELECT") start = p;
    }
    if (!earlier || start == std::string::npos) continue;
    before_[start] += "(";
    before_[i] = ")" + before_[i];
  }
}

// SYS.ODCINUMBERLIST(…), SYS.ODCIVARCHAR2LIST(…) and SYS.ODCIDATELIST(…): arrays of their
// values. The last token used, or 0.
size_t Rewriter::OdciList(size_t sys, size_t end, int depth) {
  const size_t name = Next(Next(sys + 1, end) + 1, end);
  const size_t open = Next(name + 1, end);
  const std::string w = WordAt(name);
  const char* type = w == "ODCINUMBERLIST"     ? "numeric"
                     : w == "ODCIVARCHAR2LIST" ? "text"
                     : w == "ODCIDATELIST"     ? "timestamp(0)"
                                               : nullptr;
  if (type == nullptr || !Is(open, SqlToken::Symbol, "(")) return 0;
  const size_t close = Close(open, end);
  if (close >= end) return 0;
  if (Next(open + 1, close) >= close) {
    Emit(std::string("'{}'::") + type + "[]", t_[sys].begin);
  } else {
    Emit("ARRAY[", t_[sys].begin);
    Range(open + 1, close, depth + 1);
    Emit(std::string("]::") + type + "[]", t_[close].begin);
  }
  return close;
}

// TABLE(collection) in FROM: a row per element, its value as COLUMN_VALUE.
// Whether TABLE(…) at open names a function of no arguments without parentheses: a name alone,
// or one qualified by a package, not by a table or an alias of the query's FROM before it
// (whose collection column it would be).
bool Rewriter::FunctionNamedAlone(size_t open, size_t close) const {
  const auto name = [&](size_t k) {
    return k < close && (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName);
  };
  const size_t first = Next(open + 1, close);
  if (!name(first)) return false;
  const size_t dot = Next(first + 1, close);
  if (dot >= close) return true;
  if (!Is(dot, SqlToken::Symbol, ".") || !name(Next(dot + 1, close)) ||
      Next(Next(dot + 1, close) + 1, close) < close)
    return false;
  const size_t select = EnclosingSelect(open);
  if (select == std::string::npos) return false;
  int level = 0;
  for (size_t k = OwnLevelWord(select + 1, open, "FROM"); k < open; ++k) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")")) --level;
    if (level == 0 && name(k) && PgStored(k) == PgStored(first)) return false;
  }
  return true;
}

size_t Rewriter::CollectionTable(size_t open, size_t end, int depth) {
  const size_t close = Close(open, end);
  if (close >= end) return open;
  Emit("(SELECT pg_catalog.unnest(", t_[open].begin);
  Range(open + 1, close, depth + 1);
  if (!plsql_ && FunctionNamedAlone(open, close)) Emit("()", t_[close].begin);
  Emit(") AS column_value)", t_[close].begin);
  const size_t alias = Next(close + 1, end);
  const bool named = alias < end && (t_[alias].kind == SqlToken::QuotedName ||
                                     (t_[alias].kind == SqlToken::Word &&
                                      !ClauseWord(WordAt(alias)) && WordAt(alias) != "ON" &&
                                      WordAt(alias) != "CROSS" && WordAt(alias) != "OUTER"));
  if (!named) Emit(" qoci_t" + std::to_string(++aliases_), t_[close].end);
  return close;
}

// CROSS APPLY and OUTER APPLY: lateral joins, the outer one kept for rows without a match.
// The last token used.
size_t Rewriter::Apply(size_t i, size_t apply, size_t end) {
  const bool outer = WordAt(i) == "OUTER";
  Emit(outer ? "LEFT JOIN LATERAL" : "CROSS JOIN LATERAL", t_[i].begin);
  size_t item = Next(apply + 1, end);
  size_t last = item;
  bool named = false;
  if (Is(item, SqlToken::Symbol, "(")) {
    last = Close(item, end);
  } else {
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) last = Next(Next(last + 1, end) + 1, end);
    if (Is(Next(last + 1, end), SqlToken::Symbol, "(")) last = Close(Next(last + 1, end), end);
    named = true;
  }
  const size_t alias = Next(last + 1, end);
  if (alias < end && (t_[alias].kind == SqlToken::QuotedName ||
                      (t_[alias].kind == SqlToken::Word && !ClauseWord(WordAt(alias)) &&
                       WordAt(alias) != "OUTER" && WordAt(alias) != "ON"))) {
    last = alias;
    named = true;
  }
  if (last >= end) return apply;
  std::string tail = named ? "" : " qoci_a" + std::to_string(++aliases_);
  if (outer) tail += " ON TRUE";
  if (!tail.empty()) after_[last] += tail;
  return apply;
}

// op ANY (a, b, …) and ALL (…) over a list: the server takes a list as an array.
size_t Rewriter::ListComparison(size_t i, size_t open, size_t end, int depth) {
  const size_t close = Close(open, end);
  const size_t first = Next(open + 1, close);
  const size_t before = Prev(i);
  if (close >= end || first >= close || WordAt(first) == "SELECT" || WordAt(first) == "WITH" ||
      before == std::string::npos || t_[before].kind != SqlToken::Symbol)
    return 0;
  if (Is(first, SqlToken::Symbol, "(") && Close(first, close) + 1 >= close) {
    const size_t inner = Next(first + 1, close);
    if (WordAt(inner) == "SELECT" || WordAt(inner) == "WITH") return 0;
  }
  Emit(Text(i) + " (ARRAY[", t_[i].begin);
  Range(open + 1, close, depth + 1);
  Emit("])", t_[close].begin);
  return close;
}

// WITH whose queries name themselves: Oracle's recursive subquery factoring, which the server
// wants marked RECURSIVE; a CYCLE clause gets the path column the server asks for. True when
// the WITH was written.
bool Rewriter::RecursiveWith(size_t i, size_t end) {
  bool recursive = false;
  size_t j = Next(i + 1, end);
  if (WordAt(j) == "RECURSIVE") return false;
  std::vector<size_t> cycles;
  while (j < end && (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName)) {
    const std::string name = t_[j].kind == SqlToken::Word ? WordAt(j) : Text(j);
    size_t k = Next(j + 1, end);
    const size_t list = Is(k, SqlToken::Symbol, "(") ? k : end;
    if (list < end) k = Next(Close(k, end) + 1, end);
    if (WordAt(k) != "AS") return false;
    const size_t open = Next(k + 1, end);
    if (!Is(open, SqlToken::Symbol, "(")) return false;
    const size_t close = Close(open, end);
    bool self = false;
    for (size_t m = open + 1; m < close; ++m)
      if ((t_[m].kind == SqlToken::Word && WordAt(m) == name) ||
          (t_[m].kind == SqlToken::QuotedName && Text(m) == name))
        self = true;
    recursive = recursive || self;
    if (!WithColumns(j, list, open, close, self)) return false;
    k = Next(close + 1, end);
    // SEARCH … SET c and CYCLE … SET c TO v DEFAULT d [USING p] follow the query.
    while (WordAt(k) == "SEARCH" || WordAt(k) == "CYCLE") {
      const bool cycle = WordAt(k) == "CYCLE";
      size_t m = k;
      while (m < end && WordAt(m) != "SET") m = Next(m + 1, end);
      m = Next(m + 1, end);  // the column set
      if (cycle) {
        size_t d = m;
        while (d < end && WordAt(d) != "DEFAULT") d = Next(d + 1, end);
        m = Next(d + 1, end);  // the default value
        if (WordAt(Next(m + 1, end)) != "USING") cycles.push_back(m);
      }
      k = Next(m + 1, end);
    }
    if (!Is(k, SqlToken::Symbol, ",")) break;
    j = Next(k + 1, end);
  }
  if (!recursive) return false;
  recursiveWith_ = true;
  Emit("WITH RECURSIVE", t_[i].begin);
  for (size_t c : cycles) after_[c] += " USING qoci_cycle_path" + std::to_string(++aliases_);
  return true;
}

// The entry of WITH named at name, its column list at list (end when none) and its query in
// open..close: a query that reads itself needs the list, and the list names each column of
// the query. A DATE or NUMBER column of a query that reads itself keeps its own type in every
// branch, where the server would give the first a date and the others a timestamp. False
// with the error when the entry is refused.
bool Rewriter::WithColumns(size_t name, size_t list, size_t open, size_t close, bool self) {
  const size_t end = t_.size();
  if (list >= end) {
    if (!self) return true;
    failed_ = {32039, "recursive WITH clause must have column alias list", t_[name].begin};
    return false;
  }
  const size_t select = Next(open + 1, close);
  if (WordAt(select) != "SELECT") return true;
  const auto names = Arguments(list, Close(list, end));
  const auto items = SelectItems(select, close);
  for (const auto& item : items)
    if (Is(Prev(item.second + 1), SqlToken::Symbol, "*")) return true;
  if (items.size() != names.size()) {
    failed_ = {32038,
               "number of WITH clause column names does not match number of elements in "
               "select list",
               t_[list].begin};
    return false;
  }
  if (!self) return true;
  if (WordAt(Next(close + 1, end)) == "SEARCH") return true;
  // the first query of each branch of the UNION ALL
  std::vector<size_t> branches{select};
  for (size_t k = select, level = 0; k < close; k = Next(k + 1, close)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")")) --level;
    if (level != 0 || WordAt(k) != "UNION") continue;
    size_t next = Next(k + 1, close);
    if (WordAt(next) == "ALL") next = Next(next + 1, close);
    if (WordAt(next) != "SELECT") return true;
    branches.push_back(next);
  }
  std::vector<std::vector<std::pair<size_t, size_t>>> lists;
  for (size_t b : branches) {
    lists.push_back(SelectItems(b, close));
    if (lists.back().size() != items.size()) return true;
  }
  // The server wants one type for a column in every branch. A number keeps NUMBER's type,
  // where the server would give an integer literal of the anchor one type and the arithmetic
  // of the other branches another; a VARCHAR2 column of the first query sets the column's
  // length for the recursive rows: all go as text, the recursive ones checked against it.
  for (size_t n = 0; n < items.size(); ++n) {
    size_t itemEnd = items[n].first;
    const Kind kind = KindOf(items[n].first, items[n].second + 1, true, &itemEnd);
    const size_t last = ColumnNameEnd(items[n].first, close);
    const std::string type = last == std::string::npos || last != Prev(itemEnd)
                                 ? std::string()
                                 : ColumnTypeAt(items[n].first, last);
    std::string first = "CAST((", firstEnd, other = "CAST((", otherEnd;
    if (type.rfind("character varying(", 0) == 0) {
      firstEnd = ") AS text)";
      other = "qoci.recursive_text((";
      otherEnd = ")::text, " + type.substr(18, type.size() - 19) + ")";
    } else if (kind == Kind::Date || kind == Kind::Number) {
      firstEnd = otherEnd = kind == Kind::Date ? ") AS timestamp(0))" : ") AS numeric)";
    } else {
      continue;
    }
    for (size_t b = 0; b < lists.size(); ++b) {
      size_t exprEnd = lists[b][n].first;
      KindOf(lists[b][n].first, lists[b][n].second + 1, true, &exprEnd);
      const size_t exprLast = Prev(exprEnd);
      if (exprLast == std::string::npos || exprLast < lists[b][n].first) continue;
      before_[lists[b][n].first] += b == 0 ? first : other;
      after_[exprLast] = (b == 0 ? firstEnd : otherEnd) + after_[exprLast];
    }
  }
  return true;
}

// The WITH entries of a recursive WITH when one has a SEARCH clause, written after "WITH
// RECURSIVE": the searched query gets a column that ranks each level's rows in the SEARCH
// order (the server's own SEARCH sorts ascending only), the server searches by that rank, and
// an entry of the query's name numbers the rows 1, 2, … in the search order as the SET column.
// The last token written, or 0 when no entry has SEARCH.
size_t Rewriter::SearchedWith(size_t i, size_t end, int depth) {
  struct Entry {
    size_t name, columns, open, close, search = 0, searchEnd = 0, last;
  };
  std::vector<Entry> entries;
  size_t j = Next(i + 1, end);
  bool searched = false;
  while (j < end) {
    Entry e{j, end, 0, 0, 0, 0, 0};
    size_t k = Next(j + 1, end);
    if (Is(k, SqlToken::Symbol, "(")) {
      e.columns = k;
      k = Next(Close(k, end) + 1, end);
    }
    if (WordAt(k) != "AS") return 0;
    e.open = Next(k + 1, end);
    e.close = Close(e.open, end);
    e.last = e.close;
    k = Next(e.close + 1, end);
    while (WordAt(k) == "SEARCH" || WordAt(k) == "CYCLE") {
      const bool cycle = WordAt(k) == "CYCLE";
      size_t m = k;
      while (m < end && WordAt(m) != "SET") m = Next(m + 1, end);
      m = Next(m + 1, end);
      if (cycle) {
        while (m < end && WordAt(m) != "DEFAULT") m = Next(m + 1, end);
        m = Next(m + 1, end);
      } else {
        e.search = k;
        e.searchEnd = m;
        searched = true;
      }
      e.last = m;
      k = Next(m + 1, end);
    }
    entries.push_back(e);
    if (!Is(k, SqlToken::Symbol, ",")) break;
    j = Next(k + 1, end);
  }
  if (!searched) return 0;
  auto refuse = [&](size_t at) {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: this SEARCH clause", t_[at].begin};
    return entries.back().last;
  };
  for (size_t n = 0; n < entries.size(); ++n) {
    const Entry& e = entries[n];
    if (n) Emit(",", t_[e.name].begin);
    Emit(" ", t_[e.name].begin);
    if (e.search == 0) {
      Range(e.name, e.last + 1, depth);
      continue;
    }
    if (e.columns >= end) return refuse(e.search);
    const std::string name = Text(e.name), inner = "qoci_search" + std::to_string(++aliases_);
    std::vector<std::string> columns;
    for (const auto& c : Arguments(e.columns, Close(e.columns, end)))
      columns.push_back(UpperAscii(Text(Next(c.first, c.second))));
    // SEARCH DEPTH|BREADTH FIRST BY c [ASC|DESC] [NULLS FIRST|LAST], … SET s
    const size_t kind = Next(e.search + 1, end), by = Next(Next(kind + 1, end) + 1, end);
    size_t set = by;
    while (set < e.searchEnd && WordAt(set) != "SET") set = Next(set + 1, end);
    std::vector<std::pair<size_t, std::pair<size_t, size_t>>> keys;  // column, direction
    for (const auto& item : Arguments(by, set)) {
      const size_t c = Next(item.first, item.second);
      const auto at = std::find(columns.begin(), columns.end(), UpperAscii(Text(c)));
      if (at == columns.end()) return refuse(c);
      keys.push_back(
          {static_cast<size_t>(at - columns.begin()), {Next(c + 1, end), item.second}});
    }
    Emit(inner + " ", t_[e.name].begin);
    Range(e.columns, Close(e.columns, end), depth);
    Emit(", qoci_rank) AS (", t_[e.open].begin);
    // each query of the UNION ALL: its select list, the rank, the rest
    size_t b = e.open + 1;
    while (b < e.close) {
      size_t stop = b, from = e.close;
      int level = 0;
      for (; stop < e.close; ++stop) {
        if (Is(stop, SqlToken::Symbol, "(")) ++level;
        if (Is(stop, SqlToken::Symbol, ")")) --level;
        if (level == 0 && WordAt(stop) == "FROM" && from == e.close) from = stop;
        if (level == 0 && WordAt(stop) == "UNION") break;
      }
      const size_t select = Next(b, e.close);
      if (WordAt(select) != "SELECT" || from >= stop) return refuse(select);
      const auto items = Arguments(select, from);
      if (items.size() != columns.size()) return refuse(select);
      Range(b, from, depth + 1);
      Emit(", row_number() OVER (ORDER BY ", t_[from].begin);
      for (size_t q = 0; q < keys.size(); ++q) {
        if (q) Emit(", ", t_[from].begin);
        // the item without its alias
        auto [first, last] = items[keys[q].first];
        const size_t tail = Prev(last), before = tail == std::string::npos ? tail : Prev(tail);
        if (tail != std::string::npos && before != std::string::npos && before >= first &&
            t_[tail].kind == SqlToken::Word &&
            (WordAt(before) == "AS" || t_[before].kind != SqlToken::Symbol))
          last = WordAt(before) == "AS" ? before : tail;
        Emit("(", t_[from].begin);
        Range(first, last, depth + 1);
        Emit(") ", t_[from].begin);
        Range(keys[q].second.first, keys[q].second.second, depth + 1);
      }
      Emit(") ", t_[from].begin);
      // the query's own name in its recursive member is the inner query's, under that name
      size_t done = from;
      for (size_t m = from; m < stop; ++m) {
        if (t_[m].kind != SqlToken::Word || UpperAscii(Text(m)) != UpperAscii(name) ||
            Is(Next(m + 1, end), SqlToken::Symbol, "."))
          continue;
        Range(done, m, depth + 1);
        const size_t alias = Next(m + 1, end);
        const bool aliased = t_[alias].kind == SqlToken::Word && !ClauseWord(WordAt(alias)) &&
                             WordAt(alias) != "ON" && WordAt(alias) != "JOIN" &&
                             WordAt(alias) != "INNER" && WordAt(alias) != "LEFT" &&
                             WordAt(alias) != "CROSS" && WordAt(alias) != "USING";
        Emit(" " + inner + (aliased ? " " : " " + name + " "), t_[m].begin);
        done = m + 1;
      }
      Range(done, stop, depth + 1);
      if (stop >= e.close) break;
      Range(stop, Next(Next(stop + 1, end) + 1, end), depth + 1);  // UNION ALL
      b = Next(Next(stop + 1, end) + 1, end);
    }
    Emit(") SEARCH " + WordAt(kind) + " FIRST BY qoci_rank SET qoci_order", t_[e.search].begin);
    // a CYCLE clause of the query, and the name of its mark column
    std::string mark;
    for (size_t m = Next(e.searchEnd + 1, end); m <= e.last && m < end; m = Next(m + 1, end))
      if (WordAt(m) == "CYCLE") {
        size_t c = m;
        while (c < e.last && WordAt(c) != "SET") c = Next(c + 1, end);
        mark = Text(Next(c + 1, end));
        Emit(" ", t_[m].begin);
        Range(m, e.last + 1, depth);
        break;
      }
    std::string list;
    for (size_t c = 0; c < columns.size(); ++c)
      list +=
          (c ? ", " : "") + Text(Next(Arguments(e.columns, Close(e.columns, end))[c].first, end));
    if (!mark.empty()) list += ", " + mark;
    Emit(", " + name + " (" + list + ", " + Text(set + 1 < end ? Next(set + 1, end) : set) +
             ") AS (SELECT " + list + ", row_number() OVER (ORDER BY qoci_order) FROM " + inner +
             ")",
         t_[e.search].begin);
  }
  return entries.back().last;
}

// OFFSET n ROWS and FETCH FIRST n ROWS with an expression or a fraction for n, which the
// server wants in parentheses. The last token used, or 0.
size_t Rewriter::RowCountExpression(size_t i, size_t end, int depth) {
  size_t first = Next(i + 1, end);
  if (WordAt(i) == "FETCH") {
    if (WordAt(first) != "FIRST" && WordAt(first) != "NEXT") return 0;
    first = Next(first + 1, end);
  }
  size_t rows = first;
  while (rows < end && WordAt(rows) != "ROWS" && WordAt(rows) != "ROW") {
    if (Is(rows, SqlToken::Symbol, "(")) rows = Close(rows, end);
    if (rows >= end || ClauseWord(WordAt(rows)) || WordAt(rows) == "PERCENT" ||
        WordAt(rows) == "FETCH")
      return 0;
    rows = Next(rows + 1, end);
  }
  if (rows >= end || rows == first) return 0;
  // A whole count as it stands; Oracle cuts a fraction off (FETCH FIRST 2.9 ROWS is 2) and
  // takes a negative count for 0, where the server rounds and refuses.
  if (Next(first + 1, end) == rows && t_[first].kind == SqlToken::Number &&
      Text(first).find_first_not_of("0123456789") == std::string::npos)
    return 0;
  Emit(Text(i) + (WordAt(i) == "FETCH" ? " " + Text(Next(i + 1, end)) : "") +
           " (greatest(trunc((",
       t_[i].begin);
  Range(first, rows, depth + 1);
  Emit(")::numeric), 0)) ", t_[rows].begin);
  return Prev(rows);
}

// FETCH FIRST n PERCENT ROWS: the share of the query's rows, counted by the query itself.
// The last token used, or 0.
size_t Rewriter::FetchPercent(size_t fetch, size_t end, int depth) {
  const size_t first = Next(fetch + 1, end);
  if (WordAt(first) != "FIRST" && WordAt(first) != "NEXT") return 0;
  size_t percent = Next(first + 1, end);
  const size_t from = percent;
  while (percent < end && WordAt(percent) != "PERCENT" && WordAt(percent) != "ROWS" &&
         WordAt(percent) != "ROW") {
    if (Is(percent, SqlToken::Symbol, "(")) percent = Close(percent, end);
    percent = Next(percent + 1, end);
  }
  if (WordAt(percent) != "PERCENT") return 0;
  // The query this FETCH ends: from the '(' around it, or the statement's start.
  size_t start = 0;
  int level = 0;
  for (size_t p = Prev(fetch); p != std::string::npos; p = Prev(p)) {
    if (Is(p, SqlToken::Symbol, ")")) ++level;
    if (Is(p, SqlToken::Symbol, "(") && level-- == 0) {
      start = p + 1;
      break;
    }
  }
  Emit("FETCH FIRST (SELECT pg_catalog.ceil(count(*) * (", t_[fetch].begin);
  Range(from, percent, depth + 1);
  Emit(") / 100.0)::bigint FROM (", t_[percent].begin);
  Range(start, fetch, depth + 1);
  Emit(") qoci_p" + std::to_string(++aliases_) + ")", t_[percent].begin);
  return percent;
}

// NATURAL [type] JOIN table: a join USING the columns the tables share, once their columns
// are known, as this library's ROWID column must not take part. The last token used, or 0.
size_t Rewriter::NaturalJoin(size_t natural, size_t end) {
  size_t join = Next(natural + 1, end);
  std::string kind;
  while (join < end && WordAt(join) != "JOIN") {
    const std::string w = WordAt(join);
    if (w != "LEFT" && w != "RIGHT" && w != "FULL" && w != "INNER" && w != "OUTER") return 0;
    kind += w + " ";
    join = Next(join + 1, end);
  }
  const size_t table = Next(join + 1, end);
  if (table >= end || (t_[table].kind != SqlToken::Word && t_[table].kind != SqlToken::QuotedName))
    return 0;
  size_t last = table;
  std::string right = PgWord(table);
  while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
    last = Next(Next(last + 1, end) + 1, end);
    right += "." + PgWord(last);
  }
  // The tables before it in this FROM: plain tables only, else the join stays as it is.
  std::vector<std::string> left;
  int level = 0;
  for (size_t p = Prev(natural); p != std::string::npos; p = Prev(p)) {
    if (Is(p, SqlToken::Symbol, ")")) {
      if (level == 0) return 0;  // a subquery or a parenthesised join
      --level;
    }
    if (Is(p, SqlToken::Symbol, "(")) {
      if (level == 0) break;
      ++level;
    }
    const size_t q = Prev(p);
    const bool starts = q != std::string::npos &&
                        (WordAt(q) == "FROM" || WordAt(q) == "JOIN" || Is(q, SqlToken::Symbol, ","));
    if (starts && (t_[p].kind == SqlToken::Word || t_[p].kind == SqlToken::QuotedName)) {
      std::string name = PgWord(p);
      for (size_t n = p; Is(Next(n + 1, end), SqlToken::Symbol, ".");) {
        n = Next(Next(n + 1, end) + 1, end);
        name += "." + PgWord(n);
      }
      left.push_back(name);
    }
    if (WordAt(p) == "FROM") break;
  }
  if (left.empty()) return 0;
  if (natural_ == nullptr) {
    out_.columnTables.insert(out_.columnTables.end(), left.begin(), left.end());
    out_.columnTables.push_back(right);
    return 0;
  }
  std::vector<std::string> shared;
  const auto columnsOf = [&](const std::string& t) -> const std::vector<std::string>* {
    const auto f = natural_->find(t);
    return f == natural_->end() ? nullptr : &f->second;
  };
  const std::vector<std::string>* rightColumns = columnsOf(right);
  if (rightColumns == nullptr) return 0;
  for (const std::string& t : left) {
    const std::vector<std::string>* columns = columnsOf(t);
    if (columns == nullptr) return 0;
    for (const std::string& c : *columns)
      if (std::find(rightColumns->begin(), rightColumns->end(), c) != rightColumns->end() &&
          std::find(shared.begin(), shared.end(), c) == shared.end())
        shared.push_back(c);
  }
  Emit(kind + "JOIN", t_[natural].begin);
  size_t alias = Next(last + 1, end);
  if (alias < end && (t_[alias].kind == SqlToken::QuotedName ||
                      (t_[alias].kind == SqlToken::Word && !ClauseWord(WordAt(alias)) &&
                       WordAt(alias) != "AS" && WordAt(alias) != "OUTER")))
    last = alias;
  std::string list;
  for (const std::string& c : shared) list += (list.empty() ? "" : ", ") + Quote(c, '"');
  after_[last] += shared.empty() ? " ON TRUE" : " USING (" + list + ")";
  QualifiedJoinColumn(last, shared, 25155,
                      "column used in NATURAL join cannot have qualifier");
  return join;
}

// A column of a NATURAL join or of USING is the join's own: Oracle refuses it qualified by one
// of the joined tables, where the server would read that table's column. The tables (and
// their aliases) are the names of this FROM up to the one that ends at last.
void Rewriter::QualifiedJoinColumn(size_t last, const std::vector<std::string>& columns, int code,
                         const char* text) {
  const auto pg = [&](size_t k) {
    return t_[k].kind == SqlToken::Word ? LowerAscii(Text(k)) : PgWord(k);
  };
  std::set<std::string> tables;
  int level = 0;
  for (size_t p = last; p != std::string::npos; p = Prev(p)) {
    if (Is(p, SqlToken::Symbol, ")")) ++level;
    if (Is(p, SqlToken::Symbol, "(") && level-- == 0) break;
    if (level != 0 || WordAt(p) == "FROM") {
      if (level == 0) break;
      continue;
    }
    if ((t_[p].kind == SqlToken::Word && !ClauseWord(WordAt(p))) ||
        t_[p].kind == SqlToken::QuotedName)
      tables.insert(pg(p));
  }
  for (size_t j = 0; j + 2 < t_.size(); ++j) {
    const size_t dot = Next(j + 1, t_.size()), column = Next(dot + 1, t_.size());
    if ((t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName) &&
        Is(dot, SqlToken::Symbol, ".") && column < t_.size() &&
        (t_[column].kind == SqlToken::Word || t_[column].kind == SqlToken::QuotedName) &&
        tables.count(pg(j)) != 0 &&
        std::find(columns.begin(), columns.end(), pg(column)) != columns.end() &&
        !Is(Next(column + 1, t_.size()), SqlToken::Symbol, "(") && failed_.text.empty()) {
      failed_ = {code, text, t_[j].begin};
      return;
    }
  }
}

// OVER (… ORDER BY e RANGE n PRECEDING …): Oracle counts a number from a date in days, where
// the server wants an interval. The one sort key goes through qoci.range_key, which is the
// number itself or the date's days. The last token used, or 0.
size_t Rewriter::RangeOfNumbers(size_t over, size_t open, size_t end, int depth) {
  const size_t close = Close(open, end);
  if (close >= end) return 0;
  const size_t range = OwnLevelWord(open + 1, close, "RANGE");
  const size_t order = OwnLevelWord(open + 1, close, "ORDER");
  if (range >= close || order >= range) return 0;
  // A bound "x PRECEDING|FOLLOWING" whose x is a number, not UNBOUNDED nor an INTERVAL.
  bool numeric = false;
  for (size_t j = Next(range + 1, close); j < close; j = Next(j + 1, close)) {
    const std::string w = WordAt(j);
    if (w == "BETWEEN" || w == "AND") continue;
    if (w == "UNBOUNDED" || w == "CURRENT" || w == "ROW" || w == "PRECEDING" || w == "FOLLOWING")
      continue;
    if (w == "INTERVAL") return 0;
    numeric = true;
  }
  const size_t by = Next(order + 1, close);
  const size_t key = Next(by + 1, close);
  if (!numeric || WordAt(by) != "BY" || key >= range) return 0;
  size_t keyEnd = range;
  for (size_t j = key, level = 0; j < range; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    if (level == 0 && Is(j, SqlToken::Symbol, ",")) return 0;  // one key only, as Oracle wants
    const std::string w = WordAt(j);
    if (level == 0 && (w == "ASC" || w == "DESC" || w == "NULLS") && keyEnd == range) keyEnd = j;
  }
  Emit(Text(over) + " (", t_[over].begin);
  Range(open + 1, key, depth + 1);
  Emit("qoci.range_key(", t_[key].begin);
  Range(key, keyEnd, depth + 1);
  Emit(") ", t_[keyEnd].begin);
  Range(keyEnd, close, depth + 1);
  Emit(")", t_[close].begin);
  return close;
}

// table [alias] PIVOT|UNPIVOT (…): as over a query of the table's columns, which the ROWID
// column stays out of. The last token used, or 0.
size_t Rewriter::PivotOfTable(size_t i, size_t end, int depth) {
  const size_t before = Prev(i);
  if (before == std::string::npos || !(WordAt(before) == "FROM" || WordAt(before) == "JOIN" ||
                                       Is(before, SqlToken::Symbol, ",")))
    return 0;
  size_t last = i;
  std::string name = PgWord(i);
  while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
    last = Next(Next(last + 1, end) + 1, end);
    if (last >= end) return 0;
    name += "." + PgWord(last);
  }
  size_t pivot = Next(last + 1, end);
  if (pivot < end && t_[pivot].kind == SqlToken::Word && WordAt(pivot) != "PIVOT" &&
      WordAt(pivot) != "UNPIVOT" && !ClauseWord(WordAt(pivot)))
    pivot = Next(pivot + 1, end);
  if (WordAt(pivot) != "PIVOT" && WordAt(pivot) != "UNPIVOT") return 0;
  // A query of the statement's WITH: its column list, or the names of its select list.
  if (last == i && t_[i].kind == SqlToken::Word) {
    for (size_t k = 0; k < i; ++k) {
      if (t_[k].kind != SqlToken::Word || WordAt(k) != WordAt(i)) continue;
      size_t as = Next(k + 1, end);
      const size_t list = Is(as, SqlToken::Symbol, "(") ? as : end;
      if (list < end) as = Next(Close(list, end) + 1, end);
      const size_t open = Next(as + 1, end);
      if (WordAt(as) != "AS" || !Is(open, SqlToken::Symbol, "(")) continue;
      std::vector<std::string> columns;
      if (list < end) {
        for (const auto& c : Arguments(list, Close(list, end)))
          columns.push_back(WithColumn(Next(c.first, c.second)));
      } else {
        const size_t close = Close(open, end);
        const size_t select = Next(open + 1, close);
        const size_t from = OwnLevelWord(select + 1, close, "FROM");
        if (WordAt(select) == "SELECT" && from < close)
          for (const auto& item : Arguments(select, from)) {
            const size_t w = Prev(item.second);
            if (w == std::string::npos || w < item.first ||
                (t_[w].kind != SqlToken::Word && t_[w].kind != SqlToken::QuotedName)) {
              columns.clear();
              break;
            }
            columns.push_back(WithColumn(w));
          }
      }
      if (columns.empty() || std::find(columns.begin(), columns.end(), "*") != columns.end()) {
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: " + WordAt(pivot) + " over a column without a name",
                   t_[pivot].begin};
        return end - 1;
      }
      return Pivot(i, end, depth, &columns, last);
    }
  }
  if (natural_ == nullptr) {
    out_.columnTables.push_back(name);
    pivotTableAsked_ = true;
    return 0;
  }
  const auto columns = natural_->find(name);
  if (columns == natural_->end()) return 0;
  return Pivot(i, end, depth, &columns->second, last);
}

// (query) [alias] PIVOT (agg(e) [[AS] a], … FOR column IN (value [[AS] name], …)) [alias]: the
// query grouped by its other columns, one aggregate over CASE per value and aggregate. The
// query's select list names its columns; a list the rewrite cannot name (*, an expression
// without an alias) is refused. The last token used, or 0 when no PIVOT follows.
size_t Rewriter::Pivot(size_t open, size_t end, int depth, const std::vector<std::string>* table,
             size_t tableLast) {
  // Over a table, open..tableLast is its name and table its columns.
  const size_t close = table != nullptr ? tableLast : Close(open, end);
  if (close >= end) return 0;
  size_t pivot = Next(close + 1, end);
  if (pivot < end && t_[pivot].kind == SqlToken::Word && WordAt(pivot) != "PIVOT" &&
      WordAt(pivot) != "UNPIVOT" && !ClauseWord(WordAt(pivot)))
    pivot = Next(pivot + 1, end);  // the query's own alias
  const size_t clause = Next(pivot + 1, end);
  const bool unpivot = WordAt(pivot) == "UNPIVOT";
  if (!unpivot && (WordAt(pivot) != "PIVOT" || !Is(clause, SqlToken::Symbol, "("))) return 0;
  const size_t clauseClose = Close(clause, end);
  const auto refuse = [&](const std::string& why) {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: " + WordAt(pivot) + " " + why,
               t_[pivot].begin};
    return end - 1;
  };
  const auto pgName = [](const std::string& oracle) {
    return Quote(PgName(oracle), '"');
  };
  std::vector<std::string> columns;
  const auto source = [&] {
    if (table == nullptr) return Range(open + 1, close, depth + 1);
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + pgName(c);
    Emit("SELECT " + list + " FROM ", t_[open].begin);
    Range(open, close + 1, depth + 1);
  };
  if (table != nullptr) {
    for (const std::string& c : *table) columns.push_back(OracleName(c));
    if (unpivot) return Unpivot(open, close, pivot, end, source, columns);
  }
  // The names of the query's columns, as Oracle names them.
  const size_t select = Next(open + 1, close);
  const size_t from = OwnLevelWord(select + 1, close, "FROM");
  if (table == nullptr && (WordAt(select) != "SELECT" || from >= close))
    return refuse("over other than one query");
  for (const auto& item : table != nullptr ? std::vector<std::pair<size_t, size_t>>{}
                                           : Arguments(select, from)) {
    const size_t last = Prev(item.second);
    if (last == std::string::npos || last < item.first ||
        (t_[last].kind != SqlToken::Word && t_[last].kind != SqlToken::QuotedName))
      return refuse("over a column without a name");
    columns.push_back(OracleWord(last));
  }
  if (unpivot) return Unpivot(open, close, pivot, end, source, columns);
  if (clauseClose >= end) return refuse("without its closing parenthesis");
  const size_t forWord = OwnLevelWord(clause + 1, clauseClose, "FOR");
  const size_t column = Next(forWord + 1, clauseClose);
  // One column, or several in parentheses whose values are given as rows.
  const size_t columnLast = Is(column, SqlToken::Symbol, "(") ? Close(column, clauseClose) : column;
  const size_t in = Next(columnLast + 1, clauseClose);
  const size_t valuesOpen = Next(in + 1, clauseClose);
  std::vector<std::string> pivotColumns;
  for (const auto& part : column == columnLast
                              ? std::vector<std::pair<size_t, size_t>>{{column, column + 1}}
                              : Arguments(column, columnLast)) {
    const size_t w = Next(part.first, part.second);
    if (w < part.second && Next(w + 1, part.second) == part.second &&
        (t_[w].kind == SqlToken::Word || t_[w].kind == SqlToken::QuotedName))
      pivotColumns.push_back(OracleWord(w));
    else
      pivotColumns.clear();
    if (pivotColumns.empty()) break;
  }
  if (forWord >= clauseClose || WordAt(in) != "IN" || !Is(valuesOpen, SqlToken::Symbol, "(") ||
      pivotColumns.empty())
    return refuse("of other than columns");
  std::string pivotColumn;
  for (const std::string& c : pivotColumns)
    pivotColumn += (pivotColumn.empty() ? "" : ", ") + pgName(c);
  if (pivotColumns.size() > 1) pivotColumn = "(" + pivotColumn + ")";
  // Each aggregate: its call and its alias; the columns it reads are no grouping columns.
  struct Named {
    size_t first, last;  // the expression
    std::string name;    // the alias as Oracle names it, or ""
  };
  const auto named = [&](std::pair<size_t, size_t> r) {
    Named n{Next(r.first, r.second), r.second, ""};
    const size_t last = Prev(r.second);
    const size_t before = last == std::string::npos ? std::string::npos : Prev(last);
    if (last != std::string::npos && last > n.first &&
        (t_[last].kind == SqlToken::Word || t_[last].kind == SqlToken::QuotedName) &&
        (Is(before, SqlToken::Symbol, ")") || WordAt(before) == "AS" ||
         t_[before].kind == SqlToken::String || t_[before].kind == SqlToken::Number)) {
      n.name = OracleWord(last);
      n.last = WordAt(before) == "AS" ? before : last;
    }
    return n;
  };
  std::vector<Named> aggregates, values;
  std::set<std::string> used(pivotColumns.begin(), pivotColumns.end());
  for (const auto& a : Arguments(clause, forWord)) {
    Named n = named(a);
    const size_t name = n.first;
    const size_t callOpen = Next(name + 1, n.last);
    if (t_[name].kind != SqlToken::Word || !Is(callOpen, SqlToken::Symbol, "(") ||
        Next(Close(callOpen, n.last) + 1, n.last) != n.last)
      return refuse("of other than aggregate calls");
    for (size_t j = callOpen; j < n.last; ++j)
      if (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName) used.insert(OracleWord(j));
    aggregates.push_back(n);
  }
  for (const auto& v : Arguments(valuesOpen, Close(valuesOpen, clauseClose))) {
    Named n = named(v);
    if (n.name.empty()) {
      if (Next(n.first + 1, n.last) != n.last ||
          (t_[n.first].kind != SqlToken::String && t_[n.first].kind != SqlToken::Number))
        return refuse("of a value without a name");
      // Oracle names the column by the value as written: 'CLERK' with its quotes
      n.name = StandardLiteral(Text(n.first));
    }
    values.push_back(n);
  }
  std::string groups;
  for (const std::string& c : columns)
    if (used.count(c) == 0) groups += (groups.empty() ? "" : ", ") + pgName(c);
  Emit("(SELECT " + groups, t_[open].begin);
  for (const Named& v : values)
    for (const Named& a : aggregates) {
      const size_t callOpen = Next(a.first + 1, a.last);
      const size_t callClose = Close(callOpen, a.last);
      const size_t arg = Next(callOpen + 1, callClose);
      Emit((groups.empty() && &v == &values.front() && &a == &aggregates.front() ? "" : ", ") +
               Text(a.first) + "(CASE WHEN " + pivotColumn + " = (",
           t_[a.first].begin);
      Range(v.first, v.last, depth + 1);
      Emit(") THEN ", t_[arg].begin);
      if (Is(arg, SqlToken::Symbol, "*") && Next(arg + 1, callClose) == callClose)
        Emit("1", t_[arg].begin);
      else
        Range(arg, callClose, depth + 1);
      Emit(" END) AS " + pgName(a.name.empty() ? v.name : v.name + "_" + a.name),
           t_[callClose].begin);
    }
  Emit(" FROM (", t_[open].begin);
  source();
  Emit(") qoci_pivoted", t_[close].begin);
  if (!groups.empty()) Emit(" GROUP BY " + groups, t_[close].begin);
  Emit(")", t_[clauseClose].begin);
  const size_t alias = Next(clauseClose + 1, end);
  if (alias >= end || (t_[alias].kind != SqlToken::Word && t_[alias].kind != SqlToken::QuotedName) ||
      ClauseWord(WordAt(alias)))
    Emit(" qoci_p" + std::to_string(++aliases_), t_[clauseClose].begin);
  return clauseClose;
}

// The tables of the FROM clause of the select list at i, in order, each with the name that
// qualifies its columns; empty when the FROM holds anything but tables and joins ON conditions
// (a subquery, NATURAL JOIN or USING, whose * the server forms otherwise).
std::vector<std::pair<std::string, std::string>> Rewriter::FromTables(size_t i, size_t end) const {
  static const std::set<std::string> kEnds = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION",
                                              "MINUS", "INTERSECT", "EXCEPT", "CONNECT",
                                              "START", "FOR", "FETCH", "OFFSET"};
  static const std::set<std::string> kJoin = {"JOIN", "INNER", "LEFT", "RIGHT",
                                              "FULL", "CROSS", "OUTER"};
  std::vector<std::pair<std::string, std::string>> tables;
  const size_t from = OwnLevelWord(i, end, "FROM");
  size_t j = Next(from + 1, end);
  while (j < end) {
    if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) return {};
    std::string table = PgWord(j);
    size_t last = j;
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
      last = Next(Next(last + 1, end) + 1, end);
      if (last >= end) return {};
      table += "." + PgWord(last);
    }
    std::string qualifier = table;
    size_t k = Next(last + 1, end);
    const std::string a = WordAt(k);
    if (k < end && (t_[k].kind == SqlToken::QuotedName ||
                    (t_[k].kind == SqlToken::Word && a != "ON" && a != "NATURAL" &&
                     a != "USING" && !ClauseWord(a) && kEnds.count(a) == 0 && kJoin.count(a) == 0))) {
      qualifier = PgWord(k);
      k = Next(k + 1, end);
    }
    tables.emplace_back(table, qualifier);
    // On to the next table: after a comma or a JOIN, past an ON condition.
    int level = 0;
    for (; k < end; k = Next(k + 1, end)) {
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")") && level-- == 0) return tables;
      const std::string w = WordAt(k);
      if (level != 0) continue;
      if (w == "USING" || w == "NATURAL" || w == "PIVOT" || w == "UNPIVOT") return {};
      if (kEnds.count(w) != 0) return tables;
      if (Is(k, SqlToken::Symbol, ",") || kJoin.count(w) != 0) break;
    }
    if (k >= end) return tables;
    while (k < end && kJoin.count(WordAt(k)) != 0 && WordAt(k) != "JOIN") k = Next(k + 1, end);
    j = Next(k + 1, end);
  }
  return tables;
}

// The last token of the column name that starts at i (name, or qualifiers and the name joined
// by dots), or npos where i starts no such name.
size_t Rewriter::ColumnNameEnd(size_t i, size_t end) const {
  if (t_[i].kind != SqlToken::Word || Is(Prev(i), SqlToken::Symbol, "."))
    return std::string::npos;
  size_t last = i;
  while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
    const size_t part = Next(Next(last + 1, end) + 1, end);
    if (part >= end || t_[part].kind != SqlToken::Word) return std::string::npos;
    last = part;
  }
  return Is(Next(last + 1, end), SqlToken::Symbol, "(") ? std::string::npos : last;
}

// The SELECT of the query the token at first is part of, or npos.
size_t Rewriter::EnclosingSelect(size_t first) const {
  int level = 0;
  for (size_t k = first; k-- > 0;) {
    if (Is(k, SqlToken::Symbol, ")")) {
      ++level;
    } else if (Is(k, SqlToken::Symbol, "(")) {
      if (level > 0) --level;  // else the parentheses of a call around the column
    } else if (level == 0 && WordAt(k) == "SELECT") {
      return k;
    }
  }
  return std::string::npos;
}

// The items of the select list of the SELECT at i: each item's first and last token.
std::vector<std::pair<size_t, size_t>> Rewriter::SelectItems(size_t select, size_t end) const {
  std::vector<std::pair<size_t, size_t>> items;
  size_t k = Next(select + 1, end);
  const std::string w = WordAt(k);
  if (w == "DISTINCT" || w == "UNIQUE" || w == "ALL") k = Next(k + 1, end);
  size_t first = k;
  for (int level = 0; k < end; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")") && level-- == 0) break;
    if (level != 0) continue;
    const std::string word = WordAt(k);
    const bool last = word == "FROM" || word == "INTO" || ClauseWord(word);
    if (last || Is(k, SqlToken::Symbol, ",")) {
      if (first < k) items.emplace_back(first, Prev(k));
      if (last) return items;
      first = Next(k + 1, end);
    }
  }
  if (first < k && first < end) items.emplace_back(first, Prev(k));
  return items;
}

// Values of different classes in one column of the queries of UNION, INTERSECT or MINUS
// (at i): Oracle converts none, where the server would read a text literal as the other's
// type. Every query of the chain is weighed against the others (NULL goes with any type), at
// its first operator.
// The SELECT of each query of the chain of UNION, INTERSECT and MINUS whose operator is at i;
// empty when a query of it stands in parentheses (the server weighs that one itself).
std::vector<size_t> Rewriter::SetChain(size_t i, size_t end) const {
  size_t left = std::string::npos;
  for (size_t k = i, level = 0; k-- > 0;) {
    if (Is(k, SqlToken::Symbol, ")")) ++level;
    if (Is(k, SqlToken::Symbol, "(")) {
      if (level == 0) return {};
      --level;
    }
    if (level == 0 && WordAt(k) == "SELECT") {
      left = k;
      break;
    }
  }
  if (left == std::string::npos) return {};
  return SetChainFrom(left, end);
}

// The SELECT of each query of the chain of UNION, INTERSECT and MINUS whose first query's
// SELECT is at left (left alone where it has no operator); empty as for SetChain.
std::vector<size_t> Rewriter::SetChainFrom(size_t left, size_t end) const {
  std::vector<size_t> queries{left};
  for (size_t k = Next(left + 1, end), level = 0; k < end; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")") && level-- == 0) break;
    const std::string w = WordAt(k);
    if (level != 0 || (w != "UNION" && w != "INTERSECT" && w != "MINUS" && w != "EXCEPT"))
      continue;
    size_t right = Next(k + 1, end);
    if (WordAt(right) == "ALL" || WordAt(right) == "DISTINCT") right = Next(right + 1, end);
    if (WordAt(right) != "SELECT") return {};
    queries.push_back(right);
  }
  return queries;
}

void Rewriter::SetOperandTypes(size_t i, size_t end) {
  if (!failed_.text.empty()) return;
  const std::vector<size_t> queries = SetChain(i, end);
  if (queries.empty() || setQueriesWeighed_.count(queries.front()) != 0) return;
  setQueriesWeighed_.insert(queries.begin(), queries.end());
  std::vector<std::vector<std::pair<size_t, size_t>>> items;
  for (size_t q : queries) {
    items.push_back(SelectItems(q, end));
    if (items.back().size() != items.front().size()) return;  // the server names the count
  }
  for (size_t n = 0; n < items.front().size(); ++n) {
    // Typed values the server matches itself: the catalog is asked only where a query's
    // value is plain without it (a literal, a text joined).
    auto classes = [&] {
      std::vector<char> c;
      for (const auto& list : items)
        c.push_back(KindClass(KindOf(list[n].first, list[n].second + 1, true)));
      return c;
    };
    noCatalog_ = true;
    std::vector<char> c = classes();
    noCatalog_ = false;
    if (std::all_of(c.begin(), c.end(), [](char x) { return x == '?'; })) continue;
    c = classes();
    char seen = '?';
    for (size_t q = 0; q < c.size(); ++q) {
      if (c[q] == '?') continue;
      if (seen == '?') seen = c[q];
      if (c[q] != seen) {
        failed_ = {1790, "expression must have same datatype as corresponding expression",
                   t_[items[q][n].first].begin};
        return;
      }
    }
  }
}

// The '(' of the query of the statement's WITH that the table name at i names (without a
// list of its columns), or npos.
size_t Rewriter::WithQuery(size_t i) const {
  const size_t end = t_.size();
  if (t_[i].kind != SqlToken::Word || Is(Next(i + 1, end), SqlToken::Symbol, ".")) return std::string::npos;
  return WithQueryNamed(PgStored(i), Next(0, end));
}

// The '(' of the query named name (as the server stores it) of the WITH at with, or npos.
size_t Rewriter::WithQueryNamed(const std::string& name, size_t with) const {
  const size_t end = t_.size();
  size_t k = with;
  if (WordAt(k) != "WITH") return std::string::npos;
  for (k = Next(k + 1, end); k < end && t_[k].kind == SqlToken::Word;) {
    const std::string named = PgStored(k);
    const size_t as = Next(k + 1, end), open = Next(as + 1, end);
    if (WordAt(as) != "AS" || !Is(open, SqlToken::Symbol, "(")) return std::string::npos;
    if (named == name) return open;
    const size_t comma = Next(Close(open, end) + 1, end);
    if (!Is(comma, SqlToken::Symbol, ",")) break;
    k = Next(comma + 1, end);
  }
  return std::string::npos;
}

// SELECT [DISTINCT] * or alias.* of tables, where the ROWID column this library adds would
// count: in DISTINCT, in UNION, MINUS and INTERSECT, and in what INSERT or CREATE TABLE take
// from a query. The columns of the tables are written out once they are known. The last token
// used, or 0.
size_t Rewriter::Star(size_t i, size_t begin, size_t end) {
  size_t before = Prev(i);
  std::string alias;
  if (Is(before, SqlToken::Symbol, ".")) {
    const size_t name = Prev(before);
    if (name == std::string::npos || (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
      return 0;
    alias = PgWord(name);
    before = Prev(name);
  }
  if (before == std::string::npos) return 0;
  const std::string b = WordAt(before);
  const bool distinct = b == "DISTINCT" || b == "UNIQUE";
  if (!distinct && b != "SELECT" && b != "ALL" && !Is(before, SqlToken::Symbol, ",")) return 0;
  const bool setOperation = OwnLevelWord(begin, end, "UNION") < end ||
                            OwnLevelWord(begin, end, "MINUS") < end ||
                            OwnLevelWord(begin, end, "INTERSECT") < end ||
                            OwnLevelWord(begin, end, "EXCEPT") < end;
  const std::string head = WordAt(Next(0, t_.size()));
  if (!distinct && !setOperation && head != "INSERT" && head != "CREATE") return 0;
  const auto tables = FromTables(i, end);
  if (tables.empty()) return 0;
  if (natural_ == nullptr) {
    for (const auto& t : tables) out_.columnTables.push_back(t.first);
    return 0;
  }
  std::string list;
  for (const auto& [table, qualifier] : tables) {
    if (!alias.empty() && qualifier != alias) continue;
    const auto found = natural_->find(table);
    if (found == natural_->end()) return 0;
    for (const std::string& c : found->second)
      list += (list.empty() ? "" : ", ") + qualifier + "." + Quote(c, '"');
  }
  if (list.empty()) return 0;
  // The "alias." before the star is written already: the list goes on from it.
  if (!alias.empty()) {
    const std::string prefix = alias + ".";
    if (out_.sql.size() >= prefix.size() &&
        out_.sql.compare(out_.sql.size() - prefix.size(), prefix.size(), prefix) == 0)
      out_.sql.resize(out_.sql.size() - prefix.size());
    else
      return 0;
  }
  Emit(list, t_[i].begin);
  return i;
}

// ORDER BY of a query grouped by CUBE, ROLLUP or GROUPING SETS: a grouped column the WHERE
// fixes to one value would be taken as sorted already, though its subtotal rows are NULL; its
// GROUPING() goes first, so that those rows fall where Oracle's NULL ordering puts them. The
// last token used, or 0 for an ORDER BY left to the usual rules.
size_t Rewriter::GroupingOrder(size_t order, size_t by, size_t end, int depth) {
  size_t group = std::string::npos;
  int level = 0;
  for (size_t k = order; k-- > 0;) {
    if (Is(k, SqlToken::Symbol, ")")) ++level;
    if (Is(k, SqlToken::Symbol, "(") && --level < 0) break;
    if (level != 0) continue;
    if (WordAt(k) == "SELECT") break;
    if (WordAt(k) == "GROUP") group = k;
  }
  if (group == std::string::npos) return 0;
  std::set<std::string> grouped;
  bool sets = false;
  for (size_t k = group; k < order; ++k) {
    const std::string g = WordAt(k);
    sets = sets || g == "CUBE" || g == "ROLLUP" || (g == "GROUPING" && WordAt(Next(k + 1, order)) == "SETS");
    if (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName)
      grouped.insert(t_[k].kind == SqlToken::Word ? g : Text(k));
  }
  if (!sets) return 0;
  // The clause runs to the end of the query or to what may follow ORDER BY.
  size_t stop = by + 1;
  for (level = 0; stop < end; ++stop) {
    if (Is(stop, SqlToken::Symbol, "(")) ++level;
    if (Is(stop, SqlToken::Symbol, ")") && --level < 0) break;
    const std::string x = WordAt(stop);
    if (level == 0 && (x == "FOR" || x == "LIMIT" || x == "OFFSET" || x == "FETCH")) break;
  }
  Emit(Text(order) + " " + Text(by) + " ", t_[order].begin);
  size_t item = Next(by + 1, stop);
  while (item < stop) {
    size_t itemEnd = item;
    for (level = 0; itemEnd < stop; ++itemEnd) {
      if (Is(itemEnd, SqlToken::Symbol, "(")) ++level;
      if (Is(itemEnd, SqlToken::Symbol, ")")) --level;
      if (level == 0 && Is(itemEnd, SqlToken::Symbol, ",")) break;
    }
    // [qualifier.]column [ASC|DESC] [NULLS FIRST|LAST]
    size_t last = item;
    while (Is(Next(last + 1, itemEnd), SqlToken::Symbol, ".")) last = Next(Next(last + 1, itemEnd) + 1, itemEnd);
    const bool name = last < itemEnd &&
                      (t_[last].kind == SqlToken::Word || t_[last].kind == SqlToken::QuotedName) &&
                      grouped.count(t_[last].kind == SqlToken::Word ? WordAt(last) : Text(last)) != 0;
    bool descending = false, nullsFirst = false, nullsGiven = false;
    for (size_t k = Next(last + 1, itemEnd); k < itemEnd; k = Next(k + 1, itemEnd)) {
      const std::string x = WordAt(k);
      if (x == "DESC") descending = true;
      if (x == "NULLS") nullsGiven = true;
      if (x == "FIRST" && nullsGiven) nullsFirst = true;
      if (x != "ASC" && x != "DESC" && x != "NULLS" && x != "FIRST" && x != "LAST") {
        last = itemEnd;  // an expression, not a column
        break;
      }
    }
    if (name && last < itemEnd) {
      Emit("GROUPING(", t_[item].begin);
      Range(item, last + 1, depth + 1);
      Emit((nullsGiven ? nullsFirst : descending) ? ") DESC, " : "), ", t_[item].begin);
    }
    Range(item, itemEnd < stop ? itemEnd + 1 : itemEnd, depth);
    item = itemEnd < stop ? Next(itemEnd + 1, stop) : stop;
  }
  return stop - 1;
}

// HAVING GROUP_ID() = 0 among the conditions of HAVING keeps one group of each grouping set
// that repeats: the server's GROUP BY DISTINCT, the condition itself TRUE. by is the BY of
// GROUP BY.
void Rewriter::FirstOfEachGroup(size_t by, size_t end) {
  static const std::set<std::string> kAfterHaving = {
      "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT", "FETCH", "OFFSET", "FOR", "GROUP",
      "WINDOW", "MODEL"};
  size_t having = end;
  int level = 0;
  for (size_t k = by + 1; k < end && having == end; ++k) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")") && level-- == 0) return;
    if (level == 0 && (WordAt(k) == "UNION" || WordAt(k) == "INTERSECT" ||
                       WordAt(k) == "MINUS" || WordAt(k) == "EXCEPT" ||
                       Is(k, SqlToken::Symbol, ";")))
      return;
    if (level == 0 && WordAt(k) == "HAVING") having = k;
  }
  if (having >= end) return;
  // The conditions of HAVING joined by AND (BETWEEN's AND inside one of them).
  std::vector<size_t> condition;  // its significant tokens
  bool kept = false, between = false;
  const auto take = [&] {
    static const char* const kForm[] = {"GROUP_ID", "(", ")", "=", "0"};
    bool match = condition.size() == 5;
    for (size_t n = 0; match && n < 5; ++n)
      match = UpperAscii(Text(condition[n])) == kForm[n];
    if (match) firstOfEachGroup_[condition.front()] = condition.back();
    kept = kept || match;
    condition.clear();
  };
  level = 0;
  for (size_t k = Next(having + 1, end); k < end; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")") && level-- == 0) break;
    if (level == 0 && (kAfterHaving.count(WordAt(k)) != 0 || Is(k, SqlToken::Symbol, ";")))
      break;
    if (level == 0 && WordAt(k) == "BETWEEN") between = true;
    if (level == 0 && WordAt(k) == "AND" && !std::exchange(between, false)) {
      take();
      continue;
    }
    condition.push_back(k);
  }
  take();
  if (kept) before_[Next(by + 1, end)].insert(0, "DISTINCT ");
}

// The first item of the select list after select that holds a name but no aggregate call,
// or npos.
size_t Rewriter::PlainSelectItem(size_t select) const {
  int level = 0;
  size_t named = std::string::npos;
  bool aggregate = false;
  for (size_t k = Next(select + 1, t_.size()); k < t_.size(); k = Next(k + 1, t_.size())) {
    const bool open = Is(k, SqlToken::Symbol, "("), close = Is(k, SqlToken::Symbol, ")");
    if (open) ++level;
    if (close && --level < 0) break;
    const bool last = level == 0 && (Is(k, SqlToken::Symbol, ",") || WordAt(k) == "FROM");
    if (last) {
      if (named != std::string::npos && !aggregate) return named;
      if (WordAt(k) == "FROM") break;
      named = std::string::npos;
      aggregate = false;
      continue;
    }
    if (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName) continue;
    const size_t next = Next(k + 1, t_.size());
    if (Is(next, SqlToken::Symbol, "(")) {
      aggregate = aggregate || Aggregate(WordAt(k));
    } else if (named == std::string::npos && level == 0 && WordAt(k) != "DISTINCT" &&
               WordAt(k) != "ALL" && WordAt(k) != "NULL" && WordAt(k) != "AS") {
      named = k;
    }
  }
  return std::string::npos;
}

// FOR UPDATE OF names columns, which the server's clause does not take: the query reads them
// too, in a column it does not show, so that one its tables lack is ORA-00904 as Oracle's.
void Rewriter::LockedColumns() {
  const size_t end = t_.size();
  for (size_t k = 0; k < end; ++k) {
    if (WordAt(k) != "FOR" || WordAt(Next(k + 1, end)) != "UPDATE") continue;
    const size_t of = Next(Next(k + 1, end) + 1, end);
    const size_t select = EnclosingSelect(k);
    if (WordAt(of) != "OF" || select == std::string::npos) return;
    const size_t from = OwnLevelWord(select + 1, k, "FROM");
    if (from >= k) return;
    std::string columns;
    for (size_t j = Next(of + 1, end); j < end;) {
      if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) break;
      size_t last = j;
      while (Is(Next(last + 1, end), SqlToken::Symbol, ".") &&
             Next(Next(last + 1, end) + 1, end) < end)
        last = Next(Next(last + 1, end) + 1, end);
      columns +=
          (columns.empty() ? "" : ", ") + text_.substr(t_[j].begin, t_[last].end - t_[j].begin);
      const size_t comma = Next(last + 1, end);
      if (!Is(comma, SqlToken::Symbol, ",")) break;
      j = Next(comma + 1, end);
    }
    if (!columns.empty())
      before_[from] += ", (" + columns + ") IS NULL AS " + kHiddenColumnPrefix + "locked ";
    return;
  }
}

// FOR UPDATE OF alias.column, …: Oracle names columns, PostgreSQL the tables they belong to;
// a bare column names the one table of the query. The last token used, or 0.
size_t Rewriter::ForUpdateOf(size_t i, size_t update, size_t end) {
  const size_t of = Next(update + 1, end);
  if (of >= end || WordAt(of) != "OF") return 0;
  std::vector<std::string> tables;
  bool bare = false;
  size_t last = of;
  for (size_t j = Next(of + 1, end); j < end;) {
    if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) break;
    const size_t dot = Next(j + 1, end);
    if (dot < end && Is(dot, SqlToken::Symbol, ".")) {
      const size_t column = Next(dot + 1, end);
      if (column >= end) break;
      if (std::find(tables.begin(), tables.end(), Text(j)) == tables.end())
        tables.push_back(Text(j));
      last = column;
    } else {
      bare = true;
      last = j;
    }
    const size_t comma = Next(last + 1, end);
    if (comma >= end || !Is(comma, SqlToken::Symbol, ",")) break;
    j = Next(comma + 1, end);
  }
  if (last == of) return 0;
  std::string clause = "FOR UPDATE";
  if (!bare && !tables.empty()) {
    clause += " OF ";
    for (size_t k = 0; k < tables.size(); ++k) clause += (k ? ", " : "") + tables[k];
  }
  Emit(clause, t_[i].begin);
  return last;
}

}  // namespace qoci::rewrite
