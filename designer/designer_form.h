#pragma once
// TjqDesignerForm: the designer window. It shows one design page of jqCurReport at a time on its
// surface, with six dockable toolbars (the object palette among them), the main menu, page tabs,
// a status bar and, in later steps, the property window. The engine creates it through
// jqDesignerClass and knows it as TjqReportDesigner.
//
// Every control is a member named as the window's stored form names it. Commands whose bodies
// belong to the editing features (undo, mouse and keys, editors, property window, dialogs, file
// commands) are declared here and filled in by them; until then they do nothing.
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/model/designer_protocol.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/ui/control_types.h"
#include "platform/ui/dialogs.h"

namespace quarnel {

class TColorSelector;
class TjqBandView;
class TjqComboBox;
class TjqDesignerPage;
class TjqDock;
class TjqEditorForm;
class TjqEditorForm1;
class TjqFontComboBox;
class TjqInspForm;
class TjqMenuPainter;
class TjqPageForm;
class TjqSpeedButton;
class TjqTBButton;
class TjqToolBar;
class TjqView;

// The designer window's section of the settings, shared by its editors' options.
inline const QString kDesignerFormSection = QStringLiteral("Form\\TjqDesignerForm");

// What an undo step records.
enum TjqUndoKind : quint8 { ukInsert, ukDelete, ukEdit, ukZOrder };

// One object of an undo record: its ID, and for ukDelete and ukEdit a full copy of the object as
// it was and its list position.
struct TjqUndoNode {
  std::unique_ptr<TjqUndoNode> Next;
  qint32 ID = 0;
  std::unique_ptr<TjqView> Copy;
  int Position = 0;
};

struct TjqUndoRecord {
  TjqUndoKind Kind = ukEdit;
  int Page = 0;
  std::unique_ptr<TjqUndoNode> Nodes;  // in recording order
};

// One step of Undo or Redo: the records of one command, applied together (newest first).
using TjqUndoStep = std::vector<TjqUndoRecord>;
// The steps of one list, oldest first; at most jqUndoLimit.
using TjqUndoList = std::vector<TjqUndoStep>;
inline constexpr int jqUndoLimit = 100;
// An object with its list position.
using TjqUndoPairs = std::vector<std::pair<TjqView*, int>>;

class TjqDesignerForm : public TjqReportDesigner {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDesignerForm, TjqReportDesigner)

 public:
  explicit TjqDesignerForm(bool fullDesign);
  ~TjqDesignerForm() override;

  // The designer protocol.
  bool IsModified() override;
  void SetModified(bool value) override;
  void BeforeObjectsChange() override;
  void AfterObjectsChange() override;
  void RepaintPage() override;
  void SelectObjectByName(const QString& name) override;
  QString PickDBField() override;
  QString PickExpression() override;

  // Page and view settings.
  void SwitchPage(int index);
  void SetGridStep(int step);
  void SetGridShow(bool value);
  void SetGridAlign(bool value);
  void SetUnits(int units);
  void SetGrayButtons(bool value);
  void SetDocumentName(const QString& name);
  // Shown values: 18 pixels are 5 mm.
  double PixelsToUnits(double x) const;
  double UnitsToPixels(double x) const;

  // Selection.
  void SelectAll();
  void UnselectAll();
  void ResetSelection();

  // A menu item is enabled or disabled; a control is hidden instead when the designer component
  // asks for hidden disabled buttons.
  void EnableCommand(QAction* item, bool enabled);
  void EnableCommand(QWidget* control, bool enabled);
  // Frees the memo editor and makes the other kind.
  void SwapEditors();
  // Points the engine's editor hooks at this window.
  void InstallEditorHooks();
  void LoadSettings();
  void SaveSettings();
  // Report tools on report pages, dialog controls on dialog pages.
  void SwapPalette();
  // Tab i names the sub-report object that shows page i, else "Стр." i+1.
  void UpdateTabTexts();

