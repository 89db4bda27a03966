#pragma once
// Lending a report's prepared pages. While a preview panel shows a report it holds the report's
// prepared pages and the report holds an empty list; a report operation on the pages (export,
// print) borrows them for its duration. The holder is known here only by this interface, so that
// printing and exporting do not depend on the preview window.
#include <QPointer>

class QObject;

namespace quarnel {

class TjqReport;

// Whatever holds a report's prepared pages while showing them (the preview panel).
class TjqPagesHolder {
 public:
  virtual ~TjqPagesHolder() = default;
  virtual bool HoldsPages() const = 0;
  // Gives the pages back to the report they came from.
  virtual void ReleasePages() = 0;
  // Takes the report's pages again and shows them.
  virtual void AttachReport(TjqReport* report) = 0;
};

// A holder that holds the report's pages hands them back for one report operation and takes
// them again when the operation ends, also when it fails.
class TjqPanelPagesLent final {
 public:
  explicit TjqPanelPagesLent(TjqReport& report);
  ~TjqPanelPagesLent();
  TjqPanelPagesLent(const TjqPanelPagesLent&) = delete;
  TjqPanelPagesLent& operator=(const TjqPanelPagesLent&) = delete;

 private:
  TjqReport& report_;
  TjqPagesHolder* holder_ = nullptr;
  // Watches the holder's window, so that a holder freed during the operation is not called.
  QPointer<QObject> holderObject_;
};

}  // namespace quarnel
