#pragma once
// How the view base and the shared build routines reach the report component, its design pages
// and the run-time bands. Those classes sit above the view base (they own views), so the view
// base speaks to them through these links, which the report module sets in its register
// function. An unset link answers as if there were no report, page or band: no objects, no
// limits, nothing evaluated.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace quarnel {

class TComponent;
class TField;
class TStrings;
class TjqBand;
class TjqDataset;
class TjqObject;
class TjqPage;
class TjqReport;
class TjqView;
struct TRect;

struct TjqModelLinks {
  // Report.
  // The first object of that name on any design page (case-insensitive), or nullptr.
  std::function<TjqView*(TjqReport* report, const QString& name)> FindObject;
  // Every object of every design page, in page and list order.
  std::function<std::vector<TjqView*>(TjqReport* report)> ReportObjects;
  // The text value of the inner text of one [..] group.
  std::function<QString(TjqReport* report, const QString& inner)> EvaluateBracket;
  // The text of a group without a format part that names a field, given straight from the
  // field as EvaluateBracket would give it; false where EvaluateBracket must run.
  std::function<bool(TjqReport* report, const QString& inner, QString& text)> FieldText;
  // FieldText in two steps: the field the group names, found without reading it (nullptr
  // where FieldText answers false without reading), then its text (false where FieldText
  // answers false).
  std::function<TField*(TjqReport* report, const QString& inner)> GroupField;
  std::function<bool(TjqReport* report, TField& field, QString& text)> GroupFieldText;
  // GroupFieldText as UTF-8, for a whole number and for a text its data set gives as UTF-8
  // bytes that are exactly the text: utf8 gets what the group shows (nothing for a blank text),
  // valid until the data set moves or the next call. False, with nothing read, where
  // GroupFieldText must run.
  std::function<bool(TjqReport* report, TField& field, QByteArrayView& utf8)> GroupFieldUtf8;
  // Fills the view from its blob field, then fires the report's OnBeforePrint.
  std::function<void(TjqReport* report, TStrings& lines, TjqView* view)> DoBeforePrint;
  // Hands the view to the active export filter's OnData.
  std::function<void(TjqReport* report, TjqView* view)> ExportData;
  // Hands one text line a view draws to the active export filter's OnText: the view's drawing
  // rectangle, the line's x, the frame lines of this line, the text and the line's y.
  std::function<void(TjqReport* report, const TRect& drawRect, int pos1, TjqView* view,
                     int lineFrameTyp, const QString& text, int pos2)>
      ExportTextLine;
  // Whether the active export filter takes the text lines views draw (its OnText).
  std::function<bool(TjqReport* report)> ExportTakesLines;
  std::function<QString(TjqReport* report)> ReportName;
  // Sets the report's StopRequested flag.
  std::function<void(TjqReport* report)> RequestStop;
  // The component owning the report (the form it was placed on).
  std::function<TComponent*(TjqReport* report)> ReportOwner;
  // The report's own Dataset.
  std::function<TjqDataset*(TjqReport* report)> ReportDataset;
  // Design pages: count and page by 0-based index (the page list's index error when outside).
  std::function<int(TjqReport* report)> PageCount;
  std::function<TjqObject*(TjqReport* report, int index)> DesignPage;

  // Design page.
  std::function<std::vector<TjqView*>(TjqPage* page)> PageObjects;
  // The left and right printable limits in page pixels.
  std::function<void(TjqPage* page, int& left, int& right)> PageLimits;
  std::function<bool(TjqPage* page)> IsReportPage;
  // The data set of the page's data band of that type (5 master, 8 detail, 11 subdetail,
  // 19 cross), or nullptr when the page has none.
  std::function<TjqDataset*(TjqPage* page, int bandType)> DataBandDataset;

  // Run-time band.
  std::function<int(TjqBand* band)> BandType;  // 22 for a page's pseudo-band
  std::function<int(TjqBand* band)> BandTop;
  std::function<int(TjqBand* band)> BandOutputHeight;
  std::function<int(TjqBand* band)> BandWidth;
  std::function<quint16(TjqBand* band)> BandFlags;
};

extern TjqModelLinks jqModelLinks;

}  // namespace quarnel
