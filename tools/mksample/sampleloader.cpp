#include "sampleloader.h"

#include "blockparser.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace lineo::mksample {

namespace {

// Fields each kind takes; those marked repeatable may be given more than once.
struct KindRules
{
    QStringList single;
    QStringList repeatable;
};

const std::map<QString, KindRules> &kindRules()
{
    static const std::map<QString, KindRules> rules{
        {u"title"_s, {{u"name"_s, u"long"_s}, {}}},
        {u"cause"_s, {{u"name"_s, u"long"_s}, {}}},
        {u"event-type"_s, {{u"code"_s, u"name"_s, u"long"_s}, {}}},
        {u"dynasty"_s, {{u"name"_s, u"long"_s}, {}}},
        {u"place"_s, {{u"name"_s, u"capital"_s, u"status"_s, u"arms"_s}, {}}},
        {u"person"_s,
         {{u"name"_s, u"patronymic"_s, u"surname"_s, u"nick"_s, u"sex"_s, u"dynasty"_s, u"father"_s,
           u"mother"_s, u"born"_s, u"born-before"_s, u"died"_s, u"died-before"_s, u"last"_s, u"cause"_s,
           u"death-info"_s, u"territory"_s, u"origin"_s, u"rank"_s, u"birthplace"_s, u"founder"_s,
           u"childless"_s},
          {u"title"_s, u"spouse"_s, u"reign"_s, u"event"_s, u"note"_s}}},
        {u"question"_s,
         {{u"chapter"_s, u"refers"_s, u"text"_s, u"right"_s, u"explanation"_s}, {u"answer"_s}}},
    };
    return rules;
}

bool keyless(const QString &kind) { return kind == u"question"; }

// The fields of one block, checked against its kind.
class BlockFields
{
public:
    BlockFields(const SourceBlock &block, const KindRules &rules, Diagnostics &diagnostics)
        : m_block(block)
    {
        for (const SourceField &f : block.fields) {
            if (rules.repeatable.contains(f.name)) {
                if (!f.value.isEmpty())
                    m_repeated[f.name].push_back(&f);
                continue;
            }
            if (!rules.single.contains(f.name)) {
                diagnostics.add(f.pos, u"unknown field \"%1\" in a %2 block"_s.arg(f.name, block.kind));
                continue;
            }
            const auto it = m_single.find(f.name);
            if (it != m_single.end()) {
                diagnostics.add(f.pos, u"field \"%1\" given twice (first at line %2)"_s
                                           .arg(f.name).arg(it->second->pos.line));
                continue;
            }
            if (!f.value.isEmpty())
                m_single[f.name] = &f;
        }
    }

    QString value(const QString &name) const
    {
        const auto it = m_single.find(name);
        return it == m_single.end() ? QString() : it->second->value;
    }
    SourcePos pos(const QString &name) const
    {
        const auto it = m_single.find(name);
        return it == m_single.end() ? m_block.pos : it->second->pos;
    }
    bool has(const QString &name) const { return m_single.count(name) != 0; }
    std::vector<const SourceField *> all(const QString &name) const
    {
        const auto it = m_repeated.find(name);
        return it == m_repeated.end() ? std::vector<const SourceField *>() : it->second;
    }
    std::map<QString, SourcePos> positions() const
    {
        std::map<QString, SourcePos> out;
        for (const auto &[name, field] : m_single)
            out[name] = field->pos;
        return out;
    }

private:
    const SourceBlock &m_block;
    std::map<QString, const SourceField *> m_single;
    std::map<QString, std::vector<const SourceField *>> m_repeated;
};

QStringList splitBar(const QString &value)
{
    QStringList parts = value.split(u'|');
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

// Key -> index, with the place of the first declaration for duplicate reports.
class KeyIndex
{
public:
    bool declare(const QString &key, int index, const SourcePos &pos, const QString &kind, Diagnostics &diagnostics)
    {
        const auto it = m_index.find(key);
        if (it != m_index.end()) {
            diagnostics.add(pos, u"duplicate %1 key \"%2\" (first at %3:%4)"_s
                                     .arg(kind, key, it->second.second.file).arg(it->second.second.line));
            return false;
        }
        m_index[key] = {index, pos};
        return true;
    }
    int find(const QString &key) const
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? -1 : it->second.first;
    }

private:
    std::map<QString, std::pair<int, SourcePos>> m_index;
};

class Loader
{
public:
    Loader(const QString &dataDir, Diagnostics &diagnostics) : m_dir(dataDir), m_diag(diagnostics) {}

