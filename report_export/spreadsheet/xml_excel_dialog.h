#pragma once
// The options dialogs of the spreadsheet exports. TjqSheetExportSet holds what they share: the
// page settings (margins and scales), the pages to export, the quality group, opening the file
// afterwards, OK and Cancel. TjqXMLExcelSet (XML spreadsheet) and TjqOLEExcelSet (workbook)
// add their quality check boxes.
#include "platform/ui/form.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quarnel {

class TjqSheetExportSet : public TForm {
  QUARNEL_OBJECT(TjqSheetExportSet, TForm)

 public:
  ~TjqSheetExportSet() override;

  QFrame* Panel1;
  QGroupBox* GroupPageSettings;
  QLabel* TopM;
  QLineEdit* E_TMargin;
  QLabel* LeftM;
  QLineEdit* E_LMargin;
  QLabel* ScX;
  QLineEdit* E_ScaleX;
  QLabel* ScY;
  QLineEdit* E_ScaleY;
  QGroupBox* GroupPageRange;
  QLabel* Pages;
  QLineEdit* E_Range;
  QLabel* Descr;
  QGroupBox* GroupCellProp;
  QCheckBox* CB_OpenExcel;
  QPushButton* OK;
  QPushButton* Cancel;

  // Scales as whole percentages, margins as numbers, and the page list.
  void SetPageValues(double scaleX, double scaleY, double topMargin, double leftMargin,
                     const QString& range);
  // Raises the platform's conversion error for a scale that is no integer or a margin that is
  // no number.
  void GetPageValues(double& scaleX, double& scaleY, double& topMargin, double& leftMargin,
                     QString& range) const;

 protected:
  // The page-range hint gets room for its text once the dialog is laid out, also in the
  // dialogs derived from this one that place their controls anew.
  void showEvent(QShowEvent* event) override;
  // A dialog 309 wide with a quality group of qualityHeight pixels.
  TjqSheetExportSet(TComponent* owner, QWidget* parent, int qualityHeight);
  // A check box of the quality group in column 0 or 1, line 0, 1 or 2.
  QCheckBox* QualityBox(int column, int line);

 private:
  void FormCreate();

  bool hintRoomGiven_ = false;
};

class TjqXMLExcelSet final : public TjqSheetExportSet {
  QUARNEL_OBJECT(TjqXMLExcelSet, TjqSheetExportSet)

 public:
  explicit TjqXMLExcelSet(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqXMLExcelSet() override;

  QCheckBox* CB_WrapWords;
  QCheckBox* CB_Borders;
  QCheckBox* CB_Numbers;
  QCheckBox* CB_PageBreaks;
  QCheckBox* CB_HQ;
};

class TjqOLEExcelSet final : public TjqSheetExportSet {
  QUARNEL_OBJECT(TjqOLEExcelSet, TjqSheetExportSet)

 public:
  explicit TjqOLEExcelSet(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqOLEExcelSet() override;

  QCheckBox* CB_Merged;
  QCheckBox* CB_WrapWords;
  QCheckBox* CB_Borders;
  QCheckBox* CB_PageBreaks;
  QCheckBox* CB_HQ;
  QCheckBox* CB_Pictures;
  QPushButton* Better;
  QPushButton* Faster;

  void BetterClick();
  void FasterClick();
};

}  // namespace quarnel
