-- The compatibility schema's functions for the direct set's probes.

-- Oracle's CHR over the client's single-byte code page: a code above 255 is one character that
-- the code page lacks, so a probe for the bytes per character finds 1.
CREATE OR REPLACE FUNCTION qoci.chr(n integer) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN n BETWEEN 1 AND 255 THEN pg_catalog.chr(n)
                    WHEN n > 255 THEN pg_catalog.chr(65533) END $$;
CREATE OR REPLACE FUNCTION qoci.chr(n numeric) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.chr(LEAST(n, 2147483647)::integer) $$;
