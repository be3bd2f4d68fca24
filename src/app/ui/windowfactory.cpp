#include "windowfactory.h"

#include "card/cardcaption.h"
#include "card/ui/tfhanketa.h"
#include "kinship/ui/tffindlca.h"
#include "lists/personlist.h"
#include "lists/ui/tfdinasty_p.h"
#include "lists/ui/tfgovern.h"
#include "lists/ui/tfkings.h"
#include "lists/ui/tfreason.h"
#include "quiz/ui/tftests.h"
#include "report/ui/lcareportpreview.h"
#include "search/ui/searchwindow.h"
#include "shell/mainoperations.h"

#include <QWidget>

namespace lineo::WindowFactory {

QWidget *createSearchWindow(const QString &caption, QWidget *parent)
{
    return new SearchWindow(caption, parent);
}

QWidget *createQuizWindow(const QString &caption, QWidget *parent)
{
    MainOperations *main = MainOperations::instance();
    auto *window = new TFTests(main ? main->database() : nullptr, parent);
    window->setWindowTitle(caption);
    return window;
}

QWidget *createLcaWindow(QWidget *parent)
{
    // "Печать" of the window: the report of its last run.
    TFFindLCA::setReportFunction([](TFFindLCA *window) {
        const auto &first = window->runPerson(1), &second = window->runPerson(2);
        if (first && second)
            report::showLcaReport(window, *first, *second, window->result(), window->kinshipText());
    });
    return new TFFindLCA(parent);
}

QWidget *createPersonCard(qint64 personCode, QWidget *parent)
{
    return new TFHAnketa(personCode, parent);
}

std::optional<qint64> personCodeOf(const QWidget *window)
{
    if (const auto *card = qobject_cast<const TFHAnketa *>(window))
        return card->personCode();
    return std::nullopt;
}

QWidget *createReferenceWindow(const QString &caption, QWidget *parent)
{
    if (caption == u"Правление")
        return new TFGovern(parent);
    if (caption == u"Род/Династия/Дом")
        return new TFDinasty_P(parent);
    if (caption == u"Причины смерти")
        return new TFReason(parent);
    return nullptr;
}

QWidget *createKingsWindow(int mode, qint64 code, QWidget *parent)
{
    if (!PersonList::isMode(mode))
        return nullptr;
    return new TFKings(mode, code, parent);
}

QString personCardCaption(QWidget *card, const QString &caption, const std::function<bool(const QString &)> &isTaken)
{
    auto *anketa = qobject_cast<TFHAnketa *>(card);
    if (!anketa)
        return caption;
    return distinctCardCaption(caption, anketa->card().lifeYears(), anketa->personCode(), isTaken);
}

} // namespace lineo::WindowFactory
