-- A column compared with a bind by the bind's type, and the language of the client's NLS_LANG
-- at logon; added to a schema installed without them.

-- A column compared with a bind: Oracle compares by the bind's type, which the client sends
-- with the value. A VARCHAR2 bind beside a CHAR column compares without padding (the CHAR with
-- its blanks), a CHAR bind with it; a number bind reads the text column as a number, a date
-- bind reads it by the session's date format.
CREATE OR REPLACE FUNCTION qoci.beside_bind(v character, b text) RETURNS text LANGUAGE sql
  IMMUTABLE PARALLEL SAFE AS $$ SELECT qoci.char_text(v) $$;
CREATE OR REPLACE FUNCTION qoci.beside_bind(v character, b character) RETURNS character
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.beside_bind(v character, b numeric) RETURNS numeric
  LANGUAGE sql STABLE AS $$ SELECT qoci.text_number(qoci.char_text(v)) $$;
CREATE OR REPLACE FUNCTION qoci.beside_bind(v character, b timestamp) RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_date(qoci.char_text(v)) $$;
CREATE OR REPLACE FUNCTION qoci.beside_bind(v text, b text) RETURNS text LANGUAGE sql
  IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.beside_bind(v text, b character) RETURNS text LANGUAGE sql
  IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION qoci.beside_bind(v text, b numeric) RETURNS numeric LANGUAGE sql
  STABLE AS $$ SELECT qoci.text_number(v) $$;
CREATE OR REPLACE FUNCTION qoci.beside_bind(v text, b timestamp) RETURNS timestamp
  LANGUAGE sql STABLE AS $$ SELECT qoci.to_date(v) $$;
-- A bind listed in IN (…) after a CHAR column, as the item the column is compared with: a
-- VARCHAR2 bind is the column's own value where their texts are equal and one never equal
-- to it otherwise, so that the other items keep their padded comparison; a CHAR bind itself.
CREATE OR REPLACE FUNCTION qoci.listed_beside_char(v character, b text) RETURNS character
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN qoci.char_text(v) = b THEN v
              ELSE (qoci.char_text(v) || pg_catalog.chr(1))::character END $$;
CREATE OR REPLACE FUNCTION qoci.listed_beside_char(v character, b character) RETURNS character
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT b $$;
-- A bind beside a NUMBER column or in arithmetic: a text is read by the session's decimal
-- character; a number or a date is itself.
CREATE OR REPLACE FUNCTION qoci.bound_number(b text) RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT qoci.text_number(b) $$;
CREATE OR REPLACE FUNCTION qoci.bound_number(b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  PARALLEL SAFE AS $$ SELECT b $$;
-- The language of the client's NLS_LANG at logon: the session's language and date language.
-- One whose names are not had here, or that Oracle does not know, leaves AMERICAN's, which the
-- session then shows.
CREATE OR REPLACE FUNCTION qoci.set_client_language(language text) RETURNS text
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  l text;
BEGIN
  BEGIN
    l := qoci.nls_language('NLS_DATE_LANGUAGE = ' || pg_catalog.quote_literal(language));
  EXCEPTION WHEN OTHERS THEN
    RETURN NULL;
  END;
  PERFORM pg_catalog.set_config('qoci.nls_language', l, false),
          pg_catalog.set_config('qoci.nls_date_language', l, false);
  RETURN l;
END $$;
-- A table made under NLS_LENGTH_SEMANTICS = CHAR: its text columns count characters, which
-- the dictionary shows (a column that names its unit keeps it: that record follows).
CREATE OR REPLACE FUNCTION qoci.keep_length_semantics(t regclass) RETURNS void
  LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF qoci.session_nls('nls_length_semantics') = 'CHAR' THEN
    PERFORM qoci.keep_written(t, 'L', a.attname, 'CHAR')
       FROM pg_catalog.pg_attribute a
      WHERE a.attrelid = t AND a.attnum > 0 AND NOT a.attisdropped
        AND a.atttypid IN (1042, 1043);
  END IF;
END $$;
CREATE OR REPLACE FUNCTION qoci.bound_number(b timestamp) RETURNS timestamp LANGUAGE sql
  IMMUTABLE PARALLEL SAFE AS $$ SELECT b $$;
