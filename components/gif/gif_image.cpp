#include "components/gif/gif_image.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "components/gif/color_reduction.h"
#include "components/graphics_routines.h"
#include "components/memory_routines.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/class_registry.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/clipboard.h"

namespace quarnel {

namespace {

quint32 gifClipboardFormat = 0;

constexpr int kMaxLoopCount = 30000;

const QString& GIFClipboardFormatName() {
  static const QString name = QStringLiteral("GIF Image");
  return name;
}

// Reads the parts of a GIF held in memory; every read past the end raises "Stream read error".
class TGIFReader final {
 public:
  explicit TGIFReader(const QByteArray& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  qsizetype& Pos() { return pos_; }
  quint8 Byte() {
    if (AtEnd()) GIFReadError();
    return quint8(bytes_.at(pos_++));
  }
  quint16 Word() {
    const quint8 lo = Byte();
    return quint16(lo | (Byte() << 8));
  }
  QByteArray Bytes(qsizetype count) {
    if (count > bytes_.size() - pos_) GIFReadError();
    const QByteArray part = bytes_.mid(pos_, count);
    pos_ += count;
    return part;
  }
  // Skips zero bytes; the first other byte, or 0 at the end.
  quint8 Separator() {
    while (!AtEnd()) {
      const quint8 b = quint8(bytes_.at(pos_++));
      if (b != 0) return b;
    }
    return 0;
  }
  void ColorTable(TGIFColorTable& table, int bits) {
    table.Clear();
    table.Count = 1 << bits;
    const QByteArray raw = Bytes(3 * table.Count);
    CopyMem(raw.constData(), table.Colors, raw.size());
  }
  QList<QByteArray> SubBlocks() {
    QList<QByteArray> blocks;
    while (!AtEnd()) {
      const quint8 length = Byte();
      if (length == 0) break;
      blocks << Bytes(length);
    }
    return blocks;
  }
  std::unique_ptr<TExtension> Extension() {
    const quint8 label = Byte();
    switch (label) {
      case gekGraphicControl:
      case gekComment:
      case gekPlainText:
      case gekApplication:
        break;
      default:
        GIFError(QString::fromUtf8(sGIFUnknownExtension).arg(label, 2, 16, QLatin1Char('0')));
    }
    auto ext = std::make_unique<TExtension>(TGIFExtensionKind(label));
    ext->Fixed = Bytes(ExtensionFixedSize(ext->Kind));
    if (ext->Kind != gekGraphicControl) ext->Data = SubBlocks();
    return ext;
  }

 private:
  const QByteArray& bytes_;
  qsizetype pos_ = 0;
};

void WriteLE16(QByteArray& out, int value) {
  out.append(char(value & 0xFF));
  out.append(char((value >> 8) & 0xFF));
}

void WriteTable(QByteArray& out, const TGIFColorTable& table) {
  out.append(reinterpret_cast<const char*>(table.Colors), 3 * table.Count);
}

void WriteSubBlocks(QByteArray& out, const QList<QByteArray>& blocks) {
  for (const QByteArray& block : blocks) {
    if (block.isEmpty()) continue;
    const QByteArray part = block.left(255);
    out.append(char(part.size()));
    out.append(part);
  }
  out.append('\0');
}

void WriteExtension(QByteArray& out, const TExtension& ext) {
  out.append('!');
  out.append(char(ext.Kind));
  out.append(ext.Fixed);
  if (ext.Kind != gekGraphicControl) WriteSubBlocks(out, ext.Data.value_or(QList<QByteArray>()));
}

int BitsForCount(int count) {
  int bits = 1;
  while ((1 << bits) < count && bits < 8) ++bits;
  return bits;
}

void CheckSize(int width, int height) {
  if (width > 65535 || height > 65535)
    GIFError(QString::fromUtf8(sGIFTooLargeToWrite).arg(width).arg(height));
}

// Reads a 4-byte length and that many bytes, refusing a length the stream does not hold.
QByteArray ReadWithLength(TStream& stream) {
  const qint32 length = stream.ReadInt32();
  if (length < 0 || length > stream.Size() - stream.Position()) GIFReadError();
  return stream.ReadBytes(length);
}

[[noreturn]] void AssignFailure(const TObject& source, const TObject& dest) {
  throw EConvertError(
      QStringLiteral("Cannot assign a %1 to a %2").arg(source.ClassName(), dest.ClassName()));
}

}  // namespace

// ---- TGIFFrame

TGIFFrame::TGIFFrame(TGIFImage* owner) : owner_(owner), item_(std::make_shared<TGIFItem>()) {}

TGIFFrame::~TGIFFrame() = default;

void TGIFFrame::NewItem() { item_ = std::make_shared<TGIFItem>(); }

void TGIFFrame::Progress(int stage, int percent, const QString& message) const {
  if (owner_) owner_->Progress(TProgressStage(stage), percent, message);
}

TBitmap* TGIFFrame::Bitmap() const {
  if (bitmap_ && !bitmap_->Empty()) return bitmap_.get();
  auto fresh = std::make_unique<TBitmap>();
  if (item_->ImageData && !item_->ImageData->isEmpty()) {
    TGIFBitmap dib =
        NewFrameBitmap(item_->Width, item_->Height, item_->BitsPerPixel, item_->ColorMap);
    const bool corrupt = DecodeGIFData(*item_->ImageData, dib, interlaced_, item_->BitsPerPixel,
                                       GIFAcceptCorruptData(),
                                       [this](int stage, int percent, const QString& message) {
                                         Progress(stage, percent, message);
                                       });
    if (corrupt) corrupted_ = true;
    if (dib.Width > 0 && dib.Height > 0) {
      fresh->LoadFromBytes(GIFBitmapFile(dib));
      // Frames are shown as device bitmaps; only one-bit frames stay as they are.
      if (!fresh->Monochrome()) fresh->SetPixelFormat(pfDevice);
    }
  }
  bitmap_ = std::move(fresh);
  return bitmap_.get();
}

bool TGIFFrame::Empty() const {
  if (bitmap_ && !bitmap_->Empty()) return false;
  return !(item_->ImageData && !item_->ImageData->isEmpty());
}

QStringList TGIFFrame::CommentLines() const {
  if (commentLines_) return *commentLines_;
  for (const auto& ext : extensions_)
    if (ext->Kind == gekComment) return ext->Lines();
  return {};
}

QStringList& TGIFFrame::Comment() {
  // The lines live as text while the frame is in memory and go back into the extension when
  // the frame is written.
  for (auto& ext : extensions_) {
    if (ext->Kind != gekComment) continue;
    if (!commentLines_) commentLines_ = ext->Lines();
    return *commentLines_;
  }
  extensions_.push_back(std::make_unique<TExtension>(gekComment));
  commentLines_ = QStringList();
  return *commentLines_;
}

QSize TGIFFrame::FrameSize() const {
  if (bitmap_ && !bitmap_->Empty()) return QSize(bitmap_->Width(), bitmap_->Height());
  if (item_->ImageData && !item_->ImageData->isEmpty()) return QSize(item_->Width, item_->Height);
  return QSize(0, 0);
}

void TGIFFrame::Assign(const TObject* source) {
  if (source == this) return;
  if (source == nullptr) {
    NewItem();
    bitmap_.reset();
  } else if (const auto* frame = dynamic_cast<const TGIFFrame*>(source)) {
    AssignFrame(*frame);
  } else if (const auto* image = dynamic_cast<const TGIFImage*>(source)) {
    if (image->frames_.empty()) {
      Assign(nullptr);
    } else {
      const int index = image->frameIndex_ < 0 ? 0 : image->frameIndex_;
      AssignFrame(*image->frames_.at(std::size_t(qMin(index, image->Count() - 1))));
    }
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    AssignGraphic(*graphic);
  } else {
    AssignFailure(*source, *this);
  }
  if (owner_) owner_->UpdateScreenSize();
}

void TGIFFrame::AssignFrame(const TGIFFrame& source) {
  item_ = source.item_;
  origin_ = source.origin_;
  interlaced_ = source.interlaced_;
  transparentColor_ = source.transparentColor_;
  interval_ = source.interval_;
  disposal_ = source.disposal_;
  grayScale_ = source.grayScale_;
  corrupted_ = source.corrupted_;
  if (source.bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->Assign(*source.bitmap_);
  } else {
    bitmap_.reset();
  }
  // The graphic control extension is made again from the copied fields when writing.
  const QStringList lines = source.CommentLines();
  extensions_.clear();
  commentLines_.reset();
  if (!lines.isEmpty()) Comment() = lines;
  ownColorTable_ = owner_ && owner_ == source.owner_ ? source.ownColorTable_ : true;
}

void TGIFFrame::AssignGraphic(const TGraphic& source) {
  if (source.Empty()) {
    Assign(nullptr);
    return;
  }
  NewItem();
  auto bitmap = std::make_unique<TBitmap>();
  transparentColor_ = clNone;
  if (const auto* sourceBitmap = dynamic_cast<const TBitmap*>(&source)) {
    bitmap->Assign(*sourceBitmap);
    if (source.Transparent()) transparentColor_ = sourceBitmap->TransparentColor();
  } else {
    // Drawn on a colour the picture is unlikely to hold, which then stands for "transparent".
    constexpr TColor kFill = TColor(0xFF00FF);
    bitmap->SetSize(source.Width(), source.Height());
    bitmap->Canvas().Brush().SetColor(kFill);
    bitmap->Canvas().FillRect(TRect(0, 0, source.Width(), source.Height()));
    bitmap->Canvas().StretchDraw(TRect(0, 0, source.Width(), source.Height()), source);
    if (source.Transparent()) transparentColor_ = kFill;
  }
  bitmap_ = std::move(bitmap);
}

void TGIFFrame::AssignTo(TObject& dest) const {
  if (auto* frame = dynamic_cast<TGIFFrame*>(&dest)) {
    frame->Assign(this);
  } else if (auto* image = dynamic_cast<TGIFImage*>(&dest)) {
    image->Assign(this);
  } else if (auto* graphic = dynamic_cast<TGraphic*>(&dest)) {
    graphic->Assign(*Bitmap());
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic); bitmap && transparentColor_ != clNone) {
      bitmap->SetTransparentColor(ColorToRGB(transparentColor_));
      bitmap->SetTransparentMode(tmFixed);
      bitmap->SetTransparent(true);
    }
  } else {
    AssignFailure(*this, dest);
  }
}

