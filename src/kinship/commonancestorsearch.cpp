#include "commonancestorsearch.h"

#include "lcawalk.h"
#include "pedigree.h"

#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"
#include "db/person/lifedates.h"
#include "db/connection/lineodatabase.h"
#include "db/person/personcaption.h"

#include <QElapsedTimer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

constexpr qsizetype PathTextLength = 250;

std::optional<int> optionalInt(const Dataset &row, const QString &column)
{
    if (row.isNull(column))
        return std::nullopt;
    return int(row.asInteger(column));
}

// Person code → generations up from one person; open addressing, codes above 0.
class GenerationMap
{
public:
    GenerationMap() { rehash(64); }

    // False when the code is there already.
    bool insert(qint32 code, int generations)
    {
        if ((m_size + 1) * 2 > m_codes.size())
            rehash(m_codes.size() * 2);
        const size_t s = slot(code);
        if (m_codes[s] == code)
            return false;
        m_codes[s] = code;
        m_generations[s] = generations;
        ++m_size;
        return true;
    }
    // -1 when the code is not there.
    int find(qint32 code) const
    {
        if (code <= 0)
            return -1;
        const size_t s = slot(code);
        return m_codes[s] == code ? m_generations[s] : -1;
    }

private:
    size_t slot(qint32 code) const
    {
        size_t s = (quint32(code) * 0x9E3779B1u) & m_mask;
        while (m_codes[s] != 0 && m_codes[s] != code)
            s = (s + 1) & m_mask;
        return s;
    }
    void rehash(size_t capacity)
    {
        std::vector<qint32> codes(capacity, 0);
        std::vector<int> generations(capacity, 0);
        codes.swap(m_codes);
        generations.swap(m_generations);
        m_mask = capacity - 1;
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] != 0) {
                const size_t s = slot(codes[i]);
                m_codes[s] = codes[i];
                m_generations[s] = generations[i];
            }
    }

    std::vector<qint32> m_codes;
    std::vector<int> m_generations;
    size_t m_mask = 0;
    size_t m_size = 0;
};

// A person's ancestors by the shortest line: levels[g] holds those g generations up (levels[0]
// the person).
struct Ancestry
{
    GenerationMap generations;
    std::vector<std::vector<qint32>> levels;
};

// The climb ends with the generation in which `until` is reached.
Ancestry ancestryOf(const Pedigree &links, qint32 person, qint32 until)
{
    Ancestry a;
    a.generations.insert(person, 0);
    a.levels.push_back({person});
    for (int g = 1; a.generations.find(until) < 0; ++g) {
        std::vector<qint32> next;
        for (const qint32 child : a.levels.back())
            for (const qint32 parent : {links.father(child), links.mother(child)})
                if (parent > 0 && a.generations.insert(parent, g))
                    next.push_back(parent);
        if (next.empty())
            break;
        a.levels.push_back(std::move(next));
    }
    return a;
}

quint64 pairKey(qint32 a, qint32 b)
{
    if (a > b)
        std::swap(a, b);
    return quint64(quint32(a)) << 32 | quint32(b);
}

} // namespace

CommonAncestorSearch::CommonAncestorSearch(LineoDatabase *database) : m_database(database) {}

CommonAncestorSearch::~CommonAncestorSearch() = default;

void CommonAncestorSearch::setProgress(Progress progress)
{
    m_progress = std::move(progress);
}

void CommonAncestorSearch::requestStop()
{
    // Handed to the walk at its next entry (see run); the walk may not exist yet.
    m_stop.store(true, std::memory_order_relaxed);
}

QString CommonAncestorSearch::elapsedText(qint64 milliseconds)
{
    // Hundredths of a second rounded half up on the exact decimal value, so that no binary
    // fraction decides (61005 ms is 61.01) and no locale gives a comma.
    const qint64 hundredths = (std::max<qint64>(milliseconds, 0) + 5) / 10;
    const qint64 cents = hundredths % 100;
    return u"Всего: "_s + QString::number(hundredths / 100) + u'.' + (cents < 10 ? u"0"_s : QString())
           + QString::number(cents) + u"  cек."_s;
}

QString CommonAncestorSearch::missingPersonMessage(int side)
{
    return side == 1 ? u"Задайте 1-ю персону!"_s : u"Задайте 2-ю персону!"_s;
}

QString CommonAncestorSearch::notFoundMessage()
{
    return u"   Персона с таким номером отсутствует в данной версии базы\r                     Введите другой номер !"_s;
}

QString CommonAncestorSearch::noneWarning()
{
    return u"Данные об общих предках заданных персон ОТСУТСТВУЮТ !"_s;
}

QString CommonAncestorSearch::stoppedWarning()
{
    return u"Поиск общих предков был остановлен ! "_s;
}

