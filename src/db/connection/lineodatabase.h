#pragma once
// The one connection to the person database: a Jet file opened read-only through its SQLite
// working copy. Re-opening hands out a new copy; datasets keep the one they opened with.

#include "db/workingcopy/workingcopy.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace lineo {

class LineoDatabase : public QObject
{
    Q_OBJECT

public:
    explicit LineoDatabase(QObject *parent = nullptr);
    ~LineoDatabase() override;

    // What the user is shown when open() fails, whatever the cause.
    static QString failureMessage();

    // The database file; a relative name is resolved against the current working directory
    // when open() is called. Default: the bare name "Lineo.mdb".
    void setFileName(const QString &fileName);
    QString fileName() const { return m_fileName; }
    // The copy is read-only in any case; the flag is kept because callers state it.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // The database password; by default the deployment setting (deploymentsettings.h).
    void setPassword(const QString &password);

    // Closes first if open. False on any failure (missing or not a regular file, not Jet 4,
    // damaged, wrong password, a Jet file without the tables of the person database), with a
    // technical detail in *error that never contains the password.
    bool open(QString *error = nullptr);
    // Runs the work of an open, which touches no object of this thread, and returns when it
    // is done: a window runs it on a thread of its own and keeps painting meanwhile.
    using Runner = std::function<void(const std::function<void()> &work)>;
    // The same, with the import's work counted in *progress and its work run by runner;
    // false also when progress was cancelled (then *error says so).
    bool open(QString *error, ImportProgress *progress, const Runner &runner);
    void close();
    bool isOpen() const { return m_copy != nullptr; }

    // Null when closed.
    std::shared_ptr<WorkingCopy> workingCopy() const { return m_copy; }
    // Catalog DateUpdate of a table; throws lineo::SqlError when closed or unknown.
    double tableLastChanged(const QString &table) const;

    // What the reader is to be told about the open database, one Russian sentence each: a
    // table whose definition declares another number of rows than it holds. Empty when closed.
    QStringList warnings() const { return m_warnings; }

signals:
    void opened();
    void closed();
    // Emitted by open(), after opened(), with the warnings this object has not reported
    // before: reopening the same file on every activation tells the reader once.
    void warningsFound(const QStringList &warnings);

private:
    QString m_fileName;
    QString m_password;
    bool m_readOnly = true;
    std::shared_ptr<WorkingCopy> m_copy;
    QStringList m_warnings;
    QSet<QString> m_reported;
};

} // namespace lineo
