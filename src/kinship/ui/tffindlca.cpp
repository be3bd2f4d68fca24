#include "tffindlca.h"

#include "lcagrids.h"
#include "lcasearchrunner.h"
#include "tflcatree.h"

#include "db/base/error.h"
#include "db/connection/lineodatabase.h"
#include "db/person/lifedates.h"
#include "db/person/personcaption.h"
#include "kinship/pedigree.h"
#include "shell/appstate.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "shell/windowcommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

const QColor Person1Color(0, 0, 128);     // navy
const QColor Person2Color(64, 128, 128);

TFFindLCA::ReportFunction &reportFunction()
{
    static TFFindLCA::ReportFunction report;
    return report;
}

// The report window, named in the hint of "Печать" until the program has it.
const QString ReportWindowName = u"Отчёт об общих предках"_s;

void paint(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

QLabel *label(const QString &text, QWidget *parent, const QColor &color = {})
{
    auto *l = new QLabel(text, parent);
    if (color.isValid())
        paint(l, color);
    return l;
}

QString yearText(const std::optional<int> &year)
{
    return year ? QString::number(*year) : QString();
}

QString yearText(const QVariant &year)
{
    return year.isNull() ? QString() : QString::number(year.toLongLong());
}

} // namespace

// --- Code fields ---------------------------------------------------------------------------

std::optional<qint32> LcaCodeEdit::code() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    if (!ok || value < 0 || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

void LcaCodeEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entered from the keyboard, the code is selected, so that typing replaces the 0.
    if (event->reason() != Qt::MouseFocusReason)
        QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void LcaCodeEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Left by the reader (not for another window, a menu, or a move of the window's own).
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
        || reason == Qt::ShortcutFocusReason)
        emit left();
}

void LcaCodeEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- The window ----------------------------------------------------------------------------

QString TFFindLCA::choiceCaption(int which)
{
    return which == 1 ? u"Выбор 1-й персоны для поиска общих предков"_s : u"Выбор 2-й персоны для поиска общих предков"_s;
}

void TFFindLCA::setReportFunction(ReportFunction report)
{
    reportFunction() = std::move(report);
}

