#pragma once
// The direct-access family of report data adapters: the report's own Oracle sessions and
// read-only queries over the direct-access component set. A query names its session and its
// master query by component path; its parameters are the set's bind variables with literal
// values. The session's password is never stored in a report: it lives in the secret store.
#include <QString>
#include <functional>

#include "oracle_direct/dataset.h"
#include "platform/rtl/component.h"
#include "platform/settings/secret_store.h"
#include "report_data/adapter_core.h"
#include "report_data/family_support.h"

namespace quarnel {

namespace oradirect {
class TOracleSession;
}

// Placing it on a form links the family (and so its registration) into the program.
class TjqVEKComponents final : public TComponent {
  QUARNEL_OBJECT(TjqVEKComponents, TComponent)

 public:
  explicit TjqVEKComponents(TComponent* owner = nullptr) : TComponent(owner) {}
};

// Registers TjqVEKQuery and TjqVEKDatabase, in this order, as dialog controls.
void jqRegisterVEKAdapters();
void jqUnRegisterVEKAdapters();

// The data set of direct-access query objects. Only data sets of this class are offered and
// accepted as masters, so a query never links to another family's data set.
class TOracleDataSet final : public oradirect::TOracleDataSet {
  QUARNEL_OBJECT(TOracleDataSet, oradirect::TOracleDataSet)

 public:
  using oradirect::TOracleDataSet::TOracleDataSet;
};

// Base of the query: the session is a TOracleSession component named by its path.
class TjqVEKDataset : public TjqDataSetAdapter {
  QUARNEL_OBJECT(TjqVEKDataset, TjqDataSetAdapter)

 public:
  oradirect::TOracleDataSet* OracleDataSet() const;

  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // The stored "Session" again (a session object loaded later is found now), then the base.
  void AfterLoad() override;
  // Only the attributes of the non-visual control: no session, SQL or variables.
  void WriteXMLElement(TStream& stream) override;
  void NotifyDesigner() override { jqMarkReportModified(); }

 protected:
  QString DatabaseProperty() const override { return QStringLiteral("Session"); }
  QString DatabaseText() const override;
  // Raises EInvalidCast for a component of another class; a path naming nothing clears it.
  void SetDatabaseText(const QString& value) override;
  QString DatabaseChoices() const override;
  bool FieldsByVersion() const override { return false; }

  // Set while the object's block and its after-load steps are applied.
  bool restoring_ = false;
};

class TjqVEKQuery final : public TjqVEKDataset {
  QUARNEL_OBJECT(TjqVEKQuery, TjqVEKDataset)

 public:
  TjqVEKQuery();

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  void AfterLoad() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // The set's own editors; an accepted change marks the report modified.
  void SQLEditor();
  void VariablesEditor();

  TOracleDataSet* Query() const { return query_; }

 private:
  QString MasterText() const;
  // Raises EInvalidCast for a component that is not a direct-access query's data set.
  void SetMasterText(const QString& value);
  void WriteVariables(TStream& stream);
  // Reads the variables block and returns the step that declares and fills them.
  std::function<void()> ReadVariablesStep(TStream& stream);

  TOracleDataSet* query_;
};

class TjqVEKDatabase final : public TjqNonVisualControl {
  QUARNEL_OBJECT(TjqVEKDatabase, TjqNonVisualControl)

 public:
  TjqVEKDatabase();
  ~TjqVEKDatabase() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  // No script methods at all.
  void DoMethod(const QString&, const Variant&, const Variant&, const Variant&, Variant&) override {
  }
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Set aside by a load, a connected session is offered to the loaded object of the same logon
  // (TjqConnectionHandOver).
  void SetAside(bool aside, bool reload) override;

  oradirect::TOracleSession* Session() const { return session_; }

  // Logs on or off. Logging on without a password takes the one kept in the secret store for
  // the alias and user, else asks through jqVEKLogonPrompt; without either the logon fails
  // with the component set's error.
  void SetConnected(bool value);

 private:
  // The user name; a password (and alias) written into it goes to KeepPassword (and the alias).
  void SetUsername(const QString& text);
  // Gives the session the password and files it in the secret store when one answers.
  void KeepPassword(const QString& password);

  oradirect::TOracleSession* session_;
  TjqConnectionHandOver<oradirect::TOracleSession> handOver_;
};

// Asks the user for the logon of a session that has no password; true when it logged on.
// By default the component set's logon dialog when the program has a user interface, else
// false. Tests replace it.
extern std::function<bool(oradirect::TOracleSession& session)> jqVEKLogonPrompt;

// Logs a report's session on: without a password the one kept in the secret store for the
// alias and user, else jqVEKLogonPrompt; what is still not connected then tries once more and
// fails with the component set's error, which names the server's reason.
void jqVEKLogOn(oradirect::TOracleSession& session);

// Where the password of a report's session is filed in the secret store.
TSecretAttributes jqVEKSessionSecret(const QString& database, const QString& user);

}  // namespace quarnel
