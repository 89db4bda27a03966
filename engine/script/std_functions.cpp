#include "engine/script/std_functions.h"

#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "engine/script/aggregates.h"
#include "engine/script/interpreter.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/mask_text.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

// Function numbers: positions in List.
enum StdFunction {
  fnAvg,
  fnCount,
  fnDayOf,
  fnFormatDateTime,
  fnFormatFloat,
  fnFormatText,
  fnInput,
  fnLength,
  fnLowerCase,
  fnMax,
  fnMaxNum,
  fnMessageBox,
  fnMin,
  fnMinNum,
  fnMonthOf,
  fnNameCase,
  fnPos,
  fnSum,
  fnTrim,
  fnUpperCase,
  fnYearOf,
};

const char* const kNames[] = {
    "AVG",        "COUNT",      "DAYOF",  "FORMATDATETIME", "FORMATFLOAT",
    "FORMATTEXT", "INPUT",      "LENGTH", "LOWERCASE",      "MAX",
    "MAXNUM",     "MESSAGEBOX", "MIN",    "MINNUM",         "MONTHOF",
    "NAMECASE",   "POS",        "SUM",    "TRIM",           "UPPERCASE",
    "YEAROF",
};

// Category string ids.
enum : int {
  catAggregate = 55349,
  catDateTime = 55350,
  catText = 55351,
  catOther = 55352,
  catArithmetic = 55353,
  catLogical = 55354,
  catInterpreter = 55355,
  catReport = 55622,
};

struct Description {
  const char* name;
  int category;
  int description;
};

// The function picker's catalogue, in the order it is described.
const Description kDescriptions[] = {
    {"AVG", catAggregate, 55360},
    {"COUNT", catAggregate, 55361},
    {"DAYOF", catDateTime, 55362},
    {"FORMATDATETIME", catText, 55363},
    {"FORMATFLOAT", catText, 55364},
    {"FORMATTEXT", catText, 55416},
    {"INPUT", catOther, 55365},
    {"LENGTH", catText, 55366},
    {"LOWERCASE", catText, 55367},
    {"MAX", catAggregate, 55368},
    {"MIN", catAggregate, 55369},
    {"MONTHOF", catDateTime, 55370},
    {"NAMECASE", catText, 55371},
    {"STRTODATE", catDateTime, 55372},
    {"STRTOTIME", catDateTime, 55373},
    {"SUM", catAggregate, 55374},
    {"TRIM", catText, 55375},
    {"UPPERCASE", catText, 55376},
    {"YEAROF", catDateTime, 55377},
    {"MAXNUM", catArithmetic, 55412},
    {"MINNUM", catArithmetic, 55413},
    {"POS", catText, 55414},
    {"MESSAGEBOX", catOther, 55415},
    {"IF", catOther, 55378},
    {"COPY", catText, 55379},
    {"MOD", catArithmetic, 55380},
    {"STR", catText, 55381},
    {"NOT", catLogical, 55382},
    {"AND", catLogical, 55383},
    {"OR", catLogical, 55384},
    {"ROUND", catArithmetic, 55385},
    {"FRAC", catArithmetic, 55386},
    {"INT", catArithmetic, 55387},
    {"TRUE", catLogical, 55388},
    {"FALSE", catLogical, 55389},
    {"PAGE#", catOther, 55390},
    {"DATE", catDateTime, 55391},
    {"TIME", catDateTime, 55392},
    {"LINE#", catOther, 55393},
    {"LINETHROUGH#", catOther, 55394},
    {"COLUMN#", catOther, 55395},
    {"TOTALPAGES", catOther, 55396},
    {"REPORTCOMMENT", catReport, 55623},
    {"REPORTNAME", catReport, 55624},
    {"REPORTAUTOR", catReport, 55625},
    {"VMAJOR", catReport, 55626},
    {"VMINOR", catReport, 55627},
    {"VRELEASE", catReport, 55628},
    {"VBUILD", catReport, 55629},
    {"REPORTDATE", catReport, 55630},
    {"REPORTLASTCHANGE", catReport, 55631},
    {"MROK", catInterpreter, 55397},
    {"MRCANCEL", catInterpreter, 55398},
    {"CURY", catInterpreter, 55399},
    {"FREESPACE", catInterpreter, 55400},
    {"FINALPASS", catInterpreter, 55401},
    {"PAGEHEIGHT", catInterpreter, 55402},
    {"PAGEWIDTH", catInterpreter, 55403},
    {"PROGRESS", catInterpreter, 55404},
    {"MODALRESULT", catInterpreter, 55405},
    {"STOPREPORT", catInterpreter, 55406},
    {"NEWPAGE", catInterpreter, 55407},
    {"NEWCOLUMN", catInterpreter, 55408},
    {"SHOWBAND", catInterpreter, 55409},
    {"INC", catInterpreter, 55410},
    {"DEC", catInterpreter, 55411},
};

