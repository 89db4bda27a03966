#pragma once
// What every family of report data adapters shares: the data-set adapter (data source, report
// data set, the common properties, the fields block, lookup fix-ups, the fields editor), the
// query adapter's parameter protocol (kinds, expressions, the parameters block, evaluation
// before opening, the parameters editor) and the master link of tables. A family derives from
// these and supplies only its data set, its database and its parameter access.
//
// The adapter's owned components belong to jqDialogForm; component paths are resolved relative
// to it.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/model/dataset.h"
#include "engine/model/dialog_control.h"
#include "platform/db/db_types.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

class TCustomConnection;
class TDataSet;
class TDataSource;
class TField;
class TParams;
class TStream;
class TStrings;
class TjqDBDataSet;
class TjqVariables;

class TForm;

// Every editor form of the adapters is shown modally through this hook (ShowModal); tests put
// a driver around it.
extern std::function<int(TForm& form)> jqShowAdapterForm;

// The owned component's owner when the adapter has none yet.
TComponent* jqAdapterOwner();
// Sorted component paths of every component of the class in all forms, skipping `skip`, joined
// by ';' (a choice list of the inspector).
QString jqComponentChoices(const TClassInfo& componentClass, TComponent* skip = nullptr);
// The data set named by a component path relative to jqDialogForm; nullptr when the path is
// empty, names nothing or names something else. A failing lookup counts as nothing.
TDataSet* jqResolveDataSet(const QString& path);
// A component's path as adapters show it: its name, prefixed by its owner's name and "." when
// that owner is not `relativeTo`.
QString jqComponentPathOf(const TComponent* component, const TComponent* relativeTo);
// Runs each step; every step runs even after one failed, and the first failure is raised at
// the end. Loaders apply what they read through it.
void jqApplySteps(const std::vector<std::function<void()>>& steps);
// The one notice of a logon that ended: the server's reason where it failed (failure), else
// (no failure, or a login prompt cancelled) that it was cancelled.
QString jqLogonNotice(const std::exception* failure);
// Runs a logon that a report's data needs. Within a build, a logon that fails or is cancelled
// ends the build, which tells its notice once, and raises EAbort for the callers to pass over;
// once ended, the next logon of the build raises it at once, asking nobody. Outside a build a
// failure passes on as it came.
void jqRunLogon(const std::function<void()>& logon);
// Connects a data set's connection before the data set opens (which would connect it
// unguarded), its logon run as jqRunLogon says. A logon dialog cancelled while the connection
// loads leaves it closed without a word: that is told as the cancel it was.
void jqConnectForData(TCustomConnection* connection);
// Before the designer's field lists (jqListingFields) describe a closed data set: where the
// logon of its connection would ask the user, nobody is asked and the fields stay unknown
// (EAbort, which the lists pass over).
template <class Connection>
void jqDescribeUnasked(const Connection* connection) {
  if (jqListingFields && connection != nullptr && !connection->Connected() &&
      connection->AsksLogin())
    throw EAbort(QString());
}
// Logs on through connect a database object saved connected, while its report loads; false when
// it failed or was cancelled. The notice is told at once and the report loads with the database
// disconnected; jqLoadLogonEnded is set, so that a preview of the report ends there. The form
// reader would otherwise pass over the failure as it does over a damaged record, leaving the
// user a second logon dialog with no reason.
bool jqConnectWhileLoading(const std::function<void()>& connect);

// A blank, the name, '=' and the XML-escaped value in double quotes (successor-XML attributes).
void jqWriteXMLAttribute(TStream& stream, const QString& name, const QString& value);

// Connection parameter lines without the password lines (a name PASSWORD in any case).
// Returns true when a line was dropped.
bool jqDropPasswordLines(TStrings& lines);
// Adds objectName to the notice that starts with head, or starts that notice: one notice names
// every object it concerns.
void jqNoteObject(QStringList& notices, const QString& head, const QString& objectName);

class TjqDataSetAdapter : public TjqNonVisualControl {
  QUARNEL_OBJECT(TjqDataSetAdapter, TjqNonVisualControl)

 public:
  TjqDataSetAdapter();
  // Frees the report data set, the data source, then the owned data set.
  ~TjqDataSetAdapter() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  // Lookup data sets from the fix-up list, then the stored active state; no error leaves it.
  void AfterLoad() override;
  void WriteXMLElement(TStream& stream) override;
  void ShowEditor() override;

