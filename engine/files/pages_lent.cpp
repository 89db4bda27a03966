#include "engine/files/pages_lent.h"

#include <QObject>
#include <exception>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "platform/ui/application.h"

namespace quarnel {

TjqPanelPagesLent::TjqPanelPagesLent(TjqReport& report) : report_(report) {
  auto* holder = dynamic_cast<TjqPagesHolder*>(report.Preview());
  auto* object = dynamic_cast<QObject*>(report.Preview());
  if (!holder || !object || report.PreparedPages->Count() != 0 || !holder->HoldsPages()) return;
  holder->ReleasePages();
  holder_ = holder;
  holderObject_ = object;
}

TjqPanelPagesLent::~TjqPanelPagesLent() {
  if (!holder_ || !holderObject_) return;
  try {
    holder_->AttachReport(&report_);
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
}

}  // namespace quarnel
