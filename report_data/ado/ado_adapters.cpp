#include "report_data/ado/ado_adapters.h"

#include <memory>

#include "designer/lines_editor_form.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/db/ado/ado_dataset.h"
#include "platform/db/fields.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

TCustomADODataSet* TjqADODataset::ADODataSet() const {
  return static_cast<TCustomADODataSet*>(DataSet());
}

void TjqADODataset::AdoptADODataSet(TCustomADODataSet* dataSet) {
  dataSet->SetEnableBCD(false);
  dataSet->BeforeDescribe = [dataSet](TDataSet*) { jqDescribeUnasked(dataSet->Connection()); };
  AdoptDataSet(dataSet);
}

TComponent* TjqADODataset::Connection() const { return ADODataSet()->Connection(); }

void TjqADODataset::SetConnection(TComponent* connection) {
  ADODataSet()->SetConnection(static_cast<TADOConnection*>(connection));
}

const TClassInfo& TjqADODataset::ConnectionClass() const {
  return TADOConnection::StaticClassInfo();
}

void TjqADODataset::SetDatabaseText(const QString& value) {
  ADODataSet()->Close();
  TjqComponentDataset::SetDatabaseText(value);
}

void TjqADODataset::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqComponentDataset::SetPropValue(propertyName, value);
  if (AnsiUpperCase(propertyName) == u"ENABLEBCD") ADODataSet()->SetEnableBCD(value.AsBoolean());
}

Variant TjqADODataset::GetPropValue(const QString& propertyName) {
  Variant result = TjqComponentDataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  if (AnsiUpperCase(propertyName) == u"ENABLEBCD") return ADODataSet()->EnableBCD();
  return result;
}

void TjqADODataset::DefineProperties() {
  TjqComponentDataset::DefineProperties();
  AddProperty(QStringLiteral("EnableBCD"), pkBoolean);
}

// ---------------------------------------------------------------------------------------------

TjqADOTable::TjqADOTable() : table_(new TADOTable(jqAdapterOwner())) {
  AdoptADODataSet(table_);
  table_->BeforeOpen = [this](TDataSet*) { jqConnectForData(table_->Connection()); };
  NameStem = QStringLiteral("Table");
  jqLoadAdapterIcon(*this, "JQ_ADOTABLE");
}

void TjqADOTable::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqADODataset::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME")
    table_->SetIndexName(value.AsString());
  else if (name == u"MASTERSOURCE")
    SetMasterPath(value.AsString());
  else if (name == u"TABLENAME")
    table_->SetCommandText(value.AsString());
}

Variant TjqADOTable::GetPropValue(const QString& propertyName) {
  Variant result = TjqADODataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME") return table_->IndexName();
  if (name == u"MASTERSOURCE") return MasterPath();
  if (name == u"TABLENAME") return table_->CommandText();
  return result;
}

void TjqADOTable::DefineProperties() {
  TjqADODataset::DefineProperties();
  QStringList indexes;
  if (!table_->CommandText().isEmpty()) {
    try {
      table_->UpdateIndexDefs();
      for (int i = 0; i < table_->IndexDefs().Count(); ++i)
        indexes << table_->IndexDefs()[i]->Name();
    } catch (const std::exception&) {
      // The list ends where the library failed.
    }
  }
  AddEnumProperty(QStringLiteral("IndexName"), indexes.join(QLatin1Char(';')), {Variant::Null()});
  DefineLinkProperties();
  QString tables;
  if (TADOConnection* connection = table_->Connection()) {
    // Connecting may fail or be cancelled at the login: the caller shows that error.
    TStringList list;
    connection->GetTableNames(list, false);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) names << list.Get(i);
    names.sort();
    tables = names.join(QLatin1Char(';'));
  }
  AddEnumProperty(QStringLiteral("TableName"), tables, {Variant::Null()});
}

void TjqADOTable::AfterLoad() {
  ApplyStoredMaster();
  TjqADODataset::AfterLoad();
}

