#pragma once
// TjqPageBuilder: the build of one design page. It holds the page's run-time state while a
// report is built (band chains, the current position, page columns, the play list of a
// sub-report page, the dialog window of a dialog page) and runs the page-level part of the
// build: dialog pages, turning band views into chains of run-time bands and handing them their
// objects, binding field references, forming prepared pages, the data loop over three nested
// levels with groups, page and column breaks and page footers.
//
// One builder exists per design page during a build (jqPageBuilder); the build driver frees
// them all before the report is read back from its saved copy.
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

#include "engine/model/engine_types.h"

namespace quarnel {

class TForm;
class TjqBand;
class TjqDataset;
class TjqPage;
class TjqView;

// Actions of a play-list entry of a sub-report page.
enum TjqPlayAction : quint8 {
  paShowBand = 0,
  paDataStart = 1,  // the band's data set starts: rewind, LINE# := 1
  paNextRecord = 2,
};

struct TjqPlayEntry {
  TjqBand* Band = nullptr;
  quint8 Action = paShowBand;
};

// BuildMode values.
enum : quint8 {
  bmNormal = 0,
  bmRecording = 1,  // a sub-report page: bands are recorded into the play list, not shown
};

class TjqPageBuilder final {
 public:
  explicit TjqPageBuilder(TjqPage* page);
  ~TjqPageBuilder();
  TjqPageBuilder(const TjqPageBuilder&) = delete;
  TjqPageBuilder& operator=(const TjqPageBuilder&) = delete;

  // Dialog page: shows the dialog (first or only pass). Report page: band chains.
  void PrepareForBuild();
  // Field references of the objects and the aggregate registration.
  void PrepareBindings();
  // One design page into prepared pages.
  void BuildPage();
  // Frees the chains or the dialog window (not in the first of two passes).
  void Done();

  // Recording mode: appends {band, show}; otherwise shows it. nullptr is ignored.
  void ShowBand(TjqBand* band);
  // The first band, over the chains in type order, whose band view has that name.
  void ShowNamedBand(const QString& name);
  void NewPage();
  void NewColumn(TjqBand* band);
  void ShowPageFooters();
  // LINE# of the band := value; the memos of the band forget the text they printed last.
  void ResetLineCounter(TjqBand* band, int value);
  bool BandPresent(const TjqBand* band) const;
  void RecordPlay(TjqBand* band, quint8 action);
  void ClearPlayList();

  // The chain head of a band type (0..22); never nullptr while the page is initialised.
  TjqBand* Chain(int bandType) const { return BandChains[bandType]; }
  // The band view of a chain head exists (nullptr for a head without view).
  bool ChainPresent(int bandType) const;
  // The data set of the first data band of that type, or nullptr.
  TjqDataset* DataBandDataset(int bandType) const;

  // Usable-area limits of the design page.
  int TopMargin() const;
  int BottomMargin() const;
  int LeftMargin() const;
  int RightMargin() const;

  TjqPage* const Page;
  std::array<TjqBand*, jqBandTypeCount> BandChains{};
  bool IsSubReportPage = false;
  bool Initialised = false;
  int ColumnIndex = 0;  // 0-based page column
  int LeftX = 0;        // left edge of the current column
  int ColumnTopY = 0;   // where every column starts: the bottom of the column header
  quint8 BuildMode = bmNormal;
  std::vector<TjqPlayEntry> PlayList;
  int PlayPosition = 0;
  TjqBand* PendingBand = nullptr;
  int CrossColumnNo = 1;  // COLUMN#
  int RecordNo = 1;       // CURRENT#
  TjqBand* LastShownBand = nullptr;
  bool NoRepeatHeaders = false;
  int CurY = 0;     // where the next band goes
  int BottomY = 0;  // lowest y bands may reach
  std::unique_ptr<TForm> PageForm;

 private:
  void PrepareDialog();
  // Hands PageForm, with the controls it shows, over to jqReleasePageForms.
  void RetirePageForm();
  void BuildBands();
  void LinkChain(int bandType, std::vector<TjqBand*>& bands);
  void PairLevels();
  // Runs the data bands of a level from first on (the chain head of the level when nullptr).
  void RunLevel(int level, TjqBand* first = nullptr);
  // Runs the tables objects print of their own: those standing in the report title, or the
  // others.
  void RunTables(bool inTitle);
  void Defer(TjqBand* band);
  void Flush();
  void DropLastDeferred();
  void ShowIfPresent(int bandType);
  bool DataBandFinished(TjqBand* band);
  void FreeBands();

  std::vector<std::unique_ptr<TjqBand>> bands_;  // every band of the chains
  std::vector<TjqBand*> deferred_;
  // Empty room Flush hands to deferred_, so a row's bands take no fresh memory.
  std::vector<TjqBand*> spareDeferred_;
  int levelCount_ = 0;
  // A table an object prints of its own beside the page's data bands (a cross-tab's rows): its
  // header, data and footer band, apart from the chains.
  struct OwnTable {
    TjqView* Owner = nullptr;
    TjqBand* Header = nullptr;
    TjqBand* Data = nullptr;
    TjqBand* Footer = nullptr;
  };
  std::vector<OwnTable> tables_;
};

// The builder of a design page for the running build, created on first use.
TjqPageBuilder* jqPageBuilder(TjqPage* page);
// The builder of a page when one exists, else nullptr.
TjqPageBuilder* jqFindPageBuilder(const TjqPage* page);
// Frees every builder (the end of a build, also after a failure).
void jqFreePageBuilders();
// Frees the windows of the dialog pages of the builds that ended. A page's window keeps the
// controls it showed until the report is read back from its saved copy, which frees them: taking
// them out one by one before would cost time in proportion to their number squared (each one
// leaving walks the window's focus chain). A control still alive goes back to its pocket.
void jqReleasePageForms();

// State that one design page leaves for the next: a page that continues the previous one starts
// at its saved position.
struct TjqPageContinuation {
  int SavedY = 0;
  int SavedBottom = 0;
  bool LastFooter = false;  // the previous page printed its page footer as a last-page footer
};
extern TjqPageContinuation jqPageContinuation;

}  // namespace quarnel
