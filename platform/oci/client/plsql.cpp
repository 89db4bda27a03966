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
// opens again after it. A FETCH of a cursor the block does not open refuses it too.
bool CursorsClosedAtMarks(const std::string& body, size_t from, const std::vector<SqlToken>& t,
                          const std::vector<size_t>& marks) {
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
  auto heldCursor = [&](size_t k) {  // whether the name after k is a held block's cursor
    const std::string name = word(k + 1);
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
      fetched.push_back(word(name));
    }
  }
  for (const std::string& name : fetched)
    if (name.empty() || events.count(name) == 0) return false;
  for (const auto& [mark, markPath] : markPaths) {
    for (const auto& [name, list] : events) {
      const Event* last = nullptr;
      for (const Event& e : list) {
        if (e.at < mark) last = &e;
        // opened again after the mark by a loop around it
        if (e.opens && e.at > mark)
          for (const int id : markPath)
            if (const auto end = loopEnds.find(id); end != loopEnds.end() && e.at < end->second)
              return false;
      }
      if (last == nullptr) continue;
      if (last->opens || last->path.size() > markPath.size() ||
          !std::equal(last->path.begin(), last->path.end(), markPath.begin()))
        return false;
    }
  }
  return true;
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
// tables.
std::string SelectedColumnNames(const std::string& body, const MarkScan& s, size_t first,
                                size_t stop) {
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
      return "";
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
    if (!seen.insert(name).second) return "-";
    names.push_back(name);
    if (!is(k, ",")) break;
    item = k + 1;
  }
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? " (" : ", ") + n;
  return list.empty() ? "" : list + ")";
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
    std::string loopHead = between(start, loop.begin + 1), bounds, dropRows;
    const size_t query = head + 3;
    const bool overQuery = head != loop.begin && is(head, "FOR") && is(head + 2, "IN") &&
                           t[head + 1].kind == SqlToken::Word &&
                           (is(query, "SELECT") || is(query, "WITH") ||
                            (is(query, "(") && (is(query + 1, "SELECT") || is(query + 1, "WITH"))));
    if (overQuery) {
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
    parts += goesOn + loopHead + part(between(loop.begin + 1, loop.end)) + " EXIT WHEN " + flag +
             " <> 'y' OR " + kept + "; " + text(loop.end, loopAfter) + " END IF;" + dropRows;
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
  auto start = [&](size_t k) {
    if (k == 0) return true;
    const std::string before = word(k - 1);
    return is(k - 1, ";") || before == "BEGIN" || before == "THEN" || before == "ELSE" ||
           before == "LOOP" || is(k - 1, ">>") || is(k - 1, ">");
  };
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

}  // namespace

std::string CursorsHeldAcrossMarks(const std::string& body) {
  std::string out = body;
  for (int step = 0; step < 16 && HoldOneCursor(out); ++step) {
  }
  return out;
}