TFFindLCA::TFFindLCA(QWidget *parent, LineoDatabase *database)
    : QWidget(parent),
      m_database(database ? database : MainOperations::instance() ? MainOperations::instance()->database() : nullptr),
      m_search(m_database), m_runner(std::make_unique<LcaSearchRunner>())
{
    setObjectName(u"FFindLCA"_s);
    setWindowTitle(LcaWindowCaption);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(4);

    auto *upper = new QHBoxLayout;
    auto *persons = new QGroupBox(u"  Песоны для которых будем искать:  "_s, this);
    persons->setObjectName(u"PersonsGroupBox"_s);
    buildPersons(persons);
    upper->addWidget(persons, 1);
    auto *startStop = new QVBoxLayout;
    FindLCABtn = new QPushButton(u"    Начать поиск !"_s, this);
    FindLCABtn->setObjectName(u"FindLCABtn"_s);
    FindLCABtn->setMinimumWidth(140);
    PCancelBtn = new QPushButton(u"Остановить"_s, this);
    PCancelBtn->setObjectName(u"PCancelBtn"_s);
    startStop->addStretch();
    startStop->addWidget(FindLCABtn);
    startStop->addWidget(PCancelBtn);
    startStop->addStretch();
    upper->addLayout(startStop);
    top->addLayout(upper);
    top->addWidget(buildStatistics());

    auto *lower = new QSplitter(Qt::Vertical, this);
    lower->setObjectName(u"ResultSplitter"_s);
    lower->setChildrenCollapsible(false);
    lower->addWidget(buildResult());
    lower->addWidget(buildPaths());
    lower->setStretchFactor(0, 1);
    lower->setStretchFactor(1, 1);
    top->addWidget(lower, 1);
    top->addWidget(buildBottom());

    connect(FindLCABtn, &QPushButton::clicked, this, &TFFindLCA::FindLCABtnClick);
    connect(PCancelBtn, &QPushButton::clicked, this, &TFFindLCA::PCancelBtnClick);
    connect(GoFPBtn, &QPushButton::clicked, this, &TFFindLCA::GoFPBtnClick);
    connect(GoPathBtn1, &QPushButton::clicked, this, [this] { GoPathBtnClick(1); });
    connect(GoPathBtn2, &QPushButton::clicked, this, [this] { GoPathBtnClick(2); });
    connect(ResultGrid, &LcaGrid::rowDoubleClicked, this, &TFFindLCA::GoFPBtnClick);
    connect(PathGrid1, &LcaGrid::rowDoubleClicked, this, [this] { GoPathBtnClick(1); });
    connect(PathGrid2, &LcaGrid::rowDoubleClicked, this, [this] { GoPathBtnClick(2); });
    connect(ResultGrid, &LcaGrid::currentRowChanged, this, &TFFindLCA::ResultRowChanged);
    connect(LCATreeBtn, &QPushButton::clicked, this, &TFFindLCA::LCATreeBtnClick);
    connect(PrintLCABtn, &QPushButton::clicked, this, &TFFindLCA::PrintLCABtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    for (int which = 1; which <= 2; ++which) {
        const Side &s = m_side[which - 1];
        connect(s.Kod, &LcaCodeEdit::left, this, [this, which] { LookupPerson(which); });
        connect(s.Kod, &LcaCodeEdit::enterPressed, this, [this, which] { KodEnter(which); });
        connect(s.Choose, &QToolButton::clicked, this, [this, which] { ChoosePerson(which); });
    }
    connect(m_runner.get(), &LcaSearchRunner::finished, this, &TFFindLCA::RunFinished);
    connect(m_runner.get(), &LcaSearchRunner::failed, this, &TFFindLCA::RunFailed);
    connect(m_runner.get(), &LcaSearchRunner::kinshipCounted, this, &TFFindLCA::KinshipCounted);
    m_repaint.setInterval(RepaintIntervalMs);
    connect(&m_repaint, &QTimer::timeout, this, [this] {
        showStatistics(m_runner->statistics());
        showElapsed();
        emit statisticsShown();
    });

    // The state after creation.
    for (Side &s : m_side)
        s.Kod->setText(u"0"_s);
    GoFPBtn->setEnabled(false);
    PCancelBtn->setEnabled(false);
    GoPathBtn1->setEnabled(false);
    GoPathBtn2->setEnabled(false);
    LCATreeBtn->setEnabled(false);
    ResultGrid->setEnabled(false);
    FindLCABtn->setEnabled(true);
    if (reportFunction())
        PrintLCABtn->setEnabled(false);
    else
        disableWindowCommand(PrintLCABtn, ReportWindowName);
    resize(1040, 720);
}

TFFindLCA::~TFFindLCA()
{
    m_runner->stop();
}

void TFFindLCA::buildPersons(QWidget *box)
{
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const QString titles[] = {u"Имя"_s, u"Отчество"_s, u"Фамилия"_s, u"Прозвище"_s, u"Династия (Дом)"_s};
    for (int i = 0; i < 5; ++i)
        grid->addWidget(label(titles[i], box), 1, 2 + i, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(label(u"Год"_s, box), 0, 7, 1, 2, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(label(u"Рождения"_s, box), 1, 7, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(label(u"Смерти"_s, box), 1, 8, Qt::AlignHCenter | Qt::AlignBottom);
    for (int which = 1; which <= 2; ++which) {
        Side &s = m_side[which - 1];
        const QColor color = which == 1 ? Person1Color : Person2Color;
        const QString n = QString::number(which);
        const int row = 1 + which;
        grid->addWidget(label(u"Персона "_s + n + u" :"_s, box, color), row, 0);

        auto *code = new QWidget(box);
        auto *codeRow = new QHBoxLayout(code);
        codeRow->setContentsMargins(0, 0, 0, 0);
        codeRow->setSpacing(0);
        s.Kod = new LcaCodeEdit(code);
        s.Kod->setObjectName(u"Kod"_s + n);
        s.Kod->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,10}"_s), s.Kod));
        s.Kod->setFixedWidth(70);
        s.Kod->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        paint(s.Kod, color);
        s.Choose = new QToolButton(code);
        s.Choose->setObjectName(u"Kod"_s + n + u"Button"_s);
        s.Choose->setText(u"…"_s);
        s.Choose->setToolTip(u"Выбрать персону в окне поиска"_s);
        // Choosing keeps the focus in the code field, so that it is not left for the button.
        s.Choose->setFocusPolicy(Qt::NoFocus);
        codeRow->addWidget(s.Kod);
        codeRow->addWidget(s.Choose);
        grid->addWidget(code, row, 1);

        const auto field = [&](const QString &name, int column, int width) {
            auto *edit = new QLineEdit(box);
            edit->setObjectName(name + n);
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::ClickFocus);
            if (width > 0)
                edit->setFixedWidth(width);
            paint(edit, color);
            grid->addWidget(edit, row, column);
            return edit;
        };
        s.Name = field(u"Name"_s, 2, 0);
        s.Otch = field(u"Otch"_s, 3, 0);
        s.Family = field(u"Family"_s, 4, 0);
        s.NickName = field(u"NickName"_s, 5, 0);
        s.Dynasty = field(u"Dynasty"_s, 6, 0);
        s.GodR = field(u"GodR"_s, 7, 58);
        s.GodSm = field(u"GodSm"_s, 8, 58);
    }
    for (int c = 2; c <= 6; ++c)
        grid->setColumnStretch(c, 1);
}

QWidget *TFFindLCA::buildStatistics()
{
    auto *box = new QGroupBox(u"  Статистика процесса поиска:  "_s, this);
    box->setObjectName(u"StatisticsGroupBox"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 6);
    auto *time = new QGridLayout;
    time->addWidget(label(u"Время: "_s, box), 0, 0);
    PTimeLabel = label(QString(), box);
    PTimeLabel->setObjectName(u"PTimeLabel"_s);
    PTimeLabel->setMinimumWidth(130);
    time->addWidget(PTimeLabel, 0, 1);
    row->addLayout(time);
    for (int which = 1; which <= 2; ++which) {
        Side &s = m_side[which - 1];
        const QColor color = which == 1 ? Person1Color : Person2Color;
        const QString n = QString::number(which);
        auto *side = new QGroupBox(u"Просмотр дерева от Персоны "_s + n, box);
        paint(side, color);
        auto *grid = new QGridLayout(side);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->addWidget(label(u"Колен от "_s + n + u"-й персоны"_s, side, color), 0, 0);
        grid->addWidget(label(u"Предков от "_s + n + u"-й персоны"_s, side, color), 1, 0);
        s.K = label(QString(), side, color);
        s.K->setObjectName(u"K"_s + n + u"Lbl"_s);
        s.VsPr = label(QString(), side, color);
        s.VsPr->setObjectName(u"VsPr"_s + n + u"Lbl"_s);
        for (QLabel *l : {s.K, s.VsPr}) {
            l->setMinimumWidth(90);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        grid->addWidget(s.K, 0, 1);
        grid->addWidget(s.VsPr, 1, 1);
        row->addWidget(side, 1);
    }
    auto *total = new QGridLayout;
    total->addWidget(label(u"Просмотрено персон:"_s, box), 0, 0, 1, 2);
    total->addWidget(label(u"Всего "_s, box), 1, 0);
    VsPr = label(QString(), box);
    VsPr->setObjectName(u"VsPr"_s);
    VsPr->setMinimumWidth(90);
    VsPr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->addWidget(VsPr, 1, 1);
    row->addLayout(total);
    return box;
}

QWidget *TFFindLCA::buildResult()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"ResultPanel"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto *heading = new QHBoxLayout;
    heading->addWidget(label(u"Результат поиска :"_s, panel));
    PVarningLabel = label(QString(), panel, Qt::red);
    PVarningLabel->setObjectName(u"PVarningLabel"_s);
    PVarningLabel->setWordWrap(true);
    QFont bold = PVarningLabel->font();
    bold.setBold(true);
    PVarningLabel->setFont(bold);
    heading->addWidget(PVarningLabel, 1);
    column->addLayout(heading);

    ResultGrid = new LcaGrid(panel);
    ResultGrid->setObjectName(u"ResultGrid"_s);
    m_resultModel = new LcaResultModel(this);
    ResultGrid->setModel(m_resultModel);
    using D = LcaGrid::Drawn;
    ResultGrid->setColumns({50, 100, 110, 110, 120, 120, 62, 62}, {D::None, D::None, D::None, D::None, D::None,
                                                                   D::None, D::YearQuestionMark, D::YearQuestionMark});
    column->addWidget(ResultGrid, 1);

    auto *below = new QHBoxLayout;
    KinshipLbl = label(QString(), panel, QColor(128, 0, 0));
    KinshipLbl->setObjectName(u"KinshipLbl"_s);
    KinshipLbl->setWordWrap(true);
    KinshipLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    below->addWidget(KinshipLbl, 1);
    GoFPBtn = new QPushButton(u"  Перейти"_s, panel);
    GoFPBtn->setObjectName(u"GoFPBtn"_s);
    GoFPBtn->setMinimumWidth(100);
    below->addWidget(GoFPBtn, 0, Qt::AlignTop);
    column->addLayout(below);
    return panel;
}

QWidget *TFFindLCA::buildPaths()
{
    m_pathSplitter = new QSplitter(Qt::Horizontal, this);
    m_pathSplitter->setObjectName(u"PathSplitter"_s);
    m_pathSplitter->setChildrenCollapsible(false);
    for (int which = 1; which <= 2; ++which) {
        const QString n = QString::number(which);
        auto *panel = new QWidget(m_pathSplitter);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        auto *box = new QGroupBox(u"  Дерево потомков от общего предка до Персоны "_s + n + u":  "_s, panel);
        box->setObjectName(u"PathGroupBox"_s + n);
        paint(box, which == 1 ? Person1Color : Person2Color);
        auto *inBox = new QVBoxLayout(box);
        inBox->setContentsMargins(4, 4, 4, 4);
        auto *grid = new LcaGrid(box);
        grid->setObjectName(u"PathGrid"_s + n);
        auto *model = new LcaPathModel(this);
        grid->setModel(model);
        grid->setColumns({52, 52, 330}, {LcaGrid::Drawn::RowNumber, LcaGrid::Drawn::None, LcaGrid::Drawn::None});
        inBox->addWidget(grid);
        column->addWidget(box, 1);
        auto *go = new QPushButton(u"  Перейти"_s, panel);
        go->setObjectName(u"GoPathBtn"_s + n);
        go->setMinimumWidth(100);
        column->addWidget(go, 0, Qt::AlignRight);
        m_pathSplitter->addWidget(panel);
        (which == 1 ? PathGrid1 : PathGrid2) = grid;
        (which == 1 ? m_pathModel1 : m_pathModel2) = model;
        (which == 1 ? GoPathBtn1 : GoPathBtn2) = go;
    }
    return m_pathSplitter;
}

QWidget *TFFindLCA::buildBottom()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"BottomPanel"_s);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 2, 0, 0);
    PrintLCABtn = new QPushButton(u"Печать"_s, panel);
    PrintLCABtn->setObjectName(u"PrintLCABtn"_s);
    LCATreeBtn = new QPushButton(u"Дерево"_s, panel);
    LCATreeBtn->setObjectName(u"LCATreeBtn"_s);
    LCATreeBtn->setToolTip(u"Просмотр результата в виде дерева"_s);
    ExitBtn = new QPushButton(u"Выход"_s, panel);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    for (QPushButton *b : {PrintLCABtn, LCATreeBtn, ExitBtn})
        b->setMinimumWidth(100);
    row->addWidget(PrintLCABtn);
    row->addWidget(LCATreeBtn);
    row->addStretch();
    row->addWidget(ExitBtn);
    return panel;
}

