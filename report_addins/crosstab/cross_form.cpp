#include "report_addins/crosstab/cross_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "designer/speed_button.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/strings.h"
#include "report_addins/crosstab/cross.h"
#include "report_addins/crosstab/cross_view.h"

namespace quarnel {

namespace {

TjqCrossForm* gCrossForm = nullptr;

const QString kFunctionWords[] = {QString(),
                                  QString(),
                                  QStringLiteral("min"),
                                  QStringLiteral("max"),
                                  QStringLiteral("avg"),
                                  QStringLiteral("count")};

// The function combo's index for a cell item.
int FunctionIndex(const QString& item) {
  const qsizetype plus = item.indexOf(u'+');
  if (plus < 0) return 0;
  const QString word = item.mid(plus + 1);
  if (word.isEmpty() || word == u"sum") return 1;
  for (int i = 2; i < 6; ++i)
    if (word == kFunctionWords[i]) return i;
  return 1;
}

// Draws one list item: the text from the left, or the name left and the text after "+" right
// ("sum" for an empty function in the cell list, "total" for a subtotal mark elsewhere).
void DrawListItem(TCanvas& canvas, const TRect& rect, const QString& text, bool cellList) {
  canvas.FillRect(rect);
  const qsizetype plus = text.indexOf(u'+');
  const int y = rect.Top + (rect.Height() - canvas.TextHeight(QStringLiteral("Wg"))) / 2;
  if (plus < 0) {
    canvas.TextOut(rect.Left + 1, y, text);
    return;
  }
  canvas.TextOut(rect.Left + 1, y, text.left(plus));
  QString right = text.mid(plus + 1);
  if (right.isEmpty()) right = cellList ? QStringLiteral("sum") : QStringLiteral("total");
  canvas.TextOut(rect.Right - 2 - canvas.TextWidth(right), y, right);
}

class TItemPainter final : public QStyledItemDelegate {
 public:
  TItemPainter(bool cellList, QObject* parent) : QStyledItemDelegate(parent), cellList_(cellList) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    if (r.isEmpty()) return;
    QImage image(r.size(), QImage::Format_RGB32);
    {
      TImageCanvas canvas(&image);
      const bool selected = (option.state & QStyle::State_Selected) != 0;
      canvas.Brush().SetColor(selected ? clHighlight : clWindow);
      canvas.Font().SetColor(selected ? clHighlightText : clWindowText);
      canvas.SetBkMode(TRANSPARENT);
      DrawListItem(canvas, TRect(0, 0, r.width(), r.height()), index.data().toString(), cellList_);
      canvas.EndPaint();
    }
    painter->drawImage(r.topLeft(), image);
  }

 private:
  bool cellList_;
};

QListWidget* MakeList(QWidget* parent, const char* name, bool cellList) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setItemDelegate(new TItemPainter(cellList, list));
  list->setUniformItemSizes(true);
  return list;
}

QStringList Items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void SetItems(QListWidget* list, const QStringList& items) {
  list->clear();
  list->addItems(items);
}

int IndexOfText(const QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return i;
  return -1;
}

QListWidgetItem* Selected(const QListWidget* list) {
  const QList<QListWidgetItem*> items = list->selectedItems();
  return items.isEmpty() ? nullptr : items.front();
}

// Two arrows, one pointing right and one down: the swap button's glyph.
std::unique_ptr<TBitmap> SwapGlyph() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(RGB(128, 128, 0));
  c.FillRect(TRect(0, 0, 16, 16));
  c.Pen().SetColor(clBlack);
  c.MoveTo(2, 4);
  c.LineTo(12, 4);
  for (int k = 0; k < 4; ++k) {
    c.MoveTo(12 - k, 4 - k);
    c.LineTo(12 - k, 5 + k);
  }
  c.MoveTo(4, 6);
  c.LineTo(4, 14);
  for (int k = 0; k < 4; ++k) {
    c.MoveTo(4 - k, 14 - k);
    c.LineTo(5 + k, 14 - k);
  }
  return bmp;
}

}  // namespace

std::unique_ptr<TBitmap> jqCrossPicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(RGB(192, 192, 192));
  c.FillRect(TRect(0, 0, 16, 5));
  c.FillRect(TRect(0, 0, 5, 16));
  c.Pen().SetColor(clBlack);
  for (int p : {0, 5, 10, 15}) {
    c.MoveTo(p, 0);
    c.LineTo(p, 16);
    c.MoveTo(0, p);
    c.LineTo(16, p);
  }
  return bmp;
}

