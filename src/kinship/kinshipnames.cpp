#include "kinshipnames.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// A term in both genders; joined as "брат/сестра" when the sex is unset.
struct Term
{
    QString male;
    QString female;

    QString of(KinSex sex) const
    {
        switch (sex) {
        case KinSex::Male: return male;
        case KinSex::Female: return female;
        case KinSex::Unknown: break;
        }
        return male == female ? male : male + u'/' + female;
    }
};

Term operator+(const Term &a, const Term &b)
{
    if (a.male.isEmpty())
        return b;
    return {a.male + u' ' + b.male, a.female + u' ' + b.female};
}

QString repeated(const QString &s, int times)
{
    return times > 0 ? s.repeated(times) : QString();
}

// "пра" times (generations - 2): дед, прадед, прапрадед, ...
QString greats(int generations)
{
    return repeated(u"пра"_s, generations - 2);
}

// From this many generations the direct line is said as "в N-м колене".
constexpr int FirstCountedGeneration = 6;

QString counted(const QString &noun, int generations)
{
    return noun + u" в "_s + QString::number(generations) + u"-м колене"_s;
}

Term ancestor(int generations)
{
    if (generations == 1)
        return {u"отец"_s, u"мать"_s};
    if (generations >= FirstCountedGeneration)
        return {counted(u"предок"_s, generations), counted(u"предок"_s, generations)};
    return {greats(generations) + u"дед"_s, greats(generations) + u"бабушка"_s};
}

Term descendant(int generations)
{
    if (generations == 1)
        return {u"сын"_s, u"дочь"_s};
    if (generations >= FirstCountedGeneration)
        return {counted(u"потомок"_s, generations), counted(u"потомок"_s, generations)};
    return {greats(generations) + u"внук"_s, greats(generations) + u"внучка"_s};
}

// The grandparent side of a collateral line: дед, прадед, ... whatever the distance.
Term grandparent(int generations)
{
    return {greats(generations) + u"дед"_s, greats(generations) + u"бабушка"_s};
}

// The first part of "-юродный" for degree 2 and up: двою-, трою-, четвероюродный, ...
QString degreeStem(int degree)
{
    static const char16_t *const stems[] = {
        u"дво",          u"тро",          u"четверо",     u"пяти",         u"шести",
        u"семи",         u"восьми",       u"девяти",      u"десяти",       u"одиннадцати",
        u"двенадцати",   u"тринадцати",   u"четырнадцати", u"пятнадцати",  u"шестнадцати",
        u"семнадцати",   u"восемнадцати", u"девятнадцати", u"двадцати"};
    const int index = degree - 2;
    if (index >= 0 && index < int(std::size(stems)))
        return QString::fromUtf16(stems[index]);
    return QString::number(degree) + u'-';
}

// двоюродный/двоюродная for degree 2, троюродный for 3, ...; nothing for degree 1.
Term cousinDegree(int degree)
{
    if (degree < 2)
        return {};
    const QString stem = degreeStem(degree) + u"юродн"_s;
    return {stem + u"ый"_s, stem + u"ая"_s};
}

const Term Brother{u"брат"_s, u"сестра"_s};

// Person at generations `near` from the ancestor to one at `far` (near < far, near >= 1).
Term elder(int near, int far)
{
    const int removed = far - near;
    if (removed == 1)
        return cousinDegree(near) + Term{u"дядя"_s, u"тётя"_s};
    return cousinDegree(near + 1) + grandparent(removed);
}

// The reverse of elder().
Term younger(int near, int far)
{
    const int removed = far - near;
    const Term nephew{u"племянник"_s, u"племянница"_s};
    if (removed == 1)
        return cousinDegree(near) + nephew;
    const QString g = repeated(u"пра"_s, removed - 2);
    return cousinDegree(near) + Term{g + u"внучатый"_s, g + u"внучатая"_s} + nephew;
}

Term sibling(const KinshipDegree &degree)
{
    if (degree.bloodUnknown)
        return Brother;
    if (!degree.halfBlood)
        return Term{u"родной"_s, u"родная"_s} + Brother;
    switch (degree.ancestorSex) {
    case KinSex::Male: return Term{u"единокровный"_s, u"единокровная"_s} + Brother;
    case KinSex::Female: return Term{u"единоутробный"_s, u"единоутробная"_s} + Brother;
    case KinSex::Unknown: break;
    }
    return Term{u"неполнородный"_s, u"неполнородная"_s} + Brother;
}

} // namespace

KinSex kinSexOf(qint64 sexValue)
{
    return sexValue == 1 ? KinSex::Male : sexValue == 2 ? KinSex::Female : KinSex::Unknown;
}

KinshipNames nameKinship(const KinshipDegree &degree, KinSex sex1, KinSex sex2)
{
    const int n1 = std::max(degree.n1, 0);
    const int n2 = std::max(degree.n2, 0);
    KinshipNames names;
    names.twoLines = degree.twoLines;
    if (n1 == 0 && n2 == 0) {
        names.first = names.second = u"то же лицо"_s;
        names.samePerson = true;
        return names;
    }
    if (n1 == 0 || n2 == 0) {
        const int generations = n1 + n2;
        names.first = (n1 == 0 ? ancestor(generations) : descendant(generations)).of(sex1);
        names.second = (n2 == 0 ? ancestor(generations) : descendant(generations)).of(sex2);
        return names;
    }
    if (n1 == 1 && n2 == 1) {
        const Term t = sibling(degree);
        names.first = t.of(sex1);
        names.second = t.of(sex2);
        return names;
    }
    const int near = std::min(n1, n2);
    const int far = std::max(n1, n2);
    Term first = n1 == n2 ? cousinDegree(n1) + Brother : n1 < n2 ? elder(near, far) : younger(near, far);
    Term second = n1 == n2 ? first : n2 < n1 ? elder(near, far) : younger(near, far);
    if (degree.halfBlood) {
        const Term half{u"неполнородный"_s, u"неполнородная"_s};
        first = half + first;
        second = half + second;
    }
    names.first = first.of(sex1);
    names.second = second.of(sex2);
    return names;
}

QString kinshipLine(const KinshipNames &names)
{
    if (names.first.isEmpty() && names.second.isEmpty())
        return {};
    if (names.samePerson)
        return u"Персона 1 и Персона 2 — одно лицо"_s;
    QString line = u"Персона 1 — "_s + names.first + u" Персоны 2; Персона 2 — "_s + names.second
                   + u" Персоны 1"_s;
    if (names.twoLines)
        line += u" (по двум линиям)"_s;
    return line;
}

} // namespace lineo
