#include "report_data/direct/direct_adapters.h"

#include <QApplication>
#include <memory>

#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "oracle_direct/client_loader.h"
#include "oracle_direct/logon.h"
#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/session.h"
#include "oracle_direct/sql_editor.h"
#include "oracle_direct/variables_editor.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

using oradirect::TOracleSession;

namespace {

// Variables of these types carry no value in the report form stream.
bool HasStoredValue(int type) {
  switch (type) {
    case 108:  // object
    case 110:  // reference
    case 112:  // CLOB
    case 113:  // BLOB
    case 114:  // BFile
    case 116:  // cursor
      return false;
    default:
      return true;
  }
}

TComponent* FindRelative(TComponent* owner, const QString& path) {
  if (path.trimmed().isEmpty()) return nullptr;
  try {
    return jqFindComponent(owner, path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

[[noreturn]] void InvalidCast() { throw EInvalidCast(QStringLiteral("Invalid class typecast")); }

}  // namespace

std::function<bool(TOracleSession& session)> jqVEKLogonPrompt = [](TOracleSession& session) {
  // A program without windows has nobody to ask.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  oradirect::TLogonOptions options = oradirect::ldAuto | oradirect::ldDatabase;
  bool cancelled = false;
  std::exception_ptr lastFailure;
  const bool confirmed =
      oradirect::ExecuteLogonDialog(&session, 2, 8, options, &cancelled, &lastFailure);
  // The user said no: the work that needed the session stops without a server error of a logon
  // nobody asked for.
  if (cancelled && !session.Connected()) {
    session.SetLogonPassword(QString());
    throw EAbort(oradirect::LogonCancelledText());
  }
  // The last allowed attempt failed: its error, not yet shown, is the one the user reads; a
  // logon once more would only show it twice.
  if (lastFailure && !session.Connected()) {
    session.SetLogonPassword(QString());
    std::rethrow_exception(lastFailure);
  }
  return confirmed && session.Connected();
};

namespace {

// The logon a report session stands for: another object loaded with the same alias and user
// takes the session over as it is.
QString HandOverKey(const QString& database, const QString& user) {
  return database.toUpper() + u'\n' + user.toUpper();
}

// Whether the session has a password to log on with: its own, or the one kept for its logon,
// which it then takes.
bool TakeKeptPassword(TOracleSession& session) {
  if (!session.LogonPassword().isEmpty()) return true;
  auto kept =
      SecretStore().Lookup(jqVEKSessionSecret(session.LogonDatabase(), session.LogonUsername()));
  if (!kept) return false;
  session.SetLogonPassword(*kept);
  return true;
}

}  // namespace

void jqVEKLogOn(TOracleSession& session) {
  if (session.Connected()) return;
  jqRunLogon([&session] {
    bool asked = false;
    if (!TakeKeptPassword(session) && jqVEKLogonPrompt) {
      if (jqVEKLogonPrompt(session)) return;
      asked = true;
    }
    // Once more with what the session holds, so that the failure carries the server's reason
    // (an unknown alias, a stopped server, a refused password) rather than a bare "not logged
    // on".
    try {
      session.SetConnected(true);
    } catch (const oradirect::EOracleError&) {
      // A password typed into a logon that failed is not kept: the next logon asks again.
      if (asked) session.SetLogonPassword(QString());
      throw;
    }
  });
}

TSecretAttributes jqVEKSessionSecret(const QString& database, const QString& user) {
  return {{secret_attr::Purpose, QStringLiteral("quarnel-report-session")},
          {secret_attr::Alias, database.toUpper()},
          {secret_attr::User, user.toUpper()}};
}

// ---------------------------------------------------------------------------------------------

oradirect::TOracleDataSet* TjqVEKDataset::OracleDataSet() const {
  return static_cast<oradirect::TOracleDataSet*>(DataSet());
}

QString TjqVEKDataset::DatabaseText() const {
  return jqComponentPathOf(OracleDataSet()->Session(), DataSet()->Owner());
}

void TjqVEKDataset::SetDatabaseText(const QString& value) {
  TComponent* found = FindRelative(DataSet()->Owner(), value);
  if (found && !found->InheritsFrom(TOracleSession::StaticClassInfo())) InvalidCast();
  OracleDataSet()->SetSession(static_cast<TOracleSession*>(found));
}

QString TjqVEKDataset::DatabaseChoices() const {
  return jqComponentChoices(TOracleSession::StaticClassInfo());
}

Variant TjqVEKDataset::GetPropValue(const QString& propertyName) {
  // The base's IsEmpty is not a property of this family.
  if (AnsiUpperCase(propertyName) == u"ISEMPTY") return Variant::Null();
  return TjqDataSetAdapter::GetPropValue(propertyName);
}

void TjqVEKDataset::DefineProperties() {
  TjqDataSetAdapter::DefineProperties();
  // The fields editor opens by a double click only.
  DelProperty(QStringLiteral("Fields"));
  DelProperty(QStringLiteral("IsEmpty"));
}

void TjqVEKDataset::AfterLoad() {
  TjqScopedValue<bool> restoring(restoring_, true);
  if (FixupList->IndexOf(QStringLiteral("Session")) >= 0) {
    try {
      SetPropValue(QStringLiteral("Session"), FixupList->GetVariable(QStringLiteral("Session")));
    } catch (const std::exception&) {
      // A session that cannot be found or used leaves the data set without one.
    }
  }
  TjqDataSetAdapter::AfterLoad();
}

void TjqVEKDataset::WriteXMLElement(TStream& stream) {
  TjqNonVisualControl::WriteXMLElement(stream);
}

// ---------------------------------------------------------------------------------------------

TjqVEKQuery::TjqVEKQuery() : query_(new TOracleDataSet(jqAdapterOwner())) {
  query_->SetReadOnly(true);
  // A report's session that is not connected when its query opens (a logon that failed or was
  // cancelled in an earlier build, or a report saved disconnected) logs on now, asking again
  // where it must, and a failure says why instead of "Not logged on". Not while the report is
  // being read: a data set stored open then stays closed, as it always did, and reading a
  // report asks nobody.
  query_->BeforeOpen = [this](TDataSet* dataSet) {
    if (restoring_) return;
    TOracleSession* session = static_cast<TOracleDataSet*>(dataSet)->Session();
    if (session && !session->Connected() && session->Owner() == dataSet->Owner())
      jqVEKLogOn(*session);
  };
  // Describing the closed query (the designer's field lists) logs its report session on as
  // opening would, but asks nobody: a logon that needs the user leaves the fields unknown.
  query_->BeforeDescribe = [this](oradirect::TOracleDataSet* dataSet) {
    if (restoring_) return;
    TOracleSession* session = dataSet->Session();
    if (session && !session->Connected() && session->Owner() == dataSet->Owner() &&
        TakeKeptPassword(*session))
      session->SetConnected(true);
  };
  AdoptDataSet(query_);
  NameStem = QStringLiteral("Query");
  jqLoadAdapterIcon(*this, "JQ_VEKQUERY");
}

QString TjqVEKQuery::MasterText() const {
  return query_->Master() ? query_->Master()->Name() : QString();
}

void TjqVEKQuery::SetMasterText(const QString& value) {
  TComponent* found = FindRelative(query_->Owner(), value);
  if (found && !found->InheritsFrom(TOracleDataSet::StaticClassInfo())) InvalidCast();
  query_->SetMaster(static_cast<TOracleDataSet*>(found));
}

void TjqVEKQuery::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqVEKDataset::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"MASTER")
    SetMasterText(value.AsString());
  else if (name == u"SQL")
    query_->SQL().SetText(value.AsString());
  else if (name == u"MASTERFIELD")
    query_->SetMasterFields(value.AsString());
  else if (name == u"STRINGFIELDSONLY")
    query_->SetStringFieldsOnly(value.AsBoolean());
}

Variant TjqVEKQuery::GetPropValue(const QString& propertyName) {
  Variant result = TjqVEKDataset::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"MASTER") return MasterText();
  if (name == u"SQL") return query_->SQL().Text();
  if (name == u"SQL.COUNT") return query_->SQL().Count();
  if (name == u"MASTERFIELD") return query_->MasterFields();
  if (name == u"STRINGFIELDSONLY") return query_->StringFieldsOnly();
  return result;
}

