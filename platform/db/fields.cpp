#include "platform/db/fields.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/db/dataset.h"
#include "platform/db/scaled_decimal.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

using namespace DBMessages;

// ---------------------------------------------------------------------------------------------
// Type names and date forms

QString FieldTypeName(TFieldType type) {
  static const char* const names[] = {
      "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
      "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
      "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
      "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
      "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
      "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid",
      "ftTimeStamp",  "ftFMTBcd"};
  return type <= ftLastFieldType ? QString::fromLatin1(names[type]) : QString::number(type);
}

QString FieldTypeDisplayName(TFieldType type) {
  static const char* const names[] = {
      "Unknown",     "String",    "SmallInt",  "Integer",    "Word",     "Boolean",    "Float",
      "Currency",    "BCD",       "Date",      "Time",       "DateTime", "Bytes",      "VarBytes",
      "AutoInc",     "Blob",      "Memo",      "Graphic",    "FmtMemo",  "ParadoxOle", "dBaseOle",
      "TypedBinary", "Cursor",    "FixedChar", "WideString", "Largeint", "ADT",        "Array",
      "Reference",   "DataSet",   "OraBlob",   "OraClob",    "Variant",  "Interface",  "IDispatch",
      "Guid",        "TimeStamp", "FMTBcd"};
  return type <= ftLastFieldType ? QString::fromLatin1(names[type]) : QString::number(type);
}

bool IsBlobFieldType(TFieldType type) {
  switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
      return true;
    default:
      return false;
  }
}

qint32 TDateTimeRec::DateToNative(double dateTime) {
  return DateDelta + static_cast<qint32>(std::trunc(dateTime));
}

qint32 TDateTimeRec::TimeToNative(double dateTime) {
  double frac = std::fabs(dateTime - std::trunc(dateTime));
  auto ms = static_cast<qint32>(std::nearbyint(frac * MSecsPerDay));
  return ms >= static_cast<qint32>(MSecsPerDay) ? static_cast<qint32>(MSecsPerDay) - 1 : ms;
}

double TDateTimeRec::DateTimeToNative(double dateTime) {
  return static_cast<double>(DateToNative(dateTime)) * MSecsPerDay + TimeToNative(dateTime);
}

double TDateTimeRec::NativeToDate(qint32 days) { return static_cast<double>(days - DateDelta); }

double TDateTimeRec::NativeToTime(qint32 msecs) { return msecs / MSecsPerDay; }

double TDateTimeRec::NativeToDateTime(double msecs) {
  double date = std::trunc(msecs / MSecsPerDay);
  double time = msecs - date * MSecsPerDay;
  double result = date - DateDelta;
  return result < 0 ? result - time / MSecsPerDay : result + time / MSecsPerDay;
}

QStringList SplitFieldNames(const QString& names) {
  QStringList result;
  for (const QString& part : names.split(QLatin1Char(';'))) {
    QString name = Trim(part);
    if (!name.isEmpty()) result.append(name);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField() {
  Destroying();
  if (dataSet_) {
    try {
      dataSet_->Close();
    } catch (...) {
      // The field goes away whatever its data set thinks.
    }
    if (dataSet_) dataSet_->Fields().Remove(this);
  }
}

void TField::CheckInactive() const {
  if (dataSet_) dataSet_->CheckInactive();
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->CheckInactive();
  if (dataSet) {
    dataSet->CheckInactive();
    if (dataSet->FindField(fieldName_) != nullptr)
      DatabaseError(Msg(SDuplicateFieldName).arg(DisplayName()), dataSet);
  }
  if (dataSet_) dataSet_->Fields().Remove(this);
  if (dataSet) dataSet->Fields().Add(this);
}

void TField::SetFieldName(const QString& name) {
  if (dataSet_ && name.compare(fieldName_, Qt::CaseInsensitive) != 0) {
    dataSet_->CheckInactive();
    if (dataSet_->FindField(name) != nullptr)
      DatabaseError(Msg(SDuplicateFieldName).arg(name), dataSet_);
  }
  fieldName_ = name;
  if (dataSet_) dataSet_->DataEvent(deFieldListChange, 0);
}

void TField::SetSize(int size) {
  CheckInactive();
  CheckTypeSize(size);
  size_ = size;
}

void TField::CheckTypeSize(int size) const {
  if (size != 0) DatabaseError(Msg(SInvalidFieldSize), this);
}

void TField::SetFieldKind(TFieldKind kind) {
  if (fieldKind_ == kind) return;
  CheckInactive();
  fieldKind_ = kind;
}

void TField::SetCalculated(bool value) {
  if (value)
    SetFieldKind(fkCalculated);
  else if (fieldKind_ == fkCalculated)
    SetFieldKind(fkData);
}

void TField::SetLookup(bool value) {
  if (value)
    SetFieldKind(fkLookup);
  else if (fieldKind_ == fkLookup)
    SetFieldKind(fkData);
}

int TField::Index() const { return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1; }

void TField::SetFieldType(TFieldType) {}

void TField::SetLookupDataSet(TDataSet* dataSet) {
  if (lookupDataSet_ == dataSet) return;
  CheckInactive();
  if (lookupDataSet_) RemoveFreeNotification(lookupDataSet_);
  lookupDataSet_ = dataSet;
  if (lookupDataSet_) FreeNotification(lookupDataSet_);
}

void TField::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == lookupDataSet_) lookupDataSet_ = nullptr;
}

void TField::Bind(bool binding) {
  if (fieldKind_ != fkLookup || !binding) return;
  if (lookupDataSet_ == nullptr || keyFields_.isEmpty() || lookupKeyFields_.isEmpty() ||
      lookupResultField_.isEmpty())
    DatabaseError(Msg(SLookupInfoError).arg(DisplayName()), dataSet_);
  std::vector<TField*> list;
  dataSet_->GetFieldList(list, keyFields_);
  lookupDataSet_->Open();
  lookupDataSet_->GetFieldList(list, lookupKeyFields_);
  lookupDataSet_->FieldByName(lookupResultField_);
}

