#pragma once
// TFont: the classic font description. Height is in device pixels (negative: character height
// without internal leading, the usual form; positive: cell height); Size is in points and is
// derived from Height through PixelsPerInch of the device the font belongs to.
#include <QFont>
#include <QString>
#include <functional>

#include "platform/graphics/color.h"
#include "platform/rtl/object.h"

namespace quarnel {

// Style bits with the classic set ordinals.
enum TFontStyle : quint8 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = quint8;

enum TFontPitch : quint8 { fpDefault, fpVariable, fpFixed };

constexpr quint8 ANSI_CHARSET = 0;
constexpr quint8 DEFAULT_CHARSET = 1;
constexpr quint8 SYMBOL_CHARSET = 2;
constexpr quint8 RUSSIAN_CHARSET = 204;

// The value part of a font: what a canvas snapshot or a recorded drawing keeps.
struct TFontData {
  QString Name = QStringLiteral("MS Sans Serif");
  int Height = -11;  // 8 points at 96 pixels per inch
  int PixelsPerInch = 96;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  quint8 Charset = DEFAULT_CHARSET;  // kept for streams; text is Unicode here
  TFontPitch Pitch = fpDefault;
  int Escapement = 0;   // tenths of a degree, counter-clockwise
  int Orientation = 0;  // kept with Escapement; glyphs turn with the line

  friend bool operator==(const TFontData&, const TFontData&) = default;
};

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

class TFont final : public TObject {
  QUARNEL_OBJECT(TFont, TObject)

 public:
  TFont() = default;
  explicit TFont(const TFontData& data) : data_(data) {}

  const QString& Name() const { return data_.Name; }
  void SetName(const QString& name);
  int Height() const { return data_.Height; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int points);
  // Changing the resolution keeps Height, so Size follows.
  int PixelsPerInch() const { return data_.PixelsPerInch; }
  void SetPixelsPerInch(int ppi);
  TFontStyles Style() const { return data_.Style; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return data_.Color; }
  void SetColor(TColor color);
  quint8 Charset() const { return data_.Charset; }
  void SetCharset(quint8 charset);
  TFontPitch Pitch() const { return data_.Pitch; }
  void SetPitch(TFontPitch pitch);
  int Escapement() const { return data_.Escapement; }
  // Sets escapement and orientation together, as rotated fonts are made.
  void SetEscapement(int tenths);

  // Copies everything except PixelsPerInch; the height is converted so that Size is kept when
  // the two fonts belong to devices of different resolution.
  void Assign(const TFont& source);
  const TFontData& Data() const { return data_; }
  void SetData(const TFontData& data);

  std::function<void()> OnChange;

 private:
  void Changed();
  TFontData data_;
};

// The Qt font drawing this description: pixel size from Height, no antialiasing, no kerning
// (classic text output applied none).
QFont ToQFont(const TFontData& data);

// True where the bold face of font (its family, pixel size and slant), drawn as ToQFont draws
// it, leaves hardly more ink than the regular face: full hinting has collapsed its stems to one
// pixel, which happens to some faces at small pixel sizes. Pixel targets then overstrike bold
// text by one pixel, as simulated bold does, so that bold stays visible at every zoom. Measured
// once per face and size.
bool BoldStemsCollapse(const QFont& font);

// Makes the "Wingdings" face known to the application's fonts when fontconfig does not list it,
// from Debian's fonts-wine (wingding.ttf); false when it is not installed. Needs the GUI
// application object; later calls only answer.
bool EnsureWingdingsFont();

}  // namespace quarnel
