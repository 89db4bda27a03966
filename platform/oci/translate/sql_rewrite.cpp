// The token stream and its walking: the tokenizer, the walk of a statement's tokens that hands
// each construct to the part that translates it (see rewriter.h), and the entry points of the
// Oracle SQL subset on PostgreSQL. Everything is decided on tokens; the compatibility schema
// (searched before pg_catalog) supplies DUAL, the Oracle functions and the types that PostgreSQL
// lacks.
#include "platform/oci/translate/rewriter.h"

namespace qoci {

namespace rewrite {

// The first token of the operand chain that ends at token last, walking back over operands
// and the operators between them.
size_t Rewriter::ChainStart(size_t last) const {
  size_t j = last;
  for (;;) {
    size_t first = j;
    if (Is(j, SqlToken::Symbol, ")")) {
      size_t depth = 0, k = j;
      for (;; --k) {
        if (Is(k, SqlToken::Symbol, ")")) ++depth;
        if (Is(k, SqlToken::Symbol, "(") && --depth == 0) break;
        if (k == 0) return std::string::npos;
      }
      first = k;
      const size_t name = Prev(k);
      if (name != std::string::npos && t_[name].kind == SqlToken::Word && Operand(name))
        first = name;
    } else if (!Operand(j)) {
      return std::string::npos;
    } else if (t_[j].kind == SqlToken::String) {
      const size_t w = Prev(j);
      if (w != std::string::npos && (WordAt(w) == "DATE" || WordAt(w) == "TIMESTAMP"))
        first = w;
    }
    size_t before = Prev(first);
    while (before != std::string::npos && Is(before, SqlToken::Symbol, ".")) {
      const size_t owner = Prev(before);
      if (owner == std::string::npos || !Operand(owner)) break;
      first = owner;
      before = Prev(first);
    }
    if (before == std::string::npos) return first;
    const std::string op = t_[before].kind == SqlToken::Symbol ? Text(before) : "";
    if (op != "+" && op != "-" && op != "*" && op != "/" && op != "||") return first;
    const size_t prior = Prev(before);
    if (prior == std::string::npos || !(Operand(prior) || Is(prior, SqlToken::Symbol, ")")))
      return first;  // a sign, not an operator
    j = prior;
  }
}

void Rewriter::ConcatChains() {
  for (size_t c = 0; c < t_.size(); ++c) {
    if (!Is(c, SqlToken::Symbol, "||")) continue;
    // forward: operands joined by * and / up to the next operator
    size_t j = Next(c + 1, t_.size());
    size_t plus = std::string::npos;
    while (j < t_.size()) {
      if (Is(j, SqlToken::Symbol, "(")) {
        j = closing_[j];
      } else if (Operand(j)) {
        if (WordAt(j) == "DATE" || WordAt(j) == "TIMESTAMP") {
          const size_t lit = Next(j + 1, t_.size());
          if (lit < t_.size() && t_[lit].kind == SqlToken::String) j = lit;
        }
        size_t after = Next(j + 1, t_.size());
        while (Is(after, SqlToken::Symbol, ".") && Operand(Next(after + 1, t_.size()))) {
          j = Next(after + 1, t_.size());
          after = Next(j + 1, t_.size());
        }
        if (Is(after, SqlToken::Symbol, "(")) j = closing_[after];
      } else {
        break;
      }
      if (j >= t_.size()) break;
      const size_t op = Next(j + 1, t_.size());
      if (Is(op, SqlToken::Symbol, "+") || Is(op, SqlToken::Symbol, "-")) {
        plus = op;
        break;
      }
      if (!Is(op, SqlToken::Symbol, "*") && !Is(op, SqlToken::Symbol, "/")) break;
      j = Next(op + 1, t_.size());
    }
    if (plus == std::string::npos) continue;
    const size_t start = ChainStart(Prev(c));
    if (start == std::string::npos) continue;
    before_[start] += "(";
    before_[plus] = ")" + before_[plus];
  }
}

bool Rewriter::Run(SqlRewriteError& error) {
  const size_t first = Next(0, t_.size());
  std::string head = first < t_.size() ? WordAt(first) : "";
  // <<label>> DECLARE | BEGIN: a block named by its label.
  if (LabelEnd(first) != std::string::npos) {
    const std::string w = WordAt(Next(LabelEnd(first) + 1, t_.size()));
    if (w == "DECLARE" || w == "BEGIN") head = "DECLARE";
  }
  ddl_ = head == "CREATE" || head == "ALTER";
  createTable_ = head == "CREATE" && WordAt(Next(first + 1, t_.size())) == "TABLE";
  alterTable_ = head == "ALTER" && WordAt(Next(first + 1, t_.size())) == "TABLE";
  dml_ = head == "INSERT" || head == "UPDATE" || head == "DELETE";
  merge_ = head == "MERGE";
  if (merge_) {
    // MERGE INTO [owner.]table [alias] USING
    size_t k = Next(Next(first + 1, t_.size()) + 1, t_.size());
    while (Is(Next(k + 1, t_.size()), SqlToken::Symbol, ".")) k = Next(Next(k + 1, t_.size()) + 1, t_.size());
    const size_t alias = Next(k + 1, t_.size());
    mergeAlias_ = alias < t_.size() && WordAt(alias) != "USING" ? WordAt(alias) : WordAt(k);
    if (!UpdatesOnColumn(k)) return Failed(error);
  }
  const std::string mode = head == "INSERT" ? WordAt(Next(first + 1, t_.size())) : "";
  const bool multiTable = mode == "ALL" || mode == "FIRST";
  if (multiTable) {
    // each INTO's values are given for its own table
    IntoTables(first);
    ZonedValues();
    if (MultiTableInsert(first, t_.size())) return failed_.text.empty() || Failed(error);
  }
  if (head == "INSERT" || head == "UPDATE" || head == "DELETE" || head == "MERGE")
    DmlTarget(first, head == "INSERT");
  if (head == "UPDATE") SetTargets(first);
  if (!multiTable) ZonedValues();
  if (head != "BEGIN" && head != "DECLARE") ClobOperands();
  if (head != "BEGIN" && head != "DECLARE") SetOperatorsInOrder();
  if (head == "SELECT" || head == "WITH") IntervalTexts();
  if (head != "BEGIN" && head != "DECLARE" && head != "CREATE") CharSetOperands();
  CharsIntoText();
  CharCallLengths();
  if (head == "CREATE") ViewDates();
  if (head == "CREATE") ViewReadOnly();
  if (head == "CREATE") {
    // a stored unit's queries sort by the sort of the session that runs them
    size_t k = Next(first + 1, t_.size());
    if (WordAt(k) == "OR") k = Next(Next(k + 1, t_.size()) + 1, t_.size());
    if (WordAt(k) == "EDITIONABLE" || WordAt(k) == "NONEDITIONABLE") k = Next(k + 1, t_.size());
    if (WordAt(k) == "FORCE" || WordAt(k) == "NOFORCE") k = Next(k + 1, t_.size());
    const std::string kind = WordAt(k);
    // and so do a view's, read by the session that queries it
    sessionView_ = kind == "VIEW";
    sessionKeys_ = kind == "FUNCTION" || kind == "PROCEDURE" || kind == "PACKAGE" ||
                   kind == "TRIGGER" || sessionView_;
    // the server's own routine DDL passes as it is written
    for (size_t j = k; sessionKeys_ && j < t_.size(); j = Next(j + 1, t_.size()))
      if (WordAt(j) == "LANGUAGE" || WordAt(j) == "RETURNS") sessionKeys_ = false;
  }
  TextSorts();
  if (head == "SELECT" || head == "WITH") LockedColumns();
  if (head == "BEGIN" || head == "DECLARE") {
    if (head == "BEGIN" && Block(first, error)) return failed_.text.empty() || Failed(error);
    PlsqlBlock();
    return failed_.text.empty() || Failed(error);
  }
  if (head == "CREATE" && (Directory() || Synonym())) return true;
  if (head == "DROP" && (DropSynonym() || DropPackage())) return true;
  if ((head == "CREATE" || head == "ALTER") && SequenceDefinition())
    return failed_.text.empty() || Failed(error);
  if (head == "CREATE" && StoredUnit()) return failed_.text.empty() || Failed(error);
  if (head == "CREATE" && (ObjectType() || ObjectTable()))
    return failed_.text.empty() || Failed(error);
  if (alterTable_ && ModifyColumns(first)) return failed_.text.empty() || Failed(error);
  if (head == "CREATE" || head == "DROP") TemporaryTable(first);
  if (head == "DROP") {
    DropTypeOfBlocks(first);
    DropFunction(first);
  }
  // RETURNING SUM(…) INTO: the changed rows are gathered and their aggregates selected.
  if (dml_ && AggregateReturning(first, t_.size())) Emit("WITH qoci_changed AS (", t_[first].begin);
  Range(0, t_.size(), 0);
  if (!statementTail_.empty() && !t_.empty()) Emit(statementTail_, t_.back().end);
  if (!failed_.text.empty()) {
    error = failed_;
    return false;
  }
  if (createTable_ && out_.rowidTable.empty()) TableAsQuery(first);
  OnNullTrigger();
  FloatTrigger();
  return true;
}

// Whether the token at i stands in the list of a FROM clause at its own level.
bool Rewriter::InFromList(size_t i) const {
  int level = 0;
  for (size_t p = i; p-- > 0;) {
    if (!Sig(p)) continue;
    if (Is(p, SqlToken::Symbol, ")")) {
      ++level;
    } else if (Is(p, SqlToken::Symbol, "(")) {
      if (level-- == 0) return false;
    } else if (level == 0 && t_[p].kind == SqlToken::Word) {
      const std::string w = WordAt(p);
      if (w == "FROM") return true;
      if (w == "SELECT" || w == "ON" || w == "USING" || ClauseWord(w)) return false;
    }
  }
  return false;
}

void Rewriter::Range(size_t begin, size_t end, int depth) {
  for (size_t i = begin; i < end; ++i) {
    const size_t start = i;
    const SqlToken& tk = t_[i];
    const std::string s = Text(i);
    SortKeysAt(i);
    if (const auto put = before_.find(i); put != before_.end()) Emit(put->second, tk.begin);
    OwnStatement(i, end);
    if (const auto r = replaced_.find(i); r != replaced_.end()) {
      Emit(r->second.second, tk.begin);
      i = r->second.first - 1;
      replaced_.erase(r);
      continue;
    }
    // A later WHEN of a CASE statement whose condition calls functions with OUT parameters:
    // ELSE, the calls, and a CASE of its own from that WHEN on (as ELSIF below).
    if (const auto when = laterWhens_.find(i); when != laterWhens_.end()) {
      const size_t close = when->second, from = Next(i + 1, end);
      laterWhens_.erase(when);
      const size_t to = BlockClauseWord(from, end, "THEN");
      bool calls = false;
      for (size_t k = from; k < to && !calls; k = Next(k + 1, to))
        calls = OutFunctionCall(k, to) != std::string::npos;
      if (calls && to < end && close < end) {
        std::string condition;
        const std::string text = HoistedCondition(from, to, condition);
        Emit("ELSE " + text + "CASE WHEN " + condition + " ", tk.begin);
        before_[close] += "END CASE; ";
        i = to - 1;
        continue;
      }
    }
    if (plsql_ && natural_ != nullptr && t_[i].kind == SqlToken::Word && WordAt(i) == "CASE" &&
        StatementStart(i) && !Keeping())
      NoteLaterWhens(i, end);
    if (const size_t last = OutCallDeclared(i, end, depth); last != std::string::npos) {
      i = last;
      continue;
    }
    // A statement that calls functions with OUT parameters: each call is made before it, its
    // value read where the call stood.
    if (const size_t to = HoistedCallsEnd(i, end); to != std::string::npos) {
      const std::string w = WordAt(i);
      // a condition worked out anew each time (the calls go before it, inside the loop or the
      // ELSE), or one with calls that Oracle may leave out (worked out operand by operand)
      if (w == "WHILE" || w == "ELSIF" ||
          (w == "IF" && CallsInLaterOperands(Next(i + 1, end), to))) {
        std::string condition;
        const std::string text = HoistedCondition(Next(i + 1, end), to, condition);
        std::string each = text + "IF " + condition + " ";
        if (w != "IF" && !EachTimeCondition(i, end, text, condition, each)) return;
        Emit(each, tk.begin);
        i = w == "WHILE" ? to : to - 1;  // (WHILE's LOOP too)
        continue;
      }
      if (w == "EXIT" || w == "CONTINUE") {
        const size_t stop = to - 1, when = BlockClauseWord(Next(i + 1, end), stop, "WHEN");
        if (when < stop && CallsInLaterOperands(Next(when + 1, end), stop)) {
          const std::string condition = ConditionVariable();
          const std::string text = ShortCircuited(Next(when + 1, end), stop, condition);
          Emit(text + w + " " + Captured(Next(i + 1, end), when) + " WHEN " + condition,
               tk.begin);
          i = stop - 1;  // (its ';' as it stands)
          continue;
        }
      }
      // a function's value that is such a condition: worked out first, then returned
      if (w == "RETURN" && CallsInLaterOperands(Next(i + 1, end), to - 1)) {
        const std::string condition = ConditionVariable();
        Emit(ShortCircuited(Next(i + 1, end), to - 1, condition) +
                 (unitOutReturn_                  ? "qoci_return := " + condition + "; RETURN"
                  : autonomous_ && unitFunction_ ? "qoci_result := " + condition + "; RETURN"
                                                 : "RETURN " + condition),
             tk.begin);
        i = to - 2;  // (its ';' as it stands)
        continue;
      }
      // a target given a condition with such calls (a variable, a field, a package's variable):
      // the condition first, then the assignment as any other, reading it
      if (const size_t assign = OwnLevelSymbol(i, to - 1, ":=");
          (t_[i].kind == SqlToken::QuotedName || (t_[i].kind == SqlToken::Word && !PlsqlKeyword(w))) &&
          assign < to - 1 && CallsInLaterOperands(Next(assign + 1, end), to - 1)) {
        const std::string condition = ConditionVariable();
        Emit(ShortCircuited(Next(assign + 1, end), to - 1, condition), tk.begin);
        replaced_[Next(assign + 1, end)] = {to - 1, condition};
        const size_t statement = std::exchange(hoistStatement_, i);
        Range(i, to, depth);
        hoistStatement_ = statement;
        i = to - 1;
        continue;
      }
      const size_t statement = std::exchange(hoistStatement_, i);
      HoistState outer = OpenHoist(i, to);
      auto put = before_.extract(i);  // written once, above
      const size_t mark = out_.sql.size(), origins = out_.origin.size(), calls = calls_.size();
      Range(i, to, depth);
      if (put) before_.insert(std::move(put));
      const std::string text = CloseHoist(outer);
      hoistStatement_ = statement;
      // what the statement noted of its own text (where it stands, its CALL) moves with it
      out_.sql.insert(mark, text);
      for (size_t o = origins; o < out_.origin.size(); ++o) out_.origin[o].first += text.size();
      for (size_t c = calls; c < calls_.size(); ++c) calls_[c] += text.size();
      i = to - 1;
      continue;
    }
    switch (tk.kind) {
      case SqlToken::String: {
        // The empty string is NULL, as on Oracle.
        std::string literal = StandardLiteral(s);
        // INTERVAL '-1 02:00:00' DAY TO SECOND: Oracle's sign is the whole value's, the
        // server's the days' alone.
        if (const size_t p = Prev(i); p != std::string::npos && WordAt(p) == "INTERVAL")
          literal = NegativeIntervalLiteral(literal);
        // Two literals compared are CHARs to Oracle: trailing blanks do not count.
        if (literal != "''" && LiteralComparedWithLiteral(i, end)) {
          Emit("(" + literal + ")::bpchar", tk.begin);
          break;
        }
        // Arithmetic reads a text as a number, whatever the other operand: date - '2' is two
        // days earlier, '1e3' + 0 is 1000.
        if (literal != "''" && (zonedOperands_.count(i) != 0 || AgainstZonedColumn(i, end))) {
          Emit("qoci.to_timestamp_tz(" + literal + ")", tk.begin);
          break;
        }
        // A text given to a DATE column or compared with one is read by the session's date
        // format, with Oracle's errors where it does not fit.
        if (literal != "''" &&
            (dateOperands_.count(i) != 0 || AgainstColumn(i, end) == Kind::Date)) {
          Emit("qoci.to_date(" + literal + "::text)", tk.begin);
          break;
        }
        if (literal != "''" && (LiteralInArithmetic(i) || LiteralComparedWithNumber(i) ||
                                numberOperands_.count(i) != 0 ||
                                AgainstColumn(i, end) == Kind::Number)) {
          Emit("qoci.text_number(" + literal + ")", tk.begin);
          break;
        }
        // A text literal as a result of CASE, COALESCE or NVL2 stays text, so that a number
        // or a date among the other results is Oracle's inconsistent datatypes, where the
        // server would read the text as the other's type.
        if (literal != "''" && WholeResult(i)) {
          Emit(literal + "::text", tk.begin, true);
          break;
        }
        // A literal joined by || is text, so that the operator of the other operand's very
        // type is an exact match (a TIMESTAMP(n) is written by NLS_TIMESTAMP_FORMAT, not as
        // the DATE the server would reduce it to).
        if (literal != "''" && (LiteralBesideConcat(i) || LiteralCastWithZone(i))) {
          Emit(literal + "::text", tk.begin, true);
          break;
        }
        // A format given to TO_CHAR is text, so that a TIMESTAMP(n)'s own TO_CHAR, which
        // writes n digits of a fraction, is an exact match for the call.
        if (literal != "''" && !openers_.empty() && openers_.back() == "TO_CHAR" &&
            Prev(i) != std::string::npos && Is(Prev(i), SqlToken::Symbol, ",")) {
          // a DATE has no fraction of a second to write; a block's DATE variable fails
          // where the call runs, so that the block's handlers see it
          if (DateVariableWithFraction(i)) {
            Emit("qoci.fraction_of_date(" + literal + "::text)", tk.begin, true);
            break;
          }
          if (DateWithFraction(i) && failed_.text.empty())
            failed_ = {1821, "date format not recognized", tk.begin};
          Emit(literal + "::text", tk.begin, true);
          break;
        }
        // GROUP BY 'x' groups by the constant, which the server takes only typed
        if (literal != "''" && GroupByItem(i)) {
          Emit(literal + "::text", tk.begin, true);
          break;
        }
        Emit(literal == "''" ? "NULL" : literal, tk.begin, literal != "''");
        break;
      }
      case SqlToken::QuotedName: {
        if (size_t j = Sequence(i, end); j != 0) {
          i = j;
          break;
        }
        const std::string inner = s.substr(1, s.size() - 2);
        Emit(PgName(inner) != inner ? Quote(PgName(inner), '"') : s, tk.begin, true);
        break;
      }
      case SqlToken::Placeholder: {
        if (plsql_) {
          i = PlsqlPlaceholder(i, end, depth);
          break;
        }
        const std::string name = PlaceholderName(i);
        if (NullTest(i, end)) {
          // ":p IS NULL" gives the server no type for the placeholder, and a type taken from
          // its other uses would not fit every value: the test reads a text copy of its own.
          out_.nullTests.push_back(out_.names.size());
          out_.names.push_back(name);
          Emit("$" + std::to_string(out_.names.size()) + "::text", tk.begin);
          break;
        }
        size_t k = 0;
        while (k < out_.names.size() && (out_.names[k] != name || out_.IsNullTest(k))) ++k;
        if (k == out_.names.size()) out_.names.push_back(name);
        if (zonedOperands_.count(i) != 0 || AgainstZonedColumn(i, end)) out_.zonedBinds.insert(k);
        // an item of IN (…) after a CHAR column: compared by its bind's type, as above
        if (const std::string column = CharColumnListing(i, end); !column.empty()) {
          out_.listBinds.insert(k);
          Emit("qoci.listed_beside_char(" + column + ", $" + std::to_string(k + 1) + ")",
               tk.begin);
          break;
        }
        // beside a NUMBER column or in arithmetic: a text bound is read by the session's
        // decimal character
        if (LiteralInArithmetic(i) || AgainstColumn(i, end) == Kind::Number) {
          out_.numberBinds.insert(k);
          Emit("qoci.bound_number($" + std::to_string(k + 1) + ")", tk.begin);
          break;
        }
        // beside || or in TO_CHAR: a number given for it is written as the session writes
        // numbers, which only a typed value lets the server do
        if (LiteralBesideConcat(i) || (!openers_.empty() && openers_.back() == "TO_CHAR" &&
                                       Is(Prev(i), SqlToken::Symbol, "(")))
          out_.textBinds.insert(k);
        Emit("$" + std::to_string(k + 1), tk.begin);
        break;
      }
      case SqlToken::Word:
        i = Word(i, end, depth);
        break;
      case SqlToken::Symbol:
        if (s == "(") {
          const size_t close = Close(i, end);
          const size_t before = Prev(i);
          const std::string w = before == std::string::npos ? "" : WordAt(before);
          if (depth == 0 && alterTable_ && w == "ADD" && close < end) {
            AddList(i, close);
            i = close;
            break;
          }
          if (w == "FROM" || w == "JOIN" || (before != std::string::npos && Is(before, SqlToken::Symbol, ","))) {
            if (size_t j = Pivot(i, end, depth); j != 0) {
              i = j;
              break;
            }
          }
          if (size_t j = ConvertedArguments(i, close, end, depth); j != 0) {
            i = j;
            break;
          }
          Emit("(", tk.begin);
          openers_.push_back(w);
          Range(i + 1, close, depth + 1);
          openers_.pop_back();
          // PostgreSQL's row address moves on every update; a column of our own keeps the
          // ROWID of a row while it lives.
          if (depth == 0 && createTable_ && out_.rowidTable.empty() && close < end &&
              !AfterSelect(i)) {
            out_.rowidTable = TableName();
            Emit(", rowid varchar(18)", t_[close].begin);
          }
          if (close < end) {
            if (const auto put = before_.find(close); put != before_.end()) {
              Emit(put->second, t_[close].begin);
              before_.erase(put);
            }
            Emit(")", t_[close].begin);
          }
          // PostgreSQL wants a name for every subquery in FROM; the FROM of EXTRACT(… FROM
          // (e)) and TRIM(… FROM (e)) is followed by an expression.
          const bool ofFunction =
              !openers_.empty() && (openers_.back() == "EXTRACT" || openers_.back() == "TRIM");
          const bool afterComma = before != std::string::npos &&
                                  Is(before, SqlToken::Symbol, ",") && InFromList(i);
          if ((w == "FROM" && !ofFunction) || w == "JOIN" || afterComma) {
            const size_t after = Next(close + 1, end);
            if (after >= end || t_[after].kind != SqlToken::Word || ClauseWord(WordAt(after)))
              if (after >= end || t_[after].kind != SqlToken::QuotedName)
                Emit(" qoci_q" + std::to_string(++aliases_), t_[close].begin);
          }
          i = close;
        } else if (s == "*" && Star(i, begin, end) != 0) {
          // the columns are written
        } else if (s == "=>" && cursorArrows_.count(i) != 0) {
          Emit(":=", tk.begin);  // the server names a cursor's arguments so
        } else {
          if (IsComparison(i)) ComparisonTypes(i);
          Emit(s, tk.begin, true);
        }
        break;
      case SqlToken::Number:
        // 1.5d and 1.5f: literals of BINARY_DOUBLE and BINARY_FLOAT.
        if (i + 1 < end && t_[i + 1].kind == SqlToken::Word && t_[i + 1].begin == tk.end &&
            (WordAt(i + 1) == "D" || WordAt(i + 1) == "F")) {
          Emit("(" + s + (WordAt(i + 1) == "D" ? "::double precision)" : "::real)"), tk.begin,
               true);
          ++i;
          break;
        }
        if (NumberBesideBinaryFloat(i, end) != std::string::npos) {
          Emit("(" + s + ")::real", tk.begin, true);
          break;
        }
        // A number after the first argument of GREATEST or LEAST goes as its text, so that
        // it and text literals make one list; each is read back in the first one's type.
        if (!openers_.empty() && (openers_.back() == "GREATEST" || openers_.back() == "LEAST") &&
            WholeArgumentAfterFirst(i)) {
          Emit("qoci.ora_text(" + s + ")", tk.begin, true);
          break;
        }
        // A divisor written as 0 fails where the division runs: the server would fail while
        // planning, though COALESCE or CASE may never take the branch.
        if (Prev(i) != std::string::npos && Is(Prev(i), SqlToken::Symbol, "/") &&
            s.find_first_not_of("0.") == std::string::npos) {
          Emit("qoci.zero_divisor()", tk.begin);
          break;
        }
        // An integer multiplied is a NUMBER, so that 86400 * 100000 is no overflow of the
        // server's integers.
        if (s.find_first_not_of("0123456789") == std::string::npos &&
            ((Prev(i) != std::string::npos && Is(Prev(i), SqlToken::Symbol, "*")) ||
             Is(Next(i + 1, end), SqlToken::Symbol, "*"))) {
          Emit(s + "::numeric", tk.begin, true);
          break;
        }
        // GROUP BY 1 groups by the constant to Oracle, where the server reads a position.
        Emit(GroupByItem(i) ? s + "::numeric" : s, tk.begin, true);
        break;
      default:
        Emit(s, tk.begin, true);
        break;
    }
    // what follows the tokens this turn took, a handler's too
    for (auto a = after_.lower_bound(start); a != after_.end() && a->first <= i;
         a = after_.erase(a))
      Emit(a->second, t_[std::min(i, t_.size() - 1)].end);
    for (auto a = closeAfter_.lower_bound(start); a != closeAfter_.end() && a->first <= i;
         a = closeAfter_.erase(a))
      Emit(a->second, t_[std::min(i, t_.size() - 1)].end);
    if (i == bareCall_) {
      Emit("()", tk.end);
      bareCall_ = std::string::npos;
    }
  }
  if (begin < end) EmitLimit(end, t_[end - 1].end);
}

size_t Rewriter::Word(size_t i, size_t end, int depth) {
  const SqlToken& tk = t_[i];
  const std::string w = WordAt(i);
  const size_t before = Prev(i);
  const bool afterDot = before != std::string::npos && Is(before, SqlToken::Symbol, ".");
  const size_t after = Next(i + 1, end);
  const bool call = after < end && Is(after, SqlToken::Symbol, "(");
  if (alterTable_ && depth == 0 && w == "ADD") out_.addedTo = TableName();
  if (createTable_ && depth == 1)
    if (size_t j = ColumnGeneration(i, end); j != 0) return j;
  if (!plsql_ && !ddl_ && !dml_ && !merge_ && !afterDot && t_[i].kind == SqlToken::Word)
    PackageFunctionWithoutArguments(i, end);
  if (!plsql_ && !ddl_ && (dml_ || merge_) && !afterDot && t_[i].kind == SqlToken::Word)
    DmlFunctionWithoutArguments(i, end);
  if (plsql_ && t_[i].kind == SqlToken::Word) BlockFunctionWithoutArguments(i, end);
  if (!plsql_ && !ddl_ && call) CollectionOfOneText(i, end);
  if ((plsql_ || !ddl_) && (w == "NOT" || w == "MEMBER") && !afterDot)
    if (size_t j = Membership(i, end); j != std::string::npos) return j;
  // VARCHAR2(n CHAR) and VARCHAR2(n BYTE): the server's lengths are in characters; the
  // dictionary keeps which the column was made with.
  if ((w == "BYTE" || w == "CHAR") && after >= end && before != std::string::npos &&
      t_[before].kind == SqlToken::Number && Is(Prev(before), SqlToken::Symbol, "(")) {
    static const std::set<std::string> kTextTypes = {"VARCHAR2", "VARCHAR", "CHAR",
                                                     "CHARACTER", "NCHAR", "NVARCHAR2"};
    if (kTextTypes.count(WordAt(Prev(Prev(before)))) != 0) return i;
  }
  if (w == "CASE" && !plsql_ && !afterDot) CaseResultTypes(i, end);
  const bool beforeDot = after < end && Is(after, SqlToken::Symbol, ".");
  if (size_t j = Sequence(i, end); j != 0) return j;
  // A block with handlers: Oracle keeps what its statements did before one failed (and the
  // rows a FORALL's SAVE EXCEPTIONS let in), where the server's handled block undoes its
  // work. The failed statement leaves the block, which keeps the work, and the error is
  // raised again in a copy of its handlers.
  if (plsql_ && w == "BEGIN" && (anonymous_ || i == unitBegin_ || unitEnd_ != 0)) {
    std::string text;
    if (i == unitBegin_) {
      // A procedure left by an error keeps what it did: the error goes back to a caller
      // that handles it as a value, where raising it would undo the procedure's work too.
      keep_.push_back({std::string::npos, unitEnd_, ++keepCount_, true, 0, "OTHERS"});
      DeclareKeptErrors();
      blockDeclarations_ += " qoci_kept_" + std::to_string(keepCount_) +
                            " boolean := false; qoci_defer boolean := coalesce("
                            "pg_catalog.current_setting('qoci.defer', true), '') = 'on';";
      text = "BEGIN PERFORM pg_catalog.set_config('qoci.defer', 'off', true); <<qoci_keep_" +
             std::to_string(keepCount_) + ">> BEGIN";
    }
    if (KeepsRows(i, end))
      text += (text.empty() ? "BEGIN" : "") + std::string(" <<qoci_keep_") +
              std::to_string(keep_.back().n) + ">> BEGIN";
    if (!text.empty()) {
      Emit(text, tk.begin);
      return i;
    }
  }
  if (plsql_ && !keep_.empty() && keep_.back().section == i) {
    keep_.back().active = false;
    Emit("EXCEPTION", tk.begin);
    keep_.back().handlers = out_.sql.size();
    return i;
  }
  if (plsql_ && !keep_.empty() && keep_.back().end == i) {
    const KeepBlock b = keep_.back();
    keep_.pop_back();
    const std::string n = std::to_string(b.n);
    // Handlers that do not take it hand it on to the block around that does.
    const std::string around = KeptConditions();
    std::string onward = !Keeping()       ? ""
                         : around.empty() ? "WHEN OTHERS THEN " + KeepingExit() + "; "
                                          : "WHEN " + around + " THEN " + KeepingExit() + "; ";
    if (b.section != std::string::npos)
      Emit("END; IF qoci_kept_" + n + " THEN qoci_kept_" + n + " := false; BEGIN " +
               KeptErrorRaised() + "; EXCEPTION" + out_.sql.substr(b.handlers) + onward +
               "END; END IF; END",
           tk.begin);
    // The procedure's own error: given back to a caller that handles it, else raised.
    const std::string back =
        "IF qoci_kept_" + n + " THEN IF qoci_defer THEN PERFORM pg_catalog.set_config("
        "'qoci.deferred', pg_catalog.json_build_array(qoci_err_state, qoci_err_text, "
        "qoci_err_detail, qoci_err_hint, qoci_err_column, qoci_err_constraint, qoci_err_type, "
        "qoci_err_table, qoci_err_schema)::text, true); RETURN" +
        std::string(unitFunction_ && !unitOutReturn_ && !autonomous_ ? " NULL" : "") +
        "; END IF; " +
        KeptErrorRaised() + "; END IF; END";
    if (b.section == std::string::npos) Emit("END; " + back, tk.begin);
    if (b.section != std::string::npos && !keep_.empty() && keep_.back().end == i &&
        keep_.back().section == std::string::npos) {
      const std::string u = std::to_string(keep_.back().n);
      keep_.pop_back();
      Emit("; IF qoci_kept_" + u + back.substr(back.find(" THEN IF qoci_defer")), tk.begin);
    }
    return i;
  }
  if (!afterDot) {
    if (size_t j = HoistedRead(i, end); j != std::string::npos) return j;
    if (size_t j = OutArgumentsCall(i, end); j != std::string::npos) return j;
  }
  if (plsql_ && !afterDot) {
    if (size_t j = PlsqlWord(i, end); j != std::string::npos) return j;
  }
  if (dropQualifier_.erase(i) != 0) return Next(i + 1, end);  // and its dot
  // The number of the change that wrote the row: the server's transaction of it.
  if (w == "ORA_ROWSCN" && !plsql_ && (afterDot || !call)) {
    Emit("xmin::text::numeric", tk.begin);
    return i;
  }
  if (afterDot) {
    // A table's ROWID named through its alias is shown as the unqualified one is.
    if (w == "ROWID") out_.mentionsRowid = true;
    Emit(Text(i), tk.begin, true);
    return i;
  }
  // A built-in called with a number of arguments it never takes is refused by the count, as
  // Oracle refuses it, where the server would name a function it lacks. Not after a word that
  // names a table (a table called LOG) nor in a block, where PL/SQL has its own error.
  if (call && !plsql_ && !ddl_ && !NamesObject(before)) {
    if (const int refused = ArgumentCountRefused(w, after, end); refused != 0) {
      failed_ = {refused,
                 refused == 938   ? "not enough arguments for function"
                 : refused == 939 ? "too many arguments for function"
                                  : "invalid number of arguments",
                 tk.begin};
      return end - 1;
    }
  }
  // An interval literal's leading field has at most its precision's digits, 2 unless given.
  if ((w == "YEAR" || w == "MONTH" || w == "DAY" || w == "HOUR" || w == "MINUTE" ||
       w == "SECOND") &&
      before != std::string::npos && t_[before].kind == SqlToken::String &&
      Prev(before) != std::string::npos && WordAt(Prev(before)) == "INTERVAL" &&
      failed_.text.empty()) {
    size_t precision = 2;
    if (call) {
      const size_t close = Close(after, end);
      const size_t digits = Next(after + 1, close);
      if (close < end && digits < close && t_[digits].kind == SqlToken::Number)
        precision = std::strtoul(Text(digits).c_str(), nullptr, 10);
    }
    const std::string literal = Text(before);
    size_t at = 1;
    while (at < literal.size() && (literal[at] == ' ' || literal[at] == '+' || literal[at] == '-'))
      ++at;
    size_t count = 0;
    while (at + count < literal.size() && literal[at + count] >= '0' && literal[at + count] <= '9')
      ++count;
    if (count > precision) {
      failed_ = {1873, "the leading precision of the interval is too small", t_[before].begin};
      return end - 1;
    }
  }
  // The leading field's precision of an interval (INTERVAL '100' DAY(3), INTERVAL DAY(3) TO
  // SECOND): the server's intervals have none; the value keeps every digit.
  if (call && (w == "YEAR" || w == "MONTH" || w == "DAY" || w == "HOUR" || w == "MINUTE" ||
               w == "SECOND") &&
      before != std::string::npos &&
      (t_[before].kind == SqlToken::String || WordAt(before) == "INTERVAL")) {
    const size_t close = Close(after, end);
    const size_t digits = Next(after + 1, close);
    if (close < end && digits < close && t_[digits].kind == SqlToken::Number &&
        Next(digits + 1, close) >= close) {
      Emit(Text(i), tk.begin);
      return close;
    }
    // SECOND(p, s) alone: the fraction's digits are the server's precision
    const size_t comma = Next(digits + 1, close);
    const size_t scale = Next(comma + 1, close);
    if (w == "SECOND" && close < end && digits < close && Is(comma, SqlToken::Symbol, ",") &&
        scale < close && t_[scale].kind == SqlToken::Number && Next(scale + 1, close) >= close) {
      Emit("SECOND(" + Text(scale) + ")", tk.begin);
      return close;
    }
  }
  if (w == "NVL" && call) {
    // A number for a NULL text is the text of the number, as Oracle converts it.
    // A variable's type comes from the other argument, as COALESCE gives it.
    const auto args = Arguments(after, Close(after, end));
    if (args.size() != 2) {
      failed_ = {909, "invalid number of arguments", tk.begin};
      return end - 1;
    }
    // A CLOB for a NULL and a text: the text becomes a CLOB, as Oracle converts it, where the
    // server would read it as a large object's number.
    if (KindOf(args[0].first, args[0].second) == Kind::Clob &&
        KindOf(args[1].first, args[1].second) == Kind::Text) {
      const size_t from = Next(args[1].first, args[1].second), to = Prev(args[1].second);
      before_[from] += "qoci.clob_of((";
      after_[to] = ")::text)" + after_[to];
    }
    const size_t first = Next(args[0].first, args[0].second);
    const bool variable = first < args[0].second && t_[first].kind == SqlToken::Placeholder;
    Emit(args.size() == 2 && !variable && NumberLiteral(args[1].first, args[1].second)
             ? "qoci.nvl"
             : "COALESCE",
         tk.begin);
    return i;
  }
  if (w == "DBMS_LOB" && beforeDot && !afterDot) {
    const size_t member = Next(after + 1, end);
    const std::string m = WordAt(member);
    const size_t open = Next(member + 1, end);
    const size_t close = Is(open, SqlToken::Symbol, "(") ? Close(open, end) : end;
    if ((m == "SUBSTR" || m == "GETLENGTH" || m == "INSTR" || m == "COMPARE") && close < end) {
      // The LOB goes by its contents, text or bytes: CLOB and BLOB are both large objects
      // to the server, which could not choose between their functions. COMPARE takes two.
      const auto args = Arguments(open, close);
      if (args.empty()) return member;
      Emit("qoci.dbms_lob_" + LowerAscii(m) + "(qoci.lob_value(", tk.begin);
      Range(open + 1, args[0].second, depth + 1);
      Emit(")", t_[args[0].second].begin);
      size_t rest = args[0].second;
      if (m == "COMPARE" && args.size() > 1) {
        Emit(", qoci.lob_value(", t_[args[0].second].begin);
        Range(args[1].first, args[1].second, depth + 1);
        Emit(")", t_[args[1].second].begin);
        rest = args[1].second;
      }
      Range(rest, close, depth + 1);
      Emit(")", t_[close].begin);
      return close;
    }
  }
  if (call && (w == "FIRST_VALUE" || w == "LAST_VALUE" || w == "LAG" || w == "LEAD" ||
               w == "NTH_VALUE")) {
    if (size_t j = IgnoreNulls(i, after, end, depth); j != 0) return j;
  }
  if (call && w == "EXTRACT") {
    if (size_t j = Extract(i, after, end, depth); j != 0) return j;
  }
  if (call && w == "CAST" && !ddl_) {
    if (size_t j = CastToText(i, after, end, depth); j != 0) return j;
  }
  if (call && (w == "ANY" || w == "SOME" || w == "ALL")) {
    if (size_t j = ListComparison(i, after, end, depth); j != 0) return j;
  }
  if ((w == "CROSS" || w == "OUTER") && WordAt(after) == "APPLY") return Apply(i, after, end);
  if (w == "WITH" && !plsql_ && RecursiveWith(i, end)) {
    if (size_t j = SearchedWith(i, end, depth); j != 0) return j;
    return i;
  }
  if (w == "FETCH" && !plsql_) {
    if (size_t j = FetchPercent(i, end, depth); j != 0) return j;
  }
  if ((w == "FETCH" || w == "OFFSET") && !plsql_) {
    if (size_t j = RowCountExpression(i, end, depth); j != 0) return j;
  }
  if (w == "OVER" && Is(after, SqlToken::Symbol, "(")) {
    if (size_t j = RangeOfNumbers(i, after, end, depth); j != 0) return j;
  }
  if (w == "USING" && call && !plsql_ && !merge_) {
    // JOIN table [alias] USING (columns)
    bool join = false;
    for (size_t p = before, k = 0; p != std::string::npos && k < 4 && !join; p = Prev(p), ++k)
      join = WordAt(p) == "JOIN";
    std::vector<std::string> columns;
    for (const auto& a : Arguments(after, Close(after, end))) {
      const size_t c = Next(a.first, a.second);
      if (c < a.second && t_[c].kind == SqlToken::Word) columns.push_back(LowerAscii(Text(c)));
    }
    if (join && before != std::string::npos)
      QualifiedJoinColumn(before, columns, 25154,
                          "column part of USING clause cannot have qualifier");
  }
  if (w == "NATURAL") {
    if (size_t j = NaturalJoin(i, end); j != 0) return j;
  }
  if (w == "PIVOT" && WordAt(after) == "XML") {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: PIVOT XML", tk.begin};
    return end - 1;
  }
  if (call && w == "COUNT" && !beforeDot) {
    if (size_t j = DistinctCountOver(i, after, end, depth); j != 0) return j;
  }
  // The inverse distribution functions take one value and sort by one key; the hypothetical ones
  // take a value for each key of their order.
  if (call && !beforeDot &&
      (w == "PERCENTILE_CONT" || w == "PERCENTILE_DISC" || w == "RANK" || w == "DENSE_RANK" ||
       w == "CUME_DIST" || w == "PERCENT_RANK")) {
    const size_t close = Close(after, end), within = Next(close + 1, end);
    const size_t order = Next(Next(within + 1, end) + 1, end);
    if (close < end && WordAt(within) == "WITHIN" && Is(order, SqlToken::Symbol, "(")) {
      const size_t values = Next(after + 1, close) == close ? 0 : Arguments(after, close).size();
      const size_t keys = Arguments(order, Close(order, end)).size();
      const bool inverse = w.rfind("PERCENTILE", 0) == 0;
      if (values != (inverse ? 1 : keys) || (inverse && keys != 1)) {
        failed_ = {909, "invalid number of arguments", tk.begin};
        return end - 1;
      }
    }
  }
  if (call && (w == "PERCENTILE_CONT" || w == "PERCENTILE_DISC")) {
    if (size_t j = PercentileOver(i, after, end, depth); j != 0) return j;
    if (size_t j = PercentileDescending(i, after, end, depth); j != 0) return j;
  }
  if (call && w == "TABLE" && before != std::string::npos &&
      (WordAt(before) == "FROM" || WordAt(before) == "JOIN" || WordAt(before) == "APPLY" ||
       Is(before, SqlToken::Symbol, ",")))
    return CollectionTable(after, end, depth);
  if (w == "SYS" && beforeDot && !afterDot) {
    if (size_t j = OdciList(i, end, depth); j != 0) return j;
  }
  if (size_t j = PivotOfTable(i, end, depth); j != 0) return j;
  // TRIM takes one character to cut; a longer literal is refused as Oracle refuses it.
  if (call && w == "TRIM" && !beforeDot && TrimSetOfMore(after, end)) {
    failed_ = {30001, "trim set should have only one character", tk.begin};
    return end - 1;
  }
  // The population and sample spreads take every row: DISTINCT is refused, as Oracle does.
  if (call && !beforeDot &&
      (w == "VAR_POP" || w == "VAR_SAMP" || w == "STDDEV_POP" || w == "STDDEV_SAMP") &&
      WordAt(Next(after + 1, end)) == "DISTINCT") {
    failed_ = {30482, "DISTINCT option not allowed for this function", t_[Next(after + 1, end)].begin};
    return end - 1;
  }
  // COLLECT makes a collection of a type of the database's, which the server has not.
  if (call && w == "COLLECT" && !beforeDot) {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: COLLECT", tk.begin};
    return end - 1;
  }
  // The MODEL clause computes cells by rules the server has no counterpart of.
  if (w == "MODEL" && !call && !beforeDot) {
    static const std::set<std::string> kModelWords = {"DIMENSION", "PARTITION", "MAIN",
                                                      "RETURN",    "REFERENCE", "IGNORE",
                                                      "KEEP",      "UNIQUE"};
    if (kModelWords.count(WordAt(after)) != 0) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: MODEL clause", tk.begin};
      return end - 1;
    }
  }
  if (w == "PIVOT" || w == "UNPIVOT") {
    const size_t open = WordAt(after) == "INCLUDE" || WordAt(after) == "EXCLUDE"
                            ? Next(Next(after + 1, end) + 1, end)
                            : after;
    // A table's PIVOT waits for the table's columns (the rewrite runs again with them).
    if (Is(open, SqlToken::Symbol, "(") && before != std::string::npos && !pivotTableAsked_) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: " + w, tk.begin};
      return end - 1;
    }
  }
  if (merge_ && depth == 0 && MergeClause(i, end)) return MergeWhen(i, end);
  if (call && w == "GROUP_ID") {
    if (auto kept = firstOfEachGroup_.find(i); kept != firstOfEachGroup_.end()) {
      Emit("TRUE", tk.begin);
      return kept->second;
    }
    return GroupId(i, after, end, depth);
  }
  if (call && Aggregate(w)) {
    if (size_t j = Keep(i, after, end, depth); j != 0) return j;
    if (size_t j = NestedAggregate(i, after, end, depth); j != 0) return j;
  }
  if (merge_ && !mergeAlias_.empty() && beforeDot && WordAt(i) == mergeAlias_) {
    // MERGE names the target's columns without its alias in SET and in INSERT's list.
    const size_t column = Next(after + 1, end);
    const size_t next = Next(column + 1, end);
    const std::string prev = before == std::string::npos ? "" : Text(before);
    const bool setTarget = (WordAt(before) == "SET" || prev == ",") && Is(next, SqlToken::Symbol, "=");
    const bool insertList = !openers_.empty() && openers_.back() == "INSERT" &&
                            (prev == "(" || prev == ",");
    if (column < end && (setTarget || insertList)) return after;
  }
  if (call) {
    if (const char* own = OwnFunction(w); own != nullptr) {
      Emit(own, tk.begin);
      return i;
    }
    if (w == "TRIM") return Trim(i, after, end, depth);
    if (w == "RATIO_TO_REPORT") return RatioToReport(i, after, end, depth);
  }
  // Outside a handler no error is being handled: SQLCODE is 0.
  if (plsql_ && !call && w == "SQLCODE") {
    Emit(InHandler(i) ? "qoci.sqlcode(SQLSTATE, SQLERRM)" : "0", tk.begin);
    return i;
  }
  if (plsql_ && !call && w == "SQLERRM") {
    Emit(InHandler(i) ? "qoci.sqlerrm(SQLSTATE, SQLERRM)"
                      : "'ORA-0000: normal, successful completion'",
         tk.begin);
    return i;
  }
  if (!ddl_ && before != std::string::npos && WordAt(before) == "AS" && !openers_.empty() &&
      openers_.back() == "CAST") {
    // CAST(x AS NUMBER(p,s)) and the other Oracle type names a CAST may give.
    if (w == "NUMBER") return Emit("numeric", tk.begin), i;
    if (w == "VARCHAR2") return Emit("varchar", tk.begin), i;
    if (w == "DATE") return Emit("timestamp(0)", tk.begin), i;
    if (size_t j = Timestamp(i, after, end); j != 0) return j;
  }
  if (w == "TIMESTAMP" && after < end && t_[after].kind == SqlToken::String) {
    // A TIMESTAMP literal; one that ends in an offset or a region is WITH TIME ZONE, also
    // in a block's declarations and a column's default.
    static const std::regex zoned(R"(\d\s*([+-]\d{1,2}:\d{2}|[A-Za-z][A-Za-z_/]+)\s*'$)");
    if (std::regex_search(Text(after), zoned)) {
      Emit("qoci.tstz_literal(" + Text(after) + "::text)", tk.begin);
      return after;
    }
    if (!ddl_) return Emit("qoci.timestamp", tk.begin), i;
  }
  if ((w == "SESSIONTIMEZONE" || w == "DBTIMEZONE") && !beforeDot && !call) {
    Emit(w == "DBTIMEZONE" ? "qoci.db_time_zone()" : "qoci.session_zone()", tk.begin);
    return i;
  }
  if (!beforeDot && !call) {
    // The special values of BINARY_DOUBLE and BINARY_FLOAT, and the conditions testing for
    // them; IN keeps the test's place among the comparisons of its operand.
    static const std::map<std::string, std::string> kIeee = {
        {"BINARY_DOUBLE_NAN", "('NaN'::float8)"},
        {"BINARY_DOUBLE_INFINITY", "('Infinity'::float8)"},
        {"BINARY_DOUBLE_MAX_NORMAL", "(1.7976931348623157E+308::float8)"},
        {"BINARY_DOUBLE_MIN_NORMAL", "(2.2250738585072014E-308::float8)"},
        {"BINARY_DOUBLE_MAX_SUBNORMAL", "(2.2250738585072009E-308::float8)"},
        {"BINARY_DOUBLE_MIN_SUBNORMAL", "(4.9406564584124654E-324::float8)"},
        {"BINARY_FLOAT_NAN", "('NaN'::real)"},
        {"BINARY_FLOAT_INFINITY", "('Infinity'::real)"},
        {"BINARY_FLOAT_MAX_NORMAL", "(3.40282347E+38::real)"},
        {"BINARY_FLOAT_MIN_NORMAL", "(1.17549435E-38::real)"},
        {"BINARY_FLOAT_MAX_SUBNORMAL", "(1.17549421E-38::real)"},
        {"BINARY_FLOAT_MIN_SUBNORMAL", "(1.40129846E-45::real)"}};
    if (auto v = kIeee.find(w); v != kIeee.end()) return Emit(v->second, tk.begin), i;
    if (w == "IS" && before != std::string::npos) {
      const bool negated = WordAt(after) == "NOT";
      const size_t what = negated ? Next(after + 1, end) : after;
      if (WordAt(what) == "NAN" || WordAt(what) == "INFINITE") {
        Emit(std::string(negated ? "NOT IN " : "IN ") +
                 (WordAt(what) == "NAN" ? "('NaN'::float8)"
                                        : "('Infinity'::float8, '-Infinity'::float8)"),
             tk.begin);
        return what;
      }
    }
  }
  if (w == "LOCALTIMESTAMP" && !beforeDot && !call) {
    Emit("(LOCALTIMESTAMP::qoci.timestamp)", tk.begin);
    return i;
  }
  if (w == "DECODE" && call) return Decode(after, end, depth);
  if (w == "NVL2" && call) return Nvl2(after, end, depth);
  if (w == "NULLIF" && call && !beforeDot && NullifOfTwoTypes(after, end)) return end - 1;
  if (w == "LISTAGG" && call) return ListAgg(i, after, end, depth);
  if (w == "TO_NUMBER" && call && !Is(before, SqlToken::Symbol, ".") && plsql_ &&
      InAssignedValue(i))
    return Emit("qoci.plsql_to_number", tk.begin), i;
  if (w == "SYSDATE" && !beforeDot) {
    // The time the statement started, as the server reads its clock for each statement; the
    // transaction's start time would stand still for a whole transaction.
    Emit("(pg_catalog.statement_timestamp()::timestamp(0))", tk.begin);
    return i;
  }
  if (w == "SYSTIMESTAMP" && !beforeDot && !call) {
    // the server's clock in the database's zone, DBTIMEZONE
    Emit("qoci.at_zone(pg_catalog.statement_timestamp(), qoci.db_time_zone())", tk.begin);
    return i;
  }
  if (w == "CURRENT_TIMESTAMP" && !beforeDot && !call) {
    Emit("qoci.tstz_of(CURRENT_TIMESTAMP)", tk.begin);
    return i;
  }
  if (w == "AT" && !beforeDot && !call && before != std::string::npos) {
    // AT TIME ZONE z and AT LOCAL: the same instant in another zone
    const size_t second = after;
    const size_t third = Next(second + 1, end);
    if (WordAt(second) == "TIME" && WordAt(third) == "ZONE")
      return Emit(" OPERATOR(qoci.#@) ", tk.begin), third;
    if (WordAt(second) == "LOCAL")
      return Emit(" OPERATOR(qoci.#@) qoci.session_zone()", tk.begin), second;
  }
  if (w == "UID" && !beforeDot && !call) {
    Emit("qoci.ora_uid()", tk.begin);
    return i;
  }
  // APPROX_COUNT_DISTINCT is exact here, as it is on few rows.
  if (w == "APPROX_COUNT_DISTINCT" && call) {
    Emit("COUNT(DISTINCT ", tk.begin);
    return after;
  }
  // VSIZE of a text column: a national one holds two bytes a character, which only the
  // table's record of the column tells.
  if (w == "VSIZE" && call && ColumnArgument(after, end)) {
    const size_t first = Next(after + 1, end), close = Close(after, end);
    const size_t last = Prev(close);
    std::string table;
    const std::string type = ColumnTypeAt(first, last, &table);
    if (type.rfind("character", 0) == 0 || type == "text") {
      Emit("qoci.column_vsize(" + text_.substr(t_[first].begin, t_[last].end - t_[first].begin) +
               ", " + SqlLiteral(table) + ", " + SqlLiteral(PgStored(last)) + ")",
           tk.begin);
      return close;
    }
  }
  // DUMP of a column shows the value as stored, of anything else as computed: a DATE's
  // bytes differ.
  if (w == "DUMP" && call && !ColumnArgument(after, end)) {
    Emit("qoci.dump_value", tk.begin);
    return i;
  }
  if (w == "USER" && !beforeDot && !call) {
    Emit("qoci.ora_user()", tk.begin);
    return i;
  }
  if (w == "ROWNUM" && !beforeDot) {
    if (!InSelectList(i)) return RownumLimit(i, end);
    Emit("row_number() OVER ()", tk.begin);
    return i;
  }
  if (w == "GROUP" && after < end && WordAt(after) == "BY") FirstOfEachGroup(after, end);
  if (w == "ORDER" && after < end && WordAt(after) == "BY") {
    if (auto limited = limitBeforeOrder_.find(i); limited != limitBeforeOrder_.end()) {
      EmitLimit(limited->second, tk.begin);
      Emit(") qoci_rownum ", tk.begin);
      limitBeforeOrder_.erase(limited);
    }
    if (size_t j = GroupingOrder(i, after, end, depth); j != 0) return j;
  }
  if (w == "FOR" && after < end && WordAt(after) == "UPDATE") EmitLimit(end, tk.begin);
  if (w == "FOR" && after < end && WordAt(after) == "UPDATE") {
    out_.forUpdate = true;
    if (size_t j = ForUpdateOf(i, after, end); j != 0) return j;
  }
  // FOR UPDATE … WAIT n: the statement takes its rows at once, waiting that long for each (see
  // lockWait); WAIT 0 waits not at all. Anything but a whole number of seconds (none, a sign,
  // an expression) is no interval.
  if (w == "WAIT" && out_.forUpdate && !plsql_ && depth == 0) {
    const std::string seconds = after < end ? Text(after) : std::string();
    if (after >= end || t_[after].kind != SqlToken::Number || Next(after + 1, end) < end ||
        seconds.find_first_not_of("0123456789") != std::string::npos || seconds.size() > 6) {
      failed_ = {30005, "missing or invalid WAIT interval",
                 after < end ? t_[after].begin : tk.begin};
      return after < end ? after : i;
    }
    out_.lockWait = std::atoi(seconds.c_str());
    if (out_.lockWait == 0) Emit("NOWAIT", tk.begin);
    return after;
  }
  if (w == "REF" && call && !ddl_) {
    // REF(alias): the row's table and ROWID.
    const size_t alias = Next(after + 1, end);
    const size_t close = Next(alias + 1, end);
    if (alias < end && Is(close, SqlToken::Symbol, ")") &&
        (t_[alias].kind == SqlToken::Word || t_[alias].kind == SqlToken::QuotedName)) {
      const std::string a = PgWord(alias);
      Emit("qoci.ref_text(" + a + ".tableoid, " + a + ".rowid)", tk.begin);
      return close;
    }
  }
  if (w == "REF" && ddl_ && !call && after < end && t_[after].kind == SqlToken::Word) {
    // A REF column holds its text form.
    size_t last = after;
    std::string type = OracleWord(after);
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
      last = Next(Next(last + 1, end) + 1, end);
      if (last < end) type += "." + OracleWord(last);
    }
    if (createTable_ && before != std::string::npos &&
        (t_[before].kind == SqlToken::Word || t_[before].kind == SqlToken::QuotedName))
      out_.refTypes.emplace_back(PgWord(before), type);
    Emit("text", tk.begin);
    return std::min(last, end - 1);
  }
  if (w == "ROWID") out_.mentionsRowid = true;
  // A block with a handler of an exception bound to ORA-02291 or ORA-02292: the server has
  // one condition for both, so its body runs in a block of its own that raises the one
  // Oracle gives, from the server's message, for the handlers to tell apart.
  if (plsql_ && w == "BEGIN" && ForeignKeyHandlers(i, end)) {
    Emit("BEGIN BEGIN", tk.begin);
    return i;
  }
  if (plsql_ && w == "EXCEPTION" && foreignKeySections_.erase(i) != 0) {
    Emit(
        "EXCEPTION WHEN foreign_key_violation THEN PERFORM qoci.raise_foreign_key(SQLERRM); "
        "END; EXCEPTION",
        tk.begin);
    return i;
  }
  // A CLOB column joined by || to what is no text literal goes as its text: the server would
  // take the large object's number for a number beside it.
  if (const size_t last = ColumnNameEnd(i, end); last != std::string::npos && last < end) {
    const size_t before = Prev(i), after = Next(last + 1, end);
    const size_t other = Is(after, SqlToken::Symbol, "||")    ? Next(after + 1, end)
                         : Is(before, SqlToken::Symbol, "||") ? Prev(before)
                                                              : std::string::npos;
    if (other != std::string::npos && other < end &&
        (t_[other].kind != SqlToken::String || Text(other) == "''")) {
      const std::string type = ColumnTypeAt(i, last);
      if (type == "clob" || type == "qoci.clob") {
        Emit("qoci.clob_text(" + text_.substr(tk.begin, t_[last].end - tk.begin) + ")", tk.begin);
        return last;
      }
    }
  }
  if (const auto [last, k] = ColumnBesideBind(i, end); last != std::string::npos) {
    Emit("qoci.beside_bind(" + text_.substr(tk.begin, t_[last].end - tk.begin) + ", $" +
             std::to_string(k + 1) + ")",
         tk.begin);
    return last;
  }
  if (const size_t last = NumberBesideBinaryFloat(i, end); last != std::string::npos) {
    Emit("(" + text_.substr(tk.begin, t_[last].end - tk.begin) + ")::real", tk.begin);
    return last;
  }
  if (size_t last = CharAgainstVarchar(i, end);
      last != std::string::npos || (last = CharBesideConcat(i, end)) != std::string::npos ||
      (last = CharResultBesideVarchar(i, end)) != std::string::npos) {
    Emit("qoci.char_text(" + CharOperandText(i, last) + ")", tk.begin);
    return last;
  }
  if (w == "BLOB" || w == "EMPTY_BLOB" || w == "TO_BLOB") out_.mentionsBlob = true;
  if (w == "CLOB" || w == "EMPTY_CLOB") out_.mentionsClob = true;
  if (clobs_ != nullptr && depth == 0 && dml_ && w == "VALUES" && Is(after, SqlToken::Symbol, "("))
    return ClobValues(i, after, end);
  if (clobs_ != nullptr && depth == 0 && dml_ && w == "SET" && !out_.dmlTable.empty())
    return ClobSet(i, end);
  if (w == "UNION" || w == "INTERSECT" || w == "MINUS" || w == "EXCEPT") SetOperandTypes(i, end);
  if (w == "MINUS") {
    Emit("EXCEPT", tk.begin);
    return i;
  }
  if (w == "RETURNING" && dml_ && depth == 0) return Returning(i, end);
  // CAST(e AS BINARY_DOUBLE | BINARY_FLOAT): the server's IEEE types.
  if ((w == "BINARY_DOUBLE" || w == "BINARY_FLOAT") && WordAt(before) == "AS" && !ddl_ &&
      !openers_.empty() && openers_.back() == "CAST")
    return Emit(w == "BINARY_DOUBLE" ? "float8" : "float4", tk.begin), i;
  if (ddl_ && before != std::string::npos &&
      (t_[before].kind == SqlToken::Word || t_[before].kind == SqlToken::QuotedName)) {
    if (w == "VARCHAR2") return Emit("varchar", tk.begin), i;
    // the national character types keep their length in characters, as the others here
    if (w == "NVARCHAR2") return Emit("varchar", tk.begin), i;
    if (w == "NCHAR" && WordAt(after) != "VARYING") return Emit("char", tk.begin), i;
    if (size_t j = IntervalType(i, end); j != 0) return j;
    // a row's address as the text the library gives every row; a bad one is ORA-01410
    const size_t definition = Prev(before);
    const bool columnType =
        (createTable_ || alterTable_) && WordAt(before) != "SELECT" &&
        WordAt(before) != "DISTINCT" &&
        (Is(definition, SqlToken::Symbol, "(") || Is(definition, SqlToken::Symbol, ",") ||
         WordAt(definition) == "ADD" || WordAt(definition) == "MODIFY");
    if (w == "ROWID" && !call && columnType) return Emit("qoci.rowid", tk.begin), i;
    if (w == "UROWID" && columnType) {
      Emit("qoci.urowid", tk.begin);
      return call ? Close(after, end) : i;
    }
    // IEEE numbers of the server's own kinds: they describe as FLOAT numbers
    if (w == "BINARY_DOUBLE") return Emit("float8", tk.begin), i;
    if (w == "BINARY_FLOAT") return Emit("float4", tk.begin), i;
    // FLOAT(p): a NUMBER of p binary digits (126 without p). A table's column keeps p for
    // the dictionary and for its trigger, which rounds the values given to it.
    if (w == "FLOAT") {
      int bits = 126;
      if (call) {
        const size_t size = Next(after + 1, end);
        bits = size < end && t_[size].kind == SqlToken::Number ? std::atoi(Text(size).c_str()) : 0;
        if (bits < 1 || bits > 126) {
          failed_ = {1724, "floating point precision is out of range (1 to 126)", tk.begin};
          return Close(after, end);
        }
      }
      if (createTable_ && columnType) {
        out_.rawSizes.emplace_back(PgWord(before), bits);
        floatColumns_ = true;
      }
      Emit("numeric", tk.begin);
      return call ? Close(after, end) : i;
    }
    if (w == "NUMBER") {
      // NUMBER(*, s): the largest precision with that scale
      const size_t star =
          after < end && Is(after, SqlToken::Symbol, "(") ? Next(after + 1, end) : end;
      const size_t comma =
          star < end && Is(star, SqlToken::Symbol, "*") ? Next(star + 1, end) : end;
      if (comma < end && Is(comma, SqlToken::Symbol, ","))
        return Emit("numeric(38", tk.begin), star;
      return Emit("numeric", tk.begin), i;
    }
    if (w == "DATE" || w == "TIMESTAMP") {
      // a block's DATE variable or parameter, whose format may not ask for a fraction; a
      // later routine's TIMESTAMP of the name (a package's other form) may
      size_t named = before;
      while (WordAt(named) == "IN" || WordAt(named) == "OUT" || WordAt(named) == "NOCOPY")
        named = Prev(named);
      const std::string name = WordAt(named);
      if (plsql_ && !name.empty() && name != "RETURN") {
        if (w == "DATE")
          dateVariables_.insert(name);
        else
          dateVariables_.erase(name);
      }
      if (w == "DATE") return Emit("timestamp(0)", tk.begin), i;
    }
    if (size_t j = Timestamp(i, after, end); j != 0) return j;
    if (w == "CLOB" || w == "NCLOB" || w == "BLOB") {
      NoteLobTable();
      return Emit(w == "BLOB" ? "qoci.blob" : "qoci.clob", tk.begin), i;
    }
    if (w == "BFILE") return Emit("qoci.bfile", tk.begin), i;
    if (w == "LONG") {
      if (after < end && WordAt(after) == "RAW") return Emit("qoci.long_raw", tk.begin), after;
      return Emit("qoci.long", tk.begin), i;
    }
    if (w == "RAW") {
      Emit("qoci.raw", tk.begin);
      if (!call) return i;
      const size_t size = Next(after + 1, end);
      if (createTable_ && size < end && t_[size].kind == SqlToken::Number)
        out_.rawSizes.emplace_back(PgWord(before), std::atoi(Text(size).c_str()));
      return Close(after, end);  // the size has no place on bytea
    }
  }
  Emit(Text(i), tk.begin, true);
  return i;
}

