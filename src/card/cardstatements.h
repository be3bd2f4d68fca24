#pragma once
// The statements of the person card, line by line as the card sends them (lines joined with
// line breaks). The trees and the printed card use the same texts.

#include <QString>

namespace lineo::CardStatements {

QString person();          // NamesTable, parameter HN_ID
QString father();          // FatherQuery, parameter Father_id
QString mother();          // MotherQuery, parameter Mather_id
// FBrothersQuery and MBrothersQuery: the other persons sharing the known father or the known
// mother of the person name_id. A parent code above 1000000 names no parent, so it links
// nobody.
QString siblingsOf();
QString spouses();         // SpouseQuery, parameter Spouse
QString children();        // ChildrenQuery, parameters Father and Mother
QString siblings();        // RodnyeQuery, parameters id, father, mother
QString cousins();         // DvourQuery, parameters id, father, mother, idm, fatherm, motherm
QString events();          // EventsQuery, parameter id
QString note();            // NamesAddInfoTable, parameter N_ID

} // namespace lineo::CardStatements
