#include "platform/db/bde/query.h"

#include "platform/db/bde/database.h"

namespace quarnel {

using namespace DBMessages;

class TQuery::TQueryDataLink final : public TDataLink {
 public:
  explicit TQueryDataLink(TQuery* query) : query_(query) {}

 protected:
  void ActiveChanged() override {
    if (query_->Active()) query_->RefreshParams();
  }
  void RecordChanged(TField* field) override {
    if (field == nullptr && query_->Active()) query_->RefreshParams();
  }
  void CheckBrowseMode() override {
    if (query_->Active()) query_->CheckBrowseMode();
  }

 private:
  TQuery* query_;
};

TQuery::TQuery(TComponent* owner)
    : TDBDataSet(owner), dataLink_(std::make_unique<TQueryDataLink>(this)) {
  sql_.OnChange = [this](TObject*) { QueryChanged(); };
}

TQuery::~TQuery() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  dataLink_.reset();
  sql_.OnChange = nullptr;
}

void TQuery::QueryChanged() {
  Close();
  prepared_ = false;
  if (paramCheck_) {
    TParams list;
    text_ = list.ParseSQL(sql_.Text(), true);
    list.AssignValues(params_);
    params_.Assign(list);
  } else {
    text_ = sql_.Text();
  }
  DataEvent(dePropertyChange, 0);
}

void TQuery::SetPrepared(bool value) {
  if (value == prepared_) return;
  if (value) {
    // Compiling the statement is what preparing checks.
    OpenDatabase();
    try {
      PrepareCursor();
    } catch (...) {
      CloseDatabase();
      throw;
    }
    prepared_ = true;
  } else {
    Close();
    prepared_ = false;
    CloseDatabase();
  }
}

TDataSource* TQuery::DataSource() const { return dataLink_ ? dataLink_->DataSource() : nullptr; }

void TQuery::SetDataSource(TDataSource* value) {
  if (value && IsLinkedTo(value)) DatabaseError(Msg(SCircularDataLink), this);
  dataLink_->SetDataSource(value);
}

void TQuery::Notification(TComponent* component, TOperation operation) {
  TDBDataSet::Notification(component, operation);
}

std::unique_ptr<TSQLiteCursor> TQuery::PrepareCursor() {
  if (text_.trimmed().isEmpty()) DatabaseError(Msg(SEmptySQLStatement), this);
  TDatabase* db = OpenDatabase();
  return std::make_unique<TSQLiteCursor>(db->Handle(), text_);
}

void TQuery::BindParams(TSQLiteCursor& cursor, bool strict) {
  TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
  if (master && master->Active()) {
    for (int i = 0; i < params_.Count(); ++i) {
      TParam* p = params_[i];
      if (!p->Bound()) {
        p->AssignField(master->FieldByName(p->Name()));
        p->SetBound(false);
      }
    }
  }
  int count = std::min(params_.Count(), cursor.ParamCount());
  for (int i = 0; i < count; ++i) {
    TParam* p = params_[i];
    if (p->DataType() == ftUnknown && p->Value().IsEmpty()) {
      if (!strict) continue;
      DatabaseError(Msg(SNoParameterValue).arg(p->Name()), this);
    }
    cursor.Bind(i + 1, p->Value(), p->DataType());
  }
  if (strict && cursor.ParamCount() > count)
    DatabaseError(Msg(SNoParameterValue).arg(QString::number(count + 1)), this);
}

std::unique_ptr<TSQLiteCursor> TQuery::CreateSQLiteCursor(bool describeOnly) {
  auto cursor = PrepareCursor();
  if (!cursor->HasRows()) DatabaseError(QStringLiteral("Error creating cursor handle"), this);
  BindParams(*cursor, !describeOnly);
  cursor->Execute();
  return cursor;
}

void TQuery::ExecSQL() {
  CheckInactive();
  OpenDatabase();
  try {
    auto cursor = PrepareCursor();
    BindParams(*cursor);
    rowsAffected_ = cursor->ExecuteNoRows();
  } catch (...) {
    if (!prepared_) CloseDatabase();
    throw;
  }
  if (!prepared_) CloseDatabase();
}

void TQuery::RefreshParams() {
  DisableControls();
  try {
    TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
    if (master && master->Active() && master->State() != dsSetKey) {
      Close();
      Open();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

}  // namespace quarnel
