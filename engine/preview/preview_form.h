#pragma once
// The preview: TjqPreviewForm shows the prepared pages of a report on a gray desk and is the
// user's place to print them, save them as a prepared report (.jqp), open another prepared
// report, export them through a registered filter, search their text, change the page setup
// and rebuild, and (with a designer) edit, add or remove prepared pages. TjqPBox paints the
// pages; TjqPreview is the panel an application puts on its own form, which borrows the page
// area (and optionally the toolbar) of a hidden TjqPreviewForm.
//
// Ownership of the prepared pages: while a report is shown the preview holds its prepared pages
// (HeldPages) and the report holds an empty list. Every report operation on the pages (print,
// save, export, page edit) gets them back for its duration and the preview takes them again
// afterwards, also when the operation fails. Freeing the preview frees the pages it holds.
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/files/pages_lent.h"
#include "engine/preview/text_search.h"
#include "platform/graphics/rect.h"
#include "platform/rtl/component.h"
#include "platform/ui/form.h"
#include "platform/ui/scroll_style.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QScrollBar;

namespace quarnel {

class TImageCanvas;
class TjqEMFPages;
class TjqPreviewForm;
class TjqReport;

// A tool button of the preview. The engine cannot name the designer's tool controls, so the
// preview makes its buttons through jqPreviewToolKit: plain Qt tool buttons by default, the
// report library's speed buttons when a library that has them installs its factory.
class TjqPreviewToolButton {
 public:
  virtual ~TjqPreviewToolButton() = default;
  // The widget; its parent owns it.
  virtual QWidget* Widget() = 0;
  virtual QString Caption() const = 0;
  virtual void SetCaption(const QString& caption) = 0;
  virtual QString Hint() const = 0;
  virtual void SetHint(const QString& hint) = 0;
  // A glyph with a transparent background.
  virtual void SetGlyph(const QImage& glyph) = 0;
  virtual bool GrayedInactive() const = 0;
  virtual void SetGrayedInactive(bool value) = 0;
  virtual bool Down() const = 0;
  virtual void SetDown(bool value) = 0;
  virtual void SetMargin(int margin) = 0;

  // Set by the preview; the button calls it when clicked.
  std::function<void()> OnClick;
};

struct TjqPreviewToolKit {
  // A button as a child of parent: flat for the toolbar, raised for the scroll strip.
  std::function<std::unique_ptr<TjqPreviewToolButton>(QWidget* parent, bool flat)> CreateButton;
  // Window placement of the preview (the placement store lives above the engine); unset hooks
  // leave the window where it is.
  std::function<void(TForm& form)> RestorePlacement;
  std::function<void(const TForm& form)> SavePlacement;
  // Shows the help topic of a context number; without a help viewer nothing is shown.
  std::function<void(int topic)> ShowHelpTopic;
};

// The help topic of the preview window as a whole (F1); its controls' topics are their Tags,
// 200 to 207.
inline constexpr int jqPreviewHelpTopic = 199;

// Starts with the plain Qt buttons; libraries replace the hooks at start-up.
extern TjqPreviewToolKit jqPreviewToolKit;

// The zoom last chosen in any preview window; every new view starts from it.
extern double jqLastZoomScale;
extern quint8 jqLastZoomMode;

// The page painter: it paints the desk and the visible pages into a back buffer, which
// paintEvent copies to the screen. Scrolling moves the picture and repaints the uncovered strip.
class TjqPBox final : public QWidget {
  Q_OBJECT

 public:
  TjqPBox(TjqPreviewForm* form, QWidget* parent);
  ~TjqPBox() override;

  // The picture as it stands, painted first where a repaint is pending.
  const QImage& Buffer();
  // Asks for a repaint of everything (or of rect) at the next paint.
  void Invalidate();
  void InvalidateRect(const TRect& rect);
  // Moves the picture by (dx, dy); the uncovered strip is repainted.
  void ScrollPicture(int dx, int dy);
  // Paints what is pending now and shows it.
  void PaintNow();
  // Inverts rect on the picture (the search mark); the next repaint removes it.
  void MarkRect(const TRect& rect);

  int Tag = 207;
  // Mouse state.
  bool HandScrolling = false;
  TPoint LastPos;
  int LastPage = 0;  // 1-based; 0 none
  bool DoubleClicked = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PaintPending();
  void PaintArea(const QRegion& area);
  void EnsureBuffer();
  void MouseDown(Qt::MouseButton button, TPoint pos);
  void MouseMove(TPoint pos);
  void DblClick();
  // Shows a page's drawing error once for the pages held, after the paint that found it.
  void ReportPageError(int index, const QString& message);

