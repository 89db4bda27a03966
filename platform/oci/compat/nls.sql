-- Oracle's language and territory rules that must not hang on the server's locale: upper and
-- lower case of every alphabet, CHAR values that keep their blanks, dates written as text by the
-- session's date format, month and day names of the NLS language a call names, the separators
-- and currencies of an NLS argument, hexadecimal and ISO currency number formats, fractions of
-- seconds, and the conversions Oracle makes between text and numbers.

-- Case of any alphabet by ICU's root rules: the server's own locale may be C, which knows ASCII
-- only. A server built without ICU keeps its own rules.
DO $do$
DECLARE
  c text := CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_collation WHERE collname = 'und-x-icu')
                 THEN ' COLLATE "und-x-icu"' ELSE '' END;
  f text;
BEGIN
  FOREACH f IN ARRAY ARRAY['upper', 'lower', 'initcap'] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.%1$s(value text) RETURNS text '
      'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT pg_catalog.%1$s(value%2$s) $f$', f, c);
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.nls_%1$s(value text, '
      'nls text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE '
      'AS $f$ SELECT qoci.%1$s(value) $f$', f);
  END LOOP;
END $do$;
CREATE OR REPLACE FUNCTION qoci.upper(value qoci.clob) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.upper(qoci.clob_text(value)) $$;
CREATE OR REPLACE FUNCTION qoci.lower(value qoci.clob) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.lower(qoci.clob_text(value)) $$;
-- A CHAR(n) keeps its blanks as text: the server's cast to text drops them, its output does not.
CREATE OR REPLACE FUNCTION qoci.char_text(value character) RETURNS text LANGUAGE sql IMMUTABLE
  STRICT PARALLEL SAFE AS $$ SELECT pg_catalog.textin(pg_catalog.bpcharout(value)) $$;
