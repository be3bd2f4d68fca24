#pragma once
// The preview of a prepared report: one page at a time at a zoom (whole page, page width, a
// percentage), page navigation, find with the hits marked, print through the system's dialog,
// save as PDF, HTML, text, RTF or CSV, close. It owns its pages, so the data the report was made
// from may be closed once it is shown.

#include "report/preparedreport.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace lineo::report {

class ReportPageView;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, Percent };

    ReportPreview(PreparedReport report, QWidget *parent = nullptr);

    const PreparedReport &report() const { return m_report; }
    int currentPage() const { return m_page; }     // from 0
    void setPage(int page);
    void setZoom(Zoom zoom, int percent = 100);
    Zoom zoom() const { return m_zoom; }
    double scale() const;                          // screen pixels per report pixel

    // Finds the next hit after the current one (from the start for a new text); false when
    // the text is nowhere in the report.
    bool findNext(const QString &text);
    const std::vector<PreparedReport::Hit> &hits() const { return m_hits; }
    int currentHit() const { return m_hit; }

    // Prints every page, or the dialog's range, on a printer; returns the pages printed.
    int printTo(QPrinter &printer, int fromPage = 0, int toPage = -1) const;
    // Writes the report; the format by the file's ending. Returns the error text, empty on success.
    QString saveTo(const QString &fileName) const;

    void print();          // the system's print dialog
    void save();           // the file dialog
    static QString defaultTitle() { return QStringLiteral("Предварительный просмотр"); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateView();
    void find();

    PreparedReport m_report;
    int m_page = 0;
    Zoom m_zoom = Zoom::WholePage;
    int m_percent = 100;
    QString m_findText;
    std::vector<PreparedReport::Hit> m_hits;
    int m_hit = -1;

    QScrollArea *m_scroll = nullptr;
    ReportPageView *m_view = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_findLabel = nullptr;
    QAction *m_first = nullptr, *m_prior = nullptr, *m_next = nullptr, *m_last = nullptr;
};

// Opens the preview of a report as a window of its own, deleted when closed.
ReportPreview *showReportPreview(QWidget *parent, PreparedReport report, ReportPreview::Zoom zoom = ReportPreview::Zoom::PageWidth);

} // namespace lineo::report
