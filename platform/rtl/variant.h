#pragma once
// The classic tagged value: Unassigned, Null, Boolean, Integer, Int64, Double, Currency, Date,
// String, exact decimals (FMTBcd), arrays of Variants with bounds, and object references.
// Conversions and operators follow the classic runtime's rules; failures raise EVariantError
// (conversions, operations, arrays), EZeroDivide/EDivByZero/EOverflow/EInvalidOp (arithmetic) with
// the classic texts.
//
// Promotion in arithmetic: Boolean -> Integer -> Int64 -> Double; Currency and Date win over the
// plain numbers (Date over Currency). An exact decimal wins over every number but a Date: the
// other operand becomes a decimal (a Double its shortest exact text) and the result is exact;
// next to a Date it is a day count. A String meets a number as a number (parsed with the
// default decimal separator); String + String joins. Null in arithmetic gives Null; an
// Unassigned operand counts as 0 (as the empty text next to a String under +).
//
// Comparisons: Null equals only Null and is less than every other value; an Unassigned operand
// counts as 0, the empty text or False, by the other operand. Strings compare by the user's
// collation, a String with a number as numbers, with a Boolean as Booleans, with a Date as dates.
// Boolean to number is -1/0, so True < False.
//
// Arrays are values: copying a Variant shares the elements until one copy is changed.
#include <QList>
#include <QString>
#include <initializer_list>
#include <iosfwd>
#include <memory>

#include "platform/rtl/bcd.h"
#include "platform/rtl/types.h"

namespace quarnel {

class TObject;

// Kind codes; the scalar ones keep the classic numbers.
enum TVarType : quint16 {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varInteger = 0x0003,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varBoolean = 0x000B,
  varInt64 = 0x0014,
  varString = 0x0100,
  varFMTBcd = 0x0110,  // an exact decimal (TBcd)
  varObject = 0x0102,  // a TObject reference, not owned
  varArray = 0x2000,   // an array of Variants
};

// Result of VarCompareValue.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

struct VarArrayData;

// The longest text a string operation of Variants makes. A text that doubles in a loop reaches
// it within a few dozen steps and stops there with EOutOfMemory, long before memory runs out
// and while the program still answers.
inline constexpr qsizetype kMaxVariantTextLength = qsizetype(1) << 26;

class Variant final {
 public:
  // The constructors are implicit on purpose: a Variant stands wherever a value does.
  Variant() noexcept : type_(varEmpty) { data_.i64 = 0; }
  Variant(bool value) noexcept : type_(varBoolean) { data_.b = value; }
  Variant(int value) noexcept : type_(varInteger) { data_.i = value; }
  Variant(unsigned value) noexcept;  // Integer when it fits, else Int64
  // 64-bit integers are Int64 whatever their value, as a 64-bit field's value is.
  Variant(long value) noexcept : type_(varInt64) { data_.i64 = value; }
  Variant(long long value) noexcept : type_(varInt64) { data_.i64 = value; }
  Variant(unsigned long value) noexcept;  // Int64; above its range Double
  Variant(unsigned long long value) noexcept;
  Variant(double value) noexcept : type_(varDouble) { data_.d = value; }
  Variant(float value) noexcept : type_(varDouble) { data_.d = value; }
  Variant(Currency value) noexcept : type_(varCurrency) { data_.i64 = value.Scaled; }
  Variant(const TBcd& value);
  Variant(const QString& value);
  Variant(QString&& value) noexcept;
  Variant(const char* utf8);
  // Pointers would silently turn into Booleans; object references go through FromObject.
  template <typename T>
  Variant(T*) = delete;
  // A character would silently become its code; texts are QStrings.
  Variant(char) = delete;

  static Variant Null() noexcept;
  static Variant Unassigned() noexcept { return Variant(); }
  static Variant FromDate(TDateTime value) noexcept;
  // A date of a date field: a Date Variant in every rule, whose text is always its date (the base
  // date would read as midnight). Computing with it gives plain Dates.
  static Variant FromDateOnly(TDateTime value) noexcept;
  static Variant FromObject(TObject* object) noexcept;

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  TVarType VarType() const noexcept { return type_; }
  bool IsEmpty() const noexcept { return type_ == varEmpty; }
  bool IsNull() const noexcept { return type_ == varNull; }
  bool IsArray() const noexcept { return type_ == varArray; }
  bool IsDateOnly() const noexcept { return dateOnly_; }
  void Clear() noexcept;  // back to Unassigned

