#pragma once
// Query parameters: a named, typed Variant with a direction and a "bound" flag. A parameter is
// bound once a value was given to it; an unbound parameter of a query linked to a master data
// source takes the master field of the same name.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TField;
class TParams;

// A text as a user types it, read as a value of a parameter type, the same for every family:
// blanks around go; numbers take the point or the decimal separator and the thousands separator
// the program prints; an integer type takes a whole number only (a fraction of zeros included)
// within its range; a truth value is True/False, T/F or 1/0 in any case; dates and times are
// read with the platform's settings. A text type takes the text as it is. False when the text
// is no value of the type.
bool TryParamValueOfText(const QString& text, TFieldType type, Variant& value);
// The refusal of a typed text for a parameter: "Значение '<text>' не подходит для параметра
// <name>."
QString ParamRefusal(const QString& text, const QString& name);

class TParam final {
 public:
  explicit TParam(TParams* owner = nullptr, TParamType paramType = ptUnknown);
  TParam(const TParam&) = delete;
  TParam& operator=(const TParam&) = delete;

  const QString& Name() const { return name_; }
  void SetName(const QString& v) { name_ = v; }
  TFieldType DataType() const { return dataType_; }
  // Changing the type converts the held value where it can, else clears it.
  void SetDataType(TFieldType v);
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType v) { paramType_ = v; }
  bool Bound() const { return bound_; }
  void SetBound(bool v) { bound_ = v; }
  int Size() const { return size_; }
  void SetSize(int v) { size_ = v; }
  int Precision() const { return precision_; }
  void SetPrecision(int v) { precision_ = v; }
  int NumericScale() const { return numericScale_; }
  void SetNumericScale(int v) { numericScale_ = v; }
  TParams* Collection() const { return owner_; }
  int Index() const;

  // Null or Unassigned.
  bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
  // Null value, type kept.
  void Clear();
  void Assign(const TParam& source);
  // Type and value from a field (the field's name is not taken).
  void AssignField(TField* field);
  void AssignFieldValue(TField* field, const Variant& value);

  // The setters fix DataType and set Bound.
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& v);
  QString AsString() const;
  void SetAsString(const QString& v);
  int AsInteger() const;
  void SetAsInteger(int v);
  int AsSmallInt() const { return AsInteger(); }
  void SetAsSmallInt(int v);
  int AsWord() const { return AsInteger(); }
  void SetAsWord(int v);
  qint64 AsLargeInt() const;
  void SetAsLargeInt(qint64 v);
  double AsFloat() const;
  void SetAsFloat(double v);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency v);
  Currency AsBCD() const { return AsCurrency(); }
  void SetAsBCD(Currency v);
  // An exact decimal (ftFMTBcd).
  TBcd AsFMTBCD() const;
  void SetAsFMTBCD(const TBcd& v);
  bool AsBoolean() const;
  void SetAsBoolean(bool v);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime v);
  TDateTime AsDate() const { return AsDateTime(); }
  void SetAsDate(TDateTime v);
  TDateTime AsTime() const { return AsDateTime(); }
  void SetAsTime(TDateTime v);
  QString AsMemo() const { return AsString(); }
  void SetAsMemo(const QString& v);
  // Blob values are held as Latin-1-mapped strings of bytes.
  QByteArray AsBlob() const;
  void SetAsBlob(const QByteArray& v);
  // Like AsString, but setting keeps the type (converting the text to it as
  // TryParamValueOfText does); a text that is no value of the type raises EConvertError naming
  // the parameter and quoting the text.
  QString Text() const { return AsString(); }
  void SetText(const QString& v);

 private:
  TParams* owner_;
  QString name_;
  TFieldType dataType_ = ftUnknown;
  TParamType paramType_;
  bool bound_ = false;
  int size_ = 0;
  int precision_ = 0;
  int numericScale_ = 0;
  Variant value_;
};

class TParams final {
 public:
  TParams() = default;
  TParams(const TParams&) = delete;
  TParams& operator=(const TParams&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError "List index out of bounds (%d)".
  TParam* Items(int index) const;
  TParam* operator[](int index) const { return Items(index); }
  TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType);
  TParam* Add();
  void Clear() { items_.clear(); }
  void RemoveParam(TParam* param);
  // Case-insensitive; ParamByName raises "Parameter '%s' not found".
  TParam* FindParam(const QString& name) const;
  TParam* ParamByName(const QString& name) const;
  // Copies all parameters (replacing these).
  void Assign(const TParams& source);
  // Values (with type and bound flag) of same-named parameters of source.
  void AssignValues(const TParams& source);
  bool IsEqual(const TParams& other) const;
  // The values of the named parameters (';'-separated): one value, or an array for several.
  Variant ParamValues(const QString& names) const;
  void SetParamValues(const QString& names, const Variant& values);

  // Scans SQL for ":name" markers outside quotes ("::" stands for a literal ':', a quoted
  // ":\"name\"" may hold any characters). With doCreate the parameters are (re)created in order
  // of appearance. Returns the SQL with each marker replaced by '?'.
  QString ParseSQL(const QString& sql, bool doCreate);

 private:
  std::vector<std::unique_ptr<TParam>> items_;
};

}  // namespace quarnel
