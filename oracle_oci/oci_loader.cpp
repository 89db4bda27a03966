#include "oracle_oci/oci_loader.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdlib>
#include <limits>

#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_util.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/registry.h"

namespace quarnel::oci {

bool OCILoaded = false;
QString OCIHomeKey;
QString OCIHomePath;
QString OCIDllPath;
bool OCIPersonalOracle = false;
QString TNSNamesPath;
qint32 OCIClientVersion = 0;
void* OCILibHandle = nullptr;

#define QKOCI_DEFINE_ENTRY(name) TOCIEntryPoint<name##_fn> name(#name);
QKOCI_ENTRY_POINTS(QKOCI_DEFINE_ENTRY)
#undef QKOCI_DEFINE_ENTRY

void RaiseMissingEntryPoint(const char* name) {
  OCIDBErrorFmt(OCIMessage(15), {QString::fromLatin1(name)}, nullptr);
}

namespace {

const QString kOracleKey = QStringLiteral("\\Software\\Oracle");

QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

// The last error of the dynamic loader, as the system's text of a failed load.
QString LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? QString::fromLocal8Bit(text) : QString();
}

// A library opened for a while; closed unless released.
class LibraryHandle final {
 public:
  LibraryHandle() = default;
  ~LibraryHandle() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;
  void Open(const QString& path) {
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) OCIDBErrorFmt(OCIMessage(3), {LoaderError()}, nullptr);
  }
  void* Get() const { return handle_; }
  void* Release() {
    void* h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  void* handle_ = nullptr;
};

void ClearEntryPoints() {
#define QKOCI_CLEAR_ENTRY(name) name.Bind(nullptr);
  QKOCI_ENTRY_POINTS(QKOCI_CLEAR_ENTRY)
#undef QKOCI_CLEAR_ENTRY
}

// Binds one cell from the library's name; a missing name is shown, not raised.
template <class Entry>
void BindEntry(Entry& entry, const char* name) {
  void* address = dlsym(OCILibHandle, name);
  entry.Bind(address);
  if (address != nullptr) return;
  try {
    RaiseMissingEntryPoint(name);
  } catch (...) {
    HandleCurrentException();
  }
}

template <class Entry>
void BindEntry(Entry& entry) {
  BindEntry(entry, entry.Name());
}

void BindEntryPoints() {
  const qint32 v = OCIClientVersion;
  if (v < OCI81) {
    BindEntry(OCIInitialize);
    BindEntry(OCIEnvInit);
  } else {
    BindEntry(OCIEnvCreate);
  }
  BindEntry(OCIHandleAlloc);
  BindEntry(OCIHandleFree);
  BindEntry(OCIAttrSet);
  BindEntry(OCIAttrGet);
  BindEntry(OCIDescriptorAlloc);
  BindEntry(OCIDescriptorFree);
  BindEntry(OCIErrorGet);
  BindEntry(OCIServerAttach);
  BindEntry(OCIServerDetach);
  BindEntry(OCIServerVersion);
  BindEntry(OCIBreak);
  if (v >= OCI81) BindEntry(OCIReset);
  BindEntry(OCISessionBegin);
  BindEntry(OCISessionEnd);
  BindEntry(OCIPasswordChange);
  BindEntry(OCITransStart);
  BindEntry(OCITransCommit);
  BindEntry(OCITransRollback);
  BindEntry(OCITransDetach);
  BindEntry(OCITransPrepare);
  BindEntry(OCITransForget);
  BindEntry(OCIStmtPrepare);
  BindEntry(OCIStmtExecute);
  BindEntry(OCIStmtFetch);
  BindEntry(OCIStmtGetPieceInfo);
  BindEntry(OCIStmtSetPieceInfo);
  BindEntry(OCIParamGet);
  BindEntry(OCIResultSetToStmt);
  BindEntry(OCIDefineByPos);
  BindEntry(OCIDefineArrayOfStruct);
  BindEntry(OCIBindByPos);
  BindEntry(OCIBindByName);
  BindEntry(OCIBindDynamic);
  BindEntry(OCILobAppend);
  BindEntry(OCILobAssign);
  BindEntry(OCILobCopy);
  BindEntry(OCILobEnableBuffering);
  BindEntry(OCILobDisableBuffering);
  BindEntry(OCILobErase);
  BindEntry(OCILobFileExists);
  BindEntry(OCILobFileGetName);
  BindEntry(OCILobFileSetName);
  BindEntry(OCILobFlushBuffer);
  BindEntry(OCILobGetLength);
  BindEntry(OCILobLoadFromFile);
  BindEntry(OCILobLocatorIsInit);
  BindEntry(OCILobRead);
  BindEntry(OCILobTrim);
  BindEntry(OCILobWrite);
  if (v >= OCI81) {
    BindEntry(OCILobClose);
    BindEntry(OCILobIsOpen);
    BindEntry(OCILobOpen);
  } else {
    // Below 8.1 only file locators open and close, through the file calls of the same shape.
    BindEntry(OCILobClose, "OCILobFileClose");
    BindEntry(OCILobIsOpen, "OCILobFileIsOpen");
    BindEntry(OCILobOpen, "OCILobFileOpen");
  }
  BindEntry(OCIDescribeAny);
  if (v >= OCI81) {
    BindEntry(OCIDirPathAbort);
    BindEntry(OCIDirPathDataSave);
    BindEntry(OCIDirPathFinish);
    BindEntry(OCIDirPathFlushRow);
    BindEntry(OCIDirPathPrepare);
    BindEntry(OCIDirPathLoadStream);
    BindEntry(OCIDirPathColArrayEntryGet);
    BindEntry(OCIDirPathColArrayEntrySet);
    BindEntry(OCIDirPathColArrayRowGet);
    BindEntry(OCIDirPathColArrayReset);
    BindEntry(OCIDirPathColArrayToStream);
    BindEntry(OCIDirPathStreamReset);
    if (v < OCI9011) BindEntry(OCIDirPathStreamToStream);
  }
}

// The library opened by CheckOCIVersion, kept for the load that follows.
LibraryHandle& PendingLibrary() {
  static LibraryHandle library;
  return library;
}

// Unloads the client when the program ends.
struct Finalization final {
  ~Finalization() { FreeOCI(); }
} g_finalization;

}  // namespace

