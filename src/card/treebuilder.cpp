#include "treebuilder.h"

#include "cardstatements.h"
#include "parentcode.h"

#include "db/dataset/dataset.h"
#include "db/person/lifedates.h"
#include "db/person/personcaption.h"

#include <QElapsedTimer>

#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// The columns a node is made from, looked up once per statement.
struct Columns
{
    int code = -1, sex = -1, father = -1, mother = -1, name1 = -1, name2 = -1, surname = -1, nick = -1;
    int birth = -1, death = -1, foto = -1, addInfo = -1, noChildren = -1;
    bool ready = false;

    void lookUp(const Dataset &ds)
    {
        if (ready)
            return;
        code = ds.fieldIndex(u"Name_ID"_s);
        sex = ds.fieldIndex(u"Sex"_s);
        father = ds.fieldIndex(u"Father_ID"_s);
        mother = ds.fieldIndex(u"Mother_ID"_s);
        name1 = ds.fieldIndex(u"Name1"_s);
        name2 = ds.fieldIndex(u"Name2"_s);
        surname = ds.fieldIndex(u"Surname"_s);
        nick = ds.fieldIndex(u"NickName"_s);
        birth = ds.fieldIndex(u"Birth_Year"_s);
        death = ds.fieldIndex(u"Death_Year"_s);
        foto = ds.fieldIndex(u"Pr_Foto"_s);
        addInfo = ds.fieldIndex(u"Pr_AddInfo"_s);
        noChildren = ds.fieldIndex(u"NoChildren"_s);
        ready = true;
    }
};

QVariant cell(const Dataset &ds, int row, int field)
{
    return field < 0 ? QVariant() : ds.valueAt(row, field);
}

QString textCell(const Dataset &ds, int row, int field)
{
    return field < 0 ? QString() : ds.textAt(row, field);
}

} // namespace

TreeStop::State &TreeStop::state(TreeKind kind)
{
    static State descendants;
    static State ancestors;
    return kind == TreeKind::Descendants ? descendants : ancestors;
}

TreeOptions TreeOptions::initial(TreeKind kind)
{
    TreeOptions options;
    options.depth = kind == TreeKind::Descendants ? 1 : 3;
    return options;
}

struct TreeBuilder::Queries
{
    explicit Queries(LineoDatabase *db) : person(db), children(db), spouses(db), father(db), mother(db)
    {
        person.setSql(CardStatements::person());
        children.setSql(CardStatements::children());
        spouses.setSql(CardStatements::spouses());
        father.setSql(CardStatements::father());
        mother.setSql(CardStatements::mother());
    }

    Dataset person, children, spouses, father, mother;
    Columns personColumns, childColumns, spouseColumns, fatherColumns, motherColumns;

    enum Which { Person, Children, Father, Mother };
    Dataset &dataset(int which)
    {
        return which == Person ? person : which == Children ? children : which == Father ? father : mother;
    }
    Columns &columns(int which)
    {
        return which == Person ? personColumns : which == Children ? childColumns : which == Father ? fatherColumns : motherColumns;
    }
};

struct TreeBuilder::Row
{
    qint32 code = 0, sex = 0, father = 0, mother = 0;
    TreeNodeStore::NodeTexts texts;
};

TreeBuilder::TreeBuilder(LineoDatabase *database, TreeKind kind) : m_kind(kind), m_q(std::make_unique<Queries>(database)) {}

TreeBuilder::~TreeBuilder()
{
    if (m_running)
        finish();
}

QString TreeBuilder::counterText(TreeKind kind, int count)
{
    return (kind == TreeKind::Descendants ? u"Всего потомков: "_s : u"Всего предков: "_s) + QString::number(count);
}

QString TreeBuilder::timeTextEmpty()
{
    return u"Всего: "_s;
}

QString TreeBuilder::timeText(qint64 elapsedMs)
{
    // The c of the unit is the Latin letter.
    return timeTextEmpty() + QString::number(double(elapsedMs) / 1000.0, 'f', 2) + u"  cек."_s;
}

QString TreeBuilder::stoppedWarning()
{
    return u"Построение дерева было остановлено! "_s;
}

TreeResult TreeBuilder::build(qint64 rootCode, const TreeOptions &options, TreeNodeStore &store)
{
    if (begin(rootCode, options, store))
        resume(-1);
    return m_result;
}

bool TreeBuilder::stopRequested()
{
    if (TreeStop::isRequested(m_kind))
        m_result.stopped = true;
    return m_result.stopped;
}

// Lets the caller in (the time label, the counter, its messages); false when stopped.
bool TreeBuilder::step()
{
    if (m_progress)
        m_progress(TreeProgress{m_timer.elapsed(), m_result.count});
    return !stopRequested();
}

void TreeBuilder::finish()
{
    m_result.elapsedMs = m_timer.elapsed();
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_store = nullptr;
    m_running = false;
    TreeStop::leave(m_kind);
}

QString TreeBuilder::spousesOf(qint32 code)
{
    QString text;
    Dataset &s = m_q->spouses;
    s.close();
    s.setParam(u"Spouse"_s, code);
    s.open();
    Columns &c = m_q->spouseColumns;
    c.lookUp(s);
    for (int r = 0; r < s.recordCount(); ++r) {
        text += u" - "_s + textCell(s, r, c.name1) + u' ' + textCell(s, r, c.name2) + u' ' + textCell(s, r, c.surname);
        const QString nick = textCell(s, r, c.nick);
        if (!nick.isEmpty())
            text += u'(' + nick + u')';
        text += calculateLifeDatesT(cell(s, r, c.birth).toInt(), cell(s, r, c.death).toInt());
        ++m_result.count;
    }
    return text;
}

