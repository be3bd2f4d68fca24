#pragma once
// What the window tests share: one QApplication for the test program on the offscreen
// platform with the user's configuration folder replaced by a temporary one, a closer of
// the modal boxes the windows show, and a small person database written by our writer.

#include "db/jetwriter/lineofilebuilder.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace lineo::test {

class WidgetApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
        qputenv("LINEO_CACHE_DIR", (m_config->path() + QStringLiteral("/cache")).toUtf8());
        qputenv("LINEO_DB_PASSWORD", "");
        static int argc = 1;
        static char name[] = "lineo-window-test";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override
    {
        m_app.reset();
        m_config.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QApplication> m_app;
};

inline const auto *const widgetApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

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
