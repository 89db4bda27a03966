// Blocks run as temporary PL/pgSQL routines of the session: parameters for the placeholders,
// INOUT for those the block assigns, so one round trip gives back every out-bind.
#include "platform/oci/client/plsql.h"
#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

namespace qoci {

std::string PlsqlParamType(ub2 dty, bool table) {
  std::string type;
  switch (dty) {
    case SQLT_NUM:
    case SQLT_INT:
    case SQLT_FLT:
    case SQLT_VNU:
    case SQLT_UIN:
      type = "numeric";
      break;
    case SQLT_DAT:
      type = "timestamp(0)";
      break;
    case SQLT_BIN:
    case SQLT_LBI:
    case SQLT_LVB:
    case SQLT_VBI:
      type = "bytea";
      break;
    default:
      type = "varchar";
  }
  return table ? type + "[]" : type;
}

BlockRoutine MakeBlockRoutine(const std::string& body, const std::vector<std::string>& types,
                              const std::vector<bool>& out, bool procedure) {
  std::string params, args;
  bool anyOut = false;
  for (size_t k = 0; k < types.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    params += (k ? ", " : "") + std::string(out[k] ? "INOUT " : "") + "qoci_b" + n + " " + types[k];
    args += (k ? ", $" : "$") + n;
    anyOut = anyOut || out[k];
  }
  const std::string text = PlaceBindValues(body, types, types.size());
  // One routine per text and signature; the session's temporary schema drops them at the end.
  std::ostringstream name;
  name << (procedure ? "pg_temp.qoci_block_tx_" : "pg_temp.qoci_block_") << std::hex
       << std::hash<std::string>{}(params + "\n" + text);
  std::string tag = kBlockTag;
  while (text.find(tag) != std::string::npos) tag.insert(tag.size() - 1, "_");
  BlockRoutine r;
  r.types = types;
  r.out = out;
  if (procedure) {
    r.create = "CREATE OR REPLACE PROCEDURE " + name.str() + "(" + params +
               ") LANGUAGE plpgsql AS " + tag + text + tag;
    r.call = "CALL " + name.str() + "(" + args + ")";
    return r;
  }
  r.create = "CREATE OR REPLACE FUNCTION " + name.str() + "(" + params + ")" +
             (anyOut ? "" : " RETURNS void") + " LANGUAGE plpgsql AS " + tag + text + tag;
  r.call = "SELECT * FROM " + name.str() + "(" + args + ")";
  return r;
}

namespace {

// Whether no cursor the block opens can be open where it reaches a COMMIT or ROLLBACK (marks,
// places in t, the block's tokens without blanks): the server's would close it, where Oracle
// fetches on. Said of a cursor whose last OPEN or CLOSE before the mark is a CLOSE that runs
// whenever the mark does (in the mark's branch or around it), and that no loop around the mark
// opens again after it. A FETCH of a cursor the block does not open refuses it too. Cursors
// read from a table of their rows (HoldCursorsInTables) outlive the marks. Where across is
// given, the cursors that may stay open across a mark are put there.
bool CursorsClosedAtMarks(const std::string& body, size_t from, const std::vector<SqlToken>& t,
                          const std::vector<size_t>& marks,
                          std::set<std::string>* across = nullptr) {
  auto word = [&](size_t k) {
    if (k >= t.size() || (t[k].kind != SqlToken::Word && t[k].kind != SqlToken::QuotedName))
      return std::string();
    return UpperAscii(body.substr(from + t[k].begin, t[k].end - t[k].begin));
  };
  auto symbol = [&](size_t k, char c) {
    return k < t.size() && t[k].kind == SqlToken::Symbol && t[k].end == t[k].begin + 1 &&
           body[from + t[k].begin] == c;
  };
  // The branches open at each token, innermost last: a block, an IF's or CASE's branch, a
  // loop's body, a block's handlers. Each has a number of its own.
  struct Branch {
    int id;
    char kind;  // 'b'lock, 'i'f, 'c'ase, 'l'oop
  };
  std::vector<Branch> open;
  int next = 0;
  struct Event {
    size_t at;
    bool opens;
    std::vector<int> path;
  };
  std::map<std::string, std::vector<Event>> events;  // by cursor, in order
  std::vector<std::string> fetched;
  std::map<size_t, std::vector<int>> markPaths;
  std::map<int, size_t> loopEnds;  // by a loop's number
  auto path = [&] {
    std::vector<int> p;
    for (const Branch& b : open) p.push_back(b.id);
    return p;
  };
  // The blocks that hold a cursor across marks (HoldOneCursor): the cursor is closed where
  // such a block ends, whatever runs inside it. By the depth of the block, the cursor's name.
  std::map<size_t, std::string> held;
  // the cursors whose every OPEN reads a table of its rows: "qoci_hold_at_<name> := …"
  // and the locking cursors whose CLOSE passes over one an end dropped (declared with
  // "qoci_ended_<name> boolean"), which a FETCH after such an end refuses: neither need be open
  // across a mark
  std::set<std::string> tabled;
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    if (body.compare(from + t[k + 1].begin, t[k + 1].end - t[k + 1].begin, ":=") != 0) continue;
    if (word(k).rfind("QOCI_HOLD_AT_", 0) == 0) tabled.insert(word(k).substr(13));
  }
  for (size_t k = 0; k + 1 < t.size(); ++k)
    if (word(k).rfind("QOCI_ENDED_", 0) == 0 && word(k + 1) == "BOOLEAN")
      tabled.insert(word(k).substr(11));
  auto heldCursor = [&](size_t k) {  // whether the name after k is a held block's cursor
    const std::string name = word(k + 1);
    if (tabled.count(name) != 0) return true;
    for (const auto& [depth, cursor] : held)
      if (cursor == name) return true;
    return false;
  };
  for (size_t k = 0; k < t.size(); ++k) {
    const std::string w = word(k), before = k > 0 ? word(k - 1) : std::string();
    const bool start = k == 0 || symbol(k - 1, ';') || before == "BEGIN" || before == "THEN" ||
                       before == "ELSE" || before == "LOOP";
    if (std::find(marks.begin(), marks.end(), k) != marks.end()) markPaths[k] = path();
    if (w == "BEGIN") {
      open.push_back({next++, 'b'});
      size_t l = k;
      while (l > 0 && t[l - 1].kind == SqlToken::Symbol && body[from + t[l - 1].begin] == '>') --l;
      if (l < k && l > 0 && word(l - 1).rfind("QOCI_HELD_", 0) == 0)
        held[open.size()] = word(l - 1).substr(10);
    } else if (w == "CASE") {
      open.push_back({next++, 'c'});
    } else if (w == "IF" && before != "END" && start) {  // not a definition's IF EXISTS
      open.push_back({next++, 'i'});
    } else if (w == "LOOP" && before != "END") {
      open.push_back({next++, 'l'});
      loopEnds[open.back().id] = t.size();
    } else if (!open.empty() &&
               (((w == "ELSIF" || w == "ELSE") && open.back().kind != 'b' &&
                 open.back().kind != 'l') ||
                (w == "WHEN" && open.back().kind != 'l' && before != "EXIT" &&
                 before != "CONTINUE") ||
                (w == "EXCEPTION" && before != "RAISE" && open.back().kind == 'b'))) {
      open.back().id = next++;  // another branch of the same
    } else if (w == "END") {
      const std::string closes = word(k + 1);
      if (!open.empty()) {
        if (open.back().kind == 'l') loopEnds[open.back().id] = k;
        const auto h = held.find(open.size());
        open.pop_back();
        if (h != held.end()) {
          events[h->second].push_back({k, false, path()});
          held.erase(h);
        }
      }
      if (closes == "IF" || closes == "LOOP" || closes == "CASE") ++k;
    } else if (start && (w == "OPEN" || w == "CLOSE") && heldCursor(k)) {
      continue;  // the held block's own
    } else if (start && (w == "OPEN" || w == "CLOSE")) {
      const std::string name = word(k + 1);
      if (name.empty()) return false;  // a bind's cursor
      events[name].push_back({k, w == "OPEN", path()});
    } else if (start && (w == "FETCH" || w == "MOVE")) {
      size_t name = k + 1;
      for (size_t j = k + 1; j < t.size() && !symbol(j, ';'); ++j)
        if (word(j) == "FROM" || word(j) == "IN") {
          name = j + 1;
          break;
        }
      if (tabled.count(word(name)) == 0) fetched.push_back(word(name));
    }
  }
  for (const std::string& name : fetched)
    if (name.empty() || events.count(name) == 0) return false;
  bool closed = true;
  auto openAcross = [&](const std::string& name) {
    closed = false;
    if (across != nullptr) across->insert(name);
    return across == nullptr;
  };
  for (const auto& [mark, markPath] : markPaths) {
    for (const auto& [name, list] : events) {
      const Event* last = nullptr;
      bool reopened = false;
      for (const Event& e : list) {
        if (e.at < mark) last = &e;
        // opened again after the mark by a loop around it
        if (e.opens && e.at > mark)
          for (const int id : markPath)
            if (const auto end = loopEnds.find(id); end != loopEnds.end() && e.at < end->second)
              reopened = true;
      }
      if (reopened && openAcross(name)) return false;
      if (last == nullptr) continue;
      if ((last->opens || last->path.size() > markPath.size() ||
           !std::equal(last->path.begin(), last->path.end(), markPath.begin())) &&
          openAcross(name))
        return false;
    }
  }
  return closed;
}

}  // namespace

namespace {

// A body's COMMIT and ROLLBACK marks among its blocks, CASEs, IFs and loops.
struct MarkScan {
  struct Frame {
    char kind;                            // 'b'lock, 'c'ase, 'i'f, 'l'oop
    size_t begin = 0;                     // its BEGIN, CASE, IF or LOOP
    size_t end = std::string::npos;       // its END
    size_t handlers = std::string::npos;  // where a block's handlers start; npos for none yet
    bool declares = false;                // a block with a DECLARE section
    bool block() const { return kind == 'b'; }
  };
  size_t from = 0;          // where the tokens start in the body
  std::vector<SqlToken> t;  // without blanks and comments
  std::vector<Frame> frames;
  std::vector<std::vector<size_t>> marksIn;  // for each mark, the frames around it and its place
  size_t At(size_t k) const { return from + t[k].begin; }
  size_t End(size_t k) const { return from + t[k].end; }
  // token k of body upper-cased where it is a word, empty where not
  std::string Word(const std::string& body, size_t k) const {
    return k < t.size() && t[k].kind == SqlToken::Word
               ? UpperAscii(body.substr(At(k), t[k].end - t[k].begin))
               : std::string();
  }
  bool Is(const std::string& body, size_t k, const char* what) const {
    return k < t.size() && body.compare(At(k), t[k].end - t[k].begin, what) == 0;
  }
  // (first token, its ';') of each declaration from token first up to token begin
  std::vector<std::pair<size_t, size_t>> Declarations(const std::string& body, size_t first,
                                                      size_t begin) const {
    std::vector<std::pair<size_t, size_t>> out;
    int depth = 0;
    for (size_t k = first, from = first; k < begin; ++k) {
      depth += Is(body, k, "(") ? 1 : Is(body, k, ")") ? -1 : 0;
      if (depth == 0 && Is(body, k, ";")) {
        out.emplace_back(from, k);
        from = k + 1;
      }
    }
    return out;
  }
};

// False where the body has no marks or its tokens cannot be read.
bool ScanMarks(const std::string& body, MarkScan& s) {
  const std::string commit = std::string("RAISE NOTICE '") + kCommitMark + "'";
  const std::string rollback = std::string("RAISE NOTICE '") + kRollbackMark + "'";
  const std::string call = std::string("RAISE NOTICE '") + kAutonomousMark + "'";
  if (body.find(commit) == std::string::npos && body.find(rollback) == std::string::npos &&
      body.find(call) == std::string::npos)
    return false;
  // The directive before the block is no SQL.
  s.from = body.rfind("#variable_conflict", 0) == 0 ? body.find(' ', 20) : 0;
  size_t bad = 0;
  if (s.from == std::string::npos || !TokenizeSql(body.substr(s.from), s.t, bad)) return false;
  std::vector<SqlToken>& t = s.t;
  const size_t from = s.from;
  // the words that follow one another (END IF), without the blanks between them
  std::erase_if(t, [](const SqlToken& x) {
    return x.kind == SqlToken::Space || x.kind == SqlToken::Comment;
  });
  auto word = [&](size_t k) {
    if (k >= t.size() || t[k].kind != SqlToken::Word) return std::string();
    std::string w = body.substr(from + t[k].begin, t[k].end - t[k].begin);
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  };
  auto symbol = [&](size_t k, const char* c) {
    return k < t.size() && t[k].kind == SqlToken::Symbol &&
           body.compare(from + t[k].begin, t[k].end - t[k].begin, c) == 0;
  };
  // where a statement starts: an IF there is PL/pgSQL's, not a DDL's IF EXISTS
  auto statementStart = [&](size_t k) {
    if (k == 0) return true;
    const std::string before = word(k - 1);
    return symbol(k - 1, ";") || before == "BEGIN" || before == "THEN" || before == "ELSE" ||
           before == "LOOP" || symbol(k - 1, ">>") || symbol(k - 1, ">");
  };
  std::vector<size_t> frameOf;  // the frames open at the token
  bool declared = false;        // a DECLARE waits for its BEGIN
  for (size_t k = 0; k < t.size(); ++k) {
    const std::string w = word(k);
    if (w == "DECLARE") {
      declared = true;
    } else if (w == "BEGIN" || w == "CASE" ||
               (w == "IF" && word(k - 1) != "END" &&
                (statementStart(k) || (word(k + 1) != "EXISTS" && word(k + 1) != "NOT"))) ||
               (w == "LOOP" && word(k - 1) != "END")) {
      s.frames.push_back({w == "BEGIN" ? 'b' : w == "CASE" ? 'c' : w == "IF" ? 'i' : 'l', k});
      if (w == "BEGIN") s.frames.back().declares = std::exchange(declared, false);
      frameOf.push_back(s.frames.size() - 1);
    } else if (w == "EXCEPTION" && !frameOf.empty() && s.frames[frameOf.back()].block() &&
               !(k > 0 && word(k - 1) == "RAISE") && !symbol(k + 1, ";")) {
      s.frames[frameOf.back()].handlers = k;
    } else if (w == "END") {
      if (!frameOf.empty()) {
        s.frames[frameOf.back()].end = k;
        frameOf.pop_back();
      }
      const std::string closes = word(k + 1);
      if (closes == "IF" || closes == "LOOP" || closes == "CASE") ++k;
    } else if (t[k].kind == SqlToken::String &&
               (body.compare(from + t[k].begin, t[k].end - t[k].begin,
                             std::string("'") + kCommitMark + "'") == 0 ||
                body.compare(from + t[k].begin, t[k].end - t[k].begin,
                             std::string("'") + kRollbackMark + "'") == 0 ||
                body.compare(from + t[k].begin, t[k].end - t[k].begin,
                             std::string("'") + kAutonomousMark + "'") == 0)) {
      s.marksIn.push_back(frameOf);
      s.marksIn.back().push_back(k);  // the mark's own place, last
    }
  }
  return true;
}

// The frame with handlers whose guarded statements hold the mark (around: the frames around it
// and its place), npos for none, and more than one counted in guards.
size_t GuardingFrame(const MarkScan& s, const std::vector<size_t>& around, int& guards) {
  size_t guarding = std::string::npos;
  guards = 0;
  for (size_t f = 0; f + 1 < around.size(); ++f) {
    const MarkScan::Frame& o = s.frames[around[f]];
    if (o.block() && o.handlers != std::string::npos && o.handlers > around.back()) {
      guarding = around[f];
      ++guards;
    }
  }
  return guarding;
}

// One guarded section split at a mark among its own statements, or one block within such a
// section split at a mark so that the mark stands in the section itself; false where none can
// be.
bool SplitGuardedSection(std::string& body, int& flags) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  auto text = [&](size_t first, size_t last) {  // the body's text of tokens first..last
    return body.substr(s.from + t[first].begin, t[last].end - t[first].begin);
  };
  auto is = [&](size_t k, const char* what) {
    if (k >= t.size()) return false;
    std::string w = text(k, k);
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w == what;
  };
  for (const std::vector<size_t>& around : s.marksIn) {
    int guards = 0;
    const size_t g = GuardingFrame(s, around, guards);
    const size_t at = around.back();
    if (g == std::string::npos || at < 2 || !is(at - 2, "RAISE") || !is(at - 1, "NOTICE") ||
        !is(at + 1, ";"))
      continue;
    // The mark's statement: the mark alone, or an IF with only the mark (of a section split
    // before) whose condition the split keeps.
    size_t first = at - 2, last = at + 1;
    std::string condition = "true";
    size_t place = around.size() - 2;  // of the block around the statement, in around
    if (const MarkScan::Frame& f = s.frames[around[place]]; f.kind == 'i') {
      if (place == 0 || at < 5 || !is(at - 3, "THEN") || f.end != at + 2 || !is(at + 4, ";") ||
          f.begin + 1 >= at - 3)
        continue;
      for (size_t k = f.begin + 1; k < at - 3; ++k)
        if (is(k, "THEN") || is(k, ";")) first = std::string::npos;  // an ELSIF's branch
      if (first == std::string::npos) continue;
      first = f.begin;
      last = at + 4;
      condition = text(f.begin + 1, at - 4);
      --place;
    }
    // The block around it: the guarded section's own, or a block without declarations inside
    // that section.
    const MarkScan::Frame& block = s.frames[around[place]];
    const bool guarded = around[place] == g;
    if (block.kind != 'b' || block.end == std::string::npos ||
        (!guarded &&
         (block.declares || block.handlers != std::string::npos ||
          std::find(around.begin(), around.begin() + place, g) == around.begin() + place)))
      continue;
    std::string label;
    if (block.begin >= 5 && is(block.begin - 1, ">") && is(block.begin - 2, ">") &&
        t[block.begin - 3].kind == SqlToken::Word && is(block.begin - 4, "<") &&
        is(block.begin - 5, "<"))
      label = text(block.begin - 5, block.begin - 1);
    size_t after = block.end + 1;
    if (after < t.size() && t[after].kind == SqlToken::Word) ++after;  // END's label
    const std::string closing = text(block.end, after) + (is(after, ";") ? "" : ";");
    // The outermost block, or one with declarations, stays around both halves; another gives
    // way to them, so that a section around it can be split in turn.
    const bool outermost = place == 0;
    const bool sibling = !outermost && !block.declares && is(after, ";");
    if (!sibling && !guarded) continue;
    const bool tailless = last + 1 == (guarded ? block.handlers : block.end);
    const std::string flag = "qoci_went_" + std::to_string(++flags);
    const std::string mark = text(at - 2, at + 1);
    const std::string reached = " IF " + flag + " = 'y' THEN " + mark + " END IF;";
    const std::string handlers = guarded ? text(block.handlers, block.end - 1) + " " : "";
    // (offset, length, text), in the body's order
    std::vector<std::tuple<size_t, size_t, std::string>> edits;
    auto at_ = [&](size_t k) { return s.from + t[k].begin; };
    auto end_ = [&](size_t k) { return s.from + t[k].end; };
    const std::string went = flag + " := CASE WHEN " + condition + " THEN 'y' ELSE 'n' END;";
    if (sibling && tailless) {
      // the mark after the block's END, reached where its statements ran to it
      edits.emplace_back(end_(block.begin), 0, " " + flag + " := '';");
      edits.emplace_back(at_(first), end_(last) - at_(first), went);
      edits.emplace_back(end_(after), 0, reached);
    } else if (sibling) {
      // the block's statements before the mark and after it, each under its handlers, and
      // the mark between them
      edits.emplace_back(end_(block.begin), 0, " " + flag + " := '';");
      edits.emplace_back(at_(first), end_(last) - at_(first),
                         went + " " + handlers + closing + reached + " IF " + flag +
                             " <> '' THEN " + label + " BEGIN");
      edits.emplace_back(end_(after), 0, " END IF;");
    } else {
      // the same inside the block, which keeps its declarations
      edits.emplace_back(end_(block.begin), 0, " BEGIN " + flag + " := '';");
      edits.emplace_back(
          at_(first), end_(last) - at_(first),
          went + " " + handlers + "END;" + reached + " IF " + flag + " <> '' THEN BEGIN");
      edits.emplace_back(at_(block.end), 0, "END; END IF; ");
    }
    std::sort(edits.begin(), edits.end());
    for (auto e = edits.rbegin(); e != edits.rend(); ++e)
      body.replace(std::get<0>(*e), std::get<1>(*e), std::get<2>(*e));
    return true;
  }
  return false;
}