// The arguments of the call whose '(' is at open, as token ranges.
std::vector<std::pair<size_t, size_t>> Rewriter::Arguments(size_t open, size_t close) const {
  std::vector<std::pair<size_t, size_t>> args;
  size_t start = open + 1;
  int level = 0;
  for (size_t j = open + 1; j < close; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    if (level == 0 && Is(j, SqlToken::Symbol, ",")) {
      args.emplace_back(start, j);
      start = j + 1;
    }
  }
  args.emplace_back(start, close);
  return args;
}

// The first token of the one operand that ends at last: a name, a literal, a call, a CASE or
// what parentheses hold; npos where that is not plain.
size_t Rewriter::OperandStart(size_t last) const {
  constexpr size_t npos = std::string::npos;
  if (last == npos) return npos;
  size_t first = last;
  if (Is(last, SqlToken::Symbol, ")")) {
    int level = 0;
    for (size_t k = last + 1; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(") && --level == 0) {
        first = k;
        break;
      }
      if (k == 0) return npos;
    }
    const size_t name = Prev(first);
    if (name == npos || t_[name].kind != SqlToken::Word) return first;
    const std::string w = WordAt(name);
    if (w == "OVER" || w == "KEEP") return OperandStart(Prev(name));
    if (w == "GROUP" && WordAt(Prev(name)) == "WITHIN") return OperandStart(Prev(Prev(name)));
    if (SqlKeyword(w) || PlsqlKeyword(w) || ClauseWord(w)) return first;
    first = name;
  } else if (WordAt(last) == "END") {
    int nested = 0;
    for (size_t k = last; k-- > 0;) {
      if (WordAt(k) == "END") ++nested;
      if (WordAt(k) == "CASE" && nested-- == 0) {
        first = k;
        break;
      }
      if (k == 0) return npos;
    }
  } else if (t_[last].kind == SqlToken::String) {
    const std::string w = WordAt(Prev(last));
    if (w == "DATE" || w == "TIMESTAMP") first = Prev(last);
    return first;
  } else if (t_[last].kind != SqlToken::Word) {
    return t_[last].kind == SqlToken::Number || t_[last].kind == SqlToken::Placeholder ? last
                                                                                      : npos;
  }
  while (Is(Prev(first), SqlToken::Symbol, ".") && Prev(Prev(first)) != npos &&
         t_[Prev(Prev(first))].kind == SqlToken::Word)
    first = Prev(Prev(first));
  return first;
}

}  // namespace rewrite

