#pragma once
// The print preview of a data grid, printed through GridPrinter: the grid's visible columns
// in their on-screen order and widths, its rows in their current order, two-level titles,
// the icons of value columns and, when the options ask for colour, the grid's row colours.
// Title lines, page texts, margins and the layout options come from the caller; a hook may
// add lines above the grid just before each print. The preview can save the pages as PDF,
// under a name made from the caption of the window it is opened for.

#include "gridprinter.h"

#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace lineo {

class DataGrid;

class GridPrintPreview
{
public:
    explicit GridPrintPreview(DataGrid *grid);

    GridPrintOptions &options() { return m_options; }
    const GridPrintOptions &options() const { return m_options; }

    // Lines printed above the grid, asked for at each print (before the title lines).
    using BeforePrint = std::function<QStringList()>;
    void setBeforePrint(BeforePrint hook) { m_beforePrint = std::move(hook); }

    // The printed columns: visible ones in visual order, with their titles and widths.
    QList<GridPrintColumn> columns() const;

    // Paints every page on a printer (or any paged device); returns the page count.
    int print(QPrinter *printer) const;
    // Writes the pages to a PDF file; false when it cannot be written.
    bool exportPdf(const QString &fileName) const;

    // Shows the preview window (modal) with its print, page set-up and PDF commands.
    void exec(QWidget *parent);

    static QString pdfCommandText();   // "Сохранить в PDF..."

    // The PDF file the preview proposes for a window's caption: in the folder of the last PDF
    // saved in this run, else the user's documents folder (the home folder without one).
    static QString proposedPdfPath(const QString &caption);
    // The caption as a file name: "<caption>.pdf", characters no file name may hold as "_".
    static QString pdfFileName(const QString &caption);
    static QString documentsFolder();

private:
    DataGrid *m_grid;
    GridPrintOptions m_options;
    BeforePrint m_beforePrint;
};

// The caption of the window a widget is in, for its printouts: the nearest caption up from it
// (a window inside the main window has its own).
QString printCaptionOf(const QWidget *widget);

// The preview window of any printed view (modal): the system's preview with its print and page
// set-up commands, and GridPrintPreview::pdfCommandText(), which proposes
// GridPrintPreview::proposedPdfPath(caption) and writes the file through writePdf (false: it
// could not be written).
void showPrintPreview(QWidget *parent, const QString &caption, const std::function<void(QPrinter *)> &paint,
                      const std::function<bool(const QString &)> &writePdf);

} // namespace lineo
