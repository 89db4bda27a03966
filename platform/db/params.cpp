#include "platform/db/params.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/db/fields.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

using namespace DBMessages;

TParam::TParam(TParams* owner, TParamType paramType) : owner_(owner), paramType_(paramType) {}

int TParam::Index() const {
  if (!owner_) return -1;
  for (int i = 0; i < owner_->Count(); ++i)
    if (owner_->Items(i) == this) return i;
  return -1;
}

void TParam::Clear() { value_ = Variant::Null(); }

void TParam::SetDataType(TFieldType v) {
  if (v == dataType_) return;
  dataType_ = v;
  if (IsNull()) return;
  try {
    switch (v) {
      case ftString:
      case ftFixedChar:
      case ftWideString:
      case ftMemo:
      case ftFmtMemo:
        value_ = value_.AsString();
        break;
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc:
        value_ = value_.AsInteger();
        break;
      case ftLargeint:
        value_ = static_cast<long long>(value_.AsInt64());
        break;
      case ftBoolean:
        value_ = value_.AsBoolean();
        break;
      case ftFloat:
        value_ = value_.AsDouble();
        break;
      case ftCurrency:
        value_ = value_.AsCurrency();
        break;
      case ftBCD:
      case ftFMTBcd:
        value_ = value_.AsBcd();
        break;
      case ftDate:
      case ftTime:
      case ftDateTime:
      case ftTimeStamp:
        value_ = Variant::FromDate(value_.AsDateTime());
        break;
      default:
        break;
    }
  } catch (const Exception&) {
    value_ = Variant::Null();
  }
}

void TParam::Assign(const TParam& source) {
  name_ = source.name_;
  dataType_ = source.dataType_;
  paramType_ = source.paramType_;
  bound_ = source.bound_;
  size_ = source.size_;
  precision_ = source.precision_;
  numericScale_ = source.numericScale_;
  value_ = source.value_;
}

void TParam::AssignField(TField* field) {
  if (!field) return;
  TFieldType type = field->DataType();
  if (type == ftAutoInc) type = ftInteger;
  dataType_ = type;
  size_ = field->Size();
  value_ = field->IsNull() ? Variant::Null() : field->AsVariant();
  bound_ = true;
}

void TParam::AssignFieldValue(TField* field, const Variant& value) {
  if (!field) return;
  dataType_ = field->DataType() == ftAutoInc ? ftInteger : field->DataType();
  size_ = field->Size();
  SetValue(value);
}

void TParam::SetValue(const Variant& v) {
  bound_ = !v.IsEmpty();
  if (dataType_ == ftUnknown) {
    switch (v.VarType()) {
      case varInteger:
        dataType_ = ftInteger;
        break;
      case varInt64:
        dataType_ = ftLargeint;
        break;
      case varCurrency:
        dataType_ = ftBCD;
        break;
      case varFMTBcd:
        dataType_ = ftFMTBcd;
        break;
      case varDouble:
        dataType_ = ftFloat;
        break;
      case varDate:
        dataType_ = ftDateTime;
        break;
      case varBoolean:
        dataType_ = ftBoolean;
        break;
      case varString:
        dataType_ = ftString;
        break;
      default:
        break;
    }
  }
  value_ = v;
}

