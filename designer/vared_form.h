#pragma once
// TjqVaredForm: the variable list of a data dictionary as plain text, one name per line:
// categories flush left, variables indented by one blank (the reverse of how the list stores
// them). On OK the lines replace the list's structure; values follow their names.
#include "platform/ui/form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quarnel {

class TjqVariables;

class TjqVaredForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqVaredForm, TForm)

 public:
  explicit TjqVaredForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QPushButton* Button4;
  QPushButton* Button5;
  // The list being edited; the caller keeps it and sets it before showing.
  TjqVariables* Variables = nullptr;

  // The memo text for a list, and a list rebuilt from memo text over the values of old.
  static QString ListToText(const TjqVariables& list);
  static void TextToList(const QString& text, const TjqVariables& old, TjqVariables& result);

 private:
  void FormShow();
  void FormHide();
};

}  // namespace quarnel
