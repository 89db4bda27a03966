#pragma once
// Shared set-up of the preview tests: the engine with its views, report links, export driver
// and preview registered, the printer module on a file back end (no printers unless a test adds
// one), scripted answers for the standard dialogs, and a report whose prepared pages are made
// directly from memos.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/preview/export_filter.h"
#include "engine/preview/preview_form.h"
#include "engine/preview/preview_layout.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/printing/file_backend.h"
#include "platform/printing/printer.h"
#include "platform/rtl/streams.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

struct MemoItem {
  QString Text;
  TRect Bounds;  // left, top, right, bottom in engine pixels
  quint16 Frame = 0;
  QString Name = {};
  QString Tag = {};
  TColor Fill = clTransparent;
  int Size = 10;
  TFontStyles Style = 0;
};

class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() : files(scratchDir()) {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqRegisterExportDriver();
    jqRegisterPreview();
    platformScope.emplace(platform);
    printerScope.emplace();
    UseReport(new TjqReport(owner.get()));
  }
  ~PreviewTest() override {
    owner.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    jqCurReport = jqMasterReport = nullptr;
    jqCurView = nullptr;
    jqCurPage = nullptr;
    jqLastZoomScale = 1.0;
    jqLastZoomMode = 0;
    jqDesignerClass = nullptr;
    printerScope.reset();
    platformScope.reset();
  }

  // Makes r (created on owner) the report of the test, with one design page, no progress window
  // and a non-modal preview.
  void UseReport(TjqReport* r) {
    delete report;
    report = r;
    report->SetName(QStringLiteral("Report1"));
    report->ShowProgress = false;
    report->ModalPreview = false;
    jqCurReport = report;
    report->Pages->Add();
  }

  // Appends a prepared page (the paper of the report's first page) holding the views; a view
  // without a name is named after its stem and place ("Memo1").
  int AddViews(std::vector<std::unique_ptr<TjqView>> views) {
    TjqEMFPages& pages = *report->PreparedPages;
    const int index = pages.Count();
    pages.Insert(index, *report->Pages->Pages(0));
    pages.RebuildPage(index);
    TjqPage& page = *pages.Pages(index).Page;
    for (auto& view : views) {
      if (view->Name.isEmpty()) view->Name = view->NameStem + QString::number(page.Count() + 1);
      page.Add(std::move(view));
    }
    pages.SavePage(index);
    pages.Pages(index).Page.reset();
    return index;
  }

  // Appends a prepared page holding the memos.
  int AddPage(std::initializer_list<MemoItem> memos) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (const MemoItem& item : memos) {
      auto memo = std::make_unique<TjqMemoView>();
      memo->Name = item.Name;
      memo->SetBounds(item.Bounds.Left, item.Bounds.Top, item.Bounds.Width(), item.Bounds.Height());
      memo->Memo.SetText(item.Text);
      memo->FrameTyp = item.Frame;
      memo->Tag = item.Tag;
      memo->FillColor = item.Fill;
      memo->Font.SetName(QStringLiteral("Arial"));
      memo->Font.SetSize(item.Size);
      memo->Font.SetStyle(item.Style);
      views.push_back(std::move(memo));
    }
    return AddViews(std::move(views));
  }

  // Adds a platform printer (before the printer module starts it is listed by it).
  void AddPrinter(const QString& name) {
    printerScope.reset();
    files.AddPrinter(TFilePrintBackend::StandardPrinter(name));
    files.SetDefaultPrinter(name);
    platform.Refresh();
    printerScope.emplace();
  }

  // The preview window the report opened, or nullptr.
  TjqPreviewForm* OpenedForm() const {
    for (int i = 0; i < report->ComponentCount(); ++i)
      if (auto* f = dynamic_cast<TjqPreviewForm*>(report->Components(i))) return f;
    return nullptr;
  }

  // Opens the preview non-modally with a page box of a known size.
  TjqPreviewForm* ShowPreview(int width = 820, int height = 700) {
    report->ShowPreparedReport();
    TjqPreviewForm* form = OpenedForm();
    if (!form) return nullptr;
    form->SetWindowState(wsNormal);
    form->resize(width, height);
    QApplication::processEvents();
    return form;
  }

  TFilePrintBackend files;
  TPrinter platform{files};
  std::optional<TPrinterScope> platformScope;
  TjqEngineScope engine;
  std::optional<TjqPrinterScope> printerScope;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  // Reports are placed on an owner, as on a form: the build finds data sets through it.
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
  TjqReport* report = nullptr;  // owned by owner
};

// A filter that records every call it receives, one line per call.
class TRecordingFilter final : public TjqExportFilter {
 public:
  explicit TRecordingFilter(TComponent* owner = nullptr) : TjqExportFilter(owner) {}

  int ShowModal() override {
    calls << QStringLiteral("ShowModal");
    if (onShowModal) onShowModal();
    return modalResult;
  }
  void OnBeginDoc() override {
    calls << QStringLiteral("BeginDoc");
    Write("begin;");
    if (onBeginDoc) onBeginDoc();
  }
  void OnEndDoc() override {
    calls << QStringLiteral("EndDoc");
    Write("end;");
  }
  void OnBeginPage() override {
    calls << QStringLiteral("BeginPage");
    if (onBeginPage) onBeginPage();
  }
  void OnEndPage() override { calls << QStringLiteral("EndPage"); }
  void OnData(int x, int y, TjqView* view) override {
    calls << QStringLiteral("Data %1 %2,%3").arg(view->Name).arg(x).arg(y);
  }
  void OnText(const TRect&, int, TjqView* view, int lineFrameTyp, const QString& text,
              int) override {
    calls << QStringLiteral("Text %1 %2 %3").arg(view->Name, text).arg(lineFrameTyp);
  }

  void Write(const char* bytes) {
    if (OutputStream) OutputStream->Write(bytes, qint64(qstrlen(bytes)));
  }

  QStringList calls;
  int modalResult = 1;
  std::function<void()> onBeginPage;
  std::function<void()> onShowModal;
  std::function<void()> onBeginDoc;
};

}  // namespace quarnel::test
