#include "tfhanketa.h"

#include "cardgridmodel.h"
#include "fieldbinder.h"
#include "familylist/ui/familylistrequest.h"
#include "picturepreview.h"
#include "card/cardreport.h"
#include "report/reporterror.h"
#include "report/ui/reportpreview.h"
#include "readonlycombobox.h"
#include "treepage.h"

#include "shell/appstate.h"
#include "shell/datagrid.h"
#include "shell/helptopics.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "shell/photoviewerhost.h"
#include "shell/windowcommands.h"

#include "db/connection/programfolder.h"
#include "db/picture/imgdb.h"
#include "db/richtext/rtfreader.h"
#include "db/sql/jetsql.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The compiled-in pictures live in a static library: their registration has to be referenced.
static void initCardUiResources()
{
    Q_INIT_RESOURCE(tfhanketa);
}

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

// The windows of the commands that the program does not have yet, named in their hints.
const QString PhotoViewerWindow = u"Просмотр фотографий"_s;

const QColor Maroon(128, 0, 0);
const QColor LightRed(255, 204, 204);
const QColor LightBlue(204, 204, 255);

// The card's icons, made once for the run: every card shows the same icons, and each icon made
// anew would draw its pictures into the pixmap cache again.
class CardIcons : public QObject
{
public:
    using QObject::QObject;
    QIcon icon(const QString &name)
    {
        auto it = m_icons.find(name);
        if (it == m_icons.end())
            it = m_icons.insert(name, QIcon(u":/card/"_s + name + u".svg"_s));
        return *it;
    }

private:
    QHash<QString, QIcon> m_icons;
};

QIcon cardIcon(const QString &name)
{
    static QPointer<CardIcons> icons;
    if (!icons)
        icons = new CardIcons(QCoreApplication::instance());
    return icons->icon(name);
}

LineoDatabase *defaultDatabase(LineoDatabase *database)
{
    if (!database && MainOperations::instance())
        return MainOperations::instance()->database();
    return database;
}

const std::array<DateRole, 10> DateRoles = {
    DateRole::BirthYear, DateRole::BirthDate, DateRole::BirthBeforeYear, DateRole::BirthBeforeDate,
    DateRole::DeathYear, DateRole::DeathDate, DateRole::DeathBeforeYear, DateRole::DeathBeforeDate,
    DateRole::LastYear,  DateRole::LastDate,
};

const std::array<const char16_t *, 10> DateCaptions = {
    u"Год рождения", u"Дата рождения", u"Родился до (год)", u"Родился до (дата)", u"Год смерти",
    u"Дата смерти",  u"Умер до (год)", u"Умер до (дата)",   u"Год последнего упоминания",
    u"Дата последнего упоминания",
};

QLabel *newLabel(QWidget *parent, const QString &text, QWidget *buddy = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton *goButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(cardIcon(u"go"_s), text, parent);
    b->setObjectName(name);
    b->setEnabled(false);
    return b;
}

} // namespace

QString TFHAnketa::pageCaption(int page)
{
    static const QString captions[PageCount] = {
        u"Персона"_s, u"Родители, дяди и тети"_s, u"Супруги и дети"_s, u"Братья и сестры"_s,
        u"События"_s, u"Дерево потомков"_s,      u"Дерево предков"_s,  u"Примечания"_s,
    };
    return page >= 0 && page < PageCount ? captions[page] : QString();
}

int TFHAnketa::pageHelpTopic(int page)
{
    static const int topics[PageCount] = {
        HelpTopic::CardPerson, HelpTopic::CardParents,     HelpTopic::CardSpouses,   HelpTopic::CardSiblings,
        HelpTopic::CardEvents, HelpTopic::CardDescendants, HelpTopic::CardAncestors, HelpTopic::CardNotes,
    };
    return page >= 0 && page < PageCount ? topics[page] : HelpTopic::Start;
}

QString TFHAnketa::sexWarningText()
{
    return u" Не задан пол для этой персоны !\rДля продолжения  - задайте пол персоны. "_s;
}

QString TFHAnketa::sexWarningTitle()
{
    return u" Предупреждение программы ! "_s;
}

