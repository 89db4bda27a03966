// The designer window's commands: keys, the text, frame and style toolbars, the selection's
// effect on them, delete and nudge, and the status panel's texts.
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "designer/color_selector.h"
#include "designer/combo_box.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/insp_form.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/views/band_view.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/keys.h"

namespace quarnel {

namespace {

TjqView* LastSelected(TjqPage* page) {
  const std::vector<TjqView*> selected = jqSelectedViews(page);
  return selected.empty() ? nullptr : selected.back();
}

}  // namespace

void TjqDesignerForm::ConnectCommands() {
  const auto bind = [this](QAction* item, void (TjqDesignerForm::*op)(), QKeySequence keys = {}) {
    connect(item, &QAction::triggered, this, [this, op] { (this->*op)(); });
    if (!keys.isEmpty()) item->setShortcut(keys);
  };
  bind(N46, &TjqDesignerForm::UndoBClick, QKeySequence(Qt::CTRL | Qt::Key_Z));
  bind(N48, &TjqDesignerForm::RedoBClick, QKeySequence(Qt::CTRL | Qt::Key_Y));
  bind(N11, &TjqDesignerForm::CutBClick, QKeySequence(Qt::CTRL | Qt::Key_X));
  bind(N12, &TjqDesignerForm::CopyBClick, QKeySequence(Qt::CTRL | Qt::Key_C));
  bind(N13, &TjqDesignerForm::PstBClick, QKeySequence(Qt::CTRL | Qt::Key_V));
  bind(N2, &TjqDesignerForm::CutBClick);
  bind(N1, &TjqDesignerForm::CopyBClick);
  bind(N3, &TjqDesignerForm::PstBClick);
  const auto deleteCommand = [this] {
    DeleteSelected();
    UpdateToolbarState();
    RefreshInspector();
  };
  connect(N27, &QAction::triggered, this, deleteCommand);
  connect(N5, &QAction::triggered, this, deleteCommand);
  const auto selectAll = [this] { SelAllBClick(); };
  connect(N28, &QAction::triggered, this, selectAll);
  N28->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  // Only shown for the menu: the window's key handling runs these commands.
  for (QAction* item : {N46, N48, N11, N12, N13, N28}) {
    item->setShortcutContext(Qt::WidgetShortcut);
  }
  N23->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  N19->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  N20->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  N39->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  for (QAction* item : {N23, N19, N20, N39}) item->setShortcutContext(Qt::WidgetShortcut);

  connect(N32, &QAction::triggered, this, [this] { ZB1Click(); });
  connect(N33, &QAction::triggered, this, [this] { ZB2Click(); });
  for (QObject* child : Panel4->children()) {
    auto* tool = dynamic_cast<TjqSpeedButton*>(child);
    if (!tool || tool == OB1) continue;
    tool->OnMouseDown = [this](TObject*, TMouseButton, TShiftState shift, int, int) {
      OB2MouseDown(shift);
    };
  }
  C2->OnClick = [this](TObject*) { ToolbarCommand(C2); };
  C4->OnClick = [this](TObject*) { ToolbarCommand(C4); };
  C3->OnClick = [this](TObject*) { ToolbarCommand(C3); };
  for (TjqSpeedButton* b : {jqSpeedButton1, jqSpeedButton2, jqSpeedButton3, jqSpeedButton4,
                            jqSpeedButton5, jqSpeedButton6}) {
    b->OnClick = [this, b](TObject*) {
      LinePanel->hide();
      ToolbarCommand(b);
    };
  }
  Palette->OnColorPicked = [this](TObject*) {
    TjqSpeedButton* button = jqPaletteButton;
    if (!button) return;
    jqPaintColorGlyph(Palette->SelectedColor, button, button == ClB1 ? 1 : button == ClB3 ? 2 : 0);
    ToolbarCommand(button);
  };
}

void TjqDesignerForm::ButtonClick(TjqTBButton* button) {
  TjqTBButton* const align[] = {Align1, Align2, Align3, Align4, Align5,
                                Align6, Align7, Align8, Align9, Align10};
  for (int i = 0; i < 10; ++i) {
    if (button == align[i]) {
      AlignClick(i + 1);
      return;
    }
  }
  if (button == ExitB) {
    ExitBClick();
  } else if (button == UndoB) {
    UndoBClick();
  } else if (button == RedoB) {
    RedoBClick();
  } else if (button == CutB) {
    CutBClick();
  } else if (button == CopyB) {
    CopyBClick();
  } else if (button == PstB) {
    PstBClick();
  } else if (button == GB1) {
    GB1Click();
  } else if (button == GB2) {
    GB2Click();
  } else if (button == GB3) {
    GB3Click();
  } else if (button == ZB1) {
    ZB1Click();
  } else if (button == ZB2) {
    ZB2Click();
  } else if (button == OB1) {
    OB1Click();
  } else if (button == HlB1) {
    HighlightEditor(nullptr);
  } else if (button == SelAllB) {
    N28->trigger();
  } else if (button == StB1) {
    Palette->SetVisible(false);
    if (LinePanel->isHidden()) {
      const QPoint at = StB1->mapTo(this, QPoint(0, 0));
      LinePanel->move(at.x(), at.y() + 26);
      LinePanel->raise();
    }
    LinePanel->setVisible(LinePanel->isHidden());
  } else {
    // The text and frame toolbars' buttons; the colour buttons run it once a colour is picked.
    for (TjqTBButton* b : {JqB1, JqB2, JqB3, JqB4, JqB5, JqB6, FnB1, FnB2, FnB3, AlB1, AlB2, AlB3,
                           AlB4, AlB5, AlB6, AlB7, AlB8}) {
      if (button == b) ToolbarCommand(button);
    }
  }
}

// ---- selection and toolbars

int TjqDesignerForm::SelectionKind() {
  int kind = 0;
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  if (selected.size() == 1) {
    if (jqIsBand(selected[0])) {
      kind = 1;
    } else if (dynamic_cast<TjqMemoView*>(selected[0])) {
      kind = 2;
    } else {
      kind = 4;
    }
  } else if (selected.size() > 1) {
    kind = 8;
  }
  if (jqDesignerClipboard && !jqDesignerClipboard->empty()) kind |= 16;
  return kind;
}

void TjqDesignerForm::UpdateToolbarState() {
  const int kind = SelectionKind();
  const bool frame = (kind & (2 | 4 | 8)) && EditedPageType == ptReport;
  const bool text = kind & (2 | 8);
  const bool any = kind & (1 | 2 | 4 | 8);
  const bool paste = kind & 16;
  const bool one = kind & (1 | 2 | 4);
  for (QWidget* w :
       std::initializer_list<QWidget*>{JqB1, JqB2, JqB3, JqB4, JqB5, JqB6, ClB1, ClB3, C4, StB1}) {
    w->setEnabled(frame);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{ClB2, C2, C3, FnB1, FnB2, FnB3, AlB1, AlB2,
                                                    AlB3, AlB4, AlB5, AlB6, AlB7, AlB8, HlB1}) {
    w->setEnabled(text);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{ZB1, ZB2, GB3, CutB, CopyB}) {
    w->setEnabled(any);
  }
  for (QAction* a : {N32, N33, N11, N2, N12, N1, N27, N5}) a->setEnabled(any);
  PstB->setEnabled(paste);
  N13->setEnabled(paste);
  N3->setEnabled(paste);
  N36->setEnabled(one);
  N6->setEnabled(one);
  StatusBar1->update();
  PBox1->update();
}

void TjqDesignerForm::SelectionChanged() {
  jqToolbarSync = true;
  Palette->SetVisible(false);
  LinePanel->hide();
  UpdateToolbarState();
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  if (selected.size() == 1 && !jqIsBand(selected[0])) {
    TjqView* view = selected[0];
    JqB1->SetDown(view->FrameTyp & 8);
    JqB2->SetDown(view->FrameTyp & 4);
    JqB3->SetDown(view->FrameTyp & 2);
    JqB4->SetDown(view->FrameTyp & 1);
    C4->setEditText(QString::number(double(view->FrameWidth), 'g', 2));
    jqPaintColorGlyph(view->FillColor, ClB1, 1);
    jqPaintColorGlyph(view->FrameColor, ClB3, 2);
    if (auto* memo = dynamic_cast<TjqMemoView*>(view)) {
      jqPaintColorGlyph(memo->Font.Color(), ClB2, 0);
      if (C2->currentText() != memo->Font.Name()) C2->setEditText(memo->Font.Name());
      const QString size = QString::number(memo->Font.Size());
      if (C3->currentText() != size) C3->setEditText(size);
      FnB1->SetDown(memo->Font.Style() & fsBold);
      FnB2->SetDown(memo->Font.Style() & fsItalic);
      FnB3->SetDown(memo->Font.Style() & fsUnderline);
      AlB4->SetDown(memo->Alignment & 4);
      AlB5->SetDown((memo->Alignment & 24) == 8);
      AlB6->SetDown((memo->Alignment & 24) == 0);
      AlB7->SetDown((memo->Alignment & 24) == 16);
      TjqTBButton* horizontal[] = {AlB1, AlB2, AlB3, AlB8};
      horizontal[memo->Alignment & 3]->SetDown(true);
    }
  } else if (selected.size() > 1) {
    for (TjqTBButton* b : {JqB1, JqB2, JqB3, JqB4, FnB1, FnB2, FnB3, AlB4, AlB5}) b->SetDown(false);
    // A font style every selected text has shows pressed, so that a click takes it off them.
    std::vector<const TjqMemoView*> memos;
    for (const TjqView* v : selected)
      if (const auto* m = dynamic_cast<const TjqMemoView*>(v); m && !jqIsBand(v)) memos.push_back(m);
    const auto everyOne = [&memos](TFontStyles style) {
      return !memos.empty() && std::all_of(memos.begin(), memos.end(), [style](const auto* m) {
        return (m->Font.Style() & style) != 0;
      });
    };
    FnB1->SetDown(everyOne(fsBold));
    FnB2->SetDown(everyOne(fsItalic));
    FnB3->SetDown(everyOne(fsUnderline));
    jqPaintColorGlyph(clBlack, ClB1, 1);
    C4->setEditText(QStringLiteral("1"));
    C2->setEditText(QString());
    C3->setEditText(QString());
    AlB1->SetDown(true);
  }
  RefreshInspector();
  ShowStatusName();
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  jqToolbarSync = false;
}

void TjqDesignerForm::ShowStatusName() {
  QString text;
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  if (selected.size() == 1) {
    TjqView* view = selected[0];
    text = view->Name;
    if (auto* band = dynamic_cast<TjqBandView*>(view)) {
      text += QStringLiteral(": ") + jqBandNames[band->GetBandType() % 128];
    } else if (view->Memo.Count() > 0) {
      text += QStringLiteral(": ") + view->Memo.Strings(0);
    }
  }
  SetStatusText(2, text);
}

void TjqDesignerForm::SetBit(quint16& word, bool flag, quint16 mask) {
  word = flag ? (word | mask) : (word & ~mask);
}

void TjqDesignerForm::ToolbarCommand(TObject* sender) {
  if (jqToolbarSync || !EditedPage) return;
  const auto* component = dynamic_cast<TComponent*>(sender);
  if (!component) return;
  const int tag = int(component->Tag());
  const auto* button = dynamic_cast<TjqSpeedButton*>(sender);
  const bool down = button && button->Down();
  // Values read from the controls once; a bad entry changes nothing.
  int fontSize = 0;
  bool sizeValid = false;
  // A typed font name counts when it names an installed font (in its listed spelling); any
  // other text goes back to the selection's font.
  QString fontName;
  if (tag == 7) {
    const int listed = C2->findText(C2->currentText().trimmed(), Qt::MatchFixedString);
    if (listed < 0) {
      if (auto* memo = dynamic_cast<TjqMemoView*>(LastSelectedView()))
        C2->setEditText(memo->Font.Name());
      return;
    }
    fontName = C2->itemText(listed);
    C2->setEditText(fontName);
  }
  if (tag == 8) {
    fontSize = C3->currentText().trimmed().toInt(&sizeValid);
    if (!sizeValid || fontSize <= 0 || fontSize > jqMaxFontSize) {
      TjqView* last = LastSelected(EditedPage);
      if (auto* memo = dynamic_cast<TjqMemoView*>(last)) {
        C3->setEditText(QString::number(memo->Font.Size()));
      }
      return;
    }
  }
  double frameWidth = 0;
  if (tag == 6) {
    try {
      frameWidth = jqStrToFloat(C4->currentText());
    } catch (const EConvertError&) {
      return;
    }
    // A frame wider than the page draws nothing more, only slower.
    if (!EditedPage || !SizeFits(QStringLiteral("FrameWidth"), C4->currentText(), frameWidth, 0,
                                 PageExtent(false, false), false))
      return;
  }
  // A name or size every selected memo already has is no change: no undo step, nothing lost
  // of the redo list (Enter and the list's own choice may both bring the same value).
  if (tag == 7 || tag == 8) {
    bool changes = false;
    for (TjqView* view : jqSelectedViews(EditedPage)) {
      auto* memo = dynamic_cast<TjqMemoView*>(view);
      if (!memo || (view->Restrictions & jqrDontModify)) continue;
      changes |= tag == 7 ? memo->Font.Name() != fontName : memo->Font.Size() != fontSize;
    }
    if (!changes) return;
  }
  RecordUndo(ukEdit);
  if (Surface) Surface->DrawMarks(1);
  jqBuildSelectionRegion();
  for (TjqView* view : jqSelectedViews(EditedPage)) {
    if ((view->Restrictions & jqrDontModify) || jqIsBand(view)) continue;
    if (auto* memo = dynamic_cast<TjqMemoView*>(view)) {
      TFont& font = memo->Font;
      switch (tag) {
        case 7:
          font.SetName(fontName);
          jqNewFontName = font.Name();
          break;
        case 8:
          font.SetSize(fontSize);
          jqNewFontSize = font.Size();
          break;
        case 9:
        case 10:
        case 18: {
          int bits = jqFontStyleToInt(font.Style());
          const int mask = tag == 9 ? jqfsBold : tag == 10 ? jqfsItalic : jqfsUnderline;
          bits = down ? bits | mask : bits & ~mask;
          jqNewFontStyle = bits;
          font.SetStyle(jqIntToFontStyle(bits));
          break;
        }
        case 11:
        case 12:
        case 13:
          memo->Alignment = (memo->Alignment & 0xFC) + tag - 11;
          jqNewAlignment = memo->Alignment;
          break;
        case 22:
          memo->Alignment = (memo->Alignment & 0xFC) | 3;
          jqNewAlignment = memo->Alignment;
          break;
        case 14:
          memo->Alignment = (memo->Alignment & 0xFB) + (AlB4->Down() ? 4 : 0);
          jqNewAlignment = memo->Alignment;
          break;
        case 15:
          memo->Alignment =
              (memo->Alignment & 0xE7) + (AlB5->Down() ? 8 : 0) + (AlB7->Down() ? 16 : 0);
          jqNewAlignment = memo->Alignment;
          break;
        case 17:
          font.SetColor(Palette->SelectedColor);
          jqNewFontColor = Palette->SelectedColor;
          break;
        default:
          break;
      }
    }
    switch (tag) {
      case 1:
      case 2:
      case 3:
      case 4:
        SetBit(view->FrameTyp, down, quint16(8 >> (tag - 1)));
        break;
      case 20:
        view->FrameTyp |= 15;
        jqNewFrameType = 15;
        break;
      case 21:
        view->FrameTyp &= 0xFFF0;
        jqNewFrameType = 0;
        break;
      case 5:
        view->FillColor = Palette->SelectedColor;
        jqNewFillColor = Palette->SelectedColor;
        break;
      case 19:
        view->FrameColor = Palette->SelectedColor;
        jqNewFrameColor = Palette->SelectedColor;
        break;
      case 6:
        view->FrameWidth = float(frameWidth);
        if (dynamic_cast<TjqLineView*>(view)) {
          jqNewLineWidth = frameWidth;
        } else {
          jqNewFrameWidth = frameWidth;
        }
        break;
      default:
        if (tag >= 25 && tag <= 30) view->FrameStyle = quint16(tag - 25);
        break;
    }
  }
  if (Surface) Surface->DrawPage(jqLastSelectedIndex(), &jqSelectionRegion);
  RefreshInspector();
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  if (tag == 20 || tag == 21) SelectionChanged();
}

// ---- the status panel

std::vector<std::pair<QPoint, QString>> TjqDesignerForm::StatusPanelItems() {
  std::vector<std::pair<QPoint, QString>> items;
  const auto pair = [this](int a, int b) {
    if (Units == 0) return QString::number(a) + QLatin1Char(';') + QString::number(b);
    const auto unit = [this](int v) {
      return FloatToStrF(PixelsToUnits(v), TFloatFormat::ffFixed, 4, 2);
    };
    return unit(a) + QStringLiteral("; ") + unit(b);
  };
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  const int toolMode = Surface ? Surface->ToolMode : 1;
  if (selected.size() == 1 || jqDragRectShown) {
    int l, t, w, h;
    if (jqDragRectShown) {
      l = jqDragRect.Left;
      t = jqDragRect.Top;
      w = jqDragRect.Width();
      h = jqDragRect.Height();
    } else {
      const TjqView* v = selected.back();
      l = v->Left;
      t = v->Top;
      w = v->Width;
      h = v->Height;
    }
    items.push_back({QPoint(20, 1), pair(l, t)});
    items.push_back({QPoint(110, 1), pair(w, h)});
    auto* picture = selected.size() == 1 ? dynamic_cast<TjqPictureView*>(selected[0]) : nullptr;
    if (picture && !picture->Picture().Empty() && picture->Picture().Width() > 0 &&
        picture->Picture().Height() > 0) {
      items.push_back({QPoint(170, 1), QStringLiteral("% ") +
                                           QString::number(w * 100 / picture->Picture().Width()) +
                                           QLatin1Char(',') +
                                           QString::number(h * 100 / picture->Picture().Height())});
    }
  } else if (selected.size() > 1 && jqSelectionBoundsValid) {
    int l = selected[0]->Left, t = selected[0]->Top;
    for (const TjqView* v : selected) {
      l = std::min(l, int(v->Left));
      t = std::min(t, int(v->Top));
    }
    items.push_back({QPoint(20, 1), pair(l, t)});
    const auto factor = [](int now, int start) {
      return start == 0 ? 0 : int(std::nearbyint(double(now) / start * 100));
    };
    items.push_back({QPoint(170, 1),
                     QStringLiteral("% ") +
                         QString::number(factor(jqDragRect.Width(), jqDragStartRect.Width())) +
                         QLatin1Char(',') +
                         QString::number(factor(jqDragRect.Height(), jqDragStartRect.Height()))});
  } else if (selected.empty() && toolMode == 1) {
    items.push_back({QPoint(20, 1), pair(jqDragRect.Left, jqDragRect.Top)});
  }
  return items;
}

void TjqDesignerForm::PaintStatusPanel() {
  QPainter painter(PBox1);
  painter.fillRect(PBox1->rect(), ColorToQColor(clBtnFace));
  const int toolMode = Surface ? Surface->ToolMode : 1;
  if (ImageList1->Count() > 0) painter.drawImage(2, 0, ImageList1->Image(0));
  if (ImageList1->Count() > 1 && (jqSelectedCount > 0 || toolMode != 1)) {
    painter.drawImage(92, 0, ImageList1->Image(1));
  }
  painter.setPen(ColorToQColor(clBtnText));
  for (const auto& [at, text] : StatusPanelItems()) {
    painter.drawText(QRect(at, QSize(PBox1->width(), PBox1->height())),
                     Qt::AlignLeft | Qt::AlignTop, text);
  }
}

// ---- delete and nudge

void TjqDesignerForm::MoveSelected(int dx, int dy, bool resize) {
  RecordUndo(ukEdit);
  jqBuildSelectionRegion();
  if (Surface) Surface->DrawMarks(1);
  for (TjqView* view : jqSelectedViews(EditedPage)) {
    if (resize && !(view->Restrictions & jqrDontSize)) {
      view->Width += dx;
      view->Height += dy;
    } else if (!(view->Restrictions & jqrDontMove)) {
      view->Left += dx;
      view->Top += dy;
    }
  }
  RefreshInspector();
  if (Surface) {
    Surface->ComputeSelectionBounds();
    jqBuildSelectionRegion();
    Surface->DrawPage(jqLastSelectedIndex(), &jqSelectionRegion);
  }
}

void TjqDesignerForm::DeleteSelected() {
  if (!EditedPage) return;
  // Bands that name a child band being deleted lose the link; they are recorded with the
  // delete so that one Undo brings the link back.
  std::vector<TjqView*> linked;
  for (TjqView* view : jqSelectedViews(EditedPage)) {
    auto* band = dynamic_cast<TjqBandView*>(view);
    if (!band || band->GetBandType() != btChild || (view->Restrictions & jqrDontDelete)) continue;
    for (TjqView* other : EditedPage->ObjectPointers()) {
      auto* parent = dynamic_cast<TjqBandView*>(other);
      if (parent && !parent->Name.isEmpty() && parent->ChildBand == band->Name) {
        linked.push_back(parent);
      }
    }
  }
  if (DisableUndo) {
    SetModified(true);
  } else {
    ClearRedo();
    const bool started = RecordUndoObjects(ukEdit, linked, false);
    std::vector<TjqView*> removed;
    for (TjqView* view : jqSelectedViews(EditedPage)) {
      if (!(view->Restrictions & jqrDontDelete)) removed.push_back(view);
    }
    if (!RecordUndoObjects(ukDelete, removed, started) && !started) SetModified(true);
  }
  jqBuildSelectionRegion();
  if (Surface) Surface->DrawMarks(1);
  for (int i = EditedPage->Count() - 1; i >= 0; --i) {
    TjqView* view = EditedPage->Objects(i);
    if (!view->Selected || (view->Restrictions & jqrDontDelete)) continue;
    auto* band = dynamic_cast<TjqBandView*>(view);
    if (band && band->GetBandType() == btChild) RenameChildBand(band->Name, QString());
    EditedPage->Delete(i);
  }
  UpdateTabTexts();
  ResetSelection();
  jqSelectionAnchor = nullptr;
  if (Surface) Surface->DrawPage(10000, &jqSelectionRegion);
}

void TjqDesignerForm::RenameChildBand(const QString& oldName, const QString& newName) {
  if (!EditedPage) return;
  for (TjqView* view : EditedPage->ObjectPointers()) {
    auto* band = dynamic_cast<TjqBandView*>(view);
    if (band && band->ChildBand == oldName) band->ChildBand = newName;
  }
}

void TjqDesignerForm::RenumberSubReports(int oldIndex, int newIndex) {
  TjqReport* report = jqCurReport;
  if (!report) return;
  for (int p = 0; p < report->Pages->Count(); ++p) {
    for (TjqView* view : report->Pages->Pages(p)->ObjectPointers()) {
      auto* sub = dynamic_cast<TjqSubReportView*>(view);
      if (sub && sub->PageIndex == oldIndex) sub->PageIndex = newIndex;
    }
  }
}

// ---- keys

namespace {

// Keys that edit the text of a box: while a text box of the window has the focus they are the
// box's, as in any edit box, and do not act on the objects.
bool TextEditingKey(quint16 key, TShiftState shift) {
  const bool ctrl = shift.testFlag(ssCtrl), sh = shift.testFlag(ssShift);
  if (shift.testFlag(ssAlt)) return false;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case VK_INSERT:
      return true;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
    case 'Y':
      return ctrl && !sh;
    default:
      return false;
  }
}

// A box the user types into: an edit, or a combo box with an edit (the font and size boxes).
bool TextBox(QWidget* widget) {
  if (qobject_cast<QLineEdit*>(widget)) return true;
  auto* combo = qobject_cast<QComboBox*>(widget);
  return combo && combo->isEditable();
}

}  // namespace

