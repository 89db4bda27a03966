#include "components/rich_edit_strings.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <vector>

#include "components/rich_edit.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace quarnel {

namespace {

struct TRichConversionFormat {
  QString Extension;
  bool PlainText = false;
  TConversionFactory Create;
};

std::vector<TRichConversionFormat>& ConversionFormats() {
  static std::vector<TRichConversionFormat> formats = {
      {QStringLiteral("txt"), true, [] { return std::make_unique<TConversion>(); }},
      {QStringLiteral("rtf"), false, [] { return std::make_unique<TConversion>(); }},
  };
  return formats;
}

constexpr qint64 kChunk = 64 * 1024;

}  // namespace

qint64 TConversion::ConvertReadStream(TStream& stream, char* buffer, qint64 size) {
  return stream.Read(buffer, size);
}

qint64 TConversion::ConvertWriteStream(TStream& stream, const char* buffer, qint64 size) {
  return stream.Write(buffer, size);
}

void RegisterConversionFormat(const QString& extension, bool plainText, TConversionFactory create) {
  ConversionFormats().insert(
      ConversionFormats().begin(),
      TRichConversionFormat{extension.toLower(), plainText, std::move(create)});
}

TRichEditStrings::TRichEditStrings(TKzCustomRichEdit& owner) : owner_(owner) {}

TRichEditStrings::~TRichEditStrings() = default;

int TRichEditStrings::Count() const {
  const QTextDocument& doc = owner_.Engine().Document();
  int count = doc.blockCount();
  if (doc.lastBlock().length() <= 1) --count;  // an empty last line does not count
  return count;
}

bool TRichEditStrings::LineRange(int index, int& start, int& end) const {
  const QTextDocument& doc = owner_.Engine().Document();
  if (index < 0 || index >= doc.blockCount()) return false;
  const QTextBlock b = doc.findBlockByNumber(index);
  start = b.position();
  end = b.position() + b.length() - 1;
  return true;
}

QString TRichEditStrings::Get(int index) const {
  int start = 0, end = 0;
  if (!LineRange(index, start, end)) return QString();
  // The whole line, however long.
  return owner_.Engine().TextRange(start, end);
}

void TRichEditStrings::ReplaceRange(int start, int end, const QString& text) {
  TRichTextDocument& engine = owner_.Engine();
  engine.SetSelection(start, end - start);
  // The line list's own replacements do not select what they inserted.
  owner_.ReplaceSelectionFromLines(text);
}

void TRichEditStrings::Put(int index, const QString& s) {
  int start = 0, end = 0;
  if (!LineRange(index, start, end)) return;
  ReplaceRange(start, end, s);
}

void TRichEditStrings::Insert(int index, const QString& s) {
  if (index < 0) return;
  int start = 0, end = 0;
  if (LineRange(index, start, end)) {
    ReplaceRange(start, start, s + QLatin1Char('\r'));
    return;
  }
  if (!LineRange(index - 1, start, end) || end == start) return;
  ReplaceRange(end, end, QLatin1Char('\r') + s);
}

void TRichEditStrings::Delete(int index) {
  int start = 0, end = 0;
  if (!LineRange(index, start, end)) return;
  int next = 0, nextEnd = 0;
  ReplaceRange(start, LineRange(index + 1, next, nextEnd) ? next : end, QString());
}

void TRichEditStrings::Clear() { owner_.Clear(); }

void TRichEditStrings::SetText(const QString& text) {
  TRichTextDocument& engine = owner_.Engine();
  auto change = std::move(engine.OnChange);
  engine.OnChange = nullptr;
  try {
    TStrings::SetText(text);
  } catch (...) {
    engine.OnChange = std::move(change);
    throw;
  }
  engine.OnChange = std::move(change);
}

void TRichEditStrings::AddStrings(const TStrings& strings) {
  auto selChange = std::move(owner_.OnSelectionChange);
  owner_.OnSelectionChange = nullptr;
  try {
    TStrings::AddStrings(strings);
  } catch (...) {
    owner_.OnSelectionChange = std::move(selChange);
    throw;
  }
  owner_.OnSelectionChange = std::move(selChange);
}

void TRichEditStrings::SetUpdateState(bool updating) { owner_.SetRedraw(!updating); }

