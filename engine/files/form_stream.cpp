#include "engine/files/form_stream.h"

#include <QRegularExpression>

#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/password_hash.h"
#include "engine/files/report.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

void jqFormDamaged(TStream& stream, const QString& what) {
  throw EFormDamaged(
      QStringLiteral("форма повреждена: %1 (смещение %2)").arg(what).arg(stream.Position()));
}

namespace {

// The info texts: a 16-bit length and the bytes, without a terminating byte.
QString ReadInfoText(TStream& stream) {
  const quint16 length = stream.ReadUInt16();
  const QByteArray bytes = stream.ReadBytes(length);
  return stream.Utf8Strings() ? QString::fromUtf8(bytes) : DecodeCodePage(TCodePage::Cp1251, bytes);
}

void WriteInfoText(TStream& stream, const QString& text) {
  bool replaced = false;
  QByteArray bytes =
      stream.Utf8Strings() ? text.toUtf8() : EncodeCodePage(TCodePage::Cp1251, text, &replaced);
  if (replaced) stream.NoteReplacedText();
  if (bytes.size() > 0xFFFF)
    throw EWriteError(QStringLiteral("Сведения об отчете длиной %1 байт не помещаются в форму "
                                     "отчета (не более 65535 байт).")
                          .arg(bytes.size()));
  stream.WriteUInt16(quint16(bytes.size()));
  stream.WriteBytes(bytes);
}

// The class names that older forms used for classes now known by other names.
void MapOldClassName(QString& className, int& typeCode, bool& framedMemo) {
  const QString upper = AnsiUpperCase(className);
  if (upper == u"TJQBDELOOKUPCONTROL" || upper == u"TJQIBXLOOKUPCONTROL") {
    className = QStringLiteral("TjqDBLookupControl");
  } else if (upper == u"TJQFRAMEDMEMOVIEW") {
    typeCode = otMemo;
    framedMemo = true;
  }
}

// An end position must lie after the record's header and inside the stream.
qint32 ReadEndPosition(TStream& stream) {
  const qint32 endPos = stream.ReadInt32();
  if (endPos != 0 && (endPos < stream.Position() || endPos > stream.Size()))
    jqFormDamaged(stream,
                  QStringLiteral("конец объекта %1 за пределами файла").arg(endPos));
  return endPos;
}

}  // namespace

void jqReadPageBlock(TStream& stream, TjqPage& page) {
  const int v = jqStreamVersion;
  const qint32 first = stream.ReadInt32();
  const bool current = first == -1;
  page.PaperSize = current ? stream.ReadInt32() : first;
  page.PaperWidth = stream.ReadInt32();
  page.PaperHeight = stream.ReadInt32();
  page.PageMargins.Left = stream.ReadInt32();
  page.PageMargins.Top = stream.ReadInt32();
  page.PageMargins.Right = stream.ReadInt32();
  page.PageMargins.Bottom = stream.ReadInt32();
  page.PaperOrientation = stream.ReadUInt8();
  if (v < 23) stream.ReadBytes(6);
  page.PaperBin = v >= 24 ? stream.ReadInt32() : -1;
  page.PrintToPrevPage = stream.ReadBool16();
  page.WithinMargins = stream.ReadBool16();
  page.ColumnCount = stream.ReadInt32();
  page.ColumnGap = stream.ReadInt32();
  if (v >= 24) {
    page.PageKind = stream.ReadUInt8();
    page.Name = jqReadStringByVersion(stream);
    const quint8 border = stream.ReadUInt8();
    page.FormBorderStyle = border == 0 ? 3 : border == 1 ? 2 : border;
    page.FormCaption = jqReadStringByVersion(stream);
    page.FormColor = stream.ReadInt32();
    page.FormLeft = stream.ReadInt32();
    page.FormTop = stream.ReadInt32();
    page.FormWidth = stream.ReadInt32();
    page.FormHeight = stream.ReadInt32();
    page.FormPosition = stream.ReadUInt8() != 0 ? 4 : 0;
    if (current) jqReadMemoByVersion(stream, page.Script);
  } else {
    page.CreateUniqueName();
  }
  // A stored form may hold numbers no page holds (a damaged or hand-made file): they load
  // bounded, and the user is told which.
  QStringList bounded;
  // A kind this program does not know would build nothing; it is read as a report page.
  if (page.PageKind > ptDialog) {
    jqLoadNotices.append(
        QStringLiteral("%1: неизвестный вид страницы %2, страница прочитана как страница отчета")
            .arg(page.Name)
            .arg(page.PageKind));
    page.PageKind = ptReport;
  }
  if (page.PaperSize == jqCustomPaper &&
      TjqPage::BoundCustomPaper(page.PaperWidth, page.PaperHeight))
    bounded << QStringLiteral("Width") << QStringLiteral("Height");
  page.ChangePaper(page.PaperSize, page.PaperWidth, page.PaperHeight, page.PaperBin,
                   page.PaperOrientation);
  bounded << page.BoundLayout();
  if (!bounded.isEmpty()) {
    jqLoadNotices.append(QStringLiteral("%1: значения %2 ограничены размерами страницы")
                             .arg(page.Name, bounded.join(QStringLiteral(", "))));
  }
  if (const QStringList window = page.BoundDialogWindow(); !window.isEmpty())
    jqLoadNotices.append(page.DialogBoundsNotice(window));
}

