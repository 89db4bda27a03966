#include "engine/script/interpreter.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>

#include "engine/model/ascii_digit.h"
#include "engine/model/scoped_value.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

constexpr char16_t kJumpIfFalse = 1;
constexpr char16_t kJump = 2;
constexpr char16_t kCall = 3;

// Line indexes are stored in two characters, and 0xFFFF is kept free as "past the end".
constexpr int kMaxLines = 0xFFFF;
constexpr int kPastTheEnd = 0xFFFF;
// Statements and parentheses nested deeper than this are refused rather than exhausting the
// stack.
constexpr int kMaxStatementNesting = 256;
// Executed lines between two looks at the event queue and the stop flag, and the most time
// between two looks: a line that works on a long text takes far longer than most.
constexpr int kPollInterval = 4096;
constexpr qint64 kPollMilliseconds = 50;
// A script running this long is told to the host, which may offer a way to stop it.
constexpr qint64 kLongRunMilliseconds = 500;
constexpr int kLineCacheLimit = 8192;
constexpr int kScriptCacheLimit = 1024;

const QString kNeedEndMessage = QStringLiteral("Need \";\" or \"end\" here");
const QString kNeedThenMessage = QStringLiteral("Need \"then\" here");
const QString kNeedUntilMessage = QStringLiteral("Need \";\" or \"until\" here");
const QString kNeedDoMessage = QStringLiteral("Need \"do\" here");
const QString kNeedToMessage = QStringLiteral("Need \"to\" here");
const QString kGotoNumberMessage = QStringLiteral("\"goto\" label must be a number");
const QString kNeedAssignMessage = QStringLiteral("Need \":=\" here");
const QString kNeedParenMessage = QStringLiteral("Need \")\" here");
const QString kNeedBracketMessage = QStringLiteral("Need \"]\" here");
const QString kNeedCommaMessage = QStringLiteral("Need \",\" or \")\" here");
const QString kNeedExpressionMessage = QStringLiteral("Need expression here");
const QString kNeedQuoteMessage = QStringLiteral("Need \"'\" here");
const QString kTooDeepMessage = QStringLiteral("Statements nested too deeply");
const QString kTooLongMessage = QStringLiteral("Script too long");

inline bool IsLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
inline bool IsNameChar(QChar c) {
  return IsLetter(c) || jqIsAsciiDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('_');
}
// A letter or mark of another script that an author may have put into a name.
inline bool IsForeignLetter(QChar c) {
  return c.unicode() > 127 && (c.isLetterOrNumber() || c.isMark());
}

QString ForeignNameMessage(const QString& name) {
  return QStringLiteral(
             "имя «%1» в скрипте недопустимо: имена в скриптах пишутся латинскими "
             "буквами (поле или переменную с русским именем читают в квадратных "
             "скобках: [%1])")
      .arg(name);
}

QString Target(int line) {
  QString t;
  t += QChar(static_cast<char16_t>(line & 0xFF));
  t += QChar(static_cast<char16_t>((line >> 8) & 0xFF));
  return t;
}

int TargetOf(const QString& line) {
  if (line.size() < 3) return kPastTheEnd;
  return (line.at(1).unicode() & 0xFF) | ((line.at(2).unicode() & 0xFF) << 8);
}

// A word operator (OR, AND, MOD, NOT) at the start of a word read by the compiler; a longer
// name that merely begins with it (ORDERS) is not one.
bool StartsWithWordOperator(const QString& word, QLatin1String op) {
  if (!word.startsWith(op)) return false;
  return word.size() == op.size() || !IsNameChar(word.at(op.size()));
}

// The statement compiler. Works on one buffer holding the whole source with a carriage return
// after every line and the comments cut out.
class ScriptCompiler {
 public:
  // joined: the source's lines, each followed by a carriage return.
  ScriptCompiler(const TStrings& source, QString joined) {
    lineLengths_.reserve(source.Count());
    for (int i = 0; i < source.Count(); ++i)
      lineLengths_.push_back(static_cast<int>(source.Get(i).size()));
    joined.replace(QLatin1Char('\t'), QLatin1Char(' '));
    StripComments(joined);
    len_ = static_cast<int>(buf_.size());
  }

  void Compile() {
    if (len_ > 0) Statement();
    ResolveLabels();
  }

