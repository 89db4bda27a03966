#include "report_data/ibx/ibx_adapters.h"

#include <QDir>
#include <memory>

#include "designer/lines_editor_form.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/db/fields.h"
#include "platform/db/ibx/ib_database.h"
#include "platform/db/ibx/ib_dataset.h"
#include "platform/db/params.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

TIBCustomDataSet* TjqIBXDataset::IBDataSet() const {
  return static_cast<TIBCustomDataSet*>(DataSet());
}

TComponent* TjqIBXDataset::Connection() const { return IBDataSet()->Database(); }

void TjqIBXDataset::SetConnection(TComponent* connection) {
  IBDataSet()->SetDatabase(static_cast<TIBDatabase*>(connection));
}

const TClassInfo& TjqIBXDataset::ConnectionClass() const { return TIBDatabase::StaticClassInfo(); }

void TjqIBXDataset::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                             const Variant& arg3, Variant& answer) {
  TjqDataSetAdapter::DoMethod(callName, arg1, arg2, arg3, answer);
  // On a closed data set there is nothing to fetch.
  if (AnsiUpperCase(callName) == u"FETCHALL" && IBDataSet()->Active()) IBDataSet()->FetchAll();
}

// ---------------------------------------------------------------------------------------------

TjqIBXTable::TjqIBXTable() : table_(new TIBTable(jqAdapterOwner())) {
  AdoptDataSet(table_);
  table_->BeforeOpen = [this](TDataSet*) { jqConnectForData(table_->Database()); };
  table_->BeforeDescribe = [this](TDataSet*) { jqDescribeUnasked(table_->Database()); };
  NameStem = QStringLiteral("Table");
  jqLoadAdapterIcon(*this, "JQ_IBXTABLE");
}

void TjqIBXTable::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqIBXDataset::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME")
    table_->SetIndexName(value.AsString());
  else if (name == u"INDEXFIELDNAMES")
    table_->SetIndexFieldNames(value.AsString());
  else if (name == u"MASTERSOURCE")
    SetMasterPath(value.AsString());
  else if (name == u"TABLENAME")
    table_->SetTableName(value.AsString());
}

Variant TjqIBXTable::GetPropValue(const QString& propertyName) {
  Variant result = TjqIBXDataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME") return table_->IndexName();
  if (name == u"INDEXFIELDNAMES") return table_->IndexFieldNames();
  if (name == u"MASTERSOURCE") return MasterPath();
  if (name == u"TABLENAME") return table_->TableName();
  return result;
}

void TjqIBXTable::DefineProperties() {
  TjqIBXDataset::DefineProperties();
  QStringList indexes;
  QString indexFields;
  if (!table_->TableName().isEmpty()) {
    try {
      table_->UpdateIndexDefs();
      for (int i = 0; i < table_->IndexDefs().Count(); ++i)
        indexes << table_->IndexDefs()[i]->Name();
    } catch (const std::exception&) {
      // The list ends where the library failed.
    }
    indexFields = SplitFieldNames(table_->IndexFieldNames()).join(QLatin1Char(';'));
  }
  AddEnumProperty(QStringLiteral("IndexName"), indexes.join(QLatin1Char(';')), {Variant::Null()});
  AddEnumProperty(QStringLiteral("IndexFieldNames"), indexFields, {Variant::Null()});
  DefineLinkProperties();
  QString tables;
  if (TIBDatabase* db = table_->Database()) {
    // Connecting may fail or be cancelled at the login: the caller shows that error.
    TStringList list;
    db->GetTableNames(list, false);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) names << list.Get(i);
    names.sort();
    tables = names.join(QLatin1Char(';'));
  }
  AddEnumProperty(QStringLiteral("TableName"), tables, {Variant::Null()});
}

void TjqIBXTable::AfterLoad() {
  ApplyStoredMaster();
  TjqIBXDataset::AfterLoad();
}

void TjqIBXTable::LoadFromStream(TStream& stream) {
  FixupList->Clear();
  TjqIBXDataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString tableName = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString index = jqReadString(stream);
  const QString indexFields = jqReadString(stream);
  const QString masterFields = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  const bool active = jqReadByte(stream) != 0;
  const std::function<void()> fields = ReadFieldsStep(stream);
  jqApplySteps({
      [&] { LoadDatabase(database); },
      [&] { table_->SetTableName(tableName); },
      [&] { SetPropValue(QStringLiteral("Filter"), filter); },
      [&] { table_->SetIndexName(index); },
      [&] {
        // An empty list would clear the stored IndexName.
        if (!indexFields.isEmpty()) table_->SetIndexFieldNames(indexFields);
      },
      [&] { table_->SetMasterFields(masterFields); },
      [&] {
        FixupList->SetVariable(QStringLiteral("MasterSource"), masterPath);
        SetMasterPath(masterPath);
      },
      [&] { FixupList->SetVariable(QStringLiteral("Active"), active); },
      fields,
      [&] { RestoreActive(); },
  });
}

