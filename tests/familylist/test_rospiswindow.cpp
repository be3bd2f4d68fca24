// The family-list windows driven as a reader drives them: the generations dialog cancelled,
// accepted and given too large a count, and the progress window.
#include "familylist/ui/tfdialsystrosp.h"
#include "familylist/ui/tfprogress.h"
#include "support/widgetapplication.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

// Runs the dialog modally and lets `drive` act on it once it is shown.
template<typename Drive>
int runDialog(TFDialSystRosp &dialog, Drive drive)
{
    QTimer::singleShot(0, &dialog, [&] { drive(dialog); });
    return dialog.exec();
}

TEST(GenerationsDialog, CaptionsAndProposal)
{
    TFDialSystRosp dialog;
    EXPECT_EQ(dialog.windowTitle(), u" Задание параметров для формирования росписи"_s);
    QStringList labels;
    for (QLabel *l : dialog.findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(u"Количество колен для построения росписи"_s));
    EXPECT_TRUE(labels.contains(u"Построение поколенной росписи может занять некоторое время..."_s));
    // Five is proposed on every showing, whatever was entered before.
    for (int round = 0; round < 2; ++round) {
        QString proposed;
        runDialog(dialog, [&](TFDialSystRosp &d) {
            proposed = d.KolenEdit->text();
            d.KolenEdit->setText(u"9"_s);
            d.OkBtn->click();
        });
        EXPECT_EQ(proposed, u"5"_s);
        EXPECT_EQ(dialog.generations(), 9);
    }
}

TEST(GenerationsDialog, Entries)
{
    struct Case
    {
        QString typed;
        bool ok;
        int generations;
        bool noteWarns;
    };
    const Case cases[] = {
        {u""_s, true, 5, false},         // the proposal kept
        {u"0"_s, true, 1, false},
        {u"12"_s, true, 12, false},
        {u"255"_s, true, 255, false},
        {u"300"_s, true, 255, true},
        {u"256"_s, true, 255, true},
        {u"7"_s, false, 1, false},      // cancelled: the count stays as it was
    };
    for (const Case &c : cases) {
        TFDialSystRosp dialog;
        QString shown;
        bool warned = false;
        const int result = runDialog(dialog, [&](TFDialSystRosp &d) {
            if (!c.typed.isEmpty()) {
                d.KolenEdit->selectAll();
                d.KolenEdit->del();
                QTest::keyClicks(d.KolenEdit, c.typed);
            }
            shown = d.KolenEdit->text();
            warned = d.BoundNote->text().contains(u"не более 255"_s) && d.BoundNote->isVisible();
            (c.ok ? d.OkBtn : d.CancBtn)->click();
        });
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(result, c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.generations(), c.generations);
        EXPECT_EQ(warned, c.noteWarns);
        if (c.noteWarns) {
            EXPECT_EQ(shown, u"255"_s);
        }
    }
}

TEST(ProgressWindow, ShowsAndMoves)
{
    TFProgress progress;
    progress.showNow();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(progress.findChild<QLabel *>()->text(), u"Идет процесс построения..."_s);
    EXPECT_EQ(progress.KolenPrBar->minimum(), 0);
    EXPECT_EQ(progress.KolenPrBar->maximum(), 100);
    progress.setPercent(40);
    EXPECT_EQ(progress.KolenPrBar->value(), 40);
    progress.setPercent(140);
    EXPECT_EQ(progress.KolenPrBar->value(), 100);
}

} // namespace