TFHAnketa::TFHAnketa(qint64 personCode, QWidget *parent, LineoDatabase *database)
    : QWidget(parent), m_code(personCode), m_database(defaultDatabase(database)), m_card(m_database),
      m_pictureFolder(programFolder())
{
    initCardUiResources();
    setObjectName(u"TFHAnketa"_s);
    m_binder = new FieldBinder(this);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(6);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    top->addWidget(PageControl1, 1);
    for (int page = 0; page < PageCount; ++page) {
        auto *w = new QWidget(PageControl1);
        w->setObjectName(u"Page%1"_s.arg(page));
        PageControl1->addTab(w, pageCaption(page));
    }
    HelpBtn = new QToolButton(PageControl1);
    HelpBtn->setObjectName(u"HelpBtn"_s);
    HelpBtn->setText(u"?"_s);
    HelpBtn->setAutoRaise(true);
    HelpBtn->setToolTip(u"Справка по странице"_s);
    PageControl1->setCornerWidget(HelpBtn, Qt::TopRightCorner);

    buildPersonPage(PageControl1->widget(PersonPage));
    buildParentsPage(PageControl1->widget(ParentsPage));
    buildSpousesPage(PageControl1->widget(SpousesPage));
    buildSiblingsPage(PageControl1->widget(SiblingsPage));
    buildEventsPage(PageControl1->widget(EventsPage));
    for (int page : {DescendantsPage, AncestorsPage}) {
        QWidget *w = PageControl1->widget(page);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tree = new TreePage(page == DescendantsPage ? TreeKind::Descendants : TreeKind::Ancestors, m_code,
                                  m_database, w);
        layout->addWidget(tree);
        (page == DescendantsPage ? m_descendantsPage : m_ancestorsPage) = tree;
    }
    buildNotesPage(PageControl1->widget(NotesPage));

    auto *buttons = new QHBoxLayout;
    ExitBtn = new QPushButton(u"Выход"_s, this);
    ExitBtn->setObjectName(u"ExitBtn"_s);
    PrintBtn = new QPushButton(cardIcon(u"print"_s), u"Печать"_s, this);
    PrintBtn->setObjectName(u"PrintBtn"_s);
    RospisBtn = new QPushButton(u"Роспись"_s, this);
    RospisBtn->setObjectName(u"RospisBtn"_s);
    for (QPushButton *b : {ExitBtn, PrintBtn, RospisBtn})
        b->setMinimumWidth(110);
    connect(PrintBtn, &QPushButton::clicked, this, &TFHAnketa::PrintBtnClick);
    buttons->addWidget(ExitBtn);
    buttons->addWidget(PrintBtn);
    buttons->addWidget(RospisBtn);
    buttons->addStretch();
    top->addLayout(buttons);

    connect(ExitBtn, &QPushButton::clicked, this, &TFHAnketa::ExitBtnClick);
    connect(RospisBtn, &QPushButton::clicked, this, [this] {
        const RospisRequest r = rospisRequest();
        requestFamilyList(this, {r.personCode, r.caption, r.dynasty, r.windowCaption});
    });
    connect(HelpBtn, &QToolButton::clicked, this, &TFHAnketa::HelpBtnClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFHAnketa::PageControl1Change);

    // Creation: a failure leaves the card with what was loaded before it.
    loadPerson();
    PageControl1->setCurrentIndex(PersonPage);
    PageControl1Change(PersonPage);
    resize(1020, 680);
}

TFHAnketa::~TFHAnketa() = default;

// --- Building the pages ------------------------------------------------------------------

QLineEdit *TFHAnketa::edit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

DataGrid *TFHAnketa::grid(QWidget *parent, const QString &name, DatasetModel *model,
                          const std::vector<std::pair<QString, QString>> &columns, const QList<int> &widths)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    std::vector<DatasetModel::Column> shown;
    for (const auto &[field, title] : columns)
        shown.push_back({field, title});
    model->setObjectName(name + u"Model"_s);
    model->setColumns(shown);
    g->setDatasetModel(model);
    g->setColumnWidths(widths);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

