#pragma once
// TjqBand: the run-time band of a build. The page building loop (page_builder.h) makes one per
// band view of a report page, chains the bands by type and hands each its objects; a band then
// shows itself: it runs its script, serves the page and column breaks the script asked for,
// tests whether it fits the rest of the page, stretches to the height its text needs, splits
// over pages when it may, prints its objects into the current prepared page, lays out band
// columns and shows its child band.
//
// Coordinates: while a band is printed its Top is its place on the page; its objects' Left and
// Top are relative to the band. Heights are engine pixels.
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "engine/model/engine_types.h"
#include "engine/script/aggregates.h"
#include "platform/rtl/object.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TjqBand;
class TjqBandView;
class TjqDataset;
class TjqPageBuilder;
class TjqStretcheable;
class TjqView;

// Band flags as the band view stores them.
enum : quint16 {
  bfStretched = 0x01,
  bfFormNewPage = 0x02,
  bfPrintIfSubsetEmpty = 0x04,
  bfBreaked = 0x08,
  bfOnFirstPage = 0x10,
  bfOnLastPage = 0x20,
  bfRepeatHeader = 0x40,
  bfPrintChildIfInvisible = 0x80,
};

// What sub-reports, cross bands and aggregates add to a band. Their module fills these from its
// register function; a hook left empty means the feature is absent (a sub-report prints
// nothing, a band holds no cross cells, no aggregate accumulates).
struct TjqBandExtensions {
  // Records and replays the sub-reports of band, starting at its object index first, and
  // advances the page's CurY below them (or leaves that to a new page).
  std::function<void(TjqBand* band, int first)> PrintSubReports;
  // Prints the cross cells of a horizontal band.
  std::function<void(TjqBand* band)> PrintCross;
  // The height of a band holding cross cells, over every cross column.
  std::function<int(TjqBand* band)> CrossCalcHeight;
  // Adds the current record of a data band to its accumulators.
  std::function<void(TjqBand* band)> Accumulate;
  // Resets the accumulators that band shows (after the band was shown).
  std::function<void(TjqBand* band)> ResetAggregates;
  // Registers the aggregate calls of a report page's bands (binding pre-pass); an exception
  // goes to the engine's error handler.
  std::function<void(TjqPageBuilder* page)> RegisterAggregates;
};

extern TjqBandExtensions jqBandExtensions;

// The bands whose showing runs now, the outermost first: a band shows its child band and the
// bands its script names.
const std::vector<TjqBand*>& jqBandsBeingShown();

class TjqBand final : public TObject, public TjqAggregateBand {
  QUARNEL_OBJECT(TjqBand, TObject)

 public:
  // The page keeps its bands; a band frees only what it owns (lists, owned data sets).
  TjqBand(int bandType, TjqPageBuilder* page);
  ~TjqBand() override;

  // Group header: Condition := the text in postfix form. Other bands: unless the text holds
  // ";", the data set of that name (a number makes a data set of that many records, owned by
  // the band). A master data band left without one takes the report's Dataset in a simple
  // report.
  void SetDataSource(const QString& text);
  // Exit of the data sets; the owned ones are freed.
  void FreeDataSets();
  // A script's DataSource: a name that is no data set is refused at once, in Russian naming
  // the band and the name; a data band takes the new one at its next run (TakeNewDataSource).
  void ChangeDataSource(const QString& text);
  void TakeNewDataSource();

  // Shows the band; true means it is not finished on this page (a sub-report replay needs a
  // break or its sub-reports continue).
  bool Show();
  // Makes child the band shown after this one; a child that leads back here is refused with
  // the names of the cycle, since showing it would never end.
  void SetChildLink(TjqBand* child);
  void DoPrint();
  int GetBandHeight();
  int CalcHeight();
  void StretchToBottom(int height);
  void RestoreHeights();
  // True when a band of height h at y does not fit above the column footer; then, unless
  // noBreak, a new column or page was started.
  bool BreakIfFull(int y, int h, bool noBreak);
  // Writes the objects into the prepared page; true when sub-reports took over.
  bool PrintObjects();
  void PrintObject(TjqView* view);
  void SplitOverPages();
  void ShiftBelow(TjqView* view, int distance);
  bool HoldsCrossObjects() const override;
  // Every watching object is told about the object just printed (jqCurView).
  void NotifyWatchers();
  // After the band was shown: group headers keep their condition values, bands showing
  // aggregates reset them.
  void ResetAfterShow();
  void Accumulate();