void TjqVEKQuery::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                           const Variant& arg3, Variant& answer) {
  TjqVEKDataset::DoMethod(callName, arg1, arg2, arg3, answer);
  if (answer.IsNull())
    DoStringsMethod(query_->SQL(), callName, QStringLiteral("SQL"), arg1, arg2, arg3, answer);
  // The variables keep their stored values: nothing is evaluated before running.
  if (AnsiUpperCase(callName) == u"EXECSQL") query_->ExecSQL();
}

void TjqVEKQuery::DefineProperties() {
  TjqVEKDataset::DefineProperties();
  TStringList masters;
  jqGetComponents(query_->Owner(), TOracleDataSet::StaticClassInfo(), masters, query_);
  masters.Sort();
  QStringList names;
  for (int i = 0; i < masters.Count(); ++i) names << masters.Get(i);
  AddEnumProperty(QStringLiteral("Master"), names.join(QLatin1Char(';')), {Variant::Null()});
  AddProperty(QStringLiteral("MasterField"), pkText);
  AddProperty(QStringLiteral("Params"), pkEditor, [this](TObject*) { VariablesEditor(); });
  AddProperty(QStringLiteral("SQL"), pkEditor, [this](TObject*) { SQLEditor(); });
  AddProperty(QStringLiteral("SQL.Count"), 0);
  AddProperty(QStringLiteral("StringFieldsOnly"), pkBoolean);
}

