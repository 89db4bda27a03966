#pragma once
// The client loader: finds the Oracle home that PATH uses (through the registry stand-in's home
// keys, or ORACLE_HOME of the environment when no key names a home), checks the client's version,
// finds the network alias file, loads the client library by path at run time and binds its entry
// points. Nothing links to a client library at build time.
#include <QString>

#include "platform/oci/client/oci_api.h"

namespace quarnel::oci {

// A bound entry point of the client. Calling one that the library lacks raises NOE15 with its
// name instead of jumping through a null pointer.
template <class F>
class TOCIEntryPoint;

template <class R, class... A>
class TOCIEntryPoint<R(A...)> {
 public:
  explicit constexpr TOCIEntryPoint(const char* name) : name_(name) {}
  TOCIEntryPoint(const TOCIEntryPoint&) = delete;
  TOCIEntryPoint& operator=(const TOCIEntryPoint&) = delete;

  R operator()(A... args) const {
    if (fn_ == nullptr) RaiseMissing(name_);
    return fn_(args...);
  }
  bool Assigned() const { return fn_ != nullptr; }
  const char* Name() const { return name_; }
  void Bind(void* address) { fn_ = reinterpret_cast<R (*)(A...)>(address); }

 private:
  [[noreturn]] static void RaiseMissing(const char* name);
  const char* name_;
  R (*fn_)(A...) = nullptr;
};

[[noreturn]] void RaiseMissingEntryPoint(const char* name);
template <class R, class... A>
void TOCIEntryPoint<R(A...)>::RaiseMissing(const char* name) {
  RaiseMissingEntryPoint(name);
}

// The version thresholds of the client (five two-digit groups, see VersionToNumber).
inline constexpr qint32 OCI803 = 800030000;
inline constexpr qint32 OCI805 = 800050000;
inline constexpr qint32 OCI81 = 801000000;
inline constexpr qint32 OCI816 = 801059999;  // clients above this are 8.1.6 or later
inline constexpr qint32 OCI9011 = 900010101;

// Process-wide state, set by LoadOCI and read by the rest of the set.
extern bool OCILoaded;
extern QString OCIHomeKey;   // under HKEY_LOCAL_MACHINE
extern QString OCIHomePath;  // without a trailing "/"
extern QString OCIDllPath;
extern bool OCIPersonalOracle;
extern QString TNSNamesPath;
extern qint32 OCIClientVersion;  // 0 before loading
extern void* OCILibHandle;

// Loads and binds the client once; later calls return at once. Raises NOE1 (no home on PATH and
// none in the environment), NOE2 (version below 8.0.3), NOE3 (no version information, or the
// library does not load). A missing entry point is shown (NOE15) and binding goes on. A failed
// load leaves OCILoaded False.
void LoadOCI();
// Unloads the client and forgets its entry points.
void FreeOCI();
// The steps of LoadOCI, for those that need one alone.
void FindOracleHome();
void CheckOCIVersion();
void FindTNSNames();

// The entry-point table: 72 names into 69 cells; OCILobOpen, OCILobClose and OCILobIsOpen hold
// the file variants below client 8.1.
#define QKOCI_ENTRY_POINTS(X)                                                                      \
  X(OCIInitialize)                                                                                 \
  X(OCIEnvInit)                                                                                    \
  X(OCIEnvCreate)                                                                                  \
  X(OCIHandleAlloc)                                                                                \
  X(OCIHandleFree)                                                                                 \
  X(OCIAttrSet) X(OCIAttrGet) X(OCIDescriptorAlloc) X(OCIDescriptorFree) X(OCIErrorGet) X(         \
      OCIServerAttach) X(OCIServerDetach) X(OCIServerVersion) X(OCIBreak) X(OCIReset)              \
      X(OCISessionBegin) X(OCISessionEnd) X(OCIPasswordChange) X(OCITransStart) X(OCITransCommit)  \
          X(OCITransRollback) X(OCITransDetach) X(OCITransPrepare) X(OCITransForget)               \
              X(OCIStmtPrepare) X(OCIStmtExecute) X(OCIStmtFetch) X(OCIStmtGetPieceInfo)           \
                  X(OCIStmtSetPieceInfo) X(OCIParamGet) X(OCIResultSetToStmt) X(OCIDefineByPos) X( \
                      OCIDefineArrayOfStruct) X(OCIBindByPos) X(OCIBindByName) X(OCIBindDynamic)   \
                      X(OCILobAppend) X(OCILobAssign) X(OCILobCopy) X(OCILobEnableBuffering) X(    \
                          OCILobDisableBuffering) X(OCILobErase) X(OCILobFileExists)               \
                          X(OCILobFileGetName) X(OCILobFileSetName) X(OCILobFlushBuffer) X(        \
                              OCILobGetLength) X(OCILobLoadFromFile) X(OCILobLocatorIsInit)        \
                              X(OCILobRead) X(OCILobTrim) X(OCILobWrite) X(OCILobClose) X(         \
                                  OCILobIsOpen) X(OCILobOpen) X(OCIDescribeAny) X(OCIDirPathAbort) \
                                  X(OCIDirPathDataSave) X(OCIDirPathFinish) X(OCIDirPathFlushRow)  \
                                      X(OCIDirPathPrepare) X(OCIDirPathLoadStream)                 \
                                          X(OCIDirPathColArrayEntryGet)                            \
                                              X(OCIDirPathColArrayEntrySet)                        \
                                                  X(OCIDirPathColArrayRowGet)                      \
                                                      X(OCIDirPathColArrayReset)                   \
                                                          X(OCIDirPathColArrayToStream)            \
                                                              X(OCIDirPathStreamReset)             \
                                                                  X(OCIDirPathStreamToStream)

#define QKOCI_DECLARE_ENTRY(name) extern TOCIEntryPoint<name##_fn> name;
QKOCI_ENTRY_POINTS(QKOCI_DECLARE_ENTRY)
#undef QKOCI_DECLARE_ENTRY

}  // namespace quarnel::oci
