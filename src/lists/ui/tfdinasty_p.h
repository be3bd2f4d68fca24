#pragma once
// The dynasties window (TFDinasty_P, "Род/Династия/Дом"): the dynasties in stored order; a
// dynasty opens the list of its members.

#include "referencewindow.h"

namespace lineo {

class TFDinasty_P : public ReferenceWindow
{
    Q_OBJECT
public:
    explicit TFDinasty_P(QWidget *parent = nullptr, LineoDatabase *database = nullptr);

    // No title, no footer text, none of the layout options.
    GridPrintOptions printOptions() const override;
};

} // namespace lineo
