#pragma once
// TjqExportFilter: the base of export filters, which turn prepared pages into files of other
// formats. A filter registers itself with the engine (jqRegisterExportFilter) in its
// constructor under a description and a file mask, and the preview offers it in its save
// dialog. TjqReport::ExportTo drives it through a fixed sequence of calls while it replays the
// prepared pages:
//   OnBeforeExport, ShowModal, (the file is created) OnBeginDoc,
//   per page: OnBeginPage, OnData per object (OnText per memo line), OnEndPage,
//   OnEndDoc, (the file is closed) OnAfterExport, ReleaseDocument.
// A filter's own progress window stops the run by raising EAbort: the run then ends quietly
// and leaves the target (and every file written beside it) as it was.
// Text-based filters collect what they receive as chains of TjqTextRec in TextChains and lay
// them out at the end of each page or of the document.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/rect.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TStream;
class TjqView;

// One collected text item. A record owns the rest of its chain.
struct TjqTextRec {
  TjqTextRec() = default;
  // Frees the chain behind the record one by one, so that long chains need no deep recursion.
  ~TjqTextRec();
  TjqTextRec(const TjqTextRec&) = delete;
  TjqTextRec& operator=(const TjqTextRec&) = delete;

  std::unique_ptr<TjqTextRec> Next;
  qint32 X = 0;  // the right edge of the drawing rectangle for right-aligned text
  qint32 Y = 0;
  QString Text;
  QString FontName;      // at most 32 characters
  qint32 FontSize = 0;   // points
  qint32 FontStyle = 0;  // stored style bits: 1 italic, 2 bold, 4 underline, 8 strike-out
  TColor FontColor = clBlack;
  qint32 FontCharset = 0;
  TColor FillColor = clTransparent;  // the object's FillColor
  TRect DrawRect;
  qint32 FrameTyp = 0;  // frame line bits as received
  qint32 FrameWidth = 0;
  TColor FrameColor = clBlack;
  qint32 Alignment = 0;  // the memo's alignment bits
};

using TBeforeExportEvent = std::function<void(QString& fileName, bool& bContinue)>;
using TAfterExportEvent = std::function<void(const QString& fileName)>;

class TjqExportFilter : public TComponent {
  QUARNEL_OBJECT(TjqExportFilter, TComponent)

 public:
  explicit TjqExportFilter(TComponent* owner = nullptr);
  // A filter unregisters in its own destructor; any registry entry that still names this
  // object is removed here so that the registry never keeps a freed filter.
  ~TjqExportFilter() override;

  // The output file, opened and freed by the engine around the run; not owned by the filter.
  // It is written beside ExportFileName and takes that name only when the run ends well.
  TStream* OutputStream = nullptr;
  QString ExportFileName;
  // Chains of collected text: each item is the first record of a chain.
  std::vector<std::unique_ptr<TjqTextRec>> TextChains;
  bool ShowDialog = true;  // whether ShowModal shows the filter's options dialog
  bool Default = false;    // the first registered filter with Default is pre-selected
  TBeforeExportEvent OnBeforeExport;
  TAfterExportEvent OnAfterExport;
  // Set in OnBeginDoc by filters that write nothing into OutputStream and their whole document
  // to ExportFileName in the after-export step: the run then leaves that file as it is for the
  // step to replace, so that a failed document keeps an existing file.
  bool DocumentAfterExport = false;
  // Set by filters that keep no view past the call that hands it over: the memos of a page
  // then come through views shared by memos alike, which is much faster than a view each.
  bool TakesSharedViews = false;
  // Cleared by filters that take each object whole in OnData and no line in OnText: memos are
  // then not laid out into lines for them.
  bool TakesTextLines = true;

  // Frees every record of every chain and empties the list.
  virtual void ClearLines();
  // The options dialog; the base shows nothing and answers 1 (OK).
  virtual int ShowModal();
  virtual void OnBeginDoc();
  virtual void OnEndDoc();
  virtual void OnBeginPage();
  virtual void OnEndPage();
  // Each object of the page; x and y are its Left and Top in page pixels.
  virtual void OnData(int x, int y, TjqView* view);
  // Each text line a memo draws (and the mark of a check box): the object's drawing rectangle,
  // the line's horizontal position, the frame lines of this line (left and right on every line,
  // top only on the first, bottom only on the last), the text and the vertical position.
  virtual void OnText(const TRect& drawRect, int pos1, TjqView* view, int lineFrameTyp,
                      const QString& text, int pos2);

  // Puts ownStep in place of the after-export event for the running export: the run calls
  // ownStep, then the handler the user had set (the user's handler first with userFirst). When
  // the run ends, however it ends, the user's handler is the event again. Called from
  // OnBeginDoc.
  void TakeOverAfterExport(TAfterExportEvent ownStep, bool userFirst = false);
  // Ends a take-over (ExportTo calls it when the run ends).
  void GiveBackAfterExport();
  // Frees what the filter kept for its document (pages laid aside, workbooks, files written
  // beside the target). ExportTo calls it when every run ends, finished, cancelled or failed, so
  // that no memory stays taken until the filter goes and no half-made file is left behind.
  virtual void ReleaseDocument();

 private:
  TAfterExportEvent userAfterExport_;
  bool afterTakenOver_ = false;
};

// Installs the report's export links (the views reach the active filter through them). Called
// once at start-up, after jqRegisterReportModel.
void jqRegisterExportDriver();

}  // namespace quarnel
