#pragma once
// The database function library: FIELDISNULL(<reference>), whose argument is an expression whose
// value names a field ("Field", "DataSet.Field", "Form.DataSet.Field" ...).
#include "engine/script/function_library.h"

namespace quarnel {

class TDatabaseFunctionLibrary final : public TjqFunctionLibrary {
  QUARNEL_OBJECT(TDatabaseFunctionLibrary, TjqFunctionLibrary)

 public:
  TDatabaseFunctionLibrary();

  void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3,
                  Variant& val) override;
};

// True when the referenced field is Null, and when the reference leads to no data set. A name
// without a data set reads the current band's data set when the current report has
// UseDefaultDataSetName. A field the data set does not have raises the data set's
// "Field '%s' not found" error.
bool jqFieldIsNull(const QString& reference);

}  // namespace quarnel
