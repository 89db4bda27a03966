#pragma once
// The call-interface family of report data adapters: the report's own Oracle databases and
// queries over the call-interface components, with the parameter and options dialogs and the
// family's registration. A query names its database by the name the components register it
// under, so databases of the application's connection list serve as well as report objects.
#include <QString>

#include "platform/db/params.h"
#include "platform/rtl/component.h"
#include "report_data/adapter_core.h"
#include "report_data/editors/link_params_forms.h"
#include "report_data/family_adapters.h"
#include "report_data/family_support.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quarnel {

namespace oci {
class TOCIDataSet;
class TOCIDatabase;
class TOCIQuery;
}  // namespace oci
using oci::TOCIDatabase;
using oci::TOCIDataSet;
using oci::TOCIQuery;

// Placing it on a form links the family (and so its registration) into the program.
class TjqOCIComponents final : public TComponent {
  QUARNEL_OBJECT(TjqOCIComponents, TComponent)

 public:
  explicit TjqOCIComponents(TComponent* owner = nullptr) : TComponent(owner) {}
};

// Registers TjqOCIQuery and TjqOCIDatabase as dialog controls.
void jqRegisterOCIAdapters();
void jqUnRegisterOCIAdapters();

// Base of the query: the database is named by its registered name.
class TjqOCIDataset : public TjqDataSetAdapter {
  QUARNEL_OBJECT(TjqOCIDataset, TjqDataSetAdapter)

 public:
  TOCIDataSet* OCIDataSet() const;

  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  // The base's IsEmpty is not a property of this family.
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // The stored "DataBase" again inside the base's guard, then the base's steps.
  void AfterLoad() override;
  // Only the view's and the control's attributes.
  void WriteXMLElement(TStream& stream) override;
  void NotifyDesigner() override { jqMarkReportModified(); }
  // The stored name is kept for AfterLoad and taken as it is.
  void LoadDatabase(const QString& text) override;

 protected:
  QString DatabaseProperty() const override { return QStringLiteral("Database"); }
  QString DatabaseText() const override;
  // Closes the data set first.
  void SetDatabaseText(const QString& value) override;
  QString DatabaseChoices() const override;
  bool FieldsByVersion() const override { return false; }
};

class TjqOCIParamsForm final : public TjqParamsForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqOCIParamsForm, TjqParamsForm)

 public:
  using TjqParamsForm::TjqParamsForm;
};

extern template class TjqFamilyQuery<TjqOCIDataset, TOCIQuery, TjqOCIParamsForm>;

// A parameter is of the value kind exactly when its Bound flag is set.
class TjqOCIQuery final : public TjqFamilyQuery<TjqOCIDataset, TOCIQuery, TjqOCIParamsForm> {
  QUARNEL_OBJECT(TjqOCIQuery, TjqOCIDataset)

 public:
  TjqOCIQuery();

  // ReadOnly, Unidirectional and the Options editor besides the shared query's.
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // Only the view's and the control's attributes, as the data-set base writes them.
  void WriteXMLElement(TStream& stream) override { TjqOCIDataset::WriteXMLElement(stream); }
  void WritePropdata(TStream& props) override { TjqOCIDataset::WritePropdata(props); }

  // The data-format and fetch settings.
  void OptionsEditor();

  // The query parses its parameters from lines it is given as a whole.
  void SetSQLLines(const TStrings& lines) override;
  TParams& QueryParams() const override;
  void ExecQuery() override;
  int ParamCount() const override;
  QString ParamName(int index) const override;
  TFieldType ParamType(int index) const override;
  void SetParamType(int index, TFieldType type) override;
  bool ParamIsValueKind(int index) const override;
  void SetParamValueKind(int index, bool on) override;
  void SetParamValue(int index, const Variant& value) override;
  // While designing every value-kind parameter gets the empty text, whatever its type.
  QString DesignValue(TFieldType) const override { return QString(); }
  std::unique_ptr<TParams> CopyParams() const override;
  void RestoreParams(const TParams& copy) override;

 protected:
  // The read-only and one-way switches, the data formats and the fetch settings.
  TjqLoadSteps ReadAdded(TStream& stream) override;
  void WriteAdded(TStream& stream) override;
  int BlockSubVersion() const override { return 1; }

 private:
  mutable TParams snapshot_;
};

// Connects by server alias, user name and password; it has no script methods. The password is
// never written into a report file: one read from an older file is moved into the secret store.
class TjqOCIDatabase final : public TjqNonVisualControl {
  QUARNEL_OBJECT(TjqOCIDatabase, TjqNonVisualControl)

 public:
  TjqOCIDatabase();
  ~TjqOCIDatabase() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString&, const Variant&, const Variant&, const Variant&, Variant&) override {
  }
  void DefineProperties() override;
  // Gives up its database name, which one database object holds at a time (disconnecting
  // first), and takes both back; a connected database is first offered to the loaded object of
  // the same logon (TjqConnectionHandOver).
  void SetAside(bool aside, bool reload) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  TOCIDatabase* Database() const { return database_; }
  // Connects (an empty password is looked up in the secret store first) or disconnects.
  void SetConnected(bool value);

 private:
  TOCIDatabase* database_;
  TjqAsideDatabase<TOCIDatabase> aside_;
  TjqConnectionHandOver<TOCIDatabase> handOver_;
};

// The query's data-format and fetch settings. OK checks every field before anything is
// assigned: a bad one keeps the dialog open with the message.
class TjqOCIQueryOptions final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqOCIQueryOptions, TForm)

 public:
  explicit TjqOCIQueryOptions(TOCIDataSet* dataSet);

  // Fills the controls from the data set's current settings.
  void Prepare();
  // Checks every field; the message of the first bad one, or empty.
  QString Check() const;
  // Assigns every field (after Check passed).
  void Apply();

  QLineEdit* edAssignDateFormat = nullptr;
  QLineEdit* edAssignDateTimeFormat = nullptr;
  QLineEdit* edDateFormat = nullptr;
  QLineEdit* edDateTimeFormat = nullptr;
  QLineEdit* edFixedMacroChar = nullptr;
  QLineEdit* edSQLMacroChar = nullptr;
  QCheckBox* chEnableBCD = nullptr;
  QCheckBox* chEnableFixedString = nullptr;
  QCheckBox* chEnableInteger = nullptr;
  QCheckBox* chEnableLongString = nullptr;
  QCheckBox* chEnableNumber = nullptr;
  QCheckBox* chEnableRequired = nullptr;
  QCheckBox* chStrsEmpty2Null = nullptr;
  QCheckBox* chStrsTrim = nullptr;
  QCheckBox* chFetchAll = nullptr;
  QCheckBox* chPieceBuffOwn = nullptr;
  QLineEdit* edFetchExact = nullptr;
  QLineEdit* edInrecDataSize = nullptr;
  QLineEdit* edPieceBuffSize = nullptr;
  QLineEdit* edRowsetSize = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

 private:
  TOCIDataSet* dataSet_;
};

}  // namespace quarnel
