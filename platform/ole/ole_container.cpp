#include "platform/ole/ole_container.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/rect.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace quarnel {

namespace {

constexpr char kSignature[4] = {'B', 'D', 'O', 'C'};
constexpr quint32 kCfMetafilePict = 3;
constexpr quint32 kCfDib = 8;
constexpr quint32 kCfEnhMetafile = 14;

void EnsureGsf() {
  static const bool initialised = [] {
    gsf_init();
    return true;
  }();
  (void)initialised;
}

template <class T>
struct GObjectRef {
  T* p = nullptr;
  explicit GObjectRef(T* object) : p(object) {}
  ~GObjectRef() {
    if (p) g_object_unref(p);
  }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
};

// Opens a compound document held in bytes (which must outlive the result).
GsfInfile* OpenCompound(const QByteArray& bytes) {
  EnsureGsf();
  GsfInput* input =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.constData()), bytes.size(), FALSE);
  if (!input) return nullptr;
  GError* error = nullptr;
  GsfInfile* infile = gsf_infile_msole_new(input, &error);
  g_object_unref(input);
  if (error) g_error_free(error);
  return infile;
}

QByteArray ReadWhole(GsfInput* input) {
  const gsf_off_t size = gsf_input_size(input);
  if (size <= 0 || size > (1 << 30)) return QByteArray();
  QByteArray data(qsizetype(size), Qt::Uninitialized);
  if (!gsf_input_read(input, size_t(size), reinterpret_cast<guint8*>(data.data())))
    return QByteArray();
  return data;
}

void ListStreams(GsfInfile* storage, const QString& prefix, QStringList& out) {
  const int n = gsf_infile_num_children(storage);
  for (int i = 0; i < n; ++i) {
    GObjectRef<GsfInput> child(gsf_infile_child_by_index(storage, i));
    if (!child.p) continue;
    const QString name = prefix + QString::fromUtf8(gsf_input_name(child.p));
    if (GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0)
      ListStreams(GSF_INFILE(child.p), name + u'/', out);
    else
      out << name;
  }
}

// A little-endian reader over bytes that answers nullopt instead of reading past the end.
struct Reader {
  const QByteArray& bytes;
  qsizetype pos = 0;
  std::optional<quint32> U32() {
    if (pos + 4 > bytes.size()) return std::nullopt;
    const quint32 v = qFromLittleEndian<quint32>(bytes.constData() + pos);
    pos += 4;
    return v;
  }
  bool Skip(qint64 n) {
    if (n < 0 || pos + n > bytes.size()) return false;
    pos += qsizetype(n);
    return true;
  }
};

// The placeable header a bare metafile needs: its bounds are the window the metafile sets (in
// its own units), scaled to the presentation's size in HIMETRIC.
QByteArray PlaceableWmf(const QByteArray& wmf, quint32 himetricWidth, quint32 himetricHeight) {
  qint16 orgX = 0, orgY = 0, extX = 0, extY = 0;
  if (wmf.size() >= 18) {
    qsizetype pos = 2 * qFromLittleEndian<quint16>(wmf.constData() + 2);
    while (pos + 6 <= wmf.size()) {
      const quint32 words = qFromLittleEndian<quint32>(wmf.constData() + pos);
      const quint16 function = qFromLittleEndian<quint16>(wmf.constData() + pos + 4);
      if (words < 3 || pos + qsizetype(words) * 2 > wmf.size() || function == 0) break;
      if ((function == 0x020B || function == 0x020C) && words >= 5) {
        const qint16 y = qFromLittleEndian<qint16>(wmf.constData() + pos + 6);
        const qint16 x = qFromLittleEndian<qint16>(wmf.constData() + pos + 8);
        if (function == 0x020B) {
          orgX = x;
          orgY = y;
        } else {
          extX = x;
          extY = y;
        }
      }
      pos += qsizetype(words) * 2;
    }
  }
  if (extX == 0 || extY == 0) {
    // No window: the units are taken as twips of the presentation's size.
    extX = qint16(
        std::min<quint64>(quint64(himetricWidth ? himetricWidth : 2540) * 1440 / 2540, 0x7FFF));
    extY = qint16(
        std::min<quint64>(quint64(himetricHeight ? himetricHeight : 2540) * 1440 / 2540, 0x7FFF));
  }
  const int inch = int(std::clamp<qint64>(
      qint64(std::abs(extX)) * 2540 / std::max<quint32>(1, himetricWidth ? himetricWidth : 2540), 1,
      0x7FFF));
  quint16 words[11] = {};
  words[0] = 0xCDD7;
  words[1] = 0x9AC6;
  words[3] = quint16(orgX);
  words[4] = quint16(orgY);
  words[5] = quint16(qint16(orgX + extX));
  words[6] = quint16(qint16(orgY + extY));
  words[7] = quint16(inch);
  quint16 sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= words[i];
  words[10] = sum;
  QByteArray out;
  for (quint16 w : words) {
    char le[2];
    qToLittleEndian<quint16>(w, le);
    out.append(le, 2);
  }
  return out + wmf;
}

