#include "engine/views/picture_view.h"

#include <QAction>
#include <QFileInfo>
#include <QHash>
#include <QMenu>

#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

QHash<int, TObject*>& PictureHandles() {
  static QHash<int, TObject*> handles;
  return handles;
}

int nextPictureHandle = 1;

std::unique_ptr<TGraphic> GraphicOfKind(quint8 kind) {
  switch (kind) {
    case gkBitmap:
      return std::make_unique<TBitmap>();
    case gkMetafile:
      return std::make_unique<TMetafile>();
    case gkIcon:
      return std::make_unique<TIcon>();
    case gkJPEG:
      return std::make_unique<TJPEGImage>();
    default:
      return nullptr;
  }
}

std::unique_ptr<TGraphic> GraphicOfBlobType(quint8 blobType) {
  switch (blobType) {
    case btBMP:
      return std::make_unique<TBitmap>();
    case btJPG:
      return std::make_unique<TJPEGImage>();
    case btICO:
      return std::make_unique<TIcon>();
    case btWMF:
      return std::make_unique<TMetafile>();
    default:
      return nullptr;
  }
}

quint8 KindOf(const TGraphic& g) {
  if (g.InheritsFrom(TBitmap::StaticClassInfo())) return gkBitmap;
  if (g.InheritsFrom(TMetafile::StaticClassInfo())) return gkMetafile;
  if (g.InheritsFrom(TIcon::StaticClassInfo())) return gkIcon;
  if (g.InheritsFrom(TJPEGImage::StaticClassInfo())) return gkJPEG;
  return gkNone;
}

}  // namespace

int jqRegisterPictureHandle(TPicture* picture) {
  const int handle = nextPictureHandle++;
  PictureHandles().insert(handle, picture);
  return handle;
}

void jqReleasePictureHandle(int handle) { PictureHandles().remove(handle); }

TPicture* jqPictureByHandle(int handle) {
  TObject* object = PictureHandles().value(handle, nullptr);
  if (!object || !object->InheritsFrom(TPicture::StaticClassInfo()))
    throw EInvalidOperation(QStringLiteral("%1 is not a picture handle").arg(handle));
  return static_cast<TPicture*>(object);
}

TjqPictureView::TjqPictureView() : picture_(std::make_unique<TPicture>()) {
  TypeCode = otPicture;
  NameStem = QStringLiteral("Picture");
  Flags = flStretched | flKeepAspect;
  pictureHandle_ = jqRegisterPictureHandle(picture_.get());
  if (jqConsts) {
    jqConsts->SetVariable(QStringLiteral("btBMP"), int(btBMP));
    jqConsts->SetVariable(QStringLiteral("btJPG"), int(btJPG));
    jqConsts->SetVariable(QStringLiteral("btICO"), int(btICO));
    jqConsts->SetVariable(QStringLiteral("btWMF"), int(btWMF));
  }
}

TjqPictureView::~TjqPictureView() { jqReleasePictureHandle(pictureHandle_); }

void TjqPictureView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqView::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  auto flag = [&](quint16 bit) {
    Flags = value.AsBoolean() ? quint16(Flags | bit) : quint16(Flags & ~bit);
  };
  if (name == u"CENTER")
    flag(flCenter);
  else if (name == u"KEEPASPECT")
    flag(flKeepAspect);
  else if (name == u"BLOBTYPE")
    BlobType = quint8(value.AsInteger());
  else if (name == u"PICTURE")
    picture_->Assign(*jqPictureByHandle(value.AsInteger()));
}

Variant TjqPictureView::GetPropValue(const QString& propertyName) {
  Variant result = TjqView::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"CENTER") return (Flags & flCenter) != 0;
  if (name == u"KEEPASPECT") return (Flags & flKeepAspect) != 0;
  if (name == u"BLOBTYPE") return int(BlobType);
  if (name == u"PICTURE") return pictureHandle_;
  return result;
}

void TjqPictureView::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                              const Variant& arg3, Variant& answer) {
  TjqView::DoMethod(callName, arg1, arg2, arg3, answer);
  if (callName != u"LOADFROMFILE") return;
  const QString fileName = jqParser ? VarToStr(jqParser->Evaluate(arg1.AsString())) : QString();
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
    picture_->SetGraphic(nullptr);
    return;
  }
  try {
    picture_->LoadFromFile(fileName);
  } catch (const Exception& e) {
    // The picture keeps what it showed; the script's error names the object and the file.
    throw Exception(QStringLiteral("%1: рисунок из файла «%2» не загружен. %3")
                        .arg(Name, fileName, e.Message()));
  }
}

