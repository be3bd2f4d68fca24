#include "datasetoutput.h"

#include "arguments.h"
#include "cliio.h"
#include "console.h"
#include "progressline.h"

#include "db/dataset/dataset.h"
#include "db/connection/deploymentsettings.h"
#include "db/connection/lineodatabase.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace lineo::cli {

void runWithProgress(const Console &console, const ImportProgress &progress, const std::function<void()> &work,
                     std::chrono::milliseconds after)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    });
    const auto start = std::chrono::steady_clock::now();
    ProgressLine line(console);
    const QString text = u"Подготовка базы данных…"_s;
    std::unique_lock lock(mutex);
    while (!changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; })) {
        if (std::chrono::steady_clock::now() - start < after)
            continue;
        if (progress.importing())
            line.show(text, qint64(progress.fraction() * 1000), 1000);
        else
            line.show(text + u" ожидание"_s);
    }
    lock.unlock();
    worker.join();
    line.finish();
}

QString tsvEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += u"\\\\"_s; break;
        case '\t': out += u"\\t"_s; break;
        case '\n': out += u"\\n"_s; break;
        case '\r': out += u"\\r"_s; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

QString isoDate(const QVariant &v)
{
    const auto date = [](const QDate &d) {
        return u"%1-%2-%3"_s.arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
    };
    if (v.typeId() == QMetaType::QDate)
        return date(v.toDate());
    const QDateTime dt = v.toDateTime();
    const QTime t = dt.time();
    return date(dt.date())
           + u"T%1:%2:%3"_s.arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0')).arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString cellText(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return isoDate(v);
    case QMetaType::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    default:
        return tsvEscape(v.toString());
    }
}

} // namespace

QJsonValue cellJson(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return isoDate(v);
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::LongLong:
        return QJsonValue(v.toLongLong());
    default:
        return v.toString();
    }
}

QJsonObject rowJson(const Dataset &ds, int row)
{
    QJsonObject object;
    for (int f = 0; f < ds.fieldCount(); ++f)
        object.insert(ds.field(f).name, cellJson(ds.valueAt(row, f)));
    return object;
}

QString cellText(const QVariant &v, const QString &dateFormat)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(dateFormat);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(dateFormat);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? u"да"_s : u"нет"_s;
    return tsvEscape(Dataset::displayText(v, Dataset::FieldKind::Text));
}

QString databasePath(const Arguments &arguments)
{
    return arguments.value(u"db"_s).value_or(LineoDatabase().fileName());
}

void openDatabase(LineoDatabase &db, const Arguments &arguments, const Console &console)
{
    db.setFileName(databasePath(arguments));
    db.setReadOnly(true);
    db.setPassword(deploymentPassword());
    ImportProgress progress;
    LineoDatabase::Runner runner;
    if (console.errIsTerminal())
        runner = [&](const std::function<void()> &work) { runWithProgress(console, progress, work); };
    if (!db.open(nullptr, &progress, runner))
        throw CliError(NoDatabase, LineoDatabase::failureMessage());
    for (const QString &warning : db.warnings())
        console.err(warning + u'\n');
}

void writeDataset(const Dataset &ds, bool json, const Console &console)
{
    const int fields = ds.fieldCount();
    const int rows = ds.recordCount();
    if (json) {
        QJsonArray columns;
        for (int f = 0; f < fields; ++f)
            columns.append(ds.field(f).name);
        QJsonArray out;
        for (int r = 0; r < rows; ++r) {
            QJsonArray row;
            for (int f = 0; f < fields; ++f)
                row.append(cellJson(ds.valueAt(r, f)));
            out.append(row);
        }
        QJsonObject doc{{u"columns"_s, columns}, {u"rows"_s, out}};
        console.out(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)) + u'\n');
        return;
    }
    QStringList header;
    for (int f = 0; f < fields; ++f)
        header << tsvEscape(ds.field(f).name);
    QString text = header.join(u'\t') + u'\n';
    for (int r = 0; r < rows; ++r) {
        for (int f = 0; f < fields; ++f) {
            if (f)
                text += u'\t';
            text += cellText(ds.valueAt(r, f));
        }
        text += u'\n';
        if (text.size() > 1 << 16) {
            console.out(text);
            text.clear();
        }
    }
    console.out(text);
}

} // namespace lineo::cli