void TjqADOTable::LoadFromStream(TStream& stream) {
  FixupList->Clear();
  TjqADODataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString index = jqReadString(stream);
  const QString masterFields = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  const QString tableName = jqReadString(stream);
  const bool active = jqReadByte(stream) != 0;
  const bool hasBCD = HasEnableBCD();
  const bool enableBCD = hasBCD && jqReadByte(stream) != 0;
  const std::function<void()> fields = ReadFieldsStep(stream);
  jqApplySteps({
      [&] { LoadDatabase(database); },
      [&] { SetPropValue(QStringLiteral("Filter"), filter); },
      [&] { table_->SetIndexName(index); },
      [&] { table_->SetMasterFields(masterFields); },
      [&] {
        FixupList->SetVariable(QStringLiteral("MasterSource"), masterPath);
        SetMasterPath(masterPath);
      },
      [&] { table_->SetCommandText(tableName); },
      [&] { FixupList->SetVariable(QStringLiteral("Active"), active); },
      [&] {
        if (hasBCD) SetPropValue(QStringLiteral("EnableBCD"), enableBCD);
      },
      fields,
      [&] { RestoreActive(); },
  });
}

void TjqADOTable::SaveToStream(TStream& stream) {
  SubVersion = 2;
  TjqADODataset::SaveToStream(stream);
  jqWriteString(stream, DatabaseText());
  jqWriteString(stream, table_->Filter());
  jqWriteString(stream, table_->IndexName());
  jqWriteString(stream, table_->MasterFields());
  jqWriteString(stream, MasterPath());
  jqWriteString(stream, table_->CommandText());
  jqWriteByte(stream, table_->Active() ? 1 : 0);
  jqWriteByte(stream, table_->EnableBCD() ? 1 : 0);
  WriteFields(stream);
}

void TjqADOTable::WriteXMLElement(TStream& stream) {
  TjqADODataset::WriteXMLElement(stream);
  WriteTableAttributes(stream, table_->IndexName(), table_->CommandText());
}

TDataSource* TjqADOTable::MasterSource() const { return table_->MasterSource(); }

void TjqADOTable::SetMasterSource(TDataSource* source) { table_->SetMasterSource(source); }

QString TjqADOTable::MasterFields() const { return table_->MasterFields(); }

void TjqADOTable::SetMasterFields(const QString& value) { table_->SetMasterFields(value); }

QStringList TjqADOTable::IndexFieldNames() { return jqIndexFieldNamesOf(*table_); }

int TjqADOTable::ShowLinkForm(TDataSet* master) {
  TjqADOFieldsLinkForm form(this, master);
  return jqShowAdapterForm(form);
}

// ---------------------------------------------------------------------------------------------

TjqADOQuery::TjqADOQuery() : query_(new TADOQuery(jqAdapterOwner())) {
  AdoptADODataSet(query_);
  query_->BeforeOpen = [this](TDataSet*) {
    // A logon that fails or is cancelled in a build ends it (the query would connect unguarded).
    jqConnectForData(query_->Connection());
    BeforeOpenQuery();
  };
  NameStem = QStringLiteral("Query");
  jqLoadAdapterIcon(*this, "JQ_ADOQUERY");
}

void TjqADOQuery::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqADODataset::SetPropValue(propertyName, value);
  SetQueryProperty(AnsiUpperCase(propertyName), value);
}

Variant TjqADOQuery::GetPropValue(const QString& propertyName) {
  Variant result = TjqADODataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  return GetQueryProperty(AnsiUpperCase(propertyName));
}

void TjqADOQuery::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                           const Variant& arg3, Variant& answer) {
  TjqADODataset::DoMethod(callName, arg1, arg2, arg3, answer);
  DoQueryMethod(callName, arg1, arg2, arg3, answer);
}

void TjqADOQuery::DefineProperties() {
  TjqADODataset::DefineProperties();
  DefineQueryProperties();
}

