#pragma once
// Five report forms of the kinds users export, over a database the sqlite3 tool makes: address
// labels in three columns; a landscape price list with wrapping names, rows coloured by a script
// and red negative sums; a JPEG and a BMP per row with shapes, a check box and rich text; a
// chart per region and a region x quarter cross-tab; a statement with reprinted group headers,
// a sub-report in the group footer, a "continued" footer and page N of M. Each form is saved as
// a report file, as the designer saves it, and loaded back from it before it is built.
#include <QBuffer>
#include <QImage>

#include "engine/views/display_format.h"
#include "examples/report_builder.h"
#include "engine/views/picture_view.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/chart/chart_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_data/bde/bde_adapters.h"
#include "tests/integration/rtf_reading/rtf_reading_fixture.h"

namespace quarnel::test {

// The forms by the names BuildForm takes.
inline QStringList ReportForms() {
  return {QStringLiteral("labels"), QStringLiteral("price_list"), QStringLiteral("pictures"),
          QStringLiteral("sales"), QStringLiteral("statement")};
}

// Places the bands and objects of one design page, band by band as the example reports are
// placed; field references name the form's queries.
class FormBuilder {
 public:
  FormBuilder(TjqReport& report, TjqPage& page) : report_(report), page_(page), place_(page) {}

  TjqBandView* Band(int type, const QString& name, int height, const QString& source = {}) {
    return place_.Band(type, name, height, source);
  }
  // A data band over a query of the dialog page.
  TjqBandView* DataBand(int type, const QString& name, int height, const QString& query) {
    return Band(type, name, height, QStringLiteral("DialogForm._") + query);
  }

  TjqMemoView* Text(int left, int y, int width, int height, const QString& text,
                    int alignment = jqtaLeft, int size = 9) {
    return place_.Text(NextName(QStringLiteral("Memo")), left, y, width, height, text, size, 0,
                       alignment);
  }
  // A framed cell of a table row.
  TjqMemoView* Cell(int left, int y, int width, int height, const QString& text,
                    int alignment = jqtaLeft) {
    TjqMemoView* memo = Text(left, y, width, height, text, alignment);
    memo->FrameTyp = frAll;
    return memo;
  }

  template <class View>
  View* Object(int left, int y, int width, int height) {
    auto view = std::make_unique<View>();
    view->Name = NextName(QStringLiteral("Object"));
    view->SetBounds(kLeft + left, place_.BandTop() + y, width, height);
    View* result = view.get();
    page_.Add(std::move(view));
    return result;
  }

 private:
  QString NextName(const QString& stem) {
    return stem + QString::number(++names_) + u'_' + QString::number(report_.Pages->Count());
  }

  TjqReport& report_;
  TjqPage& page_;
  ReportBuilder place_;
  int names_ = 0;
};

class ReportFormsTest : public FormReadingTest {
 protected:
  ReportFormsTest() {
    forms_ = Out(QStringLiteral("forms.db"));
    if (!QFile::exists(forms_)) MakeDatabase();
  }