using namespace rewrite;

namespace {

// The length of a "$tag$" opening at i, or 0.
size_t DollarTag(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
  if (j < s.size() && s[j] == '$' &&
      (j == i + 1 || !std::isdigit(static_cast<unsigned char>(s[i + 1]))))
    return j - i + 1;
  return 0;
}

// A trailing ';' ends an Oracle statement but would make two for PostgreSQL.
void DropTrailingSemicolons(const std::string& text, std::vector<SqlToken>& tokens) {
  while (!tokens.empty() && (tokens.back().kind == SqlToken::Space ||
                             (tokens.back().kind == SqlToken::Symbol &&
                              text.compare(tokens.back().begin, 1, ";") == 0)))
    tokens.pop_back();
}

// DROP TABLE name [CASCADE CONSTRAINTS] PURGE: the server keeps no recycle bin to pass by, so
// the table goes as without the word.
void DropPurgeWord(const std::string& text, std::vector<SqlToken>& tokens) {
  std::vector<size_t> words;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind != SqlToken::Space && tokens[i].kind != SqlToken::Comment) words.push_back(i);
  auto word = [&](size_t k) {
    return k < words.size() && tokens[words[k]].kind == SqlToken::Word
               ? UpperAscii(text.substr(tokens[words[k]].begin,
                                        tokens[words[k]].end - tokens[words[k]].begin))
               : std::string();
  };
  if (words.size() < 4 || word(0) != "DROP" || word(1) != "TABLE" ||
      word(words.size() - 1) != "PURGE")
    return;
  tokens.resize(words.back());
  DropTrailingSemicolons(text, tokens);
}