    SampleModel run()
    {
        QStringList order{m_dir.filePath(u"edition.txt"_s)};
        for (const QString &rel : SampleLoader::sourceFiles(m_dir.path()))
            order << m_dir.filePath(rel);
        m_diag.setFileOrder(order);
        readEdition();
        for (const QString &rel : SampleLoader::sourceFiles(m_dir.path())) {
            const QString shown = m_dir.filePath(rel);
            QFile file(shown);
            if (!file.open(QIODevice::ReadOnly)) {
                m_diag.add({shown, 0}, u"cannot read the file"_s);
                continue;
            }
            for (SourceBlock &b : BlockParser::parse(shown, file.readAll(), m_diag))
                m_blocks.push_back(std::move(b));
        }
        declare();
        for (const SourceBlock &b : m_blocks)
            fill(b);
        linkChildren();
        return std::move(m_model);
    }

private:
    void readEdition()
    {
        const QString shown = m_dir.filePath(u"edition.txt"_s);
        QFile file(shown);
        if (!file.open(QIODevice::ReadOnly)) {
            m_diag.add({shown, 0}, u"missing: it gives the edition date, \"updated: YYYY-MM-DD\""_s);
            return;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const SourcePos pos{shown, int(i + 1)};
            if (!line.startsWith(u"updated:")) {
                m_diag.add(pos, u"unknown line \"%1\""_s.arg(line));
                continue;
            }
            const QDate d = QDate::fromString(line.mid(8).trimmed(), Qt::ISODate);
            if (!d.isValid())
                m_diag.add(pos, u"\"updated\" is a date YYYY-MM-DD"_s);
            m_model.updated = d;
        }
        if (!m_model.updated.isValid())
            m_diag.add({shown, 1}, u"no \"updated: YYYY-MM-DD\" line"_s);
    }

    // The list and key index of a classifier kind (title, cause, event type, dynasty);
    // nulls for the other kinds.
    std::pair<std::vector<ClassEntry> *, KeyIndex *> classifier(const QString &kind)
    {
        if (kind == u"title")
            return {&m_model.titleKinds, &m_titles};
        if (kind == u"cause")
            return {&m_model.causes, &m_causes};
        if (kind == u"event-type")
            return {&m_model.eventTypes, &m_eventTypes};
        if (kind == u"dynasty")
            return {&m_model.dynasties, &m_dynasties};
        return {nullptr, nullptr};
    }

    // Declares every key and assigns the codes, so that references may point forwards.
    void declare()
    {
        for (const SourceBlock &b : m_blocks) {
            const auto rules = kindRules().find(b.kind);
            if (rules == kindRules().end()) {
                m_diag.add(b.pos, u"unknown kind of block \"%1\""_s.arg(b.kind));
                continue;
            }
            if (keyless(b.kind) != b.key.isEmpty()) {
                m_diag.add(b.pos, keyless(b.kind) ? u"a %1 block has no key"_s.arg(b.kind)
                                                  : u"a %1 block needs a key"_s.arg(b.kind));
                continue;
            }
            if (const auto [list, index] = classifier(b.kind); list) {
                const int code = int(list->size()) + 1;
                if (index->declare(b.key, int(list->size()), b.pos, b.kind, m_diag))
                    list->push_back({b.key, code, {}, {}, b.pos, {}});
            } else if (b.kind == u"place") {
                if (m_places.declare(b.key, int(m_model.places.size()), b.pos, b.kind, m_diag)) {
                    PlaceEntry p;
                    p.key = b.key;
                    p.id = int(m_model.places.size()) + 1;
                    p.pos = b.pos;
                    m_model.places.push_back(p);
                }
            } else if (b.kind == u"person") {
                if (m_persons.declare(b.key, int(m_model.persons.size()), b.pos, b.kind, m_diag)) {
                    PersonEntry p;
                    p.key = b.key;
                    p.id = int(m_model.persons.size()) + 1;
                    p.pos = b.pos;
                    m_model.persons.push_back(p);
                }
            }
        }
    }

