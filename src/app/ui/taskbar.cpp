#include "taskbar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {
const char *const CaptionProperty = "lineoCaption";
constexpr int GroupGap = 8;
}

TaskBar::TaskBar(QMdiArea *area, QWidget *parent) : QWidget(parent), m_area(area)
{
    setObjectName(u"TaskBar"_s);
    setFixedHeight(BarHeight);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    connect(m_area, &QMdiArea::subWindowActivated, this, &TaskBar::updateChecked);
}

void TaskBar::addWindow(QMdiSubWindow *frame)
{
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.frame == frame)
            return;
    auto *button = new QToolButton(this);
    button->setCheckable(true);
    button->setFixedSize(ButtonWidth, BarHeight - 2);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    const Entry entry{frame, button};
    m_entries.append(entry);

    connect(button, &QToolButton::clicked, this, [this, frame] {
        if (frame->isMinimized())
            frame->showNormal();
        m_area->setActiveSubWindow(frame);
        updateChecked();
    });
    connect(frame, &QWidget::windowTitleChanged, this, [this, frame] {
        for (const Entry &e : std::as_const(m_entries))
            if (e.frame == frame)
                updateCaption(e);
    });
    if (QWidget *content = frame->widget())
        connect(content, &QWidget::windowTitleChanged, this, [this, frame] {
            for (const Entry &e : std::as_const(m_entries))
                if (e.frame == frame)
                    updateCaption(e);
        });
    connect(frame, &QObject::destroyed, this, &TaskBar::removeWindow);
    updateCaption(entry);
    relayout();
    updateChecked();
}

void TaskBar::removeWindow(QObject *frame)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].frame == frame) {
            delete m_entries[i].button;
            m_entries.removeAt(i);
            relayout();
            return;
        }
}

void TaskBar::setGrouping(bool on)
{
    if (m_grouping == on)
        return;
    m_grouping = on;
    relayout();
}

QString TaskBar::kindOf(const QMdiSubWindow *frame)
{
    const QWidget *content = frame->widget();
    return QString::fromLatin1((content ? content : static_cast<const QWidget *>(frame))->metaObject()->className());
}

QList<QToolButton *> TaskBar::buttons() const
{
    QList<QToolButton *> result;
    if (!m_grouping) {
        for (const Entry &entry : m_entries)
            result.append(entry.button);
        return result;
    }
    QStringList kinds;
    for (const Entry &entry : m_entries)
        if (!kinds.contains(kindOf(entry.frame)))
            kinds.append(kindOf(entry.frame));
    for (const QString &kind : std::as_const(kinds))
        for (const Entry &entry : m_entries)
            if (kindOf(entry.frame) == kind)
                result.append(entry.button);
    return result;
}

QToolButton *TaskBar::buttonFor(const QMdiSubWindow *frame) const
{
    for (const Entry &entry : m_entries)
        if (entry.frame == frame)
            return entry.button;
    return nullptr;
}

QString TaskBar::buttonCaption(const QToolButton *button)
{
    return button->property(CaptionProperty).toString();
}

void TaskBar::updateCaption(const Entry &entry)
{
    const QWidget *content = entry.frame->widget();
    const QString caption = content ? content->windowTitle() : entry.frame->windowTitle();
    entry.button->setProperty(CaptionProperty, caption);
    const QFontMetrics metrics(entry.button->font());
    entry.button->setText(metrics.elidedText(caption, Qt::ElideRight, ButtonWidth - 12));
    entry.button->setToolTip(caption);
    if (m_grouping)
        relayout();   // a caption change never changes the kind, but keeps the order exact
}

void TaskBar::updateChecked()
{
    const QMdiSubWindow *active = m_area->activeSubWindow();
    for (const Entry &entry : std::as_const(m_entries))
        entry.button->setChecked(entry.frame == active);
}

void TaskBar::relayout()
{
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);   // layout items only; the buttons stay children of the bar
    QString previousKind;
    const QList<QToolButton *> ordered = buttons();
    for (QToolButton *button : ordered) {
        if (m_grouping) {
            QString kind;
            for (const Entry &entry : std::as_const(m_entries))
                if (entry.button == button)
                    kind = kindOf(entry.frame);
            if (!previousKind.isEmpty() && kind != previousKind)
                m_layout->addSpacing(GroupGap);
            previousKind = kind;
        }
        m_layout->addWidget(button);
    }
    m_layout->addStretch(1);
}

void TaskBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, palette().color(QPalette::Active, QPalette::HighlightedText));
    gradient.setColorAt(1, QColor(180, 158, 120));
    painter.fillRect(rect(), gradient);
}

} // namespace lineo
