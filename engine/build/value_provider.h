#pragma once
// The value provider of a build: every name and function call that the expression parser and
// the script interpreter cannot resolve themselves reaches the report being built
// (TjqReport::ResolveVariable and TjqReport::CallFunction, defined in value_provider.cpp), which
// looks the name up in a fixed order: the application's OnGetValue, the data dictionary, the
// system variables, global script variables, page values, object properties, named constants
// and finally the name as an expression. The report's own commands (STOPREPORT, NEWPAGE,
// NEWCOLUMN, SHOWBAND, INC, DEC, SETARRAY, GETARRAY, object methods) are TjqReport::DoCommand,
// and one [..] group of a memo is TjqReport::EvaluateBracket.
#include <QString>
#include <QStringList>

#include "platform/rtl/variant.h"

namespace quarnel {

// The value of the bracket group most recently evaluated (the name VALUE). A list's text read
// straight from its data set's bytes becomes this Variant only when it is read.
const Variant& jqCurrentBracketValue();
// The name being evaluated as an expression: a name that leads back to itself is undefined.
// Emptied before each bracket group.
extern QString jqEvaluatingName;

// The system variables as the designer lists them (the second entry is an empty name).
QStringList jqSystemVariableNames();

// Page values (CURY, FREESPACE, FINALPASS, PAGEHEIGHT, PAGEWIDTH), declared properties of the
// object a dotted name names, and named constants. value stays unassigned when none applies.
void jqGetPageValue(const QString& name, Variant& value);

// Lets views reach the report's bracket evaluation. Called once at start-up.
void jqRegisterValueProvider();

}  // namespace quarnel
