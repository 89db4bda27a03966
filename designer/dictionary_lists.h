#pragma once
// The report's data sets and their fields as the designer's field pickers list them (the
// dictionary of jqCurReport; empty lists without a report).
#include <QStringList>

class QListWidget;

namespace quarnel {

class TjqDataDictionary;

// The dictionary of jqCurReport; nullptr without a report or dictionary.
TjqDataDictionary* jqCurDictionary();

QStringList jqDictionaryDatasets();
QStringList jqDictionaryFields(const QString& dataSet);
// The field chosen in a pair of lists: the current data set, ".", and the current field when it
// is selected, in double quotes; empty when no field is chosen.
QString jqChosenField(const QListWidget* dataSets, const QListWidget* fields);

}  // namespace quarnel
