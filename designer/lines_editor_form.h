#pragma once
// TjqLinesEditorForm: the modal editor of string-list properties. The caller puts the text into
// M1, shows the form and, after OK, reads M1's text and its modified flag.
#include "platform/ui/form.h"

class QPlainTextEdit;
class QWidget;

namespace quarnel {

class TjqSpeedButton;

class TjqLinesEditorForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqLinesEditorForm, TForm)

 public:
  explicit TjqLinesEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqLinesEditorForm() override;

  // M1's text; SetText clears the modified flag, typing sets it.
  QString Text() const;
  void SetText(const QString& text);
  bool Modified() const;

  QWidget* Panel1 = nullptr;
  QPlainTextEdit* M1 = nullptr;
  TjqSpeedButton* CutBtn = nullptr;
  TjqSpeedButton* CopyBtn = nullptr;
  TjqSpeedButton* PasteBtn = nullptr;
  TjqSpeedButton* CancelBtn = nullptr;
  TjqSpeedButton* OkBtn = nullptr;
};

}  // namespace quarnel