void TjqPictureView::DefineProperties() {
  TjqView::DefineProperties();
  AddProperty(QStringLiteral("Picture"), pkEditor, jqPictureEditor);
  AddProperty(QStringLiteral("Stretched"), pkBoolean);
  AddProperty(QStringLiteral("Center"), pkBoolean);
  AddProperty(QStringLiteral("KeepAspect"), pkBoolean);
  AddProperty(QStringLiteral("DataField"), pkText | pkEditor | pkSingleSelection,
              jqDataFieldEditor);
  AddEnumProperty(QStringLiteral("BlobType"), QStringLiteral("btBMP;btJPG;btICO;btWMF"),
                  {0, 1, 2, 3});
}

void TjqPictureView::LoadFromBlobField(TField* field) {
  picture_->SetGraphic(GraphicOfBlobType(BlobType));
  if (!field || field->IsNull()) {
    picture_->SetGraphic(nullptr);
    return;
  }
  if (TGraphic* graphic = picture_->Graphic()) {
    TMemoryStream data;
    jqAssignBlobTo(field, data);
    try {
      graphic->LoadFromStream(data);
    } catch (const Exception& e) {
      // One damaged value costs its own row's picture, not the report.
      picture_->SetGraphic(nullptr);
      const TDataSet* dataSet = field->DataSet();
      const int row = dataSet ? dataSet->RecNo() : -1;
      jqNoteBuild(QStringLiteral("%1: рисунок из поля %2%3 не удалось прочитать, он не выведен (%4)")
                      .arg(Name, field->FieldName(),
                           row > 0 ? QStringLiteral(" в строке %1").arg(row) : QString(),
                           e.Message()));
    }
  }
}

TRect TjqPictureView::TargetRect() const {
  const int pw = picture_->Width(), ph = picture_->Height();
  TRect target = DrawArea;
  if (Flags & flStretched) {
    if ((Flags & flKeepAspect) && pw > 0 && ph > 0) {
      const double kx = double(Width) / pw;
      const double ky = double(Height) / ph;
      if (kx >= ky)
        target.Right = target.Left + jqRoundPx(pw * ky);
      else
        target.Bottom = target.Top + jqRoundPx(ph * kx);
      if (Flags & flCenter)
        target = target.Offset((DrawArea.Width() - target.Width()) / 2,
                               (DrawArea.Height() - target.Height()) / 2);
    }
    return target;
  }
  const int w = jqRoundPx(pw * ScaleX), h = jqRoundPx(ph * ScaleY);
  int x = DrawArea.Left, y = DrawArea.Top;
  if (Flags & flCenter) {
    x += (DrawArea.Width() - w) / 2;
    y += (DrawArea.Height() - h) / 2;
  }
  return TRect(x, y, x + w, y + h);
}

void TjqPictureView::PaintGraphic(TCanvas& canvas, const TGraphic& graphic, const TRect& target) {
  if (!PrinterOutput || graphic.InheritsFrom(TMetafile::StaticClassInfo())) {
    canvas.StretchDraw(target, graphic);
    return;
  }
  if (graphic.InheritsFrom(TIcon::StaticClassInfo())) return;  // icons are not printed
  // The printer gets plain 24-bit pixels of the picture's own size, stretched by the device.
  TBitmap bits(graphic.Width(), graphic.Height(), pf24bit);
  bits.Canvas().Brush().SetColor(clWhite);
  bits.Canvas().FillRect(TRect(0, 0, graphic.Width(), graphic.Height()));
  bits.Canvas().Draw(0, 0, graphic);
  canvas.StretchDraw(target, bits);
}

void TjqPictureView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  BeginDraw();
  DrawBackground();
  TCanvas& c = *canvas;
  if (const TGraphic* graphic = picture_->Graphic(); graphic && !graphic->Empty()) {
    PaintGraphic(c, *graphic, TargetRect());
  } else if (Designing()) {
    jqSetDesignFont(c);
    c.SetBkMode(TRANSPARENT);
    c.ExtTextOut(Left + 20, Top + 3, ETO_CLIPPED, &DrawArea, jqLoadStr(55228));
    if (const auto empty = jqLocale()->LoadBmp(QStringLiteral("JQ_EMPTY")))
      c.Draw(Left + 1, Top + 2, *empty);
  }
  DrawFrame();
  EndDraw();
}