void TFHAnketa::buildPersonPage(QWidget *page)
{
    Dataset &names = m_card.NamesTable();
    auto *row = new QHBoxLayout(page);

    auto *left = new QVBoxLayout;
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(4);
    int line = 0;
    const auto field = [&](const QString &text, QWidget *control) {
        auto *label = newLabel(page, text, control);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(label, line, 0);
        form->addWidget(control, line, 1);
        ++line;
    };
    const auto bound = [&](const QString &text, const QString &name, const QString &column) {
        QLineEdit *e = edit(page, name);
        m_binder->bind(e, &names, column);
        field(text, e);
        return e;
    };
    Name1Edit = bound(u"Имя"_s, u"Name1Edit"_s, u"Name1"_s);
    bound(u"Отчество"_s, u"Name2Edit"_s, u"Name2"_s);
    bound(u"Фамилия"_s, u"SurnameEdit"_s, u"Surname"_s);
    DinastyBox = new ReadOnlyComboBox(page);
    DinastyBox->setObjectName(u"DinastyBox"_s);
    field(u"Род - Династия -Дом:"_s, DinastyBox);
    SexBox = new ReadOnlyComboBox(page);
    SexBox->setObjectName(u"SexBox"_s);
    SexBox->setItems({u"Мужской"_s, u"Женский"_s});
    field(u"Пол"_s, SexBox);
    FirstInFamilyBox = new QCheckBox(u"Основатель династии"_s, page);
    FirstInFamilyBox->setObjectName(u"FirstInFamilyBox"_s);
    m_binder->bind(FirstInFamilyBox, &names, u"First_In_Family"_s);
    NoChildrenBox = new QCheckBox(u"Бездетный(ая)"_s, page);
    NoChildrenBox->setObjectName(u"NoChildrenBox"_s);
    m_binder->bind(NoChildrenBox, &names, u"NoChildren"_s);
    auto *checks = new QHBoxLayout;
    checks->addWidget(FirstInFamilyBox);
    checks->addWidget(NoChildrenBox);
    checks->addStretch();
    form->addLayout(checks, line++, 1);
    bound(u"Происхождение"_s, u"OriginEdit"_s, u"Origin"_s);
    bound(u"Прозвище"_s, u"NickNameEdit"_s, u"NickName"_s);
    bound(u"Территория владения или проживания"_s, u"GeoNameEdit"_s, u"Geo_Name"_s);
    bound(u"Звание (должность)"_s, u"ZvanieEdit"_s, u"Zvanie"_s);
    NameIdEdit = bound(u"Код персоны"_s, u"NameIdEdit"_s, u"Name_ID"_s);
    NameIdEdit->setAlignment(Qt::AlignRight);
    NameIdEdit->setMaximumWidth(120);
    left->addLayout(form);

    auto *titles = new QGroupBox(u" Титулы : "_s, page);
    titles->setObjectName(u"TitlesGroup"_s);
    auto *titlesLayout = new QVBoxLayout(titles);
    TitlesGrid = grid(titles, u"TitlesGrid"_s, new CardGridModel(&m_card.TitlesTable(), this),
                      {{u"ClassTitle"_s, u"Титул"_s}, {u"Title_Add"_s, u"Дополнение к титулу"_s}}, {150, 220});
    TitlesGrid->installEventFilter(this);
    titlesLayout->addWidget(TitlesGrid, 1);
    auto *titlesNav = new QHBoxLayout;
    const QString navNames[] = {u"nav-first"_s, u"nav-prior"_s, u"nav-next"_s, u"nav-last"_s};
    const QString navHints[] = {u"Первая"_s, u"Предыдущая"_s, u"Следующая"_s, u"Последняя"_s};
    for (int k = 0; k < 4; ++k) {
        auto *b = new QToolButton(titles);
        b->setObjectName(u"TitlesNavigator%1"_s.arg(k));
        b->setIcon(cardIcon(navNames[k]));
        b->setToolTip(navHints[k]);
        b->setAutoRaise(true);
        titlesNav->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, k] {
            Dataset &t = m_card.TitlesTable();
            if (!t.isOpen() || t.isEmpty())
                return;
            switch (k) {
            case 0: t.first(); break;
            case 1: t.prior(); break;
            case 2: t.next(); break;
            default: t.last(); break;
            }
        });
    }
    titlesNav->addStretch();
    titlesLayout->addLayout(titlesNav);
    left->addWidget(titles, 1);
    row->addLayout(left, 4);

    auto *right = new QVBoxLayout;
    auto *dates = new QGridLayout;
    dates->setHorizontalSpacing(6);
    dates->setVerticalSpacing(4);
    const CalendarStyle style(AppState::instance().hCal);
    for (size_t k = 0; k < DateRoles.size(); ++k) {
        QLineEdit *e = edit(page, CalendarStyle::julianColumn(DateRoles[k]) + u"Edit"_s);
        const int chars = e->fontMetrics().horizontalAdvance(k % 2 == 0 ? u"00000"_s : u"00.00.0000 00:00"_s);
        e->setMinimumWidth(chars + 12);
        if (k % 2 == 0)
            e->setMaximumWidth(chars + 12);
        m_binder->bind(e, &names, style.column(DateRoles[k]));
        m_dateEdits[k] = e;
        auto *label = newLabel(page, QString::fromUtf16(DateCaptions[k]), e);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int r = int(k / 2), c = int(k % 2) * 2;
        dates->addWidget(label, r, c);
        dates->addWidget(e, r, c + 1);
    }
    int r = int(DateRoles.size() / 2);
    const auto wide = [&](const QString &text, QWidget *control) {
        auto *label = newLabel(page, text, control);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dates->addWidget(label, r, 0);
        dates->addWidget(control, r, 1, 1, 3);
        ++r;
    };
    BirthPlaceEdit = edit(page, u"BirthPlaceEdit"_s);
    m_binder->bind(BirthPlaceEdit, &m_card.BirthPlaceTable(), u"Pla\u0441e"_s);
    wide(u"Место рождения"_s, BirthPlaceEdit);
    BirthPlaceNoteEdit = edit(page, u"BirthPlaceNoteEdit"_s);
    m_binder->bind(BirthPlaceNoteEdit, &m_card.BirthPlaceTable(), u"Add_Info"_s);
    wide(u"Примечание"_s, BirthPlaceNoteEdit);
    DeathReasonBox = new ReadOnlyComboBox(page);
    DeathReasonBox->setObjectName(u"DeathReasonBox"_s);
    wide(u"Причина смерти"_s, DeathReasonBox);
    QLineEdit *reason = edit(page, u"DeathReasonEdit"_s);
    m_binder->bind(reason, &names, u"Death_reason"_s);
    wide(u"Дополнительная информация"_s, reason);
    right->addLayout(dates);

    auto *pictures = new QHBoxLayout;
    FotoImage = new PicturePreview(page);
    FotoImage->setObjectName(u"FotoImage"_s);
    pictures->addWidget(FotoImage, 1);
    auto *side = new QVBoxLayout;
    for (int k = 0; k < 4; ++k) {
        auto *b = new QToolButton(page);
        b->setObjectName(u"FotoNavigator%1"_s.arg(k));
        b->setIcon(cardIcon(navNames[k]));
        b->setToolTip(navHints[k]);
        b->setAutoRaise(true);
        m_pictureNavigator[size_t(k)] = b;
        side->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, k] { PictureNavigatorClick(k); });
    }
    side->addSpacing(8);
    EnlargeBtn = new QToolButton(page);
    EnlargeBtn->setObjectName(u"EnlargeBtn"_s);
    EnlargeBtn->setIcon(cardIcon(u"zoom"_s));
    EnlargeBtn->setIconSize(QSize(22, 22));
    EnlargeBtn->setToolTip(u"Увеличить"_s);
    EnlargeBtn->setAutoRaise(true);
    if (!PhotoViewerHost::instance())
        disableWindowCommand(EnlargeBtn, PhotoViewerWindow);
    side->addWidget(EnlargeBtn);
    side->addStretch();
    pictures->addLayout(side);
    right->addLayout(pictures, 1);
    FotoCounter = new QLabel(page);
    FotoCounter->setObjectName(u"FotoCounter"_s);
    right->addWidget(FotoCounter);
    row->addLayout(right, 5);

    connect(EnlargeBtn, &QToolButton::clicked, this, &TFHAnketa::EnlargeBtnClick);
    connect(FotoImage, &PicturePreview::doubleClicked, this, &TFHAnketa::EnlargeBtnClick);
    Dataset &fotos = m_card.FotoTbl().dataset();
    const auto pictureMoved = [this] {
        FotoImage->setToolTip(memos());
        const int p = position(), n = count();
        m_pictureNavigator[0]->setEnabled(p > 1);
        m_pictureNavigator[1]->setEnabled(p > 1);
        m_pictureNavigator[2]->setEnabled(p > 0 && p < n);
        m_pictureNavigator[3]->setEnabled(p > 0 && p < n);
    };
    connect(&fotos, &Dataset::currentRowChanged, this, pictureMoved);
    connect(&fotos, &Dataset::reset, this, pictureMoved);
    pictureMoved();
}

