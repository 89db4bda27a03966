#pragma once
// TjqPasswForm: the small modal dialog that asks for a report's open password, once when a
// protected report is opened and twice (enter, retype) when protection is switched on in the
// report options. Callers create it for one use, show it modally, read E1 and free it.
#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quarnel {

class TjqPasswForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPasswForm, TForm)

 public:
  explicit TjqPasswForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqPasswForm() override;

  QLabel* L1 = nullptr;  // the prompt above the edit line
  QLabel* L2 = nullptr;  // the retype prompt, copied into L1 for the second request
  QLineEdit* E1 = nullptr;
  QPushButton* OK = nullptr;
  QPushButton* Cancel = nullptr;

 private:
  void FormCreate();
  void FormShow();
};

}  // namespace quarnel