// The column names of the query from token first up to token stop ("(" and ")" around it
// or not), as " (a, b, …)" for a table made of its rows: each item's alias or column's name, a
// name of our own for an expression; "" where a * of one table leaves them to the query, "-"
// where two items have one name (Oracle refuses such a loop's record) or a * reads several
// tables. byPlace: items of one name give every column a name by its place instead (rows read
// only by place, as FETCH … INTO reads them).
std::string SelectedColumnNames(const std::string& body, const MarkScan& s, size_t first,
                                size_t stop, bool byPlace = false) {
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  size_t select = first;
  for (int depth = 0; select < stop; ++select) {
    depth += is(select, "(") ? 1 : is(select, ")") ? -1 : 0;
    if (word(select) == "SELECT" && depth <= (is(first, "(") ? 1 : 0)) break;
  }
  if (select >= stop) return "";
  size_t item = select + 1;
  if (word(item) == "DISTINCT" || word(item) == "ALL") ++item;
  if (is(item, "(") || word(item) == "ON") return "";  // DISTINCT ON: kept as it is
  std::vector<std::string> names;
  std::set<std::string> seen;
  bool twice = false;  // two items of one name
  for (size_t k = item, depth = 0; k < stop; ++k) {
    if (is(k, "(")) ++depth;
    if (is(k, ")") && depth-- == 0) return "";  // the query's own closing parenthesis
    const bool boundary = is(k, ",") || word(k) == "FROM" || word(k) == "INTO" ||
                          word(k) == "UNION" || word(k) == "INTERSECT" || word(k) == "EXCEPT";
    if (depth != 0 || (!boundary && k + 1 != stop)) continue;
    const size_t last = boundary ? k - 1 : k;
    if (last < item) return "";
    if (is(last, "*")) {
      // the tables' own names, but two tables give two of their row identifiers
      bool from = false;
      for (size_t j = k; j < stop; ++j) {
        depth += is(j, "(") ? 1 : is(j, ")") && depth > 0 ? -1 : 0;
        from = from || (depth == 0 && word(j) == "FROM");
        if (from && depth == 0 && (is(j, ",") || word(j) == "JOIN")) return "-";
      }
      return twice ? "-" : "";
    }
    std::string name;  // as the server keeps it, quoted
    const bool named = (s.t[last].kind == SqlToken::Word && word(last) != "END") ||
                       s.t[last].kind == SqlToken::QuotedName;
    if (named && (last == item || is(last - 1, ".") || word(last - 1) == "AS" ||
                  s.t[last - 1].kind == SqlToken::Word || is(last - 1, ")") ||
                  s.t[last - 1].kind == SqlToken::QuotedName)) {
      name = body.substr(s.At(last), s.t[last].end - s.t[last].begin);
      if (s.t[last].kind == SqlToken::Word) name = "\"" + LowerAscii(name) + "\"";
    } else {
      name = "qoci_column_" + std::to_string(names.size() + 1);
    }
    if (!seen.insert(name).second) {
      if (!byPlace) return "-";
      twice = true;
    }
    names.push_back(name);
    if (!is(k, ",")) break;
    item = k + 1;
  }
  if (twice)
    for (size_t i = 0; i < names.size(); ++i) names[i] = "qoci_column_" + std::to_string(i + 1);
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? " (" : ", ") + n;
  return list.empty() ? "" : list + ")";
}

// Whether token k starts a statement (an IF there is PL/pgSQL's, not a definition's).
bool StartsStatement(const std::string& body, const MarkScan& s, size_t k) {
  if (k == 0) return true;
  const std::string before = s.Word(body, k - 1);
  return s.Is(body, k - 1, ";") || before == "BEGIN" || before == "THEN" || before == "ELSE" ||
         before == "LOOP" || s.Is(body, k - 1, ">>") || s.Is(body, k - 1, ">");
}

// The items of a list between the tokens open "(" and close ")", each (first, last token),
// split at the commas of its own level.
std::vector<std::pair<size_t, size_t>> ListItems(const std::string& body, const MarkScan& s,
                                                 size_t open, size_t close) {
  std::vector<std::pair<size_t, size_t>> items;
  for (size_t k = open + 1, first = open + 1, depth = 0; k <= close; ++k) {
    if (s.Is(body, k, "(")) ++depth;
    if (s.Is(body, k, ")") && depth > 0 && k != close) --depth;
    if ((depth == 0 && s.Is(body, k, ",")) || k == close) {
      if (k > first) items.emplace_back(first, k - 1);
      first = k + 1;
    }
  }
  return items;
}

// The token after the ")" that closes the "(" at token open, or npos.
size_t AfterParentheses(const std::string& body, const MarkScan& s, size_t open) {
  for (size_t k = open, depth = 0; k < s.t.size(); ++k) {
    depth += s.Is(body, k, "(") ? 1 : 0;
    if (s.Is(body, k, ")") && --depth == 0) return k + 1;
  }
  return std::string::npos;
}

// The token of the ";" that ends the statement from token first, or npos.
size_t StatementStop(const std::string& body, const MarkScan& s, size_t first) {
  for (size_t k = first, depth = 0; k < s.t.size(); ++k) {
    depth += s.Is(body, k, "(") ? 1 : s.Is(body, k, ")") && depth > 0 ? -1 : 0;
    if (depth == 0 && s.Is(body, k, ";")) return k;
  }
  return std::string::npos;
}

