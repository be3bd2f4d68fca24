#pragma once
// The printed card and the printed notes of a person, made from the card's datasets: the card
// report opens what it reads that is not open yet, builds the children of each marriage as a
// detail of the spouses and the children without a second parent, fills the template and
// afterwards, also on failure, closes the ten relatives datasets (the card reopens what its
// pages show). The notes report reads the notes dataset as it is.

#include "personcard.h"

#include "db/dataset/dataset.h"
#include "db/picture/picture.h"
#include "report/preparedreport.h"
#include "report/reporttemplate.h"

namespace lineo {

class CardReport
{
public:
    explicit CardReport(PersonCard &card);

    // The card report; picture is the person's picture as the card shows it (null without a
    // stored picture: the frame stays empty). Throws SqlError or report::ReportError.
    report::PreparedReport prepare(const Picture &picture);
    // The notes report. Throws SqlError or report::ReportError.
    report::PreparedReport prepareNotes();

    static report::ReportTemplate cardTemplate();
    static report::ReportTemplate notesTemplate();

    // The children of the current marriage and those without a second parent, as the report
    // reads them.
    Dataset &ChildrenQuery2() { return m_children2; }
    Dataset &ChildrenNPQuery() { return m_childrenNP; }

    static QString childrenOfMarriageStatement();
    static QString childrenWithoutSecondParentStatement(qint64 code, bool man);
    // The text the "[Child]" object prints for a marriage with and without children.
    static QString childLegend(bool hasChildren);

    // The first stored picture of the person, decoded; null without one.
    static Picture firstPicture(PersonCard &card);

private:
    void openRelatives();
    void closeRelatives();

    PersonCard &m_card;
    Dataset m_children2;
    Dataset m_childrenNP;
};

} // namespace lineo
