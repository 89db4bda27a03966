#pragma once
// The memo and script editors of report objects. TjqEditorForm edits the script in a
// TjqSyntaxMemo; TjqEditorForm1 in a plain box with an error strip. Both share the text box,
// toolbar, splitter and the OK path in TjqTextEditorBase; the designer window owns one of them
// and reuses it for every edit.
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include "engine/model/designer_protocol.h"

namespace quarnel {

class TjqSpeedButton;
class TjqSyntaxMemo;
class TjqView;

class TjqTextEditorBase : public TjqObjEditorForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqTextEditorBase, TjqObjEditorForm)

 public:
  ~TjqTextEditorBase() override;

  int ShowEditor(TjqView* view) override;

  QWidget* Panel1;
  TjqSpeedButton *InsExprBtn, *InsDBBtn, *CutBtn, *CopyBtn, *PasteBtn, *WordWrapBtn, *ScriptBtn,
      *CancelBtn, *OkBtn;
  QWidget* MemoPanel;
  QPlainTextEdit* M1;
  QWidget* Splitter;
  QWidget* ScriptPanel;

  TjqView* EditedView() const { return view_; }
  bool ShowScript() const { return showScript_; }
  int SplitterPos() const { return splitterPos_; }
  // The box that had the focus last: M1 or the script box.
  QWidget* ActiveBox() const { return activeBox_; }

  void InsExprBtnClick();
  void InsDBBtnClick();
  void CutBtnClick();
  void CopyBtnClick();
  void PasteBtnClick();
  void WordWrapBtnClick();
  void ScriptBtnClick();
  void OkBtnClick();
  void CancelBtnClick();

  // The script box's lines and a few operations on it.
  virtual QStringList ScriptLines() = 0;

 protected:
  TjqTextEditorBase(TComponent* owner, QWidget* parent);
  // Made by the derived constructor, then handed to the base.
  void SetScriptBox(QWidget* box);
  virtual void LoadScript(const QStringList& lines) = 0;
  virtual void SetScriptFont(const QString& name, int size) = 0;
  virtual void SetScriptReadOnly(bool value) = 0;
  virtual bool IsScriptTemplate(const QStringList& lines) const = 0;
  virtual void ShowErrors(const QStringList& errors) = 0;
  virtual void InsertIntoScript(const QString& text) = 0;
  virtual void HideErrors() {}
  // "Line l/c: message": l and c, or 0 without a "/".
  static void ErrorPosition(const QString& error, int& line, int& column);
  void FocusBox(QWidget* box);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  QWidget* scriptBox_ = nullptr;

 private:
  void InsertText(const QString& text);
  void FormResize();
  bool TextShown() const;
  void ApplyLayout();

  TjqView* view_ = nullptr;
  QWidget* activeBox_ = nullptr;
  bool showScript_ = true;
  int splitterPos_ = 100;
  bool dragging_ = false;
  int dragY_ = 0;
};

class TjqEditorForm final : public TjqTextEditorBase {
  Q_OBJECT
  QUARNEL_OBJECT(TjqEditorForm, TjqTextEditorBase)

 public:
  explicit TjqEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  TjqSyntaxMemo* ScriptMemo;
  TjqSpeedButton* EditTag;
  // Opens the tag editor for the view being edited.
  void EditTagClick();

  QStringList ScriptLines() override;

 protected:
  void LoadScript(const QStringList& lines) override;
  void SetScriptFont(const QString& name, int size) override;
  void SetScriptReadOnly(bool value) override;
  bool IsScriptTemplate(const QStringList& lines) const override;
  void ShowErrors(const QStringList& errors) override;
  void InsertIntoScript(const QString& text) override;
  void showEvent(QShowEvent* event) override;
};

class TjqEditorForm1 final : public TjqTextEditorBase {
  Q_OBJECT
  QUARNEL_OBJECT(TjqEditorForm1, TjqTextEditorBase)

 public:
  explicit TjqEditorForm1(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QPlainTextEdit* ScriptMemo;
  QLabel* ErrorPanel;

  QStringList ScriptLines() override;

 protected:
  void LoadScript(const QStringList& lines) override;
  void SetScriptFont(const QString& name, int size) override;
  void SetScriptReadOnly(bool value) override;
  bool IsScriptTemplate(const QStringList& lines) const override;
  void ShowErrors(const QStringList& errors) override;
  void InsertIntoScript(const QString& text) override;
  void HideErrors() override;
};

}  // namespace quarnel
