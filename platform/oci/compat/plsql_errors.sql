-- RAISE_APPLICATION_ERROR: the errors a PL/SQL block raises with a number of its own, alone or
-- over the error its handler caught.

-- raise_application_error(-20nnn, text): SQLSTATE "ORnnn" carries the number to the client.
CREATE OR REPLACE FUNCTION qoci.raise_application_error(num integer, msg text, keep
  boolean DEFAULT false)
  RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF num NOT BETWEEN -20999 AND -20000 THEN
    RAISE EXCEPTION 'error number argument to raise_application_error of % is out of range', num;
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'OR' || lpad((-num - 20000)::text, 3, '0'),
                        MESSAGE = coalesce(msg, '');
END $$;
-- raise_application_error(-20nnn, text, TRUE) in a handler: the error handled goes below the
-- new one, as the detail the client reads after "qoci kept: ".
CREATE OR REPLACE FUNCTION qoci.raise_application_error(state text, errm text, num integer,
  msg text, keep boolean)
  RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF keep IS NOT TRUE OR state IS NULL THEN
    PERFORM qoci.raise_application_error(num, msg);
  END IF;
  IF num NOT BETWEEN -20999 AND -20000 THEN
    RAISE EXCEPTION 'error number argument to raise_application_error of % is out of range', num;
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'OR' || lpad((-num - 20000)::text, 3, '0'),
                        MESSAGE = coalesce(msg, ''),
                        DETAIL = 'qoci kept: ' || qoci.sqlerrm(state, errm);
END $$;