QByteArray DibToBmp(const QByteArray& dib) {
  if (dib.size() < 40) return QByteArray();
  const quint32 headerSize = qFromLittleEndian<quint32>(dib.constData());
  const quint16 bitCount = qFromLittleEndian<quint16>(dib.constData() + 14);
  const quint32 compression = qFromLittleEndian<quint32>(dib.constData() + 16);
  quint32 colors = qFromLittleEndian<quint32>(dib.constData() + 32);
  if (colors == 0 && bitCount <= 8) colors = 1u << bitCount;
  quint64 offset = 14 + quint64(headerSize) + quint64(colors) * 4;
  if (compression == 3 && headerSize == 40) offset += 12;  // the three masks
  if (offset > quint64(dib.size()) + 14) return QByteArray();
  QByteArray out(14, '\0');
  out[0] = 'B';
  out[1] = 'M';
  qToLittleEndian<quint32>(quint32(14 + dib.size()), out.data() + 2);
  qToLittleEndian<quint32>(quint32(offset), out.data() + 10);
  return out + dib;
}

// The graphic of one presentation stream, or nullptr; extent receives the stream's size of the
// picture in HIMETRIC units.
std::unique_ptr<TGraphic> ReadPresentation(const QByteArray& stream, QSize& extent) {
  Reader r{stream};
  const auto marker = r.U32();
  if (!marker) return nullptr;
  quint32 format = 0;
  if (*marker == 0xFFFFFFFF || *marker == 0xFFFFFFFE) {
    const auto f = r.U32();
    if (!f) return nullptr;
    format = *f;
  } else if (*marker == 0 || !r.Skip(*marker)) {
    return nullptr;  // no format, or a registered format by name: nothing we can draw
  }
  const auto deviceSize = r.U32();
  if (!deviceSize || *deviceSize < 4 || !r.Skip(qint64(*deviceSize) - 4)) return nullptr;
  for (int i = 0; i < 4; ++i)  // aspect, lindex, advf, reserved
    if (!r.U32()) return nullptr;
  const auto width = r.U32(), height = r.U32(), size = r.U32();
  if (!width || !height || !size || qint64(*size) > stream.size() - r.pos) return nullptr;
  const QByteArray data = stream.mid(r.pos, qsizetype(*size));
  extent = QSize(int(std::min<quint32>(*width, 0x7FFFFFFF)),
                 int(std::min<quint32>(*height, 0x7FFFFFFF)));
  try {
    if (format == kCfDib) {
      auto bmp = std::make_unique<TBitmap>();
      const QByteArray file = DibToBmp(data);
      if (file.isEmpty()) return nullptr;
      bmp->LoadFromBytes(file);
      return bmp;
    }
    if (format == kCfEnhMetafile || format == kCfMetafilePict) {
      auto mf = std::make_unique<TMetafile>();
      const bool placeable =
          data.size() >= 4 && qFromLittleEndian<quint32>(data.constData()) == 0x9AC6CDD7u;
      mf->LoadFromBytes(
          format == kCfEnhMetafile || placeable ? data : PlaceableWmf(data, *width, *height));
      return mf;
    }
  } catch (const Exception&) {
    // A damaged picture is no presentation; the view shows its placeholder.
  }
  return nullptr;
}

}  // namespace

TOleContainer::TOleContainer() = default;
TOleContainer::~TOleContainer() = default;

void TOleContainer::DestroyObject() {
  storage_.clear();
  aspect_ = 1;
  presentation_.reset();
  presentationRead_ = false;
  extent_ = QSize();
}

