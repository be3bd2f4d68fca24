#include "rospiscommand.h"

#include "cliio.h"
#include "datasetoutput.h"

#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/person/personcaption.h"
#include "familylist/familylistbuilder.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

QString rospisUsage()
{
    return u"Использование: lineo-cli rospis [--db ФАЙЛ] --person КОД --generations N [--dynasty ТЕКСТ] [--caption ТЕКСТ]\n"
           "Выводит родовую роспись персоны (HTML) на N колен, N от 1 до 255. По умолчанию заголовок -\n"
           "имя персоны, династия - название её династии.\n"_s;
}

struct Parsed
{
    QString db = u"Lineo.mdb"_s;
    std::optional<qint64> person;
    std::optional<int> generations;
    std::optional<QString> dynasty;
    std::optional<QString> caption;
};

QString parse(const QStringList &args, Parsed *p)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (i + 1 >= args.size())
            return u"Неизвестный или неполный параметр: "_s + a;
        const QString v = args[++i];
        bool ok = false;
        if (a == u"--db"_s) {
            p->db = v;
        } else if (a == u"--person"_s) {
            p->person = v.toLongLong(&ok);
            if (!ok)
                return u"Код персоны должен быть целым числом: "_s + v;
        } else if (a == u"--generations"_s) {
            p->generations = v.toInt(&ok);
            if (!ok || *p->generations < 1 || *p->generations > 255)
                return u"Число колен должно быть от 1 до 255: "_s + v;
        } else if (a == u"--dynasty"_s) {
            p->dynasty = v;
        } else if (a == u"--caption"_s) {
            p->caption = v;
        } else {
            return u"Неизвестный параметр: "_s + a;
        }
    }
    if (!p->person || !p->generations)
        return u"Нужны --person и --generations"_s;
    return {};
}

} // namespace

int runRospis(const QStringList &args)
{
    Parsed p;
    if (const QString error = parse(args, &p); !error.isEmpty()) {
        writeErr(error + u'\n' + rospisUsage());
        return Usage;
    }
    LineoDatabase db;
    if (!openDatabase(db, p.db))
        return NoDatabase;
    try {
        FamilyListRequest request;
        request.personCode = *p.person;
        request.generations = *p.generations;
        if (!p.caption || !p.dynasty) {
            // What the person's card would pass: its caption and the dynasty box's text.
            Dataset person(&db);
            person.setSql(u"select * from Names01 where Name_ID = :Code"_s);
            person.setParam(u"Code"_s, *p.person);
            person.open();
            if (person.isEmpty()) {
                writeErr(u"Персона %1 не найдена\n"_s.arg(*p.person));
                return Failed;
            }
            request.caption = p.caption ? *p.caption : personCaption(person);
            if (p.dynasty) {
                request.dynasty = *p.dynasty;
            } else {
                Dataset dynasty(&db);
                dynasty.openTable(u"Dynasty"_s);
                if (!person.isNull(u"Dinasty"_s) && dynasty.locate(u"Class_ID"_s, person.asInteger(u"Dinasty"_s)))
                    request.dynasty = dynasty.asText(u"Short_Value"_s);
            }
        } else {
            request.caption = *p.caption;
            request.dynasty = *p.dynasty;
        }
        const std::optional<QString> html = FamilyListBuilder(&db).build(request);
        if (!html) {
            writeErr(u"Персона %1 не найдена\n"_s.arg(*p.person));
            return Failed;
        }
        writeOut(*html);
    } catch (const SqlError &e) {
        writeErr(e.message() + u'\n');
        return Failed;
    }
    return Ok;
}

} // namespace lineo::cli