// Each edit (offset, length, text) made in the body, from the last; two insertions at one
// place keep the order they were made in.
void ApplyEdits(std::string& body, std::vector<std::tuple<size_t, size_t, std::string>>& edits) {
  std::stable_sort(edits.begin(), edits.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  for (auto e = edits.rbegin(); e != edits.rend(); ++e)
    body.replace(std::get<0>(*e), std::get<1>(*e), std::get<2>(*e));
}

// How many cursors or cursor variables of that name the body declares (parameters too).
int CursorsNamed(const std::string& body, const MarkScan& s, const std::string& name) {
  int count = 0;
  for (size_t j = 0; j + 1 < s.t.size(); ++j) {
    const std::string next = s.Word(body, j + 1);
    if (s.Word(body, j) == name && (next == "CURSOR" || next == "REFCURSOR" ||
                                    (next == "SCROLL" && s.Word(body, j + 2) == "CURSOR")))
      ++count;
  }
  return count;
}

// Where an explicit cursor that reads without locking ("name SCROLL CURSOR [(params)] FOR
// query;") has its parameters and its query; false for a cursor variable, one that locks, or
// a name that more than one declaration gives.
struct CursorQuery {
  size_t params = std::string::npos, paramsClose = std::string::npos;  // "(" and ")"
  size_t query = std::string::npos, stop = std::string::npos;          // first token, its ";"
};
bool FindCursorQuery(const std::string& body, const MarkScan& s, const std::string& name,
                     CursorQuery& q) {
  if (CursorsNamed(body, s, name) != 1) return false;
  for (size_t j = 0; j + 3 < s.t.size(); ++j) {
    if (s.Word(body, j) != name || s.Word(body, j + 1) != "SCROLL" ||
        s.Word(body, j + 2) != "CURSOR")
      continue;
    size_t k = j + 3;
    if (s.Is(body, k, "(")) {
      q.params = k;
      k = AfterParentheses(body, s, k);
      if (k == std::string::npos) return false;
      q.paramsClose = k - 1;
    }
    if (s.Word(body, k) != "FOR") return false;
    q.query = k + 1;
    q.stop = StatementStop(body, s, q.query);
    return q.stop != std::string::npos;
  }
  return false;
}

// The statements that make the table (a name in pg_temp) of the rows of the query from token
// first up to token stop, its columns named by place, where items of it take every column of
// what its FROM reads ("a.*, b.*" or a bare "*" over several, names shared): the rows are first
// kept, numbered in the query's order, with each such item one column of that table's row type,
// then the table made of them in that order with each row's fields in their places (as many
// names as the tables then have columns). A subquery of the FROM whose columns are taken so is
// kept in a table of its own first, which gives its rows a type; an ORDER BY of places orders
// the table made. Empty where the items cannot be read so: a star of a WITH query's name, a
// FROM joined by USING or NATURAL under a bare *, places beside other keys of an ORDER BY or
// before a row limit, any GROUP BY, a subquery kept apart under a WITH, several SELECTs.
std::string StarRowsTable(const std::string& body, const MarkScan& s, size_t first, size_t stop,
                          const std::string& table) {
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  if (word(first) != "SELECT" && word(first) != "WITH") return "";
  size_t select = first;
  for (int depth = 0; select < stop; ++select) {
    depth += is(select, "(") ? 1 : is(select, ")") ? -1 : 0;
    if (word(select) == "SELECT" && depth == 0) break;
  }
  if (select >= stop) return "";
  size_t item = select + 1;
  if (word(item) == "DISTINCT" || word(item) == "ALL") ++item;
  if (word(item) == "ON") return "";
  // the items: (first, last token), and which take a table's columns
  std::vector<std::pair<size_t, size_t>> items;
  size_t from = std::string::npos;
  for (size_t k = item, depth = 0; k < stop; ++k) {
    if (is(k, "(")) ++depth;
    if (is(k, ")") && depth-- == 0) return "";
    const std::string w = word(k);
    if (depth == 0 && (w == "UNION" || w == "INTERSECT" || w == "EXCEPT" || w == "MINUS"))
      return "";
    if (depth != 0 || (!is(k, ",") && w != "FROM")) continue;
    if (k == item) return "";
    items.emplace_back(item, k - 1);
    item = k + 1;
    if (w == "FROM") {
      from = k;
      break;
    }
  }
  if (from == std::string::npos) return "";
  // What the FROM reads at its own level, in order: each one's name or alias, and a
  // subquery's parentheses.
  struct Source {
    std::string name;
    size_t open = std::string::npos, close = std::string::npos;
    size_t table = std::string::npos;  // a name of one word read (no alias: its name)
    bool aliased = false;
  };
  std::vector<Source> sources;
  bool joinedByName = false;
  std::string outer;                      // LEFT, RIGHT or FULL where the join is outer
  size_t usingOpen = std::string::npos;   // the "(" of USING's names
  static const std::set<std::string> kNoAlias = {
      "ON",    "JOIN",  "INNER",  "LEFT",   "RIGHT",  "FULL",   "CROSS",     "NATURAL",
      "OUTER", "WHERE", "GROUP",  "HAVING", "ORDER",  "WINDOW", "CONNECT",   "START",
      "LIMIT", "OFFSET", "FETCH", "FOR",    "USING",  "UNION",  "INTERSECT", "EXCEPT"};
  for (size_t k = from + 1; k < stop;) {
    Source source;
    size_t after;
    if (is(k, "(")) {
      after = AfterParentheses(body, s, k);
      if (after == std::string::npos || after > stop ||
          (word(k + 1) != "SELECT" && word(k + 1) != "WITH"))
        return "";
      source.open = k;
      source.close = after - 1;
    } else {
      if (s.t[k].kind != SqlToken::Word || kNoAlias.count(word(k)) || word(k) == "LATERAL")
        return "";
      after = k + 1;
      while (is(after, ".") && after + 1 < stop && s.t[after + 1].kind == SqlToken::Word)
        after += 2;
      if (is(after, "(")) return "";  // a function's rows
      source.name = word(after - 1);
      if (after == k + 1) source.table = k;
    }
    if (word(after) == "AS") ++after;
    if (after < stop && s.t[after].kind == SqlToken::Word && kNoAlias.count(word(after)) == 0) {
      source.name = word(after++);
      source.aliased = true;
    }
    if (source.name.empty()) return "";
    if (is(after, "(")) after = AfterParentheses(body, s, after);  // the columns' new names
    sources.push_back(source);
    // on to what comes next at this level: another source, or the FROM's end
    bool more = false;
    for (size_t depth = 0; after < stop; ++after) {
      depth += is(after, "(") ? 1 : is(after, ")") && depth > 0 ? -1 : 0;
      if (depth != 0) continue;
      const std::string w = word(after);
      joinedByName = joinedByName || w == "USING" || w == "NATURAL";
      if (w == "LEFT" || w == "RIGHT" || w == "FULL") outer = w;
      if (w == "USING" && is(after + 1, "(")) usingOpen = after + 1;
      if (is(after, ",") || w == "JOIN") {
        more = true;
        ++after;
        break;
      }
      if (w == "WHERE" || w == "GROUP" || w == "HAVING" || w == "ORDER" || w == "WINDOW" ||
          w == "CONNECT" || w == "START" || w == "LIMIT" || w == "OFFSET" || w == "FETCH" ||
          w == "FOR")
        break;
    }
    if (!more) break;
    k = after;
  }
  // ORDER BY and GROUP BY by place: the places move when a star becomes one column, so an
  // ORDER BY of places alone at the query's end orders the copy, whose columns stand in the
  // query's places; places beside other keys or before a row limit are not read so. Any GROUP
  // BY: a star made one column is no grouped column (such a query is kept as it stands).
  size_t orderAt = std::string::npos;  // the ORDER of an ORDER BY of places, moved to the copy
  for (size_t k = from, depth = 0; k + 1 < stop; ++k) {
    depth += is(k, "(") ? 1 : is(k, ")") && depth > 0 ? -1 : 0;
    if (depth != 0 || word(k) != "BY" || (word(k - 1) != "ORDER" && word(k - 1) != "GROUP"))
      continue;
    if (word(k - 1) == "GROUP") return "";
    bool places = false, others = false;
    for (size_t j = k + 1, level = 0; j < stop; ++j) {
      level += is(j, "(") ? 1 : is(j, ")") && level > 0 ? -1 : 0;
      if (level != 0 || !(is(j - 1, ",") || j == k + 1)) continue;
      const std::string n = word(j + 1);
      const bool place = s.t[j].kind == SqlToken::Number &&
                         (j + 1 == stop || is(j + 1, ",") || n == "ASC" || n == "DESC" ||
                          n == "NULLS" || n == "LIMIT" || n == "OFFSET" || n == "FETCH" ||
                          n == "HAVING" || n == "ORDER");
      (place ? places : others) = true;
    }
    if (!places) continue;
    for (size_t j = k + 1, level = 0; j < stop; ++j) {
      level += is(j, "(") ? 1 : is(j, ")") && level > 0 ? -1 : 0;
      const std::string w = word(j);
      if (level == 0 && (w == "LIMIT" || w == "OFFSET" || w == "FETCH" || w == "FOR")) others = true;
    }
    if (others || orderAt != std::string::npos) return "";
    orderAt = k - 1;
  }
  // The WITH queries at the query's own level: name, "(" of its columns' names or npos, and
  // the "(" and ")" around its query. A name of one has rows of no type of their own: such a
  // query read by a star is kept apart in a table first, where it reads no other.
  struct WithQuery {
    std::string name;
    size_t columns = std::string::npos, open = std::string::npos, close = std::string::npos;
  };
  std::vector<WithQuery> withQueries;
  if (word(first) == "WITH") {
    for (size_t k = first + 1; k < select;) {
      WithQuery w;
      if (word(k) == "RECURSIVE" || s.t[k].kind != SqlToken::Word) break;
      w.name = word(k++);
      if (is(k, "(")) {
        w.columns = k;
        k = AfterParentheses(body, s, k);
      }
      if (k >= select || word(k) != "AS") break;
      ++k;
      if (word(k) == "NOT") ++k;
      if (word(k) == "MATERIALIZED") ++k;
      if (!is(k, "(")) break;
      w.open = k;
      k = AfterParentheses(body, s, k);
      if (k == std::string::npos || k > select) break;
      w.close = k - 1;
      withQueries.push_back(w);
      if (!is(k, ",")) break;
      ++k;
    }
  }
  auto withQuery = [&](const std::string& name) {
    for (size_t k = first; k + 1 < select; ++k)
      if (word(k) == name && (word(k + 1) == "AS" || is(k + 1, "("))) return true;
    return false;
  };
  // the WITH query that a source reads alone, where it can be kept apart
  auto keptWithQuery = [&](const Source& source) -> const WithQuery* {
    if (source.table == std::string::npos) return nullptr;
    for (const WithQuery& w : withQueries) {
      if (w.name != word(source.table)) continue;
      for (size_t k = w.open + 1; k < w.close; ++k)
        for (const WithQuery& other : withQueries)
          if (s.t[k].kind == SqlToken::Word && word(k) == other.name) return nullptr;
      return &w;
    }
    return nullptr;
  };
  const bool bare = items.size() == 1 && items[0].first == items[0].second &&
                    is(items[0].first, "*");
  if (bare && (sources.size() < 2 || (joinedByName && sources.size() != 2))) return "";
  // a bare * over two sources joined by name: the shared columns once, first (USING's in its
  // order, NATURAL's in the first source's), then each source's others; an outer join's shared
  // column is its outer side's (both's where FULL)
  std::string shared;  // the names shared, as an array of the server's text
  if (bare && joinedByName) {
    if (usingOpen != std::string::npos) {
      const size_t after = AfterParentheses(body, s, usingOpen);
      if (after == std::string::npos || after > stop) return "";
      for (const auto& [a, b] : ListItems(body, s, usingOpen, after - 1)) {
        if (a != b) return "";
        std::string n = body.substr(s.At(a), s.t[a].end - s.t[a].begin);
        if (s.t[a].kind == SqlToken::QuotedName) n = n.substr(1, n.size() - 2);
        else if (s.t[a].kind == SqlToken::Word) n = LowerAscii(n);
        else return "";
        if (n.find('\'') != std::string::npos) return "";
        shared += (shared.empty() ? "ARRAY['" : ", '") + n + "'";
      }
      if (shared.empty()) return "";
      shared += "]::text[]";
    }
  }
  std::set<size_t> keptSources;  // subqueries and WITH queries whose rows are kept apart first
  bool subqueryKept = false;
  std::string query, named, fields, stars;
  size_t at = s.At(first), plain = 0, column = 0;  // where the query's text not yet copied starts
  auto star = [&](const std::string& name) {
    size_t i = 0;
    while (i < sources.size() && sources[i].name != name) ++i;
    if (i == sources.size()) return false;
    if (keptWithQuery(sources[i]) != nullptr) {
      keptSources.insert(i);
    } else {
      if (withQuery(name)) return false;
      if (sources[i].open != std::string::npos) keptSources.insert(i), subqueryKept = true;
    }
    const std::string c = "qoci_item_" + std::to_string(++column);
    named += (column > 1 ? ", " : "") + c;
    fields += (column > 1 ? ", (" : "(") + c + ").*";
    stars += (stars.empty() ? "'" : ", '") + c + "'";
    return true;
  };
  if (bare) {
    std::string list;
    for (const Source& source : sources) {
      if (!star(source.name)) return "";
      list += (list.empty() ? "" : ", ") + LowerAscii(source.name);
    }
    query += body.substr(at, s.At(items[0].first) - at) + list;
    at = s.End(items[0].first);
  }
  for (size_t i = 0; i < items.size() && !bare; ++i) {
    const auto [a, b] = items[i];
    if (!(b == a + 2 && is(b, "*") && is(a + 1, ".") && s.t[a].kind == SqlToken::Word)) {
      for (size_t k = a; k <= b; ++k)
        if (is(k, "*") && (k == a || is(k - 1, "."))) return "";
      const std::string c = "qoci_item_" + std::to_string(++column);
      named += (column > 1 ? ", " : "") + c;
      fields += (column > 1 ? ", " : "") + c;
      ++plain;
      continue;
    }
    if (!star(word(a))) return "";
    query += body.substr(at, s.End(a) - at);
    at = s.End(b);
  }
  if (stars.empty()) return "";
  // (a subquery kept apart would lose the WITH queries it may read)
  if (word(first) == "WITH" && subqueryKept) return "";
  // the subqueries and WITH queries kept apart stand in the FROM as their tables
  std::string sourceTables;
  for (const size_t i : keptSources) {
    const std::string kept = table + "_from_" + std::to_string(i + 1);
    const Source& source = sources[i];
    const WithQuery* with = keptWithQuery(source);
    const size_t open = with != nullptr ? with->open : source.open;
    const size_t close = with != nullptr ? with->close : source.close;
    // (its columns as the query names them: two of one name can make no table)
    const std::string names =
        with != nullptr && with->columns != std::string::npos
            ? " " + body.substr(s.At(with->columns),
                                s.End(AfterParentheses(body, s, with->columns) - 1) -
                                    s.At(with->columns))
            : SelectedColumnNames(body, s, open + 1, close);
    if (names == "-") return "";
    if (with != nullptr) {
      query += body.substr(at, s.At(source.table) - at) + kept +
               (source.aliased ? "" : " " + LowerAscii(with->name));
      at = s.End(source.table);
    } else {
      query += body.substr(at, s.At(source.open) - at) + kept;
      at = s.End(source.close);
    }
    sourceTables += "DROP TABLE IF EXISTS " + kept + "; CREATE TEMPORARY TABLE " + kept + names +
                    " AS " + body.substr(s.At(open + 1), s.At(close) - s.At(open + 1)) + "; ";
  }
  const size_t queryEnd = orderAt == std::string::npos ? stop : orderAt;
  query += body.substr(at, s.At(queryEnd) - at);
  const std::string order =
      orderAt == std::string::npos
          ? "qoci_row"
          : body.substr(s.At(orderAt + 2), s.At(stop) - s.At(orderAt + 2)) + ", qoci_row";
  std::string dropSources;
  for (const size_t i : keptSources)
    dropSources += " DROP TABLE " + table + "_from_" + std::to_string(i + 1) + ";";
  const std::string kept = table + "_items";
  // as many names as the row types' fields and the other items
  const std::string flat =
      "(SELECT pg_catalog.string_agg('qoci_column_' || qoci_n, ', ' ORDER BY qoci_n) FROM "
      "pg_catalog.generate_series(1, " + std::to_string(plain) +
      " + (SELECT pg_catalog.count(*)::integer FROM pg_catalog.pg_attribute qoci_a JOIN "
      "pg_catalog.pg_type qoci_y ON qoci_y.oid = qoci_a.atttypid JOIN pg_catalog.pg_attribute "
      "qoci_f ON qoci_f.attrelid = qoci_y.typrelid WHERE qoci_a.attrelid = "
      "pg_catalog.to_regclass('" + kept + "') AND qoci_a.attname IN (" + stars +
      ") AND qoci_f.attnum > 0 AND NOT qoci_f.attisdropped)) qoci_g (qoci_n))";
  // the table made of them: its columns' names and the fields read, as the row types tell
  std::string made = "' (' || " + flat + " || ') AS SELECT " + fields + "'";
  if (bare && joinedByName) {
    auto fieldsOf = [&](const char* item) {
      return "(SELECT qoci_f.attname, qoci_f.attnum FROM pg_catalog.pg_attribute qoci_a JOIN "
             "pg_catalog.pg_type qoci_y ON qoci_y.oid = qoci_a.atttypid JOIN "
             "pg_catalog.pg_attribute qoci_f ON qoci_f.attrelid = qoci_y.typrelid WHERE "
             "qoci_a.attrelid = pg_catalog.to_regclass('" + kept + "') AND qoci_a.attname = '" +
             item + "' AND qoci_f.attnum > 0 AND NOT qoci_f.attisdropped)";
    };
    if (shared.empty())
      shared = "ARRAY(SELECT qoci_l.attname::text FROM " + fieldsOf("qoci_item_1") +
               " qoci_l WHERE qoci_l.attname IN (SELECT qoci_r.attname FROM " +
               fieldsOf("qoci_item_2") + " qoci_r) ORDER BY qoci_l.attnum)";
    const std::string one = "'(qoci_item_1).' || pg_catalog.quote_ident(qoci_m.qoci_n)";
    const std::string two = "'(qoci_item_2).' || pg_catalog.quote_ident(qoci_m.qoci_n)";
    const std::string merged = outer == "RIGHT" ? two
                               : outer == "FULL" ? "'coalesce(' || " + one + " || ', ' || " +
                                                       two + " || ')'"
                                                 : one;
    made = "(SELECT ' (' || pg_catalog.string_agg('qoci_column_' || qoci_k, ', ' ORDER BY "
           "qoci_k) || ') AS SELECT ' || pg_catalog.string_agg(qoci_e, ', ' ORDER BY qoci_k) "
           "FROM (SELECT pg_catalog.row_number() OVER (ORDER BY qoci_g, qoci_o) AS qoci_k, qoci_e "
           "FROM (SELECT 0 AS qoci_g, qoci_m.qoci_o AS qoci_o, " + merged + " AS qoci_e FROM "
           "pg_catalog.unnest(" + shared + ") WITH ORDINALITY qoci_m (qoci_n, qoci_o) "
           "UNION ALL SELECT 1, qoci_l.attnum, '(qoci_item_1).' || "
           "pg_catalog.quote_ident(qoci_l.attname) FROM " + fieldsOf("qoci_item_1") +
           " qoci_l WHERE qoci_l.attname <> ALL (" + shared + ") "
           "UNION ALL SELECT 2, qoci_r.attnum, '(qoci_item_2).' || "
           "pg_catalog.quote_ident(qoci_r.attname) FROM " + fieldsOf("qoci_item_2") +
           " qoci_r WHERE qoci_r.attname <> ALL (" + shared + ")) qoci_u) qoci_x)";
  }
  // the rows numbered as the query gives them, and copied in that order
  return sourceTables + "DROP TABLE IF EXISTS " + kept + "; CREATE TEMPORARY TABLE " + kept +
         " (qoci_row, " + named + ") AS SELECT pg_catalog.row_number() OVER (), " + named +
         " FROM (" + query + ") qoci_rows (" + named + "); EXECUTE 'CREATE TEMPORARY TABLE " +
         table + "' || " + made + " || ' FROM " + kept + " ORDER BY " + order + "'; DROP TABLE " +
         kept + ";" + dropSources;
}

// The statements that make the table (a name in pg_temp) of the rows an explicit cursor's
// query gives for the arguments between the tokens argsOpen "(" and argsClose ")" (npos for
// none): the cursor's parameters declared around the query with the arguments' values, worked
// out first so that an argument may name what a parameter hides. Empty where the table's
// columns cannot be named (two of one name, unless byPlace names them by place).
std::string CursorRowsTable(const std::string& body, const MarkScan& s, const CursorQuery& q,
                            size_t argsOpen, size_t argsClose, const std::string& table,
                            bool byPlace = false) {
  const std::string columns = SelectedColumnNames(body, s, q.query, q.stop, byPlace);
  const std::string make =
      columns != "-" ? "CREATE TEMPORARY TABLE " + table + columns + " AS " +
                           body.substr(s.At(q.query), s.At(q.stop) - s.At(q.query)) + ";"
      : byPlace      ? StarRowsTable(body, s, q.query, q.stop, table)
                     : std::string();
  if (make.empty()) return "";
  auto text = [&](size_t first, size_t last) {
    return body.substr(s.At(first), s.End(last) - s.At(first));
  };
  if (q.params == std::string::npos) return make;
  const auto params = ListItems(body, s, q.params, q.paramsClose);
  const auto args = argsOpen == std::string::npos
                        ? std::vector<std::pair<size_t, size_t>>()
                        : ListItems(body, s, argsOpen, argsClose);
  std::string values, own;
  for (size_t i = 0; i < params.size(); ++i) {
    const auto [name, last] = params[i];
    if (name == last) return "";  // no type
    std::string value = "NULL";
    for (size_t a = 0; a < args.size(); ++a) {
      const bool named = args[a].first + 1 < args[a].second && s.Is(body, args[a].first + 1, ":=");
      if (named ? s.Word(body, args[a].first) == s.Word(body, name) : a == i) {
        value = text(named ? args[a].first + 2 : args[a].first, args[a].second);
        break;
      }
    }
    const std::string type = text(name + 1, last), n = std::to_string(i + 1);
    values += " qoci_arg_" + n + " " + type + " := " + value + ";";
    own += " " + text(name, name) + " " + type + " := qoci_arg_" + n + ";";
  }
  return "DECLARE" + values + " BEGIN DECLARE" + own + " BEGIN " + make + " END; END;";
}

// A plain, counting or query loop among a guarded section's own statements that holds a mark:
// the section split into the statements before the loop, the loop's bounds (a query's rows),
// each pass of its body and the statements after the loop, each under a copy of the section's
// handlers, so that the pass around the mark can be split in turn. A handler that takes an
// error ends the loop and skips the rest of the section, as it leaves the section. Bounds'
// variables go to declarations.
bool SplitGuardedLoop(std::string& body, int& flags, std::string& declarations) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  auto at_ = [&](size_t k) { return s.from + t[k].begin; };
  auto end_ = [&](size_t k) { return s.from + t[k].end; };
  auto text = [&](size_t first, size_t last) {  // tokens first..last
    return body.substr(at_(first), end_(last) - at_(first));
  };
  auto between = [&](size_t first, size_t next) {  // from token first up to token next
    return first >= next ? std::string() : body.substr(at_(first), at_(next) - at_(first));
  };
  auto is = [&](size_t k, const char* what) {
    return k < t.size() && UpperAscii(text(k, k)) == what;
  };
  auto label = [&](size_t k) {  // "<<name>>" ending before token k
    return k >= 5 && is(k - 1, ">") && is(k - 2, ">") && t[k - 3].kind == SqlToken::Word &&
           is(k - 4, "<") && is(k - 5, "<");
  };
  for (const std::vector<size_t>& around : s.marksIn) {
    int guards = 0;
    const size_t g = GuardingFrame(s, around, guards);
    if (g == std::string::npos) continue;
    const size_t gi = std::find(around.begin(), around.end(), g) - around.begin();
    if (gi + 2 >= around.size() || s.frames[around[gi + 1]].kind != 'l') continue;
    const MarkScan::Frame& block = s.frames[g];
    const MarkScan::Frame& loop = s.frames[around[gi + 1]];
    if (block.end == std::string::npos || loop.end == std::string::npos) continue;
    // the loop's statement: its label, its head and END LOOP with its label
    size_t start = loop.begin;
    while (start > block.begin + 1 && !is(start - 1, ";") && !is(start - 1, "BEGIN") &&
           !is(start - 1, "THEN") && !is(start - 1, "ELSE") && !is(start - 1, "LOOP"))
      --start;
    size_t head = start;
    if (label(start + 5)) head = start + 5;
    size_t loopAfter = loop.end + 2;
    if (loopAfter < t.size() && t[loopAfter].kind == SqlToken::Word) ++loopAfter;
    if (!is(loop.end + 1, "LOOP") || !is(loopAfter, ";") || loopAfter >= block.handlers) continue;
    std::string loopHead = between(start, loop.begin + 1), bounds, dropRows, loopOpen, loopClose;
    const size_t query = head + 3;
    const bool overQuery = head != loop.begin && is(head, "FOR") && is(head + 2, "IN") &&
                           t[head + 1].kind == SqlToken::Word &&
                           (is(query, "SELECT") || is(query, "WITH") ||
                            (is(query, "(") && (is(query + 1, "SELECT") || is(query + 1, "WITH"))));
    // FOR r IN c [(arguments)] over an explicit cursor that locks nothing
    CursorQuery cursor;
    size_t afterCursor = query + 1;
    if (is(afterCursor, "(")) afterCursor = AfterParentheses(body, s, afterCursor);
    const bool overCursor = !overQuery && head != loop.begin && is(head, "FOR") &&
                            is(head + 2, "IN") && t[head + 1].kind == SqlToken::Word &&
                            t[query].kind == SqlToken::Word && afterCursor == loop.begin &&
                            FindCursorQuery(body, s, s.Word(body, query), cursor);
    if (overCursor) {
      // its rows made a table as a query's are, its parameters given the arguments
      const std::string rows = "pg_temp.qoci_rows_" + std::to_string(flags + 1);
      const bool args = query + 1 != loop.begin;
      const std::string make =
          CursorRowsTable(body, s, cursor, args ? query + 1 : std::string::npos,
                          args ? loop.begin - 1 : std::string::npos, rows);
      if (make.empty()) continue;
      dropRows = " DROP TABLE IF EXISTS " + rows + ";";
      bounds = dropRows + " " + make;
      loopHead = between(start, query) + "SELECT * FROM " + rows + " LOOP";
      // the row, which a loop over a cursor declares itself
      loopOpen = "DECLARE " + text(head + 1, head + 1) + " record; BEGIN ";
      loopClose = " END;";
    } else if (overQuery) {
      // FOR r IN query: its rows made a table of the session under the handlers, which take
      // its errors, and the passes read that table, whose rows outlive each COMMIT
      const std::string columns = SelectedColumnNames(body, s, query, loop.begin);
      if (columns == "-") continue;  // two columns of one name
      bool locks = false;  // its rows locked: Oracle fetches from it no more after a COMMIT
      for (size_t k = query; k + 1 < loop.begin; ++k)
        locks = locks || (is(k, "FOR") && is(k + 1, "UPDATE"));
      if (locks) continue;
      const std::string rows = "pg_temp.qoci_rows_" + std::to_string(flags + 1);
      dropRows = " DROP TABLE IF EXISTS " + rows + ";";
      bounds = dropRows + " CREATE TEMPORARY TABLE " + rows + columns + " AS " +
               between(query, loop.begin) + ";";
      loopHead = between(start, query) + "SELECT * FROM " + rows + " LOOP";
    } else if (head != loop.begin) {
      // FOR i IN [REVERSE] low .. high: the bounds evaluated under the handlers first
      size_t range = head + 3 + (is(head + 3, "REVERSE") ? 1 : 0), dots = range;
      int depth = 0;
      for (; dots < loop.begin && !(depth == 0 && is(dots, "..")); ++dots)
        depth += is(dots, "(") ? 1 : is(dots, ")") ? -1 : 0;
      if (!is(head, "FOR") || t[head + 1].kind != SqlToken::Word || !is(head + 2, "IN") ||
          dots >= loop.begin || dots == range || dots + 1 == loop.begin)
        continue;
      const std::string n = std::to_string(flags + 1);
      declarations += " qoci_from_" + n + " integer; qoci_to_" + n + " integer;";
      // a null bound raises here as the loop's head would
      bounds = "qoci_from_" + n + " := " + between(range, dots) + "; qoci_to_" + n +
               " := " + between(dots + 1, loop.begin) + "; IF qoci_from_" + n +
               " IS NULL THEN RAISE EXCEPTION USING ERRCODE = '22004', MESSAGE = 'lower bound of "
               "FOR loop cannot be null'; END IF; IF qoci_to_" +
               n +
               " IS NULL THEN RAISE EXCEPTION USING ERRCODE = '22004', MESSAGE = 'upper bound of "
               "FOR loop cannot be null'; END IF;";
      loopHead = between(start, range) + "qoci_from_" + n + " .. qoci_to_" + n + " LOOP";
    }
    // the guarded block: its label, and what closes it
    const std::string ownLabel = label(block.begin) ? text(block.begin - 5, block.begin - 1) : "";
    size_t after = block.end + 1;
    if (after < t.size() && t[after].kind == SqlToken::Word) ++after;  // END's label
    const std::string closing = text(block.end, after) + (is(after, ";") ? "" : ";");
    const bool outermost = gi == 0;
    const bool sibling = !outermost && !block.declares && is(after, ";");
    // what a statement's own error keeping sets before it leaves the section by its label
    std::string kept = "false";
    if (ownLabel.rfind("<<qoci_keep_", 0) == 0)
      kept = "qoci_kept_" + ownLabel.substr(12, ownLabel.size() - 14);
    const std::string flag = "qoci_went_" + std::to_string(++flags);
    const std::string goesOn = " IF " + flag + " = 'y' AND NOT " + kept + " THEN ";
    const std::string handlers = "EXCEPTION WHEN OTHERS THEN " + flag + " := ''; BEGIN RAISE; " +
                                 text(block.handlers, block.end - 1) + " END; ";
    auto part = [&](const std::string& statements) {
      return " " + ownLabel + " BEGIN " + statements + " " + handlers + closing;
    };
    std::string parts = " " + flag + " := 'y';";
    if (start > block.begin + 1) parts += part(between(block.begin + 1, start));
    if (!bounds.empty()) parts += goesOn + part(bounds) + " END IF;";
    parts += goesOn + loopOpen + loopHead + part(between(loop.begin + 1, loop.end)) +
             " EXIT WHEN " + flag + " <> 'y' OR " + kept + "; " + text(loop.end, loopAfter) +
             loopClose + " END IF;" + dropRows;
    if (loopAfter + 1 < block.handlers)
      parts += goesOn + part(between(loopAfter + 1, block.handlers)) + " END IF;";
    const size_t blockStart = at_(ownLabel.empty() ? block.begin : block.begin - 5);
    if (sibling)
      body.replace(blockStart, end_(after) - blockStart, parts);
    else
      body.replace(end_(block.begin), at_(block.end) - end_(block.begin), parts + " ");
    return true;
  }
  return false;
}

