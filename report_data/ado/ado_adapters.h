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
#include "report_data/family_adapters.h"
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
  // The EnableBCD byte, in blocks of minor version 2 and later, which the family writes.
  TjqLoadSteps ReadEnableBCD(TStream& stream);
  void WriteEnableBCD(TStream& stream);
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

extern template class TjqFamilyTable<TjqADODataset, TADOTable, TjqADOFieldsLinkForm>;
extern template class TjqFamilyQuery<TjqADODataset, TADOQuery, TjqADOParamsForm>;

// The table's name is the data set's command text.
class TjqADOTable final : public TjqFamilyTable<TjqADODataset, TADOTable, TjqADOFieldsLinkForm> {
  QUARNEL_OBJECT(TjqADOTable, TjqADODataset)

 public:
  TjqADOTable();

 protected:
  QString TableNameText() const override;
  void SetTableNameText(const QString& value) override;
  QString TableChoices() const override;
  TjqLoadSteps ReadAdded(TStream& stream) override { return ReadEnableBCD(stream); }
  void WriteAdded(TStream& stream) override { WriteEnableBCD(stream); }
  int BlockSubVersion() const override { return 2; }
};

// A parameter's kind lives in its attributes: the nullable attribute marks a value from an
// expression. Values from expressions are set typed while a report is prepared.
class TjqADOQuery final : public TjqFamilyQuery<TjqADODataset, TADOQuery, TjqADOParamsForm> {
  QUARNEL_OBJECT(TjqADOQuery, TjqADODataset)

 public:
  TjqADOQuery();

  // First adds the parameters the SQL names and the list lacks, then edits them.
  void ParamsEditor() override;

  // A snapshot of the parameters (name, type, kind as the bound flag, value).
  TParams& QueryParams() const override;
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

 protected:
  TjqLoadSteps ReadAdded(TStream& stream) override { return ReadEnableBCD(stream); }
  void WriteAdded(TStream& stream) override { WriteEnableBCD(stream); }
  int BlockSubVersion() const override { return 2; }

 private:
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

}  // namespace quarnel