  TDataSet* DataSet() const { return dataSet_; }
  TDataSource* DataSource() const { return dataSource_; }
  TjqDBDataSet* ReportDataSet() const { return reportDataSet_; }

  // The fields block. Writing never closes the data set: it stores the persistent fields, none
  // when the fields are the open data set's defaults.
  void ReadFields(TStream& stream);
  // Reads the block and returns the step that applies it (loaders read everything first).
  std::function<void()> ReadFieldsStep(TStream& stream);
  void WriteFields(TStream& stream);
  // The editor of Fields (also the double click in the designer).
  void FieldsEditor();

  // Turns the stored active state (fix-up entry "Active") into Active, swallowing failures.
  void RestoreActive();
  // The data set's path as it is stored and shown (relative to the owned data set's owner).
  QString DataSetPath(const TDataSet* dataSet) const;

 protected:
  // Called once by the family's constructor with its data set (owned by jqDialogForm).
  void AdoptDataSet(TDataSet* dataSet);

  // Family: the database naming of the data set (a name for BDE, a component path else), under
  // the property that shows it.
  virtual QString DatabaseProperty() const { return QStringLiteral("DatabaseName"); }
  virtual QString DatabaseText() const = 0;
  virtual void SetDatabaseText(const QString& value) = 0;
  virtual QString DatabaseChoices() const = 0;
  // Family: the database's attribute in the successor XML.
  virtual void WriteDatabaseAttribute(TStream& stream);
  // Family: the database as a loader applies the stored text.
  virtual void LoadDatabase(const QString& text) { SetPropValue(DatabaseProperty(), text); }
  // Family: whether the fields block is read by the object's version (the BDE family) or always
  // in the current layout.
  virtual bool FieldsByVersion() const { return true; }

 public:
  // Editing needs the modify right: false (and nothing changes) for a restricted object.
  bool MayModify() const;
  // Family: what follows the fields and link editors (BeforeObjectsChange or SetModified).
  virtual void NotifyDesigner();

 private:
  TDataSet* dataSet_ = nullptr;
  TDataSource* dataSource_ = nullptr;
  TjqDBDataSet* reportDataSet_ = nullptr;
};

// The master link of tables (MasterSource as a data-set path, MasterFields), mixed into a
// family's table adapter next to its data-set base.
class TjqTableLink {
 public:
  virtual ~TjqTableLink() = default;

  // The data source of the data set named by path (none for a path that names nothing).
  void SetMasterPath(const QString& path);
  QString MasterPath();
  // AfterLoad's step: the stored "MasterSource" again; a link that cannot be made stays empty.
  void ApplyStoredMaster();
  // The editor of MasterFields: the family's link form over the master (nothing without one).
  void MasterFieldsEditor();
  // The inspector's MasterFields (with its editor) and MasterSource (every other data set).
  void DefineLinkProperties();
  // The successor XML's IndexName and TableName, then Master and MasterFields when linked.
  void WriteTableAttributes(TStream& stream, const QString& indexName, const QString& tableName);

  // Family: the adapter, and the link of its owned table.
  virtual TjqDataSetAdapter& LinkAdapter() = 0;
  virtual TDataSource* MasterSource() const = 0;
  virtual void SetMasterSource(TDataSource* source) = 0;
  virtual QString MasterFields() const = 0;
  virtual void SetMasterFields(const QString& value) = 0;
  // Field names of the current index, in index order (opening the table for it).
  virtual QStringList IndexFieldNames() = 0;

 protected:
  // Family: its link form (TjqBDEFieldsLinkForm and the like), shown modally.
  virtual int ShowLinkForm(TDataSet* master) = 0;
};

// The field names of a table's current index in index order, opening the table for them.
template <class Table>
QStringList jqIndexFieldNamesOf(Table& table) {
  const bool wasOpen = table.Active();
  table.Open();
  QStringList names;
  for (int i = 0; i < table.IndexFieldCount(); ++i) names << table.IndexFields(i)->FieldName();
  if (!wasOpen) table.Close();
  return names;
}

// Query parameters: those of the value kind take the value of a report expression just before
// the query opens; the others come from the master data set. Mixed into a family's query
// adapter next to its data-set base.
// A value in the form of a parameter type: a float keeps all its digits, a date-time its
// milliseconds, a time its fraction; a value that the type cannot take raises the conversion
// error.
Variant jqValueOfParamType(const Variant& value, TFieldType type);
// Whether a parameter of the type takes a text as it is (an empty text included).
bool IsTextParamType(TFieldType type);
// Whether a parameter of the type holds a number with a fraction (float, currency, decimal).
bool IsFractionParamType(TFieldType type);

