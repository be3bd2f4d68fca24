#include "error.h"

#include <QStringDecoder>

namespace lineo {

QString exceptionText(const std::exception &e)
{
    if (const auto *sql = dynamic_cast<const SqlError *>(&e))
        return sql->message();
    const char *what = e.what();
    if (!what)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(what));
    if (utf8.hasError())
        return QString::fromLocal8Bit(what);
    return text;
}

} // namespace lineo
