#include "engine/model/stream_utils.h"

#include <QLabel>
#include <QVarLengthArray>
#include <QWidget>
#include <algorithm>

#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/record_buffer.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/graphics/font.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/data_module.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

namespace quarnel {

quint8 jqStreamVersion = jqCurrentStreamVersion;

namespace {

constexpr int kMaxCounted = 0xFFFF;
// Separator after a piece of a memo line that goes on in the next stream string. Readers that
// know only 13 (next line) and 0 (end) read the pieces as lines of their own.
constexpr char kLineGoesOn = 10;

QByteArray EncodeStreamText(TStream& stream, const QString& text) {
  if (stream.Utf8Strings()) return text.toUtf8();
  bool replaced = false;
  QByteArray bytes = EncodeCodePage(TCodePage::Cp1251, text, &replaced);
  if (replaced) stream.NoteReplacedText();
  return bytes;
}

QString DecodeStreamText(TStream& stream, const QByteArray& bytes) {
  if (stream.Utf8Strings()) return QString::fromUtf8(bytes);
  return DecodeCodePage(TCodePage::Cp1251, bytes);
}

// Appends the stream form of a short text to out without an intermediate array: ASCII, which
// is the same in UTF-8 and code page 1251, and on UTF-8 streams any text without surrogates.
// False (and out unchanged) for the rest, which takes the general way.
template <class Buffer>
bool AppendShortText(TStream& stream, const QString& text, Buffer& out) {
  constexpr qsizetype kShort = 200;
  const qsizetype n = text.size();
  if (n > kShort) return false;
  const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype start = out.size();
  out.resize(start + 2);
  const bool utf8 = stream.Utf8Strings();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (c < 0x80) {
      out.append(char(c));
    } else if (utf8 && c < 0x800) {
      out.append(char(0xC0 | (c >> 6)));
      out.append(char(0x80 | (c & 0x3F)));
    } else if (utf8 && (c < 0xD800 || c > 0xDFFF)) {
      out.append(char(0xE0 | (c >> 12)));
      out.append(char(0x80 | ((c >> 6) & 0x3F)));
      out.append(char(0x80 | (c & 0x3F)));
    } else {
      out.resize(start);
      return false;
    }
  }
  const qsizetype length = out.size() - start - 2;
  out[start] = char(length & 0xFF);
  out[start + 1] = char(length >> 8);
  return true;
}

QByteArray CheckedLength(QByteArray bytes) {
  if (bytes.size() > kMaxCounted)
    throw EWriteError(QStringLiteral("Текст длиной %1 байт не помещается в строку потока отчета "
                                     "(не более 65535 байт).")
                          .arg(bytes.size()));
  return bytes;
}

// Lines end at each byte 13; the text after the last 13 counts only when not empty.
void ReadOldLines(TStream& stream, TStrings& lines) {
  QByteArray current;
  for (;;) {
    const quint8 b = stream.ReadUInt8();
    if (b == 0) {
      if (!current.isEmpty()) lines.Add(DecodeStreamText(stream, current));
      return;
    }
    if (b == 13) {
      lines.Add(DecodeStreamText(stream, current));
      current.clear();
    } else {
      current.append(static_cast<char>(b));
    }
  }
}

struct UpdateScope {
  explicit UpdateScope(TStrings& s) : strings(s) { strings.BeginUpdate(); }
  ~UpdateScope() { strings.EndUpdate(); }
  TStrings& strings;
};

}  // namespace

QString jqReadString(TStream& stream) {
  const quint16 length = stream.ReadUInt16();
  const QByteArray bytes = stream.ReadBytes(length);
  stream.ReadUInt8();
  return DecodeStreamText(stream, bytes);
}

