#pragma once
// The InterBase-style family of report data adapters: the report's own Firebird databases,
// tables and queries over the InterBase-style components, with their link and parameter forms
// and their registration. Data sets name their database by component path; the database object
// owns a transaction that is its database's default transaction.
#include <QStringList>

#include "platform/rtl/component.h"
#include "report_data/adapter_core.h"
#include "report_data/editors/link_params_forms.h"
#include "report_data/family_support.h"

namespace quarnel {

class TIBCustomDataSet;
class TIBDatabase;
class TIBQuery;
class TIBTable;
class TIBTransaction;

// Placing it on a form links the family (and so its registration) into the program.
class TjqIBXComponents final : public TComponent {
  QUARNEL_OBJECT(TjqIBXComponents, TComponent)

 public:
  explicit TjqIBXComponents(TComponent* owner = nullptr) : TComponent(owner) {}
};

// Registers TjqIBXTable, TjqIBXQuery and TjqIBXDatabase, in this order, as dialog controls.
void jqRegisterIBXAdapters();
void jqUnRegisterIBXAdapters();

// Base of the table and the query: the database is a TIBDatabase component named by its path.
class TjqIBXDataset : public TjqComponentDataset {
  QUARNEL_OBJECT(TjqIBXDataset, TjqComponentDataset)

 public:
  TIBCustomDataSet* IBDataSet() const;

  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;

 protected:
  TComponent* Connection() const override;
  void SetConnection(TComponent* connection) override;
  const TClassInfo& ConnectionClass() const override;
};

class TjqIBXTable final : public TjqIBXDataset, public TjqTableLink {
  QUARNEL_OBJECT(TjqIBXTable, TjqIBXDataset)

 public:
  TjqIBXTable();

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void AfterLoad() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;

  TIBTable* Table() const { return table_; }

  TjqDataSetAdapter& LinkAdapter() override { return *this; }
  TDataSource* MasterSource() const override;
  void SetMasterSource(TDataSource* source) override;
  QString MasterFields() const override;
  void SetMasterFields(const QString& value) override;
  QStringList IndexFieldNames() override;

 protected:
  int ShowLinkForm(TDataSet* master) override;

 private:
  TIBTable* table_;
};

class TjqIBXQuery final : public TjqIBXDataset, public TjqQueryParams {
  QUARNEL_OBJECT(TjqIBXQuery, TjqIBXDataset)

 public:
  TjqIBXQuery();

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

  TIBQuery* Query() const { return query_; }

  TjqDataSetAdapter& ParamsAdapter() override { return *this; }
  TParams& QueryParams() const override;
  TStrings& QuerySQL() const override;
  void ExecQuery() override;
  TDataSource* MasterSource() const override;
  void SetMasterSource(TDataSource* source) override;

 protected:
  int ShowParamsForm() override;

 private:
  TIBQuery* query_;
};

class TjqIBXDatabase final : public TjqNonVisualControl {
  QUARNEL_OBJECT(TjqIBXDatabase, TjqNonVisualControl)

 public:
  TjqIBXDatabase();
  ~TjqIBXDatabase() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  // The database-file dialog.
  void ShowEditor() override;

  // The editor of Params: an accepted change reconnects with the new lines.
  void ParamsEditor();

  TIBDatabase* Database() const { return database_; }
  TIBTransaction* Transaction() const { return transaction_; }

 private:
  // The parameter lines that may be stored: without passwords (noted once per save).
  QString StoredParams() const;
  void SetConnected(bool value);

  TIBDatabase* database_;
  TIBTransaction* transaction_;
};

class TjqIBXFieldsLinkForm final : public TjqFieldsLinkForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqIBXFieldsLinkForm, TjqFieldsLinkForm)

 public:
  using TjqFieldsLinkForm::TjqFieldsLinkForm;
};

class TjqIBXParamsForm final : public TjqParamsForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqIBXParamsForm, TjqParamsForm)

 public:
  using TjqParamsForm::TjqParamsForm;
};

}  // namespace quarnel
