#pragma once
// The direct-access data set's filter language: a text parsed once into a tree of expression
// nodes whose root is asked for its boolean value per record. Column names are resolved by the
// caller through TFilterIdentifierEvent.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/rtl/exceptions.h"

namespace quarnel::oradirect {

QUARNEL_EXCEPTION(EExpression, Exception);

// Ordered: the lower of two kinds is the one an operation works in.
enum TExprKind { ekDate, ekString, ekFloat, ekInteger, ekBoolean };
enum TExprOperator {
  opNot,
  opMult,
  opDivide,
  opDiv,
  opMod,
  opAnd,
  opShl,
  opShr,
  opPlus,
  opMinus,
  opOr,
  opXor,
  opEq,
  opNEQ,
  opLT,
  opGT,
  opLTE,
  opGTE
};
QString ExprKindName(TExprKind kind);
QString ExprOperatorName(TExprOperator op);

class TExpression {
 public:
  virtual ~TExpression() = default;
  virtual double AsDate();
  virtual QString AsString();
  virtual double AsFloat();
  virtual int AsInteger();
  virtual bool AsBoolean();
  virtual bool IsNull() { return false; }
  virtual TExprKind ExprKind() = 0;

  bool CaseInsensitive = false;
  bool PartialCompare = true;
};

using TExpressionPtr = std::unique_ptr<TExpression>;

class TParameterList {
 public:
  int Count() const { return static_cast<int>(Items.size()); }
  TExpression* Param(int index) const { return Items.at(static_cast<size_t>(index)).get(); }
  std::vector<TExpressionPtr> Items;
};
using TParameterListPtr = std::unique_ptr<TParameterList>;

class TStringLiteral final : public TExpression {
 public:
  explicit TStringLiteral(QString text) : Text_(std::move(text)) {}
  QString AsString() override { return Text_; }
  TExprKind ExprKind() override { return ekString; }

 private:
  QString Text_;
};

class TFloatLiteral final : public TExpression {
 public:
  explicit TFloatLiteral(double value) : Value_(value) {}
  double AsDate() override { return Value_; }
  double AsFloat() override { return Value_; }
  TExprKind ExprKind() override { return ekFloat; }

 private:
  double Value_;
};

class TIntegerLiteral final : public TExpression {
 public:
  explicit TIntegerLiteral(int value) : Value_(value) {}
  double AsDate() override { return Value_; }
  double AsFloat() override { return Value_; }
  int AsInteger() override { return Value_; }
  TExprKind ExprKind() override { return ekInteger; }

 private:
  int Value_;
};

class TBooleanLiteral final : public TExpression {
 public:
  explicit TBooleanLiteral(bool value) : Value_(value) {}
  double AsDate() override { return Value_ ? 1 : 0; }
  double AsFloat() override { return Value_ ? 1 : 0; }
  int AsInteger() override { return Value_ ? 1 : 0; }
  QString AsString() override { return Value_ ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
  bool AsBoolean() override { return Value_; }
  TExprKind ExprKind() override { return ekBoolean; }

 private:
  bool Value_;
};

class TUnaryOp final : public TExpression {
 public:
  TUnaryOp(TExprOperator op, TExpressionPtr operand);
  double AsFloat() override;
  int AsInteger() override;
  bool AsBoolean() override;
  TExprKind ExprKind() override { return Kind_; }

 private:
  TExpressionPtr Operand_;
  TExprKind OperandKind_;
  TExprOperator Operator_;
  TExprKind Kind_;
};

class TBinaryOp final : public TExpression {
 public:
  TBinaryOp(TExprOperator op, TExpressionPtr left, TExpressionPtr right);
  double AsDate() override;
  QString AsString() override;
  double AsFloat() override;
  int AsInteger() override;
  bool AsBoolean() override;
  TExprKind ExprKind() override { return Kind_; }

 private:
  TExpressionPtr Left_, Right_;
  TExprOperator Operator_;
  TExprKind OperandKind_;
  TExprKind Kind_;
};

class TRelationalOp final : public TExpression {
 public:
  TRelationalOp(TExprOperator op, TExpressionPtr left, TExpressionPtr right);
  QString AsString() override {
    return AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  }
  double AsFloat() override { return AsBoolean() ? 1 : 0; }
  int AsInteger() override { return AsBoolean() ? 1 : 0; }
  bool AsBoolean() override;
  TExprKind ExprKind() override { return ekBoolean; }

 private:
  TExpressionPtr Left_, Right_;
  TExprOperator Operator_;
};

class TFunction : public TExpression {
 public:
  explicit TFunction(TParameterListPtr params) : Params_(std::move(params)) {}
  int ParameterCount() const { return Params_ ? Params_->Count() : 0; }
  TExpression* Param(int index) const { return Params_->Param(index); }

 protected:
  TParameterListPtr Params_;
};

class TTypeCast final : public TFunction {
 public:
  TTypeCast(TParameterListPtr params, TExprKind target)
      : TFunction(std::move(params)), Target_(target) {}
  double AsDate() override { return Param(0)->AsDate(); }
  QString AsString() override { return Param(0)->AsString(); }
  double AsFloat() override { return Param(0)->AsFloat(); }
  int AsInteger() override { return Param(0)->AsInteger(); }
  bool AsBoolean() override { return Param(0)->AsBoolean(); }
  TExprKind ExprKind() override { return Target_; }

 private:
  TExprKind Target_;
};

class TMathExpression final : public TFunction {
 public:
  TMathExpression(TParameterListPtr params, int function, QString word)
      : TFunction(std::move(params)), Function_(function), Word_(std::move(word)) {}
  double AsFloat() override;
  int AsInteger() override;
  TExprKind ExprKind() override { return Function_ <= 1 ? ekInteger : ekFloat; }

 private:
  void CheckParameters();
  int Function_;
  QString Word_;
};

class TStringExpression final : public TFunction {
 public:
  TStringExpression(TParameterListPtr params, int function, QString word)
      : TFunction(std::move(params)), Function_(function), Word_(std::move(word)) {}
  QString AsString() override;
  int AsInteger() override;
  TExprKind ExprKind() override { return Function_ >= 3 ? ekInteger : ekString; }

 private:
  void CheckParameters();
  int Function_;
  QString Word_;
};

class TConditional final : public TFunction {
 public:
  explicit TConditional(TParameterListPtr params) : TFunction(std::move(params)) {}
  double AsDate() override { return Branch()->AsDate(); }
  QString AsString() override { return Branch()->AsString(); }
  double AsFloat() override { return Branch()->AsFloat(); }
  int AsInteger() override { return Branch()->AsInteger(); }
  bool AsBoolean() override { return Branch()->AsBoolean(); }
  TExprKind ExprKind() override { return Branch()->ExprKind(); }

 private:
  TExpression* Branch();
};

// Turns a column name into a value node; may take the argument list of a word with one.
using TFilterIdentifierEvent =
    std::function<TExpressionPtr(const QString& name, TParameterListPtr& params)>;

// The root node of the text, or none for an empty or blank text. Raises EExpression and leaves
// nothing behind on a failure.
TExpressionPtr ParseFilterExpression(const QString& text, TFilterOptions options,
                                     const TFilterIdentifierEvent& resolver);

// "*" any run, "?" one character; the whole subject must match.
bool WildcardMatch(const QString& subject, const QString& pattern);

}  // namespace quarnel::oradirect
