#include "report_export/text/rtf_export.h"

#include <QCheckBox>
#include <QLineEdit>

#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/text/text_export_dialogs.h"

namespace quarnel {

namespace {

constexpr double kDefaultScaleX = 1.3;
// The picture size factor: 1.3 * 20 twips per pixel, in the picture's own hundredths of a mm
// as the reader sizes the metafile.
constexpr double kPictureUnits = 26.46875;

// "\i", "\b", "\ul" for the stored style bits, in that order; nothing switches a style off.
void WriteRaw(TStream* stream, const QByteArray& bytes) {
  Q_ASSERT(stream);
  if (stream) stream->WriteBuffer(bytes.constData(), bytes.size());
}

}  // namespace

TjqRTFExport::TjqRTFExport(TComponent* owner) : TjqTextExport(owner, NoRegistration{}) {
  ShowDialog = true;
  ScaleX = kDefaultScaleX;
  ScaleY = 1.0;
  KillEmptyLines = true;
  PageBreaks = true;
  RegisterAs(jqLoadStr(55218) + QStringLiteral(" (*.rtf)"), QStringLiteral("*.rtf"));
}

TjqRTFExport::~TjqRTFExport() = default;

int TjqRTFExport::Twips(double v) const { return jqRtfRound(v / (kDefaultScaleX / ScaleX) * 20); }

int TjqRTFExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqRTFExportForm form;
  form.CB1->setChecked(KillEmptyLines);
  form.CB2->setChecked(ExportBitmaps);
  form.CB3->setChecked(ConvertToTable);
  form.CB5->setChecked(PageBreaks);
  form.E1->setText(FloatToStr(ScaleX));
  form.E2->setText(FloatToStr(ScaleY));
  const int result = form.ShowModal();
  // Whatever the result; a scale that does not convert becomes 1.
  ScaleX = ScaleFromText(form.E1->text());
  ScaleY = ScaleFromText(form.E2->text());
  KillEmptyLines = form.CB1->isChecked();
  ExportBitmaps = form.CB2->isChecked();
  ConvertToTable = form.CB3->isChecked();
  PageBreaks = form.CB5->isChecked();
  return result;
}

void TjqRTFExport::OnBeginDoc() {
  TjqTextExport::OnBeginDoc();
  pageWritten_ = false;
  tables_ = std::make_unique<TjqRtfTables>(Qt::CaseInsensitive);
  pictures_.clear();
  body_.clear();
  WriteRaw(OutputStream, kRtfHead + "\r\n\\margl600\\margr600\\margt600\\margb600\r\n");
}

void TjqRTFExport::OnData(int x, int y, TjqView* view) {
  if (!ExportBitmaps) return;
  auto* pictureView = dynamic_cast<TjqPictureView*>(view);
  if (!pictureView) return;
  const TGraphic* graphic = pictureView->Picture().Graphic();
  if (!graphic || graphic->Empty()) return;
  TjqRtfBitmap bitmap = jqRtfBitmapOf(*graphic);
  pictures_.push_back(
      {x, y, view->Width, view->Height, bitmap.Width, bitmap.Height, std::move(bitmap.Bmp)});
}

void TjqRTFExport::OnEndPage() {
  if (!tables_) return;
  if (pageWritten_ && PageBreaks) body_ += "\\page\r\n";
  if (ExportBitmaps)
    for (const PictureStream& picture : pictures_) WritePicture(picture);
  const int last = LastUsedLine();
  for (int line = 0; line <= last; ++line) WriteTextLine(TextChains[size_t(line)].get());
  if (ConvertToTable) body_ += "\\pard\r\n";
  pageWritten_ = true;
  pictures_.clear();
}

void TjqRTFExport::WriteTextLine(TjqTextRec* first) {
  QByteArray prefix = ConvertToTable ? "\\trowd \\trgaph108" : "\\pard";
  QByteArray line;
  QString fontName;
  int size = -1, style = -1;
  qint64 color = -1;
  int rightEdge = 0;
  for (TjqTextRec* item = first; item; item = item->Next.get()) {
    if (!ConvertToTable) {
      if (item->Alignment == jqtaRight) prefix += "\\tqr";
      prefix += "\\tx" + QByteArray::number(Twips(item->X));
    } else if (item != first) {
      prefix += "\\cellx" + QByteArray::number(Twips(item->X));
    }
    if ((quint32(ColorToRGB(item->FontColor)) & 0xFFFFFF) == 0xFFFFFF) item->FontColor = clBlack;
    const bool all = ConvertToTable;
    QByteArray format;
    if (all || item->FontName.compare(fontName, Qt::CaseInsensitive) != 0)
      format += "\\f" + QByteArray::number(tables_->FontNumber(item->FontName));
    if (all || item->FontSize != size) format += "\\fs" + QByteArray::number(2 * item->FontSize);
    if (all || item->FontStyle != style) format += jqRtfStyleWords(item->FontStyle);
    if (all || item->FontColor != color)
      format += "\\cf" + QByteArray::number(tables_->ColorNumber(item->FontColor));
    const QByteArray text = jqRtfText(item->Text);
    if (ConvertToTable)
      line += '{' + format + ' ' + text + "}\\cell ";
    else
      line += "\\tab" + format + ' ' + text;
    fontName = item->FontName;
    size = item->FontSize;
    style = item->FontStyle;
    color = item->FontColor;
    rightEdge = Twips(item->DrawRect.Right);
  }
  if (!first) {
    if (!KillEmptyLines) body_ += "{\\pard \\par}\r\n";
    return;
  }
  if (ConvertToTable) {
    prefix += "\\cellx" + QByteArray::number(rightEdge) + " \\trleft" +
              QByteArray::number(Twips(first->X));
    body_ += prefix + " \\pard \\intbl " + line + "\\pard \\intbl \\row\r\n";
  } else {
    body_ += prefix + '{' + line + "\\par}\r\n";
  }
}

void TjqRTFExport::WritePicture(const PictureStream& picture) {
  body_ += "\\pard\\phmrg\\posx" + QByteArray::number(Twips(picture.X)) + "\\posy" +
           QByteArray::number(jqRtfRound(20 * picture.Y / 1.3)) + "\\absh" +
           QByteArray::number(20 * picture.Height) + "\\absw" +
           QByteArray::number(20 * picture.Width) + "{\\pict\\wmetafile8\\picw" +
           QByteArray::number(jqRtfRound(picture.Width * kPictureUnits)) + "\\pich" +
           QByteArray::number(jqRtfRound(picture.Height * kPictureUnits)) +
           " \\picbmp\\picbpp4\r\n";
  body_ += jqRtfBitmapMetafileHex(picture.Bmp, picture.GraphicWidth, picture.GraphicHeight, false);
  body_ += "}\\par\r\n";
}

void TjqRTFExport::OnEndDoc() {
  if (!tables_) return;
  body_ += "\\par}";
  WriteRaw(OutputStream, tables_->FontTable());
  WriteRaw(OutputStream, tables_->ColorTable());
  WriteRaw(OutputStream, body_);
  body_.clear();
  tables_.reset();
  pictures_.clear();
}

}  // namespace quarnel
