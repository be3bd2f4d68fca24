#pragma once
// The name columns of a person (Name1, Name2, Surname, NickName) from a GEDCOM NAME and its
// subtags.
//
// Of "Given /Surname/ Suffix": Name1 is NPFX, the given names (GIVN when given) and the
// suffix (NSFX when given), underscores read as blanks ("Edward_VII"); a prefix the given
// names already begin with is not repeated. A by-name in quotes among the given names
// ("Alexandra \"Alix\"") is the NickName when NICK is not given; a last given word that is a
// Russian patronymic ("Иванович", "Петровна", the old "Ярославна") or a Norse one
// ("Гудбрандсдоттир") is Name2. Surname is SURN or the part between
// the slashes.

#include "gedcommodel.h"

#include <QString>

namespace lineo::gedcom {

struct PersonName
{
    QString name1, name2, surname, nick;

    static PersonName of(const GedcomName &name);
};

} // namespace lineo::gedcom
