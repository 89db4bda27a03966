#include "engine/files/data_dictionary.h"

#include "engine/files/form_stream.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/document_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

constexpr qint16 kMarkerCurrent = -2;
constexpr qint16 kMarkerCleanUp = -1;
// The smallest entry of a list: two empty stream strings.
constexpr qint64 kMinListEntry = 6;
// The smallest definition of an older block: kind, number, three empty short texts.
constexpr qint64 kMinOldDefinition = 8;

qint32 ReadCount(TStream& stream, qint64 minEntrySize, const char* what) {
  const qint32 count = stream.ReadInt32();
  const qint64 room = stream.Size() - stream.Position();
  if (count < 0 || qint64(count) * minEntrySize > room)
    throw EReadError(QStringLiteral("Data dictionary damaged: %1 count %2 at offset %3 exceeds "
                                    "the stream")
                         .arg(QLatin1String(what))
                         .arg(count)
                         .arg(stream.Position() - 4));
  return count;
}

void ReadList(TStream& stream, TjqVariables& list, const char* what) {
  const qint32 count = ReadCount(stream, kMinListEntry, what);
  for (qint32 i = 0; i < count; ++i) {
    const QString name = jqReadString(stream);
    const QString value = jqReadString(stream);
    list.SetVariable(name, value);
  }
}

void WriteList(TStream& stream, const TjqVariables& list) {
  jqWriteInteger(stream, list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    jqWriteString(stream, list.GetName(i));
    jqWriteString(stream, list.GetValue(i).AsString());
  }
}

// A length byte and that many bytes, in the stream's text encoding.
QString ReadShortText(TStream& stream) {
  const quint8 length = stream.ReadUInt8();
  const QByteArray bytes = stream.ReadBytes(length);
  return stream.Utf8Strings() ? QString::fromUtf8(bytes) : DecodeCodePage(TCodePage::Cp1251, bytes);
}

QString SystemValueName(qint32 number) {
  static const char* const kNames[] = {
      "PAGE#",   "",         "DATE",       "TIME",          "LINE#",      "LINETHROUGH#",
      "COLUMN#", "CURRENT#", "TOTALPAGES", "REPORTCOMMENT", "REPORTNAME", "REPORTAUTOR",
      "VMAJOR",  "VMINOR",   "VRELEASE",   "VBUILD",        "REPORTDATE", "REPORTLASTCHANGE"};
  if (number < 0 || number >= qint32(std::size(kNames))) return QString();
  return QString::fromLatin1(kNames[number]);
}

TComponent* ReportOwner() {
  return jqModelLinks.ReportOwner && jqCurReport ? jqModelLinks.ReportOwner(jqCurReport) : nullptr;
}

// The alias of name in list; has is false when the name is missing.
QString AliasOf(const TjqVariables& list, const QString& name, bool& has) {
  const int i = list.IndexOf(name);
  has = i >= 0;
  return has ? list.GetValue(i).AsString() : QString();
}

}  // namespace

TjqDataDictionary::TjqDataDictionary() = default;

TjqDataDictionary::~TjqDataDictionary() = default;

void TjqDataDictionary::Clear() {
  Variables.Clear();
  FieldAliasList.Clear();
  SourceAliasList.Clear();
}

void TjqDataDictionary::ClearCache() {
  FieldCache.clear();
  spelledCache_.clear();
  ForgetRecent();
}

void TjqDataDictionary::ForgetRecent() {
  for (RecentName& r : recent_) r = RecentName();
}

bool TjqDataDictionary::RecentField(const QString& name, TField*& field) {
  // A memo asks with the same group text row after row: once found, the remembered name shares
  // that text, and the next ask finds it by the text's address without comparing a name. The
  // memos of a band ask in turn, so the look starts after the name found last.
  constexpr std::size_t kCount = std::tuple_size_v<decltype(recent_)>;
  static_assert((kCount & (kCount - 1)) == 0, "the recent names wrap by a mask");
  constexpr std::size_t kMask = kCount - 1;
  RecentName* found = nullptr;
  if (!name.isEmpty())
    for (std::size_t k = 1; k <= kCount; ++k) {
      const std::size_t i = (lastRecent_ + k) & kMask;
      RecentName& r = recent_[i];
      if (r.Name.isSharedWith(name) && r.Item.DataSet) {
        found = &r;
        lastRecent_ = i;
        break;
      }
    }
  if (!found)
    for (std::size_t i = 0; i <= kMask; ++i) {
      RecentName& r = recent_[i];
      if (r.Item.DataSet && r.Name.size() == name.size() && r.Name == name) {
        r.Name = name;
        found = &r;
        lastRecent_ = i;
        break;
      }
    }
  if (!found) return false;
  RecentName& r = *found;
  TDataSet* dataSet = r.Item.DataSet;
  if (!dataSet->Active()) return false;
  // The field where it stood last, when its name is still the very text kept (shared data is
  // equal text): found without comparing letters. Else the name is looked for as before.
  const TFields& fields = dataSet->Fields();
  if (r.FieldIndex >= 0 && r.FieldIndex < fields.Count()) {
    TField* atPlace = fields.Fields(r.FieldIndex);
    if (atPlace->FieldName().isSharedWith(r.Item.FieldName)) {
      field = atPlace;
      return true;
    }
  }
  field = jqFindFieldAt(*dataSet, r.Item.FieldName, r.FieldIndex);
  // The field's own copy of an equal name lets the next lookup skip comparing it.
  if (field && !field->FieldName().isSharedWith(r.Item.FieldName) &&
      field->FieldName() == r.Item.FieldName)
    r.Item.FieldName = field->FieldName();
  return true;
}