// --- Person entry --------------------------------------------------------------------------

bool TFFindLCA::fillPerson(int which, qint32 code)
{
    std::optional<LcaPersonEntry> entry = m_search.lookup(code);
    if (!entry)
        return false;
    Side &s = m_side[which - 1];
    AppState &state = AppState::instance();
    (which == 1 ? state.lcaCode1 : state.lcaCode2) = code;
    (which == 1 ? state.lcaText1 : state.lcaText2) = entry->text;
    s.Family->setText(entry->surname);
    s.Name->setText(entry->name1);
    s.Otch->setText(entry->name2);
    s.NickName->setText(entry->nickName);
    s.Dynasty->setText(entry->dynasty);
    s.GodR->setText(yearText(entry->birthYear));
    s.GodSm->setText(yearText(entry->deathYear));
    for (QLineEdit *e : {s.Family, s.Name, s.Otch, s.NickName, s.Dynasty})
        e->setCursorPosition(0);
    m_entry[which - 1] = std::move(entry);
    return true;
}

void TFFindLCA::clearPerson(int which)
{
    Side &s = m_side[which - 1];
    for (QLineEdit *e : {s.Family, s.Name, s.Otch, s.NickName, s.Dynasty, s.GodR, s.GodSm})
        e->clear();
    m_entry[which - 1].reset();
    (which == 1 ? AppState::instance().lcaText1 : AppState::instance().lcaText2).clear();
}