  bool IsDataBand() const {
    return BandType == btMasterData || BandType == btDetailData || BandType == btSubDetailData;
  }
  // The band exists on its page (a band view, or the none band holding objects).
  bool Exists() const;
  // Page and column headers and footers and the overlay: what every prepared page carries.
  bool FramesPage() const;
  // Raises the refusal of a page or column break asked for by a band of the page's frame, or by
  // a band that one shows (its child, a band its script names); nothing otherwise.
  void RefuseBreakInFrame() const;

  // TjqAggregateBand.
  QString AggregateBandName() const override { return Name; }
  int AggregateBandType() const override { return BandType; }
  TjqAggregateBand* AggregateBand() const override {
    return aggregateBands_.empty() ? nullptr : aggregateBands_.back();
  }
  // Adds the band, or moves it to the end when it is there already.
  void SetAggregateBand(TjqAggregateBand* band) override;
  std::vector<TjqAggregateBand*> AggregateBands() const override { return aggregateBands_; }
  void SetAggregateValue(const QString& key, const Variant& value) override;
  Variant GetAggregateValue(const QString& key) override;

  TjqPageBuilder* Page = nullptr;
  TjqBandView* BandView = nullptr;  // nullptr for the chain heads of types without band views
  quint16 Flags = 0;
  TjqBand* NextBand = nullptr;
  TjqBand* PrevBand = nullptr;
  TjqBand* GroupNext = nullptr;
  TjqBand* GroupPrev = nullptr;
  TjqBand* GroupFirst = nullptr;
  TjqBand* GroupLast = nullptr;
  TjqBand* ChildLink = nullptr;
  int FirstSubReport = 0;
  int SubReportBottom = 0;
  bool SubReportsDone = true;
  std::vector<bool> SubReportDone;  // per sub-report object from FirstSubReport
  int LineNo = 1;                   // LINE#
  int LineThroughNo = 1;            // LINETHROUGH#
  Variant GroupValue;               // group header: condition value at the last group start
  TjqBand* HeaderLink = nullptr;
  TjqBand* FooterLink = nullptr;
  TjqBand* DataLink = nullptr;
  TjqBand* LastInChain = nullptr;
  // Accumulators of a data band: key -> value and the number of records each took.
  struct Accumulator {
    Variant Value;
    int Count = 0;
    double Compensation = 0;  // the low part a float total lost; it belongs to Value
  };
  std::vector<QString> AggregateKeys;  // in registration order
  QHash<QString, Accumulator> AggregateValues;
  int AggregateCount = 0;  // records accumulated since the last reset
  bool Repeating = false;
  int MaxHeight = 0;
  int BandColumn = 1;
  int BandColumnLeft = 0;
  bool CurYSet = false;
  int MaxCrossRecords = 0;
  bool SkipScriptOnce = false;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int SplitHeight = 0;
  int BandType = btNone;
  QString Name;
  bool PrintIfSubsetEmpty = false;
  bool FormNewPage = false;
  bool Stretched = false;
  bool Breaked = false;
  bool PrintChildIfInvisible = false;
  bool Visible = true;
  std::vector<TjqView*> BandObjects;  // ordinary, then cross, then sub-report objects
  TStringList Memo;
  TStringList Script;  // compiled
  TjqDataset* BandDataSet = nullptr;
  bool OwnsDataSet = false;
  // A data source a script gave the band during the build: the loops over the band's records
  // may still be stepping its data set, so the change waits for the band's next run.
  std::optional<QString> NewDataSource;
  TjqDataset* CrossDataSet = nullptr;
  bool OwnsCrossDataSet = false;
  QString Condition;  // group header: postfix form
  int NewPageRequests = 0;
  int NewColumnRequests = 0;

 private:
  // The height an object needs now, over the stretchable objects of this band.
  int StretchedContentHeight();
  void RunScript();
  void PrintRecordGroup();

  std::vector<TjqAggregateBand*> aggregateBands_;
  bool splitOnFreshPage_ = false;  // this showing splits a band too tall for a fresh page
  std::vector<int> savedHeights_;  // object heights before CalcHeight, for RestoreHeights
};

// Fills the links through which band views and the view base reach run-time bands. Called once
// at start-up.
void jqRegisterBandEngine();

}  // namespace quarnel