void TFHAnketa::buildParentsPage(QWidget *page)
{
    auto *layout = new QGridLayout(page);
    const auto parent = [&](const QString &title, const QString &name, Dataset *ds, QLineEdit **birth, QLineEdit **death,
                            QPushButton **go, const QString &goName, const QString &goText) {
        auto *group = new QGroupBox(title, page);
        group->setObjectName(name);
        auto *form = new QGridLayout(group);
        const std::pair<const char16_t *, const char16_t *> fields[] = {
            {u"Фамилия", u"Surname"}, {u"Имя", u"Name1"}, {u"Отчество", u"Name2"}, {u"Прозвище", u"NickName"},
            {u"Имя по территории", u"Geo_Name"}};
        int r = 0;
        for (const auto &[text, column] : fields) {
            QLineEdit *e = edit(group, name + QString::fromUtf16(column));
            m_binder->bind(e, ds, QString::fromUtf16(column));
            auto *label = newLabel(group, QString::fromUtf16(text), e);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            form->addWidget(label, r, 0);
            form->addWidget(e, r, 1, 1, 3);
            ++r;
        }
        *birth = edit(group, name + u"BirthYear"_s);
        *death = edit(group, name + u"DeathYear"_s);
        m_binder->bind(*birth, ds, u"Birth_Year"_s);
        m_binder->bind(*death, ds, u"Death_Year"_s);
        for (QLineEdit *e : {*birth, *death})
            e->setMaximumWidth(70);
        auto *birthLabel = newLabel(group, u"Год рождения"_s, *birth);
        birthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(birthLabel, r, 0);
        form->addWidget(*birth, r, 1);
        form->addWidget(newLabel(group, u"Год смерти"_s, *death), r, 2, Qt::AlignRight);
        form->addWidget(*death, r, 3);
        ++r;
        *go = goButton(group, goName, goText);
        form->addWidget(*go, r, 1, 1, 3, Qt::AlignLeft);
        form->setColumnStretch(1, 1);
        form->setColumnStretch(3, 1);
        return group;
    };
    FatherGroup = parent(u" Отец : "_s, u"FatherGroup"_s, &m_card.FatherQuery(), &FatherBirthYearEdit, &FatherDeathYearEdit,
                         &GoToFatherButton, u"GoToFatherButton"_s, u"Перейти к отцу"_s);
    MotherGroup = parent(u" Мать : "_s, u"MotherGroup"_s, &m_card.MotherQuery(), &MotherBirthYearEdit, &MotherDeathYearEdit,
                         &GoToMotherButton, u"GoToMotherButton"_s, u"Перейти к матери"_s);
    layout->addWidget(FatherGroup, 0, 0);
    layout->addWidget(MotherGroup, 0, 1);

    const auto uncles = [&](const QString &title, const QString &name, Dataset *ds, const QString &year, DataGrid **g,
                            QPushButton **go, const QString &goName) {
        auto *group = new QGroupBox(title, page);
        group->setObjectName(name + u"Group"_s);
        auto *v = new QVBoxLayout(group);
        *g = grid(group, name, new CardGridModel(ds, this),
                  {{u"Name1"_s, u"Имя"_s}, {u"NickName"_s, u"Прозвище"_s}, {u"Birth_Year"_s, year + u"|Рождения"_s},
                   {u"Death_Year"_s, year + u"|Смерти"_s}},
                  {120, 120, 70, 70});
        v->addWidget(*g, 1);
        *go = goButton(group, goName, u"Перейти к дяде (тете)"_s);
        v->addWidget(*go, 0, Qt::AlignLeft);
        return group;
    };
    layout->addWidget(uncles(u" Дяди и тети по отцовской линии: "_s, u"FBrothersGrid"_s, &m_card.FBrothersQuery(),
                             u"Г о д"_s, &FBrothersGrid, &GoToFUncleButton, u"GoToFUncleButton"_s),
                      1, 0);
    layout->addWidget(uncles(u" Дяди и тети по материнской линии:  "_s, u"MBrothersGrid"_s, &m_card.MBrothersQuery(),
                             u"Год"_s, &MBrothersGrid, &GoToMUncleButton, u"GoToMUncleButton"_s),
                      1, 1);
    layout->setRowStretch(1, 1);

    using R = PersonCard::Relative;
    connect(GoToFatherButton, &QPushButton::clicked, this, [this] { GoTo(R::Father); });
    connect(GoToMotherButton, &QPushButton::clicked, this, [this] { GoTo(R::Mother); });
    connect(GoToFUncleButton, &QPushButton::clicked, this, [this] { GoTo(R::FatherSibling); });
    connect(GoToMUncleButton, &QPushButton::clicked, this, [this] { GoTo(R::MotherSibling); });
    connect(FBrothersGrid, &DataGrid::rowDoubleClicked, this, [this] { GoTo(R::FatherSibling); });
    connect(MBrothersGrid, &DataGrid::rowDoubleClicked, this, [this] { GoTo(R::MotherSibling); });
}