  // Operations of the editing features (bodies arrive with them). RecordUndo marks the report
  // modified.
  void RecordUndo(TjqUndoKind kind);
  // Records these objects (not only the selected ones) as a record of the newest step when join
  // is set and the current command already started one, else as a new step. True when recorded.
  bool RecordUndoObjects(TjqUndoKind kind, const std::vector<TjqView*>& objects, bool join);
  void PushUndoRecord(TjqUndoList& list, TjqUndoKind kind, const TjqUndoPairs& pairs,
                      bool join = false);
  // Pushes bands down, with what they hold, where a band above reaches into the room of their
  // title tab. The pushed objects join the newest undo step when join is set (the change that
  // pushed them took one), else make a step of their own. True when something moved.
  bool KeepBandTitlesClear(bool join);
  // The band whose title tab covers the point of the edited report page, or nullptr.
  TjqBandView* BandTitleAt(int x, int y) const;
  // The band drawn at the point (its title tab included), or nullptr.
  TjqBandView* BandAt(int x, int y) const;
  // An object put down with the pointer at (x, y) belongs to the band drawn there: its top goes
  // down to that band's top when it lies above it (on the band's title, say).
  void PlaceOnBand(TjqView* view, int x, int y);
  // The same among bands gathered once by PageRowBands (a paste of thousands of objects).
  void PlaceOnBand(TjqView* view, int x, int y, const std::vector<TjqBandView*>& bands) const;
  // The horizontal bands of the edited report page in list order; empty on other pages.
  std::vector<TjqBandView*> PageRowBands() const;
  // Applies the newest step of list and records its opposite on other.
  void ApplyUndoRecord(TjqUndoList& list, TjqUndoList& other);
  void UndoBClick();
  void RedoBClick();
  void ClearUndo();
  void ClearRedo();
  void CopyBClick();
  void CutBClick();
  void PstBClick();
  void FillInspector();
  void RefreshInspector();
  void SelectionChanged();
  void UpdateToolbarState();
  void ShowStatusName();
  void EditSelected();
  void DeleteSelected();
  void CopyToClipboard();
  void CutToClipboard();
  // False when the page already holds an object of that type and class that allows one per page.
  bool CanPasteObject(int typeCode, const QString& className);
  // The kinds (type code and class) of the edited page's objects that a page holds only once.
  QSet<QString> OnePerPageKinds() const;
  static QString OnePerPageKind(int typeCode, const QString& className);
  // Bits: 1 one band, 2 one memo, 4 one other object, 8 several, 16 clipboard filled.
  int SelectionKind();
  void MoveSelected(int dx, int dy, bool resize);
  void RenameChildBand(const QString& oldName, const QString& newName);
  void RenumberSubReports(int oldIndex, int newIndex);
  // The click of every toolbar control with Tag 1 to 30.
  void ToolbarCommand(TObject* sender);
  static void SetBit(quint16& word, bool flag, quint16 mask);
  // The default size of a new object of a type (palette tag).
  TRect DefaultObjectSize(int objectType);
  // The alignment palette, the grid and order commands.
  void AlignClick(int number);
  void GB1Click();
  void GB2Click();
  void GB3Click();
  void ZB1Click();
  void ZB2Click();
  void OB1Click();
  void OB2MouseDown(TShiftState shift);
  // Prepares the object popup: state of its commands and the selected objects' own items.
  void Popup1Popup();
  // Asks for the type of a band inserted with the band tool (the band-type dialog); unset, the
  // first type the page lacks is taken.
  std::function<bool(bool subReportPage, int& bandType)> OnChooseBandType;
  void InsertDBFields();
  // Left, Top, Width and Height from the inspector must keep the object near the page; a value
  // that does not is refused with a message.
  bool ObjectPlaceFits(const QString& name, const Variant& value);
  // False, with a message, when the report already holds as many pages as a form can.
  bool PageMayBeAdded();
  // The edited page's width (horizontal), height (vertical) or larger side, in pixels.
  int PageExtent(bool horizontal, bool vertical) const;
  // A size out of low..high (pixels) is refused with a message naming the property and the
  // bounds, shown in the designer's units when inUnits.
  bool SizeFits(const QString& name, const QString& typed, double size, double low, double high,
                bool inUnits);
  // A child band chosen or a band renamed so that child bands would come round is refused with
  // a message naming them; True when the change may be made.
  bool ChildLinksFit(const QString& name, const Variant& value,
                     const std::vector<TjqView*>& selected);
  void ApplyInspectorValue(int index);
  // False when some object of the report (or, for a dialog control, of the dialog form) already
  // has the name.
  bool IsNameFree(TjqView* view, const QString& name);
  // False when the last selected object may not have its contents edited; else erases the marks.
  bool CanEditObject();
  void RepaintLastSelected();
  // When the contents may be edited: the dialog edits the last selected object; it is freed.
  void ShowObjEditor(TjqObjEditorForm* editor);
  // The highest selected object of the edited page, nullptr when none is selected.
  TjqView* LastSelectedView() const;
  // Creates the property window (at the window's first showing).
  void CreateInspForm();
  // When the property window and the insert-fields window are both shown and overlap
  // horizontally, stacks them over the height of the design area (run after either folds).
  void StackToolWindows();
  // Editor operations behind the engine's hooks: object nullptr means the last selected one.
  void MemoEditor(TObject* object);
  void PictureEditor(TObject* object);
  void TagEditor(TObject* object);
  void RestrictionsEditor(TObject* object);
  void HighlightEditor(TObject* object);
  void DataFieldEditor(TObject* object);
  void DataSourceEditor(TObject* object);
  void CrossDataSourceEditor(TObject* object);
  void GroupEditor(TObject* object);
  void FontEditor(TObject* object);
  // The dialog-page window's handlers.
  void PageFormBoundsChanged(TObject* sender);
  void RefusePageFormClose(TObject* sender, bool& canClose);
  void PageFormKeyDown(TObject* sender, quint16& key, TShiftState shift);
  // The property window's keys: the window's file commands, with the text typed so far taken.
  void InspFormKeyDown(quint16& key, TShiftState shift);
  // The window's key handling.
  void FormKeyDown(TObject* sender, quint16& key, TShiftState shift);