void TjqVEKQuery::AfterLoad() {
  // A master stored later in the report is found now.
  if (FixupList->IndexOf(QStringLiteral("Master")) >= 0)
    SetMasterText(FixupList->GetVariable(QStringLiteral("Master")).AsString());
  TjqVEKDataset::AfterLoad();
}

void TjqVEKQuery::LoadFromStream(TStream& stream) {
  TjqScopedValue<bool> restoring(restoring_, true);
  FixupList->Clear();
  TjqVEKDataset::LoadFromStream(stream);
  // Everything is read first, so that a damaged block changes nothing.
  const QString session = jqReadString(stream);
  const QString filter = jqReadString(stream);
  const QString master = jqReadString(stream);
  const QString masterFields = jqReadString(stream);
  TStringList sql;
  jqReadMemo(stream, sql);
  const bool active = jqReadByte(stream) != 0;
  const bool stringFieldsOnly = jqReadByte(stream) != 0;
  const std::function<void()> fields = ReadFieldsStep(stream);
  const std::function<void()> variables = ReadVariablesStep(stream);
  jqApplySteps({
      [&] {
        FixupList->SetVariable(QStringLiteral("Session"), session);
        try {
          SetPropValue(QStringLiteral("Session"), session);
        } catch (const EInvalidCast&) {
          // A component of another class: the data set stays without a session.
          query_->SetSession(nullptr);
        }
      },
      [&] { SetPropValue(QStringLiteral("Filter"), filter); },
      [&] {
        FixupList->SetVariable(QStringLiteral("Master"), master);
        SetMasterText(master);
      },
      [&] { query_->SetMasterFields(masterFields); },
      [&] { query_->SQL().Assign(sql); },
      [&] { FixupList->SetVariable(QStringLiteral("Active"), active); },
      [&] { query_->SetStringFieldsOnly(stringFieldsOnly); },
      fields,
      variables,
      [&] { RestoreActive(); },
  });
}

void TjqVEKQuery::SaveToStream(TStream& stream) {
  SubVersion = 1;
  TjqVEKDataset::SaveToStream(stream);
  jqWriteString(stream, DatabaseText());
  jqWriteString(stream, query_->Filter());
  jqWriteString(stream, MasterText());
  jqWriteString(stream, query_->MasterFields());
  jqWriteMemo(stream, query_->SQL());
  jqWriteByte(stream, query_->Active() ? 1 : 0);
  jqWriteByte(stream, query_->StringFieldsOnly() ? 1 : 0);
  WriteFields(stream);
  WriteVariables(stream);
}

void TjqVEKQuery::WriteVariables(TStream& stream) {
  const int count = query_->VariableCount();
  jqWriteWord(stream, static_cast<quint16>(count));
  for (int i = 0; i < count; ++i) {
    const int type = query_->VariableType(i);
    jqWriteWord(stream, static_cast<quint16>(type));
    jqWriteString(stream, query_->VariableName(i));
    if (!HasStoredValue(type)) continue;
    const Variant value = query_->GetVariableByIndex(i);
    jqWriteString(stream, value.IsNull() || value.IsEmpty() ? QString() : value.AsString());
  }
}

std::function<void()> TjqVEKQuery::ReadVariablesStep(TStream& stream) {
  struct Stored {
    int Type;
    QString Name, Value;
  };
  std::vector<Stored> stored;
  const int count = jqReadWord(stream);
  for (int i = 0; i < count; ++i) {
    Stored v;
    v.Type = jqReadWord(stream);
    v.Name = jqReadString(stream);
    if (HasStoredValue(v.Type)) v.Value = jqReadString(stream);
    stored.push_back(v);
  }
  return [this, stored] {
    query_->DeleteVariables();
    for (const Stored& v : stored) query_->DeclareVariable(v.Name, v.Type);
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < static_cast<int>(stored.size()); ++i) {
      // An empty text is a variable without a value.
      if (!HasStoredValue(stored[size_t(i)].Type) || stored[size_t(i)].Value.isEmpty()) continue;
      steps.emplace_back(
          [this, i, &stored] { query_->SetVariableByIndex(i, stored[size_t(i)].Value); });
    }
    jqApplySteps(steps);
  };
}

