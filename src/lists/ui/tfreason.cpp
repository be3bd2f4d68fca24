#include "tfreason.h"

#include "shell/helptopics.h"

using namespace Qt::StringLiterals;

namespace lineo {

TFReason::TFReason(QWidget *parent, LineoDatabase *database)
    : ReferenceWindow(ReferenceTables::Causes, u"ReasonGrid"_s, HelpTopic::CausesOfDeath, database, parent)
{
    setObjectName(u"TFReason"_s);
}

GridPrintOptions TFReason::printOptions() const
{
    GridPrintOptions o;
    o.footerRight = u"Страница &[page] из &[Pages]"_s;
    o.marginsMm = QMarginsF(1, 1, 1, 1);
    o.fitToPageWidth = true;
    o.colored = true;
    o.stretchRows = true;
    o.optimalColumnWidths = true;
    return o;
}

} // namespace lineo