QString TParam::AsString() const { return IsNull() ? QString() : value_.AsString(); }
void TParam::SetAsString(const QString& v) {
  dataType_ = ftString;
  SetValue(v);
}
int TParam::AsInteger() const { return IsNull() ? 0 : value_.AsInteger(); }
void TParam::SetAsInteger(int v) {
  dataType_ = ftInteger;
  SetValue(v);
}
void TParam::SetAsSmallInt(int v) {
  dataType_ = ftSmallint;
  SetValue(v);
}
void TParam::SetAsWord(int v) {
  dataType_ = ftWord;
  SetValue(v);
}
qint64 TParam::AsLargeInt() const { return IsNull() ? 0 : value_.AsInt64(); }
void TParam::SetAsLargeInt(qint64 v) {
  dataType_ = ftLargeint;
  SetValue(static_cast<long long>(v));
}
double TParam::AsFloat() const { return IsNull() ? 0 : value_.AsDouble(); }
void TParam::SetAsFloat(double v) {
  dataType_ = ftFloat;
  SetValue(v);
}
Currency TParam::AsCurrency() const { return IsNull() ? Currency{} : value_.AsCurrency(); }
void TParam::SetAsCurrency(Currency v) {
  dataType_ = ftCurrency;
  SetValue(v);
}
void TParam::SetAsBCD(Currency v) {
  dataType_ = ftBCD;
  SetValue(v);
}
TBcd TParam::AsFMTBCD() const { return IsNull() ? TBcd{} : value_.AsBcd(); }
void TParam::SetAsFMTBCD(const TBcd& v) {
  dataType_ = ftFMTBcd;
  SetValue(v);
}
bool TParam::AsBoolean() const { return IsNull() ? false : value_.AsBoolean(); }
void TParam::SetAsBoolean(bool v) {
  dataType_ = ftBoolean;
  SetValue(v);
}
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : value_.AsDateTime(); }
void TParam::SetAsDateTime(TDateTime v) {
  dataType_ = ftDateTime;
  SetValue(Variant::FromDate(v));
}
void TParam::SetAsDate(TDateTime v) {
  dataType_ = ftDate;
  SetValue(Variant::FromDate(v));
}
void TParam::SetAsTime(TDateTime v) {
  dataType_ = ftTime;
  SetValue(Variant::FromDate(v));
}
void TParam::SetAsMemo(const QString& v) {
  dataType_ = ftMemo;
  SetValue(v);
}
QByteArray TParam::AsBlob() const { return IsNull() ? QByteArray() : value_.AsString().toLatin1(); }
void TParam::SetAsBlob(const QByteArray& v) {
  dataType_ = ftBlob;
  SetValue(QString::fromLatin1(v));
}

namespace {

// A number's text without blanks around it and without the thousands separators the program
// prints (the settings' own and the no-break space), with either decimal point read as the
// settings' separator.
QString TypedNumberText(const QString& text) {
  const TFormatSettings& fs = DefaultFormatSettings();
  QString s = text.trimmed();
  s.remove(fs.ThousandSeparator);
  s.remove(QChar(0x00A0));
  s.remove(QChar(0x202F));
  return UserNumberText(s, fs);
}

bool TypedWhole(const QString& text, qint64 low, qint64 high, Variant& value) {
  TBcd bcd;
  if (TryTextToBcd(TypedNumberText(text), bcd, DefaultFormatSettings().DecimalSeparator) !=
      TBcdParse::Ok)
    return false;
  qint64 whole = 0;
  if (!BcdToInt64(bcd, whole) || BcdCompare(bcd, BcdFromInt64(whole)) != 0) return false;
  if (whole < low || whole > high) return false;
  value = high <= 2147483647 ? Variant(static_cast<int>(whole))
                             : Variant(static_cast<long long>(whole));
  return true;
}

}  // namespace

bool TryParamValueOfText(const QString& text, TFieldType type, Variant& value) {
  switch (type) {
    case ftUnknown:
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
      value = text;
      return true;
    case ftSmallint:
      return TypedWhole(text, -32768, 32767, value);
    case ftWord:
      return TypedWhole(text, 0, 65535, value);
    case ftInteger:
    case ftAutoInc:
      return TypedWhole(text, -2147483647LL - 1, 2147483647LL, value);
    case ftLargeint:
      return TypedWhole(text, std::numeric_limits<qint64>::min(),
                        std::numeric_limits<qint64>::max(), value);
    case ftBoolean: {
      const QString t = text.trimmed().toLower();
      if (t == u"true" || t == u"t" || t == u"1") {
        value = true;
      } else if (t == u"false" || t == u"f" || t == u"0") {
        value = false;
      } else {
        return false;
      }
      return true;
    }
    case ftFloat: {
      double d = 0;
      if (!TryStrToFloat(TypedNumberText(text), d) || !std::isfinite(d)) return false;
      value = d;
      return true;
    }
    case ftCurrency: {
      Currency c;
      if (!TryStrToCurr(TypedNumberText(text), c)) return false;
      value = c;
      return true;
    }
    case ftBCD:
    case ftFMTBcd: {
      // Every digit of the text.
      TBcd bcd;
      if (TryTextToBcd(TypedNumberText(text), bcd, DefaultFormatSettings().DecimalSeparator) !=
          TBcdParse::Ok)
        return false;
      value = Variant(bcd);
      return true;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      TDateTime d = 0;
      const QString t = text.trimmed();
      const bool ok = type == ftDate   ? TryStrToDate(t, d)
                      : type == ftTime ? TryStrToTime(t, d)
                                       : TryStrToDateTime(t, d);
      if (!ok) return false;
      value = Variant::FromDate(d);
      return true;
    }
    default:
      value = text;
      return true;
  }
}

QString ParamRefusal(const QString& text, const QString& name) {
  return QStringLiteral("Значение '%1' не подходит для параметра %2.").arg(text, name);
}

