#pragma once
// The expression language of reports: memo brackets, band conditions, script expressions and
// query parameters all go through TjqParser. Names and functions the parser does not know itself
// are asked from its owner through two callbacks.
//
// Positions in the scanning routines are 1-based character indexes.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TStrings;

// Failure of an expression: an unbalanced argument list, a missing operand, an undefined name.
QUARNEL_EXCEPTION(EParserError, Exception);

// Ordered list of named values: report variables, global script variables, named constants,
// aggregate accumulators. Names compare without regard to letter case and occur at most once.
class TjqVariables final : public TObject {
  QUARNEL_OBJECT(TjqVariables, TObject)

 public:
  TjqVariables();
  ~TjqVariables() override;

  // Replaces the content with copies of source's names and values, in source's order.
  void Assign(const TjqVariables& source);
  void Clear();

  // An existing name gets the value; a missing one is added (in its place when sorted, else
  // at the end).
  void SetVariable(const QString& name, const Variant& value);
  // A copy of the value; Null when the name is missing.
  Variant GetVariable(const QString& name) const;
  // The stored value itself, nullptr when the name is missing (no copy, for hot lookups).
  const Variant* FindVariable(const QString& name) const;
  Variant* FindVariable(const QString& name);

  // By position; SetValue ignores an index outside 0..Count-1, GetValue gives the integer 0.
  void SetValue(int index, const Variant& value);
  Variant GetValue(int index) const;

  int IndexOf(const QString& name) const;
  // Sets the name to the integer 0 (adding it when missing), then moves it to position
  // (unsorted lists only). A position outside the list raises EStringListError first.
  void Insert(int position, const QString& name);

  int Count() const { return static_cast<int>(entries_.size()); }
  // Empty text outside the range.
  QString GetName(int index) const;
  // Renames (unsorted lists only); ignored outside the range.
  void SetName(int index, const QString& name);
  // Renames the first names.size() entries at once (an unsorted list only).
  void SetNames(const QStringList& names);
  // Ignored outside the range.
  void Delete(int index);
  // Removes every entry for which drop(index) is true, in one pass: a clean-up of thousands of
  // entries stays linear.
  void DeleteWhere(const std::function<bool(int index)>& drop);
  // Sorting keeps the list ordered by the user's collation, letter case ignored.
  void SetSorted(bool flag);
  bool Sorted() const { return sorted_; }

 private:
  struct Entry {
    QString name;
    QString key;  // upper-case form: the identity of the name
    Variant value;
  };

  Entry* Find(const QString& name) const;
  int SortedPosition(const QString& name) const;
  void Reindex();

  std::vector<std::unique_ptr<Entry>> entries_;
  QHash<QString, Entry*> index_;  // key -> first entry with that key
  bool sorted_ = false;
};

// Asked for the value of a name; Value comes preset to Null.
using TjqGetValueEvent = std::function<void(const QString& name, Variant& value)>;
// Asked to evaluate a call the parser does not handle. P1..P3 are the TEXTS of the first three
// arguments as string Variants (empty for missing ones); Value comes preset to Null.
using TjqFunctionEvent = std::function<void(const QString& name, const Variant& p1,
                                            const Variant& p2, const Variant& p3, Variant& value)>;

// One-character operator codes of postfix texts, beside + - * / < = > themselves.
enum TjqOperatorCode : char16_t {
  opGreaterEqual = 1,
  opLessEqual = 2,
  opNotEqual = 3,
  opOr = 4,
  opAnd = 5,
  opInt = 6,
  opFrac = 7,
  opUnaryMinus = 9,
  opUnaryPlus = 10,
  opStr = 11,
  opNot = 12,
  opMod = 13,
  opRound = 14,
};

// Priority of an operator code in the infix-to-postfix conversion; smaller binds tighter.
int jqOperatorPriority(QChar code);

// The text strictly between the bracket at start and its matching "]" (brackets inside single
// or double quotes do not count); finish is the position of that "]". Not at "[": empty text
// and finish = start. An unclosed group runs to the end and drops the last character.
QString jqGetBracketedText(const QString& text, int& start, int& finish);

class TjqParser final : public TObject {
  QUARNEL_OBJECT(TjqParser, TObject)

 public:
  TjqParser();
  ~TjqParser() override;

  // Unassigned callbacks are not called: the name or call then evaluates to Null.
  TjqGetValueEvent OnGetValue;
  TjqFunctionEvent OnFunction;

  // ToPostfix then EvalPostfix. The compiled form of a text is kept, so evaluating the same
  // text again does not parse it again.
  Variant Evaluate(const QString& expression);
  QString ToPostfix(const QString& expression) const;
  Variant EvalPostfix(const QString& postfix);
  // EvalPostfix for an assignment: target is where the result goes next, the value of the
  // variable named targetName. When the expression adds texts to that very text, the text is
  // taken out of target and grown in place, so that a text built piece by piece costs time
  // linear in its length; target then holds Unassigned until the caller stores the result.
  // It is taken only when nothing evaluated after that can name the variable, and a failed
  // evaluation gives it back as it was.
  Variant EvalPostfix(const QString& postfix, Variant* target, const QString& targetName);

  // Forgets the compiled forms (the report calls it when a build starts).
  void ClearCache();

  // Scanning routines shared with the splitter and the interpreter.
  // A name: blanks and control characters skipped, then everything up to a delimiter
  // (CR, blank, ( ) * + - / < = > [) that is not inside double quotes.
  static QString GetIdentifier(const QString& text, int& position);
  // A single-quoted literal from the quote at position, both quotes kept; '' is one quote.
  static QString GetString(const QString& text, int& position);
  // The texts of the first three arguments of the call whose "(" is at position; position ends
  // just after the closing ")". Raises EParserError when the text ends first.
  static void GetArguments(const QString& text, int& position, QString& arg1, QString& arg2,
                           QString& arg3);

  struct Program;  // the compiled form of a postfix text

  // One level of evaluation that reaches the callbacks without running a program (a bracket
  // resolved by name, a memo measured for its own text): it counts against the same limit, so
  // that a chain leading back to itself ends in the parser's too-deep error.
  class Nesting final {
   public:
    explicit Nesting(TjqParser& parser);
    ~Nesting() { --parser_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    TjqParser& parser_;
  };

 private:
  std::shared_ptr<const Program> Compiled(const QString& postfix);
  Variant Run(const Program& program, Variant* target = nullptr,
              const QString& targetName = QString());

  QHash<QString, std::shared_ptr<const Program>> expressionCache_;
  QHash<QString, std::shared_ptr<const Program>> postfixCache_;
  int depth_ = 0;  // nesting of evaluations through callbacks and built-ins
};

// Finds the calls of the functions named in MatchFuncs inside expressions and adds each call's
// text to SplitTo, inner calls before the calls that contain them. Names of the variable list
// are expanded to their values' texts while scanning.
class TjqFunctionSplitter : public TObject {
  QUARNEL_OBJECT(TjqFunctionSplitter, TObject)

 public:
  // The lists are the caller's; variables may be nullptr.
  TjqFunctionSplitter(TStrings* matchFuncs, TStrings* splitTo, TjqVariables* variables);
  ~TjqFunctionSplitter() override;

  void Split(const QString& expression);

 protected:
  TStrings* matchFuncs_;
  TStrings* splitTo_;
  TjqVariables* variables_;

 private:
  void SplitText(const QString& expression, int depth);

  std::vector<QString> expanding_;  // variables being expanded: a value naming itself stops
};

}  // namespace quarnel
