#pragma once
// A tree page of the person card: "Дерево потомков" or "Дерево предков". The depth edit
// "Колен", the display check boxes (and for descendants the group " Дополнительно  "), the
// buttons "Перейти", "Построить", "Остановить", the print button, the time, counter and
// warning labels and the tree with its context menu.
//
// A build runs in slices of about SliceMs on the window's own event loop (TreeBuilder::
// resume from a zero timer), never inside a nested loop: the window stays live, "Остановить"
// ends it at the next slice, the labels repaint between slices. The page's builder has its
// own statements, so the card's relatives pages and other trees run between the slices
// undisturbed; a second build of the same page is refused while one runs ("Построить" is
// disabled, Enter ignored); closing the card ends its builds where they are.

#include "card/treebuilder.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QToolButton;
class QTreeView;

namespace lineo {

class LineoDatabase;
class TreeModel;

class TreePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SliceMs = 15;

    TreePage(TreeKind kind, qint64 rootCode, LineoDatabase *database, QWidget *parent = nullptr);
    ~TreePage() override;

    TreeKind kind() const { return m_kind; }
    qint64 rootCode() const { return m_rootCode; }
    bool isBuilt() const { return m_built; }
    bool isBuilding() const { return m_builder->isRunning(); }
    const TreeResult &lastResult() const { return m_builder->result(); }

    // The page was selected: the stop request of its kind and the warning are cleared, the
    // spouses column follows its box, the tree is built if it has not been yet.
    void PageSelected();
    // "Построить" and Enter in the depth edit (byCommand: the stop request is cleared first)
    // or the first selection of the page.
    void Build(bool byCommand);
    void StopBtnClick();
    // Opens the card of the focused node; nothing for none or for the root.
    void GoTo();

    void ExpandAll();
    void CollapseAll();
    void ExpandBranch();
    void CollapseBranch();
    void ExpandBranchFully();
    void CollapseBranchFully();

    // The system print dialog, then the tree as shown; the preview with its PDF command.
    void PrintBtnClick();
    void PrintPreview();
    int printTo(QPrinter *printer) const;

    TreeOptions options() const;
    // The depth edit's value by its rules: not a number, 0 or less is 1; no upper bound.
    static int depthFromText(const QString &text);

    TreeModel *model() const { return m_model; }
    QTreeView *tree() const { return m_tree; }
    QMenu *contextMenu() const { return m_menu; }
    QLineEdit *depthEdit() const { return m_depth; }
    QPushButton *buildButton() const { return m_buildBtn; }
    QPushButton *stopButton() const { return m_stopBtn; }
    QPushButton *goToButton() const { return m_goBtn; }
    QToolButton *printButton() const { return m_printBtn; }
    QCheckBox *spousesBox() const { return m_spousesBox; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *counterLabel() const { return m_counterLabel; }
    QLabel *warningLabel() const { return m_warningLabel; }

signals:
    // A build started by Build() has ended (stopped, failed or whole).
    void buildFinished();
    // Between two slices of a build.
    void buildProgress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString name(const QString &suffix) const;
    void normalizeDepth();
    void showSpousesColumn();
    void slice();
    void endBuild(bool failed);
    void showProgress();
    void fitColumns();
    QModelIndex focusedIndex() const;
    void setBranchExpanded(const QModelIndex &index, bool expanded);

    TreeKind m_kind;
    qint64 m_rootCode;
    std::unique_ptr<TreeBuilder> m_builder;
    TreeModel *m_model = nullptr;
    bool m_built = false;
    QTimer m_slicer;

    QLineEdit *m_depth = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_warningLabel = nullptr;
    QLabel *m_counterLabel = nullptr;
    QCheckBox *m_codeBox = nullptr;
    QCheckBox *m_nameBox = nullptr;
    QCheckBox *m_datesBox = nullptr;
    QCheckBox *m_notesBox = nullptr;
    QCheckBox *m_childlessBox = nullptr;
    QCheckBox *m_photoBox = nullptr;
    QCheckBox *m_femaleLineBox = nullptr;
    QCheckBox *m_spousesBox = nullptr;
    QPushButton *m_goBtn = nullptr;
    QPushButton *m_buildBtn = nullptr;
    QPushButton *m_stopBtn = nullptr;
    QToolButton *m_printBtn = nullptr;
    QTreeView *m_tree = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace lineo
