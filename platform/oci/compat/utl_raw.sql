-- UTL_RAW: raw values from and to text (the database's UTF-8 bytes), their length, parts and
-- bits, as the package of that name gives them.
CREATE SCHEMA IF NOT EXISTS utl_raw;
GRANT USAGE ON SCHEMA utl_raw TO PUBLIC;
CREATE OR REPLACE FUNCTION utl_raw.cast_to_raw(c text) RETURNS qoci.raw LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.convert_to(c, 'UTF8')::qoci.raw $$;
CREATE OR REPLACE FUNCTION utl_raw.cast_to_varchar2(r bytea) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT NULLIF(pg_catalog.convert_from(r, 'UTF8'), '') $$;
CREATE OR REPLACE FUNCTION utl_raw.length(r bytea) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT pg_catalog.octet_length(r)::numeric $$;
CREATE OR REPLACE FUNCTION utl_raw.concat(r1 bytea DEFAULT NULL, r2 bytea DEFAULT NULL,
  r3 bytea DEFAULT NULL, r4 bytea DEFAULT NULL) RETURNS qoci.raw LANGUAGE sql IMMUTABLE
  AS $$ SELECT NULLIF(pg_catalog.decode(pg_catalog.concat(pg_catalog.encode(r1, 'hex'),
      pg_catalog.encode(r2, 'hex'), pg_catalog.encode(r3, 'hex'), pg_catalog.encode(r4, 'hex')),
      'hex'), '\x'::bytea)::qoci.raw $$;
CREATE OR REPLACE FUNCTION utl_raw.substr(r bytea, pos numeric, len numeric DEFAULT NULL)
  RETURNS qoci.raw LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(CASE WHEN len IS NULL
                     THEN pg_catalog.substr(r, CASE WHEN pos < 0
                                                    THEN pg_catalog.octet_length(r) + pos::integer + 1
                                                    ELSE pos::integer END)
                     ELSE pg_catalog.substr(r, CASE WHEN pos < 0
                                                    THEN pg_catalog.octet_length(r) + pos::integer + 1
                                                    ELSE pos::integer END, len::integer) END,
                '\x'::bytea)::qoci.raw $$;
CREATE OR REPLACE FUNCTION utl_raw.reverse(r bytea) RETURNS qoci.raw LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.decode(pg_catalog.string_agg(pg_catalog.encode(pg_catalog.substr(r, i, 1), 'hex'), ''
                                                 ORDER BY i DESC), 'hex')::qoci.raw
    FROM pg_catalog.generate_series(1, pg_catalog.octet_length(r)) AS i $$;
-- BIT_AND, BIT_OR and BIT_XOR byte by byte; the rest of the longer value follows unchanged.
CREATE OR REPLACE FUNCTION qoci.raw_bits(a bytea, b bytea, op text) RETURNS qoci.raw
  LANGUAGE sql IMMUTABLE AS $$
  SELECT pg_catalog.decode(pg_catalog.string_agg(pg_catalog.lpad(pg_catalog.to_hex(
           CASE WHEN i > pg_catalog.octet_length(b) THEN pg_catalog.get_byte(a, i - 1)
                WHEN i > pg_catalog.octet_length(a) THEN pg_catalog.get_byte(b, i - 1)
                WHEN op = 'and' THEN pg_catalog.get_byte(a, i - 1) & pg_catalog.get_byte(b, i - 1)
                WHEN op = 'or' THEN pg_catalog.get_byte(a, i - 1) | pg_catalog.get_byte(b, i - 1)
                ELSE pg_catalog.get_byte(a, i - 1) # pg_catalog.get_byte(b, i - 1) END), 2, '0'),
           '' ORDER BY i), 'hex')::qoci.raw
    FROM pg_catalog.generate_series(1, GREATEST(pg_catalog.octet_length(a),
                                                           pg_catalog.octet_length(b))) AS i $$;
CREATE OR REPLACE FUNCTION utl_raw.bit_and(a bytea, b bytea) RETURNS qoci.raw LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.raw_bits(a, b, 'and') $$;
CREATE OR REPLACE FUNCTION utl_raw.bit_or(a bytea, b bytea) RETURNS qoci.raw LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.raw_bits(a, b, 'or') $$;
CREATE OR REPLACE FUNCTION utl_raw.bit_xor(a bytea, b bytea) RETURNS qoci.raw LANGUAGE sql
  IMMUTABLE AS $$ SELECT qoci.raw_bits(a, b, 'xor') $$;
