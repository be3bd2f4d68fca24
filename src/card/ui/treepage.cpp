#include "treepage.h"

#include "treemodel.h"
#include "treeprinter.h"

#include "shell/appstate.h"
#include "shell/gridprintpreview.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"

#include "db/base/error.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// The node under the mouse takes its icon from the hot set.
class HotIconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_MouseOver) {
            const QVariant hot = index.data(TreeModel::HotIconRole);
            if (hot.isValid())
                option->icon = hot.value<QIcon>();
        }
    }
};

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text, bool on)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

} // namespace

TreePage::TreePage(TreeKind kind, qint64 rootCode, LineoDatabase *database, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_rootCode(rootCode),
      m_builder(std::make_unique<TreeBuilder>(database, kind))
{
    const bool descendants = kind == TreeKind::Descendants;
    setObjectName(name(u"TreePage"_s));
    m_model = new TreeModel(kind, this);
    m_model->setObjectName(name(u"TreeModel"_s));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);

    // Depth, buttons, labels.
    auto *left = new QGridLayout;
    bar->addLayout(left);
    auto *depthLabel = new QLabel(u"Колен"_s, this);
    m_depth = new QLineEdit(QString::number(TreeOptions::initial(kind).depth), this);
    m_depth->setObjectName(name(u"KolenEdit"_s));
    // Whole numbers: digits after an optional minus; the value's rules apply when it is used.
    m_depth->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]*"_s), m_depth));
    m_depth->setMaximumWidth(60);
    depthLabel->setBuddy(m_depth);
    m_goBtn = new QPushButton(QIcon(u":/tree/go.svg"_s), u"Перейти"_s, this);
    m_goBtn->setObjectName(name(u"GoToBtn"_s));
    m_buildBtn = new QPushButton(u"Построить"_s, this);
    m_buildBtn->setObjectName(name(u"BuildBtn"_s));
    m_stopBtn = new QPushButton(u"Остановить"_s, this);
    m_stopBtn->setObjectName(name(u"StopBtn"_s));
    m_printBtn = new QToolButton(this);
    m_printBtn->setObjectName(descendants ? u"PrintChldBtn"_s : u"PrintPBtn"_s);
    m_printBtn->setIcon(QIcon(u":/tree/print.svg"_s));
    m_printBtn->setToolTip(u"Печать дерева"_s);
    m_printBtn->setAutoRaise(true);
    m_printBtn->setPopupMode(QToolButton::MenuButtonPopup);
    auto *printMenu = new QMenu(m_printBtn);
    printMenu->addAction(u"Печать дерева..."_s, this, &TreePage::PrintBtnClick);
    printMenu->addAction(u"Предварительный просмотр..."_s, this, &TreePage::PrintPreview);
    m_printBtn->setMenu(printMenu);
    auto *depthRow = new QHBoxLayout;
    depthRow->addWidget(depthLabel);
    depthRow->addWidget(m_depth);
    depthRow->addStretch();
    depthRow->addWidget(m_printBtn);
    left->addLayout(depthRow, 0, 0, 1, 3);
    left->addWidget(m_goBtn, 1, 0);
    left->addWidget(m_buildBtn, 1, 1);
    left->addWidget(m_stopBtn, 1, 2);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(name(u"TimeLabel"_s));
    m_counterLabel = new QLabel(this);
    m_counterLabel->setObjectName(name(u"CounterLabel"_s));
    m_warningLabel = new QLabel(this);
    m_warningLabel->setObjectName(name(u"WarningLabel"_s));
    QPalette warning = m_warningLabel->palette();
    warning.setColor(QPalette::WindowText, QColor(192, 0, 0));
    m_warningLabel->setPalette(warning);
    left->addWidget(m_timeLabel, 2, 0, 1, 3);
    left->addWidget(m_counterLabel, 3, 0, 1, 3);
    left->addWidget(m_warningLabel, 4, 0, 1, 3);
    // The labels' room is kept so that their texts do not move the controls.
    for (QLabel *l : {m_timeLabel, m_counterLabel, m_warningLabel})
        l->setMinimumHeight(l->fontMetrics().height());

    // The check boxes.
    auto *shown = new QGroupBox(u" Отображать : "_s, this);
    shown->setObjectName(name(u"ShowGroup"_s));
    auto *shownLayout = new QGridLayout(shown);
    m_codeBox = checkBox(shown, name(u"CodeBox"_s), u"Код"_s, false);
    m_nameBox = checkBox(shown, name(u"NameBox"_s), u"ФИО(П)"_s, true);
    m_nameBox->setEnabled(false);
    m_datesBox = checkBox(shown, name(u"DatesBox"_s), u"Даты"_s, true);
    m_notesBox = checkBox(shown, name(u"NotesBox"_s), u"Статьи"_s, true);
    m_childlessBox = checkBox(shown, name(u"ChildlessBox"_s), u"Бездетность"_s, true);
    m_photoBox = checkBox(shown, name(u"FotoBox"_s), u"Фото"_s, true);
    const QCheckBox *boxes[] = {m_codeBox, m_nameBox, m_datesBox, m_notesBox, m_childlessBox, m_photoBox};
    for (int k = 0; k < 6; ++k)
        shownLayout->addWidget(const_cast<QCheckBox *>(boxes[k]), k % 3, k / 3);
    bar->addSpacing(12);
    bar->addWidget(shown);
    if (descendants) {
        auto *more = new QGroupBox(u" Дополнительно  "_s, this);
        more->setObjectName(name(u"MoreGroup"_s));
        auto *moreLayout = new QVBoxLayout(more);
        m_femaleLineBox = checkBox(more, name(u"FemaleLineBox"_s), u"Потомки по женской линии"_s, true);
        m_spousesBox = checkBox(more, name(u"SpousesBox"_s), u"Супруги потомков"_s, false);
        moreLayout->addWidget(m_femaleLineBox);
        moreLayout->addWidget(m_spousesBox);
        moreLayout->addStretch();
        bar->addWidget(more);
        connect(m_spousesBox, &QCheckBox::clicked, this, &TreePage::showSpousesColumn);
    }
    bar->addStretch(1);

    // The tree.
    m_tree = new QTreeView(this);
    m_tree->setObjectName(name(u"Tree"_s));
    m_tree->setModel(m_model);
    m_tree->setItemDelegate(new HotIconDelegate(m_tree));
    m_tree->setUniformRowHeights(true);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setMouseTracking(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setColumnWidth(0, descendants ? 430 : 560);
    if (descendants)
        m_tree->setColumnWidth(TreeModel::SpousesColumn, 380);
    m_tree->setColumnWidth(m_model->column(TreeModel::LevelColumn), 60);
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree, 1);
    showSpousesColumn();

    m_menu = new QMenu(this);
    m_menu->setObjectName(name(u"TreeMenu"_s));
    m_menu->addAction(u"Перейти к выбраной персоне"_s, this, &TreePage::GoTo);
    m_menu->addSeparator();
    m_menu->addAction(u"Развернуть все"_s, this, &TreePage::ExpandAll);
    m_menu->addAction(u"Свернуть все"_s, this, &TreePage::CollapseAll);
    m_menu->addSeparator();
    m_menu->addAction(u"Развернуть ветвь"_s, this, &TreePage::ExpandBranch);
    m_menu->addAction(u"Свернуть ветвь"_s, this, &TreePage::CollapseBranch);
    m_menu->addAction(u"Развернуть ветвь полностью"_s, this, &TreePage::ExpandBranchFully);
    m_menu->addAction(u"Свернуть ветвь полностью"_s, this, &TreePage::CollapseBranchFully);

    m_slicer.setInterval(0);
    connect(&m_slicer, &QTimer::timeout, this, &TreePage::slice);
    connect(m_buildBtn, &QPushButton::clicked, this, [this] { Build(true); });
    connect(m_depth, &QLineEdit::returnPressed, this, [this] { Build(true); });
    connect(m_depth, &QLineEdit::editingFinished, this, &TreePage::normalizeDepth);
    connect(m_stopBtn, &QPushButton::clicked, this, &TreePage::StopBtnClick);
    connect(m_goBtn, &QPushButton::clicked, this, &TreePage::GoTo);
    connect(m_tree, &QTreeView::doubleClicked, this, &TreePage::GoTo);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_tree->viewport()->mapToGlobal(pos)); });
}

