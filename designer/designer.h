#pragma once
// The designer module: the TjqDesigner component that a host form places to set the designer's
// folders and events, and the module's start-up and teardown, which make TjqDesignerForm the
// engine's designer and give the preview the designer's tool buttons and placement store.
#include <QString>
#include <functional>

#include "platform/rtl/component.h"

namespace quarnel {

class TjqReport;

// Replaces the open dialog: sets reportName and opened.
using TLoadReportEvent = std::function<void(TjqReport* report, QString& reportName, bool& opened)>;
// Replaces the save dialogs: sets reportName and saved.
using TSaveReportEvent =
    std::function<void(TjqReport* report, QString& reportName, bool saveAs, bool& saved)>;

class TjqDesigner : public TComponent {
  QUARNEL_OBJECT(TjqDesigner, TComponent)

 public:
  // Raises "You already have one TjqDesigner component" when one exists.
  explicit TjqDesigner(TComponent* owner = nullptr);
  ~TjqDesigner() override;

  bool CloseQuery = true;
  bool HideDisabledButtons = true;
  QString OpenDir;
  QString SaveDir;
  QString TemplateDir;
  TLoadReportEvent OnLoadReport;
  TSaveReportEvent OnSaveReport;
  // Raised at the end of every showing of the designer window, with the window as sender.
  TNotifyEvent OnShow;
};

// The single designer component, nullptr when none exists.
extern TjqDesigner* jqDesignerComponent;

// Shows the designer's help topic (0: the contents); filled by the application shell, unset
// nothing is shown.
extern std::function<void(int topic)> jqDesignerHelpTopic;

// Once at start-up, after jqRegisterPreview; jqDoneDesigner undoes it.
void jqRegisterDesigner();
void jqDoneDesigner();

class TjqDesignerScope final {
 public:
  TjqDesignerScope() { jqRegisterDesigner(); }
  ~TjqDesignerScope() { jqDoneDesigner(); }
  TjqDesignerScope(const TjqDesignerScope&) = delete;
  TjqDesignerScope& operator=(const TjqDesignerScope&) = delete;
};

}  // namespace quarnel
