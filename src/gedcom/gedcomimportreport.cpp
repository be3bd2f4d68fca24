#include "gedcomimportreport.h"

#include <algorithm>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

QString issueLine(const GedcomDateIssue &i)
{
    return u"  строка %1, %2, %3: %4 (%5)\n"_s.arg(i.line).arg(i.record, i.tag, i.text, i.reason);
}

// Cycles longer than this show their beginning and end.
constexpr qsizetype ShownPath = 12;

QString cycleLine(const GedcomAncestorCycle &c)
{
    QStringList shown = c.path;
    if (shown.size() > ShownPath)
        shown = c.path.mid(0, ShownPath / 2) + QStringList{u"…"_s} + c.path.mid(c.path.size() - ShownPath / 2);
    const qsizetype persons = std::max<qsizetype>(c.path.size() - 1, 1);
    QString counts = u"персон в цикле: %1"_s.arg(persons);
    if (c.groupSize > persons)
        counts += u", связанных циклами: %1"_s.arg(c.groupSize);
    return u"  строка %1, %2: %3 (%4; %5)\n"_s.arg(c.line).arg(c.record, shown.join(u" → "_s), counts, c.reason);
}

} // namespace

int GedcomImportReport::namesCut() const
{
    return cutFields.value(u"Names01.Name1"_s) + cutFields.value(u"Names01.Name2"_s)
           + cutFields.value(u"Names01.Surname"_s) + cutFields.value(u"Names01.NickName"_s);
}

int GedcomImportReport::unwrittenLinkCount() const
{
    int n = 0;
    for (const int c : unwrittenLinks)
        n += c;
    return n;
}

QString GedcomImportReport::text() const
{
    QString t;
    t += u"Кодировка: %1\n"_s.arg(encoding);
    t += u"Персон: %1\n"_s.arg(persons);
    t += u"Семей: %1\n"_s.arg(families);
    t += u"Записей примечаний: %1\n"_s.arg(noteRecords);
    t += u"Связей с отцом: %1\n"_s.arg(fatherLinks);
    t += u"Связей с матерью: %1\n"_s.arg(motherLinks);
    t += u"Не записано связей ребёнка с семьёй: %1\n"_s.arg(unwrittenLinkCount());
    for (auto it = unwrittenLinks.cbegin(); it != unwrittenLinks.cend(); ++it)
        t += u"  %1: %2\n"_s.arg(it.key()).arg(it.value());
    t += u"Связей, указанных только с одной стороны (взяты): %1\n"_s.arg(oneSidedLinks);
    t += u"Других семей ребёнка, кроме семьи рождения (родителями не записаны): %1\n"_s.arg(otherFamilies);
    t += u"Циклов предков (персона — свой же предок): %1\n"_s.arg(qsizetype(ancestorCycles.size()));
    t += u"Браков: %1\n"_s.arg(marriages);
    t += u"Семей с одним супругом (брак не записан): %1\n"_s.arg(familiesWithOnePartner);
    t += u"Семей без супругов: %1\n"_s.arg(familiesWithoutPartners);
    t += u"Титулов: %1, видов титулов: %2\n"_s.arg(titles).arg(titleKinds);
    t += u"Примечаний: %1\n"_s.arg(notes);
    t += u"Мест рождения: %1\n"_s.arg(birthPlaces);
    t += u"Династий: %1\n"_s.arg(dynasties);
    t += u"Других имён персон (не записаны): %1\n"_s.arg(otherNames);
    t += u"Изображений персон (OBJE, не записаны): %1\n"_s.arg(pictures);
    t += u"Дат точных: %1, приблизительных: %2, границ: %3, непрочитанных: %4\n"_s
             .arg(datesExact).arg(datesApproximate).arg(datesBounds).arg(datesUnreadable);
    t += u"Дат прочитанных, но записанных не полностью: %1\n"_s.arg(qsizetype(unstoredDates.size()));
    t += u"Имён обрезано: %1\n"_s.arg(namesCut());
    for (auto it = cutFields.cbegin(); it != cutFields.cend(); ++it)
        t += u"  обрезано %1: %2\n"_s.arg(it.key()).arg(it.value());
    t += u"Предупреждений: %1\n"_s.arg(warnings.size());
    if (!unreadableDates.empty()) {
        t += u"Непрочитанные даты:\n"_s;
        for (const GedcomDateIssue &i : unreadableDates)
            t += issueLine(i);
    }
    if (!unstoredDates.empty()) {
        t += u"Даты, записанные не полностью:\n"_s;
        for (const GedcomDateIssue &i : unstoredDates)
            t += issueLine(i);
    }
    if (!ancestorCycles.empty()) {
        t += u"Циклы предков (стрелка ведёт к родителю):\n"_s;
        for (const GedcomAncestorCycle &c : ancestorCycles)
            t += cycleLine(c);
    }
    if (!warnings.isEmpty()) {
        t += u"Предупреждения:\n"_s;
        for (const QString &w : warnings)
            t += u"  "_s + w + u'\n';
    }
    return t;
}

} // namespace lineo::gedcom