void TjqADOQuery::AfterLoad() {
  ApplyStoredMaster();
  TjqADODataset::AfterLoad();
}

void TjqADOQuery::LoadFromStream(TStream& stream) {
  FixupList->Clear();
  TjqADODataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  TStringList sql;
  jqReadMemo(stream, sql);
  const bool active = jqReadByte(stream) != 0;
  const bool hasBCD = HasEnableBCD();
  const bool enableBCD = hasBCD && jqReadByte(stream) != 0;
  const std::function<void()> fields = ReadFieldsStep(stream);
  const std::function<void()> params = ReadParamsStep(stream);
  jqApplySteps({
      [&] { LoadDatabase(database); },
      [&] { SetPropValue(QStringLiteral("Filter"), filter); },
      [&] {
        FixupList->SetVariable(QStringLiteral("DataSource"), masterPath);
        SetMasterPath(masterPath);
      },
      [&] { query_->SQL().Assign(sql); },
      [&] { FixupList->SetVariable(QStringLiteral("Active"), active); },
      [&] {
        if (hasBCD) SetPropValue(QStringLiteral("EnableBCD"), enableBCD);
      },
      fields,
      params,
      [&] { RestoreActive(); },
  });
}

void TjqADOQuery::SaveToStream(TStream& stream) {
  SubVersion = 2;
  TjqADODataset::SaveToStream(stream);
  jqWriteString(stream, DatabaseText());
  jqWriteString(stream, query_->Filter());
  jqWriteString(stream, MasterPath());
  jqWriteMemo(stream, query_->SQL());
  jqWriteByte(stream, query_->Active() ? 1 : 0);
  jqWriteByte(stream, query_->EnableBCD() ? 1 : 0);
  WriteFields(stream);
  WriteParams(stream);
}

void TjqADOQuery::WriteXMLElement(TStream& stream) {
  TjqADODataset::WriteXMLElement(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("SQL.text"), query_->SQL().Text());
}

void TjqADOQuery::WritePropdata(TStream& props) {
  TjqADODataset::WritePropdata(props);
  WriteParamsPropdata(props);
}

void TjqADOQuery::SQLEditor() {
  TjqLinesEditorForm form;
  form.SetText(query_->SQL().Text());
  if (jqShowAdapterForm(form) == mrOk && MayModify()) {
    query_->SQL().SetText(form.Text());
    jqMarkReportModified();
  }
}

void TjqADOQuery::ParamsEditor() {
  {
    // The names the SQL holds, as a query's own parameter list parses them.
    TADOQuery scratch(jqAdapterOwner());
    TParameters& parsed = scratch.Parameters();
    parsed.ParseSQL(query_->SQL().Text(), true);
    for (int i = 0; i < parsed.Count(); ++i)
      if (!query_->Parameters().FindParam(parsed[i]->Name()))
        query_->Parameters().AddParameter()->SetName(parsed[i]->Name());
  }
  TjqQueryParams::ParamsEditor();
}

TParams& TjqADOQuery::QueryParams() const {
  snapshot_.Assign(*CopyParams());
  return snapshot_;
}

TStrings& TjqADOQuery::QuerySQL() const { return query_->SQL(); }

void TjqADOQuery::ExecQuery() { query_->ExecSQL(); }

int TjqADOQuery::ParamCount() const { return query_->Parameters().Count(); }

QString TjqADOQuery::ParamName(int index) const { return query_->Parameters()[index]->Name(); }

TFieldType TjqADOQuery::ParamType(int index) const {
  return query_->Parameters()[index]->DataType();
}

void TjqADOQuery::SetParamType(int index, TFieldType type) {
  query_->Parameters()[index]->SetDataType(type);
}

bool TjqADOQuery::ParamIsValueKind(int index) const {
  return (query_->Parameters()[index]->Attributes() & paNullable) != 0;
}

void TjqADOQuery::SetParamValueKind(int index, bool on) {
  query_->Parameters()[index]->SetAttributes(on ? paNullable : 0);
}

