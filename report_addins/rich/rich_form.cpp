#include "report_addins/rich/rich_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "components/rich_edit.h"
#include "components/rich_edit_attributes.h"
#include "designer/combo_box.h"
#include "designer/speed_button.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/string_table.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"
#include "report_addins/editor_glyphs.h"
#include "report_addins/symbol_marks.h"

namespace quarnel {

namespace {

constexpr double R = 4.0 / 3.0;
constexpr int kBar = 34;
constexpr int kRuler = 26;

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

// A ruler marker: its character in the symbol face, or our drawing of the character where the
// installed face has no glyph for it.
class RulerMarkerLabel final : public QLabel {
 public:
  RulerMarkerLabel(QChar ch, QWidget* parent) : QLabel(QString(ch), parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    const char16_t code = text().isEmpty() ? 0 : text()[0].unicode();
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bool drawn = false;
    {
      TImageCanvas canvas(&image);
      drawn = jqDrawMissingSymbol(canvas, TRect(0, 0, width(), height()), font().pixelSize(), code,
                                  clBlack);
    }
    if (!drawn) return QLabel::paintEvent(event);
    QPainter(this).drawImage(0, 0, image);
  }
};

}  // namespace

TjqRichFormBase::TjqRichFormBase(const QString& name, const QString& caption, Markers markers,
                                 bool focusAfterFontName)
    : focusAfterFontName_(focusAfterFontName) {
  SetName(name);
  SetCaption(caption);
  SetPosition(poScreenCenter);
  SetClientSize(579, 410);
  setProperty("HelpContext", 300);

  SpeedBar = new QWidget(this);
  SpeedBar->setGeometry(0, 0, 579, kBar);
  int x = 4;
  auto button = [&](const char* objectName, int help, const QString& text) {
    auto* b = new TjqSpeedButton(nullptr, SpeedBar);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setGeometry(x, 5, 24, 24);
    b->SetFlat(true);
    // The letter stands only where no glyph is drawn.
    if (!jqSetEditorGlyph(b, b->objectName())) b->SetCaption(text);
    b->setProperty("HelpContext", help);
    x += 25;
    return b;
  };
  OpenButton = button("OpenButton", 301, QStringLiteral("O"));
  SaveButton = button("SaveButton", 302, QStringLiteral("S"));
  UndoButton = button("UndoButton", 303, QStringLiteral("U"));
  SpeedButton1 = button("SpeedButton1", 304, QStringLiteral("F"));
  SpeedButton2 = button("SpeedButton2", 305, QStringLiteral("E"));
  x += 4;
  FontName = new TjqFontComboBox(nullptr, SpeedBar);
  FontName->setObjectName(QStringLiteral("FontName"));
  FontName->setGeometry(x, 6, 130, 22);
  FontName->setMaxVisibleItems(12);
  FontName->SetMRURegKey(QStringLiteral("\\Software\\Quorvellan\\MRUFont"));
  FontName->setProperty("HelpContext", 306);
  x += 132;
  FontSize = new TjqComboBox(nullptr, SpeedBar);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setGeometry(x, 6, 42, 22);
  FontSize->setEditable(true);
  for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FontSize->addItem(QString::number(size));
  FontSize->setProperty("HelpContext", 307);
  x += 46;
  BoldButton = button("BoldButton", 308, QStringLiteral("B"));
  ItalicButton = button("ItalicButton", 309, QStringLiteral("I"));
  UnderlineButton = button("UnderlineButton", 310, QStringLiteral("U"));
  int group = 2;
  for (TjqSpeedButton* b : {BoldButton, ItalicButton, UnderlineButton}) {
    b->SetGroupIndex(group++);
    b->SetAllowAllUp(true);
  }
  x += 4;
  LeftAlign = button("LeftAlign", 312, QStringLiteral("L"));
  CenterAlign = button("CenterAlign", 313, QStringLiteral("C"));
  RightAlign = button("RightAlign", 314, QStringLiteral("R"));
  for (TjqSpeedButton* b : {LeftAlign, CenterAlign, RightAlign}) b->SetGroupIndex(1);
  BulletsButton = button("BulletsButton", 311, QStringLiteral("•"));
  BulletsButton->SetGroupIndex(6);
  BulletsButton->SetAllowAllUp(true);
  x += 4;
  HelpBtn = button("HelpBtn", 315, QStringLiteral("?"));
  CancBtn = button("CancBtn", 50, QStringLiteral("X"));
  OkBtn = button("OkBtn", 40, QStringLiteral("✓"));

  Ruler = new QWidget(this);
  Ruler->setObjectName(QStringLiteral("Ruler"));
  Ruler->setGeometry(0, kBar, 579, kRuler);
  RulerLine = new QWidget(Ruler);
  RulerLine->setGeometry(6, 12, 579 - 12, 2);
  RulerLine->setStyleSheet(QStringLiteral("background: black"));
  auto marker = [&](const char* objectName, QChar ch, int width) {
    auto* m = new RulerMarkerLabel(ch, Ruler);
    m->setObjectName(QString::fromLatin1(objectName));
    QFont f(QString::fromUtf16(kjqSymbolFace));
    f.setPixelSize(12);
    m->setFont(f);
    m->setGeometry(0, 2, width, 20);
    m->installEventFilter(this);
    return m;
  };
  FirstInd = marker("FirstInd", markers.first, 10);
  LeftInd = marker("LeftInd", markers.left, 10);
  RightInd = marker("RightInd", markers.right, markers.rightWidth);
  FirstInd->move(FirstInd->x(), 0);
  LeftInd->move(LeftInd->x(), 12);
  RightInd->move(RightInd->x(), 12);

  RichEdit1 = new TKzRichEdit(this);
  RichEdit1->SetParentWidget(this);
  RichEdit1->HandleNeeded();
  QFont editorFont(QStringLiteral("Arial"));
  editorFont.setPixelSize(13);
  RichEdit1->Widget()->setFont(editorFont);
  RichEdit1->Widget()->setGeometry(0, kBar + kRuler, 579, 410 - kBar - kRuler);
  RichEdit1->Widget()->setProperty("HelpContext", 316);
  RichEdit1->SetHideSelection(false);
  RichEdit1->OnSelectionChange = [this](TObject*) { UpdateTools(); };

  OpenButton->OnClick = [this](TObject*) { OpenFile(); };
  SaveButton->OnClick = [this](TObject*) { SaveFile(); };
  UndoButton->OnClick = [this](TObject*) { RichEdit1->Undo(); };
  SpeedButton1->OnClick = [this](TObject*) {
    // The dialog starts from the selection; its font (colour included) goes to the selected
    // text, or to what is typed next when nothing is selected.
    TFont current;
    RichEdit1->SelectionAttributes().AssignTo(current);
    TFontData font = current.Data();
    if (!UiService().FontDialog(font)) return;
    TFont chosen;
    chosen.SetData(font);
    CurrentText().Assign(chosen);
    UpdateTools();
  };
  SpeedButton2->OnClick = [this](TObject*) {
    if (!jqCurrentDesigner) return;
    const QString expression = jqCurrentDesigner->PickExpression();
    if (!expression.isEmpty()) RichEdit1->SetSelText(expression);
  };
  for (TjqSpeedButton* b : {BoldButton, ItalicButton, UnderlineButton})
    b->OnClick = [this](TObject*) { ApplyStyle(); };
  for (TjqSpeedButton* b : {LeftAlign, CenterAlign, RightAlign})
    b->OnClick = [this, b](TObject*) {
      if (Updating) return;
      const int help = b->property("HelpContext").toInt();
      RichEdit1->ParagraphAttributes().SetAlignment(help == 312 ? 0 : help == 314 ? 1 : 2);
    };
  BulletsButton->OnClick = [this](TObject*) {
    if (Updating) return;
    RichEdit1->ParagraphAttributes().SetNumbering(BulletsButton->Down() ? 1 : 0);
  };
  FontName->OnChange = [this](TObject*) {
    if (Updating) return;
    RichEdit1->SelectionAttributes().SetName(FontName->currentText());
    if (focusAfterFontName_) RichEdit1->Widget()->setFocus();
  };
  FontSize->OnChange = [this](TObject*) {
    if (Updating) return;
    int size = 0;
    if (TryStrToInt(FontSize->currentText(), size)) RichEdit1->SelectionAttributes().SetSize(size);
    RichEdit1->Widget()->setFocus();
  };
  HelpBtn->OnClick = [this](TObject*) {
    setCursor(Qt::WhatsThisCursor);
    grabMouse();
    helpMode_ = true;
  };
  CancBtn->OnClick = [this](TObject*) { SetModalResult(2); };
  OkBtn->OnClick = [this](TObject*) { SetModalResult(1); };
  installEventFilter(this);
  UpdateTools();
}

TjqRichFormBase::~TjqRichFormBase() = default;

QString TjqRichFormBase::RtfFilter() const {
  return jqLoadStr(55218) + QStringLiteral(" (*.rtf)|*.rtf");
}

QString TjqRichFormBase::SaveFilter() const {
  return jqLoadStr(55218) + QStringLiteral(" (*.rtf)|*.rtf|") + jqLoadStr(55212) +
         QStringLiteral(" (*.txt)|*.txt");
}

void TjqRichFormBase::OpenFile() {
  TFileDialogRequest request;
  request.Filter = RtfFilter();
  request.InitialDir = ProgramFolder();
  if (!UiService().OpenFileDialog(request)) return;
  try {
    RichEdit1->Lines().LoadFromFile(request.FileName);
  } catch (const std::exception& e) {
    Application().ShowException(e);
  }
  UpdateTools();
}

void TjqRichFormBase::SaveFile() {
  TFileDialogRequest request;
  request.Filter = SaveFilter();
  request.InitialDir = ProgramFolder();
  if (!UiService().SaveFileDialog(request)) return;
  try {
    RichEdit1->Lines().SaveToFile(request.FileName);
  } catch (const std::exception& e) {
    Application().ShowException(e);
  }
}

void TjqRichFormBase::ApplyStyle() {
  if (Updating) return;
  TFontStyles style = 0;
  if (BoldButton->Down()) style |= fsBold;
  if (ItalicButton->Down()) style |= fsItalic;
  if (UnderlineButton->Down()) style |= fsUnderline;
  CurrentText().SetStyle(style);
}

TKzTextAttributes& TjqRichFormBase::CurrentText() {
  return RichEdit1->SelLength() > 0 ? RichEdit1->SelectionAttributes()
                                    : RichEdit1->DefaultAttributes();
}

void TjqRichFormBase::UpdateTools() {
  if (Updating) return;
  Updating = true;
  TKzParaAttributes& para = RichEdit1->ParagraphAttributes();
  const int first = para.GetFirstIndent(), left = para.GetLeftIndent(),
            right = para.GetRightIndent();
  FirstInd->move(int(first * R) + 2, FirstInd->y());
  LeftInd->move(int((left + first) * R) + 2, LeftInd->y());
  RightInd->move(Ruler->width() - int((right + 6) * R) - 6, RightInd->y());
  TKzTextAttributes& sel = RichEdit1->SelectionAttributes();
  const TFontStyles style = sel.GetStyle();
  BoldButton->SetDown(style & fsBold);
  ItalicButton->SetDown(style & fsItalic);
  UnderlineButton->SetDown(style & fsUnderline);
  BulletsButton->SetDown(para.GetNumbering() != 0);
  FontSize->setCurrentText(QString::number(sel.GetSize()));
  FontName->setCurrentText(sel.GetName());
  switch (para.GetAlignment()) {
    case 0:
      LeftAlign->SetDown(true);
      break;
    case 1:
      RightAlign->SetDown(true);
      break;
    case 2:
      CenterAlign->SetDown(true);
      break;
  }
  Updating = false;
}

void TjqRichFormBase::DropMarker(QLabel* marker, int left) {
  marker->move(left, marker->y());
  TKzParaAttributes& para = RichEdit1->ParagraphAttributes();
  const int offset = marker->width() / 2;
  if (marker == FirstInd) {
    para.SetFirstIndent(int((left + offset - 6) / R));
    marker = LeftInd;
    left = LeftInd->x();
  }
  if (marker == LeftInd)
    para.SetLeftIndent(int((left + offset - 6) / R) - para.GetFirstIndent());
  else if (marker == RightInd)
    para.SetRightIndent(int((Ruler->width() - left + offset - 2) / R) - 12);
  UpdateTools();
}

void TjqRichFormBase::FormShow() {
  SetCaption(jqLoadStr(53560));
  const std::pair<TjqSpeedButton*, int> hints[] = {
      {OpenButton, 53561},      {SaveButton, 53562},    {UndoButton, 53563},   {BoldButton, 53564},
      {ItalicButton, 53565},    {LeftAlign, 53566},     {CenterAlign, 53567},  {RightAlign, 53568},
      {UnderlineButton, 53569}, {BulletsButton, 53570}, {SpeedButton1, 53571}, {HelpBtn, 53032},
      {CancBtn, 53572},         {OkBtn, 53573},         {SpeedButton2, 53575}};
  for (const auto& [b, id] : hints) b->SetHint(jqLoadStr(id));
  FontName->setToolTip(jqLoadStr(53576));
  FontSize->setToolTip(jqLoadStr(53577));
  UpdateTools();
}

void TjqRichFormBase::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  SpeedBar->setGeometry(0, 0, width(), kBar);
  Ruler->setGeometry(0, kBar, width(), kRuler);
  RulerLine->setGeometry(6, 12, Ruler->width() - 2 * 6, 2);
  RichEdit1->Widget()->setGeometry(0, kBar + kRuler, width(), height() - kBar - kRuler);
  UpdateTools();
}