  // Conversions; a value that does not convert raises EVariantError ("Could not convert variant
  // of type (String) into type (Integer)"), one out of range the "Overflow while converting"
  // text. Null converts to nothing but itself.
  int AsInteger() const;
  qint64 AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  QString AsString() const;
  Currency AsCurrency() const;
  // Exact for every number and for a number text (either decimal separator); a Double through
  // its shortest exact text.
  TBcd AsBcd() const;
  TDateTime AsDateTime() const;
  // Object references; Unassigned and Null give nullptr.
  TObject* AsObject() const;

  // Array elements by index (one dimension) or by one index per dimension. Raises EVariantError:
  // "Variant is not an array", "Variant or safe array index out of bounds".
  const Variant& operator[](int index) const;
  Variant& operator[](int index);
  const Variant& At(std::initializer_list<int> indexes) const;
  Variant& At(std::initializer_list<int> indexes);

  Variant& operator+=(const Variant& other);
  Variant& operator-=(const Variant& other);
  Variant& operator*=(const Variant& other);
  Variant& operator/=(const Variant& other);

 private:
  friend struct VariantAccess;
  void TakeFrom(Variant& other) noexcept;  // moves other's value into this empty Variant
  void DetachArray();

  TVarType type_;
  bool dateOnly_ = false;
  union Data {
    bool b;
    qint32 i;
    qint64 i64;  // also Currency (scaled by 10000)
    double d;    // also Date
    TObject* obj;
    QString str;                        // varString, constructed in place
    std::shared_ptr<VarArrayData> arr;  // varArray, constructed in place
    std::shared_ptr<const TBcd> bcd;    // varFMTBcd, constructed in place
    Data() noexcept : i64(0) {}
    ~Data() {}
  } data_;
};

// Bounds of one dimension of a Variant array.
struct TVarArrayBound {
  int LowBound = 0;
  int ElementCount = 0;
};

// Free functions of the classic runtime.
TVarType VarType(const Variant& v) noexcept;
bool VarIsEmpty(const Variant& v) noexcept;
bool VarIsNull(const Variant& v) noexcept;
bool VarIsArray(const Variant& v) noexcept;
bool VarIsStr(const Variant& v) noexcept;
bool VarIsOrdinal(const Variant& v) noexcept;  // Boolean, Integer, Int64
bool VarIsFloat(const Variant& v) noexcept;    // Double, Currency, FMTBcd
bool VarIsNumeric(const Variant& v) noexcept;  // ordinal or float
// Text of a value; Null and Unassigned give the empty text, True "True".
QString VarToStr(const Variant& v);
// The value converted to the given kind (Unassigned, Null, a scalar kind or varString).
Variant VarAsType(const Variant& v, TVarType type);
// A Variant holding an exact decimal.
Variant VarFMTBcdCreate(const TBcd& value);
// The value as an exact decimal (as Variant::AsBcd).
TBcd VarToBcd(const Variant& v);
// "Integer", "String", "Array Variant"...
QString VarTypeAsText(TVarType type);

// vrEqual when both are Unassigned or both Null; vrNotEqual when only one of them is; else by the
// comparison operators.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);

// Arrays. Bounds come in pairs low, high per dimension: VarArrayCreate({-1, 9}) has 11 Unassigned
// elements; VarArrayCreate({1, rows, 1, cols}) is a table. A high bound below low - 1 raises
// EVariantError "Error creating variant or safe array".
Variant VarArrayCreate(std::initializer_list<int> bounds);
Variant VarArrayCreate(const QList<int>& bounds);
// A one-dimensional array with bounds 0 .. count - 1.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const QList<Variant>& values);
int VarArrayDimCount(const Variant& v);  // 0 for a value that is not an array
// Dimensions count from 1.
int VarArrayLowBound(const Variant& v, int dim);
int VarArrayHighBound(const Variant& v, int dim);
// Grows or shrinks the last dimension to end at highBound; new elements are Unassigned.
void VarArrayRedim(Variant& v, int highBound);

// Arithmetic. "/" is real division; IntDiv and Mod work on integers ("div", "mod").
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant operator-(const Variant& a);
Variant VarIntDiv(const Variant& a, const Variant& b);
Variant VarMod(const Variant& a, const Variant& b);
// Logical on Booleans (and texts "True"/"False"), bitwise on integers; Null gives Null.
Variant VarAnd(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);
Variant VarXor(const Variant& a, const Variant& b);
Variant VarNot(const Variant& a);

bool operator==(const Variant& a, const Variant& b);
bool operator!=(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);

// Readable values in test failure messages.
void PrintTo(const Variant& v, std::ostream* os);

}  // namespace quarnel