void TjqADOQuery::SetParamValue(int index, const Variant& value) {
  query_->Parameters()[index]->SetValue(value.IsEmpty() ? Variant::Null() : value);
}

Variant TjqADOQuery::RunValue(const Variant& result) const {
  return result.IsEmpty() ? Variant::Null() : result;
}

std::unique_ptr<TParams> TjqADOQuery::CopyParams() const {
  auto copy = std::make_unique<TParams>();
  const TParameters& list = query_->Parameters();
  for (int i = 0; i < list.Count(); ++i) {
    TParam* p = copy->CreateParam(list[i]->DataType(), list[i]->Name(), ptInput);
    p->SetBound(ParamIsValueKind(i));
  }
  return copy;
}

void TjqADOQuery::RestoreParams(const TParams& copy) {
  TParameters& list = query_->Parameters();
  for (int i = 0; i < copy.Count(); ++i) {
    TParameter* p = i < list.Count() ? list[i] : list.AddParameter();
    p->SetName(copy[i]->Name());
    p->SetDataType(copy[i]->DataType());
    p->SetAttributes(copy[i]->Bound() ? paNullable : 0);
  }
}

TDataSource* TjqADOQuery::MasterSource() const { return query_->DataSource(); }

void TjqADOQuery::SetMasterSource(TDataSource* source) { query_->SetDataSource(source); }

int TjqADOQuery::ShowParamsForm() {
  TjqADOParamsForm form(this);
  return jqShowAdapterForm(form);
}

// ---------------------------------------------------------------------------------------------

TjqADODatabase::TjqADODatabase() : connection_(new TADOConnection(jqAdapterOwner())) {
  WrappedComponent = connection_;
  Flags |= flNoUndo;
  NameStem = QStringLiteral("Database");
  jqLoadAdapterIcon(*this, "JQ_ADODB");
}

TjqADODatabase::~TjqADODatabase() {
  if (jqDialogForm) delete connection_;
}

void TjqADODatabase::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqNonVisualControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATABASENAME")
    connection_->SetConnectionString(value.AsString());
  else if (name == u"LOGINPROMPT")
    connection_->SetLoginPrompt(value.AsBoolean());
  else if (name == u"CONNECTED")
    connection_->SetConnected(value.AsBoolean());
}

Variant TjqADODatabase::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATABASENAME") return connection_->ConnectionString();
  if (name == u"LOGINPROMPT") return connection_->LoginPrompt();
  if (name == u"CONNECTED") return connection_->Connected();
  return result;
}

void TjqADODatabase::DefineProperties() {
  TjqNonVisualControl::DefineProperties();
  AddProperty(QStringLiteral("Connected"), pkBoolean);
  AddProperty(QStringLiteral("DatabaseName"), pkText | pkEditor,
              [this](TObject*) { DatabaseNameEditor(); });
  AddProperty(QStringLiteral("LoginPrompt"), pkBoolean);
}

QString TjqADODatabase::StoredConnectionString() const {
  bool dropped = false;
  QString text;
  try {
    text = ConnectionStringWithoutPassword(connection_->ConnectionString(), &dropped);
  } catch (const EADOError&) {
    // A string that does not parse cannot be searched for a password: nothing of it is kept.
    dropped = true;
  }
  if (dropped) jqNoteObject(jqSaveNotices, kPasswordNotSaved, Name);
  return text;
}

void TjqADODatabase::LoadFromStream(TStream& stream) {
  TjqNonVisualControl::LoadFromStream(stream);
  QString connectionString = jqReadString(stream);
  const bool loginPrompt = jqReadByte(stream) != 0;
  const bool connected = jqReadByte(stream) != 0;
  bool dropped = false;
  try {
    connectionString = ConnectionStringWithoutPassword(connectionString, &dropped);
  } catch (const EADOError&) {
    // Kept as read: connecting reports what is wrong with it.
  }
  if (dropped) jqNoteObject(jqLoadNotices, kPasswordNotLoaded, Name);
  // A failing logon is told at once; the report loads with the connection closed.
  jqApplySteps({
      [&] { connection_->SetConnectionString(connectionString); },
      [&] { connection_->SetLoginPrompt(loginPrompt); },
      [&] { jqConnectWhileLoading([&] { connection_->SetConnected(connected); }); },
  });
}