// A block with declarations inside a guarded section that holds a mark, made a plain block so
// that it can give way to the section's split: its variables declared in the outermost block
// instead (into declarations) and set at its start to their first values, each time it is
// entered, as its declarations set them. Only plain variables whose names the body declares
// nowhere else (a FOR loop's index included) move, so that every name still means the same.
bool HoistGuardedDeclarations(std::string& body, std::string& declarations) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  auto at_ = [&](size_t k) { return s.At(k); };
  auto end_ = [&](size_t k) { return s.End(k); };
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  auto section = [&](size_t first, size_t begin) { return s.Declarations(body, first, begin); };
  // every name the body declares, with how often, and each section's DECLARE by its BEGIN
  std::map<std::string, int> declared;
  std::map<size_t, size_t> declareOf;
  for (size_t k = 0, open = std::string::npos; k < t.size(); ++k) {
    if (word(k) == "DECLARE") open = k;
    if (word(k) == "BEGIN" && open != std::string::npos) {
      declareOf[k] = open;
      for (const auto& [first, semicolon] : section(open + 1, k)) ++declared[word(first)];
      open = std::string::npos;
    }
    if (word(k) == "FOR" && word(k + 2) == "IN") ++declared[word(k + 1)];
  }
  for (const std::vector<size_t>& around : s.marksIn) {
    int guards = 0;
    const size_t g = GuardingFrame(s, around, guards);
    if (g == std::string::npos) continue;
    const size_t gi = std::find(around.begin(), around.end(), g) - around.begin();
    for (size_t f = gi + 1; f + 1 < around.size(); ++f) {
      const MarkScan::Frame& block = s.frames[around[f]];
      if (!block.block() || !block.declares || declareOf.count(block.begin) == 0) continue;
      const size_t declare = declareOf[block.begin];
      std::string moved, firstValues;
      bool plain = declare > 0 && !is(declare - 1, ">");  // no label names its variables
      for (const auto& [first, semicolon] : section(declare + 1, block.begin)) {
        const std::string name = word(first);
        size_t value = first + 1;
        while (value < semicolon && !is(value, ":=") && word(value) != "DEFAULT") {
          const std::string w = word(value);
          if (w == "CONSTANT" || w == "CURSOR" || w == "ALIAS" || w == "NOT" || w == "NULL" ||
              (is(value, "%") && value >= 2 && !is(value - 2, ".")))
            plain = false;  // a %TYPE of another variable too
          ++value;
        }
        if (name.empty() || declared[name] != 1 || name.rfind("QOCI_", 0) == 0 ||
            value == first + 1)
          plain = false;
        if (!plain) break;
        const std::string ownName = body.substr(at_(first), t[first].end - t[first].begin);
        moved += " " + body.substr(at_(first), at_(value) - at_(first)) + ";";
        firstValues += " " + ownName + " := " +
                       (value < semicolon ? body.substr(end_(value), at_(semicolon) - end_(value))
                                          : std::string("NULL")) +
                       ";";
      }
      if (!plain || moved.empty()) continue;
      body.insert(end_(block.begin), firstValues);
      body.erase(at_(declare), at_(block.begin) - at_(declare));
      declarations += moved;
      return true;
    }
  }
  return false;
}

// The first OPEN of a scrolling cursor whose CLOSE stands later in the same statement list,
// with a COMMIT or ROLLBACK mark between them, given the statements between as a loop over the
// cursor: the server keeps the portal of such a loop across its transaction's end (rows as of
// the OPEN), where it drops one that OPEN made, and FETCH reads the loop's portal. A query with
// no rows runs the statements over an empty cursor that outlives the transaction. Left alone
// where a branch, a handler or an EXIT to a loop outside lies between OPEN and CLOSE.
bool HoldOneCursor(std::string& body) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  std::set<size_t> marks;
  for (const std::vector<size_t>& around : s.marksIn) marks.insert(around.back());
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  auto start = [&](size_t k) { return StartsStatement(body, s, k); };
  for (size_t k = 0; k + 2 < t.size(); ++k) {
    if (word(k) != "OPEN" || !start(k) || t[k + 1].kind != SqlToken::Word) continue;
    const std::string name = word(k + 1);
    bool scrolls = false;  // declared "name SCROLL CURSOR": neither a cursor variable nor locking
    for (size_t j = 0; j + 2 < t.size() && !scrolls; ++j)
      scrolls = word(j) == name && word(j + 1) == "SCROLL" && word(j + 2) == "CURSOR";
    size_t openEnd = k + 2;
    if (is(openEnd, "(")) {
      for (int depth = 0; openEnd < t.size(); ++openEnd) {
        depth += is(openEnd, "(") ? 1 : is(openEnd, ")") ? -1 : 0;
        if (depth == 0) break;
      }
      ++openEnd;
    }
    if (!scrolls || !is(openEnd, ";")) continue;
    // the statements up to its CLOSE at the same level
    std::vector<std::string> frames;  // kinds opened since, innermost last
    std::set<std::string> labels;
    bool crossed = false, whole = true;
    size_t close = std::string::npos;
    for (size_t j = openEnd + 1; j < t.size() && whole && close == std::string::npos; ++j) {
      const std::string w = word(j), before = word(j - 1);
      if (marks.count(j) != 0) crossed = true;
      if (is(j, "<<") || (is(j, "<") && is(j + 1, "<")))
        labels.insert(word(j + (is(j, "<<") ? 1 : 2)));
      if (w == "BEGIN" || w == "CASE" || (w == "LOOP" && before != "END") ||
          (w == "IF" && before != "END" && start(j))) {
        frames.push_back(w);
      } else if (w == "END") {
        if (frames.empty())
          whole = false;  // the statement list ends before its CLOSE
        else
          frames.pop_back();
        const std::string closes = word(j + 1);
        if (closes == "IF" || closes == "LOOP" || closes == "CASE") ++j;
      } else if (frames.empty() && (w == "ELSE" || w == "ELSIF" ||
                                    (w == "WHEN" && before != "EXIT" && before != "CONTINUE") ||
                                    (w == "EXCEPTION" && before != "RAISE"))) {
        whole = false;  // another branch of what holds the OPEN
      } else if ((w == "EXIT" || w == "CONTINUE") && start(j)) {
        const std::string target = word(j + 1);
        if (target.empty() || target == "WHEN")
          whole = std::find(frames.begin(), frames.end(), "LOOP") != frames.end();
        else
          whole = labels.count(target) != 0;
      } else if (start(j) && w == "OPEN" && word(j + 1) == name) {
        whole = false;
      } else if (frames.empty() && start(j) && w == "CLOSE" && word(j + 1) == name &&
                 is(j + 2, ";")) {
        close = j;
      }
    }
    if (!whole || !crossed || close == std::string::npos) continue;
    const std::string n = body.substr(s.At(k + 1), t[k + 1].end - t[k + 1].begin);
    const std::string label = "qoci_held_" + LowerAscii(n);
    const std::string none = "qoci_none_" + LowerAscii(n);
    const std::string args = body.substr(s.End(k + 1), s.At(openEnd) - s.End(k + 1));
    const std::string statements = body.substr(s.End(openEnd), s.At(close) - s.End(openEnd));
    const std::string held = "<<" + label + ">> BEGIN FOR qoci_row_" + LowerAscii(n) + " IN " + n +
                             args + " LOOP MOVE ABSOLUTE 0 FROM " + n + ";" + statements +
                             " EXIT; END LOOP; IF NOT FOUND THEN " + n + " := '" + none +
                             "'; IF EXISTS (SELECT FROM pg_catalog.pg_cursors WHERE name = '" +
                             none + "') THEN CLOSE " + n + "; END IF; EXECUTE 'DECLARE " + none +
                             " SCROLL CURSOR WITH HOLD FOR SELECT WHERE false';" + statements +
                             " CLOSE " + n + "; END IF; END " + label + ";";
    body.replace(s.At(k), s.End(close + 2) - s.At(k), held);
    return true;
  }
  return false;
}

// The body with declarations added to its outermost block's (one made where it has none);
// the body as it was where its tokens cannot be read.
std::string DeclaredInOutermost(const std::string& body, const std::string& declarations) {
  MarkScan s;
  size_t bad = 0;
  s.from = body.rfind("#variable_conflict", 0) == 0 ? body.find(' ', 20) : 0;
  if (s.from == std::string::npos || !TokenizeSql(body.substr(s.from), s.t, bad)) return body;
  std::string out = body;
  for (const SqlToken& k : s.t) {
    if (k.kind != SqlToken::Word) continue;
    const std::string w = UpperAscii(out.substr(s.from + k.begin, k.end - k.begin));
    if (w == "DECLARE") return out.insert(s.from + k.end, declarations);
    if (w == "BEGIN") return out.insert(s.from + k.begin, "DECLARE" + declarations + " ");
  }
  return body;
}

