#pragma once
// The fetch parameters and the data format of the set. A database owns one of each as its
// defaults; a data set owns one of each that keeps only what was assigned to it, and every other
// setting follows the defaults of the data set's database (the follow rule). Each setting has an
// assigned bit; only assigned settings are stored and copied.
#include <QString>

#include "oracle_oci/oci_variable.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/variant.h"

namespace quarnel {
class TComponent;
}

namespace quarnel::oci {

class TOCICustomDatabase;
class TOCICustomDataSet;
class TOCIStatement;
class TOCIVariable;
class TOCISelectItem;

class TOCIFetchParams final : public TPersistent {
  QUARNEL_OBJECT(TOCIFetchParams, TPersistent)

 public:
  enum TBit { fpPieceBuffSize, fpPieceBuffOwn, fpRowsetSize, fpFetchExact, fpInrecDataSize };

  // owner: a data set, a database or nothing; not owned.
  explicit TOCIFetchParams(TComponent* owner = nullptr);

  qint32 GetPieceBuffSize() const;
  void SetPieceBuffSize(qint32 value);  // 0 or less: NOE107
  bool GetPieceBuffOwn() const;
  void SetPieceBuffOwn(bool value);
  qint32 GetRowsetSize() const;
  void SetRowsetSize(qint32 value);  // 0 or less: NOE107
  qint32 GetFetchExact() const;
  void SetFetchExact(qint32 value);  // below -1: NOE107
  qint32 GetInrecDataSize() const;
  void SetInrecDataSize(qint32 value);  // below 0: NOE107
  // FetchExact -1; True on a data set's parameters also turns the data set's Unidirectional off.
  bool GetFetchAll() const;
  void SetFetchAll(bool value);

  bool IsAssigned(TBit bit) const { return (assigned_ & (1u << bit)) != 0; }
  // The stored tests: the assigned bit; RowsetSize also not for a data set with LOB columns.
  bool IsStored(TBit bit) const;
  void Assign(const TPersistent* source) override;
  TComponent* Owner() const { return owner_; }

  // Hand the values to the layers below.
  void SetToStatement(TOCIStatement* statement) const;
  void SetToVariable(TOCIVariable* variable) const;

 private:
  const TOCIFetchParams& For(TBit bit) const;
  template <class T>
  void Put(TBit bit, T& field, const T& value);

  TComponent* owner_;
  unsigned assigned_ = 0;
  qint32 pieceBuffSize_ = 4000;
  bool pieceBuffOwn_ = false;
  qint32 rowsetSize_ = 10;
  qint32 fetchExact_ = 0;
  qint32 inrecDataSize_ = 4000;
};

class TOCIDataFormat final : public TPersistent {
  QUARNEL_OBJECT(TOCIDataFormat, TPersistent)

 public:
  enum TBit {
    dfEnableInteger,
    dfEnableBCD,
    dfEnableNumber,
    dfEnableLongString,
    dfEnableFixedString,
    dfEnableRequired,
    dfOBoolType,
    dfOBoolSize,
    dfOBoolTrue,
    dfOBoolFalse,
    dfDateFormat,
    dfDateTimeFormat,
    dfAssignDateFormat,
    dfAssignDateTimeFormat,
    dfFixedMacroChar,
    dfSQLMacroChar,
    dfStrsTrim,
    dfStrsEmpty2Null
  };

  explicit TOCIDataFormat(TComponent* owner = nullptr);

