#pragma once
// TjqFmtForm: the display-format dialog of memos. The caller sets Format and FormatStr, shows it
// modally and reads both after OK.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/ui/form.h"

namespace quarnel {

class TjqFmtForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqFmtForm, TForm)

 public:
  explicit TjqFmtForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  // Category in bits 24-27, subtype 16-23, decimals 8-15, separator character 0-7.
  qint32 Format = 0;
  QString FormatStr;

  QGroupBox* GroupBox2;
  QListWidget* CatLB;
  QListWidget* TypeLB;
  QLineEdit* DecEdit;
  QLineEdit* SplEdit;
  QLineEdit* FormatEdit;
  QLabel *Label1, *Label2, *Label3;
  QPushButton* Button1;
  QPushButton* Button2;

  void CatLBClick();
  void TypeLBClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  void FormDeactivate();
  // OK needs a decimal count that fits its eight bits.
  void FormCloseQuery(bool& canClose);
  void UpdateEdits();
  int Decimals(bool* valid) const;
  // The separator edit's character as the code keeps it: a byte of the report's code page, ","
  // when the edit is empty, -1 for a character the code page lacks.
  int Separator() const;
};

// The engine's format-editor hook: shows the dialog on the memo's code and pattern.
bool jqEditDisplayFormat(qint32& format, QString& formatStr);

}  // namespace quarnel
