#include "oracle.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>

namespace lineo::test {

int runProgram(const QString &program, const QStringList &arguments, QByteArray *out,
               QByteArray *err, const QString &workingDir, int timeoutMs)
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::optional<QJsonObject> mdbReaderDump(const QString &file, const QString &password, QString *error)
{
    QStringList args{QStringLiteral(LINEO_ORACLE_DIR "/dump.mjs"), file};
    if (!password.isEmpty())
        args << password;
    QByteArray out, err;
    const int rc = runProgram(QStringLiteral("node"), args, &out, &err);
    if (rc != 0) {
        if (error)
            *error = QString::fromUtf8(err);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QByteArray> runMdbTool(const QString &tool, const QStringList &arguments, QString *error)
{
    QByteArray out, err;
    const int rc = runProgram(tool, arguments, &out, &err);
    if (rc != 0) {
        if (error)
            *error = QString::fromUtf8(err);
        return std::nullopt;
    }
    return out;
}

QString cliPath()
{
    return QStringLiteral(LINEO_CLI_PATH);
}

} // namespace lineo::test
