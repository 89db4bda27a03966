#pragma once
// TjqRoundRectForm: the rounded rectangle's editor: the memo text with expression and field
// pickers, the shadow or gradient settings, two colours and a live sample. Created for one use.
#include "platform/graphics/color.h"
#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace quarnel {

class TjqRoundRectView;

class TjqRoundRectForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqRoundRectForm, TForm)

 public:
  explicit TjqRoundRectForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqRoundRectForm() override;

  // Loads the view, shows the dialog and stores the settings on OK; the modal result.
  int ShowEditor(TjqRoundRectView* view);
  // Draws the sample of the current settings into imgSample.
  void DrawSample();
  // The colour an image shows: bColor2 the second (begin) colour, the others the first.
  void ChooseColor(QLabel* image);

  QPlainTextEdit* M1 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* bOk = nullptr;
  QPushButton* bCancel = nullptr;
  QLabel* lblSample = nullptr;
  QLabel* imgSample = nullptr;
  QCheckBox* cbGradian = nullptr;
  QWidget* panCurve = nullptr;
  QCheckBox* cmShadow = nullptr;
  QLineEdit* sCurve = nullptr;
  QLabel* lblSWidth = nullptr;
  QLineEdit* ShWidth = nullptr;
  QLabel* lblSColor = nullptr;
  QLabel* bcolor = nullptr;
  QWidget* panGrad = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* cbStyle = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* bColor2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* bcolor3 = nullptr;

  TColor FirstColor = 0x808080;  // the shadow colour, the gradient's end
  TColor SecondColor = clWhite;  // the fill colour, the gradient's start

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void GradianClick();
  void ShowColors();
  void InsertPicked(const QString& picked);

  TjqRoundRectView* view_ = nullptr;
};

}  // namespace quarnel
