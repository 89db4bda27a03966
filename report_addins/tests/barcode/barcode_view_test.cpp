// The barcode object: its extent along the bars, the sample code in the designer, its record,
// XML attributes, the build over the sample database, and its editor.
#include "report_addins/barcode/barcode_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>
#include <cstring>
#include <limits>

#include "designer/combo_edit.h"
#include "designer/speed_button.h"
#include "designer/tests/editing_support.h"
#include "engine/model/designer_protocol.h"
#include "engine/preview/preview_form.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/exceptions.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/application.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_form.h"
#include "report_addins/tests/addins_fixture.h"
#include "report_addins/tests/barcode/barcode_symbols.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

using BarCodeViewTest = AddInsTest;

TEST_F(BarCodeViewTest, ExtentFollowsTheSymbolTimesZoom) {
  NewReport();
  TjqBarCodeView view;
  EXPECT_EQ(view.Memo.Get(0), QStringLiteral("12345678"));
  EXPECT_EQ(view.BarType, bcCode39);
  view.SetBounds(10, 10, 50, 60);
  view.BarType = bcCodeEAN13;
  view.Memo.Clear();
  view.Memo.Add(QStringLiteral("123"));
  Draw(view, 300, 100, 1);
  EXPECT_EQ(view.Barcode->Text(), QStringLiteral("0000000001236"));
  EXPECT_EQ(view.Width, 95);
  EXPECT_EQ(view.Height, 60);
  view.Zoom = 2;
  Draw(view, 300, 100, 1);
  EXPECT_EQ(view.Width, 190);

  // Sideways the height follows the symbol and the width is the user's.
  view.Rotation = 90;
  view.Zoom = 1;
  Draw(view, 300, 200, 1);
  EXPECT_EQ(view.Width, 95 * 2);
  EXPECT_EQ(view.Height, 95);

  // A numeric type with letters, and a code still in brackets, show the sample.
  view.Rotation = 0;
  view.Memo.Clear();
  view.Memo.Add(QStringLiteral("ABC"));
  Draw(view, 300, 100, 1);
  EXPECT_EQ(view.Barcode->Text(), QStringLiteral("0000123456784"));
  view.BarType = bcCode39;
  view.Memo.Clear();
  view.Memo.Add(QStringLiteral("[Products.product_id]"));
  Draw(view, 300, 100, 0);
  EXPECT_EQ(view.Barcode->Text(), QStringLiteral("12345678"));
}

TEST_F(BarCodeViewTest, DrawsBarsAndTextAndNothingForZero) {
  NewReport();
  TjqBarCodeView view;
  view.SetBounds(10, 10, 50, 60);
  const QImage image = Draw(view, 300, 100, 1);
  // Code 39 starts with a narrow bar at the left edge; the text stands in the bottom 14 rows.
  EXPECT_EQ(At(image, 10, 20), 0x000000u);
  bool textInk = false;
  for (int x = 10; x < 10 + view.Width && !textInk; ++x)
    for (int y = 58; y < 70 && !textInk; ++y) textInk = At(image, x, y) == 0;
  EXPECT_TRUE(textInk);

  view.Memo.Clear();
  view.Memo.Add(QStringLiteral("0"));
  view.BarType = bcCode128B;
  const QImage none = Draw(view, 300, 100, 1);
  for (int x = 0; x < 300; x += 3)
    for (int y = 0; y < 100; y += 3) ASSERT_EQ(At(none, x, y), 0xFFFFFFu) << x << "," << y;

  // Errors of the generator reach the caller.
  view.BarType = bcCodeEAN13;
  view.Memo.Clear();
  view.Memo.Add(QStringLiteral("12,5"));  // a number in the Russian notation, not digits
  EXPECT_THROW(Draw(view, 300, 100, 1), Exception);
}

