#include "quizquestion.h"

#include "db/dataset/dataset.h"

using namespace Qt::StringLiterals;

namespace lineo {

QuizQuestion QuizQuestion::fromRow(const Dataset &row)
{
    QuizQuestion q;
    if (row.recNo() == 0)
        return q;
    q.question = row.asText(u"Question"_s);
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        q.answers[size_t(k)] = row.asText(u"Answer"_s + n);
        q.codes[size_t(k)] = row.asInteger(u"ID_"_s + n);
    }
    q.rightAnswer = int(row.asInteger(u"RightAnswer"_s));
    q.rightAnswerText = row.asText(u"RightAnswerText"_s);
    q.rightCode = row.asInteger(u"ID_R"_s);
    q.refers = int(row.asInteger(u"PR_P_D"_s));
    return q;
}

} // namespace lineo
