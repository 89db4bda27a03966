#include "components/settings_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include "components/text_routines.h"
#include "platform/rtl/component.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_placement.h"

namespace quarnel {

QString DefCompanyName;
bool RegUseAppTitle = false;
std::function<QString()> GetDefaultIniName;

namespace {

const QString kFlags = QStringLiteral("Flags");
const QString kShowCmd = QStringLiteral("ShowCmd");
const QString kPixels = QStringLiteral("PixelsPerInch");
const QString kMinMaxPos = QStringLiteral("MinMaxPos");
const QString kNormPos = QStringLiteral("NormPos");

QString ExecutableBaseName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString PointsText(int a, int b, int c, int d) {
  return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// Word n of a "%d,%d,%d,%d" value as an integer; a missing or malformed word gives def.
int Word(const QString& value, int n, int def) {
  return StrToIntDef(NthWord(n, value, TCharSet(" ,")), def);
}

bool NeedsQuoteProtection(const QString& value) {
  if (value.isEmpty()) return false;
  const QChar first = value.front();
  return (first == u'"' || first == u'\'') && value.back() == first;
}

}  // namespace

QString DefaultStorageSection(const TComponent* component) {
  if (component == nullptr) return QString();
  if (const auto* form = dynamic_cast<const TForm*>(component)) return form->ClassName();
  if (const auto* owner = dynamic_cast<const TForm*>(component->Owner())) {
    return QStringLiteral("%1.%2").arg(owner->ClassName(), component->Name());
  }
  return component->Name();
}

QString DefaultStorageSection(const QWidget* control) {
  if (control == nullptr) return QString();
  if (const auto* form = dynamic_cast<const TForm*>(control)) return form->ClassName();
  for (const QWidget* w = control->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (const auto* form = dynamic_cast<const TForm*>(w)) {
      return form->ClassName() + control->objectName();
    }
  }
  if (control->parentWidget() != nullptr) {
    return control->parentWidget()->objectName() + control->objectName();
  }
  return control->objectName();
}

QString DefaultIniFileName() {
  if (GetDefaultIniName) return GetDefaultIniName();
  return ExecutableBaseName() + QStringLiteral(".INI");
}

QString DefaultRegistryKey() {
  QString key = ExecutableBaseName();
  if (RegUseAppTitle && !Application().Title().isEmpty()) key = Application().Title();
  if (!DefCompanyName.isEmpty()) key = DefCompanyName + u'\\' + key;
  return QStringLiteral("Software\\") + key;
}

QString StoreReadString(TObject* store, const QString& section, const QString& ident,
                        const QString& def) {
  if (auto* reg = dynamic_cast<TRegIniFile*>(store)) return reg->ReadString(section, ident, def);
  if (auto* ini = dynamic_cast<TIniFile*>(store)) return ini->ReadString(section, ident, def);
  return def;
}

void StoreWriteString(TObject* store, const QString& section, const QString& ident,
                      const QString& value) {
  if (auto* reg = dynamic_cast<TRegIniFile*>(store)) {
    reg->WriteString(section, ident, value);
  } else if (auto* ini = dynamic_cast<TIniFile*>(store)) {
    ini->WriteString(section, ident, NeedsQuoteProtection(value) ? u'"' + value + u'"' : value);
  }
}

int StoreReadInteger(TObject* store, const QString& section, const QString& ident, int def) {
  if (auto* reg = dynamic_cast<TRegIniFile*>(store)) return reg->ReadInteger(section, ident, def);
  if (auto* ini = dynamic_cast<TIniFile*>(store)) return ini->ReadInteger(section, ident, def);
  return def;
}

void StoreWriteInteger(TObject* store, const QString& section, const QString& ident, int value) {
  if (auto* reg = dynamic_cast<TRegIniFile*>(store)) {
    reg->WriteInteger(section, ident, value);
  } else if (auto* ini = dynamic_cast<TIniFile*>(store)) {
    ini->WriteInteger(section, ident, value);
  }
}

void StoreEraseSection(TObject* store, const QString& section) {
  if (auto* reg = dynamic_cast<TRegIniFile*>(store)) {
    reg->EraseSection(section);
  } else if (auto* ini = dynamic_cast<TIniFile*>(store)) {
    ini->EraseSection(section);
  }
}

void StoreDeleteValue(TObject* store, const QString& section, const QString& ident) {
  if (auto* reg = dynamic_cast<TRegIniFile*>(store)) {
    reg->DeleteKey(section, ident);
  } else if (auto* ini = dynamic_cast<TIniFile*>(store)) {
    ini->DeleteKey(section, ident);
  }
}

void StoreListSections(TObject* store, TStrings& list) {
  if (auto* reg = dynamic_cast<TRegIniFile*>(store)) {
    reg->ReadSections(list);
  } else if (auto* ini = dynamic_cast<TIniFile*>(store)) {
    ini->ReadSections(list);
  }
}

QString ScreenSizeSuffix() {
  return QStringLiteral("(%1x%2)").arg(Screen().Width()).arg(Screen().Height());
}

QString ReadScreenValue(TObject* store, const QString& section, const QString& ident) {
  const QString qualified = StoreReadString(store, section, ident + ScreenSizeSuffix(), QString());
  if (!qualified.isEmpty()) return qualified;
  return StoreReadString(store, section, ident, QString());
}

void WriteScreenValue(TObject* store, const QString& section, const QString& ident,
                      const QString& value) {
  StoreWriteString(store, section, ident + ScreenSizeSuffix(), value);
  StoreWriteString(store, section, ident, value);
}

void SaveWindowPlacement(TForm* form, TObject* store, const QString& section) {
  const TWindowPlacement p = GetWindowPlacement(form);
  StoreWriteInteger(store, section, kFlags, p.Flags);
  StoreWriteInteger(store, section, kShowCmd, p.ShowCmd);
  StoreWriteInteger(store, section, kPixels, Screen().PixelsPerInch());
  WriteScreenValue(
      store, section, kMinMaxPos,
      PointsText(p.MinPosition.x(), p.MinPosition.y(), p.MaxPosition.x(), p.MaxPosition.y()));
  const TRect& r = p.NormalPosition;
  WriteScreenValue(store, section, kNormPos, PointsText(r.Left, r.Top, r.Right, r.Bottom));
}

void LoadWindowPlacement(TForm* form, TObject* store, const QString& section, bool loadPosition,
                         bool loadState) {
  if (form == nullptr || (!loadPosition && !loadState)) return;
  TWindowPlacement p = GetWindowPlacement(form);
  if (!form->isVisible()) p.ShowCmd = SW_HIDE;
  if (loadPosition) {
    p.Flags = StoreReadInteger(store, section, kFlags, p.Flags);
    const QString minMax = ReadScreenValue(store, section, kMinMaxPos);
    if (!minMax.isEmpty()) {
      p.MinPosition = TPoint(Word(minMax, 1, 0), Word(minMax, 2, 0));
      p.MaxPosition = TPoint(Word(minMax, 3, 0), Word(minMax, 4, 0));
    }
    const QString norm = ReadScreenValue(store, section, kNormPos);
    if (!norm.isEmpty()) {
      const int left = form->Left();
      const int top = form->Top();
      p.NormalPosition =
          TRect(Word(norm, 1, left), Word(norm, 2, top), Word(norm, 3, left + form->Width()),
                Word(norm, 4, top + form->Height()));
    }
    const int pixels = StoreReadInteger(store, section, kPixels, Screen().PixelsPerInch());
    if ((!minMax.isEmpty() || !norm.isEmpty()) && pixels == Screen().PixelsPerInch()) {
      if (form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin) {
        TRect& r = p.NormalPosition;
        r = Bounds(r.Left, r.Top, form->Width(), form->Height());
      }
      if (p.NormalPosition.Left < p.NormalPosition.Right) {
        // A centred form would be centred again at its next showing.
        if ((form->Position() == poScreenCenter || form->Position() == poDesktopCenter) &&
            !form->IsDesigning()) {
          form->SetPosition(poDesigned);
        }
        SetWindowPlacement(form, p);
      }
    }
  }
  if (loadState) {
    const bool mainOrNone = Application().MainForm() == form || Application().MainForm() == nullptr;
    TWindowState state = wsNormal;
    if (mainOrNone && form->FormStyle() == fsNormal && form->Position() == poDefault) {
      state = wsMaximized;
    }
    switch (StoreReadInteger(store, section, kShowCmd, SW_HIDE)) {
      case SW_SHOWNORMAL:
      case SW_SHOW:
      case SW_RESTORE:
        state = wsNormal;
        break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
        state = wsMinimized;
        break;
      case SW_SHOWMAXIMIZED:
        state = wsMaximized;
        break;
      default:
        break;
    }
    if (state == wsMinimized && mainOrNone) {
      // The application as a whole is minimized once the form has shown.
      form->SetWindowState(wsNormal);
      QMetaObject::invokeMethod(
          form, [form] { form->SetWindowState(wsMinimized); }, Qt::QueuedConnection);
      return;
    }
    form->SetWindowState(state);
  }
  form->update();
}

}  // namespace quarnel
