#pragma once
// What the window tests share: the test program's application (support/widgetapplication.h),
// a closer of the modal boxes the windows show, and a small person database written by our
// writer.

#include "db/jetwriter/lineofilebuilder.h"
#include "support/widgetapplication.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace lineo::test {

// Closes every modal message box as it comes up, keeping its text; other modal dialogs are
// closed too when closeDialogs is set.
class ModalCloser
{
public:
    explicit ModalCloser(bool closeDialogs = false) : m_closeDialogs(closeDialogs)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                m_texts.append(box->text());
                box->done(QMessageBox::Ok);
            } else if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && m_closeDialogs) {
                m_dialogs.append(dialog->windowTitle());
                dialog->done(QDialog::Accepted);
            }
        });
        m_timer.start();
    }

    const QStringList &texts() const { return m_texts; }
    const QStringList &dialogs() const { return m_dialogs; }

private:
    bool m_closeDialogs;
    QTimer m_timer;
    QStringList m_texts;
    QStringList m_dialogs;
};

// A person database with `persons` rows in Names01 whose catalog gives dateUpdate.
inline void writePersonDatabase(const QString &path, int persons, double dateUpdate = 0)
{
    LineoFileBuilder file(path);
    for (int id = 1; id <= persons; ++id)
        file.addRow(QStringLiteral("Names01"),
                    QVariantMap{{QStringLiteral("Name_ID"), id},
                                {QStringLiteral("Surname"), QStringLiteral("Рюрикович")},
                                {QStringLiteral("Name1"), QStringLiteral("Персона %1").arg(id)}});
    if (dateUpdate > 0)
        file.setTableDates(QStringLiteral("Names01"), dateUpdate, dateUpdate);
    QString error;
    ASSERT_TRUE(file.finish(&error)) << error.toStdString();
}

} // namespace lineo::test
