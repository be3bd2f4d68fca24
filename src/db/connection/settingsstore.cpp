#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace lineo {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "lineo.settings")

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SettingsStore::SettingsStore(QString programIni, QString fallbackIni)
    : m_programIni(std::move(programIni)), m_fallbackIni(std::move(fallbackIni))
{
}

QString SettingsStore::defaultFallbackPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/lineon/lineo.ini");
}

bool SettingsStore::programIniWritable() const
{
    QFile file(m_programIni);
    if (file.exists())
        return file.open(QIODevice::ReadWrite); // opened without truncation, closed unchanged
    const QFileInfo folder(QFileInfo(m_programIni).absolutePath());
    return folder.isDir() && folder.isWritable();
}

QString SettingsStore::readPath() const
{
    if (!programIniWritable() && QFileInfo::exists(m_fallbackIni))
        return m_fallbackIni;
    return m_programIni;
}

LineoSettings SettingsStore::read() const
{
    return SettingsFile::read(readPath());
}

bool SettingsStore::write(const LineoSettings &settings) const
{
    if (programIniWritable() && SettingsFile::write(m_programIni, settings))
        return true;
    qCWarning(lcSettings, "%s cannot be written; the settings go to %s", qUtf8Printable(m_programIni),
              qUtf8Printable(m_fallbackIni));
    if (!QFileInfo::exists(m_fallbackIni)) {
        // The first time: the reader's copy starts as the program folder's file.
        if (!QDir().mkpath(QFileInfo(m_fallbackIni).absolutePath()))
            return false;
        QFile seed(m_fallbackIni);
        if (!seed.open(QIODevice::WriteOnly))
            return false;
        const QByteArray text = fileBytes(m_programIni);
        if (seed.write(text) != text.size())
            return false;
        seed.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (SettingsFile::write(m_fallbackIni, settings))
        return true;
    qCWarning(lcSettings, "%s cannot be written either; the settings are not kept", qUtf8Printable(m_fallbackIni));
    return false;
}

} // namespace lineo
