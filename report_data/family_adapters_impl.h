#pragma once
// The members of the families' table and query adapters (family_adapters.h). Included only by a
// family's source, which instantiates its classes there.
#include "designer/lines_editor_form.h"
#include "engine/model/engine_types.h"
#include "engine/model/stream_utils.h"
#include "platform/db/dataset.h"
#include "platform/rtl/sysutils.h"
#include "report_data/family_adapters.h"

namespace quarnel {

// ---------------------------------------------------------------------------------------------
// TjqFamilyTable

template <class Dataset, class TableClass, class LinkForm>
TjqFamilyTable<Dataset, TableClass, LinkForm>::TjqFamilyTable(TableClass* table) : table_(table) {}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::SetPropValue(const QString& propertyName,
                                                                 const Variant& value) {
  Dataset::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME")
    table_->SetIndexName(value.AsString());
  else if (name == u"MASTERSOURCE")
    SetMasterPath(value.AsString());
  else if (name == u"TABLENAME")
    SetTableNameText(value.AsString());
}

template <class Dataset, class TableClass, class LinkForm>
Variant TjqFamilyTable<Dataset, TableClass, LinkForm>::GetPropValue(const QString& propertyName) {
  Variant result = Dataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME") return table_->IndexName();
  if (name == u"MASTERSOURCE") return MasterPath();
  if (name == u"TABLENAME") return TableNameText();
  return result;
}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::DefineProperties() {
  Dataset::DefineProperties();
  this->AddEnumProperty(QStringLiteral("IndexName"), IndexChoices(), {Variant::Null()});
  DefineIndexProperties();
  DefineLinkProperties();
  this->AddEnumProperty(QStringLiteral("TableName"), TableChoices(), {Variant::Null()});
}

template <class Dataset, class TableClass, class LinkForm>
QString TjqFamilyTable<Dataset, TableClass, LinkForm>::IndexChoices() const {
  if (TableNameText().isEmpty()) return QString();
  QStringList indexes;
  try {
    table_->UpdateIndexDefs();
    for (int i = 0; i < table_->IndexDefs().Count(); ++i)
      if (!table_->IndexDefs()[i]->Name().isEmpty()) indexes << table_->IndexDefs()[i]->Name();
  } catch (const std::exception&) {
    // What was listed stays.
  }
  return indexes.join(QLatin1Char(';'));
}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::AfterLoad() {
  ApplyStoredMaster();
  Dataset::AfterLoad();
}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::LoadFromStream(TStream& stream) {
  this->FixupList->Clear();
  Dataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString index = jqReadString(stream);
  const QString masterFields = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  const QString tableName = jqReadString(stream);
  const bool active = jqReadByte(stream) != 0;
  const TjqLoadSteps added = ReadAdded(stream);
  const std::function<void()> fields = this->ReadFieldsStep(stream);
  TjqLoadSteps steps = {
      [&] { this->LoadDatabase(database); },
      [&] { this->SetPropValue(QStringLiteral("Filter"), filter); },
      [&] { table_->SetIndexName(index); },
      [&] { table_->SetMasterFields(masterFields); },
      [&] {
        this->FixupList->SetVariable(QStringLiteral("MasterSource"), masterPath);
        SetMasterPath(masterPath);
      },
      [&] { SetTableNameText(tableName); },
      [&] { this->FixupList->SetVariable(QStringLiteral("Active"), active); },
  };
  steps.insert(steps.end(), added.begin(), added.end());
  steps.push_back(fields);
  steps.push_back([&] { this->RestoreActive(); });
  jqApplySteps(steps);
}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::SaveToStream(TStream& stream) {
  this->SubVersion = BlockSubVersion();
  Dataset::SaveToStream(stream);
  jqWriteString(stream, this->DatabaseText());
  jqWriteString(stream, table_->Filter());
  jqWriteString(stream, table_->IndexName());
  jqWriteString(stream, table_->MasterFields());
  jqWriteString(stream, MasterPath());
  jqWriteString(stream, TableNameText());
  jqWriteByte(stream, table_->Active() ? 1 : 0);
  WriteAdded(stream);
  this->WriteFields(stream);
}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::WriteXMLElement(TStream& stream) {
  Dataset::WriteXMLElement(stream);
  WriteTableAttributes(stream, table_->IndexName(), TableNameText());
}

template <class Dataset, class TableClass, class LinkForm>
TDataSource* TjqFamilyTable<Dataset, TableClass, LinkForm>::MasterSource() const {
  return table_->MasterSource();
}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::SetMasterSource(TDataSource* source) {
  table_->SetMasterSource(source);
}

template <class Dataset, class TableClass, class LinkForm>
QString TjqFamilyTable<Dataset, TableClass, LinkForm>::MasterFields() const {
  return table_->MasterFields();
}

template <class Dataset, class TableClass, class LinkForm>
void TjqFamilyTable<Dataset, TableClass, LinkForm>::SetMasterFields(const QString& value) {
  table_->SetMasterFields(value);
}

template <class Dataset, class TableClass, class LinkForm>
QStringList TjqFamilyTable<Dataset, TableClass, LinkForm>::IndexFieldNames() {
  return jqIndexFieldNamesOf(*table_);
}

template <class Dataset, class TableClass, class LinkForm>
int TjqFamilyTable<Dataset, TableClass, LinkForm>::ShowLinkForm(TDataSet* master) {
  LinkForm form(this, master);
  return jqShowAdapterForm(form);
}

// ---------------------------------------------------------------------------------------------
// TjqFamilyQuery

template <class Dataset, class QueryClass, class ParamsForm>
TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::TjqFamilyQuery(QueryClass* query)
    : query_(query) {}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::SetPropValue(const QString& propertyName,
                                                                   const Variant& value) {
  Dataset::SetPropValue(propertyName, value);
  SetQueryProperty(AnsiUpperCase(propertyName), value);
}

template <class Dataset, class QueryClass, class ParamsForm>
Variant TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::GetPropValue(const QString& propertyName) {
  Variant result = Dataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  return GetQueryProperty(AnsiUpperCase(propertyName));
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::DoMethod(const QString& callName,
                                                               const Variant& arg1,
                                                               const Variant& arg2,
                                                               const Variant& arg3,
                                                               Variant& answer) {
  Dataset::DoMethod(callName, arg1, arg2, arg3, answer);
  DoQueryMethod(callName, arg1, arg2, arg3, answer);
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::DefineProperties() {
  Dataset::DefineProperties();
  DefineQueryProperties();
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::AfterLoad() {
  ApplyStoredMaster();
  Dataset::AfterLoad();
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::LoadFromStream(TStream& stream) {
  this->FixupList->Clear();
  Dataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  TStringList sql;
  jqReadMemo(stream, sql);
  const bool active = jqReadByte(stream) != 0;
  const TjqLoadSteps added = ReadAdded(stream);
  const std::function<void()> fields = this->ReadFieldsStep(stream);
  const std::function<void()> params = ReadParamsStep(stream);
  TjqLoadSteps steps = {
      [&] { this->LoadDatabase(database); },
      [&] { this->SetPropValue(QStringLiteral("Filter"), filter); },
      [&] {
        this->FixupList->SetVariable(QStringLiteral("DataSource"), masterPath);
        SetMasterPath(masterPath);
      },
      [&] { SetSQLLines(sql); },
      [&] { this->FixupList->SetVariable(QStringLiteral("Active"), active); },
  };
  steps.insert(steps.end(), added.begin(), added.end());
  steps.push_back(fields);
  steps.push_back(params);
  steps.push_back([&] { this->RestoreActive(); });
  jqApplySteps(steps);
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::SaveToStream(TStream& stream) {
  this->SubVersion = BlockSubVersion();
  Dataset::SaveToStream(stream);
  jqWriteString(stream, this->DatabaseText());
  jqWriteString(stream, query_->Filter());
  jqWriteString(stream, MasterPath());
  jqWriteMemo(stream, QuerySQL());
  jqWriteByte(stream, query_->Active() ? 1 : 0);
  WriteAdded(stream);
  this->WriteFields(stream);
  WriteParams(stream);
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::WriteXMLElement(TStream& stream) {
  Dataset::WriteXMLElement(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("SQL.text"), QuerySQL().Text());
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::WritePropdata(TStream& props) {
  Dataset::WritePropdata(props);
  WriteParamsPropdata(props);
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::SQLEditor() {
  TjqLinesEditorForm form;
  form.SetText(QuerySQL().Text());
  if (jqShowAdapterForm(form) == mrOk && this->MayModify()) {
    SetSQLText(form.Text());
    jqMarkReportModified();
  }
}

template <class Dataset, class QueryClass, class ParamsForm>
TStrings& TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::QuerySQL() const {
  return query_->SQL();
}

template <class Dataset, class QueryClass, class ParamsForm>
TDataSource* TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::MasterSource() const {
  return query_->DataSource();
}

template <class Dataset, class QueryClass, class ParamsForm>
void TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::SetMasterSource(TDataSource* source) {
  query_->SetDataSource(source);
}

template <class Dataset, class QueryClass, class ParamsForm>
int TjqFamilyQuery<Dataset, QueryClass, ParamsForm>::ShowParamsForm() {
  ParamsForm form(this);
  return jqShowAdapterForm(form);
}

}  // namespace quarnel