void TOleContainer::LoadFromStream(TStream& stream) {
  DestroyObject();
  const qint64 start = stream.Position();
  if (stream.Size() - start < 12) throw EReadError(QStringLiteral("Stream read error"));
  const QByteArray header = stream.ReadBytes(12);
  if (header.left(4) != QByteArray(kSignature, 4)) {
    stream.SetPosition(start);
    throw EReadError(QStringLiteral("Invalid stream format"));
  }
  const qint32 aspect = qFromLittleEndian<qint32>(header.constData() + 4);
  const qint32 size = qFromLittleEndian<qint32>(header.constData() + 8);
  if (size < 0 || size > stream.Size() - stream.Position()) {
    stream.SetPosition(start);
    throw EReadError(QStringLiteral("Stream read error"));
  }
  storage_ = stream.ReadBytes(size);
  aspect_ = aspect;
}

void TOleContainer::SaveToStream(TStream& stream) const {
  QByteArray header(kSignature, 4);
  header.resize(12);
  qToLittleEndian<qint32>(aspect_, header.data() + 4);
  qToLittleEndian<qint32>(qint32(storage_.size()), header.data() + 8);
  stream.WriteBytes(header);
  stream.WriteBytes(storage_);
}

void TOleContainer::Assign(const TOleContainer& source) {
  if (&source == this) return;
  DestroyObject();
  aspect_ = source.aspect_;
  storage_ = source.storage_;
}

const TGraphic* TOleContainer::Presentation() const {
  if (presentationRead_) return presentation_.get();
  presentationRead_ = true;
  if (storage_.isEmpty()) return nullptr;
  GObjectRef<GsfInfile> doc(OpenCompound(storage_));
  if (!doc.p) return nullptr;
  const int n = gsf_infile_num_children(doc.p);
  for (int i = 0; i < n && !presentation_; ++i) {
    const char* name = gsf_infile_name_by_index(doc.p, i);
    if (!name || !QByteArray(name).startsWith("\x02OlePres")) continue;
    GObjectRef<GsfInput> child(gsf_infile_child_by_index(doc.p, i));
    if (child.p) presentation_ = ReadPresentation(ReadWhole(child.p), extent_);
  }
  return presentation_.get();
}

QString TOleContainer::ClassName() const {
  if (storage_.isEmpty()) return QString();
  GObjectRef<GsfInfile> doc(OpenCompound(storage_));
  if (!doc.p) return QString();
  GObjectRef<GsfInput> compObj(gsf_infile_child_by_name(doc.p, "\001CompObj"));
  if (!compObj.p) return QString();
  const QByteArray data = ReadWhole(compObj.p);
  // A 28-byte head, the user type, the clipboard format (a length-prefixed name or a marker
  // with a format number), then the length-prefixed identifier.
  Reader r{data};
  if (!r.Skip(28)) return QString();
  const auto userType = r.U32();
  if (!userType || !r.Skip(*userType)) return QString();
  const auto marker = r.U32();
  if (!marker) return QString();
  if (*marker == 0xFFFFFFFF || *marker == 0xFFFFFFFE) {
    if (!r.Skip(4)) return QString();
  } else if (!r.Skip(*marker)) {
    return QString();
  }
  const auto length = r.U32();
  if (!length || *length == 0 || *length > 40 || r.pos + qsizetype(*length) > data.size())
    return QString();
  QByteArray name = data.mid(r.pos, qsizetype(*length));
  const qsizetype zero = name.indexOf('\0');
  if (zero >= 0) name.truncate(zero);
  return QString::fromLatin1(name);
}

QSize TOleContainer::Extent() const { return Presentation() ? extent_ : QSize(); }

bool TOleContainer::Draw(TCanvas& canvas, const TRect& dest) const {
  const TGraphic* picture = Presentation();
  if (!picture) return false;
  canvas.StretchDraw(dest, *picture);
  return true;
}

QStringList TOleContainer::StreamNames(const QByteArray& compoundDocument) {
  GObjectRef<GsfInfile> doc(OpenCompound(compoundDocument));
  if (!doc.p) throw EReadError(QStringLiteral("Not a compound document"));
  QStringList out;
  ListStreams(doc.p, QString(), out);
  return out;
}

}  // namespace quarnel
