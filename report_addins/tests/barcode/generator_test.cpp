// The barcode generator: widths, check characters, clamps and messages against the symbologies'
// published definitions, and every symbology zbarimg reads, painted at four rotations.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/tests/barcode/barcode_symbols.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

// The element widths of a pattern in modules (Modul 1, Ratio 2): "5" and "0" are 1, "6" and "1"
// are 2, and so on; short bars (PostNet) count as their width too.
QString Widths(const QString& pattern) {
  QString out;
  for (QChar c : pattern) {
    const ushort u = c.unicode();
    const int w = u >= 'A' ? u - 'A' : u >= '5' ? u - '5' : u - '0';
    out += QChar('1' + w);
  }
  return out;
}

QString Build(TjqBarcodeType type, const QString& text, bool checksum = false,
              TjqCheckSumMethod method = csmModulo10) {
  TjqBarcode bc;
  bc.SetTyp(type);
  bc.SetText(text);
  bc.SetChecksum(checksum);
  bc.SetCheckSumMethod(method);
  return bc.BuildPattern();
}

QString ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

TEST(BarcodeGenerator, SymbolWidthsAtModulOne) {
  struct Row {
    const char* name;
    TjqBarcodeType type;
    const char* text;
    int width;
  } rows[] = {
      {"EAN-13", bcCodeEAN13, "4006381333931", 95},
      {"UPC-A", bcCodeUPC_A, "036000291452", 95},
      {"EAN-8", bcCodeEAN8, "96385074", 67},
      {"UPC-E0", bcCodeUPC_E0, "0123456", 51},
      {"UPC-E1", bcCodeUPC_E1, "0123456", 51},
      {"Supp5", bcCodeUPC_Supp5, "52495", 47},
      {"Supp2", bcCodeUPC_Supp2, "12", 20},
      // Code 128: 11 per value (start, data, check) and 13 for the stop.
      {"Code128B 5 values", bcCode128B, "Hello", 11 * (5 + 2) + 13},
      {"Code128C 3 pairs", bcCode128C, "123456", 11 * (3 + 2) + 13},
      {"EAN128A counts FNC1", bcCodeEAN128A, "AB", 11 * (3 + 2) + 13},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqBarcode bc;
    bc.SetTyp(row.type);
    bc.SetText(QString::fromLatin1(row.text));
    EXPECT_EQ(bc.Width(), row.width);
  }
}

TEST(BarcodeGenerator, CheckCharacters) {
  // Code 93 of TEST93 ends with the C and K characters "+" and "6", then the stop.
  const QString w93 = Widths(Build(bcCode93, QStringLiteral("TEST93")));
  EXPECT_EQ(w93.right(19),
            QStringLiteral("113121") + QStringLiteral("121311") + QStringLiteral("1111411"));
  // Code 39 of CODE39 with its check character W ("111000000", wide = 2), then a gap and "*".
  const QString w39 = Widths(Build(bcCode39, QStringLiteral("CODE39"), true));
  EXPECT_EQ(w39.right(19), QStringLiteral("2221111111") + QStringLiteral("121121211"));
  // MSI of 1234 ends with the check digit 4 (0100) and the stop.
  const QString msi = Widths(Build(bcCodeMSI, QStringLiteral("1234")));
  EXPECT_EQ(msi.right(11), QStringLiteral("12211212") + QStringLiteral("121"));
  // The EAN/UPC check digit through ApplyCheckSum.
  TjqBarcode bc;
  EXPECT_EQ(bc.ApplyCheckSum(QStringLiteral("000012345678")), QStringLiteral("0000123456784"));
  bc.SetCheckSumMethod(csmNone);
  EXPECT_EQ(bc.ApplyCheckSum(QStringLiteral("123")), QStringLiteral("123"));
}

