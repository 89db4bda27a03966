#include "report_export/text/text_export.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "report_export/matrix/view_picture.h"
#include "report_export/text/text_export_dialogs.h"

namespace quarnel {

namespace {

// 6.5 page pixels per column at scale 1 (lines: kTextLinePixels).
constexpr double kColumnPixels = 6.5;
// Far beyond any paper: a column past this is a fault of the input, not a layout.
constexpr int kMaxColumns = 1 << 16;
constexpr int kInitialLines = 201;

// Code-page-866 bytes of the eleven frame codes, indexed by code.
constexpr std::array<unsigned char, 16> kPseudographic = {
    ' ', ' ', ' ', 0xC0, ' ', 0xB3, 0xDA, 0xC3, ' ', 0xD9, 0xC4, 0xC1, 0xBF, 0xB4, 0xC2, 0xC5};

// The 1251-to-866 byte table; bytes 866 lacks become '?'.
const std::array<char, 256>& AnsiToOemTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      if (b < 0x80) {
        t[size_t(b)] = char(b);
        continue;
      }
      const QChar ch = CodePageToChar(TCodePage::Cp1251, uchar(b));
      const int oem = CharToCodePage(TCodePage::Cp866, ch.unicode());
      t[size_t(b)] = oem < 0 ? kReplacementByte : char(oem);
    }
    return t;
  }();
  return table;
}

// Whether a text shows no character: empty or white space alone, as trimming would leave it,
// told without making the trimmed copy.
bool IsBlank(const QString& text) {
  for (const QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

bool IsRightAligned(const TjqTextRec& rec) {
  // Rotated text runs along Y; its X is a line position, not a text edge.
  return (rec.Alignment & (jqtaHorzMask | jqtaVertical)) == jqtaRight;
}

}  // namespace

bool jqItemsApart(const TjqTextRec* previous, const TjqTextRec& item) {
  if (!previous || IsBlank(previous->Text)) return false;
  // A drawing rectangle reaches one pixel past its object: objects that touch share it.
  return previous->DrawRect.Right <= item.DrawRect.Left + 1;
}

char jqFrameChar(quint8 code, bool pseudographic) {
  if (code >= kPseudographic.size() || kPseudographic[code] == ' ') return ' ';
  if (pseudographic) return char(kPseudographic[code]);
  if (code == (fcUp | fcDown)) return '|';
  if (code == (fcLeft | fcRight)) return '-';
  return '+';
}

QByteArray jqTextExportBytes(const QString& text, bool oem) {
  QByteArray bytes = EncodeCodePage(TCodePage::Cp1251, text);
  if (oem) {
    const auto& table = AnsiToOemTable();
    for (char& b : bytes) b = table[uchar(b)];
  }
  return bytes;
}

void jqAppendTextExportBytes(std::string& out, const QString& text, bool oem) {
  // The bytes of Latin-1 and Cyrillic characters, looked up without a call: nearly every
  // report's text keeps to them.
  static const std::array<short, 0x500> kDirect = [] {
    std::array<short, 0x500> t{};
    for (char32_t c = 0; c < t.size(); ++c) t[c] = short(CharToCodePage(TCodePage::Cp1251, c));
    return t;
  }();
  const size_t start = out.size();
  out.resize(start + size_t(text.size()));
  char* p = out.data() + start;
  const QChar* in = text.constData();
  const qsizetype n = text.size();
  // Eight characters at a time, where each is ASCII or a Cyrillic letter from А to я (U+0410 to
  // U+044F, bytes C0 to FF): most words of a report. Any other character goes one at a time
  // with the seven after it.
  // The last eight of a text of eight or more go at once as well, over characters done
  // already where their bytes stand one to one behind them.
  qsizetype scalarUntil = 0;
  for (qsizetype i = 0; i < n; ++i) {
#if defined(__SSE2__)
    if (i >= scalarUntil && n >= 8 && (n - i >= 8 || p - (out.data() + start) == i)) {
      const qsizetype back = std::max<qsizetype>(0, 8 - (n - i));
      i -= back;
      p -= back;
      // Unsigned 16-bit comparisons, as signed ones of the values with their top bit flipped.
      const __m128i top = _mm_set1_epi16(short(0x8000));
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      const __m128i ascii = _mm_cmplt_epi16(_mm_xor_si128(u, top), _mm_set1_epi16(short(0x8080)));
      const __m128i cyrillic =
          _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(u, _mm_set1_epi16(0x0410)), top),
                          _mm_set1_epi16(short(0x8040)));
      if (_mm_movemask_epi8(_mm_or_si128(ascii, cyrillic)) == 0xFFFF) {
        const __m128i bytes = _mm_sub_epi16(u, _mm_and_si128(cyrillic, _mm_set1_epi16(0x0350)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(bytes, bytes));
        p += 8;
        i += 7;
        continue;
      }
      i += back;
      p += back;
      scalarUntil = i + 8;
    }
#endif
    char32_t ch = in[i].unicode();
    int b;
    if (ch < kDirect.size()) {
      b = kDirect[ch];
    } else {
      // A surrogate pair is one character (one byte).
      if (QChar::isHighSurrogate(ch) && i + 1 < n && in[i + 1].isLowSurrogate()) {
        ch = QChar::surrogateToUcs4(in[i], in[i + 1]);
        ++i;
      }
      b = CharToCodePage(TCodePage::Cp1251, ch);
    }
    *p++ = b < 0 ? kReplacementByte : char(b);
  }
  out.resize(size_t(p - out.data()));
  if (oem) {
    const auto& table = AnsiToOemTable();
    for (size_t k = start; k < out.size(); ++k) out[k] = table[uchar(out[k])];
  }
}

