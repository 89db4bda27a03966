#include "designer/combo_box.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <cmath>

#include "engine/model/globals.h"
#include "engine/model/round_even.h"
#include "platform/graphics/canvas.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/control.h"

namespace quarnel {

namespace {

// Rows of the list: the combo box's item height, drawn by the font box when it is one.
class ItemDelegate final : public QStyledItemDelegate {
 public:
  explicit ItemDelegate(TjqCustomComboBox* box) : QStyledItemDelegate(box), box_(box) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (box_->ItemHeight() > 0) size.setHeight(box_->ItemHeight());
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    auto* fonts = dynamic_cast<TjqFontComboBox*>(box_);
    if (!fonts) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(r, ColorToQColor(selected ? clHighlight : clWindow));
    const QString name = index.data().toString();
    int textLeft = r.left() + 17;
    if ((fonts->FontType(index.row()) & TjqFontComboBox::TrueTypeFont) && fonts->TrueTypeMark) {
      const QImage& mark = fonts->TrueTypeMark->Image();
      const int y = r.top() + (r.height() - mark.height()) / 2;
      QImage masked = mark.convertToFormat(QImage::Format_ARGB32);
      const QRgb transparent = masked.pixel(0, masked.height() - 1);
      for (int yy = 0; yy < masked.height(); ++yy)
        for (int xx = 0; xx < masked.width(); ++xx)
          if (masked.pixel(xx, yy) == transparent) masked.setPixel(xx, yy, 0);
      painter->drawImage(r.left() + 1, y, masked);
      textLeft = r.left() + 1 + mark.width() + 2;
    }
    painter->setPen(ColorToQColor(selected ? clHighlightText : clWindowText));
    painter->drawText(QRect(textLeft, r.top(), r.right() - textLeft, r.height()),
                      Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (selected && fonts->FontPreview) {
      QFont sample(name);
      sample.setPointSize(18);
      fonts->FontPreview->Panel->setFont(sample);
      fonts->FontPreview->Panel->setText(name);
    }
    painter->setPen(ColorToQColor(clBtnShadow));
    if (index.row() == fonts->RecentLast) {
      painter->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
    } else if (fonts->RecentLast >= 0 && index.row() == fonts->RecentLast + 1) {
      painter->drawLine(r.left(), r.top(), r.right(), r.top());
    }
  }

 private:
  TjqCustomComboBox* box_;
};

}  // namespace

// ---- TjqCustomComboBox

TjqCustomComboBox::TjqCustomComboBox(TComponent* owner, QWidget* parent)
    : QComboBox(parent), TComponent(owner) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setItemDelegate(new ItemDelegate(this));
  itemHeight_ = QFontMetrics(font()).height();
  resize(100, sizeHint().height());
  lineEdit()->setFrame(false);
  lineEdit()->installEventFilter(this);
  setAttribute(Qt::WA_Hover, true);
  connect(this, &QComboBox::currentTextChanged, this, [this] {
    // Shown, not edited, a name longer than the box shows from its first letter.
    if (!lineEdit()->hasFocus()) lineEdit()->home(false);
    update();
    if (OnChange) GuardEvent([this] { OnChange(this); });
  });
  connect(this, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { GuardEvent([this, index] { CloseUp(index); }); });
}

TjqCustomComboBox::~TjqCustomComboBox() = default;

void TjqCustomComboBox::SetName(const QString& name) {
  TComponent::SetName(name);
  setObjectName(name);
}

void TjqCustomComboBox::SetReadOnly(bool value) {
  readOnly_ = value;
  lineEdit()->setReadOnly(value);
}

void TjqCustomComboBox::SetItemHeight(int value) {
  itemHeight_ = value;
  view()->doItemsLayout();
}

bool TjqCustomComboBox::IsHot() const { return dropped_ || lineEdit()->hasFocus() || Hovered; }

void TjqCustomComboBox::CloseUp(int) {
  if (OnClick) OnClick(this);
}

