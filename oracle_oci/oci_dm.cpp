#include "oracle_oci/oci_dm.h"

#include "oracle_oci/oci_query.h"
#include "oracle_oci/oci_util.h"
#include "platform/db/fields.h"
#include "platform/rtl/strings.h"
#include "platform/ui/screen.h"

namespace quarnel::oci {

namespace {

std::unique_ptr<TOCIDM>& InstanceSlot() {
  // The screen lists the module: it must outlive the slot.
  Screen();
  static std::unique_ptr<TOCIDM> instance;
  return instance;
}

// The text of an object list: the user's objects of the types and the synonyms pointing at them.
// Objects of the schema every user reaches by bare name (owner PUBLIC, where the server also
// keeps public synonyms) are listed bare too, each name once.
QStringList ObjectListText(const QString& types) {
  return {
      QStringLiteral("select /*+ALL_ROWS*/ Decode(owner, USER, '', 'PUBLIC', '', OWNER || '.') || "
                     "OBJECT_NAME as object_name "),
      QStringLiteral("from all_objects "),
      QStringLiteral("where object_type in (%1) &system").arg(types),
      QStringLiteral("union"),
      QStringLiteral("select /*+ALL_ROWS*/ Decode(owner, 'PUBLIC', '', USER, '', OWNER || '.') || "
                     "SYNONYM_NAME as object_name  "),
      QStringLiteral("from all_synonyms"),
      QStringLiteral("where (table_owner, table_name) in ("),
      QStringLiteral("\tselect owner, object_name"),
      QStringLiteral("\tfrom all_objects"),
      QStringLiteral("\twhere object_type in (%1)  &system").arg(types),
      QStringLiteral(")"),
      QStringLiteral("order by 1"),
  };
}

const QStringList kPackProcsText = {
    QStringLiteral("select /*+ALL_ROWS*/ distinct object_name"),
    QStringLiteral("from ("),
    QStringLiteral("    select /*+PUSH_SUBQ*/ object_name"),
    QStringLiteral("    from all_arguments"),
    QStringLiteral("    where owner = nvl(:O, user) and package_name = :P"),
    QStringLiteral("    union all"),
    QStringLiteral("    select /*+PUSH_SUBQ*/ object_name"),
    QStringLiteral("    from all_arguments"),
    QStringLiteral("    where (owner, package_name) in ("),
    QStringLiteral("        select table_owner, table_name"),
    QStringLiteral("        from all_synonyms"),
    QStringLiteral("        where (owner in ('PUBLIC', user) or owner = :O) and"),
    QStringLiteral("              synonym_name = :P"),
    QStringLiteral("    )"),
    QStringLiteral(")"),
};

}  // namespace

TOCIDM::TOCIDM(TComponent* owner) : TDataModule(owner) {
  SetName(QStringLiteral("OCIDM"));
  auto make = [this](const QString& name, const QStringList& lines) {
    auto* query = new TOCIQuery(this);
    query->SetName(name);
    TStringList text;
    for (const QString& line : lines) text.Add(line);
    query->SetSQL(text);
    return query;
  };
  qrSelObjs = make(QStringLiteral("qrSelObjs"), ObjectListText(QStringLiteral("'TABLE', 'VIEW'")));
  qrPacks = make(QStringLiteral("qrPacks"), ObjectListText(QStringLiteral("'PACKAGE'")));
  qrProcs =
      make(QStringLiteral("qrProcs"), ObjectListText(QStringLiteral("'FUNCTION', 'PROCEDURE'")));
  qrSeqs = make(QStringLiteral("qrSeqs"), ObjectListText(QStringLiteral("'SEQUENCE'")));
  qrPackProcs = make(QStringLiteral("qrPackProcs"), kPackProcsText);
  for (const char* name : {"O", "P"}) {
    TOciParam* param = qrPackProcs->ParamByName(QString::fromLatin1(name));
    param->SetODataType(otString);
    param->SetODataSize(255);
    param->SetOParamType(odIn);
    param->SetIsNull(true);
  }
}

TOCIDM::~TOCIDM() { Destroying(); }

TOCIDM& TOCIDM::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) slot = std::make_unique<TOCIDM>();
  return *slot;
}

void TOCIDM::FreeInstance() { InstanceSlot().reset(); }

void TOCIDM::FillList(TOCIQuery* query, TStrings& list) {
  if (query->Active()) {
    query->First();
  } else {
    query->Prepare();
    query->Open();
  }
  list.BeginUpdate();
  try {
    list.Clear();
    for (; !query->Eof(); query->Next()) list.Add(query->Fields()[0]->AsString());
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

void TOCIDM::FillObjects(TOCIQuery* query, const QString& databaseName, TStrings& list,
                         bool systemObjects) {
  // The database cannot change under an open query.
  if (query->DatabaseName() != databaseName) query->ReleaseCursor();
  query->SetDatabaseName(databaseName);
  query->MacroByName(QStringLiteral("system"))
      ->SetValue(Variant(systemObjects ? QString()
                                       : QStringLiteral(" and owner not in ('SYS', 'SYSTEM')")));
  FillList(query, list);
}

void TOCIDM::GetTableNames(const QString& databaseName, TStrings& list, bool systemObjects) {
  FillObjects(Instance().qrSelObjs, databaseName, list, systemObjects);
}

void TOCIDM::GetPackageNames(const QString& databaseName, TStrings& list, bool systemObjects) {
  FillObjects(Instance().qrPacks, databaseName, list, systemObjects);
}

void TOCIDM::GetProcedureNames(const QString& databaseName, TStrings& list, bool systemObjects) {
  FillObjects(Instance().qrProcs, databaseName, list, systemObjects);
}

void TOCIDM::GetSequenceNames(const QString& databaseName, TStrings& list, bool systemObjects) {
  FillObjects(Instance().qrSeqs, databaseName, list, systemObjects);
}

void TOCIDM::GetPackageProcNames(const QString& databaseName, const QString& packageName,
                                 TStrings& list) {
  TOCIQuery* query = Instance().qrPackProcs;
  if (query->DatabaseName() != databaseName) query->ReleaseCursor();
  query->SetDatabaseName(databaseName);
  QString owner;
  QString package = packageName;
  const qsizetype dot = packageName.indexOf(u'.');
  if (dot >= 0) {
    owner = NormalizeIdentifier(packageName.left(dot));
    package = packageName.mid(dot + 1);
  }
  package = NormalizeIdentifier(package);
  // The values are bound, never put into the text.
  auto setParam = [query](const char* name, const QString& value) {
    TOciParam* param = query->ParamByName(QString::fromLatin1(name));
    const QString current = param->IsNull() ? QString() : param->AsString();
    if (current == value && param->IsNull() == value.isEmpty()) return;
    query->Close();
    if (value.isEmpty())
      param->SetIsNull(true);
    else
      param->SetAsString(value);
  };
  setParam("O", owner);
  setParam("P", package);
  FillList(query, list);
}

}  // namespace quarnel::oci
