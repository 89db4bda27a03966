#pragma once
// Places a report's bands and texts on one design page, band by band, for the example programs.
#include "engine/files/design_page.h"
#include "engine/views/band_view.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_view.h"
#include "report_addins/barcode/barcode_view.h"

namespace quarnel {

inline constexpr int kLeft = 36;    // the left margin: objects are placed in page pixels
inline constexpr int kWidth = 686;  // A4 width minus the margins, engine pixels

// The report's bands and texts are placed on one design page, band by band.
class ReportBuilder {
 public:
  explicit ReportBuilder(TjqPage& page) : page_(page) {}

  // The top of the band placed last.
  int BandTop() const { return bandTop_; }

  TjqBandView* Band(int type, const QString& name, int height, const QString& source = {}) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    band->SetBounds(0, top_, 740, height);
    band->Flags = 0;
    band->FormatStr = source;
    bandTop_ = top_;
    top_ += height + 20;
    TjqBandView* result = band.get();
    page_.Add(std::move(band));
    return result;
  }

  // A text in the band placed last; y is relative to the band.
  TjqMemoView* Text(const QString& name, int left, int y, int width, int height,
                    const QString& text, int size = 9, TFontStyles style = 0,
                    int alignment = jqtaLeft) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = name;
    memo->SetBounds(kLeft + left, bandTop_ + y, width, height);
    memo->Memo.SetText(text);
    memo->Flags = TjqMemoView::flWordWrap;
    memo->Font.SetName(QStringLiteral("Arial"));
    memo->Font.SetSize(size);
    memo->Font.SetStyle(style);
    memo->Alignment = alignment;
    TjqMemoView* result = memo.get();
    page_.Add(std::move(memo));
    return result;
  }

  // A barcode of the given kind in the band placed last; y is relative to the band.
  TjqBarCodeView* BarCode(const QString& name, int left, int y, int width, int height,
                          quint8 type, const QString& text) {
    auto view = std::make_unique<TjqBarCodeView>();
    view->Name = name;
    view->SetBounds(kLeft + left, bandTop_ + y, width, height);
    view->BarType = type;
    view->Memo.SetText(text);
    TjqBarCodeView* result = view.get();
    page_.Add(std::move(view));
    return result;
  }

 private:
  TjqPage& page_;
  int top_ = 20;
  int bandTop_ = 0;
};

}  // namespace quarnel