void TjqCustomComboBox::showPopup() {
  if (OnDropDown) OnDropDown(this);
  QComboBox::showPopup();
  dropped_ = true;
  // A selection within the first page of the list leaves the list at its top.
  if (currentIndex() < maxVisibleItems()) view()->scrollToTop();
  QWidget* list = view()->window();
  list->installEventFilter(this);
  const int rows = count() > 0 && maxVisibleItems() > 0 ? std::min(maxVisibleItems(), count()) : 1;
  const int height = itemHeight_ * rows + 4;
  const QPoint below = mapToGlobal(QPoint(0, this->height()));
  QRect r(below.x(), below.y(), width() - 1, height);
  const QScreen* screen = this->screen();
  ListAbove = false;
  if (screen && r.bottom() >= screen->geometry().bottom()) {
    r.moveTop(mapToGlobal(QPoint(0, 0)).y() - height - 2);
    ListAbove = true;
  }
  list->setGeometry(r);
  listRect_ = r;
  ListPlaced();
  update();
}

void TjqCustomComboBox::hidePopup() {
  QComboBox::hidePopup();
  dropped_ = false;
  update();
}

void TjqCustomComboBox::DrawFlat(TCanvas& canvas) {
  const int w = width(), h = height();
  const int button = w - ArrowButtonWidth - 2;
  canvas.Brush().SetStyle(bsSolid);
  if (!isEnabled()) {
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(TRect(0, 0, w, h));
    canvas.Brush().SetColor(clWindow);
    canvas.FrameRect(TRect(2, 2, w - 2, h - 2));
  } else {
    canvas.Brush().SetColor(clWindow);
    canvas.FillRect(TRect(2, 2, button - 1, h - 2));
    canvas.Brush().SetColor(clBtnFace);
    canvas.FrameRect(TRect(1, 1, w - 1, h - 1));
    canvas.Brush().SetColor(clWindow);
    canvas.FrameRect(TRect(2, 2, w - 2 - ArrowButtonWidth - 1, h - 2));
    const bool hot = IsHot();
    TRect outer(0, 0, w, h);
    if (hot) {
      Frame3D(canvas, outer, clBtnShadow, clBtnHighlight);
    } else {
      canvas.Brush().SetColor(clBtnFace);
      canvas.FrameRect(outer);
    }
    TRect b(button, 2, w - 2, h - 2);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(b);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    if (!hot) {
      canvas.Brush().SetColor(clWindow);
      canvas.FrameRect(b);
      canvas.Pen().SetColor(clWindow);
      canvas.MoveTo(button - 1, 2);
      canvas.LineTo(button - 1, h - 2);
    } else {
      if (dropped_) {
        Frame3D(canvas, b, clBtnShadow, clBtnHighlight);
      } else {
        Frame3D(canvas, b, clBtnHighlight, clBtnShadow);
      }
      canvas.Pen().SetColor(clBtnFace);
      canvas.MoveTo(button - 1, 1);
      canvas.LineTo(button - 1, h - 1);
    }
  }
  const int shift = dropped_ ? 1 : 0;
  const int x = jqRoundEven(ArrowButtonWidth / 2.0) + w - ArrowButtonWidth - 4 + shift;
  const int y = jqRoundEven((h - 4) / 2.0) + 1 + shift;
  canvas.Pen().SetColor(isEnabled() ? clBlack : clBtnShadow);
  for (int i = 0; i < 3; ++i) {
    canvas.MoveTo(x + i, y + i);
    canvas.LineTo(x + 5 - i, y + i);
  }
  if (TextIndent > 0) {
    canvas.Brush().SetColor(clWindow);
    canvas.FillRect(TRect(3, 3, 3 + TextIndent, h - 3));
  }
}

void TjqCustomComboBox::paintEvent(QPaintEvent*) {
  QImage image(size(), QImage::Format_RGB32);
  {
    TImageCanvas canvas(&image);
    DrawFlat(canvas);
  }
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void TjqCustomComboBox::PlaceTextPart() {
  lineEdit()->setGeometry(TextIndent + 3, 3, width() - ArrowButtonWidth - TextIndent - 7,
                          height() - 6);
}

void TjqCustomComboBox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  PlaceTextPart();
}

