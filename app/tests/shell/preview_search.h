#pragma once
// What the real program's preview shows, read through its own search: the search draws each
// page through the preview's drawing path and compares the text it draws, marks a hit on the
// screen by inverting it, and says so in a box titled "Поиск" when the text is not there.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <ostream>

#include "app/tests/shell/x_server.h"

namespace quarnel::test {

// Whether the window shows a found text's mark: the hit's rectangle drawn inverted, a black box
// on the page's white whose letters turn white. An area not drawn yet is black without letters.
inline bool ShowsSearchMark(const QImage& shot) {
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

// The program started on a report it previews at once: its main window and the preview, 0 for
// one that did not come. Its settings go to folder/config.
struct TPreviewShown {
  quint32 Main = 0;
  quint32 Preview = 0;
};
inline TPreviewShown StartPreviewOf(TXServer& x, QProcess& program, const QString& folder,
                                    const QString& report) {
  TPreviewShown shown;
  shown.Main = x.StartMain(program, folder + QStringLiteral("/config"), {report});
  if (shown.Main != 0) shown.Preview = x.Window(QStringLiteral("Предварительный просмотр"));
  return shown;
}

enum class TSearchOutcome { Marked, NotFound, Nothing };

inline std::ostream& operator<<(std::ostream& out, TSearchOutcome outcome) {
  return out << (outcome == TSearchOutcome::Marked     ? "the hit marked"
                 : outcome == TSearchOutcome::NotFound ? "told not found"
                                                       : "nothing shown");
}

// Asks the shown preview to search for text, typed as a user types it, from the first page;
// the search dialog's window (0 when none showed).
inline quint32 AskPreviewSearch(const TXServer& x, quint32 preview, const QString& text) {
  // Keys go to the focused window, as a user's do.
  const auto focus = [&x](quint32 window) {
    x.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
  };
  focus(preview);
  x.Tool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
  const quint32 dialog = x.Window(QStringLiteral("Поиск"));
  if (dialog == 0) {
    ADD_FAILURE() << "no search dialog";
    return 0;
  }
  focus(dialog);
  // The dialog offers the last text searched: it is replaced.
  x.Tool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
  x.Tool({QStringLiteral("type"), text});
  x.Tool({QStringLiteral("key"), QStringLiteral("Return")});
  return dialog;
}

// Whether the window shows a found text's mark now; its screenshot goes to shotFile.
inline bool PreviewShowsSearchMark(const TXServer& x, quint32 preview, const QString& shotFile) {
  QProcess shot;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.Display());
  shot.setProcessEnvironment(env);
  shot.start(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(preview),
                                        QStringLiteral("png:") + shotFile});
  return shot.waitForFinished(20000) && shot.exitCode() == 0 && ShowsSearchMark(QImage(shotFile));
}

// Searches the shown preview for text (see AskPreviewSearch) and waits for what the search
// shows: the hit's mark, or the box saying the text is not there, which is then closed.
// shotFile is where the screenshots go. A search long enough to show its progress window (also
// titled "Поиск") is waited for with AwaitSearchMark instead.
inline TSearchOutcome SearchPreview(const TXServer& x, quint32 preview, const QString& text,
                                    const QString& shotFile) {
  const quint32 dialog = AskPreviewSearch(x, preview, text);
  if (dialog == 0) return TSearchOutcome::Nothing;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    const bool marked = PreviewShowsSearchMark(x, preview, shotFile);
    for (const quint32 w : x.Windows(QStringLiteral("Поиск")))
      if (w != dialog) {
        x.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(w)});
        x.Tool({QStringLiteral("key"), QStringLiteral("Return")});
        return TSearchOutcome::NotFound;
      }
    if (marked) return TSearchOutcome::Marked;
    QThread::msleep(100);
  }
  return TSearchOutcome::Nothing;
}

// Waits up to a minute for the mark of a search asked for with AskPreviewSearch; true once it
// shows.
inline bool AwaitSearchMark(const TXServer& x, quint32 preview, const QString& shotFile) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    if (PreviewShowsSearchMark(x, preview, shotFile)) return true;
    QThread::msleep(100);
  }
  return false;
}

}  // namespace quarnel::test