void TGIFFrame::ReadImageBlock(const QByteArray& bytes, qsizetype& pos,
                               const TGIFColorTable& global) {
  TGIFReader reader(bytes);
  reader.Pos() = pos;
  NewItem();
  bitmap_.reset();
  const int left = reader.Word();
  const int top = reader.Word();
  item_->Width = reader.Word();
  item_->Height = reader.Word();
  item_->Packed = reader.Byte();
  interlaced_ = (item_->Packed & 0x40) != 0;
  if (item_->Packed & 0x80) {
    item_->BitsPerPixel = (item_->Packed & 7) + 1;
    reader.ColorTable(item_->ColorMap, item_->BitsPerPixel);
    ownColorTable_ = true;
  } else {
    item_->ColorMap.Clear();
    ownColorTable_ = false;
  }
  QByteArray data;
  if (!reader.AtEnd()) data.append(char(reader.Byte()));
  bool corrupt = false;
  while (!reader.AtEnd()) {
    const quint8 length = reader.Byte();
    data.append(char(length));
    if (length == 0) break;
    const qsizetype available = bytes.size() - reader.Pos();
    if (length > available) {
      data.append(bytes.mid(reader.Pos()));
      reader.Pos() = bytes.size();
      corrupt = true;
      break;
    }
    data.append(bytes.constData() + reader.Pos(), length);
    reader.Pos() += length;
  }
  if (corrupt && !GIFAcceptCorruptData()) GIFReadError();
  corrupted_ = corrupt;
  item_->ImageData = data;
  if (!(item_->Packed & 0x80)) {
    item_->ColorMap = global;
  }
  if (item_->Width == 0 && owner_) item_->Width = owner_->screenWidth_;
  if (item_->Height == 0 && owner_) item_->Height = owner_->screenHeight_;
  origin_ = TPoint(left, top);
  for (const auto& ext : extensions_) {
    if (ext->Kind != gekGraphicControl) continue;
    if (ext->HasTransparency()) {
      if (ext->TransparentIndex() < item_->ColorMap.Count)
        transparentColor_ = item_->ColorMap.Color(ext->TransparentIndex());
    } else {
      transparentColor_ = clNone;
    }
    interval_ = qMax(interval_, ext->Delay() * 10);
    disposal_ = ext->Disposal();
  }
  pos = reader.Pos();
}

