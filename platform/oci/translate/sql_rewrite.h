#pragma once
// The Oracle SQL subset rewritten for PostgreSQL, token by token: a tokenizer that knows
// literals, quoted names, comments and placeholders, so that no text inside a literal or a
// comment is ever touched. A text the tokenizer cannot follow is refused whole.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qoci {

// Columns a restated query computes for its own use start so: the statement does not show them.
inline constexpr const char* kHiddenColumnPrefix = "qoci_hide_";
// What a PL/SQL COMMIT or ROLLBACK tells the client, as a notice, when the block reaches it.
inline constexpr const char* kCommitMark = "qoci: end of transaction: commit";
inline constexpr const char* kRollbackMark = "qoci: end of transaction: rollback";
// A PL/SQL block's value given to its bind k is written "<mark>k((value))": the routine that runs
// the block makes it Oracle's text for a text bind and leaves it as it is for any other.
inline constexpr const char* kBindValueMark = "qoci_bind_value_";
// An error a routine hands back to its caller keeps the frames it passed in its hint, after
// this line: the caller raises it again from a place of its own.
inline constexpr const char* kFramesMark = "qoci frames";
// The body with those marks placed for the binds' server types (types[k] for bind k + 1; a
// bind without a type keeps its value as it is).
std::string PlaceBindValues(std::string body, const std::vector<std::string>& types,
                            size_t binds);

struct SqlToken {
  enum Kind { Space, Comment, String, QuotedName, Placeholder, Number, Word, Symbol };
  Kind kind;
  size_t begin, end;  // byte offsets in the text
};

// Splits UTF-8 text; false with the offset of the first thing it cannot follow (an unterminated
// literal, quoted name or comment).
bool TokenizeSql(const std::string& text, std::vector<SqlToken>& out, size_t& badOffset);