void TjqTextPageLine::PadTo(int length) {
  if (Text.size() >= length) return;
  Text.append(length - Text.size(), ' ');
  Frame.append(length - Frame.size(), '\0');
}

TjqTextExport::TjqTextExport(TComponent* owner) : TjqTextExport(owner, NoRegistration{}) {
  RegisterAs(jqLoadStr(55212) + QStringLiteral(" (*.txt)"), QStringLiteral("*.txt"));
}

TjqTextExport::TjqTextExport(TComponent* owner, NoRegistration) : TjqExportFilter(owner) {
  ShowDialog = true;
  // The collector copies what it needs of each view during the call.
  TakesSharedViews = true;
}

TjqTextExport::~TjqTextExport() { UnRegister(); }

void TjqTextExport::RegisterAs(const QString& description, const QString& fileMask) {
  registered_ = jqRegisterExportFilter(this, description, fileMask);
}

void TjqTextExport::UnRegister() {
  // Only an entry of our own: a second filter of a class is refused at registration, and its
  // destructor must not take the first one's entry away.
  if (!registered_) return;
  registered_ = false;
  jqUnRegisterExportFilter(this);
}

void TjqTextExport::CheckScale(const char* property, double value) {
  if (std::isfinite(value) && value > 0) return;
  throw ETextExportError(QStringLiteral("%1 must be a positive number; it is %2")
                             .arg(QLatin1String(property), QString::number(value)));
}

double TjqTextExport::ScaleFromText(const QString& text) {
  try {
    const double value = jqStrToFloat(text);
    return std::isfinite(value) && value > 0 ? value : 1.0;
  } catch (const EConvertError&) {
    return 1.0;
  }
}

int TjqTextExport::RoundedIndex(double value, int limit, const char* what) {
  // Well inside the limit (every text of a page): the nearest index, halves to even, without
  // the library's call.
  if (std::fabs(value) < limit) return jqRoundPx(value);
  const double rounded = std::nearbyint(value);
  if (!(std::fabs(rounded) <= limit))
    throw ETextExportError(
        QStringLiteral("An item lies too far outside the page for a text export: %1 %2 (the "
                       "limit is %3)")
            .arg(QLatin1String(what), QString::number(value, 'g', 12))
            .arg(limit));
  return int(rounded);
}

int TjqTextExport::TextLineOf(int y) const {
  CheckScale("ScaleY", ScaleY);
  const double line = y / (kTextLinePixels / ScaleY);
  if (line < 0) return 0;
  return RoundedIndex(line, kMaxTextLines, "text line");
}

int TjqTextExport::ColumnOf(double x) const {
  CheckScale("ScaleX", ScaleX);
  return RoundedIndex(x / (kColumnPixels / ScaleX), kMaxColumns, "column");
}

int TjqTextExport::LastUsedLine() const {
  for (int i = int(TextChains.size()) - 1; i >= 0; --i)
    if (TextChains[size_t(i)]) return i;
  return -1;
}

