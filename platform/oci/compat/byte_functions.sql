-- SUBSTRB, INSTRB, VSIZE, DUMP, NANVL, DBMS_LOB.COMPARE, SQLERRM of a number, LN and LOG naming
-- their argument out of range, Oracle's UPPER and INITCAP, NLS_SORT in NLS_UPPER, NLS_LOWER and
-- NLS_INITCAP, CHAR blanks in more text functions and ASCII of UTF-8; added to a schema
-- installed without them.

-- Bytes of the database character set (UTF-8): SUBSTRB, INSTRB, VSIZE and DUMP.
CREATE OR REPLACE FUNCTION qoci.substrb(s text, pos numeric, len numeric DEFAULT NULL) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  b bytea := pg_catalog.convert_to(s, 'UTF8');
  n integer := pg_catalog.length(b);
  p integer := pg_catalog.trunc(pos)::integer;
  part bytea;
  out text := '';
  i integer := 0;
  c integer;
  w integer;
BEGIN
  IF s IS NULL OR pos IS NULL OR (len IS NOT NULL AND len < 1) THEN
    RETURN NULL;
  END IF;
  IF p = 0 THEN p := 1; END IF;
  IF p < 0 THEN p := n + p + 1; END IF;
  IF p < 1 OR p > n THEN RETURN NULL; END IF;
  part := pg_catalog.substr(b, p, coalesce(pg_catalog.trunc(len)::integer, n));
  -- a character cut at either end is a blank, as Oracle writes it
  WHILE i < pg_catalog.length(part) LOOP
    c := pg_catalog.get_byte(part, i);
    w := CASE WHEN c < 128 THEN 1 WHEN c >= 240 THEN 4 WHEN c >= 224 THEN 3
              WHEN c >= 192 THEN 2 ELSE 0 END;
    IF w = 0 OR i + w > pg_catalog.length(part) THEN
      out := out || ' ';
      i := i + 1;
    ELSE
      out := out || pg_catalog.convert_from(pg_catalog.substr(part, i + 1, w), 'UTF8');
      i := i + w;
    END IF;
  END LOOP;
  RETURN NULLIF(out, '');
