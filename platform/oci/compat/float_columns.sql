-- FLOAT(p) columns: a number keeps p binary digits, that is ceil(p * 0.30103) significant
-- decimal digits (FLOAT(5) stores 123.45 as 120), as Oracle rounds it. The server's numeric
-- keeps what it is given, so the table's trigger rounds each value to the binary precision
-- recorded for its column.
-- A number rounded to the decimal digits that bits binary ones hold.
CREATE OR REPLACE FUNCTION qoci.float_digits(v numeric, bits integer) RETURNS numeric
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN v = 0 THEN v
              ELSE pg_catalog.round(v, pg_catalog.ceil(bits * 0.30103)::integer - 1
                                    - pg_catalog.floor(pg_catalog.log(pg_catalog.abs(v)))::integer)
         END $$;
CREATE OR REPLACE FUNCTION qoci.float_digits() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  col text;
  bits integer;
  v numeric;
  rounded jsonb := '{}';
BEGIN
  FOR col, bits IN
    SELECT z.column_name, z.size FROM qoci.column_sizes z
      JOIN pg_catalog.pg_attribute a ON a.attrelid = z.table_oid AND a.attname = z.column_name
     WHERE z.table_oid = TG_RELID AND a.atttypid = 'pg_catalog.numeric'::pg_catalog.regtype
  LOOP
    v := (pg_catalog.to_jsonb(NEW) OPERATOR(pg_catalog.->>) col)::numeric;
    IF v IS NOT NULL AND v <> 0 THEN
      rounded := rounded OPERATOR(pg_catalog.||) pg_catalog.jsonb_build_object(col,
        qoci.float_digits(v, bits));
    END IF;
  END LOOP;
  IF rounded <> '{}' THEN
    NEW := pg_catalog.jsonb_populate_record(NEW, rounded);
  END IF;
  RETURN NEW;
END $$;
-- INTERVAL columns: the leading field (years, or days) has at most the digits recorded for its
-- column, 2 unless the type gave others; a larger value is ORA-01873, as Oracle refuses it.
CREATE OR REPLACE FUNCTION qoci.interval_leads() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  col text;
  lead integer;
  typmod integer;
  v interval;
  n numeric;
BEGIN
  FOR col, lead, typmod IN
    SELECT z.column_name, z.size, a.atttypmod FROM qoci.column_sizes z
      JOIN pg_catalog.pg_attribute a ON a.attrelid = z.table_oid AND a.attname = z.column_name
     WHERE z.table_oid = TG_RELID AND a.atttypid = 'pg_catalog.interval'::pg_catalog.regtype
  LOOP
    v := (pg_catalog.to_jsonb(NEW) OPERATOR(pg_catalog.->>) col)::interval;
    CONTINUE WHEN v IS NULL;
    -- a year-to-month type keeps years and months, a day-to-second one days and less
    IF typmod >= 0 AND (typmod >> 16) & 32767 = 6 THEN
      n := pg_catalog.abs(EXTRACT(year FROM v));
    ELSE
      n := pg_catalog.abs(EXTRACT(epoch FROM v)) OPERATOR(pg_catalog./) 86400;
    END IF;
    IF pg_catalog.floor(n) >= 10 ^ lead THEN
      RAISE EXCEPTION USING ERRCODE = 'O1873',
        MESSAGE = 'the leading precision of the interval is too small';
    END IF;
  END LOOP;
  RETURN NEW;
END $$;