void TField::CalcLookupValue() {
  if (lookupDataSet_ && lookupDataSet_->Active())
    SetAsVariant(lookupDataSet_->Lookup(lookupKeyFields_, dataSet_->FieldValues(keyFields_),
                                        lookupResultField_));
}

bool TField::CanModify() const {
  if (fieldNo_ <= 0 || dataSet_ == nullptr) return false;
  if (dataSet_->State() != dsSetKey) return !readOnly_ && dataSet_->CanModify();
  return isIndexField_;
}

bool TField::GetData(void* buffer, bool nativeFormat) const {
  if (dataSet_ == nullptr) DatabaseError(Msg(SDataSetMissing).arg(DisplayName()));
  if (validating_) {
    if (valueBuffer_ == nullptr) return false;
    if (buffer) {
      if (nativeFormat == valueNative_) {
        bool dateKind = dataType_ == ftDate || dataType_ == ftTime;
        std::memcpy(buffer, valueBuffer_,
                    static_cast<size_t>(!nativeFormat && dateKind ? 8 : DataSize()));
      } else {
        dataSet_->DataConvert(const_cast<TField*>(this), valueBuffer_, buffer, nativeFormat);
      }
    }
    return true;
  }
  return dataSet_->GetFieldData(const_cast<TField*>(this), buffer, nativeFormat);
}

bool TField::GetWholeText(QString& value) const {
  return dataSet_ != nullptr && !validating_ &&
         dataSet_->GetWholeText(const_cast<TField*>(this), value);
}

bool TField::GetTextInPlace(QString& value) const {
  return dataSet_ != nullptr && !validating_ &&
         dataSet_->GetTextInPlace(const_cast<TField*>(this), value);
}

bool TField::GetTextUtf8(QByteArrayView& bytes) const {
  return dataSet_ != nullptr && !validating_ &&
         dataSet_->GetTextUtf8(const_cast<TField*>(this), bytes);
}

void TField::SetData(const void* buffer, bool nativeFormat) {
  if (dataSet_ == nullptr) DatabaseError(Msg(SDataSetMissing).arg(DisplayName()));
  valueBuffer_ = buffer;
  valueNative_ = nativeFormat;
  try {
    dataSet_->SetFieldData(this, buffer, nativeFormat);
  } catch (...) {
    valueBuffer_ = nullptr;
    throw;
  }
  valueBuffer_ = nullptr;
}

void TField::Validate(const void* buffer) {
  if (!OnValidate) return;
  if (valueBuffer_ == nullptr) {
    valueBuffer_ = buffer;
    valueNative_ = true;
  }
  validating_ = true;
  try {
    OnValidate(this);
  } catch (...) {
    validating_ = false;
    throw;
  }
  validating_ = false;
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

void TField::FocusControl() {
  if (dataSet_ && dataSet_->Active())
    dataSet_->DataEvent(deFocusControl, reinterpret_cast<qintptr>(this));
}

void TField::AccessError(const QString& typeName) const {
  DatabaseError(Msg(SFieldAccessError).arg(DisplayName(), typeName));
}

void TField::RangeError(double value, double min, double max) const {
  DatabaseError(Msg(SFieldRangeError)
                    .arg(FloatToStr(value), DisplayName(), FloatToStr(min), FloatToStr(max)));
}

QString TField::GetClassDesc() const {
  QString s = ClassName();
  int i = s.startsWith(QLatin1Char('T')) ? 1 : 0;
  int len = static_cast<int>(s.size());
  if (len - i >= 5 && s.right(5).compare(QStringLiteral("FIELD"), Qt::CaseInsensitive) == 0)
    len -= 5;
  QString result = QLatin1Char('(') + s.mid(i, len - i) + QLatin1Char(')');
  return IsNull() ? result : AnsiUpperCase(result);
}

bool TField::AsBoolean() const { AccessError(QStringLiteral("Boolean")); }
void TField::SetAsBoolean(bool) { AccessError(QStringLiteral("Boolean")); }
Currency TField::AsCurrency() const { return Currency::FromDouble(AsFloat()); }
void TField::SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }
TDateTime TField::AsDateTime() const { AccessError(QStringLiteral("DateTime")); }
void TField::SetAsDateTime(TDateTime) { AccessError(QStringLiteral("DateTime")); }
double TField::AsFloat() const { AccessError(QStringLiteral("Float")); }
void TField::SetAsFloat(double) { AccessError(QStringLiteral("Float")); }
int TField::AsInteger() const { AccessError(QStringLiteral("Integer")); }
void TField::SetAsInteger(int) { AccessError(QStringLiteral("Integer")); }
void TField::SetAsLargeInt(qint64 value) {
  if (value < INT_MIN || value > INT_MAX) RangeError(double(value), INT_MIN, INT_MAX);
  SetAsInteger(static_cast<int>(value));
}
QString TField::AsString() const { return GetClassDesc(); }
void TField::SetAsString(const QString&) { AccessError(QStringLiteral("String")); }
Variant TField::AsVariant() const { AccessError(QStringLiteral("Variant")); }
void TField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    AccessError(QStringLiteral("Variant"));
}

Variant TField::StateValue(TDataSetState state) const {
  if (!dataSet_ || (fieldKind_ != fkData && fieldKind_ != fkInternalCalc)) return Variant::Null();
  TDataSetState save = dataSet_->state_;
  dataSet_->state_ = state;
  try {
    Variant result = AsVariant();
    dataSet_->state_ = save;
    return result;
  } catch (...) {
    dataSet_->state_ = save;
    throw;
  }
}

Variant TField::OldValue() const { return StateValue(dsOldValue); }
Variant TField::CurValue() const { return StateValue(dsCurValue); }
Variant TField::NewValue() const { return StateValue(dsNewValue); }

