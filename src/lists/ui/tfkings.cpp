#include "tfkings.h"

#include "kingsgridmodel.h"

#include "lists/personlist.h"
#include "shell/appstate.h"
#include "shell/datagrid.h"
#include "shell/gridprintpreview.h"
#include "shell/helptopics.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "db/person/personcaption.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

TFKings::TFKings(int mode, qint64 code, QWidget *parent, LineoDatabase *database)
    : ListWindow(HelpTopic::Rulers, database, parent), m_mode(mode), m_code(code), m_kings(this->database())
{
    setObjectName(u"TFKings"_s);
    buildWindow();
    openList();
}

TFKings::~TFKings() = default;

void TFKings::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    KingsGrid = new DataGrid(this);
    KingsGrid->setObjectName(u"KingsGrid"_s);
    KingsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new KingsGridModel(m_mode, this);
    m_model->setObjectName(u"KingsGridModel"_s);
    m_model->setBaseFont(KingsGrid->font());
    std::vector<DatasetModel::Column> columns;
    QList<int> widths;
    for (const PersonList::Column &c : PersonList::columns(m_mode)) {
        columns.push_back({c.field, c.title});
        widths.append(c.width);
    }
    m_model->setColumns(columns);
    m_model->setDataset(&m_kings);
    KingsGrid->setDatasetModel(m_model);
    KingsGrid->setColumnWidths(widths);
    KingsGrid->setAlternateColor(QColor(238, 238, 238));
    KingsGrid->setAlternateRows(true);
    KingsGrid->setSortMark(0, DataGrid::SortMark::Ascending);
    layout->addWidget(KingsGrid, 1);

    auto *bar = new QHBoxLayout;
    GoBtn = new QPushButton(u"Перейти"_s, this);
    GoBtn->setObjectName(u"GoBtn"_s);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(u"CountLabel"_s);
    PrintBtn = new QPushButton(u"Печать"_s, this);
    PrintBtn->setObjectName(u"PrintBtn"_s);
    ExitBtn = new QPushButton(u"Выйти"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    bar->addWidget(GoBtn);
    bar->addSpacing(16);
    bar->addWidget(CountLabel);
    bar->addStretch();
    bar->addWidget(PrintBtn);
    bar->addWidget(ExitBtn);
    layout->addLayout(bar);

    connect(GoBtn, &QPushButton::clicked, this, &TFKings::GoBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TFKings::PrintBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(KingsGrid, &DataGrid::rowDoubleClicked, this, &TFKings::GoBtnClick);
    connect(KingsGrid, &DataGrid::enterPressed, this, &TFKings::GoBtnClick);
    connect(KingsGrid, &DataGrid::titleClicked, this, &TFKings::KingsGridTitleBtnClick);
}

void TFKings::openList()
{
    try {
        if (!PersonList::isMode(m_mode))
            throw SqlError(u"Неизвестный вид списка персон: %1"_s.arg(m_mode));
        PersonList::open(m_kings, m_mode, m_code);
    } catch (const SqlError &e) {
        m_kings.close();
        showErrorBox(this, e.message());
    }
    CountLabel->setText(PersonList::countLabel(m_kings.isOpen() ? m_kings.recordCount() : 0));
}

QString TFKings::countText() const
{
    return CountLabel->text();
}

void TFKings::GoBtnClick()
{
    if (!m_kings.isOpen() || m_kings.isEmpty())
        return;
    const qint64 person = m_kings.asInteger(u"Name_ID"_s);
    AppState::instance().currentPersonCode = person;
    if (MainOperations *main = MainOperations::instance())
        main->CreateAnketa(personCaption(m_kings), person);
}

void TFKings::KingsGridTitleBtnClick(int column)
{
    titleClicked(KingsGrid, m_kings, column);
}

QStringList TFKings::printTitleLines() const
{
    return {windowTitle()};
}

void TFKings::PrintBtnClick()
{
    if (!m_kings.isOpen())
        return;
    try {
        GridPrintPreview preview(KingsGrid);
        preview.setBeforePrint([this] { return printTitleLines(); });
        preview.exec(this);
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
    }
}

void TFKings::showEvent(QShowEvent *event)
{
    ListWindow::showEvent(event);
    KingsGrid->setFocus();
}

void TFKings::closeEvent(QCloseEvent *event)
{
    m_kings.close();
    ListWindow::closeEvent(event);
}

} // namespace lineo
