#pragma once
// TjqXMLExcelSet: the options of the XML spreadsheet export: margins and scales, the pages to
// export, wrapping, borders, numbers, page breaks, styles and opening the file afterwards.
#include "platform/ui/form.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quarnel {

class TjqXMLExcelSet final : public TForm {
  QUARNEL_OBJECT(TjqXMLExcelSet, TForm)

 public:
  explicit TjqXMLExcelSet(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqXMLExcelSet() override;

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
  QCheckBox* CB_WrapWords;
  QCheckBox* CB_Borders;
  QCheckBox* CB_Numbers;
  QCheckBox* CB_PageBreaks;
  QCheckBox* CB_HQ;
  QCheckBox* CB_OpenExcel;
  QPushButton* OK;
  QPushButton* Cancel;

 private:
  void FormCreate();
};

}  // namespace quarnel