struct RewrittenSql {
  std::string sql;  // PostgreSQL text, UTF-8
  // Placeholder names in order of first use: $1 is names[0]. An unquoted name is upper-cased,
  // a quoted one kept as written; ":1" is "1".
  std::vector<std::string> names;
  // Places in names that repeat a name for an IS [NOT] NULL test of it (given as text).
  std::vector<size_t> nullTests;
  // Places in names of placeholders joined by || or given to TO_CHAR: a number bound to one
  // goes typed, to be written by the session's decimal character.
  std::set<size_t> textBinds;
  // Places in names of placeholders that stand alone for a TIMESTAMP WITH TIME ZONE column's
  // value (given to it or compared with it): a text bound to one goes typed as text, which the
  // server reads by NLS_TIMESTAMP_TZ_FORMAT as Oracle does, not as the type's record text.
  std::set<size_t> zonedBinds;
  // Places in names of placeholders compared alone with a text column alone, which the
  // statement gives to qoci.beside_bind with the column, and of those compared with a NUMBER
  // column, given to qoci.bound_number: each goes typed by its bind's type, so that the server
  // compares as Oracle does for that type.
  std::set<size_t> besideBinds;
  std::set<size_t> numberBinds;
  // Places in names of placeholders listed in IN (…) after a CHAR column, given to
  // qoci.listed_beside_char with it: a text goes as text or as a CHAR by its bind's type.
  std::set<size_t> listBinds;
  // Placeholders after RETURNING … INTO: out-binds filled from the row the statement returns.
  std::vector<std::string> returningInto;
  // (byte offset in sql, byte offset in the caller's text), ascending: maps a server's error
  // position back to the caller's text.
  std::vector<std::pair<size_t, size_t>> origin;
  // The block shapes this library runs: "begin open :c for <select>; end;" (the cursor
  // goes to the statement bound to cursorBind), "begin select … into :a, … from …; end;" and
  // "begin :r := f(…); end;" (out-binds in returningInto), "begin p(…); end;" (sql is the CALL,
  // alternative the SELECT for a function), and blocks that change nothing here.
  // Plsql: any other block of the PL/SQL this library translates; sql is the PL/pgSQL body, the
  // placeholder of names[k] is the routine parameter "qoci_b<k+1>", and returningInto lists the
  // names the block assigns (INOUT parameters). Unit: CREATE OR REPLACE of a stored unit; sql
  // creates it, unitName/unitKind name it for the record of units that do not compile.
  enum Block { NoBlock, OpenCursor, SelectInto, Assign, Call, NoOp, Plsql, Unit };
  Block block = NoBlock;
  std::string cursorBind;
  std::string alternative;
  std::string unitName, unitKind;  // Oracle's spelling: "P1", "PROCEDURE"
  // OR REPLACE: the routines an earlier unit of the name left go first (every routine of the
  // schema for a package body, whose unitPgName is empty). Names as PostgreSQL stores them;
  // an empty schema is the current one.
  bool unitReplace = false;
  // The routine's parameters that take the deleted indexes of a collection parameter beside it
  // (qoci_gone_<name>, last, each with a default): 'i' for IN, 'x' for those a procedure gives
  // back, and the name.
  std::vector<std::pair<char, std::string>> gapParameters;
  std::string unitSchema, unitPgName;
  // A block's own procedures and functions: the start of their names and the statements that
  // make them in the session's temporary schema (its second session makes them from these too).
  std::string ownPrefix;
  std::vector<std::string> ownRoutines;
  // A table created with CLOB or BLOB columns: its rows free their large objects.
  std::string lobTable;
  // RAW(n), FLOAT(n) and TIMESTAMP(n) WITH TIME ZONE columns of a created table: their types
  // keep no size or precision, the compatibility schema does. The column as PostgreSQL names
  // it, n.
  std::vector<std::pair<std::string, int>> rawSizes;
  // REF columns: column as PostgreSQL names it, the type as written ("[OWNER.]NAME").
  std::vector<std::pair<std::string, std::string>> refTypes;
  // A table created here: its rows get a ROWID that stays while they live.
  std::string rowidTable;
  bool rowidFill = false;  // the table was made with its rows: they get their ROWID column now
  // ALTER TABLE … ADD: columns added go after the ROWID column, which moves back to the end so
  // that INSERT without a column list still fills the columns in the order they were written.
  std::string addedTo;
  bool mentionsRowid = false;  // ROWID written in the text: the column is not hidden
  // One name per item of the query's select list, where Oracle names an item otherwise than
  // the server (an expression by its text); an item the server names right has an empty one.
  // Empty when no item needs it.
  std::vector<std::string> selectNames;
  // One pair per item of the select list: the precisions of its leading field and seconds
  // where it is an interval written with them (a literal, NUMTODSINTERVAL), else -1 and -1.
  // Empty when no item is such an interval.
  std::vector<std::pair<int, int>> selectIntervals;
  // CLOB or BLOB (as a type or EMPTY_CLOB, EMPTY_BLOB, TO_BLOB) written in the text: an oid the
  // query computes is such a LOB (the server reports both as the oid they are kept as).
  bool mentionsClob = false;
  bool mentionsBlob = false;
  // CREATE [PUBLIC] SYNONYM: a view stands for it, and this row goes to the synonym table
  // (owner "PUBLIC" or empty for the current user; table owner empty for the current schema).
  struct Synonym {
    std::string owner, name, tableOwner, tableName;
  };
  std::optional<Synonym> synonym;
  // Run once the statement has succeeded: keeps the Oracle texts of a new table's defaults and
  // checks for the dictionary.
  std::string afterwards;
  // DROP FUNCTION: the call to make once the function has gone, taking the procedure that held
  // its body where it ran as a transaction of its own.
  std::string droppedFunction;
  // The RECORD types a block declares, as types of the session's temporary schema: each made,
  // where it is not there yet, before the block's routine is.
  std::vector<std::string> blockTypes;
  // INSERT ALL and FIRST, and RETURNING aggregates INTO: the statement's one row holds the
  // number of rows it changed, in its last column.
  bool countInResult = false;
  bool forUpdate = false;  // locks rows: its cursor cannot outlive the transaction
  // FOR UPDATE WAIT n: the seconds it waits for rows another session locked, 0 without WAIT.
  int lockWait = 0;
  // INSERT INTO / UPDATE: the target table as PostgreSQL names it, and whether its CLOB
  // columns were looked up (then values given to them are converted as Oracle converts text).
  std::string dmlTable;
  bool clobsChecked = false;
  // INSERT ALL | FIRST: each INTO's table, named the same way, in order.
  std::vector<std::string> intoTables;
  // Tables whose columns the rewrite needs, as PostgreSQL names them: those of a NATURAL JOIN,
  // whose ROWID columns must not be matched, and those of a * where the ROWID would count.
  std::vector<std::string> columnTables;
  bool columnsChecked = false;
  // The session user's name before names was weighed (see own_names.h).
  bool ownNamesChecked = false;
  // UPDATE, DELETE or INSERT weighed for a view of a join, whose change goes to one table.
  bool joinViewChecked = false;
  // Text sorted by the statement: 0 none, 1 where the catalog names a key column's type as
  // text (of sortTables), 2 surely.
  int textSort = 0;
  std::vector<std::string> sortTables;
  // Under a linguistic sort: a text key the rewrite could not put in the sort's keys (of a
  // DISTINCT query or a set operation, whose keys the server takes from the select list alone).
  bool sortUnkeyed = false;
  // ALTER SESSION of the language or the sort: the session's sort is read again after it.
  bool sessionSort = false;
  // A block declared PRAGMA AUTONOMOUS_TRANSACTION in its outermost declarations: it runs as a
  // transaction of its own, apart from the session's.
  bool autonomousBlock = false;
  // ALTER TABLE … MODIFY: each column's new type, default and NULL or NOT NULL, checked
  // against the table's rows when the statement runs, as Oracle refuses a change they break.
  struct ColumnChange {
    std::string column;  // as PostgreSQL stores the name
    std::string type;    // the new type in the server's words; empty when unchanged
    bool hasDefault = false;
    std::string defaultSql;      // the server's form of the new default
    std::string defaultWritten;  // and the caller's, for the dictionary
    char nullable = 0;           // 'N' NOT NULL, 'Y' NULL, 0 as it was
    std::string constraint;      // the NOT NULL's name as Oracle spells it, if it has one
  };
  std::string modifiedTable;  // as PostgreSQL names it
  std::vector<ColumnChange> columnChanges;

