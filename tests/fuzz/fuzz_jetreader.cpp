// libFuzzer harness: opens arbitrary bytes as a Jet file and scans every table it lists, once
// from memory and once from a file (read page by page), which must read the same.
#include "db/jet/jetreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace lineo::jet;

namespace {

struct TableSummary
{
    bool ok = false;
    size_t rows = 0;
    size_t touched = 0;
    bool operator==(const TableSummary &) const = default;
};

std::vector<TableSummary> readAll(std::unique_ptr<JetReader> (*open)(const QString &, OpenError *))
{
    OpenError error = OpenError::None;
    auto reader = open(QString(), &error);
    if (!reader && error == OpenError::WrongPassword) // the password of the seed files
        reader = open(QStringLiteral("password"), &error);
    std::vector<TableSummary> out;
    if (!reader)
        return out;
    const QStringList names = reader->tableNames() + reader->systemTableNames();
    for (const QString &name : names) {
        const TableDef *table = reader->table(name);
        TableSummary s;
        if (table)
            s.ok = reader->scan(*table, [&](const std::vector<Value> &row) {
                ++s.rows;
                for (const Value &v : row)
                    s.touched += size_t(v.text.size() + v.bytes.size()) + size_t(v.kind);
                return true;
            });
        out.push_back(s);
    }
    return out;
}

QByteArray g_bytes;
QString g_path;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int file = ::memfd_create("jet", MFD_CLOEXEC);
    if (file < 0 || ::ftruncate(file, 0) != 0 || ::pwrite(file, data, size, 0) != ssize_t(size))
        std::abort();
    g_path = QStringLiteral("/proc/self/fd/%1").arg(file);
    g_bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto fromMemory = readAll([](const QString &password, OpenError *error) {
        return JetReader::openData(g_bytes, password, error);
    });
    const auto fromFile = readAll([](const QString &password, OpenError *error) {
        return JetReader::open(g_path, password, error);
    });
    if (!(fromMemory == fromFile))
        std::abort();
    g_bytes.clear();
    return 0;
}
