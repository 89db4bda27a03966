#pragma once
// Statement parameters and SQL macros of the call-interface set. A parameter wraps one bind
// variable (type, direction, element size, array of elements) and speaks the platform's data-set
// vocabulary (field types, parameter types, variants, TParam, TField); a macro is a named value
// substituted into the SQL text before it is prepared.
#include <QString>
#include <memory>

#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_variable.h"
#include "platform/db/db_types.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/variant.h"

namespace quarnel {
class TBitmap;
class TField;
class TParam;
class TStream;
class TStrings;
}  // namespace quarnel

namespace quarnel::oci {

class TOCIDataSet;
class TOCIStatement;
class TOciParams;

enum TOCIParamBindMode { pbByName, pbByNumber };
enum TOCIMacroType { mtString, mtSQL };

// The fixed tables between the two type vocabularies.
TOCIVarDataType ParamFieldTypeToOCIType(TFieldType type);
TOCIVarType ParamTypeToVarType(TParamType type);

class TOciParam final : public TCollectionItem {
  QUARNEL_OBJECT(TOciParam, TCollectionItem)

 public:
  explicit TOciParam(TCollection* collection = nullptr);
  ~TOciParam() override;

  // Set once a value was given explicitly; the master-detail binding skips bound parameters.
  bool Bound = false;
  // Set while the type was only taken from a closed master's field description, so that the
  // query could be described; the master's open field defines the parameter again. Any other
  // change of the type clears it.
  bool TypeFromMasterDescription = false;

  TOCIVariable* Variable() const { return variable_.get(); }
  TOciParams* Params() const;
  // The owning collection's data set, when it is a data set of the set.
  TOCIDataSet* DataSet() const;

  // Published properties.
  qint32 ArrayLen() const { return variable_->ArrayLen(); }
  void SetArrayLen(qint32 value);
  const QString& OName() const { return variable_->Name; }
  void SetOName(const QString& value) { variable_->Name = value; }
  TOCIVarDataType ODataType() const { return variable_->DataType(); }
  void SetODataType(TOCIVarDataType value) {
    TypeFromMasterDescription = false;
    variable_->SetDataType(value);
  }
  TOCIVarType OParamType() const { return variable_->VarType(); }
  void SetOParamType(TOCIVarType value) { variable_->SetVarType(value); }
  qint32 ODataSize() const { return variable_->DataSize(); }
  void SetODataSize(qint32 value);
  bool IsPLSQLTable() const { return variable_->IsPLSQLTable; }
  void SetIsPLSQLTable(bool value) { variable_->IsPLSQLTable = value; }
  bool IsCaseSensitive() const { return variable_->IsCaseSensitive; }
  void SetIsCaseSensitive(bool value) { variable_->IsCaseSensitive = value; }

  QString Name() const;
  void SetName(const QString& value) { SetOName(u':' + value); }
  QString DisplayName() const override;
  TFieldType DataType() const;
  void SetDataType(TFieldType value) { SetODataType(ParamFieldTypeToOCIType(value)); }
  TParamType ParamType() const;
  void SetParamType(TParamType value) { SetOParamType(ParamTypeToVarType(value)); }

  // Values by element.
  Variant Values(int index) const;
  void SetValues(int index, const Variant& value);
  Variant Value() const { return Values(0); }
  void SetValue(const Variant& value) { SetValues(0, value); }
  bool IsNulls(int index) const;
  void SetIsNulls(int index, bool value);
  bool IsNull() const { return IsNulls(0); }
  void SetIsNull(bool value) { SetIsNulls(0, value); }
  QString AsStrings(int index) const;
  void SetAsStrings(int index, const QString& value);
  QString AsString() const { return AsStrings(0); }
  void SetAsString(const QString& value) { SetAsStrings(0, value); }
  QString AsLongs(int index) const { return AsStrings(index); }
  void SetAsLongs(int index, const QString& value);
  QString AsLong() const { return AsLongs(0); }
  void SetAsLong(const QString& value) { SetAsLongs(0, value); }
  void SetAsBooleans(int index, bool value);
  void SetAsBoolean(bool value) { SetAsBooleans(0, value); }
  quintptr AsHandles(int index) const;
  quintptr AsHandle() const { return AsHandles(0); }
  // Stores bytes of the given Oracle type into the element as they stand.
  void SetData(int index, const void* buffer, TOCIVarDataType type, sb4 length);
  void SetText(const QString& text) { SetValues(0, Variant(text)); }
  void SetNullIndicator(int index, bool isNull);
  void Clear();
  std::unique_ptr<TStream> GetStream(int index, TBlobStreamMode mode);
  void LoadFromStream(TStream& stream, TFieldType type, int index);