void TFHAnketa::buildSpousesPage(QWidget *page)
{
    using R = PersonCard::Relative;
    Dataset &spouses = m_card.SpouseQuery();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(newLabel(page, u" Супруги: "_s));
    auto *top = new QHBoxLayout;
    auto *list = new QVBoxLayout;
    SpouseGrid = grid(page, u"SpouseGrid"_s, new CardGridModel(&spouses, this),
                      {{u"name1"_s, u"Имя"_s}, {u"name2"_s, u"Отчество"_s}, {u"surname"_s, u"Фамилия"_s},
                       {u"birth_year"_s, u"Год|Рождения"_s}, {u"death_year"_s, u"Год|Смерти"_s}},
                      {110, 120, 130, 70, 70});
    list->addWidget(SpouseGrid, 1);
    GoToSpouseButton = goButton(page, u"GoToSpouseButton"_s, u"Перейти"_s);
    list->addWidget(GoToSpouseButton, 0, Qt::AlignLeft);
    top->addLayout(list, 3);

    auto *marriage = new QGroupBox(u" Информация о бракосочетании : "_s, page);
    marriage->setObjectName(u"MarriageGroup"_s);
    auto *form = new QGridLayout(marriage);
    const std::pair<const char16_t *, const char16_t *> fields[] = {
        {u"Год события", u"Start_Year"}, {u"Год окончания", u"End_Year"}, {u"Дата события", u"Start_Date"},
        {u"Дата окончания", u"End_Date"}, {u"Место события", u"Place"},   {u"Доп. информация", u"Add_Info"}};
    int r = 0;
    for (const auto &[text, column] : fields) {
        QLineEdit *e = edit(marriage, u"Marriage"_s + QString::fromUtf16(column));
        m_binder->bind(e, &spouses, QString::fromUtf16(column));
        if (r == 0)
            e->setMaxLength(4);
        auto *label = newLabel(marriage, QString::fromUtf16(text), e);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(label, r, 0);
        form->addWidget(e, r, 1);
        ++r;
    }
    auto *morg = new QCheckBox(u"Морганистический брак"_s, marriage);
    morg->setObjectName(u"MarriageMorg"_s);
    m_binder->bind(morg, &spouses, u"Morg"_s);
    form->addWidget(morg, r, 1);
    form->setRowStretch(r + 1, 1);
    top->addWidget(marriage, 2);
    layout->addLayout(top, 1);

    layout->addWidget(newLabel(page, u"Дети:"_s));
    m_childrenModel = new CardGridModel(&m_card.ChildrenQuery(), this);
    m_childrenModel->setRowColours([this](int row) -> std::pair<QColor, QColor> {
        switch (m_card.childMark(row)) {
        case PersonCard::ChildMark::NoSecondParent: return {LightRed, QColor()};
        case PersonCard::ChildMark::OfSelectedSpouse: return {LightBlue, QColor(Qt::black)};
        case PersonCard::ChildMark::Plain: break;
        }
        return {};
    });
    ChildrenGrid = grid(page, u"ChildrenGrid"_s, m_childrenModel,
                        {{u"name1"_s, u"Имя"_s}, {u"surname"_s, u"Фамилия"_s}, {u"nickname"_s, u"Прозвище"_s},
                         {u"Birth_Year"_s, u"Год|Рождения"_s}, {u"Death_Year"_s, u"Год|Смерти"_s}},
                        {120, 130, 120, 70, 70});
    layout->addWidget(ChildrenGrid, 1);
    GoToChildButton = goButton(page, u"GoToChildButton"_s, u"Перейти"_s);
    layout->addWidget(GoToChildButton, 0, Qt::AlignLeft);

    // The children of the selected marriage light up.
    connect(&spouses, &Dataset::currentRowChanged, m_childrenModel, &CardGridModel::recolour);
    connect(GoToSpouseButton, &QPushButton::clicked, this, [this] { GoTo(R::Spouse); });
    connect(SpouseGrid, &DataGrid::rowDoubleClicked, this, [this] { GoTo(R::Spouse); });
    connect(GoToChildButton, &QPushButton::clicked, this, [this] { GoTo(R::Child); });
    connect(ChildrenGrid, &DataGrid::rowDoubleClicked, this, [this] { GoTo(R::Child); });
}

