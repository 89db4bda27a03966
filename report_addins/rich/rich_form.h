#pragma once
// The rich-text editor dialogs of the two rich-text objects: a tool bar (open, save, undo,
// font, expression, help, cancel, OK, font name and size, styles, alignment, bullets), a ruler
// with three indent markers, and the editor. TjqKzRichForm differs only in its caption, its
// marker characters, its file filters and keeping the focus on the font name box.
#include <QString>

#include "platform/ui/form.h"

class QLabel;
class QWidget;

namespace quarnel {

class TKzRichEdit;
class TKzTextAttributes;
class TjqComboBox;
class TjqFontComboBox;
class TjqSpeedButton;

class TjqRichFormBase : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqRichFormBase, TForm)

 public:
  ~TjqRichFormBase() override;

  // Captions and hints from the string table.
  void FormShow();
  // The tools follow the selection's attributes.
  void UpdateTools();
  // Moves a marker to x (its left edge) as a drag would, then applies it like a release.
  void DropMarker(QLabel* marker, int left);

  QWidget* SpeedBar = nullptr;
  TjqSpeedButton* OpenButton = nullptr;
  TjqSpeedButton* SaveButton = nullptr;
  TjqSpeedButton* UndoButton = nullptr;
  TjqSpeedButton* SpeedButton1 = nullptr;
  TjqSpeedButton* SpeedButton2 = nullptr;
  TjqSpeedButton* HelpBtn = nullptr;
  TjqSpeedButton* CancBtn = nullptr;
  TjqSpeedButton* OkBtn = nullptr;
  TjqFontComboBox* FontName = nullptr;
  TjqComboBox* FontSize = nullptr;
  TjqSpeedButton* BoldButton = nullptr;
  TjqSpeedButton* ItalicButton = nullptr;
  TjqSpeedButton* UnderlineButton = nullptr;
  TjqSpeedButton* LeftAlign = nullptr;
  TjqSpeedButton* CenterAlign = nullptr;
  TjqSpeedButton* RightAlign = nullptr;
  TjqSpeedButton* BulletsButton = nullptr;
  QWidget* Ruler = nullptr;
  QWidget* RulerLine = nullptr;
  QLabel* FirstInd = nullptr;
  QLabel* LeftInd = nullptr;
  QLabel* RightInd = nullptr;
  TKzRichEdit* RichEdit1 = nullptr;

  bool Updating = false;

 protected:
  struct Markers {
    QChar first, left, right;
    int rightWidth;
  };
  TjqRichFormBase(const QString& name, const QString& caption, Markers markers,
                  bool focusAfterFontName);
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyStyle();
  // What text formatting acts on: the selection's attributes, or the default ones when
  // nothing is selected.
  TKzTextAttributes& CurrentText();
  void OpenFile();
  void SaveFile();
  QString RtfFilter() const;
  QString SaveFilter() const;

  bool focusAfterFontName_;
  bool helpMode_ = false;
  int dragOffset_ = 0;
  QLabel* dragging_ = nullptr;
};

class TjqRichForm final : public TjqRichFormBase {
  Q_OBJECT
  QUARNEL_OBJECT(TjqRichForm, TjqRichFormBase)

 public:
  TjqRichForm();
};

class TjqKzRichForm final : public TjqRichFormBase {
  Q_OBJECT
  QUARNEL_OBJECT(TjqKzRichForm, TjqRichFormBase)

 public:
  TjqKzRichForm();
};

}  // namespace quarnel