void jqWritePageBlock(TStream& stream, const TjqPage& page) {
  stream.WriteInt32(-1);
  stream.WriteInt32(page.PaperSize);
  stream.WriteInt32(page.PaperWidth);
  stream.WriteInt32(page.PaperHeight);
  stream.WriteInt32(page.PageMargins.Left);
  stream.WriteInt32(page.PageMargins.Top);
  stream.WriteInt32(page.PageMargins.Right);
  stream.WriteInt32(page.PageMargins.Bottom);
  stream.WriteUInt8(page.PaperOrientation);
  stream.WriteInt32(page.PaperBin);
  stream.WriteBool16(page.PrintToPrevPage);
  stream.WriteBool16(page.WithinMargins);
  stream.WriteInt32(page.ColumnCount);
  stream.WriteInt32(page.ColumnGap);
  stream.WriteUInt8(page.PageKind);
  jqWriteString(stream, page.Name);
  stream.WriteUInt8(page.FormBorderStyle);
  jqWriteString(stream, page.FormCaption);
  stream.WriteInt32(page.FormColor);
  stream.WriteInt32(page.FormLeft);
  stream.WriteInt32(page.FormTop);
  stream.WriteInt32(page.FormWidth);
  stream.WriteInt32(page.FormHeight);
  stream.WriteUInt8(page.FormPosition);
  jqWriteMemo(stream, page.Script);
}

void TjqPages::LoadFromStream(TStream& stream) {
  TjqReport& report = *OwnerReport;
  const int v = jqStreamVersion;
  report.StayOnDefaultPrinter = stream.ReadBool16();
  report.BuildInTwoPasses = stream.ReadBool16();
  QString printer = jqReadStringByVersion(stream);
  if (printer == QString(QChar(jqVirtualPrinterMark))) printer = jqLoadStr(55007);
  report.SelectPrinter(printer);

  bool sawDictionary = false;
  while (stream.Position() < stream.Size()) {
    const quint8 marker = stream.ReadUInt8();
    if (marker == jqmkPage) {
      // Pages beyond what object records can address could be neither built nor saved.
      if (Count() >= jqMaxPages)
        throw EFormTooLarge(
            QStringLiteral("в форме больше %1 страниц, а отчет может содержать не более %1 "
                           "(смещение %2)")
                .arg(jqMaxPages)
                .arg(stream.Position() - 1));
      jqReadPageBlock(stream, *Pages(Add()));
      continue;
    }
    if (marker == jqmkDictionary) {
      report.Dictionary->LoadFromStream(stream);
      sawDictionary = true;
      continue;
    }
    if (marker == jqmkDataManager) {
      // No data-manager object exists here: only the byte after its block is read.
      stream.ReadUInt8();
      break;
    }
    if (marker == jqmkInfo) break;
    if (marker > otAddIn) {
      stream.Seek(-1, soFromCurrent);
      jqFormDamaged(stream, QStringLiteral("неизвестный тип записи %1").arg(marker));
    }

    // An object record. A failure inside it skips the object by its end position; only a
    // damaged record header fails the whole form.
    int typeCode = marker;
    bool framedMemo = false;
    bool endRead = false;
    qint32 endPos = 0;
    try {
      QString className;
      if (typeCode == otAddIn) {
        className = jqReadStringByVersion(stream);
        MapOldClassName(className, typeCode, framedMemo);
      }
      const quint8 pageIndex = stream.ReadUInt8();
      if (pageIndex >= Count())
        jqFormDamaged(stream, QStringLiteral("объект на странице %1, а страниц %2")
                                  .arg(int(pageIndex) + 1)
                                  .arg(Count()));
      TjqPage* page = Pages(pageIndex);
      jqCurPage = page;
      std::unique_ptr<TjqView> created = jqCreateObject(typeCode, className);
      TjqView* view = created.get();
      if (view) page->Add(std::move(created));
      if (v >= 24) {
        endPos = ReadEndPosition(stream);
        endRead = true;
      }
      if (view) {
        try {
          view->LoadFromStream(stream);
        } catch (...) {
          view->SetPropValue(QStringLiteral("Name"), view->Name);
          throw;
        }
        // A record without an end position and without a name is what zeros read as: a
        // damaged or foreign file would otherwise make an object of every few bytes.
        if (v >= 24 && endPos == 0 && view->Name.isEmpty())
          jqFormDamaged(stream, QStringLiteral("объект без имени и без конца записи"));
        view->SetPropValue(QStringLiteral("Name"), view->Name);
        if (framedMemo) stream.ReadBytes(8);
      }
      if (endPos != 0) stream.SetPosition(endPos);
    } catch (const EReadError&) {
      if (!endRead || v < 24) throw;
      if (endPos == 0) throw;
      stream.SetPosition(endPos);
    } catch (const std::exception&) {
      if (v < 24) continue;
      if (!endRead) endPos = ReadEndPosition(stream);
      if (endPos == 0) throw;
      stream.SetPosition(endPos);
    }
  }
  if (v >= jqCurrentStreamVersion && !sawDictionary)
    jqFormDamaged(stream, QStringLiteral("форма обрывается перед словарём данных"));

  if (jqLoadError) throw EClassNotFound(jqLoadErrorMessage);
  for (const auto& page : pages_)
    for (const auto& view : page->ObjectList) view->AfterLoad();
}

