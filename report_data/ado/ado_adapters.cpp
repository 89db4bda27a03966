#include "report_data/ado/ado_adapters.h"

#include <memory>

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
#include "report_data/family_adapters_impl.h"

namespace quarnel {

template class TjqFamilyTable<TjqADODataset, TADOTable, TjqADOFieldsLinkForm>;
template class TjqFamilyQuery<TjqADODataset, TADOQuery, TjqADOParamsForm>;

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

TjqLoadSteps TjqADODataset::ReadEnableBCD(TStream& stream) {
  if (SubVersion < 2) return {};
  const bool enableBCD = jqReadByte(stream) != 0;
  return {[this, enableBCD] { SetPropValue(QStringLiteral("EnableBCD"), enableBCD); }};
}

void TjqADODataset::WriteEnableBCD(TStream& stream) {
  jqWriteByte(stream, ADODataSet()->EnableBCD() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------

TjqADOTable::TjqADOTable() : TjqFamilyTable(new TADOTable(jqAdapterOwner())) {
  AdoptADODataSet(table_);
  table_->BeforeOpen = [this](TDataSet*) { jqConnectForData(table_->Connection()); };
  NameStem = QStringLiteral("Table");
  jqLoadAdapterIcon(*this, "JQ_ADOTABLE");
}

QString TjqADOTable::TableNameText() const { return table_->CommandText(); }

void TjqADOTable::SetTableNameText(const QString& value) { table_->SetCommandText(value); }

QString TjqADOTable::TableChoices() const { return jqTableChoicesOf(table_->Connection()); }

// ---------------------------------------------------------------------------------------------

TjqADOQuery::TjqADOQuery() : TjqFamilyQuery(new TADOQuery(jqAdapterOwner())) {
  AdoptADODataSet(query_);
  query_->BeforeOpen = [this](TDataSet*) {
    // A logon that fails or is cancelled in a build ends it (the query would connect unguarded).
    jqConnectForData(query_->Connection());
    BeforeOpenQuery();
  };
  NameStem = QStringLiteral("Query");
  jqLoadAdapterIcon(*this, "JQ_ADOQUERY");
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
    auto bitmap = jqAdapterPicture(size, kind, clAqua, clTeal, clBlue);
    TCanvas& c = bitmap->Canvas();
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
