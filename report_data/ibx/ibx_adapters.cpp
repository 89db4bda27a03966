#include "report_data/ibx/ibx_adapters.h"

#include <QDir>
#include <memory>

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
#include "report_data/family_adapters_impl.h"

namespace quarnel {

template class TjqFamilyTable<TjqIBXDataset, TIBTable, TjqIBXFieldsLinkForm>;
template class TjqFamilyQuery<TjqIBXDataset, TIBQuery, TjqIBXParamsForm>;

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

TjqIBXTable::TjqIBXTable() : TjqFamilyTable(new TIBTable(jqAdapterOwner())) {
  AdoptDataSet(table_);
  table_->BeforeOpen = [this](TDataSet*) { jqConnectForData(table_->Database()); };
  table_->BeforeDescribe = [this](TDataSet*) { jqDescribeUnasked(table_->Database()); };
  NameStem = QStringLiteral("Table");
  jqLoadAdapterIcon(*this, "JQ_IBXTABLE");
}

void TjqIBXTable::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqFamilyTable::SetPropValue(propertyName, value);
  if (AnsiUpperCase(propertyName) == u"INDEXFIELDNAMES")
    table_->SetIndexFieldNames(value.AsString());
}

Variant TjqIBXTable::GetPropValue(const QString& propertyName) {
  Variant result = TjqFamilyTable::GetPropValue(propertyName);
  if (result.IsNull() && AnsiUpperCase(propertyName) == u"INDEXFIELDNAMES")
    return table_->IndexFieldNames();
  return result;
}

void TjqIBXTable::DefineIndexProperties() {
  const QString indexFields =
      table_->TableName().isEmpty()
          ? QString()
          : SplitFieldNames(table_->IndexFieldNames()).join(QLatin1Char(';'));
  AddEnumProperty(QStringLiteral("IndexFieldNames"), indexFields, {Variant::Null()});
}

QString TjqIBXTable::TableNameText() const { return table_->TableName(); }

void TjqIBXTable::SetTableNameText(const QString& value) { table_->SetTableName(value); }

QString TjqIBXTable::TableChoices() const { return jqTableChoicesOf(table_->Database()); }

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

// ---------------------------------------------------------------------------------------------

TjqIBXQuery::TjqIBXQuery() : TjqFamilyQuery(new TIBQuery(jqAdapterOwner())) {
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

TParams& TjqIBXQuery::QueryParams() const { return query_->Params(); }

void TjqIBXQuery::ExecQuery() { query_->ExecSQL(); }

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
  if (!jqSetDatabaseProperty(*this, *database_, &database_->Params(), name, propertyName, value,
                             [this](bool on) { SetConnected(on); }) &&
      name == u"SQLDIALECT")
    database_->SetSQLDialect(value.AsInteger());
}

Variant TjqIBXDatabase::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"SQLDIALECT") return database_->SQLDialect();
  return jqDatabaseProperty(*database_, &database_->Params(), name);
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

QString TjqIBXDatabase::StoredParams() const { return jqStoredParams(database_->Params(), Name); }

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
  jqEditDatabaseParams(*this, database_->Params(), database_->Params().Text(),
                       database_->Connected(), [this](bool on) { database_->SetConnected(on); });
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pictures of the family, drawn in code: 24 x 24 object icons and 16 x 16 palette glyphs. A red
// flame-coloured corner tells them from the other families.
TjqBitmapFactory IBXPicture(int size, int kind) {
  return [size, kind] {
    auto bitmap = jqAdapterPicture(size, kind, clSilver, clMaroon, clBlue);
    TCanvas& c = bitmap->Canvas();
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
