#include "cardcommand.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "datasetoutput.h"

#include "card/personcard.h"
#include "db/connection/lineodatabase.h"
#include "db/dataset/dataset.h"
#include "db/richtext/rtfreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace lineo::cli {

namespace {

using Columns = std::vector<std::pair<QString, QString>>;   // field, title

const QString DateFormat = u"dd.MM.yyyy"_s;
const QString BirthPlaceColumn = u"Pla\u0441e"_s;

qint64 personCode(const Arguments &args)
{
    const QString text = args.positional().first();
    bool ok = false;
    const qint64 code = text.toLongLong(&ok);
    if (!ok || code < std::numeric_limits<qint32>::min() || code > std::numeric_limits<qint32>::max())
        throw CliError::usage(u"Код персоны должен быть целым числом: "_s + text);
    return code;
}

QJsonArray rowsJson(const Dataset &ds)
{
    QJsonArray rows;
    if (ds.isOpen())
        for (int r = 0; r < ds.recordCount(); ++r)
            rows.append(rowJson(ds, r));
    return rows;
}

QJsonValue firstRowJson(const Dataset &ds)
{
    return ds.isOpen() && !ds.isEmpty() ? QJsonValue(rowJson(ds, 0)) : QJsonValue(QJsonValue::Null);
}

// The person's row; without one, every column empty, as the empty card shows it.
QJsonObject personJson(const Dataset &names)
{
    if (!names.isEmpty())
        return rowJson(names, 0);
    QJsonObject empty;
    for (int f = 0; f < names.fieldCount(); ++f)
        empty.insert(names.field(f).name, QJsonValue::Null);
    return empty;
}

QString noteText(const PersonCard &card)
{
    const std::optional<QByteArray> note = card.noteBytes();
    return note ? RtfReader::plainText(*note) : QString();
}

QJsonObject cardJson(PersonCard &card)
{
    QJsonArray titles;
    Dataset &t = card.TitlesTable();
    for (int r = 0; r < t.recordCount(); ++r)
        titles.append(QJsonObject{{u"ClassTitle"_s, cellJson(t.valueAt(r, t.fieldIndex(u"ClassTitle"_s)))},
                                  {u"Title_Add"_s, cellJson(t.valueAt(r, t.fieldIndex(u"Title_Add"_s)))}});
    QJsonValue birthPlace = QJsonValue::Null;
    if (card.hasBirthPlace()) {
        const Dataset &b = card.BirthPlaceTable();
        birthPlace = QJsonObject{{BirthPlaceColumn, cellJson(b.value(BirthPlaceColumn))},
                                 {u"Add_Info"_s, cellJson(b.value(u"Add_Info"_s))}};
    }
    QJsonArray pictures;
    Dataset &f = card.FotoTbl().dataset();
    for (int r = 0; r < f.recordCount(); ++r)
        pictures.append(QJsonObject{{u"ID"_s, cellJson(f.valueAt(r, f.fieldIndex(u"ID"_s)))},
                                    {u"Place"_s, cellJson(f.valueAt(r, f.fieldIndex(u"Place"_s)))},
                                    {u"Memos"_s, cellJson(f.valueAt(r, f.fieldIndex(u"Memos"_s)))}});
    const std::optional<QByteArray> note = card.noteBytes();
    return QJsonObject{
        {u"caption"_s, card.caption()},
        {u"person"_s, personJson(card.NamesTable())},
        {u"dynasty"_s, card.dynastyText()},
        {u"deathReason"_s, card.deathReasonText()},
        {u"titles"_s, titles},
        {u"birthPlace"_s, birthPlace},
        {u"father"_s, firstRowJson(card.FatherQuery())},
        {u"mother"_s, firstRowJson(card.MotherQuery())},
        {u"fatherSiblings"_s, rowsJson(card.FBrothersQuery())},
        {u"motherSiblings"_s, rowsJson(card.MBrothersQuery())},
        {u"spouses"_s, rowsJson(card.SpouseQuery())},
        {u"children"_s, rowsJson(card.ChildrenQuery())},
        {u"siblings"_s, rowsJson(card.RodnyeQuery())},
        {u"cousins"_s, rowsJson(card.DvourQuery())},
        {u"events"_s, rowsJson(card.EventsQuery())},
        {u"pictures"_s, pictures},
        {u"note"_s, note ? QJsonValue(RtfReader::plainText(*note)) : QJsonValue(QJsonValue::Null)},
    };
}

// --- Text, page by page -----------------------------------------------------------------

class Page
{
public:
    explicit Page(QString *out) : m_out(out) {}

