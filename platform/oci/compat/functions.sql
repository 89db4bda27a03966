-- Oracle functions of the SQL subset that PostgreSQL lacks or defines otherwise: TRUNC of a
-- date, the month arithmetic, INSTR and TO_CLOB. Errors that Oracle raises come with the state
-- "O" and the four digits of the Oracle number, which the error mapping turns back into it.

-- Oracle's date functions over the stand-in's DATE (timestamp(0)); the time of day stays
-- where Oracle keeps it.
CREATE OR REPLACE FUNCTION qoci.trunc(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.date_trunc('day', d)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION qoci.trunc(d timestamp, fmt text) RETURNS timestamp(0) LANGUAGE plpgsql
  STABLE AS $$
DECLARE
  f text := pg_catalog.upper(pg_catalog.btrim(fmt));
  day date := d::date;
  first date;
BEGIN
  IF d IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  CASE
    WHEN f IN ('CC', 'SCC') THEN
      -- centuries begin with their year 1: 2001, not 2000
      RETURN pg_catalog.make_date(pg_catalog.div(EXTRACT(year FROM d) - 1, 100)::integer * 100 + 1, 1, 1);
    WHEN f IN ('SYYYY', 'YYYY', 'YEAR', 'SYEAR', 'YYY', 'YY', 'Y') THEN
      RETURN pg_catalog.date_trunc('year', d);
    WHEN f IN ('IYYY', 'IYY', 'IY', 'I') THEN
      -- the Monday of ISO week 1
      first := pg_catalog.make_date(EXTRACT(isoyear FROM d)::integer, 1, 4);
      RETURN first - (EXTRACT(isodow FROM first)::integer - 1);
    WHEN f = 'Q' THEN
      RETURN pg_catalog.date_trunc('quarter', d);
    WHEN f IN ('MONTH', 'MON', 'MM', 'RM') THEN
      RETURN pg_catalog.date_trunc('month', d);
    WHEN f = 'WW' THEN
      -- weeks counted from the year's first day
      RETURN day - ((day - pg_catalog.date_trunc('year', d)::date) % 7);
    WHEN f = 'IW' THEN
      RETURN day - (EXTRACT(isodow FROM d)::integer - 1);
    WHEN f = 'W' THEN
      RETURN day - ((EXTRACT(day FROM d)::integer - 1) % 7);
    WHEN f IN ('DDD', 'DD', 'J') THEN
      RETURN day;
    WHEN f IN ('DAY', 'DY', 'D') THEN
      -- the first day of the session's territory's week: Sunday in AMERICA, Monday in Europe
      RETURN day - ((EXTRACT(dow FROM d)::integer - qoci.first_weekday() + 7) % 7);
    WHEN f IN ('HH', 'HH12', 'HH24') THEN
      RETURN pg_catalog.date_trunc('hour', d);
    WHEN f = 'MI' THEN
      RETURN pg_catalog.date_trunc('minute', d);
    ELSE
      RAISE EXCEPTION USING ERRCODE = 'O1821', MESSAGE = 'date format not recognized';
  END CASE;
END $$;
CREATE OR REPLACE FUNCTION qoci.add_months(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE sql
  IMMUTABLE AS $$
  SELECT CASE WHEN d::date = (pg_catalog.date_trunc('month', d) + interval '1 month - 1 day')::date
              -- the last day of a month goes to the last day of the other month
              THEN (pg_catalog.date_trunc('month', d) +
                    (pg_catalog.trunc(n)::integer + 1) * interval '1 month' - interval '1 day' +
                    d::time)::timestamp(0)
              ELSE (d + pg_catalog.trunc(n)::integer * interval '1 month')::timestamp(0) END $$;
CREATE OR REPLACE FUNCTION qoci.last_day(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE
  -- the time to the second: a fraction rounded up would carry into the next month
  AS $$ SELECT (pg_catalog.date_trunc('month', d) + interval '1 month - 1 day' +
                pg_catalog.date_trunc('second', d::time))::timestamp(0) $$;
-- Whole months when the days of the month match or both are their month's last; otherwise the
-- difference of days and times counts in 31sts of a month.
CREATE OR REPLACE FUNCTION qoci.months_between(d1 timestamp, d2 timestamp) RETURNS numeric
  LANGUAGE sql
  IMMUTABLE AS $$
  SELECT (EXTRACT(year FROM d1) * 12 + EXTRACT(month FROM d1)
          - EXTRACT(year FROM d2) * 12 - EXTRACT(month FROM d2))::numeric +
         CASE WHEN EXTRACT(day FROM d1) = EXTRACT(day FROM d2)
                OR (d1::date = qoci.last_day(d1)::date AND d2::date = qoci.last_day(d2)::date)
              THEN 0
              ELSE ((EXTRACT(day FROM d1) - EXTRACT(day FROM d2))::numeric +
                    (EXTRACT(epoch FROM d1::time) -
                     EXTRACT(epoch FROM d2::time))::numeric / 86400) / 31 END $$;
CREATE OR REPLACE FUNCTION qoci.next_day(d timestamp, weekday text) RETURNS timestamp(0)
  LANGUAGE plpgsql
  STABLE AS $$
DECLARE
  w text := pg_catalog.upper(pg_catalog.btrim(weekday));
  n integer;
  l text := qoci.nls_language(NULL);
BEGIN
  IF d IS NULL OR weekday IS NULL THEN
    RETURN NULL;
  END IF;
  -- a timestamp becomes a date first, its fraction rounded as CAST and ADD_MONTHS round it
  d := d::timestamp(0);
  -- another session language: its own names of days, full or short, from Sunday
  IF l <> 'AMERICAN' THEN
    FOR k IN 1 .. 7 LOOP
      IF qoci.upper(w) IN (qoci.upper((qoci.date_names(l, 'DAY'))[k]),
                           qoci.upper((qoci.date_names(l, 'DY'))[k])) THEN
        n := (k + 5) % 7 + 1;
      END IF;
    END LOOP;
    IF n IS NULL THEN
      RAISE EXCEPTION USING ERRCODE = 'O1846', MESSAGE = 'not a valid day of the week';
    END IF;
    RETURN d + ((n - EXTRACT(isodow FROM d)::integer + 6) % 7 + 1) * interval '1 day';
  END IF;
  -- ISO numbers: Monday 1 … Sunday 7; a name or its first three letters, English or Russian
  n := CASE
    WHEN w IN ('MONDAY', 'MON', 'ПОНЕДЕЛЬНИК', 'ПН') THEN 1
    WHEN w IN ('TUESDAY', 'TUE', 'ВТОРНИК', 'ВТ') THEN 2
    WHEN w IN ('WEDNESDAY', 'WED', 'СРЕДА', 'СР') THEN 3
    WHEN w IN ('THURSDAY', 'THU', 'ЧЕТВЕРГ', 'ЧТ') THEN 4
    WHEN w IN ('FRIDAY', 'FRI', 'ПЯТНИЦА', 'ПТ') THEN 5
    WHEN w IN ('SATURDAY', 'SAT', 'СУББОТА', 'СБ') THEN 6
    WHEN w IN ('SUNDAY', 'SUN', 'ВОСКРЕСЕНЬЕ', 'ВС') THEN 7 END;
  IF n IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O1846', MESSAGE = 'not a valid day of the week';
  END IF;
  RETURN d + ((n - EXTRACT(isodow FROM d)::integer + 6) % 7 + 1) * interval '1 day';
END $$;
-- INSTR: the position of the occurrence-th match at or after position; a negative position
-- counts from the end and searches backwards. Characters, counted from 1; 0 when none.
CREATE OR REPLACE FUNCTION qoci.instr(s text, sub text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1)
  RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p integer := pg_catalog.trunc(pos)::integer;
  k integer := pg_catalog.trunc(occurrence)::integer;
  len integer := pg_catalog.length(s);
  sublen integer := pg_catalog.length(sub);
  found integer := 0;
  i integer;
  step integer;
BEGIN
  IF s IS NULL OR sub IS NULL OR pos IS NULL OR occurrence IS NULL THEN
    RETURN NULL;
  END IF;
  IF k <= 0 THEN
    RAISE EXCEPTION USING ERRCODE = 'O1428',
      MESSAGE = pg_catalog.format('argument ''%s'' is out of range', k);
  END IF;
  IF p = 0 THEN
    RETURN 0;
  END IF;
  -- forwards from the position, or backwards from the position counted from the end
  step := CASE WHEN p > 0 THEN 1 ELSE -1 END;
  i := CASE WHEN p > 0 THEN p ELSE LEAST(len + p + 1, len - sublen + 1) END;
  WHILE i >= 1 AND i + sublen - 1 <= len LOOP
    IF pg_catalog.substr(s, i, sublen) = sub THEN
      found := found + 1;
      IF found = k THEN
        RETURN i;
      END IF;
    END IF;
    i := i + step;
  END LOOP;
  RETURN 0;
END $$;
-- A CONNECT BY hierarchy met a row that is its own ancestor.
CREATE OR REPLACE FUNCTION qoci.connect_by_loop() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'O1436', MESSAGE = 'CONNECT BY loop in user data';
END $$;
-- A text column of a recursive WITH keeps the length its first query gives it: a longer value
-- from the recursive rows is Oracle's error, never a value cut short.
CREATE OR REPLACE FUNCTION qoci.recursive_text(v text, n integer) RETURNS text LANGUAGE plpgsql
  IMMUTABLE AS $$
BEGIN
  IF pg_catalog.char_length(v) > n THEN
    RAISE EXCEPTION USING ERRCODE = 'O1489', MESSAGE = 'result of string concatenation is too long';
  END IF;
  RETURN v;
END $$;
-- CLOBs are large objects holding text in one encoding; text given to a CLOB column becomes one,
-- and text functions and LIKE read a CLOB's text, as Oracle converts between the two.
CREATE OR REPLACE FUNCTION qoci.clob_encoding() RETURNS name LANGUAGE sql IMMUTABLE
  AS $$ SELECT 'WIN1251'::name $$;
CREATE OR REPLACE FUNCTION qoci.clob_of(value text) RETURNS qoci.clob LANGUAGE sql VOLATILE
  AS $$ SELECT pg_catalog.lo_from_bytea(0, pg_catalog.convert_to(value, qoci.clob_encoding()))::qoci.clob $$;
CREATE OR REPLACE FUNCTION qoci.clob_of(value oid) RETURNS qoci.clob LANGUAGE sql IMMUTABLE
  AS $$ SELECT value::qoci.clob $$;
-- Read with a snapshot of its own, so that a CLOB the same query made (LENGTH(EMPTY_CLOB())) is
-- found.
CREATE OR REPLACE FUNCTION qoci.clob_text(value qoci.clob) RETURNS text LANGUAGE plpgsql VOLATILE
  AS $$ BEGIN RETURN pg_catalog.convert_from(pg_catalog.lo_get(value), qoci.clob_encoding()); END $$;
-- A CLOB that a call gives as its text already (NVL of a CLOB and a text, say).
CREATE OR REPLACE FUNCTION qoci.clob_text(value text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT value $$;
CREATE OR REPLACE FUNCTION qoci.clob_like(value qoci.clob, pattern text) RETURNS boolean
  LANGUAGE sql STABLE
  AS $$ SELECT qoci.clob_text(value) LIKE pattern $$;
CREATE OR REPLACE FUNCTION qoci.clob_not_like(value qoci.clob, pattern text) RETURNS boolean
  LANGUAGE sql
  STABLE AS $$ SELECT qoci.clob_text(value) NOT LIKE pattern $$;
CREATE OPERATOR qoci.~~ (LEFTARG = qoci.clob, RIGHTARG = text, FUNCTION = qoci.clob_like);
CREATE OPERATOR qoci.!~~ (LEFTARG = qoci.clob, RIGHTARG = text, FUNCTION = qoci.clob_not_like);
CREATE OR REPLACE FUNCTION qoci.length(value qoci.clob) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.length(qoci.clob_text(value))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.substr(value qoci.clob, pos numeric) RETURNS text LANGUAGE sql
  STABLE
  AS $$ SELECT pg_catalog.substr(qoci.clob_text(value), pos::integer) $$;
CREATE OR REPLACE FUNCTION qoci.substr(value qoci.clob, pos numeric, len numeric) RETURNS text
  LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.substr(qoci.clob_text(value), pos::integer, len::integer) $$;
CREATE OR REPLACE FUNCTION qoci.instr(value qoci.clob, sub text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT qoci.instr(qoci.clob_text(value), sub, pos, occurrence) $$;
CREATE OR REPLACE FUNCTION qoci.upper(value qoci.clob) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.upper(qoci.clob_text(value)) $$;
CREATE OR REPLACE FUNCTION qoci.lower(value qoci.clob) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.lower(qoci.clob_text(value)) $$;
-- Integers convert to oid as well: these keep TO_CHAR of an integer from meeting the CLOB one.
CREATE OR REPLACE FUNCTION qoci.to_char(value smallint) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.to_char(value::numeric) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value integer) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.to_char(value::numeric) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value bigint) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.to_char(value::numeric) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value qoci.clob) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.clob_text(value) $$;
CREATE OR REPLACE FUNCTION qoci.to_clob(value qoci.clob) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.clob_text(value) $$;
CREATE OR REPLACE FUNCTION qoci.to_clob(s text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT s $$;
CREATE OR REPLACE FUNCTION qoci.to_clob(value numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.to_char(value) $$;
-- ASCIISTR: ASCII stays; a backslash and every other character become \ and the four hex
-- digits of their UTF-16 units.
CREATE OR REPLACE FUNCTION qoci.asciistr(s text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  out text := '';
  c integer;
BEGIN
  IF s IS NULL OR s = '' THEN RETURN NULL; END IF;
  FOR i IN 1 .. pg_catalog.length(s) LOOP
    c := pg_catalog.ascii(pg_catalog.substr(s, i, 1));
    IF c < 128 AND c <> 92 THEN
      out := out || pg_catalog.substr(s, i, 1);
    ELSIF c < 65536 THEN
      out := out || '\' || pg_catalog.upper(pg_catalog.lpad(pg_catalog.to_hex(c), 4, '0'));
    ELSE
      c := c - 65536;
      out := out || '\' || pg_catalog.upper(pg_catalog.to_hex(55296 + (c >> 10)))
                 || '\' || pg_catalog.upper(pg_catalog.to_hex(56320 + (c & 1023)));
    END IF;
  END LOOP;
  RETURN out;
END $$;
-- UNISTR: \xxxx is the UTF-16 unit of those hex digits (a surrogate pair makes one
-- character), \\ a backslash.
CREATE OR REPLACE FUNCTION qoci.unistr(s text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  out text := '';
  i integer := 1;
  n integer;
  c integer;
  low integer;
BEGIN
  IF s IS NULL OR s = '' THEN RETURN NULL; END IF;
  n := pg_catalog.length(s);
  WHILE i <= n LOOP
    IF pg_catalog.substr(s, i, 1) <> '\' THEN
      out := out || pg_catalog.substr(s, i, 1);
      i := i + 1;
    ELSIF pg_catalog.substr(s, i + 1, 1) = '\' THEN
      out := out || '\';
      i := i + 2;
    ELSIF pg_catalog.substr(s, i + 1, 4) ~ '^[0-9A-Fa-f]{4}$' THEN
      c := ('x' || pg_catalog.substr(s, i + 1, 4))::bit(16)::integer;
      i := i + 5;
      IF c BETWEEN 55296 AND 56319 AND pg_catalog.substr(s, i, 1) = '\'
         AND pg_catalog.substr(s, i + 1, 4) ~ '^[Dd][C-Fc-f][0-9A-Fa-f]{2}$' THEN
        low := ('x' || pg_catalog.substr(s, i + 1, 4))::bit(16)::integer;
        c := 65536 + ((c - 55296) << 10) + (low - 56320);
        i := i + 5;
      END IF;
      IF c BETWEEN 55296 AND 57343 THEN c := 65533; END IF;
      IF c <> 0 THEN out := out || pg_catalog.chr(c); END IF;
    ELSE
      RAISE EXCEPTION USING ERRCODE = 'T0186',
        MESSAGE = '''\'' must be followed by four hexadecimal characters or another ''\''';
    END IF;
  END LOOP;
  RETURN out;
END $$;
-- A value SYS_CONNECT_BY_PATH adds to a path; one holding the separator is refused.
CREATE OR REPLACE FUNCTION qoci.path_part(value text, separator text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF pg_catalog.strpos(value, separator) > 0 THEN
    RAISE EXCEPTION USING ERRCODE = 'T0004', MESSAGE =
      'when using SYS_CONNECT_BY_PATH function, cannot have seperator as part of column value';
  END IF;
  RETURN value;
END $$;