TEST_F(BarCodeViewTest, RecordAndXml) {
  NewReport();
  auto* bar = Place(std::make_unique<TjqBarCodeView>(), QStringLiteral("Bar1"), 10, 10, 80, 60);
  bar->BarType = bcCode93;
  bar->Zoom = 1.5;
  bar->Rotation = 270;
  bar->ShowText = 0;
  bar->Memo.Clear();
  bar->Memo.Add(QStringLiteral("\"A<B\""));
  const QByteArray form = SaveForm();
  EXPECT_EQ(FirstDifference(ReloadForm(form), form), -1);
  auto* loaded = dynamic_cast<TjqBarCodeView*>(report_->Pages->Pages(0)->Objects(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->BarType, bcCode93);
  EXPECT_EQ(loaded->Zoom, 1.5);
  EXPECT_EQ(loaded->Rotation, 270);
  EXPECT_EQ(loaded->ShowText, 0);

  TMemoryStream xml;
  loaded->WriteXMLElement(xml);
  EXPECT_TRUE(QString::fromUtf8(xml.Bytes())
                  .endsWith(QStringLiteral(" Text=\"&#34;A&#60;B&#34;\" BarType=\"8\" "
                                           "CalcCheckSum=\"1\" Rotation=\"270\" ShowText=\"0\" "
                                           "Zoom=\"1,5\"")))
      << xml.Bytes().toStdString();

  // The block is the last 24 bytes: a DataFormat 1 block holds twice the zoom; a zoom or
  // rotation that is no number counts as 1 and 0.
  struct Row {
    const char* name;
    qint32 dataFormat;
    double zoom, rotation;
    double zoomRead, rotationRead;
  } rows[] = {{"format 1 halves", 1, 4, 90, 2, 90},
              {"format 2 keeps", 2, 4, 180, 4, 180},
              {"not finite", 2, std::nan(""), INFINITY, 1, 0},
              {"zero zoom", 2, 0, 0, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TMemoryStream out;
    loaded->SaveToStream(out);
    QByteArray bytes = out.Bytes();
    char* block = bytes.data() + bytes.size() - 24;
    std::memcpy(block + 4, &row.dataFormat, 4);
    std::memcpy(block + 8, &row.zoom, 8);
    std::memcpy(block + 16, &row.rotation, 8);
    TMemoryStream in;
    in.WriteBytes(bytes);
    in.SetPosition(0);
    TjqBarCodeView back;
    back.LoadFromStream(in);
    EXPECT_EQ(back.Zoom, row.zoomRead);
    EXPECT_EQ(back.Rotation, row.rotationRead);
    EXPECT_EQ(back.DataFormat, 2);
    EXPECT_EQ(in.Position(), in.Size());
  }
  // A truncated block is refused with a read error.
  TMemoryStream out;
  loaded->SaveToStream(out);
  TMemoryStream cut;
  cut.WriteBytes(out.Bytes().left(out.Size() - 5));
  cut.SetPosition(0);
  TjqBarCodeView broken;
  EXPECT_THROW(broken.LoadFromStream(cut), EReadError);
}

// A barcode bound to a field of the sample database: the prepared page holds the codes.
TEST_F(BarCodeViewTest, BuildsOverTheSampleDatabase) {
  UseSampleProducts(
      QStringLiteral("SELECT product_id FROM products WHERE product_id <= 4 ORDER BY product_id"));
  NewReport();
  AddDataBand(20, 70);
  auto* bar = Place(std::make_unique<TjqBarCodeView>(), QStringLiteral("Bar1"), 10, 22, 80, 60);
  bar->Memo.Clear();
  bar->Memo.Add(QStringLiteral("[Products.product_id]"));
  bar->BarType = bcCodeEAN8;
  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  QStringList codes;
  for (TjqView* v : PreparedObjects(0))
    if (auto* b = dynamic_cast<TjqBarCodeView*>(v)) codes << b->Memo.Get(0);
  EXPECT_EQ(codes, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4")}));
  // The prepared page draws the evaluated code: EAN-8 of "1" is 0000001 with its check.
  TjqBarCodeView* first = nullptr;
  for (TjqView* v : PreparedObjects(0))
    if (!first) first = dynamic_cast<TjqBarCodeView*>(v);
  ASSERT_NE(first, nullptr);
  Draw(*first, 400, 200, 1);
  EXPECT_EQ(first->Barcode->Text(), QStringLiteral("1"));
  EXPECT_EQ(first->Width, 67);

  // The preview's drawing of the page shows bars where each barcode stands.
  TjqPreparedPageRec& rec = report_->PreparedPages->Pages(0);
  rec.Visible = 1;  // as the preview marks the pages it shows
  QImage page(rec.Geometry.PageWidth, rec.Geometry.PageHeight, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    TImageCanvas canvas(&page);
    report_->PreparedPages->Draw(0, canvas, TRect(0, 0, page.width(), page.height()));
    canvas.EndPaint();
  }
  jqDocMode = 0;
  int drawn = 0;
  for (TjqView* v : PreparedObjects(0)) {
    if (!dynamic_cast<TjqBarCodeView*>(v)) continue;
    int dark = 0;
    for (int x = v->Left; x < v->Left + 67; ++x) dark += qRed(page.pixel(x, v->Top + 20)) < 128;
    EXPECT_GT(dark, 20) << "bars of the object at " << v->Top;
    ++drawn;
  }
  EXPECT_EQ(drawn, 4);

  TMemoryStream a;
  report_->PreparedPages->SaveToStream(&a);
  a.SetPosition(0);
  report_->PreparedPages->LoadFromStream(&a);
  TMemoryStream b;
  report_->PreparedPages->SaveToStream(&b);
  EXPECT_EQ(FirstDifference(b.Bytes(), a.Bytes()), -1);
}

TEST_F(BarCodeViewTest, AFailingCodeExpressionIsReported) {
  UseSampleProducts(QStringLiteral("SELECT product_id FROM products WHERE product_id <= 2"));
  NewReport();
  AddDataBand(20, 70);
  auto* bar = Place(std::make_unique<TjqBarCodeView>(), QStringLiteral("Bar1"), 10, 22, 80, 60);
  bar->Memo.Clear();
  bar->Memo.Add(QStringLiteral("[NOSUCHFUNCTION(1)]"));
  report_->PrepareReport();
  // The build's expression-error message names the object, as for any object.
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_TRUE(ui_.Calls()[0].Text.contains(QStringLiteral("Bar1")))
      << ui_.Calls()[0].Text.toStdString();
  EXPECT_TRUE(ui_.Calls()[0].Text.contains(QStringLiteral("[NOSUCHFUNCTION(1)]")));
}

// A numeric code that is no whole number cannot be drawn (12,5 is how a field's 12.5 prints under
// the Russian conventions): the modal preview draws the object's
// frame with the error mark, shows the message once for the page, draws the rest of the page,
// and closes like any other.
TEST_F(BarCodeViewTest, ACodeThatCannotBeDrawnIsMarkedInTheModalPreview) {
  jqRegisterPreview();
  const auto Refusal = [](const char* code) {
    return QStringLiteral("Bar1: Текст штрихкода «%1» должен состоять из цифр")
        .arg(QString::fromLatin1(code));
  };
  UseSampleProducts(QStringLiteral("SELECT product_id FROM products WHERE product_id <= 2"));
  for (const char* code : {"12,5", "-5", "1e5"}) {
    SCOPED_TRACE(code);
    NewReport();
    report_->ShowProgress = false;
    report_->ModalPreview = true;
    AddDataBand(20, 70);
    auto* bar = Place(std::make_unique<TjqBarCodeView>(), QStringLiteral("Bar1"), 10, 22, 80, 60);
    bar->Memo.Clear();
    bar->Memo.Add(QString::fromLatin1(code));
    bar->BarType = bcCodeEAN13;
    auto* after = Place(std::make_unique<TjqMemoView>(), QStringLiteral("Memo1"), 200, 22, 100, 30);
    after->FillColor = clBlack;
    ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();

    // Drawn for a printer, the page is drawn whole and then stops the job with the message.
    TjqPreparedPageRec& rec = report_->PreparedPages->Pages(0);
    QImage printed(rec.Geometry.PageWidth, rec.Geometry.PageHeight, QImage::Format_RGB32);
    printed.fill(Qt::white);
    {
      TImageCanvas canvas(&printed);
      rec.Visible = 1;
      try {
        report_->PreparedPages->Draw(0, canvas, TRect(0, 0, printed.width(), printed.height()));
        ADD_FAILURE() << "nothing raised";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Refusal(code));
      }
      canvas.EndPaint();
      rec.Visible = 0;
      report_->PreparedPages->Draw(0, canvas, TRect());
    }
    int printedBlack = 0;
    for (int y = 0; y < printed.height(); ++y)
      for (int x = 0; x < printed.width(); ++x) printedBlack += qRed(printed.pixel(x, y)) < 40;
    EXPECT_GE(printedBlack, 2 * 100 * 30) << "both memos after the barcodes";

    const size_t asked = ui_.Calls().size();
    int red = 0, black = 0;
    bool shown = false;
    WhenModal<TjqPreviewForm>([&](TjqPreviewForm* preview) {
      shown = true;
      preview->PageBox->repaint();
      ProcessMessages();
      const QImage& picture = preview->PageBox->Buffer();
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          const QRgb p = picture.pixel(x, y);
          red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
          black += qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
        }
      }
      preview->Close();
    });
    report_->ShowPreparedReport();
    ProcessMessages();
    EXPECT_TRUE(shown);
    EXPECT_GT(red, 20) << "the error marks of the barcodes";
    EXPECT_GT(black, 2 * 100 * 20) << "the memos after them";
    ASSERT_EQ(ui_.Calls().size(), asked + 1);
    EXPECT_EQ(ui_.Calls().back().Text, Refusal(code) + u'.');
  }
}

