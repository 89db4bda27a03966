#include "designer/placement.h"

#include "designer/dock.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/form.h"

namespace quarnel {

QString jqSettingsKey = QStringLiteral("Software\\Quorvellan");

namespace {

// Window coordinates and sizes the window system can take; anything else in a settings file is
// damage and keeps the current value.
constexpr int kMaxCoordinate = 32767;

int ReadCoordinate(TRegIniFile& ini, const QString& section, const QString& ident, int current) {
  const int value = ini.ReadInteger(section, ident, current);
  return value >= -kMaxCoordinate && value <= kMaxCoordinate ? value : current;
}

int ReadSize(TRegIniFile& ini, const QString& section, const QString& ident, int current) {
  const int value = ini.ReadInteger(section, ident, current);
  return value > 0 && value <= kMaxCoordinate ? value : current;
}

QString FormSection(const TForm& form) { return QStringLiteral("Form\\") + form.ClassName(); }

QString ToolBarSection(const TjqToolBar& toolbar) {
  return QStringLiteral("ToolBar\\") + toolbar.Name();
}

// The toolbar's place: the float window's while floating, else its own in the dock.
QPoint ToolBarPlace(const TjqToolBar& toolbar) {
  if (const TjqFloatWindow* window = toolbar.FloatWindow()) {
    return QPoint(window->Left(), window->Top());
  }
  return QPoint(toolbar.Left(), toolbar.Top());
}

}  // namespace

void jqSaveFormPosition(const TForm& form) {
  settings::WriteAtOnce([&] {
    TRegIniFile ini(jqSettingsKey);
    const QString section = FormSection(form);
    ini.WriteInteger(section, QStringLiteral("XPosition"), form.Left());
    ini.WriteInteger(section, QStringLiteral("YPosition"), form.Top());
    ini.WriteInteger(section, QStringLiteral("Width"), form.Width());
    ini.WriteInteger(section, QStringLiteral("Height"), form.Height());
    ini.WriteBool(section, QStringLiteral("Maximized"), form.WindowState() == wsMaximized);
  });
}

void jqRestoreFormPosition(TForm& form) {
  TRegIniFile ini(jqSettingsKey);
  const QString section = FormSection(form);
  if (!ini.ReadBool(section, QStringLiteral("Maximized"), true)) form.SetWindowState(wsNormal);
  const int width = ReadSize(ini, section, QStringLiteral("Width"), form.Width());
  const int height = ReadSize(ini, section, QStringLiteral("Height"), form.Height());
  const int top = ReadCoordinate(ini, section, QStringLiteral("YPosition"), form.Top());
  const int left = ReadCoordinate(ini, section, QStringLiteral("XPosition"), form.Left());
  form.SetBounds(left, top, width, height);
}

void jqSaveToolBarPosition(const TjqToolBar& toolbar) {
  settings::WriteAtOnce([&] {
    TRegIniFile ini(jqSettingsKey);
    const QString section = ToolBarSection(toolbar);
    const QPoint place = ToolBarPlace(toolbar);
    ini.WriteBool(section, QStringLiteral("isFloat"), toolbar.Floating());
    ini.WriteBool(section, QStringLiteral("isVisible"), toolbar.IsShown());
    ini.WriteInteger(section, QStringLiteral("XPosition"), place.x());
    ini.WriteInteger(section, QStringLiteral("YPosition"), place.y());
    ini.WriteInteger(section, QStringLiteral("Width"), toolbar.Width());
    ini.WriteInteger(section, QStringLiteral("Height"), toolbar.Height());
    if (const TjqDock* dock = toolbar.Dock()) {
      ini.WriteString(section, QStringLiteral("DockName"), dock->Name());
    }
  });
}

void jqRestoreToolBarPosition(TjqToolBar& toolbar) {
  TRegIniFile ini(jqSettingsKey);
  const QString section = ToolBarSection(toolbar);
  toolbar.ShowBar(false);
  const QPoint place = ToolBarPlace(toolbar);
  const int x = ReadCoordinate(ini, section, QStringLiteral("XPosition"), place.x());
  const int y = ReadCoordinate(ini, section, QStringLiteral("YPosition"), place.y());
  toolbar.SetWidth(ReadSize(ini, section, QStringLiteral("Width"), toolbar.Width()));
  toolbar.SetHeight(ReadSize(ini, section, QStringLiteral("Height"), toolbar.Height()));
  if (ini.ReadBool(section, QStringLiteral("isFloat"), false)) {
    toolbar.FloatAt(x, y);
  } else {
    toolbar.SetBounds(x, y, toolbar.Width(), toolbar.Height());
    const auto* parent = dynamic_cast<const TComponent*>(toolbar.parentWidget());
    const QString dockName = ini.ReadString(section, QStringLiteral("DockName"),
                                            parent != nullptr ? parent->Name() : QString());
    if (const TComponent* owner = toolbar.Owner()) {
      // A name of no dock (a damaged file) leaves the toolbar in its dock.
      auto* dock = dynamic_cast<TjqDock*>(owner->FindComponent(dockName));
      if (dock != nullptr && dock != toolbar.parentWidget()) toolbar.DockTo(dock, x, y);
    }
    toolbar.AdjustSize();
  }
  toolbar.ShowBar(ini.ReadBool(section, QStringLiteral("isVisible"), true));
}

}  // namespace quarnel
