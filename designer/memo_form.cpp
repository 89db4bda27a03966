#include "designer/memo_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

#include "designer/designer_bitmaps.h"
#include "designer/designer_form.h"
#include "designer/expression_builder.h"
#include "designer/placement.h"
#include "designer/speed_button.h"
#include "designer/syntax_memo.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/dialog_control.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "engine/script/interpreter.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/control.h"

namespace quarnel {

namespace {

QStringList LinesOf(const TStrings& strings) {
  QStringList result;
  for (int i = 0; i < strings.Count(); ++i) result << strings.Get(i);
  return result;
}

QStringList LinesOf(const QPlainTextEdit* edit) {
  const QString text = edit->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Assign(TStrings& strings, const QStringList& lines) {
  strings.BeginUpdate();
  strings.Clear();
  strings.AddStrings(lines);
  strings.EndUpdate();
}

void SetPlainFont(QPlainTextEdit* edit, const QString& name, int size) {
  TFont font;
  font.SetName(name);
  font.SetSize(size);
  edit->setFont(ToQFont(font.Data()));
}

const QStringList kTemplate = {QStringLiteral("begin"), QStringLiteral("  "),
                               QStringLiteral("end")};

}  // namespace

TjqTextEditorBase::TjqTextEditorBase(TComponent* owner, QWidget* parent)
    : TjqObjEditorForm(owner, parent) {
  SetCaption(jqLoadStr(53060));
  resize(432, 450);
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, 432, 33);
  SetAlignOf(Panel1, alTop);
  int x = 4;
  const auto button = [&](const char* name, int hint, const QString& caption = QString()) {
    auto* b = new TjqSpeedButton(this, Panel1);
    b->SetName(QString::fromLatin1(name));
    b->SetBounds(x, 4, 24, 24);
    b->SetFlat(true);
    b->SetHint(jqLoadStr(hint));
    b->SetCaption(caption);
    x += 24;
    return b;
  };
  InsExprBtn = button("InsExprBtn", 53061);
  InsDBBtn = button("InsDBBtn", 53062);
  x += 6;
  CutBtn = button("CutBtn", 53091);
  CopyBtn = button("CopyBtn", 53092);
  PasteBtn = button("PasteBtn", 53093);
  for (auto [b, glyph] : {std::pair{CutBtn, "CutB"}, {CopyBtn, "CopyB"}, {PasteBtn, "PstB"}}) {
    if (std::unique_ptr<TBitmap> bitmap =
            jqLocale()->LoadBmp(jqToolGlyphResource(QString::fromLatin1(glyph)))) {
      b->SetGlyph(bitmap.get());
    }
  }
  x += 6;
  WordWrapBtn = button("WordWrapBtn", 53063);
  WordWrapBtn->SetGroupIndex(1);
  WordWrapBtn->SetAllowAllUp(true);
  ScriptBtn = button("ScriptBtn", 53064);
  ScriptBtn->SetGroupIndex(2);
  ScriptBtn->SetAllowAllUp(true);
  ScriptBtn->SetDown(true);
  x += 6;
  CancelBtn = button("CancelBtn", 55001);
  OkBtn = button("OkBtn", 55000);
  for (TjqSpeedButton* b : {InsExprBtn, InsDBBtn, WordWrapBtn, ScriptBtn, CancelBtn, OkBtn})
    jqSetTextEditorGlyph(b, b->Name());
  InsExprBtn->OnClick = [this](TObject*) { InsExprBtnClick(); };
  InsDBBtn->OnClick = [this](TObject*) { InsDBBtnClick(); };
  CutBtn->OnClick = [this](TObject*) { CutBtnClick(); };
  CopyBtn->OnClick = [this](TObject*) { CopyBtnClick(); };
  PasteBtn->OnClick = [this](TObject*) { PasteBtnClick(); };
  WordWrapBtn->OnClick = [this](TObject*) { WordWrapBtnClick(); };
  ScriptBtn->OnClick = [this](TObject*) { ScriptBtnClick(); };
  CancelBtn->OnClick = [this](TObject*) { CancelBtnClick(); };
  OkBtn->OnClick = [this](TObject*) { GuardEvent([&] { OkBtnClick(); }); };

