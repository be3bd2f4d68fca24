#pragma once
// Writes a checked SampleModel into the tables of the person database, drawing the pictures
// on the way. Every date of the file (creation, catalog dates) is the edition date, so the
// same sources give the same bytes.

#include "samplemodel.h"

#include <QString>

namespace lineo::mksample {

class SampleWriter
{
public:
    struct Counts
    {
        int persons = 0, marriages = 0, titles = 0, events = 0, reigns = 0, notes = 0, pictures = 0,
            places = 0, questions = 0;
    };

    // False with *error when the file cannot be written.
    static bool write(const SampleModel &model, const QString &path, Counts *counts, QString *error);

    static QString noTitleName(); // the kind of code 0
};

} // namespace lineo::mksample
