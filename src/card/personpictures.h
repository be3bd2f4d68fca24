#pragma once
// The pictures of one person, as the card lists them and the search previews them: the rows of
// Fotos whose Name_id is the person's code, the largest Place first (rows of equal Place in
// stored order).

#include "db/dataset/dataset.h"

namespace lineo {

class PersonPictures
{
public:
    explicit PersonPictures(LineoDatabase *database);

    // Opens the list of a person's pictures at the first one. Throws SqlError.
    void open(qint64 personCode);
    void close() { m_table.close(); }

    // Opens pictures as the list of the person in the current row of persons (its code in
    // personColumn), following persons as it moves. Throws SqlError.
    static void openFollowing(Dataset &pictures, Dataset &persons, const QString &personColumn);

    Dataset &dataset() { return m_table; }
    const Dataset &dataset() const { return m_table; }
    int count() const { return m_table.isOpen() ? m_table.recordCount() : 0; }

    // The stored picture (Foto) and caption (Memos) of the k-th picture, from 1; the
    // current row moves there. A null QVariant when k is out of range or Foto is NULL.
    QVariant foto(int k);
    QString caption(int k);

private:
    Dataset m_table;
};

} // namespace lineo
