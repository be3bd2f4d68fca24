#include "synthcommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "outputguard.h"

#include "gen/persongenerator.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace lineo::cli {

int runSynth(const Arguments &args, Console &console)
{
    gen::GeneratorOptions options;
    const auto invalid = [](const QString &option, const QString &value) {
        return u"Неверное значение %1: %2"_s.arg(option, value);
    };
    bool ok = false;
    const QString persons = *args.value(u"persons"_s);
    options.persons = persons.toInt(&ok);
    if (!ok || options.persons < 1 || options.persons > 1000000)
        throw CliError::usage(invalid(u"--persons"_s, persons));
    const QString seed = *args.value(u"seed"_s);
    options.seed = seed.toULongLong(&ok);
    if (!ok)
        throw CliError::usage(invalid(u"--seed"_s, seed));
    options.password = args.value(u"password"_s).value_or(QString());
    const QString out = args.positional().first();
    checkOutput(out, {}, args.isSet(u"force"_s));

    QElapsedTimer timer;
    timer.start();
    gen::PersonGenerator generator(options);
    QString error;
    if (!generator.write(out, &error))
        throw CliError(Failed, u"Не удалось записать %1: %2"_s.arg(out, error));
    const gen::GeneratorStats &s = generator.stats();
    console.out(u"%1: персон %2, поколений %3, браков %4 (из них между родственниками %5), титулов %6, "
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