// Each cursor that may stay open across a COMMIT or ROLLBACK mark where no loop can hold it
// (its OPEN and CLOSE in different statement lists, never closed, a cursor variable, in a
// section split at its marks): each OPEN makes a table of the session of its rows as of then
// and a cursor WITH HOLD over that table under the cursor's portal name, which the server keeps
// past a COMMIT; FETCH, CLOSE and the attributes stay as they were. Left alone: cursors that
// lock rows, one a held loop serves, one opened otherwise, a name declared twice.
bool HoldCursorsInTables(std::string& body) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  std::vector<size_t> marks;
  for (const std::vector<size_t>& around : s.marksIn) marks.push_back(around.back());
  std::set<std::string> across;
  if (CursorsClosedAtMarks(body, s.from, t, marks, &across) || across.empty()) return false;
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  auto between = [&](size_t first, size_t next) {
    return body.substr(s.At(first), s.At(next) - s.At(first));
  };
  auto start = [&](size_t k) { return StartsStatement(body, s, k); };
  std::vector<std::tuple<size_t, size_t, std::string>> edits;  // offset, length, text
  std::string declarations = " qoci_hold_ends integer := 0;", keepRows, makeRowsAgain, cleanUp;
  for (const std::string& name : across) {
    const std::string n = LowerAscii(name);
    if (body.find("qoci_held_" + n) != std::string::npos) continue;  // a held loop's too
    CursorQuery q;
    const bool explicitCursor = FindCursorQuery(body, s, name, q);
    size_t variable = std::string::npos;  // a cursor variable's type
    for (size_t j = 0; j + 2 < t.size() && !explicitCursor; ++j)
      if (word(j) == name && word(j + 1) == "REFCURSOR" && is(j + 2, ";")) variable = j + 1;
    if ((!explicitCursor && variable == std::string::npos) || CursorsNamed(body, s, name) != 1)
      continue;
    // the portal: a declared cursor's own name, a variable's given in its declaration
    const std::string portal = explicitCursor ? n : "qoci_hold_" + n;
    const std::string table = "pg_temp.qoci_hold_" + n;
    const std::string closeOld = "IF EXISTS (SELECT FROM pg_catalog.pg_cursors WHERE name = '" +
                                 portal + "') THEN EXECUTE 'CLOSE \"" + portal +
                                 "\"'; END IF; DROP TABLE IF EXISTS " + table + ";";
    std::vector<std::tuple<size_t, size_t, std::string>> own;
    bool whole = true;
    for (size_t k = 0; k + 2 < t.size() && whole; ++k) {
      if (word(k) != "OPEN" || word(k + 1) != name || !start(k)) continue;
      const size_t stop = StatementStop(body, s, k);
      std::string rows;
      bool locks = false;  // a cursor variable for rows it locks: left as it was
      for (size_t j = k + 2; stop != std::string::npos && j + 1 < stop; ++j)
        locks = locks || (word(j) == "FOR" && word(j + 1) == "UPDATE");
      if (stop == std::string::npos) {
        whole = false;
      } else if (!explicitCursor && word(k + 2) == "NO" && word(k + 3) == "SCROLL" &&
                 word(k + 4) == "FOR") {
        // rows it locks: opened as they are, its fetching ended at the next mark (fetch out of
        // sequence); no rows of it to keep across a ROLLBACK
        own.emplace_back(s.At(k), 0, closeOld + " ");
        own.emplace_back(s.End(stop), 0, " qoci_hold_at_" + n + " := NULL;");
        continue;
      } else if (explicitCursor) {
        const bool args = is(k + 2, "(");
        if ((args ? AfterParentheses(body, s, k + 2) : k + 2) == stop)
          rows = CursorRowsTable(body, s, q, args ? k + 2 : std::string::npos,
                                 args ? stop - 1 : std::string::npos, table, true);
        // an open cursor opened again: CURSOR_ALREADY_OPEN, as its OPEN gives it
        if (!rows.empty())
          rows = "IF qoci_open_" + n +
                 " THEN RAISE EXCEPTION USING ERRCODE = 'O6511', MESSAGE = 'PL/SQL: cursor "
                 "already open'; END IF; " +
                 closeOld + " " + rows;
      } else if (word(k + 2) == "SCROLL" && word(k + 3) == "FOR" && word(k + 4) == "EXECUTE") {
        // A text's columns are known only as it runs: where two share a name the table is
        // made with names by place (as many as it takes), then filled.
        size_t using_ = k + 5;
        for (int depth = 0; using_ < stop && !(depth == 0 && word(using_) == "USING"); ++using_)
          depth += is(using_, "(") ? 1 : is(using_, ")") ? -1 : 0;
        const std::string binds = using_ < stop ? " " + between(using_, stop) : "";
        rows = closeOld + " qoci_hold_text := " + between(k + 5, using_) +
               "; BEGIN EXECUTE 'CREATE TEMPORARY TABLE " + table + " AS ' || qoci_hold_text" +
               binds +
               "; EXCEPTION WHEN duplicate_column THEN qoci_hold_names := 'qoci_column_1'; "
               "qoci_hold_place := 1; LOOP BEGIN EXECUTE 'CREATE TEMPORARY TABLE " +
               table +
               " AS SELECT * FROM (' || qoci_hold_text || ') qoci_rows (' || qoci_hold_names || "
               "') WITH NO DATA'" +
               binds +
               "; EXIT; EXCEPTION WHEN duplicate_column THEN qoci_hold_place := qoci_hold_place "
               "+ 1; qoci_hold_names := qoci_hold_names || ', qoci_column_' || qoci_hold_place; "
               "END; END LOOP; EXECUTE 'INSERT INTO " +
               table + " SELECT * FROM (' || qoci_hold_text || ') qoci_rows'" + binds + "; END;";
        if (declarations.find(" qoci_hold_text ") == std::string::npos)
          declarations += " qoci_hold_text text; qoci_hold_names text; qoci_hold_place integer;";
      } else if (word(k + 2) == "SCROLL" && word(k + 3) == "FOR") {
        const std::string columns = SelectedColumnNames(body, s, k + 4, stop, true);
        const std::string make = columns != "-" ? "CREATE TEMPORARY TABLE " + table + columns +
                                                      " AS " + between(k + 4, stop) + ";"
                                                : StarRowsTable(body, s, k + 4, stop, table);
        whole = !locks && !make.empty();
        rows = closeOld + " " + make;
      } else {
        whole = false;
      }
      if (!whole || rows.empty()) {
        whole = false;
        break;
      }
      own.emplace_back(s.At(k), s.End(stop) - s.At(k),
                       rows + " EXECUTE 'DECLARE \"" + portal +
                           "\" SCROLL CURSOR WITH HOLD FOR TABLE " + table +
                           "'; qoci_hold_at_" + n + " := qoci_hold_ends;");
    }
    if (!whole || own.empty()) continue;
    if (variable != std::string::npos) own.emplace_back(s.End(variable), 0, " := '" + portal + "'");
    edits.insert(edits.end(), own.begin(), own.end());
    const std::string definition = "qoci_hold_def_" + n, rows = "qoci_hold_rows_" + n;
    declarations += " qoci_hold_at_" + n + " integer; " + definition + " text; " + rows +
                    " text[];";
    // A ROLLBACK of the transaction that opened it drops its table and cursor: its columns
    // and the rows it has yet to give are kept in variables, which the ROLLBACK leaves, and
    // made its table and cursor again after it.
    keepRows += " " + definition + " := NULL; IF qoci_hold_at_" + n +
                " = qoci_hold_ends AND EXISTS (SELECT FROM pg_catalog.pg_cursors WHERE name = '" +
                portal +
                "') THEN SELECT pg_catalog.string_agg(pg_catalog.quote_ident(attname) || ' ' || "
                "pg_catalog.format_type(atttypid, atttypmod), ', ' ORDER BY attnum) INTO " +
                definition +
                " FROM pg_catalog.pg_attribute WHERE attrelid = pg_catalog.to_regclass('" +
                table + "') AND attnum > 0 AND NOT attisdropped; " + rows +
                " := '{}'; FOR qoci_hold_row IN EXECUTE 'FETCH ALL FROM \"" + portal +
                "\"' LOOP " + rows + " := " + rows + " || qoci_hold_row::text; END LOOP; END IF;";
    // (the ROLLBACK may bring back a table of an earlier OPEN that the last one dropped)
    makeRowsAgain += " IF " + definition + " IS NOT NULL THEN DROP TABLE IF EXISTS " + table +
                     "; EXECUTE 'CREATE TEMPORARY TABLE " + table + " (' || " + definition +
                     " || ')'; EXECUTE 'INSERT INTO " + table +
                     " SELECT (x::" + table +
                     ").* FROM pg_catalog.unnest($1) WITH ORDINALITY AS u (x, k) ORDER BY k' "
                     "USING " +
                     rows + "; EXECUTE 'DECLARE \"" + portal +
                     "\" SCROLL CURSOR WITH HOLD FOR TABLE " + table + "'; qoci_hold_at_" + n +
                     " := qoci_hold_ends; " + definition + " := NULL; " + rows + " := NULL; END IF;";
    cleanUp += " " + closeOld;
  }
  if (edits.empty()) return false;
  // each mark counted; the rows of cursors a ROLLBACK would drop kept across it
  for (const size_t at : marks) {
    if (at < 2 || word(at - 2) != "RAISE" || !is(at + 1, ";")) return false;
    const bool rollback =
        body.compare(s.At(at) + 1, std::strlen(kRollbackMark), kRollbackMark) == 0;
    if (rollback && !keepRows.empty()) {
      edits.emplace_back(s.At(at - 2), 0, keepRows + " ");
      if (declarations.find(" qoci_hold_row ") == std::string::npos)
        declarations += " qoci_hold_row record;";
    }
    edits.emplace_back(s.End(at + 1), 0,
                       " qoci_hold_ends := qoci_hold_ends + 1;" + (rollback ? makeRowsAgain : ""));
  }
  // closed and dropped where the outermost block's statements end
  const MarkScan::Frame* outermost = nullptr;
  for (const MarkScan::Frame& f : s.frames)
    if (f.block() && f.end != std::string::npos && (outermost == nullptr || f.end > outermost->end))
      outermost = &f;
  if (outermost == nullptr) return false;
  if (!cleanUp.empty())
    edits.emplace_back(
        s.At(outermost->handlers != std::string::npos ? outermost->handlers : outermost->end), 0,
        cleanUp + " ");
  ApplyEdits(body, edits);
  body = DeclaredInOutermost(body, declarations);
  return true;
}

}  // namespace

namespace {
bool CursorsNamedApart(std::string& body);

// Declared cursors that lock their rows (the translator counts the transaction ends around
// them in qoci_ends_<name>) may be open across a COMMIT or ROLLBACK: Oracle fetches from them
// no more (the check before each FETCH gives ORA-01002) but closes them as ever, where the
// server drops them at the end. Each CLOSE of one passes over a cursor so dropped.
bool LockingCursorsClosedAfterEnds(std::string& body) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  std::set<std::string> locking;
  std::string declarations;  // each one's flag, which names it as such to CursorsClosedAtMarks
  for (size_t j = 0; j + 1 < t.size(); ++j) {
    if (word(j).rfind("QOCI_ENDS_", 0) != 0 || word(j + 1) != "TEXT") continue;
    const std::string name = word(j).substr(10);
    for (size_t k = 0; k + 1 < t.size(); ++k)
      if (word(k) == name && word(k + 1) == "CURSOR" &&
          (k == 0 || is(k - 1, ";") || word(k - 1) == "DECLARE") && locking.insert(name).second)
        declarations += " qoci_ended_" + LowerAscii(name) + " boolean;";
  }
  if (locking.empty()) return false;
  std::vector<std::tuple<size_t, size_t, std::string>> edits;
  for (size_t k = 0; k + 2 < t.size(); ++k) {
    if (word(k) != "CLOSE" || locking.count(word(k + 1)) == 0 || !is(k + 2, ";") ||
        !StartsStatement(body, s, k))
      continue;
    const std::string n = LowerAscii(body.substr(s.At(k + 1), t[k + 1].end - t[k + 1].begin));
    const std::string ended = "qoci_ended_" + n;
    edits.emplace_back(s.At(k), s.End(k + 2) - s.At(k),
                       ended + " := qoci_open_" + n +
                           " AND NOT EXISTS (SELECT FROM pg_catalog.pg_cursors WHERE name = '" +
                           n + "'); IF NOT " + ended + " THEN " +
                           body.substr(s.At(k), s.End(k + 2) - s.At(k)) + " END IF;");
  }
  ApplyEdits(body, edits);
  body = DeclaredInOutermost(body, declarations);
  return true;
}
}  // namespace

std::string CursorsHeldAcrossMarks(const std::string& body) {
  std::string out = body;
  for (int step = 0; step < 16 && HoldOneCursor(out); ++step) {
  }
  // (a held loop repeats its statements for a query without rows, declarations too)
  CursorsNamedApart(out);
  LockingCursorsClosedAfterEnds(out);
  HoldCursorsInTables(out);
  return out;
}

namespace {

// A loop over a query that locks its rows, holding a COMMIT or ROLLBACK: Oracle locks the rows
// as the loop opens, and its first fetch after such an end is out of sequence. The rows, locked,
// made a table of the session as the loop starts; the passes read that table, and a pass that
// would start after one of the loop's marks raises ORA-01002 instead. The server is then left
// no locking cursor to hold across the end, which it cannot. One loop a call; its flag's
// declaration goes to declarations.
bool LockedLoopEndsAtMarks(std::string& body, int& count, std::string& declarations) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  auto text = [&](size_t a, size_t b) { return body.substr(s.At(a), s.End(b) - s.At(a)); };
  for (size_t h = 0; h + 3 < t.size(); ++h) {
    if (word(h) != "FOR" || !StartsStatement(body, s, h) || t[h + 1].kind != SqlToken::Word ||
        word(h + 2) != "IN")
      continue;
    const MarkScan::Frame* loop = nullptr;  // the first loop after the head is its own
    for (const MarkScan::Frame& f : s.frames)
      if (f.kind == 'l' && f.begin > h && (loop == nullptr || f.begin < loop->begin)) loop = &f;
    size_t q = h + 3, qEnd = loop == nullptr ? 0 : loop->begin - 1;
    if (loop == nullptr || loop->end == std::string::npos || qEnd < q) continue;
    std::string record;  // the row of a loop over a declared cursor, which declares it itself
    CursorQuery cursor;  // such a cursor's parameters and query
    const bool args = t[q].kind == SqlToken::Word && is(q + 1, "(") &&
                      AfterParentheses(body, s, q + 1) == loop->begin;
    if (t[q].kind == SqlToken::Word && (qEnd == q || args)) {
      // FOR r IN c [(arguments)] over "c CURSOR [(parameters)] FOR query;", c named nowhere
      // else
      const std::string name = word(q);
      size_t declared = std::string::npos;
      int uses = 0;
      for (size_t j = 0; j + 2 < t.size(); ++j) {
        if (word(j) != name) continue;
        ++uses;
        if (word(j + 1) != "CURSOR" || j == 0 || (!is(j - 1, ";") && word(j - 1) != "DECLARE"))
          continue;
        size_t k = j + 2;
        if (is(k, "(") && args) {
          cursor.params = k;
          k = AfterParentheses(body, s, k);
          if (k == std::string::npos) break;
          cursor.paramsClose = k - 1;
        }
        if (word(k) == "FOR") declared = k + 1;
      }
      if (uses != 2 || declared == std::string::npos || (args && cursor.params == std::string::npos))
        continue;
      q = declared;
      qEnd = StatementStop(body, s, q);
      if (qEnd == std::string::npos || qEnd == q) continue;
      cursor.query = q;
      cursor.stop = qEnd;
      --qEnd;
      const std::string row = word(h + 1);
      bool has = false;
      for (size_t j = 0; j + 1 < t.size() && !has; ++j)
        has = word(j) == row && word(j + 1) == "RECORD";
      if (!has) record = " " + text(h + 1, h + 1) + " RECORD;";
    } else if (is(q, "(") && AfterParentheses(body, s, q) == loop->begin) {
      ++q;
      --qEnd;
    }
    if (word(q) != "SELECT" && word(q) != "WITH") continue;
    bool locks = false;
    for (size_t k = q; k < qEnd; ++k)
      locks = locks || (word(k) == "FOR" && word(k + 1) == "UPDATE");
    std::vector<size_t> ends;  // its COMMIT and ROLLBACK marks' ";"
    for (const std::vector<size_t>& around : s.marksIn) {
      const size_t at = around.back();
      if (at > loop->begin && at < loop->end && at >= 2 && word(at - 2) == "RAISE" &&
          is(at + 1, ";") &&
          body.compare(s.At(at) + 1, std::strlen(kAutonomousMark), kAutonomousMark) != 0)
        ends.push_back(at + 1);
    }
    size_t after = loop->end + 2;  // END LOOP [label] ;
    if (after < t.size() && t[after].kind == SqlToken::Word) ++after;
    if (!locks || ends.empty() || word(loop->end + 1) != "LOOP" || !is(after, ";")) continue;
    const std::string columns = SelectedColumnNames(body, s, q, qEnd + 1);
    if (columns == "-") continue;  // two columns of one name: Oracle refuses the loop's record
    size_t first = h;              // the loop's label, if any
    if (h >= 3 && is(h - 1, ">>") && is(h - 3, "<<")) first = h - 3;
    if (h >= 5 && is(h - 1, ">") && is(h - 2, ">") && is(h - 4, "<") && is(h - 5, "<"))
      first = h - 5;
    const std::string n = std::to_string(count + 1);
    const std::string table = "pg_temp.qoci_locked_" + n, flag = "qoci_locked_" + n;
    // a cursor's arguments given to its parameters around its query
    const std::string make =
        args ? CursorRowsTable(body, s, cursor, h + 4, loop->begin - 1, table)
             : "CREATE TEMPORARY TABLE " + table + columns + " AS " + text(q, qEnd) + ";";
    if (make.empty()) continue;
    ++count;
    std::vector<std::tuple<size_t, size_t, std::string>> edits;
    edits.emplace_back(s.At(first), 0,
                       "DROP TABLE IF EXISTS " + table + "; " + make + " " + flag + " := false; ");
    edits.emplace_back(s.At(h + 3), s.End(loop->begin - 1) - s.At(h + 3), "SELECT * FROM " + table);
    edits.emplace_back(s.End(loop->begin), 0,
                       " IF " + flag +
                           " THEN RAISE EXCEPTION USING ERRCODE = 'O1002', MESSAGE = 'fetch out "
                           "of sequence'; END IF;");
    for (const size_t end : ends) edits.emplace_back(s.End(end), 0, " " + flag + " := true;");
    edits.emplace_back(s.End(after), 0, " DROP TABLE IF EXISTS " + table + ";");
    ApplyEdits(body, edits);
    declarations += " " + flag + " boolean := false;" + record;
    return true;
  }
  return false;
}