void TGIFFrame::Encode() {
  TBitmap* bitmap = Bitmap();
  if (bitmap->Empty()) GIFError(QString::fromUtf8(sGIFNoData));
  QByteArray file;
  const TPixelFormat format = bitmap->PixelFormat();
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    file = bitmap->SaveToBytes();
  } else {
    const TColorReduction method = grayScale_ ? rmGrayscale : DefaultColorReduction();
    std::unique_ptr<TMemoryStream> reduced = ReduceBitmap(*bitmap, pf8bit, method);
    if (method == rmGrayscale) grayScale_ = true;
    file = reduced ? reduced->Bytes() : bitmap->SaveToBytes();
  }
  const TGIFBitmap dib = ReadGIFBitmapFile(file);
  CheckSize(dib.Width, dib.Height);
  TGIFColorTable table;
  table.FromPalette(dib.Palette);
  table.Count = 1 << dib.BitsPerPixel;
  interlaced_ = false;
  auto item = std::make_shared<TGIFItem>();
  item->ColorMap = table;
  try {
    item->ImageData = EncodeGIFData(dib, false, [this](int stage, int percent, const QString& m) {
      Progress(stage, percent, m);
    });
  } catch (const EAbort&) {
    item_->ImageData.reset();
    throw;
  }
  item->BitsPerPixel = BitsForCount(table.Count);
  item->Width = dib.Width;
  item->Height = dib.Height;
  TGIFData* data = owner_ ? owner_->data_.get() : nullptr;
  if (data && data->ColorMap.Count == 0) {
    data->ColorMap = table;
    data->BitsPerPixel = item->BitsPerPixel;
    ownColorTable_ = false;
  } else {
    ownColorTable_ = data != nullptr;
  }
  item_ = item;
  if (owner_) {
    owner_->screenWidth_ = qMax(owner_->screenWidth_, origin_.x() + dib.Width);
    owner_->screenHeight_ = qMax(owner_->screenHeight_, origin_.y() + dib.Height);
  }
}

