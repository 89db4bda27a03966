// Pipelined functions: the server's TABLE() reads a function's collection, so a pipelined
// function gathers the rows PIPE ROW gives into one (the collection is the server's array,
// which array_append grows) and returns it where it would end. A package's functions are
// rewritten alike, its declared part (the package header) losing the word.
#include <string>
#include <vector>

#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

// The collection the rows gather in; a name no caller's function declares.
constexpr const char* kPipedRows = "qoci_piped_rows";

bool PipedToken(const SqlToken& tk) {
  return tk.kind != SqlToken::Space && tk.kind != SqlToken::Comment;
}

struct Edit {
  size_t begin, end;
  std::string text;
};

// The unit's significant tokens: words upper-cased, symbols as written, anything else empty.
class PipedUnit {
 public:
  PipedUnit(const std::string& text, const std::vector<SqlToken>& tokens)
      : text_(text), tokens_(tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (!PipedToken(tokens[i])) continue;
      sig_.push_back(i);
      const SqlToken& tk = tokens[i];
      const std::string s = text.substr(tk.begin, tk.end - tk.begin);
      words_.push_back(tk.kind == SqlToken::Word     ? UpperAscii(s)
                       : tk.kind == SqlToken::Symbol ? s
                                                     : std::string());
    }
  }

  const std::string& Word(size_t k) const {
    static const std::string kNone;
    return k < words_.size() ? words_[k] : kNone;
  }
  size_t Size() const { return words_.size(); }
  const SqlToken& Token(size_t k) const { return tokens_[sig_[k]]; }

  // The IS or AS that ends the header of the subprogram whose FUNCTION or PROCEDURE is at k,
  // or the ';' of a declaration without a body; Size() when neither comes.
  size_t HeaderEnd(size_t k) const {
    int level = 0;
    for (++k; k < Size(); ++k) {
      if (Word(k) == "(") ++level;
      if (Word(k) == ")") --level;
      if (level == 0 && (Word(k) == "IS" || Word(k) == "AS" || Word(k) == ";")) return k;
    }
    return Size();
  }

  // The body's BEGIN and END of the subprogram whose declarations start at k (after IS or AS):
  // the subprograms it declares are passed over whole. False when the text ends first.
  bool Body(size_t k, size_t& begin, size_t& end) const {
    for (; k < Size(); ++k) {
      if (Word(k) == "FUNCTION" || Word(k) == "PROCEDURE") {
        const size_t header = HeaderEnd(k);
        if (header >= Size()) return false;
        if (Word(header) == ";") {
          k = header;
          continue;
        }
        size_t b = 0, e = 0;
        if (!Body(header + 1, b, e)) return false;
        k = e;
        continue;
      }
      if (Word(k) != "BEGIN") continue;
      begin = k;
      // BEGIN and CASE … END: END IF and END LOOP close no block
      int blocks = 0;
      for (; k < Size(); ++k) {
        if (Word(k) == "BEGIN" || Word(k) == "CASE") ++blocks;
        if (Word(k) == "END" && Word(k + 1) != "IF" && Word(k + 1) != "LOOP" && --blocks == 0) {
          end = k;
          return true;
        }
      }
      return false;
    }
    return false;
  }

  // The edits that make the function whose PIPELINED is at pipelined (its RETURN at returns)
  // gather its rows, its body from begin to end. False when a PIPE ROW is not closed.
  bool Gather(size_t returns, size_t pipelined, size_t begin, size_t end,
              std::vector<Edit>& edits) const {
    const std::string type =
        text_.substr(Token(returns + 1).begin, Token(pipelined - 1).end - Token(returns + 1).begin);
    const std::string rows(kPipedRows);
    edits.push_back({Token(pipelined).begin, Token(pipelined).end, ""});
    edits.push_back({Token(pipelined + 1).end, Token(pipelined + 1).end,
                     " " + rows + " " + type + " := " + type + "();"});
    // the body's own block is at 1, where its EXCEPTION ends the statements that would fall
    // off its end
    int blocks = 0;
    for (size_t j = begin; j < end; ++j) {
      if (Word(j) == "BEGIN" || Word(j) == "CASE") ++blocks;
      if (Word(j) == "END" && Word(j + 1) != "IF" && Word(j + 1) != "LOOP") --blocks;
      if (Word(j) == "EXCEPTION" && blocks == 1 && Word(j + 1) == "WHEN")
        edits.push_back({Token(j).begin, Token(j).begin, "RETURN " + rows + "; "});
      // PIPE ROW (expression): one row more
      if (Word(j) == "PIPE" && j + 2 < end && Word(j + 1) == "ROW" && Word(j + 2) == "(") {
        size_t close = j + 2;
        for (int depth = 0; close < end; ++close) {
          if (Word(close) == "(") ++depth;
          if (Word(close) == ")" && --depth == 0) break;
        }
        if (close >= end) return false;
        const size_t from = Token(j + 2).end, to = Token(close).begin;
        edits.push_back(
            {Token(j).begin, Token(close).end,
             rows + " := array_append(" + rows + ", (" + text_.substr(from, to - from) + "))"});
        j = close;
      } else if (Word(j) == "RETURN" && Word(j + 1) == ";") {
        // RETURN ends the rows
        edits.push_back({Token(j).end, Token(j).end, " " + rows});
      }
    }
    // as does the body's end
    edits.push_back({Token(end).begin, Token(end).begin, "RETURN " + rows + "; "});
    return true;
  }

  // The PIPELINED of the function header [k, header), and its RETURN, outside the parameters'
  // parentheses; false when the header has none.
  bool Pipelined(size_t k, size_t header, size_t& returns, size_t& pipelined) const {
    returns = pipelined = 0;
    for (int level = 0; k < header; ++k) {
      if (Word(k) == "(") ++level;
      if (Word(k) == ")") --level;
      if (level != 0) continue;
      if (Word(k) == "RETURN") returns = k;
      if (Word(k) == "PIPELINED") pipelined = k;
    }
    return pipelined != 0 && returns != 0 && returns + 1 < pipelined;
  }

  std::string Applied(const std::vector<Edit>& edits) const {
    std::string out;
    size_t copied = 0;
    for (const Edit& e : edits) {
      out += text_.substr(copied, e.begin - copied) + e.text;
      copied = e.end;
    }
    return out + text_.substr(copied);
  }

 private:
  const std::string& text_;
  const std::vector<SqlToken>& tokens_;
  std::vector<size_t> sig_;
  std::vector<std::string> words_;
};

}  // namespace