void TField::SetNewValue(const Variant& value) {
  TDataSetState save = dataSet_->SetTempState(dsNewValue);
  try {
    SetAsVariant(value);
  } catch (...) {
    dataSet_->RestoreState(save);
    throw;
  }
  dataSet_->RestoreState(save);
}

void TField::GetText(QString& text, bool) const { text = AsString(); }

QString TField::Text() const {
  QString text;
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), text, false);
  else
    GetText(text, false);
  return text;
}

QString TField::DisplayText() const {
  QString text;
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), text, true);
  else
    GetText(text, true);
  return text;
}

void TField::SetText(const QString& value) {
  if (OnSetText)
    OnSetText(this, value);
  else
    SetTextValue(value);
}

// ---------------------------------------------------------------------------------------------
// TStringField

TStringField::TStringField(TComponent* owner) : TField(owner) {
  SetDataType(ftString);
  InitSize(20);
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) {
  SetDataType(ftWideString);
}

void TStringField::CheckTypeSize(int size) const {
  if (size < 0 || size > kMaxStringSize) DatabaseError(Msg(SInvalidFieldSize), this);
}

bool TStringField::GetValue(QString& value) const {
  // A value longer than the size (a database that does not hold its columns to their declared
  // sizes) is read whole: the size is the field's width, not a limit on what it reads.
  // The common case asks first: a value read in place is never a cut one, so the order changes
  // nothing that is read.
  if (GetTextInPlace(value) || GetWholeText(value)) return true;
  const int units = 2 * Size() + 1;
  // Short values fit on the stack; the terminating zero is always within the buffer.
  char16_t stackBuf[256];
  std::vector<char16_t> heapBuf;
  char16_t* buf = stackBuf;
  if (units > 256) {
    heapBuf.resize(static_cast<size_t>(units));
    buf = heapBuf.data();
  }
  buf[0] = 0;
  if (!GetData(buf)) return false;
  buf[units - 1] = 0;
  // Values are short: a plain scan for the end and a plain copy beat the library's general
  // decoder, which is needed only for a value that starts with a byte-order mark.
  qsizetype length = 0;
  while (buf[length] != 0) ++length;
  if (length > 0 && (buf[0] == 0xFEFF || buf[0] == 0xFFFE))
    value = QString::fromUtf16(buf, length);
  else
    value = QString(reinterpret_cast<const QChar*>(buf), length);
  return true;
}

QString TStringField::AsString() const {
  QString value;
  GetValue(value);
  return value;
}

void TStringField::SetAsString(const QString& value) {
  const int units = 2 * Size() + 1;
  std::vector<char16_t> buf(static_cast<size_t>(units), 0);
  // Size characters are kept, whatever units they take; a surrogate pair is never cut.
  qsizetype n = 0;
  for (int chars = 0; n < value.size() && chars < Size(); ++chars)
    n += value.at(n).isHighSurrogate() && n + 1 < value.size() ? 2 : 1;
  std::memcpy(buf.data(), value.utf16(), static_cast<size_t>(n) * 2);
  SetData(buf.data());
}

bool TStringField::AsBoolean() const {
  QString s = AsString();
  return s.size() > 0 && QStringLiteral("TtYy").contains(s.at(0));
}

void TStringField::SetAsBoolean(bool value) {
  SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
}

TDateTime TStringField::AsDateTime() const { return StrToDateTime(AsString()); }
void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }
double TStringField::AsFloat() const { return StrToFloat(AsString()); }
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }
int TStringField::AsInteger() const { return StrToInt(AsString()); }
void TStringField::SetAsInteger(int value) { SetAsString(QString::number(value)); }

Variant TStringField::AsVariant() const {
  QString value;
  if (GetValue(value)) return Variant(std::move(value));
  return Variant::Null();
}

void TStringField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsString(VarToStr(value));
}

void TStringField::GetText(QString& text, bool) const { text = AsString(); }

// ---------------------------------------------------------------------------------------------
// Numbers

TNumericField::TNumericField(TComponent* owner) : TField(owner) { SetAlignment(taRightJustify); }

const QString& TNumericField::FormatFor(bool displayText) const {
  return displayText || editFormat_.isEmpty() ? displayFormat_ : editFormat_;
}

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner) { SetDataType(ftInteger); }

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) {
  SetDataType(ftSmallint);
  minRange_ = -32768;
  maxRange_ = 32767;
}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner) {
  SetDataType(ftWord);
  minRange_ = 0;
  maxRange_ = 65535;
}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftAutoInc); }

bool TIntegerField::GetValue(qint32& value) const {
  if (GetDataSize() == 2) {
    if (DataType() == ftWord) {
      quint16 w = 0;
      if (!GetData(&w)) return false;
      value = w;
    } else {
      qint16 s = 0;
      if (!GetData(&s)) return false;
      value = s;
    }
    return true;
  }
  qint32 v = 0;
  if (!GetData(&v)) return false;
  value = v;
  return true;
}

void TIntegerField::CheckRange(qint64 value) const {
  bool custom = minValue_ != 0 || maxValue_ != 0;
  if (value < minRange_ || value > maxRange_ ||
      (custom && (value < minValue_ || value > maxValue_))) {
    if (custom)
      RangeError(double(value), minValue_, maxValue_);
    else
      RangeError(double(value), double(minRange_), double(maxRange_));
  }
}

int TIntegerField::AsInteger() const {
  qint32 v = 0;
  return GetValue(v) ? v : 0;
}

void TIntegerField::SetAsInteger(int value) {
  CheckRange(value);
  if (GetDataSize() == 2) {
    if (DataType() == ftWord) {
      auto w = static_cast<quint16>(value);
      SetData(&w);
    } else {
      auto s = static_cast<qint16>(value);
      SetData(&s);
    }
  } else {
    qint32 v = value;
    SetData(&v);
  }
}

double TIntegerField::AsFloat() const { return AsInteger(); }

