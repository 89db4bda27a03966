-- Oracle's arithmetic where PostgreSQL's differs for the same signature: NUMBER division never
-- truncates, a date minus a date is a number of days, and SUBSTR counts a position of 0 as 1
-- and a negative one from the end. These operators and functions share PostgreSQL's own
-- signatures, so the compatibility schema (searched first) decides; inside them PostgreSQL's
-- operators are named with OPERATOR(pg_catalog.…) so that they never call themselves.

-- A number Oracle's NUMBER cannot hold (1E126 or more) made inside a statement: its overflow.
-- STABLE, so that the planner never raises it while folding a branch that may not run.
CREATE OR REPLACE FUNCTION qoci.number_overflow() RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'O1426', MESSAGE = 'numeric overflow';
END $$;
-- A quotient of NUMBERs to Oracle's twenty digits of base 100 (1/3 is .333…, forty 3s; 10/3
-- has thirty-eight after the point), where the server stops at twenty decimal digits; one
-- beyond NUMBER's range is its overflow. (OFFSET 0 keeps the exponent a value of its own,
-- where the planner would copy its logarithm into each use.)
CREATE OR REPLACE FUNCTION qoci.number_precision(q numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  STRICT
  AS $$
  SELECT CASE WHEN pg_catalog.abs(q) >= 1e126 THEN qoci.number_overflow()
              ELSE pg_catalog.trim_scale(CASE WHEN q = 0 THEN q ELSE pg_catalog.round(q,
                     CASE WHEN (e + 1) % 2 = 0 THEN 39 ELSE 38 END - e) END) END
    FROM (SELECT CASE WHEN q = 0 THEN 0
                      ELSE pg_catalog.floor(pg_catalog.log(pg_catalog.abs(q)))::integer
                 END AS e OFFSET 0) s $$;
CREATE OR REPLACE FUNCTION qoci.number_quotient(a numeric, b numeric) RETURNS numeric LANGUAGE sql
  IMMUTABLE STRICT AS $$
  SELECT qoci.number_precision((a OPERATOR(pg_catalog.+)
           0.000000000000000000000000000000000000000000000::numeric) OPERATOR(pg_catalog./) b) $$;
-- AVG of NUMBERs to the same digits.
CREATE OR REPLACE FUNCTION qoci.number_avg_step(s numeric[], v numeric) RETURNS numeric[]
  LANGUAGE sql
  IMMUTABLE AS $$ SELECT CASE WHEN v IS NULL THEN s
                    ELSE ARRAY[coalesce(s[1], 0) OPERATOR(pg_catalog.+) v,
                               coalesce(s[2], 0) OPERATOR(pg_catalog.+) 1] END $$;
CREATE OR REPLACE FUNCTION qoci.number_avg_final(s numeric[]) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN s[2] > 0 THEN qoci.number_quotient(s[1], s[2]) END $$;
CREATE OR REPLACE AGGREGATE qoci.avg(numeric) (SFUNC = qoci.number_avg_step, STYPE = numeric[],
                                    FINALFUNC = qoci.number_avg_final);
CREATE OPERATOR qoci./ (LEFTARG = numeric, RIGHTARG = numeric, FUNCTION = qoci.number_quotient);
-- SUM of NUMBERs: a total beyond NUMBER's range is its overflow, in a group or a window alike.
CREATE OR REPLACE FUNCTION qoci.number_in_range(n numeric) RETURNS numeric LANGUAGE sql STABLE
  STRICT AS $$ SELECT CASE WHEN pg_catalog.abs(n) >= 1e126 THEN qoci.number_overflow() ELSE n END $$;
CREATE OR REPLACE AGGREGATE qoci.sum(numeric) (SFUNC = pg_catalog.numeric_add, STYPE = numeric,
                                    FINALFUNC = qoci.number_in_range);
-- A product of NUMBERs keeps the same digits: a product of quotients is rounded back to them.
CREATE OR REPLACE FUNCTION qoci.number_product(a numeric, b numeric) RETURNS numeric LANGUAGE sql
  IMMUTABLE STRICT AS $$ SELECT qoci.number_precision(a OPERATOR(pg_catalog.*) b) $$;
CREATE OPERATOR qoci.* (LEFTARG = numeric, RIGHTARG = numeric, FUNCTION = qoci.number_product);
-- Integers divide as NUMBERs do: 7/2 is 3.5. Every pair of integer types has an operator of its
-- own in pg_catalog, so every pair gets one here.
DO $qoci_div$
DECLARE
  a text;
  b text;
BEGIN
  FOREACH a IN ARRAY ARRAY['smallint', 'integer', 'bigint'] LOOP
    FOREACH b IN ARRAY ARRAY['smallint', 'integer', 'bigint'] LOOP
      EXECUTE pg_catalog.format(
        'CREATE OR REPLACE FUNCTION qoci.number_div(a %s, b %s) RETURNS numeric '
          'LANGUAGE sql IMMUTABLE '
        'STRICT AS $f$ SELECT qoci.number_quotient(a, b) $f$', a, b);
      PERFORM qoci.create_once(pg_catalog.format(
        'CREATE OPERATOR qoci./ (LEFTARG = %s, RIGHTARG = %s, FUNCTION = qoci.number_div)', a, b));
    END LOOP;
  END LOOP;
END $qoci_div$;
-- DATE - DATE: days, the time of day as their fraction.
CREATE OR REPLACE FUNCTION qoci.date_diff_days(a timestamp, b timestamp) RETURNS numeric
  LANGUAGE sql
  IMMUTABLE STRICT AS $$
  SELECT pg_catalog.trim_scale(EXTRACT(epoch FROM a OPERATOR(pg_catalog.-) b)
                               OPERATOR(pg_catalog./) 86400) $$;
CREATE OR REPLACE FUNCTION qoci.date_diff_days(a timestamptz, b timestamptz) RETURNS numeric
  LANGUAGE sql
  IMMUTABLE STRICT AS $$
  SELECT pg_catalog.trim_scale(EXTRACT(epoch FROM a OPERATOR(pg_catalog.-) b)
                               OPERATOR(pg_catalog./) 86400) $$;
CREATE OPERATOR qoci.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = qoci.date_diff_days);
CREATE OPERATOR qoci.- (LEFTARG = timestamptz, RIGHTARG = timestamptz,
                        FUNCTION = qoci.date_diff_days);