// --- TDrawPanel -------------------------------------------------------------------------------

TDrawPanel::TDrawPanel(QListWidget* columns, QListWidget* rows, QListWidget* cells, QWidget* parent)
    : QWidget(parent), columns_(columns), rows_(rows), cells_(cells) {
  setObjectName(QStringLiteral("DrawPanel"));
}

void TDrawPanel::Paint(TCanvas& canvas, int width, int height) {
  canvas.Brush().SetColor(clWhite);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(TRect(0, 0, width, height));
  RightEdge = BottomEdge = 0;
  const QStringList rows = Items(rows_), columns = Items(columns_), cells = Items(cells_);
  if (rows.isEmpty() || columns.isEmpty() || cells.isEmpty()) return;
  const int R = int(rows.size()), C = int(columns.size()), K = int(cells.size());
  const int W = CellWidth, H = CellHeight;

  auto box = [&canvas](const TRect& r, TColor fill, const QString& text) {
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(fill);
    canvas.Rectangle(r);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextRect(r, r.Left + 3, r.Top + 3, text);
  };
  const TColor light = RGB(245, 245, 245), silver = RGB(192, 192, 192);
  const QString totalOf = jqLoadStr(55602), grand = jqLoadStr(55600);

  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetStyle(psDashDot);
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(10, 10, 10 + R * W, 10 + C * H);

  // Row headers, from the innermost field outwards; each outer box spans the rows drawn so far.
  const int rowsTop = C * H + 10;
  int rowsHeight = K * H;
  for (int i = R - 1; i >= 0; --i) {
    const int x = i * W + 10;
    box(TRect(x, rowsTop, x + W, rowsTop + rowsHeight), clWhite, jqCrossItemName(rows[i]));
    if (rows[i].contains(u'+')) {
      box(TRect(x, rowsTop + rowsHeight, 10 + R * W, rowsTop + rowsHeight + K * H), light,
          totalOf + jqCrossItemName(rows[i]));
      rowsHeight += K * H;
    }
  }
  box(TRect(10, rowsTop + rowsHeight, 10 + R * W, rowsTop + rowsHeight + K * H), silver, grand);
  BottomEdge = rowsTop + rowsHeight + K * H;

  // Column headers, the same turned by 90 degrees.
  const int columnsLeft = R * W + 10;
  int columnsWidth = W;
  for (int i = C - 1; i >= 0; --i) {
    const int y = i * H + 10;
    box(TRect(columnsLeft, y, columnsLeft + columnsWidth, y + H), clWhite,
        jqCrossItemName(columns[i]));
    if (columns[i].contains(u'+')) {
      box(TRect(columnsLeft + columnsWidth, y, columnsLeft + columnsWidth + W, 10 + C * H), light,
          totalOf + jqCrossItemName(columns[i]));
      columnsWidth += W;
    }
  }
  box(TRect(columnsLeft + columnsWidth, 10, columnsLeft + columnsWidth + W, 10 + C * H), silver,
      grand);
  RightEdge = columnsLeft + columnsWidth + W;

  for (int k = 0; k < K; ++k)
    box(TRect(columnsLeft, rowsTop + k * H, columnsLeft + W, rowsTop + (k + 1) * H), clWhite,
        jqCrossItemName(cells[k]));

  canvas.Pen().SetStyle(psDashDot);
  canvas.MoveTo(columnsLeft + W, rowsTop);
  canvas.LineTo(RightEdge, rowsTop);
  canvas.LineTo(RightEdge, BottomEdge);
  canvas.MoveTo(columnsLeft, rowsTop + K * H);
  canvas.LineTo(columnsLeft, BottomEdge);
  canvas.LineTo(RightEdge, BottomEdge);
  canvas.Pen().SetStyle(psSolid);
}

void TDrawPanel::Refresh() {
  if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_RGB32);
  if (!buffer_.isNull()) {
    TImageCanvas canvas(&buffer_);
    Paint(canvas, width(), height());
    canvas.EndPaint();
  }
  update();
}

void TDrawPanel::paintEvent(QPaintEvent*) {
  if (buffer_.size() != size()) Refresh();
  QPainter painter(this);
  painter.drawImage(0, 0, buffer_);
}

void TDrawPanel::resizeEvent(QResizeEvent*) { Refresh(); }

// --- TjqCrossForm -----------------------------------------------------------------------------

