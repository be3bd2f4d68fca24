// lineo-mksample SOURCE_DIR OUTPUT.mdb
//
// Builds a person database from readable sources: one tab-separated file per table,
// SOURCE_DIR/<Table>.tsv, UTF-8, the first line naming the columns (any subset, any order,
// any letter case). Fields:
//   empty            null (for yes/no: false)
//   ""               the empty text
//   text             with \t, \n, \r and \\ for tab, line feed, carriage return and backslash
//   numbers          decimal integers (or a decimal point for double columns)
//   dates            YYYY-MM-DD or YYYY-MM-DD HH:MM:SS, stored as written
//   yes/no           1 or -1 for yes, 0 for no
//   binary, OLE      hex digits, or @FILE for the bytes of a file beside the sources
// Tables without a source file stay empty. Each table's catalog DateUpdate is the time its
// source was last changed, so a changed source gives a changed table date.

#include "db/schema.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cstdio>
#include <stdexcept>

using namespace lineo;

namespace {

struct SourceError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

QString unescape(const QString &field)
{
    if (field == QLatin1String("\"\""))
        return QStringLiteral("");
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != u'\\' || i + 1 == field.size()) {
            out.append(c);
            continue;
        }
        const QChar n = field.at(++i);
        switch (n.unicode()) {
        case u't': out.append(u'\t'); break;
        case u'n': out.append(u'\n'); break;
        case u'r': out.append(u'\r'); break;
        case u'\\': out.append(u'\\'); break;
        default: throw SourceError("unknown escape \\" + QString(n).toStdString());
        }
    }
    return out;
}

QVariant fieldValue(const schema::Column &column, const QString &field, const QDir &sources)
{
    using jet::ColumnType;
    if (field.isEmpty())
        return {};
    auto bad = [&]() -> QVariant {
        throw SourceError("column " + column.name.toStdString() + ": cannot read \"" + field.toStdString() + '"');
    };
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        return unescape(field);
    case ColumnType::Bool:
        if (field == QLatin1String("1") || field == QLatin1String("-1"))
            return true;
        if (field == QLatin1String("0"))
            return false;
        return bad();
    case ColumnType::Byte:
    case ColumnType::Short:
    case ColumnType::Long: {
        bool ok = false;
        const qlonglong n = field.toLongLong(&ok);
        return ok ? QVariant(n) : bad();
    }
    case ColumnType::Double:
    case ColumnType::Float:
    case ColumnType::Money: {
        bool ok = false;
        const double d = field.toDouble(&ok);
        return ok ? QVariant(d) : bad();
    }
    case ColumnType::DateTime: {
        if (field.size() == 10) {
            const QDate d = QDate::fromString(field, Qt::ISODate);
            return d.isValid() ? QVariant(d) : bad();
        }
        const QDateTime dt = QDateTime::fromString(field, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? QVariant(dt) : bad();
    }
    case ColumnType::Binary:
    case ColumnType::OLE: {
        if (field.startsWith(u'@')) {
            QFile f(sources.filePath(field.mid(1)));
            if (!f.open(QIODevice::ReadOnly))
                throw SourceError("cannot read " + f.fileName().toStdString());
            return f.readAll();
        }
        const QByteArray hex = field.toLatin1();
        for (char ch : hex)
            if (!std::isxdigit(static_cast<unsigned char>(ch)))
                return bad();
        if (hex.size() % 2 != 0)
            return bad();
        return QByteArray::fromHex(hex);
    }
    default:
        return bad();
    }
}

double jetDateOf(const QDateTime &dt)
{
    const QDate d = dt.date();
    return jet::toJetDate(d.year(), d.month(), d.day(), dt.time().msecsSinceStartOfDay() / 1000 * 1000);
}

void loadTable(LineoFileBuilder &builder, const schema::Table &table, const QString &path, const QDir &sources)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SourceError("cannot open " + path.toStdString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QStringList header;
    std::vector<const schema::Column *> columns;
    int lineNumber = 0;
    for (QString line : lines) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        try {
            if (header.isEmpty()) {
                header = fields;
                for (const QString &name : header) {
                    const schema::Column *c = table.column(name);
                    if (!c)
                        throw SourceError("no column " + name.toStdString() + " in table " + table.name.toStdString());
                    columns.push_back(c);
                }
                continue;
            }
            if (fields.size() != header.size())
                throw SourceError(std::to_string(fields.size()) + " fields, the header names "
                                  + std::to_string(header.size()));
            QVariantMap values;
            for (qsizetype i = 0; i < fields.size(); ++i)
                values.insert(columns[size_t(i)]->name, fieldValue(*columns[size_t(i)], fields[i], sources));
            builder.addRow(table.name, values);
        } catch (const std::exception &e) {
            throw SourceError(path.toStdString() + ':' + std::to_string(lineNumber) + ": " + e.what());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lineo-mksample SOURCE_DIR OUTPUT.mdb\n");
        return 2;
    }
    const QDir sources(QString::fromLocal8Bit(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (!sources.exists()) {
        std::fprintf(stderr, "lineo-mksample: no folder %s\n", argv[1]);
        return 1;
    }
    const QString partial = output + QStringLiteral(".part");
    try {
        {
            LineoFileBuilder builder(partial);
            const double created = jet::toJetDate(2024, 1, 1);
            builder.setCreationDate(created);
            for (const schema::Table &table : schema::tables()) {
                const QString path = sources.filePath(table.name + QStringLiteral(".tsv"));
                if (!QFileInfo::exists(path)) {
                    builder.setTableDates(table.name, created, created);
                    continue;
                }
                builder.setTableDates(table.name, created, jetDateOf(QFileInfo(path).lastModified()));
                loadTable(builder, table, path, sources);
            }
            QString error;
            if (!builder.finish(&error))
                throw SourceError(error.toStdString());
        }
        QFile::remove(output);
        if (!QFile::rename(partial, output))
            throw SourceError("cannot write " + output.toStdString());
    } catch (const std::exception &e) {
        QFile::remove(partial);
        std::fprintf(stderr, "lineo-mksample: %s\n", e.what());
        return 1;
    }
    return 0;
}
