/*
 * Greys out an action or a button through one template, as the two classes share no base offering
 * these setters.
 */
#include "windowcommands.h"

#include <QAbstractButton>
#include <QAction>

using namespace Qt::StringLiterals;

namespace lineo {

QString notInThisVersionHint(const QString &window)
{
    return u"Окно «"_s + window + u"» в этой версии программы ещё не доступно."_s;
}

namespace {

template <class Command> void disable(Command *command, const QString &window)
{
    command->setEnabled(false);
    // A QAction without its own tool tip returns one made from its text, so the fallback matters
    // for buttons.
    const QString hint = command->toolTip().isEmpty() ? command->text() : command->toolTip();
    command->setToolTip(hint + u'\n' + notInThisVersionHint(window));
    command->setStatusTip(notInThisVersionHint(window));
}

} // namespace

void disableWindowCommand(QAction *action, const QString &window)
{
    disable(action, window);
}

void disableWindowCommand(QAbstractButton *button, const QString &window)
{
    disable(button, window);
}

} // namespace lineo
