#pragma once
// A drop-down list that shows a value and lets nobody change it: the card only reads. It
// takes the focus and looks like any list, but opens no list and ignores the keys and the
// wheel that would choose another item.

#include <QComboBox>

namespace lineo {

class ReadOnlyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ReadOnlyComboBox(QWidget *parent = nullptr);

    void showPopup() override {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace lineo
