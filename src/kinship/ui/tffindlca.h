#pragma once
// The common-ancestor window (TFFindLCA, "Поиск общих предков персон"): the two persons entered
// by code, by the ellipsis button or by Enter on an empty code through the search window's
// selection modes; the search with its live statistics and its stop; the common ancestors in
// the result grid with the kinship of the selected one in words; the two kinship paths; the
// moves to person cards and the descendant tree (TFLCATree).
//
// The walk runs on a worker thread (LcaSearchRunner); the statistics are repainted from a
// timer, so that the run pays nothing per entry for them. Stopping or closing ends the run in
// the window at once; the worker drops it at its next entry.

#include "lcatreenodes.h"

#include "kinship/commonancestorsearch.h"
#include "shell/lcahandoff.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;

namespace lineo {

class LcaGrid;
class LcaPathModel;
class LcaResultModel;
class LcaSearchRunner;
class LineoDatabase;
class Pedigree;

// A code field: digits only; reports Enter and the focus leaving it for another control of
// the window (not for another window or a menu).
class LcaCodeEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // 0 for an empty field; nothing for a number beyond a person code.
    std::optional<qint32> code() const;

signals:
    void left();
    void enterPressed();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class TFFindLCA : public QWidget, public LcaPersonReceiver
{
    Q_OBJECT
public:
    // database: the connection; by default the main window's.
    explicit TFFindLCA(QWidget *parent = nullptr, LineoDatabase *database = nullptr);
    ~TFFindLCA() override;

    void receiveLcaPerson(int which, const LcaPerson &person) override;

    // Person entry of person which (1 or 2).
    void LookupPerson(int which);     // leaving the code field
    void KodEnter(int which);         // Enter in the code field
    void ChoosePerson(int which);     // the ellipsis button: the search window in selection mode

    void FindLCABtnClick();
    void PCancelBtnClick();
    void GoFPBtnClick();
    void GoPathBtnClick(int which);
    void LCATreeBtnClick();
    void PrintLCABtnClick();

    bool isRunning() const { return m_running; }
    const LcaResult &result() const { return m_result; }
    // The person of an entry as the lookup filled it; nothing when the field holds no found code.
    const std::optional<LcaPersonEntry> &person(int which) const { return m_entry[which == 1 ? 0 : 1]; }
    // The persons of the last run as they were when it started (the entry fields may have
    // changed since); nothing for a code not in Names01.
    const std::optional<LcaPersonEntry> &runPerson(int which) const { return m_runEntry[which == 1 ? 0 : 1]; }
    // What the tree window builds from: the selected result row and the paths.
    std::optional<LcaTreeSource> treeSource() const;
    // The kinship line under the result grid for the selected row; empty when none or not yet
    // named. Each row is named once, its generations counted on the worker.
    QString kinshipText() const;
    // A row's line is being counted.
    bool isNamingKinship() const { return m_kinshipAsked != 0; }

    // The caption of the search window that chooses person which.
    static QString choiceCaption(int which);
    // The report of the search ("Печать"); until one is set, the button stays disabled with a hint.
    using ReportFunction = std::function<void(TFFindLCA *window)>;
    static void setReportFunction(ReportFunction report);

    // The walk over these parent links instead of the database's (benchmarks).
    void setLinks(std::shared_ptr<const Pedigree> links) { m_links = std::move(links); }
    LcaSearchRunner *runner() const { return m_runner.get(); }
    // How often the statistics are repainted during a run.
    static constexpr int RepaintIntervalMs = 40;

signals:
    // A run has ended in the window: found, none, stopped or failed.
    void searchFinished();
    // The statistics were repainted during a run.
    void statisticsShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Side
    {
        LcaCodeEdit *Kod = nullptr;
        QToolButton *Choose = nullptr;
        QLineEdit *Name = nullptr;
        QLineEdit *Otch = nullptr;
        QLineEdit *Family = nullptr;
        QLineEdit *NickName = nullptr;
        QLineEdit *Dynasty = nullptr;
        QLineEdit *GodR = nullptr;
        QLineEdit *GodSm = nullptr;
        QLabel *K = nullptr;       // K1Lbl, K2Lbl
        QLabel *VsPr = nullptr;    // VsPr1Lbl, VsPr2Lbl
    };

    void buildPersons(QWidget *box);
    QWidget *buildStatistics();
    QWidget *buildResult();
    QWidget *buildPaths();
    QWidget *buildBottom();

    // The lookup of step A: fills the person's fields; false when the code is not in Names01.
    bool fillPerson(int which, qint32 code);
    void clearPerson(int which);
    void focusAfterLookup(int which);
    void focusOnActivation();

    void showStatistics(const LcaStatistics &statistics);
    void showElapsed();
    void RunFinished(quint64 run, const LcaTrace &trace);
    void RunFailed(quint64 run, const QString &message);
    // The state after a run that ends without results: the warning, the commands.
    void endWithoutResult(const QString &warning);
    void endRun();
    void showResult(LcaResult result);
    void ResultRowChanged();
    void KinshipCounted(quint64 tag, const std::optional<KinshipDegree> &degree);
    void setPrintEnabled(bool enabled);
    void openCard(qint32 code, const QString &caption);

    QPointer<LineoDatabase> m_database;
    CommonAncestorSearch m_search;
    std::unique_ptr<LcaSearchRunner> m_runner;
    std::shared_ptr<const Pedigree> m_links;
    std::optional<LcaPersonEntry> m_entry[2];
    std::optional<LcaPersonEntry> m_runEntry[2];
    LcaResult m_result;
    std::vector<std::optional<QString>> m_kinship;   // per result row, once named
    quint64 m_kinshipAsked = 0;                       // tag of the count asked for, 0: none
    int m_kinshipRow = -1;
    quint64 m_run = 0;
    bool m_running = false;
    bool m_inMessage = false;
    qint32 m_p1 = 0;
    qint32 m_p2 = 0;
    QElapsedTimer m_clock;
    QTimer m_repaint;
    bool m_activationConnected = false;

    Side m_side[2];
    QPushButton *FindLCABtn = nullptr;
    QPushButton *PCancelBtn = nullptr;
    QLabel *PTimeLabel = nullptr;
    QLabel *VsPr = nullptr;
    QLabel *PVarningLabel = nullptr;
    LcaGrid *ResultGrid = nullptr;
    LcaResultModel *m_resultModel = nullptr;
    QLabel *KinshipLbl = nullptr;
    QPushButton *GoFPBtn = nullptr;
    QSplitter *m_pathSplitter = nullptr;
    LcaGrid *PathGrid1 = nullptr;
    LcaGrid *PathGrid2 = nullptr;
    LcaPathModel *m_pathModel1 = nullptr;
    LcaPathModel *m_pathModel2 = nullptr;
    QPushButton *GoPathBtn1 = nullptr;
    QPushButton *GoPathBtn2 = nullptr;
    QPushButton *PrintLCABtn = nullptr;
    QPushButton *LCATreeBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
};

} // namespace lineo
