// Pipelined functions: the server's TABLE() reads a function's collection, so a pipelined
// function gathers the rows PIPE ROW gives into one (the collection is the server's array,
// which array_append grows) and returns it where it would end.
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

}  // namespace

bool PipelinedAsCollection(const std::string& text, const std::vector<SqlToken>& tokens,
                           std::string& out) {
  std::vector<size_t> sig;
  std::vector<std::string> words;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!PipedToken(tokens[i])) continue;
    sig.push_back(i);
    const SqlToken& tk = tokens[i];
    words.push_back(tk.kind == SqlToken::Word ? UpperAscii(text.substr(tk.begin, tk.end - tk.begin))
                    : tk.kind == SqlToken::Symbol ? text.substr(tk.begin, tk.end - tk.begin)
                                                  : std::string());
  }
  // CREATE [OR REPLACE] [EDITIONABLE | NONEDITIONABLE] FUNCTION
  size_t k = 0;
  if (words.empty() || words[k++] != "CREATE") return false;
  if (k + 1 < words.size() && words[k] == "OR" && words[k + 1] == "REPLACE") k += 2;
  if (k < words.size() && (words[k] == "EDITIONABLE" || words[k] == "NONEDITIONABLE")) ++k;
  if (k >= words.size() || words[k] != "FUNCTION") return false;
  // … RETURN type PIPELINED IS | AS, outside the parameters' parentheses
  size_t returns = 0, pipelined = 0;
  int level = 0;
  for (++k; k < words.size() && pipelined == 0; ++k) {
    if (words[k] == "(") ++level;
    if (words[k] == ")") --level;
    if (level != 0) continue;
    if (words[k] == "RETURN") returns = k;
    if (words[k] == "PIPELINED") pipelined = k;
    if (words[k] == "IS" || words[k] == "AS") return false;
  }
  if (pipelined == 0 || returns == 0 || returns + 1 >= pipelined || pipelined + 1 >= words.size() ||
      (words[pipelined + 1] != "IS" && words[pipelined + 1] != "AS"))
    return false;
  const std::string type = text.substr(tokens[sig[returns + 1]].begin,
                                       tokens[sig[pipelined - 1]].end - tokens[sig[returns + 1]].begin);
  // the body's END: the last one, before the unit's name and ';'
  size_t last = 0;
  for (size_t j = pipelined + 2; j < words.size(); ++j)
    if (words[j] == "END") last = j;
  if (last == 0) return false;
  const std::string rows(kPipedRows);
  struct Edit {
    size_t begin, end;
    std::string text;
  };
  std::vector<Edit> edits;
  edits.push_back({tokens[sig[pipelined]].begin, tokens[sig[pipelined]].end, ""});
  edits.push_back({tokens[sig[pipelined + 1]].end, tokens[sig[pipelined + 1]].end,
                   " " + rows + " " + type + " := " + type + "();"});
  // depth of BEGIN and CASE … END: the body's own block is at 1, where its EXCEPTION ends the
  // statements that would fall off its end
  int blocks = 0;
  for (size_t j = pipelined + 2; j < last; ++j) {
    if (words[j] == "BEGIN" || words[j] == "CASE") ++blocks;
    if (words[j] == "END" && words[j + 1] != "IF" && words[j + 1] != "LOOP") --blocks;
    if (words[j] == "EXCEPTION" && blocks == 1 && words[j + 1] == "WHEN")
      edits.push_back({tokens[sig[j]].begin, tokens[sig[j]].begin, "RETURN " + rows + "; "});
    // PIPE ROW (expression): one row more
    if (words[j] == "PIPE" && j + 2 < last && words[j + 1] == "ROW" && words[j + 2] == "(") {
      size_t close = j + 2;
      for (int depth = 0; close < last; ++close) {
        if (words[close] == "(") ++depth;
        if (words[close] == ")" && --depth == 0) break;
      }
      if (close >= last) return false;
      const size_t from = tokens[sig[j + 2]].end, to = tokens[sig[close]].begin;
      edits.push_back({tokens[sig[j]].begin, tokens[sig[close]].end,
                       rows + " := array_append(" + rows + ", (" +
                           text.substr(from, to - from) + "))"});
      j = close;
    } else if (words[j] == "RETURN" && words[j + 1] == ";") {
      // RETURN ends the rows
      edits.push_back({tokens[sig[j]].end, tokens[sig[j]].end, " " + rows});
    }
  }
  // as does the body's end
  edits.push_back({tokens[sig[last]].begin, tokens[sig[last]].begin, "RETURN " + rows + "; "});
  size_t copied = 0;
  out.clear();
  for (const Edit& e : edits) {
    out += text.substr(copied, e.begin - copied) + e.text;
    copied = e.end;
  }
  out += text.substr(copied);
  return true;
}

}  // namespace qoci
