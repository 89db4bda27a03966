#pragma once
// TRichEdit: the platform's own rich-edit component, as the first rich-text report object
// holds it: a hidden control that keeps, loads and saves rich text, offers the selection and
// lays the text out by range formatting. The text lives in its engine.
#include <QString>
#include <memory>

#include "platform/db/db_types.h"
#include "platform/graphics/font.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TStream;
class TRichEdit;

enum TNumberingStyle { nsNone, nsBullet };

// The selection's (or the default) character attributes of a TRichEdit.
class TTextAttributes final : public TObject {
  QUARNEL_OBJECT(TTextAttributes, TObject)

 public:
  TTextAttributes(TRichEdit& owner, bool selection) : owner_(owner), selection_(selection) {}
  QString Name() const;
  void SetName(const QString& name);
  quint8 Charset() const;
  void SetCharset(quint8 charset);
  TFontStyles Style() const;
  void SetStyle(TFontStyles style);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch pitch);
  TColor Color() const;
  void SetColor(TColor color);
  int Size() const;
  void SetSize(int points);
  void Assign(const TFont& font);
  void AssignTo(TFont& font) const;

 private:
  TRichEdit& owner_;
  bool selection_;
};

// The paragraph attributes of a TRichEdit's selection.
class TParaAttributes final : public TObject {
  QUARNEL_OBJECT(TParaAttributes, TObject)

 public:
  explicit TParaAttributes(TRichEdit& owner) : owner_(owner) {}
  TAlignment Alignment() const;
  void SetAlignment(TAlignment value);
  int FirstIndent() const;
  void SetFirstIndent(int points);
  int LeftIndent() const;
  void SetLeftIndent(int points);
  int RightIndent() const;
  void SetRightIndent(int points);
  TNumberingStyle Numbering() const;
  void SetNumbering(TNumberingStyle value);
  int Tab(int index) const;
  void SetTab(int index, int points);
  int TabCount() const;

 private:
  TRichEdit& owner_;
};

class TRichEdit : public TComponent {
  QUARNEL_OBJECT(TRichEdit, TComponent)

 public:
  explicit TRichEdit(TComponent* owner = nullptr);
  ~TRichEdit() override;

  TRichTextDocument& Engine() { return *engine_; }
  const TRichTextDocument& Engine() const { return *engine_; }
  TTextAttributes& SelAttributes() { return selAttributes_; }
  TTextAttributes& DefAttributes() { return defAttributes_; }
  TParaAttributes& Paragraph() { return paragraph_; }

  QString Text() const { return engine_->Text(); }
  void SetText(const QString& text) { engine_->SetText(text); }
  int GetTextLen() const { return engine_->TextLength(); }
  void Clear() { engine_->Clear(); }

  int SelStart() const { return engine_->SelStart(); }
  void SetSelStart(int start) { engine_->SetSelection(start, 0); }
  int SelLength() const { return engine_->SelLength(); }
  void SetSelLength(int length) { engine_->SetSelection(engine_->SelStart(), length); }
  QString SelText() const { return engine_->SelText(); }
  void SetSelText(const QString& text) { engine_->ReplaceSelection(text); }

  bool PlainText() const { return engine_->PlainText(); }
  void SetPlainText(bool value) { engine_->SetPlainText(value); }

  // The lines' streams: RTF unless PlainText, retried in the other format; "Failed to Load
  // Stream" when both fail. Saving writes RTF, or cp1251 text in plain-text mode.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

  // EM_FORMATRANGE; nullptr clears the kept layouts.
  int FormatRange(TFormatRange* range, bool render);

 private:
  std::unique_ptr<TRichTextDocument> engine_;
  TTextAttributes selAttributes_{*this, true};
  TTextAttributes defAttributes_{*this, false};
  TParaAttributes paragraph_{*this};
};

}  // namespace quarnel
