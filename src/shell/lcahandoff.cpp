#include "lcahandoff.h"

#include "mainoperations.h"

#include "appstate.h"
#include "db/person/personcaption.h"

#include <QWidget>

namespace lineo {

void handOffLcaPerson(int which, const LcaPerson &person)
{
    AppState &state = AppState::instance();
    const QString text = personCaption(person.name1, person.name2, person.surname, person.nickName);
    if (which == 1) {
        state.lcaCode1 = person.code;
        state.lcaText1 = text;
    } else {
        state.lcaCode2 = person.code;
        state.lcaText2 = text;
    }
    MainOperations *main = MainOperations::instance();
    if (!main)
        return;
    for (QWidget *window : main->childWindows())
        if (window->windowTitle() == LcaWindowCaption)
            if (auto *receiver = dynamic_cast<LcaPersonReceiver *>(window))
                receiver->receiveLcaPerson(which, person);
}

} // namespace lineo