void TjqIBXTable::SaveToStream(TStream& stream) {
  TjqIBXDataset::SaveToStream(stream);
  jqWriteString(stream, DatabaseText());
  jqWriteString(stream, table_->TableName());
  jqWriteString(stream, table_->Filter());
  jqWriteString(stream, table_->IndexName());
  jqWriteString(stream, table_->IndexFieldNames());
  jqWriteString(stream, table_->MasterFields());
  jqWriteString(stream, MasterPath());
  jqWriteByte(stream, table_->Active() ? 1 : 0);
  WriteFields(stream);
}

void TjqIBXTable::WriteXMLElement(TStream& stream) {
  TjqIBXDataset::WriteXMLElement(stream);
  WriteTableAttributes(stream, table_->IndexName(), table_->TableName());
}

TDataSource* TjqIBXTable::MasterSource() const { return table_->MasterSource(); }

void TjqIBXTable::SetMasterSource(TDataSource* source) { table_->SetMasterSource(source); }

QString TjqIBXTable::MasterFields() const { return table_->MasterFields(); }

void TjqIBXTable::SetMasterFields(const QString& value) { table_->SetMasterFields(value); }

QStringList TjqIBXTable::IndexFieldNames() { return jqIndexFieldNamesOf(*table_); }

int TjqIBXTable::ShowLinkForm(TDataSet* master) {
  TjqIBXFieldsLinkForm form(this, master);
  return jqShowAdapterForm(form);
}

// ---------------------------------------------------------------------------------------------

TjqIBXQuery::TjqIBXQuery() : query_(new TIBQuery(jqAdapterOwner())) {
  AdoptDataSet(query_);
  query_->BeforeOpen = [this](TDataSet*) {
    // A logon that fails or is cancelled in a build ends it (the query would connect unguarded).
    jqConnectForData(query_->Database());
    BeforeOpenQuery();
  };
  query_->BeforeDescribe = [this](TDataSet*) { jqDescribeUnasked(query_->Database()); };
  NameStem = QStringLiteral("Query");
  jqLoadAdapterIcon(*this, "JQ_IBXQUERY");
}

void TjqIBXQuery::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqIBXDataset::SetPropValue(propertyName, value);
  SetQueryProperty(AnsiUpperCase(propertyName), value);
}

Variant TjqIBXQuery::GetPropValue(const QString& propertyName) {
  Variant result = TjqIBXDataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  return GetQueryProperty(AnsiUpperCase(propertyName));
}

void TjqIBXQuery::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                           const Variant& arg3, Variant& answer) {
  TjqIBXDataset::DoMethod(callName, arg1, arg2, arg3, answer);
  DoQueryMethod(callName, arg1, arg2, arg3, answer);
}

void TjqIBXQuery::DefineProperties() {
  TjqIBXDataset::DefineProperties();
  DefineQueryProperties();
}

void TjqIBXQuery::AfterLoad() {
  ApplyStoredMaster();
  TjqIBXDataset::AfterLoad();
}

void TjqIBXQuery::LoadFromStream(TStream& stream) {
  FixupList->Clear();
  TjqIBXDataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  TStringList sql;
  jqReadMemo(stream, sql);
  const bool active = jqReadByte(stream) != 0;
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
      fields,
      params,
      [&] { RestoreActive(); },
  });
}

void TjqIBXQuery::SaveToStream(TStream& stream) {
  TjqIBXDataset::SaveToStream(stream);
  jqWriteString(stream, DatabaseText());
  jqWriteString(stream, query_->Filter());
  jqWriteString(stream, MasterPath());
  jqWriteMemo(stream, query_->SQL());
  jqWriteByte(stream, query_->Active() ? 1 : 0);
  WriteFields(stream);
  WriteParams(stream);
}

void TjqIBXQuery::WriteXMLElement(TStream& stream) {
  TjqIBXDataset::WriteXMLElement(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("SQL.text"), query_->SQL().Text());
}

void TjqIBXQuery::WritePropdata(TStream& props) {
  TjqIBXDataset::WritePropdata(props);
  WriteParamsPropdata(props);
}

void TjqIBXQuery::SQLEditor() {
  TjqLinesEditorForm form;
  form.SetText(query_->SQL().Text());
  if (jqShowAdapterForm(form) == mrOk && MayModify()) {
    query_->SQL().SetText(form.Text());
    jqMarkReportModified();
  }
}

TParams& TjqIBXQuery::QueryParams() const { return query_->Params(); }

