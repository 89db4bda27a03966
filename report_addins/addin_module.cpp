#include "report_addins/addin_module.h"

#include <QHash>
#include <memory>

#include "engine/model/model_links.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/view.h"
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

void jqAddInStreamOut(TjqView& view, TStream& stream, const std::function<void()>& runScript,
                      const std::function<void()>& adjust) {
  view.PrepareDraw(view.Canvas);
  view.ExpandedMemo.Assign(view.Memo);
  if (jqModelLinks.DoBeforePrint && jqCurReport)
    jqModelLinks.DoBeforePrint(jqCurReport, view.ExpandedMemo, &view);
  runScript();
  if (!view.Visible) return;
  TjqScopedValue<QString> keepTag(view.Tag);
  if (view.Tag.contains(u'[')) view.ExpandVariables(view.Tag);
  adjust();
  jqWriteByte(stream, view.TypeCode);
  jqWriteString(stream, view.ClassName());
  view.SaveToStream(stream);
}

}  // namespace quarnel
