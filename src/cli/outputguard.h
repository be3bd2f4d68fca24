#pragma once
// Before a command writes a file: the file must not be one the command reads (the same file
// by device and inode, through any name or link) nor an existing Jet database, unless
// --force is given. A forgotten --db must never turn the database into a picture.

#include <QString>

#include <vector>

namespace lineo::cli {

struct ReadFile
{
    QString path;
    QString role;   // "читаемая база данных", for the message
};

// Throws CliError (Usage) with the reason when output must be left alone.
void checkOutput(const QString &output, const std::vector<ReadFile> &reads, bool force);

// The first bytes of a Jet 3/4 or ACE database file.
bool isJetHeader(const QByteArray &head);

} // namespace lineo::cli
