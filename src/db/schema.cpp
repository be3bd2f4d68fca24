#include "schema.h"

#include <QDate>
#include <QDateTime>

#include <stdexcept>

namespace lineo::schema {

using namespace Qt::StringLiterals;

namespace {

using jet::ColumnType;

Column lng(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Long}; }
Column shrt(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Short}; }
Column txt(const char16_t *name, int chars) { return {QString::fromUtf16(name), ColumnType::Text, chars}; }
Column date(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::DateTime}; }
Column yesNo(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Bool}; }
Column memo(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Memo}; }
Column ole(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::OLE}; }
Column autoNumber(const char16_t *name) { return {QString::fromUtf16(name), ColumnType::Long, 0, true}; }
Column required(Column c)
{
    c.required = true;
    return c;
}

std::vector<Table> buildTables()
{
    std::vector<Table> t;
    t.push_back({u"Names01"_s, {
        required(lng(u"Name_ID")), lng(u"Father_ID"), lng(u"Mother_ID"),
        txt(u"Name1", 32), txt(u"Name2", 32), txt(u"Surname", 64), txt(u"NickName", 64),
        txt(u"Geo_Name", 64), txt(u"Origin", 64), shrt(u"Dinasty"), shrt(u"Sex"),
        shrt(u"Birth_Year"), shrt(u"Gr_Birth_Year"), date(u"Birth_Date"), date(u"Gr_Birth_Date"),
        shrt(u"Birth_Before_Year"), shrt(u"Gr_Birth_Before_Year"),
        date(u"Birth_Before_Date"), date(u"Gr_Birth_Before_Date"),
        shrt(u"Death_Year"), shrt(u"Gr_Death_Year"), date(u"Death_Date"), date(u"Gr_Death_Date"),
        txt(u"Death_reason", 64), shrt(u"Death_ID"),
        shrt(u"Last_Year"), shrt(u"Gr_Last_Year"), date(u"Last_Date"), date(u"Gr_Last_Date"),
        shrt(u"Death_Before_Year"), shrt(u"Gr_Death_Before_Year"),
        date(u"Death_Before_Date"), date(u"Gr_Death_Before_Date"),
        shrt(u"Koleno"), txt(u"Zvanie", 64), yesNo(u"NoChildren"), yesNo(u"First_In_Family"),
        shrt(u"Pr_AddInfo"), lng(u"Pr_Foto"), yesNo(u"PrD")}});
    t.push_back({u"Spouses"_s, {
        lng(u"Own_ID"), lng(u"Spouse_ID"), txt(u"Place", 64), txt(u"Add_Info", 100),
        date(u"Start_Date"), date(u"Gr_Start_Date"), date(u"End_Date"), date(u"Gr_End_DAte"),
        shrt(u"Start_Year"), shrt(u"Gr_Start_Year"), shrt(u"End_Year"), shrt(u"Gr_End_Year"),
        yesNo(u"Morg"), shrt(u"PrDel")}});
    t.push_back({u"Events"_s, {
        lng(u"Event_ID"), lng(u"Name_ID_1"), shrt(u"Event_Type"), shrt(u"Start_Year"),
        shrt(u"End_Year"), date(u"Start_Date"), date(u"End_Date"), txt(u"Add_Info", 128),
        lng(u"Place_ID")}});
    t.push_back({u"ClassEvents"_s, {shrt(u"ID"), txt(u"Short_Value", 50), txt(u"Long_Value", 50)}});
    t.push_back({u"Events_Place"_s, {
        autoNumber(u"ID"), txt(u"Place", 128), txt(u"Capital", 50), txt(u"Add_Info", 128), ole(u"Foto")}});
    t.push_back({u"Fotos"_s, {autoNumber(u"ID"), lng(u"Name_id"), lng(u"Place"), memo(u"Memos"), ole(u"Foto")}});
    t.push_back({u"Names_AddInfo"_s, {autoNumber(u"Код"), lng(u"Name_ID"), ole(u"Add_Info")}});
    // The fourth letter of "Plaсe" is the Cyrillic es (U+0441).
    t.push_back({u"BirthPlace"_s, {lng(u"Name_ID"), txt(u"Pla\u0441e", 128), txt(u"Add_Info", 255)}});
    t.push_back({u"Titles"_s, {lng(u"Name_ID"), shrt(u"Title_ID"), txt(u"Title_Add", 48)}});
    t.push_back({u"ClassTitles"_s, {shrt(u"CLASS_ID"), txt(u"SHORT_VALU", 32), txt(u"LONG_VALUE", 128)}});
    t.push_back({u"Classifiers"_s, {
        shrt(u"Class_Type"), shrt(u"Class_ID"), txt(u"Short_Value", 32), txt(u"Long_Value", 128)}});
    t.push_back({u"Dynasty"_s, {shrt(u"Class_ID"), txt(u"Short_Value", 32), txt(u"Long_Value", 128)}});
    t.push_back({u"ClassDeath"_s, {shrt(u"ID"), txt(u"Reason", 128)}});
    t.push_back({u"Tests"_s, {
        shrt(u"TestPart_ID"), memo(u"Question"),
        txt(u"Answer1", 255), txt(u"Answer2", 255), txt(u"Answer3", 255), txt(u"Answer4", 255),
        lng(u"ID_1"), lng(u"ID_2"), lng(u"ID_3"), lng(u"ID_4"), shrt(u"RightAnswer"),
        memo(u"RightAnswerText"), lng(u"ID_R"), shrt(u"PR_P_D")}});
    return t;
}

} // namespace

