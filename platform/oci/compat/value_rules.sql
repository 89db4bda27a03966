-- Oracle's rules for values where PostgreSQL's differ: a number written as text (TO_CHAR,
-- concatenation, LIKE, the text functions), NULL and the empty text in concatenation and the
-- text functions, RR years, regular expressions with every argument, GREATEST and LEAST over
-- NULL, number formats, month arithmetic that leaves the month, and the Oracle errors of a
-- PL/SQL handler. Functions that share PostgreSQL's signature win because the compatibility
-- schema is searched first; the others have names of their own that the rewrite calls.

-- Numbers as Oracle writes them: no trailing zeros of a scale, no 0 before the point.
CREATE OR REPLACE FUNCTION qoci.number_text(n numeric) RETURNS text LANGUAGE sql IMMUTABLE STRICT
  AS $$
  SELECT CASE WHEN pg_catalog.starts_with(t, '0.') THEN pg_catalog.substr(t, 2)
              WHEN pg_catalog.starts_with(t, '-0.') THEN pg_catalog.textcat('-', pg_catalog.substr(t, 3))
              ELSE t END
    FROM (SELECT pg_catalog.trim_scale(n)::text AS t) s $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.number_text(value) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value double precision) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.number_text(value::numeric) $$;
-- Any value as || and LIKE take it: the rules (numbers as TO_CHAR writes them, dates by the
-- session's format) come with the NLS script, installed after this one.
CREATE OR REPLACE FUNCTION qoci.ora_text(v anynonarray) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION qoci.concat_ora(a anynonarray, b text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.concat_ora(qoci.ora_text(a), b) $$;
CREATE OR REPLACE FUNCTION qoci.concat_ora(a text, b anynonarray) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.concat_ora(a, qoci.ora_text(b)) $$;
CREATE OPERATOR qoci.|| (LEFTARG = anynonarray, RIGHTARG = text, FUNCTION = qoci.concat_ora);
CREATE OPERATOR qoci.|| (LEFTARG = text, RIGHTARG = anynonarray, FUNCTION = qoci.concat_ora);
CREATE OR REPLACE FUNCTION qoci.number_like(value numeric, pattern text) RETURNS boolean
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.number_text(value) OPERATOR(pg_catalog.~~) pattern $$;
CREATE OR REPLACE FUNCTION qoci.number_not_like(value numeric, pattern text) RETURNS boolean
  LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.number_text(value) OPERATOR(pg_catalog.!~~) pattern $$;
CREATE OPERATOR qoci.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = qoci.number_like);
CREATE OPERATOR qoci.!~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = qoci.number_not_like);
-- Integer columns too, which would otherwise find both the number and the date operator.
DO $do$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['integer', 'bigint', 'smallint'] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.number_like(value %1$s, '
      'pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE '
      'AS $f$ SELECT qoci.number_like(value::numeric, pattern) $f$', t);
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.number_not_like(value %1$s, '
      'pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE '
      'AS $f$ SELECT qoci.number_not_like(value::numeric, pattern) $f$', t);
    IF pg_catalog.to_regoperator(pg_catalog.format('qoci.~~(%s,text)', t)) IS NULL THEN
      EXECUTE pg_catalog.format('CREATE OPERATOR qoci.~~ (LEFTARG = %s, RIGHTARG = text, '
        'FUNCTION = qoci.number_like)', t);
      EXECUTE pg_catalog.format('CREATE OPERATOR qoci.!~~ (LEFTARG = %s, RIGHTARG = text, '
        'FUNCTION = qoci.number_not_like)', t);
    END IF;
  END LOOP;
END $do$;
-- RR and RRRR: a two-digit year lands in the century Oracle's rule gives (TO_DATE reads them).
CREATE OR REPLACE FUNCTION qoci.rr_year(y integer) RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN y >= 100 THEN y
              ELSE (pg_catalog.div(c, 100)::integer
                    + CASE WHEN c % 100 < 50 AND y >= 50 THEN -1
                           WHEN c % 100 >= 50 AND y < 50 THEN 1 ELSE 0 END) * 100 + y END
    FROM (SELECT EXTRACT(year FROM pg_catalog.statement_timestamp())::integer AS c) s $$;
