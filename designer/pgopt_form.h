#pragma once
// TjqPgoptForm: the page options dialog. Paper, orientation, margins, columns and paper source of
// one design page; the page-options command fills it from the page, shows it and, on OK, writes
// the values back and applies the paper.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "platform/ui/form.h"

namespace quarnel {

class TjqPage;
class TjqSpeedButton;

// A length in page pixels as the dialog shows it: millimetres, at most 4 significant digits.
QString jqPixelsToMmText(int pixels);

class TjqPgoptForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqPgoptForm, TForm)

 public:
  explicit TjqPgoptForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5, *GroupBox6;
  QRadioButton *RB1, *RB2;
  QLabel *imgPortrait, *imgLandScape;
  QComboBox* ComB1;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
  QLineEdit *E1, *E2, *E3, *E4, *E5, *E6, *E7, *Edit1;
  QCheckBox *CB1, *CB2, *CB5;
  QWidget* Panel1;
  TjqSpeedButton *SB1, *SB2;
  QListWidget* BinList;
  QPushButton *Button1, *Button2;

  void FormCreate();
  void FormActivate();
  void RB1Click();
  void RB2Click();
  void ComB1Click();
  void SB1Click();
  void SB2Click();

  // The controls from the page and the designer's unlimited-height setting.
  void FillFromPage(const TjqPage& page, bool unlimitedHeight);
  // Every number of the dialog checked before anything is written: a bad one is shown with the
  // name of its field, gets the focus and the result is false.
  bool ValidateValues();
  // Writes the checked values into the page and applies its paper.
  void ApplyToPage(TjqPage& page, bool& unlimitedHeight);

 private:
  // The paper code at ComB1's index (9, A4, when the list is empty).
  int ChosenPaperCode() const;
  // The chosen paper in engine pixels, in the chosen orientation.
  QSize ChosenPaperPixels() const;

  // A number edit's value in page pixels (the paper edits: in tenths of a millimetre): the
  // page's own while the edit shows what it was filled with, so that OK without a change keeps
  // what the dialog's four digits of millimetres cannot show exactly.
  int EditedValue(const QLineEdit* edit) const;
  // True while the edit shows what it was filled with (an edit left empty: while it is empty).
  bool Unchanged(const QLineEdit* edit) const;
  // True while the paper is the page's own: its list entry and custom size as shown.
  bool SamePaper() const;
  void ShowValue(QLineEdit* edit, int value);

  // The page's paper when the dialog was filled: code, size in pixels, unprintable edge.
  int shownPaper_ = -1;
  QSize shownSize_;
  int shownOffset_ = 0;
  // What the dialog showed: the paper's list index and source row, and the texts of the number
  // edits with the page's values behind them.
  int shownIndex_ = -1;
  int shownBinRow_ = -1;
  bool shownLandscape_ = false;
  QHash<const QLineEdit*, std::pair<QString, int>> shownValues_;
};

}  // namespace quarnel
