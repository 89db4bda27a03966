#include "engine/model/globals.h"
#include "engine/model/jq_object.h"
#include "engine/model/registries.h"
#include "engine/script/interpreter.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"

namespace quarnel {

TInterpretator::TInterpretator() = default;
TInterpretator::~TInterpretator() = default;

void TInterpretator::GetValue(const QString& name, Variant& value) {
  if (jqParser && jqParser->OnGetValue) jqParser->OnGetValue(name, value);
}

void TInterpretator::DoFunction(const QString& name, const Variant& p1, const Variant& p2,
                                const Variant& p3, Variant& value) {
  if (jqParser && jqParser->OnFunction) jqParser->OnFunction(name, p1, p2, p3, value);
}

Variant* TInterpretator::AssignedValue(const QString& name) {
  return jqVariables ? jqVariables->FindVariable(name) : nullptr;
}

void TInterpretator::SetValue(const QString& name, const Variant& value) {
  if (jqVariables && jqVariables->FindVariable(name)) {
    jqVariables->SetVariable(name, value);
    return;
  }
  if (Host && Host->SetDictionaryVariable(name, value)) return;
  const QString upper = AnsiUpperCase(name);
  if (upper == QLatin1String("MODALRESULT")) {
    const int result = value.AsInteger();
    if (Host) Host->SetModalResult(result);
    return;
  }
  if (upper == QLatin1String("CURY")) {
    const int y = value.AsInteger();
    if (Host) Host->SetCurY(y);
    return;
  }
  if (upper == QLatin1String("PROGRESS")) {
    if (Host) Host->SetProgressText(VarToStr(value));
    return;
  }
  TjqObject* object = nullptr;
  QString property;
  jqSplitObjectProp(name, object, property);
  if (object && object->FindPropRec(property)) {
    object->SetPropValue(property, value);
    return;
  }
  if (jqVariables) jqVariables->SetVariable(name, value);
}

bool TInterpretator::StopRequested() {
  // Lets the progress window's Cancel button be clicked while a script loops.
  ProcessMessages();
  return Host && Host->StopRequested();
}

void TInterpretator::RunsLong(bool running) {
  if (Host) Host->ScriptRunsLong(running);
}

}  // namespace quarnel
