#include "deploymentsettings.h"

#include "settings.h"

#include <QDir>

namespace lineo {

QString deploymentSettingsFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/lineon/database.conf"));
}

QString deploymentPassword()
{
    if (qEnvironmentVariableIsSet("LINEO_DB_PASSWORD"))
        return qEnvironmentVariable("LINEO_DB_PASSWORD");
    const std::optional<QByteArray> value =
        SettingsFile::readValue(deploymentSettingsFile(), QStringLiteral("Database"), QStringLiteral("Password"));
    return value ? QString::fromUtf8(*value) : QString();
}

} // namespace lineo