TreeBuilder::Row TreeBuilder::rowOf(int which, int r, bool root)
{
    const Dataset &ds = m_q->dataset(which);
    Columns &c = m_q->columns(which);
    const TreeOptions &options = m_options;
    Row row;
    row.code = cell(ds, r, c.code).toInt();
    row.sex = cell(ds, r, c.sex).toInt();
    row.father = cell(ds, r, c.father).toInt();
    row.mother = cell(ds, r, c.mother).toInt();
    QString prefix;
    if (options.photo && cell(ds, r, c.foto).toLongLong() > 0)
        prefix.prepend(u"[Ф] "_s);
    if (options.notes && cell(ds, r, c.addInfo).toLongLong() > 0)
        prefix.prepend(u"[C] "_s);
    if (options.childless && cell(ds, r, c.noChildren).toBool())
        prefix.prepend(u"[X] "_s);
    if (options.code)
        prefix.prepend(u'[' + QString::number(row.code) + u"] "_s);
    const QString caption = personCaption(textCell(ds, r, c.name1), textCell(ds, r, c.name2),
                                           textCell(ds, r, c.surname), textCell(ds, r, c.nick));
    row.texts.display = prefix + caption;
    if (options.dates)
        row.texts.display += calculateLifeDatesT(cell(ds, r, c.birth).toInt(), cell(ds, r, c.death).toInt());
    // The root's caption is its display text.
    row.texts.captionStart = root ? 0 : prefix.size();
    row.texts.captionLength = root ? row.texts.display.size() : caption.size();
    if (m_kind == TreeKind::Descendants && options.spouses)
        row.texts.spouses = spousesOf(row.code);
    return row;
}

// Adds the rows of a statement under node; false when a stop cut them short.
bool TreeBuilder::addRows(int node, int which)
{
    const Dataset &ds = m_q->dataset(which);
    m_q->columns(which).lookUp(ds);
    const bool descendants = m_kind == TreeKind::Descendants;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const Row row = rowOf(which, r, false);
        m_store->add(node, row.code, row.sex, descendants ? 0 : row.father, descendants ? 0 : row.mother, row.texts);
        ++m_result.count;
        if (stopRequested())
            return false;
    }
    return true;
}

bool TreeBuilder::begin(qint64 rootCode, const TreeOptions &options, TreeNodeStore &store)
{
    if (m_running)
        finish();
    m_result = TreeResult{};
    m_result.count = 1;
    if (TreeStop::isRequested(m_kind))
        return false;
    m_result.started = true;
    m_running = true;
    TreeStop::enter(m_kind);
    m_store = &store;
    m_options = options;
    m_options.depth = TreeOptions::depthFromEdit(options.depth);
    if (m_kind == TreeKind::Ancestors)
        m_options.spouses = false;
    m_timer.start();
    store.clear();
    try {
        Dataset &person = m_q->person;
        person.close();
        person.setParam(u"HN_ID"_s, rootCode);
        person.open();
        if (person.isEmpty()) {
            finish();
            return true;
        }
        m_result.rootFound = true;
        m_q->personColumns.lookUp(person);
        const Row root = rowOf(Queries::Person, 0, true);
        const bool descendants = m_kind == TreeKind::Descendants;
        store.add(TreeNodeStore::NoNode, root.code, root.sex, descendants ? 0 : root.father, descendants ? 0 : root.mother,
                  root.texts);
    } catch (...) {
        finish();
        throw;
    }
    if (step())
        m_frames.push_back({0, 1, 0});
    return true;
}

bool TreeBuilder::resume(qint64 sliceMs)
{
    if (!m_running)
        return true;
    QElapsedTimer slice;
    slice.start();
    try {
        TreeNodeStore &store = *m_store;
        const bool descendants = m_kind == TreeKind::Descendants;
        // Expand, depth first without recursion: a frame is the run of children being walked.
        // Each slice takes one person at least.
        bool tookOne = false;
        while (!m_frames.empty() && !m_result.stopped) {
            if (tookOne && sliceMs >= 0 && slice.elapsed() >= sliceMs)
                return false;
            Frame &f = m_frames.back();
            if (f.next >= f.count || store.level(f.first + f.next) >= m_options.depth) {
                m_frames.pop_back();
                continue;
            }
            const int node = f.first + f.next++;
            tookOne = true;
            bool going = true;
            if (descendants) {
                const bool man = store.sex(node) == 1;
                if (!man && !m_options.femaleLine && node != 0)
                    continue;
                const QVariant own = parentParameter(store.code(node));
                Dataset &ch = m_q->children;
                ch.close();
                ch.setParam(u"Father"_s, man ? own : QVariant());
                ch.setParam(u"Mother"_s, man ? QVariant() : own);
                ch.open();
                going = addRows(node, Queries::Children);
            } else {
                for (const auto &[which, param, parentCode] :
                     {std::tuple{int(Queries::Father), u"Father_id"_s, store.fatherCode(node)},
                      std::tuple{int(Queries::Mother), u"Mather_id"_s, store.motherCode(node)}}) {
                    Dataset &ds = m_q->dataset(which);
                    ds.close();
                    ds.setParam(param, parentParameter(parentCode));
                    ds.open();
                    if (!addRows(node, which) || stopRequested()) {
                        going = false;
                        break;
                    }
                }
            }
            if (!going || !step())
                break;
            if (store.childCount(node) > 0)
                m_frames.push_back({store.child(node, 0), store.childCount(node), 0});
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return true;
}

} // namespace lineo
