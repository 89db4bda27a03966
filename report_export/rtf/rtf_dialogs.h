#pragma once
// The options dialogs of the enhanced RTF export (TjqRTF_rsExportForm) and of the table RTF
// export (TjqRtfExpSet). Each is created for one ShowModal of its filter, which reads the
// controls back after it closes, whatever the result.
#include "platform/ui/form.h"
#include "report_export/spreadsheet/xml_excel_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quarnel {

class TjqRTF_rsExportForm final : public TForm {
  QUARNEL_OBJECT(TjqRTF_rsExportForm, TForm)

 public:
  TjqRTF_rsExportForm();
  ~TjqRTF_rsExportForm() override;

  QGroupBox* GroupBox1;
  QGroupBox* RG1;  // " Create RTF file as : ": Table, Layers
  QRadioButton* RG1Table;
  QRadioButton* RG1Layers;
  QCheckBox* CB1;  // export non-text objects
  QCheckBox* CB2;  // OLE objects as bitmaps
  QLabel* Label1;  // scaling factor
  QLabel* Label2;  // "X"
  QLabel* Label3;  // "Y"
  QLineEdit* E1;   // ScaleX
  QLineEdit* E2;   // ScaleY
  QPushButton* Button1;
  QPushButton* Button2;

  // The selected item of RG1: 0 table, 1 layers.
  int ItemIndex() const;
  void SetItemIndex(int index);
};

// The page settings and page range of the spreadsheet dialogs, beside a quality group with the
// page-break and picture switches.
class TjqRtfExpSet final : public TjqSheetExportSet {
  QUARNEL_OBJECT(TjqRtfExpSet, TjqSheetExportSet)

 public:
  explicit TjqRtfExpSet(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqRtfExpSet() override;

  QCheckBox* CB_PageBreaks;
  QCheckBox* CB_Pictures;
};

}  // namespace quarnel
