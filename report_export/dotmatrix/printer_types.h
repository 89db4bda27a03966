#pragma once
// The printer types of the dot-matrix text export: per type its control commands, each with the
// bytes that switch it on and off. The init string put in front of the exported text is built
// from the commands of the selected type; the choice is kept in small template files (.jpi).
#include <QByteArray>
#include <QString>
#include <vector>

namespace quarnel {

struct TjqPrinterCommand {
  QString Name;
  QByteArray SequenceOn;
  QByteArray SequenceOff;  // empty: none
  bool Checked = false;
};

struct TjqPrinterType {
  QString Name;
  std::vector<TjqPrinterCommand> Commands;
};

// The built-in table: NONE, EPSON, HP PCL and CANON/IBM, every command unchecked.
std::vector<TjqPrinterType> jqStandardPrinterTypes();

// Over the commands of type in table order: the on-sequence of each checked command and the
// off-sequence of each unchecked one.
QByteArray jqBuildInitString(const TjqPrinterType& type);

// Template file: the selected type index as the first line, then "True" or "False" per command
// of that type, lines ending in CR LF.
QByteArray jqPrinterTemplateText(const std::vector<TjqPrinterType>& types, int selected);

// Applies a template's text to the table: the selected type becomes its first line and each of
// that type's commands is checked exactly when its line contains "True" (case matters); commands
// beyond the text's last line keep their state. A first line that is not a number, or an index
// outside the table, raises EConvertError naming source and the line, and changes nothing.
void jqApplyPrinterTemplate(const QByteArray& text, const QString& source,
                            std::vector<TjqPrinterType>& types, int& selected);

}  // namespace quarnel