TEST(BarcodeGenerator, TextNormalisation) {
  struct Row {
    const char* name;
    TjqBarcodeType type;
    const char* text;
    bool checksum;
    const char* after;
  } rows[] = {
      {"EAN-13 checksum on pads and adds the check", bcCodeEAN13, "12345678", true,
       "0000123456784"},
      {"EAN-13 checksum off keeps its own last digit", bcCodeEAN13, "12345678", false,
       "0000012345678"},
      {"EAN-13 of 123 with checksum", bcCodeEAN13, "123", true, "0000000001236"},
      {"Code 128 C gets a leading zero", bcCode128C, "123", false, "0123"},
      {"interleaved 2 of 5 gets a leading zero", bcCode_2_5_interleaved, "12345", false, "012345"},
      {"numeric text is trimmed", bcCodeEAN8, " 1234567\t", false, "1234567"},
      {"UPC-A with checksum", bcCodeUPC_A, "036000291459", true, "036000291452"},
      {"UPC-E0 with checksum", bcCodeUPC_E0, "4252610", true, "4252614"},
      {"Supp2 with checksum", bcCodeUPC_Supp2, "12", true, "125"},
      {"EAN-128 check digit stays out of the text", bcCodeEAN128C, "123", true, "123"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqBarcode bc;
    bc.SetTyp(row.type);
    bc.SetText(QString::fromLatin1(row.text));
    bc.SetChecksum(row.checksum);
    const QString first = bc.BuildPattern();
    EXPECT_EQ(bc.Text(), QString::fromLatin1(row.after));
    EXPECT_EQ(bc.BuildPattern(), first) << "a second build gives the same pattern";
  }
  // Interleaved 2 of 5 of 12345 encodes all five digits: start, three pairs, stop.
  EXPECT_EQ(Build(bcCode_2_5_interleaved, QStringLiteral("12345")).size(), 4 + 3 * 10 + 3);
}

TEST(BarcodeGenerator, Code128Sets) {
  // Set A encodes a lower-case letter as a space (value 0), set B as itself.
  const QString spaceA = Widths(Build(bcCode128A, QStringLiteral(" ")));
  EXPECT_EQ(Widths(Build(bcCode128A, QStringLiteral("a"))), spaceA);
  EXPECT_NE(Widths(Build(bcCode128B, QStringLiteral("a"))),
            Widths(Build(bcCode128B, QStringLiteral(" "))));
  // EAN-128 A is Code 128 A after FNC1 ("411131").
  const QString ean = Widths(Build(bcCodeEAN128A, QStringLiteral("a")));
  EXPECT_EQ(ean.mid(6, 6), QStringLiteral("411131"));
  EXPECT_EQ(ean.mid(12, 6), QStringLiteral("212222"));  // value 0, the space
  // Every value's pattern is 11 modules with an even bar sum.
  const QString all = Widths(Build(bcCode128B, QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@"
                                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                                              "abcdefghijklmnopqrstuvwxyz{|}~")));
  for (int i = 0; i + 6 < all.size() - 7; i += 6) {
    int sum = 0, bars = 0;
    for (int k = 0; k < 6; ++k) {
      sum += all[i + k].unicode() - '0';
      if (k % 2 == 0) bars += all[i + k].unicode() - '0';
    }
    EXPECT_EQ(sum, 11) << "value at " << i / 6;
    EXPECT_EQ(bars % 2, 0) << "value at " << i / 6;
  }
}

// Code 128 and EAN-128 of long texts: the check value stays right however long the text (it
// overflowed and indexed the table with a negative number), and a text longer than any symbol
// a reader takes is refused in Russian instead of ending the program.
TEST(BarcodeGenerator, LongCode128TextsKeepTheirCheckOrAreRefused) {
  // 1000 times "z" (value 90) in set B: the check is (104 + 90 * (1 + 2 + ... + 1000)) mod 103,
  // drawn as the value 11, which is "+" in set B.
  const QString longest(1000, u'z');
  const QString widths = Widths(Build(bcCode128B, longest));
  const qint64 check = (104 + 90 * qint64(1000 * 1001 / 2)) % 103;
  ASSERT_EQ(check, 11);
  EXPECT_EQ(widths.chopped(7).right(6), Widths(Build(bcCode128B, QStringLiteral("+"))).mid(6, 6));
  const TjqBarcodeType types[] = {bcCode128A,    bcCode128B,    bcCode128C,
                                  bcCodeEAN128A, bcCodeEAN128B, bcCodeEAN128C};
  for (const TjqBarcodeType type : types) {
    for (const int length : {1000, 1001, 15000, 100000}) {
      SCOPED_TRACE(std::to_string(int(type)) + " of " + std::to_string(length));
      const QString text(length, type == bcCode128C || type == bcCodeEAN128C ? u'7' : u'z');
      const QString error = ErrorOf([&] { Build(type, text); });
      if (length <= 1000) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        continue;
      }
      EXPECT_TRUE(error.startsWith(QStringLiteral("Текст штрихкода длиннее 1000 знаков (%1 знаков")
                                       .arg(length)))
          << error.toStdString();
      EXPECT_FALSE(test::HasEnglish(error)) << error.toStdString();
    }
  }
}

