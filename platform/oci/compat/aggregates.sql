-- Aggregates and functions whose Oracle results PostgreSQL's lack or give otherwise: STDDEV and
-- VARIANCE of one row, MEDIAN, FIRST_VALUE and LAST_VALUE that ignore NULLs, BITAND, the LOB
-- functions of DBMS_LOB, EXTRACT of a difference of timestamps counted in days, and windows
-- whose RANGE counts days from a date.

-- STDDEV and VARIANCE: of one row 0 (the sample forms STDDEV_SAMP and VAR_SAMP stay NULL). The
-- state is the count, the sum and the sum of squares, exact in NUMBER for every number type.
CREATE OR REPLACE FUNCTION qoci.moments_add(s numeric[], v anyelement) RETURNS numeric[]
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN v IS NULL THEN s
              ELSE ARRAY[s[1] + 1, s[2] + v::numeric, s[3] + v::numeric * v::numeric] END $$;
CREATE OR REPLACE FUNCTION qoci.append_number(s numeric[], v anyelement) RETURNS numeric[]
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.array_append(s, v::numeric) $$;
CREATE OR REPLACE FUNCTION qoci.moments_variance(s numeric[]) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$
  SELECT CASE WHEN s[1] = 0 THEN NULL WHEN s[1] = 1 THEN 0
              ELSE GREATEST((s[3] - s[2] * s[2] / s[1]) / (s[1] - 1), 0) END $$;
