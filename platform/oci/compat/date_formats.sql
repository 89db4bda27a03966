-- Oracle's datetime format models read by the stand-in itself: the server's own reading takes
-- any unknown letter as text and any number as a date part, so a format Oracle refuses printed
-- letters, and a date it refuses was carried into the next month or refused under another
-- number. Here a format is split into Oracle's elements once (an unknown one is ORA-01821), TO_CHAR
-- writes each element (spelt years and numbers, ordinals, fill mode, fractions to the
-- TIMESTAMP's digits) and TO_DATE and TO_TIMESTAMP read the text element by element with
-- Oracle's errors for each field out of range. TIMESTAMP(n) is a domain per precision, the
-- session's timestamp format is kept beside its date format, and intervals of the two kinds do
-- not mix.

-- The elements of a datetime format, each an item of two letters and its text: 'E:' an element
-- as written, 'S:' a suffix of the element before it (TH, SP, SPTH, THSP), 'L:' punctuation,
-- 'Q:' quoted text, 'F:' FM and 'X:' FX. An element Oracle does not know is ORA-01821.
CREATE OR REPLACE FUNCTION qoci.date_elements(fmt text) RETURNS text[] LANGUAGE plpgsql
  IMMUTABLE STRICT AS $$
DECLARE
  known text[] := ARRAY['SYYYY', 'Y,YYY', 'SYEAR', 'MONTH', 'A.M.', 'P.M.', 'B.C.', 'A.D.',
    'SSSSS', 'YEAR', 'YYYY', 'IYYY', 'RRRR', 'HH24', 'HH12', 'YYY', 'IYY', 'DDD', 'DAY', 'MON',
    'SCC', 'TZH', 'TZM', 'TZR', 'TZD', 'YY', 'IY', 'RR', 'MM', 'DD', 'DY', 'HH', 'MI', 'SS', 'WW',
    'IW', 'CC', 'RM', 'AM', 'PM', 'AD', 'BC', 'DL', 'DS', 'TS', 'FM', 'FX', 'Y', 'I', 'Q', 'W', 'J',
    'D', 'X'];
  numeric text[] := ARRAY['SYYYY', 'YYYY', 'IYYY', 'RRRR', 'HH24', 'HH12', 'SSSSS', 'YYY', 'IYY',
    'DDD', 'SCC', 'YY', 'IY', 'RR', 'MM', 'DD', 'HH', 'MI', 'SS', 'WW', 'IW', 'CC', 'Y', 'I', 'Q',
    'W', 'J', 'D'];
  out text[] := '{}';
  i integer := 1;
  n integer := pg_catalog.length(fmt);
  c text;
  e text;
  u text;
  close integer;
  matched text;
BEGIN
  WHILE i <= n LOOP
    c := pg_catalog.substr(fmt, i, 1);
    IF c = '"' THEN
      close := pg_catalog.strpos(pg_catalog.substr(fmt, i + 1), '"');
      IF close = 0 THEN
        RAISE EXCEPTION USING ERRCODE = 'O1821', MESSAGE = 'date format not recognized';
      END IF;
      out := out || ('Q:' || pg_catalog.substr(fmt, i + 1, close - 1));
      i := i + close + 1;
      CONTINUE;
    END IF;
    IF c !~ '[[:alnum:]]' THEN
      out := out || ('L:' || c);
      i := i + 1;
      CONTINUE;
    END IF;
    u := pg_catalog.upper(pg_catalog.substr(fmt, i, 5));
    matched := NULL;
    IF u ~ '^FF[1-9]' THEN
      matched := pg_catalog.substr(fmt, i, 3);
    ELSIF u ~ '^FF' THEN
      matched := pg_catalog.substr(fmt, i, 2);
    ELSE
      FOREACH e IN ARRAY known LOOP
        IF pg_catalog.left(u, pg_catalog.length(e)) = e THEN
          matched := pg_catalog.substr(fmt, i, pg_catalog.length(e));
          EXIT;
        END IF;
      END LOOP;
    END IF;
    IF matched IS NULL THEN
      RAISE EXCEPTION USING ERRCODE = 'O1821', MESSAGE = 'date format not recognized';
    END IF;
    i := i + pg_catalog.length(matched);
    u := pg_catalog.upper(matched);
    IF u IN ('FM', 'FX') THEN
      out := out || (pg_catalog.left(u, 1) || ':' || u);
      CONTINUE;
    END IF;
    out := out || ('E:' || matched);
    -- TH, SP, SPTH and THSP follow a number
    IF u = ANY (numeric) THEN
      u := pg_catalog.upper(pg_catalog.substr(fmt, i, 4));
      matched := CASE WHEN u IN ('SPTH', 'THSP') THEN pg_catalog.substr(fmt, i, 4)
                      WHEN pg_catalog.left(u, 2) IN ('SP', 'TH') THEN pg_catalog.substr(fmt, i, 2)
                 END;
      IF matched IS NOT NULL THEN
        out := out || ('S:' || matched);
        i := i + pg_catalog.length(matched);
      END IF;
    END IF;
  END LOOP;
  RETURN out;
END $$;
-- A whole number in English words as Oracle spells it: ONE THOUSAND TWO HUNDRED THIRTY-FOUR.
CREATE OR REPLACE FUNCTION qoci.spell_number(n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE
  STRICT AS $$
DECLARE
  ones text[] := ARRAY['ONE', 'TWO', 'THREE', 'FOUR', 'FIVE', 'SIX', 'SEVEN', 'EIGHT', 'NINE',
    'TEN', 'ELEVEN', 'TWELVE', 'THIRTEEN', 'FOURTEEN', 'FIFTEEN', 'SIXTEEN', 'SEVENTEEN',
    'EIGHTEEN', 'NINETEEN'];
  tens text[] := ARRAY['TEN', 'TWENTY', 'THIRTY', 'FORTY', 'FIFTY', 'SIXTY', 'SEVENTY', 'EIGHTY',
    'NINETY'];
  scales bigint[] := ARRAY[1000000000, 1000000, 1000];
  names text[] := ARRAY['BILLION', 'MILLION', 'THOUSAND'];
  words text[] := '{}';
BEGIN
  IF n = 0 THEN
    RETURN 'ZERO';
  ELSIF n < 0 THEN
    RETURN 'MINUS ' || qoci.spell_number(-n);
  END IF;
  FOR i IN 1 .. 3 LOOP
    IF n >= scales[i] THEN
      words := words || (qoci.spell_number(n OPERATOR(pg_catalog./) scales[i]) || ' ' || names[i]);
      n := n % scales[i];
    END IF;
  END LOOP;
  IF n >= 100 THEN
    words := words || (ones[n OPERATOR(pg_catalog./) 100] || ' HUNDRED');
    n := n % 100;
  END IF;
  IF n >= 20 THEN
    words := words || (tens[n OPERATOR(pg_catalog./) 10] || CASE WHEN n % 10 > 0 THEN '-' || ones[n % 10] ELSE '' END);
  ELSIF n > 0 THEN
    words := words || ones[n];
  END IF;
  RETURN pg_catalog.array_to_string(words, ' ');
END $$;
-- The ordinal of spelt words: its last word as FIRST, SECOND, TWELFTH, TWENTIETH, HUNDREDTH.
CREATE OR REPLACE FUNCTION qoci.spell_ordinal(words text) RETURNS text LANGUAGE sql IMMUTABLE
  STRICT AS $$
  SELECT m[1] || CASE m[2] WHEN 'ONE' THEN 'FIRST' WHEN 'TWO' THEN 'SECOND' WHEN 'THREE' THEN 'THIRD'
                           WHEN 'FIVE' THEN 'FIFTH' WHEN 'EIGHT' THEN 'EIGHTH' WHEN 'NINE' THEN 'NINTH'
                           WHEN 'TWELVE' THEN 'TWELFTH' WHEN 'ZERO' THEN 'ZEROTH'
                           ELSE CASE WHEN m[2] LIKE '%Y' THEN pg_catalog.left(m[2], -1) || 'IETH'
                                     ELSE m[2] || 'TH' END END
    FROM pg_catalog.regexp_match(words, '^(.*?)([A-Z]+)$') m $$;
-- A year spelt as Oracle's YEAR writes it: NINETEEN EIGHTY-ONE, TWO THOUSAND FIVE, TWENTY TEN.
CREATE OR REPLACE FUNCTION qoci.spell_year(y integer) RETURNS text LANGUAGE sql IMMUTABLE STRICT
  AS $$
  SELECT CASE WHEN hi = 0 THEN qoci.spell_number(lo)
              WHEN lo = 0 AND hi % 10 = 0 THEN qoci.spell_number(hi OPERATOR(pg_catalog./) 10) || ' THOUSAND'
              WHEN lo = 0 THEN qoci.spell_number(hi) || ' HUNDRED'
              WHEN hi % 10 = 0 AND lo < 10
              THEN qoci.spell_number(hi OPERATOR(pg_catalog./) 10) || ' THOUSAND ' || qoci.spell_number(lo)
              ELSE qoci.spell_number(hi) || ' ' || qoci.spell_number(lo) END
    FROM (SELECT pg_catalog.abs(y) OPERATOR(pg_catalog./) 100 AS hi, pg_catalog.abs(y) % 100 AS lo) p $$;
-- Spelt words in the case the element is written in: DDSP upper case, Ddsp capitalised, ddsp
-- lower case (the first two letters decide, as for names).
CREATE OR REPLACE FUNCTION qoci.element_case(words text, element text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN pg_catalog.left(element, 1) = pg_catalog.lower(pg_catalog.left(element, 1))
              THEN pg_catalog.lower(words)
              WHEN pg_catalog.length(element) > 1 AND pg_catalog.substr(element, 2, 1)
                   = pg_catalog.lower(pg_catalog.substr(element, 2, 1))
              THEN pg_catalog.initcap(words)
              ELSE words END $$;
-- Text as the server's to_char copies it.
CREATE OR REPLACE FUNCTION qoci.format_literal(value text) RETURNS text LANGUAGE sql IMMUTABLE
  STRICT AS $$
  SELECT '"' || pg_catalog.replace(pg_catalog.replace(value, '\', '\\'), '"', '\"') || '"' $$;
-- An Oracle datetime format as the server's to_char takes it for this value: spelt elements and
-- years written in, fill mode on each element it covers, a bare FF as the fraction's digits.
CREATE OR REPLACE FUNCTION qoci.output_date_format(value timestamp, fmt text, digits integer)
  RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  items text[] := qoci.date_elements(fmt);
  out text := '';
  fill boolean := false;
  k integer;
  item text;
  e text;
  u text;
  p text;
  suffix text;
  words text;
  secs integer;
  -- the day of the week counted from the first day of the session's territory's week
  weekday integer := (EXTRACT(dow FROM value)::integer - qoci.first_weekday() + 7) % 7 + 1;
BEGIN
  IF items IS NULL THEN
    RETURN NULL;
  END IF;
  FOR k IN 1 .. pg_catalog.cardinality(items) LOOP
    item := items[k];
    e := pg_catalog.substr(item, 3);
    u := pg_catalog.upper(e);
    CASE pg_catalog.left(item, 2)
      WHEN 'Q:' THEN out := out || qoci.format_literal(e); CONTINUE;
      WHEN 'L:' THEN out := out || qoci.format_literal(e); CONTINUE;
      WHEN 'F:' THEN fill := NOT fill; CONTINUE;
      WHEN 'X:' THEN CONTINUE;
      WHEN 'S:' THEN CONTINUE;
      ELSE NULL;
    END CASE;
    suffix := CASE WHEN k < pg_catalog.cardinality(items) AND pg_catalog.left(items[k + 1], 2) = 'S:'
                   THEN pg_catalog.substr(items[k + 1], 3) END;
    -- the server's name of the element; names keep the case they are written in
    p := CASE
      WHEN u IN ('MONTH', 'MON', 'DAY', 'DY', 'RM', 'AM', 'PM', 'A.M.', 'P.M.', 'AD', 'BC',
                 'A.D.', 'B.C.') THEN
        CASE WHEN u IN ('PM', 'P.M.') THEN pg_catalog.translate(u, 'P', 'A')
             WHEN u = 'AD' THEN 'BC' WHEN u = 'A.D.' THEN 'B.C.' ELSE u END
      WHEN u IN ('RRRR', 'SYYYY') THEN 'YYYY'
      WHEN u = 'RR' THEN 'YY'
      WHEN u = 'SCC' THEN 'CC'
      WHEN u IN ('TZR', 'TZD') THEN 'TZ'
      ELSE u END;
    IF u IN ('MONTH', 'MON', 'DAY', 'DY', 'RM', 'AM', 'PM', 'A.M.', 'P.M.', 'AD', 'BC', 'A.D.',
             'B.C.') THEN
      p := CASE WHEN pg_catalog.left(e, 1) = pg_catalog.lower(pg_catalog.left(e, 1))
                THEN pg_catalog.lower(p)
                WHEN u IN ('MONTH', 'MON', 'DAY', 'DY') AND pg_catalog.substr(e, 2, 1)
                     = pg_catalog.lower(pg_catalog.substr(e, 2, 1))
                THEN pg_catalog.initcap(p)
                ELSE p END;
    END IF;
    IF u IN ('YEAR', 'SYEAR') THEN
      words := qoci.spell_year(EXTRACT(year FROM value)::integer);
      IF u = 'SYEAR' THEN
        words := CASE WHEN EXTRACT(year FROM value) < 0 THEN '-' WHEN fill THEN '' ELSE ' ' END
                 || words;
      END IF;
      out := out || qoci.format_literal(qoci.element_case(words, pg_catalog.substr(e, pg_catalog.length(e) - 3)));
      CONTINUE;
    END IF;
    IF u = 'SYYYY' THEN
      out := out || CASE WHEN EXTRACT(year FROM value) < 0 THEN '-' WHEN fill THEN '' ELSE ' ' END;
    END IF;
    -- the server writes a century before Christ with its sign, one after it with none
    IF u = 'SCC' AND EXTRACT(year FROM value) > 0 AND NOT fill THEN
      out := out || ' ';
    END IF;
    -- seconds of the day: five digits
    IF u = 'SSSSS' AND value IS NOT NULL THEN
      secs := EXTRACT(hour FROM value)::integer * 3600 + EXTRACT(minute FROM value)::integer * 60
              + pg_catalog.floor(EXTRACT(second FROM value))::integer;
      out := out || qoci.format_literal(CASE WHEN fill THEN secs::text
                                             ELSE pg_catalog.lpad(secs::text, 5, '0') END);
      CONTINUE;
    END IF;
    IF suffix IS NOT NULL AND pg_catalog.upper(suffix) <> 'TH' THEN
      -- a spelt number, an ordinal with TH
      words := qoci.spell_number(CASE WHEN u = 'D' THEN weekday
                                      ELSE pg_catalog.to_char(value, 'FM' || p)::bigint END);
      IF pg_catalog.upper(suffix) <> 'SP' THEN
        words := qoci.spell_ordinal(words);
      END IF;
      out := out || qoci.format_literal(qoci.element_case(words, e));
      CONTINUE;
    END IF;
    IF u = 'X' THEN
      -- the radix character is the session's decimal character
      out := out || qoci.format_literal(qoci.decimal_character());
      CONTINUE;
    END IF;
    IF u = 'D' AND value IS NOT NULL THEN
      out := out || qoci.format_literal(weekday || CASE WHEN suffix IS NULL THEN ''
        ELSE qoci.element_case(CASE weekday WHEN 1 THEN 'ST' WHEN 2 THEN 'ND' WHEN 3 THEN 'RD'
                                            ELSE 'TH' END, suffix) END);
      CONTINUE;
    END IF;
    IF u = 'DS' THEN
      p := 'MM/DD/YYYY';
    ELSIF u = 'DL' THEN
      p := 'FMDay, FMMonth FMDD, YYYY';
    ELSIF u = 'TS' THEN
      p := 'FMHH:MI:SS AM';
    ELSIF u = 'FF' THEN
      p := CASE WHEN digits <= 0 THEN '' WHEN digits <= 6 THEN 'FF' || digits
                ELSE 'US"' || pg_catalog.repeat('0', digits - 6) || '"' END;
    ELSIF u ~ '^FF[7-9]$' THEN
      p := 'US"' || pg_catalog.repeat('0', pg_catalog.right(u, 1)::integer - 6) || '"';
    END IF;
    out := out || CASE WHEN fill AND p <> '' THEN 'FM' ELSE '' END || p || coalesce(suffix, '');
  END LOOP;
  RETURN out;
END $$;
CREATE OR REPLACE FUNCTION qoci.output_date_format(fmt text) RETURNS text LANGUAGE sql IMMUTABLE
  STRICT AS $$ SELECT qoci.output_date_format(NULL::timestamp, fmt, 6) $$;
CREATE OR REPLACE FUNCTION qoci.date_format(fmt text) RETURNS text LANGUAGE sql IMMUTABLE
  STRICT AS $$ SELECT qoci.output_date_format(NULL::timestamp, fmt, 6) $$;
-- TO_CHAR of a date or timestamp, in the session's date language when it has one; a fraction
-- has six digits unless the TIMESTAMP's type says otherwise.
CREATE OR REPLACE FUNCTION qoci.format_date(value timestamp, fmt text, language text,
  digits integer) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT pg_catalog.to_char(value, qoci.output_date_format(value,
           CASE WHEN language IS NULL THEN fmt
                ELSE qoci.localized_format(value, fmt, language) END, digits)) $$;
CREATE OR REPLACE FUNCTION qoci.session_date_language() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN coalesce(pg_catalog.current_setting('qoci.nls_date_language', true), '') = ''
                    THEN NULL ELSE qoci.nls_language(NULL) END $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamp, fmt text) RETURNS text LANGUAGE sql
  STABLE AS $$ SELECT qoci.format_date(value, fmt, qoci.session_date_language(), 6) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamptz, fmt text) RETURNS text LANGUAGE sql
  STABLE AS $$
  SELECT pg_catalog.to_char(value, qoci.output_date_format(value::timestamp, fmt, 6)) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamp, fmt text, nls text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.format_date(value, fmt, qoci.nls_language(nls), 6) $$;
-- The format of a DATE variable that asks for a fraction of a second: refused as the call runs.
CREATE OR REPLACE FUNCTION qoci.fraction_of_date(fmt text) RETURNS text LANGUAGE plpgsql VOLATILE
  AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'O1821', MESSAGE = 'date format not recognized';
END $$;
-- One number of a date's text: up to width digits after any blanks; NULL where none.
CREATE OR REPLACE FUNCTION qoci.read_date_number(value text, INOUT pos integer, width integer,
  OUT digits text) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  WHILE pg_catalog.substr(value, pos, 1) = ' ' LOOP
    pos := pos + 1;
  END LOOP;
  digits := (pg_catalog.regexp_match(pg_catalog.substr(value, pos),
                                     '^[0-9]{1,' || width || '}'))[1];
  pos := pos + coalesce(pg_catalog.length(digits), 0);
END $$;
-- The first of the names (upper case) that the text has at pos, after any blanks: its place in
-- the list, NULL where none.
CREATE OR REPLACE FUNCTION qoci.read_date_name(value text, INOUT pos integer, names text[],
  OUT k integer) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  WHILE pg_catalog.substr(value, pos, 1) = ' ' LOOP
    pos := pos + 1;
  END LOOP;
  FOR i IN 1 .. pg_catalog.cardinality(names) LOOP
    IF pg_catalog.upper(pg_catalog.substr(value, pos, pg_catalog.length(names[i]))) = names[i] THEN
      k := i;
      pos := pos + pg_catalog.length(names[i]);
      RETURN;
    END IF;
  END LOOP;
END $$;
-- The field an input element gives, where more elements give the same one.
CREATE OR REPLACE FUNCTION qoci.date_element_group(u text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$
  SELECT CASE WHEN u IN ('SYYYY', 'YYYY', 'YYY', 'YY', 'Y', 'RR', 'RRRR', 'Y,YYY') THEN 'year'
              WHEN u IN ('HH', 'HH12', 'HH24') THEN 'hour'
              WHEN u IN ('MM', 'MON', 'MONTH', 'RM') THEN 'month'
              WHEN u IN ('D', 'DY', 'DAY') THEN 'weekday'
              WHEN u IN ('AM', 'PM', 'A.M.', 'P.M.') THEN 'meridian'
              WHEN u IN ('AD', 'BC', 'A.D.', 'B.C.') THEN 'era' END $$;
-- TO_DATE and TO_TIMESTAMP: the text read element by element of the format, as Oracle reads it
-- (punctuation matches any punctuation, a number may be shorter than its element, names in any
-- case, a text that ends early leaves the rest at Oracle's defaults: this year, this month, the
-- first day, midnight), each field out of range with Oracle's own error.
CREATE OR REPLACE FUNCTION qoci.parse_datetime(value text, fmt text) RETURNS timestamp
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  items text[] := qoci.date_elements(fmt);
  now timestamp := pg_catalog.statement_timestamp()::timestamp;
  n integer := pg_catalog.length(value);
  pos integer := 1;
  exact boolean := false;
  width integer;
  item text;
  e text;
  u text;
  digits text;
  word text;
  seen text[] := '{}';
  groups text[] := '{}';
  grp text;
  y integer;
  mon integer;
  d integer;
  hh integer := 0;
  mi integer := 0;
  ss integer := 0;
  frac numeric := 0;
  doy integer;
  julian integer;
  weekday integer;
  day_read boolean := true;
  secs integer;
  pm boolean;
  bc boolean := false;
  low integer;
  high integer;
  code text;
  message text;
  v integer;
  k integer;
  last_day integer;
  result timestamp;
BEGIN
  IF value IS NULL OR items IS NULL THEN
    RETURN NULL;
  END IF;
  -- the format first: each element given once, one of a kind, and one a date can be read by
  FOREACH item IN ARRAY items LOOP
    u := pg_catalog.upper(pg_catalog.substr(item, 3));
    IF pg_catalog.left(item, 2) <> 'E:' THEN
      CONTINUE;
    END IF;
    IF u IN ('YEAR', 'SYEAR', 'CC', 'SCC', 'WW', 'W', 'IW', 'IYYY', 'IYY', 'IY', 'I', 'Q', 'TS',
             'TZR', 'TZD', 'TZH', 'TZM', 'DL') THEN
      RAISE EXCEPTION USING ERRCODE = 'O1820', MESSAGE = 'format code cannot appear in date input format';
    END IF;
    IF u = ANY (seen) THEN
      RAISE EXCEPTION USING ERRCODE = 'O1810', MESSAGE = 'format code appears twice';
    END IF;
    seen := seen || u;
    grp := qoci.date_element_group(u);
    IF grp IS NOT NULL AND grp = ANY (groups) THEN
      CASE grp
        WHEN 'year' THEN
          RAISE EXCEPTION USING ERRCODE = 'O1812', MESSAGE = 'year may only be specified once';
        WHEN 'hour' THEN
          RAISE EXCEPTION USING ERRCODE = 'O1813', MESSAGE = 'hour may only be specified once';
        WHEN 'month' THEN
          RAISE EXCEPTION USING ERRCODE = 'O1816', MESSAGE = 'month may only be specified once';
        WHEN 'weekday' THEN
          RAISE EXCEPTION USING ERRCODE = 'O1817', MESSAGE = 'day of week may only be specified once';
        WHEN 'meridian' THEN
          RAISE EXCEPTION USING ERRCODE = 'O1814', MESSAGE = 'AM/PM conflicts with use of A.M./P.M.';
        ELSE
          RAISE EXCEPTION USING ERRCODE = 'O1815', MESSAGE = 'BC/AD conflicts with use of B.C./A.D.';
      END CASE;
    END IF;
    groups := groups || grp;
    IF ('HH24' = ANY (seen) AND grp = 'meridian') OR (u = 'HH24' AND 'meridian' = ANY (groups)) THEN
      RAISE EXCEPTION USING ERRCODE = 'O1818', MESSAGE = '''HH24'' precludes use of meridian indicator';
    END IF;
    IF (u = 'J' AND 'DDD' = ANY (seen)) OR (u = 'DDD' AND 'J' = ANY (seen)) THEN
      RAISE EXCEPTION USING ERRCODE = 'O1811', MESSAGE = 'Julian date precludes use of day of year';
    END IF;
  END LOOP;
  seen := '{}';
  groups := '{}';
  FOREACH item IN ARRAY items LOOP
    e := pg_catalog.substr(item, 3);
    u := pg_catalog.upper(e);
    -- FX: the text must match the format exactly, until another FX
    IF pg_catalog.left(item, 2) = 'F:' AND u = 'FX' THEN
      exact := NOT exact;
      CONTINUE;
    END IF;
    IF pg_catalog.left(item, 2) = 'F:' THEN
      CONTINUE;
    END IF;
    IF pg_catalog.left(item, 2) = 'S:' THEN
      IF u <> 'TH' THEN
        RAISE EXCEPTION USING ERRCODE = 'O1820', MESSAGE = 'format code cannot appear in date input format';
      END IF;
      -- the ordinal's letters after the number (1ST, 2nd)
      IF pg_catalog.upper(pg_catalog.substr(value, pos, 2)) IN ('ST', 'ND', 'RD', 'TH') THEN
        pos := pos + 2;
      END IF;
      CONTINUE;
    END IF;
    IF pos > n THEN
      EXIT;  -- the text ended: the rest of the format keeps its defaults
    END IF;
    IF pg_catalog.left(item, 2) = 'L:' AND exact THEN
      IF pg_catalog.substr(value, pos, pg_catalog.length(e)) <> e THEN
        RAISE EXCEPTION USING ERRCODE = 'O1861', MESSAGE = 'literal does not match format string';
      END IF;
      pos := pos + pg_catalog.length(e);
      CONTINUE;
    END IF;
    IF pg_catalog.left(item, 2) = 'L:' THEN
      -- punctuation or blanks of the format match any run of them in the text
      WHILE pos <= n AND pg_catalog.substr(value, pos, 1) !~ '[[:alnum:]]' LOOP
        pos := pos + 1;
      END LOOP;
      CONTINUE;
    END IF;
    IF pg_catalog.left(item, 2) = 'Q:' THEN
      WHILE pos <= n AND pg_catalog.substr(value, pos, 1) = ' ' AND pg_catalog.left(e, 1) <> ' ' LOOP
        pos := pos + 1;
      END LOOP;
      IF qoci.upper(pg_catalog.substr(value, pos, pg_catalog.length(e))) = qoci.upper(e) THEN
        pos := pos + pg_catalog.length(e);
      ELSE
        RAISE EXCEPTION USING ERRCODE = 'O1861', MESSAGE = 'literal does not match format string';
      END IF;
      CONTINUE;
    END IF;
    grp := qoci.date_element_group(u);
    -- names
    IF u IN ('MON', 'MONTH') OR (u = 'MM' AND pg_catalog.substr(value, pos, 1) ~ '[[:alpha:]]') THEN
      SELECT r.pos, r.k INTO pos, k FROM qoci.read_date_name(value, pos, ARRAY['JANUARY',
        'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', 'SEPTEMBER', 'OCTOBER',
        'NOVEMBER', 'DECEMBER', 'JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP',
        'OCT', 'NOV', 'DEC']) r;
      -- MM takes a month's name in place of its number; other letters are no number
      IF k IS NULL AND u = 'MM' THEN
        RAISE EXCEPTION USING ERRCODE = 'O1858',
          MESSAGE = 'a non-numeric character was found where a numeric was expected';
      ELSIF k IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'O1843', MESSAGE = 'not a valid month';
      END IF;
      mon := (k - 1) % 12 + 1;
      CONTINUE;
    END IF;
    IF u IN ('DAY', 'DY') THEN
      SELECT r.pos, r.k INTO pos, k FROM qoci.read_date_name(value, pos, ARRAY['SUNDAY', 'MONDAY',
        'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY', 'SUN', 'MON', 'TUE', 'WED',
        'THU', 'FRI', 'SAT']) r;
      IF k IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'O1846', MESSAGE = 'not a valid day of the week';
      END IF;
      weekday := (k - 1) % 7;
      CONTINUE;
    END IF;
    IF grp IN ('meridian', 'era') THEN
      WHILE pg_catalog.substr(value, pos, 1) = ' ' LOOP pos := pos + 1; END LOOP;
      word := pg_catalog.upper(pg_catalog.substr(value, pos, 4));
      IF word ~ '^[AP]\.M\.' OR word ~ '^[AB]\.[DC]\.' THEN
        pos := pos + 4;
      ELSIF pg_catalog.left(word, 2) IN ('AM', 'PM', 'AD', 'BC') THEN
        pos := pos + 2;
        word := pg_catalog.left(word, 2);
      ELSIF grp = 'meridian' THEN
        RAISE EXCEPTION USING ERRCODE = 'O1855', MESSAGE = 'AM/A.M. or PM/P.M. required';
      ELSE
        RAISE EXCEPTION USING ERRCODE = 'O1856', MESSAGE = 'BC/B.C. or AD/A.D. required';
      END IF;
      IF grp = 'meridian' THEN
        pm := pg_catalog.left(word, 1) = 'P';
      ELSE
        bc := pg_catalog.left(word, 1) = 'B';
      END IF;
      CONTINUE;
    END IF;
    IF u = 'RM' THEN
      SELECT r.pos, r.k INTO pos, k FROM qoci.read_date_name(value, pos, ARRAY['XII', 'XI', 'X',
        'IX', 'VIII', 'VII', 'VI', 'V', 'IV', 'III', 'II', 'I']) r;
      IF k IS NULL THEN
        RAISE EXCEPTION USING ERRCODE = 'O1843', MESSAGE = 'not a valid month';
      END IF;
      mon := 13 - k;
      CONTINUE;
    END IF;
    IF u = 'X' THEN
      -- the radix character as the session writes it, or a point
      IF pg_catalog.substr(value, pos, 1) IN ('.', qoci.decimal_character()) THEN
        pos := pos + 1;
      END IF;
      CONTINUE;
    END IF;
    -- numbers
    IF u = 'SYYYY' AND pg_catalog.substr(value, pos, 1) IN ('-', '+') THEN
      bc := pg_catalog.substr(value, pos, 1) = '-';
      pos := pos + 1;
    END IF;
    width := CASE WHEN u IN ('SYYYY', 'YYYY', 'RRRR') THEN 4 WHEN u IN ('YY', 'RR') THEN
                    CASE WHEN exact THEN 2 ELSE 4 END
                  WHEN u IN ('YYY', 'DDD') THEN 3
                  WHEN u = 'Y,YYY' THEN 1 WHEN u IN ('Y', 'D') THEN 1 WHEN u = 'SSSSS' THEN 5
                  WHEN u = 'J' THEN 7 WHEN u LIKE 'FF%' THEN 9 ELSE 2 END;
    SELECT r.pos, r.digits INTO pos, digits FROM qoci.read_date_number(value, pos, width) r;
    IF exact AND digits IS NOT NULL AND pg_catalog.length(digits) <> width
       AND u NOT IN ('J', 'Y,YYY') AND u NOT LIKE 'FF%' THEN
      RAISE EXCEPTION USING ERRCODE = 'O1862',
        MESSAGE = 'the numeric value does not match the length of the format item';
    END IF;
    IF digits IS NULL THEN
      IF pos > n THEN
        EXIT;
      END IF;
      RAISE EXCEPTION USING ERRCODE = 'O1858',
        MESSAGE = 'a non-numeric character was found where a numeric was expected';
    END IF;
    IF u = 'Y,YYY' THEN
      IF pg_catalog.substr(value, pos, 1) = ',' THEN pos := pos + 1; END IF;
      SELECT r.pos, r.digits INTO pos, word FROM qoci.read_date_number(value, pos, 3) r;
      digits := digits || coalesce(word, '');
    END IF;
    IF u LIKE 'FF%' THEN
      frac := ('0.' || digits)::numeric;
      CONTINUE;
    END IF;
    v := digits::integer;
    CASE
      WHEN grp = 'year' THEN
        y := CASE WHEN u = 'RR' OR (u = 'RRRR' AND pg_catalog.length(digits) <= 2)
                  THEN qoci.rr_year(v)
                  WHEN u = 'YY' AND pg_catalog.length(digits) <= 2
                  THEN (EXTRACT(year FROM now)::integer OPERATOR(pg_catalog./) 100) * 100 + v
                  WHEN u = 'YYY' THEN (EXTRACT(year FROM now)::integer OPERATOR(pg_catalog./) 1000) * 1000 + v
                  WHEN u = 'Y' THEN (EXTRACT(year FROM now)::integer OPERATOR(pg_catalog./) 10) * 10 + v
                  ELSE v END;
        IF y = 0 THEN
          RAISE EXCEPTION USING ERRCODE = 'O1841',
            MESSAGE = '(full) year must be between -4713 and +9999, and not be 0';
        END IF;
      ELSE
        -- each field's range and Oracle's error outside it
        SELECT r.lo, r.hi, r.code, r.message INTO low, high, code, message
          FROM (VALUES ('MM', 1, 12, 'O1843', 'not a valid month'),
                       ('DD', 1, 31, 'O1847', 'day of month must be between 1 and last day of month'),
                       ('DDD', 1, 366, 'O1848', 'day of year must be between 1 and 365 (366 for leap year)'),
                       ('D', 1, 7, 'O1846', 'not a valid day of the week'),
                       ('HH24', 0, 23, 'O1850', 'hour must be between 0 and 23'),
                       ('HH', 1, 12, 'O1849', 'hour must be between 1 and 12'),
                       ('HH12', 1, 12, 'O1849', 'hour must be between 1 and 12'),
                       ('MI', 0, 59, 'O1851', 'minutes must be between 0 and 59'),
                       ('SS', 0, 59, 'O1852', 'seconds must be between 0 and 59'),
                       ('SSSSS', 0, 86399, 'O1853', 'seconds in day must be between 0 and 86399'),
                       ('J', 1, 5373484, 'O1854', 'julian date must be between 1 and 5373484'))
               r (e, lo, hi, code, message)
         WHERE r.e = u;
        IF v NOT BETWEEN low AND high THEN
          RAISE EXCEPTION USING ERRCODE = code, MESSAGE = message;
        END IF;
        CASE u
          WHEN 'MM' THEN mon := v;
          WHEN 'DD' THEN d := v;
          WHEN 'DDD' THEN doy := v;
          WHEN 'HH24', 'HH', 'HH12' THEN hh := v;
          WHEN 'MI' THEN mi := v;
          WHEN 'SS' THEN ss := v;
          WHEN 'SSSSS' THEN secs := v;
          WHEN 'J' THEN julian := v;
          ELSE NULL;
        END CASE;
    END CASE;
  END LOOP;
  IF pg_catalog.btrim(pg_catalog.substr(value, pos)) <> '' THEN
    RAISE EXCEPTION USING ERRCODE = 'O1830',
      MESSAGE = 'date format picture ends before converting entire input string';
  END IF;
  IF pm IS NOT NULL THEN
    hh := hh % 12 + CASE WHEN pm THEN 12 ELSE 0 END;
  END IF;
  IF secs IS NOT NULL THEN
    hh := secs OPERATOR(pg_catalog./) 3600; mi := (secs OPERATOR(pg_catalog./) 60) % 60; ss := secs % 60;
  END IF;
  IF julian IS NOT NULL THEN
    result := pg_catalog.to_date(julian::text, 'J')::timestamp;
  ELSE
    y := coalesce(y, EXTRACT(year FROM now)::integer);
    IF bc THEN y := -y; END IF;
    IF doy IS NOT NULL THEN
      IF doy = 366 AND NOT (y % 4 = 0 AND (y % 100 <> 0 OR y % 400 = 0)) THEN
        RAISE EXCEPTION USING ERRCODE = 'O1848',
          MESSAGE = 'day of year must be between 1 and 365 (366 for leap year)';
      END IF;
      result := pg_catalog.make_date(y, 1, 1)::timestamp + (doy - 1) * interval '1 day';
    ELSE
      day_read := d IS NOT NULL;
      mon := coalesce(mon, EXTRACT(month FROM now)::integer);
      d := coalesce(d, 1);
      last_day := EXTRACT(day FROM pg_catalog.make_date(y, mon, 1) + interval '1 month - 1 day');
      IF d > last_day THEN
        RAISE EXCEPTION USING ERRCODE = 'O1839', MESSAGE = 'date not valid for month specified';
      END IF;
      result := pg_catalog.make_date(y, mon, d)::timestamp;
    END IF;
  END IF;
  -- a day of the week read beside the date must be that date's
  IF weekday IS NOT NULL AND day_read AND EXTRACT(dow FROM result)::integer <> weekday THEN
    RAISE EXCEPTION USING ERRCODE = 'O1835', MESSAGE = 'day of week conflicts with Julian date';
  END IF;
  RETURN result + pg_catalog.make_interval(hours => hh, mins => mi, secs => ss + frac);
END $$;
-- Without an NLS argument the names are those of the session's NLS_DATE_LANGUAGE.
CREATE OR REPLACE FUNCTION qoci.to_date(value text, mask text) RETURNS timestamp(0)
  LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN coalesce(qoci.session_date_language(), 'AMERICAN') = 'AMERICAN'
              THEN qoci.parse_datetime(value, mask)::timestamp(0)
              ELSE qoci.to_date(value, mask, NULL) END $$;
CREATE OR REPLACE FUNCTION qoci.to_timestamp(value text, fmt text) RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT qoci.parse_datetime(value, fmt) $$;
-- An interval is YEAR TO MONTH or DAY TO SECOND, never both: the server's one interval type
-- holds months and days apart, so a value with months only is of the first kind, one with days
-- or time only of the second. Oracle adds and compares within one kind only.
CREATE OR REPLACE FUNCTION qoci.interval_kind(v interval) RETURNS text LANGUAGE sql IMMUTABLE
  STRICT AS $$
  SELECT CASE WHEN m <> 0 AND (v OPERATOR(pg_catalog.-) pg_catalog.make_interval(months => m))
                              OPERATOR(pg_catalog.=) '0'::interval
              THEN 'INTERVAL YEAR TO MONTH'
              WHEN m = 0 AND v OPERATOR(pg_catalog.<>) '0'::interval
              THEN 'INTERVAL DAY TO SECOND' END
    FROM (SELECT (EXTRACT(year FROM v) * 12 + EXTRACT(month FROM v))::integer AS m) f $$;
CREATE OR REPLACE FUNCTION qoci.same_interval_kind(a interval, b interval, arithmetic boolean)
  RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  ka text := qoci.interval_kind(a);
  kb text := qoci.interval_kind(b);
BEGIN
  IF ka IS NOT NULL AND kb IS NOT NULL AND ka <> kb THEN
    IF arithmetic THEN
      RAISE EXCEPTION USING ERRCODE = 'T0081',
        MESSAGE = 'invalid data type for datetime/interval arithmetic';
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'O0932',
      MESSAGE = pg_catalog.format('inconsistent datatypes: expected %s got %s', ka, kb);
  END IF;
  RETURN true;
END $$;
DO $do$
DECLARE
  op text[];
BEGIN
  FOREACH op SLICE 1 IN ARRAY ARRAY[['+', 'pl', 'true'], ['-', 'mi', 'true'], ['<', 'lt', 'false'],
      ['<=', 'le', 'false'], ['>', 'gt', 'false'], ['>=', 'ge', 'false'], ['=', 'eq', 'false'],
      ['<>', 'ne', 'false']] LOOP
    EXECUTE pg_catalog.format(
      'CREATE OR REPLACE FUNCTION qoci.interval_%1$s(a interval, b interval) RETURNS %2$s '
      'LANGUAGE sql IMMUTABLE STRICT AS $f$ SELECT CASE WHEN qoci.same_interval_kind(a, b, %3$s) '
      'THEN a OPERATOR(pg_catalog.%4$s) b END $f$',
      op[2], CASE WHEN op[3] = 'true' THEN 'interval' ELSE 'boolean' END, op[3], op[1]);
    PERFORM qoci.create_once(pg_catalog.format('CREATE OPERATOR qoci.%1$s (LEFTARG = interval, '
      'RIGHTARG = interval, FUNCTION = qoci.interval_%2$s)', op[1], op[2]));
  END LOOP;
END $do$;
-- A format the session sets: refused as TO_CHAR would refuse it.
CREATE OR REPLACE FUNCTION qoci.checked_date_format(fmt text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN qoci.date_elements(fmt) IS NOT NULL THEN fmt END $$;
-- The session's NLS_TIMESTAMP_FORMAT: how a TIMESTAMP is written and read without a format.
CREATE OR REPLACE FUNCTION qoci.nls_timestamp_format() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT coalesce(NULLIF(pg_catalog.current_setting('qoci.nls_timestamp_format', true), ''),
                        'DD-MON-RR HH.MI.SSXFF AM') $$;
CREATE OR REPLACE FUNCTION qoci.to_timestamp(value text) RETURNS timestamp LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_timestamp(value, qoci.nls_timestamp_format()) $$;
-- A date and a text joined: the date as the session writes it.
CREATE OR REPLACE FUNCTION qoci.concat_date(a text, b date) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.concat_ora(a, qoci.to_char(b::pg_catalog.timestamp)) $$;
CREATE OR REPLACE FUNCTION qoci.concat_date(a date, b text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.concat_ora(qoci.to_char(a::pg_catalog.timestamp), b) $$;
CREATE OPERATOR qoci.|| (LEFTARG = text, RIGHTARG = date, FUNCTION = qoci.concat_date);
CREATE OPERATOR qoci.|| (LEFTARG = date, RIGHTARG = text, FUNCTION = qoci.concat_date);
-- The UTC time of a TIMESTAMP WITH TIME ZONE, as a TIMESTAMP.
CREATE OR REPLACE FUNCTION qoci.sys_extract_utc(value timestamptz) RETURNS qoci.timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT (value AT TIME ZONE 'UTC')::qoci.timestamp $$;
-- A time zone as Oracle names it, an offset ('-8:00', '+03:00') or a region ('US/Pacific'), as
-- the interval it lies east of UTC at the given time.
CREATE OR REPLACE FUNCTION qoci.zone_offset(tz text, moment timestamptz DEFAULT NULL)
  RETURNS interval LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text[] := pg_catalog.regexp_match(pg_catalog.btrim(tz), '^([+-]?)(\d{1,2}):(\d{2})$');
  t timestamptz := coalesce(moment, pg_catalog.statement_timestamp());
BEGIN
  IF tz IS NULL THEN
    RETURN NULL;
  ELSIF m IS NOT NULL THEN
    RETURN CASE WHEN m[1] = '-' THEN -1 ELSE 1 END
           * pg_catalog.make_interval(hours => m[2]::integer, mins => m[3]::integer);
  END IF;
  RETURN (t AT TIME ZONE pg_catalog.btrim(tz)) OPERATOR(pg_catalog.-) (t AT TIME ZONE 'UTC');
EXCEPTION WHEN invalid_parameter_value THEN
  RAISE EXCEPTION USING ERRCODE = 'O1882', MESSAGE = 'timezone region not found';
END $$;
-- TZ_OFFSET, SESSIONTIMEZONE: the offset as text, '+03:00'.
CREATE OR REPLACE FUNCTION qoci.tz_offset(tz text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN o OPERATOR(pg_catalog.<) '0'::interval THEN '-' ELSE '+' END
               || pg_catalog.to_char(pg_catalog.abs(EXTRACT(epoch FROM o)::integer) OPERATOR(pg_catalog./) 3600, 'FM00')
               || ':' || pg_catalog.to_char((pg_catalog.abs(EXTRACT(epoch FROM o)::integer) OPERATOR(pg_catalog./) 60) % 60, 'FM00')
          FROM (SELECT qoci.zone_offset(CASE WHEN pg_catalog.upper(tz) IN ('UTC', 'ETC/UTC', 'GMT')
                                             THEN '+00:00' ELSE tz END) AS o) z $$;
-- NEW_TIME: a DATE from one of the zones Oracle names by letters into another.
CREATE OR REPLACE FUNCTION qoci.new_time(value timestamp, z1 text, z2 text) RETURNS timestamp(0)
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  zones text[] := ARRAY['AST', 'ADT', 'BST', 'BDT', 'CST', 'CDT', 'EST', 'EDT', 'GMT', 'HST',
    'HDT', 'MST', 'MDT', 'NST', 'PST', 'PDT', 'YST', 'YDT'];
  hours numeric[] := ARRAY[-4, -3, -11, -10, -6, -5, -5, -4, 0, -10, -9, -7, -6, -3.5, -8, -7,
    -9, -8];
  a integer := pg_catalog.array_position(zones, pg_catalog.upper(pg_catalog.btrim(z1)));
  b integer := pg_catalog.array_position(zones, pg_catalog.upper(pg_catalog.btrim(z2)));
BEGIN
  IF value IS NULL OR z1 IS NULL OR z2 IS NULL THEN
    RETURN NULL;
  ELSIF a IS NULL OR b IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O1857', MESSAGE = 'not a valid time zone';
  END IF;
  RETURN value OPERATOR(pg_catalog.+) (hours[b] - hours[a]) * interval '1 hour';
END $$;
-- TIMESTAMP(n): a domain of its own for each precision, over the server's timestamp rounded to
-- it (to microseconds beyond six), so that a value put into a column or cast keeps n digits and
-- TO_CHAR's FF writes n of them. Each has the TIMESTAMP's own arithmetic: the server matches an
-- operator on a domain only where it names that very domain.
DO $do$
DECLARE
  d text;
  other text;
  others text[] := ARRAY['qoci.timestamp', 'pg_catalog.timestamp', 'timestamptz', 'date'];
BEGIN
  FOR n IN 0 .. 9 LOOP
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE DOMAIN qoci.timestamp_%s AS pg_catalog.timestamp(%s)', n, LEAST(n, 6)));
    others := others || ('qoci.timestamp_' || n);
  END LOOP;
  FOR n IN 0 .. 9 LOOP
    d := 'qoci.timestamp_' || n;
    FOREACH other IN ARRAY others LOOP
      IF other <> 'qoci.timestamp' AND other LIKE 'qoci.timestamp_%' AND other < d THEN
        CONTINUE;  -- the pair was made with the other one's turn
      END IF;
      EXECUTE pg_catalog.format(
        'CREATE OR REPLACE FUNCTION qoci.ts_diff(a %1$s, b %2$s) RETURNS interval LANGUAGE '
          'sql STABLE STRICT '
        'AS $f$ SELECT a::pg_catalog.timestamp OPERATOR(pg_catalog.-) b::pg_catalog.timestamp $f$',
        d, other);
      PERFORM qoci.create_once(pg_catalog.format(
        'CREATE OPERATOR qoci.- (LEFTARG = %1$s, RIGHTARG = %2$s, FUNCTION = qoci.ts_diff)',
        d, other));
      IF other <> d THEN
        EXECUTE pg_catalog.format(
          'CREATE OR REPLACE FUNCTION qoci.ts_diff(a %1$s, b %2$s) RETURNS interval '
            'LANGUAGE sql STABLE '
          'STRICT AS $f$ SELECT a::pg_catalog.timestamp OPERATOR(pg_catalog.-) '
          'b::pg_catalog.timestamp $f$',
          other, d);
        PERFORM qoci.create_once(pg_catalog.format(
          'CREATE OPERATOR qoci.- (LEFTARG = %1$s, RIGHTARG = %2$s, FUNCTION = qoci.ts_diff)',
          other, d));
      END IF;
    END LOOP;
    EXECUTE pg_catalog.format(
      'CREATE OR REPLACE FUNCTION qoci.ts_add(a %1$s, b interval) RETURNS '
        'qoci.timestamp LANGUAGE sql '
      'IMMUTABLE STRICT AS $f$ SELECT qoci.date_add_interval(a::pg_catalog.timestamp, b)'
      '::qoci.timestamp $f$;'
      'CREATE OR REPLACE FUNCTION qoci.ts_add(a interval, b %1$s) RETURNS '
        'qoci.timestamp LANGUAGE sql '
      'IMMUTABLE STRICT AS $f$ SELECT qoci.date_add_interval(b::pg_catalog.timestamp, a)'
      '::qoci.timestamp $f$;'
      'CREATE OR REPLACE FUNCTION qoci.ts_sub(a %1$s, b interval) RETURNS '
        'qoci.timestamp LANGUAGE sql '
      'IMMUTABLE STRICT AS $f$ SELECT qoci.date_sub_interval(a::pg_catalog.timestamp, b)'
      '::qoci.timestamp $f$;'
      'CREATE OR REPLACE FUNCTION qoci.ts_larger(a %1$s, b %1$s) RETURNS %1$s '
        'LANGUAGE sql IMMUTABLE '
      'STRICT AS $f$ SELECT CASE WHEN a >= b THEN a ELSE b END $f$;'
      'CREATE OR REPLACE FUNCTION qoci.ts_smaller(a %1$s, b %1$s) RETURNS %1$s '
        'LANGUAGE sql IMMUTABLE '
      'STRICT AS $f$ SELECT CASE WHEN a <= b THEN a ELSE b END $f$;'
      'CREATE OR REPLACE AGGREGATE qoci.max(%1$s) (SFUNC = qoci.ts_larger, STYPE = %1$s);'
      'CREATE OR REPLACE AGGREGATE qoci.min(%1$s) (SFUNC = qoci.ts_smaller, STYPE = %1$s);'
      'CREATE OR REPLACE FUNCTION qoci.to_char(value %1$s, fmt text) RETURNS text '
        'LANGUAGE sql STABLE '
      'AS $f$ SELECT qoci.format_date(value, fmt, qoci.session_date_language(), %2$s) $f$;'
      'CREATE OR REPLACE FUNCTION qoci.to_char(value %1$s, fmt text, nls text) RETURNS '
        'text LANGUAGE sql '
      'STABLE AS $f$ SELECT qoci.format_date(value, fmt, qoci.nls_language(nls), %2$s) $f$;'
      'CREATE OR REPLACE FUNCTION qoci.to_char(value %1$s) RETURNS text LANGUAGE sql STABLE '
      'AS $f$ SELECT qoci.format_date(value, qoci.nls_timestamp_format(), '
      'qoci.session_date_language(), %2$s) $f$',
      d, n);
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.+ (LEFTARG = %1$s, RIGHTARG = interval, FUNCTION = qoci.ts_add)', d));
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.+ (LEFTARG = interval, RIGHTARG = %1$s, FUNCTION = qoci.ts_add)', d));
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.- (LEFTARG = %1$s, RIGHTARG = interval, FUNCTION = qoci.ts_sub)', d));
  END LOOP;
  CREATE OR REPLACE FUNCTION qoci.to_char(value qoci.timestamp) RETURNS text LANGUAGE sql STABLE
    AS $f$ SELECT qoci.format_date(value, qoci.nls_timestamp_format(), qoci.session_date_language(),
                                   6) $f$;
END $do$;
-- A TIMESTAMP as text (CAST, ||) by NLS_TIMESTAMP_FORMAT: its domain is named, since the
-- server reduces it to the DATE's type wherever a function takes any type; a DATE's own
-- function keeps the call of a DATE from choosing among the domains.
CREATE OR REPLACE FUNCTION qoci.ora_text(v pg_catalog.timestamp) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_char(v) $$;
CREATE OR REPLACE FUNCTION qoci.ora_text(v date) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_char(v::pg_catalog.timestamp) $$;
DO $do$
DECLARE
  d text;
BEGIN
  FOR n IN -1 .. 9 LOOP
    d := CASE WHEN n < 0 THEN 'qoci.timestamp' ELSE 'qoci.timestamp_' || n END;
    EXECUTE pg_catalog.format(
      'CREATE OR REPLACE FUNCTION qoci.ora_text(v %1$s) RETURNS text LANGUAGE sql STABLE '
      'AS $f$ SELECT qoci.to_char(v) $f$;'
      'CREATE OR REPLACE FUNCTION qoci.concat_timestamp(a text, b %1$s) RETURNS text '
        'LANGUAGE sql STABLE '
      'AS $f$ SELECT qoci.concat_ora(a, qoci.to_char(b)) $f$;'
      'CREATE OR REPLACE FUNCTION qoci.concat_timestamp(a %1$s, b text) RETURNS text '
        'LANGUAGE sql STABLE '
      'AS $f$ SELECT qoci.concat_ora(qoci.to_char(a), b) $f$',
      d);
    PERFORM qoci.create_once(pg_catalog.format('CREATE OPERATOR qoci.|| (LEFTARG = text, '
      'RIGHTARG = %1$s, FUNCTION = qoci.concat_timestamp)', d));
    PERFORM qoci.create_once(pg_catalog.format('CREATE OPERATOR qoci.|| (LEFTARG = %1$s, '
      'RIGHTARG = text, FUNCTION = qoci.concat_timestamp)', d));
  END LOOP;
END $do$;
-- A date given to TO_DATE is read as its text by the session's format, as Oracle converts it.
CREATE OR REPLACE FUNCTION qoci.to_date(value timestamp, mask text) RETURNS timestamp(0)
  LANGUAGE sql STABLE AS $$ SELECT qoci.parse_datetime(qoci.to_char(value), mask)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION qoci.to_date(value timestamp) RETURNS timestamp(0) LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_date(qoci.to_char(value)) $$;
-- A value given for a routine's DATE parameter: a text read by the session's format, as Oracle
-- converts it; a date as it is.
CREATE OR REPLACE FUNCTION qoci.date_argument(value text) RETURNS timestamp(0) LANGUAGE sql
  STABLE AS $$ SELECT qoci.to_date(value) $$;
CREATE OR REPLACE FUNCTION qoci.date_argument(value timestamp) RETURNS timestamp LANGUAGE sql
  IMMUTABLE AS $$ SELECT value $$;
CREATE OR REPLACE FUNCTION qoci.date_argument(value date) RETURNS timestamp LANGUAGE sql
  IMMUTABLE AS $$ SELECT value::timestamp $$;
-- A number given to TO_DATE is read as its text (TO_DATE(2451545, 'J')).
CREATE OR REPLACE FUNCTION qoci.to_date(value numeric, mask text) RETURNS timestamp(0)
  LANGUAGE sql STABLE AS $$ SELECT qoci.parse_datetime(qoci.number_text(value), mask)::timestamp(0) $$;
-- TO_YMINTERVAL and TO_DSINTERVAL: SQL ('1-2', '1 02:03:04') or ISO ('P1Y2M', 'P1DT2H') text.
CREATE OR REPLACE FUNCTION qoci.to_yminterval(value text) RETURNS interval LANGUAGE plpgsql
  IMMUTABLE STRICT AS $$
DECLARE
  r interval;
BEGIN
  IF pg_catalog.btrim(value) !~* '^[+-]?([0-9]+-[0-9]+|P([0-9]+Y)?([0-9]+M)?)$' THEN
    RAISE EXCEPTION USING ERRCODE = 'O1867', MESSAGE = 'the interval is invalid';
  END IF;
  r := pg_catalog.btrim(value, ' +')::interval;
  IF EXTRACT(month FROM r) NOT BETWEEN -11 AND 11 THEN
    RAISE EXCEPTION USING ERRCODE = 'O1843', MESSAGE = 'not a valid month';
  END IF;
  RETURN r;
END $$;
CREATE OR REPLACE FUNCTION qoci.to_dsinterval(value text) RETURNS interval LANGUAGE plpgsql
  IMMUTABLE STRICT AS $$
DECLARE
  parts text[];
BEGIN
  IF pg_catalog.btrim(value) !~* '^[+-]?([0-9]+ [0-9]+:[0-9]+:[0-9]+(\.[0-9]+)?|P([0-9]+D)?(T([0-9]+H)?([0-9]+M)?([0-9.]+S)?)?)$' THEN
    RAISE EXCEPTION USING ERRCODE = 'O1867', MESSAGE = 'the interval is invalid';
  END IF;
  -- the time of day of the SQL form keeps its fields' ranges
  IF pg_catalog.btrim(value) ~ ' ' THEN
    parts := pg_catalog.regexp_match(pg_catalog.btrim(value), ' ([0-9]+):([0-9]+):([0-9]+)');
    IF parts[1]::numeric > 23 THEN
      RAISE EXCEPTION USING ERRCODE = 'O1850', MESSAGE = 'hour must be between 0 and 23';
    ELSIF parts[2]::numeric > 59 THEN
      RAISE EXCEPTION USING ERRCODE = 'O1851', MESSAGE = 'minutes must be between 0 and 59';
    ELSIF parts[3]::numeric > 59 THEN
      RAISE EXCEPTION USING ERRCODE = 'O1852', MESSAGE = 'seconds must be between 0 and 59';
    END IF;
  END IF;
  -- a sign goes with the whole interval, where the server's text signs the days alone
  IF pg_catalog.btrim(value) LIKE '-%' THEN
    RETURN -(pg_catalog.ltrim(pg_catalog.btrim(value), '-')::interval);
  END IF;
  RETURN pg_catalog.btrim(value, ' +')::interval;
EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
  RAISE EXCEPTION USING ERRCODE = 'O1867', MESSAGE = 'the interval is invalid';
END $$;
-- TO_TIMESTAMP gives a TIMESTAMP(9): its FF writes nine digits.
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp_9(value text) RETURNS qoci.timestamp_9
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_timestamp(value)::qoci.timestamp_9 $$;
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp_9(value text, fmt text) RETURNS qoci.timestamp_9
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_timestamp(value, fmt)::qoci.timestamp_9 $$;
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp_9(value text, fmt text, nls text)
  RETURNS qoci.timestamp_9 LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_timestamp(value, fmt)::qoci.timestamp_9 $$;
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp_9(value timestamp) RETURNS qoci.timestamp_9
  LANGUAGE sql IMMUTABLE AS $$ SELECT value::qoci.timestamp_9 $$;
