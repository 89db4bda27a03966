-- Yet more of Oracle's built-ins on the compatibility schema: NCHR, BIN_TO_NUM, NLSSORT of the
-- binary sort, TO_BINARY_DOUBLE and TO_BINARY_FLOAT, MOD of floats, the arc functions outside
-- their domain, and VALIDATE_CONVERSION, which the checked conversions (DEFAULT … ON
-- CONVERSION ERROR) are restated over.

-- CHR of a code above 255: the character whose UTF-8 bytes the code's bytes are, as the
-- database's character set reads them; bytes that are no character stay a character the
-- client's code page lacks.
CREATE OR REPLACE FUNCTION qoci.utf8_character(n integer) RETURNS text LANGUAGE plpgsql
  IMMUTABLE AS $$
DECLARE
  bytes bytea := '';
  rest integer := n;
  c text;
BEGIN
  WHILE rest > 0 LOOP
    bytes := pg_catalog.set_byte('\x00'::bytea, 0, rest % 256) || bytes;
    rest := rest OPERATOR(pg_catalog./) 256;
  END LOOP;
  BEGIN
    c := pg_catalog.convert_from(bytes, 'UTF8');
  EXCEPTION WHEN OTHERS THEN
    RETURN NULL;
  END;
  RETURN CASE WHEN pg_catalog.length(c) = 1 THEN c END;
END $$;
CREATE OR REPLACE FUNCTION qoci.chr(n integer) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN n BETWEEN 1 AND 255 THEN pg_catalog.chr(n)
                    WHEN n > 255 THEN coalesce(qoci.utf8_character(n), pg_catalog.chr(65533)) END $$;