CREATE OR REPLACE FUNCTION qoci.length(value character) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.length(qoci.char_text(value))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value character) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.char_text(value) $$;
CREATE OR REPLACE FUNCTION qoci.concat_char(a character, b text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.concat_ora(qoci.char_text(a), b) $$;
CREATE OR REPLACE FUNCTION qoci.concat_char(a text, b character) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.concat_ora(a, qoci.char_text(b)) $$;
CREATE OR REPLACE FUNCTION qoci.concat_char(a character, b character) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.concat_ora(qoci.char_text(a), qoci.char_text(b)) $$;
CREATE OPERATOR qoci.|| (LEFTARG = character, RIGHTARG = text, FUNCTION = qoci.concat_char);
CREATE OPERATOR qoci.|| (LEFTARG = text, RIGHTARG = character, FUNCTION = qoci.concat_char);
CREATE OPERATOR qoci.|| (LEFTARG = character, RIGHTARG = character, FUNCTION = qoci.concat_char);
CREATE OR REPLACE FUNCTION qoci.substr(s character, pos integer) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.ora_substr(qoci.char_text(s), pos, NULL, true) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s character, pos integer, len integer) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT qoci.ora_substr(qoci.char_text(s), pos, len, false) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s character, pos numeric) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.ora_substr(qoci.char_text(s), pos, NULL, true) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s character, pos numeric, len numeric) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT qoci.ora_substr(qoci.char_text(s), pos, len, false) $$;
-- LENGTHB: the bytes of the database character set (UTF-8).
CREATE OR REPLACE FUNCTION qoci.lengthb(value text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.octet_length(value)::numeric $$;
CREATE OR REPLACE FUNCTION qoci.lengthb(value character) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.octet_length(qoci.char_text(value))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.lengthb(value numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.octet_length(qoci.number_text(value))::numeric $$;
-- The session's NLS_DATE_FORMAT: how a DATE is written as text when no format is given.
CREATE OR REPLACE FUNCTION qoci.nls_date_format() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT coalesce(NULLIF(pg_catalog.current_setting('qoci.nls_date_format', true), ''),
                        'DD-MON-RR') $$;
-- A CLOB's text, its value given as any type: a routine the planner keeps whole, so that the
-- cast of other values that never come here is not tried on them ahead of time.
CREATE OR REPLACE FUNCTION qoci.clob_value_text(v anynonarray) RETURNS text LANGUAGE plpgsql STABLE
  AS $$ BEGIN RETURN qoci.clob_text(v::text::oid::qoci.clob); END $$;
-- Any value as || and LIKE take it: numbers as TO_CHAR writes them, dates by the session's
-- format, CHAR with its blanks, a CLOB's text rather than the number of its large object.
CREATE OR REPLACE FUNCTION qoci.ora_text(v anynonarray) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN pg_catalog.pg_typeof(v) IN ('numeric'::regtype, 'integer'::regtype,
                    'bigint'::regtype, 'smallint'::regtype)
               THEN qoci.number_text(v::text::numeric)
               WHEN pg_catalog.pg_typeof(v) IN ('double precision'::regtype, 'real'::regtype)
               THEN qoci.number_text(v::text::double precision::numeric)
               WHEN pg_catalog.pg_typeof(v) IN ('timestamp without time zone'::regtype,
                    'timestamp with time zone'::regtype, 'date'::regtype)
               THEN qoci.to_char(v::text::timestamp)
               WHEN pg_catalog.pg_typeof(v) = 'character'::regtype
               THEN NULLIF(pg_catalog.concat(v), '')
               WHEN pg_catalog.pg_typeof(v) = 'qoci.clob'::regtype THEN qoci.clob_value_text(v)
               ELSE v::text END $$;
-- A literal or other text, and CHAR with its blanks, as they are.
CREATE OR REPLACE FUNCTION qoci.ora_text(v text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.ora_text(v character) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.char_text(v) $$;
-- TO_DATE with RR and RRRR (a two-digit year lands in the century Oracle's rule gives), and
-- Oracle's errors for a month or a day out of range where the server has one for both.
CREATE OR REPLACE FUNCTION qoci.to_date(value text, mask text) RETURNS timestamp(0) LANGUAGE plpgsql
  STABLE AS $$
DECLARE
  m text := pg_catalog.regexp_replace(mask, 'R{2}(R{2})?', 'YYYY', 'gi');
  d timestamp;
  y integer;
  elements text[];
  numbers text[];
  month integer;
  day integer;
BEGIN
  BEGIN
    d := pg_catalog.to_timestamp(value, m)::timestamp(0);
  EXCEPTION WHEN datetime_field_overflow THEN
    -- the numbers of the text in the order of the format's numeric elements
    elements := ARRAY(SELECT (pg_catalog.regexp_matches(pg_catalog.upper(m),
                 'YYYY|YY|MM|DDD|DD|HH24|HH12|HH|MI|SSSSS|SS|FF[1-9]?|J', 'g'))[1]);
    numbers := ARRAY(SELECT (pg_catalog.regexp_matches(value, '[0-9]+', 'g'))[1]);
    IF pg_catalog.cardinality(elements) = pg_catalog.cardinality(numbers) THEN
      FOR i IN 1 .. pg_catalog.cardinality(elements) LOOP
        IF elements[i] = 'MM' THEN month := numbers[i]::integer; END IF;
        IF elements[i] = 'DD' THEN day := numbers[i]::integer; END IF;
      END LOOP;
      IF month NOT BETWEEN 1 AND 12 THEN
        RAISE EXCEPTION USING ERRCODE = 'O1843', MESSAGE = 'not a valid month';
      END IF;
      IF day NOT BETWEEN 1 AND 31 THEN
        RAISE EXCEPTION USING ERRCODE = 'O1847',
          MESSAGE = 'day of month must be between 1 and last day of month';
      END IF;
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'O1839', MESSAGE = 'date not valid for month specified';
  END;
  IF m IS NOT DISTINCT FROM mask OR d IS NULL THEN
    RETURN d;
  END IF;
  y := EXTRACT(year FROM d)::integer;
  RETURN d OPERATOR(pg_catalog.+) pg_catalog.make_interval(years => qoci.rr_year(y) - y);
END $$;
-- TO_DATE and TO_TIMESTAMP without a format read the session's date format, and no other: a
-- text of another form is refused as Oracle refuses it.
CREATE OR REPLACE FUNCTION qoci.to_date(value text) RETURNS timestamp(0) LANGUAGE plpgsql STABLE
  AS $$
BEGIN
  RETURN qoci.to_date(value, qoci.nls_date_format());
END $$;
CREATE OR REPLACE FUNCTION qoci.to_timestamp(value text, fmt text) RETURNS timestamp
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text := pg_catalog.regexp_replace(fmt, 'FF([7-9]|(?![1-9]))', 'US', 'gi');
  d timestamp;
  y integer;
BEGIN
  d := pg_catalog.to_timestamp(value, pg_catalog.regexp_replace(m, 'R{2}(R{2})?', 'YYYY', 'gi'))
       ::timestamp;
  IF pg_catalog.regexp_replace(m, 'R{2}(R{2})?', 'YYYY', 'gi') IS NOT DISTINCT FROM m
     OR d IS NULL THEN
    RETURN d;
  END IF;
  y := EXTRACT(year FROM d)::integer;
  RETURN d OPERATOR(pg_catalog.+) pg_catalog.make_interval(years => qoci.rr_year(y) - y);
END $$;
CREATE OR REPLACE FUNCTION qoci.to_timestamp(value text) RETURNS timestamp LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_timestamp(value, 'DD-MON-RR HH.MI.SSXFF AM') $$;
-- One parameter of an NLS argument ('NLS_DATE_LANGUAGE = RUSSIAN'), upper-case and unquoted;
-- NULL when the argument does not name it.
CREATE OR REPLACE FUNCTION qoci.nls_parameter(nls text, name text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$
  SELECT pg_catalog.btrim((pg_catalog.regexp_match(nls,
           name || $r$\s*=\s*('(?:[^']|'')*'|"[^"]*"|[^\s]+)$r$, 'i'))[1], $q$'"$q$) $$;
-- An NLS argument names only the parameters its function takes, each once given a value: any
-- other text is ORA-12702.
CREATE OR REPLACE FUNCTION qoci.nls_checked(nls text, allowed text[]) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  name text;
BEGIN
  IF nls IS NULL THEN
    RETURN NULL;
  END IF;
  IF pg_catalog.regexp_replace(nls, $r$\s*(NLS_[A-Za-z_]+)\s*=\s*('(?:[^']|'')*'|"[^"]*"|[^'"\s=]+(?:\s+(?!NLS_)[^'"\s=]+)*)\s*$r$,
       '', 'gi') <> '' THEN
    RAISE EXCEPTION USING ERRCODE = 'Q2702',
      MESSAGE = 'invalid NLS parameter string used in SQL function';
  END IF;
  FOR name IN SELECT pg_catalog.upper(m[1])
                FROM pg_catalog.regexp_matches(nls, '(NLS_[A-Za-z_]+)\s*=', 'gi') AS m LOOP
    IF NOT name = ANY (allowed) THEN
      RAISE EXCEPTION USING ERRCODE = 'Q2702',
        MESSAGE = 'invalid NLS parameter string used in SQL function';
    END IF;
  END LOOP;
  RETURN nls;
END $$;
-- The languages whose month and day names the NLS argument may name. Another language Oracle
-- has is refused by name; a name Oracle does not know is its ORA-12705.
CREATE OR REPLACE FUNCTION qoci.nls_language(nls text) RETURNS text LANGUAGE plpgsql STABLE
  AS $$
DECLARE
  l text := pg_catalog.upper(coalesce(qoci.nls_parameter(nls, 'NLS_DATE_LANGUAGE'),
    NULLIF(pg_catalog.current_setting('qoci.nls_date_language', true), '')));
BEGIN
  PERFORM qoci.nls_checked(nls, ARRAY['NLS_DATE_LANGUAGE']);
  l := coalesce(l, 'AMERICAN');
  IF l IN ('AMERICAN', 'ENGLISH') THEN
    RETURN 'AMERICAN';
  ELSIF l IN ('RUSSIAN', 'GERMAN', 'FRENCH', 'SPANISH', 'ITALIAN') THEN
    RETURN l;
  ELSIF l IN ('ARABIC', 'BRAZILIAN PORTUGUESE', 'BULGARIAN', 'CANADIAN FRENCH', 'CATALAN',
              'CROATIAN', 'CZECH', 'DANISH', 'DUTCH', 'EGYPTIAN', 'ESTONIAN', 'FINNISH',
              'GERMAN DIN', 'GREEK', 'HEBREW', 'HUNGARIAN', 'ICELANDIC', 'INDONESIAN', 'JAPANESE',
              'KOREAN', 'LATIN AMERICAN SPANISH', 'LATVIAN', 'LITHUANIAN', 'MEXICAN SPANISH',
              'NORWEGIAN', 'POLISH', 'PORTUGUESE', 'ROMANIAN', 'SIMPLIFIED CHINESE', 'SLOVAK',
              'SLOVENIAN', 'SWEDISH', 'THAI', 'TRADITIONAL CHINESE', 'TURKISH', 'UKRAINIAN',
              'VIETNAMESE') THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = pg_catalog.format('unimplemented feature: NLS_DATE_LANGUAGE %s', l);
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'Q2705',
    MESSAGE = 'invalid or unknown NLS parameter value specified';
END $$;
-- The names of months (MONTH, MON, and the genitive GEN that Russian dates are written with)
-- and of days from Sunday (DAY, DY) in a language nls_language gives.
CREATE OR REPLACE FUNCTION qoci.date_names(language text, kind text) RETURNS text[]
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE language || ' ' || kind
    WHEN 'RUSSIAN MONTH' THEN ARRAY['январь', 'февраль', 'март', 'апрель', 'май', 'июнь', 'июль',
      'август', 'сентябрь', 'октябрь', 'ноябрь', 'декабрь']
    WHEN 'RUSSIAN GEN' THEN ARRAY['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля',
      'августа', 'сентября', 'октября', 'ноября', 'декабря']
    WHEN 'RUSSIAN MON' THEN ARRAY['янв', 'фев', 'мар', 'апр', 'май', 'июн', 'июл', 'авг', 'сен',
      'окт', 'ноя', 'дек']
    WHEN 'RUSSIAN DAY' THEN ARRAY['воскресенье', 'понедельник', 'вторник', 'среда', 'четверг',
      'пятница', 'суббота']
    WHEN 'RUSSIAN DY' THEN ARRAY['вс', 'пн', 'вт', 'ср', 'чт', 'пт', 'сб']
    WHEN 'GERMAN MONTH' THEN ARRAY['januar', 'februar', 'märz', 'april', 'mai', 'juni', 'juli',
      'august', 'september', 'oktober', 'november', 'dezember']
    WHEN 'GERMAN MON' THEN ARRAY['jan', 'feb', 'mär', 'apr', 'mai', 'jun', 'jul', 'aug', 'sep',
      'okt', 'nov', 'dez']
    WHEN 'GERMAN DAY' THEN ARRAY['sonntag', 'montag', 'dienstag', 'mittwoch', 'donnerstag',
      'freitag', 'samstag']
    WHEN 'GERMAN DY' THEN ARRAY['so', 'mo', 'di', 'mi', 'do', 'fr', 'sa']
    WHEN 'FRENCH MONTH' THEN ARRAY['janvier', 'février', 'mars', 'avril', 'mai', 'juin',
      'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre']
    WHEN 'FRENCH MON' THEN ARRAY['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.',
      'août', 'sept.', 'oct.', 'nov.', 'déc.']
    WHEN 'FRENCH DAY' THEN ARRAY['dimanche', 'lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi',
      'samedi']
    WHEN 'FRENCH DY' THEN ARRAY['dim.', 'lun.', 'mar.', 'mer.', 'jeu.', 'ven.', 'sam.']
    WHEN 'SPANISH MONTH' THEN ARRAY['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio',
      'julio', 'agosto', 'septiembre', 'octubre', 'noviembre', 'diciembre']
    WHEN 'SPANISH MON' THEN ARRAY['ene', 'feb', 'mar', 'abr', 'may', 'jun', 'jul', 'ago', 'sep',
      'oct', 'nov', 'dic']
    WHEN 'SPANISH DAY' THEN ARRAY['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes',
      'sábado']
    WHEN 'SPANISH DY' THEN ARRAY['dom', 'lun', 'mar', 'mié', 'jue', 'vie', 'sáb']
    WHEN 'ITALIAN MONTH' THEN ARRAY['gennaio', 'febbraio', 'marzo', 'aprile', 'maggio', 'giugno',
      'luglio', 'agosto', 'settembre', 'ottobre', 'novembre', 'dicembre']
    WHEN 'ITALIAN MON' THEN ARRAY['gen', 'feb', 'mar', 'apr', 'mag', 'giu', 'lug', 'ago', 'set',
      'ott', 'nov', 'dic']
    WHEN 'ITALIAN DAY' THEN ARRAY['domenica', 'lunedì', 'martedì', 'mercoledì', 'giovedì',
      'venerdì', 'sabato']
    WHEN 'ITALIAN DY' THEN ARRAY['dom', 'lun', 'mar', 'mer', 'gio', 'ven', 'sab']
    WHEN language || ' GEN' THEN qoci.date_names(language, 'MONTH')
    END $$;
-- A name in the case its format element is written in: MONTH, Month or month.
CREATE OR REPLACE FUNCTION qoci.name_case(name text, element text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$
  SELECT CASE WHEN element = pg_catalog.upper(element) THEN qoci.upper(name)
              WHEN pg_catalog.substr(element, 1, 1) = pg_catalog.upper(pg_catalog.substr(element, 1, 1))
              THEN qoci.initcap(name)
              ELSE name END $$;
-- A date format with the names of the language written in as quoted text, padded as Oracle pads
-- them outside fill mode (to the language's longest name).
CREATE OR REPLACE FUNCTION qoci.localized_format(value timestamp, fmt text, language text)
  RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  out text := '';
  fill boolean := false;
  i integer := 1;
  n integer := pg_catalog.length(fmt);
  close integer;
  e text;
  word text;
  names text[];
  width integer;
  month integer := EXTRACT(month FROM value)::integer;
  weekday integer := EXTRACT(dow FROM value)::integer;
BEGIN
  IF language = 'AMERICAN' THEN
    RETURN fmt;
  END IF;
  WHILE i <= n LOOP
    IF pg_catalog.substr(fmt, i, 1) = '"' THEN
      close := pg_catalog.strpos(pg_catalog.substr(fmt, i + 1), '"');
      IF close = 0 THEN close := n - i + 1; END IF;
      out := out || pg_catalog.substr(fmt, i, close + 1);
      i := i + close + 1;
      CONTINUE;
    END IF;
    IF pg_catalog.upper(pg_catalog.substr(fmt, i, 2)) = 'FM' THEN
      fill := NOT fill;
      out := out || pg_catalog.substr(fmt, i, 2);
      i := i + 2;
      CONTINUE;
    END IF;
    e := NULL;
    FOREACH word IN ARRAY ARRAY['MONTH', 'MON', 'DAY', 'DY'] LOOP
      IF pg_catalog.upper(pg_catalog.substr(fmt, i, pg_catalog.length(word))) = word THEN
        e := pg_catalog.substr(fmt, i, pg_catalog.length(word));
        EXIT;
      END IF;
    END LOOP;
    IF e IS NULL THEN
      out := out || pg_catalog.substr(fmt, i, 1);
      i := i + 1;
      CONTINUE;
    END IF;
    -- outside fill mode a full name is as wide as the language's longest
    names := qoci.date_names(language, pg_catalog.upper(e));
    word := names[CASE WHEN pg_catalog.upper(e) IN ('MONTH', 'MON') THEN month ELSE weekday + 1 END];
    width := CASE WHEN pg_catalog.upper(e) IN ('MONTH', 'DAY') THEN
               (SELECT max(pg_catalog.length(x)) FROM pg_catalog.unnest(names) x) ELSE 0 END;
    word := qoci.name_case(word, e);
    IF NOT fill AND width > 0 THEN
      word := pg_catalog.rpad(word, width);
    END IF;
    out := out || '"' || word || '"';
    i := i + pg_catalog.length(e);
  END LOOP;
  RETURN out;
END $$;
-- A date format as the server's to_char reads it: RR and RRRR write the year as YY and YYYY do,
-- a bare FF is the fraction to microseconds, and FM keeps Oracle's meaning.
CREATE OR REPLACE FUNCTION qoci.output_date_format(fmt text) RETURNS text LANGUAGE sql IMMUTABLE
  STRICT AS $$
  SELECT qoci.date_format(pg_catalog.regexp_replace(pg_catalog.regexp_replace(
           pg_catalog.regexp_replace(fmt, 'RRRR', 'YYYY', 'gi'), 'RR', 'YY', 'gi'),
           'FF([7-9]|(?![1-9]))', 'US', 'gi')) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamp, fmt text) RETURNS text LANGUAGE sql
  STABLE AS $$
  SELECT pg_catalog.to_char(value, qoci.output_date_format(
           CASE WHEN coalesce(pg_catalog.current_setting('qoci.nls_date_language', true), '') = ''
                THEN fmt ELSE qoci.localized_format(value, fmt, qoci.nls_language(NULL)) END)) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamptz, fmt text) RETURNS text LANGUAGE sql
  STABLE AS $$ SELECT pg_catalog.to_char(value, qoci.output_date_format(fmt)) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamp) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_char(value, qoci.nls_date_format()) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamptz) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_char(value::timestamp, qoci.nls_date_format()) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value date) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_char(value::timestamp, qoci.nls_date_format()) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamp, fmt text, nls text) RETURNS text
  LANGUAGE sql STABLE AS $$
  SELECT pg_catalog.to_char(value,
           qoci.output_date_format(qoci.localized_format(value, fmt, qoci.nls_language(nls)))) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamptz, fmt text, nls text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::timestamp, fmt, nls) $$;
