// The table model over a dataset, watched by QAbstractItemModelTester.
#include "test_statements_fixture.h"

#include "db/dataset/dataset.h"
#include "db/dataset/datasetmodel.h"
#include "db/connection/lineodatabase.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

QStringList g_warnings;

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

class DatasetModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        qputenv("LINEO_CACHE_DIR", QDir(s_dir->path()).filePath(u"cache"_s).toUtf8());
        const QString error = writeFamilyFixture(s_dir->filePath(u"family.mdb"_s));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        g_warnings.clear();
        m_previousHandler = qInstallMessageHandler(recordMessage);
        m_db.setFileName(s_dir->filePath(u"family.mdb"_s));
        QString error;
        ASSERT_TRUE(m_db.open(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
    }

    static QStringList columnTexts(const DatasetModel &model, int column)
    {
        QStringList v;
        for (int r = 0; r < model.rowCount(); ++r)
            v << model.data(model.index(r, column)).toString();
        return v;
    }

    static QTemporaryDir *s_dir;
    QtMessageHandler m_previousHandler = nullptr;
    LineoDatabase m_db;
};

QTemporaryDir *DatasetModelTest::s_dir = nullptr;

using Mode = QAbstractItemModelTester::FailureReportingMode;

TEST_F(DatasetModelTest, ShowsTheRowsAndFieldsOfATable)
{
    Dataset ds(&m_db);
    DatasetModel model(&ds);
    QAbstractItemModelTester tester(&model, Mode::Warning);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    ds.openTable(u"Names01"_s);
    EXPECT_EQ(model.rowCount(), 15);
    EXPECT_EQ(model.columnCount(), 40);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), u"Name1"_s);
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), u"Игорь"_s);
    // Dates as the program shows them; the edit role gives the typed value.
    const int death = ds.fieldIndex(u"Death_Date"_s);
    EXPECT_EQ(model.data(model.index(0, death)).toString(), u"01.11.0945"_s);
    EXPECT_EQ(model.data(model.index(0, death), Qt::EditRole), QVariant(QDate(945, 11, 1)));
    // Yes/no as a check state.
    const int prd = ds.fieldIndex(u"PrD"_s);
    EXPECT_EQ(model.data(model.index(0, prd), Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(model.data(model.index(1, prd), Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_TRUE(model.flags(model.index(0, prd)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.data(model.index(0, 0), DatasetModel::FieldNameRole).toString(), u"Name_ID"_s);

    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetModelTest, ChosenColumnsWithTitlesAndLookups)
{
    Dataset classes(&m_db);
    classes.openTable(u"ClassTitles"_s);
    Dataset titles(&m_db);
    titles.setTable(u"Titles"_s);
    titles.addLookupField(u"ClassTitle"_s, u"Title_ID"_s, &classes, u"CLASS_ID"_s, u"SHORT_VALU"_s);
    DatasetModel model(&titles);
    model.setColumns({{u"classtitle"_s, u"Титул"_s}, {u"Title_Add"_s, u"Дополнение к титулу"_s}, {u"Missing"_s, {}}});
    QAbstractItemModelTester tester(&model, Mode::Warning);
    titles.open();
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"Титул"_s);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), u"Missing"_s);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, DatasetModel::FieldNameRole).toString(), u"ClassTitle"_s);
    EXPECT_EQ(columnTexts(model, 0),
              (QStringList{u"Князь"_s, u"Великий князь"_s, u"Князь"_s, u"Император"_s, u"Великий князь"_s}));
    EXPECT_EQ(columnTexts(model, 1).first(), u"Новгородский"_s);
    EXPECT_FALSE(model.data(model.index(0, 2)).isValid());
    EXPECT_EQ(model.columnOfField(u"TITLE_ADD"_s), 1);

    // The lookup source changes: the model follows.
    classes.openTable(u"ClassTitles"_s, {}, u"CLASS_ID = 1"_s);
    EXPECT_EQ(columnTexts(model, 0), (QStringList{u"Князь"_s, QString(), u"Князь"_s, QString(), QString()}));
}

TEST_F(DatasetModelTest, SortMovesToTheFirstRowAndReportsIt)
{
    Dataset ds(&m_db);
    ds.setSql(u"select Name_ID, Name1, Surname from names01 where Dinasty = 2"_s);
    DatasetModel model(&ds);
    QAbstractItemModelTester tester(&model, Mode::Warning);
    ds.open();
    std::vector<int> rows;
    QObject::connect(&model, &DatasetModel::currentRowChanged, &model, [&rows](int r) { rows.push_back(r); });
    EXPECT_TRUE(model.setCurrentRow(2));
    EXPECT_EQ(ds.asText(u"Name1"_s), u"Пётр"_s);
    EXPECT_EQ(model.currentRow(), 2);
    EXPECT_FALSE(model.setCurrentRow(3));

    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(model, 1), (QStringList{u"Фёдор"_s, u"Пётр"_s, u"Николай"_s}));
    EXPECT_EQ(model.currentRow(), 0);
    EXPECT_EQ(ds.asText(u"Name1"_s), u"Фёдор"_s);
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(model, 1), (QStringList{u"Николай"_s, u"Пётр"_s, u"Фёдор"_s}));
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 0}));
    ds.next();
    EXPECT_EQ(rows.back(), 1);
}

TEST_F(DatasetModelTest, DetailModelFollowsTheMaster)
{
    Dataset names(&m_db);
    names.openTable(u"Names01"_s);
    Dataset fotos(&m_db);
    fotos.setTable(u"Fotos"_s);
    fotos.setSort(u"[Place] DESC"_s);
    fotos.setMaster(&names, u"Name_ID"_s, u"Name_id"_s);
    fotos.open();
    DatasetModel model(&fotos);
    model.setColumns({{u"Place"_s, {}}, {u"Memos"_s, {}}});
    QAbstractItemModelTester tester(&model, Mode::Warning);
    EXPECT_EQ(columnTexts(model, 1), (QStringList{u"Игорь"_s}));
    ASSERT_TRUE(names.locate(u"Name_ID"_s, 1));
    EXPECT_EQ(columnTexts(model, 1), (QStringList{u"Пятый"_s, u"Третий"_s, u"Первый"_s}));
    names.next();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetModelTest, HoldsStillWhileSuspendedAndResetsOnResume)
{
    Dataset ds(&m_db);
    ds.openTable(u"Names01"_s);
    DatasetModel model(&ds);
    QAbstractItemModelTester tester(&model, Mode::Warning);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&resets] { ++resets; });
    {
        Dataset::ControlsGuard guard(ds);
        ds.openTable(u"Names01"_s, {}, u"Sex = 2"_s);
        ds.sortBy(u"[Name1] DESC"_s);
        EXPECT_EQ(resets, 0);
        EXPECT_EQ(model.rowCount(), 15);   // what the views were last told
    }
    EXPECT_GE(resets, 1);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(columnTexts(model, 3),
              (QStringList{u"Предслава"_s, u"Ольга"_s, u"Мария"_s, u"Ефанда"_s, u"Алёна"_s}));
}

} // namespace
