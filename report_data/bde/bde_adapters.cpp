#include "report_data/bde/bde_adapters.h"

#include <memory>

#include "designer/lines_editor_form.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/db/bde/table.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "report_data/editors/sql_editor_form.h"

namespace quarnel {

namespace {

QString Joined(TStrings& list) {
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names << list.Get(i);
  return names.join(QLatin1Char(';'));
}

QString SortedAliases() {
  TStringList list;
  Session().GetAliasNames(list);
  list.Sort();
  return Joined(list);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TDBDataSet* TjqBDEDataset::BDEDataSet() const { return static_cast<TDBDataSet*>(DataSet()); }

QString TjqBDEDataset::DatabaseText() const { return BDEDataSet()->DatabaseName(); }

void TjqBDEDataset::SetDatabaseText(const QString& value) {
  BDEDataSet()->Close();
  BDEDataSet()->SetDatabaseName(value);
}

// The aliases and the names of the database objects in the session (the report's own
// included), as the session resolves a data set's database name.
QString TjqBDEDataset::DatabaseChoices() const {
  TStringList list;
  Session().GetDatabaseNames(list);
  return Joined(list);
}

// ---------------------------------------------------------------------------------------------

TjqBDETable::TjqBDETable() : table_(new TTable(jqAdapterOwner())) {
  AdoptDataSet(table_);
  NameStem = QStringLiteral("Table");
  jqLoadAdapterIcon(*this, "JQ_BDETABLE");
}

void TjqBDETable::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqBDEDataset::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME")
    table_->SetIndexName(value.AsString());
  else if (name == u"MASTERSOURCE")
    SetMasterPath(value.AsString());
  else if (name == u"TABLENAME")
    table_->SetTableName(value.AsString());
}

Variant TjqBDETable::GetPropValue(const QString& propertyName) {
  Variant result = TjqBDEDataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"INDEXNAME") return table_->IndexName();
  if (name == u"MASTERSOURCE") return MasterPath();
  if (name == u"TABLENAME") return table_->TableName();
  return result;
}

void TjqBDETable::DefineProperties() {
  TjqBDEDataset::DefineProperties();
  QStringList indexes;
  if (!table_->TableName().isEmpty()) {
    try {
      table_->UpdateIndexDefs();
      for (int i = 0; i < table_->IndexDefs().Count(); ++i)
        if (!table_->IndexDefs()[i]->Name().isEmpty()) indexes << table_->IndexDefs()[i]->Name();
    } catch (const std::exception&) {
      // The list ends where the library failed.
    }
  }
  AddEnumProperty(QStringLiteral("IndexName"), indexes.join(QLatin1Char(';')), {Variant::Null()});
  DefineLinkProperties();
  QString tables;
  if (!table_->DatabaseName().isEmpty()) {
    try {
      TStringList list;
      Session().GetTableNames(table_->DatabaseName(), QString(), true, false, list);
      list.Sort();
      tables = Joined(list);
    } catch (const std::exception&) {
      tables.clear();
    }
  }
  AddEnumProperty(QStringLiteral("TableName"), tables, {Variant::Null()});
}

void TjqBDETable::AfterLoad() {
  ApplyStoredMaster();
  TjqBDEDataset::AfterLoad();
}

void TjqBDETable::LoadFromStream(TStream& stream) {
  FixupList->Clear();
  TjqBDEDataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString index = jqReadString(stream);
  const QString masterFields = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  const QString tableName = jqReadString(stream);
  const bool active = jqReadByte(stream) != 0;
  const std::function<void()> fields = ReadFieldsStep(stream);
  jqApplySteps({
      [&] { SetPropValue(QStringLiteral("DatabaseName"), database); },
      [&] { SetPropValue(QStringLiteral("Filter"), filter); },
      [&] { table_->SetIndexName(index); },
      [&] { table_->SetMasterFields(masterFields); },
      [&] {
        FixupList->SetVariable(QStringLiteral("MasterSource"), masterPath);
        SetMasterPath(masterPath);
      },
      [&] { table_->SetTableName(tableName); },
      [&] { FixupList->SetVariable(QStringLiteral("Active"), active); },
      fields,
      [&] { RestoreActive(); },
  });
}

void TjqBDETable::SaveToStream(TStream& stream) {
  SubVersion = 1;
  TjqBDEDataset::SaveToStream(stream);
  jqWriteString(stream, table_->DatabaseName());
  jqWriteString(stream, table_->Filter());
  jqWriteString(stream, table_->IndexName());
  jqWriteString(stream, table_->MasterFields());
  jqWriteString(stream, MasterPath());
  jqWriteString(stream, table_->TableName());
  jqWriteByte(stream, table_->Active() ? 1 : 0);
  WriteFields(stream);
}

void TjqBDETable::WriteXMLElement(TStream& stream) {
  TjqBDEDataset::WriteXMLElement(stream);
  WriteTableAttributes(stream, table_->IndexName(), table_->TableName());
}

TDataSource* TjqBDETable::MasterSource() const { return table_->MasterSource(); }

void TjqBDETable::SetMasterSource(TDataSource* source) { table_->SetMasterSource(source); }

QString TjqBDETable::MasterFields() const { return table_->MasterFields(); }

void TjqBDETable::SetMasterFields(const QString& value) { table_->SetMasterFields(value); }

QStringList TjqBDETable::IndexFieldNames() { return jqIndexFieldNamesOf(*table_); }

int TjqBDETable::ShowLinkForm(TDataSet* master) {
  TjqBDEFieldsLinkForm form(this, master);
  return jqShowAdapterForm(form);
}

// ---------------------------------------------------------------------------------------------

TjqBDEQuery::TjqBDEQuery() : query_(new TQuery(jqAdapterOwner())) {
  AdoptDataSet(query_);
  query_->BeforeOpen = [this](TDataSet*) { BeforeOpenQuery(); };
  NameStem = QStringLiteral("Query");
  jqLoadAdapterIcon(*this, "JQ_BDEQUERY");
}

void TjqBDEQuery::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqBDEDataset::SetPropValue(propertyName, value);
  SetQueryProperty(AnsiUpperCase(propertyName), value);
}

