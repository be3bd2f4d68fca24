/*
 * Maps table and column names to positions and turns QVariants into Jet values before rows go to
 * the writer. The constructor creates each schema table in the writer and keeps an entry with its
 * handle, options and name lookups. An addRow call finds the entry, fills the scratch row m_row
 * through toValue and passes it on under the handle. A column has the same index in the schema,
 * the writer and m_row, so these orders must stay in step.
 */
#include "lineofilebuilder.h"

#include <QDate>
#include <QDateTime>

#include <stdexcept>

namespace lineo {

namespace {

// Ends the caller by exception, so code after a check that calls it may rely on the checked
// condition.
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
        // The entry keeps a pointer into the schema, so the tables must stay at the same address
        // while the builder lives.
        e.table = &t;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const schema::Column &c = t.columns[i];
            columns.push_back({c.name, c.type, c.maxChars, c.autoNumber, c.required});
            e.columnByName.insert(c.name, int(i));
            e.columnByFoldedName.insert(fold(c.name), int(i));
        }
        e.handle = m_writer->addTable(t.name, columns);
        // Taken before the push_back, the size is the index the new entry will get: 0 for the
        // first table.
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
    // as_const picks the const overload; without it this function would call itself without end.
    // Casting const away is allowed because the builder is not const here.
    return const_cast<Entry &>(std::as_const(*this).entry(table));
}

int LineoFileBuilder::tableHandle(const QString &table) const
{
    return entry(table).handle;
}

// Changes only the dates in the entry's copy and sends the whole set again, so options set earlier
// are kept.
void LineoFileBuilder::setTableDates(const QString &table, double dateCreate, double dateUpdate)
{
    Entry &e = entry(table);
    e.options.dateCreate = dateCreate;
    e.options.dateUpdate = dateUpdate;
    m_writer->setTableOptions(e.handle, e.options);
}

// Replaces the whole set, dates included; to change a single option, start from the result of
// tableOptions().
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
    // Throws through reject(), so no case continues past a call to it, and the return after the
    // switch is not reached.
    auto wrong = [&]() {
        reject(QStringLiteral("table %1, column %2: cannot store a %3 value")
                   .arg(table.name, c.name, QLatin1String(value.typeName())));
    };
    const int type = value.typeId();
    switch (c.type) {
    case ColumnType::Bool:
        if (type == QMetaType::Bool)
            return Value::fromBool(value.toBool());
        // A number is yes unless it is zero: 2 gives true, 0 gives false. Strings are excluded by
        // type because QVariant could convert them too.
        if (value.canConvert<qlonglong>() && type != QMetaType::QString)
            return Value::fromBool(value.toLongLong() != 0);
        wrong();
        break;
    case ColumnType::Byte:
    case ColumnType::Short:
    case ColumnType::Long: {
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            // A double passes only without a fraction: 3.0 is stored as 3, while 3.5 throws.
            if (d != double(qlonglong(d)))
                wrong();
            return Value::fromInt(qlonglong(d));
        }
        // toLongLong() would parse a string such as "12", so these types are refused before the
        // conversion is tried.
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
        // The type test is needed besides ok, since the string "1.5" converts without error.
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
            // The time of day goes along as milliseconds since midnight: 12:00 gives 43200000.
            // Date and time are taken as the QDateTime holds them, with no zone conversion.
            return Value::fromDate(jet::toJetDate(d.year(), d.month(), d.day(), dt.time().msecsSinceStartOfDay()));
        }
        // A plain double is taken to be a Jet date already and is stored unchanged.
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
    // Runs of rows for one table skip folding and lookup. The test is exact, so a name in another
    // letter case takes the slow path. The pointer stays valid because m_entries grows only in the
    // constructor.
    const Entry &e = m_lastEntry && m_lastEntry->table->name == table ? *m_lastEntry : entry(table);
    m_lastEntry = &e;
    // Starting from nulls also clears what a row that threw halfway left behind; such a row never
    // reaches the writer.
    m_row.assign(e.table->columns.size(), jet::Value::null());
    // Two keys differing only in case fill the same column, and the later in map order wins:
    // "NAME1" sorts before "Name1", so the value of "Name1" stays.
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
    // Checked before the row is touched, so the index i below stays within the columns. With 5
    // columns and 3 values the last two remain null.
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
