#pragma once
// The borderless window shown while a family list is built; its bar follows the builder.

#include <QWidget>

class QProgressBar;

namespace lineo {

class TFProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TFProgress(QWidget *parent = nullptr);

    // Centres the window on the desktop, shows it and paints it at once.
    void showNow();
    // Moves the bar (0..100) and paints it.
    void setPercent(int percent);

    QProgressBar *KolenPrBar = nullptr;

    // The one progress window of a family-list request: created and painted by start(),
    // moved by the build, closed and freed by finish(); null between requests.
    static TFProgress *current();
    static TFProgress *start();
    static void finish();
};

} // namespace lineo
