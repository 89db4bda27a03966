#include "platform/graphics/picture.h"

#include <QFileInfo>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

template <class T>
TGraphicFactory Factory() {
  return [] { return std::make_unique<T>(); };
}

// The built-in formats, each inserted at the front as every registration is.
std::vector<TFileFormat>& Formats() {
  static std::vector<TFileFormat> formats = [] {
    std::vector<TFileFormat> list;
    auto add = [&](const char* ext, const char* description, const TClassInfo& info,
                   TGraphicFactory create) {
      list.insert(list.begin(),
                  TFileFormat{QString::fromLatin1(ext), QString::fromLatin1(description), &info,
                              std::move(create)});
    };
    add("wmf", "Metafiles", TMetafile::StaticClassInfo(), Factory<TMetafile>());
    add("emf", "Enhanced Metafiles", TMetafile::StaticClassInfo(), Factory<TMetafile>());
    add("ico", "Icons", TIcon::StaticClassInfo(), Factory<TIcon>());
    add("bmp", "Bitmaps", TBitmap::StaticClassInfo(), Factory<TBitmap>());
    add("jpeg", "JPEG Image File", TJPEGImage::StaticClassInfo(), Factory<TJPEGImage>());
    add("jpg", "JPEG Image File", TJPEGImage::StaticClassInfo(), Factory<TJPEGImage>());
    return list;
  }();
  return formats;
}

std::vector<std::pair<QString, TGraphicFactory>>& ClipFormats() {
  static std::vector<std::pair<QString, TGraphicFactory>> formats = {
      {QStringLiteral("Bitmap"), Factory<TBitmap>()},
      {QStringLiteral("Enhanced Metafile"), Factory<TMetafile>()},
  };
  return formats;
}

QString NormalExtension(const QString& extension) {
  QString ext = extension.toLower();
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  return ext;
}

// The registered extensions as a refusal lists them: ".bmp, .jpg, …".
QString KnownExtensions() {
  QStringList list;
  for (const TFileFormat& f : Formats()) list << QLatin1Char('.') + f.Extension;
  list.sort();
  return list.join(QStringLiteral(", "));
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange();
}

void TPicture::Attach() {
  if (graphic_) graphic_->OnChange = [this] { Changed(); };
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  Attach();
  Changed();
}

TBitmap& TPicture::Bitmap() {
  auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get());
  if (!bitmap) {
    auto fresh = std::make_unique<TBitmap>();
    bitmap = fresh.get();
    SetGraphic(std::move(fresh));
  }
  return *bitmap;
}

void TPicture::Assign(const TPicture& source) {
  if (&source != this) Assign(source.graphic_.get());
}

void TPicture::Assign(const TGraphic* source) { SetGraphic(source ? source->Clone() : nullptr); }

void TPicture::LoadFromFile(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix();
  std::unique_ptr<TGraphic> graphic = CreateGraphicForExtension(ext);
  if (!graphic)
    throw EInvalidGraphic(QStringLiteral("Рисунки с расширением .%1 не читаются; читаются файлы "
                                         "%2")
                              .arg(ext, KnownExtensions()));
  graphic->LoadFromFile(fileName);
  SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const QString& fileName) const {
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::RegisterFileFormat(const QString& extension, const QString& description,
                                  const TClassInfo& graphicClass, TGraphicFactory create) {
  const QString ext = NormalExtension(extension);
  UnregisterFileFormat(ext);
  Formats().insert(Formats().begin(),
                   TFileFormat{ext, description, &graphicClass, std::move(create)});
}

void TPicture::UnregisterFileFormat(const QString& extension) {
  const QString ext = NormalExtension(extension);
  std::erase_if(Formats(), [&](const TFileFormat& f) { return f.Extension == ext; });
}

std::vector<TFileFormat> TPicture::FileFormats() { return Formats(); }

std::unique_ptr<TGraphic> TPicture::CreateGraphicForExtension(const QString& extension) {
  const QString ext = NormalExtension(extension);
  for (const TFileFormat& f : Formats())
    if (f.Extension == ext) return f.Create();
  return nullptr;
}

QString TPicture::GraphicFilter(const TClassInfo& graphicClass) {
  QStringList masks;
  QStringList parts;
  for (const TFileFormat& f : Formats()) {
    if (!f.GraphicClass->InheritsFrom(graphicClass)) continue;
    const QString mask = QStringLiteral("*.") + f.Extension;
    masks << mask;
    parts << QStringLiteral("%1 (%2)|%2").arg(f.Description, mask);
  }
  if (masks.isEmpty()) return QString();
  const QString all = masks.join(QLatin1Char(';'));
  return QStringLiteral("All (%1)|%1|").arg(all) + parts.join(QLatin1Char('|'));
}

QString TPicture::GraphicExtension(const TClassInfo& graphicClass) {
  for (const TFileFormat& f : Formats())
    if (f.GraphicClass == &graphicClass) return f.Extension;
  return QString();
}

void TPicture::RegisterClipboardFormat(const QString& format, TGraphicFactory create) {
  UnregisterClipboardFormat(format);
  ClipFormats().insert(ClipFormats().begin(), {format, std::move(create)});
}

void TPicture::UnregisterClipboardFormat(const QString& format) {
  std::erase_if(ClipFormats(), [&](const auto& f) { return f.first == format; });
}

std::unique_ptr<TGraphic> TPicture::CreateGraphicForClipboardFormat(const QString& format) {
  for (const auto& f : ClipFormats())
    if (f.first == format) return f.second();
  return nullptr;
}

QStringList TPicture::ClipboardFormats() {
  QStringList names;
  for (const auto& f : ClipFormats()) names << f.first;
  return names;
}

}  // namespace quarnel
