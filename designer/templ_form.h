#pragma once
// The template dialogs: TjqTemplForm lists the templates (".jqt") of the template folder and
// returns the one chosen for a new report; TjqTemplNewForm asks for the description and picture
// of a report saved as a template. Both are modal and made for one use.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "platform/graphics/picture.h"
#include "platform/ui/form.h"

namespace quarnel {

class TOpenDialog;

// The folder of the templates; the template commands set it from the designer component.
// Empty means the folder of the program file.
extern QString jqTemplateFolder;

// jqTemplateFolder with a closing "/", or the program's folder when it is empty.
QString jqTemplateDirectory();

class TjqTemplForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqTemplForm, TForm)

 public:
  explicit TjqTemplForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqTemplForm() override;

  QListWidget* LB1;
  QGroupBox* GroupBox1;
  QPlainTextEdit* Memo1;
  QLabel* Image1;
  QPushButton* Button1;
  QPushButton* Button2;
  // The picture of the selected template (empty when it has none).
  TPicture Picture;
  // The full file name of the chosen template, set when the dialog closes with OK; empty when
  // the blank report was chosen (BlankChosen).
  QString ResultFileName;
  bool BlankChosen = false;

  void FormCreate();
  void FormActivate();
  void ListBox1Click();
  void LB1DblClick();
  void FormDeactivate();

 private:
  QString folder_;
};

class TjqTemplNewForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqTemplNewForm, TForm)

 public:
  explicit TjqTemplNewForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqTemplNewForm() override;

  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QGroupBox* GroupBox2;
  QWidget* Panel1;
  QLabel* Image1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  TOpenDialog* OpenDialog1;
  // The picture chosen for the template.
  TPicture Picture;

  void FormCreate();
  void FormActivate();
  void Button1Click();
};

// Shows picture in label, scaled down to fit and centred; empty picture, empty label.
void jqShowPicture(const TPicture& picture, QLabel* label);

}  // namespace quarnel
