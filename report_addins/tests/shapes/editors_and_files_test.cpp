// The rounded rectangle's editor, the check box's export line, the successor XML file with every
// add-in, and report forms cut short inside an add-in's record.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "engine/model/designer_protocol.h"
#include "engine/model/model_links.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_form.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_addins/tests/addins_fixture.h"

namespace quarnel::test {
namespace {

class EditorsAndFilesTest : public AddInsTest {
 protected:
  EditorsAndFilesTest() { jqCurrentDesigner = &designer; }
  ~EditorsAndFilesTest() override { jqCurrentDesigner = nullptr; }
  TTestDesigner designer;
};

TEST_F(EditorsAndFilesTest, RoundRectEditorStoresWithFallbacks) {
  NewReport();
  TjqRoundRectView view;
  view.Memo.Add(QStringLiteral("Text"));
  TjqRoundRectForm form;
  QTimer::singleShot(0, &form, [&] {
    form.M1->moveCursor(QTextCursor::End);
    QTest::keyClick(form.M1, Qt::Key_Insert);  // the expression picker
    form.ShWidth->setText(QStringLiteral("wide"));
    form.sCurve->setText(QStringLiteral("x"));
    QTest::keyClick(form.M1, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_EQ(form.ShowEditor(&view), mrOk);
  EXPECT_EQ(designer.Changes, 1);
  EXPECT_EQ(view.Memo.Get(0), QStringLiteral("Text[DATE]"));
  EXPECT_EQ(view.ShadowWidth, 6) << "a width that is no number";
  EXPECT_EQ(view.RoundSize, 10) << "a corner that is no number";
  EXPECT_EQ(view.FillColor, clWhite) << "a transparent fill comes back white";
}

TEST_F(EditorsAndFilesTest, RoundRectEditorGradientAndEscape) {
  NewReport();
  TjqRoundRectView view;
  {
    TjqRoundRectForm form;
    QTimer::singleShot(0, &form, [&] {
      form.cbGradian->click();
      EXPECT_TRUE(form.panGrad->isVisible());
      EXPECT_FALSE(form.panCurve->isVisible());
      EXPECT_EQ(form.ShWidth->text(), QStringLiteral("-99"));
      form.cbStyle->setCurrentIndex(gsRectangle);
      form.bOk->click();
    });
    EXPECT_EQ(form.ShowEditor(&view), mrOk);
    EXPECT_TRUE(view.Gradient());
    EXPECT_EQ(view.RoundSize, gsRectangle);
    EXPECT_EQ(form.cbStyle->itemText(4), QStringLiteral("Гориз. центр"));
  }
  {
    TjqRoundRectForm form;
    QTimer::singleShot(0, &form, [&] {
      EXPECT_EQ(form.cbStyle->currentIndex(), gsRectangle);
      form.M1->setPlainText(QStringLiteral("changed"));
      QTest::keyClick(form.M1, Qt::Key_Escape);
    });
    EXPECT_EQ(form.ShowEditor(&view), mrCancel);
    EXPECT_EQ(view.Memo.Count(), 0);
    EXPECT_EQ(designer.Changes, 1);
  }
}

TEST_F(EditorsAndFilesTest, CheckBoxHandsXToTextExports) {
  NewReport();
  QStringList lines;
  const TjqModelLinks keep = jqModelLinks;
  jqModelLinks.ExportTextLine = [&lines](TjqReport*, const TRect&, int, TjqView*, int frame,
                                         const QString& text,
                                         int) { lines << text + u'/' + QString::number(frame); };
  for (const char* value : {"1", "0", "", "-1"}) {
    TjqCheckBoxView box;
    box.Memo.Add(QString::fromLatin1(value));
    box.ExportData();
  }
  jqModelLinks = keep;
  EXPECT_EQ(lines, QStringList({QStringLiteral("X/0"), QStringLiteral("/0"), QStringLiteral("/0"),
                                QStringLiteral("X/0")}));
}

TEST_F(EditorsAndFilesTest, SuccessorXmlWithEveryAddIn) {
  NewReport();
  Place(std::make_unique<TjqShapeView>(), QStringLiteral("Shape1"), 10, 10, 40, 40)->Shape =
      skEllipse;
  Place(std::make_unique<TjqCheckBoxView>(), QStringLiteral("Check1"), 60, 10, 20, 20)
      ->Memo.Add(QStringLiteral("[a<b]"));
  Place(std::make_unique<TjqBarCodeView>(), QStringLiteral("Bar1"), 90, 10, 80, 60);
  Place(std::make_unique<TjqRoundRectView>(), QStringLiteral("RoundRect1"), 10, 80, 100, 30)
      ->Memo.Add(QStringLiteral("\"quoted\" & <more>"));
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("addins.jq3"));
  report_->SaveToJq3File(file);
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(in.readAll());
  for (const char* part :
       {"<TjqxShapeView ", " Shape=\"2\"", "<TjqxCheckBoxView ", " CheckStyle=\"0\"",
        "<TjqxBarCodeView ", " BarType=\"3\"", "<TjqxRoundRectView "})
    EXPECT_TRUE(xml.contains(QLatin1String(part))) << part;
}

// A record cut anywhere is refused with a read error, never a crash or a half-read object.
TEST_F(EditorsAndFilesTest, RecordsCutShort) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TjqView>()> make;
  } rows[] = {
      {"shape", [] { return std::make_unique<TjqShapeView>(); }},
      {"check box", [] { return std::make_unique<TjqCheckBoxView>(); }},
      {"barcode", [] { return std::make_unique<TjqBarCodeView>(); }},
      {"rounded rectangle", [] { return std::make_unique<TjqRoundRectView>(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<TjqView> view = row.make();
    view->Memo.Add(QStringLiteral("[Products.name]"));
    TMemoryStream full;
    view->SaveToStream(full);
    const QByteArray bytes = full.Bytes();
    for (qsizetype keep = 0; keep < bytes.size(); ++keep) {
      TMemoryStream in;
      in.WriteBytes(bytes.left(keep));
      in.SetPosition(0);
      std::unique_ptr<TjqView> back = row.make();
      EXPECT_THROW(back->LoadFromStream(in), Exception) << "kept " << keep;
    }
  }
}

}  // namespace
}  // namespace quarnel::test