TStrings& TjqIBXQuery::QuerySQL() const { return query_->SQL(); }

void TjqIBXQuery::ExecQuery() { query_->ExecSQL(); }

TDataSource* TjqIBXQuery::MasterSource() const { return query_->DataSource(); }

void TjqIBXQuery::SetMasterSource(TDataSource* source) { query_->SetDataSource(source); }

int TjqIBXQuery::ShowParamsForm() {
  TjqIBXParamsForm form(this);
  return jqShowAdapterForm(form);
}

// ---------------------------------------------------------------------------------------------

TjqIBXDatabase::TjqIBXDatabase()
    : database_(new TIBDatabase(jqAdapterOwner())),
      transaction_(new TIBTransaction(jqAdapterOwner())) {
  transaction_->SetDefaultDatabase(database_);
  database_->SetDefaultTransaction(transaction_);
  WrappedComponent = database_;
  Flags |= flNoUndo;
  NameStem = QStringLiteral("Database");
  jqLoadAdapterIcon(*this, "JQ_IBXDB");
}

TjqIBXDatabase::~TjqIBXDatabase() {
  if (!jqDialogForm) return;
  delete transaction_;
  delete database_;
}

void TjqIBXDatabase::SetConnected(bool value) {
  database_->SetConnected(value);
  if (TIBTransaction* tr = database_->DefaultTransaction()) tr->SetActive(value);
}

void TjqIBXDatabase::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqNonVisualControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATABASENAME") {
    jqCheckDisconnected(*this, database_->Connected(), propertyName, database_->DatabaseName(),
                        value.AsString());
  }
  if (name == u"DATABASENAME")
    database_->SetDatabaseName(value.AsString());
  else if (name == u"LOGINPROMPT")
    database_->SetLoginPrompt(value.AsBoolean());
  else if (name == u"CONNECTED")
    SetConnected(value.AsBoolean());
  else if (name == u"PARAMS")
    database_->Params().SetText(value.AsString());
  else if (name == u"SQLDIALECT")
    database_->SetSQLDialect(value.AsInteger());
}

Variant TjqIBXDatabase::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATABASENAME") return database_->DatabaseName();
  if (name == u"LOGINPROMPT") return database_->LoginPrompt();
  if (name == u"CONNECTED") return database_->Connected();
  if (name == u"PARAMS.COUNT") return database_->Params().Count();
  if (name == u"PARAMS") return database_->Params().Text();
  if (name == u"SQLDIALECT") return database_->SQLDialect();
  return result;
}

void TjqIBXDatabase::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                              const Variant& arg3, Variant& answer) {
  TjqNonVisualControl::DoMethod(callName, arg1, arg2, arg3, answer);
  if (answer.IsNull())
    DoStringsMethod(database_->Params(), callName, QStringLiteral("PARAMS"), arg1, arg2, arg3,
                    answer);
}

void TjqIBXDatabase::DefineProperties() {
  TjqNonVisualControl::DefineProperties();
  AddProperty(QStringLiteral("Connected"), pkBoolean);
  // The file dialog opens through ShowEditor (a double click), not an inspector button.
  AddProperty(QStringLiteral("DatabaseName"), pkText, [this](TObject*) { ShowEditor(); });
  AddProperty(QStringLiteral("LoginPrompt"), pkBoolean);
  AddProperty(QStringLiteral("Params"), pkEditor | pkSingleSelection,
              [this](TObject*) { ParamsEditor(); });
  AddProperty(QStringLiteral("Params.Count"), 0);
  AddProperty(QStringLiteral("SQLDialect"), pkInteger);
}

QString TjqIBXDatabase::StoredParams() const {
  TStringList lines;
  lines.Assign(database_->Params());
  if (jqDropPasswordLines(lines)) jqNoteObject(jqSaveNotices, kPasswordNotSaved, Name);
  return lines.Text();
}

void TjqIBXDatabase::LoadFromStream(TStream& stream) {
  TjqNonVisualControl::LoadFromStream(stream);
  const QString databaseName = jqReadString(stream);
  const bool loginPrompt = jqReadByte(stream) != 0;
  const bool hasDialect = StreamVersion * 10 + SubVersion > 20;
  const qint32 dialect = hasDialect ? jqReadInteger(stream) : 0;
  TStringList params;
  jqReadMemo(stream, params);
  const bool connected = jqReadByte(stream) != 0;
  if (jqDropPasswordLines(params)) jqNoteObject(jqLoadNotices, kPasswordNotLoaded, Name);
  // A failing logon is told at once; the report loads with the database disconnected.
  jqApplySteps({
      [&] { database_->SetDatabaseName(databaseName); },
      [&] { database_->SetLoginPrompt(loginPrompt); },
      [&] {
        if (hasDialect) database_->SetSQLDialect(dialect);
      },
      [&] { database_->Params().Assign(params); },
      [&] { jqConnectWhileLoading([&] { database_->SetConnected(connected); }); },
  });
}

