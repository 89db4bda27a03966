#include "report_data/oci/oci_adapters.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>

#include "designer/lines_editor_form.h"
#include "engine/model/dataset.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_params.h"
#include "oracle_oci/oci_query.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/secret_store.h"
#include "platform/ui/ui_service.h"
#include "report_data/family_adapters_impl.h"

namespace quarnel {

using oci::TOCICustomDatabase;
using oci::TOCIDataFormat;
using oci::TOCIFetchParams;
using oci::TOciParam;
using oci::TOciParams;

namespace {

// Connects database; a logon dialog cancelled while the database was loading leaves it
// disconnected without a word, which is told here as the cancel it was.
void ConnectAsked(TOCICustomDatabase& database) {
  database.SetConnected(true);
  if (!database.Connected()) throw EAbort(oci::LogonCancelledText());
}

// Where a report database's password is filed: its server alias and user name.
TSecretAttributes DatabaseSecret(const TOCIDatabase& database) {
  return {{secret_attr::Purpose, QStringLiteral("quarnel-report-oci-database")},
          {secret_attr::Alias, database.ServerName()},
          {secret_attr::User, database.UserName()}};
}

// The logon a report database's connection stands for: another object loaded with the same
// three values takes it over as it is (exact texts: the database refuses any change while
// connected).
QString HandOverKey(const QString& databaseName, const QString& serverName,
                    const QString& userName) {
  return databaseName + u'\n' + serverName + u'\n' + userName;
}

}  // namespace

template class TjqFamilyQuery<TjqOCIDataset, TOCIQuery, TjqOCIParamsForm>;

// ---------------------------------------------------------------------------------------------

TOCIDataSet* TjqOCIDataset::OCIDataSet() const { return static_cast<TOCIDataSet*>(DataSet()); }

QString TjqOCIDataset::DatabaseText() const { return OCIDataSet()->DatabaseName(); }

void TjqOCIDataset::SetDatabaseText(const QString& value) {
  OCIDataSet()->Close();
  OCIDataSet()->SetDatabaseName(value);
}

QString TjqOCIDataset::DatabaseChoices() const {
  TStringList names;
  TOCICustomDatabase::GetObjectNames(QString(), names, QString(), 1, false);
  QStringList list;
  for (int i = 0; i < names.Count(); ++i) list << names.Get(i);
  return list.join(QLatin1Char(';'));
}

void TjqOCIDataset::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                             const Variant& arg3, Variant& answer) {
  TjqDataSetAdapter::DoMethod(callName, arg1, arg2, arg3, answer);
  if (answer.IsNull() && AnsiUpperCase(callName) == u"FETCHALL") OCIDataSet()->FetchAll();
}

Variant TjqOCIDataset::GetPropValue(const QString& propertyName) {
  if (AnsiUpperCase(propertyName) == u"ISEMPTY") return Variant::Null();
  return TjqDataSetAdapter::GetPropValue(propertyName);
}

void TjqOCIDataset::DefineProperties() {
  TjqDataSetAdapter::DefineProperties();
  DelProperty(QStringLiteral("IsEmpty"));
}

void TjqOCIDataset::AfterLoad() {
  if (FixupList->IndexOf(QStringLiteral("DataBase")) >= 0) {
    try {
      SetPropValue(QStringLiteral("Database"), FixupList->GetVariable(QStringLiteral("DataBase")));
    } catch (const std::exception&) {
      // The name stays as it was read; opening reports what is wrong with it.
    }
  }
  TjqDataSetAdapter::AfterLoad();
}

void TjqOCIDataset::LoadDatabase(const QString& text) {
  FixupList->SetVariable(QStringLiteral("DataBase"), text);
  OCIDataSet()->SetDatabaseName(text);
}

void TjqOCIDataset::WriteXMLElement(TStream& stream) {
  TjqNonVisualControl::WriteXMLElement(stream);
}

// ---------------------------------------------------------------------------------------------

