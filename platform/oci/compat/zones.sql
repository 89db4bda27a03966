-- Oracle's TIMESTAMP WITH TIME ZONE as a type of its own: the server's timestamptz keeps only the
-- instant, while Oracle keeps the time of day and its zone, shows them, and compares by the
-- instant. Also the session's zone (ALTER SESSION SET TIME_ZONE), AT TIME ZONE and the zone's
-- parts of formats and EXTRACT.

-- The regions a zone may name, numbered for the values that keep one.
CREATE TABLE IF NOT EXISTS qoci.zone_regions (id serial PRIMARY KEY, name text NOT NULL UNIQUE);
CREATE INDEX IF NOT EXISTS zone_regions_lower ON qoci.zone_regions (pg_catalog.lower(name));
GRANT SELECT ON qoci.zone_regions TO PUBLIC;
INSERT INTO qoci.zone_regions (name)
  SELECT n.name FROM pg_catalog.pg_timezone_names n
   WHERE n.name !~ '^(posix|right)/' ORDER BY n.name
  ON CONFLICT (name) DO NOTHING;
-- A TIMESTAMP WITH TIME ZONE keeps its zone: its UTC time, and its zone as a span of no length
-- whose days count the zone (the region's number times 2000, plus the offset at that time in
-- minutes plus 1000). The server compares rows field by field, and spans by their length: so
-- equality, ORDER BY, DISTINCT, GROUP BY and indexes all go by the instant alone, as Oracle's
-- do, with no operator class of our own (which only a superuser may make).
DO $qoci_tstz$
BEGIN
  PERFORM qoci.create_once('CREATE TYPE qoci.timestamp_tz AS '
                           '(utc pg_catalog.timestamp, tz interval)');
