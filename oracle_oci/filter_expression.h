#pragma once
// Expressions of the call-interface set: filters, the key condition of Locate/Lookup, record
// and field constraints and default values. A text is compiled once into a tree of nodes
// (TOCIExpressionParser) and evaluated per record (TOCIExpression::Evaluate).
//
// Comparisons with NULL follow the platform's Variant rules: NULL = NULL is True and NULL equals
// no other value; in ordering NULL comes before every other value, so A > NULL is True and
// A < NULL is False for any non-NULL A. Only IS [NOT] NULL, LIKE, IN and the functions also
// treat the empty string as NULL.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/rtl/variant.h"

namespace quarnel {
class TDataSet;
class TField;
}  // namespace quarnel

namespace quarnel::oci {

enum TOCIOperator : quint8 {
  canNOTDEFINED = 0,
  canASSIGN,
  canOR,
  canAND,
  canNOT,
  canEQ,
  canNE,
  canGE,
  canLE,
  canGT,
  canLT,
  canLIKE,
  canISBLANK,
  canNOTBLANK,
  canIN,
  canCONCAT,
  canADD,
  canSUB,
  canMUL,
  canDIV,
  canNOTIN,
  canANY,
  canALL,
  canNOTLIKE,
  canBETWEEN,
  canNOTBETWEEN
};

enum TOCIScopeKind : quint8 { skUnknown = 0, skField = 1, skAgg = 2, skConst = 3 };
enum TOCINodeKind : quint8 { enUnknown = 0, enField = 1, enConst = 2, enOperator = 3, enFunc = 4 };

// Compile flags.
constexpr quint8 ecfArithmetic = 1;    // arithmetic, concatenation and functions allowed
constexpr quint8 ecfAggregate = 2;     // the expression must be an aggregate
constexpr quint8 ecfAssign = 4;        // value expression assigned to the named field
constexpr quint8 ecfPeriodWords = 16;  // FIRST DAY OF THIS MONTH and the like

struct TOCIExpressionNode {
  TOCIExpressionNode* next = nullptr;
  TOCIExpressionNode* left = nullptr;
  TOCIExpressionNode* right = nullptr;
  TFieldType dataType = ftUnknown;
  TOCIScopeKind scope = skUnknown;
  TOCINodeKind kind = enUnknown;
  TOCIOperator op = canNOTDEFINED;
  Variant value;
  qint32 funcIndex = -1;
  TField* field = nullptr;
  std::vector<TOCIExpressionNode*> args;
  quint8 partial = 0;
  int height = 1;  // levels of the tree under this node, bounded by the compiler
};

class TOCIExpression {
 public:
  TOCIExpression(TDataSet* dataSet, TFilterOptions options, const QString& assignedField,
                 quint8 flags);
  TOCIExpression(const TOCIExpression&) = delete;
  TOCIExpression& operator=(const TOCIExpression&) = delete;

  TOCIExpressionNode* Root() const { return root_; }
  void SetRoot(TOCIExpressionNode* node) { root_ = node; }
  TDataSet* DataSet() const { return dataSet_; }
  TFilterOptions Options() const { return options_; }
  void SetOptions(TFilterOptions value) { options_ = value; }
  const QString& AssignedField() const { return assignedField_; }
  // Whether a calculated or lookup field is referenced (they must be computed first).
  bool NeedsCalcFields() const { return needsCalcFields_; }
  void SetNeedsCalcFields() { needsCalcFields_ = true; }
  quint8 Flags() const { return flags_; }

  // A new node owned by the expression.
  TOCIExpressionNode* NewNode();
  const std::vector<std::unique_ptr<TOCIExpressionNode>>& Nodes() const { return nodes_; }

  // The root's value for the data set's current record.
  Variant Evaluate();
  void EvaluateNode(TOCIExpressionNode* node, Variant& result);

 private:
  bool Compare(TOCIExpressionNode* node, const Variant& l, Variant r);

