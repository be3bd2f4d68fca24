/*
 * Joins a person's name parts into one caption, from separate strings or from a dataset row.
 */
#include "personcaption.h"

#include "db/dataset/dataset.h"

using namespace Qt::StringLiterals;

namespace lineo {

QString personCaption(const QString &name1, const QString &name2, const QString &surname, const QString &nickName)
{
    // Blanks are not collapsed: "Ivan", "" and "Petrov" give two between the names.
    QString caption = name1 + u' ' + name2 + u' ' + surname;
    if (!nickName.isEmpty())
        caption += u" ("_s + nickName + u')';
    return caption;
}

QString personCaption(const Dataset &row)
{
    return personCaption(row.asText(u"Name1"_s), row.asText(u"Name2"_s), row.asText(u"Surname"_s),
                         row.asText(u"NickName"_s));
}

} // namespace lineo