TjqCrossForm::TjqCrossForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqCrossForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(479, 453);

  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(8, 4, 153, 201);
  DatasetsLB = new QComboBox(GroupBox2);
  DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
  DatasetsLB->setGeometry(8, 18, 137, 21);
  FieldsLB = MakeList(GroupBox2, "FieldsLB", false);
  FieldsLB->setGeometry(8, 44, 137, 149);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(168, 4, 303, 201);
  Shape1 = new QFrame(GroupBox1);
  Shape1->setFrameShape(QFrame::VLine);
  Shape1->setGeometry(98, 16, 3, 177);
  Shape2 = new QFrame(GroupBox1);
  Shape2->setFrameShape(QFrame::HLine);
  Shape2->setGeometry(8, 80, 287, 3);
  SpeedButton1 = new TjqSpeedButton(this, GroupBox1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(38, 36, 23, 23);
  SpeedButton1->SetFlat(true);
  {
    const auto glyph = SwapGlyph();
    SpeedButton1->SetGlyph(glyph.get());
  }
  SpeedButton1->OnClick = [this](TObject*) { Swap(); };
  ListBox3 = MakeList(GroupBox1, "ListBox3", false);
  ListBox3->setGeometry(104, 16, 191, 61);
  ListBox2 = MakeList(GroupBox1, "ListBox2", false);
  ListBox2->setGeometry(8, 86, 87, 107);
  ListBox4 = MakeList(GroupBox1, "ListBox4", true);
  ListBox4->setGeometry(104, 86, 191, 107);

  CheckBox1 = new QCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(176, 214, 97, 17);
  CheckBox1->setEnabled(false);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 214, 57, 13);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setGeometry(64, 210, 97, 21);
  ComboBox2->addItems({QStringLiteral("None"), QStringLiteral("Sum"), QStringLiteral("Min"),
                       QStringLiteral("Max"), QStringLiteral("Average"), QStringLiteral("Count")});
  ComboBox2->setEnabled(false);
  Label1->setBuddy(ComboBox2);

  Button1 = new QPushButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(316, 210, 75, 25);
  Button1->setDefault(true);
  BindModalResult(Button1, mrOk);
  Button2 = new QPushButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(396, 210, 75, 25);
  BindModalResult(Button2, mrCancel);
  SetCancelButton(Button2);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 16, 16);
  Image1->setPixmap(QPixmap::fromImage(jqCrossPicture()->Image()));
  Image1->hide();

  setWindowTitle(jqLoadStr(53754));
  GroupBox1->setTitle(jqLoadStr(53750));
  GroupBox2->setTitle(jqLoadStr(53751));
  CheckBox1->setText(jqLoadStr(53752));
  Label1->setText(jqLoadStr(53753));
  Button1->setText(jqLoadStr(55000));
  Button2->setText(jqLoadStr(55001));

  DrawPanel = new TDrawPanel(ListBox3, ListBox2, ListBox4, this);
  DrawPanel->setGeometry(0, 244, 479, ClientHeight() - 244);

  connect(DatasetsLB, qOverload<int>(&QComboBox::activated), this, [this](int) { LoadFields(); });
  for (QListWidget* list : {ListBox2, ListBox3, ListBox4}) {
    connect(list, &QListWidget::itemClicked, this, [this, list] { ListClick(list); });
    connect(list, &QListWidget::currentRowChanged, this, [this, list] {
      if (list->hasFocus()) ListClick(list);
    });
  }
  for (QListWidget* list : {ListBox2, ListBox3})
    connect(list, &QListWidget::itemDoubleClicked, this, [this] {
      if (CheckBox1->isEnabled()) CheckBox1->toggle();
    });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { SubtotalClick(); });
  connect(ComboBox2, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { FunctionChange(index); });
  for (QListWidget* list : {FieldsLB, ListBox2, ListBox3, ListBox4}) {
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
  }
}

TjqCrossForm::~TjqCrossForm() = default;

int TjqCrossForm::ShowEditor(TjqCrossView* view) {
  View = view;
  FormShow();
  const int result = ShowModal();
  if (result == mrOk) WriteConfiguration();
  View = nullptr;
  return result;
}

