#pragma once
// The note of a person: the rich text in Names_AddInfo.Add_Info of the first row with the
// person's code.

#include "db/connection/lineodatabase.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace lineo {

class PersonNote
{
public:
    static QString statement();   // the notes statement, with the parameter N_ID

    // The stored bytes of the note; nullopt when the person has no note row or its value
    // is NULL. Throws SqlError.
    static std::optional<QByteArray> read(LineoDatabase &database, qint64 personCode);
};

} // namespace lineo
