#pragma once
// TjqImgFltSet: the options of the page-image exports: image quality (JPEG only), cropping to
// the objects, black and white, and the pages to export.
#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quarnel {

class TjqImgFltSet final : public TForm {
  QUARNEL_OBJECT(TjqImgFltSet, TForm)

 public:
  explicit TjqImgFltSet(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqImgFltSet() override;

  QGroupBox* GroupBox1;  // image settings
  QLabel* Label2;
  QLineEdit* Quality;
  QCheckBox* CropPage;
  QCheckBox* Mono;
  QGroupBox* GroupPageRange;
  QLabel* Label7;
  QLineEdit* E_Range;
  QLabel* Label1;
  QPushButton* OK;
  QPushButton* Cancel;

 private:
  void FormCreate();
};

}  // namespace quarnel