  TOCIExpressionNode* root_ = nullptr;
  std::vector<std::unique_ptr<TOCIExpressionNode>> nodes_;
  TDataSet* dataSet_;
  TFilterOptions options_;
  QString assignedField_;
  quint8 flags_;
  bool needsCalcFields_ = false;
};

// One entry of the function table.
using TOCIFuncImpl = void (*)(const Variant& args, TOCIExpression* expr, Variant& result);
struct TOCIFuncDesc {
  TOCIScopeKind resultScope = skUnknown;  // skUnknown: the scope of argument scopeArg
  qint32 scopeArg = 0;
  TFieldType resultType = ftUnknown;  // ftUnknown: the type of argument typeArg
  qint32 typeArg = 0;
  qint32 minArgs = 0;
  qint32 maxArgs = 0;
  TOCIFuncImpl impl = nullptr;
};

constexpr qint32 ociUnlimitedArgs = 2147483647;

// The position of the (case-insensitive) name in the sorted function table, or -1.
int FindFunction(const QString& name);
const TOCIFuncDesc& FunctionAt(int index);
QString FunctionNameAt(int index);
int FunctionCount();

struct TOCIExprParserBmk {
  int pos = 0;
  quint8 token = 0;
  QString text;
};

class TOCIExpressionParser {
 public:
  // Raises EDatabaseError with the message of the first fault. The caller owns the result.
  std::unique_ptr<TOCIExpression> Compile(TDataSet* dataSet, const QString& text,
                                          const QString& assignedField, quint8 flags,
                                          TFilterOptions options);

 private:
  void NextToken();
  bool NextWordIs(const char* word);
  QString PeekWord(int& after) const;
  TOCIExprParserBmk Save() const;
  void Restore(const TOCIExprParserBmk& bmk);
  [[noreturn]] void Error(const QString& message) const;
  QString TokenForMessage() const;

  TOCIExpressionNode* NewNode(TOCINodeKind kind, TFieldType type, TOCIScopeKind scope);
  TOCIExpressionNode* NewOperator(TOCIOperator op, TOCIExpressionNode* left,
                                  TOCIExpressionNode* right);
  TOCIExpressionNode* ParseOr();
  TOCIExpressionNode* ParseAnd();
  TOCIExpressionNode* ParseNot();
  TOCIExpressionNode* ParsePredicate();
  TOCIExpressionNode* ParseOperand();
  TOCIExpressionNode* ParseAdditive();
  TOCIExpressionNode* ParseMultiplicative();
  TOCIExpressionNode* ParsePrimary();
  void ParseList(std::vector<TOCIExpressionNode*>& list);
  TOCIExpressionNode* ParsePeriodPhrase(TOCIExpressionNode* operand);
  TOCIExpressionNode* CompileRewrite(const QString& text);
  void PredicateTypes(TOCIExpressionNode* node);
  void ArithmeticTypes(TOCIExpressionNode* node);
  void MergeScope(TOCIExpressionNode* node, TOCIExpressionNode* a, TOCIExpressionNode* b);
  void Grow(TOCIExpressionNode* node, const TOCIExpressionNode* child);
  void GrowArgs(TOCIExpressionNode* node);

  TOCIExpression* expr_ = nullptr;
  QString text_;
  int pos_ = 0;
  int tokenStart_ = 0;
  QString token_;
  QString upToken_;
  quint8 kind_ = 0;
  quint8 prevKind_ = 0;
  quint8 literalKind_ = 0;
  double number_ = 0;
  quint8 flags_ = 0;
  TDataSet* dataSet_ = nullptr;
  bool rewriting_ = false;
  int nesting_ = 0;  // primaries and lists being read
};

// Compiles with a fresh parser.
std::unique_ptr<TOCIExpression> Compile(TDataSet* dataSet, const QString& text,
                                        const QString& assignedField, quint8 flags,
                                        TFilterOptions options);

// A short printed form of a tree, for diagnostics: EQ(NAME,'x'), NOT(...), F:UPPER(NAME).
QString DumpNode(const TOCIExpressionNode* node);

}  // namespace quarnel::oci