void TjqCrossForm::FormShow() {
  Updating = true;
  CheckBox1->setChecked(false);
  CheckBox1->setEnabled(false);
  // No cell is selected yet: no function to show.
  ComboBox2->setCurrentIndex(-1);
  ComboBox2->setEnabled(false);
  Updating = false;
  LastList = nullptr;
  DatasetsLB->clear();
  TStringList dataSets;
  if (View && View->Report && View->Report->Dictionary)
    View->Report->Dictionary->GetDatasetList(dataSets);
  for (int i = 0; i < dataSets.Count(); ++i) DatasetsLB->addItem(dataSets.Get(i));
  DatasetsLB->setCurrentIndex(-1);
  FieldsLB->clear();
  for (QListWidget* list : {ListBox2, ListBox3, ListBox4}) list->clear();

  const TStrings* memo = View ? &View->Memo : nullptr;
  if (!memo || memo->Count() < 4) {
    if (DatasetsLB->count() > 0) {
      DatasetsLB->setCurrentIndex(0);
      LoadFields();
    }
  } else {
    // A data set that is gone leaves everything empty, so nothing of the cross-tab edited
    // before shows here or is written into this one.
    const int found =
        DatasetsLB->findText(memo->Get(0), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found >= 0) {
      DatasetsLB->setCurrentIndex(found);
      LoadFields();
      SetItems(ListBox2, jqCrossSplitItems(memo->Get(1)));
      SetItems(ListBox3, jqCrossSplitItems(memo->Get(2)));
      for (QListWidget* list : {ListBox2, ListBox3})
        for (const QString& item : Items(list)) {
          const int at = IndexOfText(FieldsLB, jqCrossItemName(item));
          if (at >= 0) delete FieldsLB->takeItem(at);
        }
      SetItems(ListBox4, jqCrossSplitItems(memo->Get(3)));
    }
  }
  DrawPanel->Refresh();
}

void TjqCrossForm::WriteConfiguration() {
  if (!View) return;
  if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
  auto joined = [](const QListWidget* list) {
    QString line;
    for (const QString& item : Items(list)) line += item + u';';
    return line;
  };
  View->Memo.Clear();
  View->Memo.Add(DatasetsLB->currentIndex() >= 0 ? DatasetsLB->currentText() : QString());
  View->Memo.Add(joined(ListBox2));
  View->Memo.Add(joined(ListBox3));
  View->Memo.Add(joined(ListBox4));
}

void TjqCrossForm::LoadFields() {
  FieldsLB->clear();
  if (DatasetsLB->currentIndex() < 0 || !View || !View->Report || !View->Report->Dictionary) return;
  TStringList fields;
  View->Report->Dictionary->GetFieldList(DatasetsLB->currentText(), fields);
  for (int i = 0; i < fields.Count(); ++i) FieldsLB->addItem(fields.Get(i));
}

void TjqCrossForm::ListClick(QListWidget* list) {
  if (list == ListBox2 || list == ListBox3) {
    LastList = list;
    Updating = true;
    const QListWidgetItem* item = Selected(list);
    CheckBox1->setChecked(item && item->text().contains(u'+'));
    Updating = false;
  } else if (list == ListBox4) {
    ComboBox2->setEnabled(true);
    Updating = true;
    if (const QListWidgetItem* item = Selected(list))
      ComboBox2->setCurrentIndex(FunctionIndex(item->text()));
    Updating = false;
  }
  for (QListWidget* other : {ListBox2, ListBox3, ListBox4})
    if (other != list) other->clearSelection();
  CheckBox1->setEnabled(list != ListBox4);
  ComboBox2->setEnabled(list == ListBox4);
  if (list != ListBox4) {
    Updating = true;
    ComboBox2->setCurrentIndex(-1);
    Updating = false;
  }
}

void TjqCrossForm::SubtotalClick() {
  if (Updating || !LastList) return;
  QListWidgetItem* item = Selected(LastList);
  if (!item) return;
  QString text = item->text();
  if (text.contains(u'+'))
    text.chop(1);
  else
    text += u'+';
  item->setText(text);
  item->setSelected(true);
  DrawPanel->Refresh();
}

void TjqCrossForm::FunctionChange(int index) {
  if (Updating || index < 0) return;
  QListWidgetItem* item = Selected(ListBox4);
  if (!item) return;
  const QString name = jqCrossItemName(item->text());
  item->setText(index == 0 ? name : name + u'+' + kFunctionWords[index]);
  item->setSelected(true);
  DrawPanel->Refresh();
}

void TjqCrossForm::Swap() {
  const QStringList rows = Items(ListBox2), columns = Items(ListBox3);
  SetItems(ListBox2, columns);
  SetItems(ListBox3, rows);
  DrawPanel->Refresh();
}

bool TjqCrossForm::IsList(const QObject* viewport) const {
  for (const QListWidget* list : {FieldsLB, ListBox2, ListBox3, ListBox4})
    if (list->viewport() == viewport) return true;
  return false;
}