void TjqVEKQuery::SQLEditor() {
  if (!MayModify()) return;
  if (oradirect::EditQuerySQL(query_->GetMainQuery())) jqMarkReportModified();
}

void TjqVEKQuery::VariablesEditor() {
  if (!MayModify()) return;
  if (oradirect::EditQueryVariables(query_->GetMainQuery())) jqMarkReportModified();
}

// ---------------------------------------------------------------------------------------------

TjqVEKDatabase::TjqVEKDatabase()
    : session_(new TOracleSession(jqAdapterOwner())), handOver_(*this, session_) {
  WrappedComponent = session_;
  Flags |= flNoUndo;
  NameStem = QStringLiteral("Database");
  jqLoadAdapterIcon(*this, "JQ_VEKSESSION");
}

TjqVEKDatabase::~TjqVEKDatabase() {
  handOver_.Leave();
  // The dialog form frees whatever it still owns when the engine goes first.
  if (jqDialogForm) delete session_;
}

void TjqVEKDatabase::KeepPassword(const QString& password) {
  session_->SetLogonPassword(password);
  if (password.isEmpty()) return;
  SecretStore().Store(jqVEKSessionSecret(session_->LogonDatabase(), session_->LogonUsername()),
                      QStringLiteral("Report database %1@%2")
                          .arg(session_->LogonUsername(), session_->LogonDatabase()),
                      password);
}

void TjqVEKDatabase::SetAside(bool aside, bool reload) {
  // A session holds no name outside the form: it only waits, connected, for its successor.
  if (aside && session_->Connected())
    handOver_.Offer(HandOverKey(session_->LogonDatabase(), session_->LogonUsername()), reload,
                    nullptr);
  else
    handOver_.Withdraw();
}

void TjqVEKDatabase::SetConnected(bool value) {
  if (!value || session_->Connected())
    session_->SetConnected(value);
  else
    jqVEKLogOn(*session_);
}

void TjqVEKDatabase::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqNonVisualControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"LOGONDATABASE")
    session_->SetLogonDatabase(value.AsString());
  else if (name == u"CONNECTED")
    SetConnected(value.AsBoolean());
  else if (name == u"LOGONPASSWORD")
    KeepPassword(value.AsString());
  else if (name == u"LOGONUSERNAME")
    SetUsername(value.AsString());
}

void TjqVEKDatabase::SetUsername(const QString& text) {
  // "user/password@alias" would put the password into the report file with the user name:
  // the user name keeps only the user, the password goes where every password goes.
  const int slash = text.indexOf(QLatin1Char('/'));
  if (slash < 0) {
    session_->SetLogonUsername(text);
    return;
  }
  QString password = text.mid(slash + 1);
  const int at = password.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) {
    session_->SetLogonDatabase(password.mid(at + 1));
    password.truncate(at);
  }
  session_->SetLogonUsername(text.left(slash));
  KeepPassword(password);
}

Variant TjqVEKDatabase::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"LOGONDATABASE") return session_->LogonDatabase();
  if (name == u"CONNECTED") return session_->Connected();
  // The password is never shown: the inspector and scripts read an empty text.
  if (name == u"LOGONPASSWORD") return QString();
  if (name == u"LOGONUSERNAME") return session_->LogonUsername();
  return result;
}

void TjqVEKDatabase::DefineProperties() {
  TjqNonVisualControl::DefineProperties();
  AddProperty(QStringLiteral("Connected"), pkBoolean);
  // Re-read each time, so an alias added to tnsnames.ora shows without a restart.
  QStringList aliases;
  try {
    oradirect::ReloadTNSNamesAliases();
    const TStringList& list = oradirect::GetTNSNamesAliases();
    for (int i = 0; i < list.Count(); ++i) aliases << list.Get(i);
  } catch (const std::exception&) {
    // No readable tnsnames.ora: no choices.
  }
  AddEnumProperty(QStringLiteral("LogonDatabase"), aliases.join(QLatin1Char(';')),
                  {Variant::Null()});
  AddProperty(QStringLiteral("LogonPassword"), pkText);
  AddProperty(QStringLiteral("LogonUsername"), pkText);
}

