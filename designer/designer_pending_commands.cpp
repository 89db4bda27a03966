// Temporary: the unsaved-changes question until the file commands bring their own.
#include "designer/designer_form.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

bool TjqDesignerForm::CheckUnsavedChanges() {
  if (!jqCurReport || !IsModified()) return true;
  const QString text = jqLoadStr(55306) + QLatin1Char(' ') + jqLoadStr(55336) + QLatin1Char(' ') +
                       ExtractFileName(DocumentName) + QLatin1Char('?');
  switch (UiService().MessageBox(text, jqLoadStr(55006), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDNO:
      return true;
    case IDYES:
      if (DocumentName == jqLoadStr(55209)) return false;
      jqCurReport->SaveToFile(DocumentName);
      SetModified(false);
      return true;
    default:
      return false;
  }
}

}  // namespace quarnel