  // Copying.
  void Assign(TObject* source);
  void AssignTo(TObject* dest) const;
  // The platform parameter is not an object of the class tree: it has overloads of its own.
  void Assign(const TParam& source);
  void AssignTo(TParam& dest) const;
  void AssignDefinition(const TOciParam& source);
  void DefineFromField(TField* field);
  void AssignFieldValue(TField* field, const Variant& value, int index);
  void AssignField(TField* field, int index);
  void AssignByRef(TObject* source, int index);

  // Stream-valued: long and LOB parameters move through streams.
  bool IsStreamValued() const;

 private:
  void AssignValues(const TOciParam& source);
  void AssignFromStrings(const TStrings& source);
  void AssignBitmap(const TBitmap& bitmap);
  void AssignToStrings(TStrings& dest) const;
  void StoreElementHandle(int index, void* handle);

  std::unique_ptr<TOCIVariable> variable_;
};

class TOciParams final : public TCollection {
  QUARNEL_OBJECT(TOciParams, TCollection)

 public:
  // owner: the query (or another object of the set), not owned.
  explicit TOciParams(TObject* owner);
  static std::unique_ptr<TOciParams> CreateNoOwner() {
    return std::make_unique<TOciParams>(nullptr);
  }

  TObject* Owner() const { return owner_; }
  TOCIDataSet* DataSet() const;
  TOCIParamBindMode ParamBindMode = pbByName;

  TOciParam* GetItem(int index) const { return static_cast<TOciParam*>(Items(index)); }
  TOciParam* operator[](int index) const { return GetItem(index); }
  TOciParam* Add() { return static_cast<TOciParam*>(TCollection::Add()); }
  TOciParam* CreateParam(TOCIVarDataType type, qint32 size, bool caseSensitive, bool plsqlTable,
                         TOCIVarType direction, const QString& bindName);
  TOciParam* FindParam(const QString& name) const;
  TOciParam* ParamByName(const QString& name) const;
  void AssignValues(const TOciParams& other);
  void Assign(const TOciParams& other);
  void BindTo(TOCIStatement* statement, bool bind);
  // The legacy "Data" stream of old component files (read only).
  void ReadBinaryData(TStream& stream);

 private:
  TObject* owner_;
};

class TOCIMacros;

class TOCIMacro final : public TCollectionItem {
  QUARNEL_OBJECT(TOCIMacro, TCollectionItem)

 public:
  explicit TOCIMacro(TCollection* collection = nullptr);

  const QString& Name() const { return name_; }
  void SetName(const QString& value) { name_ = value; }
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& value);
  TOCIMacroType MacroType() const { return macroType_; }
  void SetMacroType(TOCIMacroType value) { macroType_ = value; }
  TOCIMacroDataType DataType() const { return dataType_; }
  void SetDataType(TOCIMacroDataType value);
  bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
  QString AsString() const { return IsNull() ? QString() : VarToStr(value_); }
  // The text that replaces the macro in the SQL.
  QString SQLText() const;
  void Assign(const TOCIMacro& source);
  QString DisplayName() const override;

 private:
  void Changed();

  QString name_;
  Variant value_ = Variant::Null();
  TOCIMacroType macroType_ = mtString;
  TOCIMacroDataType dataType_ = mdUnknown;
};

class TOCIMacros final : public TCollection {
  QUARNEL_OBJECT(TOCIMacros, TCollection)

 public:
  explicit TOCIMacros(TObject* owner);

  TObject* Owner() const { return owner_; }
  TOCIMacro* Items(int index) const { return static_cast<TOCIMacro*>(TCollection::Items(index)); }
  TOCIMacro* Add() { return static_cast<TOCIMacro*>(TCollection::Add()); }
  TOCIMacro* FindMacro(const QString& name) const;
  TOCIMacro* MacroByName(const QString& name) const;
  void AssignValues(const TOCIMacros& other);
  void Assign(const TOCIMacros& other);
  void AssignStrings(const TStrings& lines);
  void AssignTo(TStrings& lines) const;
  void EndUpdate();
  // Tells the owning query to substitute the values again.
  void NotifyOwner();

 private:
  TObject* owner_;
};

}  // namespace quarnel::oci
