#pragma once
// The designer's flat combo boxes: a frame and button drawn flat that turn three-dimensional
// while the mouse is over the control, its text has the focus or its list is open
// (TjqCustomComboBox, TjqComboBox), and a font-name box (TjqFontComboBox) that lists the
// installed font families with a TrueType mark, keeps the five most recently used at the top
// and remembers them in the registry, with a sample of the highlighted font beside the list
// (TjqFontPreview).
#include <QComboBox>
#include <QLabel>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/component.h"
#include "platform/ui/control_types.h"

namespace quarnel {

class TCanvas;

class TjqCustomComboBox : public QComboBox, public TComponent {
  Q_OBJECT
  QUARNEL_OBJECT(TjqCustomComboBox, TComponent)

 public:
  explicit TjqCustomComboBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqCustomComboBox() override;

  void SetName(const QString& name) override;

  int ArrowButtonWidth = 11;
  int TextIndent = 0;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool Hovered = false;
  // The list opened above the control because it did not fit below.
  bool ListAbove = false;

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value);
  // The list window's geometry as last placed, in screen coordinates.
  QRect ListRect() const { return listRect_; }
  bool Dropped() const { return dropped_; }

  TNotifyEvent OnChange;
  TNotifyEvent OnClick;
  TNotifyEvent OnDropDown;

  void showPopup() override;
  void hidePopup() override;

 protected:
  // The frame, button and arrow; hot and dropped as the control's state says.
  virtual void DrawFlat(TCanvas& canvas);
  bool IsHot() const;
  // The list was closed with this row chosen (-1: nothing).
  virtual void CloseUp(int index);
  // Placement of the list window just shown, in screen coordinates.
  virtual void ListPlaced() {}
  // The list window went away, chosen from or not (an outside click, Escape).
  virtual void ListClosed() {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void PlaceTextPart();

 private:
  bool readOnly_ = false;
  int itemHeight_ = 0;
  bool dropped_ = false;
  QRect listRect_;
};

class TjqComboBox : public TjqCustomComboBox {
  Q_OBJECT
  QUARNEL_OBJECT(TjqComboBox, TjqCustomComboBox)

 public:
  explicit TjqComboBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqComboBox() override;
};

class TjqFontPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TjqFontPreview(QWidget* owner);
  ~TjqFontPreview() override;

  // Fills the window; shows the sample in its font.
  QLabel* Panel;
};

class TjqFontComboBox : public TjqCustomComboBox {
  Q_OBJECT
  QUARNEL_OBJECT(TjqFontComboBox, TjqCustomComboBox)

 public:
  explicit TjqFontComboBox(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqFontComboBox() override;

  static QString DefaultMRURegKey();
  // The TrueType bit of a font's type bits.
  static constexpr int TrueTypeFont = 4;

  bool ShowMRU = true;
  const QString& MRURegKey() const { return mruRegKey_; }
  // Empty text restores the default key.
  void SetMRURegKey(const QString& key);

  // Rebuilds the list: installed families sorted, the stored recent fonts at the top.
  void Reset();
  // The list closed with row index chosen: a row other than the first becomes the most recent.
  void CloseUp(int index) override;
  // The type bits of a row.
  int FontType(int index) const;

  std::unique_ptr<TjqFontPreview> FontPreview;
  std::unique_ptr<TBitmap> TrueTypeMark;
  int RecentLast = -1;
  bool Rebuilding = false;

 protected:
  void ListPlaced() override;
  void ListClosed() override;
  void DrawFlat(TCanvas& canvas) override;

 private:
  void AddFont(const QString& name, int type, int at);
  void WriteRecent();

  QString mruRegKey_;
};

}  // namespace quarnel
