-- Intervals written with their types' precisions and ROWID columns. The server's interval has
-- no precision of its leading field, so its text takes the digits from the caller; a ROWID
-- column holds the text this library gives each row's address, and refuses any other.

-- An interval as Oracle writes it: lead digits of the days or years (NULL: nine and two, the
-- forms of a difference of timestamps and of a literal), frac of the seconds (NULL for a
-- year-to-month one, which tells a zero's kind).
CREATE OR REPLACE FUNCTION qoci.interval_text(v interval, lead integer, frac integer)
  RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  months integer := (EXTRACT(year FROM v) * 12 + EXTRACT(month FROM v))::integer;
  micros numeric := EXTRACT(epoch FROM v OPERATOR(pg_catalog.-)
                                        pg_catalog.make_interval(months => months)) * 1000000;
  a numeric := abs(micros);
  secs numeric := pg_catalog.div(a, 1000000);  -- this schema's / would not truncate
  days text := pg_catalog.div(secs, 86400)::text;
  years text := pg_catalog.div(abs(months), 12)::text;
  fraction text := pg_catalog.lpad(pg_catalog.trunc(a % 1000000)::text, 6, '0') || '000';
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  ELSIF months <> 0 AND micros <> 0 THEN
    RETURN v::text;
  ELSIF months <> 0 OR (frac IS NULL AND micros = 0) THEN
    RETURN CASE WHEN months < 0 THEN '-' ELSE '+' END
      || pg_catalog.lpad(years, GREATEST(coalesce(lead, 2), pg_catalog.length(years)), '0') || '-'
      || pg_catalog.lpad((abs(months) % 12)::text, 2, '0');
  END IF;
  RETURN CASE WHEN micros < 0 THEN '-' ELSE '+' END
    || pg_catalog.lpad(days, GREATEST(coalesce(lead, 9), pg_catalog.length(days)), '0') || ' '
    || pg_catalog.lpad(pg_catalog.div(secs % 86400, 3600)::text, 2, '0') || ':'
    || pg_catalog.lpad(pg_catalog.div(secs % 3600, 60)::text, 2, '0') || ':'
    || pg_catalog.lpad((secs % 60)::text, 2, '0')
    || CASE WHEN coalesce(frac, 6) > 0
            THEN '.' || pg_catalog.left(fraction, LEAST(coalesce(frac, 6), 9)) ELSE '' END;
END $$;
-- The leading field's digits recorded for a table's interval column, 2 where none were.
CREATE OR REPLACE FUNCTION qoci.interval_lead(t regclass, c name) RETURNS integer
  LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT z.size FROM qoci.column_sizes z
                    WHERE z.table_oid = t AND z.column_name = c), 2) $$;
-- ROWID and UROWID columns: the text of a row's address, ORA-01410 for any other.
CREATE OR REPLACE FUNCTION qoci.rowid_checked(v text, size integer) RETURNS boolean
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NOT NULL AND (v !~ '^[A-Za-z0-9+/]+$'
      OR pg_catalog.length(v) NOT BETWEEN CASE WHEN size = 18 THEN 18 ELSE 1 END AND size) THEN
    RAISE EXCEPTION USING ERRCODE = 'O1410', MESSAGE = 'invalid ROWID';
  END IF;
  RETURN true;
END $$;
DO $qoci_rowid$
BEGIN
  PERFORM qoci.create_once('CREATE DOMAIN qoci.rowid AS varchar(4000) '
                           'CHECK (qoci.rowid_checked(VALUE, 18))');
  PERFORM qoci.create_once('CREATE DOMAIN qoci.urowid AS varchar(4000) '
                           'CHECK (qoci.rowid_checked(VALUE, 4000))');
END $qoci_rowid$;
CREATE OR REPLACE FUNCTION qoci.chartorowid(v text) RETURNS qoci.rowid LANGUAGE sql IMMUTABLE
  AS $$ SELECT v::qoci.rowid $$;
CREATE OR REPLACE FUNCTION qoci.rowidtochar(v text) RETURNS varchar LANGUAGE sql IMMUTABLE
  AS $$ SELECT v::varchar $$;
CREATE OR REPLACE FUNCTION qoci.rowidtonchar(v text) RETURNS varchar LANGUAGE sql IMMUTABLE
  AS $$ SELECT v::varchar $$;
