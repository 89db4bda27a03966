#pragma once
// TOCINestedDataSet: a data set over a cursor that another data set delivers, either a REF
// CURSOR returned in a parameter of a query, or a cursor column of the current row of a parent
// data set. Over a bidirectional parent the row cache of each parent row is kept in the parent's
// row cache, so going back to a row shows its rows again without the server.
#include <QString>
#include <memory>

#include "oracle_oci/oci_statement_dataset.h"

namespace quarnel::oci {

class TOCICustomQuery;
class TOciParam;

class TOCINestedDataSet : public TOCIStatementDataSet {
  QUARNEL_OBJECT(TOCINestedDataSet, TOCIStatementDataSet)

 public:
  explicit TOCINestedDataSet(TComponent* owner = nullptr);
  ~TOCINestedDataSet() override;

  void Notification(TComponent* component, TOperation operation) override;
  void DataEvent(TDataEvent event, qintptr info) override;

  // A parameter of a query: the cursor it returns; a data-set field: its column. Anything else
  // is refused.
  void Assign(TObject* source);

  TOCICustomQuery* ParamDataSet() const { return paramDataSet_; }
  void SetParamDataSet(TOCICustomQuery* value);
  const QString& ParamName() const { return paramName_; }
  void SetParamName(const QString& value);
  void SetDataSetField(TDataSetField* value) override;
  // The query of the parameter, else the data set of the field, else none.
  TOCIStatementDataSet* ParentDataSet() const;
  // Puts Active back to what it was before the parent moved.
  void RestoreActive();

 protected:
  void InternalPrepareStatement() override;
  void InternalFreeStatement() override;
  void UnbindParams() override;
  void InternalCloseCursor() override;
  void CalcRecordCount() override;
  bool DescribesRowset() const override { return false; }

 private:
  struct TParkedCursor;
  static void FreeParked(void* object);

  void Link();
  void Unlink();
  // NOE141 unless the parameter or the field can be found.
  void CheckSource() const;
  TOciParam* SourceParam() const;
  bool SharesCursor() const;
  // The parent's row cache as a dead cursor; null when there is none.
  TOCIDeadCursor* ParentCache() const;

  TOCICustomQuery* paramDataSet_ = nullptr;
  QString paramName_;
  std::unique_ptr<TOCIStatement> ownStatement_;
  // The parent row whose cursor is shown, and the row cache it belongs to.
  bool hasSource_ = false;
  TOCIBookmark sourceRow_;
  TOCIDeadCursor* sourceCache_ = nullptr;
};

}  // namespace quarnel::oci
