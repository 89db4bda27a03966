#include "report_addins/addin_module.h"

#include <QHash>
#include <memory>

#include "platform/graphics/bitmap.h"

namespace quarnel {

namespace {

// The palette pictures by class, kept until their entries are gone.
QHash<TjqViewClass, std::shared_ptr<TBitmap>>& Pictures() {
  static QHash<TjqViewClass, std::shared_ptr<TBitmap>> pictures;
  return pictures;
}

bool Registered(TjqViewClass viewClass) {
  for (int i = 0; i < jqAddInsCount; ++i)
    if (jqAddIns[i].ViewClass == viewClass) return true;
  return false;
}

}  // namespace

void jqRegisterAddInView(TjqViewClass viewClass, const QString& resourceName, TjqBitmapFactory draw,
                         const QString& hint) {
  jqRegisterBitmapResource(resourceName, std::move(draw));
  if (Registered(viewClass)) return;
  std::shared_ptr<TBitmap> picture(jqLocale()->LoadBmp(resourceName).release());
  jqRegisterObject(viewClass, picture.get(), hint);
  Pictures().insert(viewClass, std::move(picture));
}

void jqReleaseAddInView(TjqViewClass viewClass) {
  if (!Registered(viewClass)) Pictures().remove(viewClass);
}

}  // namespace quarnel