  bool IsNullTest(size_t k) const;
  // The placeholder names, each once, in order of first use.
  std::vector<std::string> BindNames() const;

  // The caller's character offset (0-based) for the server's 1-based character position.
  size_t OriginalOffset(const std::string& callerUtf8, int serverPosition) const;
};

struct SqlRewriteError {
  int code;  // Oracle error number
  std::string text;
  size_t offset;  // byte offset in the caller's text
};

// The CLOB columns of an INSERT's or UPDATE's table: by name as PostgreSQL stores it, and by
// place among the columns an INSERT without a column list fills (from 0). Its TIMESTAMP WITH
// TIME ZONE columns alike, whose texts are read by NLS_TIMESTAMP_TZ_FORMAT, and its number ones.
struct ClobColumns {
  std::vector<std::string> names;
  std::vector<int> places;
  std::vector<std::string> zonedNames;
  std::vector<int> zonedPlaces;
  // Its number columns, whose text literals are read by the session's decimal character.
  std::vector<std::string> numberNames;
  std::vector<int> numberPlaces;
  // The DATE columns: text given alone to one is read by the session's date format.
  std::vector<std::string> dateNames;
  std::vector<int> datePlaces;
  // Its text columns, whose values of other types are written as Oracle writes them as text.
  std::vector<std::string> textNames;
  std::vector<int> textPlaces;
  // INSERT ALL | FIRST: the columns of each INTO's table, in the order of RewrittenSql::intoTables.
  std::vector<ClobColumns> intos;
};

// The columns of tables (without the ROWID column), by the table's name as
// RewrittenSql::columnTables gives it.
using TableColumns = std::map<std::string, std::vector<std::string>>;

// Rewrites one statement; false with the error to report. With clobs, a value an INSERT or
// UPDATE gives to one of them becomes a CLOB when it is text; with natural, a NATURAL JOIN of
// tables becomes a join USING the columns they share, and a * of them that DISTINCT or a set
// operation reads becomes their columns. With linguisticSort (RUSSIAN), the text keys of ORDER BY
// sort by that sort's NLSSORT keys.
bool RewriteSql(const std::string& oracleUtf8, RewrittenSql& out, SqlRewriteError& error,
                const ClobColumns* clobs = nullptr, const TableColumns* natural = nullptr,
                const std::string& linguisticSort = {});

// CREATE FUNCTION … PIPELINED, and a package with such functions, as functions that gather
// the rows PIPE ROW gives into their collections and return them, into out; false for any other
// statement, and with error set for one refused (PIPELINED USING).
bool PipelinedAsCollection(const std::string& text, const std::vector<SqlToken>& tokens,
                           std::string& out, SqlRewriteError& error);

// A mistake of a statement's text that Oracle's parser names by its own number (a trailing ';',
// a keyword missing, a name too long…); false when the text shows none.
bool OracleSyntaxError(const std::string& text, const std::vector<SqlToken>& tokens,
                       SqlRewriteError& error);

// The names Oracle gives the items of a query's select list where the server names them
// otherwise (see RewrittenSql::selectNames).
std::vector<std::string> OracleSelectNames(const std::string& text,
                                           const std::vector<SqlToken>& tokens);

// The precisions of the select list's interval items (see RewrittenSql::selectIntervals).
std::vector<std::pair<int, int>> OracleSelectIntervals(const std::string& text,
                                                       const std::vector<SqlToken>& tokens);

// Oracle shows PostgreSQL's all-lower-case names upper-case.
std::string OracleName(const std::string& pgName);

}  // namespace qoci
