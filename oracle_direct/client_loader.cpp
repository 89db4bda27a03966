#include "oracle_direct/client_loader.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"

namespace quarnel::oradirect {

#define QUARNEL_ORA_DEFINE_CELL(name) TEntryPoint<name##_fn> name{#name};
QUARNEL_ORA7_NAMES(QUARNEL_ORA_DEFINE_CELL)
QUARNEL_ORA7_EXTRA_NAMES(QUARNEL_ORA_DEFINE_CELL)
QUARNEL_ORA8_NAMES(QUARNEL_ORA_DEFINE_CELL)
QUARNEL_ORA8_ERRPOS_NAMES(QUARNEL_ORA_DEFINE_CELL)
QUARNEL_ORA81_NAMES(QUARNEL_ORA_DEFINE_CELL)
QUARNEL_ORAMTS_NAMES(QUARNEL_ORA_DEFINE_CELL)
#undef QUARNEL_ORA_DEFINE_CELL

TOracleCriticalSection* OracleLock = nullptr;
QString OCIDllPath;
bool OCIDllChosen = true;
QString MTSDllPath;
void* OCIModule = nullptr;
void* MTSModule = nullptr;
bool OCI7Available = false;
bool OLogAvailable = false;
bool OPInitAvailable = false;
bool OCI8Available = false;
bool OCIErrPosAvailable = false;
bool OCI81Available = false;
bool MTSAvailable = false;
QString OracleHomeKey;
QString OracleHomeDir;
QString PreferredHomeName;
bool HomeNameChosen = true;
QString LoadDiagnostics;
QString SavedCurrentDir;
QString TNSNamesPath;

namespace {

const QString kOracleKey = QStringLiteral("SOFTWARE\\ORACLE");
std::unique_ptr<TStringList> g_tnsAliases;
std::unique_ptr<TStringList> g_homes;

// Binds one name of a group: a group already failed stores nothing; a missing name fails it.
template <typename Cell>
void Bind(void* module, Cell& cell, bool& flag) {
  cell.Fn = nullptr;
  if (!flag) return;
  void* address = dlsym(module, cell.Name);
  if (address == nullptr) {
    flag = false;
    return;
  }
  cell.Fn = reinterpret_cast<decltype(cell.Fn)>(address);
}

class TOracleLockGuard {
 public:
  TOracleLockGuard() {
    if (OracleLock != nullptr) OracleLock->Enter();
  }
  ~TOracleLockGuard() {
    if (OracleLock != nullptr) OracleLock->Leave();
  }
};

QString Quoted(const QString& path) { return u'"' + path + u'"'; }

void ReadOracleHomes() {
  TStringList& homes = OracleHomes();
  homes.Clear();
  bool ok = false;
  const int counter =
      ReadRegistryString(HKEY_LOCAL_MACHINE, kOracleKey + "\\ALL_HOMES", "HOME_COUNTER")
          .trimmed()
          .toInt(&ok);
  if (!ok) return;
  for (int n = 0; n < std::max(counter, 1); ++n) {
    const QString name = ReadRegistryString(
        HKEY_LOCAL_MACHINE, kOracleKey + "\\HOME" + QString::number(n), "ORACLE_HOME_NAME");
    if (!name.isEmpty()) homes.AddObject(name, reinterpret_cast<TObject*>(qintptr(n)));
  }
}

// ORACLE_HOME of a key; for the plain "SOFTWARE\ORACLE" key the environment stands in when the
// registry names none, as a Linux installation names its home.
QString HomeOfKey(const QString& key) {
  QString dir = ReadRegistryString(HKEY_LOCAL_MACHINE, key, "ORACLE_HOME");
  if (dir.isEmpty() && key.compare(kOracleKey, Qt::CaseInsensitive) == 0)
    dir = qEnvironmentVariable("ORACLE_HOME");
  return dir;
}

}  // namespace

void RaiseUnboundEntryPoint(const char* name) {
  throw Exception(QStringLiteral("Entry point %1 of the Oracle client is not bound")
                      .arg(QString::fromLatin1(name)));
}

void TOracleCriticalSection::Enter() {
  Section_.lock();
  ++Count_;
}

void TOracleCriticalSection::Leave() {
  if (Count_ > 0) {
    --Count_;
    Section_.unlock();
  }
}

QStringList& OracleCommandLine() {
  static QStringList params = [] {
    QStringList list;
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (file.open(QIODevice::ReadOnly)) {
      const QList<QByteArray> parts = file.readAll().split('\0');
      for (qsizetype i = 1; i < parts.size(); ++i)
        if (!parts[i].isEmpty()) list << QString::fromLocal8Bit(parts[i]);
    }
    return list;
  }();
  return params;
}

QString GetParamValue(const QString& name) {
  const QString key = name.toUpper() + u'=';
  for (const QString& param : OracleCommandLine())
    if (param.toUpper().contains(key)) return param.mid(name.size() + 1, 255);
  return {};
}

QString ReadRegistryString(HKEY root, const QString& key, const QString& name) {
  try {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(root);
    if (!registry.OpenKeyReadOnly(key)) return {};
    return registry.ReadString(name);
  } catch (const Exception&) {
    return {};
  }
}

void AddPathPart(QString& path, const QString& part) {
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  path += part;
}

void AddLoadDiagnostic(const QString& line) {
  if (!LoadDiagnostics.isEmpty()) LoadDiagnostics += QStringLiteral("\r\n");
  LoadDiagnostics += line;
}

TStringList& OracleHomes() {
  if (!g_homes) {
    g_homes = std::make_unique<TStringList>();
    g_homes->SetSorted(true);
  }
  return *g_homes;
}

QString FindOracleHomeKey() {
  if (!OracleHomeKey.isEmpty()) return OracleHomeKey;
  ReadOracleHomes();
  TStringList& homes = OracleHomes();
  QString key = kOracleKey;
  if (homes.Count() > 0) {
    QString preferred = GetParamValue("ORACLEHOME").toUpper();
    if (preferred.isEmpty()) preferred = PreferredHomeName;
    const QString path = qEnvironmentVariable("PATH").left(10000).toUpper();
    qsizetype best = path.size();
    int taken = -1;
    for (int i = 0; i < homes.Count(); ++i) {
      const QString homeKey =
          kOracleKey + "\\HOME" + QString::number(reinterpret_cast<qintptr>(homes.Objects(i)));
      if (homes[i].toUpper() == preferred.toUpper()) {
        taken = i;
        break;
      }
      QString dir = ReadRegistryString(HKEY_LOCAL_MACHINE, homeKey, "ORACLE_HOME");
      if (dir.isEmpty()) continue;
      AddPathPart(dir, "bin");
      const qsizetype position = path.indexOf(dir.toUpper());
      // The first PATH entry starts at 0; the rule counts positions from 1.
      if (position >= 0 && position < best) {
        best = position;
        taken = i;
      }
    }
    if (taken < 0) taken = homes.Count() - 1;
    key = kOracleKey + "\\HOME" + QString::number(reinterpret_cast<qintptr>(homes.Objects(taken)));
    if (PreferredHomeName.isEmpty()) {
      PreferredHomeName = homes[taken];
      HomeNameChosen = true;
    }
  }
  if (HomeOfKey(key).isEmpty()) key = kOracleKey;
  OracleHomeKey = key;
  return key;
}

QString GetOracleHomeDir() { return HomeOfKey(FindOracleHomeKey()); }

bool ClientLibraryVersion(const QString& fileName, double& version) {
  QString name = fileName;
  if (name.startsWith(QStringLiteral("lib"))) name = name.mid(3);
  const int start = name.mid(3, 2).compare(QStringLiteral("NT"), Qt::CaseInsensitive) == 0 ? 5 : 3;
  const qsizetype dot = name.indexOf(u'.');
  const QString digits = name.mid(start, dot < 0 ? -1 : dot - start);
  bool ok = false;
  version = QString(QStringLiteral("0.") + digits).toDouble(&ok);
  return ok && !digits.isEmpty();
}

QStringList ListClientLibraries(bool log) {
  OracleHomeDir = GetOracleHomeDir();
  QStringList list;
  if (OracleHomeDir.isEmpty()) return list;
  QString folder = OracleHomeDir;
  AddPathPart(folder, "bin/");
  if (QFileInfo::exists(folder + "liboci.so")) {
    list << folder + "liboci.so";
    if (log) AddLoadDiagnostic("Found: liboci.so");
  }
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("libora*.so")}, QDir::Files, QDir::Unsorted);
  for (const QString& name : names) {
    double version = 0;
    if (ClientLibraryVersion(name, version) && version > 0) {
      list << folder + name;
      if (log) AddLoadDiagnostic("Found: " + name);
    }
  }
  return list;
}

