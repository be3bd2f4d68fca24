#include "tflcatree.h"

#include "lcatreeprinter.h"

#include "shell/gridprintpreview.h"
#include "shell/messageboxes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

constexpr int PersonWidth = 732;
constexpr int LevelWidth = 62;
constexpr int RowHeight = 20;
const QColor NodeColor(0, 64, 128);

QFont nodeFont()
{
    QFont font;
    font.setFamilies({u"MS Sans Serif"_s, u"Sans Serif"_s});
    font.setPixelSize(10);
    return font;
}

// Prints or previews the tree as it is built now.
LcaTreePrinter printerOf(const TFLCATree *window)
{
    return LcaTreePrinter(window->nodes(), window->tree()->header()->sectionSize(0),
                          window->tree()->header()->sectionSize(1), window->tree()->font());
}

} // namespace

QString TFLCATree::caption()
{
    return u"Дерево потомков общего предка до заданных персон"_s;
}

TFLCATree::TFLCATree(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FLCATree"_s);
    setWindowTitle(caption());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(true);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    LCATree = new QTreeWidget(this);
    LCATree->setObjectName(u"LCATree"_s);
    LCATree->setColumnCount(2);
    LCATree->setHeaderLabels({u"Персона"_s, u"Колено"_s});
    LCATree->setFont(nodeFont());
    LCATree->setRootIsDecorated(true);
    LCATree->setItemsExpandable(true);
    LCATree->setUniformRowHeights(true);
    LCATree->setSelectionBehavior(QAbstractItemView::SelectRows);
    LCATree->setAllColumnsShowFocus(true);
    LCATree->setMouseTracking(true);   // hot tracking
    LCATree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = LCATree->header();
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->resizeSection(0, PersonWidth);
    header->resizeSection(1, LevelWidth);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setDefaultAlignment(Qt::AlignCenter);
    top->addWidget(LCATree, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(u"BottomPanel"_s);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(6, 4, 6, 4);
    PrintChldBtn = new QToolButton(bottom);
    PrintChldBtn->setObjectName(u"PrintChldBtn"_s);
    PrintChldBtn->setAutoRaise(true);
    PrintChldBtn->setIcon(QIcon::fromTheme(u"document-print"_s));
    PrintChldBtn->setText(u"Печать"_s);
    PrintChldBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PrintChldBtn->setToolTip(u"Печать дерева"_s);
    PreviewBtn = new QToolButton(bottom);
    PreviewBtn->setObjectName(u"PreviewBtn"_s);
    PreviewBtn->setAutoRaise(true);
    PreviewBtn->setIcon(QIcon::fromTheme(u"document-print-preview"_s));
    PreviewBtn->setText(u"Просмотр"_s);
    PreviewBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PreviewBtn->setToolTip(u"Предварительный просмотр печати дерева (и сохранение в PDF)"_s);
    ExitBtn = new QPushButton(u"Выход"_s, bottom);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    ExitBtn->setMinimumWidth(100);
    row->addWidget(PrintChldBtn);
    row->addWidget(PreviewBtn);
    row->addStretch();
    row->addWidget(ExitBtn);
    top->addWidget(bottom);

    connect(PrintChldBtn, &QToolButton::clicked, this, &TFLCATree::PrintChldBtnClick);
    connect(PreviewBtn, &QToolButton::clicked, this, &TFLCATree::PreviewBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 420);
}

TFLCATree *TFLCATree::instance(QWidget *parent)
{
    static QPointer<TFLCATree> window;
    if (!window)
        window = new TFLCATree(parent ? parent->window() : nullptr);
    return window;
}

void TFLCATree::rebuild()
{
    // The tree paints once, when the build has ended, also after a failure.
    struct Suspend
    {
        QWidget *view;
        ~Suspend() { view->setUpdatesEnabled(true); }
    } suspend{LCATree};
    LCATree->setUpdatesEnabled(false);
    LCATree->clear();
    m_nodes.clear();
    const std::optional<LcaTreeSource> source = m_source ? m_source() : std::nullopt;
    if (!source)
        return;
    m_nodes = buildLcaTree(*source);
    std::vector<QTreeWidgetItem *> items;
    items.reserve(m_nodes.size());
    QFont bold = LCATree->font();
    bold.setBold(true);
    for (const LcaTreeNode &node : m_nodes) {
        QTreeWidgetItem *item = node.parent < 0 ? new QTreeWidgetItem(LCATree) : new QTreeWidgetItem(items[size_t(node.parent)]);
        item->setText(0, node.text);
        item->setText(1, QString::number(node.level));
        item->setData(0, Qt::UserRole, int(node.kind));
        item->setForeground(0, lcaNodeColor(node.kind));
        item->setForeground(1, NodeColor);
        item->setTextAlignment(1, Qt::AlignCenter);
        if (lcaNodeBold(node.kind))
            item->setFont(0, bold);
        item->setSizeHint(0, QSize(0, RowHeight));
        items.push_back(item);
    }
    LCATree->expandAll();
}

bool TFLCATree::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        rebuild();
    return QDialog::event(event);
}


void TFLCATree::PrintChldBtnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(caption());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    LcaTreePrinter print = printerOf(this);
    if (print.print(&printer) == 0)
        showErrorBox(this, u"Не удалось напечатать дерево: принтер недоступен."_s);
}

void TFLCATree::PreviewBtnClick()
{
    showPrintPreview(
        this, caption(), [this](QPrinter *p) { printerOf(this).print(p); },
        [this](const QString &fileName) {
            QPdfWriter writer(fileName);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(300);
            writer.setTitle(caption());
            return printerOf(this).print(&writer) > 0;
        });
}

} // namespace lineo