const Column *Table::column(const QString &name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns[size_t(i)];
}

int Table::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const std::vector<Table> &tables()
{
    static const std::vector<Table> all = buildTables();
    return all;
}

const Table *table(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace lineo::schema

namespace lineo {

namespace {

[[noreturn]] void reject(const QString &what)
{
    throw std::invalid_argument(what.toStdString());
}

QString fold(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

LineoFileBuilder::LineoFileBuilder(const QString &path) : m_writer(std::make_unique<jet::JetWriter>(path))
{
    for (const schema::Table &t : schema::tables()) {
        std::vector<jet::WriterColumn> columns;
        Entry e;
        e.table = &t;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const schema::Column &c = t.columns[i];
            columns.push_back({c.name, c.type, c.maxChars, c.autoNumber, c.required});
            e.columnByName.insert(c.name, int(i));
            e.columnByFoldedName.insert(fold(c.name), int(i));
        }
        e.handle = m_writer->addTable(t.name, columns);
        m_entryByFoldedName.insert(fold(t.name), int(m_entries.size()));
        m_entries.push_back(std::move(e));
    }
}

LineoFileBuilder::~LineoFileBuilder() = default;

void LineoFileBuilder::setPassword(const QString &password) { m_writer->setPassword(password); }
void LineoFileBuilder::setCreationDate(double jetDate) { m_writer->setCreationDate(jetDate); }
void LineoFileBuilder::setDatabaseKey(uint32_t key) { m_writer->setDatabaseKey(key); }

const LineoFileBuilder::Entry &LineoFileBuilder::entry(const QString &table) const
{
    const auto it = m_entryByFoldedName.constFind(fold(table));
    if (it == m_entryByFoldedName.cend())
        reject(QStringLiteral("no table %1 in the person database").arg(table));
    return m_entries[size_t(*it)];
}

LineoFileBuilder::Entry &LineoFileBuilder::entry(const QString &table)
{
    return const_cast<Entry &>(std::as_const(*this).entry(table));
}

int LineoFileBuilder::tableHandle(const QString &table) const
{
    return entry(table).handle;
}

void LineoFileBuilder::setTableDates(const QString &table, double dateCreate, double dateUpdate)
{
    Entry &e = entry(table);
    e.options.dateCreate = dateCreate;
    e.options.dateUpdate = dateUpdate;
    m_writer->setTableOptions(e.handle, e.options);
}

void LineoFileBuilder::setTableOptions(const QString &table, const jet::WriterTableOptions &options)
{
    Entry &e = entry(table);
    e.options = options;
    m_writer->setTableOptions(e.handle, e.options);
}

jet::WriterTableOptions LineoFileBuilder::tableOptions(const QString &table) const
{
    return entry(table).options;
}

jet::Value LineoFileBuilder::toValue(const schema::Table &table, int column, const QVariant &value)
{
    using jet::ColumnType;
    using jet::Value;
    const schema::Column &c = table.columns[size_t(column)];
    if (!value.isValid() || value.isNull())
        return Value::null();
    auto wrong = [&]() {
        reject(QStringLiteral("table %1, column %2: cannot store a %3 value")
                   .arg(table.name, c.name, QLatin1String(value.typeName())));
    };
    const int type = value.typeId();
    switch (c.type) {
    case ColumnType::Bool:
        if (type == QMetaType::Bool)
            return Value::fromBool(value.toBool());
        if (value.canConvert<qlonglong>() && type != QMetaType::QString)
            return Value::fromBool(value.toLongLong() != 0);
        wrong();
        break;
    case ColumnType::Byte:
    case ColumnType::Short:
    case ColumnType::Long: {
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            if (d != double(qlonglong(d)))
                wrong();
            return Value::fromInt(qlonglong(d));
        }
        if (type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QDate
            || type == QMetaType::QDateTime)
            wrong();
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok)
            wrong();
        return Value::fromInt(n);
    }
    case ColumnType::Money:
    case ColumnType::Float:
    case ColumnType::Double: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || type == QMetaType::QString)
            wrong();
        return Value::fromDouble(d);
    }
    case ColumnType::DateTime:
        if (type == QMetaType::QDate) {
            const QDate d = value.toDate();
            return Value::fromDate(jet::toJetDate(d.year(), d.month(), d.day()));
        }
        if (type == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            const QDate d = dt.date();
            return Value::fromDate(jet::toJetDate(d.year(), d.month(), d.day(), dt.time().msecsSinceStartOfDay()));
        }
        if (type == QMetaType::Double)
            return Value::fromDate(value.toDouble());
        wrong();
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        if (type == QMetaType::QString)
            return Value::fromText(value.toString());
        wrong();
        break;
    case ColumnType::Binary:
    case ColumnType::OLE:
        if (type == QMetaType::QByteArray)
            return Value::fromBytes(value.toByteArray());
        wrong();
        break;
    default:
        wrong();
    }
    return Value::null();
}

