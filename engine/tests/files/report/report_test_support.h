#pragma once
// Shared pieces of the report tests: the engine set up with the standard views and a test
// add-in class, a scripted UI service, and a report holding every engine object kind.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <memory>

#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/printer.h"
#include "engine/views/band_view.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "engine/views/standard_views.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

// An add-in object with a record of its own after the common one. ShortRead makes it read
// fewer bytes than it wrote, as a newer version of a class would.
class TTestAddIn : public TjqView {
  QUARNEL_OBJECT(TTestAddIn, TjqView)

 public:
  void Draw(TCanvas* canvas) override {
    PrepareDraw(canvas);
    BeginDraw();
    DrawBackground();
    DrawFrame();
    EndDraw();
  }
  void SaveToStream(TStream& stream) override {
    TjqView::SaveToStream(stream);
    jqWriteInteger(stream, Extra);
    jqWriteString(stream, Caption);
  }
  void LoadFromStream(TStream& stream) override {
    TjqView::LoadFromStream(stream);
    Extra = jqReadInteger(stream);
    if (!ShortRead) Caption = jqReadString(stream);
  }

  qint32 Extra = 0;
  QString Caption;
  static inline bool ShortRead = false;
};

class ReportTestBase : public ::testing::Test {
 protected:
  ReportTestBase() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqRegisterObject(jqViewClassOf<TTestAddIn>(), nullptr, QStringLiteral("Test"));
  }
  ~ReportTestBase() override {
    jqUnRegisterObject(jqViewClassOf<TTestAddIn>());
    TTestAddIn::ShortRead = false;
  }

  // Message boxes asked so far.
  int MessageBoxes() const {
    int n = 0;
    for (const TUiCall& c : ui.Calls()) n += c.Kind == ucMessageBox ? 1 : 0;
    return n;
  }
  QString LastMessage() const {
    for (auto it = ui.Calls().rbegin(); it != ui.Calls().rend(); ++it)
      if (it->Kind == ucMessageBox) return it->Text;
    return QString();
  }

  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
};

// Two pages (a report page with every engine object kind and an add-in, a dialog page), a
// dictionary, report information and an open password.
inline void FillFullReport(TjqReport& r) {
  jqCurReport = &r;
  r.Pages->Add();
  r.Pages->Add();
  TjqPage* p1 = r.Pages->Pages(0);
  TjqPage* p2 = r.Pages->Pages(1);
  p1->PageMargins = {10, 20, 30, 40};
  p1->ColumnCount = 2;
  p1->ColumnGap = 7;
  p1->Script.SetText(QStringLiteral("begin\r\nx := 1;\r\nend"));
  p2->PageKind = ptDialog;
  p2->FormCaption = QStringLiteral("Параметры \"отчёта\"");
  p2->FormBorderStyle = 2;
  p2->Script.Add(QStringLiteral("ModalResult := 1;"));

  auto title = std::make_unique<TjqBandView>();
  title->Name = QStringLiteral("ReportTitle1");
  title->SetBandType(btReportTitle);
  title->SetBounds(0, 20, 700, 40);
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Memo1");
  memo->SetBounds(30, 25, 200, 18);
  memo->Memo.SetText(QStringLiteral("Итого: [Total]\r\n<&> \"quoted\""));
  memo->Script.Add(QStringLiteral("if Total > 0 then Memo1.Visible := True;"));
  memo->Font.SetName(QStringLiteral("Arial"));
  memo->Tag = QStringLiteral("tag & more");
  auto data = std::make_unique<TjqBandView>();
  data->Name = QStringLiteral("MasterData1");
  data->SetBandType(btMasterData);
  data->SetBounds(0, 80, 700, 20);
  auto picture = std::make_unique<TjqPictureView>();
  picture->Name = QStringLiteral("Picture1");
  picture->SetBounds(300, 80, 40, 20);
  auto bitmap = std::make_unique<TBitmap>(4, 3);
  bitmap->Canvas().SetPixels(1, 1, 0x0000FF);
  picture->Picture().SetGraphic(std::move(bitmap));
  auto line = std::make_unique<TjqLineView>();
  line->Name = QStringLiteral("Line1");
  line->SetBounds(10, 110, 500, 0);
  auto sub = std::make_unique<TjqSubReportView>();
  sub->Name = QStringLiteral("SubReport1");
  sub->SetBounds(10, 130, 300, 20);
  sub->PageIndex = 1;
  auto addIn = std::make_unique<TTestAddIn>();
  addIn->Name = QStringLiteral("TestAddIn1");
  addIn->SetBounds(400, 130, 50, 50);
  addIn->Extra = 4242;
  addIn->Caption = QStringLiteral("add-in");
  p1->Add(std::move(title));
  p1->Add(std::move(memo));
  p1->Add(std::move(data));
  p1->Add(std::move(picture));
  p1->Add(std::move(line));
  p1->Add(std::move(sub));
  p1->Add(std::move(addIn));
  auto dialogMemo = std::make_unique<TjqMemoView>();
  dialogMemo->Name = QStringLiteral("Memo2");
  dialogMemo->SetBounds(8, 8, 100, 20);
  dialogMemo->Memo.Add(QStringLiteral("Введите дату"));
  p2->Add(std::move(dialogMemo));

  TjqDataDictionary& d = *r.Dictionary;
  d.Variables.SetVariable(QStringLiteral(" Итоги"), QString());
  d.Variables.SetVariable(QStringLiteral("Total"), QStringLiteral("[Sum] * 2"));
  d.Variables.SetVariable(QStringLiteral("Cust"), QStringLiteral("Table1.\"NAME\""));
  d.FieldAliasList.SetVariable(QStringLiteral("Table1"), QStringLiteral("Customers"));
  d.FieldAliasList.SetVariable(QStringLiteral("Table1.NAME"), QStringLiteral("Name"));
  d.SourceAliasList.SetVariable(QStringLiteral("UserDS"), QString());

  r.BuildInTwoPasses = true;
  r.InfoName = QStringLiteral("Счёт");
  r.InfoAuthor = QStringLiteral("Author <a&b>");
  r.InfoComment = QStringLiteral("line one\r\nline two");
  r.InfoVersionMajor = QStringLiteral("1");
  r.InfoVersionMinor = QStringLiteral("2");
  r.InfoVersionRelease = QStringLiteral("3");
  r.InfoVersionBuild = QStringLiteral("4");
  r.InfoCreated = 45000.5;
  r.InfoProtected = 1;
  r.SetOpenPassword(QStringLiteral("s3cret"));
}

// The open report that a refused file must leave alone: a page with an object, a variable.
inline void FillOpenReport(TjqReport& r) {
  jqCurReport = &r;
  r.Pages->Add();
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Kept");
  memo->Memo.Add(QStringLiteral("[Total]"));
  r.Pages->Pages(0)->Add(std::move(memo));
  r.Dictionary->Variables.SetVariable(QStringLiteral("Total"), QStringLiteral("1 + 1"));
  r.ReportFileName = QStringLiteral("open.jqf");
}

// The whole file, or nothing when it cannot be read.
inline QByteArray ReadAll(const QString& fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray SaveForm(TjqReport& r) {
  TMemoryStream s;
  r.SaveToStream(s);
  return s.Bytes();
}

// The form without its last 8 bytes: the time of the last change, set at every save.
inline QByteArray WithoutChangeTime(const QByteArray& form) { return form.left(form.size() - 8); }

// What a report holds, as its form without the time of the save.
inline QByteArray SavedWithoutTime(TjqReport& r) { return WithoutChangeTime(SaveForm(r)); }

}  // namespace quarnel::test