-- The name elements of a date format, upper case, its quoted text left out.
CREATE OR REPLACE FUNCTION qoci.format_names(fmt text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.upper(pg_catalog.regexp_replace(fmt, '"[^"]*"', '', 'g')) $$;
-- TO_DATE with the names of the language: each name, full, genitive or short, becomes its
-- month's number.
CREATE OR REPLACE FUNCTION qoci.to_date(value text, fmt text, nls text) RETURNS timestamp(0)
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  v text := qoci.upper(value);
  m text := fmt;
  k integer;
  names text[];
  before text;
  l text := qoci.nls_language(nls);
BEGIN
  -- read by the parser itself: the two-argument TO_DATE comes back here in another language
  IF l = 'AMERICAN' OR value IS NULL THEN
    RETURN qoci.parse_datetime(value, fmt)::timestamp(0);
  END IF;
  FOR k IN 1 .. 12 LOOP
    names := ARRAY[(qoci.date_names(l, 'GEN'))[k], (qoci.date_names(l, 'MONTH'))[k],
                   (qoci.date_names(l, 'MON'))[k]];
    FOR i IN 1 .. 3 LOOP
      IF pg_catalog.strpos(v, qoci.upper(names[i])) > 0 THEN
        v := pg_catalog.replace(v, qoci.upper(names[i]), pg_catalog.lpad(k::text, 2, '0'));
        m := pg_catalog.regexp_replace(m, 'MONTH|MON', 'MM', 'i');
      END IF;
    END LOOP;
  END LOOP;
  -- a name the format asks for must be one of the language's: an English one is no month or
  -- day to a Russian session
  IF qoci.format_names(m) ~ 'MON' AND value ~ '[[:alpha:]]' THEN
    RAISE EXCEPTION USING ERRCODE = 'O1843', MESSAGE = 'not a valid month';
  END IF;
  IF qoci.format_names(m) ~ 'DAY|DY' THEN
    before := v;
    FOR k IN 1 .. 7 LOOP
      v := pg_catalog.replace(v, qoci.upper((qoci.date_names(l, 'DAY'))[k]), '');
    END LOOP;
    FOR k IN 1 .. 7 LOOP
      v := pg_catalog.replace(v, qoci.upper((qoci.date_names(l, 'DY'))[k]), '');
    END LOOP;
    IF v = before THEN
      RAISE EXCEPTION USING ERRCODE = 'O1846', MESSAGE = 'not a valid day of the week';
    END IF;
    m := pg_catalog.regexp_replace(m, 'DAY|DY', '', 'gi');
  END IF;
  RETURN qoci.parse_datetime(v, m)::timestamp(0);
END $$;
-- A number in scientific notation with as many digits as it needs (TO_CHAR's TME): 1.2345E+03.
CREATE OR REPLACE FUNCTION qoci.number_sci(value numeric) RETURNS text LANGUAGE plpgsql IMMUTABLE
  STRICT AS $$
DECLARE
  e integer := 0;
  m numeric := pg_catalog.abs(value);
BEGIN
  IF m <> 0 THEN
    e := pg_catalog.floor(pg_catalog.log(m))::integer;
    -- a negative power of ten is cut to the server's digits: multiply by the positive one
    m := CASE WHEN e >= 0 THEN m / 10::numeric ^ e ELSE m * 10::numeric ^ (-e) END;
    -- the logarithm may land a digit off at exact powers of ten
    IF m >= 10 THEN m := m / 10; e := e + 1; ELSIF m < 1 THEN m := m * 10; e := e - 1; END IF;
  END IF;
  RETURN CASE WHEN value < 0 THEN '-' ELSE '' END
         || pg_catalog.trim_scale(pg_catalog.round(m, 38))::text
         || 'E' || CASE WHEN e < 0 THEN '-' ELSE '+' END
         || CASE WHEN pg_catalog.abs(e) < 10 THEN '0' ELSE '' END || pg_catalog.abs(e)::text;
END $$;
-- Number formats where Oracle's differ: $, L, C and U stand just before the digits, or at the
-- end where the format ends with them (L the
-- territory's currency, C its ISO code, U its dual currency), EEEE writes an upper-case E, X
-- writes hexadecimal, B leaves a zero blank, a decimal point the format ends with stays, TM
-- is the shortest text of the number, and a number too wide for the format is all '#'.
CREATE OR REPLACE FUNCTION qoci.number_format(value numeric, fmt text, local_symbol text,
  iso_symbol text, separators text DEFAULT NULL, dual_symbol text DEFAULT NULL) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  symbol text;
  plain text;
  out text;
  lead integer;
  digits text;
BEGIN
  IF value IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  -- anything but Oracle's elements is no number format
  IF pg_catalog.regexp_replace(fmt, 'FM|MI|PR|RN|EEEE|TME|TM9|TM', '', 'gi')
       !~ '^[90,.$BbCcDdGgLlSsUuVvXx]*$' THEN
    RAISE EXCEPTION USING ERRCODE = 'O1481', MESSAGE = 'invalid number format model';
  END IF;
  IF fmt ~* '^(FM)?TM9?$' THEN
    RETURN qoci.number_text(value, pg_catalog.left(coalesce(separators, '.'), 1));
  ELSIF fmt ~* '^(FM)?TME$' THEN
    RETURN qoci.number_sci(value);
  END IF;
  IF fmt ~* '^(FM)?0*X+$' THEN
    digits := pg_catalog.regexp_replace(fmt, '^FM', '', 'i');
    IF value < 0 OR pg_catalog.round(value) >= 2 ^ 62 THEN
      RETURN pg_catalog.repeat('#', pg_catalog.length(digits) + 1);
    END IF;
    out := pg_catalog.to_hex(pg_catalog.round(value)::bigint);
    IF pg_catalog.strpos(digits, 'X') > 0 THEN
      out := pg_catalog.upper(out);
    END IF;
    IF pg_catalog.length(out) > pg_catalog.length(digits) THEN
      RETURN pg_catalog.repeat('#', pg_catalog.length(digits) + 1);
    ELSIF pg_catalog.left(digits, 1) = '0' THEN
      RETURN pg_catalog.lpad(out, pg_catalog.length(digits), '0');
    ELSIF fmt ~* '^FM' THEN
      RETURN out;
    END IF;
    RETURN ' ' || pg_catalog.lpad(out, pg_catalog.length(digits));
  END IF;
  IF pg_catalog.strpos(fmt, '$') > 0 THEN
    symbol := '$';
  ELSIF pg_catalog.strpos(pg_catalog.upper(fmt), 'L') > 0 THEN
    symbol := local_symbol;
  ELSIF pg_catalog.strpos(pg_catalog.upper(fmt), 'C') > 0 THEN
    symbol := iso_symbol;
  ELSIF pg_catalog.strpos(pg_catalog.upper(fmt), 'U') > 0 THEN
    symbol := coalesce(dual_symbol, local_symbol);
  END IF;
  plain := pg_catalog.regexp_replace(fmt, '[$LlCcUu]', '', 'g');
  IF pg_catalog.strpos(pg_catalog.upper(plain), 'EEEE') > 0 AND plain ~* 'FM' THEN
    -- the server takes EEEE with digits only: fill mode is its blanks left out
    out := pg_catalog.btrim(qoci.number_format(value, pg_catalog.regexp_replace(fmt, 'FM', '', 'gi'),
                                               local_symbol, iso_symbol, separators, dual_symbol));
    RETURN out;
  END IF;
  IF plain ~* 'B' THEN
    plain := pg_catalog.regexp_replace(plain, 'B', '', 'gi');
    IF pg_catalog.round(value, coalesce(pg_catalog.length(pg_catalog.substring(plain,
         '[.D]([09]+)')), 0)) = 0 AND plain !~* 'EEEE' THEN
      -- a zero is left blank, as wide as it would be written
      RETURN pg_catalog.repeat(' ', pg_catalog.length(pg_catalog.to_char(value, plain)));
    END IF;
  END IF;
  IF plain ~* '^(FM)?[.D]' AND plain !~* 'EEEE' THEN
    -- no digit before the point: the server wants one, Oracle writes a fraction only
    IF pg_catalog.abs(pg_catalog.round(value, pg_catalog.length(pg_catalog.substring(plain,
         '[.Dd]([09]*)')))) >= 1 THEN
      RETURN pg_catalog.repeat('#', pg_catalog.length(pg_catalog.regexp_replace(fmt, 'FM', '', 'gi')) + 1);
    END IF;
    out := pg_catalog.to_char(value, pg_catalog.regexp_replace(plain, '^(FM)?', '\19', 'i'));
    IF plain !~* 'FM' THEN
      out := pg_catalog.substr(out, 2);
    END IF;
  ELSE
    out := pg_catalog.to_char(value, plain);
  END IF;
  IF pg_catalog.strpos(out, '#') > 0 THEN
    -- a Roman numeral takes fifteen places
    RETURN pg_catalog.repeat('#', CASE WHEN plain ~* 'RN' THEN 15 ELSE
      pg_catalog.length(pg_catalog.regexp_replace(fmt, 'FM', '', 'gi')) + 1 END);
  END IF;
  -- the server drops a decimal point that no digit follows; Oracle keeps it
  IF plain ~* '[.D]$' AND out !~ '[.,]$' THEN
    out := out || '.';
  END IF;
  IF pg_catalog.strpos(pg_catalog.upper(plain), 'EEEE') > 0 THEN
    out := pg_catalog.replace(out, 'e', 'E');
  END IF;
  -- the decimal and group characters of D and G, before a currency adds its own
  IF pg_catalog.length(separators) = 2 AND fmt ~* '[DG]' THEN
    out := pg_catalog.translate(out, '.,', separators);
  END IF;
  IF symbol IS NOT NULL AND fmt ~* '[LCU]$' THEN
    -- a currency element the format ends with is written at the end
    IF plain !~* 'FM' AND fmt ~* '[LU]$' THEN
      out := out || pg_catalog.repeat(' ', GREATEST(10 - pg_catalog.length(symbol), 0));
    END IF;
    out := out || symbol;
  ELSIF symbol IS NOT NULL THEN
    lead := pg_catalog.length(out) - pg_catalog.length(pg_catalog.ltrim(out, ' -<'));
    out := pg_catalog.substr(out, 1, lead) || symbol || pg_catalog.substr(out, lead + 1);
    -- outside fill mode the local and dual currencies take ten places, the symbol at their right
    IF plain !~* 'FM' AND pg_catalog.strpos(fmt, '$') = 0 AND fmt ~* '[LU]' THEN
      out := pg_catalog.repeat(' ', GREATEST(10 - pg_catalog.length(symbol), 0)) || out;
    END IF;
  END IF;
  RETURN out;
END $$;
CREATE OR REPLACE FUNCTION qoci.local_currency() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT coalesce(NULLIF(pg_catalog.current_setting('qoci.currency', true), ''), '$') $$;
CREATE OR REPLACE FUNCTION qoci.iso_currency(local text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE local WHEN 'р.' THEN 'RUB' WHEN 'грн.' THEN 'UAH' WHEN '£' THEN 'GBP'
                          WHEN '€' THEN 'EUR' ELSE 'USD' END $$;
-- A setting ALTER SESSION gave (NLS_CURRENCY, NLS_ISO_CURRENCY, NLS_DUAL_CURRENCY,
-- NLS_NUMERIC_CHARACTERS), NULL when it gave none.
CREATE OR REPLACE FUNCTION qoci.session_nls(name text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT NULLIF(pg_catalog.current_setting('qoci.' || name, true), '') $$;
-- The session's decimal character, and numbers written with it where no format is given
-- (TO_CHAR(n), CAST, ||, the text functions).
CREATE OR REPLACE FUNCTION qoci.decimal_character() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.left(coalesce(qoci.session_nls('nls_numeric_characters'), '.'), 1) $$;
-- A text longer than 64 characters is written in scientific notation instead, with a digit
-- after the point at least (1.0E+125); the IEEE special values as Oracle names them.
CREATE OR REPLACE FUNCTION qoci.number_text(n numeric, radix text) RETURNS text LANGUAGE sql
  IMMUTABLE STRICT AS $$
  SELECT pg_catalog.replace(CASE WHEN t = 'NaN' THEN 'Nan' WHEN t = 'Infinity' THEN 'Inf'
              WHEN t = '-Infinity' THEN '-Inf'
              WHEN pg_catalog.length(t) > 64 THEN pg_catalog.regexp_replace(qoci.number_sci(n),
                '^(-?[0-9])E', '\1.0E')
              WHEN pg_catalog.starts_with(t, '0.') THEN pg_catalog.substr(t, 2)
              WHEN pg_catalog.starts_with(t, '-0.') THEN pg_catalog.textcat('-', pg_catalog.substr(t, 3))
              ELSE t END, '.', radix)
    FROM (SELECT CASE WHEN n IN ('NaN', 'Infinity', '-Infinity') THEN n::text
                      ELSE pg_catalog.trim_scale(n)::text END AS t) s $$;
CREATE OR REPLACE FUNCTION qoci.number_text(n numeric) RETURNS text LANGUAGE sql STABLE STRICT
  AS $$ SELECT qoci.number_text(n, qoci.decimal_character()) $$;
ALTER FUNCTION qoci.to_char(numeric) STABLE;
ALTER FUNCTION qoci.to_char(double precision) STABLE;
-- The ISO code of a territory's currency.
CREATE OR REPLACE FUNCTION qoci.territory_currency(territory text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$
  SELECT CASE pg_catalog.upper(territory) WHEN 'AMERICA' THEN 'USD' WHEN 'RUSSIA' THEN 'RUB'
              WHEN 'CIS' THEN 'RUB' WHEN 'UKRAINE' THEN 'UAH' WHEN 'UNITED KINGDOM' THEN 'GBP'
              WHEN 'JAPAN' THEN 'JPY' WHEN 'SWITZERLAND' THEN 'CHF' WHEN 'CANADA' THEN 'CAD'
              ELSE 'EUR' END $$;
-- TO_CHAR of a number: the currencies and the decimal and group characters of an NLS argument,
-- else of the session.
CREATE OR REPLACE FUNCTION qoci.to_char(value numeric, fmt text, nls text) RETURNS text
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  chars text := coalesce(qoci.nls_parameter(qoci.nls_checked(nls, ARRAY['NLS_NUMERIC_CHARACTERS',
                           'NLS_CURRENCY', 'NLS_ISO_CURRENCY', 'NLS_DUAL_CURRENCY']),
                           'NLS_NUMERIC_CHARACTERS'),
                         qoci.session_nls('nls_numeric_characters'));
  local text := coalesce(qoci.nls_parameter(nls, 'NLS_CURRENCY'), qoci.local_currency());
  territory text := coalesce(qoci.nls_parameter(nls, 'NLS_ISO_CURRENCY'),
                             qoci.session_nls('nls_iso_currency'));
  dual text := coalesce(qoci.nls_parameter(nls, 'NLS_DUAL_CURRENCY'),
                        qoci.session_nls('nls_dual_currency'));
BEGIN
  RETURN qoci.number_format(value, fmt, local,
    CASE WHEN territory IS NULL THEN qoci.iso_currency(qoci.local_currency())
         ELSE qoci.territory_currency(territory) END, chars, dual);
END $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value numeric, fmt text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_char(value, fmt, NULL) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value integer, fmt text, nls text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::numeric, fmt, nls) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value bigint, fmt text, nls text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::numeric, fmt, nls) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value double precision, fmt text, nls text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::numeric, fmt, nls) $$;
-- TO_NUMBER with a format: the server's reading, with Oracle's currencies; with an NLS argument,
-- its decimal and group characters and currency.
CREATE OR REPLACE FUNCTION qoci.to_number(value text, fmt text, nls text DEFAULT NULL)
  RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  chars text := coalesce(qoci.nls_parameter(qoci.nls_checked(nls, ARRAY['NLS_NUMERIC_CHARACTERS',
                           'NLS_CURRENCY', 'NLS_ISO_CURRENCY', 'NLS_DUAL_CURRENCY']),
                           'NLS_NUMERIC_CHARACTERS'),
    CASE WHEN fmt ~* '[DG]' THEN qoci.session_nls('nls_numeric_characters') END);
  v text := value;
  m text := fmt;
  local text := coalesce(qoci.nls_parameter(nls, 'NLS_CURRENCY'), qoci.local_currency());
BEGIN
  IF value IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  IF m ~* '[LCU$]' THEN
    v := pg_catalog.replace(pg_catalog.replace(v, local, ''), '$', '');
    v := pg_catalog.regexp_replace(v, '[A-Z]{3}', '');
    m := pg_catalog.regexp_replace(m, '[LlCcUu$]', '', 'g');
  END IF;
  IF chars IS NOT NULL AND pg_catalog.length(chars) = 2 THEN
    v := pg_catalog.translate(v, chars, '.,');
  END IF;
  IF m ~* '^(FM)?0*X+$' THEN
    RETURN ('x' || pg_catalog.lpad(pg_catalog.btrim(v), 16, '0'))::bit(64)::bigint::numeric;
  END IF;
  -- a text with more digits before the point than the format has places is no number of it,
  -- nor one with a character the format has no element for (a group separator, say)
  IF v !~ '[0-9]' OR v ~ ('[^0-9 +' || CASE WHEN m ~* '[.D]' THEN '.' ELSE '' END ||
                        CASE WHEN m ~* '[,G]' THEN ',' ELSE '' END ||
                        CASE WHEN m ~* 'PR' THEN '<>' ELSE '' END ||
                        CASE WHEN m ~* 'E' THEN 'Ee' ELSE '' END || '-]')
     OR (m !~* 'E' AND pg_catalog.length(pg_catalog.regexp_replace(
       pg_catalog.split_part(v, '.', 1), '[^0-9]', '', 'g')) > pg_catalog.length(
       pg_catalog.regexp_replace(pg_catalog.regexp_replace(m, '[.DdVv].*$', ''), '[^09]', '', 'g')))
  THEN
    RAISE EXCEPTION USING ERRCODE = 'O1722', MESSAGE = 'invalid number';
  END IF;
  -- the server reads no scientific notation by a format: the text is a literal's
  IF m ~* 'EEEE' THEN
    IF v !~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN
      RAISE EXCEPTION USING ERRCODE = 'O1722', MESSAGE = 'invalid number';
    END IF;
    RETURN pg_catalog.btrim(v)::numeric;
  END IF;
  RETURN pg_catalog.to_number(v, m);
END $$;
-- Oracle converts text to a number for arithmetic: '5' * '4' is 20. It reads the forms of a
-- numeric literal, blanks around them allowed ('1e3', ' 12 ', '+5', '.5', '5.'), and nothing
-- else: no NaN or Infinity, which the server's reading would take.
-- The point is the session's decimal character: '1,5' under NLS_NUMERIC_CHARACTERS ',.',
-- where '1.5' is then no number.
CREATE OR REPLACE FUNCTION qoci.text_number(value text) RETURNS numeric LANGUAGE plpgsql STABLE
  STRICT AS $$
DECLARE
  radix text := qoci.decimal_character();
  v text := value;
BEGIN
  IF radix <> '.' THEN
    IF pg_catalog.strpos(v, '.') > 0 THEN
      RAISE EXCEPTION USING ERRCODE = 'O1722', MESSAGE = 'invalid number';
    END IF;
    v := pg_catalog.replace(v, radix, '.');
  END IF;
  IF v !~ '^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$' THEN
    RAISE EXCEPTION USING ERRCODE = 'O1722', MESSAGE = 'invalid number';
  END IF;
  -- a number NUMBER cannot hold is its overflow, not a text that is no number
  RETURN qoci.number_in_range(pg_catalog.btrim(v, E' \t\r\n')::numeric);
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION USING ERRCODE = 'O1722', MESSAGE = 'invalid number';
WHEN numeric_value_out_of_range THEN
  RAISE EXCEPTION USING ERRCODE = 'O1426', MESSAGE = 'numeric overflow';
END $$;
CREATE OR REPLACE FUNCTION qoci.to_number(value text) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT qoci.text_number(value) $$;
-- A value GREATEST or LEAST reads as a number: a text as Oracle converts it, a number as it is.
CREATE OR REPLACE FUNCTION qoci.value_number(v text) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT qoci.text_number(v) $$;
CREATE OR REPLACE FUNCTION qoci.value_number(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.value_number(v double precision) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$ SELECT v::numeric $$;
-- Whole numbers exactly, not through the IEEE form the server would choose for them.
CREATE OR REPLACE FUNCTION qoci.value_number(v integer) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT v::numeric $$;
CREATE OR REPLACE FUNCTION qoci.value_number(v bigint) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT v::numeric $$;
CREATE OR REPLACE FUNCTION qoci.text_plus(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.text_number(a) + qoci.text_number(b) $$;
CREATE OR REPLACE FUNCTION qoci.text_minus(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.text_number(a) - qoci.text_number(b) $$;
CREATE OR REPLACE FUNCTION qoci.text_times(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.text_number(a) * qoci.text_number(b) $$;
CREATE OR REPLACE FUNCTION qoci.text_divide(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.text_number(a) OPERATOR(pg_catalog./) qoci.text_number(b) $$;
CREATE OPERATOR qoci.+ (LEFTARG = text, RIGHTARG = text, FUNCTION = qoci.text_plus);
CREATE OPERATOR qoci.- (LEFTARG = text, RIGHTARG = text, FUNCTION = qoci.text_minus);
CREATE OPERATOR qoci.* (LEFTARG = text, RIGHTARG = text, FUNCTION = qoci.text_times);
CREATE OPERATOR qoci./ (LEFTARG = text, RIGHTARG = text, FUNCTION = qoci.text_divide);
-- A text column with a number or a date, in arithmetic or compared: the text is read as a
-- number, ORA-01722 where it spells none (a date and a text are with the TIMESTAMP type); a
-- number minus a date is Oracle's inconsistent datatypes.
DO $do$
DECLARE
  op text[];
BEGIN
  FOREACH op SLICE 1 IN ARRAY ARRAY[['+', 'plus', 'numeric'], ['-', 'minus', 'numeric'],
      ['*', 'times', 'numeric'], ['/', 'divide', 'numeric'], ['=', 'eq', 'boolean'],
      ['<>', 'ne', 'boolean'], ['<', 'lt', 'boolean'], ['>', 'gt', 'boolean'],
      ['<=', 'le', 'boolean'], ['>=', 'ge', 'boolean']] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.text_%2$s(a text, b '
      'numeric) RETURNS %3$s '
      'LANGUAGE sql IMMUTABLE AS $f$ SELECT qoci.text_number(a) %1$s b $f$', op[1], op[2], op[3]);
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.text_%2$s(a numeric, b '
      'text) RETURNS %3$s '
      'LANGUAGE sql IMMUTABLE AS $f$ SELECT a %1$s qoci.text_number(b) $f$', op[1], op[2], op[3]);
    PERFORM qoci.create_once(pg_catalog.format('CREATE OPERATOR qoci.%1$s (LEFTARG = text, '
      'RIGHTARG = numeric, FUNCTION = qoci.text_%2$s)', op[1], op[2]));
    PERFORM qoci.create_once(pg_catalog.format('CREATE OPERATOR qoci.%1$s (LEFTARG = numeric, '
      'RIGHTARG = text, FUNCTION = qoci.text_%2$s)', op[1], op[2]));
  END LOOP;
END $do$;
CREATE OR REPLACE FUNCTION qoci.text_add_date(days text, d timestamp) RETURNS timestamp(0)
  LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.date_add_days(d, qoci.text_number(days)) $$;
CREATE OPERATOR qoci.+ (LEFTARG = text, RIGHTARG = timestamp, FUNCTION = qoci.text_add_date);
CREATE OR REPLACE FUNCTION qoci.number_minus_date(a numeric, d timestamp) RETURNS timestamp
  LANGUAGE plpgsql
  IMMUTABLE AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'O0932',
    MESSAGE = 'inconsistent datatypes: expected NUMBER got DATE';
END $$;
CREATE OR REPLACE FUNCTION qoci.number_minus_date(a text, d timestamp) RETURNS timestamp
  LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.number_minus_date(0::numeric, d) $$;
CREATE OPERATOR qoci.- (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = qoci.number_minus_date);
CREATE OPERATOR qoci.- (LEFTARG = text, RIGHTARG = timestamp, FUNCTION = qoci.number_minus_date);
-- GREATEST and LEAST convert every argument to the type of the first (GREATEST('2', 10) compares
-- texts, GREATEST(10, '2') numbers) and are NULL when any argument is.
CREATE OR REPLACE FUNCTION qoci.value_date(v text) RETURNS timestamp LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_date(v) $$;
CREATE OR REPLACE FUNCTION qoci.value_date(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE
  AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.value_date(v timestamptz) RETURNS timestamp LANGUAGE sql STABLE
  AS $$ SELECT v::timestamp $$;
DO $do$
DECLARE
  f text[];
  t text[];
BEGIN
  FOREACH f SLICE 1 IN ARRAY ARRAY[['greatest', 'max'], ['least', 'min']] LOOP
    FOREACH t SLICE 1 IN ARRAY ARRAY[
        ['text', 'text', 'a', 'qoci.ora_text(e)', 'IMMUTABLE'],
        ['character', 'text', 'qoci.char_text(a)', 'qoci.ora_text(e)', 'IMMUTABLE'],
        ['numeric', 'numeric', 'a', 'qoci.value_number(e)', 'STABLE'],
        ['timestamp', 'timestamp', 'a', 'qoci.value_date(e)', 'STABLE'],
        ['timestamptz', 'timestamptz', 'a', 'qoci.value_date(e)', 'STABLE'],
        ['interval', 'interval', 'a', 'e::interval', 'IMMUTABLE']] LOOP
      EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.ora_%1$s(a %3$s, VARIADIC v '
        'anycompatiblearray) RETURNS %4$s LANGUAGE sql %7$s AS $f$ SELECT CASE WHEN a IS NOT NULL '
        'AND pg_catalog.array_position(v, NULL) IS NULL THEN (SELECT pg_catalog.%2$s(x) FROM '
        '(SELECT %5$s UNION ALL SELECT %6$s FROM pg_catalog.unnest(v) e) s(x)) END $f$',
        f[1], f[2], t[1], t[2], t[3], t[4], t[5]);
    END LOOP;
  END LOOP;
END $do$;
-- Text functions of a number or a date take its text, as Oracle converts it; so do LIKE of a
-- date, and CONCAT and REPLACE of a text and a number.
CREATE OR REPLACE FUNCTION qoci.date_like(value timestamp, pattern text) RETURNS boolean
  LANGUAGE sql STABLE
  AS $$ SELECT qoci.ora_text(value) OPERATOR(pg_catalog.~~) pattern $$;
CREATE OR REPLACE FUNCTION qoci.date_not_like(value timestamp, pattern text) RETURNS boolean
  LANGUAGE sql
  STABLE AS $$ SELECT qoci.ora_text(value) OPERATOR(pg_catalog.!~~) pattern $$;
CREATE OPERATOR qoci.~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = qoci.date_like);
CREATE OPERATOR qoci.!~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = qoci.date_not_like);
DO $do$
DECLARE
  f text;
  t text;
BEGIN
  FOREACH f IN ARRAY ARRAY['upper', 'lower', 'initcap'] LOOP
    FOREACH t IN ARRAY ARRAY['numeric', 'integer', 'bigint', 'timestamp'] LOOP
      EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.%1$s(value %2$s) RETURNS '
        'text LANGUAGE sql '
        'STABLE AS $f$ SELECT qoci.%1$s(qoci.ora_text(value)) $f$', f, t);
    END LOOP;
  END LOOP;
END $do$;
CREATE OR REPLACE FUNCTION qoci.length(value timestamp) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.length(qoci.ora_text(value))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.substr(s timestamp, pos numeric) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.ora_substr(qoci.ora_text(s), pos, NULL, true) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s timestamp, pos numeric, len numeric) RETURNS text
  LANGUAGE sql
  STABLE AS $$ SELECT qoci.ora_substr(qoci.ora_text(s), pos, len, false) $$;
CREATE OR REPLACE FUNCTION qoci.instr(s timestamp, sub text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT qoci.instr(qoci.ora_text(s), sub, pos, occurrence) $$;
CREATE OR REPLACE FUNCTION qoci.ora_replace(s anycompatiblenonarray, search numeric,
  replacement text DEFAULT NULL) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.ora_replace(s, qoci.number_text(search), replacement) $$;
CREATE OR REPLACE FUNCTION qoci.ora_concat(a text, b anycompatiblenonarray) RETURNS text
  LANGUAGE sql
  STABLE AS $$ SELECT qoci.concat_ora(a, qoci.ora_text(b)) $$;
CREATE OR REPLACE FUNCTION qoci.to_number(value numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT value $$;
-- A result of DECODE after a number: read when it is returned, never while the query is
-- planned (hence STABLE, and not inlined), so that a text that is not returned raises nothing.
CREATE OR REPLACE FUNCTION qoci.result_number(value text) RETURNS numeric LANGUAGE plpgsql STABLE
  AS $$ BEGIN RETURN qoci.text_number(value); END $$;
CREATE OR REPLACE FUNCTION qoci.result_number(value numeric) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT value $$;
-- Numeric functions of texts read them as numbers: MOD('7', '2') is 1; INSTR of a number finds
-- a text in its text.
DO $do$
DECLARE
  f text;
BEGIN
  FOREACH f IN ARRAY ARRAY['abs', 'sign', 'ceil', 'floor', 'sqrt', 'exp', 'ln'] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.%1$s(value text) RETURNS '
      'numeric LANGUAGE sql '
      'IMMUTABLE AS $f$ SELECT pg_catalog.%1$s(qoci.text_number(value)) $f$', f);
  END LOOP;
END $do$;
CREATE OR REPLACE FUNCTION qoci.substr(s text, pos text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.ora_substr(s, qoci.text_number(pos), NULL, true) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s text, pos text, len text) RETURNS text LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT qoci.ora_substr(s, qoci.text_number(pos), qoci.text_number(len), false) $$;
CREATE OR REPLACE FUNCTION qoci.chr(n text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.chr(qoci.text_number(n)) $$;
CREATE OR REPLACE FUNCTION qoci.round(value text, places text) RETURNS numeric LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT qoci.round(qoci.text_number(value), qoci.text_number(places)) $$;
CREATE OR REPLACE FUNCTION qoci.trunc(value text, places text) RETURNS numeric LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT qoci.trunc(qoci.text_number(value), qoci.text_number(places)) $$;
CREATE OR REPLACE FUNCTION qoci.ascii(value numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.ascii(qoci.number_text(value))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.mod(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.mod(qoci.text_number(a), qoci.text_number(b)) $$;
CREATE OR REPLACE FUNCTION qoci.power(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.power(qoci.text_number(a), qoci.text_number(b)) $$;
CREATE OR REPLACE FUNCTION qoci.instr(s numeric, sub text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.instr(qoci.number_text(s), sub, pos, occurrence) $$;
-- Two values of which neither is text (numbers, say) are joined as their texts. Polymorphic, so
-- that a literal joined with a number still takes the text forms above.
CREATE OR REPLACE FUNCTION qoci.concat_values(a anycompatiblenonarray, b anycompatiblenonarray)
  RETURNS text LANGUAGE sql STABLE AS $$ SELECT qoci.concat_ora(qoci.ora_text(a), qoci.ora_text(b)) $$;
CREATE OPERATOR qoci.|| (LEFTARG = anycompatiblenonarray, RIGHTARG = anycompatiblenonarray,
  FUNCTION = qoci.concat_values);
-- NVL(text, number) is text, NVL(number, text) a number: the second argument takes the first
-- one's type, as Oracle converts it.
CREATE OR REPLACE FUNCTION qoci.nvl(a text, b numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT coalesce(a, qoci.number_text(b)) $$;
CREATE OR REPLACE FUNCTION qoci.nvl(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT coalesce(a, b) $$;
CREATE OR REPLACE FUNCTION qoci.nvl(a double precision, b numeric) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(a, b::double precision) $$;
CREATE OR REPLACE FUNCTION qoci.nvl(a character, b numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT coalesce(qoci.char_text(a), qoci.number_text(b)) $$;
-- What a territory sets for the session: the first day of its week, its date and timestamp
-- formats, its decimal and group characters and its currency. NULL for a territory not known.
CREATE OR REPLACE FUNCTION qoci.territory_rules(territory text, OUT first_weekday integer,
  OUT date_format text, OUT timestamp_format text, OUT numeric_characters text,
  OUT currency text) LANGUAGE sql IMMUTABLE AS $$
  SELECT r.first_weekday, r.date_format, r.timestamp_format, r.numeric_characters, r.currency
    FROM (VALUES ('AMERICA', 0, 'DD-MON-RR', 'DD-MON-RR HH.MI.SSXFF AM', '.,', '$'),
                 ('UNITED KINGDOM', 1, 'DD-MON-RR', 'DD-MON-RR HH24.MI.SSXFF', '.,', '£'),
                 ('CANADA', 0, 'RR-MM-DD', 'RR-MM-DD HH24:MI:SSXFF', '.,', '$'),
                 ('JAPAN', 0, 'RR-MM-DD', 'RR-MM-DD HH24:MI:SSXFF', '.,', '￥'),
                 ('GERMANY', 1, 'DD.MM.RR', 'DD.MM.RR HH24:MI:SSXFF', ',.', '€'),
                 ('AUSTRIA', 1, 'DD.MM.RR', 'DD.MM.RR HH24:MI:SSXFF', ',.', '€'),
                 ('SWITZERLAND', 1, 'DD.MM.RR', 'DD.MM.RR HH24:MI:SSXFF', '.''', 'SFr.'),
                 ('FRANCE', 1, 'DD/MM/RR', 'DD/MM/RR HH24:MI:SSXFF', ', ', '€'),
                 ('ITALY', 1, 'DD-MON-RR', 'DD-MON-RR HH24:MI:SSXFF', ',.', '€'),
                 ('SPAIN', 1, 'DD/MM/RR', 'DD/MM/RR HH24:MI:SSXFF', ',.', '€'),
                 ('FINLAND', 1, 'DD.MM.RRRR', 'DD.MM.RRRR HH24:MI:SSXFF', ', ', '€'),
                 ('RUSSIA', 1, 'DD.MM.RR', 'DD.MM.RR HH24:MI:SSXFF', ', ', 'р.'),
                 ('CIS', 1, 'DD.MM.RR', 'DD.MM.RR HH24:MI:SSXFF', ', ', 'р.'),
                 ('UKRAINE', 1, 'DD.MM.RRRR', 'DD.MM.RRRR HH24:MI:SSXFF', ', ', 'грн.'))
         r(territory, first_weekday, date_format, timestamp_format, numeric_characters, currency)
   WHERE r.territory = pg_catalog.upper(pg_catalog.btrim(territory_rules.territory)) $$;
-- The first day of the session's week, 0 for Sunday or 1 for Monday: the territory's that
-- ALTER SESSION or the client's NLS_LANG gave, AMERICA's (Sunday) by default.
CREATE OR REPLACE FUNCTION qoci.first_weekday() RETURNS integer LANGUAGE sql STABLE
  AS $$ SELECT coalesce((qoci.territory_rules(pg_catalog.current_setting('qoci.nls_territory',
                           true))).first_weekday, 0) $$;
-- The server's order of day, month and year in a text date for a format that writes the month
-- as a number; NULL where names tell the month.
CREATE OR REPLACE FUNCTION qoci.date_style(fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  f text := pg_catalog.upper(pg_catalog.regexp_replace(coalesce(fmt, ''), '"[^"]*"', '', 'g'));
  d integer := pg_catalog.regexp_instr(f, 'DD');
  m integer := pg_catalog.regexp_instr(f, 'MM');
  y integer := pg_catalog.regexp_instr(f, 'Y|RR');
BEGIN
  IF f ~ 'MON' OR m = 0 THEN RETURN NULL; END IF;
  IF y > 0 AND y < m THEN RETURN 'ISO, YMD'; END IF;
  IF d > 0 AND d < m THEN RETURN 'ISO, DMY'; END IF;
  RETURN 'ISO, MDY';
END $$;
-- Text dates and timestamps are read in the order of the session's date format, else of its
-- timestamp format, else the server's default.
CREATE OR REPLACE FUNCTION qoci.apply_date_style() RETURNS text LANGUAGE sql VOLATILE AS $$
  SELECT pg_catalog.set_config('datestyle', coalesce(
           qoci.date_style(pg_catalog.current_setting('qoci.nls_date_format', true)),
           qoci.date_style(pg_catalog.current_setting('qoci.nls_timestamp_format', true)),
           'ISO, MDY'), false) $$;
-- ALTER SESSION SET NLS_TERRITORY: the territory and everything it sets; one not known here is
-- ORA-12705.
CREATE OR REPLACE FUNCTION qoci.set_territory(territory text) RETURNS text LANGUAGE plpgsql
  VOLATILE AS $$
DECLARE
  r record;
  name text := pg_catalog.upper(pg_catalog.btrim(territory));
BEGIN
  SELECT * INTO r FROM qoci.territory_rules(name) t;
  IF r.first_weekday IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'Q2705',
      MESSAGE = 'Cannot access NLS data files or invalid environment specified';
  END IF;
  PERFORM pg_catalog.set_config('qoci.nls_territory', name, false),
          pg_catalog.set_config('qoci.nls_date_format', r.date_format, false),

          pg_catalog.set_config('qoci.nls_timestamp_format', r.timestamp_format, false),
          pg_catalog.set_config('qoci.nls_numeric_characters', r.numeric_characters, false),
          pg_catalog.set_config('qoci.currency', r.currency, false),
          pg_catalog.set_config('qoci.nls_dual_currency', r.currency, false),
          pg_catalog.set_config('qoci.nls_iso_currency', name, false);
  PERFORM qoci.apply_date_style();
  RETURN name;
END $$;