void TIntegerField::SetAsFloat(double value) {
  double r = std::nearbyint(value);
  if (r < double(INT_MIN) || r > double(INT_MAX)) RangeError(value, minRange_, maxRange_);
  SetAsInteger(static_cast<int>(r));
}

QString TIntegerField::AsString() const {
  qint32 v = 0;
  return GetValue(v) ? QString::number(v) : QString();
}

void TIntegerField::SetAsString(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  qint64 v = 0;
  if (!TryStrToInt64(value, v)) DatabaseError(Msg(SInvalidIntegerValue).arg(value, DisplayName()));
  CheckRange(v);
  SetAsInteger(static_cast<int>(v));
}

Variant TIntegerField::AsVariant() const {
  qint32 v = 0;
  return GetValue(v) ? Variant(v) : Variant::Null();
}

void TIntegerField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsInteger(value.AsInteger());
}

void TIntegerField::GetText(QString& text, bool displayText) const {
  qint32 v = 0;
  if (!GetValue(v)) {
    text.clear();
    return;
  }
  const QString& fmt = FormatFor(displayText);
  text = fmt.isEmpty() ? QString::number(v) : FormatFloat(fmt, v);
}

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftLargeint);
}

bool TLargeintField::GetValue(qint64& value) const { return GetData(&value); }

qint64 TLargeintField::AsLargeInt() const {
  qint64 v = 0;
  return GetValue(v) ? v : 0;
}

void TLargeintField::SetAsLargeInt(qint64 value) { SetData(&value); }
double TLargeintField::AsFloat() const { return static_cast<double>(AsLargeInt()); }
void TLargeintField::SetAsFloat(double value) {
  SetAsLargeInt(static_cast<qint64>(std::nearbyint(value)));
}
int TLargeintField::AsInteger() const { return static_cast<int>(AsLargeInt()); }
void TLargeintField::SetAsInteger(int value) { SetAsLargeInt(value); }

QString TLargeintField::AsString() const {
  qint64 v = 0;
  return GetValue(v) ? QString::number(v) : QString();
}

void TLargeintField::SetAsString(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  qint64 v = 0;
  if (!TryStrToInt64(value, v)) DatabaseError(Msg(SInvalidIntegerValue).arg(value, DisplayName()));
  SetAsLargeInt(v);
}

Variant TLargeintField::AsVariant() const {
  qint64 v = 0;
  return GetValue(v) ? Variant(static_cast<long long>(v)) : Variant::Null();
}

void TLargeintField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsLargeInt(value.AsInt64());
}

void TLargeintField::GetText(QString& text, bool displayText) const {
  qint64 v = 0;
  if (!GetValue(v)) {
    text.clear();
    return;
  }
  const QString& fmt = FormatFor(displayText);
  text = fmt.isEmpty() ? QString::number(v) : FormatFloat(fmt, static_cast<double>(v));
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(ftFloat); }

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) {
  SetDataType(ftCurrency);
  SetCurrency(true);
}

double TFloatField::AsFloat() const {
  double v = 0;
  return GetData(&v) ? v : 0;
}

void TFloatField::SetAsFloat(double value) {
  if ((minValue_ != 0 || maxValue_ != 0) && (value < minValue_ || value > maxValue_))
    RangeError(value, minValue_, maxValue_);
  SetData(&value);
}

Currency TFloatField::AsCurrency() const { return Currency::FromDouble(AsFloat()); }
void TFloatField::SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }
int TFloatField::AsInteger() const { return static_cast<int>(std::nearbyint(AsFloat())); }
void TFloatField::SetAsInteger(int value) { SetAsFloat(value); }

QString TFloatField::AsString() const {
  double v = 0;
  return GetData(&v) ? FloatToStr(v) : QString();
}

void TFloatField::SetAsString(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  double v = 0;
  if (!TryStrToFloat(UserNumberText(value), v)) DatabaseError(Msg(SInvalidFloatValue).arg(value, DisplayName()));
  SetAsFloat(v);
}

Variant TFloatField::AsVariant() const {
  double v = 0;
  return GetData(&v) ? Variant(v) : Variant::Null();
}

void TFloatField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsFloat(value.AsDouble());
}

void TFloatField::GetText(QString& text, bool displayText) const {
  double v = 0;
  if (!GetData(&v)) {
    text.clear();
    return;
  }
  const QString& fmt = FormatFor(displayText);
  if (!fmt.isEmpty()) {
    text = FormatFloat(fmt, v);
  } else if (currency_) {
    text = FloatToStrF(v, displayText ? TFloatFormat::ffCurrency : TFloatFormat::ffFixed,
                       precision_, DefaultFormatSettings().CurrencyDecimals);
  } else {
    text = FloatToStrF(v, TFloatFormat::ffGeneral, precision_, 0);
  }
}

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
  SetDataType(ftBCD);
  InitSize(4);
}

TFMTBCDField::TFMTBCDField(TComponent* owner) : TBCDField(owner) { SetDataType(ftFMTBcd); }

void TBCDField::CheckTypeSize(int size) const {
  if (size < 0 || size > 32) DatabaseError(Msg(SInvalidFieldSize), this);
}

bool TBCDField::GetValue(Currency& value) const {
  qint64 scaled = 0;
  if (!GetData(&scaled)) return false;
  value = Currency::FromScaled(scaled);
  return true;
}

Currency TBCDField::AsCurrency() const {
  Currency c;
  return GetValue(c) ? c : Currency{};
}

void TBCDField::SetAsCurrency(Currency value) {
  qint64 scaled = value.Scaled;
  SetData(&scaled);
}

double TBCDField::AsFloat() const { return AsCurrency().ToDouble(); }
void TBCDField::SetAsFloat(double value) { SetAsCurrency(Currency::FromDouble(value)); }
int TBCDField::AsInteger() const { return static_cast<int>(std::nearbyint(AsFloat())); }
void TBCDField::SetAsInteger(int value) {
  SetAsCurrency(Currency::FromScaled(static_cast<qint64>(value) * 10000));
}