TEST(BarcodeGenerator, RatioClampAndModulLimits) {
  struct Row {
    const char* name;
    TjqBarcodeType type;
    double ratio;
    double clamped;
  } rows[] = {
      {"EAN above 3", bcCodeEAN13, 5, 3},
      {"Code 39 below 2", bcCode39, 1.5, 2},
      {"matrix below 2.25", bcCode_2_5_matrix, 2, 2.25},
      {"Code 128 keeps any", bcCode128B, 5, 5},
      {"MSI keeps any", bcCodeMSI, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqBarcode bc;
    bc.SetTyp(row.type);
    bc.SetText(QStringLiteral("12"));
    bc.SetRatio(row.ratio);
    int changes = 0;
    bc.OnChange = [&changes](TObject*) { ++changes; };
    bc.BuildPattern();
    EXPECT_EQ(bc.Ratio(), row.clamped);
    EXPECT_EQ(changes, row.ratio != row.clamped ? 1 : 0);
  }

  TjqBarcode bc;
  int changes = 0;
  bc.OnChange = [&changes](TObject*) { ++changes; };
  bc.SetModul(0);
  bc.SetModul(50);
  EXPECT_EQ(bc.Modul(), 1);
  EXPECT_EQ(changes, 0);
  bc.SetModul(1);  // accepted values fire even when equal
  EXPECT_EQ(changes, 1);
  bc.SetText(QStringLiteral("4006381333931"));
  const int w = bc.Width();
  bc.SetWidth(2 * w);
  EXPECT_EQ(bc.Modul(), 2);
  bc.SetWidth(100 * w);  // would be Modul 100: ignored
  EXPECT_EQ(bc.Modul(), 2);

  // Wide elements above 127 pixels keep their width.
  bc.SetTyp(bcCode128B);
  bc.SetModul(49);
  bc.SetRatio(3);
  bc.BuildPattern();
  EXPECT_EQ(bc.Modules()[1], 147);
  EXPECT_EQ(bc.Modules()[3], 294);
}

TEST(BarcodeGenerator, Messages) {
  struct Row {
    const char* name;
    TjqBarcodeType type;
    const char* text;
    bool checksum;
    TjqCheckSumMethod method;
    const char* message;
  } rows[] = {
      {"numeric type", bcCodeEAN13, "12.5", false, csmModulo10,
       "Текст штрихкода «12.5» должен состоять из цифр"},
      {"Code 93 lower case", bcCode93, "abc", false, csmModulo10,
       "Текст «abc» не кодируется штрихкодом Code 93: в нем есть знак «a» (допустимы заглавные "
       "латинские буквы, цифры, пробел и - . $ / + %)"},
      {"EAN-13 csmNone", bcCodeEAN13, "123", true, csmNone,
       "Неверная длина текста штрихкода EAN-13: 12 цифр вместо 13 (не задан способ расчета "
       "контрольной цифры)"},
      {"EAN-8 csmNone", bcCodeEAN8, "123", true, csmNone,
       "Неверная длина текста штрихкода EAN-8: 7 цифр вместо 8 (не задан способ расчета "
       "контрольной цифры)"},
      {"UPC-A csmNone", bcCodeUPC_A, "123", true, csmNone,
       "Неверная длина текста штрихкода UPC-A: 11 цифр вместо 12 (не задан способ расчета "
       "контрольной цифры)"},
      {"EAN-128 B check over letters", bcCodeEAN128B, "AB", true, csmModulo10,
       "Контрольная цифра штрихкода считается только по цифрам, а в тексте «AB» есть знак «A»"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(
        ErrorOf([&] { Build(row.type, QString::fromLatin1(row.text), row.checksum, row.method); }),
        QString::fromUtf8(row.message));
  }
  EXPECT_EQ(ErrorOf([] { Build(TjqBarcodeType(23), QStringLiteral("1")); }),
            QStringLiteral("Неизвестный тип штрихкода (23)"));
  // Code 39 skips what its table lacks; Codabar as well.
  EXPECT_EQ(Build(bcCode39, QStringLiteral("abc")), Build(bcCode39, QString()));
  EXPECT_EQ(Build(bcCodeCodabar, QStringLiteral("1x2")),
            Build(bcCodeCodabar, QStringLiteral("12")));
}

// Element widths from the published definitions of the types zbar does not read.
TEST(BarcodeGenerator, StructureOfUnreadTypes) {
  // 2 of 5 digit weights (1, 2, 4, 7, parity); "1" = wide.
  const char* weights[10] = {"00110", "10001", "01001", "11000", "00101",
                             "10100", "01100", "00011", "10010", "01010"};
  const QString digits = QStringLiteral("0123456789");
  QString industrial = QStringLiteral("212111");  // start: wide, wide, narrow bars
  QString matrix = QStringLiteral("311111");      // start: a 3-module bar
  for (QChar d : digits) {
    for (int b = 0; b < 5; ++b) industrial += weights[d.unicode() - '0'][b] == '1' ? "21" : "11";
    for (int b = 0; b < 5; ++b) {
      const bool wide = weights[d.unicode() - '0'][b] == '1';
      // With Ratio clamped to 2.25 the wide element is round(2.25) = 2 modules.
      matrix += wide ? u'2' : u'1';
    }
    matrix += u'1';
  }
  industrial += QStringLiteral("211121");
  matrix += QStringLiteral("31111");
  EXPECT_EQ(Widths(Build(bcCode_2_5_industrial, digits)), industrial);
  EXPECT_EQ(Widths(Build(bcCode_2_5_matrix, digits)), matrix);

  // MSI: bit 1 = wide bar + narrow space, bit 0 = narrow bar + wide space; Mod 10 check.
  auto msiDigit = [](int d) {
    QString s;
    for (int bit = 3; bit >= 0; --bit) s += (d >> bit) & 1 ? "21" : "12";
    return s;
  };
  QString msi = QStringLiteral("21");
  for (int d : {8, 0, 5, 2, 3}) msi += msiDigit(d);
  // Luhn-style check of 80523: 8 5 3 doubled as 853 * 2 = 1706 -> 14, plus 0 + 2 -> 16 -> 4.
  msi += msiDigit(4) + QStringLiteral("121");
  EXPECT_EQ(Widths(Build(bcCodeMSI, QStringLiteral("80523"))), msi);

  // PostNet: tall bars as "5", short as "A", weights 7 4 2 1 0, two tall bars per digit.
  const char* tall[10] = {"11000", "00011", "00101", "00110", "01001",
                          "01010", "01100", "10001", "10010", "10100"};
  QString post = QStringLiteral("51");
  for (QChar d : QStringLiteral("55555")) {
    for (int b = 0; b < 5; ++b) post += tall[d.unicode() - '0'][b] == '1' ? "51" : "A1";
  }
  post += u'5';
  EXPECT_EQ(Build(bcCodePostNet, QStringLiteral("55555")), post);

  // UPC-E of number system 1 (zbar takes its inverted parity for an EAN-13 half): the parity
  // row of the check digit of the expanded number, odd and even swapped against system 0.
  const char* lWidths[10] = {"3211", "2221", "2122", "1411", "1132",
                             "1231", "1114", "1312", "1213", "3112"};
  const char* ns1Parity[10] = {"oooEEE", "ooEoEE", "ooEEoE", "ooEEEo", "oEooEE",
                               "oEEooE", "oEEEoo", "oEoEoE", "oEoEEo", "oEEoEo"};
  // 425261 expands to 1 42100 00526 with the check digit 1.
  QString upce = QStringLiteral("111");
  const QString six = QStringLiteral("425261");
  for (int i = 0; i < 6; ++i) {
    QString w = QLatin1String(lWidths[six[i].unicode() - '0']);
    if (ns1Parity[1][i] == 'E') std::reverse(w.begin(), w.end());  // G = L reversed
    upce += w;
  }
  upce += QStringLiteral("111111");
  EXPECT_EQ(Widths(Build(bcCodeUPC_E1, QStringLiteral("4252610"))), upce);
  EXPECT_EQ(Build(bcCodeUPC_E1, QStringLiteral("425261"), true).size(), 3 + 24 + 6);
}

TEST(BarcodeGenerator, AssignCopiesEverything) {
  TjqBarcode a, b;
  a.SetTyp(bcCode93);
  a.SetText(QStringLiteral("X"));
  a.SetModul(3);
  a.SetRatio(2.5);
  a.SetAngle(90);
  a.SetHeight(40);
  a.SetLeft(5);
  a.SetTop(6);
  a.SetChecksum(true);
  a.SetCheckSumMethod(csmNone);
  a.SetColor(0x123456);
  a.SetColorBar(0x654321);
  int changes = 0;
  b.OnChange = [&changes](TObject*) { ++changes; };
  b.Assign(a);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(b.Typ(), bcCode93);
  EXPECT_EQ(b.Text(), QStringLiteral("X"));
  EXPECT_EQ(b.Modul(), 3);
  EXPECT_EQ(b.Ratio(), 2.5);
  EXPECT_EQ(b.Angle(), 90);
  EXPECT_EQ(b.Height(), 40);
  EXPECT_EQ(b.Left(), 5);
  EXPECT_EQ(b.Top(), 6);
  EXPECT_TRUE(b.Checksum());
  EXPECT_EQ(b.CheckSumMethod(), csmNone);
  EXPECT_EQ(b.Color(), 0x123456);
  EXPECT_EQ(b.ColorBar(), 0x654321);
}

// Painting: the bounding box starts at (Left, Top) at every rotation.
TEST(BarcodeGenerator, PaintRotationBox) {
  for (int angle : {0, 90, 180, 270}) {
    SCOPED_TRACE(angle);
    TjqBarcode bc;
    bc.SetTyp(bcCodeEAN8);
    bc.SetText(QStringLiteral("96385074"));
    bc.SetHeight(20);
    bc.SetLeft(10);
    bc.SetTop(10);
    bc.SetAngle(angle);
    bc.SetColor(clWhite);
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::red);
    TImageCanvas canvas(&image);
    bc.Paint(canvas);
    canvas.EndPaint();
    const bool sideways = angle == 90 || angle == 270;
    const int w = sideways ? 21 : 67, h = sideways ? 67 : 21;
    QRect painted;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x)
        if (image.pixel(x, y) != qRgb(255, 0, 0)) painted |= QRect(x, y, 1, 1);
    EXPECT_NEAR(painted.left(), 10, 1);
    EXPECT_NEAR(painted.top(), 10, 1);
    EXPECT_NEAR(painted.width(), w, 1);
    EXPECT_NEAR(painted.height(), h, 1);
  }
}