int FindOCIDll() {
  OCIDllChosen = false;
  const QString forced = GetParamValue("OCIDLL");
  if (!forced.isEmpty()) OCIDllPath = forced;
  if (!OCIDllPath.isEmpty()) {
    AddLoadDiagnostic("OCIDLL forced to " + OCIDllPath);
    return 0;
  }
  OracleHomeDir = GetOracleHomeDir();
  AddLoadDiagnostic("OracleHomeKey: " + OracleHomeKey);
  AddLoadDiagnostic("OracleHomeDir: " + OracleHomeDir);
  const QStringList candidates = ListClientLibraries(true);
  if (OracleHomeDir.isEmpty()) return 3;
  double best = 0;
  for (const QString& path : candidates) {
    const QString name = QFileInfo(path).fileName();
    double version = 0;
    if (name.compare(QStringLiteral("liboci.so"), Qt::CaseInsensitive) == 0) {
      OCIDllPath = path;
      OCIDllChosen = true;
      break;
    }
    if (ClientLibraryVersion(name, version) && version > best) {
      best = version;
      OCIDllPath = path;
      OCIDllChosen = true;
    }
  }
  if (OCIDllPath.isEmpty()) return 1;
  AddLoadDiagnostic("Using: " + OCIDllPath);
  return 0;
}