Variant TjqBDEQuery::GetPropValue(const QString& propertyName) {
  Variant result = TjqBDEDataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  return GetQueryProperty(AnsiUpperCase(propertyName));
}

void TjqBDEQuery::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                           const Variant& arg3, Variant& answer) {
  TjqBDEDataset::DoMethod(callName, arg1, arg2, arg3, answer);
  DoQueryMethod(callName, arg1, arg2, arg3, answer);
}

void TjqBDEQuery::DefineProperties() {
  TjqBDEDataset::DefineProperties();
  DefineQueryProperties();
}

void TjqBDEQuery::AfterLoad() {
  ApplyStoredMaster();
  TjqBDEDataset::AfterLoad();
}

void TjqBDEQuery::LoadFromStream(TStream& stream) {
  FixupList->Clear();
  TjqBDEDataset::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString masterPath = jqReadString(stream);
  TStringList sql;
  jqReadMemo(stream, sql);
  const bool active = jqReadByte(stream) != 0;
  const std::function<void()> fields = ReadFieldsStep(stream);
  const std::function<void()> params = ReadParamsStep(stream);
  jqApplySteps({
      [&] { SetPropValue(QStringLiteral("DatabaseName"), database); },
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

void TjqBDEQuery::SaveToStream(TStream& stream) {
  SubVersion = 1;
  TjqBDEDataset::SaveToStream(stream);
  jqWriteString(stream, query_->DatabaseName());
  jqWriteString(stream, query_->Filter());
  jqWriteString(stream, MasterPath());
  jqWriteMemo(stream, query_->SQL());
  jqWriteByte(stream, query_->Active() ? 1 : 0);
  WriteFields(stream);
  WriteParams(stream);
}

void TjqBDEQuery::WriteXMLElement(TStream& stream) {
  TjqBDEDataset::WriteXMLElement(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("SQL.text"), query_->SQL().Text());
}

void TjqBDEQuery::WritePropdata(TStream& props) {
  TjqBDEDataset::WritePropdata(props);
  WriteParamsPropdata(props);
}

void TjqBDEQuery::SQLEditor() {
  TjqDBSQLEditorForm form;
  form.SetQuery(query_);
  form.SetLines(query_->SQL());
  if (jqShowAdapterForm(form) == mrOk && MayModify()) {
    query_->SQL().Assign(form.Lines());
    if (jqCurrentDesigner) jqCurrentDesigner->SetModified(true);
  }
}

TParams& TjqBDEQuery::QueryParams() const { return query_->Params(); }

TStrings& TjqBDEQuery::QuerySQL() const { return query_->SQL(); }

void TjqBDEQuery::ExecQuery() { query_->ExecSQL(); }

TDataSource* TjqBDEQuery::MasterSource() const { return query_->DataSource(); }

void TjqBDEQuery::SetMasterSource(TDataSource* source) { query_->SetDataSource(source); }

int TjqBDEQuery::ShowParamsForm() {
  TjqBDEParamsForm form(this);
  return jqShowAdapterForm(form);
}

// ---------------------------------------------------------------------------------------------

TjqBDEDatabase::TjqBDEDatabase() : database_(new TDatabase(jqAdapterOwner())) {
  WrappedComponent = database_;
  Flags |= flNoUndo;
  NameStem = QStringLiteral("Database");
  jqLoadAdapterIcon(*this, "JQ_BDEDB");
}

TjqBDEDatabase::~TjqBDEDatabase() {
  if (jqDialogForm) delete database_;
}

void TjqBDEDatabase::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqNonVisualControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATABASENAME" || name == u"ALIASNAME" || name == u"DRIVERNAME") {
    const QString current = name == u"DATABASENAME" ? database_->DatabaseName()
                            : name == u"ALIASNAME"  ? database_->AliasName()
                                                    : database_->DriverName();
    jqCheckDisconnected(*this, database_->Connected(), propertyName, current, value.AsString());
  }
  if (name == u"DATABASENAME") {
    database_->SetDatabaseName(value.AsString());
  } else if (name == u"DRIVERNAME") {
    // The choice list shows ';' inside driver names as ','.
    QString driver = value.AsString();
    TStringList drivers;
    Session().GetDriverNames(drivers);
    const QString restored = QString(driver).replace(QLatin1Char(','), QLatin1Char(';'));
    if (drivers.IndexOf(restored) >= 0) driver = restored;
    database_->SetDriverName(driver);
  } else if (name == u"LOGINPROMPT") {
    database_->SetLoginPrompt(value.AsBoolean());
  } else if (name == u"CONNECTED") {
    database_->SetConnected(value.AsBoolean());
  } else if (name == u"ALIASNAME") {
    database_->SetAliasName(value.AsString());
  } else if (name == u"PARAMS") {
    database_->Params().SetText(value.AsString());
  }
}

Variant TjqBDEDatabase::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATABASENAME") return database_->DatabaseName();
  if (name == u"DRIVERNAME") return database_->DriverName();
  if (name == u"LOGINPROMPT") return database_->LoginPrompt();
  if (name == u"CONNECTED") return database_->Connected();
  if (name == u"ALIASNAME") return database_->AliasName();
  if (name == u"PARAMS.COUNT") return database_->Params().Count();
  if (name == u"PARAMS") return database_->Params().Text();
  return result;
}

