#pragma once
// The pictures of the SQL editor's tool buttons, drawn in code.
#include <QIcon>
#include <QString>

namespace quarnel::oradirect {

// The picture of the tool button of that component name ("LogonBtn", "ExecuteBtn", ...); a null
// icon for any other name.
QIcon SQLEditorGlyph(const QString& buttonName);

}  // namespace quarnel::oradirect