  MemoPanel = new QWidget(this);
  MemoPanel->setObjectName(QStringLiteral("MemoPanel"));
  M1 = new QPlainTextEdit(MemoPanel);
  M1->setObjectName(QStringLiteral("M1"));
  M1->setLineWrapMode(QPlainTextEdit::NoWrap);
  SetAlignOf(M1, alClient);
  M1->installEventFilter(this);
  Splitter = new QWidget(this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setCursor(Qt::SplitVCursor);
  Splitter->resize(432, 2);
  Splitter->installEventFilter(this);
  ScriptPanel = new QWidget(this);
  ScriptPanel->setObjectName(QStringLiteral("ScriptPanel"));
  splitterPos_ = height() / 2;
  activeBox_ = M1;
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) {
    // Ctrl+Enter anywhere accepts.
    if (key == VK_RETURN && (shift & ssCtrl)) {
      key = 0;
      GuardEvent([&] { OkBtnClick(); });
    }
  };
}

TjqTextEditorBase::~TjqTextEditorBase() = default;

void TjqTextEditorBase::SetScriptBox(QWidget* box) {
  scriptBox_ = box;
  SetAlignOf(box, alClient);
  box->installEventFilter(this);
}

bool TjqTextEditorBase::TextShown() const {
  return !dynamic_cast<TjqControl*>(view_) && !dynamic_cast<TjqBandView*>(view_);
}

void TjqTextEditorBase::FocusBox(QWidget* box) {
  activeBox_ = box;
  box->setFocus(Qt::OtherFocusReason);
  SetActiveControl(box);
}

int TjqTextEditorBase::ShowEditor(TjqView* view) {
  if (!view) return mrCancel;
  // 1.
  jqRestoreFormPosition(*this);
  TRegIniFile ini(jqSettingsKey);
  // 2.
  view_ = view;
  const bool textShown = TextShown();
  // 3.
  HideErrors();
  WordWrapBtnClick();
  // 4.
  M1->setPlainText(LinesOf(view->Memo).join(QLatin1Char('\n')));
  LoadScript(view->Script.Count() == 0 ? kTemplate : LinesOf(view->Script));
  // 5.
  SetPlainFont(
      M1,
      ini.ReadString(kDesignerFormSection, QStringLiteral("TextFontName"), QStringLiteral("Arial")),
      ini.ReadInteger(kDesignerFormSection, QStringLiteral("TextFontSize"), 10));
  SetScriptFont(ini.ReadString(kDesignerFormSection, QStringLiteral("ScriptFontName"),
                               QStringLiteral("Courier New")),
                ini.ReadInteger(kDesignerFormSection, QStringLiteral("ScriptFontSize"), 10));
  splitterPos_ = ini.ReadInteger(kDesignerFormSection, QStringLiteral("SplitterPos"), 100);
  auto* memoView = dynamic_cast<TjqMemoView*>(view);
  if (memoView && ini.ReadBool(kDesignerFormSection, QStringLiteral("UseDefaultFont"), true)) {
    SetPlainFont(M1, memoView->Font.Name(), 10);
  }
  // 6.
  M1->setReadOnly(view->Restrictions & 0x1);
  SetScriptReadOnly(view->Restrictions & 0x2);
  // 7.
  ApplyLayout();
  // 8.
  M1->moveCursor(QTextCursor::Start);
  M1->ensureCursorVisible();
  FocusBox(MemoPanel->isVisible() || (textShown && !MemoPanel->isHidden())
               ? static_cast<QWidget*>(M1)
               : scriptBox_);
  // 9.
  const int result = ShowModal();
  if (result == mrOk) {
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    // Without wrapping the box's lines are the real ones.
    M1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Assign(view->Memo, LinesOf(M1));
    const QStringList script = ScriptLines();
    if (IsScriptTemplate(script)) {
      if (view->Script.Count() > 0) view->Script.Clear();
    } else {
      Assign(view->Script, script);
    }
  }
  // 10.
  if (textShown) showScript_ = ScriptBtn->Down();
  settings::WriteAtOnce([&] {
    ini.WriteInteger(kDesignerFormSection, QStringLiteral("SplitterPos"), splitterPos_);
    jqSaveFormPosition(*this);
  });
  return result;
}

void TjqTextEditorBase::ApplyLayout() {
  const TAlignUpdate hold(this);
  for (QWidget* w : {MemoPanel, Splitter, ScriptPanel}) SetAlignOf(w, alNone);
  MemoPanel->setGeometry(0, 0, 10, 10);
  Splitter->move(0, 20);
  ScriptPanel->move(0, 40);
  ScriptBtn->SetDown(true);
  if (TextShown()) {
    MemoPanel->show();
    Splitter->setVisible(showScript_);
    ScriptPanel->setVisible(showScript_);
    ScriptBtn->SetDown(showScript_);
    SetAlignOf(ScriptPanel, alBottom);
    SetAlignOf(Splitter, alBottom);
    SetAlignOf(MemoPanel, alClient);
    ScriptPanel->resize(ScriptPanel->width(), std::max(0, ClientHeight() - splitterPos_ - 2));
  } else {
    MemoPanel->hide();
    Splitter->hide();
    ScriptPanel->show();
    SetAlignOf(ScriptPanel, alClient);
  }
}

void TjqTextEditorBase::InsertText(const QString& text) {
  if (text.isEmpty()) return;
  if (activeBox_ == M1) {
    if (!M1->isReadOnly()) M1->insertPlainText(text);
  } else {
    InsertIntoScript(text);
  }
}

void TjqTextEditorBase::InsExprBtnClick() {
  InsertText(jqCurrentDesigner ? jqCurrentDesigner->PickExpression() : jqPickExpression());
}

void TjqTextEditorBase::InsDBBtnClick() {
  InsertText(jqCurrentDesigner ? jqCurrentDesigner->PickDBField() : jqPickDBField());
}

void TjqTextEditorBase::CutBtnClick() {
  if (activeBox_ == M1) {
    M1->cut();
  } else if (auto* memo = qobject_cast<TjqSyntaxMemo*>(activeBox_)) {
    memo->CutToClipboard();
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(activeBox_)) {
    edit->cut();
  }
}

void TjqTextEditorBase::CopyBtnClick() {
  if (auto* memo = qobject_cast<TjqSyntaxMemo*>(activeBox_)) {
    memo->CopyToClipboard();
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(activeBox_)) {
    edit->copy();
  }
}

void TjqTextEditorBase::PasteBtnClick() {
  if (auto* memo = qobject_cast<TjqSyntaxMemo*>(activeBox_)) {
    memo->PasteFromClipboard();
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(activeBox_)) {
    edit->paste();
  }
}

void TjqTextEditorBase::WordWrapBtnClick() {
  M1->setLineWrapMode(WordWrapBtn->Down() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TjqTextEditorBase::ScriptBtnClick() {
  if (!TextShown()) {
    // A band or dialog control has nothing but its script.
    ScriptBtn->SetDown(true);
    return;
  }
  const bool down = ScriptBtn->Down();
  const TAlignUpdate hold(this);
  if (down) ScriptPanel->move(ScriptPanel->x(), MemoPanel->y() + 1);
  ScriptPanel->setVisible(down);
  Splitter->setVisible(down);
  Splitter->move(Splitter->x(), MemoPanel->y() + 1);
  Splitter->setCursor(down ? Qt::SplitVCursor : Qt::ArrowCursor);
}

void TjqTextEditorBase::CancelBtnClick() { SetModalResult(mrCancel); }

void TjqTextEditorBase::ErrorPosition(const QString& error, int& line, int& column) {
  line = column = 0;
  const int slash = static_cast<int>(error.indexOf(QLatin1Char('/')));
  if (slash < 0) return;
  const int colon = static_cast<int>(error.indexOf(QLatin1Char(':')));
  line = error.mid(5, slash - 5).trimmed().toInt();
  column = error.mid(slash + 1, colon - slash - 1).trimmed().toInt();
}

void TjqTextEditorBase::OkBtnClick() {
  TStringList source, compiled, errors;
  source.AddStrings(ScriptLines());
  try {
    if (jqInterpreter) {
      jqInterpreter->PrepareScript(source, compiled, errors);
    } else {
      TjqInterpretator interpreter;
      interpreter.PrepareScript(source, compiled, errors);
    }
  } catch (const std::exception& e) {
    errors.Add(QString::fromUtf8(e.what()));
  }
  if (errors.Count() == 0) {
    SetModalResult(mrOk);
    return;
  }
  ShowErrors(LinesOf(errors));
}

void TjqTextEditorBase::FormResize() {
  HideErrors();
  if (MemoPanel->isVisible() && ClientHeight() - 40 < ScriptPanel->height()) {
    ScriptPanel->resize(ScriptPanel->width(), ClientHeight() / 2);
    AlignControls(this);
  }
}

void TjqTextEditorBase::resizeEvent(QResizeEvent* event) {
  TjqObjEditorForm::resizeEvent(event);
  FormResize();
}

bool TjqTextEditorBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Splitter) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
      const int y = static_cast<QMouseEvent*>(event)->position().toPoint().y();
      if (type == QEvent::MouseButtonPress) {
        dragging_ = true;
        dragY_ = y;
      } else if (dragging_) {
        const TAlignUpdate hold(this);
        ScriptPanel->resize(ScriptPanel->width(), ScriptPanel->height() + dragY_ - y);
        Splitter->move(Splitter->x(), Splitter->y() + y - dragY_);
        splitterPos_ = Splitter->y();
      }
      // Consumed: the form also filters the whole application while it previews keys, and a
      // second look at the same move would drag twice as far.
      return true;
    } else if (type == QEvent::MouseButtonRelease) {
      dragging_ = false;
      return true;
    }
  } else if (watched == M1 || watched == scriptBox_) {
    if (event->type() == QEvent::FocusIn) activeBox_ = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      HideErrors();
      if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        GuardEvent([&] { InsDBBtnClick(); });
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        return true;
      }
    }
  }
  return TjqObjEditorForm::eventFilter(watched, event);
}

