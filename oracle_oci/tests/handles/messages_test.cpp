// The message catalogue, the component-level errors and the server error records.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/rtl/component.h"

namespace quarnel::oci::test {
namespace {

TEST(OciMessages, CatalogueTexts) {
  struct Row {
    int number;
    const char16_t* text;
  };
  const Row rows[] = {
      {1, u"NOE1/INIT - OCI установлен не корректно"},
      {2, u"NOE2/INIT - Плохая версия OCI [%s]. DERIR8 требуется версия не ниже 8.0.3"},
      {3, u"NOE3/INIT - Ошибка при загрузке OCI dll. %s"},
      {4, u"NOE4/VAR - Индекс находится вне диапазона массива"},
      {5, u"NOE5/VAR - Плохой или неопределенный размер значения переменной"},
      {6, u"NOE6/VAR - Плохая или неопределенная переменная длинны массива"},
      {7, u"NOE7/VAR - Плохая или неопределенная переменная [%s] тип значения %d"},
      {8, u"NOE8/VAR - Неподдерживаемый тип данных"},
      {10, u"NOE10/VAR - Значение слишком велико для переменной"},
      {11, u"NOE11/VAR - Переменная требует подготовки для операции"},
      {12, u"NOE12/VAR - Плохой или неопределенный тип параметра"},
      {13, u"NOE13/STMT - Piece wiese operation for unknown variable"},
      {14, u"NOE14/STMT - Piece wiese operation for invalid variable"},
      {15, u"NOE15/INIT - Точка входа [%s] не найдена в OCI DLL"},
      {18, u"NOE18/TX - Максимальная длина (%d) GTRID превышает - %d"},
      {19, u"NOE19/TX - Максимальная длина (%d) BQUAL превышает - %d"},
      {20, u"NOE20/TX - Максимальная длина (%d) имени транзакции превышает - %d"},
      {51, u"NOE51/CRS - OCI курсор должен быть закрыт"},
      {52,
       u"NOE52/CRS - Невозможно использовать кешированные изменения для OCI курсора с полем типа "
       u"BLOB"},
      {53, u"NOE53/CRS - Неправильно определено положение переменной"},
      {60, u"NOE60/DEADCRS - Неправильный номер записи"},
      {62,
       u"NOE62/DEADCRS - Невозможно удалить/изменить [rsEmpty, rsNew*Applyed, rsVelmoraBuff] "
       u"буфер"},
      {63, u"NOE63/DEADCRS - Неправильная закладка"},
      {64, u"NOE64/DEADCRS - Сбой применения кешированых изменений"},
      {65, u"NOE65/DEADCRS - Нельзя повторно применить кешированные изменения"},
      {66, u"NOE66/DEADCRS - Для применения изменений требуется обратный вызов"},
      {67, u"NOE67/DEADCRS - OCI курсор должен быть двунаправленный"},
      {80, u"NOE80/PAR - Невозможно назначить значение параметру"},
      {81, u"NOE81/PAR - Для сложного типа параметров используйте определенные методы"},
      {82, u"NOE82/PAR - Макрос [%s] не найден"},
      {83, u"NOE83/PAR - Невозможно присвоить значение параметру по ссылке"},
      {84, u"NOE84/PAR - Значение паркметра не является хендлом"},
      {100, u"NOE100/DB - База данных должна быть активной"},
      {101, u"NOE101/DB - База данных должна быть неактивной"},
      {102, u"NOE102/DB - Невозможно соединиться с ORACLE после %d попыток"},
      {103, u"NOE103/DB - База данных [%s] неизвестна"},
      {104, u"NOE104/Q - Невозможно получить описание SELECT списка для команды без набора данных"},
      {105, u"NOE105/DB - Слишком много закрывающих скобок в файле имен после алиаса [%s]"},
      {107, u"NOE107/FP - Неправильное значение fetch параметра [%s]"},
      {108, u"NOE108/SDS - Возникла ошибка при исполнении команды"},
      {110, u"NOE110/DS - DataSet не в режиме редактирования"},
      {112, u"NOE112/DS - Найдено нескомпилированное выражение. Переоткройте набор данных."},
      {113, u"NOE113/DS - Компиляция ограничения записи неуспешна. %s"},
      {114, u"NOE114/DS - Компиляция ограничения поля неуспешна. %s"},
      {115, u"NOE115/DS - Компиляция значения по умолчанию поля неуспешна. %s"},
      {116, u"NOE116/DS - Нарушено ограничение записи. %s"},
      {117, u"NOE117/DS - Нарушено ограничение поля. %s"},
      {118, u"NOE118/DS - Невозможно присвоить значение по умолчанию полю. %s"},
      {119, u"NOE119/DS - Невозможно выполнить %s. Эта операция запрещена"},
      {120, u"NOE120/BLOB - BLOB поле [%s] только для чтения"},
      {121, u"NOE121/BLOB - TOCILongStream не может быть использовано для поля [%s]"},
      {122, u"NOE122/BLOB - TOCILobStream не может быть использовано для поля [%s]"},
      {127, u"NOE127/Q - Нельзя вызвать метод Open для объявления без rowset"},
      {128, u"NOE128/Q - Нельзя вызвать метод ExecSQL для объявления с rowset"},
      {129, u"NOE129/Q - Нельзя обновить rowset, неопределены ключевые поля"},
      {136, u"NOE136/TX - Транзакция должна быть неактивной"},
      {137, u"NOE137/TX - DatabaseName несоответствует - [%s] и [%s]"},
      {138, u"NOE138/TX - Для вызова Suspend транзакция должна быть запущена явно"},
      {139,
       u"NOE139/TX - Нельзя подключить другие TM потому, что имеется текущая активная транзакция"},
      {140, u"NOE140/UPD - Невозможно изменить свойство когда имеются кэшированные изменения"},
      {141, u"NOE141/NDS - Требуется корректная информация о родительском наборе данных"},
      {170, u"NOE170/UPS - Нельзя сгенерировать команду %s для набора данных"},
      {171, u"NOE171/UPS - Запись была удалена другим пользователем"},
      {172, u"NOE172/UPS - Запись была изменена другим пользователем"},
      {173, u"NOE173/UPS - Запись заблокирована другим пользователем"},
      {174, u"NOE174/UPS - Нельзя использовать специфический SQL для обновления команды"},
      {175, u"NOE175/CS - Значение [%s] содержит символы, которых нет в кодировке клиента"},
      {176,
       u"NOE176/CS - Значение поля [%s] прочитано с потерей символов, которых нет в кодировке "
       u"клиента; запись не сохранена"},
      {177,
       u"NOE177/CS - Запись нельзя найти на сервере: значение поля [%s] прочитано с потерей "
       u"символов, которых нет в кодировке клиента"},
  };
  EXPECT_EQ(std::size(rows), 69u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    EXPECT_EQ(OCIMessage(row.number), QString::fromUtf16(row.text));
  }
  for (int gap : {0, 9, 16, 17, 21, 50, 61, 106, 178})
    EXPECT_TRUE(OCIMessage(gap).isEmpty()) << gap;
  EXPECT_EQ(OCISQLKindNames().split(u';'),
            QStringList({QStringLiteral(u"Блокировка"), QStringLiteral(u"Разблокировка"),
                         QStringLiteral(u"Обновление"), QStringLiteral(u"Вставка"),
                         QStringLiteral(u"Удаление"), QStringLiteral(u"Освежение")}));
}

QString RaisedText(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const EOCIDBError& e) {
    return e.Message();
  }
  return QStringLiteral("<nothing raised>");
}

TEST(OciMessages, ComponentNameInFront) {
  TComponent unnamed;
  TComponent query;
  query.SetName(QStringLiteral("Query1"));
  const QString noe127 = OCIMessage(127);
  EXPECT_EQ(RaisedText([&] { OCIDBError(noe127, nullptr); }), noe127);
  EXPECT_EQ(RaisedText([&] { OCIDBError(noe127, &unnamed); }), noe127);
  EXPECT_EQ(RaisedText([&] { OCIDBError(noe127, &query); }), QStringLiteral("Query1: ") + noe127);
  EXPECT_EQ(RaisedText([&] {
              OCIDBErrorFmt(OCIMessage(137), {"A", "B"}, &query);
            }),
            QStringLiteral(u"Query1: NOE137/TX - DatabaseName несоответствует - [A] и [B]"));
  EXPECT_EQ(RaisedText([&] { OCIDBErrorFmt(OCIMessage(102), {3}, nullptr); }),
            QStringLiteral(u"NOE102/DB - Невозможно соединиться с ORACLE после 3 попыток"));
  // Every error of the set is a database error of the platform.
  EXPECT_THROW(OCIDBError(noe127, nullptr), EDatabaseError);
}

TEST(OciMessages, SystemErrorTexts) {
  const std::pair<sb4, const char*> rows[] = {{1, "OCI_SUCCESS_WITH_INFO"},
                                              {99, "OCI_NEED_DATA"},
                                              {100, "OCI_NO_DATA"},
                                              {-24200, "OCI_CONTINUE"},
                                              {-3123, "OCI_STILL_EXECUTING"},
                                              {-2, "OCI_INVALID_HANDLE"},
                                              {-1, ""},
                                              {5, ""}};
  for (const auto& [status, text] : rows) {
    SCOPED_TRACE(status);
    const EOCISystemError e(status);
    EXPECT_EQ(e.Message(), QString::fromLatin1(text));
    EXPECT_EQ(e.Status(), status);
  }
}

TEST(OciMessages, ObjectNameFromTheFirstLineOnly) {
  const std::pair<const char*, const char*> rows[] = {
      {"ORA-00001: unique constraint (SCOTT.PK_EMP) violated", "SCOTT.PK_EMP"},
      {"ORA-02290: check constraint (A.B) violated (again)", "A.B"},
      {"ORA-20000: first line\n(SCOTT.LATER)", ""},
      {"ORA-20000: first line\r\n(SCOTT.LATER)", ""},
      {"ORA-20000: (X.Y)\nmore (Z.W)", "X.Y"},
      {"ORA-20000: closing ) before (opening", ""},
      {"ORA-20000: no parentheses", ""},
      {"", ""}};
  for (const auto& [text, name] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(OCIErrorObjName(QString::fromLatin1(text)), QString::fromLatin1(name));
  }
}

}  // namespace
}  // namespace quarnel::oci::test