// The '(' that opens a level deeper than kMaxNesting, or npos.
size_t TooDeep(const std::string& text, const std::vector<SqlToken>& tokens) {
  int depth = 0;
  for (const SqlToken& tk : tokens) {
    if (tk.kind != SqlToken::Symbol) continue;
    if (text[tk.begin] == '(' && ++depth > kMaxNesting) return tk.begin;
    if (text[tk.begin] == ')' && depth > 0) --depth;
  }
  return std::string::npos;
}

size_t Utf8Chars(const std::string& s, size_t bytes) {
  size_t n = 0;
  for (size_t i = 0; i < bytes && i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

bool TokenizeSql(const std::string& s, std::vector<SqlToken>& out, size_t& bad) {
  out.clear();
  size_t i = 0;
  const size_t n = s.size();
  auto push = [&](SqlToken::Kind k, size_t b) { out.push_back({k, b, i}); };
  while (i < n) {
    const size_t b = i;
    const auto c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      push(SqlToken::Space, b);
    } else if (s.compare(i, 2, "--") == 0) {
      i = s.find('\n', i);
      i = i == std::string::npos ? n : i + 1;
      push(SqlToken::Comment, b);
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) return bad = b, false;
      i += 2;
      push(SqlToken::Comment, b);
    } else if (c == '\'' || c == '"') {
      for (++i;; ++i) {
        if (i >= n) return bad = b, false;
        if (s[i] == static_cast<char>(c)) {
          if (i + 1 < n && s[i + 1] == static_cast<char>(c)) {
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
      push(c == '\'' ? SqlToken::String : SqlToken::QuotedName, b);
    } else if (c == '$' && DollarTag(s, i) != 0) {
      // PostgreSQL's dollar quoting, as routine bodies written for this server use it.
      const std::string tag = s.substr(i, DollarTag(s, i));
      i = s.find(tag, i + tag.size());
      if (i == std::string::npos) return bad = b, false;
      i += tag.size();
      push(SqlToken::String, b);
    } else if (c == ':' && i + 1 < n && (b == 0 || s[b - 1] != ':') &&
               (NameChar(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '"')) {
      ++i;
      if (s[i] == '"') {
        const size_t q = s.find('"', i + 1);
        if (q == std::string::npos) return bad = b, false;
        i = q + 1;
      } else {
        while (i < n && NameChar(static_cast<unsigned char>(s[i]))) ++i;
      }
      push(SqlToken::Placeholder, b);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(s[i + 1]))) {
      // "1..n" is a range of PL/SQL: the number ends before its "..".
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) ||
                       (s[i] == '.' && (i + 1 >= n || s[i + 1] != '.'))))
        ++i;
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (std::isdigit(s[i + 1]) ||
           ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < n && std::isdigit(s[i + 2])))) {
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      push(SqlToken::Number, b);
    } else if ((c == 'q' || c == 'Q') && i + 2 < n && s[i + 1] == '\'' &&
               !std::isspace(static_cast<unsigned char>(s[i + 2]))) {
      // q'[…]': the text runs to the delimiter's partner before a quote.
      const char open = s[i + 2];
      const char close = open == '[' ? ']' : open == '{' ? '}' : open == '<' ? '>'
                         : open == '(' ? ')' : open;
      const size_t stop = s.find(std::string(1, close) + "'", i + 3);
      if (stop == std::string::npos) return bad = b, false;
      i = stop + 2;
      push(SqlToken::String, b);
    } else if (NameStart(c)) {
      while (i < n && NameChar(static_cast<unsigned char>(s[i]))) ++i;
      push(SqlToken::Word, b);
    } else {
      static const char* const kTwo[] = {"||", ":=", "<=", ">=", "<>", "!=", "=>", "^=", ".."};
      ++i;
      for (const char* two : kTwo)
        if (s.compare(b, 2, two) == 0) i = b + 2;
      push(SqlToken::Symbol, b);
    }
  }
  return true;
}