void TGIFFrame::PrepareExtensions() {
  if (commentLines_) {
    for (auto& ext : extensions_)
      if (ext->Kind == gekComment) {
        ext->SetLines(*commentLines_);
        break;
      }
  }
  TExtension* control = nullptr;
  for (auto& ext : extensions_)
    if (ext->Kind == gekGraphicControl) control = ext.get();
  if (!control && (interval_ > 0 || transparentColor_ != clNone || disposal_ != 0)) {
    extensions_.insert(extensions_.begin(), std::make_unique<TExtension>(gekGraphicControl));
    control = extensions_.front().get();
  }
  if (control) {
    control->SetDelay(qMin(interval_ / 10, 65535));
    quint8 packed = control->Packed() & ~quint8(0x1D);
    const int index = item_->ColorMap.IndexOf(transparentColor_);
    if (index >= 0) {
      packed |= 1;
      control->SetTransparentIndex(quint8(index));
    }
    packed |= quint8((disposal_ & 7) << 2);
    control->SetPacked(packed);
  }
  std::erase_if(extensions_, [](const std::unique_ptr<TExtension>& ext) {
    if (ext->Kind != gekComment) return false;
    const auto& data = ext->Data;
    return !data || std::none_of(data->begin(), data->end(),
                                 [](const QByteArray& b) { return !b.isEmpty(); });
  });
  if (std::none_of(extensions_.begin(), extensions_.end(),
                   [](const auto& ext) { return ext->Kind == gekComment; }))
    commentLines_.reset();
  if (!extensions_.empty() && owner_) owner_->version_ = 2;
}