// Cursors of one name declared by more than one block: each declaration after the first, with
// the statements that name it in its block, given a name of its own (innermost first), so that
// cursors are told apart by name where the body is split, held or resumed. Only where the name
// stands as a cursor (declared, or after OPEN, CLOSE, FETCH, MOVE, FROM, IN or OF), and the
// translator's own variables of the cursor (its count, found, open, ends, locks and text).
bool CursorsNamedApart(std::string& body) {
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  const std::vector<SqlToken>& t = s.t;
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  // each cursor declaration: (its DECLARE, its block's END, the name's token), in order
  std::vector<std::tuple<size_t, size_t, size_t>> declared;
  for (const MarkScan::Frame& f : s.frames) {
    if (!f.block() || !f.declares || f.end == std::string::npos) continue;
    size_t declare = f.begin;
    while (declare > 0 && word(declare) != "DECLARE") --declare;
    if (word(declare) != "DECLARE") continue;
    for (const auto& [first, semicolon] : s.Declarations(body, declare + 1, f.begin)) {
      size_t k = first + 1;
      if (word(k) == "NO") ++k;
      if (word(k) == "SCROLL") ++k;
      if (t[first].kind == SqlToken::Word && (word(k) == "CURSOR" || word(k) == "REFCURSOR"))
        declared.emplace_back(declare, f.end, first);
    }
  }
  std::sort(declared.begin(), declared.end(),
            [](const auto& a, const auto& b) { return std::get<2>(a) < std::get<2>(b); });
  static const char* const kOwn[] = {"COUNT", "FOUND", "OPEN", "ENDS", "LOCKS", "TEXT"};
  std::vector<std::tuple<size_t, size_t, std::string>> edits;
  std::set<size_t> renamed;
  std::map<std::string, int> seen;
  for (const auto& [declare, end, at] : declared) ++seen[word(at)];
  int next = 0;
  for (auto d = declared.rbegin(); d != declared.rend(); ++d) {
    const auto [declare, end, at] = *d;
    const std::string name = word(at);
    if (seen[name] < 2) continue;
    bool first = true;  // the first declaration of the name keeps it
    for (const auto& e : declared)
      if (word(std::get<2>(e)) == name && std::get<2>(e) < at) first = false;
    if (first) continue;
    const std::string own = LowerAscii(body.substr(s.At(at), t[at].end - t[at].begin)) + "_qoci" +
                            std::to_string(++next);
    for (size_t k = declare; k <= end; ++k) {
      if (renamed.count(k) != 0 || t[k].kind != SqlToken::Word) continue;
      const std::string w = word(k), before = k > 0 ? word(k - 1) : std::string();
      std::string to;
      if (w == name &&
          (k == at || before == "OPEN" || before == "CLOSE" || before == "FETCH" ||
           before == "MOVE" || before == "FROM" || before == "IN" || before == "OF") &&
          !(k > 0 && is(k - 1, ".")))
        to = own;
      for (const char* h : kOwn)
        if (w == std::string("QOCI_") + h + "_" + name) to = "qoci_" + LowerAscii(h) + "_" + own;
      if (to.empty()) continue;
      renamed.insert(k);
      edits.emplace_back(s.At(k), t[k].end - t[k].begin, to);
    }
  }
  if (edits.empty()) return false;
  ApplyEdits(body, edits);
  return true;
}

// An IF or a CASE among a guarded section's statements whose branch holds a mark among other
// statements of its own: the branch taken is worked out once into a variable, and the IF
// becomes three, each over that variable: the branch's statements before the mark, the mark
// alone (which the section's split brings out), and the rest of the IF or CASE (that branch's
// statements after the mark, the others whole). An IF holding only the mark (one split before:
// an ELSIF's, which stands as an IF inside the ELSE, or an inner IF's) counts as the mark, its
// condition joined to the branch's, so that the mark is brought out through every IF and CASE
// around it. One IF or CASE a call; the variable's declaration goes to declarations.
bool SplitGuardedIf(std::string& body, int& count, std::string& declarations) {
  constexpr size_t npos = std::string::npos;
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  auto text = [&](size_t a, size_t b) { return body.substr(s.At(a), s.End(b) - s.At(a)); };
  std::map<size_t, size_t> frameAt;  // a frame's first token: the frame
  for (size_t f = 0; f < s.frames.size(); ++f) frameAt[s.frames[f].begin] = f;
  // the token after what starts at k: a frame whole (with END IF, LOOP or CASE) or one token
  auto over = [&](size_t k) {
    const auto f = frameAt.find(k);
    if (f == frameAt.end() || s.frames[f->second].end == npos) return k + 1;
    const MarkScan::Frame& g = s.frames[f->second];
    const std::string closes = word(g.end + 1);
    return g.end + (!g.block() && (closes == "IF" || closes == "LOOP" || closes == "CASE") ? 2 : 1);
  };
  for (const std::vector<size_t>& around : s.marksIn) {
    int guards = 0;
    const size_t g = GuardingFrame(s, around, guards);
    const size_t at = around.back();
    if (g == npos || around.size() < 2 || at < 3 || word(at - 2) != "RAISE" || !is(at + 1, ";"))
      continue;
    const size_t gi = std::find(around.begin(), around.end(), g) - around.begin();
    // the mark's statement, tokens [first, last], and the condition of an IF holding only it
    size_t first = at - 2, last = at + 1, place = around.size() - 2;
    std::string also;
    if (const MarkScan::Frame& inner = s.frames[around[place]];
        inner.kind == 'i' && place > gi + 1 && is(at - 3, "THEN") && inner.end == at + 2 &&
        word(at + 3) == "IF" && is(at + 4, ";") && inner.begin + 1 < at - 3) {
      bool alone = true;
      for (size_t k = inner.begin + 1; k < at - 3; ++k) alone = alone && !is(k, "THEN") && !is(k, ";");
      if (alone) {
        also = text(inner.begin + 1, at - 4);
        first = inner.begin;
        last = at + 4;
        --place;
      }
    }
    if (place <= gi) continue;
    const size_t fi = around[place];
    const MarkScan::Frame& f = s.frames[fi];
    const bool isCase = f.kind == 'c';
    if ((f.kind != 'i' && !isCase) || f.end == npos || word(f.end + 1) != (isCase ? "CASE" : "IF"))
      continue;
    // its branches: condition (none for ELSE; a simple CASE's value) and statements [from, to)
    struct Branch {
      size_t cond = npos, then = 0, from = 0, to = 0;
    };
    std::vector<Branch> branches;
    size_t selector = npos, selectorEnd = npos;  // a simple CASE's
    size_t k = f.begin;
    if (isCase) {
      k = f.begin + 1;
      while (k < f.end && word(k) != "WHEN") k = over(k);
      if (k > f.begin + 1) {
        selector = f.begin + 1;
        selectorEnd = k - 1;
      }
    }
    // a branch starts at IF, ELSIF, ELSE or a CASE's WHEN; inside a branch, at a statement's
    // start (an EXIT's WHEN is none)
    auto branchStart = [&](size_t j) {
      return isCase ? (word(j) == "WHEN" || word(j) == "ELSE") && is(j - 1, ";")
                    : word(j) == "ELSIF" || word(j) == "ELSE";
    };
    bool read = true;
    while (read && k < f.end) {
      Branch b;
      if (word(k) == "IF" || word(k) == "ELSIF" || (isCase && word(k) == "WHEN")) {
        b.cond = k + 1;
        b.then = b.cond;
        while (b.then < f.end && word(b.then) != "THEN") b.then = over(b.then);
        if (b.then >= f.end || b.then == b.cond) read = false;
        b.from = b.then + 1;
      } else if (word(k) == "ELSE") {
        b.from = k + 1;
      } else {
        read = false;
        break;
      }
      size_t j = b.from;
      while (j < f.end && !branchStart(j)) j = over(j);
      b.to = j;
      branches.push_back(b);
      k = j;
    }
    if (!read || branches.empty() || branches.back().to != f.end) continue;
    size_t marked = 0;
    while (marked < branches.size() &&
           !(branches[marked].from <= first && last < branches[marked].to))
      ++marked;
    if (marked == branches.size()) continue;
    const Branch& m = branches[marked];
    if (first != m.from && !is(first - 1, ";")) continue;
    if (!isCase && also.empty() && branches.size() == 1 && first == m.from && last + 1 == m.to)
      continue;  // the mark alone: the section's split takes it
    const std::string v = "qoci_if_" + std::to_string(++count);
    auto number = [&](size_t b) {
      return branches[b].cond == npos ? std::string("0") : std::to_string(b + 1);
    };
    std::string choice = v + " := CASE";
    if (selector != npos) choice += " " + text(selector, selectorEnd);
    for (size_t b = 0; b < branches.size(); ++b)
      if (branches[b].cond != npos)
        choice += " WHEN " + text(branches[b].cond, branches[b].then - 1) + " THEN " +
                  std::to_string(b + 1);
    choice += " ELSE 0 END; ";
    const std::string mine = v + " = " + number(marked);
    std::string split = choice;
    if (first > m.from) split += "IF " + mine + " THEN " + text(m.from, first - 1) + " END IF; ";
    split += "IF " + mine + (also.empty() ? "" : " AND (" + also + ")") + " THEN " +
             text(at - 2, at + 1) + " END IF; ";
    // the rest: a CASE stays one (none taken and no ELSE: CASE_NOT_FOUND, as before)
    split += isCase ? "CASE " + v : std::string("IF");
    for (size_t b = 0; b < branches.size(); ++b) {
      const size_t from = b == marked ? last + 1 : branches[b].from;
      const std::string statements =
          from < branches[b].to ? text(from, branches[b].to - 1) : std::string("NULL;");
      if (branches[b].cond == npos)
        split += " ELSE " + statements;
      else if (isCase)
        split += " WHEN " + std::to_string(b + 1) + " THEN " + statements;
      else
        split += std::string(b == 0 ? " " : " ELSIF ") + v + " = " + std::to_string(b + 1) +
                 " THEN " + statements;
    }
    split += isCase ? " END CASE" : " END IF";
    body.replace(s.At(f.begin), s.End(f.end + 1) - s.At(f.begin), split);
    declarations += " " + v + " integer;";
    return true;
  }
  return false;
}

}  // namespace

std::string GuardedMarksMoved(const std::string& body) {
  std::string out = body;
  const bool apart = CursorsNamedApart(out);
  int flags = 0;
  std::string moved;  // declarations moved to the outermost block
  int locked = 0, ifs = 0;
  while (locked < 16 && LockedLoopEndsAtMarks(out, locked, moved)) {
  }
  // each split brings a mark out of one guarded section; a mark the server cannot reach
  // outside them stays where it is
  for (int step = 0;
       step < 64 && (SplitGuardedSection(out, flags) || SplitGuardedLoop(out, flags, moved) ||
                     HoistGuardedDeclarations(out, moved) || SplitGuardedIf(out, ifs, moved));
       ++step) {
  }
  if (flags == 0 && locked == 0 && ifs == 0) return apart ? out : body;
  // the flags, declared in the outermost block
  std::string declarations = moved;
  for (int f = 1; f <= flags; ++f)
    declarations += " qoci_went_" + std::to_string(f) + " text := '';";
  const std::string declared = DeclaredInOutermost(out, declarations);
  return declared == out ? body : declared;
}

std::string TransactionBlockBody(const std::string& body) {
  MarkScan s;
  if (!ScanMarks(body, s)) return {};
  std::vector<size_t> marks;
  for (const std::vector<size_t>& around : s.marksIn) marks.push_back(around.back());
  if (!CursorsClosedAtMarks(body, s.from, s.t, marks)) return {};  // a commit would close it
  for (const std::vector<size_t>& around : s.marksIn) {
    // inside the statements a block's handlers guard: the server's subtransaction is open
    int guards = 0;
    if (GuardingFrame(s, around, guards) != std::string::npos) return {};
  }
  const std::string commit = std::string("RAISE NOTICE '") + kCommitMark + "'";
  const std::string rollback = std::string("RAISE NOTICE '") + kRollbackMark + "'";
  std::string out = body;
  for (const auto& [mark, statement] :
       {std::pair{commit, std::string("COMMIT")}, std::pair{rollback, std::string("ROLLBACK")}})
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at))
      out.replace(at, mark.size(), statement);
  return out;
}