// Below a pixel per module no element can be whole pixels: each keeps its share of the ink
// along a row instead (an element rounded to 0 or 1 pixel would not).
TEST_F(BarCodeViewTest, BelowAPixelPerModuleEachElementKeepsItsShareOfInk) {
  NewReport();
  const Symbol& ean = kSymbols[15];
  ASSERT_EQ(ean.type, bcCodeEAN13);
  const QList<int> widths = ElementWidths(ean);
  int bars = 0;
  for (qsizetype i = 0; i < widths.size(); i += 2) bars += widths[i];
  for (double scale : {0.75, 0.5, 0.25}) {
    SCOPED_TRACE(scale);
    TjqBarCodeView view;
    view.BarType = ean.type;
    view.ShowText = 0;
    view.Memo.Clear();
    view.Memo.Add(QString::fromLatin1(ean.code));
    view.SetBounds(40, 40, 95, 60);
    view.ScaleX = view.ScaleY = scale;
    const QImage image = Draw(view, 200, 100, 1);
    const int y = int((40 + 30) * scale);
    double ink = 0;
    for (int x = 0; x < image.width(); ++x) ink += (255 - qGray(image.pixel(x, y))) / 255.0;
    EXPECT_NEAR(ink, bars * scale, 1.0);
  }
}