int LoadOracleClient() {
  if (OracleClientLoaded()) return 0;
  LoadDiagnostics.clear();
  const int found = FindOCIDll();
  if (found != 0) return found;
  const QByteArray file = QFile::encodeName(OCIDllPath);
  void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // Retried from the library's folder, where its own dependencies may lie.
    SavedCurrentDir = QDir::currentPath();
    QDir::setCurrent(QFileInfo(OCIDllPath).absolutePath());
    module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  }
  if (module == nullptr) {
    const char* reason = dlerror();
    AddLoadDiagnostic("LoadLibrary(" + OCIDllPath + ") returned 0" +
                      (reason ? QStringLiteral(": ") + QString::fromLocal8Bit(reason) : QString()));
    return 1;
  }
  OCIModule = module;
  OCI7Available = true;
#define QUARNEL_ORA_BIND7(name) Bind(module, name, OCI7Available);
  QUARNEL_ORA7_NAMES(QUARNEL_ORA_BIND7)
#undef QUARNEL_ORA_BIND7
  OLogAvailable = OCI7Available;
  Bind(module, olog, OLogAvailable);
  OPInitAvailable = OLogAvailable;
  Bind(module, opinit, OPInitAvailable);
  OCI8Available = true;
#define QUARNEL_ORA_BIND8(name) Bind(module, name, OCI8Available);
  QUARNEL_ORA8_NAMES(QUARNEL_ORA_BIND8)
#undef QUARNEL_ORA_BIND8
  OCIErrPosAvailable = OCI8Available;
#define QUARNEL_ORA_BINDPOS(name) Bind(module, name, OCIErrPosAvailable);
  QUARNEL_ORA8_ERRPOS_NAMES(QUARNEL_ORA_BINDPOS)