void TFFindLCA::focusAfterLookup(int which)
{
    if (which == 1)
        m_side[1].Kod->setFocus(Qt::OtherFocusReason);
    else
        FindLCABtn->setFocus(Qt::OtherFocusReason);
}

void TFFindLCA::LookupPerson(int which)
{
    if (m_inMessage)
        return;
    Side &s = m_side[which - 1];
    const std::optional<qint32> code = s.Kod->code();
    // An empty field or 0 names nobody yet: leaving it (to choose through the ellipsis button,
    // or anywhere else) asks for nothing.
    if (code && *code == 0)
        return;
    try {
        if (code && fillPerson(which, *code)) {
            focusAfterLookup(which);
            return;
        }
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
        return;
    }
    m_inMessage = true;
    showMessage(this, CommonAncestorSearch::notFoundMessage());
    m_inMessage = false;
    s.Kod->setFocus(Qt::OtherFocusReason);
}

void TFFindLCA::KodEnter(int which)
{
    const std::optional<qint32> code = m_side[which - 1].Kod->code();
    if (code && *code == 0)
        ChoosePerson(which);
    else
        LookupPerson(which);
}

void TFFindLCA::ChoosePerson(int which)
{
    if (MainOperations *main = MainOperations::instance())
        main->CreateSearchForm(choiceCaption(which));
}

