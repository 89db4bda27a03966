#pragma once
// Small dialogs behind the designer's object editors: the restriction flags of report objects,
// the object's additional attributes (its Tag) and the report options.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/graphics/bitmap.h"
#include "platform/ui/form.h"

namespace quarnel {

class TjqComboEdit;
class TjqView;

class TjqRestrictionsForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqRestrictionsForm, TForm)

 public:
  explicit TjqRestrictionsForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  // The check boxes from restriction bits 1..64, and back.
  void SetBits(int bits);
  int Bits() const;

  QGroupBox* GroupBox1;
  QCheckBox *CB1, *CB2, *Cb3, *CB4, *CB5, *CB6, *CB7;
  QPushButton *Button1, *Button2;
};

class TjqAttrEditorForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqAttrEditorForm, TForm)

 public:
  explicit TjqAttrEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  // Shows the view's Tag; on OK records an undo step and stores the text. The modal result.
  int Edit(TjqView* view);
  // The expression button: the builder's expression replaces the selected text.
  void jqSpeedButton1Click();

  QGroupBox* GB1;
  TjqComboEdit* Edit1;
  QPushButton *Button1, *Button2;
};

class TjqDocOptForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDocOptForm, TForm)

 public:
  explicit TjqDocOptForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  // The printer names of the engine's printer, its current one selected.
  void FillPrinters();
  // One printer item: the icon 2 pixels right of the left edge, the name 24 pixels right.
  void DrawPrinterItem(TCanvas& canvas, const TRect& rect, int index);

  QTabWidget* Prop;
  QWidget *General, *Documents;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
  QListWidget* LB1;
  QCheckBox *CB1, *CB2, *CB3;
  QLabel *L1, *L2, *L3, *L7, *L8, *L9, *L4, *L5, *LM1, *L6, *LM2;
  QLineEdit *E1, *E2, *E3, *E4, *E5, *E6;
  QPlainTextEdit* M1;
  QPushButton *Button1, *Button2;
  TBitmap Image1;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace quarnel
