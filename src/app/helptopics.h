#pragma once
// Topic numbers of the manual. F1 opens Start in every window; a window's own topic is
// opened by its help commands.

namespace lineo::HelpTopic {

constexpr int Start = 1000;
constexpr int MainWindow = 7100;
constexpr int PhotoViewer = 7150;
constexpr int Search = 7200;
constexpr int FamilyList = 7930;
constexpr int Reigns = 8000;
constexpr int Rulers = 8100;
constexpr int LcaTree = 8400;
constexpr int Quiz = 9000;
constexpr int About = 9700;

} // namespace lineo::HelpTopic
