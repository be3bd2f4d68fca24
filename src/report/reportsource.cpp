#include "reportsource.h"

#include "reporterror.h"

#include "db/dataset/dataset.h"

using namespace Qt::StringLiterals;

namespace lineo::report {

QString ReportSource::text(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt)
        return QString::number(v.toLongLong());
    return Dataset::displayText(v, Dataset::FieldKind::Text);
}

void DatasetSource::first()
{
    if (m_dataset.isOpen())
        m_dataset.first();
}

void DatasetSource::next()
{
    if (m_dataset.isOpen())
        m_dataset.next();
}

bool DatasetSource::eof() const
{
    return !m_dataset.isOpen() || m_dataset.isEmpty() || m_dataset.eof();
}

bool DatasetSource::isEmpty() const
{
    return !m_dataset.isOpen() || m_dataset.isEmpty();
}

QVariant DatasetSource::value(const QString &field) const
{
    if (!m_dataset.isOpen())
        return {};
    if (m_dataset.fieldIndex(field) < 0)
        throw ReportError(u"В наборе данных нет поля «%1»"_s.arg(field));
    return m_dataset.value(field);
}

QString DatasetSource::text(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    if (v.typeId() == QMetaType::QDateTime && m_dateOnly.contains(field, Qt::CaseInsensitive))
        return Dataset::displayText(v.toDateTime().date(), Dataset::FieldKind::Date);
    return Dataset::displayText(v, Dataset::FieldKind::Text);
}

QVariant MemorySource::value(const QString &field) const
{
    int column = -1;
    for (int i = 0; i < m_columns.size() && column < 0; ++i)
        if (m_columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    if (column < 0)
        throw ReportError(u"В наборе данных нет поля «%1»"_s.arg(field));
    if (m_row >= m_rows.size() || size_t(column) >= m_rows[m_row].size())
        return {};
    return m_rows[m_row][size_t(column)];
}

} // namespace lineo::report
