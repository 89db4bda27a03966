#pragma once
// TGIFImage: the GIF picture class (one or more frames, TGIFFrame). The library's start-up
// registers it for the extension "gif" and the clipboard format "GIF Image", so every picture
// load by extension reaches it without naming it. Frames decode on first need; writing encodes
// the frames that have no compressed data yet.
#include <QSize>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "components/gif/gif_codec.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/rect.h"

namespace quarnel {

class TGIFImage;
class TStream;

// Picture-wide data, shared by pictures assigned from one another.
struct TGIFData {
  QStringList Comment;
  quint8 AspectRatio = 0;
  int BitsPerPixel = 0;  // bits of the global colour table
  int ColorResBits = 0;
  TGIFColorTable ColorMap;  // the global colour table (Count 0 when there is none)
};

// Per-frame data, shared by frames assigned from one another.
struct TGIFItem {
  std::optional<QByteArray> ImageData;  // minimum code size, sub-blocks and terminator
  int BitsPerPixel = 0;                 // bits of the frame's colour table
  quint8 Packed = 0;                    // the descriptor's packed byte
  int Width = 0;
  int Height = 0;
  TGIFColorTable ColorMap;
};

class TGIFFrame final : public TObject {
  QUARNEL_OBJECT(TGIFFrame, TObject)

 public:
  // The picture owns its frames; a frame made without one stands alone.
  explicit TGIFFrame(TGIFImage* owner);
  ~TGIFFrame() override;

  // Source: nullptr, a TGIFFrame, a TGIFImage or any TGraphic; anything else raises
  // EConvertError.
  void Assign(const TObject* source);
  // Dest: a TGIFFrame, a TGIFImage or any TGraphic; anything else raises EConvertError.
  void AssignTo(TObject& dest) const;

  TGIFImage* Owner() const { return owner_; }
  // The decoded bitmap, decoded from the compressed data on first need. Never null.
  TBitmap* Bitmap() const;
  bool Empty() const;
  // The lines of the frame's comment extension, made on first access.
  QStringList& Comment();
  QStringList CommentLines() const;

  TPoint Origin() const { return origin_; }
  void SetOrigin(const TPoint& origin) { origin_ = origin; }
  bool Interlaced() const { return interlaced_; }
  bool Corrupted() const { return corrupted_; }
  bool GrayScale() const { return grayScale_; }
  void SetGrayScale(bool value) { grayScale_ = value; }
  // clNone when the frame has none.
  TColor TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(TColor color) { transparentColor_ = color; }
  // Milliseconds (kept in 32 bits: a delay of 6554 hundredths reads as 65540).
  qint32 AnimateInterval() const { return interval_; }
  void SetAnimateInterval(qint32 ms) { interval_ = qMax(0, ms); }
  int DisposalMethod() const { return disposal_; }
  void SetDisposalMethod(int value) { disposal_ = value & 7; }
  bool HasOwnColorTable() const { return ownColorTable_; }
  const TGIFItem& Item() const { return *item_; }
  const std::vector<std::unique_ptr<TExtension>>& Extensions() const { return extensions_; }

 private:
  friend class TGIFImage;

  void NewItem();
  void AssignFrame(const TGIFFrame& source);
  void AssignGraphic(const TGraphic& source);
  QSize FrameSize() const;
  // Reads the descriptor, colour table and compressed data at pos of bytes.
  void ReadImageBlock(const QByteArray& bytes, qsizetype& pos, const TGIFColorTable& global);
  void Encode();
  void PrepareExtensions();
  void WriteImage(QByteArray& out) const;
  void Progress(int stage, int percent, const QString& message) const;

  TGIFImage* owner_;
  mutable std::unique_ptr<TBitmap> bitmap_;
  std::shared_ptr<TGIFItem> item_;
  std::vector<std::unique_ptr<TExtension>> extensions_;
  TPoint origin_ = TPoint(0, 0);
  bool interlaced_ = false;
  mutable bool corrupted_ = false;
  bool grayScale_ = false;
  TColor transparentColor_ = clNone;
  qint32 interval_ = 0;
  int disposal_ = 0;
  bool ownColorTable_ = false;
  std::optional<QStringList> commentLines_;  // the comment while it is being edited
};

class TGIFImage : public TGraphic {
  QUARNEL_OBJECT(TGIFImage, TGraphic)

 public:
  TGIFImage();
  ~TGIFImage() override;

  bool Empty() const override;
  int Width() const override;
  int Height() const override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void Draw(TCanvas& canvas, const TRect& dest) const override;
  // A failed load raises and leaves the picture as it was.
  void LoadFromBytes(const QByteArray& bytes) override;
  QByteArray SaveToBytes() const override;
  std::unique_ptr<TGraphic> Clone() const override;
  // A TGIFImage or a TBitmap; other graphics raise EConvertError.
  void Assign(const TGraphic& source) override;
  bool AssignTo(TGraphic& dest) const override;
  bool Transparent() const override;

  // nullptr empties the picture.
  void Assign(const TObject* source);
  // Appends a frame assigned from graphic and makes it current; returns its index.
  virtual int AddFrame(const TGraphic& graphic);
  void Clear();

  // The form-resource form: a 4-byte length, then the GIF.
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) const;
  // The clipboard: "GIF Image" data (length and GIF) beside a bitmap.
  void LoadFromClipboardFormat(quint32 format);
  void SaveToClipboardFormat(quint32 format) const;

  // Writes the GIF (with its 32-bit length first when withLength).
  void WriteGIF(TStream& stream, bool withLength) const;
  QByteArray WriteGIF(bool withLength = false) const;

  int Count() const { return int(frames_.size()); }
  TGIFFrame& Frame(int index) const { return *frames_.at(std::size_t(index)); }
  int FrameIndex() const { return frameIndex_; }
  void SetFrameIndex(int index);
  // The current frame's bitmap; an empty picture first gets one frame with an empty bitmap.
  TBitmap* Bitmap();
  QList<QRgb> Palette() const;
  bool Equals(const TGraphic& other) const;

  QStringList& Comment() { return data_->Comment; }
  const TGIFData& Data() const { return *data_; }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  // 0 none, 1 "87a", 2 "89a".
  int Version() const { return version_; }
  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor color) { backgroundColor_ = color; }
  bool Looping() const { return looping_; }
  void SetLooping(bool value) { looping_ = value; }
  int RepeatCount() const { return loopCount_; }
  void SetRepeatCount(int count) { loopCount_ = quint16(qBound(0, count, 65535)); }
  bool Corrupted() const { return corrupted_; }

 private:
  friend class TGIFFrame;

  void ReadGIF(const QByteArray& bytes, bool decodeFirst);
  void TakeOver(TGIFImage& source);
  void UpdateScreenSize() const;
  void WriteAll(QByteArray& out) const;

  std::shared_ptr<TGIFData> data_;
  std::vector<std::unique_ptr<TGIFFrame>> frames_;
  int frameIndex_ = -1;
  mutable int screenWidth_ = 0;
  mutable int screenHeight_ = 0;
  mutable int version_ = 0;
  TColor backgroundColor_ = clNone;
  quint16 loopCount_ = 1;
  bool looping_ = false;
  bool corrupted_ = false;
};

// The clipboard format "GIF Image" (0 before the library's start-up).
quint32 CF_GIF();

void RegisterGIFImage();
void UnregisterGIFImage();

}  // namespace quarnel
