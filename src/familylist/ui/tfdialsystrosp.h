#pragma once
// The generations dialog of the family list: how many generations to list, counting the chosen
// person's own. It proposes 5 on every showing; the entry is bounded to 1..255.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lineo {

class TFDialSystRosp : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxGenerations = 255;

    explicit TFDialSystRosp(QWidget *parent = nullptr);

    // The count the last OK gave; unchanged by Cancel.
    int generations() const { return m_generations; }

    QLineEdit *KolenEdit = nullptr;
    QLabel *BoundNote = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void KolenEditEdited(const QString &text);
    void OkBtnClick();

    int m_generations = 1;
};

} // namespace lineo
