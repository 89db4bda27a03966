#pragma once
// The script language of objects, bands and pages: a Pascal-like statement language compiled to
// line code, each expression kept as a postfix text of the expression parser.
//
// Compiled line (one string per line, first character = opcode):
//   \1 lo hi postfix   jump to line (lo + 256 * hi) when the condition equals 0
//   \2 lo hi           jump
//   \3 postfix         call, result discarded ("exit(0)" ends the script)
//   name blank postfix assignment
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/script/parser.h"
#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TStrings;

class TjqInterpretator : public TObject {
  QUARNEL_OBJECT(TjqInterpretator, TObject)

 public:
  // Creates the parser, whose callbacks lead to GetValue and DoFunction.
  TjqInterpretator();
  ~TjqInterpretator() override;

  // The base class knows no names: GetValue and DoFunction leave the value, SetValue drops it.
  virtual void GetValue(const QString& name, Variant& value);
  virtual void SetValue(const QString& name, const Variant& value);
  virtual void DoFunction(const QString& name, const Variant& p1, const Variant& p2,
                          const Variant& p3, Variant& value);
  // The value that SetValue(name, …) replaces, where SetValue keeps it; nullptr when it is
  // kept elsewhere or not known (so in the base class). An assignment may take its text out
  // for the time the new value is worked out.
  virtual Variant* AssignedValue(const QString& name);

  // Clears compiled and errors, compiles source into compiled and adds one line per error
  // ("Line <line>/<column>: <message>"); an empty errors list means success. Only the first
  // error is reported. Unbalanced argument lists raise the parser's EParserError.
  virtual void PrepareScript(const TStrings& source, TStrings& compiled, TStrings& errors);
  // PrepareScript for a script about to run, of the object named objectName. A name the
  // language cannot take (one not in Latin letters) raises EParserError in Russian naming the
  // name and the object, instead of the script running without its statement; the lines of a
  // script with other errors run as far as they compiled.
  void PrepareToRun(const TStrings& source, TStrings& compiled, const QString& objectName);
  // Runs line code from line 0. Parser and variant errors propagate.
  virtual void DoScript(const TStrings& compiled);

  // Adds the calls of matchFuncs found in the expressions of compiled lines to splitTo.
  void CollectFunctions(const TStrings& lines, TStrings* matchFuncs, TjqVariables* variables,
                        TStrings* splitTo);

  TjqParser* Parser() const { return parser_.get(); }

  // A running script asks this every few thousand executed lines; true ends the script, so that
  // an endless loop can be cancelled. The base class never stops.
  virtual bool StopRequested();

  struct Line;  // a compiled line taken apart for running

 protected:
  // Told (true) once the outermost running script has run for half a second, and (false) when
  // that script ends: a long run may need a way to stop it offered. The base class does
  // nothing.
  virtual void RunsLong(bool running);

 private:
  std::shared_ptr<const Line> Decode(const QString& line);

  struct CompiledScript {
    QStringList lines;
    QString error;  // the first error line, empty on success
    QString foreignName;
  };

  std::unique_ptr<TjqParser> parser_;
  QHash<QString, std::shared_ptr<const Line>> lineCache_;
  QHash<QString, CompiledScript> scriptCache_;  // by source text
  // The name not in Latin letters that the last PrepareScript refused; empty when none.
  QString foreignName_;
  int depth_ = 0;           // scripts running inside one another
  QElapsedTimer runClock_;  // since the outermost one started
  bool runsLong_ = false;   // RunsLong(true) was told for the outermost one
};

// What assignments of a script reach in the report being built. The report component implements
// it and installs it on jqInterpreter while it builds; tests bind fakes.
class TjqScriptHost {
 public:
  virtual ~TjqScriptHost() = default;

  // When the current report's data dictionary knows the name as a variable: stores the value
  // under that name in the dictionary's variable list and returns true.
  virtual bool SetDictionaryVariable(const QString& name, const Variant& value) = 0;
  // MODALRESULT: the modal result of the current page's dialog form (nothing on a report page).
  virtual void SetModalResult(int value) = 0;
  // CURY: the current page's CurY; sets the current band's CurYSet when it has pending NEWPAGE
  // or NEWCOLUMN requests.
  virtual void SetCurY(int value) = 0;
  // PROGRESS: the second label of the progress window, repainted at once.
  virtual void SetProgressText(const QString& text) = 0;
  // The report's StopRequested flag.
  virtual bool StopRequested() = 0;
  // A script has run for half a second (running), or has ended after such a run.
  virtual void ScriptRunsLong(bool running) { (void)running; }
};

// The engine's interpreter (jqInterpreter): scripts see the names and functions of memo
// expressions (the callbacks of jqParser) and assign to the report being built.
class TInterpretator final : public TjqInterpretator {
  QUARNEL_OBJECT(TInterpretator, TjqInterpretator)

 public:
  TInterpretator();
  ~TInterpretator() override;

  // Not owned; nullptr outside a build.
  TjqScriptHost* Host = nullptr;

  void GetValue(const QString& name, Variant& value) override;
  void DoFunction(const QString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                  Variant& value) override;
  // In this order: a global variable (jqVariables); a dictionary variable; MODALRESULT; CURY;
  // PROGRESS; a declared property of the object that jqSplitObjectProp names; otherwise a new
  // global variable.
  void SetValue(const QString& name, const Variant& value) override;
  // A global variable's value; nullptr otherwise.
  Variant* AssignedValue(const QString& name) override;
  // Pumps window events, then asks the host's stop flag.
  bool StopRequested() override;

 protected:
  void RunsLong(bool running) override;
};

}  // namespace quarnel
