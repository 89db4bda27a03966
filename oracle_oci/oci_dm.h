#pragma once
// TOCIDM: the dictionary queries behind the object lists of a database: tables and views,
// packages, procedures and functions, sequences, and the procedures of one package. One module
// serves the process; it is made on first use and its queries stay prepared between calls.
#include <QString>

#include "platform/ui/data_module.h"

namespace quarnel {
class TStrings;
}

namespace quarnel::oci {

class TOCIQuery;

class TOCIDM final : public TDataModule {
  QUARNEL_OBJECT(TOCIDM, TDataModule)

 public:
  explicit TOCIDM(TComponent* owner = nullptr);
  ~TOCIDM() override;

  // The module's queries (components of the module). The four object queries take the macro
  // "system"; the package query takes the owner :O and the package :P.
  TOCIQuery* qrSelObjs = nullptr;
  TOCIQuery* qrPacks = nullptr;
  TOCIQuery* qrProcs = nullptr;
  TOCIQuery* qrSeqs = nullptr;
  TOCIQuery* qrPackProcs = nullptr;

  // The names the database's user sees: his own objects bare, others as OWNER.NAME, public
  // synonyms bare. Without systemObjects the objects of SYS and SYSTEM are left out.
  static void GetTableNames(const QString& databaseName, TStrings& list, bool systemObjects);
  static void GetPackageNames(const QString& databaseName, TStrings& list, bool systemObjects);
  static void GetProcedureNames(const QString& databaseName, TStrings& list, bool systemObjects);
  static void GetSequenceNames(const QString& databaseName, TStrings& list, bool systemObjects);
  // The procedures and functions of a package, named "package" or "owner.package".
  static void GetPackageProcNames(const QString& databaseName, const QString& packageName,
                                  TStrings& list);

  // The process's module, made when missing.
  static TOCIDM& Instance();
  // Frees the process's module (its queries let go of their databases).
  static void FreeInstance();

 private:
  static void FillObjects(TOCIQuery* query, const QString& databaseName, TStrings& list,
                          bool systemObjects);
  static void FillList(TOCIQuery* query, TStrings& list);
};

}  // namespace quarnel::oci