END $qoci_tstz$;
-- A zone as Oracle writes it: an offset as '+05:00', a region as the list of regions writes it;
-- an offset out of range is ORA-01874, an unknown region ORA-01882.
CREATE OR REPLACE FUNCTION qoci.zone_name(tz text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text[] := pg_catalog.regexp_match(pg_catalog.btrim(tz), '^([+-]?)(\d{1,2})(?::(\d{1,2}))?$');
BEGIN
  IF tz IS NULL THEN
    RETURN NULL;
  ELSIF m IS NOT NULL THEN
    IF m[2]::integer > 14 THEN
      RAISE EXCEPTION USING ERRCODE = 'O1874',
        MESSAGE = 'time zone hour must be between -15 and 15';
    ELSIF coalesce(m[3], '0')::integer > 59 THEN
      RAISE EXCEPTION USING ERRCODE = 'O1875',
        MESSAGE = 'time zone minute must be between -59 and 59';
    END IF;
    RETURN CASE WHEN m[1] = '-' THEN '-' ELSE '+' END || pg_catalog.lpad(m[2], 2, '0') || ':'
           || pg_catalog.lpad(coalesce(m[3], '0'), 2, '0');
  END IF;
  RETURN qoci.region_name(tz);
END $$;
-- A region by its name in any case, as the list of regions writes it; ORA-01882 for none.
CREATE OR REPLACE FUNCTION qoci.region_name(tz text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  found text;
BEGIN
  SELECT r.name INTO found FROM qoci.zone_regions r
   WHERE pg_catalog.lower(r.name) OPERATOR(pg_catalog.=) pg_catalog.lower(pg_catalog.btrim(tz))
   ORDER BY r.name OPERATOR(pg_catalog.=) pg_catalog.btrim(tz) DESC LIMIT 1;
  IF found IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O1882', MESSAGE = 'timezone region not found';
  END IF;
  RETURN found;
END $$;
-- The parts of a value: the offset in minutes at its instant, and its zone's name.
CREATE OR REPLACE FUNCTION qoci.tstz_minutes(v qoci.timestamp_tz) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT (EXTRACT(day FROM v.tz)::integer OPERATOR(pg_catalog.%) 2000) OPERATOR(pg_catalog.-) 1000 $$;
CREATE OR REPLACE FUNCTION qoci.tstz_zone(v qoci.timestamp_tz) RETURNS text
  LANGUAGE sql STABLE STRICT AS $$
  SELECT CASE WHEN r OPERATOR(pg_catalog.=) 0
              THEN CASE WHEN m OPERATOR(pg_catalog.<) 0 THEN '-' ELSE '+' END
                   || pg_catalog.lpad((pg_catalog.abs(m) OPERATOR(pg_catalog./) 60)::text, 2, '0')
                   || ':' || pg_catalog.lpad((pg_catalog.abs(m) OPERATOR(pg_catalog.%) 60)::text, 2, '0')
              ELSE (SELECT z.name FROM qoci.zone_regions z WHERE z.id OPERATOR(pg_catalog.=) r) END
  FROM (SELECT qoci.tstz_minutes(v) AS m,
               EXTRACT(day FROM v.tz)::integer OPERATOR(pg_catalog./) 2000 AS r) p $$;
-- The value at a UTC time in a zone.
CREATE OR REPLACE FUNCTION qoci.tstz_at(utc pg_catalog.timestamp, tz text)
  RETURNS qoci.timestamp_tz LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN utc IS NOT NULL AND z IS NOT NULL THEN
    ROW(utc, pg_catalog.make_interval(days => code,
                                      secs => OPERATOR(pg_catalog.-) code * 86400.0))::qoci.timestamp_tz
    END
  FROM (SELECT z, coalesce((SELECT r.id FROM qoci.zone_regions r
                             WHERE r.name OPERATOR(pg_catalog.=) z), 0) * 2000
                  OPERATOR(pg_catalog.+) 1000 OPERATOR(pg_catalog.+)
                  (EXTRACT(epoch FROM qoci.zone_offset(z, pg_catalog.timezone('UTC', utc)))
                   OPERATOR(pg_catalog./) 60)::integer AS code
          FROM (SELECT qoci.zone_name(tz) AS z) n) c $$;
-- The time of day in its zone, and the instant.
CREATE OR REPLACE FUNCTION qoci.tstz_local(v qoci.timestamp_tz) RETURNS pg_catalog.timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT v.utc OPERATOR(pg_catalog.+) pg_catalog.make_interval(mins => qoci.tstz_minutes(v)) $$;
CREATE OR REPLACE FUNCTION qoci.tstz_instant(v qoci.timestamp_tz) RETURNS timestamptz
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT pg_catalog.timezone('UTC', v.utc) $$;
-- The session's zone as Oracle names it: as ALTER SESSION set it, else the server's setting.
CREATE OR REPLACE FUNCTION qoci.session_zone() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(NULLIF(pg_catalog.current_setting('qoci.time_zone', true), ''),
                  qoci.tz_offset(pg_catalog.current_setting('TimeZone'))) $$;
-- FROM_TZ: the time of day read in the zone (a region's offset as it stood then).
CREATE OR REPLACE FUNCTION qoci.from_tz(value pg_catalog.timestamp, tz text)
  RETURNS qoci.timestamp_tz LANGUAGE plpgsql STABLE AS $$
DECLARE
  z text := qoci.zone_name(tz);
BEGIN
  IF value IS NULL OR z IS NULL THEN
    RETURN NULL;
  ELSIF value OPERATOR(pg_catalog.<) '0001-01-01'::pg_catalog.timestamp
        OR value OPERATOR(pg_catalog.>=) '10000-01-01'::pg_catalog.timestamp THEN
    RAISE EXCEPTION USING ERRCODE = 'O1841',
      MESSAGE = '(full) year must be between -4713 and +9999, and not be 0';
  ELSIF z ~ '^[+-]\d\d:\d\d$' THEN
    RETURN qoci.tstz_at(value OPERATOR(pg_catalog.-) qoci.zone_offset(z), z);
  END IF;
  RETURN qoci.tstz_at(pg_catalog.timezone('UTC', pg_catalog.timezone(z, value)), z);
END $$;
-- A TIMESTAMP or a TIMESTAMP WITH LOCAL TIME ZONE as WITH TIME ZONE: in the session's zone.
CREATE OR REPLACE FUNCTION qoci.tstz_of(value pg_catalog.timestamp) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE AS $$ SELECT qoci.from_tz(value, qoci.session_zone()) $$;
CREATE OR REPLACE FUNCTION qoci.tstz_of(value timestamptz) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE AS $$
  SELECT qoci.tstz_at(pg_catalog.timezone('UTC', value), qoci.session_zone()) $$;
CREATE OR REPLACE FUNCTION qoci.tstz_of(value date) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE AS $$ SELECT qoci.tstz_of(value::pg_catalog.timestamp) $$;
-- A TIMESTAMP literal with a zone: '2026-03-01 10:00:00 +05:00', '… Europe/Moscow'; without
-- one, the session's.
CREATE OR REPLACE FUNCTION qoci.tstz_literal(value text) RETURNS qoci.timestamp_tz
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text[] := pg_catalog.regexp_match(value,
    '^\s*(.*?\d)\s*([+-]\d{1,2}(?::\d{1,2})?|[A-Za-z][A-Za-z0-9_/+-]*)?\s*$');
BEGIN
  IF m IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O1861', MESSAGE = 'literal does not match format string';
  END IF;
  RETURN qoci.from_tz(m[1]::pg_catalog.timestamp, coalesce(m[2], qoci.session_zone()));
END $$;
-- Casts: to TIMESTAMP and DATE the time of day in its zone; from them, the session's zone.
CREATE OR REPLACE FUNCTION qoci.tstz_timestamp(v qoci.timestamp_tz) RETURNS pg_catalog.timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.tstz_local(v) $$;
CREATE OR REPLACE FUNCTION qoci.tstz_timestamptz(v qoci.timestamp_tz) RETURNS timestamptz
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.tstz_instant(v) $$;
CREATE OR REPLACE FUNCTION qoci.tstz_date(v qoci.timestamp_tz) RETURNS date
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.tstz_local(v)::date $$;
DO $qoci_tstz_casts$
BEGIN
  PERFORM qoci.create_once('CREATE CAST (qoci.timestamp_tz AS pg_catalog.timestamp) '
    'WITH FUNCTION qoci.tstz_timestamp(qoci.timestamp_tz) AS ASSIGNMENT');
  -- the instant stands in wherever a function takes only the server's zoned type
  PERFORM qoci.create_once('CREATE CAST (qoci.timestamp_tz AS timestamptz) '
    'WITH FUNCTION qoci.tstz_timestamptz(qoci.timestamp_tz) AS IMPLICIT');
  PERFORM qoci.create_once('CREATE CAST (qoci.timestamp_tz AS date) '
    'WITH FUNCTION qoci.tstz_date(qoci.timestamp_tz)');
  PERFORM qoci.create_once('CREATE CAST (pg_catalog.timestamp AS qoci.timestamp_tz) '
    'WITH FUNCTION qoci.tstz_of(pg_catalog.timestamp) AS ASSIGNMENT');
  PERFORM qoci.create_once('CREATE CAST (timestamptz AS qoci.timestamp_tz) '
    'WITH FUNCTION qoci.tstz_of(timestamptz) AS ASSIGNMENT');
  PERFORM qoci.create_once('CREATE CAST (date AS qoci.timestamp_tz) '
    'WITH FUNCTION qoci.tstz_of(date) AS ASSIGNMENT');
END $qoci_tstz_casts$;
-- Comparisons go by the instant, whatever the zones, also where a row's are not at hand.
CREATE OR REPLACE FUNCTION qoci.tstz_cmp(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS integer
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT pg_catalog.timestamp_cmp(a.utc, b.utc) $$;
CREATE OR REPLACE FUNCTION qoci.tstz_eq(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a.utc OPERATOR(pg_catalog.=) b.utc $$;
CREATE OR REPLACE FUNCTION qoci.tstz_ne(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a.utc OPERATOR(pg_catalog.<>) b.utc $$;
CREATE OR REPLACE FUNCTION qoci.tstz_lt(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a.utc OPERATOR(pg_catalog.<) b.utc $$;
CREATE OR REPLACE FUNCTION qoci.tstz_le(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a.utc OPERATOR(pg_catalog.<=) b.utc $$;
CREATE OR REPLACE FUNCTION qoci.tstz_gt(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a.utc OPERATOR(pg_catalog.>) b.utc $$;
CREATE OR REPLACE FUNCTION qoci.tstz_ge(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a.utc OPERATOR(pg_catalog.>=) b.utc $$;
DO $qoci_tstz_compare$
DECLARE
  op text[];
BEGIN
  FOREACH op SLICE 1 IN ARRAY ARRAY[['=', 'eq', '=', '<>', 'eqsel', 'eqjoinsel'],
      ['<>', 'ne', '<>', '=', 'neqsel', 'neqjoinsel'],
      ['<', 'lt', '>', '>=', 'scalarltsel', 'scalarltjoinsel'],
      ['<=', 'le', '>=', '>', 'scalarlesel', 'scalarlejoinsel'],
      ['>', 'gt', '<', '<=', 'scalargtsel', 'scalargtjoinsel'],
      ['>=', 'ge', '<=', '<', 'scalargesel', 'scalargejoinsel']] LOOP
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.%s (LEFTARG = qoci.timestamp_tz, RIGHTARG = qoci.timestamp_tz, '
      'FUNCTION = qoci.tstz_%s, COMMUTATOR = OPERATOR(qoci.%s), NEGATOR = OPERATOR(qoci.%s), '
      'RESTRICT = %s, JOIN = %s)', op[1], op[2], op[3], op[4], op[5], op[6]));
  END LOOP;
END $qoci_tstz_compare$;
-- The difference of two is an INTERVAL DAY TO SECOND; an interval is added to the UTC time and
-- keeps the zone (a region's offset as it stands then); a number of days added gives a DATE.
CREATE OR REPLACE FUNCTION qoci.ts_diff(a qoci.timestamp_tz, b qoci.timestamp_tz) RETURNS interval
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a.utc OPERATOR(pg_catalog.-) b.utc $$;
CREATE OR REPLACE FUNCTION qoci.ts_add(a qoci.timestamp_tz, b interval) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE STRICT AS $$ SELECT qoci.tstz_at(a.utc OPERATOR(pg_catalog.+) b, qoci.tstz_zone(a)) $$;
CREATE OR REPLACE FUNCTION qoci.ts_add(a interval, b qoci.timestamp_tz) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE STRICT AS $$ SELECT qoci.ts_add(b, a) $$;
CREATE OR REPLACE FUNCTION qoci.ts_sub(a qoci.timestamp_tz, b interval) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE STRICT AS $$ SELECT qoci.ts_add(a, OPERATOR(pg_catalog.-) b) $$;
CREATE OR REPLACE FUNCTION qoci.date_add_days(d qoci.timestamp_tz, days numeric)
  RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT qoci.date_add_days(qoci.tstz_local(d), days) $$;
CREATE OR REPLACE FUNCTION qoci.date_sub_days(d qoci.timestamp_tz, days numeric)
  RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT qoci.date_sub_days(qoci.tstz_local(d), days) $$;
CREATE OR REPLACE FUNCTION qoci.days_add_date(days numeric, d qoci.timestamp_tz)
  RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$
  SELECT qoci.date_add_days(qoci.tstz_local(d), days) $$;
DO $qoci_tstz_arith$
BEGIN
  PERFORM qoci.create_once('CREATE OPERATOR qoci.- (LEFTARG = qoci.timestamp_tz, '
    'RIGHTARG = qoci.timestamp_tz, FUNCTION = qoci.ts_diff)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.+ (LEFTARG = qoci.timestamp_tz, '
    'RIGHTARG = interval, FUNCTION = qoci.ts_add)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.+ (LEFTARG = interval, '
    'RIGHTARG = qoci.timestamp_tz, FUNCTION = qoci.ts_add)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.- (LEFTARG = qoci.timestamp_tz, '
    'RIGHTARG = interval, FUNCTION = qoci.ts_sub)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.+ (LEFTARG = qoci.timestamp_tz, '
    'RIGHTARG = numeric, FUNCTION = qoci.date_add_days)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.- (LEFTARG = qoci.timestamp_tz, '
    'RIGHTARG = numeric, FUNCTION = qoci.date_sub_days)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.+ (LEFTARG = numeric, '
    'RIGHTARG = qoci.timestamp_tz, FUNCTION = qoci.days_add_date)');
END $qoci_tstz_arith$;
-- AT TIME ZONE and AT LOCAL: the same instant in another zone; a TIMESTAMP is first read in the
-- session's zone.
CREATE OR REPLACE FUNCTION qoci.at_zone(v qoci.timestamp_tz, tz text) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE AS $$ SELECT qoci.tstz_at(v.utc, tz) $$;
CREATE OR REPLACE FUNCTION qoci.at_zone(v timestamptz, tz text) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE AS $$ SELECT qoci.tstz_at(pg_catalog.timezone('UTC', v), tz) $$;
CREATE OR REPLACE FUNCTION qoci.at_zone(v pg_catalog.timestamp, tz text)
  RETURNS qoci.timestamp_tz LANGUAGE sql STABLE AS $$
  SELECT qoci.at_zone(qoci.tstz_of(v), tz) $$;
DO $qoci_at_zone$
BEGIN
  PERFORM qoci.create_once('CREATE OPERATOR qoci.#@ (LEFTARG = qoci.timestamp_tz, '
    'RIGHTARG = text, FUNCTION = qoci.at_zone)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.#@ (LEFTARG = timestamptz, '
    'RIGHTARG = text, FUNCTION = qoci.at_zone)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.#@ (LEFTARG = pg_catalog.timestamp, '
    'RIGHTARG = text, FUNCTION = qoci.at_zone)');
END $qoci_at_zone$;
-- SYS_EXTRACT_UTC, and EXTRACT, which reads the fields of the UTC time as Oracle does.
CREATE OR REPLACE FUNCTION qoci.sys_extract_utc(value qoci.timestamp_tz) RETURNS qoci.timestamp
  LANGUAGE sql IMMUTABLE AS $$ SELECT value.utc::qoci.timestamp $$;
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v qoci.timestamp_tz) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE pg_catalog.lower(field)
    WHEN 'timezone_hour' THEN pg_catalog.trunc(qoci.tstz_minutes(v) OPERATOR(pg_catalog./) 60.0)
    WHEN 'timezone_minute' THEN (qoci.tstz_minutes(v) OPERATOR(pg_catalog.%) 60)::numeric
    ELSE pg_catalog.extract(field, v.utc) END $$;
-- The abbreviation of a region's time at the value's instant ('MSK'); an offset has none.
CREATE OR REPLACE FUNCTION qoci.zone_abbreviation(v qoci.timestamp_tz) RETURNS text
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  old text := pg_catalog.current_setting('TimeZone');
  abbreviation text;
BEGIN
  IF v IS NULL OR EXTRACT(day FROM v.tz) OPERATOR(pg_catalog.<) 2000 THEN
    RETURN NULL;
  END IF;
  PERFORM pg_catalog.set_config('TimeZone', qoci.tstz_zone(v), true);
  abbreviation := pg_catalog.to_char(qoci.tstz_instant(v), 'TZ');
  PERFORM pg_catalog.set_config('TimeZone', old, true);
  RETURN abbreviation;
END $$;
CREATE OR REPLACE FUNCTION qoci.zone_extract(field text, v qoci.timestamp_tz) RETURNS text
  LANGUAGE sql STABLE AS $$
  SELECT CASE pg_catalog.lower(field) WHEN 'timezone_region'
              THEN CASE WHEN EXTRACT(day FROM v.tz) OPERATOR(pg_catalog.<) 2000 THEN 'UNKNOWN'
                        ELSE qoci.tstz_zone(v) END
              ELSE coalesce(qoci.zone_abbreviation(v), 'UNK') END $$;
-- Zone elements of a format (TZH, TZM, TZR, TZD) become the value's own zone as quoted text;
-- the rest is the time of day in that zone by the format.
CREATE OR REPLACE FUNCTION qoci.zone_format(v qoci.timestamp_tz, fmt text) RETURNS text
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  part text;
  result text := '';
  minutes integer := qoci.tstz_minutes(v);
  h text := CASE WHEN minutes < 0 THEN '-' ELSE '+' END
            || pg_catalog.lpad((pg_catalog.abs(minutes) OPERATOR(pg_catalog./) 60)::text, 2, '0');
  m text := pg_catalog.lpad((pg_catalog.abs(minutes) OPERATOR(pg_catalog.%) 60)::text, 2, '0');
BEGIN
  FOR part IN SELECT x[1] FROM pg_catalog.regexp_matches(fmt, '("[^"]*"?|[^"]+)', 'g') AS x LOOP
    IF pg_catalog.left(part, 1) <> '"' THEN
      part := pg_catalog.regexp_replace(part, 'TZH', '"' || h || '"', 'gi');
      part := pg_catalog.regexp_replace(part, 'TZM', '"' || m || '"', 'gi');
      part := pg_catalog.regexp_replace(part, 'TZR', '"' || qoci.tstz_zone(v) || '"', 'gi');
      IF part ~* 'TZD' THEN
        part := pg_catalog.regexp_replace(part, 'TZD',
                  '"' || coalesce(qoci.zone_abbreviation(v), '') || '"', 'gi');
      END IF;
    END IF;
    result := result || part;
  END LOOP;
  RETURN result;
END $$;
-- NLS_TIMESTAMP_TZ_FORMAT: how a TIMESTAMP WITH TIME ZONE is written and read without a format.
CREATE OR REPLACE FUNCTION qoci.nls_timestamp_tz_format() RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT coalesce(NULLIF(pg_catalog.current_setting('qoci.nls_timestamp_tz_format', true),
                               ''), 'DD-MON-RR HH.MI.SSXFF AM TZR') $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value qoci.timestamp_tz, fmt text) RETURNS text
  LANGUAGE sql VOLATILE AS $$
  SELECT qoci.to_char(qoci.tstz_local(value), qoci.zone_format(value, fmt)) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value qoci.timestamp_tz, fmt text, nls text)
  RETURNS text LANGUAGE sql VOLATILE AS $$
  SELECT qoci.to_char(qoci.tstz_local(value), qoci.zone_format(value, fmt), nls) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value qoci.timestamp_tz) RETURNS text
  LANGUAGE sql VOLATILE AS $$ SELECT qoci.to_char(value, qoci.nls_timestamp_tz_format()) $$;
CREATE OR REPLACE FUNCTION qoci.ora_text(v qoci.timestamp_tz) RETURNS text LANGUAGE sql VOLATILE
  AS $$ SELECT qoci.to_char(v) $$;
CREATE OR REPLACE FUNCTION qoci.concat_date(a qoci.timestamp_tz, b text) RETURNS text
  LANGUAGE sql VOLATILE AS $$ SELECT qoci.concat_ora(qoci.to_char(a), b) $$;
CREATE OR REPLACE FUNCTION qoci.concat_date(a text, b qoci.timestamp_tz) RETURNS text
  LANGUAGE sql VOLATILE AS $$ SELECT qoci.concat_ora(a, qoci.to_char(b)) $$;
DO $qoci_tstz_concat$
BEGIN
  PERFORM qoci.create_once('CREATE OPERATOR qoci.|| (LEFTARG = qoci.timestamp_tz, '
    'RIGHTARG = text, FUNCTION = qoci.concat_date)');
  PERFORM qoci.create_once('CREATE OPERATOR qoci.|| (LEFTARG = text, '
    'RIGHTARG = qoci.timestamp_tz, FUNCTION = qoci.concat_date)');
END $qoci_tstz_concat$;
-- TO_TIMESTAMP_TZ: the text's zone (TZH:TZM, TZH or TZR, last in the format) read apart from
-- the rest; without a format by NLS_TIMESTAMP_TZ_FORMAT.
CREATE OR REPLACE FUNCTION qoci.to_timestamp_tz(value text, fmt text) RETURNS qoci.timestamp_tz
  LANGUAGE plpgsql STABLE AS $$
DECLARE
  tz text;
  rest text := value;
  f text := pg_catalog.regexp_replace(fmt, '\s*(TZH(\s*:\s*TZM)?|TZR)\s*$', '', 'i');
BEGIN
  IF f IS DISTINCT FROM fmt THEN
    tz := (pg_catalog.regexp_match(value,
             '\s*([+-]?\d{1,2}:\d{2}|[+-]\d{1,2}|[A-Za-z][A-Za-z_/]+)\s*$'))[1];
    -- A text without its zone ends in what the format puts before it (AM, a time): the
    -- session's zone then. A lone word is no region either: the date is read first, as Oracle
    -- reads it, and refused for what it lacks.
    IF pg_catalog.upper(tz) IN ('AM', 'PM', 'AD', 'BC')
       OR (tz ~ '^[A-Za-z]' AND pg_catalog.btrim(value) !~ '\s') THEN
      tz := NULL;
    END IF;
    IF tz IS NOT NULL THEN
      rest := pg_catalog.left(value, pg_catalog.length(value)
                                     - pg_catalog.length(pg_catalog.substring(value, '\s*\S+\s*$')));
    END IF;
  END IF;
  RETURN qoci.from_tz(qoci.parse_datetime(rest, f), coalesce(tz, qoci.session_zone()));
END $$;
CREATE OR REPLACE FUNCTION qoci.to_timestamp_tz(value text) RETURNS qoci.timestamp_tz
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_timestamp_tz(value, qoci.nls_timestamp_tz_format()) $$;
-- Text stands for a value as NLS_TIMESTAMP_TZ_FORMAT writes one: cast, and compared.
DO $qoci_tstz_text$
DECLARE
  op text[];
BEGIN
  PERFORM qoci.create_once('CREATE CAST (text AS qoci.timestamp_tz) '
    'WITH FUNCTION qoci.to_timestamp_tz(text) AS ASSIGNMENT');
  FOREACH op SLICE 1 IN ARRAY ARRAY[['=', 'eq'], ['<>', 'ne'], ['<', 'lt'], ['<=', 'le'],
      ['>', 'gt'], ['>=', 'ge']] LOOP
    EXECUTE pg_catalog.format(
      'CREATE OR REPLACE FUNCTION qoci.tstz_%1$s(a qoci.timestamp_tz, b text) RETURNS boolean '
      'LANGUAGE sql STABLE STRICT AS $f$ SELECT qoci.tstz_%1$s(a, qoci.to_timestamp_tz(b)) $f$; '
      'CREATE OR REPLACE FUNCTION qoci.tstz_%1$s(a text, b qoci.timestamp_tz) RETURNS boolean '
      'LANGUAGE sql STABLE STRICT AS $f$ SELECT qoci.tstz_%1$s(qoci.to_timestamp_tz(a), b) $f$',
      op[2]);
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.%s (LEFTARG = qoci.timestamp_tz, RIGHTARG = text, '
      'FUNCTION = qoci.tstz_%s)', op[1], op[2]));
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.%s (LEFTARG = text, RIGHTARG = qoci.timestamp_tz, '
      'FUNCTION = qoci.tstz_%s)', op[1], op[2]));
  END LOOP;
END $qoci_tstz_text$;
-- TRUNC and ROUND give the DATE of the time of day in the value's zone.
CREATE OR REPLACE FUNCTION qoci.trunc(d qoci.timestamp_tz) RETURNS timestamp(0) LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.trunc(qoci.tstz_local(d)) $$;
CREATE OR REPLACE FUNCTION qoci.trunc(d qoci.timestamp_tz, fmt text) RETURNS timestamp(0)
  LANGUAGE sql STABLE AS $$ SELECT qoci.trunc(qoci.tstz_local(d), fmt) $$;
-- The latest and earliest keep their zones.
CREATE OR REPLACE FUNCTION qoci.tstz_larger(a qoci.timestamp_tz, b qoci.timestamp_tz)
  RETURNS qoci.timestamp_tz LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT CASE WHEN a.utc OPERATOR(pg_catalog.>=) b.utc THEN a ELSE b END $$;
CREATE OR REPLACE FUNCTION qoci.tstz_smaller(a qoci.timestamp_tz, b qoci.timestamp_tz)
  RETURNS qoci.timestamp_tz LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT CASE WHEN a.utc OPERATOR(pg_catalog.<=) b.utc THEN a ELSE b END $$;
CREATE OR REPLACE AGGREGATE qoci.max(qoci.timestamp_tz) (SFUNC = qoci.tstz_larger,
  STYPE = qoci.timestamp_tz);
CREATE OR REPLACE AGGREGATE qoci.min(qoci.timestamp_tz) (SFUNC = qoci.tstz_smaller,
  STYPE = qoci.timestamp_tz);
-- GREATEST and LEAST keep the zone of the one they give (the others as any array, so that a
-- call of bare NULLs still finds the text one alone).
DO $qoci_tstz_greatest$
DECLARE
  f text[];
BEGIN
  FOREACH f SLICE 1 IN ARRAY ARRAY[['greatest', 'max'], ['least', 'min']] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.ora_%1$s(a qoci.timestamp_tz, '
      'VARIADIC v anycompatiblearray) RETURNS qoci.timestamp_tz LANGUAGE sql STABLE AS $f$ '
      'SELECT CASE WHEN a IS NOT NULL AND pg_catalog.array_position(v, NULL) IS NULL THEN '
      '(SELECT qoci.%2$s(x) FROM (SELECT a UNION ALL SELECT e FROM pg_catalog.unnest(v) e) s(x)) '
      'END $f$', f[1], f[2]);
  END LOOP;
END $qoci_tstz_greatest$;
-- ALTER SESSION SET TIME_ZONE: an offset or a region, checked, for SESSIONTIMEZONE and the
-- values that take the session's zone; the server's own zone follows.
CREATE OR REPLACE FUNCTION qoci.set_time_zone(tz text) RETURNS text LANGUAGE plpgsql VOLATILE
  AS $$
DECLARE
  z text := qoci.zone_name(tz);
BEGIN
  IF z ~ '^[+-]\d\d:\d\d$' THEN
    EXECUTE pg_catalog.format('SET TIME ZONE INTERVAL %L HOUR TO MINUTE', z);
  ELSE
    PERFORM pg_catalog.set_config('TimeZone', z, false);
  END IF;
  RETURN pg_catalog.set_config('qoci.time_zone', z, false);
END $$;
-- The database's zone, DBTIMEZONE, and so the zone SYSTIMESTAMP carries: Oracle gives the
-- database server's own zone there, which here is the server's TimeZone setting as the session
-- began (the server's configuration, or the database's or role's own setting), as an offset.
-- ALTER SESSION SET TIME_ZONE changes only the session's zone, never this one.
CREATE OR REPLACE FUNCTION qoci.db_time_zone() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT qoci.tz_offset(s.reset_val) FROM pg_catalog.pg_settings s
   WHERE s.name OPERATOR(pg_catalog.=) 'TimeZone' $$;