  std::vector<QString> lines;
  bool error = false;
  // The name in another script than Latin that stopped the compiler, if that was the error.
  QString foreignName;

  QString ErrorLine() const {
    int line = 0;
    int column = 0;
    SourcePosition(errorPos_, line, column);
    return QStringLiteral("Line %1/%2: %3").arg(line).arg(column).arg(errorMessage_);
  }

 private:
  // Comments in braces and after "//" are cut out; quoted text is left alone. The line end
  // after a "//" comment stays, so the next line does not run into the code before it.
  void StripComments(const QString& raw) {
    const int n = static_cast<int>(raw.size());
    const QChar* text = raw.constData();
    buf_.reserve(n);
    bool inSingle = false;
    bool inDouble = false;
    int kept = 0;  // start of the run of text not yet copied to buf_
    int i = 0;
    while (i < n) {
      const QChar c = text[i];
      if (!inSingle && !inDouble) {
        int end = -1;
        if (c == QLatin1Char('{')) {
          const int close = static_cast<int>(raw.indexOf(QLatin1Char('}'), i));
          end = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('/')) {
          const int cr = static_cast<int>(raw.indexOf(QLatin1Char('\r'), i));
          end = cr < 0 ? n : cr;
        }
        if (end >= 0) {
          buf_.append(text + kept, i - kept);
          comments_.push_back({static_cast<int>(buf_.size()) + 1, end - i});
          i = kept = end;
          continue;
        }
      }
      if (c == QLatin1Char('\'') && !inDouble)
        inSingle = !inSingle;
      else if (c == QLatin1Char('"') && !inSingle)
        inDouble = !inDouble;
      ++i;
    }
    buf_.append(text + kept, n - kept);
  }

  QChar Ch(int p) const { return p >= 1 && p <= len_ ? buf_.at(p - 1) : QChar(0); }
  QString Text(int from, int to) const { return Trim(buf_.mid(from - 1, to - from)); }

  void SkipBlanks() {
    while (pos_ <= len_ && Ch(pos_).unicode() <= 32) ++pos_;
  }

  // The next blank-delimited word, upper case; a single blank at the end of the text.
  // Callers compare the word with keywords or look at its first characters, and go back to
  // tokenStart_ for anything else; reading no further than kMaxWord keeps a long run without
  // blanks (deep brackets) from being read again at every level.
  QString ReadWord() {
    constexpr int kMaxWord = 32;
    SkipBlanks();
    tokenStart_ = pos_;
    while (pos_ <= len_ && pos_ - tokenStart_ < kMaxWord && Ch(pos_).unicode() > 32) ++pos_;
    if (pos_ == tokenStart_) return QStringLiteral(" ");
    return UpperCase(buf_.mid(tokenStart_ - 1, pos_ - tokenStart_));
  }

  void Error(const QString& message) {
    if (error) return;
    error = true;
    errorMessage_ = message;
    errorPos_ = tokenStart_;
  }

  int AddLine(const QString& line) {
    if (static_cast<int>(lines.size()) >= kMaxLines) {
      Error(kTooLongMessage);
      return kMaxLines - 1;
    }
    lines.push_back(line);
    return static_cast<int>(lines.size()) - 1;
  }
  int Count() const { return static_cast<int>(lines.size()); }
  void SetTarget(int line, int target) {
    if (line < Count()) lines[line].replace(1, 2, Target(target));
  }

  // Nesting guard for the recursive routines.
  struct Nest {
    ScriptCompiler& c;
    explicit Nest(ScriptCompiler& compiler) : c(compiler) {
      if (++c.depth_ > kMaxStatementNesting) c.Error(kTooDeepMessage);
    }
    ~Nest() { --c.depth_; }
  };

