#pragma once
// The binary encodings of report streams (strings, string lists, fonts, fixed-width values),
// component and field lookup by path, and small text routines shared by the engine, the
// designer and the add-in, data-access and export libraries.
//
// Encodings are little-endian. Text is written in code page 1251, or as UTF-8 on streams that
// stay in memory (TStream::Utf8Strings). Readers of version-dependent data consult
// jqStreamVersion; writers always produce the current form.
#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "platform/rtl/variant.h"

class QWidget;

namespace quarnel {

class TComponent;
class TClassInfo;
class TDataSet;
class TField;
class TFont;
class TStream;
class TStrings;
class TMemoryStream;

// Version of the report stream being read or written; set by whoever starts reading or writing
// one (form loader, prepared pages, templates, the designer's clipboard).
extern quint8 jqStreamVersion;

// Stream string: 16-bit length n, n bytes, one byte 0 (skipped on reading whatever its value).
// A text longer than 65535 bytes is refused with EWriteError before anything is written.
QString jqReadString(TStream& stream);
void jqWriteString(TStream& stream, const QString& text);
// Stream string list: 16-bit count; 0 is followed by one byte 0. Otherwise each line as 16-bit
// length and bytes, then 13 after every line but the last and 0 after the last. Reading is
// driven by those separator bytes and clears the list first.
void jqReadMemo(TStream& stream, TStrings& lines);
void jqWriteMemo(TStream& stream, const TStrings& lines);
// The forms before version 23: zero-terminated text; lines ended by 13.
QString jqReadOldString(TStream& stream);
void jqReadOldMemo(TStream& stream, TStrings& lines);
// Old form below version 23 (by jqStreamVersion), the current form otherwise.
QString jqReadStringByVersion(TStream& stream);
void jqReadMemoByVersion(TStream& stream, TStrings& lines);

quint8 jqReadByte(TStream& stream);
bool jqReadBoolean(TStream& stream);  // 1 byte, non-zero is true
quint16 jqReadWord(TStream& stream);
qint32 jqReadInteger(TStream& stream);
void jqWriteByte(TStream& stream, quint8 value);
void jqWriteBoolean(TStream& stream, bool value);  // written as 0 or 1
void jqWriteWord(TStream& stream, quint16 value);
void jqWriteInteger(TStream& stream, qint32 value);

// Font block: name (stream string in every version), size in points (32 bits), style (16-bit
// stored style bits), colour (32 bits), character set (16 bits; the low byte counts).
void jqReadFont(TStream& stream, TFont& font);
void jqWriteFont(TStream& stream, const TFont& font);

// Stored style bits (1 italic, 2 bold, 4 underline, 8 strike-out) and the platform style set.
// Bits above 8 are ignored.
quint8 jqIntToFontStyle(int bits);
int jqFontStyleToInt(quint8 style);

// Component lookup. A path without "." names a component of owner; "Form.Name" and
// "Form.Container.Name" name components of the application's forms and data modules (the form
// found by name, ignoring case). Nothing found gives nullptr; a lookup that fails (no owner)
// raises EClassNotFound "Missing " + path.
TComponent* jqFindComponent(TComponent* owner, const QString& path);
// jqFindComponent relative to the owner of the current report.
TComponent* jqFindReportComponent(const QString& path);
// fieldName when dataSet has a field of that name (ignoring case), else empty text.
QString jqFindFieldName(TDataSet* dataSet, const QString& fieldName);
// Splits "Field", "DataSet.Field", "Form.DataSet.Field" or "Form.Container.DataSet.Field"; a
// part starting with a double quote runs to the end, so a quoted field may hold points.
void jqGetDataSetAndField(const QString& ref, TDataSet*& dataSet, QString& fieldName);

// Every component of componentClass (or a descendant) but skip, from every form, then every
// data module, then every data module owned by a "TDataModuleForm" window; list is cleared
// first. Each line is the name, its object the component: components owned by owner by plain
// name, all others as "Container.Name".
void jqGetComponents(TComponent* owner, const TClassInfo& componentClass, TStrings& list,
                     TComponent* skip = nullptr);
// The value of a database field; opens its data set when closed. Display text for fields with
// a text hook; 64-bit integers as 64-bit Variants, exact decimals (FMTBcd) as exact decimal
// Variants; times as date-times of the base date (a Null time stays Null); binary strings as hex
// digits, binary blobs as "" (their bytes are no text). Null becomes "" for text kinds (strings,
// memos, CLOBs), False for booleans, 0 else (64-bit integers and exact decimals too), unless
// jqKeepFieldNulls is set: then every Null value stays Null.
Variant jqGetFieldValue(TField& field);
// Set while an aggregate that passes over missing values (MIN, MAX) evaluates its expression.
extern bool jqKeepFieldNulls;

// Text routines.
// Every "," and "." becomes the user's decimal separator; blanks trimmed; EConvertError when
// the text is not a number.
double jqStrToFloat(const QString& text);
// The text between enclosing double quotes when longer than 2 characters, else unchanged.
QString jqRemoveQuotes(const QString& text);
// The characters from pos (1-based) up to the next ";" or the end; pos moves past the ";".
QString jqNextSemicolonItem(const QString& text, int& pos);
// Clears list and adds the ";"-separated items; a trailing ";" adds no empty item.
void jqSplitBySemicolon(const QString& text, TStrings& list);
// Replaces the character at pos (1-based) by "&#<code>;".
void jqEscapeCharAt(QString& text, int pos);
// Line feed, carriage return, double quote, "&", "<" and ">" as numeric character references.
QString jqStrToXML(const QString& text);
// The whole content of a memory stream, from its start, as upper-case hexadecimal.
QString jqStreamToHex(TMemoryStream& stream);
// The platform family the classic program reported: always "NT" here.
QString jqGetWindowsVersion();

// Successor XML writing: text as bytes (UTF-8), and text followed by CR LF.
void jqXMLWrite(TStream& stream, const QString& text);
void jqXMLWriteLn(TStream& stream, const QString& text);
// The successor format's password scrambling: each character code lowered by 10, modulo 256.
QString jqXMLScramblePassword(const QString& password);

// Window routines.
// Sets Enabled of each control; a label gets the grey-text / window-text font colour, any other
// control the button-face / window background.
void jqEnableControls(const std::vector<QWidget*>& controls, bool enabled);
// The visible child of container under point (container coordinates), searched from the last
// child to the first and into containers with children; nullptr when none.
QWidget* jqControlAtPos(QWidget* container, const QPoint& point);

}  // namespace quarnel