bool TRichEditStrings::RtfBase() const {
  switch (format_) {
    case sfRichText:
      return true;
    case sfPlainText:
      return false;
    case sfDefault:
      break;
  }
  return !owner_.PlainText();
}

unsigned TRichEditStrings::LoadFormatCode() const {
  unsigned code = RtfBase() ? SF_RTF : SF_TEXT;
  if (code == SF_RTF && (mode_ & smPlainRtf)) code |= SFF_PLAINRTF;
  if (code == SF_TEXT && (mode_ & smUnicode)) code |= SF_UNICODE;
  if (mode_ & smSelection) code |= SFF_SELECTION;
  return code;
}

unsigned TRichEditStrings::SaveFormatCode() const {
  unsigned code = RtfBase() ? SF_RTF : SF_TEXT;
  if (code == SF_RTF) {
    if (mode_ & smNoObjects) code = SF_RTFNOOBJS;
    if (mode_ & smPlainRtf) code |= SFF_PLAINRTF;
  } else if (mode_ & smUnicode) {
    code |= SF_UNICODE;
  }
  if (mode_ & smSelection) code |= SFF_SELECTION;
  return code;
}

TConversion& TRichEditStrings::Conversion(std::unique_ptr<TConversion>& own) const {
  if (converter_) return *converter_;
  own = owner_.CreateConversion();
  return *own;
}

void TRichEditStrings::LoadFromStream(TStream& stream) {
  std::unique_ptr<TConversion> own;
  TConversion& conversion = Conversion(own);
  // The whole rest of the stream at once: no chunk boundary can split a line break.
  QByteArray data;
  try {
    std::vector<char> buffer(kChunk);
    for (;;) {
      const qint64 got = conversion.ConvertReadStream(stream, buffer.data(), kChunk);
      if (got <= 0) break;
      data.append(buffer.data(), got);
    }
  } catch (const Exception&) {
    throw EOutOfResources(QStringLiteral("Failed to Load Stream"));
  }
  const unsigned code = LoadFormatCode();
  TRichStreamOptions options;
  options.Rtf = (code & 0x3) == SF_RTF;
  options.Unicode = code & SF_UNICODE;
  options.Selection = code & SFF_SELECTION;
  owner_.Engine().StreamInWithFallback(data, options);
  owner_.Engine().SetSelection(0, 0);
}

void TRichEditStrings::SaveToStream(TStream& stream) {
  std::unique_ptr<TConversion> own;
  TConversion& conversion = Conversion(own);
  const unsigned code = SaveFormatCode();
  TRichStreamOptions options;
  options.Rtf = (code & 0x3) != SF_TEXT;
  options.NoObjects = (code & 0x3) == SF_RTFNOOBJS;
  options.Unicode = code & SF_UNICODE;
  options.Selection = code & SFF_SELECTION;
  const QByteArray data = owner_.Engine().StreamOut(options);
  try {
    for (qint64 at = 0; at < data.size();) {
      const qint64 n = qMin<qint64>(kChunk, data.size() - at);
      const qint64 put = conversion.ConvertWriteStream(stream, data.constData() + at, n);
      if (put != n) throw EWriteError(QStringLiteral("stream write error"));
      at += n;
    }
  } catch (const Exception&) {
    throw EOutOfResources(QStringLiteral("Failed to Save Stream"));
  }
}

template <typename Op>
void TRichEditStrings::WithFileFormat(const QString& fileName, Op op) {
  const QString extension = QFileInfo(fileName).suffix().toLower();
  const TRichStreamFormat saved = format_;
  const TRichConversionFormat* found = nullptr;
  for (const TRichConversionFormat& f : ConversionFormats())
    if (f.Extension == extension) {
      found = &f;
      break;
    }
  try {
    if (found) {
      if (!converter_) converter_ = found->Create();
      format_ = found->PlainText ? sfPlainText : sfRichText;
    }
    op();
  } catch (...) {
    format_ = saved;
    converter_.reset();
    throw;
  }
  format_ = saved;
}

void TRichEditStrings::LoadFromFile(const QString& fileName) {
  WithFileFormat(fileName, [&] {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
  });
}

void TRichEditStrings::SaveToFile(const QString& fileName) {
  WithFileFormat(fileName, [&] {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
  });
}

}  // namespace quarnel
