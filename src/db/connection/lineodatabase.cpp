#include "lineodatabase.h"

#include "deploymentsettings.h"
#include "db/schema/schema.h"
#include "db/sql/jetsql.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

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
    return open(error, nullptr, {});
}

bool LineoDatabase::open(QString *error, ImportProgress *progress, const Runner &runner)
{
    close();
    const QString path = QFileInfo(QDir::current(), m_fileName).absoluteFilePath();
    jet::OpenError code = jet::OpenError::None;
    QString detail;
    std::shared_ptr<WorkingCopy> copy;
    const QString password = m_password;
    const std::function<void()> work = [&] { copy = WorkingCopy::open(path, password, &code, &detail, progress); };
    if (runner)
        runner(work);
    else
        work();
    if (!copy) {
        if (error) {
            // The reader's details never hold the password; for a refused password there is
            // nothing more to say than that.
            if (progress && progress->cancelled())
                *error = QStringLiteral("%1: the open was cancelled").arg(path);
            else
                *error = code == jet::OpenError::WrongPassword
                ? QStringLiteral("%1: %2").arg(path, openErrorName(code))
                : QStringLiteral("%1: %2 (%3)").arg(path, openErrorName(code), detail);
        }
        return false;
    }
    // Any Jet file opens as a working copy; a person database has the tables of the schema.
    for (const schema::Table &t : schema::tables()) {
        if (!copy->catalog().table(t.name)) {
            if (error)
                *error = QStringLiteral("%1: not a person database (no table %2)").arg(path, t.name);
            return false;
        }
    }
    m_copy = std::move(copy);
    for (const WorkingCopy::RowCountMismatch &m : m_copy->rowCountMismatches())
        m_warnings.append(u"В таблице «%1» прочитано записей: %2, а в описании таблицы указано: %3."_s
                              .arg(m.table)
                              .arg(m.read)
                              .arg(m.declared));
    emit opened();
    QStringList fresh;
    for (const QString &w : std::as_const(m_warnings))
        if (!m_reported.contains(w)) {
            m_reported.insert(w);
            fresh.append(w);
        }
    if (!fresh.isEmpty())
        emit warningsFound(fresh);
    return true;
}

void LineoDatabase::close()
{
    if (!m_copy)
        return;
    m_copy.reset();
    m_warnings.clear();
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
