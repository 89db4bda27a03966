#pragma once
// What the preview window's units share: help tags, the desk colour, the event guard, the pages
// lent for one operation and the page helpers. Used only inside engine/preview.
#include <QString>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <vector>

#include "engine/files/prepared_pages.h"
#include "engine/preview/preview_form.h"
#include "platform/graphics/color.h"
#include "platform/graphics/rect.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"

namespace quarnel::preview_detail {

// Help-context numbers of the window's controls.
constexpr int kTagZoom = 200;
constexpr int kTagOpen = 201;
constexpr int kTagSave = 202;
constexpr int kTagPrint = 203;
constexpr int kTagFind = 204;
constexpr int kTagExit = 205;
constexpr int kTagStatus = 206;
constexpr int kTagPageArea = 207;
const char* const kTagProperty = "Tag";

constexpr TColor kDeskColor = 0x808080;

// No exception may leave a Qt event handler: a failure is shown to the user there.
template <class F>
void HandleEvent(F&& work) {
  GuardEvent(std::forward<F>(work));
}

inline void SetHelpTag(QWidget* widget, int tag) { widget->setProperty(kTagProperty, tag); }

// The prepared pages lent to the report for one operation; they come back when it ends, also
// when it fails.
class TPagesLent final {
 public:
  explicit TPagesLent(TjqPreviewForm& form) : form_(form), report_(form.ShownReport) {
    form_.ReturnPages();
  }
  ~TPagesLent() { form_.TakePages(report_); }
  TPagesLent(const TPagesLent&) = delete;
  TPagesLent& operator=(const TPagesLent&) = delete;

 private:
  TjqPreviewForm& form_;
  TjqReport* report_;
};

inline std::vector<TRect> PageRects(const TjqEMFPages& pages) {
  std::vector<TRect> rects;
  rects.reserve(size_t(pages.Count()));
  for (int i = 0; i < pages.Count(); ++i) rects.push_back(pages.Pages(i).PageRect);
  return rects;
}

// The page number of a page link ("@" and a number), or 0 when the text is none.
inline int PageLinkNumber(const QString& text, bool wholeText) {
  const int at = text.indexOf(u'@');
  if (at < 0 || at + 1 >= text.size() || (wholeText && at != 0)) return 0;
  bool ok = false;
  const int number = text.mid(at + 1).trimmed().toInt(&ok);
  if (!ok) return 0;
  return std::max(number, 1);
}

}  // namespace quarnel::preview_detail
