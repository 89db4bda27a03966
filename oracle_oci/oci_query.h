#pragma once
// TOCICustomQuery / TOCIQuery: the SQL query of the call-interface set. It keeps the SQL as
// lines, scans them for parameters (":name"), string macros ("&name") and SQL macros ("%name"),
// substitutes the macro values, finds the table after the top-level FROM and the top-level ORDER
// keyword, prepares the text, binds the parameters (from a master data set when linked), opens
// the cursor a PL/SQL block returns and counts its rows on the server when asked.
#include <QString>
#include <map>
#include <memory>

#include "oracle_oci/oci_params.h"
#include "oracle_oci/oci_statement_dataset.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/rtl/strings.h"

namespace quarnel::oci {

class TOCICustomQuery;

// What one scan of an SQL text gives.
struct TOCIPreprocessResult {
  QString Text;
  qint32 OrderPos = -1;  // 1-based position of the top-level ORDER keyword in Text
  QString UpdateTable;
};

// Scans source: creates the parameters and macros it finds (as asked) and substitutes the
// macros' texts. valueMacros, when given, supplies the values instead of macros.
TOCIPreprocessResult PreprocessSQL(TOciParams* params, TOCIMacros* macros, bool checkExisting,
                                   bool createMacros, bool createParams, const QString& source,
                                   TOCIMacros* valueMacros = nullptr);

// The master link of a query: a new master record or a reopened master refreshes the query.
class TOCIQueryDataLink final : public TDetailDataLink {
 public:
  explicit TOCIQueryDataLink(TOCICustomQuery* query) : query_(query) {}
  TDataSet* DetailDataSet() const override;

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;
  void CheckBrowseMode() override;

 private:
  void RefreshQuery();
  TOCICustomQuery* query_;
};

class TOCICustomQuery : public TOCIStatementDataSet {
  QUARNEL_OBJECT(TOCICustomQuery, TOCIStatementDataSet)

 public:
  explicit TOCICustomQuery(TComponent* owner = nullptr);
  ~TOCICustomQuery() override;

  void Loaded() override;

  TStringList& SQL() { return *sql_; }
  const TStringList& SQL() const { return *sql_; }
  void SetSQL(const TStrings& lines);
  TOciParams& Params() const { return *params_; }
  void SetParams(const TOciParams& value);
  TOCIMacros& Macros() const { return *macros_; }
  void SetMacros(const TOCIMacros& value);
  TOCIParamBindMode ParamBindMode() const { return params_->ParamBindMode; }
  void SetParamBindMode(TOCIParamBindMode value);
  bool ParamCheck = true;
  bool MacroCheck = true;
  const QString& PreprocessedText() const { return text_; }
  qint32 OrderPos() const { return orderPos_; }
  const QString& UpdateTableName() const { return updateTable_; }

  TOciParam* FindParam(const QString& name) const { return params_->FindParam(name); }
  TOciParam* ParamByName(const QString& name) const { return params_->ParamByName(name); }
  TOCIMacro* MacroByName(const QString& name) const { return macros_->MacroByName(name); }
  // Substitutes the macros' current values again (called when a macro value changes).
  void RescanSQL();
  // Fills params with one parameter per distinct name of text.
  static void ParseParams(TOciParams& params, const QString& text);

  TOCIUpdateObject* GetActualUpdateObject() const override;

  // The nested data sets fed by cursor parameters, by parameter key.
  void RegisterNested(const QString& key, TDataSet* dataSet);
  void UnregisterNested(const QString& key);
  TDataSet* FindNestedForParam(const TOciParam* param) const;

  TDataSource* DataSource() const override { return masterLink_->DataSource(); }
  void SetDataSource(TDataSource* value);
  void GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields);

  // Provider operations.
  TParams* PSGetParams() override;
  void PSSetParams(const TParams& list) override;
  void PSExecute() override { ExecSQL(0, 0); }
  void PSSetCommandText(const QString& text) override;

  // Old component streams: "ParamData" is read into Params, "RequestLive" is dropped.
  void ReadParamData(TStream& stream) { params_->ReadBinaryData(stream); }
  void ReadRequestLive(bool) {}

 protected:
  void CalcRecordCount() override;
  void InternalPrepareStatement() override;
  void InternalFreeStatement() override;
  void BindParams(bool execPLSQL) override;
  void UnbindParams() override;
  QString GetSQLText() const override { return sql_->Text(); }
  void SetNestedActive(bool active) override;
  void InternalOpenCursor() override;
  void InternalCloseCursor() override;

 private:
  friend class TOCIQueryDataLink;
  void SQLChanged();
  void CopyMasterValues();
  // Whether the master's fields hold other values than the parameters they gave the query.
  bool MasterValuesChanged() const;
  static void TypeFromMasterDescription(TOciParam& param, TDataSet& master);
  TOciParam* RowsetCursorParam() const;

  std::unique_ptr<TStringList> sql_;
  std::unique_ptr<TOciParams> params_;
  std::unique_ptr<TOCIMacros> macros_;
  QString text_;
  bool refreshRequest_ = false;
  bool scanning_ = false;
  std::unique_ptr<TOCIUpdateObject> ownUpdateObject_;
  std::unique_ptr<TOCIQueryDataLink> masterLink_;
  std::unique_ptr<TParams> providerParams_;
  std::map<QString, TDataSet*> nested_;
  QString updateTable_;
  qint32 orderPos_ = -1;
  // The statements this query made; the rowset statement of a PL/SQL block wraps the cursor
  // that the block returned in a parameter.
  std::unique_ptr<TOCIStatement> ownStatement_;
  std::unique_ptr<TOCIStatement> ownRowset_;
  // A cursor from a PL/SQL block is read once: reopening runs the block again.
  bool cursorConsumed_ = false;
  bool switchingNested_ = false;
};

// Publishes the SQL-side properties; the behaviour is all in TOCICustomQuery.
class TOCIQuery final : public TOCICustomQuery {
  QUARNEL_OBJECT(TOCIQuery, TOCICustomQuery)

 public:
  using TOCICustomQuery::TOCICustomQuery;
  ~TOCIQuery() override;
  QString GetUpdateTableName() const override { return UpdateTableName(); }
};

}  // namespace quarnel::oci
