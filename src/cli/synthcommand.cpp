#include "synthcommand.h"

#include "cliio.h"

#include "gen/persongenerator.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

QString synthUsage()
{
    return u"Использование: lineo-cli synth --persons N --seed S [--password ПАРОЛЬ] ФАЙЛ.mdb\n"
           "N - от 1 до 1000000 (коды персон выше 1000000 означают «нет родителя»).\n"_s;
}

} // namespace

int runSynth(const QStringList &args)
{
    gen::GeneratorOptions options;
    bool havePersons = false, haveSeed = false;
    QString out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == u"--persons"_s && hasValue) {
            options.persons = args.at(++i).toInt(&ok);
            ok = ok && options.persons >= 1 && options.persons <= 1000000;
            havePersons = true;
        } else if (a == u"--seed"_s && hasValue) {
            options.seed = args.at(++i).toULongLong(&ok);
            haveSeed = true;
        } else if (a == u"--password"_s && hasValue) {
            options.password = args.at(++i);
        } else if (a.startsWith(u'-') || !out.isEmpty()) {
            ok = false;
        } else {
            out = a;
        }
        if (!ok) {
            writeErr(u"Неверный аргумент: %1\n"_s.arg(a) + synthUsage());
            return Usage;
        }
    }
    if (!havePersons || !haveSeed || out.isEmpty()) {
        writeErr(synthUsage());
        return Usage;
    }

    QElapsedTimer timer;
    timer.start();
    gen::PersonGenerator generator(options);
    QString error;
    if (!generator.write(out, &error)) {
        writeErr(u"Не удалось записать %1: %2\n"_s.arg(out, error));
        return Failed;
    }
    const gen::GeneratorStats &s = generator.stats();
    writeOut(u"%1: персон %2, поколений %3, браков %4 (из них между родственниками %5), титулов %6, "
             "событий %7 (правлений %8), династий %9, картинок %10; %11 с\n"_s
                 .arg(out)
                 .arg(s.persons)
                 .arg(s.generations)
                 .arg(s.spouses)
                 .arg(s.cousinMarriages)
                 .arg(s.titles)
                 .arg(s.events)
                 .arg(s.reigns)
                 .arg(s.dynasties)
                 .arg(s.photos)
                 .arg(QString::number(double(timer.elapsed()) / 1000.0, 'f', 2)));
    return Ok;
}

} // namespace lineo::cli