CREATE OR REPLACE FUNCTION qoci.moments_stddev(s numeric[]) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$ SELECT pg_catalog.trim_scale(pg_catalog.sqrt(qoci.moments_variance(s))) $$;
-- MEDIAN: the middle value, or the mean of the two middle ones; of dates a date. (Integer
-- division is Oracle's here, so halves are taken with div.)
CREATE OR REPLACE FUNCTION qoci.median_of(a numeric[]) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n = 0 THEN NULL WHEN n % 2 = 1 THEN s[h + 1]
              ELSE pg_catalog.trim_scale((s[h] + s[h + 1]) / 2) END
    FROM (SELECT pg_catalog.array_agg(x ORDER BY x) AS s, count(x)::integer AS n
            FROM pg_catalog.unnest(a) x WHERE x IS NOT NULL) v,
         LATERAL (SELECT pg_catalog.div(v.n, 2)::integer AS h) m $$;
CREATE OR REPLACE FUNCTION qoci.median_of(a timestamp[]) RETURNS timestamp LANGUAGE sql IMMUTABLE
  AS $$
  SELECT CASE WHEN n = 0 THEN NULL WHEN n % 2 = 1 THEN s[h + 1]
              ELSE s[h] OPERATOR(pg_catalog.+) (s[h + 1] OPERATOR(pg_catalog.-) s[h]) / 2 END
    FROM (SELECT pg_catalog.array_agg(x ORDER BY x) AS s, count(x)::integer AS n
            FROM pg_catalog.unnest(a) x WHERE x IS NOT NULL) v,
         LATERAL (SELECT pg_catalog.div(v.n, 2)::integer AS h) m $$;
DO $do$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['numeric', 'integer', 'bigint', 'smallint', 'double precision', 'real']
  LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE AGGREGATE qoci.variance(%s) (SFUNC = '
      'qoci.moments_add, '
      'STYPE = numeric[], INITCOND = ''{0,0,0}'', FINALFUNC = qoci.moments_variance)', t);
    EXECUTE pg_catalog.format('CREATE OR REPLACE AGGREGATE qoci.stddev(%s) (SFUNC = '
      'qoci.moments_add, '
      'STYPE = numeric[], INITCOND = ''{0,0,0}'', FINALFUNC = qoci.moments_stddev)', t);
    EXECUTE pg_catalog.format('CREATE OR REPLACE AGGREGATE qoci.median(%s) (SFUNC = '
      'qoci.append_number, '
      'STYPE = numeric[], FINALFUNC = qoci.median_of)', t);
  END LOOP;
END $do$;
CREATE OR REPLACE AGGREGATE qoci.median(timestamp) (SFUNC = pg_catalog.array_append,
  STYPE = timestamp[],
  FINALFUNC = qoci.median_of);
-- agg(v) KEEP (DENSE_RANK FIRST|LAST ORDER BY k) OVER (…): the window gives the partition's
-- values and keys in the key order; these aggregate the values whose key is the first (last).
DO $do$
DECLARE
  a text;
BEGIN
  FOREACH a IN ARRAY ARRAY['min', 'max'] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.keep_%s(v anyarray, '
      'k anycompatiblearray, last boolean) RETURNS anyelement LANGUAGE sql IMMUTABLE AS $f$ '
      'SELECT %s(x.v) FROM ROWS FROM (pg_catalog.unnest(v), pg_catalog.unnest(k)) AS x(v, r) '
      'WHERE x.r IS NOT DISTINCT FROM '
      'CASE WHEN last THEN k[pg_catalog.cardinality(k)] ELSE k[1] END $f$', a, a);
  END LOOP;
  FOREACH a IN ARRAY ARRAY['sum', 'avg', 'count', 'stddev', 'variance'] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.keep_%s(v anyarray, '
      'k anycompatiblearray, last boolean) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ '
      'SELECT %s(x.v::numeric) '
      'FROM ROWS FROM (pg_catalog.unnest(v), pg_catalog.unnest(k)) AS x(v, r) '
      'WHERE x.r IS NOT DISTINCT FROM '
      'CASE WHEN last THEN k[pg_catalog.cardinality(k)] ELSE k[1] END $f$', a,
      CASE WHEN a IN ('stddev', 'variance') THEN 'qoci.' || a ELSE a END);
  END LOOP;
END $do$;
-- FIRST_VALUE and LAST_VALUE … IGNORE NULLS over a window: the first or last value of the
-- frame that is not NULL.
CREATE OR REPLACE FUNCTION qoci.keep_first(s anycompatible, v anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(s, v) $$;
CREATE OR REPLACE FUNCTION qoci.keep_last(s anycompatible, v anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(v, s) $$;
CREATE OR REPLACE AGGREGATE qoci.first_value_present(anycompatible) (SFUNC = qoci.keep_first,
  STYPE = anycompatible);
CREATE OR REPLACE AGGREGATE qoci.last_value_present(anycompatible) (SFUNC = qoci.keep_last,
  STYPE = anycompatible);
-- LISTAGG (DISTINCT …): each value once, where it first comes.
CREATE OR REPLACE FUNCTION qoci.distinct_values(v text[]) RETURNS text[]
  LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.array_agg(u.e ORDER BY u.n)
    FROM (SELECT e, pg_catalog.min(n) AS n FROM pg_catalog.unnest(v) WITH ORDINALITY AS a(e, n)
           WHERE e IS NOT NULL GROUP BY e) u $$;
-- LISTAGG's result: the values joined by the delimiter, a VARCHAR2 of at most 4000 bytes. ON
-- OVERFLOW ERROR, the default, refuses a longer one; ON OVERFLOW TRUNCATE keeps as many whole
-- values as leave room for a last delimiter, the indicator and, WITH COUNT, 24 characters for
-- the number of values left out in parentheses.
CREATE OR REPLACE FUNCTION qoci.listagg_of(v text[], delimiter text, truncating boolean DEFAULT false,
  indicator text DEFAULT '...', with_count boolean DEFAULT true) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  d text := coalesce(delimiter, '');
  joined text := pg_catalog.array_to_string(v, d);
  room integer;
  kept text;
  longer text;
  n integer := 0;
  e text;
BEGIN
  IF joined IS NULL OR joined = '' THEN
    RETURN NULL;
  END IF;
  IF pg_catalog.octet_length(joined) <= 4000 THEN
    RETURN joined;
  END IF;
  IF NOT truncating THEN
    RAISE EXCEPTION USING ERRCODE = 'O1489', MESSAGE = 'result of string concatenation is too long';
  END IF;
  room := 4000 - pg_catalog.octet_length(d) - coalesce(pg_catalog.octet_length(indicator), 0)
          - CASE WHEN with_count THEN 24 ELSE 0 END;
  FOREACH e IN ARRAY v LOOP
    CONTINUE WHEN e IS NULL;
    longer := CASE WHEN kept IS NULL THEN e ELSE kept || d || e END;
    EXIT WHEN pg_catalog.octet_length(longer) > room;
    kept := longer;
    n := n + 1;
  END LOOP;
  RETURN coalesce(kept || d, '') || coalesce(indicator, '') ||
         CASE WHEN with_count
              THEN '(' || (pg_catalog.cardinality(pg_catalog.array_remove(v, NULL)) - n) || ')'
              ELSE '' END;
END $$;
-- PERCENTILE_CONT and PERCENTILE_DISC over a window: of the partition's values, in ascending
-- or descending order.
CREATE OR REPLACE FUNCTION qoci.percentile_cont_of(p numeric, v numeric[], descending boolean)
  RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  WITH s AS (SELECT e, pg_catalog.row_number() OVER (ORDER BY CASE WHEN descending THEN -e ELSE e END) AS k
               FROM pg_catalog.unnest(v) AS a(e) WHERE e IS NOT NULL),
       r AS (SELECT 1 + p * (pg_catalog.count(*) - 1) AS rn FROM s)
  SELECT CASE WHEN pg_catalog.floor(r.rn) = pg_catalog.ceil(r.rn)
              THEN (SELECT e FROM s WHERE k = r.rn)
              ELSE (pg_catalog.ceil(r.rn) - r.rn) * (SELECT e FROM s WHERE k = pg_catalog.floor(r.rn))
                 + (r.rn - pg_catalog.floor(r.rn)) * (SELECT e FROM s WHERE k = pg_catalog.ceil(r.rn))
         END FROM r $$;
-- … of dates: found among their seconds.
CREATE OR REPLACE FUNCTION qoci.percentile_cont_of(p numeric, v timestamp[], descending boolean)
  RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT TIMESTAMP 'epoch' + qoci.percentile_cont_of(p,
    (SELECT pg_catalog.array_agg(pg_catalog.date_part('epoch', e)::numeric)
       FROM pg_catalog.unnest(v) AS a(e)),
    descending) * INTERVAL '1 second' $$;
CREATE OR REPLACE FUNCTION qoci.percentile_disc_of(p numeric, v anycompatiblearray,
  descending boolean) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $$
  SELECT e FROM (SELECT e, pg_catalog.cume_dist() OVER (ORDER BY e) AS up,
                        pg_catalog.cume_dist() OVER (ORDER BY e DESC) AS down
                   FROM pg_catalog.unnest(v) AS a(e) WHERE e IS NOT NULL) s
   WHERE CASE WHEN descending THEN down ELSE up END >= p
   ORDER BY CASE WHEN descending THEN down ELSE up END LIMIT 1 $$;
-- BITAND of two integers.
CREATE OR REPLACE FUNCTION qoci.bitand(a numeric, b numeric) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$ SELECT (pg_catalog.trunc(a)::bigint & pg_catalog.trunc(b)::bigint)::numeric $$;
-- … and of a floating result (POWER, SQRT) as the NUMBER it stands for.
CREATE OR REPLACE FUNCTION qoci.bitand(a double precision, b double precision) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT qoci.bitand(a::numeric, b::numeric) $$;
-- DBMS_LOB over CLOBs (and text that stands for one): SUBSTR(lob, amount, offset), GETLENGTH
-- and INSTR(lob, pattern, offset, nth). A BLOB is the same type to the server as a CLOB (both
-- are large objects), so these read text.
CREATE OR REPLACE FUNCTION qoci.dbms_lob_substr(lob text, amount numeric DEFAULT 32767,
  pos numeric DEFAULT 1) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN amount < 1 OR pos < 1 THEN NULL
              ELSE NULLIF(pg_catalog.substr(lob, pos::integer, amount::integer), '') END $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_substr(lob qoci.clob, amount numeric DEFAULT 32767,
  pos numeric DEFAULT 1) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT qoci.dbms_lob_substr(qoci.clob_text(lob), amount, pos) $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_getlength(lob text) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$ SELECT pg_catalog.length(lob)::numeric $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_getlength(lob qoci.clob) RETURNS numeric LANGUAGE sql
  STABLE AS $$ SELECT pg_catalog.length(qoci.clob_text(lob))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_instr(lob text, pattern text, pos numeric DEFAULT 1,
  nth numeric DEFAULT 1) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN pos < 1 OR nth < 1 THEN NULL ELSE qoci.instr(lob, pattern, pos, nth) END $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_instr(lob qoci.clob, pattern text, pos numeric DEFAULT 1,
  nth numeric DEFAULT 1) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT qoci.dbms_lob_instr(qoci.clob_text(lob), pattern, pos, nth) $$;
-- EXTRACT: of dates and intervals the server's; of a difference of timestamps, which this
-- library gives as a number of days, the field of that many days.
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.extract(field, v) $$;
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v timestamptz) RETURNS numeric
  LANGUAGE sql STABLE AS $$ SELECT pg_catalog.extract(field, v) $$;
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v date) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.extract(field, v) $$;
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v interval) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.extract(field, v) $$;
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v text) RETURNS numeric
  LANGUAGE sql STABLE AS $$ SELECT pg_catalog.extract(field, v::timestamp) $$;
