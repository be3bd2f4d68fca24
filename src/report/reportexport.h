#pragma once
// The prepared pages written out: PDF (drawn by the page renderer), HTML (each page with its
// objects where they stand), plain text, RTF and CSV (the objects' texts in reading order), and
// a page as a picture. Every format reads the same prepared objects, so it says what the page
// says.

#include "preparedreport.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace lineo::report {

enum class ExportFormat { Pdf, Html, Text, Rtf, Csv };

// The format of a file name by its ending (.pdf .html .htm .txt .rtf .csv); nothing otherwise.
std::optional<ExportFormat> exportFormatOf(const QString &fileName);
// The file-dialog filters of the formats, PDF first, and the format of a chosen filter.
QStringList exportFilters();
std::optional<ExportFormat> exportFormatOfFilter(const QString &filter);

// Plain text: bands as groups of lines separated by an empty line, the objects of a row joined
// by a tab, pages separated by a form feed line.
QString toText(const PreparedReport &report);
QString toHtml(const PreparedReport &report);
QByteArray toRtf(const PreparedReport &report);
// One line per row of objects, fields separated by ";", UTF-8 with a byte-order mark.
QByteArray toCsv(const PreparedReport &report);
// Throws ReportError when the file cannot be written.
void writePdf(const PreparedReport &report, const QString &fileName);
// Writes the report in the format; throws ReportError.
void writeReport(const PreparedReport &report, ExportFormat format, const QString &fileName);

// A page drawn on white at a resolution.
QImage renderPage(const PreparedReport &report, int page, double dpi);

} // namespace lineo::report