void TjqDesignerForm::FormKeyDown(TObject*, quint16& key, TShiftState shift) {
  if (QWidget* box = focusWidget(); TextBox(box)) {
    if (TextEditingKey(key, shift)) return;
    // Enter in a toolbar box applies what was typed there; it never edits the selection.
    for (TjqCustomComboBox* combo : std::initializer_list<TjqCustomComboBox*>{C2, C3, C4}) {
      if (key == VK_RETURN && (box == combo || combo->isAncestorOf(box))) {
        key = 0;
        ToolbarCommand(combo);
        return;
      }
    }
    // Plain typing (letters, digits, Space, Backspace, Return) is the box's text.
    const bool command = shift & (ssCtrl | ssAlt);
    const bool functionKey = (key >= VK_F1 && key <= VK_F12) || key == VK_ESCAPE;
    if (!command && !functionKey) return;
  }
  const bool ctrl = shift.testFlag(ssCtrl);
  const bool plain = !(shift & (ssShift | ssCtrl | ssAlt | ssLeft | ssRight | ssMiddle));
  const int kind = SelectionKind();
  const bool any = kind & (1 | 2 | 4 | 8);
  const bool one = kind & (1 | 2 | 4);
  if (key == VK_F11 && InspForm) {
    InspForm->ShowUnfolded();
    InspForm->activateWindow();
  }
  if (key == VK_ESCAPE && Surface && !Surface->Pressed) {
    OB1->SetDown(true);
    Surface->CancelTool();
    UnselectAll();
    RepaintPage();
    SelectionChanged();
  }
  if (key == VK_INSERT && plain && EditedPageType == ptReport) {
    key = 0;
    SwitchInsFields(true);
  }
  if (key == VK_DELETE && !shift.testFlag(ssShift) && any && !C3->hasFocus()) {
    key = 0;
    DeleteSelected();
    UpdateToolbarState();
    RefreshInspector();
  }
  if (key == VK_RETURN && one) {
    if (!ctrl)
      EditSelected();
    else
      MemoEditor(nullptr);
  }
  if (ctrl && key >= '1' && key <= '9' && any) {
    C4->setEditText(QString(QChar(key)));
    key = 0;
    ToolbarCommand(C4);
  }
  if (ctrl && key == 'F' && any) {
    key = 0;
    JqB5->Click();
  }
  if (ctrl && key == 'D' && any) {
    key = 0;
    JqB6->Click();
  }
  if (ctrl && key == 'G') {
    key = 0;
    SetGridShow(!GridShow);
  }
  if (ctrl && (key == 'B' || key == 'I' || key == 'U') && one) {
    TjqTBButton* button = key == 'B' ? FnB1 : key == 'I' ? FnB2 : FnB3;
    button->SetDown(!button->Down());
    ToolbarCommand(button);
  }
  if (key == VK_DELETE && shift.testFlag(ssShift) && any) {
    key = 0;
    CutBClick();
  }
  if (key == VK_INSERT && ctrl && any) {
    key = 0;
    CopyBClick();
  }
  if (key == VK_INSERT && shift.testFlag(ssShift) && (kind & 16)) {
    key = 0;
    PstBClick();
  }
  if (key == VK_PRIOR || key == VK_NEXT) {
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + (key == VK_PRIOR ? -200 : 200));
    key = 0;
  }
  if (key >= VK_LEFT && key <= VK_DOWN && any) {
    ArrowKey(key, shift);
    key = 0;
  }
  // Menu shortcuts.
  if (ctrl && !shift.testFlag(ssShift) && !shift.testFlag(ssAlt)) {
    switch (key) {
      case 'Z':
        key = 0;
        UndoBClick();
        break;
      case 'Y':
        key = 0;
        RedoBClick();
        break;
      case 'X':
        if (any) CutBClick();
        key = 0;
        break;
      case 'C':
        if (any) CopyBClick();
        key = 0;
        break;
      case 'V':
        if (kind & 16) PstBClick();
        key = 0;
        break;
      case 'A':
        key = 0;
        N28->trigger();
        break;
      case 'N':
        key = 0;
        N23->trigger();
        break;
      case 'O':
        key = 0;
        N19->trigger();
        break;
      case 'S':
        key = 0;
        N20->trigger();
        break;
      case 'P':
        key = 0;
        N39->trigger();
        break;
      default:
        break;
    }
  }
}

