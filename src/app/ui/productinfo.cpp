#include "productinfo.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lineo {

QString ProductInfo::settingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"lineon/product.conf"_s);
}

ProductInfo ProductInfo::read()
{
    QSettings file(settingsFile(), QSettings::IniFormat);
    const auto text = [&file](const QString &key, const QString &fallback) {
        const QString value = file.value(u"Product/"_s + key).toString().trimmed();
        return value.isEmpty() ? fallback : value;
    };
    ProductInfo info;
    info.email = text(u"Email"_s, defaultEmail());
    info.site = text(u"Site"_s, defaultSite());
    return info;
}

QString ProductInfo::versionText(const QString &compiled)
{
    return compiled.size() < 2 ? u"0.0.0.0"_s : compiled;
}

QString ProductInfo::programVersion()
{
#ifdef LINEO_VERSION
    return versionText(QStringLiteral(LINEO_VERSION));
#else
    return versionText({});
#endif
}

} // namespace lineo