void TGIFFrame::WriteImage(QByteArray& out) const {
  for (const auto& ext : extensions_) WriteExtension(out, *ext);
  CheckSize(item_->Width, item_->Height);
  out.append(',');
  WriteLE16(out, origin_.x());
  WriteLE16(out, origin_.y());
  WriteLE16(out, item_->Width);
  WriteLE16(out, item_->Height);
  quint8 packed = 0;
  const int bits = BitsForCount(item_->ColorMap.Count);
  if (ownColorTable_) packed = quint8(0x80 + bits - 1);
  if (interlaced_) packed |= 0x40;
  out.append(char(packed));
  if (ownColorTable_) {
    TGIFColorTable table = item_->ColorMap;
    table.Count = 1 << bits;
    WriteTable(out, table);
  }
  if (item_->ImageData) out.append(*item_->ImageData);
}

// ---- TGIFImage

TGIFImage::TGIFImage() : data_(std::make_shared<TGIFData>()) { SetTransparent(true); }

TGIFImage::~TGIFImage() {
  OnChange = nullptr;
  frames_.clear();
}

bool TGIFImage::Empty() const {
  if (frames_.empty()) return true;
  const int index = qBound(0, frameIndex_, Count() - 1);
  return frames_[std::size_t(index)]->Empty();
}

int TGIFImage::Width() const {
  if (frameIndex_ < 0 || frameIndex_ >= Count()) return 0;
  return Frame(frameIndex_).Bitmap()->Width();
}

int TGIFImage::Height() const {
  if (frameIndex_ < 0 || frameIndex_ >= Count()) return 0;
  return Frame(frameIndex_).Bitmap()->Height();
}

void TGIFImage::SetWidth(int) { GIFError(QString::fromUtf8(sGIFCannotResize)); }
void TGIFImage::SetHeight(int) { GIFError(QString::fromUtf8(sGIFCannotResize)); }

void TGIFImage::SetFrameIndex(int index) {
  frameIndex_ = qBound(-1, index, Count() - 1);
  Changed();
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& dest) const {
  if (frameIndex_ < 0 || frameIndex_ >= Count()) return;
  const TGIFFrame& frame = Frame(frameIndex_);
  const TBitmap* bitmap = frame.Bitmap();
  if (bitmap->Empty()) return;
  if (TGraphic::Transparent() && frame.TransparentColor() != clNone) {
    StretchTransparent(canvas, dest.Left, dest.Top, dest.Width(), dest.Height(), *bitmap, TRect(),
                       frame.TransparentColor());
  } else {
    canvas.StretchDraw(dest, *bitmap);
  }
}

bool TGIFImage::Transparent() const {
  if (!TGraphic::Transparent()) return false;
  return std::any_of(frames_.begin(), frames_.end(),
                     [](const auto& f) { return f->TransparentColor() != clNone; });
}

QList<QRgb> TGIFImage::Palette() const {
  if (frames_.empty()) return {};
  return Frame(qBound(0, frameIndex_, Count() - 1)).Bitmap()->Palette();
}

bool TGIFImage::Equals(const TGraphic& other) const {
  const auto* gif = dynamic_cast<const TGIFImage*>(&other);
  return gif != nullptr && gif->data_ == data_;
}

TBitmap* TGIFImage::Bitmap() {
  if (frames_.empty()) {
    auto frame = std::make_unique<TGIFFrame>(this);
    frame->bitmap_ = std::make_unique<TBitmap>();
    frames_.push_back(std::move(frame));
    frameIndex_ = 0;
  }
  const int index = frameIndex_ < 0 || frameIndex_ >= Count() ? 0 : frameIndex_;
  return Frame(index).Bitmap();
}

void TGIFImage::Clear() {
  data_ = std::make_shared<TGIFData>();
  frames_.clear();
  frameIndex_ = -1;
  screenWidth_ = screenHeight_ = 0;
  version_ = 0;
  backgroundColor_ = clNone;
  loopCount_ = 1;
  looping_ = false;
  corrupted_ = false;
}

int TGIFImage::AddFrame(const TGraphic& graphic) {
  auto frame = std::make_unique<TGIFFrame>(this);
  frame->Assign(&graphic);
  frames_.push_back(std::move(frame));
  UpdateScreenSize();
  frameIndex_ = Count() - 1;
  if (version_ == 0) version_ = 1;
  if (Count() > 1) version_ = 2;
  Changed();
  return frameIndex_;
}