void TFHAnketa::buildSiblingsPage(QWidget *page)
{
    using R = PersonCard::Relative;
    auto *layout = new QVBoxLayout(page);
    const auto list = [&](const QString &title, const QString &name, Dataset *ds, const QString &birthTitle, DataGrid **g,
                          QPushButton **go, const QString &goName, const QString &goText) {
        layout->addWidget(newLabel(page, title));
        *g = grid(page, name, new CardGridModel(ds, this),
                  {{u"Name1"_s, u"Имя"_s}, {u"Name2"_s, u"Отчество"_s}, {u"SurName"_s, u"Фамилия"_s},
                   {u"NickName"_s, u"Прозвище"_s}, {u"Birth_Year"_s, birthTitle}, {u"Death_Year"_s, u"Год|Смерти"_s}},
                  {110, 120, 130, 120, 70, 70});
        layout->addWidget(*g, 1);
        *go = goButton(page, goName, goText);
        layout->addWidget(*go, 0, Qt::AlignLeft);
    };
    list(u"Родные братья и сестры:"_s, u"RodnyeGrid"_s, &m_card.RodnyeQuery(), u"Год|Рожения"_s, &RodnyeGrid,
         &GoToBrotherButton, u"GoToBrotherButton"_s, u"Перейти к брату (сестре) "_s);
    list(u"Двоюродные братья и сестры:"_s, u"DvourGrid"_s, &m_card.DvourQuery(), u"Год|Рождения"_s, &DvourGrid,
         &GoToCousinButton, u"GoToCousinButton"_s, u"Перейти к двоюродному брату (сестре) "_s);
    connect(GoToBrotherButton, &QPushButton::clicked, this, [this] { GoTo(R::Sibling); });
    connect(RodnyeGrid, &DataGrid::rowDoubleClicked, this, [this] { GoTo(R::Sibling); });
    connect(GoToCousinButton, &QPushButton::clicked, this, [this] { GoTo(R::Cousin); });
    connect(DvourGrid, &DataGrid::rowDoubleClicked, this, [this] { GoTo(R::Cousin); });
}

void TFHAnketa::buildEventsPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    EventsGrid = grid(page, u"EventsGrid"_s, new CardGridModel(&m_card.EventsQuery(), this),
                      {{u"Short_Value"_s, u"Событие"_s}, {u"Place"_s, u"Место"_s}, {u"start_year"_s, u"Год|Начала"_s},
                       {u"end_year"_s, u"Год|Конца"_s}, {u"Start_Date"_s, u"Дата|Начала"_s},
                       {u"End_Date"_s, u"Дата|Конца"_s}, {u"Add_Info"_s, u"Дополнительная  информация"_s}},
                      {120, 140, 60, 60, 80, 80, 260});
    EventsGrid->installEventFilter(this);
    layout->addWidget(EventsGrid);
}

void TFHAnketa::buildNotesPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    PrintDopBtn = new QToolButton(page);
    PrintDopBtn->setObjectName(u"PrintDopBtn"_s);
    PrintDopBtn->setIcon(cardIcon(u"print"_s));
    PrintDopBtn->setToolTip(u"Печать"_s);
    PrintDopBtn->setAutoRaise(true);
    connect(PrintDopBtn, &QToolButton::clicked, this, &TFHAnketa::PrintDopBtnClick);
    bar->addWidget(PrintDopBtn);
    bar->addStretch();
    layout->addLayout(bar);
    NotesEditor = new QTextEdit(page);
    NotesEditor->setObjectName(u"NotesEditor"_s);
    NotesEditor->setReadOnly(true);
    NotesEditor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The whole text is left selected on activation; like a rich-edit box, the editor shows
    // its selection only while it has the focus.
    QPalette p = NotesEditor->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
    NotesEditor->setPalette(p);
    layout->addWidget(NotesEditor, 1);
}

// --- Creation ------------------------------------------------------------------------------

void TFHAnketa::loadPerson()
{
    try {
        m_card.load(m_code);
        showLists();
        showNote();
    } catch (const std::exception &) {
        // The card shows what was loaded.
    }
}

