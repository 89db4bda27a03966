#pragma once
// TRichEdit: the platform's own rich-edit component, as the first rich-text report object
// holds it: a hidden control that keeps, loads and saves rich text, offers the selection and
// lays the text out by range formatting. The text lives in its engine.
#include <QString>
#include <memory>

#include "platform/richtext/rich_text_document.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TStream;

class TRichEdit : public TComponent {
  QUARNEL_OBJECT(TRichEdit, TComponent)

 public:
  explicit TRichEdit(TComponent* owner = nullptr);
  ~TRichEdit() override;

  TRichTextDocument& Engine() { return *engine_; }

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
};

}  // namespace quarnel
