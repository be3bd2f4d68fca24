// libFuzzer harness: reads arbitrary bytes as a rich-text note into a document and as plain
// text; the two readings must agree.
#include "db/richtext/rtfreader.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    lineo::RtfReader::read(bytes, document);
    const QString plain = lineo::RtfReader::plainText(bytes);
    if (plain != document.toPlainText() || plain.size() > bytes.size())
        std::abort();
    return 0;
}