bool TjqDataDictionary::RecentFieldValue(const QString& name, Variant& value) {
  TField* field = nullptr;
  if (!RecentField(name, field)) return false;
  // Nothing of the recent names is used past this point: reading the value may run code that
  // changes the caches.
  value = field ? jqGetFieldValue(*field) : Variant::Null();
  return true;
}

void TjqDataDictionary::LoadFromStream(TStream& stream) {
  Clear();
  try {
    ReadBlock(stream);
  } catch (...) {
    Clear();
    throw;
  }
}

void TjqDataDictionary::ReadBlock(TStream& stream) {
  const qint16 marker = stream.ReadInt16();
  if (marker == kMarkerCurrent || marker == kMarkerCleanUp) {
    ReadList(stream, Variables, "variable");
    ReadList(stream, FieldAliasList, "field alias");
    ReadList(stream, SourceAliasList, "data source");
  } else {
    stream.Seek(-2, soFromCurrent);
    ReadOldBlock(stream);
  }
  if (Variables.Count() > 0) {
    const QString first = Variables.GetName(0);
    if (!first.isEmpty() && !first.startsWith(u' ')) {
      // The older convention marks variables, not categories, with a leading blank. Renamed
      // at once: the list is indexed again after each rename.
      QStringList names;
      names.reserve(Variables.Count());
      for (int i = 0; i < Variables.Count(); ++i) {
        const QString name = Variables.GetName(i);
        if (name.startsWith(u' '))
          names << name.mid(1);
        else if (!name.isEmpty())
          names << QLatin1Char(' ') + name;
        else
          names << name;
      }
      Variables.SetNames(names);
    }
  }
  if (marker == kMarkerCleanUp) CleanUp();
}

void TjqDataDictionary::ReadOldBlock(TStream& stream) {
  TjqVariables definitions;
  const qint32 count = ReadCount(stream, kMinOldDefinition, "definition");
  for (qint32 i = 0; i < count; ++i) {
    const quint8 kind = stream.ReadUInt8();
    const qint32 number = stream.ReadInt32();
    const QString a = ReadShortText(stream);
    const QString b = ReadShortText(stream);
    const QString c = ReadShortText(stream);
    QString value;
    if (kind == 1)
      value = a + QStringLiteral(".\"") + b + QLatin1Char('"');
    else if (kind == 2)
      value = number == 1 ? b : SystemValueName(number);
    // a and b make the value; c is the name the string list below refers to.
    definitions.SetVariable(c, value);
  }
  TStringList names;
  jqReadMemoByVersion(stream, names);
  for (int i = 0; i < names.Count(); ++i) {
    const QString entry = names.Get(i);
    if (entry.startsWith(u' ')) {
      const Variant* v = definitions.FindVariable(entry.mid(1));
      Variables.SetVariable(entry, v ? v->AsString() : QString());
    } else {
      Variables.SetVariable(entry, QString());
    }
  }
}

void TjqDataDictionary::CleanUp() {
  FieldAliasList.DeleteWhere([this](int i) {
    if (!FieldAliasList.GetValue(i).AsString().isEmpty()) return false;
    TDataSet* dataSet = nullptr;
    QString field;
    try {
      jqGetDataSetAndField(FieldAliasList.GetName(i), dataSet, field);
    } catch (const Exception&) {
      field.clear();
    }
    return field.isEmpty();
  });
  SourceAliasList.DeleteWhere(
      [this](int i) { return SourceAliasList.GetValue(i).AsString().isEmpty(); });
}

void TjqDataDictionary::SaveToStream(TStream& stream) {
  stream.WriteInt16(kMarkerCurrent);
  WriteList(stream, Variables);
  WriteList(stream, FieldAliasList);
  WriteList(stream, SourceAliasList);
}

