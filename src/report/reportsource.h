#pragma once
// The data a report reads: named sources with a current row, walked by the engine. A source over
// a Dataset moves the dataset itself, so that its details follow it; an in-memory table holds
// rows of values.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace lineo {
class Dataset;
}

namespace lineo::report {

class ReportSource
{
public:
    virtual ~ReportSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool isEmpty() const = 0;
    // The typed value of a field of the current row; throws ReportError for an unknown field.
    virtual QVariant value(const QString &field) const = 0;
    // The printed text: numbers in decimal without grouping, dates dd.mm.yyyy, null empty.
    virtual QString text(const QString &field) const;
};

class DatasetSource : public ReportSource
{
public:
    explicit DatasetSource(Dataset &dataset) : m_dataset(dataset) {}
    // Fields whose dates print as dd.mm.yyyy also when they hold a time.
    void setDateOnly(const QStringList &fields) { m_dateOnly = fields; }
    void first() override;
    void next() override;
    bool eof() const override;
    bool isEmpty() const override;
    QVariant value(const QString &field) const override;
    QString text(const QString &field) const override;

private:
    Dataset &m_dataset;
    QStringList m_dateOnly;
};

class MemorySource : public ReportSource
{
public:
    explicit MemorySource(QStringList columns) : m_columns(std::move(columns)) {}
    void addRow(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    int rowCount() const { return int(m_rows.size()); }

    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_rows.size(); }
    bool isEmpty() const override { return m_rows.empty(); }
    QVariant value(const QString &field) const override;

private:
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_row = 0;
};

} // namespace lineo::report
