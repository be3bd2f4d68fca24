#pragma once
// Output and exit codes shared by the commands of lineo-cli.

#include <QString>
#include <cstdio>

namespace lineo::cli {

enum ExitCode { Ok = 0, Usage = 1, NoDatabase = 2, Failed = 3 };

inline void writeTo(std::FILE *file, const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), file);
}
inline void writeOut(const QString &text) { writeTo(stdout, text); }
inline void writeErr(const QString &text) { writeTo(stderr, text); }

} // namespace lineo::cli