TjqOCIQuery::TjqOCIQuery() : TjqFamilyQuery(new TOCIQuery(jqAdapterOwner())) {
  AdoptDataSet(query_);
  query_->BeforeOpen = [this](TDataSet*) {
    // The database logs on before the query opens, so that a logon that fails or is
    // cancelled in a build ends it (the query would connect it unguarded).
    if (TOCICustomDatabase* database =
            TOCICustomDatabase::FindDatabase(query_->DatabaseName(), query_);
        database != nullptr && !database->Connected())
      jqRunLogon([database] { ConnectAsked(*database); });
    BeforeOpenQuery();
  };
  // The designer's field lists describe the closed query with its database logged on as
  // opening would, but ask nobody: only with the password it holds or keeps.
  query_->BeforeDescribe = [this](TDataSet*) {
    if (!jqListingFields) return;
    TOCICustomDatabase* database = TOCICustomDatabase::FindDatabase(query_->DatabaseName(), query_);
    if (database == nullptr || database->Connected() || !database->LoginPrompt()) return;
    if (auto* own = dynamic_cast<TOCIDatabase*>(database); own && own->Password().isEmpty())
      if (std::optional<QString> found = SecretStore().Lookup(DatabaseSecret(*own)))
        own->SetPassword(*found);
    if (database->Password().isEmpty()) throw EAbort(QString());
    database->SetLoginPrompt(false);
    try {
      database->SetConnected(true);
    } catch (...) {
      database->SetLoginPrompt(true);
      throw;
    }
    database->SetLoginPrompt(true);
  };
  NameStem = QStringLiteral("Query");
  jqLoadAdapterIcon(*this, "JQ_OCIQUERY");
}

void TjqOCIQuery::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqFamilyQuery::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"READONLY")
    query_->SetReadOnly(value.AsBoolean());
  else if (name == u"UNIDIRECTIONAL")
    query_->SetUnidirectional(value.AsBoolean());
}

void TjqOCIQuery::SetSQLLines(const TStrings& lines) { query_->SetSQL(lines); }

Variant TjqOCIQuery::GetPropValue(const QString& propertyName) {
  Variant result = TjqFamilyQuery::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"READONLY") return query_->ReadOnly();
  if (name == u"UNIDIRECTIONAL") return query_->Unidirectional();
  return result;
}

void TjqOCIQuery::DefineProperties() {
  TjqFamilyQuery::DefineProperties();
  AddProperty(QStringLiteral("ReadOnly"), pkBoolean);
  AddProperty(QStringLiteral("Unidirectional"), pkBoolean);
  AddProperty(QStringLiteral("Options"), pkEditor, [this](TObject*) { OptionsEditor(); });
}

TjqLoadSteps TjqOCIQuery::ReadAdded(TStream& stream) {
  const bool readOnly = jqReadByte(stream) != 0;
  const bool unidirectional = jqReadByte(stream) != 0;
  std::array<QString, 4> formats;
  for (QString& f : formats) f = jqReadString(stream);
  const QChar fixedMacro = QChar(jqReadByte(stream));
  const QChar sqlMacro = QChar(jqReadByte(stream));
  std::array<bool, 8> switches;
  for (bool& s : switches) s = jqReadByte(stream) != 0;
  const bool fetchAll = jqReadByte(stream) != 0;
  const bool pieceBuffOwn = jqReadByte(stream) != 0;
  std::array<qint32, 4> numbers;
  for (qint32& n : numbers) n = jqReadInteger(stream);
  TOCIDataFormat& df = query_->DataFormat();
  TOCIFetchParams& fp = query_->FetchParams();
  return {
      [this, readOnly] { query_->SetReadOnly(readOnly); },
      [this, unidirectional] { query_->SetUnidirectional(unidirectional); },
      [&df, formats, fixedMacro, sqlMacro, switches] {
        df.SetAssignDateFormat(formats[0]);
        df.SetAssignDateTimeFormat(formats[1]);
        df.SetDateFormat(formats[2]);
        df.SetDateTimeFormat(formats[3]);
        df.SetFixedMacroChar(fixedMacro);
        df.SetSQLMacroChar(sqlMacro);
        df.SetEnableBCD(switches[0]);
        df.SetEnableFixedString(switches[1]);
        df.SetEnableInteger(switches[2]);
        df.SetEnableLongString(switches[3]);
        df.SetEnableNumber(switches[4]);
        df.SetEnableRequired(switches[5]);
        df.SetStrsEmpty2Null(switches[6]);
        df.SetStrsTrim(switches[7]);
      },
      [&fp, fetchAll, pieceBuffOwn, numbers] {
        fp.SetFetchAll(fetchAll);
        fp.SetPieceBuffOwn(pieceBuffOwn);
        fp.SetFetchExact(numbers[0]);
        fp.SetInrecDataSize(numbers[1]);
        fp.SetPieceBuffSize(numbers[2]);
        fp.SetRowsetSize(numbers[3]);
      },
  };
}

