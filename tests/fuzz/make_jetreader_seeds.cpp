// Writes small Jet files that reach what the Access seed files do not: long-value chains,
// moved and deleted rows, bitmap-page usage maps, encoded pages and a password, and damaged
// row layouts (a wiped page, overflow pointers that meet or chain).
// Usage: make_jetreader_seeds DIR
#include "db/jetwriter/jetwriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace lineo::jet;

namespace {

bool writeSeed(const QString &path, uint32_t key, const QString &password, const WriterTableOptions &options)
{
    JetWriter writer(path);
    if (key)
        writer.setDatabaseKey(key);
    if (!password.isEmpty())
        writer.setPassword(password);
    const int values = writer.addTable(QStringLiteral("Values"),
                                       {{QStringLiteral("Id"), ColumnType::Long, 0, true},
                                        {QStringLiteral("Flag"), ColumnType::Bool},
                                        {QStringLiteral("B"), ColumnType::Byte},
                                        {QStringLiteral("S"), ColumnType::Short},
                                        {QStringLiteral("C"), ColumnType::Money},
                                        {QStringLiteral("F"), ColumnType::Float},
                                        {QStringLiteral("D"), ColumnType::Double},
                                        {QStringLiteral("T"), ColumnType::DateTime},
                                        {QStringLiteral("Name"), ColumnType::Text, 40},
                                        {QStringLiteral("Bin"), ColumnType::Binary, 20},
                                        {QStringLiteral("Memo"), ColumnType::Memo},
                                        {QStringLiteral("Ole"), ColumnType::OLE}},
                                       options);
    const int lengths[] = {0, 5, 70, 2100, 4100, 4500};
    for (int i = 0; i < 14; ++i) {
        const int n = lengths[i % 6];
        writer.addRow(values, {Value(), Value::fromBool(i % 2), Value::fromInt(i), Value::fromInt(-i * 100),
                               Value::fromDouble(i * 1.25), Value::fromDouble(i / 3.0), Value::fromDouble(i * 1e10),
                               Value::fromDate(toJetDate(100 + i * 150, 1 + i % 12, 1 + i % 28, i * 1000)),
                               i % 5 ? Value::fromText(QStringLiteral("Имя %1").arg(i)) : Value(),
                               Value::fromBytes(QByteArray(i % 20, char(i))),
                               Value::fromText(QString(n, QChar(i % 3 ? u'я' : u'z'))),
                               Value::fromBytes(QByteArray(n / 2, char(0x5A)))});
    }
    QString error;
    const bool ok = writer.finish(&error);
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
    return ok;
}

// Data pages of the table Values: the owner of the most data pages.
std::vector<qsizetype> valuesPages(const QByteArray &bytes)
{
    std::vector<qsizetype> best, pages;
    const auto *f = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (uint32_t owner = 3; owner < uint32_t(bytes.size() / PageSize); ++owner) {
        pages.clear();
        for (qsizetype n = 3; n < bytes.size() / PageSize; ++n)
            if (f[n * PageSize] == PageData && readU32(f + n * PageSize + 4) == owner)
                pages.push_back(n);
        if (pages.size() > best.size())
            best = pages;
    }
    return best;
}

void makePointer(uint8_t *f, qsizetype page, int row, uint32_t target)
{
    uint8_t *entry = f + page * PageSize + 14 + 2 * row;
    writeU16(entry, uint16_t((readU16(entry) & RowOffsetMask) | RowOverflowFlag));
    writeU32(f + page * PageSize + (readU16(entry) & RowOffsetMask), target);
}

// Copies of a seed with its row layout damaged in one way each.
bool writeDamagedSeeds(const QDir &dir, const QString &from)
{
    QFile in(dir.filePath(from));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray original = in.readAll();
    const std::vector<qsizetype> pages = valuesPages(original);
    if (pages.size() < 2)
        return false;
    const struct
    {
        const char *name;
        std::function<void(uint8_t *)> apply;
    } damages[] = {
        {"wiped-page.mdb", [&](uint8_t *f) { std::memset(f + pages[1] * PageSize, 0, PageSize); }},
        {"mutual-pointers.mdb", [&](uint8_t *f) {
             makePointer(f, pages[0], 0, uint32_t(pages[0] << 8) | 1);
             makePointer(f, pages[0], 1, uint32_t(pages[0] << 8));
         }},
        {"pointer-chain.mdb", [&](uint8_t *f) {
             makePointer(f, pages[0], 0, uint32_t(pages[1] << 8));
             makePointer(f, pages[1], 0, uint32_t(pages[0] << 8) | 1);
         }},
        {"shared-target.mdb", [&](uint8_t *f) {
             makePointer(f, pages[0], 0, uint32_t(pages[1] << 8));
             makePointer(f, pages[0], 1, uint32_t(pages[1] << 8));
         }},
    };
    for (const auto &d : damages) {
        QByteArray bytes = original;
        d.apply(reinterpret_cast<uint8_t *>(bytes.data()));
        QFile out(dir.filePath(QString::fromLatin1(d.name)));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    WriterTableOptions layout;
    layout.deleteEveryNth = 4;
    layout.overflowEveryNth = 3;
    WriterTableOptions type1 = layout;
    type1.forceUsageMapType1 = true;
    bool ok = writeSeed(dir.filePath(QStringLiteral("plain.mdb")), 0, {}, {});
    ok &= writeSeed(dir.filePath(QStringLiteral("moved.mdb")), 0, {}, layout);
    ok &= writeSeed(dir.filePath(QStringLiteral("type1.mdb")), 0, {}, type1);
    ok &= writeSeed(dir.filePath(QStringLiteral("encoded.mdb")), 0x1F2E3D4Cu, {}, layout);
    ok &= writeSeed(dir.filePath(QStringLiteral("password.mdb")), 0, QStringLiteral("password"), layout);
    ok &= writeDamagedSeeds(dir, QStringLiteral("moved.mdb"));
    return ok ? 0 : 1;
}