-- ASCIISTR of a number: of its text.
CREATE OR REPLACE FUNCTION qoci.asciistr(v numeric) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.asciistr(qoci.ora_text(v)) $$;
-- NCHR: the character of a code of the national character set (UTF-16: the code point).
CREATE OR REPLACE FUNCTION qoci.nchr(n numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.chr(pg_catalog.trunc(n)::integer) $$;
-- BIN_TO_NUM: the bits, the last the lowest; each must be 0 or 1.
CREATE OR REPLACE FUNCTION qoci.bin_to_num(VARIADIC bits numeric[]) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  b numeric;
  n numeric := 0;
BEGIN
  FOREACH b IN ARRAY bits LOOP
    IF b IS NULL OR pg_catalog.trunc(b) NOT IN (0, 1) THEN
      RAISE EXCEPTION USING ERRCODE = 'O1760', MESSAGE = 'illegal argument for function';
    END IF;
    n := n * 2 + pg_catalog.trunc(b);
  END LOOP;
  RETURN n;
END $$;
-- NLSSORT: the key a sort compares. The binary sort's key is the text's bytes and a zero byte.
-- RUSSIAN's key: the letters whatever their case, in the alphabet's order (Ё after Е, Latin
-- letters and digits before), then their case where the letters alone do not tell, small
-- letters first. Other linguistic sorts' keys are not made here.
CREATE OR REPLACE FUNCTION qoci.nlssort(v text, nls text DEFAULT NULL) RETURNS bytea
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  sort text := pg_catalog.upper(pg_catalog.regexp_replace(coalesce(nls, 'NLS_SORT=BINARY'),
                                                          '\s', '', 'g'));
BEGIN
  IF pg_catalog.left(sort, 9) <> 'NLS_SORT=' THEN
    RAISE EXCEPTION USING ERRCODE = 'Q2702', MESSAGE = 'invalid NLS parameter string used in SQL function';
  END IF;
  sort := pg_catalog.substr(sort, 10);
  IF sort = 'RUSSIAN' THEN
    RETURN pg_catalog.convert_to(pg_catalog.replace(qoci.lower(v), 'ё',
                                                    'е' || pg_catalog.chr(1114111)), 'UTF8')
           || '\x00'::bytea
           || pg_catalog.convert_to((SELECT pg_catalog.string_agg(
                                              CASE WHEN c = qoci.lower(c) THEN '0' ELSE '1' END,
                                              '' ORDER BY n)
                                       FROM pg_catalog.unnest(pg_catalog.string_to_array(v, NULL))
                                            WITH ORDINALITY AS x(c, n)), 'UTF8');
  END IF;
  IF sort <> 'BINARY' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: NLSSORT of NLS_SORT ' || sort;
  END IF;
  RETURN pg_catalog.convert_to(v, 'UTF8') || '\x00'::bytea;
END $$;
-- The key a stored unit's query sorts a value by ahead of the value itself: under the session's
-- RUSSIAN sort a text's NLSSORT key, else NULL, which leaves the order to the value.
CREATE OR REPLACE FUNCTION qoci.session_sort_key(v anyelement) RETURNS bytea
  LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN pg_catalog.current_setting('qoci.nls_sort', true) = 'RUSSIAN'
                   AND pg_catalog.pg_typeof(v) IN ('text'::pg_catalog.regtype,
                     'character varying'::pg_catalog.regtype, 'character'::pg_catalog.regtype,
                     'name'::pg_catalog.regtype)
              THEN qoci.nlssort(v::text, 'NLS_SORT=RUSSIAN') END $$;
-- TO_BINARY_DOUBLE and TO_BINARY_FLOAT: a text read as TO_NUMBER reads it (INF and NAN too).
CREATE OR REPLACE FUNCTION qoci.to_binary_double(v text) RETURNS double precision
  LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN CASE pg_catalog.upper(pg_catalog.btrim(v))
           WHEN 'INF' THEN 'Infinity'::float8 WHEN '-INF' THEN '-Infinity'::float8
           WHEN 'NAN' THEN 'NaN'::float8 ELSE qoci.to_number(v)::float8 END;
END $$;
CREATE OR REPLACE FUNCTION qoci.to_binary_double(v text, fmt text, nls text DEFAULT NULL)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_number(v, fmt, nls)::float8 $$;
CREATE OR REPLACE FUNCTION qoci.to_binary_double(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.to_binary_double(v numeric) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT v::float8 $$;
CREATE OR REPLACE FUNCTION qoci.to_binary_float(v text) RETURNS real LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_binary_double(v)::real $$;
CREATE OR REPLACE FUNCTION qoci.to_binary_float(v text, fmt text, nls text DEFAULT NULL)
  RETURNS real LANGUAGE sql STABLE AS $$ SELECT qoci.to_number(v, fmt, nls)::real $$;
CREATE OR REPLACE FUNCTION qoci.to_binary_float(v double precision) RETURNS real
  LANGUAGE sql IMMUTABLE AS $$ SELECT v::real $$;
CREATE OR REPLACE FUNCTION qoci.to_binary_float(v numeric) RETURNS real LANGUAGE sql IMMUTABLE
  AS $$ SELECT v::real $$;
-- MOD of floats: the dividend less the whole multiples of the divisor, the dividend's sign;
-- by 0 the dividend.
CREATE OR REPLACE FUNCTION qoci.mod(a double precision, b double precision)
  RETURNS double precision LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN b = 0 THEN a ELSE a - b * pg_catalog.trunc(a / b) END $$;
-- ACOS and ASIN name an argument outside -1 .. 1, as SQRT and LN do.
CREATE OR REPLACE FUNCTION qoci.acos(x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN x NOT BETWEEN -1 AND 1 THEN qoci.out_of_range(x::numeric)::float8
                    ELSE pg_catalog.acos(x) END $$;
CREATE OR REPLACE FUNCTION qoci.asin(x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN x NOT BETWEEN -1 AND 1 THEN qoci.out_of_range(x::numeric)::float8
                    ELSE pg_catalog.asin(x) END $$;
-- VALIDATE_CONVERSION: 1 where the value converts to the type (by the format and NLS argument
-- given), 0 where it does not; NULL converts.
CREATE OR REPLACE FUNCTION qoci.validate_conversion(v text, typ text, fmt text DEFAULT NULL,
  nls text DEFAULT NULL) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF typ NOT IN ('NUMBER', 'DATE', 'TIMESTAMP', 'BINARY_DOUBLE', 'BINARY_FLOAT') THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: VALIDATE_CONVERSION to ' || typ;
  END IF;
  IF v IS NULL THEN
    RETURN 1;
  END IF;
  BEGIN
    IF typ = 'NUMBER' AND fmt IS NULL THEN
      PERFORM qoci.to_number(v);
    ELSIF typ = 'NUMBER' THEN
      PERFORM qoci.to_number(v, fmt, nls);
    ELSIF typ IN ('BINARY_DOUBLE', 'BINARY_FLOAT') AND fmt IS NULL THEN
      PERFORM qoci.to_binary_double(v);
    ELSIF typ IN ('BINARY_DOUBLE', 'BINARY_FLOAT') THEN
      PERFORM qoci.to_binary_double(v, fmt, nls);
    ELSIF typ = 'DATE' AND fmt IS NULL THEN
      PERFORM qoci.to_date(v);
    ELSIF typ = 'DATE' AND nls IS NULL THEN
      PERFORM qoci.to_date(v, fmt);
    ELSIF typ = 'DATE' THEN
      PERFORM qoci.to_date(v, fmt, nls);
    ELSIF fmt IS NULL THEN
      PERFORM qoci.to_timestamp(v);
    ELSE
      PERFORM qoci.to_timestamp(v, fmt);
    END IF;
  EXCEPTION WHEN OTHERS THEN
    RETURN 0;
  END;
  RETURN 1;
END $$;
CREATE OR REPLACE FUNCTION qoci.validate_conversion(v numeric, typ text, fmt text DEFAULT NULL,
  nls text DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN typ IN ('NUMBER', 'BINARY_DOUBLE', 'BINARY_FLOAT') THEN 1
                    ELSE qoci.validate_conversion(qoci.ora_text(v), typ, fmt, nls) END $$;
CREATE OR REPLACE FUNCTION qoci.validate_conversion(v timestamp, typ text, fmt text DEFAULT NULL,
  nls text DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN typ IN ('DATE', 'TIMESTAMP') THEN 1
                    ELSE qoci.validate_conversion(qoci.ora_text(v), typ, fmt, nls) END $$;
-- CAST of a number to a text type: its text is never cut, one longer than the type is
-- ORA-25137.
CREATE OR REPLACE FUNCTION qoci.number_text_fits(v text, size integer) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF pg_catalog.length(v) > size THEN
    RAISE EXCEPTION USING ERRCODE = 'W5137', MESSAGE = 'Data value out of range';
  END IF;
  RETURN v;
END $$;
