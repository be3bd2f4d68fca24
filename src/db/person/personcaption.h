#pragma once
// The person caption: Name1, a blank, Name2, a blank, Surname, and " (" + NickName + ")"
// when the by-name is not empty; empty parts keep their blanks. It is the caption of a
// person's card and the key by which the card's window is found.

#include <QString>

namespace lineo {

class Dataset;

QString personCaption(const QString &name1, const QString &name2, const QString &surname, const QString &nickName);
// From the current row of a dataset with the columns Name1, Name2, Surname, NickName (any case).
QString personCaption(const Dataset &row);

} // namespace lineo
