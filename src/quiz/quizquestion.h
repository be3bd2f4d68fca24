#pragma once
// One row of Tests: a question with its four answers, the number of the right one, the
// explanation, and the person or dynasty codes the answers refer to.

#include <QString>
#include <QtGlobal>

#include <array>

namespace lineo {

class Dataset;

struct QuizQuestion
{
    enum Refers { Persons = 1, Dynasties = 2 };

    QString question;
    std::array<QString, 4> answers;
    std::array<qint64, 4> codes{};   // ID_1 .. ID_4
    int rightAnswer = 0;             // 1 .. 4
    QString rightAnswerText;
    qint64 rightCode = 0;            // ID_R
    int refers = 0;                  // PR_P_D

    // The current row of a dataset over Tests; an empty question when there is none.
    static QuizQuestion fromRow(const Dataset &row);
};

// What an answer of a question leads to: a person card, the member list of a dynasty, or
// nothing.
struct QuizLink
{
    enum Kind { None, Person, Dynasty };
    Kind kind = None;
    QString caption;   // the card's person caption, or the dynasty text as the question has it
    qint64 code = 0;
};

} // namespace lineo