// zbarimg reading what we paint.
class ZbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/zbarimg")))
      GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  }

  // Paints the symbol at Modul 3 with a quiet zone into the file.
  static void Paint(TjqBarcode& bc, int angle, const QString& file) {
    bc.SetModul(3);
    bc.SetHeight(90);
    bc.SetAngle(angle);
    const int quiet = 60;
    bc.SetLeft(quiet);
    bc.SetTop(quiet);
    const int w = bc.Width();
    const bool sideways = angle == 90 || angle == 270;
    QImage image((sideways ? 90 : w) + 2 * quiet, (sideways ? w : 90) + 2 * quiet,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TImageCanvas canvas(&image);
      bc.Paint(canvas);
      canvas.EndPaint();
    }
    image.save(file);
  }
};

TEST_F(ZbarTest, ReadsEverySymbologyItKnows) {
  struct Row {
    const char* name;
    TjqBarcodeType type;
    const char* text;
    const char* expected;
    QStringList options;
  } rows[] = {
      {"interleaved 2 of 5", bcCode_2_5_interleaved, "1234567", "01234567", {}},
      {"Code 39", bcCode39, "CODE-39 $/+%", "CODE-39 $/+%", {}},
      // zbar 0.23 prints Code 39 without full-ASCII decoding: the shifts show as they are.
      {"Code 39 extended", bcCode39Extended, "Ab1%", "A+B1/E", {}},
      {"Code 93", bcCode93, "TEST93", "TEST93", {}},
      {"Code 93 extended", bcCode93Extended, "Hello, x!", "Hello, x!", {}},
      {"Code 128 A", bcCode128A, "ABC-123", "ABC-123", {}},
      {"Code 128 B", bcCode128B, "Quarnel 1.0", "Quarnel 1.0", {}},
      {"Code 128 C", bcCode128C, "12345", "012345", {}},
      {"EAN-128 A", bcCodeEAN128A, "ABC", "ABC", {}},
      {"EAN-128 B", bcCodeEAN128B, "abc12", "abc12", {}},
      {"EAN-128 C", bcCodeEAN128C, "0112345678901231", "0112345678901231", {}},
      {"Codabar", bcCodeCodabar, "40156", "A40156B", {}},
      {"EAN-8", bcCodeEAN8, "96385074", "96385074", {}},
      {"EAN-13", bcCodeEAN13, "4006381333931", "4006381333931", {}},
      {"UPC-A", bcCodeUPC_A, "036000291452", "036000291452", {"-Supca.enable"}},
      {"UPC-E0", bcCodeUPC_E0, "4252614", "04252614", {"-Supce.enable"}},
  };
  // Every picture painted first; one zbarimg start then reads all those of a set of options.
  struct Shot {
    const Row* row;
    int angle;
    QString file;
  };
  std::vector<Shot> shots;
  std::map<QStringList, QStringList> filesByOptions;
  for (const Row& row : rows) {
    for (int angle : {0, 90, 180, 270}) {
      TjqBarcode bc;
      bc.SetTyp(row.type);
      bc.SetText(QString::fromLatin1(row.text));
      const QString file =
          QDir(test::scratchDir()).filePath(QStringLiteral("code%1.png").arg(shots.size()));
      Paint(bc, angle, file);
      shots.push_back({&row, angle, file});
      filesByOptions[row.options] << file;
    }
  }
  std::map<QString, QStringList> read;
  for (const auto& [options, files] : filesByOptions) read.merge(test::ZbarRead(files, options));
  for (const Shot& shot : shots) {
    SCOPED_TRACE(
        QStringLiteral("%1 at %2").arg(QLatin1String(shot.row->name)).arg(shot.angle).toStdString());
    EXPECT_EQ(read[shot.file].join(u'\n'), QString::fromLatin1(shot.row->expected));
  }
}

