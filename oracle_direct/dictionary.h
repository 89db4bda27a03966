#pragma once
// Dictionary look-ups shared by the data set's editing, key and index operations.
#include <QString>

#include "platform/rtl/persistent.h"
#include "platform/rtl/strings.h"

namespace quarnel::oradirect {

class TOracleQuery;
class TOracleDataSet;

// The dictionary settings of a data set. Of their effects this build carries the translation of
// constraint errors through the session's message table (UseMessageTable).
class TOracleDictionary final : public TPersistent {
  QUARNEL_OBJECT(TOracleDictionary, TPersistent)

 public:
  explicit TOracleDictionary(TOracleDataSet* dataSet) : DataSet_(dataSet) {}
  TOracleDataSet* DataSet() const { return DataSet_; }
  void Assign(const TPersistent* source) override;

  bool EnforceConstraints = false;
  TStringList DisabledConstraints;
  bool UseMessageTable = false;
  bool DefaultValues = false;
  bool DynamicDefaults = false;
  bool FieldKinds = false;
  bool DisplayFormats = false;
  bool RangeValues = false;
  bool RequiredFields = true;

 private:
  TOracleDataSet* DataSet_;
};

// Whether name is a table name, optionally with its owner ("owner.table"), of identifier
// characters only: nothing that could change a statement it is pasted into.
bool IsPlainTableName(const QString& name);
// The constraint named in a server error text of codes 1, 2290, 2291 and 2292: the part after
// the "." of the first parenthesised part holding one; empty when there is none.
QString ConstraintNameOf(const QString& text);

// Splits name ("table", "owner.table" or a synonym) into the owner and the table it stands for,
// running its look-ups on query. False when the name cannot be resolved.
bool ResolveTableName(TOracleQuery* query, const QString& name, QString& owner, QString& table);

}  // namespace quarnel::oradirect
