#include "familylist/ui/familylistrequest.h"

#include "familylist/ui/tfdialsystrosp.h"
#include "familylist/ui/tfprogress.h"
#include "familylist/ui/tfrospis.h"
#include "shell/appstate.h"
#include "shell/mainoperations.h"

namespace lineo {

bool requestFamilyList(QWidget *parent, const FamilyListHandOff &handOff)
{
    TFDialSystRosp dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AppState &state = AppState::instance();
    state.rospisGenerations = static_cast<quint8>(dialog.generations());
    state.currentPersonCode = handOff.personCode;
    state.rospisCaption = handOff.caption;
    state.rospisDynasty = handOff.dynasty;
    TFProgress::start();
    if (MainOperations *main = MainOperations::instance())
        main->CreateRospis(handOff.windowCaption);
    TFProgress::finish();
    return true;
}

TFRospis *createFamilyListWindow(LineoDatabase *database, QWidget *parent)
{
    const AppState &state = AppState::instance();
    FamilyListRequest request;
    request.personCode = state.currentPersonCode;
    request.generations = state.rospisGenerations;
    request.caption = state.rospisCaption;
    request.dynasty = state.rospisDynasty;
    return new TFRospis(database, request, parent);
}

} // namespace lineo
