#include "personpictures.h"

using namespace Qt::StringLiterals;

namespace lineo {

PersonPictures::PersonPictures(LineoDatabase *database)
    : m_table(database)
{
}

void PersonPictures::open(qint64 personCode)
{
    m_table.openTable(u"Fotos"_s, u"[Place] DESC"_s, u"Name_id=%1"_s.arg(personCode));
}

QVariant PersonPictures::foto(int k)
{
    return m_table.moveTo(k) ? m_table.value(u"Foto"_s) : QVariant();
}

QString PersonPictures::caption(int k)
{
    return m_table.moveTo(k) ? m_table.asText(u"Memos"_s) : QString();
}

} // namespace lineo
