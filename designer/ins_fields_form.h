#pragma once
// TjqInsFieldsForm: the insert-DB-fields tool window. It lists the data sets of the report's
// dictionary over the fields of the chosen one; a field dragged from it onto a report page
// becomes a text object showing that field. A frameless tool window with its own caption strip
// that stays above the designer window, folds to that strip by a double click on it, and
// remembers its place, size and the split between its lists.
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <functional>
#include <memory>

#include "platform/ui/form.h"

namespace quarnel {

class TjqDesignerForm;
class TjqInsFieldsForm;

// The window's section of the settings.
inline const QString kInsFieldsFormSection = QStringLiteral("Form\\TjqInsFieldsForm");

// The data set chosen last, kept across openings of the window.
extern QString jqLastInsDataset;
// The one insert-DB-fields window of the process; nullptr while there is none.
extern TjqInsFieldsForm* jqInsFieldsForm;

// The field list: a drag started from it carries the chosen field.
class TjqInsFieldsList final : public QListWidget {
  Q_OBJECT

 public:
  explicit TjqInsFieldsList(QWidget* parent) : QListWidget(parent) {}
  std::function<std::unique_ptr<QMimeData>()> OnStartDrag;

 protected:
  void startDrag(Qt::DropActions actions) override;
};

class TjqInsFieldsForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqInsFieldsForm, TForm)

 public:
  static constexpr int kCaptionHeight = 16;

  // designer owns the window and the window stays above it.
  explicit TjqInsFieldsForm(TjqDesignerForm* designer);
  ~TjqInsFieldsForm() override;

  QWidget* CaptionStrip;
  QListWidget* DatasetsLB;
  QWidget* Splitter;
  TjqInsFieldsList* FieldsLB;
  QWidget* Panel1;
  QLabel* Image1;
  QLabel* Image2;

  // Data set, ".", and the field in double quotes: the field chosen last.
  QString SelectedField;
  // The height to unfold to.
  int DefHeight = 300;
  TNotifyEvent OnFoldChanged;

  void FormCreate();
  void FormShow();
  // After the dictionary, the report or the undo state changed: the lists again, keeping the
  // chosen data set.
  void Refresh();
  void DatasetsLBClick();
  // The drag data of the chosen field (the selection is taken first).
  std::unique_ptr<QMimeData> FieldsLBStartDrag();
  void UpdateSelection();
  void FormHide();
  void Unfold();
  // The caption strip's double click: folds a window higher than 30 pixels, unfolds a lower one.
  void CaptionDblClick();
  bool Folded() const { return ClientHeight() - kCaptionHeight < 20; }
  void SplitterMouseDown(int y);
  void SplitterMouseMove(int y);
  void SplitterMouseUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void PaintCaption();
  // Window placement and "SplitterPos" into the settings.
  void SavePlacement();
  TjqDesignerForm* designer_;
  bool splitterPressed_ = false;
  int splitterY_ = 0;
  bool captionPressed_ = false;
  QPoint captionOffset_;
};

}  // namespace quarnel
