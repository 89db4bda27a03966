#pragma once
// Fields: the typed view of one column of a data set's current record. A field reads and writes
// its value through its data set (GetFieldData/SetFieldData) in the native buffer format of its
// type:
//   ftString, ftFixedChar, ftWideString  UTF-16 code units, zero-terminated; Size counts
//   characters,
//                                        so DataSize (2*Size+1)*2 holds Size surrogate pairs
//   ftSmallint, ftWord                   16-bit; ftInteger, ftAutoInc 32-bit; ftLargeint 64-bit
//   ftBoolean                            16-bit, non-zero is True
//   ftFloat, ftCurrency                  double
//   ftBCD                                Currency (value x 10000 in 64 bits)
//   ftFMTBcd                             TBcd (34 bytes: up to 64 digits; Size decimals)
//   ftDate / ftTime / ftDateTime         TDateTimeRec forms (32-bit days, 32-bit ms, double ms)
//   ftBytes / ftVarBytes                 Size bytes / 16-bit length + Size bytes
//   blob kinds                           no data in the buffer: CreateBlobStream reads them
// Fields are components: their owner (the data set for default fields, a form or the data set
// for persistent ones) frees them; a field that dies leaves its data set's field list.
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/db_types.h"
#include "platform/rtl/component.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TDataSet;
class TField;
class TFieldDefs;
class TStream;
class TStrings;

using TFieldNotifyEvent = std::function<void(TField* sender)>;
using TFieldGetTextEvent = std::function<void(TField* sender, QString& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField* sender, const QString& text)>;

class TField : public TComponent {
  QUARNEL_OBJECT(TField, TComponent)

 public:
  explicit TField(TComponent* owner = nullptr);
  ~TField() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Moves the field into dataSet's field list (the data set must be closed).
  virtual void SetDataSet(TDataSet* dataSet);