-- SYSTIMESTAMP and a number of days: a DATE, as Oracle gives.
CREATE OR REPLACE FUNCTION qoci.date_add_days(d timestamptz, days numeric) RETURNS timestamp(0)
  LANGUAGE sql STABLE AS $$ SELECT qoci.date_add_days(d::timestamp, days) $$;
CREATE OR REPLACE FUNCTION qoci.date_sub_days(d timestamptz, days numeric) RETURNS timestamp(0)
  LANGUAGE sql STABLE AS $$ SELECT qoci.date_sub_days(d::timestamp, days) $$;
CREATE OR REPLACE FUNCTION qoci.days_add_date(days numeric, d timestamptz) RETURNS timestamp(0)
  LANGUAGE sql STABLE AS $$ SELECT qoci.date_add_days(d::timestamp, days) $$;
CREATE OPERATOR qoci.+ (LEFTARG = timestamptz, RIGHTARG = numeric, FUNCTION = qoci.date_add_days);
CREATE OPERATOR qoci.- (LEFTARG = timestamptz, RIGHTARG = numeric, FUNCTION = qoci.date_sub_days);
CREATE OPERATOR qoci.+ (LEFTARG = numeric, RIGHTARG = timestamptz, FUNCTION = qoci.days_add_date);
CREATE OR REPLACE FUNCTION qoci.trunc(d timestamptz) RETURNS timestamp(0) LANGUAGE sql STABLE
  AS $$ SELECT qoci.trunc(d::timestamp) $$;