    void title(const QString &caption) { *m_out += u"\n== "_s + caption + u" ==\n"_s; }
    void line(const QString &label, const QString &value) { *m_out += label + u": "_s + value + u'\n'; }
    void field(const QString &label, const Dataset &ds, const QString &column)
    {
        line(label, ds.isOpen() && !ds.isEmpty() ? cellText(ds.value(column), DateFormat) : QString());
    }
    void table(const QString &caption, const Dataset &ds, const Columns &columns)
    {
        const int rows = ds.isOpen() ? ds.recordCount() : 0;
        *m_out += caption + u" ("_s + QString::number(rows) + u")\n"_s;
        if (rows == 0)
            return;
        QStringList head;
        for (const auto &c : columns)
            head << c.second;
        *m_out += u"  "_s + head.join(u'\t') + u'\n';
        for (int r = 0; r < rows; ++r) {
            QStringList cells;
            for (const auto &c : columns)
                cells << cellText(ds.valueAt(r, ds.fieldIndex(c.first)), DateFormat);
            *m_out += u"  "_s + cells.join(u'\t') + u'\n';
        }
    }

private:
    QString *m_out;
};

QString sexText(qint64 sex)
{
    return sex == 1 ? u"Мужской"_s : sex == 2 ? u"Женский"_s : QString();
}

QString cardText(PersonCard &card)
{
    QString out = u"Карточка: "_s + card.caption() + u'\n';
    Page page(&out);
    Dataset &n = card.NamesTable();

    page.title(u"Персона"_s);
    page.field(u"Имя"_s, n, u"Name1"_s);
    page.field(u"Отчество"_s, n, u"Name2"_s);
    page.field(u"Фамилия"_s, n, u"Surname"_s);
    page.line(u"Род - Династия -Дом"_s, card.dynastyText());
    page.line(u"Пол"_s, card.hasPerson() ? sexText(n.asInteger(u"Sex"_s)) : QString());
    page.field(u"Основатель династии"_s, n, u"First_In_Family"_s);
    page.field(u"Бездетный(ая)"_s, n, u"NoChildren"_s);
    page.field(u"Происхождение"_s, n, u"Origin"_s);
    page.field(u"Прозвище"_s, n, u"NickName"_s);
    page.field(u"Территория владения или проживания"_s, n, u"Geo_Name"_s);
    page.field(u"Звание (должность)"_s, n, u"Zvanie"_s);
    page.field(u"Код персоны"_s, n, u"Name_ID"_s);
    page.table(u"Титулы"_s, card.TitlesTable(), {{u"ClassTitle"_s, u"Титул"_s}, {u"Title_Add"_s, u"Дополнение к титулу"_s}});
    const std::pair<const char16_t *, const char16_t *> dates[] = {
        {u"Год рождения", u"Birth_Year"},
        {u"Дата рождения", u"Birth_Date"},
        {u"Родился до (год)", u"Birth_Before_Year"},
        {u"Родился до (дата)", u"Birth_Before_Date"},
        {u"Год смерти", u"Death_Year"},
        {u"Дата смерти", u"Death_Date"},
        {u"Умер до (год)", u"Death_Before_Year"},
        {u"Умер до (дата)", u"Death_Before_Date"},
        {u"Год последнего упоминания", u"Last_Year"},
        {u"Дата последнего упоминания", u"Last_Date"},
    };
    for (const auto &[label, column] : dates)
        page.field(QString::fromUtf16(label), n, QString::fromUtf16(column));
    page.line(u"Место рождения"_s, card.birthPlace());
    page.line(u"Примечание"_s, card.birthPlaceNote());
    page.line(u"Причина смерти"_s, card.deathReasonText());
    page.field(u"Дополнительная информация"_s, n, u"Death_reason"_s);
    page.table(u"Картинки"_s, card.FotoTbl().dataset(), {{u"ID"_s, u"ID"_s}, {u"Place"_s, u"Place"_s}, {u"Memos"_s, u"Memos"_s}});

    page.title(u"Родители, дяди и тети"_s);
    for (const auto &[label, ds] : {std::pair{u"Отец"_s, &card.FatherQuery()}, std::pair{u"Мать"_s, &card.MotherQuery()}}) {
        out += label + u":\n"_s;
        const std::pair<const char16_t *, const char16_t *> parent[] = {
            {u"  Фамилия", u"Surname"}, {u"  Имя", u"Name1"}, {u"  Отчество", u"Name2"}, {u"  Прозвище", u"NickName"},
            {u"  Имя по территории", u"Geo_Name"}, {u"  Год рождения", u"Birth_Year"}, {u"  Год смерти", u"Death_Year"},
            {u"  Код персоны", u"Name_ID"}};
        for (const auto &[l, column] : parent)
            page.field(QString::fromUtf16(l), *ds, QString::fromUtf16(column));
    }
    const Columns uncles = {{u"Name1"_s, u"Имя"_s}, {u"NickName"_s, u"Прозвище"_s}, {u"Birth_Year"_s, u"Год рождения"_s},
                            {u"Death_Year"_s, u"Год смерти"_s}, {u"Name_ID"_s, u"Код"_s}};
    page.table(u"Дяди и тети по отцовской линии"_s, card.FBrothersQuery(), uncles);
    page.table(u"Дяди и тети по материнской линии"_s, card.MBrothersQuery(), uncles);

    page.title(u"Супруги и дети"_s);
    page.table(u"Супруги"_s, card.SpouseQuery(),
               {{u"Name1"_s, u"Имя"_s}, {u"Name2"_s, u"Отчество"_s}, {u"Surname"_s, u"Фамилия"_s},
                {u"Birth_Year"_s, u"Год рождения"_s}, {u"Death_Year"_s, u"Год смерти"_s}, {u"Name_ID"_s, u"Код"_s},
                {u"Start_Year"_s, u"Год события"_s}, {u"End_Year"_s, u"Год окончания"_s},
                {u"Start_Date"_s, u"Дата события"_s}, {u"End_Date"_s, u"Дата окончания"_s},
                {u"Place"_s, u"Место события"_s}, {u"Add_Info"_s, u"Доп. информация"_s},
                {u"Morg"_s, u"Морганистический брак"_s}});
    page.table(u"Дети"_s, card.ChildrenQuery(),
               {{u"Name1"_s, u"Имя"_s}, {u"Surname"_s, u"Фамилия"_s}, {u"NickName"_s, u"Прозвище"_s},
                {u"Birth_Year"_s, u"Год рождения"_s}, {u"Death_Year"_s, u"Год смерти"_s}, {u"Name_ID"_s, u"Код"_s},
                {u"Father_ID"_s, u"Отец"_s}, {u"Mother_ID"_s, u"Мать"_s}});

    page.title(u"Братья и сестры"_s);
    const Columns siblings = {{u"Name1"_s, u"Имя"_s},          {u"Name2"_s, u"Отчество"_s},
                              {u"Surname"_s, u"Фамилия"_s},     {u"NickName"_s, u"Прозвище"_s},
                              {u"Birth_Year"_s, u"Год рождения"_s}, {u"Death_Year"_s, u"Год смерти"_s},
                              {u"Name_ID"_s, u"Код"_s}};
    page.table(u"Родные братья и сестры"_s, card.RodnyeQuery(), siblings);
    page.table(u"Двоюродные братья и сестры"_s, card.DvourQuery(), siblings);

    page.title(u"События"_s);
    page.table(u"События"_s, card.EventsQuery(),
               {{u"Short_Value"_s, u"Событие"_s}, {u"Place"_s, u"Место"_s}, {u"Start_Year"_s, u"Год начала"_s},
                {u"End_Year"_s, u"Год конца"_s}, {u"Start_Date"_s, u"Дата начала"_s}, {u"End_Date"_s, u"Дата конца"_s},
                {u"Add_Info"_s, u"Дополнительная информация"_s}});

    page.title(u"Примечания"_s);
    QString note = noteText(card);
    if (!note.isEmpty() && !note.endsWith(u'\n'))
        note += u'\n';
    out += note;
    return out;
}

} // namespace

int runCard(const Arguments &args, Console &console)
{
    const qint64 code = personCode(args);
    LineoDatabase db;
    openDatabase(db, args, console);
    PersonCard card(&db);
    card.load(code);
    // Every page, as the card reads them when they are selected.
    card.ShowParents();
    card.ShowChildren();
    card.ShowSpouse();
    card.ShowBrothers();
    card.ShowEvents();
    if (args.isSet(u"json"_s))
        console.out(QString::fromUtf8(QJsonDocument(cardJson(card)).toJson(QJsonDocument::Indented)));
    else
        console.out(cardText(card));
    if (!card.hasPerson())
        throw CliError(Failed, u"Персоны с кодом %1 нет в базе"_s.arg(code));
    return Ok;
}

} // namespace lineo::cli