void TjqVEKDatabase::LoadFromStream(TStream& stream) {
  TjqNonVisualControl::LoadFromStream(stream);
  const QString database = jqReadString(stream);
  const QString user = jqReadString(stream);
  const QString password = jqReadString(stream);
  const bool connected = jqReadByte(stream) != 0;
  // The session of the object this one replaces goes on, or is renewed with the password this
  // run was given. A renewal that fails (the server gone, the password changed meanwhile) says
  // why, and the build asks for the logon.
  using HandOver = TjqConnectionHandOver<TOracleSession>;
  bool renewalFailed = false;
  if (connected && password.isEmpty() && user.indexOf(QLatin1Char('/')) < 0 &&
      handOver_.Take(HandOverKey(database, user)) == HandOver::Taken::ToRenew) {
    renewalFailed = !jqConnectWhileLoading([this] {
      session_->SetConnected(false);
      session_->SetConnected(true);
    });
    if (renewalFailed) session_->SetLogonPassword(QString());
  }
  if (!database.isEmpty()) session_->SetLogonDatabase(database);
  SetUsername(user);
  // A password from an older file goes to the secret store; the next save leaves it out.
  if (!password.isEmpty()) KeepPassword(password);
  // A failing logon is told at once; the report loads with the session disconnected.
  if (!renewalFailed) jqConnectWhileLoading([&] { SetConnected(connected); });
}

void TjqVEKDatabase::SaveToStream(TStream& stream) {
  TjqNonVisualControl::SaveToStream(stream);
  jqWriteString(stream, session_->LogonDatabase());
  jqWriteString(stream, session_->LogonUsername());
  // Filed again under the alias and user being saved, which may have changed since it was
  // typed, so that the next load finds it.
  KeepPassword(session_->LogonPassword());
  // The field stays in the layout for older readers, always empty.
  jqWriteString(stream, QString());
  jqWriteByte(stream, session_->Connected() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Pictures of the family, drawn in code (24 x 24, used as icon and palette glyph). A green
// corner tells them from the other families.
TjqBitmapFactory VEKPicture(bool query) {
  return [query] {
    constexpr int size = 24;
    auto bitmap = std::make_unique<TBitmap>(size, size);
    TCanvas& c = bitmap->Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(TRect(0, 0, size, size));
    c.Pen().SetColor(clBlack);
    if (query) {
      c.Brush().SetColor(clWhite);
      c.Rectangle(3, 3, 21, 21);
      c.Brush().SetColor(clNavy);
      c.FillRect(TRect(4, 4, 20, 8));
      c.Pen().SetColor(clGray);
      for (int y = 11; y < 20; y += 3) {
        c.MoveTo(4, y);
        c.LineTo(20, y);
      }
    } else {
      c.Brush().SetColor(clSilver);
      c.Rectangle(4, 6, 20, 18);
      c.Ellipse(4, 15, 20, 21);
      c.Ellipse(4, 3, 20, 9);
    }
    c.Brush().SetColor(clGreen);
    c.Pen().SetColor(clGreen);
    c.Polygon({TPoint(0, size - 1), TPoint(size / 4, size - 1), TPoint(0, size - 1 - size / 4)});
    return bitmap;
  };
}

struct VEKEntry {
  TjqViewClass ViewClass;
  const char* Icon;
  const char* Hint;
  bool Query;
};

const VEKEntry kVEKEntries[2] = {
    {jqViewClassOf<TjqVEKQuery>(), "JQ_VEKQUERY", "55472", true},
    {jqViewClassOf<TjqVEKDatabase>(), "JQ_VEKSESSION", "55470", false}};

std::unique_ptr<TBitmap> vekGlyphs[2];

}  // namespace

void jqRegisterVEKAdapters() {
  for (int i = 0; i < 2; ++i) {
    const VEKEntry& e = kVEKEntries[i];
    jqRegisterBitmapResource(QString::fromLatin1(e.Icon), VEKPicture(e.Query));
    if (!vekGlyphs[i]) vekGlyphs[i] = jqLocale()->LoadBmp(QString::fromLatin1(e.Icon));
    jqRegisterControl(e.ViewClass, vekGlyphs[i].get(), QString::fromLatin1(e.Hint));
  }
}

void jqUnRegisterVEKAdapters() {
  for (int i = 0; i < 2; ++i) {
    jqUnRegisterObject(kVEKEntries[i].ViewClass);
    vekGlyphs[i].reset();
  }
}

}  // namespace quarnel
