#include "personcard.h"

#include "cardstatements.h"
#include "parentcode.h"

#include "db/person/lifedates.h"
#include "db/person/personcaption.h"

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

const QString BirthPlaceColumn = u"Pla\u0441e"_s;   // the fourth letter is the Cyrillic с

QString counter(const QString &lead, int position, int count)
{
    return lead + u"№ "_s + QString::number(position) + u" / "_s + QString::number(count);
}

} // namespace

PersonCard::PersonCard(LineoDatabase *database, QObject *parent)
    : QObject(parent), m_names(database), m_fotos(database), m_note(database), m_dynasty(database),
      m_titles(database), m_classTitles(database), m_birthPlace(database), m_classDeath(database),
      m_father(database), m_mother(database), m_fBrothers(database), m_mBrothers(database),
      m_spouses(database), m_children(database), m_rodnye(database), m_dvour(database), m_events(database),
      m_eventsPlace(database)
{
    m_names.setSql(CardStatements::person());
    m_note.setSql(CardStatements::note());
    m_father.setSql(CardStatements::father());
    m_mother.setSql(CardStatements::mother());
    m_fBrothers.setSql(CardStatements::siblingsOf());
    m_mBrothers.setSql(CardStatements::siblingsOf());
    m_spouses.setSql(CardStatements::spouses());
    m_children.setSql(CardStatements::children());
    m_rodnye.setSql(CardStatements::siblings());
    m_dvour.setSql(CardStatements::cousins());
    m_events.setSql(CardStatements::events());
    m_dynasty.setTable(u"Dynasty"_s);
    m_classTitles.setTable(u"ClassTitles"_s);
    m_classDeath.setTable(u"ClassDeath"_s);
    m_eventsPlace.setTable(u"Events_Place"_s);
    m_titles.addLookupField(u"ClassTitle"_s, u"Title_ID"_s, &m_classTitles, u"CLASS_ID"_s, u"SHORT_VALU"_s);
    m_events.addLookupField(u"Place"_s, u"Place_ID"_s, &m_eventsPlace, u"ID"_s, u"Place"_s);
}

void PersonCard::reopen(Dataset &dataset)
{
    dataset.close();
    dataset.open();
}

void PersonCard::load(qint64 personCode)
{
    m_code = personCode;
    const QString ofPerson = u"Name_ID=%1"_s.arg(personCode);
    m_names.close();
    m_names.setParam(u"HN_ID"_s, personCode);
    m_names.open();
    m_fotos.open(personCode);
    m_note.close();
    m_note.setParam(u"N_ID"_s, personCode);
    m_note.open();
    reopen(m_dynasty);
    m_titles.openTable(u"Titles"_s, {}, ofPerson);
    reopen(m_classTitles);
    m_birthPlace.openTable(u"BirthPlace"_s, {}, ofPerson);
    reopen(m_classDeath);
}

bool PersonCard::hasPerson() const
{
    return m_names.isOpen() && !m_names.isEmpty();
}

qint64 PersonCard::personColumn(const QString &column) const
{
    return hasPerson() ? m_names.asInteger(column) : 0;
}

int PersonCard::sex() const
{
    return int(personColumn(u"Sex"_s));
}

bool PersonCard::sexIsSet() const
{
    return sex() == 1 || sex() == 2;
}

QString PersonCard::caption() const
{
    return personCaption(m_names);
}

QString PersonCard::lifeYears() const
{
    return calculateLifeDatesT(m_names);
}

void PersonCard::ShowParents()
{
    m_father.close();
    m_father.setParam(u"Father_id"_s, parentParameter(personColumn(u"FATHER_ID"_s)));
    m_father.open();
    m_mother.close();
    m_mother.setParam(u"Mather_id"_s, parentParameter(personColumn(u"MOTHER_ID"_s)));
    m_mother.open();
    m_fBrothers.close();
    m_fBrothers.setParam(u"name_id"_s, parentParameter(personColumn(u"FATHER_ID"_s)));
    m_fBrothers.open();
    m_mBrothers.close();
    m_mBrothers.setParam(u"name_id"_s, parentParameter(personColumn(u"MOTHER_ID"_s)));
    m_mBrothers.open();
}

void PersonCard::ShowSpouse()
{
    m_spouses.close();
    m_spouses.setParam(u"Spouse"_s, m_code);
    m_spouses.open();
}

void PersonCard::ShowChildren()
{
    // A man's children by Father_ID; a woman's, and those of a person whose sex is not set,
    // by Mother_ID.
    const bool man = sex() == 1;
    const QVariant own = parentParameter(m_code);
    m_children.close();
    m_children.setParam(u"Father"_s, man ? own : QVariant());
    m_children.setParam(u"Mother"_s, man ? QVariant() : own);
    m_children.open();
}

