// The print preview's PDF: the file proposed in the user's documents folder (then in the
// folder of the last PDF of the run) under the caption of the window it prints, as the
// reader sees it in the file dialog.
#include "app/test_mainwindow_support.h"

#include "shell/datagrid.h"
#include "shell/gridprintpreview.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

TEST(GridPrintPreviewPdf, FileNameFromTheCaption)
{
    const std::pair<QString, QString> cases[] = {
        {u"Поиск исторических персон"_s, u"Поиск исторических персон.pdf"_s},
        {u"Род/Династия/Дом"_s, u"Род_Династия_Дом.pdf"_s},
        {u"Выбор 1-й персоны: \"а\" <б> | в? г* д\\е"_s, u"Выбор 1-й персоны_ _а_ _б_ _ в_ г_ д_е.pdf"_s},
        {u" Запрос на подтверждение ! "_s, u"Запрос на подтверждение !.pdf"_s},
        {u"..."_s, u"Линеон.pdf"_s},
        {QString(), u"Линеон.pdf"_s},
        {u"Строка\tс табуляцией"_s, u"Строка_с табуляцией.pdf"_s},
    };
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(GridPrintPreview::pdfFileName(caption), name) << caption.toStdString();
}

TEST(GridPrintPreviewPdf, CaptionOfTheWindowInsideTheMainWindow)
{
    // A window inside the main window prints under its own caption, not the main window's.
    QWidget main;
    main.setWindowTitle(u"Линеон 2.1"_s);
    auto *card = new QWidget(&main);
    card->setWindowTitle(u"Александр Никитич Романов"_s);
    auto *page = new QWidget(card);
    EXPECT_EQ(printCaptionOf(page), u"Александр Никитич Романов"_s);
    EXPECT_EQ(printCaptionOf(&main), u"Линеон 2.1"_s);
    EXPECT_EQ(printCaptionOf(nullptr), QString());
}

class GridPrintPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_documents = QDir(m_home.path()).filePath(u"Документы"_s);
        // The user's folders as the desktop names them, in the test's configuration folder.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(config);
        QFile dirs(QDir(config).filePath(u"user-dirs.dirs"_s));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write((u"XDG_DOCUMENTS_DIR=\""_s + m_documents + u"\"\n"_s).toUtf8());
        dirs.close();
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());

        m_model.setHorizontalHeaderLabels({u"Код"_s, u"Имя"_s});
        m_model.appendRow({new QStandardItem(u"1"_s), new QStandardItem(u"Рюрик"_s)});
        m_window.setWindowTitle(u"Поиск исторических персон"_s);
        auto *layout = new QVBoxLayout(&m_window);
        m_grid = new DataGrid(&m_window);
        m_grid->setModel(&m_model);
        layout->addWidget(m_grid);
    }
    void TearDown() override
    {
        qputenv("HOME", m_savedHome);
        QFile::remove(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                          .filePath(u"user-dirs.dirs"_s));
    }

    // Opens the preview, chooses its PDF command and answers the file dialog with the file
    // name it proposes in folder (or as proposed when folder is empty); returns the proposal.
    QString saveThroughTheDialog(const QString &folder = {})
    {
        QString proposed;
        QStringList seen;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, &driver, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                seen.append(u"file"_s);
                proposed = files->selectedFiles().value(0);
                if (!folder.isEmpty())
                    files->selectFile(QDir(folder).filePath(QFileInfo(proposed).fileName()));
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            } else if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
                if (seen.contains(u"file"_s)) {
                    preview->reject();
                    return;
                }
                if (!seen.contains(u"preview"_s)) {
                    seen.append(u"preview"_s);
                    // Queued: the file dialog's own loop must not run inside this timer's call.
                    QMetaObject::invokeMethod(preview->findChild<QAction *>(u"PdfExport"_s), &QAction::trigger,
                                              Qt::QueuedConnection);
                }
            }
        });
        driver.start();
        GridPrintPreview preview(m_grid);
        preview.exec(m_grid);
        return proposed;
    }

    QTemporaryDir m_home;
    QString m_documents;
    QByteArray m_savedHome;
    QStandardItemModel m_model;
    QWidget m_window;
    DataGrid *m_grid = nullptr;
};

TEST_F(GridPrintPreviewTest, PdfProposedInTheDocumentsFolderUnderTheCaptionThenInTheLastFolder)
{
    // Without a documents folder the home folder is proposed.
    EXPECT_EQ(GridPrintPreview::documentsFolder(), m_home.path());
    ASSERT_TRUE(QDir().mkpath(m_documents));
    EXPECT_EQ(GridPrintPreview::documentsFolder(), m_documents);

    const QString name = u"Поиск исторических персон.pdf"_s;
    EXPECT_EQ(saveThroughTheDialog(), QDir(m_documents).filePath(name));
    QFile pdf(QDir(m_documents).filePath(name));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    pdf.close();

    // Saved elsewhere once: that folder is proposed next, while it exists.
    const QString elsewhere = QDir(m_home.path()).filePath(u"Отчёты"_s);
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    EXPECT_EQ(saveThroughTheDialog(elsewhere), QDir(m_documents).filePath(name));
    EXPECT_TRUE(QFile::exists(QDir(elsewhere).filePath(name)));
    EXPECT_EQ(GridPrintPreview::proposedPdfPath(u"Род/Династия/Дом"_s),
              QDir(elsewhere).filePath(u"Род_Династия_Дом.pdf"_s));
    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    EXPECT_EQ(GridPrintPreview::proposedPdfPath(u"Род/Династия/Дом"_s),
              QDir(m_documents).filePath(u"Род_Династия_Дом.pdf"_s));
}

} // namespace
