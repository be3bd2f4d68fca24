#include "cardreport.h"

#include "parentcode.h"

#include "db/picture/imgdb.h"
#include "report/reportengine.h"
#include "report/reportsource.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace lineo {

using namespace report;

namespace {

const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor LightRed(224, 64, 64);
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
const QColor Olive(128, 128, 0);
const QColor Purple(128, 0, 128);
const QColor DarkRed(139, 0, 0);
const QColor Grey(192, 192, 192);

const QString Legend = u"(Имя  Отчество  Фамилия,  Прозвище,  Год рождения  -  Год смерти)"_s;
const QString SpouseLegend = u"(Имя Отчество Фамилия,  Прозвище, Год рождения - Год смерти)"_s;

constexpr double Width = 718;        // between the margins
constexpr double Row = 18;

ReportObject text(double x, double y, double w, const QString &memo, const QFont &font = reportFont(10),
                  const QColor &color = Qt::black, bool stretch = false)
{
    ReportObject o;
    o.rect = QRectF(x, y, w, Row);
    o.memo = memo;
    o.font = font;
    o.color = color;
    o.stretch = stretch;
    return o;
}

ReportObject checkBox(double x, double y, const QString &memo)
{
    ReportObject o;
    o.kind = ObjectKind::CheckBox;
    o.rect = QRectF(x, y + 2, 14, 14);
    o.memo = memo;
    return o;
}

// A list section: its title and legend over one line per row.
ReportGroup listSection(const QString &source, const QString &title, const QColor &color, const QString &row,
                        const QColor &rowColor = Qt::black)
{
    ReportGroup g;
    g.source = source;
    g.header = band(Row + 8, {text(0, 6, 260, title, reportFont(10, true, true), color), text(260, 6, Width - 260, Legend)});
    g.data = band(Row, {text(16, 0, Width - 16, row, reportFont(10), rowColor, true)});
    return g;
}

void closeAll(std::initializer_list<Dataset *> datasets)
{
    for (Dataset *d : datasets)
        d->close();
}

} // namespace

CardReport::CardReport(PersonCard &card)
    : m_card(card), m_children2(card.NamesTable().database()), m_childrenNP(card.NamesTable().database())
{
}

QString CardReport::childrenOfMarriageStatement()
{
    return QStringList{u"select n.name1, n.birth_year, n.name_id, n.name2, n.surname, n.nickname,"_s,
                       u"n.father_id, n.mother_id, n.sex, n.Pr_Foto, n.Pr_AddInfo, n.Birth_Year, n.Death_Year,"_s,
                       u"n.NoChildren"_s, u"from names01 n"_s, u"where (n.father_id = :Father) or (n.mother_id = :Mother)"_s}
        .join(u'\n');
}

QString CardReport::childrenWithoutSecondParentStatement(qint64 code, bool man)
{
    QString sql = u"Select n.Name1, n.Name2, n.Surname, n.NickName, n.Birth_Year, n.Death_Year,"_s +
                  u"n.Father_ID, n.Mother_ID From names01 n "_s;
    if (man)
        sql += u"Where n.Father_ID = "_s + QString::number(code) +
               u" AND ((n.Mother_ID<1) Or (n.Mother_ID>1000000) Or (n.Mother_ID Is Null))"_s;
    else
        sql += u"Where n.Mother_ID = "_s + QString::number(code) +
               u" AND ((n.Father_ID<1) Or (n.Father_ID>1000000) Or (n.Father_ID Is Null))"_s;
    return sql;
}

QString CardReport::childLegend(bool hasChildren)
{
    return hasChildren ? u"(Имя Отчество Фамилия,  Прозвище, Год рождения - Год смерти)"_s : u"Нет"_s;
}

Picture CardReport::firstPicture(PersonCard &card)
{
    if (card.FotoTbl().count() == 0)
        return {};
    const QVariant foto = card.FotoTbl().foto(1);
    return foto.isNull() ? Picture() : ImgDB::decode(foto.toByteArray());
}