CREATE OR REPLACE FUNCTION qoci.trunc(d timestamptz, fmt text) RETURNS timestamp(0) LANGUAGE sql
  STABLE
  AS $$ SELECT qoci.trunc(d::timestamp, fmt) $$;
-- ROUND of a date: to the nearer start of the unit TRUNC gives, the half-way points as Oracle
-- places them (a year on July 1, a month and a quarter's second month on the 16th, a day at noon).
CREATE OR REPLACE FUNCTION qoci.round(d timestamp, fmt text) RETURNS timestamp(0) LANGUAGE plpgsql
  STABLE AS $$
DECLARE
  f text := pg_catalog.upper(pg_catalog.btrim(fmt));
  s timestamp := qoci.trunc(d, fmt);
  nearer timestamp;
BEGIN
  IF d IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  CASE
    WHEN f IN ('CC', 'SCC') THEN
      nearer := s + interval '100 years';
      IF EXTRACT(year FROM d) - EXTRACT(year FROM s) < 50 THEN nearer := s; END IF;
    WHEN f IN ('SYYYY', 'YYYY', 'YEAR', 'SYEAR', 'YYY', 'YY', 'Y') THEN
      nearer := s + interval '1 year';
      IF EXTRACT(month FROM d) < 7 THEN nearer := s; END IF;
    WHEN f = 'Q' THEN
      nearer := s + interval '3 months';
      IF EXTRACT(month FROM d) - EXTRACT(month FROM s) + (EXTRACT(day FROM d) >= 16)::integer < 2
      THEN
        nearer := s;
      END IF;
    WHEN f IN ('MONTH', 'MON', 'MM', 'RM') THEN
      nearer := s + interval '1 month';
      IF EXTRACT(day FROM d) < 16 THEN nearer := s; END IF;
    WHEN f IN ('IYYY', 'IYY', 'IY', 'I') THEN
      nearer := qoci.trunc(s + interval '375 days', f);
      IF d OPERATOR(pg_catalog.-) s < (nearer OPERATOR(pg_catalog.-) s) / 2 THEN nearer := s; END IF;
    WHEN f IN ('WW', 'IW', 'W', 'DAY', 'DY', 'D') THEN
      nearer := s + interval '7 days';
      IF d OPERATOR(pg_catalog.-) s < interval '84 hours' THEN nearer := s; END IF;
    WHEN f IN ('DDD', 'DD', 'J') THEN
      nearer := s + interval '1 day';
      IF d OPERATOR(pg_catalog.-) s < interval '12 hours' THEN nearer := s; END IF;
    WHEN f IN ('HH', 'HH12', 'HH24') THEN
      nearer := s + interval '1 hour';
      IF EXTRACT(minute FROM d) < 30 THEN nearer := s; END IF;
    ELSE
      nearer := s + interval '1 minute';
      IF EXTRACT(second FROM d) < 30 THEN nearer := s; END IF;
  END CASE;
  RETURN nearer;
END $$;
CREATE OR REPLACE FUNCTION qoci.round(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.round(d, 'DD') $$;
CREATE OR REPLACE FUNCTION qoci.round(d timestamptz, fmt text) RETURNS timestamp(0) LANGUAGE sql
  STABLE
  AS $$ SELECT qoci.round(d::timestamp, fmt) $$;
CREATE OR REPLACE FUNCTION qoci.round(d timestamptz) RETURNS timestamp(0) LANGUAGE sql STABLE
  AS $$ SELECT qoci.round(d::timestamp, 'DD') $$;
-- ROUND of a text (a literal, a variable given as text) is the NUMBER's, as Oracle converts it;
-- without this the number and date forms above would leave such a call ambiguous.
CREATE OR REPLACE FUNCTION qoci.round(value text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.round(value::numeric) $$;
-- A date format's FM switches fill mode on for every element after it (another FM switches it
-- off again), where the server's applies to the next element only: each element in fill mode
-- gets an FM of its own.
CREATE OR REPLACE FUNCTION qoci.date_format(fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE
  STRICT AS $$
DECLARE
  elements text[] := ARRAY['SYYYY', 'YYYY', 'IYYY', 'RRRR', 'SYEAR', 'YEAR', 'MONTH', 'HH24',
    'HH12', 'SSSSS', 'SSSS', 'A.M.', 'P.M.', 'YYY', 'IYY', 'DDD', 'DAY', 'MON', 'SCC', 'YY', 'IY',
    'RR', 'MM', 'DD', 'DY', 'HH', 'MI', 'SS', 'WW', 'IW', 'CC', 'RM', 'AM', 'PM', 'FF', 'Y', 'I',
    'Q', 'W', 'J', 'D'];
  out text := '';
  fill boolean := false;
  i integer := 1;
  n integer := pg_catalog.length(fmt);
  e text;
  matched text;
  close integer;
BEGIN
  IF pg_catalog.strpos(pg_catalog.upper(fmt), 'FM') = 0 THEN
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
      i := i + 2;
      CONTINUE;
    END IF;
    matched := NULL;
    FOREACH e IN ARRAY elements LOOP
      IF pg_catalog.upper(pg_catalog.substr(fmt, i, pg_catalog.length(e))) = e THEN
        matched := pg_catalog.substr(fmt, i, pg_catalog.length(e));
        EXIT;
      END IF;
    END LOOP;
    IF matched IS NULL THEN
      out := out || pg_catalog.substr(fmt, i, 1);
      i := i + 1;
    ELSE
      out := out || CASE WHEN fill THEN 'FM' ELSE '' END || matched;
      i := i + pg_catalog.length(matched);
    END IF;
  END LOOP;
  RETURN out;
END $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamp, fmt text) RETURNS text LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT pg_catalog.to_char(value, qoci.date_format(fmt)) $$;
CREATE OR REPLACE FUNCTION qoci.to_char(value timestamptz, fmt text) RETURNS text LANGUAGE sql
  STABLE
  AS $$ SELECT pg_catalog.to_char(value, qoci.date_format(fmt)) $$;
-- SUBSTR: a position of 0 is 1, a negative one counts from the end; fractions are cut off; a
-- start outside the text, a length below 1 or an empty result is NULL.
CREATE OR REPLACE FUNCTION qoci.ora_substr(s text, pos numeric, len numeric, rest boolean)
  RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p.start < 1 OR p.start > pg_catalog.length(s) THEN NULL
              WHEN rest THEN pg_catalog.substr(s, p.start::integer)
              WHEN len IS NULL OR pg_catalog.trunc(len) < 1 THEN NULL
              ELSE pg_catalog.substr(s, p.start::integer,
                                     LEAST(pg_catalog.trunc(len), pg_catalog.length(s))::integer)
          END
    FROM (SELECT CASE WHEN pg_catalog.trunc(pos) = 0 THEN 1
                      WHEN pos < 0 THEN pg_catalog.length(s) + pg_catalog.trunc(pos) + 1
                      ELSE pg_catalog.trunc(pos) END AS start) p $$;
CREATE OR REPLACE FUNCTION qoci.substr(s text, pos integer) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.ora_substr(s, pos, NULL, true) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s text, pos integer, len integer) RETURNS text LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT qoci.ora_substr(s, pos, len, false) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s text, pos numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.ora_substr(s, pos, NULL, true) $$;
CREATE OR REPLACE FUNCTION qoci.substr(s text, pos numeric, len numeric) RETURNS text LANGUAGE sql
  IMMUTABLE
  AS $$ SELECT qoci.ora_substr(s, pos, len, false) $$;
CREATE OR REPLACE FUNCTION qoci.substr(value qoci.clob, pos numeric) RETURNS text LANGUAGE sql
  STABLE AS $$ SELECT qoci.ora_substr(qoci.clob_text(value), pos, NULL, true) $$;
CREATE OR REPLACE FUNCTION qoci.substr(value qoci.clob, pos numeric, len numeric) RETURNS text
  LANGUAGE sql STABLE AS $$ SELECT qoci.ora_substr(qoci.clob_text(value), pos, len, false) $$;
