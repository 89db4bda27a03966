#include "oracle_oci/oci_query.h"

#include "oracle_oci/oci_update_sql.h"

#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_messages.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

namespace {

bool IsBlank(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// Characters after which a keyword may start.
bool IsKeywordLead(QChar c) {
  return IsBlank(c) || c == u'"' || c == u'\'' || c == u')' || c == u'*' || c == u'/';
}

// Letters, digits, '_', '#', '$' and the Cyrillic letters of code page 1251.
bool IsNameChar(QChar c) {
  const char16_t u = c.unicode();
  if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) return true;
  if (u == u'_' || u == u'#' || u == u'$') return true;
  return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

bool WordAt(const QString& s, qsizetype i, QLatin1String word) {
  return s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

}  // namespace

TOCIPreprocessResult PreprocessSQL(TOciParams* params, TOCIMacros* macros, bool checkExisting,
                                   bool createMacros, bool createParams, const QString& source,
                                   TOCIMacros* valueMacros) {
  TOCIPreprocessResult out;
  if (source.isEmpty()) return out;
  QChar sqlMacro = u'%';
  QChar fixedMacro = u'&';
  TOCIDataSet* owner = params != nullptr ? params->DataSet() : nullptr;
  if (owner != nullptr) {
    sqlMacro = owner->DataFormat().GetSQLMacroChar();
    fixedMacro = owner->DataFormat().GetFixedMacroChar();
  }
  QString& r = out.Text;
  r.reserve(source.size());
  bool block = false, line = false, single = false, dbl = false;
  int depth = 0;
  qsizetype tableStart = -1, tableEnd = -1;
  qsizetype orderAt = -1;
  const qsizetype n = source.size();
  auto outside = [&] { return !block && !line && !single && !dbl; };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = source.at(i);
    const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
    if (IsBlank(c) || c == u',') {
      if ((c == u'\n' || c == u'\r') && !block) line = false;
      if (outside() && depth == 0 && tableStart >= 0 && tableEnd < 0) tableEnd = r.size() - 1;
      r += c == u'\r' ? QChar(u' ') : c;
      ++i;
      continue;
    }
    if (c == u'"' && !block && !line && !single) {
      dbl = !dbl;
      if (!dbl && tableStart >= 0 && tableEnd < 0 && r.at(tableStart) == u'"') tableEnd = r.size();
      r += c;
      ++i;
      continue;
    }
    if (c == u'\'' && !block && !line && !dbl) {
      single = !single;
      r += c;
      ++i;
      continue;
    }
    if (c == u'(' && outside()) {
      ++depth;
      r += c;
      ++i;
      continue;
    }
    if (c == u')' && outside()) {
      --depth;
      if (depth == 0 && tableStart >= 0 && tableEnd < 0 && r.at(tableStart) == u'(')
        tableEnd = r.size();
      r += c;
      ++i;
      continue;
    }
    if (c == u'*' && next == u'/' && !line && !single && !dbl) {
      block = false;
      r += c;
      r += next;
      i += 2;
      continue;
    }
    if (c == u'-' && next == u'-' && !block && !single && !dbl) {
      line = true;
      r += c;
      r += next;
      i += 2;
      continue;
    }
    if (c == u'/' && next == u'*' && outside()) {
      block = true;
      r += c;
      r += next;
      i += 2;
      continue;
    }
    if (!outside()) {
      r += c;
      ++i;
      continue;
    }
    const bool lead = i > 0 && IsKeywordLead(source.at(i - 1));
    if ((c == u'o' || c == u'O') && orderAt < 0 && depth == 0 && lead &&
        WordAt(source, i, QLatin1String("order"))) {
      const qsizetype at = r.size();
      r += source.mid(i, 5);
      i += 5;
      if (i >= n || IsBlank(source.at(i))) orderAt = at;
      continue;
    }
    if ((c == u'f' || c == u'F') && tableStart < 0 && depth == 0 && lead &&
        WordAt(source, i, QLatin1String("from"))) {
      r += source.mid(i, 4);
      i += 4;
      if (i >= n || IsBlank(source.at(i)) || source.at(i) == u'"' || source.at(i) == u'(') {
        while (i < n && IsBlank(source.at(i))) {
          r += source.at(i) == u'\r' ? QChar(u' ') : source.at(i);
          ++i;
        }
        tableStart = r.size();
      }
      continue;
    }
    const bool isFixed = c == fixedMacro;
    const bool isMacro = isFixed || c == sqlMacro;
    if (c == u':' || isMacro) {
      if (c == u':' && next == u'=') {
        r += c;
        ++i;
        continue;
      }
      qsizetype j = i + 1;
      QString name;
      bool quoted = false;
      if (j < n && source.at(j) == u'"') {
        quoted = true;
        ++j;
        while (j < n && source.at(j) != u'"') name += source.at(j++);
        if (j < n) ++j;  // the closing quote
      } else {
        while (j < n && IsNameChar(source.at(j))) name += source.at(j++);
        name = name.toUpper();
      }
      if (name.isEmpty() && !quoted) {
        r += c;
        ++i;
        continue;
      }
      if (isMacro) {
        TOCIMacro* macro = nullptr;
        if (macros != nullptr) {
          macro = macros->FindMacro(name);
          if (macro == nullptr && createMacros) {
            macro = macros->Add();
            macro->SetName(name);
            macro->SetMacroType(isFixed ? mtString : mtSQL);
          }
          if (valueMacros != nullptr && valueMacros != macros) macro = valueMacros->FindMacro(name);
        }
        if (macro != nullptr) r += macro->SQLText();
        i = j;
        continue;
      }
      if (createParams && params != nullptr &&
          (!checkExisting || params->FindParam(name) == nullptr)) {
        TOciParam* p = params->Add();
        p->SetName(name);
        p->SetIsCaseSensitive(quoted);
        if (owner != nullptr && owner->IsDesigning()) p->SetOParamType(odIn);
      }
      r += source.mid(i, j - i);
      i = j;
      continue;
    }
    r += c;
    ++i;
  }
  if (tableStart >= 0 && tableStart < r.size()) {
    if (tableEnd < 0) tableEnd = r.size() - 1;
    out.UpdateTable = r.mid(tableStart, tableEnd - tableStart + 1);
  }
  if (orderAt >= 0) out.OrderPos = static_cast<qint32>(orderAt + 1);
  return out;
}

// ---------------------------------------------------------------------------------------------
// TOCIQueryDataLink

TDataSet* TOCIQueryDataLink::DetailDataSet() const { return query_; }

void TOCIQueryDataLink::RefreshQuery() {
  TDataSet* master = DataSet();
  if (master == nullptr || !master->Active() || master->State() == dsSetKey) return;
  // A master that stays on its record (a Next at its last one, a First on its first) leaves the
  // query its rows: a report's pass runs the query once per master record, not again at the
  // master's ends.
  if (query_->Active() && (master->Eof() || master->Bof()) && !query_->MasterValuesChanged())
    return;
  query_->DisableControls();
  try {
    query_->Close();
    query_->Open();
  } catch (...) {
    query_->EnableControls();
    throw;
  }
  query_->EnableControls();
}

void TOCIQueryDataLink::ActiveChanged() {
  if (query_->Active()) RefreshQuery();
}

void TOCIQueryDataLink::RecordChanged(TField* field) {
  if (field == nullptr && query_->Active()) RefreshQuery();
}

void TOCIQueryDataLink::CheckBrowseMode() {
  if (query_->Active()) query_->CheckBrowseMode();
}

// ---------------------------------------------------------------------------------------------
// TOCICustomQuery

TOCICustomQuery::TOCICustomQuery(TComponent* owner)
    : TOCIStatementDataSet(owner),
      sql_(std::make_unique<TStringList>()),
      params_(std::make_unique<TOciParams>(this)),
      macros_(std::make_unique<TOCIMacros>(this)),
      ownUpdateObject_(std::make_unique<TOCIUpdateSQL>()),
      masterLink_(std::make_unique<TOCIQueryDataLink>(this)) {
  sql_->OnChange = [this](TObject*) { SQLChanged(); };
  ownUpdateObject_->SetDataSet(this);
}

TOCICustomQuery::~TOCICustomQuery() {
  Destroying();
  try {
    ReleaseCursor();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  sql_->OnChange = nullptr;
  masterLink_->SetDataSource(nullptr);
}

TOCIQuery::~TOCIQuery() = default;

void TOCICustomQuery::Loaded() {
  try {
    if (sql_->Count() > 0 && text_.isEmpty()) SQLChanged();
  } catch (const std::exception& error) {
    if (IsDesigning())
      Application().ShowException(error);
    else
      throw;
  }
  TOCIStatementDataSet::Loaded();
}

void TOCICustomQuery::SetSQL(const TStrings& lines) { sql_->Assign(lines); }

void TOCICustomQuery::SetParams(const TOciParams& value) {
  if (&value != params_.get()) params_->Assign(value);
}

void TOCICustomQuery::SetMacros(const TOCIMacros& value) {
  if (&value != macros_.get()) macros_->Assign(value);
}

void TOCICustomQuery::SetParamBindMode(TOCIParamBindMode value) {
  if (value == params_->ParamBindMode) return;
  params_->ParamBindMode = value;
  if (sql_->Count() > 0) SQLChanged();
}

void TOCICustomQuery::SQLChanged() {
  if (ComponentState().testFlag(csReading)) return;
  if (scanning_) return;
  if (refreshRequest_) {
    ReleaseCursor();
    TOCIPreprocessResult res =
        PreprocessSQL(params_.get(), macros_.get(), false, false, false, sql_->Text());
    text_ = res.Text;
    orderPos_ = res.OrderPos;
    updateTable_ = res.UpdateTable;
    return;
  }
  ReleaseCursor();
  if (ParamCheck || MacroCheck || IsDesigning()) {
    auto params = std::make_unique<TOciParams>(this);
    params->ParamBindMode = params_->ParamBindMode;
    auto macros = std::make_unique<TOCIMacros>(nullptr);
    scanning_ = true;
    try {
      TOCIPreprocessResult res = PreprocessSQL(
          ParamCheck ? params.get() : nullptr, MacroCheck ? macros.get() : nullptr,
          params_->ParamBindMode == pbByName, MacroCheck, ParamCheck, sql_->Text(), macros_.get());
      text_ = res.Text;
      orderPos_ = res.OrderPos;
      updateTable_ = res.UpdateTable;
      if (ParamCheck) {
        for (int i = 0; i < params->Count(); ++i) {
          TOciParam* fresh = params->GetItem(i);
          if (TOciParam* old = params_->FindParam(fresh->Name())) {
            // The definition and value come from the old parameter; the name as now written.
            const QString name = fresh->OName();
            const bool quoted = fresh->IsCaseSensitive();
            fresh->Assign(old);
            fresh->SetOName(name);
            fresh->SetIsCaseSensitive(quoted);
          }
        }
        params_->Assign(*params);
      }
      if (MacroCheck) {
        for (int i = 0; i < macros->Count(); ++i)
          if (TOCIMacro* old = macros_->FindMacro(macros->Items(i)->Name()))
            macros->Items(i)->Assign(*old);
        macros_->BeginUpdate();
        macros_->Clear();
        for (int i = 0; i < macros->Count(); ++i) macros_->Add()->Assign(*macros->Items(i));
        // The values are in the text already: no rescan at the end of this update.
        scanning_ = true;
        macros_->EndUpdate();
      }
    } catch (...) {
      scanning_ = false;
      throw;
    }
    scanning_ = false;
  } else {
    text_ = sql_->Text();
    text_.remove(u'\r');
    orderPos_ = -1;
    updateTable_.clear();
  }
  DataEvent(dePropertyChange, 0);
}

void TOCICustomQuery::RescanSQL() {
  if (scanning_) return;
  refreshRequest_ = true;
  try {
    SQLChanged();
  } catch (...) {
    refreshRequest_ = false;
    throw;
  }
  refreshRequest_ = false;
}

void TOCICustomQuery::ParseParams(TOciParams& params, const QString& text) {
  PreprocessSQL(&params, nullptr, true, false, true, text);
}

TOCIUpdateObject* TOCICustomQuery::GetActualUpdateObject() const {
  return updateObject_ != nullptr ? updateObject_ : ownUpdateObject_.get();
}

void TOCICustomQuery::RegisterNested(const QString& key, TDataSet* dataSet) {
  nested_[key.toUpper()] = dataSet;
}

void TOCICustomQuery::UnregisterNested(const QString& key) { nested_.erase(key.toUpper()); }

TDataSet* TOCICustomQuery::FindNestedForParam(const TOciParam* param) const {
  const QString key =
      params_->ParamBindMode == pbByName ? param->Name() : QString::number(param->Index());
  const auto it = nested_.find(key.toUpper());
  return it == nested_.end() ? nullptr : it->second;
}

void TOCICustomQuery::SetDataSource(TDataSource* value) {
  if (value != nullptr && IsLinkedTo(value))
    DatabaseError(QString::fromLatin1(DBMessages::SCircularDataLink), this);
  masterLink_->SetDataSource(value);
}

void TOCICustomQuery::GetDetailLinkFields(std::vector<TField*>& masterFields,
                                          std::vector<TField*>& detailFields) {
  masterFields.clear();
  detailFields.clear();
  TDataSet* master = masterLink_->DataSet();
  if (master == nullptr) return;
  for (int i = 0; i < params_->Count(); ++i) {
    const QString name = params_->GetItem(i)->Name();
    if (TField* field = master->FindField(name)) {
      masterFields.push_back(field);
      if (TField* own = FindField(name)) detailFields.push_back(own);
    }
  }
}

void TOCICustomQuery::CalcRecordCount() {
  exactCount_ = 0;
  TOCIQuery counter(nullptr);
  counter.SetDatabaseName(DatabaseName());
  counter.SetUnidirectional(true);
  counter.SQL().BeginUpdate();
  try {
    counter.Params().Assign(*params_);
    counter.Macros().Assign(*macros_);
    counter.SQL().Clear();
    counter.SQL().Add(QStringLiteral("select count(*) from ("));
    if (orderPos_ < 0)
      counter.SQL().AddStrings(*sql_);
    else
      counter.SQL().Add(text_.left(orderPos_ - 1));
    counter.SQL().Add(QStringLiteral(")"));
  } catch (...) {
    counter.SQL().EndUpdate();
    throw;
  }
  counter.SQL().EndUpdate();
  // The scan made fresh parameters; their values come from this query's.
  counter.Params().AssignValues(*params_);
  counter.OpenExact(1);
  exactCount_ = counter.Fields()[0]->AsInteger();
}

void TOCICustomQuery::InternalPrepareStatement() {
  TOCICustomDatabase* db = GetDatabase();
  ownStatement_ = std::make_unique<TOCIStatement>(db->Environment());
  ownStatement_->ErrorSender = this;
  FetchParams().SetToStatement(ownStatement_.get());
  statement_ = ownStatement_.get();
  if (sql_->Count() > 0 && text_.isEmpty()) SQLChanged();
  statement_->Prepare(text_);
  BindParams(false);
  const ub2 type = statement_->GetUB2Attr(OCI_ATTR_STMT_TYPE);
  rowsetStatement_ = nullptr;
  cursorConsumed_ = false;
  if (type == 8 || type == 9) {
    if (TOciParam* cursor = RowsetCursorParam()) {
      statement_->Execute(db->Service(), 1, 0, false, db->AutoCommit(), false);
      ownRowset_.reset(TOCIStatement::CreateUsingHandle(
          db->Environment(), reinterpret_cast<void*>(cursor->AsHandle())));
      ownRowset_->ErrorSender = this;
      FetchParams().SetToStatement(ownRowset_.get());
      rowsetStatement_ = ownRowset_.get();
    }
  } else if (type == 1) {
    rowsetStatement_ = statement_;
  }
}

TOciParam* TOCICustomQuery::RowsetCursorParam() const {
  for (int i = 0; i < params_->Count(); ++i) {
    TOciParam* p = params_->GetItem(i);
    if (p->ODataType() == otCursor && FindNestedForParam(p) == nullptr) return p;
  }
  return nullptr;
}

void TOCICustomQuery::InternalFreeStatement() {
  ownRowset_.reset();
  ownStatement_.reset();
}

void TOCICustomQuery::CopyMasterValues() {
  TDataSet* master = masterLink_->DataSet();
  if (master == nullptr) return;
  for (int i = 0; i < params_->Count(); ++i) {
    TOciParam* p = params_->GetItem(i);
    if (p->Bound) continue;
    TField* field = master->FindField(p->Name());
    if (field == nullptr) {
      // A closed master (the query described at design time) has no fields yet: its
      // description gives the type, so that the statement can be prepared without a value.
      if (!master->Active() && p->ODataType() == otUnknown) TypeFromMasterDescription(*p, *master);
      continue;
    }
    if (p->ODataType() == otUnknown || p->TypeFromMasterDescription) p->DefineFromField(field);
    p->SetOParamType(odIn);
    p->SetValue(field->Value());
    p->Bound = false;
  }
}

bool TOCICustomQuery::MasterValuesChanged() const {
  TDataSet* master = masterLink_->DataSet();
  if (master == nullptr) return false;
  for (int i = 0; i < params_->Count(); ++i) {
    TOciParam* p = params_->GetItem(i);
    if (p->Bound) continue;
    const TField* field = master->FindField(p->Name());
    if (field != nullptr && VarCompareValue(p->Value(), field->Value()) != vrEqual) return true;
  }
  return false;
}

void TOCICustomQuery::TypeFromMasterDescription(TOciParam& param, TDataSet& master) {
  TFieldDefs& defs = master.FieldDefs();
  if (!defs.Updated()) defs.Update();
  const int index = defs.IndexOf(param.Name());
  if (index < 0) return;
  const TFieldDef* def = defs.Items(index);
  param.SetArrayLen(1);
  param.SetDataType(def->DataType());
  const TOCIVarDataType type = param.ODataType();
  if (type == otUnknown) return;
  if (def->Size() > 0 &&
      (type == otString || type == otChar || type == otRaw || type == otLong || type == otLongRaw))
    param.SetODataSize(def->Size());
  param.Clear();
  param.TypeFromMasterDescription = true;
}

void TOCICustomQuery::BindParams(bool execPLSQL) {
  if (masterLink_->DataSource() != nullptr) CopyMasterValues();
  params_->BindTo(statement_, true);
  const ub2 type = statement_->GetUB2Attr(OCI_ATTR_STMT_TYPE);
  const bool block = type == 8 || type == 9;
  TOciParam* rowsetCursor = block && rowsetStatement_ != nullptr ? RowsetCursorParam() : nullptr;
  for (int i = 0; i < params_->Count(); ++i) {
    TOciParam* p = params_->GetItem(i);
    // The cursor the rowset statement reads stays as the block left it.
    if (p->ODataType() == otCursor && p != rowsetCursor) p->Variable()->ReinitRow(0);
  }
  // A block that returned the rowset's cursor was run while preparing.
  if (execPLSQL && block && rowsetCursor == nullptr) {
    TOCICustomDatabase* db = GetDatabase();
    statement_->Execute(db->Service(), 1, 0, false, db->AutoCommit(), false);
  }
}

void TOCICustomQuery::UnbindParams() { params_->BindTo(statement_, false); }

void TOCICustomQuery::SetNestedActive(bool active) {
  for (auto& [key, dataSet] : std::map<QString, TDataSet*>(nested_)) {
    // A nested data set that runs this query itself is not switched by it.
    auto* own = dynamic_cast<TOCIStatementDataSet*>(dataSet);
    bool& guard = own != nullptr ? own->NestedGuard : switchingNested_;
    if (guard) continue;
    guard = true;
    try {
      dataSet->SetActive(active);
    } catch (...) {
      guard = false;
      throw;
    }
    guard = false;
  }
}

void TOCICustomQuery::InternalOpenCursor() {
  // The cursor of a PL/SQL block is read once: opening again runs the block again.
  if (Prepared() && cursorConsumed_) UnPrepare();
  TOCIStatementDataSet::InternalOpenCursor();
  if (rowsetStatement_ != nullptr && rowsetStatement_ != statement_) cursorConsumed_ = true;
}

void TOCICustomQuery::InternalCloseCursor() { TOCIStatementDataSet::InternalCloseCursor(); }

TParams* TOCICustomQuery::PSGetParams() {
  if (!providerParams_) providerParams_ = std::make_unique<TParams>();
  providerParams_->Clear();
  for (int i = 0; i < params_->Count(); ++i) params_->GetItem(i)->AssignTo(*providerParams_->Add());
  return providerParams_.get();
}

void TOCICustomQuery::PSSetParams(const TParams& list) {
  if (list.Count() > 0) {
    params_->BeginUpdate();
    params_->Clear();
    for (int i = 0; i < list.Count(); ++i) params_->Add()->Assign(*list.Items(i));
    params_->EndUpdate();
  }
  Close();
}

void TOCICustomQuery::PSSetCommandText(const QString& text) {
  if (!text.isEmpty()) sql_->SetText(text);
}

}  // namespace quarnel::oci
