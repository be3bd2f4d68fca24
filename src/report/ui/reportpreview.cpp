#include "reportpreview.h"

#include "report/reporterror.h"
#include "report/reportexport.h"

#include "shell/gridprintpreview.h"
#include "shell/messageboxes.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

// The compiled-in icons live in a static library: their registration has to be referenced.
static void initReportUiResources()
{
    Q_INIT_RESOURCE(reportpreview);
}

using namespace Qt::StringLiterals;

namespace lineo::report {

class ReportPageView : public QWidget
{
public:
    explicit ReportPageView(ReportPreview *preview) : QWidget(preview), m_preview(preview)
    {
        setObjectName(u"ReportPageView"_s);
        setAutoFillBackground(false);
    }

    static constexpr int Gap = 10;

    QSize pageSize() const
    {
        const QSizeF size = m_preview->report().pageSize * m_preview->scale();
        return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    }
    QSize sizeHint() const override { return pageSize() + QSize(2 * Gap, 2 * Gap); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const QSize size = pageSize();
        const QRect page(std::max(Gap, (width() - size.width()) / 2), Gap, size.width(), size.height());
        painter.fillRect(page.translated(3, 3), QColor(64, 64, 64));
        painter.fillRect(page, Qt::white);
        const double scale = m_preview->scale();
        m_preview->report().paintPage(painter, m_preview->currentPage(), QRectF(page));
        const auto &hits = m_preview->hits();
        for (int i = 0; i < int(hits.size()); ++i) {
            if (hits[size_t(i)].page != m_preview->currentPage())
                continue;
            const QRectF r = hits[size_t(i)].rect;
            const QRectF mark(page.left() + r.left() * scale, page.top() + r.top() * scale, r.width() * scale,
                              r.height() * scale);
            painter.fillRect(mark, i == m_preview->currentHit() ? QColor(255, 140, 0, 110) : QColor(255, 255, 0, 110));
        }
    }

private:
    ReportPreview *m_preview;
};

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent) : QDialog(parent), m_report(std::move(report))
{
    initReportUiResources();
    setObjectName(u"ReportPreview"_s);
    setWindowTitle(m_report.name.isEmpty() ? defaultTitle() : defaultTitle() + u" - "_s + m_report.name);
    setSizeGripEnabled(true);
    resize(960, 800);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(u"PreviewToolBar"_s);
    layout->addWidget(bar);

    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(u"ZoomBox"_s);
    m_zoomBox->setToolTip(u"Масштаб"_s);
    m_zoomBox->addItem(u"Страница целиком"_s);
    m_zoomBox->addItem(u"По ширине страницы"_s);
    for (int percent : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(u"%1%"_s.arg(percent), percent);
    bar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            setZoom(Zoom::WholePage);
        else if (index == 1)
            setZoom(Zoom::PageWidth);
        else
            setZoom(Zoom::Percent, m_zoomBox->itemData(index).toInt());
    });
    bar->addSeparator();

    const auto action = [&](const QString &name, const QString &text, const QString &icon, auto slot) {
        QAction *a = bar->addAction(icon.isEmpty() ? QIcon() : QIcon(u":/report/"_s + icon + u".svg"_s), text);
        a->setObjectName(name);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_first = action(u"FirstPage"_s, u"Первая страница"_s, u"nav-first"_s, [this] { setPage(0); });
    m_prior = action(u"PriorPage"_s, u"Предыдущая страница"_s, u"nav-prior"_s, [this] { setPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(u"PageBox"_s);
    m_pageBox->setRange(1, std::max(1, m_report.pageCount()));
    m_pageBox->setToolTip(u"Номер страницы"_s);
    bar->addWidget(m_pageBox);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { setPage(value - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(u"PageLabel"_s);
    m_pageLabel->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(m_pageLabel);
    m_next = action(u"NextPage"_s, u"Следующая страница"_s, u"nav-next"_s, [this] { setPage(m_page + 1); });
    m_last = action(u"LastPage"_s, u"Последняя страница"_s, u"nav-last"_s, [this] { setPage(m_report.pageCount() - 1); });
    bar->addSeparator();

    m_findEdit = new QLineEdit(bar);
    m_findEdit->setObjectName(u"FindEdit"_s);
    m_findEdit->setPlaceholderText(u"Найти текст"_s);
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(180);
    bar->addWidget(m_findEdit);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &ReportPreview::find);
    action(u"FindNext"_s, u"Найти"_s, QString(), [this] { find(); });
    m_findLabel = new QLabel(bar);
    m_findLabel->setObjectName(u"FindLabel"_s);
    m_findLabel->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(m_findLabel);
    bar->addSeparator();

    action(u"PrintAction"_s, u"Печать"_s, QString(), [this] { print(); });
    action(u"SaveAction"_s, u"Сохранить"_s, QString(), [this] { save(); });
    action(u"CloseAction"_s, u"Закрыть"_s, QString(), [this] { close(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"PreviewScroll"_s);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new ReportPageView(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);

    setZoom(Zoom::PageWidth);
}

double ReportPreview::scale() const
{
    const QSizeF page = m_report.pageSize;
    const QSize room = m_scroll ? m_scroll->viewport()->size() - QSize(2 * ReportPageView::Gap, 2 * ReportPageView::Gap)
                                : QSize(800, 600);
    switch (m_zoom) {
    case Zoom::WholePage:
        return std::max(0.05, std::min(room.width() / page.width(), room.height() / page.height()));
    case Zoom::PageWidth:
        return std::max(0.05, (room.width() - 20) / page.width());
    case Zoom::Percent:
        break;
    }
    return m_percent / 100.0 * logicalDpiX() / 96.0;
}

void ReportPreview::setZoom(Zoom zoom, int percent)
{
    m_zoom = zoom;
    m_percent = percent;
    if (m_zoomBox) {
        int index = zoom == Zoom::WholePage ? 0 : zoom == Zoom::PageWidth ? 1 : m_zoomBox->findData(percent);
        if (index < 0) {
            m_zoomBox->addItem(u"%1%"_s.arg(percent), percent);
            index = m_zoomBox->count() - 1;
        }
        m_zoomBox->setCurrentIndex(index);
    }
    updateView();
}

void ReportPreview::setPage(int page)
{
    const int last = std::max(0, m_report.pageCount() - 1);
    m_page = std::clamp(page, 0, last);
    updateView();
}

void ReportPreview::updateView()
{
    if (!m_view)
        return;
    const int count = m_report.pageCount();
    m_view->resize(m_view->sizeHint().expandedTo(m_scroll->viewport()->size()));
    m_view->update();
    {
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    m_pageLabel->setText(u"из %1"_s.arg(count));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
    m_last->setEnabled(m_page + 1 < count);
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateView();
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageDown) {
        setPage(m_page + 1);
        return;
    }
    if (event->key() == Qt::Key_PageUp) {
        setPage(m_page - 1);
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;   // no default button to press
    QDialog::keyPressEvent(event);
}

bool ReportPreview::findNext(const QString &text)
{
    if (text != m_findText) {
        m_findText = text;
        m_hits = m_report.find(text);
        m_hit = -1;
    }
    if (m_hits.empty()) {
        m_hit = -1;
        m_view->update();
        return false;
    }
    m_hit = (m_hit + 1) % int(m_hits.size());
    const PreparedReport::Hit &hit = m_hits[size_t(m_hit)];
    setPage(hit.page);
    const int y = ReportPageView::Gap + int(hit.rect.top() * scale());
    m_scroll->ensureVisible(m_view->width() / 2, y, 0, m_scroll->viewport()->height() / 3);
    return true;
}

void ReportPreview::find()
{
    const QString text = m_findEdit->text();
    if (text.isEmpty()) {
        m_findLabel->clear();
        return;
    }
    if (findNext(text))
        m_findLabel->setText(u"%1 из %2"_s.arg(m_hit + 1).arg(m_hits.size()));
    else
        m_findLabel->setText(u"Текст не найден"_s);
}

int ReportPreview::printTo(QPrinter &printer, int fromPage, int toPage) const
{
    const int last = toPage < 0 ? m_report.pageCount() - 1 : std::min(toPage, m_report.pageCount() - 1);
    QPainter painter;
    if (fromPage > last || !painter.begin(&printer))
        return 0;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QSizeF fitted = m_report.pageSize.scaled(paper.size(), Qt::KeepAspectRatio);
    int printed = 0;
    for (int p = fromPage; p <= last; ++p) {
        if (printed > 0)
            printer.newPage();
        m_report.paintPage(painter, p, QRectF(QPointF(0, 0), fitted));
        ++printed;
    }
    painter.end();
    return printed;
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(m_report.pageSize * 25.4 / 96.0, QPageSize::Millimeter));
    printer.setDocName(m_report.name);
    printer.setFromTo(1, m_report.pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"Печать"_s);
    dialog.setMinMax(1, m_report.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 0, to = m_report.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage() - 1;
        to = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    if (printTo(printer, from, to) == 0)
        showErrorBox(this, u"Не удалось напечатать отчёт."_s);
}

QString ReportPreview::saveTo(const QString &fileName) const
{
    const std::optional<ExportFormat> format = exportFormatOf(fileName);
    if (!format)
        return u"Неизвестный формат файла «%1»: сохранить можно в PDF, HTML, TXT, RTF или CSV."_s.arg(
            QDir::toNativeSeparators(fileName));
    try {
        writeReport(m_report, *format, fileName);
    } catch (const ReportError &e) {
        return e.message();
    }
    return {};
}

void ReportPreview::save()
{
    const QStringList filters = exportFilters();
    QString selected = filters.front();
    // The proposed name without an ending: the chosen type gives it, unless a known ending is typed.
    QString proposed = GridPrintPreview::proposedPdfPath(m_report.name);
    proposed.chop(4);
    QString name = QFileDialog::getSaveFileName(this, u"Сохранить отчёт"_s, proposed, filters.join(u";;"_s), &selected);
    if (name.isEmpty())
        return;
    if (!exportFormatOf(name)) {
        static const QStringList endings = {u".pdf"_s, u".html"_s, u".txt"_s, u".rtf"_s, u".csv"_s};
        const qsizetype index = filters.indexOf(selected);
        name += endings.value(index < 0 ? 0 : index);
    }
    const QString error = saveTo(name);
    if (!error.isEmpty())
        showErrorBox(this, error);
}

ReportPreview *showReportPreview(QWidget *parent, PreparedReport report, ReportPreview::Zoom zoom)
{
    auto *preview = new ReportPreview(std::move(report), parent ? parent->window() : nullptr);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    preview->setZoom(zoom);
    return preview;
}

} // namespace lineo::report
