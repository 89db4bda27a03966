#include "engine/model/dialog_control.h"

#include <QImage>
#include <QWidget>

#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/component.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"

namespace quarnel {

namespace {

// One-pixel strips of a raised edge: light on the top and left, dark on the bottom and right.
void EdgeRing(TCanvas& c, const TRect& r, TColor light, TColor dark) {
  if (r.IsEmpty()) return;
  c.Brush().SetColor(light);
  c.FillRect(TRect(r.Left, r.Top, r.Right - 1, r.Top + 1));
  c.FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
  c.Brush().SetColor(dark);
  c.FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  c.FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom));
}

}  // namespace

TjqControl::TjqControl() {
  TypeCode = otAddIn;
  FillColor = clBtnFace;
  FrameTyp = 0;
}

TjqControl::~TjqControl() { delete pocket_.data(); }

QWidget* TjqControl::ControlPocket() {
  if (!pocket_) {
    pocket_ = new QWidget(jqDialogForm, Qt::Window);
    // Fonts and colours come from the dialog form, as they would to a child of it.
    pocket_->setAttribute(Qt::WA_WindowPropagation);
  }
  return pocket_;
}

bool TjqControl::Parked() const {
  return PlatformControl && pocket_ && PlatformControl->parentWidget() == pocket_;
}

void TjqControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqView::SetPropValue(propertyName, value);
  if (PlatformControl && AnsiUpperCase(propertyName) == u"VISIBLE")
    PlatformControl->setVisible(Visible);
}

void TjqControl::DefineProperties() {
  ClearPropList();
  AddProperty(QStringLiteral("Name"), pkText | pkSingleSelection);
  AddProperty(QStringLiteral("Left"), pkPixels);
  AddProperty(QStringLiteral("Top"), pkPixels);
  AddProperty(QStringLiteral("Width"), pkPixels);
  AddProperty(QStringLiteral("Height"), pkPixels);
  AddProperty(QStringLiteral("Visible"), pkBoolean);
  AddProperty(QStringLiteral("Restrictions"), pkEditor, jqRestrictionsEditor);
}

void TjqControl::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  if (PlatformControl) PlatformControl->resize(std::max(0, Width), std::max(0, Height));
  BeginDraw();
  PaintDesignControl();
  EndDraw();
}

void TjqControl::FillPopupMenu(QMenu*) {}