void CardReport::openRelatives()
{
    Dataset &names = m_card.NamesTable();
    const auto column = [&](const QString &c) { return m_card.hasPerson() ? names.asInteger(c) : qint64(0); };
    const qint64 code = m_card.personCode();
    const qint64 fatherCode = column(u"Father_ID"_s);
    const qint64 motherCode = column(u"Mother_ID"_s);
    const auto openWith = [](Dataset &d, std::initializer_list<std::pair<QString, QVariant>> params) {
        if (d.isOpen())
            return;
        for (const auto &[name, value] : params)
            d.setParam(name, value);
        d.open();
    };
    openWith(m_card.FatherQuery(), {{u"Father_id"_s, parentParameter(fatherCode)}});
    openWith(m_card.MotherQuery(), {{u"Mather_id"_s, parentParameter(motherCode)}});
    openWith(m_card.FBrothersQuery(), {{u"name_id"_s, parentParameter(fatherCode)}});
    openWith(m_card.MBrothersQuery(), {{u"name_id"_s, parentParameter(motherCode)}});
    openWith(m_card.SpouseQuery(), {{u"Spouse"_s, code}});
    const auto found = [](const Dataset &d) { return d.isOpen() && !d.isEmpty(); };
    Dataset &father = m_card.FatherQuery();
    Dataset &mother = m_card.MotherQuery();
    // A parent that is not known is bound as NULL rather than -1, so that the persons stored
    // with a parent code of -1 are nobody's relatives.
    openWith(m_card.RodnyeQuery(), {{u"id"_s, code},
                                    {u"father"_s, found(father) ? parentParameter(fatherCode) : QVariant()},
                                    {u"mother"_s, found(mother) ? parentParameter(motherCode) : QVariant()}});

    // Children of each marriage: a detail of the spouses, the other party of the marriage
    // being the child's second parent.
    const bool man = m_card.sex() == 1;
    m_children2.close();
    m_children2.clearMaster();
    m_children2.setSql(childrenOfMarriageStatement());
    m_children2.setParam(u"Father"_s, man ? QVariant(code) : QVariant());
    m_children2.setParam(u"Mother"_s, man ? QVariant() : QVariant(code));
    m_children2.setMaster(
        &m_card.SpouseQuery(),
        [code](const Dataset &spouse) {
            const qint64 own = spouse.asInteger(u"Own_ID"_s);
            return QVariant(own == code ? spouse.asInteger(u"Spouse_ID"_s) : own);
        },
        man ? u"mother_id"_s : u"father_id"_s);
    m_children2.open();

    m_childrenNP.close();
    m_childrenNP.setSql(childrenWithoutSecondParentStatement(code, man));
    m_childrenNP.open();

    // Cousins: the father's side in the first six parameters, the mother's in the other six;
    // unknown codes bound as NULL, as above.
    Dataset &cousins = m_card.DvourQuery();
    if (!cousins.isOpen()) {
        const auto side = [&](Dataset &parent, const QString &suffix) {
            const bool present = found(parent);
            const auto known = [&](const QString &c) { return parentParameter(parent.asInteger(c)); };
            cousins.setParam(u"id"_s + suffix, present ? QVariant(parent.asInteger(u"Name_ID"_s)) : QVariant());
            cousins.setParam(u"father"_s + suffix, present ? known(u"Father_ID"_s) : QVariant());
            cousins.setParam(u"mother"_s + suffix, present ? known(u"Mother_ID"_s) : QVariant());
        };
        side(father, QString());
        side(mother, u"m"_s);
        cousins.open();
    }

    m_card.Events_PlaceTable().close();
    m_card.Events_PlaceTable().open();
    m_card.EventsQuery().close();
    m_card.EventsQuery().setParam(u"id"_s, code);
    m_card.EventsQuery().open();
}

void CardReport::closeRelatives()
{
    m_children2.close();
    m_children2.clearMaster();
    closeAll({&m_card.FatherQuery(), &m_card.MotherQuery(), &m_card.FBrothersQuery(), &m_card.MBrothersQuery(),
              &m_card.SpouseQuery(), &m_children2, &m_childrenNP, &m_card.RodnyeQuery(), &m_card.DvourQuery(),
              &m_card.EventsQuery()});
}

