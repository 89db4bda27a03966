#pragma once
// TjqEMFPages: the result of a build, one record per prepared page. A page keeps its objects
// serialised as the band engine wrote them; to draw, export or search it, the objects are read
// back into a throw-away design page (RebuildPage). The same class reads and writes the
// prepared-report file (.jqp), including the older format whose pages are metafiles.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

#include "engine/files/design_page.h"
#include "platform/graphics/rect.h"

namespace quarnel {

class TCanvas;
class TMemoryStream;
class TStream;
class TjqReport;
class TjqMemoRecordSink;
class TjqView;

struct TjqPreparedPageRec {
  TjqPreparedPageRec();
  ~TjqPreparedPageRec();
  TjqPreparedPageRec(const TjqPreparedPageRec&) = delete;
  TjqPreparedPageRec& operator=(const TjqPreparedPageRec&) = delete;

  TRect PageRect;  // the preview's layout; not stored
  quint16 PaperSize = 0;
  qint32 PaperWidth = 0;   // 0.1 mm
  qint32 PaperHeight = 0;  // 0.1 mm
  quint8 Orientation = 0;
  qint32 Bin = -1;
  quint8 WithinMargins = 0;
  TjqPageMargins Margins;
  TjqPageGeometry Geometry;
  quint8 Visible = 0;
  // The page's objects: a version byte, then per object its type, class name (type 10) and
  // prepared record. Text goes as UTF-8: the stream stays in memory.
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TjqPage> Page;  // the rebuilt page, or nullptr
};

// Told how many of how many pages a long read or write has done; answering false stops it
// with EAbort.
using TjqPagesProgress = std::function<bool(int done, int count)>;

class TjqEMFPages final : public TObject {
  QUARNEL_OBJECT(TjqEMFPages, TObject)

 public:
  explicit TjqEMFPages(TjqReport* report);
  ~TjqEMFPages() override;

  int Count() const { return static_cast<int>(pageList_.size()); }
  // Raises EListError outside 0..Count-1.
  TjqPreparedPageRec& Pages(int index) const;
  TjqPreparedPageRec& operator[](int index) const { return Pages(index); }
  void Clear();
  // A page with the design page's paper, margins and geometry and an empty object stream.
  void Insert(int index, const TjqPage& page);
  // Insert at the end, then the OnBeginPage events.
  void Add(const TjqPage& page);
  void Delete(int index);

  // Appends one object, written in prepared form with its type byte first, to the page's
  // object stream. A plain memo is kept compact: its place and text, and a reference to one
  // shared record of all else it has in common with memos alike (font, frame, format, name).
  void AppendObject(int index, TMemoryStream& object);
  // An empty stream for writing one object before AppendObject; reused from object to object.
  TMemoryStream& ObjectScratch();

  void RebuildPage(int index);
  // Writes the rebuilt page's objects back into the page's stream.
  void SavePage(int index);
  // Draws the whole page; an object whose drawing fails shows its frame with the error mark and
  // the others are drawn. The first form then raises the first failure (a printed page stops the
  // job); the second hands the messages to the caller, who reports them.
  void Draw(int index, TCanvas& canvas, const TRect& rect);
  void Draw(int index, TCanvas& canvas, const TRect& rect, QStringList& errors);
  // Hands each object of the page to the export driver. With sharedViews memos alike may come
  // through one view, given each memo's place and text in turn.
  void ExportPage(int index, bool sharedViews = false);
  // Whether the page may show a text for which shows answers true, found without drawing it:
  // shows is handed the memos' lines, of which every line drawn is a part. Objects that draw
  // text of other kinds (pictures, add-ins, memos that hyphenate) count as showing it.
  bool MayShowText(int index, const std::function<bool(const QString& line)>& shows);
  // The topmost object under point; a click fires OnObjectClick and opens or returns "URL"
  // links, hovering fires OnMouseOverObject.
  bool ObjectAtPoint(int index, const TPoint& point, QString& text, int& cursor, bool click);

  // The prepared-report file. Reading is all-or-nothing: every object of every page is read
  // (and what is kept is read again) before the pages are replaced, so a damaged file raises
  // EReadError and leaves the pages as they were. A file whose compression flag is set is
  // refused. Loaded pages are kept as compact as built ones.
  void LoadFromStream(TStream* stream, const TjqPagesProgress& progress = {});
  // Writes page after page without going back in stream, so a file of any size takes no more
  // memory than one page. Texts that code page 1251 cannot hold are saved with replacements;
  // ReplacedTextObjects then names the objects affected, each with its pages
  // ("Memo1 (стр. 1-3, 5)"). A report beyond what the file can address raises EWriteError.
  void SaveToStream(TStream* stream, const TjqPagesProgress& progress = {});

  QStringList ReplacedTextObjects;  // of the last SaveToStream

  TjqReport* Report = nullptr;  // the owner

  // Opens a link of a "URL" object; tests replace it. The default asks the desktop to open it.
  static std::function<void(const QString& target)> OpenLink;

 private:
  // Hands a memo's record to the shared records of the page being filled.
  friend TjqMemoRecordSink* jqPagesMemoRecordSink(TjqEMFPages& pages, int pageNo);

  struct TSharedRecords;
  void LoadCurrentFormat(TStream& stream, int version, TSharedRecords& into,
                         std::vector<std::unique_ptr<TjqPreparedPageRec>>& pages,
                         const TjqPagesProgress& progress);
  void LoadOldFormat(TStream& stream, std::vector<std::unique_ptr<TjqPreparedPageRec>>& pages,
                     const TjqPagesProgress& progress);

  // A built page's record is cut from a chunk of records, so that freeing many pages frees a
  // few chunks instead of a heap block a page; a loaded page's record is a block of its own.
  struct TPageRecDeleter {
    bool inChunk = false;
    void operator()(TjqPreparedPageRec* rec) const;
  };
  using TPageRecPtr = std::unique_ptr<TjqPreparedPageRec, TPageRecDeleter>;
  TPageRecPtr NewChunkRec();

  std::vector<TPageRecPtr> pageList_;
  std::vector<std::unique_ptr<TjqPreparedPageRec[]>> recChunks_;
  std::size_t recChunkUsed_ = 0;  // of the last chunk
  std::unique_ptr<TSharedRecords> shared_;
};

// Opens the target of a clicked "URL" object: http, https and mailto only; anything else is
// refused with a message.
void jqOpenReportLink(const QString& target);

}  // namespace quarnel