  TjqPreviewForm* form_;
  QImage buffer_;
  std::unique_ptr<TImageCanvas> canvas_;
  QRegion dirty_;
  bool marked_ = false;
  // Pages whose drawing error was shown, and the pages they belong to.
  const void* reportedPages_ = nullptr;
  QSet<int> reportedErrors_;
};

class TjqPreviewForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPreviewForm, TForm)

 public:
  explicit TjqPreviewForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqPreviewForm() override;

  void Notification(TComponent* component, TOperation operation) override;

  // Widgets, in the form's tree.
  QWidget* ToolPanel = nullptr;  // the toolbar strip ("TPanel")
  QFrame* Bevel2 = nullptr;
  QWidget* Panel1 = nullptr;  // the button strip
  std::unique_ptr<TjqPreviewToolButton> ZoomBtn, LoadBtn, SaveBtn, PrintBtn, PageSetupBtn, FindBtn,
      HelpBtn, ExitBtn;
  QWidget* jqTBSeparator1 = nullptr;
  QWidget* jqTBSeparator2 = nullptr;
  QWidget* jqTBSeparator3 = nullptr;
  QWidget* PreviewPanel = nullptr;  // the page area
  QWidget* ScrollBox1 = nullptr;
  TjqPBox* PageBox = nullptr;
  QWidget* RPanel = nullptr;
  QScrollBar* VScrollBar = nullptr;
  std::unique_ptr<TjqPreviewToolButton> PgUp, PgDown;
  QWidget* BPanel = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;  // page number
  QFrame* Bevel3 = nullptr;
  QLabel* Label2 = nullptr;  // object hint
  QScrollBar* HScrollBar = nullptr;
  QMenu* ProcMenu = nullptr;
  QActionGroup* ZoomGroup = nullptr;
  std::vector<QAction*> PercentItems;  // 200, 150, 100, 75, 50, 25, 10
  QAction* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;  // separator
  QAction* N5 = nullptr;  // edit page
  QAction* N6 = nullptr;  // add page
  QAction* N7 = nullptr;  // remove page
  // The popup menu of the control hosting the page area (a TjqPreview panel); not owned.
  QPointer<QMenu> PopupMenu;

  // State.
  TjqReport* ShownReport = nullptr;
  std::unique_ptr<TjqEMFPages> HeldPages;
  int CurPageNo = 1;
  int ScrollX = 0;
  int ScrollY = 0;
  int LastHPos = 0;
  int LastVPos = 0;
  double Scale = 1.0;
  quint8 ZoomMode = 0;
  bool PaintEnabled = true;
  QString SavedHelpFile;
  QString BaseCaption;  // the caption without the note of a stopped build
  int WheelFactor = 1;
  std::function<void()> PageShownHook;
  TjqTextSearch Search;

  // Takes the report's pages and shows them: modally with the report's ModalPreview.
  void ShowForReport(TjqReport* report);
  void TakePages(TjqReport* report);
  void ReturnPages();
  void ApplyReportOptions();
  void ResetView(bool reset);
  void Localize();
  // The zoom and page layout; runs on every resize and after zoom, load and reset.
  void FormResize();
  void ShowPageNum();
  void SetToCurPage();
  int PageCount() const;
  // True while the toolbar strip sits on this window (not in a TjqPreview panel).
  bool ToolbarOnWindow() const;
  bool PrintersListed() const;

  // Commands.
  void PgUpClick();
  void PgDownClick();
  void ZoomBtnClick();
  void ZoomItemClick(QAction* item);
  void LoadBtnClick();
  void SaveBtnClick();
  void PrintBtnClick();
  void PageSetupBtnClick();
  void FindBtnClick();
  void FindNextClick();
  void EditBtnClick();
  void NewPageBtnClick();
  void DelPageBtnClick();
  void ExitBtnClick();
  void HelpBtnClick();
  void FormKeyDown(quint16& key, TShiftState shift);
  void MouseWheel(bool down);
  // Right press on the page box at a screen point.
  void PopupAt(TPoint globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TjqPBox;
  void CreateControls();
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormDeactivate();
  void VScroll(int position);
  void HScroll(int position);
  void FindNext();
  // Widens the page counter to show the page count whole.
  void FitPageCounter();
  // Runs a command; a failure is shown to the user instead of leaving the event handler.
  void Guarded(const std::function<void()>& command);
  void SetPageCount(int pages);

  bool helpMode_ = false;
  bool layingOut_ = false;
};

class TjqPreview final : public QFrame, public TComponent, public TjqPagesHolder {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPreview, TComponent)

 public:
  explicit TjqPreview(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqPreview() override;

  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  bool ShowToolbar() const { return showToolbar_; }
  void SetShowToolbar(bool value);
  std::function<void(TjqPreview* sender, int pageNo)> OnPageChanged;
  // The panel's popup menu (not owned); it replaces the zoom menu on a right click.
  QPointer<QMenu> PopupMenu;

  void AttachReport(TjqReport* report) override;
  void ReleasePages() override;
  bool HoldsPages() const override;
  int CurrentPage() const;
  void PageShown();
  // The hidden window whose page area the panel shows.
  TjqPreviewForm* Window() const { return form_.get(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceToolbar();
  void ApplyScrollBars();

  std::unique_ptr<TjqPreviewForm> form_;
  TScrollStyle scrollBars_ = ssBoth;
  bool showToolbar_ = false;
  QPointer<QWidget> wheelSource_;
};

// Opens the target of a "URL" object: only http, https and mailto addresses; anything else
// (local paths, programs) is refused with a message.

// Installs the preview as the report's viewer and the checked link opener. Called once at
// start-up.
void jqRegisterPreview();

}  // namespace quarnel