namespace {

// Whether a record the body declares (upper-cased name) is the one a simple CASE's selector is
// worked out into: its every read follows the statement that sets it, so none need carry it.
bool SelectorRecord(const std::string& upper) { return upper.rfind("QOCI_CASE_", 0) == 0; }

// Parted where the first mark is a statement of the outermost block: the rest is what follows it.
bool PartAtOutermostEnd(const std::string& body, size_t params, BlockParts& parts) {
  MarkScan s;
  if (!ScanMarks(body, s) || s.marksIn.empty() || s.marksIn[0].size() != 2) return false;
  const std::vector<SqlToken>& t = s.t;
  auto at_ = [&](size_t k) { return s.At(k); };
  auto end_ = [&](size_t k) { return s.End(k); };
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  // the first mark a statement of the outermost block, which has no handlers
  const MarkScan::Frame& block = s.frames[s.marksIn[0][0]];
  const size_t at = s.marksIn[0][1];
  if (!block.block() || block.handlers != std::string::npos || block.end == std::string::npos ||
      at < 2 || word(at - 2) != "RAISE" || word(at - 1) != "NOTICE" || !is(at + 1, ";"))
    return false;
  parts.mark = body.compare(at_(at) + 1, std::strlen(kCommitMark), kCommitMark) == 0
                   ? TransactionMark::Commit
                   : TransactionMark::Rollback;
  // Its variables, carried as text: each a plain one whose value reads back from its text, or
  // a cursor, closed at the mark; a record only where the rest does not read what it held.
  std::vector<std::string> carried;
  std::vector<std::pair<size_t, size_t>> firstValues;  // to drop from the rest's declarations
  size_t declare = 0;
  while (declare < block.begin && word(declare) != "DECLARE") ++declare;
  for (const auto& [from, k] : s.Declarations(body, declare + 1, block.begin)) {
    const std::string name = body.substr(at_(from), t[from].end - t[from].begin);
    bool cursor = false, record = word(from + 1) == "RECORD" && from + 2 == k;
    size_t value = from + 1;
    for (; value < k && !is(value, ":=") && word(value) != "DEFAULT"; ++value) {
      const std::string w = word(value);
      if (w == "CONSTANT" || w == "ALIAS" || w == "NOT") return false;
      cursor = cursor || w == "CURSOR" || w == "REFCURSOR";
    }
    if (t[from].kind != SqlToken::Word) return false;
    if (record && SelectorRecord(word(from))) {
      // a CASE's selector, set again before each read
    } else if (record) {
      // read after the mark only as a loop's row, which sets it first
      const std::string upper = word(from);
      for (size_t j = at + 2; j < block.end; ++j)
        if (word(j) == upper) {
          if (word(j - 1) != "FOR" || word(j + 1) != "IN") return false;
          break;
        }
    } else if (!cursor) {
      carried.push_back(name);
    }
    // a cursor, not carried, keeps its first value (a held cursor variable's portal name)
    if (value < k && !cursor) firstValues.emplace_back(at_(value), at_(k));
  }
  for (size_t k = 1; k <= params; ++k) carried.push_back("qoci_b" + std::to_string(k));
  std::string keep = "PERFORM pg_catalog.set_config('qoci.carried', ARRAY[";
  std::string take;
  for (size_t k = 0; k < carried.size(); ++k) {
    keep += (k ? ", " : "") + carried[k] + "::text";
    take += " " + carried[k] + " := (pg_catalog.current_setting('qoci.carried')::text[])[" +
            std::to_string(k + 1) + "];";
  }
  keep += "]::text[]::text, false);";
  take += " PERFORM pg_catalog.set_config('qoci.carried', '', false);";
  // the first run: up to the mark, which it tells by the values it leaves; the rest: its
  // declarations without their first values, which the values carried replace
  parts.first = body.substr(0, end_(block.begin)) +
                " PERFORM pg_catalog.set_config('qoci.carried', '', false);" +
                body.substr(end_(block.begin), at_(at - 2) - end_(block.begin)) + keep + " " +
                body.substr(at_(block.end));
  parts.rest = body.substr(0, end_(block.begin)) + take + body.substr(end_(at + 1));
  for (auto f = firstValues.rbegin(); f != firstValues.rend(); ++f)
    parts.rest.erase(f->first, f->second - f->first);
  return true;
}

// Parted at whichever COMMIT or ROLLBACK it reaches first, where those stand inside IFs, CASEs,
// loops (plain, WHILE, counting FOR, over a query or a declared cursor), inner blocks and
// handlers. The first run leaves, at the mark it reaches, that mark's
// number and the values it holds (the block's variables and params, the variables of the inner
// blocks around the mark, each FOR's counter and end bound, each query loop's rows from the
// mark's pass on, the error a handler took), then returns. The rest takes them and goes
// straight to that mark: the statements before it on its way are skipped, no condition, bound,
// selector or query is evaluated again and no inner declaration's first value either (a handler
// is entered by its error raised again); from the mark on it runs as the block would.
// stepping: the rest too leaves its values and returns at each mark it reaches after the one
// it resumed at, so that every mark is the client's to carry out.
bool PartAtNestedEnd(const std::string& body, size_t params, BlockParts& parts,
                     bool stepping = false) {
  constexpr size_t npos = std::string::npos;
  MarkScan s;
  if (!ScanMarks(body, s) || s.marksIn.empty()) return false;
  const std::vector<SqlToken>& t = s.t;
  auto word = [&](size_t k) { return s.Word(body, k); };
  auto is = [&](size_t k, const char* what) { return s.Is(body, k, what); };
  auto text = [&](size_t a, size_t b) { return body.substr(s.At(a), s.End(b) - s.At(a)); };
  // every mark stands as a statement the scan found, none inside a text
  size_t written = 0;
  for (const char* mark : {kCommitMark, kRollbackMark, kAutonomousMark}) {
    const std::string notice = std::string("RAISE NOTICE '") + mark + "'";
    for (size_t at = body.find(notice); at != npos; at = body.find(notice, at + 1)) ++written;
  }
  if (written != s.marksIn.size()) return false;
  const size_t top = s.marksIn[0][0];
  const MarkScan::Frame& outer = s.frames[top];
  if (!outer.block() || outer.end == npos) return false;
  std::map<size_t, size_t> frameAt;  // a frame's first token: the frame
  for (size_t f = 0; f < s.frames.size(); ++f) frameAt[s.frames[f].begin] = f;
  std::set<size_t> onPath;  // the frames around some mark
  // A block whose handler holds a mark: the rest raises the error the handler took again as
  // the block starts. Its guarded statements hold none.
  std::set<size_t> handling;
  for (const std::vector<size_t>& around : s.marksIn) {
    const size_t at = around.back();
    if (around[0] != top || at < 2 || word(at - 2) != "RAISE" || word(at - 1) != "NOTICE" ||
        !is(at + 1, ";"))
      return false;
    for (size_t j = 0; j + 1 < around.size(); ++j) {
      const MarkScan::Frame& f = s.frames[around[j]];
      if (f.end == npos || (f.block() && f.handlers != npos && at < f.handlers)) return false;
      if (f.block() && f.handlers != npos) handling.insert(around[j]);
      onPath.insert(around[j]);
    }
  }
  for (const size_t b : handling)
    for (const std::vector<size_t>& around : s.marksIn)
      if (around.back() > s.frames[b].begin && around.back() < s.frames[b].handlers) return false;
  // A simple CASE's first WHEN, after its selector; a searched CASE's is the word after CASE.
  auto firstWhen = [&](const MarkScan::Frame& f) {
    size_t k = f.begin + 1;
    while (k < f.end && word(k) != "WHEN") {
      const auto g = frameAt.find(k);
      k = g != frameAt.end() && s.frames[g->second].end != npos ? s.frames[g->second].end + 1
                                                                : k + 1;
    }
    return k;
  };
  for (const size_t f : onPath)
    if (s.frames[f].kind == 'c' && firstWhen(s.frames[f]) >= s.frames[f].end) return false;
  auto marksWithin = [&](size_t a, size_t b) {
    std::string ids;
    for (size_t m = 0; m < s.marksIn.size(); ++m)
      if (s.marksIn[m].back() >= a && s.marksIn[m].back() <= b)
        ids += (ids.empty() ? "" : ", ") + std::to_string(m + 1);
    return ids;
  };
  // The statements of a list from token k up to the word that ends it (END, ELSIF, ELSE,
  // EXCEPTION, WHEN), where k is left: (first token, its ';').
  auto statements = [&](size_t& k, std::vector<std::pair<size_t, size_t>>& out) {
    out.clear();
    while (k < t.size()) {
      const std::string w = word(k);
      if (w == "END" || w == "ELSIF" || w == "ELSE" || w == "EXCEPTION" || w == "WHEN")
        return true;
      const size_t first = k;
      while (k < t.size() && !is(k, ";")) {
        if (const auto f = frameAt.find(k); f != frameAt.end()) {
          const MarkScan::Frame& g = s.frames[f->second];
          if (g.end == npos) return false;
          k = g.end + 1;
          if (!g.block() && (word(k) == "IF" || word(k) == "LOOP" || word(k) == "CASE")) ++k;
        } else if (word(k) == "DECLARE") {
          while (k < t.size() && word(k) != "BEGIN") ++k;
        } else {
          ++k;
        }
      }
      if (k >= t.size()) return false;
      out.emplace_back(first, k++);
    }
    return false;
  };
  // the THEN of a condition that starts after token k
  auto thenOf = [&](size_t k) {
    for (++k; k < t.size() && word(k) != "THEN";) {
      const auto f = frameAt.find(k);
      k = f != frameAt.end() && s.frames[f->second].end != npos ? s.frames[f->second].end + 1
                                                                 : k + 1;
    }
    return k;
  };
  // An IF's or a searched CASE's branches: its condition's tokens (none for ELSE) and its
  // statements' first token and the word ending them.
  struct Branch {
    size_t cond = npos, then = npos, from = 0, to = 0;
  };
  auto branches = [&](const MarkScan::Frame& f, std::vector<Branch>& out) {
    std::vector<std::pair<size_t, size_t>> list;
    for (size_t k = f.kind == 'c' ? firstWhen(f) : f.begin;;) {
      Branch b;
      if (word(k) == "IF" || word(k) == "ELSIF" || word(k) == "WHEN") {
        b.cond = k + 1;
        b.then = thenOf(k);
        if (b.then >= t.size() || b.then == b.cond) return false;
        b.from = b.then + 1;
      } else {
        b.from = k + 1;
      }
      size_t end = b.from;
      if (!statements(end, list)) return false;
      b.to = end;
      out.push_back(b);
      if (word(end) == "END") return end == f.end;
      if (word(end) != "ELSIF" && word(end) != "ELSE" && word(end) != "WHEN") return false;
      k = end;
    }
  };
  struct Edit {
    size_t from, to;
    std::string text;
  };
  std::vector<Edit> first, rest;
  auto both = [&](size_t from, size_t to, const std::string& a, const std::string& b) {
    first.push_back({from, to, a});
    rest.push_back({from, to, b});
  };
  // What the first run carries: slot 1 is the mark's number, slot k+2 items[k], in scope for
  // a mark among tokens from..to.
  struct Item {
    std::string save;
    size_t from, to;
  };
  std::vector<Item> items;
  std::vector<std::string> names;  // the variables carried by name, upper-cased
  int fixedCount = 0;              // inner CONSTANT and NOT NULL variables
  auto slot = [&] { return "qoci_carried[" + std::to_string(items.size() + 2) + "]"; };
  // The FOR of a loop frame that is a FOR loop (its target follows it), npos for another.
  auto loopHead = [&](const MarkScan::Frame& g) {
    for (size_t h = g.begin; h-- > 0 && !is(h, ";");)
      if (word(h) == "FOR" && word(h + 2) == "IN") {
        for (const MarkScan::Frame& l : s.frames)
          if (l.kind == 'l' && l.begin > h) return &l == &g ? h : npos;
        return npos;
      }
    return npos;
  };
  // Whether a record's name (upper-cased) stands nowhere but as a FOR loop's target, inside a
  // loop over it, and at its declaration (token declared).
  auto readInLoopsOver = [&](const std::string& upper, size_t declared) {
    for (size_t j = 0; j < t.size(); ++j) {
      if (j == declared || word(j) != upper || (word(j - 1) == "FOR" && word(j + 1) == "IN"))
        continue;
      bool inside = false;
      for (const MarkScan::Frame& g : s.frames)
        inside = inside || (g.kind == 'l' && g.begin < j && j < g.end && loopHead(g) != npos &&
                            word(loopHead(g) + 1) == upper);
      if (!inside) return false;
    }
    return true;
  };
  // A block's declarations among tokens from..begin: each plain variable carried; the
  // outermost block's take their values from it, an inner one's theirs only when the rest
  // resumes in it (restore).
  auto declarations = [&](size_t from, size_t begin, size_t scopeTo, bool inner,
                          std::string& restore) {
    for (const auto& [name, k] : s.Declarations(body, from, begin)) {
      if (t[name].kind != SqlToken::Word) return false;
      bool cursor = false, record = word(name + 1) == "RECORD" && name + 2 == k, fixed = false;
      size_t value = name + 1;
      for (; value < k && !is(value, ":=") && word(value) != "DEFAULT"; ++value) {
        const std::string w = word(value);
        if (w == "ALIAS") return false;
        fixed = fixed || w == "CONSTANT" || w == "NOT";
        cursor = cursor || w == "CURSOR" || w == "REFCURSOR";
      }
      if (cursor) continue;  // closed at every mark
      const std::string upper = word(name);
      if (record) {
        // a query loop's row, which each loop sets first; a CASE's selector, set before each
        // read
        if (!SelectorRecord(upper) && !readInLoopsOver(upper, name)) return false;
        continue;
      }
      if (std::find(names.begin(), names.end(), upper) != names.end()) return false;
      names.push_back(upper);
      const std::string taken = slot();
      items.push_back({text(name, name) + "::text", inner ? begin : 0, scopeTo});
      if (!inner) {
        rest.push_back({s.At(value), s.At(k), " := " + taken});
      } else if (fixed) {
        // a CONSTANT or NOT NULL one keeps its declaration: its first value and the value
        // carried each go to a variable of its type declared before it, and it takes one
        size_t type = name + 1, typeEnd = value - 1;
        if (word(type) == "CONSTANT") ++type;
        if (typeEnd > type && word(typeEnd) == "NULL" && word(typeEnd - 1) == "NOT") typeEnd -= 2;
        if (value >= k || type > typeEnd) return false;
        for (size_t j = type; j <= typeEnd; ++j)
          if (word(j) == "CONSTANT" || word(j) == "NOT") return false;
        const std::string n = std::to_string(++fixedCount);
        const std::string declared = text(type, typeEnd);
        const std::string firstValue = "qoci_fixed_first_" + n, kept = "qoci_fixed_kept_" + n;
        rest.push_back({s.At(name), s.At(name),
                        firstValue + " " + declared +
                            " := CASE WHEN qoci_at <> 0 THEN NULL ELSE (" + text(value + 1, k - 1) +
                            ") END; " + kept + " " + declared + " := " + taken + "; "});
        rest.push_back(
            {s.At(value), s.At(k),
             " := CASE WHEN qoci_at <> 0 THEN " + kept + " ELSE " + firstValue + " END"});
      } else {
        if (value < k)
          rest.push_back({s.At(value), s.At(k),
                          " := CASE WHEN qoci_at <> 0 THEN NULL ELSE (" + text(value + 1, k - 1) +
                              ") END"});
        restore += " " + text(name, name) + " := " + taken + ";";
      }
    }
    return true;
  };
  std::string firstDeclared, restDeclared;  // the helpers' declarations in the outermost block
  int loops = 0, passes = 0;
  std::set<std::string> loopRecords;  // declared for cursor loops made query loops
  // A statement holding marks, of the frame f's list: entered in the rest only where it holds
  // the mark resumed at; the frame g it holds opens as that needs.
  auto enter = [&](size_t f, size_t from, size_t last) {
    const std::string ids = marksWithin(from, last);
    size_t g = npos;
    for (const std::vector<size_t>& around : s.marksIn) {
      if (around.back() < from || around.back() > last) continue;
      const auto j = std::find(around.begin(), around.end() - 1, f);
      if (j == around.end() - 1 || j + 2 >= around.end()) return false;
      if (g != npos && g != *(j + 1)) return false;
      g = *(j + 1);
    }
    const MarkScan::Frame& G = s.frames[g];
    if (G.begin < from || G.end > last) return false;
    rest.push_back({s.At(from), s.At(from), "IF qoci_at = 0 OR qoci_at IN (" + ids + ") THEN "});
    rest.push_back({s.End(last), s.End(last), " END IF;"});
    if (G.kind == 'b') {
      if (!G.declares) return true;
      size_t declare = from;
      while (declare < G.begin && word(declare) != "DECLARE") ++declare;
      std::string restore;
      if (declare == G.begin || !declarations(declare + 1, G.begin, G.end, true, restore))
        return false;
      if (!restore.empty())
        rest.push_back({s.End(G.begin), s.End(G.begin), " IF qoci_at <> 0 THEN" + restore +
                                                            " END IF;"});
      return true;
    }
    if (G.kind == 'i' || G.kind == 'c') {
      std::vector<Branch> list;
      if (!branches(G, list)) return false;
      // A simple CASE becomes a searched one whose branches compare the selector's value,
      // worked out first into a record of its type (its type even where resuming skips it).
      const size_t when = G.kind == 'c' ? firstWhen(G) : npos;
      const bool simple = G.kind == 'c' && when != G.begin + 1;
      const std::string selector = "qoci_selector_" + std::to_string(g);
      if (simple) {
        rest.push_back({s.At(from), s.At(from),
                        "SELECT (CASE WHEN qoci_at <> 0 THEN NULL ELSE (" +
                            text(G.begin + 1, when - 1) + ") END) AS v INTO " + selector + "; "});
        rest.push_back({s.End(G.begin), s.At(when), " "});
        restDeclared += " " + selector + " record;";
      }
      for (const Branch& b : list) {
        if (b.cond == npos) continue;
        const std::string within = marksWithin(b.from, b.to);
        const std::string condition = text(b.cond, b.then - 1);
        rest.push_back(
            {s.At(b.cond), s.End(b.then - 1),
             "(CASE WHEN qoci_at <> 0 THEN " +
                 (within.empty() ? std::string("false") : "qoci_at IN (" + within + ")") +
                 " ELSE (" + (simple ? selector + ".v IN (" + condition + ")" : condition) +
                 ") END)"});
      }
      return true;
    }
    // a loop: plain, WHILE or a counting FOR, after its label
    size_t h = from;
    if (is(h, "<") && is(h + 1, "<") && is(h + 3, ">") && is(h + 4, ">")) h += 5;
    if (h == G.begin) return true;
    if (word(h) == "WHILE" && h + 1 < G.begin) {
      rest.push_back({s.At(h + 1), s.End(G.begin - 1),
                      "(CASE WHEN qoci_at <> 0 THEN true ELSE (" + text(h + 1, G.begin - 1) +
                          ") END)"});
      return true;
    }
    if (word(h) != "FOR" || word(h + 1).empty() || word(h + 2) != "IN") return false;
    // The query a loop reads (tokens q..qEnd): its own, or a declared cursor's, whose
    // parameters are then declared around it with the loop's arguments as their values.
    size_t q = h + 3, qEnd = G.begin - 1, cursor = npos;
    std::string parameters;
    if (t[q].kind == SqlToken::Word && (q + 1 == G.begin || is(q + 1, "("))) {
      const std::string name = word(q);
      int uses = 0;
      for (size_t j = 0; j < t.size(); ++j) {
        if (word(j) != name) continue;
        ++uses;
        size_t c = j + 1;
        if (word(c) == "NO") ++c;
        if (word(c) == "SCROLL") ++c;
        if (word(c) == "CURSOR" && j > 0 && (is(j - 1, ";") || word(j - 1) == "DECLARE"))
          cursor = cursor == npos ? c : npos - 1;
      }
      if (cursor == npos - 1 || (cursor != npos && uses != 2)) return false;
    }
    if (cursor != npos) {
      // the parameters and the arguments, each split at its commas
      auto split = [&](size_t open, size_t& close, std::vector<std::pair<size_t, size_t>>& out) {
        int depth = 0;
        for (size_t k = open, item = open + 1; k < t.size(); ++k) {
          depth += is(k, "(") ? 1 : is(k, ")") ? -1 : 0;
          if ((depth == 1 && is(k, ",")) || (depth == 0 && is(k, ")"))) {
            if (item == k) return false;
            out.emplace_back(item, k - 1);
            item = k + 1;
          }
          if (depth == 0) {
            close = k;
            return true;
          }
        }
        return false;
      };
      std::vector<std::pair<size_t, size_t>> params, args;
      size_t k = cursor + 1, close = npos;
      if (is(k, "(")) {
        if (!split(k, close, params)) return false;
        k = close + 1;
      }
      if (word(k) != "FOR" && word(k) != "IS") return false;
      q = k + 1;
      for (qEnd = q; qEnd < t.size() && !is(qEnd, ";");) {
        const auto g = frameAt.find(qEnd);
        qEnd = g != frameAt.end() && s.frames[g->second].end != npos ? s.frames[g->second].end + 1
                                                                     : qEnd + 1;
      }
      if (qEnd >= t.size() || qEnd == q) return false;
      --qEnd;
      if (is(h + 4, "(") && (!split(h + 4, close, args) || close + 1 != G.begin)) return false;
      if (args.size() != params.size()) return false;
      // each parameter's argument: by place, or by name after those given by place
      auto named = [&](const std::pair<size_t, size_t>& a) {
        return a.first + 1 < a.second && (is(a.first + 1, ":=") || is(a.first + 1, "=>"));
      };
      for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].first == params[i].second) return false;
        size_t a = npos;
        for (size_t j = 0; j < args.size() && a == npos; ++j)
          if (named(args[j]) ? word(args[j].first) == word(params[i].first) : j == i) a = j;
        if (a == npos) return false;
        const size_t from = named(args[a]) ? args[a].first + 2 : args[a].first;
        for (size_t j = from; j <= args[a].second; ++j)
          if (is(j, ":=") || is(j, "=>")) return false;
        parameters +=
            text(params[i].first, params[i].second) + " := (" + text(from, args[a].second) + "); ";
      }
      // the loop's record, which a cursor's loop declares itself and a query's does not
      const std::string record = word(h + 1);
      if (!readInLoopsOver(record, npos)) return false;
      if (loopRecords.insert(record).second) {
        firstDeclared += " " + text(h + 1, h + 1) + " RECORD;";
        restDeclared += " " + text(h + 1, h + 1) + " RECORD;";
      }
    }
    if (cursor != npos || word(q) == "SELECT" || word(q) == "WITH" ||
        (is(q, "(") && (word(q + 1) == "SELECT" || word(q + 1) == "WITH"))) {
      // A query loop: its rows as of its start made a table of the session that the passes
      // read. A mark carries the rows from its own pass on and their columns' types, and the
      // rest makes that table again from them, where a COMMIT kept it and a ROLLBACK did not.
      if (h != from && word(from + 2).rfind("QOCI_HELD_", 0) == 0) return false;
      const std::string columns = SelectedColumnNames(body, s, q, qEnd + 1);
      if (columns == "-") return false;
      for (size_t k = q; k < qEnd; ++k)
        if (word(k) == "FOR" && word(k + 1) == "UPDATE") return false;  // Oracle: ORA-01002
      const std::string n = std::to_string(++passes);
      const std::string table = "pg_temp.qoci_pass_" + n, pass = "qoci_p" + n;
      const std::string create =
          "CREATE TEMPORARY TABLE " + table + columns + " AS " + text(q, qEnd) + ";";
      const std::string made =
          "DROP TABLE IF EXISTS " + table + "; " +
          (parameters.empty() ? create : "DECLARE " + parameters + "BEGIN " + create + " END;") +
          " ";
      const std::string types = slot();
      items.push_back(
          {"(SELECT pg_catalog.string_agg(pg_catalog.quote_ident(qoci_column.attname) || ' ' || "
           "pg_catalog.format_type(qoci_column.atttypid, qoci_column.atttypmod), ', ' ORDER BY "
           "qoci_column.attnum) FROM pg_catalog.pg_attribute qoci_column WHERE "
           "qoci_column.attrelid = pg_catalog.to_regclass('" +
               table + "') AND qoci_column.attnum > 0 AND NOT qoci_column.attisdropped)",
           G.begin, G.end});
      const std::string rows = slot();
      items.push_back(
          {"ARRAY(SELECT qoci_pass FROM " + table + " qoci_pass OFFSET " + pass + " - 1)::text",
           G.begin, G.end});
      first.push_back({s.At(from), s.At(from), pass + " := 0; " + made});
      rest.push_back({s.At(from), s.At(from),
                      pass + " := 0; IF qoci_at = 0 THEN " + made + "ELSE DROP TABLE IF EXISTS " +
                          table + "; EXECUTE 'CREATE TEMPORARY TABLE " + table + " (' || " + types +
                          " || ')'; EXECUTE 'INSERT INTO " + table +
                          " SELECT * FROM pg_catalog.unnest($1::" + table + "[])' USING " + rows +
                          "; END IF; "});
      both(s.At(h + 3), s.End(G.begin - 1), "SELECT * FROM " + table, "SELECT * FROM " + table);
      both(s.End(G.begin), s.End(G.begin), " " + pass + " := " + pass + " + 1;",
           " " + pass + " := " + pass + " + 1;");
      both(s.End(last), s.End(last), " DROP TABLE IF EXISTS " + table + ";",
           " DROP TABLE IF EXISTS " + table + ";");
      firstDeclared += " " + pass + " integer;";
      restDeclared += " " + pass + " integer;";
      return true;
    }
    size_t lower = h + 3, dots = npos;
    if (word(lower) == "REVERSE") ++lower;
    int depth = 0;
    for (size_t k = lower; k < G.begin; ++k) {
      depth += is(k, "(") ? 1 : is(k, ")") ? -1 : 0;
      if (depth == 0 && is(k, "..")) dots = dots == npos ? k : npos - 1;
      if (depth == 0 && word(k) == "BY") return false;
    }
    if (dots >= npos - 1 || dots == lower || dots + 1 == G.begin) return false;
    const std::string upper = word(h + 1);
    if (std::find(names.begin(), names.end(), upper) != names.end()) return false;
    names.push_back(upper);
    const std::string n = std::to_string(++loops);
    const std::string l = "qoci_l" + n, hi = "qoci_h" + n, v = "qoci_v" + n;
    const std::string bounds =
        l + " := (" + text(lower, dots - 1) + "); " + hi + " := (" + text(dots + 1, G.begin - 1) +
        "); ";
    // the bounds evaluated once as the loop starts, kept where the first run can carry them
    first.push_back({s.At(from), s.At(from), bounds});
    rest.push_back({s.At(from), s.At(from),
                    "IF qoci_at = 0 THEN " + bounds + "ELSE " + l + " := " + v + "; END IF; "});
    both(s.At(lower), s.End(G.begin - 1), l + " .. " + hi, l + " .. " + hi);
    firstDeclared += " " + l + " integer; " + hi + " integer;";
    restDeclared += " " + l + " integer; " + v + " integer := " + slot() + ";";
    items.push_back({text(h + 1, h + 1) + "::text", G.begin, G.end});
    restDeclared += " " + hi + " integer := " + slot() + ";";
    items.push_back({hi + "::text", G.begin, G.end});
    return true;
  };
  // the outermost block's declarations and params
  size_t declare = npos;
  if (outer.declares)
    for (size_t k = 0; k < outer.begin && declare == npos; ++k)
      if (word(k) == "DECLARE") declare = k;
  std::string unused;
  if (outer.declares &&
      (declare == npos || !declarations(declare + 1, outer.begin, t.size(), false, unused)))
    return false;
  std::string restoreParams;
  for (size_t k = 1; k <= params; ++k) {
    restoreParams += " qoci_b" + std::to_string(k) + " := " + slot() + ";";
    items.push_back({"qoci_b" + std::to_string(k) + "::text", 0, t.size()});
  }
  both(s.End(outer.begin), s.End(outer.begin),
       " PERFORM pg_catalog.set_config('qoci.carried', '', false);", restoreParams);
  // each list of a frame around a mark: what stands before its last statement holding marks is
  // skipped in the rest unless the mark is passed, those statements are entered only for their
  // own marks, and each mark leaves (first run) or is passed (rest)
  std::vector<std::pair<size_t, size_t>> list;
  // each mark's edits of the first run and of the rest, its number
  std::vector<std::tuple<size_t, size_t, size_t>> saves;
  parts.marks.assign(s.marksIn.size(), TransactionMark::None);
  for (const size_t f : onPath) {
    const MarkScan::Frame& F = s.frames[f];
    std::vector<size_t> starts;
    if (F.kind == 'i' || F.kind == 'c') {
      std::vector<Branch> all;
      if (!branches(F, all)) return false;
      for (const Branch& b : all) starts.push_back(b.from);
    } else {
      starts.push_back(F.begin + 1);
      if (handling.count(f) != 0) {
        // each handler's statements, after its WHEN … THEN; the first run keeps the error
        // as a handler starts (a handler inside it has its own)
        const std::string n = std::to_string(f);
        const std::string taken =
            "qoci_state_" + n + ", qoci_message_" + n + ", qoci_detail_" + n + ", qoci_hint_" + n;
        std::vector<std::pair<size_t, size_t>> skipped;
        for (size_t k = F.handlers + 1; k < F.end;) {
          if (word(k) != "WHEN") return false;
          const size_t then = thenOf(k);
          if (then >= F.end) return false;
          starts.push_back(then + 1);
          first.push_back({s.End(then), s.End(then),
                           " GET STACKED DIAGNOSTICS qoci_state_" + n +
                               " = RETURNED_SQLSTATE, qoci_message_" + n +
                               " = MESSAGE_TEXT, qoci_detail_" + n +
                               " = PG_EXCEPTION_DETAIL, qoci_hint_" + n + " = PG_EXCEPTION_HINT;"});
          k = then + 1;
          if (!statements(k, skipped) || (word(k) != "WHEN" && k != F.end)) return false;
        }
        // the rest takes the error again before the guarded statements, for the handler
        const std::string state = slot();
        items.push_back({"qoci_state_" + n, F.handlers, F.end});
        const std::string message = slot();
        items.push_back({"qoci_message_" + n, F.handlers, F.end});
        const std::string detail = slot();
        items.push_back({"qoci_detail_" + n, F.handlers, F.end});
        const std::string hint = slot();
        items.push_back({"qoci_hint_" + n, F.handlers, F.end});
        firstDeclared += " qoci_state_" + n + " text; qoci_message_" + n + " text; qoci_detail_" +
                         n + " text; qoci_hint_" + n + " text;";
        rest.push_back({s.End(F.begin), s.End(F.begin),
                        " IF qoci_at IN (" + marksWithin(F.handlers, F.end) +
                            ") THEN RAISE EXCEPTION USING ERRCODE = " + state +
                            ", MESSAGE = " + message + ", DETAIL = coalesce(" + detail +
                            ", ''), HINT = coalesce(" + hint + ", ''); END IF;"});
      }
    }
    for (const size_t start : starts) {
      size_t k = start;
      if (!statements(k, list)) return false;
      size_t last = npos;
      for (size_t i = 0; i < list.size(); ++i)
        if (!marksWithin(list[i].first, list[i].second).empty()) last = i;
      size_t run = npos;  // the first of statements holding no mark
      for (size_t i = 0; last != npos && i <= last; ++i) {
        const auto [from, to] = list[i];
        if (marksWithin(from, to).empty()) {
          if (run == npos) run = i;
          continue;
        }
        if (run != npos) {
          rest.push_back({s.At(list[run].first), s.At(list[run].first), "IF qoci_at = 0 THEN "});
          rest.push_back({s.End(list[i - 1].second), s.End(list[i - 1].second), " END IF;"});
          run = npos;
        }
        size_t m = 0;
        while (m < s.marksIn.size() && s.marksIn[m].back() != from + 2) ++m;
        if (m < s.marksIn.size() && to == from + 3) {
          // the mark itself: what the first run leaves there is known once every item is
          const size_t at = s.marksIn[m].back();
          saves.emplace_back(first.size(), rest.size(), m);
          both(s.At(from), s.End(to), std::string(),
               "IF qoci_at = " + std::to_string(m + 1) +
                   " THEN qoci_at := 0; PERFORM pg_catalog.set_config('qoci.carried', '', "
                   "false); ELSE " +
                   text(from, to) + " END IF;");
          parts.marks[m] =
              body.compare(s.At(at) + 1, std::strlen(kCommitMark), kCommitMark) == 0
                  ? TransactionMark::Commit
              : body.compare(s.At(at) + 1, std::strlen(kAutonomousMark), kAutonomousMark) == 0
                  ? TransactionMark::Autonomous
                  : TransactionMark::Rollback;
        } else if (!enter(f, from, to)) {
          return false;
        }
      }
    }
  }
  if (std::count(parts.marks.begin(), parts.marks.end(), TransactionMark::None) > 0) return false;
  for (const auto& [edit, restEdit, m] : saves) {
    const size_t at = s.marksIn[m].back();
    std::string& save = first[edit].text;
    save = "PERFORM pg_catalog.set_config('qoci.carried', ARRAY['" + std::to_string(m + 1) + "'";
    for (const Item& item : items)
      save += ", " + (at >= item.from && at <= item.to ? item.save : std::string("NULL"));
    save += "]::text[]::text, false); RETURN;";
    // (a mark passed on the way to the one resumed at is not reached)
    if (stepping)
      rest[restEdit].text = "IF qoci_at = " + std::to_string(m + 1) +
                            " THEN qoci_at := 0; PERFORM pg_catalog.set_config('qoci.carried', "
                            "'', false); ELSIF qoci_at = 0 THEN " +
                            save + " END IF;";
  }
  // the mark reached and the helpers, declared before the block's own variables
  restDeclared = " qoci_carried text[] := pg_catalog.current_setting('qoci.carried')::text[]; "
                 "qoci_at integer := qoci_carried[1];" +
                 restDeclared;
  if (declare != npos) {
    both(s.End(declare), s.End(declare), firstDeclared, restDeclared);
  } else {
    both(s.At(outer.begin), s.At(outer.begin), "DECLARE" + firstDeclared + " ",
         "DECLARE" + restDeclared + " ");
  }
  auto apply = [&](std::vector<Edit>& edits, std::string& out) {
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.from < b.from; });
    out.clear();
    size_t at = 0;
    for (const Edit& e : edits) {
      if (e.from < at) return false;
      out += body.substr(at, e.from - at) + e.text;
      at = e.to;
    }
    out += body.substr(at);
    return true;
  };
  parts.mark = parts.marks[0];
  return apply(first, parts.first) && apply(rest, parts.rest);
}

}  // namespace

