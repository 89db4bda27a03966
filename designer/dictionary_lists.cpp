#include "designer/dictionary_lists.h"

#include <QListWidget>

#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"

namespace quarnel {

namespace {

TjqDataDictionary* Dictionary() {
  return jqCurReport && jqCurReport->Dictionary ? jqCurReport->Dictionary.get() : nullptr;
}

QStringList ToList(const TStrings& strings) {
  QStringList result;
  for (int i = 0; i < strings.Count(); ++i) result << strings.Get(i);
  return result;
}

}  // namespace

QStringList jqDictionaryDatasets() {
  TStringList sets;
  if (const TjqDataDictionary* dictionary = Dictionary()) dictionary->GetDatasetList(sets);
  return ToList(sets);
}

QStringList jqDictionaryFields(const QString& dataSet) {
  TStringList fields;
  if (const TjqDataDictionary* dictionary = Dictionary()) {
    dictionary->GetFieldList(dataSet, fields);
  }
  return ToList(fields);
}

QString jqChosenField(const QListWidget* dataSets, const QListWidget* fields) {
  const QListWidgetItem* field = fields->currentItem();
  if (!field || !field->isSelected() || !dataSets->currentItem()) return {};
  return dataSets->currentItem()->text() + QStringLiteral(".\"") + field->text() + QLatin1Char('"');
}

}  // namespace quarnel