// A running build ends with the page: the builder leaves its stop request to the others.
TreePage::~TreePage()
{
    m_slicer.stop();
    m_builder.reset();
}

QString TreePage::name(const QString &suffix) const
{
    return (m_kind == TreeKind::Descendants ? u"Chld"_s : u"P"_s) + suffix;
}

int TreePage::depthFromText(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    if (ok)
        return TreeOptions::depthFromEdit(value);
    // More digits than a number holds: as deep as the tree goes.
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    return digits.match(t).hasMatch() ? std::numeric_limits<int>::max() : 1;
}

void TreePage::normalizeDepth()
{
    const int depth = depthFromText(m_depth->text());
    if (m_depth->text() != QString::number(depth))
        m_depth->setText(QString::number(depth));
}

TreeOptions TreePage::options() const
{
    TreeOptions o = TreeOptions::initial(m_kind);
    o.depth = depthFromText(m_depth->text());
    o.code = m_codeBox->isChecked();
    o.dates = m_datesBox->isChecked();
    o.notes = m_notesBox->isChecked();
    o.childless = m_childlessBox->isChecked();
    o.photo = m_photoBox->isChecked();
    if (m_kind == TreeKind::Descendants) {
        o.femaleLine = m_femaleLineBox->isChecked();
        o.spouses = m_spousesBox->isChecked();
    }
    return o;
}