    int resolve(const KeyIndex &index, const QString &key, const QString &kind, const SourcePos &pos)
    {
        if (key.isEmpty())
            return -1;
        const int i = index.find(key);
        if (i < 0)
            m_diag.add(pos, u"unknown %1 key \"%2\""_s.arg(kind, key));
        return i;
    }

    SourceDate date(const QString &text, const SourcePos &pos) { return SourceDate::parse(text, pos, m_diag); }

    bool yesNo(const BlockFields &f, const QString &name)
    {
        const QString v = f.value(name);
        if (v.isEmpty() || v == u"no")
            return false;
        if (v == u"yes")
            return true;
        m_diag.add(f.pos(name), u"\"%1\" is yes or no, not \"%2\""_s.arg(name, v));
        return false;
    }

    // The entry at index was declared by this block, not by an earlier one of the same key
    // (a duplicate, reported when the keys were declared).
    template<typename Entry>
    static bool declaredBy(const std::vector<Entry> &list, int index, const SourceBlock &b)
    {
        return index >= 0 && list[size_t(index)].pos.line == b.pos.line && list[size_t(index)].pos.file == b.pos.file;
    }

    void fill(const SourceBlock &b)
    {
        const auto rules = kindRules().find(b.kind);
        if (rules == kindRules().end() || keyless(b.kind) != b.key.isEmpty())
            return;
        const BlockFields f(b, rules->second, m_diag);
        if (const auto [list, index] = classifier(b.kind); list) {
            const int i = index->find(b.key);
            if (!declaredBy(*list, i, b))
                return;
            ClassEntry &e = (*list)[size_t(i)];
            e.name = f.value(u"name"_s);
            e.longName = f.value(u"long"_s);
            e.at = f.positions();
            if (e.name.isEmpty())
                m_diag.add(b.pos, u"a %1 needs a name"_s.arg(b.kind));
            if (e.longName.isEmpty())
                e.longName = e.name;
            if (b.kind == u"event-type") {
                bool ok = false;
                const int code = f.value(u"code"_s).toInt(&ok);
                if (!ok || code < 1 || code > 32767)
                    m_diag.add(f.pos(u"code"_s), u"an event type needs a code from 1 to 32767"_s);
                e.code = ok ? code : 0;
                for (int j = 0; ok && j < i; ++j)
                    if (m_model.eventTypes[size_t(j)].code == code)
                        m_diag.add(f.pos(u"code"_s), u"event type code %1 is also \"%2\""_s
                                                         .arg(code).arg(m_model.eventTypes[size_t(j)].key));
            }
        } else if (b.kind == u"place")
            fillPlace(b, f);
        else if (b.kind == u"person")
            fillPerson(b, f);
        else if (b.kind == u"question")
            fillQuestion(b, f);
    }

    void fillPlace(const SourceBlock &b, const BlockFields &f)
    {
        const int i = m_places.find(b.key);
        if (!declaredBy(m_model.places, i, b))
            return;
        PlaceEntry &p = m_model.places[size_t(i)];
        p.name = f.value(u"name"_s);
        p.capital = f.value(u"capital"_s);
        p.status = f.value(u"status"_s);
        p.at = f.positions();
        if (p.name.isEmpty())
            m_diag.add(b.pos, u"a place needs a name"_s);
        if (f.has(u"arms"_s)) {
            QString error;
            p.arms = ArmsBlazon::parse(f.value(u"arms"_s), &error);
            if (!p.arms)
                m_diag.add(f.pos(u"arms"_s), error);
        }
    }

