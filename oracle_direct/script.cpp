#include "oracle_direct/script.h"

#include <algorithm>
#include <vector>

#include "oracle_direct/logon.h"
#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
constexpr int kMaxOutputColumnWidth = 40;

bool IsScriptWordChar(QChar c) {
  const char16_t u = c.unicode();
  return u == u'"' || u == u'#' || u == u'$' || u == u'.' || u == u'@' || u == u'_' ||
         (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
         u >= 128;
}

// Characters of an "&" variable's name.
bool IsSubstitutionNameChar(QChar c) {
  const char16_t u = c.unicode();
  return u == u'#' || u == u'$' || u == u'_' || u == u'&' || (u >= u'0' && u <= u'9') ||
         (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u >= 128;
}

QString TrimTrailingWhitespace(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

bool IsOneOf(const QString& word, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(),
                     [&](const char* w) { return word == QLatin1String(w); });
}

// A line command's word against a pattern whose "*" marks the shortest abbreviation.
bool MatchesPattern(const QString& word, const QString& pattern) {
  const qsizetype star = pattern.indexOf(u'*');
  if (star < 0) return word == pattern;
  const QString full = QString(pattern).remove(u'*');
  return word.size() >= star && word.size() <= full.size() && full.startsWith(word);
}

// Types of the row layout.
bool IsNumberType(int type) { return type == 3 || type == 4; }

int ColumnWidth(TOracleQuery& query, int i) {
  const int type = query.FieldType(i);
  int width = 0;
  switch (type) {
    case 3:
    case 4:
      width = query.FieldPrecision(i) + 1 + (query.FieldScale(i) != 0 ? 1 : 0);
      if (width <= 1) width = 10;
      break;
    case 5:
      width = query.FieldSize(i);
      break;
    case 8:
    case 112:
      width = 40;
      break;
    case 12:
    case 24:
    case 108:
    case 110:
    case 113:
    case 114:
      width = 11;
      break;
    default:
      width = 0;
  }
  width = std::max(width, static_cast<int>(query.FieldName(i).size()));
  return std::min(width, kMaxOutputColumnWidth);
}

QString ColumnValue(TOracleQuery& query, int i) {
  switch (query.FieldType(i)) {
    case 8:
    case 112:
      return query.FieldText(i).left(kMaxOutputColumnWidth);
    case 24:
      return QStringLiteral("<Long Raw>");
    case 108:
      return QStringLiteral("<Object>");
    case 110:
      return QStringLiteral("<Reference>");
    case 113:
      return QStringLiteral("<BLOB>");
    case 114:
      return QStringLiteral("<BFILE>");
    default:
      break;
  }
  if (query.FieldScale(i) > 0) {
    if (query.FieldIsNull(i)) return {};
    return FloatToStrF(query.FieldFloat(i), TFloatFormat::ffFixed, query.FieldPrecision(i),
                       query.FieldScale(i));
  }
  return query.FieldText(i);
}

QString Fit(const QString& value, int width, bool right) {
  const QString cut = value.left(width);
  return right ? cut.rightJustified(width, u' ') : cut.leftJustified(width, u' ');
}

struct TLineCommand {
  QString Written;   // the first word as written
  QString Word;      // upper-cased, without a trailing ";"
  QString Argument;  // after the first blank, one trailing ";" removed, trimmed
};

TLineCommand ParseLineCommand(const QString& text) {
  const QString clean = RemoveSQLComments(text).trimmed();
  qsizetype end = 0;
  while (end < clean.size() && clean[end] != u' ' && clean[end] != u'\t' && clean[end] != u'\r' &&
         clean[end] != u'\n')
    ++end;
  TLineCommand command;
  command.Written = clean.left(end);
  command.Word = command.Written.toUpper();
  if (command.Word.endsWith(u';')) command.Word.chop(1);
  const qsizetype blank = clean.indexOf(u' ');
  if (blank >= 0) {
    command.Argument = clean.mid(blank + 1);
    if (command.Argument.endsWith(u';')) command.Argument.chop(1);
    command.Argument = command.Argument.trimmed();
  }
  return command;
}

// A CONNECT argument: user/password@database [AS role].
struct TConnectArgument {
  QString User, Password, Database;
  bool HasSlash = false;
  TConnectAsOption ConnectAs = caNormal;
  // user@database and the role, without the password.
  QString Shown() const {
    QString shown = User;
    if (!Database.isEmpty()) shown += u'@' + Database;
    if (ConnectAs != caNormal) shown += QStringLiteral(" as ") + ConnectAsText(ConnectAs);
    return shown;
  }
};

TConnectArgument ParseConnect(const QString& argument) {
  TConnectArgument result;
  QString logon = argument;
  const qsizetype as = logon.toUpper().indexOf(QStringLiteral(" AS "));
  if (as >= 0) {
    result.ConnectAs = RoleToConnectAs(logon.mid(as + 4).trimmed());
    logon = logon.left(as).trimmed();
  }
  // As the session splits a logon text: the first "/" and the last "@" after it.
  const qsizetype slash = logon.indexOf(u'/');
  const qsizetype at = logon.lastIndexOf(u'@');
  const bool hasAt = at >= 0 && at > slash;
  if (hasAt) result.Database = logon.mid(at + 1);
  const QString account = hasAt ? logon.left(at) : logon;
  result.HasSlash = slash >= 0;
  result.User = slash >= 0 ? account.left(slash) : account;
  if (slash >= 0) result.Password = account.mid(slash + 1);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

QStringList ScriptWords(const QString& text) {
  const QString clean = RemoveSQLComments(text).trimmed().toUpper();
  QStringList words;
  QString word;
  for (const QChar c : clean) {
    if (IsScriptWordChar(c)) {
      word += c;
    } else if (!word.isEmpty()) {
      words << word;
      word.clear();
    }
  }
  if (!word.isEmpty()) words << word;
  return words;
}

bool IsSQLCommand(const QStringList& words) {
  if (words.isEmpty()) return false;
  const QString& first = words[0];
  if (IsOneOf(first,
              {"ALTER",    "ANALYZE",   "AUDIT",        "COMMIT", "COMMENT", "CREATE",    "DELETE",
               "DROP",     "GRANT",     "INSERT",       "LOCK",   "RENAME",  "SAVEPOINT", "SELECT",
               "ROLLBACK", "TRUNCATE",  "NOAUDIT",      "REVOKE", "UPDATE",  "BEGIN",     "DECLARE",
               "EXPLAIN",  "ASSOCIATE", "DISASSOCIATE", "CALL"}))
    return true;
  return first == QLatin1String("SET") && words.size() > 1 &&
         IsOneOf(words[1], {"ROLE", "TRANSACTION", "CONSTRAINT", "CONSTRAINTS"});
}

bool IsPLSQLCommand(const QStringList& words) {
  if (words.isEmpty()) return false;
  if (words[0] == QLatin1String("BEGIN") || words[0] == QLatin1String("DECLARE")) return true;
  if (words[0] != QLatin1String("CREATE")) return false;
  int i = 1;
  if (words.size() > 2 && words[1] == QLatin1String("OR") && words[2] == QLatin1String("REPLACE"))
    i = 3;
  if (i >= words.size()) return false;
  if (IsOneOf(words[i], {"FUNCTION", "PROCEDURE", "PACKAGE", "TRIGGER"})) return true;
  return words[i] == QLatin1String("TYPE") && i + 1 < words.size() &&
         words[i + 1] == QLatin1String("BODY");
}

// ---------------------------------------------------------------------------------------------

TOracleCommand::TOracleCommand(TCollection* collection, TOracleScript* script)
    : TCollectionItem(collection), Script_(script) {}

void TOracleCommand::SetText(const QString& value) {
  if (value == Text_) return;
  Text_ = value;
  WordsKnown_ = false;
  const QStringList words = ScriptWords(value);
  Kind_ = !IsSQLCommand(words) ? ckNonSQL : IsPLSQLCommand(words) ? ckPLSQL : ckSQL;
  if (Script_ != nullptr) Script_->CommandsChanged_ = true;
}

QString TOracleCommand::Name() const {
  for (const QString& line : Text_.split(kLineBreak)) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QStringLiteral("--"))) continue;
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0) continue;
    if (trimmed.mid(2, eq - 2).trimmed().toUpper() != QLatin1String("NAME")) continue;
    QString value = trimmed.mid(eq + 1).trimmed();
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                              (value.startsWith(u'\'') && value.endsWith(u'\''))))
      value = value.mid(1, value.size() - 2);
    return value;
  }
  return {};
}

