-- Oracle's TIMESTAMP as a type of its own, and what RAW and BLOB values lacked. DATE is timestamp(0) here, and the server's operators
-- cannot see a precision, so a TIMESTAMP is a domain over timestamp: a difference in which one
-- takes part is an INTERVAL DAY TO SECOND, while DATE - DATE stays a number of days. Adding an
-- interval keeps a TIMESTAMP, adding a number of days gives a DATE, as Oracle has it.

CREATE DOMAIN qoci.timestamp AS pg_catalog.timestamp;
-- Differences with a TIMESTAMP on either side, against a TIMESTAMP, a DATE, the server's date
-- of a DATE literal or a TIMESTAMP WITH TIME ZONE; the last two spelt out, or the choice
-- between them is ambiguous.
DO $qoci_diff$
DECLARE
  pair text[];
BEGIN
  FOREACH pair SLICE 1 IN ARRAY ARRAY[['qoci.timestamp', 'qoci.timestamp'],
      ['qoci.timestamp', 'pg_catalog.timestamp'], ['pg_catalog.timestamp', 'qoci.timestamp'],
      ['qoci.timestamp', 'timestamptz'], ['timestamptz', 'qoci.timestamp'],
      ['qoci.timestamp', 'date'], ['date', 'qoci.timestamp']] LOOP
    EXECUTE pg_catalog.format(
      'CREATE OR REPLACE FUNCTION qoci.ts_diff(a %s, b %s) RETURNS interval LANGUAGE '
        'sql STABLE STRICT '
      'AS $f$ SELECT a::pg_catalog.timestamp OPERATOR(pg_catalog.-) b::pg_catalog.timestamp $f$',
      pair[1], pair[2]);
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.- (LEFTARG = %s, RIGHTARG = %s, FUNCTION = qoci.ts_diff)',
      pair[1], pair[2]));
  END LOOP;