CREATE OR REPLACE FUNCTION qoci.days_interval(days numeric) RETURNS interval LANGUAGE sql
  IMMUTABLE AS $$ SELECT pg_catalog.make_interval(secs => (days * 86400)::double precision) $$;
CREATE OR REPLACE FUNCTION qoci.ora_extract(field text, v numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE pg_catalog.lower(field)
    WHEN 'day' THEN pg_catalog.trunc(s / 86400)
    WHEN 'hour' THEN pg_catalog.trunc(pg_catalog.mod(s, 86400) / 3600)
    WHEN 'minute' THEN pg_catalog.trunc(pg_catalog.mod(s, 3600) / 60)
    WHEN 'second' THEN pg_catalog.trim_scale(pg_catalog.mod(s, 60))
    ELSE pg_catalog.extract(field, qoci.days_interval(v)) END
    -- the seconds to microseconds: a third of a day is no exact fraction
    FROM (SELECT pg_catalog.round(v * 86400, 6) AS s) t $$;
-- The sort key of a window whose RANGE counts a number back or ahead: a number itself, a date
-- as its days.
CREATE OR REPLACE FUNCTION qoci.range_key(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.range_key(v double precision) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$ SELECT v::numeric $$;
CREATE OR REPLACE FUNCTION qoci.range_key(v timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT EXTRACT(epoch FROM v) / 86400 $$;
CREATE OR REPLACE FUNCTION qoci.range_key(v timestamptz) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT EXTRACT(epoch FROM v) / 86400 $$;
CREATE OR REPLACE FUNCTION qoci.range_key(v date) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT EXTRACT(epoch FROM v) / 86400 $$;
-- A number of days (a difference of timestamps) compared with an interval.
CREATE OR REPLACE FUNCTION qoci.interval_days(i interval) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT EXTRACT(epoch FROM i) / 86400 $$;
DO $do$
DECLARE
  op text;
BEGIN
  FOREACH op IN ARRAY ARRAY['<', '>', '<=', '>=', '=', '<>'] LOOP
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.days_cmp_%s(a numeric, b interval) '
      'RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT a OPERATOR(pg_catalog.%s) '
      'qoci.interval_days(b) $f$', pg_catalog.md5(op), op);
    EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.interval_cmp_%s(a '
      'interval, b numeric) '
      'RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT qoci.interval_days(a) '
      'OPERATOR(pg_catalog.%s) b $f$', pg_catalog.md5(op), op);
    PERFORM qoci.create_once(pg_catalog.format('CREATE OPERATOR qoci.%s (LEFTARG = numeric, '
      'RIGHTARG = interval, FUNCTION = qoci.days_cmp_%s)', op, pg_catalog.md5(op)));
    PERFORM qoci.create_once(pg_catalog.format('CREATE OPERATOR qoci.%s (LEFTARG = interval, '
      'RIGHTARG = numeric, FUNCTION = qoci.interval_cmp_%s)', op, pg_catalog.md5(op)));
  END LOOP;
END $do$;
-- PERCENTILE_CONT over dates: the server's takes numbers and intervals only. The rows' dates
-- are gathered, then the one at the percentile found between the two around it.
CREATE OR REPLACE FUNCTION qoci.dates_gathered(s timestamp[], v timestamp) RETURNS timestamp[]
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN v IS NULL THEN s ELSE pg_catalog.array_append(s, v) END $$;
-- The percentile an inverse distribution function is given: from 0 to 1, or ORA-30493.
CREATE OR REPLACE FUNCTION qoci.percentile_checked(p double precision) RETURNS void
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p IS NULL OR p < 0 OR p > 1 THEN
    RAISE EXCEPTION USING ERRCODE = 'T0493',
      MESSAGE = 'The percentile value should be a number between 0 and 1.';
  END IF;
END $$;
CREATE OR REPLACE FUNCTION qoci.date_percentile_cont(s timestamp[], p double precision,
  v timestamp) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  sorted timestamp[];
  n integer := coalesce(pg_catalog.cardinality(s), 0);
  r double precision;
  lo integer;
BEGIN
  PERFORM qoci.percentile_checked(p);
  IF n = 0 THEN
    RETURN NULL;
  END IF;
  SELECT pg_catalog.array_agg(x ORDER BY x) INTO sorted FROM pg_catalog.unnest(s) x;
  r := 1 + p * (n - 1);
  lo := pg_catalog.floor(r)::integer;
  IF lo >= n THEN
    RETURN sorted[n];
  END IF;
  RETURN sorted[lo] OPERATOR(pg_catalog.+) ((r - lo) OPERATOR(pg_catalog.*)
         (sorted[lo + 1] OPERATOR(pg_catalog.-) sorted[lo]));
END $$;
CREATE OR REPLACE AGGREGATE qoci.percentile_cont(double precision ORDER BY timestamp) (
  SFUNC = qoci.dates_gathered, STYPE = timestamp[], INITCOND = '{}',
  FINALFUNC = qoci.date_percentile_cont, FINALFUNC_EXTRA);
-- PERCENTILE_DISC of text by a linguistic sort: each value goes with its sort key and the
-- order's direction; the values are sorted by the key, then by themselves (a NULL key, the
-- binary sort, leaves the order to the value), and the one at the percentile is given. NULL
-- values are left out.
SELECT qoci.create_once(
  'CREATE TYPE qoci.sorted_text AS (sort_key bytea, value text, descending boolean)');
CREATE OR REPLACE FUNCTION qoci.sorted_text(value text, sort_key bytea, descending boolean)
  RETURNS qoci.sorted_text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN value IS NOT NULL THEN ROW(sort_key, value, descending)::qoci.sorted_text END $$;
CREATE OR REPLACE FUNCTION qoci.sorted_texts_gathered(s qoci.sorted_text[], v qoci.sorted_text)
  RETURNS qoci.sorted_text[] LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN v IS NULL THEN s ELSE pg_catalog.array_append(s, v) END $$;
CREATE OR REPLACE FUNCTION qoci.sorted_text_percentile_disc(s qoci.sorted_text[],
  p double precision, v qoci.sorted_text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  n integer := coalesce(pg_catalog.cardinality(s), 0);
  picked text;
BEGIN
  PERFORM qoci.percentile_checked(p);
  IF n = 0 THEN
    RETURN NULL;
  END IF;
  SELECT x.value INTO picked
    FROM pg_catalog.unnest(s) x
   ORDER BY CASE WHEN x.descending THEN NULL ELSE x.sort_key END,
            CASE WHEN x.descending THEN x.sort_key END DESC,
            CASE WHEN x.descending THEN NULL ELSE x.value END COLLATE "C",
            CASE WHEN x.descending THEN x.value END COLLATE "C" DESC
  OFFSET GREATEST(pg_catalog.ceil(p * n)::integer, 1) - 1 LIMIT 1;
  RETURN picked;
END $$;
CREATE OR REPLACE AGGREGATE qoci.percentile_disc(double precision ORDER BY qoci.sorted_text) (
  SFUNC = qoci.sorted_texts_gathered, STYPE = qoci.sorted_text[], INITCOND = '{}',
  FINALFUNC = qoci.sorted_text_percentile_disc, FINALFUNC_EXTRA);
-- PERCENTILE_CONT of text: each value read as a number, as Oracle converts it (ORA-01722 for
-- one that is none).
CREATE OR REPLACE FUNCTION qoci.numbers_gathered(s numeric[], v text) RETURNS numeric[]
  LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN v IS NULL THEN s ELSE pg_catalog.array_append(s, qoci.to_number(v)) END $$;
CREATE OR REPLACE FUNCTION qoci.text_percentile_cont(s numeric[], p double precision, v text)
  RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  PERFORM qoci.percentile_checked(p);
  RETURN qoci.percentile_cont_of(p::numeric, s, false);
END $$;
CREATE OR REPLACE AGGREGATE qoci.percentile_cont(double precision ORDER BY text) (
  SFUNC = qoci.numbers_gathered, STYPE = numeric[], INITCOND = '{}',
  FINALFUNC = qoci.text_percentile_cont, FINALFUNC_EXTRA);