const QStringList& TOracleCommand::Words() {
  if (!WordsKnown_) {
    Words_ = ScriptWords(Script_ != nullptr ? Script_->Substitute(Text_) : Text_);
    WordsKnown_ = true;
  }
  return Words_;
}

// ---------------------------------------------------------------------------------------------

TOracleCommands::TOracleCommands(TOracleScript* script)
    : Script_(script), Items_([script](TCollection* c) -> TCollectionItem* {
        return new TOracleCommand(c, script);
      }) {
  // A command moved within the list changes the script too.
  Items_.OnChange = [this] {
    if (!Script_->Rebuilding_) Script_->CommandsChanged_ = true;
  };
}

TOracleCommands::~TOracleCommands() { Items_.OnChange = nullptr; }

int TOracleCommands::Count() {
  if (Script_->LinesChanged_) Script_->SplitLines();
  return Items_.Count();
}

TOracleCommand* TOracleCommands::Items(int index) {
  if (Script_->LinesChanged_) Script_->SplitLines();
  return static_cast<TOracleCommand*>(Items_.Items(index));
}

TOracleCommand* TOracleCommands::Add() {
  if (Script_->LinesChanged_) Script_->SplitLines();
  Script_->CommandsChanged_ = true;
  return static_cast<TOracleCommand*>(Items_.Add());
}

