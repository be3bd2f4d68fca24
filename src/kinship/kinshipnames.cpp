#include "kinshipnames.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// A term in both genders, joined as "брат/сестра" when the sex is unset, and a tail that
// follows either ("предка в 7-м колене").
struct Term
{
    QString male;
    QString female;
    QString tail;

    QString of(KinSex sex) const
    {
        QString text;
        switch (sex) {
        case KinSex::Male: text = male; break;
        case KinSex::Female: text = female; break;
        case KinSex::Unknown: text = male == female ? male : male + u'/' + female; break;
        }
        return tail.isEmpty() ? text : text + u' ' + tail;
    }
};

// Words put before a term: "двоюродный" + "брат".
Term operator+(const Term &a, const Term &b)
{
    if (a.male.isEmpty())
        return b;
    if (b.male.isEmpty())
        return a;
    return {a.male + u' ' + b.male, a.female + u' ' + b.female, b.tail};
}

// From four "пра" on (the sixth generation of a direct line), the distance is said in колена.
constexpr int MostGreats = 3;

QString greats(int count)
{
    return count > 0 ? u"пра"_s.repeated(count) : QString();
}

QString inGeneration(int generations)
{
    return u"в "_s + QString::number(generations) + u"-м колене"_s;
}

Term ancestor(int generations)
{
    if (generations == 1)
        return {u"отец"_s, u"мать"_s};
    if (generations - 2 > MostGreats)
        return {u"предок"_s, u"предок"_s, inGeneration(generations)};
    return {greats(generations - 2) + u"дед"_s, greats(generations - 2) + u"бабушка"_s};
}

Term descendant(int generations)
{
    if (generations == 1)
        return {u"сын"_s, u"дочь"_s};
    if (generations - 2 > MostGreats)
        return {u"потомок"_s, u"потомок"_s, inGeneration(generations)};
    return {greats(generations - 2) + u"внук"_s, greats(generations - 2) + u"внучка"_s};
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
const Term Half{u"неполнородный"_s, u"неполнородная"_s};

// The person `near` generations from the ancestor, to one `far` from it (near < far).
Term elder(int near, int far, bool half)
{
    const int removed = far - near;
    const Term mark = half ? Half : Term{};
    if (removed == 1)
        return mark + cousinDegree(near) + Term{u"дядя"_s, u"тётя"_s};
    if (removed - 2 > MostGreats) {
        // The sibling or cousin of the other's forebear: "двоюродный брат предка в 9-м колене".
        Term t = mark + cousinDegree(near) + Brother;
        t.tail = u"предка "_s + inGeneration(removed);
        return t;
    }
    return mark + cousinDegree(near + 1)
           + Term{greats(removed - 2) + u"дед"_s, greats(removed - 2) + u"бабушка"_s};
}

// The reverse of elder().
Term younger(int near, int far, bool half)
{
    const int removed = far - near;
    const Term mark = half ? Half : Term{};
    const Term nephew{u"племянник"_s, u"племянница"_s};
    if (removed == 1)
        return mark + cousinDegree(near) + nephew;
    if (removed - 2 > MostGreats) {
        // A descendant of the other's sibling or cousin: "потомок в 9-м колене двоюродного
        // брата (сестры)".
        QString of = u"брата (сестры)"_s;
        if (near >= 2)
            of = degreeStem(near) + u"юродного "_s + of;
        if (half)
            of = u"неполнородного "_s + of;
        return {u"потомок"_s, u"потомок"_s, inGeneration(removed) + u' ' + of};
    }
    const QString g = greats(removed - 2);
    return mark + cousinDegree(near) + Term{g + u"внучатый"_s, g + u"внучатая"_s} + nephew;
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
    return Half + Brother;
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
    Term first;
    Term second;
    const int near = std::min(n1, n2);
    const int far = std::max(n1, n2);
    if (near == 0) {
        first = n1 == 0 ? ancestor(far) : descendant(far);
        second = n2 == 0 ? ancestor(far) : descendant(far);
    } else if (n1 == 1 && n2 == 1) {
        first = second = sibling(degree);
    } else if (n1 == n2) {
        first = second = (degree.halfBlood ? Half : Term{}) + cousinDegree(n1) + Brother;
    } else {
        first = n1 < n2 ? elder(near, far, degree.halfBlood) : younger(near, far, degree.halfBlood);
        second = n2 < n1 ? elder(near, far, degree.halfBlood) : younger(near, far, degree.halfBlood);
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