void TreePage::showSpousesColumn()
{
    if (m_kind == TreeKind::Descendants)
        m_tree->setColumnHidden(TreeModel::SpousesColumn, !m_spousesBox->isChecked());
}

void TreePage::PageSelected()
{
    // A request meant for a build of this kind that runs elsewhere stays.
    if (TreeStop::running(m_kind) == 0)
        TreeStop::clear(m_kind);
    m_warningLabel->clear();
    showSpousesColumn();
    if (!m_built && !isBuilding())
        Build(false);
}

void TreePage::Build(bool byCommand)
{
    if (isBuilding())
        return;
    // "Остановить" pressed while nothing was being built does not swallow the next build.
    if (byCommand && TreeStop::running(m_kind) == 0)
        TreeStop::clear(m_kind);
    normalizeDepth();
    m_counterLabel->clear();
    m_warningLabel->clear();
    if (TreeStop::isRequested(m_kind))
        return;
    const TreeOptions o = options();
    m_tree->setCursor(Qt::BusyCursor);
    m_timeLabel->setText(TreeBuilder::timeTextEmpty());
    m_model->beginBuild();
    try {
        m_builder->begin(m_rootCode, o, m_model->store());
    } catch (const SqlError &e) {
        endBuild(true);
        showErrorBox(this, e.message());
        return;
    }
    m_buildBtn->setEnabled(false);
    m_buildBtn->setToolTip(u"Дерево строится: дождитесь конца построения или остановите его"_s);
    if (!m_builder->isRunning()) {
        endBuild(false);
        return;
    }
    showProgress();
    m_slicer.start();
}

void TreePage::slice()
{
    try {
        if (!m_builder->resume(SliceMs)) {
            showProgress();
            emit buildProgress();
            return;
        }
    } catch (const SqlError &e) {
        endBuild(true);
        showErrorBox(this, e.message());
        return;
    }
    endBuild(false);
}

void TreePage::showProgress()
{
    const TreeResult &r = m_builder->result();
    m_timeLabel->setText(TreeBuilder::timeText(m_builder->elapsedMs()));
    m_counterLabel->setText(TreeBuilder::counterText(m_kind, r.count));
}

