#include "materialcommands.h"

#include "card/personnote.h"
#include "card/personpictures.h"
#include "cliio.h"
#include "db/picture/imgdb.h"
#include "db/richtext/rtfreader.h"

#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace lineo::cli {

int runPicture(LineoDatabase &db, qint64 person, int index, const QString &outPath)
{
    PersonPictures pictures(&db);
    pictures.open(person);
    if (index < 1 || index > pictures.count()) {
        writeErr(pictures.count() == 0
                     ? u"У персоны %1 нет картинок\n"_s.arg(person)
                     : u"У персоны %1 картинок: %2, картинки %3 нет\n"_s.arg(person).arg(pictures.count()).arg(index));
        return Failed;
    }
    Picture picture;
    if (!ImgDB::LoadImgFromField(picture, pictures.foto(index))) {
        writeErr(u"Картинка %1 персоны %2 пуста\n"_s.arg(index).arg(person));
        return Failed;
    }
    if (picture.isNull())   // the format message went to standard error
        return Failed;
    if (!picture.image().save(outPath, "PNG")) {
        writeErr(u"Не удалось записать %1\n"_s.arg(outPath));
        return Failed;
    }
    return Ok;
}

int runNote(LineoDatabase &db, qint64 person, bool html)
{
    const std::optional<QByteArray> note = PersonNote::read(db, person);
    if (!note)
        return Ok;
    if (html) {
        QTextDocument document;
        RtfReader::read(*note, document);
        writeOut(document.toHtml());
    } else {
        QString text = RtfReader::plainText(*note);
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        writeOut(text);
    }
    return Ok;
}

} // namespace lineo::cli
