#pragma once
// TSynMemoSearch: the syntax memo's "Search" dialog (Ctrl+F). A new one is made for each search.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/form.h"

namespace quarnel {

class TSynMemoSearch final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TSynMemoSearch, TForm)

 public:
  explicit TSynMemoSearch(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* Search;
  QPushButton* Button1;

 private:
  void FormKeyPress(QChar& key);
};

}  // namespace quarnel