void TjqDataDictionary::LoadFromFile(const QString& fileName) {
  // The whole file is read before the dictionary changes; a refusal names the file.
  const std::unique_ptr<TStream> read = jqReadDocumentFile(fileName, jqMaxFormFileSize);
  TStream& file = *read;
  TjqDataDictionary loaded;
  const quint8 savedVersion = jqStreamVersion;
  try {
    // The version byte decides only how the string lists of an older block are read.
    const quint8 version = file.ReadUInt8();
    jqStreamVersion =
        version >= 21 && version <= jqCurrentStreamVersion ? version : jqCurrentStreamVersion;
    loaded.LoadFromStream(file);
  } catch (const std::exception&) {
    jqStreamVersion = savedVersion;
    throw EReadError(jqDocumentFileRefusal(
        fileName, QStringLiteral("словарь данных повреждён (смещение %1)").arg(file.Position())));
  }
  jqStreamVersion = savedVersion;
  if (file.Position() != file.Size())
    throw EReadError(jqDocumentFileRefusal(
        fileName, QStringLiteral("после словаря данных лишние байты: %1 (смещение %2)")
                      .arg(file.Size() - file.Position())
                      .arg(file.Position())));
  Variables.Assign(loaded.Variables);
  FieldAliasList.Assign(loaded.FieldAliasList);
  SourceAliasList.Assign(loaded.SourceAliasList);
}

void TjqDataDictionary::SaveToFile(const QString& fileName) {
  TFileStream file(fileName, fmCreate);
  jqWriteByte(file, jqCurrentStreamVersion);
  SaveToStream(file);
}

bool TjqDataDictionary::CacheFieldRef(const QString& name, const QString& ref) {
  TDataSet* dataSet = jqCurrentDataSet();
  QString field;
  jqGetDataSetAndField(ref, dataSet, field);
  if (!dataSet || field.isEmpty()) return false;
  FieldCache.insert(AnsiUpperCase(name), TjqCacheItem{dataSet, field});
  spelledCache_.clear();
  ForgetRecent();
  return true;
}

bool TjqDataDictionary::IsVariable(const QString& name) {
  if (spelledCache_.contains(name)) return true;
  const auto cached = FieldCache.constFind(AnsiUpperCase(name));
  if (cached != FieldCache.constEnd()) {
    spelledCache_.insert(name, *cached);
    return true;
  }
  if (const Variant* value = Variables.FindVariable(name)) {
    if (!value->IsNull()) {
      const QString text = value->AsString();
      if (text.contains(u'.')) CacheFieldRef(name, text);
    }
    return true;
  }
  QString ref = name;
  if (name.contains(u'.')) {
    QString dataSetPart, fieldPart;
    SplitFieldRef(name, dataSetPart, fieldPart);
    dataSetPart = GetRealFieldName(dataSetPart);
    for (int i = 0; i < FieldAliasList.Count(); ++i) {
      const QString underlying = FieldAliasList.GetName(i);
      if (AnsiSameText(FieldAliasList.GetValue(i).AsString(), fieldPart) &&
          underlying.startsWith(dataSetPart)) {
        fieldPart = ExtractRealFieldName(underlying);
        break;
      }
    }
    ref = dataSetPart + QStringLiteral(".\"") + fieldPart + QLatin1Char('"');
  }
  return CacheFieldRef(name, ref);
}

Variant TjqDataDictionary::GetValue(const QString& name) {
  // A copy: opening the data set may run code that changes the caches.
  TjqCacheItem item;
  const auto spelled = spelledCache_.constFind(name);
  if (spelled != spelledCache_.constEnd()) {
    item = *spelled;
    recent_[std::size_t(nextRecent_)] = RecentName{name, item};
    nextRecent_ = (nextRecent_ + 1) % int(recent_.size());
  } else {
    const auto cached = FieldCache.constFind(AnsiUpperCase(name));
    if (cached != FieldCache.constEnd()) item = *cached;
  }
  if (item.DataSet) {
    TDataSet* dataSet = item.DataSet;
    if (!dataSet->Active()) dataSet->Open();
    TField* field = dataSet->FindField(item.FieldName);
    return field ? jqGetFieldValue(*field) : Variant::Null();
  }
  if (const Variant* value = Variables.FindVariable(name)) {
    if (jqVariables && jqVariables->IndexOf(name) >= 0) return jqVariables->GetVariable(name);
    if (value->VarType() == varString) {
      const QString text = value->AsString();
      if (!text.isEmpty() && jqParser) return jqParser->Evaluate(text);
    }
    return *value;
  }
  return Variant::Null();
}

void TjqDataDictionary::SplitFieldRef(const QString& text, QString& dataSetPart,
                                      QString& fieldPart) {
  int point = -1;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'"')
      quoted = !quoted;
    else if (text[i] == u'.' && !quoted)
      point = i;
  }
  if (point < 0) return;
  dataSetPart = text.left(point);
  fieldPart = jqRemoveQuotes(text.mid(point + 1).left(255));
}