  const QString& FieldName() const { return fieldName_; }
  void SetFieldName(const QString& name);
  int FieldNo() const { return fieldNo_; }
  TFieldType DataType() const { return dataType_; }
  int Size() const { return size_; }
  void SetSize(int size);
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind);
  // Offset of a calculated or lookup field's value in the calculated-field area.
  int Offset() const { return offset_; }
  int DataSize() const { return GetDataSize(); }
  int Index() const;
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  void SetCalculated(bool value);
  bool Lookup() const { return fieldKind_ == fkLookup; }
  void SetLookup(bool value);
  virtual bool IsBlob() const { return false; }
  bool IsIndexField() const { return isIndexField_; }
  bool IsNull() const { return !GetData(nullptr); }
  bool CanModify() const;

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const QString& value) { displayLabel_ = value; }
  QString DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const { return displayWidth_ >= 0 ? displayWidth_ : GetDefaultWidth(); }
  void SetDisplayWidth(int value) { displayWidth_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  const QString& EditMask() const { return editMask_; }
  void SetEditMask(const QString& value) { editMask_ = value; }
  const QString& Origin() const { return origin_; }
  void SetOrigin(const QString& value) { origin_ = value; }
  TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(TProviderFlags value) { providerFlags_ = value; }
  const QString& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(const QString& value) { defaultExpression_ = value; }
  const QString& CustomConstraint() const { return customConstraint_; }
  void SetCustomConstraint(const QString& value) { customConstraint_ = value; }
  const QString& ImportedConstraint() const { return importedConstraint_; }
  void SetImportedConstraint(const QString& value) { importedConstraint_ = value; }
  TAutoRefreshFlag AutoGenerateValue() const { return autoGenerateValue_; }
  void SetAutoGenerateValue(TAutoRefreshFlag value) { autoGenerateValue_ = value; }
  const QString& ConstraintErrorMessage() const { return constraintErrorMessage_; }
  void SetConstraintErrorMessage(const QString& value) { constraintErrorMessage_ = value; }

  // Lookup definition: the value of LookupResultField in LookupDataSet at the record whose
  // LookupKeyFields equal this data set's KeyFields.
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* dataSet);
  const QString& KeyFields() const { return keyFields_; }
  void SetKeyFields(const QString& value) { keyFields_ = value; }
  const QString& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const QString& value) { lookupKeyFields_ = value; }
  const QString& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const QString& value) { lookupResultField_ = value; }

  // Typed access. Reading a type the field cannot give raises "Cannot access field '%s' as
  // type %s"; a null field reads as 0, False or the empty text.
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual Currency AsCurrency() const;
  virtual void SetAsCurrency(Currency value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual int AsInteger() const;
  virtual void SetAsInteger(int value);
  virtual qint64 AsLargeInt() const { return AsInteger(); }
  virtual void SetAsLargeInt(qint64 value);
  virtual QString AsString() const;
  virtual void SetAsString(const QString& value);
  // Null for a null field.
  virtual Variant AsVariant() const;
  virtual void SetAsVariant(const Variant& value);
  Variant Value() const { return AsVariant(); }
  void SetValue(const Variant& value) { SetAsVariant(value); }
  // Values of the other record images (old-value, current-value and new-value states).
  Variant OldValue() const;
  Variant CurValue() const;
  Variant NewValue() const;
  void SetNewValue(const Variant& value);

  // Text for editing (Text) and for display (DisplayText), through OnGetText when assigned.
  QString Text() const;
  void SetText(const QString& value);
  QString DisplayText() const;

  void Clear() { SetData(nullptr); }
  void FocusControl();

  // Raw access in the native format (or the external format when nativeFormat is false).
  bool GetData(void* buffer, bool nativeFormat = true) const;
  void SetData(const void* buffer, bool nativeFormat = true);
  // Runs OnValidate with the proposed value readable through the field.
  void Validate(const void* buffer);
  virtual void SetFieldType(TFieldType type);
  // Binds a lookup field to its data set (at open) or releases it.
  virtual void Bind(bool binding);

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  void Notification(TComponent* component, TOperation operation) override;

  // Called by the data set's field-change event.
  void Change();
  // Computes a lookup field's value into the calculation buffer.
  void CalcLookupValue();

 protected:
  virtual int GetDataSize() const { return 0; }
  virtual int GetDefaultWidth() const { return 10; }
  virtual void GetText(QString& text, bool displayText) const;
  virtual void SetTextValue(const QString& text) { SetAsString(text); }
  virtual void CheckTypeSize(int size) const;
  [[noreturn]] void AccessError(const QString& typeName) const;
  void SetDataType(TFieldType type) { dataType_ = type; }
  void InitSize(int size) { size_ = size; }
  // "(MEMO)", "(Blob)"... from the class name; upper case when the field has a value.
  QString GetClassDesc() const;
  void CheckInactive() const;
  // The value as the data set shows it in another state (old, current, new value).
  Variant StateValue(TDataSetState state) const;
  void RangeError(double value, double min, double max) const;
  // The data set's whole text of the value when the record buffer holds it cut (never while a
  // new value is validated); false otherwise.
  bool GetWholeText(QString& value) const;
  // The data set's text of a string value read in place (never while a new value is
  // validated); false to read the copy GetData makes.
  bool GetTextInPlace(QString& value) const;
  // The same text as the data set's UTF-8 bytes, where it keeps them so (see
  // TDataSet::GetTextUtf8); false otherwise.
  bool GetTextUtf8(QByteArrayView& bytes) const;

 private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;

  TDataSet* dataSet_ = nullptr;
  QString fieldName_;
  int fieldNo_ = 0;
  int offset_ = 0;
  int size_ = 0;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  TAlignment alignment_ = taLeftJustify;
  bool readOnly_ = false;
  bool required_ = false;
  bool visible_ = true;
  bool isIndexField_ = false;
  bool validating_ = false;
  QString displayLabel_;
  int displayWidth_ = -1;
  QString editMask_;
  QString origin_;
  TProviderFlags providerFlags_ = TProviderFlags(pfInWhere) | pfInUpdate;
  QString defaultExpression_;
  QString customConstraint_;
  QString importedConstraint_;
  TAutoRefreshFlag autoGenerateValue_ = arNone;
  QString constraintErrorMessage_;
  TDataSet* lookupDataSet_ = nullptr;
  QString keyFields_;
  QString lookupKeyFields_;
  QString lookupResultField_;
  // The value being validated, readable by OnValidate; nullptr outside validation.
  const void* valueBuffer_ = nullptr;
  bool valueNative_ = true;
};

