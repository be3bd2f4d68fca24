#pragma once
// The pictures of one person as the card lists them: the rows of Fotos whose Name_id is
// the person's code, the largest Place first (rows of equal Place in stored order).

#include "db/dataset/dataset.h"

namespace lineo {

class PersonPictures
{
public:
    explicit PersonPictures(LineoDatabase *database);

    // Opens the list of a person's pictures at the first one. Throws SqlError.
    void open(qint64 personCode);
    void close() { m_table.close(); }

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
