// The data grid and its companions: the send-key order, two-level title bands, fitted
// widths, the current row following the dataset, Ctrl+F, the find dialog's options and
// the print preview's columns and PDF.
#include "shell/datagrid.h"
#include "shell/gridfinddialog.h"
#include "shell/gridprintpreview.h"
#include "shell/sendkey.h"

#include "db/dataset/dataset.h"
#include "db/dataset/datasetmodel.h"
#include "db/test_statements_fixture.h"
#include "support/fixturedatabase.h"
#include "support/widgetapplication.h"

#include <QApplication>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

struct KeyRecord
{
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    bool operator==(const KeyRecord &) const = default;
};

class KeyRecorder : public QWidget
{
public:
    QList<KeyRecord> events;

protected:
    void keyPressEvent(QKeyEvent *e) override { events.append({e->type(), e->key(), e->modifiers(), e->nativeScanCode()}); }
    void keyReleaseEvent(QKeyEvent *e) override { events.append({e->type(), e->key(), e->modifiers(), e->nativeScanCode()}); }
};

TEST(SendKey, PressesCtrlShiftAltThenTheKeyAndReleasesInReverse)
{
    KeyRecorder target;
    constexpr auto P = QEvent::KeyPress, R = QEvent::KeyRelease;
    const Qt::KeyboardModifiers C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    sendKey(&target, Qt::Key_F, C | S | A, false);
    sendKey(&target, Qt::Key_Home, Qt::ShiftModifier, true);
    QApplication::processEvents();
    // A modifier key's own event reports the modifiers held before it, as Qt reports them.
    const QList<KeyRecord> expected = {
        {P, Qt::Key_Control, {}, 0x1D}, {P, Qt::Key_Shift, C, 0x2A}, {P, Qt::Key_Alt, C | S, 0x38},
        {P, Qt::Key_F, C | S | A, 0x21}, {R, Qt::Key_F, C | S | A, 0x21},
        {R, Qt::Key_Alt, C | S | A, 0x38}, {R, Qt::Key_Shift, C | S, 0x2A}, {R, Qt::Key_Control, C, 0x1D},
        // An extended key carries the E0 prefix in its scan code.
        {P, Qt::Key_Shift, {}, 0x2A}, {P, Qt::Key_Home, S, 0xE047}, {R, Qt::Key_Home, S, 0xE047},
        {R, Qt::Key_Shift, S, 0x2A}};
    ASSERT_EQ(target.events.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(target.events[i] == expected[i]) << "event " << i << ": key " << std::hex << target.events[i].key << " modifiers " << target.events[i].modifiers.toInt() << " scan " << target.events[i].scanCode;
}

class DataGridTest : public FixtureDatabaseTest<DataGridTest>
{
public:
    static void build(LineoFileBuilder &b)
    {
        for (const Person &p : familyPersons())
            b.addRow(u"Names01"_s, p.row());
    }

protected:
    void SetUp() override
    {
        FixtureDatabaseTest::SetUp();
        m_data = std::make_unique<Dataset>(&m_db);
        m_data->setSql(u"SELECT Name_ID, Name1, Surname, Birth_Year, Death_Year, Death_Date, Sex FROM Names01"_s);
        m_data->setSort(u"[Name_ID]"_s);
        m_data->open();
        m_model = std::make_unique<DatasetModel>();
        m_model->setColumns({{u"Name_ID"_s, u"Код"_s}, {u"Name1"_s, u"Имя"_s}, {u"Surname"_s, u"Фамилия"_s},
                             {u"Birth_Year"_s, u"Год|Рождения"_s}, {u"Death_Year"_s, u"Год|Смерти"_s},
                             {u"Death_Date"_s, u"Дата|Смерти"_s}, {u"Sex"_s, u"Пол"_s}});
        m_model->setDataset(m_data.get());
        m_grid = std::make_unique<DataGrid>();
        m_grid->resize(600, 300);
        m_grid->setDatasetModel(m_model.get());
        m_grid->setColumnWidths({40, 100, 100, 60, 60, 80, 40});
        m_grid->show();
    }
    void TearDown() override
    {
        m_grid.reset();
        m_model.reset();
        m_data.reset();
    }

    std::unique_ptr<Dataset> m_data;
    std::unique_ptr<DatasetModel> m_model;
    std::unique_ptr<DataGrid> m_grid;
};

TEST_F(DataGridTest, TwoLevelTitlesShareTheirUpperPartWithNeighbours)
{
    const TwoLevelHeader *h = m_grid->titleHeader();
    EXPECT_EQ(h->bandOf(0), std::make_pair(0, 0));
    EXPECT_EQ(h->bandOf(3), std::make_pair(3, 4));
    EXPECT_EQ(h->bandOf(4), std::make_pair(3, 4));
    EXPECT_EQ(h->bandOf(5), std::make_pair(5, 5));   // "Дата" alone
    EXPECT_GE(h->height(), 2 * h->fontMetrics().height());
    EXPECT_EQ(splitTitle(u"Год|Рождения"_s).upper, u"Год"_s);
    EXPECT_EQ(splitTitle(u"Год|Рождения"_s).lower, u"Рождения"_s);
    EXPECT_EQ(splitTitle(u"Код"_s).upper, QString());
    EXPECT_EQ(splitTitle(u"Код"_s).lower, u"Код"_s);
}

TEST_F(DataGridTest, ColumnsFillTheWidthInTheGivenProportions)
{
    int total = 0;
    for (int c = 0; c < 7; ++c)
        total += m_grid->columnWidth(c);
    EXPECT_EQ(total, m_grid->viewport()->width());
    EXPECT_NEAR(double(m_grid->columnWidth(1)) / m_grid->columnWidth(0), 2.5, 0.1);
    m_grid->resize(900, 300);
    QApplication::processEvents();
    EXPECT_NEAR(double(m_grid->columnWidth(1)) / m_grid->columnWidth(0), 2.5, 0.1);
}

// However narrow the grid, the columns add up to its width (no horizontal scroll bar), and a
// date column keeps the room of its full "dd.mm.yyyy" text, taken from the wider columns.
TEST_F(DataGridTest, NarrowGridKeepsTheWidthAndWholeDates)
{
    for (const int width : {600, 420, 330}) {
        m_grid->resize(width, 300);
        QApplication::processEvents();
        int total = 0;
        for (int c = 0; c < 7; ++c)
            total += m_grid->columnWidth(c);
        EXPECT_EQ(total, m_grid->viewport()->width()) << width;
        EXPECT_FALSE(m_grid->horizontalScrollBar()->isVisible()) << width;
        EXPECT_GE(m_grid->columnWidth(5), m_grid->fontMetrics().horizontalAdvance(u"00.00.0000"_s) + 4) << width;
        EXPECT_GT(m_grid->columnWidth(1), m_grid->columnWidth(0)) << width;
    }
}

// Titles get the room of their text while the grid is wide enough; the sort mark's room too.
TEST_F(DataGridTest, ColumnsKeepTheirTitlesWholeWhileTheRoomAllows)
{
    const TwoLevelHeader *h = m_grid->titleHeader();
    m_grid->setColumnWidths({40, 100, 100, 60, 10, 80, 4});
    for (const int width : {600, 900}) {
        m_grid->resize(width, 300);
        QApplication::processEvents();
        for (int c = 0; c < 7; ++c)
            EXPECT_GE(m_grid->columnWidth(c), h->titleWidth(c)) << width << " " << c;
    }
    const int before = h->titleWidth(4);
    m_grid->setSortMark(4, DataGrid::SortMark::Descending);
    EXPECT_GT(h->titleWidth(4), before);
    EXPECT_GE(m_grid->columnWidth(4), h->titleWidth(4));
}

// A cell or title shown clipped shows its full text as a tool tip; one shown whole none.
TEST_F(DataGridTest, ClippedCellsAndTitlesShowTheirFullTextAsToolTips)
{
    TwoLevelHeader *h = m_grid->titleHeader();
    const auto tipAt = [](QWidget *viewport, const QPoint &pos) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Wide: everything whole.
    m_grid->resize(1400, 300);
    QApplication::processEvents();
    for (int c = 0; c < 7; ++c) {
        const QPoint title(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() - 3);
        EXPECT_EQ(tipAt(h->viewport(), title), QString()) << c;
        const QModelIndex cell = m_model->index(0, c);
        EXPECT_EQ(m_grid->clippedText(cell), QString()) << c;
        EXPECT_EQ(tipAt(m_grid->viewport(), m_grid->visualRect(cell).center()), QString()) << c;
    }
    // Narrow: the widest cell text and the longest title are clipped and shown in full.
    m_grid->setColumnWidths({40, 100, 100, 60, 60, 80, 40});
    m_grid->resize(200, 300);
    QApplication::processEvents();
    int clippedCells = 0;
    for (int r = 0; r < m_model->rowCount(); ++r)
        for (int c = 0; c < 7; ++c) {
            const QModelIndex cell = m_model->index(r, c);
            const QString clipped = m_grid->clippedText(cell);
            if (clipped.isEmpty())
                continue;
            ++clippedCells;
            EXPECT_EQ(clipped, cell.data().toString());
            const bool shown = m_grid->visualRect(cell).intersects(m_grid->viewport()->rect());
            if (shown && clippedCells < 4) {
                EXPECT_EQ(tipAt(m_grid->viewport(), m_grid->visualRect(cell).center()), clipped);
            }
        }
    EXPECT_GT(clippedCells, 0);
    const QPoint lower(h->sectionViewportPosition(3) + h->sectionSize(3) / 2, h->height() - 3);
    ASSERT_EQ(h->clippedTitleAt(lower), u"Рождения"_s);
    EXPECT_EQ(tipAt(h->viewport(), lower), u"Рождения"_s);
}

TEST_F(DataGridTest, CurrentRowFollowsTheDatasetBothWaysAndSignalsAreSent)
{
    m_data->moveTo(5);
    EXPECT_EQ(m_grid->currentIndex().row(), 4);
    EXPECT_TRUE(m_grid->selectionModel()->isRowSelected(4, {}));
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    EXPECT_EQ(m_data->recNo(), 6);
    QSignalSpy enter(m_grid.get(), &DataGrid::enterPressed);
    QSignalSpy dbl(m_grid.get(), &DataGrid::rowDoubleClicked);
    QTest::keyClick(m_grid.get(), Qt::Key_Return);
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(m_model->index(1, 1)).center());
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(m_data->recNo(), 2);
    QSignalSpy title(m_grid.get(), &DataGrid::titleClicked);
    QHeaderView *h = m_grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    ASSERT_EQ(title.count(), 1);
    EXPECT_EQ(title[0][0].toInt(), 2);
    EXPECT_EQ(m_data->recNo(), 2);   // the grid itself does not sort
}