PreparedReport CardReport::prepare(const Picture &picture)
{
    struct Closer
    {
        CardReport *report;
        ~Closer() { report->closeRelatives(); }
    } closer{this};

    openRelatives();

    const ReportTemplate t = cardTemplate();
    ReportEngine engine(t);
    DatasetSource names(m_card.NamesTable()), titles(m_card.TitlesTable()), father(m_card.FatherQuery()),
        mother(m_card.MotherQuery()), fBrothers(m_card.FBrothersQuery()), mBrothers(m_card.MBrothersQuery()),
        spouses(m_card.SpouseQuery()), children(m_children2), childrenNP(m_childrenNP), rodnye(m_card.RodnyeQuery()),
        dvour(m_card.DvourQuery()), events(m_card.EventsQuery()), birthPlace(m_card.BirthPlaceTable());
    events.setDateOnly({u"Start_Date"_s, u"End_Date"_s});
    MemorySource dynasty({u"Short_Value"_s});
    dynasty.addRow({m_card.dynastyText()});
    MemorySource death({u"Reason"_s});
    death.addRow({m_card.deathReasonText()});
    const std::pair<const char *, ReportSource *> sources[] = {
        {"NamesTable", &names},       {"TitlesTable", &titles},         {"FatherQuery", &father},
        {"MotherQuery", &mother},     {"FBrothersQuery", &fBrothers},   {"MBrothersQuery", &mBrothers},
        {"SpouseQuery", &spouses},    {"ChildrenQuery2", &children},    {"ChildrenNPQuery", &childrenNP},
        {"RodnyeQuery", &rodnye},     {"DvourQuery", &dvour},           {"EventsQuery", &events},
        {"BirthPlaceTable", &birthPlace}, {"DynastyTable", &dynasty},   {"ClassDeathTable", &death}};
    for (const auto &[name, source] : sources)
        engine.setSource(QString::fromLatin1(name), source);
    engine.setOnEnterRect([this, &picture](FillObject &object) {
        const QString first = object.memo.value(0).trimmed();
        if (first == u"[Child]"_s)
            object.memo = QStringList{childLegend(m_children2.isOpen() && !m_children2.isEmpty())};
        else if (first == u"[Picture]"_s && !picture.isNull())
            object.picture = picture;
    });
    return engine.prepare();
}

PreparedReport CardReport::prepareNotes()
{
    const ReportTemplate t = notesTemplate();
    ReportEngine engine(t);
    DatasetSource notes(m_card.NamesAddInfoTable());
    engine.setSource(u"NamesAddInfoTable"_s, &notes);
    return engine.prepare();
}

