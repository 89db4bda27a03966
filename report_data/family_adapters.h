#pragma once
// The table and the query adapter as every family builds them over its data-set base: what they
// do alike lives here once (property and method plumbing, the master link, loading and saving
// their blocks, the link and parameter forms, the SQL editor, the successor XML), so that a
// family's classes keep only what differs: their database, what their blocks add and the access
// library's own calls.
//
// The members are defined in family_adapters_impl.h: each family instantiates its classes in its
// own source, where its access library's classes are complete, and declares them extern in its
// header.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/rtl/strings.h"
#include "report_data/adapter_core.h"
#include "report_data/family_support.h"

namespace quarnel {

class TDataSet;
class TDataSource;
class TStream;

// Steps of a loader that a family adds to the shared ones (jqApplySteps runs them in order).
using TjqLoadSteps = std::vector<std::function<void()>>;

// The tables of a connection sorted by name and joined by ';' (the inspector's choice list);
// none without a connection. Connecting may fail or be cancelled at the login: the caller shows
// that error.
template <class Connection>
QString jqTableChoicesOf(Connection* connection) {
  if (connection == nullptr) return QString();
  TStringList list;
  connection->GetTableNames(list, false);
  QStringList names = list.ToStringList();
  names.sort();
  return names.join(QLatin1Char(';'));
}

// A family's table: Dataset is its data-set base, TableClass its access library's table (owned
// by jqDialogForm, adopted by the family's constructor) and LinkForm its link form.
template <class Dataset, class TableClass, class LinkForm>
class TjqFamilyTable : public Dataset, public TjqTableLink {
 public:
  explicit TjqFamilyTable(TableClass* table);

  // IndexName, MasterSource and TableName besides the data set's.
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void AfterLoad() override;
  // The table's block: database, filter, index, master fields and source, table name and active
  // state, then what the family adds and the fields.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;

  TableClass* Table() const { return table_; }

  TjqDataSetAdapter& LinkAdapter() override { return *this; }
  TDataSource* MasterSource() const override;
  void SetMasterSource(TDataSource* source) override;
  QString MasterFields() const override;
  void SetMasterFields(const QString& value) override;
  QStringList IndexFieldNames() override;

 protected:
  int ShowLinkForm(TDataSet* master) override;

  // Family: the table's name as the access library keeps it, and the tables to choose from.
  virtual QString TableNameText() const = 0;
  virtual void SetTableNameText(const QString& value) = 0;
  virtual QString TableChoices() const = 0;
  // Family: index properties besides IndexName.
  virtual void DefineIndexProperties() {}
  // Family: what its block holds between the active state and the fields (read into steps
  // applied in order, written in the same order), and the minor version it writes.
  virtual TjqLoadSteps ReadAdded(TStream&) { return {}; }
  virtual void WriteAdded(TStream&) {}
  virtual int BlockSubVersion() const { return this->SubVersion; }

  // The names of the table's indexes; the list ends where the library failed.
  QString IndexChoices() const;

  TableClass* table_;
};

// A family's query: Dataset is its data-set base, QueryClass its access library's query (owned
// by jqDialogForm, adopted by the family's constructor) and ParamsForm its parameter form.
template <class Dataset, class QueryClass, class ParamsForm>
class TjqFamilyQuery : public Dataset, public TjqQueryParams {
 public:
  explicit TjqFamilyQuery(QueryClass* query);

  // The query's properties and methods (TjqQueryParams) besides the data set's.
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  void AfterLoad() override;
  // The query's block: database, filter, master source, SQL and active state, then what the
  // family adds, the fields and the parameters.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // The view's attributes and the SQL.
  void WriteXMLElement(TStream& stream) override;
  void WritePropdata(TStream& props) override;

  // The lines editor over the SQL: on OK (and the modify right) the edited lines become the
  // query's SQL.
  void SQLEditor() override;

  QueryClass* Query() const { return query_; }

  TjqDataSetAdapter& ParamsAdapter() override { return *this; }
  TStrings& QuerySQL() const override;
  TDataSource* MasterSource() const override;
  void SetMasterSource(TDataSource* source) override;

 protected:
  int ShowParamsForm() override;

  // Family: what its block holds between the active state and the fields (read into steps
  // applied in order, written in the same order), and the minor version it writes.
  virtual TjqLoadSteps ReadAdded(TStream&) { return {}; }
  virtual void WriteAdded(TStream&) {}
  virtual int BlockSubVersion() const { return this->SubVersion; }

  QueryClass* query_;
};

}  // namespace quarnel