// ---- with the syntax memo

TjqEditorForm::TjqEditorForm(TComponent* owner, QWidget* parent)
    : TjqTextEditorBase(owner, parent) {
  SetName(QStringLiteral("jqEditorForm"));
  EditTag = new TjqSpeedButton(this, Panel1);
  EditTag->SetName(QStringLiteral("EditTag"));
  EditTag->SetBounds(OkBtn->Left() + 30, 4, 24, 24);
  EditTag->SetFlat(true);
  EditTag->SetHint(jqLoadStr(53740));
  jqSetTextEditorGlyph(EditTag, EditTag->Name());
  EditTag->OnClick = [this](TObject*) { GuardEvent([&] { EditTagClick(); }); };
  ScriptMemo = new TjqSyntaxMemo(this, ScriptPanel);
  ScriptMemo->SetName(QStringLiteral("ScriptMemo"));
  ScriptMemo->SetSyntaxType(stPascal);
  SetScriptBox(ScriptMemo);
}

void TjqEditorForm::showEvent(QShowEvent* event) {
  // The tag editor belongs to an open designer window.
  EditTag->SetEnabled(jqCurrentDesigner != nullptr && jqTagEditor != nullptr);
  TjqTextEditorBase::showEvent(event);
}

void TjqEditorForm::EditTagClick() {
  // The tag of the view being edited, which the engine may have handed in; not the designer's
  // last selected object.
  if (jqCurrentDesigner && jqTagEditor && EditedView()) jqTagEditor(EditedView());
}