// The text with each unquoted name that has # inside quoted in upper case, into out; false
// where there is none.
static bool QuoteHashNames(const std::string& text, const std::vector<SqlToken>& tokens,
                           std::string& out) {
  size_t copied = 0;
  for (const SqlToken& tk : tokens) {
    if (tk.kind != SqlToken::Word) continue;
    const std::string word = text.substr(tk.begin, tk.end - tk.begin);
    if (word.find('#') == std::string::npos) continue;
    out += text.substr(copied, tk.begin - copied) + Quote(UpperAscii(word), '"');
    copied = tk.end;
  }
  if (copied == 0) return false;
  out += text.substr(copied);
  return true;
}

namespace {

// "CREATE USER", "ALTER USER" or "DROP USER" for a statement of that kind, else empty.
std::string UserStatement(const std::string& text, const std::vector<SqlToken>& tokens) {
  std::vector<std::string> words;
  for (const SqlToken& tk : tokens) {
    if (tk.kind == SqlToken::Space || tk.kind == SqlToken::Comment) continue;
    if (tk.kind != SqlToken::Word) break;
    words.push_back(UpperAscii(text.substr(tk.begin, tk.end - tk.begin)));
    if (words.size() == 2) break;
  }
  if (words.size() == 2 && words[1] == "USER" &&
      (words[0] == "CREATE" || words[0] == "ALTER" || words[0] == "DROP"))
    return words[0] + " USER";
  return {};
}

}  // namespace