TEST_F(DataGridTest, IconsReplaceValuesAndRowColoursAlternate)
{
    QPixmap male(16, 16);
    male.fill(Qt::blue);
    m_grid->setColumnIcons(6, {{1, QIcon(male)}});
    EXPECT_FALSE(m_grid->iconFor(6, 1).isNull());
    EXPECT_TRUE(m_grid->iconFor(6, 2).isNull());
    EXPECT_TRUE(m_grid->iconFor(6, QVariant()).isNull());
    EXPECT_FALSE(m_grid->rowBackground(0).isValid());
    m_grid->setAlternateColor(QColor(200, 210, 220));
    m_grid->setAlternateRows(true);
    EXPECT_EQ(m_grid->rowBackground(0), QColor(200, 210, 220));   // row number 1
    EXPECT_EQ(m_grid->rowBackground(1), QColor(Qt::white));
}

TEST_F(DataGridTest, CtrlFOpensTheFindDialogWithItsTexts)
{
    QTest::keyClick(m_grid.get(), Qt::Key_F, Qt::ControlModifier);
    GridFindDialog *d = m_grid->findDialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), u"Поиск"_s);
    QStringList labels;
    for (const QLabel *l : d->findChildren<QLabel *>())
        labels << l->text();
    labels.sort();
    EXPECT_EQ(labels, (QStringList{u"&Образец:"_s, u"&Поиск в:"_s, u"&Совпадение:"_s, u"Прос&мотр:"_s}));
    EXPECT_EQ(d->matchBox()->itemText(1), u"Поля целиком"_s);
    EXPECT_EQ(d->directionBox()->currentText(), u"Все"_s);
    EXPECT_EQ(d->caseBox()->text(), u"С учетом ре&гистра"_s);
    EXPECT_EQ(d->formatBox()->text(), u"С у&четом формата"_s);
    // All fields, then every column except icon columns, with two-level titles joined.
    EXPECT_EQ(d->columnBox()->count(), 8);
    EXPECT_EQ(d->columnBox()->itemText(4), u"Год Рождения"_s);
}