class TStringField : public TField {
  QUARNEL_OBJECT(TStringField, TField)
 public:
  explicit TStringField(TComponent* owner = nullptr);
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  void SetFieldType(TFieldType type) override;
  bool FixedChar() const { return fixedChar_; }
  void SetFixedChar(bool value) { fixedChar_ = value; }
  // The value without a data set round trip; false when null.
  bool GetValue(QString& value) const;
  // The value as the data set's UTF-8 bytes, where they are exactly its text (see
  // TDataSet::GetTextUtf8); false otherwise, and when null.
  bool GetValueUtf8(QByteArrayView& bytes) const { return GetTextUtf8(bytes); }

 protected:
  int GetDataSize() const override { return (2 * Size() + 1) * 2; }
  int GetDefaultWidth() const override { return Size(); }
  void GetText(QString& text, bool displayText) const override;
  void CheckTypeSize(int size) const override;

 private:
  bool fixedChar_ = false;
};

class TWideStringField : public TStringField {
  QUARNEL_OBJECT(TWideStringField, TStringField)
 public:
  explicit TWideStringField(TComponent* owner = nullptr);
};

class TNumericField : public TField {
  QUARNEL_OBJECT(TNumericField, TField)
 public:
  explicit TNumericField(TComponent* owner = nullptr);
  const QString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString& value) { displayFormat_ = value; }
  const QString& EditFormat() const { return editFormat_; }
  void SetEditFormat(const QString& value) { editFormat_ = value; }

 protected:
  const QString& FormatFor(bool displayText) const;

 private:
  QString displayFormat_;
  QString editFormat_;
};

class TIntegerField : public TNumericField {
  QUARNEL_OBJECT(TIntegerField, TNumericField)
 public:
  explicit TIntegerField(TComponent* owner = nullptr);
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  int MinValue() const { return minValue_; }
  void SetMinValue(int value) { minValue_ = value; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value) { maxValue_ = value; }
  bool GetValue(qint32& value) const;

 protected:
  int GetDataSize() const override { return 4; }
  void GetText(QString& text, bool displayText) const override;
  void CheckRange(qint64 value) const;
  // The range the native storage allows (16-bit kinds narrow it).
  qint64 minRange_ = -2147483647LL - 1;
  qint64 maxRange_ = 2147483647LL;

 private:
  int minValue_ = 0;
  int maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
  QUARNEL_OBJECT(TSmallintField, TIntegerField)
 public:
  explicit TSmallintField(TComponent* owner = nullptr);

 protected:
  int GetDataSize() const override { return 2; }
};

class TWordField : public TIntegerField {
  QUARNEL_OBJECT(TWordField, TIntegerField)
 public:
  explicit TWordField(TComponent* owner = nullptr);

 protected:
  int GetDataSize() const override { return 2; }
};

class TAutoIncField : public TIntegerField {
  QUARNEL_OBJECT(TAutoIncField, TIntegerField)
 public:
  explicit TAutoIncField(TComponent* owner = nullptr);
};

class TLargeintField : public TNumericField {
  QUARNEL_OBJECT(TLargeintField, TNumericField)
 public:
  explicit TLargeintField(TComponent* owner = nullptr);
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  qint64 AsLargeInt() const override;
  void SetAsLargeInt(qint64 value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  bool GetValue(qint64& value) const;

 protected:
  int GetDataSize() const override { return 8; }
  int GetDefaultWidth() const override { return 15; }
  void GetText(QString& text, bool displayText) const override;
};

class TFloatField : public TNumericField {
  QUARNEL_OBJECT(TFloatField, TNumericField)
 public:
  explicit TFloatField(TComponent* owner = nullptr);
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  bool IsCurrency() const { return currency_; }
  void SetCurrency(bool value) { currency_ = value; }
  int Precision() const { return precision_; }
  void SetPrecision(int value) { precision_ = value < 2 ? 2 : (value > 15 ? 15 : value); }
  double MinValue() const { return minValue_; }
  void SetMinValue(double value) { minValue_ = value; }
  double MaxValue() const { return maxValue_; }
  void SetMaxValue(double value) { maxValue_ = value; }

