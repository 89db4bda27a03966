#pragma once
// Query by example: per-field search options of a TOracleDataSet and their stream.
#include <QString>
#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/variant.h"

namespace quarnel::oradirect {

class TOracleDataSet;
class TQBEDefinition;

// Process-wide texts (an application may replace them).
extern QString QBENotForCursorsMessage;
extern QString QBEPendingUpdatesMessage;
extern QString QBENotAllowedMessage;
extern QString QBENoMasterRecordMessage;

class TQBEField final : public TCollectionItem {
  QUARNEL_OBJECT(TQBEField, TCollectionItem)

 public:
  TQBEField(TQBEDefinition* definition, TCollection* fields);
  TQBEDefinition* Definition() const { return Definition_; }
  QString FieldName;
  // False for blob, memo and LOB field definitions, whatever was set.
  bool Enabled() const;
  void SetEnabled(bool value);
  bool PartialMatch = false;
  bool ContainsMatch = false;
  bool CaseInsensitive = false;
  bool IgnoreTime = false;
  Variant Value = Variant::Null();
  bool Marked = false;
  // "vek__qbe" + the field definition's number; empty without one.
  QString VariableName() const;

 private:
  bool TypeAllowsSearch() const;
  TQBEDefinition* Definition_;
  bool Enabled_ = true;
};

class TQBEDefinition final : public TPersistent {
  QUARNEL_OBJECT(TQBEDefinition, TPersistent)

 public:
  explicit TQBEDefinition(TOracleDataSet* dataSet);
  ~TQBEDefinition() override;

  bool SaveQBEValues = true;
  bool AllowFileWildCards = true;
  TColor QBEFontColor = clNone;
  TColor QBEBackgroundColor = clNone;

  TOracleDataSet* DataSet() const { return DataSet_; }
  TCollection& Fields() { return *Fields_; }
  int Count() const { return Fields_->Count(); }
  TQBEField* Items(int index) const { return static_cast<TQBEField*>(Fields_->Items(index)); }
  TQBEField* Add(const QString& fieldName);
  TQBEField* FieldByName(const QString& name) const;
  // Follows the data set's field definitions; whether a field was created.
  bool Synchronize();
  void Assign(const TPersistent* source) override;

  // The "QBEFieldDefs" property: written in version 3, read in versions 1 to 3. A short or
  // damaged stream raises EReadError naming the offset and leaves the field list empty.
  void WriteData(TStream& stream) const;
  void ReadData(TStream& stream);
  // Whether "QBEFieldDefs" is stored: with no ancestor when not empty, else when it differs.
  bool DataStored(const TQBEDefinition* ancestor) const;

 private:
  TOracleDataSet* DataSet_;
  std::unique_ptr<TCollection> Fields_;
};

// The case-insensitive condition on column for text (quoted inside).
QString CaseInsensitiveCondition(const QString& column, const QString& text);
// text between single quotes, its own quotes doubled.
QString QuotedText(const QString& text);

}  // namespace quarnel::oradirect
