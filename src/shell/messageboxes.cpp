#include "messageboxes.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

QString titleOr(const QString &title)
{
    return title.isEmpty() ? programTitle() : title;
}

} // namespace

QString programTitle()
{
    return u"Линеон"_s;
}

QString messageText(const QString &text)
{
    QString out = text;
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\r', u'\n');
    return out;
}

void showErrorBox(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, titleOr({}), messageText(text));
}

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::warning(parent, titleOr(title), messageText(text), QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes)
        == QMessageBox::Yes;
}

void showMessage(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, titleOr(title), messageText(text), QMessageBox::Ok, parent);
    box.exec();
}

void showInformation(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::information(parent, titleOr(title), messageText(text));
}

} // namespace lineo
