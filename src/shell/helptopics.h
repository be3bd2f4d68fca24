#pragma once
// Topic numbers of the manual. F1 opens Start in every window; a window's own topic is
// opened by its help commands.

namespace lineo::HelpTopic {

constexpr int Start = 1000;
constexpr int Database = 1100;      // the database, lineo.ini and the two calendars
constexpr int MainWindow = 7100;
constexpr int PhotoViewer = 7150;
constexpr int Search = 7200;
// The pages of the person card, in page order.
constexpr int CardPerson = 7300;
constexpr int CardParents = 7400;
constexpr int CardSpouses = 7500;
constexpr int CardSiblings = 7600;
constexpr int CardEvents = 7700;
constexpr int CardDescendants = 7800;
constexpr int CardAncestors = 7900;
constexpr int CardNotes = 7910;
constexpr int FamilyList = 7930;
constexpr int Reigns = 8000;
constexpr int Rulers = 8100;
constexpr int Dynasties = 8200;
constexpr int CausesOfDeath = 8300;
constexpr int CommonAncestors = 8400;  // the search and its tree window
constexpr int Quiz = 9000;
constexpr int About = 9700;

} // namespace lineo::HelpTopic
