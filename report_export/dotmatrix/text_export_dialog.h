#pragma once
// TjqTEXTExprSet: the options of the dot-matrix text export, with a live preview of one page
// that exports the report through a private filter while the dialog is open.
#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace quarnel {

class TjqTextAdvExport;

class TjqTEXTExprSet final : public TForm {
  QUARNEL_OBJECT(TjqTEXTExprSet, TForm)

 public:
  explicit TjqTEXTExprSet(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqTEXTExprSet() override;

  QWidget* Panel1;  // the settings
  QGroupBox* GroupScaleSettings;
  QLabel* ScX;
  QLineEdit* E_ScaleX;
  QSpinBox* UpDown1;
  QLabel* ScY;
  QLineEdit* E_ScaleY;
  QSpinBox* UpDown2;
  QLabel* Label4;  // "%"
  QLabel* Label5;
  QGroupBox* GroupFramesSettings;
  QRadioButton* RB_NoneFrames;
  QRadioButton* RB_Simple;
  QRadioButton* RB_Graph;
  QGroupBox* GroupCellProp;
  QCheckBox* CB_PageBreaks;
  QCheckBox* CB_OEM;
  QCheckBox* CB_EmptyLines;
  QCheckBox* CB_LeadSpaces;
  QGroupBox* GroupPageRange;
  QLabel* Pages;
  QLineEdit* E_Range;
  QLabel* Descr;
  QCheckBox* CB_PrintAfter;
  QCheckBox* CB_Save;
  QToolButton* BtnPreview;
  QPushButton* OK;
  QPushButton* Cancel;

  QWidget* Panel2;  // the preview
  QGroupBox* GroupBox1;
  QPlainTextEdit* Preview;
  QLabel* LBPage;
  QLineEdit* EPage;
  QSpinBox* PageUpDown;
  QLabel* Label1;
  QLabel* PgWidth;
  QLabel* Label3;
  QLabel* PgHeight;
  QToolButton* ToolButton1;  // larger preview font
  QToolButton* ToolButton2;  // smaller

  // The stored settings said the preview was open; FormActivate opens it again.
  bool PreviewWasOpen = false;

  // Exports the shown page through the private filter into the preview (while it is open).
  void RefreshPreview();
  // The preview toggle: BtnPreview's state shows or hides Panel2.
  void TogglePreview();
  // RB_Graph only with OEM text; a graphic choice without it falls back to simple frames.
  void ApplyOemRule();
  void FormActivate();
  // The preview's font size.
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);

 private:
  void CreateControls();
  void FormCreate();

  std::unique_ptr<TjqTextAdvExport> previewFilter_;
  int fontSize_ = 10;
  bool activated_ = false;
  bool previewShown_ = false;
};

}  // namespace quarnel