QString TBCDField::AsString() const {
  Currency c;
  return GetValue(c) ? CurrToStr(c) : QString();
}

void TBCDField::SetAsString(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  Currency c;
  if (!TryStrToCurr(UserNumberText(value), c)) DatabaseError(Msg(SInvalidFloatValue).arg(value, DisplayName()));
  SetAsCurrency(c);
}

Variant TBCDField::AsVariant() const {
  Currency c;
  return GetValue(c) ? Variant(c) : Variant::Null();
}

void TBCDField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsCurrency(value.AsCurrency());
}

void TBCDField::GetText(QString& text, bool displayText) const {
  Currency c;
  if (!GetValue(c)) {
    text.clear();
    return;
  }
  const QString& fmt = FormatFor(displayText);
  if (!fmt.isEmpty()) {
    text = FormatCurr(fmt, c);
  } else if (currency_) {
    text = CurrToStrF(c, displayText ? TFloatFormat::ffCurrency : TFloatFormat::ffFixed,
                      DefaultFormatSettings().CurrencyDecimals);
  } else {
    text = CurrToStrF(c, TFloatFormat::ffGeneral, 0);
  }
}

void TFMTBCDField::CheckTypeSize(int size) const {
  if (size < 0 || size > kMaxBcdScale) DatabaseError(Msg(SInvalidFieldSize), this);
}

bool TFMTBCDField::GetValue(TBcd& value) const { return GetData(&value); }

TBcd TFMTBCDField::AsBCD() const {
  TBcd value;
  return GetValue(value) ? value : TBcd{};
}

void TFMTBCDField::SetAsBCD(const TBcd& value) {
  TBcd stored;
  if (!BcdNormalize(value, Precision(), Size(), stored))
    RaiseValueOverflow(BcdToText(value, DefaultFormatSettings().DecimalSeparator), DisplayName(),
                       DataType());
  SetData(&stored);
}

Currency TFMTBCDField::AsCurrency() const {
  TBcd value;
  Currency c;
  if (!GetValue(value)) return Currency{};
  if (!BcdToCurrency(value, c)) RaiseValueOverflow(AsString(), DisplayName(), ftCurrency);
  return c;
}

void TFMTBCDField::SetAsCurrency(Currency value) { SetAsBCD(BcdFromCurrency(value)); }

double TFMTBCDField::AsFloat() const {
  TBcd value;
  return GetValue(value) ? BcdToDouble(value) : 0;
}

void TFMTBCDField::SetAsFloat(double value) {
  TBcd bcd;
  if (!BcdFromDouble(value, bcd)) RaiseValueOverflow(FloatToStr(value), DisplayName(), DataType());
  SetAsBCD(bcd);
}

qint64 TFMTBCDField::AsLargeInt() const {
  TBcd value;
  qint64 whole = 0;
  if (!GetValue(value)) return 0;
  if (!BcdToInt64(value, whole)) RaiseValueOverflow(AsString(), DisplayName(), ftLargeint);
  return whole;
}

void TFMTBCDField::SetAsLargeInt(qint64 value) { SetAsBCD(BcdFromInt64(value)); }

int TFMTBCDField::AsInteger() const {
  const qint64 v = AsLargeInt();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    RaiseValueOverflow(AsString(), DisplayName(), ftInteger);
  return static_cast<int>(v);
}

void TFMTBCDField::SetAsInteger(int value) { SetAsLargeInt(value); }

QString TFMTBCDField::AsString() const {
  TBcd value;
  return GetValue(value) ? BcdToText(value, DefaultFormatSettings().DecimalSeparator) : QString();
}

void TFMTBCDField::SetAsString(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  TBcd bcd;
  switch (TryTextToBcd(value, bcd, DefaultFormatSettings().DecimalSeparator)) {
    case TBcdParse::Ok:
      SetAsBCD(bcd);
      break;
    case TBcdParse::Overflow:
      RaiseValueOverflow(value, DisplayName(), DataType());
    case TBcdParse::Invalid:
      DatabaseError(Msg(SInvalidFloatValue).arg(value, DisplayName()));
  }
}

Variant TFMTBCDField::AsVariant() const {
  TBcd value;
  return GetValue(value) ? Variant(value) : Variant::Null();
}

void TFMTBCDField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) {
    Clear();
    return;
  }
  if (value.VarType() == varString) {
    SetAsString(value.AsString());
    return;
  }
  TBcd bcd;
  try {
    bcd = value.AsBcd();
  } catch (const EVariantError&) {
    RaiseValueOverflow(VarToStr(value), DisplayName(), DataType());
  }
  SetAsBCD(bcd);
}

void TFMTBCDField::GetText(QString& text, bool displayText) const {
  TBcd value;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  const QString& fmt = FormatFor(displayText);
  text = fmt.isEmpty() ? BcdToText(value, DefaultFormatSettings().DecimalSeparator)
                      : FormatBcd(fmt, value);
}

// ---------------------------------------------------------------------------------------------
// Booleans and dates

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) {
  SetDataType(ftBoolean);
  SetDisplayValues(QStringLiteral("True;False"));
}

void TBooleanField::SetDisplayValues(const QString& value) {
  displayValues_ = value;
  int p = static_cast<int>(value.indexOf(QLatin1Char(';')));
  if (p < 0) {
    trueText_ = value;
    falseText_.clear();
  } else {
    trueText_ = value.left(p);
    falseText_ = value.mid(p + 1);
  }
}

bool TBooleanField::AsBoolean() const {
  qint16 b = 0;
  return GetData(&b) && b != 0;
}

void TBooleanField::SetAsBoolean(bool value) {
  qint16 b = value ? -1 : 0;
  SetData(&b);
}