void PersonCard::ShowBrothers()
{
    const auto parentOf = [](const Dataset &parent, const QString &column) {
        return parent.isOpen() && !parent.isEmpty() ? parentParameter(parent.asInteger(column)) : QVariant();
    };
    const auto present = [](const Dataset &parent) { return parent.isOpen() && !parent.isEmpty(); };

    m_rodnye.close();
    m_rodnye.setParam(u"id"_s, m_code);
    m_rodnye.setParam(u"father"_s, present(m_father) ? parentParameter(personColumn(u"FATHER_ID"_s)) : QVariant());
    m_rodnye.setParam(u"mother"_s, present(m_mother) ? parentParameter(personColumn(u"MOTHER_ID"_s)) : QVariant());
    m_rodnye.open();

    m_dvour.close();
    m_dvour.setParam(u"id"_s, present(m_father) ? QVariant(m_father.asInteger(u"NAME_ID"_s)) : QVariant());
    m_dvour.setParam(u"father"_s, parentOf(m_father, u"FATHER_ID"_s));
    m_dvour.setParam(u"mother"_s, parentOf(m_father, u"MOTHER_ID"_s));
    m_dvour.setParam(u"idm"_s, present(m_mother) ? QVariant(m_mother.asInteger(u"NAME_ID"_s)) : QVariant());
    m_dvour.setParam(u"fatherm"_s, parentOf(m_mother, u"FATHER_ID"_s));
    m_dvour.setParam(u"motherm"_s, parentOf(m_mother, u"MOTHER_ID"_s));
    m_dvour.open();
}

void PersonCard::ShowEvents()
{
    reopen(m_eventsPlace);
    m_events.close();
    m_events.setParam(u"id"_s, m_code);
    m_events.open();
}

int PersonCard::locateCode(Dataset &list, const QString &key, const QString &column)
{
    if (!hasPerson() || m_names.isNull(column) || !list.isOpen() || !list.locate(key, m_names.value(column)))
        return 0;
    return list.recNo();
}

int PersonCard::dynastyRow()
{
    return locateCode(m_dynasty, u"Class_ID"_s, u"Dinasty"_s);
}

int PersonCard::deathReasonRow()
{
    return locateCode(m_classDeath, u"ID"_s, u"Death_ID"_s);
}

QString PersonCard::dynastyText()
{
    return dynastyRow() > 0 ? m_dynasty.asText(u"Short_Value"_s) : QString();
}

QString PersonCard::deathReasonText()
{
    return deathReasonRow() > 0 ? m_classDeath.asText(u"Reason"_s) : QString();
}

bool PersonCard::hasBirthPlace() const
{
    return m_birthPlace.isOpen() && !m_birthPlace.isEmpty();
}

QString PersonCard::birthPlace() const
{
    return hasBirthPlace() ? m_birthPlace.asText(BirthPlaceColumn) : QString();
}

QString PersonCard::birthPlaceNote() const
{
    return hasBirthPlace() ? m_birthPlace.asText(u"Add_Info"_s) : QString();
}

PersonCard::ChildMark PersonCard::childMark(int row) const
{
    if (!m_children.isOpen() || row < 0 || row >= m_children.recordCount())
        return ChildMark::Plain;
    const auto code = [&](const QString &column) {
        const int field = m_children.fieldIndex(column);
        return field < 0 ? qint64(0) : m_children.valueAt(row, field).toLongLong();
    };
    const qint64 father = code(u"father_id"_s);
    const qint64 mother = code(u"mother_id"_s);
    ChildMark mark = ChildMark::Plain;
    if (!isKnownParentCode(father) || !isKnownParentCode(mother))
        mark = ChildMark::NoSecondParent;
    if (m_spouses.isOpen() && m_spouses.recNo() > 0) {
        const qint64 spouse = m_spouses.asInteger(u"name_id"_s);
        if (spouse != 0 && (father == spouse || mother == spouse))
            mark = ChildMark::OfSelectedSpouse;
    }
    return mark;
}

Dataset &PersonCard::datasetOf(Relative which)
{
    switch (which) {
    case Relative::Father: return m_father;
    case Relative::Mother: return m_mother;
    case Relative::FatherSibling: return m_fBrothers;
    case Relative::MotherSibling: return m_mBrothers;
    case Relative::Spouse: return m_spouses;
    case Relative::Child: return m_children;
    case Relative::Sibling: return m_rodnye;
    case Relative::Cousin: return m_dvour;
    }
    return m_father;
}

std::optional<PersonCard::CardRequest> PersonCard::relative(Relative which)
{
    const Dataset &source = datasetOf(which);
    if (!source.isOpen() || source.recNo() <= 0)
        return std::nullopt;
    return CardRequest{personCaption(source.asText(u"NAME1"_s), source.asText(u"NAME2"_s), source.asText(u"SURNAME"_s),
                                     source.asText(u"NICKNAME"_s)),
                       source.asInteger(u"Name_ID"_s)};
}

std::optional<QByteArray> PersonCard::noteBytes() const
{
    if (!m_note.isOpen() || m_note.isEmpty() || m_note.isNull(u"Add_Info"_s))
        return std::nullopt;
    return m_note.asBytes(u"Add_Info"_s);
}

QString PersonCard::pictureCounterOnActivation(int position, int count)
{
    return position <= 0 ? QString() : counter(u"  "_s, position, count);
}

QString PersonCard::pictureCounterAfterMove(int position, int count)
{
    return counter(u" "_s, position, count);
}

} // namespace lineo
