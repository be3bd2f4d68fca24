#pragma once
// A drop-down list that shows a value and lets nobody change it: the card only reads. It
// takes the focus and looks like any list, but opens no list and ignores the keys and the
// wheel that would choose another item. A long list (thousands of houses) costs nothing to
// show: the box is as wide as its layout makes it, not as its longest item.

#include <QComboBox>
#include <QStringList>

class QStringListModel;

namespace lineo {

class ReadOnlyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ReadOnlyComboBox(QWidget *parent = nullptr);

    // Replaces the items at once.
    void setItems(const QStringList &items);

    void showPopup() override {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QStringListModel *m_items;
};

} // namespace lineo