  // The database the forms read, made by the sqlite3 tool: pictures are read from files by
  // its readfile().
  void MakeDatabase() {
    const QString jpeg = Out(QStringLiteral("goods.jpg")), bmp = Out(QStringLiteral("mark.bmp"));
    ASSERT_TRUE(TwoColours(312, 56, Qt::red, Qt::blue).save(jpeg, "JPG", 95));
    ASSERT_TRUE(TwoColours(40, 40, Qt::green, Qt::magenta).save(bmp, "BMP"));
    const QString script =
        QStringLiteral(
            "CREATE TABLE addresses(id INTEGER PRIMARY KEY, name TEXT, zip TEXT, city TEXT, "
            "street TEXT, office INTEGER);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 240)\n"
            "INSERT INTO addresses SELECT i, 'Получатель ' || i, printf('%06d', 101000 + i * 37),"
            " CASE i % 4 WHEN 0 THEN 'г. Москва' WHEN 1 THEN 'г. Тверь' WHEN 2 THEN 'г. Самара'"
            " ELSE 'г. Пермь' END, CASE i % 3 WHEN 0 THEN 'ул. Мира' WHEN 1 THEN 'пр. Ленина'"
            " ELSE 'ул. Садовая' END || ', д. ' || (i % 90 + 1), i % 9 + 1 FROM n;\n"
            "CREATE TABLE goods(code TEXT, name TEXT, kind INTEGER, price NUMERIC, qty INTEGER, "
            "total NUMERIC);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 140)\n"
            "INSERT INTO goods SELECT printf('A%04d', i), CASE WHEN i % 4 = 1 THEN 'Кабель "
            "медный ' || i || ' в двойной изоляции с экраном и оплёткой, бухта 100 м' ELSE "
            "'Болт М' || i END, i % 3, round(i * 37 % 5000 / 3.0 + 1000, 2), i % 40 - 12, "
            "round((i * 37 % 5000 / 3.0 + 1000) * (i % 40 - 12) * 9.5, 2) FROM n;\n"
            "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, photo BLOB, mark BLOB, "
            "in_stock INTEGER, note TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)\n"
            "INSERT INTO items SELECT i, 'Товар ' || i, readfile('%1'), readfile('%2'), i % 2,"
            " 'Поставка ' || i FROM n;\n"
            "CREATE TABLE sales(region TEXT, quarter TEXT, product TEXT, amount NUMERIC);\n"
            "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 3),\n"
            "q(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM q WHERE j < 4),\n"
            "p(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM p WHERE k < 24)\n"
            "INSERT INTO sales SELECT 'Регион ' || i, 'Кв. ' || j, 'Изделие ' || k, "
            "round(1000 + i * 731.5 + j * 97.25 + k * 13.1, 2) FROM r, q, p;\n"
            "CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)\n"
            "INSERT INTO accounts SELECT 140 + i, 'Счёт ' || (140 + i) || ' ООО «Ромашка-' || i "
            "|| '»' FROM n;\n"
            "CREATE TABLE operations(id INTEGER PRIMARY KEY, account INTEGER, day DATE, doc "
            "TEXT, amount NUMERIC);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 240)\n"
            "INSERT INTO operations SELECT i, 141 + (i - 1) / 60, date('2024-01-02', '+' || (i "
            "% 300) || ' days'), 'Платёжное поручение № ' || (5000 + i) || ' за поставку "
            "товара', round((i * 7919 % 200000) / 100.0 - 700, 2) FROM n;\n"
            "CREATE TABLE kinds(kind TEXT);\n"
            "INSERT INTO kinds VALUES ('Приход'), ('Расход');\n"
            "CREATE TABLE articles(id INTEGER PRIMARY KEY, title TEXT, old_price TEXT, "
            "new_price TEXT, note TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60),\n"
            "l(i, k, t) AS (SELECT i, 1, 'Пункт 1 к статье ' || i FROM n UNION ALL SELECT i, k + 1,"
            " t || char(10) || 'Пункт ' || (k + 1) || ' к статье ' || i FROM l WHERE k < 3 + i % 9)\n"
            "INSERT INTO articles SELECT i, 'Статья ' || i, 'Было ' || (1000 + i * 7) || ' р.', "
            "'Стало ' || (900 + i * 5) || ' р.', (SELECT t FROM l WHERE l.i = n.i ORDER BY k DESC "
            "LIMIT 1) FROM n;\n"
            "CREATE TABLE codes(id INTEGER PRIMARY KEY, code TEXT, ean TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24)\n"
            "INSERT INTO codes SELECT i, 'INV-' || (20250 + i * 37) || '/' || (i % 7), "
            "printf('46%010d', 1000 + i * 7919) FROM n;\n")
            .arg(jpeg, bmp);
    const QString error = RunSqlite3(forms_, script);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // w x h pixels, the left half in one colour and the right half in the other.
  static QImage TwoColours(int w, int h, QColor left, QColor right) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(right);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) image.setPixelColor(x, y, left);
    return image;
  }

  // Builds the named form.
  bool BuildForm(const QString& name) {
    return FormReadingTest::BuildForm(name, [&](TjqReport& form, TjqPage& page) {
      FormBuilder b(form, page);
      if (name == u"labels") Labels(b);
      if (name == u"price_list") PriceList(form, page, b);
      if (name == u"pictures") Pictures(b);
      if (name == u"sales") Sales(form, b);
      if (name == u"statement") Statement(form, b);
      if (name == u"articles") Articles(b);
      if (name == u"barcodes") Barcodes(b);
    });
  }