    void fillPerson(const SourceBlock &b, const BlockFields &f)
    {
        const int index = m_persons.find(b.key);
        if (!declaredBy(m_model.persons, index, b))
            return;
        PersonEntry &p = m_model.persons[size_t(index)];
        p.at = f.positions();
        p.name = f.value(u"name"_s);
        p.patronymic = f.value(u"patronymic"_s);
        p.surname = f.value(u"surname"_s);
        p.nick = f.value(u"nick"_s);
        const QString sex = f.value(u"sex"_s);
        if (sex == u"m")
            p.sex = 1;
        else if (sex == u"f")
            p.sex = 2;
        else
            m_diag.add(f.pos(u"sex"_s), sex.isEmpty() ? u"a person needs \"sex: m\" or \"sex: f\""_s
                                                      : u"sex is m or f, not \"%1\""_s.arg(sex));
        const int dynasty = resolve(m_dynasties, f.value(u"dynasty"_s), u"dynasty"_s, f.pos(u"dynasty"_s));
        p.dynasty = dynasty < 0 ? 0 : m_model.dynasties[size_t(dynasty)].code;
        p.father = resolve(m_persons, f.value(u"father"_s), u"person"_s, f.pos(u"father"_s));
        p.mother = resolve(m_persons, f.value(u"mother"_s), u"person"_s, f.pos(u"mother"_s));
        p.born = date(f.value(u"born"_s), f.pos(u"born"_s));
        p.bornBefore = date(f.value(u"born-before"_s), f.pos(u"born-before"_s));
        p.died = date(f.value(u"died"_s), f.pos(u"died"_s));
        p.diedBefore = date(f.value(u"died-before"_s), f.pos(u"died-before"_s));
        p.last = date(f.value(u"last"_s), f.pos(u"last"_s));
        const int cause = resolve(m_causes, f.value(u"cause"_s), u"cause"_s, f.pos(u"cause"_s));
        p.cause = cause < 0 ? 0 : m_model.causes[size_t(cause)].code;
        p.deathInfo = f.value(u"death-info"_s);
        p.territory = f.value(u"territory"_s);
        p.origin = f.value(u"origin"_s);
        p.rank = f.value(u"rank"_s);
        p.founder = yesNo(f, u"founder"_s);
        p.childless = yesNo(f, u"childless"_s);
        if (f.has(u"birthplace"_s)) {
            const QStringList parts = splitBar(f.value(u"birthplace"_s));
            p.hasBirthPlace = true;
            p.birthPlace = parts.value(0);
            p.birthPlaceNote = parts.mid(1).join(u" | ");
        }
        for (const SourceField *t : f.all(u"title"_s)) {
            const QStringList parts = splitBar(t->value);
            const QString kind = parts.value(0);
            int code = m_titles.find(kind) >= 0 ? m_model.titleKinds[size_t(m_titles.find(kind))].code : -1;
            if (code < 0)
                for (const ClassEntry &k : m_model.titleKinds)
                    if (k.name == kind) {
                        code = k.code;
                        break;
                    }
            if (code < 0) {
                m_diag.add(t->pos, u"unknown title kind \"%1\" (a title key or name of classifiers.txt)"_s.arg(kind));
                continue;
            }
            if (parts.size() > 2)
                m_diag.add(t->pos, u"a title is \"<kind> | <free part>\""_s);
            p.titles.push_back({code, parts.value(1), t->pos});
        }
        for (const SourceField *s : f.all(u"spouse"_s))
            addMarriage(index, *s);
        for (const SourceField &field : b.fields) {
            if (field.value.isEmpty())
                continue;
            if (field.name == u"reign")
                addEvent(index, field, true);
            else if (field.name == u"event")
                addEvent(index, field, false);
        }
        for (const SourceField *n : f.all(u"note"_s))
            p.notes << n->value;
    }

