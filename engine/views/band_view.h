#pragma once
// TjqBandView: the design-time band, a horizontal strip (or, for cross bands, a vertical one) of
// a band type with its flags, data source or group condition, columns and child band. Before a
// build the page makes one run-time band per band view and links the two; scripts then reach
// the run-time band's geometry, visibility and data set through the band view.
// TjqSubReportView: a rectangle that embeds another design page of the report as a sub-report.
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/model/view.h"

namespace quarnel {

class TjqBand;
class TjqDataset;
class TjqPage;

// Band titles on the design surface (the designer's "BandTitles" setting).
extern bool jqShowBandTitles;

// How band views reach the size of their page and their run-time band. The page and band
// modules set these from their register functions; an unset link answers as if there were no
// page or band.
struct TjqBandViewLinks {
  // Width and height of the page in pixels.
  std::function<void(TjqPage* page, int& width, int& height)> PageSize;
  // The band shown after `band` (nullptr: none).
  std::function<void(TjqBand* band, TjqBand* child)> SetChild;
  // The band may be split across pages in this build.
  std::function<bool(TjqBand* band)> Breaked;
  std::function<void(TjqBand* band, bool breaked)> SetBreaked;
  // A group header's condition, as written (the band converts it).
  std::function<void(TjqBand* band, const QString& condition)> SetCondition;
  // "LEFT", "TOP", "WIDTH", "HEIGHT" (integers) and "VISIBLE" (boolean) of the band.
  std::function<Variant(TjqBand* band, const QString& name)> GetGeometry;
  std::function<void(TjqBand* band, const QString& name, const Variant& value)> SetGeometry;
  // Releases the band's data set and binds it to the data source of that name.
  std::function<void(TjqBand* band, const QString& dataSource)> SetDataSource;
  // The data set the band iterates, or nullptr.
  std::function<TjqDataset*(TjqBand* band)> DataSet;
};

extern TjqBandViewLinks jqBandViewLinks;

class TjqBandView;

// Gives a band view's name or child name as it is to be tried; unset: as the view holds it.
using TjqBandNameOf = std::function<QString(const TjqView* view)>;

// A cycle of child bands among the objects of one page, as the build links them (a child name
// finds the first object of that name): the band names in link order, the first repeated at the
// end; empty when there is none. With from set only the links from that band are searched.
// nameOf and childOf let a change be checked before it is made.
QStringList jqChildBandCycle(const std::vector<TjqView*>& objects, const TjqView* from = nullptr,
                             const TjqBandNameOf& nameOf = {}, const TjqBandNameOf& childOf = {});

class TjqBandView : public TjqView {
  QUARNEL_OBJECT(TjqBandView, TjqView)

 public:
  // The band's meaning of the view's Flags.
  enum : quint16 {
    flStretched = 0x0001,
    flFormNewPage = 0x0002,
    flPrintIfSubsetEmpty = 0x0004,
    flBreaked = 0x0008,  // may be split across pages
    flOnFirstPage = 0x0010,
    flOnLastPage = 0x0020,
    flRepeatHeader = 0x0040,
    flPrintChildIfInvisible = 0x0080,
  };

  TjqBandView();
  ~TjqBandView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  // NEXT, PRIOR and FIRST move the run-time band's data set.
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  // Designer only: the strip with its title tab.
  void Draw(TCanvas* canvas) override;
  // Spans the page it is drawn on (its width, or its height for a cross band), as drawing it
  // does; without a page it keeps its size.
  void FitToPage();
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void FillPopupMenu(QMenu* popup) override;
  TRegion GetClipRgn(bool grow10) override;

  // The band type lives in FrameTyp: stored masked to 7 bits, read as the low byte.
  void SetBandType(int type) { FrameTyp = quint16(type & 0x7F); }
  int GetBandType() const { return FrameTyp & 0xFF; }
  bool IsCrossBand() const;
  // The title tab's length: the type name's width in Arial 8 plus 8, at least 100.
  int TitleWidth() const;
  // The tab stands this far above a band (left of a cross band), outside its rectangle.
  static constexpr int kTitleDepth = 18;
  TRect TitleRect() const;

  QString ChildBand;  // name of the child band view (type 21) printed after this band
  QString Master;     // group header: name of the data band the group belongs to
  qint32 Columns = 1;
  qint32 ColumnWidth = 200;
  qint32 ColumnGap = 20;
  qint32 NewColumnAfter = 1;  // records per column before the next column starts

  // The run-time band made from this view for the build; nullptr outside a build.
  TjqBand* Band = nullptr;
  // Set on the bands an object makes for one build to print a table of its own (a cross-tab's
  // rows): the object that made them. Such bands print that table where the object stands and
  // never join the page's own data bands; nullptr for the bands of the page. Not stored.
  TjqView* TableOf = nullptr;

 private:
  bool Building() const;
  QStringList BandNamesOnPage(std::initializer_list<int> types) const;
  // The page's child bands this band may name without a cycle.
  QStringList ChildBandChoices() const;
};

class TjqSubReportView : public TjqView {
  QUARNEL_OBJECT(TjqSubReportView, TjqView)

 public:
  TjqSubReportView();
  ~TjqSubReportView() override;

  void Draw(TCanvas* canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  // A sub-report has no menu items, not even the inherited ones.
  void FillPopupMenu(QMenu* popup) override;

  qint32 PageIndex = 0;  // zero-based index of the embedded design page
};

}  // namespace quarnel
