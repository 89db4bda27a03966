// Temporary: minimal page-options and template steps until their dialogs arrive. Each asks
// through a bare modal window so that the commands built on them run as they will.
#include <QStringList>

#include "designer/designer_form.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "platform/rtl/strings.h"

namespace quarnel {

namespace {

bool AskConfirmation(QWidget* parent) {
  TForm form(nullptr, parent);
  return form.ShowModal() == mrOk;
}

}  // namespace

bool TjqDesignerForm::PgB3Click() { return AskConfirmation(this); }

bool TjqDesignerForm::SaveAsTemplate(const QString& fileName) {
  if (!AskConfirmation(this) || !jqCurReport) return false;
  TStringList description;
  jqCurReport->SaveTemplate(fileName, description, nullptr);
  return true;
}

void TjqDesignerForm::RefreshInsFields() {}

}  // namespace quarnel
