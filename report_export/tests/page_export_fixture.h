#pragma once
// Shared set-up of the page-image and dot-matrix export tests: the preview tests' report with
// prepared pages made directly from views, and helpers that make framed memos and run tools.
#include <QProcess>
#include <memory>
#include <vector>

#include "engine/tests/preview/preview/preview_fixture.h"
#include "engine/views/memo_view.h"

namespace quarnel::test {

struct FramedMemo {
  QString Text;
  TRect Bounds;
  quint16 Frame = 0;
  qint32 Alignment = jqtaLeft;
  TColor FrameColor = clBlack;
  TColor FontColor = clBlack;
};

class PageExportTest : public PreviewTest {
 protected:
  int AddMemos(std::initializer_list<FramedMemo> items) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (const FramedMemo& item : items) views.push_back(Memo(item));
    return AddViews(std::move(views));
  }

  static std::unique_ptr<TjqView> Memo(const FramedMemo& item) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->SetBounds(item.Bounds.Left, item.Bounds.Top, item.Bounds.Width(), item.Bounds.Height());
    memo->Memo.SetText(item.Text);
    memo->FrameTyp = item.Frame;
    memo->FrameColor = item.FrameColor;
    memo->Alignment = item.Alignment;
    memo->Font.SetName(QStringLiteral("Arial"));
    memo->Font.SetSize(10);
    memo->Font.SetColor(item.FontColor);
    return memo;
  }

  // A list as a band lays it: framed cells of 18 pixels, a row every 19 pixels from 40 down,
  // "N<row>" beside "<row>,50".
  static std::vector<std::unique_ptr<TjqView>> ListRows(int rows) {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int r = 0; r < rows; ++r) {
      const int top = 40 + r * 19;
      views.push_back(Memo({QStringLiteral("N%1").arg(r), TRect(20, top, 90, top + 18), 15}));
      views.push_back(
          Memo({QStringLiteral("%1,50").arg(r), TRect(90, top, 200, top + 18), 15, jqtaRight}));
    }
    return views;
  }

  static QString Out(const QString& name) { return QDir(scratchDir()).filePath(name); }
};

// Runs a program; its standard output, or a null string when it could not run or failed.
inline QString RunProgram(const QString& program, const QStringList& arguments,
                          const QByteArray& input = {}) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) return QString();
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace quarnel::test
