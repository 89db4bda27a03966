-- NLS_SESSION_PARAMETERS and NLS_DATABASE_PARAMETERS, the checks of ALTER SESSION's NLS
-- settings, and formats of DATE literals in the session's language; added to a schema
-- installed without them.

-- A DATE literal given to TO_CHAR with a format is written in the session's date language, as a
-- DATE column is.
CREATE OR REPLACE FUNCTION qoci.to_char(value date, fmt text) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT qoci.to_char(value::timestamp, fmt) $$;
-- LPAD and RPAD padding with the text of a number.
CREATE OR REPLACE FUNCTION qoci.ora_lpad(s anycompatiblenonarray, n numeric, pad numeric)
  RETURNS text LANGUAGE sql STABLE AS $$ SELECT qoci.ora_lpad(s, n, qoci.number_text(pad)) $$;
CREATE OR REPLACE FUNCTION qoci.ora_rpad(s anycompatiblenonarray, n numeric, pad numeric)
  RETURNS text LANGUAGE sql STABLE AS $$ SELECT qoci.ora_rpad(s, n, qoci.number_text(pad)) $$;
-- A value of an NLS parameter refused: one of Oracle's that the stand-in has not got is named
-- (ORA-03001), another is no value Oracle knows (ORA-12705).
CREATE OR REPLACE FUNCTION qoci.nls_value_refused(parameter text, value text, oracles boolean)
  RETURNS text LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF oracles THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = pg_catalog.format('unimplemented feature: %s %s', parameter, value);
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'Q2705',
    MESSAGE = 'invalid or unknown NLS parameter value specified';
END $$;
-- A territory ALTER SESSION names for the ISO currency: one whose rules are here.
CREATE OR REPLACE FUNCTION qoci.checked_territory(territory text) RETURNS text
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  name text := pg_catalog.upper(pg_catalog.btrim(territory));
BEGIN
  IF (qoci.territory_rules(name)).first_weekday IS NOT NULL THEN RETURN name; END IF;
  RETURN qoci.nls_value_refused('NLS_ISO_CURRENCY', name, name IN ('ALGERIA', 'ARGENTINA',
    'AUSTRALIA', 'BELGIUM', 'BRAZIL', 'BULGARIA', 'CATALONIA', 'CHILE', 'CHINA', 'COLOMBIA',
    'CROATIA', 'CYPRUS', 'CZECH REPUBLIC', 'DENMARK', 'EGYPT', 'ESTONIA', 'GREECE', 'HONG KONG',
    'HUNGARY', 'ICELAND', 'INDIA', 'INDONESIA', 'IRELAND', 'ISRAEL', 'KAZAKHSTAN', 'KOREA',
    'LATVIA', 'LITHUANIA', 'LUXEMBOURG', 'MEXICO', 'NETHERLANDS', 'NEW ZEALAND', 'NORWAY',
    'POLAND', 'PORTUGAL', 'ROMANIA', 'SAUDI ARABIA', 'SINGAPORE', 'SLOVAKIA', 'SLOVENIA',
    'SOUTH AFRICA', 'SWEDEN', 'TAIWAN', 'THAILAND', 'TURKEY', 'VIETNAM'));
END $$;
-- The sort a session may take under its comparison: a linguistic one under linguistic
-- comparison would compare text by it, which the server cannot.
CREATE OR REPLACE FUNCTION qoci.comparable_sort(sort text, comparison text DEFAULT NULL)
  RETURNS text LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  c text := coalesce(comparison, qoci.session_nls('nls_comp'), 'BINARY');
BEGIN
  IF sort <> 'BINARY' AND c IN ('ANSI', 'LINGUISTIC') THEN
    RETURN qoci.nls_value_refused('NLS_COMP', c, true);
  END IF;
  RETURN sort;
END $$;
-- ALTER SESSION SET NLS_SORT or NLS_COMP: binary sorting and comparison are the server's own,
-- RUSSIAN sorts by NLSSORT's keys; other linguistic sorts are not had here.
CREATE OR REPLACE FUNCTION qoci.set_collation(parameter text, value text) RETURNS text
  LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  v text := pg_catalog.upper(pg_catalog.btrim(value));
BEGIN
  -- linguistic comparison under a linguistic sort compares by that sort, not had here
  IF parameter = 'NLS_COMP' AND v IN ('ANSI', 'LINGUISTIC') THEN
    PERFORM qoci.comparable_sort(coalesce(qoci.session_nls('nls_sort'), 'BINARY'), v);
  END IF;
  -- RUSSIAN sorts by its NLSSORT keys; comparing by it is not had here
  IF parameter = 'NLS_SORT' AND v = 'RUSSIAN' THEN
    PERFORM qoci.comparable_sort(v);
  END IF;
  IF parameter = 'NLS_COMP' AND v IN ('BINARY', 'ANSI', 'LINGUISTIC')
     OR parameter = 'NLS_SORT' AND v IN ('BINARY', 'RUSSIAN') THEN
    RETURN pg_catalog.set_config('qoci.' || pg_catalog.lower(parameter), v, false);
  END IF;
  RETURN qoci.nls_value_refused(parameter, v, parameter = 'NLS_SORT' AND
    pg_catalog.regexp_replace(v, '^X|_(CI|AI)$', '', 'g') IN ('BINARY', 'ARABIC', 'BULGARIAN',
      'CANADIAN_FRENCH', 'CATALAN', 'CROATIAN', 'CZECH', 'CZECH_PUNCTUATION', 'DANISH', 'DUTCH',
      'ESTONIAN', 'FINNISH', 'FRENCH', 'FRENCH_M', 'GENERIC_M', 'GERMAN', 'GERMAN_DIN', 'GREEK',
      'HEBREW', 'HUNGARIAN', 'ICELANDIC', 'ITALIAN', 'LATIN', 'LATVIAN', 'LITHUANIAN',
      'NORWEGIAN', 'POLISH', 'PUNCTUATION', 'ROMANIAN', 'RUSSIAN', 'SLOVAK', 'SLOVENIAN',
      'SPANISH', 'SPANISH_M', 'SWEDISH', 'SWISS', 'TURKISH', 'UKRAINIAN', 'UNICODE_BINARY',
      'VIETNAMESE', 'WEST_EUROPEAN'));
