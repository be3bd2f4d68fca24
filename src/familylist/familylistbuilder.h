#pragma once
// The family list ("Родовая роспись"): the male-line descendants of one person, generation by
// generation, as one HTML document with CRLF line ends. Generation I is the chosen person;
// every further generation lists the sons of the persons listed before, numbered through the
// whole document; founders of a house of their own are left out with their line.

#include <QString>

#include <functional>
#include <optional>

namespace lineo {

class LineoDatabase;

struct FamilyListRequest
{
    qint64 personCode = 0;
    int generations = 1;   // counting generation I; less than 1 lists generation I only
    QString dynasty;       // written in the head of generation I
    QString caption;       // the chosen person's name in generation I
};

class FamilyListBuilder
{
public:
    // Called after each generation from II on with the share done, 0..100.
    using Progress = std::function<void(int percent)>;

    explicit FamilyListBuilder(LineoDatabase *database);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The document; nothing when the person is not in the database. Throws SqlError when
    // the database fails.
    std::optional<QString> build(const FamilyListRequest &request) const;

    // Roman numeral of n; 0 gives the empty text.
    static QString roman(unsigned n);

private:
    LineoDatabase *m_database;
    Progress m_progress;
};

} // namespace lineo