void TFHAnketa::showLists()
{
    const auto fill = [](ReadOnlyComboBox *box, const Dataset &list, const QString &column, int row) {
        const int field = list.fieldIndex(column);
        QStringList items;
        items.reserve(list.recordCount());
        for (int r = 0; r < list.recordCount(); ++r)
            items.append(list.textAt(r, field));
        box->setItems(items);
        box->setCurrentIndex(row - 1);
    };
    fill(DinastyBox, m_card.DynastyTable(), u"Short_Value"_s, m_card.dynastyRow());
    fill(DeathReasonBox, m_card.ClassDeathTable(), u"Reason"_s, m_card.deathReasonRow());
    const int sex = m_card.sex();
    SexBox->setCurrentIndex(sex == 1 ? 0 : sex == 2 ? 1 : -1);
}

void TFHAnketa::showNote()
{
    const std::optional<QByteArray> note = m_card.noteBytes();
    if (note)
        RtfReader::read(*note, *NotesEditor->document());
    else
        NotesEditor->clear();
}

// --- Activation and pages -------------------------------------------------------------------

bool TFHAnketa::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchFrame();
    else if (event->type() == QEvent::WindowActivate && isWindow())
        FormActivate();
    return QWidget::event(event);
}

void TFHAnketa::watchFrame()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (frame == m_frame)
        return;
    if (m_frame)
        disconnect(m_frame, nullptr, this, nullptr);
    m_frame = frame;
    if (!frame)
        return;
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
            FormActivate();
    });
}

void TFHAnketa::bindDates()
{
    const CalendarStyle style(AppState::instance().hCal);
    for (size_t k = 0; k < DateRoles.size(); ++k)
        m_binder->setColumn(m_dateEdits[k], style.column(DateRoles[k]));
}

void TFHAnketa::FormActivate()
{
    bindDates();
    FotoCounter->setText(PersonCard::pictureCounterOnActivation(position(), count()));
    PrevImgFromBase();
    // The whole text selected from its end back to its start, so that the view stays at the top.
    QTextCursor all(NotesEditor->document());
    all.movePosition(QTextCursor::End);
    all.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
    NotesEditor->setTextCursor(all);
    m_notesIconPresent = PersonCard::notesPresent(int(all.selectedText().size()));
    PageControl1->setTabIcon(NotesPage, cardIcon(m_notesIconPresent ? u"notes-present"_s : u"notes-none"_s));
    unsetCursor();
    updatePrintBtn(true);
}

void TFHAnketa::updatePrintBtn(bool enable)
{
    PrintBtn->setEnabled(enable);
}

void TFHAnketa::PrintBtnClick()
{
    // The picture of the preview, when the person has a stored one; the frame stays empty otherwise.
    const Picture picture = m_card.FotoTbl().count() > 0 && !foto().isNull() ? m_preview : Picture();
    try {
        CardReport reports(m_card);
        m_cardReport = report::showReportPreview(this, reports.prepare(picture));
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
    } catch (const report::ReportError &e) {
        showErrorBox(this, e.message());
    }
}

void TFHAnketa::PrintDopBtnClick()
{
    try {
        CardReport reports(m_card);
        m_notesReport = report::showReportPreview(this, reports.prepareNotes());
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
    } catch (const report::ReportError &e) {
        showErrorBox(this, e.message());
    }
}

void TFHAnketa::run(void (TFHAnketa::*show)())
{
    try {
        (this->*show)();
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
    }
}

void TFHAnketa::PageControl1Change(int index)
{
    updatePrintBtn(index == PersonPage);
    switch (index) {
    case ParentsPage: {
        QPalette p = MotherGroup->palette();
        p.setColor(QPalette::WindowText, Maroon);
        MotherGroup->setPalette(p);
        run(&TFHAnketa::ShowParents);
        break;
    }
    case SpousesPage:
        run(&TFHAnketa::ShowChildren);
        run(&TFHAnketa::ShowSpouse);
        break;
    case SiblingsPage:
        run(&TFHAnketa::ShowParents);
        run(&TFHAnketa::ShowBrothers);
        break;
    case EventsPage:
        run(&TFHAnketa::ShowEvents);
        break;
    case DescendantsPage:
        m_descendantsPage->PageSelected();
        break;
    case AncestorsPage:
        m_ancestorsPage->PageSelected();
        break;
    default:
        break;
    }
}

void TFHAnketa::ShowParents()
{
    // The parents' years follow the calendar style; the lists show the Julian years.
    const bool gregorian = CalendarStyle(AppState::instance().hCal).isGregorian();
    for (QLineEdit *e : {FatherBirthYearEdit, MotherBirthYearEdit})
        m_binder->setColumn(e, gregorian ? u"Gr_Birth_Year"_s : u"Birth_Year"_s);
    for (QLineEdit *e : {FatherDeathYearEdit, MotherDeathYearEdit})
        m_binder->setColumn(e, gregorian ? u"Gr_Death_Year"_s : u"Death_Year"_s);
    m_card.ShowParents();
    GoToFatherButton->setEnabled(!m_card.FatherQuery().isEmpty());
    GoToMotherButton->setEnabled(!m_card.MotherQuery().isEmpty());
    GoToFUncleButton->setEnabled(!m_card.FBrothersQuery().isEmpty());
    GoToMUncleButton->setEnabled(!m_card.MBrothersQuery().isEmpty());
}

void TFHAnketa::ShowSpouse()
{
    m_card.ShowSpouse();
    SpouseGrid->setFocus();
    GoToSpouseButton->setEnabled(!m_card.SpouseQuery().isEmpty());
    m_childrenModel->recolour();
}

