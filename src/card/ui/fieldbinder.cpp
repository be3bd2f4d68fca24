#include "fieldbinder.h"

#include "db/dataset/dataset.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace lineo {

void FieldBinder::bind(QLineEdit *edit, Dataset *dataset, const QString &column)
{
    edit->setReadOnly(true);
    add(edit, dataset, column);
}

void FieldBinder::bind(QCheckBox *box, Dataset *dataset, const QString &column)
{
    // Shown, never changed.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    add(box, dataset, column);
}

void FieldBinder::add(QWidget *control, Dataset *dataset, const QString &column)
{
    m_entries.push_back({control, dataset, column});
    if (std::find(m_watched.begin(), m_watched.end(), dataset) == m_watched.end()) {
        m_watched.push_back(dataset);
        connect(dataset, &Dataset::reset, this, [this, dataset] { refresh(dataset); });
        connect(dataset, &Dataset::currentRowChanged, this, [this, dataset] { refresh(dataset); });
    }
    show(m_entries.back());
}

void FieldBinder::setColumn(QWidget *control, const QString &column)
{
    for (Entry &e : m_entries)
        if (e.control == control) {
            e.column = column;
            show(e);
        }
}

QString FieldBinder::column(const QWidget *control) const
{
    for (const Entry &e : m_entries)
        if (e.control == control)
            return e.column;
    return {};
}

void FieldBinder::refresh(const Dataset *dataset)
{
    for (const Entry &e : m_entries)
        if (e.dataset == dataset)
            show(e);
}

void FieldBinder::show(const Entry &e)
{
    if (!e.control)
        return;
    const Dataset &ds = *e.dataset;
    const bool row = ds.isOpen() && ds.recNo() > 0 && ds.fieldIndex(e.column) >= 0;
    if (auto *edit = qobject_cast<QLineEdit *>(e.control.data())) {
        edit->setText(row ? ds.asText(e.column) : QString());
        edit->setCursorPosition(0);
    } else if (auto *box = qobject_cast<QCheckBox *>(e.control.data())) {
        box->setChecked(row && ds.asBool(e.column));
    }
}

} // namespace lineo