END $$;
-- ALTER SESSION SET of an NLS parameter the stand-in has no setting for: Oracle's own are named,
-- another name is no option.
CREATE OR REPLACE FUNCTION qoci.session_option_refused(parameter text) RETURNS text
  LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  IF parameter IN ('NLS_CALENDAR', 'NLS_LENGTH_SEMANTICS', 'NLS_NCHAR_CONV_EXCP',
                   'NLS_TIME_FORMAT', 'NLS_TIME_TZ_FORMAT') THEN
    RETURN qoci.nls_value_refused('ALTER SESSION SET', parameter, true);
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'O2248', MESSAGE = 'invalid option for ALTER SESSION';
END $$;
-- The session's NLS parameters as ALTER SESSION and the territory left them, and the
-- database's, which ALTER SESSION does not change.
CREATE OR REPLACE VIEW qoci.nls_session_parameters AS
  SELECT p.parameter::varchar(30) AS parameter, p.value::varchar(64) AS value
    FROM (VALUES
      (1, 'NLS_LANGUAGE', coalesce(qoci.session_nls('nls_language'), 'AMERICAN')),
      (2, 'NLS_TERRITORY', coalesce(qoci.session_nls('nls_territory'), 'AMERICA')),
      (3, 'NLS_CURRENCY', qoci.local_currency()),
      (4, 'NLS_ISO_CURRENCY', coalesce(qoci.session_nls('nls_iso_currency'),
                                       qoci.session_nls('nls_territory'), 'AMERICA')),
      (5, 'NLS_NUMERIC_CHARACTERS', coalesce(qoci.session_nls('nls_numeric_characters'), '.,')),
      (6, 'NLS_CALENDAR', 'GREGORIAN'),
      (7, 'NLS_DATE_FORMAT', qoci.nls_date_format()),
      (8, 'NLS_DATE_LANGUAGE', coalesce(qoci.session_nls('nls_date_language'), 'AMERICAN')),
      (9, 'NLS_SORT', coalesce(qoci.session_nls('nls_sort'), 'BINARY')),
      (10, 'NLS_TIME_FORMAT', 'HH.MI.SSXFF AM'),
      (11, 'NLS_TIMESTAMP_FORMAT', qoci.nls_timestamp_format()),
      (12, 'NLS_TIME_TZ_FORMAT', 'HH.MI.SSXFF AM TZR'),
      (13, 'NLS_TIMESTAMP_TZ_FORMAT', qoci.nls_timestamp_tz_format()),
      (14, 'NLS_DUAL_CURRENCY', coalesce(qoci.session_nls('nls_dual_currency'),
                                         qoci.local_currency())),
      (15, 'NLS_COMP', coalesce(qoci.session_nls('nls_comp'), 'BINARY')),
      (16, 'NLS_LENGTH_SEMANTICS', coalesce(qoci.session_nls('nls_length_semantics'), 'BYTE')),
      (17, 'NLS_NCHAR_CONV_EXCP', 'FALSE')) p(n, parameter, value);
CREATE OR REPLACE VIEW qoci.nls_database_parameters AS
  SELECT p.parameter::varchar(30) AS parameter, p.value::varchar(64) AS value
    FROM (VALUES
      ('NLS_LANGUAGE', 'AMERICAN'), ('NLS_TERRITORY', 'AMERICA'), ('NLS_CURRENCY', '$'),
      ('NLS_ISO_CURRENCY', 'AMERICA'), ('NLS_NUMERIC_CHARACTERS', '.,'),
      ('NLS_CHARACTERSET', 'AL32UTF8'), ('NLS_CALENDAR', 'GREGORIAN'),
      ('NLS_DATE_FORMAT', 'DD-MON-RR'), ('NLS_DATE_LANGUAGE', 'AMERICAN'), ('NLS_SORT', 'BINARY'),
      ('NLS_TIME_FORMAT', 'HH.MI.SSXFF AM'), ('NLS_TIMESTAMP_FORMAT', 'DD-MON-RR HH.MI.SSXFF AM'),
      ('NLS_TIME_TZ_FORMAT', 'HH.MI.SSXFF AM TZR'),
      ('NLS_TIMESTAMP_TZ_FORMAT', 'DD-MON-RR HH.MI.SSXFF AM TZR'), ('NLS_DUAL_CURRENCY', '$'),
      ('NLS_COMP', 'BINARY'), ('NLS_LENGTH_SEMANTICS', 'BYTE'), ('NLS_NCHAR_CONV_EXCP', 'FALSE'),
      ('NLS_NCHAR_CHARACTERSET', 'AL16UTF16')) p(parameter, value);
GRANT SELECT ON qoci.nls_session_parameters, qoci.nls_database_parameters TO PUBLIC;
CREATE OR REPLACE VIEW sys.nls_session_parameters AS SELECT * FROM qoci.nls_session_parameters;
CREATE OR REPLACE VIEW sys.nls_database_parameters AS SELECT * FROM qoci.nls_database_parameters;
GRANT SELECT ON sys.nls_session_parameters, sys.nls_database_parameters TO PUBLIC;