bool SplitAtEveryMark(const std::string& body, size_t params, BlockParts& split) {
  split = BlockParts();
  // the rest opens no cursor again: none may be open where it resumes
  MarkScan s;
  if (!ScanMarks(body, s)) return false;
  std::vector<size_t> marks;
  for (const std::vector<size_t>& around : s.marksIn) marks.push_back(around.back());
  if (!CursorsClosedAtMarks(body, s.from, s.t, marks)) return false;
  return PartAtNestedEnd(body, params, split, true);
}

bool PartAtFirstEnd(const std::string& body, size_t params, BlockParts& parts) {
  parts = BlockParts();
  if (PartAtOutermostEnd(body, params, parts)) return true;
  parts = BlockParts();
  return PartAtNestedEnd(body, params, parts);
}

std::string MarksCountingWrites(const std::string& body) {
  std::string out = body;
  for (const char* mark : {kCommitMark, kRollbackMark}) {
    const std::string notice = std::string("RAISE NOTICE '") + mark + "'";
    const std::string counting =
        std::string("RAISE NOTICE '") + mark + " %', (" + kTransactionWrites + ")";
    for (size_t at = out.find(notice); at != std::string::npos;
         at = out.find(notice, at + counting.size()))
      out.replace(at, notice.size(), counting);
  }
  return out;
}

std::string FirstTransactionEndProbe(const std::string& body) {
  std::string out = body;
  for (const auto& [mark, reached] : {std::pair{kCommitMark, kReachedCommit},
                                      std::pair{kRollbackMark, kReachedRollback}}) {
    const std::string notice = std::string("RAISE NOTICE '") + mark + "'";
    const std::string error = std::string("RAISE EXCEPTION '") + reached + "'";
    for (size_t at = out.find(notice); at != std::string::npos; at = out.find(notice, at))
      out.replace(at, notice.size(), error);
  }
  return out;
}

TransactionMark LeadingTransactionEnd(std::string& body) {
  std::vector<SqlToken> t;
  size_t bad = 0;
  const size_t from = body.rfind("#variable_conflict", 0) == 0 ? body.find(' ', 20) : 0;
  if (from == std::string::npos || !TokenizeSql(body.substr(from), t, bad)) return TransactionMark::None;
  std::vector<size_t> sig;
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k].kind != SqlToken::Space && t[k].kind != SqlToken::Comment) sig.push_back(k);
  auto text = [&](size_t n) {
    if (n >= sig.size()) return std::string();
    const SqlToken& tk = t[sig[n]];
    std::string w = body.substr(from + tk.begin, tk.end - tk.begin);
    if (tk.kind == SqlToken::Word)
      for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  };
  size_t begin = 0;
  while (begin < sig.size() && text(begin) != "BEGIN") ++begin;
  if (text(begin + 1) != "RAISE" || text(begin + 2) != "NOTICE" || text(begin + 4) != ";")
    return TransactionMark::None;
  const std::string mark = text(begin + 3);
  const TransactionMark which = mark == std::string("'") + kCommitMark + "'"     ? TransactionMark::Commit
                                : mark == std::string("'") + kRollbackMark + "'" ? TransactionMark::Rollback
                                                                                 : TransactionMark::None;
  if (which != TransactionMark::None)
    body.erase(from + t[sig[begin + 1]].begin, t[sig[begin + 4]].end - t[sig[begin + 1]].begin);
  return which;
}

std::string CompileErrorText(const PGresult* res, const std::string& sql, const char* tag) {
  const char* message = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
  const char* position = PQresultErrorField(res, PG_DIAG_STATEMENT_POSITION);
  // The server points at a character of the statement; bodies keep the caller's lines.
  size_t line = 0, column = 0;
  if (position != nullptr) {
    size_t byte = 0;
    for (int chars = 1; byte < sql.size() && chars < std::atoi(position); ++chars) {
      ++byte;
      while (byte < sql.size() && (static_cast<unsigned char>(sql[byte]) & 0xC0) == 0x80) ++byte;
    }
    const size_t open = sql.rfind(tag, byte);
    if (open != std::string::npos) {
      line = 1;
      size_t lineStart = open + std::strlen(tag);
      for (size_t i = lineStart; i < byte; ++i)
        if (sql[i] == '\n') {
          ++line;
          lineStart = i + 1;
        }
      column = byte - lineStart + 1;
    }
  }
  // "syntax error at or near "end"": the symbol as Oracle's compiler names it
  std::string said = message != nullptr ? message : "the block does not compile";
  const std::string kNear = "syntax error at or near \"";
  if (said.rfind(kNear, 0) == 0 && said.size() > kNear.size() && said.back() == '"')
    said = "Encountered the symbol \"" +
           UpperAscii(said.substr(kNear.size(), said.size() - kNear.size() - 1)) +
           "\" when expecting one of the following:";
  const char* code = "PLS-00103: ";
  if (said.find("must have a default value, since it's declared NOT NULL") != std::string::npos) {
    code = "PLS-00218: ";
    said = "a variable declared NOT NULL must have an initialization assignment";
  }
  // "variable "c" is declared CONSTANT": an assignment to a constant
  const std::string kVariable = "variable \"", kConstant = "\" is declared CONSTANT";
  if (said.rfind(kVariable, 0) == 0 && said.size() > kVariable.size() + kConstant.size() &&
      said.compare(said.size() - kConstant.size(), kConstant.size(), kConstant) == 0) {
    code = "PLS-00363: ";
    said = "expression '" +
           UpperAscii(said.substr(kVariable.size(),
                                  said.size() - kVariable.size() - kConstant.size())) +
           "' cannot be used as an assignment target";
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ":\n" + code +
         said;
}

}  // namespace qoci