void TreePage::endBuild(bool failed)
{
    m_slicer.stop();
    const TreeResult &r = m_builder->result();
    m_model->endBuild();
    m_tree->expandAll();
    fitColumns();
    m_tree->setFocus();
    const QModelIndex root = m_model->index(0, 0);
    if (root.isValid())
        m_tree->setCurrentIndex(root);
    m_timeLabel->setText(TreeBuilder::timeText(r.elapsedMs));
    if (r.stopped)
        m_warningLabel->setText(TreeBuilder::stoppedWarning());
    m_tree->unsetCursor();
    m_built = true;
    m_counterLabel->setText(TreeBuilder::counterText(m_kind, r.count));
    m_buildBtn->setEnabled(true);
    m_buildBtn->setToolTip({});
    Q_UNUSED(failed);
    emit buildFinished();
}

// The text columns as wide as their texts (the view measures the first thousand rows), never
// narrower than they start.
void TreePage::fitColumns()
{
    const bool descendants = m_kind == TreeKind::Descendants;
    const std::pair<int, int> columns[] = {{TreeModel::PersonColumn, descendants ? 430 : 560},
                                           {descendants ? int(TreeModel::SpousesColumn) : -1, 380}};
    for (const auto &[column, least] : columns)
        if (column >= 0) {
            m_tree->resizeColumnToContents(column);
            if (m_tree->columnWidth(column) < least)
                m_tree->setColumnWidth(column, least);
        }
}

void TreePage::StopBtnClick()
{
    TreeStop::request(m_kind);
}

QModelIndex TreePage::focusedIndex() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
}

void TreePage::GoTo()
{
    const QModelIndex index = focusedIndex();
    const int node = m_model->nodeOf(index);
    if (node <= 0)
        return;
    const qint64 code = m_model->store().code(node);
    AppState::instance().currentPersonCode = code;
    if (MainOperations *main = MainOperations::instance())
        main->CreateAnketa(m_model->store().caption(node), code);
}

void TreePage::ExpandAll()
{
    m_tree->expandAll();
}

void TreePage::CollapseAll()
{
    m_tree->collapseAll();
}

void TreePage::ExpandBranch()
{
    const QModelIndex index = focusedIndex();
    if (index.isValid())
        m_tree->expand(index);
}

void TreePage::CollapseBranch()
{
    const QModelIndex index = focusedIndex();
    if (index.isValid())
        m_tree->collapse(index);
}

void TreePage::ExpandBranchFully()
{
    const QModelIndex index = focusedIndex();
    if (index.isValid())
        m_tree->expandRecursively(index);
}

void TreePage::CollapseBranchFully()
{
    const QModelIndex index = focusedIndex();
    if (!index.isValid())
        return;
    if (m_model->nodeOf(index) == 0) {
        m_tree->collapseAll();
        return;
    }
    setBranchExpanded(index, false);
}

// Collapses the nodes below index that are expanded, deepest first, then index itself.
void TreePage::setBranchExpanded(const QModelIndex &index, bool expanded)
{
    const TreeNodeStore &store = m_model->store();
    std::vector<int> open;
    std::vector<int> stack{m_model->nodeOf(index)};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        if (store.childCount(node) == 0 || !m_tree->isExpanded(m_model->indexOf(node)))
            continue;
        open.push_back(node);
        for (int c = 0; c < store.childCount(node); ++c)
            stack.push_back(store.child(node, c));
    }
    m_tree->setUpdatesEnabled(false);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        m_tree->setExpanded(m_model->indexOf(*it), expanded);
    m_tree->setUpdatesEnabled(true);
}

bool TreePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                GoTo();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TreePage::printTo(QPrinter *printer) const
{
    TreePrinter job(m_tree);
    return job.print(printer);
}

void TreePage::PrintBtnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printCaptionOf(this).trimmed());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"Печать дерева"_s);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (printTo(&printer) == 0)
        showErrorBox(this, u"Не удалось напечатать дерево: принтер недоступен."_s);
}

void TreePage::PrintPreview()
{
    TreePrinter::preview(m_tree, this);
}

} // namespace lineo