bool RewriteSql(const std::string& text, RewrittenSql& out, SqlRewriteError& error,
                const ClobColumns* clobs, const TableColumns* natural,
                const std::string& linguisticSort) {
  out = RewrittenSql{};
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(text, tokens, bad)) {
    error = {text[bad] == '\''  ? 1756
             : text[bad] == '"' ? 1740
                                : 1742,
             text[bad] == '\''  ? "quoted string not properly terminated"
             : text[bad] == '"' ? "missing double quote in identifier"
                                : "comment not terminated properly",
             bad};
    return false;
  }
  if (OracleSyntaxError(text, tokens, error)) return false;
  DropTrailingSemicolons(text, tokens);
  DropPurgeWord(text, tokens);
  if (const size_t at = TooDeep(text, tokens); at != std::string::npos) {
    error = {kOraInvalidSqlCode, "invalid SQL statement: the statement is nested too deeply", at};
    return false;
  }
  // A name with # inside (EMP#) is no name to the server unless quoted: such names go as the
  // quoted upper-case names Oracle takes them for.
  std::string hashed;
  const bool hashNames = QuoteHashNames(text, tokens, hashed);
  std::string piped;
  if (hashNames) {
    if (!TokenizeSql(hashed, tokens, bad)) {
      error = {kOraInvalidSqlCode, "invalid SQL statement", 0};
      return false;
    }
    DropTrailingSemicolons(hashed, tokens);
  }
  SqlRewriteError pipedError{0, "", 0};
  const bool pipedRows =
      PipelinedAsCollection(hashNames ? hashed : text, tokens, piped, pipedError);
  if (pipedError.code != 0) {
    error = pipedError;
    return false;
  }
  const std::string& source = pipedRows ? piped : hashNames ? hashed : text;
  if (hashNames || pipedRows) {
    if (!TokenizeSql(source, tokens, bad)) {
      error = {kOraInvalidSqlCode, "invalid SQL statement", 0};
      return false;
    }
    DropTrailingSemicolons(source, tokens);
  }
  if (RewriteSessionSql(source, tokens, out)) return true;
  // A block's own procedures and functions become routines of the session.
  if (LiftedBlock lifted; LiftSubprograms(source, tokens, lifted, error))
    return RewriteLiftedBlock(lifted, out, error, clobs, natural);
  else if (error.code != 0)
    return false;
  // Accounts are roles of the server: what the forms above do not cover is said to be missing,
  // where USER would be read as the function.
  if (const std::string kind = UserStatement(source, tokens); !kind.empty()) {
    error = {3001, "unimplemented feature: " + kind, 0};
    return false;
  }
  // Oracle names a query's expressions by the text the caller wrote.
  std::vector<std::string> selectNames = OracleSelectNames(source, tokens);
  std::vector<std::pair<int, int>> selectIntervals = OracleSelectIntervals(source, tokens);
  // Outer joins, hierarchies and ROWNUM of grouped queries are restated first; the rewrite then
  // reads the new text.
  // A SELECT with an empty list (SELECT FROM …) is checked there too.
  bool reshape = false;
  std::string last;
  size_t significant = 0;
  for (size_t i = 0; i < tokens.size() && !reshape; ++i) {
    if (tokens[i].kind == SqlToken::Space || tokens[i].kind == SqlToken::Comment) continue;
    ++significant;
    const std::string w = tokens[i].kind == SqlToken::Word
                              ? UpperAscii(source.substr(tokens[i].begin, tokens[i].end - tokens[i].begin))
                              : std::string();
    reshape = w == "CONNECT" || w == "ROWNUM" || (last == "SELECT" && w == "FROM") ||
              w == "GROUP_ID" || ((w == "DELETE" || w == "UPDATE" || w == "INSERT") && significant == 1) ||
              (tokens[i].kind == SqlToken::Symbol && source[tokens[i].begin] == '+');
    last = w;
  }
  std::string shaped = source;
  bool changed = false;
  if (reshape && !ReshapeQueries(shaped, changed, error)) return false;
  if (RestateCheckedConversions(shaped)) changed = true;
  if (changed) {
    if (!TokenizeSql(shaped, tokens, bad)) {
      error = {kOraInvalidSqlCode, "invalid SQL statement", 0};
      return false;
    }
    DropTrailingSemicolons(shaped, tokens);
  }
  Rewriter rw(shaped, tokens, out, clobs, natural);
  rw.sort_ = linguisticSort;
  if (!rw.Run(error)) return false;
  out.selectNames = std::move(selectNames);
  out.selectIntervals = std::move(selectIntervals);
  // The new text's offsets mean nothing in the caller's: errors point at its start.
  if (changed || hashNames || pipedRows) out.origin.assign(1, {0, 0});
  const std::string kept = KeepWrittenTexts(shaped, tokens);
  if (!kept.empty()) out.afterwards = out.afterwards.empty() ? kept : kept + "; " + out.afterwards;
  return true;
}

