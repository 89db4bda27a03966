{ Writes the raw case table for the formatting tests (formatting_cases.tsv is its reviewed form).

  Run once with Free Pascal 3.2.2 on Linux x86_64:
    fpc -O1 formatting_oracle.pas && ./formatting_oracle > formatting_cases.raw.tsv
  then review the rows where this runtime differs from the classic one (those rows carry a
  "reviewed" note in the last column of formatting_cases.tsv).

  Columns, tab separated: kind, settings, argument, value, value bits, expected.
  - Doubles travel as their IEEE bits in hex so the test reads exactly the value formatted here.
  - Settings "ru" has a no-break space as thousands separator; this runtime's separators are
    single bytes, so #1 stands for it here and is written out as U+00A0 in UTF-8.
  - An expected text starting with "!" is the message of the conversion error raised. }
{$mode objfpc}{$H+}{$codepage utf8}
program formatting_oracle;

uses
  SysUtils;

const
  NbspMark = #1;

var
  RuFs, EnFs, IsoFs: TFormatSettings;

function Bits(D: Double): string;
var
  Q: QWord;
begin
  Move(D, Q, SizeOf(Q));
  Result := '0x' + IntToHex(Q, 16);
end;

function Clean(const S: string): string;
begin
  Result := StringReplace(S, NbspMark, #$C2#$A0, [rfReplaceAll]);
end;

procedure Row(const Kind, SetName, Arg, Value, ValueBits, Expected: string);
begin
  WriteLn(Kind, #9, SetName, #9, Arg, #9, Value, #9, ValueBits, #9, Clean(Expected));
end;

function SettingsOf(const SetName: string): TFormatSettings;
begin
  if SetName = 'en' then
    Result := EnFs
  else if SetName = 'iso' then
    Result := IsoFs
  else
    Result := RuFs;
end;

procedure InitSettings;
const
  RuShortMonths: array[1..12] of string = ('янв', 'фев', 'мар', 'апр', 'май', 'июн', 'июл',
    'авг', 'сен', 'окт', 'ноя', 'дек');
  RuLongMonths: array[1..12] of string = ('Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь',
    'Июль', 'Август', 'Сентябрь', 'Октябрь', 'Ноябрь', 'Декабрь');
  RuShortDays: array[1..7] of string = ('Вс', 'Пн', 'Вт', 'Ср', 'Чт', 'Пт', 'Сб');
  RuLongDays: array[1..7] of string = ('воскресенье', 'понедельник', 'вторник', 'среда',
    'четверг', 'пятница', 'суббота');
  EnShortMonths: array[1..12] of string = ('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul',
    'Aug', 'Sep', 'Oct', 'Nov', 'Dec');
  EnLongMonths: array[1..12] of string = ('January', 'February', 'March', 'April', 'May', 'June',
    'July', 'August', 'September', 'October', 'November', 'December');
  EnShortDays: array[1..7] of string = ('Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat');
  EnLongDays: array[1..7] of string = ('Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday',
    'Friday', 'Saturday');
var
  I: Integer;
begin
  RuFs := DefaultFormatSettings;
  RuFs.CurrencyFormat := 3;
  RuFs.NegCurrFormat := 8;
  RuFs.ThousandSeparator := NbspMark;
  RuFs.DecimalSeparator := ',';
  RuFs.CurrencyDecimals := 2;
  RuFs.DateSeparator := '.';
  RuFs.TimeSeparator := ':';
  RuFs.ListSeparator := ';';
  RuFs.CurrencyString := 'р.';
  RuFs.ShortDateFormat := 'dd.mm.yyyy';
  RuFs.LongDateFormat := 'd mmmm yyyy ''г.''';
  RuFs.TimeAMString := '';
  RuFs.TimePMString := '';
  RuFs.ShortTimeFormat := 'h:mm';
  RuFs.LongTimeFormat := 'h:mm:ss';
  RuFs.TwoDigitYearCenturyWindow := 50;
  for I := 1 to 12 do
  begin
    RuFs.ShortMonthNames[I] := RuShortMonths[I];
    RuFs.LongMonthNames[I] := RuLongMonths[I];
  end;
  for I := 1 to 7 do
  begin
    RuFs.ShortDayNames[I] := RuShortDays[I];
    RuFs.LongDayNames[I] := RuLongDays[I];
  end;

  EnFs := RuFs;
  EnFs.CurrencyFormat := 0;
  EnFs.NegCurrFormat := 0;
  EnFs.ThousandSeparator := ',';
  EnFs.DecimalSeparator := '.';
  EnFs.DateSeparator := '/';
  EnFs.CurrencyString := '$';
  EnFs.ShortDateFormat := 'm/d/yyyy';
  EnFs.LongDateFormat := 'dddd, mmmm d, yyyy';
  EnFs.TimeAMString := 'AM';
  EnFs.TimePMString := 'PM';
  EnFs.ShortTimeFormat := 'h:mm AMPM';
  EnFs.LongTimeFormat := 'h:mm:ss AMPM';
  for I := 1 to 12 do
  begin
    EnFs.ShortMonthNames[I] := EnShortMonths[I];
    EnFs.LongMonthNames[I] := EnLongMonths[I];
  end;
  for I := 1 to 7 do
  begin
    EnFs.ShortDayNames[I] := EnShortDays[I];
    EnFs.LongDayNames[I] := EnLongDays[I];
  end;

  IsoFs := RuFs;
  IsoFs.DecimalSeparator := '.';
  IsoFs.ThousandSeparator := ' ';
  IsoFs.DateSeparator := '-';
  IsoFs.ShortDateFormat := 'yyyy-mm-dd';
  IsoFs.CurrencyFormat := 2;
  IsoFs.NegCurrFormat := 12;
  IsoFs.CurrencyString := 'EUR';
  IsoFs.CurrencyDecimals := 3;
end;

{ ---- numbers ---- }

const
  FloatTexts: array[0..41] of string = ('0', '1', '-1', '0.5', '1.5', '2.5', '-2.5', '0.125',
    '1.005', '1.015', '2.675', '0.1', '0.7', '123.456', '-123.456', '1234.5', '1234567.891',
    '-1234567.891', '99.995', '999999.995', '0.045', '0.0001', '0.00001', '0.000001',
    '0.000123456', '100', '1000000', '12345678.9', '1E14', '123456789012345',
    '1234567890123456', '1E15', '1E16', '1E20', '1.5E300', '-1.5E-300', '1.7976931348623157E308',
    '4.9E-324', '0.3333333333333333', '0.6666666666666666', '9.9999999999999995', '-0.001');

function FloatOf(const S: string): Double;
var
  F: TFormatSettings;
begin
  F := DefaultFormatSettings;
  F.DecimalSeparator := '.';
  Result := StrToFloat(S, F);
end;

procedure FloatToStrRows;
var
  I: Integer;
  D: Double;
begin
  for I := Low(FloatTexts) to High(FloatTexts) do
  begin
    D := FloatOf(FloatTexts[I]);
    Row('FloatToStr', 'ru', '', FloatTexts[I], Bits(D), FloatToStr(D, RuFs));
  end;
  for I := 0 to 12 do
  begin
    D := FloatOf(FloatTexts[I * 3]);
    Row('FloatToStr', 'en', '', FloatTexts[I * 3], Bits(D), FloatToStr(D, EnFs));
  end;
end;

procedure FloatToStrFRows;
const
  Formats: array[0..4] of TFloatFormat = (ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency);
  FormatNames: array[0..4] of string = ('G', 'E', 'F', 'N', 'C');
  Pairs: array[0..5, 0..1] of Integer = ((15, 0), (15, 2), (7, 2), (4, 0), (2, 1), (18, 4));
  Picks: array[0..13] of Integer = (0, 2, 3, 6, 8, 11, 14, 16, 17, 19, 22, 25, 30, 33);
var
  F, P, K: Integer;
  D: Double;
begin
  for F := 0 to 4 do
    for P := 0 to 5 do
      for K := Low(Picks) to High(Picks) do
      begin
        if (P mod 2 = 1) and (K mod 2 = 1) then
          Continue;  { keep the table to a readable size }
        D := FloatOf(FloatTexts[Picks[K]]);
        Row('FloatToStrF', 'ru', Format('%s,%d,%d', [FormatNames[F], Pairs[P, 0], Pairs[P, 1]]),
          FloatTexts[Picks[K]], Bits(D),
          FloatToStrF(D, Formats[F], Pairs[P, 0], Pairs[P, 1], RuFs));
      end;
  { Every currency placement and sign pattern once. }
  for P := 0 to 3 do
  begin
    RuFs.CurrencyFormat := P;
    Row('FloatToStrF', Format('ru;cf=%d', [P]), 'C,15,2', '1234.5', Bits(1234.5),
      FloatToStrF(1234.5, ffCurrency, 15, 2, RuFs));
  end;
  RuFs.CurrencyFormat := 3;
  for P := 0 to 15 do
  begin
    RuFs.NegCurrFormat := P;
    Row('FloatToStrF', Format('ru;ncf=%d', [P]), 'C,15,2', '-1234.5', Bits(-1234.5),
      FloatToStrF(-1234.5, ffCurrency, 15, 2, RuFs));
  end;
  RuFs.NegCurrFormat := 8;
  for K := 0 to 5 do
  begin
    D := FloatOf(FloatTexts[Picks[K * 2]]);
    Row('FloatToStrF', 'en', 'C,15,2', FloatTexts[Picks[K * 2]], Bits(D),
      FloatToStrF(D, ffCurrency, 15, 2, EnFs));
    Row('FloatToStrF', 'iso', 'C,15,3', FloatTexts[Picks[K * 2]], Bits(D),
      FloatToStrF(D, ffCurrency, 15, 3, IsoFs));
    Row('FloatToStrF', 'en', 'N,15,2', FloatTexts[Picks[K * 2]], Bits(D),
      FloatToStrF(D, ffNumber, 15, 2, EnFs));
  end;
end;

procedure FormatFloatRows;
const
  Patterns: array[0..27] of string = ('0', '0.00', '#.##', '#,##0.00', '#,##0.###', '0.00E+00',
    '0.###E-0', '00000', '#', '', '#,##0.00;(#,##0.00);Zero', '0.0;-0.0;"zero"',
    '"Сумма: "#,##0.00 р.', '#,##0', '0.0#', '##0.0000', '0.00;;""', 'abc', '#,0',
    '000.000', '#.#E+000', '0.00e-00', '0.0;(0.0)', '#,##0.00'' руб.''', '0.##;-0.##;0',
    '#0.#', '0000.0000E+0', '###,###,##0');
  Values: array[0..13] of string = ('0', '1', '-1', '0.5', '2.5', '1.005', '-2.675', '0.045',
    '1234.5', '-1234567.891', '0.0001', '123456789012345', '1E20', '-0.001');
var
  P, V: Integer;
  D: Double;
begin
  for P := Low(Patterns) to High(Patterns) do
    for V := Low(Values) to High(Values) do
    begin
      D := FloatOf(Values[V]);
      Row('FormatFloat', 'ru', Patterns[P], Values[V], Bits(D), FormatFloat(Patterns[P], D, RuFs));
    end;
  for V := Low(Values) to High(Values) do
  begin
    D := FloatOf(Values[V]);
    Row('FormatFloat', 'en', '#,##0.00', Values[V], Bits(D), FormatFloat('#,##0.00', D, EnFs));
  end;
end;

procedure CurrencyRows;
const
  Values: array[0..9] of string = ('0', '1', '-1', '0.5', '1234.5', '-1234.5678', '0.0001',
    '922337203685477.5807', '-922337203685477.5807', '12.3456');
var
  V: Integer;
  C: Currency;
  F: TFormatSettings;
begin
  F := DefaultFormatSettings;
  F.DecimalSeparator := '.';
  for V := Low(Values) to High(Values) do
  begin
    C := StrToCurr(Values[V], F);
    Row('CurrToStr', 'ru', '', Values[V], '', CurrToStr(C, RuFs));
    Row('CurrToStrF', 'ru', 'F,2', Values[V], '', CurrToStrF(C, ffFixed, 2, RuFs));
    Row('CurrToStrF', 'ru', 'N,4', Values[V], '', CurrToStrF(C, ffNumber, 4, RuFs));
    Row('CurrToStrF', 'ru', 'C,2', Values[V], '', CurrToStrF(C, ffCurrency, 2, RuFs));
    Row('FormatCurr', 'ru', '#,##0.00', Values[V], '', FormatCurr('#,##0.00', C, RuFs));
    Row('FormatCurr', 'ru', '0.##', Values[V], '', FormatCurr('0.##', C, RuFs));
  end;
end;

procedure StrToFloatRows;
const
  Inputs: array[0..28] of string = ('1,5', ' 1,5 ', '-1,5', '+1,5', '1.5', ',5', '5,', '1e3',
    '1,5E-3', '1E+308', '1E400', '', ' ', 'abc', '1,5x', '1 000', '- 1', '--1', '1,2,3', 'E5',
    '1e', '0', '-0', '123456789012345678901234567890', '0,1', '1,7976931348623157E308',
    '4,9E-324', 'INF', 'NAN');
var
  I: Integer;
  D: Double;
  S: string;
begin
  for I := Low(Inputs) to High(Inputs) do
  begin
    S := Inputs[I];
    try
      D := StrToFloat(S, RuFs);
      Row('StrToFloat', 'ru', S, '', '', Bits(D));
    except
      on E: Exception do
        Row('StrToFloat', 'ru', S, '', '', '!' + E.Message);
    end;
    S := StringReplace(S, ',', '.', [rfReplaceAll]);
    try
      D := StrToFloat(S, EnFs);
      Row('StrToFloat', 'en', S, '', '', Bits(D));
    except
      on E: Exception do
        Row('StrToFloat', 'en', S, '', '', '!' + E.Message);
    end;
  end;
end;

{ ---- dates ---- }

procedure DateTimeRows;
const
  Patterns: array[0..44] of string = ('d', 'dd', 'ddd', 'dddd', 'ddddd', 'dddddd', 'm', 'mm',
    'mmm', 'mmmm', 'yy', 'yyyy', 'y', 'yyy', 'h', 'hh', 'n', 'nn', 's', 'ss', 'z', 'zzz', 't',
    'tt', 'c', '', 'dd.mm.yyyy', 'dd/mm/yyyy', 'd mmmm yyyy', 'dd mmmm yyyy', 'mmmm yyyy',
    'd mmm yyyy', 'hh:nn:ss', 'h:mm', 'hh:mm:ss.zzz', 'h:nn am/pm', 'h:nn AM/PM', 'h:nn a/p',
    'hh:nn ampm', 'dd.mm.yyyy hh:nn', '"Дата: "dd.mm.yy', 'yyyy-mm-dd''T''hh:nn:ss',
    'dddd, d mmmm', 'mm/dd/yy', 'hh "ч." nn "мин."');
var
  Values: array[0..4] of TDateTime;
  Names: array[0..4] of string;
  P, V: Integer;
begin
  Values[0] := EncodeDate(2003, 3, 5) + EncodeTime(7, 8, 9, 45);
  Names[0] := '2003-03-05 07:08:09.045';
  Values[1] := EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 999);
  Names[1] := '1999-12-31 23:59:59.999';
  Values[2] := EncodeDate(2024, 2, 29) + EncodeTime(12, 0, 0, 0);
  Names[2] := '2024-02-29 12:00:00.000';
  Values[3] := EncodeDate(2001, 1, 1);
  Names[3] := '2001-01-01';
  Values[4] := EncodeDate(1899, 12, 30) + EncodeTime(0, 30, 0, 0);
  Names[4] := '1899-12-30 00:30:00.000';
  for P := Low(Patterns) to High(Patterns) do
    for V := 0 to 2 do
      Row('FormatDateTime', 'ru', Patterns[P], Names[V], Bits(Values[V]),
        FormatDateTime(Patterns[P], Values[V], RuFs));
  for V := 0 to 4 do
  begin
    Row('DateTimeToStr', 'ru', '', Names[V], Bits(Values[V]), DateTimeToStr(Values[V], RuFs));
    Row('DateToStr', 'ru', '', Names[V], Bits(Values[V]), DateToStr(Values[V], RuFs));
    Row('TimeToStr', 'ru', '', Names[V], Bits(Values[V]), TimeToStr(Values[V], RuFs));
    Row('DateTimeToStr', 'en', '', Names[V], Bits(Values[V]), DateTimeToStr(Values[V], EnFs));
    Row('FormatDateTime', 'en', 'dddddd t', Names[V], Bits(Values[V]),
      FormatDateTime('dddddd t', Values[V], EnFs));
    Row('FormatDateTime', 'iso', 'ddddd tt', Names[V], Bits(Values[V]),
      FormatDateTime('ddddd tt', Values[V], IsoFs));
  end;
end;

procedure ParseRow(const Kind, SetName, S: string);
var
  D: TDateTime;
  F: TFormatSettings;
begin
  F := SettingsOf(SetName);
  try
    if Kind = 'StrToDate' then
      D := StrToDate(S, F)
    else if Kind = 'StrToTime' then
      D := StrToTime(S, F)
    else
      D := StrToDateTime(S, F);
    Row(Kind, SetName, S, '', '', Bits(D));
  except
    on E: Exception do
      Row(Kind, SetName, S, '', '', '!' + E.Message);
  end;
end;

procedure DateParseRows;
const
  Dates: array[0..21] of string = ('05.03.2003', '5.3.2003', ' 05.03.2003 ', '05.03.03',
    '05.03.49', '05.03.99', '31.12.1999', '29.02.2024', '29.02.2023', '32.01.2003', '00.01.2003',
    '05.13.2003', '05.03', '05/03/2003', '', 'abc', '05.03.2003x', '05..2003', '1.1.1',
    '01.01.0001', '31.12.9999', '05.03.12345');
  EnDates: array[0..4] of string = ('3/5/2003', '12/31/99', '2/29/2024', '13/1/2003', '3/5');
  IsoDates: array[0..3] of string = ('2003-03-05', '03-3-5', '2003-3-5', '2003-02-30');
  Times: array[0..17] of string = ('7:08', '07:08:09', '7', '23:59:59', '24:00', '12:60',
    '7:08:09,5', '7:08:09,123', '', 'x', '7:', '7:08:', ' 7 : 08 ', '7.08', '12:00:00:00',
    '0:0:0', '99', '1:2:3x');
  EnTimes: array[0..7] of string = ('7:08 AM', '7:08 PM', '12:00 AM', '12:00 PM', 'PM 3:15',
    '13:00 PM', '0:30 am', '11:59:59 pm');
  DateTimes: array[0..8] of string = ('05.03.2003 7:08', '05.03.2003 07:08:09',
    '05.03.2003', '7:08', '05.03.2003 x', '05.03.2003 25:00', '  05.03.2003   7:08  ',
    '05.03.2003 7:08:09,250', '');
  EnDateTimes: array[0..2] of string = ('3/5/2003 7:08 PM', '3/5/2003', '11:30 AM');
var
  I: Integer;
begin
  for I := Low(Dates) to High(Dates) do
    ParseRow('StrToDate', 'ru', Dates[I]);
  for I := Low(EnDates) to High(EnDates) do
    ParseRow('StrToDate', 'en', EnDates[I]);
  for I := Low(IsoDates) to High(IsoDates) do
    ParseRow('StrToDate', 'iso', IsoDates[I]);
  for I := Low(Times) to High(Times) do
    ParseRow('StrToTime', 'ru', Times[I]);
  for I := Low(EnTimes) to High(EnTimes) do
    ParseRow('StrToTime', 'en', EnTimes[I]);
  for I := Low(DateTimes) to High(DateTimes) do
    ParseRow('StrToDateTime', 'ru', DateTimes[I]);
  for I := Low(EnDateTimes) to High(EnDateTimes) do
    ParseRow('StrToDateTime', 'en', EnDateTimes[I]);
end;

{ ---- Format ---- }

procedure FormatRow(const Fmt, ArgText: string; const Args: array of const);
begin
  try
    Row('Format', 'ru', Fmt, ArgText, '', Format(Fmt, Args, RuFs));
  except
    on E: Exception do
      Row('Format', 'ru', Fmt, ArgText, '', '!' + E.Message);
  end;
end;

procedure FormatRows;
const
  Greeting: string = 'Привет';
var
  C, C2: Currency;
begin
  C := 1234.5;
  C2 := 12.3456;
  FormatRow('%d', 'i:-12', [-12]);
  FormatRow('%5d|%-5d|%.5d|%.5d', 'i:12|i:12|i:12|i:-12', [12, 12, 12, -12]);
  FormatRow('%d', 'l:9223372036854775807', [Int64(9223372036854775807)]);
  FormatRow('%u', 'i:-1', [-1]);
  FormatRow('%u', 'i:123', [123]);
  FormatRow('%x|%X|%.4x|%8x', 'i:255|i:255|i:255|i:-1', [255, 255, 255, -1]);
  FormatRow('%x', 'l:-1', [Int64(-1)]);
  FormatRow('%s|%.2s|%5s|%-5s|', 's:abc|s:abc|s:ab|s:ab', ['abc', 'abc', 'ab', 'ab']);
  FormatRow('%s', 's:Привет', [Greeting]);
  FormatRow('%f', 'd:1234.5', [1234.5]);
  FormatRow('%.0f|%.1f|%.3f|%10.2f|%-10.2f|', 'd:2.5|d:0.05|d:1.0005|d:1.5|d:1.5',
    [2.5, 0.05, 1.0005, 1.5, 1.5]);
  FormatRow('%2.2f', 'd:1.005', [1.005]);
  FormatRow('%n', 'd:1234567.891', [1234567.891]);
  FormatRow('%2.2n', 'd:-1234567.891', [-1234567.891]);
  FormatRow('%.0n', 'd:1234.5', [1234.5]);
  FormatRow('%m', 'd:1234.5', [1234.5]);
  FormatRow('%2.2m|%.0m', 'd:-1234.5|d:1234.5', [-1234.5, 1234.5]);
  FormatRow('%m', 'c:1234.5', [C]);
  FormatRow('%g', 'd:1234.5', [1234.5]);
  FormatRow('%g|%g|%g', 'd:1E20|d:0.00001|d:0.000001', [1E20, 0.00001, 0.000001]);
  FormatRow('%.3g|%.20g', 'd:123.456|d:0.1', [123.456, 0.1]);
  FormatRow('%e', 'd:1234.5', [1234.5]);
  FormatRow('%.3e|%e', 'd:1234.5|d:-0.000123', [1234.5, -0.000123]);
  FormatRow('%d', 'd:1.5', [1.5]);
  FormatRow('%f', 'i:5', [5]);
  FormatRow('%s', 'i:5', [5]);
  FormatRow('%d', 's:5', ['5']);
  FormatRow('%d %d', 'i:1', [1]);
  FormatRow('%1:s %0:s', 's:a|s:b', ['a', 'b']);
  FormatRow('%s %0:s %s', 's:a|s:b', ['a', 'b']);
  FormatRow('%*d|%-*d|%.*f', 'i:5|i:42|i:5|i:42|i:2|d:3.14159', [5, 42, 5, 42, 2, 3.14159]);
  FormatRow('%%|%5%|', '', []);
  FormatRow('100%', '', []);
  FormatRow('%q', 'i:1', [1]);
  FormatRow('%2:d', 'i:1', [1]);
  FormatRow('abc', 'i:1', [1]);
  FormatRow('%s', 's:', ['']);
  FormatRow('%5.1s|', 's:abc', ['abc']);
  FormatRow('%-8.3f|', 'd:-1.23456', [-1.23456]);
  FormatRow('%08.3f|', 'd:1.5', [1.5]);
  FormatRow('[%D]', 'i:7', [7]);
  FormatRow('%f', 'c:12.3456', [C2]);
  FormatRow('%.2f', 'd:1E16', [1E16]);
  FormatRow('%f', 'd:1E20', [1E20]);
  FormatRow('%n', 'd:1E20', [1E20]);
end;

begin
  InitSettings;
  FloatToStrRows;
  FloatToStrFRows;
  FormatFloatRows;
  CurrencyRows;
  StrToFloatRows;
  DateTimeRows;
  DateParseRows;
  FormatRows;
end.
