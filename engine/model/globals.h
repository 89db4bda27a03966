#pragma once
// The engine-wide objects, tables and build state. They exist from jqInitEngine to
// jqDoneEngine (the program's start-up and exit; tests use TjqEngineScope), created and freed in
// one fixed order by TjqGlobals.
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/model/engine_types.h"

namespace quarnel {

class TBitmap;
class TForm;
class TStream;
class TStringList;
class TjqBand;
class TjqInstalledFunctions;
class TjqPage;
class TjqParser;
class TInterpretator;
class TjqReport;
class TjqVariables;
class TjqView;

// The single source of the engine's localised strings and bitmaps.
class TjqLocale final {
 public:
  TjqLocale();
  TjqLocale(const TjqLocale&) = delete;
  TjqLocale& operator=(const TjqLocale&) = delete;

  // The object inspector shows localised property names when set (designer options).
  bool LocalizedPropNames = false;
  // True only when the engine runs as a design-time component inside the build tool's
  // development environment; there is no such host here.
  bool IsDesignHost() const { return designHost_; }

  // The string with that number, at most 1023 characters; empty when there is none.
  QString LoadStr(int id) const;
  // A bitmap of the engine's resources by name; nullptr when there is none (never raises).
  std::unique_ptr<TBitmap> LoadBmp(const QString& resourceName) const;

  static constexpr int MaxStringLength = 1023;

 private:
  bool designHost_ = false;
};

// The single TjqLocale, created on first use.
TjqLocale* jqLocale();

// The engine's pictures are drawn in code; each module registers the ones it owns by resource
// name (case-insensitive) from its register function, and TjqLocale::LoadBmp makes them.
using TjqBitmapFactory = std::function<std::unique_ptr<TBitmap>()>;
void jqRegisterBitmapResource(const QString& resourceName, TjqBitmapFactory factory);

// The hook through which prepared-page streams could be compressed. Nothing enables it and no
// subclass exists; the prepared-page writer and reader consult it.
class TjqCompressor {
 public:
  TjqCompressor() = default;
  TjqCompressor(const TjqCompressor&) = delete;
  TjqCompressor& operator=(const TjqCompressor&) = delete;
  virtual ~TjqCompressor() = default;

  bool Enabled = false;
  virtual void Compress(TStream& source, TStream& dest);
  virtual void Decompress(TStream& source, TStream& dest);
};

// Creates the engine-wide objects in their order (constructor) and frees them (destructor).
class TjqGlobals final {
 public:
  TjqGlobals();
  ~TjqGlobals();
  TjqGlobals(const TjqGlobals&) = delete;
  TjqGlobals& operator=(const TjqGlobals&) = delete;

  // The localised tables from the string table; also the first step of construction.
  static void LoadStrings();

 private:
  void Build();
  static void Teardown();  // frees what was made, in the shutdown order; safe on a partial build
};

// Engine-wide objects (valid between jqInitEngine and jqDoneEngine).
extern TjqGlobals* jqGlobals;
extern TStringList* jqSharedLines;  // scratch list of the memo view and page preparation
extern TBitmap* jqCheckerBitmap;    // 8 x 8 white/silver checker board
extern TBitmap* jqMeasureBitmap;    // 8 x 8; its canvas measures text off screen
extern TForm* jqProgressForm;       // the progress window, set by its module (see below)
extern TjqInstalledFunctions* jqInstalledFunctions;
extern TjqParser* jqParser;  // without callbacks; the report binds them to build
extern TInterpretator* jqInterpreter;
extern TjqVariables* jqVariables;  // global script variables, sorted
extern TjqVariables* jqConsts;     // named constants, sorted
extern TjqCompressor* jqCompressor;
extern std::vector<TjqView*>* jqWatchList;  // views that watch printed objects
extern TForm* jqDialogForm;                 // hidden parent of dialog-page controls, "DialogForm"

// The progress window belongs to its own module: it installs a factory here before start-up
// (or later: the window is created when the factory is set while the engine runs). Without one
// jqProgressForm stays nullptr.
extern std::function<std::unique_ptr<TForm>()> jqProgressFormFactory;

// Localised tables.
extern int jqCharset;                                     // character set of engine fonts (204)
extern std::array<QString, jqBandTypeCount> jqBandNames;  // by band type 0..22
extern std::array<QString, 4> jqBooleanFormats;           // "false;true" per subtype
extern std::array<QString, 4> jqDateFormats;
extern std::array<QString, 4> jqTimeFormats;

// Build state, set by the build driver, the printer and the preview; objects, scripts and
// functions read it while a report is built, printed or exported.
extern TjqReport* jqCurReport;
extern TjqReport* jqMasterReport;
extern TjqPage* jqCurPage;
extern TjqBand* jqCurBand;  // nullptr outside a build
extern TjqView* jqCurView;
extern quint8 jqDocMode;    // 0 designing or loading, 1 building, previewing, printing, exporting
extern quint8 jqFirstPass;  // 1 during the first pass of a two-pass build
extern int jqPageNo;
extern int jqTotalPages;

// Creates the engine-wide objects once (further calls only count); jqDoneEngine frees them at
// the last matching call.
void jqInitEngine();
void jqDoneEngine();
bool jqEngineInitialized();

// jqInitEngine for the lifetime of a scope.
class TjqEngineScope final {
 public:
  TjqEngineScope() { jqInitEngine(); }
  ~TjqEngineScope() { jqDoneEngine(); }
  TjqEngineScope(const TjqEngineScope&) = delete;
  TjqEngineScope& operator=(const TjqEngineScope&) = delete;
};

}  // namespace quarnel
