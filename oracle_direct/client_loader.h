#pragma once
// Finding, loading and binding the Oracle client library for the direct-access set. Everything
// here is process-wide: the library is loaded once, its entry points are bound by name into
// cells in four groups, and a group is usable only when every one of its names resolved.
#include <QString>
#include <mutex>

#include "platform/oci/client/oci_api.h"
#include "platform/rtl/object.h"
#include "platform/settings/registry_types.h"

namespace quarnel {
class TStrings;
class TStringList;
}  // namespace quarnel

namespace quarnel::oradirect {

// A recursive lock with its own count of entries; a Leave without a matching Enter does nothing.
class TOracleCriticalSection {
 public:
  void Enter();
  void Leave();
  int Count() const { return Count_; }

 private:
  std::recursive_mutex Section_;
  int Count_ = 0;
};

// Raises "Entry point <name> of the Oracle client is not bound".
[[noreturn]] void RaiseUnboundEntryPoint(const char* name);

// One process-wide entry-point cell. Calling a cell that did not resolve raises a clear error
// instead of jumping through a null pointer.
template <typename F>
struct TEntryPoint;
template <typename R, typename... A>
struct TEntryPoint<R(A...)> {
  const char* Name;
  R (*Fn)(A...) = nullptr;
  R operator()(A... args) const {
    if (Fn == nullptr) RaiseUnboundEntryPoint(Name);
    return Fn(args...);
  }
  explicit operator bool() const { return Fn != nullptr; }
};

#define QUARNEL_ORA7_NAMES(X)                                                                  \
  X(orlon)                                                                                     \
  X(ologof)                                                                                    \
  X(oerhms)                                                                                    \
  X(oopen) X(oparse) X(odefin) X(oexfet) X(ofen) X(oflng) X(oclose) X(odescr) X(oexec) X(oexn) \
      X(ocom) X(orol) X(ocon) X(ocof) X(obreak) X(obndra) X(odessp)
#define QUARNEL_ORA7_EXTRA_NAMES(X) X(olog) X(opinit)
#define QUARNEL_ORA8_NAMES(X)                                                                         \
  X(OCIInitialize)                                                                                    \
  X(OCIHandleAlloc)                                                                                   \
  X(OCIHandleFree)                                                                                    \
  X(OCIDescriptorAlloc) X(OCIDescriptorFree) X(OCIEnvInit) X(OCIServerAttach) X(OCIServerDetach) X(   \
      OCISessionBegin) X(OCISessionEnd) X(OCILogon) X(OCILogoff) X(OCIPasswordChange)                 \
      X(OCIStmtPrepare) X(OCIBindByPos) X(OCIBindByName) X(OCIBindObject) X(OCIBindDynamic) X(        \
          OCIBindArrayOfStruct) X(OCIStmtGetPieceInfo) X(OCIStmtSetPieceInfo) X(OCIStmtExecute)       \
          X(OCIDefineByPos) X(OCIDefineObject) X(OCIDefineDynamic) X(OCIDefineArrayOfStruct) X(       \
              OCIStmtFetch) X(OCIStmtGetBindInfo) X(OCIDescribeAny) X(OCIParamGet) X(OCIParamSet)     \
              X(OCITransStart) X(OCITransDetach) X(OCITransCommit) X(OCITransRollback) X(             \
                  OCITransPrepare) X(OCITransForget) X(OCIErrorGet) X(OCILobAppend)                   \
                  X(OCILobAssign) X(OCILobCharSetForm) X(OCILobCharSetId) X(OCILobCopy) X(            \
                      OCILobDisableBuffering) X(OCILobEnableBuffering) X(OCILobErase)                 \
                      X(OCILobFileClose) X(OCILobFileCloseAll) X(OCILobFileExists) X(                 \
                          OCILobFileGetName) X(OCILobFileIsOpen) X(OCILobFileOpen)                    \
                          X(OCILobFileSetName) X(OCILobFlushBuffer) X(OCILobGetLength) X(             \
                              OCILobIsEqual) X(OCILobLoadFromFile) X(OCILobLocatorIsInit)             \
                              X(OCILobRead) X(OCILobTrim) X(OCILobWrite) X(OCIBreak) X(               \
                                  OCIServerVersion) X(OCIAttrGet) X(OCIAttrSet) X(OCISvcCtxToLda)     \
                                  X(OCILdaToSvcCtx) X(OCIResultSetToStmt) X(OCIObjectUnpin) X(        \
                                      OCIObjectLock) X(OCIObjectMarkUpdate) X(OCIObjectUnmark)        \
                                      X(OCIObjectMarkDelete) X(OCIObjectFlush) X(OCIObjectCopy) X(    \
                                          OCIObjectGetTypeRef) X(OCIObjectGetObjectRef)               \
                                          X(OCIObjectGetInd) X(OCIObjectExists) X(                    \
                                              OCIObjectIsLocked) X(OCIObjectIsDirty)                  \
                                              X(OCIObjectRefresh) X(OCIObjectPinTable) X(             \
                                                  OCIObjectNew) X(OCIObjectPin) X(OCIObjectFree)      \
                                                  X(OCITypeByName) X(OCIObjectGetAttr) X(             \
                                                      OCIObjectSetAttr) X(OCIStringPtr)               \
                                                      X(OCIStringAssignText) X(OCINumberFromInt) X(   \
                                                          OCINumberToInt) X(OCINumberFromReal)        \
                                                          X(OCINumberToReal) X(OCINumberToText) X(    \
                                                              OCINumberFromText) X(OCIRawPtr)         \
                                                              X(OCIRawSize) X(OCIRawAssignBytes) X(   \
                                                                  OCIRefAssign) X(OCIRefClear)        \
                                                                  X(OCIRefIsNull) X(OCIRefFromHex) X( \
                                                                      OCIRefHexSize) X(OCIRefToHex)   \
                                                                      X(OCICollSize) X(               \
                                                                          OCICollTrim) X(OCICollMax)  \
                                                                          X(OCICollGetElem) X(        \
                                                                              OCICollAssignElem)      \
                                                                              X(OCICollAppend) X(     \
                                                                                  OCITableDelete)     \
                                                                                  X(OCICacheFlush)
#define QUARNEL_ORA8_ERRPOS_NAMES(X) X(ociepgoe) X(ociepmsg)
#define QUARNEL_ORA81_NAMES(X)                                                     \
  X(OCIEnvCreate)                                                                  \
  X(OCIDirPathAbort)                                                               \
  X(OCIDirPathFinish)                                                              \
  X(OCIDirPathPrepare) X(OCIDirPathColArrayEntrySet) X(OCIDirPathColArrayToStream) \
      X(OCIDirPathLoadStream) X(OCIDirPathStreamReset) X(OCIDateTimeToText)
#define QUARNEL_ORAMTS_NAMES(X) \
  X(OraMTSSvcGet) X(OraMTSSvcRel) X(OraMTSSvcEnlist) X(OraMTSSvcEnlistEx) X(OraMTSTransTest)

#define QUARNEL_ORA_DECLARE_CELL(name) extern TEntryPoint<name##_fn> name;
QUARNEL_ORA7_NAMES(QUARNEL_ORA_DECLARE_CELL)
QUARNEL_ORA7_EXTRA_NAMES(QUARNEL_ORA_DECLARE_CELL)
QUARNEL_ORA8_NAMES(QUARNEL_ORA_DECLARE_CELL)
QUARNEL_ORA8_ERRPOS_NAMES(QUARNEL_ORA_DECLARE_CELL)
QUARNEL_ORA81_NAMES(QUARNEL_ORA_DECLARE_CELL)
QUARNEL_ORAMTS_NAMES(QUARNEL_ORA_DECLARE_CELL)
#undef QUARNEL_ORA_DECLARE_CELL

// Process-wide loader state.
extern TOracleCriticalSection* OracleLock;
extern QString OCIDllPath;  // set by the command line, the preferences, or chosen
extern bool OCIDllChosen;
extern QString MTSDllPath;
extern void* OCIModule;  // null: not loaded
extern void* MTSModule;
extern bool OCI7Available;
extern bool OLogAvailable;
extern bool OPInitAvailable;
extern bool OCI8Available;
extern bool OCIErrPosAvailable;
extern bool OCI81Available;
extern bool MTSAvailable;
extern QString OracleHomeKey;
extern QString OracleHomeDir;
extern QString PreferredHomeName;
extern bool HomeNameChosen;
extern QString LoadDiagnostics;
extern QString SavedCurrentDir;
extern QString TNSNamesPath;

// The process's command-line parameters after the program name; read from /proc at first use,
// replaceable (tests, or a host that strips its own options).
QStringList& OracleCommandLine();

QString GetParamValue(const QString& name);
QString ReadRegistryString(HKEY root, const QString& key, const QString& name);
void AddPathPart(QString& path, const QString& part);
void AddLoadDiagnostic(const QString& line);

// The installed homes, sorted by name, each with its home number.
TStringList& OracleHomes();
QString FindOracleHomeKey();
QString GetOracleHomeDir();
// Candidate libraries of the home's bin folder (full paths); liboci.so first.
QStringList ListClientLibraries(bool log);
// The version a library file name stands for ("libora805.so" -> 0.805); false when invalid.
bool ClientLibraryVersion(const QString& fileName, double& version);
int FindOCIDll();        // 0 found, 1 none, 3 no home
int LoadOracleClient();  // 0 loaded, 1 not loadable, 2 no usable interface, 3 no home
void InitOracleClient();
bool OracleClientLoaded();
bool OracleMTSLoaded();
void UnloadOracleClient();
void RestoreCurrentDir();
void LoadOracleMTS();
QString LocateTNSNames();
void ParseTNSNamesFile(const QString& fileName);
void ReloadTNSNamesAliases();
// Never raises; the list stays owned here.
TStringList& GetTNSNamesAliases();

// Unit start-up and shut-down of the loader (the lock and the lists).
void InitClientLoaderUnit();
void DoneClientLoaderUnit();

}  // namespace quarnel::oradirect
