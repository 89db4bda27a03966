#pragma once
// Text search in prepared pages. Prepared pages hold objects, not text, so a page is drawn
// into a recording metafile and the metafile's text records are compared in drawing order.
// TjqTextSearch keeps where the search goes on (page and record) so that "find next" continues
// after the last hit; the preview window shows the hit. TjqPreviewSearchForm is the small
// dialog that asks for the text and the options.
#include <QString>
#include <functional>
#include <optional>

#include "platform/graphics/rect.h"
#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quarnel {

class TjqEMFPages;

struct TjqTextHit {
  int RecordIndex = 0;  // the metafile record of the text item; every record counts
  TRect Bounds;         // the item's bounds in engine pixels of the page
  QString Text;         // the whole text item
};

// A text as the search compares it: a no-break space (a number's thousands, a "№ 5") counts as
// the space a user types; upper-cased unless the case matters.
QString jqSearchForm(const QString& text, bool caseSensitive);

// Draws page index into a new recording metafile of the page's size (engine pixels) and returns
// the first text item, at or after record firstRecord, whose search form contains text (given
// in its search form). The page is left visible and rebuilt; a page whose memos' lines do not
// hold the text is not drawn at all.
std::optional<TjqTextHit> jqFindTextOnPage(TjqEMFPages& pages, int index, const QString& text,
                                           bool caseSensitive, int firstRecord);

// Marks a page not visible and lets it give up the objects it rebuilt for drawing.
void jqReleasePreparedPage(TjqEMFPages& pages, int index);

// The search state of a preview and the scan over its pages.
class TjqTextSearch final {
 public:
  // A new search from the find dialog. fromBeginning starts at the first page; otherwise the
  // search continues (see Continue).
  void Start(const QString& text, bool caseSensitive, bool fromBeginning, int curPageNo);
  // The continue rule: when the current page (1-based) is not the page the search is on, it
  // moves there and starts at its top.
  void Continue(int curPageNo);
  // Scans from SearchPage/SearchRecord. On a hit SearchHit, HitBounds and the record after the
  // hit are set and SearchPage stays on the hit's page; pages without a hit give up what they
  // rebuilt. Without any hit SearchPage ends at the page count. progress is told the 1-based
  // number of each page as the scan reaches it; when it answers false the scan stops there.
  bool FindNext(TjqEMFPages& pages, const std::function<bool(int pageNo)>& progress = {});
  // Forgets the search (new pages).
  void Reset() { *this = TjqTextSearch(); }
  // What to tell the user when FindNext found nothing: that the text is not there, or, after
  // hits of the same search, that there is no more of it.
  QString NotFoundText() const;

  QString SearchText;  // upper-cased when the case does not matter
  bool SearchCaseSensitive = false;
  bool SearchHit = false;
  TRect HitBounds;
  int SearchPage = 0;    // 0-based
  int SearchRecord = 0;  // the first record of SearchPage that may still give a hit
  QString TypedText;     // as the user typed it
  int Hits = 0;          // found since Start
};

class TjqPreviewSearchForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPreviewSearchForm, TForm)

 public:
  explicit TjqPreviewSearchForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqPreviewSearchForm() override;

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* CB1 = nullptr;  // case sensitive
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* RB1 = nullptr;  // from the beginning
  QRadioButton* RB2 = nullptr;  // continue
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

  // Keeps the text for the next dialog of the run.
  void Remember();

 private:
  void FormActivate();
  // Widens the group boxes and the window until every choice shows its whole text.
  void FitToTexts();
};

}  // namespace quarnel