class TjqQueryParams {
 public:
  TjqQueryParams();
  virtual ~TjqQueryParams();

  void SetMasterPath(const QString& path);
  QString MasterPath();
  // AfterLoad's step: the stored "DataSource" again; a link that cannot be made stays empty.
  void ApplyStoredMaster();

  int ParamKind(int index) const;
  void SetParamKind(int index, int kind);
  QString ParamText(int index) const;
  void SetParamText(int index, const QString& text);
  void ReadParams(TStream& stream);
  std::function<void()> ReadParamsStep(TStream& stream);
  void WriteParams(TStream& stream);
  // The Params collection of the successor XML's Propdata block.
  void WriteParamsPropdata(TStream& props);
  // Gives every value-kind parameter its value: the expression's while a report is prepared,
  // a fixed design value otherwise.
  void BeforeOpenQuery();
  // The editor of Params (only for a query with parameters); Cancel restores everything.
  virtual void ParamsEditor();

  // What every family's query declares and answers besides its data set's: DataSource (a
  // data-set path), Params, SQL and SQL.Count; the SQL list methods and EXECSQL. The Set and
  // Get calls take upper-cased names; Get answers Null for a name it does not know.
  void DefineQueryProperties();
  void SetQueryProperty(const QString& name, const Variant& value);
  Variant GetQueryProperty(const QString& name);
  void DoQueryMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                     const Variant& arg3, Variant& answer);
  // Family: the query's SQL lines, its editor and running it without rows.
  virtual TStrings& QuerySQL() const = 0;
  // New SQL lines (a loader's, a script's, an editor's); a family whose query takes them
  // otherwise than into its lines overrides it.
  virtual void SetSQLLines(const TStrings& lines);
  void SetSQLText(const QString& text);
  virtual void SQLEditor() = 0;
  virtual void ExecQuery() = 0;

  // Parameter name to expression text; one entry per value-kind parameter.
  std::unique_ptr<TjqVariables> ParamExpressions;

  // Family: the adapter and its query's parameters. The access below works on them; a family
  // whose parameters are no TParams overrides it.
  virtual TjqDataSetAdapter& ParamsAdapter() = 0;
  virtual TParams& QueryParams() const = 0;
  virtual int ParamCount() const;
  virtual QString ParamName(int index) const;
  virtual TFieldType ParamType(int index) const;
  virtual void SetParamType(int index, TFieldType type);
  // The kind as the family keeps it (the parameter's bound flag).
  virtual bool ParamIsValueKind(int index) const;
  virtual void SetParamValueKind(int index, bool on);
  // Null clears the value; a text is converted by the parameter's type, any other value keeps
  // its own value in the parameter's type (jqValueOfParamType).
  virtual void SetParamValue(int index, const Variant& value);
  // What an expression's result becomes before SetParamValue: the result itself (Null stays
  // Null).
  virtual Variant RunValue(const Variant& result) const;
  // Whether making a parameter value-kind clears its value.
  virtual bool KindChangeClearsValue() const { return true; }
  // The value while designing.
  virtual QString DesignValue(TFieldType type) const;
  // The copy the parameters editor restores on Cancel.
  virtual std::unique_ptr<TParams> CopyParams() const;
  virtual void RestoreParams(const TParams& copy);
  virtual TDataSource* MasterSource() const = 0;
  virtual void SetMasterSource(TDataSource* source) = 0;

  // The 11 parameter types of the block and the editor; the texts follow from 55270 in order.
  static const TFieldType ParamTypes[11];
  static constexpr int ParamTypeTextBase = 55270;
  // 11 for a type not in the list.
  static int ParamTypeIndex(TFieldType type);
  // The type index a parameters block holds, and the type it stands for.
  static int StreamedTypeIndex(TFieldType type, bool exactTypes);
  static TFieldType StreamedParamType(int index, bool exactTypes);

 protected:
  // Family: its parameter form, shown modally.
  virtual int ShowParamsForm() = 0;
};

// The data source that links `adapter` to the data set named by path (none for a path that
// names nothing or names the adapter's own data set).
TDataSource* jqMasterSourceFor(TjqDataSetAdapter& adapter, const QString& path);

}  // namespace quarnel
