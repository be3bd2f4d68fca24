/*
 * Converts between storage values (null, qint64, double, text, bytes) and the typed values callers
 * see, and defines how storage values are ordered and matched. In storage a date is a day number
 * and true is -1. For the current row, rawCurrent() fetches the stored value; value() gives it the
 * type of the field's kind, while most of the as...() getters convert the raw value themselves and
 * fall back to zero, false or an empty value. Equality is expressed as string keys, so a hash
 * lookup can agree with equalStorage().
 */
#include "datasetvalues.h"

#include "db/dates/datetext.h"
#include "db/sql/sqlfunctions.h"

#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lineo {

namespace storage {

namespace {

// A real with a whole value shares the key of the equal integer: 5 and 5.0 both give "n5", while
// 5.5 gives "d5.5". The bound of 9.2e18 lies below the qint64 maximum, so the cast cannot
// overflow. Seventeen digits keep different doubles apart.
QString numberKey(const QVariant &v)
{
    if (v.typeId() == QMetaType::LongLong)
        return u"n"_s + QString::number(v.toLongLong());
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
        return u"n"_s + QString::number(qint64(d));
    return u"d"_s + QString::number(d, 'g', 17);
}

} // namespace

Dataset::FieldKind kindOfJetType(jet::ColumnType type)
{
    using T = jet::ColumnType;
    switch (type) {
    case T::Bool: return Dataset::FieldKind::Bool;
    case T::Byte:
    case T::Short:
    case T::Long: return Dataset::FieldKind::Integer;
    case T::Money:
    case T::Float:
    case T::Double:
    case T::Numeric: return Dataset::FieldKind::Real;
    case T::DateTime: return Dataset::FieldKind::Date;
    case T::Binary:
    case T::OLE: return Dataset::FieldKind::Bytes;
    case T::Text:
    case T::Memo:
    case T::Guid: return Dataset::FieldKind::Text;
    }
    return Dataset::FieldKind::Text;
}

// Matches by prefix after trimming and upper-casing, so a size in brackets does not matter;
// "varchar(50)" matches no prefix but contains CHAR and becomes Text. On a null or unknown
// declaration it returns false and leaves *kind untouched, so the caller must have its own
// default.
bool kindOfDeclType(const char *decl, Dataset::FieldKind *kind)
{
    if (!decl)
        return false;
    const QByteArray d = QByteArray(decl).trimmed().toUpper();
    using K = Dataset::FieldKind;
    if (d.startsWith("DATETIME"))
        *kind = K::Date;
    else if (d.startsWith("BOOLEAN"))
        *kind = K::Bool;
    else if (d.startsWith("VARBINARY") || d.startsWith("LONGBINARY") || d.startsWith("BLOB"))
        *kind = K::Bytes;
    else if (d.startsWith("INTEGER") || d.startsWith("INT"))
        *kind = K::Integer;
    else if (d.startsWith("CURRENCY") || d.startsWith("DOUBLE") || d.startsWith("NUMERIC")
             || d.startsWith("REAL") || d.startsWith("FLOAT"))
        *kind = K::Real;
    else if (d.startsWith("TEXT") || d.startsWith("LONGTEXT") || d.startsWith("GUID") || d.contains("CHAR"))
        *kind = K::Text;
    else
        return false;
    return true;
}

QVariant toStorage(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Readers test for a value other than 0, so 1 also reads as true; in equalityKeys(),
        // however, -1 and 1 are different numbers.
        return QVariant(qint64(v.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(v.toDouble());
    // Qt 6 does not count a default QDate or QDateTime as null: an invalid one is no date.
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(Dataset::jetFromDate(v.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? QVariant(Dataset::jetFromDateTime(v.toDateTime())) : QVariant();
    case QMetaType::QByteArray:
        return v;
    default:
        return QVariant(v.toString());
    }
}

// Rank decides first, so the number 10 sorts before the text "5"; only values of the same rank are
// compared by content. The result is always -1, 0 or 1.
int compareStorage(const QVariant &a, const QVariant &b)
{
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        // Two integers are compared as integers because a double cannot hold every one above 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case 2: {
        const int c = jetCompare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

// The prefixes n, d, b and t keep numbers, bytes and text from sharing a key by chance. Text that
// reads as a number also gets that number's key: " 5.0 " has "n5" in k.number besides its own text
// key. A null sets no key at all.
EqualityKeys equalityKeys(const QVariant &v)
{
    EqualityKeys k;
    if (v.isNull())
        return k;
    if (isNumber(v)) {
        k.own = numberKey(v);
    } else if (v.typeId() == QMetaType::QByteArray) {
        k.own = u"b"_s + QString::fromLatin1(v.toByteArray().toHex());
    } else {
        const QString text = v.toString();
        k.own = u"t"_s + jetEqualityKey(text);
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            k.number = numberKey(QVariant(d));
    }
    return k;
}

bool equalStorage(const QVariant &a, const QVariant &b)
{
    // Null equals nothing, not even another null, as in SQL.
    if (a.isNull() || b.isNull())
        return false;
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() == b.toLongLong();
    const EqualityKeys x = equalityKeys(a);
    const EqualityKeys y = equalityKeys(b);
    // A number and a text match through the text's number key, so 5 equals both "5" and "5.0". Two
    // texts are compared by their text keys alone, so equality with the same number does not make
    // them equal to each other. Bytes have no number key and never match a number.
    if (isNumber(a) != isNumber(b))
        return isNumber(a) ? x.own == y.number : x.number == y.own;
    return x.own == y.own;
}

} // namespace storage

using namespace storage;

// --- Typed values of the current row ---------------------------------------------------------

int Dataset::requireField(const QString &column) const
{
    // A closed dataset gives -1, which the getters turn into null, zero or an empty value; only an
    // open dataset throws for an unknown name.
    if (!m_open)
        return -1;
    const int f = fieldIndex(column);
    if (f < 0)
        throw SqlError(u"Поле не найдено: %1"_s.arg(column));
    return f;
}

QVariant Dataset::rawCurrent(const QString &column, int *field) const
{
    const int f = requireField(column);
    *field = f;
    // *field is set before this check, so it can be valid while the result is null for want of a
    // current row. A negative *field always comes with a null result, so callers that return on
    // null may index m_fields afterwards.
    if (f < 0 || m_current < 0)
        return {};
    return rawAt(m_current, f);
}

QVariant Dataset::dateFromJet(double jetDays)
{
    if (!jet::isValidJetDate(jetDays))
        return {};
    const jet::DateParts p = jet::fromJetDate(jetDays);
    const QDate date(p.year, p.month, p.day);
    // A time of exactly midnight yields a QDate, any other a QDateTime, so callers must expect
    // both: 2.0 gives a date, 2.5 the same day at 12:00. UTC has no daylight saving gaps, so every
    // time of day exists.
    if (p.msecOfDay == 0)
        return QVariant(date);
    return QVariant(QDateTime(date, QTime::fromMSecsSinceStartOfDay(p.msecOfDay), Qt::UTC));
}

double Dataset::jetFromDate(const QDate &date)
{
    return jet::toJetDate(date.year(), date.month(), date.day());
}

// Takes the date and clock time as the QDateTime shows them, without converting between time
// zones: 10:00 local time is stored as 10:00.
double Dataset::jetFromDateTime(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    return jet::toJetDate(d.year(), d.month(), d.day(), dateTime.time().msecsSinceStartOfDay());
}

// Only numbers are converted to the field's kind. Text in a Real, Date or Bool field comes back as
// text, so the result's type must be checked, not assumed from the kind. A number outside the
// valid date range becomes null in a Date field.
QVariant Dataset::typed(const QVariant &raw, FieldKind kind)
{
    if (raw.isNull())
        return {};
    switch (kind) {
    case FieldKind::Integer:
        if (raw.typeId() == QMetaType::LongLong)
            return raw;
        return raw; // a real stays a real: rounding would change the value
    case FieldKind::Real:
        if (isNumber(raw))
            return QVariant(raw.toDouble());
        return raw;
    case FieldKind::Date:
        if (isNumber(raw))
            return dateFromJet(raw.toDouble());
        return raw;
    case FieldKind::Bool:
        if (isNumber(raw))
            return QVariant(raw.toDouble() != 0);
        return raw;
    case FieldKind::Bytes:
        return raw;
    case FieldKind::Text:
        if (raw.typeId() == QMetaType::QString)
            return raw;
        return raw;
    }
    return raw;
}

// The value's own type picks the format; kind matters only for byte arrays, which show as a
// placeholder in a Bytes field and as Latin-1 text elsewhere.
QString Dataset::displayText(const QVariant &v, FieldKind kind)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return shortDateText(v.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        // The shortest form that still reads back as the same double, so 0.1 shows as "0.1" and
        // not with 17 digits.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return kind == FieldKind::Bytes ? u"(BLOB)"_s : QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

QVariant Dataset::value(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    return f < 0 ? QVariant() : typed(raw, m_fields[size_t(f)].kind);
}

QVariant Dataset::valueAt(int row, int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    return typed(rawAt(row, field), m_fields[size_t(field)].kind);
}

QString Dataset::textAt(int row, int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    return displayText(valueAt(row, field), m_fields[size_t(field)].kind);
}

// Bytes come out as Latin-1 text whatever the field's kind, whereas textAt() shows "(BLOB)" for
// them in a Bytes field.
QString Dataset::asText(const QString &column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return displayText(v, FieldKind::Text);
}

qint64 Dataset::asInteger(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return 0;
    switch (raw.typeId()) {
    case QMetaType::LongLong:
        return raw.toLongLong();
    case QMetaType::Double:
        // A date drops its time of day, so 45000.75 stays day 45000; rounding would move it to the
        // next day. Other reals are rounded, 2.5 to 3.
        return m_fields[size_t(f)].kind == FieldKind::Date ? qint64(std::trunc(raw.toDouble()))
                                                           : qRound64(raw.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const QString t = raw.toString().trimmed();
        // Trying an integer first keeps long digit strings exact; the second attempt as a double
        // turns "2.6" into 3. Text that is neither gives 0.
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        const double d = t.toDouble(&ok);
        return ok ? qRound64(d) : 0;
    }
    default:
        return 0;
    }
}

double Dataset::asDouble(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return 0;
    if (isNumber(raw))
        return raw.toDouble();
    if (raw.typeId() == QMetaType::QString)
        return raw.toString().trimmed().toDouble();
    return 0;
}

bool Dataset::asBool(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return false;
    if (isNumber(raw))
        return raw.toDouble() != 0;
    if (raw.typeId() == QMetaType::QString) {
        // A number is tried before the words, so "0" is false and "-1" is true. Text that is
        // neither a number nor one of the three words is false.
        const QString t = raw.toString().trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0;
        return t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t.compare(u"yes"_s, Qt::CaseInsensitive) == 0
               || t.compare(u"да"_s, Qt::CaseInsensitive) == 0;
    }
    return false;
}

QDateTime Dataset::asDateTime(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return {};
    QVariant v;
    if (isNumber(raw)) {
        v = dateFromJet(raw.toDouble());
    } else if (raw.typeId() == QMetaType::QString) {
        const QString t = raw.toString().trimmed();
        // The short date form is tried before ISO. Text yields only a date, so its time becomes
        // midnight below; bytes leave v invalid and the result is an invalid QDateTime.
        QDate d = parseShortDate(t);
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
        v = d.isValid() ? QVariant(d) : QVariant();
    }
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    return v.toDateTime();
}

QDate Dataset::asDate(const QString &column) const
{
    return asDateTime(column).date();
}

// Text is returned as its UTF-8 bytes; numbers give an empty array, as null does.
QByteArray Dataset::asBytes(const QString &column) const
{
    int f;
    const QVariant raw = rawCurrent(column, &f);
    if (raw.isNull())
        return {};
    if (raw.typeId() == QMetaType::QByteArray)
        return raw.toByteArray();
    if (raw.typeId() == QMetaType::QString)
        return raw.toString().toUtf8();
    return {};
}

// Also true when the dataset is closed or has no current row; an unknown field of an open dataset
// throws.
bool Dataset::isNull(const QString &column) const
{
    int f;
    return rawCurrent(column, &f).isNull();
}

} // namespace lineo