END $$;
CREATE OR REPLACE FUNCTION qoci.substrb(s numeric, pos numeric, len numeric DEFAULT NULL) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT qoci.substrb(qoci.number_text(s), pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.instrb(s text, sub text, pos numeric DEFAULT 1, nth numeric DEFAULT 1)
  RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN c IS NULL THEN NULL WHEN c = 0 THEN 0
              ELSE pg_catalog.octet_length(pg_catalog.substr(s, 1, c::integer - 1)) + 1 END
    FROM (SELECT qoci.instr(s, sub, CASE WHEN pos > 1 THEN (
                   -- the characters that start before the byte: a search from inside a
                   -- character starts at the next one
                   SELECT pg_catalog.count(*) + 1 FROM pg_catalog.generate_series(0,
                     LEAST(pos::integer, pg_catalog.octet_length(s)) - 2) AS i
                    WHERE pg_catalog.get_byte(pg_catalog.convert_to(s, 'UTF8'), i) & 192 <> 128)
                   ELSE pos END, nth) AS c) x $$;
-- Oracle's NUMBER as it is stored: an exponent byte and digits of base 100.
CREATE OR REPLACE FUNCTION qoci.number_bytes(n numeric) RETURNS integer[] LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  a numeric := pg_catalog.abs(n);
  e integer := 0;
  digits integer[] := '{}';
  d integer;
  out integer[];
BEGIN
  IF n IS NULL THEN RETURN NULL; END IF;
  IF n = 0 THEN RETURN ARRAY[128]; END IF;
  WHILE a >= 100 LOOP a := a * 0.01; e := e + 1; END LOOP;
  WHILE a < 1 LOOP a := a * 100; e := e - 1; END LOOP;
  FOR i IN 1..20 LOOP
    EXIT WHEN a = 0;
    d := pg_catalog.trunc(a)::integer;
    digits := digits || d;
    a := (a - d) * 100;
  END LOOP;
  WHILE digits[pg_catalog.cardinality(digits)] = 0 LOOP
    digits := digits[1:pg_catalog.cardinality(digits) - 1];
  END LOOP;
  IF n > 0 THEN
    out := ARRAY[193 + e];
    FOR i IN 1..pg_catalog.cardinality(digits) LOOP out := out || (digits[i] + 1); END LOOP;
  ELSE
    out := ARRAY[62 - e];
    FOR i IN 1..pg_catalog.cardinality(digits) LOOP out := out || (101 - digits[i]); END LOOP;
    IF pg_catalog.cardinality(digits) < 20 THEN out := out || 102; END IF;
  END IF;
  RETURN out;
END $$;
CREATE OR REPLACE FUNCTION qoci.vsize(v text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.octet_length(v)::numeric $$;
CREATE OR REPLACE FUNCTION qoci.vsize(v character) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.octet_length(qoci.char_text(v))::numeric $$;
-- VSIZE of a table's text column: a national one (NCHAR, NVARCHAR2) holds two bytes a
-- character of the national character set, four one beyond the 16-bit plane.
CREATE OR REPLACE FUNCTION qoci.column_vsize(v text, tab regclass, col name) RETURNS numeric
  LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM qoci.written_texts w WHERE w.relid = tab
                              AND w.kind = 'L' AND w.name = col AND w.text = 'NATIONAL')
              THEN 2 * pg_catalog.length(v) + 2 * pg_catalog.length(
                     pg_catalog.regexp_replace(v, '[^\U00010000-\U0010FFFF]', '', 'g'))
              ELSE pg_catalog.octet_length(v) END::numeric $$;
CREATE OR REPLACE FUNCTION qoci.column_vsize(v character, tab regclass, col name)
  RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT qoci.column_vsize(qoci.char_text(v), tab, col) $$;
CREATE OR REPLACE FUNCTION qoci.vsize(v numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.cardinality(qoci.number_bytes(v))::numeric $$;
CREATE OR REPLACE FUNCTION qoci.vsize(v timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN v IS NOT NULL THEN 7 END::numeric $$;
-- DUMP: the type code, the length and the bytes in octal (8), decimal (10), hexadecimal (16)
-- or as characters (17); a literal is CHAR (96), a column VARCHAR2 (1), a number 2. A format
-- above 1000 names a text's character set.
CREATE OR REPLACE FUNCTION qoci.dump_bytes(typ integer, bytes integer[], fmt numeric, pos numeric,
  len numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT 'Typ=' || typ || ' Len=' || pg_catalog.cardinality(bytes) ||
         CASE WHEN fmt >= 1000 AND typ IN (1, 96) THEN ' CharacterSet=AL32UTF8' ELSE '' END || ': ' ||
         pg_catalog.string_agg(CASE pg_catalog.trunc(coalesce(fmt, 10))::integer % 1000
                                 WHEN 16 THEN pg_catalog.to_hex(b)
                                 WHEN 17 THEN CASE WHEN b BETWEEN 32 AND 126 THEN pg_catalog.chr(b)
                                                   ELSE '^' || pg_catalog.chr(b # 64) END
                                 ELSE b::text END, ',' ORDER BY i)
    FROM pg_catalog.unnest(bytes) WITH ORDINALITY AS u(b, i)
   WHERE i >= coalesce(pos, 1) AND (len IS NULL OR i < coalesce(pos, 1) + len) $$;
CREATE OR REPLACE FUNCTION qoci.octal_bytes(bytes integer[]) RETURNS integer[] LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.array_agg(((b OPERATOR(pg_catalog./) 64) * 100
                                     + ((b OPERATOR(pg_catalog./) 8) % 8) * 10 + b % 8) ORDER BY i)
          FROM pg_catalog.unnest(bytes) WITH ORDINALITY AS u(b, i) $$;
CREATE OR REPLACE FUNCTION qoci.text_bytes(v text) RETURNS integer[] LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.array_agg(pg_catalog.get_byte(b, i) ORDER BY i)
          FROM (SELECT pg_catalog.convert_to(v, 'UTF8') AS b) x,
               pg_catalog.generate_series(0, pg_catalog.length(b) - 1) AS i $$;
CREATE OR REPLACE FUNCTION qoci.dump_of(typ integer, bytes integer[], fmt numeric, pos numeric,
  len numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN bytes IS NULL THEN 'NULL'
              WHEN pg_catalog.trunc(coalesce(fmt, 10))::integer % 1000 = 8
              THEN qoci.dump_bytes(typ, qoci.octal_bytes(bytes), 10, pos, len)
              ELSE qoci.dump_bytes(typ, bytes, fmt, pos, len) END $$;
CREATE OR REPLACE FUNCTION qoci.dump(v text, fmt numeric DEFAULT 10, pos numeric DEFAULT NULL,
  len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump_of(96, qoci.text_bytes(v), fmt, pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.dump(v character varying, fmt numeric DEFAULT 10, pos numeric DEFAULT NULL,
  len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump_of(1, qoci.text_bytes(v), fmt, pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.dump(v character, fmt numeric DEFAULT 10, pos numeric DEFAULT NULL,
  len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump_of(96, qoci.text_bytes(qoci.char_text(v)), fmt, pos, len) $$;
CREATE OR REPLACE FUNCTION qoci.dump(v numeric, fmt numeric DEFAULT 10, pos numeric DEFAULT NULL,
  len numeric DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.dump_of(2, qoci.number_bytes(v), fmt, pos, len) $$;
-- NANVL: a NUMBER is never NaN; a float may be.
CREATE OR REPLACE FUNCTION qoci.nanvl(n numeric, m numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN n = 'NaN'::numeric THEN m ELSE n END $$;
CREATE OR REPLACE FUNCTION qoci.nanvl(n double precision, m double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN n = 'NaN'::float8 THEN m ELSE n END $$;
-- LN and LOG name the argument out of their range, as SQRT does.
CREATE OR REPLACE FUNCTION qoci.out_of_range(n numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'O1428',
    MESSAGE = pg_catalog.format('argument ''%s'' is out of range', qoci.number_text(n));
END $$;
CREATE OR REPLACE FUNCTION qoci.ln(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN n <= 0 THEN qoci.out_of_range(n) ELSE pg_catalog.ln(n) END $$;
CREATE OR REPLACE FUNCTION qoci.ln(n double precision) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.ln(n::numeric) $$;
CREATE OR REPLACE FUNCTION qoci.log(b numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN b <= 0 OR b = 1 THEN qoci.out_of_range(b)
                    WHEN n <= 0 THEN qoci.out_of_range(n) ELSE pg_catalog.log(b, n) END $$;
-- DBMS_LOB.COMPARE: 0 when equal, else -1 or 1 by the first differing character or byte;
-- NULL when either is NULL.
CREATE OR REPLACE FUNCTION qoci.dbms_lob_compare(a text, b text, amount numeric DEFAULT 4294967295,
  pos1 numeric DEFAULT 1, pos2 numeric DEFAULT 1) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x IS NULL OR y IS NULL THEN NULL WHEN x = y THEN 0
              WHEN x < y THEN -1 ELSE 1 END::numeric
    FROM (SELECT pg_catalog.substr(a, pos1::integer, LEAST(amount, 1073741823)::integer) COLLATE "C" AS x,
                 pg_catalog.substr(b, pos2::integer, LEAST(amount, 1073741823)::integer) COLLATE "C" AS y) s $$;
CREATE OR REPLACE FUNCTION qoci.dbms_lob_compare(a bytea, b bytea, amount numeric DEFAULT 4294967295,
  pos1 numeric DEFAULT 1, pos2 numeric DEFAULT 1) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x IS NULL OR y IS NULL THEN NULL WHEN x = y THEN 0
              WHEN x < y THEN -1 ELSE 1 END::numeric
    FROM (SELECT pg_catalog.substr(a, pos1::integer, LEAST(amount, 1073741823)::integer) AS x,
                 pg_catalog.substr(b, pos2::integer, LEAST(amount, 1073741823)::integer) AS y) s $$;
-- UPPER keeps ß, as Oracle's does (the root rules would write SS); INITCAP starts a word after
-- anything but a letter or a digit, an apostrophe too.
DO $do$
DECLARE
  c text := CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_collation WHERE collname = 'und-x-icu')
                 THEN ' COLLATE "und-x-icu"' ELSE '' END;
BEGIN
  EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION qoci.upper(value text) RETURNS text '
    'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT pg_catalog.replace(pg_catalog.upper('
    'pg_catalog.replace(value, %L, %L)%s), %L, %L) $f$',
    U&'\00DF', U&'\0001', c, U&'\0001', U&'\00DF');
END $do$;
CREATE OR REPLACE FUNCTION qoci.initcap(value text) RETURNS text LANGUAGE plpgsql IMMUTABLE
  PARALLEL SAFE AS $$
DECLARE
  out text := '';
  ch text;
  inside boolean := false;
BEGIN
  IF value IS NULL THEN
    RETURN NULL;
  END IF;
  FOREACH ch IN ARRAY pg_catalog.regexp_split_to_array(value, '') LOOP
    IF qoci.upper(ch) <> qoci.lower(ch) OR ch ~ '^[0-9]$' THEN
      out := out || CASE WHEN inside THEN qoci.lower(ch) ELSE qoci.upper(ch) END;
      inside := true;
    ELSE
      out := out || ch;
      inside := false;
    END IF;
  END LOOP;
  RETURN out;
END $$;
-- The linguistic sort of an NLS argument ('NLS_SORT = XGerman'), upper-case without its X;
-- ORA-12702 for an argument that names no sort.
CREATE OR REPLACE FUNCTION qoci.nls_sort_of(nls text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  m text[] := pg_catalog.regexp_match(nls, '^\s*NLS_SORT\s*=\s*([A-Za-z0-9_]+)\s*$', 'i');
  sort text;
BEGIN
  IF nls IS NULL THEN
    RETURN '';
  END IF;
  IF m IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'Q2702',
      MESSAGE = 'invalid NLS parameter string used in SQL function';
  END IF;
  sort := pg_catalog.regexp_replace(pg_catalog.upper(m[1]), '_(CI|AI)$', '');
  -- the sorts whose letter case is the plain one; German, Dutch and Turkish have rules of
  -- their own below; the multilingual and Unicode sorts have case rules the server has not
  IF sort ~ '(_M|^UCA.*)$' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = pg_catalog.format('unimplemented feature: NLS_SORT %s', sort);
  END IF;
  sort := pg_catalog.regexp_replace(sort, '^X', '');
  IF sort = 'AZERBAIJANI' THEN
    RETURN 'TURKISH';
  END IF;
  IF sort NOT IN ('BINARY', 'UNICODE_BINARY', 'GERMAN', 'DUTCH', 'TURKISH', 'ARABIC', 'ASCII7',
                  'BULGARIAN', 'CANADIAN FRENCH', 'CATALAN', 'CROATIAN', 'CZECH', 'DANISH',
                  'ESTONIAN', 'FINNISH', 'FRENCH', 'GREEK', 'HEBREW', 'HUNGARIAN', 'ICELANDIC',
                  'INDONESIAN', 'ITALIAN', 'LATIN', 'LATVIAN', 'LITHUANIAN', 'MALAY', 'NORWEGIAN',
                  'POLISH', 'PUNCTUATION', 'ROMANIAN', 'RUSSIAN', 'SLOVAK', 'SLOVENIAN', 'SPANISH',
                  'SWEDISH', 'SWISS', 'UKRAINIAN', 'VIETNAMESE', 'WEST_EUROPEAN', 'GERMAN_DIN',
                  'EEC_EURO', 'EEC_EUROPA3', 'CZECH_PUNCTUATION', 'BENGALI') THEN
    RAISE EXCEPTION USING ERRCODE = 'Q2702',
      MESSAGE = 'invalid NLS parameter string used in SQL function';
  END IF;
  RETURN sort;
END $$;
CREATE OR REPLACE FUNCTION qoci.nls_upper(value text, nls text DEFAULT NULL) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE qoci.nls_sort_of(nls)
           WHEN 'GERMAN' THEN pg_catalog.replace(qoci.upper(value), U&'\00DF', 'SS')
           WHEN 'TURKISH' THEN qoci.upper(pg_catalog.replace(pg_catalog.replace(value, 'i',
             U&'\0130'), U&'\0131', 'I'))
           ELSE qoci.upper(value) END $$;
CREATE OR REPLACE FUNCTION qoci.nls_lower(value text, nls text DEFAULT NULL) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE qoci.nls_sort_of(nls)
           WHEN 'TURKISH' THEN qoci.lower(pg_catalog.replace(pg_catalog.replace(value, 'I',
             U&'\0131'), U&'\0130', 'i'))
           ELSE qoci.lower(value) END $$;
CREATE OR REPLACE FUNCTION qoci.nls_initcap(value text, nls text DEFAULT NULL) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE qoci.nls_sort_of(nls)
           -- IJ is one letter in Dutch: both capitals at a word's start
           WHEN 'DUTCH' THEN pg_catalog.regexp_replace(qoci.initcap(value),
             '(^|[^[:alnum:]])Ij', '\1IJ', 'g')
           ELSE qoci.initcap(value) END $$;
-- CHAR(n) keeps its blanks in the text functions, as in ||. UPPER, LOWER and INITCAP give a
-- CHAR again, which compares with blanks added as CHAR does (c = LOWER(c) holds for 'ab   ').
CREATE OR REPLACE FUNCTION qoci.upper(value character) RETURNS character LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.upper(qoci.char_text(value))::pg_catalog.bpchar $$;
CREATE OR REPLACE FUNCTION qoci.lower(value character) RETURNS character LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.lower(qoci.char_text(value))::pg_catalog.bpchar $$;
CREATE OR REPLACE FUNCTION qoci.initcap(value character) RETURNS character LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.initcap(qoci.char_text(value))::pg_catalog.bpchar $$;
CREATE OR REPLACE FUNCTION qoci.nls_upper(value character, nls text DEFAULT NULL)
  RETURNS character LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.nls_upper(qoci.char_text(value), nls)::pg_catalog.bpchar $$;
CREATE OR REPLACE FUNCTION qoci.nls_lower(value character, nls text DEFAULT NULL)
  RETURNS character LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.nls_lower(qoci.char_text(value), nls)::pg_catalog.bpchar $$;
CREATE OR REPLACE FUNCTION qoci.nls_initcap(value character, nls text DEFAULT NULL)
  RETURNS character LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.nls_initcap(qoci.char_text(value), nls)::pg_catalog.bpchar $$;
CREATE OR REPLACE FUNCTION qoci.translate(s character, from_chars text, to_chars text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT pg_catalog.translate(qoci.char_text(s), from_chars, to_chars) $$;
CREATE OR REPLACE FUNCTION qoci.instr(s character, sub text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.instr(qoci.char_text(s), sub, pos, occurrence) $$;
CREATE OR REPLACE FUNCTION qoci.ora_concat(a character, b text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.concat_ora(qoci.char_text(a), b) $$;
CREATE OR REPLACE FUNCTION qoci.ora_concat(a text, b character) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.concat_ora(a, qoci.char_text(b)) $$;
-- Two texts (two NULLs among them) have one CONCAT to choose.
CREATE OR REPLACE FUNCTION qoci.ora_concat(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.concat_ora(a, b) $$;
-- ASCII: the code of the first character in the database character set, UTF-8 bytes read as
-- one number (Ж is 53398).
CREATE OR REPLACE FUNCTION qoci.ascii(value text) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN value IS NULL OR value = '' THEN NULL
                    ELSE ('x' || pg_catalog.lpad(pg_catalog.encode(pg_catalog.convert_to(
                            pg_catalog.left(value, 1), 'UTF8'), 'hex'), 16, '0'))::bit(64)::bigint
               END::numeric $$;
-- SQLERRM of a number: Oracle's text of that error.
CREATE OR REPLACE FUNCTION qoci.sqlerrm(code numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN code = 0 THEN 'ORA-0000: normal, successful completion'
              WHEN code = 1 THEN 'User-Defined Exception'
              WHEN code = 100 THEN 'ORA-01403: no data found'
              WHEN code > 0 THEN '-' || code || ': non-ORACLE exception '
              ELSE pg_catalog.format('ORA-%s: %s', pg_catalog.lpad((-code)::text, 5, '0'),
                CASE code WHEN -1 THEN 'unique constraint (.) violated'
                  WHEN -1403 THEN 'no data found'
                  WHEN -1400 THEN 'cannot insert NULL into ()'
                  WHEN -2290 THEN 'check constraint (.) violated'
                  WHEN -2291 THEN 'integrity constraint (.) violated - parent key not found'
                  WHEN -2292 THEN 'integrity constraint (.) violated - child record found'
                  WHEN -1422 THEN 'exact fetch returns more than requested number of rows'
                  WHEN -1427 THEN 'single-row subquery returns more than one row'
                  WHEN -1476 THEN 'divisor is equal to zero'
                  WHEN -1722 THEN 'invalid number'
                  WHEN -1438 THEN 'value larger than specified precision allowed for this column'
                  WHEN -6502 THEN 'PL/SQL: numeric or value error'
                  WHEN -904 THEN 'invalid identifier'
                  WHEN -942 THEN 'table or view does not exist'
                  ELSE 'Message ' || (-code) || ' not found' END) END $$;