QStringList TjqEditorForm::ScriptLines() { return LinesOf(ScriptMemo->GetLines()); }

void TjqEditorForm::LoadScript(const QStringList& lines) {
  Assign(ScriptMemo->GetLines(), lines);
  ScriptMemo->ShowNotice(QString());
}

void TjqEditorForm::SetScriptFont(const QString& name, int size) {
  TFont font;
  font.SetName(name);
  font.SetSize(size);
  ScriptMemo->SetFont(font);
}

void TjqEditorForm::SetScriptReadOnly(bool value) { ScriptMemo->SetReadOnly(value); }

bool TjqEditorForm::IsScriptTemplate(const QStringList& lines) const {
  QString rest;
  for (const QString& line : lines) {
    for (QChar c : line) {
      if (c.unicode() > 32) rest += c;
    }
  }
  return rest.isEmpty() || rest.compare(QStringLiteral("beginend"), Qt::CaseInsensitive) == 0;
}

void TjqEditorForm::ShowErrors(const QStringList& errors) {
  int line = 0, column = 0;
  ErrorPosition(errors.front(), line, column);
  FocusBox(ScriptMemo);
  ScriptMemo->MoveCaret(column > 0 ? column : 1, line > 0 ? line : 1);
  ScriptMemo->ShowNotice(errors.front());
}