namespace {

bool IsRotated(const TjqTextRec& rec) { return rec.Alignment & jqtaVertical; }

// Whether the line holds a text that is not rotated.
bool HoldsUprightText(const TjqTextRec* item) {
  for (; item; item = item->Next.get())
    if (!IsRotated(*item) && !IsBlank(item->Text)) return true;
  return false;
}

}  // namespace

std::vector<int> TjqTextExport::SeparateRotatedTexts() {
  std::vector<int> inserted;
  for (int line = 0; line < int(TextChains.size()); ++line) {
    if (!HoldsUprightText(TextChains[size_t(line)].get())) continue;
    // The rotated texts of the line, taken out of its chain in order.
    std::vector<std::unique_ptr<TjqTextRec>> rotated;
    for (std::unique_ptr<TjqTextRec>* link = &TextChains[size_t(line)]; *link;) {
      if (IsRotated(**link) && !IsBlank((*link)->Text)) {
        std::unique_ptr<TjqTextRec> rec = std::move(*link);
        *link = std::move(rec->Next);
        rotated.push_back(std::move(rec));
      } else {
        link = &(*link)->Next;
      }
    }
    for (std::unique_ptr<TjqTextRec>& rec : rotated) {
      const int first = TextLineOf(std::max(rec->DrawRect.Top, 0));
      const int last = TextLineOf(std::max(rec->DrawRect.Bottom, 0));
      int target = -1;
      for (int i = first; i <= last && target < 0; ++i)
        if (i != line &&
            (size_t(i) >= TextChains.size() || !HoldsUprightText(TextChains[size_t(i)].get())))
          target = i;
      if (target < 0) {
        TextChains.insert(TextChains.begin() + line, nullptr);
        inserted.push_back(line);
        target = line++;
      }
      jqInsertTextRec(TextChains, std::move(rec), target);
    }
  }
  return inserted;
}

void TjqTextExport::WriteLine(QByteArray bytes) {
  Q_ASSERT(OutputStream);
  if (!OutputStream) return;
  bytes += "\r\n";
  OutputStream->WriteBuffer(bytes.constData(), bytes.size());
}

void TjqTextExport::WriteBytes(const std::string& bytes) {
  Q_ASSERT(OutputStream);
  if (!OutputStream || bytes.empty()) return;
  OutputStream->WriteBuffer(bytes.data(), qint64(bytes.size()));
}

int TjqTextExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqTXTExportForm form;
  form.CB1->setChecked(KillEmptyLines);
  form.CB2->setChecked(ConvertToOEM);
  form.CB3->setChecked(ExportFrames);
  form.CB4->setChecked(UsePseudographic);
  form.CB5->setChecked(PageBreaks);
  form.E1->setText(FloatToStr(ScaleX));
  form.E2->setText(FloatToStr(ScaleY));
  form.CB3Click();
  const int result = form.ShowModal();
  // Whatever the result: Cancel keeps the changed settings too, it only stops the export.
  ScaleX = ScaleFromText(form.E1->text());
  ScaleY = ScaleFromText(form.E2->text());
  KillEmptyLines = form.CB1->isChecked();
  ConvertToOEM = form.CB2->isChecked();
  ExportFrames = form.CB3->isChecked();
  UsePseudographic = form.CB4->isChecked();
  PageBreaks = form.CB5->isChecked();
  return result;
}

void TjqTextExport::OnBeginDoc() {
  CheckScale("ScaleX", ScaleX);
  CheckScale("ScaleY", ScaleY);
}

void TjqTextExport::OnBeginPage() {
  // The page before's records serve this page's texts, made anew in place: allocating a record
  // and freeing it was a good part of what a text cost.
  for (std::unique_ptr<TjqTextRec>& head : TextChains) {
    for (std::unique_ptr<TjqTextRec> rec = std::move(head); rec;) {
      std::unique_ptr<TjqTextRec> next = std::move(rec->Next);
      TjqTextRec* raw = rec.get();
      // The text's room stays with the record (see OnText).
      QString room = std::move(raw->Text);
      raw->~TjqTextRec();
      new (raw) TjqTextRec();
      room.truncate(0);
      raw->Text = std::move(room);
      spare_.push_back(std::move(rec));
      rec = std::move(next);
    }
  }
  ClearLines();
  TextChains.resize(kInitialLines);
  keptView_ = nullptr;
  keptRec_ = nullptr;
  heldTop_ = 0;
}