QString TBooleanField::AsString() const {
  qint16 b = 0;
  if (!GetData(&b)) return {};
  return b != 0 ? trueText_ : falseText_;
}

void TBooleanField::SetAsString(const QString& value) {
  int len = static_cast<int>(value.size());
  if (len == 0) {
    if (falseText_.isEmpty())
      SetAsBoolean(false);
    else if (trueText_.isEmpty())
      SetAsBoolean(true);
    else
      Clear();
    return;
  }
  if (AnsiCompareText(value, falseText_.left(len)) == 0)
    SetAsBoolean(false);
  else if (AnsiCompareText(value, trueText_.left(len)) == 0)
    SetAsBoolean(true);
  else
    DatabaseError(Msg(SInvalidBoolValue).arg(value, DisplayName()));
}

Variant TBooleanField::AsVariant() const {
  qint16 b = 0;
  return GetData(&b) ? Variant(b != 0) : Variant::Null();
}

void TBooleanField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsBoolean(value.AsBoolean());
}

void TBooleanField::GetText(QString& text, bool) const { text = AsString(); }

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) { SetDataType(ftDateTime); }
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftDate); }
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftTime); }

bool TDateTimeField::GetValue(TDateTime& value) const { return GetData(&value, false); }

TDateTime TDateTimeField::AsDateTime() const {
  TDateTime v = 0;
  return GetValue(v) ? v : 0;
}

void TDateTimeField::SetAsDateTime(TDateTime value) { SetData(&value, false); }
double TDateTimeField::AsFloat() const { return AsDateTime(); }
void TDateTimeField::SetAsFloat(double value) { SetAsDateTime(value); }

QString TDateTimeField::AsString() const {
  QString text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetAsString(const QString& value) {
  if (value.isEmpty()) {
    Clear();
    return;
  }
  TDateTime v = 0;
  const bool ok = DataType() == ftDate   ? TryStrToDate(value, v)
                  : DataType() == ftTime ? TryStrToTime(value, v)
                                         : TryStrToDateTime(value, v);
  if (!ok) DatabaseError(Msg(SInvalidDateValue).arg(value, DisplayName()));
  SetAsDateTime(v);
}

Variant TDateTimeField::AsVariant() const {
  TDateTime v = 0;
  return GetValue(v) ? Variant::FromDate(v) : Variant::Null();
}

void TDateTimeField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsDateTime(value.AsDateTime());
}

void TDateTimeField::GetText(QString& text, bool displayText) const {
  TDateTime v = 0;
  if (!GetValue(v)) {
    text.clear();
    return;
  }
  if (displayText && !displayFormat_.isEmpty()) {
    text = FormatDateTime(displayFormat_, v);
    return;
  }
  switch (DataType()) {
    case ftDate:
      text = FormatDateTime(DefaultFormatSettings().ShortDateFormat, v);
      break;
    case ftTime:
      text = FormatDateTime(DefaultFormatSettings().LongTimeFormat, v);
      break;
    default:
      text = DateTimeToStr(v);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Bytes and blobs

TBinaryField::TBinaryField(TComponent* owner) : TField(owner) {}

void TBinaryField::CheckTypeSize(int size) const {
  if (size <= 0 || size > kMaxStringSize) DatabaseError(Msg(SInvalidFieldSize), this);
}

QByteArray TBinaryField::AsBytes() const {
  QByteArray bytes(DataSize(), '\0');
  if (!GetData(bytes.data())) return {};
  return bytes;
}

void TBinaryField::SetAsBytes(const QByteArray& value) {
  QByteArray bytes(DataSize(), '\0');
  std::memcpy(bytes.data(), value.constData(),
              static_cast<size_t>(std::min<qsizetype>(value.size(), bytes.size())));
  SetData(bytes.constData());
}

QString TBinaryField::AsString() const { return QString::fromLatin1(AsBytes()); }
void TBinaryField::SetAsString(const QString& value) { SetAsBytes(value.toLatin1()); }

Variant TBinaryField::AsVariant() const {
  if (IsNull()) return Variant::Null();
  return Variant(AsString());
}

void TBinaryField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetAsString(VarToStr(value));
}

void TBinaryField::GetText(QString& text, bool) const { text = GetClassDesc(); }

TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner) {
  SetDataType(ftBytes);
  InitSize(16);
}

TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner) {
  SetDataType(ftVarBytes);
  InitSize(16);
}

QByteArray TVarBytesField::AsBytes() const {
  QByteArray bytes(DataSize(), '\0');
  if (!GetData(bytes.data())) return {};
  quint16 len = 0;
  std::memcpy(&len, bytes.constData(), 2);
  return bytes.mid(2, std::min<int>(len, Size()));
}

void TVarBytesField::SetAsBytes(const QByteArray& value) {
  QByteArray bytes(DataSize(), '\0');
  auto len = static_cast<quint16>(std::min<qsizetype>(value.size(), Size()));
  std::memcpy(bytes.data(), &len, 2);
  std::memcpy(bytes.data() + 2, value.constData(), len);
  SetData(bytes.constData());
}

TBlobField::TBlobField(TComponent* owner) : TField(owner) { SetDataType(ftBlob); }
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetDataType(ftMemo); }
TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { SetDataType(ftGraphic); }
TDataSetField::TDataSetField(TComponent* owner) : TField(owner) { SetDataType(ftDataSet); }

TDataSetField::~TDataSetField() {
  // The parent closed its nested data sets before its fields go; the nested one only loses
  // its field here.
  if (nestedDataSet_ == nullptr || !linked_) return;
  TDataSet* nested = nestedDataSet_;
  nestedDataSet_ = nullptr;
  nested->dataSetField_ = nullptr;
  if (nestedParent_ != nullptr) nestedParent_->RemoveNestedDataSet(nested);
}

