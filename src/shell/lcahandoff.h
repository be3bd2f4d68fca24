#pragma once
// How a person chosen in a search window reaches the common-ancestor search: the shared
// code and person text are set, and every open child window captioned
// "Поиск общих предков персон" that takes persons receives the chosen row.

#include <QString>
#include <QVariant>
#include <QtGlobal>

class QWidget;

namespace lineo {

struct LcaPerson
{
    qint64 code = 0;
    QString surname;
    QString name1;
    QString name2;
    QString nickName;
    QVariant birthYear;   // the Julian year columns, null when unknown
    QVariant deathYear;
};

// Implemented by the common-ancestor window.
class LcaPersonReceiver
{
public:
    virtual ~LcaPersonReceiver() = default;
    // which: 1 for the first person (Kod1, Family1, ...), 2 for the second.
    virtual void receiveLcaPerson(int which, const LcaPerson &person) = 0;
};

inline const QString LcaWindowCaption = QStringLiteral("Поиск общих предков персон");

// Sets AppState::lcaCode<which> and lcaText<which> and hands the person to every receiving
// window with the common-ancestor caption. which is 1 or 2.
void handOffLcaPerson(int which, const LcaPerson &person);

} // namespace lineo
