#include "report_data/editors/db_utils.h"

#include <exception>

#include "engine/model/stream_utils.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/strings.h"

namespace quarnel {

TFieldDef* jqFindFieldDef(TDataSet* dataSet, const QString& name) {
  if (!dataSet) return nullptr;
  TFieldDefs& defs = dataSet->FieldDefs();
  for (int i = 0; i < defs.Count(); ++i)
    if (defs[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return defs[i];
  return nullptr;
}

QString jqDataSetPath(const TComponent* component, const TDataSource* dataSource) {
  if (!dataSource || !dataSource->DataSet()) return QString();
  const TDataSet* dataSet = dataSource->DataSet();
  const TComponent* owner = dataSet->Owner();
  if (owner && owner != component) return owner->Name() + QLatin1Char('.') + dataSet->Name();
  return dataSet->Name();
}

TDataSource* jqDataSourceOf(TComponent* component, const TDataSet* dataSet) {
  if (!dataSet) return nullptr;
  TStringList list;
  jqGetComponents(component, TDataSource::StaticClassInfo(), list);
  for (int i = 0; i < list.Count(); ++i) {
    TDataSource* source = nullptr;
    try {
      source = dynamic_cast<TDataSource*>(jqFindComponent(component, list.Get(i)));
    } catch (const std::exception&) {
      continue;
    }
    if (source && source->DataSet() == dataSet) return source;
  }
  return nullptr;
}

}  // namespace quarnel