// Below a pixel per module a symbol drawn far taller than the page (a script's Height of
// millions) is drawn at most a few thousand rows tall and stretched: memory does not follow the
// drawn size, and the part that shows still has its bars.
TEST_F(BarCodeViewTest, ASymbolDrawnFarTallerThanThePageCostsOnlyWhatShows) {
  NewReport();
  const Symbol& ean = kSymbols[15];
  for (const int height : {4000000, std::numeric_limits<int>::max() / 2}) {
    SCOPED_TRACE(height);
    TjqBarCodeView view;
    view.BarType = ean.type;
    view.ShowText = 0;
    view.Memo.Clear();
    view.Memo.Add(QString::fromLatin1(ean.code));
    view.SetBounds(40, 40, 95, height);
    view.ScaleX = view.ScaleY = 0.5;
    const qint64 peak = test::PeakMemory();
    const QImage image = Draw(view, 200, 100, 1);
    EXPECT_LT(test::PeakMemory() - peak, qint64(100) << 20);
    int ink = 0;
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, 60)) < 128;
    EXPECT_GT(ink, 10);
  }
}

// Turned symbols keep whole-pixel modules too: at three pixels per page pixel every element of
// an EAN-13 is three times its width along the bars, read from either end.
TEST_F(BarCodeViewTest, TurnedSymbolsKeepWholePixelModules) {
  NewReport();
  const Symbol& ean = kSymbols[15];
  QList<int> widths = ElementWidths(ean);
  for (double rotation : {0.0, 90.0, 180.0, 270.0}) {
    SCOPED_TRACE(rotation);
    TjqBarCodeView view;
    view.BarType = ean.type;
    view.Rotation = rotation;
    view.Memo.Clear();
    view.Memo.Add(QString::fromLatin1(ean.code));
    const bool sideways = rotation == 90 || rotation == 270;
    view.SetBounds(20, 20, sideways ? 60 : 95, sideways ? 95 : 60);
    view.ScaleX = view.ScaleY = 3;
    QImage image = Draw(view, 400, 400, 1).convertToFormat(QImage::Format_Grayscale8);
    if (sideways) image = image.transformed(QTransform().rotate(90));
    const QRect all = image.rect();
    QList<int> reversed(widths.rbegin(), widths.rend());
    const QString forward = CheckModules(image, all, widths);
    const QString backward = CheckModules(image, all, reversed);
    EXPECT_TRUE(forward.isEmpty() || backward.isEmpty()) << forward.toStdString();
  }
}

