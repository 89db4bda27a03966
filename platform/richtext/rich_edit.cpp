#include "platform/richtext/rich_edit.h"

#include "platform/rtl/streams.h"

namespace quarnel {

TRichEdit::TRichEdit(TComponent* owner)
    : TComponent(owner), engine_(std::make_unique<TRichTextDocument>()) {}

TRichEdit::~TRichEdit() = default;

void TRichEdit::LoadFromStream(TStream& stream) {
  const qint64 start = stream.Position();
  const QByteArray data = stream.ReadBytes(stream.Size() - start);
  TRichStreamOptions options;
  options.Rtf = !engine_->PlainText();
  engine_->StreamInWithFallback(data, options);
}

void TRichEdit::SaveToStream(TStream& stream) const {
  TRichStreamOptions options;
  options.Rtf = !engine_->PlainText();
  stream.WriteBytes(engine_->StreamOut(options));
}

int TRichEdit::FormatRange(TFormatRange* range, bool render) {
  if (!range) {
    engine_->ClearFormatCache();
    return 0;
  }
  return engine_->FormatRange(*range, render);
}

}  // namespace quarnel