END $qoci_diff$;
-- DATE against a DATE literal: days.
CREATE OR REPLACE FUNCTION qoci.date_diff_days(a pg_catalog.timestamp, b date) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.date_diff_days(a, b::pg_catalog.timestamp) $$;
CREATE OR REPLACE FUNCTION qoci.date_diff_days(a date, b pg_catalog.timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.date_diff_days(a::pg_catalog.timestamp, b) $$;
CREATE OPERATOR qoci.- (LEFTARG = pg_catalog.timestamp, RIGHTARG = date,
                        FUNCTION = qoci.date_diff_days);
CREATE OPERATOR qoci.- (LEFTARG = date, RIGHTARG = pg_catalog.timestamp,
                        FUNCTION = qoci.date_diff_days);
CREATE OR REPLACE FUNCTION qoci.ts_add(a qoci.timestamp, b interval) RETURNS qoci.timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT qoci.date_add_interval(a::pg_catalog.timestamp, b)::qoci.timestamp $$;
CREATE OR REPLACE FUNCTION qoci.ts_add(a interval, b qoci.timestamp) RETURNS qoci.timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT qoci.ts_add(b, a) $$;
CREATE OR REPLACE FUNCTION qoci.ts_sub(a qoci.timestamp, b interval) RETURNS qoci.timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT qoci.date_sub_interval(a::pg_catalog.timestamp, b)::qoci.timestamp $$;
CREATE OPERATOR qoci.+ (LEFTARG = qoci.timestamp, RIGHTARG = interval, FUNCTION = qoci.ts_add);
CREATE OPERATOR qoci.+ (LEFTARG = interval, RIGHTARG = qoci.timestamp, FUNCTION = qoci.ts_add);
CREATE OPERATOR qoci.- (LEFTARG = qoci.timestamp, RIGHTARG = interval, FUNCTION = qoci.ts_sub);
-- A date and a text: the text is a number of days, as Oracle converts it.
CREATE OR REPLACE FUNCTION qoci.date_add_days(d pg_catalog.timestamp, days text)
  RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS $$ SELECT qoci.date_add_days(d, qoci.text_number(days)) $$;
CREATE OR REPLACE FUNCTION qoci.date_sub_days(d pg_catalog.timestamp, days text)
  RETURNS timestamp(0)
  LANGUAGE sql IMMUTABLE AS $$ SELECT qoci.date_sub_days(d, qoci.text_number(days)) $$;
CREATE OPERATOR qoci.+ (LEFTARG = pg_catalog.timestamp, RIGHTARG = text,
                        FUNCTION = qoci.date_add_days);
CREATE OPERATOR qoci.- (LEFTARG = pg_catalog.timestamp, RIGHTARG = text,
                        FUNCTION = qoci.date_sub_days);
-- The latest and earliest TIMESTAMP stay TIMESTAMPs, so that their difference is an interval.
CREATE OR REPLACE FUNCTION qoci.ts_larger(a qoci.timestamp, b qoci.timestamp) RETURNS qoci.timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CASE WHEN a >= b THEN a ELSE b END $$;
CREATE OR REPLACE FUNCTION qoci.ts_smaller(a qoci.timestamp, b qoci.timestamp)
  RETURNS qoci.timestamp
  LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT CASE WHEN a <= b THEN a ELSE b END $$;
CREATE OR REPLACE AGGREGATE qoci.max(qoci.timestamp) (SFUNC = qoci.ts_larger,
  STYPE = qoci.timestamp);
CREATE OR REPLACE AGGREGATE qoci.min(qoci.timestamp) (SFUNC = qoci.ts_smaller,
  STYPE = qoci.timestamp);
-- TO_TIMESTAMP gives a TIMESTAMP.
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp(value text) RETURNS qoci.timestamp LANGUAGE sql
  STABLE
  AS $$ SELECT qoci.to_timestamp(value)::qoci.timestamp $$;
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp(value text, fmt text) RETURNS qoci.timestamp
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_timestamp(value, fmt)::qoci.timestamp $$;
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp(value text, fmt text, nls text)
  RETURNS qoci.timestamp
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_timestamp(value, fmt)::qoci.timestamp $$;
CREATE OR REPLACE FUNCTION qoci.ora_to_timestamp(value timestamp) RETURNS qoci.timestamp
  LANGUAGE sql
  IMMUTABLE AS $$ SELECT value::qoci.timestamp $$;
-- RAW as hexadecimal text and back; a RAW into a BLOB.
CREATE OR REPLACE FUNCTION qoci.hextoraw(value text) RETURNS bytea LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT pg_catalog.decode(CASE WHEN pg_catalog.length(value) % 2 = 1 THEN '0' ELSE '' END
                                 || value, 'hex') $$;
CREATE OR REPLACE FUNCTION qoci.rawtohex(value bytea) RETURNS text LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT pg_catalog.upper(pg_catalog.encode(value, 'hex')) $$;
CREATE OR REPLACE FUNCTION qoci.clob_of(value bytea) RETURNS qoci.clob LANGUAGE sql VOLATILE
  AS $$ SELECT pg_catalog.lo_from_bytea(0, value)::qoci.clob $$;
CREATE OR REPLACE FUNCTION qoci.to_blob(value bytea) RETURNS qoci.blob LANGUAGE sql VOLATILE
  AS $$ SELECT pg_catalog.lo_from_bytea(0, value)::qoci.blob $$;
-- What DBMS_LOB reads of a LOB: a CLOB's text, a BLOB's bytes.
CREATE OR REPLACE FUNCTION qoci.lob_value(lob qoci.clob) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.clob_text(lob) $$;
CREATE OR REPLACE FUNCTION qoci.lob_value(lob qoci.blob) RETURNS bytea LANGUAGE sql STABLE
  AS $$ SELECT pg_catalog.lo_get(lob) $$;
CREATE OR REPLACE FUNCTION qoci.lob_value(lob text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT lob $$;
CREATE OR REPLACE FUNCTION qoci.lob_value(lob bytea) RETURNS bytea LANGUAGE sql IMMUTABLE
  AS $$ SELECT lob $$;
-- DBMS_LOB over a BLOB counts bytes and gives RAW.
CREATE OR REPLACE FUNCTION qoci.dbms_lob_getlength(lob bytea) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.length(lob)::numeric $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_substr(lob bytea, amount numeric DEFAULT 32767,
  pos numeric DEFAULT 1) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN amount < 1 OR pos < 1 THEN NULL
              ELSE NULLIF(pg_catalog.substr(lob, pos::integer,
                                      amount::integer), ''::bytea) END $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_instr(b bytea, pattern bytea, pos numeric DEFAULT 1,
  nth numeric DEFAULT 1) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  at integer := pos::integer;
  k integer := 0;
  found integer;
BEGIN
  IF pos < 1 OR nth < 1 OR pattern IS NULL OR b IS NULL THEN
    RETURN NULL;
  END IF;
  LOOP
    found := pg_catalog.position(pg_catalog.substr(b, at), pattern);
    IF found = 0 THEN
      RETURN 0;
    END IF;
    k := k + 1;
    IF k >= nth THEN
      RETURN at + found - 1;
    END IF;
    at := at + found;
  END LOOP;
END $$;
-- A date joined with a number (or anything): both as their texts, the date by the session's
-- format. The pairings with text are spelt out, so that none is ambiguous, and all join the
-- same texts; none of two dates, which would take a literal beside a date for a date.
DO $qoci_concat$
DECLARE
  pair text[];
BEGIN
  FOREACH pair SLICE 1 IN ARRAY ARRAY[
      ['pg_catalog.timestamp', 'anycompatiblenonarray'],
      ['anycompatiblenonarray', 'pg_catalog.timestamp'],
      ['pg_catalog.timestamp', 'text'],
      ['text', 'pg_catalog.timestamp']] LOOP
    EXECUTE pg_catalog.format(
      'CREATE OR REPLACE FUNCTION qoci.concat_date(a %s, b %s) RETURNS text LANGUAGE sql STABLE '
      'AS $f$ SELECT qoci.concat_ora(qoci.ora_text(a), qoci.ora_text(b)) $f$', pair[1], pair[2]);
    PERFORM qoci.create_once(pg_catalog.format(
      'CREATE OPERATOR qoci.|| (LEFTARG = %s, RIGHTARG = %s, FUNCTION = qoci.concat_date)',
      pair[1], pair[2]));
  END LOOP;
END $qoci_concat$;
-- LAG and LEAD n … IGNORE NULLS: the n-th of the values present before the row (n negative,
-- counted back from the last) or after it.
CREATE OR REPLACE FUNCTION qoci.nth_present(n numeric, present anycompatiblearray)
  RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 0 THEN present[pg_catalog.cardinality(present) + 1 + n::integer]
              WHEN n > 0 THEN present[n::integer] END $$;
-- INSTR of numbers: their texts, as Oracle converts them.
CREATE OR REPLACE FUNCTION qoci.instr(s numeric, sub numeric, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT qoci.instr(qoci.ora_text(s), qoci.ora_text(sub), pos, occurrence) $$;
CREATE OR REPLACE FUNCTION qoci.instr(s text, sub numeric, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT qoci.instr(s, qoci.ora_text(sub), pos, occurrence) $$;
-- SUBSTR of a number takes its text; without these an integer would be read as a LOB's number.
DO $qoci_substr$
DECLARE
  v text;
  p text;
BEGIN
  FOREACH v IN ARRAY ARRAY['integer', 'bigint', 'numeric'] LOOP
    FOREACH p IN ARRAY ARRAY['integer', 'numeric'] LOOP
      EXECUTE pg_catalog.format(
        'CREATE OR REPLACE FUNCTION qoci.substr(s %s, pos %s) RETURNS text LANGUAGE sql STABLE '
        'AS $f$ SELECT qoci.substr(qoci.ora_text(s), pos) $f$', v, p);
      EXECUTE pg_catalog.format(
        'CREATE OR REPLACE FUNCTION qoci.substr(s %s, pos %s, len %s) RETURNS text '
          'LANGUAGE sql STABLE '
        'AS $f$ SELECT qoci.substr(qoci.ora_text(s), pos, len) $f$', v, p, p);
    END LOOP;
  END LOOP;
END $qoci_substr$;
-- An interval as text the way Oracle writes one (as the client library writes a fetched one):
-- day to second "+000000001 12:30:00.000000", year to month "+01-02".
CREATE OR REPLACE FUNCTION qoci.ora_text(v interval) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT
  AS $$ BEGIN RETURN qoci.interval_text(v, NULL, 6); END $$;
CREATE OR REPLACE FUNCTION qoci.to_char(v interval) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.ora_text(v) $$;
-- CONCAT of any two values: their texts as || joins them (a date by the session's format).
CREATE OR REPLACE FUNCTION qoci.ora_concat(a anynonarray, b anycompatiblenonarray) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.concat_ora(qoci.ora_text(a), qoci.ora_text(b)) $$;
-- SUM and AVG of text: each value as the number it spells, ORA-01722 where it spells none.
CREATE OR REPLACE FUNCTION qoci.sum_text(s numeric, v text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN v IS NULL THEN s ELSE coalesce(s, 0) + qoci.text_number(v) END $$;
CREATE OR REPLACE AGGREGATE qoci.sum(text) (SFUNC = qoci.sum_text, STYPE = numeric);
CREATE OR REPLACE FUNCTION qoci.avg_text(s numeric[], v text) RETURNS numeric[] LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT CASE WHEN v IS NULL THEN s
                    ELSE ARRAY[coalesce(s[1], 0) + qoci.text_number(v), coalesce(s[2], 0) + 1] END $$;
CREATE OR REPLACE AGGREGATE qoci.avg(text) (SFUNC = qoci.avg_text, STYPE = numeric[],
  FINALFUNC = qoci.number_avg_final);
-- EXTRACT of an interval reads it as Oracle keeps it: hours beyond a day count as days.
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v interval) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.extract(field, pg_catalog.justify_hours(v)) $$;
-- A PLS_INTEGER parameter: a number to the server, but a type of its own, so that forms of one
-- routine that differ only as PLS_INTEGER and NUMBER can both exist.
DO $qoci_pls$
BEGIN
  PERFORM qoci.create_once('CREATE DOMAIN qoci.pls_integer AS numeric');
END $qoci_pls$;
