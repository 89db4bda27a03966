-- The regular expression functions over a CLOB, as Oracle takes one where it takes text: the
-- large object is read as text and searched as the text would be.
CREATE OR REPLACE FUNCTION qoci.ora_regexp_like(s qoci.clob, pattern text, match text DEFAULT NULL)
  RETURNS boolean LANGUAGE sql STABLE AS $$
  SELECT qoci.ora_regexp_like(qoci.clob_text(s), pattern, match) $$;
CREATE OR REPLACE FUNCTION qoci.ora_regexp_substr(s qoci.clob, pattern text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1, match text DEFAULT NULL, subexpression numeric DEFAULT 0)
  RETURNS text LANGUAGE sql STABLE AS $$
  SELECT qoci.ora_regexp_substr(qoci.clob_text(s), pattern, pos, occurrence, match, subexpression) $$;
CREATE OR REPLACE FUNCTION qoci.ora_regexp_instr(s qoci.clob, pattern text, pos numeric DEFAULT 1,
  occurrence numeric DEFAULT 1, return_end numeric DEFAULT 0, match text DEFAULT NULL,
  subexpression numeric DEFAULT 0) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT qoci.ora_regexp_instr(qoci.clob_text(s), pattern, pos, occurrence, return_end, match,
                               subexpression) $$;
CREATE OR REPLACE FUNCTION qoci.ora_regexp_count(s qoci.clob, pattern text, pos numeric DEFAULT 1,
  match text DEFAULT NULL) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT qoci.ora_regexp_count(qoci.clob_text(s), pattern, pos, match) $$;
CREATE OR REPLACE FUNCTION qoci.ora_regexp_replace(s qoci.clob, pattern text,
  replacement text DEFAULT NULL, pos numeric DEFAULT 1, occurrence numeric DEFAULT 0,
  match text DEFAULT NULL) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT qoci.ora_regexp_replace(qoci.clob_text(s), pattern, replacement, pos, occurrence, match) $$;
