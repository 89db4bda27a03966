#pragma once
// Forms and stores shared by the placement tests.
#include <QDir>
#include <QFile>
#include <memory>
#include <ostream>

#include "platform/settings/ini_file.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

// Readable failure messages for the Qt values the tests compare.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }
inline void PrintTo(const QPoint& p, std::ostream* os) {
  *os << "(" << p.x() << "," << p.y() << ")";
}
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quarnel::test {

class TPlacedForm : public TForm {
  QUARNEL_OBJECT(TPlacedForm, TForm)

 public:
  explicit TPlacedForm(TComponent* owner = nullptr) : TForm(owner) {}
};

// Stands in for a screen of another size for its lifetime.
class ScreenSizeScope final {
 public:
  ScreenSizeScope(int width, int height) { Screen().SetSimulatedSize(QSize(width, height)); }
  ~ScreenSizeScope() { Screen().SetSimulatedSize(QSize()); }
};

inline QString IniPath(const QString& name) { return QDir(settings::ConfigDir()).filePath(name); }

inline QString ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

inline void WriteFile(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(text.toUtf8());
}

}  // namespace quarnel::test
