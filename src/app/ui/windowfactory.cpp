#include "windowfactory.h"

#include "card/cardcaption.h"
#include "card/ui/tfhanketa.h"
#include "kinship/ui/tffindlca.h"
#include "search/ui/searchwindow.h"

#include <QWidget>

namespace lineo::WindowFactory {

QWidget *createSearchWindow(const QString &caption, QWidget *parent)
{
    return new SearchWindow(caption, parent);
}

QWidget *createLcaWindow(QWidget *parent)
{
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

QString personCardCaption(QWidget *card, const QString &caption, const std::function<bool(const QString &)> &isTaken)
{
    auto *anketa = qobject_cast<TFHAnketa *>(card);
    if (!anketa)
        return caption;
    return distinctCardCaption(caption, anketa->card().lifeYears(), anketa->personCode(), isTaken);
}

} // namespace lineo::WindowFactory