  void Statement() {
    Nest nest(*this);
    if (error) return;
    const int save = pos_;
    const QString word = ReadWord();
    if (word == QLatin1String("BEGIN")) {
      Compound();
    } else if (word == QLatin1String("IF")) {
      If();
    } else if (word == QLatin1String("REPEAT")) {
      Repeat();
    } else if (word == QLatin1String("WHILE")) {
      While();
    } else if (word == QLatin1String("FOR")) {
      For();
    } else if (word == QLatin1String("GOTO")) {
      Goto();
    } else if (word == QLatin1String("END") || word == QLatin1String("END;") ||
               word == QLatin1String("UNTIL") || word == QLatin1String(" ")) {
      pos_ = save;  // an empty statement, also at the end of the text
    } else {
      pos_ = save;
      SkipBlanks();
      tokenStart_ = pos_;
      if (Label()) return;
      if (IsDesignatorHere()) {
        AssignmentOrProcedure();
      } else {
        const int start = pos_;
        Expression();
        if (!error) AddLine(QChar(kCall) + Text(start, pos_));
      }
    }
  }

  void Compound() {
    for (;;) {
      Statement();
      if (error) return;
      const QString word = ReadWord();
      if (word.startsWith(QLatin1Char(';'))) {
        pos_ = tokenStart_ + 1;
      } else if (word == QLatin1String("END") || word == QLatin1String("END;")) {
        pos_ = tokenStart_ + 3;
        return;
      } else {
        Error(kNeedEndMessage);
        return;
      }
    }
  }

  void If() {
    const int start = pos_;
    Expression();
    if (error) return;
    const int ifLine = AddLine(QChar(kJumpIfFalse) + QStringLiteral("  ") + Text(start, pos_));
    if (ReadWord() != QLatin1String("THEN")) return Error(kNeedThenMessage);
    Statement();
    if (error) return;
    const int save = pos_;
    if (ReadWord() == QLatin1String("ELSE")) {
      const int jump = AddLine(QChar(kJump) + QStringLiteral("  "));
      SetTarget(ifLine, Count());
      Statement();
      if (error) return;
      SetTarget(jump, Count());
    } else {
      SetTarget(ifLine, Count());
      pos_ = save;
    }
  }

  void Repeat() {
    const int top = Count();
    for (;;) {
      Statement();
      if (error) return;
      const QString word = ReadWord();
      if (word == QLatin1String("UNTIL")) {
        const int start = pos_;
        Expression();
        if (!error) AddLine(QChar(kJumpIfFalse) + Target(top) + Text(start, pos_));
        return;
      }
      if (!word.startsWith(QLatin1Char(';'))) return Error(kNeedUntilMessage);
      pos_ = tokenStart_ + 1;
    }
  }

  void While() {
    const int top = Count();
    const int start = pos_;
    Expression();
    if (error) return;
    AddLine(QChar(kJumpIfFalse) + QStringLiteral("  ") + Text(start, pos_));
    if (ReadWord() != QLatin1String("DO")) return Error(kNeedDoMessage);
    Statement();
    if (error) return;
    AddLine(QChar(kJump) + Target(top));
    SetTarget(top, Count());
  }

  void For() {
    SkipBlanks();
    const int start = pos_;
    AssignmentOrProcedure();
    if (error) return;
    // The control variable as written before ":=", a trailing blank included.
    QString variable = buf_.mid(start - 1, pos_ - start);
    const int assign = static_cast<int>(variable.indexOf(QStringLiteral(":=")));
    if (assign >= 0) variable.truncate(assign);
    if (ReadWord() != QLatin1String("TO")) return Error(kNeedToMessage);
    const int limitStart = pos_;
    Expression();
    if (error) return;
    const int test = AddLine(QChar(kJumpIfFalse) + QStringLiteral("  ") + variable +
                             QStringLiteral("<=") + Text(limitStart, pos_));
    if (ReadWord() != QLatin1String("DO")) return Error(kNeedDoMessage);
    Statement();
    if (error) return;
    AddLine(variable + QLatin1Char(' ') + variable + QStringLiteral("+1"));
    AddLine(QChar(kJump) + Target(test));
    SetTarget(test, Count());
  }

  void Goto() {
    SkipBlanks();
    tokenStart_ = pos_;
    const int start = pos_;
    while (jqIsAsciiDigit(Ch(pos_))) ++pos_;
    if (pos_ == start) return Error(kGotoNumberMessage);
    const QString digits = buf_.mid(start - 1, pos_ - start);
    gotos_.push_back({Count(), digits, start});
    AddLine(QChar(kJump) + digits);
  }

