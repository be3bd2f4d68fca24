#include "searchwindow.h"

#include "searchcriteriapanel.h"

#include "card/personpictures.h"
#include "search/personsearch.h"

#include "shell/appstate.h"
#include "shell/datagrid.h"
#include "shell/gridprintpreview.h"
#include "shell/lcahandoff.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "shell/sendkey.h"
#include "shell/windowcommands.h"

#include "db/sql/jetsql.h"
#include "db/connection/lineodatabase.h"
#include "db/dates/datetext.h"
#include "db/person/personcaption.h"
#include "db/picture/imgdb.h"
#include "db/connection/programfolder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

static void initSearchWindowResources()
{
    Q_INIT_RESOURCE(searchwindow);
}

namespace lineo {

namespace {

const QString FirstLcaCaption = u"Выбор 1-й персоны для поиска общих предков"_s;
const QString SecondLcaCaption = u"Выбор 2-й персоны для поиска общих предков"_s;
constexpr int PreviewWidth = 174;
constexpr int PreviewHeight = 173;

QIcon searchIcon(const QString &name)
{
    return QIcon(u":/search/"_s + name + u".svg"_s);
}

// The card's window, named in the hint of the commands that open it.
const QString CardWindowName = u"Анкета персоны"_s;

} // namespace

const QList<SearchWindow::Column> &SearchWindow::gridColumns()
{
    static const QList<Column> columns = {
        {u"Name_ID"_s, u"Код"_s, 43, true},
        {u"Surname"_s, u"Фамилия"_s, 125, true},
        {u"Name1"_s, u"Имя"_s, 116, true},
        {u"Name2"_s, u"Отчество"_s, 131, true},
        {u"NickName"_s, u"Прозвище"_s, 116, true},
        {u"Origin"_s, u"Происхождение"_s, 93, true},
        {u"Short_Value"_s, u"Династия (дом)"_s, 84, true},
        {u"Birth_Year"_s, u"Год|Рождения"_s, 63, true},
        {u"Death_Year"_s, u"Год|Смерти"_s, 44, true},
        {u"Birth_Date"_s, u"Дата|Рождения"_s, 60, true},
        {u"Death_Date"_s, u"Дата|Смерти"_s, 58, true},
        {u"Sex"_s, u"Пол"_s, 40, false},
        {u"Pr_AddInfo"_s, u"Доп."_s, 27, false},
        {u"Pr_Foto"_s, u"Фото"_s, 34, false},
    };
    return columns;
}

QString SearchWindow::failureText()
{
    return u"Не могу открыть эту Анкету.\rДействие будет доступно после переоткрытия окна поиска ! "_s;
}

SearchWindow::Mode SearchWindow::modeOfCaption(const QString &caption)
{
    if (caption == FirstLcaCaption)
        return Mode::FirstLcaPerson;
    if (caption == SecondLcaCaption)
        return Mode::SecondLcaPerson;
    return Mode::Plain;
}

SearchWindow::SearchWindow(const QString &caption, QWidget *parent, LineoDatabase *database)
    : QWidget(parent), m_caption(caption), m_mode(modeOfCaption(caption)), m_pictureFolder(programFolder())
{
    initSearchWindowResources();
    setObjectName(u"TfmMainSearch"_s);
    setWindowTitle(caption);
    if (!database && MainOperations::instance())
        database = MainOperations::instance()->database();
    m_database = database;
    m_result.setDatabase(database);
    m_pictures.setDatabase(database);
    m_result.setObjectName(u"Query1"_s);
    m_result.setIncrementalFetch(FirstRows);
    connect(&m_result, &Dataset::rowsFetched, this, &SearchWindow::SearchRowsArrived);
    connect(&m_result, &Dataset::fetchFinished, this, &SearchWindow::SearchFetchFinished);
    m_pictures.setObjectName(u"FotoTable"_s);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(6);

    auto *criteria = new QGroupBox(u" Параметры поиска: "_s, this);
    criteria->setObjectName(u"CriteriaPanel"_s);
    buildCriteriaPanel(criteria);
    top->addWidget(criteria);

    auto *resultBox = new QGroupBox(u" Персоны удовлетворяющие параметрам поиска: "_s, this);
    resultBox->setObjectName(u"ResultGroupBox"_s);
    buildResultArea(resultBox);
    top->addWidget(resultBox, 1);

    auto *buttons = new QHBoxLayout;
    GoToPersonBtn = new QPushButton(m_mode == Mode::Plain ? u"Перейти"_s : u"Выбрать"_s, this);
    GoToPersonBtn->setObjectName(u"GoToPersonBtn"_s);
    GoToPersonBtn->setIcon(searchIcon(u"go"_s));
    GoToPersonBtn->setMinimumWidth(110);
    ExitBtn = new QPushButton(u"Выход"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    ExitBtn->setMinimumWidth(110);
    buttons->addWidget(GoToPersonBtn);
    buttons->addStretch();
    buttons->addWidget(ExitBtn);
    top->addLayout(buttons);

    connect(GoToPersonBtn, &QPushButton::clicked, this, &SearchWindow::ChoosePerson);
    connect(ExitBtn, &QPushButton::clicked, this, &SearchWindow::ExitBtnClick);

    // Plain search opens person cards: without the card its choose commands say so.
    if (m_mode == Mode::Plain && !(MainOperations::instance() && MainOperations::instance()->hasPersonCard())) {
        m_canChoose = false;
        disableWindowCommand(GoToPersonBtn, CardWindowName);
        disableWindowCommand(tbHGo, CardWindowName);
        disableWindowCommand(pmView, CardWindowName);
    }

    // Creation: the commands start disabled, the count text empty, the lists loaded and the
    // criteria cleared.
    tbHFind->setEnabled(false);
    PrintBtn->setEnabled(false);
    GoToPersonBtn->setEnabled(false);
    setCountText(QString());
    m_criteria->loadLists(m_database);
    ClearParams();
    ShowAndHideBtn();
    resize(1180, 720);
}

SearchWindow::~SearchWindow()
{
    m_pictures.close();
    m_result.close();
}
void SearchWindow::buildCriteriaPanel(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    m_criteria = new SearchCriteriaPanel(panel);
    row->addWidget(m_criteria, 1);
    connect(m_criteria, &SearchCriteriaPanel::searchRequested, this, &SearchWindow::StartSearch);

    SmallImage = new QLabel(panel);
    SmallImage->setObjectName(u"SmallImage"_s);
    SmallImage->setFixedSize(PreviewWidth, PreviewHeight);
    {
        // Hidden while printing: the criteria keep their places.
        QSizePolicy policy = SmallImage->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        SmallImage->setSizePolicy(policy);
    }
    SmallImage->setAlignment(Qt::AlignCenter);
    SmallImage->setFrameShape(QFrame::StyledPanel);
    SmallImage->setFrameShadow(QFrame::Sunken);
    row->addWidget(SmallImage, 0, Qt::AlignTop);
}

void SearchWindow::buildResultArea(QGroupBox *box)
{
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    const auto tool = [box, bar](const QString &name, const QString &icon, const QString &hint) {
        auto *b = new QToolButton(box);
        b->setObjectName(name);
        b->setIcon(searchIcon(icon));
        b->setIconSize(QSize(18, 18));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    tbHFirst = tool(u"tbHFirst"_s, u"nav-first"_s, u"Первая запись"_s);
    tbHPrior = tool(u"tbHPrior"_s, u"nav-prior"_s, u"Предыдущая запись"_s);
    tbHNext = tool(u"tbHNext"_s, u"nav-next"_s, u"Следующая запись"_s);
    tbHLast = tool(u"tbHLast"_s, u"nav-last"_s, u"Последняя запись"_s);
    bar->addSpacing(10);
    tbHFind = tool(u"tbHFind"_s, u"find"_s, u"Поиск"_s);
    tbHGo = tool(u"tbHGo"_s, u"go"_s, u"Просмотр персоны"_s);
    PrintBtn = tool(u"PrintBtn"_s, u"print"_s, u"Печать"_s);
    bar->addSpacing(10);
    SetkaChkBox = new QCheckBox(u"Сетка"_s, box);
    SetkaChkBox->setObjectName(u"SetkaChkBox"_s);
    SetkaChkBox->setChecked(true);
    bar->addWidget(SetkaChkBox);
    bar->addStretch();
    layout->addLayout(bar);

    m_grid = new DataGrid(box);
    m_grid->setObjectName(u"FindGrid"_s);
    m_model = new DatasetModel(this);
    m_model->setObjectName(u"FindGridModel"_s);
    layout->addWidget(m_grid, 1);

    std::vector<DatasetModel::Column> columns;
    QList<int> widths;
    for (const Column &c : gridColumns()) {
        columns.push_back({c.field, c.title});
        widths.append(c.width);
    }
    m_model->setColumns(columns);
    m_model->setDataset(&m_result);
    m_grid->setDatasetModel(m_model);
    m_grid->setColumnWidths(widths);
    m_grid->setSortMark(0, DataGrid::SortMark::Ascending);
    m_grid->setAlternateRows(true);

    const QIcon male = searchIcon(u"sex-male"_s);
    m_grid->setColumnIcons(11, {{1, male}, {2, searchIcon(u"sex-female"_s)}, {9, searchIcon(u"sex-other"_s)}});
    m_grid->setColumnIcons(12, {{1, searchIcon(u"note"_s)}, {-1, male}});
    m_grid->setColumnIcons(13, {{1, searchIcon(u"photo"_s)}, {-1, male}});

    m_popup = new QMenu(this);
    m_popup->setObjectName(u"FindGridPopup"_s);
    m_popup->setToolTipsVisible(true);
    pmView = m_popup->addAction(u"Просмотр выбранной  персоны"_s);
    pmView->setObjectName(u"pmView"_s);
    m_popup->addSeparator();
    pmFind = m_popup->addAction(u"Поиск..."_s);
    pmFind->setObjectName(u"pmFind"_s);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(tbHFirst, &QToolButton::clicked, this, [this] { if (hasRows()) m_result.first(); });
    connect(tbHPrior, &QToolButton::clicked, this, [this] { if (hasRows()) m_result.prior(); });
    connect(tbHNext, &QToolButton::clicked, this, [this] { if (hasRows()) m_result.next(); });
    connect(tbHLast, &QToolButton::clicked, this, [this] { if (hasRows()) m_result.last(); });
    connect(tbHFind, &QToolButton::clicked, this, &SearchWindow::tbHFindClick);
    connect(tbHGo, &QToolButton::clicked, this, &SearchWindow::ChoosePerson);
    connect(PrintBtn, &QToolButton::clicked, this, &SearchWindow::PrintBtnClick);
    connect(SetkaChkBox, &QCheckBox::toggled, this, &SearchWindow::SetkaChkBoxClick);
    connect(pmView, &QAction::triggered, this, &SearchWindow::ChoosePerson);
    connect(pmFind, &QAction::triggered, this, &SearchWindow::tbHFindClick);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &SearchWindow::FindGridContextPopup);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &SearchWindow::FindGridDblClick);
    connect(m_grid, &DataGrid::enterPressed, this, &SearchWindow::ChoosePerson);
    connect(m_grid, &DataGrid::titleClicked, this, &SearchWindow::FindGridTitleBtnClick);
    // The picture list follows the result's current row; each move re-selects it.
    connect(&m_pictures, &Dataset::reset, this, &SearchWindow::ShowPreview);
}
void SearchWindow::ClearParams()
{
    m_criteria->ClearParams();
}

SearchCriteria SearchWindow::criteria() const
{
    return m_criteria->criteria();
}

QString SearchWindow::countText() const
{
    return m_criteria->countText();
}

void SearchWindow::setCountText(const QString &text)
{
    m_criteria->setCountText(text);
}

QString SearchWindow::placeholderPath() const
{
    QString folder = m_pictureFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + ImgDB::placeholderFileName(ImgDB::Placeholder::SearchPreview);
}

bool SearchWindow::hasRows() const
{
    return m_result.isOpen() && m_result.recordCount() > 0;
}

void SearchWindow::bindDateColumns(const QStringList &fields)
{
    std::vector<DatasetModel::Column> columns = m_model->columns();
    for (int k = 0; k < 4 && k < fields.size(); ++k)
        columns[size_t(7 + k)].field = fields[k];
    bool changed = false;
    for (size_t k = 7; k < 11; ++k)
        changed = changed || columns[k].field != m_model->columns()[k].field;
    if (changed) {
        m_model->setColumns(columns);
        m_grid->fitColumns();
    }
}

void SearchWindow::StartSearch()
{
    // The placeholder comes first: without it the search does not run.
    {
        Picture placeholder;
        if (!ImgDB::LoadImgFromFile(placeholder, placeholderPath())) {
            showErrorBox(this, u"Не удается открыть файл \"%1\"."_s.arg(QDir::toNativeSeparators(placeholderPath())));
            return;
        }
        m_preview = placeholder;
        showPicture();
    }

    // A search still arriving gives way to the new one.
    stopSearch();
    m_pictures.close();
    m_result.close();
    m_result.setSql(QString());
    setCountText(PersonSearch::runningText());

    const int hCal = AppState::instance().hCal;
    PersonSearch search(criteria(), hCal);
    if (!search.hasCriteria()) {
        if (!askYesNo(this, u" Запрос на подтверждение ! "_s,
                      u"Вы не выбрали ни одного критерия поиска!\rЖелаете вывести все персоны ?"_s)) {
            setCountText(PersonSearch::countText(0));
            bindDateColumns(search.dateColumns());
            ShowAndHideBtn();
            emit searchFinished();
            return;
        }
        search.listEveryone();
    }
    try {
        search.prepare(m_result, m_sortText);
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
        emit searchFinished();
        return;
    }

    bindDateColumns(search.dateColumns());
    m_searching = true;
    m_firstRowsShown = false;
    setCursor(Qt::BusyCursor);
    try {
        m_result.open();
    } catch (const SqlError &e) {
        failSearch(e.message());
        return;
    }
    // A result that fit into its first rows has finished inside open.
    if (m_searching)
        SearchRowsArrived();
}

// The first rows are in: the commands, the preview of the first person and the focus need not
// wait for the rest.
void SearchWindow::SearchRowsArrived()
{
    if (m_firstRowsShown || !m_result.isOpen() || m_result.recordCount() == 0)
        return;
    m_firstRowsShown = true;
    try {
        if (!m_pictures.isOpen()) {
            PersonPictures::openFollowing(m_pictures, m_result, u"Name_ID"_s);
        }
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
    }
    ShowPreview();
    m_grid->setFocus();
    ShowAndHideBtn();
}

void SearchWindow::SearchFetchFinished()
{
    if (!m_searching)
        return;
    if (!m_result.fetchError().isEmpty()) {
        failSearch(m_result.fetchError());
        return;
    }
    m_searching = false;
    unsetCursor();
    SearchRowsArrived();
    setCountText(PersonSearch::countText(m_result.recordCount()));
    if (!m_firstRowsShown)
        m_grid->setFocus();
    ShowAndHideBtn();
    emit searchFinished();
}

// The count text keeps "Идет поиск..." and the result stays closed.
void SearchWindow::failSearch(const QString &message)
{
    m_searching = false;
    unsetCursor();
    m_pictures.close();
    m_result.close();
    ShowAndHideBtn();
    showErrorBox(this, message);
    emit searchFinished();
}

// Ends a search whose rows are still arriving, without a finish.
void SearchWindow::stopSearch()
{
    if (!m_searching)
        return;
    m_searching = false;
    unsetCursor();
    m_result.close();
}

void SearchWindow::ShowPreview()
{
    Picture picture;
    if (!ImgDB::LoadImgFromFile(picture, placeholderPath()))
        picture = Picture();
    if (m_pictures.isOpen() && !m_pictures.controlsDisabled() && m_pictures.recordCount() > 0) {
        const int foto = m_pictures.fieldIndex(u"Foto"_s);
        const QVariant value = foto >= 0 ? m_pictures.valueAt(0, foto) : QVariant();
        if (!value.isNull())
            ImgDB::LoadImgFromField(picture, value);
    }
    m_preview = picture;
    showPicture();
}

void SearchWindow::showPicture()
{
    if (m_preview.isNull()) {
        SmallImage->clear();
        return;
    }
    // Centred and scaled down in proportion; a smaller picture keeps its size.
    const QSize room = SmallImage->contentsRect().size();
    QSize size = m_preview.size();
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    SmallImage->setPixmap(QPixmap::fromImage(m_preview.toImage(size.expandedTo(QSize(1, 1)))));
}

void SearchWindow::ShowAndHideBtn()
{
    const bool rows = hasRows();
    for (QWidget *w : std::initializer_list<QWidget *>{tbHFind, SetkaChkBox, PrintBtn, tbHFirst, tbHPrior, tbHNext,
                                                       tbHLast})
        w->setEnabled(rows);
    pmFind->setEnabled(rows);
    for (QWidget *w : std::initializer_list<QWidget *>{tbHGo, GoToPersonBtn})
        w->setEnabled(rows && m_canChoose);
    pmView->setEnabled(rows && m_canChoose);
}

void SearchWindow::FindGridTitleBtnClick(int column)
{
    if (column < 0 || column >= gridColumns().size() || !gridColumns()[column].sortable || !hasRows())
        return;
    const int field = m_model->fieldOfColumn(column);
    if (field < 0)
        return;
    const QString name = m_result.field(field).name;
    const bool ascending = m_grid->sortMark(column) == DataGrid::SortMark::Descending;
    m_sortText = u"["_s + name + (ascending ? u"] ASC"_s : u"] DESC"_s);
    m_grid->setSortMark(column, ascending ? DataGrid::SortMark::Ascending : DataGrid::SortMark::Descending);
    setCursor(Qt::BusyCursor);
    try {
        // Reads the rest of a result still arriving first.
        m_result.sortBy(m_sortText);
        m_result.first();
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
    }
    unsetCursor();
}

void SearchWindow::FindGridDblClick()
{
    ChoosePerson();
}

// Double click and Enter in the grid cannot be disabled: without the card they show the hint
// of the disabled commands at the current row.
void SearchWindow::showChooseHint()
{
    const QModelIndex current = m_grid->currentIndex();
    const QRect cell = current.isValid() ? m_grid->visualRect(current) : QRect();
    const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
    QToolTip::showText(m_grid->viewport()->mapToGlobal(at), notInThisVersionHint(CardWindowName), m_grid);
}

void SearchWindow::FindGridContextPopup(const QPoint &pos)
{
    m_popup->popup(m_grid->viewport()->mapToGlobal(pos));
}

void SearchWindow::ChoosePerson()
{
    try {
        const bool rows = hasRows();
        if (m_mode == Mode::Plain) {
            if (!rows)
                return;
            if (!m_canChoose) {
                showChooseHint();
                return;
            }
            const qint64 code = m_result.asInteger(u"Name_ID"_s);
            AppState::instance().currentPersonCode = code;
            const QString caption = personCaption(m_result);
            if (MainOperations *main = MainOperations::instance())
                main->CreateAnketa(caption, code);
            return;
        }
        if (rows) {
            LcaPerson person;
            person.code = m_result.asInteger(u"Name_ID"_s);
            person.surname = m_result.asText(u"Surname"_s);
            person.name1 = m_result.asText(u"Name1"_s);
            person.name2 = m_result.asText(u"Name2"_s);
            person.nickName = m_result.asText(u"Nickname"_s);
            // Always the Julian years, whatever the calendar style.
            person.birthYear = m_result.value(u"Birth_year"_s);
            person.deathYear = m_result.value(u"Death_year"_s);
            handOffLcaPerson(m_mode == Mode::FirstLcaPerson ? 1 : 2, person);
        }
        close();
    } catch (const std::exception &) {
        showMessage(this, failureText());
    }
}

void SearchWindow::tbHFindClick()
{
    if (!hasRows())
        return;
    m_grid->setFocus();
    sendKey(m_grid, Qt::Key_F, Qt::ControlModifier, false);
}

void SearchWindow::PrintBtnClick()
{
    if (!hasRows())
        return;
    // The print shows the whole result.
    try {
        m_result.finishFetch();
    } catch (const SqlError &) {
        return;     // the failure is reported by the search's end
    }
    if (!hasRows())
        return;
    // The preview is hidden and its views suspended while the grid prints; both come back
    // also when printing fails.
    struct Restore
    {
        SearchWindow *window;
        ~Restore()
        {
            window->SmallImage->show();
            window->ShowPreview();
        }
    } restore{this};
    SmallImage->hide();
    Dataset::ControlsGuard suspended(m_pictures);
    try {
        GridPrintPreview preview(m_grid);
        GridPrintOptions &o = preview.options();
        o.titleLines = {u"Результат поиска персон"_s};
        o.footerRight = u"Страница &[page] из &[Pages] \t"_s;
        o.marginsMm = QMarginsF(1, 1, 1, 1);
        o.fitToPageWidth = true;
        o.colored = true;
        o.stretchRows = true;
        o.optimalColumnWidths = true;
        preview.exec(this);
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
    }
}

void SearchWindow::SetkaChkBoxClick()
{
    m_grid->setAlternateRows(SetkaChkBox->isChecked());
    m_grid->viewport()->update();
}

void SearchWindow::ExitBtnClick()
{
    close();
}

void SearchWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ShowAndHideBtn();
    m_criteria->firstField()->setFocus();
}

void SearchWindow::closeEvent(QCloseEvent *event)
{
    stopSearch();
    m_pictures.close();
    m_result.close();
    QWidget::closeEvent(event);
}

} // namespace lineo
