#include "designer/ins_fields_form.h"

#include <QDrag>
#include <QMouseEvent>
#include <QPainter>

#include "designer/designer_form.h"
#include "designer/dictionary_lists.h"
#include "designer/field_drag.h"
#include "designer/placement.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/string_table.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/control.h"

namespace quarnel {

QString jqLastInsDataset;
TjqInsFieldsForm* jqInsFieldsForm = nullptr;

namespace {

constexpr int kSplitterHeight = 2;
constexpr int kCloseBox = 12;

QRect CloseBoxRect(int width) {
  return QRect(width - kCloseBox - 2, 2, kCloseBox, TjqInsFieldsForm::kCaptionHeight - 4);
}

}  // namespace

void TjqInsFieldsList::startDrag(Qt::DropActions) {
  if (!OnStartDrag) return;
  std::unique_ptr<QMimeData> data = OnStartDrag();
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data.release());
  drag->exec(Qt::CopyAction);
}

TjqInsFieldsForm::TjqInsFieldsForm(TjqDesignerForm* designer)
    : TForm(designer, designer), designer_(designer) {
  SetName(QStringLiteral("jqInsFieldsForm"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  SetKeyPreview(true);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  resize(184, 233);

  CaptionStrip = new QWidget(this);
  CaptionStrip->setObjectName(QStringLiteral("CaptionStrip"));
  CaptionStrip->installEventFilter(this);
  DatasetsLB = new QListWidget(this);
  DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
  DatasetsLB->setGeometry(0, kCaptionHeight, width(), 97);
  jqSetListGlyph(DatasetsLB, QStringLiteral("DataSet"));
  Splitter = new QWidget(this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setCursor(Qt::SplitVCursor);
  Splitter->installEventFilter(this);
  FieldsLB = new TjqInsFieldsList(this);
  FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
  FieldsLB->setDragEnabled(true);
  FieldsLB->setDragDropMode(QAbstractItemView::DragOnly);
  jqSetListGlyph(FieldsLB, QStringLiteral("Field"));
  FieldsLB->OnStartDrag = [this] { return FieldsLBStartDrag(); };
  // The item pictures; the lists draw them through their delegates.
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->hide();
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(
      QPixmap::fromImage(jqTransparentGlyph(jqTextEditorGlyph(QStringLiteral("DataSet")))));
  Image2 = new QLabel(Panel1);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setPixmap(
      QPixmap::fromImage(jqTransparentGlyph(jqTextEditorGlyph(QStringLiteral("Field")))));

  connect(DatasetsLB, &QListWidget::currentRowChanged, this,
          [this] { GuardEvent([this] { DatasetsLBClick(); }); });
  OnShow = [this](TObject*) { GuardEvent([this] { FormShow(); }); };
  OnHide = [this](TObject*) { GuardEvent([this] { FormHide(); }); };
  OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  FormCreate();
}

TjqInsFieldsForm::~TjqInsFieldsForm() {
  CaptionStrip->removeEventFilter(this);
  Splitter->removeEventFilter(this);
  // Freed with its designer while shown: its place is kept as closing it would keep it.
  try {
    if (isVisible()) SavePlacement();
  } catch (const std::exception& e) {
    qWarning("fields window settings not saved: %s", e.what());
  }
  if (jqInsFieldsForm == this) jqInsFieldsForm = nullptr;
}

void TjqInsFieldsForm::FormCreate() {
  SetCaption(jqLoadStr(53450));
  jqRestoreFormPosition(*this);
  TRegIniFile ini(jqSettingsKey);
  const int split = ini.ReadInteger(kInsFieldsFormSection, QStringLiteral("SplitterPos"), 120);
  DatasetsLB->resize(DatasetsLB->width(), std::max(0, split));
  DefHeight = height() < 30 ? 300 : height();
  if (Folded()) DatasetsLB->hide();
  Layout();
}

void TjqInsFieldsForm::Layout() {
  const int w = width();
  CaptionStrip->setGeometry(0, 0, w, kCaptionHeight);
  int top = kCaptionHeight;
  if (!DatasetsLB->isHidden()) {
    DatasetsLB->setGeometry(0, top, w, DatasetsLB->height());
    top += DatasetsLB->height();
  }
  Splitter->setGeometry(0, top, w, kSplitterHeight);
  top += kSplitterHeight;
  FieldsLB->setGeometry(0, top, w, std::max(0, height() - top));
}

void TjqInsFieldsForm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  Layout();
}

void TjqInsFieldsForm::FormShow() {
  const QSignalBlocker quiet(DatasetsLB);
  DatasetsLB->clear();
  DatasetsLB->addItems(jqDictionaryDatasets());
  if (DatasetsLB->count() == 0) {
    FieldsLB->clear();
    return;
  }
  const QList<QListWidgetItem*> last = DatasetsLB->findItems(jqLastInsDataset, Qt::MatchExactly);
  DatasetsLB->setCurrentRow(last.isEmpty() ? 0 : DatasetsLB->row(last[0]));
  DatasetsLBClick();
}

void TjqInsFieldsForm::Refresh() {
  if (DatasetsLB->count() > 0 && DatasetsLB->currentItem()) {
    jqLastInsDataset = DatasetsLB->currentItem()->text();
  }
  FormShow();
}

void TjqInsFieldsForm::DatasetsLBClick() {
  FieldsLB->clear();
  if (DatasetsLB->currentItem()) {
    FieldsLB->addItems(jqDictionaryFields(DatasetsLB->currentItem()->text()));
  }
}

void TjqInsFieldsForm::UpdateSelection() {
  if (DatasetsLB->count() > 0 && DatasetsLB->currentItem()) {
    jqLastInsDataset = DatasetsLB->currentItem()->text();
  }
  const QString chosen = jqChosenField(DatasetsLB, FieldsLB);
  if (!chosen.isEmpty()) SelectedField = chosen;
}

std::unique_ptr<QMimeData> TjqInsFieldsForm::FieldsLBStartDrag() {
  UpdateSelection();
  if (SelectedField.isEmpty()) return nullptr;
  return jqFieldMimeData(SelectedField);
}

void TjqInsFieldsForm::FormHide() {
  if (jqInsFieldsForm == this) jqInsFieldsForm = nullptr;
  SavePlacement();
  UpdateSelection();
  if (designer_ && designer_->isVisible()) designer_->activateWindow();
}

void TjqInsFieldsForm::SavePlacement() {
  settings::WriteAtOnce([this] {
    jqSaveFormPosition(*this);
    TRegIniFile ini(jqSettingsKey);
    ini.WriteInteger(kInsFieldsFormSection, QStringLiteral("SplitterPos"), DatasetsLB->height());
  });
}

void TjqInsFieldsForm::Unfold() {
  resize(width(), DefHeight);
  DatasetsLB->show();
  Layout();
  if (OnFoldChanged) OnFoldChanged(this);
}

void TjqInsFieldsForm::CaptionDblClick() {
  if (height() <= 30) {
    resize(width(), DefHeight);
    DatasetsLB->show();
  } else {
    resize(width(), kCaptionHeight);
    DatasetsLB->hide();
  }
  Layout();
  if (OnFoldChanged) OnFoldChanged(this);
}

void TjqInsFieldsForm::SplitterMouseDown(int y) {
  splitterPressed_ = true;
  splitterY_ = y;
}

void TjqInsFieldsForm::SplitterMouseMove(int y) {
  if (!splitterPressed_) return;
  const int dy = y - splitterY_;
  // The data-set list keeps at least its own top; the field list below shrinks with it.
  const int height = std::max(0, DatasetsLB->height() + dy);
  DatasetsLB->resize(DatasetsLB->width(), height);
  Layout();
}

void TjqInsFieldsForm::SplitterMouseUp() { splitterPressed_ = false; }

void TjqInsFieldsForm::PaintCaption() {
  QPainter p(CaptionStrip);
  const QRect r = CaptionStrip->rect();
  const bool active = isActiveWindow();
  p.fillRect(r, active ? QColor(0, 0, 128) : QColor(128, 128, 128));
  p.setPen(Qt::white);
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  p.drawText(r.adjusted(3, 0, -kCloseBox - 4, 0), Qt::AlignVCenter | Qt::AlignLeft, Caption());
  const QRect box = CloseBoxRect(r.width());
  p.fillRect(box, palette().color(QPalette::Button));
  p.setPen(Qt::black);
  p.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3));
  p.drawLine(box.topRight() + QPoint(-3, 3), box.bottomLeft() + QPoint(3, -3));
}

bool TjqInsFieldsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CaptionStrip) {
    switch (event->type()) {
      case QEvent::Paint:
        PaintCaption();
        return true;
      case QEvent::MouseButtonDblClick:
        GuardEvent([this] { CaptionDblClick(); });
        return true;
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return true;
        if (CloseBoxRect(width()).contains(mouse->position().toPoint())) {
          Close();
          return true;
        }
        captionPressed_ = true;
        captionOffset_ = mouse->globalPosition().toPoint() - pos();
        return true;
      }
      case QEvent::MouseMove:
        if (captionPressed_) {
          move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - captionOffset_);
        }
        return true;
      case QEvent::MouseButtonRelease:
        captionPressed_ = false;
        return true;
      default:
        break;
    }
  } else if (watched == Splitter) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        SplitterMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        return true;
      case QEvent::MouseMove:
        SplitterMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        return true;
      case QEvent::MouseButtonRelease:
        SplitterMouseUp();
        return true;
      default:
        break;
    }
  }
  return TForm::eventFilter(watched, event);
}

}  // namespace quarnel
