#include "platform/graphics/font.h"

#include <QColor>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <cstdlib>
#include <limits>

namespace quarnel {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const qint64 product = qint64(a) * b;
  const qint64 half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const qint64 q = (std::llabs(product) + half) / std::llabs(c);
  return int(negative ? -q : q);
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

void TFont::SetName(const QString& name) {
  if (data_.Name == name) return;
  data_.Name = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (data_.Height == height) return;
  data_.Height = height;
  Changed();
}

namespace {

// Sizes and heights come from files too: a damaged value must not overflow when its sign flips.
int Negated(int value) {
  return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value;
}

}  // namespace

int TFont::Size() const { return Negated(MulDiv(data_.Height, 72, data_.PixelsPerInch)); }

void TFont::SetSize(int points) { SetHeight(Negated(MulDiv(points, data_.PixelsPerInch, 72))); }

void TFont::SetPixelsPerInch(int ppi) {
  if (ppi > 0) data_.PixelsPerInch = ppi;
}

void TFont::SetStyle(TFontStyles style) {
  if (data_.Style == style) return;
  data_.Style = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (data_.Color == color) return;
  data_.Color = color;
  Changed();
}

void TFont::SetCharset(quint8 charset) {
  if (data_.Charset == charset) return;
  data_.Charset = charset;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (data_.Pitch == pitch) return;
  data_.Pitch = pitch;
  Changed();
}

void TFont::SetEscapement(int tenths) {
  if (data_.Escapement == tenths && data_.Orientation == tenths) return;
  data_.Escapement = tenths;
  data_.Orientation = tenths;
  Changed();
}

void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  TFontData data = source.data_;
  data.PixelsPerInch = data_.PixelsPerInch;
  if (source.data_.PixelsPerInch != data_.PixelsPerInch)
    data.Height = -MulDiv(source.Size(), data_.PixelsPerInch, 72);
  SetData(data);
}

void TFont::SetData(const TFontData& data) {
  if (data_ == data) return;
  data_ = data;
  Changed();
}

QFont ToQFont(const TFontData& data) {
  QFont font(data.Name);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  font.setBold(data.Style & fsBold);
  font.setItalic(data.Style & fsItalic);
  font.setUnderline(data.Style & fsUnderline);
  font.setStrikeOut(data.Style & fsStrikeOut);
  if (data.Pitch == fpFixed) font.setFixedPitch(true);
  int height = data.Height;
  if (height == 0) height = -MulDiv(8, data.PixelsPerInch, 72);
  int pixels = -height;
  if (height > 0) {
    // A positive height is the cell (ascent + descent); find the em size giving that cell.
    QFont probe = font;
    probe.setPixelSize(1000);
    const int cell = QFontMetrics(probe).height();
    pixels = cell > 0 ? int(qint64(height) * 1000 / cell) : height;
  }
  font.setPixelSize(qMax(1, pixels));
  return font;
}

namespace {

// Dark pixels of a probe line, Cyrillic and Latin, drawn in font.
int ProbeInk(const QFont& font) {
  static const QString kProbe = QString::fromUtf8("Итого по клиенту Total Hamburg");
  const QFontMetrics fm(font);
  QImage image(fm.horizontalAdvance(kProbe) + 4, fm.height() + 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(2, 2 + fm.ascent()), kProbe);
  }
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) dark += qGray(line[x]) < 128;
  }
  return dark;
}

}  // namespace

bool BoldStemsCollapse(const QFont& font) {
  // A bold face with stems of its own leaves well over a third more ink than the regular one.
  constexpr double kVisibleBold = 1.25;
  static QMutex mutex;
  static QHash<QString, bool> known;
  const QString key = font.family() + QLatin1Char('/') + QString::number(font.pixelSize()) +
                      QLatin1Char('/') + QString::number(int(font.italic()));
  {
    const QMutexLocker lock(&mutex);
    const auto it = known.constFind(key);
    if (it != known.constEnd()) return *it;
  }
  QFont regular = font;
  regular.setBold(false);
  regular.setUnderline(false);
  regular.setStrikeOut(false);
  QFont bold = regular;
  bold.setBold(true);
  const bool collapsed = ProbeInk(bold) < kVisibleBold * ProbeInk(regular);
  const QMutexLocker lock(&mutex);
  known.insert(key, collapsed);
  return collapsed;
}

bool EnsureWingdingsFont() {
  static const QString family = QStringLiteral("Wingdings");
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return true;
  for (const char* path :
       {"/usr/share/wine/fonts/wingding.ttf", "/usr/share/fonts/truetype/wine/wingding.ttf"}) {
    if (QFileInfo::exists(QLatin1String(path)) &&
        QFontDatabase::addApplicationFont(QLatin1String(path)) >= 0)
      return true;
  }
  return false;
}

}  // namespace quarnel
