// libFuzzer harness: opens arbitrary bytes as a Jet file and scans every table it lists.
#include "db/jet/jetreader.h"

#include <cstddef>
#include <cstdint>

using namespace lineo::jet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    OpenError error = OpenError::None;
    auto reader = JetReader::openData(bytes, QString(), &error);
    if (!reader && error == OpenError::WrongPassword) // the password of the seed files
        reader = JetReader::openData(bytes, QStringLiteral("password"), &error);
    if (!reader)
        return 0;
    const QStringList names = reader->tableNames() + reader->systemTableNames();
    for (const QString &name : names) {
        const TableDef *table = reader->table(name);
        if (!table)
            continue;
        size_t touched = 0;
        reader->scan(*table, [&](const std::vector<Value> &row) {
            for (const Value &v : row)
                touched += size_t(v.text.size() + v.bytes.size()) + size_t(v.kind);
            return true;
        });
        (void)touched;
    }
    return 0;
}