bool TjqDataDictionary::IsDatasetEnabled(const QString& name) const {
  for (int i = 0; i < HiddenDataSets.Count(); ++i) {
    const QString entry = HiddenDataSets.Get(i);
    if (AnsiSameText(entry, name)) return false;
    if (entry.endsWith(u'*') && name.startsWith(entry.left(entry.size() - 1))) return false;
  }
  return true;
}

QString TjqDataDictionary::GetRealFieldName(const QString& alias) const {
  for (int i = 0; i < FieldAliasList.Count(); ++i)
    if (AnsiSameText(FieldAliasList.GetValue(i).AsString(), alias))
      return FieldAliasList.GetName(i);
  return alias;
}

QString TjqDataDictionary::GetRealDataSourceName(const QString& alias) const {
  for (int i = 0; i < SourceAliasList.Count(); ++i)
    if (AnsiSameText(SourceAliasList.GetValue(i).AsString(), alias))
      return SourceAliasList.GetName(i);
  return alias;
}

QString TjqDataDictionary::ExtractRealFieldName(const QString& alias) const {
  const QString real = GetRealFieldName(alias);
  const int point = real.lastIndexOf(u'.');
  return point >= 0 ? real.mid(point + 1) : real;
}

QString TjqDataDictionary::GetAliasName(const QString& name) const {
  bool has = false;
  QString alias = AliasOf(FieldAliasList, name, has);
  if (!alias.isEmpty()) return alias;
  alias = AliasOf(SourceAliasList, name, has);
  return alias.isEmpty() ? name : alias;
}

void TjqDataDictionary::GetDatasetList(TStrings& list) const {
  TStringList all;
  jqGetComponents(ReportOwner(), TDataSet::StaticClassInfo(), all);
  TStringList result;
  for (int i = 0; i < all.Count(); ++i) {
    const QString name = all.Get(i);
    if (!IsDatasetEnabled(name)) continue;
    // A data set the dictionary does not name is offered by its own name: giving some data
    // sets names must not take the others out of the field pickers.
    bool has = false;
    const QString alias = AliasOf(FieldAliasList, name, has);
    result.AddObject(alias.isEmpty() ? name : alias, all.GetObject(i));
  }
  result.Sort();
  list.Assign(result);
}

void TjqDataDictionary::GetFieldList(const QString& dataSetName, TStrings& list) const {
  list.Clear();
  try {
    // The field entries are keyed by the data set's own name, whichever name it is asked by.
    QString realName = dataSetName;
    TComponent* found = jqFindComponent(ReportOwner(), dataSetName);
    if (!found) {
      realName = GetRealFieldName(dataSetName);
      found = jqFindComponent(ReportOwner(), realName);
    }
    if (!found) return;
    TStringList fields;
    jqGetFieldNames(found, fields);
    for (int i = 0; i < fields.Count(); ++i) {
      bool has = false;
      const QString alias =
          AliasOf(FieldAliasList, realName + QLatin1Char('.') + fields.Get(i), has);
      if (!has)
        list.Add(fields.Get(i));
      else if (!alias.isEmpty())
        list.Add(alias);
    }
  } catch (const Exception&) {
    list.Clear();
  }
}

void TjqDataDictionary::GetBandDatasourceList(TStrings& list) const {
  TStringList all;
  jqGetComponents(ReportOwner(), TjqDataset::StaticClassInfo(), all);
  TStringList result;
  for (int i = 0; i < all.Count(); ++i) {
    const QString name = all.Get(i);
    QString shown = name;
    if (SourceAliasList.Count() > 0) {
      bool has = false;
      const QString alias = AliasOf(SourceAliasList, name, has);
      if (!has) continue;
      if (!alias.isEmpty()) shown = alias;
    }
    result.AddObject(shown, all.GetObject(i));
  }
  result.Sort();
  list.Assign(result);
}

void TjqDataDictionary::GetCategoryList(TStrings& list) const {
  list.Clear();
  for (int i = 0; i < Variables.Count(); ++i) {
    const QString name = Variables.GetName(i);
    if (name.startsWith(u' ')) list.Add(name.mid(1));
  }
}

void TjqDataDictionary::GetVariablesList(const QString& category, TStrings& list) const {
  list.Clear();
  int i = 0;
  for (; i < Variables.Count(); ++i) {
    const QString name = Variables.GetName(i);
    if (name.startsWith(u' ') && AnsiSameText(name.mid(1), category)) break;
  }
  for (++i; i < Variables.Count(); ++i) {
    const QString name = Variables.GetName(i);
    if (name.isEmpty() || name.startsWith(u' ')) break;
    list.Add(name);
  }
}

}  // namespace quarnel