// The supplements beside an EAN-13, read with zbar's add-on decoding switched on.
TEST_F(ZbarTest, ReadsSupplementsBesideEan13) {
  for (const char* supplement : {"12", "52495"}) {
    SCOPED_TRACE(supplement);
    TjqBarcode main, supp;
    main.SetTyp(bcCodeEAN13);
    main.SetText(QStringLiteral("9780201379624"));
    supp.SetTyp(qstrlen(supplement) == 2 ? bcCodeUPC_Supp2 : bcCodeUPC_Supp5);
    supp.SetText(QString::fromLatin1(supplement));
    for (TjqBarcode* bc : {&main, &supp}) {
      bc->SetModul(3);
      bc->SetHeight(90);
      bc->SetTop(60);
    }
    main.SetLeft(60);
    supp.SetLeft(60 + main.Width() + 3 * 9);
    supp.SetTop(60 + 15);
    supp.SetHeight(75);
    QImage image(60 + main.Width() + 27 + supp.Width() + 60, 210, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TImageCanvas canvas(&image);
      main.Paint(canvas);
      supp.Paint(canvas);
      canvas.EndPaint();
    }
    const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("addon.png"));
    image.save(file);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sean2.enable"),
                QStringLiteral("-Sean5.enable"), file});
    zbar.waitForFinished(30000);
    const QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QLatin1String(supplement))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("9780201379624"))) << out.toStdString();
  }
}

}  // namespace
}  // namespace quarnel
