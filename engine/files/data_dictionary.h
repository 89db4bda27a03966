#pragma once
// TjqDataDictionary: the report's own variables (grouped in categories), aliases of data sets
// and fields, and the report data sets offered to bands. Stored as a block of the report form
// and in ".jqd" files; asked by the build for variable values and by the designer for lists.
#include <QHash>
#include <QMap>
#include <QString>
#include <array>

#include "engine/script/parser.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TDataSet;
class TField;
class TStream;

// A name resolved to a field: the platform data set and the field name.
struct TjqCacheItem {
  TDataSet* DataSet = nullptr;  // not owned
  QString FieldName;
};

class TjqDataDictionary final : public TObject {
  QUARNEL_OBJECT(TjqDataDictionary, TObject)

 public:
  TjqDataDictionary();
  ~TjqDataDictionary() override;

  // Empties the three name lists (not HiddenDataSets, not the cache).
  void Clear();
  void ClearCache();

  // The dictionary block. Reading clears the three lists first; a truncated or inconsistent
  // block raises EReadError and leaves the lists empty.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream);
  // ".jqd": a version byte (written 25, ignored on reading), then the block. Reading needs the
  // whole file to be one block; nothing changes when it fails.
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName);

  bool IsVariable(const QString& name);
  // The value of a name already resolved to a field of an open data set, looked up among the
  // names asked for last; false when the name is not among them (IsVariable and GetValue then
  // answer the long way).
  bool RecentFieldValue(const QString& name, Variant& value);
  // The field RecentFieldValue would read for name (null when its data set lacks it); false
  // where RecentFieldValue answers false.
  bool RecentField(const QString& name, TField*& field);
  Variant GetValue(const QString& name);

  // Splits at the last point outside double quotes; unchanged parts when there is none.
  static void SplitFieldRef(const QString& text, QString& dataSetPart, QString& fieldPart);
  bool IsDatasetEnabled(const QString& name) const;
  QString GetRealFieldName(const QString& alias) const;
  QString GetRealDataSourceName(const QString& alias) const;
  QString ExtractRealFieldName(const QString& alias) const;
  QString GetAliasName(const QString& name) const;
  void GetDatasetList(TStrings& list) const;
  void GetFieldList(const QString& dataSetName, TStrings& list) const;
  void GetBandDatasourceList(TStrings& list) const;
  void GetCategoryList(TStrings& list) const;
  void GetVariablesList(const QString& category, TStrings& list) const;

  // Name -> text value. A category is an entry " Name" (leading blank) with an empty value.
  TjqVariables Variables;
  // Underlying reference -> alias; an empty alias hides a field.
  TjqVariables FieldAliasList;
  // Underlying data-set name -> alias (empty: offered under its own name).
  TjqVariables SourceAliasList;
  // Names of platform data sets left out of the lists; "X*" hides every name starting with X.
  TStringList HiddenDataSets;
  // Upper-case name -> the field it resolved to; emptied at the start of each build.
  QMap<QString, TjqCacheItem> FieldCache;

 private:
  // FieldCache entries by the names as they were asked for, so that a name asked for again
  // needs neither upper-casing nor the ordered lookup.
  QHash<QString, TjqCacheItem> spelledCache_;
  // The names looked up last, by their spelling: the memos of a data band ask for the same few
  // fields row after row, and a short scan beats hashing the name each time.
  struct RecentName {
    QString Name;
    TjqCacheItem Item;
    // Where the field stood in its data set's field list when last found; checked against
    // the name before use, since the fields are made anew when the data set reopens.
    int FieldIndex = -1;
  };
  std::array<RecentName, 8> recent_;
  int nextRecent_ = 0;
  // Where the last name was found: the memos of a band ask in the same order row after row, so
  // the next name asked for mostly stands in the place after it.
  std::size_t lastRecent_ = 0;
  void ForgetRecent();

 private:
  void ReadBlock(TStream& stream);
  void ReadOldBlock(TStream& stream);
  void CleanUp();
  // Resolves a data reference and caches name -> field; false when it names no field.
  bool CacheFieldRef(const QString& name, const QString& ref);
};

}  // namespace quarnel
