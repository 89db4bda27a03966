#include "engine/model/globals.h"
#include "engine/views/standard_views.h"

#include <QHash>

#include "engine/model/dialog_control.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/script/db_functions.h"
#include "engine/script/function_library.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/script/std_functions.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"

namespace quarnel {

TjqGlobals* jqGlobals = nullptr;
TStringList* jqSharedLines = nullptr;
TBitmap* jqCheckerBitmap = nullptr;
TBitmap* jqMeasureBitmap = nullptr;
TForm* jqProgressForm = nullptr;
TjqInstalledFunctions* jqInstalledFunctions = nullptr;
TjqParser* jqParser = nullptr;
TInterpretator* jqInterpreter = nullptr;
TjqVariables* jqVariables = nullptr;
TjqVariables* jqConsts = nullptr;
TjqCompressor* jqCompressor = nullptr;
std::vector<TjqView*>* jqWatchList = nullptr;
TForm* jqDialogForm = nullptr;
std::function<std::unique_ptr<TForm>()> jqProgressFormFactory;

int jqCharset = 204;
std::array<QString, jqBandTypeCount> jqBandNames;
std::array<QString, 4> jqBooleanFormats;
std::array<QString, 4> jqDateFormats;
std::array<QString, 4> jqTimeFormats;

TjqReport* jqCurReport = nullptr;
TjqReport* jqMasterReport = nullptr;
TjqPage* jqCurPage = nullptr;
TjqBand* jqCurBand = nullptr;
TjqView* jqCurView = nullptr;
quint8 jqDocMode = 0;
quint8 jqFirstPass = 0;
int jqPageNo = 0;
int jqTotalPages = 0;

namespace {

// What TjqGlobals owns; the public pointers above refer into it.
struct Owned {
  std::unique_ptr<TStringList> sharedLines;
  std::unique_ptr<TBitmap> checker;
  std::unique_ptr<TBitmap> measure;
  std::unique_ptr<TForm> progressForm;
  std::unique_ptr<TjqInstalledFunctions> installedFunctions;
  std::unique_ptr<TjqParser> parser;
  std::unique_ptr<TInterpretator> interpreter;
  std::unique_ptr<TjqVariables> variables;
  std::unique_ptr<TjqVariables> consts;
  std::unique_ptr<TjqCompressor> compressor;
  std::unique_ptr<std::vector<TjqView*>> watchList;
  std::unique_ptr<TForm> dialogForm;
};
Owned* owned = nullptr;

std::unique_ptr<TjqLocale> localeInstance;
int engineInitCount = 0;

QHash<QString, TjqBitmapFactory>& BitmapResources() {
  static QHash<QString, TjqBitmapFactory> table;
  return table;
}

std::unique_ptr<TBitmap> MakeBitmap(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  return bitmap;
}

void FillConsts(TjqVariables& c) {
  struct Named {
    const char* name;
    int value;
  };
  static const Named basicColors[] = {
      {"clWhite", 0xFFFFFF},  {"clBlack", 0x000000},         {"clMaroon", 0x000080},
      {"clGreen", 0x008000},  {"clOlive", 0x008080},         {"clNavy", 0x800000},
      {"clPurple", 0x800080}, {"clTeal", 0x808000},          {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},           {"clLime", 0x00FF00},
      {"clYellow", 0x00FFFF}, {"clBlue", 0xFF0000},          {"clFuchsia", 0xFF00FF},
      {"clAqua", 0xFFFF00},   {"clTransparent", 0x1FFFFFFF},
  };
  for (const Named& n : basicColors) c.SetVariable(QLatin1String(n.name), n.value);
  // The system colours as the script constants have always had them: index with the top byte
  // set (so clScrollBar is -16777216).
  static const char* const systemColors[] = {
      "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
      "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
      "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
      "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
      "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
      "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
      "clInfoBk",
  };
  for (int i = 0; i < 25; ++i)
    c.SetVariable(QLatin1String(systemColors[i]), static_cast<int>(0xFF000000u | quint32(i)));

  static const Named ints[] = {
      {"mrNone", 0},
      {"mrOk", 1},
      {"mrCancel", 2},
      {"mrYes", 6},
      {"mrNo", 7},
      {"fsBold", 2},
      {"fsItalic", 1},
      {"fsUnderline", 4},
      {"fsStrikeOut", 8},
      {"jqftNone", 0},
      {"jqftRight", 1},
      {"jqftBottom", 2},
      {"jqftLeft", 4},
      {"jqftTop", 8},
      {"jqtaLeft", 0},
      {"jqtaRight", 1},
      {"jqtaCenter", 2},
      {"jqtaVertical", 4},
      {"jqtaMiddle", 8},
      {"jqtaDown", 16},
      {"baNone", 0},
      {"baLeft", 1},
      {"baRight", 2},
      {"baCenter", 3},
      {"baWidth", 4},
      {"baBottom", 5},
      {"baTop", 6},
      {"baRest", 7},
      {"psSolid", 0},
      {"psDash", 1},
      {"psDot", 2},
      {"psDashDot", 3},
      {"psDashDotDot", 4},
      {"psDouble", 5},
      {"mb_Ok", 0},
      {"mb_OkCancel", 1},
      {"mb_YesNo", 4},
      {"mb_YesNoCancel", 3},
      {"mb_IconError", 16},
      {"mb_IconQuestion", 32},
      {"mb_IconInformation", 64},
      {"mb_IconWarning", 48},
  };
  for (const Named& n : ints) c.SetVariable(QLatin1String(n.name), n.value);
  c.SetVariable(QStringLiteral("CRLF"), QStringLiteral("\r\n"));
  c.SetVariable(QStringLiteral("Null"), Variant::Null());
}

// Runs one step of the shutdown; a failure while freeing a window must not stop the others.
template <class F>
void Tolerant(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

TjqLocale::TjqLocale() = default;

QString TjqLocale::LoadStr(int id) const { return jqResourceString(id).left(MaxStringLength); }

std::unique_ptr<TBitmap> TjqLocale::LoadBmp(const QString& resourceName) const {
  const auto it = BitmapResources().constFind(resourceName.toUpper());
  if (it == BitmapResources().constEnd() || !*it) return nullptr;
  try {
    return (*it)();
  } catch (...) {
    return nullptr;  // a picture that cannot be made is a missing picture
  }
}

void jqRegisterBitmapResource(const QString& resourceName, TjqBitmapFactory factory) {
  BitmapResources().insert(resourceName.toUpper(), std::move(factory));
}

TjqLocale* jqLocale() {
  if (!localeInstance) localeInstance = std::make_unique<TjqLocale>();
  return localeInstance.get();
}

void TjqCompressor::Compress(TStream&, TStream&) {}
void TjqCompressor::Decompress(TStream&, TStream&) {}

void TjqGlobals::LoadStrings() {
  jqCharset = StrToIntDef(jqLoadStr(55337), 204);
  for (int i = 0; i < jqBandTypeCount; ++i) jqBandNames[i] = jqLoadStr(55077 + i);
  for (int i = 0; i < 4; ++i) {
    jqBooleanFormats[i] = jqLoadStr(55170 + i);
    jqDateFormats[i] = jqLoadStr(55175 + i);
    jqTimeFormats[i] = jqLoadStr(55179 + i);
  }
}

TjqGlobals::TjqGlobals() {
  owned = new Owned;
  try {
    Build();
  } catch (...) {
    Teardown();
    throw;
  }
}

void TjqGlobals::Build() {
  Owned& o = *owned;
  LoadStrings();
  jqRegisterBitmapResource(QStringLiteral("JQ_NONVISUALCOMPONENT"), jqMakeNonVisualComponentBitmap);
  // The five built-in object types must be creatable by type code as soon as the engine runs.
  jqRegisterStandardViews();

  o.sharedLines = std::make_unique<TStringList>();
  jqSharedLines = o.sharedLines.get();

  o.checker = MakeBitmap(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      o.checker->Canvas().SetPixels(x, y, (x + y) % 2 == 0 ? clWhite : RGB(192, 192, 192));
  jqCheckerBitmap = o.checker.get();
  o.measure = MakeBitmap(8, 8);
  jqMeasureBitmap = o.measure.get();

  if (jqProgressFormFactory) {
    o.progressForm = jqProgressFormFactory();
    jqProgressForm = o.progressForm.get();
  }

  o.installedFunctions = std::make_unique<TjqInstalledFunctions>();
  jqInstalledFunctions = o.installedFunctions.get();
  jqRegisterFunctionLibrary(jqFunctionLibraryClassOf<TjqStdFunctionLibrary>());
  jqRegisterFunctionLibrary(jqFunctionLibraryClassOf<TDatabaseFunctionLibrary>());

  o.parser = std::make_unique<TjqParser>();
  jqParser = o.parser.get();
  o.interpreter = std::make_unique<TInterpretator>();
  jqInterpreter = o.interpreter.get();
  o.variables = std::make_unique<TjqVariables>();
  o.variables->SetSorted(true);
  jqVariables = o.variables.get();
  o.consts = std::make_unique<TjqVariables>();
  o.consts->SetSorted(true);
  FillConsts(*o.consts);
  jqConsts = o.consts.get();
  o.compressor = std::make_unique<TjqCompressor>();
  jqCompressor = o.compressor.get();
  o.watchList = std::make_unique<std::vector<TjqView*>>();
  jqWatchList = o.watchList.get();

  o.dialogForm = std::make_unique<TForm>(nullptr);
  o.dialogForm->SetBounds(-100, -100, 10, 10);
  o.dialogForm->SetName(QStringLiteral("DialogForm"));
  jqDialogForm = o.dialogForm.get();
}

TjqGlobals::~TjqGlobals() { Teardown(); }

void TjqGlobals::Teardown() {
  if (!owned) return;
  Owned& o = *owned;
  localeInstance.reset();
  jqCheckerBitmap = jqMeasureBitmap = nullptr;
  o.checker.reset();
  o.measure.reset();
  jqSharedLines = nullptr;
  o.sharedLines.reset();
  jqProgressForm = nullptr;
  Tolerant([&] { o.progressForm.reset(); });
  jqDialogForm = nullptr;
  Tolerant([&] { o.dialogForm.reset(); });
  jqUnRegisterFunctionLibrary(jqFunctionLibraryClassOf<TjqStdFunctionLibrary>());
  jqUnRegisterFunctionLibrary(jqFunctionLibraryClassOf<TDatabaseFunctionLibrary>());
  jqParser = nullptr;
  o.parser.reset();
  jqInterpreter = nullptr;
  o.interpreter.reset();
  jqVariables = nullptr;
  o.variables.reset();
  jqConsts = nullptr;
  o.consts.reset();
  jqCompressor = nullptr;
  o.compressor.reset();
  jqWatchList = nullptr;
  o.watchList.reset();
  jqInstalledFunctions = nullptr;
  o.installedFunctions.reset();
  delete owned;
  owned = nullptr;
}

void jqInitEngine() {
  if (engineInitCount > 0) {
    ++engineInitCount;
    return;
  }
  jqGlobals = new TjqGlobals;
  engineInitCount = 1;
}

void jqDoneEngine() {
  if (engineInitCount == 0 || --engineInitCount > 0) return;
  delete jqGlobals;
  jqGlobals = nullptr;
}

bool jqEngineInitialized() { return jqGlobals != nullptr; }

}  // namespace quarnel
