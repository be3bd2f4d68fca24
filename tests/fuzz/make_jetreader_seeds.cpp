// Writes small Jet files that reach what the Access seed files do not: long-value chains,
// moved and deleted rows, bitmap-page usage maps, encoded pages and a password.
// Usage: make_jetreader_seeds DIR
#include "db/jetwriter/jetwriter.h"

#include <QDir>

#include <cstdio>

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
    return ok ? 0 : 1;
}