void TjqBDEDatabase::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                              const Variant& arg3, Variant& answer) {
  TjqNonVisualControl::DoMethod(callName, arg1, arg2, arg3, answer);
  if (answer.IsNull())
    DoStringsMethod(database_->Params(), callName, QStringLiteral("PARAMS"), arg1, arg2, arg3,
                    answer);
}

void TjqBDEDatabase::DefineProperties() {
  TjqNonVisualControl::DefineProperties();
  AddEnumProperty(QStringLiteral("AliasName"), SortedAliases(), {Variant::Null()});
  AddProperty(QStringLiteral("Connected"), pkBoolean);
  AddProperty(QStringLiteral("DatabaseName"), pkText);
  TStringList drivers;
  Session().GetDriverNames(drivers);
  drivers.Sort();
  QStringList driverChoices;
  for (int i = 0; i < drivers.Count(); ++i)
    driverChoices << QString(drivers.Get(i)).replace(QLatin1Char(';'), QLatin1Char(','));
  AddEnumProperty(QStringLiteral("DriverName"), driverChoices.join(QLatin1Char(';')),
                  {Variant::Null()});
  AddProperty(QStringLiteral("LoginPrompt"), pkBoolean);
  AddProperty(QStringLiteral("Params"), pkEditor | pkSingleSelection,
              [this](TObject*) { ParamsEditor(); });
  AddProperty(QStringLiteral("Params.Count"), 0);
}

QString TjqBDEDatabase::StoredParams() const {
  TStringList lines;
  lines.Assign(database_->Params());
  if (jqDropPasswordLines(lines)) jqNoteObject(jqSaveNotices, kPasswordNotSaved, Name);
  return lines.Text();
}

void TjqBDEDatabase::SetAside(bool aside, bool /*reload*/) {
  aside_.Apply(*database_, aside, [this] { database_->SetConnected(true); });
}

void TjqBDEDatabase::LoadFromStream(TStream& stream) {
  TjqNonVisualControl::LoadFromStream(stream);
  const QString databaseName = jqReadString(stream);
  const QString alias = jqReadString(stream);
  const QString driver = jqReadString(stream);
  const bool loginPrompt = jqReadByte(stream) != 0;
  TStringList params;
  jqReadMemo(stream, params);
  const bool connected = jqReadByte(stream) == 1;
  if (jqDropPasswordLines(params)) jqNoteObject(jqLoadNotices, kPasswordNotLoaded, Name);
  // A failing logon is told at once; the report loads with the database disconnected.
  jqApplySteps({
      [&] { database_->SetDatabaseName(databaseName); },
      [&] {
        if (!alias.isEmpty()) database_->SetAliasName(alias);
      },
      [&] {
        if (!driver.isEmpty()) database_->SetDriverName(driver);
      },
      [&] { database_->SetLoginPrompt(loginPrompt); },
      [&] { database_->Params().Assign(params); },
      [&] { jqConnectWhileLoading([&] { database_->SetConnected(connected); }); },
  });
}