// An argument text evaluated with the engine's parser.
Variant Eval(const Variant& argument) {
  Q_ASSERT(jqParser);
  if (!jqParser) return Variant::Null();
  return jqParser->Evaluate(argument.AsString());
}

QString EvalText(const Variant& argument) { return VarToStr(Eval(argument)); }

int DatePart(const Variant& argument, const char* format) {
  return StrToInt(FormatDateTime(QLatin1String(format), Eval(argument).AsDateTime()));
}

// The data band a footer-like band aggregates over when the call names no band: report
// summary, page footer, master footer and group footer count master data; the other footers
// their own level.
int DefaultDataBandType(int bandType) {
  switch (bandType) {
    case 1:
    case 3:
    case 6:
    case 17:
      return 5;
    case 9:
      return 8;
    case 12:
      return 11;
    case 20:
      return 19;
    default:
      return -1;
  }
}

constexpr int kCrossDataBand = 19;
constexpr int kCrossFooterBand = 20;

// The data band whose accumulators a call of band (which shows them) reads: the one it names,
// else the last registered of the level the band counts by default, else the last registered.
TjqAggregateBand* CountedBand(const TjqAggregateBand& band, const QString& name) {
  const std::vector<TjqAggregateBand*> bands = band.AggregateBands();
  const QString wanted = Trim(name);
  const int defaultType = DefaultDataBandType(band.AggregateBandType());
  for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
    if (wanted.isEmpty() ? (*it)->AggregateBandType() == defaultType
                         : AnsiSameText(wanted, (*it)->AggregateBandName()))
      return *it;
  }
  return band.AggregateBand();
}

void Aggregate(TjqAggregateCode code, const Variant& p1, const Variant& p2, const Variant& p3,
               Variant& val) {
  TjqAggregateContext* context = jqAggregateContext();
  if (!context) return;
  // COUNT(BandName [, flag]) has no expression: its band name stands in the expression's place.
  const QString expression = p1.AsString();
  QString bandName = code == agCount ? p1.AsString() : p2.AsString();
  const QString flag = code == agCount ? p2.AsString() : p3.AsString();
  TjqAggregateBand* current = context->CurrentBand();

  if (context->PrePass()) {
    TjqAggregateBand* data = context->PrePassBand();
    if (!data || !current) return;
    if (Trim(bandName).isEmpty()) {
      if (context->PrePassNamedOnly()) return;
      if (DefaultDataBandType(current->AggregateBandType()) != data->AggregateBandType()) return;
      bandName = data->AggregateBandName();
    }
    if (!AnsiSameText(Trim(bandName), data->AggregateBandName())) return;
    QString prefix = current->AggregateBandName();
    if (current->AggregateBandType() != kCrossFooterBand && current->HoldsCrossObjects())
      prefix = QStringLiteral("0") + jqAggregateSeparator + prefix;
    data->SetAggregateValue(jqAggregateKey(prefix, code, expression, flag),
                            jqAggregateStartValue(code));
    current->SetAggregateBand(data);
    return;
  }

  TjqAggregateBand* band = current;
  if (!band || !band->AggregateBand()) return;
  QString prefix = band->AggregateBandName();
  if (band->AggregateBandType() == kCrossDataBand) {
    // A cross cell reads the column's accumulator of the horizontal band being printed.
    band = band->AggregateBand();
    prefix = QString::number(context->CrossColumnNo()) + jqAggregateSeparator +
             band->AggregateBandName();
    if (!band->AggregateBand()) return;
  }
  TjqAggregateBand* data = CountedBand(*band, bandName);
  const QString key = jqAggregateKey(prefix, code, expression, flag);
  val = data->GetAggregateValue(key);
  // A total the data band holds no accumulator for prints the start value, not nothing: COUNT
  // of no records is 0.
  if (val.IsEmpty()) val = jqAggregateStartValue(code);
}

}  // namespace

TjqStdFunctionLibrary::TjqStdFunctionLibrary() {
  for (const char* name : kNames) List()->Add(QLatin1String(name));
  for (const Description& d : kDescriptions)
    AddFunctionDesc(QLatin1String(d.name), jqLoadStr(d.category), jqLoadStr(d.description));
}

