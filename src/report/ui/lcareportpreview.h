#pragma once
// The "Печать" of the common-ancestor window: the report of the last result in its preview,
// opened at the whole page.

#include "kinship/commonancestorsearch.h"

class QWidget;

namespace lineo::report {

class ReportPreview;

// Shows the report; a template fault is reported in the error box and nothing opens.
ReportPreview *showLcaReport(QWidget *parent, const LcaPersonEntry &person1, const LcaPersonEntry &person2,
                             const LcaResult &result, const QString &kinshipLine = {});

} // namespace lineo::report
