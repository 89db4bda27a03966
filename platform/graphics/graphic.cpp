#include "platform/graphics/graphic.h"

#include <QFile>

#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

void TGraphic::SetWidth(int) {
  throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of a %1").arg(ClassName()));
}

void TGraphic::SetHeight(int height) { SetWidth(height); }

void TGraphic::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  LoadFromBytes(file.readAll());
}

void TGraphic::SaveToFile(const QString& fileName) const {
  const QByteArray bytes = SaveToBytes();
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
  if (file.write(bytes) != bytes.size()) throw EWriteError(QStringLiteral("Stream write error"));
}

QImage TGraphic::ToImage() const {
  if (Empty()) return QImage();
  QImage image(Width(), Height(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    TImageCanvas canvas(&image);
    Draw(canvas, TRect(0, 0, Width(), Height()));
  }
  return image;
}

void TGraphic::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (source.ClassInfo().Name() != ClassInfo().Name()) {
    if (source.AssignTo(*this)) return;
    AssignError(source);
  }
  transparent_ = source.transparent_;
  LoadFromBytes(source.SaveToBytes());
}

bool TGraphic::AssignTo(TGraphic&) const { return false; }

void TGraphic::AssignError(const TGraphic& source) const {
  throw EConvertError(
      QStringLiteral("Cannot assign a %1 to a %2").arg(source.ClassName(), ClassName()));
}

void TGraphic::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  Changed();
}

void TGraphic::Changed() {
  if (OnChange) OnChange();
}

void TGraphic::Progress(TProgressStage stage, int percent, const QString& message) {
  if (OnProgress) OnProgress(this, stage, percent, message);
}

}  // namespace quarnel
