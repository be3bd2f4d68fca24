#pragma once
// Creation of the child windows that the main window opens.

#include <QString>

class QWidget;

namespace lineo::WindowFactory {

// The search window (a plain QWidget content for the workspace).
QWidget *createSearchWindow(const QString &caption, QWidget *parent = nullptr);

} // namespace lineo::WindowFactory