void TjqIBXDatabase::SaveToStream(TStream& stream) {
  SubVersion = 1;
  TjqNonVisualControl::SaveToStream(stream);
  jqWriteString(stream, database_->DatabaseName());
  jqWriteByte(stream, database_->LoginPrompt() ? 1 : 0);
  jqWriteInteger(stream, database_->SQLDialect());
  TStringList params;
  params.SetText(StoredParams());
  jqWriteMemo(stream, params);
  jqWriteByte(stream, database_->Connected() ? 1 : 0);
}

void TjqIBXDatabase::WriteXMLElement(TStream& stream) {
  TjqNonVisualControl::WriteXMLElement(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("DatabaseName"), database_->DatabaseName());
  if (!database_->LoginPrompt())
    jqWriteXMLAttribute(stream, QStringLiteral("LoginPrompt"), "False");
  jqWriteXMLAttribute(stream, QStringLiteral("Params.text"), StoredParams());
  if (database_->Connected()) jqWriteXMLAttribute(stream, QStringLiteral("Connected"), "True");
  jqWriteXMLAttribute(stream, QStringLiteral("SQLDialect"),
                      QString::number(database_->SQLDialect()));
}

void TjqIBXDatabase::ShowEditor() {
  const bool wasConnected = database_->Connected();
  database_->SetConnected(false);
  TFileDialogRequest request;
  request.InitialDir = QDir::currentPath();
  request.Filter = QStringLiteral("Databases (*.gdb)|*.gdb|All files (*.*)|*.*");
  request.FileName = database_->DatabaseName();
  if (UiService().OpenFileDialog(request) && (Restrictions & jqrDontModify) == 0 &&
      request.FileName != database_->DatabaseName()) {
    database_->SetDatabaseName(request.FileName);
    // Without this the designer could close without asking to save the new name.
    jqMarkReportModified();
  }
  database_->SetConnected(wasConnected);
}

void TjqIBXDatabase::ParamsEditor() {
  TjqLinesEditorForm form;
  form.SetText(database_->Params().Text());
  if (jqShowAdapterForm(form) != mrOk || (Restrictions & jqrDontModify) || !form.Modified()) return;
  const bool wasConnected = database_->Connected();
  database_->SetConnected(false);
  database_->Params().SetText(form.Text());
  database_->SetConnected(wasConnected);
  jqMarkReportModified();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pictures of the family, drawn in code: 24 x 24 object icons and 16 x 16 palette glyphs. A red
// flame-coloured corner tells them from the other families.
TjqBitmapFactory IBXPicture(int size, int kind) {
  return [size, kind] {
    auto bitmap = std::make_unique<TBitmap>(size, size);
    TCanvas& c = bitmap->Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect(0, 0, size, size));
    const int m = size / 8;
    if (kind == 2)
      jqDrawAdapterCylinder(c, m + 1, m, size - 2 * m - 2, size - 2 * m, clSilver);
    else
      jqDrawAdapterGrid(c, m, m, size - 2 * m, size - 2 * m, clMaroon);
    if (kind == 1) {
      c.Brush().SetColor(clBlue);
      c.Pen().SetColor(clBlue);
      c.Ellipse(size - m - size / 3, size - m - size / 3, size - m, size - m);
    }
    c.Brush().SetColor(clRed);
    c.Pen().SetColor(clRed);
    c.Polygon({TPoint(0, size - 1), TPoint(size / 4, size - 1), TPoint(0, size - 1 - size / 4)});
    return bitmap;
  };
}

const TjqAdapterEntry kIBXEntries[3] = {
    {jqViewClassOf<TjqIBXTable>(), "JQ_IBXTABLECONTROL", "JQ_IBXTABLE", "55471", 0},
    {jqViewClassOf<TjqIBXQuery>(), "JQ_IBXQUERYCONTROL", "JQ_IBXQUERY", "55472", 1},
    {jqViewClassOf<TjqIBXDatabase>(), "JQ_IBXDBCONTROL", "JQ_IBXDB", "55470", 2}};

std::unique_ptr<TBitmap> ibxGlyphs[3];

}  // namespace

void jqRegisterIBXAdapters() { jqRegisterAdapterFamily(kIBXEntries, &IBXPicture, ibxGlyphs); }

void jqUnRegisterIBXAdapters() { jqUnRegisterAdapterFamily(kIBXEntries, ibxGlyphs); }

}  // namespace quarnel