void TDataSetField::AssignNestedDataSet(TDataSet* value) {
  if (nestedDataSet_ != nullptr && linked_) {
    TDataSet* old = nestedDataSet_;
    nestedDataSet_ = nullptr;
    old->Close();
    old->dataSetField_ = nullptr;
    if (nestedParent_ != nullptr) nestedParent_->RemoveNestedDataSet(old);
    nestedParent_ = nullptr;
  }
  if (value != nullptr && DataSet() != nullptr) {
    nestedParent_ = DataSet();
    nestedParent_->AddNestedDataSet(value);
  }
  nestedDataSet_ = value;
  linked_ = value != nullptr;
}

void TBlobField::CheckTypeSize(int size) const {
  if (size < 0) DatabaseError(Msg(SInvalidFieldSize), this);
}

bool TBlobField::IsMemoKind() const {
  return DataType() == ftMemo || DataType() == ftFmtMemo || DataType() == ftOraClob;
}

QByteArray TBlobField::AsBytes() const {
  if (DataSet() == nullptr) DatabaseError(Msg(SDataSetMissing).arg(DisplayName()));
  std::unique_ptr<TStream> stream =
      DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  if (!stream) return {};
  stream->SetPosition(0);
  return stream->ReadBytes(stream->Size());
}

void TBlobField::SetAsBytes(const QByteArray& value) {
  if (DataSet() == nullptr) DatabaseError(Msg(SDataSetMissing).arg(DisplayName()));
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmWrite);
  if (!stream) AccessError(QStringLiteral("Blob"));
  stream->WriteBytes(value);
}

int TBlobField::BlobSize() const {
  if (DataSet() == nullptr) return 0;
  std::unique_ptr<TStream> stream =
      DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  return stream ? static_cast<int>(stream->Size()) : 0;
}

bool TBlobField::BlobTextIsUtf8() const {
  return DataSet() != nullptr && DataSet()->BlobTextIsUtf8();
}

// Memos are kept as UTF-8. Text in a binary blob is the connection's: UTF-8 where the connection
// declares it and the bytes are valid UTF-8, else the users' code page 1251.
QString TBlobField::AsString() const {
  QByteArray bytes = AsBytes();
  if (IsMemoKind()) return QString::fromUtf8(bytes);
  if (BlobTextIsUtf8()) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
  }
  return DecodeCodePage(TCodePage::Cp1251, bytes);
}

void TBlobField::SetAsString(const QString& value) {
  if (IsMemoKind() || BlobTextIsUtf8()) {
    SetAsBytes(value.toUtf8());
    return;
  }
  bool replaced = false;
  const QByteArray bytes = EncodeCodePage(TCodePage::Cp1251, value, &replaced);
  if (replaced)
    DatabaseError(QStringLiteral("Текст не помещается в поле %1: в кодовой странице 1251 нет "
                                 "некоторых его знаков")
                      .arg(DisplayName()),
                  this);
  SetAsBytes(bytes);
}

// The value of a binary blob as a Variant is its bytes, one character each, as parameters and
// the classic runtime carry binary strings; a memo's is its text.
Variant TBlobField::AsVariant() const {
  if (IsNull()) return Variant::Null();
  if (IsMemoKind()) return Variant(AsString());
  return Variant(QString::fromLatin1(AsBytes()));
}

void TBlobField::SetAsVariant(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else if (IsMemoKind())
    SetAsString(VarToStr(value));
  else
    SetAsBytes(VarToStr(value).toLatin1());
}

void TBlobField::GetText(QString& text, bool) const { text = GetClassDesc(); }
void TBlobField::SetTextValue(const QString& text) { SetAsString(text); }

void TBlobField::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  SetAsBytes(stream.ReadBytes(stream.Size()));
}

void TBlobField::SaveToStream(TStream& stream) const { stream.WriteBytes(AsBytes()); }

void TBlobField::LoadFromFile(const QString& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TBlobField::SaveToFile(const QString& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

// ---------------------------------------------------------------------------------------------
// Field classes by type

namespace {
template <typename T>
TField* Make(TComponent* owner) {
  return new T(owner);
}
}  // namespace

TFieldFactory DefaultFieldClass(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
      return &Make<TStringField>;
    case ftWideString:
      return &Make<TWideStringField>;
    case ftSmallint:
      return &Make<TSmallintField>;
    case ftInteger:
      return &Make<TIntegerField>;
    case ftWord:
      return &Make<TWordField>;
    case ftAutoInc:
      return &Make<TAutoIncField>;
    case ftLargeint:
      return &Make<TLargeintField>;
    case ftBoolean:
      return &Make<TBooleanField>;
    case ftFloat:
      return &Make<TFloatField>;
    case ftCurrency:
      return &Make<TCurrencyField>;
    case ftBCD:
      return &Make<TBCDField>;
    case ftFMTBcd:
      return &Make<TFMTBCDField>;
    case ftDate:
      return &Make<TDateField>;
    case ftTime:
      return &Make<TTimeField>;
    case ftDateTime:
    case ftTimeStamp:
      return &Make<TDateTimeField>;
    case ftBytes:
      return &Make<TBytesField>;
    case ftVarBytes:
      return &Make<TVarBytesField>;
    case ftMemo:
      return &Make<TMemoField>;
    case ftGraphic:
      return &Make<TGraphicField>;
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
      return &Make<TBlobField>;
    case ftDataSet:
      return &Make<TDataSetField>;
    default:
      return nullptr;
  }
}

// Field classes that serve several kinds take the kind they were created for.
void TStringField::SetFieldType(TFieldType type) {
  if (type == ftString || type == ftFixedChar || type == ftGuid || type == ftWideString) {
    SetDataType(type);
    fixedChar_ = type == ftFixedChar;
  }
}

void TBlobField::SetFieldType(TFieldType type) {
  if (IsBlobFieldType(type)) SetDataType(type);
}

void TDateTimeField::SetFieldType(TFieldType type) {
  if (type == ftDateTime || type == ftTimeStamp) SetDataType(type);
}

// ---------------------------------------------------------------------------------------------
// TFields

TFields::~TFields() {
  for (TField* field : list_) field->dataSet_ = nullptr;
}

TField* TFields::Fields(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(Msg(SFieldIndexError), dataSet_);
  return list_[static_cast<size_t>(index)];
}

TField* TFields::FindField(const QString& name) const {
  // The exact spelling is the common case and much cheaper to compare.
  for (TField* field : list_)
    if (field->FieldName() == name) return field;
  for (TField* field : list_)
    if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field;
  return nullptr;
}

TField* TFields::FieldByName(const QString& name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseError(Msg(SFieldNotFound).arg(name), dataSet_);
  return field;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  for (TField* field : list_)
    if (field->FieldNo() == fieldNo) return field;
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i] == field) return static_cast<int>(i);
  return -1;
}