std::string GuardedMarksMoved(const std::string& body) {
  std::string out = body;
  int flags = 0;
  std::string moved;  // declarations moved to the outermost block
  // each split brings a mark out of one guarded section; a mark the server cannot reach
  // outside them stays where it is
  for (int step = 0;
       step < 64 && (SplitGuardedSection(out, flags) || SplitGuardedLoop(out, flags, moved) ||
                     HoistGuardedDeclarations(out, moved));
       ++step) {
  }
  if (flags == 0) return body;
  // the flags, declared in the outermost block
  MarkScan s;
  size_t bad = 0;
  s.from = out.rfind("#variable_conflict", 0) == 0 ? out.find(' ', 20) : 0;
  if (s.from == std::string::npos || !TokenizeSql(out.substr(s.from), s.t, bad)) return body;
  std::erase_if(s.t, [](const SqlToken& x) {
    return x.kind == SqlToken::Space || x.kind == SqlToken::Comment;
  });
  std::string declarations = moved;
  for (int f = 1; f <= flags; ++f)
    declarations += " qoci_went_" + std::to_string(f) + " text := '';";
  for (const SqlToken& k : s.t) {
    if (k.kind != SqlToken::Word) continue;
    const std::string w = UpperAscii(out.substr(s.from + k.begin, k.end - k.begin));
    if (w == "DECLARE") return out.insert(s.from + k.end, declarations);
    if (w == "BEGIN") return out.insert(s.from + k.begin, "DECLARE" + declarations + " ");
  }
  return body;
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
    if (record) {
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
    if (value < k) firstValues.emplace_back(at_(value), at_(k));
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

// Parted at whichever COMMIT or ROLLBACK it reaches first, where those stand inside IFs, loops
// (plain, WHILE, counting FOR), searched CASEs and blocks without handlers. The first run
// leaves, at the mark it reaches, that mark's number and the values it holds (the block's
// variables and params, the variables of the inner blocks around the mark, each FOR's counter
// and end bound), then returns. The rest takes them and goes straight to that mark: the
// statements before it on its way are skipped, no condition or bound is evaluated again and no
// inner declaration's first value either; from the mark on it runs as the block would.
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
  if (!outer.block() || outer.handlers != npos || outer.end == npos) return false;
  std::map<size_t, size_t> frameAt;  // a frame's first token: the frame
  for (size_t f = 0; f < s.frames.size(); ++f) frameAt[s.frames[f].begin] = f;
  std::set<size_t> onPath;  // the frames around some mark
  for (const std::vector<size_t>& around : s.marksIn) {
    const size_t at = around.back();
    if (around[0] != top || at < 2 || word(at - 2) != "RAISE" || word(at - 1) != "NOTICE" ||
        !is(at + 1, ";"))
      return false;
    for (size_t j = 0; j + 1 < around.size(); ++j) {
      const MarkScan::Frame& f = s.frames[around[j]];
      if ((f.kind == 'c' && word(f.begin + 1) != "WHEN") || (f.block() && f.handlers != npos) ||
          f.end == npos)
        return false;
      onPath.insert(around[j]);
    }
  }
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
    for (size_t k = f.kind == 'c' ? f.begin + 1 : f.begin;;) {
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
  auto slot = [&] { return "qoci_carried[" + std::to_string(items.size() + 2) + "]"; };
  // A block's declarations among tokens from..begin: each plain variable carried; the
  // outermost block's take their values from it, an inner one's theirs only when the rest
  // resumes in it (restore).
  auto declarations = [&](size_t from, size_t begin, size_t scopeTo, bool inner,
                          std::string& restore) {
    for (const auto& [name, k] : s.Declarations(body, from, begin)) {
      if (t[name].kind != SqlToken::Word) return false;
      bool cursor = false, record = word(name + 1) == "RECORD" && name + 2 == k;
      size_t value = name + 1;
      for (; value < k && !is(value, ":=") && word(value) != "DEFAULT"; ++value) {
        const std::string w = word(value);
        if (w == "ALIAS" || (inner && (w == "CONSTANT" || w == "NOT"))) return false;
        cursor = cursor || w == "CURSOR" || w == "REFCURSOR";
      }
      if (cursor) continue;  // closed at every mark
      const std::string upper = word(name);
      if (record) {
        // a query loop's row, which each loop sets first
        for (size_t j = 0; j < t.size(); ++j)
          if (j != name && word(j) == upper && (word(j - 1) != "FOR" || word(j + 1) != "IN"))
            return false;
        continue;
      }
      if (std::find(names.begin(), names.end(), upper) != names.end()) return false;
      names.push_back(upper);
      const std::string taken = slot();
      items.push_back({text(name, name) + "::text", inner ? begin : 0, scopeTo});
      if (!inner) {
        rest.push_back({s.At(value), s.At(k), " := " + taken});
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
  int loops = 0;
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
      for (const Branch& b : list) {
        if (b.cond == npos) continue;
        const std::string within = marksWithin(b.from, b.to);
        rest.push_back({s.At(b.cond), s.End(b.then - 1),
                        "(CASE WHEN qoci_at <> 0 THEN " +
                            (within.empty() ? std::string("false")
                                            : "qoci_at IN (" + within + ")") +
                            " ELSE (" + text(b.cond, b.then - 1) + ") END)"});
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
  return "line " + std::to_string(line) + ", column " + std::to_string(column) +
         ":\nPLS-00103: " + said;
}

}  // namespace qoci