 private:
  static QString Pages() {
    return QStringLiteral("Страница [PAGE#] из [TOTALPAGES]");
  }

  // Three labels a row: a number beside the postal code, the name, the office beside the
  // street, the city.
  void Labels(FormBuilder& b) {
    Query(QStringLiteral("Addr"), QStringLiteral("SELECT * FROM addresses ORDER BY id"));
    const auto f = [](const char* field) { return Field("Addr", field); };
    TjqBandView* band = b.DataBand(btMasterData, QStringLiteral("Labels"), 92, QStringLiteral("Addr"));
    band->Columns = 3;
    band->ColumnWidth = 226;
    band->ColumnGap = 4;
    b.Text(4, 4, 40, 18, QStringLiteral("№") + f("id"));
    b.Text(44, 4, 70, 18, f("zip"));
    b.Text(4, 24, 210, 18, f("name"), jqtaLeft, 10)->Font.SetStyle(fsBold);
    b.Text(4, 44, 54, 18, QStringLiteral("офис ") + f("office"));
    b.Text(58, 44, 156, 18, f("street"));
    b.Text(4, 64, 210, 18, f("city"));
  }

  // A landscape list: a header on every page, rows whose names wrap, coloured by a script, and
  // sums shown red when negative; page N of M at the foot.
  void PriceList(TjqReport& form, TjqPage& page, FormBuilder& b) {
    form.BuildInTwoPasses = true;
    page.ChangePaper(9, 2100, 2970, 0xFFFF, 1);
    Query(QStringLiteral("Goods"), QStringLiteral("SELECT * FROM goods ORDER BY code"));
    const auto f = [](const char* field) { return Field("Goods", field); };
    b.Band(btPageHeader, QStringLiteral("PageHeader1"), 44)->Flags |= TjqBandView::flOnFirstPage;
    b.Text(0, 2, 600, 20, QStringLiteral("Прайс-лист на [DATE]"), jqtaLeft, 12);
    const char* titles[] = {"Код", "Наименование", "Цена", "Кол-во", "Сумма"};
    const int lefts[] = {0, 80, 540, 660, 760}, widths[] = {80, 460, 120, 100, 180};
    for (int i = 0; i < 5; ++i)
      b.Cell(lefts[i], 24, widths[i], 20, QString::fromUtf8(titles[i]), jqtaCenter);
    TjqBandView* band =
        b.DataBand(btMasterData, QStringLiteral("Rows"), 20, QStringLiteral("Goods"));
    band->Flags |= TjqBandView::flStretched;
    const QString colour = QStringLiteral(
        "if [Goods.\"kind\"] = 1 then FillColor := clYellow else "
        "if [Goods.\"kind\"] = 2 then FillColor := clAqua");
    const QString texts[] = {f("code"), f("name"), f("price"), f("qty"), f("total")};
    for (int i = 0; i < 5; ++i) {
      TjqMemoView* cell = b.Cell(lefts[i], 0, widths[i], 20, texts[i], i >= 2 ? jqtaRight : jqtaLeft);
      cell->Flags |= TjqMemoView::flStretched;
      cell->Script.SetText(colour);
      if (i >= 2) {
        cell->Format = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 2, ',');
        cell->FormatStr = i == 3 ? QStringLiteral("0") : QStringLiteral("#,##0.00");
      }
      if (i == 4) {
        cell->HighlightCondition = f("total") + QStringLiteral(" < 0");
        cell->HighlightFontStyle = 0;
        cell->HighlightFontColor = clRed;
        cell->HighlightFillColor = clNone;
      }
    }
    b.Band(btPageFooter, QStringLiteral("PageFooter1"), 24)->Flags |=
        TjqBandView::flOnFirstPage | TjqBandView::flOnLastPage;
    b.Text(0, 2, 400, 18, Pages());
  }

  // A row per item: its name and note in rich text, its photo (JPEG, kept in aspect and
  // centred), its mark (BMP), a check box, an empty picture object over the name and an
  // unfilled frame around the row.
  void Pictures(FormBuilder& b) {
    Query(QStringLiteral("Items"), QStringLiteral("SELECT * FROM items ORDER BY id"));
    const auto f = [](const char* field) { return Field("Items", field); };
    b.DataBand(btMasterData, QStringLiteral("Rows"), 96, QStringLiteral("Items"));
    b.Text(10, 30, 200, 20, f("name"));
    auto* photo = b.Object<TjqPictureView>(240, 4, 120, 86);
    photo->Memo.SetText(f("photo"));
    photo->BlobType = btJPG;
    photo->Flags = TjqPictureView::flStretched | TjqPictureView::flKeepAspect |
                   TjqPictureView::flCenter;
    auto* mark = b.Object<TjqPictureView>(380, 20, 40, 40);
    mark->Memo.SetText(f("mark"));
    mark->BlobType = btBMP;
    mark->Flags = TjqPictureView::flStretched;
    auto* check = b.Object<TjqCheckBoxView>(440, 30, 20, 20);
    check->Memo.SetText(f("in_stock"));
    check->FrameTyp = frAll;
    auto* rich = b.Object<TjqRichView>(480, 20, 200, 40);
    rich->RichControl->SetText(QStringLiteral("Примечание: ") + f("note"));
    b.Object<TjqPictureView>(10, 26, 200, 28);
    b.Object<TjqShapeView>(4, 2, 690, 92);
  }

  // Rows of sales under a header per region, with a chart of the region's amounts in its
  // footer; then the region x quarter cross-tab on a page of its own.
  void Sales(TjqReport& form, FormBuilder& b) {
    Query(QStringLiteral("Sales"),
          QStringLiteral("SELECT region, quarter, product, amount FROM sales ORDER BY region, "
                         "quarter, product"));
    const auto f = [](const char* field) { return Field("Sales", field); };
    b.Band(btGroupHeader, QStringLiteral("Region"), 24)->FormatStr = f("region");
    b.Text(0, 2, 400, 20, f("region"), jqtaLeft, 11)->Font.SetStyle(fsBold);
    b.DataBand(btMasterData, QStringLiteral("Rows"), 18, QStringLiteral("Sales"));
    TjqMemoView* quarter = b.Cell(20, 0, 100, 18, f("quarter"));
    b.Cell(120, 0, 240, 18, f("product"));
    TjqMemoView* amount = b.Cell(360, 0, 140, 18, f("amount"), jqtaRight);
    b.Band(btGroupFooter, QStringLiteral("RegionChart"), 230);
    auto* chart = b.Object<TjqChartView>(20, 4, 480, 220);
    chart->LegendObject = quarter->Name;
    chart->ValueObject = amount->Name;
    chart->ShowLegend = 0;

    TjqPage& second = *form.Pages->Pages(form.Pages->Add());
    second.PageMargins = {36, 36, 36, 36};
    FormBuilder cross(form, second);
    cross.Band(btReportTitle, QStringLiteral("CrossTitle"), 30);
    cross.Text(0, 4, 500, 20, QStringLiteral("Продажи по регионам и кварталам"), jqtaLeft, 12);
    auto* view = cross.Object<TjqCrossView>(0, 40, 500, 60);
    view->Memo.SetText(QStringLiteral("DialogForm.Sales\r\nregion+;\r\nquarter+;\r\namount+;"));
    view->DataWidth = 110;
    view->HeaderWidth = 110;
  }

  // Operations under a header per account, repeated on every page the account runs onto; a
  // sub-report of totals by kind in the account's footer; "continued" under every page but the
  // last; page N of M.
  void Statement(TjqReport& form, FormBuilder& b) {
    form.BuildInTwoPasses = true;
    Query(QStringLiteral("Ops"),
          QStringLiteral("SELECT o.account, a.name, o.day, o.doc, o.amount FROM operations o "
                         "JOIN accounts a ON a.id = o.account ORDER BY o.account, o.id"));
    Query(QStringLiteral("Kinds"), QStringLiteral("SELECT kind FROM kinds"));
    const auto f = [](const char* field) { return Field("Ops", field); };
    b.Band(btPageHeader, QStringLiteral("PageHeader1"), 24)->Flags |= TjqBandView::flOnFirstPage;
    b.Text(0, 2, 686, 18, QStringLiteral("Выписка по счетам. ") + Pages(), jqtaRight);
    TjqBandView* header = b.Band(btGroupHeader, QStringLiteral("Account"), 26);
    header->FormatStr = f("account");
    header->Flags |= TjqBandView::flRepeatHeader;
    b.Text(0, 4, 600, 20, f("name"), jqtaLeft, 11)->Font.SetStyle(fsBold);
    TjqBandView* rows = b.DataBand(btMasterData, QStringLiteral("Rows"), 34, QStringLiteral("Ops"));
    rows->Flags |= TjqBandView::flStretched;
    b.Cell(0, 0, 80, 34, f("day"));
    TjqMemoView* doc = b.Cell(80, 0, 420, 34, f("doc"));
    doc->Flags |= TjqMemoView::flStretched;
    TjqMemoView* amount = b.Cell(500, 0, 150, 34, f("amount"), jqtaRight);
    amount->Format = jqMakeFormat(fcNumber, jqCustomFormatSubtype, 2, ',');
    amount->FormatStr = QStringLiteral("#,##0.00");
    b.Band(btGroupFooter, QStringLiteral("AccountTotal"), 60);
    b.Text(300, 2, 350, 18,
           QStringLiteral("Итого по счёту: [SUM(") + f("amount") + QStringLiteral(", Rows)]"),
           jqtaRight);
    auto* sub = b.Object<TjqSubReportView>(0, 24, 400, 30);
    sub->PageIndex = 2;
    b.Band(btPageFooter, QStringLiteral("PageFooter1"), 24)->Flags |=
        TjqBandView::flOnFirstPage | TjqBandView::flOnLastPage;
    TjqMemoView* continued = b.Text(0, 2, 686, 18, QStringLiteral("Продолжение на следующей странице"),
                                    jqtaRight);
    continued->Script.SetText(QStringLiteral("Visible := [PAGE#] < [TOTALPAGES]"));

    TjqPage& kinds = *form.Pages->Pages(form.Pages->Add());
    FormBuilder k(form, kinds);
    k.DataBand(btMasterData, QStringLiteral("KindRows"), 18, QStringLiteral("Kinds"));
    k.Text(0, 0, 300, 18, QStringLiteral("Вид: ") + Field("Kinds", "kind") +
                              QStringLiteral(", счёт ") + f("account"));
  }

  // An article a row: its title, its old price struck out and its new price at the right, and
  // beside them its note of several lines, stretched to them all, without fill, in whose
  // rectangle the prices lie.
  void Articles(FormBuilder& b) {
    Query(QStringLiteral("Arts"), QStringLiteral("SELECT * FROM articles ORDER BY id"));
    const auto f = [](const char* field) { return Field("Arts", field); };
    TjqBandView* band = b.DataBand(btMasterData, QStringLiteral("Rows"), 68, QStringLiteral("Arts"));
    band->Flags |= TjqBandView::flStretched;
    b.Text(0, 0, 400, 20, f("title"), jqtaLeft, 10)->Font.SetStyle(fsBold);
    b.Text(540, 24, 150, 18, f("old_price"), jqtaRight)->Font.SetStyle(fsStrikeOut);
    b.Text(540, 44, 150, 18, f("new_price"), jqtaRight);
    TjqMemoView* note = b.Text(0, 24, 690, 42, f("note"));
    note->Flags |= TjqMemoView::flStretched;
  }

  // A row per invoice: its number, its Code 128 and an EAN-13 at their printed size.
  void Barcodes(FormBuilder& b) {
    Query(QStringLiteral("Codes"), QStringLiteral("SELECT * FROM codes ORDER BY id"));
    const auto f = [](const char* field) { return Field("Codes", field); };
    b.DataBand(btMasterData, QStringLiteral("Rows"), 84, QStringLiteral("Codes"));
    b.Text(0, 30, 60, 18, QStringLiteral("№ ") + f("id"));
    const struct {
      int left;
      TjqBarcodeType type;
      const char* field;
    } codes[] = {{80, bcCode128B, "code"}, {420, bcCodeEAN13, "ean"}};
    for (const auto& c : codes) {
      auto* bar = b.Object<TjqBarCodeView>(c.left, 6, 200, 70);
      bar->BarType = c.type;
      bar->Memo.SetText(f(c.field));
    }
  }

};

}  // namespace quarnel::test