void TjqStdFunctionLibrary::DoFunction(int fno, const Variant& p1, const Variant& p2,
                                       const Variant& p3, Variant& val) {
  val = Variant(QStringLiteral("0"));
  switch (fno) {
    case fnAvg:
      Aggregate(agAvg, p1, p2, p3, val);
      break;
    case fnCount:
      Aggregate(agCount, p1, p2, p3, val);
      break;
    case fnMax:
      Aggregate(agMax, p1, p2, p3, val);
      break;
    case fnMin:
      Aggregate(agMin, p1, p2, p3, val);
      break;
    case fnSum:
      Aggregate(agSum, p1, p2, p3, val);
      break;
    case fnDayOf:
      val = Variant(DatePart(p1, "d"));
      break;
    case fnMonthOf:
      val = Variant(DatePart(p1, "m"));
      break;
    case fnYearOf:
      val = Variant(DatePart(p1, "yyyy"));
      break;
    case fnFormatDateTime: {
      const QString format = EvalText(p1);
      // A missing date or time (a NULL time column) has no text.
      const Variant moment = Eval(p2);
      val = moment.IsNull() ? Variant(QString())
                            : Variant(FormatDateTime(format, moment.AsDateTime()));
      break;
    }
    case fnFormatFloat: {
      const QString format = EvalText(p1);
      const Variant number = Eval(p2);
      // An exact decimal or a 64-bit integer keeps its digits beyond a float's.
      if (number.VarType() == varFMTBcd)
        val = Variant(FormatBcd(format, number.AsBcd()));
      else if (number.VarType() == varInt64)
        val = Variant(FormatBcd(format, BcdFromInt64(number.AsInt64())));
      else
        val = Variant(FormatFloat(format, number.AsDouble()));
      break;
    }
    case fnFormatText: {
      const QString mask = EvalText(p1) + QStringLiteral(";0; ");
      val = Variant(FormatMaskText(mask, EvalText(p2)));
      break;
    }
    case fnInput: {
      const QString prompt = EvalText(p1);
      // A missing default leaves the box empty rather than showing the 0 of an empty text.
      const QString initial = Trim(p2.AsString()).isEmpty() ? QString() : EvalText(p2);
      val = Variant(InputBox(QString(), prompt, initial));
      break;
    }
    case fnLength:
      val = Variant(static_cast<int>(EvalText(p1).size()));
      break;
    case fnLowerCase:
      val = Variant(AnsiLowerCase(EvalText(p1)));
      break;
    case fnUpperCase:
      val = Variant(AnsiUpperCase(EvalText(p1)));
      break;
    case fnTrim:
      val = Variant(Trim(EvalText(p1)));
      break;
    case fnNameCase: {
      QString text = AnsiLowerCase(EvalText(p1));
      if (!text.isEmpty()) text.replace(0, 1, AnsiUpperCase(text.left(1)));
      val = Variant(text);
      break;
    }
    case fnPos: {
      const QString part = EvalText(p1);
      val = Variant(Pos(part, EvalText(p2)));
      break;
    }
    case fnMaxNum: {
      const Variant a = Eval(p1);
      const Variant b = Eval(p2);
      val = a > b ? a : b;
      break;
    }
    case fnMinNum: {
      const Variant a = Eval(p1);
      const Variant b = Eval(p2);
      val = a < b ? a : b;
      break;
    }
    case fnMessageBox: {
      const QString text = EvalText(p1);
      const QString caption = EvalText(p2);
      const int flags = Eval(p3).AsInteger();
      val = Variant(Application().MessageBox(text, caption, flags));
      break;
    }
    default:
      break;
  }
}

TAggregateFunctionsSplitter::TAggregateFunctionsSplitter(TStrings* splitTo, TjqVariables* variables)
    : TjqFunctionSplitter(nullptr, splitTo, variables),
      matchFuncs_(std::make_unique<TStringList>()) {
  for (const char* name : {"AVG", "COUNT", "MAX", "MIN", "SUM"})
    matchFuncs_->Add(QLatin1String(name));
  TjqFunctionSplitter::matchFuncs_ = matchFuncs_.get();
}

TAggregateFunctionsSplitter::~TAggregateFunctionsSplitter() = default;

void TAggregateFunctionsSplitter::SplitMemo(const TStrings& lines) {
  for (int l = 0; l < lines.Count(); ++l) {
    const QString line = lines.Get(l);
    const int n = static_cast<int>(line.size());
    int i = 1;
    while (i < n) {
      if (line.at(i - 1) == QLatin1Char('[')) {
        int start = i;
        int finish = i;
        const QString group = jqGetBracketedText(line, start, finish);
        Split(QLatin1Char('[') + group + QLatin1Char(']'));
        i = finish + 1;
      } else {
        ++i;
      }
    }
  }
}

void TAggregateFunctionsSplitter::SplitScript(const TStrings& lines) {
  if (lines.Count() == 0) return;
  TjqInterpretator interpreter;
  interpreter.CollectFunctions(lines, matchFuncs_.get(), variables_, splitTo_);
}

}  // namespace quarnel
