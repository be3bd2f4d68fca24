#include "samplemodel.h"

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

SourcePos lookUp(const std::map<QString, SourcePos> &at, const QString &field, const SourcePos &block)
{
    const auto it = at.find(field);
    return it == at.end() ? block : it->second;
}

} // namespace

SourcePos ClassEntry::posOf(const QString &field) const { return lookUp(at, field, pos); }
SourcePos PlaceEntry::posOf(const QString &field) const { return lookUp(at, field, pos); }
SourcePos PersonEntry::posOf(const QString &field) const { return lookUp(at, field, pos); }
SourcePos QuizEntry::posOf(const QString &field) const { return lookUp(at, field, pos); }

QString PersonEntry::fullName() const
{
    QStringList parts;
    for (const QString &p : {name, patronymic, surname})
        if (!p.isEmpty())
            parts << p;
    return parts.join(u' ');
}

QString PersonEntry::lifeYears() const
{
    QString birth, death;
    if (born.isPresent())
        birth = QString::number(born.julianYear());
    else if (bornBefore.isPresent())
        birth = u"до "_s + QString::number(bornBefore.julianYear());
    if (died.isPresent())
        death = QString::number(died.julianYear());
    else if (diedBefore.isPresent())
        death = u"до "_s + QString::number(diedBefore.julianYear());
    const QString mentioned = death.isEmpty() && last.isPresent()
        ? u"упом. "_s + QString::number(last.julianYear()) : QString();
    if (birth.isEmpty() && death.isEmpty())
        return mentioned;
    if (birth.isEmpty())
        return u"† "_s + death;
    if (!mentioned.isEmpty())
        return birth + u" – "_s + mentioned;
    if (death.isEmpty())
        return u"род. "_s + birth;
    return birth + u" – "_s + death;
}

const ClassEntry *SampleModel::dynasty(int code) const
{
    return code >= 1 && size_t(code) <= dynasties.size() ? &dynasties[size_t(code - 1)] : nullptr;
}

int SampleModel::quizCode(const QuizEntry &q, const QuizAnswer &a) const
{
    if (a.target < 0)
        return 0;
    if (q.refers == 2)
        return dynasties[size_t(a.target)].code;
    return persons[size_t(a.target)].id;
}

} // namespace lineo::mksample
