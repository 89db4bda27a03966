#pragma once
// TjqCrossView: the cross-tab report object. In the designer a fixed box showing seven style
// templates; at build time it computes its table (TjqCross) and reaches the build through four
// report events that every cross-tab of a report chains (TjqCrossLists).
#include <memory>

#include "engine/files/report.h"
#include "engine/model/view.h"
#include "platform/rtl/component.h"
#include "report_addins/crosstab/cross.h"

namespace quarnel {

class TjqMemoView;
class TjqUserDataset;

class TjqCrossView final : public TjqView {
  QUARNEL_OBJECT(TjqCrossView, TjqView)

 public:
  // The cross-tab's own record version.
  static constexpr quint8 kVersion = 3;
  static constexpr int RowHeight = 18;

  TjqCrossView();
  ~TjqCrossView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void Draw(TCanvas* canvas) override;
  // After the common record: the nine properties, by the record's version (0 to 3).
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // The three check items; the base's items are not added.
  void FillPopupMenu(QMenu* popup) override;
  void ShowEditor() override;

  // The seven templates on the page holding the cross-tab (made when missing).
  void CreateTemplates();
  // Template prefix + Name, or nullptr.
  TjqMemoView* Template(const QString& prefix) const;
  // The page whose objects hold this view's name.
  TjqPage* HoldingPage() const;

  // The four chained report events; each passes the event on to the handler saved before it.
  void Prepare();
  void FillCell(TStrings& memo, TjqView* view);
  void PrintColumn(int colNo, int& width);
  void Cleanup();

  bool InternalFrame = false;
  bool RepeatCaptions = false;
  bool ShowHeader = true;
  bool ShowGrandTotal = true;
  qint32 DataWidth = -1;
  qint32 HeaderWidth = -1;
  TStringList Dictionary;  // name=caption
  qint32 MaxNameLen = 100;
  QString DataCaption = QStringLiteral("Data");

  // Run time.
  TjqReport* Report = nullptr;
  std::unique_ptr<TjqCross> Cross;
  bool NotBuilt = true;
  QString LongestCaption;
  TStringList Legend;  // caption=stars

  // Handlers installed before this view's own (the hook chain).
  struct Handlers {
    TjqSimpleEvent BeforeBuildPages;
    TjqEnterRectEvent BeforePrint;
    TjqPrintColumnEvent PrintColumn;
    TjqSimpleEvent EndDoc;
  } Saved;

  // Generated at build time (Prepare): bands, text objects and the two report data sets.
  void CreateBands();
  void Measure();
  std::unique_ptr<TQuickIntArray> Widths, HeaderRowHeights, SpanEnds;
  bool Measuring = false;
  TjqUserDataset* RowDataSet = nullptr;     // owned by the report's owner until Cleanup
  TjqUserDataset* ColumnDataSet = nullptr;  // likewise
  int GrandRowHeight = 0, DataRowHeight = 0, TitleSpanEnd = 0;

  QString Caption(const QString& name) const;
  // The caption of a cell item (name, name+ or name+function).
  QString CellCaption(const QString& item) const;
  QString Shorten(const QString& text);
  QString LegendText() const;
};

// The cross-tabs of every report, each report's in registration order.
class TjqCrossLists final {
 public:
  static TjqCrossLists& Instance();
  void Register(TjqCrossView* view);
  void Unregister(TjqCrossView* view);
  // The views registered for report, in order (empty when none).
  std::vector<TjqCrossView*> ViewsOf(const TjqReport* report) const;

 private:
  std::vector<std::vector<TjqCrossView*>> lists_;
};

// Placing one on a form links the cross-tab module into a program; it does nothing else.
class TjqCrossObject final : public TComponent {
  QUARNEL_OBJECT(TjqCrossObject, TComponent)

 public:
  using TComponent::TComponent;
};

void jqRegisterCrossView();
void jqUnRegisterCrossView();

}  // namespace quarnel