void TFFindLCA::receiveLcaPerson(int which, const LcaPerson &person)
{
    if (which != 1 && which != 2)
        return;
    Side &s = m_side[which - 1];
    s.Kod->setText(QString::number(person.code));
    s.Family->setText(person.surname);
    s.Name->setText(person.name1);
    s.Otch->setText(person.name2);
    s.NickName->setText(person.nickName);
    s.GodR->setText(yearText(person.birthYear));
    s.GodSm->setText(yearText(person.deathYear));
    // The dynasty and the person text at once, not only when the field is next left: a search
    // started with the mouse would otherwise go without them.
    try {
        if (person.code > 0 && person.code <= std::numeric_limits<qint32>::max() && fillPerson(which, qint32(person.code)))
            focusAfterLookup(which);
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
    }
}

// --- The search ----------------------------------------------------------------------------

void TFFindLCA::FindLCABtnClick()
{
    if (m_running)
        return;
    qint32 p[2] = {0, 0};
    for (int which = 1; which <= 2; ++which) {
        const std::optional<qint32> code = m_side[which - 1].Kod->code();
        if (!code || *code <= 0) {
            m_inMessage = true;
            showMessage(this, CommonAncestorSearch::missingPersonMessage(which));
            m_inMessage = false;
            m_side[which - 1].Kod->setFocus(Qt::OtherFocusReason);
            return;
        }
        p[which - 1] = *code;
        (which == 1 ? AppState::instance().lcaCode1 : AppState::instance().lcaCode2) = *code;
    }
    // The person fields and texts belong to the codes searched for, also to a code typed and
    // never looked up.
    try {
        for (int which = 1; which <= 2; ++which) {
            const std::optional<LcaPersonEntry> &entry = m_entry[which - 1];
            if (!entry || entry->code != p[which - 1])
                if (!fillPerson(which, p[which - 1]))
                    clearPerson(which);
        }
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
        return;
    }
    m_p1 = p[0];
    m_p2 = p[1];
    m_runEntry[0] = m_entry[0];
    m_runEntry[1] = m_entry[1];

    // The focus goes to the stop button, not wherever a disabled button would send it.
    PCancelBtn->setEnabled(true);
    if (FindLCABtn->hasFocus())
        PCancelBtn->setFocus(Qt::OtherFocusReason);
    FindLCABtn->setEnabled(false);
    LCATreeBtn->setEnabled(false);
    GoFPBtn->setEnabled(false);
    setPrintEnabled(false);
    GoPathBtn1->setEnabled(false);
    GoPathBtn2->setEnabled(false);
    setCursor(Qt::BusyCursor);
    PVarningLabel->clear();
    for (Side &s : m_side) {
        s.K->clear();
        s.VsPr->clear();
    }
    VsPr->clear();
    m_clock.start();
    PTimeLabel->setText(u"Всего: "_s);
    ResultGrid->setEnabled(false);
    PCancelBtn->setEnabled(true);
    m_result = {};
    m_kinship.clear();
    m_kinshipAsked = 0;
    m_resultModel->setRows({});
    m_pathModel1->setRows({});
    m_pathModel2->setRows({});
    KinshipLbl->clear();

    m_running = true;
    if (m_links)
        m_run = m_runner->start(m_links, m_p1, m_p2);
    else
        m_run = m_runner->start(m_database ? m_database->workingCopy() : nullptr, m_p1, m_p2);
    m_repaint.start();
}