bool PipelinedAsCollection(const std::string& text, const std::vector<SqlToken>& tokens,
                           std::string& out, SqlRewriteError& error) {
  const PipedUnit u(text, tokens);
  // CREATE [OR REPLACE] [EDITIONABLE | NONEDITIONABLE] FUNCTION | PACKAGE [BODY]
  size_t k = 0;
  if (u.Word(k++) != "CREATE") return false;
  if (u.Word(k) == "OR" && u.Word(k + 1) == "REPLACE") k += 2;
  if (u.Word(k) == "EDITIONABLE" || u.Word(k) == "NONEDITIONABLE") ++k;
  const bool package = u.Word(k) == "PACKAGE";
  if (u.Word(k) != "FUNCTION" && !package) return false;
  // The interface form runs the rows through an object type's methods, which are not had here.
  for (size_t j = k; j + 1 < u.Size(); ++j)
    if (u.Word(j) == "PIPELINED" && u.Word(j + 1) == "USING") {
      error = {3001, "unimplemented feature: PIPELINED USING an implementation type",
               u.Token(j).begin};
      return false;
    }
  std::vector<Edit> edits;
  if (!package) {
    const size_t header = u.HeaderEnd(k);
    size_t returns = 0, pipelined = 0, begin = 0, end = 0;
    if (header >= u.Size() || u.Word(header) == ";" ||
        !u.Pipelined(k, header, returns, pipelined) || pipelined + 1 != header ||
        !u.Body(header + 1, begin, end) || !u.Gather(returns, pipelined, begin, end, edits))
      return false;
    out = u.Applied(edits);
    return true;
  }
  const bool body = u.Word(k + 1) == "BODY";
  size_t j = k + 1;
  while (j < u.Size() && u.Word(j) != "IS" && u.Word(j) != "AS") ++j;
  // the package's functions, one declaration after another, up to its own BEGIN or END
  for (++j; j < u.Size() && u.Word(j) != "BEGIN" && u.Word(j) != "END"; ++j) {
    if (u.Word(j) != "FUNCTION" && u.Word(j) != "PROCEDURE") {
      int level = 0;
      for (; j < u.Size() && !(level == 0 && u.Word(j) == ";"); ++j) {
        if (u.Word(j) == "(") ++level;
        if (u.Word(j) == ")") --level;
      }
      continue;
    }
    const size_t header = u.HeaderEnd(j);
    if (header >= u.Size()) return false;
    size_t returns = 0, pipelined = 0;
    const bool piped = u.Word(j) == "FUNCTION" && u.Pipelined(j, header, returns, pipelined);
    if (u.Word(header) == ";") {
      // a declaration alone (in the package header, or a body's forward one)
      if (piped) edits.push_back({u.Token(pipelined).begin, u.Token(pipelined).end, ""});
      j = header;
      continue;
    }
    size_t begin = 0, end = 0;
    if (!body || !u.Body(header + 1, begin, end)) return false;
    if (piped && (pipelined + 1 != header || !u.Gather(returns, pipelined, begin, end, edits)))
      return false;
    for (j = end; j < u.Size() && u.Word(j) != ";"; ++j) {
    }
  }
  if (edits.empty()) return false;
  out = u.Applied(edits);
  return true;
}

}  // namespace qoci
