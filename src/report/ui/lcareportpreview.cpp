#include "lcareportpreview.h"

#include "reportpreview.h"

#include "kinship/lcareport.h"
#include "report/reporterror.h"
#include "shell/messageboxes.h"

namespace lineo::report {

ReportPreview *showLcaReport(QWidget *parent, const LcaPersonEntry &person1, const LcaPersonEntry &person2,
                             const LcaResult &result, const QString &kinshipLine)
{
    try {
        return showReportPreview(parent, LcaReport::prepare(person1, person2, result, kinshipLine),
                                 ReportPreview::Zoom::WholePage);
    } catch (const ReportError &e) {
        showErrorBox(parent, e.message());
    }
    return nullptr;
}

} // namespace lineo::report
