#pragma once
// Russian for the few texts of Qt's own dialogs that the installed qtbase_ru.qm leaves in
// English (the type column of the file dialog); every other text falls through to it.

#include <QTranslator>

namespace lineo {

class QtGapTranslator : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace lineo
