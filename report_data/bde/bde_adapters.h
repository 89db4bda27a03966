#pragma once
// The BDE family of report data adapters: the report's own databases, tables and queries over
// the BDE-style access library, with their link and parameter forms and their registration.
#include <QStringList>

#include "platform/rtl/component.h"
#include "report_data/adapter_core.h"
#include "report_data/editors/link_params_forms.h"
#include "report_data/family_adapters.h"
#include "report_data/family_support.h"

namespace quarnel {

class TDBDataSet;
class TDatabase;
class TQuery;
class TTable;

// Placing it on a form links the family (and so its registration) into the program.
class TjqBDEComponents final : public TComponent {
  QUARNEL_OBJECT(TjqBDEComponents, TComponent)

 public:
  explicit TjqBDEComponents(TComponent* owner = nullptr) : TComponent(owner) {}
};

// Registers TjqBDETable, TjqBDEQuery and TjqBDEDatabase, in this order, as dialog controls.
void jqRegisterBDEAdapters();
void jqUnRegisterBDEAdapters();

// Base of the table and the query: databases are named by their database name.
class TjqBDEDataset : public TjqDataSetAdapter {
  QUARNEL_OBJECT(TjqBDEDataset, TjqDataSetAdapter)

 public:
  TDBDataSet* BDEDataSet() const;

 protected:
  QString DatabaseText() const override;
  void SetDatabaseText(const QString& value) override;
  QString DatabaseChoices() const override;
};

class TjqBDEFieldsLinkForm final : public TjqFieldsLinkForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqBDEFieldsLinkForm, TjqFieldsLinkForm)

 public:
  using TjqFieldsLinkForm::TjqFieldsLinkForm;
};

class TjqBDEParamsForm final : public TjqParamsForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqBDEParamsForm, TjqParamsForm)

 public:
  using TjqParamsForm::TjqParamsForm;
};

extern template class TjqFamilyTable<TjqBDEDataset, TTable, TjqBDEFieldsLinkForm>;
extern template class TjqFamilyQuery<TjqBDEDataset, TQuery, TjqBDEParamsForm>;

class TjqBDETable final : public TjqFamilyTable<TjqBDEDataset, TTable, TjqBDEFieldsLinkForm> {
  QUARNEL_OBJECT(TjqBDETable, TjqBDEDataset)

 public:
  TjqBDETable();

 protected:
  QString TableNameText() const override;
  void SetTableNameText(const QString& value) override;
  // The tables of the database the table names, sorted; none when the library fails.
  QString TableChoices() const override;
  int BlockSubVersion() const override { return 1; }
};

class TjqBDEQuery final : public TjqFamilyQuery<TjqBDEDataset, TQuery, TjqBDEParamsForm> {
  QUARNEL_OBJECT(TjqBDEQuery, TjqBDEDataset)

 public:
  TjqBDEQuery();

  // The family's SQL editor, which knows the query's database: on OK (and the modify right)
  // the edited lines become the query's SQL.
  void SQLEditor() override;

  TParams& QueryParams() const override;
  void ExecQuery() override;

 protected:
  int BlockSubVersion() const override { return 1; }
};

class TjqBDEDatabase final : public TjqNonVisualControl {
  QUARNEL_OBJECT(TjqBDEDatabase, TjqNonVisualControl)

 public:
  TjqBDEDatabase();
  ~TjqBDEDatabase() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  // Gives up its database name, which one database object holds at a time (disconnecting
  // first), and takes both back.
  void SetAside(bool aside, bool reload) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;

  // The editor of Params: the lines editor over the parameters (the alias's when there are
  // none); an accepted change reconnects with the new lines.
  void ParamsEditor();

  TDatabase* Database() const { return database_; }

 private:
  // The parameter lines that may be stored: without passwords (noted once per save).
  QString StoredParams() const;

  TDatabase* database_;
  TjqAsideDatabase<TDatabase> aside_;
};

}  // namespace quarnel