-- Oracle's match parameter as the server's flags: by default '.' stops at a newline and ^ $
-- match only at the ends; n lets '.' match a newline, m makes ^ $ match at every line.
CREATE OR REPLACE FUNCTION qoci.regexp_flags(match text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  c text;
  i integer;
  cased text := '';
  dot boolean := false;
  lines boolean := false;
  expanded text := '';
BEGIN
  FOR i IN 1 .. coalesce(pg_catalog.length(match), 0) LOOP
    c := pg_catalog.substr(match, i, 1);
    CASE c
      WHEN 'i', 'c' THEN cased := c;
      WHEN 'n' THEN dot := true;
      WHEN 'm' THEN lines := true;
      WHEN 'x' THEN expanded := 'x';
      ELSE RAISE EXCEPTION USING ERRCODE = 'O1760', MESSAGE = 'illegal argument for function';
    END CASE;
  END LOOP;
  RETURN cased || CASE WHEN dot AND lines THEN 'w' WHEN dot THEN 's' WHEN lines THEN 'n' ELSE 'p' END
         || expanded;
END $$;
-- The regular expression functions read letters of any alphabet by ICU's root rules (case
-- folding for 'i', [[:alpha:]] and \w): the server's own locale may be C, which knows ASCII
-- only. A server built without ICU keeps its own rules.
DO $do$
DECLARE
  c text := CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_collation WHERE collname = 'und-x-icu')
                 THEN ' COLLATE "und-x-icu"' ELSE '' END;
