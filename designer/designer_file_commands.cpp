// The designer window's commands on the report as a whole: New, Open, Save, Save as, the close
// query, the preview and the report options.
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <exception>

#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/insp_form.h"
#include "designer/object_editors.h"
#include "designer/speed_button.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/password_dialog.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/string_table.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace quarnel {

namespace {

QString Untitled() { return jqLoadStr(55209); }

// The file name with its extension replaced (or added).
QString WithExtension(const QString& fileName, const QString& extension) {
  const QFileInfo info(fileName);
  const QString suffix = info.suffix();
  const QString base =
      suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
  return base + extension;
}

void ShowError(const std::exception& error) { Application().ShowException(error); }

// Holds back the user's input to the windows open when it starts (the designer, its inspector
// and tool windows) for as long as it lives: while the preview builds the report and shows it,
// the objects those windows act on are being replaced. New windows (the preview, the build's
// dialogs and messages) take input as usual.
class TjqInputHold final : public QObject {
 public:
  TjqInputHold() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) held_.emplace_back(w);
    qApp->installEventFilter(this);
  }
  ~TjqInputHold() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsInput(event->type())) return false;
    QObject* o = watched;
    while (o && !o->isWidgetType()) o = o->parent();
    if (!o) return false;
    const QWidget* window = static_cast<QWidget*>(o)->window();
    return std::any_of(held_.begin(), held_.end(),
                       [&](const QPointer<QWidget>& w) { return w.data() == window; });
  }

 private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        return true;
      default:
        return false;
    }
  }

  std::vector<QPointer<QWidget>> held_;
};

// "Save changes to <name>?" with Yes, No and Cancel.
int AskToSave(const QString& documentName) {
  const QString text = jqLoadStr(55306) + QLatin1Char(' ') + jqLoadStr(55336) + QLatin1Char(' ') +
                       QFileInfo(documentName).fileName() + QLatin1Char('?');
  return UiService().MessageBox(text, jqLoadStr(55006), MB_YESNOCANCEL | MB_ICONQUESTION);
}

}  // namespace

bool TjqDesignerForm::CheckUnsavedChanges() {
  if (!IsModified()) return true;
  switch (AskToSave(DocumentName)) {
    case IDYES:
      FileBtn3Click();
      return Saved;
    case IDNO:
      return true;
    default:
      return false;
  }
}

void TjqDesignerForm::FileBtn1Click() {
  if (!CheckUnsavedChanges()) return;
  StartBlankReport();
}

void TjqDesignerForm::StartBlankReport() {
  TjqReport* report = jqCurReport;
  if (!report) return;
  ClearUndo();
  ClearRedo();
  EditedPage = nullptr;
  report->Clear();
  const int index = report->Pages->Add();
  report->Pages->Pages(index)->CreateUniqueName();
  SwitchPage(0);
  SetDocumentName(Untitled());
  SetModified(false);
  RefreshInsFields();
}

void TjqDesignerForm::FileBtn2Click() {
  if (!CheckUnsavedChanges()) return;
  TjqReport* report = jqCurReport;
  if (!report) return;
  bool opened = true;
  bool loadFailed = false;
  bool emptied = false;
  QString fileName;
  Surface->DrawingSuspended = true;
  try {
    if (jqDesignerComponent && jqDesignerComponent->OnLoadReport) {
      jqDesignerComponent->OnLoadReport(report, fileName, opened);
    } else {
      OpenDialog1->Filter = jqLoadStr(55213) + QStringLiteral(" (*.jqf)|*.jqf|") +
                            jqLoadStr(55215) + QStringLiteral(" (*.jqd)|*.jqd");
      if (jqDesignerComponent && !jqDesignerComponent->OpenDir.isEmpty()) {
        OpenDialog1->InitialDir = jqDesignerComponent->OpenDir;
      }
      OpenDialog1->FileName.clear();
      opened = OpenDialog1->Execute();
      fileName = OpenDialog1->FileName;
      if (opened && OpenDialog1->FilterIndex == 2) {
        // A dictionary replaces only the dictionary; the report has changed all the same.
        opened = false;
        try {
          report->Dictionary->LoadFromFile(fileName);
          SetModified(true);
        } catch (const std::exception& e) {
          ShowError(e);
        }
      } else if (opened) {
        if (!QFileInfo(fileName).isFile()) {
          UiService().MessageBox(QStringLiteral("Файл \"%1\" не найден.").arg(fileName),
                                 jqLoadStr(55206), MB_OK | MB_ICONERROR);
          loadFailed = true;
        } else {
          // The engine says why a load failed; a wrong password leaves it an empty report,
          // which it names "Untitled".
          const QString previousName = report->ReportFileName;
          report->ReportFileName.clear();
          EditedPage = nullptr;
          if (!report->LoadFromFile(fileName)) {
            loadFailed = true;
            emptied = report->ReportFileName == Untitled();
            report->ReportFileName = previousName;
          }
        }
      }
    }
  } catch (...) {
    Surface->DrawingSuspended = false;
    SwitchPage(std::min(EditedPageIndex, jqCurReport->Pages->Count() - 1));
    throw;
  }
  Surface->DrawingSuspended = false;
  if (emptied) {
    ClearUndo();
    ClearRedo();
    SwitchPage(0);
    SetDocumentName(Untitled());
    SetModified(false);
    RefreshInsFields();
    return;
  }
  if (loadFailed || !opened) {
    // Name, modified flag, undo lists and page stay; the page is shown again.
    if (report->Pages->Count() > 0) {
      SwitchPage(std::min(EditedPageIndex, report->Pages->Count() - 1));
    }
    return;
  }
  ClearUndo();
  ClearRedo();
  SetDocumentName(fileName);
  SetModified(false);
  SwitchPage(0);
  RefreshInsFields();
}