void FindOracleHome() {
  const QString path = QString::fromLocal8Bit(qgetenv("PATH"));
  OCIHomePath.clear();
  OCIHomeKey.clear();
  OCIDllPath.clear();
  OCIPersonalOracle = false;
  qsizetype best = std::numeric_limits<qsizetype>::max();
  bool keyNamedHome = false;

  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  auto tryKey = [&](const QString& key) {
    if (!reg.OpenKeyReadOnly(key)) return;
    const QString home = WithoutTrailingSlash(reg.ReadString(QStringLiteral("ORACLE_HOME")));
    const QString bin = home + QStringLiteral("/bin");
    if (!home.isEmpty()) keyNamedHome = true;
    // PATH entries are compared exactly: Linux names are case-sensitive.
    qsizetype start = 0;
    while (start <= path.size()) {
      qsizetype end = path.indexOf(u':', start);
      if (end < 0) end = path.size();
      if (!home.isEmpty() && WithoutTrailingSlash(path.mid(start, end - start)) == bin &&
          end < best) {
        best = end;
        OCIHomeKey = key;
        OCIHomePath = home;
        OCIDllPath = reg.ReadString(QStringLiteral("ORAOCI"));
        OCIPersonalOracle = SameText(reg.ReadString(QStringLiteral("PO8")), QStringLiteral("YES"));
        break;
      }
      start = end + 1;
    }
    reg.CloseKey();
  };

  if (reg.OpenKeyReadOnly(kOracleKey)) {
    reg.CloseKey();
    tryKey(kOracleKey);
    if (reg.OpenKeyReadOnly(kOracleKey + QStringLiteral("\\All_Homes"))) {
      const QString counterText = reg.ReadString(QStringLiteral("HOME_COUNTER"));
      reg.CloseKey();
      const int counter = counterText.isEmpty() ? 1 : StrToInt(counterText);
      for (int i = 0; i < counter; ++i) tryKey(kOracleKey + QStringLiteral("\\Home") + IntToStr(i));
    }
  }
  // No key names a home: ORACLE_HOME of the environment stands for the registry's value, as a
  // Linux client names its home. Its library is loaded by path, so PATH need not list it.
  if (OCIHomePath.isEmpty() && !keyNamedHome) {
    const QString home = WithoutTrailingSlash(qEnvironmentVariable("ORACLE_HOME"));
    if (!home.isEmpty()) {
      OCIHomeKey = kOracleKey;
      OCIHomePath = QFileInfo(home).absoluteFilePath();
      if (reg.OpenKeyReadOnly(kOracleKey)) {
        OCIDllPath = reg.ReadString(QStringLiteral("ORAOCI"));
        OCIPersonalOracle = SameText(reg.ReadString(QStringLiteral("PO8")), QStringLiteral("YES"));
        reg.CloseKey();
      }
    }
  }
  if (OCIHomePath.isEmpty()) OCIDBError(OCIMessage(1), nullptr);
  if (OCIDllPath.isEmpty()) {
    const QString oci = OCIHomePath + QStringLiteral("/bin/liboci.so");
    OCIDllPath = QFileInfo::exists(oci) ? oci : OCIHomePath + QStringLiteral("/bin/libora803.so");
  }
}