// The editor: a code that cannot be drawn keeps the dialog open with "Ошибка в коде"; a bad
// zoom shows the conversion error and changes nothing; OK stores every setting.
TEST_F(BarCodeViewTest, Editor) {
  NewReport();
  TjqBarCodeView view;
  view.Zoom = 2;
  TjqBarCodeForm form;
  QStringList steps;
  QTimer::singleShot(0, &form, [&] {
    // The small buttons step the zoom by one, never to 0 or below.
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("2"));
    QTest::mouseClick(form.bZoomDown, Qt::LeftButton);
    QTest::mouseClick(form.bZoomDown, Qt::LeftButton);
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("1"));
    QTest::mouseClick(form.bZoomUp, Qt::LeftButton);
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("2"));
    form.M1->SetText(QStringLiteral("12.5"));
    form.cbType->setCurrentIndex(bcCodeEAN13);
    form.bOk->click();
    steps << QString::number(form.isVisible());
    form.M1->SetText(QStringLiteral("4006381333931"));
    form.eZoom->setText(QStringLiteral("abc"));
    form.bOk->click();
    steps << QString::number(form.isVisible());
    form.eZoom->setText(QStringLiteral("3"));
    form.RB3->setChecked(true);
    form.bOk->click();
  });
  EXPECT_EQ(form.ShowEditor(&view), mrOk);
  EXPECT_EQ(steps, QStringList({QStringLiteral("1"), QStringLiteral("1")}));
  ASSERT_GE(ui_.Calls().size(), 2u);
  EXPECT_EQ(ui_.Calls()[0].Text, QStringLiteral("Ошибка в коде"));
  EXPECT_EQ(ui_.Calls()[0].Caption, QStringLiteral("Ошибка"));
  EXPECT_EQ(view.Memo.Get(0), QStringLiteral("4006381333931"));
  EXPECT_EQ(view.BarType, bcCodeEAN13);
  EXPECT_EQ(view.Zoom, 3);
  EXPECT_EQ(view.Rotation, 180);
  EXPECT_EQ(form.cbType->count(), jqBarcodeTypeCount);
  EXPECT_EQ(form.cbType->itemText(12), QStringLiteral("Codebar"));
}

// The designer over a page with barcodes.
class BarCodeDesignTest : public EditingTestBase {
 protected:
  BarCodeDesignTest() { jqRegisterAddIns(); }
};

// A barcode takes its width from its symbol, as it draws. Its first drawing shows it whole, and
// a type with a narrower symbol, chosen in the editor that a double click opens, leaves nothing
// of the old, wider picture beside the new one; the band behind it shows again there.
TEST_F(BarCodeDesignTest, ANarrowerSymbolLeavesNothingOfTheOldPicture) {
  form->SetGridShow(false);
  Band(QStringLiteral("MasterData1"), btMasterData, 20, 100);
  auto made = std::make_unique<TjqBarCodeView>();
  made->Name = QStringLiteral("Bar1");
  made->SetBounds(40, 40, 100, 60);
  made->BarType = bcCode39Extended;
  TjqBarCodeView* code = made.get();
  page->Add(std::move(made));
  // True when a second full drawing gives the image the surface showed.
  const auto drawnAgain = [this](const QImage& shown) {
    surface->DrawPage(10000, nullptr);
    return shown == surface->Image();
  };
  Select({code});
  form->RepaintPage();
  EXPECT_TRUE(drawnAgain(surface->Image().copy())) << "first drawing";
  const int wide = code->Width;
  EXPECT_GT(wide, 100);
  WhenShown<TjqBarCodeForm>([](TjqBarCodeForm& editor) {
    editor.cbType->setCurrentIndex(bcCodeEAN8);
    editor.bOk->click();
  });
  QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(code->Left + 10, code->Top + 10));
  QApplication::processEvents();
  ASSERT_EQ(code->BarType, bcCodeEAN8);
  EXPECT_LT(code->Width, wide);
  EXPECT_TRUE(drawnAgain(surface->Image().copy())) << "after the editor";
}

}  // namespace
}  // namespace quarnel::test