void TFHAnketa::ShowChildren()
{
    m_card.ShowChildren();
    GoToChildButton->setEnabled(!m_card.ChildrenQuery().isEmpty());
}

void TFHAnketa::ShowBrothers()
{
    m_card.ShowBrothers();
    RodnyeGrid->setFocus();
    GoToBrotherButton->setEnabled(!m_card.RodnyeQuery().isEmpty());
    GoToCousinButton->setEnabled(!m_card.DvourQuery().isEmpty());
}

void TFHAnketa::ShowEvents()
{
    m_card.ShowEvents();
    EventsGrid->setFocus();
}

void TFHAnketa::GoTo(PersonCard::Relative which)
{
    const std::optional<PersonCard::CardRequest> request = m_card.relative(which);
    if (!request)
        return;
    PageControl1->setCurrentIndex(PersonPage);
    AppState::instance().currentPersonCode = request->code;
    if (MainOperations *main = MainOperations::instance())
        main->CreateAnketa(request->caption, request->code);
}

void TFHAnketa::HelpBtnClick()
{
    if (MainOperations *main = MainOperations::instance())
        main->showHelp(pageHelpTopic(PageControl1->currentIndex()));
}

// --- Pictures ------------------------------------------------------------------------------

QString TFHAnketa::caption() const
{
    return windowTitle();
}

int TFHAnketa::count() const
{
    return m_card.FotoTbl().count();
}

int TFHAnketa::position() const
{
    const Dataset &fotos = m_card.FotoTbl().dataset();
    return fotos.isOpen() ? fotos.recNo() : 0;
}

void TFHAnketa::setPosition(int k)
{
    Dataset &fotos = m_card.FotoTbl().dataset();
    if (fotos.isOpen())
        fotos.moveTo(k);
}

QVariant TFHAnketa::foto() const
{
    const Dataset &fotos = m_card.FotoTbl().dataset();
    return fotos.isOpen() && fotos.recNo() > 0 ? fotos.value(u"Foto"_s) : QVariant();
}

QString TFHAnketa::memos() const
{
    const Dataset &fotos = m_card.FotoTbl().dataset();
    return fotos.isOpen() && fotos.recNo() > 0 ? fotos.asText(u"Memos"_s) : QString();
}

QString TFHAnketa::placeholderPath() const
{
    QString folder = m_pictureFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + ImgDB::placeholderFileName(ImgDB::Placeholder::Elsewhere);
}

void TFHAnketa::PrevImgFromBase()
{
    const QVariant stored = foto();
    if (stored.isNull()) {
        Picture placeholder;
        ImgDB::LoadImgFromFile(placeholder, placeholderPath());
        m_preview = placeholder;
    } else {
        // A picture that does not decode shows the message and leaves the last one in view.
        ImgDB::LoadImgFromField(m_preview, stored);
    }
    FotoImage->setPicture(m_preview);
}

const Picture &TFHAnketa::previewPicture() const
{
    return m_preview;
}

QString TFHAnketa::pictureCounterText() const
{
    return FotoCounter->text();
}

void TFHAnketa::PictureNavigatorClick(int move)
{
    Dataset &fotos = m_card.FotoTbl().dataset();
    if (!fotos.isOpen())
        return;
    switch (move) {
    case 0: fotos.first(); break;
    case 1: fotos.prior(); break;
    case 2: fotos.next(); break;
    default: fotos.last(); break;
    }
    PrevImgFromBase();
    FotoCounter->setText(PersonCard::pictureCounterAfterMove(position(), count()));
}

void TFHAnketa::EnlargeBtnClick()
{
    PhotoViewerHost *viewer = PhotoViewerHost::instance();
    if (!viewer)
        return;
    viewer->showPictures(this);
    // The viewer moved the card's current picture: the counter follows the preview.
    FotoCounter->setText(PersonCard::pictureCounterAfterMove(position(), count()));
}

// --- Keys, family list, closing ------------------------------------------------------------

bool TFHAnketa::eventFilter(QObject *watched, QEvent *event)
{
    // The down arrow on the last row of the titles or the events is dropped: the grid never
    // starts a new row at the end.
    if ((watched == TitlesGrid || watched == EventsGrid) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        auto *g = static_cast<DataGrid *>(watched);
        const int rows = g->model() ? g->model()->rowCount() : 0;
        if (rows == 0 || g->currentRowIndex() >= rows - 1)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

TFHAnketa::RospisRequest TFHAnketa::rospisRequest() const
{
    RospisRequest request;
    request.personCode = NameIdEdit->text().toLongLong();
    request.caption = windowTitle();
    request.dynasty = DinastyBox->currentText();
    request.windowCaption = u"Родовая роспись: "_s + windowTitle();
    return request;
}

void TFHAnketa::ExitBtnClick()
{
    close();
}

void TFHAnketa::closeEvent(QCloseEvent *event)
{
    // Nothing on the card can set the sex, so the warning does not keep the card open.
    if (!m_card.sexIsSet())
        QMessageBox::warning(this, sexWarningTitle(), messageText(sexWarningText()));
    m_card.NamesTable().close();
    event->accept();
}

} // namespace lineo