void TjqOCIQuery::WriteAdded(TStream& stream) {
  jqWriteByte(stream, query_->ReadOnly() ? 1 : 0);
  jqWriteByte(stream, query_->Unidirectional() ? 1 : 0);
  const TOCIDataFormat& df = query_->DataFormat();
  const TOCIFetchParams& fp = query_->FetchParams();
  jqWriteString(stream, df.GetAssignDateFormat());
  jqWriteString(stream, df.GetAssignDateTimeFormat());
  jqWriteString(stream, df.GetDateFormat());
  jqWriteString(stream, df.GetDateTimeFormat());
  jqWriteByte(stream, static_cast<quint8>(df.GetFixedMacroChar().unicode()));
  jqWriteByte(stream, static_cast<quint8>(df.GetSQLMacroChar().unicode()));
  for (bool on : {df.GetEnableBCD(), df.GetEnableFixedString(), df.GetEnableInteger(),
                  df.GetEnableLongString(), df.GetEnableNumber(), df.GetEnableRequired(),
                  df.GetStrsEmpty2Null(), df.GetStrsTrim(), fp.GetFetchAll(), fp.GetPieceBuffOwn()})
    jqWriteByte(stream, on ? 1 : 0);
  for (qint32 n :
       {fp.GetFetchExact(), fp.GetInrecDataSize(), fp.GetPieceBuffSize(), fp.GetRowsetSize()})
    jqWriteInteger(stream, n);
}

void TjqOCIQuery::OptionsEditor() {
  TjqOCIQueryOptions form(query_);
  form.Prepare();
  if (jqShowAdapterForm(form) == mrOk) {
    form.Apply();
    // The settings are stored in the report like the SQL.
    jqMarkReportModified();
  }
}

TParams& TjqOCIQuery::QueryParams() const {
  snapshot_.Assign(*CopyParams());
  return snapshot_;
}

void TjqOCIQuery::ExecQuery() { query_->ExecSQL(0, 0); }

int TjqOCIQuery::ParamCount() const { return query_->Params().Count(); }

QString TjqOCIQuery::ParamName(int index) const { return query_->Params()[index]->Name(); }

TFieldType TjqOCIQuery::ParamType(int index) const {
  const TOciParam* param = query_->Params()[index];
  // A type lent by the closed master's description for describing is not the parameter's own:
  // the report keeps the parameter untyped, and the open master types it.
  return param->TypeFromMasterDescription ? ftUnknown : param->DataType();
}

void TjqOCIQuery::SetParamType(int index, TFieldType type) {
  // A stored type index outside the table keeps the type the SQL scan gave.
  if (type == ftUnknown) return;
  query_->Params()[index]->SetDataType(type);
}

bool TjqOCIQuery::ParamIsValueKind(int index) const { return query_->Params()[index]->Bound; }

void TjqOCIQuery::SetParamValueKind(int index, bool on) { query_->Params()[index]->Bound = on; }

