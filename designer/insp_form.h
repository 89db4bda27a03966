#pragma once
// TjqInspForm: the designer's property window, a floating tool window listing the properties of
// the selection (or of the current page) as name and value rows. It owns no report data: the
// designer fills the rows, and every change is handed back through OnValueChanged, after which
// the designer applies the value and refills the rows.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "designer/designer_page_canvas.h"
#include "engine/model/jq_object.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/rtl/variant.h"
#include "platform/ui/form.h"

namespace quarnel {

class TjqPopupListBox;
class TjqSpeedButton;
class TjqVariables;

// Kind bits of a property row.
inline constexpr quint16 jqpkString = 1;
inline constexpr quint16 jqpkInteger = 2;
inline constexpr quint16 jqpkFloat = 4;
inline constexpr quint16 jqpkBoolean = 8;
inline constexpr quint16 jqpkColor = 16;
inline constexpr quint16 jqpkEnum = 32;
inline constexpr quint16 jqpkEditor = 64;
inline constexpr quint16 jqpkSize = 128;
inline constexpr quint16 jqpkSingle = 256;

// The 42 named colours the property window knows: the 16 basic ones, clTransparent, then the system
// colours from clScrollBar to clInfoBk, in this order.
inline constexpr int jqInspColorCount = 42;
QString jqInspColorName(int index);
TColor jqInspColorValue(int index);
// Index of the named colour with that value, or -1.
int jqInspColorIndex(TColor value);

// One row.
class TProp {
 public:
  TProp(const Variant& initial, quint16 kindBits, const TStrings* choiceNames,
        const Variant& choiceValues, TjqEditorHook editorMethod);
  // Value to text by kind; EConvertError when the value does not fit the kind.
  void SetValue(const Variant& value);
  // Text to value by kind; EConvertError when the text does not convert.
  Variant GetValue() const;

  QString ValueText;
  quint16 KindBits = 0;
  TjqEditorHook EditorMethod;
  const TStrings* ChoiceNames = nullptr;  // borrowed from the property declaration
  Variant ChoiceValues;
};

class TjqInspForm;

// Carries the grid controls inside the scroll box; paints nothing itself.
class TInspPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TInspPanel(QWidget* parent);
};

class TjqInspForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqInspForm, TForm)

 public:
  explicit TjqInspForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqInspForm() override;

  void ClearRows();
  void AddPropertyRow(const QString& name, const Variant& value, TjqEditorHook editorMethod,
                      const TStrings* choiceNames, const Variant& choiceValues, quint16 kindBits);
  Variant GetRowValue(int index) const;
  void RowsChanged();
  void ShowUnfolded();
  TProp* CurrentProp() const;
  QString RowText(int index) const;
  QString RowName(int index) const;
  int RowCount() const { return int(RowList.size()); }
  void SelectRow(int index);
  void CommitText(const QString& text);
  void PaintRow(TCanvas& canvas, int index, bool selected);
  static void SetGridFont(TCanvas& canvas);
  // Widens the name column to the longest name listed, leaving the values 60 pixels, until the
  // user has moved the splitter.
  void FitNameColumn();
  void LoadNameAliases();
  // A row's shown name: its alias when localised names are on and one exists.
  QString ShownName(int index) const;
  // The title-bar double click: folds or unfolds.
  void ToggleFold();
  bool Folded() const;
  // The drop-down button's and the editor button's clicks.
  void ComboBtnClick();
  void EditBtnClick();
  // A double click into the edit box.
  void EditDoubleClick();
  // The window was deactivated.
  void Deactivated();
  // What the closed object box shows: the item, ": " and the class name of the object listed at
  // the last refill.
  QString ObjectBoxText() const;
  // The client height under the caption strip.
  int InspClientHeight() const;

  QComboBox* CB1 = nullptr;
  QScrollArea* Box = nullptr;
  QWidget* PaintBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QWidget* EditPanel = nullptr;
  TjqSpeedButton* EditBtn = nullptr;
  QWidget* ComboPanel = nullptr;
  TjqSpeedButton* ComboBtn = nullptr;
  QWidget* CaptionStrip = nullptr;

  std::vector<std::pair<QString, std::unique_ptr<TProp>>> RowList;
  int SelectedRow = -1;
  std::function<void(int index)> OnValueChanged;
  int LineHeight = 16;
  int PaintWidth = 0;
  int SplitX = 75;
  TSurfaceBuffer BackBuffer;
  bool LayoutBusy = false;
  bool Committing = false;
  int UnfoldedHeight = 0;
  TjqPopupListBox* PopupList = nullptr;
  qint64 LastClickTicks = 0;
  TInspPanel* RowPanel = nullptr;
  TNotifyEvent OnFoldChanged;
  std::function<void(TStrings& list)> OnListObjects;
  // Optional: true when OnListObjects would list exactly these names, in this order; spares the
  // listing on every refresh of a page with many objects.
  std::function<bool(const QStringList& names)> OnSameObjects;
  std::function<void(const QString& name)> OnPickObject;
  bool SplitterDrag = false;
  // The divider is where the user put it (dragged, or as stored): names no longer widen it.
  bool SplitMoved = false;
  QString LastRowName;
  std::unique_ptr<TjqVariables> NameAliases;
  TObject* ListedObject = nullptr;
  QString ListedName;
  bool Frozen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Layout();
  void SizeRowPanel();
  void PaintGrid();
  void PlaceSelected();
  void EditKeyDown(QKeyEvent* event);
  void GridMouseDown(QMouseEvent* event);
  void GridMouseMove(QMouseEvent* event);
  void PopupItemClick();
  void FillObjectList();
  void CommitCurrentValue();
  void Unfold();
  bool listBusy_ = false;
  QString listedClass_;
  // Index of ListedName in the object box, -1 when it is not there.
  int ListedIndex() const;
  // The names the object box was last given, and those names sorted for it.
  QStringList givenNames_;
  bool givenListed_ = false;  // givenNames_ came from OnListObjects
  QStringList sortedNames_;
  // The box's items are sortedNames_ as they are: set when the form filled it, cleared by any
  // change of its items.
  bool boxHoldsSorted_ = false;
};

}  // namespace quarnel