void TOracleCommands::Delete(int index) {
  if (Script_->LinesChanged_) Script_->SplitLines();
  Items_.Delete(index);
  Script_->CommandsChanged_ = true;
}

void TOracleCommands::Clear() {
  Items_.Clear();
  Script_->LinesChanged_ = false;
  Script_->CommandsChanged_ = true;
}

// ---------------------------------------------------------------------------------------------

TOracleScript::TOracleScript(TComponent* owner)
    : TComponent(owner),
      Query_(new TOracleQuery(this)),
      Commands_(std::make_unique<TOracleCommands>(this)) {
  Query_->SetName(QStringLiteral("Query"));
  Lines_.OnChange = [this](TObject*) {
    if (!Rebuilding_) LinesChanged_ = true;
  };
}

TOracleScript::~TOracleScript() {
  Lines_.OnChange = nullptr;
  SetSession(nullptr);
  // The query goes with the owned components; the commands before it.
  Commands_.reset();
}

void TOracleScript::SetSession(TOracleSession* value) {
  if (value == Session_) return;
  if (Session_ != nullptr) Session_->Scripts.Remove(this);
  Session_ = value;
  if (Session_ != nullptr) Session_->Scripts.Add(this);
  Query_->SetSession(value);
}

void TOracleScript::SessionDestroyed() { Session_ = nullptr; }

TStringList& TOracleScript::Lines() {
  if (CommandsChanged_) RebuildLines();
  return Lines_;
}

void TOracleScript::SetLines(const QString& text) {
  Lines_.SetText(text);
  SplitLines();
}

