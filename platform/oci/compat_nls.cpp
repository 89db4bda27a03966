// Oracle's language and territory rules that must not hang on the server's locale: upper and
// lower case of every alphabet, CHAR values that keep their blanks, dates written as text by the
// session's date format, month and day names of the NLS language a call names, the separators
// and currencies of an NLS argument, hexadecimal and ISO currency number formats, fractions of
// seconds, and the conversions Oracle makes between text and numbers.
#include "platform/oci/compat_dialect.h"

namespace qoci {

const char* NlsScript() {
  return R"sql(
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
-- Any value as || and LIKE take it: numbers as TO_CHAR writes them, dates by the session's
-- format, CHAR with its blanks.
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
-- TO_DATE and TO_TIMESTAMP without a format read the session's date format.
CREATE OR REPLACE FUNCTION qoci.to_date(value text) RETURNS timestamp(0) LANGUAGE plpgsql STABLE
  AS $$
BEGIN
  RETURN qoci.to_date(value, qoci.nls_date_format());
EXCEPTION WHEN others THEN
  -- the form this library wrote before the session had a date format
  RETURN pg_catalog.to_timestamp(value, 'DD.MM.YYYY HH24:MI:SS')::timestamp(0);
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
-- The languages whose month and day names the NLS argument may name. Another language Oracle
-- has is refused by name; a name Oracle does not know is its ORA-12705.
CREATE OR REPLACE FUNCTION qoci.nls_language(nls text) RETURNS text LANGUAGE plpgsql STABLE
  AS $$
DECLARE
  l text := pg_catalog.upper(coalesce(qoci.nls_parameter(nls, 'NLS_DATE_LANGUAGE'),
    NULLIF(pg_catalog.current_setting('qoci.nls_date_language', true), '')));
BEGIN
  IF nls IS NOT NULL AND qoci.nls_parameter(nls, 'NLS_[A-Z_]+') IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O2702',
      MESSAGE = 'invalid NLS parameter string used in SQL function';
  END IF;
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
-- TO_DATE with the names of the language: each name, full, genitive or short, becomes its
-- month's number.
CREATE OR REPLACE FUNCTION qoci.to_date(value text, fmt text, nls text) RETURNS timestamp(0)
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  v text := qoci.upper(value);
  m text := fmt;
  k integer;
  names text[];
  l text := qoci.nls_language(nls);
BEGIN
  IF l = 'AMERICAN' OR value IS NULL THEN
    RETURN qoci.to_date(value, fmt);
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
  FOR k IN 1 .. 7 LOOP
    v := pg_catalog.replace(v, qoci.upper((qoci.date_names(l, 'DAY'))[k]), '');
  END LOOP;
  m := pg_catalog.regexp_replace(m, 'DAY|DY', '', 'gi');
  RETURN qoci.to_date(v, m);
END $$;
-- Number formats where Oracle's differ: $, L and C stand just before the digits (L the
-- territory's currency, C its ISO code), the local currency is the territory's, EEEE writes an
-- upper-case E, X writes hexadecimal, and a number too wide for the format is all '#'.
CREATE OR REPLACE FUNCTION qoci.number_format(value numeric, fmt text, local_symbol text,
  iso_symbol text, separators text DEFAULT NULL) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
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
  END IF;
  plain := pg_catalog.regexp_replace(fmt, '[$LlCc]', '', 'g');
  IF pg_catalog.strpos(pg_catalog.upper(plain), 'EEEE') > 0 AND plain ~* 'FM' THEN
    -- the server takes EEEE with digits only: fill mode is its blanks left out
    out := pg_catalog.btrim(qoci.number_format(value, pg_catalog.regexp_replace(fmt, 'FM', '', 'gi'),
                                               local_symbol, iso_symbol, separators));
    RETURN out;
  END IF;
  out := pg_catalog.to_char(value, plain);
  IF pg_catalog.strpos(out, '#') > 0 THEN
    RETURN pg_catalog.repeat('#', pg_catalog.length(fmt) + 1);
  END IF;
  IF pg_catalog.strpos(pg_catalog.upper(plain), 'EEEE') > 0 THEN
    out := pg_catalog.replace(out, 'e', 'E');
  END IF;
  -- the decimal and group characters of D and G, before a currency adds its own
  IF pg_catalog.length(separators) = 2 AND fmt ~* '[DG]' THEN
    out := pg_catalog.translate(out, '.,', separators);
  END IF;
  IF symbol IS NOT NULL THEN
    lead := pg_catalog.length(out) - pg_catalog.length(pg_catalog.ltrim(out, ' -<'));
    out := pg_catalog.substr(out, 1, lead) || symbol || pg_catalog.substr(out, lead + 1);
  END IF;
  RETURN out;
END $$;
CREATE OR REPLACE FUNCTION qoci.local_currency() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT coalesce(NULLIF(pg_catalog.current_setting('qoci.currency', true), ''), '$') $$;
CREATE OR REPLACE FUNCTION qoci.iso_currency(local text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE local WHEN 'р.' THEN 'RUB' WHEN 'грн.' THEN 'UAH' WHEN '£' THEN 'GBP'
                          WHEN '€' THEN 'EUR' ELSE 'USD' END $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value numeric, fmt text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.number_format(value, fmt, qoci.local_currency(),
                                  qoci.iso_currency(qoci.local_currency())) $$;
-- TO_CHAR of a number with an NLS argument: its decimal and group characters for D and G, its
-- currencies for L and C.
CREATE OR REPLACE FUNCTION qoci.to_char(value numeric, fmt text, nls text) RETURNS text
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  chars text := qoci.nls_parameter(nls, 'NLS_NUMERIC_CHARACTERS');
  local text := coalesce(qoci.nls_parameter(nls, 'NLS_CURRENCY'), qoci.local_currency());
  iso text := coalesce(qoci.nls_parameter(nls, 'NLS_ISO_CURRENCY'), '');
BEGIN
  iso := CASE pg_catalog.upper(iso) WHEN '' THEN qoci.iso_currency(qoci.local_currency())
                                    WHEN 'AMERICA' THEN 'USD' WHEN 'RUSSIA' THEN 'RUB'
                                    WHEN 'CIS' THEN 'RUB' WHEN 'UKRAINE' THEN 'UAH'
                                    WHEN 'UNITED KINGDOM' THEN 'GBP' ELSE 'EUR' END;
  RETURN qoci.number_format(value, fmt, local, iso, chars);
END $$;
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
  chars text := qoci.nls_parameter(nls, 'NLS_NUMERIC_CHARACTERS');
  v text := value;
  m text := fmt;
  local text := coalesce(qoci.nls_parameter(nls, 'NLS_CURRENCY'), qoci.local_currency());
BEGIN
  IF value IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  IF m ~* '[LC$]' THEN
    v := pg_catalog.replace(pg_catalog.replace(v, local, ''), '$', '');
    v := pg_catalog.regexp_replace(v, '[A-Z]{3}', '');
    m := pg_catalog.regexp_replace(m, '[LlCc$]', '', 'g');
  END IF;
  IF chars IS NOT NULL AND pg_catalog.length(chars) = 2 THEN
    v := pg_catalog.translate(v, chars, '.,');
  END IF;
  IF m ~* '^(FM)?0*X+$' THEN
    RETURN ('x' || pg_catalog.lpad(pg_catalog.btrim(v), 16, '0'))::bit(64)::bigint::numeric;
  END IF;
  IF v !~ '[0-9]' THEN
    RAISE EXCEPTION USING ERRCODE = 'O1722', MESSAGE = 'invalid number';
  END IF;
  RETURN pg_catalog.to_number(v, m);
END $$;
-- Oracle converts text to a number for arithmetic: '5' * '4' is 20.
CREATE OR REPLACE FUNCTION qoci.text_number(value text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE
  STRICT AS $$
BEGIN
  RETURN pg_catalog.btrim(value)::numeric;
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION USING ERRCODE = 'O1722', MESSAGE = 'invalid number';
END $$;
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
)sql";
}

}  // namespace qoci
