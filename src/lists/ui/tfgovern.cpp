#include "tfgovern.h"

#include "armsview.h"

#include "lists/referencetables.h"
#include "shell/datagrid.h"
#include "shell/gridprintpreview.h"
#include "shell/helptopics.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "db/connection/programfolder.h"
#include "db/dataset/datasetmodel.h"
#include "db/picture/imgdb.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

TFGovern::TFGovern(QWidget *parent, LineoDatabase *database)
    : ListWindow(HelpTopic::Reigns, database, parent), m_places(this->database()), m_pictureFolder(programFolder())
{
    setObjectName(u"TFGovern"_s);
    buildWindow();
    try {
        ReferenceTables::open(m_places, ReferenceTables::States);
    } catch (const SqlError &e) {
        m_places.close();
        showErrorBox(this, e.message());
    }
    ShowArms();
}

TFGovern::~TFGovern() = default;

void TFGovern::buildWindow()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    PlaceGrid = new DataGrid(this);
    PlaceGrid->setObjectName(u"PlaceGrid"_s);
    PlaceGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new DatasetModel(this);
    m_model->setObjectName(u"PlaceGridModel"_s);
    std::vector<DatasetModel::Column> columns;
    QList<int> widths;
    for (const ReferenceTables::Column &c : ReferenceTables::columns(ReferenceTables::States)) {
        columns.push_back({c.field, c.title});
        widths.append(c.width);
    }
    m_model->setColumns(columns);
    m_model->setDataset(&m_places);
    PlaceGrid->setDatasetModel(m_model);
    PlaceGrid->setColumnWidths(widths);
    PlaceGrid->setAlternateColor(QColor(245, 245, 245));
    PlaceGrid->setAlternateRows(true);
    left->addWidget(PlaceGrid, 1);

    auto *bar = new QHBoxLayout;
    auto *findLabel = new QLabel(u"Поиск"_s, this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(u"FindEdit"_s);
    findLabel->setBuddy(FindEdit);
    bar->addWidget(findLabel);
    bar->addWidget(FindEdit, 1);
    bar->addSpacing(8);
    auto *navigator = new QHBoxLayout;
    addNavigator(navigator, m_places, u"Navigator"_s);
    bar->addLayout(navigator);
    bar->addSpacing(8);
    PrintBtn = new QPushButton(u"Печать"_s, this);
    PrintBtn->setObjectName(u"PrintBtn"_s);
    bar->addWidget(PrintBtn);
    left->addLayout(bar);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    ArmsBox = new QGroupBox(u"  Герб  "_s, this);
    ArmsBox->setObjectName(u"ArmsBox"_s);
    auto *armsLayout = new QVBoxLayout(ArmsBox);
    Image1 = new ArmsView(ArmsBox);
    Image1->setObjectName(u"Image1"_s);
    Image1->setFixedWidth(170);
    QSizePolicy policy = Image1->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    Image1->setSizePolicy(policy);
    armsLayout->addWidget(Image1, 1);
    right->addWidget(ArmsBox, 1);
    GoBtn = new QPushButton(u"Перейти"_s, this);
    GoBtn->setObjectName(u"GoBtn"_s);
    ExitBtn = new QPushButton(u"Выйти"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    right->addWidget(GoBtn);
    right->addWidget(ExitBtn);
    layout->addLayout(right);

    connect(FindEdit, &QLineEdit::textChanged, this, &TFGovern::FindEditChange);
    connect(FindEdit, &QLineEdit::returnPressed, this, &TFGovern::GoBtnClick);
    connect(GoBtn, &QPushButton::clicked, this, &TFGovern::GoBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TFGovern::PrintBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(PlaceGrid, &DataGrid::rowDoubleClicked, this, &TFGovern::GoBtnClick);
    connect(PlaceGrid, &DataGrid::enterPressed, this, &TFGovern::GoBtnClick);
    connect(&m_places, &Dataset::currentRowChanged, this, &TFGovern::ShowArms);
}

void TFGovern::setPictureFolder(const QString &folder)
{
    m_pictureFolder = folder;
    ShowArms();
}

QString TFGovern::placeholderPath() const
{
    QString folder = m_pictureFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + ImgDB::placeholderFileName(ImgDB::Placeholder::Elsewhere);
}

void TFGovern::ShowArms()
{
    Picture picture;
    bool shown = false;
    if (m_places.isOpen() && !m_places.isEmpty()) {
        shown = ImgDB::LoadImgFromField(picture, m_places.value(u"Foto"_s));
        shown = shown && !picture.isNull();
    }
    if (!shown) {
        picture.clear();
        ImgDB::LoadImgFromFile(picture, placeholderPath());
    }
    Image1->setPicture(picture);
}

void TFGovern::FindEditChange(const QString &text)
{
    if (!m_places.isOpen())
        return;
    const int row = ReferenceTables::findState(m_places, text);
    if (row >= 0)
        m_places.moveTo(row + 1);
}

void TFGovern::GoBtnClick()
{
    if (!m_places.isOpen() || m_places.isEmpty())
        return;
    if (MainOperations *main = MainOperations::instance())
        main->CreateKings(m_places.asText(u"Place"_s), m_places.asInteger(u"ID"_s), 1);
}

void TFGovern::PrintBtnClick()
{
    if (!m_places.isOpen())
        return;
    // The coat of arms is hidden while the grid prints and comes back also when printing fails.
    struct Restore
    {
        ArmsView *arms;
        ~Restore() { arms->show(); }
    } restore{Image1};
    Image1->hide();
    try {
        GridPrintPreview preview(PlaceGrid);
        GridPrintOptions &o = preview.options();
        o.titleLines = {u"Правление"_s};
        o.footerRight = u"Страница &[page] из &[Pages]"_s;
        preview.exec(this);
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
    }
}

void TFGovern::showEvent(QShowEvent *event)
{
    ListWindow::showEvent(event);
    FindEdit->setFocus();
}

void TFGovern::closeEvent(QCloseEvent *event)
{
    m_places.close();
    ListWindow::closeEvent(event);
}

} // namespace lineo
