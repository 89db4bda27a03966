// The help beside the built program answers what a report author asks, in the words the program
// shows: page N of M and the two passes, the manual's steps as the program does them, the date
// edit's Date, what a logon that ends a preview tells, the exports' dialogs, the display format
// syntax and the picture formats.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include "designer/picture_editor.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "report_data/adapter_core.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// A page's text with tags gone and every run of white space one blank.
QString PageText(const QString& page) {
  QFile file(QStringLiteral(QUARNEL_PROGRAM_DIR "/help/") + page);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QString text = QString::fromUtf8(file.readAll());
  text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return text.simplified();
}

// A caption of the program without its mnemonic mark.
QString Caption(int id) { return jqLoadStr(id).remove(u'&').remove(QStringLiteral("...")); }

TEST(HelpTopics, TheHelpSaysWhatTheProgramDoes) {
  TjqEngineScope engine;
  const QString twoPasses = Caption(53374);     // the report options' check box
  const QString reportOptions = Caption(53370);  // its window
  const QString rtfDialog = jqLoadStr(54871);    // the enhanced RTF's options window
  const QString formatWindow = jqLoadStr(53420);
  // The two notices a logon that ends a preview gives, as the program words them.
  const QString cancelledLogon = jqLogonNotice(nullptr);
  const std::runtime_error refusal("");
  const QString failedLogon = jqLogonNotice(&refusal).section(u'\r', 0, 0);
  const struct {
    const char* page;
    QStringList said;
    QStringList notSaid;
  } pages[] = {
      {"manual.html",
       {QStringLiteral("Страница [PAGE#] из [TOTALPAGES]"), twoPasses, reportOptions,
        QStringLiteral("кнопкой «...» свойства SQL"),
        QStringLiteral("двойной щелчок по запросу открывает редактор полей"),
        QStringLiteral("«Данные первого уровня»")},
       {QStringLiteral("двойным щелчком откройте редактор SQL"), QStringLiteral("«Master data»")}},
      {"objects.html",
       {QStringLiteral("[TOTALPAGES]"), twoPasses, reportOptions, formatWindow,
        QStringLiteral("#,##0.00 \"руб.\""), QStringLiteral("действует только первая точка"),
        QStringLiteral("в папке отчета")},
       {}},
      {"data.html",
       {QStringLiteral("[DateEdit1.Date]"), QStringLiteral("В инспекторе объектов строка Date"),
        QStringLiteral("NULL"), QStringLiteral("Вставка поля БД"), cancelledLogon, failedLogon,
        QStringLiteral("Диалоговые формы отчета при этом не показываются"),
        QStringLiteral("Дизайнер открывает отчет, не спрашивая вход")},
       {QStringLiteral("Свойства Date нет в инспекторе")}},
      {"export.html", {rtfDialog}, {QStringLiteral("без окна настроек")}},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    const QString text = PageText(QString::fromLatin1(p.page));
    ASSERT_FALSE(text.isEmpty());
    for (const QString& s : p.said) EXPECT_TRUE(text.contains(s)) << s.toStdString();
    for (const QString& s : p.notSaid) EXPECT_FALSE(text.contains(s)) << s.toStdString();
  }
  // Every picture type the picture dialog offers is named where the help speaks of pictures.
  const QString pictures = PageText(QStringLiteral("objects.html"));
  const QRegularExpression mask(QStringLiteral("\\*\\.([a-z]+)\\)"));
  int types = 0;
  for (const auto& m : mask.globalMatch(jqPictureFileFilter())) {
    ++types;
    const QString type = m.captured(1).toUpper();
    EXPECT_TRUE(pictures.contains(type == QStringLiteral("JPG") ? QStringLiteral("*.jpg") : type))
        << type.toStdString();
  }
  EXPECT_GE(types, 6);  // BMP, EMF, ICO, JPEG, JPG, PNG, WMF (and GIF once registered)
}

}  // namespace
}  // namespace quarnel::test