void TjqDesignerForm::FileBtn3Click() {
  if (DocumentName == Untitled()) {
    N20Click();
    return;
  }
  TjqReport* report = jqCurReport;
  if (!report) return;
  if (jqDesignerComponent && jqDesignerComponent->OnSaveReport) {
    QString name = DocumentName;
    bool saved = true;
    jqDesignerComponent->OnSaveReport(report, name, false, saved);
    Saved = saved;
    if (saved) SetModified(false);
    return;
  }
  Saved = false;
  // Someone else's version of the file is not replaced unasked.
  const QString onDisk = DiskStamp(DocumentName);
  if (!onDisk.isEmpty() && onDisk != DocumentOnDisk &&
      UiService().MessageBox(QStringLiteral("Файл \"%1\" изменён на диске после того, как был "
                                            "открыт здесь. Заменить его?")
                                 .arg(DocumentName),
                             jqLoadStr(55006), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  try {
    report->SaveToFile(DocumentName);
  } catch (const std::exception& e) {
    ShowError(e);
    return;
  }
  DocumentOnDisk = DiskStamp(DocumentName);
  Saved = true;
  SetModified(false);
}

void TjqDesignerForm::N20Click() {
  Saved = false;
  TjqReport* report = jqCurReport;
  if (!report) return;
  if (jqDesignerComponent && jqDesignerComponent->OnSaveReport) {
    QString name = DocumentName;
    bool saved = true;
    jqDesignerComponent->OnSaveReport(report, name, true, saved);
    if (saved) {
      SetDocumentName(name);
      Saved = true;
      SetModified(false);
    }
    return;
  }
  SaveDialog1->Filter = jqLoadStr(55213) + QStringLiteral(" (*.jqf)|*.jqf|") + jqLoadStr(55481) +
                        QStringLiteral(" (*.jq3)|*.jq3|") + jqLoadStr(55214) +
                        QStringLiteral(" (*.jqt)|*.jqt|") + jqLoadStr(55215) +
                        QStringLiteral(" (*.jqd)|*.jqd");
  if (jqDesignerComponent && !jqDesignerComponent->SaveDir.isEmpty()) {
    SaveDialog1->InitialDir = jqDesignerComponent->SaveDir;
  }
  SaveDialog1->FileName = DocumentName;
  SaveDialog1->FilterIndex = 1;
  if (!SaveDialog1->Execute()) return;
  const QString chosen = SaveDialog1->FileName;
  try {
    switch (SaveDialog1->FilterIndex) {
      case 1: {
        const QString name = WithExtension(chosen, QStringLiteral(".jqf"));
        report->SaveToFile(name);
        SetDocumentName(name);
        Saved = true;
        break;
      }
      case 2:
        // The successor file is written only: it is an export, not the document.
        report->SaveToJq3File(WithExtension(chosen, QStringLiteral(".jq3")));
        return;
      case 3:
        Saved = SaveAsTemplate(WithExtension(chosen, QStringLiteral(".jqt")));
        break;
      case 4:
        report->Dictionary->SaveToFile(WithExtension(chosen, QStringLiteral(".jqd")));
        return;
      default:
        return;
    }
  } catch (const std::exception& e) {
    Saved = false;
    ShowError(e);
    return;
  }
  if (Saved) SetModified(false);
}

bool TjqDesignerForm::FormCloseQuery() {
  if (!jqCurReport || !IsModified() || !FullDesign) return true;
  if (jqDesignerComponent && !jqDesignerComponent->CloseQuery) return true;
  switch (AskToSave(DocumentName)) {
    case IDNO:
      SetModalResult(mrCancel);
      return true;
    case IDYES:
      FileBtn3Click();
      return Saved;
    default:
      return false;
  }
}

void TjqDesignerForm::FileBtn4Click() {
  TjqReport* report = jqCurReport;
  if (!report) return;
  const bool modalPreview = report->ModalPreview;
  TComponent* const preview = report->Preview();
  ProcessMessages();
  report->ModalPreview = true;
  std::exception_ptr failure;
  TjqInputHold hold;
  try {
    UnselectAll();
    RepaintPage();
    // The build reads the report back from its copy: every object and page is new after it.
    jqSelectionAnchor = nullptr;
    EditedPage = nullptr;
    Surface->DrawingSuspended = true;
    if (InspForm) {
      InspForm->Frozen = true;
      // The build puts back its saved copy of the report: the listed object goes with the old one.
      InspForm->ListedObject = nullptr;
      InspForm->RowsChanged();
    }
    // The pages always appear in a preview window of their own.
    const bool built = report->PrepareReport();
    report->SetPreview(nullptr);
    if (built) report->ShowPreparedReport();
  } catch (...) {
    failure = std::current_exception();
  }
  report->ModalPreview = modalPreview;
  report->SetPreview(preview);
  activateWindow();
  Surface->DrawingSuspended = false;
  if (InspForm) InspForm->Frozen = false;
  SwitchPage(std::min(EditedPageIndex, std::max(0, report->Pages->Count() - 1)));
  SelectionChanged();
  InstallEditorHooks();
  if (jqDesignerComponent && jqDesignerComponent->OnShow) jqDesignerComponent->OnShow(this);
  Screen().SetCursor(crDefault);
  if (failure) std::rethrow_exception(failure);
}

void TjqDesignerForm::N8Click() {
  TjqReport* report = jqCurReport;
  if (!report) return;
  TjqDocOptForm form(nullptr, this);
  form.CB1->setChecked(!report->StayOnDefaultPrinter);
  form.CB2->setChecked(report->BuildInTwoPasses);
  form.CB3->setChecked(report->InfoProtected != 0);
  form.M1->setPlainText(report->InfoComment);
  form.E1->setText(report->InfoName);
  form.E2->setText(report->InfoAuthor);
  form.E3->setText(report->InfoVersionMajor);
  form.E4->setText(report->InfoVersionMinor);
  form.E5->setText(report->InfoVersionRelease);
  form.E6->setText(report->InfoVersionBuild);
  form.LM1->setText(DateTimeToStr(report->InfoCreated));
  form.LM2->setText(DateTimeToStr(report->InfoChanged));
  if (form.ShowModal() == mrOk) {
    report->StayOnDefaultPrinter = !form.CB1->isChecked();
    report->BuildInTwoPasses = form.CB2->isChecked();
    if (jqGlobalPrinter && form.LB1->currentRow() >= 0) {
      report->ChangePrinter(jqGlobalPrinter->SelectedIndex, form.LB1->currentRow());
    }
    SetModified(true);
    report->InfoComment = form.M1->toPlainText();
    report->InfoName = form.E1->text();
    report->InfoAuthor = form.E2->text();
    report->InfoVersionMajor = form.E3->text();
    report->InfoVersionMinor = form.E4->text();
    report->InfoVersionRelease = form.E5->text();
    report->InfoVersionBuild = form.E6->text();
    if (report->InfoProtected == 0 && form.CB3->isChecked()) {
      TjqPasswForm password(nullptr, this);
      if (password.ShowModal() == mrOk) {
        password.L1->setText(password.L2->text());
        const QString first = password.E1->text();
        password.E1->clear();
        if (password.ShowModal() == mrOk && password.E1->text() == first) {
          report->InfoProtected = 1;
          report->SetOpenPassword(first);
        } else {
          form.CB3->setChecked(false);
        }
      } else {
        report->SetOpenPassword(QString());
        form.CB3->setChecked(false);
        report->InfoProtected = 0;
      }
    }
    report->InfoProtected = form.CB3->isChecked() ? 1 : 0;
    if (report->InfoProtected == 0) report->SetOpenPassword(QString());
  }
  SwitchPage(EditedPageIndex);
}

}  // namespace quarnel
