#pragma once
// The person card without its window: the datasets of every page for one person, opened as
// the card opens them, and the rules the window and lineo-cli share: the parameters of the
// relatives statements, the marks of the children, the texts of the dynasty and cause boxes,
// the relative a go-to command opens, the picture counter and the notes icon.
//
// A relatives statement binds a parent it has no known code for as null, so that a stored
// -1 or 0 never makes a row: a row counts only where the person really has that parent.

#include "personpictures.h"

#include "db/dataset/dataset.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lineo {

class PersonCard : public QObject
{
    Q_OBJECT
public:
    explicit PersonCard(LineoDatabase *database, QObject *parent = nullptr);

    // Creation: the person's row, pictures, note, the dynasties, the titles with their kinds,
    // the birth place and the causes of death. Throws SqlError; the datasets opened before
    // the failure stay open.
    void load(qint64 personCode);
    qint64 personCode() const { return m_code; }
    // A row holds the code.
    bool hasPerson() const;
    int sex() const;                 // Sex of the row, 0 without one
    bool sexIsSet() const;           // 1 or 2
    QString caption() const;         // the person caption of the row
    QString lifeYears() const;       // the short life-years text

    // The lists of the pages, read afresh on every call. Throw SqlError.
    void ShowParents();
    void ShowSpouse();
    void ShowChildren();
    void ShowBrothers();             // after ShowParents: the sibling statements need the parents
    void ShowEvents();

    Dataset &NamesTable() { return m_names; }
    PersonPictures &FotoTbl() { return m_fotos; }
    const PersonPictures &FotoTbl() const { return m_fotos; }
    Dataset &NamesAddInfoTable() { return m_note; }
    Dataset &DynastyTable() { return m_dynasty; }
    Dataset &TitlesTable() { return m_titles; }         // with the looked-up ClassTitle
    Dataset &ClassTitlesTable() { return m_classTitles; }
    Dataset &BirthPlaceTable() { return m_birthPlace; }
    Dataset &ClassDeathTable() { return m_classDeath; }
    Dataset &FatherQuery() { return m_father; }
    Dataset &MotherQuery() { return m_mother; }
    Dataset &FBrothersQuery() { return m_fBrothers; }
    Dataset &MBrothersQuery() { return m_mBrothers; }
    Dataset &SpouseQuery() { return m_spouses; }
    Dataset &ChildrenQuery() { return m_children; }
    Dataset &RodnyeQuery() { return m_rodnye; }
    Dataset &DvourQuery() { return m_dvour; }
    Dataset &EventsQuery() { return m_events; }          // with the looked-up Place
    Dataset &Events_PlaceTable() { return m_eventsPlace; }

    // The rows the two boxes show (from 1; 0 when the code is empty or has no row) and their
    // texts, Short_Value of the dynasty and Reason of the cause of death. They move
    // DynastyTable and ClassDeathTable there.
    int dynastyRow();
    int deathReasonRow();
    QString dynastyText();
    QString deathReasonText();
    // Plaсe and Add_Info of the birth place; empty without one.
    bool hasBirthPlace() const;
    QString birthPlace() const;
    QString birthPlaceNote() const;

    // A child's row of ChildrenQuery against the current row of SpouseQuery.
    enum class ChildMark {
        Plain,
        NoSecondParent,     // a parent code names nobody: light red
        OfSelectedSpouse,   // a child of the selected spouse: light blue
    };
    ChildMark childMark(int row) const;

    // The card a go-to command opens: the caption and code of the current row of its dataset.
    enum class Relative { Father, Mother, FatherSibling, MotherSibling, Spouse, Child, Sibling, Cousin };
    struct CardRequest
    {
        QString caption;
        qint64 code = 0;
    };
    std::optional<CardRequest> relative(Relative which);
    Dataset &datasetOf(Relative which);

    // The note's stored rich text; nothing without a row or with a NULL value.
    std::optional<QByteArray> noteBytes() const;

    // The picture counter: after activation "  № 2 / 5" (empty without pictures), after a
    // navigator click " № 2 / 5".
    static QString pictureCounterOnActivation(int position, int count);
    static QString pictureCounterAfterMove(int position, int count);
    // The notes page shows the notes-present icon for a text of more than 4 characters.
    static bool notesPresent(int textLength) { return textLength > 4; }

private:
    static void reopen(Dataset &dataset);
    // The row of list whose key equals the person's column, from 1; 0 without one.
    int locateCode(Dataset &list, const QString &key, const QString &column);
    qint64 personColumn(const QString &column) const;

    qint64 m_code = 0;
    Dataset m_names;
    PersonPictures m_fotos;
    Dataset m_note;
    Dataset m_dynasty;
    Dataset m_titles;
    Dataset m_classTitles;
    Dataset m_birthPlace;
    Dataset m_classDeath;
    Dataset m_father;
    Dataset m_mother;
    Dataset m_fBrothers;
    Dataset m_mBrothers;
    Dataset m_spouses;
    Dataset m_children;
    Dataset m_rodnye;
    Dataset m_dvour;
    Dataset m_events;
    Dataset m_eventsPlace;
};

} // namespace lineo