namespace {

// Appends the stream string of text to out; out is unchanged when the text is refused.
template <class Buffer>
void AppendString(TStream& stream, const QString& text, Buffer& out) {
  if (!AppendShortText(stream, text, out)) {
    const QByteArray bytes = CheckedLength(EncodeStreamText(stream, text));
    out.append(char(bytes.size() & 0xFF));
    out.append(char(bytes.size() >> 8));
    out.append(bytes.constData(), bytes.size());
  }
  out.append(0);
}

// Appends the stream string list of lines to out; out is unchanged when the list is refused.
template <class Buffer>
void AppendMemo(TStream& stream, const TStrings& lines, Buffer& out) {
  const int count = lines.Count();
  if (count > kMaxCounted)
    throw EWriteError(QStringLiteral("Список из %1 строк не помещается в поток отчета "
                                     "(не более 65535 строк).")
                          .arg(count));
  const qsizetype start = out.size();
  out.append(char(count & 0xFF));
  out.append(char(count >> 8));
  if (count == 0) out.append(0);
  try {
    for (int i = 0; i < count; ++i) {
      const QString line = lines.Get(i);
      if (!AppendShortText(stream, line, out)) {
        // A line longer than one stream string goes as several, joined by kLineGoesOn.
        const QByteArray bytes = EncodeStreamText(stream, line);
        qsizetype at = 0;
        for (;;) {
          qsizetype piece = std::min<qsizetype>(bytes.size() - at, kMaxCounted);
          // A piece ends on a whole character, so each decodes on its own.
          if (stream.Utf8Strings())
            while (piece > 0 && at + piece < bytes.size() &&
                   (uchar(bytes[at + piece]) & 0xC0) == 0x80)
              --piece;
          out.append(char(piece & 0xFF));
          out.append(char(piece >> 8));
          out.append(bytes.constData() + at, piece);
          at += piece;
          if (at >= bytes.size()) break;
          out.append(kLineGoesOn);
        }
      }
      out.append(i + 1 < count ? char(13) : char(0));
    }
  } catch (...) {
    out.resize(start);
    throw;
  }
}

}  // namespace

void jqWriteString(TStream& stream, const QString& text) {
  QVarLengthArray<char, 640> record;
  AppendString(stream, text, record);
  stream.WriteBuffer(record.constData(), record.size());
}

void jqReadMemo(TStream& stream, TStrings& lines) {
  UpdateScope update(lines);
  lines.Clear();
  if (stream.ReadUInt16() == 0) {
    stream.ReadUInt8();
    return;
  }
  // The separators decide, not the count: a count of 1 with three lines reads three lines.
  QString line;
  for (;;) {
    const quint16 length = stream.ReadUInt16();
    line += DecodeStreamText(stream, stream.ReadBytes(length));
    const quint8 separator = stream.ReadUInt8();
    if (separator == kLineGoesOn) continue;
    lines.Add(line);
    line.clear();
    if (separator == 0) return;
  }
}

void jqWriteMemo(TStream& stream, const TStrings& lines) {
  // The whole record is made and checked first, so a refused list writes nothing.
  QVarLengthArray<char, 1024> record;
  AppendMemo(stream, lines, record);
  stream.WriteBuffer(record.constData(), record.size());
}

template <typename Append>
TjqRecordBuffer& TjqRecordBuffer::Gather(Append append) {
  try {
    append();
  } catch (...) {
    Flush();
    throw;
  }
  return *this;
}

TjqRecordBuffer& TjqRecordBuffer::String(const QString& text) {
  return Gather([&] { AppendString(stream_, text, bytes_); });
}

TjqRecordBuffer& TjqRecordBuffer::Memo(const TStrings& lines) {
  return Gather([&] { AppendMemo(stream_, lines, bytes_); });
}

void TjqRecordBuffer::Flush() {
  stream_.WriteBuffer(bytes_.constData(), bytes_.size());
  bytes_.clear();
}

QString jqReadOldString(TStream& stream) {
  QByteArray bytes;
  for (quint8 b = stream.ReadUInt8(); b != 0; b = stream.ReadUInt8())
    bytes.append(static_cast<char>(b));
  return DecodeStreamText(stream, bytes);
}

void jqReadOldMemo(TStream& stream, TStrings& lines) {
  UpdateScope update(lines);
  lines.Clear();
  ReadOldLines(stream, lines);
}

QString jqReadStringByVersion(TStream& stream) {
  return jqStreamVersion < jqFirstCountedStringVersion ? jqReadOldString(stream)
                                                       : jqReadString(stream);
}

void jqReadMemoByVersion(TStream& stream, TStrings& lines) {
  if (jqStreamVersion < jqFirstCountedStringVersion)
    jqReadOldMemo(stream, lines);
  else
    jqReadMemo(stream, lines);
}