QListWidget* TjqCrossForm::ListAt(const QPoint& globalPos) const {
  for (QListWidget* list : {FieldsLB, ListBox2, ListBox3, ListBox4}) {
    const QWidget* vp = list->viewport();
    if (vp->isVisible() && vp->rect().contains(vp->mapFromGlobal(globalPos))) return list;
  }
  return nullptr;
}

bool TjqCrossForm::eventFilter(QObject* watched, QEvent* event) {
  try {
    if (event->type() == QEvent::FocusIn && (watched == ListBox2 || watched == ListBox3))
      LastList = static_cast<QListWidget*>(watched);
    if (!IsList(watched)) return TForm::eventFilter(watched, event);
    auto* viewport = static_cast<QWidget*>(watched);
    auto* list = static_cast<QListWidget*>(viewport->parentWidget());
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) break;
        dragSource_ = list;
        pressPos_ = me->globalPosition().toPoint();
        dragging_ = false;
        if (list == ListBox2 || list == ListBox3) LastList = list;
        break;
      }
      case QEvent::MouseMove: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (!dragSource_ || !(me->buttons() & Qt::LeftButton)) break;
        if (!dragging_ && (me->globalPosition().toPoint() - pressPos_).manhattanLength() >=
                              QApplication::startDragDistance())
          dragging_ = true;
        // While dragging the source keeps its selection: the view must not follow the mouse.
        if (dragging_) return true;
        break;
      }
      case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !dragSource_) break;
        QListWidget* source = dragSource_;
        const QPoint global = me->globalPosition().toPoint();
        QListWidget* target = ListAt(global);
        const bool drop = dragging_ || (target && target != source);
        dragSource_ = nullptr;
        dragging_ = false;
        if (!drop) break;
        if (target) DragDrop(source, target, target->viewport()->mapFromGlobal(global));
        return true;
      }
      default:
        break;
    }
  } catch (const std::exception& e) {
    // Nothing in a drop throws by design; an unexpected failure is shown, not propagated.
    qWarning("cross-tab editor: %s", e.what());
  }
  return TForm::eventFilter(watched, event);
}

void TjqCrossForm::DragDrop(QListWidget* source, QListWidget* target, const QPoint& pos) {
  if (source->count() == 0) return;
  const bool rowOrColumn = target == ListBox2 || target == ListBox3;
  const bool fromRowOrColumn = source == ListBox2 || source == ListBox3;
  if (source == target) {
    // A field dropped on its own list would only gain a subtotal mark: nothing to do.
    if (source == FieldsLB) return;
    QListWidgetItem* item = Selected(source);
    if (!item) return;
    const int from = source->row(item);
    QListWidgetItem* under = source->itemAt(pos);
    int to = under ? source->row(under) : source->count() - 1;
    source->takeItem(from);
    source->insertItem(to, item);
    source->setCurrentItem(item);
    item->setSelected(true);
    DrawPanel->Refresh();
    return;
  }
  QListWidgetItem* dragged = Selected(source);
  if (!dragged) return;
  const QString name = jqCrossItemName(dragged->text());
  bool cellField = false;
  for (const QString& item : Items(ListBox4))
    if (jqCrossItemName(item) == name) cellField = true;

  const QString newItem = source == FieldsLB ? name + u'+' : name;
  if (!(source == ListBox4 && target == FieldsLB) &&
      !(source == FieldsLB && rowOrColumn && cellField))
    target->addItem(newItem);
  if (source == ListBox4 && rowOrColumn) {
    const int at = IndexOfText(FieldsLB, name);
    if (at >= 0) {
      delete FieldsLB->takeItem(at);
      for (int i = ListBox4->count() - 1; i >= 0; --i)
        if (jqCrossItemName(ListBox4->item(i)->text()) == name) {
          if (ListBox4->item(i) == dragged) dragged = nullptr;
          delete ListBox4->takeItem(i);
        }
    }
  }
  if (target == ListBox4 && fromRowOrColumn) FieldsLB->addItem(name);
  if (dragged && !(source == FieldsLB && (target == ListBox4 || cellField)))
    delete source->takeItem(source->row(dragged));
  DrawPanel->Refresh();
}

TjqCrossForm* jqCrossEditorForm() { return gCrossForm; }

void jqCreateCrossEditorForm() {
  if (!gCrossForm) gCrossForm = new TjqCrossForm();
}

void jqFreeCrossEditorForm() {
  delete gCrossForm;
  gCrossForm = nullptr;
}

}  // namespace quarnel
