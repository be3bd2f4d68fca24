#pragma once
// Creation of the child windows that the main window opens.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace lineo::WindowFactory {

// The search window (a plain QWidget content for the workspace).
QWidget *createSearchWindow(const QString &caption, QWidget *parent = nullptr);

// The quiz window (TFTests).
QWidget *createQuizWindow(const QString &caption, QWidget *parent = nullptr);
// The common-ancestor window (TFFindLCA), one at a time.
QWidget *createLcaWindow(QWidget *parent = nullptr);

// A person card (TFHAnketa) of a person code.
QWidget *createPersonCard(qint64 personCode, QWidget *parent = nullptr);
// The person code of a window that is a person card; nothing for any other window.
std::optional<qint64> personCodeOf(const QWidget *window);

// The reigns (TFGovern), dynasties (TFDinasty_P) and causes (TFReason) windows, by their
// captions "Правление", "Род/Династия/Дом" and "Причины смерти"; null for any other caption.
QWidget *createReferenceWindow(const QString &caption, QWidget *parent = nullptr);
// The person list (TFKings) of mode 1, 2 or 3 and a code; null for another mode.
QWidget *createKingsWindow(int mode, qint64 code, QWidget *parent = nullptr);
// The caption a new card takes: the person caption when no open window has it, else the
// caption told apart by the card's life years and then its code (distinctCardCaption).
QString personCardCaption(QWidget *card, const QString &caption, const std::function<bool(const QString &)> &isTaken);

} // namespace lineo::WindowFactory