QString CommonAncestorSearch::pathText(const QString &caption, const QString &lifeDates)
{
    return QString(caption + lifeDates).left(PathTextLength);
}

void CommonAncestorSearch::openTables()
{
    const std::shared_ptr<WorkingCopy> copy = m_database ? m_database->workingCopy() : nullptr;
    if (!copy)
        throw SqlError(u"База данных не открыта"_s);
    if (copy == m_tablesCopy && m_names && m_names->isOpen() && m_dynasty && m_dynasty->isOpen())
        return;
    m_tablesCopy.reset();
    if (!m_names)
        m_names = std::make_unique<Dataset>(m_database);
    if (!m_dynasty)
        m_dynasty = std::make_unique<Dataset>(m_database);
    m_names->openTable(u"Names01"_s);
    m_dynasty->openTable(u"Dynasty"_s);
    m_tablesCopy = copy;
}

std::optional<QString> CommonAncestorSearch::dynastyOf(const Dataset &person)
{
    if (person.isNull(u"Dinasty"_s) || !m_dynasty->locate(u"Class_ID"_s, person.asInteger(u"Dinasty"_s)))
        return std::nullopt;
    return m_dynasty->asText(u"Short_Value"_s);
}

std::optional<LcaPersonEntry> CommonAncestorSearch::lookup(qint32 code)
{
    openTables();
    Dataset &row = *m_names;
    if (!row.locate(u"Name_ID"_s, code))
        return std::nullopt;
    LcaPersonEntry e;
    e.code = code;
    e.surname = row.asText(u"Surname"_s);
    e.name1 = row.asText(u"Name1"_s);
    e.name2 = row.asText(u"Name2"_s);
    e.nickName = row.asText(u"NickName"_s);
    e.dynasty = dynastyOf(row).value_or(QString());
    e.birthYear = optionalInt(row, u"Birth_Year"_s);
    e.deathYear = optionalInt(row, u"Death_Year"_s);
    e.text = personCaption(row) + calculateLifeDatesT(row);
    return e;
}

KinSex CommonAncestorSearch::sexOf(qint32 code)
{
    openTables();
    if (!m_names->locate(u"Name_ID"_s, code) || m_names->isNull(u"Sex"_s))
        return KinSex::Unknown;
    return kinSexOf(m_names->asInteger(u"Sex"_s));
}

std::optional<KinshipDegree> CommonAncestorSearch::kinshipDegree(const Pedigree &links, qint32 p1, qint32 p2,
                                                                 qint32 ancestorId)
{
    if (p1 <= 0 || p2 <= 0 || ancestorId <= 0)
        return std::nullopt;
    const Ancestry up[2] = {ancestryOf(links, p1, ancestorId), ancestryOf(links, p2, ancestorId)};
    KinshipDegree degree;
    degree.n1 = up[0].generations.find(ancestorId);
    degree.n2 = up[1].generations.find(ancestorId);
    if (degree.n1 < 0 || degree.n2 < 0)
        return std::nullopt;
    // One person entered twice: the walk meets at the parents, but no kinship is there to name.
    if (p1 == p2)
        degree.n1 = degree.n2 = 0;
    if (degree.n1 == 0 || degree.n2 == 0)
        return degree;
    const int n[2] = {degree.n1, degree.n2};

    // The ancestors met at the same generations, and the parent pairs of their children on
    // shortest lines to each person: a pair found on both sides is a couple.
    std::unordered_set<qint32> met;
    for (const qint32 code : up[0].levels[size_t(n[0])])
        if (up[1].generations.find(code) == n[1])
            met.insert(code);
    std::unordered_set<quint64> pairs[2];
    bool otherUnknown = false;
    int asFather = 0;
    int asMother = 0;
    for (int side = 0; side < 2; ++side)
        for (const qint32 child : up[side].levels[size_t(n[side] - 1)]) {
            const qint32 father = links.father(child);
            const qint32 mother = links.mother(child);
            if (!met.contains(father) && !met.contains(mother))
                continue;
            pairs[side].insert(pairKey(father, mother));
            if (father == ancestorId || mother == ancestorId) {
                (father == ancestorId ? asFather : asMother) += 1;
                if (father <= 0 || mother <= 0)
                    otherUnknown = true;
            }
        }

    // Couples joined; each group left is one line of kinship.
    std::unordered_map<qint32, qint32> group;
    for (const qint32 code : met)
        group[code] = code;
    const auto root = [&group](qint32 code) {
        while (group[code] != code)
            code = group[code] = group[group[code]];
        return code;
    };
    bool ancestorInCouple = false;
    for (const quint64 key : pairs[0]) {
        if (!pairs[1].contains(key))
            continue;
        const qint32 a = qint32(key >> 32);
        const qint32 b = qint32(key & 0xffffffffu);
        if (!met.contains(a) || !met.contains(b) || a == b)
            continue;
        group[root(a)] = root(b);
        if (a == ancestorId || b == ancestorId)
            ancestorInCouple = true;
    }
    std::unordered_set<qint32> groups;
    for (const qint32 code : met)
        groups.insert(root(code));
    degree.twoLines = groups.size() > 1;
    if (!ancestorInCouple) {
        if (otherUnknown) {
            degree.bloodUnknown = true;
        } else {
            degree.halfBlood = true;
            degree.ancestorSex = asMother == 0 ? KinSex::Male : asFather == 0 ? KinSex::Female : KinSex::Unknown;
        }
    }
    return degree;
}

