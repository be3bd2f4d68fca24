#pragma once
// The about window " О программе": the product, the program's version, the number of
// persons in the database and the date of its last update, and the maker's addresses.
// Created once at start and shown modally; every showing reads the values anew.

#include <QDateTime>
#include <QDialog>

class QLabel;

namespace lineo {

class LineoDatabase;

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(LineoDatabase *database, QWidget *parent = nullptr);

    // Reads the version, the count and the update date into the labels.
    void refresh();

    QLabel *versionLabel() const { return m_version; }
    QLabel *countLabel() const { return m_count; }
    QLabel *updateLabel() const { return m_update; }

    // The texts of the window's lines.
    static QString versionLine(const QString &version);
    static QString countLine(const QString &count);
    static QString updateLine(const QString &dateTime);
    // The update date-time as the line shows it: the time only when it is not midnight;
    // empty when the engine gives none.
    static QString updateText(const QDateTime &changed);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EmailLabelClick();
    void WebLabelClick();
    void HelpBtnClick();
    void centreOnScreen();

    LineoDatabase *m_database;
    QLabel *m_version;
    QLabel *m_count;
    QLabel *m_update;
    QLabel *m_emailCaption;
    QLabel *m_email;
    QLabel *m_site;
    QString m_emailAddress;
    QString m_siteAddress;
};

} // namespace lineo