std::unique_ptr<TjqTextRec> TjqTextExport::NewTextRec() {
  if (spare_.empty()) return std::make_unique<TjqTextRec>();
  std::unique_ptr<TjqTextRec> rec = std::move(spare_.back());
  spare_.pop_back();
  return rec;
}

void TjqTextExport::OnText(const TRect& drawRect, int x, TjqView* view, int lineFrameTyp,
                           const QString& text, int y) {
  if (!view) return;
  // Nearly every line is a plain memo's: its class is told without the cast's search.
  auto* memo = typeid(*view) == typeid(TjqMemoView) ? static_cast<TjqMemoView*>(view)
                                                    : dynamic_cast<TjqMemoView*>(view);
  // The lines of one drawing of a memo come one after another, top to bottom.
  const bool sameDrawing = view == keptView_ && drawRect == keptRect_;
  if (!sameDrawing) {
    keptView_ = view;
    keptRect_ = drawRect;
    keptRec_ = nullptr;
    heldTop_ = 0;
  }
  // A line wholly outside its memo's box is clipped away on the page (the box's rows run from
  // its top to its bottom less one): laid out by position it would land among the lines of the
  // objects below or above (a bottom-aligned or centred text longer than its box).
  // A line whose height is not known (none laid out) counts as shown.
  const bool below = qint64(y) >= qint64(drawRect.Bottom) - 1;
  const bool above = memo && memo->LineStep > 0 && qint64(y) + memo->LineStep <= drawRect.Top;
  if (memo && !(memo->Alignment & jqtaVertical) && drawRect.Bottom > drawRect.Top &&
      (below || above)) {
    // The frame's top and bottom ride on the first and last lines: a hidden one hands them on
    // to the nearest line shown, so the box stays closed.
    if (below && keptRec_)
      keptRec_->FrameTyp |= lineFrameTyp & frBottom;
    else
      heldTop_ |= lineFrameTyp & frTop;
    return;
  }
  std::unique_ptr<TjqTextRec> rec = NewTextRec();
  keptRec_ = memo ? rec.get() : nullptr;
  rec->X = x;
  // Copied into the record's own room, kept from page to page, rather than shared: the page
  // reader then writes the next value into the room of this one, and neither allocates.
  if (rec->Text.isDetached() && rec->Text.capacity() >= text.size()) {
    rec->Text.resize(text.size());
    std::copy_n(text.constData(), text.size(), rec->Text.data());
  } else {
    rec->Text = QString(text.constData(), text.size());
  }
  rec->FontColor = 0;
  rec->FillColor = view->FillColor;
  rec->DrawRect = drawRect;
  rec->FrameTyp = lineFrameTyp | heldTop_;
  heldTop_ = 0;
  if (memo) {
    const QString& fontName = memo->Font.Name();  // shared, not copied, when it fits
    rec->FontName = fontName.size() <= 32 ? fontName : fontName.left(32);
    rec->FontSize = memo->Font.Size();
    rec->FontStyle = jqFontStyleToInt(memo->Font.Style());
    rec->FontColor = memo->Font.Color();
    rec->FontCharset = memo->Font.Charset();
    rec->Alignment = memo->Alignment;
    if (IsRightAligned(*rec)) rec->X = drawRect.Right;
  }
  // The line of the object's top plus the line's own offset in it, each rounded: objects that
  // start at one top share a line whatever their vertical alignment moves their text by (a
  // centred cross-tab label beside its top-aligned values).
  // The texts of a band's row come one after another with one top and one line position:
  // the line found for the last of them serves them all.
  if (drawRect.Top != lastTop_ || y != lastY_ || ScaleY != lastScaleY_ || lastLine_ < 0) {
    if (drawRect.Top >= 0 && drawRect.Top <= y) {
      const double offset = (y - drawRect.Top) / (kTextLinePixels / ScaleY);
      lastLine_ = TextLineOf(drawRect.Top) + RoundedIndex(offset, kMaxTextLines, "text line");
    } else {
      lastLine_ = TextLineOf(y);
    }
    lastTop_ = drawRect.Top;
    lastY_ = y;
    lastScaleY_ = ScaleY;
  }
  AddTextRec(std::move(rec), lastLine_);
}

void TjqTextExport::OnData(int x, int y, TjqView* view) { AddRichText(x, y, view); }

