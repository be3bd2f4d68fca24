#include "referencewindow.h"

#include "shell/datagrid.h"
#include "shell/gridprintpreview.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "shell/sendkey.h"
#include "db/dataset/datasetmodel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

ReferenceWindow::ReferenceWindow(ReferenceTables::Kind kind, const QString &gridName, int helpTopic,
                                 LineoDatabase *database, QWidget *parent)
    : ListWindow(helpTopic, database, parent), m_kind(kind), m_table(this->database())
{
    buildWindow(gridName);
    try {
        ReferenceTables::open(m_table, m_kind);
    } catch (const SqlError &e) {
        m_table.close();
        showErrorBox(this, e.message());
    }
}

ReferenceWindow::~ReferenceWindow() = default;

void ReferenceWindow::buildWindow(const QString &gridName)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    m_grid = new DataGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new DatasetModel(this);
    m_model->setObjectName(gridName + u"Model"_s);
    std::vector<DatasetModel::Column> columns;
    QList<int> widths;
    for (const ReferenceTables::Column &c : ReferenceTables::columns(m_kind)) {
        columns.push_back({c.field, c.title});
        widths.append(c.width);
    }
    m_model->setColumns(columns);
    m_model->setDataset(&m_table);
    m_grid->setDatasetModel(m_model);
    m_grid->setColumnWidths(widths);
    m_grid->setAlternateColor(QColor(245, 245, 245));
    m_grid->setAlternateRows(true);
    m_grid->setSortMark(0, DataGrid::SortMark::Ascending);
    left->addWidget(m_grid, 1);

    auto *bar = new QHBoxLayout;
    FindBtn = new QPushButton(u"Поиск"_s, this);
    FindBtn->setObjectName(u"FindBtn"_s);
    bar->addWidget(FindBtn);
    bar->addSpacing(8);
    auto *navigator = new QHBoxLayout;
    addNavigator(navigator, m_table, u"Navigator"_s);
    bar->addLayout(navigator);
    bar->addStretch();
    left->addLayout(bar);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    GoBtn = new QPushButton(u"Перейти"_s, this);
    GoBtn->setObjectName(u"GoBtn"_s);
    PrintBtn = new QPushButton(u"Печать"_s, this);
    PrintBtn->setObjectName(u"PrintBtn"_s);
    ExitBtn = new QPushButton(u"Выйти"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    right->addWidget(GoBtn);
    right->addWidget(PrintBtn);
    right->addStretch();
    right->addWidget(ExitBtn);
    layout->addLayout(right);

    connect(FindBtn, &QPushButton::clicked, this, &ReferenceWindow::FindBtnClick);
    connect(GoBtn, &QPushButton::clicked, this, &ReferenceWindow::GoBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &ReferenceWindow::PrintBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &ReferenceWindow::GoBtnClick);
    connect(m_grid, &DataGrid::titleClicked, this, &ReferenceWindow::GridTitleBtnClick);
}

void ReferenceWindow::GoBtnClick()
{
    if (!m_table.isOpen() || m_table.isEmpty())
        return;
    if (MainOperations *main = MainOperations::instance())
        main->CreateKings(m_table.asText(ReferenceTables::nameField(m_kind)),
                          m_table.asInteger(ReferenceTables::keyField(m_kind)), ReferenceTables::personListMode(m_kind));
}

void ReferenceWindow::FindBtnClick()
{
    m_grid->setFocus();
    sendKey(m_grid, Qt::Key_F, Qt::ControlModifier, false);
}

void ReferenceWindow::GridTitleBtnClick(int column)
{
    titleClicked(m_grid, m_table, column);
}

void ReferenceWindow::PrintBtnClick()
{
    if (!m_table.isOpen())
        return;
    try {
        GridPrintPreview preview(m_grid);
        const QFont font = preview.options().font;
        preview.options() = printOptions();
        preview.options().font = font;
        preview.exec(this);
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
    }
}

void ReferenceWindow::showEvent(QShowEvent *event)
{
    ListWindow::showEvent(event);
    m_grid->setFocus();
}

void ReferenceWindow::closeEvent(QCloseEvent *event)
{
    m_table.close();
    ListWindow::closeEvent(event);
}

} // namespace lineo