  // Digits followed by ":" define a label for the line that follows; the first definition of a
  // label wins.
  bool Label() {
    int p = pos_;
    while (jqIsAsciiDigit(Ch(p))) ++p;
    if (p == pos_ || Ch(p) != QLatin1Char(':') || Ch(p + 1) == QLatin1Char('=')) return false;
    const QString name = buf_.mid(pos_ - 1, p - pos_ + 1);
    const bool known = std::any_of(labels_.begin(), labels_.end(),
                                   [&](const LabelEntry& l) { return l.name == name; });
    if (!known) labels_.push_back({name, Count()});
    pos_ = p + 1;
    Statement();
    return true;
  }

  // A name at start that holds letters of another script is refused naming it whole; the
  // compiler would otherwise stop at its first such letter with no word of the name.
  bool RefuseForeignName(int start) {
    int p = start;
    bool foreign = false;
    for (; IsNameChar(Ch(p)) || IsForeignLetter(Ch(p)); ++p) foreign |= IsForeignLetter(Ch(p));
    if (!foreign) return false;
    if (error) return true;  // only the first error is told
    foreignName = buf_.mid(start - 1, p - start);
    tokenStart_ = start;
    QString message = ForeignNameMessage(foreignName);
    message[0] = message.at(0).toUpper();
    Error(message);
    return true;
  }

  // A name, optionally with one index, that is not a call.
  bool IsDesignatorHere() const {
    if (!IsLetter(Ch(pos_))) return false;
    int p = pos_;
    while (IsNameChar(Ch(p))) ++p;
    return Ch(p) != QLatin1Char('(');
  }

  void AssignmentOrProcedure() {
    SkipBlanks();
    const int start = pos_;
    if (RefuseForeignName(start)) return;
    while (IsNameChar(Ch(pos_))) ++pos_;
    const QString name = buf_.mid(start - 1, pos_ - start);
    int indexStart = 0;
    int indexEnd = 0;
    if (Ch(pos_) == QLatin1Char('[')) {
      ++pos_;
      indexStart = pos_;
      Expression();
      if (error) return;
      indexEnd = pos_;
      if (!ReadWord().startsWith(QLatin1Char(']'))) return Error(kNeedBracketMessage);
      pos_ = tokenStart_ + 1;
    }
    const QString designator = buf_.mid(start - 1, pos_ - start);
    const int save = pos_;
    const QString word = ReadWord();
    if (word == QLatin1String(" ") || word.startsWith(QLatin1Char(';')) ||
        word == QLatin1String("END") || word == QLatin1String("END;") ||
        word == QLatin1String("ELSE") || word == QLatin1String("UNTIL")) {
      AddLine(QChar(kCall) + designator + QStringLiteral("(0)"));
      pos_ = save;
      return;
    }
    if (!word.startsWith(QLatin1String(":="))) return Error(kNeedAssignMessage);
    pos_ = tokenStart_ + 2;
    const int valueStart = pos_;
    Expression();
    if (error) return;
    const QString value = Text(valueStart, pos_);
    if (indexStart > 0) {
      AddLine(QChar(kCall) + QStringLiteral("SETARRAY(") + name + QStringLiteral(", ") +
              Text(indexStart, indexEnd) + QStringLiteral(", ") + value + QLatin1Char(')'));
    } else {
      AddLine(designator + QLatin1Char(' ') + value);
    }
  }

  // Expressions are only checked here; their meaning is the expression parser's.
  void Expression() {
    Nest nest(*this);
    SimpleExpression();
    if (error) return;
    const int save = pos_;
    const QString word = ReadWord();
    if (word.startsWith(QLatin1String(">=")) || word.startsWith(QLatin1String("<=")) ||
        word.startsWith(QLatin1String("<>"))) {
      pos_ = tokenStart_ + 2;
      SimpleExpression();
    } else if (word.startsWith(QLatin1Char('<')) || word.startsWith(QLatin1Char('=')) ||
               word.startsWith(QLatin1Char('>'))) {
      pos_ = tokenStart_ + 1;
      SimpleExpression();
    } else {
      pos_ = save;
    }
  }

  // operand { operator operand }: one priority level; match gives the length of the operator
  // at the start of the word read, 0 when there is none.
  void Chain(void (ScriptCompiler::*operand)(), int (*match)(const QString& word)) {
    (this->*operand)();
    while (!error) {
      const int save = pos_;
      const int length = match(ReadWord());
      if (length == 0) {
        pos_ = save;
        return;
      }
      pos_ = tokenStart_ + length;
      (this->*operand)();
    }
  }