void TjqDesignerForm::ArrowKey(quint16 key, TShiftState shift) {
  const int dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
  const int dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
  if (shift.testFlag(ssCtrl)) {
    MoveSelected(dx, dy, false);
    return;
  }
  if (shift.testFlag(ssShift)) {
    MoveSelected(dx, dy, true);
    return;
  }
  const std::vector<TjqView*> selected = jqSelectedViews(EditedPage);
  if (selected.size() != 1) return;
  TjqView* s = selected[0];
  const int l = s->Left, t = s->Top, r = s->Left + s->Width, b = s->Top + s->Height;
  TjqView* nearest = nullptr;
  int best = 10000;
  for (TjqView* o : EditedPage->ObjectPointers()) {
    if (o->Selected || jqIsBand(o)) continue;
    const int ox = o->Left, oy = o->Top, ow = o->Width, oh = o->Height;
    int score = 0;
    if (dx != 0) {
      int v = oy + oh < t                 ? t - (oy + oh)
              : oy > b                    ? oy - b
              : (oy <= t && oy + oh >= b) ? 0
                                          : oy - t;
      if ((dx == 1 && ox <= l) || (dx == -1 && ox + ow >= r)) v = 10000;
      if (dx == 1) {
        score = ox >= r ? v + ox - r : v + ox - l;
      } else {
        score = ox + ow <= l ? v + l - (ox + ow) : v + r - (ox + ow);
      }
    } else {
      int v = ox + ow < l                 ? l - (ox + ow)
              : ox > r                    ? ox - r
              : (ox <= l && ox + ow >= r) ? 0
                                          : ox - l;
      if ((dy == 1 && oy <= t) || (dy == -1 && oy + oh >= b)) v = 10000;
      if (dy == 1) {
        score = oy >= b ? v + oy - b : v + oy - t;
      } else {
        score = oy + oh <= t ? v + t - (oy + oh) : v + b - (oy + oh);
      }
    }
    if (score < best) {
      best = score;
      nearest = o;
    }
  }
  if (!nearest) return;
  if (!shift.testFlag(ssAlt)) {
    if (Surface) Surface->DrawMarks(1);
    s->Selected = 0;
    nearest->Selected = 1;
    jqSelectedCount = 1;
    // The object reached is the selection as if clicked: what Shift+arrow sizes next, the
    // alignment's anchor, and in sight, so that the user sees which object that is.
    jqSelectionAnchor = nearest;
    if (Surface) {
      Surface->ComputeSelectionBounds();
      Surface->DrawMarks(1);
      if (QWidget* content = ScrollBox1->widget(); content && content->isAncestorOf(Surface)) {
        const QPoint at = Surface->mapTo(content, QPoint(nearest->Left, nearest->Top));
        ScrollBox1->ensureVisible(at.x() + nearest->Width / 2, at.y() + nearest->Height / 2,
                                  nearest->Width / 2 + 20, nearest->Height / 2 + 20);
      }
    }
  } else if (!(s->Restrictions & jqrDontMove)) {
    // The snap is an edit like any other: one Undo step, the report modified.
    RecordUndo(ukEdit);
    const TjqView* n = nearest;
    if (dx == 1 && r <= n->Left) s->Left = n->Left - s->Width;
    if (dy == 1 && b < n->Top) s->Top = n->Top - s->Height;
    if (dx == -1 && n->Left + n->Width <= l) s->Left = n->Left + n->Width;
    if (dy == -1 && n->Top + n->Height <= t) s->Top = n->Top + n->Height;
    RepaintPage();
  }
  SelectionChanged();
}

}  // namespace quarnel
