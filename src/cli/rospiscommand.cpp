#include "rospiscommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "db/dataset/dataset.h"
#include "db/connection/lineodatabase.h"
#include "db/person/personcaption.h"
#include "familylist/familylistbuilder.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace lineo::cli {

int runRospis(const Arguments &args, Console &console)
{
    bool ok = false;
    const QString personText = *args.value(u"person"_s);
    const qint64 code = personText.toLongLong(&ok);
    if (!ok)
        throw CliError::usage(u"Код персоны должен быть целым числом: "_s + personText);
    const QString generationsText = *args.value(u"generations"_s);
    const int generations = generationsText.toInt(&ok);
    if (!ok || generations < 1 || generations > 255)
        throw CliError::usage(u"Число колен должно быть от 1 до 255: "_s + generationsText);
    const std::optional<QString> dynastyGiven = args.value(u"dynasty"_s);
    const std::optional<QString> captionGiven = args.value(u"caption"_s);

    LineoDatabase db;
    openDatabase(db, args, console);
    FamilyListRequest request;
    request.personCode = code;
    request.generations = generations;
    if (!captionGiven || !dynastyGiven) {
        // What the person's card would pass: its caption and the dynasty box's text.
        Dataset person(&db);
        person.setSql(u"select * from Names01 where Name_ID = :Code"_s);
        person.setParam(u"Code"_s, code);
        person.open();
        if (person.isEmpty())
            throw CliError(Failed, u"Персона %1 не найдена"_s.arg(code));
        request.caption = captionGiven ? *captionGiven : personCaption(person);
        if (dynastyGiven) {
            request.dynasty = *dynastyGiven;
        } else {
            Dataset dynasty(&db);
            dynasty.openTable(u"Dynasty"_s);
            if (!person.isNull(u"Dinasty"_s) && dynasty.locate(u"Class_ID"_s, person.asInteger(u"Dinasty"_s)))
                request.dynasty = dynasty.asText(u"Short_Value"_s);
        }
    } else {
        request.caption = *captionGiven;
        request.dynasty = *dynastyGiven;
    }
    const std::optional<QString> html = FamilyListBuilder(&db).build(request);
    if (!html)
        throw CliError(Failed, u"Персона %1 не найдена"_s.arg(code));
    console.out(*html);
    return Ok;
}

} // namespace lineo::cli
