-- PL/SQL collections on the server's values: tables indexed by text or integers as objects of
-- keys and values, nested tables and varrays as arrays with their deleted indexes beside them,
-- and Oracle's errors of an element, COUNT, EXTEND and TRIM outside what a collection holds.

-- Tables indexed by text are objects of keys and values; the keys go in binary order.
CREATE OR REPLACE FUNCTION qoci.keyed_element(t jsonb, k text) RETURNS text LANGUAGE plpgsql
  IMMUTABLE AS $$
BEGIN
  IF k IS NULL OR NOT t ? k THEN
    RAISE EXCEPTION USING ERRCODE = 'P0002', MESSAGE = 'no data found';
  END IF;
  RETURN t ->> k;
END $$;
CREATE OR REPLACE FUNCTION qoci.keyed_count(t jsonb) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT count(*)::integer FROM pg_catalog.jsonb_object_keys(t) $$;
CREATE OR REPLACE FUNCTION qoci.keyed_first(t jsonb) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT min(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_last(t jsonb) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT max(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_next(t jsonb, after text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$
  SELECT min(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k
   WHERE k COLLATE "C" > after COLLATE "C" $$;
CREATE OR REPLACE FUNCTION qoci.keyed_prior(t jsonb, before text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$
  SELECT max(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k
   WHERE k COLLATE "C" < before COLLATE "C" $$;
CREATE OR REPLACE FUNCTION qoci.keyed_delete(t jsonb, low text, high text) RETURNS jsonb
  LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.jsonb_object_agg(k, v), '{}') FROM pg_catalog.jsonb_each(t) e(k, v)
   WHERE NOT (k COLLATE "C" BETWEEN (low COLLATE "C") AND (high COLLATE "C")) $$;
-- Tables indexed by integers: the same objects, their keys in their numbers' order.
CREATE OR REPLACE FUNCTION qoci.keyed_first_int(t jsonb) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT min(k::integer) FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_last_int(t jsonb) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT max(k::integer) FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_next_int(t jsonb, after integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT min(k::integer) FROM pg_catalog.jsonb_object_keys(t) k WHERE k::integer > after $$;
CREATE OR REPLACE FUNCTION qoci.keyed_prior_int(t jsonb, before integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT max(k::integer) FROM pg_catalog.jsonb_object_keys(t) k WHERE k::integer < before $$;
-- A NULL bound deletes nothing.
CREATE OR REPLACE FUNCTION qoci.keyed_delete_int(t jsonb, low integer, high integer)
  RETURNS jsonb LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.jsonb_object_agg(k, v), '{}') FROM pg_catalog.jsonb_each(t) e(k, v)
   WHERE low IS NULL OR high IS NULL OR NOT (k::integer BETWEEN low AND high) $$;
-- Nested tables and tables indexed by integers kept as arrays: the indexes deleted, or skipped
-- between those assigned, are listed beside the array; the methods pass over them.
CREATE OR REPLACE FUNCTION qoci.gap_index(k integer, gone integer[]) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF k = ANY (gone) THEN
    RAISE EXCEPTION USING ERRCODE = 'P0002', MESSAGE = 'no data found';
  END IF;
  RETURN k;
END $$;
CREATE OR REPLACE FUNCTION qoci.gap_count(x anyarray, gone integer[]) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT count(*)::integer FROM pg_catalog.generate_subscripts(x, 1) g WHERE g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_first(x anyarray, gone integer[]) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT min(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_last(x anyarray, gone integer[]) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT max(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_next(x anyarray, gone integer[], k integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT min(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g > k AND g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_prior(x anyarray, gone integer[], k integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT max(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g < k AND g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_exists(x anyarray, gone integer[], k integer) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(k BETWEEN pg_catalog.array_lower(x, 1) AND pg_catalog.array_upper(x, 1)
                  AND k <> ALL (gone), false) $$;
CREATE OR REPLACE FUNCTION qoci.gap_delete(x anyarray, gone integer[], m integer, n integer)
  RETURNS integer[] LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.array_agg(g), '{}') FROM (
    SELECT pg_catalog.unnest(gone) UNION
    SELECT g FROM pg_catalog.generate_subscripts(x, 1) g WHERE g BETWEEN m AND n) s(g) $$;
-- Assigned at k: k is there again, and the indexes between the old bounds and k are gaps.
CREATE OR REPLACE FUNCTION qoci.gap_assign(x anyarray, gone integer[], k integer)
  RETURNS integer[] LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.array_agg(g), '{}') FROM (
    SELECT pg_catalog.unnest(gone) UNION
    SELECT g FROM pg_catalog.generate_series(least(k, pg_catalog.array_lower(x, 1)),
                                             greatest(k, pg_catalog.array_upper(x, 1))) g
     WHERE NOT coalesce(g BETWEEN pg_catalog.array_lower(x, 1) AND pg_catalog.array_upper(x, 1),
                        false)) s(g)
   WHERE g <> k $$;
-- An element of a nested table or a varray is one of those it holds: an index below 1 is
-- outside its limit, one beyond its count beyond that count. TRIM takes no more than it holds.
CREATE OR REPLACE FUNCTION qoci.element_index(x anyarray, k integer) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  IF k < 1 THEN
    RAISE EXCEPTION USING ERRCODE = 'O6532', MESSAGE = 'Subscript outside of limit';
  END IF;
  IF k > coalesce(pg_catalog.cardinality(x), 0) THEN
    RAISE EXCEPTION USING ERRCODE = 'O6533', MESSAGE = 'Subscript beyond count';
  END IF;
  RETURN k;
END $$;
CREATE OR REPLACE FUNCTION qoci.trim_count(x anyarray, n integer) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  IF n > coalesce(pg_catalog.cardinality(x), 0) THEN
    RAISE EXCEPTION USING ERRCODE = 'O6533', MESSAGE = 'Subscript beyond count';
  END IF;
  RETURN n;
END $$;
-- COUNT and EXTEND of a collection never made fail; a VARRAY grows no further than its limit.
CREATE OR REPLACE FUNCTION qoci.collection_count(x anyarray) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  RETURN coalesce(pg_catalog.cardinality(x), 0);
END $$;
CREATE OR REPLACE FUNCTION qoci.made(x anyarray) RETURNS anyarray LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  RETURN x;
END $$;
CREATE OR REPLACE FUNCTION qoci.extended(x anyarray, n integer, lim integer) RETURNS anyarray
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  IF lim IS NOT NULL AND coalesce(pg_catalog.cardinality(x), 0) + n > lim THEN
    RAISE EXCEPTION USING ERRCODE = 'O6532', MESSAGE = 'Subscript outside of limit';
  END IF;
  IF n <= 0 THEN
    RETURN x;
  END IF;
  -- the element before the first is a NULL of the element type
  RETURN pg_catalog.array_cat(x, pg_catalog.array_fill(
    x[coalesce(pg_catalog.array_lower(x, 1), 1) - 1], ARRAY[n]));
END $$;
-- EXTEND(n, i): n copies of element i, which must be there.
CREATE OR REPLACE FUNCTION qoci.extended(x anyarray, n integer, lim integer, i integer)
  RETURNS anyarray LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NOT NULL AND (i IS NULL OR i < 1 OR i > coalesce(pg_catalog.cardinality(x), 0)) THEN
    RAISE EXCEPTION USING ERRCODE = 'O6533', MESSAGE = 'Subscript beyond count';
  END IF;
  x := qoci.extended(x, n, lim);
  IF n <= 0 THEN
    RETURN x;
  END IF;
  RETURN x[1:pg_catalog.cardinality(x) - n] OPERATOR(pg_catalog.||)
         pg_catalog.array_fill(x[i], ARRAY[n]);
END $$;
-- MULTISET UNION of two nested tables: NULL when either is; DISTINCT keeps each value's first
-- place, one NULL among them.
CREATE OR REPLACE FUNCTION qoci.multiset_union(a anyarray, b anyarray) RETURNS anyarray
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL ELSE a OPERATOR(pg_catalog.||) b END $$;
CREATE OR REPLACE FUNCTION qoci.multiset_distinct(x anyarray) RETURNS anyarray
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x IS NULL THEN NULL ELSE coalesce(
    (SELECT pg_catalog.array_agg(d.e ORDER BY d.n)
       FROM (SELECT DISTINCT ON (u.e) u.e, u.n FROM pg_catalog.unnest(x) WITH ORDINALITY u(e, n)
              ORDER BY u.e, u.n) d),
    x[1:0]) END $$;
-- MULTISET INTERSECT (common) and EXCEPT: the elements of a in its order, each copy of a value
-- kept while b holds as many (INTERSECT) or more than b holds (EXCEPT); once: each value once.
-- NULL elements match each other, as DISTINCT counts them one value.
CREATE OR REPLACE FUNCTION qoci.multiset_of(a anyarray, b anyarray, once boolean, common boolean)
  RETURNS anyarray LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL ELSE coalesce(
    (SELECT pg_catalog.array_agg(u.e ORDER BY u.n)
       FROM (SELECT x.e, x.n, pg_catalog.row_number() OVER (PARTITION BY x.e ORDER BY x.n) k
               FROM pg_catalog.unnest(a) WITH ORDINALITY x(e, n)) u,
            LATERAL (SELECT count(*) c FROM pg_catalog.unnest(b) y(e)
                      WHERE y.e IS NOT DISTINCT FROM u.e) inb
      WHERE CASE WHEN common THEN u.k <= CASE WHEN once THEN least(1, inb.c) ELSE inb.c END
                 WHEN once THEN u.k = 1 AND inb.c = 0
                 ELSE u.k > inb.c END),
    a[1:0]) END $$;
-- A collection with gaps as one without: the elements left, in their order.
CREATE OR REPLACE FUNCTION qoci.gap_compact(x anyarray, gone integer[]) RETURNS anyarray
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x IS NULL THEN NULL ELSE coalesce(
    (SELECT pg_catalog.array_agg(x[g] ORDER BY g) FROM pg_catalog.generate_subscripts(x, 1) g
      WHERE g <> ALL (gone)),
    x[1:0]) END $$;
-- A function's collection with gaps given back: closed up, as SQL reads it, and its deleted
-- indexes left under the function's key for a PL/SQL caller that assigns it to open it up again
-- (gap_opened). The caller empties the key before the call.
CREATE OR REPLACE FUNCTION qoci.gap_returned(x anyarray, gone integer[], key text)
  RETURNS anyarray LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_catalog.set_config(key, coalesce(gone, '{}')::text, false);
  RETURN qoci.gap_compact(x, gone);
END $$;
-- Read once: a function whose own caller's value came from a call of its name (recursion)
-- leaves no list for its caller unless it gives one.
CREATE OR REPLACE FUNCTION qoci.returned_gaps(key text) RETURNS integer[] LANGUAGE plpgsql AS $$
DECLARE
  kept text := pg_catalog.current_setting(key, true);
BEGIN
  PERFORM pg_catalog.set_config(key, '', false);
  RETURN coalesce(NULLIF(kept, ''), '{}')::integer[];
END $$;
-- The same in a declaration's first value, one expression: the key emptied, the call made,
-- the collection opened up (the arguments worked out in their order; no SQL function, which
-- the server could fold into its caller and drop the first of).
CREATE OR REPLACE FUNCTION qoci.gap_cleared(key text) RETURNS boolean LANGUAGE plpgsql AS $$
BEGIN
  RETURN pg_catalog.set_config(key, '', false) IS NOT NULL;
END $$;
CREATE OR REPLACE FUNCTION qoci.gap_taken(cleared boolean, x anyarray, key text)
  RETURNS anyarray LANGUAGE plpgsql AS $$
BEGIN
  -- the list stays for the declaration after, which reads it (returned_gaps)
  RETURN qoci.gap_opened(x, coalesce(NULLIF(pg_catalog.current_setting(key, true), ''),
                                     '{}')::integer[]);
END $$;
-- An element of a function's collection read where it is called: none at an index the
-- function deleted, else as any element is read.
CREATE OR REPLACE FUNCTION qoci.gap_element(x anyarray, gone integer[], k integer)
  RETURNS anyelement LANGUAGE plpgsql AS $$
BEGIN
  RETURN x[qoci.gap_index(qoci.element_index(x, k), gone)];
END $$;
-- A collection closed up over the deleted indexes opened up again: an empty element stands at
-- each of them, the others in their order.
CREATE OR REPLACE FUNCTION qoci.gap_opened(x anyarray, gone integer[]) RETURNS anyarray
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x IS NULL OR coalesce(pg_catalog.cardinality(gone), 0) = 0 THEN x ELSE
    (SELECT pg_catalog.array_agg(CASE WHEN k = ANY (gone) THEN NULL ELSE
              x[k - (SELECT count(*) FROM pg_catalog.unnest(gone) g WHERE g < k)::integer] END
            ORDER BY k)
       FROM pg_catalog.generate_series(1, pg_catalog.cardinality(x) +
                                          pg_catalog.cardinality(gone)) k) END $$;
-- The limit of a VARRAY of the schema's or a package's: its domain's check; NULL for a nested
-- table.
CREATE OR REPLACE FUNCTION qoci.varray_limit(t regtype) RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT min((pg_catalog.regexp_match(pg_catalog.pg_get_constraintdef(c.oid),
                                      'cardinality\(VALUE\) <= (\d+)'))[1]::integer)
    FROM pg_catalog.pg_constraint c WHERE c.contypid = t $$;
-- A VARRAY made with more elements than its limit.
CREATE OR REPLACE FUNCTION qoci.varray_made(x anyarray, lim integer) RETURNS anyarray
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF lim IS NOT NULL AND coalesce(pg_catalog.cardinality(x), 0) > lim THEN
    RAISE EXCEPTION USING ERRCODE = 'O6532', MESSAGE = 'Subscript outside of limit';
  END IF;
  RETURN x;
END $$;
-- A package header's collection type: a domain over the array in the package's schema, with
-- its constructors, as a schema's collection type. The header made again with the same type
-- keeps it, and the body's routines with it, as does a VARRAY's limit changed alone; a type of
-- other elements is made anew.
CREATE OR REPLACE FUNCTION qoci.package_collection(pkg text, item text, base text, lim integer)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  made text := base OPERATOR(pg_catalog.||) CASE WHEN lim IS NULL THEN '' ELSE
    ' CHECK (pg_catalog.cardinality(VALUE) <= ' OPERATOR(pg_catalog.||) lim OPERATOR(pg_catalog.||) ')' END;
  kept regtype := pg_catalog.to_regtype(pg_catalog.format('%I.%I', pkg, item));
  old text;
BEGIN
  IF kept IS NOT NULL THEN
    IF pg_catalog.obj_description(kept, 'pg_type') IS NOT DISTINCT FROM made THEN
      RETURN;
    END IF;
    IF pg_catalog.split_part(pg_catalog.obj_description(kept, 'pg_type'), ' CHECK ', 1) = base
    THEN
      FOR old IN SELECT c.conname FROM pg_catalog.pg_constraint c WHERE c.contypid = kept LOOP
        EXECUTE pg_catalog.format('ALTER DOMAIN %I.%I DROP CONSTRAINT %I', pkg, item, old);
      END LOOP;
      IF lim IS NOT NULL THEN
        EXECUTE pg_catalog.format(
          'ALTER DOMAIN %I.%I ADD CHECK (pg_catalog.cardinality(VALUE) <= %s)', pkg, item, lim);
      END IF;
    ELSE
      FOR old IN SELECT p.oid::regprocedure::text FROM pg_catalog.pg_proc p
                  WHERE p.proname = item AND p.pronamespace = pg_catalog.to_regnamespace(pkg)
      LOOP
        EXECUTE pg_catalog.format('DROP FUNCTION %s', old);
      END LOOP;
      EXECUTE pg_catalog.format('DROP DOMAIN %I.%I CASCADE', pkg, item);
      kept := NULL;
    END IF;
  END IF;
  IF kept IS NULL THEN
    EXECUTE pg_catalog.format('CREATE DOMAIN %I.%I AS %s', pkg, item, made);
  END IF;
  EXECUTE pg_catalog.format('COMMENT ON DOMAIN %I.%I IS %L', pkg, item, made);
  EXECUTE pg_catalog.format(
    'CREATE OR REPLACE FUNCTION %I.%I(VARIADIC e %s) RETURNS %s LANGUAGE sql IMMUTABLE AS '
    '$qoci_make$ SELECT qoci.varray_made(e, %s)::%I.%I $qoci_make$',
    pkg, item, base, base, coalesce(lim::text, 'NULL'), pkg, item);
  EXECUTE pg_catalog.format(
    'CREATE OR REPLACE FUNCTION %I.%I() RETURNS %s LANGUAGE sql IMMUTABLE AS '
    '$qoci_make$ SELECT ''{}''::%I.%I $qoci_make$', pkg, item, base, pkg, item);
END $$;
-- A package's RECORD type: a composite type in the package's schema, whose fields its comment
-- keeps; made again (and what used it with it) only when they change.
CREATE OR REPLACE FUNCTION qoci.package_record(pkg text, item text, fields text)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  kept regtype := pg_catalog.to_regtype(pg_catalog.format('%I.%I', pkg, item));
BEGIN
  IF kept IS NOT NULL AND pg_catalog.obj_description(kept, 'pg_type') IS NOT DISTINCT FROM fields
  THEN
    RETURN;
  END IF;
  IF kept IS NOT NULL THEN
    EXECUTE pg_catalog.format('DROP TYPE %I.%I CASCADE', pkg, item);
  END IF;
  EXECUTE pg_catalog.format('CREATE TYPE %I.%I AS (%s)', pkg, item, fields);
  EXECUTE pg_catalog.format('COMMENT ON TYPE %I.%I IS %L', pkg, item, fields);
END $$;