  bool GetEnableInteger() const;
  void SetEnableInteger(bool value);
  bool GetEnableBCD() const;
  void SetEnableBCD(bool value);
  bool GetEnableNumber() const;
  void SetEnableNumber(bool value);
  bool GetEnableLongString() const;
  void SetEnableLongString(bool value);
  bool GetEnableFixedString() const;
  void SetEnableFixedString(bool value);
  bool GetEnableRequired() const;
  void SetEnableRequired(bool value);
  TOCIVarDataType GetOBoolType() const;
  void SetOBoolType(TOCIVarDataType value);
  qint32 GetOBoolSize() const;
  void SetOBoolSize(qint32 value);
  Variant GetOBoolTrue() const;
  void SetOBoolTrue(const Variant& value);
  Variant GetOBoolFalse() const;
  void SetOBoolFalse(const Variant& value);
  QString GetDateFormat() const;
  void SetDateFormat(const QString& value);
  QString GetDateTimeFormat() const;
  void SetDateTimeFormat(const QString& value);
  QString GetAssignDateFormat() const;
  void SetAssignDateFormat(const QString& value);
  QString GetAssignDateTimeFormat() const;
  void SetAssignDateTimeFormat(const QString& value);
  QChar GetFixedMacroChar() const;
  void SetFixedMacroChar(QChar value);
  QChar GetSQLMacroChar() const;
  void SetSQLMacroChar(QChar value);
  bool GetStrsTrim() const;
  void SetStrsTrim(bool value);
  bool GetStrsEmpty2Null() const;
  void SetStrsEmpty2Null(bool value);

  bool IsAssigned(TBit bit) const { return (assigned_ & (1u << bit)) != 0; }
  bool IsStored(TBit bit) const { return IsAssigned(bit); }
  void Assign(const TPersistent* source) override;
  TComponent* Owner() const { return owner_; }

  // Hand the switches to a described select item and to a fetch variable.
  void SetToSelectItem(TOCISelectItem* item) const;
  void SetToVariable(TOCIVariable* variable) const;

  // The own OBoolTrue (flag True) or OBoolFalse, without the follow rule.
  Variant OBoolValue(bool flag) const { return flag ? oBoolTrue_ : oBoolFalse_; }

 private:
  const TOCIDataFormat& For(TBit bit) const;
  template <class T>
  bool Put(TBit bit, T& field, const T& value);
  void PutSwitch(TBit bit, bool& field, bool value);
  void PutBool(TBit bit, Variant& field, const Variant& value);
  // The data sets that a change of a mapping switch concerns.
  void AnnounceChange() const;

  TComponent* owner_;
  unsigned assigned_ = 0;
  bool enableInteger_ = false;
  bool enableBCD_ = false;
  bool enableNumber_ = false;
  bool enableLongString_ = false;
  bool enableFixedString_ = false;
  bool enableRequired_ = true;
  TOCIVarDataType oBoolType_ = otSmallInt;
  qint32 oBoolSize_ = 4;
  Variant oBoolTrue_ = 1;
  Variant oBoolFalse_ = 0;
  QString dateFormat_ = QStringLiteral("dd.mm.yyyy");
  QString dateTimeFormat_ = QStringLiteral("dd.mm.yyyy hh:nn:ss");
  QString assignDateFormat_ = QStringLiteral("dd.mm.yyyy");
  QString assignDateTimeFormat_ = QStringLiteral("dd.mm.yyyy hh24:mi:ss");
  QChar fixedMacroChar_ = QLatin1Char('&');
  QChar sqlMacroChar_ = QLatin1Char('%');
  bool strsTrim_ = true;
  bool strsEmpty2Null_ = true;
};

// A copy of the format's own OBoolTrue or OBoolFalse.
Variant GetOBoolValue(const TOCIDataFormat* format, bool flag);

enum TOCIMacroDataType { mdUnknown, mdString, mdInteger, mdBoolean, mdFloat, mdDate, mdDateTime };

// The data type a value implies.
TOCIMacroDataType MacroDataTypeOf(const Variant& value);
// A macro value as SQL text. A quote inside a string value is doubled, so that the value stays
// one literal. format may be null: Boolean and date values then give an empty text.
QString MacroValueToSQL(const Variant& value, TOCIMacroDataType dataType,
                        const TOCIDataFormat* format);

}  // namespace quarnel::oci