    void addMarriage(int own, const SourceField &field)
    {
        const QStringList parts = splitBar(field.value);
        if (parts.size() > 6) {
            m_diag.add(field.pos, u"a spouse line has at most six fields: key | start | end | place | info | morganatic"_s);
            return;
        }
        MarriageEntry m;
        m.own = own;
        m.spouse = resolve(m_persons, parts.value(0), u"person"_s, field.pos);
        m.start = date(parts.value(1), field.pos);
        m.end = date(parts.value(2), field.pos);
        m.place = parts.value(3);
        m.info = parts.value(4);
        m.pos = field.pos;
        const QString morg = parts.value(5);
        if (!morg.isEmpty() && morg != u"morganatic")
            m_diag.add(field.pos, u"the sixth field of a spouse line is \"morganatic\" or empty, not \"%1\""_s.arg(morg));
        m.morganatic = morg == u"morganatic";
        if (m.spouse < 0)
            return;
        const std::pair<int, int> pair{std::min(own, m.spouse), std::max(own, m.spouse)};
        const auto it = m_marriageByPair.find(pair);
        if (it == m_marriageByPair.end()) {
            m_marriageByPair[pair] = m_model.marriages.size();
            m_model.marriages.push_back(m);
            return;
        }
        // Written from both sides: what one side leaves empty the other may give; values
        // given on both sides must agree.
        MarriageEntry &first = m_model.marriages[it->second];
        QStringList conflicts;
        // A year alone on one side agrees with a day of that year on the other, which is kept.
        auto yearOf = [](const SourceDate &year, const SourceDate &day) {
            return !year.hasDay() && day.hasDay()
                && (year.julianYear() == day.julianYear() || year.julianYear() == day.gregorianYear());
        };
        auto joinDate = [&](SourceDate &a, const SourceDate &b, const QString &what) {
            if (!b.isPresent() || yearOf(b, a))
                return;
            if (!a.isPresent() || yearOf(a, b))
                a = b;
            else if (!a.sameAs(b))
                conflicts << u"%1 %2 / %3"_s.arg(what, a.text(), b.text());
        };
        auto joinText = [&](QString &a, const QString &b, const QString &what) {
            if (b.isEmpty())
                return;
            if (!a.isEmpty() && a != b)
                conflicts << u"%1 \"%2\" / \"%3\""_s.arg(what, a, b);
            else if (a.isEmpty())
                a = b;
        };
        joinDate(first.start, m.start, u"start"_s);
        joinDate(first.end, m.end, u"end"_s);
        joinText(first.place, m.place, u"place"_s);
        joinText(first.info, m.info, u"info"_s);
        first.morganatic = first.morganatic || m.morganatic;
        if (!conflicts.isEmpty())
            m_diag.add(field.pos, u"the marriage of %1 and %2 is written differently at %3:%4: %5"_s
                                      .arg(m_model.persons[size_t(own)].key, m_model.persons[size_t(m.spouse)].key,
                                           first.pos.file)
                                      .arg(first.pos.line)
                                      .arg(conflicts.join(u"; ")));
    }

    void addEvent(int person, const SourceField &field, bool reign)
    {
        const QStringList parts = splitBar(field.value);
        EventEntry e;
        e.person = person;
        e.pos = field.pos;
        int typeIndex = -1;
        if (reign) {
            if (parts.size() > 4) {
                m_diag.add(field.pos, u"a reign line is place | start | end | info"_s);
                return;
            }
            e.type = SampleModel::ReignType;
            e.place = resolve(m_places, parts.value(0), u"place"_s, field.pos);
            if (parts.value(0).isEmpty())
                m_diag.add(field.pos, u"a reign names its state (a place key)"_s);
            e.start = date(parts.value(1), field.pos);
            e.end = date(parts.value(2), field.pos);
            e.info = parts.value(3);
        } else {
            if (parts.size() > 5) {
                m_diag.add(field.pos, u"an event line is type | start | end | place | info"_s);
                return;
            }
            typeIndex = resolve(m_eventTypes, parts.value(0), u"event type"_s, field.pos);
            if (typeIndex < 0) {
                if (parts.value(0).isEmpty())
                    m_diag.add(field.pos, u"an event names its type (an event-type key)"_s);
                return;
            }
            e.type = m_model.eventTypes[size_t(typeIndex)].code;
            e.start = date(parts.value(1), field.pos);
            e.end = date(parts.value(2), field.pos);
            e.place = resolve(m_places, parts.value(3), u"place"_s, field.pos);
            e.info = parts.value(4);
        }
        m_model.events.push_back(e);
    }

