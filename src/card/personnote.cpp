#include "personnote.h"

#include "db/dataset/dataset.h"

using namespace Qt::StringLiterals;

namespace lineo {

QString PersonNote::statement()
{
    return u"Select Name_ID, Add_Info from Names_AddInfo Where Name_ID=:N_ID"_s;
}

std::optional<QByteArray> PersonNote::read(LineoDatabase &database, qint64 personCode)
{
    Dataset note(&database);
    note.setSql(statement());
    note.setParam(u"N_ID"_s, personCode);
    note.open();
    if (note.isEmpty() || note.isNull(u"Add_Info"_s))
        return std::nullopt;
    return note.asBytes(u"Add_Info"_s);
}

} // namespace lineo
