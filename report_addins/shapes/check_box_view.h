#pragma once
// TjqCheckBoxView: prints a Wingdings check mark or cross when the value of its expression (the
// first memo line, usually a data field) is not zero; text exports receive "X" for a checked box.
#include "engine/model/view.h"
#include "platform/rtl/component.h"

namespace quarnel {

enum : quint8 { csCross, csCheck };

class TjqCheckBoxView : public TjqView {
  QUARNEL_OBJECT(TjqCheckBoxView, TjqView)

 public:
  TjqCheckBoxView();
  ~TjqCheckBoxView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // Always checked while designing; afterwards checked when the first line is neither empty
  // nor starting with "0".
  void Draw(TCanvas* canvas) override;
  // Stores the value truncated to a whole number ("-1" for True, "0" for False); an empty
  // value stays empty. No band alignment applies.
  void StreamOut(TStream& stream) override;
  // The filter's data call, then one text line: "X" when checked, else empty.
  void ExportData() override;
  // Style and colour follow the common record; they are read only above stream version 23.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void FillPopupMenu(QMenu*) override {}

  // Whether the first line of lines shows a checked box.
  static bool IsChecked(const TStrings& lines);

  quint8 CheckStyle = csCross;
  TColor CheckColor = clBlack;
};

class TjqCheckBoxObject final : public TComponent {
  QUARNEL_OBJECT(TjqCheckBoxObject, TComponent)

 public:
  using TComponent::TComponent;
};

// The mark of a checked box as a Unicode character (a ballot cross, or a heavy check mark for
// the other styles), and a face of the project's fonts that has both, for documents read by
// other programs, which seldom have the symbol face.
inline constexpr const char* kjqCheckMarkFace = "DejaVu Sans";
inline QString jqCheckMark(quint8 checkStyle) {
  return QString(QChar(checkStyle == csCross ? 0x2717 : 0x2714));
}

// Module start and end: the palette entry (hint 55224, picture "JQ_CHECKBOXVIEW"); the start
// also makes the Wingdings face known to the application.
void jqRegisterCheckBoxView();
void jqUnRegisterCheckBoxView();

}  // namespace quarnel