  // File, page and preview commands.
  void FileBtn1Click();
  // Replaces the report with an empty one of one page (the caller has asked about changes).
  void StartBlankReport();
  void FileBtn2Click();
  void FileBtn3Click();
  void N20Click();
  void FileBtn4Click();
  void N8Click();
  void N14Click();
  void PgB1Click();
  void PgB2Click();
  void PgB4Click();
  void SelAllBClick();
  // Check marks of the Toolbars submenu; Pan2Click shows or hides by the item's tag.
  void N37Click();
  void Pan2Click(QAction* item);
  void N22Click();
  void HelpBtnClick();
  void C2DblClick();
  // Drops the dragged page tab at a point of Tab1; false when no tab lies there.
  bool Tab1DragDrop(QPoint at);
  // True when the window may close (the unsaved-changes prompt of a full design).
  bool FormCloseQuery();
  // Set by Save and Save as when the report was stored.
  bool Saved = false;
  bool TabDragging = false;
  QPoint TabDragStart;
  bool UnitsToggle = false;
  bool HelpMode = false;
  void ConnectFileCommands();

  // The small dialogs' commands. PgB3Click: page options for EditedPage, true when confirmed.
  // N23Click: a new report from a template. SaveAsTemplate: the report saved as a template under
  // that name (its extension becomes ".jqt"), true when saved. CheckUnsavedChanges: the
  // unsaved-changes question, true to go on. RefreshInsFields: the insert-DB-fields window's
  // lists again, when it exists. SwitchInsFields: that window opened (or unfolded) or freed.
  bool PgB3Click();
  void N23Click();
  bool SaveAsTemplate(const QString& fileName);
  bool CheckUnsavedChanges();
  void RefreshInsFields();
  void SwitchInsFields(bool on);
  void N34Click();
  void ConnectDialogCommands();

