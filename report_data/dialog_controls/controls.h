#pragma once
// The nine input controls of dialog pages: label, edit, memo, button, check box, radio button,
// list box, combo box and date edit. Each follows the name protocol of TjqStdControl for its own
// properties, stores its fields after the common control data and adds its XML attributes.
#include "report_data/dialog_controls/std_control.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quarnel {

class TDateEdit;
class TStrings;

// The view version of a control read or written last: major × 10 + minor.
int jqViewVersion(const TjqView& view);

class TjqLabelControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqLabelControl, TjqStdControl)

 public:
  TjqLabelControl();
  ~TjqLabelControl() override;
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  // With AutoSize the view takes the label's size, else the label the view's.
  void Draw(TCanvas* canvas) override;

  QLabel* Label = nullptr;

 protected:
  bool CanFocus() const override { return false; }

 private:
  void TakeLabelSize();
  int alignment_ = 0;
  bool autoSize_ = true;
};

class TjqEditControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqEditControl, TjqStdControl)

 public:
  TjqEditControl();
  ~TjqEditControl() override;
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;

  QLineEdit* Edit = nullptr;
};

class TjqMemoControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqMemoControl, TjqStdControl)

 public:
  TjqMemoControl();
  ~TjqMemoControl() override;
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void LinesEditor();

  // The whole text, lines separated by CR LF.
  QString Text() const;
  void SetText(const QString& text);

  QPlainTextEdit* Memo = nullptr;
};

class TjqButtonControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqButtonControl, TjqStdControl)

 public:
  TjqButtonControl();
  ~TjqButtonControl() override;
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  // A modal result other than 0 goes to the button's window first, then the script runs.
  void ControlClick() override;

  // Sets Cancel (2) and Default (1) with it.
  void SetModalResult(int value);
  int ModalResult() const { return modalResult_; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value);
  bool Default() const;
  void SetDefault(bool value);

  QPushButton* Button = nullptr;

 private:
  // Makes the button the Escape button of the window it is on.
  void BindCancel();
  std::unique_ptr<QObject> parentWatch_;
  int modalResult_ = 0;
  bool cancel_ = false;
};

// Check box and radio button share everything but the widget.
class TjqCheckControlBase : public TjqStdControl {
  QUARNEL_OBJECT(TjqCheckControlBase, TjqStdControl)

 public:
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;

 protected:
  void SetAlignment(int value);
  int alignment_ = 1;
};

class TjqCheckBoxControl final : public TjqCheckControlBase {
  QUARNEL_OBJECT(TjqCheckBoxControl, TjqCheckControlBase)

 public:
  TjqCheckBoxControl();
  ~TjqCheckBoxControl() override;

  QCheckBox* CheckBox = nullptr;
};

class TjqRadioButtonControl final : public TjqCheckControlBase {
  QUARNEL_OBJECT(TjqRadioButtonControl, TjqCheckControlBase)

 public:
  TjqRadioButtonControl();
  ~TjqRadioButtonControl() override;

  QRadioButton* RadioButton = nullptr;
};

class TjqListBoxControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqListBoxControl, TjqStdControl)

 public:
  TjqListBoxControl();
  ~TjqListBoxControl() override;
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void ItemsEditor();

  QListWidget* ListBox = nullptr;
};

class TjqComboBoxControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqComboBoxControl, TjqStdControl)

 public:
  TjqComboBoxControl();
  ~TjqComboBoxControl() override;
  // STYLE takes 0 to 4; any other number raises "Invalid property value".
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void ItemsEditor();
  // Delete and Backspace clear the choice of a drop-down list; true when the key was taken.
  bool ComboKeyDown(quint16 key);

  int Style() const { return style_; }
  void SetStyle(int style);

  QComboBox* ComboBox = nullptr;

 private:
  std::unique_ptr<QObject> keyFilter_;
  int style_ = 0;
};

class TjqDateEditControl final : public TjqStdControl {
  QUARNEL_OBJECT(TjqDateEditControl, TjqStdControl)

 public:
  TjqDateEditControl();
  ~TjqDateEditControl() override;
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // Written with view version 21: the click key keeps its modifiers as a 16-bit value.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // A text in the edit that is no date is refused, naming the control, when the user leaves
  // the edit and when the page closes with a result other than Cancel; once for one press.
  void BeforePageShown() override;
  void CheckInput() override;

  TDateEdit* DateEdit = nullptr;

 private:
  QString NoDateMessage(const QString& text) const;
  // An empty value empties the edit; a text that is no date is refused in Russian, with a date
  // in the form the edit takes.
  void SetDate(const Variant& value);

  // The text was refused as the focus left the edit, and no key was pressed in it since.
  bool toldOnLeaving_ = false;
  bool checkingInput_ = false;
};

// "[Нет]" and the texts of the 82 shortcuts a date edit may open its calendar with, each
// preceded by ';'.
QString jqShortCutList();

}  // namespace quarnel
