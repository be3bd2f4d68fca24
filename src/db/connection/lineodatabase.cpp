#include "lineodatabase.h"

#include "deploymentsettings.h"
#include "db/sql/jetsql.h"

#include <QDir>
#include <QFileInfo>

namespace lineo {

namespace {

QString openErrorName(jet::OpenError e)
{
    switch (e) {
    case jet::OpenError::None: return QStringLiteral("no error");
    case jet::OpenError::Missing: return QStringLiteral("cannot open the file");
    case jet::OpenError::NotJet4: return QStringLiteral("not a Jet 4 database");
    case jet::OpenError::Corrupt: return QStringLiteral("damaged database");
    case jet::OpenError::WrongPassword: return QStringLiteral("wrong password");
    }
    return QStringLiteral("error");
}

} // namespace

LineoDatabase::LineoDatabase(QObject *parent)
    : QObject(parent)
    , m_fileName(QStringLiteral("Lineo.mdb"))
    , m_password(deploymentPassword())
{
}

LineoDatabase::~LineoDatabase() = default;

QString LineoDatabase::failureMessage()
{
    return QStringLiteral("Нет доступа или неверный формат базы данных!");
}

void LineoDatabase::setFileName(const QString &fileName)
{
    m_fileName = fileName;
}

void LineoDatabase::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void LineoDatabase::setPassword(const QString &password)
{
    m_password = password;
}

bool LineoDatabase::open(QString *error)
{
    close();
    const QString path = QFileInfo(QDir::current(), m_fileName).absoluteFilePath();
    jet::OpenError code = jet::OpenError::None;
    QString detail;
    std::shared_ptr<WorkingCopy> copy = WorkingCopy::open(path, m_password, &code, &detail);
    if (!copy) {
        if (error) {
            // The reader's details never hold the password; for a refused password there is
            // nothing more to say than that.
            *error = code == jet::OpenError::WrongPassword
                ? QStringLiteral("%1: %2").arg(path, openErrorName(code))
                : QStringLiteral("%1: %2 (%3)").arg(path, openErrorName(code), detail);
        }
        return false;
    }
    m_copy = std::move(copy);
    emit opened();
    return true;
}

void LineoDatabase::close()
{
    if (!m_copy)
        return;
    m_copy.reset();
    emit closed();
}

double LineoDatabase::tableLastChanged(const QString &table) const
{
    if (!m_copy)
        throw SqlError(QStringLiteral("The database is not open"));
    const SqlTable *t = m_copy->catalog().table(table);
    if (!t)
        throw SqlError(QStringLiteral("Unknown table '%1'").arg(table));
    return t->dateUpdate;
}

} // namespace lineo
