#include "rospiscommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "card/personcard.h"
#include "db/connection/lineodatabase.h"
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
        // What the person's card passes: its caption and the dynasty box's text.
        PersonCard card(&db);
        card.load(code);
        if (!card.hasPerson())
            throw CliError(Failed, u"Персона %1 не найдена"_s.arg(code));
        request.caption = captionGiven ? *captionGiven : card.caption();
        request.dynasty = dynastyGiven ? *dynastyGiven : card.dynastyText();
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
