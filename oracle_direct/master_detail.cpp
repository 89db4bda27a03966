// Master/detail links of TOracleDataSet, searching in the fetched records and the operations a
// provider drives the data set with.
#include <QRegularExpression>
#include <cmath>

#include "oracle_direct/char_values.h"
#include "oracle_direct/dataset.h"
#include "oracle_direct/dictionary.h"
#include "oracle_direct/lob_locator.h"
#include "oracle_direct/record_layout.h"
#include "oracle_direct/variables.h"
#include "platform/db/params.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

using namespace record;

namespace {

QStringList SplitNames(const QString& text) {
  QStringList names;
  for (const QString& part : text.split(';')) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

// Designing alone: in the designer and neither loading nor reading.
bool DesigningOnly(const TComponent* component) {
  const TComponentState others =
      component->ComponentState() & ~TComponentState(csAncestor | csFreeNotification);
  return others == TComponentState(csDesigning);
}

// The variable type code of a provider parameter's data type; -1 for a type with none.
int ProviderVariableType(TFieldType type) {
  switch (type) {
    case ftString:
      return 5;
    case ftSmallint:
    case ftInteger:
    case ftWord:
      return 3;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return 4;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return 12;
    case ftBlob:
      return 24;
    case ftMemo:
      return 8;
    case ftCursor:
      return 116;
    case ftOraBlob:
      return 113;
    case ftOraClob:
      return 112;
    default:
      return -1;
  }
}

// The parameter's text written into its locator, without carriage returns for a character LOB
// when the session converts line breaks.
void WriteLOBText(TLOBLocator* locator, TParam* param, const TOracleSession* session) {
  QString value = param->AsString();
  if (value.isEmpty()) return;
  const bool clob = locator->LOBType() == otCLOB;
  if (clob && session != nullptr && session->Preferences().ConvertCRLF()) value.remove('\r');
  const QByteArray bytes = clob ? ClientBytes(value) : value.toUtf8();
  locator->Write(bytes.constData(), bytes.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The link

void TOracleDataSet::SetMaster(TOracleDataSet* value) {
  if (value == Master_) return;
  for (TOracleDataSet* m = value; m != nullptr; m = m->Master_)
    if (m == this) throw Exception("Circular master/detail dependency not allowed");
  SetActive(false);
  if (Master_ != nullptr) std::erase(Master_->Details_, this);
  Master_ = value;
  if (Master_ != nullptr && std::find(Master_->Details_.begin(), Master_->Details_.end(), this) ==
                                Master_->Details_.end())
    Master_->Details_.push_back(this);
  if (DesigningOnly(this) && (Master_ == nullptr || DesigningOnly(Master_)))
    AutoConfigureMasterDetail();
}

void TOracleDataSet::AutoConfigureMasterDetail() {
  if (Master_ == nullptr) return;
  TOracleQuery* query = nullptr;
  if (Session() != nullptr && Session()->Connected())
    query = DMLQuery();
  else if (Master_->Session() != nullptr && Master_->Session()->Connected())
    query = Master_->DMLQuery();
  if (query == nullptr) {
    ShowMessage(
        "Automatic Master/Detail configuration is only\r\npossible if the Session is connected.");
    return;
  }
  const bool debug = query->Debug();
  const int readBuffer = query->ReadBuffer();
  struct TRestore {
    TOracleQuery* Query;
    bool Debug;
    int ReadBuffer;
    ~TRestore() {
      Query->SetDebug(Debug);
      Query->SetReadBuffer(ReadBuffer);
    }
  } restore{query, debug, readBuffer};
  query->SetDebug(false);
  SetDetailFields(QString());
  SetMasterFields(QString());
  QString detailOwner, detailTable, masterOwner, masterTable;
  if (!ResolveTableName(query, GetUpdatingTable(), detailOwner, detailTable)) {
    ShowMessage(
        "Automatic Master/Detail configuraion is only\r\npossible if the Detail SQL text is set "
        "correctly.");
    return;
  }
  if (!ResolveTableName(query, Master_->GetUpdatingTable(), masterOwner, masterTable)) {
    ShowMessage(
        "Automatic Master/Detail configuration is only\r\npossible if the Master SQL text is set "
        "correctly.");
    return;
  }
  query->SetReadBuffer(5);
  query->DeleteVariables();
  query->SQL().SetText(
      "select fk.constraint_name fkname, pk.constraint_name pkname\r\n"
      "  from sys.all_constraints fk, sys.all_constraints pk\r\n"
      " where fk.constraint_type = 'R'\r\n"
      "   and fk.owner = :fk_owner and fk.table_name = :fk_table_name\r\n"
      "   and pk.constraint_name = fk.r_constraint_name\r\n"
      "   and pk.owner = :pk_owner and pk.table_name = :pk_table_name");
  const std::pair<const char*, QString> keys[] = {{"fk_owner", detailOwner},
                                                  {"fk_table_name", detailTable},
                                                  {"pk_owner", masterOwner},
                                                  {"pk_table_name", masterTable}};
  for (const auto& [name, value] : keys) {
    query->DeclareVariable(name, 5);
    query->SetVariable(name, value);
  }
  query->Execute();
  if (query->Eof()) {
    ShowMessage(
        "Automatic Master/Detail configuration is only\r\npossible if a foreign key constraint "
        "exists\r\nbetween the Master and Detail table.");
    return;
  }
  const QString foreignKey = query->FieldText(0), primaryKey = query->FieldText(1);
  query->Next();
  if (!query->Eof()) {
    ShowMessage(
        "Automatic Master/Detail configuration is only\r\npossible if just one foreign key "
        "constraint\r\nexists between the Master and Detail table.");
    return;
  }
  const bool rewrite = ConfirmDialog(
                           "Modify query to add variables to WHERE clause?\r\nNOTE: This will "
                           "remove any existing WHERE clause and variables!",
                           "Confirm", "YN") == mrYes;
  auto columnsOf = [&](const QString& owner, const QString& constraint) {
    query->DeleteVariables();
    query->SQL().SetText(
        "select column_name from sys.all_cons_columns\r\n"
        " where owner = :owner and constraint_name = :constraint_name\r\n"
        " order by position");
    query->DeclareVariable("owner", 5);
    query->DeclareVariable("constraint_name", 5);
    query->SetVariable("owner", owner);
    query->SetVariable("constraint_name", constraint);
    query->Execute();
    QStringList columns;
    for (; !query->Eof(); query->Next()) columns << query->FieldText(0);
    return columns;
  };
  const QStringList detailColumns = columnsOf(detailOwner, foreignKey);
  SetDetailFields(detailColumns.join(';'));
  SetMasterFields(columnsOf(masterOwner, primaryKey).join(';'));
  if (!rewrite) return;
  DeleteVariables();
  query->DeleteVariables();
  query->SQL().SetText("select " + detailColumns.join(", ") + " from " + GetUpdatingTable());
  query->Describe();
  QStringList conditions;
  for (int i = 0; i < query->FieldCount(); ++i) {
    const QString name = query->FieldName(i).toLower();
    conditions << name + " = :" + name;
    DeclareVariable(name, query->FieldType(i));
  }
  const QString condition = "where " + conditions.join(" and ") + "\r\n";
  QString text = MainQuery_->SQLText();
  const int where = WordPos("WHERE", text);
  const int order = WordPos("ORDER", text);
  if (where > 0) {
    const int end = order > where ? order - 1 : static_cast<int>(text.size());
    text = text.left(where - 1) + condition + text.mid(end);
  } else if (order > 0) {
    text = text.left(order - 1) + "\r\n" + condition + text.mid(order - 1);
  } else {
    text += "\r\n" + condition;
  }
  SetSQLText(text);
}

void TOracleDataSet::SetMasterFields(const QString& value) {
  SetActive(false);
  MasterFields_ = value;
}

void TOracleDataSet::SetDetailFields(const QString& value) {
  SetActive(false);
  DetailFields_ = value;
}

bool TOracleDataSet::MasterHasNoRecord() const {
  if (Master_ == nullptr) return false;
  return !Master_->Active() || Master_->RecordList() == nullptr || Master_->IsEmpty() ||
         Master_->UpdateStatus() == usInserted || Master_->QBEMode();
}

int TOracleDataSet::MasterCurrentId() const {
  if (Master_ == nullptr || !Master_->Active() || Master_->IsEmpty() ||
      Master_->ActiveBuffer() == nullptr)
    return -1;
  return RecordId(Master_->ActiveBuffer());
}

void TOracleDataSet::SetDetailVariables() {
  if (Master_ == nullptr || !Master_->Active()) return;
  std::vector<TField*> masters;
  Master_->GetFieldList(masters, MasterFields_);
  const QStringList details = SplitNames(DetailFields_);
  const size_t count =
      details.isEmpty() ? masters.size() : std::min(masters.size(), size_t(details.size()));
  for (size_t i = 0; i < count; ++i) {
    TField* field = masters[i];
    const QString name = details.isEmpty() ? field->FieldName() : details[qsizetype(i)];
    Variant value = field->Value();
    const int no = field->FieldNo();
    if (no > 0 && no < static_cast<int>(Master_->FieldInfos_.size()) && !field->IsNull()) {
      const int column = Master_->FieldInfos_[size_t(no)].ColumnIndex;
      TOracleQuery* query = Master_->ResultQuery_;
      if (column >= 0 && column < query->FieldCount() && query->FieldInternalType(column) == 96)
        value = Variant(field->AsString().leftJustified(query->FieldSize(column), ' '));
    }
    SetVariable(name, value);
  }
}

void TOracleDataSet::NotifyDetails(bool invalidate) {
  if (ControlsDisabled()) return;
  const int current = IsEmpty() || ActiveBuffer() == nullptr ? -1 : RecordId(ActiveBuffer());
  for (TOracleDataSet* detail : std::vector<TOracleDataSet*>(Details_)) {
    if (invalidate) {
      detail->MasterRecordId = -1;
      continue;
    }
    if (detail->Active() && !detail->QBEMode()) {
      if (current >= 0 && current == detail->MasterRecordId && !MasterNewRecord()) continue;
      detail->Refresh();
    } else if (detail->ResultQuery_ != nullptr) {
      detail->ResultQuery_->MarkEof();
    }
  }
}

bool TOracleDataSet::MasterNewRecord() const { return State() == dsInsert; }

void TOracleDataSet::UpdateDetailVariables() {
  if (ControlsDisabled()) return;
  for (TOracleDataSet* detail : Details_)
    if (detail->Active()) detail->SetDetailVariables();
}

void TOracleDataSet::PostDetails() {
  for (TOracleDataSet* detail : Details_) {
    if (detail->Active() && IsEditMode(detail->State()) && !detail->QBEMode()) detail->Post();
    detail->PostDetails();
  }
}

void TOracleDataSet::CopyMasterKeys() {
  if (Master_ == nullptr || !Master_->Active()) return;
  std::vector<TField*> masters, details;
  Master_->GetFieldList(masters, MasterFields_);
  GetFieldList(details, DetailFields_);
  for (size_t i = 0; i < masters.size() && i < details.size(); ++i)
    details[i]->SetValue(masters[i]->Value());
}

void TOracleDataSet::RequireMasterKey() {
  if (Master_ == nullptr || !Master_->Active()) return;
  std::vector<TField*> masters;
  Master_->GetFieldList(masters, MasterFields_);
  for (TField* field : masters) {
    const bool blank =
        field->IsNull() || ((field->DataType() == ftString || field->DataType() == ftWideString) &&
                            field->AsString().trimmed().isEmpty());
    if (!blank) continue;
    field->FocusControl();
    DatabaseError("Field '" + field->DisplayName() + "' must have a value", Master_);
  }
}

void TOracleDataSet::ProtectMasterKeys(bool unlockOnly) {
  if (Details_.empty() || IsDesigning()) return;
  ProtectingKeys_ = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{ProtectingKeys_};
  auto setReadOnly = [this](TField* field, bool value) {
    const int no = field->FieldNo();
    const bool saved = no > 0 && no < static_cast<int>(FieldInfos_.size())
                           ? FieldInfos_[size_t(no)].SavedReadOnly
                           : field->ReadOnly();
    if (!saved) field->SetReadOnly(value);
  };
  // The key fields there are: a master only described (its field list read while it is closed)
  // has none, and nothing to protect.
  auto keyFields = [this](const QString& names) {
    std::vector<TField*> fields;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
      if (TField* field = FindField(name.trimmed())) fields.push_back(field);
    return fields;
  };
  for (TOracleDataSet* detail : Details_)
    for (TField* field : keyFields(detail->MasterFields_)) setReadOnly(field, false);
  if (unlockOnly) return;
  for (TOracleDataSet* detail : Details_) {
    const bool hasRecords =
        detail->RecordList() != nullptr &&
        (detail->RecordList()->VisibleCount() > 0 || detail->State() == dsInsert);
    if (!hasRecords) continue;
    for (TField* field : keyFields(detail->MasterFields_)) setReadOnly(field, true);
  }
}

void TOracleDataSet::ReprotectMaster() {
  if (Master_ != nullptr && Master_->Active()) Master_->ProtectMasterKeys(false);
}

// ---------------------------------------------------------------------------------------------
// Platform slots of the link

void TOracleDataSet::DataEvent(TDataEvent event, qintptr info) {
  if (event == deFieldListChange && DesigningOnly(this)) ApplyDictionaryToFields();
  if (ProtectingKeys_) return;
  if (!Details_.empty()) {
    if (event == deUpdateState && NotifyDetailsOnState_) NotifyDetails(false);
    if (event == deDataSetChange || event == deDataSetScroll) {
      NotifyDetailsOnState_ = false;
      NotifyDetails(false);
    }
  }
  TDataSet::DataEvent(event, info);
}

void TOracleDataSet::DoBeforeScroll() {
  PostDetails();
  TDataSet::DoBeforeScroll();
}

void TOracleDataSet::DoOnNewRecord() {
  if (QBEMode_) return;
  RequireMasterKey();
  {
    struct TInitializing {
      bool& Flag;
      ~TInitializing() { Flag = false; }
    } initializing{InitializingNewRecord_};
    InitializingNewRecord_ = true;
    CopyMasterKeys();
    if (SequenceField_->ApplyMoment == amOnNewRecord) SequenceField_->Apply();
    if (Dictionary_->DefaultValues) TableInfo()->ApplyDefaults(this);
  }
  TDataSet::DoOnNewRecord();
}

void TOracleDataSet::DoBeforeInsert() {
  if (QBEMode_) return;
  TDataSet::DoBeforeInsert();
  ProtectMasterKeys(true);
}

void TOracleDataSet::DoAfterInsert() {
  if (QBEMode_) return;
  TDataSet::DoAfterInsert();
  ReprotectMaster();
}

void TOracleDataSet::DoBeforeCancel() {
  if (!QBEMode_) TDataSet::DoBeforeCancel();
}

void TOracleDataSet::DoAfterCancel() {
  if (!QBEMode_) TDataSet::DoAfterCancel();
}

// ---------------------------------------------------------------------------------------------
// Searching

bool TOracleDataSet::SearchRecord(const QString& fieldNames, const Variant& values,
                                  TSearchRecordOptions options) {
  CheckActive();
  CheckBrowseMode();
  const auto has = [&](int option) { return (options & option) != 0; };
  if ((has(soFromBeginning) && (has(soFromEnd) || has(soFromCurrent))) ||
      (has(soFromEnd) && has(soFromCurrent)) ||
      (has(soForward) && (has(soBackward) || has(soFromEnd))) ||
      (has(soBackward) && has(soFromBeginning)))
    throw Exception(Name() + ".SearchRecord options invalid");
  const bool byRowId = fieldNames.trimmed().toUpper() == "ROWID";
  std::vector<TField*> fields;
  if (byRowId) {
    if (!HasRowId_)
      throw Exception("You cannot search a rowid if it is not included in the select list");
  } else {
    GetFieldList(fields, fieldNames);
  }
  QList<Variant> searchValues;
  if (values.IsArray()) {
    for (int i = VarArrayLowBound(values, 1); i <= VarArrayHighBound(values, 1); ++i)
      searchValues << values[i];
  } else {
    searchValues << values;
  }
  const qsizetype fieldCount = byRowId ? 1 : qsizetype(fields.size());
  if (searchValues.size() != fieldCount)
    throw Exception(Name() + ".SearchRecord: number of fields and values do not match");

  enum TKind { kEmpty, kInteger, kDouble, kDate, kText };
  struct TTarget {
    TKind Kind;
    qint64 Integer = 0;
    double Number = 0;
    QString Text;
  };
  const bool textual = has(soWildcards) || has(soPartialKey);
  std::vector<TTarget> targets;
  bool calculated = false;
  for (qsizetype i = 0; i < fieldCount; ++i) {
    const Variant& value = searchValues[i];
    TTarget target{kText, 0, 0, QString()};
    if (value.IsNull() || value.IsEmpty()) {
      target.Kind = kEmpty;
      targets.push_back(target);
      continue;
    }
    TField* field = byRowId ? nullptr : fields[size_t(i)];
    if (field != nullptr && field->FieldKind() != fkData) calculated = true;
    const TFieldType type = field != nullptr ? field->DataType() : ftString;
    if (!textual && (type == ftSmallint || type == ftInteger || type == ftWord)) {
      target.Kind = kInteger;
      target.Integer = value.AsInteger();
    } else if (!textual && (type == ftFloat || type == ftCurrency || type == ftBCD)) {
      target.Kind = kDouble;
      target.Number = value.AsDouble();
    } else if (!textual && (type == ftDate || type == ftTime || type == ftDateTime)) {
      target.Kind = kDate;
      target.Number =
          value.VarType() == varString ? StrToDateTime(value.AsString()) : value.AsDateTime();
      if (has(soDateOnly)) target.Number = std::trunc(target.Number);
    } else {
      target.Text = TrimTrailingBlanks(value.AsString());
      if (has(soIgnoreCase)) target.Text = target.Text.toUpper();
      if (target.Text.isEmpty()) target.Kind = kEmpty;
    }
    targets.push_back(target);
  }

  bool forward = true;
  int index = CurrentIndex_;
  if (has(soFromEnd)) {
    while (FetchNext()) {
    }
    index = RecordList_->VisibleCount();
    forward = false;
  } else if (has(soFromBeginning)) {
    index = -1;
  } else {
    UpdateCursorPos();
    index = CurrentIndex_;
  }
  if (has(soForward)) forward = true;
  if (has(soBackward)) forward = false;

  const TDataSetState saved = SetTempState(dsFilter);
  char* savedRecord = FilterRecord_;
  struct TRestore {
    TOracleDataSet* Self;
    TDataSetState State;
    char* Record;
    ~TRestore() {
      Self->FilterRecord_ = Record;
      Self->RestoreState(State);
    }
  } restore{this, saved, savedRecord};
  int found = -1;
  for (;;) {
    index += forward ? 1 : -1;
    if (index < 0) break;
    if (index >= RecordList_->VisibleCount()) {
      if (!forward || (!FetchNext() && index >= RecordList_->VisibleCount())) break;
    }
    char* record = RecordList_->Get(index);
    FilterRecord_ = record;
    SetFilterBuffer(record);
    if (calculated) {
      ClearCalcFields(record);
      GetCalcFields(record);
    }
    bool match = true;
    for (size_t i = 0; i < targets.size() && match; ++i) {
      const TTarget& target = targets[i];
      if (byRowId) {
        match = QString::fromLatin1(record + kRowIdOffset) == searchValues[0].AsString();
        continue;
      }
      TField* field = fields[i];
      const bool empty = field->IsNull() ||
                         ((field->DataType() == ftString || field->DataType() == ftWideString) &&
                          field->AsString().isEmpty());
      switch (target.Kind) {
        case kEmpty:
          match = empty;
          break;
        case kInteger:
          match = !empty && field->AsInteger() == target.Integer;
          break;
        case kDouble:
          match = !empty && field->AsFloat() == target.Number;
          break;
        case kDate: {
          double value = field->AsDateTime();
          if (has(soDateOnly)) value = std::trunc(value);
          match = !empty && value == target.Number;
          break;
        }
        case kText: {
          QString text = TrimTrailingBlanks(field->AsString());
          if (has(soIgnoreCase)) text = text.toUpper();
          if (has(soPartialKey)) text = text.left(target.Text.size());
          match = has(soWildcards) ? WildcardMatch(text, target.Text) : text == target.Text;
          break;
        }
      }
    }
    if (match) {
      found = index;
      break;
    }
  }
  if (found < 0) return false;
  LastFoundIndex_ = found;
  if (!has(soDontMove)) {
    const qint32 id = RecordId(RecordList_->Get(found));
    FilterRecord_ = savedRecord;
    RestoreState(saved);
    restore.State = State();
    restore.Record = FilterRecord_;
    TBookmark bookmark(4, '\0');
    std::memcpy(bookmark.data(), &id, 4);
    SetBookmark(bookmark);
  }
  return true;
}

bool TOracleDataSet::Locate(const QString& keyFields, const Variant& keyValues,
                            TLocateOptions options) {
  TSearchRecordOptions search = soFromBeginning;
  if (options.testFlag(loCaseInsensitive)) search |= soIgnoreCase;
  if (options.testFlag(loPartialKey)) search |= soPartialKey;
  return SearchRecord(keyFields, keyValues, search);
}

Variant TOracleDataSet::Lookup(const QString& keyFields, const Variant& keyValues,
                               const QString& resultFields) {
  Variant result = Variant::Null();
  if (!SearchRecord(keyFields, keyValues, soFromBeginning | soDontMove)) return result;
  char* record = RecordList_->Get(LastFoundIndex_);
  std::vector<TField*> fields;
  GetFieldList(fields, resultFields);
  InFilterState(record, [&] {
    bool calculated = false;
    for (TField* field : fields) calculated = calculated || field->FieldKind() != fkData;
    if (calculated) {
      ClearCalcFields(record);
      GetCalcFields(record);
    }
    if (fields.size() == 1) {
      result = fields[0]->Value();
    } else {
      result = VarArrayCreate({0, static_cast<int>(fields.size()) - 1});
      for (size_t i = 0; i < fields.size(); ++i) result[int(i)] = fields[i]->Value();
    }
  });
  return result;
}

void TOracleDataSet::InFilterState(char* record, const std::function<void()>& action) {
  const TDataSetState saved = SetTempState(dsFilter);
  char* savedRecord = FilterRecord_;
  FilterRecord_ = record;
  SetFilterBuffer(record);
  struct TRestore {
    TOracleDataSet* Self;
    TDataSetState State;
    char* Record;
    ~TRestore() {
      Self->FilterRecord_ = Record;
      Self->SetFilterBuffer(Record);
      Self->RestoreState(State);
    }
  } restore{this, saved, savedRecord};
  action();
}

// ---------------------------------------------------------------------------------------------
// Provider operations

void TOracleDataSet::PSStartTransaction() {
  StartProviderLogging();
  CommitOnPost = false;
}

void TOracleDataSet::PSEndTransaction(bool commit) {
  TOracleSession* session = Session();
  const bool mts = session != nullptr && session->MTSControlled();
  if (commit) {
    if (!mts && session != nullptr) session->Commit();
    CommitUpdates();
  } else {
    if (!mts && session != nullptr) session->Rollback();
    CancelUpdates();
  }
}

int TOracleDataSet::PSExecuteStatement(const QString& sql, TParams* params,
                                       std::unique_ptr<TOracleDataSet>* resultSet) {
  TOracleQuery* query = DMLQuery();
  query->DeleteVariables();
  TOracleSession* session = Session();
  QString text = sql;
  std::vector<std::pair<TParam*, std::unique_ptr<TLOBLocator>>> locators;
  const int count = params != nullptr ? params->Count() : 0;
  for (int i = 0; i < count; ++i) {
    // Only a "?" outside quotes and comments stands for a parameter.
    qsizetype at = -1;
    for (qsizetype p = 0; p < text.size(); ++p) {
      const QChar c = text[p];
      if (c == '\'' || c == '"') {
        const qsizetype end = text.indexOf(c, p + 1);
        if (end < 0) break;
        p = end;
      } else if (c == '-' && p + 1 < text.size() && text[p + 1] == '-') {
        const qsizetype end = text.indexOf('\n', p);
        if (end < 0) break;
        p = end;
      } else if (c == '/' && p + 1 < text.size() && text[p + 1] == '*') {
        const qsizetype end = text.indexOf("*/", p + 2);
        if (end < 0) break;
        p = end + 1;
      } else if (c == '?') {
        at = p;
        break;
      }
    }
    if (at < 0) throw Exception("No variable for parameter " + QString::number(i));
    const QString name = "V" + QString::number(i);
    text = text.left(at) + ":" + name + text.mid(at + 1);
    TParam* param = params->Items(i);
    int type = 5;
    switch (param->DataType()) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
        type = 3;
        break;
      case ftFloat:
      case ftCurrency:
      case ftBCD:
        type = 4;
        break;
      case ftDate:
      case ftTime:
      case ftDateTime:
        type = 12;
        break;
      case ftBlob:
        type = 24;
        break;
      case ftOraBlob:
        type = 113;
        break;
      case ftOraClob:
        type = 112;
        break;
      default:
        if (session != nullptr && param->AsString().size() > session->MaxStringSize()) type = 8;
        break;
    }
    query->DeclareVariable(name, type);
    if (type == 112 || type == 113) {
      auto locator = std::make_unique<TLOBLocator>(session, type);
      query->SetComplexVariable(name, locator.get());
      locators.emplace_back(param, std::move(locator));
    } else {
      query->SetVariable(name, param->Value());
    }
  }
  int result = 0;
  if (resultSet != nullptr) {
    auto dataSet = std::make_unique<TOracleDataSet>();
    dataSet->SetSession(session);
    dataSet->SetSQLText(text);
    for (int i = 0; i < query->VariableCount(); ++i) {
      dataSet->DeclareVariable(query->VariableName(i), query->VariableType(i));
      const int type = query->VariableType(i);
      if (type != 112 && type != 113)
        dataSet->SetVariable(query->VariableName(i), query->GetVariableByIndex(i));
    }
    dataSet->Open();
    result = dataSet->RecordCount();
    *resultSet = std::move(dataSet);
  } else {
    query->SQL().SetText(text);
    query->Execute();
    result = query->RowsProcessed();
  }
  for (auto& [param, locator] : locators) WriteLOBText(locator.get(), param, session);
  return result;
}

void TOracleDataSet::PSSetCommandText(const QString& text) {
  SetSQLText(text);
  SetActive(false);
}

void TOracleDataSet::PSExecute() {
  Close();
  Open();
  WriteProviderLOBs();
}

void TOracleDataSet::WriteProviderLOBs() {
  if (ProviderParams_)
    for (auto& [index, locator] : ProviderLOBs_)
      if (index < ProviderParams_->Count())
        WriteLOBText(locator.get(), ProviderParams_->Items(index), Session());
  // The locators stay bound to the main query's variables until the parameters change.
}

TParams* TOracleDataSet::PSGetParams() {
  if (!ProviderParams_) {
    ProviderParams_ = std::make_unique<TParams>();
    for (int i = 0; i < MainQuery_->VariableCount(); ++i) {
      QString name = MainQuery_->VariableName(i);
      if (name.startsWith(':')) name.remove(0, 1);
      static const std::pair<int, TFieldType> kTypes[] = {
          {3, ftInteger}, {4, ftFloat},     {5, ftString},    {8, ftMemo},      {12, ftDateTime},
          {24, ftBlob},   {112, ftOraClob}, {113, ftOraBlob}, {114, ftOraBlob}, {116, ftCursor}};
      TFieldType type = ftUnknown;
      for (const auto& [code, fieldType] : kTypes)
        if (code == MainQuery_->VariableType(i)) type = fieldType;
      ProviderParams_->CreateParam(type, name.left(30), ptInput);
    }
  }
  for (int i = 0; i < MainQuery_->VariableCount() && i < ProviderParams_->Count(); ++i) {
    const int type = MainQuery_->VariableType(i);
    if (type == 112 || type == 113 || type == 116) continue;
    ProviderParams_->Items(i)->SetValue(MainQuery_->GetVariableByIndex(i));
  }
  return ProviderParams_.get();
}

void TOracleDataSet::PSSetParams(const TParams& params) {
  ProviderLOBs_.clear();
  DeleteVariables();
  TOracleSession* session = Session();
  for (int i = 0; i < params.Count(); ++i) {
    TParam* param = params.Items(i);
    const int type = ProviderVariableType(param->DataType());
    if (type < 0) continue;
    MainQuery_->DeclareVariable(param->Name(), type);
    if (type == 112 || type == 113) {
      auto locator = std::make_unique<TLOBLocator>(session, type);
      MainQuery_->SetComplexVariable(param->Name(), locator.get());
      ProviderLOBs_.emplace_back(i, std::move(locator));
    } else if (type != 116) {
      MainQuery_->SetVariable(param->Name(), param->Value());
    }
  }
  ProviderParams_ = std::make_unique<TParams>();
  ProviderParams_->Assign(params);
}

std::unique_ptr<TIndexDef> TOracleDataSet::PSGetDefaultOrder() {
  QString tail = SplitSelect(MainQuery_->SQLText()).Tail;
  tail.remove(
      QRegularExpression(R"(/\*.*?\*/|--[^\n]*)", QRegularExpression::DotMatchesEverythingOption));
  tail = tail.toUpper();
  const QStringList tokens = tail.split(QRegularExpression(R"([\s",]+)"), Qt::SkipEmptyParts);
  qsizetype i = tokens.indexOf("ORDER");
  if (i < 0 || i + 1 >= tokens.size() || tokens[i + 1] != "BY") return nullptr;
  QStringList columns, descending, caseInsensitive;
  QString last;
  for (i += 2; i < tokens.size(); ++i) {
    QString token = tokens[i];
    if (token == "FOR") break;
    if (token == "ASC") continue;
    if (token == "DESC") {
      if (!last.isEmpty()) descending << last;
      continue;
    }
    bool insensitive = false;
    if (token.startsWith("UPPER(") && token.endsWith(")")) {
      token = token.mid(6, token.size() - 7).trimmed();
      insensitive = true;
    }
    bool isNumber = false;
    const int number = token.toInt(&isNumber);
    QString name;
    if (isNumber && number > 0 && number <= ResultQuery_->FieldCount()) {
      name = ResultQuery_->FieldName(number - 1).toUpper();
      if (FindField(name) == nullptr) return nullptr;
    } else {
      name = token.mid(token.lastIndexOf('.') + 1);
      if (FindField(name) == nullptr) return nullptr;
    }
    columns << name;
    if (insensitive) caseInsensitive << name;
    last = name;
  }
  if (columns.isEmpty()) return nullptr;
  auto index = std::make_unique<TIndexDef>(QString(), columns.join(";"), TIndexOptions());
  index->SetDescFields(descending.join(";"));
  index->SetCaseInsFields(caseInsensitive.join(";"));
  return index;
}

QString TOracleDataSet::PSGetKeyFields() {
  QStringList own;
  for (int i = 0; i < FieldCount(); ++i)
    if (Fields()[i]->ProviderFlags().testFlag(pfInKey)) own << Fields()[i]->FieldName();
  if (!own.isEmpty()) return own.join(";");
  if (UniqueFields.trimmed().isEmpty() && UpdatingTable_.trimmed().isEmpty() && IsCursorDataSet())
    return {};
  if (Opening_) return {};
  if (!UniqueFields.trimmed().isEmpty()) return UniqueFields;
  for (const TKeyConstraint& key : KeyConstraints()) {
    bool complete = true;
    for (const QString& column : key.Columns) complete = complete && FindField(column) != nullptr;
    return complete ? key.Columns.join(";") : QString();
  }
  return {};
}

TIndexDefs* TOracleDataSet::PSGetIndexDefs(TIndexOptions types) {
  ProviderIndexDefs_ = std::make_unique<TIndexDefs>(this);
  if (UpdatingTable_.trimmed().isEmpty() && IsCursorDataSet()) return ProviderIndexDefs_.get();
  for (const TKeyConstraint& key : KeyConstraints()) {
    if (!(types.testFlag(ixUnique) || (types.testFlag(ixPrimary) && key.Primary))) continue;
    bool complete = true;
    for (const QString& column : key.Columns) complete = complete && FindField(column) != nullptr;
    TIndexOptions options = ixUnique;
    if (key.Primary) options |= ixPrimary;
    ProviderIndexDefs_->Add(key.Name, complete ? key.Columns.join(";") : QString(), options);
  }
  return ProviderIndexDefs_.get();
}

std::vector<TOracleDataSet::TKeyConstraint> TOracleDataSet::KeyConstraints() {
  std::vector<TKeyConstraint> keys;
  QString owner, table;
  if (!ResolveTableName(DMLQuery(), GetUpdatingTable(), owner, table)) return keys;
  if (table.isEmpty()) return keys;
  TOracleQuery* query = DMLQuery();
  query->DeleteVariables();
  // Primary key first, then the unique keys.
  query->SQL().SetText(
      "select c.constraint_name, c.constraint_type, cc.column_name\r\n"
      "from all_constraints c, all_cons_columns cc\r\n"
      "where c.owner = :owner and c.table_name = :table_name\r\n"
      "and c.constraint_type in ('P', 'U')\r\n"
      "and cc.owner = c.owner and cc.constraint_name = c.constraint_name\r\n"
      "order by c.constraint_type, c.constraint_name, cc.position");
  query->DeclareVariable("owner", 5);
  query->DeclareVariable("table_name", 5);
  query->SetVariable("owner", owner.toUpper());
  query->SetVariable("table_name", table.toUpper());
  query->Execute();
  for (; !query->Eof(); query->Next()) {
    const QString name = query->FieldText(0);
    if (keys.empty() || keys.back().Name != name)
      keys.push_back({name, query->FieldText(1) == "P", {}});
    keys.back().Columns << query->FieldText(2);
  }
  return keys;
}

}  // namespace quarnel::oradirect