void LineoFileBuilder::addRow(const QString &table, const QVariantMap &values)
{
    const Entry &e = m_lastEntry && m_lastEntry->table->name == table ? *m_lastEntry : entry(table);
    m_lastEntry = &e;
    m_row.assign(e.table->columns.size(), jet::Value::null());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Names as written need no folding.
        auto c = e.columnByName.constFind(it.key());
        if (c == e.columnByName.cend()) {
            c = e.columnByFoldedName.constFind(fold(it.key()));
            if (c == e.columnByFoldedName.cend())
                reject(QStringLiteral("table %1 has no column %2").arg(e.table->name, it.key()));
        }
        m_row[size_t(*c)] = toValue(*e.table, *c, it.value());
    }
    m_writer->addRow(e.handle, m_row);
}

void LineoFileBuilder::addRow(const QString &table, const QVariantList &values)
{
    const Entry &e = entry(table);
    if (size_t(values.size()) > e.table->columns.size())
        reject(QStringLiteral("table %1 has %2 columns, the row %3 values")
                   .arg(e.table->name).arg(e.table->columns.size()).arg(values.size()));
    m_row.assign(e.table->columns.size(), jet::Value::null());
    for (qsizetype i = 0; i < values.size(); ++i)
        m_row[size_t(i)] = toValue(*e.table, int(i), values[i]);
    m_writer->addRow(e.handle, m_row);
}

bool LineoFileBuilder::finish(QString *error)
{
    return m_writer->finish(error);
}

} // namespace lineo