#undef QUARNEL_ORA_BINDPOS
  OCI81Available = OCI8Available;
#define QUARNEL_ORA_BIND81(name) Bind(module, name, OCI81Available);
  QUARNEL_ORA81_NAMES(QUARNEL_ORA_BIND81)
#undef QUARNEL_ORA_BIND81
  return (!OCI7Available && !OCI8Available) ? 2 : 0;
}

void InitOracleClient() {
  TOracleLockGuard guard;
  if (OracleClientLoaded()) return;
  const int status = LoadOracleClient();
  if (status != 0) {
    QString reason;
    if (status == 1)
      reason = OCIDllPath.isEmpty() ? QStringLiteral("Could not locate OCI dll")
                                    : "Could not load " + Quoted(OCIDllPath);
    else if (status == 2)
      reason = "Could not initialize " + Quoted(OCIDllPath);
    else
      reason = QStringLiteral("SQL*Net not properly installed");
    const QString diagnostics = LoadDiagnostics;
    UnloadOracleClient();
    throw Exception("Initialization error\n" + reason + "\n\n" + diagnostics);
  }
  if (OPInitAvailable && !OCI8Available) opinit(0);
  if (OCI8Available && !OCI81Available)
    OCIInitialize(OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr, nullptr);
}

bool OracleClientLoaded() { return OCIModule != nullptr; }
bool OracleMTSLoaded() { return MTSModule != nullptr; }

void UnloadOracleClient() {
  if (MTSModule != nullptr) dlclose(MTSModule);
  if (OCIModule != nullptr) dlclose(OCIModule);
  MTSModule = nullptr;
  OCIModule = nullptr;
  if (OCIDllChosen) OCIDllPath.clear();
  if (HomeNameChosen) PreferredHomeName.clear();
  OCI7Available = OLogAvailable = OPInitAvailable = false;
  OCI8Available = OCIErrPosAvailable = OCI81Available = false;
  MTSAvailable = false;
  OracleHomeKey.clear();
  OracleHomeDir.clear();
  MTSDllPath.clear();
}

void RestoreCurrentDir() {
  if (SavedCurrentDir.isEmpty()) return;
  if (QDir::currentPath() == QFileInfo(OCIDllPath).absolutePath())
    QDir::setCurrent(SavedCurrentDir);
  SavedCurrentDir.clear();
}