void TFFindLCA::PCancelBtnClick()
{
    if (!m_running)
        return;
    m_runner->stop();
    unsetCursor();
    FindLCABtn->setEnabled(true);
    showStatistics(m_runner->statistics());
    endWithoutResult(CommonAncestorSearch::stoppedWarning());
}

void TFFindLCA::showStatistics(const LcaStatistics &statistics)
{
    m_side[0].K->setText(QString::number(statistics.g1));
    m_side[1].K->setText(QString::number(statistics.g2));
    m_side[0].VsPr->setText(QString::number(statistics.v1));
    m_side[1].VsPr->setText(QString::number(statistics.v2));
    VsPr->setText(QString::number(statistics.v1 + statistics.v2));
}

void TFFindLCA::showElapsed()
{
    PTimeLabel->setText(CommonAncestorSearch::elapsedText(m_clock.elapsed()));
}

void TFFindLCA::endRun()
{
    m_running = false;
    m_repaint.stop();
    unsetCursor();
    showElapsed();
}

void TFFindLCA::endWithoutResult(const QString &warning)
{
    endRun();
    PVarningLabel->setText(warning);
    FindLCABtn->setEnabled(true);
    if (PCancelBtn->hasFocus())
        FindLCABtn->setFocus(Qt::OtherFocusReason);
    PCancelBtn->setEnabled(false);
    GoFPBtn->setEnabled(false);
    setPrintEnabled(false);
    LCATreeBtn->setEnabled(false);
    GoPathBtn1->setEnabled(false);
    GoPathBtn2->setEnabled(false);
    ResultGrid->setEnabled(false);
    FindLCABtn->setEnabled(true);
    emit searchFinished();
}

