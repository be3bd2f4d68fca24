/*
 * Prints a data grid as it looks on screen, to a printer, a PDF file or a preview dialog. print()
 * collects the visible columns, wraps the grid's model so that icons and row colours come through,
 * and hands both to a GridPrinter. exportPdf() and the preview's paint callback both end in
 * print(), so they share columns and options. showPrintPreview() knows nothing of grids: it works
 * through two callbacks, one that paints and one that writes a PDF. The folder of the last PDF is
 * shared by all previews of the run.
 */
#include "gridprintpreview.h"

#include "datagrid.h"
#include "messageboxes.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIdentityProxyModel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// What the grid paints beyond the model's text: icons instead of values and the row colours.
class GridLookModel : public QIdentityProxyModel
{
public:
    GridLookModel(const DataGrid *grid, bool colored) : m_grid(grid), m_colored(colored)
    {
        setSourceModel(grid->model());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // An icon column hides its text, so the printer draws the icon alone. The value is read
        // through the base class with the edit role, because the display role is blanked here.
        if (m_grid->isIconColumn(index.column())) {
            if (role == Qt::DisplayRole)
                return {};
            if (role == Qt::DecorationRole) {
                const QIcon icon = m_grid->iconFor(index.column(), QIdentityProxyModel::data(index, Qt::EditRole));
                return icon.isNull() ? QVariant() : QVariant(icon);
            }
        }
        // A row without a valid colour falls through to the background the model itself gives.
        if (role == Qt::BackgroundRole && m_colored) {
            const QColor c = m_grid->rowBackground(index.row());
            if (c.isValid())
                return QBrush(c);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const DataGrid *m_grid;
    bool m_colored;
};

// The folder of the last PDF saved in this run.
QString &lastPdfFolder()
{
    // Empty until the first save. Returned by reference, so the save handler can assign to it.
    static QString folder;
    return folder;
}

} // namespace

// Climbs from the widget through its parents to the first title that is not blank; gives an empty
// text if there is none, or for a null widget.
QString printCaptionOf(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (!widget->windowTitle().trimmed().isEmpty())
            return widget->windowTitle();
    return {};
}

QString GridPrintPreview::pdfFileName(const QString &caption)
{
    QString name;
    // Control characters and those that file systems reserve become underscores: "Отчёт: 1/2."
    // turns into "Отчёт_ 1_2.pdf", its final dot being cut below.
    for (const QChar c : caption)
        name += (c.category() == QChar::Other_Control || u"/\\:*?\"<>|"_s.contains(c)) ? QChar(u'_') : c;
    // Blanks and dots at the ends make names that some systems refuse or hide.
    while (!name.isEmpty() && (name.front().isSpace() || name.front() == u'.'))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back().isSpace() || name.back() == u'.'))
        name.chop(1);
    // A caption of blanks and dots only leaves nothing, so the application's title stands in.
    return (name.isEmpty() ? applicationTitle() : name) + u".pdf"_s;
}

QString GridPrintPreview::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString GridPrintPreview::proposedPdfPath(const QString &caption)
{
    // The remembered folder may have been removed or unmounted since the last save, so it is
    // checked each time.
    const QString folder =
        !lastPdfFolder().isEmpty() && QDir(lastPdfFolder()).exists() ? lastPdfFolder() : documentsFolder();
    return QDir(folder).filePath(pdfFileName(caption));
}

GridPrintPreview::GridPrintPreview(DataGrid *grid) : m_grid(grid)
{
    m_options.font = grid->font();
}

QString GridPrintPreview::pdfCommandText()
{
    return u"Сохранить в PDF..."_s;
}

QList<GridPrintColumn> GridPrintPreview::columns() const
{
    QList<GridPrintColumn> out;
    const QAbstractItemModel *model = m_grid->model();
    if (!model)
        return out;
    const QHeaderView *header = m_grid->horizontalHeader();
    // Goes by position on screen, so columns the user has moved print in the order shown, while
    // modelColumn keeps the model's own index.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (m_grid->isColumnHidden(c))
            continue;
        GridPrintColumn col;
        col.modelColumn = c;
        col.title = model->headerData(c, Qt::Horizontal).toString();
        col.width = m_grid->columnWidth(c);
        if (m_grid->isIconColumn(c))
            col.alignment = Qt::AlignCenter;
        else if (model->rowCount() > 0) {
            // The first row's alignment stands for the whole column; an empty grid keeps the
            // default of the column struct.
            const QVariant cell = model->index(0, c).data(Qt::TextAlignmentRole);
            if (cell.isValid())
                col.alignment = Qt::Alignment(cell.toInt());
        }
        out.append(col);
    }
    return out;
}

int GridPrintPreview::print(QPrinter *printer) const
{
    // A copy, because the preview may call print() many times and the callback's lines would
    // otherwise pile up in m_options.
    GridPrintOptions options = m_options;
    if (m_beforePrint)
        options.titleLines = m_beforePrint() + options.titleLines;
    // Declared before the printer, which keeps only a pointer to it and must not outlive it. The
    // wrapper leaves rows and columns in place, so the indexes from columns() fit it too.
    GridLookModel look(m_grid, options.colored);
    GridPrinter printerJob(&look, columns(), options);
    return printerJob.print(printer);
}

bool GridPrintPreview::exportPdf(const QString &fileName) const
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(fileName);
    pdf.setDocName(QFileInfo(fileName).completeBaseName());
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Pages alone do not prove that anything reached the disk, so the file's size is checked as
    // well.
    return print(&pdf) > 0 && QFileInfo(fileName).size() > 0;
}

void GridPrintPreview::exec(QWidget *parent)
{
    showPrintPreview(
        parent, printCaptionOf(parent), [this](QPrinter *p) { print(p); },
        [this](const QString &fileName) { return exportPdf(fileName); });
}

void showPrintPreview(QWidget *parent, const QString &caption, const std::function<void(QPrinter *)> &paint,
                      const std::function<bool(const QString &)> &writePdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The print job's name, and the file name the print dialog proposes for printing to a file.
    printer.setDocName(caption.trimmed());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(u"Предварительный просмотр"_s);
    dialog.resize(900, 700);
    // Emitted whenever the preview has to be drawn anew, for example after a change of page size,
    // so paint must be repeatable.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(p); });
    // If the dialog has no tool bar to be found, the preview works without the PDF command.
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QIcon::fromTheme(u"document-save"_s), GridPrintPreview::pdfCommandText());
        pdf->setObjectName(u"PdfExport"_s);
        pdf->setToolTip(GridPrintPreview::pdfCommandText());
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, &writePdf, caption] {
            QString name = QFileDialog::getSaveFileName(&dialog, u"Сохранить в PDF"_s,
                                                        GridPrintPreview::proposedPdfPath(caption),
                                                        u"Документ PDF (*.pdf)"_s);
            if (name.isEmpty())
                return;
            if (!name.endsWith(u".pdf"_s, Qt::CaseInsensitive))
                name += u".pdf"_s;
            // Remembered before writing, so the next proposal starts in the chosen folder even if
            // this file fails.
            lastPdfFolder() = QFileInfo(name).absolutePath();
            if (!writePdf(name))
                showErrorBox(&dialog, u"Не удалось записать файл «%1»."_s.arg(QDir::toNativeSeparators(name)));
        });
    }
    // Blocks until the dialog is closed, which keeps the callbacks captured by reference above
    // alive while they can be called.
    dialog.exec();
}

} // namespace lineo