void TjqOCIQuery::SetParamValue(int index, const Variant& value) {
  TOciParam* param = query_->Params()[index];
  // An empty text (the design-time value) leaves the parameter without a value, whatever its
  // type, instead of failing the conversion.
  if (value.IsNull() || value.IsEmpty() || value.AsString().isEmpty())
    param->Clear();
  else
    param->SetText(value.AsString());
}

std::unique_ptr<TParams> TjqOCIQuery::CopyParams() const {
  auto copy = std::make_unique<TParams>();
  const TOciParams& list = query_->Params();
  for (int i = 0; i < list.Count(); ++i) {
    TParam* p = copy->CreateParam(list[i]->DataType(), list[i]->Name(), ptInput);
    p->SetBound(list[i]->Bound);
  }
  return copy;
}

void TjqOCIQuery::RestoreParams(const TParams& copy) {
  TOciParams& list = query_->Params();
  for (int i = 0; i < copy.Count() && i < list.Count(); ++i) {
    list[i]->SetDataType(copy[i]->DataType());
    list[i]->Bound = copy[i]->Bound();
  }
}

// ---------------------------------------------------------------------------------------------

TjqOCIDatabase::TjqOCIDatabase()
    : database_(new TOCIDatabase(jqAdapterOwner())), handOver_(*this, database_) {
  WrappedComponent = database_;
  Flags |= flNoUndo;
  NameStem = QStringLiteral("Database");
  jqLoadAdapterIcon(*this, "JQ_OCIDB");
  // A report's logon keeps no password unless the author asks for it: the logon dialog neither
  // files one with its profile nor tells that the desktop's password store is missing.
  database_->ConnectStringUsages &= ~oci::UsageBit(oci::suStorePassword);
  // A server lost during a build ends it with one notice (the server's words and what to do),
  // naming no report object: none caused it, and what fails after it fails for want of it.
  // A logon that fails is told by the logon's own notice.
  database_->OnError = [](TOCICustomDatabase* database, TObject*,
                          std::unique_ptr<Exception>& error) {
    const auto* native = dynamic_cast<const oci::EOCINativeError*>(error.get());
    if (native == nullptr || native->ErrorCount() == 0 || !database->Connected()) return;
    const int code = native->Errors(0).ErrorCode;
    if (code == 3113 || code == 3114 || code == 1033 || code == 12541)
      jqEndBuildForLogon(native->Message());
  };
}

TjqOCIDatabase::~TjqOCIDatabase() {
  handOver_.Leave();
  if (jqDialogForm) delete database_;
}

void TjqOCIDatabase::SetConnected(bool value) {
  if (!value || database_->Connected()) return database_->SetConnected(value);
  jqRunLogon([this] {
    if (database_->Password().isEmpty()) {
      if (std::optional<QString> found = SecretStore().Lookup(DatabaseSecret(*database_)))
        database_->SetPassword(*found);
    }
    ConnectAsked(*database_);
  });
}

void TjqOCIDatabase::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqNonVisualControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (jqSetDatabaseProperty(*this, *database_, nullptr, name, propertyName, value,
                            [this](bool on) { SetConnected(on); }))
    return;
  if (name == u"SERVERNAME")
    database_->SetServerName(value.AsString());
  else if (name == u"PASSWORD")
    database_->SetPassword(value.AsString());
  else if (name == u"USERNAME")
    database_->SetUserName(value.AsString());
}

Variant TjqOCIDatabase::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"SERVERNAME") return database_->ServerName();
  // The password can be set but never read back: the inspector and scripts would show it.
  if (name == u"PASSWORD") return QString();
  if (name == u"USERNAME") return database_->UserName();
  return jqDatabaseProperty(*database_, nullptr, name);
}