  // The Variables command: the data dictionary editor; OK marks the report modified.
  void N42Click();

  // What the status panel PBox1 shows: texts at their positions.
  std::vector<std::pair<QPoint, QString>> StatusPanelItems();
  // The status bar's panel texts (panel 0: units, 1: position and size, 2: object name).
  QString StatusText(int panel) const;
  void SetStatusText(int panel, const QString& text);

  // Docks and toolbars.
  TjqDock *jqDock1, *jqDock2, *jqDock3, *jqDock4;
  TjqToolBar *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6;
  // Panel2: standard.
  TjqTBButton *FileBtn1, *FileBtn2, *FileBtn3, *FileBtn4, *CutB, *CopyB, *PstB, *UndoB, *RedoB,
      *ZB1, *ZB2, *SelAllB, *PgB1, *PgB2, *PgB3, *PgB4, *GB1, *GB2, *GB3, *HelpBtn, *ExitB;
  // Panel3: text.
  TjqTBButton *AlB1, *AlB2, *AlB3, *AlB4, *AlB5, *AlB6, *AlB7, *AlB8, *FnB1, *FnB2, *FnB3, *ClB2,
      *HlB1;
  TjqFontComboBox* C2;
  TjqComboBox* C3;
  // Panel1: frame.
  TjqTBButton *JqB1, *JqB2, *JqB3, *JqB4, *ClB1, *ClB3, *JqB5, *JqB6, *StB1;
  TjqComboBox* C4;
  // Panel4: objects (add-ins follow).
  TjqTBButton *OB1, *OB2, *OB3, *OB4, *OB5, *OB6;
  // Panel5: alignment.
  TjqTBButton *Align1, *Align2, *Align3, *Align4, *Align5, *Align6, *Align7, *Align8, *Align9,
      *Align10;
  // The frame styles.
  QWidget* LinePanel;
  TjqSpeedButton *jqSpeedButton1, *jqSpeedButton2, *jqSpeedButton3, *jqSpeedButton4,
      *jqSpeedButton5, *jqSpeedButton6;
  QWidget* TabArea;  // the client area: page tabs over the scroll box
  QTabBar* Tab1;
  QScrollArea* ScrollBox1;
  // Strip of three 32 x 16 colour-button glyphs (font, fill, frame) and the insert-fields icon.
  TBitmap Image1;
  TBitmap Image2;
  QWidget* StatusBar1;
  QWidget* Panel7;
  QWidget* PBox1;
  // Menus.
  QMenuBar* MainMenu1;
  QMenu *FileMenu, *EditMenu, *ToolMenu, *N37, *MastMenu, *HelpMenu;
  QAction *N23, *N19, *N20, *N17, *N42, *N8, *N25, *N39, *N10;
  QAction *N46, *N48, *N11, *N12, *N13, *N27, *N28, *N36, *N29, *N15, *N30, *N32, *N33;
  QAction *Pan1, *Pan2, *Pan3, *Pan4, *Pan5, *Pan6, *Pan7, *Pan8, *N14;
  QAction *N34, *N22, *N35;
  QMenu* Popup1;
  QAction *N2, *N1, *N3, *N5, *N16, *N6;
  QMenu* Popup2;
  QAction *N41, *N43, *N44, *N45;
  TOpenDialog* OpenDialog1;
  TSaveDialog* SaveDialog1;
  TFontDialog* FontDialog1;
  std::unique_ptr<TImageList> ImageList1;
  // Draws the menus' items with the linked buttons' glyphs (a child of the window).
  TjqMenuPainter* MenuPainter = nullptr;

