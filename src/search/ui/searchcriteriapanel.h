#pragma once
// The criteria panel of the search window: the fields of the person search, the search and
// clear buttons and the count text (QntyPanel). Enter in any text, year or date field asks
// for the search, whether or not the field holds a complete value yet.

#include "search/searchcriteria.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lineo {

class LineoDatabase;

class SearchCriteriaPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SearchCriteriaPanel(QWidget *parent = nullptr);

    // Fills the title and dynasty lists; a failing statement shows the engine's error.
    void loadLists(LineoDatabase *database);
    void ClearParams();
    // The criteria as the panel holds them.
    SearchCriteria criteria() const;

    QString countText() const;
    void setCountText(const QString &text);

    // The field that has the focus when the window is shown.
    QLineEdit *firstField() const { return edtSearchSurname; }

    // Rows of the dynasty list when it is dropped down.
    static constexpr int DynastyRows = 15;

    // Where the panel keeps the reader's choice of "Учитывать формы имени" between runs: a
    // file of the reader's configuration folder.
    static QString optionsFile();

signals:
    // The search button, or Enter in a field.
    void searchRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FirstInFamilyCheckBoxClick();
    void SingleCheckBoxClick();

    QLineEdit *edtSearchSurname = nullptr;
    QLineEdit *edtSearchName1 = nullptr;
    QLineEdit *edtSearchName2 = nullptr;
    QLineEdit *edtSearchNickname = nullptr;
    QLineEdit *edtSearchOrigin = nullptr;
    QComboBox *DynastyComboBox = nullptr;
    QComboBox *SexComboBox = nullptr;
    QComboBox *NoChildrenComboBox = nullptr;
    QComboBox *TitulComboBox = nullptr;
    QLineEdit *edtSearchTitul = nullptr;
    QLineEdit *edtSearchPersonCode = nullptr;
    QLineEdit *edtSearchDeathReason = nullptr;
    QCheckBox *FirstInFamilyCheckBox = nullptr;
    QCheckBox *SingleCheckBox = nullptr;
    QCheckBox *AddInfoCheckBox = nullptr;
    QCheckBox *AddFotoCheckBox = nullptr;
    QCheckBox *ExceptCheckBox = nullptr;
    QCheckBox *NameFormsCheckBox = nullptr;
    QComboBox *cmbSearchStartYear = nullptr;
    QLineEdit *edtSearchStartYear = nullptr;
    QComboBox *cmbSearchStartDate = nullptr;
    QLineEdit *edtSearchStartDate = nullptr;
    QComboBox *cmbSearchEndYear = nullptr;
    QLineEdit *edtSearchEndYear = nullptr;
    QComboBox *cmbSearchEndDate = nullptr;
    QLineEdit *edtSearchEndDate = nullptr;
    QPushButton *SearchBtn = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QLabel *QntyPanel = nullptr;
};

} // namespace lineo