quint8 jqReadByte(TStream& stream) { return stream.ReadUInt8(); }
bool jqReadBoolean(TStream& stream) { return stream.ReadUInt8() != 0; }
quint16 jqReadWord(TStream& stream) { return stream.ReadUInt16(); }
qint32 jqReadInteger(TStream& stream) { return stream.ReadInt32(); }
void jqWriteByte(TStream& stream, quint8 value) { stream.WriteUInt8(value); }
void jqWriteBoolean(TStream& stream, bool value) { stream.WriteUInt8(value ? 1 : 0); }
void jqWriteWord(TStream& stream, quint16 value) { stream.WriteUInt16(value); }
void jqWriteInteger(TStream& stream, qint32 value) { stream.WriteInt32(value); }

void jqReadFont(TStream& stream, TFont& font) {
  const QString name = jqReadString(stream);
  const qint32 size = stream.ReadInt32();
  const quint16 style = stream.ReadUInt16();
  const qint32 color = stream.ReadInt32();
  const quint16 charset = stream.ReadUInt16();
  font.SetName(name);
  font.SetSize(size);
  font.SetStyle(jqIntToFontStyle(style));
  font.SetColor(color);
  font.SetCharset(static_cast<quint8>(charset & 0xFF));
}

void jqWriteFont(TStream& stream, const TFont& font) {
  jqWriteString(stream, font.Name());
  stream.WriteInt32(font.Size());
  stream.WriteUInt16(static_cast<quint16>(jqFontStyleToInt(font.Style())));
  stream.WriteInt32(font.Color());
  stream.WriteUInt16(font.Charset());
}

quint8 jqIntToFontStyle(int bits) {
  quint8 style = 0;
  if (bits & 1) style |= fsItalic;
  if (bits & 2) style |= fsBold;
  if (bits & 4) style |= fsUnderline;
  if (bits & 8) style |= fsStrikeOut;
  return style;
}

int jqFontStyleToInt(quint8 style) {
  int bits = 0;
  if (style & fsItalic) bits |= 1;
  if (style & fsBold) bits |= 2;
  if (style & fsUnderline) bits |= 4;
  if (style & fsStrikeOut) bits |= 8;
  return bits;
}

double jqStrToFloat(const QString& text) { return StrToFloat(Trim(UserNumberText(text))); }

QString jqRemoveQuotes(const QString& text) {
  if (text.size() > 2 && text.front() == u'"' && text.back() == u'"')
    return text.mid(1, text.size() - 2);
  return text;
}

QString jqNextSemicolonItem(const QString& text, int& pos) {
  const int start = std::max(pos, 1);
  int i = start;
  while (i <= text.size() && text[i - 1] != u';') ++i;
  const QString item = text.mid(start - 1, i - start);
  if (i <= text.size()) ++i;
  pos = i;
  return item;
}

void jqSplitBySemicolon(const QString& text, TStrings& list) {
  UpdateScope update(list);
  list.Clear();
  int pos = 1;
  while (pos <= text.size()) list.Add(jqNextSemicolonItem(text, pos));
}

void jqEscapeCharAt(QString& text, int pos) {
  if (pos < 1 || pos > text.size()) return;
  const QString ref = QStringLiteral("&#%1;").arg(text[pos - 1].unicode());
  text.replace(pos - 1, 1, ref);
}

QString jqStrToXML(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    switch (u) {
      case u'\t':
      case u'\n':
      case u'\r':
      case u'"':
      case u'\'':
      case u'&':
      case u'<':
      case u'>':
        out += QStringLiteral("&#%1;").arg(int(u));
        break;
      default:
        // XML 1.0 has no form at all for the other control characters (not even a reference):
        // they are left out so that the document stays well-formed.
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) break;
        out += c;
    }
  }
  return out;
}

QString jqStreamToHex(TMemoryStream& stream) {
  return QString::fromLatin1(stream.Bytes().toHex().toUpper());
}

QString jqGetWindowsVersion() { return QStringLiteral("NT"); }

void jqXMLWrite(TStream& stream, const QString& text) { stream.WriteBytes(text.toUtf8()); }

void jqXMLWriteLn(TStream& stream, const QString& text) {
  jqXMLWrite(stream, text + QStringLiteral("\r\n"));
}

QString jqXMLScramblePassword(const QString& password) {
  QByteArray bytes = EncodeCodePage(TCodePage::Cp1251, password);
  for (char& b : bytes) b = static_cast<char>((static_cast<quint8>(b) + 256 - 10) % 256);
  return DecodeCodePage(TCodePage::Cp1251, bytes);
}

