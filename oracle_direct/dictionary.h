#pragma once
// The data dictionary behind a data set: its settings, the sequence field, and the table,
// column and constraint information each session keeps per updating table.
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/rtl/collection.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"

namespace quarnel::oradirect {

class TOracleQuery;
class TOracleDataSet;
class TOracleSession;
class TOracleTableInfo;

// The dictionary settings of a data set.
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

  // Writing DisplayFormats reopens an active data set; writing RequiredFields tells the controls.
  void SetDisplayFormats(bool value);
  void SetRequiredFields(bool value);
  void SetDisabledConstraints(const TStrings& value);

 private:
  TOracleDataSet* DataSet_;
};

enum TSequenceApplyMoment { amOnNewRecord, amOnPost, amOnServer };

// The field a data set fills from a sequence, and when.
class TSequenceField final : public TPersistent {
  QUARNEL_OBJECT(TSequenceField, TPersistent)

 public:
  explicit TSequenceField(TOracleDataSet* dataSet) : DataSet_(dataSet) {}
  void Assign(const TPersistent* source) override;

  QString Field;
  QString Sequence;
  TSequenceApplyMoment ApplyMoment = amOnPost;

  bool Active() const { return !Field.isEmpty() && !Sequence.isEmpty(); }
  // Fills the field with the sequence's next value when it is null.
  void Apply();
  bool IsSequenceField(const QString& name) const;
  bool IsServerSide(const QString& name) const;

 private:
  TOracleDataSet* DataSet_;
};

class TOracleColumnInfo final : public TCollectionItem {
  QUARNEL_OBJECT(TOracleColumnInfo, TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;
  QString Name;
  int TypeCode = 0;
  int Precision = 0;
  int Scale = 0;
  QString DefaultText;
  Variant DefaultValue = Variant::Null();
};

enum TConstraintKind { ckUnknown, ckPrimaryKey, ckUnique, ckForeignKey, ckCheck };

class TOracleConstraintInfo final : public TCollectionItem {
  QUARNEL_OBJECT(TOracleConstraintInfo, TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;
  TOracleTableInfo* TableInfo = nullptr;
  QStringList Columns;
  QString Name;
  TConstraintKind Kind = ckUnknown;
  QString RefOwner;
  QString RefTable;
  QStringList RefColumns;
  QString Condition;
  bool Found = false;
  bool Loaded = false;

  void Load(TOracleDataSet* dataSet);
  // The one editable data field among the columns; "*" for several, empty for none.
  QString EditableColumn(TOracleDataSet* dataSet) const;
  // Raises the translated violation as a database error.
  void Check(TOracleDataSet* dataSet);
};

// What the dictionary says about one updating table; kept in the session's cache.
class TOracleTableInfo final : public TCollectionItem {
  QUARNEL_OBJECT(TOracleTableInfo, TCollectionItem)

 public:
  TOracleTableInfo(TCollection* collection, TOracleSession* session);
  ~TOracleTableInfo() override;

  QString TableText;
  QString Owner;
  QString TableName;
  TCollection Constraints;
  TCollection Columns;
  bool DefaultsLoaded = false;
  bool DefaultsEvaluated = false;
  bool NoDefaults = true;
  TOracleQuery* Query() const { return Query_.get(); }

  void LoadConstraints();
  void LoadColumns();
  void LoadDefaults();
  void ApplyDefaults(TOracleDataSet* dataSet);
  TOracleColumnInfo* ColumnByName(const QString& name) const;
  TOracleColumnInfo* Column(int index) const;
  TOracleConstraintInfo* Constraint(int index) const;

 private:
  std::unique_ptr<TOracleQuery> Query_;
  bool ConstraintsLoaded_ = false;
  bool ColumnsLoaded_ = false;
};

// The session's cache: one TOracleTableInfo per updating-table text.
class TOracleTableInfoCache final : public TCollection {
  QUARNEL_OBJECT(TOracleTableInfoCache, TCollection)

 public:
  explicit TOracleTableInfoCache(TOracleSession* session);
  // The entry for text (compared case-insensitively), created on first use.
  TOracleTableInfo* Find(const QString& text) const;
  TOracleTableInfo* Get(const QString& text);

 private:
  TOracleSession* Session_;
};

// Whether name is a table name, optionally with its owner ("owner.table"), of identifier
// characters only: nothing that could change a statement it is pasted into.
bool IsPlainTableName(const QString& name);
// The constraint named in a server error text of codes 1, 2290, 2291 and 2292: the part after
// the "." of the first parenthesised part holding one; empty when there is none.
QString ConstraintNameOf(const QString& text);

// Letters, digits, "_", "$", "#" and every character above ASCII.
bool IsNameChar(QChar c);
// A check condition with each whole occurrence of the columns turned into a bind variable.
QString BindConditionColumns(const QString& condition, const QStringList& columns);
// The display and edit formats of a NUMBER(precision, scale) column with scale > 0.
void NumberFormats(int precision, int scale, QString& displayFormat, QString& editFormat);

// Splits name ("table", "owner.table" or a synonym) into the owner and the table it stands for,
// running its look-ups on query. False when the name cannot be resolved.
bool ResolveTableName(TOracleQuery* query, const QString& name, QString& owner, QString& table);

}  // namespace quarnel::oradirect
