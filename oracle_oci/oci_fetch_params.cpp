#include "oracle_oci/oci_fetch_params.h"

#include "oracle_oci/oci_components.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_statement.h"
#include "platform/rtl/formatting.h"

namespace quarnel::oci {

namespace {

[[noreturn]] void BadFetchParam(const char* name) {
  OCIDBErrorFmt(OCIMessage(107), {QString::fromLatin1(name)}, nullptr);
}

// The database whose defaults a data set's settings follow; null for other owners.
TOCICustomDatabase* FollowedDatabase(TComponent* owner) {
  if (auto* dataSet = dynamic_cast<TOCICustomDataSet*>(owner)) return dataSet->GetDatabase();
  return nullptr;
}

}  // namespace

// TOCIFetchParams

TOCIFetchParams::TOCIFetchParams(TComponent* owner) : owner_(owner) {}

const TOCIFetchParams& TOCIFetchParams::For(TBit bit) const {
  if (IsAssigned(bit)) return *this;
  if (TOCICustomDatabase* db = FollowedDatabase(owner_)) return db->DefaultFetchParams();
  return *this;
}

template <class T>
void TOCIFetchParams::Put(TBit bit, T& field, const T& value) {
  if (IsAssigned(bit) && field == value) return;
  field = value;
  assigned_ |= 1u << bit;
}

qint32 TOCIFetchParams::GetPieceBuffSize() const { return For(fpPieceBuffSize).pieceBuffSize_; }
void TOCIFetchParams::SetPieceBuffSize(qint32 value) {
  if (value <= 0) BadFetchParam("PieceBuffSize");
  Put(fpPieceBuffSize, pieceBuffSize_, value);
}

bool TOCIFetchParams::GetPieceBuffOwn() const { return For(fpPieceBuffOwn).pieceBuffOwn_; }
void TOCIFetchParams::SetPieceBuffOwn(bool value) { Put(fpPieceBuffOwn, pieceBuffOwn_, value); }

qint32 TOCIFetchParams::GetRowsetSize() const { return For(fpRowsetSize).rowsetSize_; }
void TOCIFetchParams::SetRowsetSize(qint32 value) {
  if (value <= 0) BadFetchParam("RowsetSize");
  Put(fpRowsetSize, rowsetSize_, value);
}

qint32 TOCIFetchParams::GetFetchExact() const { return For(fpFetchExact).fetchExact_; }
void TOCIFetchParams::SetFetchExact(qint32 value) {
  if (value < -1) BadFetchParam("FetchExact");
  Put(fpFetchExact, fetchExact_, value);
}

qint32 TOCIFetchParams::GetInrecDataSize() const { return For(fpInrecDataSize).inrecDataSize_; }
void TOCIFetchParams::SetInrecDataSize(qint32 value) {
  if (value < 0) BadFetchParam("InrecDataSize");
  Put(fpInrecDataSize, inrecDataSize_, value);
}

bool TOCIFetchParams::GetFetchAll() const { return GetFetchExact() == -1; }
void TOCIFetchParams::SetFetchAll(bool value) {
  SetFetchExact(value ? -1 : 0);
  if (value) {
    if (auto* dataSet = dynamic_cast<TOCICustomDataSet*>(owner_)) dataSet->SetUnidirectional(false);
  }
}

bool TOCIFetchParams::IsStored(TBit bit) const {
  if (!IsAssigned(bit)) return false;
  if (bit == fpRowsetSize) {
    if (auto* dataSet = dynamic_cast<TOCICustomDataSet*>(owner_)) return !dataSet->HasLobColumns();
  }
  return true;
}

void TOCIFetchParams::Assign(const TPersistent* source) {
  if (source == this) return;
  const auto* from = dynamic_cast<const TOCIFetchParams*>(source);
  if (from == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (from->IsAssigned(fpPieceBuffSize)) SetPieceBuffSize(from->GetPieceBuffSize());
  if (from->IsAssigned(fpPieceBuffOwn)) SetPieceBuffOwn(from->GetPieceBuffOwn());
  if (from->IsAssigned(fpRowsetSize)) SetRowsetSize(from->GetRowsetSize());
  if (from->IsAssigned(fpFetchExact)) SetFetchExact(from->GetFetchExact());
  if (from->IsAssigned(fpInrecDataSize)) SetInrecDataSize(from->GetInrecDataSize());
}

void TOCIFetchParams::SetToStatement(TOCIStatement* statement) const {
  statement->SetPieceBuffSize(GetPieceBuffSize());
  statement->SetPieceBuffOwn(GetPieceBuffOwn());
}

void TOCIFetchParams::SetToVariable(TOCIVariable* variable) const {
  variable->SetInrecDataSize(GetInrecDataSize());
}

// TOCIDataFormat

TOCIDataFormat::TOCIDataFormat(TComponent* owner) : owner_(owner) {}

const TOCIDataFormat& TOCIDataFormat::For(TBit bit) const {
  if (IsAssigned(bit)) return *this;
  if (TOCICustomDatabase* db = FollowedDatabase(owner_)) return db->DefaultDataFormat();
  return *this;
}

template <class T>
bool TOCIDataFormat::Put(TBit bit, T& field, const T& value) {
  if (IsAssigned(bit) && field == value) return false;
  field = value;
  assigned_ |= 1u << bit;
  return true;
}

void TOCIDataFormat::PutSwitch(TBit bit, bool& field, bool value) {
  if (Put(bit, field, value)) AnnounceChange();
}

void TOCIDataFormat::PutBool(TBit bit, Variant& field, const Variant& value) {
  if (IsAssigned(bit)) {
    bool same = false;
    try {
      same = VarCompareValue(field, value) == vrEqual;
    } catch (const Exception&) {
      same = false;  // values of kinds that do not compare are different
    }
    if (same) return;
  }
  field = value;
  assigned_ |= 1u << bit;
}

void TOCIDataFormat::AnnounceChange() const {
  if (auto* dataSet = dynamic_cast<TOCICustomDataSet*>(owner_)) {
    dataSet->DataEvent(dePropertyChange, 0);
  } else if (auto* db = dynamic_cast<TOCICustomDatabase*>(owner_)) {
    for (int i = 0; i < db->DataSetCount(); ++i) db->DataSets(i)->DataEvent(dePropertyChange, 0);
  }
}

bool TOCIDataFormat::GetEnableInteger() const { return For(dfEnableInteger).enableInteger_; }
void TOCIDataFormat::SetEnableInteger(bool v) { PutSwitch(dfEnableInteger, enableInteger_, v); }
bool TOCIDataFormat::GetEnableBCD() const { return For(dfEnableBCD).enableBCD_; }
void TOCIDataFormat::SetEnableBCD(bool v) { PutSwitch(dfEnableBCD, enableBCD_, v); }
bool TOCIDataFormat::GetEnableNumber() const { return For(dfEnableNumber).enableNumber_; }
void TOCIDataFormat::SetEnableNumber(bool v) { PutSwitch(dfEnableNumber, enableNumber_, v); }
bool TOCIDataFormat::GetEnableLongString() const {
  return For(dfEnableLongString).enableLongString_;
}
void TOCIDataFormat::SetEnableLongString(bool v) {
  PutSwitch(dfEnableLongString, enableLongString_, v);
}
bool TOCIDataFormat::GetEnableFixedString() const {
  return For(dfEnableFixedString).enableFixedString_;
}
void TOCIDataFormat::SetEnableFixedString(bool v) {
  PutSwitch(dfEnableFixedString, enableFixedString_, v);
}
bool TOCIDataFormat::GetEnableRequired() const { return For(dfEnableRequired).enableRequired_; }
void TOCIDataFormat::SetEnableRequired(bool v) { PutSwitch(dfEnableRequired, enableRequired_, v); }

TOCIVarDataType TOCIDataFormat::GetOBoolType() const { return For(dfOBoolType).oBoolType_; }
void TOCIDataFormat::SetOBoolType(TOCIVarDataType v) { Put(dfOBoolType, oBoolType_, v); }
qint32 TOCIDataFormat::GetOBoolSize() const { return For(dfOBoolSize).oBoolSize_; }
void TOCIDataFormat::SetOBoolSize(qint32 v) { Put(dfOBoolSize, oBoolSize_, v); }
Variant TOCIDataFormat::GetOBoolTrue() const { return For(dfOBoolTrue).oBoolTrue_; }
void TOCIDataFormat::SetOBoolTrue(const Variant& v) { PutBool(dfOBoolTrue, oBoolTrue_, v); }
Variant TOCIDataFormat::GetOBoolFalse() const { return For(dfOBoolFalse).oBoolFalse_; }
void TOCIDataFormat::SetOBoolFalse(const Variant& v) { PutBool(dfOBoolFalse, oBoolFalse_, v); }

QString TOCIDataFormat::GetDateFormat() const { return For(dfDateFormat).dateFormat_; }
void TOCIDataFormat::SetDateFormat(const QString& v) { Put(dfDateFormat, dateFormat_, v); }
QString TOCIDataFormat::GetDateTimeFormat() const { return For(dfDateTimeFormat).dateTimeFormat_; }
void TOCIDataFormat::SetDateTimeFormat(const QString& v) {
  Put(dfDateTimeFormat, dateTimeFormat_, v);
}
QString TOCIDataFormat::GetAssignDateFormat() const {
  return For(dfAssignDateFormat).assignDateFormat_;
}
void TOCIDataFormat::SetAssignDateFormat(const QString& v) {
  Put(dfAssignDateFormat, assignDateFormat_, v);
}
QString TOCIDataFormat::GetAssignDateTimeFormat() const {
  return For(dfAssignDateTimeFormat).assignDateTimeFormat_;
}
void TOCIDataFormat::SetAssignDateTimeFormat(const QString& v) {
  Put(dfAssignDateTimeFormat, assignDateTimeFormat_, v);
}
QChar TOCIDataFormat::GetFixedMacroChar() const { return For(dfFixedMacroChar).fixedMacroChar_; }
void TOCIDataFormat::SetFixedMacroChar(QChar v) { Put(dfFixedMacroChar, fixedMacroChar_, v); }
QChar TOCIDataFormat::GetSQLMacroChar() const { return For(dfSQLMacroChar).sqlMacroChar_; }
void TOCIDataFormat::SetSQLMacroChar(QChar v) { Put(dfSQLMacroChar, sqlMacroChar_, v); }
bool TOCIDataFormat::GetStrsTrim() const { return For(dfStrsTrim).strsTrim_; }
void TOCIDataFormat::SetStrsTrim(bool v) { Put(dfStrsTrim, strsTrim_, v); }
bool TOCIDataFormat::GetStrsEmpty2Null() const { return For(dfStrsEmpty2Null).strsEmpty2Null_; }
void TOCIDataFormat::SetStrsEmpty2Null(bool v) { Put(dfStrsEmpty2Null, strsEmpty2Null_, v); }

void TOCIDataFormat::Assign(const TPersistent* source) {
  if (source == this) return;
  const auto* from = dynamic_cast<const TOCIDataFormat*>(source);
  if (from == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  auto copy = [&](TBit bit, auto get, auto set) {
    if (from->IsAssigned(bit)) (this->*set)((from->*get)());
  };
  copy(dfEnableInteger, &TOCIDataFormat::GetEnableInteger, &TOCIDataFormat::SetEnableInteger);
  copy(dfEnableBCD, &TOCIDataFormat::GetEnableBCD, &TOCIDataFormat::SetEnableBCD);
  copy(dfEnableNumber, &TOCIDataFormat::GetEnableNumber, &TOCIDataFormat::SetEnableNumber);
  copy(dfEnableLongString, &TOCIDataFormat::GetEnableLongString,
       &TOCIDataFormat::SetEnableLongString);
  copy(dfEnableFixedString, &TOCIDataFormat::GetEnableFixedString,
       &TOCIDataFormat::SetEnableFixedString);
  copy(dfEnableRequired, &TOCIDataFormat::GetEnableRequired, &TOCIDataFormat::SetEnableRequired);
  copy(dfOBoolType, &TOCIDataFormat::GetOBoolType, &TOCIDataFormat::SetOBoolType);
  copy(dfOBoolSize, &TOCIDataFormat::GetOBoolSize, &TOCIDataFormat::SetOBoolSize);
  copy(dfOBoolTrue, &TOCIDataFormat::GetOBoolTrue, &TOCIDataFormat::SetOBoolTrue);
  copy(dfOBoolFalse, &TOCIDataFormat::GetOBoolFalse, &TOCIDataFormat::SetOBoolFalse);
  copy(dfDateFormat, &TOCIDataFormat::GetDateFormat, &TOCIDataFormat::SetDateFormat);
  copy(dfDateTimeFormat, &TOCIDataFormat::GetDateTimeFormat, &TOCIDataFormat::SetDateTimeFormat);
  copy(dfAssignDateFormat, &TOCIDataFormat::GetAssignDateFormat,
       &TOCIDataFormat::SetAssignDateFormat);
  copy(dfAssignDateTimeFormat, &TOCIDataFormat::GetAssignDateTimeFormat,
       &TOCIDataFormat::SetAssignDateTimeFormat);
  copy(dfFixedMacroChar, &TOCIDataFormat::GetFixedMacroChar, &TOCIDataFormat::SetFixedMacroChar);
  copy(dfSQLMacroChar, &TOCIDataFormat::GetSQLMacroChar, &TOCIDataFormat::SetSQLMacroChar);
  copy(dfStrsTrim, &TOCIDataFormat::GetStrsTrim, &TOCIDataFormat::SetStrsTrim);
  copy(dfStrsEmpty2Null, &TOCIDataFormat::GetStrsEmpty2Null, &TOCIDataFormat::SetStrsEmpty2Null);
}

void TOCIDataFormat::SetToSelectItem(TOCISelectItem* item) const {
  item->EnableInteger = GetEnableInteger();
  item->EnableBCD = GetEnableBCD();
  item->EnableNumber = GetEnableNumber();
  item->EnableLongString = GetEnableLongString();
  item->EnableFixedString = GetEnableFixedString();
  item->EnableRequired = GetEnableRequired();
}

void TOCIDataFormat::SetToVariable(TOCIVariable* variable) const {
  variable->StrsTrim = GetStrsTrim();
  variable->StrsEmpty2Null = GetStrsEmpty2Null();
  variable->EnableLongString = GetEnableLongString();
}

Variant GetOBoolValue(const TOCIDataFormat* format, bool flag) { return format->OBoolValue(flag); }

TOCIMacroDataType MacroDataTypeOf(const Variant& value) {
  switch (value.VarType()) {
    case varInteger:
    case varInt64:
      return mdInteger;
    case varDouble:
    case varCurrency:
      return mdFloat;
    case varDate:
      return mdDateTime;
    case varString:
      return mdString;
    case varBoolean:
      return mdBoolean;
    default:
      return mdUnknown;
  }
}

QString MacroValueToSQL(const Variant& value, TOCIMacroDataType dataType,
                        const TOCIDataFormat* format) {
  if (value.IsEmpty() || value.IsNull()) return QStringLiteral("NULL");
  switch (dataType) {
    case mdInteger:
      return QString::number(value.AsInteger());
    case mdBoolean: {
      if (format == nullptr) return {};
      const Variant chosen = GetOBoolValue(format, value.AsBoolean());
      return MacroValueToSQL(chosen, MacroDataTypeOf(chosen), format);
    }
    case mdFloat: {
      TFormatSettings fs = DefaultFormatSettings();
      fs.DecimalSeparator = QLatin1Char('.');
      return FloatToStr(value.AsDouble(), fs);
    }
    case mdDate:
    case mdDateTime: {
      if (format == nullptr) return {};
      const bool date = dataType == mdDate;
      const QString text = FormatDateTime(
          date ? format->GetDateFormat() : format->GetDateTimeFormat(), value.AsDateTime());
      return QStringLiteral("to_date('%1', '%2')")
          .arg(text, date ? format->GetAssignDateFormat() : format->GetAssignDateTimeFormat());
    }
    case mdUnknown:
    case mdString: {
      QString text = value.AsString();
      text.replace(QLatin1Char('\''), QLatin1String("''"));
      return u'\'' + text + u'\'';
    }
  }
  return {};
}

}  // namespace quarnel::oci
