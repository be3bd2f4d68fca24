#include "samplecheck.h"

#include "db/schema/schema.h"

#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

class Checker
{
public:
    Checker(const SampleModel &model, Diagnostics &diagnostics) : m_model(model), m_diag(diagnostics) {}

    void run()
    {
        if (m_model.persons.size() > 1000000)
            m_diag.addGeneral(u"more than 1000000 persons: codes above 1000000 name no parent"_s);
        for (size_t i = 0; i < m_model.persons.size(); ++i)
            person(int(i));
        ancestry();
        doubles();
        placeNames();
        for (const MarriageEntry &e : m_model.marriages)
            marriage(e);
        bool reigns = false;
        for (const EventEntry &e : m_model.events) {
            event(e);
            reigns = reigns || e.type == SampleModel::ReignType;
        }
        bool reignType = false;
        for (const ClassEntry &t : m_model.eventTypes)
            reignType = reignType || t.code == SampleModel::ReignType;
        if (reigns && !reignType)
            m_diag.addGeneral(u"reigns are given, but no event type has code 3 (the reign)"_s);
        for (const QuizEntry &q : m_model.questions)
            question(q);
        classifiers();
    }

private:
    QString who(int i) const { return u"\"%1\""_s.arg(m_model.persons[size_t(i)].key); }

    void width(const QString &table, const QString &column, const QString &value, const SourcePos &pos)
    {
        const schema::Table *t = schema::table(table);
        const schema::Column *c = t ? t->column(column) : nullptr;
        if (!c || c->maxChars <= 0 || value.size() <= c->maxChars)
            return;
        m_diag.add(pos, u"%1.%2 holds at most %3 characters; \"%4\" has %5"_s
                            .arg(table, c->name)
                            .arg(c->maxChars)
                            .arg(value)
                            .arg(value.size()));
    }

    // a must not come after b (by day, or by year when either is a year alone).
    void notAfter(const SourceDate &a, const SourceDate &b, const SourcePos &pos, const QString &what)
    {
        if (a.isPresent() && b.isPresent() && SourceDate::compare(a, b) > 0)
            m_diag.add(pos, what.arg(a.text(), b.text()));
    }

    void person(int i)
    {
        const PersonEntry &p = m_model.persons[size_t(i)];
        const QString names = u"Names01"_s;
        width(names, u"Name1"_s, p.name, p.posOf(u"name"_s));
        width(names, u"Name2"_s, p.patronymic, p.posOf(u"patronymic"_s));
        width(names, u"Surname"_s, p.surname, p.posOf(u"surname"_s));
        width(names, u"NickName"_s, p.nick, p.posOf(u"nick"_s));
        width(names, u"Geo_Name"_s, p.territory, p.posOf(u"territory"_s));
        width(names, u"Origin"_s, p.origin, p.posOf(u"origin"_s));
        width(names, u"Death_reason"_s, p.deathInfo, p.posOf(u"death-info"_s));
        width(names, u"Zvanie"_s, p.rank, p.posOf(u"rank"_s));
        for (const TitleEntry &t : p.titles)
            width(u"Titles"_s, u"Title_Add"_s, t.free, t.pos);
        if (p.hasBirthPlace) {
            width(u"BirthPlace"_s, u"Pla\u0441e"_s, p.birthPlace, p.posOf(u"birthplace"_s));
            width(u"BirthPlace"_s, u"Add_Info"_s, p.birthPlaceNote, p.posOf(u"birthplace"_s));
        }

        // Dates of one life in their order.
        notAfter(p.born, p.bornBefore, p.posOf(u"born-before"_s), u"born before %2, but born %1"_s);
        notAfter(p.died, p.diedBefore, p.posOf(u"died-before"_s), u"died before %2, but died %1"_s);
        notAfter(p.born, p.died, p.posOf(u"died"_s), u"died %2 before the birth %1"_s);
        notAfter(p.born, p.diedBefore, p.posOf(u"died-before"_s), u"died before %2, yet born %1"_s);
        notAfter(p.born, p.last, p.posOf(u"last"_s),
                 u"last mentioned %2, before the birth %1"_s);
        notAfter(p.last, p.died, p.posOf(u"last"_s), u"last mentioned %1, after the death %2"_s);
        notAfter(p.last, p.diedBefore, p.posOf(u"last"_s), u"last mentioned %1, after dying before %2"_s);

        if (p.father >= 0 && m_model.persons[size_t(p.father)].sex != 1)
            m_diag.add(p.posOf(u"father"_s), u"the father %1 is not a man"_s.arg(who(p.father)));
        if (p.mother >= 0 && m_model.persons[size_t(p.mother)].sex != 2)
            m_diag.add(p.posOf(u"mother"_s), u"the mother %1 is not a woman"_s.arg(who(p.mother)));
        // A child known only to be born before a year was certainly born by then.
        const SourceDate &childBorn = p.born.isPresent() ? p.born : p.bornBefore;
        if (childBorn.isPresent()) {
            for (int parent : {p.father, p.mother}) {
                if (parent < 0)
                    continue;
                const PersonEntry &a = m_model.persons[size_t(parent)];
                if (a.born.isPresent() && childBorn.julianYear() - a.born.julianYear() < SampleCheck::MinParentAge)
                    m_diag.add(p.posOf(p.born.isPresent() ? u"born"_s : u"born-before"_s),
                               u"born %1%2, less than %3 years after the parent %4 (born %5)"_s
                                   .arg(p.born.isPresent() ? QString() : u"before "_s, childBorn.text())
                                   .arg(SampleCheck::MinParentAge)
                                   .arg(who(parent), a.born.text()));
            }
        }
        if (p.born.isPresent()) {
            for (int parent : {p.father, p.mother}) {
                if (parent < 0)
                    continue;
                const PersonEntry &a = m_model.persons[size_t(parent)];
                const SourcePos pos = p.posOf(u"born"_s);
                // A father may die before the child is born, not more than a year before.
                const int grace = parent == p.father ? 1 : 0;
                for (const SourceDate *end : {&a.died, &a.diedBefore}) {
                    if (!end->isPresent())
                        continue;
                    const bool late = grace ? p.born.julianYear() > end->julianYear() + grace
                                            : SourceDate::compare(p.born, *end) > 0;
                    if (late)
                        m_diag.add(pos, u"born %1, after the death of the %2 %3 (%4%5)"_s
                                            .arg(p.born.text(), parent == p.father ? u"father"_s : u"mother"_s,
                                                 who(parent), end == &a.diedBefore ? u"before "_s : QString(),
                                                 end->text()));
                }
            }
        }
    }

