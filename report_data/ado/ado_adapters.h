#pragma once
// The ADO-style family of report data adapters: the report's own connections, tables and
// queries over the ADO-style components (any registered ODBC driver), with their link and
// parameter forms and their registration. Data sets name their connection by component path;
// tables and queries keep EnableBCD (off for new objects) and write view version 22.
#include <QStringList>

#include "platform/db/params.h"
#include "platform/rtl/component.h"
#include "report_data/adapter_core.h"
#include "report_data/editors/link_params_forms.h"
#include "report_data/family_support.h"

namespace quarnel {

class TADOConnection;
class TADOQuery;
class TADOTable;
class TCustomADODataSet;

// Placing it on a form links the family (and so its registration) into the program.
class TjqADOComponents final : public TComponent {
  QUARNEL_OBJECT(TjqADOComponents, TComponent)

 public:
  explicit TjqADOComponents(TComponent* owner = nullptr) : TComponent(owner) {}
};

// Registers TjqADOTable, TjqADOQuery and TjqADODatabase, in this order, as dialog controls.
void jqRegisterADOAdapters();
void jqUnRegisterADOAdapters();

// Base of the table and the query: the connection is a TADOConnection named by its path.
class TjqADODataset : public TjqComponentDataset {
  QUARNEL_OBJECT(TjqADODataset, TjqComponentDataset)

 public:
  TCustomADODataSet* ADODataSet() const;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;

 protected:
  TComponent* Connection() const override;
  void SetConnection(TComponent* connection) override;
  const TClassInfo& ConnectionClass() const override;
  // Closes the data set first.
  void SetDatabaseText(const QString& value) override;
  // The data set of a new object reads DECIMAL and NUMERIC as floats.
  void AdoptADODataSet(TCustomADODataSet* dataSet);
  // The EnableBCD byte is in blocks of minor version 2 and later.
  bool HasEnableBCD() const { return SubVersion >= 2; }
};

class TjqADOTable final : public TjqADODataset, public TjqTableLink {
  QUARNEL_OBJECT(TjqADOTable, TjqADODataset)

 public:
  TjqADOTable();

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void AfterLoad() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;

  TADOTable* Table() const { return table_; }

  TjqDataSetAdapter& LinkAdapter() override { return *this; }
  TDataSource* MasterSource() const override;
  void SetMasterSource(TDataSource* source) override;
  QString MasterFields() const override;
  void SetMasterFields(const QString& value) override;
  QStringList IndexFieldNames() override;

 protected:
  int ShowLinkForm(TDataSet* master) override;

 private:
  TADOTable* table_;
};

// A parameter's kind lives in its attributes: the nullable attribute marks a value from an
// expression. Values from expressions are set typed while a report is prepared.
class TjqADOQuery final : public TjqADODataset, public TjqQueryParams {
  QUARNEL_OBJECT(TjqADOQuery, TjqADODataset)

 public:
  TjqADOQuery();

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  void AfterLoad() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void WritePropdata(TStream& props) override;

  // The SQL editor: on OK (and the modify right) the edited lines become the query's SQL.
  void SQLEditor() override;
  // First adds the parameters the SQL names and the list lacks, then edits them.
  void ParamsEditor() override;

  TADOQuery* Query() const { return query_; }

  TjqDataSetAdapter& ParamsAdapter() override { return *this; }
  // A snapshot of the parameters (name, type, kind as the bound flag, value).
  TParams& QueryParams() const override;
  TStrings& QuerySQL() const override;
  void ExecQuery() override;
  int ParamCount() const override;
  QString ParamName(int index) const override;
  TFieldType ParamType(int index) const override;
  void SetParamType(int index, TFieldType type) override;
  bool ParamIsValueKind(int index) const override;
  void SetParamValueKind(int index, bool on) override;
  void SetParamValue(int index, const Variant& value) override;
  Variant RunValue(const Variant& result) const override;
  bool KindChangeClearsValue() const override { return false; }
  std::unique_ptr<TParams> CopyParams() const override;
  void RestoreParams(const TParams& copy) override;
  TDataSource* MasterSource() const override;
  void SetMasterSource(TDataSource* source) override;

 protected:
  int ShowParamsForm() override;

 private:
  TADOQuery* query_;
  mutable TParams snapshot_;
};

class TjqADODatabase final : public TjqNonVisualControl {
  QUARNEL_OBJECT(TjqADODatabase, TjqNonVisualControl)

 public:
  TjqADODatabase();
  ~TjqADODatabase() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;

  // The DatabaseName editor: the data-link prompt; a chosen file becomes "FILE NAME=<file>".
  void DatabaseNameEditor();

  TADOConnection* Connection() const { return connection_; }

 private:
  // The connection string that may be stored: without a password (noted once per save).
  QString StoredConnectionString() const;

  TADOConnection* connection_;
};

class TjqADOFieldsLinkForm final : public TjqFieldsLinkForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqADOFieldsLinkForm, TjqFieldsLinkForm)

 public:
  using TjqFieldsLinkForm::TjqFieldsLinkForm;
};

class TjqADOParamsForm final : public TjqParamsForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqADOParamsForm, TjqParamsForm)

 public:
  using TjqParamsForm::TjqParamsForm;
};

}  // namespace quarnel