void TjqControl::PaintDesignControl() {
  if (!Canvas || Width < 0 || Height < 0) return;
  QImage image(Width + 1, Height + 1, QImage::Format_RGB32);
  image.fill(ColorToQColor(clBtnFace));
  if (PlatformControl) {
    PlatformControl->move(0, 0);
    PlatformControl->render(&image, QPoint(0, 0), QRegion(),
                            QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  Canvas->DrawImage(TRect(Left, Top, Left + Width + 1, Top + Height + 1), image,
                    TRect(0, 0, Width + 1, Height + 1));
}

void TjqControl::PlaceControl(QWidget* form) {
  if (!PlatformControl) return;
  PlatformControl->setParent(form);
  PlatformControl->setGeometry(Left, Top, Width, Height);
}

TjqNonVisualControl::TjqNonVisualControl() : FixupList(std::make_unique<TjqVariables>()) {
  IconBitmap = jqLocale()->LoadBmp(QStringLiteral("JQ_NONVISUALCOMPONENT"));
  if (!IconBitmap) IconBitmap = std::make_unique<TBitmap>();
  Width = IconSize;
  Height = IconSize;
}

TjqNonVisualControl::~TjqNonVisualControl() = default;

void TjqNonVisualControl::SetPropValue(const QString& propertyName, const Variant& value) {
  // The component is renamed first: a name it refuses leaves both names as they were.
  if (WrappedComponent && AnsiUpperCase(propertyName) == u"NAME")
    WrappedComponent->SetName(value.AsString());
  TjqControl::SetPropValue(propertyName, value);
}

void TjqNonVisualControl::DefineProperties() {
  ClearPropList();
  AddProperty(QStringLiteral("Name"), pkText | pkSingleSelection);
  AddProperty(QStringLiteral("Restrictions"), pkEditor, jqRestrictionsEditor);
}

void TjqNonVisualControl::Draw(TCanvas* canvas) {
  Width = IconSize;
  Height = IconSize;
  PrepareDraw(canvas);
  BeginDraw();
  {
    // Drawn on the button face; the design keeps its own fill.
    const TjqScopedValue<TColor> face(FillColor, clBtnFace);
    DrawBackground();
  }
  PaintDesignControl();
  EndDraw();
}

void TjqNonVisualControl::WriteXMLElement(TStream& stream) {
  TjqView::WriteXMLElement(stream);
  TMemoryStream props;
  WritePropdata(props);
  jqXMLWrite(stream, QStringLiteral(" Propdata=\"") + jqStreamToHex(props) + u'"');
}

void TjqNonVisualControl::WritePropdata(TStream& props) {
  jqWriteComponentPropName(props, QStringLiteral("pLeft"));
  jqWriteComponentInteger(props, Left);
  jqWriteComponentPropName(props, QStringLiteral("pTop"));
  jqWriteComponentInteger(props, Top);
}

// A property name: a length byte and the characters.
void jqWriteComponentPropName(TStream& stream, const QString& name) {
  const QByteArray bytes = name.toLatin1().left(255);
  stream.WriteUInt8(static_cast<quint8>(bytes.size()));
  stream.WriteBytes(bytes);
}

// An integer: the smallest of the three integer kinds.
void jqWriteComponentInteger(TStream& stream, qint32 value) {
  if (value >= -128 && value <= 127) {
    stream.WriteUInt8(2);
    stream.WriteInt8(static_cast<qint8>(value));
  } else if (value >= -32768 && value <= 32767) {
    stream.WriteUInt8(3);
    stream.WriteInt16(static_cast<qint16>(value));
  } else {
    stream.WriteUInt8(4);
    stream.WriteInt32(value);
  }
}

// Texts go as UTF-8 (value kind 20, a 32-bit length), so nothing is lost.
void jqWriteComponentString(TStream& stream, const QString& value) {
  const QByteArray bytes = value.toUtf8();
  stream.WriteUInt8(20);
  stream.WriteInt32(static_cast<qint32>(bytes.size()));
  stream.WriteBytes(bytes);
}

void jqWriteComponentIdent(TStream& stream, const QString& ident) {
  const QByteArray bytes = ident.toLatin1().left(255);
  stream.WriteUInt8(7);
  stream.WriteUInt8(static_cast<quint8>(bytes.size()));
  stream.WriteBytes(bytes);
}

void jqBeginComponentCollection(TStream& stream) { stream.WriteUInt8(14); }
void jqBeginComponentItem(TStream& stream) { stream.WriteUInt8(1); }
void jqEndComponentList(TStream& stream) { stream.WriteUInt8(0); }

void TjqNonVisualControl::PaintDesignControl() {
  if (!Canvas) return;
  EdgeRing(*Canvas, DrawArea, cl3DLight, cl3DDkShadow);
  EdgeRing(*Canvas, DrawArea.Inflate(-1, -1), clBtnHighlight, clBtnShadow);
  if (IconBitmap && !IconBitmap->Empty())
    Canvas->Draw(DrawArea.Left + 2, DrawArea.Top + 2, *IconBitmap);
}

std::unique_ptr<TBitmap> jqMakeNonVisualComponentBitmap() {
  // A small stack of three tables: the shape data components draw on a dialog page.
  auto bitmap = std::make_unique<TBitmap>(24, 24);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(clBtnFace);
  c.FillRect(TRect(0, 0, 24, 24));
  for (int i = 0; i < 3; ++i) {
    const int x = 3 + i * 3;
    const int y = 3 + i * 4;
    c.Brush().SetColor(clWhite);
    c.Pen().SetColor(clGray);
    c.Rectangle(x, y, x + 14, y + 10);
    c.Brush().SetColor(clNavy);
    c.FillRect(TRect(x + 1, y + 1, x + 13, y + 3));
  }
  return bitmap;
}

}  // namespace quarnel
