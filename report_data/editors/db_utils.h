#pragma once
// Small data-set functions the adapters and their editors share.
#include <QString>

namespace quarnel {

class TComponent;
class TDataSet;
class TDataSource;
class TFieldDef;

// The data set's first field definition whose name equals name, ignoring case; nullptr if none.
TFieldDef* jqFindFieldDef(TDataSet* dataSet, const QString& name);
// Empty without a data source or its data set; else the data set's name, prefixed by its
// owner's name and "." when that owner is not component.
QString jqDataSetPath(const TComponent* component, const TDataSource* dataSource);
// The first data source of all forms and data modules whose data set is dataSet; nullptr if
// none.
TDataSource* jqDataSourceOf(TComponent* component, const TDataSet* dataSet);

}  // namespace quarnel
