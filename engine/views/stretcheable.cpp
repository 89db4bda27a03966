#include "engine/views/stretcheable.h"

namespace quarnel {

void TjqStretcheable::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                               const Variant& arg3, Variant& answer) {
  TjqView::DoMethod(callName, arg1, arg2, arg3, answer);
  if (callName == u"CALCHEIGHT") answer = CalcHeight();
}

}  // namespace quarnel