  // Window state.
  TjqPageForm* DialogPageForm = nullptr;
  TjqDesignerPage* Surface = nullptr;
  // The property window, created at the first showing, and its stored state.
  TjqInspForm* InspForm = nullptr;
  bool InspVisible = true;
  int InspSplitPos = 75;
  bool InsFieldsVisible = true;
  // The insert-fields window while it is open (one at a time); the window owns it.
  QPointer<QWidget> InsFieldsWindow;
  TColorSelector* Palette = nullptr;
  int EditedPageIndex = 0;
  struct {
    int x = 4, y = 4;
  } GridStep;
  bool GridShow = false;
  bool GridAlign = false;
  quint8 Units = 0;
  bool GrayButtons = false;
  bool FirstShow = true;
  // One common value per property row: "-" not yet filled, empty when the objects differ.
  std::vector<QString> CommonValues;
  // The declaration stamp of objects of a fixed-property class right after the property window
  // declared them: an object whose stamp is still that one holds its class's whole declaration.
  QHash<const TObject*, quint64> DeclaredStamps;
  bool EditAfterInsert = true;
  QString DocumentName;
  // The document's file as it stood on disk when it was opened or last saved here (device,
  // node, size, time of change), empty where there was no such file: Save asks before it
  // replaces a file that someone else has changed since.
  QString DocumentOnDisk;
  static QString DiskStamp(const QString& fileName);
  QString CaptionBase;
  quint8 Selection = 1;
  quint8 PagePosition = 5;
  quint8 EditedPageType = 0;
  bool UnlimitedHeight = false;
  bool DisableUndo = false;
  bool SyntaxHighlight = false;
  // The memo and script editor: exactly one of them exists, chosen by SyntaxHighlight. The
  // window owns it.
  TjqEditorForm* SyntaxEditor = nullptr;
  TjqEditorForm1* PlainEditor = nullptr;
  // Undo and Redo steps of this window.
  TjqUndoList UndoList;
  TjqUndoList RedoList;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateMenus();
  void SetTexts();
  void CreateAddInButtons();
  void CreateToolsItems();
  void FormShow();
  void FormResize();
  void ExitBClick();
  void Tab1Change(int index);
  // A flat toolbar button with its glyph.
  TjqTBButton* Button(TjqToolBar* bar, const QString& name, int tag);

  // The designer that this page edit suspended; its hooks come back when this window closes.
  QPointer<TjqReportDesigner> suspended_;
  void ButtonClick(TjqTBButton* button);
  void ConnectCommands();
  void ArrowKey(quint16 key, TShiftState shift);
  // At the first showing: the menus become owner-drawn and their items are linked to buttons.
  void SetupOwnerDrawnMenus();
  void PaintStatusPanel();
  void LinkPopupItems();
  bool resizeHandled_ = false;
  // Set while the tabs are changed in code: no page switch follows.
  bool tabSync_ = false;
  bool inspFormCreated_ = false;
  // Sets the dialog-page window to the page's bounds, kept clear of the page tabs.
  void PlacePageForm();
  // Where PlacePageForm put the dialog-page window (left, top, width, height).
  QRect pageFormPlaced_;
};

// The band-type dialog for a band inserted with the band tool; false when cancelled.
bool jqChooseBandTypeByDialog(bool subReportPage, int& bandType);

// An expression as text of a report object: enclosed in square brackets unless it already is one
// bracketed expression (it begins with "[", ends with "]" and holds no other "[" within the 255
// characters after the first); empty text stays empty.
QString jqBracketExpression(const QString& text);

// Paints a colour-button glyph: slot 0 font, 1 fill, 2 frame colour of the strip; pure red
// becomes color (a transparent colour leaves a face-coloured box).
void jqPaintColorGlyph(TColor color, TjqSpeedButton* button, int slot);

}  // namespace quarnel