bool RewrittenSql::IsNullTest(size_t k) const {
  return std::find(nullTests.begin(), nullTests.end(), k) != nullTests.end();
}

std::vector<std::string> RewrittenSql::BindNames() const {
  std::vector<std::string> unique;
  for (const std::string& name : names)
    if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(name);
  return unique;
}

size_t RewrittenSql::OriginalOffset(const std::string& caller, int serverPosition) const {
  // The server counts characters from 1.
  size_t byte = 0;
  for (int chars = 1; byte < sql.size() && chars < serverPosition; ++chars) {
    ++byte;
    while (byte < sql.size() && (static_cast<unsigned char>(sql[byte]) & 0xC0) == 0x80) ++byte;
  }
  auto it = std::upper_bound(origin.begin(), origin.end(), std::make_pair(byte, size_t(-1)));
  if (it == origin.begin()) return 0;
  --it;
  size_t orig = it->second + (byte - it->first);
  const auto next = it + 1;
  if (next != origin.end() && orig > next->second) orig = it->second;
  return Utf8Chars(caller, std::min(orig, caller.size()));
}

std::string OracleName(const std::string& pgName) {
  bool lower = false, upper = false;
  for (unsigned char c : pgName) {
    lower = lower || std::islower(c);
    upper = upper || std::isupper(c);
  }
  if (!upper) return UpperAscii(pgName);
  // a quoted name of lower-case letters, which the server keeps in upper case
  return lower ? pgName : LowerAscii(pgName);
}

std::string PlaceBindValues(std::string body, const std::vector<std::string>& types,
                            size_t binds) {
  for (size_t k = 0; k < binds; ++k) {
    const std::string mark = kBindValueMark + std::to_string(k + 1) + "(";
    const std::string value = k < types.size() && types[k] == "varchar" ? "qoci.ora_text(" : "(";
    for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at))
      body.replace(at, mark.size(), value);
  }
  return body;
}

}  // namespace qoci