struct FindCase
{
    const char *name;
    QString pattern;
    int column;       // -1: all fields
    int match, direction;
    bool caseSensitive, format;
    int fromRow;      // current row before the search
    int found;        // Name_ID of the row found, 0 when none
};

TEST_F(DataGridTest, FindDialogFindsTheNextMatchByItsOptions)
{
    // Rows in Name_ID order: row k holds person k + 1.
    using G = GridFindDialog;
    const FindCase cases[] = {
        {"any part, any case, Cyrillic", u"ОЛЬГ"_s, -1, G::AnyPart, G::All, false, false, 0, 8},
        {"case matters when asked", u"ОЛЬГ"_s, -1, G::AnyPart, G::All, true, false, 0, 0},
        {"whole field", u"Олег"_s, 1, G::WholeField, G::Down, false, false, 0, 7},
        {"whole field misses a part", u"Оле"_s, 1, G::WholeField, G::Down, false, false, 0, 0},
        {"start of field", u"ров"_s, 2, G::StartOfField, G::All, false, false, 0, 0},
        {"any part of one column", u"ман"_s, 2, G::AnyPart, G::Down, false, false, 12, 14},
        {"down stops at the end", u"Рюрик"_s, 2, G::StartOfField, G::Down, false, false, 9, 0},
        {"all wraps to the top", u"Рюрик"_s, 2, G::StartOfField, G::All, false, false, 9, 1},
        {"up", u"Рюрик"_s, 2, G::StartOfField, G::Up, false, false, 8, 5},
        {"shown date with format", u"01.11.0945"_s, 5, G::WholeField, G::All, false, true, 5, 3},
        {"stored value without format", u"0945-11-01"_s, 5, G::WholeField, G::All, false, false, 5, 3},
        {"shown date is not the stored text", u"01.11.0945"_s, 5, G::WholeField, G::All, false, false, 5, 0},
    };
    GridFindDialog *d = m_grid->findDialog();
    for (const FindCase &c : cases) {
        SCOPED_TRACE(c.name);
        d->prepare();
        d->columnBox()->setCurrentIndex(d->columnBox()->findData(c.column));
        d->matchBox()->setCurrentIndex(c.match);
        d->directionBox()->setCurrentIndex(c.direction);
        d->caseBox()->setChecked(c.caseSensitive);
        d->formatBox()->setChecked(c.format);
        d->patternBox()->setEditText(c.pattern);
        m_grid->setCurrentRowIndex(c.fromRow);
        bool told = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&told, &poll] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                told = box->text().contains(u"не найден"_s);
                box->accept();
                poll.stop();
            }
        });
        poll.start();
        const bool found = d->FindNextBtnClick();
        EXPECT_EQ(found, c.found != 0);
        if (c.found) {
            EXPECT_EQ(m_data->asInteger(u"Name_ID"_s), c.found);
        } else {
            EXPECT_TRUE(told);
            EXPECT_EQ(m_grid->currentRowIndex(), c.fromRow);
        }
    }
}

TEST_F(DataGridTest, PrintPreviewPrintsTheVisibleColumnsInScreenOrderAndWritesPdf)
{
    m_grid->setColumnHidden(6, true);
    m_grid->horizontalHeader()->moveSection(2, 1);   // Фамилия before Имя
    GridPrintPreview preview(m_grid.get());
    const QList<GridPrintColumn> columns = preview.columns();
    ASSERT_EQ(columns.size(), 6);
    EXPECT_EQ(columns[1].title, u"Фамилия"_s);
    EXPECT_EQ(columns[1].modelColumn, 2);
    EXPECT_EQ(columns[1].width, m_grid->columnWidth(2));
    EXPECT_EQ(columns[3].title, u"Год|Рождения"_s);

    int asked = 0;
    preview.setBeforePrint([&asked] {
        ++asked;
        return QStringList{u"Строка над таблицей"_s};
    });
    preview.options().footerRight = u"Страница &[page] из &[Pages] \t"_s;
    const QString file = QDir(folder()).filePath(u"grid.pdf"_s);
    ASSERT_TRUE(preview.exportPdf(file));
    EXPECT_EQ(asked, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
}

} // namespace