void TjqOCIDatabase::DefineProperties() {
  TjqNonVisualControl::DefineProperties();
  AddProperty(QStringLiteral("Connected"), pkBoolean);
  AddProperty(QStringLiteral("DatabaseName"), pkText);
  AddProperty(QStringLiteral("LoginPrompt"), pkBoolean);
  TStringList aliases;
  TOCICustomDatabase::GetObjectNames(QString(), aliases, QString(), 0, false);
  QStringList list;
  for (int i = 0; i < aliases.Count(); ++i) list << aliases.Get(i);
  AddEnumProperty(QStringLiteral("ServerName"), list.join(QLatin1Char(';')), {Variant::Null()});
  AddProperty(QStringLiteral("Password"), pkText);
  AddProperty(QStringLiteral("UserName"), pkText);
}

void TjqOCIDatabase::SetAside(bool aside, bool reload) {
  const auto reconnect = [this] { SetConnected(true); };
  if (!aside) {
    handOver_.Withdraw();
    aside_.Apply(*database_, false, reconnect);
  } else if (database_->Connected()) {
    // Kept connected, and its name kept, for the loaded object of the same logon; given up
    // when a loaded object of that name does not take it.
    handOver_.Offer(
        HandOverKey(database_->DatabaseName(), database_->ServerName(), database_->UserName()),
        reload, [this, reconnect] { aside_.Apply(*database_, true, reconnect); });
  } else {
    aside_.Apply(*database_, true, reconnect);
  }
}

void TjqOCIDatabase::LoadFromStream(TStream& stream) {
  TjqNonVisualControl::LoadFromStream(stream);
  const QString databaseName = jqReadString(stream);
  const QString serverName = jqReadString(stream);
  const QString userName = jqReadString(stream);
  const QString password = jqReadString(stream);
  const bool loginPrompt = jqReadByte(stream) != 0;
  const bool connected = jqReadByte(stream) != 0;
  // The connection of the object this one replaces goes on; else that object gives up the
  // database name this one takes.
  using HandOver = TjqConnectionHandOver<TOCIDatabase>;
  const HandOver::Taken taken =
      connected && password.isEmpty()
          ? handOver_.Take(HandOverKey(databaseName, serverName, userName))
          : HandOver::Taken::None;
  if (taken == HandOver::Taken::None)
    HandOver::Release([&](const TOCIDatabase& offered) {
      return SameText(offered.DatabaseName(), databaseName);
    });
  // A new session with the password this run was given, without asking. Failed (the server
  // gone, the password changed meanwhile), it says why, and the build asks for the logon.
  bool renewalFailed = false;
  if (taken == HandOver::Taken::ToRenew) {
    database_->SetConnected(false);
    const bool prompt = database_->LoginPrompt();
    database_->SetLoginPrompt(false);
    renewalFailed = !jqConnectWhileLoading([this] { database_->SetConnected(true); });
    database_->SetLoginPrompt(prompt);
    if (renewalFailed) database_->SetPassword(QString());
  }
  jqApplySteps({
      [&] { database_->SetDatabaseName(databaseName); },
      [&] {
        if (!serverName.isEmpty()) database_->SetServerName(serverName);
      },
      [&] { database_->SetUserName(userName); },
      [&] {
        if (password.isEmpty()) return;
        // An older file kept the password in the clear: it is used, and filed in the secret
        // store when one answers, so the next save leaves it out.
        database_->SetPassword(password);
        SecretStore().Store(DatabaseSecret(*database_),
                            QStringLiteral("Quarnel: ") + serverName + u' ' + userName, password);
      },
      [&] { database_->SetLoginPrompt(loginPrompt); },
      // A failing logon is told at once; the report loads with the database disconnected.
      [&] {
        if (!renewalFailed) jqConnectWhileLoading([&] { SetConnected(connected); });
      },
  });
}