void TOracleScript::SplitLines() {
  Rebuilding_ = true;
  TCollection& items = Commands_->Collection();
  items.Clear();
  QString terminator = QStringLiteral(";");
  QString buffer;
  int first = 0;
  QStringList words;
  bool sql = false;
  auto flush = [&] {
    QString text = buffer.trimmed();
    if (sql && text.endsWith(kLineBreak + u'/')) {
      text.chop(1);
    } else if (sql && terminator == QLatin1String(";") && text.endsWith(u';')) {
      text.chop(1);
    }
    auto* command = static_cast<TOracleCommand*>(items.Add());
    command->Text_ = TrimTrailingWhitespace(text);
    command->Kind_ = !sql ? ckNonSQL : terminator == QLatin1String("/") ? ckPLSQL : ckSQL;
    command->Line = first;
    terminator = QStringLiteral(";");
    buffer.clear();
    words.clear();
    sql = false;
  };
  for (int i = 0; i < Lines_.Count(); ++i) {
    QString line = TrimTrailingWhitespace(Lines_[i]);
    if (line.startsWith(u'/') && RemoveSQLComments(line) == QLatin1String("/"))
      line = QStringLiteral("/");
    if (buffer.isEmpty()) {
      first = i;
      buffer = line;
    } else {
      buffer += kLineBreak + line;
    }
    // Five words decide: CREATE OR REPLACE TYPE BODY.
    if (words.size() < 5) {
      words = ScriptWords(buffer);
      sql = IsSQLCommand(words);
    }
    if (sql && IsPLSQLCommand(words)) terminator = QStringLiteral("/");
    if (RemoveSQLComments(buffer).isEmpty()) continue;
    if (line == QLatin1String("/") || (terminator == QLatin1String(";") && buffer.endsWith(u';')) ||
        !sql)
      flush();
  }
  if (!buffer.trimmed().isEmpty()) flush();
  LinesChanged_ = false;
  CommandsChanged_ = false;
  Rebuilding_ = false;
}

void TOracleScript::RebuildLines() {
  Rebuilding_ = true;
  QStringList lines;
  bool previousMulti = false;
  TCollection& items = Commands_->Collection();
  for (int i = 0; i < items.Count(); ++i) {
    auto* command = static_cast<TOracleCommand*>(items.Items(i));
    QString text = command->Text_;
    if (command->Kind_ == ckSQL && !text.endsWith(u';')) text += u';';
    if (command->Kind_ == ckPLSQL) text += kLineBreak + u'/';
    const bool multi = command->Text_.contains(u'\n');
    if (multi && !previousMulti && !lines.isEmpty()) lines << QString();
    command->Line = static_cast<int>(lines.size());
    lines << text.split(kLineBreak);
    if (multi) lines << QString();
    previousMulti = multi;
  }
  Lines_.BeginUpdate();
  Lines_.Clear();
  for (const QString& line : lines) Lines_.Add(line);
  Lines_.EndUpdate();
  LinesChanged_ = false;
  CommandsChanged_ = false;
  Rebuilding_ = false;
}

QString TOracleScript::Substitute(const QString& text) const {
  const QString s = text + kLineBreak;
  struct Edit {
    qsizetype Start, Length;
    QString Value;
  };
  std::vector<Edit> edits;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
    if (c == u'/' && next == u'*') {
      const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? s.size() : end + 1;
    } else if (c == u'-' && next == u'-') {
      const qsizetype end = s.indexOf(u'\n', i + 2);
      i = end < 0 ? s.size() : end;
    } else if (c == u'\\' && next == u'&') {
      edits.push_back({i, 1, QString()});  // "\&" is a plain "&"
      ++i;
    } else if (c == u'&') {
      qsizetype end = i + 1;
      while (end < s.size() && IsSubstitutionNameChar(s[end])) ++end;
      QString name = s.mid(i + 1, end - i - 1);
      while (name.startsWith(u'&')) name.remove(0, 1);
      if (end < s.size() && s[end] == u'.') ++end;
      edits.push_back({i, end - i, Defines_.Values(name.trimmed().toUpper())});
      i = end - 1;
    }
  }
  QString result = s;
  for (auto it = edits.rbegin(); it != edits.rend(); ++it)
    result.replace(it->Start, it->Length, it->Value);
  result.chop(kLineBreak.size());
  return result;
}