void TjqCustomComboBox::enterEvent(QEnterEvent* event) {
  QComboBox::enterEvent(event);
  Hovered = true;
  update();
}

void TjqCustomComboBox::leaveEvent(QEvent* event) {
  QComboBox::leaveEvent(event);
  Hovered = false;
  update();
}

void TjqCustomComboBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) itemHeight_ = QFontMetrics(font()).height();
  update();
}

bool TjqCustomComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->window() && watched != this && event->type() == QEvent::Hide) {
    dropped_ = false;
    update();
    ListClosed();
  }
  if (watched == lineEdit() &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    update();
  }
  return QComboBox::eventFilter(watched, event);
}

// ---- TjqComboBox

TjqComboBox::TjqComboBox(TComponent* owner, QWidget* parent) : TjqCustomComboBox(owner, parent) {}

TjqComboBox::~TjqComboBox() = default;

// ---- TjqFontPreview

TjqFontPreview::TjqFontPreview(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
  resize(200, 50);
  Panel = new QLabel(this);
  Panel->setGeometry(0, 0, 200, 50);
  Panel->setFrameShape(QFrame::Box);
  Panel->setAlignment(Qt::AlignCenter);
  Panel->setAutoFillBackground(true);
  QPalette palette = Panel->palette();
  palette.setColor(QPalette::Window, ColorToQColor(clWindow));
  palette.setColor(QPalette::WindowText, ColorToQColor(clWindowText));
  Panel->setPalette(palette);
  QFont font = Panel->font();
  font.setPointSize(18);
  Panel->setFont(font);
  hide();
}

TjqFontPreview::~TjqFontPreview() = default;

// ---- TjqFontComboBox

namespace {

QString FontValue(int n) { return QStringLiteral("Font") + QString::number(n); }
QString TypeValue(int n) { return QStringLiteral("FontType") + QString::number(n); }

// Scalable outline faces count as TrueType.
int FamilyType(const QString& family) {
  return QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isBitmapScalable(family)
             ? TjqFontComboBox::TrueTypeFont
             : 0;
}

}  // namespace

QString TjqFontComboBox::DefaultMRURegKey() {
  return QStringLiteral("\\Software\\Quorvellan\\MRUFont");
}

TjqFontComboBox::TjqFontComboBox(TComponent* owner, QWidget* parent)
    : TjqCustomComboBox(owner, parent), mruRegKey_(DefaultMRURegKey()) {
  setMaxVisibleItems(12);
  resize(150, height());
  TextIndent = 16;
  SetReadOnly(true);
  TrueTypeMark = jqLocale()->LoadBmp(QStringLiteral("FTRUETYPE_FNT"));
  if (TrueTypeMark) SetItemHeight(std::max(ItemHeight(), TrueTypeMark->Height() + 1));
  FontPreview = std::make_unique<TjqFontPreview>(this);
  PlaceTextPart();
  Reset();
  connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] { Reset(); });
}

TjqFontComboBox::~TjqFontComboBox() = default;

void TjqFontComboBox::SetMRURegKey(const QString& key) {
  mruRegKey_ = key.isEmpty() ? DefaultMRURegKey() : key;
}

int TjqFontComboBox::FontType(int index) const { return itemData(index).toInt(); }

void TjqFontComboBox::AddFont(const QString& name, int type, int at) { insertItem(at, name, type); }