void TjqEditorForm::InsertIntoScript(const QString& text) { ScriptMemo->ReplaceSelection(text); }

// ---- with the plain script box

TjqEditorForm1::TjqEditorForm1(TComponent* owner, QWidget* parent)
    : TjqTextEditorBase(owner, parent) {
  SetName(QStringLiteral("jqEditorForm1"));
  ScriptMemo = new QPlainTextEdit(ScriptPanel);
  ScriptMemo->setObjectName(QStringLiteral("ScriptMemo"));
  ScriptMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  ScriptMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ScriptMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ErrorPanel = new QLabel(ScriptPanel);
  ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
  ErrorPanel->resize(ErrorPanel->width(), 18);
  ErrorPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ErrorPanel->setAutoFillBackground(true);
  SetAlignOf(ErrorPanel, alBottom);
  ErrorPanel->hide();
  SetScriptBox(ScriptMemo);
}

QStringList TjqEditorForm1::ScriptLines() { return LinesOf(ScriptMemo); }

void TjqEditorForm1::LoadScript(const QStringList& lines) {
  ScriptMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TjqEditorForm1::SetScriptFont(const QString& name, int size) {
  SetPlainFont(ScriptMemo, name, size);
}

void TjqEditorForm1::SetScriptReadOnly(bool value) { ScriptMemo->setReadOnly(value); }

bool TjqEditorForm1::IsScriptTemplate(const QStringList& lines) const {
  return lines.size() == 3 && lines[0].trimmed() == QStringLiteral("begin") &&
         lines[1].trimmed().isEmpty() && lines[2].trimmed() == QStringLiteral("end");
}

void TjqEditorForm1::ShowErrors(const QStringList& errors) {
  ErrorPanel->setText(QLatin1Char(' ') + errors.join(QLatin1Char(' ')));
  ErrorPanel->show();
  AlignControls(ScriptPanel);
  int line = 0, column = 0;
  ErrorPosition(errors.front(), line, column);
  FocusBox(ScriptMemo);
  QTextCursor cursor(ScriptMemo->document());
  if (line > 0) {
    const QTextBlock block = ScriptMemo->document()->findBlockByNumber(line - 1);
    if (block.isValid()) {
      cursor.setPosition(block.position() + std::clamp(column - 1, 0, block.length() - 1));
    } else {
      cursor.movePosition(QTextCursor::End);
    }
  }
  ScriptMemo->setTextCursor(cursor);
  ScriptMemo->ensureCursorVisible();
}

void TjqEditorForm1::InsertIntoScript(const QString& text) {
  if (!ScriptMemo->isReadOnly()) ScriptMemo->insertPlainText(text);
}

void TjqEditorForm1::HideErrors() {
  if (!ErrorPanel->isHidden()) {
    ErrorPanel->hide();
    AlignControls(ScriptPanel);
  }
}

}  // namespace quarnel