void TjqBDEDatabase::SaveToStream(TStream& stream) {
  TjqNonVisualControl::SaveToStream(stream);
  jqWriteString(stream, database_->DatabaseName());
  jqWriteString(stream, database_->AliasName());
  jqWriteString(stream, database_->DriverName());
  jqWriteByte(stream, database_->LoginPrompt() ? 1 : 0);
  TStringList params;
  params.SetText(StoredParams());
  jqWriteMemo(stream, params);
  jqWriteByte(stream, database_->Connected() ? 1 : 0);
}

void TjqBDEDatabase::WriteXMLElement(TStream& stream) {
  TjqNonVisualControl::WriteXMLElement(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("DatabaseName"), database_->DatabaseName());
  jqWriteXMLAttribute(stream, QStringLiteral("AliasName"), database_->AliasName());
  jqWriteXMLAttribute(stream, QStringLiteral("DriverName"), database_->DriverName());
  if (!database_->LoginPrompt())
    jqWriteXMLAttribute(stream, QStringLiteral("LoginPrompt"), "False");
  jqWriteXMLAttribute(stream, QStringLiteral("Params.text"), StoredParams());
  if (database_->Connected()) jqWriteXMLAttribute(stream, QStringLiteral("Connected"), "True");
}

void TjqBDEDatabase::ParamsEditor() {
  TStringList aliasParams;
  try {
    Session().GetAliasParams(database_->AliasName(), aliasParams);
  } catch (const std::exception&) {
    aliasParams.Clear();
  }
  TjqLinesEditorForm form;
  form.SetText(database_->Params().Count() > 0 ? database_->Params().Text() : aliasParams.Text());
  if (jqShowAdapterForm(form) != mrOk || (Restrictions & jqrDontModify) || !form.Modified()) return;
  const bool wasConnected = database_->Connected();
  database_->SetConnected(false);
  database_->Params().SetText(form.Text());
  if (wasConnected) database_->SetConnected(true);
  if (jqCurrentDesigner) jqCurrentDesigner->SetModified(true);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pictures of the family, drawn in code: 24 x 24 object icons and 16 x 16 palette glyphs.
void DrawBDEGrid(TCanvas& c, int x, int y, int w, int h) {
  jqDrawAdapterGrid(c, x, y, w, h, clNavy);
  c.MoveTo(x + w / 2, y + h / 4 + 1);
  c.LineTo(x + w / 2, y + h - 1);
}

TjqBitmapFactory BDEPicture(int size, int kind) {
  return [size, kind] {
    auto bitmap = std::make_unique<TBitmap>(size, size);
    TCanvas& c = bitmap->Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect(0, 0, size, size));
    const int m = size / 8;
    if (kind == 2) {
      jqDrawAdapterCylinder(c, m + 1, m, size - 2 * m - 2, size - 2 * m, clYellow);
    } else {
      DrawBDEGrid(c, m, m, size - 2 * m, size - 2 * m - (kind == 1 ? 2 : 0));
      if (kind == 1) {
        // A query: a question mark over the grid.
        c.Brush().SetColor(clRed);
        c.Pen().SetColor(clRed);
        c.Ellipse(size - m - size / 3, size - m - size / 3, size - m, size - m);
      }
    }
    return bitmap;
  };
}

const TjqAdapterEntry kBDEEntries[3] = {
    {jqViewClassOf<TjqBDETable>(), "JQ_BDETABLECONTROL", "JQ_BDETABLE", "55471", 0},
    {jqViewClassOf<TjqBDEQuery>(), "JQ_BDEQUERYCONTROL", "JQ_BDEQUERY", "55472", 1},
    {jqViewClassOf<TjqBDEDatabase>(), "JQ_BDEDBCONTROL", "JQ_BDEDB", "55470", 2}};

std::unique_ptr<TBitmap> bdeGlyphs[3];

}  // namespace

void jqRegisterBDEAdapters() { jqRegisterAdapterFamily(kBDEEntries, &BDEPicture, bdeGlyphs); }

void jqUnRegisterBDEAdapters() { jqUnRegisterAdapterFamily(kBDEEntries, bdeGlyphs); }

}  // namespace quarnel