void TjqADODatabase::SaveToStream(TStream& stream) {
  TjqNonVisualControl::SaveToStream(stream);
  jqWriteString(stream, StoredConnectionString());
  jqWriteByte(stream, connection_->LoginPrompt() ? 1 : 0);
  jqWriteByte(stream, connection_->Connected() ? 1 : 0);
}

void TjqADODatabase::WriteXMLElement(TStream& stream) {
  TjqNonVisualControl::WriteXMLElement(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("DatabaseName"), StoredConnectionString());
  if (!connection_->LoginPrompt())
    jqWriteXMLAttribute(stream, QStringLiteral("LoginPrompt"), QStringLiteral("False"));
  if (connection_->Connected())
    jqWriteXMLAttribute(stream, QStringLiteral("Connected"), QStringLiteral("True"));
}

void TjqADODatabase::DatabaseNameEditor() {
  if (Restrictions & jqrDontModify) return;
  const bool wasConnected = connection_->Connected();
  connection_->SetConnected(false);
  const QString file = PromptDataSourceFile();
  if (!file.isEmpty()) {
    const QString text = QStringLiteral("FILE NAME=") + file;
    if (text != connection_->ConnectionString()) {
      connection_->SetConnectionString(text);
      // Without this the designer could close without asking to save the new string.
      jqMarkReportModified();
    }
  }
  connection_->SetConnected(wasConnected);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pictures of the family, drawn in code: 24 x 24 object icons and 16 x 16 palette glyphs. A
// green plug tells them from the other families.
TjqBitmapFactory ADOPicture(int size, int kind) {
  return [size, kind] {
    auto bitmap = std::make_unique<TBitmap>(size, size);
    TCanvas& c = bitmap->Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect(0, 0, size, size));
    const int m = size / 8;
    if (kind == 2)
      jqDrawAdapterCylinder(c, m + 1, m, size - 2 * m - 2, size - 2 * m, clAqua);
    else
      jqDrawAdapterGrid(c, m, m, size - 2 * m, size - 2 * m, clTeal);
    if (kind == 1) {
      c.Brush().SetColor(clBlue);
      c.Pen().SetColor(clBlue);
      c.Ellipse(size - m - size / 3, size - m - size / 3, size - m, size - m);
    }
    // The plug: a green block with two pins in the top right corner.
    c.Brush().SetColor(clGreen);
    c.Pen().SetColor(clGreen);
    c.FillRect(TRect(size - size / 4, 0, size, size / 5));
    c.MoveTo(size - size / 4 + 1, size / 5);
    c.LineTo(size - size / 4 + 1, size / 5 + 2);
    c.MoveTo(size - 2, size / 5);
    c.LineTo(size - 2, size / 5 + 2);
    return bitmap;
  };
}

const TjqAdapterEntry kADOEntries[3] = {
    {jqViewClassOf<TjqADOTable>(), "JQ_ADOTABLECONTROL", "JQ_ADOTABLE", "55471", 0},
    {jqViewClassOf<TjqADOQuery>(), "JQ_ADOQUERYCONTROL", "JQ_ADOQUERY", "55472", 1},
    {jqViewClassOf<TjqADODatabase>(), "JQ_ADODBCONTROL", "JQ_ADODB", "55470", 2}};

std::unique_ptr<TBitmap> adoGlyphs[3];

}  // namespace

void jqRegisterADOAdapters() { jqRegisterAdapterFamily(kADOEntries, &ADOPicture, adoGlyphs); }

void jqUnRegisterADOAdapters() { jqUnRegisterAdapterFamily(kADOEntries, adoGlyphs); }

}  // namespace quarnel
