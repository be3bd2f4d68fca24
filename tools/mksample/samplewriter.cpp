#include "samplewriter.h"

#include "armspainter.h"
#include "db/base/error.h"
#include "db/richtext/rtfwriter.h"
#include "db/jetwriter/lineofilebuilder.h"
#include "familyscheme.h"
#include "monogram.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

QVariant text(const QString &value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

QVariant year(const SourceDate &d, bool gregorian)
{
    return d.isPresent() ? QVariant(gregorian ? d.gregorianYear() : d.julianYear()) : QVariant();
}

QVariant day(const SourceDate &d, bool gregorian)
{
    if (!d.hasDay())
        return {};
    return gregorian ? QVariant(d.gregorianStored()) : QVariant(d.julianStored());
}

// Year and date of one fact in both calendars: "Birth" -> Birth_Year, Gr_Birth_Year, ...
void putBoth(QVariantMap &row, const QString &yearColumn, const QString &dateColumn, const QString &grDateColumn,
             const SourceDate &d)
{
    row[yearColumn] = year(d, false);
    row[u"Gr_"_s + yearColumn] = year(d, true);
    row[dateColumn] = day(d, false);
    row[grDateColumn] = day(d, true);
}

class Writer
{
public:
    Writer(const SampleModel &model, LineoFileBuilder &builder) : m_model(model), m_builder(builder) {}

    SampleWriter::Counts run()
    {
        const double edition = jet::toJetDate(m_model.updated.year(), m_model.updated.month(), m_model.updated.day());
        m_builder.setCreationDate(edition);
        for (const schema::Table &t : schema::tables())
            m_builder.setTableDates(t.name, edition, edition);
        persons();
        spouses();
        events();
        classEvents();
        places();
        pictures();
        notes();
        birthPlaces();
        titles();
        classTitles();
        dynasties();
        causes();
        tests();
        return m_counts;
    }

private:
    void persons()
    {
        m_rulers.assign(m_model.persons.size(), false);
        for (const EventEntry &e : m_model.events)
            if (e.type == SampleModel::ReignType && e.person >= 0)
                m_rulers[size_t(e.person)] = true;
        for (size_t i = 0; i < m_model.persons.size(); ++i) {
            const PersonEntry &p = m_model.persons[i];
            QVariantMap row;
            row[u"Name_ID"_s] = p.id;
            if (p.father >= 0)
                row[u"Father_ID"_s] = m_model.persons[size_t(p.father)].id;
            if (p.mother >= 0)
                row[u"Mother_ID"_s] = m_model.persons[size_t(p.mother)].id;
            row[u"Name1"_s] = text(p.name);
            row[u"Name2"_s] = text(p.patronymic);
            row[u"Surname"_s] = text(p.surname);
            row[u"NickName"_s] = text(p.nick);
            row[u"Geo_Name"_s] = text(p.territory);
            row[u"Origin"_s] = text(p.origin);
            row[u"Dinasty"_s] = p.dynasty;
            row[u"Sex"_s] = p.sex;
            putBoth(row, u"Birth_Year"_s, u"Birth_Date"_s, u"Gr_Birth_Date"_s, p.born);
            putBoth(row, u"Birth_Before_Year"_s, u"Birth_Before_Date"_s, u"Gr_Birth_Before_Date"_s, p.bornBefore);
            putBoth(row, u"Death_Year"_s, u"Death_Date"_s, u"Gr_Death_Date"_s, p.died);
            putBoth(row, u"Last_Year"_s, u"Last_Date"_s, u"Gr_Last_Date"_s, p.last);
            putBoth(row, u"Death_Before_Year"_s, u"Death_Before_Date"_s, u"Gr_Death_Before_Date"_s, p.diedBefore);
            row[u"Death_reason"_s] = text(p.deathInfo);
            row[u"Death_ID"_s] = p.cause;
            row[u"Zvanie"_s] = text(p.rank);
            row[u"NoChildren"_s] = p.childless;
            row[u"First_In_Family"_s] = p.founder;
            row[u"Pr_AddInfo"_s] = p.notes.isEmpty() ? 0 : 1;
            row[u"Pr_Foto"_s] = (m_rulers[i] || p.founder) ? 1 : 0;
            row[u"PrD"_s] = false;
            m_builder.addRow(u"Names01"_s, row);
            ++m_counts.persons;
            m_counts.notes += p.notes.isEmpty() ? 0 : 1;
            m_counts.titles += int(p.titles.size());
        }
    }

    void spouses()
    {
        for (const MarriageEntry &e : m_model.marriages) {
            QVariantMap row;
            row[u"Own_ID"_s] = m_model.persons[size_t(e.own)].id;
            row[u"Spouse_ID"_s] = m_model.persons[size_t(e.spouse)].id;
            row[u"Place"_s] = text(e.place);
            row[u"Add_Info"_s] = text(e.info);
            putBoth(row, u"Start_Year"_s, u"Start_Date"_s, u"Gr_Start_Date"_s, e.start);
            putBoth(row, u"End_Year"_s, u"End_Date"_s, u"Gr_End_DAte"_s, e.end);
            row[u"Morg"_s] = e.morganatic;
            m_builder.addRow(u"Spouses"_s, row);
            ++m_counts.marriages;
        }
    }

    void events()
    {
        int id = 0;
        for (const EventEntry &e : m_model.events) {
            QVariantMap row;
            row[u"Event_ID"_s] = ++id;
            row[u"Name_ID_1"_s] = m_model.persons[size_t(e.person)].id;
            row[u"Event_Type"_s] = e.type;
            row[u"Start_Year"_s] = year(e.start, false);
            row[u"End_Year"_s] = year(e.end, false);
            row[u"Start_Date"_s] = day(e.start, false);
            row[u"End_Date"_s] = day(e.end, false);
            row[u"Add_Info"_s] = text(e.info);
            if (e.place >= 0)
                row[u"Place_ID"_s] = m_model.places[size_t(e.place)].id;
            m_builder.addRow(u"Events"_s, row);
            ++m_counts.events;
            m_counts.reigns += e.type == SampleModel::ReignType ? 1 : 0;
        }
    }

    void classEvents()
    {
        for (const ClassEntry &t : m_model.eventTypes)
            m_builder.addRow(u"ClassEvents"_s, QVariantList{t.code, t.name, t.longName});
    }

    void places()
    {
        for (const PlaceEntry &p : m_model.places) {
            QVariantMap row;
            row[u"Place"_s] = p.name;
            row[u"Capital"_s] = text(p.capital);
            row[u"Add_Info"_s] = text(p.status);
            if (p.arms) {
                row[u"Foto"_s] = ArmsPainter::draw(*p.arms);
                ++m_counts.pictures;
            }
            m_builder.addRow(u"Events_Place"_s, row); // ID: the auto number, 1, 2, ... as assigned
            ++m_counts.places;
        }
    }

    void pictures()
    {
        for (size_t i = 0; i < m_model.persons.size(); ++i) {
            const PersonEntry &p = m_model.persons[i];
            // Lists show the largest Place first: the scheme, when there is one.
            int place = (m_rulers[i] ? 1 : 0) + (p.founder ? 1 : 0);
            if (m_rulers[i]) {
                m_builder.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, p.id}, {u"Place"_s, place--},
                                                         {u"Memos"_s, FamilyScheme::caption()},
                                                         {u"Foto"_s, FamilyScheme::jpeg(m_model, int(i))}});
                ++m_counts.pictures;
            }
            if (p.founder) {
                m_builder.addRow(u"Fotos"_s, QVariantMap{{u"Name_id"_s, p.id}, {u"Place"_s, place--},
                                                         {u"Memos"_s, Monogram::caption(p)},
                                                         {u"Foto"_s, Monogram::bmp(p)}});
                ++m_counts.pictures;
            }
        }
    }

    void notes()
    {
        for (const PersonEntry &p : m_model.persons)
            if (!p.notes.isEmpty())
                m_builder.addRow(u"Names_AddInfo"_s, QVariantMap{{u"Name_ID"_s, p.id},
                                                                 {u"Add_Info"_s, RtfWriter::fromParagraphs(p.notes)}});
    }

    void birthPlaces()
    {
        for (const PersonEntry &p : m_model.persons)
            if (p.hasBirthPlace)
                m_builder.addRow(u"BirthPlace"_s, QVariantList{p.id, text(p.birthPlace), text(p.birthPlaceNote)});
    }

    void titles()
    {
        for (const PersonEntry &p : m_model.persons)
            for (const TitleEntry &t : p.titles)
                m_builder.addRow(u"Titles"_s, QVariantList{p.id, t.kind, text(t.free)});
    }

    void classTitles()
    {
        // Code 0 is the kind of no title; the rows of class type 4 go in code order.
        m_builder.addRow(u"ClassTitles"_s, QVariantList{0, SampleWriter::noTitleName(), SampleWriter::noTitleName()});
        for (const ClassEntry &t : m_model.titleKinds)
            m_builder.addRow(u"ClassTitles"_s, QVariantList{t.code, t.name, t.longName});
        m_builder.addRow(u"Classifiers"_s,
                         QVariantList{4, 0, SampleWriter::noTitleName(), SampleWriter::noTitleName()});
        for (const ClassEntry &t : m_model.titleKinds)
            m_builder.addRow(u"Classifiers"_s, QVariantList{4, t.code, t.name, t.longName});
    }

    void dynasties()
    {
        m_builder.addRow(u"Dynasty"_s, QVariantList{0, QString(u""_s), QString(u""_s)});
        for (const ClassEntry &d : m_model.dynasties)
            m_builder.addRow(u"Dynasty"_s, QVariantList{d.code, d.name, d.longName});
    }

    void causes()
    {
        m_builder.addRow(u"ClassDeath"_s, QVariantList{0, QString(u""_s)});
        for (const ClassEntry &d : m_model.causes)
            m_builder.addRow(u"ClassDeath"_s, QVariantList{d.code, d.name});
    }

    void tests()
    {
        std::vector<const QuizEntry *> order;
        for (const QuizEntry &q : m_model.questions)
            order.push_back(&q);
        std::stable_sort(order.begin(), order.end(),
                         [](const QuizEntry *a, const QuizEntry *b) { return a->chapter < b->chapter; });
        for (const QuizEntry *q : order) {
            QVariantMap row;
            row[u"TestPart_ID"_s] = q->chapter;
            row[u"Question"_s] = q->text;
            for (size_t k = 0; k < 4 && k < q->answers.size(); ++k) {
                row[u"Answer"_s + QString::number(k + 1)] = q->answers[k].text;
                row[u"ID_"_s + QString::number(k + 1)] = m_model.quizCode(*q, q->answers[k]);
            }
            row[u"RightAnswer"_s] = q->right;
            row[u"RightAnswerText"_s] = text(q->explanation);
            row[u"ID_R"_s] = m_model.quizCode(*q, q->answers[size_t(q->right - 1)]);
            row[u"PR_P_D"_s] = q->refers;
            m_builder.addRow(u"Tests"_s, row);
            ++m_counts.questions;
        }
    }

    const SampleModel &m_model;
    LineoFileBuilder &m_builder;
    SampleWriter::Counts m_counts;
    std::vector<bool> m_rulers;
};

} // namespace

QString SampleWriter::noTitleName()
{
    return u"нет титула"_s;
}

bool SampleWriter::write(const SampleModel &model, const QString &path, Counts *counts, QString *error)
{
    try {
        LineoFileBuilder builder(path);
        const Counts c = Writer(model, builder).run();
        if (counts)
            *counts = c;
        return builder.finish(error);
    } catch (const std::exception &e) {
        if (error)
            *error = exceptionText(e);
        return false;
    }
}

} // namespace lineo::mksample