void TFFindLCA::RunFinished(quint64 run, const LcaTrace &trace)
{
    if (run != m_run || !m_running)
        return;
    showStatistics(trace.statistics);
    if (trace.outcome != LcaOutcome::Found) {
        endWithoutResult(trace.outcome == LcaOutcome::None ? CommonAncestorSearch::noneWarning()
                                                           : CommonAncestorSearch::stoppedWarning());
        return;
    }
    LcaResult result;
    try {
        result = m_search.describe(trace);
    } catch (const std::exception &e) {
        endWithoutResult(QString());
        showErrorBox(this, exceptionText(e));
        return;
    }
    endRun();
    result.elapsedMs = m_clock.elapsed();
    result.elapsedText = CommonAncestorSearch::elapsedText(result.elapsedMs);
    showResult(std::move(result));
    emit searchFinished();
}

void TFFindLCA::RunFailed(quint64 run, const QString &message)
{
    if (run != m_run || !m_running)
        return;
    endWithoutResult(QString());
    showErrorBox(this, message);
}

void TFFindLCA::showResult(LcaResult result)
{
    m_result = std::move(result);
    FindLCABtn->setEnabled(true);
    if (PCancelBtn->hasFocus())
        FindLCABtn->setFocus(Qt::OtherFocusReason);
    GoFPBtn->setEnabled(true);
    setPrintEnabled(true);
    LCATreeBtn->setEnabled(true);
    ResultGrid->setEnabled(true);
    PCancelBtn->setEnabled(false);
    m_resultModel->setRows(m_result.resultTable);
    m_pathModel1->setRows(m_result.pathTbl1);
    m_pathModel2->setRows(m_result.pathTbl2);
    // A path left empty has nothing to go to.
    GoPathBtn1->setEnabled(!m_result.pathTbl1.empty());
    GoPathBtn2->setEnabled(!m_result.pathTbl2.empty());
    for (LcaGrid *grid : {PathGrid1, PathGrid2})
        if (grid->model()->rowCount() > 0)
            grid->setCurrentIndex(grid->model()->index(0, 1));
    PTimeLabel->setText(m_result.elapsedText);
    m_kinship.assign(m_result.resultTable.size(), std::nullopt);
    m_kinshipAsked = 0;
    if (!m_result.resultTable.empty())
        ResultGrid->setCurrentIndex(m_resultModel->index(0, 0));
    ResultGrid->setFocus(Qt::OtherFocusReason);
}

void TFFindLCA::ResultRowChanged()
{
    const int row = ResultGrid->currentRowIndex();
    KinshipLbl->setText(kinshipText());
    if (m_running || m_result.outcome != LcaOutcome::Found || row < 0 || row >= int(m_result.resultTable.size())
        || m_kinship[size_t(row)] || m_kinshipAsked != 0)
        return;
    // Counted on the worker, over both whole ancestries: the result does not wait for its line.
    m_kinshipAsked = m_run;
    m_kinshipRow = row;
    m_runner->countKinship(m_run, m_p1, m_p2, m_result.resultTable[size_t(row)].nameId);
}

void TFFindLCA::KinshipCounted(quint64 tag, const std::optional<KinshipDegree> &degree)
{
    if (tag != m_kinshipAsked)
        return;
    m_kinshipAsked = 0;
    if (tag != m_run || m_running || m_kinshipRow >= int(m_kinship.size()))
        return;
    const KinSex sex1 = m_runEntry[0] ? m_runEntry[0]->sex : KinSex::Unknown;
    const KinSex sex2 = m_runEntry[1] ? m_runEntry[1]->sex : KinSex::Unknown;
    m_kinship[size_t(m_kinshipRow)] = degree ? kinshipLine(nameKinship(*degree, sex1, sex2)) : QString();
    // The row selected meanwhile is named next.
    ResultRowChanged();
}

QString TFFindLCA::kinshipText() const
{
    const int row = ResultGrid->currentRowIndex();
    if (row < 0 || row >= int(m_kinship.size()) || !m_kinship[size_t(row)])
        return {};
    return *m_kinship[size_t(row)];
}

void TFFindLCA::setPrintEnabled(bool enabled)
{
    if (reportFunction())
        PrintLCABtn->setEnabled(enabled);
}

void TFFindLCA::PrintLCABtnClick()
{
    if (reportFunction() && m_result.outcome == LcaOutcome::Found)
        reportFunction()(this);
}

// --- Cards and the tree --------------------------------------------------------------------

