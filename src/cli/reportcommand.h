#pragma once
// lineo-cli report: the printed card, notes or common-ancestor result of the program, written
// as PDF, HTML, text, RTF or CSV by the ending of the output file.

namespace lineo::cli {

class Arguments;
class Console;

int runReport(const Arguments &args, Console &console);

} // namespace lineo::cli
