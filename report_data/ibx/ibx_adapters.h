#pragma once
// The InterBase-style family of report data adapters: the report's own Firebird databases,
// tables and queries over the InterBase-style components, with their link and parameter forms
// and their registration. Data sets name their database by component path; the database object
// owns a transaction that is its database's default transaction.
#include <QStringList>

#include "platform/rtl/component.h"
#include "report_data/adapter_core.h"
#include "report_data/editors/link_params_forms.h"
#include "report_data/family_adapters.h"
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

extern template class TjqFamilyTable<TjqIBXDataset, TIBTable, TjqIBXFieldsLinkForm>;
extern template class TjqFamilyQuery<TjqIBXDataset, TIBQuery, TjqIBXParamsForm>;

// Besides IndexName the table is ordered by IndexFieldNames; its block is laid out otherwise
// than the other families'.
class TjqIBXTable final : public TjqFamilyTable<TjqIBXDataset, TIBTable, TjqIBXFieldsLinkForm> {
  QUARNEL_OBJECT(TjqIBXTable, TjqIBXDataset)

 public:
  TjqIBXTable();

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 protected:
  QString TableNameText() const override;
  void SetTableNameText(const QString& value) override;
  QString TableChoices() const override;
  void DefineIndexProperties() override;
};

class TjqIBXQuery final : public TjqFamilyQuery<TjqIBXDataset, TIBQuery, TjqIBXParamsForm> {
  QUARNEL_OBJECT(TjqIBXQuery, TjqIBXDataset)

 public:
  TjqIBXQuery();

  TParams& QueryParams() const override;
  void ExecQuery() override;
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

}  // namespace quarnel
