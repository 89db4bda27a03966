#include "engine/script/db_functions.h"

#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/strings.h"

namespace quarnel {

namespace {

constexpr int kCategoryDatabase = 55620;
constexpr int kDescriptionFieldIsNull = 55621;

// The field part of a reference as written: after the last point that comes before any double
// quote, without enclosing quotes. Used to name a missing field in the error.
QString FieldPart(const QString& reference) {
  const qsizetype quote = reference.indexOf(QLatin1Char('"'));
  const QString head = quote < 0 ? reference : reference.left(quote);
  const qsizetype point = head.lastIndexOf(QLatin1Char('.'));
  QString field = point < 0 ? reference : reference.mid(point + 1);
  if (field.size() > 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
    field = field.mid(1, field.size() - 2);
  return field;
}

}  // namespace

bool jqFieldIsNull(const QString& reference) {
  TDataSet* dataSet =
      jqCurReport && jqCurReport->UseDefaultDataSetName ? jqCurrentDataSet() : nullptr;
  QString fieldName;
  jqGetDataSetAndField(reference, dataSet, fieldName);
  if (!dataSet) return true;
  // An unknown field leaves the name empty; look up the written one so the error names it.
  const TField* field =
      dataSet->FieldByName(fieldName.isEmpty() ? FieldPart(reference) : fieldName);
  return field->IsNull();
}

TDatabaseFunctionLibrary::TDatabaseFunctionLibrary() {
  List()->Add(QStringLiteral("FIELDISNULL"));
  AddFunctionDesc(QStringLiteral("FIELDISNULL"), jqLoadStr(kCategoryDatabase),
                  jqLoadStr(kDescriptionFieldIsNull));
}

void TDatabaseFunctionLibrary::DoFunction(int fno, const Variant& p1, const Variant&,
                                          const Variant&, Variant& val) {
  val = Variant(0);
  if (fno == 0 && jqParser)
    val = Variant(jqFieldIsNull(VarToStr(jqParser->Evaluate(p1.AsString()))));
}

}  // namespace quarnel