void TParam::SetText(const QString& v) {
  Variant value;
  if (!TryParamValueOfText(v, dataType_, value)) throw EConvertError(ParamRefusal(v, name_));
  const TFieldType type = dataType_ == ftUnknown ? ftString : dataType_;
  SetValue(value);
  dataType_ = type;
}

TParam* TParams::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return items_[static_cast<size_t>(index)].get();
}

TParam* TParams::Add() {
  items_.push_back(std::make_unique<TParam>(this));
  return items_.back().get();
}

TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType) {
  TParam* p = Add();
  p->SetName(name);
  p->SetParamType(paramType);
  p->SetDataType(type);
  return p;
}

void TParams::RemoveParam(TParam* param) {
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [param](const auto& p) { return p.get() == param; }),
               items_.end());
}

TParam* TParams::FindParam(const QString& name) const {
  for (const auto& p : items_)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const {
  TParam* p = FindParam(name);
  if (!p) DatabaseError(QString::fromLatin1(SParameterNotFound).arg(name));
  return p;
}

void TParams::Assign(const TParams& source) {
  if (&source == this) return;
  items_.clear();
  for (const auto& p : source.items_) Add()->Assign(*p);
}

void TParams::AssignValues(const TParams& source) {
  for (const auto& p : items_) {
    if (TParam* s = source.FindParam(p->Name())) {
      QString name = p->Name();
      p->Assign(*s);
      p->SetName(name);
    }
  }
}

bool TParams::IsEqual(const TParams& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TParam* a = Items(i);
    const TParam* b = other.Items(i);
    if (a->Name() != b->Name() || a->DataType() != b->DataType() ||
        a->ParamType() != b->ParamType() || a->Bound() != b->Bound() ||
        VarCompareValue(a->Value(), b->Value()) != vrEqual)
      return false;
  }
  return true;
}

Variant TParams::ParamValues(const QString& names) const {
  QStringList list = SplitFieldNames(names);
  if (list.size() == 1) return ParamByName(list[0])->Value();
  Variant result = VarArrayCreate({0, static_cast<int>(list.size()) - 1});
  for (int i = 0; i < list.size(); ++i) result[i] = ParamByName(list[i])->Value();
  return result;
}

void TParams::SetParamValues(const QString& names, const Variant& values) {
  QStringList list = SplitFieldNames(names);
  if (list.size() == 1 && !values.IsArray()) {
    ParamByName(list[0])->SetValue(values);
    return;
  }
  int low = VarArrayLowBound(values, 1);
  for (int i = 0; i < list.size(); ++i) ParamByName(list[i])->SetValue(values[low + i]);
}

namespace {

bool IsNameChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 128;
}

}  // namespace

QString TParams::ParseSQL(const QString& sql, bool doCreate) {
  if (doCreate) Clear();
  QString result;
  result.reserve(sql.size());
  const qsizetype n = sql.size();
  qsizetype i = 0;
  QChar quote;  // null outside a literal
  while (i < n) {
    QChar c = sql.at(i);
    if (!quote.isNull()) {
      result.append(c);
      if (c == quote) quote = QChar();
      ++i;
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
      quote = c;
      result.append(c);
      ++i;
      continue;
    }
    if (c == QLatin1Char(':')) {
      if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
        // "::" is a literal colon (a cast in some dialects).
        result.append(QStringLiteral("::"));
        i += 2;
        continue;
      }
      QString name;
      qsizetype j = i + 1;
      if (j < n && sql.at(j) == QLatin1Char('"')) {
        qsizetype close = sql.indexOf(QLatin1Char('"'), j + 1);
        if (close < 0) close = n;
        name = sql.mid(j + 1, close - j - 1);
        j = std::min(close + 1, n);
      } else {
        while (j < n && IsNameChar(sql.at(j))) ++j;
        name = sql.mid(i + 1, j - i - 1);
      }
      if (name.isEmpty()) {
        result.append(c);
        ++i;
        continue;
      }
      if (doCreate) CreateParam(ftUnknown, name, ptInput);
      result.append(QLatin1Char('?'));
      i = j;
      continue;
    }
    // Comments pass through untouched, so a colon inside them is no marker.
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
      qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
      if (end < 0) end = n;
      result.append(sql.mid(i, end - i));
      i = end;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
      qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
      end = end < 0 ? n : end + 2;
      result.append(sql.mid(i, end - i));
      i = end;
      continue;
    }
    result.append(c);
    ++i;
  }
  return result;
}

}  // namespace quarnel