ReportTemplate CardReport::cardTemplate()
{
    ReportTemplate t;
    t.name = u"Анкета персоны"_s;
    Band footer = band(24, {text(0, 4, Width, u"Страница [PAGE#] из [TOTALPAGES]"_s)});
    footer.objects[0].align = Qt::AlignRight | Qt::AlignVCenter;
    t.pageFooter = footer;

    // 1. The person.
    {
        const double labelW = 150, valueX = 150, valueW = 380, lineW = 530;
        std::vector<ReportObject> o;
        double y = 0;
        const auto labelled = [&](const QString &label, const QString &value, const QFont &font) {
            o.push_back(text(0, y, labelW, label));
            o.push_back(text(valueX, y, valueW, value, font));
            y += Row + 2;
        };
        labelled(u"Имя :"_s, u"[NamesTable.\"Name1\"]"_s, reportFont(11, true));
        labelled(u"Отчество :"_s, u"[NamesTable.\"Name2\"]"_s, reportFont(11, true));
        labelled(u"Фамилия :"_s, u"[NamesTable.\"Surname\"]"_s, reportFont(11, true));
        labelled(u"Пол :"_s, u"[Pol]"_s, reportFont(10, true, true));
        labelled(u"Род/Династия/Дом :"_s, u"[DynastyTable.\"Short_Value\"]"_s, reportFont(10, true));
        y += 6;
        const auto line = [&](const QString &memo, bool stretch = false) {
            o.push_back(text(0, y, lineW, memo, reportFont(10), Qt::black, stretch));
            y += Row;
        };
        line(u"Год рождения :  [NamesTable.\"Birth_Year\"]"_s);
        line(u"Дата рождения : [NamesTable.\"Birth_Date\"]"_s);
        line(u"Родился до (год) :  [NamesTable.\"Birth_Before_Year\"]"_s);
        line(u"Родился до (дата) :  [NamesTable.\"Birth_Before_Date\"]"_s);
        y += 6;
        line(u"Место рождения :  [BirthPlaceTable.\"Pla\u0441e\"]"_s, true);
        line(u"Примечание :          [BirthPlaceTable.\"Add_Info\"]"_s, true);
        y += 6;
        line(u"Год Смерти :  [NamesTable.\"Death_Year\"]"_s);
        line(u"Дата смерти : [NamesTable.\"Death_Date\"]"_s);
        line(u"Умер до (год) :  [NamesTable.\"Death_Before_Year\"]"_s);
        line(u"Умер до (дата) : [NamesTable.\"Death_Before_Date\"]"_s);
        y += 6;
        line(u"Причина смерти :  [ClassDeathTable.\"Reason\"]"_s, true);
        line(u"Дополнительная информация :  [NamesTable.\"Death_reason\"]"_s, true);
        y += 6;
        line(u"Год последнего упоминания :  [NamesTable.\"Last_Year\"]"_s);
        line(u"Дата последнего упоминания :  [NamesTable.\"Last_Date\"]"_s);
        y += 6;
        o.push_back(text(0, y, 120, u"Бездетный (ая) :  "_s));
        o.push_back(checkBox(122, y, u"[NamesTable.\"NoChildren\"]"_s));
        o.push_back(text(180, y, 160, u"Основатель династии :  "_s));
        o.push_back(checkBox(342, y, u"[NamesTable.\"First_In_Family\"]"_s));
        y += Row + 6;
        o.push_back(text(0, y, Width, u"Происхождение :  [NamesTable.\"Origin\"]"_s, reportFont(10), Qt::black, true));
        y += Row;
        o.push_back(text(0, y, Width, u"Прозвище :  [NamesTable.\"NickName\"]"_s, reportFont(10), Qt::black, true));
        y += Row;
        o.push_back(text(0, y, Width, u"Территория владения или проживания : [NamesTable.\"Geo_Name\"]"_s, reportFont(10),
                         Qt::black, true));
        y += Row;
        o.push_back(text(0, y, Width, u"Звание (должность) : [NamesTable.\"Zvanie\"]"_s, reportFont(10), Qt::black, true));
        y += Row + 8;
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = u"Picture1"_s;
        picture.memo = u"[Picture]"_s;
        picture.rect = QRectF(Width - 170, 0, 170, 210);
        picture.frames = FrameAll;
        o.push_back(picture);
        Band person = band(y, std::move(o));
        person.beforePrint = [](ReportContext &c) {
            c.setVariable(u"Pol"_s, c.text(u"NamesTable"_s, u"Sex"_s) == u"1"_s ? u"Мужской"_s : u"Женский"_s);
        };
        ReportGroup g;
        g.data = person;
        t.groups.push_back(g);
    }

    // 2. Titles.
    {
        ReportGroup g;
        g.source = u"TitlesTable"_s;
        g.header = band(Row + 6, {text(0, 4, 300, u"Титул :"_s, reportFont(10, true, true)),
                                  text(310, 4, Width - 310, u"Дополнение к титулу :"_s, reportFont(10, true))});
        g.data = band(Row, {text(0, 0, 300, u"[TitlesTable.\"ClassTitle\"]"_s, reportFont(10), Qt::black, true),
                            text(310, 0, Width - 310, u"[TitlesTable.\"Title_Add\"]"_s, reportFont(10), Qt::black, true)});
        t.groups.push_back(g);
    }

    // 3. Parents, always.
    {
        std::vector<ReportObject> o;
        double y = 8;
        const auto parent = [&](const QString &title, const QColor &color, const QString &query, const QString &nameLine,
                                const QString &nick, const QString &years) {
            o.push_back(text(0, y, 70, title, reportFont(10, true, true), color));
            o.push_back(text(70, y, Width - 70, nameLine, reportFont(10), Qt::black, true));
            y += Row;
            o.push_back(text(70, y, Width - 70, nick, reportFont(10), Qt::black, true));
            y += Row;
            o.push_back(text(70, y, Width - 70, u"Имя по территории  :  [%1.\"Geo_Name\"]"_s.arg(query), reportFont(10),
                             Qt::black, true));
            y += Row;
            o.push_back(text(70, y, Width - 70, years));
            y += Row + 6;
        };
        parent(u"Отец : "_s, Navy, u"FatherQuery"_s,
               u"[FatherQuery.\"Name1\"]  [FatherQuery.\"Name2\"]   [FatherQuery.\"Surname\"]"_s,
               u"Прозвище :  [FatherQuery.\"NickName\"]"_s,
               u"Год рождения :  [FatherQuery.\"Birth_Year\"]      Год смерти :  [FatherQuery.\"Death_Year\"]"_s);
        parent(u"Мать  : "_s, Maroon, u"MotherQuery"_s,
               u"[MotherQuery.\"Name1\"]  [MotherQuery.\"Name2\"]  [MotherQuery.\"Surname\"]"_s,
               u"Прозвище : [MotherQuery.\"NickName\"]"_s,
               u"Год рождения : [MotherQuery.\"Birth_Year\"]       Год смерти :  [MotherQuery.\"Death_Year\"]"_s);
        ReportGroup g;
        g.data = band(y, std::move(o));
        t.groups.push_back(g);
    }

    // 4a, 4b. Uncles and aunts.
    t.groups.push_back(listSection(u"FBrothersQuery"_s, u"Дяди и тети по отцовской линии :"_s, Navy,
                                   u"[FBrothersQuery.\"Name1\"]   [FBrothersQuery.\"Name2\"]   [FBrothersQuery.\"SurName\"],  "
                                   "[FBrothersQuery.\"NickName\"], [FBrothersQuery.\"Birth_Year\"]  -  [FBrothersQuery.\"Death_Year\"]"_s));
    t.groups.push_back(listSection(u"MBrothersQuery"_s, u"Дяди и тети по материнской линии :"_s, LightRed,
                                   u"[MBrothersQuery.\"Name1\"]   [MBrothersQuery.\"Name2\"]   [MBrothersQuery.\"SurName\"],  "
                                   "[MBrothersQuery.\"NickName\"], [MBrothersQuery.\"Birth_Year\"]  -  [MBrothersQuery.\"Death_Year\"]"_s));

    // 4c. Spouses with the children of each marriage.
    {
        ReportGroup g;
        g.source = u"SpouseQuery"_s;
        g.header = band(Row + 8, {text(0, 6, 260, u"Супруги :"_s, reportFont(10, true, true), Purple),
                                  text(260, 6, Width - 260, SpouseLegend)});
        std::vector<ReportObject> o;
        double y = 4;
        o.push_back(text(16, y, Width - 16,
                         u"[SpouseQuery.\"Name1\"]   [SpouseQuery.\"Name2\"]   [SpouseQuery.\"SurName\"],  "
                         "[SpouseQuery.\"NickName\"], [SpouseQuery.\"Birth_Year\"]  -  [SpouseQuery.\"Death_Year\"]"_s,
                         reportFont(10, true, true), DarkRed, true));
        y += Row;
        o.push_back(text(32, y, 130, u"Бракосочетание : "_s, reportFont(10, false, true)));
        o.push_back(text(170, y, 200, u"Год события :  [SpouseQuery.\"Start_Year\"]"_s));
        o.push_back(text(380, y, 250, u"Дата события :  [SpouseQuery.\"Start_Date\"]"_s));
        y += Row;
        o.push_back(text(170, y, 200, u"Год окончания :  [SpouseQuery.\"End_Year\"]"_s));
        o.push_back(text(380, y, 250, u"Дата окончания :  [SpouseQuery.\"End_Date\"]"_s));
        y += Row;
        o.push_back(text(170, y, Width - 170, u"Место :  [SpouseQuery.\"Place\"]"_s, reportFont(10), Qt::black, true));
        y += Row;
        o.push_back(text(170, y, 170, u"Морганистический брак"_s));
        o.push_back(checkBox(342, y, u"[SpouseQuery.\"Morg\"]"_s));
        y += Row;
        o.push_back(text(170, y, Width - 170, u"Доп. информация : [SpouseQuery.\"Add_Info\"]"_s, reportFont(10), Qt::black, true));
        y += Row;
        o.push_back(text(32, y, 60, u"Дети : "_s, reportFont(10, true, true)));
        ReportObject child = text(92, y, Width - 92, u"[Child]"_s);
        child.name = u"Child"_s;
        o.push_back(child);
        y += Row;
        g.data = band(y, std::move(o));
        ReportGroup kids;
        kids.source = u"ChildrenQuery2"_s;
        kids.data = band(Row, {text(48, 0, Width - 48,
                                    u"[ChildrenQuery2.\"Name1\"]  [ChildrenQuery2.\"Name2\"] [ChildrenQuery2.\"SurName\"],  "
                                    "[ChildrenQuery2.\"nickname\"],  [ChildrenQuery2.\"Birth_Year\"] - [ChildrenQuery2.\"Death_Year\"]"_s,
                                    reportFont(10), Qt::black, true)});
        g.details.push_back(kids);
        t.groups.push_back(g);
    }

    // 4d, 4e, 4f.
    t.groups.push_back(listSection(u"ChildrenNPQuery"_s, u"Дети без второго супруга :"_s, Green,
                                   u"[ChildrenNPQuery.\"Name1\"]  [ChildrenNPQuery.\"Name2\"]  [ChildrenNPQuery.\"Surname\"],  "
                                   "[ChildrenNPQuery.\"NickName\"],  [ChildrenNPQuery.\"Birth_Year\"] - [ChildrenNPQuery.\"Death_Year\"]"_s));
    t.groups.push_back(listSection(u"RodnyeQuery"_s, u"Родные братья и сестры :"_s, Blue,
                                   u"[RodnyeQuery.\"Name1\"]  [RodnyeQuery.\"Name2\"]  [RodnyeQuery.\"SurName\"],  "
                                   "[RodnyeQuery.\"NickName\"], [RodnyeQuery.\"Birth_Year\"] -  [RodnyeQuery.\"Death_Year\"]"_s));
    t.groups.push_back(listSection(u"DvourQuery"_s, u"Двоюродные братья и сестры :"_s, Olive,
                                   u"[DvourQuery.\"Name1\"]  [DvourQuery.\"Name2\"]   [DvourQuery.\"SurName\"], "
                                   "[DvourQuery.\"NickName\"], [DvourQuery.\"Birth_Year\"] - [DvourQuery.\"Death_Year\"]"_s,
                                   Olive));

    // 6. Events: a grey table.
    {
        struct Column
        {
            double x, w;
            QString head, field;
        };
        const std::vector<Column> columns = {
            {0, 120, u"Событие"_s, u"Short_Value"_s},      {120, 120, u"Место"_s, u"Place"_s},
            {240, 50, u"Год\nначала"_s, u"start_year"_s},   {290, 50, u"Год\nконца"_s, u"end_year"_s},
            {340, 74, u"Дата\nначала"_s, u"Start_Date"_s}, {414, 74, u"Дата\nконца"_s, u"End_Date"_s},
            {488, Width - 488, u"Дополнительная информация"_s, u"Add_Info"_s}};
        std::vector<ReportObject> heads, cells;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            ReportObject h = text(c.x, 10, c.w, c.head, i == 0 ? reportFont(10, true, true) : reportFont(10));
            h.rect.setHeight(34);
            h.align = Qt::AlignHCenter | Qt::AlignVCenter;
            h.fill = Grey;
            h.frames = FrameAll;
            heads.push_back(h);
            ReportObject cell = text(c.x, 0, c.w, u"[EventsQuery.\"%1\"]"_s.arg(c.field), reportFont(10), Qt::black, true);
            cell.frames = FrameAll;
            cells.push_back(cell);
        }
        ReportGroup g;
        g.source = u"EventsQuery"_s;
        g.header = band(44, std::move(heads));
        g.data = band(Row, std::move(cells));
        g.data->equalHeights = true;
        t.groups.push_back(g);
    }
    return t;
}

ReportTemplate CardReport::notesTemplate()
{
    ReportTemplate t;
    t.name = u"Примечания"_s;
    Band footer = band(24, {text(0, 4, Width, u"Страница [PAGE#] из [TOTALPAGES]"_s)});
    footer.objects[0].align = Qt::AlignRight | Qt::AlignVCenter;
    t.pageFooter = footer;
    ReportObject rich;
    rich.kind = ObjectKind::RichText;
    rich.rect = QRectF(0, 0, Width, Row);
    rich.memo = u"[NamesAddInfoTable.\"Add_Info\"]"_s;
    rich.font = reportFont(10);
    rich.stretch = true;
    ReportGroup g;
    g.source = u"NamesAddInfoTable"_s;
    g.data = band(Row, {rich});
    g.data->allowSplit = true;
    t.groups.push_back(g);
    return t;
}

} // namespace lineo