namespace {

// A form or data module of the application by name, ignoring case.
TComponent* FindFormOrModule(const QString& name) {
  TScreen& screen = Screen();
  for (int i = 0; i < screen.FormCount(); ++i)
    if (SameText(screen.Forms(i)->Name(), name)) return screen.Forms(i);
  for (int i = 0; i < screen.DataModuleCount(); ++i)
    if (SameText(screen.DataModules(i)->Name(), name)) return screen.DataModules(i);
  return nullptr;
}

TComponent* FindIn(TComponent* container, const QString& name) {
  if (!container) throw EComponentError(QStringLiteral("No container"));
  return container->FindComponent(name);
}

}  // namespace

TComponent* jqFindComponent(TComponent* owner, const QString& path) {
  try {
    const int dot = path.indexOf(u'.');
    if (dot < 0) return FindIn(owner, path);
    TComponent* form = FindFormOrModule(path.left(dot));
    if (!form) return nullptr;
    const QString rest = path.mid(dot + 1, 255);
    const int dot2 = rest.indexOf(u'.');
    if (dot2 < 0) return form->FindComponent(rest);
    TComponent* container = form->FindComponent(rest.left(dot2));
    if (!container) return nullptr;
    return container->FindComponent(rest.mid(dot2 + 1, 255));
  } catch (const std::exception&) {
    throw EClassNotFound(QStringLiteral("Missing ") + path);
  }
}

TComponent* jqFindReportComponent(const QString& path) {
  TComponent* owner =
      jqModelLinks.ReportOwner && jqCurReport ? jqModelLinks.ReportOwner(jqCurReport) : nullptr;
  return jqFindComponent(owner, path);
}

QString jqFindFieldName(TDataSet* dataSet, const QString& fieldName) {
  if (!dataSet) return QString();
  TStringList names;
  dataSet->GetFieldNames(names);
  return names.IndexOf(fieldName) >= 0 ? fieldName : QString();
}

void jqGetDataSetAndField(const QString& ref, TDataSet*& dataSet, QString& fieldName) {
  fieldName.clear();
  // Cut at the points; a part that starts with a double quote is the field and runs to the end.
  QStringList parts;
  int pos = 0;
  for (;;) {
    if (pos < ref.size() && ref[pos] == u'"') {
      parts << ref.mid(pos, 255);
      break;
    }
    const int dot = ref.indexOf(u'.', pos);
    if (dot < 0 || parts.size() == 3) {
      parts << ref.mid(pos);
      break;
    }
    parts << ref.mid(pos, dot - pos);
    pos = dot + 1;
  }
  auto asDataSet = [](TComponent* c) { return dynamic_cast<TDataSet*>(c); };
  switch (parts.size()) {
    case 1:
      break;
    case 2: {
      TComponent* found = jqFindReportComponent(parts[0]);
      // The data objects of the report's dialog pages are named without their form as well,
      // as long as the report's owner has nothing of that name.
      if (!found && jqDialogForm) found = jqDialogForm->FindComponent(parts[0]);
      dataSet = asDataSet(found);
      break;
    }
    case 3: {
      TComponent* form = FindFormOrModule(parts[0]);
      if (!form) return;
      dataSet = asDataSet(form->FindComponent(parts[1]));
      break;
    }
    default: {
      TComponent* form = FindFormOrModule(parts[0]);
      if (!form) return;
      TComponent* container = form->FindComponent(parts[1]);
      if (!container) {
        dataSet = nullptr;
        return;
      }
      dataSet = asDataSet(container->FindComponent(parts[2]));
      break;
    }
  }
  fieldName = jqFindFieldName(dataSet, jqRemoveQuotes(parts.last()));
}

void jqGetComponents(TComponent* owner, const TClassInfo& componentClass, TStrings& list,
                     TComponent* skip) {
  UpdateScope update(list);
  list.Clear();
  auto addFrom = [&](TComponent* container) {
    for (int i = 0; i < container->ComponentCount(); ++i) {
      TComponent* c = container->Components(i);
      if (c == skip || !c->InheritsFrom(componentClass)) continue;
      list.AddObject(c->Owner() == owner ? c->Name() : container->Name() + u'.' + c->Name(), c);
    }
  };
  TScreen& screen = Screen();
  for (int i = 0; i < screen.FormCount(); ++i) addFrom(screen.Forms(i));
  for (int i = 0; i < screen.DataModuleCount(); ++i) addFrom(screen.DataModules(i));
  auto listed = [&screen](const TDataModule* module) {
    for (int i = 0; i < screen.DataModuleCount(); ++i)
      if (screen.DataModules(i) == module) return true;
    return false;
  };
  for (int i = 0; i < screen.FormCount(); ++i) {
    TForm* host = screen.Forms(i);
    if (host->ClassName() != u"TDataModuleForm") continue;
    // A hosted module that Screen lists already was listed above.
    for (int j = 0; j < host->ComponentCount(); ++j)
      if (auto* module = dynamic_cast<TDataModule*>(host->Components(j)); module && !listed(module))
        addFrom(module);
  }
}

