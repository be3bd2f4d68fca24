#pragma once
// The table of a name's forms (church, everyday, old Russian) and of the patronymics made from
// them, which the search consults when the reader asks for the forms of a name.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace lineo {

class NameForms
{
public:
    enum Field { GivenName, Patronymic };

    // Reads the table's text (the format is described at the top of data/nameforms.txt).
    // Lines it cannot take are left out and described in errors, if given.
    static NameForms parse(const QString &text, QStringList *errors = nullptr);
    // The table built into the program.
    static const NameForms &shipped();

    // The other forms of the name or patronymic typed as a whole (case and е/ё ignored), in
    // the table's order; empty when the text is no form of the table.
    QStringList otherForms(Field field, const QString &typed) const;

    int nameCount() const { return int(m_lines.size()); }
    int nameWithPatronymicsCount() const;

private:
    struct Line
    {
        QStringList names;
        QStringList sons;
        QStringList daughters;
    };
    // Which line and part a folded form stands in.
    struct Place
    {
        int line;
        int part; // 0 names, 1 sons, 2 daughters
    };
    const QStringList &part(const Place &p) const;

    std::vector<Line> m_lines;
    QHash<QString, Place> m_names;
    QHash<QString, Place> m_patronymics;
};

} // namespace lineo
