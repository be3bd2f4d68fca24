#include "programsetup.h"

#include "qtgaptranslator.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace lineo::ProgramSetup {

namespace {

constexpr char RussianTime[] = "ru_RU.UTF-8";

// The categories LC_ALL stands for, LC_TIME apart.
constexpr const char *OtherCategories[] = {
    "LC_CTYPE", "LC_NUMERIC",   "LC_COLLATE", "LC_MONETARY",   "LC_MESSAGES",       "LC_PAPER",
    "LC_NAME",  "LC_ADDRESS",   "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
};

LocaleEnvironment processEnvironment()
{
    LocaleEnvironment environment;
    for (const char *name : {"LC_ALL", "LC_TIME", "LANG"})
        if (qEnvironmentVariableIsSet(name))
            environment.insert(name, qgetenv(name));
    for (const char *name : OtherCategories)
        if (qEnvironmentVariableIsSet(name))
            environment.insert(name, qgetenv(name));
    return environment;
}

void assign(const QByteArray &name, const QByteArray &value)
{
    if (value.isEmpty())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), value);
}

} // namespace

QList<std::pair<QByteArray, QByteArray>> russianTimeCategory(const LocaleEnvironment &environment)
{
    // The time category in force: LC_ALL, else LC_TIME, else LANG.
    const QByteArray all = environment.value("LC_ALL");
    QByteArray time = all;
    if (time.isEmpty())
        time = environment.value("LC_TIME");
    if (time.isEmpty())
        time = environment.value("LANG");
    if (time == "ru" || time.startsWith("ru_") || time.startsWith("ru.") || time.startsWith("ru@"))
        return {};

    QList<std::pair<QByteArray, QByteArray>> changes;
    const auto change = [&changes](const QByteArray &name, const QByteArray &value) { changes.append({name, value}); };
    if (!all.isEmpty()) {
        // LC_ALL overrides every category: it goes, and what it stood for is written out.
        change("LC_ALL", {});
        change("LANG", all);
        for (const char *name : OtherCategories)
            if (environment.contains(name))
                change(name, all);
    }
    change("LC_TIME", RussianTime);
    return changes;
}

void readSystemLocaleWithRussianDates()
{
    const LocaleEnvironment before = processEnvironment();
    const auto changes = russianTimeCategory(before);
    for (const auto &[name, value] : changes)
        assign(name, value);
    (void)QLocale::system();   // read now, once for the whole run
    for (const auto &[name, value] : changes)
        assign(name, before.value(name));
}

void setUpApplication(QApplication &app)
{
    QApplication::setApplicationName(u"lineon"_s);

    // Qt's own dialogs and buttons in Russian.
    auto *qtTranslator = new QTranslator(&app);
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qtTranslator->load(QLocale(QLocale::Russian, QLocale::Russia), u"qtbase"_s, u"_"_s, translations))
        QApplication::installTranslator(qtTranslator);
    else
        qWarning("qtbase_ru.qm not found in %s: Qt's dialogs stay in English", qPrintable(translations));
    // Asked first: the texts the installed translation lacks.
    QApplication::installTranslator(new QtGapTranslator(&app));

    // Numbers are written with the point whatever the system locale says.
    QLocale::setDefault(QLocale::c());
}

} // namespace lineo::ProgramSetup
