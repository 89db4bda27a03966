#include "report_data/adapter_core.h"

#include <exception>
#include <vector>

#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/db/login_cancel.h"
#include "platform/db/params.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"
#include "report_data/editors/db_utils.h"
#include "report_data/editors/fields_editor_form.h"

namespace quarnel {

namespace {

// The field types of the fields block's older layout (versions 11 to 20), by index.
constexpr TFieldType kOldFieldTypes[11] = {ftString,  ftSmallint, ftInteger,  ftWord,
                                           ftBoolean, ftFloat,    ftCurrency, ftDate,
                                           ftTime,    ftBlob,     ftDateTime};

// One field of a fields block, as read.
struct StoredField {
  TFieldType Type = ftUnknown;
  bool Known = false;
  QString Name;
  bool Lookup = false;
  int Size = 0;
  QString KeyFields, LookupPath, LookupKeyFields, ResultField;
};

}  // namespace

std::function<int(TForm& form)> jqShowAdapterForm = [](TForm& form) { return form.ShowModal(); };

TComponent* jqAdapterOwner() { return jqDialogForm; }

QString jqComponentChoices(const TClassInfo& componentClass, TComponent* skip) {
  TStringList list;
  jqGetComponents(jqAdapterOwner(), componentClass, list, skip);
  list.Sort();
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names << list.Get(i);
  return names.join(QLatin1Char(';'));
}

TDataSet* jqResolveDataSet(const QString& path) {
  if (path.trimmed().isEmpty()) return nullptr;
  try {
    return dynamic_cast<TDataSet*>(jqFindComponent(jqAdapterOwner(), path));
  } catch (const std::exception&) {
    return nullptr;
  }
}

QString jqComponentPathOf(const TComponent* component, const TComponent* relativeTo) {
  if (!component) return QString();
  const TComponent* owner = component->Owner();
  if (owner && owner != relativeTo) return owner->Name() + QLatin1Char('.') + component->Name();
  return component->Name();
}

void jqApplySteps(const std::vector<std::function<void()>>& steps) {
  std::exception_ptr first;
  for (const auto& step : steps) {
    try {
      step();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

QString jqLogonNotice(const std::exception* failure) {
  // A login prompt cancelled is told in the same words with every set, not the library's own.
  if (failure == nullptr || IsLoginCancel(*failure))
    return QStringLiteral("Соединение с сервером отменено.");
  const auto* own = dynamic_cast<const Exception*>(failure);
  return QStringLiteral("Нет соединения с сервером.\r") +
         (own != nullptr ? own->Message() : QString::fromLocal8Bit(failure->what()));
}

void jqRunLogon(const std::function<void()>& logon) {
  // The build this logon serves has ended for another: nobody is asked again.
  if (jqBuildLogonEnded) throw EAbort(jqLogonNotice(nullptr));
  try {
    logon();
  } catch (const EAbort& e) {
    if (!jqEndBuildForLogon(jqLogonNotice(nullptr))) throw;
    throw EAbort(e.Message());
  } catch (const std::exception& e) {
    if (!jqEndBuildForLogon(jqLogonNotice(&e))) throw;
    throw EAbort(e.what());
  }
}

void jqConnectForData(TCustomConnection* connection) {
  if (connection == nullptr || connection->Connected()) return;
  jqRunLogon([connection] {
    connection->SetConnected(true);
    if (!connection->Connected()) throw EAbort(jqLogonNotice(nullptr));
  });
}

bool jqConnectWhileLoading(const std::function<void()>& connect) {
  QString notice;
  try {
    connect();
    return true;
  } catch (const EAbort&) {
    // A build whose logon ended tells its own notice; else the user cancelled.
    if (jqBuildRunning || jqBuildLogonEnded) return false;
    notice = jqLogonNotice(nullptr);
  } catch (const std::exception& e) {
    notice = jqLogonNotice(&e);
  }
  jqLoadLogonEnded = true;
  Application().MessageBox(notice, jqLoadStr(55206), MB_OK | MB_ICONERROR);
  return false;
}

void jqNoteObject(QStringList& notices, const QString& head, const QString& objectName) {
  for (QString& notice : notices) {
    if (notice.startsWith(head)) {
      notice += QStringLiteral(", ") + objectName;
      return;
    }
  }
  notices.append(head + objectName);
}

bool jqDropPasswordLines(TStrings& lines) {
  bool dropped = false;
  for (int i = lines.Count() - 1; i >= 0; --i) {
    if (lines.Names(i).trimmed().compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0) {
      lines.Delete(i);
      dropped = true;
    }
  }
  return dropped;
}

// ---------------------------------------------------------------------------------------------

void jqWriteXMLAttribute(TStream& stream, const QString& name, const QString& value) {
  jqXMLWrite(stream, QLatin1Char(' ') + name + QStringLiteral("=\"") + jqStrToXML(value) +
                         QLatin1Char('"'));
}

TjqDataSetAdapter::TjqDataSetAdapter() {
  Flags |= flNoUndo;
  dataSource_ = new TDataSource(jqAdapterOwner());
  reportDataSet_ = new TjqDBDataSet(jqAdapterOwner());
}

TjqDataSetAdapter::~TjqDataSetAdapter() {
  // The dialog form frees whatever it still owns when the engine goes first.
  if (!jqDialogForm) return;
  delete reportDataSet_;
  delete dataSource_;
  delete dataSet_;
}

void TjqDataSetAdapter::AdoptDataSet(TDataSet* dataSet) {
  Q_ASSERT(!dataSet_);
  dataSet_ = dataSet;
  WrappedComponent = dataSet;
  dataSource_->SetDataSet(dataSet);
  reportDataSet_->SetDataSource(dataSource_);
}

bool TjqDataSetAdapter::MayModify() const { return (Restrictions & jqrDontModify) == 0; }

void TjqDataSetAdapter::NotifyDesigner() {
  if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
}

QString TjqDataSetAdapter::DataSetPath(const TDataSet* dataSet) const {
  return jqComponentPathOf(dataSet, dataSet_ ? dataSet_->Owner() : jqAdapterOwner());
}

void TjqDataSetAdapter::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqNonVisualControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"NAME") {
    dataSource_->SetName(QStringLiteral("S") + dataSet_->Name());
    reportDataSet_->SetName(QStringLiteral("_") + dataSet_->Name());
  } else if (name == u"ACTIVE") {
    dataSet_->SetActive(value.AsBoolean());
  } else if (name == AnsiUpperCase(DatabaseProperty())) {
    SetDatabaseText(value.AsString());
  } else if (name == u"FILTER") {
    const QString text = value.AsString();
    dataSet_->SetFilter(text);
    dataSet_->SetFiltered(!text.trimmed().isEmpty());
  }
}

Variant TjqDataSetAdapter::GetPropValue(const QString& propertyName) {
  Variant result = TjqNonVisualControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ACTIVE") return dataSet_->Active();
  if (name == AnsiUpperCase(DatabaseProperty())) return DatabaseText();
  if (name == u"FILTER") return dataSet_->Filter();
  if (name == u"EOF") return dataSet_->Eof();
  if (name == u"RECORDCOUNT") return dataSet_->RecordCount();
  if (name == u"FIELDCOUNT") return dataSet_->FieldCount();
  if (name == u"ISEMPTY") return dataSet_->IsEmpty();
  return result;
}

void TjqDataSetAdapter::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                                 const Variant& arg3, Variant& answer) {
  TjqNonVisualControl::DoMethod(callName, arg1, arg2, arg3, answer);
  if (!answer.IsNull()) return;
  const QString name = AnsiUpperCase(callName);
  if (name == u"GETINDEXPROPERTY" && AnsiUpperCase(arg1.AsString()) == u"FIELDS")
    answer = dataSet_->FieldByName(arg2.AsString())->Value();
  else if (name == u"OPEN")
    dataSet_->Open();
  else if (name == u"CLOSE")
    dataSet_->Close();
  else if (name == u"NEXT")
    dataSet_->Next();
  else if (name == u"PRIOR")
    dataSet_->Prior();
  else if (name == u"FIRST")
    dataSet_->First();
  else if (name == u"LAST")
    dataSet_->Last();
}

void TjqDataSetAdapter::DefineProperties() {
  TjqNonVisualControl::DefineProperties();
  AddProperty(QStringLiteral("Active"), pkBoolean);
  AddEnumProperty(DatabaseProperty(), DatabaseChoices(), {Variant::Null()});
  AddProperty(QStringLiteral("Fields"), pkEditor | pkSingleSelection,
              [this](TObject*) { FieldsEditor(); });
  AddProperty(QStringLiteral("FieldCount"), 0);
  AddProperty(QStringLiteral("Filter"), pkText);
  AddProperty(QStringLiteral("EOF"), 0);
  AddProperty(QStringLiteral("RecordCount"), 0);
  AddProperty(QStringLiteral("IsEmpty"), 0);
}

void TjqDataSetAdapter::RestoreActive() {
  if (FixupList->IndexOf(QStringLiteral("Active")) < 0) return;
  try {
    SetPropValue(QStringLiteral("Active"), FixupList->GetVariable(QStringLiteral("Active")));
  } catch (const std::exception&) {
    // A data set that cannot be opened while the report loads stays closed.
  }
}

void TjqDataSetAdapter::AfterLoad() {
  for (int i = 0; i < FixupList->Count(); ++i) {
    const QString entry = FixupList->GetName(i);
    if (!entry.startsWith(QLatin1Char('.'))) continue;
    try {
      if (TField* field = dataSet_->FindField(entry.mid(1)))
        field->SetLookupDataSet(jqResolveDataSet(FixupList->GetValue(i).AsString()));
    } catch (const std::exception&) {
      // A lookup that cannot be linked stays without its data set.
    }
  }
  RestoreActive();
}

void TjqDataSetAdapter::WriteXMLElement(TStream& stream) {
  TjqNonVisualControl::WriteXMLElement(stream);
  WriteDatabaseAttribute(stream);
  jqWriteXMLAttribute(stream, QStringLiteral("Filter"), dataSet_->Filter());
}

void TjqDataSetAdapter::WriteDatabaseAttribute(TStream& stream) {
  jqWriteXMLAttribute(stream, QStringLiteral("DatabaseName"), DatabaseText());
}

void TjqDataSetAdapter::ShowEditor() { FieldsEditor(); }

void TjqDataSetAdapter::ReadFields(TStream& stream) { ReadFieldsStep(stream)(); }

std::function<void()> TjqDataSetAdapter::ReadFieldsStep(TStream& stream) {
  const int v = FieldsByVersion() ? StreamVersion * 10 + SubVersion : 21;
  const int count = jqReadWord(stream);
  std::vector<StoredField> stored;
  for (int i = 0; i < count; ++i) {
    StoredField f;
    if (v <= 10) {
      // The oldest layout carries nothing that is kept.
      const quint8 kind = jqReadByte(stream);
      jqReadString(stream);
      if (kind == 1) {
        jqReadByte(stream);
        jqReadWord(stream);
        for (int k = 0; k < 4; ++k) jqReadString(stream);
      }
      continue;
    }
    const quint8 type = jqReadByte(stream);
    if (v > 20) {
      f.Known = type != ftUnknown && type <= ftLastFieldType;
      f.Type = f.Known ? static_cast<TFieldType>(type) : ftUnknown;
    } else {
      f.Known = type <= 10;
      f.Type = f.Known ? kOldFieldTypes[type] : ftUnknown;
    }
    f.Name = jqReadString(stream);
    f.Lookup = jqReadByte(stream) != 0;
    f.Size = jqReadWord(stream);
    if (f.Lookup) {
      f.KeyFields = jqReadString(stream);
      f.LookupPath = jqReadString(stream);
      f.LookupKeyFields = jqReadString(stream);
      f.ResultField = jqReadString(stream);
    }
    stored.push_back(f);
  }

  return [this, stored] {
    std::vector<std::function<void()>> steps;
    for (const StoredField& f : stored) {
      if (!f.Known) {
        jqLoadNotices.append(
            QStringLiteral("%1: поле %2 имеет неизвестный тип и не загружено").arg(Name, f.Name));
        continue;
      }
      steps.emplace_back([this, f] {
        TFieldDef* def = dataSet_->FieldDefs().Add(f.Name, f.Type, f.Size, false);
        TField* field = def->CreateField(dataSet_);
        if (!f.Lookup) return;
        field->SetLookup(true);
        field->SetKeyFields(f.KeyFields);
        FixupList->SetVariable(QLatin1Char('.') + f.Name, f.LookupPath);
        field->SetLookupDataSet(jqResolveDataSet(f.LookupPath));
        field->SetLookupKeyFields(f.LookupKeyFields);
        field->SetLookupResultField(f.ResultField);
      });
    }
    jqApplySteps(steps);
  };
}

void TjqDataSetAdapter::WriteFields(TStream& stream) {
  // Fields an open data set made for itself are not persistent and are not stored.
  const bool persistent = !dataSet_->DefaultFields();
  const int count = persistent ? dataSet_->FieldCount() : 0;
  jqWriteWord(stream, static_cast<quint16>(count));
  for (int i = 0; i < count; ++i) {
    TField* field = dataSet_->Fields().Fields(i);
    jqWriteByte(stream, static_cast<quint8>(field->DataType()));
    jqWriteString(stream, field->FieldName());
    jqWriteByte(stream, field->Lookup() ? 1 : 0);
    jqWriteWord(stream, static_cast<quint16>(field->Size()));
    if (field->Lookup()) {
      jqWriteString(stream, field->KeyFields());
      jqWriteString(stream, DataSetPath(field->LookupDataSet()));
      jqWriteString(stream, field->LookupKeyFields());
      jqWriteString(stream, field->LookupResultField());
    }
  }
}

void TjqDataSetAdapter::FieldsEditor() {
  const bool wasOpen = dataSet_->Active();
  dataSet_->Close();
  {
    TjqDBFieldsEditorForm form(dataSet_);
    form.SetReadOnly(!MayModify());
    jqShowAdapterForm(form);
  }
  NotifyDesigner();
  if (wasOpen) dataSet_->Open();
}

// ---------------------------------------------------------------------------------------------

TDataSource* jqMasterSourceFor(TjqDataSetAdapter& adapter, const QString& path) {
  TDataSet* master = jqResolveDataSet(path);
  // A data set is never its own master.
  if (!master || master == adapter.DataSet()) return nullptr;
  return jqDataSourceOf(jqAdapterOwner(), master);
}

namespace {

// The stored master path (fix-up entry key) applied again; a failure leaves no link. A link
// that the form holds but that comes round to this data set is left out, and the user is told
// so as the form opens: saved again, the form no longer holds it.
void ApplyStored(TjqDataSetAdapter& adapter, const QString& key,
                 const std::function<void(TDataSource*)>& set) {
  if (adapter.FixupList->IndexOf(key) < 0) return;
  const QString path = adapter.FixupList->GetVariable(key).AsString();
  const auto ring = [&] {
    jqLoadNotices.append(QStringLiteral("%1: связь с главным набором данных %2 не установлена: "
                                        "наборы данных ссылаются друг на друга по кругу; "
                                        "выберите другой главный набор данных")
                             .arg(adapter.Name, path));
  };
  try {
    const TDataSet* master = jqResolveDataSet(path);
    if (master && master == adapter.DataSet()) ring();
    set(jqMasterSourceFor(adapter, path));
  } catch (const std::exception&) {
    ring();
    try {
      set(nullptr);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

void TjqTableLink::SetMasterPath(const QString& path) {
  SetMasterSource(jqMasterSourceFor(LinkAdapter(), path));
}

QString TjqTableLink::MasterPath() {
  return jqDataSetPath(LinkAdapter().DataSet()->Owner(), MasterSource());
}

void TjqTableLink::ApplyStoredMaster() {
  ApplyStored(LinkAdapter(), QStringLiteral("MasterSource"),
              [this](TDataSource* source) { SetMasterSource(source); });
}

void TjqTableLink::MasterFieldsEditor() {
  TDataSet* master = jqResolveDataSet(MasterPath());
  if (!master) return;
  const QString initial = MasterFields();
  ShowLinkForm(master);
  // A restricted object ends as if the form was cancelled.
  if (!LinkAdapter().MayModify()) SetMasterFields(initial);
  // A cancelled or unchanged link is no change of the report.
  if (MasterFields() != initial) LinkAdapter().NotifyDesigner();
}

void TjqTableLink::DefineLinkProperties() {
  TjqDataSetAdapter& a = LinkAdapter();
  a.AddProperty(QStringLiteral("MasterFields"), pkEditor | pkSingleSelection,
                [this](TObject*) { MasterFieldsEditor(); });
  a.AddEnumProperty(QStringLiteral("MasterSource"),
                    jqComponentChoices(TDataSet::StaticClassInfo(), a.DataSet()),
                    {Variant::Null()});
}

void TjqTableLink::WriteTableAttributes(TStream& stream, const QString& indexName,
                                        const QString& tableName) {
  jqWriteXMLAttribute(stream, QStringLiteral("IndexName"), indexName);
  jqWriteXMLAttribute(stream, QStringLiteral("TableName"), tableName);
  if (MasterSource()) {
    jqWriteXMLAttribute(stream, QStringLiteral("Master"), QStringLiteral("db") + MasterPath());
    jqWriteXMLAttribute(stream, QStringLiteral("MasterFields"), MasterFields());
  }
}

// ---------------------------------------------------------------------------------------------

const TFieldType TjqQueryParams::ParamTypes[11] = {ftBCD,      ftBoolean, ftCurrency, ftDate,
                                                   ftDateTime, ftInteger, ftFloat,    ftSmallint,
                                                   ftString,   ftTime,    ftWord};

int TjqQueryParams::ParamCount() const { return QueryParams().Count(); }

QString TjqQueryParams::ParamName(int index) const { return QueryParams().Items(index)->Name(); }

TFieldType TjqQueryParams::ParamType(int index) const {
  return QueryParams().Items(index)->DataType();
}

void TjqQueryParams::SetParamType(int index, TFieldType type) {
  QueryParams().Items(index)->SetDataType(type);
}

bool TjqQueryParams::ParamIsValueKind(int index) const {
  return QueryParams().Items(index)->Bound();
}

void TjqQueryParams::SetParamValueKind(int index, bool on) {
  QueryParams().Items(index)->SetBound(on);
}

void TjqQueryParams::SetParamValue(int index, const Variant& value) {
  TParam* param = QueryParams().Items(index);
  const bool bound = param->Bound();
  if (value.IsNull() || value.IsEmpty())
    param->Clear();
  else if (value.VarType() == varString)
    param->SetText(value.AsString());
  else
    param->SetValue(jqValueOfParamType(value, param->DataType()));
  param->SetBound(bound || !value.IsNull());
}

std::unique_ptr<TParams> TjqQueryParams::CopyParams() const {
  auto copy = std::make_unique<TParams>();
  copy->Assign(QueryParams());
  return copy;
}

void TjqQueryParams::RestoreParams(const TParams& copy) { QueryParams().Assign(copy); }

int TjqQueryParams::ParamTypeIndex(TFieldType type) {
  for (int i = 0; i < 11; ++i)
    if (ParamTypes[i] == type) return i;
  return 11;
}

namespace {
// On streams that stay in memory (the build's saved copy) a type outside the list is kept
// exactly, after the list, so that a parameter reads its text alike on every build.
constexpr int kExactTypeBase = 64;
}  // namespace

int TjqQueryParams::StreamedTypeIndex(TFieldType type, bool exactTypes) {
  const int index = ParamTypeIndex(type);
  if (index < 11 || type == ftUnknown) return index;
  if (exactTypes) return kExactTypeBase + type;
  // A file has no entry for the exact decimal; its nearest listed type binds the same digits.
  return type == ftFMTBcd ? ParamTypeIndex(ftBCD) : index;
}

TFieldType TjqQueryParams::StreamedParamType(int index, bool exactTypes) {
  if (index < 11) return ParamTypes[index];
  if (exactTypes && index > kExactTypeBase && index <= kExactTypeBase + ftLastFieldType)
    return static_cast<TFieldType>(index - kExactTypeBase);
  return ftUnknown;
}

TjqQueryParams::TjqQueryParams() : ParamExpressions(std::make_unique<TjqVariables>()) {}

TjqQueryParams::~TjqQueryParams() = default;

void TjqQueryParams::SetMasterPath(const QString& path) {
  SetMasterSource(jqMasterSourceFor(ParamsAdapter(), path));
}

QString TjqQueryParams::MasterPath() {
  return jqDataSetPath(ParamsAdapter().DataSet()->Owner(), MasterSource());
}

void TjqQueryParams::ApplyStoredMaster() {
  ApplyStored(ParamsAdapter(), QStringLiteral("DataSource"),
              [this](TDataSource* source) { SetMasterSource(source); });
}

int TjqQueryParams::ParamKind(int index) const { return ParamIsValueKind(index) ? 1 : 0; }

void TjqQueryParams::SetParamKind(int index, int kind) {
  const QString name = ParamName(index);
  if (kind == 1) {
    if (KindChangeClearsValue()) SetParamValue(index, Variant::Null());
    SetParamValueKind(index, true);
    ParamExpressions->SetVariable(name, QString());
  } else {
    SetParamValueKind(index, false);
    const int at = ParamExpressions->IndexOf(name);
    if (at >= 0) ParamExpressions->Delete(at);
  }
}

QString TjqQueryParams::ParamText(int index) const {
  if (ParamKind(index) != 1) return QString();
  const Variant* text = ParamExpressions->FindVariable(ParamName(index));
  return text && !text->IsNull() && !text->IsEmpty() ? text->AsString() : QString();
}

void TjqQueryParams::SetParamText(int index, const QString& text) {
  if (ParamKind(index) == 1) ParamExpressions->SetVariable(ParamName(index), text);
}

void TjqQueryParams::ReadParams(TStream& stream) { ReadParamsStep(stream)(); }

std::function<void()> TjqQueryParams::ReadParamsStep(TStream& stream) {
  struct Entry {
    quint16 Type, Kind;
    QString Text;
  };
  const int count = jqReadWord(stream);
  const bool exactTypes = stream.Utf8Strings();
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    Entry e;
    e.Type = jqReadWord(stream);
    e.Kind = jqReadWord(stream);
    e.Text = jqReadString(stream);
    entries.push_back(e);
  }
  // Entries beyond the query's parameters (the SQL lost some) are ignored.
  return [this, entries, exactTypes] {
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      const Entry e = entries[static_cast<size_t>(i)];
      steps.emplace_back([this, i, e, exactTypes] {
        if (i >= ParamCount()) return;
        SetParamType(i, StreamedParamType(e.Type, exactTypes));
        SetParamKind(i, e.Kind);
        SetParamText(i, e.Text);
      });
    }
    jqApplySteps(steps);
  };
}

void TjqQueryParams::WriteParams(TStream& stream) {
  const int count = ParamCount();
  jqWriteWord(stream, static_cast<quint16>(count));
  for (int i = 0; i < count; ++i) {
    jqWriteWord(stream,
                static_cast<quint16>(StreamedTypeIndex(ParamType(i), stream.Utf8Strings())));
    jqWriteWord(stream, static_cast<quint16>(ParamKind(i)));
    jqWriteString(stream, ParamText(i));
  }
}

QString TjqQueryParams::DesignValue(TFieldType type) const {
  if (type == ftDate || type == ftDateTime) return QStringLiteral("01.01.00");
  if (type == ftTime) return QStringLiteral("00:00");
  return QStringLiteral("0");
}

void TjqQueryParams::BeforeOpenQuery() {
  // Page and band come back on every path; the current view stays on this object after a
  // failure, because the engine's error report names it.
  TjqDataSetAdapter& view = ParamsAdapter();
  TjqScopedValue<TjqPage*> keepPage(jqCurPage, view.OwnerPage);
  TjqScopedValue<TjqBand*> keepBand(jqCurBand, nullptr);
  TjqView* savedView = jqCurView;
  jqCurView = nullptr;
  for (int i = 0; i < ParamCount(); ++i) {
    if (ParamKind(i) != 1) continue;
    try {
      if (jqDocMode == 1) {
        Variant value = RunValue(jqParser->Evaluate(ParamText(i)));
        // An empty edit of a dialog page (a date edit with no date, a blank number) gives no
        // value, not a text that the parameter's type cannot read.
        if (value.VarType() == varString && value.AsString().trimmed().isEmpty() &&
            !IsTextParamType(ParamType(i)))
          value = Variant::Null();
        // A typed text reads the same for every type and every family (blanks around, either
        // decimal point, the program's thousands separator); one that is no value of the type
        // is refused here, quoted as it was typed, before any family converts it its own way.
        const Variant typed = value;
        if (value.VarType() == varString && !IsTextParamType(ParamType(i)) &&
            !TryParamValueOfText(typed.AsString(), ParamType(i), value))
          throw EConvertError(ParamRefusal(typed.AsString(), ParamName(i)));
        try {
          SetParamValue(i, value);
        } catch (const EConvertError&) {
          throw EConvertError(ParamRefusal(VarToStr(typed), ParamName(i)));
        } catch (const EVariantError&) {
          throw EConvertError(ParamRefusal(VarToStr(typed), ParamName(i)));
        }
      } else {
        SetParamValue(i, DesignValue(ParamType(i)));
      }
    } catch (...) {
      view.Memo.Clear();
      view.Memo.Add(ParamText(i));
      jqCurView = &view;
      throw;
    }
  }
  jqCurView = savedView;
}

void TjqQueryParams::ParamsEditor() {
  if (ParamCount() == 0) return;
  std::unique_ptr<TParams> params = CopyParams();
  TjqVariables expressions;
  expressions.Assign(*ParamExpressions);
  const int result = ShowParamsForm();
  if (result == mrOk && ParamsAdapter().MayModify()) {
    if (jqCurrentDesigner) jqCurrentDesigner->SetModified(true);
  } else {
    RestoreParams(*params);
    ParamExpressions->Assign(expressions);
  }
}

Variant TjqQueryParams::RunValue(const Variant& result) const {
  // The value itself: its text would lose a float's last digits and a date-time's
  // milliseconds, and a time's text carries the base date.
  return result.IsEmpty() ? Variant::Null() : result;
}

bool IsFractionParamType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool IsTextParamType(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftUnknown:
      return true;
    default:
      return false;
  }
}

Variant jqValueOfParamType(const Variant& value, TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return value.AsInteger();
    case ftLargeint:
      return static_cast<long long>(value.AsInt64());
    case ftBoolean:
      return value.AsBoolean();
    case ftFloat:
      return value.AsDouble();
    case ftCurrency:
      return value.AsCurrency();
    case ftBCD:
    case ftFMTBcd:
      // Every digit, beyond what Currency holds.
      return value.AsBcd();
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return Variant::FromDate(value.AsDateTime());
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
      return value.AsString();
    default:
      return value;
  }
}

void TjqQueryParams::DefineQueryProperties() {
  TjqDataSetAdapter& a = ParamsAdapter();
  a.AddEnumProperty(QStringLiteral("DataSource"),
                    jqComponentChoices(TDataSet::StaticClassInfo(), a.DataSet()),
                    {Variant::Null()});
  a.AddProperty(QStringLiteral("Params"), pkEditor, [this](TObject*) { ParamsEditor(); });
  a.AddProperty(QStringLiteral("SQL"), pkEditor, [this](TObject*) { SQLEditor(); });
  a.AddProperty(QStringLiteral("SQL.Count"), 0);
}

void TjqQueryParams::SetQueryProperty(const QString& name, const Variant& value) {
  if (name == u"DATASOURCE")
    SetMasterPath(value.AsString());
  else if (name == u"SQL")
    SetSQLText(value.AsString());
}

void TjqQueryParams::SetSQLLines(const TStrings& lines) { QuerySQL().Assign(lines); }

void TjqQueryParams::SetSQLText(const QString& text) {
  TStringList lines;
  lines.SetText(text);
  SetSQLLines(lines);
}

Variant TjqQueryParams::GetQueryProperty(const QString& name) {
  if (name == u"DATASOURCE") return MasterPath();
  if (name == u"SQL") return QuerySQL().Text();
  if (name == u"SQL.COUNT") return QuerySQL().Count();
  return Variant::Null();
}

void TjqQueryParams::DoQueryMethod(const QString& callName, const Variant& arg1,
                                   const Variant& arg2, const Variant& arg3, Variant& answer) {
  if (answer.IsNull())
    TjqObject::DoStringsMethod(QuerySQL(), callName, QStringLiteral("SQL"), arg1, arg2, arg3,
                               answer);
  if (AnsiUpperCase(callName) == u"EXECSQL") {
    BeforeOpenQuery();
    ExecQuery();
  }
}

void TjqQueryParams::WriteParamsPropdata(TStream& props) {
  if (ParamCount() == 0) return;
  jqWriteComponentPropName(props, QStringLiteral("Params"));
  jqBeginComponentCollection(props);
  for (int i = 0; i < ParamCount(); ++i) {
    jqBeginComponentItem(props);
    jqWriteComponentPropName(props, QStringLiteral("Name"));
    jqWriteComponentString(props, ParamName(i));
    jqWriteComponentPropName(props, QStringLiteral("DataType"));
    jqWriteComponentIdent(props, FieldTypeName(ParamType(i)));
    jqWriteComponentPropName(props, QStringLiteral("Expression"));
    jqWriteComponentString(props, ParamText(i));
    jqEndComponentList(props);
  }
  jqEndComponentList(props);
}

}  // namespace quarnel