void TjqPictureView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  const quint8 kind = jqReadByte(stream);
  if (StreamVersion * 10 + SubVersion > 10) BlobType = jqReadByte(stream);
  const qint64 end = jqReadInteger(stream);
  const qint64 start = stream.Position();
  std::unique_ptr<TGraphic> graphic = GraphicOfKind(kind);
  // A picture needs at least one byte of data; a view without one may end where it starts.
  if (end > stream.Size() || end < start || (graphic && end == start))
    throw EReadError(QStringLiteral("рисунок %1: конец его данных (%2) лежит за пределами "
                                    "потока (от %3 до %4)")
                         .arg(Name)
                         .arg(end)
                         .arg(start + (graphic ? 1 : 0))
                         .arg(stream.Size()));
  undecoded_.clear();
  undecodedGraphic_ = nullptr;
  if (graphic) {
    const QByteArray bytes = stream.ReadBytes(end - start);
    stream.SetPosition(end);  // the next object starts there whatever the data holds
    bool decoded = true;
    try {
      graphic->LoadFromBytes(bytes);
    } catch (const std::exception&) {
      // Data of the wrong kind or damaged: the graphic stays empty, the bytes are kept below.
      decoded = false;
    }
    if (!decoded || graphic->Empty()) {
      undecoded_ = bytes;
      undecodedKind_ = kind;
      undecodedGraphic_ = graphic.get();
      if (PreparedMode == 0)
        jqLoadNotices.append(QStringLiteral("%1: данные рисунка (%2 байт) не удалось прочитать, "
                                            "они сохраняются без изменений")
                                 .arg(Name)
                                 .arg(bytes.size()));
    }
  }
  picture_->SetGraphic(std::move(graphic));
  stream.SetPosition(end);
}

void TjqPictureView::SaveToStream(TStream& stream) {
  TjqView::SaveToStream(stream);
  const TGraphic* graphic = picture_->Graphic();
  std::unique_ptr<TBitmap> converted;
  quint8 kind = graphic && !graphic->Empty() ? KindOf(*graphic) : quint8(gkNone);
  if (graphic && !graphic->Empty() && kind == gkNone) {
    // A picture class the stream has no kind for (GIF) is kept as a 24-bit bitmap, not
    // dropped: its transparent pixels take the view's fill, as the view showed them.
    const int w = graphic->Width(), h = graphic->Height();
    converted = std::make_unique<TBitmap>(w, h, pf24bit);
    converted->Canvas().Brush().SetColor(FillColor == clTransparent ? clWhite : FillColor);
    converted->Canvas().FillRect(TRect(0, 0, w, h));
    converted->Canvas().StretchDraw(TRect(0, 0, w, h), *graphic);
    graphic = converted.get();
    kind = gkBitmap;
  }
  const bool keepUndecoded =
      kind == gkNone && !undecoded_.isEmpty() && graphic && graphic == undecodedGraphic_;
  if (keepUndecoded) kind = undecodedKind_;
  jqWriteByte(stream, kind);
  jqWriteByte(stream, BlobType);
  const qint64 endField = stream.Position();
  jqWriteInteger(stream, 0);
  if (keepUndecoded)
    stream.WriteBytes(undecoded_);
  else if (kind != gkNone)
    graphic->SaveToStream(stream);
  const qint64 end = stream.Position();
  if (end > 0x7FFFFFFF)
    throw EWriteError(QStringLiteral("Picture %1 does not fit the stream format").arg(Name));
  stream.SetPosition(endField);
  jqWriteInteger(stream, qint32(end));
  stream.Seek(0, soFromEnd);
}

void TjqPictureView::WriteXMLElement(TStream& stream) {
  TjqView::WriteXMLElement(stream);
  if (const TGraphic* graphic = picture_->Graphic(); graphic && !graphic->Empty()) {
    TMemoryStream data;
    graphic->SaveToStream(data);
    jqWriteXMLAttr(stream, QStringLiteral("Picture.Propdata"), jqStreamToHex(data));
  }
  if (Memo.Count() > 0) jqWriteXMLDataFieldAttrs(stream, Memo.Get(0));
  if (!(Flags & flStretched))
    jqWriteXMLAttr(stream, QStringLiteral("Stretched"), QStringLiteral("False"));
  if (Flags & flCenter) jqWriteXMLAttr(stream, QStringLiteral("Center"), QStringLiteral("True"));
  if (!(Flags & flKeepAspect))
    jqWriteXMLAttr(stream, QStringLiteral("KeepAspectRatio"), QStringLiteral("False"));
}

void TjqPictureView::FillPopupMenu(QMenu* popup) {
  if (!popup) return;
  TjqView::FillPopupMenu(popup);
  jqAddFlagItem(popup, jqLoadStr(55197), this, flCenter, TjqMenuTarget::Selection);
  QAction* aspect =
      jqAddFlagItem(popup, jqLoadStr(55198), this, flKeepAspect, TjqMenuTarget::Selection);
  const bool stretched = (Flags & flStretched) != 0;
  aspect->setEnabled(stretched);
  if (!stretched) aspect->setChecked(false);
}

void TjqPictureView::ShowEditor() {
  if (jqPictureEditor) jqPictureEditor(nullptr);
}

}  // namespace quarnel
