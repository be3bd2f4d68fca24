#pragma once
// Read-only controls that show a column of a dataset's current row: line edits show the
// value's text (dates dd.mm.yyyy, numbers without decimals), check boxes a yes/no value. They
// follow each dataset as it opens, closes and moves; a closed or empty dataset, or a column
// it lacks, shows nothing.

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace lineo {

class Dataset;

class FieldBinder : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinder(QObject *parent = nullptr) : QObject(parent) {}

    void bind(QLineEdit *edit, Dataset *dataset, const QString &column);
    void bind(QCheckBox *box, Dataset *dataset, const QString &column);
    // Another column for a bound control, shown at once.
    void setColumn(QWidget *control, const QString &column);
    QString column(const QWidget *control) const;

    // Shows the current row of the dataset in its controls.
    void refresh(const Dataset *dataset);

private:
    struct Entry
    {
        QPointer<QWidget> control;
        Dataset *dataset;
        QString column;
    };
    void add(QWidget *control, Dataset *dataset, const QString &column);
    static void show(const Entry &entry);

    std::vector<Entry> m_entries;
    std::vector<const Dataset *> m_watched;
};

} // namespace lineo
