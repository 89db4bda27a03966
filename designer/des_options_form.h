#pragma once
// TjqDesOptionsForm: the designer's options dialog. Its first page edits the designer window's
// settings (the Options command presets and applies them); its second page edits the memo and
// script editor fonts, which the dialog itself reads from and, on OK, writes to the registry.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "platform/ui/form.h"

namespace quarnel {

class TjqComboBox;
class TjqDesignerForm;
class TjqFontComboBox;

class TjqDesOptionsForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDesOptionsForm, TForm)

 public:
  explicit TjqDesOptionsForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqDesOptionsForm() override;

  // The designer's settings into the first page, and back from it (OK).
  void Preset(const TjqDesignerForm& designer);
  void Apply(TjqDesignerForm& designer);

  // The text-font controls follow ERB2.
  void ERB1Click();
  void FitTexts();
  // The sample panels' fonts from the boxes; a size that is no whole number keeps the last one.
  void UpdateTextSample();
  void UpdateScriptSample();

  QTabWidget* PageControl1;
  QWidget *Tab1, *Tab2;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5, *GroupBox6, *GroupBox7,
      *GroupBox8, *GroupBox9;
  QCheckBox *CB1, *CB2, *CB3, *CB4, *CB5, *CB6, *CB7, *CB8, *CB9;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
  QRadioButton *RB1, *RB2, *RB3, *RB6, *RB7, *RB8, *RB9, *RB10, *RB11, *ERB1, *ERB2;
  TjqFontComboBox *TextFontNameCB, *ScriptFontNameCB;
  TjqComboBox *TextFontSizeCB, *ScriptFontSizeCB;
  QLabel *SampleTextPanel, *SampleScriptPanel;
  QPushButton *Button1, *Button2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormHide();
};

}  // namespace quarnel