void TFields::GetFieldNames(TStrings& list) const {
  for (TField* field : list_) list.Add(field->FieldName());
}

void TFields::Add(TField* field) {
  list_.push_back(field);
  field->dataSet_ = dataSet_;
  if (dataSet_) dataSet_->DataEvent(deFieldListChange, 0);
}

void TFields::Remove(TField* field) {
  auto it = std::find(list_.begin(), list_.end(), field);
  if (it == list_.end()) return;
  list_.erase(it);
  field->dataSet_ = nullptr;
  if (dataSet_ && !dataSet_->IsDestroying()) dataSet_->DataEvent(deFieldListChange, 0);
}

void TFields::Clear() {
  while (!list_.empty()) {
    TField* field = list_.back();
    list_.pop_back();
    field->dataSet_ = nullptr;
    delete field;
  }
}

void TFields::SetFieldIndex(TField* field, int index) {
  int cur = IndexOf(field);
  if (cur < 0) return;
  index = std::clamp(index, 0, Count() - 1);
  list_.erase(list_.begin() + cur);
  list_.insert(list_.begin() + index, field);
  if (dataSet_) dataSet_->DataEvent(deFieldListChange, 0);
}

// ---------------------------------------------------------------------------------------------
// Field and index definitions

TFieldDef::TFieldDef(TFieldDefs* owner, const QString& name, TFieldType type, int size,
                     bool required, int fieldNo)
    : owner_(owner), name_(name), dataType_(type), size_(size), fieldNo_(fieldNo) {
  SetRequired(required);
}

int TFieldDef::Index() const {
  for (int i = 0; i < owner_->Count(); ++i)
    if (owner_->Items(i) == this) return i;
  return -1;
}

TField* TFieldDef::CreateField(TComponent* owner, const QString& fieldName) const {
  TFieldFactory factory = FieldClass();
  if (factory == nullptr) DatabaseError(Msg(SUnknownFieldType).arg(name_), owner_->DataSet());
  TField* field = factory(owner);
  try {
    field->CheckTypeSize(size_);
    field->size_ = size_;
    field->fieldName_ = fieldName.isEmpty() ? name_ : fieldName;
    field->SetRequired(attributes_.testFlag(faRequired));
    field->SetReadOnly(attributes_.testFlag(faReadonly));
    field->SetFieldType(dataType_);
    if (auto* bcd = dynamic_cast<TBCDField*>(field)) bcd->SetPrecision(precision_);
    if (internalCalc_) field->SetFieldKind(fkInternalCalc);
    field->SetDataSet(owner_->DataSet());
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

TFieldDef* TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return items_[static_cast<size_t>(index)].get();
}

TFieldDef* TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
  if (name.isEmpty()) DatabaseError(Msg(SFieldNameMissing), dataSet_);
  items_.push_back(std::make_unique<TFieldDef>(this, name, type, size, required, Count() + 1));
  updated_ = false;
  return items_.back().get();
}

TFieldDef* TFieldDefs::AddFieldDef() {
  items_.push_back(std::make_unique<TFieldDef>(this, QString(), ftUnknown, 0, false, Count() + 1));
  updated_ = false;
  return items_.back().get();
}

void TFieldDefs::Clear() {
  items_.clear();
  updated_ = false;
}

int TFieldDefs::IndexOf(const QString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseError(Msg(SFieldNotFound).arg(name), dataSet_);
  return items_[static_cast<size_t>(index)].get();
}

TFieldDef* TFieldDefs::FindByFieldNo(int fieldNo) const {
  for (const auto& def : items_)
    if (def->FieldNo() == fieldNo) return def.get();
  return nullptr;
}

void TFieldDefs::Update() {
  if (dataSet_) dataSet_->InitFieldDefs();
  updated_ = true;
}

TIndexDef* TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return items_[static_cast<size_t>(index)].get();
}

TIndexDef* TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options) {
  items_.push_back(std::make_unique<TIndexDef>(name, fields, options));
  return items_.back().get();
}

int TIndexDefs::IndexOf(const QString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

TIndexDef* TIndexDefs::Find(const QString& name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseError(Msg(SIndexNotFound).arg(name), dataSet_);
  return items_[static_cast<size_t>(index)].get();
}

TIndexDef* TIndexDefs::GetIndexForFields(const QString& fields, bool caseInsensitive) const {
  QStringList wanted = SplitFieldNames(fields);
  if (wanted.isEmpty()) return nullptr;
  for (const auto& def : items_) {
    if (def->Options().testFlag(ixExpression)) continue;
    if (caseInsensitive != def->Options().testFlag(ixCaseInsensitive) && caseInsensitive) continue;
    QStringList have = SplitFieldNames(def->Fields());
    if (have.size() < wanted.size()) continue;
    bool match = true;
    for (qsizetype i = 0; i < wanted.size() && match; ++i)
      match = have[i].compare(wanted[i], Qt::CaseInsensitive) == 0;
    if (match) return def.get();
  }
  return nullptr;
}

void TIndexDefs::Update() {
  if (dataSet_) dataSet_->UpdateIndexDefs();
  updated_ = true;
}

}  // namespace quarnel
