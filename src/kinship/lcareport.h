#pragma once
// The printed common-ancestor result: the two persons (report variables Kod1, Kod2, Dyn1, Dyn2,
// Pers1, Pers2), their kinship line, the common ancestors (ResultTable) and the two paths from
// the first of them down to each person (PathTbl1, PathTbl2) with their row numbers.

#include "commonancestorsearch.h"

#include "report/preparedreport.h"
#include "report/reporttemplate.h"

namespace lineo {

class LcaReport
{
public:
    // Name1 Otch1 Family1[ (NickName1)](birth-death): a year cut to four characters, "?" for 0.
    static QString personLine(const LcaPersonEntry &person);

    static report::ReportTemplate reportTemplate(bool withKinship);

    // Throws report::ReportError on a template fault.
    static report::PreparedReport prepare(const LcaPersonEntry &person1, const LcaPersonEntry &person2,
                                          const LcaResult &result, const QString &kinshipLine = {});
};

} // namespace lineo