 protected:
  int GetDataSize() const override { return 8; }
  void GetText(QString& text, bool displayText) const override;

 private:
  bool currency_ = false;
  int precision_ = 15;
  double minValue_ = 0;
  double maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
  QUARNEL_OBJECT(TCurrencyField, TFloatField)
 public:
  explicit TCurrencyField(TComponent* owner = nullptr);
};

// Fixed-point numbers; Size is the number of decimals (at most 4 survive the native Currency).
class TBCDField : public TNumericField {
  QUARNEL_OBJECT(TBCDField, TNumericField)
 public:
  explicit TBCDField(TComponent* owner = nullptr);
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  bool IsCurrency() const { return currency_; }
  void SetCurrency(bool value) { currency_ = value; }
  int Precision() const { return precision_; }
  void SetPrecision(int value) { precision_ = value; }
  bool GetValue(Currency& value) const;

 protected:
  int GetDataSize() const override { return 8; }
  void GetText(QString& text, bool displayText) const override;
  void CheckTypeSize(int size) const override;

 private:
  bool currency_ = false;
  int precision_ = 0;
};

// Exact decimals of up to 64 digits (Precision digits, Size decimals, each at most as declared
// when known): the value is a TBcd, its Variant an exact decimal. A value that the asked form
// cannot hold raises an overflow error naming the field instead of becoming another number.
class TFMTBCDField : public TBCDField {
  QUARNEL_OBJECT(TFMTBCDField, TBCDField)
 public:
  explicit TFMTBCDField(TComponent* owner = nullptr);
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  int AsInteger() const override;
  void SetAsInteger(int value) override;
  qint64 AsLargeInt() const override;
  void SetAsLargeInt(qint64 value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  bool GetValue(TBcd& value) const;
  TBcd AsBCD() const;  // zero for Null
  // Rounds to Size decimals; a whole part beyond Precision - Size digits is an overflow.
  void SetAsBCD(const TBcd& value);

 protected:
  int GetDataSize() const override { return static_cast<int>(sizeof(TBcd)); }
  void GetText(QString& text, bool displayText) const override;
  void CheckTypeSize(int size) const override;
};

class TBooleanField : public TField {
  QUARNEL_OBJECT(TBooleanField, TField)
 public:
  explicit TBooleanField(TComponent* owner = nullptr);
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  // "True;False" by default: the texts for True and False.
  QString DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const QString& value);

 protected:
  int GetDataSize() const override { return 2; }
  int GetDefaultWidth() const override { return 5; }
  void GetText(QString& text, bool displayText) const override;

 private:
  QString displayValues_;
  QString trueText_;
  QString falseText_;
};

class TDateTimeField : public TField {
  QUARNEL_OBJECT(TDateTimeField, TField)
 public:
  explicit TDateTimeField(TComponent* owner = nullptr);
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  const QString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString& value) { displayFormat_ = value; }
  bool GetValue(TDateTime& value) const;
  void SetFieldType(TFieldType type) override;

 protected:
  int GetDataSize() const override { return 8; }
  int GetDefaultWidth() const override { return 18; }
  void GetText(QString& text, bool displayText) const override;

 private:
  QString displayFormat_;
};

class TDateField : public TDateTimeField {
  QUARNEL_OBJECT(TDateField, TDateTimeField)
 public:
  explicit TDateField(TComponent* owner = nullptr);

 protected:
  int GetDataSize() const override { return 4; }
  int GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  QUARNEL_OBJECT(TTimeField, TDateTimeField)
 public:
  explicit TTimeField(TComponent* owner = nullptr);

 protected:
  int GetDataSize() const override { return 4; }
  int GetDefaultWidth() const override { return 8; }
};

class TBinaryField : public TField {
  QUARNEL_OBJECT(TBinaryField, TField)
 public:
  explicit TBinaryField(TComponent* owner = nullptr);
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  // The bytes of the value (empty for null).
  virtual QByteArray AsBytes() const;
  virtual void SetAsBytes(const QByteArray& value);

 protected:
  void GetText(QString& text, bool displayText) const override;
  void CheckTypeSize(int size) const override;
};

class TBytesField : public TBinaryField {
  QUARNEL_OBJECT(TBytesField, TBinaryField)
 public:
  explicit TBytesField(TComponent* owner = nullptr);

