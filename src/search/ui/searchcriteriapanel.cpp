#include "searchcriteriapanel.h"

#include "search/searchstatement.h"

#include "shell/messageboxes.h"

#include "db/connection/lineodatabase.h"
#include "db/dates/datetext.h"
#include "db/dataset/dataset.h"
#include "db/sql/jetsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

QIcon searchIcon(const QString &name)
{
    return QIcon(u":/search/"_s + name + u".svg"_s);
}

QComboBox *operatorList(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems({u"="_s, u">"_s, u"<"_s});
    c->setFixedWidth(44);
    return c;
}

std::optional<QDate> dateOf(const QLineEdit *edit)
{
    const QDate d = parseShortDate(edit->text());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

const QString NameFormsKey = u"Search/NameForms"_s;

std::optional<int> numberOf(const QLineEdit *edit)
{
    bool ok = false;
    const int n = edit->text().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

SearchCriteriaPanel::SearchCriteriaPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"CriteriaFields"_s);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // Enter is taken before the field sees it: a validator or an input mask would swallow
    // it while the field's text is not yet acceptable.
    const auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->installEventFilter(this);
        return e;
    };
    const auto list = [this](const QString &name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        return c;
    };

    edtSearchSurname = edit(u"edtSearchSurname"_s);
    edtSearchName1 = edit(u"edtSearchName1"_s);
    edtSearchName2 = edit(u"edtSearchName2"_s);
    edtSearchNickname = edit(u"edtSearchNickname"_s);
    edtSearchOrigin = edit(u"edtSearchOrigin"_s);
    DynastyComboBox = list(u"DynastyComboBox"_s, {});
    DynastyComboBox->setMaxVisibleItems(DynastyRows);
    // Styles that open the list as a pop-up over the current entry ignore the row count.
    DynastyComboBox->setStyleSheet(u"QComboBox { combobox-popup: 0; }"_s);
    DynastyComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DynastyComboBox->setMinimumContentsLength(12);
    SexComboBox = list(u"SexComboBox"_s, {u"НЕ ОПРЕДЕЛЕН"_s, u"МУЖСКОЙ"_s, u"ЖЕНСКИЙ"_s});
    NoChildrenComboBox = list(u"NoChildrenComboBox"_s, {u"НЕ ОПРЕДЕЛЕНА"_s, u"БЕЗДЕТНЫЙ(АЯ)"_s, u"НЕ БЕЗДЕТНЫЙ(АЯ)"_s});
    TitulComboBox = list(u"TitulComboBox"_s, {});
    TitulComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    TitulComboBox->setMinimumContentsLength(12);
    edtSearchTitul = edit(u"edtSearchTitul"_s);
    edtSearchPersonCode = edit(u"edtSearchPersonCode"_s);
    edtSearchPersonCode->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), edtSearchPersonCode));
    edtSearchDeathReason = edit(u"edtSearchDeathReason"_s);

    const auto check = [this](const QString &name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(name);
        return c;
    };
    FirstInFamilyCheckBox = check(u"FirstInFamilyCheckBox"_s, u"Основатель династии"_s);
    SingleCheckBox = check(u"SingleCheckBox"_s, u"\"Одиночка\""_s);
    AddInfoCheckBox = check(u"AddInfoCheckBox"_s, u"Наличие примечания"_s);
    AddFotoCheckBox = check(u"AddFotoCheckBox"_s, u"Наличие фото"_s);
    ExceptCheckBox = check(u"ExceptCheckBox"_s, u"Кроме"_s);
    // An option rather than a criterion: it stays as the reader left it, also in the next run.
    NameFormsCheckBox = check(u"NameFormsCheckBox"_s, u"Учитывать формы имени"_s);
    NameFormsCheckBox->setToolTip(u"Имя и отчество ищутся также в других формах: Иван и Иоанн, Фёдор и Феодор, "
                                  "Иванович и Иоаннович"_s);
    NameFormsCheckBox->setChecked(QSettings(optionsFile(), QSettings::IniFormat).value(NameFormsKey, false).toBool());
    connect(NameFormsCheckBox, &QCheckBox::toggled, this, [](bool on) {
        QSettings(optionsFile(), QSettings::IniFormat).setValue(NameFormsKey, on);
    });
    connect(FirstInFamilyCheckBox, &QCheckBox::toggled, this, &SearchCriteriaPanel::FirstInFamilyCheckBoxClick);
    connect(SingleCheckBox, &QCheckBox::toggled, this, &SearchCriteriaPanel::SingleCheckBoxClick);

    const auto yearEdit = [&](const QString &name) {
        QLineEdit *e = edit(name);
        e->setValidator(new QIntValidator(0, 2999, e));
        e->setMaxLength(4);
        e->setFixedWidth(60);
        return e;
    };
    const auto dateEdit = [&](const QString &name) {
        QLineEdit *e = edit(name);
        e->setInputMask(u"99.99.9999"_s);
        e->setFixedWidth(90);
        e->setToolTip(u"ДД.ММ.ГГГГ"_s);
        return e;
    };
    cmbSearchStartYear = operatorList(this, u"cmbSearchStartYear"_s);
    edtSearchStartYear = yearEdit(u"edtSearchStartYear"_s);
    cmbSearchStartDate = operatorList(this, u"cmbSearchStartDate"_s);
    edtSearchStartDate = dateEdit(u"edtSearchStartDate"_s);
    cmbSearchEndYear = operatorList(this, u"cmbSearchEndYear"_s);
    edtSearchEndYear = yearEdit(u"edtSearchEndYear"_s);
    cmbSearchEndDate = operatorList(this, u"cmbSearchEndDate"_s);
    edtSearchEndDate = dateEdit(u"edtSearchEndDate"_s);

    const auto pair = [this](QWidget *a, QWidget *b) {
        auto *w = new QWidget(this);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->addWidget(a);
        l->addWidget(b, 1);
        return w;
    };

    // Rows as the panel shows them; label and field alternate over three pairs of columns.
    int r = 0;
    grid->addWidget(label(u"Фамилия:"_s, edtSearchSurname), r, 0);
    grid->addWidget(edtSearchSurname, r, 1);
    grid->addWidget(label(u"Имя:"_s, edtSearchName1), r, 2);
    grid->addWidget(edtSearchName1, r, 3);
    grid->addWidget(label(u"Отчество:"_s, edtSearchName2), r, 4);
    grid->addWidget(edtSearchName2, r, 5);
    ++r;
    grid->addWidget(label(u"Прозвище:"_s, edtSearchNickname), r, 0);
    grid->addWidget(edtSearchNickname, r, 1);
    grid->addWidget(label(u"Происхождение:"_s, edtSearchOrigin), r, 2);
    grid->addWidget(edtSearchOrigin, r, 3);
    grid->addWidget(label(u"Род - Династия - Дом:"_s, DynastyComboBox), r, 4);
    grid->addWidget(DynastyComboBox, r, 5);
    ++r;
    grid->addWidget(label(u"Пол:"_s, SexComboBox), r, 0);
    grid->addWidget(SexComboBox, r, 1);
    grid->addWidget(label(u"Бездетность:"_s, NoChildrenComboBox), r, 2);
    grid->addWidget(NoChildrenComboBox, r, 3);
    grid->addWidget(label(u"Титул:"_s, TitulComboBox), r, 4);
    grid->addWidget(pair(TitulComboBox, edtSearchTitul), r, 5);
    ++r;
    grid->addWidget(label(u"Код персоны:"_s, edtSearchPersonCode), r, 0);
    grid->addWidget(edtSearchPersonCode, r, 1);
    grid->addWidget(label(u"Причина смерти:"_s, edtSearchDeathReason), r, 2);
    grid->addWidget(edtSearchDeathReason, r, 3, 1, 3);
    ++r;
    {
        auto *checks = new QHBoxLayout;
        checks->setSpacing(14);
        for (QCheckBox *c : {FirstInFamilyCheckBox, SingleCheckBox, AddInfoCheckBox, AddFotoCheckBox, ExceptCheckBox})
            checks->addWidget(c);
        checks->addStretch();
        checks->addWidget(NameFormsCheckBox);
        grid->addLayout(checks, r, 1, 1, 5);
    }
    ++r;
    grid->addWidget(label(u"Год рождения:"_s, edtSearchStartYear), r, 0);
    grid->addWidget(pair(cmbSearchStartYear, edtSearchStartYear), r, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Дата рождения:"_s, edtSearchStartDate), r, 2);
    grid->addWidget(pair(cmbSearchStartDate, edtSearchStartDate), r, 3, Qt::AlignLeft);
    ++r;
    grid->addWidget(label(u"Год смерти:"_s, edtSearchEndYear), r, 0);
    grid->addWidget(pair(cmbSearchEndYear, edtSearchEndYear), r, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Дата смерти:"_s, edtSearchEndDate), r, 2);
    grid->addWidget(pair(cmbSearchEndDate, edtSearchEndDate), r, 3, Qt::AlignLeft);

    SearchBtn = new QPushButton(u"Начать поиск"_s, this);
    SearchBtn->setObjectName(u"SearchBtn"_s);
    QFont bold = SearchBtn->font();
    bold.setBold(true);
    SearchBtn->setFont(bold);
    SearchBtn->setIcon(searchIcon(u"find"_s));
    QntyPanel = new QLabel(this);
    QntyPanel->setObjectName(u"QntyPanel"_s);
    QntyPanel->setFont(bold);
    QntyPanel->setFrameShape(QFrame::StyledPanel);
    QntyPanel->setFrameShadow(QFrame::Sunken);
    QntyPanel->setAlignment(Qt::AlignCenter);
    QntyPanel->setMinimumWidth(190);
    QPalette green = QntyPanel->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    QntyPanel->setPalette(green);
    BitBtn1 = new QPushButton(u"Очистить параметры поиска"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    {
        auto *actions = new QHBoxLayout;
        actions->addWidget(SearchBtn);
        actions->addWidget(QntyPanel);
        actions->addStretch();
        actions->addWidget(BitBtn1);
        grid->addLayout(actions, r, 4, 1, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    connect(SearchBtn, &QPushButton::clicked, this, &SearchCriteriaPanel::searchRequested);
    connect(BitBtn1, &QPushButton::clicked, this, &SearchCriteriaPanel::ClearParams);
}

bool SearchCriteriaPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            emit searchRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchCriteriaPanel::loadLists(LineoDatabase *database)
{
    TitulComboBox->clear();
    DynastyComboBox->clear();
    if (!database)
        return;
    try {
        Dataset titles(database);
        titles.setSql(SearchStatement::titleListStatement());
        titles.open();
        const int shortValue = titles.fieldIndex(u"Short_value"_s);
        for (int r = 0; r < titles.recordCount(); ++r)
            TitulComboBox->addItem(r == 0 ? u"НЕ ОПРЕДЕЛЕН"_s : titles.textAt(r, shortValue));
        if (TitulComboBox->count() == 0)
            TitulComboBox->addItem(u"НЕ ОПРЕДЕЛЕН"_s);

        Dataset dynasties(database);
        dynasties.setSql(SearchStatement::dynastyListStatement());
        dynasties.open();
        const int text = dynasties.fieldIndex(u"Short_Value"_s);
        const int code = dynasties.fieldIndex(u"Class_ID"_s);
        for (int r = 0; r < dynasties.recordCount(); ++r)
            DynastyComboBox->addItem(dynasties.textAt(r, text), dynasties.valueAt(r, code).toLongLong());
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
    }
}

void SearchCriteriaPanel::ClearParams()
{
    for (QLineEdit *e : {edtSearchPersonCode, edtSearchSurname, edtSearchName1, edtSearchName2, edtSearchNickname,
                         edtSearchOrigin, edtSearchStartYear, edtSearchEndYear, edtSearchStartDate, edtSearchEndDate,
                         edtSearchDeathReason, edtSearchTitul})
        e->clear();
    for (QComboBox *c : {cmbSearchStartYear, cmbSearchStartDate, cmbSearchEndYear, cmbSearchEndDate})
        c->setCurrentIndex(SearchCriteria::Equal);
    DynastyComboBox->setCurrentIndex(DynastyComboBox->findData(0LL));
    TitulComboBox->setCurrentIndex(0);
    SexComboBox->setCurrentIndex(0);
    NoChildrenComboBox->setCurrentIndex(0);
    for (QCheckBox *c : {FirstInFamilyCheckBox, SingleCheckBox, AddInfoCheckBox, AddFotoCheckBox, ExceptCheckBox})
        c->setChecked(false);
}

// The two exclude each other: while one is checked the other is disabled.
void SearchCriteriaPanel::FirstInFamilyCheckBoxClick()
{
    SingleCheckBox->setEnabled(!FirstInFamilyCheckBox->isChecked());
}

void SearchCriteriaPanel::SingleCheckBoxClick()
{
    FirstInFamilyCheckBox->setEnabled(!SingleCheckBox->isChecked());
}

SearchCriteria SearchCriteriaPanel::criteria() const
{
    SearchCriteria c;
    if (const auto code = numberOf(edtSearchPersonCode))
        c.personCode = *code;
    c.surname = edtSearchSurname->text();
    c.name1 = edtSearchName1->text();
    c.name2 = edtSearchName2->text();
    c.nickname = edtSearchNickname->text();
    c.origin = edtSearchOrigin->text();
    c.dynasty = DynastyComboBox->currentIndex() >= 0 ? DynastyComboBox->currentData().toInt() : 0;
    c.sex = std::max(0, SexComboBox->currentIndex());
    c.noChildren = std::max(0, NoChildrenComboBox->currentIndex());
    c.title = std::max(0, TitulComboBox->currentIndex());
    c.titleText = edtSearchTitul->text();
    c.deathReason = edtSearchDeathReason->text();
    c.founder = FirstInFamilyCheckBox->isChecked();
    c.single = SingleCheckBox->isChecked();
    c.note = AddInfoCheckBox->isChecked();
    c.photo = AddFotoCheckBox->isChecked();
    c.except = ExceptCheckBox->isChecked();
    c.nameForms = NameFormsCheckBox->isChecked();
    c.birthYear = {cmbSearchStartYear->currentIndex(), numberOf(edtSearchStartYear)};
    c.deathYear = {cmbSearchEndYear->currentIndex(), numberOf(edtSearchEndYear)};
    c.birthDate = {cmbSearchStartDate->currentIndex(), dateOf(edtSearchStartDate)};
    c.deathDate = {cmbSearchEndDate->currentIndex(), dateOf(edtSearchEndDate)};
    return c;
}

QString SearchCriteriaPanel::optionsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(u"lineon/search.conf"_s);
}

QString SearchCriteriaPanel::countText() const
{
    return QntyPanel->text();
}

void SearchCriteriaPanel::setCountText(const QString &text)
{
    QntyPanel->setText(text);
}

} // namespace lineo