bool TjqTextExport::AddRichText(int x, int y, TjqView* view) {
  // Only add-in objects hold rich text; memos come by the thousand.
  if (!view || view->TypeCode != otAddIn) return false;
  const std::optional<QStringList> paragraphs = jqRichViewParagraphs(view);
  if (!paragraphs) return false;
  const int n = int(paragraphs->size());
  // The object's lines at the export's line pitch; never a paragraph below the object, where
  // it would join the texts under it.
  const int lineCount = std::max(1, int(view->Height / kTextLinePixels));
  for (int slot = 0, k = 0; slot < lineCount && k < n; ++slot) {
    const int until = slot + 1 == lineCount ? n : std::max(k + 1, (slot + 1) * n / lineCount);
    QStringList joined;
    for (; k < until; ++k)
      if (!(*paragraphs)[k].trimmed().isEmpty()) joined << (*paragraphs)[k].trimmed();
    if (joined.isEmpty()) continue;
    const int top = y + int(slot * kTextLinePixels);
    std::unique_ptr<TjqTextRec> rec = NewTextRec();
    rec->X = x;
    rec->Text = joined.join(QLatin1Char(' '));
    rec->FontName = QStringLiteral("Arial");
    rec->FontSize = 10;
    rec->FillColor = view->FillColor;
    rec->DrawRect =
        TRect(x, top, x + view->Width, std::min(top + int(kTextLinePixels), y + view->Height));
    AddTextRec(std::move(rec), TextLineOf(top));
  }
  return true;
}

void TjqTextExport::AddTextRec(std::unique_ptr<TjqTextRec> rec, int lineIndex) {
  jqInsertTextRec(TextChains, std::move(rec), lineIndex);
}

void jqInsertTextRec(std::vector<std::unique_ptr<TjqTextRec>>& chains,
                     std::unique_ptr<TjqTextRec> rec, int lineIndex) {
  lineIndex = std::max(lineIndex, 0);
  if (size_t(lineIndex) >= chains.size()) chains.resize(size_t(lineIndex) + 1);
  std::unique_ptr<TjqTextRec>& head = chains[size_t(lineIndex)];
  if (!head || head->X >= rec->X) {
    rec->Next = std::move(head);
    head = std::move(rec);
    return;
  }
  TjqTextRec* p = head.get();
  while (p->Next && p->Next->X < rec->X) p = p->Next.get();
  rec->Next = std::move(p->Next);
  p->Next = std::move(rec);
}

void TjqTextExport::OnEndPage() {
  SeparateRotatedTexts();
  pageLines_.clear();
  const int last = LastUsedLine();
  for (int line = 0; line <= last; ++line) {
    const TjqTextRec* item = TextChains[size_t(line)].get();
    if (!item && KillEmptyLines) continue;
    int r = int(pageLines_.size());
    std::string& buffer = line_;
    buffer.clear();
    int c = 0;  // the running column: where the last text ended, not the buffer's length
    const TjqTextRec* previous = nullptr;
    for (; item; previous = item, item = item->Next.get()) {
      std::string& text = text_;
      text.clear();
      jqAppendTextExportBytes(text, item->Text, false);
      int p = ColumnOf(item->X);
      if (IsRightAligned(*item)) p -= int(text.size());
      if (ExportFrames) p = InsideOwnFrame(*item, p, int(text.size()));
      // Texts of objects that stand apart on the page stay apart here too.
      if (jqItemsApart(previous, *item) && !text.empty()) p = std::max(p, c + 1);
      if (p - c > 0) buffer.append(size_t(p - c), ' ');
      buffer += text;
      c = p + int(text.size());
      if (ExportFrames && item->FrameTyp != 0) DrawFrame(*item, r);
    }
    MergeLine(r, buffer);
  }
  if (PageBreaks) pageLines_.push_back({QByteArray(1, '\f'), QByteArray(1, '\0')});

  // The page goes out in one piece. Frame cells exist only where frames are exported: without
  // them and without the OEM page the lines go out as they stand.
  const auto& oem = AnsiToOemTable();
  const bool perByte = ExportFrames || ConvertToOEM;
  std::string& out = page_;
  out.clear();
  for (const TjqTextPageLine& entry : pageLines_) {
    const size_t start = out.size();
    out.append(entry.Text.constData(), size_t(entry.Text.size()));
    for (int i = 0; perByte && i < entry.Text.size(); ++i) {
      char& b = out[start + size_t(i)];
      if (entry.Frame[i])
        b = jqFrameChar(quint8(entry.Frame[i]), UsePseudographic);
      else if (ConvertToOEM)
        b = oem[uchar(b)];
    }
    out += "\r\n";
  }
  WriteBytes(out);
}

