#pragma once
// The small window of a long database open: "Подготовка базы данных…", the file, a bar moved
// by the import's progress and a button that cancels it.

#include "db/workingcopy/importprogress.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lineo {

class OpenProgressWindow : public QDialog
{
    Q_OBJECT

public:
    // The window comes up when an open takes longer than this.
    static constexpr int ShowAfterMs = 500;
    // Its bar follows the progress this often.
    static constexpr int UpdateMs = 100;

    OpenProgressWindow(const QString &fileName, ImportProgress *progress, QWidget *parent = nullptr);

    // Runs work on a thread of its own and returns when it has returned; meanwhile the
    // program's windows keep painting. User input waits until the window comes up; from then
    // on the window is application-modal. Its button and its close box cancel progress.
    // work must touch no object of this thread.
    static void run(QWidget *parent, const QString &fileName, ImportProgress &progress,
                    const std::function<void()> &work);

    // Reads the progress into the bar.
    void refresh();

    void reject() override; // cancels; the window stays until the work has stopped

private:
    ImportProgress *m_progress;
    QLabel *m_text;
    QLabel *m_file;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

} // namespace lineo