void TFFindLCA::openCard(qint32 code, const QString &caption)
{
    AppState::instance().currentPersonCode = code;
    if (MainOperations *main = MainOperations::instance())
        main->CreateAnketa(caption, code);
}

void TFFindLCA::GoFPBtnClick()
{
    const int row = ResultGrid->currentRowIndex();
    if (!ResultGrid->isEnabled() || row < 0 || row >= int(m_result.resultTable.size()))
        return;
    const LcaAncestorRow &r = m_result.resultTable[size_t(row)];
    // A code that names no person has no card.
    if (!r.name1)
        return;
    openCard(r.nameId, personCaption(*r.name1, r.name2.value_or(QString()), r.surname.value_or(QString()),
                                     r.nickName.value_or(QString())));
}

void TFFindLCA::GoPathBtnClick(int which)
{
    LcaGrid *grid = which == 1 ? PathGrid1 : PathGrid2;
    const std::vector<LcaPathRow> &path = which == 1 ? m_result.pathTbl1 : m_result.pathTbl2;
    const int row = grid->currentRowIndex();
    if (row < 0 || row >= int(path.size()) || path[size_t(row)].nameId <= 0)
        return;
    try {
        const qint32 code = path[size_t(row)].nameId;
        const std::optional<LcaPersonEntry> person = m_search.lookup(code);
        if (!person)
            return;
        openCard(code, personCaption(person->name1, person->name2, person->surname, person->nickName));
    } catch (const std::exception &e) {
        showErrorBox(this, exceptionText(e));
    }
}

std::optional<LcaTreeSource> TFFindLCA::treeSource() const
{
    const int row = ResultGrid->currentRowIndex();
    if (m_result.outcome != LcaOutcome::Found || row < 0 || row >= int(m_result.resultTable.size()))
        return std::nullopt;
    const LcaAncestorRow &r = m_result.resultTable[size_t(row)];
    LcaTreeSource source;
    source.rootText = personCaption(r.name1.value_or(QString()), r.name2.value_or(QString()),
                                    r.surname.value_or(QString()), r.nickName.value_or(QString()))
                      + calculateLifeDatesT(r.birthYear.value_or(0), r.deathYear.value_or(0));
    for (const LcaPathRow &p : m_result.pathTbl1)
        source.path1.append(p.nameFull);
    for (const LcaPathRow &p : m_result.pathTbl2)
        source.path2.append(p.nameFull);
    // The persons of the run shown, not those entered since.
    source.text1 = m_runEntry[0] ? m_runEntry[0]->text : QString();
    source.text2 = m_runEntry[1] ? m_runEntry[1]->text : QString();
    return source;
}

void TFFindLCA::LCATreeBtnClick()
{
    if (m_result.outcome != LcaOutcome::Found)
        return;
    TFLCATree *tree = TFLCATree::instance(this);
    tree->setSource([this] { return treeSource(); });
    tree->exec();
    tree->setSource({});
}

// --- Window events -------------------------------------------------------------------------

void TFFindLCA::focusOnActivation()
{
    if (m_result.outcome == LcaOutcome::Found && !m_result.resultTable.empty())
        ResultGrid->setFocus(Qt::OtherFocusReason);
    else
        m_side[0].Kod->setFocus(Qt::OtherFocusReason);
}

void TFFindLCA::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_activationConnected) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            m_activationConnected = true;
            // Activated by a click, the click decides where the focus goes.
            connect(frame, &QMdiSubWindow::aboutToActivate, this, [this] {
                if (QApplication::mouseButtons() == Qt::NoButton)
                    QTimer::singleShot(0, this, &TFFindLCA::focusOnActivation);
            });
        }
    }
    focusOnActivation();
}

void TFFindLCA::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the focused button, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    QWidget::keyPressEvent(event);
}

void TFFindLCA::closeEvent(QCloseEvent *event)
{
    // A run ends with the window; the worker drops it at its next entry.
    if (m_running) {
        m_runner->stop();
        endRun();
    }
    QWidget::closeEvent(event);
}



} // namespace lineo
