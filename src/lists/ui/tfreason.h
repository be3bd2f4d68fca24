#pragma once
// The causes window (TFReason, "Причины смерти"): the causes of death with a code above 0; a
// cause opens the list of the persons who died of it.

#include "referencewindow.h"

namespace lineo {

class TFReason : public ReferenceWindow
{
    Q_OBJECT
public:
    explicit TFReason(QWidget *parent = nullptr, LineoDatabase *database = nullptr);

    // Page numbers in the footer, margins of 1, fitted to the page width, coloured, rows as
    // high as their text, columns as wide as their texts.
    GridPrintOptions printOptions() const override;
};

} // namespace lineo