void TGIFImage::Assign(const TObject* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
  } else if (const auto* gif = dynamic_cast<const TGIFImage*>(source)) {
    std::vector<std::unique_ptr<TGIFFrame>> frames;
    for (const auto& sourceFrame : gif->frames_) {
      auto frame = std::make_unique<TGIFFrame>(this);
      frame->Assign(sourceFrame.get());
      frame->ownColorTable_ = sourceFrame->ownColorTable_;
      frames.push_back(std::move(frame));
    }
    data_ = gif->data_;
    frames_ = std::move(frames);
    version_ = gif->version_;
    backgroundColor_ = gif->backgroundColor_;
    loopCount_ = gif->loopCount_;
    looping_ = gif->looping_;
    corrupted_ = gif->corrupted_;
    screenWidth_ = gif->screenWidth_;
    screenHeight_ = gif->screenHeight_;
    frameIndex_ = gif->frameIndex_;
    SetTransparent(gif->TGraphic::Transparent());
  } else if (const auto* frame = dynamic_cast<const TGIFFrame*>(source)) {
    auto data = std::make_shared<TGIFData>();
    if (frame->owner_) {
      const TGIFData& from = *frame->owner_->data_;
      data->AspectRatio = from.AspectRatio;
      data->BitsPerPixel = from.BitsPerPixel;
      data->ColorResBits = from.ColorResBits;
      data->ColorMap = from.ColorMap;
    }
    auto copy = std::make_unique<TGIFFrame>(this);
    copy->Assign(frame);
    const int version = version_;
    Clear();
    data_ = data;
    frames_.push_back(std::move(copy));
    frameIndex_ = 0;
    version_ = version == 0 ? 1 : version;
    UpdateScreenSize();
  } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    Clear();
    AddFrame(*bitmap);
  } else {
    AssignFailure(*source, *this);
  }
  Changed();
}

void TGIFImage::Assign(const TGraphic& source) { Assign(static_cast<const TObject*>(&source)); }

bool TGIFImage::AssignTo(TGraphic& dest) const {
  if (auto* gif = dynamic_cast<TGIFImage*>(&dest)) {
    gif->Assign(this);
    return true;
  }
  if (frames_.empty()) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
      bitmap->Assign(TBitmap());
      return true;
    }
    return false;
  }
  if (frameIndex_ < 0 || frameIndex_ >= Count()) {
    dest.Assign(*Frame(0).Bitmap());
    return true;
  }
  Frame(frameIndex_).AssignTo(dest);
  return true;
}

std::unique_ptr<TGraphic> TGIFImage::Clone() const {
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(this);
  return copy;
}