void TjqOCIDatabase::SaveToStream(TStream& stream) {
  TjqNonVisualControl::SaveToStream(stream);
  jqWriteString(stream, database_->DatabaseName());
  jqWriteString(stream, database_->ServerName());
  jqWriteString(stream, database_->UserName());
  jqWriteString(stream, QString());  // the password never goes into the file
  jqWriteByte(stream, database_->LoginPrompt() ? 1 : 0);
  jqWriteByte(stream, database_->Connected() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, const QString& label, int x, int y) {
  auto* caption = new QLabel(label + QLatin1Char(':'), parent);
  caption->setGeometry(x, y + 3, 130, 16);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(x + 132, y, 110, 22);
  caption->setBuddy(edit);
  return edit;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& label, int x, int y) {
  auto* box = new QCheckBox(label, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(x, y, 200, 20);
  return box;
}

}  // namespace

TjqOCIQueryOptions::TjqOCIQueryOptions(TOCIDataSet* dataSet) : dataSet_(dataSet) {
  SetCaption(QStringLiteral("Options"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(530, 330);
  auto* left = new QGroupBox(QStringLiteral("DataFormat:"), this);
  left->setGeometry(8, 4, 255, 285);
  auto* right = new QGroupBox(this);
  right->setGeometry(268, 4, 255, 285);
  int y = 20;
  edAssignDateFormat = Edit(left, "edAssignDateFormat", QStringLiteral("AssignDateFormat"), 6, y);
  edAssignDateTimeFormat =
      Edit(left, "edAssignDateTimeFormat", QStringLiteral("AssignDateTimeFormat"), 6, y += 26);
  edDateFormat = Edit(left, "edDateFormat", QStringLiteral("DateFormat"), 6, y += 26);
  edDateTimeFormat = Edit(left, "edDateTimeFormat", QStringLiteral("DateTimeFormat"), 6, y += 26);
  edFixedMacroChar = Edit(left, "edFixedMacroChar", QStringLiteral("FixedMacroChar"), 6, y += 26);
  edSQLMacroChar = Edit(left, "edSQLMacroChar", QStringLiteral("SQLMacroChar"), 6, y += 26);
  edFixedMacroChar->setMaxLength(1);
  edSQLMacroChar->setMaxLength(1);
  y = 16;
  chEnableBCD = CheckBox(right, "chEnableBCD", QStringLiteral("EnableBCD"), 8, y);
  chEnableFixedString =
      CheckBox(right, "chEnableFixedString", QStringLiteral("EnableFixedString"), 8, y += 20);
  chEnableInteger = CheckBox(right, "chEnableInteger", QStringLiteral("EnableInteger"), 8, y += 20);
  chEnableLongString =
      CheckBox(right, "chEnableLongString", QStringLiteral("EnableLongString"), 8, y += 20);
  chEnableNumber = CheckBox(right, "chEnableNumber", QStringLiteral("EnableNumber"), 8, y += 20);
  chEnableRequired =
      CheckBox(right, "chEnableRequired", QStringLiteral("EnableRequired"), 8, y += 20);
  chStrsEmpty2Null =
      CheckBox(right, "chStrsEmpty2Null", QStringLiteral("StrsEmpty2Null"), 8, y += 20);
  chStrsTrim = CheckBox(right, "chStrsTrim", QStringLiteral("StrsTrim"), 8, y += 20);
  chFetchAll = CheckBox(right, "chFetchAll", QStringLiteral("FetchAll"), 8, y += 20);
  chPieceBuffOwn = CheckBox(right, "chPieceBuffOwn", QStringLiteral("PieceBuffOwn"), 8, y += 20);
  y = 180;
  edFetchExact = Edit(left, "edFetchExact", QStringLiteral("FetchExact"), 6, y);
  edInrecDataSize = Edit(left, "edInrecDataSize", QStringLiteral("InrecDataSize"), 6, y += 26);
  edPieceBuffSize = Edit(left, "edPieceBuffSize", QStringLiteral("PieceBuffSize"), 6, y += 26);
  edRowsetSize = Edit(left, "edRowsetSize", QStringLiteral("RowsetSize"), 6, y += 26);
  OkB = new QPushButton(QStringLiteral("OK"), this);
  OkB->setObjectName(QStringLiteral("OkB"));
  OkB->setGeometry(366, 298, 75, 25);
  OkB->setDefault(true);
  CancelB = new QPushButton(QStringLiteral("Cancel"), this);
  CancelB->setObjectName(QStringLiteral("CancelB"));
  CancelB->setGeometry(448, 298, 75, 25);
  BindModalResult(CancelB, mrCancel);
  SetCancelButton(CancelB);
  connect(OkB, &QPushButton::clicked, this, [this] {
    const QString problem = Check();
    if (!problem.isEmpty()) {
      ShowMessage(problem);
      return;
    }
    SetModalResult(mrOk);
  });
}

void TjqOCIQueryOptions::Prepare() {
  const TOCIDataFormat& df = dataSet_->DataFormat();
  const TOCIFetchParams& fp = dataSet_->FetchParams();
  edAssignDateFormat->setText(df.GetAssignDateFormat());
  edAssignDateTimeFormat->setText(df.GetAssignDateTimeFormat());
  edDateFormat->setText(df.GetDateFormat());
  edDateTimeFormat->setText(df.GetDateTimeFormat());
  edFixedMacroChar->setText(QString(df.GetFixedMacroChar()));
  edSQLMacroChar->setText(QString(df.GetSQLMacroChar()));
  chEnableBCD->setChecked(df.GetEnableBCD());
  chEnableFixedString->setChecked(df.GetEnableFixedString());
  chEnableInteger->setChecked(df.GetEnableInteger());
  chEnableLongString->setChecked(df.GetEnableLongString());
  chEnableNumber->setChecked(df.GetEnableNumber());
  chEnableRequired->setChecked(df.GetEnableRequired());
  chStrsEmpty2Null->setChecked(df.GetStrsEmpty2Null());
  chStrsTrim->setChecked(df.GetStrsTrim());
  chFetchAll->setChecked(fp.GetFetchAll());
  chPieceBuffOwn->setChecked(fp.GetPieceBuffOwn());
  edFetchExact->setText(QString::number(fp.GetFetchExact()));
  edInrecDataSize->setText(QString::number(fp.GetInrecDataSize()));
  edPieceBuffSize->setText(QString::number(fp.GetPieceBuffSize()));
  edRowsetSize->setText(QString::number(fp.GetRowsetSize()));
}

QString TjqOCIQueryOptions::Check() const {
  if (edFixedMacroChar->text().isEmpty())
    return QStringLiteral("FixedMacroChar: a character is required");
  if (edSQLMacroChar->text().isEmpty())
    return QStringLiteral("SQLMacroChar: a character is required");
  // The lowest value the components accept for each number.
  const struct {
    QLineEdit* edit;
    const char* name;
    int least;
  } numbers[] = {{edFetchExact, "FetchExact", -1},
                 {edInrecDataSize, "InrecDataSize", 0},
                 {edPieceBuffSize, "PieceBuffSize", 1},
                 {edRowsetSize, "RowsetSize", 1}};
  for (const auto& n : numbers) {
    int value = 0;
    if (!TryStrToInt(n.edit->text(), value))
      return QStringLiteral("%1: '%2' is not a valid integer value")
          .arg(QLatin1String(n.name), n.edit->text());
    if (value < n.least)
      return QStringLiteral("%1: the value must be %2 or more")
          .arg(QLatin1String(n.name))
          .arg(n.least);
  }
  return QString();
}

void TjqOCIQueryOptions::Apply() {
  TOCIDataFormat& df = dataSet_->DataFormat();
  TOCIFetchParams& fp = dataSet_->FetchParams();
  df.SetAssignDateFormat(edAssignDateFormat->text());
  df.SetAssignDateTimeFormat(edAssignDateTimeFormat->text());
  df.SetDateFormat(edDateFormat->text());
  df.SetDateTimeFormat(edDateTimeFormat->text());
  df.SetFixedMacroChar(edFixedMacroChar->text().at(0));
  df.SetSQLMacroChar(edSQLMacroChar->text().at(0));
  df.SetEnableBCD(chEnableBCD->isChecked());
  df.SetEnableFixedString(chEnableFixedString->isChecked());
  df.SetEnableInteger(chEnableInteger->isChecked());
  df.SetEnableLongString(chEnableLongString->isChecked());
  df.SetEnableNumber(chEnableNumber->isChecked());
  df.SetEnableRequired(chEnableRequired->isChecked());
  df.SetStrsEmpty2Null(chStrsEmpty2Null->isChecked());
  df.SetStrsTrim(chStrsTrim->isChecked());
  fp.SetFetchAll(chFetchAll->isChecked());
  fp.SetPieceBuffOwn(chPieceBuffOwn->isChecked());
  fp.SetFetchExact(StrToInt(edFetchExact->text()));
  fp.SetInrecDataSize(StrToInt(edInrecDataSize->text()));
  fp.SetPieceBuffSize(StrToInt(edPieceBuffSize->text()));
  fp.SetRowsetSize(StrToInt(edRowsetSize->text()));
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pictures of the family, drawn in code: a grid (query) or a cylinder (database) with a red
// corner mark that tells them from the other families.
TjqBitmapFactory OCIPicture(int size, bool database) {
  return [size, database] {
    auto bitmap = std::make_unique<TBitmap>(size, size);
    TCanvas& c = bitmap->Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect(0, 0, size, size));
    const int m = size / 8;
    c.Pen().SetColor(clBlack);
    if (database) {
      c.Brush().SetColor(clYellow);
      c.Rectangle(m + 1, m + 3, size - m - 1, size - m - 3);
      c.Ellipse(m + 1, size - m - 6, size - m - 1, size - m);
      c.Ellipse(m + 1, m, size - m - 1, m + 6);
    } else {
      c.Brush().SetColor(clWhite);
      c.Rectangle(m, m, size - m, size - m);
      c.Pen().SetColor(clGray);
      for (int ly = m + 3; ly < size - m - 1; ly += 3) {
        c.MoveTo(m + 1, ly);
        c.LineTo(size - m - 1, ly);
      }
      c.Brush().SetColor(clBlue);
      c.Pen().SetColor(clBlue);
      c.Ellipse(size - m - size / 3, size - m - size / 3, size - m, size - m);
    }
    c.Brush().SetColor(clRed);
    c.FillRect(TRect(size - size / 4, 0, size, size / 4));
    return bitmap;
  };
}

struct OCIEntry {
  TjqViewClass ViewClass;
  const char* Glyph;
  const char* Icon;
  const char* Hint;
  bool Database;
};

const OCIEntry kOCIEntries[2] = {
    {jqViewClassOf<TjqOCIQuery>(), "JQ_OCIQUERYCONTROL", "JQ_OCIQUERY", "55472", false},
    {jqViewClassOf<TjqOCIDatabase>(), "JQ_OCIDBCONTROL", "JQ_OCIDB", "55470", true}};

std::unique_ptr<TBitmap> ociGlyphs[2];

}  // namespace

void jqRegisterOCIAdapters() {
  for (int i = 0; i < 2; ++i) {
    const OCIEntry& e = kOCIEntries[i];
    jqRegisterBitmapResource(QString::fromLatin1(e.Icon), OCIPicture(24, e.Database));
    jqRegisterBitmapResource(QString::fromLatin1(e.Glyph), OCIPicture(16, e.Database));
    if (!ociGlyphs[i]) ociGlyphs[i] = jqLocale()->LoadBmp(QString::fromLatin1(e.Glyph));
    jqRegisterControl(e.ViewClass, ociGlyphs[i].get(), QString::fromLatin1(e.Hint));
  }
}

void jqUnRegisterOCIAdapters() {
  for (int i = 0; i < 2; ++i) {
    jqUnRegisterObject(kOCIEntries[i].ViewClass);
    ociGlyphs[i].reset();
  }
}

}  // namespace quarnel
