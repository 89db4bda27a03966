#pragma once
// Clipboard: text, pictures and private formats (registered by name) on the system clipboard.
// Outside Open/Close every write replaces the whole clipboard; between them the first write
// empties it and the others add formats, which reach the clipboard together at the last Close.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

class QMimeData;

namespace quarnel {

inline constexpr quint32 CF_TEXT = 1;
inline constexpr quint32 CF_BITMAP = 2;
inline constexpr quint32 CF_UNICODETEXT = 13;

// The number of a private format; the same name (ignoring case) gives the same number, from
// 0xC000 up.
quint32 RegisterClipboardFormat(const QString& name);

class TClipboard final {
 public:
  TClipboard();
  ~TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  void Open();
  void Close();
  void Clear();
  bool HasFormat(quint32 format) const;

  QString AsText() const;
  void SetAsText(const QString& text);
  // A null image when the clipboard holds none.
  QImage Image() const;
  void SetImage(const QImage& image);
  // Bytes of a private format; empty when absent.
  QByteArray Data(quint32 format) const;
  void SetData(quint32 format, const QByteArray& data);

 private:
  QMimeData& Target();
  // Puts a write made outside Open/Close on the clipboard.
  void Written();

  int openCount_ = 0;
  std::unique_ptr<QMimeData> pending_;
};

TClipboard& Clipboard();

}  // namespace quarnel