void TOracleScript::WriteOutput(const QString& msg) {
  QString text = msg;
  text.replace(kLineBreak, QStringLiteral("\n"));
  for (const QString& line : text.split(u'\n')) {
    if (OnOutput) OnOutput(this, line);
    Output_.Add(line);
  }
}

void TOracleScript::Execute() {
  if (LinesChanged_) SplitLines();
  CurrentCommand = 0;
  TCursor saved = crDefault;
  if (Cursor != 0) {
    saved = Screen().Cursor();
    Screen().SetCursor(static_cast<TCursor>(Cursor));
  }
  auto restore = [&] {
    if (Cursor != 0) Screen().SetCursor(saved);
  };
  try {
    TCollection& items = Commands_->Collection();
    while (CurrentCommand >= 0 && CurrentCommand < items.Count()) {
      const int index = CurrentCommand;
      Query_->Close();
      Query_->SQL().Clear();
      bool handled = false;
      if (OnCommand) OnCommand(this, handled);
      if (CurrentCommand != index) continue;
      if (!handled) handled = RunCommand(*static_cast<TOracleCommand*>(items.Items(index)));
      if (CurrentCommand == index && AfterCommand) AfterCommand(this, handled);
      if (CurrentCommand == index) ++CurrentCommand;
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

bool TOracleScript::RunCommand(TOracleCommand& command) {
  command.ErrorMessage.clear();
  command.ErrorCode = 0;
  command.FunctionCode = 0;
  command.RowsProcessed = 0;
  const QString text = Substitute(command.Text_);
  if (command.Kind_ == ckNonSQL) {
    QString echo = text;
    const TLineCommand parsed = ParseLineCommand(text);
    if (MatchesPattern(parsed.Word, QStringLiteral("CON*NECT")) && !parsed.Argument.isEmpty())
      echo = parsed.Written + u' ' + ParseConnect(parsed.Argument).Shown();
    if (Debug) ShowMessage(echo);
    if (OutputOptions & ooNonSQL) {
      WriteOutput(echo);
      WriteOutput(QString());
    }
    return RunLineCommand(text);
  }
  Query_->SetSession(Session_);
  Query_->SetDebug(Debug);
  Query_->SetCursor(Cursor);
  Query_->SQL().SetText(text);
  if (OutputOptions & ooSQL) {
    WriteOutput(text);
    WriteOutput(QString());
  }
  bool failed = false;
  try {
    Query_->Execute();
    const int code = Query_->FunctionCode();
    if (AutoCommit && Session_ != nullptr && (code == 3 || code == 5 || code == 9 || code == 34))
      Session_->Commit();
    if (code == 4) WriteRows();
  } catch (const EOracleError& e) {
    failed = true;
    command.ErrorMessage = e.Message();
    command.ErrorCode = e.ErrorCode;
    if (OutputOptions & ooError) {
      WriteOutput(e.Message());
      WriteOutput(QString());
    }
    if (ExitOnError) CurrentCommand = Commands_->Collection().Count();
  }
  command.FunctionCode = Query_->FunctionCode();
  try {
    command.RowsProcessed = Query_->RowsProcessed();
  } catch (const Exception&) {
    command.RowsProcessed = 0;  // nothing was run that has a count
  }
  if (failed) {
    if (OnError) OnError(this);
  } else if (OutputOptions & ooFeedback) {
    QString feedback = SQLFunctionFeedback(command.FunctionCode, command.RowsProcessed);
    if (Query_->Warnings() != 0)
      feedback =
          QStringLiteral("Warning: ") + feedback + QStringLiteral(" with compilation errors");
    WriteOutput(feedback);
    WriteOutput(QString());
  }
  return false;
}

void TOracleScript::WriteRows() {
  TOracleQuery& query = *Query_;
  const bool data = (OutputOptions & ooData) != 0;
  std::vector<int> widths;
  if (data) {
    QStringList header, dashes;
    for (int i = 0; i < query.FieldCount(); ++i) {
      widths.push_back(ColumnWidth(query, i));
      header << Fit(query.FieldName(i), widths.back(), false);
      dashes << QString(kMaxOutputColumnWidth, u'-').left(widths.back());
    }
    WriteOutput(header.join(u' '));
    WriteOutput(dashes.join(u' '));
  }
  if (!OnData && !data) return;
  while (!query.Eof()) {
    if (OnData) OnData(this);
    if (data) {
      QStringList row;
      for (int i = 0; i < query.FieldCount(); ++i) {
        QString value;
        try {
          value = ColumnValue(query, i);
        } catch (const Exception&) {
          value = QStringLiteral("<Value Error>");
        }
        row << Fit(value, widths[static_cast<size_t>(i)], IsNumberType(query.FieldType(i)));
      }
      WriteOutput(row.join(u' '));
    }
    query.Next();
  }
  if (data) WriteOutput(QString());
}

bool TOracleScript::RunLineCommand(const QString& text) {
  const TLineCommand parsed = ParseLineCommand(text);
  const QString& word = parsed.Word;
  const QString& argument = parsed.Argument;
  if (MatchesPattern(word, QStringLiteral("REM*ARK"))) return true;
  if (word == QLatin1String("QUIT") || word == QLatin1String("EXIT")) {
    CurrentCommand = Commands_->Collection().Count();
    return true;
  }
  if (word == QLatin1String("PAUSE")) {
    ShowMessage(RemoveQuotes(argument));
    return true;
  }
  if (MatchesPattern(word, QStringLiteral("DEF*INE"))) {
    const qsizetype eq = argument.indexOf(u'=');
    if (eq >= 0)
      Defines_.SetValues(argument.left(eq).trimmed().toUpper(),
                         RemoveQuotes(argument.mid(eq + 1).trimmed()));
    return true;
  }
  if (MatchesPattern(word, QStringLiteral("UNDEF*INE"))) {
    Defines_.SetValues(argument.trimmed().toUpper(), QString());
    return true;
  }
  if (MatchesPattern(word, QStringLiteral("PRO*MPT"))) {
    WriteOutput(RemoveQuotes(argument));
    return true;
  }
  if (MatchesPattern(word, QStringLiteral("CON*NECT"))) {
    Connect(argument);
    return true;
  }
  if (MatchesPattern(word, QStringLiteral("DISC*ONNECT"))) {
    if (Session_ != nullptr) Session_->LogOff();
    WriteOutput(QStringLiteral("Disonnected"));
    WriteOutput(QString());
    return true;
  }
  return false;
}

void TOracleScript::Connect(const QString& argument) {
  if (Session_ == nullptr) throw Exception(QStringLiteral("Session undefined"));
  TConnectArgument parsed = ParseConnect(argument);
  const TConnectAsOption connectAs = parsed.ConnectAs;
  const QString shown = parsed.Shown();
  Session_->LogOff();
  Session_->SetLogonPassword(QString());
  Session_->SetConnectAs(connectAs);
  WriteOutput(argument.isEmpty() ? QStringLiteral("Connecting")
                                 : QStringLiteral("Connecting as ") + shown);
  try {
    TOracleLogon logon(nullptr);
    logon.Options |= ldDatabaseList | ldConnectAs;
    logon.SetSession(Session_);
    if (parsed.HasSlash || !parsed.User.isEmpty()) Session_->SetLogonUsername(parsed.User);
    if (parsed.HasSlash) Session_->SetLogonPassword(parsed.Password);
    Session_->SetLogonDatabase(parsed.Database);
    parsed.Password.fill(u'\0');
    logon.Execute();
    if (!Session_->Connected()) {
      WriteOutput(QStringLiteral("Connection failed, not logged on"));
      WriteOutput(QString());
    }
  } catch (const Exception& e) {
    WriteOutput(e.Message());
  }
  WriteOutput(QString());
}

}  // namespace quarnel::oradirect
