#pragma once
// The task bar of child windows, above the status bar: one bold 120-wide button per child
// window showing its caption (and following it), a click activates the window. With
// grouping on, the buttons of windows of the same kind (the content widget's class) stand
// together, the kinds in the order of their first window, with a gap between kinds.

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace lineo {

class TaskBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 24;
    static constexpr int ButtonWidth = 120;

    explicit TaskBar(QMdiArea *area, QWidget *parent = nullptr);

    void addWindow(QMdiSubWindow *frame);

    void setGrouping(bool on);
    bool grouping() const { return m_grouping; }

    // The buttons in the order shown.
    QList<QToolButton *> buttons() const;
    QToolButton *buttonFor(const QMdiSubWindow *frame) const;
    // The full caption a button stands for (its text may be shortened to fit).
    static QString buttonCaption(const QToolButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Entry
    {
        QMdiSubWindow *frame;
        QToolButton *button;
    };

    void removeWindow(QObject *frame);
    void updateCaption(const Entry &entry);
    void updateChecked();
    void relayout();
    static QString kindOf(const QMdiSubWindow *frame);

    QMdiArea *m_area;
    QHBoxLayout *m_layout;
    QList<Entry> m_entries;   // in opening order
    bool m_grouping = true;
};

} // namespace lineo