  static int AddingOperator(const QString& word) {
    if (word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-'))) return 1;
    return StartsWithWordOperator(word, QLatin1String("OR")) ? 2 : 0;
  }

  static int MultiplyingOperator(const QString& word) {
    if (word.startsWith(QLatin1Char('*')) || word.startsWith(QLatin1Char('/'))) return 1;
    return StartsWithWordOperator(word, QLatin1String("AND")) ||
                   StartsWithWordOperator(word, QLatin1String("MOD"))
               ? 3
               : 0;
  }

  void SimpleExpression() { Chain(&ScriptCompiler::Term, AddingOperator); }
  void Term() { Chain(&ScriptCompiler::Factor, MultiplyingOperator); }

  void Factor() {
    Nest nest(*this);
    if (error) return;
    const QString word = ReadWord();
    const int start = tokenStart_;
    const QChar c = Ch(start);
    if (word == QLatin1String(" ")) {
      Error(kNeedExpressionMessage);
    } else if (c == QLatin1Char('(')) {
      pos_ = start + 1;
      Expression();
      if (error) return;
      if (!ReadWord().startsWith(QLatin1Char(')'))) return Error(kNeedParenMessage);
      pos_ = tokenStart_ + 1;
    } else if (c == QLatin1Char('[')) {
      SkipBracketGroup(start);
    } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
      pos_ = start + 1;
      Expression();
    } else if (StartsWithWordOperator(word, QLatin1String("NOT"))) {
      pos_ = start + 3;
      Expression();
    } else if (IsLetter(c) || IsForeignLetter(c)) {
      if (RefuseForeignName(start)) return;
      pos_ = start;
      while (IsNameChar(Ch(pos_))) ++pos_;
      if (Ch(pos_) == QLatin1Char('[')) {
        ++pos_;
        Expression();
        if (error) return;
        if (!ReadWord().startsWith(QLatin1Char(']'))) return Error(kNeedBracketMessage);
        pos_ = tokenStart_ + 1;
      } else if (Ch(pos_) == QLatin1Char('(')) {
        ++pos_;
        for (;;) {
          Expression();
          if (error) return;
          const QString next = ReadWord();
          pos_ = tokenStart_ + 1;
          if (next.startsWith(QLatin1Char(')'))) break;
          if (!next.startsWith(QLatin1Char(','))) return Error(kNeedCommaMessage);
        }
      }
    } else if (jqIsAsciiDigit(c)) {
      pos_ = start;
      while (jqIsAsciiDigit(Ch(pos_))) ++pos_;
      if (Ch(pos_) == QLatin1Char('.')) {
        ++pos_;
        while (jqIsAsciiDigit(Ch(pos_))) ++pos_;
      }
    } else if (c == QLatin1Char('\'')) {
      int p = start + 1;
      for (;;) {
        if (p > len_) return Error(kNeedQuoteMessage);
        if (Ch(p) == QLatin1Char('\'')) {
          if (Ch(p + 1) != QLatin1Char('\'')) break;
          ++p;
        }
        ++p;
      }
      pos_ = p + 1;
    } else {
      Error(kNeedExpressionMessage);
    }
  }

  // A bracket group with nested brackets, counted outside single and double quotes.
  void SkipBracketGroup(int start) {
    int depth = 0;
    bool inSingle = false;
    bool inDouble = false;
    for (int p = start; p <= len_; ++p) {
      const QChar c = Ch(p);
      if (c == QLatin1Char('"') && !inSingle) {
        inDouble = !inDouble;
      } else if (c == QLatin1Char('\'') && !inDouble) {
        inSingle = !inSingle;
      } else if (!inSingle && !inDouble) {
        if (c == QLatin1Char('[')) {
          ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
          pos_ = p + 1;
          return;
        }
      }
    }
    Error(kNeedBracketMessage);
  }