bool TjqRichFormBase::eventFilter(QObject* watched, QEvent* event) {
  if (helpMode_ && event->type() == QEvent::MouseButtonPress) {
    helpMode_ = false;
    releaseMouse();
    unsetCursor();
    auto* me = static_cast<QMouseEvent*>(event);
    QWidget* hit = childAt(mapFromGlobal(me->globalPosition().toPoint()));
    while (hit && !hit->property("HelpContext").isValid()) hit = hit->parentWidget();
    if (hit && hit != this) Application().HelpContext(hit->property("HelpContext").toInt());
    return true;
  }
  auto* marker = qobject_cast<QLabel*>(watched);
  if (marker && (marker == FirstInd || marker == LeftInd || marker == RightInd)) {
    auto* me = dynamic_cast<QMouseEvent*>(event);
    if (!me) return TForm::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        dragging_ = marker;
        dragOffset_ = marker->width() / 2;
        return true;
      case QEvent::MouseMove:
        if (dragging_ == marker)
          marker->move(marker->mapToParent(me->position().toPoint()).x() - dragOffset_,
                       marker->y());
        return true;
      case QEvent::MouseButtonRelease:
        if (dragging_ == marker) {
          dragging_ = nullptr;
          DropMarker(marker, marker->x());
        }
        return true;
      default:
        break;
    }
  }
  return TForm::eventFilter(watched, event);
}

TjqRichForm::TjqRichForm()
    : TjqRichFormBase(QStringLiteral("jqRichForm"), QStringLiteral("Rich Edit "),
                      {QChar(0x89), QChar(0x88), QChar(0x9F), 10}, true) {}

TjqKzRichForm::TjqKzRichForm()
    : TjqRichFormBase(QStringLiteral("jqKzRichForm"), QStringLiteral("KZ Rich Edit "),
                      {QChar(0xEA), QChar(0xE9), QChar(0xF1), 9}, false) {}

}  // namespace quarnel