void LoadOracleMTS() {
  TOracleLockGuard guard;
  if (OracleMTSLoaded()) return;
  MTSAvailable = false;
  InitOracleClient();
  if (MTSDllPath.isEmpty()) {
    QString folder = QFileInfo(OCIDllPath).path();
    AddPathPart(folder, "liboramts.so");
    MTSDllPath = folder;
  }
  QString reason;
  if (!QFileInfo::exists(MTSDllPath)) {
    reason = "Could not locate " + Quoted(MTSDllPath);
  } else {
    void* module = dlopen(QFile::encodeName(MTSDllPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      reason = "Could not load " + Quoted(MTSDllPath);
    } else {
      MTSModule = module;
      MTSAvailable = true;
#define QUARNEL_ORA_BINDMTS(name) Bind(module, name, MTSAvailable);
      QUARNEL_ORAMTS_NAMES(QUARNEL_ORA_BINDMTS)
#undef QUARNEL_ORA_BINDMTS
      if (!MTSAvailable) {
        reason = "Could not initialize " + Quoted(MTSDllPath);
        dlclose(module);
        MTSModule = nullptr;
        MTSDllPath.clear();
      }
    }
  }
  if (!reason.isEmpty()) throw Exception("Initialization error\n" + reason);
}

QString LocateTNSNames() {
  if (!TNSNamesPath.isEmpty()) return TNSNamesPath;
  const QString key = FindOracleHomeKey();
  InitOracleClient();
  QString path;
  try {
    path = qEnvironmentVariable("TNS_ADMIN").left(1000);
    if (path.isEmpty()) path = ReadRegistryString(HKEY_LOCAL_MACHINE, key, "TNS_ADMIN");
    if (path.isEmpty() && key.compare(kOracleKey, Qt::CaseInsensitive) != 0)
      path = ReadRegistryString(HKEY_LOCAL_MACHINE, kOracleKey, "TNS_ADMIN");
    if (path.isEmpty()) {
      path = ReadRegistryString(HKEY_LOCAL_MACHINE, key, OCI8Available ? "NET80" : "NET20");
      if (!path.isEmpty()) {
        AddPathPart(path, "admin");
      } else {
        path = HomeOfKey(key);
        AddPathPart(path, OCI8Available && !OCI81Available ? "net80/admin" : "network/admin");
      }
    }
  } catch (...) {
  }
  AddPathPart(path, "tnsnames.ora");
  TNSNamesPath = path;
  return path;
}

namespace {

void EnsureAliasList() {
  if (!g_tnsAliases) {
    g_tnsAliases = std::make_unique<TStringList>();
    g_tnsAliases->SetSorted(true);
    g_tnsAliases->SetDuplicates(dupIgnore);
  }
}

void ParseTNSNamesFileNested(const QString& fileName, QSet<QString>& reading) {
  QString name = fileName;
  while (name.startsWith(QStringLiteral("///"))) name.remove(0, 1);
  const QString canonical = QFileInfo(name).absoluteFilePath();
  // A file already being read (an include cycle) is skipped, and includes stop 16 deep.
  if (reading.contains(canonical) || reading.size() > 16) return;
  if (!QFileInfo(name).isFile()) return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return;
  reading.insert(canonical);
  const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
  int depth = 0;
  bool includePending = false;
  for (const QString& line : lines) {
    if (line.startsWith(u'#')) continue;
    QString kept;
    for (const QChar c : line) {
      if (c == u'(') ++depth;
      if (depth == 0 && c.unicode() > 31) kept += c;
      if (c == u')') --depth;
    }
    kept = kept.trimmed();
    if (kept.isEmpty()) continue;
    const qsizetype eq = kept.indexOf(u'=');
    if (eq < 0) {
      if (includePending) {
        includePending = false;
        ParseTNSNamesFileNested(kept, reading);
      }
      continue;
    }
    QString alias = kept.left(eq).trimmed();
    const QString value = kept.mid(eq + 1).trimmed();
    const qsizetype world = alias.toUpper().indexOf(QStringLiteral(".WORLD"));
    if (world >= 0) alias = alias.left(world);
    if (alias.compare(QStringLiteral("ifile"), Qt::CaseInsensitive) == 0) {
      includePending = false;
      if (!value.isEmpty())
        ParseTNSNamesFileNested(value, reading);
      else
        includePending = true;
    } else {
      g_tnsAliases->Add(alias);
    }
  }
  reading.remove(canonical);
}

}  // namespace

void ParseTNSNamesFile(const QString& fileName) {
  EnsureAliasList();
  QSet<QString> reading;
  ParseTNSNamesFileNested(fileName, reading);
}

void ReloadTNSNamesAliases() {
  EnsureAliasList();
  g_tnsAliases->Clear();
  ParseTNSNamesFile(LocateTNSNames());
}

TStringList& GetTNSNamesAliases() {
  if (!g_tnsAliases) {
    try {
      ReloadTNSNamesAliases();
    } catch (...) {
    }
  }
  EnsureAliasList();
  return *g_tnsAliases;
}

void InitClientLoaderUnit() {
  if (OracleLock == nullptr) OracleLock = new TOracleCriticalSection;
}

void DoneClientLoaderUnit() {
  g_tnsAliases.reset();
  g_homes.reset();
  delete OracleLock;
  OracleLock = nullptr;
  OracleHomeKey.clear();
  OracleHomeDir.clear();
  TNSNamesPath.clear();
  LoadDiagnostics.clear();
}

}  // namespace quarnel::oradirect