  // GOTO lines get their target; a label that is not defined is an error, and its line ends the
  // script rather than jumping anywhere.
  void ResolveLabels() {
    for (const GotoEntry& g : gotos_) {
      if (g.line >= Count()) continue;
      const QString name = g.digits + QLatin1Char(':');
      auto label = std::find_if(labels_.begin(), labels_.end(),
                                [&](const LabelEntry& l) { return l.name == name; });
      if (label != labels_.end()) {
        lines[g.line] = QChar(kJump) + Target(label->line);
      } else {
        lines[g.line] = QChar(kJump) + Target(kPastTheEnd);
        tokenStart_ = g.position;
        Error(QStringLiteral("Label \"%1\" not defined").arg(g.digits));
      }
    }
  }

  // Back from a buffer position to line and column of the source, comments included.
  void SourcePosition(int position, int& line, int& column) const {
    int offset = position;
    for (const CommentEntry& c : comments_)
      if (c.start <= position) offset += c.length;
    int lineStart = 1;
    for (size_t i = 0; i < lineLengths_.size(); ++i) {
      const int lineEnd = lineStart + lineLengths_[i];  // the line end itself counts
      if (offset <= lineEnd) {
        line = static_cast<int>(i) + 1;
        column = offset - lineStart + 1;
        return;
      }
      lineStart = lineEnd + 1;
    }
    line = static_cast<int>(lineLengths_.size()) + 1;
    column = 0;
  }

  struct CommentEntry {
    int start;  // buffer position the comment was cut from
    int length;
  };
  struct LabelEntry {
    QString name;  // digits and colon
    int line;
  };
  struct GotoEntry {
    int line;
    QString digits;
    int position;
  };