void TjqFontComboBox::Reset() {
  Rebuilding = true;
  const QString current = currentText();
  clear();
  RecentLast = -1;
  // A family that several foundries make is listed once, by its plain name.
  QStringList families;
  for (QString family : QFontDatabase::families()) {
    const int foundry = family.indexOf(QStringLiteral(" ["));
    if (foundry > 0 && family.endsWith(QLatin1Char(']'))) family.truncate(foundry);
    families << family;
  }
  families.removeDuplicates();
  families.sort(Qt::CaseInsensitive);
  for (const QString& family : families) addItem(family, FamilyType(family));
  if (ShowMRU) {
    // The list's values that name no font are cleared in one replacement of the file.
    settings::WriteAtOnce([&] {
      TRegistry registry;
      registry.SetRootKey(HKEY_CURRENT_USER);
      if (registry.OpenKey(mruRegKey_, true)) {
        for (int n = 4; n >= 0; --n) {
          const QString name =
              registry.ValueExists(FontValue(n)) ? registry.ReadString(FontValue(n)) : QString();
          if (!name.isEmpty() && findText(name, Qt::MatchFixedString) >= 0) {
            const int type =
                registry.ValueExists(TypeValue(n)) ? registry.ReadInteger(TypeValue(n)) : 0;
            AddFont(name, type, 0);
            ++RecentLast;
          } else {
            registry.WriteString(FontValue(n), QString());
            registry.WriteInteger(TypeValue(n), 0);
          }
        }
      }
    });
  }
  const int found = current.isEmpty() ? -1 : findText(current, Qt::MatchFixedString);
  setCurrentIndex(found >= 0 ? found : (count() > 0 ? 0 : -1));
  Rebuilding = false;
}

void TjqFontComboBox::CloseUp(int index) {
  if (FontPreview) FontPreview->hide();
  if (index <= 0 || index >= count()) return;
  if (ShowMRU) {
    const QString name = itemText(index);
    const int type = FontType(index);
    int recent = -1;
    for (int i = 0; i <= RecentLast; ++i) {
      if (itemText(i).compare(name, Qt::CaseInsensitive) == 0) recent = i;
    }
    Rebuilding = true;
    if (recent < 0) {
      AddFont(name, type, 0);
      if (RecentLast >= 4) {
        removeItem(5);
      } else {
        ++RecentLast;
      }
    } else {
      removeItem(recent);
      AddFont(name, type, 0);
    }
    setCurrentIndex(0);
    Rebuilding = false;
    WriteRecent();
  }
  if (OnClick && !Rebuilding) OnClick(this);
}

void TjqFontComboBox::WriteRecent() {
  settings::WriteAtOnce([this] {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(mruRegKey_, true)) return;
    for (int n = 0; n < 5; ++n) {
      const bool used = n <= RecentLast;
      registry.WriteString(FontValue(n), used ? itemText(n) : QString());
      registry.WriteInteger(TypeValue(n), used ? FontType(n) : 0);
    }
  });
}

void TjqFontComboBox::ListPlaced() {
  if (currentIndex() >= 0 && currentIndex() < 5) view()->setCurrentIndex(model()->index(0, 0));
  if (!FontPreview) return;
  const QScreen* screen = this->screen();
  const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
  QPoint at = bottomRight;
  if (screen && at.x() + FontPreview->width() > screen->geometry().right()) {
    at.setX(mapToGlobal(QPoint(0, 0)).x() - FontPreview->width() - 1);
  }
  if (ListAbove) at.setY(mapToGlobal(QPoint(0, 0)).y() - FontPreview->height());
  FontPreview->move(at);
  FontPreview->show();
}

void TjqFontComboBox::ListClosed() {
  if (FontPreview) FontPreview->hide();
}

void TjqFontComboBox::DrawFlat(TCanvas& canvas) {
  TjqCustomComboBox::DrawFlat(canvas);
  const int index = findText(currentText(), Qt::MatchFixedString);
  if (index >= 0 && (FontType(index) & TrueTypeFont) && TrueTypeMark) {
    const QImage& mark = TrueTypeMark->Image();
    canvas.BrushCopy(TRect(3, (height() - mark.height()) / 2, 3 + mark.width(),
                           (height() - mark.height()) / 2 + mark.height()),
                     *TrueTypeMark, TRect(0, 0, mark.width(), mark.height()),
                     QColorToColor(QColor::fromRgb(mark.pixel(0, mark.height() - 1))));
  }
}

}  // namespace quarnel
