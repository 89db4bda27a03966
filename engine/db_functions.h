#pragma once
// The database function library: FIELDISNULL(<reference>), whose argument is an expression whose
// value names a field ("Field", "DataSet.Field", "Form.DataSet.Field" ...).
#include <functional>

#include "engine/function_library.h"

namespace quarnel {

class TDatabaseFunctionLibrary final : public TjqFunctionLibrary {
  QUARNEL_OBJECT(TDatabaseFunctionLibrary, TjqFunctionLibrary)

 public:
  TDatabaseFunctionLibrary();

  void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3,
                  Variant& val) override;
};

// The current report's UseDefaultDataSetName, answered by the report component while it builds;
// unset means a reference without a data set name finds no data set.
extern std::function<bool()> jqReportUsesDefaultDataSet;

// True when the referenced field is Null, and when the reference leads to no data set. A field
// the data set does not have raises the data set's "Field '%s' not found" error.
bool jqFieldIsNull(const QString& reference);

}  // namespace quarnel