BEGIN
  EXECUTE pg_catalog.format($f$
CREATE OR REPLACE FUNCTION qoci.ora_regexp_replace(s text, pattern text, replacement text DEFAULT NULL,
  pos numeric DEFAULT 1, occurrence numeric DEFAULT 0, match text DEFAULT NULL) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN pattern IS NULL THEN s
              ELSE NULLIF(pg_catalog.regexp_replace(s%1$s, pattern, coalesce(replacement, ''),
                          pos::integer, occurrence::integer, qoci.regexp_flags(match)), '') END $$$f$, c);
  EXECUTE pg_catalog.format($f$
CREATE OR REPLACE FUNCTION qoci.ora_regexp_substr(s text, pattern text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1, match text DEFAULT NULL, subexpression numeric DEFAULT 0)
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(pg_catalog.regexp_substr(s%1$s, pattern, pos::integer, occurrence::integer,
                qoci.regexp_flags(match), subexpression::integer), '') $$$f$, c);
  EXECUTE pg_catalog.format($f$
CREATE OR REPLACE FUNCTION qoci.ora_regexp_instr(s text, pattern text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1, return_end numeric DEFAULT 0, match text DEFAULT NULL,
  subexpression numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.regexp_instr(s%1$s, pattern, pos::integer, occurrence::integer,
                                 return_end::integer, qoci.regexp_flags(match),
                                 subexpression::integer)::numeric $$$f$, c);
  EXECUTE pg_catalog.format($f$
CREATE OR REPLACE FUNCTION qoci.ora_regexp_count(s text, pattern text, pos numeric DEFAULT 1,
  match text DEFAULT NULL) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.regexp_count(s%1$s, pattern, pos::integer, qoci.regexp_flags(match))::numeric $$$f$,
    c);
  EXECUTE pg_catalog.format($f$
CREATE OR REPLACE FUNCTION qoci.ora_regexp_like(s text, pattern text, match text DEFAULT NULL)
  RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.regexp_like(s%1$s, pattern, qoci.regexp_flags(match)) $$$f$, c);
END $do$;
-- REPLACE: a NULL or missing replacement removes the text searched for; a NULL search changes
-- nothing.
CREATE OR REPLACE FUNCTION qoci.ora_replace(s anycompatiblenonarray, search text DEFAULT NULL,
  replacement text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN search IS NULL THEN qoci.ora_text(s)
              ELSE NULLIF(pg_catalog.replace(qoci.ora_text(s), search, coalesce(replacement, '')), '') END $$;
-- Padding and trimming: an empty result is NULL.
CREATE OR REPLACE FUNCTION qoci.ora_lpad(s anycompatiblenonarray, n numeric, pad text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(pg_catalog.lpad(qoci.ora_text(s), pg_catalog.trunc(n)::integer, pad), '') $$;
CREATE OR REPLACE FUNCTION qoci.ora_rpad(s anycompatiblenonarray, n numeric, pad text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(pg_catalog.rpad(qoci.ora_text(s), pg_catalog.trunc(n)::integer, pad), '') $$;
CREATE OR REPLACE FUNCTION qoci.ora_ltrim(s anycompatiblenonarray, chars text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(pg_catalog.ltrim(qoci.ora_text(s), chars), '') $$;
CREATE OR REPLACE FUNCTION qoci.ora_rtrim(s anycompatiblenonarray, chars text DEFAULT ' ')
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(pg_catalog.rtrim(qoci.ora_text(s), chars), '') $$;

-- ROUND and TRUNC to places take a floating result (SQRT, EXP, CUME_DIST…) as a NUMBER, and
-- places with a fraction as the integer it cuts to: ROUND(x, 1.9) is ROUND(x, 1).
CREATE OR REPLACE FUNCTION qoci.round(x double precision, places numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.round(x::numeric, pg_catalog.trunc(places)::integer) $$;
CREATE OR REPLACE FUNCTION qoci.trunc(x double precision, places numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.trunc(x::numeric, pg_catalog.trunc(places)::integer) $$;
CREATE OR REPLACE FUNCTION qoci.round(x numeric, places numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.round(x, pg_catalog.trunc(places)::integer) $$;
CREATE OR REPLACE FUNCTION qoci.trunc(x numeric, places numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.trunc(x, pg_catalog.trunc(places)::integer) $$;
-- MOD by 0 is the dividend.
CREATE OR REPLACE FUNCTION qoci.mod(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;
CREATE OR REPLACE FUNCTION qoci.mod(a integer, b integer) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;
CREATE OR REPLACE FUNCTION qoci.mod(a bigint, b bigint) RETURNS bigint LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;
CREATE OR REPLACE FUNCTION qoci.mod(a smallint, b smallint) RETURNS smallint LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN b = 0 THEN a ELSE pg_catalog.mod(a, b) END $$;
-- REMAINDER: a - b * n, n the nearest integer to a / b, the even one half-way.
CREATE OR REPLACE FUNCTION qoci.remainder(a numeric, b numeric) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$
  SELECT pg_catalog.trim_scale(a - b * CASE WHEN pg_catalog.abs(q - pg_catalog.trunc(q)) = 0.5
                                      THEN 2 * pg_catalog.round(q / 2) ELSE pg_catalog.round(q) END)
    FROM (SELECT a / b AS q) s $$;
-- SQRT of a negative number is out of range, as Oracle says it.
CREATE OR REPLACE FUNCTION qoci.sqrt(x numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x < 0 THEN
    RAISE EXCEPTION USING ERRCODE = 'O1428',
      MESSAGE = pg_catalog.format('argument ''%s'' is out of range', qoci.number_text(x));
  END IF;
  RETURN pg_catalog.sqrt(x);
END $$;
CREATE OR REPLACE FUNCTION qoci.sqrt(x double precision) RETURNS double precision LANGUAGE plpgsql
  IMMUTABLE AS $$
BEGIN
  IF x < 0 THEN
    RAISE EXCEPTION USING ERRCODE = 'O1428',
      MESSAGE = pg_catalog.format('argument ''%s'' is out of range', qoci.number_text(x::numeric));
  END IF;
  RETURN pg_catalog.sqrt(x);
END $$;
-- LENGTH of a number: of its text.
CREATE OR REPLACE FUNCTION qoci.length(value numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.length(qoci.number_text(value))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.length(value integer) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.length(value::numeric) $$;
CREATE OR REPLACE FUNCTION qoci.length(value bigint) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.length(value::numeric) $$;
CREATE OR REPLACE FUNCTION qoci.length(value smallint) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.length(value::numeric) $$;
-- SOUNDEX: the first letter and the codes of the consonants after it, a code once for letters
-- side by side (also across H and W), padded with zeros to four characters.
CREATE OR REPLACE FUNCTION qoci.soundex(s text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  letters text := pg_catalog.regexp_replace(pg_catalog.upper(s), '[^A-Z]', '', 'g');
  out text;
  last text;
  code text;
  c text;
  i integer;
BEGIN
  IF letters IS NULL OR letters = '' THEN
    RETURN NULL;
  END IF;
  out := pg_catalog.substr(letters, 1, 1);
  last := pg_catalog.translate(out, 'BFPVCGJKQSXZDTLMNRAEIOUYHW', '11112222222233455600000099');
  FOR i IN 2 .. pg_catalog.length(letters) LOOP
    EXIT WHEN pg_catalog.length(out) = 4;
    c := pg_catalog.substr(letters, i, 1);
    code := pg_catalog.translate(c, 'BFPVCGJKQSXZDTLMNRAEIOUYHW', '11112222222233455600000099');
    IF code = '9' THEN
      CONTINUE;
    END IF;
    IF code <> '0' AND code <> last THEN
      out := out || code;
    END IF;
    last := code;
  END LOOP;
  RETURN pg_catalog.rpad(out, 4, '0');
END $$;
-- NUMTODSINTERVAL and NUMTOYMINTERVAL: a number of the unit named.
CREATE OR REPLACE FUNCTION qoci.numtodsinterval(n numeric, unit text) RETURNS interval
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  u text := pg_catalog.upper(pg_catalog.btrim(unit));
BEGIN
  IF u NOT IN ('DAY', 'HOUR', 'MINUTE', 'SECOND') THEN
    RAISE EXCEPTION USING ERRCODE = 'O1760', MESSAGE = 'illegal argument for function';
  END IF;
  RETURN n * pg_catalog.concat('1 ', u)::interval;
END $$;
CREATE OR REPLACE FUNCTION qoci.numtoyminterval(n numeric, unit text) RETURNS interval
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  u text := pg_catalog.upper(pg_catalog.btrim(unit));
BEGIN
  IF u NOT IN ('YEAR', 'MONTH') THEN
    RAISE EXCEPTION USING ERRCODE = 'O1760', MESSAGE = 'illegal argument for function';
  END IF;
  -- whole months, as a year-to-month interval holds them
  RETURN pg_catalog.make_interval(
    months => pg_catalog.trunc(n * CASE u WHEN 'YEAR' THEN 12 ELSE 1 END)::integer);
END $$;

-- A DATE plus or minus a year-month interval keeps its day of the month; a day the other month
-- lacks is an error, as on Oracle (ADD_MONTHS is the function that moves to the month's end).
CREATE OR REPLACE FUNCTION qoci.date_add_interval(d timestamp, i interval) RETURNS timestamp
  LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  months integer := (EXTRACT(year FROM i) * 12 + EXTRACT(month FROM i))::integer;
BEGIN
  IF months <> 0 AND EXTRACT(day FROM d OPERATOR(pg_catalog.+)
                             pg_catalog.make_interval(months => months)) <> EXTRACT(day FROM d) THEN
    RAISE EXCEPTION USING ERRCODE = 'O1839', MESSAGE = 'date not valid for month specified';
  END IF;
  RETURN d OPERATOR(pg_catalog.+) i;
END $$;
CREATE OR REPLACE FUNCTION qoci.date_sub_interval(d timestamp, i interval) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.date_add_interval(d, OPERATOR(pg_catalog.-) i) $$;
CREATE OR REPLACE FUNCTION qoci.interval_add_date(i interval, d timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.date_add_interval(d, i) $$;
CREATE OPERATOR qoci.+ (LEFTARG = timestamp, RIGHTARG = interval, FUNCTION = qoci.date_add_interval);
CREATE OPERATOR qoci.- (LEFTARG = timestamp, RIGHTARG = interval, FUNCTION = qoci.date_sub_interval);
CREATE OPERATOR qoci.+ (LEFTARG = interval, RIGHTARG = timestamp, FUNCTION = qoci.interval_add_date);
CREATE OR REPLACE FUNCTION qoci.date_add_interval(d date, i interval) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.date_add_interval(d::timestamp, i) $$;
CREATE OR REPLACE FUNCTION qoci.date_sub_interval(d date, i interval) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.date_add_interval(d::timestamp, OPERATOR(pg_catalog.-) i) $$;
CREATE OR REPLACE FUNCTION qoci.interval_add_date(i interval, d date) RETURNS timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.date_add_interval(d::timestamp, i) $$;
CREATE OPERATOR qoci.+ (LEFTARG = date, RIGHTARG = interval, FUNCTION = qoci.date_add_interval);
CREATE OPERATOR qoci.- (LEFTARG = date, RIGHTARG = interval, FUNCTION = qoci.date_sub_interval);
CREATE OPERATOR qoci.+ (LEFTARG = interval, RIGHTARG = date, FUNCTION = qoci.interval_add_date);
-- Number formats where Oracle's differ: TO_CHAR of the other number types as of a NUMBER, whose
-- rules are those of qoci.number_format.
CREATE OR REPLACE FUNCTION qoci.to_char(value double precision, fmt text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::numeric, fmt) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value integer, fmt text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::numeric, fmt) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value bigint, fmt text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::numeric, fmt) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value smallint, fmt text) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_char(value::numeric, fmt) $$;

-- SQLCODE and SQLERRM of a handler: the Oracle error of the server's state, as the client
-- reports it.
CREATE OR REPLACE FUNCTION qoci.sqlcode(state text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN state ~ '^O[0-9]{4}$' THEN -pg_catalog.substr(state, 2)::integer
    WHEN state ~ '^OR[0-9]{3}$' THEN -(20000 + pg_catalog.substr(state, 3)::integer)
    WHEN state ~ '^W[0-9]{4}$' THEN -(20000 + pg_catalog.substr(state, 2)::integer)
    WHEN state = 'P0001' OR state ~ '^U[0-9]{4}$' THEN 1
    WHEN state = 'P0002' THEN 100
    WHEN state = 'P0003' THEN -1422
    WHEN state = '20000' THEN -6592
    WHEN state = '23505' THEN -1
    WHEN state = '23502' THEN -1400
    WHEN state = '23514' THEN -2290
    WHEN state = '22012' THEN -1476
    WHEN state IN ('2201E', '2201F') THEN -1428
    WHEN state = '21000' THEN -1427
    WHEN state = '22003' THEN -1438
    WHEN state = '22P02' THEN -1722
    WHEN state = '42703' THEN -904
    WHEN state = '42P01' THEN -942
    WHEN state = '34000' THEN -1001
    WHEN state = '42P03' THEN -6511
    ELSE -20000 END $$;
-- The constraint a server message names, as Oracle's (OWNER.NAME): the shared schema's tables
-- are the session user's.
CREATE OR REPLACE FUNCTION qoci.constraint_named(message text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.upper(coalesce(
                 (SELECT CASE WHEN n.nspname = 'public' THEN session_user::text ELSE n.nspname END
                    FROM pg_catalog.pg_constraint k
                    JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace
                   WHERE k.conname = m[1] LIMIT 1), '') || '.' || m[1])
          FROM (SELECT pg_catalog.regexp_match(message, 'constraint "([^"]+)"') AS m) x $$;
-- The server has one condition for a missing parent key and a child row found; its message
-- tells which: a row inserted or updated on the child table, or one deleted or updated on the
-- parent. A handler's text too long is its variable's (a statement's goes through FORALL's
-- codes, which take the state alone).
CREATE OR REPLACE FUNCTION qoci.sqlcode(state text, message text) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN state IN ('22001', '22004') THEN -6502
              -- an integer's overflow, where a column's precision is numeric field overflow
              WHEN state = '22003' AND message NOT LIKE 'numeric field overflow%' THEN -1426
              WHEN state <> '23503' THEN qoci.sqlcode(state)
              WHEN message LIKE 'insert or update on table %' THEN -2291 ELSE -2292 END $$;
CREATE OR REPLACE FUNCTION qoci.raise_foreign_key(message text) RETURNS void LANGUAGE plpgsql
  AS $$
BEGIN
  IF qoci.sqlcode('23503', message) = -2291 THEN
    RAISE EXCEPTION USING ERRCODE = 'O2291', MESSAGE = 'integrity constraint (' ||
      qoci.constraint_named(message) || ') violated - parent key not found';
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'O2292', MESSAGE = 'integrity constraint (' ||
    qoci.constraint_named(message) || ') violated - child record found';
END $$;
CREATE OR REPLACE FUNCTION qoci.sqlerrm(state text, message text) RETURNS text LANGUAGE sql
  STABLE AS $$
  SELECT CASE c
    WHEN 1 THEN 'User-Defined Exception'
    WHEN 100 THEN 'ORA-01403: no data found'
    ELSE pg_catalog.format('ORA-%s: %s', pg_catalog.lpad((-c)::text, 5, '0'),
      CASE c WHEN -1 THEN 'unique constraint (' || qoci.constraint_named(message) || ') violated'
             WHEN -1476 THEN 'divisor is equal to zero'
             WHEN -6502 THEN CASE state WHEN 'O6502' THEN message
               WHEN '22004' THEN 'PL/SQL: numeric or value error'
               ELSE 'PL/SQL: numeric or value error: character string buffer too small' END
             WHEN -1426 THEN 'numeric overflow'
             WHEN -1427 THEN 'single-row subquery returns more than one row'
             WHEN -1438 THEN 'value larger than specified precision allowed for this column'
             WHEN -1722 THEN 'invalid number'
             WHEN -1001 THEN 'invalid cursor'
             WHEN -6511 THEN 'PL/SQL: cursor already open'
             WHEN -1422 THEN 'exact fetch returns more than requested number of rows'
             WHEN -2291 THEN CASE WHEN state = '23503' THEN 'integrity constraint (' ||
               qoci.constraint_named(message) || ') violated - parent key not found'
               ELSE message END
             WHEN -2292 THEN CASE WHEN state = '23503' THEN 'integrity constraint (' ||
               qoci.constraint_named(message) || ') violated - child record found'
               ELSE message END
             ELSE message END) END
    FROM (SELECT qoci.sqlcode(state, message) AS c) s $$;
-- A value given to a PL/SQL NUMBER(p, s) variable: rounded to s places, VALUE_ERROR where it
-- needs more than p digits.
CREATE OR REPLACE FUNCTION qoci.plsql_number(v numeric, p integer, s integer) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  r numeric := pg_catalog.round(v, s);
BEGIN
  IF pg_catalog.abs(r) >= 10::numeric ^ (p - s) THEN
    RAISE EXCEPTION USING ERRCODE = 'O6502',
      MESSAGE = 'PL/SQL: numeric or value error: number precision too large';
  END IF;
  RETURN r;
END $$;
-- A value given to a PL/SQL SIMPLE_INTEGER: its own arithmetic (worked out in bigint) wraps
-- around the 32-bit range as Oracle's does; another number is rounded and must fit.
CREATE OR REPLACE FUNCTION qoci.simple_integer(v bigint) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT ((v % 4294967296 + 6442450944) % 4294967296 - 2147483648)::integer $$;
CREATE OR REPLACE FUNCTION qoci.simple_integer(v integer) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.simple_integer(v numeric) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT v::integer $$;
CREATE OR REPLACE FUNCTION qoci.simple_integer(v double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT v::numeric::integer $$;
-- TO_NUMBER in a PL/SQL assignment: PL/SQL converts the text itself, and a text that spells
-- no number is VALUE_ERROR there (INVALID_NUMBER is SQL's).
CREATE OR REPLACE FUNCTION qoci.plsql_to_number(value text) RETURNS numeric LANGUAGE plpgsql
  STABLE AS $$
BEGIN
  RETURN qoci.to_number(value);
EXCEPTION WHEN SQLSTATE 'O1722' OR invalid_text_representation THEN
  RAISE EXCEPTION USING ERRCODE = 'O6502',
    MESSAGE = 'PL/SQL: numeric or value error: character to number conversion error';
END $$;
CREATE OR REPLACE FUNCTION qoci.plsql_to_number(value text, fmt text, nls text DEFAULT NULL)
  RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN qoci.to_number(value, fmt, nls);
EXCEPTION WHEN SQLSTATE 'O1722' OR invalid_text_representation THEN
  RAISE EXCEPTION USING ERRCODE = 'O6502',
    MESSAGE = 'PL/SQL: numeric or value error: character to number conversion error';
END $$;
CREATE OR REPLACE FUNCTION qoci.plsql_to_number(value numeric) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$ SELECT value $$;
-- ADD_MONTHS moves to the end of a shorter month itself: it adds months with the server's own
-- operator, never the checked one above.
CREATE OR REPLACE FUNCTION qoci.add_months(d timestamp, n numeric) RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d::date = (pg_catalog.date_trunc('month', d) OPERATOR(pg_catalog.+)
                              interval '1 month - 1 day')::date
              -- the last day of a month goes to the last day of the other month
              THEN (pg_catalog.date_trunc('month', d) OPERATOR(pg_catalog.+)
                    (pg_catalog.trunc(n)::integer + 1) * interval '1 month' OPERATOR(pg_catalog.-)
                    interval '1 day' OPERATOR(pg_catalog.+) d::time)::timestamp(0)
              ELSE (d OPERATOR(pg_catalog.+)
                    pg_catalog.trunc(n)::integer * interval '1 month')::timestamp(0) END $$;
