#pragma once
// The GIF file format's pieces: colour tables, extension blocks and the LZW coder that turns a
// frame's compressed data into a bottom-up device-independent bitmap and back. The picture class
// (gif_image.h) reads and writes whole files with them.
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/graphics/color.h"
#include "platform/rtl/object.h"

namespace quarnel {

// Messages, raised as EInvalidGraphicOperation (GIFError) unless said otherwise.
// They reach the user inside the caller's message naming the object, so they are Russian.
inline constexpr char sGIFUnknownVersion[] = "Это не рисунок GIF или версия GIF неизвестна";
inline constexpr char sGIFEncodeError[] = "Рисунок GIF не удалось записать";
inline constexpr char sGIFDecodeError[] = "Рисунок GIF поврежден (сжатые данные испорчены)";
inline constexpr char sGIFCodeSizeError[] =
    "Рисунок GIF поврежден (размер кода не от 2 до 9)";
inline constexpr char sGIFWrongColorCount[] = "Число цветов рисунка GIF не степень двойки";
inline constexpr char sGIFUnknownExtension[] = "Рисунок GIF поврежден (неизвестный блок %1)";
inline constexpr char sGIFNoData[] = "В рисунке GIF нет данных для записи";
inline constexpr char sGIFCannotResize[] = "Размер рисунка GIF изменить нельзя";
// Raised as EReadError (GIFReadError).
inline constexpr char sGIFTruncated[] = "Рисунок GIF обрывается раньше конца своих данных";
// Raised with the size when a frame is wider or taller than GIF stores.
inline constexpr char sGIFTooLargeToWrite[] =
    "Рисунок GIF не удалось записать: в GIF ширина и высота не более 65535 точек (здесь %1 × %2)";
// Raised as EInvalidGraphic with the frame's size.
inline constexpr char sGIFTooLarge[] = "Рисунок GIF слишком велик (%1 × %2 точек)";

[[noreturn]] void GIFError(const QString& message);
// "Stream read error" as the stream classes raise it (EReadError).
[[noreturn]] void GIFReadError();

// "Accept corrupt GIF data": a damaged frame is decoded as far as it goes and marked corrupted
// instead of failing. On by default; nothing in the system turns it off.
bool GIFAcceptCorruptData();
void SetGIFAcceptCorruptData(bool value);

// 1 to 8 for the colour counts 2 to 256; any other count raises sGIFWrongColorCount.
int ColorCountToBits(int count);

struct TGIFColorTable {
  int Count = 0;
  quint8 Colors[256][3] = {};  // red, green, blue; entries beyond Count are zero

  void Clear();
  TColor Color(int index) const;
  QRgb Rgb(int index) const;
  // The first entry equal to color (as red-green-blue); -1 for none and for clNone.
  int IndexOf(TColor color) const;
  // Count entries from a bitmap palette (at most 256).
  void FromPalette(const QList<QRgb>& palette);
  bool operator==(const TGIFColorTable& other) const;
};

enum TGIFExtensionKind : quint8 {
  gekGraphicControl = 0xF9,
  gekPlainText = 0x01,
  gekApplication = 0xFF,
  gekComment = 0xFE,
};

// One extension block: its label, the fixed bytes kept after the label and its data sub-blocks
// (each 1 to 255 bytes; none when the kind has no data).
class TExtension final : public TObject {
  QUARNEL_OBJECT(TExtension, TObject)

 public:
  explicit TExtension(TGIFExtensionKind kind);

  TGIFExtensionKind Kind;
  QByteArray Fixed;
  std::optional<QList<QByteArray>> Data;

  void Assign(const TExtension& source);

  // Graphic control fields (Fixed: block size, packed, delay low, high, index, terminator).
  quint8 Packed() const { return quint8(Fixed.at(1)); }
  void SetPacked(quint8 value) { Fixed[1] = char(value); }
  int Delay() const;
  void SetDelay(int hundredths);
  quint8 TransparentIndex() const { return quint8(Fixed.at(4)); }
  void SetTransparentIndex(quint8 value) { Fixed[4] = char(value); }
  bool HasTransparency() const { return (Packed() & 1) != 0; }
  int Disposal() const { return (Packed() >> 2) & 7; }

  // An application extension that sets looping; count gets the stored loop count.
  bool IsLoop(int* count = nullptr) const;
  // Comment text: one line per sub-block (code page 1251).
  QStringList Lines() const;
  void SetLines(const QStringList& lines);
};

// Size of the fixed part kept for a kind (6, 13, 12 or 0).
int ExtensionFixedSize(TGIFExtensionKind kind);

// A bottom-up device-independent bitmap of 1, 4 or 8 bits per pixel, rows padded to 32 bits.
struct TGIFBitmap {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 8;
  QList<QRgb> Palette;  // 2^bits entries
  QByteArray Pixels;

  qsizetype RowBytes() const { return ((qsizetype(Width) * BitsPerPixel + 31) / 32) * 4; }
  // The colour index of the pixel at (x, y), y counted from the top.
  int PixelIndex(int x, int y) const;
};

// A zeroed frame bitmap of the size for a colour table of tableBits (1 -> 1 bit, 2..4 -> 4, 5..8
// -> 8; other counts raise sGIFWrongColorCount); palette entries beyond the table are grey.
// A bitmap over 256 MiB, or one whose file size would not fit 32 bits, raises sGIFTooLarge
// before anything is allocated.
TGIFBitmap NewFrameBitmap(int width, int height, int tableBits, const TGIFColorTable& table);
// The complete bitmap file (14-byte file header, 40-byte info header, palette, pixels), with
// the info header's count of important colours (0: all).
QByteArray GIFBitmapFile(const TGIFBitmap& bitmap, quint32 importantColors = 0);
// Reads an uncompressed bitmap file of 1, 4 or 8 bits per pixel; anything else raises
// sGIFEncodeError.
TGIFBitmap ReadGIFBitmapFile(const QByteArray& file);

// Progress of decoding and encoding: stage 0 start, 1 running, 2 end; the message is the
// failure's text when ending by a failure.
using TGIFProgress = std::function<void(int stage, int percent, const QString& message)>;

// Decodes a frame's data (minimum code size byte, sub-blocks, terminator) into bitmap, whose
// pixels must be zero. Returns true when the data was corrupt but accepted.
bool DecodeGIFData(const QByteArray& data, TGIFBitmap& bitmap, bool interlaced, int tableBits,
                   bool acceptCorrupt, const TGIFProgress& progress = {});
// Compresses bitmap into the frame data form DecodeGIFData reads.
QByteArray EncodeGIFData(const TGIFBitmap& bitmap, bool interlaced,
                         const TGIFProgress& progress = {});

}  // namespace quarnel