 protected:
  int GetDataSize() const override { return Size(); }
};

class TVarBytesField : public TBinaryField {
  QUARNEL_OBJECT(TVarBytesField, TBinaryField)
 public:
  explicit TVarBytesField(TComponent* owner = nullptr);
  QByteArray AsBytes() const override;
  void SetAsBytes(const QByteArray& value) override;

 protected:
  int GetDataSize() const override { return Size() + 2; }
};

// Blob fields keep no data in the record buffer; their value goes through the data set's blob
// streams. Memo kinds hold UTF-8 text.
class TBlobField : public TField {
  QUARNEL_OBJECT(TBlobField, TField)
 public:
  explicit TBlobField(TComponent* owner = nullptr);
  bool IsBlob() const override { return true; }
  void SetFieldType(TFieldType type) override;
  QString AsString() const override;
  void SetAsString(const QString& value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& value);
  int BlobSize() const;
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName) const;
  bool IsMemoKind() const;
  bool BlobTextIsUtf8() const;

 protected:
  void GetText(QString& text, bool displayText) const override;
  void SetTextValue(const QString& text) override;
  void CheckTypeSize(int size) const override;

 private:
  bool modified_ = false;
};

class TMemoField : public TBlobField {
  QUARNEL_OBJECT(TMemoField, TBlobField)
 public:
  explicit TMemoField(TComponent* owner = nullptr);
};

class TGraphicField : public TBlobField {
  QUARNEL_OBJECT(TGraphicField, TBlobField)
 public:
  explicit TGraphicField(TComponent* owner = nullptr);
};

// A field whose value is a nested data set (a column of nested rows). The data set that fills
// it owns the nested data set; the field only refers to it.
class TDataSetField : public TField {
  QUARNEL_OBJECT(TDataSetField, TField)
 public:
  explicit TDataSetField(TComponent* owner = nullptr);
  ~TDataSetField() override;
  TDataSet* NestedDataSet() const { return nestedDataSet_; }
  // Only records the data set; AssignNestedDataSet links the two.
  void SetNestedDataSet(TDataSet* value) {
    nestedDataSet_ = value;
    linked_ = false;
  }
  // Makes value the data set that follows this field (closing the one before, which loses its
  // field) and enters it in the parent's nested list.
  void AssignNestedDataSet(TDataSet* value);

 private:
  TDataSet* nestedDataSet_ = nullptr;
  // The data set whose nested list holds nestedDataSet_ (the field's own data set at the time).
  TDataSet* nestedParent_ = nullptr;
  // Set while nestedDataSet_ follows this field (its DataSetField is this field).
  bool linked_ = false;
  friend class TDataSet;
};

// The field class the data-set layer creates for a field type (nullptr for types it has none
// for: ftUnknown, ftCursor, ftADT, ftArray, ftReference, ftVariant, ftInterface,
// ftIDispatch).
using TFieldFactory = TField* (*)(TComponent* owner);
TFieldFactory DefaultFieldClass(TFieldType type);

// The fields of a data set, in field order. The list does not own its fields (their owners do);
// Clear frees them, as the classic list did for default fields.
class TFields final {
 public:
  explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;
  ~TFields();

  int Count() const { return static_cast<int>(list_.size()); }
  TField* Fields(int index) const;
  TField* operator[](int index) const { return Fields(index); }
  // Case-insensitive; FieldByName raises "Field '%s' not found" with the data set's name.
  TField* FindField(const QString& name) const;
  TField* FieldByName(const QString& name) const;
  TField* FieldByNumber(int fieldNo) const;
  int IndexOf(const TField* field) const;
  void GetFieldNames(TStrings& list) const;
  TDataSet* DataSet() const { return dataSet_; }

  void Add(TField* field);
  void Remove(TField* field);
  // Frees every field.
  void Clear();
  void SetFieldIndex(TField* field, int index);

 private:
  TDataSet* dataSet_;
  std::vector<TField*> list_;
};

