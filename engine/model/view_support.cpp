#include "engine/model/view_support.h"

#include <QAction>
#include <QMenu>
#include <cmath>

#include "engine/model/designer_protocol.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "engine/model/view.h"
#include "platform/db/dataset.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

void jqSetDesignFont(TCanvas& c) {
  c.Font().SetName(QStringLiteral("Arial"));
  c.Font().SetHeight(-MulDiv(8, c.Font().PixelsPerInch(), 72));
  c.Font().SetStyle(0);
  c.Font().SetColor(clBlack);
  c.Font().SetCharset(quint8(jqCharset));
  c.Font().SetEscapement(0);
}

void jqChangeSelection(quint16 forbidden, const std::function<void(TjqView* view)>& change) {
  TjqReportDesigner* designer = jqCurrentDesigner;
  if (!designer) return;
  designer->BeforeObjectsChange();
  if (designer->EditedPage && jqModelLinks.PageObjects) {
    for (TjqView* v : jqModelLinks.PageObjects(designer->EditedPage))
      if (v->Selected && (v->Restrictions & forbidden) == 0) change(v);
  }
  designer->AfterObjectsChange();
}

QAction* jqAddFlagItem(QMenu* popup, const QString& caption, TjqView* view, quint16 flag,
                       TjqMenuTarget target) {
  QAction* item = popup->addAction(caption);
  item->setCheckable(true);
  item->setChecked((view->Flags & flag) != 0);
  auto set = [flag](TjqView* v, bool on) {
    v->Flags = on ? quint16(v->Flags | flag) : quint16(v->Flags & ~flag);
  };
  if (target == TjqMenuTarget::Selection) {
    QObject::connect(item, &QAction::triggered, item, [set](bool checked) {
      jqChangeSelection(jqrDontModify, [&](TjqView* v) { set(v, checked); });
    });
  } else {
    // The menu lives only while it is shown, and the view outlives it.
    QObject::connect(item, &QAction::triggered, item, [view, set](bool checked) {
      if (view->Restrictions & jqrDontModify) return;
      TjqReportDesigner* designer = jqCurrentDesigner;
      if (designer) designer->BeforeObjectsChange();
      set(view, checked);
      if (designer) designer->AfterObjectsChange();
    });
  }
  return item;
}

void jqWriteXMLAttr(TStream& stream, const QString& name, const QString& value) {
  jqXMLWrite(stream, QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"'));
}

void jqWriteXMLAttr(TStream& stream, const QString& name, qint64 value) {
  jqWriteXMLAttr(stream, name, QString::number(value));
}

void jqWriteXMLDataFieldAttrs(TStream& stream, const QString& reference) {
  TDataSet* dataSet = nullptr;
  QString fieldName;
  try {
    jqGetDataSetAndField(reference, dataSet, fieldName);
  } catch (const Exception&) {
    dataSet = nullptr;  // a reference that names nothing writes no data field
  }
  if (!dataSet || fieldName.isEmpty()) return;
  const TComponent* owner = dataSet->Owner();
  jqWriteXMLAttr(
      stream, QStringLiteral("DataSet"),
      jqStrToXML((owner ? owner->Name() : QString()) + QLatin1Char('.') + dataSet->Name()));
  jqWriteXMLAttr(stream, QStringLiteral("DataField"), jqStrToXML(fieldName));
}

}  // namespace quarnel
