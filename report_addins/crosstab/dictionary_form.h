#pragma once
// TDictionaryForm: the plain text editor of a cross-tab's Dictionary (lines name=caption), and
// the Dictionary property's editor that runs it.
#include "platform/ui/form.h"

class QPlainTextEdit;
class QPushButton;

namespace quarnel {

class TjqCrossView;

class TDictionaryForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TDictionaryForm, TForm)

 public:
  explicit TDictionaryForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
};

// An empty dictionary first gets one "name=" line per row field, column field (both without
// "+") and cell item (whole), from configuration lines 1 to 3.
void jqFillCrossDictionary(TjqCrossView& view);
// The Dictionary property's editor: fills an empty dictionary, shows it in a new
// TDictionaryForm and stores the lines on OK; Cancel keeps the filled dictionary.
void jqEditCrossDictionary(TjqCrossView& view);

}  // namespace quarnel
