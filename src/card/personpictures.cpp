#include "personpictures.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

const QString Table = u"Fotos"_s;
const QString PersonColumn = u"Name_id"_s;
const QString Order = u"[Place] DESC"_s;

} // namespace

PersonPictures::PersonPictures(LineoDatabase *database)
    : m_table(database)
{
}

void PersonPictures::open(qint64 personCode)
{
    m_table.openTable(Table, Order, PersonColumn + u'=' + QString::number(personCode));
}

void PersonPictures::openFollowing(Dataset &pictures, Dataset &persons, const QString &personColumn)
{
    pictures.setMaster(&persons, personColumn, PersonColumn);
    pictures.openTable(Table, Order);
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
