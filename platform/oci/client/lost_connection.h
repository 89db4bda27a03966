#pragma once
// What the component sets add to a server error that means the connection is gone, so the user
// reads once what happened and what to do instead of the client's bare words.
#include <QString>

namespace quarnel {

// The Russian advice for ORA-03113 (the backend went with the server's restart or a kill, and its
// uncommitted work with it; the next call logs on again), ORA-03114, and ORA-01033 and
// ORA-12541 (the server stopping or gone); empty for other codes.
inline QString LostConnectionAdvice(int oracleCode) {
  if (oracleCode == 3113)
    return QStringLiteral(
        "Связь с сервером потеряна (сервер перезапущен или сеанс прерван), незавершенные "
        "изменения отменены. Повторите действие: сеанс будет открыт заново.");
  if (oracleCode == 3114)
    return QStringLiteral(
        "Нет связи с сервером. Подключитесь к серверу заново и повторите действие.");
  // The server stopping or not running: a logon of the session again was refused for that.
  if (oracleCode == 1033)
    return QStringLiteral(
        "Сервер останавливается или запускается. Повторите действие позже: сеанс будет открыт "
        "заново.");
  if (oracleCode == 12541)
    return QStringLiteral(
        "Сервер недоступен (не запущен). Повторите действие, когда он будет запущен: сеанс будет "
        "открыт заново.");
  return {};
}

// The message with the advice on its own line when the code asks for one.
inline QString WithLostConnectionAdvice(const QString& message, int oracleCode) {
  const QString advice = LostConnectionAdvice(oracleCode);
  if (advice.isEmpty() || message.contains(advice)) return message;
  return message.isEmpty() ? advice : message + QStringLiteral("\n") + advice;
}

}  // namespace quarnel