    // A person who is their own ancestor: a cycle through father and mother links.
    void ancestry()
    {
        enum State : char { Unseen, Open, Done };
        std::vector<State> state(m_model.persons.size(), Unseen);
        for (size_t root = 0; root < m_model.persons.size(); ++root) {
            if (state[root] != Unseen)
                continue;
            // Depth-first over parents, iteratively: chains may be long.
            std::vector<std::pair<int, int>> stack{{int(root), 0}};
            state[root] = Open;
            while (!stack.empty()) {
                auto &[node, next] = stack.back();
                const PersonEntry &p = m_model.persons[size_t(node)];
                const int parents[2] = {p.father, p.mother};
                if (next == 2) {
                    state[size_t(node)] = Done;
                    stack.pop_back();
                    continue;
                }
                const int parent = parents[next++];
                if (parent < 0)
                    continue;
                if (state[size_t(parent)] == Open) {
                    m_diag.add(m_model.persons[size_t(parent)].pos,
                               u"%1 is their own ancestor (through %2)"_s.arg(who(parent), who(node)));
                    continue;
                }
                if (state[size_t(parent)] == Unseen) {
                    state[size_t(parent)] = Open;
                    stack.push_back({parent, 0});
                }
            }
        }
    }

    void doubles()
    {
        using Identity = std::tuple<QString, QString, QString, int, int, int>;
        std::map<Identity, int> seen;
        for (size_t i = 0; i < m_model.persons.size(); ++i) {
            const PersonEntry &p = m_model.persons[i];
            const int birth = p.born.isPresent() ? p.born.julianYear() : 0;
            const int death = p.died.isPresent() ? p.died.julianYear() : 0;
            if (birth == 0 && death == 0)
                continue; // without years, names alone do not tell
            const Identity id{p.name, p.patronymic, p.surname, p.dynasty, birth, death};
            const auto [it, fresh] = seen.emplace(id, int(i));
            if (fresh)
                continue;
            const PersonEntry &first = m_model.persons[size_t(it->second)];
            if (p.father >= 0 && first.father >= 0 && p.father != first.father)
                continue;
            m_diag.add(p.pos, u"%1 has the names, house and years of %2 (%3:%4): the same person twice?"_s
                                  .arg(who(int(i)), who(it->second), first.pos.file)
                                  .arg(first.pos.line));
        }
    }

    // Two places of one name would split the rulers of one state over two rows of the reigns.
    void placeNames()
    {
        std::map<QString, size_t> seen;
        for (size_t i = 0; i < m_model.places.size(); ++i) {
            const PlaceEntry &p = m_model.places[i];
            const auto [it, fresh] = seen.emplace(p.name.trimmed().toCaseFolded(), i);
            if (fresh)
                continue;
            const PlaceEntry &first = m_model.places[it->second];
            m_diag.add(p.posOf(u"name"_s), u"the place \"%1\" has the name of \"%2\" (%3:%4): one place twice?"_s
                                               .arg(p.key, first.key, first.pos.file)
                                               .arg(first.pos.line));
        }
    }

