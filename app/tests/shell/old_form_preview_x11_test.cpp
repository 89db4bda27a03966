// The real program on a private X server previews a report an earlier version saved (no version
// byte, texts in code page 1251 ended by a zero byte, objects without names): the money total of
// its group footer, formatted `#,##0.00 "руб."`, shows its decimal comma in the preview. The
// preview's own search, which reads the text the preview draws, finds it and marks it on the
// screen.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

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

// Whether the window shows a found text's mark: the hit's rectangle drawn inverted, a black box
// on the page's white whose letters turn white. An area not drawn yet is black without letters.
bool ShowsMark(const QImage& shot) {
  const auto black = [&shot](int x, int y) {
    const QRgb p = shot.pixel(x, y);
    return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
  };
  const auto white = [&shot](int x, int y) { return (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 1; x < shot.width(); ++x) {
      // The box's top: black between the page's white.
      if (!black(x, y) || !white(x - 1, y)) continue;
      int end = x;
      while (end < shot.width() && black(end, y)) ++end;
      if (end - x >= 40 && end < shot.width() && white(end, y)) {
        // Below it, inside the box, white letters.
        for (int below = y + 1; below < shot.height() && below < y + 80; ++below) {
          if (!black(x, below) && !black(end - 1, below)) break;
          int letters = 0;
          for (int inside = x + 1; inside < end - 1; ++inside) letters += white(inside, below);
          if (letters >= 3) return true;
        }
      }
      x = end;
    }
  }
  return false;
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
  const quint32 main = x.StartMain(program, folder + QStringLiteral("/config"), {report});
  ASSERT_NE(main, 0u) << "the program did not start";
  const quint32 preview = x.Window(QStringLiteral("Предварительный просмотр"));
  ASSERT_NE(preview, 0u) << "the report was not previewed";

  // Keys go to the focused window, as a user's do.
  const auto focus = [&x](quint32 window) {
    x.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
  };
  focus(preview);
  x.Tool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
  const quint32 dialog = x.Window(QStringLiteral("Поиск"));
  ASSERT_NE(dialog, 0u) << "no search dialog";
  focus(dialog);
  x.Tool({QStringLiteral("type"), QStringLiteral("128,24")});
  x.Tool({QStringLiteral("key"), QStringLiteral("Return")});

  // Either the hit is marked in the preview, or a box says the text is not there.
  const QString shotFile = folder + QStringLiteral("/preview.png");
  QElapsedTimer clock;
  clock.start();
  bool marked = false, refused = false;
  while (!marked && !refused && clock.elapsed() < 60000) {
    QProcess shot;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.Display());
    shot.setProcessEnvironment(env);
    shot.start(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(preview),
                                          QStringLiteral("png:") + shotFile});
    if (shot.waitForFinished(20000) && shot.exitCode() == 0) marked = ShowsMark(QImage(shotFile));
    for (const quint32 w : x.Windows(QStringLiteral("Поиск")))
      if (w != dialog) refused = true;
    if (!marked && !refused) QThread::msleep(100);
  }
  EXPECT_FALSE(refused) << "the preview does not show \"128,24\"";
  EXPECT_TRUE(marked) << "no mark over the found total";

  for (const quint32 w : x.Windows(QStringLiteral("Поиск"))) x.Key(w, QStringLiteral("Return"));
  ASSERT_TRUE(x.CloseProgram(program, main)) << "the program still runs";
}

}  // namespace
}  // namespace quarnel::test
