#include "lcareport.h"

#include "report/reportengine.h"
#include "report/reportsource.h"

using namespace Qt::StringLiterals;

namespace lineo {

using namespace report;

namespace {

const QColor Navy(0, 0, 128);
const QColor Teal(0, 128, 128);
const QColor Person2(64, 128, 128);
const QColor Maroon(128, 0, 0);

ReportObject text(double x, double y, double w, double h, const QString &memo, const QFont &font, const QColor &color,
                  unsigned frames = 0)
{
    ReportObject o;
    o.rect = QRectF(x, y, w, h);
    o.memo = memo;
    o.font = font;
    o.color = color;
    o.frames = frames;
    return o;
}

QString year(const std::optional<int> &value)
{
    const int v = value.value_or(0);
    return v == 0 ? u"?"_s : QString::number(v).left(4);
}

QVariant optional(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant optional(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

ReportGroup pathReport(const QString &source, const QColor &color)
{
    ReportGroup g;
    g.source = source;
    ReportObject name = text(97, 0, 243, 20, u"[%1.\"NameFull\"]"_s.arg(source), reportFont(10), color, FrameBottom);
    name.stretch = true;
    g.data = band(20, {text(0, 0, 52, 20, u"[LINE#]"_s, reportFont(10), color, FrameBottom),
                       text(52, 0, 45, 20, u"[%1.\"Name_ID\"]"_s.arg(source), reportFont(10), color, FrameBottom), name});
    g.data->equalHeights = true;
    return g;
}

} // namespace

QString LcaReport::personLine(const LcaPersonEntry &person)
{
    QString line = person.name1 + u' ' + person.name2 + u' ' + person.surname;
    if (!person.nickName.isEmpty())
        line += u" ("_s + person.nickName + u')';
    return line + u'(' + year(person.birthYear) + u'-' + year(person.deathYear) + u')';
}

ReportTemplate LcaReport::reportTemplate(bool withKinship)
{
    ReportTemplate t;
    t.name = u"Общие предки"_s;
    t.marginLeft = t.marginTop = t.marginRight = t.marginBottom = 0;
    const QFont normal = reportFont(10);
    const QFont bold = reportFont(10, true);
    const QFont heading = reportFont(12, true);
    const QString names = u"Имя,Отчество,Фамилия,(Прозвище),(Годы жизни)"_s;

    // The persons; the kinship line under them moves the ancestors' heading down.
    const double shift = withKinship ? 24 : 0;
    std::vector<ReportObject> title = {
        text(55, 46, 692, 20, u"Персона 1"_s, heading, Navy),
        text(57, 67, 36, 18, u"Код"_s, normal, Navy),
        text(110, 67, 64, 18, u"Династия"_s, normal, Navy),
        text(236, 67, 511, 18, names, normal, Navy),
        text(57, 85, 54, 18, u"[Kod1]"_s, bold, Navy),
        text(111, 85, 119, 36, u"[Dyn1]"_s, bold, Navy),
        text(233, 85, 514, 36, u"[Pers1]"_s, bold, Navy),
        text(56, 124, 692, 20, u"Персона 2"_s, heading, Person2),
        text(57, 144, 36, 18, u"Код"_s, normal, Teal),
        text(114, 144, 64, 18, u"Династия"_s, normal, Teal),
        text(234, 144, 513, 18, names, normal, Teal),
        text(57, 163, 54, 18, u"[Kod2]"_s, bold, Teal),
        text(113, 163, 119, 36, u"[Dyn2]"_s, bold, Teal),
        text(236, 163, 514, 36, u"[Pers2]"_s, bold, Teal),
    };
    if (withKinship)
        title.push_back(text(56, 201, 692, 20, u"[Kinship]"_s, reportFont(10, true, true), Qt::black));
    ReportObject ancestors = text(56, 203 + shift, 692, 30, u"Общие предки заданных персон"_s, heading, Maroon);
    ancestors.align = Qt::AlignLeft | Qt::AlignVCenter;
    title.push_back(ancestors);

    ReportGroup persons;
    persons.data = band(247 + shift, std::move(title));
    t.groups.push_back(persons);

    struct Column
    {
        double x, w;
        QString title, field;
    };
    const std::vector<Column> columns = {
        {54, 38, u"Код"_s, u"Name_ID"_s},       {95, 100, u"Имя"_s, u"Name1"_s},
        {195, 100, u"Отчество"_s, u"Name2"_s},  {295, 120, u"Фамилия"_s, u"Surname"_s},
        {415, 120, u"Прозвище"_s, u"NickName"_s}, {537, 120, u"Династия"_s, u"Dynasty"_s},
        {659, 35, u"г. р."_s, u"Birth_Year"_s}, {698, 35, u"г.см."_s, u"Death_Year"_s}};
    std::vector<ReportObject> heads, cells;
    for (const Column &c : columns) {
        heads.push_back(text(c.x, 0, c.w, 20, c.title, normal, Maroon, FrameBottom));
        ReportObject cell = text(c.x, 0, c.w, 20, u"[ResultTable.\"%1\"]"_s.arg(c.field), bold, Maroon, FrameBottom);
        cell.stretch = true;
        cells.push_back(cell);
    }
    ReportGroup result;
    result.source = u"ResultTable"_s;
    result.headerWithoutRows = true;
    result.header = band(20, std::move(heads));
    result.data = band(20, std::move(cells));
    result.data->equalHeights = true;

    // The paths beside each other, each under its heading and titles.
    const QFont pathHeading = reportFont(10, true, true, true);
    std::vector<ReportObject> footer;
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? 48 : 400;
        const QColor color = side == 0 ? Navy : Person2;
        ReportObject heading = text(x, 10, 345, 20, u"Дерево потомков от общих предков до Персоны%1"_s.arg(side + 1),
                                    pathHeading, color);
        heading.stretch = true;
        footer.push_back(heading);
        const double sx = x + 1;
        for (const auto &[dx, w, caption] : {std::tuple{0.0, 52.0, u"Колено"_s}, std::tuple{52.0, 45.0, u"Код"_s},
                                             std::tuple{97.0, 243.0, u"Персона"_s}}) {
            ReportObject head = text(sx + dx, 32, w, 20, caption, normal, color, FrameBottom);
            head.align = Qt::AlignLeft | Qt::AlignVCenter;
            footer.push_back(head);
        }
        ReportObject sub;
        sub.kind = ObjectKind::SubReport;
        sub.rect = QRectF(sx, 52, side == 0 ? 341 : 344, 20);
        sub.subReport.push_back(pathReport(side == 0 ? u"PathTbl1"_s : u"PathTbl2"_s, color));
        footer.push_back(sub);
    }
    result.footer = band(100, std::move(footer));
    t.groups.push_back(result);

    Band pageFooter = band(32, {text(0, 6, 745, 20, u"Страница [PAGE#] из [TOTALPAGES]"_s, normal, Qt::black)});
    pageFooter.objects[0].align = Qt::AlignRight | Qt::AlignVCenter;
    t.pageFooter = pageFooter;
    return t;
}

PreparedReport LcaReport::prepare(const LcaPersonEntry &person1, const LcaPersonEntry &person2, const LcaResult &result,
                                  const QString &kinshipLine)
{
    const ReportTemplate t = reportTemplate(!kinshipLine.isEmpty());
    ReportEngine engine(t);
    engine.setVariable(u"Kod1"_s, QString::number(person1.code));
    engine.setVariable(u"Kod2"_s, QString::number(person2.code));
    engine.setVariable(u"Dyn1"_s, person1.dynasty);
    engine.setVariable(u"Dyn2"_s, person2.dynasty);
    engine.setVariable(u"Pers1"_s, personLine(person1));
    engine.setVariable(u"Pers2"_s, personLine(person2));
    engine.setVariable(u"Kinship"_s, kinshipLine);

    MemorySource ancestors({u"Name_ID"_s, u"Name1"_s, u"Name2"_s, u"Surname"_s, u"NickName"_s, u"Dynasty"_s,
                            u"Birth_Year"_s, u"Death_Year"_s});
    for (const LcaAncestorRow &a : result.resultTable)
        ancestors.addRow({a.nameId, optional(a.name1), optional(a.name2), optional(a.surname), optional(a.nickName),
                          optional(a.dynasty), optional(a.birthYear), optional(a.deathYear)});
    MemorySource path1({u"Name_ID"_s, u"NameFull"_s}), path2({u"Name_ID"_s, u"NameFull"_s});
    for (const LcaPathRow &r : result.pathTbl1)
        path1.addRow({r.nameId, r.nameFull});
    for (const LcaPathRow &r : result.pathTbl2)
        path2.addRow({r.nameId, r.nameFull});
    engine.setSource(u"ResultTable"_s, &ancestors);
    engine.setSource(u"PathTbl1"_s, &path1);
    engine.setSource(u"PathTbl2"_s, &path2);
    return engine.prepare();
}

} // namespace lineo
