#include "report_data/bde/bde_adapters.h"

#include <memory>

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
#include "report_data/family_adapters_impl.h"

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

template class TjqFamilyTable<TjqBDEDataset, TTable, TjqBDEFieldsLinkForm>;
template class TjqFamilyQuery<TjqBDEDataset, TQuery, TjqBDEParamsForm>;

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

TjqBDETable::TjqBDETable() : TjqFamilyTable(new TTable(jqAdapterOwner())) {
  AdoptDataSet(table_);
  NameStem = QStringLiteral("Table");
  jqLoadAdapterIcon(*this, "JQ_BDETABLE");
}

QString TjqBDETable::TableNameText() const { return table_->TableName(); }

void TjqBDETable::SetTableNameText(const QString& value) { table_->SetTableName(value); }

QString TjqBDETable::TableChoices() const {
  if (table_->DatabaseName().isEmpty()) return QString();
  try {
    TStringList list;
    Session().GetTableNames(table_->DatabaseName(), QString(), true, false, list);
    list.Sort();
    return Joined(list);
  } catch (const std::exception&) {
    return QString();
  }
}

// ---------------------------------------------------------------------------------------------

TjqBDEQuery::TjqBDEQuery() : TjqFamilyQuery(new TQuery(jqAdapterOwner())) {
  AdoptDataSet(query_);
  query_->BeforeOpen = [this](TDataSet*) { BeforeOpenQuery(); };
  NameStem = QStringLiteral("Query");
  jqLoadAdapterIcon(*this, "JQ_BDEQUERY");
}

void TjqBDEQuery::SQLEditor() {
  TjqDBSQLEditorForm form;
  form.SetQuery(query_);
  form.SetLines(query_->SQL());
  if (jqShowAdapterForm(form) == mrOk && MayModify()) {
    query_->SQL().Assign(form.Lines());
    jqMarkReportModified();
  }
}

TParams& TjqBDEQuery::QueryParams() const { return query_->Params(); }

void TjqBDEQuery::ExecQuery() { query_->ExecSQL(); }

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
  if (name == u"ALIASNAME" || name == u"DRIVERNAME") {
    const QString current = name == u"ALIASNAME" ? database_->AliasName() : database_->DriverName();
    jqCheckDisconnected(*this, database_->Connected(), propertyName, current, value.AsString());
  }
  if (jqSetDatabaseProperty(*this, *database_, &database_->Params(), name, propertyName, value,
                            [this](bool on) { database_->SetConnected(on); }))
    return;
  if (name == u"DRIVERNAME") {
    // The choice list shows ';' inside driver names as ','.
    QString driver = value.AsString();
    TStringList drivers;
    Session().GetDriverNames(drivers);
    const QString restored = QString(driver).replace(QLatin1Char(','), QLatin1Char(';'));
    if (drivers.IndexOf(restored) >= 0) driver = restored;
    database_->SetDriverName(driver);
  } else if (name == u"ALIASNAME") {
    database_->SetAliasName(value.AsString());
  }
}

Variant TjqBDEDatabase::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DRIVERNAME") return database_->DriverName();
  if (name == u"ALIASNAME") return database_->AliasName();
  return jqDatabaseProperty(*database_, &database_->Params(), name);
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

QString TjqBDEDatabase::StoredParams() const { return jqStoredParams(database_->Params(), Name); }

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
  jqEditDatabaseParams(
      *this, database_->Params(),
      database_->Params().Count() > 0 ? database_->Params().Text() : aliasParams.Text(),
      database_->Connected(), [this](bool on) { database_->SetConnected(on); });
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
