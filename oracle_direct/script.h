#pragma once
// TOracleScript: runs a script of SQL statements, PL/SQL blocks and a few line commands of the
// SQL*Plus kind against a session, one command after another, with "&" substitution, rows
// printed as fixed-width text and SQL*Plus-style feedback through output lines and events.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "oracle_direct/session.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/strings.h"

namespace quarnel::oradirect {

class TOracleQuery;
class TOracleScript;

enum TScriptCommandKind : quint8 { ckSQL, ckPLSQL, ckNonSQL };

enum TScriptOutputOption : unsigned {
  ooSQL = 0x01,
  ooNonSQL = 0x02,
  ooData = 0x04,
  ooFeedback = 0x08,
  ooError = 0x10,
};
using TScriptOutputOptions = unsigned;
inline constexpr TScriptOutputOptions ooAll = ooSQL | ooNonSQL | ooData | ooFeedback | ooError;

using TOracleScriptCommandEvent = std::function<void(TOracleScript* sender, bool& handled)>;
using TOracleScriptEvent = std::function<void(TOracleScript* sender)>;
using TOracleScriptOutputEvent = std::function<void(TOracleScript* sender, const QString& msg)>;

// Words of a text for classification: comments removed, trimmed, upper-cased, cut at every
// character that cannot be part of a name.
QStringList ScriptWords(const QString& text);
// Whether a text (by its words) is SQL, and whether SQL is a PL/SQL block ended by a "/" line.
bool IsSQLCommand(const QStringList& words);
bool IsPLSQLCommand(const QStringList& words);

class TOracleCommand final : public TCollectionItem {
  QUARNEL_OBJECT(TOracleCommand, TCollectionItem)

 public:
  TOracleCommand(TCollection* collection, TOracleScript* script);

  TOracleScript* Script() const { return Script_; }
  const QString& Text() const { return Text_; }
  // A new text is classified again and marks the script's commands as changed.
  void SetText(const QString& value);
  TScriptCommandKind Kind() const { return Kind_; }
  void SetKind(TScriptCommandKind value) { Kind_ = value; }
  // The value of the first "-- NAME = value" comment line of the text.
  QString Name() const;
  // The first line's 0-based index in the script's Lines.
  int Line = 0;

  // Set by the last run.
  QString ErrorMessage;
  int ErrorCode = 0;
  int FunctionCode = 0;
  int RowsProcessed = 0;

  // The substituted text's words, kept until the text changes.
  const QStringList& Words();

 private:
  friend class TOracleScript;
  TOracleScript* Script_;
  QString Text_;
  TScriptCommandKind Kind_ = ckSQL;
  QStringList Words_;
  bool WordsKnown_ = false;
};

class TOracleCommands final : public TPersistent {
  QUARNEL_OBJECT(TOracleCommands, TPersistent)

 public:
  explicit TOracleCommands(TOracleScript* script);
  ~TOracleCommands() override;

  // Splits the script's Lines first when they changed.
  int Count();
  TOracleCommand* Items(int index);
  TOracleCommand* Add();
  void Delete(int index);
  void Clear();
  TCollection& Collection() { return Items_; }

 private:
  TOracleScript* Script_;
  TCollection Items_;
};

class TOracleScript final : public TComponent, public TOracleSessionClient {
  QUARNEL_OBJECT(TOracleScript, TComponent)

 public:
  explicit TOracleScript(TComponent* owner = nullptr);
  ~TOracleScript() override;

  TOracleSession* Session() const { return Session_; }
  void SetSession(TOracleSession* value);
  bool Debug = false;
  int Cursor = 0;
  bool AutoCommit = false;
  bool ExitOnError = false;
  TScriptOutputOptions OutputOptions = ooAll;

  TOracleScriptCommandEvent OnCommand;
  TOracleScriptCommandEvent AfterCommand;
  TOracleScriptEvent OnError;
  TOracleScriptEvent OnData;
  TOracleScriptOutputEvent OnOutput;

  // Rebuilt from the commands when they were changed.
  TStringList& Lines();
  void SetLines(const QString& text);
  TOracleCommands& Commands() { return *Commands_; }
  TStringList& Output() { return Output_; }
  TStringList& Defines() { return Defines_; }
  int CurrentCommand = 0;
  TOracleQuery& Query() { return *Query_; }

  void Execute();

  // The text with "&" variables replaced from Defines.
  QString Substitute(const QString& text) const;
  // Writes one output line per line of msg (one empty line for an empty msg).
  void WriteOutput(const QString& msg);

  // TOracleSessionClient.
  void SessionDestroyed() override;

 private:
  friend class TOracleCommands;
  friend class TOracleCommand;
  void SplitLines();
  void RebuildLines();
  bool RunCommand(TOracleCommand& command);
  bool RunLineCommand(const QString& text);
  void Connect(const QString& argument);
  void WriteRows();

  TOracleSession* Session_ = nullptr;
  TOracleQuery* Query_;  // owned as a component
  std::unique_ptr<TOracleCommands> Commands_;
  TStringList Lines_;
  TStringList Output_;
  TStringList Defines_;
  bool LinesChanged_ = false;
  bool CommandsChanged_ = false;
  bool Rebuilding_ = false;
};

}  // namespace quarnel::oradirect