void TGIFImage::UpdateScreenSize() const {
  int width = 0, height = 0;
  for (const auto& frame : frames_) {
    const QSize size = frame->FrameSize();
    width = qMax(width, size.width() + frame->origin_.x());
    height = qMax(height, size.height() + frame->origin_.y());
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

void TGIFImage::TakeOver(TGIFImage& source) {
  data_ = std::move(source.data_);
  frames_ = std::move(source.frames_);
  for (auto& frame : frames_) frame->owner_ = this;
  source.OnProgress = nullptr;
  frameIndex_ = source.frameIndex_;
  screenWidth_ = source.screenWidth_;
  screenHeight_ = source.screenHeight_;
  version_ = source.version_;
  backgroundColor_ = source.backgroundColor_;
  loopCount_ = source.loopCount_;
  looping_ = source.looping_;
  corrupted_ = source.corrupted_;
  source.data_ = std::make_shared<TGIFData>();
  source.frameIndex_ = -1;
}

void TGIFImage::ReadGIF(const QByteArray& bytes, bool decodeFirst) {
  TGIFImage fresh;
  // The first frame decodes while the picture is still being built: report as this picture.
  fresh.OnProgress = [this](TObject*, TProgressStage stage, int percent, const QString& message) {
    Progress(stage, percent, message);
  };
  TGIFReader reader(bytes);
  const QByteArray signature = reader.Bytes(3);
  const QByteArray version = reader.Bytes(3);
  if (signature.toUpper() != "GIF") GIFError(QString::fromUtf8(sGIFUnknownVersion));
  if (version.toLower() == "87a")
    fresh.version_ = 1;
  else if (version.toLower() == "89a")
    fresh.version_ = 2;
  else
    GIFError(QString::fromUtf8(sGIFUnknownVersion));
  TGIFData& data = *fresh.data_;
  fresh.screenWidth_ = reader.Word();
  fresh.screenHeight_ = reader.Word();
  const quint8 packed = reader.Byte();
  const quint8 background = reader.Byte();
  data.AspectRatio = reader.Byte();
  data.ColorResBits = ((packed >> 4) & 7) + 1;
  if (packed & 0x80) {
    data.BitsPerPixel = (packed & 7) + 1;
    reader.ColorTable(data.ColorMap, data.BitsPerPixel);
    if (background < data.ColorMap.Count) fresh.backgroundColor_ = data.ColorMap.Color(background);
  }

  std::vector<std::unique_ptr<TExtension>> collected;
  quint8 separator = reader.Separator();
  while (separator != 0 && separator != ';' && !reader.AtEnd()) {
    while (separator == '!') {
      std::unique_ptr<TExtension> ext = reader.Extension();
      int count = 0;
      if (ext->Kind == gekPlainText) {
        collected.clear();
      } else if (ext->Kind == gekApplication) {
        if (ext->IsLoop(&count)) {
          fresh.looping_ = true;
          fresh.loopCount_ = quint16(qMin(count, kMaxLoopCount));
        }
      } else {
        collected.push_back(std::move(ext));
      }
      separator = reader.AtEnd() ? quint8(';') : reader.Separator();
    }
    if (separator == ',') {
      auto frame = std::make_unique<TGIFFrame>(&fresh);
      frame->extensions_ = std::move(collected);
      collected.clear();
      frame->ReadImageBlock(bytes, reader.Pos(), data.ColorMap);
      if (!frame->ownColorTable_) frame->item_->BitsPerPixel = data.BitsPerPixel;
      fresh.frames_.push_back(std::move(frame));
      if (reader.AtEnd()) {
        separator = ';';
      } else {
        separator = reader.Separator();
        if (separator != '!' && separator != ',' && separator != ';') separator = 0;
      }
    } else if (data.Comment.isEmpty() && !collected.empty()) {
      for (const auto& ext : collected) {
        if (ext->Kind != gekComment) continue;
        if (!data.Comment.isEmpty()) data.Comment << QStringLiteral("\r\n\r\n");
        data.Comment << ext->Lines();
      }
      collected.clear();
    } else if (separator != 0 && separator != ';') {
      GIFReadError();
    }
  }
  if (!fresh.frames_.empty()) {
    fresh.frameIndex_ = 0;
    if (decodeFirst) fresh.frames_.front()->Bitmap();
  }
  fresh.corrupted_ = std::any_of(fresh.frames_.begin(), fresh.frames_.end(),
                                 [](const auto& f) { return f->corrupted_; });
  TakeOver(fresh);
}

void TGIFImage::LoadFromBytes(const QByteArray& bytes) {
  ReadGIF(bytes, true);
  Changed();
}

void TGIFImage::WriteAll(QByteArray& out) const {
  if (frames_.empty()) GIFError(QString::fromUtf8(sGIFNoData));
  // Encoding fills in the compressed data the picture was missing: a cache, not a change.
  auto* self = const_cast<TGIFImage*>(this);
  for (auto& frame : self->frames_)
    if (!frame->item_->ImageData || frame->item_->ImageData->isEmpty()) frame->Encode();
  for (auto& frame : self->frames_) frame->PrepareExtensions();
  const TGIFData& data = *data_;
  if (std::any_of(data.Comment.begin(), data.Comment.end(),
                  [](const QString& line) { return !line.isEmpty(); }))
    version_ = 2;
  UpdateScreenSize();
  CheckSize(screenWidth_, screenHeight_);
  out.append("GIF");
  out.append(version_ == 2 ? "89a" : "87a");
  WriteLE16(out, screenWidth_);
  WriteLE16(out, screenHeight_);
  const bool global = data.ColorMap.Count > 0;
  quint8 packed = 0;
  if (global) {
    const int bits = BitsForCount(data.ColorMap.Count);
    const int tableBits = data.BitsPerPixel > 0 ? data.BitsPerPixel : bits;
    packed = quint8(0x80 + 16 * (bits - 1) + (tableBits - 1));
  }
  out.append(char(packed));
  const int background = global ? qMax(0, data.ColorMap.IndexOf(backgroundColor_)) : 0;
  out.append(char(background));
  out.append(char(data.AspectRatio));
  if (global) WriteTable(out, data.ColorMap);
  if (looping_ && frames_.size() > 1) {
    out.append("!\xFF\x0BNETSCAPE2.0", 14);
    out.append('\x03');
    out.append('\x01');
    WriteLE16(out, loopCount_);
    out.append('\0');
  }
  for (const auto& frame : frames_) frame->WriteImage(out);
  if (!data.Comment.isEmpty()) {
    TExtension comment(gekComment);
    comment.SetLines(data.Comment);
    WriteExtension(out, comment);
  }
  out.append(';');
}

QByteArray TGIFImage::WriteGIF(bool withLength) const {
  QByteArray out;
  WriteAll(out);
  if (!withLength) return out;
  QByteArray prefixed(4, '\0');
  qToLittleEndian(qint32(out.size()), prefixed.data());
  return prefixed + out;
}

void TGIFImage::WriteGIF(TStream& stream, bool withLength) const {
  stream.WriteBytes(WriteGIF(withLength));
}

QByteArray TGIFImage::SaveToBytes() const { return WriteGIF(false); }

void TGIFImage::ReadData(TStream& stream) {
  ReadGIF(ReadWithLength(stream), true);
  Changed();
}

void TGIFImage::WriteData(TStream& stream) const { WriteGIF(stream, true); }

void TGIFImage::LoadFromClipboardFormat(quint32 format) {
  TClipboard& clipboard = Clipboard();
  const QByteArray gif = CF_GIF() != 0 ? clipboard.Data(CF_GIF()) : QByteArray();
  if (!gif.isEmpty()) {
    TBytesStream stream(gif);
    ReadGIF(ReadWithLength(stream), false);
    const QImage image = clipboard.Image();
    if (!image.isNull() && !frames_.empty()) {
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->SetImage(image.convertToFormat(QImage::Format_RGB32));
      frames_.front()->bitmap_ = std::move(bitmap);
    }
  } else {
    const QImage image = format == CF_BITMAP ? clipboard.Image() : QImage();
    if (image.isNull()) throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
    TBitmap bitmap;
    bitmap.SetImage(image.convertToFormat(QImage::Format_RGB32));
    Assign(&bitmap);
    return;
  }
  Changed();
}

void TGIFImage::SaveToClipboardFormat(quint32 format) const {
  if (frames_.empty()) GIFError(QString::fromUtf8(sGIFNoData));
  TClipboard& clipboard = Clipboard();
  const bool allEncoded = std::all_of(frames_.begin(), frames_.end(), [](const auto& f) {
    return f->item_->ImageData && !f->item_->ImageData->isEmpty();
  });
  clipboard.Open();
  try {
    clipboard.Clear();
    if (format == CF_BITMAP) clipboard.SetImage(Frame(0).Bitmap()->Image());
    if (allEncoded && CF_GIF() != 0) clipboard.SetData(CF_GIF(), WriteGIF(true));
  } catch (...) {
    clipboard.Close();
    throw;
  }
  clipboard.Close();
}

quint32 CF_GIF() { return gifClipboardFormat; }

void RegisterGIFImage() {
  auto create = [] { return std::make_unique<TGIFImage>(); };
  TPicture::RegisterFileFormat(QStringLiteral("gif"), QStringLiteral("CompuServe GIF Image"),
                               TGIFImage::StaticClassInfo(), create);
  gifClipboardFormat = RegisterClipboardFormat(GIFClipboardFormatName());
  TPicture::RegisterClipboardFormat(GIFClipboardFormatName(), create);
  RegisterClass<TGIFImage>();
  RegisterClass(TGIFFrame::StaticClassInfo(),
                [](TComponent*) -> TObject* { return new TGIFFrame(nullptr); });
}

void UnregisterGIFImage() {
  UnRegisterClass<TGIFFrame>();
  UnRegisterClass<TGIFImage>();
  TPicture::UnregisterClipboardFormat(GIFClipboardFormatName());
  TPicture::UnregisterFileFormat(QStringLiteral("gif"));
}

}  // namespace quarnel
