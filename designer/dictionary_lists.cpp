#include "designer/dictionary_lists.h"

#include <QListWidget>

#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"

namespace quarnel {

TjqDataDictionary* jqCurDictionary() {
  return jqCurReport && jqCurReport->Dictionary ? jqCurReport->Dictionary.get() : nullptr;
}

QStringList jqDictionaryDatasets() {
  TStringList sets;
  if (const TjqDataDictionary* dictionary = jqCurDictionary()) dictionary->GetDatasetList(sets);
  return sets.ToStringList();
}

QStringList jqDictionaryFields(const QString& dataSet) {
  TStringList fields;
  if (const TjqDataDictionary* dictionary = jqCurDictionary()) {
    dictionary->GetFieldList(dataSet, fields);
  }
  return fields.ToStringList();
}

QString jqChosenField(const QListWidget* dataSets, const QListWidget* fields) {
  const QListWidgetItem* field = fields->currentItem();
  if (!field || !field->isSelected() || !dataSets->currentItem()) return {};
  return dataSets->currentItem()->text() + QStringLiteral(".\"") + field->text() + QLatin1Char('"');
}

}  // namespace quarnel