    void marriage(const MarriageEntry &e)
    {
        width(u"Spouses"_s, u"Place"_s, e.place, e.pos);
        width(u"Spouses"_s, u"Add_Info"_s, e.info, e.pos);
        if (e.own < 0 || e.spouse < 0)
            return;
        const PersonEntry &a = m_model.persons[size_t(e.own)];
        const PersonEntry &b = m_model.persons[size_t(e.spouse)];
        if (e.own == e.spouse)
            m_diag.add(e.pos, u"a person married to themselves"_s);
        else if (a.sex != 0 && a.sex == b.sex)
            m_diag.add(e.pos, u"%1 and %2 are of the same sex"_s.arg(who(e.own), who(e.spouse)));
        notAfter(e.start, e.end, e.pos, u"the marriage ends %2, before it begins %1"_s);
        for (const PersonEntry *p : {&a, &b}) {
            notAfter(p->born, e.start, e.pos,
                     u"the marriage begins %2, before the birth of \"" % p->key % u"\" (%1)"_s);
            notAfter(e.start, p->died, e.pos,
                     u"the marriage begins %1, after the death of \"" % p->key % u"\" (%2)"_s);
            notAfter(e.start, p->diedBefore, e.pos,
                     u"the marriage begins %1, after \"" % p->key % u"\" died (before %2)"_s);
        }
    }

    void event(const EventEntry &e)
    {
        width(u"Events"_s, u"Add_Info"_s, e.info, e.pos);
        notAfter(e.start, e.end, e.pos, u"ends %2, before it begins %1"_s);
        if (e.person < 0)
            return;
        const PersonEntry &p = m_model.persons[size_t(e.person)];
        notAfter(p.born, e.start, e.pos, u"begins %2, before the birth %1"_s);
        if (e.type == SampleModel::ReignType) {
            notAfter(e.start, p.died, e.pos, u"the reign begins %1, after the death %2"_s);
            notAfter(e.end, p.died, e.pos, u"the reign ends %1, after the death %2"_s);
            notAfter(e.start, p.diedBefore, e.pos, u"the reign begins %1, after the death (before %2)"_s);
            notAfter(e.end, p.diedBefore, e.pos, u"the reign ends %1, after the death (before %2)"_s);
        }
    }

    void question(const QuizEntry &q)
    {
        if (q.answers.size() != 4)
            m_diag.add(q.pos, u"a question has four answers, this one %1"_s.arg(q.answers.size()));
        if (q.right < 1 || q.right > 4)
            m_diag.add(q.posOf(u"right"_s), u"right is the number 1 to 4 of the right answer"_s);
        else if (size_t(q.right) <= q.answers.size()) {
            const QuizAnswer &a = q.answers[size_t(q.right - 1)];
            if (a.target < 0)
                m_diag.add(q.answerPos[size_t(q.right - 1)], u"the right answer names no key"_s);
            else if (q.refers == 2 && !q.explanation.startsWith(m_model.dynasties[size_t(a.target)].name))
                m_diag.add(q.posOf(u"explanation"_s),
                           u"the explanation of a dynasty question starts with its name \"%1\""_s.arg(
                               m_model.dynasties[size_t(a.target)].name));
        }
        for (size_t i = 0; i < q.answers.size(); ++i)
            width(u"Tests"_s, u"Answer1"_s, q.answers[i].text, q.answerPos[i]);
    }

    void classifiers()
    {
        for (const ClassEntry &t : m_model.titleKinds) {
            width(u"ClassTitles"_s, u"SHORT_VALU"_s, t.name, t.posOf(u"name"_s));
            width(u"ClassTitles"_s, u"LONG_VALUE"_s, t.longName, t.posOf(u"long"_s));
        }
        for (const ClassEntry &t : m_model.eventTypes) {
            width(u"ClassEvents"_s, u"Short_Value"_s, t.name, t.posOf(u"name"_s));
            width(u"ClassEvents"_s, u"Long_Value"_s, t.longName, t.posOf(u"long"_s));
        }
        for (const ClassEntry &t : m_model.dynasties) {
            width(u"Dynasty"_s, u"Short_Value"_s, t.name, t.posOf(u"name"_s));
            width(u"Dynasty"_s, u"Long_Value"_s, t.longName, t.posOf(u"long"_s));
        }
        for (const ClassEntry &t : m_model.causes)
            width(u"ClassDeath"_s, u"Reason"_s, t.name, t.posOf(u"name"_s));
        for (const PlaceEntry &p : m_model.places) {
            width(u"Events_Place"_s, u"Place"_s, p.name, p.posOf(u"name"_s));
            width(u"Events_Place"_s, u"Capital"_s, p.capital, p.posOf(u"capital"_s));
            width(u"Events_Place"_s, u"Add_Info"_s, p.status, p.posOf(u"status"_s));
        }
    }

    const SampleModel &m_model;
    Diagnostics &m_diag;
};

} // namespace

void SampleCheck::run(const SampleModel &model, Diagnostics &diagnostics)
{
    Checker(model, diagnostics).run();
}

} // namespace lineo::mksample
