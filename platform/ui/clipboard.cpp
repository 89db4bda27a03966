#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

constexpr quint32 kFirstPrivate = 0xC000;

QStringList& PrivateFormats() {
  static QStringList names;
  return names;
}

// Qt's name for a clipboard format known by a Windows-style name.
QString MimeOf(quint32 format) {
  const QStringList& names = PrivateFormats();
  const qsizetype index = qsizetype(format) - qsizetype(kFirstPrivate);
  if (index < 0 || index >= names.size()) return {};
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(names[index]);
}

const QMimeData* Current() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

}  // namespace

quint32 RegisterClipboardFormat(const QString& name) {
  QStringList& names = PrivateFormats();
  for (qsizetype i = 0; i < names.size(); ++i) {
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) return kFirstPrivate + quint32(i);
  }
  names.append(name);
  return kFirstPrivate + quint32(names.size() - 1);
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

TClipboard::TClipboard() = default;

TClipboard::~TClipboard() = default;

void TClipboard::Open() { ++openCount_; }

void TClipboard::Close() {
  if (openCount_ == 0) return;
  if (--openCount_ > 0 || !pending_) return;
  QGuiApplication::clipboard()->setMimeData(pending_.release());
}

void TClipboard::Clear() {
  if (openCount_ > 0) {
    pending_ = std::make_unique<QMimeData>();
  } else {
    QGuiApplication::clipboard()->clear();
  }
}

QMimeData& TClipboard::Target() {
  if (openCount_ == 0 || !pending_) pending_ = std::make_unique<QMimeData>();
  return *pending_;
}

void TClipboard::Written() {
  if (openCount_ == 0) QGuiApplication::clipboard()->setMimeData(pending_.release());
}

bool TClipboard::HasFormat(quint32 format) const {
  const QMimeData* data = Current();
  if (data == nullptr) return false;
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT:
      return data->hasText();
    case CF_BITMAP:
      return data->hasImage();
    default: {
      const QString mime = MimeOf(format);
      return !mime.isEmpty() && data->hasFormat(mime);
    }
  }
}

QString TClipboard::AsText() const {
  const QMimeData* data = Current();
  return data != nullptr ? data->text() : QString();
}

void TClipboard::SetAsText(const QString& text) {
  Target().setText(text);
  Written();
}

QImage TClipboard::Image() const {
  const QMimeData* data = Current();
  if (data == nullptr || !data->hasImage()) return {};
  return qvariant_cast<QImage>(data->imageData());
}

void TClipboard::SetImage(const QImage& image) {
  Target().setImageData(image);
  Written();
}

QByteArray TClipboard::Data(quint32 format) const {
  const QMimeData* data = Current();
  const QString mime = MimeOf(format);
  return data != nullptr && !mime.isEmpty() ? data->data(mime) : QByteArray();
}

void TClipboard::SetData(quint32 format, const QByteArray& data) {
  const QString mime = MimeOf(format);
  if (mime.isEmpty()) {
    throw EInvalidOperation(QStringLiteral("Unknown clipboard format %1").arg(format));
  }
  Target().setData(mime, data);
  Written();
}

}  // namespace quarnel