void CheckOCIVersion() {
  LibraryHandle& library = PendingLibrary();
  if (library.Get() != nullptr) dlclose(library.Release());
  library.Open(OCIDllPath);
  // The exported version function stands in for the version resource of the library file.
  auto* version =
      reinterpret_cast<qoci_file_version_fn*>(dlsym(library.Get(), "qoci_file_version"));
  if (version == nullptr) {
    dlclose(library.Release());
    OCIDBErrorFmt(OCIMessage(3), {OCIDllPath + QStringLiteral(": no version information")},
                  nullptr);
  }
  const char* text = version();
  const QString versionText = text != nullptr ? QString::fromLatin1(text) : QString();
  OCIClientVersion = 0;
  try {
    OCIClientVersion = VersionToNumber(versionText);
  } catch (...) {
    dlclose(library.Release());
    throw;
  }
  if (OCIClientVersion < OCI803) {
    dlclose(library.Release());
    OCIDBErrorFmt(OCIMessage(2),
                  {versionText.isEmpty() ? QStringLiteral("<UNDEFINED>") : versionText}, nullptr);
  }
}

void FindTNSNames() {
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKeyReadOnly(OCIHomeKey);
  const QString names = reg.ReadString(QStringLiteral("TNS_NAMES"));
  if (!names.isEmpty()) {
    TNSNamesPath = names;
    return;
  }
  const QString admin = WithoutTrailingSlash(reg.ReadString(QStringLiteral("TNS_ADMIN")));
  if (!admin.isEmpty()) {
    TNSNamesPath = admin + QStringLiteral("/tnsnames.ora");
    return;
  }
  const bool below81 = OCIClientVersion < OCI81;
  QString network = WithoutTrailingSlash(
      reg.ReadString(below81 ? QStringLiteral("NET80") : QStringLiteral("NETWORK")));
  if (network.isEmpty())
    network = OCIHomePath + (below81 ? QStringLiteral("/net80") : QStringLiteral("/network"));
  TNSNamesPath = network + QStringLiteral("/admin/tnsnames.ora");
}

void LoadOCI() {
  if (OCILoaded) return;
  FindOracleHome();
  CheckOCIVersion();
  FindTNSNames();
  LibraryHandle& library = PendingLibrary();
  if (library.Get() == nullptr) library.Open(OCIDllPath);
  OCILibHandle = library.Release();
  ClearEntryPoints();
  BindEntryPoints();
  // A client started without a home of its own uses the one found here.
  if (qgetenv("ORACLE_HOME").isEmpty()) qputenv("ORACLE_HOME", QFile::encodeName(OCIHomePath));
  if (qgetenv("TNS_ADMIN").isEmpty())
    qputenv("TNS_ADMIN", QFile::encodeName(QFileInfo(TNSNamesPath).path()));
  OCILoaded = true;
}

void FreeOCI() {
  if (!OCILoaded) return;
  ClearEntryPoints();
  if (OCILibHandle != nullptr) dlclose(OCILibHandle);
  OCILibHandle = nullptr;
  OCILoaded = false;
  OCIClientVersion = 0;
  OCIHomeKey.clear();
  OCIHomePath.clear();
  OCIDllPath.clear();
  TNSNamesPath.clear();
  OCIPersonalOracle = false;
}

}  // namespace quarnel::oci
