#pragma once
// TjqBarcode: turns a text into the bars and spaces of one of 23 symbologies and paints them on
// any canvas, optionally rotated. Every encoder produces one intermediate form, the pattern
// string, whose characters are elements: "0".."3" spaces and "5".."8" full bars of the widths
// Modules[0..3], "A".."D" short bars (PostNet) of the same widths.
#include <QString>
#include <array>

#include "platform/graphics/color.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TCanvas;

enum TjqBarcodeType : quint8 {
  bcCode_2_5_interleaved,
  bcCode_2_5_industrial,
  bcCode_2_5_matrix,
  bcCode39,
  bcCode39Extended,
  bcCode128A,
  bcCode128B,
  bcCode128C,
  bcCode93,
  bcCode93Extended,
  bcCodeMSI,
  bcCodePostNet,
  bcCodeCodabar,
  bcCodeEAN8,
  bcCodeEAN13,
  bcCodeUPC_A,
  bcCodeUPC_E0,
  bcCodeUPC_E1,
  bcCodeUPC_Supp2,
  bcCodeUPC_Supp5,
  bcCodeEAN128A,
  bcCodeEAN128B,
  bcCodeEAN128C,
};
inline constexpr int jqBarcodeTypeCount = 23;

enum TjqCheckSumMethod : quint8 { csmNone, csmModulo10 };

// The editor's name of each type and whether its text must be decimal digits.
struct TjqBarcodeTypeInfo {
  const char* Name;
  bool Numeric;
};
extern const std::array<TjqBarcodeTypeInfo, jqBarcodeTypeCount> jqBarcodeTypeInfo;

class TjqBarcode : public TComponent {
  QUARNEL_OBJECT(TjqBarcode, TComponent)

 public:
  explicit TjqBarcode(TComponent* owner = nullptr);
  ~TjqBarcode() override;
  TjqBarcode(const TjqBarcode&) = delete;
  TjqBarcode& operator=(const TjqBarcode&) = delete;

  int Height() const { return height_; }
  void SetHeight(int value);
  const QString& Text() const { return text_; }
  void SetText(const QString& value);
  int Top() const { return top_; }
  void SetTop(int value);
  int Left() const { return left_; }
  void SetLeft(int value);
  int Modul() const { return modul_; }
  // Only 1..49 are taken (and fire OnChange even when equal); others are ignored.
  void SetModul(int value);
  double Ratio() const { return ratio_; }
  void SetRatio(double value);
  TjqBarcodeType Typ() const { return typ_; }
  void SetTyp(TjqBarcodeType value);
  bool Checksum() const { return checksum_; }
  void SetChecksum(bool value);
  TjqCheckSumMethod CheckSumMethod() const { return checkSumMethod_; }
  void SetCheckSumMethod(TjqCheckSumMethod value) { checkSumMethod_ = value; }
  double Angle() const { return angle_; }
  void SetAngle(double value);
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  TColor ColorBar() const { return colorBar_; }
  void SetColorBar(TColor value) { colorBar_ = value; }

  // Builds the pattern and answers its width in pixels.
  int Width();
  // Scales Modul so that the symbol becomes about value pixels wide (Modul stays when the
  // result leaves 1..49).
  void SetWidth(int value);

  // Copies every property and OnChange from another generator, without a change event.
  void Assign(const TjqBarcode& source);
  // Builds the pattern (failures propagate before anything is drawn) and paints it; the
  // canvas's font, pen and brush are put back.
  void Paint(TCanvas& canvas);

  // The pattern of the current properties. Builds normalise Text for several types and clamp
  // Ratio (see the .cpp); a second build of an unchanged generator gives the same pattern.
  QString BuildPattern();
  // The element widths of the last build, in pixels.
  const std::array<int, 4>& Modules() const { return modules_; }
  // S with its EAN/UPC check digit appended under csmModulo10; S itself under csmNone.
  QString ApplyCheckSum(const QString& s) const;

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  void ComputeModules();
  void PaintPattern(const QString& pattern, TCanvas& canvas);
  int PatternWidth(const QString& pattern) const;
  QString PadOrCut(int n) const;

  QString Code_2_5_interleaved();
  QString Code_2_5_industrial();
  QString Code_2_5_matrix();
  QString Code39(const QString& text);
  QString Code39Extended();
  QString Code128();
  QString Code93(const QString& text);
  QString Code93Extended();
  QString CodeMSI();
  QString CodePostNet();
  QString CodeCodabar();
  QString CodeEAN8();
  QString CodeEAN13();
  QString CodeUPC_A();
  QString CodeUPC_E(bool numberSystem1);
  QString CodeSupp5();
  QString CodeSupp2();

  int height_ = 0;
  QString text_;
  int top_ = 0;
  int left_ = 0;
  int modul_ = 1;
  double ratio_ = 2.0;
  TjqBarcodeType typ_ = bcCodeEAN13;
  bool checksum_ = false;
  TjqCheckSumMethod checkSumMethod_ = csmModulo10;
  double angle_ = 0;
  TColor color_ = clWhite;
  TColor colorBar_ = clBlack;
  // Plain integers: a wide element of Modul x Ratio above 127 keeps its width.
  std::array<int, 4> modules_{1, 2, 3, 4};
};

}  // namespace quarnel