void TjqPages::SaveToStream(TStream& stream) {
  TjqReport& report = *OwnerReport;
  if (Count() > jqMaxPages)
    throw EWriteError(QStringLiteral("В отчете %1 страниц, а форма хранит не более %2.")
                          .arg(Count())
                          .arg(jqMaxPages));
  stream.WriteBool16(report.StayOnDefaultPrinter);
  stream.WriteBool16(report.BuildInTwoPasses);
  const TjqPrinter* printer = jqGlobalPrinter;
  QString printerName = printer && printer->SelectedIndex >= 0 &&
                                printer->PrinterNames.Count() > printer->SelectedIndex
                            ? printer->PrinterNames.Get(printer->SelectedIndex)
                            : QString();
  if (printerName == jqLoadStr(55007)) printerName = QString(QChar(jqVirtualPrinterMark));
  jqWriteString(stream, printerName);

  for (const auto& page : pages_) {
    stream.WriteUInt8(jqmkPage);
    jqWritePageBlock(stream, *page);
  }
  ReplacedTextObjects.clear();
  for (int p = 0; p < Count(); ++p) {
    for (const auto& view : pages_[std::size_t(p)]->ObjectList) {
      const int replacedBefore = stream.ReplacedTexts();
      stream.WriteUInt8(view->TypeCode);
      if (view->TypeCode == otAddIn) jqWriteString(stream, view->ClassName());
      stream.WriteUInt8(quint8(p));
      const qint64 placeholder = stream.Position();
      stream.WriteInt32(0);
      view->PreparedMode = 0;
      view->SaveToStream(stream);
      const qint64 end = stream.Position();
      if (end > 0x7FFFFFFF)
        throw EWriteError(QStringLiteral("The report form is larger than 2 GB"));
      stream.SetPosition(placeholder);
      stream.WriteInt32(qint32(end));
      stream.Seek(0, soFromEnd);
      if (stream.ReplacedTexts() != replacedBefore) ReplacedTextObjects.append(view->Name);
    }
  }
  stream.WriteUInt8(jqmkDictionary);
  report.Dictionary->SaveToStream(stream);
}

void jqReadReportInfo(TStream& stream, TjqReport& report) {
  report.InfoComment = ReadInfoText(stream);
  report.InfoName = ReadInfoText(stream);
  report.InfoAuthor = ReadInfoText(stream);
  report.InfoVersionMajor = ReadInfoText(stream);
  report.InfoVersionMinor = ReadInfoText(stream);
  report.InfoVersionRelease = ReadInfoText(stream);
  report.InfoVersionBuild = ReadInfoText(stream);
  const QString stored = ReadInfoText(stream);
  if (jqIsPasswordVerifier(stored)) {
    if (!jqIsWellFormedVerifier(stored))
      jqFormDamaged(stream, QStringLiteral("повреждён пароль открытия"));
    report.InfoPassword = stored;
  } else {
    // Older forms kept the password itself as hexadecimal digits; it is not kept that way.
    // Their writer always produced pairs of upper-case digits.
    static const QRegularExpression legacy(QStringLiteral("^([0-9A-F]{2})*$"));
    if (!legacy.match(stored).hasMatch())
      jqFormDamaged(stream, QStringLiteral("повреждён пароль открытия"));
    report.SetOpenPassword(jqHexToStr(stored));
  }
  report.InfoGeneratorVersion = stream.ReadUInt8();
  report.InfoProtected = stream.ReadUInt8();
  report.InfoCreated = stream.ReadDouble();
  report.InfoChanged = stream.ReadDouble();
}

void jqWriteReportInfo(TStream& stream, TjqReport& report) {
  report.InfoGeneratorVersion = jqGeneratorVersion;
  report.InfoChanged = Now();
  stream.WriteUInt8(jqmkInfo);
  WriteInfoText(stream, report.InfoComment);
  WriteInfoText(stream, report.InfoName);
  WriteInfoText(stream, report.InfoAuthor);
  WriteInfoText(stream, report.InfoVersionMajor);
  WriteInfoText(stream, report.InfoVersionMinor);
  WriteInfoText(stream, report.InfoVersionRelease);
  WriteInfoText(stream, report.InfoVersionBuild);
  WriteInfoText(stream, report.InfoPassword);
  stream.WriteUInt8(report.InfoGeneratorVersion);
  stream.WriteUInt8(report.InfoProtected);
  stream.WriteDouble(report.InfoCreated);
  stream.WriteDouble(report.InfoChanged);
}

}  // namespace quarnel