  QString buf_;
  int len_ = 0;
  int pos_ = 1;
  int tokenStart_ = 1;
  int depth_ = 0;
  int errorPos_ = 0;
  QString errorMessage_;
  std::vector<int> lineLengths_;
  std::vector<CommentEntry> comments_;
  std::vector<LabelEntry> labels_;
  std::vector<GotoEntry> gotos_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TjqInterpretator

struct TjqInterpretator::Line {
  char16_t op = 0;
  int target = 0;
  bool exit = false;
  QString name;     // assignment target
  QString postfix;  // condition, call or value
};

TjqInterpretator::TjqInterpretator() : parser_(std::make_unique<TjqParser>()) {
  parser_->OnGetValue = [this](const QString& name, Variant& value) { GetValue(name, value); };
  parser_->OnFunction = [this](const QString& name, const Variant& p1, const Variant& p2,
                               const Variant& p3,
                               Variant& value) { DoFunction(name, p1, p2, p3, value); };
}

TjqInterpretator::~TjqInterpretator() = default;

void TjqInterpretator::GetValue(const QString&, Variant&) {}

void TjqInterpretator::SetValue(const QString&, const Variant&) {}

void TjqInterpretator::DoFunction(const QString&, const Variant&, const Variant&, const Variant&,
                                  Variant&) {}

Variant* TjqInterpretator::AssignedValue(const QString&) { return nullptr; }

bool TjqInterpretator::StopRequested() { return false; }

void TjqInterpretator::RunsLong(bool) {}

void TjqInterpretator::PrepareScript(const TStrings& source, TStrings& compiled, TStrings& errors) {
  compiled.Clear();
  errors.Clear();
  // Views and bands compile their scripts each time they run them; the result depends on the
  // text alone, so a text compiled before is not compiled again.
  qsizetype size = 0;
  for (int i = 0; i < source.Count(); ++i) size += source.Get(i).size() + 1;
  QString key;
  key.reserve(size);
  for (int i = 0; i < source.Count(); ++i) {
    key += source.Get(i);
    key += QLatin1Char('\r');
  }
  auto cached = scriptCache_.constFind(key);
  if (cached == scriptCache_.constEnd()) {
    ScriptCompiler compiler(source, key);
    compiler.Compile();
    CompiledScript script;
    if (compiler.error) script.error = compiler.ErrorLine();
    script.foreignName = compiler.foreignName;
    for (const QString& line : compiler.lines) {
      const char16_t op = line.isEmpty() ? 0 : line.at(0).unicode();
      if (op == kJumpIfFalse) {
        script.lines << line.left(3) + parser_->ToPostfix(line.mid(3));
      } else if (op == kJump) {
        script.lines << line;
      } else if (op == kCall) {
        script.lines << QChar(kCall) + parser_->ToPostfix(line.mid(1));
      } else {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString target = blank < 0 ? line : line.left(blank);
        script.lines << target + QLatin1Char(' ') +
                            parser_->ToPostfix(blank < 0 ? QString() : line.mid(blank + 1));
      }
    }
    if (scriptCache_.size() >= kScriptCacheLimit) scriptCache_.clear();
    cached = scriptCache_.insert(key, std::move(script));
  }
  if (!cached->error.isEmpty()) errors.Add(cached->error);
  compiled.AddStrings(cached->lines);
  foreignName_ = cached->foreignName;
}

void TjqInterpretator::PrepareToRun(const TStrings& source, TStrings& compiled,
                                    const QString& objectName) {
  TStringList errors;
  foreignName_.clear();
  PrepareScript(source, compiled, errors);
  if (!foreignName_.isEmpty())
    throw EParserError(QStringLiteral("Скрипт объекта «%1»: %2.")
                           .arg(objectName, ForeignNameMessage(foreignName_)));
}

std::shared_ptr<const TjqInterpretator::Line> TjqInterpretator::Decode(const QString& text) {
  auto it = lineCache_.constFind(text);
  if (it != lineCache_.constEnd()) return it.value();
  auto line = std::make_shared<Line>();
  line->op = text.isEmpty() ? 0 : text.at(0).unicode();
  switch (line->op) {
    case kJumpIfFalse:
      line->target = TargetOf(text);
      line->postfix = text.mid(3);
      break;
    case kJump:
      line->target = TargetOf(text);
      break;
    case kCall:
      line->postfix = text.mid(1);
      line->exit = UpperCase(line->postfix) == QLatin1String("EXIT(0)");
      break;
    default: {
      const qsizetype blank = text.indexOf(QLatin1Char(' '));
      line->name = blank < 0 ? text : text.left(blank);
      line->postfix = blank < 0 ? QString() : text.mid(blank + 1);
      break;
    }
  }
  if (lineCache_.size() >= kLineCacheLimit) lineCache_.clear();
  lineCache_.insert(text, line);
  return line;
}

void TjqInterpretator::DoScript(const TStrings& compiled) {
  if (depth_++ == 0) {
    runClock_.start();
    runsLong_ = false;
  }
  const TjqScopeExit leave([this] {
    if (--depth_ > 0 || !runsLong_) return;
    runsLong_ = false;
    try {
      RunsLong(false);
    } catch (const std::exception&) {
      // Only windows are put back; the script's own outcome is what counts.
    }
  });
  const int count = compiled.Count();
  int i = 0;
  int executed = 0;
  QElapsedTimer sincePoll;
  sincePoll.start();
  while (i < count) {
    if (++executed == kPollInterval || sincePoll.hasExpired(kPollMilliseconds)) {
      executed = 0;
      sincePoll.restart();
      if (!runsLong_ && runClock_.hasExpired(kLongRunMilliseconds)) {
        runsLong_ = true;
        RunsLong(true);
      }
      if (StopRequested()) return;
    }
    const std::shared_ptr<const Line> line = Decode(compiled.Get(i));
    switch (line->op) {
      case kJumpIfFalse:
        i = parser_->EvalPostfix(line->postfix) == Variant(0) ? line->target : i + 1;
        break;
      case kJump:
        i = line->target;
        break;
      case kCall:
        if (line->exit) return;
        parser_->EvalPostfix(line->postfix);
        ++i;
        break;
      default:
        SetValue(line->name,
                 parser_->EvalPostfix(line->postfix, AssignedValue(line->name), line->name));
        ++i;
        break;
    }
  }
}

void TjqInterpretator::CollectFunctions(const TStrings& lines, TStrings* matchFuncs,
                                        TjqVariables* variables, TStrings* splitTo) {
  TjqFunctionSplitter splitter(matchFuncs, splitTo, variables);
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = lines.Get(i);
    const char16_t op = line.isEmpty() ? 0 : line.at(0).unicode();
    if (op == kJumpIfFalse) {
      splitter.Split(line.mid(3));
    } else if (op == kJump) {
      continue;  // no expression
    } else if (op == kCall) {
      splitter.Split(line.mid(1));
    } else {
      const qsizetype blank = line.indexOf(QLatin1Char(' '));
      splitter.Split(blank < 0 ? QString() : line.mid(blank + 1));
    }
  }
}

}  // namespace quarnel