bool jqKeepFieldNulls = false;

Variant jqGetFieldValue(TField& field) {
  if (TDataSet* ds = field.DataSet(); ds && !ds->Active()) ds->Open();
  Variant value;
  switch (field.DataType()) {
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
    case ftParadoxOle:
    case ftDBaseOle:
      // Binary data is no text: its bytes would print as garbage and a zero byte would end the
      // memo.
      return QString();
    case ftBytes:
    case ftVarBytes:
      // As the databases' own tools show binary strings.
      if (auto* binary = dynamic_cast<TBinaryField*>(&field))
        return QString::fromLatin1(binary->AsBytes().toHex().toUpper());
      return QString();
    default:
      break;
  }
  // A time is a date-time of the base date, so arithmetic, comparisons, the date functions and
  // the aggregates see a time; a memo prints it as its time of day alone. A Null time prints
  // nothing, and nothing counts it as a time.
  if (field.DataType() == ftTime && !field.OnGetText)
    return field.IsNull() ? Variant::Null() : Variant::FromDate(field.AsDateTime());
  // A date field prints its date, also the base date, which as a date-time reads as midnight.
  if (field.DataType() == ftDate && !field.OnGetText && !field.IsNull())
    return Variant::FromDateOnly(field.AsDateTime());
  // 64-bit integers and exact decimals as their own Variants, which keep every digit, compute
  // exactly and take the memo's number formats. A Null number stays 0 like every other number.
  const bool number = field.DataType() == ftLargeint || field.DataType() == ftFMTBcd;
  if (number && !field.OnGetText) {
    if (field.IsNull()) return jqKeepFieldNulls ? Variant::Null() : Variant(0);
    return field.AsVariant();
  }
  if (field.OnGetText || number)
    value = field.DisplayText();
  else
    value = field.Value();
  if (value.IsNull() || value.IsEmpty()) {
    if (jqKeepFieldNulls) return Variant::Null();
    switch (field.DataType()) {
      case ftString:
      case ftFixedChar:
      case ftWideString:
      case ftGuid:
      case ftMemo:
      case ftFmtMemo:
      case ftOraClob:
        return QString();
      case ftBoolean:
        return false;
      default:
        return 0;
    }
  }
  return value;
}

void jqEnableControls(const std::vector<QWidget*>& controls, bool enabled) {
  for (QWidget* control : controls) {
    if (!control) continue;
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    if (qobject_cast<QLabel*>(control)) {
      palette.setColor(QPalette::WindowText, ColorToQColor(enabled ? clWindowText : clGrayText));
    } else {
      const QColor background = ColorToQColor(enabled ? clWindow : clBtnFace);
      palette.setColor(QPalette::Base, background);
      palette.setColor(QPalette::Window, background);
    }
    control->setPalette(palette);
  }
}

namespace {

// Plain panels, frames and group boxes hold other controls; an edit box or a combo box is one
// control even though Qt builds it from several widgets.
bool AcceptsControls(const QWidget* w) {
  const char* cls = w->metaObject()->className();
  return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0 ||
         qstrcmp(cls, "QGroupBox") == 0 || qstrcmp(cls, "QScrollArea") == 0 ||
         w->property("acceptsControls").toBool();
}

}  // namespace

QWidget* jqControlAtPos(QWidget* container, const QPoint& point) {
  if (!container) return nullptr;
  const QObjectList& children = container->children();
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto* child = qobject_cast<QWidget*>(*it);
    if (!child || child->isWindow() || child->isHidden() || !child->geometry().contains(point))
      continue;
    const bool hasChildren = std::any_of(child->children().cbegin(), child->children().cend(),
                                         [](QObject* o) { return o->isWidgetType(); });
    if (AcceptsControls(child) && hasChildren) {
      if (QWidget* inner = jqControlAtPos(child, point - child->pos())) return inner;
      continue;
    }
    return child;
  }
  return nullptr;
}

}  // namespace quarnel