void TjqTextExport::MergeLine(int r, const std::string& buffer) {
  const qsizetype size = qsizetype(buffer.size());
  if (size_t(r) >= pageLines_.size()) {
    pageLines_.push_back({QByteArray(buffer.data(), size), QByteArray(size, '\0')});
    return;
  }
  TjqTextPageLine& entry = pageLines_[size_t(r)];
  entry.PadTo(int(size));
  // A text character wins over a frame line drawn across it: a figure that does not fit
  // between its lines breaks the line visibly rather than losing a digit. Spaces of the
  // buffer leave what is already there.
  for (int i = 0; i < size; ++i) {
    if (buffer[i] != ' ') {
      entry.Text[i] = buffer[i];
      entry.Frame[i] = 0;
    } else if (entry.IsBlank(i)) {
      entry.Text[i] = buffer[i];
    }
  }
}

int TjqTextExport::InsideOwnFrame(const TjqTextRec& rec, int p, int length) const {
  // The item's vertical lines stand at these cells (see DrawFrame).
  const int leftLine = std::max(ColumnOf(rec.DrawRect.Left), 1) - 1;
  const int rightLine = std::max(ColumnOf(rec.DrawRect.Right), 1) - 1;
  const bool left = rec.FrameTyp & frLeft;
  const bool right = rec.FrameTyp & frRight;
  const int first = left ? leftLine + 1 : 0;
  if (p < first) p = first;
  if (right && p + length > rightLine) {
    // A right-aligned text moves left of its line while it fits; a left-aligned one keeps its
    // start.
    if (IsRightAligned(rec)) p = std::max(rightLine - length, first);
  }
  return p;
}

void TjqTextExport::PutFrame(int entry, int first, int count, quint8 code) {
  if (count <= 0) return;
  TjqTextPageLine& line = pageLines_[size_t(entry)];
  line.PadTo(first + count);
  for (int i = first - 1; i < first - 1 + count; ++i) {
    if (line.Frame[i]) {
      line.Frame[i] = char(line.Frame[i] | code);
    } else {
      line.Frame[i] = char(code);
      line.Text[i] = ' ';
    }
  }
}

void TjqTextExport::DrawFrame(const TjqTextRec& rec, int& r) {
  const int bits = rec.FrameTyp;
  // Positions count from 1; an edge within half a column of the page's left edge goes to 1.
  const int l = std::max(ColumnOf(rec.DrawRect.Left), 1);
  const int e = std::max(ColumnOf(rec.DrawRect.Right), 1);
  const bool left = bits & frLeft;
  const bool right = bits & frRight;
  const auto edge = [&](int entry, quint8 leftCorner, quint8 rightCorner) {
    int from = l;
    int to = e;
    if (left) {
      PutFrame(entry, l, 1, leftCorner);
      ++from;
    }
    if (right) {
      PutFrame(entry, e, 1, rightCorner);
      --to;
    }
    PutFrame(entry, from, to - from + 1, fcLeft | fcRight);
  };
  const auto hasText = [](const TjqTextPageLine& line) {
    for (int i = 0; i < line.Length(); ++i)
      if (!line.Frame[i] && line.Text[i] != ' ') return true;
    return false;
  };

  if (bits & frTop) {
    if (r == 0) {
      // No line above this one yet: one is made in front of it.
      pageLines_.insert(pageLines_.begin(), TjqTextPageLine{});
      r = 1;
    } else if (hasText(pageLines_[size_t(r - 1)])) {
      pageLines_.push_back({});
      r = int(pageLines_.size());
    }
    edge(r - 1, fcRight | fcDown, fcLeft | fcDown);
  }
  if (bits & frBottom) {
    while (pageLines_.size() < size_t(r) + 2) pageLines_.push_back({});
    edge(r + 1, fcUp | fcRight, fcUp | fcLeft);
  }
  if (left || right) {
    if (size_t(r) >= pageLines_.size()) {
      pageLines_.push_back({});
      r = int(pageLines_.size()) - 1;
    }
    if (left) PutFrame(r, l, 1, fcUp | fcDown);
    if (right) PutFrame(r, e, 1, fcUp | fcDown);
  }
}

}  // namespace quarnel
