// The designer window's commands around its small dialogs: page options, new from template,
// save as template and the about box.
#include "designer/about_form.h"
#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/dock.h"
#include "designer/ins_fields_form.h"
#include "designer/pgopt_form.h"
#include "designer/templ_form.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"

namespace quarnel {

void TjqDesignerForm::ConnectDialogCommands() {
  PgB3->OnClick = [this](TObject*) { PgB3Click(); };
  // The tab popup's page-options item runs through its twin N25.
  connect(N25, &QAction::triggered, this, [this] { PgB3Click(); });
  connect(N23, &QAction::triggered, this, [this] { N23Click(); });
  connect(N34, &QAction::triggered, this, [this] { N34Click(); });
}

void TjqDesignerForm::RefreshInsFields() {
  if (jqInsFieldsForm) jqInsFieldsForm->Refresh();
}

void TjqDesignerForm::SwitchInsFields(bool on) {
  if (!on) {
    if (TjqInsFieldsForm* window = jqInsFieldsForm) {
      window->hide();
      delete window;
    }
    jqInsFieldsForm = nullptr;
    return;
  }
  if (jqInsFieldsForm) {
    jqInsFieldsForm->Unfold();
  } else {
    jqInsFieldsForm = new TjqInsFieldsForm(this);
    InsFieldsWindow = jqInsFieldsForm;
    jqInsFieldsForm->OnFoldChanged = [this](TObject*) { StackToolWindows(); };
    jqInsFieldsForm->show();
  }
  jqInsFieldsForm->activateWindow();
}

bool TjqDesignerForm::PgB3Click() {
  if (!EditedPage) return false;
  TjqPgoptForm form(nullptr, this);
  form.FillFromPage(*EditedPage, UnlimitedHeight);
  if (form.ShowModal() != mrOk) return false;
  SetModified(true);
  form.ApplyToPage(*EditedPage, UnlimitedHeight);
  if (Surface && EditedPageType == ptReport) Surface->Layout();
  RepaintPage();
  return true;
}

void TjqDesignerForm::N23Click() {
  TjqReport* report = jqCurReport;
  if (!report || !CheckUnsavedChanges()) return;
  if (jqDesignerComponent) jqTemplateFolder = jqDesignerComponent->TemplateDir;
  QString fileName;
  {
    TjqTemplForm form(nullptr, this);
    if (form.ShowModal() != mrOk) return;
    if (form.BlankChosen) {
      StartBlankReport();
      return;
    }
    fileName = form.ResultFileName;
  }
  if (fileName.isEmpty()) return;
  // Clearing the report comes before the read; a template that fails to read must not leave a
  // report without pages, so the report goes back from this copy.
  TMemoryStream copy;
  copy.SetUtf8Strings(true);
  report->SaveToStream(copy);
  report->Clear();
  try {
    TStringList description;
    report->LoadTemplate(fileName, description, true, nullptr);
  } catch (const std::exception& error) {
    report->Clear();
    copy.SetPosition(0);
    report->LoadFromStream(copy, TjqLoadOrigin::InternalCopy);
    SwitchPage(std::min(EditedPageIndex, report->Pages->Count() - 1));
    Application().ShowException(error);
    return;
  }
  if (report->Pages->Count() == 0) {
    report->Pages->Add();
    report->Pages->Pages(0)->CreateUniqueName();
  }
  ClearUndo();
  ClearRedo();
  SetDocumentName(jqLoadStr(55209));
  SetModified(false);
  SwitchPage(0);
  RefreshInsFields();
}

bool TjqDesignerForm::SaveAsTemplate(const QString& fileName) {
  TjqReport* report = jqCurReport;
  if (!report) return false;
  QString target = ChangeFileExt(fileName, QStringLiteral(".jqt"));
  if (jqDesignerComponent) jqTemplateFolder = jqDesignerComponent->TemplateDir;
  if (!jqTemplateFolder.isEmpty()) {
    QString folder = jqTemplateFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    target = folder + ExtractFileName(target);
  }
  TjqTemplNewForm form(nullptr, this);
  if (form.ShowModal() != mrOk) return false;
  TStringList description;
  const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
  if (!form.Memo1->toPlainText().isEmpty()) {
    for (const QString& line : lines) description.Add(line);
  }
  try {
    report->SaveTemplate(target, description, &form.Picture);
  } catch (const std::exception& error) {
    Application().ShowException(error);
    return false;
  }
  return true;
}

void TjqDesignerForm::N34Click() {
  TjqAboutForm form(nullptr, this);
  form.ShowModal();
}

}  // namespace quarnel
