#pragma once
// Creation of the child windows that the main window opens. A window the program does not
// have yet is not created: its function returns null.

#include <QString>

class QWidget;

namespace lineo::WindowFactory {

bool hasSearchWindow();
// The search window (a plain QWidget content for the workspace), or null.
QWidget *createSearchWindow(const QString &caption, QWidget *parent = nullptr);

} // namespace lineo::WindowFactory
