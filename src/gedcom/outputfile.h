#pragma once
// A new file that replaces its target only when complete: created under a random name in
// the target's folder, exclusively (an existing name, a symbolic link included, is never
// opened), and renamed over the target by commit(). A target that is a link is replaced by
// the file, never written through; an existing file's permissions are kept. Until commit()
// the file is removed again when this object goes, and only while it is still ours.

#include <QString>

namespace lineo::gedcom {

class OutputFile
{
public:
    explicit OutputFile(const QString &target) : m_target(target) {}
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // false with a Russian message when the folder takes no new file.
    bool create(QString *error);
    // A path that opens the created file itself, whatever is renamed in the folder meanwhile.
    QString writePath() const;
    QString temporaryPath() const { return m_path; }
    // Flushed to disk and renamed over the target.
    bool commit(QString *error);

private:
    bool stillOurs() const;

    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace lineo::gedcom
