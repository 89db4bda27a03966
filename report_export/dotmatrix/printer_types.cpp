#include "report_export/dotmatrix/printer_types.h"

#include <QList>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

QByteArray Esc(const char* rest, int restSize) {
  QByteArray bytes(1, '\x1B');
  bytes.append(rest, restSize);
  return bytes;
}

// ESC followed by the bytes of a literal (which may hold 0x00).
template <int N>
QByteArray Esc(const char (&rest)[N]) {
  return Esc(rest, N - 1);
}

TjqPrinterCommand Cmd(const char* name, QByteArray on, QByteArray off = {}) {
  return {QString::fromLatin1(name), std::move(on), std::move(off), false};
}

}  // namespace

std::vector<TjqPrinterType> jqStandardPrinterTypes() {
  std::vector<TjqPrinterType> types;
  types.push_back({QStringLiteral("NONE"), {}});
  types.push_back({QStringLiteral("EPSON ESC/P2 Matrix/Stylus)"),
                   {
                       Cmd("Reset", Esc("\x40")),
                       Cmd("Normal", Esc("x\x00")),
                       Cmd("Pica", Esc("x\x01") + Esc("k\x00")),
                       Cmd("Elite", Esc("x\x01") + Esc("k\x01")),
                       Cmd("Condensed", QByteArray("\x0F"), QByteArray("\x12")),
                       Cmd("Bold", Esc("G"), Esc("H")),
                       Cmd("Italic", Esc("4"), Esc("5")),
                       Cmd("Wide", Esc("W\x01"), Esc("W\x00")),
                       Cmd("12cpi", Esc("M"), Esc("P")),
                       Cmd("Linefeed 1/8\"", Esc("0")),
                       Cmd("Linefeed 7/72\"", Esc("1")),
                       Cmd("Linefeed 1/6\"", Esc("2")),
                   }});
  types.push_back({QStringLiteral("HP PCL (LaserJet/DeskJet)"),
                   {
                       Cmd("Reset", Esc("E")),
                       Cmd("Landscape orientation", Esc("&l1O"), Esc("&l0O")),
                       Cmd("Italic", Esc("(s1S"), Esc("(s0S")),
                       Cmd("Bold", Esc("(s3B"), Esc("(s0B")),
                       Cmd("Draft EconoMode", Esc("(s1Q"), Esc("(s2Q")),
                       Cmd("Condenced", Esc("(s12H") + Esc("&l8D"), Esc("(s10H")),
                   }});
  types.push_back({QStringLiteral("CANON/IBM (Matrix)"),
                   {
                       Cmd("Reset", Esc("\x40")),
                       Cmd("Normal", Esc("x\x00")),
                       Cmd("Pica", Esc("0I")),
                       Cmd("Elite", Esc("8I")),
                       Cmd("Condensed", QByteArray("\x0F"), QByteArray("\x12")),
                       Cmd("Bold", Esc("G"), Esc("H")),
                       Cmd("Italic", Esc("4"), Esc("5")),
                       Cmd("12cpi", Esc("M"), Esc("P")),
                   }});
  return types;
}

QByteArray jqBuildInitString(const TjqPrinterType& type) {
  QByteArray init;
  for (const TjqPrinterCommand& command : type.Commands) {
    init += command.Checked ? command.SequenceOn : command.SequenceOff;
  }
  return init;
}

QByteArray jqPrinterTemplateText(const std::vector<TjqPrinterType>& types, int selected) {
  QByteArray text = QByteArray::number(selected) + "\r\n";
  if (selected >= 0 && selected < int(types.size())) {
    for (const TjqPrinterCommand& command : types[size_t(selected)].Commands) {
      text += command.Checked ? "True\r\n" : "False\r\n";
    }
  }
  return text;
}

void jqApplyPrinterTemplate(const QByteArray& text, const QString& source,
                            std::vector<TjqPrinterType>& types, int& selected) {
  QList<QByteArray> lines = text.split('\n');
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  // A final line break ends the last line; it does not start another.
  if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith('\n')) lines.removeLast();
  const QString first = lines.isEmpty() ? QString() : QString::fromLatin1(lines.first());
  int index = 0;
  try {
    index = StrToInt(first.trimmed());
  } catch (const EConvertError& error) {
    throw EConvertError(QStringLiteral("The printer template \"%1\" does not begin with a printer "
                                       "type: %2")
                            .arg(source, error.Message()));
  }
  if (index < 0 || index >= int(types.size())) {
    throw EConvertError(QStringLiteral("The printer template \"%1\" names the printer type %2, "
                                       "which does not exist")
                            .arg(source)
                            .arg(index));
  }
  selected = index;
  std::vector<TjqPrinterCommand>& commands = types[size_t(index)].Commands;
  for (size_t i = 0; i < commands.size() && int(i) + 1 < lines.size(); ++i) {
    commands[i].Checked = lines[int(i) + 1].contains("True");
  }
}

}  // namespace quarnel