// Description of a column as the data set's cursor reports it.
class TFieldDef final {
 public:
  TFieldDef(TFieldDefs* owner, const QString& name, TFieldType type, int size, bool required,
            int fieldNo);
  const QString& Name() const { return name_; }
  void SetName(const QString& v) { name_ = v; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType v) { dataType_ = v; }
  int Size() const { return size_; }
  void SetSize(int v) { size_ = v; }
  int Precision() const { return precision_; }
  void SetPrecision(int v) { precision_ = v; }
  bool Required() const { return attributes_.testFlag(faRequired); }
  void SetRequired(bool v) { attributes_.setFlag(faRequired, v); }
  TFieldAttributes Attributes() const { return attributes_; }
  void SetAttributes(TFieldAttributes v) { attributes_ = v; }
  int FieldNo() const { return fieldNo_; }
  void SetFieldNo(int v) { fieldNo_ = v; }
  bool InternalCalcField() const { return internalCalc_; }
  void SetInternalCalcField(bool v) { internalCalc_ = v; }
  int Index() const;
  TFieldFactory FieldClass() const { return DefaultFieldClass(dataType_); }
  // Creates the field of this definition, owned by owner and attached to the data set.
  // fieldName overrides the definition's name.
  TField* CreateField(TComponent* owner, const QString& fieldName = QString()) const;

 private:
  TFieldDefs* owner_;
  QString name_;
  TFieldType dataType_;
  int size_;
  int precision_ = 0;
  TFieldAttributes attributes_;
  int fieldNo_;
  bool internalCalc_ = false;
};

class TFieldDefs final {
 public:
  explicit TFieldDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TFieldDef* Items(int index) const;
  TFieldDef* operator[](int index) const { return Items(index); }
  // The field number is the position (from 1) unless given.
  TFieldDef* Add(const QString& name, TFieldType type, int size = 0, bool required = false);
  TFieldDef* AddFieldDef();
  void Clear();
  int IndexOf(const QString& name) const;
  // Raises "Field '%s' not found" naming the data set.
  TFieldDef* Find(const QString& name) const;
  TFieldDef* FindByFieldNo(int fieldNo) const;
  // Reads the definitions from the data set's cursor (opening it just for that when closed).
  void Update();
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  TDataSet* DataSet() const { return dataSet_; }

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
};

class TIndexDefs;

class TIndexDef final {
 public:
  TIndexDef(const QString& name, const QString& fields, TIndexOptions options)
      : name_(name), fields_(fields), options_(options) {}
  const QString& Name() const { return name_; }
  void SetName(const QString& v) { name_ = v; }
  // Field names separated by ';'.
  const QString& Fields() const { return fields_; }
  void SetFields(const QString& v) { fields_ = v; }
  TIndexOptions Options() const { return options_; }
  void SetOptions(TIndexOptions v) { options_ = v; }
  const QString& Expression() const { return expression_; }
  void SetExpression(const QString& v) { expression_ = v; }
  const QString& DescFields() const { return descFields_; }
  void SetDescFields(const QString& v) { descFields_ = v; }
  const QString& CaseInsFields() const { return caseInsFields_; }
  void SetCaseInsFields(const QString& v) { caseInsFields_ = v; }

 private:
  QString name_;
  QString fields_;
  TIndexOptions options_;
  QString expression_;
  QString descFields_;
  QString caseInsFields_;
};

class TIndexDefs final {
 public:
  explicit TIndexDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
  TIndexDefs(const TIndexDefs&) = delete;
  TIndexDefs& operator=(const TIndexDefs&) = delete;
  int Count() const { return static_cast<int>(items_.size()); }
  TIndexDef* Items(int index) const;
  TIndexDef* operator[](int index) const { return Items(index); }
  TIndexDef* Add(const QString& name, const QString& fields, TIndexOptions options);
  void Clear() { items_.clear(); }
  int IndexOf(const QString& name) const;
  // Raises "Index '%s' not found".
  TIndexDef* Find(const QString& name) const;
  // The first index whose leading fields are `fields` (';'-separated), or nullptr.
  TIndexDef* GetIndexForFields(const QString& fields, bool caseInsensitive) const;
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  // Asks the data set to read its index definitions.
  void Update();

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TIndexDef>> items_;
  bool updated_ = false;
};

// Splits a ';'-separated field list into trimmed, non-empty names.
QStringList SplitFieldNames(const QString& names);

}  // namespace quarnel