    void fillQuestion(const SourceBlock &b, const BlockFields &f)
    {
        QuizEntry q;
        q.pos = b.pos;
        q.at = f.positions();
        bool ok = false;
        q.chapter = f.value(u"chapter"_s).toInt(&ok);
        if (!ok || q.chapter < 1 || q.chapter > 3)
            m_diag.add(f.pos(u"chapter"_s), u"a question needs a chapter 1, 2 or 3"_s);
        const QString refers = f.value(u"refers"_s);
        if (refers.isEmpty() || refers == u"persons")
            q.refers = 1;
        else if (refers == u"dynasties")
            q.refers = 2;
        else
            m_diag.add(f.pos(u"refers"_s), u"refers is persons or dynasties, not \"%1\""_s.arg(refers));
        q.text = f.value(u"text"_s);
        if (q.text.isEmpty())
            m_diag.add(b.pos, u"a question needs a text"_s);
        q.explanation = f.value(u"explanation"_s);
        const QString right = f.value(u"right"_s);
        q.right = right.toInt(&ok);
        if (!ok)
            q.right = 0; // reported by the check, with the answer count
        if (right.isEmpty())
            m_diag.add(b.pos, u"a question needs \"right: <1..4>\""_s);
        for (const SourceField *a : f.all(u"answer"_s)) {
            const qsizetype bar = a->value.indexOf(u'|');
            if (bar < 0) {
                m_diag.add(a->pos, u"an answer is \"<key> | <text>\""_s);
                continue;
            }
            QuizAnswer answer;
            const QString key = a->value.left(bar).trimmed();
            answer.text = a->value.mid(bar + 1).trimmed();
            if (q.refers == 2)
                answer.target = resolve(m_dynasties, key, u"dynasty"_s, a->pos);
            else
                answer.target = resolve(m_persons, key, u"person"_s, a->pos);
            if (answer.text.isEmpty())
                m_diag.add(a->pos, u"an answer needs a text"_s);
            q.answers.push_back(answer);
            q.answerPos.push_back(a->pos);
        }
        m_model.questions.push_back(q);
    }

    void linkChildren()
    {
        for (size_t i = 0; i < m_model.persons.size(); ++i) {
            const PersonEntry &p = m_model.persons[i];
            for (int parent : {p.father, p.mother})
                if (parent >= 0)
                    m_model.persons[size_t(parent)].children.push_back(int(i));
        }
    }

    QDir m_dir;
    Diagnostics &m_diag;
    SampleModel m_model;
    std::vector<SourceBlock> m_blocks;
    KeyIndex m_titles, m_causes, m_eventTypes, m_dynasties, m_places, m_persons;
    std::map<std::pair<int, int>, size_t> m_marriageByPair;
};

} // namespace

QStringList SampleLoader::sourceFiles(const QString &dataDir)
{
    const QDir dir(dataDir);
    QStringList files{u"classifiers.txt"_s, u"places.txt"_s};
    for (const QString &sub : {u"persons"_s, u"quiz"_s}) {
        QStringList names = QDir(dir.filePath(sub)).entryList({u"*.txt"_s}, QDir::Files);
        std::sort(names.begin(), names.end());
        for (const QString &n : names)
            files << sub + u'/' + n;
    }
    return files;
}

SampleModel SampleLoader::load(const QString &dataDir, Diagnostics &diagnostics)
{
    return Loader(dataDir, diagnostics).run();
}

} // namespace lineo::mksample
