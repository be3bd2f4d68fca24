#include "tfdinasty_p.h"

#include "shell/helptopics.h"

using namespace Qt::StringLiterals;

namespace lineo {

TFDinasty_P::TFDinasty_P(QWidget *parent, LineoDatabase *database)
    : ReferenceWindow(ReferenceTables::Dynasties, u"DinastyGrid"_s, HelpTopic::Dynasties, database, parent)
{
    setObjectName(u"TFDinasty_P"_s);
}

GridPrintOptions TFDinasty_P::printOptions() const
{
    return {};
}

} // namespace lineo
