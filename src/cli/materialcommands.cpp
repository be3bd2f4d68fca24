#include "materialcommands.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"
#include "outputguard.h"

#include "card/personnote.h"
#include "card/personpictures.h"
#include "lists/referencetables.h"
#include "db/dataset/dataset.h"
#include "db/connection/lineodatabase.h"
#include "db/picture/imgdb.h"
#include "db/richtext/rtfreader.h"

#include <QTextDocument>

#include <limits>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

qint64 personCode(const Arguments &arguments)
{
    return *arguments.integer(u"person"_s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                              u"После --person нужно целое число"_s);
}

// Keeps the decoder's format message instead of writing it, for the duration.
class KeptPictureMessage
{
public:
    KeptPictureMessage()
    {
        ImgDB::setMessageHandler([this](const QString &message) { m_message = message; });
    }
    ~KeptPictureMessage() { ImgDB::setMessageHandler({}); }
    KeptPictureMessage(const KeptPictureMessage &) = delete;
    KeptPictureMessage &operator=(const KeptPictureMessage &) = delete;

    QString message() const { return m_message.isEmpty() ? ImgDB::formatMessage() : m_message; }

private:
    QString m_message;
};

} // namespace

namespace {

// The coat of arms of a state, the picture the reigns window shows of it.
int runPlacePicture(const Arguments &arguments, Console &console)
{
    const qint64 place = *arguments.integer(u"place"_s, std::numeric_limits<qint64>::min(),
                                            std::numeric_limits<qint64>::max(), u"После --place нужно целое число"_s);
    if (arguments.isSet(u"index"_s))
        throw CliError::usage(u"У государства один герб: --index не нужен"_s);
    const QString outPath = arguments.positional().first();
    checkOutput(outPath, {{databasePath(arguments), u"читаемая база данных"_s}}, arguments.isSet(u"force"_s));

    LineoDatabase db;
    openDatabase(db, arguments, console);
    Dataset states(&db);
    ReferenceTables::open(states, ReferenceTables::States);
    if (!states.locate(u"ID"_s, place))
        throw CliError(Failed, u"Государство %1 не найдено"_s.arg(place));
    Picture picture;
    {
        KeptPictureMessage kept;
        if (!ImgDB::LoadImgFromField(picture, states.value(u"Foto"_s)))
            throw CliError(Failed, u"У государства %1 нет герба"_s.arg(place));
        if (picture.isNull())
            throw CliError(Failed, kept.message());
    }
    if (!picture.image().save(outPath, "PNG"))
        throw CliError(Failed, u"Не удалось записать %1"_s.arg(outPath));
    return Ok;
}

} // namespace

int runPicture(const Arguments &arguments, Console &console)
{
    if (arguments.isSet(u"person"_s) == arguments.isSet(u"place"_s))
        throw CliError::usage(u"Нужен один из ключей: --person КОД или --place КОД"_s);
    if (arguments.isSet(u"place"_s))
        return runPlacePicture(arguments, console);
    const qint64 person = personCode(arguments);
    int index = 1;
    if (const std::optional<QString> text = arguments.value(u"index"_s)) {
        bool ok = false;
        const qint64 n = text->toLongLong(&ok);
        if (!ok)
            throw CliError::usage(u"После --index нужно целое число"_s);
        if (n < 1 || n > 1000000)
            throw CliError::usage(u"Номер картинки должен быть от 1: %1"_s.arg(*text));
        index = int(n);
    }
    const QString outPath = arguments.positional().first();
    checkOutput(outPath, {{databasePath(arguments), u"читаемая база данных"_s}}, arguments.isSet(u"force"_s));

    LineoDatabase db;
    openDatabase(db, arguments, console);
    PersonPictures pictures(&db);
    pictures.open(person);
    if (index < 1 || index > pictures.count())
        throw CliError(Failed, pictures.count() == 0
                                   ? u"У персоны %1 нет картинок"_s.arg(person)
                                   : u"У персоны %1 картинок: %2, картинки %3 нет"_s.arg(person).arg(pictures.count()).arg(index));
    Picture picture;
    {
        KeptPictureMessage kept;
        if (!ImgDB::LoadImgFromField(picture, pictures.foto(index)))
            throw CliError(Failed, u"Картинка %1 персоны %2 пуста"_s.arg(index).arg(person));
        if (picture.isNull())
            throw CliError(Failed, kept.message());
    }
    if (!picture.image().save(outPath, "PNG"))
        throw CliError(Failed, u"Не удалось записать %1"_s.arg(outPath));
    return Ok;
}

int runNote(const Arguments &arguments, Console &console)
{
    const qint64 person = personCode(arguments);
    LineoDatabase db;
    openDatabase(db, arguments, console);
    const std::optional<QByteArray> note = PersonNote::read(db, person);
    if (!note)
        return Ok;
    if (arguments.isSet(u"html"_s)) {
        QTextDocument document;
        RtfReader::read(*note, document);
        console.out(document.toHtml());
    } else {
        QString text = RtfReader::plainText(*note);
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        console.out(text);
    }
    return Ok;
}

} // namespace lineo::cli
