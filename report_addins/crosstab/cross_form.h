#pragma once
// TjqCrossForm: the cross-tab's editor. The user picks a data set and drags its fields into the
// row, column and cell lists, marks subtotals, picks each cell's function and sees a schematic
// preview (TDrawPanel). One form serves the whole program: the cross-tab module creates it at
// start-up and frees it at exit.
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quarnel {

class TBitmap;
class TCanvas;
class TjqCrossView;
class TjqSpeedButton;

// The schematic preview: boxes for the row and column headers, subtotals, grand totals and
// cells, drawn from the three lists of the form into a back buffer.
class TDrawPanel final : public QWidget {
 public:
  static constexpr int CellWidth = 72;
  static constexpr int CellHeight = 18;

  TDrawPanel(QListWidget* columns, QListWidget* rows, QListWidget* cells, QWidget* parent);

  // Draws the whole preview on canvas (white background first).
  void Paint(TCanvas& canvas, int width, int height);
  // Redraws the back buffer and schedules a repaint.
  void Refresh();
  const QImage& Buffer() const { return buffer_; }

  // Right and bottom edges of the drawn data area (0 when nothing but the background is drawn).
  int RightEdge = 0;
  int BottomEdge = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QListWidget* columns_;
  QListWidget* rows_;
  QListWidget* cells_;
  QImage buffer_;
};

class TjqCrossForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqCrossForm, TForm)

 public:
  explicit TjqCrossForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqCrossForm() override;

  // Loads the lists from view, shows the dialog and, on OK, rewrites the view's four
  // configuration lines (after telling the designer). The modal result.
  int ShowEditor(TjqCrossView* view);

  QGroupBox* GroupBox2 = nullptr;
  QComboBox* DatasetsLB = nullptr;
  QListWidget* FieldsLB = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QFrame* Shape1 = nullptr;
  QFrame* Shape2 = nullptr;
  QListWidget* ListBox3 = nullptr;  // columns
  QListWidget* ListBox2 = nullptr;  // rows
  QListWidget* ListBox4 = nullptr;  // cells
  TjqSpeedButton* SpeedButton1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QLabel* Image1 = nullptr;
  TDrawPanel* DrawPanel = nullptr;

  QListWidget* LastList = nullptr;
  bool Updating = false;
  TjqCrossView* View = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void WriteConfiguration();
  void LoadFields();
  void ListClick(QListWidget* list);
  void SubtotalClick();
  void FunctionChange(int index);
  void Swap();
  bool IsList(const QObject* viewport) const;
  QListWidget* ListAt(const QPoint& globalPos) const;
  // The drop of the selected item of source on target at pos (target's coordinates).
  void DragDrop(QListWidget* source, QListWidget* target, const QPoint& pos);

  QListWidget* dragSource_ = nullptr;
  QPoint pressPos_;
  bool dragging_ = false;
};

// The editor shared by every cross-tab (nullptr before the module starts and after it ends).
TjqCrossForm* jqCrossEditorForm();
void jqCreateCrossEditorForm();
void jqFreeCrossEditorForm();

// The cross-tab's 16 x 16 picture: the palette bitmap and the mark in its designer box.
std::unique_ptr<TBitmap> jqCrossPicture();

}  // namespace quarnel