std::optional<LcaKinship> CommonAncestorSearch::kinship(qint32 p1, qint32 p2, qint32 ancestorId)
{
    const Pedigree &links = pedigree();
    if (!links.contains(p1) || !links.contains(p2))
        return std::nullopt;
    const std::optional<KinshipDegree> degree = kinshipDegree(links, p1, p2, ancestorId);
    if (!degree)
        return std::nullopt;
    LcaKinship k;
    k.degree = *degree;
    k.names = nameKinship(k.degree, sexOf(p1), sexOf(p2));
    k.line = kinshipLine(k.names);
    return k;
}

const Pedigree &CommonAncestorSearch::pedigree()
{
    const std::shared_ptr<WorkingCopy> copy = m_database ? m_database->workingCopy() : nullptr;
    if (!copy)
        throw SqlError(u"База данных не открыта"_s);
    if (!m_pedigree || copy != m_pedigreeCopy) {
        m_walk.reset();
        m_pedigree.reset();
        m_pedigreeCopy.reset();
        m_pedigree = std::make_unique<Pedigree>(Pedigree::load(*copy));
        m_pedigreeCopy = copy;
    }
    return *m_pedigree;
}

LcaResult CommonAncestorSearch::describe(const LcaTrace &trace)
{
    LcaResult result;
    result.outcome = trace.outcome;
    result.statistics = trace.statistics;
    if (trace.outcome == LcaOutcome::None) {
        result.warning = noneWarning();
        return result;
    }
    if (trace.outcome == LcaOutcome::Stopped) {
        result.warning = stoppedWarning();
        return result;
    }
    openTables();
    Dataset &row = *m_names;
    result.resultTable.reserve(trace.ancestors.size());
    for (const qint32 code : trace.ancestors) {
        LcaAncestorRow r;
        r.nameId = code;
        if (row.locate(u"Name_ID"_s, code)) {
            r.name1 = row.asText(u"Name1"_s);
            r.name2 = row.asText(u"Name2"_s);
            r.surname = row.asText(u"Surname"_s);
            r.nickName = row.asText(u"NickName"_s);
            r.dinasty = optionalInt(row, u"Dinasty"_s);
            r.birthYear = optionalInt(row, u"Birth_Year"_s);
            r.deathYear = optionalInt(row, u"Death_Year"_s);
            r.dynasty = dynastyOf(row);
        }
        result.resultTable.push_back(std::move(r));
    }
    const auto completePath = [&row](const std::vector<qint32> &codes) {
        std::vector<LcaPathRow> path;
        path.reserve(codes.size());
        for (const qint32 code : codes) {
            LcaPathRow p;
            p.nameId = code;
            if (row.locate(u"Name_ID"_s, code))
                p.nameFull = pathText(personCaption(row), calculateLifeDatesT(row));
            path.push_back(std::move(p));
        }
        return path;
    };
    result.pathTbl1 = completePath(trace.path1);
    result.pathTbl2 = completePath(trace.path2);
    return result;
}

LcaResult CommonAncestorSearch::run(qint32 p1, qint32 p2)
{
    QElapsedTimer timer;
    timer.start();
    struct ClearStop
    {
        std::atomic<bool> &stop;
        ~ClearStop() { stop.store(false, std::memory_order_relaxed); }
    } clearStop{m_stop};

    const Pedigree &links = pedigree();
    openTables();
    if (!m_walk)
        m_walk = std::make_unique<LcaWalk>(links);
    LcaWalk &walk = *m_walk;
    walk.setProgress([this, &walk, &timer](const LcaStatistics &statistics) {
        if (m_stop.exchange(false, std::memory_order_relaxed))
            walk.requestStop();
        if (m_progress)
            m_progress(elapsedText(timer.elapsed()), statistics);
    });
    if (m_stop.exchange(false, std::memory_order_relaxed))
        walk.requestStop();
    const LcaTrace trace = walk.run(p1, p2);
    walk.setProgress({});

    LcaResult result = describe(trace);
    result.elapsedMs = timer.elapsed();
    result.elapsedText = elapsedText(result.elapsedMs);
    return result;
}

} // namespace lineo
