#include "report_addins/ole/ole_view.h"

#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <cmath>

#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ole/ole_container.h"
#include "platform/rtl/streams.h"
#include "platform/ui/screen.h"
#include "report_addins/addin_module.h"

namespace quarnel {

namespace {

TjqOleForm* gOleForm = nullptr;

std::unique_ptr<TBitmap> DrawOlePicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(clTeal);
  c.FillRect(TRect(2, 2, 10, 10));
  c.Brush().SetColor(clMaroon);
  c.FillRect(TRect(6, 6, 14, 14));
  return bmp;
}

// Paints the dialog container's presentation, or its placeholder.
class TOlePreview final : public QWidget {
 public:
  TOlePreview(TOleContainer& container, QWidget* parent) : QWidget(parent), c_(container) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TImageCanvas canvas(&image);
      if (!c_.Draw(canvas, TRect(0, 0, width(), height()))) {
        canvas.Font().SetName(QStringLiteral("Arial"));
        canvas.Font().SetSize(8);
        canvas.TextOut(20, 3, QStringLiteral("[OLE]"));
      }
      canvas.EndPaint();
    }
    QPainter(this).drawImage(0, 0, image);
  }

 private:
  TOleContainer& c_;
};

}  // namespace

TjqOleForm* jqOleForm() { return gOleForm; }

TjqOleForm::TjqOleForm() : OleContainer1(std::make_unique<TOleContainer>()) {
  SetName(QStringLiteral("jqOleForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // The buttons are wide enough for "Редактировать".
  SetClientSize(442, 270);
  OleView = new TOlePreview(*OleContainer1, this);
  OleView->setObjectName(QStringLiteral("OleContainer1"));
  OleView->setGeometry(4, 8, 325, 257);
  Button1 = new QPushButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(340, 8, 96, 25);
  Button2 = new QPushButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(340, 40, 96, 25);
  Button4 = new QPushButton(this);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button4->setGeometry(340, 240, 96, 25);
  // Inserting and editing need the object's server application, which this system cannot run.
  const QString why = QStringLiteral("Недоступно: в этой системе нет серверов OLE-объектов");
  for (QPushButton* b : {Button1, Button2}) {
    b->setEnabled(false);
    b->setToolTip(why);
  }
  QObject::connect(Button4, &QPushButton::clicked, this, [this] { SetModalResult(1); });
}

TjqOleForm::~TjqOleForm() = default;

void TjqOleForm::FormShow() {
  SetCaption(jqLoadStr(53550));
  Button1->setText(jqLoadStr(53551));
  Button2->setText(jqLoadStr(53552));
  Button4->setText(jqLoadStr(53553));
  OleView->update();
}

TjqOLEView::TjqOLEView() : OleContainer(std::make_unique<TOleContainer>()) {
  Flags = flStretched;
  NameStem = QStringLiteral("Ole");
}

TjqOLEView::~TjqOLEView() = default;

void TjqOLEView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqView::SetPropValue(propertyName, value);
  if (propertyName.toUpper() == u"STRETCHED") {
    if (value.AsBoolean())
      Flags |= flStretched;
    else
      Flags &= ~flStretched;
  }
}

Variant TjqOLEView::GetPropValue(const QString& propertyName) {
  Variant result = TjqView::GetPropValue(propertyName);
  if (result.IsNull() && propertyName.toUpper() == u"STRETCHED")
    result = Variant((Flags & flStretched) != 0);
  return result;
}

void TjqOLEView::DefineProperties() {
  TjqView::DefineProperties();
  AddProperty(QStringLiteral("OLE"), pkEditor | pkSingleSelection,
              [this](TObject*) { ShowEditor(); });
  AddProperty(QStringLiteral("Stretched"), pkBoolean);
  AddProperty(QStringLiteral("DataField"), pkText | pkEditor | pkSingleSelection,
              jqDataFieldEditor);
}

void TjqOLEView::LoadFromBlobField(TField* field) {
  TMemoryStream stream;
  jqAssignBlobTo(field, stream);
  stream.SetPosition(0);
  OleContainer->LoadFromStream(stream);
}

void TjqOLEView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  BeginDraw();
  DrawBackground();
  if (Width > 0 && Height > 0) {
    TCanvas& c = *canvas;
    if (!OleContainer->HasObject() || !DrawObject(c)) {
      c.Font().SetName(QStringLiteral("Arial"));
      c.Font().SetSize(8);
      c.Font().SetStyle(0);
      c.Font().SetColor(clBlack);
      c.SetBkMode(TRANSPARENT);
      c.ExtTextOut(DrawArea.Left + 20, DrawArea.Top + 3, ETO_CLIPPED, &DrawArea,
                   QStringLiteral("[OLE]"));
      if (const auto empty = jqLocale()->LoadBmp(QStringLiteral("JQ_EMPTY")))
        c.Draw(DrawArea.Left + 1, DrawArea.Top + 2, *empty);
    }
  }
  DrawFrame();
  EndDraw();
}

bool TjqOLEView::DrawObject(TCanvas& canvas) {
  if (Flags & flStretched) return OleContainer->Draw(canvas, DrawArea);
  // Not stretched, the object keeps its own extent inside the view and is cut at the view's edge.
  const QSize extent = OleContainer->Extent();
  if (extent.isEmpty()) return false;
  const int ppi = Screen().PixelsPerInch();
  const TRect own(DrawArea.Left, DrawArea.Top,
                  DrawArea.Left + int(std::lround(double(extent.width()) * ppi / 2540 * ScaleX)),
                  DrawArea.Top + int(std::lround(double(extent.height()) * ppi / 2540 * ScaleY)));
  const int saved = canvas.SaveDC();
  canvas.IntersectClipRect(DrawArea);
  const bool drawn = OleContainer->Draw(canvas, own);
  canvas.RestoreDC(saved);
  return drawn;
}

void TjqOLEView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  OleContainer->DestroyObject();
  if (jqReadByte(stream) != 0) OleContainer->LoadFromStream(stream);
}

void TjqOLEView::SaveToStream(TStream& stream) {
  TjqView::SaveToStream(stream);
  const bool has = OleContainer->HasObject();
  jqWriteByte(stream, has ? 1 : 0);
  if (has) OleContainer->SaveToStream(stream);
}

void TjqOLEView::ShowEditor() {
  TjqOleForm* form = gOleForm;
  if (!form) return;
  form->OleContainer1->Assign(*OleContainer);
  form->FormShow();
  if (form->ShowModal() == 1) {
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    OleContainer->Assign(*form->OleContainer1);
  }
  form->OleContainer1->DestroyObject();
}

void jqRegisterOLEView() {
  if (!gOleForm) gOleForm = new TjqOleForm();
  jqRegisterAddInView(jqViewClassOf<TjqOLEView>(), QStringLiteral("JQ_OLEVIEW"), DrawOlePicture,
                      QStringLiteral("55222"));
}

void jqUnRegisterOLEView() {
  jqReleaseAddInView(jqViewClassOf<TjqOLEView>());
  delete gOleForm;
  gOleForm = nullptr;
}

}  // namespace quarnel
