// The real program on a private X server previews a report an earlier version saved (no version
// byte, texts in code page 1251 ended by a zero byte, objects without names): the money total of
// its group footer, formatted `#,##0.00 "руб."`, shows its decimal comma in the preview. The
// preview's own search, which reads the text the preview draws, finds it and marks it on the
// screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "app/tests/shell/preview_search.h"
#include "app/tests/shell/x_server.h"
#include "engine/files/form_stream.h"
#include "engine/model/engine_types.h"
#include "platform/rtl/codepages.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// The bytes of a form as the versions before counted strings wrote it.
class OldForm {
 public:
  OldForm& I16(int v) { return Raw(QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF)); }
  OldForm& I32(qint32 v) {
    for (int i = 0; i < 4; ++i) bytes_.append(char((quint32(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  OldForm& Byte(int v) { return Raw(QByteArray(1, char(v))); }
  OldForm& Str(const QString& text) {
    return Raw(EncodeCodePage(TCodePage::Cp1251, text) + QByteArray(1, '\0'));
  }
  OldForm& Lines(const QStringList& lines) {
    for (const QString& line : lines) Raw(EncodeCodePage(TCodePage::Cp1251, line) + '\r');
    return Byte(0);
  }
  // The record every object starts with; a band keeps its type where a frame's sides go.
  OldForm& View(int typeCode, int left, int top, int width, int height, int frameTyp,
                qint32 format, const QString& formatStr, const QStringList& memo) {
    Byte(typeCode).Byte(0);  // on the first page
    I32(left).I32(top).I32(width).I32(height);
    I16(0).I16(frameTyp).I32(1).I32(0).I16(0).I32(0x1FFFFFFF);
    I32(format).Str(formatStr);
    return Lines(memo);
  }
  OldForm& Band(int type, int top, int height, const QString& source) {
    return View(otBand, 0, top, 700, height, type, 0x22C, source, {});
  }
  OldForm& Memo(int left, int top, int width, int height, qint32 format, const QString& formatStr,
                const QString& text) {
    View(otMemo, left, top, width, height, 0, format, formatStr, {text});
    Str(QStringLiteral("Arial")).I32(20).I16(2).I32(0).I32(0).I16(204);  // bold, black
    return I16(0).I32(0).I32(0x1FFFFFFF).Str(QString());                   // no highlight
  }
  OldForm& Raw(const QByteArray& data) {
    bytes_.append(data);
    return *this;
  }
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// Three records and one group, whose footer holds the total copied there from elsewhere.
QByteArray SalesForm() {
  OldForm form;
  // No version byte: the first byte is the low byte of "stay on the default printer".
  form.I16(0).I16(0).Str(QString());
  // An A4 page of that version: six bytes nobody reads where the bin came later.
  form.Byte(jqmkPage).I32(9).I32(2100).I32(2970).I32(0).I32(0).I32(0).I32(0).Byte(0);
  form.Raw(QByteArray(6, '\0')).I16(0).I16(-1).I32(1).I32(0);
  form.Band(btGroupHeader, 20, 20, QStringLiteral("1"));
  form.Band(btMasterData, 60, 30, QStringLiteral("3"));
  form.Memo(40, 64, 300, 24, 0x22C, QString(), QStringLiteral("Запись [LINE#]"));
  form.Band(btGroupFooter, 120, 50, QString());
  // Number, custom pattern, 2 decimals, ',' as the separator.
  form.Memo(40, 124, 400, 40, 0x0104022C, QStringLiteral("#,##0.00 \"руб.\""),
            QStringLiteral("[SUM(2376.08)]"));
  return form.Bytes();
}

TEST(OldFormPreviewX11, TheMoneyTotalOfAnOlderVersionsReportShowsItsComma) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString report = folder + QStringLiteral("/old_sales.jqf");
  {
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SalesForm());
  }
  QProcess program;
  const TPreviewShown shown = StartPreviewOf(x, program, folder, report);
  ASSERT_NE(shown.Main, 0u) << "the program did not start";
  ASSERT_NE(shown.Preview, 0u) << "the report was not previewed";

  // The search reads what the preview draws: "128,24" is there, with its comma.
  const QString shot = folder + QStringLiteral("/shot.png");
  EXPECT_EQ(SearchPreview(x, shown.Preview, QStringLiteral("128,24"), shot), TSearchOutcome::Marked);
  ASSERT_TRUE(x.CloseProgram(program, shown.Main)) << "the program still runs";
}

}  // namespace
}  // namespace quarnel::test
