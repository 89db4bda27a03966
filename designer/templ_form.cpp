#include "designer/templ_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "designer/dialog_buttons.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"

namespace quarnel {

QString jqTemplateFolder;

namespace {

// The list's one icon: a 28 x 32 sheet with a folded corner and a few lines of text.
QIcon TemplateIcon() {
  QPixmap pixmap(28, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  QPolygon sheet;
  sheet << QPoint(3, 1) << QPoint(18, 1) << QPoint(25, 8) << QPoint(25, 30) << QPoint(3, 30);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawPolygon(sheet);
  p.drawPolyline(QPolygon{QPoint(18, 1), QPoint(18, 8), QPoint(25, 8)});
  p.setPen(QColor(0, 0, 128));
  for (int y = 12; y <= 26; y += 3) p.drawLine(6, y, y % 2 ? 21 : 17, y);
  return QIcon(pixmap);
}

// The list's first entry starts a blank report: no template needs to ship for that.
constexpr int kBlankRole = Qt::UserRole + 1;

bool IsBlank(const QListWidgetItem* item) { return item->data(kBlankRole).toBool(); }

}  // namespace

QString jqTemplateDirectory() {
  QString folder =
      jqTemplateFolder.isEmpty() ? QCoreApplication::applicationDirPath() : jqTemplateFolder;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

void jqShowPicture(const TPicture& picture, QLabel* label) {
  if (picture.Empty()) {
    label->clear();
    return;
  }
  TBitmap bitmap;
  bitmap.Assign(*picture.Graphic());
  QPixmap pixmap = QPixmap::fromImage(bitmap.Image());
  if (pixmap.width() > label->width() || pixmap.height() > label->height()) {
    pixmap = pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  label->setPixmap(pixmap);
}

// ---- the new-report dialog

TjqTemplForm::TjqTemplForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqTemplForm", 0, 460, 265);
  LB1 = new QListWidget(this);
  LB1->setObjectName(QStringLiteral("LB1"));
  LB1->setGeometry(8, 8, 237, 217);
  LB1->setViewMode(QListView::IconMode);
  LB1->setIconSize(QSize(28, 32));
  LB1->setResizeMode(QListView::Adjust);
  LB1->setMovement(QListView::Static);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(252, 4, 201, 221);
  Memo1 = new QPlainTextEdit(GroupBox1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 16, 185, 89);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  QPalette face = Memo1->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  Memo1->setPalette(face);
  Image1 = new QLabel(GroupBox1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(50, 112, 100, 100);
  Image1->setAlignment(Qt::AlignCenter);
  Button1 = jqOkButton(this, "Button1", 297, 234);
  Button2 = jqCancelButton(this, "Button2", 378, 234);
  connect(LB1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
  connect(LB1, &QListWidget::itemDoubleClicked, this, [this] { LB1DblClick(); });
  // Filled once per showing: a later activation (after a message box) keeps the choice.
  OnShow = [this](TObject*) { FormActivate(); };
  OnDeactivate = [this](TObject*) { FormDeactivate(); };
  FormCreate();
}

TjqTemplForm::~TjqTemplForm() = default;

void TjqTemplForm::FormCreate() {
  SetCaption(jqLoadStr(53318));
  GroupBox1->setTitle(jqLoadStr(53319));
  Button1->setText(jqLoadStr(55000));
  Button2->setText(jqLoadStr(55001));
}

void TjqTemplForm::FormActivate() {
  folder_ = jqTemplateDirectory();
  const QSignalBlocker quiet(LB1);
  LB1->clear();
  const QIcon icon = TemplateIcon();
  auto* blank = new QListWidgetItem(icon, jqLoadStr(53324));
  blank->setData(kBlankRole, true);
  LB1->addItem(blank);
  const QFileInfoList files = QDir(folder_).entryInfoList(
      {QStringLiteral("*.jqt")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& file : files) {
    // Only the exact extension: the name goes back together as caption + ".jqt".
    if (file.suffix() != QLatin1String("jqt")) continue;
    LB1->addItem(new QListWidgetItem(icon, file.completeBaseName()));
  }
  Memo1->clear();
  Picture.SetGraphic(nullptr);
  Image1->clear();
  BlankChosen = false;
  ResultFileName.clear();
  LB1->setCurrentItem(blank);
  ListBox1Click();
}

void TjqTemplForm::ListBox1Click() {
  const QList<QListWidgetItem*> selected = LB1->selectedItems();
  Button1->setEnabled(!selected.isEmpty());
  Memo1->clear();
  Picture.SetGraphic(nullptr);
  Image1->clear();
  if (!selected.isEmpty() && IsBlank(selected[0])) {
    Memo1->setPlainText(jqLoadStr(53325));
    return;
  }
  if (selected.isEmpty() || !jqCurReport) return;
  TStringList description;
  GuardEvent([&] {
    jqCurReport->LoadTemplate(folder_ + selected[0]->text() + QStringLiteral(".jqt"), description,
                              false, &Picture);
    QStringList lines;
    for (int i = 0; i < description.Count(); ++i) lines << description.Get(i);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    jqShowPicture(Picture, Image1);
  });
}

void TjqTemplForm::LB1DblClick() {
  if (Button1->isEnabled()) SetModalResult(mrOk);
}

void TjqTemplForm::FormDeactivate() {
  const QList<QListWidgetItem*> selected = LB1->selectedItems();
  if (ModalResult() == mrOk && !selected.isEmpty()) {
    BlankChosen = IsBlank(selected[0]);
    if (!BlankChosen) ResultFileName = folder_ + selected[0]->text() + QStringLiteral(".jqt");
  }
}

// ---- the new-template dialog

TjqTemplNewForm::TjqTemplNewForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqTemplNewForm", 0, 219, 292);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 4, 203, 13);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 20, 203, 89);
  Label1->setBuddy(Memo1);
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(8, 114, 203, 141);
  Panel1 = new QFrame(GroupBox2);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 16, 104, 104);
  static_cast<QFrame*>(Panel1)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(2, 2, 100, 100);
  Image1->setAlignment(Qt::AlignCenter);
  Button1 = new QPushButton(GroupBox2);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(120, 95, 75, 25);
  Button2 = jqOkButton(this, "Button2", 56, 262);
  Button3 = jqCancelButton(this, "Button3", 136, 262);
  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
  connect(Button1, &QPushButton::clicked, this, [this] { GuardEvent([this] { Button1Click(); }); });
  OnShow = [this](TObject*) { FormActivate(); };
  FormCreate();
}

TjqTemplNewForm::~TjqTemplNewForm() = default;

void TjqTemplNewForm::FormCreate() {
  SetCaption(jqLoadStr(53320));
  Label1->setText(jqLoadStr(53321));
  GroupBox2->setTitle(jqLoadStr(53322));
  Button1->setText(jqLoadStr(53323));
  Button2->setText(jqLoadStr(55000));
  Button3->setText(jqLoadStr(55001));
}

void TjqTemplNewForm::FormActivate() {
  Memo1->clear();
  Picture.SetGraphic(nullptr);
  Image1->clear();
  // Run at showing: the focus lands once the window is up.
  QTimer::singleShot(0, Memo1, [this] { Memo1->setFocus(); });
}

void TjqTemplNewForm::Button1Click() {
  OpenDialog1->Filter = jqLoadStr(55217) + QStringLiteral(" (*.bmp)|*.bmp");
  if (!OpenDialog1->Execute()) return;
  Picture.LoadFromFile(OpenDialog1->FileName);
  jqShowPicture(Picture, Image1);
}

}  // namespace quarnel
